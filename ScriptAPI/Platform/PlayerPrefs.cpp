/*
 * Gives scripts typed access to stored preferences through the engine's internal calls. A setter
 * turns a false answer into PreferenceStoreException, so a refused value cannot pass unnoticed,
 * while the getters hand the caller's default down and leave the choice between it and the stored
 * value to the engine.
 */
#include "ScriptAPI/Platform/PlayerPrefs.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(PreferenceStoreException, "KolviEngine", "PreferenceStoreException", "KolviEngine.dll") {}

namespace Calls = InternalCalls;

void PlayerPrefs::SetInt(sr::String* key, int32_t value)
{
    if (!Calls::PlayerPrefs_TrySetInt(key, value))
        sr::Throw<PreferenceStoreException>(PreferenceStoreException::kMessage);
}

void PlayerPrefs::SetFloat(sr::String* key, float value)
{
    if (!Calls::PlayerPrefs_TrySetFloat(key, value))
        sr::Throw<PreferenceStoreException>(PreferenceStoreException::kMessage);
}

void PlayerPrefs::SetString(sr::String* key, sr::String* value)
{
    if (!Calls::PlayerPrefs_TrySetSetString(key, value))
        sr::Throw<PreferenceStoreException>(PreferenceStoreException::kMessage);
}

int32_t PlayerPrefs::GetInt(sr::String* key, int32_t defaultValue)
{
    return Calls::PlayerPrefs_GetInt(key, defaultValue);
}

float PlayerPrefs::GetFloat(sr::String* key, float defaultValue)
{
    return Calls::PlayerPrefs_GetFloat(key, defaultValue);
}

sr::Ref<sr::String> PlayerPrefs::GetString(sr::String* key)
{
    // Passing an empty string object rather than null lets a missing key come back as text that
    // the caller can use directly.
    return GetString(key, KV_STR(u""));
}

sr::Ref<sr::String> PlayerPrefs::GetString(sr::String* key, sr::String* defaultValue)
{
    return Calls::PlayerPrefs_GetString(key, defaultValue);
}

bool PlayerPrefs::HasKey(sr::String* key)
{
    return Calls::PlayerPrefs_HasKey(key);
}

} // namespace KolviEngine
