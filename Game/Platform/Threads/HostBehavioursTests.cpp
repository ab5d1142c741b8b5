// The dispatcher's and the gate's hosts in the running engine: scene objects made through the
// script API whose behaviours the engine's frames drive.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/Core/Services.h"
#include "Testing/FrameDriver.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace GamePlatform
{
namespace
{
// The player's time calls, over the frame driver's clocks (the player itself is not linked here).
float EngineTime()
{
    return static_cast<float>(GetTimeClocks().GetCurTime());
}
int32_t EngineFrameCount()
{
    return GetTimeClocks().GetFrameCount();
}

// Builds a small engine for each test, with the gate and dispatcher under test as members. The
// members are ready before the constructor body runs and outlive the destructor body, which
// matters because the hosts point at m_Gate and m_Dispatcher.
class HostBehavioursTest : public ::testing::Test
{
protected:
    HostBehavioursTest()
    {
        // The fixture is constructed anew for each test, while the static initializer makes this
        // registration run once per process.
        static const bool callsRegistered = (RegisterAllInternalCalls(), true);
        (void)callsRegistered;
        sr::RegisterInternalCall("KolviEngine.Time::get_time", &EngineTime);
        sr::RegisterInternalCall("KolviEngine.Time::get_frameCount", &EngineFrameCount);
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kPlatformAssembly});
    }
    ~HostBehavioursTest() override
    {
        // The repeating invoke that DispatcherHost::Start sets up is still queued when a test
        // ends, so the queue is emptied before its target goes. The bridges are then removed in
        // the reverse order of their installation.
        GetDelayedCallManager().ClearQueue();
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    template<class Host>
    static std::vector<Host*> Hosts()
    {
        std::vector<Host*> hosts;
        const sr::Ref<sr::ArrayBase> found = KolviEngine::Object::FindObjectsOfType(sr::TypeOf<Host>());
        auto* elements = static_cast<sr::RefArray*>(found.Get());
        // A null array counts as no hosts. The returned pointers are borrowed and are of use only
        // while the scene objects live.
        for (uintptr_t i = 0; elements && i < elements->Length(); ++i)
            hosts.push_back(static_cast<Host*>(elements->Slots()[i]));
        return hosts;
    }
    // The engine's side of a host's scene object, to which the engine sends application events.
    static Kolvi::GameObject& EngineObjectOf(KolviEngine::Component* host)
    {
        // Goes from the script handle to the engine's object by instance id. The result is
        // dereferenced unchecked, so the host must still be alive.
        const sr::Ref<KolviEngine::GameObject> handle = host->get_gameObject();
        return *static_cast<Kolvi::GameObject*>(LookUpLiveObject(handle->m_InstanceID));
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    ScriptApiTesting::ScopedAssemblyManager m_AssemblyManager;
    FrameDriver m_Frames;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    // Declared before the dispatcher, which keeps a reference to it and is destroyed first.
    RunGate m_Gate;
    // This clock stands still at 0, so a delayed action with a positive delay can come due only
    // after the host's start has replaced it.
    MainThreadDispatcher m_Dispatcher{m_Gate, [] { return 0.0f; }};
};

// Three actions are queued and each pump takes one, so the count must equal the frame number. The
// first frame already counts 1, which shows that Update runs in the same frame as Start.
TEST_F(HostBehavioursTest, EveryFramePumpsTheDispatcherThroughItsHost)
{
    m_Dispatcher.EnsureHost();
    m_Dispatcher.EnsureHost();
    ASSERT_EQ(Hosts<DispatcherHost>().size(), 1u) << "one host however often it is asked for";

    int ran = 0;
    for (int i = 0; i < 3; ++i)
        m_Dispatcher.QueueOnMainThread([&] { ++ran; });
    for (int frame = 1; frame <= 3; ++frame)
    {
        m_Frames.RunFrame();
        EXPECT_EQ(ran, frame) << "one queued action a frame";
    }
}

// Creating the dispatcher's host does not yet create the gate's; that happens in Start, during the
// first frame.
TEST_F(HostBehavioursTest, TheHostsStartHandsOverTheEnginesClockAndMakesTheGatesHost)
{
    m_Dispatcher.EnsureHost();
    EXPECT_FALSE(m_Gate.HasHost());
    m_Frames.RunFrame();
    EXPECT_TRUE(m_Gate.HasHost());
    EXPECT_TRUE(m_Dispatcher.IsMainThread());

    bool ran = false;
    // The action is due 0.05 s after the current engine time. Frames of 0.02 s bring the elapsed
    // time to 0.02, 0.04 and 0.06, so it must run in the third.
    m_Dispatcher.QueueOnMainThreadDelayed([&] { ran = true; }, 0.05f);
    m_Frames.RunFrame(0.02);
    m_Frames.RunFrame(0.02);
    EXPECT_FALSE(ran) << "0.04 s of engine time have passed";
    m_Frames.RunFrame(0.02);
    EXPECT_TRUE(ran) << "0.06 s of engine time have passed";
}

// The invoke's interval of 0.005 s is shorter than a 0.02 s frame, so it falls due in every frame.
// The noted frame must then equal the current one; without any invoke it would still be -1.
TEST_F(HostBehavioursTest, TheHostsRepeatingInvokeRunsWithTheFrames)
{
    m_Dispatcher.EnsureHost();
    for (int frame = 0; frame < 3; ++frame)
        m_Frames.RunFrame(0.02);
    const std::vector<DispatcherHost*> hosts = Hosts<DispatcherHost>();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts.front()->LastNotedFrame(), KolviEngine::Time::get_frameCount());
}

TEST_F(HostBehavioursTest, TheGatesHostForwardsTheApplicationsEvents)
{
    // The gate's host is made directly, without the dispatcher, and no frame is run: the messages
    // alone must reach the gate.
    m_Gate.EnsureHost();
    const std::vector<RunGateHost*> hosts = Hosts<RunGateHost>();
    ASSERT_EQ(hosts.size(), 1u);
    Kolvi::GameObject& object = EngineObjectOf(hosts.front());

    MessageData paused = MessageData::Bool(true);
    object.SendMessageAny(kOnApplicationPause, paused);
    EXPECT_FALSE(m_Gate.CanRun());
    MessageData unfocused = MessageData::Bool(false);
    object.SendMessageAny(kOnApplicationFocus, unfocused);
    EXPECT_FALSE(m_Gate.IsFocused());
    MessageData resumed = MessageData::Bool(false);
    // Focus is still lost at this point, so the check that follows also shows that resuming is
    // enough for CanRun and that focus does not hold it back.
    object.SendMessageAny(kOnApplicationPause, resumed);
    EXPECT_TRUE(m_Gate.CanRun());
    // Quit carries no argument, unlike pause and focus, which each carry a bool.
    MessageData none;
    object.SendMessageAny(kOnApplicationQuit, none);
    EXPECT_FALSE(m_Gate.IsRunning());
    EXPECT_FALSE(m_Gate.CanRun());
}
} // namespace
} // namespace GamePlatform
