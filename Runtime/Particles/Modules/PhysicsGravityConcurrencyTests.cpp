// Update jobs of several systems ask for the fallback gravity at once: exactly one warning.
#include "Runtime/Particles/Modules/PhysicsGravity.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Testing/LogCapture.h"

TEST(DefaultParticleGravity, ManyJobsAskingAtOnceLogOneWarning)
{
    LogCapture log;
    DefaultParticleGravity gravity;
    std::vector<std::thread> jobs;
    for (int j = 0; j < 4; ++j)
        jobs.emplace_back([&gravity] {
            for (int i = 0; i < 200; ++i)
                EXPECT_EQ(gravity.Get(), Vector3f(0.0f, -9.81f, 0.0f));
        });
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(log.GetMessages().size(), 1u);
    EXPECT_TRUE(gravity.HasWarned());
}
