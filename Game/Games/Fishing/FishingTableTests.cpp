// Both variants of the fishing table against the scripted game server through the real room
// client: the scene applied, every message posted in order and one a frame, requests byte-exact.
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Games/Testing/RecordCatalogue.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <thread>

#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Platform/TestSupport/DemoPace.h"

namespace Fishing
{
namespace
{
using namespace GameTables::Testing;

// What the typed tests need to know of a variant. The first one's seat count is its fixed 6,
// whatever the room says.
struct FirstTable
{
    using Variant = FirstVariant;
    using Controller = GameController;
    static constexpr const char* kScene = "SceneRecord";
    static constexpr int32_t kChairs = 6;
    static constexpr int32_t kSeatCount = 6;
};
// This variant has no fixed seat count and takes the room's chairs, so both numbers are 4 and a
// change of one needs the other.
struct SecondTable
{
    using Variant = SecondVariant;
    using Controller = SecondGameController;
    static constexpr const char* kScene = "SceneRecord2";
    static constexpr int32_t kChairs = 4;
    static constexpr int32_t kSeatCount = 4;
};

// Has to exist in the smaller table of four chairs, and to differ from the other players' chairs:
// 0 in the scripted room and 1 in the demo.
constexpr int32_t kOwnChair = 2;

template<class Table>
class FishingTableTest : public GameTableFixture
{
protected:
    using Variant = typename Table::Variant;

    // The members are built before this body runs, so the player, seat and cannon can be made
    // current here, ahead of any message that acts on them.
    FishingTableTest()
    {
        FishPlayerControllerOf<Variant>::Current = player.Get();
        CannonSeatOf<Variant>::Current = seat.Get();
        player->OwnCannon = cannon;
        // A boosted cannon of another kind than the 3 expected at the end, so that the boost's end
        // shows in both fields.
        cannon->kind = 7;
        cannon->boosted = true;
        seat->SetLevel(-1);
        RecordGameEvents<FishEventId>(19);
    }
    // The server's rules set the seats' levels of the whole process: later tests shoot at the defaults.
    ~FishingTableTest() override
    {
        // The destructor's body runs before the members are released, so the process-wide pointers
        // are cleared while their objects still live.
        FishPlayerControllerOf<Variant>::Current = nullptr;
        CannonSeatOf<Variant>::Current = nullptr;
        CannonSeatOf<Variant>::LevelStep = CannonSeatOf<Variant>::kDefaultLevelStep;
        CannonSeatOf<Variant>::MaxLevel = CannonSeatOf<Variant>::kDefaultMaxLevel;
    }

    sr::Ref<PlayerControllerClassOf<Variant>> player = sr::New<PlayerControllerClassOf<Variant>>();
    sr::Ref<SeatClassOf<Variant>> seat = sr::New<SeatClassOf<Variant>>();
    sr::Ref<CannonClassOf<Variant>> cannon = sr::New<CannonClassOf<Variant>>();
};

using Tables = ::testing::Types<FirstTable, SecondTable>;
// Every TYPED_TEST below runs once for each table. The base class depends on the type parameter
// there, which is why its members are reached through this.
TYPED_TEST_SUITE(FishingTableTest, Tables);

// The script and the client drive each other: the handler answers an event with a request, the
// script expects that request and then sends the next message. A request that is never sent
// therefore stops the run before all the keys are in.
TYPED_TEST(FishingTableTest, PlaysTheScriptedServerThroughTheRoomClient)
{
    using Variant = typename TypeParam::Variant;
    constexpr size_t kinds = Variant::kKindCount;
    std::vector<int32_t> low(kinds), high(kinds), speeds(kinds);
    // Values that differ from kind to kind, so a shifted or swapped table fails. Every fifth speed
    // is 0 to reach the fallback: kind 5 gets 0 and kind 3 gets 23.
    for (size_t kind = 0; kind < kinds; ++kind)
    {
        low[kind] = int32_t(kind) + 2;
        high[kind] = int32_t(kind) * 3;
        speeds[kind] = int32_t(kind) % 5 == 0 ? 0 : 20 + int32_t(kind);
    }
    const std::string scene = "{\"scene\":{\"record\":" + Quote(TypeParam::kScene) + ",\"values\":" +
                              JsonObject({{"Seats", JsonObject({{"SceneIndex", "7"}})},
                                      {"Rules", JsonObject({{"LevelStep", "50"}, {"MaxLevel", "990"}, {"LowOdds", JsonNumbers(low)},
                                                        {"HighOdds", JsonNumbers(high)}, {"Speeds", JsonNumbers(speeds)}})}}) +
                              "}}";
    const auto fish = [](int32_t id, int32_t kind) {
        return JsonObject({{"Points", "[{\"X\":100.5,\"Y\":20},{\"X\":700,\"Y\":450}]"}, {"FishId", std::to_string(id)}, {"Kind", std::to_string(kind)}});
    };
    const std::string chair = std::to_string(kOwnChair);
    // The order matters: the status comes before the scene, and each expected request follows the
    // message that provokes it. The shot's angle isn't spelt out here; message 104 takes it from
    // the recorded shot, and the test compares the bits later.
    const std::string steps = Steps({
        "{\"status\":0}", scene, SendList(101, "FishSpawnRecord", {fish(11, 3), fish(12, 30), fish(13, 26)}),
        ExpectRecord(2, "ShotRequest", JsonObject({{"BulletKind", "1"}, {"Level", "10"}, {"LockedFishId", "0"}, {"BulletId", "1"}, {"Zero", "0"}}), "shot"),
        SendRecord(104, "FireRecord", JsonObject({{"BulletCount", "1"}, {"BulletId", "1"}, {"Chair", chair}, {"Angle", "[\"from\",\"shot\",\"Angle\"]"},
                                               {"Level", "10"}, {"Coins", "990"}})),
        ExpectRecord(3, "HitRequest", JsonObject({{"Chair", chair}, {"FishId", "11"}})),
        SendRecord(105, "CatchRecord", JsonObject({{"Chair", chair}, {"FishId", "11"}, {"Won", "100"}, {"Coins", "1090"}})),
        SendRecord(108, "ChainCatchRecord", JsonObject({{"Chair", chair}, {"FishId", "12"}, {"Won", "50"}})),
        ExpectRecord(4, "ChainKillRequest", JsonObject({{"Chair", chair}, {"StartFishId", "12"}, {"Count", "3"}, {"FishIds", "[13,14,15]"}})),
        SendRecord(109, "MultiCatchRecord", JsonObject({{"Chair", chair}, {"MainFishId", "12"}, {"Count", "3"}, {"FishIds", "[13,14,15]"}})),
        SendRecord(111, "TideRecord", JsonObject({{"Formation", "2"}, {"SceneIndex", "1"}, {"Count", "2"}})),
        SendRecord(113, "Empty"), SendRecord(107, "Empty"), SendRecord(106, "Empty"), SendRecord(129, "FlagRecord", JsonObject({{"Value", "1"}})),
        ExpectRecord(11, "Empty"),
        SendList(125, "PlayerRowRecord", {JsonObject({{"PlayerId", "1"}}), JsonObject({{"PlayerId", "2"}})}),
        SendList(121, "TableSettingRecord", {"{}", "{}", JsonObject({{"Amount", "-5"}})}),
        SendList(123, "GroupRecord", {JsonObject({{"Key", "1"}}), JsonObject({{"Key", "2"}})}),
        SendRecord(127, "PanelRightsRecord", JsonObject({{"RightA", "1"}})), SendRecord(126, "Empty")});
    // Steps gives a complete JSON array; the first and last characters, its brackets, are cut off
    // so that the steps can go into the table script's own list.
    const std::string script = this->TableScript(steps.substr(1, steps.size() - 2), kOwnChair);
    PeerProcess peer(script);
    const sr::Ref<typename TypeParam::Controller> game = GameCore::GameBase::Create<typename TypeParam::Controller>();

    // The fields are bullet kind, angle, level, locked fish, bullet id and zero, and must agree
    // with the ShotRequest in the script.
    const ShotRequest shot{1, DegreesToWireAngle(-45.0f), 10, 0, 1, 0};
    const HitRequest hit{kOwnChair, 11, 1, 1, 10};
    const std::vector<int32_t> chained{13, 14, 15};
    const ChainKillRequest chain = MakeChainKillRequest(kOwnChair, 12, chained);
    size_t spawned = 0;
    float echoedAngle = 0;
    // Spawn leads to shot, the echoed shot to a hit, the chain catch to the chain kill and the
    // toggle to the panel request. Each request is sent while its event is being delivered.
    this->onEvent = [&](GameCore::GameEvent& event) {
        if (auto* batch = sr::As<SpawnBatchEvent>(&event))
        {
            spawned = batch->Records.size();
            game->SendShot(shot);
        }
        else if (auto* other = sr::As<OtherShotEvent>(&event))
        {
            echoedAngle = other->Value.Angle;
            game->SendHit(hit);
        }
        else if (auto* chainCatch = sr::As<ChainCatchEvent>(&event); chainCatch && chainCatch->Value.Chair == game->get_MyChair())
            game->SendChainKill(chain);
        else if (sr::As<ToggleObjectEvent>(&event))
            game->RequestPanelData();
    };
    ASSERT_TRUE(this->SeatAndEnter(peer, *game, TypeParam::kChairs, kOwnChair));
    // A list message posts one event for each row: two player rows give 10 twice, three settings
    // give 17 three times, and two groups give 14 twice with 15 to close them.
    const std::vector<int32_t> expected{0, 1, 2, 5, 6, 3, 4, 8, 9, 10, 10, 17, 17, 17, 14, 14, 15, 12, 16};
    // Waits for the number of events only; the order is compared afterwards, so a wrong order
    // shows both lists and not just a timeout.
    ASSERT_TRUE(this->RunFramesUntil([&] { return this->delivered.size() >= expected.size(); })) << ::testing::PrintToString(this->DeliveredKeys());
    EXPECT_EQ(this->DeliveredKeys(), expected);

    // The scene, under status 0.
    EXPECT_EQ(game->get_TableStatus(), 0);
    EXPECT_EQ(CannonSeatOf<Variant>::LevelStep, 50);
    EXPECT_EQ(CannonSeatOf<Variant>::MaxLevel, 990);
    EXPECT_EQ(this->seat->Level, 50) << "the current seat's level was reset";
    EXPECT_EQ(FishBackgroundOf<Variant>::SceneIndex, 7);
    const FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    EXPECT_EQ(config.lowOdds, low);
    EXPECT_EQ(config.highOdds, high);
    EXPECT_EQ(config.seatCount, TypeParam::kSeatCount);
    // Follows the room's chairs and not the seat count: 6 / 2 = 3 for the first table, 4 / 2 = 2
    // for the second.
    EXPECT_EQ(config.halfChairs, TypeParam::kChairs / 2);
    const auto& table = FishManager<Variant>::SpeedTable();
    EXPECT_TRUE(std::equal(speeds.begin(), speeds.end(), table.begin()));
    // The first variant's table has 32 entries and the scene fills 27, so the last five must be 0.
    // The second's is filled completely, and the range is empty.
    EXPECT_TRUE(std::all_of(table.begin() + kinds, table.end(), [](int32_t speed) { return speed == 0; }));
    // A speed of 0 means no path speed of its own, and a kind past the table's end is treated the
    // same way and not read out of bounds.
    EXPECT_EQ(FishManager<Variant>::PathSpeedOf(5), FishManager<Variant>::kOwnFishSpeed) << "a 0 entry";
    EXPECT_EQ(FishManager<Variant>::PathSpeedOf(int32_t(table.size())), FishManager<Variant>::kOwnFishSpeed) << "a kind outside";
    EXPECT_EQ(FishManager<Variant>::PathSpeedOf(3), 23);

    EXPECT_EQ(game->GetPlayerUserId(0), GameTableFixture::kOtherUserId);
    EXPECT_EQ(game->GetPlayerUserId(kOwnChair), GameTableFixture::kUserId);
    // Nobody sits in chair 1, which must look the same as a chair asked about without a table: -1
    // and an empty name.
    EXPECT_EQ(game->GetPlayerUserId(1), -1);
    EXPECT_EQ(game->GetPlayerName(1), u"");
    // Kinds 30 and 26 lie outside the second variant's kinds, yet its batch carries them too: the
    // event holds every record received.
    EXPECT_EQ(spawned, 3u);
    // Compared as bytes because 45 / 57.3 has no exact binary value; a detour through rounded
    // decimals would change the last bits.
    EXPECT_EQ(std::memcmp(&echoedAngle, &shot.Angle, sizeof(float)), 0) << "the shot's angle came back bit for bit";
    EXPECT_EQ(this->player->TableMode, 1);
    EXPECT_EQ(this->cannon->kind, 3) << "one boost end";
    EXPECT_FALSE(this->cannon->boosted);
    EXPECT_EQ(this->log.CountContaining("Table message 106"), Variant::kLogsBoostEnd ? 1u : 0u);

    // The peer has to finish before its mismatches and headers are read, as they are complete only
    // then.
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // The complete list of table requests in order, so a request sent twice or out of turn fails
    // as well. A dash stands for an empty body.
    const std::vector<std::pair<int32_t, std::string>> sent{{2, HexOfRecord(shot)}, {3, HexOfRecord(hit)}, {4, HexOfRecord(chain)}, {11, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
    game->Exit();
}

// The demo's room server plays the variant's round file on the test's clock: the scene, batches of
// five fish of cycling kinds with a group in every fifth, the other player's shots from its ledger,
// the own shot echoed with its identifier, angle bits and level and its stake off the ledger, and
// of three hits only the third answered, paying five times the level onto the ledger.
TYPED_TEST(FishingTableTest, TheDemoPlaysItsRoundFileEchoesShotsAndPaysEveryThirdHitFromTheLedger)
{
    using Variant = typename TypeParam::Variant;
    constexpr int32_t kDemoGuest = 10001;
    constexpr int64_t kDemoGold = 123456789;
    constexpr int32_t kLevel = 10;
    // The room's game id decides which variant's round the demo plays, so it must match the
    // controller created below.
    const int32_t gameId = std::is_same_v<Variant, FirstVariant> ? 109 : 110;
    PeerProcess peer(GamePlatform::PacedDemoScript());
    ASSERT_TRUE(this->SeatInRoom(peer.Port("room"), gameId, kDemoGuest, 6, kOwnChair));
    const sr::Ref<typename TypeParam::Controller> game = GameCore::GameBase::Create<typename TypeParam::Controller>();
    const ShotRequest shot{1, DegreesToWireAngle(30.0f), kLevel, 0, 7, 0};
    const HitRequest hit{kOwnChair, 3, 1, 7, kLevel};
    // Copies: an event gives its records back once delivered.
    std::vector<std::vector<FishSpawnRecord>> batches;
    std::vector<FireRecord> ownShots, otherShots;
    std::vector<CatchRecord> catches;
    this->onEvent = [&](GameCore::GameEvent& event) {
        if (auto* batch = sr::As<SpawnBatchEvent>(&event))
        {
            batches.push_back(batch->Records);
            // Only the first batch fires. The later checks of one own shot, one stake and one
            // catch rest on this.
            if (batches.size() == 1)
                game->SendShot(shot);
        }
        else if (auto* fired = sr::As<OtherShotEvent>(&event))
        {
            (fired->Value.Chair == kOwnChair ? ownShots : otherShots).push_back(fired->Value);
            // The server sends the player's own shot back as the same event as another player's;
            // only the chair tells them apart. The hits wait for this echo, and sending three
            // reaches the one that is answered.
            if (fired->Value.Chair == kOwnChair)
                for (int32_t i = 0; i < 3; ++i)
                    game->SendHit(hit);
        }
        else if (auto* caught = sr::As<CatchEvent>(&event))
            catches.push_back(caught->Value);
    };
    game->Enter();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    int64_t frame = 0;
    ASSERT_TRUE(this->RunFramesUntil([&] {
        // Each frame tells the demo how far its clock has come, so the round advances with the
        // frames and not with real time. The short sleep gives the peer process time to answer.
        GamePlatform::SendDemoPace(*room, ++frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return batches.size() >= 5 && !catches.empty();
    }, std::chrono::seconds(60))) << batches.size() << " batches, " << catches.size() << " catches";

    EXPECT_EQ(CannonSeatOf<Variant>::LevelStep, 10);
    EXPECT_EQ(CannonSeatOf<Variant>::MaxLevel, 1000);
    EXPECT_EQ(FishBackgroundOf<Variant>::SceneIndex, 0);
    EXPECT_GT(FishManager<Variant>::PathSpeedOf(0), 0) << "every kind's speed";
    std::set<int32_t> kinds;
    // More than five batches may have come by the time the catch does; only the first five are
    // checked.
    for (size_t b = 0; b < 5; ++b)
    {
        ASSERT_EQ(batches[b].size(), 5u) << b;
        for (const FishSpawnRecord& record : batches[b])
        {
            // The group kind needs its own rule: the first variant's 30 is well past its 27 kinds
            // but still valid.
            EXPECT_TRUE(IsFishKind<Variant>(record.Kind)) << record.Kind;
            kinds.insert(record.Kind);
        }
    }
    // The plus makes a plain value of the packed field, since the check takes its arguments by
    // reference.
    EXPECT_EQ(+batches[4][0].Kind, Variant::kGroupKind) << "a group in the fifth batch";
    // Five batches of five make 25 fish, so at least 20 kinds among them leaves room for a few
    // repeats.
    EXPECT_GE(kinds.size(), 20u) << "the kinds cycle";

    ASSERT_EQ(ownShots.size(), 1u);
    EXPECT_EQ(+ownShots[0].BulletId, 7);
    EXPECT_EQ(std::memcmp(&ownShots[0].Angle, &shot.Angle, sizeof(float)), 0) << "the angle's bits";
    EXPECT_EQ(+ownShots[0].Level, kLevel);
    // 123456789 - 10 = 123456779: the stake is already off when the shot comes back.
    EXPECT_EQ(+ownShots[0].Coins, kDemoGold - kLevel) << "the stake off the ledger";
    ASSERT_FALSE(otherShots.empty());
    EXPECT_EQ(+otherShots[0].Chair, 1);
    EXPECT_EQ(+otherShots[0].Coins, kDemoGold);
    ASSERT_EQ(catches.size(), 1u) << "only the third hit is answered";
    EXPECT_EQ(+catches[0].Chair, kOwnChair);
    EXPECT_EQ(+catches[0].FishId, 3);
    EXPECT_EQ(+catches[0].Won, 5 * kLevel);
    // One stake paid and one win received: 123456789 - 10 + 50 = 123456829. The two unanswered
    // hits leave the ledger alone.
    EXPECT_EQ(+catches[0].Coins, kDemoGold - kLevel + 5 * kLevel);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    game->Exit();
}

// 30 s into the first table's demo round, right after its 16th batch, the other player catches the
// two batches before at once (the 15th's first fish the main one), paid onto its ledger, which its
// next shot's coins carry.
using FirstFishingTableTest = FishingTableTest<FirstTable>;
// Plays on without firing, so the other player's ledger changes only by what the demo does. The
// batches are kept from the start, as the catch is checked against their ids.
TEST_F(FirstFishingTableTest, TheDemosOtherPlayerCatchesTwoBatchesAtOnceThirtySecondsInOntoItsLedger)
{
    constexpr int32_t kDemoGuest = 10001;
    constexpr int64_t kDemoGold = 123456789;
    PeerProcess peer(GamePlatform::PacedDemoScript());
    ASSERT_TRUE(this->SeatInRoom(peer.Port("room"), 109, kDemoGuest, 6, kOwnChair));
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    std::vector<std::vector<FishSpawnRecord>> batches;
    std::vector<MultiCatchRecord> multi;
    size_t batchesAtCatch = 0;
    int64_t frameAtCatch = 0, frame = 0;
    std::optional<FireRecord> shotAfter;
    // Keeps the first multi-catch, with the batch count and frame at that moment, and then the
    // first shot after it. This test sends no shot of its own, so that shot is the other player's.
    this->onEvent = [&](GameCore::GameEvent& event) {
        if (auto* batch = sr::As<SpawnBatchEvent>(&event))
            batches.push_back(batch->Records);
        else if (auto* caught = sr::As<MultiCatchEvent>(&event); caught && multi.empty())
        {
            multi.push_back(caught->Value);
            batchesAtCatch = batches.size();
            frameAtCatch = frame;
        }
        else if (auto* fired = sr::As<OtherShotEvent>(&event); fired && !multi.empty() && !shotAfter)
            shotAfter = fired->Value;
    };
    game->Enter();
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    ASSERT_TRUE(this->RunFramesUntil([&] {
        GamePlatform::SendDemoPace(*room, ++frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return shotAfter.has_value();
    }, std::chrono::seconds(120))) << batches.size() << " batches, " << multi.size() << " multi-catches";

    ASSERT_EQ(batchesAtCatch, 16u);
    // At 60 frames a second 30 s are 1800 frames; the 120 allowed either way are two seconds for
    // messages under way.
    EXPECT_NEAR(double(frameAtCatch), 30.0 * 60, 120.0) << "30 s of the round's clock";
    const MultiCatchRecord caught = multi[0];
    EXPECT_EQ(+caught.Chair, 1);
    EXPECT_EQ(+caught.MainFishId, +batches[14][0].FishId);
    // Two batches of five make ten fish, and the main one has its own field, which leaves nine in
    // the list.
    ASSERT_EQ(+caught.Count, 9);
    std::vector<int32_t> expected;
    // Indices 13 and 14 are the 14th and 15th batches. The list keeps the order in which they
    // spawned, with the main fish, first of the 15th, left out.
    for (const size_t b : {13u, 14u})
        for (const FishSpawnRecord& record : batches[b])
            if (record.FishId != caught.MainFishId)
                expected.push_back(record.FishId);
    EXPECT_EQ(std::vector<int32_t>(caught.FishIds, caught.FishIds + 9), expected);
    // The win is the main fish's coins and those of the nine others, added up in 64 bits like the
    // ledger.
    int64_t won = caught.MainCoins;
    for (int32_t i = 0; i < 9; ++i)
        won += caught.FishCoins[i];
    EXPECT_GT(+caught.MainCoins, 0);
    EXPECT_EQ(+caught.Coins, kDemoGold + won) << "paid onto the ledger";
    EXPECT_EQ(+shotAfter->Chair, 1);
    // The same sum as at the catch: the win stays on the ledger, and no stake has come off it in
    // the shot's coins.
    EXPECT_EQ(+shotAfter->Coins, kDemoGold + won) << "the ledger keeps it";
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    game->Exit();
}
} // namespace
} // namespace Fishing
