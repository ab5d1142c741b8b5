// KolviEngine.iOS.Device, ADBannerView and ADInterstitialAd: the backup flag, and the ad classes'
// events, which the engine fires by name, and their clean-up.
//
// IOS.Device.SetNoBackupFlag, iOS.ADBannerView and iOS.ADInterstitialAd (their events, fired by the
// engine's Fire... calls by name, and the finalisers that release the native object).
// Advertisements.h: Advertisements.KolviAdsInternal (the six service calls and six events;
// RemoveAllEventHandlers).
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::iOS {

ScriptEvent<AdEventDelegate> ADBannerView::onBannerWasClicked;
ScriptEvent<AdEventDelegate> ADBannerView::onBannerWasLoaded;
ScriptEvent<AdEventDelegate> ADBannerView::onBannerFailedToLoad;
ScriptEvent<AdEventDelegate> ADInterstitialAd::onInterstitialWasLoaded;
ScriptEvent<AdEventDelegate> ADInterstitialAd::onInterstitialWasViewed;

KV_REFLECT(ADBannerView, "KolviEngine.iOS", "ADBannerView", kEngineAssembly)
{
    KV_F(_bannerView).Private();
    KV_M(FireBannerWasClicked);
    KV_M(FireBannerWasLoaded);
    KV_M(FireBannerFailedToLoad);
}

KV_REFLECT(ADInterstitialAd, "KolviEngine.iOS", "ADInterstitialAd", kEngineAssembly)
{
    KV_F(interstitialView).Private();
    KV_M(FireInterstitialWasLoaded);
    KV_M(FireInterstitialWasViewed);
}

void Device::SetNoBackupFlag(sr::String* path)
{
    InternalCalls::iOS_Device_SetNoBackupFlag(path);
}

void ADBannerView::Finalize()
{
    FinalizeAfter([this] { InternalCalls::iOS_ADBannerView_Native_DestroyBanner(_bannerView); },
                  [this] { sr::Object::Finalize(); });
}

void ADBannerView::FireBannerWasClicked()
{
    onBannerWasClicked.Fire();
}

void ADBannerView::FireBannerWasLoaded()
{
    onBannerWasLoaded.Fire();
}

void ADBannerView::FireBannerFailedToLoad()
{
    onBannerFailedToLoad.Fire();
}

void ADInterstitialAd::Finalize()
{
    FinalizeAfter([this] { InternalCalls::iOS_ADInterstitialAd_Native_DestroyInterstitial(interstitialView); },
                  [this] { sr::Object::Finalize(); });
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    onInterstitialWasLoaded.Fire();
}

void ADInterstitialAd::FireInterstitialWasViewed()
{
    onInterstitialWasViewed.Fire();
}

} // namespace KolviEngine::iOS
