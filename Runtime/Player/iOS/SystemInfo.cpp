/*
 * Passes the shell's device texts through as they come, null included, and turns platform strings
 * into engine strings and back. Input without a counterpart collapses to an empty string here, so
 * callers of the string-returning functions need no failure check.
 */
#include "Runtime/Player/iOS/SystemInfo.h"

#include "Runtime/Player/iOS/ShellFunctions.h"

const char* GetDeviceModel()
{
    return ShellDeviceModel();
}

const char* GetDeviceUniqueIdentifier()
{
    return ShellDeviceIdentifier();
}

const char* GetSystemName()
{
    return ShellSystemName();
}

const char* GetSystemVersion()
{
    return ShellSystemVersion();
}

std::string GetOperatingSystemText()
{
    const char* name = GetSystemName();
    const char* version = GetSystemVersion();
    // A std::string can't be built from a null pointer, so each part is replaced by "" first. The
    // space stays either way: a missing version gives "iPhone OS " with the blank at the end.
    return std::string(name ? name : "") + " " + (version ? version : "");
}

std::string GetDocumentsPath()
{
    const char* path = ShellDocumentsPath();
    return path ? path : "";
}

std::string PlatformStringToString(const uikit::String* string)
{
    if (!string)
        return {};
    return string->UTF8().value_or(std::string());
}

uikit::String StringToPlatformString(const std::string& text)
{
    return uikit::String::FromUTF8(text).value_or(uikit::String());
}

uikit::String StringToPlatformString(const char* text)
{
    return text ? StringToPlatformString(std::string(text)) : uikit::String();
}

uikit::MutableDictionary NewPlatformDictionary(size_t capacity)
{
    return uikit::MutableDictionary(capacity);
}

void SetPlatformDictionaryString(uikit::MutableDictionary& dictionary, const std::string& key, const std::string& value)
{
    dictionary.SetObject(StringToPlatformString(value), StringToPlatformString(key));
}
