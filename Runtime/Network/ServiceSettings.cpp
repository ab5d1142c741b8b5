/*
 * Resets, serialises and registers three global managers that hold service settings. Each Transfer
 * passes its base class first and then its own fields, in stored order and under their stored
 * names, and the same template serves reading and writing.
 */
#include "Runtime/Network/ServiceSettings.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

void KolviAdsSettings::Reset()
{
    Super::Reset();
    enabled = false;
    initializeOnStartup = true;
    testMode = false;
    // All 32 bits are set. Data stored without this field leaves the value standing when it is
    // read after a Reset.
    enabledPlatforms = 0xFFFFFFFFu;
    iosGameId.clear();
    androidGameId.clear();
}

template <class TransferFunction>
void KolviAdsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(testMode, "m_TestMode");
    // The three switches are single bytes, so padding follows them before the 32-bit field.
    transfer.Align();
    transfer.Transfer(enabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(iosGameId, "m_IosGameId");
    transfer.Align();
    transfer.Transfer(androidGameId, "m_AndroidGameId");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(KolviAdsSettings)

template <class TransferFunction>
void KolviAnalyticsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(KolviAnalyticsManager)

void KolviConnectSettings::Reset()
{
    Super::Reset();
    analytics.enabled = false;
    analytics.initializeOnStartup = true;
    analytics.testMode = false;
}

template <class TransferFunction>
void KolviConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Both records transfer their own fields through the templates in the header. Their owner
    // pointers are not among those fields and stay as the constructor set them.
    transfer.Transfer(purchasing, "KolviPurchasingSettings");
    transfer.Transfer(analytics, "KolviAnalyticsSettings");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(KolviConnectSettings)

void RegisterServiceSettingsClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<KolviAdsSettings>(registry);
    RegisterClassCallbacksOf<KolviAnalyticsManager>(registry);
    RegisterClassCallbacksOf<KolviConnectSettings>(registry);
}
