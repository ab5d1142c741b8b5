// The coroutine runner in the running engine: the routine runs to its end on a throw-away
// object, then the callback, and the object is gone 3 seconds later.
#include "Game/Platform/Runtime/RoutineRunner.h"

#include <gtest/gtest.h>

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PlatformEngineTest.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Testing/FrameDriver.h"

namespace GamePlatform
{
namespace
{
// Counts its steps into `steps`, yielding one frame after each of the first `frames`.
sr::Enumerator CountedFrames(int frames, int* steps)
{
    // With 3 frames the count ends at 4: one step before each yield and one after the last. With 0
    // frames the routine never yields and ends at 1.
    for (int i = 0; i < frames; ++i)
    {
        ++*steps;
        co_yield nullptr;
    }
    ++*steps;
}

class RoutineRunnerTest : public PlatformEngineTest
{
protected:
    // Empties the delayed-call queue, so nothing a test left waiting there is called during a
    // later one.
    ~RoutineRunnerTest() override { GetDelayedCallManager().ClearQueue(); }

    static size_t Runners() { return LoadedCount<RoutineRunner>(); }
    void RunFrames(int count, double seconds = 0.02)
    {
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(seconds);
    }

    FrameDriver m_Frames;
    LogRecorder m_Lines;
    int m_Steps = 0;
    int m_Done = 0;
};

TEST_F(RoutineRunnerTest, TheCallbackFollowsTheRoutinesEndAndTheObjectGoesThreeSecondsLater)
{
    RoutineRunner::Run(CountedFrames(3, &m_Steps), [this] {
        EXPECT_EQ(m_Steps, 4) << "the routine has ended before the callback";
        ++m_Done;
    });
    ASSERT_EQ(Runners(), 1u);
    const sr::Ref<sr::String> name = sr::String::FromUtf8(RoutineRunner::kObjectName);
    EXPECT_TRUE(KolviEngine::GameObject::Find(name.Get()));

    // Run itself made step 1. These two frames bring steps 2 and 3, and the routine waits at its
    // third yield.
    RunFrames(2);
    EXPECT_EQ(m_Done, 0) << "the routine is still running";
    // The first of these frames brings the last step; the others leave time for the waiting
    // coroutine to resume and finish.
    RunFrames(3);
    EXPECT_EQ(m_Done, 1);
    RunFrames(10, 0.25); // 2.5 s after the end
    EXPECT_EQ(Runners(), 1u);
    // One more second makes 3.5 s in all, past the 3 s delay.
    RunFrames(4, 0.25);
    EXPECT_EQ(Runners(), 0u);
    EXPECT_EQ(m_Done, 1);
}

TEST_F(RoutineRunnerTest, ARoutineThatEndsAtOnceOrANullCallbackStillFinishes)
{
    RoutineRunner::Run(CountedFrames(0, &m_Steps), [this] { ++m_Done; });
    RoutineRunner::Run(CountedFrames(0, &m_Steps), nullptr);
    // Both routines ended inside Run, before any frame, because a coroutine runs at once up to its
    // first yield.
    EXPECT_EQ(m_Steps, 2);
    RunFrames(1);
    EXPECT_EQ(m_Done, 1);
    EXPECT_EQ(Runners(), 2u);
    // 14 frames of 0.25 s are 3.5 s, enough for both objects to go.
    RunFrames(14, 0.25);
    EXPECT_EQ(Runners(), 0u);
}

TEST_F(RoutineRunnerTest, AnObjectDestroyedEarlyEndsTheRoutineWithoutTheCallback)
{
    RoutineRunner::Run(CountedFrames(5, &m_Steps), [this] { ++m_Done; });
    RunFrames(1);
    const sr::Ref<sr::String> name = sr::String::FromUtf8(RoutineRunner::kObjectName);
    // The routine is waiting at a yield at this point, with steps still to come.
    KolviEngine::Object::DestroyImmediate(KolviEngine::GameObject::Find(name.Get()).Get());
    const int stepsAtDestruction = m_Steps;
    // Ten frames are more than the whole routine would have needed, so an unchanged count shows
    // that it was dropped and not just slow.
    RunFrames(10);
    EXPECT_EQ(m_Steps, stepsAtDestruction);
    EXPECT_EQ(m_Done, 0);
}

TEST_F(RoutineRunnerTest, EachRunIsLoggedUnderTheObjectsName)
{
    RoutineRunner::Run(CountedFrames(0, &m_Steps), nullptr);
    const auto lines = m_Lines.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The same constant names the scene object and tags the log line.
    EXPECT_EQ(lines[0].tag, RoutineRunner::kObjectName);
    EXPECT_NE(lines[0].text.find("runs the routine"), std::string::npos);
}
} // namespace
} // namespace GamePlatform
