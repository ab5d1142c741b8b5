#pragma once
// The clip stack of one display's GUI state. Every clip knows the part of the screen it may draw
// into and its own scroll and render offsets; pushing and popping makes the current event's mouse
// position local to the innermost clip and tracks whether the mouse lies inside its visible area.
// Drawing is clipped per pixel through a small alpha texture that the texture matrix of the
// visible rectangle maps onto (border texels transparent). Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIClipProjection.h"

struct InputEvent;

struct GUIClipRecord
{
    Rectf clipRect;           // visible area in screen GUI coordinates, cut by the parent
    Rectf rect;               // as pushed, in the parent's local coordinates
    Vector2f scrollOffset;    // corrected when the rect is cut at its left or top edge
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipState
{
public:
    GUIClipState();

    // Start of every OnGUI: identity matrix, only the root clip.
    void ResetClips(InputEvent& event);
    // The scroll offset is a working value the push corrects in place.
    void Push(InputEvent& event, const Rectf& rect, Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    // End of an OnGUI that did not throw: reports an unbalanced stack and restores the event's
    // screen mouse position and delta.
    void EndClips(InputEvent& event);
    void ClearClips() { m_Clips.clear(); }
    // Refused with an error when m has no inverse.
    void SetMatrix(InputEvent& event, const Matrix4x4f& m);

    Vector2f ToLocal(const Vector2f& point) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    Vector2f GetAbsoluteMouse() const { return m_AbsoluteMouse; }
    size_t GetCount() const { return m_Clips.size(); }
    const GUIClipRecord& GetTopClip() const { return m_Clips.back(); }
    const std::vector<GUIClipRecord>& GetClips() const { return m_Clips; }

    // The render target's size in pixels and points per pixel; the repaint projection reads them.
    void SetTargetSize(float width, float height, float pixelsPerPoint);
    // The projection loaded for the last repaint event (identity before any); it is loaded on the
    // graphics device when there is one.
    const GUIClipProjection& GetProjection() const { return m_Projection; }

private:
    void ApplyTopClip(InputEvent& event);
    void LoadProjection(const GUIClipRecord& clip);
    // Takes the two mice through the inverse matrix, as every clip change reads them.
    void UnscaleMice();

    std::vector<GUIClipRecord> m_Clips;
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    Matrix4x4f m_InverseMatrix = Matrix4x4f::identity;
    Vector2f m_AbsoluteMouse;
    Vector2f m_AbsolutePreviousMouse;
    // The two above through m_InverseMatrix; only a reset or a new matrix changes them.
    Vector2f m_UnscaledMouse;
    Vector2f m_UnscaledPreviousMouse;
    Rectf m_VisibleRect;
    int32_t m_MouseInside = 0;
    Vector2f m_TargetSize;
    float m_PixelsPerPoint = 1.0f;
    GUIClipProjection m_Projection;
};
