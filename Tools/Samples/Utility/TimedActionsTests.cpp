// The timed and triggered actions over real frames: the trigger's count, its target kinds, delayed
// activations, the timed destruction with its children kept, platform content and the cycler's
// caption on a GUI text.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/TimedActions.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;

// The engine classes these tests need beyond the samples: user behaviours for the components and
// the text rendering classes for the cycler's GUI text caption.
void RegisterTimedActionClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterTextRenderingClasses(registry);
}

// Tests either call a component's methods directly or step the engine with RunFrames. The
// constructor binds the engine's real copy and destroy calls, because the replace and timed
// destruction tests check which objects exist afterwards.
class TimedActionsTest : public ScriptApiTesting::EngineTest
{
protected:
    // One value feeds both the frame driver and the fixture's global frame length, so the two
    // agree. The delays in the tests are picked against it: 0.25 falls between the second and
    // third multiple of a frame.
    static constexpr float kFrameSeconds = 0.1f;

    // The engine's own copy and destruction, where the script tests stand counters in.
    TimedActionsTest() : EngineTest(&RegisterTimedActionClasses, {kSampleScriptAssembly})
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
    }
    // The frame length is a global that outlives the fixture, so it goes back to zero and later
    // tests do not inherit it.
    ~TimedActionsTest() override { ScriptApiTesting::g_FrameSeconds = 0; }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(kFrameSeconds);
    }
    // Gives Activate something to change, or lets a test fill in a component before its object is
    // switched on.
    GameObject* Inactive(const char* name)
    {
        GameObject* object = NewGameObject(name);
        object->SetActive(false);
        return object;
    }
    // Builds a trigger on an object of its own and does not fire it; the caller uses
    // OnTriggerEnter to go through the count, or FireAction to act at once.
    sr::Ref<ActionTrigger> Trigger(TriggerAction action, KolviEngine::Object* target, int32_t count, bool repeat)
    {
        const sr::Ref<ActionTrigger> trigger = NewGameObject("Trigger")->AddComponent<ActionTrigger>();
        trigger->action = action;
        trigger->target = target;
        trigger->triggerCount = count;
        trigger->repeatTrigger = repeat;
        return trigger;
    }

    FrameDriver m_Frames;
};

// Each row lists the door's state after every entry. With a count of 3 and no repeat, the first
// two entries leave the door inactive and the third activates it.
TEST_F(TimedActionsTest, ATriggerActsWhenItsCountReachesZeroOrOnEveryEntryWhenRepeating)
{
    struct Case
    {
        int32_t count;
        bool repeat;
        std::vector<bool> activeAfterEntry;
    };
    const Case cases[] = {
        {1, false, {true, false, false}}, // the defaults: the first entry only
        {1, true, {true, true, true}},
        {3, false, {false, false, true}},
    };
    for (const Case& c : cases)
    {
        // A new door and trigger for each row, so no count carries over from the row before.
        GameObject* door = Inactive("Door");
        const sr::Ref<ActionTrigger> trigger = Trigger(TriggerAction::Activate, door, c.count, c.repeat);
        for (size_t entry = 0; entry < c.activeAfterEntry.size(); ++entry)
        {
            // Closed again before every entry, so an active door proves that this entry acted and
            // not an earlier one.
            door->SetActive(false);
            trigger->OnTriggerEnter(nullptr);
            EXPECT_EQ(door->get_activeSelf(), c.activeAfterEntry[entry]) << c.count << " entry " << entry;
        }
    }
}

// The same target field takes a game object, a behaviour or nothing, and the action decides which
// of these it can use. Each block fires a fresh trigger directly.
TEST_F(TimedActionsTest, ATriggerResolvesItsTargetToAGameObjectOrABehaviour)
{
    // Without a target the trigger acts on its own object.
    const sr::Ref<ActionTrigger> own = Trigger(TriggerAction::Deactivate, nullptr, 1, false);
    own->FireAction();
    EXPECT_FALSE(own->get_gameObject()->get_activeSelf());

    // Activate with a behaviour as target activates the behaviour's object.
    GameObject* holder = Inactive("Holder");
    // This trigger is never fired; it only serves as a behaviour with an enabled flag on an
    // inactive object.
    const sr::Ref<ActionTrigger> behaviourTarget = holder->AddComponent<ActionTrigger>();
    Trigger(TriggerAction::Activate, behaviourTarget.Get(), 1, false)->FireAction();
    EXPECT_TRUE(holder->get_activeSelf());

    // Enable needs a behaviour: a game object target does nothing.
    behaviourTarget->set_enabled(false);
    Trigger(TriggerAction::Enable, holder, 1, false)->FireAction();
    EXPECT_FALSE(behaviourTarget->get_enabled());
    Trigger(TriggerAction::Enable, behaviourTarget.Get(), 1, false)->FireAction();
    EXPECT_TRUE(behaviourTarget->get_enabled());

    // Replace puts a copy of the source where the target stood and removes the target.
    GameObject* crate = NewGameObject("Crate");
    // Three different coordinates away from the origin, so a copy left at its default place or
    // with mixed-up axes would fail the check below.
    TransformOf(crate)->set_position(Vector3(3, 4, 5));
    GameObject* debris = NewGameObject("Debris");
    const sr::Ref<ActionTrigger> replace = Trigger(TriggerAction::Replace, crate, 1, false);
    replace->source = debris;
    replace->FireAction();
    // The removal is checked only after a frame has run, which gives the requested destruction
    // time to take effect.
    RunFrames(1);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(crate));
    // The copy's name carries the suffix, so this lookup cannot return the source object by
    // mistake.
    const sr::Ref<GameObject> copy = GameObject::Find(Text("Debris(Clone)"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_transform()->get_position(), Vector3(3, 4, 5));
    // Without a source nothing is replaced.
    Trigger(TriggerAction::Replace, NewGameObject("Second"), 1, false)->FireAction();
    // Without this frame a destruction that was requested but still pending would go unnoticed.
    RunFrames(1);
    EXPECT_TRUE(GameObject::Find(Text("Second")));
}

// Four entries share one activator, and the one without a target must not keep the others from
// acting.
TEST_F(TimedActionsTest, TimedEntriesActAfterTheirDelaysEachOnItsOwn)
{
    GameObject* early = Inactive("Early");
    GameObject* late = NewGameObject("Late");
    GameObject* doomed = NewGameObject("Doomed");
    const sr::Ref<TimedActivator> activator = NewGameObject("Activator")->AddComponent<TimedActivator>();
    // Counted from the start at 0.1 s, the valid delays end at 0.35, 0.45 and 0.55 s, each between
    // two frames. The entry without a target stands second and comes due first, so valid entries
    // follow it in both list order and time. The list is also not sorted by delay: Destroy at 0.35
    // comes after Deactivate at 0.45.
    const struct
    {
        GameObject* target;
        TimedAction action;
        float delay;
    } entries[] = {{early, TimedAction::Activate, 0.25f}, {nullptr, TimedAction::Activate, 0.1f},
                   {late, TimedAction::Deactivate, 0.45f}, {doomed, TimedAction::Destroy, 0.35f}};
    activator->entries->entries = sr::Array<sr::Ref<TimedEntry>>::New(4);
    for (size_t i = 0; i < 4; ++i)
    {
        const sr::Ref<TimedEntry> entry = sr::New<TimedEntry>();
        entry->entryTarget = entries[i].target;
        entry->entryAction = entries[i].action;
        entry->entryDelay = entries[i].delay;
        (*activator->entries->entries)[i] = entry;
    }
    RunFrames(2); // start at 0.1 s, then 0.2 s: nothing is due
    EXPECT_FALSE(early->get_activeSelf());
    EXPECT_TRUE(late->get_activeSelf());
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(doomed));
    RunFrames(5); // 0.7 s: every delay has passed
    EXPECT_TRUE(early->get_activeSelf());
    EXPECT_FALSE(late->get_activeSelf());
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(doomed));
    // Each matching message adds one, so the final check fails both when the error is not logged
    // and when it is logged again.
    size_t missing = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        missing += message.message.find("an entry without its target") != std::string::npos;
    EXPECT_EQ(missing, 1u) << "the entry without a target fails alone";
}

// The child must survive its parent's destruction, become a root object and keep its world
// position.
TEST_F(TimedActionsTest, ATimedDestructorLeavesItsChildrenWhereTheyAreWhenDetaching)
{
    GameObject* parent = NewGameObject("Parent");
    TransformOf(parent)->set_position(Vector3(10, 0, 0));
    GameObject* child = NewGameObject("Child");
    // With false the child keeps its local values under the new parent. Its local position is then
    // set to (1, 2, 3), which under a parent at (10, 0, 0) gives the world position (11, 2, 3)
    // expected below.
    TransformOf(child)->SetParent(TransformOf(parent), false);
    TransformOf(child)->set_localPosition(Vector3(1, 2, 3));
    const sr::Ref<TimedDestructor> destructor = parent->AddComponent<TimedDestructor>();
    destructor->lifetime = 0.35f; // off a frame boundary: whole frames come due on their frame
    destructor->detachChildren = true;
    // Three frames make 0.3 s, short of the lifetime. The two after them reach 0.5 s, which covers
    // it even when counted from the first frame at 0.1 s.
    RunFrames(3);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(parent));
    RunFrames(2);
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(parent));
    ASSERT_TRUE(KolviEngine::Object::IsTruthy(child));
    const Vector3 world = TransformOf(child)->get_position();
    EXPECT_EQ(world, Vector3(11, 2, 3));
    EXPECT_FALSE(TransformOf(child)->get_parent());
}

// Covers the three ways content is named: listed objects, listed behaviours and the holder's
// children. No frame is run, so the changes must happen within the calls themselves.
TEST_F(TimedActionsTest, PlatformContentIsOffForTheStandardGroupAndOnForHandheld)
{
    // Kept inactive until the component's fields are filled, so that switching it on below applies
    // the finished setup.
    GameObject* holder = Inactive("Content");
    GameObject* listed = NewGameObject("Listed");
    GameObject* child = NewGameObject("Child");
    TransformOf(child)->SetParent(TransformOf(holder), false);
    GameObject* other = NewGameObject("Other");
    const sr::Ref<TimedDestructor> behaviour = other->AddComponent<TimedDestructor>();
    // Only the enabled flag of this destructor matters here; the long lifetime keeps it from
    // removing its object.
    behaviour->lifetime = 100;
    const sr::Ref<PlatformContent> content = holder->AddComponent<PlatformContent>();
    content->content = sr::Array<sr::Ref<GameObject>>::New(2);
    (*content->content)[0] = listed; // the second entry stays empty
    content->contentBehaviours = sr::Array<sr::Ref<KolviEngine::Behaviour>>::New(1);
    (*content->contentBehaviours)[0] = behaviour;
    content->includeChildren = true;
    holder->SetActive(true);
    EXPECT_FALSE(listed->get_activeSelf());
    // The active flag read here is the child's own, so the holder being active or not does not
    // affect it: the child itself was switched off.
    EXPECT_FALSE(child->get_activeSelf());
    EXPECT_FALSE(behaviour->get_enabled());
    // The new group is applied by the explicit refresh that follows.
    content->contentGroup = ContentPlatform::Handheld;
    content->RefreshContent();
    EXPECT_TRUE(listed->get_activeSelf());
    EXPECT_TRUE(child->get_activeSelf());
    EXPECT_TRUE(behaviour->get_enabled());
}

// The first frame only writes the caption; from then on each ShowNext must leave exactly one
// object active and put its name on the caption.
TEST_F(TimedActionsTest, TheCyclerShowsOneObjectAtATimeWithItsNameOnTheCaption)
{
    GameObject* captionObject = NewGameObject("Caption");
    const sr::Ref<KolviEngine::GUIText> caption = captionObject->AddComponent<KolviEngine::GUIText>();
    ASSERT_TRUE(caption);
    const sr::Ref<ObjectCycler> cycler = NewGameObject("Cycler")->AddComponent<ObjectCycler>();
    cycler->caption = caption;
    cycler->cycledObjects = sr::Array<sr::Ref<GameObject>>::New(3);
    const char* names[] = {"Red", "Green", "Blue"};
    for (uintptr_t i = 0; i < 3; ++i)
        (*cycler->cycledObjects)[i] = NewGameObject(names[i]);
    RunFrames(1);
    // Reads the text from the engine's object behind the script component, so the check covers the
    // caption's way into the engine.
    const auto& text = RequireEngineObject<TextRenderingPrivate::GUIText>(caption.Get());
    EXPECT_EQ(text.GetText(), "Red");
    EXPECT_TRUE((*cycler->cycledObjects)[1]->get_activeSelf()) << "start switches nothing";
    // The last step goes from index 2 back to 0, which checks the wrap at the end of the list.
    for (int expected : {1, 2, 0})
    {
        cycler->ShowNext();
        EXPECT_EQ(cycler->current, expected);
        EXPECT_EQ(text.GetText(), names[expected]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((*cycler->cycledObjects)[uintptr_t(i)]->get_activeSelf(), i == expected);
    }

    const sr::Ref<ObjectCycler> empty = NewGameObject("Empty")->AddComponent<ObjectCycler>();
    // An array of length zero, not a missing one: the error expected is the index error.
    empty->cycledObjects = sr::Array<sr::Ref<GameObject>>::New(0);
    // Cleared so that only messages from the next frame are counted.
    m_Log.Clear();
    RunFrames(1);
    size_t outOfRange = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        outOfRange += message.message.find("IndexOutOfRangeException") != std::string::npos;
    EXPECT_EQ(outOfRange, 1u);
}

} // namespace
} // namespace KolviSamples
