/*
 * Checks that the pause listeners run in registration order, and that a listener added from inside
 * Invoke is still called by that same Invoke.
 */
#include "Runtime/Core/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_GlobalCalls;

void First(bool paused)
{
    g_GlobalCalls.push_back(paused ? "first paused" : "first running");
}

void Late(bool paused)
{
    g_GlobalCalls.push_back(paused ? "late paused" : "late running");
}

// Registers another listener while the list runs.
void Second(bool paused)
{
    g_GlobalCalls.push_back(paused ? "second paused" : "second running");
    GlobalCallbacks::Get().playerPauseChanged.Register(&Late);
}

class GlobalCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override { g_GlobalCalls.clear(); }
    // The list belongs to the process-wide GlobalCallbacks, so listeners left in it would also run
    // in later tests.
    void TearDown() override { GlobalCallbacks::Get().playerPauseChanged.Clear(); }
};
} // namespace

TEST_F(GlobalCallbacksTest, ListRunsInRegistrationOrderAndARegistrationDuringTheRunExtendsIt)
{
    CallbackArray<void(bool)>& list = GlobalCallbacks::Get().playerPauseChanged;
    list.Register(&First);
    list.Register(&Second);
    list.Invoke(true);
    EXPECT_EQ(g_GlobalCalls, (std::vector<std::string>{"first paused", "second paused", "late paused"}));
    // Two registrations here plus the one made by Second, which ran once.
    EXPECT_EQ(list.GetCount(), 3u);
}
