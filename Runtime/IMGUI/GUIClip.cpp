/*
 * Keeps the stack of clip rectangles for an OnGUI pass and rewrites the event's mouse position and
 * delta into the innermost clip's coordinates. ResetClips captures the screen mouse and pushes the
 * root; a successful Push, Pop or SetMatrix then ends in ApplyTopClip, which works from that
 * captured mouse. For repaint events the same step also loads the drawing projection. EndClips
 * takes a clip off and writes the screen coordinates back to the event.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Core/Services/InputEvent.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIDrawing.h"

namespace
{
// Covers every reachable screen position; its scroll offset cancels its origin so the root's local
// coordinates are screen GUI coordinates.
constexpr float kRootOrigin = -10000.0f;
constexpr float kRootSize = 40000.0f;
constexpr int64_t kEventScrollWheel = 6;
constexpr int64_t kEventRepaint = 7;
constexpr int64_t kEventIgnore = 11;
constexpr int64_t kEventUsed = 12;
constexpr int32_t kPointFilter = 0;
constexpr int32_t kClampWrap = 1;

// m applied to (p, 0, 1) with the projective divide; a vanishing divisor gives the origin.
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    return Vector2f(x / w, y / w);
}

// The left and top edges count as inside, the right and bottom ones do not, so a rectangle of zero
// size contains nothing.
bool Contains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// A point already through the inverse GUI matrix, in the clip's local coordinates.
Vector2f LocalTo(const GUIClipRecord& clip, const Vector2f& p)
{
    return Vector2f(p.x - clip.clipRect.x - clip.scrollOffset.x, p.y - clip.clipRect.y - clip.scrollOffset.y);
}
} // namespace

GUIClipState::GUIClipState() { m_Projection.projection = m_Projection.clipTextureMatrix = Matrix4x4f::identity; }

// Only stores the values; the next clip or matrix change of a repaint event reads them. The last
// one is a divisor there and must not be zero.
void GUIClipState::SetTargetSize(float width, float height, float pixelsPerPoint)
{
    m_TargetSize = Vector2f(width, height);
    m_PixelsPerPoint = pixelsPerPoint;
}

void GUIClipState::ResetClips(InputEvent& event)
{
    // The event must hold screen coordinates here: all later positions derive from this capture,
    // and ApplyTopClip overwrites the event.
    m_AbsoluteMouse = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    m_AbsolutePreviousMouse = m_AbsoluteMouse - Vector2f(event.delta[0], event.delta[1]);
    m_Matrix = m_InverseMatrix = Matrix4x4f::identity;
    UnscaleMice();
    m_Clips.clear();
    GUIClipRecord root;
    root.clipRect = root.rect = Rectf(kRootOrigin, kRootOrigin, kRootSize, kRootSize);
    // Origin and offset cancel: a mouse x of 15 gives 15 + 10000 - 10000 = 15.
    root.scrollOffset = Vector2f(-kRootOrigin, -kRootOrigin);
    m_Clips.push_back(root);
    ApplyTopClip(event);
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, Vector2f& scroll, const Vector2f& renderOffset,
                        bool resetOffset)
{
    if (m_Clips.empty())
    {
        KV_LOG_ERROR("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Clips.back();
    const Rectf& pc = parent.clipRect;

    // The parent's origin and scroll bring the rect to screen coordinates. With an unscrolled
    // parent at 100, a rect x of -30 gives 70; it is cut to 100 and the scroll takes the -30, so
    // local 0 still lies at screen 70.
    float x = rect.x + pc.x + parent.scrollOffset.x;
    if (x < pc.x)
    {
        scroll.x += x - pc.x;
        x = pc.x;
    }
    float y = rect.y + pc.y + parent.scrollOffset.y;
    if (y < pc.y)
    {
        scroll.y += y - pc.y;
        y = pc.y;
    }
    // The far edges are cut by the parent too. A child wholly beyond it gets a right edge below x,
    // which the max turns into width 0 instead of a negative one.
    const float right = std::min(parent.scrollOffset.x + pc.x + rect.x + rect.width, pc.x + pc.width);
    const float bottom = std::min(parent.scrollOffset.y + pc.y + rect.y + rect.height, pc.y + pc.height);
    const float width = std::max(x, right) - x;
    const float height = std::max(y, bottom) - y;

    GUIClipRecord record;
    record.rect = rect;
    if (!resetOffset)
    {
        record.clipRect = Rectf(x, y, width, height);
        record.scrollOffset = scroll;
        record.globalScrollOffset = parent.globalScrollOffset + scroll;
        record.renderOffset = parent.renderOffset + renderOffset;
    }
    else
    {
        // The GUI matrix's scale and translation are undone so the clip starts unscaled at the
        // matrix's origin.
        const float sx = 1.0f / (m_Matrix.Get(0, 0) + 1e-6f);
        const float sy = 1.0f / (m_Matrix.Get(1, 1) + 1e-6f);
        // Replaces the caller's scroll, edge corrections included. A matrix that only translates
        // by (40, 30) gives about (40, 30).
        scroll = Vector2f(sx * m_Matrix.Get(0, 3), sy * m_Matrix.Get(1, 3));
        // Resizes about the centre of the cut rectangle: under a 2x matrix a width of 100 becomes
        // about 50 and x moves right by 25.
        record.clipRect = Rectf(x + width * (1.0f - sx) * 0.5f, y + height * (1.0f - sy) * 0.5f, width * sx,
                                height * sy);
        record.scrollOffset = scroll;
        record.globalScrollOffset = parent.globalScrollOffset + scroll;
        record.renderOffset = Vector2f(record.clipRect.x + scroll.x + renderOffset.x,
                                       record.clipRect.y + scroll.y + renderOffset.y);
    }
    m_Clips.push_back(record);
    ApplyTopClip(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Clips.size() < 2)
    {
        KV_LOG_ERROR("Invalid GUIClip stack popping");
        return;
    }
    m_Clips.pop_back();
    ApplyTopClip(event);
}

void GUIClipState::EndClips(InputEvent& event)
{
    // Used and ignored events are not checked for balance; for others exactly the root must be
    // left. At most one clip is removed here, and ResetClips drops what remains.
    if (event.type == kEventIgnore || event.type == kEventUsed || m_Clips.size() == 1)
    {
        if (!m_Clips.empty())
            m_Clips.pop_back();
    }
    else if (m_Clips.empty())
    {
        KV_LOG_ERROR("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        return;
    }
    else
    {
        KV_LOG_ERROR("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        m_Clips.pop_back();
    }
    event.mousePosition[0] = m_AbsoluteMouse.x;
    event.mousePosition[1] = m_AbsoluteMouse.y;
    event.delta[0] = m_AbsoluteMouse.x - m_AbsolutePreviousMouse.x;
    event.delta[1] = m_AbsoluteMouse.y - m_AbsolutePreviousMouse.y;
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    // Inverts into a local first, so a refused matrix leaves both members and the event unchanged.
    if (!InvertMatrix4x4(m, inverse))
    {
        KV_LOG_ERROR("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                     "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = m;
    m_InverseMatrix = inverse;
    UnscaleMice();
    if (!m_Clips.empty())
        ApplyTopClip(event);
}

Vector2f GUIClipState::ToLocal(const Vector2f& point) const
{
    if (m_Clips.empty())
        return Vector2f(0.0f, 0.0f);
    return LocalTo(m_Clips.back(), TransformPoint(m_InverseMatrix, point));
}

void GUIClipState::UnscaleMice()
{
    m_UnscaledMouse = TransformPoint(m_InverseMatrix, m_AbsoluteMouse);
    m_UnscaledPreviousMouse = TransformPoint(m_InverseMatrix, m_AbsolutePreviousMouse);
}

// Needs a non-empty stack. It starts from the cached mice, not from the event, so repeated calls
// never transform a position twice.
void GUIClipState::ApplyTopClip(InputEvent& event)
{
    const GUIClipRecord& clip = m_Clips.back();
    // The mouse through the inverse matrix, for its local position and the inside test.
    const Vector2f mouse = LocalTo(clip, m_UnscaledMouse);
    event.mousePosition[0] = mouse.x;
    event.mousePosition[1] = mouse.y;
    m_MouseInside = Contains(clip.clipRect, m_UnscaledMouse) ? 1 : 0;
    // A wheel's delta is a scroll amount, not a movement, so it is never made local.
    if (event.type != kEventScrollWheel)
    {
        // The clip's offsets cancel in the difference and only the matrix counts: at 2x, a move
        // from 43 to 40 gives 20 - 21.5 = -1.5.
        const Vector2f previous = LocalTo(clip, m_UnscaledPreviousMouse);
        event.delta[0] = mouse.x - previous.x;
        event.delta[1] = mouse.y - previous.y;
    }
    // In local coordinates, so a scroll of -30 from a left cut makes it start at 30.
    // LoadProjection reads it and must come after.
    m_VisibleRect = Rectf(-clip.scrollOffset.x, -clip.scrollOffset.y, clip.clipRect.width, clip.clipRect.height);
    if (event.type == kEventRepaint)
        LoadProjection(clip);
}

void GUIClipState::LoadProjection(const GUIClipRecord& clip)
{
    const float w = std::max(clip.clipRect.width, 0.0f);
    const float h = std::max(clip.clipRect.height, 0.0f);
    const Vector2f origin(clip.clipRect.x - clip.renderOffset.x, clip.clipRect.y - clip.renderOffset.y);
    const float targetWidth = m_TargetSize.x > 0.0f ? m_TargetSize.x : 1.0f;
    const float targetHeight = m_TargetSize.y > 0.0f ? m_TargetSize.y : 1.0f;
    // The orthographic rectangle has the clip's size, so this scale turns target pixels into clip
    // units. With an identity matrix and one pixel per point, a 100 x 40 clip at (50, 20) on a 200
    // x 100 target gets scale (0.5, 0.4) and offset (25, 8): local x 0 lands at 25 of 100, which
    // is pixel 50 of 200.
    const Vector3f scale(w / targetWidth, h / targetHeight, 1.0f);

    const Vector2f p = TransformPoint(m_Matrix, origin);
    Matrix4x4f placement;
    placement.SetScale(scale);
    placement.SetPosition(Vector3f(scale.x * p.x, scale.y * p.y, 0.0f));
    const Vector2f scrolled = TransformPoint(m_Matrix, Vector2f(-clip.scrollOffset.x, -clip.scrollOffset.y));
    const Vector2f q(scrolled.x * scale.x, scrolled.y * scale.y);

    const float height = clip.clipRect.height / m_PixelsPerPoint;
    m_Projection.orthoRect = Rectf(q.x, q.y + height, clip.clipRect.width / m_PixelsPerPoint, -height);
    m_Projection.placement = placement * m_Matrix;
    m_Projection.projection = SetOrthoFromRect(m_Projection.orthoRect) * m_Projection.placement;
    m_Projection.viewport = Rectf(0.0f, 0.0f, m_TargetSize.x, m_TargetSize.y);
    m_Projection.clipTextureMatrix = ComputeClipTextureMatrix(m_VisibleRect);
    LoadGUIClipProjection(m_Projection);
}
