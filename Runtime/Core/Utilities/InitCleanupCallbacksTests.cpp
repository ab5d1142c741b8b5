/*
 * Gives each test its own InitCleanupCallbackList and compares the trace its callbacks build in
 * g_Trace: "i" and the tag for an initialise, "c" and the tag for a clean-up.
 */
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_Trace;
InitCleanupCallbackList* g_List = nullptr;

void Init(void* tag) { g_Trace += "i" + std::string(static_cast<const char*>(tag)); }
void Clean(void* tag) { g_Trace += "c" + std::string(static_cast<const char*>(tag)); }
void InitAndRegisterLate(void* tag)
{
    Init(tag);
    // Order -100 would sort ahead of the running entry, but the sort is over before the loop
    // starts, so the new entry stays last and the loop still reaches it.
    g_List->Register(&Init, &Clean, -100, const_cast<char*>("L"));
}

class InitCleanupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Trace.clear();
        g_List = &list;
    }
    InitCleanupCallbackList list;
};
} // namespace

TEST_F(InitCleanupTest, InitialisesByOrderAndCleansUpInReverse)
{
    list.Register(&Init, &Clean, 5, const_cast<char*>("5"));
    list.Register(&Init, &Clean, -1, const_cast<char*>("-1"));
    list.Register(&Init, &Clean, 0, const_cast<char*>("0"));
    list.RunInitCallbacks();
    EXPECT_EQ("i-1i0i5", g_Trace);
    g_Trace.clear();
    list.RunCleanupCallbacks();
    EXPECT_EQ("c5c0c-1", g_Trace);
}

TEST_F(InitCleanupTest, EntryRegisteredDuringThePassRunsInTheSamePass)
{
    list.Register(&InitAndRegisterLate, &Clean, 0, const_cast<char*>("A"));
    list.RunInitCallbacks();
    EXPECT_EQ("iAiL", g_Trace);
}

TEST_F(InitCleanupTest, SecondPassInitialisesOnlyNewEntries)
{
    list.Register(&Init, &Clean, 0, const_cast<char*>("A"));
    list.RunInitCallbacks();
    list.Register(&Init, &Clean, 0, const_cast<char*>("B"));
    list.RunInitCallbacks();
    // A is already marked initialised, so the trace is the same whichever way the second sort
    // places the two equal orders.
    EXPECT_EQ("iAiB", g_Trace);
}

TEST_F(InitCleanupTest, PassAfterCleanUpInitialisesEveryEntryAgain)
{
    list.Register(&Init, &Clean, 0, const_cast<char*>("A"));
    list.RunInitCallbacks();
    list.RunCleanupCallbacks();
    list.RunInitCallbacks();
    EXPECT_EQ("iAcAiA", g_Trace);
}

TEST_F(InitCleanupTest, MissingInitialiseStillCleansUp)
{
    list.Register(nullptr, &Clean, 0, const_cast<char*>("A"));
    list.RunInitCallbacks();
    list.RunCleanupCallbacks();
    EXPECT_EQ("cA", g_Trace);
}

TEST_F(InitCleanupTest, RegistrationBeyondCapacityStopsTheProcess)
{
    // The loop registers 351 entries and the last one finds the list full at 350. The abort
    // happens in the child process of the death test.
    EXPECT_DEATH(
        {
            for (int i = 0; i <= kMaxInitCleanupCallbacks; ++i)
                list.Register(nullptr, nullptr, 0, nullptr);
        },
        "");
}
