#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Time/FrameStep.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterTimeManager(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// The stored layout of the time manager's three settings.
struct StoredTimeManager
{
    static constexpr const char* kClassName = "TimeManager";
    float fixedTimestep = 0.02f;
    float maximumTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fixedTimestep, "Fixed Timestep", 0x800);
        transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep", 0x800);
        transfer.Transfer(timeScale, "m_TimeScale", 0x800);
    }
};

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Time = CreateObject<TimeManager>(kMemBaseObject); }
    void TearDown() override { Object::DestroySingle(m_Time); }

    // Moves the process clock by the frame's length and advances the manager once.
    void Frame(double seconds)
    {
        m_Clock.Advance(seconds);
        m_Time->Update();
    }
    // The fixed steps the player loop would run this frame, with the fixed time of each.
    std::vector<double> FixedSteps()
    {
        std::vector<double> steps;
        while (m_Time->StepFixedTime())
            steps.push_back(m_Time->GetCurTime());
        return steps;
    }

    FakeClock m_Clock{100.0};
    FakeMachineClock m_MachineClock{m_Clock};
    ObjectModelEnvironment m_Environment{&RegisterTimeManager};
    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, FirstUpdateKeepsTheClocksAndTheSecondAdvancesByTheNominalStep)
{
    m_Time->SetTimeScale(2.0f);
    Frame(0.5);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    // A reset for play gives the frame a nominal delta before any advance.
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);

    Frame(0.5);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), double(2.0f * 0.02f));
    EXPECT_EQ(m_Time->GetFrameCount(), 2);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 2);
}

// Fixed steps of 0.02 s under frames of 1/60 s meet every sixth frame: which frames a fixed step
// (and a delayed call on both clocks) falls on hangs on the frames run before, unless the fixed
// clock restarts at the frame clock's time.
TEST_F(TimeManagerTest, AligningTheFixedClockGivesTheSameFixedStepFramesWhateverFramesRanBefore)
{
    SetFixedFrameStep(1.0 / 60.0);
    std::vector<std::vector<size_t>> stepsAfter;
    for (const int framesBefore : {0, 1, 2, 3})
    {
        m_Time->ResetTime(true);
        Frame(0.0);
        for (int frame = 0; frame < framesBefore; ++frame)
        {
            Frame(1.0 / 60.0);
            FixedSteps();
        }
        m_Time->AlignFixedTimeToFrameTime();
        EXPECT_DOUBLE_EQ(m_Time->GetFixedTime().time, m_Time->GetFrameTime().time) << framesBefore;
        EXPECT_TRUE(FixedSteps().empty()) << "no step at once";
        std::vector<size_t> counts;
        for (int frame = 0; frame < 12; ++frame)
        {
            Frame(1.0 / 60.0);
            counts.push_back(FixedSteps().size());
        }
        stepsAfter.push_back(counts);
    }
    SetFixedFrameStep(0);
    // 12 frames of 1/60 s hold 10 fixed steps of 0.02 s, on the same frames after each start.
    size_t total = 0;
    for (const size_t count : stepsAfter.front())
        total += count;
    EXPECT_EQ(total, 10u);
    for (const std::vector<size_t>& counts : stepsAfter)
        EXPECT_EQ(counts, stepsAfter.front());
}

TEST_F(TimeManagerTest, AFixedFrameStepMovesTheFrameClockByItWhateverTheRealGapAndOnlyWhileSet)
{
    Frame(0.01);
    Frame(0.01);
    SetFixedFrameStep(1.0 / 60.0);
    const double origin = m_Time->GetCurTime();
    m_Time->SetTimeScale(2.0f);
    Frame(0.5);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), origin + 2.0 / 60.0) << "a slow frame, at scale 2";
    m_Time->SetTimeScale(1.0f);
    Frame(0.001);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), origin + 3.0 / 60.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), float(1.0 / 60.0));
    EXPECT_DOUBLE_EQ(m_Time->GetUnscaledDeltaTime(), 0.001) << "the unscaled clock follows the machine's";
    // Steps of 0, below it or over a second set none.
    for (const double bad : {0.0, -1.0, 1.5})
    {
        SetFixedFrameStep(bad);
        EXPECT_EQ(GetFixedFrameStep(), 0.0) << bad;
    }
    const double before = m_Time->GetCurTime();
    Frame(0.2);
    EXPECT_GT(m_Time->GetCurTime(), before + 0.1) << "the real gap again";
}

TEST_F(TimeManagerTest, NormalFramesAtUnitScaleFollowTheRealElapsedTimeExactly)
{
    Frame(0.01);
    Frame(0.01);
    const double origin = m_Time->GetCurTime();
    Frame(0.016);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), origin + 0.016);
    Frame(0.025);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), origin + 0.041);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.025f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0f / 0.025f);
    EXPECT_DOUBLE_EQ(m_Time->GetUnscaledDeltaTime(), 0.025);
    EXPECT_DOUBLE_EQ(m_Time->GetUnscaledTime(), 0.061);
    EXPECT_DOUBLE_EQ(m_Time->GetRealtimeSinceStartup(), 0.061);
}

TEST_F(TimeManagerTest, SlowFrameAdvancesByTheMaximumTimestepTimesTheScale)
{
    Frame(0.01);
    Frame(0.01);
    const double before = m_Time->GetCurTime();
    m_Time->SetTimeScale(0.5f);
    Frame(2.0);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), before + double(0.5f * 0.33333334f));
    // The origin moved: the next normal frame adds only its own length, scaled.
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), before + double(0.5f * 0.33333334f) + 0.05, 1e-6);
}

TEST_F(TimeManagerTest, ZeroTimeScaleStandsStillWithZeroDeltaAndUnitInverse)
{
    Frame(0.01);
    Frame(0.01);
    m_Time->SetTimeScale(0.0f);
    const double before = m_Time->GetCurTime();
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.02);
        EXPECT_EQ(m_Time->GetCurTime(), before);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
    }
    // Unscaled time keeps running.
    EXPECT_DOUBLE_EQ(m_Time->GetUnscaledTime(), 0.08);
}

TEST_F(TimeManagerTest, InterruptionAdvancesByTheNominalStepInsteadOfTheRealGap)
{
    Frame(0.01);
    Frame(0.01);
    const double before = m_Time->GetCurTime();
    m_Time->MarkTimeInterrupted();
    Frame(30.0);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), before + double(0.02f));
    // The smoothing starts over after an interruption: the next smoothed delta is the delta.
    Frame(0.03);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), m_Time->GetDeltaTime());
}

TEST_F(TimeManagerTest, SmoothedDeltaWeighsNewFramesByTheRunningWeight)
{
    Frame(0.01);
    Frame(0.01);
    // The interrupted advance after the reset starts the weight over, so the first real frame
    // counts fully and the next one by the grown weight.
    Frame(0.04);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), 0.04f);
    Frame(0.03);
    const float weight = 0.2f * 0.8f + 0.2f;
    const float share = 0.2f / weight;
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), (1.0f - share) * 0.04f + share * 0.03f);
}

TEST_F(TimeManagerTest, FirstFixedStepRunsAtFixedTimeZeroWithoutAdvancingIt)
{
    Frame(0.01);
    // The frame clock is still at 0, yet the first step runs once.
    EXPECT_EQ(FixedSteps(), std::vector<double>{0.0});
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetFixedTime().time, 0.0);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameClockAndExposeTheFixedBlock)
{
    Frame(0.01);
    FixedSteps();
    Frame(0.01);
    Frame(0.05);
    // Frame time is now 0.02 + 0.05 = 0.07: fixed steps at 0.02, 0.04 and 0.06 are due.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsInsideFixedStep());
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    // The fixed clock adds the stored single-precision step each time.
    const double step = double(0.02f);
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), step);
    const std::vector<double> rest = FixedSteps();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_DOUBLE_EQ(rest[0], step + step);
    EXPECT_DOUBLE_EQ(rest[1], step + step + step);
    // After the last step the frame clock is active again.
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), m_Time->GetFrameTime().time);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.05f);
    // A short frame may run none.
    Frame(0.005);
    EXPECT_TRUE(FixedSteps().empty());
}

TEST_F(TimeManagerTest, SceneLoadRestartsTheLevelClockAndSkipsOneAdvance)
{
    Frame(0.01);
    Frame(0.01);
    Frame(0.1);
    const double atLoad = m_Time->GetCurTime();
    m_Time->RestartAfterSceneLoad();
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    Frame(5.0);
    EXPECT_EQ(m_Time->GetCurTime(), atLoad);
    Frame(5.0);
    EXPECT_DOUBLE_EQ(m_Time->GetTimeSinceLevelLoad(), double(0.02f));
}

TEST_F(TimeManagerTest, ResetTimeZeroesClocksAndCountsAndRestartsRealTime)
{
    Frame(0.01);
    Frame(0.5);
    m_Time->ResetTime(false);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetRealtimeSinceStartup(), 0.0);
    EXPECT_EQ(m_Time->GetVSyncFrameRate(), -1);
}

TEST_F(TimeManagerTest, LoadedSettingsAreCorrectedAndTheFixedInverseFollows)
{
    struct Case
    {
        float fixed, maximum, expectedFixed, expectedMaximum;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.0001f, 0.5f},
        {50.0f, 0.5f, 10.0f, 10.0f},
        {0.05f, 0.01f, 0.05f, 0.05f},
    };
    for (const Case& c : cases)
    {
        StoredTimeManager stored;
        stored.fixedTimestep = c.fixed;
        stored.maximumTimestep = c.maximum;
        stored.timeScale = 0.25f;
        ReadFromStoredLayout(*m_Time, stored);
        m_Time->CheckConsistency();
        m_Time->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_EQ(m_Time->GetTimeScale(), 0.25f);
        EXPECT_FLOAT_EQ(m_Time->GetFixedTime().inverseDeltaTime, 1.0f / c.expectedFixed);
        EXPECT_EQ(m_Time->GetFixedTime().smoothDeltaTime, c.expectedFixed);
    }
}

TEST_F(TimeManagerTest, StoredFormRoundTripsWithFlaggedFloatFields)
{
    m_Time->SetFixedDeltaTime(0.01f);
    m_Time->SetMaximumDeltaTime(0.1f);
    m_Time->SetTimeScale(3.0f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Time, bytes, 0);
    EXPECT_EQ(bytes.size(), 12u);
    TimeManager* copy = CreateObject<TimeManager>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->GetFixedDeltaTime(), 0.01f);
    EXPECT_EQ(copy->GetMaximumDeltaTime(), 0.1f);
    EXPECT_EQ(copy->GetTimeScale(), 3.0f);
    Object::DestroySingle(copy);

    TypeTree tree;
    GenerateTypeTree(*m_Time, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "TimeManager");
    for (const char* name : {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"})
    {
        const TypeTreeCursor field = tree.Root().FindChildByPath(name);
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Type(), "float");
        EXPECT_EQ(field.GetNode().m_ByteSize, 4);
        EXPECT_EQ(field.GetNode().m_MetaFlag, 0x800u);
    }
}

TEST_F(TimeManagerTest, ResetRestoresTheDefaultSettings)
{
    m_Time->SetFixedDeltaTime(0.5f);
    m_Time->SetTimeScale(4.0f);
    m_Time->Reset();
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1.0f);
}
