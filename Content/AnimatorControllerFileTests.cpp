// An animator controller, the clips it plays, an override controller of it and an avatar, written by the content writer into a serialized
// file in both byte orders and loaded back through the persistent manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Content/AnimationFileTestSupport.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
using pelvaro::animation::AnimationSetBindings;
using pelvaro::animation::ControllerConstant;
using pelvaro::animation::kConditionGreater;
using pelvaro::animation::kLayerBlendAdditive;
using pelvaro::animation::StateMachineConstant;
namespace fixtures = pelvaro::animation::fixtures;

// One ID names both the declared parameter and the transition condition's input, so the condition
// tests that parameter.
constexpr uint32_t kControllerSpeedID = fixtures::kAnimatorFloatID;

// The two clips made here differ only in name and end value. They animate the same float, and the
// test relies on that when it expects a single merged binding.
AnimationClip& MakeFloatClip(const char* name, float end)
{
    AnimationClip& clip = fixtures::CreateAnimatorFloatClip({0.0f, end});
    clip.SetName(name);
    return clip;
}

// Two layers; the second synced and additive. A state a clip.
AnimatorController& MakeController(AnimationClip& walk, AnimationClip& run)
{
    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
    controller.SetName("Locomotion");
    animationwriter::ControllerDescription description;
    description.layers.resize(2);
    // Only one state machine is described below, so the second layer is told apart by its motion
    // set, not by a machine of its own.
    description.layers[1].motionSet = 1;
    description.layers[1].blendingMode = kLayerBlendAdditive;
    animationwriter::StateDescription walking;
    // The state's ID must match the key given to m_TOS below, or StringFromID could not answer
    // with the state's name.
    walking.nameID = 0xA1;
    // An index into m_AnimationClips, not a path ID: 0 is the walk clip because it is pushed first
    // below.
    walking.clips = {0};
    animationwriter::StateDescription running;
    running.nameID = 0xA2;
    running.clips = {1};
    animationwriter::TransitionDescription faster;
    // An index into the machine's state list, where walking is 0 and running is 1.
    faster.destinationState = 1;
    faster.conditions = {{kConditionGreater, kControllerSpeedID, 2.0f}};
    // The states are copied into the description on the next line, so the transition has to be
    // attached before that.
    walking.transitions = {faster};
    description.stateMachines = {{walking, running}};
    description.parameters = {{kControllerSpeedID, pelvaro::kFloatType, 0.5f}};
    // The constant is built from the controller's own allocator, as the avatar's is from the
    // avatar's, so its memory belongs to the object that uses it.
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    // Read after the constant is built, since building it is what takes blocks: 2 blocks would
    // give a size of 8192.
    controller.m_ControllerSize = uint32_t(controller.m_Allocator.GetBlockCount() * 4096);
    controller.m_TOS.Insert(0xA1, "Walk");
    controller.m_TOS.Insert(0xA2, "Run");
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&walk));
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&run));
    // Stored out of key order.
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries = {
        {{0xA2, 0}, {0, 1}}, {{0xA1, 0}, {1, 0}}};
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.push_back(0);
    return controller;
}

using AnimatorControllerFileTest = AnimationFileTest;
} // namespace

// Each pass builds the objects, writes them, destroys them, loads the file and checks the result.
// Nothing live is carried into the next pass, so the second byte order is tested from a fresh
// start.
TEST_F(AnimatorControllerFileTest, AnimationAssetsLoadFromAFileOfEitherByteOrder)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileLayout layout;
        layout.bigEndian = bigEndian;
        SerializedFileWriter writer(layout);
        AnimationClip& walk = MakeFloatClip("Walk", 1.0f);
        AnimationClip& run = MakeFloatClip("Run", 3.0f);
        AnimatorController& written = MakeController(walk, run);
        // Runs where the controller walks.
        AnimatorOverrideController& overrides = *CreateObject<AnimatorOverrideController>(kMemAnimation);
        overrides.m_Controller = PPtr<RuntimeAnimatorController>(&written);
        // The pair is the controller's own clip first, then the clip played in its place.
        overrides.m_Clips.push_back({PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run)});
        Avatar& avatar = *CreateObject<Avatar>(kMemAnimation);
        avatar.SetName("Runner");
        pelvaro::skeleton::Skeleton& skeleton = *pelvaro::skeleton::CreateSkeleton(2, 0, avatar.m_Allocator);
        // Node 1 hangs below node 0, which gives the smallest skeleton with a parent link to
        // store.
        skeleton.m_Node[1].m_ParentId = 0;
        // The hash covers the four letters without the terminating zero. The lookup after the load
        // repeats the same call, so both must use the same length.
        skeleton.m_ID[1] = ComputeCRC32("Hips", 4);
        // Null is passed for the two arguments after the poses, and the loaded avatar is
        // accordingly expected not to be human.
        avatar.m_Avatar = pelvaro::animation::CreateAvatarConstant(
            &skeleton, pelvaro::skeleton::CreateSkeletonPose(skeleton, avatar.m_Allocator),
            pelvaro::skeleton::CreateSkeletonPose(skeleton, avatar.m_Allocator), nullptr, nullptr, -1,
            pelvaro::math::xform(), avatar.m_Allocator);
        avatar.m_TOS.Insert(skeleton.m_ID[1], "Hips");
        // These path IDs are the ones handed to loaded() below: 1 for the controller, 4 for the
        // override controller and 5 for the avatar.
        const std::pair<Object*, int64_t> stored[] = {
            {&written, 1}, {&walk, 2}, {&run, 3}, {&overrides, 4}, {&avatar, 5}};
        TestFileMapper mapper;
        // Every object is mapped before the first is written, because the controller at path ID 1
        // refers to clips 2 and 3, which are added after it.
        for (const auto& [object, pathID] : stored)
            mapper.Add(object->GetInstanceID(), pathID);
        for (const auto& [object, pathID] : stored)
            AddLiveObject(writer, *object, pathID, kTransferFileIdentifiers, &mapper);
        const std::vector<uint8_t> bytes = writer.Write();
        // Each byte order gets a file name of its own, so the second pass cannot read what the
        // first one wrote.
        const std::string path = m_Root + (bigEndian ? "/controller-big" : "/controller");
        WriteDiskFile(path, Bytes(bytes.begin(), bytes.end()));
        // With the originals gone, whatever the lookups find must have come from the file. The
        // references made above dangle from here on, so the checks compare with literals and
        // loaded objects only.
        DestroyAllLiveObjects();

        CreatePersistentManager();
        EXPECT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
        // Goes from file path and path ID to an instance ID, and from that to the object.
        const auto loaded = [&](int64_t pathID) {
            return InstanceIDToObject(GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, pathID),
                                      kInstanceIDLookupLocked);
        };
        // The cast gives null for a missing object and for one of another type, so the assertion
        // after it covers both.
        auto* controller = dynamic_cast<AnimatorController*>(loaded(1));
        ASSERT_NE(controller, nullptr) << bigEndian;
        EXPECT_STREQ(controller->GetName(), "Locomotion");
        EXPECT_EQ(controller->StringFromID(0xA2), "Run");
        const ControllerConstant* constant = controller->GetControllerConstant();
        ASSERT_NE(constant, nullptr);
        ASSERT_EQ(constant->m_LayerCount, 2u);
        EXPECT_EQ(constant->m_LayerArray[1]->m_LayerBlendingMode, kLayerBlendAdditive);
        const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateConstantCount, 2u);
        // State 1 is running, and its tree's first node must still carry clip index 1.
        const auto& runLeaf = *machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
        EXPECT_EQ(runLeaf.m_ClipID, 1u);
        EXPECT_EQ(runLeaf.m_Duration, 1.0f) << "the leaf plays its clip at the clip's length";
        EXPECT_EQ(machine.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0]
                      ->m_EventThreshold,
                  2.0f);
        EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[0], 0.5f);
        const auto& ranges = controller->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries;
        ASSERT_EQ(ranges.size(), 2u);
        // The entries were stored with 0xA2 ahead of 0xA1; a load that sorted them by key would
        // put 0xA1 first.
        EXPECT_EQ(ranges[0].first.m_StateID, 0xA2u);

        // The clip references resolve to the loaded clips, whose bindings the load merged.
        ASSERT_EQ(controller->GetAnimationClips().size(), 2u);
        // Slot 1 holds the run clip, as it was pushed second.
        AnimationClip* loadedRun = controller->GetAnimationClips()[1].Dereference();
        ASSERT_NE(loadedRun, nullptr);
        EXPECT_STREQ(loadedRun->GetName(), "Run");
        const AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
        ASSERT_NE(bindings, nullptr);
        // Two clips that animate the same float share one binding; without merging there would be
        // two.
        ASSERT_EQ(bindings->floatBindingCount, 1u);
        EXPECT_EQ(bindings->animationSet->m_Indices[0], 0);
        // Compares pointers: the set must refer to the loaded clip's own muscle clip, not to a
        // copy.
        EXPECT_EQ(bindings->animationSet->m_Clips[1].m_Clip, loadedRun->GetMuscleClip());

        auto* loadedOverrides = dynamic_cast<AnimatorOverrideController*>(loaded(4));
        ASSERT_NE(loadedOverrides, nullptr);
        EXPECT_EQ(loadedOverrides->GetLiveController(), controller);
        const dynamic_array<PPtr<AnimationClip>>& played = loadedOverrides->GetAnimationClips();
        ASSERT_EQ(played.size(), 2u);
        // The override replaces walk with run in slot 0, while slot 1 has no override and keeps
        // run, so both slots give the same clip.
        EXPECT_EQ(played[0].Dereference(), loadedRun);
        EXPECT_EQ(played[1].Dereference(), loadedRun);
        // No name was inserted into the override controller itself, so this one has to come from
        // the controller it overrides.
        EXPECT_EQ(loadedOverrides->StringFromID(0xA1), "Walk");

        auto* loadedAvatar = dynamic_cast<Avatar*>(loaded(5));
        ASSERT_NE(loadedAvatar, nullptr);
        ASSERT_NE(loadedAvatar->GetConstant(), nullptr);
        ASSERT_EQ(loadedAvatar->GetConstant()->m_AvatarSkeleton->m_Count, 2u);
        EXPECT_EQ(loadedAvatar->m_TOS.Find(ComputeCRC32("Hips", 4)), "Hips");
        EXPECT_FALSE(loadedAvatar->IsHuman());
        DestroyAllLiveObjects();
        CleanupPersistentManager();
    }
}
