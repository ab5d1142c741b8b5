/*
 * Checks the order of the module callbacks by letting two fake modules write each step to a shared
 * event list. The fixture empties that list and adds both registrations to a record of its own, so
 * each test starts with registration still due and the process-wide record stays out of it. The
 * tests compare the whole list, so an extra, lost or reordered step fails.
 */
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<std::string> g_Events;

void RegisterAudioModule(RuntimeModuleCallbacks& callbacks)
{
    g_Events.push_back("register audio");
    callbacks.initialize.Register([] { g_Events.push_back("audio initialise"); });
    // Appears in none of the expected lists below, so a run of `secondary` would fail the
    // comparisons.
    callbacks.secondary.Register([] { g_Events.push_back("audio secondary"); });
    callbacks.cleanup.Register([] { g_Events.push_back("audio cleanup"); });
}

void RegisterPhysicsModule(RuntimeModuleCallbacks& callbacks)
{
    g_Events.push_back("register physics");
    callbacks.initialize.Register([] { g_Events.push_back("physics initialise"); });
    callbacks.cleanup.Register([] { g_Events.push_back("physics cleanup"); });
    callbacks.beforeFirstUse.Register([] { g_Events.push_back("physics before first use"); });
}

class RuntimeModuleCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        AddRuntimeModuleRegistration(m_Callbacks, &RegisterAudioModule);
        AddRuntimeModuleRegistration(m_Callbacks, &RegisterPhysicsModule);
    }
    RuntimeModuleCallbacks m_Callbacks;
};
} // namespace

TEST_F(RuntimeModuleCallbacksTest, ModulesRegisterOnceThenInitialiseAndCleanUpInOrder)
{
    // Static, so that the lambda can set it without a capture.
    static bool startUpListRan = false;
    RegisterInitCleanupCallbacks([](void*) { startUpListRan = true; }, nullptr, 0, nullptr);

    RunModuleInitialize(m_Callbacks);
    EXPECT_TRUE(startUpListRan);
    EXPECT_TRUE(m_Callbacks.registered);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"register audio", "register physics", "physics before first use",
                                                  "audio initialise", "physics initialise"}));

    // A second engine start in the same process registers nothing again.
    g_Events.clear();
    RunModuleInitialize(m_Callbacks);
    RunModuleCleanup(m_Callbacks);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"audio initialise", "physics initialise", "audio cleanup",
                                                  "physics cleanup"}));
}

TEST_F(RuntimeModuleCallbacksTest, CleanupWithoutInitialiseStillRegistersFirst)
{
    // Cleanup has to go through the registrations first even here; without them its list would be
    // empty and no module would be cleaned up.
    RunModuleCleanup(m_Callbacks);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"register audio", "register physics", "physics before first use",
                                                  "audio cleanup", "physics cleanup"}));
}

TEST_F(RuntimeModuleCallbacksTest, RegistrationsAfterTheFirstStartAreRefused)
{
    EnsureModulesRegistered(m_Callbacks);
    LogCapture capture;
    // The flag refuses the function before the list is touched: the result is false plus one
    // logged error, and the later start still initialises each module once.
    EXPECT_FALSE(AddRuntimeModuleRegistration(m_Callbacks, &RegisterAudioModule));
    EXPECT_EQ(capture.CountMessage("A module registration was added after the modules were registered; it is ignored."),
              1u);
    g_Events.clear();
    RunModuleInitialize(m_Callbacks);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"audio initialise", "physics initialise"}));
}
