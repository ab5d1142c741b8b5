/*
 * Checks the glue between the kit and the engine: what the error stream and the kit's foundation
 * put in the log, and how a simulation step completes when the job queue has no workers or does
 * not exist. The error stream tests call it directly and read the result from a log capture. The
 * others use the physics manager fixture, whose kit scene they step through a completion task.
 */
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/ErrorStream.h"
#include "Runtime/Physics/KitJobDispatcher.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using KitAdaptersTest = PhysicsManagerTest;
} // namespace

TEST(ErrorStream, DebugInformationLogsAPlainLineThenAnErrorWithTheKitsFileAndLine)
{
    LogCapture capture;
    GetKitErrorStream().reportError(physicskit::kErrorDebugInfo, "kit information", "KitSource.cpp", 77);
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "kit information");
    EXPECT_EQ(messages[0].type, kLogTypeLog);
    EXPECT_EQ(messages[1].message, "kit information");
    EXPECT_EQ(messages[1].type, kLogTypeError);
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    ASSERT_EQ(lines.size(), 2u);
    // The plain line carries no source position; only the error after it names the kit's file and
    // line.
    EXPECT_EQ(lines[0].text.find("KitSource.cpp"), std::string::npos);
    EXPECT_NE(lines[1].text.find("KitSource.cpp"), std::string::npos);
    EXPECT_NE(lines[1].text.find("77"), std::string::npos);
}

TEST(ErrorStream, WarningsNeverReachTheLogAndOtherCodesLogOneError)
{
    LogCapture capture;
    GetKitErrorStream().reportError(physicskit::kErrorDebugWarning, "debug warning", "k.cpp", 1);
    GetKitErrorStream().reportError(physicskit::kErrorPerfWarning, "performance warning", "k.cpp", 2);
    EXPECT_TRUE(capture.GetMessages().empty());
    for (const physicskit::ErrorCode code : {physicskit::kErrorInvalidParameter, physicskit::kErrorInvalidOperation,
                                             physicskit::kErrorOutOfMemory, physicskit::kErrorInternalError})
    {
        // The capture gathers messages until cleared, so without this the second code would
        // already find two.
        capture.Clear();
        GetKitErrorStream().reportError(code, "refused", "k.cpp", 3);
        const std::vector<CapturedLogMessage> messages = capture.GetMessages();
        ASSERT_EQ(messages.size(), 1u) << code;
        EXPECT_EQ(messages[0].type, kLogTypeError);
    }
}

TEST_F(KitAdaptersTest, TheKitsReportsReachTheLogThroughTheFoundationsLevel)
{
    LogCapture capture;
    GetKitFoundation()->error(physicskit::kErrorPerfWarning, "k.cpp", 1, "masked at the foundation");
    EXPECT_TRUE(capture.GetMessages().empty());
    // The NaN makes the kit itself raise an error, which shows that the silence above comes from
    // the foundation's mask and not from a broken route to the log.
    GetKitScene()->setGravity({NAN, 0.0f, 0.0f});
    EXPECT_EQ(capture.GetMessages().size(), 1u);
}

TEST_F(KitAdaptersTest, WithoutWorkersTheMainThreadRunsTheStepAndItCompletes)
{
    // The override counts the main thread as well, so 1 leaves no worker.
    SetProcessorCountOverride(1);
    CreateJobQueue("Physics Test Jobs", "Physics Worker");
    ASSERT_EQ(GetJobWorkerCount(), 0u);
    {
        // The boxes and the task end with this scope, while the job queue they used still exists.
        FallingBoxes boxes(1);
        const float start = boxes.Poses()[0].p.y;
        CompletionTask task;
        for (int step = 0; step < 5; ++step)
        {
            task.SimulateAndFetch(*GetKitScene(), 0.02f);
            EXPECT_TRUE(task.IsDone());
        }
        EXPECT_LT(boxes.Poses()[0].p.y, start);
        EXPECT_FALSE(GetKitScene()->isSimulating());
    }
    DestroyJobQueue();
    SetProcessorCountOverride(0);
}

TEST_F(KitAdaptersTest, WithoutAJobQueueTheDispatcherRunsTheTaskAtOnce)
{
    // The dispatcher chooses its path by this same check, so a leftover queue would make the test
    // cover the queued path instead.
    ASSERT_FALSE(JobQueueExists());
    FallingBoxes boxes(1);
    const float start = boxes.Poses()[0].p.y;
    CompletionTask task;
    task.SimulateAndFetch(*GetKitScene(), 0.02f);
    EXPECT_TRUE(task.IsDone());
    EXPECT_LT(boxes.Poses()[0].p.y, start);
    EXPECT_EQ(GetKitJobDispatcher().getWorkerCount(), 0u);
}
