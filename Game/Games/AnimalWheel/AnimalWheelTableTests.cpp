// A wheel round against the scripted game server through the real room client at 60 frames a
// second: the table's start-up enters the game, the bet scene restores into betting, a chip goes
// out under 56, betting counts down and sends the bets again, the result runs the intro, the
// spin, the winner's focus, leap and show, the next round's layout is applied in the settlement,
// and betting starts again once 55 came; every request byte-exact.
#include <algorithm>

#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace AnimalWheel
{
namespace
{
using namespace GameTables::Testing;
using namespace AnimalWheel::Testing;

constexpr int32_t kOwnChair = 2;

struct PhaseRun
{
    std::string phase;
    int64_t firstFrame;
    int64_t frames;
};

class AnimalWheelTableTest : public GameTableFixture
{
protected:
    AnimalWheelTableTest()
    {
        InstallFrameCalls(kFrameSeconds);
        ReleaseWheelStores();
    }
    ~AnimalWheelTableTest() override
    {
        flow.OnDestroy();
        ReleaseWheelStores();
    }

    // One frame of the table: the room's messages, the main thread's queue, the round.
    void RunWheelFrame()
    {
        ++views.frame;
        GameHall::PumpHallClients();
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        flow.Update();
        const WheelState* state = flow.GetMachine()->GetCurrentState();
        const std::string phase = state ? static_cast<const WheelPhase*>(state)->Name() : "-";
        if (runs.empty() || runs.back().phase != phase)
            runs.push_back({phase, views.frame, 0});
        ++runs.back().frames;
    }
    // Room traffic without frames of the round until `done` (a generous wall-time limit).
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            GameHall::PumpHallClients();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    const PhaseRun* Run(const std::string& phase, size_t occurrence = 0) const
    {
        for (const PhaseRun& run : runs)
            if (run.phase == phase && occurrence-- == 0)
                return &run;
        return nullptr;
    }

    RecordingWheelViews views;
    RoundFlow flow;
    std::vector<PhaseRun> runs;
};

TEST_F(AnimalWheelTableTest, ARoundRunsFrameByFrameAgainstTheScriptedServer)
{
    const std::string bets = "{\"bets\":[0,0,0,100,0,0,0,0,0,0,0,0,0,0,0,100]}";
    const std::string orders = "\"animalOrder\":[4,3,2,1,4,3,2,1,4,3,2,1,4,3,2,1,4,3,2,1,4,3,2,1],"
                               "\"colourOrder\":[1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3,1,2,3]";
    const std::string steps = Steps({
        "{\"status\":21}",
        "{\"scene\":{\"record\":\"WheelTableInfo\",\"values\":{\"showSeconds\":5,\"betSeconds\":20,\"settleSeconds\":5,"
        "\"secondsLeft\":20,\"areaLimit\":1000,\"exchangeRate\":10," + orders + "}}}",
        ExpectRecord(56, "WheelPlaceBets", bets), ExpectRecord(56, "WheelPlaceBets", bets),
        SendRecord(58, "WheelRoundResult",
                   "{\"kind\":1,\"spinCount\":1,\"head\":6,\"ringSlots\":[7],\"pointerSlots\":[9],\"animalResults\":[3],"
                   "\"colourResults\":[3]}"),
        SendRecord(59, "WheelRoundLayout", "{\"pointerSlot\":4,\"shownGold\":900,\"gold\":5000," + orders + "}"),
        SendRecord(55, "WheelNextRoundNotice"),
    });
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_ANIMAL_WHEEL_RECORDS));
    ASSERT_TRUE(Seat(peer, 4, kOwnChair));
    flow.Awake();
    flow.Start(); // the table's start-up enters the game, which asks for the table

    bool betPlaced = false, roundArrived = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Run("BetState", 1) && std::chrono::steady_clock::now() < end)
    {
        RunWheelFrame();
        const WheelState* state = flow.GetMachine()->GetCurrentState();
        if (state == &BetState::Instance() && !betPlaced)
        {
            BetBook::Instance().AddBet(3, 100);
            betPlaced = true;
        }
        if (!state)
            PumpUntil([] { return WheelRoundStatus::Instance().sceneReceived; });
        if (state == &WaitResultState::Instance() && !roundArrived)
        {
            // The server's three messages are all in before the round goes on, so the frames
            // below do not depend on when they came.
            WheelGameData& data = WheelGameData::Instance();
            ASSERT_TRUE(PumpUntil([&] { return data.HasResult() && data.HasLayout() && WheelRoundStatus::Instance().nextRound; }));
            roundArrived = true;
        }
    }
    std::string shown;
    for (const PhaseRun& run : runs)
        shown += run.phase + " " + std::to_string(run.frames) + "; ";
    SCOPED_TRACE(shown);
    ASSERT_TRUE(Run("BetState", 1)) << "betting again";

    std::vector<std::string> order;
    for (const PhaseRun& run : runs)
        if (run.phase != "-")
            order.push_back(run.phase);
    // The scene's frame enters the restore and runs it, so the delay is the first phase a frame ends in.
    ASSERT_EQ(order, (std::vector<std::string>{"DelayState", "BetState", "WaitResultState", "RoundIntroState",
                                               "ExtraSpinState", "SpinPauseState", "SpinState", "WinFocusState",
                                               "WinnerLeapState", "WinnerShowState", "WaitSettleState", "SettleState",
                                               "BetState"}));
    const auto framesOf = [&](const char* phase) { return Run(phase)->frames; };
    EXPECT_EQ(views.FrameOf("AnimalRing.StopSpin"), Run("DelayState")->firstFrame) << "the restore ran in the scene's frame";
    EXPECT_EQ(framesOf("DelayState"), 1);
    // 21 s: the first second shown lasts two; a second of 1/60 s frames adds up in 60 or 61.
    EXPECT_GE(framesOf("BetState"), 21 * 60);
    EXPECT_LE(framesOf("BetState"), 21 * 61);
    EXPECT_NEAR(framesOf("RoundIntroState"), 5 * 60, 1);
    EXPECT_EQ(framesOf("ExtraSpinState"), 1);
    EXPECT_EQ(framesOf("SpinPauseState"), 2);
    EXPECT_NEAR(framesOf("SpinState"), 9 * 60, 1) << "from two seconds into the rotation, one second past it";
    EXPECT_NEAR(framesOf("WinFocusState"), 2 * 60, 2);
    EXPECT_NEAR(framesOf("WinnerLeapState"), 2 * 60, 1);
    EXPECT_NEAR(framesOf("WinnerShowState"), 5 * 60, 1);
    EXPECT_EQ(framesOf("WaitSettleState"), 1);
    EXPECT_NEAR(framesOf("SettleState"), 5 * 60, 1);

    // The countdown: 20 for two seconds, then one a second down to 0.
    const PhaseRun& betting = *Run("BetState");
    std::vector<std::pair<int32_t, int64_t>> countdown;
    for (const ViewCall& call : views.countdowns)
        if (call.frame >= betting.firstFrame && call.frame <= betting.firstFrame + betting.frames)
            countdown.emplace_back(std::stoi(call.text), call.frame - betting.firstFrame);
    ASSERT_GE(countdown.size(), 22u);
    EXPECT_EQ(countdown[0], std::make_pair(20, int64_t(0)));
    EXPECT_EQ(countdown[1].first, 19);
    EXPECT_GE(countdown[1].second, 120);
    EXPECT_LE(countdown[1].second, 121);
    EXPECT_EQ(countdown[2].first, 18);
    EXPECT_NEAR(countdown[2].second - countdown[1].second, 60, 1);
    EXPECT_EQ(countdown[20].first, 0);

    // The spin, the winner and the settlement.
    const int64_t spinStart = Run("SpinState")->firstFrame;
    EXPECT_EQ(views.FrameOf("AnimalRing.SpinTo 7 8"), spinStart);
    EXPECT_EQ(views.FrameOf("WheelPointer.SpinTo 9 8"), spinStart);
    EXPECT_EQ(views.FrameOf("SpriteFlipbook.StopAt 6", spinStart), Run("WinFocusState")->firstFrame);
    EXPECT_EQ(views.FrameOf("WheelCameraRig.TurnToSlot 9 2"), Run("WinFocusState")->firstFrame);
    EXPECT_EQ(views.FrameOf("WheelAnimal.Leap 9 2"), Run("WinnerLeapState")->firstFrame);
    EXPECT_EQ(views.FrameOf("WheelAnimal.SetUseAltClip 9 on"), Run("WinnerShowState")->firstFrame);
    EXPECT_EQ(views.FrameOf("WheelCameraRig.MoveToOverview 2"), Run("WaitSettleState")->firstFrame);
    const PhaseRun& settle = *Run("SettleState");
    const int64_t applied = views.FrameOf("AwardIndicator.HideAll", settle.firstFrame);
    EXPECT_NEAR(applied - settle.firstFrame, 3 * 60, 1) << "the layout applies past 60 % of the settlement";
    EXPECT_EQ(views.FrameOf("WheelPointer.SetSlot 4", settle.firstFrame), applied);
    EXPECT_EQ(BetBook::Instance().GetShownGold(), 900);
    EXPECT_EQ(BetBook::Instance().GetGold(), 5000);
    EXPECT_EQ(BetBook::Instance().GetTotal(), 0) << "the new betting phase starts the book's next round";
    EXPECT_EQ((*BetBook::Instance().lastBets)[3], 100);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::string placed = HexOfRecord(WheelPlaceBets{{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}});
    EXPECT_EQ(GameRequests(headers), (std::vector<std::pair<int32_t, std::string>>{{56, placed}, {56, placed}}));
    GameController::get_Instance()->Exit();
}

// The demo's room server (the test peer's demo) seats its guest and, for a room login naming the
// wheel, plays its round file: the scene for betting, each bet list answered by the area totals,
// the result after the betting time. A private room's table entry sends the table request the
// round starts at; a public room's sends none (the demo's wheel hall is public), and the round
// starts after the sit-down all the same.
class DemoRoomTest : public AnimalWheelTableTest, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Rooms, DemoRoomTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& room) { return room.param ? "Private" : "Public"; });

TEST_P(DemoRoomTest, TheDemoRoomServerPlaysTheWheelsRoundFile)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kWheelGameId = 105;
    PeerProcess peer("{\"demo\":{\"entry_port\":0}}");
    ASSERT_TRUE(SeatInRoom(peer.Port("room"), kWheelGameId, kDemoGuest, 180, 0, GetParam()));
    flow.Awake();
    flow.Start();
    WheelGameData& data = WheelGameData::Instance();
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end)
        {
            RunWheelFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return flow.GetMachine()->GetCurrentState() == &BetState::Instance(); }));
    EXPECT_EQ(data.areaLimit, 100000);
    EXPECT_TRUE(runUntil([] { return BetBook::Instance().GetShownGold() == 123456789; })) << "the guest's gold to bet with";
    BetBook::Instance().AddBet(3, 100);
    ASSERT_TRUE(runUntil([&] { return data.areaTotals[3] == 100; })) << "the bet list echoed as the area totals";
    EXPECT_EQ(data.areaTotals[4], 0);
    ASSERT_TRUE(runUntil([&] { return Run("RoundIntroState") != nullptr; })) << "the round's result";
    ASSERT_TRUE(flow.GetResult());
    EXPECT_EQ(flow.GetResult()->kind, 1);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> requests = GameRequests(headers);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], std::make_pair(56, HexOfRecord(WheelPlaceBets{{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}})));
    const auto tableRequests = std::count_if(headers.begin(), headers.end(), [](const PeerProcess::Header& header) {
        return header.fields[1] == 181 && header.fields[2] == 2;
    });
    EXPECT_EQ(tableRequests, GetParam() ? 1 : 0) << "the table request goes out in a private room only";
    GameController::get_Instance()->Exit();
}

// Paced by the test's clock, the demo's betting lasts 20 s of frames however fast they run: the
// frames here run far faster than real time, and the result still comes about 1,200 frames (20 s
// at 60 a second) after betting opened, before the client's own countdown (21 s) ran out.
TEST_F(AnimalWheelTableTest, PacedDemoRoundsFollowTheClientsClockNotThePeers)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kWheelGameId = 105;
    PeerProcess peer(GamePlatform::PacedDemoScript());
    ASSERT_TRUE(SeatInRoom(peer.Port("room"), kWheelGameId, kDemoGuest, 180, 0, false));
    flow.Awake();
    flow.Start();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Run("RoundIntroState") && std::chrono::steady_clock::now() < end)
    {
        RunWheelFrame();
        GamePlatform::SendDemoPace(*room, views.frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const PhaseRun* betting = Run("BetState");
    const PhaseRun* intro = Run("RoundIntroState");
    ASSERT_TRUE(betting && intro);
    // The result's frame: the message's way through the peer and back costs a few frames, and a
    // loaded machine may enter the betting a few frames after the peer's round began (a result on
    // the peer's own clock would come some thousand frames earlier).
    EXPECT_GE(intro->firstFrame - betting->firstFrame, 1140);
    EXPECT_LT(intro->firstFrame - betting->firstFrame, 1260 + 120);
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(std::none_of(headers.begin(), headers.end(), [](const PeerProcess::Header& header) {
        return header.fields[1] == GamePlatform::kDemoPaceMainId;
    })) << "the clock is neither recorded nor answered";
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    GameController::get_Instance()->Exit();
}

// The loader scene's order: the game is entered before the table scene exists, so the status and
// scene arrive with no round flow; the flow's start then leaves the attached game as it is and its
// first frame starts the restore the scene could not start.
TEST_F(AnimalWheelTableTest, AFlowStartedAfterTheLoaderEnteredRestoresTheEarlierSceneOnItsFirstFrame)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kWheelGameId = 105;
    const GamePlatform::LogRecorder log;
    PeerProcess peer("{\"demo\":{\"entry_port\":0}}");
    ASSERT_TRUE(SeatInRoom(peer.Port("room"), kWheelGameId, kDemoGuest, 180, 0));
    GameController::get_Instance()->Enter();
    ASSERT_TRUE(PumpUntil([] { return WheelRoundStatus::Instance().sceneReceived; }));
    ASSERT_EQ(RoundFlow::Instance(), nullptr);

    flow.Awake();
    flow.Start();
    EXPECT_EQ(log.CountContaining("Entering the game"), 1u) << "the flow's start does not enter again";
    EXPECT_EQ(flow.GetMachine()->GetCurrentState(), nullptr);
    RunWheelFrame();
    ASSERT_NE(flow.GetMachine()->GetCurrentState(), nullptr) << "the first frame restored the scene";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (flow.GetMachine()->GetCurrentState() != &BetState::Instance() && std::chrono::steady_clock::now() < end)
        RunWheelFrame();
    EXPECT_EQ(flow.GetMachine()->GetCurrentState(), &BetState::Instance());
    EXPECT_EQ(Run("RestoreState"), nullptr) << "the restore hands over within its frame";
    peer.Finish();
    GameController::get_Instance()->Exit();
}

TEST_F(AnimalWheelTableTest, EveryChipSendsTheWholeBetList)
{
    const std::string first = "{\"bets\":[0,0,0,50,0,0,0,0,0,0,0,0,0,0,0,50]}";
    const std::string second = "{\"bets\":[0,0,0,100,0,0,0,0,0,0,0,0,0,0,0,100]}";
    const std::string steps = Steps({ExpectRecord(56, "WheelPlaceBets", first), ExpectRecord(56, "WheelPlaceBets", second)});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_ANIMAL_WHEEL_RECORDS));
    ASSERT_TRUE(Seat(peer, 4, kOwnChair));
    const sr::Ref<GameController> game = GameController::get_Instance();
    game->Enter();
    BetBook::Instance().AddBet(3, 50);
    BetBook::Instance().AddBet(3, 50);
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> requests = GameRequests(headers);
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& [subId, hex] : requests)
    {
        EXPECT_EQ(subId, 56);
        EXPECT_EQ(hex.size(), 2u * 64) << "64 bytes";
    }
    EXPECT_EQ(requests[1].second, HexOfRecord(WheelPlaceBets{{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}}));
    game->Exit();
}
} // namespace
} // namespace AnimalWheel
