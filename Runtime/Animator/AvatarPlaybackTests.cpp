/*
 * Checks the recorder in its three capacity modes: refusing, ring and unbounded. The fixture marks
 * each recording with a number inside the avatar memory, and the tests read that number back out
 * of the stored image to tell which recording a slot holds. Indexes and times are checked beside
 * it, because a ring reuses slots and a seek changes where the next frame goes. The last test
 * compares a stored controller image byte for byte with the playable's own relocatable memory.
 */
#include "Runtime/Animator/AvatarPlayback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace avatar_playback_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// One AvatarMemory is reused for all recordings of a test. Changing it between calls leaves
// earlier frames as they were, because the recorder stores a serialized copy and not a reference.
struct AvatarPlaybackTest : ::testing::Test
{
    // The avatar memory of frame i carries i in its pivot weight, so a frame's image tells which
    // recording it holds.
    void Record(AvatarPlayback& playback, int32_t i, float delta, const ControllerMemory* controller = nullptr)
    {
        memory.m_PivotWeight = float(i);
        playback.RecordFrame(memory, controller, delta);
    }
    static float PivotWeightOf(const AvatarPlayback::Frame& frame)
    {
        // The image holds the three transforms and the pivot (16-byte fields), then the weight.
        float weight = 0;
        // Follows the order in which AvatarMemory is written: a field added ahead of the weight,
        // or a change in padding, moves this offset and must be matched here.
        const size_t offset = 3 * sizeof(math::xform) + sizeof(math::float4);
        EXPECT_GE(frame.avatarSize, offset + sizeof(float));
        std::memcpy(&weight, static_cast<const uint8_t*>(frame.avatarImage) + offset, sizeof(float));
        return weight;
    }

    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    AvatarMemory memory;
};

// The capacity is left at its initial -1, so both recordings are turned away before any index
// moves, and the time getters and Seek give their empty answers.
TEST_F(AvatarPlaybackTest, WithoutABufferRecordingLogsAndKeepsNothing)
{
    AvatarPlayback playback(kMemAnimation);
    EXPECT_EQ(playback.GetFrameCapacity(), -1);
    LogCapture log;
    Record(playback, 1, 0.1f);
    Record(playback, 2, 0.1f);
    ASSERT_EQ(log.GetMessages().size(), 2u) << "once a refused frame";
    EXPECT_EQ(log.GetMessages()[0].message, "Could not record Animator. Frame allocation has failed.");
    EXPECT_TRUE(playback.GetFrames().empty());
    EXPECT_EQ(playback.GetCursor(), -1);
    EXPECT_EQ(playback.CursorTime(), -1.0f);
    EXPECT_EQ(playback.LastTime(), -1.0f);
    EXPECT_EQ(playback.Seek(0.0f), nullptr);
}

TEST_F(AvatarPlaybackTest, ARingOfThreeDropsTheFirstAtTheFourthAndTheFirstFrameHasTimeZero)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(3);
    // The large delta shows that it is ignored while the buffer is empty, as there is no earlier
    // stamp to add it to.
    Record(playback, 1, 5.0f);
    EXPECT_EQ(playback.GetFrames()[0].time, 0.0f) << "whatever the delta";
    Record(playback, 2, 0.25f);
    Record(playback, 3, 0.25f);
    EXPECT_EQ(playback.GetStartIndex(), 0);
    EXPECT_EQ(playback.GetLastIndex(), 2);
    // The stamps so far are 0, 0.25 and 0.5. The cursor wraps from 2 to 0, meets the start and
    // pushes it to 1, and the new stamp is 0.5 + 0.25 = 0.75. Quarters are exact in binary, so
    // comparing floats with EXPECT_EQ holds.
    Record(playback, 4, 0.25f);
    ASSERT_EQ(playback.GetFrames().size(), 3u);
    EXPECT_EQ(playback.GetStartIndex(), 1) << "the second is the oldest now";
    EXPECT_EQ(playback.GetLastIndex(), 0);
    EXPECT_EQ(PivotWeightOf(playback.GetFrames()[0]), 4.0f) << "the fourth took the first's slot";
    EXPECT_EQ(playback.GetFrames()[0].time, 0.75f);
    EXPECT_EQ(playback.LastTime(), 0.75f);
    EXPECT_EQ(playback.GetFrames()[0].avatarSize, memory.TransferBlobSize());
}

TEST_F(AvatarPlaybackTest, SeekTakesTheLastFrameNotLaterThanTheTime)
{
    // The times cover one before the first frame, exact hits, gaps and one past the end. For 0.7
    // the walk passes 0 and 0.5, stops at 1.0 and takes the frame before it; for 1.0 the frame at
    // 1.0 is not later, so it is taken itself.
    struct Case
    {
        float time;
        float expectedFrameTime;
        float expectedPivotWeight;
    };
    // Frames at 0, 0.5, 1.0 and 1.5 (unbounded).
    const Case cases[] = {
        {-1.0f, 0.0f, 1}, {0.0f, 0.0f, 1}, {0.7f, 0.5f, 2}, {1.0f, 1.0f, 3}, {1.49f, 1.0f, 3}, {9.0f, 1.5f, 4},
    };
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(0);
    for (int32_t i = 1; i <= 4; ++i)
        Record(playback, i, 0.5f);
    ASSERT_EQ(playback.GetFrames().size(), 4u);
    for (const Case& c : cases)
    {
        // Each seek walks from the start index, so the cursor left by the previous case does not
        // affect the result.
        const AvatarPlayback::Frame* frame = playback.Seek(c.time);
        ASSERT_NE(frame, nullptr) << c.time;
        EXPECT_EQ(frame->time, c.expectedFrameTime) << c.time;
        EXPECT_EQ(PivotWeightOf(*frame), c.expectedPivotWeight) << c.time;
        EXPECT_EQ(playback.CursorTime(), c.expectedFrameTime) << c.time;
    }
}

// Recording on after a seek back continues from the frame sought: the frames past it are no
// longer the recording's past, and the newest frame is the last one again.
TEST_F(AvatarPlaybackTest, RecordingAfterASeekBackDropsTheFramesPastTheCursor)
{
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(0);
    for (int32_t i = 1; i <= 4; ++i)
        Record(playback, i, 0.5f);
    // Stamps are 0, 0.5, 1.0 and 1.5, so this chooses index 1 at 0.5. The next recording goes to
    // index 2, which first removes the frames at 3 and 2 and leaves three in all.
    ASSERT_NE(playback.Seek(0.7f), nullptr);
    EXPECT_EQ(playback.GetCursor(), 1);
    Record(playback, 5, 0.25f);
    ASSERT_EQ(playback.GetFrames().size(), 3u);
    EXPECT_EQ(playback.GetLastIndex(), 2);
    EXPECT_EQ(PivotWeightOf(playback.GetFrames()[2]), 5.0f);
    EXPECT_EQ(playback.LastTime(), 0.75f) << "the sought frame's time plus the delta";
    const AvatarPlayback::Frame* last = playback.Seek(9.0f);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(PivotWeightOf(*last), 5.0f) << "a later time finds the new frame, not a dropped one";
}

TEST_F(AvatarPlaybackTest, AFrameKeepsTheControllerMemorysImageWhenGivenOne)
{
    AnimationClip& clip = fixtures::CreateAnimatorFloatClip();
    AnimatorController& controller = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(&clip)});
    AnimatorControllerPlayable playable;
    playable.SetController(&controller);
    ASSERT_NE(playable.GetControllerMemory(), nullptr);
    AvatarPlayback playback(kMemAnimation);
    playback.SetFrameCapacity(0);
    Record(playback, 1, 0.1f, playable.GetControllerMemory());
    // Recorded without a controller to show that the image of the frame before is not carried
    // over.
    Record(playback, 2, 0.1f);
    ASSERT_EQ(playback.GetFrames().size(), 2u);
    EXPECT_NE(playback.GetFrames()[0].controllerImage, nullptr);
    EXPECT_GT(playback.GetFrames()[0].controllerSize, 0u);
    EXPECT_EQ(playback.GetFrames()[1].controllerImage, nullptr);
    // The relocatable form the playable makes of its memory is the same image.
    playable.MakeMemoryRelocatable();
    // The sizes must agree before the comparison below, which reads that many bytes from both
    // blocks. Nothing may evaluate the playable after the first recording, or its memory could
    // differ from the image.
    ASSERT_EQ(playable.GetMemoryBlockSize(), playback.GetFrames()[0].controllerSize);
    EXPECT_EQ(std::memcmp(playable.GetControllerMemory(), playback.GetFrames()[0].controllerImage,
                          playback.GetFrames()[0].controllerSize),
              0);
    playback.Clear();
    EXPECT_TRUE(playback.GetFrames().empty());
    EXPECT_EQ(playback.GetStartIndex(), -1);
    // The playable lives until the end of the scope, so it lets go of the controller before the
    // controller and its clip are destroyed.
    playable.SetController(nullptr);
    Object::DestroySingle(&controller);
    Object::DestroySingle(&clip);
}
} // namespace avatar_playback_tests
