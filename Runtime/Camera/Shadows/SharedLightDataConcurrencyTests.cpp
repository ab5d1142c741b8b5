// Render jobs retain and release a light's shared data from several threads at once.
#include "Runtime/Camera/Shadows/SharedLightData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
TEST(SharedLightDataConcurrency, RetainsAndReleasesFromFourThreadsBalance)
{
    SharedLightData* data = KV_NEW(SharedLightData, kMemRenderer);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([data] {
            for (int i = 0; i < 100000; ++i)
            {
                data->Retain();
                data->ReleaseReference();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(data->GetRefCount(), 1);
    data->ReleaseReference();
}
} // namespace
