// The engine side of KolviEngine.SocialPlatforms.GameCenter: GameCenterPlatform's calls forward
// to the Game Center service; a GcLeaderboard holds its handle (the platform leaderboard) in its
// first field, and a load in progress keeps the script object alive.
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/GameCenter.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

// Forwards the static platform calls to one service object and gives each loading leaderboard a
// heap-allocated native handle, whose address is kept in m_InternalLeaderboard. A load gets a
// fresh handle from NewHandle, fills it, raises its loading flag and passes the service a callback
// that lowers the flag. Scripts read that flag through the Loading call, and Dispose frees the
// handle. The function below has no work at run time; a reference to it from elsewhere is enough
// to make a linker take this object file out of a static library.
void LinkPlayerGameCenterCalls() {}

namespace
{
using ScriptLeaderboard = KolviEngine::SocialPlatforms::GameCenter::GcLeaderboard;

// Owned by the script object whose field holds its address: made in NewHandle, deleted in Dispose.
struct GcLeaderboardHandle
{
    services::gamekit::Leaderboard leaderboard;
};

// Copies script strings into engine strings. A null array gives an empty list, and a null element
// becomes an empty string rather than being dropped, so positions and length are kept: {"a", null,
// "b"} gives {"a", "", "b"}.
std::vector<std::string> Texts(sr::Array<sr::Ref<sr::String>>* array)
{
    std::vector<std::string> texts;
    if (array)
        for (const sr::Ref<sr::String>& text : *array)
            texts.push_back(text ? text->ToUtf8() : std::string());
    return texts;
}

// Answers null both for a null script object and for one whose field is still zero, so callers
// need a single check.
GcLeaderboardHandle* HandleOf(ScriptLeaderboard* self)
{
    return self ? reinterpret_cast<GcLeaderboardHandle*>(intptr_t(self->m_InternalLeaderboard)) : nullptr;
}

// Clears the loading flag of whatever handle the leaderboard holds when the load ends.
std::function<void()> FinishLoading(ScriptLeaderboard* self)
{
    // The callback captures the script object and looks the handle up only when it runs. A
    // captured handle pointer would dangle if Dispose or another load had deleted it in the
    // meantime; after a Dispose the lookup gives null and nothing is written.
    return [self] {
        if (GcLeaderboardHandle* handle = HandleOf(self))
            handle->leaderboard.loading = false;
    };
}

// A load on no script object raises before anything is made.
GcLeaderboardHandle& NewHandle(ScriptLeaderboard* self)
{
    if (!self)
        RaiseNullReferenceException("%s", "GetRef");
    // A leaderboard may be loaded more than once. Freeing the previous handle first keeps the
    // field the sole owner of one handle; overwriting the field alone would leak the old one.
    ICALL_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(self);
    auto* handle = new GcLeaderboardHandle;
    self->m_InternalLeaderboard = sr::IntPtr(reinterpret_cast<intptr_t>(handle));
    // The reference is good only until the next Dispose or load on the same leaderboard.
    return *handle;
}
} // namespace

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate()
{
    GetGameCenterService().Authenticate();
}

bool ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated()
{
    return GetGameCenterService().IsAuthenticated();
}

sr::String* ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()
{
    return ToScriptString(GetGameCenterService().UserName());
}

sr::String* ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID()
{
    return ToScriptString(GetGameCenterService().UserID());
}

bool ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage()
{
    return GetGameCenterService().IsUnderage();
}

KolviEngine::Texture2D* ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage()
{
    return GetGameCenterService().UserImage();
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends()
{
    GetGameCenterService().LoadFriends();
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(sr::Array<sr::Ref<sr::String>>* userIDs)
{
    // The script array is copied into engine strings here, so the service does not deal with
    // script objects.
    GetGameCenterService().LoadUsers(Texts(userIDs));
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    GetGameCenterService().LoadAchievementDescriptions();
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements()
{
    GetGameCenterService().LoadAchievements();
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(sr::String* identifier, double percent)
{
    GetGameCenterService().ReportProgress(ToEngineString(identifier), percent);
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements()
{
    GetGameCenterService().ResetAllAchievements();
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool show)
{
    GetGameCenterService().SetDefaultAchievementBanner(show);
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(int64_t score, sr::String* leaderboard)
{
    GetGameCenterService().ReportScore(score, ToEngineString(leaderboard));
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(sr::String* leaderboard)
{
    GetGameCenterService().LoadTopScore(ToEngineString(leaderboard));
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI()
{
    // 1 selects the achievements state of the view; the leaderboard calls below pass 0 to the same
    // function.
    GetGameCenterService().ShowGameCenterView(1);
}

void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GetGameCenterService().ShowGameCenterView(0);
}

// The identifier and time scope are not used: the view opens on its leaderboards state.
void ICALL_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(sr::String*, int32_t)
{
    GetGameCenterService().ShowGameCenterView(0);
}

void ICALL_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(ScriptLeaderboard* self, sr::String* identifier,
                                                                        int32_t from, int32_t count,
                                                                        int32_t playerScope, int32_t timeScope)
{
    // This must come first: it raises on a null leaderboard and replaces the handle that the
    // following lines fill.
    GcLeaderboardHandle& handle = NewHandle(self);
    handle.leaderboard.identifier = ToEngineString(identifier);
    handle.leaderboard.timeScope = timeScope;
    handle.leaderboard.playerScope = playerScope;
    // The range is a start and a length, not a start and an end: from 1 with count 10 covers ranks
    // 1 to 10.
    handle.leaderboard.rangeLocation = from;
    handle.leaderboard.rangeLength = count;
    // Raised before the service is called. Should the service finish the load before it returns,
    // the callback has already lowered the flag, and raising it afterwards would leave the
    // leaderboard loading for good.
    handle.leaderboard.loading = true;
    GetGameCenterService().LoadLeaderboardScores(self, handle.leaderboard, FinishLoading(self));
}

void ICALL_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(ScriptLeaderboard* self,
                                                                                 sr::String* identifier,
                                                                                 int32_t timeScope,
                                                                                 sr::Array<sr::Ref<sr::String>>* userIDs)
{
    GcLeaderboardHandle& handle = NewHandle(self);
    handle.leaderboard.identifier = ToEngineString(identifier);
    // As in the load above, the flag goes up before the call that may lower it.
    handle.leaderboard.loading = true;
    GetGameCenterService().LoadLeaderboardScoresWithUsers(self, handle.leaderboard.identifier, timeScope,
                                                          Texts(userIDs), FinishLoading(self));
}

bool ICALL_SocialPlatforms_GameCenter_GcLeaderboard_Loading(ScriptLeaderboard* self)
{
    const GcLeaderboardHandle* handle = HandleOf(self);
    // False before the first load, after the load has ended and after Dispose.
    return handle && handle->leaderboard.loading;
}

void ICALL_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(ScriptLeaderboard* self)
{
    if (GcLeaderboardHandle* handle = HandleOf(self))
    {
        delete handle;
        // Zeroing the field makes a second Dispose do nothing and lets a late FinishLoading
        // callback find no handle instead of freed memory.
        self->m_InternalLeaderboard = sr::IntPtr{};
    }
}
