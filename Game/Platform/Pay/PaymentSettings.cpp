#include "Game/Platform/Pay/PaymentSettings.h"

#include <mutex>

namespace NativeGlue {
namespace {

std::mutex& PaymentSettingsLock()
{
    static std::mutex lock;
    return lock;
}

PaymentSettings& StoredPaymentSettings()
{
    static PaymentSettings settings;
    return settings;
}

} // namespace

PaymentSettings PaymentSettings::Current()
{
    std::lock_guard lock(PaymentSettingsLock());
    return StoredPaymentSettings();
}

void PaymentSettings::Set(PaymentSettings settings)
{
    std::lock_guard lock(PaymentSettingsLock());
    StoredPaymentSettings() = std::move(settings);
}

} // namespace NativeGlue
