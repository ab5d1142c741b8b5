// Rectangle transforms from script over the engine's own rectangle transform: docking to an edge,
// resizing against the anchors, moving a corner, the corners and the screen-point conversions.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/RectTransformUtility.h"

namespace {

namespace KE = KolviEngine;

// Drives rectangle transforms through their script wrappers and reads the outcome back through the
// same wrappers, so a test passes when wrapper and engine agree on the numbers. NewRect makes the
// rectangle, Place gives it a known layout, and then the operation under test runs. The expected
// values follow from two rules: the size delta is the size beyond what the anchors span of the
// parent, and the anchored position is where the pivot lies from the anchors. Tests that count log
// messages rely on the log the fixture holds.
class RectTransformTest : public ScriptApiTesting::EngineTest
{
protected:
    // A new rectangle transform, under the parent when there is one.
    KE::RectTransform* NewRect(const char* name, KE::Transform* parent = nullptr)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"RectTransform"});
        // The unchecked downcast holds because the object was created with a RectTransform as its
        // transform; with a plain Transform in the list it would be undefined behaviour.
        auto* rect = static_cast<KE::RectTransform*>(ToScriptObject(gameObject.QueryTransform()));
        if (parent)
            rect->SetParent(parent, false);
        return rect;
    }
    // Writes all five layout values, so a test's starting point does not depend on the defaults of
    // a new rectangle.
    static void Place(KE::RectTransform* rect, KE::Vector2 anchorMin, KE::Vector2 anchorMax, KE::Vector2 pivot,
                      KE::Vector2 position, KE::Vector2 size)
    {
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        rect->set_pivot(pivot);
        rect->set_anchoredPosition(position);
        rect->set_sizeDelta(size);
    }
};

TEST_F(RectTransformTest, DockingToAnEdgeSetsTheAnchorsTheSizeAndTheInsetPosition)
{
    // One edge and what docking to it must give: the axis it lies on, the value both anchors take
    // on that axis, and the anchored position.
    struct Case
    {
        int32_t edge;
        int32_t axis;
        float anchor;
        float position;
    };
    // An edge outside 0 to 3 is the left one.
    const Case cases[] = {{0, 0, 0, 60}, {1, 0, 1, -60}, {3, 1, 0, 60}, {2, 1, 1, -60}, {7, 0, 0, 60}};
    // With an inset of 10, a size of 100 and the pivot in the middle, the pivot lies 10 + 100 *
    // 0.5 = 60 inside the edge. Edges with anchor 0 count that upwards, giving 60; edges with
    // anchor 1 count it back, giving -60.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edge);
        KE::RectTransform* rect = NewRect("Panel");
        // The starting values differ between the axes and from the docked results, so a write to
        // the wrong axis or a missing write shows.
        Place(rect, {0.2f, 0.3f}, {0.4f, 0.6f}, {0.5f, 0.5f}, {5, 6}, {30, 40});
        rect->SetInsetAndSizeFromParentEdge(c.edge, 10, 100);
        const int32_t other = 1 - c.axis;
        EXPECT_FLOAT_EQ(rect->get_anchorMin().get_Item(c.axis), c.anchor);
        EXPECT_FLOAT_EQ(rect->get_anchorMax().get_Item(c.axis), c.anchor);
        EXPECT_FLOAT_EQ(rect->get_sizeDelta().get_Item(c.axis), 100);
        EXPECT_FLOAT_EQ(rect->get_anchoredPosition().get_Item(c.axis), c.position);
        // The other axis keeps what the engine held.
        EXPECT_FLOAT_EQ(rect->get_anchorMin().get_Item(other), other == 0 ? 0.2f : 0.3f);
        EXPECT_FLOAT_EQ(rect->get_anchorMax().get_Item(other), other == 0 ? 0.4f : 0.6f);
        EXPECT_FLOAT_EQ(rect->get_sizeDelta().get_Item(other), other == 0 ? 30 : 40);
        EXPECT_FLOAT_EQ(rect->get_anchoredPosition().get_Item(other), other == 0 ? 5 : 6);
    }
}

// The size delta is the wanted size minus the parent's size times the anchor span, so the same
// call gives different deltas under different anchors.
TEST_F(RectTransformTest, ASizeAgainstTheCurrentAnchorsSubtractsWhatTheAnchorsSpanOfTheParent)
{
    KE::RectTransform* parent = NewRect("Parent");
    Place(parent, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 300});
    KE::RectTransform* child = NewRect("Child", parent);
    Place(child, {0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // On x the anchors span half of 400, which is 200 already, so a width of 200 leaves a delta of
    // 0.
    child->SetSizeWithCurrentAnchors(0, 200);
    EXPECT_FLOAT_EQ(child->get_sizeDelta().x, 0);
    EXPECT_FLOAT_EQ(child->get_rect().width, 200);
    // On y the anchors span the full 300, so a height of 250 needs a delta of 250 - 300 = -50.
    child->SetSizeWithCurrentAnchors(1, 250);
    EXPECT_FLOAT_EQ(child->get_sizeDelta().y, -50);

    // Without a parent the span counts as zero whatever the anchors are, and the delta is the size
    // itself.
    KE::RectTransform* alone = NewRect("Alone");
    Place(alone, {0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    alone->SetSizeWithCurrentAnchors(0, 200);
    EXPECT_FLOAT_EQ(alone->get_sizeDelta().x, 200);
    // Axis 2 does not exist in a two-component vector; the call raises, and the height delta set
    // by Place stays at 10.
    EXPECT_EQ(sr::RaisedClassName([&] { alone->SetSizeWithCurrentAnchors(2, 5); }),
              "System.IndexOutOfRangeException");
    EXPECT_FLOAT_EQ(alone->get_sizeDelta().y, 10);
}

TEST_F(RectTransformTest, MovingACornerKeepsTheOppositeOne)
{
    KE::RectTransform* rect = NewRect("Panel");
    Place(rect, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // The rectangle runs from (-50, -50) to (50, 50) about its anchors. Moving the lower-left
    // corner to (0, 0) halves the size to 50, and the middle pivot moves to 0 + 50 * 0.5 = 25.
    rect->set_offsetMin(KE::Vector2(0, 0));
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 50);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 50);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 25);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, 25);

    // The upper-right corner stays at (50, 50) of the anchors; moving it to (80, 60) keeps (0, 0).
    rect->set_offsetMax(KE::Vector2(80, 60));
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 80);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 60);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 40);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, 30);
}

TEST_F(RectTransformTest, CornersGoClockwiseFromTheLowerLeftAndAShortArrayIsLeftAlone)
{
    KE::RectTransform* rect = NewRect("Panel");
    Place(rect, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 20});
    // The pivot is the lower-left corner here, so this position is the first expected corner and
    // the others add the 40 by 20 size to it.
    rect->set_position(KE::Vector3(100, 200, 5));
    sr::Ref<sr::Array<KE::Vector3>> corners = sr::Array<KE::Vector3>::New(4);
    rect->GetWorldCorners(corners.Get());
    const KE::Vector3 expected[] = {{100, 200, 5}, {100, 220, 5}, {140, 220, 5}, {140, 200, 5}};
    for (uintptr_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ((*corners)[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ((*corners)[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ((*corners)[i].z, expected[i].z) << i;
    }

    sr::Ref<sr::Array<KE::Vector3>> three = sr::Array<KE::Vector3>::New(3);
    (*three)[0] = KE::Vector3(7, 8, 9);
    // Emptied so that the counts below cover just the two refused calls.
    m_Log.Clear();
    rect->GetWorldCorners(three.Get());
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    // The 7 shows the first element was not overwritten, and the 0 that the second still has its
    // initial value.
    EXPECT_EQ((*three)[0].x, 7);
    EXPECT_EQ((*three)[1].x, 0);
    // A null array is refused with a message as well, not an exception; the log was not cleared in
    // between, hence 2.
    rect->GetLocalCorners(nullptr);
    EXPECT_EQ(m_Log.GetMessages().size(), 2u);
}

TEST_F(RectTransformTest, WithoutACameraTheScreenRayStartsBeforeTheCanvasAlongDepth)
{
    const KE::Ray ray = KE::RectTransformUtility::ScreenPointToRay(nullptr, KE::Vector2(10, 20));
    EXPECT_EQ(ray.get_origin().x, 10);
    EXPECT_EQ(ray.get_origin().y, 20);
    EXPECT_EQ(ray.get_origin().z, -100);
    EXPECT_EQ(ray.get_direction().x, 0);
    EXPECT_EQ(ray.get_direction().y, 0);
    EXPECT_EQ(ray.get_direction().z, 1);

    KE::RectTransform* rect = NewRect("Panel");
    rect->set_position(KE::Vector3(30, 40, 0));
    // Starts at a value that is neither the expected point nor zero, so an output left unwritten
    // cannot pass.
    KE::Vector2 local(-1, -1);
    // The ray meets the unrotated plane at (35, 38), which is (5, -2) from the rectangle's
    // position at (30, 40).
    ASSERT_TRUE(KE::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, KE::Vector2(35, 38), nullptr,
                                                                             local));
    EXPECT_FLOAT_EQ(local.x, 5);
    EXPECT_FLOAT_EQ(local.y, -2);

    // Seen edge-on the ray runs along the plane: no point, and a zero one. This rotation turns the
    // rectangle's face to +x exactly (every component is a half), so no rounding hides the miss.
    rect->set_rotation(KE::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // Set back to -1 so that the zeros below prove a miss writes the output too.
    local = KE::Vector2(-1, -1);
    EXPECT_FALSE(KE::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, KE::Vector2(35, 38), nullptr,
                                                                              local));
    EXPECT_EQ(local.x, 0);
    EXPECT_EQ(local.y, 0);
}

TEST_F(RectTransformTest, FlippingOnAnAxisMirrorsThePivotAndUnlessKeptThePositionAndAnchors)
{
    KE::RectTransform* rect = NewRect("Panel");
    Place(rect, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.25f, 0.75f}, {12, 8}, {10, 10});
    // Position and anchors are kept here, so just the pivot on x is mirrored: 1 - 0.25 = 0.75.
    KE::RectTransformUtility::FlipLayoutOnAxis(rect, 0, true, false);
    EXPECT_FLOAT_EQ(rect->get_pivot().x, 0.75f);
    EXPECT_FLOAT_EQ(rect->get_pivot().y, 0.75f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().x, 12);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().x, 0.1f);

    KE::RectTransform* child = NewRect("Child", rect);
    Place(child, {0, 0}, {0.5f, 0.5f}, {0, 0}, {3, 4}, {1, 2});
    // Nothing is kept this time and children are included. The mirrored anchors trade places so
    // the minimum stays below the maximum: 0.2 and 0.4 become 1 - 0.4 = 0.6 and 1 - 0.2 = 0.8.
    KE::RectTransformUtility::FlipLayoutOnAxis(rect, 1, false, true);
    EXPECT_FLOAT_EQ(rect->get_pivot().y, 0.25f);
    EXPECT_FLOAT_EQ(rect->get_anchoredPosition().y, -8);
    EXPECT_FLOAT_EQ(rect->get_anchorMin().y, 0.6f);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().y, 0.8f);
    EXPECT_FLOAT_EQ(child->get_pivot().y, 1);
    EXPECT_FLOAT_EQ(child->get_anchorMin().y, 0.5f);
    EXPECT_FLOAT_EQ(child->get_anchorMax().y, 1);

    // Swaps x and y. The child's position was (3, 4) and the recursive flip made it (3, -4), so
    // the swap gives (-4, 3).
    KE::RectTransformUtility::FlipLayoutAxes(child, false, false);
    EXPECT_FLOAT_EQ(child->get_sizeDelta().x, 2);
    EXPECT_FLOAT_EQ(child->get_sizeDelta().y, 1);
    EXPECT_FLOAT_EQ(child->get_anchoredPosition().x, -4);
    EXPECT_FLOAT_EQ(child->get_anchoredPosition().y, 3);
}

} // namespace
