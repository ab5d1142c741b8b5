#pragma once
// The scrambling of stored bundle files: every byte XORed with the low 8 bits of a repeating key
// text. The same routine scrambles and descrambles. The key is a built-in default until the
// start-up scene's `BundleKeyConfig` installs the build's own.
#include <cstdint>
#include <span>
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class BundleScrambler
{
public:
    static constexpr const char16_t* kDefaultKey = u"KolviContentKey";

    // In place; an empty key or array changes nothing.
    static void Descramble(std::span<uint8_t> data, std::u16string_view key);
    static void Descramble(std::span<uint8_t> data) { Descramble(data, GetKey()); }
    static std::u16string GetKey();
    static void SetKey(std::u16string key);
};

// Carries the descrambling key of a build (set in its prefab) and installs it.
class BundleKeyConfig final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BundleKeyConfig, KolviEngine::UserBehaviour)
public:
    void Apply();

    sr::Ref<sr::String> Key;
};
} // namespace GameCore
