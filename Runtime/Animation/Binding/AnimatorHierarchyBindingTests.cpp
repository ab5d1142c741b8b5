/*
 * Binds avatars and animation sets to small hierarchies made in code and checks which objects the
 * curves reach, which defaults are read and what the writes change. Values take one path: binding
 * reads them from transforms, fields, the avatar's pose or the controller into the evaluation
 * memory, a test overwrites some there, and a write function carries them back to the objects.
 * Targets and avatar bindings are released through the allocator they were bound with, before it
 * goes away. The fixture supplies the class registry, the allocator and the property binding
 * cache, which must all exist before the first bind.
 */
#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Controller/ControllerConstant.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Content/AnimationWriter.h"

using Kolvi::GameObject;

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using namespace hierarchytest;

// Three animatable floats; counts how it is woken.
class ThreeFloats : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ThreeFloats, Kolvi::Component, 40, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ThreeFloats(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Keeps the modes in order, so a test can tell both how often the object was woken and in
    // which way.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(int32_t(mode)); }

    // Three different initial values, so a default read from the wrong field shows up in the
    // comparison.
    float m_A = 1, m_B = 2, m_C = 3;
    std::vector<int32_t> awakeModes;

protected:
    // Protected, so instances die through the object system's destroy functions and not through a
    // plain delete.
    ~ThreeFloats() override = default;
};

// The name strings matter: a float curve holds only the hash of such a name, so
// FloatBinding("Arm", "m_B") finds its field through the "m_B" given here. Changing a string
// without the tests' attributes would leave those curves without a field.
template <class TransferFunction>
void ThreeFloats::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_A, "m_A");
    transfer.Transfer(m_B, "m_B");
    transfer.Transfer(m_C, "m_C");
}
KV_IMPLEMENT_OBJECT_TRANSFER(ThreeFloats)

void RegisterHierarchyTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<ThreeFloats>(registry);
}

// Path and attribute are both stored as hashes. An empty path gives 0, which addresses the root
// itself, and the class ID selects the component on the object found.
GenericBinding FloatBinding(const char* path, const char* attribute)
{
    GenericBinding binding;
    binding.path = PathID(path);
    binding.classID = uint16_t(ThreeFloats::kClassID);
    binding.attribute = PathID(attribute);
    return binding;
}

// The index counts position values only, not bindings: a rotation between two positions does not
// shift it. The fourth component is dropped.
Vector3f Position(const ValueArray& values, uint32_t i)
{
    return Vector3f(values.m_PositionValues[i].x, values.m_PositionValues[i].y, values.m_PositionValues[i].z);
}

struct AnimatorHierarchyBindingTest : ::testing::Test
{
    AnimatorHierarchyBindingTest()
    {
        // The members are already constructed here, so the environment is up. A cache that exists
        // is left to its owner, and only one created here is destroyed again by the destructor.
        if (!GetPropertyBindingCache())
        {
            CreatePropertyBindingCache();
            ownsCache = true;
        }
    }
    ~AnimatorHierarchyBindingTest() override
    {
        // The objects go while the cache still exists. The allocator and the environment are
        // members, so they outlive this body.
        DestroyAllLiveObjects();
        if (ownsCache)
            DestroyPropertyBindingCache();
    }

    // With a ThreeFloats when fields is set.
    Transform& NewTransform(const char* name, Transform* parent = nullptr, bool fields = false)
    {
        // The component has to be named at creation, as the float curves look for it on the same
        // game object as the transform.
        Transform& transform = *(fields ? CreateGameObject(name, {"Transform", "ThreeFloats"})
                                        : CreateGameObject(name, {"Transform"}))
                                    .QueryTransform();
        if (parent)
            transform.SetParent(parent, kLocalPositionStays);
        return transform;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ObjectModelEnvironment environment{&RegisterHierarchyTestClasses};
    memory::ChainedAllocator allocator;
    bool ownsCache = false;
};
} // namespace

TEST_F(AnimatorHierarchyBindingTest, TheFirstTransformOfAPathInPreOrderTakesEveryBinding)
{
    Transform& root = NewTransform("Root");
    Transform& first = NewTransform("Arm", &root, true);
    NewTransform("Arm", &root, true);
    // Without nodes the avatar has neither skeleton nor pose, so the hierarchy's paths alone
    // decide the targets.
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});

    SetBuilder builder;
    // Both siblings are named Arm and share one path hash, so the hash cannot tell them apart and
    // the order of the walk has to decide.
    builder.transforms = {{PathID("Arm"), int32_t(kBindTransformPosition)}, {PathID("Arm"), int32_t(kBindTransformRotation)}};
    builder.floats = {FloatBinding("Arm", "m_B")};
    const AnimationSetBindings& set = builder.Build(2, allocator);

    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->transformTargetCount, 2u);
    EXPECT_EQ(targets->transformTargets[0].bound.targetObject, &first);
    EXPECT_EQ(targets->transformTargets[1].bound.targetObject, &first);
    EXPECT_EQ(targets->transformTargets[1].kind, int32_t(kBindTransformRotation));
    // The mask joins the change flags of all transform targets, here one position and one
    // rotation.
    EXPECT_EQ(targets->changeMask, uint32_t(kPositionAndRotationChanged));
    ASSERT_EQ(targets->floatTargetCount, 1u);
    EXPECT_EQ(targets->floatTargets[0].bound.targetObject, first.GetGameObject().QueryComponent<ThreeFloats>());
    // The defaults come from the first transform and its field.
    first.SetLocalPosition(Vector3f(1, 2, 3));
    // Defaults are read during binding, so the move to (1, 2, 3) only shows after releasing these
    // targets and binding again.
    ReleaseAnimatorBindingTargets(targets, allocator);
    targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
    const ValueArray& defaults = *targets->evaluationMemory->values;
    EXPECT_EQ(Position(defaults, 0), Vector3f(1, 2, 3));
    EXPECT_EQ(defaults.m_FloatValues[0], 2.0f);
    ReleaseAnimatorBindingTargets(targets, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, AHumanoidsBonesAreDrivenByThePoseAndOnlyHumanBonesAndTheFirstsAncestorsBind)
{
    Transform& root = NewTransform("Root");
    Transform& hips = NewTransform("Hips", &root);
    Transform& spine = NewTransform("Spine", &hips);
    Transform& prop = NewTransform("Prop", &root);
    // Each entry gives the parent's index and the path, so Spine (2) hangs below Hips (1), and
    // Hips and Prop (3) hang below the root (0).
    const std::vector<NodeSpec> nodes = {{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}, {0, "Prop"}};

    SetBuilder builder;
    builder.transforms = {{PathID("Hips/Spine"), int32_t(kBindTransformRotation)}, {PathID("Prop"), int32_t(kBindTransformPosition)}};
    const AnimationSetBindings& set = builder.Build(2, allocator);

    // Spine is the only human bone. From its node 2 the walk climbs to the parents 1 and 0, so
    // Hips and the root bind too, while Prop is neither a human bone nor an ancestor and stays
    // null.
    const AvatarConstant& human = HumanAvatar(allocator, nodes, {"Hips/Spine"});
    AvatarTransformBindings* avatarBindings = BindAvatarToHierarchy(root, human, allocator);
    ASSERT_NE(avatarBindings, nullptr);
    ASSERT_EQ(avatarBindings->nodeCount, 4u);
    EXPECT_EQ(avatarBindings->flags, kAvatarNodesBound);
    const std::vector<Transform*> bound(avatarBindings->nodeTransforms, avatarBindings->nodeTransforms + 4);
    EXPECT_EQ(bound, (std::vector<Transform*>{&root, &hips, &spine, nullptr}));

    // The pose already drives Spine, so its rotation curve gets no transform. Prop is outside the
    // human skeleton and takes its position curve as usual.
    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, human, nullptr, false, allocator);
    EXPECT_EQ(targets->transformTargets[0].bound.targetObject, nullptr) << "a human bone stays unbound";
    EXPECT_EQ(targets->transformTargets[1].bound.targetObject, &prop);
    // The map is indexed by skeleton node, so Prop is entry 3. Its curve is the set's only
    // position and therefore has index 0, whereas Spine's rotation stays unbound here as well.
    const SkeletonTQSMap& propIndices = targets->evaluationMemory->nodeValueIndices[3];
    EXPECT_EQ(propIndices.m_TIndex, 0u);
    EXPECT_EQ(targets->evaluationMemory->nodeValueIndices[2].m_QIndex, kUnboundValueIndex);

    // The pose from node 1 on moves the bound nodes, not the root.
    skeleton::SkeletonPose& pose = *skeleton::CreateSkeletonPose(*human.m_AvatarSkeleton, allocator);
    // The x of each node is its own index, so a position read back tells which node it came from:
    // 1 for Hips, 2 for Spine.
    for (uint32_t i = 0; i < 4; ++i)
        pose.m_X[i].t = math::float4{float(i), 0, 0, 0};
    // A quaternion of length 2. The write has to scale it to unit length, which makes z 1.
    pose.m_X[2].q = math::float4{0, 0, 2, 0};
    WritePoseToAvatarTransforms(*avatarBindings, pose, 1);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f::zero);
    EXPECT_EQ(hips.GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(spine.GetLocalPosition(), Vector3f(2, 0, 0));
    EXPECT_NEAR(spine.GetLocalRotation().z, 1.0f, 1e-6f) << "normalised";
    EXPECT_EQ(prop.GetLocalPosition(), Vector3f::zero);
    // Writing the pose raises the flags without announcing them, so they are still pending until
    // somebody flushes.
    EXPECT_EQ(spine.GetPendingChanges() & kPositionAndRotationChanged, uint32_t(kPositionAndRotationChanged));
    ReleaseAnimatorBindingTargets(targets, allocator);
    ReleaseAvatarTransformBindings(avatarBindings, allocator);

    // Without a human nothing binds in the avatar's bindings.
    const AvatarConstant& generic = GenericAvatar(allocator, nodes, {});
    avatarBindings = BindAvatarToHierarchy(root, generic, allocator);
    EXPECT_EQ(avatarBindings->flags, 0u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(avatarBindings->nodeTransforms[i], nullptr);
    ReleaseAvatarTransformBindings(avatarBindings, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, ConstantCurvesTheHierarchyHoldsAreDropped)
{
    Transform& root = NewTransform("Root");
    NewTransform("A", &root);
    Transform& b = NewTransform("B", &root);
    Transform& c = NewTransform("C", &root);
    Transform& d = NewTransform("D", &root);
    b.SetLocalPosition(Vector3f(1, 2, 3));
    // The same rotation as the constant Euler angles (90, 0, 0), although the transform holds a
    // quaternion and the curve holds degrees.
    c.SetLocalRotation(AxisAngleToQuaternion(Vector3f::xAxis, float(M_PI / 2)));
    d.SetLocalScale(Vector3f(2, 2, 2));
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});

    struct Case
    {
        const char* name;
        float bY;       // B's constant position y
        float cEulerX;  // C's constant Euler x, degrees
        // Transform targets left out of the four bindings.
        uint64_t kept;
        // Expected to be 1 only when all three constant bindings go; dropping some of them still
        // gives 0.
        uint8_t dropped;
    };
    // In the first case y is off by 0.000005, which still counts as held, so B, C and D go and
    // only A is left. In the second, 45 degrees against the held 90 leaves three targets. In the
    // third, y is off by 0.5, which keeps B beside A.
    const Case cases[] = {
        {"every constant held", 2.000005f, 90, 1, 1},
        {"the Euler rotation differing", 2, 45, 3, 0},
        {"the first differing", 2.5f, 90, 2, 0},
    };
    for (const Case& test : cases)
    {
        SetBuilder builder;
        // A comes first because Build(1) marks just the first binding as animated; the bindings
        // after it are constant.
        builder.transforms = {{PathID("A"), int32_t(kBindTransformPosition)},
                              {PathID("B"), int32_t(kBindTransformPosition)},
                              {PathID("C"), int32_t(kBindTransformEuler)},
                              {PathID("D"), int32_t(kBindTransformScale)}};
        // Three floats for each constant binding, in binding order: B's position, C's Euler
        // angles, D's scale. The animated A has no entry, and a changed binding order would shift
        // every value.
        builder.constants = {1, test.bY, 3, test.cEulerX, 0, 0, 2, 2, 2};
        const AnimationSetBindings& set = builder.Build(1, allocator);
        AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, true, allocator);
        EXPECT_EQ(targets->transformTargetCount, test.kept) << test.name;
        EXPECT_EQ(targets->constantCurvesDropped, test.dropped) << test.name;
        // The value constant shrinks along with the targets. With one target kept, three values
        // are gone and 4 - 3 = 1 remains.
        EXPECT_EQ(targets->evaluationMemory->valueConstant->m_Count, set.animationSet->m_ValuesConstant->m_Count - (4 - test.kept))
            << test.name;
        ReleaseAnimatorBindingTargets(targets, allocator);

        // Without the flag every binding stays.
        targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
        EXPECT_EQ(targets->transformTargetCount, 4u) << test.name;
        EXPECT_EQ(targets->constantCurvesDropped, 0) << test.name;
        // A and B add the position flag, C's Euler curve counts as rotation, and D adds the scale.
        EXPECT_EQ(targets->changeMask, uint32_t(kPositionAndRotationChanged | kScaleChanged)) << test.name;
        ReleaseAnimatorBindingTargets(targets, allocator);
    }
}

TEST_F(AnimatorHierarchyBindingTest, AnOptimizedHierarchyBindsFloatsOnlyAtSkeletonNodes)
{
    Transform& root = NewTransform("Root");
    // Hand sits directly below the root although its node path is Arm/Hand, because an optimized
    // hierarchy has no transform for Arm.
    Transform& hand = NewTransform("Hand", &root, true);
    NewTransform("Loose", &root, true);
    // The first list holds paths, the second each node's own name. Exposed children are matched by
    // name, so the child Hand finds node 2 without its path.
    AvatarConstant& avatar = GenericAvatar(allocator, {{-1, ""}, {0, "Arm"}, {1, "Arm/Hand"}}, {"", "Arm", "Hand"});
    // No transform stands for Arm, so the default of its scale curve has to come from this pose.
    avatar.m_AvatarSkeletonPose->m_X[1].s = math::float4{2, 3, 4, 1};

    AvatarTransformBindings* avatarBindings = BindAvatarToOptimizedHierarchy(root, avatar, allocator);
    ASSERT_EQ(avatarBindings->exposedCount, 1u) << "only a child named like a node is exposed";
    EXPECT_EQ(avatarBindings->exposedTransforms[0].transform, &hand);
    EXPECT_EQ(avatarBindings->exposedTransforms[0].skeletonNode, 2);
    // No node is bound to a transform here; the exposed list takes the place of the node array.
    EXPECT_EQ(avatarBindings->nodeCount, 0u);

    SetBuilder builder;
    builder.transforms = {{PathID("Arm"), int32_t(kBindTransformScale)}};
    // The first path reaches the exposed Hand through the skeleton. Loose does exist with the
    // component, but its path names no node, so its curve stays unbound.
    builder.floats = {FloatBinding("Arm/Hand", "m_A"), FloatBinding("Loose", "m_A")};
    const AnimationSetBindings& set = builder.Build(1, allocator);
    AnimatorBindingTargets* targets =
        BindAnimationSetToOptimizedHierarchy(set, root, avatar, nullptr, *avatarBindings, false, allocator);
    // The scale curve has no transform to write to. Its value is reached through the node's value
    // index instead, checked below.
    EXPECT_EQ(targets->transformTargetCount, 0u);
    EXPECT_EQ(targets->floatTargets[0].bound.targetObject, hand.GetGameObject().QueryComponent<ThreeFloats>());
    EXPECT_EQ(targets->floatTargets[1].kind, kCurveTargetUnbound) << "a path that is no skeleton node";
    // The hand's parent node has a scale curve: the hand inherits the flag.
    ASSERT_NE(targets->exposedScaleFlags, nullptr);
    EXPECT_EQ(targets->exposedScaleFlags[0], 1);
    EXPECT_EQ(targets->evaluationMemory->nodeValueIndices[1].m_SIndex, 0u);
    const math::float4 scale = targets->evaluationMemory->values->m_ScaleValues[0];
    EXPECT_EQ(scale.y, 3.0f) << "the default from the avatar's pose";
    EXPECT_EQ(scale.z, 4.0f);
    ReleaseAnimatorBindingTargets(targets, allocator);
    ReleaseAvatarTransformBindings(avatarBindings, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, ADestroyedTransformLeavesTheLaterTargetsTheirValues)
{
    Transform& root = NewTransform("Root");
    Transform& a = NewTransform("A", &root);
    Transform& b = NewTransform("B", &root);
    Transform& c = NewTransform("C", &root);
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});
    SetBuilder builder;
    builder.transforms = {{PathID("A"), int32_t(kBindTransformPosition)},
                          {PathID("B"), int32_t(kBindTransformPosition)},
                          {PathID("C"), int32_t(kBindTransformPosition)}};
    const AnimationSetBindings& set = builder.Build(3, allocator);
    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);

    // Destroys the object between binding and writing, which is when the watch on bound objects
    // has to clear the target.
    DestroyGameObjectHierarchy(b.GetGameObject());
    EXPECT_EQ(targets->transformTargets[1].bound.targetObject, nullptr);
    // The kind still marks the target as a position, so its value keeps its place in the order.
    // Float targets differ: they become unbound when their component is destroyed.
    EXPECT_EQ(targets->transformTargets[1].kind, int32_t(kBindTransformPosition)) << "keeps its kind";

    ValueArray& values = *targets->evaluationMemory->values;
    // The values are 1, 2 and 3 in target order. C has to receive 3; getting 2 would mean that B's
    // value was not stepped over.
    for (uint32_t i = 0; i < 3; ++i)
        values.m_PositionValues[i] = math::float4{float(i + 1), 0, 0, 0};
    WriteTransformValues(*targets, values, nullptr);
    EXPECT_EQ(a.GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(c.GetLocalPosition(), Vector3f(3, 0, 0));
    ReleaseAnimatorBindingTargets(targets, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, RootMotionKeepsTheRootsPositionAndRotationButNotItsScale)
{
    Transform& root = NewTransform("Root");
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});
    struct Case
    {
        std::vector<TransformBinding> bindings;
        bool applyRootMotion;
        bool hasRootValues;
    };
    // Path 0 is the root. With root motion, position and rotation curves alone leave nothing to
    // write, without it they do, and a scale curve needs writing even with root motion. With no
    // root curves there is nothing to write.
    const Case cases[] = {
        {{{0, int32_t(kBindTransformPosition)}, {0, int32_t(kBindTransformRotation)}}, true, false},
        {{{0, int32_t(kBindTransformPosition)}, {0, int32_t(kBindTransformRotation)}}, false, true},
        {{{0, int32_t(kBindTransformPosition)}, {0, int32_t(kBindTransformScale)}}, true, true},
        {{}, false, false},
    };
    for (const Case& test : cases)
    {
        SetBuilder builder;
        builder.transforms = test.bindings;
        const AnimationSetBindings& set = builder.Build(test.bindings.size(), allocator);
        AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
        EXPECT_EQ(HasRootValuesToWrite(*targets, test.applyRootMotion), test.hasRootValues);
        ReleaseAnimatorBindingTargets(targets, allocator);
    }

    SetBuilder builder;
    builder.transforms = {{0, int32_t(kBindTransformPosition)}, {0, int32_t(kBindTransformScale)}};
    const AnimationSetBindings& set = builder.Build(2, allocator);
    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
    // Both indices are 0 because positions and scales are numbered apart.
    EXPECT_EQ(targets->rootPositionIndex, 0);
    EXPECT_EQ(targets->rootScaleIndex, 0);
    ValueArray& values = *targets->evaluationMemory->values;
    values.m_PositionValues[0] = math::float4{5, 0, 0, 0};
    values.m_ScaleValues[0] = math::float4{2, 2, 2, 0};
    WriteTransformValues(*targets, values, &root);
    EXPECT_EQ(root.GetLocalScale(), Vector3f::one) << "the root is skipped in the per-animator write";
    // With root motion on, the position value 5 must not reach the root, while the scale of 2
    // must.
    WriteRootTransformValues(*targets, values, root, true);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f::zero);
    EXPECT_EQ(root.GetLocalScale(), Vector3f(2, 2, 2));
    // This write announces its own change, unlike the per-animator write, so no separate flush is
    // needed.
    EXPECT_EQ(root.GetPendingChanges(), 0u) << "flushed";
    ReleaseAnimatorBindingTargets(targets, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, ChangedFloatsOnOneObjectWakeItOnceWithMode16)
{
    Transform& root = NewTransform("Root", nullptr, true);
    Transform& other = NewTransform("Other", &root, true);
    ThreeFloats& fields = *root.GetGameObject().QueryComponent<ThreeFloats>();
    ThreeFloats& otherFields = *other.GetGameObject().QueryComponent<ThreeFloats>();
    const AvatarConstant& avatar = GenericAvatar(allocator, {}, {});
    SetBuilder builder;
    // Three curves share one component and the fourth sits on another, so one wake for each
    // changed object can be told from one for each changed value.
    builder.floats = {FloatBinding("", "m_A"), FloatBinding("", "m_B"), FloatBinding("", "m_C"),
                      FloatBinding("Other", "m_A")};
    const AnimationSetBindings& set = builder.Build(0, allocator);
    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
    ValueArray& values = *targets->evaluationMemory->values;
    EXPECT_EQ(std::vector<float>(values.m_FloatValues.Get(), values.m_FloatValues.Get() + 4),
              (std::vector<float>{1, 2, 3, 1}))
        << "defaults read from the fields";
    // Forgets the wakes from creation, so only those caused by the writes below are counted.
    fields.awakeModes.clear();
    otherFields.awakeModes.clear();
    // Gives 10, 11 and 12 to the first component. Slot 3 keeps its default of 1, which equals the
    // other object's field.
    for (uint32_t i = 0; i < 3; ++i)
        values.m_FloatValues[i] = 10.0f + float(i);
    WriteFloatValues(*targets, values);
    EXPECT_EQ(fields.awakeModes, std::vector<int32_t>{16});
    EXPECT_TRUE(otherFields.awakeModes.empty()) << "its value did not change";
    EXPECT_EQ(fields.m_C, 12.0f);

    // Nothing changed: nobody is woken.
    WriteFloatValues(*targets, values);
    // The fields already hold these values, so the count stays at the one wake of the first write.
    EXPECT_EQ(fields.awakeModes.size(), 1u);

    // A destroyed component's targets are cleared and skipped.
    DestroyObjectChecked(&otherFields);
    EXPECT_EQ(targets->floatTargets[3].kind, kCurveTargetUnbound);
    // A changed value for the cleared target, so the write would have a reason to touch the object
    // if the target still counted.
    values.m_FloatValues[3] = 7;
    WriteFloatValues(*targets, values);
    ReleaseAnimatorBindingTargets(targets, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, DamagedSkeletonIndicesAreTakenAsNone)
{
    Transform& root = NewTransform("Root");
    Transform& hips = NewTransform("Hips", &root);
    AvatarConstant& avatar = HumanAvatar(allocator, {{-1, ""}, {0, "Hips"}}, {"Hips"});
    // A human index past the nodes counts as none; the first bone's parent past the nodes ends the walk.
    avatar.m_HumanSkeletonIndexArray[0] = 9;
    // Index 9 is beyond the two nodes, so the only human bone is lost and the bindings are flagged
    // as not bound.
    AvatarTransformBindings* bindings = BindAvatarToHierarchy(root, avatar, allocator);
    EXPECT_EQ(bindings->flags, 0u);
    ReleaseAvatarTransformBindings(bindings, allocator);

    // The bone index is valid again, but its parent 5 is outside the two nodes. Hips binds by
    // itself, and the walk stops before it reaches the root.
    avatar.m_HumanSkeletonIndexArray[0] = 1;
    avatar.m_AvatarSkeleton->m_Node[1].m_ParentId = 5;
    bindings = BindAvatarToHierarchy(root, avatar, allocator);
    EXPECT_EQ(bindings->nodeTransforms[1], &hips);
    EXPECT_EQ(bindings->nodeTransforms[0], nullptr);
    ReleaseAvatarTransformBindings(bindings, allocator);

    // A cycle of parents ends too.
    avatar.m_AvatarSkeleton->m_Node[0].m_ParentId = 1;
    avatar.m_AvatarSkeleton->m_Node[1].m_ParentId = 0;
    bindings = BindAvatarToHierarchy(root, avatar, allocator);
    // From node 1 the walk reaches node 0, whose parent is node 1 again. It has to bind the root
    // on the way and then stop.
    EXPECT_EQ(bindings->nodeTransforms[0], &root);
    ReleaseAvatarTransformBindings(bindings, allocator);
}

TEST_F(AnimatorHierarchyBindingTest, AControllerGivesParameterDefaultsAndLayerRootMotionFlags)
{
    Transform& root = NewTransform("Root");
    AvatarConstant& avatar = GenericAvatar(allocator, {{-1, ""}, {0, "Hips"}}, {});
    // Picks Hips as the bone whose weight in each layer's mask decides that layer's root motion
    // flag.
    avatar.m_RootMotionBoneIndex = 1;
    const uint32_t hips = PathID("Hips");

    animationwriter::ControllerDescription description;
    description.stateMachines = {{animationwriter::StateDescription{}}};
    // No mask; the bone at weight 1; the bone at weight 0; a mask without the bone.
    description.layers.resize(4);
    description.layers[1].skeletonMask = {{hips, 1}};
    description.layers[2].skeletonMask = {{hips, 0}};
    description.layers[3].skeletonMask = {{PathID("Other"), 1}};
    // Only Speed has a default other than zero, so a value of 0.75 can come from no other
    // parameter.
    description.parameters = {{PathID("Speed"), kFloatType, 0.75f}, {PathID("Jump"), kTriggerType, 0}};
    const ControllerConstant* controller = animationwriter::CreateControllerConstant(description, allocator);
    ASSERT_NE(controller, nullptr);

    SetBuilder builder;
    GenericBinding speed;
    // A curve on a controller parameter is addressed by the animator's class and the hash of the
    // parameter's name.
    speed.classID = uint16_t(kClassID_Animator);
    speed.attribute = PathID("Speed");
    builder.floats = {speed};
    // One entry for each controller parameter, in the controller's order: Speed feeds float
    // binding 0, Jump feeds none.
    builder.parameterSlots = {0, -1};
    const AnimationSetBindings& set = builder.Build(0, allocator);
    AnimatorBindingTargets* targets = BindAnimationSetToHierarchy(set, root, avatar, controller, false, allocator);
    const BindingEvaluationMemory& memory = *targets->evaluationMemory;
    ASSERT_NE(memory.layerRootMotionFlags, nullptr);
    // A layer without a mask counts as holding the bone. A weight of 0 and a mask that does not
    // list the bone both clear the flag.
    EXPECT_EQ(std::vector<uint8_t>(memory.layerRootMotionFlags, memory.layerRootMotionFlags + 4),
              (std::vector<uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(memory.values->m_FloatValues[0], 0.75f) << "the parameter's default";
    EXPECT_EQ(memory.controller, controller);
    ReleaseAnimatorBindingTargets(targets, allocator);

    // Without a controller: no layer flags and no parameter defaults.
    targets = BindAnimationSetToHierarchy(set, root, avatar, nullptr, false, allocator);
    EXPECT_EQ(targets->evaluationMemory->layerRootMotionFlags, nullptr);
    // With no controller to supply 0.75, the value stays at zero.
    EXPECT_EQ(targets->evaluationMemory->values->m_FloatValues[0], 0.0f);
    ReleaseAnimatorBindingTargets(targets, allocator);
}
