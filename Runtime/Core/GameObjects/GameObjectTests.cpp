/*
 * Runs game objects in a test environment and checks activation, the active lists, component
 * queries, load repair and component set versions. Recording components append to one static event
 * list; the tests compare it with captured log messages and the objects' own state. Objects are
 * made in two ways: through the add step with its rules, or bare, with entries appended unchecked
 * so that CheckConsistency has something to repair. Since the event list is static, tests that
 * count events after a noisy set-up clear it just before the step they measure.
 */
#include "Runtime/Core/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
class GameObjectTest : public ::testing::Test
{
protected:
    // The list outlives each fixture, so without this a count such as Count("deactivate") would
    // include events of an earlier test.
    void SetUp() override { RecordingComponent::s_Events.clear(); }
    // Roots are looked up by instance ID, so one that a test has already destroyed resolves to
    // null and is skipped. A bare object may have no transform; it counts as a root.
    void TearDown() override
    {
        // Objects made as roots may have been moved under another since: destroy what is
        // still alive and still a root.
        for (int32_t instanceID : m_Roots)
            if (GameObject* gameObject = GameObjectFromInstanceID(instanceID))
                if (!gameObject->QueryTransform() || !gameObject->QueryTransform()->GetParent())
                    DestroyGameObjectHierarchy(*gameObject);
    }

    // Registers the object for TearDown. Children made directly with CreateGameObject are not
    // registered, so TearDown reaches them only through the root they are put under.
    GameObject& MakeRoot(const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        m_Roots.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Goes through the add step, unlike AppendProduced. The result is dereferenced at once, so the
    // add has to succeed on the object passed in.
    RecordingComponent& AddRecorder(GameObject& gameObject)
    {
        std::string error;
        return *static_cast<RecordingComponent*>(
            ProduceAndAttachComponent(gameObject, RecordingComponent::kClassID, error));
    }

    // A game object outside any hierarchy, for the repair tests: components are entered as
    // loading enters them, without any of the add step's rules.
    GameObject& MakeBare(const char* name)
    {
        GameObject& gameObject = *CreateObject<GameObject>(kMemBaseObject);
        gameObject.Reset();
        gameObject.SetName(name);
        m_Roots.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Enters the component without the rule that refuses a second transform, which is how the
    // repair tests get two of them onto one object.
    template <class T>
    T& AppendProduced(GameObject& gameObject)
    {
        T& component = *CreateObject<T>(kMemBaseObject);
        component.Reset();
        gameObject.AppendComponentEntry(&component);
        return component;
    }

    // Gives one "owner:value" string per awake event, in the order recorded, so a comparison
    // checks who woke, with which value and in what order.
    static std::vector<std::string> Awakened()
    {
        std::vector<std::string> owners;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            if (event.what == "awake")
                owners.push_back(event.owner + ":" + std::to_string(event.value));
        return owners;
    }

    static int32_t Count(const char* what)
    {
        int32_t count = 0;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            count += event.what == what;
        return count;
    }

    // Walks from the head until it comes round to the head again. IsInActiveList tells only that
    // an object is linked; this tells in which of the two lists.
    static bool InList(ListNode<GameObject>& head, const GameObject& gameObject)
    {
        for (ListNode<GameObject>* node = head.GetNext(); node != &head; node = node->GetNext())
            if (node->GetOwner() == &gameObject)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the log capture is there before the environment
    // starts and until after it has gone.
    LogCapture log;
    ObjectModelEnvironment environment{&RegisterTestComponents};
    std::vector<int32_t> m_Roots;
};
} // namespace

TEST_F(GameObjectTest, ActivatingAChildUnderAnInactiveParentWakesItOnlyWithTheParent)
{
    // The parent is inactive and the child's own flag is off before the two are joined, so each of
    // the two conditions for being active can then be met separately.
    GameObject& parent = MakeRoot("Parent");
    AddRecorder(parent);
    parent.SetActive(false);
    GameObject& child = CreateGameObject("Child", {"Transform"});
    AddRecorder(child);
    child.SetActive(false);
    ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform()));
    // Drops the awake events from adding the recorders while both objects were still active.
    RecordingComponent::s_Events.clear();

    // Sets the child's own flag only: the inactive parent still keeps it inactive in the
    // hierarchy, so nothing wakes.
    child.SetActive(true);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(Awakened().empty());

    parent.SetActive(true);
    EXPECT_TRUE(child.IsActive());
    // The walk wakes children before their parent, hence Child ahead of Parent.
    EXPECT_EQ(Awakened(), (std::vector<std::string>{"Child:8", "Parent:8"}));
    EXPECT_TRUE(InList(GetActiveGameObjectLists()->untagged, child));
}

// The walk wakes by pointer while nothing has been destroyed: a component woken first that
// destroys a sibling still waiting must leave that sibling unwoken (its memory is gone).
TEST_F(GameObjectTest, AComponentDestroyedByAnEarlierWakeIsNotWoken)
{
    GameObject& parent = MakeRoot("Parent");
    AddRecorder(parent);
    parent.SetActive(false);
    for (const char* name : {"First", "Doomed", "Last"})
    {
        GameObject& child = CreateGameObject(name, {"Transform"});
        AddRecorder(child);
        ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform()));
    }
    RecordingComponent::s_Events.clear();
    // The lambda below captures nothing, so the ID reaches it through a static.
    static int32_t s_DoomedID;
    // Children keep the order they were attached in: First is 0, Doomed 1, Last 2. The ID is kept
    // because it can still be looked up once the object is gone.
    s_DoomedID = parent.QueryTransform()->GetChild(1).GetGameObjectPtr()->GetInstanceID();
    RecordingComponent::s_OnAwakeAction = [](RecordingComponent&) {
        DestroyGameObjectHierarchy(*GameObjectFromInstanceID(s_DoomedID));
    };

    parent.SetActive(true);
    // First wakes first and destroys Doomed; the walk must still go on to Last and then to the
    // parent.
    EXPECT_EQ(Awakened(), (std::vector<std::string>{"First:8", "Last:8", "Parent:8"}));
    EXPECT_EQ(GameObjectFromInstanceID(s_DoomedID), nullptr);
    EXPECT_EQ(parent.QueryTransform()->GetChildCount(), 2);
}

TEST_F(GameObjectTest, DeactivatingAChildUnderAnInactiveParentTellsNoComponent)
{
    GameObject& parent = MakeRoot("Parent");
    GameObject& child = CreateGameObject("Child", {"Transform"});
    AddRecorder(child);
    ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform()));
    parent.SetActive(false);
    // The parent's walk has told the child's recorder once; this is the baseline for the next
    // step.
    EXPECT_EQ(Count("deactivate"), 1);

    // The child was already inactive through its parent, so only its own flag changes and the
    // count stays at 1.
    child.SetActive(false);
    EXPECT_FALSE(child.IsSelfActive());
    EXPECT_EQ(Count("deactivate"), 1);
    EXPECT_FALSE(child.IsInActiveList());
    EXPECT_FALSE(child.IsSelfAndParentsActive());
}

// The own flag and the active state part ways here: IsSelfAndParentsActive looks at flags and
// answers true, while IsActive also rules out persistent objects, which therefore stay out of the
// active lists.
TEST_F(GameObjectTest, APersistentGameObjectIsNeverActive)
{
    GameObject& gameObject = MakeBare("Prefab");
    gameObject.SetPersistent(true);
    gameObject.SetActive(true);
    EXPECT_TRUE(gameObject.IsSelfActive());
    EXPECT_TRUE(gameObject.IsSelfAndParentsActive());
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_FALSE(gameObject.IsInActiveList());
}

TEST_F(GameObjectTest, ReenteringTheActivationWalkIsRefused)
{
    GameObject& gameObject = MakeRoot("Walker");
    AddRecorder(gameObject);
    // Runs inside the walk that SetActive(false) starts below, so this SetActive(true) is a nested
    // call on an object whose walk has not finished.
    RecordingComponent::s_OnDeactivateAction = [](RecordingComponent& component) {
        component.GetGameObject().SetActive(true);
    };
    gameObject.SetActive(false);
    EXPECT_EQ(1u, log.CountMessage("GameObject is already being activated or deactivated."));
    // The refusal must not leave the activating mark set, or every later activation of this object
    // would be refused too.
    EXPECT_FALSE(gameObject.IsActivating());
    // The refused call changed nothing: the object stays inactive in every respect.
    EXPECT_FALSE(gameObject.IsSelfActive());
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_FALSE(gameObject.IsInActiveList());
}

TEST_F(GameObjectTest, HierarchyChangesDuringTheParentsWalkAreRefused)
{
    GameObject& parent = MakeRoot("Parent");
    GameObject& child = CreateGameObject("Child", {"Transform"});
    ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform()));
    AddRecorder(child);
    // The recorder sits on the child but is told by the parent's walk, so SetParent is called
    // while the parent is still deactivating. It has to answer false and leave the link as it was.
    RecordingComponent::s_OnDeactivateAction = [](RecordingComponent& component) {
        EXPECT_FALSE(component.GetGameObject().QueryTransform()->SetParent(nullptr));
    };
    parent.SetActive(false);
    // Exactly one message also proves that the callback, and the expectation inside it, ran.
    EXPECT_EQ(1u, log.CountMessage("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(child.QueryTransform()->GetParent(), parent.QueryTransform());
}

TEST_F(GameObjectTest, TheTagChoosesTheActiveList)
{
    GameObject& gameObject = MakeRoot("Tagged");
    ActiveGameObjectLists& lists = *GetActiveGameObjectLists();
    EXPECT_TRUE(InList(lists.untagged, gameObject));
    // An active object changes lists as soon as its tag changes: 0 means untagged, any other
    // number used here means tagged.
    gameObject.SetTag(5);
    EXPECT_TRUE(InList(lists.tagged, gameObject));
    EXPECT_FALSE(InList(lists.untagged, gameObject));
    gameObject.SetTag(0);
    EXPECT_TRUE(InList(lists.untagged, gameObject));
    gameObject.SetActive(false);
    EXPECT_FALSE(InList(lists.untagged, gameObject));
    // A tag set while inactive is stored but must not link the object into a list.
    gameObject.SetTag(7);
    EXPECT_FALSE(InList(lists.tagged, gameObject));
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefused)
{
    GameObject& gameObject = MakeRoot("Layered");
    AddRecorder(gameObject);
    gameObject.SetLayer(4);
    RecordingComponent::s_Events.clear();
    // 32 equals kLayerCount and is the first number refused; 31, tried below, is the last one
    // accepted. A refused call keeps layer 4 and sends no message.
    gameObject.SetLayer(32);
    EXPECT_EQ(1u, log.CountMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(gameObject.GetLayer(), 4u);
    EXPECT_EQ(Count("OnLayersChanged"), 0);
    gameObject.SetLayer(31);
    EXPECT_EQ(gameObject.GetLayer(), 31u);
    EXPECT_EQ(Count("OnLayersChanged"), 1);
}

TEST_F(GameObjectTest, ComponentsFollowTheGameObjectsNameAndHideFlags)
{
    GameObject& gameObject = MakeRoot("Named");
    RecordingComponent& recorder = AddRecorder(gameObject);
    EXPECT_STREQ(recorder.GetName(), "Named");
    // A component has no name of its own while attached: setting it renames the game object.
    recorder.SetName("Renamed");
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
    // Of 0x41, which is 0x40 and 0x01 together, only 0x01 is kept, on the object and on its
    // component alike.
    gameObject.SetHideFlags(0x41);
    EXPECT_EQ(gameObject.GetHideFlags(), 0x01u);
    EXPECT_EQ(recorder.GetHideFlags(), 0x01u);

    const int32_t index = gameObject.GetComponentIndex(&recorder);
    // Removal detaches the component without destroying it. Its name then falls back to its class
    // name, and the test has to destroy it itself.
    gameObject.RemoveComponentAtIndex(index);
    EXPECT_EQ(recorder.GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(recorder.GetName(), "RecordingComponent");
    Object::DestroySingle(&recorder);
}

TEST_F(GameObjectTest, ComponentQueriesUseTheRecordedClasses)
{
    GameObject& gameObject = MakeRoot("Queried");
    RecordingComponent& first = AddRecorder(gameObject);
    std::string error;
    Component* inheriting = ProduceAndAttachComponent(gameObject, InheritingComponent::kClassID, error);
    EXPECT_EQ(gameObject.QueryComponentExact(InheritingComponent::kClassID), inheriting);
    // The list is the transform, the first recorder, then the inheriting one. Both recorders match
    // this class, and the query returns the earlier entry.
    EXPECT_EQ(gameObject.QueryComponentDerivedFrom(RecordingComponent::kClassID), &first);
    EXPECT_EQ(gameObject.CountComponentsDerivedFrom(RecordingComponent::kClassID), 2);
    // The transform is a component too, which makes three.
    EXPECT_EQ(gameObject.CountComponentsDerivedFrom(kClassID_Component), 3);
    EXPECT_EQ(gameObject.QueryTransform(), &gameObject.GetComponentAtIndex(0));
    EXPECT_EQ(ProduceAndAttachComponent(gameObject, kClassID_Transform, error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_EQ(GameObjectFromInstanceID(gameObject.GetInstanceID()), &gameObject);
    // The ID belongs to a live object that is not a game object, and the answer is null rather
    // than a wrongly cast pointer.
    EXPECT_EQ(GameObjectFromInstanceID(first.GetInstanceID()), nullptr);
}

TEST_F(GameObjectTest, LoadingWithoutATransformAddsOneAtTheFront)
{
    GameObject& gameObject = MakeBare("Loose");
    AppendProduced<RecordingComponent>(gameObject);
    gameObject.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("Transform component could not be found on game object. Adding one!"));
    // Adding the missing transform is not a merge, so the other repair message must stay away.
    EXPECT_EQ(0u, log.CountMessage("GameObject has multiple Transform components! Merged into single one."));
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), kClassID_Transform);
}

TEST_F(GameObjectTest, LoadingTwoTransformsKeepsTheRectTransformWithTheOthersValues)
{
    GameObject& gameObject = MakeBare("Twice");
    AppendProduced<RecordingComponent>(gameObject);
    AppendProduced<RecordingComponent>(gameObject);
    Transform& plain = AppendProduced<Transform>(gameObject);
    UI::RectTransform& rect = AppendProduced<UI::RectTransform>(gameObject);
    plain.SetLocalPosition(Vector3f(1, 2, 3));
    GameObject& child = CreateGameObject("Child", {"Transform"});
    // The child hangs on the transform that will be dropped, so the merge has to hand it over.
    ASSERT_TRUE(child.QueryTransform()->SetParent(&plain, kLocalPositionStays));

    gameObject.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("GameObject has multiple Transform components! Merged into single one."));
    // Four entries, two recorders and two transforms, become three; the RectTransform moves from
    // index 3 to the front.
    ASSERT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(0), &rect);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(1, 2, 3));
    // The anchored position follows from the x and y of the position taken over, (1, 2, 3).
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(1, 2));
    ASSERT_EQ(rect.GetChildCount(), 1);
    EXPECT_EQ(&rect.GetChild(0), child.QueryTransform());
    // The link is checked from both ends, as a child still pointing at the dropped transform would
    // be left with a dead parent.
    EXPECT_EQ(child.QueryTransform()->GetParent(), &rect);
}

TEST_F(GameObjectTest, APrefabWithTwoTransformsIsLeftAsItIs)
{
    GameObject& gameObject = MakeBare("Prefab");
    gameObject.SetPersistent(true);
    AppendProduced<Transform>(gameObject);
    AppendProduced<UI::RectTransform>(gameObject);
    gameObject.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("Prefab has multiple Transform components! Removing them automatically would not be "
                                   "safe."));
    // Neither the count nor the order changes: the plain transform stays at index 0, where it was
    // entered.
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(0), kClassID_Transform);
}

TEST_F(GameObjectTest, AComponentListedTwiceLosesItsSecondEntry)
{
    GameObject& gameObject = MakeBare("Twice");
    AppendProduced<Transform>(gameObject);
    RecordingComponent& recorder = AppendProduced<RecordingComponent>(gameObject);
    gameObject.AppendComponentEntry(&recorder);
    gameObject.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("Object GameObject (named 'Twice') has multiple entries of the same "
                                   "RecordingComponent component. Removing it!"));
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    // Dropping the second entry must not clear the back link, because the first entry still holds
    // the same component.
    EXPECT_EQ(recorder.GetGameObjectPtr(), &gameObject);
}

// A damaged file can record an entry under another class than its object's: the consistency
// check's own messages, and queries after it, go by the object's class.
TEST_F(GameObjectTest, AnEntryRecordedUnderAnotherClassIsMessagedAndFoundAsItsObjectsClass)
{
    GameObject& gameObject = MakeBare("Recorded");
    AppendProduced<Transform>(gameObject);
    MismatchedComponent& mismatched = *CreateObject<MismatchedComponent>(kMemBaseObject);
    mismatched.Reset();
    // Overwrites the class in the entry just appended, as a damaged file would. The next line
    // lists the same component again under its real class, so the two entries agree on the object
    // but not on the class.
    gameObject.AppendComponentEntry(&mismatched)->classID = RecordingComponent::kClassID;
    gameObject.AppendComponentEntry(&mismatched);
    gameObject.CheckConsistency();

    // The message names the object's own class, so the classes have to be put right before
    // duplicates are removed.
    EXPECT_EQ(1u, log.CountMessage("Object GameObject (named 'Recorded') has multiple entries of the same "
                                   "MismatchedComponent component. Removing it!"));
    // Only a recording component records the removal message: none is on this object.
    EXPECT_TRUE(std::none_of(RecordingComponent::s_Events.begin(), RecordingComponent::s_Events.end(),
                             [](const ComponentEvent& event) { return event.what == "OnDidRemoveComponent"; }));
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentClassIDAtIndex(1), MismatchedComponent::kClassID);
    EXPECT_EQ(gameObject.QueryComponentExact(RecordingComponent::kClassID), nullptr);
    EXPECT_EQ(gameObject.QueryComponentExact(MismatchedComponent::kClassID), &mismatched);
}

TEST_F(GameObjectTest, AClassTakenFromItsObjectMovesTheComponentSetVersionAndAConsistentListDoesNot)
{
    GameObject& gameObject = MakeBare("Recorded");
    AppendProduced<Transform>(gameObject);
    MismatchedComponent& mismatched = *CreateObject<MismatchedComponent>(kMemBaseObject);
    mismatched.Reset();
    // The version is read after the class is overwritten, so the difference found below comes from
    // the consistency check alone.
    gameObject.AppendComponentEntry(&mismatched)->classID = RecordingComponent::kClassID;
    const uint64_t recorded = gameObject.GetComponentSetVersion();
    gameObject.CheckConsistency();
    const uint64_t retaken = gameObject.GetComponentSetVersion();
    EXPECT_NE(retaken, recorded) << "a look-up cached on the version would keep the recorded class";
    // The second check finds nothing to change and must keep the number, or caches would be thrown
    // away for nothing.
    gameObject.CheckConsistency();
    EXPECT_EQ(gameObject.GetComponentSetVersion(), retaken);
}

TEST_F(GameObjectTest, AComponentMissingFromItsGameObjectIsAddedBack)
{
    GameObject& gameObject = MakeRoot("Owner");
    RecordingComponent& orphan = *CreateObject<RecordingComponent>(kMemBaseObject);
    // Sets only the component's link to its owner; the owner's list does not hold it yet. The
    // component's own check notices this and appends it, after the transform at index 0.
    orphan.SetGameObjectInternal(&gameObject);
    orphan.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("CheckConsistency: GameObject does not reference component RecordingComponent. "
                                   "Fixing."));
    EXPECT_EQ(gameObject.GetComponentIndex(&orphan), 1);
}

TEST_F(GameObjectTest, EveryChangeOfTheComponentListTakesAVersionNeverSeenBefore)
{
    GameObject& gameObject = MakeRoot("Versioned");
    GameObject& other = MakeRoot("Other");
    std::vector<uint64_t> seen = {gameObject.GetComponentSetVersion(), other.GetComponentSetVersion()};
    // Records each version as it checks it, so every later check compares against all earlier ones
    // of both objects, and seen.back() is the latest number taken.
    const auto changedToANewVersion = [&seen](const GameObject& changed) {
        const uint64_t version = changed.GetComponentSetVersion();
        const bool isNew = std::find(seen.begin(), seen.end(), version) == seen.end();
        seen.push_back(version);
        return isNew;
    };
    // Zero is kept to mean that the script behaviours were never collected, so no object may have
    // it as its set version.
    EXPECT_NE(seen[0], 0u);

    RecordingComponent& recorder = AddRecorder(gameObject);
    EXPECT_TRUE(changedToANewVersion(gameObject)) << "added";
    AddRecorder(other);
    EXPECT_TRUE(changedToANewVersion(other)) << "another object's change is another number";
    const uint64_t unchanged = gameObject.GetComponentSetVersion();
    gameObject.SetName("Renamed");
    EXPECT_EQ(gameObject.GetComponentSetVersion(), unchanged) << "only the list counts";

    AddRecorder(gameObject);
    EXPECT_TRUE(changedToANewVersion(gameObject));
    // Puts the second recorder in front of the first, which shifts from index 1 to 2.
    gameObject.MoveComponentEntry(2, 1);
    EXPECT_TRUE(changedToANewVersion(gameObject)) << "moved";
    gameObject.MoveComponentEntry(1, 1);
    EXPECT_EQ(gameObject.GetComponentSetVersion(), seen.back()) << "not moved";
    // The index is asked for anew because the move changed it.
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&recorder));
    EXPECT_TRUE(changedToANewVersion(gameObject)) << "removed";
    Object::DestroySingle(&recorder);
    // Two entries are left, so index 7 is out of range: the call does nothing and takes no number.
    gameObject.RemoveComponentAtIndex(7);
    EXPECT_EQ(gameObject.GetComponentSetVersion(), seen.back()) << "no entry at the index";
}
