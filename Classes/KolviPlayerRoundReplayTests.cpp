// The real player's -replay-round: recordings it cannot play are refused with one line and status
// 1, before or after the run starts; the wheel's, the baccarat table's, the slot machine's, the
// gem table's (the machine's and the gem table's controls pressed as their rounds go, through the
// recorder), the first fishing table's (its room's six chairs a table), the third fishing
// table's (its three taps pressed) and the banker table's
// rounds, recorded live
// from the seat on against the demo's room server (test_peer.py's demo, its rounds on the client's
// clock) by the recorder the player's -record-round uses, replay in the player to their checks,
// every time (the Bet15 table's too, its bets pressed through the recorder, the landlord
// table's, its call and pair pressed, its private room's eight rounds with the room's notices and
// chat, its chat window, dissolve and agains pressed, and the roulette table's, its two bets
// pressed), and a copy of the wheel's whose result names another ring slot fails at the first
// check after that message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Classes/BaccaratTableTestSupport.h"
#include "Classes/Bet15TableTestSupport.h"
#include "Classes/DemoRunTestSupport.h"
#include "Classes/FingerRoadTestSupport.h"
#include "Classes/GemTableTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Classes/LandlordPrivateRoundTestSupport.h"
#include "Classes/LandlordTableTestSupport.h"
#include "Classes/PlayerProcessTestSupport.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/RouletteTableTestSupport.h"
#include "Classes/SlotTableTestSupport.h"
#include "Classes/TableBundleTestSupport.h"
#include "Classes/TableRoundTestSupport.h"
#include "Content/Games/BaccaratTable.h"
#include "Content/Games/BankerTableContent.h"
#include "Content/Games/Bet15TableContent.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Content/Games/GemTableContent.h"
#include "Content/Games/LandlordTable.h"
#include "Content/Games/RouletteTableContent.h"
#include "Content/Games/SlotTableContent.h"
#include "Content/Games/WheelTableContent.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"
#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/SlotMachine/SlotRecords.h"
#include "Game/Games/Testing/RoundRecording.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
namespace fs = std::filesystem;
using tableround::LiveTableRecording;
using tableround::RecordCheckedTableRound;
using tableround::RoundTable;

class KolviPlayerRoundReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("kolvi-round-replay-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_Folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path m_Folder;
};

// A recording of the wheel's chair 0 on a small screen: the first status and a check.
GameTables::RoundRecording SmallRecording()
{
    GameTables::RoundRecording recording;
    recording.gameId = 105;
    recording.seed = 7;
    recording.screenWidth = 320;
    recording.screenHeight = 180;
    recording.screenScale = 1;
    recording.messages.push_back({3, 100, 21, {1, 2, 3}});
    recording.checks.push_back({15, 0x12345678});
    return recording;
}

std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();)
    {
        const size_t end = std::min(output.find('\n', at), output.size());
        lines.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(KolviPlayerRoundReplayTest, ARecordingThatCannotBeReadIsOneLineNamingItAndStatusOne)
{
    const std::string header = "round game 105 chair 0 seed 7 screen 320 180 1\n";
    GameTables::RoundRecording unchecked = SmallRecording();
    unchecked.checks.clear();
    struct Case
    {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Write("bad-line.round", header + "at 3 message 100 21 0102\nat 4 message 100 x 00\n"), "line 3"},
        {Write("frames-back.round", header + "at 9 check 00000001\nat 4 check 00000002\n"), "line 3"},
        {Write("huge.round", header + std::string(GameTables::kMaxRoundRecordingBytes, '#')), "over 16777216 bytes"},
        {(m_Folder / "missing.round").string(), "cannot read"},
        {Write("unchecked.round", unchecked.ToText()), "checks no frame"},
    };
    for (const Case& bad : cases)
    {
        SCOPED_TRACE(bad.path);
        PlayerProcess player({"-headless", "-replay-round", bad.path});
        EXPECT_EQ(player.Finish(), kRoundReplayFailedStatus);
        const std::vector<std::string> lines = OutputLines(player.Output());
        ASSERT_EQ(lines.size(), 1u) << player.Output();
        EXPECT_EQ(lines[0].rfind("kolvi-player: -replay-round: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(bad.path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(bad.reason), std::string::npos) << lines[0];
    }
}

TEST_F(KolviPlayerRoundReplayTest, AGameWhoseBundlesTheSandboxLacksEndsTheRunWithStatusOne)
{
    const std::string recording = Write("small.round", SmallRecording().ToText());
    PlayerProcess player({"-headless", "-sandbox", (m_Folder / "sandbox").string(), "-replay-round", recording});
    EXPECT_EQ(player.Finish(), kRoundReplayFailedStatus) << player.Output();
    EXPECT_NE(player.Output().find("kolvi-player: round replay: the game's bundle "), std::string::npos) << player.Output();
    EXPECT_NE(player.Output().find("is not in the sandbox"), std::string::npos);
    // The run did start and end through the life cycle: its summary was printed.
    EXPECT_NE(player.Output().find("Frames: "), std::string::npos);
}

// The wheel's round from the seat on: 20 s of betting (its first second lasts two), the result, the
// spin and the winner shown. The baccarat table's: the other players' bets, the cards dealt, the
// winning areas, the result paid and the next round's betting.
constexpr int64_t kWheelRoundFrames = 60 * 40;
constexpr int64_t kBaccaratRoundFrames = 60 * 40;
// The chair the guest takes: the wheel's first, the baccarat table's beside the demo's other player.
constexpr int32_t kWheelChair = 0;
constexpr int32_t kBaccaratChair = 0;

constexpr RoundTable kWheelTable{GamesContent::kWheelGameId, kWheelChair, kWheelRoundFrames,
                                 &WriteTableBundle<GamesContent::kWheelGameId>};
constexpr RoundTable kBaccaratTable{GamesContent::kBaccaratGameId, kBaccaratChair, kBaccaratRoundFrames,
                                    &WriteTableBundle<GamesContent::kBaccaratGameId>, &NameTheGuest};

// The first fishing table's round: the scene, a batch of fish every 2 s and the demo's other
// player (chair 1 of six) shooting every 0.6 s, for 10 s from the seat on.
constexpr int64_t kFishingRoundFrames = 60 * 10;
constexpr int32_t kFishingChairs = 6;
constexpr RoundTable kFishingTable{GamesContent::kFishingGameId, 0, kFishingRoundFrames,
                                   &WriteTableBundle<GamesContent::kFishingGameId>, nullptr, nullptr, 0, kFishingChairs};

// The phase a table's presses saw on the frame before and the frames it has lasted (0 on its first).
struct PhaseFrames
{
    std::string phase;
    int64_t framesIn = 0;
    void Step(std::string now)
    {
        framesIn = now == phase ? framesIn + 1 : 0;
        phase = std::move(now);
    }
};

// The slot machine's taps through its demo round, as its goldens' run taps them, pressed through
// the recorder: the replay's gestures press them again.
std::string PressSlotControls(RoundRecorder& recorder, const TouchDriver& finder)
{
    static slottabletest::SlotTaps taps;
    static PhaseFrames seen;
    seen.Step(slottabletest::SlotPhase());
    const std::string& phase = seen.phase;
    const int64_t framesIn = seen.framesIn;
    const std::optional<std::string> path = taps.Due(phase, framesIn);
    if (!path)
        return "";
    const std::optional<uikit::Point> centre = finder.WidgetCentre(*path);
    if (!centre && taps.MayBeHidden())
        return "";
    if (!centre)
        return "no " + *path + " on the screen";
    if (recorder.Press(*centre))
        taps.Tapped();
    return "";
}

// The slot machine's round: credit in, bet, a spin without a win, a two-line win collected, a
// one-line win doubled on the dice and collected, and the bonus light stopped on its lamp.
constexpr int64_t kSlotRoundFrames = 60 * 40;
constexpr int32_t kSlotChair = 0;
// The machine's answer to a spin.
constexpr int32_t kSlotSpinResultSubId = 62;
// The machine sits at table 1, alone.
constexpr RoundTable kSlotTable{GamesContent::kSlotGameId, kSlotChair, kSlotRoundFrames,
                                &WriteTableBundle<GamesContent::kSlotGameId>, nullptr, &PressSlotControls, 1};

// The gem table's taps through its demo round, as its goldens' run and its road tap them, pressed
// through the recorder: auto-play's start once the table state gave the gold, the bonus panel's
// start once the bonus stage stood half a second.
std::string PressGemControls(RoundRecorder& recorder, const TouchDriver& finder)
{
    static gemtabletest::GemTaps taps;
    static PhaseFrames seen;
    seen.Step(gemtabletest::GemPhase());
    const std::string& phase = seen.phase;
    const int64_t framesIn = seen.framesIn;
    KolviEngine::Transform* control = taps.Due(phase, framesIn);
    if (!control)
        return "";
    const std::string path = fingerroad::PathOf(control);
    const std::optional<uikit::Point> centre = finder.WidgetCentre(path);
    if (!centre)
        return "no " + path + " on the screen";
    // The taps count each control once: one that cannot be pressed would never be pressed again.
    return recorder.Press(*centre) ? "" : "the recorder could not press " + path;
}

// The gem table's round: auto-play on, the deal, a group cleared, the refill, the stage's end
// opening the bonus, the ball's 10.8 s drop and the payout.
constexpr int64_t kGemRoundFrames = 60 * 40;
constexpr int32_t kGemChair = 0;
// The server's echo of auto-play's switch, which may come at any point of the round.
constexpr int32_t kGemAutoPlayAnswerSubId = 63;
constexpr RoundTable kGemTable{GamesContent::kGemGameId, kGemChair, kGemRoundFrames,
                               &WriteTableBundle<GamesContent::kGemGameId>, nullptr, &PressGemControls, 0};

// The banker table's round from the seat on: the start, the other player's bet, the deal start,
// the 25 cards dealt and the fifth cards turned, the end, the settlement and the next free, with
// a second to spare (the demo's round lasts 57.5 s).
constexpr int64_t kBankerRoundFrames = 60 * 59;
// The guest sits at table 0 of four chairs, beside the demo's other player (chair 1), the banker.
constexpr int32_t kBankerChair = 0;
constexpr int32_t kBankerChairs = 4;
// The table's cards and its round's end.
constexpr int32_t kBankerCardsSubId = 112;
constexpr int32_t kBankerEndSubId = 113;
constexpr RoundTable kBankerTable{GamesContent::kBankerGameId, kBankerChair, kBankerRoundFrames,
                                  &WriteTableBundle<GamesContent::kBankerGameId>, &NameTheGuest, nullptr, 0, kBankerChairs};

// The Bet15 table's taps through its demo round, as its goldens' run taps them, pressed through
// the recorder: two chips on two areas and the banker application, in betting.
std::string PressBet15Controls(RoundRecorder& recorder, const TouchDriver& finder)
{
    static PhaseFrames seen;
    seen.Step(bet15tabletest::Bet15Phase());
    const std::string& phase = seen.phase;
    const int64_t framesIn = seen.framesIn;
    const char* widget = phase == "Phase1" ? bet15tabletest::Bet15TapDue(framesIn) : nullptr;
    if (!widget)
        return "";
    const std::optional<uikit::Point> centre = finder.WidgetCentre(widget);
    if (!centre)
        return std::string("no ") + widget + " on the screen";
    return recorder.Press(*centre) ? "" : std::string("the recorder could not press ") + widget;
}

// The Bet15 table's round from the seat on: the free time, betting with the own and the other
// player's bets, the result show (1 s, the 15 s run, 4 s), the round result, the reveal and the
// next free time.
constexpr int64_t kBet15RoundFrames = 60 * 40;
// The guest sits at table 0 of six chairs, beside the demo's other player (chair 1).
constexpr int32_t kBet15Chairs = 6;
// The answer to an own bet and the result show.
constexpr int32_t kBet15BetAnswerSubId = 62;
constexpr int32_t kBet15ResultShowSubId = 55;
constexpr RoundTable kBet15Table{GamesContent::kBet15GameId, 0, kBet15RoundFrames,
                                 &WriteTableBundle<GamesContent::kBet15GameId>, nullptr, &PressBet15Controls, 0, kBet15Chairs};

// The landlord table's taps through its demo round, as its goldens' run taps them, pressed
// through the recorder: the accepting call half a second into the own call, then in the own lead
// each five's strip and the play button.
std::string PressLandlordControls(RoundRecorder& recorder, const TouchDriver& finder)
{
    static PhaseFrames seen;
    seen.Step(landlordtabletest::LandlordPhase());
    const std::string& phase = seen.phase;
    const int64_t framesIn = seen.framesIn;
    std::optional<uikit::Point> point;
    const char* what = nullptr;
    if (phase == "Call" && framesIn == 30)
    {
        const sr::Ref<Landlord::LandlordCallPanel> call = KolviEngine::Object::FindObjectOfType<Landlord::LandlordCallPanel>();
        what = "call button";
        if (call && call->AnswerButtonA)
            point = finder.WidgetCentre(fingerroad::PathOf(call->AnswerButtonA->get_transform().Get()));
    }
    else if (phase == "Turn" && (framesIn == 30 || framesIn == 50))
    {
        what = "five";
        point = landlordtabletest::LandlordCardStrip(landlordtabletest::kLandlordTapped[framesIn == 30 ? 0 : 1]);
    }
    else if (phase == "Turn" && framesIn == 100)
    {
        const sr::Ref<Landlord::PlayControlPanel> controls = KolviEngine::Object::FindObjectOfType<Landlord::PlayControlPanel>();
        what = "play button";
        if (controls && controls->PlayButton)
            point = finder.WidgetCentre(fingerroad::PathOf(controls->PlayButton->get_transform().Get()));
    }
    if (!what)
        return "";
    if (!point)
        return std::string("no ") + what + " on the screen";
    return recorder.Press(*point) ? "" : std::string("the recorder could not press the ") + what;
}

// The landlord table's round from the seat on: the rules, the deal, the other player's pass and
// the own call, the landlord's bottom cards, the own pair played and shown in the own slots, and
// the turn passed on.
constexpr int64_t kLandlordRoundFrames = 60 * 20;
// The guest sits at table 0 of three chairs, beside the demo's other player (chair 1).
constexpr int32_t kLandlordChairs = 3;
// The own call's answer and the played hand.
constexpr int32_t kLandlordCallAnswerSubId = 62;
constexpr int32_t kLandlordPlayedSubId = 78;
constexpr RoundTable kLandlordTable{GamesContent::kLandlordGameId, 0, kLandlordRoundFrames,
                                    &WriteTableBundle<GamesContent::kLandlordGameId>, nullptr, &PressLandlordControls, 0,
                                    kLandlordChairs};

// The landlord private room's taps through its eight rounds, as its goldens' run taps them,
// pressed through the recorder: the chat window and its phrase list opened and closed, the
// dissolve asked for (and refused), and each result's "again".
std::string PressLandlordPrivateRoom(RoundRecorder& recorder, const TouchDriver& finder)
{
    static PhaseFrames seen;
    seen.Step(landlordtabletest::LandlordPrivatePhase());
    const std::string& phase = seen.phase;
    const int64_t framesIn = seen.framesIn;
    const std::optional<landlordtabletest::LandlordPrivateTap> tap = landlordtabletest::LandlordPrivateTapDue(phase, framesIn);
    if (!tap)
        return "";
    const std::optional<uikit::Point> centre = tap->widget ? finder.WidgetCentre(tap->widget->get_gameObject().Get()) : std::nullopt;
    if (!centre)
        return std::string("no ") + tap->what + " on the screen";
    return recorder.Press(*centre) ? "" : std::string("the recorder could not press the ") + tap->what;
}

// The landlord table as a private room (Testing/private_room_round.json instead of the demo's
// round) from the seat on: room 586203's notice, the chairs' phrase, typed text and face, the
// refused dissolve vote with its comment, eight short rounds and the room's summary (some 22 s in),
// with a second to spare.
constexpr int64_t kLandlordPrivateRoundFrames = 60 * 24;
// The room's summary after the eighth round.
constexpr int32_t kLandlordSummarySubId = 98;
constexpr RoundTable kLandlordPrivateTable{GamesContent::kLandlordGameId, 0, kLandlordPrivateRoundFrames,
                                           &WriteTableBundle<GamesContent::kLandlordGameId>, &NameTheGuest,
                                           &PressLandlordPrivateRoom, 0, kLandlordChairs, KOLVI_LANDLORD_PRIVATE_ROUND_PATH, true};

// The roulette table's two bets through its demo round, as its goldens' run taps them, pressed
// through the recorder: number 17 half a second into betting, black a second in.
std::string PressRouletteBets(RoundRecorder& recorder, const TouchDriver&)
{
    const std::optional<int32_t> area = roulettetabletest::RouletteAreaDue();
    if (!area)
        return "";
    const std::optional<uikit::Point> point = roulettetabletest::RouletteAreaPoint(*area);
    if (!point)
        return "no bet area " + std::to_string(*area) + " on the screen";
    return recorder.Press(*point) ? "" : "the recorder could not press bet area " + std::to_string(*area);
}

// The roulette table's round from the seat on: the snapshot's seats and rack, betting with the
// other player's bet and the own two, the ball launched and landing on 17, the announcement, the
// winners lit, the losing chips collected and the own winnings paid onto the stand.
constexpr int64_t kRouletteRoundFrames = 60 * 38;
// The guest sits at table 0 of six chairs, beside the demo's other player (chair 1). The guest is
// named, so that his own seat shows a name, as in the table's goldens.
constexpr int32_t kRouletteChairs = 6;
// The bets the player presses.
constexpr size_t kRouletteBets = std::size(roulettetabletest::kRouletteTappedAreas);
// A bet placed (the other player's and the answers to the own two), the number and the settlement.
constexpr int32_t kRouletteBetPlacedSubId = 55;
constexpr int32_t kRouletteNumberSubId = 53;
constexpr int32_t kRouletteSettlementSubId = 56;
constexpr RoundTable kRouletteTable{GamesContent::kRouletteGameId, 0, kRouletteRoundFrames,
                                    &WriteTableBundle<GamesContent::kRouletteGameId>, &NameTheGuest, &PressRouletteBets, 0,
                                    kRouletteChairs};

// The third fishing table's three taps toward the middle, pressed through the recorder as its
// catch golden's run taps them: frames after the table opened (the own cannon stands, a fish
// swims), where the second batch's fish cross.
std::string PressThirdFishingTaps(RoundRecorder& recorder, const TouchDriver&)
{
    static int64_t framesOpen = -1;
    const FishingThird::FishTableView* view = FishingThird::FishTableView::Instance;
    if (framesOpen < 0 && view && KolviEngine::Object::IsTruthy(view->OwnCannon.Get()) && FishingThird::FishManager::Instance().HasFish())
        framesOpen = 0;
    if (framesOpen < 0)
        return "";
    const std::pair<int64_t, uikit::Point> taps[] = {{170, {360, 200}}, {190, {350, 190}}, {210, {370, 210}}};
    for (const auto& [frame, point] : taps)
        if (framesOpen == frame && !recorder.Press(point))
            return "the recorder could not press the tap of frame " + std::to_string(frame);
    ++framesOpen;
    return "";
}

// The third fishing table's round from the seat on: the scene, a batch of fish every 2 s, the
// three shots, their hits and the third's catch with its coins, score number and label, for 12 s.
constexpr int64_t kThirdFishingRoundFrames = 60 * 12;
constexpr int32_t kThirdFishingChairs = 6;
// The catch of the third hit.
constexpr int32_t kThirdFishingCatchSubId = 105;
constexpr RoundTable kThirdFishingTable{GamesContent::kThirdFishingGameId, 0, kThirdFishingRoundFrames,
                                        &WriteTableBundle<GamesContent::kThirdFishingGameId>, nullptr, &PressThirdFishingTaps, 0,
                                        kThirdFishingChairs};

// The game's bundles stored in the sandbox as a visit leaves them, by the engine on the table's
// bundle (its data folders are the sandbox's once it runs): 0 when both are there.
int StoreTableBundles(int32_t gameId, const std::string& bundle, const std::string& sandbox)
{
    SetSandboxRoot(sandbox);
    std::string error = "not run";
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        error.clear();
        for (const std::string& name : {GameCore::BundleNames::GetManifestBundleName(), tableround::TableBundleName(gameId)})
            if (error.empty())
                error = StoreDownloadedBundle(name);
        uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "%s\n", error.empty() ? "stored" : error.c_str());
    return error.empty() ? 0 : 1;
}

struct ReplayRun
{
    int status;
    std::string output;
};

ReplayRun ReplayInPlayer(const std::string& bundle, const std::string& sandbox, const std::string& recording,
                         const std::vector<std::string>& more = {})
{
    std::vector<std::string> arguments{"-headless", "-bundle", bundle, "-sandbox", sandbox, "-replay-round", recording};
    arguments.insert(arguments.end(), more.begin(), more.end());
    PlayerProcess player(arguments);
    const int status = player.Finish();
    return {status, player.Output()};
}

// The recording replays in the player to every one of its checks, `runs` times over.
void ExpectReplaysToItsChecks(const std::string& bundle, const std::string& sandbox, const std::string& recording,
                              size_t checkCount, int runs)
{
    const std::string matched = "round replay: " + std::to_string(checkCount) + " checks match";
    for (int run = 0; run < runs; ++run)
    {
        const ReplayRun replay = ReplayInPlayer(bundle, sandbox, recording);
        EXPECT_EQ(replay.status, 0) << replay.output;
        EXPECT_NE(replay.output.find(matched), std::string::npos) << replay.output;
    }
}

// A checked-in round; with goldens being updated it is recorded again first, in place, from its own
// replay: its checks are drawn frames' CRCs, which move with the goldens. The users, messages, room
// messages, room kind and gestures must come back unchanged, or the file is left as it was.
GameTables::RoundRecordingRead ReadCheckedInRound(const std::string& bundle, const std::string& sandbox, const std::string& path)
{
    if (UpdatingGoldens())
    {
        const GameTables::RoundRecordingRead before = GameTables::ReadRoundRecording(path);
        const std::string again = path + ".again";
        const ReplayRun rerecord = ReplayInPlayer(bundle, sandbox, path, {"-record-round", again});
        const GameTables::RoundRecordingRead reread = GameTables::ReadRoundRecording(again);
        const bool same = before.error.empty() && reread.error.empty() && reread.recording.users == before.recording.users &&
                          reread.recording.messages == before.recording.messages &&
                          reread.recording.roomMessages == before.recording.roomMessages &&
                          reread.recording.privateRoom == before.recording.privateRoom &&
                          reread.recording.gestures == before.recording.gestures;
        EXPECT_TRUE(same) << path << " recorded again to other users, messages or gestures: kept as it was\n" << rerecord.output;
        if (same)
            std::filesystem::rename(again, path);
        else
            std::filesystem::remove(again);
    }
    return GameTables::ReadRoundRecording(path);
}

// A table's checked-in round (taken live as its table's live case takes it), read as
// `ReadCheckedInRound` reads it after the table's bundle was written and the game's bundles
// stored in the sandbox its replays run on.
struct CheckedInRound
{
    std::string bundle;
    std::string sandbox;
    GameTables::RoundRecording recording;
};

// What a checked-in round holds beside its checks: the chairs its header names, its gestures'
// count, whether it names the room's users (each unchecked where not given), and whether its room
// is private (checked always: a public room's round has no room messages).
struct CheckedInRoundHolds
{
    std::optional<int32_t> chairs;
    std::optional<size_t> gestures;
    bool users = false;
    bool privateRoom = false;
};

// Reads the table's checked-in round in `folder`, checks what it holds and replays it to its
// checks `runs` times; `read`, if given, keeps it. Each step that fails is a fatal failure (the
// caller wraps the call in ASSERT_NO_FATAL_FAILURE).
void ReplayCheckedInRound(const RoundTable& table, const std::string& path, const fs::path& folder, const CheckedInRoundHolds& holds,
                          int runs = 2, CheckedInRound* read = nullptr)
{
    CheckedInRound kept;
    CheckedInRound& round = read ? *read : kept;
    round.bundle = (folder / "Bundle").string();
    ASSERT_EQ(table.writeBundle(round.bundle), "");
    round.sandbox = (folder / "sandbox").string();
    EXPECT_EXIT(std::_Exit(StoreTableBundles(table.gameId, round.bundle, round.sandbox)), testing::ExitedWithCode(0), "stored");
    const GameTables::RoundRecordingRead recorded = ReadCheckedInRound(round.bundle, round.sandbox, path);
    ASSERT_EQ(recorded.error, "");
    round.recording = recorded.recording;
    if (holds.chairs)
        EXPECT_EQ(round.recording.chairs, *holds.chairs);
    if (holds.gestures)
        EXPECT_EQ(round.recording.gestures.size(), *holds.gestures);
    if (holds.users)
        EXPECT_FALSE(round.recording.users.empty());
    EXPECT_EQ(round.recording.privateRoom, holds.privateRoom);
    if (!holds.privateRoom)
    {
        EXPECT_TRUE(round.recording.roomMessages.empty());
    }
    ExpectReplaysToItsChecks(round.bundle, round.sandbox, path, round.recording.checks.size(), runs);
}

// A replay of the recording, recorded again, gives back its users, messages, room messages, room
// kind, gestures and checks.
void ExpectRecordsAgainToTheSame(const std::string& bundle, const std::string& sandbox, const std::string& recording,
                                 const GameTables::RoundRecording& recorded, const std::string& again)
{
    const ReplayRun rerecord = ReplayInPlayer(bundle, sandbox, recording, {"-record-round", again});
    EXPECT_EQ(rerecord.status, 0) << rerecord.output;
    const GameTables::RoundRecordingRead reread = GameTables::ReadRoundRecording(again);
    ASSERT_EQ(reread.error, "");
    EXPECT_EQ(reread.recording.users, recorded.users);
    EXPECT_EQ(reread.recording.messages, recorded.messages);
    EXPECT_EQ(reread.recording.roomMessages, recorded.roomMessages);
    EXPECT_EQ(reread.recording.privateRoom, recorded.privateRoom);
    EXPECT_EQ(reread.recording.gestures, recorded.gestures);
    EXPECT_EQ(reread.recording.checks, recorded.checks);
}

// The recording with its first result's ring and pointer slots moved on by half the ring; the
// result's frame.
int64_t WithAnotherResultSlot(GameTables::RoundRecording& recording)
{
    for (GameTables::RoundRecording::Message& message : recording.messages)
        if (message.sub == AnimalWheel::GameController::kRoundResultSubId &&
            message.payload.size() >= sizeof(AnimalWheel::WheelRoundResult))
        {
            for (const size_t at : {offsetof(AnimalWheel::WheelRoundResult, ringSlots),
                                    offsetof(AnimalWheel::WheelRoundResult, pointerSlots)})
                message.payload[at] = uint8_t((message.payload[at] + 12) % 24);
            return message.frame;
        }
    return -1;
}

// The frame a failed replay's line names.
std::optional<int64_t> DifferingFrame(const std::string& output)
{
    static const std::regex line(R"(round replay: frame (\d+) differs from the recording)");
    std::smatch match;
    if (!std::regex_search(output, match, line))
        return std::nullopt;
    return std::stoll(match[1]);
}

TEST_F(KolviPlayerRoundReplayTest, TheWheelsRoundRecordedLiveReplaysToItsChecksEveryTimeAndRecordsAgainToThem)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kWheelTable, m_Folder, live));
    EXPECT_TRUE(std::ranges::any_of(live.recording.messages, [](const GameTables::RoundRecording::Message& message) {
        return message.sub == AnimalWheel::GameController::kRoundResultSubId;
    })) << "the round's result was recorded";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The wheel's checked-in round (taken live as above) replays to its checks; a copy whose result
// names other slots matches every check up to that message and fails at a check after it, once
// the spin turns to the other slots.
TEST_F(KolviPlayerRoundReplayTest, TheWheelsCheckedInRoundReplaysAndAnotherResultFailsAtACheckAfterIt)
{
    CheckedInRound round;
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kWheelTable, KOLVI_WHEEL_ROUND_PATH, m_Folder, {}, 1, &round));

    GameTables::RoundRecording changed = round.recording;
    const int64_t resultFrame = WithAnotherResultSlot(changed);
    ASSERT_GT(resultFrame, 0) << "the round has a result";
    const ReplayRun other = ReplayInPlayer(round.bundle, round.sandbox, Write("another-slot.round", changed.ToText()));
    EXPECT_EQ(other.status, kRoundReplayFailedStatus) << other.output;
    const std::optional<int64_t> differing = DifferingFrame(other.output);
    ASSERT_TRUE(differing) << other.output;
    EXPECT_GT(*differing, resultFrame) << "every check before the result matched";
    EXPECT_TRUE(std::ranges::any_of(changed.checks, [&](const auto& check) { return check.frame == *differing; }))
        << "the frame named is a check's";
    EXPECT_LT(*differing, changed.checks.back().frame) << "the other slots show within the round";
}

// The baccarat table's round recorded live carries the room's users of the table (the guest and
// the demo's other player) with the names and gold its panels show; without them a replay's
// panels would differ from the first scene on. It replays to its checks twice and records again
// to the same users, messages and checks.
TEST_F(KolviPlayerRoundReplayTest, TheBaccaratRoundRecordedLiveWithItsUsersReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kBaccaratTable, m_Folder, live));
    const auto firstUser = [&](int32_t chair) {
        return std::ranges::find_if(live.recording.users, [chair](const GameTables::RoundRecording::User& user) {
            return user.frame == 0 && !user.gone && user.chair == chair;
        });
    };
    const auto guest = firstUser(kBaccaratChair);
    ASSERT_NE(guest, live.recording.users.end()) << "the guest was at the table when the game entered";
    EXPECT_EQ(guest->userId, kDemoGuestUserId);
    EXPECT_EQ(guest->name, "Guest");
    EXPECT_NE(firstUser(1), live.recording.users.end()) << "the demo's other player sits at chair 1";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The slot machine's round recorded live, its controls pressed through the recorder as the round
// goes (credit in, bet, three spins, the collects, the double-up's guess), carries those presses
// as its gestures and every answer of the demo's machine. Its replay, recorded again, gives back
// the same users, messages and gestures (the gestures pressed the same controls: the machine was
// answered the same), and that recording replays to its checks twice. (Two live runs of the
// machine do not always draw the same frames: a replay's are compared with a replay's.)
TEST_F(KolviPlayerRoundReplayTest, TheSlotMachinesRoundRecordedLiveWithItsPressesRecordsAgainAndReplaysToItsChecks)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kSlotTable, m_Folder, live));
    EXPECT_EQ(live.recording.gestures.size(), std::size(slottabletest::kSlotTaps)) << "every control of the round was pressed";
    const auto answered = [&](int32_t sub) {
        return std::ranges::count_if(live.recording.messages,
                                     [sub](const GameTables::RoundRecording::Message& message) { return message.sub == sub; });
    };
    EXPECT_EQ(answered(kSlotSpinResultSubId), 3) << "three spins were answered";

    const std::string again = (m_Folder / "again.round").string();
    const ReplayRun rerecord = ReplayInPlayer(live.bundle, live.sandbox, live.path, {"-record-round", again});
    EXPECT_EQ(rerecord.status, 0) << rerecord.output;
    const GameTables::RoundRecordingRead reread = GameTables::ReadRoundRecording(again);
    ASSERT_EQ(reread.error, "");
    EXPECT_EQ(reread.recording.users, live.recording.users);
    EXPECT_EQ(reread.recording.messages, live.recording.messages);
    EXPECT_EQ(reread.recording.gestures, live.recording.gestures);
    EXPECT_EQ(reread.recording.checks.size(), live.recording.checks.size());
    ExpectReplaysToItsChecks(live.bundle, live.sandbox, again, reread.recording.checks.size(), 2);
}

// The gem table's round recorded live, auto-play and the bonus start pressed through the recorder,
// carries both presses and the server's whole round: the deal, the group, the refill, the stage's
// end, the bonus result and its payout. It replays to its checks twice and records again to the
// same users, messages and gestures.
TEST_F(KolviPlayerRoundReplayTest, TheGemTablesRoundRecordedLiveWithItsPressesReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kGemTable, m_Folder, live));
    EXPECT_EQ(live.recording.gestures.size(), 2u) << "auto-play's start and the bonus start were pressed";
    std::vector<int32_t> subs;
    for (const GameTables::RoundRecording::Message& message : live.recording.messages)
        if (message.sub != kGemAutoPlayAnswerSubId)
            subs.push_back(message.sub);
    const std::vector<int32_t> round{51, 53, 52, 54, 55, 56, 64, GemBoard::GameController::kBonusDoneSubId};
    EXPECT_TRUE(std::search(subs.begin(), subs.end(), round.begin(), round.end()) != subs.end())
        << "the server's round was recorded in order";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The first fishing table's round recorded live names the room's six chairs a table, whose seats
// the table's view turns by; it replays to its checks twice and records again to the same users,
// messages and checks.
TEST_F(KolviPlayerRoundReplayTest, TheFishingRoundRecordedLiveWithItsChairsReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kFishingTable, m_Folder, live));
    EXPECT_EQ(live.recording.chairs, kFishingChairs);
    EXPECT_TRUE(std::ranges::any_of(live.recording.users, [](const GameTables::RoundRecording::User& user) {
        return user.frame == 0 && !user.gone && user.chair == 1;
    })) << "the demo's other player sits at chair 1";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The baccarat table's checked-in round (taken live as above) replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheBaccaratCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kBaccaratTable, KOLVI_BACCARAT_ROUND_PATH, m_Folder, {.users = true}));
}

// The slot machine's checked-in round (taken live as above, its presses among its gestures)
// replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheSlotMachinesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kSlotTable, KOLVI_SLOT_ROUND_PATH, m_Folder, {.gestures = std::size(slottabletest::kSlotTaps)}));
}

// The first fishing table's checked-in round (taken live as above) names its six chairs and
// replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheFishingCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kFishingTable, KOLVI_FISHING_ROUND_PATH, m_Folder, {.chairs = kFishingChairs}));
}

// The banker table's round recorded live (its cards dealt and turned, the settlement shown)
// replays to its checks twice and records again to the same users, messages and checks.
TEST_F(KolviPlayerRoundReplayTest, TheBankerTablesRoundRecordedLiveReplaysToItsChecksEveryTimeAndRecordsAgainToThem)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kBankerTable, m_Folder, live));
    const auto recorded = [&](int32_t sub) {
        return std::ranges::any_of(live.recording.messages,
                                   [sub](const GameTables::RoundRecording::Message& message) { return message.sub == sub; });
    };
    EXPECT_TRUE(recorded(kBankerCardsSubId)) << "the cards were recorded";
    EXPECT_TRUE(recorded(kBankerEndSubId)) << "the round's end was recorded";
    EXPECT_TRUE(std::ranges::any_of(live.recording.users, [](const GameTables::RoundRecording::User& user) {
        return user.frame == 0 && !user.gone && user.chair == 1;
    })) << "the demo's banker sits at chair 1";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The banker table's checked-in round (taken live as above) replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheBankerTablesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kBankerTable, KOLVI_BANKER_ROUND_PATH, m_Folder, {.users = true}));
}

// The Bet15 table's round recorded live, its bets and the banker application pressed through the
// recorder, carries the four presses, the answers to them and the result show; it replays to its
// checks twice and records again to the same users, messages, gestures and checks.
TEST_F(KolviPlayerRoundReplayTest, TheBet15TablesRoundRecordedLiveWithItsPressesReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kBet15Table, m_Folder, live));
    EXPECT_EQ(live.recording.gestures.size(), 4u) << "two areas, a chip and the banker application were pressed";
    const auto count = [&](int32_t sub) {
        return std::ranges::count_if(live.recording.messages,
                                     [sub](const GameTables::RoundRecording::Message& message) { return message.sub == sub; });
    };
    EXPECT_GE(count(kBet15BetAnswerSubId), 4) << "the other player's two bets and the own two were answered";
    EXPECT_EQ(count(kBet15ResultShowSubId), 1) << "the result show was recorded";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The Bet15 table's checked-in round (taken live as above, its presses among its gestures)
// replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheBet15TablesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kBet15Table, KOLVI_BET15_ROUND_PATH, m_Folder, {.chairs = kBet15Chairs, .gestures = 4}));
}

// The landlord table's round recorded live, its call, the two fives and the play pressed through
// the recorder, carries the four presses, both call answers and the played pair; it replays to its
// checks twice and records again to the same users, messages, gestures and checks.
TEST_F(KolviPlayerRoundReplayTest, TheLandlordTablesRoundRecordedLiveWithItsPressesReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kLandlordTable, m_Folder, live));
    EXPECT_EQ(live.recording.gestures.size(), 4u) << "the call, two fives and the play were pressed";
    const auto count = [&](int32_t sub) {
        return std::ranges::count_if(live.recording.messages,
                                     [sub](const GameTables::RoundRecording::Message& message) { return message.sub == sub; });
    };
    EXPECT_EQ(count(kLandlordCallAnswerSubId), 2) << "the other player's pass and the own call were answered";
    EXPECT_EQ(count(kLandlordPlayedSubId), 2) << "the own pair and the next chair's were shown";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The landlord table's checked-in round (taken live as above, its presses among its gestures)
// replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheLandlordTablesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kLandlordTable, KOLVI_LANDLORD_ROUND_PATH, m_Folder, {.chairs = kLandlordChairs, .gestures = 4}));
}

// A room line of a recording: its main and sub id, and how often the round has it.
struct RoomLineCount
{
    int32_t main;
    int32_t sub;
    ptrdiff_t times;
};

// The room's notices and chat a private room's round recorded: the room's number and rounds, the
// vote's request, both refusals and its result; the chairs' phrase, typed text and face, and the
// refusal's comment.
constexpr int32_t kNoticeMain = GameHall::RoomClient::kNoticeMain;
constexpr RoomLineCount kLandlordPrivateRoomLines[] = {
    {kNoticeMain, 0, 1}, {kNoticeMain, 1, 1}, {kNoticeMain, 2, 2}, {kNoticeMain, 3, 1},
    {GameHall::RoomClient::kRoomMain, GameHall::RoomClient::kRoomChatSub, 4},
};

// What a recording of the private room's round holds beside its checks: the private flag, the
// room's lines, the taps and the summary.
void ExpectLandlordPrivateRoundHolds(const GameTables::RoundRecording& recording)
{
    EXPECT_TRUE(recording.privateRoom) << "the room was recorded as a private room's";
    for (const RoomLineCount& line : kLandlordPrivateRoomLines)
        EXPECT_EQ(std::ranges::count_if(recording.roomMessages,
                                        [&line](const GameTables::RoundRecording::Message& message) {
                                            return message.main == line.main && message.sub == line.sub;
                                        }),
                  line.times)
            << "room line " << line.main << "/" << line.sub;
    EXPECT_EQ(recording.gestures.size(), landlordtabletest::kLandlordPrivateTaps)
        << "the chat window and phrase list twice each, the dissolve and every round's again were pressed";
    EXPECT_EQ(std::ranges::count(recording.messages, kLandlordSummarySubId, &GameTables::RoundRecording::Message::sub), 1)
        << "the room's summary was recorded";
}

// The landlord private room's round recorded live, its chat window, phrase list, dissolve and
// agains pressed through the recorder, carries the private flag, the room's notices and chat, the
// presses and the summary; it replays to its checks twice (the room's lines handed to the room
// client again) and records again to the same users, messages, room lines, gestures and checks.
TEST_F(KolviPlayerRoundReplayTest, TheLandlordPrivateRoomsRoundRecordedLiveWithItsChatAndDissolveReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kLandlordPrivateTable, m_Folder, live));
    ExpectLandlordPrivateRoundHolds(live.recording);

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The landlord private room's checked-in round (taken live as above) holds the same and replays
// to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheLandlordPrivateRoomsCheckedInRoundReplaysToItsChecksTwice)
{
    CheckedInRound round;
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kLandlordPrivateTable, KOLVI_LANDLORD_PRIVATE_RECORDING_PATH, m_Folder,
                                                 {.chairs = kLandlordChairs, .privateRoom = true}, 2, &round));
    ExpectLandlordPrivateRoundHolds(round.recording);
}

// The third fishing table's round recorded live, its three taps pressed through the recorder,
// carries the three presses and the catch; it replays to its checks twice and records again to
// the same users, messages, gestures and checks.
TEST_F(KolviPlayerRoundReplayTest, TheThirdFishingTablesRoundRecordedLiveWithItsTapsReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kThirdFishingTable, m_Folder, live));
    EXPECT_EQ(live.recording.chairs, kThirdFishingChairs);
    EXPECT_EQ(live.recording.gestures.size(), 3u) << "the three taps were pressed";
    EXPECT_TRUE(std::ranges::any_of(live.recording.messages, [](const GameTables::RoundRecording::Message& message) {
        return message.sub == kThirdFishingCatchSubId;
    })) << "the third hit was answered with a catch";

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The third fishing table's checked-in round (taken live as above, its taps among its gestures)
// names its six chairs and replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheThirdFishingTablesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kThirdFishingTable, KOLVI_FISHING3_ROUND_PATH, m_Folder, {.chairs = kThirdFishingChairs, .gestures = 3}));
}

// The roulette table's round recorded live, its two bets pressed through the recorder, carries
// both presses, the three bets placed (the other player's and the own two answered), the number
// and the settlement; it replays to its checks twice and records again to the same users,
// messages, gestures and checks.
TEST_F(KolviPlayerRoundReplayTest, TheRouletteTablesRoundRecordedLiveWithItsBetsReplaysToItsChecksEveryTime)
{
    LiveTableRecording live;
    ASSERT_NO_FATAL_FAILURE(RecordCheckedTableRound(kRouletteTable, m_Folder, live));
    // The messages of the round, each as often as the round sends it.
    const std::tuple<int32_t, ptrdiff_t, const char*> rounds[] = {
        {kRouletteBetPlacedSubId, 3, "the other player's bet and the own two were placed"},
        {kRouletteNumberSubId, 1, "the number was recorded"},
        {kRouletteSettlementSubId, 1, "the settlement was recorded"},
    };
    for (const auto& [sub, times, what] : rounds)
        EXPECT_EQ(std::ranges::count(live.recording.messages, sub, &GameTables::RoundRecording::Message::sub), times) << what;
    EXPECT_EQ(live.recording.gestures.size(), kRouletteBets) << "both bets were pressed";
    EXPECT_EQ(live.recording.chairs, kRouletteChairs);

    ExpectReplaysToItsChecks(live.bundle, live.sandbox, live.path, live.recording.checks.size(), 2);
    ExpectRecordsAgainToTheSame(live.bundle, live.sandbox, live.path, live.recording, (m_Folder / "again.round").string());
}

// The roulette table's checked-in round (taken live as above, its bets among its gestures) names
// its six chairs and replays to its checks, twice.
TEST_F(KolviPlayerRoundReplayTest, TheRouletteTablesCheckedInRoundReplaysToItsChecksTwice)
{
    ASSERT_NO_FATAL_FAILURE(ReplayCheckedInRound(kRouletteTable, KOLVI_ROULETTE_ROUND_PATH, m_Folder, {.chairs = kRouletteChairs, .gestures = kRouletteBets}));
}

// The machine's answers of that sub id in the recording, in order.
std::vector<GameTables::RoundRecording::Message*> SlotAnswers(GameTables::RoundRecording& recording, int32_t sub)
{
    std::vector<GameTables::RoundRecording::Message*> answers;
    for (GameTables::RoundRecording::Message& message : recording.messages)
        if (message.sub == sub)
            answers.push_back(&message);
    return answers;
}

void SetSlotValue(GameTables::RoundRecording::Message& message, size_t offset, int32_t value)
{
    if (offset + sizeof(value) <= message.payload.size())
        std::memcpy(message.payload.data() + offset, &value, sizeof(value));
}

// A bad value from the machine's server put into a copy of the checked-in round, and whether
// every check must still match (a refused spin result changes nothing) or only those before its
// frame (a skipped image or a bonus round not run shows on later frames). Each such value's one
// line is the views' tests' (SlotMachine/ReelViewsTests.cpp, SlotPanelsTests.cpp): the player
// keeps the game's lines in the hall's log, which a replay does not open.
struct BadSlotValue
{
    const char* name;
    // Changes the copy; the frame of the changed or added message (-1: the round lacks it).
    int64_t (*change)(GameTables::RoundRecording& recording);
    bool allChecksMatch;
};

// Two spin results, symbol 9 in cell 4 and -1 in cell 11, handed over while the machine stands
// idle after the bet's answer.
int64_t AddBadSpinResults(GameTables::RoundRecording& recording)
{
    const std::vector<GameTables::RoundRecording::Message*> bets = SlotAnswers(recording, 61);
    if (bets.empty())
        return -1;
    const std::vector<GameTables::RoundRecording::Message*> spins = SlotAnswers(recording, kSlotSpinResultSubId);
    if (spins.empty())
        return -1;
    const GameTables::RoundRecording::Message bet = *bets.front();
    GameTables::RoundRecording::Message nine = *spins.front(), minusOne = *spins.front();
    nine.frame = minusOne.frame = bet.frame;
    constexpr size_t cells = offsetof(SlotMachine::SpinResultRecord, cells);
    SetSlotValue(nine, cells + 4 * sizeof(int32_t), 9);
    SetSlotValue(minusOne, cells + 11 * sizeof(int32_t), -1);
    const auto after = std::ranges::find(recording.messages, bet) + 1;
    recording.messages.insert(recording.messages.insert(after, minusOne), nine);
    return bet.frame;
}

int64_t BadDice(GameTables::RoundRecording& recording)
{
    const std::vector<GameTables::RoundRecording::Message*> dice = SlotAnswers(recording, 66);
    if (dice.empty())
        return -1;
    SetSlotValue(*dice.front(), offsetof(SlotMachine::DiceResultRecord, die1), 0);
    SetSlotValue(*dice.front(), offsetof(SlotMachine::DiceResultRecord, die2), 7);
    return dice.front()->frame;
}

int64_t BadHistory(GameTables::RoundRecording& recording)
{
    const std::vector<GameTables::RoundRecording::Message*> history = SlotAnswers(recording, 64);
    if (history.empty())
        return -1;
    SetSlotValue(*history.front(), offsetof(SlotMachine::DiceHistoryRecord, history) + 3 * sizeof(int32_t), 20);
    return history.front()->frame;
}

int64_t BadStopLamp(GameTables::RoundRecording& recording)
{
    const std::vector<GameTables::RoundRecording::Message*> bonus = SlotAnswers(recording, 63);
    if (bonus.empty())
        return -1;
    SetSlotValue(*bonus.front(), offsetof(SlotMachine::BonusRoundRecord, stopIndex), 24);
    return bonus.front()->frame;
}

TEST_F(KolviPlayerRoundReplayTest, TheSlotMachinesBadServerValuesChangeNothingBeforeThemAndTheMachinePlaysOn)
{
    const std::string bundle = (m_Folder / "Bundle").string();
    ASSERT_EQ(WriteTableBundle<GamesContent::kSlotGameId>(bundle), "");
    const std::string sandbox = (m_Folder / "sandbox").string();
    EXPECT_EXIT(std::_Exit(StoreTableBundles(GamesContent::kSlotGameId, bundle, sandbox)), testing::ExitedWithCode(0), "stored");
    const GameTables::RoundRecordingRead recorded = GameTables::ReadRoundRecording(KOLVI_SLOT_ROUND_PATH);
    ASSERT_EQ(recorded.error, "");
    const BadSlotValue cases[] = {
        {"spin-symbols", &AddBadSpinResults, true},
        {"dice", &BadDice, false},
        {"history", &BadHistory, false},
        {"stop-lamp", &BadStopLamp, false},
    };
    for (const BadSlotValue& bad : cases)
    {
        SCOPED_TRACE(bad.name);
        GameTables::RoundRecording changed = recorded.recording;
        const int64_t frame = bad.change(changed);
        ASSERT_GT(frame, 0) << "the round has the message";
        const ReplayRun replay = ReplayInPlayer(bundle, sandbox, Write(std::string(bad.name) + ".round", changed.ToText()));
        // The machine played the round on to its last check.
        EXPECT_NE(replay.output.find("round replay: "), std::string::npos) << replay.output;
        EXPECT_EQ(replay.output.find("round replay: the game"), std::string::npos) << replay.output;
        const std::optional<int64_t> differing = DifferingFrame(replay.output);
        if (bad.allChecksMatch)
        {
            // Credits, win, cells and reels stay; the later spins, collects and the dice play on.
            EXPECT_EQ(replay.status, 0) << replay.output;
            EXPECT_FALSE(differing) << replay.output;
        }
        else if (differing)
        {
            EXPECT_GT(*differing, frame) << "every check before the bad value matched";
        }
    }
}
} // namespace
