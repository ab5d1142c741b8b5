#include "Classes/iPhone_Sensors.h"

#include <gtest/gtest.h>

#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{

TEST(Sensors, WithoutMotionHardwareEveryFrameReadsRest)
{
    MotionValues& motion = GetMotionValues();
    motion.gyroRawRotationRate = Vector3f(1, 2, 3);
    motion.gyroRotationRate = Vector3f(1, 2, 3);
    motion.gyroUserAcceleration = Vector3f(0.5f, 0, 0);
    motion.gyroGravity = Vector3f(0, -1, 0);
    motion.gyroAttitude = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    ShellStartSensors();
    ShellReadMotion();
    for (const Vector3f& value :
         {motion.gyroRawRotationRate, motion.gyroRotationRate, motion.gyroUserAcceleration, motion.gyroGravity})
        EXPECT_TRUE(value.x == 0 && value.y == 0 && value.z == 0);
    EXPECT_TRUE(motion.gyroAttitude.x == 0 && motion.gyroAttitude.y == 0 && motion.gyroAttitude.z == 0 &&
                motion.gyroAttitude.w == 1);
    ShellStopSensors();
}

} // namespace
