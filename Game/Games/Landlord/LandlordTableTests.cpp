// A landlord hand against the scripted game server through the real room client: the scene, the
// deal, the calls, the bottom cards, the plays and passes, the result and the room summary posted
// in order one a frame, the played rounds after them, and every request byte-exact (the plays
// made by the auto play).
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Games/Testing/RecordCatalogue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/TestSupport/DemoPace.h"

namespace Landlord
{
namespace
{
using namespace GameTables::Testing;

constexpr int32_t kTableOwnChair = 1;

class LandlordTableTest : public GameTableFixture
{
protected:
    LandlordTableTest()
    {
        logic.CardTypeMask = CardLogic::kAllRules;
        RecordGameEvents<LandlordEventId>(35);
        m_Rounds = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
            delivered.push_back({int32_t(sr::Unbox<GameCore::EventId>(event->GetKey().Get())), frame});
        });
        Bus()->AddPersistentListener(GameCore::EventKey(GameCore::EventId::PlayedRounds).Get(), m_Rounds.Get());
    }

    static CardLogic& FreshLogic()
    {
        CardLogic::StoreInstance(std::make_unique<CardLogic>());
        return CardLogic::get_Instance();
    }
    CardLogic& logic = FreshLogic();

private:
    sr::Ref<GameCore::EventCallback> m_Rounds;
};

TEST_F(LandlordTableTest, AHandPlaysAgainstTheScriptedServer)
{
    const std::string chair = std::to_string(kTableOwnChair);
    const std::string steps = Steps({
        "{\"status\":0}", "{\"scene\":{\"record\":\"TableSceneRecord0\",\"values\":{\"ReadySeconds\":15,\"CardTypeMask\":2097151}}}",
        ExpectRecord(1, "Empty"), ExpectRecord(1, "LandlordRequest1", "{\"One\":1,\"Value\":1,\"Chair\":" + chair + ",\"Zero\":0}"),
        ExpectRecord(72, "LandlordRecord72", "{\"Chair\":" + chair + ",\"Count\":0,\"Shown\":3,\"Value\":0}"),
        ExpectRecord(4, "RoomTalkRecord", "{}", "", 150),
        SendRecord(51, "LandlordRecord51", "{\"ChairChoices\":[0,1,0]}"),
        SendRecord(55, "LandlordRecord55", "{\"ChairCounts\":[17,17,17]}"),
        SendRecord(56, "LandlordRecord56", "{\"Counts\":[17,17,17]}"),
        SendRecord(61, "LandlordRecord61", "{\"Chair\":" + chair + "}"),
        ExpectRecord(61, "LandlordRecord61", "{\"Chair\":" + chair + ",\"Kind\":0,\"Value\":2}"),
        SendRecord(62, "LandlordRecord61", "{\"Chair\":" + chair + ",\"Value\":2}"), SendRecord(65, "LandlordRecord61"),
        SendRecord(67, "LandlordRecord67", "{\"LandlordChair\":" + chair + ",\"BottomCount\":3,\"BottomCards\":[3,19,35]}"),
        SendRecord(68, "LandlordRecord68", "{\"Flag\":" + chair + "}"),
        ExpectRecord(68, "LandlordRecord68", "{\"Flag\":" + chair + ",\"Value\":1}"),
        SendRecord(69, "LandlordRecord68", "{\"Flag\":" + chair + ",\"Value\":1}"), SendRecord(71, "LandlordRecord68"),
        SendRecord(76, "LandlordRecord76", "{\"Chair\":" + chair + "}"),
        SendRecord(78, "LandlordRecord77", "{\"NextChair\":" + chair + ",\"Count\":1,\"Chair\":0,\"Cards\":[1]}"),
        ExpectRecord(77, "LandlordRequest77", "{\"Count\":3,\"Cards\":[3,19,35]}"),
        SendRecord(77, "LandlordRecord77", "{\"NextChair\":2}"), SendRecord(82, "LandlordRecord82"),
        ExpectRecord(77, "LandlordRequest77", "{\"Count\":0}"),
        SendRecord(91, "LandlordRecord91", "{\"Chair\":" + chair + ",\"On\":1}"),
        ExpectRecord(77, "LandlordRequest77", "{\"Count\":1,\"Cards\":[7]}"),
        ExpectRecord(91, "LandlordRecord91", "{\"Chair\":" + chair + ",\"On\":0}"),
        SendRecord(84, "LandlordRecord84", "{\"ChairResults\":[-20,40,-20]}"),
        SendList(98, "LandlordRecord98", {"{\"Total\":5}", "{\"Total\":-5}"}),
        SendRecord(99, "PlayedRoundsRecord", "{\"Bytes\":[1,0,0,0]}")});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kTableOwnChair, KOLVI_LANDLORD_RECORDS));
    const sr::Ref<GameController> game = GameController::Instance();

    const LandlordMsg61 call{uint8_t(kTableOwnChair), 0, 2};
    const LandlordMsg68 answer{uint8_t(kTableOwnChair), 1};
    const HandShownInfo shown = MakeShowHandRequest(uint8_t(kTableOwnChair), 3);
    const uint8_t played[] = {0x03, 0x13, 0x23};
    const uint8_t hinted[] = {0x07};
    const AutoPlayRequest autoOff{uint8_t(kTableOwnChair), 0};
    int64_t scenes = 0, summaryEntries = -1;
    bool offTurnActed = true;
    onEvent = [&](GameCore::GameEvent& event) {
        if (sr::As<IdleSceneEvent>(&event))
        {
            ++scenes;
            game->SendValue1(0);
            game->SendValue1(1);
            game->SendShowHand(shown);
            game->SendRoomTalk(RoomTalkRecord{});
        }
        else if (sr::As<CallTurnEvent>(&event))
            game->SendMsg61(call);
        else if (sr::As<FlagValueEvent>(&event))
            game->SendMsg68(answer);
        else if (auto* play = sr::As<PlayedEvent>(&event))
        {
            // Off the own turn the auto play sends nothing; on it, leading, it plays the hint:
            // every card of the hand's lowest value.
            logic.TurnChair = 0;
            offTurnActed = logic.AutoPlay();
            logic.TurnChair = uint8_t(play->Value.NextChair);
            logic.LastPlayCount = 0;
            logic.Hands[kTableOwnChair] = {0x0D, 0x07, 0x03, 0x13, 0x23};
            logic.CardCounts[kTableOwnChair] = 5;
            EXPECT_TRUE(logic.AutoPlay());
            EXPECT_EQ(logic.TurnChair, CardLogic::kNoTurn);
        }
        else if (sr::As<NewLeadEvent>(&event))
        {
            // Against a play, without auto play: a pass.
            logic.TurnChair = uint8_t(kTableOwnChair);
            logic.LastPlayCount = 1;
            logic.LastPlayCards[0] = 0x01;
            logic.MyAutoPlay = false;
            EXPECT_TRUE(logic.AutoPlay());
        }
        else if (auto* autoPlay = sr::As<AutoPlayEvent>(&event); autoPlay && autoPlay->Value.Chair == kTableOwnChair)
        {
            // In auto play against a play: the hint, the lowest single above it.
            logic.TurnChair = uint8_t(kTableOwnChair);
            logic.MyAutoPlay = true;
            logic.LastPlayCards[0] = 0x02;
            EXPECT_TRUE(logic.AutoPlay());
            game->SendAutoPlay(autoOff);
        }
        else if (auto* summary = sr::As<RoomSummaryEvent>(&event))
            summaryEntries = int64_t(summary->Records.size());
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 3, kTableOwnChair));
    const std::vector<int32_t> expected{29, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 17, 16, 20, 28, 22, 34,
                                        int32_t(GameCore::EventId::PlayedRounds)};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);
    EXPECT_EQ(scenes, 1);
    EXPECT_FALSE(offTurnActed);
    EXPECT_EQ(summaryEntries, 2);
    EXPECT_EQ(game->OwnChair(), kTableOwnChair);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    std::vector<std::tuple<int32_t, int32_t, std::string>> requests;
    for (const PeerProcess::Header& header : headers)
        if (header.fields[1] == GameCore::GameBase::kGameMainId || header.fields[1] == GameController::kRoomMainId)
            requests.emplace_back(header.fields[1], header.fields[2], header.payloadHex);
    const std::vector<std::tuple<int32_t, int32_t, std::string>> sent{
        {180, 1, "-"},
        {180, 1, HexOfRecord(LandlordMsg1{1, 1, uint8_t(kTableOwnChair), 0})},
        {180, 72, HexOfRecord(shown)},
        {150, 4, HexOfRecord(RoomTalkRecord{})},
        {180, 61, HexOfRecord(call)},
        {180, 68, HexOfRecord(answer)},
        {180, 77, HexOfRecord(MakePlayRequest(played))},
        {180, 77, HexOfRecord(MakePlayRequest({}))},
        {180, 77, HexOfRecord(MakePlayRequest(hinted))},
        {180, 91, HexOfRecord(autoOff)}};
    EXPECT_EQ(requests, sent);
    game->Exit();
}
// A game server's record step may carry the header's parameter: the room's sit notice with its
// 50 seats the other player at chair 2, the same notice without it (0) is no sit and leaves him
// there (in the room's list, which the notice without it would have moved back to chair 0); the
// lead after them shows both were handled.
TEST_F(LandlordTableTest, ARecordStepsHeaderParameterMakesTheRoomsSitNotice)
{
    const auto seatNotice = [](int32_t chair, const std::string& param) {
        return "{\"send_record\":{\"main\":102,\"sub\":2," + param + "\"record\":\"RoomSeatNotice\",\"values\":{\"UserId\":" +
               std::to_string(kOtherUserId) + ",\"Table\":" + std::to_string(kTable) + ",\"Chair\":" + std::to_string(chair) +
               ",\"Status\":2}}}";
    };
    const std::string steps = Steps({"{\"status\":0}", "{\"scene\":{\"record\":\"TableSceneRecord0\",\"values\":{\"ReadySeconds\":15}}}",
                                     seatNotice(2, "\"param\":50,"), seatNotice(0, ""),
                                     SendRecord(76, "LandlordRecord76", "{\"Chair\":" + std::to_string(kTableOwnChair) + "}")});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kTableOwnChair, KOLVI_LANDLORD_RECORDS));
    const sr::Ref<GameController> game = GameController::Instance();
    bool led = false;
    onEvent = [&](GameCore::GameEvent& event) { led = led || sr::As<LeadEvent>(&event) != nullptr; };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 3, kTableOwnChair));
    ASSERT_TRUE(RunFramesUntil([&] { return led; })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(game->GetChairUserId(2), kOtherUserId);
    EXPECT_EQ(int32_t(GameCore::UserList::get_Instance()->GetUser(kOtherUserId)->get_ChairId()), 2);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    game->Exit();
}
// The demo's room plays the table's round file on the test's clock: a third player enters the room
// (101/1) and sits down at the guest's table, chair 2 (102/2 with the sit parameter), so the game
// seats him by name; after the guest's pair and the next chair's turn, the room's notice of the
// guest's values carries his reward of 500 gold (103/22: user, amount, 0 for gold), the notice
// the table's info bar shows.
TEST_F(LandlordTableTest, TheDemoRoomSendsTheGuestsRewardAfterThePlays)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int32_t kLandlordGameId = 104;
    constexpr int32_t kDemoChair = 0;
    constexpr int32_t kThirdPlayer = 10003;
    constexpr int32_t kThirdChair = 2;
    PeerProcess peer(GamePlatform::PacedDemoScript());
    ASSERT_TRUE(SeatInRoom(peer.Port("room"), kLandlordGameId, kDemoGuest, 3, kDemoChair));
    const sr::Ref<GameController> game = GameController::Instance();
    onEvent = [&](GameCore::GameEvent& event) {
        if (auto* turn = sr::As<CallTurnEvent>(&event); turn && turn->Value.Chair == kDemoChair)
            game->SendMsg61(LandlordMsg61{uint8_t(kDemoChair), 0, 1});
        else if (sr::As<LeadEvent>(&event))
            game->SendPlay(MakePlayRequest(std::array<uint8_t, 2>{0x05, 0x15}));
    };
    std::vector<std::vector<int64_t>> rewards;
    const sr::Ref<GameCore::EventCallback> heard = GameCore::EventCallback::FromLambda([&](sr::Ref<GameCore::GameEvent> event) {
        if (const auto* notice = sr::As<GameHall::TableNoticeEEvent>(event.Get()))
            rewards.push_back(notice->Values);
    });
    Bus()->AddPersistentListener(GameCore::EventKey(GameCore::EventId::RoomUserValues).Get(), heard.Get());
    game->Enter();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    int64_t frame = 0;
    ASSERT_TRUE(RunFramesUntil([&] {
        GamePlatform::SendDemoPace(*room, ++frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return !rewards.empty();
    }, std::chrono::seconds(60))) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(rewards, (std::vector<std::vector<int64_t>>{{kDemoGuest, 500, 0}}));
    EXPECT_EQ(game->GetChairUserId(kThirdChair), kThirdPlayer);
    EXPECT_EQ(game->FindChairByUserId(kThirdPlayer), kThirdChair);
    const sr::Ref<GameCore::IUserInfo> third = GameCore::UserList::get_Instance()->GetUser(kThirdPlayer);
    ASSERT_TRUE(third);
    EXPECT_EQ(GameCore::Utf8(third->get_NickName().Get()), "Player03");
    EXPECT_EQ(int32_t(third->get_TableId()), GameTables::Testing::TableSession::kTable);
    EXPECT_EQ(int32_t(third->get_ChairId()), kThirdChair);
    // Before it: the deal's start, a choice, the own pair and the two other chairs' (the turn
    // passing after the first two), and the game end.
    const std::vector<int32_t> keys = DeliveredKeys();
    const auto count = [&keys](LandlordEventId key) { return std::count(keys.begin(), keys.end(), int32_t(key)); };
    EXPECT_EQ(count(LandlordEventId::HandStart), 1);
    EXPECT_EQ(count(LandlordEventId::ThirdHandShown), 1);
    EXPECT_EQ(count(LandlordEventId::Played), 3);
    EXPECT_EQ(count(LandlordEventId::TurnPassed), 2);
    EXPECT_EQ(count(LandlordEventId::HandResult), 1);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), int32_t(LandlordEventId::HandStart)) -
                  std::find(keys.begin(), keys.end(), int32_t(LandlordEventId::Deal)),
              -1)
        << "the deal's start comes just before its cards";
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    game->Exit();
}
} // namespace
} // namespace Landlord
