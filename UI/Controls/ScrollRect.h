#pragma once
// The scroll view: a content rectangle moving inside a viewport. Dragged, flicked (it coasts and
// slows down), wheeled, or moved by its scrollbars; at the content's limits it is unrestricted,
// elastic (pulled past them with growing resistance, springing back) or clamped. It keeps one
// horizontal and one vertical scrollbar in step, can hide one that is not needed and shrink the
// viewport for one that is. Its motion runs in the late update, on unscaled time, and allocates
// nothing. Main thread only.
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

enum class MovementType : int32_t
{
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
};
KV_ENUM_DECL(MovementType);

enum class ScrollbarVisibility : int32_t
{
    Permanent = 0,
    AutoHide = 1,
    AutoHideAndExpandViewport = 2,
};
KV_ENUM_DECL(ScrollbarVisibility);

class ScrollRectEvent final : public EngineEvent<Vector2>
{
    KV_CLASS(ScrollRectEvent, EngineEvent<Vector2>)
};

class ScrollRect final : public UIBehaviourBase,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IEndDragHandler,
                         public IDragHandler,
                         public IScrollHandler,
                         public IRebuildableElement,
                         public ILayoutElement,
                         public ILayoutGroup
{
    KV_CLASS(ScrollRect, UIBehaviourBase)
public:
    ScrollRect();

    sr::Ref<RectTransform> get_content() const { return m_Content; }
    void set_content(sr::Ref<RectTransform> value) { m_Content = std::move(value); }
    bool get_horizontal() const { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() const { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() const { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() const { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() const { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    sr::Ref<RectTransform> get_viewport() const { return m_Viewport; }
    void set_viewport(sr::Ref<RectTransform> value);
    sr::Ref<Scrollbar> get_horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(sr::Ref<Scrollbar> value);
    sr::Ref<Scrollbar> get_verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(sr::Ref<Scrollbar> value);
    ScrollbarVisibility get_horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float get_horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    sr::Ref<ScrollRectEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(sr::Ref<ScrollRectEvent> value) { m_OnValueChanged = std::move(value); }
    // The viewport, else the own rectangle.
    RectTransform* get_viewRect();
    RectTransform* get_rectTransform();
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(const Vector2& value) { m_Velocity = value; }
    // 0 shows the content's left or bottom end, 1 its right or top end.
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(const Vector2& value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // The scrollbars' listeners.
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    void StopMovement() { m_Velocity = Vector2::get_zero(); }
    // The pull-back of an over-stretch: it grows with the stretch and approaches the view size;
    // 0 for a view size that is not above 0.
    static float RubberDelta(float overStretching, float viewSize);

    void OnScroll(PointerEventData* data) override;
    void OnInitializePotentialDrag(PointerEventData* eventData) override;
    void OnBeginDrag(PointerEventData* eventData) override;
    void OnEndDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    virtual void LateUpdate();

    void Rebuild(RebuildStage stage) override;
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    // No opinion on any size; as a group it lays out the viewport and the scrollbars.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return -1; }
    float get_preferredWidth() override { return -1; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    bool IsActive() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

private:
    template <class>
    friend class sr::ClassBuilder;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int32_t axis);
    void EnsureLayoutHasRebuilt();
    void UpdateCachedData();
    void UpdateBounds();
    Bounds GetBounds();
    // How far the content, moved by delta, must move back to lie within its limits.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void UpdateScrollbars(const Vector2& offset);
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    void UpdatePrevData();
    bool hScrollingNeeded() const;
    bool vScrollingNeeded() const;
    void SetDirty();
    void SetDirtyCaching();
    void SwapListener(sr::Ref<Scrollbar>& field, sr::Ref<Scrollbar> value, int32_t axis);
    sr::Ref<ScrollEvent::Action> ListenerOfAxis(int32_t axis);
    void AddListeners();
    void RemoveListeners();

    sr::Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1;
    sr::Ref<RectTransform> m_Viewport;
    sr::Ref<Scrollbar> m_HorizontalScrollbar;
    sr::Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    sr::Ref<ScrollRectEvent> m_OnValueChanged = sr::New<ScrollRectEvent>();

    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    sr::Ref<RectTransform> m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0;
    float m_VSliderWidth = 0;
    sr::Ref<RectTransform> m_Rect;
    sr::Ref<RectTransform> m_HorizontalScrollbarRect;
    sr::Ref<RectTransform> m_VerticalScrollbarRect;
    sr::Ref<sr::Array<Vector3>> m_Corners;
    // The two listeners, made once so they can be removed again.
    sr::Ref<ScrollEvent::Action> m_HorizontalListener;
    sr::Ref<ScrollEvent::Action> m_VerticalListener;
};

} // namespace KolviEngine::UI
