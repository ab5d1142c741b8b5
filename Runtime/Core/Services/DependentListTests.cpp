#include "Runtime/Core/Services/DependentList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

namespace
{
// Owners are only compared, never used, so distinct addresses stand in for engine objects.
Object* Owner(int i)
{
    return reinterpret_cast<Object*>(uintptr_t(0x10000 + 64 * i));
}

TEST(DependentList, UnlinkingTheOnlyNodeEmptiesTheList)
{
    DependentList list(Owner(0));
    DependentNode node(Owner(1));
    list.AddNode(node);
    EXPECT_EQ(node.GetList(), &list);
    EXPECT_EQ(node.GetIndex(), 0);
    node.Unlink();
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(node.GetList(), nullptr);
    EXPECT_EQ(node.GetIndex(), -1);
    node.Unlink();
}

TEST(DependentList, RemovingMovesTheLastEntryIntoTheGap)
{
    DependentList list(Owner(0));
    DependentNode n1(Owner(1)), n2(Owner(2)), n3(Owner(3));
    list.AddNode(n1);
    list.AddNode(n2);
    list.AddNode(n3);
    list.RemoveAt(0);
    ASSERT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(list.GetEntry(0).target, &n3);
    EXPECT_EQ(list.GetEntry(1).target, &n2);
    EXPECT_EQ(n3.GetIndex(), 0);
    EXPECT_EQ(n2.GetIndex(), 1);
    // n1 was not told (RemoveAt is the list's side); a position past the end is ignored.
    list.RemoveAt(5);
    EXPECT_EQ(list.GetEntryCount(), 2);
}

TEST(DependentList, AddingALinkedNodeMovesIt)
{
    DependentList first(Owner(0)), second(Owner(1));
    DependentNode a(Owner(2)), b(Owner(3));
    first.AddNode(a);
    first.AddNode(b);
    second.AddNode(a);
    EXPECT_EQ(first.GetEntryCount(), 1);
    EXPECT_EQ(first.GetEntry(0).target, &b);
    EXPECT_EQ(b.GetIndex(), 0);
    EXPECT_EQ(a.GetList(), &second);
    EXPECT_EQ(a.GetIndex(), 0);
}

TEST(DependentList, MutualLinksRecordEachOthersPositions)
{
    DependentList a(Owner(0)), b(Owner(1));
    DependentNode n1(Owner(2)), n2(Owner(3));
    a.AddNode(n1);
    a.AddNode(n2);
    DependentList::LinkMutual(a, b);
    ASSERT_EQ(a.GetEntryCount(), 3);
    ASSERT_EQ(b.GetEntryCount(), 1);
    EXPECT_EQ(a.GetEntry(2).target, &b);
    EXPECT_EQ(a.GetEntry(2).backIndex, 0);
    EXPECT_EQ(b.GetEntry(0).target, &a);
    EXPECT_EQ(b.GetEntry(0).backIndex, 2);
    DependentList::LinkMutual(a, a);
    EXPECT_EQ(a.GetEntryCount(), 3);
}

TEST(DependentList, ClearUnlinksTheOtherSidesAndRepairsWhatMoved)
{
    DependentList a(Owner(0)), b(Owner(1)), c(Owner(2));
    DependentNode node(Owner(3));
    a.AddNode(node);
    DependentList::LinkMutual(a, b); // b[0] = (a, 1)
    DependentList::LinkMutual(c, b); // b[1] = (c, 0)
    a.Clear();
    EXPECT_EQ(a.GetEntryCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0u);
    EXPECT_EQ(node.GetList(), nullptr);
    EXPECT_EQ(node.GetIndex(), -1);
    // b's entry for a is gone; c's entry moved into its place and c's reverse reference follows.
    ASSERT_EQ(b.GetEntryCount(), 1);
    EXPECT_EQ(b.GetEntry(0).target, &c);
    EXPECT_EQ(c.GetEntry(0).backIndex, 0);
    c.Clear();
    EXPECT_EQ(b.GetEntryCount(), 0);
}

TEST(DependentList, VisitsOwnersFromTheLastEntryToTheFirst)
{
    DependentList list(Owner(0));
    std::vector<Object*> visited;
    list.ForEachLinkedOwner([&](Object* owner) { visited.push_back(owner); });
    EXPECT_TRUE(visited.empty());

    DependentNode n1(Owner(1)), n2(Owner(2));
    DependentList other(Owner(3));
    list.AddNode(n1);
    list.AddNode(n2);
    DependentList::LinkMutual(list, other);
    list.ForEachLinkedOwner([&](Object* owner) { visited.push_back(owner); });
    EXPECT_EQ(visited, (std::vector<Object*>{Owner(3), Owner(2), Owner(1)}));
}

TEST(DependentList, ARecipientUnlinkingItselfLetsTheWalkGoOnBelowIt)
{
    DependentList list(Owner(0));
    DependentNode n1(Owner(1)), n2(Owner(2)), n3(Owner(3)), n4(Owner(4));
    for (DependentNode* node : {&n1, &n2, &n3, &n4})
        list.AddNode(*node);
    std::vector<Object*> visited;
    DependentNode late(Owner(5));
    list.ForEachLinkedOwner([&](Object* owner) {
        visited.push_back(owner);
        if (owner == Owner(3))
        {
            n3.Unlink(); // n4 moves into position 2, already visited
            list.AddNode(late);
        }
    });
    EXPECT_EQ(visited, (std::vector<Object*>{Owner(4), Owner(3), Owner(2), Owner(1)}));
}
} // namespace

namespace
{
using Kolvi::GameObject;

// Owners that are real components, so that messages go through the message tables.
class DependentMessagesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
    }

    template <class T>
    T& Make(const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        m_GameObjects.push_back(&gameObject);
        std::string error;
        return *static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, error));
    }

    std::vector<std::string> Receivers() const
    {
        std::vector<std::string> names;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            names.push_back(event.owner + ":" + event.what + ":" + std::to_string(event.value));
        return names;
    }

    // The test classes' start-up reports one deliberate registration fault.
    LogCapture log;
    ObjectModelEnvironment environment{&RegisterTestComponents};
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(DependentMessagesTest, TheLastEntrysOwnerHearsFirstAndOnlyHandlersHear)
{
    DependentList list(&Make<RecordingComponent>("Asset"));
    RecordingComponent::s_Events.clear();
    list.SendMessage(kOnLayersChanged);
    EXPECT_TRUE(RecordingComponent::s_Events.empty());

    DependentNode first(&Make<RecordingComponent>("First"));
    DependentNode deaf(&Make<MismatchedComponent>("Deaf"));
    DependentList user(&Make<RecordingComponent>("User"));
    list.AddNode(first);
    list.AddNode(deaf);
    DependentList::LinkMutual(list, user);
    RecordingComponent::s_Events.clear();
    list.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"User:OnLayersChanged:0", "First:OnLayersChanged:0"}));

    RecordingComponent::s_Events.clear();
    MessageData changed = MessageData::Int(7);
    list.SendMessageWithData(kOnTransformChanged, changed);
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"User:OnTransformChanged:7", "First:OnTransformChanged:7"}));
    // The user's list hears its side of the mutual link too.
    RecordingComponent::s_Events.clear();
    user.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Receivers(), (std::vector<std::string>{"Asset:OnLayersChanged:0"}));
}

DependentNode* g_UnlinkOnDelivery = nullptr;

TEST_F(DependentMessagesTest, ARecipientUnlinkingItsOwnNodeLetsDeliveryGoOnBelowIt)
{
    DependentList list(&Make<RecordingComponent>("Asset"));
    DependentNode a(&Make<RecordingComponent>("A"));
    DependentNode b(&Make<RecordingComponent>("B"));
    DependentNode c(&Make<RecordingComponent>("C"));
    for (DependentNode* node : {&a, &b, &c})
        list.AddNode(*node);
    g_UnlinkOnDelivery = &c;
    RecordingComponent::s_Events.clear();
    RecordingComponent::s_OnLayersChangedAction = [](RecordingComponent&) { g_UnlinkOnDelivery->Unlink(); };
    list.SendMessage(kOnLayersChanged);
    EXPECT_EQ(Receivers(),
              (std::vector<std::string>{"C:OnLayersChanged:0", "B:OnLayersChanged:0", "A:OnLayersChanged:0"}));
    EXPECT_EQ(list.GetEntryCount(), 2);
    EXPECT_EQ(c.GetList(), nullptr);
}
} // namespace
