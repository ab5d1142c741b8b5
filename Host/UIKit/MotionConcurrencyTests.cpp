#include "Host/UIKit/Motion.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

TEST(MotionManager, AccelerometerSamplesRunOnTheQueueThreadInOrder)
{
    uikit::MotionHardware::Current() = uikit::MotionHardware{true, false, false};
    uikit::OperationQueue queue;
    uikit::MotionManager manager;
    std::vector<double> timestamps;
    std::thread::id handlerThread;
    manager.StartAccelerometerUpdates(queue, [&](const uikit::AccelerometerData& sample) {
        handlerThread = std::this_thread::get_id();
        timestamps.push_back(sample.timestamp);
    });
    std::thread source([] {
        for (int i = 0; i < 100; ++i)
            uikit::MotionManager::DeliverAccelerometerSample({{0, 0, -1}, double(i)});
    });
    source.join();
    queue.WaitUntilAllOperationsAreFinished();
    manager.StopAccelerometerUpdates();
    uikit::MotionManager::DeliverAccelerometerSample({{0, 0, -1}, 100});
    queue.WaitUntilAllOperationsAreFinished();
    ASSERT_EQ(100u, timestamps.size());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(double(i), timestamps[size_t(i)]);
    EXPECT_NE(std::this_thread::get_id(), handlerThread);
    uikit::MotionHardware::Current() = uikit::MotionHardware{};
}

TEST(MotionManager, WithoutHardwareNothingStarts)
{
    uikit::OperationQueue queue;
    uikit::MotionManager manager;
    manager.StartAccelerometerUpdates(queue, [](const uikit::AccelerometerData&) {});
    manager.StartGyroUpdates();
    uikit::MotionManager::DeliverGyroSample({{1, 2, 3}});
    EXPECT_FALSE(manager.IsAccelerometerActive());
    EXPECT_FALSE(manager.LatestGyroData());
}

} // namespace
