// The written humanoid: its avatar and walk clip written into a serialized file and loaded back through the
// persistent manager, sound after the read's checks; the avatar writer's refusals.
#include "Content/HumanoidWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Content/AnimationFileTestSupport.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/AvatarConstantValidation.h"
#include "Runtime/Animator/Evaluation/HumanBodyModel.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
using namespace pelvaro;
using HumanoidWalkerFileTest = AnimationFileTest;

// Goes from file path and ID in the file to an instance ID, then to the live object. The
// dynamic_cast gives null both when nothing is found and when the object is of another type, so
// callers assert the result before using it.
template <class T> T* Loaded(const std::string& path, int64_t pathID)
{
    return dynamic_cast<T*>(InstanceIDToObject(GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, pathID),
                                               kInstanceIDLookupLocked));
}
} // namespace

TEST_F(HumanoidWalkerFileTest, TheWrittenWalkerAndItsWalkLoadSoundFromAFile)
{
    // The walker is made first because the clip is built from its avatar.
    Avatar* walker = humanoidwalker::CreateWalkerAvatar();
    ASSERT_NE(walker, nullptr);
    AnimationClip* walk = humanoidwalker::CreateWalkClip(*walker);
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->IsHumanMotion());
    SerializedFileWriter writer{SerializedFileLayout()};
    // The last arguments, 1 and 2, are the IDs under which Loaded looks the two objects up again;
    // both ends have to agree.
    AddLiveObject(writer, *walker, 1);
    AddLiveObject(writer, *walk, 2);
    const std::vector<uint8_t> bytes = writer.Write();
    const std::string path = m_Root + "/walker";
    WriteDiskFile(path, Bytes(bytes.begin(), bytes.end()));
    // The originals go once their bytes are on disk, so what Loaded finds below has come from the
    // file. The pointers walker and walk must not be used after this.
    DestroyAllLiveObjects();

    CreatePersistentManager();
    ASSERT_EQ(GetPersistentManager()->LoadFileCompletely(path), 0);
    Avatar* avatar = Loaded<Avatar>(path, 1);
    ASSERT_NE(avatar, nullptr);
    EXPECT_STREQ(avatar->GetName(), "Walker");
    ASSERT_NE(avatar->GetConstant(), nullptr) << "the read's checks kept the constant";
    const animation::AvatarConstant& constant = *avatar->GetConstant();
    EXPECT_EQ(animation::ValidateAvatarConstant(constant, BlobTransferContext()), nullptr);
    ASSERT_TRUE(constant.IsHuman());
    const human::Human& human = *constant.m_Human;
    // One node more than there are bones, since node 0 is the root. This is also what keeps the b
    // + 1 indexing in the loop below in range.
    ASSERT_EQ(constant.m_AvatarSkeleton->m_Count, uint32_t(human::kHumanBoneCount + 1));
    for (int32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[bone], bone + 1);
        EXPECT_EQ(constant.m_HumanSkeletonIndexArray[bone + 1], bone + 1) << "the same nodes in both skeletons";
        const std::string bonePath = humanoidwalker::WalkerBonePath(bone);
        // The skeleton keeps a hashed path for each node and m_TOS turns the hash back into text,
        // so a node whose path is hashed differently from its m_TOS entry fails on one of these
        // two lines.
        EXPECT_EQ(constant.m_AvatarSkeleton->m_ID[bone + 1], animationwriter::SkeletonPathID(bonePath));
        EXPECT_EQ(avatar->m_TOS.Find(constant.m_AvatarSkeleton->m_ID[bone + 1]), bonePath);
    }
    EXPECT_EQ(humanoidwalker::WalkerBonePath(human::kLeftToes), "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot/LeftToes");
    // The body's centre of mass stands over the feet, about the hips' height.
    EXPECT_NEAR(human.m_RootX.t.x, 0, 0.01f);
    EXPECT_GT(human.m_RootX.t.y, 0.9f);
    EXPECT_LT(human.m_RootX.t.y, 1.2f);
    EXPECT_NEAR(human.m_RootX.q.w, 1, 1e-6f) << "the reference pose faces +z";
    const skeleton::Skeleton& skeleton = *human.m_Skeleton;
    // A node reaches its axes through m_AxesId, an index into m_AxesArray. The comparison is exact
    // because the length is stored as a float and not computed again.
    EXPECT_EQ(skeleton.m_AxesArray[skeleton.m_Node[human::kLeftFoot + 1].m_AxesId].m_Length,
              humanoidwalker::kFootLength);

    auto* clip = Loaded<AnimationClip>(path, 2);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsHumanMotion());
    const animation::ClipMuscleConstant* muscleClip = clip->GetMuscleClip();
    ASSERT_NE(muscleClip, nullptr);
    EXPECT_TRUE(muscleClip->m_LoopTime);
    EXPECT_EQ(muscleClip->m_StopTime, humanoidwalker::kWalkCycleSeconds);
    // RootT.z (slot 9) runs from 0 to a cycle's walk.
    const int32_t rootZ = muscleClip->m_IndexArray[9];
    ASSERT_GE(rootZ, 0);
    EXPECT_EQ(muscleClip->m_ValueArrayDelta[rootZ].m_Start, 0.0f);
    // A cycle's walk is speed times duration, 1.2 * 1 = 1.2, so the speed alone can stand as the
    // expected distance. With another cycle length the expected value would have to be multiplied
    // by it.
    EXPECT_NEAR(muscleClip->m_ValueArrayDelta[rootZ].m_Stop, humanoidwalker::kWalkSpeed, 1e-6f);
    // The feet's goals ride along below the body (LeftFootT.y, slot 15; RightFootT.y, slot 22), the
    // left foot's start also kept as its start transform.
    for (const int32_t slot : {15, 22})
    {
        const int32_t footY = muscleClip->m_IndexArray[slot];
        ASSERT_GE(footY, 0) << slot;
        EXPECT_LT(muscleClip->m_ValueArrayDelta[footY].m_Start, -0.8f) << slot;
    }
    EXPECT_EQ(muscleClip->m_LeftFootStartX.t.y, muscleClip->m_ValueArrayDelta[muscleClip->m_IndexArray[15]].m_Start);
    CleanupPersistentManager();
}

// Each case spoils the walker's description in one way and expects null instead of a constant. The
// intact description then has to pass, which shows that the refusals come from the altered fields.
TEST(HumanAvatarWriter, AnUnsoundSkeletonOrBoneIsRefused)
{
    struct Case
    {
        const char* what;
        int32_t node;
        int32_t parent;
        int32_t axes;
        int32_t boneNode;
    };
    // Values that are not the fault of a row stay acceptable: parent 2 comes before node 3, axes
    // of -1 mean none, and node 3 is where the right upper leg normally sits. Node 99 lies past
    // the 25 nodes.
    const Case cases[] = {
        {"a parent after its child", 3, 7, -1, 3},
        {"a second root", 3, -1, -1, 3},
        {"axes out of range", 3, 2, 2, 3},
        {"a bone past the nodes", 3, 2, -1, 99},
    };
    for (const Case& c : cases)
    {
        // A new description each time keeps one case's fault from carrying over into the next.
        animationwriter::HumanAvatarDescription description = humanoidwalker::WalkerDescription();
        description.skeleton.nodes[c.node].parent = c.parent;
        description.skeleton.nodes[c.node].axes = c.axes;
        description.boneNodes[human::kRightUpperLeg] = c.boneNode;
        memory::ChainedAllocator allocator;
        EXPECT_EQ(animationwriter::CreateHumanAvatarConstant(description, allocator), nullptr) << c.what;
    }
    memory::ChainedAllocator allocator;
    const animation::AvatarConstant* sound =
        animationwriter::CreateHumanAvatarConstant(humanoidwalker::WalkerDescription(), allocator);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(animation::ValidateAvatarConstant(*sound, BlobTransferContext()), nullptr);
}
