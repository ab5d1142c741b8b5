// The third fishing table against the scripted game server through the real room client: status,
// scene, the spawn list, the own shot and its echo, the hit and its catch, the bomb and its
// targets, the multi catch and the tide, in order; the requests byte-exact.
#include "Game/Games/Testing/GameTableFixture.h"

#include <cstring>

#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"

namespace FishingThird
{
namespace
{
using namespace GameTables::Testing;

// The script names the chair as text and the client's records as a number; both come from this
// constant, so changing it keeps them in step.
constexpr int32_t kOwnChair = 4;

class ThirdFishTableTest : public GameTableFixture
{
protected:
    ThirdFishTableTest() { RecordGameEvents<FishEventKind>(kFishEventKindCount); }
    // The scene writes 50 and 5000 into static members that outlive the test, so they are put back
    // to 10 and 1000 for whatever runs next in the same process.
    ~ThirdFishTableTest() override
    {
        FishSeatView::LargestMultiple = 1000;
        FishSeatView::MultipleStep = 10;
    }
};

TEST_F(ThirdFishTableTest, PlaysTheScriptedServerThroughTheRoomClient)
{
    const std::string chair = std::to_string(kOwnChair);
    const std::string scene = "{\"scene\":{\"record\":\"FishSceneRecord\",\"values\":" +
                              JsonObject({{"Seats", JsonObject({{"SceneIndex", "2"}})},
                                          {"Config", JsonObject({{"MultipleStep", "50"}, {"LargestMultiple", "5000"}, {"Speeds", "[7,8]"}})}}) +
                              "}}";
    const auto fish = [](int32_t id, int32_t kind) {
        return JsonObject({{"Points", "[{\"X\":100.5,\"Y\":20},{\"X\":700,\"Y\":450}]"}, {"FishId", std::to_string(id)}, {"Kind", std::to_string(kind)}});
    };
    // The list order is the order of play: a request the server must see stands before the message
    // that answers it. The echo takes its `Angle` from the request recorded as "shot" instead of a
    // literal, which is what allows the bitwise comparison further down.
    const std::string steps = Steps({
        "{\"status\":0}", scene, SendList(101, "FishSpawnRecord", {fish(11, 3), fish(12, 5)}),
        ExpectRecord(2, "FishRecord21", JsonObject({{"CannonKind", "1"}, {"Multiple", "50"}, {"BulletId", "1"}}), "shot"),
        SendRecord(104, "FishRecord33", JsonObject({{"BulletId", "1"}, {"Chair", chair}, {"Angle", "[\"from\",\"shot\",\"Angle\"]"}, {"Multiple", "50"}})),
        ExpectRecord(3, "FishRecord18", JsonObject({{"Chair", chair}, {"FishId", "11"}})),
        SendRecord(105, "FishRecord27", JsonObject({{"Chair", chair}, {"FishId", "11"}, {"Score", "100"}})),
        SendRecord(108, "FishRecord15", JsonObject({{"Chair", chair}, {"FishId", "12"}})),
        ExpectRecord(4, "FishIdList300", JsonObject({{"Chair", chair}, {"BombFishId", "12"}, {"Count", "2"}, {"FishIds", "[13,14]"}})),
        SendRecord(109, "FishPairList200", JsonObject({{"Chair", chair}, {"MainFishId", "12"}, {"Count", "2"}, {"FishIds", "[13,14]"}})),
        SendRecord(111, "FishGroup245", JsonObject({{"Formation", "2"}, {"SceneIndex", "1"}})), SendRecord(113, "Empty")});
    // The first and last characters of the steps text are cut off, so `TableScript` receives only
    // what stands between them.
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_FISHING_THIRD_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();

    const FishRecord21 shot{1, DegreesToWireAngle(-30.0f), 50, 0, 1, 0};
    const FishRecord18 hit{int16_t(kOwnChair), 11, 1, 1, 50};
    FishIdList300 bomb{int16_t(kOwnChair), 12, 2, {13, 14}};
    std::vector<int32_t> spawned;
    float echoedAngle = 0;
    // The handler plays the client's part: spawn list, then shot; echo, then hit; bomb on the own
    // chair, then its targets. Each send is the request the script expects next, so a missing
    // reply here stalls the exchange and the wait below fails.
    onEvent = [&](GameCore::GameEvent& event) {
        if (auto* list = sr::As<FishSpawnEvent>(&event))
        {
            for (const FishSpawnRecord& record : list->Records)
                spawned.push_back(record.FishId);
            game->SendFire(shot);
        }
        else if (auto* other = sr::As<FishShotEvent>(&event))
        {
            echoedAngle = other->Value.Angle;
            game->SendHit(hit);
        }
        else if (auto* caught = sr::As<FishBombEvent>(&event); caught && caught->Value.Chair == game->get_MyChair())
            game->SendBombTargets(bomb);
    };
    ASSERT_TRUE(SeatAndEnter(peer, *game, 6, kOwnChair));
    // Seven messages post an event: 101, 104, 105, 108, 109, 111 and 113. The keys are event
    // kinds, not sub ids, so they do not rise in order: the bomb and multi catch are 5 and 6, the
    // tide and its end 3 and 4.
    const std::vector<int32_t> expected{0, 1, 2, 5, 6, 3, 4};
    ASSERT_TRUE(RunFramesUntil([&] { return delivered.size() >= expected.size(); })) << ::testing::PrintToString(DeliveredKeys());
    EXPECT_EQ(DeliveredKeys(), expected);

    EXPECT_EQ(FishSeatView::MultipleStep, 50);
    EXPECT_EQ(FishSeatView::LargestMultiple, 5000);
    EXPECT_EQ(FishStage::CurrentScene, 2);
    EXPECT_EQ(FishManager::SpeedTable[1], 8);
    EXPECT_EQ(FishGameData::get_Instance().ChairCount, 6);
    EXPECT_EQ(FishGameData::get_Instance().HalfChairCount, 3);
    EXPECT_EQ(spawned, (std::vector<int32_t>{11, 12}));
    // Comparing bytes is stricter than comparing floats, which would accept 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&echoedAngle, &shot.Angle, sizeof(float)), 0) << "the shot's angle came back bit for bit";
    EXPECT_EQ(game->GetSeatName(1), u"");

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> sent{{2, HexOfRecord(shot)}, {3, HexOfRecord(hit)}, {4, HexOfRecord(bomb)}};
    EXPECT_EQ(GameRequests(headers), sent);
    // Hex digits 8 to 15 are bytes 4 to 7 of the record, where the angle sits. The quotient is
    // about 0.52356, or 0x3f06080b, and its lowest byte comes first.
    EXPECT_EQ(HexOfRecord(shot).substr(8, 8), "0b08063f") << "-30 / -57.3 as a float";
    game->Exit();
}
} // namespace
} // namespace FishingThird
