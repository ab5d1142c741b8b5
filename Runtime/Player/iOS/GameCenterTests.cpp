// Game Center over the scripted kit double: the framework absent, sign-in, a users batch ended
// by its last photo (loaded on a platform thread), one queued callback a frame, the progress
// cache table, score halves, the top-score load and leaderboards, and the Game Center view.
#include "Runtime/Player/iOS/GameCenter.h"

#include <gtest/gtest.h>

#include <thread>

#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Player/iOS/ScriptServicesTestSupport.h"
#include "ScriptAPI/InternalCalls.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;
namespace gk = services::gamekit;
using KolviEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using KolviEngine::SocialPlatforms::GameCenter::GcLeaderboard;

// Textures stand in as bare script objects; the factory remembers the size each was made for.
class RecordingImageFactory final : public GameCenterImageFactory
{
public:
    KolviEngine::Texture2D* PlaceholderUserImage() override { return Make(76, 76); }
    KolviEngine::Texture2D* TextureFromPlatformImage(const gk::Image& image) override
    {
        return Make(int32_t(image.width), int32_t(image.height));
    }
    std::pair<int32_t, int32_t> SizeOf(sr::Object* texture) const
    {
        for (const auto& [made, size] : m_Made)
            if (made.Get() == texture)
                return size;
        return {-1, -1};
    }

private:
    KolviEngine::Texture2D* Make(int32_t width, int32_t height)
    {
        sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>();
        m_Made.emplace_back(texture, std::make_pair(width, height));
        return texture.Get();
    }
    std::vector<std::pair<sr::Ref<KolviEngine::Texture2D>, std::pair<int32_t, int32_t>>> m_Made;
};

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
        gk::InstallGameKitFramework(nullptr);
        SetGameCenterImageFactory(nullptr);
        SetGameCenterServiceForTests(nullptr);
        GameCenterPlatform::s_Friends = nullptr;
        GameCenterPlatform::s_Users = nullptr;
        GameCenterPlatform::s_Achievements = nullptr;
        GameCenterPlatform::s_Scores = nullptr;
    }

    // A callback that counts its calls and keeps the last answer.
    sr::Ref<GameCenterPlatform::BoolCallback> Callback(int& calls, bool& result)
    {
        return GameCenterPlatform::BoolCallback::FromLambda([&calls, &result](bool value) {
            ++calls;
            result = value;
        });
    }
    void InstallKit() { gk::InstallGameKitFramework(&m_Kit); }
    static sr::Array<sr::Ref<sr::String>>* Texts(std::initializer_list<const char*> texts)
    {
        sr::Ref<sr::Array<sr::Ref<sr::String>>> array = sr::Array<sr::Ref<sr::String>>::New(texts.size());
        size_t i = 0;
        for (const char* text : texts)
            (*array)[i++] = sr::String::FromUtf8(text);
        return sr::Autorelease(std::move(array));
    }
    // The kit's load of the achievements answers with these, then the cache holds them.
    void CacheAchievements(std::vector<gk::Achievement> achievements)
    {
        m_Kit.achievements.value = std::move(achievements);
        Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements();
        m_Kit.RunAll();
    }

    ScriptServicesTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
    GameCenterService m_Service;
    RecordingImageFactory m_Images;
    gk::GameKit m_Kit;
};

TEST_F(GameCenterTest, WithoutTheFrameworkSignInAnswersNoAtOnce)
{
    int calls = 0;
    bool result = true;
    GameCenterPlatform::Authenticate(Callback(calls, result));
    EXPECT_EQ(calls, 1) << "answered before Authenticate returned";
    EXPECT_FALSE(result);
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()->ToUtf8(), "");
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID()->ToUtf8(), "");
    EXPECT_FALSE(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated());
    EXPECT_FALSE(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage());

    GameCenterPlatform::LoadFriends(Callback(calls, result));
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
    GameCenterPlatform::Authenticate(Callback(calls, result));
    EXPECT_EQ(m_Kit.Requests(), std::vector<std::string>{"setAuthenticateHandler"});

    m_Kit.RunAuthenticateHandler(true, false);
    EXPECT_EQ(m_Kit.Requests().back(), "presentSignInView");
    EXPECT_EQ(m_Service.PendingCallbackCount(), 0u) << "no callback while the view shows";
    m_Kit.RunAuthenticateHandler(false, true);
    m_Kit.RunAll(); // the photo
    EXPECT_EQ(calls, 0);
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName()->ToUtf8(), "Lucky Seven");
    EXPECT_EQ(m_Images.SizeOf(Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage().Get()),
              std::make_pair(64, 48));
}

TEST_F(GameCenterTest, AUsersBatchEndsOnlyAfterEveryPhotoLoad)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    m_Kit.localPlayer.friendIDs = {"G:2"};
    for (const char* id : {"G:1", "G:2", "G:3"})
        m_Kit.players[id] = gk::Player{std::string("alias ") + id, id, false};
    m_Kit.photos["G:1"] = gk::PhotoOutcome{gk::Image{32, 32, {}}, std::nullopt};
    m_Kit.photos["G:3"] = gk::PhotoOutcome{gk::Image{16, 16, {}}, std::nullopt}; // G:2's load fails

    int calls = 0;
    bool result = false;
    GameCenterPlatform::LoadUsers(Texts({"G:1", "G:2", "G:3"}), Callback(calls, result));
    m_Kit.RunNext(); // the players
    m_Kit.RunNext(); // the local player's friends (the newer call)
    ASSERT_TRUE(GameCenterPlatform::s_Users);
    ASSERT_EQ(GameCenterPlatform::s_Users->Length(), 3u);
    EXPECT_EQ((*GameCenterPlatform::s_Users)[1].userName->ToUtf8(), "alias G:2");
    EXPECT_EQ((*GameCenterPlatform::s_Users)[1].isFriend, 1) << "in the local player's friend list";
    EXPECT_EQ((*GameCenterPlatform::s_Users)[0].isFriend, 0);
    ASSERT_EQ(m_Kit.PendingCount(), 3u) << "one photo load per user";

    // The photos complete on a platform thread, attached to the script runtime for their calls.
    std::thread platform([&] {
        m_Kit.RunNext();
        m_Kit.RunNext();
    });
    platform.join();
    EXPECT_EQ(m_Service.PendingCallbackCount(), 0u) << "two of three photos: the batch goes on";
    std::thread last([&] { m_Kit.RunNext(); });
    last.join();
    EXPECT_EQ(m_Service.PendingCallbackCount(), 1u);
    EXPECT_EQ(m_Images.SizeOf((*GameCenterPlatform::s_Users)[1].image.Get()), std::make_pair(76, 76))
        << "a failed photo gives the placeholder";
    EXPECT_EQ(m_Images.SizeOf((*GameCenterPlatform::s_Users)[2].image.Get()), std::make_pair(16, 16));
    EXPECT_EQ(calls, 0);
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
}

TEST_F(GameCenterTest, QueuedCallbacksArriveOneAFrame)
{
    InstallKit();
    m_Kit.localPlayer.authenticated = true;
    int friendCalls = 0;
    bool friendResult = false;
    GameCenterPlatform::LoadFriends(Callback(friendCalls, friendResult));
    m_Kit.RunAll(); // no friends: "ClearFriends" (0) and the batch's end
    ASSERT_TRUE(GameCenterPlatform::s_Friends);
    EXPECT_EQ(GameCenterPlatform::s_Friends->Length(), 0u);
    int resetCalls = 0;
    bool resetResult = false;
    GameCenterPlatform::ResetAllAchievements(Callback(resetCalls, resetResult));
    m_Kit.RunAll();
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
    CacheAchievements({{"full", 100.0}, {"part", 40.0}});
    ASSERT_TRUE(GameCenterPlatform::s_Achievements);
    EXPECT_EQ(GameCenterPlatform::s_Achievements->Length(), 2u);

    struct ProgressCase
    {
        const char* identifier;
        double percent;
        bool sent;
        int32_t answer;
    };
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
        ASSERT_EQ(m_Kit.ReportedAchievements().size(), reportsBefore + (progress.sent ? 1 : 0));
        if (progress.sent)
        {
            EXPECT_EQ(m_Kit.ReportedAchievements().back().percentComplete, progress.percent);
        }
        GameCenterDeliverPendingCallback();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, progress.answer == 1);
    }
    // The new achievement is cached: a lower report sends nothing.
    GameCenterPlatform::ReportProgress(sr::String::FromUtf8("fresh").Get(), 10.0, nullptr);
    m_Kit.RunAll();
    EXPECT_EQ(m_Kit.ReportedAchievements().size(), 2u);
}

TEST_F(GameCenterTest, ScoresTravelInHalvesAndTheTopLoadGivesOne)
{
    InstallKit();
    const int64_t value = (int64_t(1) << 32) + 5;
    GameCenterPlatform::ReportScore(value, sr::String::FromUtf8("chips").Get(), nullptr);
    m_Kit.RunAll();
    ASSERT_EQ(m_Kit.ReportedScores().size(), 1u);
    EXPECT_EQ(m_Kit.ReportedScores()[0].value, value);

    m_Kit.scores.value = {{"chips", value, 1.7e9, "4,294,967,301", "G:1", 1}, {"chips", 10, 0, "10", "G:2", 2}};
    int calls = 0;
    bool result = false;
    GameCenterPlatform::LoadScores(sr::String::FromUtf8("chips").Get(), Callback(calls, result));
    m_Kit.RunAll();
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().rangeLength, 1);
    EXPECT_EQ(m_Kit.LoadedLeaderboards().back().timeScope, 2);
    ASSERT_TRUE(GameCenterPlatform::s_Scores);
    ASSERT_EQ(GameCenterPlatform::s_Scores->Length(), 1u) << "at most one score";
    const auto& score = (*GameCenterPlatform::s_Scores)[0];
    EXPECT_EQ(score.m_ValueLow, 5);
    EXPECT_EQ(score.m_ValueHigh, 1);
    EXPECT_EQ(score.Value(), value);
    EXPECT_EQ(score.m_PlayerID->ToUtf8(), "G:1");
    EXPECT_EQ(calls, 1);

    m_Kit.scores.error = gk::Error{"offline"};
    GameCenterPlatform::LoadScores(sr::String::FromUtf8("chips").Get(), Callback(calls, result));
    m_Kit.RunAll();
    EXPECT_EQ(calls, 2) << "a failed load still answers";
    EXPECT_EQ(GameCenterPlatform::s_Scores->Length(), 0u);
}

TEST_F(GameCenterTest, ALeaderboardLoadFillsItsScriptObject)
{
    InstallKit();
    m_Kit.scores.value = {{"chips", 300, 0, "300", "G:1", 1}, {"chips", 200, 0, "200", "G:2", 2}};
    m_Kit.loadedLeaderboard.localPlayerScore = gk::Score{"chips", -2, 0, "-2", "G:7", 9};
    m_Kit.loadedLeaderboard.maxRange = 42;
    sr::Ref<GcLeaderboard> leaderboard = sr::New<GcLeaderboard>();
    int calls = 0;
    bool result = false;
    leaderboard->LoadScores(sr::String::FromUtf8("chips").Get(), 1, 25, 0, 2, Callback(calls, result));
    EXPECT_TRUE(leaderboard->get_loading());
    m_Kit.RunAll();
    EXPECT_FALSE(leaderboard->get_loading());
    ASSERT_TRUE(leaderboard->m_Scores);
    EXPECT_EQ(leaderboard->m_Scores->Length(), 2u);
    EXPECT_EQ(leaderboard->m_LocalScore.Value(), -2);
    EXPECT_EQ(leaderboard->m_LocalScore.m_Rank, 9);
    EXPECT_EQ(leaderboard->m_MaxRange, 42u);
    EXPECT_EQ(leaderboard->m_Title->ToUtf8(), "") << "no title gives an empty text";
    GameCenterDeliverPendingCallback();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    Calls::SocialPlatforms_GameCenter_GcLeaderboard_Dispose(leaderboard.Get());
    EXPECT_EQ(intptr_t(leaderboard->m_InternalLeaderboard), 0);
}

TEST_F(GameCenterTest, TheGameCenterViewShowsAndCloses)
{
    InstallKit();
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI();
    EXPECT_EQ(m_Kit.Requests().back(), "presentGameCenterView:1");
    m_Service.GameCenterViewFinished();
    EXPECT_EQ(m_Kit.Requests().back(), "dismissGameCenterView");
    m_Service.GameCenterViewFinished(); // a second finish does nothing
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(
        sr::String::FromUtf8("chips").Get(), 2);
    EXPECT_EQ(m_Kit.Requests().back(), "presentGameCenterView:0");
}
} // namespace
