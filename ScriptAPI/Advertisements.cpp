// The ads glue: the service's calls go to the engine, its reports fire the six events.
#include "ScriptAPI/Advertisements.h"

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::Advertisements {

// Hands script calls straight to internal-call slots and turns the CallOn methods into event
// firings. The events are static, so one set of handlers serves the whole program until it is
// removed. The two directions do not meet here: no outgoing call fires an event, and the result of
// Show is the slot's own answer, not a sign that onShow has fired.
ScriptEvent<AdsEventDelegate> KolviAdsInternal::onCampaignsAvailable;
ScriptEvent<AdsEventDelegate> KolviAdsInternal::onCampaignsFetchFailed;
ScriptEvent<AdsEventDelegate> KolviAdsInternal::onShow;
ScriptEvent<AdsEventDelegate> KolviAdsInternal::onHide;
ScriptEvent<AdsStringBoolDelegate> KolviAdsInternal::onVideoCompleted;
ScriptEvent<AdsEventDelegate> KolviAdsInternal::onVideoStarted;

// Lists the report methods only; the outgoing calls and the events have no entry. A new report
// method needs its own line to be reflected like the others.
KV_REFLECT(KolviAdsInternal, "KolviEngine.Advertisements", "KolviAdsInternal", kEngineAssembly)
{
    KV_M(CallOnFetchCompleted);
    KV_M(CallOnFetchFailed);
    KV_M(CallOnShow);
    KV_M(CallOnHide);
    KV_M(CallOnVideoCompleted);
    KV_M(CallOnVideoStarted);
}

namespace Calls = InternalCalls;

void KolviAdsInternal::RegisterNative()
{
    Calls::Advertisements_KolviAdsInternal_RegisterNative();
}

void KolviAdsInternal::Init(sr::String* gameId, bool testMode, bool debugMode, sr::String* engineVersion)
{
    Calls::Advertisements_KolviAdsInternal_Init(gameId, testMode, debugMode, engineVersion);
}

bool KolviAdsInternal::Show(sr::String* zoneId, sr::String* rewardItemKey, sr::String* options)
{
    return Calls::Advertisements_KolviAdsInternal_Show(zoneId, rewardItemKey, options);
}

bool KolviAdsInternal::CanShowAds(sr::String* zoneId)
{
    return Calls::Advertisements_KolviAdsInternal_CanShowAds(zoneId);
}

void KolviAdsInternal::SetLogLevel(int32_t logLevel)
{
    Calls::Advertisements_KolviAdsInternal_SetLogLevel(logLevel);
}

void KolviAdsInternal::SetCampaignDataURL(sr::String* url)
{
    Calls::Advertisements_KolviAdsInternal_SetCampaignDataURL(url);
}

// Works through the events one by one, so a newly added event needs its own Clear here or its
// handlers outlive this call.
void KolviAdsInternal::RemoveAllEventHandlers()
{
    onCampaignsAvailable.Clear();
    onCampaignsFetchFailed.Clear();
    onShow.Clear();
    onHide.Clear();
    onVideoCompleted.Clear();
    onVideoStarted.Clear();
}

void KolviAdsInternal::CallOnFetchCompleted()
{
    onCampaignsAvailable.Fire();
}

void KolviAdsInternal::CallOnFetchFailed()
{
    onCampaignsFetchFailed.Fire();
}

void KolviAdsInternal::CallOnShow()
{
    onShow.Fire();
}

void KolviAdsInternal::CallOnHide()
{
    onHide.Fire();
}

// The one report that carries data. Both values reach the handlers unchanged, in the order
// AdsStringBoolDelegate declares.
void KolviAdsInternal::CallOnVideoCompleted(sr::Ref<sr::String> rewardItemKey, bool skipped)
{
    onVideoCompleted.Fire(rewardItemKey, skipped);
}

void KolviAdsInternal::CallOnVideoStarted()
{
    onVideoStarted.Fire();
}

} // namespace KolviEngine::Advertisements
