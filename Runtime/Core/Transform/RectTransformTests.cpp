/*
 * Checks how a RectTransform derives its rectangle and local position from anchors, anchored
 * position and size delta, and which messages it sends on the way. Tests build a small hierarchy
 * under a shared root, change one input and read back rectangles, positions or the events stored
 * by a RecordingComponent. That event list is static and outlives a test, so SetUp clears it, and
 * tests that count events clear it again once their hierarchy stands.
 */
#include "Runtime/Core/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::GameObject;
using UI::RectTransform;

namespace
{
void RegisterClasses(ClassRegistry& registry)
{
    RegisterTestComponents(registry);
}

class RectTransformTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingComponent::s_Events.clear(); }
    void TearDown() override
    {
        // Children go down with the root. An object a test creates outside this hierarchy has to
        // be destroyed by the test itself.
        if (m_Root)
            DestroyGameObjectHierarchy(*m_Root);
    }

    // The root's rect is (-50, -50, 100, 100): default anchors and a size delta of 100.
    RectTransform& Root()
    {
        if (!m_Root)
            m_Root = &CreateGameObject("Root", {"RectTransform"});
        return *static_cast<RectTransform*>(m_Root->QueryTransform());
    }

    // The child keeps the default anchors and size delta, so it starts as a 100 by 100 rectangle
    // centred in its parent.
    RectTransform& MakeChild(const char* name, RectTransform& parent)
    {
        GameObject& gameObject = CreateGameObject(name, {"RectTransform"});
        auto& child = *static_cast<RectTransform*>(gameObject.QueryTransform());
        EXPECT_TRUE(child.SetParent(&parent, kLocalPositionStays));
        return child;
    }

    static void Listen(Transform& transform)
    {
        std::string error;
        ProduceAndAttachComponent(transform.GetGameObject(), RecordingComponent::kClassID, error);
    }

    // Keeps arrival order and duplicates, so comparing the whole list also checks who heard first
    // and that nobody heard twice.
    static std::vector<std::string> DimensionChanges()
    {
        std::vector<std::string> owners;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            if (event.what == "OnRectTransformDimensionsChange")
                owners.push_back(event.owner);
        return owners;
    }

    // Members are destroyed in reverse order, so log outlives the environment.
    LogCapture log;
    ObjectModelEnvironment environment{&RegisterClasses};
    GameObject* m_Root = nullptr;
};
} // namespace

TEST_F(RectTransformTest, StretchedAnchorsFillTheParentRect)
{
    EXPECT_EQ(Root().GetRect(), Rectf(-50, -50, 100, 100));
    RectTransform& child = MakeChild("Child", Root());
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    // The anchors span the parent's full 100 units and the size delta is added to that: 100 + 0 =
    // 100 on both axes.
    child.SetSizeDelta(Vector2f(0, 0));
    EXPECT_EQ(child.GetRect(), Rectf(-50, -50, 100, 100));
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(RectTransformTest, CentredAnchorsPlaceTheSizeDeltaAroundTheAnchoredPosition)
{
    RectTransform& child = MakeChild("Child", Root());
    child.SetSizeDelta(Vector2f(20, 10));
    child.SetAnchoredPosition(Vector2f(5, 0));
    EXPECT_EQ(child.GetRect(), Rectf(-10, -5, 20, 10));
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(5, 0, 0));
    // In the parent's space the own rectangle is shifted by the local position: x is -10 + 5 = -5,
    // y stays -5.
    EXPECT_EQ(child.CalculateRectInParentSpace(), Rectf(-5, -5, 20, 10));
}

TEST_F(RectTransformTest, ChangesWithinTheToleranceAreIgnored)
{
    RectTransform& root = Root();
    Listen(root);
    RecordingComponent::s_Events.clear();
    // The literal rounds to the next float above 100, so it differs from the stored value and only
    // the tolerance rejects it.
    root.SetSizeDelta(Vector2f(100.00001f, 100));
    EXPECT_EQ(root.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_TRUE(DimensionChanges().empty());
    root.SetSizeDelta(Vector2f(100.5f, 100));
    EXPECT_EQ(root.GetSizeDelta(), Vector2f(100.5f, 100));
    EXPECT_EQ(DimensionChanges(), std::vector<std::string>{"Root"});
}

TEST_F(RectTransformTest, AMovedLocalPositionBecomesTheAnchoredPosition)
{
    RectTransform& child = MakeChild("Child", Root());
    child.SetAnchoredPosition(Vector2f(5, 0));
    Listen(child);
    RecordingComponent::s_Events.clear();
    child.SetLocalPosition(Vector3f(8, -2, 4));
    // The anchors meet at the parent's centre, which is its origin, so x and y carry over
    // unchanged. The z of 4 has no counterpart and stays in the local position alone.
    EXPECT_EQ(child.GetAnchoredPosition(), Vector2f(8, -2));
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(8, -2, 4));
    EXPECT_TRUE(DimensionChanges().empty());
}

TEST_F(RectTransformTest, ChildrenHearOfNewDimensionsBeforeTheirParent)
{
    RectTransform& root = Root();
    RectTransform& stretched = MakeChild("Stretched", root);
    stretched.SetAnchorMin(Vector2f(0, 0));
    stretched.SetAnchorMax(Vector2f(1, 1));
    RectTransform& inner = MakeChild("Inner", stretched);
    inner.SetAnchorMin(Vector2f(0, 0));
    inner.SetAnchorMax(Vector2f(1, 1));
    RectTransform& fixed = MakeChild("Fixed", root);
    for (Transform* transform : {static_cast<Transform*>(&root), static_cast<Transform*>(&stretched),
                                 static_cast<Transform*>(&inner), static_cast<Transform*>(&fixed)})
        Listen(*transform);
    RecordingComponent::s_Events.clear();

    root.SetSizeDelta(Vector2f(200, 100));
    // Fixed is missing because its anchors coincide: the parent's width does not enter its size.
    EXPECT_EQ(DimensionChanges(), (std::vector<std::string>{"Inner", "Stretched", "Root"}));
    // Anchor span plus size delta, level by level: 200 + 100 = 300 here, then 300 + 100 = 400 for
    // Inner.
    EXPECT_EQ(stretched.GetRect().width, 300.0f);
    EXPECT_EQ(inner.GetRect().width, 400.0f);
    EXPECT_EQ(fixed.GetRect().width, 100.0f);
}

TEST_F(RectTransformTest, WithoutARectParentTheSizeIsTheSizeDelta)
{
    GameObject& plainParent = CreateGameObject("Plain", {"Transform"});
    RectTransform& child = MakeChild("Child", Root());
    ASSERT_TRUE(child.SetParent(plainParent.QueryTransform(), kLocalPositionStays));
    child.SetSizeDelta(Vector2f(30, 40));
    EXPECT_EQ(child.GetRect(), Rectf(-15, -20, 30, 40));
    // The child now hangs below this object, out of reach of TearDown, and is destroyed with it.
    DestroyGameObjectHierarchy(plainParent);
}

TEST_F(RectTransformTest, ReparentingWithWorldPlacementKeptKeepsTheRectangle)
{
    RectTransform& root = Root();
    RectTransform& first = MakeChild("First", root);
    first.SetAnchoredPosition(Vector2f(10, 0));
    RectTransform& second = MakeChild("Second", root);
    second.SetAnchorMin(Vector2f(0, 0));
    second.SetAnchorMax(Vector2f(1, 1));
    second.SetSizeDelta(Vector2f(-40, -40));
    RectTransform& moved = MakeChild("Moved", first);
    moved.SetSizeDelta(Vector2f(20, 20));
    // Read before the move: the x of 10 comes from First. Second is centred on the root, so the
    // local x has to grow from 0 to 10 to hold the world position.
    const Vector3f world = moved.GetPosition();

    ASSERT_TRUE(moved.SetParent(&second, kWorldPositionStays));
    EXPECT_EQ(moved.GetRect().width, 20.0f);
    EXPECT_EQ(moved.GetRect().height, 20.0f);
    EXPECT_NEAR(moved.GetPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(moved.GetPosition().y, world.y, 1e-4f);
}

TEST_F(RectTransformTest, DestroyingTheComponentTellsTheSubtree)
{
    RectTransform& root = Root();
    RectTransform& child = MakeChild("Child", root);
    Listen(child);
    RecordingComponent::s_Events.clear();
    // Calls the hook directly, so the root object still exists for TearDown. The listener sits on
    // the child, which shows that the message travels down.
    root.Deactivate(kWillDestroySingleComponentDeactivate);
    ASSERT_EQ(RecordingComponent::s_Events.size(), 1u);
    EXPECT_EQ(RecordingComponent::s_Events[0].what, "OnRectTransformRemoved");
    EXPECT_EQ(RecordingComponent::s_Events[0].owner, "Child");
}
