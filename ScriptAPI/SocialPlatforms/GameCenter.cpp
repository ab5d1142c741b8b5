// KolviEngine.SocialPlatforms.GameCenter: the platform's pending callbacks and results, its
// requests, the engine's entry points with the conversions of its records, and GcLeaderboard.
#include "ScriptAPI/SocialPlatforms/GameCenter.h"

#include <atomic>
#include <memory>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::SocialPlatforms::GameCenter {

// Links the script-side social API to the platform's asynchronous calls: a request stores its
// callback in the shared GameCenterState, then makes an internal call, and the engine reports back
// later through the entry points. Friends, users and achievement descriptions arrive in steps: a
// Clear method sizes the array, Set methods fill it by index, and a Trigger method passes it on.
// Achievements and scores come as one array of flat records, converted just before the callback
// runs. Loading a board goes through a GcLeaderboard, which forwards the results to the
// Leaderboard it wraps.
KV_STRUCT(GcUserProfileData, "KolviEngine.SocialPlatforms.GameCenter", "GcUserProfileData", kEngineAssembly)
{
    KV_F(userName);
    KV_F(userID);
    KV_F(isFriend);
    KV_F(image);
}

// Flat record for one achievement's descriptive details. ToAchievementDescription copies the
// fields across and turns m_Hidden into a bool by testing for nonzero.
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

// Flat record for the user's progress on one achievement. m_Completed and m_Hidden are integer
// flags, and ToAchievement treats any nonzero value as true.
KV_STRUCT(GcAchievementData, "KolviEngine.SocialPlatforms.GameCenter", "GcAchievementData", kEngineAssembly)
{
    KV_F(m_Identifier);
    KV_F(m_PercentCompleted);
    KV_F(m_Completed);
    KV_F(m_Hidden);
    // Whole seconds since the start of 1970; ToAchievement turns them into a DateTime through
    // FromUnixSeconds.
    KV_F(m_LastReportedDate);
}

KV_STRUCT(GcScoreData, "KolviEngine.SocialPlatforms.GameCenter", "GcScoreData", kEngineAssembly)
{
    KV_F(m_Category);
    // ToScore does not read the two halves directly but takes the score from data.Value().
    KV_F(m_ValueLow);
    KV_F(m_ValueHigh);
    KV_F(m_Date);
    KV_F(m_FormattedValue);
    KV_F(m_PlayerID);
    KV_F(m_Rank);
}

namespace {
namespace Calls = InternalCalls;
using UserArray = sr::Array<sr::Ref<UserProfile>>;
using DescriptionArray = sr::Array<sr::Ref<AchievementDescription>>;

// The class's static fields.
struct GameCenterState
{
    // There is one slot for each kind of request, so a second request made before the first result
    // arrives replaces the first callback, which then never runs.
    sr::StaticRef<GameCenterPlatform::BoolCallback> authenticate;
    sr::StaticRef<GameCenterPlatform::BoolCallback> friends;
    sr::StaticRef<GameCenterPlatform::DescriptionsCallback> descriptions;
    sr::StaticRef<GameCenterPlatform::AchievementsCallback> achievements;
    sr::StaticRef<GameCenterPlatform::BoolCallback> progress;
    sr::StaticRef<GameCenterPlatform::BoolCallback> score;
    sr::StaticRef<GameCenterPlatform::ScoresCallback> scoreLoader;
    sr::StaticRef<GameCenterPlatform::BoolCallback> leaderboard;
    sr::StaticRef<GameCenterPlatform::UsersCallback> users;
    // The three result arrays outlive the callbacks: the engine fills them by index, and Friends,
    // Users and AchievementDescriptions hand them out at any time.
    sr::StaticRef<DescriptionArray> descriptionCache;
    sr::StaticRef<UserArray> friendProfiles;
    sr::StaticRef<UserArray> userProfiles;
    sr::StaticRef<GameCenterPlatform::BoolCallback> reset;
    // Stays null until get_localUser or PopulateLocalUser first needs it.
    sr::StaticRef<LocalUser> localUser;
    // LoadScores adds one entry for each board load it starts; GetLoading searches them to find
    // the load that belongs to a board.
    sr::StaticRef<sr::List<sr::Ref<GcLeaderboard>>> leaderboards;

    // Runs on a new state before other threads can see it. The arrays start empty, not null,
    // because IsInside throws on a null array and the accessors return whatever is stored.
    void SetUp()
    {
        authenticate = nullptr;
        friends = nullptr;
        progress = nullptr;
        score = nullptr;
        leaderboard = nullptr;
        reset = nullptr;
        descriptions = nullptr;
        achievements = nullptr;
        scoreLoader = nullptr;
        users = nullptr;
        localUser = nullptr;
        descriptionCache = DescriptionArray::New(0);
        friendProfiles = UserArray::New(0);
        userProfiles = UserArray::New(0);
        leaderboards = sr::New<sr::List<sr::Ref<GcLeaderboard>>>();
    }
};

// Made on first use and released with the engine that made its objects: freed after the
// engine's memory is gone, they would be lost.
std::atomic<GameCenterState*> g_GameCenterState{nullptr};

// Returns the one shared state, creating it without a lock. Threads may race to build it, but only
// one pointer is published.
GameCenterState& GameCenter()
{
    // The acquire load pairs with the exchange below, so a thread that sees the pointer also sees
    // everything SetUp wrote.
    if (GameCenterState* state = g_GameCenterState.load(std::memory_order_acquire))
        return *state;
    auto made = std::make_unique<GameCenterState>();
    // Must come before the exchange: once the pointer is published, other threads use the state at
    // once.
    made->SetUp();
    GameCenterState* expected = nullptr;
    // Succeeds only while the pointer is still null. The winner gives up ownership with release(),
    // and from then on ReleaseStatics is what deletes the state. On failure the exchange writes
    // the other thread's pointer into expected, and made deletes the losing copy on return.
    if (g_GameCenterState.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected; // another thread made it first
}

// Returns void, so callers can log and leave in one statement with return GameCenterNotice(...).
void GameCenterNotice(const char* text)
{
    Debug::Log(sr::Autorelease(sr::String::FromUtf8(text)));
}

// Log a notice and answer false when the local user is not signed in.
bool VerifyAuthentication()
{
    // Going through get_localUser matters: it can refresh a user that still has the default id, so
    // this check can pass after a platform sign-in even before AuthenticateCallbackWrapper has
    // run.
    if (GameCenterPlatform::get_localUser()->get_authenticated())
        return true;
    GameCenterNotice("Game Center: the local user is not authenticated.");
    return false;
}

// Gives the callback of a refused request an array of length zero, so it can loop over the result
// without a null test.
template <class T>
sr::Ref<sr::Array<sr::Ref<T>>> EmptyResults()
{
    return sr::Array<sr::Ref<T>>::New(0);
}

// ClearFriends and its kin: a new array of that size unless the one there has it already.
template <class T>
void ResizeResults(sr::StaticRef<sr::Array<sr::Ref<T>>>& array, int32_t size)
{
    // With length 3 and size 5 a new array of 5 is made; with size 3 the array is kept, along with
    // its entries, until they are overwritten. A negative size such as -1 matches no real length
    // when converted to unsigned and gives a new empty array.
    if (!array || array->Length() != uintptr_t(size))
        array = sr::Array<sr::Ref<T>>::New(uintptr_t(std::max(size, 0)));
}

// For an array of length 3, index 2 is inside, while 3 and -1 are not. A null array throws instead
// of answering false, so callers only have to handle the bad index.
bool IsInside(sr::ArrayBase* array, int32_t index)
{
    if (!array)
        sr::ThrowNullReference();
    return index >= 0 && uintptr_t(index) < array->Length();
}

// A bad index is logged and the record dropped, so the remaining profiles of the same batch can
// still be stored.
void StoreProfile(UserArray* array, const GcUserProfileData& data, int32_t index)
{
    if (!IsInside(array, index))
        return GameCenterNotice("Game Center: a profile index is outside the profile array.");
    (*array)[uintptr_t(index)] = GameCenterPlatform::ToUserProfile(data);
}

// Leaves the slot set after the call, so a further result of the same kind runs the same callback
// again until a new request replaces it.
template <class Callback, class... A>
void RunIfSet(const sr::StaticRef<Callback>& slot, A... arguments)
{
    // Invokes a local copy, so a callback that starts another request and overwrites the slot does
    // not disturb the call in progress.
    if (sr::Ref<Callback> callback = slot)
        callback->Invoke(arguments...);
}

// Seconds since 1970-01-01 00:00:00, without a time-zone conversion.
sr::DateTime FromUnixSeconds(int32_t seconds)
{
    // 0 gives midnight on 1 January 1970, 86400 gives midnight on 2 January, and negative values
    // give earlier dates. An int32_t converts to double exactly, so no second is lost.
    return sr::DateTime::FromParts(1970, 1, 1).AddSeconds(double(seconds));
}
} // namespace

// Lists the methods the engine calls back into, together with SafeSetUserImage; the requests, the
// accessors and ReleaseStatics are not in it.
KV_REFLECT(GameCenterPlatform, "KolviEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", kEngineAssembly)
{
    KV_M(AuthenticateCallbackWrapper);
    KV_M(PopulateLocalUser);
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
    KV_M(SafeSetUserImage);
}

// --- requests

sr::Ref<LocalUser> GameCenterPlatform::get_localUser()
{
    GameCenterState& state = GameCenter();
    if (!state.localUser)
        state.localUser = sr::New<LocalUser>();
    // Once the platform reports a signed-in user, the placeholder values are filled in here.
    // PopulateLocalUser also replaces the id, so later calls skip the refresh as long as the new
    // id differs from the default. A later sign-out is not picked up here; the flag changes when
    // PopulateLocalUser next runs.
    if (Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated() &&
        state.localUser->get_id()->ToUtf8() == kDefaultUserID)
        PopulateLocalUser();
    return state.localUser;
}

// The user argument is ignored: the result goes into the shared local user.
void GameCenterPlatform::Authenticate(LocalUser*, sr::Ref<BoolCallback> callback)
{
    // The callback is stored before the internal call, so a result that arrives during that call
    // already finds it. The other requests keep the same order.
    GameCenter().authenticate = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate();
}

// Does not check the sign-in here; the outcome reaches the callback through FriendsCallbackWrapper
// or TriggerFriendsCallbackWrapper.
void GameCenterPlatform::LoadFriends(LocalUser*, sr::Ref<BoolCallback> callback)
{
    GameCenter().friends = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(sr::Ref<DescriptionsCallback> callback)
{
    // When not signed in, the callback runs before this method returns and is not stored, so
    // callers must be ready for an answer inside their own request. The other requests that check
    // the sign-in do the same.
    if (!VerifyAuthentication())
        return callback->Invoke(EmptyResults<AchievementDescription>());
    GameCenter().descriptions = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(sr::Ref<AchievementsCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(EmptyResults<Achievement>());
    GameCenter().achievements = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(sr::String* id, double progress, sr::Ref<BoolCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(false);
    GameCenter().progress = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(id, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, sr::String* board, sr::Ref<BoolCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(false);
    GameCenter().score = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(score, board);
}

void GameCenterPlatform::LoadScores(sr::String* category, sr::Ref<ScoresCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(EmptyResults<Score>());
    GameCenter().scoreLoader = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(category);
}

// Loads scores into an existing board object. The scores reach it through
// GcLeaderboard::SetScores, while the callback only learns success or failure through
// LeaderboardCallbackWrapper.
void GameCenterPlatform::LoadScores(sr::Object* board, sr::Ref<BoolCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(false);
    GameCenterState& state = GameCenter();
    state.leaderboard = std::move(callback);
    sr::Ref<Leaderboard> leaderboard = CastTo<Leaderboard>(sr::Ref<sr::Object>(board));
    sr::Ref<GcLeaderboard> load = sr::New<GcLeaderboard>(leaderboard.Get());
    // Added before the load starts, so GetLoading can find the board from the first moment.
    state.leaderboards->Add(load);
    // The id, scopes and range are read through the interface, while the user filter comes from
    // the Leaderboard itself.
    ISocialLeaderboard& view = *leaderboard;
    sr::Ref<sr::Array<sr::Ref<sr::String>>> userIDs = leaderboard->GetUserFilter();
    // A user filter takes precedence: with two ids in it, only those ids, the board id and the
    // time scope are sent, and the range and user scope are left out. A null or empty filter falls
    // through to the load by range.
    if (userIDs && userIDs->Length() > 0)
        return load->Internal_LoadScoresWithUsers(view.get_id().Get(), int32_t(view.get_timeScope()), userIDs.Get());
    const Range range = view.get_range();
    load->Internal_LoadScores(view.get_id().Get(), range.from, range.count, int32_t(view.get_userScope()),
                              int32_t(view.get_timeScope()));
}

void GameCenterPlatform::LoadUsers(sr::Array<sr::Ref<sr::String>>* userIDs, sr::Ref<UsersCallback> callback)
{
    if (!VerifyAuthentication())
        return callback->Invoke(EmptyResults<UserProfile>());
    GameCenter().users = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(userIDs);
}

// Answers false both for a board that was never passed to LoadScores and for a user who is not
// signed in, so false does not mean that scores have arrived.
bool GameCenterPlatform::GetLoading(sr::Object* board)
{
    if (!VerifyAuthentication())
        return false;
    for (const sr::Ref<GcLeaderboard>& load : *GameCenter().leaderboards)
        if (load->Contains(board))
            return load->Loading();
    return false;
}

void GameCenterPlatform::ResetAllAchievements(sr::Ref<BoolCallback> callback)
{
    GameCenter().reset = std::move(callback);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool value)
{
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform::ShowAchievementsUI()
{
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI();
}

void GameCenterPlatform::ShowLeaderboardUI(sr::String* leaderboardID, TimeScope timeScope)
{
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(leaderboardID,
                                                                                          int32_t(timeScope));
}

sr::Ref<Leaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return sr::New<Leaderboard>();
}

sr::Ref<Achievement> GameCenterPlatform::CreateAchievement()
{
    return sr::New<Achievement>();
}

// --- entry points

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Runs before the callback, so the callback already sees the new name, id and sign-in flag. It
    // runs even when no callback is waiting.
    PopulateLocalUser();
    GameCenterState& state = GameCenter();
    if (sr::Ref<BoolCallback> callback = state.authenticate)
    {
        // Cleared before the call: if the callback calls Authenticate again, its new callback
        // stays in the slot, whereas clearing afterwards would wipe it out.
        state.authenticate = nullptr;
        callback->Invoke(result == 1);
    }
}

// Copies the platform's current values into the existing LocalUser instead of making a new one, so
// references that scripts already hold see the update.
void GameCenterPlatform::PopulateLocalUser()
{
    GameCenterState& state = GameCenter();
    if (!state.localUser)
        state.localUser = sr::New<LocalUser>();
    LocalUser& user = *state.localUser;
    user.SetAuthenticated(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated());
    user.SetUserName(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName());
    user.SetUserID(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID());
    user.SetUnderage(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage());
    user.SetImage(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage());
}

void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    // Only 1 counts as success. Unlike TriggerFriendsCallbackWrapper, this runs the callback
    // without handing any profiles to the local user.
    RunIfSet(GameCenter().friends, result == 1);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    ResizeResults(GameCenter().friendProfiles, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    StoreProfile(GameCenter().friendProfiles.Get(), data, index);
}

void GameCenterPlatform::SetFriendImage(Texture2D* image, int32_t index)
{
    SafeSetUserImage(GameCenter().friendProfiles.Get(), image, index);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    GameCenterState& state = GameCenter();
    // The friends are handed to the local user before the callback runs, so the callback can read
    // them there. This happens whatever the result value is.
    if (state.friendProfiles)
        get_localUser()->SetFriends(state.friendProfiles);
    RunIfSet(state.friends, result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    ResizeResults(GameCenter().userProfiles, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    StoreProfile(GameCenter().userProfiles.Get(), data, index);
}

void GameCenterPlatform::SetUserImage(Texture2D* image, int32_t index)
{
    SafeSetUserImage(GameCenter().userProfiles.Get(), image, index);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    GameCenterState& state = GameCenter();
    RunIfSet(state.users, sr::Ref<UserArray>(state.userProfiles));
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    ResizeResults(GameCenter().descriptionCache, size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    DescriptionArray* cache = GameCenter().descriptionCache.Get();
    // A bad index throws here, unlike in SetFriends and SetUser, which log it and carry on.
    if (!IsInside(cache, index))
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    (*cache)[uintptr_t(index)] = ToAchievementDescription(data);
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* image, int32_t index)
{
    DescriptionArray* cache = GameCenter().descriptionCache.Get();
    if (!IsInside(cache, index))
        return GameCenterNotice("Game Center: an achievement description index is outside the description cache.");
    // The entry is null if no description has been stored at this index yet; the image is then
    // dropped without a notice.
    if (AchievementDescription* description = (*cache)[uintptr_t(index)].Get())
        description->SetImage(image);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    GameCenterState& state = GameCenter();
    // With no callback waiting, nothing is logged or sent, but the cache keeps its descriptions
    // for AchievementDescriptions.
    if (!state.descriptions || !state.descriptionCache)
        return;
    // An empty result is only logged; the callback still runs and receives the empty array.
    if (state.descriptionCache->Length() == 0)
        GameCenterNotice("Game Center: no achievement descriptions were returned.");
    RunIfSet(state.descriptions, sr::Ref<DescriptionArray>(state.descriptionCache));
}

void GameCenterPlatform::AchievementCallbackWrapper(sr::Array<GcAchievementData>* results)
{
    GameCenterState& state = GameCenter();
    // Checked before the records are looked at, so with no callback waiting nothing is converted
    // and a null array does not throw.
    if (!state.achievements)
        return;
    if (!results)
        sr::ThrowNullReference();
    if (results->Length() == 0)
        GameCenterNotice("Game Center: no achievements were returned.");
    sr::Ref<sr::Array<sr::Ref<Achievement>>> achievements = sr::Array<sr::Ref<Achievement>>::New(results->Length());
    for (uintptr_t i = 0; i < results->Length(); ++i)
        (*achievements)[i] = ToAchievement((*results)[i]);
    RunIfSet(state.achievements, achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(int32_t success)
{
    // Any nonzero value is success here and for scores, boards and resets, while the
    // authentication and friends results must be exactly 1. A value of 2 is therefore true here
    // and false there.
    RunIfSet(GameCenter().progress, success != 0);
}

void GameCenterPlatform::ScoreCallbackWrapper(int32_t success)
{
    RunIfSet(GameCenter().score, success != 0);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(sr::Array<GcScoreData>* results)
{
    GameCenterState& state = GameCenter();
    if (!state.scoreLoader)
        return;
    // The conversion comes first, so a null record array throws before the callback is run.
    RunIfSet(state.scoreLoader, ToScores(results));
}

void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success)
{
    RunIfSet(GameCenter().leaderboard, success != 0);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    RunIfSet(GameCenter().reset, result != 0);
}

// Shared by SetFriendImage and SetUserImage. The profile must be stored before its image: at an
// index that is still null, the image is dropped without a notice.
void GameCenterPlatform::SafeSetUserImage(sr::Array<sr::Ref<UserProfile>>* array, Texture2D* image, int32_t index)
{
    if (!IsInside(array, index))
    {
        GameCenterNotice("Game Center: an image arrived for a profile index outside the profile array.");
        GameCenterNotice("Game Center: the image is not stored.");
        return;
    }
    if (UserProfile* profile = (*array)[uintptr_t(index)].Get())
        profile->SetImage(image);
}

sr::Ref<sr::Array<sr::Ref<UserProfile>>> GameCenterPlatform::Friends()
{
    // Returns the shared array, not a copy, so later SetFriends calls show up in it until
    // ClearFriends puts a new array in its place.
    return GameCenter().friendProfiles;
}

sr::Ref<sr::Array<sr::Ref<UserProfile>>> GameCenterPlatform::Users()
{
    return GameCenter().userProfiles;
}

sr::Ref<sr::Array<sr::Ref<AchievementDescription>>> GameCenterPlatform::AchievementDescriptions()
{
    return GameCenter().descriptionCache;
}

void GameCenterPlatform::ReleaseStatics()
{
    // The pointer is swapped for null before the delete, so a later GameCenter call builds a new
    // state instead of finding the old one. No thread may still be using a reference from
    // GameCenter when this runs. A second call deletes null, which does nothing.
    delete g_GameCenterState.exchange(nullptr, std::memory_order_acq_rel);
}

// --- conversions

sr::Ref<Achievement> GameCenterPlatform::ToAchievement(const GcAchievementData& data)
{
    return sr::New<Achievement>(data.m_Identifier, data.m_PercentCompleted, data.m_Completed != 0, data.m_Hidden != 0,
                                FromUnixSeconds(data.m_LastReportedDate));
}

sr::Ref<AchievementDescription> GameCenterPlatform::ToAchievementDescription(const GcAchievementDescriptionData& data)
{
    return sr::New<AchievementDescription>(data.m_Identifier, data.m_Title, data.m_Image, data.m_AchievedDescription,
                                           data.m_UnachievedDescription, data.m_Hidden != 0, data.m_Points);
}

sr::Ref<Score> GameCenterPlatform::ToScore(const GcScoreData& data)
{
    return sr::New<Score>(data.m_Category, data.Value(), data.m_PlayerID, FromUnixSeconds(data.m_Date),
                          data.m_FormattedValue, data.m_Rank);
}

// isFriend must be exactly 1 to count as true. The record carries no presence, so the profile
// starts as Offline.
sr::Ref<UserProfile> GameCenterPlatform::ToUserProfile(const GcUserProfileData& data)
{
    return sr::New<UserProfile>(data.userName, data.userID, data.isFriend == 1, SocialUserStatus::Offline,
                                data.image);
}

// Keeps the order and number of the records: three records give three scores, and an empty array
// gives an empty array. A null array throws.
sr::Ref<sr::Array<sr::Ref<Score>>> GameCenterPlatform::ToScores(sr::Array<GcScoreData>* records)
{
    if (!records)
        sr::ThrowNullReference();
    sr::Ref<sr::Array<sr::Ref<Score>>> scores = sr::Array<sr::Ref<Score>>::New(records->Length());
    for (uintptr_t i = 0; i < records->Length(); ++i)
        (*scores)[i] = ToScore((*records)[i]);
    return scores;
}

// --- GcLeaderboard

KV_REFLECT(GcLeaderboard, "KolviEngine.SocialPlatforms.GameCenter", "GcLeaderboard", kEngineAssembly)
{
    KV_F(m_InternalLeaderboard).Private();
    KV_F(m_GenericLeaderboard).Private();
    KV_M(SetScores);
    KV_M(SetLocalScore);
    KV_M(SetMaxRange);
    KV_M(SetTitle);
}

// Wraps the caller's own board, so the setters below change the object the script already holds.
GcLeaderboard::GcLeaderboard(Leaderboard* board) : m_GenericLeaderboard(board) {}

GcLeaderboard::~GcLeaderboard() = default;

void GcLeaderboard::Finalize()
{
    // Passes the release of the platform side first and the base class's finalizer second; Dispose
    // still needs this object intact when it makes its internal call.
    FinalizeAfter([this] { Dispose(); }, [this] { sr::Object::Finalize(); });
}

bool GcLeaderboard::Contains(sr::Object* board) const
{
    // Compares identity, not content: two boards with the same id do not match each other.
    return static_cast<sr::Object*>(m_GenericLeaderboard.Get()) == board;
}

// Passes this along with the query, so the platform side knows which wrapper the load belongs to.
void GcLeaderboard::Internal_LoadScores(sr::String* category, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    Calls::SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(this, category, from, count, userScope,
                                                                          timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(sr::String* category, int32_t timeScope,
                                                 sr::Array<sr::Ref<sr::String>>* userIDs)
{
    Calls::SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(this, category, timeScope, userIDs);
}

bool GcLeaderboard::Loading()
{
    return Calls::SocialPlatforms_GameCenter_GcLeaderboard_Loading(this);
}

void GcLeaderboard::Dispose()
{
    Calls::SocialPlatforms_GameCenter_GcLeaderboard_Dispose(this);
}

void GcLeaderboard::SetScores(sr::Array<GcScoreData>* scores)
{
    // Without a board the records are not converted, so a null array throws only when there is a
    // board to receive the scores.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetScores(GameCenterPlatform::ToScores(scores));
}

void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    // Sets the local user's own score, kept apart from the list that SetScores replaces.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetLocalUserScore(GameCenterPlatform::ToScore(score));
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(sr::String* title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(title);
}

} // namespace KolviEngine::SocialPlatforms::GameCenter
