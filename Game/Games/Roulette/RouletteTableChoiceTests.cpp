// The table's choice of spin for the server's number: the layouts tried in order, the turn that
// brings a recording's end slot under the number, a number without any recording, and the chip
// value lookups through the controller.
#include <gtest/gtest.h>

#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/Testing/StepDraws.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette
{
namespace
{
// Each test fills the shared spin library with small made-up paths, lets the table choose among
// them and checks the fields the choice leaves on the table. EndingIn builds such a path: by
// default three samples at 0, 1 and 2 seconds, a wheel key of value 0 at each of those times, a
// range over all samples and the given end slot. The fixture empties the library before each test
// and puts it back afterwards, because library and controller outlive a single test. The later
// tests cover the announcement, the display slots and the chip lookups, which need no recording.
std::shared_ptr<BallPath> EndingIn(int32_t slot, int32_t samples = 3)
{
    auto path = std::make_shared<BallPath>();
    path->endPocket = slot;
    for (int32_t i = 0; i < samples; ++i)
    {
        path->samples.push_back({float(i), {}, 0, 0});
        path->wheelKeys.emplace_back(float(i), 0.0f);
    }
    path->range = {0, samples - 1};
    return path;
}

class RouletteTableChoiceTest : public GameCore::SceneTest
{
protected:
    RouletteTableChoiceTest()
    {
        Testing::InstallStepDraws();
        table = sr::Cast<RouletteTable>(NewObject("table")->AddComponent(sr::TypeOf<RouletteTable>()));
        // Cleared after the table is added, because its Awake makes sure the recordings are
        // loaded; the other way round, loaded ones could mix with the test's own.
        library.recordings.clear();
        // The controller lives for the process: an earlier scene may have shortened its spin
        // below the recordings' two seconds.
        controller->SpinSeconds = 15;
    }
    ~RouletteTableChoiceTest() override
    {
        library.recordings = saved;
        controller->SpinSeconds = savedSpin;
    }

    void Record(int32_t slot, int32_t ballModel) { library.recordings.push_back({0, 1, EndingIn(slot), 0, ballModel}); }

    // These initialisers run in declaration order and before the constructor's body, so the saved
    // copies hold the state from before the body changes it. `library` must stay above `saved`,
    // and `controller` above `savedSpin`.
    SpinLibrary& library = SpinLibrary::get_Instance();
    std::vector<SpinRecording> saved = library.recordings;
    sr::Ref<GameController> controller = GameController::get_Instance();
    float savedSpin = controller->SpinSeconds;
    sr::Ref<RouletteTable> table;
};

TEST_F(RouletteTableChoiceTest, TheTableIsTheInstanceWhileItLives)
{
    EXPECT_EQ(RouletteTable::get_Instance(), table.Get());
    EXPECT_FALSE(table->IsBetting());
    table->phase = RouletteTable::kBettingPhase;
    EXPECT_TRUE(table->IsBetting());
}

TEST_F(RouletteTableChoiceTest, NumberZeroTriesTheLayoutsInOrder)
{
    // Zero lies in slot 18 of layout 0, 37 of layout 1 and 9 of layout 2.
    const struct
    {
        std::vector<int32_t> slots;
        // In the last case slot 18 is recorded after the other two and still wins, so the order of
        // the layouts decides, not the order in the library.
        int32_t layout, slot;
    } cases[] = {{{9}, 2, 9}, {{9, 37}, 1, 37}, {{37, 9, 18}, 0, 18}};
    for (const auto& c : cases)
    {
        library.recordings.clear();
        // Just the expected recording has ball model 1. All are added before the choice, since the
        // table keeps a pointer to the chosen one and a later push_back could move it.
        for (const int32_t slot : c.slots)
            Record(slot, slot == c.slot ? 1 : 0);
        table->ChooseRecording(0);
        ASSERT_NE(table->recording, nullptr) << c.layout;
        EXPECT_EQ(table->recording->path->endPocket, c.slot);
        EXPECT_EQ(table->wheelLayout, c.layout);
        EXPECT_EQ(table->wheelSlot, c.slot);
        EXPECT_EQ(table->ballModel, 1);
        EXPECT_EQ(table->winningNumber, 0);
        // Back to 0, so that a 1 in the next case comes from that case's own choice.
        table->SetBallModel(0);
    }
}

TEST_F(RouletteTableChoiceTest, ANumberWithoutAnyRecordingIsOneLine)
{
    Record(5, 0);
    const struct
    {
        int32_t number;
        const char* line;
    } cases[] = {{1, "number 1 in any layout"}, {38, "38 is not on the wheel"}, {-2, "-2 is not on the wheel"}};
    for (const auto& c : cases)
    {
        GamePlatform::LogRecorder log;
        table->ChooseRecording(c.number);
        EXPECT_EQ(table->recording, nullptr) << c.number;
        EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u) << c.number;
        EXPECT_EQ(log.CountContaining(c.line), 1u) << c.number;
    }
}

TEST_F(RouletteTableChoiceTest, TheOffsetBringsTheEndSlotUnderTheNumber)
{
    const std::shared_ptr<BallPath> path = EndingIn(5);
    const struct
    {
        int32_t layout, number;
        bool mirrored;
        // Offsets are pockets in 0 to 37, so five pockets back appears as 33 (38 - 5). Number 15
        // already lies in the path's end slot 5 of layout 0 and needs no turn; 99 is off the wheel
        // and gives 0 too.
        int32_t offset;
    } cases[] = {{0, 1, false, 33}, {0, 1, true, 32}, {0, 15, false, 0}, {0, 37, false, 32}, {1, 2, false, 33}, {0, 99, false, 0}};
    for (const auto& c : cases)
    {
        table->wheelLayout = c.layout;
        table->mirrored = c.mirrored;
        EXPECT_EQ(table->WheelOffset(path.get(), c.number), c.offset) << c.number << " on " << c.layout << " " << c.mirrored;
    }
    table->wheelLayout = 0;
    table->mirrored = false;
    EXPECT_EQ(table->WheelOffset(nullptr, 1), 0);
    EXPECT_FLOAT_EQ(table->PocketAngle().x, 360.0f / 38);
    EXPECT_FLOAT_EQ(table->PocketAngle().y, 360.0f);
}

TEST_F(RouletteTableChoiceTest, ShowResultClearsTheMirrorAndChoosingByDurationSetsIt)
{
    Record(18, 1);
    table->mirrored = true;
    table->ShowResult(0);
    EXPECT_FALSE(table->mirrored);
    ASSERT_NE(table->recording, nullptr);
    table->SetBallModel(0);
    // The recorded path lasts two seconds, 2000 ms, which lies within the bounds of 1000 and 5000.
    table->ChooseRecordingByDuration(0, 1, 0, 1000, 5000);
    EXPECT_TRUE(table->mirrored);
    ASSERT_NE(table->recording, nullptr);
    EXPECT_EQ(table->ballModel, 1);
    // The table still points at the recording removed here, so the failed choice below has to
    // reset the pointer as well as the mirror.
    library.recordings.clear();
    GamePlatform::LogRecorder log;
    table->ChooseRecordingByDuration(0, 0, 0, 1000, 5000);
    EXPECT_EQ(table->recording, nullptr);
    EXPECT_FALSE(table->mirrored);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
}

TEST_F(RouletteTableChoiceTest, TheAnnouncementIsOfTheWinningNumber)
{
    GamePlatform::LogRecorder log;
    table->winningNumber = 60;
    table->AnnounceNumber();
    EXPECT_EQ(log.CountContaining("no announcement for number 60"), 1u);
}

TEST_F(RouletteTableChoiceTest, SeatsTakeTheSmallestFreeDisplaySlot)
{
    const struct
    {
        int32_t viewIndex;
        std::vector<int32_t> inUse;
        // The own seat gets 5 even with 0-4 taken. In the last case -1 and 5 in the list block
        // nothing, so only 0 is taken and 1 is the smallest left.
        int32_t slot;
    } cases[] = {{0, {0, 1, 2, 3, 4}, 5}, {3, {}, 0}, {3, {0, 2}, 1}, {2, {1, 0, 3, 2}, 4}, {4, {-1, 5, 0}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(RouletteTable::FreeDisplaySlot(c.viewIndex, c.inUse), c.slot) << c.viewIndex;
    GamePlatform::LogRecorder log;
    const int32_t full[] = {4, 3, 2, 1, 0};
    EXPECT_EQ(RouletteTable::FreeDisplaySlot(6, full), -1) << "a sixth other seat";
    EXPECT_EQ(log.CountContaining("no display slot for seat 6"), 1u);
}

TEST_F(RouletteTableChoiceTest, ChipValuesComeFromTheController)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    const auto saved = game->ChipValues;
    // Chip ids count from 1: id 2 is the second value, 50, and 500 has id 4, while id 0 gives the
    // value 0. The longest text is the five digits of 12345.
    game->ChipValues = {10, 50, 100, 500, 12345};
    EXPECT_EQ(RouletteTable::ChipValueOf(2), 50);
    EXPECT_EQ(RouletteTable::ChipValueOf(0), 0);
    EXPECT_EQ(RouletteTable::ChipIdOf(500), 4);
    EXPECT_EQ(RouletteTable::LongestChipText(), 5);
    EXPECT_EQ(RouletteTable::WinningAreas(37), (std::vector<int32_t>{37}));
    game->ChipValues = saved;
}
} // namespace
} // namespace Roulette
