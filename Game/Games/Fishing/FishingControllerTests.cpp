// The fishing records against the peer's catalogue, and the controller's message switch and scene
// on their own: the size rule, the messages that post nothing, the scene's status and variant.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Fishing
{
namespace
{
// Compares by name the sizeof of each packed record with the size the catalogue gives it, so a
// field added, dropped or resized on one side fails here before it shifts every later field of a
// message.
TEST(FishRecordsTest, EveryRecordHasTheCataloguesSize)
{
    const std::map<std::string, size_t> sizes = GameTables::Testing::CatalogueRecordSizes(KOLVI_FISHING_RECORDS);
    // Names ending in 2 are the second variant's. Only the scene and the panel block are listed
    // twice, because their sizes depend on the variant; the other records serve both tables.
    const std::pair<const char*, size_t> records[] = {
        {"FishSpawnRecord", sizeof(FishSpawnRecord)}, {"BurstSpawnRecord", sizeof(BurstSpawnRecord)},
        {"FireRecord", sizeof(FireRecord)}, {"CatchRecord", sizeof(CatchRecord)}, {"ChainCatchRecord", sizeof(ChainCatchRecord)},
        {"MultiCatchRecord", sizeof(MultiCatchRecord)}, {"TideRecord", sizeof(TideRecord)},
        {"PanelNoticeRecord", sizeof(PanelNoticeRecord)}, {"NoticeRecord", sizeof(NoticeRecord)},
        {"TableSettingRecord", sizeof(TableSettingRecord)}, {"GroupRecord", sizeof(GroupRecord)},
        {"PlayerRowRecord", sizeof(PlayerRowRecord)}, {"PanelRightsRecord", sizeof(PanelRightsRecord)},
        {"FlagRecord", sizeof(FlagRecord)}, {"SceneRecord", sizeof(GameController::Scene)},
        {"SceneRecord2", sizeof(SecondGameController::Scene)}, {"PanelBlockRecord", sizeof(GameController::PanelBlock)},
        {"PanelBlockRecord2", sizeof(SecondGameController::PanelBlock)}, {"ShotRequest", sizeof(ShotRequest)},
        {"HitRequest", sizeof(HitRequest)}, {"ChainKillRequest", sizeof(ChainKillRequest)},
        {"ResultChoiceRequest", sizeof(ResultChoiceRequest)}, {"GroupRequest", sizeof(GroupRequest)},
        {"EntryChoiceRequest", sizeof(EntryChoiceRequest)}};
    for (const auto& [name, size] : records)
    {
        // An assertion, not an expectation: at() throws on a name the catalogue lacks, whereas
        // this stops with the name printed.
        ASSERT_TRUE(sizes.contains(name)) << name;
        EXPECT_EQ(sizes.at(name), size) << name;
    }
    // Pinned as numbers too, since a record and its catalogue entry could change together. The
    // variants' sizes must differ, because the size rule is what tells their scenes apart.
    EXPECT_EQ(sizeof(GameController::Scene), 1171u);
    EXPECT_EQ(sizeof(SecondGameController::Scene), 1123u);
}

TEST(FishRecordsTest, AWireAngleOfOneIsAShotAtMinus57Point3Degrees)
{
    std::array<uint8_t, sizeof(FireRecord)> bytes{};
    const float one = 1.0f;
    // The angle's bits go straight to byte 12 of an otherwise zero record, so the check covers the
    // field's offset as well as the conversion.
    std::memcpy(bytes.data() + 12, &one, sizeof one);
    const auto record = GamePlatform::MessageSerializer::BytesToStruct<FireRecord>(bytes);
    ASSERT_TRUE(record);
    // One wire unit is 57.3 degrees with the sign turned round. The factor is the rounded 57.3 and
    // not 180 / pi (57.2958), a difference this comparison would notice; the way back must use the
    // same factor.
    EXPECT_FLOAT_EQ(WireAngleToDegrees(record->Angle), -57.3f);
    EXPECT_FLOAT_EQ(DegreesToWireAngle(-57.3f), 1.0f);
}

TEST(FishRecordsTest, AChainRequestCarriesAllThreeHundredEntriesAndCutsLongerLists)
{
    const std::vector<int32_t> three{7, 8, 9};
    const ChainKillRequest request = MakeChainKillRequest(2, 5, three);
    const GamePlatform::Bytes bytes = GamePlatform::MessageSerializer::StructToBytes(request);
    // A head of 10 bytes and 300 ids of 4 bytes: 10 + 1200 = 1210. The request has its full length
    // however few ids are filled in.
    ASSERT_EQ(bytes.size(), 1210u);
    // Packed fields are read into values: a check takes its arguments by reference.
    const int32_t count = request.Count, third = request.FishIds[2];
    EXPECT_EQ(count, 3);
    EXPECT_EQ(third, 9);
    // Skips the 10-byte head and the three ids given (12 bytes); unused entries must go out as
    // zeros and not as leftover memory.
    EXPECT_TRUE(std::all_of(bytes.begin() + 10 + 12, bytes.end(), [](uint8_t byte) { return byte == 0; })) << "the last 297 are 0";

    // One id more than the array holds. Count must be cut along with the list, or it would promise
    // an entry the record doesn't have.
    const std::vector<int32_t> many(301, 4);
    const int32_t cut = MakeChainKillRequest(2, 5, many).Count;
    EXPECT_EQ(cut, 300);
}

// Keeps one test's scene from reaching the next: the saved members copy both variants' odds and
// speeds before the test body runs, and the destructor puts them back.
class FishControllerTest : public GameTables::Testing::GameBusTest<FishEventId>
{
protected:
    FishControllerTest() : GameBusTest(19) {}
    // An applied scene sets the seats' levels, the background, the odds and the speed table of the whole
    // process: later tests shoot at the defaults.
    ~FishControllerTest() override
    {
        Restore<FirstVariant>(m_First);
        Restore<SecondVariant>(m_Second);
    }

private:
    template<class Variant>
    struct Saved
    {
        // These initialisers run when the fixture is built, so they hold copies of the tables as
        // they were before the test, not references to the live ones.
        std::vector<int32_t> lowOdds = FishConfig<Variant>::Instance().lowOdds;
        std::vector<int32_t> highOdds = FishConfig<Variant>::Instance().highOdds;
        std::array<int32_t, Variant::kSpeedTableSize> speeds = FishManager<Variant>::SpeedTable();
    };
    template<class Variant>
    static void Restore(const Saved<Variant>& saved)
    {
        // The levels and the scene index go back to fixed defaults, while the odds and speeds go
        // back to the saved copies. A new process-wide value set by a scene needs a line here as
        // well.
        CannonSeatOf<Variant>::LevelStep = CannonSeatOf<Variant>::kDefaultLevelStep;
        CannonSeatOf<Variant>::MaxLevel = CannonSeatOf<Variant>::kDefaultMaxLevel;
        FishBackgroundOf<Variant>::SceneIndex = -1;
        FishConfig<Variant>::Instance().lowOdds = saved.lowOdds;
        FishConfig<Variant>::Instance().highOdds = saved.highOdds;
        FishManager<Variant>::SetSpeedTable(saved.speeds);
    }
    const Saved<FirstVariant> m_First;
    const Saved<SecondVariant> m_Second;
};

TEST_F(FishControllerTest, BadPayloadsPostNothingAndLogTheirLines)
{
    struct Case
    {
        int32_t subId;
        size_t length;
        size_t errorLines; // the sub id's own line and the size rule's
    };
    // Most sub ids come with a payload one byte short and one byte long, for example 2024 and 2026
    // around 2025. Lists are given lengths that are no whole number of records: 75 and 151 for
    // records of 76 bytes, 53 and 56 for records of 17. The rows with 0 lines are sub ids that
    // must stay silent.
    const Case cases[] = {
        {102, 2024, 2}, {102, 2026, 2}, {104, 32, 1}, {104, 34, 1}, {105, 26, 1}, {105, 28, 1}, {108, 14, 2}, {108, 16, 2},
        {109, 1625, 1}, {109, 1627, 1}, {111, 2011, 1}, {111, 2013, 1}, {112, 8, 2}, {112, 10, 2}, {115, 405, 2}, {115, 407, 2},
        {127, 1, 2}, {127, 3, 2}, {128, 1619, 2}, {128, 1621, 2}, {129, 0, 2}, {129, 2, 2}, {125, 73, 2}, {125, 75, 2},
        {123, 39, 2}, {123, 41, 2}, {121, 16, 2}, {121, 18, 2}, {101, 75, 1}, {101, 151, 1}, {121, 53, 2}, {121, 56, 2},
        {100, 0, 1}, {110, 0, 1}, {114, 0, 1}, {120, 0, 1}, {103, 0, 0}, {116, 0, 0}, {117, 4, 0}, {118, 0, 0}, {119, 0, 0},
        {122, 0, 0}, {124, 9, 0}, {99, 0, 0}, {130, 0, 0}};
    // Made current so that the check after the loop has a player whose TableMode a wrongly
    // accepted 129 would change.
    const sr::Ref<FishPlayerController> player = sr::New<FishPlayerController>();
    FishPlayerControllerOf<FirstVariant>::Current = player.Get();
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    for (const Case& c : cases)
    {
        const size_t before = Errors();
        const std::vector<uint8_t> payload(c.length, 0x5A);
        game->OnMessage(payload, c.subId);
        EXPECT_EQ(Errors() - before, c.errorLines) << c.subId << " of " << c.length;
        // The bus is not updated in this loop, so an event posted by one case would stay queued
        // and be seen here.
        EXPECT_EQ(bus->QueuedCount(), 0) << c.subId << " of " << c.length;
    }
    EXPECT_EQ(player->TableMode, 0);
    // Current is process-wide and the player belongs to this test, so it is cleared before the
    // local reference ends.
    FishPlayerControllerOf<FirstVariant>::Current = nullptr;
}

TEST_F(FishControllerTest, AnEmptyGroupListEndsTheGroupsAndTwoGroupsComeFirst)
{
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    game->OnMessage({}, 123);
    // An empty payload is a valid list of no groups: the closing event 15 is still posted, with no
    // 14 before it.
    EXPECT_EQ(DeliveredKeys(), std::vector<int32_t>{15});
    // Two records of 40 bytes. The keys expected below don't repeat the earlier 15, because
    // DeliveredKeys gives what came since it was last asked.
    const std::vector<uint8_t> two(80, 0);
    game->OnMessage(two, 123);
    EXPECT_EQ(DeliveredKeys(), (std::vector<int32_t>{14, 14, 15}));
}

TEST_F(FishControllerTest, ASpawnBatchIsEmptyAfterDelivery)
{
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    std::vector<uint8_t> bytes(76 * 2, 0);
    // The id is a little-endian int32 at offset 40, so this one byte makes it 9.
    bytes[40] = 9; // the first fish's id
    game->OnMessage(bytes, 101);
    ASSERT_EQ(bus->QueuedCount(), 1);
    sr::Ref<SpawnBatchEvent> seen;
    size_t countWhileDelivered = 0;
    // The size has to be taken inside the callback, while the records are there. The callback also
    // keeps a reference to the event, so that it can be looked at after delivery.
    const sr::Ref<GameCore::EventCallback> keep = GameCore::EventCallback::FromLambda([&](sr::Ref<GameCore::GameEvent> event) {
        seen = sr::Ref<SpawnBatchEvent>(sr::As<SpawnBatchEvent>(event.Get()));
        countWhileDelivered = seen->Records.size();
        const int32_t firstId = seen->Records[0].FishId;
        EXPECT_EQ(firstId, 9);
    });
    bus->AddListener(GameCore::EventKey(FishEventId::SpawnBatch).Get(), keep.Get());
    bus->Update();
    EXPECT_EQ(countWhileDelivered, 2u);
    ASSERT_TRUE(seen);
    // The event object outlives its delivery but its records don't: a listener that needs them
    // later must copy them.
    EXPECT_TRUE(seen->Records.empty());
}

TEST_F(FishControllerTest, RequestsWithoutARoomConnectionLogOneStackLineEach)
{
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    game->SendShot(ShotRequest{});
    game->RequestPanelData();
    // The two checks together say that each request logs its line and that nothing else is logged
    // as an error.
    EXPECT_EQ(log.CountContaining("nothing sent"), 2u);
    EXPECT_EQ(Errors(), 2u);
}

TEST_F(FishControllerTest, ChairQueriesWithoutAPlayerAnswerMinusOneAndAnEmptyName)
{
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    EXPECT_EQ(game->GetPlayerUserId(3), -1) << "before the table is set up";
    EXPECT_EQ(game->GetPlayerName(3), u"");
    game->Exit();
    EXPECT_EQ(game->GetPlayerUserId(0), -1) << "after the table is left";
}

// Fills a scene with numbers that are byte offsets in the first variant's record: its tables of 27
// int32 lie 108 bytes apart, at 199, 307 and 415. In the second variant, with 25 kinds, they lie
// 100 apart, at 199, 299 and 399.
template<class Controller>
typename Controller::Scene SceneOfRecognisableValues()
{
    typename Controller::Scene scene{};
    scene.Rules.LevelStep = 183;
    scene.Rules.MaxLevel = 187;
    scene.Seats.SceneIndex = 7;
    for (size_t kind = 0; kind < Controller::Variant::kKindCount; ++kind)
    {
        scene.Rules.LowOdds[kind] = 199;
        scene.Rules.HighOdds[kind] = 307;
        scene.Rules.Speeds[kind] = 415;
    }
    return scene;
}

TEST_F(FishControllerTest, ASceneWithoutASeatIsStoredAndUnderAnotherStatusChangesNothing)
{
    using Seat = CannonSeatOf<SecondVariant>;
    // The scene resets the current seat if there is one; this case needs none, so a seat left by
    // an earlier test must stop it.
    ASSERT_EQ(Seat::Current, nullptr);
    FishConfig<SecondVariant>& config = FishConfig<SecondVariant>::Instance();
    const sr::Ref<SecondGameController> game = GameCore::GameBase::Create<SecondGameController>();
    const auto scene = SceneOfRecognisableValues<SecondGameController>();
    const GamePlatform::Bytes bytes = GamePlatform::MessageSerializer::StructToBytes(scene);
    ASSERT_EQ(bytes.size(), 1123u);
    // Only the lowest byte of each value is compared, as it comes first on the wire: 307 gives 51
    // and 415 gives 159.
    const std::pair<size_t, uint8_t> offsets[] = {{183, 183}, {187, 187}, {7, 7}, {199, 199}, {299, 307 & 0xFF}, {399, 415 & 0xFF}};
    for (const auto& [offset, value] : offsets)
        ASSERT_EQ(bytes[offset], value) << "offset " << offset;

    // Under status 20 the scene is kept by the base but not applied.
    Seat::LevelStep = 0;
    // Message 1 carries the status and message 2 the scene. The status has to come first, because
    // it decides what happens to the scene that follows.
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{20}));
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, bytes));
    EXPECT_TRUE(game->HasScene());
    EXPECT_EQ(Seat::LevelStep, 0);

    // Under status 0 it is, without a seat to reset.
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{0}));
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0}, bytes));
    EXPECT_EQ(Seat::LevelStep, 183);
    EXPECT_EQ(Seat::MaxLevel, 187);
    EXPECT_EQ(FishBackgroundOf<SecondVariant>::SceneIndex, 7);
    EXPECT_EQ(config.lowOdds, std::vector<int32_t>(25, 199));
    EXPECT_EQ(config.highOdds, std::vector<int32_t>(25, 307));
    // The last of the 25 kinds, which shows that the table was copied to its end.
    EXPECT_EQ(FishManager<SecondVariant>::SpeedTable()[24], 415);
    EXPECT_EQ(log.CountContaining("Scene applied"), 1u);
}

TEST_F(FishControllerTest, SceneLevelsThatCannotBeSteppedKeepTenToAThousandWithALineEach)
{
    using Seat = CannonSeatOf<FirstVariant>;
    const sr::Ref<GameController> game = GameCore::GameBase::Create<GameController>();
    game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{0}));
    const struct
    {
        int32_t step;
        int32_t most;
        int32_t keptStep;
        int32_t keptMost;
    } cases[] = {{0, 500, 10, 1000}, {-5, 100, 10, 1000}, {20, 10, 10, 1000}, {20, 20, 20, 20}, {50, 990, 50, 990}};
    for (const auto& levels : cases)
    {
        SCOPED_TRACE(std::to_string(levels.step) + " to " + std::to_string(levels.most));
        auto scene = SceneOfRecognisableValues<GameController>();
        scene.Rules.LevelStep = levels.step;
        scene.Rules.MaxLevel = levels.most;
        const size_t before = log.CountContaining("cannot be stepped");
        game->ApplySceneRecord(GamePlatform::MessageSerializer::StructToBytes(scene));
        EXPECT_EQ(Seat::LevelStep, levels.keptStep);
        EXPECT_EQ(Seat::MaxLevel, levels.keptMost);
        // A changed step marks a rejected pair. That works because no rejected row has a step of
        // 10; a new one that did would need another test.
        EXPECT_EQ(log.CountContaining("cannot be stepped") - before, levels.keptStep == levels.step ? 0u : 1u);
    }
}

TEST_F(FishControllerTest, EachVariantRejectsTheOthersScene)
{
    const sr::Ref<GameController> first = GameCore::GameBase::Create<GameController>();
    const sr::Ref<SecondGameController> second = GameCore::GameBase::Create<SecondGameController>();
    // Zero is a mark that neither scene carries (both say 183), so a level step still at 0 proves
    // nothing was applied.
    CannonSeatOf<FirstVariant>::LevelStep = CannonSeatOf<SecondVariant>::LevelStep = 0;
    const size_t before = Errors();
    first->ApplySceneRecord(GamePlatform::MessageSerializer::StructToBytes(SceneOfRecognisableValues<SecondGameController>()));
    second->ApplySceneRecord(GamePlatform::MessageSerializer::StructToBytes(SceneOfRecognisableValues<GameController>()));
    EXPECT_EQ(Errors() - before, 4u) << "each: the status line and the size rule's";
    EXPECT_EQ(CannonSeatOf<FirstVariant>::LevelStep, 0);
    EXPECT_EQ(CannonSeatOf<SecondVariant>::LevelStep, 0);
}

} // namespace
} // namespace Fishing
