#include "Runtime/Animation/Controller/AnimatorController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro::animation;

// Stands for an animator: links its list with a controller's and records what it hears, and
// whether it was still linked then.
class ControllerUserRecorder : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ControllerUserRecorder, Object, 52, false)
public:
    ControllerUserRecorder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), links(this) {}

    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &Record, kMessageParameterNone);
    }

    struct Heard
    {
        int32_t user;
        bool linked;
        friend bool operator==(const Heard&, const Heard&) = default;
    };
    static inline std::vector<Heard> s_Heard;
    DependentList links;

    // A user that goes unlinks itself, as an animator does.
    void Cleanup() override
    {
        links.Clear();
        Super::Cleanup();
    }

protected:
    ~ControllerUserRecorder() override = default;

private:
    static void Record(Object& receiver, int32_t, MessageData&)
    {
        auto& user = static_cast<ControllerUserRecorder&>(receiver);
        s_Heard.push_back({user.GetInstanceID(), user.links.GetEntryCount() > 0});
    }
};

void RegisterControllerTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<ControllerUserRecorder>(registry, &ControllerUserRecorder::InitializeClass);
}

struct AnimatorControllerTest : ::testing::Test
{
    AnimatorControllerTest() { ControllerUserRecorder::s_Heard.clear(); }
    ~AnimatorControllerTest() override { DestroyAllLiveObjects(); }

    AnimationClip& NewClip() { return fixtures::CreateAnimatorFloatClip({0.0f, 1.0f}); }
    AnimatorController& NewController(const std::vector<PPtr<AnimationClip>>& clips)
    {
        return fixtures::CreateControllerPlaying(clips);
    }
    ControllerUserRecorder& NewUser(RuntimeAnimatorController& controller)
    {
        ControllerUserRecorder& user = *CreateObject<ControllerUserRecorder>(kMemBaseObject);
        controller.AddUser(user.links);
        return user;
    }

    ObjectModelEnvironment environment{&RegisterControllerTestClasses};
};

// Instance identifiers to the values given, counting the visits.
struct Renumbering final : GenerateIDFunctor
{
    std::vector<int32_t> visited;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        return instanceID + 100;
    }
};
} // namespace

TEST_F(AnimatorControllerTest, StringFromIDAnswersTheStoredTextOrNothing)
{
    AnimatorController& controller = NewController({});
    const std::string longText(5000, 'x');
    controller.m_TOS.Insert(7, "Base Layer.Idle");
    controller.m_TOS.Insert(8, longText);
    EXPECT_EQ(controller.StringFromID(7), "Base Layer.Idle");
    EXPECT_EQ(controller.StringFromID(8), longText);
    EXPECT_EQ(controller.StringFromID(9), "");
}

TEST_F(AnimatorControllerTest, AwakeBuildsTheBindingsOnceAndNothingWithoutAConstant)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimationSetBindings* built = controller.GetAnimationSetBindings();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->floatBindingCount, 1u);
    EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 1);

    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetAnimationSetBindings(), built);
    EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 1);

    AnimatorController& empty = *CreateObject<AnimatorController>(kMemAnimation);
    empty.m_AnimationClips.push_back(PPtr<AnimationClip>(&clip));
    empty.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(empty.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(empty.GetDependencyList().GetEntryCount(), 0);
}

TEST_F(AnimatorControllerTest, DependenciesLinkEveryListedLiveClipAndOnlyOnce)
{
    AnimationClip& clip = NewClip();
    AnimatorController& other = *CreateObject<AnimatorController>(kMemAnimation);
    // A missing reference, and one naming an object that is no clip.
    AnimatorController& controller = NewController(
        {PPtr<AnimationClip>(&clip), PPtr<AnimationClip>(123456), PPtr<AnimationClip>(other.GetInstanceID()),
         PPtr<AnimationClip>(&clip)});
    for (int round = 0; round < 2; ++round)
    {
        controller.UpdateClipDependencies();
        EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 2);
        EXPECT_EQ(clip.GetUserList().GetEntryCount(), 2);
    }
    // The copy is the clip list, in order.
    const dynamic_array<PPtr<AnimationClip>> copy = controller.CopyAnimationClips();
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy[1].GetInstanceID(), 123456);
    EXPECT_EQ(&controller.GetAnimationClips(), &controller.m_AnimationClips);

    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const AnimationSet& set = *controller.GetAnimationSetBindings()->animationSet;
    ASSERT_EQ(set.m_ClipCount, 4u);
    EXPECT_NE(set.m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(set.m_Clips[1].m_Clip, nullptr);
    EXPECT_EQ(set.m_Clips[2].m_Clip, nullptr);
}

TEST_F(AnimatorControllerTest, AClipChangeReachesEveryUserOncePerLinkLastLinkedFirst)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    ControllerUserRecorder& first = NewUser(controller);
    ControllerUserRecorder& second = NewUser(controller);
    controller.AddUser(first.links);

    const AnimationSetBindings* before = controller.GetAnimationSetBindings();
    clip.SetName("Walk");
    using Heard = ControllerUserRecorder::Heard;
    EXPECT_EQ(ControllerUserRecorder::s_Heard,
              (std::vector<Heard>{{first.GetInstanceID(), true}, {second.GetInstanceID(), true},
                                  {first.GetInstanceID(), true}}));
    // The bindings went with the change and come back on the next request.
    const AnimationSetBindings* after = controller.GetAnimationSetBindings();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->animationSet->m_Clips[0].m_Clip, clip.GetMuscleClip());
}

TEST_F(AnimatorControllerTest, DeletingAPlayedClipDropsTheBindingsHoldingIt)
{
    AnimationClip& clip = NewClip();
    AnimationClip& kept = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip), PPtr<AnimationClip>(&kept)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    NewUser(controller);
    ASSERT_EQ(controller.GetAnimationSetBindings()->animationSet->m_Clips[0].m_Clip, clip.GetMuscleClip());

    Object::DestroySingle(&clip);
    ASSERT_EQ(ControllerUserRecorder::s_Heard.size(), 1u);
    // Rebuilt without the clip: nothing refers to its freed constant or curve maps.
    const AnimationSetBindings* rebuilt = controller.GetAnimationSetBindings();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->animationSet->m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(rebuilt->animationSet->m_Clips[0].m_Bindings.m_FloatCurves, nullptr);
    EXPECT_EQ(rebuilt->animationSet->m_Clips[1].m_Clip, kept.GetMuscleClip());
    EXPECT_EQ(rebuilt->animationSet->m_Clips[1].m_Bindings.m_FloatCurves[0], 0);
    EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 1);
}

TEST_F(AnimatorControllerTest, CleanupTellsTheUsersBeforeItUnlinksEverything)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    ControllerUserRecorder& user = NewUser(controller);
    controller.m_TOS.Insert(1, "Idle");

    controller.Cleanup();
    EXPECT_EQ(ControllerUserRecorder::s_Heard,
              (std::vector<ControllerUserRecorder::Heard>{{user.GetInstanceID(), true}}));
    EXPECT_EQ(user.links.GetEntryCount(), 0);
    EXPECT_EQ(clip.GetUserList().GetEntryCount(), 0);
    EXPECT_EQ(controller.GetControllerConstant(), nullptr);
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(controller.GetAnimationClips().empty());
    EXPECT_EQ(controller.StringFromID(1), "");
}

TEST_F(AnimatorControllerTest, RangesStoredOutOfOrderStayInThatOrderInEveryReadKind)
{
    AnimatorController& stored = NewController({});
    stored.SetName("Locomotion");
    auto& ranges = stored.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries;
    ranges = {{{0x30, 0}, {1, 1}}, {{0x10, 1}, {0, 1}}, {{0x10, 0}, {2, 0}}};
    for (uint32_t index : {0u, 1u})
        stored.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.push_back(index);
    stored.m_StateMachineBehaviours.resize(2);
    stored.m_TOS.Insert(0x30, "Run");
    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    const TypeTree tree = TreeOf(stored);

    const auto expectStoredOrder = [&](AnimatorController& read, const char* kind) {
        const auto& readRanges = read.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries;
        ASSERT_EQ(readRanges.size(), 3u) << kind;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(readRanges[i].first, ranges[i].first) << kind;
            EXPECT_EQ(readRanges[i].second.m_StartIndex, ranges[i].second.m_StartIndex) << kind;
        }
        EXPECT_EQ(read.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.size(), 2u) << kind;
        EXPECT_EQ(read.m_StateMachineBehaviours.size(), 2u) << kind;
        EXPECT_EQ(read.StringFromID(0x30), "Run") << kind;
        EXPECT_STREQ(read.GetName(), "Locomotion") << kind;
        ASSERT_NE(read.GetControllerConstant(), nullptr) << kind;
        EXPECT_EQ(read.GetControllerConstant()->m_LayerCount, 1u) << kind;
        EXPECT_EQ(WriteObjectBytes(read), bytes) << kind;
    };
    const auto newController = [] { return std::ref(*CreateObject<AnimatorController>(kMemAnimation)); };
    AnimatorController& plain = newController();
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(plain, bytes), bytes.size());
    expectStoredOrder(plain, "read");
    AnimatorController& checked = newController();
    ReadObjectBytes<CheckedReadTransfer>(checked, bytes, 0, nullptr, &tree);
    expectStoredOrder(checked, "checked read");
    AnimatorController& swapped = newController();
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes)), bytes.size());
    expectStoredOrder(swapped, "swapped read");
    AnimatorController& swappedChecked = newController();
    ReadObjectBytes<CheckedReadTransfer>(swappedChecked, OtherByteOrder(tree, bytes), kTransferSwapEndian, nullptr,
                                         &tree);
    expectStoredOrder(swappedChecked, "swapped checked read");
}

TEST_F(AnimatorControllerTest, RemapVisitsTheClipsAndBehavioursOnly)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    controller.m_StateMachineBehaviours.push_back(BehaviourReference{7});
    Renumbering functor;
    RemapTransfer remap(0, &functor, true);
    controller.TransferRemapVirtual(remap);
    EXPECT_EQ(functor.visited, (std::vector<int32_t>{clip.GetInstanceID(), 7}));
    EXPECT_EQ(controller.m_AnimationClips[0].GetInstanceID(), clip.GetInstanceID() + 100);
    EXPECT_EQ(controller.m_StateMachineBehaviours[0].instanceID, 107);
}

TEST_F(AnimatorControllerTest, ANewStateKeyHasNoLayer)
{
    EXPECT_EQ(StateKey().m_LayerIndex, -1);
    // Keys order by state as unsigned numbers, then by layer as signed ones.
    EXPECT_LT((StateKey{0x10, -1}), (StateKey{0x10, 0}));
    EXPECT_LT((StateKey{0x10, 5}), (StateKey{0x80000000u, -1}));
}
