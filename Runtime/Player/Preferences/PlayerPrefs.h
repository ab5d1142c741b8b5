#pragma once
// The engine's persistent small settings (integers, floats and texts kept across runs), over
// the application's user defaults. Every "@" of a key is stored as "_", so keys that differ only
// there name the same entry. A read of a missing key, or of a value of another kind, gives the
// caller's default; writes always succeed and reach the disk at the latest on PlayerPrefsSync.
#include <cstdint>
#include <string>

bool PlayerPrefsSetInt(const std::string& key, int32_t value);
bool PlayerPrefsSetFloat(const std::string& key, float value);
bool PlayerPrefsSetString(const std::string& key, const std::string& value);
// Accepts numbers stored under the integer type codes; wider values are cut to 32 bits.
int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue);
// Accepts numbers stored as float or double.
float PlayerPrefsGetFloat(const std::string& key, float defaultValue);
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue);
bool PlayerPrefsHasKey(const std::string& key);
// A yes/no setting kept as the text "yes" or "no"; any other value, or none, reads as the default.
bool GetYesNoPreference(const std::string& key, bool defaultValue);
void SetYesNoPreference(const std::string& key, bool value);
// Writes pending changes to the disk (on pause and at shutdown).
void PlayerPrefsSync();
