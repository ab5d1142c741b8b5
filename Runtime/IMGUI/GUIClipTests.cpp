/*
 * Drives the clip stack with hand-made events and checks what it writes back into them: local
 * mouse positions, deltas and the inside flag. Most tests share a fixture that starts with only
 * the root clip and the mouse at screen (15, 25), so the expected numbers follow from that point.
 * Misuse is checked through captured log messages, and the last tests cover the repaint projection
 * and the clip-texture matrix.
 */
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIClipTexture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Services/InputEvent.h"
#include "Testing/LogCapture.h"

namespace
{
InputEvent MouseEvent(int64_t type, float x, float y, float dx = 0, float dy = 0)
{
    InputEvent e;
    e.type = type;
    e.mousePosition[0] = x;
    e.mousePosition[1] = y;
    e.delta[0] = dx;
    e.delta[1] = dy;
    return e;
}

struct ClipFixture : ::testing::Test
{
    GUIClipState clips;
    InputEvent event = MouseEvent(0, 15, 25);
    Vector2f noOffset;

    void SetUp() override { clips.ResetClips(event); }
    // Takes the scroll by value, so the correction Push makes is lost to the caller; a test that
    // checks it calls clips.Push directly.
    void Push(const Rectf& r, Vector2f scroll = {}) { clips.Push(event, r, scroll, noOffset, false); }
};

TEST_F(ClipFixture, RootKeepsScreenCoordinates)
{
    EXPECT_EQ(clips.GetCount(), 1u);
    EXPECT_EQ(clips.GetTopClip().clipRect, Rectf(-10000, -10000, 40000, 40000));
    EXPECT_EQ(event.mousePosition[0], 15.0f);
    EXPECT_EQ(event.mousePosition[1], 25.0f);
    EXPECT_TRUE(clips.IsMouseInside());
}

TEST_F(ClipFixture, PushMakesMouseLocalToTheClip)
{
    Push(Rectf(10, 20, 100, 50));
    EXPECT_EQ(clips.GetTopClip().clipRect, Rectf(10, 20, 100, 50));
    // 15 - 10 and 25 - 20, the mouse relative to the clip's corner.
    EXPECT_EQ(event.mousePosition[0], 5.0f);
    EXPECT_EQ(event.mousePosition[1], 5.0f);
    EXPECT_TRUE(clips.IsMouseInside());
    EXPECT_EQ(clips.GetVisibleRect(), Rectf(0, 0, 100, 50));

    clips.Pop(event);
    EXPECT_EQ(event.mousePosition[0], 15.0f);
    EXPECT_EQ(event.mousePosition[1], 25.0f);
}

TEST_F(ClipFixture, ChildCutAtParentEdgeKeepsItsOwnOrigin)
{
    Push(Rectf(100, 100, 200, 200));
    Vector2f scroll;
    clips.Push(event, Rectf(-30, 10, 100, 50), scroll, noOffset, false);
    const GUIClipRecord& top = clips.GetTopClip();
    // The child starts at 100 - 30 = 70 and ends at 170. The parent's left edge cuts it to 100,
    // which leaves a width of 70; y is not cut.
    EXPECT_EQ(top.clipRect, Rectf(100, 110, 70, 50));
    EXPECT_EQ(top.scrollOffset, Vector2f(-30, 0));
    EXPECT_EQ(scroll, Vector2f(-30, 0)) << "the caller's working offset is corrected in place";
    // Screen (15, 25) relative to the child's own origin (70, 110).
    EXPECT_EQ(event.mousePosition[0], 15.0f - 70.0f);
    EXPECT_EQ(event.mousePosition[1], 25.0f - 110.0f);
    EXPECT_EQ(clips.GetVisibleRect(), Rectf(30, 0, 70, 50));
}

TEST_F(ClipFixture, ChildOutsideParentIsEmpty)
{
    Push(Rectf(0, 0, 50, 50));
    Push(Rectf(200, 0, 30, 30));
    // The child would start at 200, but its right edge is cut to the parent's 50, so the width
    // becomes 0.
    EXPECT_EQ(clips.GetTopClip().clipRect.width, 0.0f);
    EXPECT_FALSE(clips.IsMouseInside());
}

TEST(GUIClip, WheelKeepsItsDeltaOtherEventsGetItLocal)
{
    struct Case
    {
        int64_t type;
        Vector2f expectedDelta;
    };
    // A 2x GUI matrix halves local movements; a wheel's delta is not a movement.
    for (const Case& c : {Case{6, Vector2f(0, -3)}, Case{3, Vector2f(0, -1.5f)}})
    {
        GUIClipState clips;
        // The previous mouse y is 40 + 3 = 43, which the 2x matrix takes to 21.5 while the current
        // one goes to 20, hence -1.5.
        InputEvent event = MouseEvent(c.type, 40, 40, 0, -3);
        clips.ResetClips(event);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        clips.SetMatrix(event, scale);
        Vector2f scroll, offset;
        // Push and Pop each recompute the delta, so this also shows that it is not halved again by
        // every clip change.
        clips.Push(event, Rectf(5, 5, 50, 50), scroll, offset, false);
        clips.Pop(event);
        EXPECT_EQ(event.delta[0], c.expectedDelta.x) << c.type;
        EXPECT_EQ(event.delta[1], c.expectedDelta.y) << c.type;
    }
}

TEST_F(ClipFixture, NonInvertibleMatrixIsRefused)
{
    LogCapture log;
    Matrix4x4f flat;
    // A zero z scale alone makes the matrix singular, although x and y could still be inverted.
    flat.SetScale(Vector3f(1, 1, 0));
    clips.SetMatrix(event, flat);
    EXPECT_EQ(log.CountMessage("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                               "Did you scale by 0 on Z-axis?"),
              1u);
    EXPECT_EQ(clips.GetMatrix(), Matrix4x4f::identity);
    EXPECT_EQ(clips.GetInverseMatrix(), Matrix4x4f::identity);
}

TEST_F(ClipFixture, MatrixScalesMouseIntoLocalCoordinates)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clips.SetMatrix(event, scale);
    EXPECT_EQ(event.mousePosition[0], 7.5f);
    EXPECT_EQ(event.mousePosition[1], 12.5f);
}

// Each case must log its own message and nothing else, and the event must end with its screen
// position.
TEST_F(ClipFixture, MisuseIsLoggedAndLeavesTheStackUsable)
{
    struct Case
    {
        const char* name;
        int pushes;
        int pops;
        const char* message;
    };
    // Two pushes and one pop leave the root and one clip, which EndClips reports. In the second
    // case Pop refuses to remove the root, so EndClips finds the stack balanced and stays silent.
    const Case cases[] = {
        {"pushing more", 2, 1,
         "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"},
        {"popping the root", 0, 1, "Invalid GUIClip stack popping"},
    };
    for (const Case& c : cases)
    {
        // Reads the mouse from the event again, which works for the second case because EndClips
        // restored it.
        clips.ResetClips(event);
        LogCapture log;
        for (int i = 0; i < c.pushes; ++i)
            Push(Rectf(1, 1, 50, 50));
        for (int i = 0; i < c.pops; ++i)
            clips.Pop(event);
        clips.EndClips(event);
        EXPECT_EQ(log.CountMessage(c.message), 1u) << c.name;
        EXPECT_EQ(log.GetMessages().size(), 1u) << c.name;
        EXPECT_EQ(event.mousePosition[0], 15.0f) << c.name;
        EXPECT_EQ(event.mousePosition[1], 25.0f) << c.name;
    }
}

TEST(GUIClip, PushOnEmptyStackIsRefused)
{
    GUIClipState clips;
    InputEvent event = MouseEvent(0, 1, 1);
    LogCapture log;
    Vector2f scroll, offset;
    clips.Push(event, Rectf(0, 0, 10, 10), scroll, offset, false);
    EXPECT_EQ(log.CountMessage("GUIClip pushing empty stack not allowed."), 1u);
    EXPECT_EQ(clips.GetCount(), 0u);
    // With no clip there is no local space, and the answer is the origin.
    EXPECT_EQ(clips.ToLocal(Vector2f(4, 4)), Vector2f(0, 0));
}

TEST_F(ClipFixture, BalancedEndAndEndOnEmptyStack)
{
    LogCapture log;
    // SetUp left just the root, so this end is balanced and empties the stack; the second one
    // finds nothing to pop.
    clips.EndClips(event);
    EXPECT_EQ(clips.GetCount(), 0u);
    EXPECT_TRUE(log.GetMessages().empty());
    clips.EndClips(event);
    EXPECT_EQ(log.CountMessage(
                  "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"),
              1u);
}

TEST_F(ClipFixture, ResetOffsetUndoesTheMatrixTranslation)
{
    Matrix4x4f shifted;
    shifted.SetTranslate(Vector3f(40, 30, 0));
    clips.SetMatrix(event, shifted);
    Vector2f scroll, renderOffset(1, 2);
    clips.Push(event, Rectf(0, 0, 100, 100), scroll, renderOffset, true);
    const GUIClipRecord& top = clips.GetTopClip();
    // Near and not equal, because the small constant added to the matrix scale makes the factor
    // slightly less than 1.
    EXPECT_NEAR(top.scrollOffset.x, 40.0f, 1e-3f);
    EXPECT_NEAR(top.scrollOffset.y, 30.0f, 1e-3f);
    EXPECT_NEAR(top.renderOffset.x, top.clipRect.x + 40.0f + 1.0f, 1e-3f);
    EXPECT_NEAR(top.renderOffset.y, top.clipRect.y + 30.0f + 2.0f, 1e-3f);
}

TEST(GUIClip, RepaintProjectionPlacesLocalOriginAtTheClip)
{
    GUIClipState clips;
    clips.SetTargetSize(200, 100, 1.0f);
    // Type 7 is the repaint event, the only one for which a clip change loads the projection.
    InputEvent event = MouseEvent(7, 0, 0);
    clips.ResetClips(event);
    Vector2f scroll, offset;
    clips.Push(event, Rectf(50, 20, 100, 40), scroll, offset, false);
    const GUIClipProjection& p = clips.GetProjection();
    EXPECT_EQ(p.viewport, Rectf(0, 0, 200, 100));
    // Local (0, 0) is the clip's corner at pixel (50, 20) of a 200 x 100 target; local (100, 40)
    // its far corner. Clip space x runs -1..1 left to right, y 1..-1 top to bottom.
    const Vector3f corner = p.projection.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f far = p.projection.MultiplyPoint3(Vector3f(100, 40, 0));
    // The clip is scaled by (0.5, 0.4) and offset by (25, 8) within its own 100 x 40 rectangle, so
    // the corner comes out at (-0.5, 0.6) and the far point at (0.5, -0.2).
    EXPECT_NEAR(corner.x, 50.0f / 100.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f - 20.0f / 50.0f, 1e-5f);
    EXPECT_NEAR(far.x, 150.0f / 100.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(far.y, 1.0f - 60.0f / 50.0f, 1e-5f);
}

TEST(GUIClip, ClipTextureMatrixCoversInnerTexels)
{
    const Matrix4x4f m = ComputeClipTextureMatrix(Rectf(10, 20, 100, 50));
    const Vector3f lo = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f hi = m.MultiplyPoint3(Vector3f(110, 70, 0));
    // The visible rectangle's corners land one sixteenth in from the texture's edges, so points
    // outside it fall in the border.
    EXPECT_FLOAT_EQ(lo.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(lo.y, 1.0f / 16);
    EXPECT_FLOAT_EQ(hi.x, 15.0f / 16);
    EXPECT_FLOAT_EQ(hi.y, 15.0f / 16);
}

// Covers a zero width and a negative height. The matrix must stay finite for both, and one
// coordinate below 1/16 is enough to put a point on the border.
TEST(GUIClip, EmptyVisibleRectMapsEverythingToTheBorder)
{
    for (const Rectf& r : {Rectf(5, 5, 0, 10), Rectf(5, 5, 10, -1)})
    {
        const Matrix4x4f m = ComputeClipTextureMatrix(r);
        for (float x : {-1e6f, 0.0f, 7.0f, 1e6f})
        {
            const Vector3f t = m.MultiplyPoint3(Vector3f(x, x, 0));
            ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y));
            const bool onBorder = t.x < 1.0f / 16 || t.y < 1.0f / 16;
            EXPECT_TRUE(onBorder) << r.width << " x " << r.height << " at " << x;
        }
    }
}

} // namespace
