// Rectangle masks on a real canvas: the clip rectangle pushed to the graphics below, the culling
// of graphics wholly outside (touching counts as outside), nesting, and turning clipping off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UI/Graphics/RectMask2D.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kRectMaskTestAssembly = "RectMask2DTests.dll";

// Notes the last clip rectangle pushed to it.
class ClipRecordingGraphic final : public MaskedGraphic
{
    KV_CLASS(ClipRecordingGraphic, MaskedGraphic)
public:
    Rect lastClip;
    bool lastValid = false;
    int pushes = 0;
    void ApplyClipRect(const Rect& clipRect, bool valid) override
    {
        lastClip = clipRect;
        lastValid = valid;
        ++pushes;
        // The base call keeps the real clipping at work, so recording does not change the
        // behaviour under test.
        MaskedGraphic::ApplyClipRect(clipRect, valid);
    }
};
KV_REFLECT(ClipRecordingGraphic, "Tests", "ClipRecordingGraphic", kRectMaskTestAssembly) {}

// A 400 by 400 canvas with one 100 by 100 mask at its origin. Graphics made by NewClipped are
// placed relative to their parent mask, and their cull events all go into one list.
class RectMask2DTest : public Testing::GraphicTest
{
protected:
    RectMask2DTest() : Testing::GraphicTest(kRectMaskTestAssembly)
    {
        // Default member initialisers run before this body, so m_Canvas already exists here.
        Place(m_Canvas, 0, 0, 400, 400);
        m_Mask = NewMask("mask", m_Canvas, 0, 0, 100, 100);
    }
    sr::Ref<RectMask2D> NewMask(const char* name, GameObject* parent, float x, float y, float w, float h)
    {
        GameObject* object = NewRectObject(name, parent);
        Place(object, x, y, w, h);
        return object->AddComponent<RectMask2D>();
    }
    sr::Ref<ClipRecordingGraphic> NewClipped(GameObject* parent, float x, float y, float w, float h)
    {
        const sr::Ref<ClipRecordingGraphic> graphic = NewGraphic<ClipRecordingGraphic>("graphic", parent);
        Place(graphic->get_gameObject().Get(), x, y, w, h);
        graphic->get_onCullStateChanged()->AddListener(
            EngineAction<bool>::FromLambda([events = m_CullEventStore](bool culled) { events->push_back(culled); }));
        return graphic;
    }
    static bool Culled(MaskedGraphic& graphic) { return graphic.GetCanvasRenderer()->get_cull(); }
    static void Move(MaskedGraphic& graphic, float x, float y)
    {
        // Writes the position alone; the size given by Place stays.
        Vector2 position(x, y);
        InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(graphic.get_rectTransform().Get(), &position);
    }
    static void ExpectRect(const Rect& actual, const Rect& expected)
    {
        // These checks allow a few units in the last place, since the rectangles pass through
        // world space and back.
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.width, expected.width);
        EXPECT_FLOAT_EQ(actual.height, expected.height);
    }
    GameObject* m_Canvas = NewCanvas("canvas");
    sr::Ref<RectMask2D> m_Mask;
    // The listeners hold the store: the base fixture's clean-up still raises cull events after
    // this fixture's own members are gone.
    std::shared_ptr<std::vector<bool>> m_CullEventStore = std::make_shared<std::vector<bool>>();
    // Has to be declared after the store it refers to, because members are initialised in the
    // order of declaration.
    std::vector<bool>& m_CullEvents = *m_CullEventStore;
};

TEST_F(RectMask2DTest, AGraphicHalfOutsideIsClippedToTheMasksRectangleAndNotCulled)
{
    // Covers x 50 to 150 of a mask that ends at 100, so half of it is outside.
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(m_Mask->get_gameObject().Get(), 50, 0, 100, 100);
    Frame();
    ASSERT_TRUE(graphic->lastValid);
    // With a single mask the common rectangle is simply that mask's own.
    ExpectRect(graphic->lastClip, m_Mask->GetCanvasSpaceRect());
    EXPECT_FLOAT_EQ(graphic->lastClip.width, 100) << "the right edge is the mask's, at x 100 of the mask";
    EXPECT_FALSE(Culled(*graphic));
    EXPECT_TRUE(m_CullEvents.empty());
    EXPECT_EQ(m_Mask->ClipTargetCount(), 1);
}

// The cases share one graphic and run in order, so each starts from the cull state the one before
// left behind. That earlier state decides whether an event is expected.
TEST_F(RectMask2DTest, AGraphicWhollyOutsideOrTouchingTheEdgeIsCulledUntilItMovesBackInside)
{
    struct Case
    {
        const char* what;
        float x, y;
        bool culled;
    };
    // The graphic is 20 by 20. At x 100 it covers 100 to 120 and shares only an edge with the
    // mask, which is no overlap; at 99, 99 a one by one corner is still inside.
    const Case cases[] = {
        {"wholly outside", 200, 0, true},
        {"inside again", 10, 10, false},
        {"touching the right edge from outside", 100, 0, true},
        {"touching the top edge from outside", 0, 100, true},
        {"overlapping by one unit", 99, 99, false},
    };
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(m_Mask->get_gameObject().Get(), 10, 10, 20, 20);
    Frame();
    ASSERT_FALSE(Culled(*graphic));
    for (const Case& c : cases)
    {
        const bool before = Culled(*graphic);
        // Cleared before the move so that the list holds only the events of this case.
        m_CullEvents.clear();
        Move(*graphic, c.x, c.y);
        CanvasUpdateRegistry::instance().PerformUpdate();
        EXPECT_EQ(Culled(*graphic), c.culled) << c.what;
        // The expected states run culled, not, culled, culled, not. Only the fourth case repeats
        // the state before it and so takes the branch that expects no event.
        if (before != c.culled)
        {
            // The whole list is compared, so a second event for the same change would fail as
            // well.
            EXPECT_EQ(m_CullEvents, std::vector<bool>{c.culled}) << c.what;
            // Culled, the geometry waits dirty; unculled, the same update rebuilds it.
            EXPECT_EQ(graphic->IsGeometryDirty(), c.culled) << c.what;
        }
        else
            EXPECT_TRUE(m_CullEvents.empty()) << c.what;
        Frame();
    }
}

TEST_F(RectMask2DTest, ARendererThatHasNotMovedKeepsItsCullStateWhenTheMaskChanges)
{
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(m_Mask->get_gameObject().Get(), 60, 0, 30, 30);
    Frame();
    // The second frame lets the renderer come to rest; the assertion on get_hasMoved below checks
    // that it did.
    Frame();
    ASSERT_FALSE(Culled(*graphic));
    ASSERT_FALSE(graphic->GetCanvasRenderer()->get_hasMoved());

    // Measured from the mask's left edge the graphic covers x 60 to 90, beyond a width of 50. By
    // the rectangles alone it would be culled.
    Vector2 smaller(50, 100);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(m_Mask->get_rectTransform().Get(), &smaller);
    // Read just before the update, so a higher count afterwards can only come from that update.
    const int pushes = graphic->pushes;
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_GT(graphic->pushes, pushes) << "the new rectangle is pushed";
    EXPECT_FLOAT_EQ(graphic->lastClip.width, 50);
    EXPECT_FALSE(Culled(*graphic)) << "but the renderer did not move, so its cull state stays";
}

TEST_F(RectMask2DTest, NestedMasksClipToTheIntersectionAndDisjointOnesCullEverything)
{
    const sr::Ref<RectMask2D> inner = NewMask("inner", m_Mask->get_gameObject().Get(), 50, 50, 100, 100);
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(inner->get_gameObject().Get(), 0, 0, 100, 100);
    Frame();
    const Rect outerRect = m_Mask->GetCanvasSpaceRect();
    ASSERT_TRUE(graphic->lastValid);
    // The inner mask covers 50 to 150 of the outer one, which ends at 100. What they share is 50
    // to 100 on both axes, hence the 50 by 50 rectangle.
    ExpectRect(graphic->lastClip, Rect(outerRect.x + 50, outerRect.y + 50, 50, 50));
    EXPECT_EQ(m_Mask->ClipTargetCount(), 0) << "only the nearest mask registers the graphic";
    EXPECT_EQ(inner->ClipTargetCount(), 1);

    // The outer mask ends at 100, so an inner one that begins at 300 shares nothing with it.
    Vector2 away(300, 300);
    InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(inner->get_rectTransform().Get(), &away);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_FALSE(graphic->lastValid) << "disjoint rectangles: no clip rectangle";
    // The graphic still fills its nearest mask; it is culled because the common rectangle is
    // invalid.
    EXPECT_TRUE(Culled(*graphic));
}

TEST_F(RectMask2DTest, DisablingTheMaskTurnsClippingOffAndUnculls)
{
    // At x 200 to 220 the graphic is outside the 100 wide mask, so it starts out culled and the
    // unculling can be seen.
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(m_Mask->get_gameObject().Get(), 200, 0, 20, 20);
    Frame();
    ASSERT_TRUE(Culled(*graphic));

    m_Mask->set_enabled(false);
    // No frame runs between the disabling and these checks, so they hold only if the change takes
    // effect within set_enabled.
    EXPECT_EQ(m_Mask->ClipTargetCount(), 0);
    EXPECT_FALSE(graphic->lastValid) << "clipping turned off at once";
    EXPECT_FALSE(Culled(*graphic));
    EXPECT_FALSE(graphic->ParentClipper());

    m_Mask->set_enabled(true);
    EXPECT_EQ(graphic->ParentClipper().Get(), m_Mask.Get()) << "found again through the notification";
}

TEST_F(RectMask2DTest, AGraphicThatIsNotMaskableIsNeverClippedOrCulled)
{
    const sr::Ref<ClipRecordingGraphic> graphic = NewClipped(m_Mask->get_gameObject().Get(), 200, 0, 20, 20);
    graphic->set_maskable(false);
    // Asks for the clipper lookup explicitly, so the checks do not depend on the setter starting
    // one.
    graphic->RefreshClipParent();
    // The graphic lies where the disabling test has it culled, so staying visible shows that the
    // mask has no hold on it.
    Frame();
    EXPECT_FALSE(Culled(*graphic));
    EXPECT_FALSE(graphic->ParentClipper());
    EXPECT_EQ(m_Mask->ClipTargetCount(), 0);
}

TEST(ClipRectMathTest, IntersectionsAndOverlapsOfRectangles)
{
    struct Case
    {
        Rect a, b;
        Rect intersection;
        bool overlaps;
    };
    // The two functions can differ. Touching edges give an intersection of zero width but no
    // overlap. In the last case the intersection sees x from 10 to 0 and finds nothing, while the
    // overlap test turns the span round to 0 to 10, which contains 5 to 6.
    const Case cases[] = {
        {{0, 0, 100, 100}, {50, 50, 100, 100}, {50, 50, 50, 50}, true},
        {{0, 0, 100, 100}, {100, 0, 10, 10}, {100, 0, 0, 10}, false}, // touching edges
        {{0, 0, 10, 10}, {20, 20, 10, 10}, {0, 0, 0, 0}, false},
        {{10, 10, -10, -10}, {5, 5, 1, 1}, {0, 0, 0, 0}, true}, // a negative size counts as positive
    };
    for (const Case& c : cases)
    {
        const Rect r = ClipRectMath::IntersectRects(c.a, c.b);
        EXPECT_FLOAT_EQ(r.x, c.intersection.x);
        EXPECT_FLOAT_EQ(r.y, c.intersection.y);
        EXPECT_FLOAT_EQ(r.width, c.intersection.width);
        EXPECT_FLOAT_EQ(r.height, c.intersection.height);
        EXPECT_EQ(ClipRectMath::Overlaps(c.a, c.b), c.overlaps);
    }
}

TEST_F(RectMask2DTest, AMaskMovedOutOfItsCanvasOrIntoOneFindsItsNewCanvas)
{
    // Fills the canvas cache, so the later calls show that reparenting makes the mask search
    // again.
    const Rect reference = m_Mask->GetCanvasSpaceRect();
    ASSERT_FLOAT_EQ(reference.width, 100);
    GameObject* loose = NewRectObject("loose", nullptr);
    m_Mask->get_transform()->SetParent(loose->get_transform().Get());
    // Without a canvas above, the projector returns the zero rectangle; a canvas still cached
    // would return an area here.
    ExpectRect(m_Mask->GetCanvasSpaceRect(), Rect());
    m_Mask->get_transform()->SetParent(m_Canvas->get_transform().Get());
    Place(m_Mask->get_gameObject().Get(), 10, 20, 30, 40);
    // The mask first stood at 0, 0, so the reference corner is the origin to which the new
    // position is added.
    ExpectRect(m_Mask->GetCanvasSpaceRect(), Rect(reference.x + 10, reference.y + 20, 30, 40));
}

} // namespace KolviEngine::UI
