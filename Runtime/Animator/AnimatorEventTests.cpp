// Animation events under a controller, fired into real script behaviours by the animator's
// state-machine pass: each event once at the frame its time is passed, a state entered later,
// handlers that turn the animator off or destroy the clip, and culling.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Events/EventScriptsTestSupport.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "ScriptAPI/Animation.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"

namespace AnimatorEventScripts
{
// The recorder script is reflected under this name and the fixture's script environment is opened
// with it, so both must keep using the one constant.
constexpr const char* kAnimatorEventAssembly = "AnimatorEventTestAssembly.dll";

// One handler call, copied out by value. The clip is kept as an instance ID and not as a pointer,
// so the record can still be read after a handler has destroyed the clip.
struct Fired
{
    float time;
    // Value of g_Frame when the handler ran. Frames count from 1, so the first test can use it
    // directly as an index into its list of steps.
    int32_t frame;
    bool byAnimator;
    int32_t clipInstanceID;
    int32_t stateName;
    float weight;
};
// Global because the script instance belongs to the engine and has no way to reach the fixture. It
// outlives a test, so the fixture's constructor clears it, and tests that loop over cases clear it
// again for each case.
std::vector<Fired> g_Fired;
int32_t g_Frame = 0;
// What the next handler does after noting its event.
std::function<void()> g_Then;

class AnimatorEventRecorder : public KolviEngine::UserBehaviour
{
    KV_CLASS(AnimatorEventRecorder, KolviEngine::UserBehaviour)
public:
    // Events find this method by the string "Mark" that AddMarks writes, so the two names must
    // change together. The record is stored before g_Then runs, since that act may destroy the
    // very clip the event describes.
    void Mark(KolviEngine::AnimationEvent* event)
    {
        const KolviEngine::AnimatorClipInfo clip = event->get_animatorClipInfo();
        const KolviEngine::AnimatorStateInfo state = event->get_animatorStateInfo();
        g_Fired.push_back(Fired{event->get_floatParameter(), g_Frame, event->get_isFiredByAnimator(),
                                clip.m_ClipInstanceID, state.get_shortNameHash(), clip.m_Weight});
        // Once: the act may end the firing, the test's later events only note.
        if (const std::function<void()> then = std::exchange(g_Then, nullptr))
            then();
    }
};
KV_REFLECT(AnimatorEventRecorder, "Tests", "AnimatorEventRecorder", kAnimatorEventAssembly)
{
    KV_M(Mark);
}
} // namespace AnimatorEventScripts

namespace animator_event_tests
{
using namespace AnimatorEventScripts;
using namespace pelvaro;
using namespace pelvaro::animation;
using animationevents::testing::EventScriptsEnvironment;

// The visibility query is a plain function and can't capture anything, so its answer lives here.
// It ignores the object it is asked about: one flag hides or shows every renderer.
bool g_Visible = false;
bool VisibleForTest(const Object&)
{
    return g_Visible;
}

// The TimeManager is registered because the fixture creates one itself, and the renderer classes
// because the culling test puts a MeshRenderer on the arm.
void RegisterEventTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// Appends to whatever events the clip already has; a test that reuses a clip must clear m_Events
// first.
void AddMarks(AnimationClip& clip, const std::vector<float>& times)
{
    for (const float time : times)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = "Mark";
        // Repeats the event's time as its parameter, so a handler reports which event fired. The
        // value is carried through unchanged, which lets the tests compare times with exact
        // equality.
        event.floatParameter = time;
        clip.m_Events.push_back(event);
    }
}

// The first clip playable below the node, depth first.
AnimationClipPlayable* FindClipPlayable(Playable* node)
{
    if (!node)
        return nullptr;
    if (auto* clip = dynamic_cast<AnimationClipPlayable*>(node))
        return clip;
    // Ports are searched in order and the first clip found wins. A null input just ends that
    // branch.
    for (int32_t port = 0; port < node->GetInputCount(); ++port)
        if (AnimationClipPlayable* clip = FindClipPlayable(node->GetInput(port)))
            return clip;
    return nullptr;
}

// Owns the clock, the time manager, two clips and a controller with a state for each; the first
// clip's state is the one that plays at the start. Tests add marks to a clip, call Animated() to
// build the hierarchy, then step it with Frame() and read g_Fired.
struct AnimatorEventTest : ::testing::Test
{
    AnimatorEventTest()
    {
        g_Fired.clear();
        g_Frame = 0;
        g_Then = nullptr;
        // The manager goes into its global slot before the first reset and update, so code that
        // looks the time up there finds this one.
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
        first = &animatortest::CreateArmClip();
        second = &animatortest::CreateArmClip();
        controller = &fixtures::CreateControllerPlaying({PPtr<AnimationClip>(first), PPtr<AnimationClip>(second)});
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        // A queue may already exist in the process. Only one made here is destroyed at the end.
        if (!JobQueueExists())
        {
            CreateJobQueue("Animator event tests", "Animator event test worker");
            ownsQueue = true;
        }
    }
    ~AnimatorEventTest() override
    {
        // A leftover act holds references to locals of a test body that has already returned, so
        // it is dropped before anything else is torn down.
        g_Then = nullptr;
        Animator::SetRendererVisibleQuery(nullptr);
        // Null when a test has already destroyed its hierarchy. The animator goes first and a
        // director update phase follows, while the controller is still alive; the assets are
        // destroyed after that.
        if (root)
            DestroyGameObjectHierarchy(root->GetGameObject());
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        Object::DestroySingle(controller);
        // The test that destroys its clip sets the pointer to null, which keeps the clip from
        // being destroyed twice.
        for (AnimationClip* clip : {first, second})
            if (clip)
                Object::DestroySingle(clip);
        // The slot is emptied before the manager dies, so it doesn't point at a destroyed object.
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        if (ownsQueue)
            DestroyJobQueue();
    }

    // An animator playing the controller over a root with the recorder script and an "Arm" child
    // (with a renderer when asked).
    Animator& Animated(int32_t cullingMode = Animator::kCullAlwaysAnimate, bool renderer = false)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        EventScriptsEnvironment::AddScript(gameObject, AnimatorEventRecorder::Class());
        // Overwrites the previous root. A test that calls this in a loop must destroy the old
        // hierarchy first, or the destructor will no longer reach it.
        root = gameObject.QueryTransform();
        Kolvi::GameObject& arm = renderer ? CreateGameObject("Arm", {"Transform", "MeshRenderer"})
                                          : CreateGameObject("Arm", {"Transform"});
        arm.QueryTransform()->SetParent(root);
        // The local GameObject reference hides the member of the same name, hence the explicit
        // this.
        this->arm = arm.QueryTransform();
        Animator& animator = *gameObject.QueryComponent<Animator>();
        animator.SetCullingMode(cullingMode);
        // Runs after the arm is parented, so that a renderer on the arm is already part of the
        // hierarchy.
        animator.RebuildRenderers();
        animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller));
        return animator;
    }

    // One frame at 60 Hz; the graph's time after it.
    double Frame(const Animator& animator)
    {
        // Raised before the step, so handlers that run inside it note the current frame, the first
        // being 1.
        ++g_Frame;
        animatortest::StepAnimatorFrame(clock, *time);
        // -1 stands for an animator without a graph and can't be mistaken for a time.
        return animator.GetGraph() ? animator.GetGraph()->m_FrameData.m_Time : -1.0;
    }

    std::vector<float> FiredTimes() const
    {
        std::vector<float> times;
        for (const Fired& fired : g_Fired)
            times.push_back(fired.time);
        return times;
    }

    // Declared first, so it is constructed before the time manager below is created and destroyed
    // after the other members are gone.
    EventScriptsEnvironment environment{kAnimatorEventAssembly, &RegisterEventTestClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    AnimationClip* first = nullptr;
    AnimationClip* second = nullptr;
    AnimatorController* controller = nullptr;
    Transform* root = nullptr;
    // Set by Animated() and not cleared with root: valid only while the latest hierarchy lives.
    Transform* arm = nullptr;
    bool ownsQueue = false;
};

TEST_F(AnimatorEventTest, EachEventOfThePlayingStateFiresOnceInTheFrameThatPassesIt)
{
    AddMarks(*first, {0.0f, 0.5f, 1.0f});
    Animator& animator = Animated();
    // The state plays from 0 by the graph's deltas; the clip holds at its end after 1 s.
    std::vector<std::pair<double, double>> frames{{0.0, 0.0}};
    double previous = 0;
    // 90 frames at 60 Hz are 1.5 s, half a second past the last event, which leaves room for a
    // wrongly repeated event to show up.
    for (int32_t frame = 1; frame <= 90; ++frame)
    {
        const double now = Frame(animator);
        // Entry i holds the graph's time before and after frame i; entry 0 is filler, because
        // frames count from 1.
        frames.push_back({previous, now});
        previous = now;
    }
    ASSERT_EQ(FiredTimes(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    for (const Fired& fired : g_Fired)
    {
        // The frame whose step reaches the event's time (the state's time is a float sum).
        const auto [from, to] = frames[size_t(fired.frame)];
        if (fired.time == 0.0f)
            EXPECT_EQ(fired.frame, 1) << "the first move fires the event on the clip's start";
        else
        {
            // The tolerance absorbs float drift at a step's edge. For the event at 0.5, a step
            // from 0.4833 to 0.5 passes, and so does the next one from 0.5 to 0.5167; the step
            // from 0.4667 to 0.4833 fails.
            EXPECT_LT(from, fired.time + 1e-4) << "event at " << fired.time << ", frame " << fired.frame;
            EXPECT_GE(to, fired.time - 1e-4) << "event at " << fired.time << ", frame " << fired.frame;
        }
        EXPECT_TRUE(fired.byAnimator);
        EXPECT_EQ(fired.clipInstanceID, first->GetInstanceID());
        EXPECT_EQ(fired.stateName, 0xA0);
        EXPECT_EQ(fired.weight, 1.0f);
    }
    EXPECT_TRUE(animator.GetPendingEvents().empty()) << "the firing took the list";
}

TEST_F(AnimatorEventTest, TheStateMachineGivesItsPausedClipTheFirstMoveAndThenOrdinaryFrames)
{
    Animator& animator = Animated();
    AnimationClipPlayable* clip = nullptr;
    struct Expected
    {
        int32_t firstMoveState;
        uint32_t eventFlags;
    };
    // One row a frame. The third row repeats the second to show that the first-move mark doesn't
    // come back.
    const Expected frames[] = {
        {AnimationClipPlayable::kMovedThisFrame, AnimationClipPlayable::kEventFirstMove},
        {AnimationClipPlayable::kMovedEarlier, AnimationClipPlayable::kEventOrdinaryFrame},
        {AnimationClipPlayable::kMovedEarlier, AnimationClipPlayable::kEventOrdinaryFrame},
    };
    for (size_t frame = 0; frame < std::size(frames); ++frame)
    {
        Frame(animator);
        // Looked up again after each step, so the test doesn't depend on one playable object
        // living across frames.
        clip = FindClipPlayable(animator.GetOwnedControllerPlayable());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetPlayState(), 0) << "the state machine sets its time";
        EXPECT_EQ(clip->GetFirstMoveState(), frames[frame].firstMoveState) << "frame " << frame + 1;
        EXPECT_EQ(clip->GetEventFlags(), frames[frame].eventFlags) << "frame " << frame + 1;
    }
}

TEST_F(AnimatorEventTest, AStateEnteredLaterFiresItsEventOnItsStart)
{
    AddMarks(*second, {0.0f});
    Animator& animator = Animated();
    // A third of a second in the first state, whose clip has no marks, so anything recorded here
    // would have come from the second clip too early.
    for (int32_t frame = 1; frame <= 20; ++frame)
        Frame(animator);
    EXPECT_TRUE(g_Fired.empty()) << "the second state has not played yet";
    // Called between frames 20 and 21, so the new state gets its first move, and its event at 0,
    // in frame 21. The remaining frames would reveal a second firing.
    animator.Play(0xA1, 0, 0.0f);
    for (int32_t frame = 21; frame <= 40; ++frame)
        Frame(animator);
    ASSERT_EQ(g_Fired.size(), 1u) << "once, on the state's first frame";
    EXPECT_EQ(g_Fired[0].frame, 21);
    EXPECT_EQ(g_Fired[0].stateName, 0xA1);
    EXPECT_EQ(g_Fired[0].clipInstanceID, second->GetInstanceID());
}

TEST_F(AnimatorEventTest, AHandlerThatDisablesTheAnimatorOrDestroysTheClipEndsTheFiring)
{
    // Two events in the first frame's step: the first handler's act stops the second.
    for (const bool destroyClip : {false, true})
    {
        SCOPED_TRACE(destroyClip ? "destroying the clip" : "disabling the animator");
        g_Fired.clear();
        g_Frame = 0;
        // The fixture is built once for both passes, so without this the second would start with
        // four marks. Destroying the clip has to be the last pass, because it leaves first null
        // and this line dereferences it.
        first->m_Events.clear();
        // Both times lie within one 60 Hz step of about 0.0167 s, so the second event is already
        // due when the first handler acts.
        AddMarks(*first, {0.0f, 0.001f});
        Animator& animator = Animated();
        // The animator is captured by reference. That holds because the act runs inside this
        // pass's Frame calls, and Mark empties g_Then before calling it.
        g_Then = [&, destroyClip] {
            if (destroyClip)
            {
                Object::DestroySingle(first);
                first = nullptr;
            }
            else
                animator.SetEnabled(false);
        };
        for (int32_t frame = 1; frame <= 30; ++frame)
            Frame(animator);
        EXPECT_EQ(FiredTimes(), (std::vector<float>{0.0f}));
        EXPECT_TRUE(animator.GetPendingEvents().empty());
        DestroyGameObjectHierarchy(root->GetGameObject());
        root = nullptr;
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
}

TEST_F(AnimatorEventTest, CullingDecidesWhetherAHiddenAnimatorFires)
{
    // Shown for the first frame, hidden after: culling 1 still runs its state machines and fires,
    // a completely culled animator fires nothing; with fire events off nothing fires at all.
    AddMarks(*first, {0.0f, 0.5f, 1.0f});
    // The query is global; the fixture's destructor removes it.
    Animator::SetRendererVisibleQuery(&VisibleForTest);
    struct Case
    {
        int32_t cullingMode;
        bool fireEvents;
        std::vector<float> fired;
    };
    // Each run lasts 81 frames, about 1.35 s, so all three marks are passed if time goes on while
    // hidden. The complete culling case keeps only the mark at 0 from its visible frame. The last
    // case never culls, which leaves the fire-events switch as the sole reason for silence.
    const Case cases[] = {
        {Animator::kCullUpdateTransforms, true, {0.0f, 0.5f, 1.0f}},
        {Animator::kCullCompletely, true, {0.0f}},
        {Animator::kCullAlwaysAnimate, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cullingMode);
        g_Fired.clear();
        g_Visible = true;
        Animator& animator = Animated(c.cullingMode, true);
        animator.SetFireEvents(c.fireEvents);
        Frame(animator);
        g_Visible = false;
        // The flag is lowered first, so anything that asks about visibility during this notice
        // already gets the hidden answer.
        arm->GetGameObject().QueryComponent<MeshRenderer>()->RendererBecameInvisible();
        for (int32_t frame = 0; frame < 80; ++frame)
            Frame(animator);
        EXPECT_EQ(FiredTimes(), c.fired);
        EXPECT_TRUE(animator.GetPendingEvents().empty()) << "nothing piles up";
        // Removes this case's animator before the next one is built; otherwise both would be
        // stepped and record into the same list.
        DestroyGameObjectHierarchy(root->GetGameObject());
        root = nullptr;
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }
    g_Visible = false;
}
} // namespace animator_event_tests
