// Screen points against rectangles, pixel snapping below a canvas, and the vertex stream built
// from channel lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/CanvasTestEnvironment.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Canvas/RectTransformUtility.h"
#include "Runtime/Canvas/UIVertexStreams.h"

namespace
{
using namespace canvastest;

// gtest builds a new fixture, and with it a new canvas environment, for each test, so a scale
// factor or parent set in one test is set up again by the next one that needs it.
class RectTransformUtilityTest : public ::testing::Test
{
protected:
    // An element placed directly under the canvas at (10.3, 4.2).
    static Transform& ElementAt(Canvas& canvas)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform"});
        Transform& transform = *gameObject.QueryTransform();
        // The parent comes first, so the local values assigned below are relative to the canvas
        // and replace whatever the change of parent left in them.
        transform.SetParent(&TransformOfCanvas(canvas));
        // Neither coordinate lies on a half-unit grid, so snapping at scale 2 has something to
        // move on both axes.
        transform.SetLocalPosition(Vector3f(10.3f, 4.2f, 0.0f));
        transform.SetLocalRotation(Quaternionf::identity);
        transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        return transform;
    }

    // At scale 2 the canvas's rectangle starts at (-512, -384).
    CanvasTestEnvironment m_Canvases{Vector2f(2048.0f, 1536.0f), CanvasTestEnvironment::kNoDevice};
};

TEST_F(RectTransformUtilityTest, APointSnapsToTheCanvasPixelGridOfItsScaleFactor)
{
    // At scale 2 a pixel is half a unit, counted from the canvas rectangle's corner. In x the
    // element lies 512 + 10.3 = 522.3 units along, which is pixel 1044.6; that rounds to 1045, or
    // 522.5 units, a move of +0.2. In y it is 384 + 4.2 = 388.2, pixel 776.4, which rounds down to
    // 776, or 388 units, a move of -0.2.
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    canvas.SetScaleFactor(2.0f);
    // The arithmetic rests on this corner, so the test stops here if the scale factor has not
    // reached the canvas's rectangle.
    ASSERT_EQ(canvas.GetRectTransform()->GetRect().x, -512.0f);
    Transform& element = ElementAt(canvas);
    const Vector2f adjusted = PixelAdjustPoint(Vector2f(0.0f, 0.0f), &element, &canvas);
    // Floats around 522 are about 0.00006 apart, so the snapped offset cannot be expected to equal
    // 0.2 exactly.
    EXPECT_NEAR(adjusted.x, 0.2f, 1e-4f);
    EXPECT_NEAR(adjusted.y, -0.2f, 1e-4f);
}

TEST_F(RectTransformUtilityTest, PointsStayWhereTheyAreOnAWorldCanvasOrWithoutAnElement)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    Transform& element = ElementAt(canvas);
    // Both coordinates lie between whole units, so a snap to whole units would show; the
    // comparisons are exact because the point must come back as it went in.
    const Vector2f point(0.3f, 0.7f);
    EXPECT_EQ(PixelAdjustPoint(point, &element, &canvas), point);
    EXPECT_EQ(PixelAdjustPoint(point, nullptr, &canvas), point);
    EXPECT_EQ(PixelAdjustPoint(point, &element, nullptr), point);
}

TEST_F(RectTransformUtilityTest, ARectangleWithoutARectTransformIsEmpty)
{
    const Rectf none = PixelAdjustRect(nullptr, nullptr);
    EXPECT_EQ(none, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(RectTransformUtilityTest, WithoutACameraAPointOnAnEdgeIsInside)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform"});
    // The cast is unchecked and holds only because the object was created with a "RectTransform",
    // which is then its transform.
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.QueryTransform());
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    // The rectangle spans (-50, -25) to (50, 25) around the origin.
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // 50 and -25 are exact in floating point, so those two points lie precisely on the right and
    // lower edges. The height of 30 is past the y half size of 25 but within the x half size of
    // 50, so mixing up the axes would let it in.
    for (const Case& c : {Case{{0.0f, 0.0f}, true}, Case{{50.0f, 0.0f}, true}, Case{{0.0f, -25.0f}, true},
                          Case{{50.5f, 0.0f}, false}, Case{{0.0f, 30.0f}, false}})
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(RectangleContainsScreenPoint(&rect, c.point, nullptr), c.inside);
    }
    EXPECT_FALSE(RectangleContainsScreenPoint(nullptr, Vector2f(0.0f, 0.0f), nullptr));
}

// A rectangle scaled to nothing (a hidden dialog) holds no point, not even the one it collapsed
// onto; flattened to a line it holds none either.
TEST_F(RectTransformUtilityTest, WithoutACameraARectangleWithNoAreaHoldsNoPoint)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform"});
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.QueryTransform());
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    // This is also the point tested below, so each collapsed rectangle still runs through it.
    rect.SetLocalPosition(Vector3f(720.0f, 405.0f, 0.0f));
    // The scales leave a single point, a vertical line and a horizontal line. As a point on an
    // edge counts as inside, an edge test alone could accept the point here; having no area has to
    // win over that rule.
    for (const Vector3f scale : {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 1.0f), Vector3f(1.0f, 0.0f, 1.0f)})
    {
        SCOPED_TRACE(testing::Message() << scale.x << " x " << scale.y);
        rect.SetLocalScale(scale);
        EXPECT_FALSE(RectangleContainsScreenPoint(&rect, Vector2f(720.0f, 405.0f), nullptr));
    }
    // With its area back the same rectangle holds the same point, which shows that the scale alone
    // caused the refusals above.
    rect.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(RectangleContainsScreenPoint(&rect, Vector2f(720.0f, 405.0f), nullptr));
}

// The corners of a turned, scaled, far-off rectangle lie on its edges, so they are inside; points
// just past them are not. The corners sit on the bounds the quick rejection works from.
TEST_F(RectTransformUtilityTest, WithoutACameraTheCornersOfATurnedRectangleAreInside)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Element", {"RectTransform"});
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.QueryTransform());
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    // An off-centre pivot separates the rectangle's centre from its position: locally it spans
    // (-30, -35) to (70, 15), with its centre at (20, -10).
    rect.SetPivot(Vector2f(0.3f, 0.7f));
    // At 30 degrees the edges are oblique, so the box around the corners is larger than the
    // rectangle; the other angles keep the edges along the axes.
    for (const float degrees : {0.0f, 30.0f, 90.0f, 180.0f})
    {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        // Near 12345 neighbouring floats are about 0.001 apart, so a computed corner can land
        // slightly beside the true edge. This is what the rounding margin has to absorb.
        rect.SetLocalPosition(Vector3f(12345.67f, -9876.5f, 0.0f));
        rect.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), degrees * 3.14159265f / 180.0f));
        rect.SetLocalScale(Vector3f(3.0f, 0.5f, 1.0f));
        const Rectf r = rect.GetRect();
        const Matrix4x4f m = rect.GetLocalToWorldMatrix();
        const Vector3f corners[4] = {m.MultiplyPoint3(Vector3f(r.x, r.y, 0.0f)),
                                     m.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0.0f)),
                                     m.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
                                     m.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0.0f))};
        // Taken from the middle of the local rectangle and not from the object's position, which
        // the pivot puts elsewhere.
        const Vector3f centre = m.MultiplyPoint3(Vector3f(r.x + 0.5f * r.width, r.y + 0.5f * r.height, 0.0f));
        EXPECT_TRUE(RectangleContainsScreenPoint(&rect, Vector2f(centre.x, centre.y), nullptr));
        ScreenPointBox box;
        // The loop below reads the box, so there is no point in going on if it was not filled.
        ASSERT_TRUE(GetScreenPointBox(&rect, box));
        for (const Vector3f& corner : corners)
        {
            EXPECT_TRUE(RectangleContainsScreenPoint(&rect, Vector2f(corner.x, corner.y), nullptr));
            // The quick rejection drops a point when this distance exceeds the half size, so a
            // corner outside the box would be refused before any edge was looked at.
            EXPECT_LE(std::fabs(corner.x - box.centre.x), box.half.x) << "the box holds every corner";
            EXPECT_LE(std::fabs(corner.y - box.centre.y), box.half.y);
            // The world size is 300 by 25, so a corner is about 150.5 from the centre and one
            // percent of that is about 1.5 units: small beside the rectangle, yet far above the
            // rounding error at these coordinates.
            const Vector3f beyond = corner + (corner - centre) * 0.01f;
            EXPECT_FALSE(RectangleContainsScreenPoint(&rect, Vector2f(beyond.x, beyond.y), nullptr));
        }
    }
}

TEST_F(RectTransformUtilityTest, WithoutARectTransformThereIsNoBox)
{
    // Filled with values other than zero, so that a box left alone can be told from one that was
    // cleared.
    ScreenPointBox box{Vector2f(1.0f, 2.0f), Vector2f(3.0f, 4.0f)};
    EXPECT_FALSE(GetScreenPointBox(nullptr, box));
    EXPECT_EQ(box.centre, Vector2f(1.0f, 2.0f)) << "unchanged";
}

// Every change that may move a canvas element's rectangle on the screen moves the version on; an
// object without a canvas renderer moves nothing.
TEST_F(RectTransformUtilityTest, TheCanvasRectanglesVersionMovesWithEveryChangeOfAnElementsRectangle)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    // Neither this parent nor the one below has a canvas renderer. When the holder moves or is
    // resized, the version can therefore move on only through the element beneath it.
    Kolvi::GameObject& holder = CreateGameObject("Holder", {"RectTransform"});
    holder.QueryTransform()->SetParent(&TransformOfCanvas(canvas));
    Kolvi::GameObject& other = CreateGameObject("Other", {"RectTransform"});
    other.QueryTransform()->SetParent(&TransformOfCanvas(canvas));
    Kolvi::GameObject& element = CreateGameObject("Element", {"RectTransform", "CanvasRenderer"});
    auto& rect = static_cast<UI::RectTransform&>(*element.QueryTransform());
    rect.SetParent(holder.QueryTransform());
    // Stretched over its parent, so that the parent's size is its own.
    rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
    // With the anchors at opposite corners the size delta is added to the parent's size, so
    // resizing the holder resizes this rectangle although nothing is set on it.
    rect.SetAnchorMax(Vector2f(1.0f, 1.0f));
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on the same objects and each leaves its change in place. The new
    // parent has to come last, because the two cases that change the holder need the element still
    // below it.
    const Case cases[] = {
        {"its position", [&] { rect.SetLocalPosition(Vector3f(5.0f, 6.0f, 0.0f)); }},
        {"its size", [&] { rect.SetSizeDelta(Vector2f(70.0f, 30.0f)); }},
        {"its pivot", [&] { rect.SetPivot(Vector2f(0.2f, 0.9f)); }},
        {"its rotation", [&] { rect.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f)); }},
        {"its scale", [&] { rect.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f)); }},
        {"its parent's position", [&] { holder.QueryTransform()->SetLocalPosition(Vector3f(-40.0f, 0.0f, 0.0f)); }},
        {"its parent's size, which it stretches over", [&] {
             static_cast<UI::RectTransform&>(*holder.QueryTransform()).SetSizeDelta(Vector2f(300.0f, 200.0f));
         }},
        {"a new parent", [&] { rect.SetParent(other.QueryTransform()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Read afresh for each case, so that only this one change counts. The check asks for a
        // different number and not a larger one, as difference is what users of the version rely
        // on.
        const uint64_t before = GetCanvasRectanglesVersion();
        c.change();
        EXPECT_NE(GetCanvasRectanglesVersion(), before);
    }
    Kolvi::GameObject& plain = CreateGameObject("Plain", {"RectTransform"});
    // Read after the object was created, so that nothing its creation does can affect the
    // comparison.
    const uint64_t before = GetCanvasRectanglesVersion();
    plain.QueryTransform()->SetLocalPosition(Vector3f(9.0f, 9.0f, 0.0f));
    EXPECT_EQ(GetCanvasRectanglesVersion(), before) << "no canvas renderer";
}

TEST_F(RectTransformUtilityTest, AStreamFromChannelListsTakesTheIndexedElementsInOrder)
{
    const Vector3f positions[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const uint8_t colors[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const Vector2f uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    // Only the last tangent has a positive fourth component, which makes element 3 recognisable in
    // the output.
    const float tangents[4][4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, 1}};
    UIVertexChannels channels;
    channels.positions = {positions, 4};
    channels.colors = {colors, 4};
    channels.uv0s = {uvs, 4};
    channels.uv1s = {uvs, 4};
    channels.normals = {normals, 4};
    channels.tangents = {tangents, 4};
    // Two triangles, (0, 1, 2) and (2, 3, 0), make a quad and share its diagonal, so elements 0
    // and 2 are each used twice.
    const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
    ASSERT_EQ(FindIndexOutsideChannels(channels, indices, 6), -1);
    UIVertex out[6];
    BuildUIVertexStream(channels, indices, 6, out);
    // Entries 2 and 3 both name element 2, so the two vertices must match throughout.
    EXPECT_EQ(std::memcmp(&out[3], &out[2], sizeof(UIVertex)), 0);
    EXPECT_EQ(out[2].position, Vector3f(1, 1, 0));
    // Entry 5 names element 0, whose fourth colour byte is 4; entry 4 names element 3, the one
    // with the positive tangent component.
    EXPECT_EQ(out[5].color[3], 4);
    EXPECT_EQ(out[4].tangent[3], 1.0f);

    // Index 4 equals the count and is thus the first one out of range. The answer is its place in
    // the list, 1, and not the index itself.
    const int32_t pastTheColours[2] = {1, 4};
    EXPECT_EQ(FindIndexOutsideChannels(channels, pastTheColours, 2), 1);
    // Shortening a single channel lowers the limit for the whole vertex: indices 0 and 1 still
    // pass, and the 2 at place 2 is the first to fail.
    channels.colors.count = 2;
    EXPECT_EQ(FindIndexOutsideChannels(channels, indices, 6), 2);
    const int32_t negative[1] = {-1};
    EXPECT_EQ(FindIndexOutsideChannels(channels, negative, 1), 0);
}
}  // namespace
