// Game Center over the scripted kit double: the framework absent, sign-in, a users batch ended
// by its last photo (loaded on a platform thread), one queued callback a frame, the progress
// cache table, score halves, the top-score load and leaderboards, and the Game Center view.
#include "Runtime/Player/iOS/GameCenter.h"

#include <gtest/gtest.h>

#include <thread>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Player/iOS/ScriptServicesTestSupport.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/SocialPlatforms/GameCenter.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;
namespace gk = services::gamekit;
using KolviEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using KolviEngine::SocialPlatforms::Leaderboard;
using KolviEngine::SocialPlatforms::Score;
using KolviEngine::SocialPlatforms::UserProfile;

// Textures stand in as bare script objects; the factory remembers the size each was made for.
class RecordingImageFactory final : public GameCenterImageFactory
{
public:
    // The scripted photos in these tests have other sizes, so a reading of 76 x 76 can only mean
    // the placeholder.
    KolviEngine::Texture2D* PlaceholderUserImage() override { return Make(76, 76); }
    KolviEngine::Texture2D* TextureFromPlatformImage(const gk::Image& image) override
    {
        return Make(int32_t(image.width), int32_t(image.height));
    }
    // Finds a texture by object identity. Null, or a texture this factory did not make, gives {-1,
    // -1}, so a missing picture fails the size check instead of matching by chance.
    std::pair<int32_t, int32_t> SizeOf(sr::Object* texture) const
    {
        for (const auto& [made, size] : m_Made)
            if (made.Get() == texture)
                return size;
        return {-1, -1};
    }

private:
    // The returned pointer is borrowed: the local reference ends with the call, and the one stored
    // in m_Made keeps the texture alive afterwards.
    KolviEngine::Texture2D* Make(int32_t width, int32_t height)
    {
        sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>();
        m_Made.emplace_back(texture, std::make_pair(width, height));
        return texture.Get();
    }
    // Grows only, for the life of the factory. Since the textures stay alive, no address is used
    // twice and comparing pointers in SizeOf is unambiguous.
    sr::Vector<std::pair<sr::Ref<KolviEngine::Texture2D>, std::pair<int32_t, int32_t>>> m_Made;
};

// Puts a fresh service and image factory in the process-wide slots for each test, so queue,
// achievement cache and view flags start empty. The kit is left out until a test calls InstallKit,
// which is how the absent framework is tested.
class GameCenterTest : public ::testing::Test
{
protected:
    GameCenterTest()
    {
        SetGameCenterServiceForTests(&m_Service);
        SetGameCenterImageFactory(&m_Images);
    }
    ~GameCenterTest() override
    {
        // This body runs before the members are destroyed, so the global pointers to the kit,
        // factory and service are taken back while their targets still exist.
        gk::InstallGameKitFramework(nullptr);
        SetGameCenterImageFactory(nullptr);
        SetGameCenterServiceForTests(nullptr);
        // The script class keeps its state in statics, which outlive the fixture. They are
        // released while the script environment is still up, so that the next test does not
        // inherit users or callbacks from this one.
        GameCenterPlatform::ReleaseStatics();
    }

    // A callback that counts its calls and keeps the last answer.
    template <class Answer = bool>
    static auto Callback(int& calls, Answer& result)
    {
        // Both variables are captured by reference, so they must outlive the last delivery that
        // can reach this callback. The tests declare them before making the request.
        return sr::Func<void(Answer)>::FromLambda([&calls, &result](Answer value) {
            ++calls;
            result = value;
        });
    }
    // The service loads the kit on first need, so tests call this before their first request.
    void InstallKit() { gk::InstallGameKitFramework(&m_Kit); }
    static sr::Array<sr::Ref<sr::String>>* Texts(std::initializer_list<const char*> texts)
    {
        sr::Ref<sr::Array<sr::Ref<sr::String>>> array = sr::Array<sr::Ref<sr::String>>::New(texts.size());
        size_t i = 0;
        for (const char* text : texts)
            (*array)[i++] = sr::String::FromUtf8(text);
        // The pool takes over the reference, so the raw pointer stays valid for the caller until
        // m_Pool is drained.
        return sr::Autorelease(std::move(array));
    }
    // The kit's load of the achievements answers with these, then the cache holds them; gives
    // how many achievements the script received.
    size_t CacheAchievements(std::vector<gk::Achievement> achievements)
    {
        m_Kit.achievements.value = std::move(achievements);
        int calls = 0;
        sr::Ref<sr::Array<sr::Ref<KolviEngine::SocialPlatforms::Achievement>>> loaded;
        GameCenterPlatform::LoadAchievements(Callback(calls, loaded));
        // The script gets its achievements during this run. No queue delivery is needed, unlike
        // for the callbacks that end an operation.
        m_Kit.RunAll();
        // A callback that came twice or not at all, or a null array, also gives 0, so the caller's
        // count check fails instead of reading through null.
        return calls == 1 && loaded ? loaded->Length() : 0;
    }

    // Members are destroyed in reverse order, so the script environment comes first: it must
    // outlive the pool, the service and the factory, which hold script objects.
    ScriptServicesTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
    GameCenterService m_Service;
    RecordingImageFactory m_Images;
    gk::GameKit m_Kit;
};

TEST_F(GameCenterTest, WithoutTheFrameworkSignInAnswersNoAtOnce)
{
    int calls = 0;
    // Starts as the opposite of the expected answer, so the check proves that the callback wrote
    // false.
    bool result = true;
    GameCenterPlatform::Authenticate(nullptr, Callback(calls, result));
    EXPECT_EQ(calls, 1) << "answered before Authenticate returned";
    EXPECT_FALSE(result);
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()->ToUtf8(), "");
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID()->ToUtf8(), "");
    EXPECT_FALSE(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated());
    EXPECT_FALSE(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage());

    // The counter is shared with the sign-in above, hence 2 after this second immediate answer.
    GameCenterPlatform::LoadFriends(nullptr, Callback(calls, result));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result);
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(5, sr::String::FromUtf8("x").Get());
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
    EXPECT_EQ(m_Service.PendingCallbackCount(), 0u) << "no platform work, no callback";

    sr::Ref<KolviEngine::Texture2D> image = Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage();
    EXPECT_EQ(m_Images.SizeOf(image.Get()), std::make_pair(76, 76)) << "before sign-in, the placeholder";
}

TEST_F(GameCenterTest, SignInThroughTheViewEndsWithTheQueuedAnswer)
{
    InstallKit();
    m_Kit.localPlayer.alias = "Lucky Seven";
    m_Kit.localPlayer.playerID = "G:7";
    m_Kit.localPlayer.photo = gk::PhotoOutcome{gk::Image{64, 48, {}}, std::nullopt};
    int calls = 0;
    bool result = false;
    GameCenterPlatform::Authenticate(nullptr, Callback(calls, result));
    // Signing in only registers a handler at first. The outcome comes when the platform runs that
    // handler, which the test does by hand below.
    EXPECT_EQ(m_Kit.Requests(), std::vector<std::string>{"setAuthenticateHandler"});

    // The first flag says that the platform has a sign-in view to show, the second that the player
    // is authenticated. The handler runs twice here: once to ask for the view, once with the
    // result.
    m_Kit.RunAuthenticateHandler(true, false);
    EXPECT_EQ(m_Kit.Requests().back(), "presentSignInView");
    EXPECT_EQ(m_Service.PendingCallbackCount(), 0u) << "no callback while the view shows";
    m_Kit.RunAuthenticateHandler(false, true);
    m_Kit.RunAll(); // the photo
    // All platform work is done, yet the script has heard nothing: the answer sits in the queue
    // until the frame's delivery.
    EXPECT_EQ(calls, 0);
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()->ToUtf8(), "Lucky Seven");
    EXPECT_EQ(m_Images.SizeOf(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage().Get()),
              std::make_pair(64, 48));
    sr::Ref<KolviEngine::SocialPlatforms::LocalUser> user = GameCenterPlatform::get_localUser();
    EXPECT_TRUE(user->get_authenticated()) << "the answer refreshed the local user";
    EXPECT_EQ(user->get_userName()->ToUtf8(), "Lucky Seven");
    EXPECT_EQ(user->get_id()->ToUtf8(), "G:7");
}

TEST_F(GameCenterTest, AUsersBatchEndsOnlyAfterEveryPhotoLoad)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    m_Kit.localPlayer.friendIDs = {"G:2"};
    // The friend list above names only G:2, so exactly one of the three users must come out as a
    // friend.
    for (const char* id : {"G:1", "G:2", "G:3"})
        m_Kit.players[id] = gk::Player{std::string("alias ") + id, id, false};
    m_Kit.photos["G:1"] = gk::PhotoOutcome{gk::Image{32, 32, {}}, std::nullopt};
    m_Kit.photos["G:3"] = gk::PhotoOutcome{gk::Image{16, 16, {}}, std::nullopt}; // G:2's load fails

    int calls = 0;
    sr::Ref<sr::Array<sr::Ref<UserProfile>>> result;
    GameCenterPlatform::LoadUsers(Texts({"G:1", "G:2", "G:3"}), Callback(calls, result));
    // RunNext completes one waiting request, which lets the test stop between steps. Once both the
    // players and the friend list have answered, the users are published with their friend flags
    // and the photo loads are waiting.
    m_Kit.RunNext(); // the players
    m_Kit.RunNext(); // the local player's friends (the newer call)
    // Fetched before any photo has arrived. The same user objects receive their pictures later, so
    // the image checks below can go on using this array.
    sr::Ref<sr::Array<sr::Ref<UserProfile>>> users = GameCenterPlatform::Users();
    ASSERT_EQ(users->Length(), 3u);
    EXPECT_EQ((*users)[1]->get_userName()->ToUtf8(), "alias G:2");
    EXPECT_TRUE((*users)[1]->get_isFriend()) << "in the local player's friend list";
    EXPECT_FALSE((*users)[0]->get_isFriend());
    ASSERT_EQ(m_Kit.PendingCount(), 3u) << "one photo load per user";

    // The photos complete on a platform thread, attached to the script runtime for their calls.
    std::thread platform([&] {
        m_Kit.RunNext();
        m_Kit.RunNext();
    });
    // Joining before the count is read guarantees that both completions have finished, and it
    // keeps this thread from overlapping with the next one.
    platform.join();
    EXPECT_EQ(m_Service.PendingCallbackCount(), 0u) << "two of three photos: the batch goes on";
    // The third completion ends the batch. G:2's failed load counts like the others; if it did
    // not, the count would stop at two of three and the script would never be answered.
    std::thread last([&] { m_Kit.RunNext(); });
    last.join();
    EXPECT_EQ(m_Service.PendingCallbackCount(), 1u);
    EXPECT_EQ(m_Images.SizeOf((*users)[1]->get_image().Get()), std::make_pair(76, 76))
        << "a failed photo gives the placeholder";
    EXPECT_EQ(m_Images.SizeOf((*users)[2]->get_image().Get()), std::make_pair(16, 16));
    EXPECT_EQ(calls, 0);
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    // Compares identity, not content: the callback receives the very array that Users() returned
    // earlier.
    EXPECT_EQ(result.Get(), users.Get());
}

TEST_F(GameCenterTest, QueuedCallbacksArriveOneAFrame)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    int friendCalls = 0;
    bool friendResult = false;
    GameCenterPlatform::LoadFriends(nullptr, Callback(friendCalls, friendResult));
    // With no friends there is no photo load whose completion could end the batch, so the end has
    // to be queued without one.
    m_Kit.RunAll(); // no friends: "ClearFriends" (0) and the batch's end
    EXPECT_EQ(GameCenterPlatform::Friends()->Length(), 0u);
    int resetCalls = 0;
    bool resetResult = false;
    GameCenterPlatform::ResetAllAchievements(Callback(resetCalls, resetResult));
    m_Kit.RunAll();
    // One callback from the friends batch and one from the reset, delivered in the order they were
    // queued.
    ASSERT_EQ(m_Service.PendingCallbackCount(), 2u);

    GameCenterDeliverPendingCallback();
    EXPECT_EQ(friendCalls, 1);
    EXPECT_TRUE(friendResult);
    EXPECT_EQ(resetCalls, 0) << "the second waits for the next frame";
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(resetCalls, 1);
    EXPECT_TRUE(resetResult);
    GameCenterDeliverPendingCallback(); // an empty queue delivers nothing
    EXPECT_EQ(resetCalls, 1);
}

TEST_F(GameCenterTest, ProgressGoesThroughTheCache)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    // Sets the starting point for the table: "full" is cached at 100 and "part" at 40.
    EXPECT_EQ(CacheAchievements({{"full", 100.0}, {"part", 40.0}}), 2u);

    struct ProgressCase
    {
        // `sent` tells whether a report must reach the kit, and `answer` is 1 where the script
        // must be told of success.
        const char* identifier;
        double percent;
        bool sent;
        int32_t answer;
    };
    // A report goes out only when it raises the cached value: 50 against 100 and 30 against 40 are
    // held back and answered with false, while 60 against 40 is sent. "fresh" is not cached, so it
    // counts as new. The rows share one cache, so their order matters.
    const ProgressCase cases[] = {
        {"full", 50.0, false, 0},
        {"part", 30.0, false, 0},
        {"part", 60.0, true, 1},
        {"fresh", 25.0, true, 1},
    };
    for (const ProgressCase& progress : cases)
    {
        SCOPED_TRACE(std::string(progress.identifier) + " " + std::to_string(progress.percent));
        int calls = 0;
        bool result = false;
        const size_t reportsBefore = m_Kit.ReportedAchievements().size();
        GameCenterPlatform::ReportProgress(sr::String::FromUtf8(progress.identifier).Get(), progress.percent,
                                           Callback(calls, result));
        m_Kit.RunAll();
        // Compares with the count taken before the call, because the kit's list keeps growing
        // across the rows: 0, 0, 1, then 2.
        ASSERT_EQ(m_Kit.ReportedAchievements().size(), reportsBefore + (progress.sent ? 1 : 0));
        if (progress.sent)
        {
            EXPECT_EQ(m_Kit.ReportedAchievements().back().percentComplete, progress.percent);
        }
        GameCenterDeliverPendingCallback();
        // Held back or sent, a report is answered exactly once, so no row leaves a callback behind
        // for the next.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, progress.answer == 1);
    }
    // The new achievement is cached: a lower report sends nothing.
    GameCenterPlatform::ReportProgress(sr::String::FromUtf8("fresh").Get(), 10.0, nullptr);
    m_Kit.RunAll();
    // Still the two reports from the table, 60 for "part" and 25 for "fresh"; the 10 stays below
    // the cached 25.
    EXPECT_EQ(m_Kit.ReportedAchievements().size(), 2u);
}

TEST_F(GameCenterTest, ScoresTravelInHalvesAndTheTopLoadGivesOne)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    // Needs more than 32 bits: the high half is 1 and the low half 5, so losing the high half
    // would turn 4294967301 into 5.
    const int64_t value = (int64_t(1) << 32) + 5;
    GameCenterPlatform::ReportScore(value, sr::String::FromUtf8("chips").Get(), nullptr);
    m_Kit.RunAll();
    ASSERT_EQ(m_Kit.ReportedScores().size(), 1u);
    EXPECT_EQ(m_Kit.ReportedScores()[0].value, value);

    // Two scores are offered although the load asks for one, so the length check below shows that
    // the extra one is dropped.
    m_Kit.scores.value = {{"chips", value, 1.7e9, "4,294,967,301", "G:1", 1}, {"chips", 10, 0, "10", "G:2", 2}};
    int calls = 0;
    sr::Ref<sr::Array<sr::Ref<Score>>> scores;
    GameCenterPlatform::LoadScores(sr::String::FromUtf8("chips").Get(), Callback(calls, scores));
    m_Kit.RunAll();
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().rangeLength, 1);
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().timeScope, 2);
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(scores->Length(), 1u) << "at most one score";
    // The value crossed as its two halves and comes back whole.
    EXPECT_EQ((*scores)[0]->get_value(), value);
    EXPECT_EQ((*scores)[0]->get_userID()->ToUtf8(), "G:1");
    EXPECT_EQ((*scores)[0]->get_rank(), 1);

    // The two scores from before are still set, so the empty result shows that an error outweighs
    // any values. The script gets an empty array, not null.
    m_Kit.scores.error = gk::Error{"offline"};
    GameCenterPlatform::LoadScores(sr::String::FromUtf8("chips").Get(), Callback(calls, scores));
    m_Kit.RunAll();
    EXPECT_EQ(calls, 2) << "a failed load still answers";
    EXPECT_EQ(scores->Length(), 0u);
}

TEST_F(GameCenterTest, ALeaderboardLoadFillsItsScriptObject)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    m_Kit.scores.value = {{"chips", 300, 0, "300", "G:1", 1}, {"chips", 200, 0, "200", "G:2", 2}};
    // The local player's score is separate from the list and ranks outside it. Its negative value
    // checks that the sign survives the way into the script object.
    m_Kit.loadedLeaderboard.localPlayerScore = gk::Score{"chips", -2, 0, "-2", "G:7", 9};
    m_Kit.loadedLeaderboard.maxRange = 42;
    sr::Ref<Leaderboard> leaderboard = GameCenterPlatform::CreateLeaderboard();
    leaderboard->set_id(sr::String::FromUtf8("chips"));
    leaderboard->set_range({1, 25});
    int calls = 0;
    bool result = false;
    GameCenterPlatform::LoadScores(leaderboard.Get(), Callback(calls, result));
    // Loading is true from the request until the platform answers. RunAll clears it, before the
    // script's own callback has been delivered.
    EXPECT_TRUE(GameCenterPlatform::GetLoading(leaderboard.Get()));
    m_Kit.RunAll();
    EXPECT_FALSE(GameCenterPlatform::GetLoading(leaderboard.Get()));
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().rangeLength, 25);
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().timeScope, 2);
    ASSERT_EQ(leaderboard->get_scores()->Length(), 2u);
    EXPECT_EQ((*leaderboard->get_scores())[1]->get_value(), 200);
    EXPECT_EQ(leaderboard->get_localUserScore()->get_value(), -2);
    EXPECT_EQ(leaderboard->get_localUserScore()->get_rank(), 9);
    EXPECT_EQ(leaderboard->get_maxRange(), 42u);
    EXPECT_EQ(leaderboard->get_title()->ToUtf8(), "") << "no title gives an empty text";
    // The leaderboard is already filled at this point; only the callback that reports success
    // waits in the queue, whereas the top-score load answers directly.
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
}

TEST_F(GameCenterTest, TheGameCenterViewShowsAndCloses)
{
    InstallKit();
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
    EXPECT_EQ(m_Kit.Requests().back(), "presentGameCenterView:1");
    // The test plays the platform's part here: the finish makes the service dismiss the view it
    // had presented.
    m_Service.GameCenterViewFinished();
    EXPECT_EQ(m_Kit.Requests().back(), "dismissGameCenterView");
    m_Service.GameCenterViewFinished(); // a second finish does nothing
    // A new view can be presented after the first was closed. The recorded request shows view
    // state 0, leaderboards, where the achievements gave 1.
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(
        sr::String::FromUtf8("chips").Get(), 2);
    EXPECT_EQ(m_Kit.Requests().back(), "presentGameCenterView:0");
}
} // namespace
