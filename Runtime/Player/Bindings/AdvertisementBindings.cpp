// The engine side of KolviEngine.Advertisements.KolviAdsInternal, the ad classes' clean-up of
// KolviEngine.iOS and the device's backup flag: each forwards to the shell or the file layer.
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

void LinkPlayerAdvertisementCalls() {}

namespace
{
// A script text as the shell's UTF-8, null for null; it lives until the end of the statement.
struct ShellText
{
    explicit ShellText(sr::String* text) : isNull(text == nullptr), utf8(ToEngineString(text)) {}
    operator const char*() const { return isNull ? nullptr : utf8.c_str(); }
    bool isNull;
    std::string utf8;
};

void* NativeObject(sr::IntPtr pointer)
{
    return reinterpret_cast<void*>(intptr_t(pointer));
}
} // namespace

void ICALL_Advertisements_KolviAdsInternal_Init(sr::String* gameId, bool testMode, bool debugMode, sr::String*)
{
    ShellAdsInit(ShellText(gameId), testMode, debugMode);
}

bool ICALL_Advertisements_KolviAdsInternal_Show(sr::String* zoneId, sr::String* rewardItemKey, sr::String* options)
{
    return ShellAdsShow(ShellText(zoneId), ShellText(rewardItemKey), ShellText(options));
}

bool ICALL_Advertisements_KolviAdsInternal_CanShowAds(sr::String* zoneId)
{
    return ShellAdsCanShow(ShellText(zoneId));
}

void ICALL_Advertisements_KolviAdsInternal_SetLogLevel(int32_t level)
{
    ShellAdsSetLogLevel(level);
}

void ICALL_Advertisements_KolviAdsInternal_SetCampaignDataURL(sr::String* url)
{
    ShellAdsSetCampaignDataURL(ShellText(url));
}

void ICALL_iOS_ADBannerView_Native_DestroyBanner(sr::IntPtr banner)
{
    if (void* object = NativeObject(banner))
        ShellDestroyBanner(object);
}

void ICALL_iOS_ADInterstitialAd_Native_DestroyInterstitial(sr::IntPtr interstitial)
{
    if (void* object = NativeObject(interstitial))
        ShellDestroyInterstitial(object);
}

// The result is not reported: a file system without the attribute keeps the file as it is.
void ICALL_iOS_Device_SetNoBackupFlag(sr::String* path)
{
    if (path)
        SetExcludedFromBackup(ToEngineString(path).c_str(), true);
}
