/*
 * Keeps a tree of views in which a superview owns its subviews through shared pointers and they
 * point back with raw ones. The frame isn't stored but computed from the centre and the bounds'
 * size. A size change requests layout, resizes flexible subviews and then calls the
 * GeometryDidChange hook, while the layout itself waits for LayoutIfNeeded. Hit testing carries a
 * point down the tree, and the default touch handlers carry events up it.
 */
#include "Host/UIKit/View.h"

#include <algorithm>

#include "Host/UIKit/ViewController.h"

namespace uikit
{

namespace
{
bool g_AnimationsEnabled = true;
} // namespace

bool View::AreAnimationsEnabled()
{
    return g_AnimationsEnabled;
}

void View::SetAnimationsEnabled(bool enabled)
{
    g_AnimationsEnabled = enabled;
}

View::View(Rect frame)
{
    // During construction the virtual GeometryDidChange resolves to View's own empty version, so a
    // subclass hears nothing of this first frame.
    SetFrame(frame);
}

View::~View()
{
    // A subview that someone else also holds outlives this view, so its back pointer must not
    // dangle.
    for (const auto& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

Rect View::Frame() const
{
    const Size size = m_Bounds.size;
    // A centre of (60, 45) with a size of 100 x 50 gives the origin (10, 20).
    return {{m_Center.x - size.width / 2.0, m_Center.y - size.height / 2.0}, size};
}

void View::SetFrame(Rect frame)
{
    m_Center = {frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0};
    // The bounds' origin is kept, so a mere move leaves the bounds equal and triggers neither
    // layout nor GeometryDidChange.
    SetBounds({m_Bounds.origin, frame.size});
}

void View::SetBounds(Rect bounds)
{
    // Taken before the overwrite, because ResizeSubviews works from the difference between the old
    // and new size.
    const Size oldSize = m_Bounds.size;
    const bool changed = m_Bounds != bounds;
    m_Bounds = bounds;
    if (oldSize != bounds.size)
    {
        m_NeedsLayout = true;
        ResizeSubviews(oldSize);
    }
    if (changed)
        GeometryDidChange();
}

void View::SetContentScaleFactor(double scale)
{
    if (scale == m_ContentScaleFactor)
        return;
    m_ContentScaleFactor = scale;
    GeometryDidChange();
}

void View::ResizeSubviews(Size oldSize)
{
    // The difference is added, not a ratio applied: from 320 to 568 wide, a flexible subview of
    // 100 becomes 348. Shrinking stops at zero.
    const double widthChange = m_Bounds.size.width - oldSize.width;
    const double heightChange = m_Bounds.size.height - oldSize.height;
    for (const auto& subview : m_Subviews)
    {
        Rect frame = subview->Frame();
        if (subview->m_AutoresizingMask & kAutoresizingFlexibleWidth)
            frame.size.width = std::max(0.0, frame.size.width + widthChange);
        if (subview->m_AutoresizingMask & kAutoresizingFlexibleHeight)
            frame.size.height = std::max(0.0, frame.size.height + heightChange);
        // SetFrame leads back here through SetBounds, so the change travels down to flexible
        // descendants.
        if (frame != subview->Frame())
            subview->SetFrame(frame);
    }
}

void View::AddSubview(std::shared_ptr<View> view)
{
    if (!view || view.get() == this)
        return;
    // Detaching first keeps a view in one list at a time; adding it again to the same superview
    // moves it to the front.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(std::move(view));
    m_NeedsLayout = true;
}

void View::RemoveFromSuperview()
{
    View* superview = m_Superview;
    if (!superview)
        return;
    auto& siblings = superview->m_Subviews;
    // A non-null m_Superview implies an entry in that list, so the result is used without a check.
    const auto found = std::find_if(siblings.begin(), siblings.end(), [this](const auto& view) { return view.get() == this; });
    // The superview's reference may be the last one: keep this view alive until the function ends.
    const std::shared_ptr<View> keepAlive = std::move(*found);
    siblings.erase(found);
    m_Superview = nullptr;
    superview->m_NeedsLayout = true;
}

void View::BringSubviewToFront(const View* view)
{
    const auto found = std::find_if(m_Subviews.begin(), m_Subviews.end(), [view](const auto& subview) { return subview.get() == view; });
    // Rotating keeps the others in order: a, b, c with a brought forward becomes b, c, a. A view
    // that is no direct subview changes nothing.
    if (found != m_Subviews.end())
        std::rotate(found, found + 1, m_Subviews.end());
}

void View::LayoutIfNeeded()
{
    const bool laidOut = m_NeedsLayout;
    if (laidOut)
    {
        // Cleared before the call, so a request made inside LayoutSubviews survives for the next
        // pass.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // A copy: a layout pass may add or remove subviews.
    const auto subviews = m_Subviews;
    for (const auto& subview : subviews)
        subview->LayoutIfNeeded();
    // Told last, when the subviews are laid out too.
    if (laidOut && m_ViewController)
        m_ViewController->ViewDidLayoutSubviews();
}

std::shared_ptr<View> View::SnapshotView(bool afterScreenUpdates)
{
    if (afterScreenUpdates)
        LayoutIfNeeded();
    return std::make_shared<View>(Rect{{}, m_Bounds.size});
}

View* View::HitTest(Point point)
{
    if (m_Hidden || !m_UserInteractionEnabled || !m_Bounds.Contains(point))
        return nullptr;
    // Backwards, since later siblings lie on top.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const Rect frame = (*it)->Frame();
        // With a subview at (100, 100) and a zero bounds origin, (115, 115) becomes (15, 15).
        const Point inSubview{point.x - frame.origin.x + (*it)->m_Bounds.origin.x,
                              point.y - frame.origin.y + (*it)->m_Bounds.origin.y};
        if (View* hit = (*it)->HitTest(inSubview))
            return hit;
    }
    return this;
}

Point View::ConvertFromWindow(Point pointInWindow) const
{
    if (!m_Superview)
        return pointInWindow;
    const Point inSuperview = m_Superview->ConvertFromWindow(pointInWindow);
    const Rect frame = Frame();
    return {inSuperview.x - frame.origin.x + m_Bounds.origin.x, inSuperview.y - frame.origin.y + m_Bounds.origin.y};
}

void View::ForwardToSuperview(TouchHandler handler, const TouchSet& touches, const Event& event)
{
    // The member pointer still dispatches virtually, so an overriding superview gets the touches;
    // without a superview they are dropped.
    if (m_Superview)
        (m_Superview->*handler)(touches, event);
}

void View::TouchesBegan(const TouchSet& touches, const Event& event) { ForwardToSuperview(&View::TouchesBegan, touches, event); }
void View::TouchesMoved(const TouchSet& touches, const Event& event) { ForwardToSuperview(&View::TouchesMoved, touches, event); }
void View::TouchesEnded(const TouchSet& touches, const Event& event) { ForwardToSuperview(&View::TouchesEnded, touches, event); }
void View::TouchesCancelled(const TouchSet& touches, const Event& event) { ForwardToSuperview(&View::TouchesCancelled, touches, event); }

} // namespace uikit
