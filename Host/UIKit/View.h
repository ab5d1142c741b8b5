#pragma once
// A rectangle of the screen in a tree of views: a frame in its superview's coordinates, bounds
// in its own, a content scale, a transform, subviews it owns, a layout pass on request and touch
// handlers. Nothing is drawn. Views belong to the main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/Touch.h"

namespace uikit
{

class ViewController;

using AutoresizingMask = uint32_t;
constexpr AutoresizingMask kAutoresizingFlexibleWidth = 1u << 1;
constexpr AutoresizingMask kAutoresizingFlexibleHeight = 1u << 4;

// The trait of a view whose touches go straight to it while assistive technologies run.
constexpr uint64_t kAccessibilityTraitAllowsDirectInteraction = 1u << 13;

class View : public std::enable_shared_from_this<View>
{
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The frame is the bounds' size around the centre, in the superview's coordinates; setting it
    // sets the centre and the bounds' size (meant for views without a rotation transform).
    Rect Frame() const;
    void SetFrame(Rect frame);
    Rect Bounds() const { return m_Bounds; }
    void SetBounds(Rect bounds);
    Point Center() const { return m_Center; }
    void SetCenter(Point center) { m_Center = center; }
    AffineTransform Transform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }

    double ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(double scale);

    // Only the flexible width and height bits are applied: such a subview grows and shrinks by
    // as much as its superview's bounds do.
    AutoresizingMask GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(AutoresizingMask mask) { m_AutoresizingMask = mask; }

    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsUserInteractionEnabled() const { return m_UserInteractionEnabled; }
    void SetUserInteractionEnabled(bool enabled) { m_UserInteractionEnabled = enabled; }
    // Without multiple touch a view takes one touch at a time; further fingers are not delivered.
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    // While an exclusive-touch view tracks a finger no other view of its window takes a new
    // one, and it takes none while another view tracks one.
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }

    // Accessibility: whether assistive technologies see the view as one element, and its traits.
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool element) { m_AccessibilityElement = element; }
    uint64_t AccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }

    // Whether view changes are animated (process-wide; nothing is drawn, so only the setting
    // is kept).
    static bool AreAnimationsEnabled();
    static void SetAnimationsEnabled(bool enabled);

    // Adding a view that has a superview moves it. The view is drawn above its earlier siblings.
    void AddSubview(std::shared_ptr<View> view);
    void RemoveFromSuperview();
    void BringSubviewToFront(const View* view);
    View* Superview() const { return m_Superview; }
    const std::vector<std::shared_ptr<View>>& Subviews() const { return m_Subviews; }

    // A bounds size change requests layout by itself.
    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    // Runs LayoutSubviews when requested, then the same for every subview; after a layout of
    // its own the view tells the controller whose view it is (ViewDidLayoutSubviews).
    void LayoutIfNeeded();

    // The deepest visible, interactive view under `point` (in this view's coordinates), or null.
    View* HitTest(Point point);
    // A point of the window this view is in, in this view's coordinates. Transforms are not
    // applied.
    Point ConvertFromWindow(Point pointInWindow) const;

    // A new view standing for a picture of this one: nothing is drawn, so it is an empty view of
    // this view's bounds (after pending layout when `afterScreenUpdates`).
    std::shared_ptr<View> SnapshotView(bool afterScreenUpdates);

    // The controller whose view this is, or null.
    ViewController* GetViewController() const { return m_ViewController; }

    // Touch handlers: the default hands the touches on to the superview.
    virtual void TouchesBegan(const TouchSet& touches, const Event& event);
    virtual void TouchesMoved(const TouchSet& touches, const Event& event);
    virtual void TouchesEnded(const TouchSet& touches, const Event& event);
    virtual void TouchesCancelled(const TouchSet& touches, const Event& event);
    using TouchHandler = void (View::*)(const TouchSet&, const Event&);

protected:
    virtual void LayoutSubviews() {}
    // After the bounds or the content scale factor changed (not during construction).
    virtual void GeometryDidChange() {}

private:
    friend class ViewController;
    void ResizeSubviews(Size oldSize);
    void ForwardToSuperview(TouchHandler handler, const TouchSet& touches, const Event& event);

    Point m_Center;
    Rect m_Bounds;
    AffineTransform m_Transform;
    double m_ContentScaleFactor = 1.0;
    AutoresizingMask m_AutoresizingMask = 0;
    bool m_Hidden = false;
    bool m_UserInteractionEnabled = true;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    bool m_NeedsLayout = true;
    View* m_Superview = nullptr;
    ViewController* m_ViewController = nullptr;
    std::vector<std::shared_ptr<View>> m_Subviews;
};

} // namespace uikit
