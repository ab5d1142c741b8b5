#pragma once
// Rectangle clipping without the stencil: a RectMask2D hands the intersection of its rectangle and
// those of the rectangle masks above it, in canvas space, to the renderers of the graphics below,
// and culls the graphics wholly outside. ApplyClipping runs once a frame between the layout and
// the graphic stages. Main thread only.
#include "UI/Graphics/Graphic.h"

namespace KolviEngine::UI {

class RectMask2D;

struct ClipRectMath
{
    // The overlap of the two, or the zero rectangle when they do not meet.
    static Rect IntersectRects(const Rect& a, const Rect& b);
    // The overlap of every clipper's rectangle; invalid (and zero) when it has no area.
    static Rect FindCommonClipRect(sr::List<sr::Ref<RectMask2D>>& clippers, bool& valid);
    // Strict overlap on both axes (rectangles that only touch do not); negative sizes count as
    // their positive ones.
    static bool Overlaps(const Rect& a, const Rect& b);
};

// Rectangles of rectangle transforms in a canvas's space.
class CanvasRectProjector final : public sr::Object
{
    KV_CLASS(CanvasRectProjector, sr::Object)
public:
    // Bottom left, top left, top right, bottom right, in world space.
    static void GetWorldCorners(RectTransform& rect, Vector3 (&corners)[4]);
    // The zero rectangle without a canvas.
    Rect GetCanvasRect(RectTransform* rect, Canvas* canvas);

private:
    Vector3 m_WorldCorners[4];
    Vector3 m_CanvasCorners[4];
};

class RectMask2D : public UIBehaviourBase, public IRectClipper, public IRaycastLocationFilter
{
    KV_CLASS(RectMask2D, UIBehaviourBase)
public:
    RectMask2D();

    sr::Ref<RectTransform> get_rectTransform();
    // In the space of the outermost canvas above; the zero rectangle without one.
    Rect GetCanvasSpaceRect();
    void AddClippable(IRectClippable* target);
    // The target's clipping is turned off at once.
    void RemoveClippable(IRectClippable* target);
    int32_t ClipTargetCount() const { return m_ClipTargets->Count(); }
    void ApplyClipping() override;
    bool AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<CanvasRectProjector> m_Projector;
    sr::Ref<RectTransform> m_RectTransform;
    // The outermost canvas above, found again after the parent or the canvas hierarchy changed,
    // so a steady frame's clipping makes no component search.
    sr::Ref<Canvas> m_OutermostCanvas;
    bool m_OutermostCanvasDirty = true;
    sr::Ref<sr::List<sr::Ref<sr::Object>>> m_ClipTargets;
    bool m_ClippersDirty = false;
    sr::Ref<sr::List<sr::Ref<RectMask2D>>> m_Clippers;
    Rect m_LastClipRect;
    bool m_LastClipValid = false;
    // Once a target came or went, every update pushes the rectangle again.
    bool m_ForceClip = false;
};

} // namespace KolviEngine::UI
