// KolviEngine.SocialPlatforms.GameCenter: GameCenterPlatform forwards the script's requests to
// the engine and keeps each request's callback; the engine's answers fill the result arrays and
// run that callback. GcLeaderboard keeps the scores, local score, range and title of its load.
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::SocialPlatforms::GameCenter {

KV_STRUCT(GcUserProfileData, "KolviEngine.SocialPlatforms.GameCenter", "GcUserProfileData", kEngineAssembly)
{
    KV_F(userName);
    KV_F(userID);
    KV_F(isFriend);
    KV_F(image);
}

KV_STRUCT(GcAchievementDescriptionData, "KolviEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData",
          kEngineAssembly)
{
    KV_F(m_Identifier);
    KV_F(m_Title);
    KV_F(m_Image);
    KV_F(m_AchievedDescription);
    KV_F(m_UnachievedDescription);
    KV_F(m_Hidden);
    KV_F(m_Points);
}

KV_STRUCT(GcAchievementData, "KolviEngine.SocialPlatforms.GameCenter", "GcAchievementData", kEngineAssembly)
{
    KV_F(m_Identifier);
    KV_F(m_PercentCompleted);
    KV_F(m_Completed);
    KV_F(m_Hidden);
    KV_F(m_LastReportedDate);
}

KV_STRUCT(GcScoreData, "KolviEngine.SocialPlatforms.GameCenter", "GcScoreData", kEngineAssembly)
{
    KV_F(m_Category);
    KV_F(m_ValueLow);
    KV_F(m_ValueHigh);
    KV_F(m_Date);
    KV_F(m_FormattedValue);
    KV_F(m_PlayerID);
    KV_F(m_Rank);
}

namespace {
using BoolCallback = GameCenterPlatform::BoolCallback;

sr::StaticRef<BoolCallback> s_AuthenticateCallback;
sr::StaticRef<BoolCallback> s_FriendsCallback;
sr::StaticRef<BoolCallback> s_UsersCallback;
sr::StaticRef<BoolCallback> s_DescriptionsCallback;
sr::StaticRef<BoolCallback> s_AchievementsCallback;
sr::StaticRef<BoolCallback> s_ProgressCallback;
sr::StaticRef<BoolCallback> s_ResetCallback;
sr::StaticRef<BoolCallback> s_ScoreCallback;
sr::StaticRef<BoolCallback> s_ScoreLoaderCallback;
sr::StaticRef<BoolCallback> s_LeaderboardCallback;

// Runs the kept callback once and forgets it.
void RunCallback(sr::StaticRef<BoolCallback>& slot, bool result)
{
    sr::Ref<BoolCallback> callback = std::move(slot);
    slot = nullptr;
    if (callback)
        callback->Invoke(result);
}

// The element at the index, null outside the array (or without one).
template <class T>
T* ElementAt(sr::StaticRef<sr::Array<T>>& array, int32_t index)
{
    return array && index >= 0 && uintptr_t(index) < array->Length() ? &(*array)[uintptr_t(index)] : nullptr;
}

template <class T>
void StoreAt(sr::StaticRef<sr::Array<T>>& array, int32_t index, const T& value)
{
    if (T* element = ElementAt(array, index))
        *element = value;
}
} // namespace

sr::StaticRef<sr::Array<GcUserProfileData>> GameCenterPlatform::s_Friends;
sr::StaticRef<sr::Array<GcUserProfileData>> GameCenterPlatform::s_Users;
sr::StaticRef<sr::Array<GcAchievementDescriptionData>> GameCenterPlatform::s_AchievementDescriptions;
sr::StaticRef<sr::Array<GcAchievementData>> GameCenterPlatform::s_Achievements;
sr::StaticRef<sr::Array<GcScoreData>> GameCenterPlatform::s_Scores;

KV_REFLECT(GameCenterPlatform, "KolviEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", kEngineAssembly)
{
    KV_M(AuthenticateCallbackWrapper);
    KV_M(FriendsCallbackWrapper);
    KV_M(ClearFriends);
    KV_M(SetFriends);
    KV_M(SetFriendImage);
    KV_M(TriggerFriendsCallbackWrapper);
    KV_M(ClearUsers);
    KV_M(SetUser);
    KV_M(SetUserImage);
    KV_M(TriggerUsersCallbackWrapper);
    KV_M(ClearAchievementDescriptions);
    KV_M(SetAchievementDescription);
    KV_M(SetAchievementDescriptionImage);
    KV_M(TriggerAchievementDescriptionCallback);
    KV_M(AchievementCallbackWrapper);
    KV_M(ProgressCallbackWrapper);
    KV_M(TriggerResetAchievementCallback);
    KV_M(ScoreCallbackWrapper);
    KV_M(ScoreLoaderCallbackWrapper);
    KV_M(LeaderboardCallbackWrapper);
}

void GameCenterPlatform::Authenticate(sr::Ref<BoolCallback> callback)
{
    s_AuthenticateCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
}

void GameCenterPlatform::LoadFriends(sr::Ref<BoolCallback> callback)
{
    s_FriendsCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
}

void GameCenterPlatform::LoadUsers(sr::Array<sr::Ref<sr::String>>* userIDs, sr::Ref<BoolCallback> callback)
{
    s_UsersCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(userIDs);
}

void GameCenterPlatform::LoadAchievementDescriptions(sr::Ref<BoolCallback> callback)
{
    s_DescriptionsCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(sr::Ref<BoolCallback> callback)
{
    s_AchievementsCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(sr::String* identifier, double percent, sr::Ref<BoolCallback> callback)
{
    s_ProgressCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(identifier, percent);
}

void GameCenterPlatform::ResetAllAchievements(sr::Ref<BoolCallback> callback)
{
    s_ResetCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements();
}

void GameCenterPlatform::ReportScore(int64_t score, sr::String* leaderboard, sr::Ref<BoolCallback> callback)
{
    s_ScoreCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(score, leaderboard);
}

void GameCenterPlatform::LoadScores(sr::String* leaderboard, sr::Ref<BoolCallback> callback)
{
    s_ScoreLoaderCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(leaderboard);
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    RunCallback(s_AuthenticateCallback, result == 1);
}

void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    RunCallback(s_FriendsCallback, result == 1);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    s_Friends = sr::Array<GcUserProfileData>::New(uintptr_t(std::max(size, 0)));
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    StoreAt(s_Friends, index, data);
}

void GameCenterPlatform::SetFriendImage(Texture2D* image, int32_t index)
{
    if (auto* element = ElementAt(s_Friends, index))
        element->image = image;
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    RunCallback(s_FriendsCallback, result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    s_Users = sr::Array<GcUserProfileData>::New(uintptr_t(std::max(size, 0)));
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    StoreAt(s_Users, index, data);
}

void GameCenterPlatform::SetUserImage(Texture2D* image, int32_t index)
{
    if (auto* element = ElementAt(s_Users, index))
        element->image = image;
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    RunCallback(s_UsersCallback, s_Users && s_Users->Length() > 0);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    s_AchievementDescriptions = sr::Array<GcAchievementDescriptionData>::New(uintptr_t(std::max(size, 0)));
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    StoreAt(s_AchievementDescriptions, index, data);
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* image, int32_t index)
{
    if (auto* element = ElementAt(s_AchievementDescriptions, index))
        element->m_Image = image;
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    RunCallback(s_DescriptionsCallback, s_AchievementDescriptions && s_AchievementDescriptions->Length() > 0);
}

void GameCenterPlatform::AchievementCallbackWrapper(sr::Array<GcAchievementData>* achievements)
{
    s_Achievements = achievements;
    RunCallback(s_AchievementsCallback, achievements && achievements->Length() > 0);
}

void GameCenterPlatform::ProgressCallbackWrapper(int32_t result)
{
    RunCallback(s_ProgressCallback, result == 1);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    RunCallback(s_ResetCallback, result == 1);
}

void GameCenterPlatform::ScoreCallbackWrapper(int32_t result)
{
    RunCallback(s_ScoreCallback, result == 1);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(sr::Array<GcScoreData>* scores)
{
    s_Scores = scores;
    RunCallback(s_ScoreLoaderCallback, scores && scores->Length() > 0);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t result)
{
    RunCallback(s_LeaderboardCallback, result == 1);
}

KV_REFLECT(GcLeaderboard, "KolviEngine.SocialPlatforms.GameCenter", "GcLeaderboard", kEngineAssembly)
{
    KV_F(m_InternalLeaderboard).Private();
    KV_F(m_Scores);
    KV_F(m_LocalScore);
    KV_F(m_MaxRange);
    KV_F(m_Title);
    KV_M(SetScores);
    KV_M(SetLocalScore);
    KV_M(SetMaxRange);
    KV_M(SetTitle);
}

// A finaliser cannot pass an exception on (the engine side not registered ends here).
GcLeaderboard::~GcLeaderboard()
{
    try
    {
        InternalCalls::SocialPlatforms_GameCenter_GcLeaderboard_Dispose(this);
    }
    catch (const sr::ManagedException&)
    {
    }
}

void GcLeaderboard::LoadScores(sr::String* identifier, int32_t from, int32_t count, int32_t playerScope,
                               int32_t timeScope, sr::Ref<GameCenterPlatform::BoolCallback> callback)
{
    s_LeaderboardCallback = std::move(callback);
    InternalCalls::SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(this, identifier, from, count,
                                                                                 playerScope, timeScope);
}

bool GcLeaderboard::get_loading()
{
    return InternalCalls::SocialPlatforms_GameCenter_GcLeaderboard_Loading(this);
}

void GcLeaderboard::SetScores(sr::Array<GcScoreData>* scores)
{
    m_Scores = scores;
}

void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    m_LocalScore = score;
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    m_MaxRange = maxRange;
}

void GcLeaderboard::SetTitle(sr::String* title)
{
    m_Title = title;
}

} // namespace KolviEngine::SocialPlatforms::GameCenter
