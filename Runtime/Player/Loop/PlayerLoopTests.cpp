/*
 * These tests run PlayerLoop against doubles whose callbacks append a name to g_Trace, then
 * compare the order of the whole frame with a table of steps. PlayerLoopTest builds the managers,
 * a recording device and the tracing hooks, and plays two frames before each test body; RunFrame
 * then advances a fake clock, plays one frame and hands back its trace. ExpectedTrace expands
 * kFrameSteps for a frame with a given number of fixed steps, with or without rendering or time
 * scale. The hooks, states and managers are process-wide, so the fixture sets them up and takes
 * them down around each test. The frame-rate and frame-holding tests at the end do without the
 * fixture.
 */
#include "Runtime/Player/Loop/PlayerLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptBehaviourStandIn.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/Loop/RenderingServices.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/AudioModuleDouble.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/LogCapture.h"

namespace
{
// Counted in the log: a nested call must give this text once, and a frame that follows a thrown
// exception must not give it.
constexpr const char* kRecursionError =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
    "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";
constexpr const char* kDeviceLost = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";

// Everything the frame did that the test can see, in order.
std::vector<std::string> g_Trace;
// Runs after a hook has been traced, with its slot number.
std::function<void(int32_t slot)> g_HookAction;
// The fixed-step count of the frame each present handed on.
std::vector<uint32_t> g_PresentedFixedSteps;

// The hook signature carries no slot number, so the number is baked into the type and each slot
// gets a function of its own.
template <int32_t Slot>
void TraceHook()
{
    // The traced text comes from the slot's own info, so a row of kFrameSteps has to spell the
    // hook exactly as that name does.
    g_Trace.push_back(GetPlayerLoopHookSlotInfo(Slot)->name);
    // Tracing comes first, so a hook whose action throws or re-enters the loop is already in the
    // trace.
    if (g_HookAction)
        g_HookAction(Slot);
}

// The hooks that take a display trace it in parentheses, as in "CanvasRenderOverlays(0)". They do
// not run g_HookAction.
template <int32_t Slot>
void TraceDisplayHook(int32_t display)
{
    g_Trace.push_back(std::string(GetPlayerLoopHookSlotInfo(Slot)->name) + "(" + std::to_string(display) + ")");
}

// A slot is either a plain hook or a display hook. A null hook member pointer selects the second,
// so displayHook must then be set, since it is dereferenced without a test.
template <int32_t Slot>
void InstallTracingHook()
{
    const PlayerLoopHookSlotInfo& info = *GetPlayerLoopHookSlotInfo(Slot);
    if (info.hook)
        GetPlayerLoopHooks().*info.hook = &TraceHook<Slot>;
    else
        GetPlayerLoopHooks().*info.displayHook = &TraceDisplayHook<Slot>;
}

// The fold installs slots 0 to kPlayerLoopHookCount - 1 in turn. A newly added slot is thus traced
// at once, and when the loop calls it the table comparison fails until kFrameSteps has a row for
// it.
template <int32_t... Slots>
void InstallTracingHooks(std::integer_sequence<int32_t, Slots...>)
{
    (InstallTracingHook<Slots>(), ...);
}

void TracePresent(const GfxDevice&)
{
    g_Trace.push_back("Present");
    // Read during the present, because the counts are cleared as soon as it is over.
    g_PresentedFixedSteps.push_back(GetFrameTimings().fixedStepCount);
}

// Traces its run and queues itself again for the next run of its mode.
void TraceDelayedCall(Object* object, void* userData)
{
    // userData is the mode number itself cast to a pointer, not an address, and must never be
    // dereferenced.
    const uint32_t mode = uint32_t(reinterpret_cast<uintptr_t>(userData));
    g_Trace.push_back("Delayed(" + std::to_string(mode) + ")");
    // The table holds one row for each run of a mode, so a call queued from inside a run must wait
    // for the next run and not be picked up by the current one.
    GetDelayedCallManager().CallDelayed(&TraceDelayedCall, object->GetInstanceID(), userData, nullptr, mode, -1.0f,
                                        0.0f);
}

// Each override does nothing but trace. No camera culls or draws in these tests, and no fake clock
// time passes inside rendering.
class TracingRenderingServices : public RenderingServices
{
public:
    void ApplyPendingRendererChanges() override { g_Trace.push_back("ApplyPendingRendererChanges"); }
    void RendererSceneEndOfFrame() override { g_Trace.push_back("RendererSceneEndOfFrame"); }
    void PrepareCamerasForFrame() override { g_Trace.push_back("PrepareCamerasForFrame"); }
    void RenderDisplayCameras(int32_t display) override
    {
        g_Trace.push_back("RenderDisplayCameras(" + std::to_string(display) + ")");
    }
    void RenderAllCameras() override { g_Trace.push_back("RenderAllCameras"); }
    void ClearUnrenderedFrame() override { g_Trace.push_back("ClearUnrenderedFrame"); }
    void SetBackBufferActive() override { g_Trace.push_back("SetBackBufferActive"); }
    void UpdatePendingShaders() override { g_Trace.push_back("UpdatePendingShaders"); }
    void UpdateProceduralMaterials() override { g_Trace.push_back("UpdateProceduralMaterials"); }
    void UpdateParticleRenderers() override { g_Trace.push_back("UpdateParticleRenderers"); }
    void UpdateSkinnedMeshes() override { g_Trace.push_back("UpdateSkinnedMeshes"); }
    void DispatchTransformChanges() override { g_Trace.push_back("DispatchTransformChanges"); }
};

// RunFrame passes this worker, so "Worker" has to show up twice in a frame. The batch-mode and
// nested calls pass null instead.
class TracingWorker : public PlayerLoopWorker
{
public:
    void Perform() override { g_Trace.push_back("Worker"); }
};

// Joins the last update list (UpdateManager) and traces its call.
class LastListBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(LastListBehaviour, Behaviour, 46, false)
public:
    LastListBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Update() override { g_Trace.push_back("UpdateManager"); }

protected:
    ~LastListBehaviour() override = default;
    // This list runs after the skinned-mesh update and before the second worker call, which is
    // what the "UpdateManager" row checks.
    void AddToManager() override { GetUpdateManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }

private:
    UpdateListNode m_Node{this};
};

// Stands in for the network manager of slot 13 (slot 14 stays empty): traces its per-frame update.
class NetworkManagerStandIn : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(NetworkManagerStandIn, GlobalGameManager, 274, false)
public:
    NetworkManagerStandIn(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void NetworkFrameUpdate() override { g_Trace.push_back("NetworkFrameUpdate"); }

protected:
    ~NetworkManagerStandIn() override = default;
};

// Given to the fixture's ObjectModelEnvironment as its registration callback, before the
// constructor body creates objects of these classes.
void RegisterLoopTestClasses(ClassRegistry& registry)
{
    RegisterScriptBehaviourStandIn(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
    RegisterClassCallbacksOf<LastListBehaviour>(registry);
    RegisterClassCallbacksOf<NetworkManagerStandIn>(registry);
}

// The frame's steps as the loop must take them, for the main display with a valid device that
// is ready: each step and when it runs.
enum StepCondition
{
    // Holds also for frames that do not render, that have no fixed step or whose time scale is
    // zero.
    kEveryFrame,
    kWhenRendering,
    kWhenNotRendering,
    kWhenTimeScaleIsZero,
    kEachFixedStep,
    // Absent from a frame without fixed steps, as there is then no first one.
    kFirstFixedStepOnly,
};

struct FrameStep
{
    // Compared as text with the trace entry, including a display or mode number in parentheses.
    const char* name;
    StepCondition condition;
};

// The order of the rows is the order the tests demand, so a step moved in the loop has to move
// here too. A name may occur more than once: "Delayed(2)" runs after Update and again after
// LateUpdate, and "LegacyAnimationUpdate" runs in each fixed step and once in the frame. The
// fixed-step rows must stay next to each other, because ExpectedTrace repeats each unbroken run of
// them as a block.
constexpr FrameStep kFrameSteps[] = {
    {"FrameBeginHookB", kEveryFrame},
    {"FrameBeginHookA", kEveryFrame},
    {"VRFrameStart", kEveryFrame},
    {"CloudWebServicesUpdate", kEveryFrame},
    {"WebRequestUpdate", kEveryFrame},
    {"ApplyPendingRendererChanges", kWhenRendering},
    {"TextRenderingFrameStart", kEveryFrame},
    {"CanvasUpdateRects", kEveryFrame},
    {"Delayed(4)", kEveryFrame},
    {"PhysicsZeroTimeScale", kWhenTimeScaleIsZero},
    {"AnimatorBeginFixedSteps", kEveryFrame},
    {"AnimatorFixedStepBegin", kEachFixedStep},
    {"PhysicsRestoreTransforms", kFirstFixedStepOnly},
    {"Audio.FixedUpdate", kEachFixedStep},
    {"S.FixedUpdate", kEachFixedStep},
    {"AnimatorPhaseFixedUpdate", kEachFixedStep},
    {"LegacyAnimationUpdate", kEachFixedStep},
    {"VRFixedUpdate", kEachFixedStep},
    {"PhysicsFixedUpdate", kEachFixedStep},
    {"Physics2DFixedUpdate", kEachFixedStep},
    {"AnimatorPhaseAfterFixedPhysics", kEachFixedStep},
    {"Delayed(1)", kEachFixedStep},
    {"PhysicsInterpolation", kEveryFrame},
    {"Physics2DInterpolation", kEveryFrame},
    {"IMGUIProcessEvents", kEveryFrame},
    {"NavigationPreUpdate", kEveryFrame},
    {"TreeWindUpdate", kEveryFrame},
    {"S.Update", kEveryFrame},
    {"AnimatorPhaseUpdate", kEveryFrame},
    {"Delayed(2)", kEveryFrame},
    {"NavigationPostUpdate", kEveryFrame},
    {"AnimatorPhasePreLegacyAnimation", kEveryFrame},
    {"LegacyAnimationUpdate", kEveryFrame},
    {"AnimatorPhasePostLegacyAnimation", kEveryFrame},
    {"NetworkFrameUpdate", kEveryFrame},
    {"PostUpdateHook", kEveryFrame},
    {"ParticlesUpdate", kEveryFrame},
    {"S.LateUpdate", kEveryFrame},
    {"VRLateUpdate", kEveryFrame},
    {"VRPostLateUpdate", kEveryFrame},
    {"AnimatorPhaseLateUpdate", kEveryFrame},
    {"Delayed(2)", kEveryFrame},
    {"CanvasUpdateRects", kEveryFrame},
    {"CanvasUpdateTransforms", kEveryFrame},
    {"CanvasWillRender", kEveryFrame},
    {"Audio.Update", kEveryFrame},
    {"LegacyParticlesUpdate", kEveryFrame},
    {"PhysicsPreRender", kWhenRendering},
    {"ParticlesPrepareRender", kEveryFrame},
    {"UpdateProceduralMaterials", kEveryFrame},
    {"UpdateParticleRenderers", kEveryFrame},
    {"GIUpdate", kEveryFrame},
    {"Worker", kEveryFrame},
    {"UpdateSkinnedMeshes", kWhenRendering},
    {"UpdateManager", kEveryFrame},
    {"Worker", kEveryFrame},
    {"Audio.UpdateVideoTextures", kWhenRendering},
    {"AnimatorPhasePreRender", kWhenRendering},
    {"CanvasPrepareForCameras", kEveryFrame},
    {"CanvasPrepareOverlay", kEveryFrame},
    {"PrepareCamerasForFrame", kWhenRendering},
    {"SetBackBufferActive", kWhenRendering},
    {"RenderDisplayCameras(0)", kWhenRendering},
    {"CanvasRenderOverlays(0)", kWhenRendering},
    {"IMGUIRenderDisplay(0)", kWhenRendering},
    {"SetBackBufferActive", kWhenRendering},
    {"Delayed(32)", kWhenRendering},
    {"VREndOfFrame", kWhenRendering},
    {"Present", kWhenRendering},
    {"ClearUnrenderedFrame", kWhenNotRendering},
    {"RendererSceneEndOfFrame", kEveryFrame},
    {"DispatchTransformChanges", kEveryFrame},
    {"UpdatePendingShaders", kEveryFrame},
};

struct FrameShape
{
    // How often the block of fixed-step rows is repeated; 0 drops it altogether.
    uint32_t fixedSteps;
    bool rendering;
    bool zeroTimeScale;
};

// First-step-only rows count as part of the block too; otherwise such a row would split it and the
// two halves would be repeated separately.
bool IsFixedStepRow(const FrameStep& step)
{
    return step.condition == kEachFixedStep || step.condition == kFirstFixedStepOnly;
}

// Walks the table once and expands it for one frame. The block has 11 rows, one of them for the
// first step only, so two fixed steps give 11 + 10 = 21 entries and no fixed step gives none.
std::vector<std::string> ExpectedTrace(const FrameShape& frame)
{
    std::vector<std::string> expected;
    const FrameStep* const end = std::end(kFrameSteps);
    // The header has no increment: the body moves on either past a whole fixed-step block or by a
    // single row.
    for (const FrameStep* step = std::begin(kFrameSteps); step != end;)
    {
        if (IsFixedStepRow(*step))
        {
            // Gives the table's end when the block is last, so the inner loop and the outer one
            // both stop there.
            const FrameStep* blockEnd = std::find_if_not(step, end, IsFixedStepRow);
            for (uint32_t i = 0; i < frame.fixedSteps; ++i)
                for (const FrameStep* row = step; row != blockEnd; ++row)
                    if (row->condition == kEachFixedStep || i == 0)
                        expected.push_back(row->name);
            step = blockEnd;
            continue;
        }
        // Only rows outside the block get here, so the two fixed-step conditions need no case.
        if (step->condition == kEveryFrame || (step->condition == kWhenRendering && frame.rendering) ||
            (step->condition == kWhenNotRendering && !frame.rendering) ||
            (step->condition == kWhenTimeScaleIsZero && frame.zeroTimeScale))
            expected.push_back(step->name);
        ++step;
    }
    return expected;
}

// A script class whose update methods trace "<name>.<method>".
StandIn::ScriptClass MakeTracingScript(const std::string& name, std::vector<std::string> methods)
{
    StandIn::ScriptClass script;
    script.name = name;
    // Each closure owns its finished text, because the parameters are gone by the time the loop
    // calls the method.
    for (const std::string& method : methods)
        script.methods[method] = [trace = name + "." + method](StandIn::UserBehaviour&, ScriptingObjectPtr) {
            g_Trace.push_back(trace);
        };
    return script;
}

// The constructor body runs when all members exist and the destructor body while they still do, so
// the engine may hold pointers to the members between the two.
class PlayerLoopTest : public ::testing::Test
{
protected:
    PlayerLoopTest()
    {
        // State left in these globals by an earlier test would otherwise change the first frames
        // of this one.
        FakeShell::Get().Reset();
        GetPlayerLoopState() = PlayerLoopState{};
        GetFrameTimings() = FrameTimings{};
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        InstallTracingHooks(std::make_integer_sequence<int32_t, kPlayerLoopHookCount>());

        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
        SetManagerAt(kNetworkManagerSlot, CreateObject<NetworkManagerStandIn>(kMemManager));
        m_Time->ResetTime(true);
        CreateScreenManager();
        // The platform functions are in place before the device is initialised. A present then
        // ends in TracePresent and not in the shell.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return int32_t(kKolviRenderingAPIOpenGLES3); };
        GetGfxDevicePlatform().presentFrame = &TracePresent;
        // A constructor cannot use the fatal ASSERT macros, as they return from the function, so
        // the setup checks are EXPECT ones.
        EXPECT_TRUE(InitializeGfxDevice(0));
        // The audio double was given g_Trace, so its "Audio." entries fall in order among the
        // hooks' entries.
        SetIAudio(&m_Audio);
        SetRenderingServices(&m_Rendering);

        m_Scripts = &CreateGameObject("Scripts", {"Transform"});
        Kolvi::GameObject& scripts = *m_Scripts;
        StandIn::AddScriptBehaviour(scripts, m_Script);
        std::string error;
        EXPECT_NE(ProduceAndAttachComponent(scripts, LastListBehaviour::kClassID, error), nullptr) << error;
        // One call for each mode is enough for the whole test, since TraceDelayedCall queues
        // itself again on every run. The modes appear in the trace as 1, 2, 4 and 32.
        for (uint32_t mode : {kCallInFixedStep, kCallInFrame, kCallAtFrameStart, kCallAtEndOfFrame})
            GetDelayedCallManager().CallDelayed(&TraceDelayedCall, scripts.GetInstanceID(),
                                                reinterpret_cast<void*>(uintptr_t(mode)), nullptr, mode, -1.0f, 0.0f);
        // Two frames settle the clocks after the reset; the tests trace the frames after them.
        RunFrame(0.02);
        RunFrame(0.02);
    }

    ~PlayerLoopTest() override
    {
        // The action may capture locals of the test body, which are gone by now, so it must not
        // run during the teardown.
        g_HookAction = nullptr;
        // The rendering services and the audio double are members of this fixture, so the engine
        // has to let go of them before they are destroyed.
        SetRenderingServices(nullptr);
        SetIAudio(nullptr);
        DestroyGfxDevice();
        GetGfxDevicePlatform() = GfxDevicePlatform{};
        DestroyScreenManager();
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        DestroyGameObjectHierarchy(*m_Scripts);
        Object::DestroySingle(GetManagerAt(kNetworkManagerSlot));
        Object::DestroySingle(GetManagerAt(kDelayedCallManagerSlot));
        SetManagerAt(kDelayedCallManagerSlot, nullptr);
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        g_Trace.clear();
        g_PresentedFixedSteps.clear();
    }

    // Plays one frame that lasts `seconds` and returns what it traced, leaving g_Trace empty. If
    // the loop throws, the partial trace stays until the next call clears it.
    std::vector<std::string> RunFrame(double seconds, bool performRendering = true)
    {
        // The clock moves before the loop starts, so the frame sees this time as already elapsed.
        m_Clock.Advance(seconds);
        g_Trace.clear();
        PlayerLoop(false, performRendering, &m_Worker);
        return std::exchange(g_Trace, {});
    }

    RecordingGfxDevice& Device() { return *m_Devices.GetDevice(); }

    // Declared first so that it is there during the setup: the check for an empty log also covers
    // the constructor and its two frames.
    LogCapture m_Capture;
    FakeClock m_Clock{100.0};
    // Built on m_Clock, so it must be declared after it. Advancing the one clock moves both game
    // time and the phase ticks.
    FakeMachineClock m_MachineClock{m_Clock};
    ObjectModelEnvironment m_Environment{&RegisterLoopTestClasses};
    // The name and methods give the entries "S.FixedUpdate", "S.Update" and "S.LateUpdate" of the
    // table.
    StandIn::ScriptClass m_Script = MakeTracingScript("S", {"FixedUpdate", "Update", "LateUpdate"});
    Kolvi::GameObject* m_Scripts = nullptr;
    ScopedRecordingGfxDeviceFactory m_Devices;
    TracingRenderingServices m_Rendering;
    AudioModuleDouble m_Audio{g_Trace};
    TracingWorker m_Worker;
    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(PlayerLoopTest, FourFramesFollowTheStepTable)
{
    // The two setup frames have presented as well, and their counts must not stand before the ones
    // checked here.
    g_PresentedFixedSteps.clear();
    EXPECT_EQ(RunFrame(0.04), ExpectedTrace({.fixedSteps = 2, .rendering = true, .zeroTimeScale = false}));
    EXPECT_EQ(g_PresentedFixedSteps, std::vector<uint32_t>{2});

    // Too short for a fixed step: the fixed-step block is missing, while the steps around it still
    // run. The 0.01 s is carried over to the next frame.
    EXPECT_EQ(RunFrame(0.01), ExpectedTrace({.fixedSteps = 0, .rendering = true, .zeroTimeScale = false}));
    EXPECT_EQ(g_PresentedFixedSteps, (std::vector<uint32_t>{2, 0}));

    // With the 0.01 s carried over, these 0.03 s make 0.04 s, which gives two fixed steps as in
    // the first frame. Nothing is presented, so g_PresentedFixedSteps does not grow.
    std::vector<std::string> withoutRendering = RunFrame(0.03, false);
    EXPECT_EQ(withoutRendering, ExpectedTrace({.fixedSteps = 2, .rendering = false, .zeroTimeScale = false}));
    EXPECT_EQ(GetFrameTimings().fixedStepCount, 2u) << "kept until the next present";

    m_Time->SetTimeScale(0.0f);
    std::vector<std::string> frozen = RunFrame(0.02);
    // The end-of-frame call skipped by the frame without rendering runs once, here.
    EXPECT_EQ(frozen, ExpectedTrace({.fixedSteps = 0, .rendering = true, .zeroTimeScale = true}));
    // The frame without rendering left a count of 2 in FrameTimings. A 0 here shows that the count
    // is set anew for each frame and not added to.
    EXPECT_EQ(g_PresentedFixedSteps.back(), 0u);
    EXPECT_EQ(std::count(frozen.begin(), frozen.end(), "LegacyAnimationUpdateUnused"), 0) << "never called";
    EXPECT_TRUE(m_Capture.GetMessages().empty());
}

TEST_F(PlayerLoopTest, TheDeviceFrameIsBracketedAndPresentedOnce)
{
    // Drops what the setup frames recorded, so the search below finds the call of this frame.
    Device().ClearCalls();
    const int32_t dynamicVBOFrame = GetDynamicVBOFrame();
    RunFrame(0.02);
    // The dynamic buffers' frame that ended is handed to the device, and the next one is current.
    const std::vector<RecordedGfxDeviceCall>& calls = Device().GetCalls();
    const auto ended = std::find_if(calls.begin(), calls.end(), [](const RecordedGfxDeviceCall& call) {
        return call.call == GfxDeviceCall::EndDynamicVBOFrame;
    });
    // Fatal, because the next check dereferences the iterator.
    ASSERT_NE(ended, calls.end());
    EXPECT_EQ(ended->first, dynamicVBOFrame);
    EXPECT_EQ(GetDynamicVBOFrame(), dynamicVBOFrame + 1);
    // Only the calls that open and close the frame are kept, so other device calls in between do
    // not matter. The device frame ends before the present, and the dynamic buffers' frame and the
    // statistics are closed after it.
    std::vector<GfxDeviceCall> bracketing;
    for (GfxDeviceCall call : Device().GetCallSequence())
        if (call == GfxDeviceCall::BeginFrame || call == GfxDeviceCall::EndFrame || call == GfxDeviceCall::PresentFrame ||
            call == GfxDeviceCall::EndDynamicVBOFrame || call == GfxDeviceCall::ResetFrameStats ||
            call == GfxDeviceCall::SetAsyncUploadParams)
            bracketing.push_back(call);
    EXPECT_EQ(bracketing, (std::vector<GfxDeviceCall>{GfxDeviceCall::SetAsyncUploadParams, GfxDeviceCall::BeginFrame,
                                                      GfxDeviceCall::EndFrame, GfxDeviceCall::PresentFrame,
                                                      GfxDeviceCall::EndDynamicVBOFrame,
                                                      GfxDeviceCall::ResetFrameStats}));
    EXPECT_FALSE(GetPlayerLoopState().frameRenderedNotPresented);
    EXPECT_TRUE(GetPlayerLoopState().presentedSinceReset);
}

// A renderer that counts the scene's notices.
class NoticeRenderer final : public BaseRenderer
{
public:
    NoticeRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const ChannelAssignments&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}
    void RendererBecameInvisible() override { ++becameInvisible; }
    // The scene's other notices are ignored; this one alone is counted.
    int32_t becameInvisible = 0;
};

TEST_F(PlayerLoopTest, EachFrameStartTellsRenderersNoCameraSawInTheLastFrame)
{
    // The fixture makes no renderer scene, so this test makes one and removes it again before its
    // last frame.
    CreateRendererScene();
    RendererScene* scene = GetRendererScenePtr();
    ASSERT_NE(scene, nullptr);
    NoticeRenderer renderer;
    renderer.SetSceneHandle(scene->AddRenderer(renderer));
    const int32_t visible[] = {renderer.GetSceneHandle()};
    // Reports the renderer's handle as the one visible entry, as a camera's culling would.
    scene->OnSceneCulled(nullptr, 0, visible, 1);
    RunFrame(0.02);
    EXPECT_EQ(renderer.becameInvisible, 0) << "seen in the frame before";
    // The rendering services only trace, so no camera culled during the frame before. The renderer
    // is therefore unseen, and this frame start has to tell it.
    RunFrame(0.02);
    EXPECT_EQ(renderer.becameInvisible, 1);
    // The renderer is a local object, so it leaves the scene before either of them is destroyed.
    scene->RemoveRenderer(renderer.GetSceneHandle());
    DestroyRendererScene();
    RunFrame(0.02);
    EXPECT_EQ(renderer.becameInvisible, 1) << "without a scene the frame runs as before";
}

TEST_F(PlayerLoopTest, ReenteringFromAHookLogsOnceAndLeavesTheOuterFrameAsItWas)
{
    int32_t reentries = 0;
    g_HookAction = [&reentries](int32_t slot) {
        // The counter goes up only when the slot matches, so only the first visit re-enters.
        // Should the nested call wrongly run the hooks, it would still not recurse without end.
        if (slot == kPlayerLoopHookNavigationPreUpdate && reentries++ == 0)
            PlayerLoop(false, true, nullptr);
    };
    const int32_t frameCount = m_Time->GetFrameCount();
    const std::vector<std::string> trace = RunFrame(0.01);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(g_PresentedFixedSteps.empty());
    // The step count is taken from the present, so the test does not depend on how 0.01 s falls
    // against the fixed step. An entry added by the nested call would make the traces differ.
    EXPECT_EQ(trace, ExpectedTrace({.fixedSteps = g_PresentedFixedSteps.back(), .rendering = true, .zeroTimeScale = false}));
    EXPECT_EQ(m_Capture.CountMessage(kRecursionError), 1u);
    EXPECT_EQ(m_Time->GetFrameCount(), frameCount + 1) << "the nested call did not advance time";
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
}

TEST_F(PlayerLoopTest, AnExceptionLeavingAHookClearsTheGuard)
{
    g_HookAction = [](int32_t slot) {
        if (slot == kPlayerLoopHookGIUpdate)
            throw std::runtime_error("hook failed");
    };
    // The frame is cut off at the GI update, well before rendering and the present, so only stack
    // unwinding can clear the guard.
    EXPECT_THROW(RunFrame(0.01), std::runtime_error);
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
    g_HookAction = nullptr;
    RunFrame(0.01);
    // A guard still set would have refused the second frame and logged the recursion error.
    EXPECT_EQ(m_Capture.CountMessage(kRecursionError), 0u);
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheCamerasButRunsTheEndOfTheFrame)
{
    // The device reports the invalid state and stays in it when asked to recover.
    Device().Config().invalidState = true;
    Device().Config().recoverFromInvalidState = false;
    const std::vector<std::string> trace = RunFrame(0.01);
    EXPECT_EQ(m_Capture.CountMessage(kDeviceLost), 1u);
    for (const char* skipped : {"RenderDisplayCameras(0)", "PrepareCamerasForFrame", "UpdateSkinnedMeshes",
                                "PhysicsPreRender", "Audio.UpdateVideoTextures"})
        EXPECT_EQ(std::count(trace.begin(), trace.end(), skipped), 0) << skipped;
    // The frame still counts as a rendering one: it presents, and "ClearUnrenderedFrame" does not
    // come between the present and the last three steps.
    const std::vector<std::string> endOfFrame = {"Delayed(32)", "VREndOfFrame", "Present", "RendererSceneEndOfFrame",
                                                 "DispatchTransformChanges", "UpdatePendingShaders"};
    // Fatal, since a shorter trace would put the start of the compared range before its beginning.
    ASSERT_GE(trace.size(), endOfFrame.size());
    EXPECT_EQ(std::vector<std::string>(trace.end() - ptrdiff_t(endOfFrame.size()), trace.end()), endOfFrame);
}

TEST_F(PlayerLoopTest, BatchModeRendersThroughTheCameraManagerWithoutTheDeviceFrame)
{
    Device().ClearCalls();
    m_Clock.Advance(0.01);
    g_Trace.clear();
    // Called directly, because RunFrame always passes false for batchMode. The null worker is
    // allowed.
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "RenderAllCameras"), 1);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "Present"), 0);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::BeginFrame), 0u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::EndFrame), 0u);
}

TEST_F(PlayerLoopTest, PhaseTicksAddUpAndThePresentHandsThemToTheShellThenClearsThem)
{
    GetGfxDevicePlatform().presentFrame = nullptr;
    // Takes the place of TracePresent, so the timings reach the fake shell and "Present" is not
    // traced in this test.
    InstallPresentGLES();
    // Each physics step takes a millisecond and each skinned-mesh pass none; ticks are nanoseconds.
    g_HookAction = [this](int32_t slot) {
        // Runs once for each fixed step: 0.04 s gives two steps, so 2 x 0.001 s is 2,000,000
        // ticks. The time added inside the frame must not bring a third step.
        if (slot == kPlayerLoopHookPhysicsFixedUpdate)
            m_Clock.Advance(0.001);
    };
    // Planted before the frame. It lasts until the shell gets it, because the device's statistics
    // are reset only after the present.
    Device().MutableFrameStats().apiDrawCalls = 7;
    FakeShell::Get().ClearCalls();
    RunFrame(0.04);
    const FakeShellCall present = FakeShell::Get().GetLastCall("ShellPresent");
    ASSERT_EQ(present.name, "ShellPresent");
    EXPECT_EQ(present.stats.fixedStepCount, 2);
    EXPECT_EQ(present.stats.fixedPhysicsTicks, 2000000u);
    EXPECT_EQ(present.stats.skinnedMeshTicks, 0u);
    EXPECT_EQ(present.stats.drawCalls, 7u);
    EXPECT_EQ(GetFrameTimings().fixedPhysicsTicks, 0u) << "cleared after the present";
    EXPECT_EQ(GetFrameTimings().fixedStepCount, 0u);
}

TEST_F(PlayerLoopTest, ANotReadyDevicePresentsALeftOverFrameFirst)
{
    Device().Config().notReady = true;
    // Pretends that an earlier frame was drawn but never shown. The setup frames have already set
    // presentedSinceReset, which is what holds back this frame's own present.
    GetPlayerLoopState().frameRenderedNotPresented = true;
    const std::vector<std::string> trace = RunFrame(0.01);
    ASSERT_FALSE(trace.empty());
    // The left-over frame goes out before the loading queue; this frame's own present waits
    // (it was presented since the last reset).
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Present"), 1);
    // Compares positions in the trace: the left-over present must come first.
    EXPECT_LT(std::find(trace.begin(), trace.end(), "Present") - trace.begin(),
              std::find(trace.begin(), trace.end(), "ApplyPendingRendererChanges") - trace.begin());
}

TEST(FrameRateTest, TargetFrameRatesFollowTheVSyncCountAndTheScreen)
{
    struct Case
    {
        bool withScreen;
        int32_t vSyncCount;
        float expected;
    };
    const Case cases[] = {
        {true, 1, 60.0f},  {true, 2, 30.0f},  {true, 3, 20.0f},
        {true, 0, 1000.0f}, // the application target of -1
        {true, -1, 1000.0f},
        {false, 2, 30.0f}, // no refresh rate (below 1) counts as 60
    };
    for (const Case& c : cases)
    {
        if (c.withScreen)
            CreateScreenManager();
        // Compared exactly, as 60, 30 and 20 have exact float values. Counts below 1 take the
        // application target of -1, which is not above 0 and so becomes 1000.
        EXPECT_EQ(ComputeTargetFrameRate(c.vSyncCount), c.expected) << c.withScreen << " " << c.vSyncCount;
        // Runs after each case, also when none was created, so the next case starts without a
        // screen.
        DestroyScreenManager();
    }
    EXPECT_EQ(GetApplicationTargetFrameRate(), -1);
}

TEST(FrameRateTest, ApplyingTheRateSetsTheVSyncRateAndAdvancesTime)
{
    // Only the time manager is needed. With no quality settings in place, the vSync count has no
    // source and the rate must come out as 0.
    ObjectModelEnvironment environment{[](ClassRegistry& registry) { RegisterClassCallbacksOf<TimeManager>(registry); }};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    SetManagerAt(kTimeManagerSlot, time);
    const int32_t frames = time->GetFrameCount();
    ApplyTargetFrameRate();
    EXPECT_EQ(time->GetVSyncFrameRate(), 0) << "no quality settings: no vertical sync";
    EXPECT_EQ(time->GetFrameCount(), frames + 1);
    // The slot is emptied before the object is destroyed, so the manager table never points at a
    // dead object.
    SetManagerAt(kTimeManagerSlot, nullptr);
    Object::DestroySingle(time);
}

TEST(FrameHoldingTest, ThePlayerHoldsFramesAndNotesChangesByDefaultAndSwitchingHoldingOffStopsTheNotes)
{
    EXPECT_TRUE(IsFrameHolding());
    // Empties the notes, so a change noted by an earlier test cannot make the next check pass.
    TakePictureChanges();
    NotePictureChange();
    // Taking also clears, which is why each check below notes a change of its own first.
    EXPECT_TRUE(TakePictureChanges()) << "a change is noted without any switch";
    SetFrameHolding(false);
    EXPECT_FALSE(IsFrameHolding());
    NotePictureChange();
    EXPECT_FALSE(TakePictureChanges()) << "nothing is noted with holding off";
    // The switch is process-wide, so holding goes back to its default for the tests that follow.
    SetFrameHolding(true);
    EXPECT_TRUE(IsFrameHolding());
    NotePictureChange();
    EXPECT_TRUE(TakePictureChanges());
}
