/*
 * Holds one key text for the whole process behind a mutex and XORs bundle bytes with it in place;
 * `BundleKeyConfig::Apply` replaces that text for later readers.
 */
#include "Game/Core/Bundles/BundleScrambler.h"

#include <mutex>

#include "Game/Core/Common/GameAssembly.h"

namespace GameCore
{
namespace
{
std::mutex g_KeyLock;
std::u16string& KeySlot()
{
    static std::u16string key = BundleScrambler::kDefaultKey;
    return key;
}
} // namespace

KV_REFLECT(BundleKeyConfig, kCoreNamespace, "BundleKeyConfig", kGameAssembly)
{
    KV_F(Key);
    KV_M(Apply);
}

void BundleScrambler::Descramble(std::span<uint8_t> data, std::u16string_view key)
{
    if (key.empty())
        return;
    size_t j = 0;
    for (uint8_t& byte : data)
    {
        byte ^= static_cast<uint8_t>(key[j] & 0xFF);
        if (++j == key.size())
            j = 0;
    }
}

std::u16string BundleScrambler::GetKey()
{
    std::lock_guard<std::mutex> hold(g_KeyLock);
    // The copy is made while the lock is held, so a later SetKey cannot change text a caller is
    // still reading.
    return KeySlot();
}

void BundleScrambler::SetKey(std::u16string key)
{
    std::lock_guard<std::mutex> hold(g_KeyLock);
    KeySlot() = std::move(key);
}

void BundleKeyConfig::Apply()
{
    BundleScrambler::SetKey(Key ? std::u16string(Key->View()) : std::u16string());
}
} // namespace GameCore
