// The checked settings store: the input is the preferences it finds on the device (anyone may have
// edited them), as entries of three settings, each with its value, check and salt index entries.
// Every setting is read in every typed form; a value whose check fails must read as the default.
//
// An entry: a byte (bits 0-1 the setting, bits 2-3 the entry: value, "_chk" or "_idx"; bits 4-5
// its kind: int, float, text), then 4 bytes of number or a length byte and that many text bytes.
#include <cstring>

#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace
{
constexpr const char* kSettings[] = {"Coins", "Name", "Lists", "Settings.FirstRun"};
constexpr const char* kEntries[] = {"", "_chk", "_idx", ""};

void ReadEntries(const uint8_t* data, size_t size)
{
    using GamePlatform::PreferencesDouble;
    size_t at = 0;
    while (at < size)
    {
        const uint8_t tag = data[at++];
        const std::string key = std::string(kSettings[tag & 3]) + kEntries[(tag >> 2) & 3];
        const int kind = (tag >> 4) & 3;
        if (kind == 2 || kind == 3)
        {
            if (at >= size)
                return;
            // The length byte first, then what is left after it: in one call the two could be
            // read in either order, and the length could then claim a byte past the input.
            const size_t declared = data[at++];
            const size_t length = std::min(declared, size - at);
            PreferencesDouble::Entries()[key] = std::string(reinterpret_cast<const char*>(data + at), length);
            at += length;
            continue;
        }
        if (size - at < 4)
            return;
        if (kind == 0)
        {
            int32_t value;
            std::memcpy(&value, data + at, 4);
            PreferencesDouble::Entries()[key] = value;
        }
        else
        {
            float value;
            std::memcpy(&value, data + at, 4);
            PreferencesDouble::Entries()[key] = value;
        }
        at += 4;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureEngineInternalCalls();
    GamePlatform::PreferencesDouble preferences;
    ReadEntries(data, size);
    sr::PoolScope pool;
    // A store made on these preferences, as the game's first use makes it.
    GamePlatform::SettingsStore store;
    for (const char* name : kSettings)
    {
        const std::u16string key(name, name + std::strlen(name));
        (void)store.GetInt(key, -7);
        (void)store.GetFloat(key, -7.0f);
        (void)store.GetString(key, u"default");
        (void)store.GetIntArray(key);
    }
    return 0;
}
