// The legacy Animation component: playing, queueing, layered and additive blends into a
// hierarchy, the update lists and culling, its stored form, its messages and the network records.
#include "Runtime/Animation/Legacy/Animation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TimeManagerStandIn.h"

namespace
{
using namespace legacyanimation::testing;

// The stored form of version 2: the visibility switch where the culling type is now.
class StoredAnimationVersion2 : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(StoredAnimationVersion2, Behaviour, 44, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    StoredAnimationVersion2(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    // True by default, so the object written by the culling test holds the value that has to turn
    // into renderer-based culling.
    bool m_AnimateOnlyIfVisible = true;
    bool m_PlayAutomatically = false;
    bool m_AnimatePhysics = false;

protected:
    ~StoredAnimationVersion2() override = default;
    // Empty together with RemoveFromManager: the object exists only to be written and never joins
    // an update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template <class TransferFunction>
void StoredAnimationVersion2::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version travels with the type tree, which is how the reader knows that this older layout
    // needs converting.
    transfer.SetVersion(2);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_AnimateOnlyIfVisible, "m_AnimateOnlyIfVisible");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(StoredAnimationVersion2)

void RegisterComponentTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLegacyAnimationClasses(registry);
    // The older form has to be registered too, since a test creates an object of it.
    RegisterClassCallbacksOf<StoredAnimationVersion2>(registry);
}

// The component refers to its clips by instance identifier, not by pointer.
PPtr<AnimationClip> Ref(AnimationClip& clip)
{
    return PPtr<AnimationClip>(clip.GetInstanceID());
}

// A clip holding the position of path at x for its whole second.
AnimationClip& PositionClip(const char* name, const char* path, float x, int32_t wrapMode = kWrapLoop)
{
    // With equal keys at both ends the sampled time does not matter, so the resulting x shows only
    // which clips took part and with what weight.
    return NewLegacyClip(name, [&](AnimationClip& clip) {
        clip.m_WrapMode = wrapMode;
        clip.m_PositionCurves.push_back(LinearVectorCurve(path, 0, Vector3f(x, 0, 0), 1, Vector3f(x, 0, 0)));
    });
}

struct AnimationTest : ::testing::Test
{
    // This body runs before the members are destroyed, so the objects go while the environment and
    // the clocks still stand.
    ~AnimationTest() override { DestroyAllLiveObjects(); }

    // Makes a new object at each call and points root at it. Components from earlier calls stay
    // alive, but root and Child then refer to the newest one.
    Animation& Animated(std::vector<AnimationClip*> clips)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animation"});
        root = gameObject.QueryTransform();
        Animation& animation = *gameObject.QueryComponent<Animation>();
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
            references.push_back(Ref(*clip));
        animation.SetClips(references);
        return animation;
    }
    // Needs Animated first, as root is null until then. The name is what a curve's path looks up,
    // so children are added before the first play or sample.
    Transform& Child(const char* name)
    {
        Transform& child = *CreateGameObject(name, {"Transform"}).QueryTransform();
        child.SetParent(root);
        return child;
    }

    ObjectModelEnvironment environment{&RegisterComponentTestClasses};
    TimeManagerStandIn clocks;
    Transform* root = nullptr;
};
} // namespace

TEST_F(AnimationTest, AQueuedPlayStartsWhenTheOnceStateEndsAndGoesWhenItEnds)
{
    AnimationClip& walk = PositionClip("Walk", "", 1, kWrapOnce);
    Animation& animation = Animated({&walk});
    animation.Play("Walk", Animation::kStopSameLayer);
    animation.Play("Walk", Animation::kPlayQueued);
    ASSERT_EQ(animation.GetStateCount(), 2);
    // The clone is a second state under a name of its own; GetParentName leads back to the state
    // it was queued from.
    AnimationState* clone = animation.GetState("Walk - Queued Clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParentName(), "Walk");
    EXPECT_FALSE(clone->IsEnabled());

    // Moves the clock along with the argument, because a state enabled during the update takes its
    // starting point from the clock.
    const auto update = [&](double t) {
        clocks.frameTime = t;
        animation.UpdateAnimation(t);
    };
    update(0.5);
    EXPECT_FALSE(clone->IsEnabled());
    update(1.0);
    // Walk reaches its stop at 1.0, and the clone starts in that same update rather than one
    // later.
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_FALSE(animation.GetState("Walk")->IsEnabled());
    update(1.5);
    // The clone's time counts from its start at 1.0, so 1.5 is half a second into it.
    EXPECT_NEAR(clone->GetTime(), 0.5, 1e-6);
    // It ends and, marked for removal as it stops, leaves the list in that update.
    update(2.1);
    EXPECT_EQ(animation.GetStateCount(), 1);
    EXPECT_EQ(animation.GetState("Walk - Queued Clone"), nullptr);
}

TEST_F(AnimationTest, StoppingDropsAWaitingQueuedCloneAtTheNextUpdate)
{
    AnimationClip& walk = PositionClip("Walk", "", 1, kWrapOnce);
    Animation& animation = Animated({&walk});
    animation.Play("Walk", Animation::kStopSameLayer);
    animation.Play("Walk", Animation::kPlayQueued);
    animation.Stop();
    // The queue empties at once; the clone's state is checked after the next update, which is
    // where it leaves the list.
    EXPECT_EQ(animation.GetQueueLength(), 0);
    animation.UpdateAnimation(1.5);
    EXPECT_EQ(animation.GetStateCount(), 1);
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, HigherLayersTakeTheirWeightFirst)
{
    struct Case
    {
        float upperA, upperB;
        float expected;
    };
    // Layer 1 states at x 1 and 3 over a layer-0 state at x 100.
    const Case cases[] = {{0.5f, 0.5f, 2.0f}, {0.3f, 0.2f, 0.3f + 0.6f + 50.0f}, {0.0f, 0.0f, 100.0f}};
    // Weights 0.5 and 0.5 use up everything: 0.5 × 1 + 0.5 × 3 = 2, with nothing left for the
    // base. Weights 0.3 and 0.2 give 0.3 + 0.6 and leave 0.5 for the base, so 50 more. With no
    // weight above, the base gets all of it and x is 100.
    for (const Case& c : cases)
    {
        AnimationClip& a = PositionClip("A", "", 1);
        AnimationClip& b = PositionClip("B", "", 3);
        AnimationClip& base = PositionClip("Base", "", 100);
        Animation& animation = Animated({&a, &b, &base});
        // The layers are set before playing: Play with kStopSameLayer stops the other states of
        // its layer, so in layer 0 A would stop Base.
        animation.GetState("A")->SetLayer(1);
        animation.GetState("B")->SetLayer(1);
        animation.Play("Base", Animation::kStopSameLayer);
        animation.Play("A", Animation::kStopSameLayer);
        // Enabled directly, since playing B would stop A in their shared layer.
        animation.GetState("B")->SetEnabled(true);
        // Set after Play, which brings the state to full weight by itself.
        animation.GetState("A")->SetWeight(c.upperA);
        animation.GetState("B")->SetWeight(c.upperB);
        animation.Sample();
        EXPECT_NEAR(root->GetLocalPosition().x, c.expected, 1e-4f) << c.upperA << " " << c.upperB;
    }
}

TEST_F(AnimationTest, ASingleStateGetsFullWeightAndOppositeQuaternionsBlendToOne)
{
    const Quaternionf q = NormalizeSafe(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
    AnimationClip& half = PositionClip("Half", "", 4);
    Animation& single = Animated({&half});
    single.Play("Half", Animation::kStopSameLayer);
    single.GetState("Half")->SetWeight(0.2f);
    single.Sample();
    // The only state of the lowest layer is scaled up to the whole weight, so x is 4 and not 0.2 ×
    // 4 = 0.8.
    EXPECT_FLOAT_EQ(root->GetLocalPosition().x, 4);

    AnimationClip& turn = NewLegacyClip("Turn", [&](AnimationClip& clip) {
        clip.m_RotationCurves.push_back(ConstantRotationCurve("", 0, 1, q));
    });
    AnimationClip& opposite = NewLegacyClip("Opposite", [&](AnimationClip& clip) {
        // A quaternion and its negation are the same rotation. Added with equal weights as they
        // stand they would cancel to zero, so the blend has to bring them to one sign first.
        clip.m_RotationCurves.push_back(ConstantRotationCurve("", 0, 1, Quaternionf(-q.x, -q.y, -q.z, -q.w)));
    });
    Animation& both = Animated({&turn, &opposite});
    both.Play("Turn", Animation::kStopSameLayer);
    both.GetState("Opposite")->SetEnabled(true);
    both.GetState("Opposite")->SetWeight(1);
    both.Sample();
    const Quaternionf r = root->GetLocalRotation();
    // The absolute dot product accepts either sign of the result; 1 means the same rotation.
    EXPECT_NEAR(std::fabs(r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w), 1.0f, 1e-5f);
}

TEST_F(AnimationTest, AnAdditiveWeightAboveOneAddsTheDifferenceOnce)
{
    AnimationClip& base = PositionClip("Base", "", 10);
    AnimationClip& lean = NewLegacyClip("Lean", [&](AnimationClip& clip) {
        clip.m_PositionCurves.push_back(LinearVectorCurve("", 0, Vector3f(1, 0, 0), 1, Vector3f(3, 0, 0)));
    });
    Animation& animation = Animated({&base, &lean});
    animation.Play("Base", Animation::kStopSameLayer);
    AnimationState& additive = *animation.GetState("Lean");
    additive.SetBlendMode(kBlendModeAdditive);
    additive.SetLayer(1);
    additive.SetEnabled(true);
    // An additive weight counts for at most 1. Taken as 2 it would add the difference twice and
    // give 12.
    additive.SetWeight(2);
    // The additive part is the distance from the clip's first value: the curve is at 2 halfway and
    // began at 1, which adds 1.
    additive.SetTime(0.5f);
    animation.Sample();
    // 10 plus (2 - 1) at half the clip, once.
    EXPECT_NEAR(root->GetLocalPosition().x, 11.0f, 1e-5f);
}

TEST_F(AnimationTest, AOnceClipThatEndsLeavesItsEndPose)
{
    AnimationClip& slide = NewLegacyClip("Slide", [&](AnimationClip& clip) {
        clip.m_WrapMode = kWrapOnce;
        clip.m_PositionCurves.push_back(LinearVectorCurve("Arm", 0, Vector3f(0, 0, 0), 1, Vector3f(2, 0, 0)));
    });
    Animation& animation = Animated({&slide});
    // The child has to exist before the first update, when the curve's path is looked up.
    Transform& arm = Child("Arm");
    animation.Play("Slide", Animation::kStopSameLayer);
    animation.UpdateAnimation(0.5);
    EXPECT_NEAR(arm.GetLocalPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(arm.GetPosition().x, 1.0f, 1e-5f) << "the world position follows";
    // The step goes past the stop at 1, and the state ends in it.
    animation.UpdateAnimation(1.3);
    EXPECT_FALSE(animation.IsPlaying());
    // The arm gets the value at the stop, 2, although the state is already disabled. Without that
    // last sample it would stay at 1 from the update before.
    EXPECT_NEAR(arm.GetLocalPosition().x, 2.0f, 1e-5f);
    // The pose stays at the end while the state's own time goes back to 0, ready to be played
    // again.
    EXPECT_EQ(animation.GetState("Slide")->GetTime(), 0.0);
}

TEST_F(AnimationTest, ACurveNamingNoTransformLeavesTheOthersAnimated)
{
    AnimationClip& clip = NewLegacyClip("Mixed", [&](AnimationClip& c) {
        // No child has this name, so the curve finds nothing to drive.
        c.m_PositionCurves.push_back(LinearVectorCurve("Nowhere", 0, Vector3f(5, 0, 0), 1, Vector3f(5, 0, 0)));
        c.m_PositionCurves.push_back(LinearVectorCurve("Arm", 0, Vector3f(7, 0, 0), 1, Vector3f(7, 0, 0)));
    });
    Animation& animation = Animated({&clip});
    Transform& arm = Child("Arm");
    animation.Play("Mixed", Animation::kStopSameLayer);
    animation.Sample();
    EXPECT_EQ(arm.GetLocalPosition().x, 7.0f);
    // The unresolved path adds no entry, not even a null one.
    EXPECT_EQ(animation.GetAffectedTransforms(), std::vector<Transform*>{&arm});
}

TEST_F(AnimationTest, AClipDestroyedWhilePlayingLeavesItsStateAndItsCurvesGoAtTheRebind)
{
    AnimationClip& a = PositionClip("A", "", 1);
    AnimationClip& b = PositionClip("B", "Arm", 2);
    // A drives the root and B the arm, so each clip brings a bound target of its own.
    Animation& animation = Animated({&a, &b});
    Child("Arm");
    animation.Play("A", Animation::kStopSameLayer);
    animation.GetState("B")->SetEnabled(true);
    animation.GetState("B")->SetWeight(1);
    animation.Sample();
    EXPECT_EQ(animation.GetBoundTargets().size(), 2u);
    AnimationState* state = animation.GetState("B");
    Object::DestroySingle(&b);
    // The state outlives its clip at the same address, so pointers to it held elsewhere stay
    // valid.
    EXPECT_EQ(animation.GetState("B"), state);
    EXPECT_EQ(state->GetClip(), nullptr);
    // The destruction only marks the state for a rebind; this update does it and drops the arm,
    // which no remaining clip animates.
    animation.UpdateAnimation(0.1);
    EXPECT_EQ(animation.GetBoundTargets().size(), 1u);
    EXPECT_EQ(state->GetCurve(0), nullptr);
}

TEST_F(AnimationTest, PlayFailuresAndSkippedClipsAreLoggedAsQuoted)
{
    AnimationClip& walk = PositionClip("Walk", "", 1);
    AnimationClip& generic = PositionClip("Generic", "", 1);
    // Cleared before the component gets its clips, so that building the states has to skip this
    // one.
    generic.m_Legacy = false;
    AnimationClip& elsewhere = PositionClip("Elsewhere", "", 1);
    // Capturing starts before the component is made, because the message about the skipped clip
    // may come as soon as the clips are set.
    LogCapture log;
    Animation& animation = Animated({&walk, &generic});
    EXPECT_EQ(animation.GetStateCount(), 1);
    EXPECT_EQ(log.CountMessage("The AnimationClip 'Generic' used by the Animation component 'Animated' must be marked "
                               "as Legacy."),
              1u);
    // Play returns true even for a name without a state; only the log tells the failure.
    // PlayDefaultAnimation below returns false instead.
    EXPECT_TRUE(animation.Play("Run", Animation::kStopSameLayer));
    EXPECT_EQ(log.CountMessage("The animation state Run could not be played because it couldn't be found!\nPlease "
                               "attach an animation clip with the name 'Run' or call this function only for existing "
                               "animations."),
              1u);
    // Becomes the default clip without being in the clip list, so there is no state to play for
    // it.
    animation.SetClip(Ref(elsewhere));
    EXPECT_FALSE(animation.PlayDefaultAnimation(Animation::kStopAll));
    EXPECT_EQ(log.CountMessage("Default clip could not be found in attached animations list."), 1u);
    EXPECT_FALSE(animation.IsPlaying());
    // State names are compared byte for byte.
    EXPECT_EQ(animation.GetState("walk"), nullptr);
}

TEST_F(AnimationTest, TheNetworkProviderWritesAndReadsTwelveByteRecords)
{
    AnimationClip& walk = PositionClip("Walk", "", 1);
    AnimationClip& run = PositionClip("Run", "", 2);
    Animation& animation = Animated({&walk, &run});
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetStateCount(animation), 2);
    animation.Play("Run", Animation::kStopSameLayer);
    animation.GetState("Run")->SetTime(0.25f);
    uint8_t records[24];
    // A known fill shows which bytes WriteStates leaves alone.
    std::memset(records, 0xAB, sizeof(records));
    provider->WriteStates(animation, records, 2);
    float weight = 0, time = 0;
    // Records follow the clip order: Walk, never played, has bytes 0 to 11 and Run has bytes 12 to
    // 23.
    EXPECT_EQ(records[0], 0);
    EXPECT_EQ(records[1], 0xAB) << "bytes 1-3 are not written";
    EXPECT_EQ(records[12], 1);
    // Run's record starts at 12, so its weight is at 12 + 4 and its time at 12 + 8.
    std::memcpy(&weight, records + 16, 4);
    std::memcpy(&time, records + 20, 4);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(time, 0.25f);

    // Only Walk's record is changed; Run's goes back as it was written.
    records[0] = 1;
    const float readWeight = 0.75f, readTime = 0.5f;
    std::memcpy(records + 4, &readWeight, 4);
    std::memcpy(records + 8, &readTime, 4);
    // A count past the states reads only the states there are.
    provider->ReadStates(animation, records, 2);
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());
    EXPECT_EQ(animation.GetState("Walk")->GetWeight(), 0.75f);
    EXPECT_EQ(animation.GetState("Walk")->GetTime(), 0.5);
}

TEST_F(AnimationTest, CullingOnRenderersWithoutARendererNeverUpdates)
{
    AnimationClip& walk = PositionClip("Walk", "", 3);
    Animation& animation = Animated({&walk});
    animation.SetCullingType(Animation::kCullBasedOnRenderers);
    animation.Play("Walk", Animation::kStopSameLayer);
    // No renderer can ever report itself visible here, so playing alone does not list the
    // component.
    EXPECT_FALSE(animation.IsInUpdateList());
    GetAnimationManager()->Update(false, 0.5);
    EXPECT_EQ(root->GetLocalPosition().x, 0.0f);

    // Changing the culling type lists the component at once, as its state is already playing.
    animation.SetCullingType(Animation::kCullAlwaysAnimate);
    EXPECT_TRUE(animation.IsInUpdateList());
    GetAnimationManager()->Update(false, 0.6);
    EXPECT_EQ(root->GetLocalPosition().x, 3.0f);
}

TEST_F(AnimationTest, StoredCullingTypesPastOneReadAsBasedOnRenderers)
{
    Animation& animation = Animated({});
    animation.SetCullingType(Animation::kCullBasedOnRenderers);
    std::vector<uint8_t> bytes = WriteObjectBytes(animation);
    const int32_t three = 3;
    // Overwrites the last four bytes, which works only as long as the culling type is the last
    // field stored.
    std::memcpy(bytes.data() + bytes.size() - 4, &three, 4);
    Animation& loaded = Animated({});
    ReadObjectBytes<ReadTransfer>(loaded, bytes);
    EXPECT_EQ(loaded.GetCullingType(), Animation::kCullBasedOnRenderers);

    StoredAnimationVersion2& old = *CreateObject<StoredAnimationVersion2>(kMemBaseObject);
    // The tree describes the layout the old bytes were written in; the checked reader goes by it
    // to find the fields and convert them.
    const TypeTree tree = TreeOf(old);
    Animation& converted = Animated({});
    ReadObjectBytes<CheckedReadTransfer>(converted, WriteObjectBytes(old), 0, nullptr, &tree);
    EXPECT_EQ(converted.GetCullingType(), Animation::kCullBasedOnRenderers);
    // A field that both forms share keeps its stored value through the conversion.
    EXPECT_FALSE(converted.GetPlayAutomatically());
}

TEST_F(AnimationTest, TheManagerUpdatesEachListedComponentOnceFromBothHooks)
{
    AnimationClip& walk = PositionClip("Walk", "", 1);
    Animation& animation = Animated({&walk});
    animation.Play("Walk", Animation::kStopSameLayer);
    EXPECT_TRUE(animation.IsInUpdateList());
    EXPECT_EQ(GetPlayerLoopHooks().LegacyAnimationUpdate, &AnimationManager::UpdateHook);
    EXPECT_EQ(GetPlayerLoopHooks().LegacyAnimationUpdateUnused, &AnimationManager::UpdateHook);
    // The hook takes no argument, so the time it updates to has to come from the clock.
    clocks.frameTime = 0.25;
    GetPlayerLoopHooks().LegacyAnimationUpdate();
    EXPECT_NEAR(animation.GetState("Walk")->GetTime(), 0.25, 1e-6);
    EXPECT_EQ(GetAnimationManager()->GetFrameListLength(), 1);
    animation.SetEnabled(false);
    // Disabling takes the component out of the list at once, without waiting for an update.
    EXPECT_EQ(GetAnimationManager()->GetFrameListLength(), 0);
}

namespace
{
// The engine's time manager on a clock the test moves, with the loop's order: each fixed step's
// animation update, then the frame's.
struct AnimatePhysicsTest : AnimationTest
{
    // The base class and all members are ready by now, so the real time manager can take the slot
    // that current times are read from. The first Update gives later frames a time to count from.
    AnimatePhysicsTest()
    {
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->SetFixedDeltaTime(0.02f);
        time->Update();
    }
    // Runs before the base destructor destroys the live objects, so the slot never points to a
    // destroyed time manager.
    ~AnimatePhysicsTest() override { SetManagerAt(kTimeManagerSlot, nullptr); }

    // Runs one loop turn and returns how many fixed steps fell into it, which may be none.
    int32_t Frame(double seconds)
    {
        clock.Advance(seconds);
        time->Update();
        int32_t steps = 0;
        for (; time->StepFixedTime(); ++steps)
            GetAnimationManager()->Update();
        GetAnimationManager()->Update();
        return steps;
    }

    // Declared before machineClock, which refers to it, and before the time manager.
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
};
} // namespace

TEST_F(AnimatePhysicsTest, APhysicsComponentAdvancesWithTheFixedSteps)
{
    AnimationClip& walk = NewLegacyClip("Walk", [&](AnimationClip& clip) {
        // A hundred seconds of clip keep the state far from its end during the test's frames.
        clip.m_PositionCurves.push_back(LinearVectorCurve("", 0, Vector3f(0, 0, 0), 100, Vector3f(100, 0, 0)));
    });
    Animation& animation = Animated({&walk});
    animation.SetAnimatePhysics(true);
    Frame(0.02);
    animation.Play("Walk", Animation::kStopSameLayer);
    // A component animated with physics is held in the fixed-step list instead of the frame list,
    // so it is not advanced twice in a frame.
    EXPECT_EQ(GetAnimationManager()->GetFixedStepListLength(), 1);
    EXPECT_EQ(GetAnimationManager()->GetFrameListLength(), 0);
    const double before = animation.GetState("Walk")->GetTime();
    const int32_t steps = Frame(0.05);
    // 0.05 seconds hold two and a half steps of 0.02; what was left over from earlier frames
    // decides between two and three.
    EXPECT_TRUE(steps == 2 || steps == 3) << steps;
    // The state moves by whole steps, 0.04 or 0.06, and not by the frame's 0.05.
    EXPECT_NEAR(animation.GetState("Walk")->GetTime() - before, steps * 0.02, 1e-5);
}

TEST_F(AnimationTest, MixingTransformsLimitAStateToTheirSubtrees)
{
    AnimationClip& wave = NewLegacyClip("Wave", [&](AnimationClip& clip) {
        clip.m_PositionCurves.push_back(LinearVectorCurve("Arm", 0, Vector3f(1, 0, 0), 1, Vector3f(1, 0, 0)));
        clip.m_PositionCurves.push_back(LinearVectorCurve("Arm/Hand", 0, Vector3f(2, 0, 0), 1, Vector3f(2, 0, 0)));
        clip.m_PositionCurves.push_back(LinearVectorCurve("Leg", 0, Vector3f(3, 0, 0), 1, Vector3f(3, 0, 0)));
    });
    Animation& animation = Animated({&wave});
    Transform& arm = Child("Arm");
    Transform& hand = *CreateGameObject("Hand", {"Transform"}).QueryTransform();
    hand.SetParent(&arm);
    Transform& leg = Child("Leg");
    AnimationState& state = *animation.GetState("Wave");
    // Recursive takes in everything below the arm: the hand follows its curve, while the leg lies
    // outside and stays at 0.
    state.AddMixingTransform(arm.GetInstanceID(), true);
    animation.Play("Wave", Animation::kStopSameLayer);
    animation.Sample();
    EXPECT_EQ(arm.GetLocalPosition().x, 1.0f);
    EXPECT_EQ(hand.GetLocalPosition().x, 2.0f);
    EXPECT_EQ(leg.GetLocalPosition().x, 0.0f);

    // Not recursive: the arm alone.
    AnimationClip& again = NewLegacyClip("Again", [&](AnimationClip& clip) { clip.m_PositionCurves = wave.m_PositionCurves; });
    Animation& other = Animated({&again});
    // Animated has moved root to the second object, so this is a separate arm under it.
    Transform& otherArm = Child("Arm");
    Transform& otherHand = *CreateGameObject("Hand", {"Transform"}).QueryTransform();
    otherHand.SetParent(&otherArm);
    other.GetState("Again")->AddMixingTransform(otherArm.GetInstanceID(), false);
    other.Play("Again", Animation::kStopSameLayer);
    other.Sample();
    EXPECT_EQ(otherArm.GetLocalPosition().x, 1.0f);
    EXPECT_EQ(otherHand.GetLocalPosition().x, 0.0f);
}

TEST_F(AnimationTest, ASyncedLayerRunsItsStatesAtOneNormalizedTime)
{
    AnimationClip& walk = NewTimelineClip("Walk", 0, 1);
    AnimationClip& run = NewTimelineClip("Run", 0, 2);
    Animation& animation = Animated({&walk, &run});
    animation.Play("Walk", Animation::kStopSameLayer);
    AnimationState& second = *animation.GetState("Run");
    second.SetEnabled(true);
    second.SetWeight(1);
    // Walk is halfway through its one second while Run stands at 0 of its two, so the two start
    // out of step.
    animation.GetState("Walk")->SetTime(0.5f);
    animation.AddSyncedLayer(0);
    // An update of no length: every change seen below comes from the synchronisation alone.
    animation.UpdateAnimation(0.0);
    // Normalized time (0.5 + 0) / 2 = 0.25 for both; normalized speed (1 + 0.5) / 2.
    EXPECT_NEAR(animation.GetState("Walk")->GetTime(), 0.25, 1e-6);
    // The shared 0.25 times each clip's length gives the state's time: 0.25 for Walk and 0.5 for
    // Run.
    EXPECT_NEAR(second.GetTime(), 0.5, 1e-6);
    EXPECT_NEAR(animation.GetState("Walk")->GetSyncedSpeed(), 0.75f, 1e-6f);
    // The shared speed of 0.75 lengths a second times a length of 2 gives 1.5, so Run covers its
    // longer clip in the same time as Walk.
    EXPECT_NEAR(second.GetSyncedSpeed(), 1.5f, 1e-6f);
    EXPECT_EQ(second.GetSpeed(), 1.0f);
}

TEST_F(AnimationTest, ACulledComponentCatchesUpWhenARendererBelowItIsSeen)
{
    AnimationClip& walk = PositionClip("Walk", "", 3);
    Animation& animation = Animated({&walk});
    Kolvi::GameObject& body = CreateGameObject("Body", {"Transform", "MeshRenderer"});
    // The renderer sits on a child, not on the animated object itself; the component watches those
    // below it too.
    body.QueryTransform()->SetParent(root);
    Renderer& renderer = *body.QueryComponent<MeshRenderer>();
    animation.SetCullingType(Animation::kCullBasedOnRenderers);
    animation.Play("Walk", Animation::kStopSameLayer);
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsInUpdateList());

    clocks.frameTime = 0.5;
    // The message updates the component to the clock's 0.5 without any manager update, so the
    // first visible frame already shows the right pose.
    renderer.RendererBecameVisible();
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_TRUE(animation.IsInUpdateList());
    EXPECT_EQ(root->GetLocalPosition().x, 3.0f) << "updated at once";

    renderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.IsInUpdateList());
    // A renderer that goes leaves the list of watched renderers.
    renderer.RendererBecameVisible();
    // The renderer is destroyed while visible, so it is the destruction and not an invisible
    // message that has to end the component's visibility.
    Object::DestroySingle(&renderer);
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsInUpdateList());
}
