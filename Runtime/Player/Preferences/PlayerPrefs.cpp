/*
 * Maps the typed preference calls onto the key/value store that GetStandardUserDefaults returns.
 * Keys pass through StoredKey on writes and reads alike, so both agree on the stored name. Setters
 * record a type code with a number, and getters check kind and code before using the value,
 * falling back to the caller's default. The store is looked up on each call, so a newly installed
 * one takes effect at once.
 */
#include "Runtime/Player/Preferences/PlayerPrefs.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Player/Preferences/UserDefaults.h"

namespace
{
// The signed and unsigned char, int, short, long and long long codes.
constexpr const char kIntegerTypeCodes[] = "cCiIsSlLqQ";

std::string StoredKey(const std::string& key)
{
    std::string stored = key;
    std::replace(stored.begin(), stored.end(), '@', '_');
    return stored;
}
} // namespace

bool PlayerPrefsSetInt(const std::string& key, int32_t value)
{
    GetStandardUserDefaults().SetInteger(StoredKey(key), value, 'i');
    return true;
}

bool PlayerPrefsSetFloat(const std::string& key, float value)
{
    GetStandardUserDefaults().SetReal(StoredKey(key), value, 'f');
    return true;
}

bool PlayerPrefsSetString(const std::string& key, const std::string& value)
{
    GetStandardUserDefaults().SetString(StoredKey(key), value);
    return true;
}

int32_t PlayerPrefsGetInt(const std::string& key, int32_t defaultValue)
{
    const auto value = GetStandardUserDefaults().Get(StoredKey(key));
    // The test for '\0' is needed because strchr also finds the terminating null of the code list
    // and would accept that code.
    if (!value || value->kind != UserDefaults::Value::Kind::kNumber || value->typeCode == '\0' ||
        !std::strchr(kIntegerTypeCodes, value->typeCode))
        return defaultValue;
    // Keeps the low 32 bits: a stored 2^32 + 7 reads as 7.
    return int32_t(value->integer);
}

float PlayerPrefsGetFloat(const std::string& key, float defaultValue)
{
    const auto value = GetStandardUserDefaults().Get(StoredKey(key));
    return value && value->IsRealNumber() ? float(value->real) : defaultValue;
}

std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue)
{
    const auto value = GetStandardUserDefaults().Get(StoredKey(key));
    return value && value->kind == UserDefaults::Value::Kind::kString ? value->text : defaultValue;
}

bool GetYesNoPreference(const std::string& key, bool defaultValue)
{
    const std::string value = PlayerPrefsGetString(key, "");
    // The comparison is exact, so "YES" gives the default.
    return value == "yes" ? true : value == "no" ? false : defaultValue;
}

void SetYesNoPreference(const std::string& key, bool value)
{
    PlayerPrefsSetString(key, value ? "yes" : "no");
}

bool PlayerPrefsHasKey(const std::string& key)
{
    return GetStandardUserDefaults().Contains(StoredKey(key));
}

void PlayerPrefsSync()
{
    // A failed write is logged by the store and stays pending for the next sync.
    GetStandardUserDefaults().Synchronize();
}
