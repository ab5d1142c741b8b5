#pragma once
// KolviEngine.Advertisements.KolviAdsInternal: the script side of the engine's ads service. Six
// calls start it, show an ad and ask whether one can be shown; six events report back. This
// platform has no ads service: the calls change nothing and both questions answer false.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::Advertisements {

using AdsEventDelegate = sr::Func<void()>;
using AdsStringBoolDelegate = sr::Func<void(sr::Ref<sr::String>, bool)>;

class KolviAdsInternal : public sr::Object
{
    KV_CLASS(KolviAdsInternal, sr::Object)
public:
    static void RegisterNative();
    static void Init(sr::String* gameId, bool testMode, bool debugMode, sr::String* engineVersion);
    static bool Show(sr::String* zoneId, sr::String* rewardItemKey, sr::String* options);
    static bool CanShowAds(sr::String* zoneId);
    static void SetLogLevel(int32_t logLevel);
    static void SetCampaignDataURL(sr::String* url);
    static void RemoveAllEventHandlers();

    // The service's reports: each fires its event.
    static void CallOnFetchCompleted();
    static void CallOnFetchFailed();
    static void CallOnShow();
    static void CallOnHide();
    static void CallOnVideoCompleted(sr::Ref<sr::String> rewardItemKey, bool skipped);
    static void CallOnVideoStarted();

    static ScriptEvent<AdsEventDelegate> onCampaignsAvailable;
    static ScriptEvent<AdsEventDelegate> onCampaignsFetchFailed;
    static ScriptEvent<AdsEventDelegate> onShow;
    static ScriptEvent<AdsEventDelegate> onHide;
    static ScriptEvent<AdsStringBoolDelegate> onVideoCompleted;
    static ScriptEvent<AdsEventDelegate> onVideoStarted;
};

} // namespace KolviEngine::Advertisements
