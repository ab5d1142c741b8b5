/*
 * Checks accelerometer delivery through a real worker thread, a queue whose thread could not be
 * created, and a machine without sensors. The hardware flags are process-wide, so the tests that
 * switch the accelerometer on set them back at their end.
 */
#include "Host/UIKit/Motion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{

TEST(MotionManager, AccelerometerSamplesRunOnTheQueueThreadInOrder)
{
    uikit::MotionHardware::Current() = uikit::MotionHardware{true, false, false};
    uikit::OperationQueue queue;
    uikit::MotionManager manager;
    std::vector<double> timestamps;
    std::thread::id handlerThread;
    // The captured variables are written on the worker without a lock; the test reads them only
    // after waiting for the queue.
    manager.StartAccelerometerUpdates(queue, [&](const uikit::AccelerometerData& sample) {
        handlerThread = std::this_thread::get_id();
        timestamps.push_back(sample.timestamp);
    });
    std::thread source([] {
        for (int i = 0; i < 100; ++i)
            uikit::MotionManager::DeliverAccelerometerSample({{0, 0, -1}, double(i)});
    });
    // Joined before the wait, because the queue can be empty for a moment between two samples.
    source.join();
    queue.WaitUntilAllOperationsAreFinished();
    manager.StopAccelerometerUpdates();
    // Sent after the stop, so it must not become a 101st timestamp.
    uikit::MotionManager::DeliverAccelerometerSample({{0, 0, -1}, 100});
    queue.WaitUntilAllOperationsAreFinished();
    ASSERT_EQ(100u, timestamps.size());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(double(i), timestamps[size_t(i)]);
    EXPECT_NE(std::this_thread::get_id(), handlerThread);
    uikit::MotionHardware::Current() = uikit::MotionHardware{};
}

TEST(MotionManager, AQueueWhoseThreadCannotStartFailsItsUpdatesWithOneError)
{
    uikit::MotionHardware::Current() = uikit::MotionHardware{true, false, false};
    LogCapture log;
    std::unique_ptr<uikit::OperationQueue> queue;
    {
        // The refusal covers only the queue's construction.
        ThreadCreationRefused refused;
        queue = std::make_unique<uikit::OperationQueue>();
    }
    uikit::MotionManager manager;
    int samples = 0;
    manager.StartAccelerometerUpdates(*queue, [&](const uikit::AccelerometerData&) { ++samples; });
    uikit::MotionManager::DeliverAccelerometerSample({{0, 0, -1}, 1.0});
    // Returns at once, since the refused queue stored nothing.
    queue->WaitUntilAllOperationsAreFinished();
    manager.StopAccelerometerUpdates();
    // Destroyed before the log is checked, so an error logged by the destructor would count too.
    queue.reset();
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(log.CountMessage("Error creating thread 'KolviMotionQueue': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);
    uikit::MotionHardware::Current() = uikit::MotionHardware{};
}

TEST(MotionManager, WithoutHardwareNothingStarts)
{
    uikit::OperationQueue queue;
    uikit::MotionManager manager;
    manager.StartAccelerometerUpdates(queue, [](const uikit::AccelerometerData&) {});
    manager.StartGyroUpdates();
    // The manager stores this sample, yet LatestGyroData stays empty because the gyroscope never
    // became active.
    uikit::MotionManager::DeliverGyroSample({{1, 2, 3}});
    EXPECT_FALSE(manager.IsAccelerometerActive());
    EXPECT_FALSE(manager.LatestGyroData());
}

} // namespace
