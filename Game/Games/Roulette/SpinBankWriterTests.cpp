// The written banks: read back through the library, every pocket slot of every layout has a
// recording within the spin phases of 6 s and more; each recording rests in its slot on the
// turning wheel, inside 2 to 12 s.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/SpinBankWriter.h"
#include "Game/Games/Roulette/Testing/StepDraws.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette
{
namespace
{
// Fills the shared library with freshly written banks for each test and puts the earlier
// recordings back afterwards, since other tests use the same instance.
class SpinBankWriterTest : public ::testing::Test
{
protected:
    SpinBankWriterTest()
    {
        Testing::InstallStepDraws();
        library.Load([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
            for (int32_t model = 0; model < 2; ++model)
                for (int32_t bank = 0; bank < 2; ++bank)
                    if (name == SpinBank::AssetName(model, bank))
                        return SpinBankWriter::WriteBank(model, bank);
            // A name that matches none of the four banks counts as missing, so a wrong asset name
            // would leave recordings out and fail the size check.
            return std::nullopt;
        });
    }
    ~SpinBankWriterTest() override { library.recordings = saved; }

    // Must stay declared before `saved`, whose initialiser reads it. Both are set before the
    // constructor's body runs, so `saved` holds the recordings from before the load.
    SpinLibrary& library = SpinLibrary::get_Instance();
    std::vector<SpinRecording> saved = library.recordings;
};

TEST_F(SpinBankWriterTest, TheFourBanksReadBackWithTwoRecordingsPerSlot)
{
    ASSERT_EQ(library.recordings.size(), size_t(4 * 2 * kPocketCount));
    for (size_t i = 0; i < library.recordings.size(); ++i)
    {
        const SpinRecording& recording = library.recordings[i];
        // A bank holds 2 * kPocketCount recordings and a model has two banks, so the model changes
        // after 4 * kPocketCount entries.
        EXPECT_EQ(recording.ballModel, int32_t(i / (2 * kPocketCount * 2)));
        // Neighbours share a slot: entries 0 and 1 of a bank end in slot 0, entries 2 and 3 in
        // slot 1.
        EXPECT_EQ(recording.path->endPocket, int32_t(i % (2 * kPocketCount)) / 2);
        EXPECT_TRUE(recording.path->resampled);
        // The writer rounds down to whole samples, so a recording may be up to 1/60 s shorter than
        // asked: 2.01 s ends at 2 s.
        EXPECT_GE(recording.path->Duration(), SpinBankWriter::kShortest - 1.0f / 60);
        EXPECT_LE(recording.path->Duration(), SpinBankWriter::kLongest);
        EXPECT_EQ(recording.path->range.end, recording.path->LastCommonIndex());
    }
}

TEST_F(SpinBankWriterTest, EveryNumberOfEveryLayoutHasARecordingWithinTheSpinPhase)
{
    const GamePlatform::LogRecorder log;
    // 6 s is the tightest phase that still has to work: the short recordings last at most 6 s,
    // while the long ones start near 7 s.
    for (const float spinSeconds : {6.0f, 8.0f, 12.0f, 15.0f, 30.0f})
        for (int32_t layout = 0; layout < 3; ++layout)
            for (int32_t number = 0; number < kPocketCount; ++number)
            {
                const int32_t slot = RouletteWheelOrder::SlotOf(number, layout);
                const SpinRecording* picked = library.PickForSlot(slot, spinSeconds);
                ASSERT_NE(picked, nullptr) << number << " on " << layout << " within " << spinSeconds;
                EXPECT_EQ(picked->path->endPocket, slot);
                EXPECT_LE(picked->path->Duration(), spinSeconds);
            }
    EXPECT_EQ(log.CountContaining("no recording"), 0u);
}

TEST_F(SpinBankWriterTest, TheBallRestsInItsSlotOnTheTurningWheel)
{
    for (const SpinRecording& recording : library.recordings)
    {
        BallPath& path = *recording.path;
        const float end = path.Duration();
        const KolviEngine::Vector3 last = path.PositionAt(end);
        EXPECT_NEAR(std::hypot(last.x, last.z), SpinBankWriter::kPocketRadius, 1e-4f);
        EXPECT_NEAR(last.y, SpinBankWriter::kPocketHeight, 1e-5f);
        const KolviEngine::Vector3 first = path.PositionAt(0);
        EXPECT_NEAR(std::hypot(first.x, first.z), SpinBankWriter::kRimRadius, 1e-4f);
        // The ball's angle less the wheel's is the slot's angle.
        const float ball = std::atan2(last.z, last.x) * BallPath::kRadiansToDegrees;
        // fmod keeps the sign of its input, so a turn is added and wrapped again: -30 becomes 330.
        const float relative = std::fmod(std::fmod(ball - path.WheelAngleAt(end), 360.0f) + 360.0f, 360.0f);
        const float slot = float(path.endPocket) * 360.0f / kPocketCount;
        // Folds the difference into -180 to 180, so that angles on both sides of zero compare as
        // close: 359.99 against slot angle 0 gives -0.01, not 359.99.
        EXPECT_NEAR(std::fmod(relative - slot + 540.0f, 360.0f) - 180.0f, 0.0f, 0.05f) << path.endPocket;
        // The sounds start rolling, bounce in the fall and settle once.
        EXPECT_EQ(path.samples.front().soundKind, 6);
        int32_t settles = 0;
        bool bounced = false;
        for (const BallPathSample& sample : path.samples)
        {
            settles += sample.soundKind == 3;
            bounced = bounced || sample.soundKind == 2;
        }
        // A second settling sample would mean that the writer had lost track of the previous
        // sample's kind.
        EXPECT_EQ(settles, 1);
        EXPECT_TRUE(bounced);
    }
}
} // namespace
} // namespace Roulette
