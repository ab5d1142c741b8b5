#pragma once
// Test support: an in-memory player-preferences store behind the engine's preference calls
// (the player, which owns the real store, is not linked into these tests). Values keep their
// kind, and "@" in keys is stored as "_", as the engine's store does. Tests edit it directly to
// play someone changing the stored values outside the game.
#include <map>
#include <string>
#include <variant>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GamePlatform {

class PreferencesDouble
{
public:
    using Value = std::variant<int32_t, float, std::string>;

    static std::map<std::string, Value>& Entries()
    {
        static std::map<std::string, Value> entries;
        return entries;
    }
    static std::string Key(sr::String* key)
    {
        std::string text = key ? key->ToUtf8() : std::string();
        for (char& c : text)
            if (c == '@')
                c = '_';
        return text;
    }
    template <class T>
    static const T* Find(sr::String* key)
    {
        const auto found = Entries().find(Key(key));
        return found == Entries().end() ? nullptr : std::get_if<T>(&found->second);
    }

    static bool SetInt(sr::String* key, int32_t value) { return Entries().insert_or_assign(Key(key), value), true; }
    static bool SetFloat(sr::String* key, float value) { return Entries().insert_or_assign(Key(key), value), true; }
    static bool SetString(sr::String* key, sr::String* value)
    {
        return Entries().insert_or_assign(Key(key), value ? value->ToUtf8() : std::string()), true;
    }
    static int32_t GetInt(sr::String* key, int32_t defaultValue)
    {
        const int32_t* value = Find<int32_t>(key);
        return value ? *value : defaultValue;
    }
    static float GetFloat(sr::String* key, float defaultValue)
    {
        const float* value = Find<float>(key);
        return value ? *value : defaultValue;
    }
    static sr::String* GetString(sr::String* key, sr::String* defaultValue)
    {
        const std::string* value = Find<std::string>(key);
        return value ? sr::Autorelease(sr::String::FromUtf8(*value)) : defaultValue;
    }
    static bool HasKey(sr::String* key) { return Entries().count(Key(key)) != 0; }

    // Registers the calls (after the engine's own registrations) and starts empty.
    PreferencesDouble()
    {
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetInt", &SetInt);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetFloat", &SetFloat);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetSetString", &SetString);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::GetInt", &GetInt);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::GetFloat", &GetFloat);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::GetString", &GetString);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::HasKey", &HasKey);
        Entries().clear();
    }
    ~PreferencesDouble() { Entries().clear(); }
    PreferencesDouble(const PreferencesDouble&) = delete;
    PreferencesDouble& operator=(const PreferencesDouble&) = delete;
};

} // namespace GamePlatform
