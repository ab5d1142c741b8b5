/*
 * Checks the started animation module on real animators that share one small avatar. The fixture
 * starts the module, builds a three-node skeleton with a default pose and cleans up in dependency
 * order. One test runs a table of bone lists through the published module and compares result,
 * written indices and log messages; the other reads an animator's pose through the global acquire
 * and release calls.
 */
#include "Runtime/Animator/AnimationModule.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animator/AnimatedPoseSource.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animation_module_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The environment needs the animator and renderer classes registered before objects of either can
// be created by name.
void RegisterModuleTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
}

struct AnimationModuleTest : ::testing::Test
{
    AnimationModuleTest()
    {
        InitializeAnimationModule();
        avatar = CreateObject<Avatar>(kMemAnimation);
        avatar->SetName("Rig");
        // Each entry holds a parent index and a path, so node 0 is the unnamed root, node 1 the
        // hips under it and node 2 the leg under the hips.
        AvatarConstant& constant = hierarchytest::GenericAvatar(
            avatar->m_Allocator, {{-1, ""}, {0, "Hips"}, {1, "Hips/Leg"}}, {"", "Hips", "Leg"});
        skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(*constant.m_AvatarSkeleton, avatar->m_Allocator);
        // Offsets are relative to the parent: the hips 1 up, the leg 0.5 down from them, so the
        // leg ends 0.5 above the root.
        defaults->m_X[1].t = {0, 1, 0, 0};
        defaults->m_X[2].t = {0, -0.5f, 0, 0};
        constant.m_DefaultPose.Set(defaults);
        avatar->m_Avatar = &constant;
    }
    ~AnimationModuleTest() override
    {
        // The animators go before the avatar, because their evaluation data point into its
        // constant; the module goes after both, and the objects still left come last.
        for (Animator* animator : animators)
            DestroyGameObjectHierarchy(animator->GetGameObject());
        avatar->m_Avatar = nullptr;
        Object::DestroySingle(avatar);
        CleanupAnimationModule();
        DestroyAllLiveObjects();
    }
    // Creates an animator on the shared avatar and records it, so that the fixture destroys its
    // game object. The flag chooses between a kept transform hierarchy and an optimized one.
    Animator& Animated(bool hierarchy)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "Animator"});
        Animator& animator = *gameObject.QueryComponent<Animator>();
        animator.SetHasTransformHierarchy(hierarchy);
        animator.SetAvatarReference(PPtr<Avatar>(avatar));
        animators.push_back(&animator);
        return animator;
    }

    ObjectModelEnvironment environment{&RegisterModuleTestClasses};
    Avatar* avatar = nullptr;
    std::vector<Animator*> animators;
};

TEST_F(AnimationModuleTest, BonesMapOntoAnOptimizedAnimatorsAvatarSkeleton)
{
    const uint32_t hips = hierarchytest::PathID("Hips");
    const uint32_t leg = hierarchytest::PathID("Hips/Leg");
    const uint32_t missing = hierarchytest::PathID("Tail");
    // Spelled out in full, with the name the fixture gave the avatar, so a change to the wording
    // or the name lookup fails the test.
    const std::string mismatch =
        "The input bones do not match the skeleton of the Avatar(Rig).\nPlease check if the Avatar is generated in "
        "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.";
    struct Case
    {
        const char* what;
        bool hierarchy;
        std::vector<uint32_t> bones;
        bool bound;
        std::vector<uint16_t> indices;
        size_t messages;
    };
    // 77 fills the output beforehand and shows which entries the call left alone; 0xFFFF is what a
    // node of -1 becomes in 16 bits.
    constexpr uint16_t kUntouched = 77, kNone = 0xFFFF;
    // Leg before hips gives {2, 1}, so indices follow the order of the bones and not the
    // skeleton's. With the second of three missing, the first is written, the second is marked and
    // the third stays 77.
    const Case cases[] = {
        {"a kept hierarchy", true, {hips, leg}, false, {kUntouched, kUntouched}, 0},
        {"all present", false, {leg, hips}, true, {2, 1}, 0},
        {"the second of three missing", false, {hips, missing, leg}, false, {1, kNone, kUntouched}, 1},
        {"no bones", false, {}, true, {}, 0},
    };
    IAnimation* module = GetIAnimation();
    ASSERT_NE(module, nullptr);
    for (const Case& c : cases)
    {
        Animator& animator = Animated(c.hierarchy);
        std::vector<uint16_t> out(c.bones.size(), kUntouched);
        // Opened after the animator is made and anew for each case, so only messages from this one
        // bind call are counted.
        LogCapture log;
        EXPECT_EQ(module->BindSkeletonIndices(animator, c.bones.data(), int32_t(c.bones.size()), out.data()), c.bound)
            << c.what;
        EXPECT_EQ(out, c.indices) << c.what;
        ASSERT_EQ(log.GetMessages().size(), c.messages) << c.what;
        // Guards the index below, as most cases log nothing.
        if (c.messages > 0)
        {
            EXPECT_EQ(log.GetMessages()[0].message, mismatch);
        }
    }
}

TEST_F(AnimationModuleTest, TheAnimatorsPoseIsItsSkeletonsWorldMatricesAndItsFenceIsItsJobFence)
{
    Animator& animator = Animated(false);
    // Only x is moved, so a 3 in a node's translation can come from nothing but the animator's
    // place.
    animator.GetGameObject().QueryTransform()->SetPosition(Vector3f(3, 0, 0));
    void* temporary = nullptr;
    const AnimatedGlobalPose* pose = AcquireAnimatedGlobalPose(&animator, temporary);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->nodeCount, 3);
    // The default pose at the avatar's place: the leg half a unit above the root.
    EXPECT_EQ(pose->nodes[0].Get(0, 3), 3.0f);
    // The leg inherits the root's x of 3, while its height is the sum 1 - 0.5 = 0.5, which proves
    // that parents were applied.
    EXPECT_EQ(pose->nodes[2].Get(0, 3), 3.0f);
    EXPECT_EQ(pose->nodes[2].Get(1, 3), 0.5f);
    EXPECT_EQ(pose->nodes[2].Get(3, 3), 1.0f);
    EXPECT_EQ(pose->nodes[1].Get(0, 0), 1.0f);
    // Comes after the last read, since the nodes live in the temporary freed here.
    ReleaseAnimatedGlobalPose(temporary);

    EXPECT_EQ(&GetIAnimation()->GetAnimatorPoseFence(animator), &animator.GetJobFence());
    // A kept hierarchy has no skeleton pose to give.
    Animator& withHierarchy = Animated(true);
    // The variable still holds the released temporary, so the null expected next shows that a
    // failed acquire resets it.
    EXPECT_EQ(AcquireAnimatedGlobalPose(&withHierarchy, temporary), nullptr);
    EXPECT_EQ(temporary, nullptr);
}
} // namespace animation_module_tests
