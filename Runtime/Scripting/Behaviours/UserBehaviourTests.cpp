// Script behaviours through whole frames: the life cycle, coroutines and delayed invokes, with
// script classes that reach the engine only through internal calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogListenerContext.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/FrameDriver.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace BehaviourTestScripts {

using sr::Enumerator;
using sr::Ref;
namespace Calls = KolviEngine::InternalCalls;
// The classes below are reflected under this name and the fixture loads it, so both uses have to
// agree.
constexpr const char* kBehaviourTestAssembly = "BehaviourTestAssembly.dll";

// Shared by all script classes here, in call order. Tests clear it after their setup, so that the
// calls made while a behaviour is added or started do not show in the expected trace.
std::vector<std::string> g_Trace;
// The method that raises, and the one that destroys its own behaviour.
std::string g_RaiseIn;
// Compared with the name each step notes, so it can name a coroutine step as well as a method.
std::string g_DestroyIn;
// What the next Update does (once), and the next OnDisable.
std::function<void(class Tracer&)> g_OnUpdate;
// Taken by the first OnDisable that runs, whichever behaviour that belongs to.
std::function<void(class Tracer&)> g_OnDisable;

// A script that records its own calls. Almost everything it does goes through Note, which gives a
// test one place to make a chosen call destroy the behaviour, raise, or do both.
class Tracer : public KolviEngine::UserBehaviour
{
    KV_CLASS(Tracer, KolviEngine::UserBehaviour)
public:
    // The order matters: the call is recorded first, so it shows in the trace even when it raises,
    // and the destruction comes before the exception, so a method chosen for both raises out of a
    // behaviour that is already gone.
    void Note(const char* name)
    {
        g_Trace.push_back(name);
        if (g_DestroyIn == name)
            Calls::Object_DestroyImmediate(this, false);
        // The exception leaves through the calling script method, so whatever follows Note in that
        // method is skipped, including the one-time action in Update.
        if (g_RaiseIn == name)
            sr::Throw<sr::InvalidOperationException>("raised in %s", name);
    }
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void Update()
    {
        Note("Update");
        // The exchange empties the global before the action runs. With several tracers only the
        // first to update gets it, and an action that leads to another Update does not start
        // itself again.
        if (auto action = std::exchange(g_OnUpdate, nullptr))
            action(*this);
    }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable()
    {
        Note("OnDisable");
        // Emptied before the call for the same reason: the action may run the behaviour manager
        // while a deactivation is still under way.
        if (auto action = std::exchange(g_OnDisable, nullptr))
            action(*this);
    }
    void OnDestroy() { Note("OnDestroy"); }
    // The argument is not recorded, so a trace shows that the message arrived but not what came
    // with it.
    void OnCollisionEnter(sr::Object*) { Note("OnCollisionEnter"); }
    void OnWillRenderObject() { Note("OnWillRenderObject"); }
    void Ping() { Note("Ping"); }
    // Writes the bare number and bypasses Note, so the expected trace can list just the converted
    // values.
    void TakeInt(int32_t value) { g_Trace.push_back(std::to_string(value)); }
    void TakeLong(int64_t value) { Note(("long " + std::to_string(value)).c_str()); }

    // The instruction is taken by value, so the coroutine keeps its own reference to it while it
    // is suspended.
    Enumerator Yields(Ref<sr::Object> instruction)
    {
        Note("step 1");
        co_yield instruction;
        Note("step 2");
    }
    Enumerator Named()
    {
        Note("named 1");
        co_yield nullptr;
        Note("named 2");
    }
    Enumerator Inner()
    {
        Note("inner 1");
        co_yield nullptr;
        Note("inner 2");
    }
    Enumerator Outer()
    {
        Note("outer 1");
        // Yields the inner routine itself, not a handle from StartCoroutine, so the engine has to
        // start it and come back here once it has ended.
        co_yield Inner();
        Note("outer 2");
    }
    Enumerator WaitsOn(Ref<sr::Object> handle)
    {
        Note("waiter 1");
        // The same body serves coroutine handles, asynchronous operations and downloads; "waiter
        // 2" marks the moment the wait was over.
        co_yield handle;
        Note("waiter 2");
    }
    Enumerator NeverYields()
    {
        Note("whole");
        // The co_return is what makes this function a coroutine. Without it the body would be an
        // ordinary function that returns no Enumerator.
        co_return;
    }

    // Starts by method name, the form that can later be stopped by name. The result is
    // autoreleased, so a test that uses the handle beyond the pool's scope, or wants it kept for
    // certain, takes its own Ref.
    sr::Object* StartNamed(const char* name, sr::Object* argument = nullptr)
    {
        return sr::Autorelease(
            Calls::UserBehaviour_StartCoroutine(this, sr::Autorelease(sr::String::FromUtf8(name)), argument));
    }
    // Starts from an enumerator object, which needs no reflected method. The result is null when
    // the routine ends without yielding.
    sr::Object* StartEnumerator(Enumerator routine)
    {
        return sr::Autorelease(Calls::UserBehaviour_StartCoroutine_Auto(
            this, reinterpret_cast<KolviEngine::IEnumeratorObject*>(routine.object.Get())));
    }
    void InvokeLater(const char* name, float delay, float rate = 0)
    {
        sr::String* text = sr::Autorelease(sr::String::FromUtf8(name));
        // A rate of 0 means a single call. Every other rate goes to the repeating call, even one
        // too small to be accepted, so that a test can reach the check of the rate there.
        if (rate == 0)
            Calls::UserBehaviour_Invoke(this, text, delay);
        else
            Calls::UserBehaviour_InvokeRepeating(this, text, delay, rate);
    }
};
// The engine finds a script's methods through this list. A callback added to the class has to be
// added here too before it can be called by name.
KV_REFLECT(Tracer, "Tests", "Tracer", kBehaviourTestAssembly)
{
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(Update);
    KV_M(LateUpdate);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(OnCollisionEnter);
    KV_M(OnWillRenderObject);
    KV_M(Ping);
    KV_M(TakeInt);
    KV_M(TakeLong);
    // The only coroutine listed, because it alone is started by name; the others are handed over
    // as enumerator objects.
    KV_M(Named);
}

// A behaviour that only draws from OnGUI.
class GUITracer : public KolviEngine::UserBehaviour
{
    KV_CLASS(GUITracer, KolviEngine::UserBehaviour)
public:
    // Recorded once for each GUI event, so the number of entries tells how many passes were made.
    void OnGUI() { g_Trace.push_back("OnGUI"); }
};
// Kept apart from Tracer, whose traces would otherwise gain GUI entries once the GUI module runs.
KV_REFLECT(GUITracer, "Tests", "GUITracer", kBehaviourTestAssembly)
{
    KV_M(OnGUI);
}

// An image effect: its OnRenderImage notes which textures it was handed.
class ImageEffect : public KolviEngine::UserBehaviour
{
    KV_CLASS(ImageEffect, KolviEngine::UserBehaviour)
public:
    void Start() { g_Trace.push_back("Start"); }
    void OnRenderImage(KolviEngine::RenderTexture* source, KolviEngine::RenderTexture* destination)
    {
        // Only whether each texture is present is noted, which is enough to tell a call with null
        // textures from one with real ones.
        g_Trace.push_back(std::string("OnRenderImage ") + (source ? "source" : "none") + " " +
                          (destination ? "destination" : "none"));
    }
};
KV_REFLECT(ImageEffect, "Tests", "ImageEffect", kBehaviourTestAssembly)
{
    KV_M(Start);
    KV_M(OnRenderImage);
}

} // namespace BehaviourTestScripts

namespace {

using namespace BehaviourTestScripts;
using Trace = std::vector<std::string>;

// Gives each test a fresh object model, assembly manager and frame driver. Members are built in
// the order they are declared and before the constructor body, and destroyed in reverse after the
// destructor body, so both bodies run with the whole environment in place.
class UserBehaviourTest : public ::testing::Test
{
protected:
    UserBehaviourTest()
    {
        InstallScriptBridgesForTest();
        // The tracer classes derive from engine script classes, so the engine's assembly is loaded
        // along with the test one.
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kBehaviourTestAssembly});
        // These globals outlive a test, so whatever an earlier one left behind is dropped here.
        g_Trace.clear();
        g_RaiseIn.clear();
        g_DestroyIn.clear();
        g_OnUpdate = nullptr;
        g_OnDisable = nullptr;
    }
    ~UserBehaviourTest() override
    {
        // Start calls, invokes and waiting coroutines may still be queued. They go first, so that
        // none is left pointing to an object destroyed in the next step.
        GetDelayedCallManager().ClearQueue();
        // Destroying behaviours can still call OnDisable and OnDestroy on their scripts, which is
        // why the bridges are removed only afterwards.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    // A behaviour of the tracer class on a new game object, woken as a loaded one is.
    UserBehaviour& AddTracer(bool enabled = true, bool active = true)
    {
        Kolvi::GameObject& gameObject = CreateGameObjectWithTransform("traced");
        // Done before the behaviour is added, so that it joins an object that is already inactive
        // and is not woken first.
        if (!active)
            gameObject.Deactivate(kNormalDeactivate);
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        // Set while there is neither a script object nor a game object, so the flag is in place
        // before any callback could depend on it.
        behaviour.SetEnabled(enabled);
        behaviour.SetClass(&Tracer::Class());
        // Taken before the behaviour is added, because adding it can run Awake. If Awake destroys
        // the behaviour, the returned reference must not be used and this identifier is all that
        // is left to ask with.
        m_LastTracerID = behaviour.GetInstanceID();
        gameObject.AddComponentInternal(&behaviour);
        return behaviour;
    }
    // The identifier of the last tracer added: its Awake may have destroyed it.
    int32_t m_LastTracerID = 0;
    // The cast is unchecked: it holds only for behaviours bound to Tracer, and only while they
    // have a script object.
    static Tracer& ScriptOf(UserBehaviour& behaviour) { return *static_cast<Tracer*>(behaviour.GetInstance()); }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        // Needed by the image filter test, which creates a Camera component by name.
        RegisterCameraClasses(registry);
    }
    // Declared first, so it is there before the other members and outlives them.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    FrameDriver m_Frames;
    // Open for the whole test. Autoreleased strings, boxed values and coroutine handles therefore
    // stay alive between the statements and frames of a test.
    sr::PoolScope m_Pool;
    LogCapture m_Log;
};

// One row of the life cycle table. The script's failure and destruction are chosen by method name,
// and the expected trace covers everything from adding the behaviour to the last frame run.
struct LifeCycleCase
{
    const char* name;
    bool enabled;
    const char* raiseIn;
    const char* destroyIn;
    // Run after the first frame.
    bool enableAfterFirstFrame;
    Trace expected;
};

// The screen the GUI layout fits its tree to; its engine side is the player's, not linked here.
static int32_t StandInScreenSide()
{
    // Registered for both the width and the height, so the layout sees a square of 600 by 600.
    return 600;
}

TEST_F(UserBehaviourTest, AnOnGUIBehaviourRunsInTheGUIPassWhileEnabled)
{
    sr::RegisterInternalCall("KolviEngine.Screen::get_width", &StandInScreenSide);
    sr::RegisterInternalCall("KolviEngine.Screen::get_height", &StandInScreenSide);
    // Only this test starts the GUI module, and it shuts it down again at its end.
    InitializeIMGUIModule();
    Kolvi::GameObject& gameObject = CreateGameObjectWithTransform("drawn");
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetClass(&GUITracer::Class());
    gameObject.AddComponentInternal(&behaviour);

    // A layout behaviour by default: the layout pass, then the repaint itself.
    GetOnGUIDispatcher().RepaintDisplay(0);
    EXPECT_EQ(g_Trace, (Trace{"OnGUI", "OnGUI"}));
    GetOnGUIDispatcher().RepaintDisplay(1);
    // The trace is not cleared in between, so a size still at 2 means that the second repaint
    // called nothing.
    EXPECT_EQ(g_Trace.size(), 2u) << "display 1 is not targeted";

    // Without layout the layout pass is left out and only the repaint remains: one call where
    // there were two.
    behaviour.SetUseGUILayout(false);
    g_Trace.clear();
    GetOnGUIDispatcher().RepaintDisplay(0);
    EXPECT_EQ(g_Trace, (Trace{"OnGUI"}));

    behaviour.SetEnabled(false);
    g_Trace.clear();
    GetOnGUIDispatcher().RepaintDisplay(0);
    EXPECT_TRUE(g_Trace.empty());
    EXPECT_EQ(m_Log.GetConsoleLines().size(), 0u) << "no stripped-module notice";
    CleanupIMGUIModule();
}

TEST_F(UserBehaviourTest, AScriptWithOnRenderImageIsItsCamerasImageFilterWhileEnabled)
{
    Kolvi::GameObject& gameObject = CreateGameObject("filtered", {"Transform", "Camera"});
    Camera& camera = *gameObject.QueryComponent<Camera>();
    // A reference to the render loop's own filters, so each check below sees the state at that
    // moment.
    const ImageFilters& filters = GetImageFilters(camera.GetRenderLoop());
    auto& effect = *CreateObject<UserBehaviour>(kMemBaseObject);
    effect.Reset();
    effect.SetClass(&ImageEffect::Class());
    gameObject.AddComponentInternal(&effect);
    EXPECT_TRUE(filters.HasFinalFilters());
    EXPECT_FALSE(filters.HasAfterOpaqueFilters()) << "without the opaque attribute";

    // The filter's callback starts the script first.
    UserBehaviour::RenderImageFilter(&effect, nullptr, nullptr);
    // No frame has run yet, so Start is still outstanding when the callback comes. It has to run
    // before the image is handed over, as a script may prepare there what its effect needs.
    EXPECT_EQ(g_Trace, (Trace{"Start", "OnRenderImage none none"}));

    // Disabling takes the filter off the camera at once and enabling puts it back; neither waits
    // for a frame.
    effect.SetEnabled(false);
    EXPECT_FALSE(filters.HasFinalFilters());
    effect.SetEnabled(true);
    EXPECT_TRUE(filters.HasFinalFilters());

    // A script without OnRenderImage adds none.
    effect.SetEnabled(false);
    // The effect is disabled by now, so a filter found after this behaviour is added could only be
    // the tracer's.
    auto& tracer = *CreateObject<UserBehaviour>(kMemBaseObject);
    tracer.Reset();
    tracer.SetClass(&Tracer::Class());
    gameObject.AddComponentInternal(&tracer);
    EXPECT_FALSE(filters.HasFinalFilters());
}

TEST_F(UserBehaviourTest, LifeCycleScenariosGiveTheirCallTraces)
{
    // In the last two rows the behaviour never gets as far as OnEnable, yet OnDisable is still
    // called. For the row enabled later, the first frame adds nothing to Awake, enabling adds
    // OnEnable, and the second frame adds Start, Update and LateUpdate.
    const LifeCycleCase cases[] = {
        {"enabled on an active object", true, "", "", false, {"Awake", "OnEnable", "Start", "Update", "LateUpdate"}},
        {"loaded disabled", false, "", "", false, {"Awake"}},
        {"loaded disabled, enabled later", false, "", "", true,
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate"}},
        {"Awake raises", true, "Awake", "", false, {"Awake", "OnDisable"}},
        {"destroyed inside Awake: no OnEnable, Start or Update", true, "", "Awake", false,
         {"Awake", "OnDisable", "OnDestroy"}},
    };
    for (const LifeCycleCase& scenario : cases)
    {
        SCOPED_TRACE(scenario.name);
        g_Trace.clear();
        g_RaiseIn = scenario.raiseIn;
        g_DestroyIn = scenario.destroyIn;
        // The returned reference is ignored on purpose, since one scenario destroys the behaviour
        // before this call returns.
        AddTracer(scenario.enabled);
        const int32_t instanceID = m_LastTracerID;
        m_Frames.RunFrame();
        if (scenario.enableAfterFirstFrame)
        {
            // Looked up by identifier instead of kept as a pointer, so a behaviour that is gone
            // fails the test cleanly.
            auto* behaviour = static_cast<UserBehaviour*>(LookUpLiveObject(instanceID));
            ASSERT_NE(behaviour, nullptr);
            behaviour->SetEnabled(true);
            m_Frames.RunFrame();
        }
        EXPECT_EQ(g_Trace, scenario.expected);
        // Destroyed only after the comparison, so that the calls of the destruction stay out of
        // the expected trace and the next scenario's frame does not update this behaviour too.
        if (auto* alive = static_cast<UserBehaviour*>(LookUpLiveObject(instanceID)))
            DestroyObjectChecked(&alive->GetGameObject());
    }
}

// Enabling queues the start call only until Start has run: disabled before its first frame, the
// behaviour's call leaves and the next enabling queues it again; once started, enabling and
// activating again queue nothing, and Start runs once.
TEST_F(UserBehaviourTest, OnlyABehaviourNotYetStartedQueuesItsStartWhenEnabled)
{
    DelayedCallManager& calls = GetDelayedCallManager();
    // Everything is measured against this count, so calls queued by others do not matter.
    const size_t before = calls.GetQueuedCallCount();
    UserBehaviour& behaviour = AddTracer();
    EXPECT_EQ(calls.GetQueuedCallCount(), before + 1);
    behaviour.SetEnabled(false);
    EXPECT_EQ(calls.GetQueuedCallCount(), before);
    behaviour.SetEnabled(true);
    EXPECT_EQ(calls.GetQueuedCallCount(), before + 1);
    m_Frames.RunFrame();
    // The frame has made the start call, which takes it off the queue.
    EXPECT_EQ(calls.GetQueuedCallCount(), before);

    for (int i = 0; i < 3; ++i)
    {
        // Each round enables the behaviour in both ways there are, by its own flag and through its
        // game object.
        behaviour.SetEnabled(false);
        behaviour.SetEnabled(true);
        behaviour.GetGameObject().Deactivate(kNormalDeactivate);
        behaviour.GetGameObject().Activate();
    }
    EXPECT_EQ(calls.GetQueuedCallCount(), before) << "started: nothing to queue";
    m_Frames.RunFrame();
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "Start"), 1);
    // One from adding it, one from enabling it again before the first frame, and two in each of
    // the three rounds: 1 + 1 + 3 * 2 = 8.
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "OnEnable"), 8);
}

TEST_F(UserBehaviourTest, CollisionsReachADisabledBehaviourAndRenderingCallbacksDoNot)
{
    UserBehaviour& behaviour = AddTracer(false);
    // A disabled behaviour on an active object still gets Awake, which is dropped here.
    g_Trace.clear();
    MessageData collision;
    collision.type = kMessageParameterCollision;
    behaviour.GetGameObject().SendMessageAny(kOnCollisionEnter, collision);
    MessageData none;
    behaviour.GetGameObject().SendMessageAny(kOnWillRenderObject, none);
    EXPECT_EQ(g_Trace, Trace{"OnCollisionEnter"});
}

// The 2D module's converter, counting the reports it is handed.
int g_Converted2D = 0;
// Returns null, the same as the script gets when nothing is converted. The result could not show
// that this was called, so the count has to.
sr::Object* Count2DConversion(const ContactRecord2D&)
{
    ++g_Converted2D;
    return nullptr;
}

TEST_F(UserBehaviourTest, A3DReportWithoutThePhysicsModuleHandsNullAndNeverReachesThe2DConverter)
{
    // The test depends on the 3D physics module being absent; with it the report would be
    // converted.
    ASSERT_EQ(GetIPhysics(), nullptr);
    UserBehaviour& behaviour = AddTracer();
    SetCollision2DConverter(&Count2DConversion);
    g_Converted2D = 0;
    g_Trace.clear();
    CollisionRecord record;
    MessageData collision;
    collision.type = kMessageParameterCollision;
    // A real record is attached, so the message does have something that a converter could be
    // given.
    collision.value.pointer = &record;
    behaviour.GetGameObject().SendMessageAny(kOnCollisionEnter, collision);
    // The converter is a global setting and is reset before the test ends, so that later tests do
    // not reach this one.
    SetCollision2DConverter(nullptr);
    EXPECT_EQ(g_Trace, Trace{"OnCollisionEnter"});
    EXPECT_EQ(g_Converted2D, 0);
}

TEST_F(UserBehaviourTest, ASecondDestroyHookLogsAndCallsNoScript)
{
    UserBehaviour& behaviour = AddTracer();
    // The first call is the regular one and may run the script's last callbacks; the trace is
    // cleared after it so that only the second call is judged.
    behaviour.WillDestroyComponent();
    g_Trace.clear();
    behaviour.WillDestroyComponent();
    EXPECT_TRUE(g_Trace.empty());
    EXPECT_EQ(m_Log.CountMessage(
                  "DestroyImmediate should not be called on the same game object when destroying a UserBehaviour"),
              1u);
}

TEST_F(UserBehaviourTest, YieldedValuesResumeAtTheirPointOfTheFrame)
{
    // The instruction is a function, so each yield object is created inside its own scenario and
    // not when the table is built.
    struct YieldCase
    {
        const char* name;
        std::function<sr::Ref<sr::Object>()> instruction;
        Trace expected;
    };
    // Each trace covers two frames. For null, "step 1" comes in the first frame's Update and "step
    // 2" after the second frame's Update. The last two rows expect the same trace, because the end
    // of one frame and the fixed step of the next follow each other with no traced call between
    // them.
    const YieldCase cases[] = {
        {"null resumes after the next frame's Update", [] { return sr::Ref<sr::Object>(); },
         {"Update", "step 1", "LateUpdate", "Update", "step 2", "LateUpdate"}},
        {"WaitForSeconds(0) behaves like null",
         [] { return sr::Ref<sr::Object>(sr::New<KolviEngine::WaitForSeconds>(0.0f)); },
         {"Update", "step 1", "LateUpdate", "Update", "step 2", "LateUpdate"}},
        {"WaitForEndOfFrame resumes in the same frame after LateUpdate",
         [] { return sr::Ref<sr::Object>(sr::New<KolviEngine::WaitForEndOfFrame>()); },
         {"Update", "step 1", "LateUpdate", "step 2", "Update", "LateUpdate"}},
        {"WaitForFixedUpdate resumes at the end of the next fixed step, before Update",
         [] { return sr::Ref<sr::Object>(sr::New<KolviEngine::WaitForFixedUpdate>()); },
         {"Update", "step 1", "LateUpdate", "step 2", "Update", "LateUpdate"}},
    };
    for (const YieldCase& scenario : cases)
    {
        SCOPED_TRACE(scenario.name);
        UserBehaviour& behaviour = AddTracer();
        // Gets Start out of the way, so the traced frames hold only the regular calls.
        m_Frames.RunFrame();
        g_Trace.clear();
        sr::Ref<sr::Object> instruction = scenario.instruction();
        // Starting from inside Update fixes the place in the frame from which the wait is counted.
        // The lambda holds its own reference to the instruction.
        g_OnUpdate = [instruction](Tracer& self) { self.StartEnumerator(self.Yields(instruction)); };
        m_Frames.RunFrame();
        m_Frames.RunFrame();
        EXPECT_EQ(g_Trace, scenario.expected);
        DestroyObjectChecked(&behaviour.GetGameObject());
    }
}

TEST_F(UserBehaviourTest, ANestedCoroutineResumesItsParentInsideItsOwnLastStep)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    g_Trace.clear();
    // Started between frames, and both routines run to their first yield at once. In the next
    // frame the inner one resumes after Update, and its end continues the outer one right there,
    // without waiting for another frame.
    ScriptOf(behaviour).StartEnumerator(ScriptOf(behaviour).Outer());
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"outer 1", "inner 1", "Update", "inner 2", "outer 2", "LateUpdate"}));
}

TEST_F(UserBehaviourTest, YieldingAFinishedCoroutineContinuesAtOnceAndASecondWaiterIsDropped)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    g_Trace.clear();
    // The handle is held by a Ref because the routines below yield it and the test yields it once
    // more after it has finished.
    sr::Ref<sr::Object> running(script.StartNamed("Named"));
    ASSERT_NE(running.Get(), nullptr);
    EXPECT_EQ(running->GetClass(), &KolviEngine::Coroutine::Class()) << "StartCoroutine returns the script handle";
    script.StartEnumerator(script.WaitsOn(running));
    // Runs to its yield like the first waiter but is then refused, since a coroutine has room for
    // one waiter. Hence two "waiter 1" entries below and a single "waiter 2".
    script.StartEnumerator(script.WaitsOn(running));
    EXPECT_EQ(m_Log.CountMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                 "coroutine can wait for another coroutine!"),
              1u);
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"named 1", "waiter 1", "waiter 1", "Update", "named 2", "waiter 2", "LateUpdate"}));

    g_Trace.clear();
    // Nothing is left to wait for, so both steps happen inside the start call and no frame is
    // needed.
    script.StartEnumerator(script.WaitsOn(running));
    EXPECT_EQ(g_Trace, (Trace{"waiter 1", "waiter 2"})) << "the awaited coroutine had finished";
}

TEST_F(UserBehaviourTest, StoppingByNameDeactivatingAndDisablingTreatCoroutinesAsPromised)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);

    g_Trace.clear();
    script.StartNamed("Named");
    // Stopping takes effect before the next frame, so "named 2" never appears.
    Calls::UserBehaviour_StopCoroutine(&script, sr::Autorelease(sr::String::FromUtf8("Named")));
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"named 1", "Update", "LateUpdate"})) << "stopped by name";

    g_Trace.clear();
    script.StartNamed("Named");
    // A disabled behaviour gets no Update or LateUpdate, yet its coroutine goes on, which leaves
    // "named 2" as the only entry of that frame.
    behaviour.SetEnabled(false);
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"named 1", "OnDisable", "named 2"})) << "disabling keeps coroutines running";

    // Enabled again before the trace is cleared, so that the OnEnable it causes is not part of the
    // next check.
    behaviour.SetEnabled(true);
    g_Trace.clear();
    script.StartNamed("Named");
    // Unlike the disabled flag, an inactive game object ends the coroutine: the same steps as
    // above now give no "named 2".
    behaviour.GetGameObject().Deactivate(kNormalDeactivate);
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"named 1", "OnDisable"})) << "deactivating stops them";
}

TEST_F(UserBehaviourTest, ACoroutineThatNeverYieldsMakesStartCoroutineReturnNull)
{
    UserBehaviour& behaviour = AddTracer();
    Tracer& script = ScriptOf(behaviour);
    g_Trace.clear();
    // The routine ends inside the start call, so there is no coroutine left to return a handle
    // for.
    EXPECT_EQ(script.StartEnumerator(script.NeverYields()), nullptr);
    EXPECT_EQ(g_Trace, Trace{"whole"});
}

// A float or double argument for an int parameter is truncated, saturated at the int range, and
// NaN passes as 0.
TEST_F(UserBehaviourTest, FloatingArgumentsForAnIntParameterTruncateAndSaturate)
{
    UserBehaviour& behaviour = AddTracer();
    const sr::MethodInfo* take = sr::FindMethod(&Tracer::Class(), "TakeInt", 1, 0);
    ASSERT_NE(take, nullptr);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The values cover NaN, both infinities, numbers beyond the int range on either side, and a
    // negative fraction that tells truncation (-2) from rounding down (-3).
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e10, -1e10, -2.9};
    g_Trace.clear();
    for (double value : values)
        for (sr::Object* argument : {static_cast<sr::Object*>(sr::Autorelease(sr::BoxValue(float(value)))),
                                     static_cast<sr::Object*>(sr::Autorelease(sr::BoxValue(value)))})
        {
            sr::Object* exception = nullptr;
            behaviour.InvokeMethodWithArgument(take, argument, &exception);
            EXPECT_EQ(exception, nullptr);
        }
    EXPECT_EQ(g_Trace, (Trace{"0", "0", "2147483647", "2147483647", "-2147483648", "-2147483648", "2147483647",
                              "2147483647", "-2147483648", "-2147483648", "-2", "-2"}));
}

TEST_F(UserBehaviourTest, InvokeRepeatRatesAreCheckedAtTheirLimit)
{
    UserBehaviour& behaviour = AddTracer();
    Tracer& script = ScriptOf(behaviour);
    // Without this flag the test would also pass if nothing were thrown, since the checks in the
    // handler would just not run.
    bool raised = false;
    try
    {
        script.InvokeLater("Ping", 1, 0.00001f);
    }
    catch (const sr::ManagedException& exception)
    {
        raised = true;
        EXPECT_EQ(exception.Object()->GetClass(), &KolviEngine::KolviException::Class());
        EXPECT_EQ(exception.Object()->MessageUtf8(), "Invoke repeat rate has to be larger than 0.00001F)");
    }
    EXPECT_TRUE(raised);
    // The refused call must not leave anything in the queue.
    EXPECT_FALSE(behaviour.IsInvokingAny());
    // The limit itself is refused, so the smallest useful test value lies just above it: 0.0000101
    // passes where 0.00001 did not.
    script.InvokeLater("Ping", 1, 0.0000101f);
    EXPECT_TRUE(behaviour.IsInvoking("Ping"));
}

TEST_F(UserBehaviourTest, AnInvokeWithoutDelayFromUpdateRunsInThePassRightAfterUpdate)
{
    AddTracer();
    m_Frames.RunFrame();
    g_Trace.clear();
    // Queued during Update with no delay, the call is already due in the pass that follows, so it
    // comes before LateUpdate of the same frame and not one frame later.
    g_OnUpdate = [](Tracer& self) { self.InvokeLater("Ping", 0); };
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"Update", "Ping", "LateUpdate"}));
}

TEST_F(UserBehaviourTest, OneCancelInvokeRemovesBothSameNamedInvokesAndLeavesOthers)
{
    UserBehaviour& behaviour = AddTracer();
    Tracer& script = ScriptOf(behaviour);
    script.InvokeLater("Ping", 1);
    script.InvokeLater("Ping", 2);
    // The script has no method of this name. It is queued all the same, which is enough here
    // because no frame runs and none of the calls falls due.
    script.InvokeLater("Other", 1);
    Calls::UserBehaviour_CancelInvoke(&script, sr::Autorelease(sr::String::FromUtf8("Ping")));
    EXPECT_FALSE(behaviour.IsInvoking("Ping"));
    EXPECT_TRUE(behaviour.IsInvoking("Other"));
}

TEST_F(UserBehaviourTest, BindingAClassWithoutAnAssemblyManagerLogsAndBindsNothing)
{
    Object* manager = GetManagerAt(kAssemblyManagerSlot);
    // Emptying the slot makes the manager look missing. It is put back straight after the binding,
    // before any check, because the rest of the test and the clean-up need it.
    SetManagerAt(kAssemblyManagerSlot, nullptr);
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    behaviour.SetClass(&Tracer::Class());
    SetManagerAt(kAssemblyManagerSlot, manager);
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    EXPECT_EQ(behaviour.GetScriptClass(), nullptr);
    EXPECT_EQ(m_Log.CountMessage("The script behaviour 'Tests.Tracer' cannot be bound: no assembly manager is loaded."),
              1u);

    // The failed attempt must leave the behaviour as if no class had been set, so that the same
    // call works now.
    behaviour.SetClass(&Tracer::Class());
    EXPECT_EQ(behaviour.GetScriptClass(), &Tracer::Class()) << "once a manager is there the class binds";
    EXPECT_NE(behaviour.GetInstance(), nullptr);
}

TEST_F(UserBehaviourTest, ABindingOnADestroyedBehaviourRaisesNullReferenceException)
{
    UserBehaviour& behaviour = AddTracer();
    // Keeps the script object alive past its behaviour, as a script does that still holds a
    // reference to something destroyed.
    sr::Ref<sr::Object> script(behaviour.GetInstance());
    DestroyObjectChecked(&behaviour.GetGameObject());
    EXPECT_THROW(static_cast<Tracer*>(script.Get())->InvokeLater("Ping", 1), sr::ManagedException);
    // A null script object raises in the same way and does not crash the engine.
    EXPECT_THROW(Calls::UserBehaviour_Internal_IsInvokingAll(nullptr), sr::ManagedException);
}

} // namespace

namespace {

// An operation the test finishes by hand, as the loading queue finishes its own: done, then the
// waiting coroutine is resumed.
class PendingOperation : public PreloadManagerOperation
{
public:
    // No loading queue takes part in these tests, so there is no work to do; only Finish moves the
    // operation on.
    void Perform() override {}
    void Finish()
    {
        // The status comes first, because the coroutine runs on inside the next call and should
        // find the operation done.
        SetStatus(kPreloadOperationDone);
        InvokeCoroutine();
    }
};

// Logged when a second coroutine yields an operation that already has one waiting.
constexpr const char* kAlreadyYieldedMessage = "This asynchronous operation is already being yielded from another "
                                               "coroutine. An asynchronous operation can only be yielded once.";

// A pending operation and its script object; the test's reference goes with it.
struct OperationToYield
{
    // Declared before the handle, whose initialiser uses it.
    PendingOperation* operation = new PendingOperation;
    // The Retain adds a reference, so that one goes with the script object and one stays with the
    // test. That keeps the operation usable in the test even if the script side lets go of its
    // share.
    sr::Ref<KolviEngine::AsyncOperation> handle{(operation->Retain(), WrapAsyncOperation(operation))};
    ~OperationToYield() { operation->Release(); }
};

TEST_F(UserBehaviourTest, AYieldedOperationResumesItsCoroutineWhenItIsDone)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    OperationToYield pending;
    PendingOperation* operation = pending.operation;

    g_Trace.clear();
    script.StartEnumerator(script.WaitsOn(pending.handle));
    // The operation has room for one waiter. This second one is reported, but it is not dropped as
    // a second waiter on a coroutine is: it carries on as if it had yielded null.
    script.StartEnumerator(script.WaitsOn(pending.handle));
    EXPECT_EQ(m_Log.CountMessage(kAlreadyYieldedMessage), 1u);
    m_Frames.RunFrame();
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"waiter 1", "waiter 1", "Update", "waiter 2", "LateUpdate", "Update", "LateUpdate"}))
        << "the second waiter resumes with the next frame, the first waits";
    g_Trace.clear();
    // Called between frames, and the first waiter continues inside this very call, with no frame
    // in between.
    operation->Finish();
    EXPECT_EQ(g_Trace, Trace{"waiter 2"});
}

TEST_F(UserBehaviourTest, AStoppedCoroutineGivesUpItsOperationForTheNextOneToYield)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    OperationToYield pending;

    g_Trace.clear();
    // The handle is kept because stopping this one coroutine needs it.
    sr::Ref<sr::Object> first(script.StartEnumerator(script.WaitsOn(pending.handle)));
    Calls::UserBehaviour_StopCoroutine_Auto(&script, reinterpret_cast<KolviEngine::Coroutine*>(first.Get()));
    // If the operation still knew the stopped coroutine, finishing it would call back into
    // something that is gone, and the next yield would count as a second waiter.
    EXPECT_FALSE(pending.operation->HasCoroutineCallback()) << "the stopped coroutine is no longer called back";
    script.StartEnumerator(script.WaitsOn(pending.handle));
    EXPECT_EQ(m_Log.CountMessage(kAlreadyYieldedMessage), 0u);
    m_Frames.RunFrame();
    pending.operation->Finish();
    // Both routines reached their yield, the frame resumed neither, and finishing the operation
    // resumed only the second: one "waiter 2" at the very end.
    EXPECT_EQ(g_Trace, (Trace{"waiter 1", "waiter 1", "Update", "LateUpdate", "waiter 2"}))
        << "only the second coroutine resumes";
    EXPECT_EQ(m_Log.CountMessage("Coroutine continue failure"), 0u);
}

TEST_F(UserBehaviourTest, AFinishedOrReleasedOperationResumesWithTheNextFrame)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    const bool releasedCases[] = {false, true};
    // One behaviour serves both rounds, as its coroutine has ended by the end of each.
    for (bool released : releasedCases)
    {
        SCOPED_TRACE(released ? "released" : "finished");
        auto* operation = new PendingOperation;
        // Done before anyone yields it, so no later callback can be counted on; the wait has to
        // end by itself after the next Update.
        operation->SetStatus(kPreloadOperationDone);
        // No Retain this time: the script object takes the only reference, so the test leaves the
        // operation alone from here on.
        sr::Ref<KolviEngine::AsyncOperation> handle(WrapAsyncOperation(operation));
        // Leaves a script object with no operation behind it, which has to resume its waiter like
        // a finished one.
        if (released)
            Calls::AsyncOperation_InternalDestroy(handle.Get());
        g_Trace.clear();
        script.StartEnumerator(script.WaitsOn(handle));
        m_Frames.RunFrame();
        EXPECT_EQ(g_Trace, (Trace{"waiter 1", "Update", "waiter 2", "LateUpdate"}));
    }
}

TEST_F(UserBehaviourTest, AYieldedDownloadResumesItsCoroutineInTheFrameAfterItEnded)
{
    // Replaces the network for the test, which then answers each connection by hand; the download
    // created below is connection 0.
    ScriptedWebConnections connections;
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    sr::Ref<KolviEngine::WWW> download =
        sr::New<KolviEngine::WWW>(sr::Autorelease(sr::String::FromUtf8("http://127.0.0.1/news.txt")));
    g_Trace.clear();
    script.StartEnumerator(script.WaitsOn(download));
    // No answer has come yet, so this frame must pass without resuming the waiter.
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"waiter 1", "Update", "LateUpdate"}));
    connections.Respond(0, "HTTP/1.1 200 OK\r\n", 4);
    // The four bytes of "news" are the whole body.
    connections.Send(0, "news", 4);
    connections.Finish(0);
    g_Trace.clear();
    // The download ended between frames and nothing called back. The waiting coroutine notices it
    // in the next frame, after Update; the second frame shows that it resumes just once.
    m_Frames.RunFrame();
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"Update", "waiter 2", "LateUpdate", "Update", "LateUpdate"}));
    // This gives up the script's share of the download. The connection can only be gone afterwards
    // if the finished wait has released its own.
    download->Dispose();
    EXPECT_FALSE(connections.IsAlive(0)) << "the wait gave its reference back";
}

TEST_F(UserBehaviourTest, StoppingAllCoroutinesEndsTheirDownloadPolls)
{
    ScriptedWebConnections connections;
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    sr::Ref<KolviEngine::WWW> download =
        sr::New<KolviEngine::WWW>(sr::Autorelease(sr::String::FromUtf8("http://127.0.0.1/news.txt")));
    g_Trace.clear();
    script.StartEnumerator(script.WaitsOn(download));
    // Stopped while the download is still running, so the wait is cancelled and not completed.
    Calls::UserBehaviour_StopAllCoroutines(&script);
    connections.Respond(0, "HTTP/1.1 200 OK\r\n", 4);
    connections.Send(0, "news", 4);
    connections.Finish(0);
    // The download has ended by now. A poll still in the queue would show up in these frames as
    // "waiter 2" or as a logged failure to continue.
    m_Frames.RunFrame();
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"waiter 1", "Update", "LateUpdate", "Update", "LateUpdate"}));
    EXPECT_EQ(m_Log.CountMessage("Coroutine continue failure"), 0u);
    download->Dispose();
    EXPECT_FALSE(connections.IsAlive(0)) << "the poll gave its reference back when it was cancelled";
}

TEST_F(UserBehaviourTest, AMessageArgumentTheEngineCannotConvertReachesItsMethodThroughInvokeMember)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    Tracer& script = ScriptOf(behaviour);
    // No receiver is required, so a message that finds no taker is not reported for that reason
    // and the log holds only what the conversion itself raises.
    auto send = [&](sr::Object* value) {
        Calls::Component_SendMessage(&script, sr::Autorelease(sr::String::FromUtf8("TakeLong")), value,
                                     KolviEngine::SendMessageOptions::DontRequireReceiver);
    };
    g_Trace.clear();
    // The boxed value is a 32-bit integer and the method takes a 64-bit one, so the direct call
    // does not fit and the slower lookup by member has to widen it.
    send(sr::Autorelease(sr::BoxValue(int32_t(-7))));
    EXPECT_EQ(g_Trace, Trace{"long -7"}) << "the script side widens the integer";
    // The trace still holds the entry of the call before, so an unchanged trace means that this
    // one reached no method.
    send(sr::Autorelease(sr::String::FromUtf8("seven")));
    EXPECT_EQ(g_Trace, Trace{"long -7"}) << "no method takes a string";
    size_t missing = 0;
    for (const CapturedLogMessage& entry : m_Log.GetMessages())
        missing += entry.type == kLogTypeException &&
                   entry.message.find("MissingMethodException: Method 'Tracer.TakeLong' not found.") != std::string::npos;
    // Exactly one: the string raised it, the integer did not.
    EXPECT_EQ(missing, 1u);
}

// Three started behaviours, one frame: what the first Update does to itself or to the others
// reaches only the calls not yet made, and an exception ends only its own call.
TEST_F(UserBehaviourTest, AFrameOverSeveralBehavioursGoesOnPastWhatOneOfThemDoes)
{
    // Describes what the first Update of the frame does and how many Update calls and logged
    // exceptions the whole frame should then show.
    struct Case
    {
        const char* name;
        const char* raiseIn;
        std::function<void(const std::vector<UserBehaviour*>&)> firstUpdate;
        size_t updates;
        size_t exceptions;
    };
    // Game objects a case makes to hold the second one; destroyed with the case.
    std::vector<Kolvi::GameObject*> holders;
    // Puts a behaviour's game object under a new parent. The holder is deactivated before it gets
    // its child, so the child becomes inactive by moving and not by a later deactivation.
    const auto moveUnder = [&holders](UserBehaviour& behaviour, bool holderActive) -> Kolvi::GameObject& {
        Kolvi::GameObject& holder = CreateGameObjectWithTransform("holder");
        holders.push_back(&holder);
        if (!holderActive)
            holder.Deactivate(kNormalDeactivate);
        behaviour.GetGameObject().QueryTransform()->SetParent(holder.QueryTransform());
        return holder;
    };
    // The counts include the acting Update, which is recorded before it acts. A behaviour that
    // destroys itself therefore still gives 3, while one that stops a later behaviour gives 2. The
    // actions take all[0] to be the one running, so they rely on updates going in the order of
    // adding.
    const Case cases[] = {
        {"each Update raises", "Update", nullptr, 3, 3},
        {"the first destroys itself", "",
         [](const std::vector<UserBehaviour*>& all) { Calls::Object_DestroyImmediate(&ScriptOf(*all[0]), false); }, 3,
         0},
        {"the first destroys the second", "",
         [](const std::vector<UserBehaviour*>& all) { Calls::Object_DestroyImmediate(&ScriptOf(*all[1]), false); }, 2,
         0},
        {"the first deactivates the second's game object", "",
         [](const std::vector<UserBehaviour*>& all) { all[1]->GetGameObject().Deactivate(kNormalDeactivate); }, 2, 0},
        // The frame call does not ask the game object again: leaving the lists is what stops it.
        {"the first moves the second under an inactive game object", "",
         [&moveUnder](const std::vector<UserBehaviour*>& all) { moveUnder(*all[1], false); }, 2, 0},
        {"the first deactivates the second's new parent", "",
         [&moveUnder](const std::vector<UserBehaviour*>& all) {
             // Here the parent is still active while the child moves, and its deactivation has to
             // carry down to the second behaviour.
             moveUnder(*all[1], true).Deactivate(kNormalDeactivate);
         },
         2, 0},
        {"the first disables the last", "", [](const std::vector<UserBehaviour*>& all) { all[2]->SetEnabled(false); },
         2, 0},
    };
    for (const Case& scenario : cases)
    {
        SCOPED_TRACE(scenario.name);
        std::vector<UserBehaviour*> behaviours;
        // Noted up front, because some cases destroy a behaviour but leave its game object, which
        // could then no longer be reached through it.
        std::vector<Kolvi::GameObject*> gameObjects;
        for (int i = 0; i < 3; ++i)
        {
            behaviours.push_back(&AddTracer());
            gameObjects.push_back(&behaviours.back()->GetGameObject());
        }
        // All three start here, so the frame under test holds only their regular calls.
        m_Frames.RunFrame();
        g_Trace.clear();
        m_Log.Clear();
        g_RaiseIn = scenario.raiseIn;
        if (scenario.firstUpdate)
            g_OnUpdate = [&](Tracer&) { scenario.firstUpdate(behaviours); };
        m_Frames.RunFrame();
        g_RaiseIn.clear();
        EXPECT_EQ(size_t(std::count(g_Trace.begin(), g_Trace.end(), "Update")), scenario.updates);
        // One copy of the messages, so that both iterators below come from the same vector.
        const std::vector<CapturedLogMessage> logged = m_Log.GetMessages();
        EXPECT_EQ(size_t(std::count_if(logged.begin(), logged.end(),
                                       [](const CapturedLogMessage& entry) { return entry.type == kLogTypeException; })),
                  scenario.exceptions);
        // The game objects go before the holders. One of them may be a holder's child, and
        // destroying the hierarchy first would leave its pointer dangling.
        for (Kolvi::GameObject* gameObject : gameObjects)
            DestroyObjectChecked(gameObject);
        for (Kolvi::GameObject* holder : holders)
            DestroyGameObjectHierarchy(*holder);
        // Emptied so that the next case does not destroy the same holders again.
        holders.clear();
    }
}

// From its second frame a started behaviour's calls go by the update lists' shortcut, which reads
// only its script object: a new script object bound to it takes every later call, the old none.
TEST_F(UserBehaviourTest, AStartedBehavioursFrameCallsFollowItsScriptObjectWhenItChanges)
{
    UserBehaviour& behaviour = AddTracer();
    m_Frames.RunFrame();
    // The second frame is the one that brings the shortcut into use; a single frame would test
    // only the ordinary path.
    m_Frames.RunFrame();
    g_Trace.clear();
    m_Frames.RunFrame();
    EXPECT_EQ(g_Trace, (Trace{"Update", "LateUpdate"}));

    // Held, so that the new script object cannot take its place in memory.
    const sr::Ref<sr::Object> first(behaviour.GetInstance());
    // Binding the same class again is enough to get a new script object.
    behaviour.SetClass(&Tracer::Class());
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    ASSERT_NE(behaviour.GetInstance(), first.Get());
    g_Trace.clear();
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        const Tracer* updated = nullptr;
        // Set anew for each frame, since an Update uses it up. It notes which script object was
        // called, something the trace alone cannot show.
        g_OnUpdate = [&updated](Tracer& script) { updated = &script; };
        m_Frames.RunFrame();
        // A shortcut that kept the old script object would call the one held in "first", and the
        // addresses would differ.
        EXPECT_EQ(updated, &ScriptOf(behaviour));
    }
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "Update"), 3);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "LateUpdate"), 3);
}

// A deactivation makes the parent inactive before its own behaviour leaves the lists (the
// children go first): a run of the manager from a child's OnDisable does not update it.
TEST_F(UserBehaviourTest, ARunFromACallbackOfADeactivationSkipsTheBehavioursItHasNotReachedYet)
{
    UserBehaviour& parent = AddTracer();
    UserBehaviour& child = AddTracer();
    child.GetGameObject().QueryTransform()->SetParent(parent.GetGameObject().QueryTransform());
    m_Frames.RunFrame();
    g_Trace.clear();
    // The child's OnDisable comes first and takes this action; the parent's finds none left. At
    // that moment the parent has not left the lists yet, so only its inactive game object can keep
    // the run from updating it.
    g_OnDisable = [](Tracer&) { GetBehaviourManager().Update(); };
    parent.GetGameObject().Deactivate(kNormalDeactivate);
    // An "Update" entry between the two would mean that the nested run had reached a behaviour
    // being deactivated.
    EXPECT_EQ(g_Trace, (Trace{"OnDisable", "OnDisable"}));
    DestroyGameObjectHierarchy(parent.GetGameObject());
}

TEST_F(UserBehaviourTest, AnExceptionRaisedInUpdateIsLoggedWithItsMessageAndTheBehavioursFrame)
{
    // Set before the behaviour is added; Awake, OnEnable and Start have other names and pass
    // undisturbed.
    g_RaiseIn = "Update";
    AddTracer();
    m_Frames.RunFrame();
    std::vector<CapturedLogMessage> exceptions;
    for (const CapturedLogMessage& entry : m_Log.GetMessages())
        if (entry.type == kLogTypeException)
            exceptions.push_back(entry);
    // Ends the test here if the count is wrong, as the lines below read the first entry.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].message, "InvalidOperationException: raised in Update");
    // The stack trace has to name the script method itself and not just the engine code that
    // called it.
    EXPECT_NE(exceptions[0].stackTrace.find("Tests.Tracer:Update ()"), std::string::npos) << exceptions[0].stackTrace;
}

// Each logged message with the identifier of the object it was logged for.
std::vector<std::pair<std::string, int32_t>> g_LoggedIdentifiers;
// The identifier is not among the arguments. It is asked for here, while the message is being
// handed out, because it belongs to that dispatch.
void RecordLoggedIdentifier(const std::string& message, const std::string&, LogType, bool)
{
    g_LoggedIdentifiers.emplace_back(message, GetDispatchingLogInstanceID());
}

TEST_F(UserBehaviourTest, AnExceptionOfALifeCycleOrFrameCallIsLoggedWithTheBehavioursIdentifierEvenWhenItDestroyedItself)
{
    struct Case
    {
        const char* method;
        bool destroysItself;
    };
    // The last two rows raise after the behaviour is already destroyed, so the identifier has to
    // be known to the caller before the script method is entered.
    const Case cases[] = {{"Awake", false}, {"OnEnable", false}, {"Start", false},      {"Update", false},
                          {"LateUpdate", false}, {"Update", true}, {"LateUpdate", true}};
    GlobalCallbacks::Get().logListeners.Register(&RecordLoggedIdentifier);
    for (const Case& scenario : cases)
    {
        SCOPED_TRACE(std::string(scenario.method) + (scenario.destroysItself ? ", destroying itself" : ""));
        g_LoggedIdentifiers.clear();
        g_RaiseIn = scenario.method;
        g_DestroyIn = scenario.destroysItself ? scenario.method : "";
        // Using the returned reference is fine here, since no case destroys the behaviour in
        // Awake.
        const int32_t instanceID = AddTracer().GetInstanceID();
        m_Frames.RunFrame();
        g_RaiseIn.clear();
        g_DestroyIn.clear();
        const std::string expected = std::string("InvalidOperationException: raised in ") + scenario.method;
        // Behaviours of earlier cases are still alive and may raise the same message in this
        // frame. Comparing message and identifier together counts only the one added for this
        // case.
        EXPECT_EQ(std::count(g_LoggedIdentifiers.begin(), g_LoggedIdentifiers.end(), std::pair(expected, instanceID)),
                  1);
        EXPECT_EQ(LookUpLiveObject(instanceID) == nullptr, scenario.destroysItself);
    }
    // The listener list is global, so the function must not stay registered for later tests.
    GlobalCallbacks::Get().logListeners.Unregister(&RecordLoggedIdentifier);
}

} // namespace
