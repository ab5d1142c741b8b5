/*
 * Checks how message identifiers are numbered, how the table decides whether a class supports a
 * message, and how a game object delivers messages to its components. The fixture builds the
 * object model with the test classes registered, and its log capture is already running at that
 * point. Handlers of the test components append to the static list RecordingComponent::s_Events,
 * which is shared between tests, so SetUp empties it and the tests read it back. Tests that create
 * a game object destroy it before they end.
 */
#include "Runtime/Core/GameObjects/Messages.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::GameObject;

namespace
{
class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingComponent::s_Events.clear(); }

    template <class T>
    T& Add(GameObject& gameObject)
    {
        // The static cast relies on T::kClassID naming T's own class, since the produced component
        // is looked up by that ID alone. The error text is not looked at here.
        std::string error;
        return *static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, error));
    }

    // Must stay declared before the environment: members are constructed in declaration order, and
    // one test counts a message that is logged while the classes are being registered.
    LogCapture log;
    ObjectModelEnvironment environment{&RegisterTestComponents};
};

int32_t CountEvents(const char* what)
{
    int32_t count = 0;
    // The comparison is a bool, so a matching event adds 1 and another adds 0.
    for (const ComponentEvent& event : RecordingComponent::s_Events)
        count += event.what == what;
    return count;
}
} // namespace

// Numbers follow the sorted names, from 0 for the first to 69 for the last of 70. Adding or
// renaming a message therefore shifts the numbers after it, and the values pinned here have to
// move along.
TEST_F(MessagesTest, IdentifiersFollowTheNameOrder)
{
    const MessageTable& table = *GetMessageTable();
    EXPECT_EQ(table.GetMessageCount(), 70);
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kOnAnimatorIK.messageID, 1);
    EXPECT_EQ(kOnCollisionEnter.messageID, 17);
    EXPECT_EQ(kOnTransformChanged.messageID, 59);
    EXPECT_EQ(kOnWillRenderObject.messageID, 69);
    // This identifier has no number and cannot be found by name either, which gives the same -1 as
    // a name nobody defined.
    EXPECT_EQ(kOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(table.FindMessageID("OnTriggerEnter"), 62);
    EXPECT_EQ(table.FindMessageID("OnDestroyedComponent"), -1);
    EXPECT_EQ(table.FindMessageID("OnNothingAtAll"), -1);
    EXPECT_STREQ(table.GetMessageName(46), "OnLevelWasLoaded");
    EXPECT_EQ(table.GetMessageParameterType(5), kMessageParameterBool);
}

// Three definitions share one name: the second differs from the first in its parameter type, the
// third in its options. The fourth has options 2, which lack bit 1, and it ends up without a
// number.
TEST(MessageDefinitions, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    LogCapture log;
    MessageIdentifier first = {"OnCustomEvent", nullptr, -1, kMessageParameterInt, 1};
    MessageIdentifier otherParameter = {"OnCustomEvent", nullptr, -1, kMessageParameterFloat, 1};
    MessageIdentifier otherOptions = {"OnCustomEvent", nullptr, -1, kMessageParameterInt, 5};
    MessageIdentifier filtered = {"OnHidden", nullptr, -1, kMessageParameterNone, 2};
    MessageIdentifierList list;
    for (MessageIdentifier* message : {&first, &otherParameter, &otherOptions, &filtered})
        list.push_back(message);

    MessageTable table;
    table.AssignIdentifiers(list);
    EXPECT_EQ(1u, log.CountMessage("There are conflicting definitions of the message: OnCustomEvent. The parameter of "
                                   "one message has to be the same across all definitions of that message."));
    EXPECT_EQ(1u, log.CountMessage("There are conflicting options of the message: OnCustomEvent"));
    EXPECT_EQ(table.GetMessageCount(), 1);
    EXPECT_EQ(table.GetMessageParameterType(0), kMessageParameterInt);
    // A conflicting definition still gets the number of the shared name; the parameter type kept
    // for that number is the first one's.
    EXPECT_EQ(otherParameter.messageID, 0);
    EXPECT_EQ(filtered.messageID, -1);
    // Options 1 and 5 both contain bit 1, but their three entries share a name and collapse into
    // one.
    EXPECT_EQ(GetSortedMessageIdentifiers(list, 1).size(), 1u);
}

TEST_F(MessagesTest, AClassDeclaringTheWrongParameterTypeNeverReceivesTheMessage)
{
    // The test body has done nothing yet, so this message comes from building the fixture's
    // environment.
    EXPECT_EQ(1u, log.CountMessage("The message: OnLayersChanged in the class with classID: 32 uses a parameter type "
                                   "that is different from the message's parameter type: 100000 != 0."));
    const MessageTable& table = *GetMessageTable();
    EXPECT_FALSE(table.IsSupported(MismatchedComponent::kClassID, kOnLayersChanged.messageID));
    EXPECT_TRUE(table.IsSupported(RecordingComponent::kClassID, kOnLayersChanged.messageID));
}

TEST_F(MessagesTest, SubclassesInheritTheNearestHandler)
{
    const MessageTable& table = *GetMessageTable();
    EXPECT_TRUE(table.IsSupported(InheritingComponent::kClassID, kOnLayersChanged.messageID));
    EXPECT_TRUE(table.IsSupported(InheritingComponent::kClassID, kOnTransformChanged.messageID));
    // An unsupported message as the counterpart, showing that the two results above are not a yes
    // to everything.
    EXPECT_FALSE(table.IsSupported(InheritingComponent::kClassID, kOnBecameVisible.messageID));
    // RectTransform's own handler, not inherited by Transform.
    EXPECT_TRUE(table.IsSupported(kClassID_RectTransform, kOnTransformChanged.messageID));
    EXPECT_FALSE(table.IsSupported(kClassID_Transform, kOnTransformChanged.messageID));
}

TEST_F(MessagesTest, AClassSwitchedOffMissesTheMessageUntilSwitchedOnAndOthersGoOnReceivingIt)
{
    GameObject& gameObject = CreateGameObject("Switched", {"Transform"});
    Add<RecordingComponent>(gameObject);
    const MessageTable& table = *GetMessageTable();
    MessageData none;
    // Taken after the component was added, so whatever was recorded while adding it does not
    // count.
    const size_t before = RecordingComponent::s_Events.size();
    SetClassMessageEnabled(RecordingComponent::kClassID, kOnLayersChanged, false);
    EXPECT_FALSE(table.IsSupported(RecordingComponent::kClassID, kOnLayersChanged.messageID));
    // The switch is kept per class and message: the inheriting class keeps this message, and the
    // switched class keeps its other ones.
    EXPECT_TRUE(table.IsSupported(InheritingComponent::kClassID, kOnLayersChanged.messageID));
    EXPECT_TRUE(table.IsSupported(RecordingComponent::kClassID, kOnTransformChanged.messageID));
    gameObject.SendMessageAny(kOnLayersChanged, none);
    EXPECT_EQ(RecordingComponent::s_Events.size(), before);
    SetClassMessageEnabled(RecordingComponent::kClassID, kOnLayersChanged, true);
    gameObject.SendMessageAny(kOnLayersChanged, none);
    EXPECT_EQ(RecordingComponent::s_Events.size(), before + 1);
    // Switching on gives no class a message it has no fitting handler for.
    SetClassMessageEnabled(kClassID_Transform, kOnTransformChanged, true);
    SetClassMessageEnabled(MismatchedComponent::kClassID, kOnLayersChanged, true);
    EXPECT_FALSE(table.IsSupported(kClassID_Transform, kOnTransformChanged.messageID));
    EXPECT_FALSE(table.IsSupported(MismatchedComponent::kClassID, kOnLayersChanged.messageID));
    DestroyGameObjectHierarchy(gameObject);
}

// Support in the table and the answer of WillHandleMessage are two separate things. The table
// entry stays true throughout, while the query follows the component's s_Handles flag.
TEST_F(MessagesTest, AGeneralHandlerTakesScriptMessagesAndTheQueryDecides)
{
    GameObject& gameObject = CreateGameObject("Scripted", {"Transform"});
    Add<GeneralHandlerComponent>(gameObject);
    const MessageTable& table = *GetMessageTable();
    EXPECT_TRUE(table.IsSupported(GeneralHandlerComponent::kClassID, kOnBecameVisible.messageID));
    EXPECT_FALSE(table.IsSupported(GeneralHandlerComponent::kClassID, kOnLayersChanged.messageID));

    GeneralHandlerComponent::s_Handles = true;
    EXPECT_TRUE(gameObject.WillHandleMessage(kOnBecameVisible));
    GeneralHandlerComponent::s_Handles = false;
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnBecameVisible));
    // The flag is static, so it is set back before the delivery below and is not left false for
    // later tests.
    GeneralHandlerComponent::s_Handles = true;

    MessageData none;
    gameObject.SendMessageAny(kOnBecameVisible, none);
    // An assertion that ends the test, because the next line reads element 0 and needs the list to
    // hold one.
    ASSERT_EQ(RecordingComponent::s_Events.size(), 1u);
    EXPECT_EQ(RecordingComponent::s_Events[0].what, "OnBecameVisible");
    DestroyGameObjectHierarchy(gameObject);
}

TEST_F(MessagesTest, ComponentsWithoutHandlersReceiveNothing)
{
    GameObject& gameObject = CreateGameObject("Plain", {"Transform"});
    MessageData none;
    gameObject.SendMessageAny(kOnBecameVisible, none);
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnBecameVisible));
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnTransformChanged));
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
    DestroyGameObjectHierarchy(gameObject);
}

TEST_F(MessagesTest, AHandlerRemovingTheLastComponentStopsTheDelivery)
{
    GameObject& gameObject = CreateGameObject("Crowd", {"Transform"});
    for (int i = 0; i < 3; ++i)
        Add<RecordingComponent>(gameObject);
    // Drops anything recorded while the three components were added, so only the delivery below is
    // counted.
    RecordingComponent::s_Events.clear();
    RecordingComponent::s_OnLayersChangedAction = [](RecordingComponent& receiver) {
        GameObject& owner = receiver.GetGameObject();
        // The pointer is taken before the removal, since afterwards the index no longer reaches
        // this component. Taking it off the list and destroying it are two separate steps.
        Kolvi::Component* last = &owner.GetComponentAtIndex(owner.GetComponentCount() - 1);
        owner.RemoveComponentAtIndex(owner.GetComponentCount() - 1);
        Object::DestroySingle(last);
    };
    gameObject.SetLayer(3);
    // The first receiver removed the third; the second still hears it, the removed one does not.
    EXPECT_EQ(CountEvents("OnLayersChanged"), 2);
    // The Transform and three recorders made four components; three left means that the action
    // removed just one, although two receivers heard the message.
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
    DestroyGameObjectHierarchy(gameObject);
}
