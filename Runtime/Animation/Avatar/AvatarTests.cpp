/*
 * Tests the search for a skeleton's root transform, the repair of the human index array, the
 * binary round trip of an avatar and the messages to its users. Skeletons are built by hand from
 * parent indices and paths whose CRC-32 serves as identifier, the same hash the search computes
 * from transform names. Most tests share a fixture that owns the object environment and an
 * allocator; the message test sets up its own environment because it registers an extra class.
 */
#include "Runtime/Animation/Avatar/Avatar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

uint32_t CRC(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Nodes given as (parent, path below the root); node 0 is the root.
skeleton::Skeleton& MakeSkeleton(memory::Allocator& allocator, const std::vector<std::pair<int32_t, std::string>>& nodes)
{
    // The skeleton lives in the given allocator and is not freed singly, so it must not be used
    // after that allocator is released.
    skeleton::Skeleton& skeleton = *skeleton::CreateSkeleton(uint32_t(nodes.size()), 0, allocator);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        skeleton.m_Node[i].m_ParentId = nodes[i].first;
        // An empty path gets identifier 0 directly instead of through the hash.
        skeleton.m_ID[i] = nodes[i].second.empty() ? 0 : CRC(nodes[i].second);
    }
    return skeleton;
}

struct AvatarTest : ::testing::Test
{
    // The body runs before the members are destroyed, so the objects go while the environment
    // still exists.
    ~AvatarTest() override { DestroyAllLiveObjects(); }

    // Without a parent the transform stays a root of its own, which lets one test hold several
    // separate hierarchies.
    Transform& NewTransform(const char* name, Transform* parent = nullptr)
    {
        Transform& transform = *CreateGameObject(name, {"Transform"}).QueryTransform();
        if (parent)
            transform.SetParent(parent);
        return transform;
    }

    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    memory::ChainedAllocator allocator;
};
} // namespace

// Covers a root below the start transform, a tie, and the two cases that give null.
TEST_F(AvatarTest, PathModeFindsTheChildTheSkeletonsPathsStartBelow)
{
    const skeleton::Skeleton& skeleton = MakeSkeleton(allocator, {{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}});
    Transform& root = NewTransform("Player");
    // The innermost call runs first, giving Player/Model/Hips/Spine.
    NewTransform("Spine", &NewTransform("Hips", &NewTransform("Model", &root)));
    // Player scores 0, as its child Model is no path of the skeleton. Model scores 2, for "Hips"
    // and "Hips/Spine", and the search ends there because only 2 of the 4 transforms follow it.
    Transform* found = FindAvatarRoot(skeleton, nullptr, 0, root, true);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName(), "Model");

    // Of two siblings matching as many nodes, the first in depth-first order.
    Transform& twins = NewTransform("Twins");
    Transform& first = NewTransform("First", &twins);
    NewTransform("Hips", &first);
    NewTransform("Hips", &NewTransform("Second", &twins));
    // First and Second both score 1; the later one does not exceed the best and so does not
    // replace it.
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, 0, twins, true), &first);

    // Nothing matching, or a skeleton without nodes: no root.
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, 0, NewTransform("Alone"), true), nullptr);
    skeleton::Skeleton& empty = MakeSkeleton(allocator, {});
    EXPECT_EQ(FindAvatarRoot(empty, nullptr, 0, root, true), nullptr);
}

// Both Spine transforms are there to make the candidates compete: Player has two matching
// children, Hips one.
TEST_F(AvatarTest, NameModeOnAFlattenedHierarchyPicksTheAnimatorsOwnTransform)
{
    const skeleton::Skeleton& skeleton = MakeSkeleton(allocator, {{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}});
    // Name mode compares plain names, so the third entry hashes "Spine" and not the path
    // "Hips/Spine".
    const uint32_t names[] = {0, CRC("Hips"), CRC("Spine")};
    Transform& root = NewTransform("Player");
    Transform& hips = NewTransform("Hips", &root);
    NewTransform("Spine", &root);
    NewTransform("Spine", &hips);
    EXPECT_EQ(FindAvatarRoot(skeleton, names, 3, root, false), &root);
}

// The length is the sole trigger for a rebuild, so the test first spoils an entry and then the
// count.
TEST_F(AvatarTest, CheckConsistencyRebuildsAHumanIndexArrayOfTheWrongLength)
{
    Avatar& avatar = *CreateObject<Avatar>(kMemAnimation);
    // Here the roots have identifiers of their own, so that they take part in the mapping.
    skeleton::Skeleton& avatarSkeleton = MakeSkeleton(avatar.m_Allocator, {{-1, "Y"}, {0, "Z"}, {1, "X"}});
    skeleton::Skeleton& humanSkeleton = MakeSkeleton(avatar.m_Allocator, {{-1, "X"}, {0, "Y"}, {1, "W"}});
    human::Human* human = avatar.m_Allocator.Construct<human::Human>();
    human->m_Skeleton.Set(&humanSkeleton);
    // Everything the constant points to comes from the avatar's allocator, as it would after a
    // read.
    avatar.m_Avatar = CreateAvatarConstant(&avatarSkeleton, skeleton::CreateSkeletonPose(avatarSkeleton, avatar.m_Allocator),
                                           nullptr, human, nullptr, -1, xform(), avatar.m_Allocator);
    ASSERT_TRUE(avatar.IsHuman());
    ASSERT_EQ(avatar.m_Avatar->m_HumanSkeletonIndexCount, 3u);

    // The right length: left as it is.
    avatar.m_Avatar->m_HumanSkeletonIndexArray[0] = 7;
    // The value 7 is no valid node, yet it survives: entries are not inspected while the count
    // equals the 3 human nodes.
    avatar.CheckConsistency();
    EXPECT_EQ(avatar.m_Avatar->m_HumanSkeletonIndexArray[0], 7);

    avatar.m_Avatar->m_HumanSkeletonIndexCount = 1;
    avatar.CheckConsistency();
    ASSERT_EQ(avatar.m_Avatar->m_HumanSkeletonIndexCount, 3u);
    const int32_t* indices = avatar.m_Avatar->m_HumanSkeletonIndexArray.Get();
    // Human X is avatar node 2, Y is node 0, and W has no counterpart, hence -1.
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 3), (std::vector<int32_t>{2, 0, -1}));

    // A human skeleton without nodes is no human.
    humanSkeleton.m_Count = 0;
    EXPECT_FALSE(avatar.IsHuman());
}

// The same object is written twice, intact and then damaged, and each result is read into a new
// avatar.
TEST_F(AvatarTest, AStoredConstantRoundTripsAndADamagedOneIsDroppedWithOneMessage)
{
    Avatar& stored = *CreateObject<Avatar>(kMemAnimation);
    stored.SetName("Hero");
    skeleton::Skeleton& skeleton = MakeSkeleton(stored.m_Allocator, {{-1, ""}, {0, "Hips"}});
    stored.m_Avatar = CreateAvatarConstant(&skeleton, skeleton::CreateSkeletonPose(skeleton, stored.m_Allocator),
                                           skeleton::CreateSkeletonPose(skeleton, stored.m_Allocator), nullptr,
                                           nullptr, -1, xform(), stored.m_Allocator);
    stored.m_TOS.Insert(CRC("Hips"), "Hips");
    // Taken before the damage, which changes a value and not the layout, so the tree still
    // describes the later bytes.
    const TypeTree tree = TreeOf(stored);

    Avatar& sound = *CreateObject<Avatar>(kMemAnimation);
    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    // Consuming exactly the bytes written shows that reader and writer agree on the layout to the
    // end.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(sound, bytes), bytes.size());
    ASSERT_NE(sound.GetConstant(), nullptr);
    EXPECT_EQ(sound.GetConstant()->m_AvatarSkeleton->m_ID[1], CRC("Hips"));
    EXPECT_EQ(sound.m_TOS.Find(CRC("Hips")), "Hips");
    // The constant was created without a human, so being present does not make it human.
    EXPECT_FALSE(sound.IsHuman());

    // A parent after its child fails validation.
    skeleton.m_Node[1].m_ParentId = 5;
    // Parent 5 does not exist in a skeleton of 2 nodes. Writing does not validate, so the bad
    // index reaches the bytes.
    const std::vector<uint8_t> damaged = WriteObjectBytes(stored);
    // Kind 0 is the plain read, kind 1 the checked read that is given the type tree; both must
    // drop the constant.
    for (int kind = 0; kind < 2; ++kind)
    {
        // Created anew for each kind, so the count of one message below belongs to a single read.
        LogCapture log;
        Avatar& read = *CreateObject<Avatar>(kMemAnimation);
        if (kind == 0)
            ReadObjectBytes<ReadTransfer>(read, damaged);
        else
            ReadObjectBytes<CheckedReadTransfer>(read, damaged, 0, nullptr, &tree);
        EXPECT_EQ(read.GetConstant(), nullptr) << kind;
        EXPECT_STREQ(read.GetName(), "Hero") << kind;
        // The names come after the constant in the data; finding one shows that the read went on
        // past the damage.
        EXPECT_EQ(read.m_TOS.Find(CRC("Hips")), "Hips") << kind;
        ASSERT_EQ(log.GetMessages().size(), 1u) << kind;
    }
}

namespace
{
// Stands for an animator using an avatar.
class AvatarUserRecorder : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(AvatarUserRecorder, Object, 51, false)
public:
    AvatarUserRecorder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), links(this) {}
    static void InitializeClass()
    {
        // The handler is registered for the class, so linked objects of it receive the message
        // without a call by name.
        RegisterMessageHandler(kClassID, kOnDidModifyAvatar, &Record, kMessageParameterNone);
    }
    void Cleanup() override
    {
        // Unlinks before the base clean-up, so the avatar's list keeps no entry for a destroyed
        // user.
        links.Clear();
        Super::Cleanup();
    }
    // Static because the handler is; it counts messages across all instances and has to be reset
    // by the test.
    static inline int32_t s_Heard = 0;
    DependentList links;

protected:
    ~AvatarUserRecorder() override = default;

private:
    static void Record(Object&, int32_t, MessageData&) { ++s_Heard; }
};

void RegisterAvatarTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<AvatarUserRecorder>(registry, &AvatarUserRecorder::InitializeClass);
}
} // namespace

TEST(AvatarUsers, HearOfALoadAndOfTheCleanUp)
{
    ObjectModelEnvironment environment{&RegisterAvatarTestClasses};
    AvatarUserRecorder::s_Heard = 0;
    Avatar& avatar = *CreateObject<Avatar>(kMemAnimation);
    AvatarUserRecorder& user = *CreateObject<AvatarUserRecorder>(kMemBaseObject);
    // Links both lists to each other, so clearing either end removes the entry from the other.
    DependentList::LinkMutual(avatar.GetUserList(), user.links);
    avatar.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(AvatarUserRecorder::s_Heard, 1);
    // Destruction runs Cleanup, which sends the second message before it unlinks.
    Object::DestroySingle(&avatar);
    EXPECT_EQ(AvatarUserRecorder::s_Heard, 2);
    // The user cleared nothing itself; its entry went when the avatar cleared its list.
    EXPECT_EQ(user.links.GetEntryCount(), 0);
    DestroyAllLiveObjects();
}
