/*
 * Builds controllers and clips in memory, wakes them and checks what they hand out: merged
 * bindings, links to clips, messages to users, names and stored bytes. A recorder object takes the
 * part of a user: it links itself to a controller and writes what it hears into one static list,
 * which the fixture empties before each test. The binding tests wake a controller, change or
 * delete a clip and ask for the bindings again. The storage tests write a controller to bytes,
 * read them into a fresh one and compare the result, often by writing it out once more.
 */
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
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"
#include "Testing/LogCapture.h"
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
        // The handler is registered for the class, not for one object, so a single call here
        // serves every recorder a test makes.
        RegisterMessageHandler(kClassID, kOnDidModifyAnimatorController, &Record, kMessageParameterNone);
    }

    struct Heard
    {
        int32_t user;
        // Read while the message is being handled. False would mean that the controller had
        // unlinked its users before telling them.
        bool linked;
        friend bool operator==(const Heard&, const Heard&) = default;
    };
    // One list for all recorders, so that it shows the order of messages across users. Being
    // static it outlives a test, hence the clearing in the fixture's constructor.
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
        // The cast holds because this handler is registered under this class's identifier only.
        auto& user = static_cast<ControllerUserRecorder&>(receiver);
        s_Heard.push_back({user.GetInstanceID(), user.links.GetEntryCount() > 0});
    }
};

void RegisterControllerTestClasses(ClassRegistry& registry)
{
    // The animator classes go in first; the recorder is an addition to them, needed by these tests
    // alone.
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<ControllerUserRecorder>(registry, &ControllerUserRecorder::InitializeClass);
}

struct AnimatorControllerTest : ::testing::Test
{
    // The environment member is already constructed when this body runs, since members are
    // initialised before it.
    AnimatorControllerTest() { ControllerUserRecorder::s_Heard.clear(); }
    // Objects are destroyed in the body, before the environment member goes, so their cleanup
    // still finds the classes registered.
    ~AnimatorControllerTest() override { DestroyAllLiveObjects(); }

    AnimationClip& NewClip() { return fixtures::CreateAnimatorFloatClip({0.0f, 1.0f}); }
    AnimatorController& NewController(const std::vector<PPtr<AnimationClip>>& clips)
    {
        return fixtures::CreateControllerPlaying(clips);
    }
    ControllerUserRecorder& NewUser(RuntimeAnimatorController& controller)
    {
        ControllerUserRecorder& user = *CreateObject<ControllerUserRecorder>(kMemBaseObject);
        // Each call adds a link of its own, even for a list that is already linked to the
        // controller. The test of clip changes links one user twice and expects it to hear twice.
        controller.AddUser(user.links);
        return user;
    }

    ObjectModelEnvironment environment{&RegisterControllerTestClasses};
};

// Instance identifiers to the values given, counting the visits.
struct Renumbering final : GenerateIDFunctor
{
    // Kept in visiting order and with repeats, so a comparison with the full list also shows that
    // no reference is visited twice.
    std::vector<int32_t> visited;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        visited.push_back(instanceID);
        // The offset makes a rewritten identifier differ from the old one: 7 becomes 107.
        return instanceID + 100;
    }
};
} // namespace

TEST_F(AnimatorControllerTest, StringFromIDAnswersTheStoredTextOrNothing)
{
    AnimatorController& controller = NewController({});
    // Long enough to show that a text is neither cut nor held to a small fixed size on its way in
    // and out.
    const std::string longText(5000, 'x');
    controller.m_TOS.Insert(7, "Base Layer.Idle");
    controller.m_TOS.Insert(8, longText);
    EXPECT_EQ(controller.StringFromID(7), "Base Layer.Idle");
    EXPECT_EQ(controller.StringFromID(8), longText);
    // Identifier 9 was never inserted, and an unknown identifier gives an empty string.
    EXPECT_EQ(controller.StringFromID(9), "");
}

TEST_F(AnimatorControllerTest, AwakeBuildsTheBindingsOnceAndNothingWithoutAConstant)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    // The constant is there already, but before the first AwakeFromLoad a request gives null.
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimationSetBindings* built = controller.GetAnimationSetBindings();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->floatBindingCount, 1u);
    EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 1);

    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The same pointer must come back: waking a second time may not replace a set that a user
    // could still be holding.
    EXPECT_EQ(controller.GetAnimationSetBindings(), built);
    EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 1);

    // This one lists a clip but has no constant. Nothing can be merged then, and the clip is not
    // linked either, so the dependency count stays 0.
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
        // Four references give two links: the missing one and the one naming a controller are
        // skipped, while the clip listed twice is linked once for each place. The second round
        // must not raise this to four.
        EXPECT_EQ(controller.GetDependencyList().GetEntryCount(), 2);
        // The same two links, counted from the clip's side.
        EXPECT_EQ(clip.GetUserList().GetEntryCount(), 2);
    }
    // The copy is the clip list, in order.
    const dynamic_array<PPtr<AnimationClip>> copy = controller.CopyAnimationClips();
    ASSERT_EQ(copy.size(), 4u);
    // The copy keeps a reference that leads to no object instead of dropping it, so positions
    // still match the stored list.
    EXPECT_EQ(copy[1].GetInstanceID(), 123456);
    // The getter hands out the member itself, not a copy.
    EXPECT_EQ(&controller.GetAnimationClips(), &controller.m_AnimationClips);

    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const AnimationSet& set = *controller.GetAnimationSetBindings()->animationSet;
    // The set has a slot for each listed reference, usable or not. States name clips by their
    // place in the list, so leaving out a dead one would shift those after it.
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
    // The first user is now linked twice, so three messages are expected from two users.
    controller.AddUser(first.links);

    const AnimationSetBindings* before = controller.GetAnimationSetBindings();
    // Renaming counts as a change of the clip, which is enough to send the message through the
    // controller to its users.
    clip.SetName("Walk");
    using Heard = ControllerUserRecorder::Heard;
    EXPECT_EQ(ControllerUserRecorder::s_Heard,
              (std::vector<Heard>{{first.GetInstanceID(), true}, {second.GetInstanceID(), true},
                                  {first.GetInstanceID(), true}}));
    // The bindings went with the change and come back on the next request.
    const AnimationSetBindings* after = controller.GetAnimationSetBindings();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // The set points at the clip's own constant and holds no copy of it, which is why a changed
    // clip makes the whole set stale.
    EXPECT_EQ(after->animationSet->m_Clips[0].m_Clip, clip.GetMuscleClip());
}

TEST_F(AnimatorControllerTest, DeletingAPlayedClipDropsTheBindingsHoldingIt)
{
    AnimationClip& clip = NewClip();
    AnimationClip& kept = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip), PPtr<AnimationClip>(&kept)});
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The returned user is not needed; it is there so that the message is recorded.
    NewUser(controller);
    ASSERT_EQ(controller.GetAnimationSetBindings()->animationSet->m_Clips[0].m_Clip, clip.GetMuscleClip());

    Object::DestroySingle(&clip);
    // One user with one link hears of the deletion exactly once.
    ASSERT_EQ(ControllerUserRecorder::s_Heard.size(), 1u);
    // Rebuilt without the clip: nothing refers to its freed constant or curve maps.
    const AnimationSetBindings* rebuilt = controller.GetAnimationSetBindings();
    ASSERT_NE(rebuilt, nullptr);
    // The deleted clip leaves an empty slot, so the kept clip stays at index 1 where the states
    // look for it.
    EXPECT_EQ(rebuilt->animationSet->m_Clips[0].m_Clip, nullptr);
    EXPECT_EQ(rebuilt->animationSet->m_Clips[0].m_Bindings.m_FloatCurves, nullptr);
    EXPECT_EQ(rebuilt->animationSet->m_Clips[1].m_Clip, kept.GetMuscleClip());
    EXPECT_EQ(rebuilt->animationSet->m_Clips[1].m_Bindings.m_FloatCurves[0], 0);
    // Of the two clip links only the one to the kept clip remains.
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
    // The entry says true: the user was still linked when it heard. The next checks show both
    // sides unlinked once the call is over.
    EXPECT_EQ(ControllerUserRecorder::s_Heard,
              (std::vector<ControllerUserRecorder::Heard>{{user.GetInstanceID(), true}}));
    EXPECT_EQ(user.links.GetEntryCount(), 0);
    EXPECT_EQ(clip.GetUserList().GetEntryCount(), 0);
    EXPECT_EQ(controller.GetControllerConstant(), nullptr);
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(controller.GetAnimationClips().empty());
    // The text inserted under 1 is gone, so the string table is emptied along with the rest.
    EXPECT_EQ(controller.StringFromID(1), "");
}

TEST_F(AnimatorControllerTest, RangesStoredOutOfOrderStayInThatOrderInEveryReadKind)
{
    AnimatorController& stored = NewController({});
    stored.SetName("Locomotion");
    auto& ranges = stored.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries;
    // Each entry is a key of state and layer, then a start and a count. Sorted by key they would
    // run 0x10 layer 0, 0x10 layer 1, 0x30; here they are stored the other way round. The last
    // range starts at 2, the end of the two indices, with a count of 0.
    ranges = {{{0x30, 0}, {1, 1}}, {{0x10, 1}, {0, 1}}, {{0x10, 0}, {2, 0}}};
    for (uint32_t index : {0u, 1u})
        stored.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.push_back(index);
    stored.m_StateMachineBehaviours.resize(2);
    stored.m_TOS.Insert(0x30, "Run");
    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    const TypeTree tree = TreeOf(stored);

    // A failed ASSERT leaves only this lambda, so the remaining kinds of read are still tried. The
    // kind is added to each failure to tell them apart.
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
        // The object has been read but not woken, and the constant must be available all the same.
        ASSERT_NE(read.GetControllerConstant(), nullptr) << kind;
        EXPECT_EQ(read.GetControllerConstant()->m_LayerCount, 1u) << kind;
        // Writing the object again compares everything it stores, including fields not checked one
        // by one above.
        EXPECT_EQ(WriteObjectBytes(read), bytes) << kind;
    };
    // A lambda without a stated return type would return the controller by value; std::ref carries
    // the reference out and converts back at each call.
    const auto newController = [] { return std::ref(*CreateObject<AnimatorController>(kMemAnimation)); };
    AnimatorController& plain = newController();
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(plain, bytes), bytes.size());
    expectStoredOrder(plain, "read");
    AnimatorController& checked = newController();
    // This read is given the type tree of the stored object as well as the bytes.
    ReadObjectBytes<CheckedReadTransfer>(checked, bytes, 0, nullptr, &tree);
    expectStoredOrder(checked, "checked read");
    AnimatorController& swapped = newController();
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes)), bytes.size());
    expectStoredOrder(swapped, "swapped read");
    AnimatorController& swappedChecked = newController();
    // The same checked read over bytes in the other order, which the flag has to announce.
    ReadObjectBytes<CheckedReadTransfer>(swappedChecked, OtherByteOrder(tree, bytes), kTransferSwapEndian, nullptr,
                                         &tree);
    expectStoredOrder(swappedChecked, "swapped checked read");
}

TEST_F(AnimatorControllerTest, RemapVisitsTheClipsAndBehavioursOnly)
{
    AnimationClip& clip = NewClip();
    AnimatorController& controller = NewController({PPtr<AnimationClip>(&clip)});
    // Identifier 7 need not belong to a live object, since remapping works on the stored number.
    controller.m_StateMachineBehaviours.push_back(BehaviourReference{7});
    Renumbering functor;
    RemapTransfer remap(0, &functor, true);
    controller.TransferRemapVirtual(remap);
    // The whole list is compared: the clip first, then the behaviour, and nothing else.
    EXPECT_EQ(functor.visited, (std::vector<int32_t>{clip.GetInstanceID(), 7}));
    EXPECT_EQ(controller.m_AnimationClips[0].GetInstanceID(), clip.GetInstanceID() + 100);
    EXPECT_EQ(controller.m_StateMachineBehaviours[0].instanceID, 107);
}

TEST_F(AnimatorControllerTest, ANewStateKeyHasNoLayer)
{
    EXPECT_EQ(StateKey().m_LayerIndex, -1);
    // Keys order by state as unsigned numbers, then by layer as signed ones.
    EXPECT_LT((StateKey{0x10, -1}), (StateKey{0x10, 0}));
    // 0x80000000 would be negative as a signed number and come before 0x10. Compared unsigned it
    // comes after, whatever the layers are.
    EXPECT_LT((StateKey{0x10, 5}), (StateKey{0x80000000u, -1}));
}

namespace
{
// Idle plays clip 0 and goes to Walk, a blend of clips 0 and 1 on Speed, when Speed passes 0.5;
// one behaviour index for Walk.
AnimatorController& NewLocomotion(AnimationClip& idle, AnimationClip& walk)
{
    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
    controller.SetName("Locomotion");
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    animationwriter::StateDescription idling, walking;
    idling.nameID = 0xA0;
    idling.clips = {0};
    // The leading 1 is the destination, Walk's place in the list of states below.
    idling.transitions = {{1, false, 0, 0.25f, {{kConditionGreater, fixtures::kAnimatorFloatID, 0.5f}}}};
    walking.nameID = 0xA1;
    // Two clips give a tree of three nodes: node 0 is the root, and nodes 1 and 2 are leaves for
    // clips 0 and 1.
    walking.clips = {0, 1};
    walking.blendParameterID = fixtures::kAnimatorFloatID;
    description.stateMachines = {{idling, walking}};
    description.parameters = {{fixtures::kAnimatorFloatID, pelvaro::kFloatType, 0}};
    controller.m_Controller = animationwriter::CreateControllerConstant(description, controller.m_Allocator);
    // The order matters: the clip numbers 0 and 1 used in the states above are places in this
    // list.
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&idle));
    controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&walk));
    // State 0xA1 on layer 0 starts at index 0 and has one entry, which is the whole index list.
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries = {{{0xA1, 0}, {0, 1}}};
    controller.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.push_back(0);
    return controller;
}

// Gives the controller's own data, not a copy, so a test can damage it in place before writing it
// out.
StateMachineConstant& MachineOf(AnimatorController& controller)
{
    return *controller.m_Controller->m_StateMachineArray[0];
}

// State 1 is Walk. The caller keeps node within 0 to 2, as nothing is checked here.
BlendTreeNodeConstant& WalkNode(AnimatorController& controller, uint32_t node)
{
    return *MachineOf(controller).m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[node];
}
} // namespace

// A stored controller is read and woken as a load does; a damaged one is refused with one error
// and offers nothing to play, while its stored data stays as read.
TEST_F(AnimatorControllerTest, ADamagedStoredControllerIsRefusedAndASoundOnePlays)
{
    struct Case
    {
        const char* what;
        void (*damage)(AnimatorController&);
        // The field that the error must name; null marks the case that has to play.
        const char* fault;
    };
    // Each damage breaks one rule and leaves the rest intact, so the field named in the error is
    // certain. Setting a child of node 0 to 0 makes the root its own child, which a walk down the
    // tree could never finish. Cutting the clip list to one entry leaves node 2 asking for clip 1
    // when only clip 0 exists.
    const Case cases[] = {
        {"sound", [](AnimatorController&) {}, nullptr},
        {"destination 7 of 2 states",
         [](AnimatorController& c) {
             MachineOf(c).m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 7;
         },
         "m_DestinationState"},
        {"a child before its parent", [](AnimatorController& c) { WalkNode(c, 0).m_ChildIndices[1] = 0; },
         "m_ChildIndices"},
        {"clip 12 of 2", [](AnimatorController& c) { WalkNode(c, 2).m_ClipID = 12; }, "m_ClipID"},
        {"a leaf past a shortened clip list", [](AnimatorController& c) { c.m_AnimationClips.resize_uninitialized(1); },
         "m_ClipID"},
        {"a value index 9 of 1 float", [](AnimatorController& c) { c.m_Controller->m_Values->m_ValueArray[0].m_Index = 9; },
         "m_Index"},
        {"a layer past the state machines",
         [](AnimatorController& c) { c.m_Controller->m_LayerArray[0]->m_StateMachineIndex = 1; },
         "m_StateMachineIndex"},
        {"a range count beyond the indices",
         [](AnimatorController& c) {
             // The range starts at 0, so a count of 2 needs two indices where one is stored.
             c.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.entries[0].second.m_Count = 2;
         },
         "m_StateMachineBehaviourRanges"},
    };
    AnimationClip& idle = NewClip();
    AnimationClip& walk = NewClip();
    for (const Case& c : cases)
    {
        AnimatorController& stored = NewLocomotion(idle, walk);
        c.damage(stored);
        const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
        Object::DestroySingle(&stored);

        // Capture starts after the damaged controller has been made and written, so only messages
        // from reading, waking and asking are counted.
        LogCapture log;
        AnimatorController& loaded = *CreateObject<AnimatorController>(kMemAnimation);
        // The damage changes values and not the layout, so the bytes are still read to the end.
        ASSERT_EQ(ReadObjectBytes<ReadTransfer>(loaded, bytes), bytes.size()) << c.what;
        loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
        // Asked again, as a player asks every frame.
        const ControllerConstant* constant = loaded.GetControllerConstant();
        AnimationSetBindings* bindings = loaded.GetAnimationSetBindings();
        AnimatorOverrideController& overrides = *CreateObject<AnimatorOverrideController>(kMemAnimation);
        // The override controller is never woken; it looks up the referenced controller at the
        // time of the request.
        overrides.m_Controller = PPtr<RuntimeAnimatorController>(&loaded);
        if (!c.fault)
        {
            // The first message is fetched only when the check fails, so an empty list is never
            // indexed.
            EXPECT_TRUE(log.GetMessages().empty()) << c.what << ": " << log.GetMessages()[0].message;
            ASSERT_NE(constant, nullptr) << c.what;
            EXPECT_EQ(constant->m_StateMachineArray[0]->m_StateConstantCount, 2u);
            ASSERT_NE(bindings, nullptr) << c.what;
            EXPECT_EQ(bindings->floatBindingCount, 1u);
            EXPECT_EQ(bindings->animationSet->m_Clips[1].m_Clip, walk.GetMuscleClip());
            EXPECT_EQ(loaded.GetDependencyList().GetEntryCount(), 2);
            EXPECT_EQ(overrides.GetControllerConstant(), constant);
        }
        else
        {
            const std::vector<CapturedLogMessage> messages = log.GetMessages();
            // One error in all, although the controller was woken and then asked for its constant
            // and its bindings.
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_EQ(messages[0].message,
                      std::string("Animator controller 'Locomotion' is invalid (") + c.fault + ") and is not played.")
                << c.what;
            EXPECT_EQ(messages[0].type, kLogTypeError) << c.what;
            EXPECT_EQ(constant, nullptr) << c.what;
            EXPECT_EQ(bindings, nullptr) << c.what;
            EXPECT_EQ(loaded.GetDependencyList().GetEntryCount(), 0) << c.what;
            EXPECT_EQ(overrides.GetControllerConstant(), nullptr) << c.what;
            // Refused, not repaired: the stored data is kept as it came.
            EXPECT_EQ(WriteObjectBytes(loaded), bytes) << c.what;
        }
        Object::DestroySingle(&overrides);
        // The clips are shared by all cases, so each controller has to go, and its links with it,
        // for the user count at the end to reach zero.
        Object::DestroySingle(&loaded);
    }

    // Damaged data read over a sound controller that plays takes its bindings and clip links away.
    AnimatorController& stored = NewLocomotion(idle, walk);
    WalkNode(stored, 2).m_ClipID = 12;
    const std::vector<uint8_t> damaged = WriteObjectBytes(stored);
    Object::DestroySingle(&stored);
    AnimatorController& playing = NewLocomotion(idle, walk);
    // Waking first gives the controller bindings and clip links, so that there is something for
    // the damaged data to take away.
    playing.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(playing.GetAnimationSetBindings(), nullptr);
    LogCapture log;
    ASSERT_EQ(ReadObjectBytes<ReadTransfer>(playing, damaged), damaged.size());
    playing.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(log.CountMessage("Animator controller 'Locomotion' is invalid (m_ClipID) and is not played."), 1u);
    EXPECT_EQ(playing.GetControllerConstant(), nullptr);
    EXPECT_EQ(playing.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(playing.GetDependencyList().GetEntryCount(), 0);
    // Checked from the clip's side: no controller of this test, refused or played, is left in its
    // user list.
    EXPECT_EQ(idle.GetUserList().GetEntryCount(), 0);
}
