#pragma once
// KolviEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform over the
// engine's Game Center service. Each kind of request keeps one pending callback (a new request
// replaces it) and starts through an internal call; the engine answers later by calling the
// class's entry points by name, which convert its flat records into the social objects and run
// the pending callback. Requests that need a signed-in player answer at once without one.
//
// GameCenterPlatform: one pending callback per kind of request (a new one replaces it; only
// sign-in's is cleared after its answer), the requests that need a signed-in player answer at once
// without one (a notice in the log), the engine's entry points convert GcUserProfileData,
// GcAchievementDescriptionData, GcAchievementData and GcScoreData (a 64-bit score in two 32-bit
// halves, the low one unsigned) into the social objects; GcLeaderboard (in ScriptTypes.h) loads
// into its Leaderboard.
#include "ScriptAPI/SocialPlatforms/SocialObjects.h"

namespace KolviEngine::SocialPlatforms::GameCenter {

class GameCenterPlatform final : public sr::Object
{
    KV_CLASS(GameCenterPlatform, sr::Object)
public:
    using BoolCallback = sr::Func<void(bool)>;
    using AchievementsCallback = sr::Func<void(sr::Ref<sr::Array<sr::Ref<Achievement>>>)>;
    using DescriptionsCallback = sr::Func<void(sr::Ref<sr::Array<sr::Ref<AchievementDescription>>>)>;
    using ScoresCallback = sr::Func<void(sr::Ref<sr::Array<sr::Ref<Score>>>)>;
    using UsersCallback = sr::Func<void(sr::Ref<sr::Array<sr::Ref<UserProfile>>>)>;

    // --- requests
    // Made on first use; refreshed from the engine while signed in with the default identifier.
    static sr::Ref<LocalUser> get_localUser();
    static void Authenticate(LocalUser* user, sr::Ref<BoolCallback> callback);
    static void LoadFriends(LocalUser* user, sr::Ref<BoolCallback> callback);
    static void LoadAchievementDescriptions(sr::Ref<DescriptionsCallback> callback);
    static void LoadAchievements(sr::Ref<AchievementsCallback> callback);
    static void ReportProgress(sr::String* id, double progress, sr::Ref<BoolCallback> callback);
    static void ReportScore(int64_t score, sr::String* board, sr::Ref<BoolCallback> callback);
    static void LoadScores(sr::String* category, sr::Ref<ScoresCallback> callback);
    // The board must be a Leaderboard (else InvalidCastException); a non-empty user filter loads
    // those users' scores and ignores the range and user scope.
    static void LoadScores(sr::Object* board, sr::Ref<BoolCallback> callback);
    static void LoadUsers(sr::Array<sr::Ref<sr::String>>* userIDs, sr::Ref<UsersCallback> callback);
    // Whether the first load of that very board is still loading.
    static bool GetLoading(sr::Object* board);
    static void ResetAllAchievements(sr::Ref<BoolCallback> callback);
    static void ShowDefaultAchievementBanner(bool value);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(sr::String* leaderboardID, TimeScope timeScope);
    static sr::Ref<Leaderboard> CreateLeaderboard();
    static sr::Ref<Achievement> CreateAchievement();

    // --- entry points the engine calls by name
    static void AuthenticateCallbackWrapper(int32_t result);
    static void PopulateLocalUser();
    static void FriendsCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t index);
    static void SetFriendImage(Texture2D* image, int32_t index);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t index);
    static void SetUserImage(Texture2D* image, int32_t index);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
    static void SetAchievementDescriptionImage(Texture2D* image, int32_t index);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(sr::Array<GcAchievementData>* results);
    static void ProgressCallbackWrapper(int32_t success);
    static void ScoreCallbackWrapper(int32_t success);
    static void ScoreLoaderCallbackWrapper(sr::Array<GcScoreData>* results);
    static void LeaderboardCallbackWrapper(int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);

    // What the engine's answers filled.
    static sr::Ref<sr::Array<sr::Ref<UserProfile>>> Friends();
    static sr::Ref<sr::Array<sr::Ref<UserProfile>>> Users();
    static sr::Ref<sr::Array<sr::Ref<AchievementDescription>>> AchievementDescriptions();
    // Releases the class's static fields; the next use starts from their state at set-up (no
    // callbacks, no local user, empty results). The engine calls it as it shuts down, while the
    // memory of the objects they hold is still its own.
    static void ReleaseStatics();

    // The conversions of the engine's records.
    static sr::Ref<Achievement> ToAchievement(const GcAchievementData& data);
    static sr::Ref<AchievementDescription> ToAchievementDescription(const GcAchievementDescriptionData& data);
    static sr::Ref<Score> ToScore(const GcScoreData& data);
    static sr::Ref<UserProfile> ToUserProfile(const GcUserProfileData& data);
    static sr::Ref<sr::Array<sr::Ref<Score>>> ToScores(sr::Array<GcScoreData>* records);

private:
    static void SafeSetUserImage(sr::Array<sr::Ref<UserProfile>>* array, Texture2D* image, int32_t index);
};

} // namespace KolviEngine::SocialPlatforms::GameCenter

KV_SCRIPT_TYPE_NAME(KolviEngine::SocialPlatforms::GameCenter::GameCenterPlatform,
                    "KolviEngine.SocialPlatforms.GameCenter.GameCenterPlatform")
