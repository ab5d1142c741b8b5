/*
 * Registers one callback pair and counts in two globals how often repeated starts and shutdowns
 * run it.
 */
#include "Runtime/Player/Initialization/RuntimeInitialize.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

namespace
{
int g_Initialized = 0;
int g_CleanedUp = 0;
} // namespace

TEST(RuntimeInitialize, RunsTheStartUpAndCleanUpListsOnceEach)
{
    // Registered before the first start, because the counts expect that start to run the pair.
    RegisterInitCleanupCallbacks([](void*) { ++g_Initialized; }, [](void*) { ++g_CleanedUp; }, 0, nullptr);

    RuntimeCleanup();
    EXPECT_EQ(0, g_CleanedUp) << "cleanup without initialisation does nothing";

    RuntimeInitialize();
    EXPECT_TRUE(IsRuntimeInitialized());
    EXPECT_EQ(1, g_Initialized);
    EXPECT_TRUE(CurrentThreadIsMainThread());

    RuntimeInitialize();
    EXPECT_EQ(1, g_Initialized);

    // The second shutdown finds the runtime already down, so the count stays at 1.
    RuntimeCleanup();
    RuntimeCleanup();
    EXPECT_EQ(1, g_CleanedUp);
    EXPECT_FALSE(IsRuntimeInitialized());
}
