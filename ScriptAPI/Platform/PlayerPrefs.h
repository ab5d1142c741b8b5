#pragma once
// Scripts' persistent settings: integers, floats and texts under text keys, kept by the engine
// in the platform's user defaults. Each value keeps its kind; reading it as another kind gives
// the default. A setter the engine refuses raises PreferenceStoreException.
//
// PlayerPrefs (setters raise PreferenceStoreException when the engine refuses a value; GetString
// defaults to the empty text).
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class PreferenceStoreException : public sr::Exception
{
    KV_CLASS(PreferenceStoreException, sr::Exception)
public:
    static constexpr const char* kMessage = "Could not store the preference value.";
    using Exception::Exception;
    PreferenceStoreException() = default;
};

struct PlayerPrefs
{
    static void SetInt(sr::String* key, int32_t value);
    static void SetFloat(sr::String* key, float value);
    static void SetString(sr::String* key, sr::String* value);
    static int32_t GetInt(sr::String* key, int32_t defaultValue = 0);
    static float GetFloat(sr::String* key, float defaultValue = 0.0f);
    // The empty text, never null, when the key holds no text.
    static sr::Ref<sr::String> GetString(sr::String* key);
    static sr::Ref<sr::String> GetString(sr::String* key, sr::String* defaultValue);
    static bool HasKey(sr::String* key);
};

} // namespace KolviEngine
