// The application root's supervision of the hall link against the scripted hall server: a drop
// in the lobby reconnects and logs in again with the saved digest, refused connects are retried
// every 2 s until 30 s of waited frames have passed, and the states and cases that start none.

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/UI/Login/HallLinkTestSupport.h"
#include "Game/Platform/TestSupport/LoopbackListener.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
// Drives the application root frame by frame and checks how it reacts when the hall link goes
// down. A drop comes either from the scripted server closing its socket or from PostHallDrop
// putting the closing event on the bus. Each test sets the application state before the drop,
// because that state decides whether a relogin starts. Results are read from the log lines, the
// notice panel, the count of quit requests and the messages the scripted server received.
const std::string kSavedAccount = "player01";
const std::string kSavedDigest = "4377af4706557b8b10ba9f5ebdfbdcaf";

// Adds a signed-in user and an artificial hall drop to the shared link fixture.
class ReloginTest : public HallLinkTest
{
protected:
    // The signed-in user the lobby has: the account and digest the login screen saved.
    static void SignedIn()
    {
        // LogonSteps in the server scripts is built from the same two constants, so a relogin
        // sending another account or digest would not fit the script that Mismatches() checks.
        const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
        user->set_UserId(kUserId);
        user->set_AccountName(sr::String::FromUtf8(kSavedAccount));
        user->set_Credential(sr::String::FromUtf8(kSavedDigest));
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        GameCore::CurrentUser::get_Instance()->set_LoggedIn(true);
    }
    // Takes the place of a real socket loss, so a test can choose the moment. One frame is run
    // before returning, which lets callers check the outcome directly.
    void PostHallDrop()
    {
        const sr::Ref<GameCore::ConnectionClosedEvent> lost = sr::New<GameCore::ConnectionClosedEvent>();
        lost->Kind = ClientKind::Hall;
        bus->Post(lost);
        Step();
    }
};

TEST_F(ReloginTest, AHallDropInTheLobbyReconnectsAndLogsInAgainWithTheSavedDigest)
{
    // The first link is dropped by the server right after its handshake; the second serves the
    // relogin and the game list.
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + ",{\"delay_ms\":100},{\"close\":true}",
                                                    Send({Handshake(SignInScript::kHallTag)}) + "," + LogonSteps(kSavedAccount, kSavedDigest) + "," +
                                                        GameListSteps()}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    AppRoot::SetState(AppState::LobbyHome);
    SignedIn();
    hall->Connect();
    // The scripted server closes the first link 100 ms after its handshake, so the start of the
    // relogin has to be waited for.
    ASSERT_TRUE(StepUntil([&] { return root->IsRelogging(); }));
    EXPECT_FALSE(GameCore::CurrentUser::get_Instance()->get_LoggedIn()) << "cleared by the drop";
    const int32_t tipsBefore = GameHall::TipPanel::ShownCount();
    std::vector<std::string> tips;
    int framesAfterTheList = -1;
    // The condition doubles as a recorder. The panel gives just its current text, so each change
    // is noted as frames pass; checking after the loop would miss the earlier notices.
    ASSERT_TRUE(StepUntil([&] {
        if (tips.empty() || tips.back() != GameHall::TipPanel::Current().text)
            tips.push_back(GameHall::TipPanel::Current().text);
        // Starts at -1: the first sight of the final notice makes it 0, and each later check adds
        // one whatever the panel shows. A result of 3 thus means three more checks until the
        // relogin was done.
        if (framesAfterTheList >= 0 || GameHall::TipPanel::Current().text == "已重新连接大厅")
            ++framesAfterTheList;
        return !root->IsRelogging() && LinesWith("relogin done") > 0;
    }));
    EXPECT_LE(framesAfterTheList, 3) << "done a few frames after the game list";
    EXPECT_GT(GameHall::TipPanel::ShownCount(), tipsBefore);
    EXPECT_NE(std::ranges::find(tips, "网络连接已断开，正在重新连接…"), tips.end());
    EXPECT_NE(std::ranges::find(tips, "正在重新登录…"), tips.end());
    EXPECT_EQ(GameHall::TipPanel::Current().text, "已重新连接大厅");
    EXPECT_FALSE(GameHall::TipPanel::Current().flag1) << "no busy icon on the last notice";
    EXPECT_EQ(LinesWith("relogin starts"), 1u);
    EXPECT_EQ(LinesWith("relogin done"), 1u);
    EXPECT_FALSE(root->HasReloginGivenUp());
    EXPECT_EQ(EngineRequests::quits, 0);
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"100/1", "101/1"})) << "the first link carried none";
    EXPECT_TRUE(GameCore::CurrentUser::get_Instance()->get_LoggedIn());
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

TEST_F(ReloginTest, ARefusedReloginIsSentAgainAtOnceWithinTheBudget)
{
    // A single hall connection is scripted, with the refused login and the accepted one behind the
    // same handshake. The second login therefore has to go out on the link that is already open.
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," + LogonSteps(kSavedAccount, kSavedDigest, 6) +
                                                        "," + LogonSteps(kSavedAccount, kSavedDigest) + "," + GameListSteps()}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    AppRoot::SetState(AppState::LobbyHome);
    SignedIn();
    // No Connect() comes before this, so the one scripted hall connection is left for the relogin.
    PostHallDrop();
    ASSERT_TRUE(root->IsRelogging());
    ASSERT_TRUE(StepUntil([&] { return !root->IsRelogging(); }));
    EXPECT_TRUE(GameCore::CurrentUser::get_Instance()->get_LoggedIn());
    EXPECT_EQ(LinesWith("relogin answer: false"), 1u);
    EXPECT_EQ(LinesWith("relogin done"), 1u);
    EXPECT_EQ(EngineRequests::quits, 0);
    // The login message appears twice, refused and then accepted, and the game list request
    // follows once.
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"100/1", "100/1", "101/1"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

TEST_F(ReloginTest, RefusedConnectsAreTriedEveryTwoSecondsUntilThirtySecondsOfWaitedFramesThenItQuits)
{
    const GamePlatform::RefusingPort refusing;
    // The entry server answers with the refusing port as the hall's port, so no hall connection is
    // scripted. The RefusingPort object must outlive the attempts.
    PeerProcess peer(PeerScript(EntryConnection(I32(refusing.Port())), {}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    AppRoot::SetState(AppState::LobbyHome);
    SignedIn();
    PostHallDrop();
    ASSERT_TRUE(root->IsRelogging());
    // Long frames keep the run short; only the frames spent connecting count.
    constexpr float kLongFrame = 0.5f;
    // At 0.5 s a frame, a 2 s pause takes 4 frames and the 30 s budget is used up after 60 counted
    // frames.
    ASSERT_TRUE(StepUntil([&] { return EngineRequests::quits > 0; }, 20000, kLongFrame));
    EXPECT_TRUE(root->HasReloginGivenUp());
    EXPECT_EQ(GameHall::TipPanel::Current().text, "重新连接失败，游戏即将退出");
    EXPECT_TRUE(AppRoot::IsClosed());
    const std::vector<float> connects = ConnectTimes();
    ASSERT_GE(connects.size(), 3u);
    // Every 2 s plus the frames the refused attempt spent connecting.
    for (size_t i = 1; i < connects.size(); ++i)
    {
        const float gap = connects[i] - connects[i - 1];
        EXPECT_GE(gap, AppRoot::kReconnectPauseSeconds) << "attempt " << i;
    }
    // The budget counts the waited frames only: the give-up names at least 30 s of them, while the
    // pauses between the attempts made the run longer than the budget alone.
    const std::vector<std::string> all = Lines();
    const auto failure = std::ranges::find_if(all, [](const std::string& line) { return line.find("did not come back after ") != std::string::npos; });
    ASSERT_NE(failure, all.end());
    // The number has to be the last word of the log line: what follows the last space goes to
    // std::stof, which throws if no number can be read.
    const float counted = std::stof(failure->substr(failure->rfind(' ') + 1));
    EXPECT_GE(counted, AppRoot::kRecoverySeconds);
    // The count grows by one 0.5 s frame at a time, so it must stop below 30 + 2 * 0.5 = 31 s.
    EXPECT_LT(counted, AppRoot::kRecoverySeconds + 2 * kLongFrame);
    EXPECT_GE(gameTime, AppRoot::kReconnectPauseSeconds * float(connects.size()));
    EXPECT_EQ(LinesWith("relogin starts"), 1u) << "the lost links of the attempts start none";
}

TEST_F(ReloginTest, ADropAtATableOrInAGameOnlyClearsTheTwoFlags)
{
    for (const AppState state : {AppState::LobbyTable, AppState::InGame})
    {
        SCOPED_TRACE(static_cast<int>(state));
        AppRoot::SetState(state);
        // Repeated for each state, because the drop of the previous round cleared the login flag.
        SignedIn();
        const int32_t tips = GameHall::TipPanel::ShownCount();
        PostHallDrop();
        EXPECT_FALSE(GameCore::CurrentUser::get_Instance()->get_LoggedIn());
        EXPECT_FALSE(root->IsRelogging());
        EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips);
        EXPECT_FALSE(BoxShown());
    }
    // One line for each of the two states.
    EXPECT_EQ(LinesWith("the hall link is down"), 2u);
}

TEST_F(ReloginTest, WithoutAServerAddressABoxOffersOnlyToQuit)
{
    // Creates the client without giving it an address, which is the case under test.
    HallClient::get_Instance();
    AppRoot::SetState(AppState::LobbyHome);
    PostHallDrop();
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "无法连接服务器，请检查网络后重新进入游戏");
    EXPECT_FALSE(MessageBox::get_instance()->cancelButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(root->IsRelogging());
    // The quit is requested by the button, not by the drop itself.
    Click(MessageBox::get_instance()->okButton.Get());
    EXPECT_EQ(EngineRequests::quits, 1);
}

TEST_F(ReloginTest, ADropDuringARelogingStartsNoSecondRoutineAndTheLoginScreenAfterTheLobbyStartsNone)
{
    const GamePlatform::RefusingPort refusing;
    PeerProcess peer(PeerScript(EntryConnection(I32(refusing.Port())), {}));
    HallWithAddress(peer);
    AppRoot::SetState(AppState::LobbyRoom);
    SignedIn();
    PostHallDrop();
    ASSERT_TRUE(root->IsRelogging());
    // Neither a second drop nor a direct StartRelogin() may start another routine while the first
    // one runs, hence the single log line below.
    PostHallDrop();
    root->StartRelogin();
    EXPECT_EQ(LinesWith("relogin starts"), 1u);
    // Ends the first recovery, so that the second half begins with no relogin running.
    root->ResetRecovery();
    EXPECT_FALSE(root->IsRelogging());

    // Going from a lobby state to the login screen is what makes IsBackFromLobby() true; a drop in
    // that situation is logged and otherwise left alone.
    AppRoot::SetState(AppState::Login);
    ASSERT_TRUE(AppRoot::IsBackFromLobby());
    PostHallDrop();
    EXPECT_FALSE(root->IsRelogging());
    EXPECT_EQ(LinesWith("no relogin"), 1u);
}
} // namespace
} // namespace GameHall::UI::LinkTesting
