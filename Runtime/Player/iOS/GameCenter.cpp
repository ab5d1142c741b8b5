/*
 * Connects script calls about sign-in, friends, achievements, scores and the Game Center view to
 * GameKit, and carries the kit's answers back to script. A request gets the kit through Kit(),
 * starts a load or report, and continues in the lambda it handed over. Data records go to script
 * directly from that lambda under a thread attach, while most closing callbacks are put in a
 * mutex-guarded queue that DeliverPendingCallback empties one entry per call. Script therefore
 * hears that a batch is finished after its records have been set. The service also keeps state
 * between calls: the local user's picture, an achievement cache and counters of finished image
 * loads.
 */
#include "Runtime/Player/iOS/GameCenter.h"

#include <set>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptThreadAttach.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/ScriptTypes.h"
#include "ScriptAPI/SocialPlatforms/GameCenter.h"

namespace gk = services::gamekit;
namespace gc = KolviEngine::SocialPlatforms::GameCenter;

namespace
{
// Neither pointer is owned here. With no factory set, both picture helpers below give null; with
// no override set, GetGameCenterService returns its built-in instance.
GameCenterImageFactory* g_ImageFactory = nullptr;
GameCenterService* g_ServiceOverride = nullptr;

// The condition travels with a batch of players through the nested kit callbacks and picks which
// script methods receive it: the friends set or the users set.
constexpr int32_t kFriendsCondition = 1;
constexpr int32_t kUsersCondition = 0;

// The attach comes before the invocation is built, because kit completions can arrive on threads
// the script runtime does not know. When the script class has no such method, addArguments is not
// run and the call quietly does nothing.
void InvokeGameCenter(const char* method, const std::function<void(ScriptingInvocation&)>& addArguments)
{
    ScopedScriptThreadAttach attach;
    ScriptingInvocation invocation(GetManagedCallbackRegistry().gameCenterPlatform, method);
    if (!invocation.method)
        return;
    addArguments(invocation);
    invocation.InvokeIgnoreResult();
}

KolviEngine::Texture2D* Placeholder()
{
    return g_ImageFactory ? g_ImageFactory->PlaceholderUserImage() : nullptr;
}

KolviEngine::Texture2D* TextureOf(const gk::Image& image)
{
    return g_ImageFactory ? g_ImageFactory->TextureFromPlatformImage(image) : nullptr;
}

// A missing photo becomes a default-constructed image, so the conversion can be called without a
// check of the optional.
gk::Image ImageOrEmpty(const gk::PhotoOutcome& outcome)
{
    return outcome.photo.value_or(gk::Image{});
}
} // namespace

namespace
{
// The script class's statics and the service's picture hold script objects made in the engine's
// memory; they are released as the engine shuts down, before that memory goes (a release after
// it could not give the memory back).
void ReleaseGameCenterScriptObjects(void*)
{
    gc::GameCenterPlatform::ReleaseStatics();
    GetGameCenterService().ReleaseScriptObjects();
}

// The variable exists for its initialiser: the comma expression registers the release function
// during static initialisation and then yields true.
[[maybe_unused]] const bool g_GameCenterCleanupListed =
    (RegisterInitCleanupCallbacks(nullptr, &ReleaseGameCenterScriptObjects, 0, nullptr), true);
} // namespace

void SetGameCenterImageFactory(GameCenterImageFactory* factory)
{
    g_ImageFactory = factory;
}

// The reference can change when an override is set or removed, so callers fetch it for each use
// and don't keep it. The built-in service is constructed on the first call, even if an override is
// returned.
GameCenterService& GetGameCenterService()
{
    static GameCenterService service;
    return g_ServiceOverride ? *g_ServiceOverride : service;
}

void SetGameCenterServiceForTests(GameCenterService* service)
{
    g_ServiceOverride = service;
}

void GameCenterDeliverPendingCallback()
{
    GetGameCenterService().DeliverPendingCallback();
}

void GameCenterInvoke(const char* method)
{
    InvokeGameCenter(method, [](ScriptingInvocation&) {});
}

void GameCenterInvoke(const char* method, int32_t value)
{
    InvokeGameCenter(method, [value](ScriptingInvocation& invocation) { invocation.arguments.AddInt(value); });
}

void GameCenterInvoke(const char* method, sr::Object* argument)
{
    InvokeGameCenter(method, [argument](ScriptingInvocation& invocation) { invocation.arguments.AddObject(argument); });
}

// The record is passed by address and the invocation finishes before this returns, so a record on
// the caller's stack is enough.
void GameCenterInvoke(const char* method, void* record, int32_t index)
{
    InvokeGameCenter(method, [record, index](ScriptingInvocation& invocation) {
        invocation.arguments.AddStruct(record);
        invocation.arguments.AddInt(index);
    });
}

void GameCenterInvoke(const char* method, sr::Object* argument, int32_t index)
{
    InvokeGameCenter(method, [argument, index](ScriptingInvocation& invocation) {
        invocation.arguments.AddObject(argument);
        invocation.arguments.AddInt(index);
    });
}

// Same steps as InvokeGameCenter, but the method is looked up on a script object and runs on it,
// where the other calls go to the registered platform class. The argument builder runs before the
// return, so callers may capture locals by reference.
void GameCenterInvokeOn(sr::Object* target, const char* method,
                        const std::function<void(ScriptingInvocation&)>& addArguments)
{
    ScopedScriptThreadAttach attach;
    ScriptingInvocation invocation(target, method);
    if (!invocation.method)
        return;
    addArguments(invocation);
    invocation.InvokeIgnoreResult();
}

// The framework is loaded on first use and the result is remembered even when it is null, so a
// failed load is not tried again. Code that uses m_Kit directly relies on an earlier Kit() call
// having returned non-null.
gk::GameKit* GameCenterService::Kit()
{
    if (!m_KitLoaded)
    {
        m_Kit = gk::LoadGameKitFramework(gk::kGameKitPath);
        m_KitLoaded = true;
    }
    return m_Kit;
}

// --- callback queue

void GameCenterService::QueueCallback(const char* method, int32_t value)
{
    MutexLock lock(m_QueueMutex);
    // The pointer is stored, not a copy of the text, so the method name must outlive the queue
    // entry. The callers here pass string literals.
    m_Queue.push_back({method, value});
}

// Runs at most one callback per call, oldest first: with three queued, three calls are needed. A
// callback that queues another one only appends to the list, since the lock is already released
// when script runs.
void GameCenterService::DeliverPendingCallback()
{
    PendingCallback callback;
    {
        // Taken off before the script runs, so the kit's threads never wait on script code.
        MutexLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
        callback = m_Queue.front();
        m_Queue.pop_front();
    }
    if (!callback.method)
        return;
    // kNoArgument marks an entry queued without a value, so that number itself cannot be delivered
    // as an argument.
    if (callback.value == kNoArgument)
        GameCenterInvoke(callback.method);
    else
        GameCenterInvoke(callback.method, callback.value);
}

// The count is a snapshot; a kit thread may add an entry as soon as the lock is released.
size_t GameCenterService::PendingCallbackCount()
{
    MutexLock lock(m_QueueMutex);
    return m_Queue.size();
}

// --- local player

void GameCenterService::Authenticate()
{
    gk::GameKit* kit = Kit();
    // The two outcomes known at once, no kit (0) and already signed in (1), are answered directly
    // within this call. The others pass through the queue, since the handler may run on another
    // thread.
    if (!kit)
        return GameCenterInvoke("AuthenticateCallbackWrapper", 0);
    if (kit->localPlayer.authenticated)
        return GameCenterInvoke("AuthenticateCallbackWrapper", 1);

    // The handler may run more than once in a single sign-in. A run that is given a view
    // controller shows the view, takes focus from the player and sends no answer; a later run
    // without one gives focus back and reports the result.
    auto handler = [this, kit](bool viewControllerGiven) {
        if (viewControllerGiven)
        {
            kit->PresentSignInView();
            m_SignInViewShown = true;
            SetPlayerFocus(false);
            return;
        }
        // Focus is restored only if this service took it away, so a sign-in that needed no view
        // leaves the player's focus as it was.
        if (m_SignInViewShown)
        {
            SetPlayerFocus(true);
            m_SignInViewShown = false;
        }
        if (!kit->localPlayer.authenticated)
            return QueueCallback("AuthenticateCallbackWrapper", 0);
        // Success is queued after the photo load completes, so UserImage already has the picture
        // when script is told. A failed photo load still counts as a successful sign-in; the
        // placeholder is stored instead.
        kit->LoadLocalPlayerPhoto([this](const gk::PhotoOutcome& outcome) {
            ScopedScriptThreadAttach attach;
            m_LocalUserImage = ImageOrPlaceholder(outcome);
            QueueCallback("AuthenticateCallbackWrapper", 1);
        });
    };
    // The kit object says which of the two calls it supports. Both take the same handler, so the
    // rest of the flow does not depend on the choice.
    if (kit->localPlayer.hasAuthenticateHandler)
        kit->SetAuthenticateHandler(handler);
    else
        kit->AuthenticateWithCompletion(handler);
}

bool GameCenterService::IsAuthenticated()
{
    // Kit() must be evaluated first: it fills m_Kit, and the short circuit keeps a null kit from
    // being read. The name and identifier getters use the same order and give an empty string when
    // there is no value.
    return Kit() && m_Kit->localPlayer.authenticated;
}

std::string GameCenterService::UserName()
{
    return Kit() ? m_Kit->localPlayer.alias.value_or("") : "";
}

std::string GameCenterService::UserID()
{
    return Kit() ? m_Kit->localPlayer.playerID.value_or("") : "";
}

bool GameCenterService::IsUnderage()
{
    return Kit() && m_Kit->localPlayer.underage;
}

void GameCenterService::ReleaseScriptObjects()
{
    m_LocalUserImage = nullptr;
}

// When the player is not signed in, the stored picture is overwritten with the placeholder, so an
// earlier user's photo is not shown. The member keeps the reference, so the returned pointer stays
// held after the call.
KolviEngine::Texture2D* GameCenterService::UserImage()
{
    // The texture's handle may be unbound (no engine texture yet), which a Ref counts as null.
    if (IsAuthenticated() && m_LocalUserImage.Get())
        return m_LocalUserImage.Get();
    m_LocalUserImage = Placeholder();
    return m_LocalUserImage.Get();
}

// A failed load without a photo gives the placeholder; anything else goes through the
// conversion (a missing photo ends as the decoder's fallback image).
KolviEngine::Texture2D* GameCenterService::ImageOrPlaceholder(const gk::PhotoOutcome& outcome)
{
    if (outcome.error && !outcome.photo)
        return Placeholder();
    return TextureOf(ImageOrEmpty(outcome));
}

// --- friends and users

void GameCenterService::LoadFriends()
{
    gk::GameKit* kit = Kit();
    // This also covers a missing kit, since IsAuthenticated is then false; past this line kit is
    // not null.
    if (!IsAuthenticated())
        return GameCenterInvoke("FriendsCallbackWrapper", 0);
    // A kit with the direct call returns whole players. Otherwise the identifiers are loaded first
    // and resolved to players by LoadUserIDs, and both ways end in PublishUsers or EndBatch.
    if (kit->localPlayer.hasFriendPlayersCall)
    {
        kit->LoadFriendPlayers([this](const gk::Outcome<std::vector<gk::Player>>& outcome) {
            if (outcome.error)
                return EndBatch(kFriendsCondition);
            PublishUsers(outcome.value, kFriendsCondition, [](const gk::Player&) { return 1; });
        });
        return;
    }
    kit->LoadFriendIDs([this](const gk::Outcome<std::vector<std::string>>& outcome) {
        if (outcome.error)
            return EndBatch(kFriendsCondition);
        LoadUserIDs(outcome.value, kFriendsCondition);
    });
}

void GameCenterService::LoadUsers(const std::vector<std::string>& identifiers)
{
    if (!Kit())
        return;
    LoadUserIDs(identifiers, kUsersCondition);
}

// Both callers have already checked that the kit exists, which is why m_Kit is used without a
// test. An empty list ends the batch at once without asking the kit.
void GameCenterService::LoadUserIDs(const std::vector<std::string>& identifiers, int32_t condition)
{
    if (identifiers.empty())
        return EndBatch(condition);
    gk::GameKit* kit = m_Kit;
    kit->LoadPlayers(identifiers, [this, kit, condition](const gk::Outcome<std::vector<gk::Player>>& outcome) {
        if (outcome.error || outcome.value.empty())
            return EndBatch(condition);
        if (condition == kFriendsCondition)
            return PublishUsers(outcome.value, condition, [](const gk::Player&) { return 1; });
        // How a user is recognised as a friend depends on the kit: without the friend-players call
        // the player's own flag is used, otherwise the friend list is loaded and searched.
        if (!kit->localPlayer.hasFriendPlayersCall)
            return PublishUsers(outcome.value, condition, [](const gk::Player& player) { return player.isFriend ? 1 : 0; });
        // The users are copied because the outcome is only lent to this callback, while the friend
        // list may arrive after it has returned.
        const std::vector<gk::Player> users = outcome.value;
        kit->LoadFriendPlayers([this, users](const gk::Outcome<std::vector<gk::Player>>& friends) {
            // The friends' identifiers in byte order, without repeats, searched for each user.
            std::set<std::string> friendIDs;
            for (const gk::Player& player : friends.value)
                if (!player.playerID.empty())
                    friendIDs.insert(player.playerID);
            // A user with an empty identifier is never reported as a friend; empty identifiers are
            // also kept out of the set.
            PublishUsers(users, kUsersCondition, [friendIDs](const gk::Player& user) {
                return !user.playerID.empty() && friendIDs.contains(user.playerID) ? 1 : 0;
            });
        });
    });
}

// Announces the number of players first, then sends each profile under its index, with a
// placeholder picture and a photo load started beside it. The batch normally ends when the last
// photo load completes.
void GameCenterService::PublishUsers(const std::vector<gk::Player>& players, int32_t condition,
                                     const std::function<int32_t(const gk::Player&)>& friendTest)
{
    ScopedScriptThreadAttach attach;
    const int32_t count = int32_t(players.size());
    GameCenterInvoke(condition == kFriendsCondition ? "ClearFriends" : "ClearUsers", count);
    for (int32_t i = 0; i < count; ++i)
    {
        const gk::Player& player = players[size_t(i)];
        gc::GcUserProfileData profile{sr::String::FromUtf8(player.alias), sr::String::FromUtf8(player.playerID),
                                      friendTest(player), Placeholder()};
        GameCenterInvoke(condition == kFriendsCondition ? "SetFriends" : "SetUser", &profile, i);
        LoadUserPhoto(player, condition, i, count);
    }
    // With no players there is no photo completion to end the batch, so it is ended here;
    // otherwise script would wait for a callback that never comes.
    if (count == 0)
        EndBatch(condition);
}

void GameCenterService::LoadUserPhoto(const gk::Player& player, int32_t condition, int32_t index, int32_t total)
{
    m_Kit->LoadPhoto(player, [this, condition, index, total](const gk::PhotoOutcome& outcome) {
        ScopedScriptThreadAttach attach;
        GameCenterInvoke(condition == kFriendsCondition ? "SetFriendImage" : "SetUserImage",
                         static_cast<sr::Object*>(ImageOrPlaceholder(outcome)), index);
        // Failed photo loads are counted too, so one missing picture does not hold up the batch.
        // With a total of 3, the first two completions leave the counter at 1 and 2, and the third
        // resets it to 0 for the next batch and ends this one.
        if (++m_PhotoCompletions == total)
        {
            m_PhotoCompletions = 0;
            EndBatch(condition);
        }
    });
}

// Errors and empty results also end here, so script gets the same closing callback with whatever
// was published before it. The friends callback takes a value, the users callback takes none.
void GameCenterService::EndBatch(int32_t condition)
{
    if (condition == kFriendsCondition)
        QueueCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueCallback("TriggerUsersCallbackWrapper");
}

// --- achievements

namespace
{
// Keeps a missing text apart from an empty one: missing becomes a null script string, empty
// becomes a string of length zero.
sr::Ref<sr::String> TextOrNull(const std::optional<std::string>& text)
{
    return text ? sr::String::FromUtf8(*text) : nullptr;
}

gc::GcAchievementData AchievementRecord(const gk::Achievement& achievement)
{
    return {sr::String::FromUtf8(achievement.identifier), achievement.percentComplete, achievement.completed ? 1 : 0,
            achievement.hidden ? 1 : 0, int32_t(achievement.lastReportedDate)};
}

gc::GcScoreData ScoreRecord(const gk::Score& score)
{
    // The 64-bit score crosses to script as two 32-bit halves, low half first. A score of
    // 4294967298 is 2^32 + 2, so it gives low 2 and high 1; -1 gives -1 in both. Going through
    // unsigned keeps the shift from copying the sign bit.
    const uint64_t bits = uint64_t(score.value);
    return {sr::String::FromUtf8(score.leaderboardIdentifier), int32_t(uint32_t(bits)), int32_t(uint32_t(bits >> 32)),
            int32_t(score.date), sr::String::FromUtf8(score.formattedValue), sr::String::FromUtf8(score.playerID),
            score.rank};
}

// The fraction of a second is dropped: 12.9 becomes "12".
std::string DateText(double secondsSince1970)
{
    return std::to_string(int64_t(secondsSince1970));
}
} // namespace

void GameCenterService::LoadAchievementDescriptions()
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    kit->LoadAchievementDescriptions([this, kit](const gk::Outcome<std::vector<gk::AchievementDescription>>& outcome) {
        if (outcome.error)
        {
            ConsolePrint("Failed to load achievement descriptions %s\n", outcome.error->localizedDescription.c_str());
            // The failure path touches script only through the queue. The clear is queued before
            // the trigger, so the list is already empty when the callback runs, one delivery
            // later.
            QueueCallback("ClearAchievementDescriptions", 0);
            QueueCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        ScopedScriptThreadAttach attach;
        const int32_t count = int32_t(outcome.value.size());
        GameCenterInvoke("ClearAchievementDescriptions", count);
        for (int32_t i = 0; i < count; ++i)
        {
            const gk::AchievementDescription& description = outcome.value[size_t(i)];
            // The third field stays null here; the picture is sent later under the same index by
            // SetAchievementDescriptionImage.
            gc::GcAchievementDescriptionData record{sr::String::FromUtf8(description.identifier),
                                                    TextOrNull(description.title),
                                                    nullptr,
                                                    TextOrNull(description.achievedDescription),
                                                    TextOrNull(description.unachievedDescription),
                                                    description.hidden ? 1 : 0,
                                                    description.maximumPoints};
            GameCenterInvoke("SetAchievementDescription", &record, i);
            kit->LoadDescriptionImage(description, [this, i, count](const gk::PhotoOutcome& image) {
                ScopedScriptThreadAttach attachImage;
                // Counted before the error test, so a failed image still moves the batch towards
                // its end. Unlike user photos, a failed image sends nothing to script, and the
                // entry keeps its null picture.
                ++m_DescriptionImageCompletions;
                if (!image.error)
                    GameCenterInvoke("SetAchievementDescriptionImage",
                                     static_cast<sr::Object*>(TextureOf(ImageOrEmpty(image))), i);
                if (m_DescriptionImageCompletions == count)
                {
                    m_DescriptionImageCompletions = 0;
                    QueueCallback("TriggerAchievementDescriptionCallback");
                }
            });
        }
        // An empty list starts no image loads, so the closing callback is queued here.
        if (count == 0)
            QueueCallback("TriggerAchievementDescriptionCallback");
    });
}

void GameCenterService::LoadAchievements()
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    kit->LoadAchievements([this](const gk::Outcome<std::vector<gk::Achievement>>& outcome) {
        ScopedScriptThreadAttach attach;
        if (outcome.error)
        {
            ConsolePrint("Failed to load achievements %s\n", outcome.error->localizedDescription.c_str());
            // Script receives an empty array on failure, not null. The cache from an earlier
            // successful load is left as it was.
            GameCenterInvoke("AchievementCallbackWrapper", sr::Array<gc::GcAchievementData>::New(0).Get());
            return;
        }
        const size_t count = outcome.value.size();
        // The new cache is filled aside and replaces the old one as a whole after the loop, so
        // entries that the kit no longer reports disappear. If an identifier occurs twice, the
        // later entry wins in the cache, while the script array keeps both.
        auto cache = std::make_unique<std::map<std::string, gk::Achievement>>();
        sr::Ref<sr::Array<gc::GcAchievementData>> records = sr::Array<gc::GcAchievementData>::New(count);
        for (size_t i = 0; i < count; ++i)
        {
            const gk::Achievement& achievement = outcome.value[i];
            ConsolePrint("Nr %d: %s - %d - %s\n", int(i), achievement.identifier.c_str(), int(achievement.completed),
                         DateText(achievement.lastReportedDate).c_str());
            (*cache)[achievement.identifier] = achievement;
            (*records)[i] = AchievementRecord(achievement);
        }
        m_AchievementCache = std::move(cache);
        GameCenterInvoke("AchievementCallbackWrapper", records.Get());
    });
}

void GameCenterService::ReportProgress(const std::string& identifier, double percent)
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    // A report is compared with the known progress, so the cache must exist first. The first
    // report loads the achievements to build it and then goes on; later ones take the short way.
    if (m_AchievementCache)
        return ReportThroughCache(identifier, percent);
    kit->LoadAchievements([this, identifier, percent](const gk::Outcome<std::vector<gk::Achievement>>& outcome) {
        if (outcome.error)
            return;
        // Checked again because another load may have built the cache while this one was pending.
        // That cache can already contain newer progress, which this older answer must not
        // overwrite.
        if (!m_AchievementCache)
        {
            m_AchievementCache = std::make_unique<std::map<std::string, gk::Achievement>>();
            for (const gk::Achievement& achievement : outcome.value)
                (*m_AchievementCache)[achievement.identifier] = achievement;
        }
        ReportThroughCache(identifier, percent);
    });
}

// Requires m_AchievementCache to be set. Progress can only rise: with 40 cached, a report of 30 or
// 40 is answered with 0 and not sent, while 60 is stored and sent. Once an entry has reached 100,
// every further report is answered with 0.
void GameCenterService::ReportThroughCache(const std::string& identifier, double percent)
{
    auto found = m_AchievementCache->find(identifier);
    if (found == m_AchievementCache->end())
    {
        gk::Achievement created{identifier, percent};
        // An achievement not seen before is added and sent whatever its percentage, even 0, since
        // there is no earlier value to compare with.
        found = m_AchievementCache->emplace(identifier, created).first;
    }
    else if (found->second.percentComplete >= 100.0 || found->second.percentComplete >= percent)
    {
        return QueueCallback("ProgressCallbackWrapper", 0);
    }
    else
    {
        found->second.percentComplete = percent;
    }
    // Set on every report, so a changed default also applies to entries that were cached earlier.
    found->second.showsCompletionBanner = m_DefaultBanner;
    m_Kit->ReportAchievement(found->second, [this](const std::optional<gk::Error>& error) {
        QueueCallback("ProgressCallbackWrapper", error ? 0 : 1);
    });
}

void GameCenterService::ResetAllAchievements()
{
    if (gk::GameKit* kit = Kit())
        kit->ResetAchievements([this](const std::optional<gk::Error>& error) {
            QueueCallback("TriggerResetAchievementCallback", error ? 0 : 1);
        });
}

// --- scores and leaderboards

void GameCenterService::ReportScore(int64_t value, const std::string& leaderboard)
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    gk::Score score;
    score.leaderboardIdentifier = leaderboard;
    score.value = value;
    kit->ReportScore(score, [this](const std::optional<gk::Error>& error) {
        QueueCallback("ScoreCallbackWrapper", error ? 0 : 1);
    });
}

void GameCenterService::LoadTopScore(const std::string& leaderboard)
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    gk::Leaderboard top;
    top.identifier = leaderboard;
    top.timeScope = 2;
    // Leaderboard ranks start at 1, so location 1 with length 1 asks for the single best entry.
    top.rangeLocation = 1;
    top.rangeLength = 1;
    kit->LoadLeaderboard(top, [this](const gk::Outcome<std::vector<gk::Score>>& outcome, const gk::Leaderboard& loaded) {
        // The null leaderboard tells DeliverScores to hand the scores to the platform class's
        // loader callback, not to a script leaderboard object.
        DeliverScores(nullptr, outcome, loaded);
    });
}

void GameCenterService::LoadLeaderboardScores(sr::Object* scriptLeaderboard, gk::Leaderboard leaderboard,
                                              std::function<void()> finished)
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    // The reference is copied into the lambda and holds the script leaderboard until the load
    // completes; a bare pointer would not keep it alive that long.
    sr::Ref<sr::Object> kept(scriptLeaderboard);
    kit->LoadLeaderboard(leaderboard, [this, kept, finished](const gk::Outcome<std::vector<gk::Score>>& outcome,
                                                             const gk::Leaderboard& loaded) {
        // Runs before the scores are delivered and whether or not the load failed, so the caller's
        // clean-up does not depend on the result.
        finished();
        DeliverScores(kept.Get(), outcome, loaded);
    });
}

void GameCenterService::LoadLeaderboardScoresWithUsers(sr::Object* scriptLeaderboard, const std::string& identifier,
                                                       int32_t timeScope, const std::vector<std::string>& playerIDs,
                                                       std::function<void()> finished)
{
    gk::Leaderboard leaderboard;
    leaderboard.identifier = identifier;
    leaderboard.timeScope = timeScope;
    leaderboard.playerScope = 0;
    // Location 1 and length 10 request ranks 1 to 10.
    leaderboard.rangeLocation = 1;
    leaderboard.rangeLength = 10;
    leaderboard.playerIDs = playerIDs;
    LoadLeaderboardScores(scriptLeaderboard, std::move(leaderboard), std::move(finished));
}

// Serves two kinds of request. Without a script leaderboard, the array goes straight to the loader
// callback, and is empty after an error. With one, an error only queues the answer 0, and a
// success fills the object's scores, local score, range and title before queuing 1.
void GameCenterService::DeliverScores(sr::Object* scriptLeaderboard, const gk::Outcome<std::vector<gk::Score>>& outcome,
                                      const gk::Leaderboard& loaded)
{
    ScopedScriptThreadAttach attach;
    // On an error the value is not read: the count becomes 0, which gives an empty array and skips
    // the loop.
    const size_t count = outcome.error ? 0 : outcome.value.size();
    sr::Ref<sr::Array<gc::GcScoreData>> records = sr::Array<gc::GcScoreData>::New(count);
    if (outcome.error)
    {
        ConsolePrint("Failed to load scores %s\n", outcome.error->localizedDescription.c_str());
        if (scriptLeaderboard)
            QueueCallback("LeaderboardCallbackWrapper", 0);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const gk::Score& score = outcome.value[i];
        ConsolePrint("Nr %d: %s - %s - %s\n", int(i), score.playerID.c_str(), score.formattedValue.c_str(),
                     DateText(score.date).c_str());
        (*records)[i] = ScoreRecord(score);
    }
    if (!scriptLeaderboard)
        return GameCenterInvoke("ScoreLoaderCallbackWrapper", records.Get());
    if (outcome.error)
        return;
    GameCenterInvokeOn(scriptLeaderboard, "SetScores",
                       [&](ScriptingInvocation& invocation) { invocation.arguments.AddArray(records.Get()); });
    // The local player may have no score on this board; the setter is then not called and the
    // object keeps the value it had.
    if (loaded.localPlayerScore)
    {
        gc::GcScoreData local = ScoreRecord(*loaded.localPlayerScore);
        GameCenterInvokeOn(scriptLeaderboard, "SetLocalScore",
                           [&](ScriptingInvocation& invocation) { invocation.arguments.AddStruct(&local); });
    }
    GameCenterInvokeOn(scriptLeaderboard, "SetMaxRange", [&](ScriptingInvocation& invocation) {
        invocation.arguments.AddInt(int32_t(loaded.maxRange));
    });
    // A missing title is sent as an empty string. The local reference keeps that string alive
    // while the setter runs.
    sr::Ref<sr::String> title = sr::String::FromUtf8(loaded.title.value_or(""));
    GameCenterInvokeOn(scriptLeaderboard, "SetTitle",
                       [&](ScriptingInvocation& invocation) { invocation.arguments.AddObject(title.Get()); });
    // Queued last, so the leaderboard object is completely filled by the time script hears of it.
    QueueCallback("LeaderboardCallbackWrapper", 1);
}

// --- the Game Center view

void GameCenterService::ShowGameCenterView(int32_t viewState)
{
    gk::GameKit* kit = Kit();
    if (!kit)
        return;
    kit->PresentGameCenterView(viewState);
    // The flag pairs the focus taken here with the focus given back in GameCenterViewFinished.
    m_GameCenterViewShown = true;
    SetPlayerFocus(false);
}

void GameCenterService::GameCenterViewFinished()
{
    // A finish without a shown view, or a second one for the same view, is ignored, so focus is
    // not given back twice. The flag is set only after a kit was found, which makes the direct use
    // of m_Kit below valid.
    if (!m_GameCenterViewShown)
        return;
    m_GameCenterViewShown = false;
    m_Kit->DismissGameCenterView();
    SetPlayerFocus(true);
}
