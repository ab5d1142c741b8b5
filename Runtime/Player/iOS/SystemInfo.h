#pragma once
// The engine's thin layer over the shell's device facts, and the conversions between platform
// strings and engine strings with the dictionary builder of the web request layer. The facts
// are the shell's kept UTF-8 texts (null when the platform does not know them); the conversions
// never fail: what has no form on the other side becomes an empty string.
#include <cstddef>
#include <string>

#include "Host/UIKit/PlatformString.h"

const char* GetDeviceModel();
const char* GetDeviceUniqueIdentifier();
const char* GetSystemName();
const char* GetSystemVersion();
// "<system name> <system version>", the operating-system text of reports.
std::string GetOperatingSystemText();
// The base of the persistent data path; empty when the shell has none.
std::string GetDocumentsPath();

// The UTF-8 form of a platform string; empty for null or a string without one.
std::string PlatformStringToString(const uikit::String* string);
// A platform string of UTF-8 bytes; empty (never missing) for null or malformed UTF-8.
uikit::String StringToPlatformString(const char* text);
uikit::String StringToPlatformString(const std::string& text);

uikit::MutableDictionary NewPlatformDictionary(size_t capacity);
// Stores the value under the key, replacing an earlier value.
void SetPlatformDictionaryString(uikit::MutableDictionary& dictionary, const std::string& key, const std::string& value);
