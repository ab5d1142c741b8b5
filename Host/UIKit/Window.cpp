/*
 * Runs a window as the root of a view tree: it shows a root controller, rotates with it and turns
 * raw inputs into touches. Orientation changes pass through ApplyOrientation, which keeps the
 * window, the controller and its view in step. The single-touch calls wrap one input in a batch
 * for SendTouches, which updates the touches, delivers them phase by phase and then drops the
 * finished ones. The active touches and the last tap carry over from one batch to the next.
 */
#include "Host/UIKit/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace uikit
{

namespace
{
// Not owned: the window's destructor clears it, so it never outlasts the window it points to.
Window* g_KeyWindow = nullptr;

// Quarter turns of each orientation from portrait: 0, 2, 1, -1 (unknown counts as portrait).
int QuarterTurnsFromPortrait(InterfaceOrientation orientation)
{
    switch (orientation)
    {
    case InterfaceOrientation::PortraitUpsideDown: return 2;
    case InterfaceOrientation::LandscapeRight: return 1;
    case InterfaceOrientation::LandscapeLeft: return -1;
    default: return 0;
    }
}

// The null test matters because a batch leaves empty slots for inputs that were not accepted.
bool IsOfPhase(const std::shared_ptr<Touch>& touch, TouchPhase phase)
{
    return touch && touch->Phase() == phase;
}
} // namespace

AffineTransform RotationBetweenOrientations(InterfaceOrientation from, InterfaceOrientation to)
{
    // Normalised to -1, 0, 1 or 2 quarter turns.
    const int turns = ((QuarterTurnsFromPortrait(to) - QuarterTurnsFromPortrait(from)) % 4 + 5) % 4 - 1;
    // From LandscapeLeft (-1) to PortraitUpsideDown (2) the difference is 3: (3 + 5) % 4 - 1 = -1,
    // a single turn the other way. Adding 5 also keeps negative remainders out of the second
    // modulo. The matrices are written out, so they carry no rounding from sine or cosine.
    switch (turns)
    {
    case 1: return {0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
    case 2: return {-1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
    case -1: return {0.0, -1.0, 1.0, 0.0, 0.0, 0.0};
    default: return {};
    }
}

Window::Window(Rect frame)
    : View(frame),
      m_InterfaceOrientation(frame.size.width > frame.size.height ? InterfaceOrientation::LandscapeRight
                                                                   : InterfaceOrientation::Portrait)
{
    // Hidden until MakeKeyAndVisible, so a root controller set before then gets no appearance
    // callbacks yet.
    SetHidden(true);
}

Window::~Window()
{
    if (g_KeyWindow == this)
        g_KeyWindow = nullptr;
    // Touches still down hold their views; a view that keeps its touches would otherwise keep
    // itself alive.
    for (const auto& touch : m_ActiveTouches)
        touch->m_ViewWhileDown.reset();
}

Window* Window::KeyWindow()
{
    return g_KeyWindow;
}

void Window::SetRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    // Read once, so that the will and did callbacks stay paired even if one of them changes the
    // visibility.
    const bool visible = !IsHidden();
    // This reference keeps the old controller alive for its ViewDidDisappear at the end.
    const std::shared_ptr<ViewController> old = std::move(m_RootViewController);
    if (old && visible)
        old->ViewWillDisappear(false);
    if (controller && visible)
        controller->ViewWillAppear(false);
    // IsViewLoaded comes first because GetView would create a view just to remove it. The
    // superview test spares a view that has moved elsewhere.
    if (old && old->IsViewLoaded() && old->GetView()->Superview() == this)
        old->GetView()->RemoveFromSuperview();
    m_RootViewController = std::move(controller);
    if (m_RootViewController)
    {
        ViewController& root = *m_RootViewController;
        // A controller that already has an orientation keeps it, and the window turns to match
        // below.
        if (root.m_InterfaceOrientation == InterfaceOrientation::Unknown)
        {
            // The window's orientation when the controller allows it, else the first it allows.
            const InterfaceOrientationMask mask = root.SupportedInterfaceOrientations();
            InterfaceOrientation chosen = m_InterfaceOrientation;
            // The loop is not entered when the window's own orientation is allowed. A mask that
            // allows none of the four falls back to the window's orientation afterwards.
            for (int64_t value = 1; value <= 4 && !MaskAllows(mask, chosen); ++value)
                chosen = static_cast<InterfaceOrientation>(value);
            root.m_InterfaceOrientation = MaskAllows(mask, chosen) ? chosen : m_InterfaceOrientation;
        }
        AddSubview(root.GetView());
        // Follows AddSubview, so the new view is sized and laid out before the did callbacks.
        ApplyOrientation(root.m_InterfaceOrientation);
    }
    if (old && visible)
        old->ViewDidDisappear(false);
    if (m_RootViewController && visible)
        m_RootViewController->ViewDidAppear(false);
}

void Window::MakeKeyAndVisible()
{
    // Set before the early return, so a visible window can become key without repeating the
    // appearance callbacks.
    g_KeyWindow = this;
    if (!IsHidden())
        return;
    SetHidden(false);
    if (m_RootViewController)
    {
        m_RootViewController->ViewWillAppear(false);
        m_RootViewController->ViewDidAppear(false);
    }
}

void Window::ApplyOrientation(InterfaceOrientation orientation)
{
    Size size = Bounds().size;
    // Compares with the old orientation, so it must precede the assignment below. Landscape to
    // portrait turns 568 x 320 into 320 x 568; one landscape to the other keeps the size.
    if (IsLandscape(orientation) != IsLandscape(m_InterfaceOrientation))
        std::swap(size.width, size.height);
    m_InterfaceOrientation = orientation;
    SetBounds({Bounds().origin, size});
    if (m_RootViewController)
    {
        m_RootViewController->m_InterfaceOrientation = orientation;
        // Sets the exact window size whatever the view's autoresizing mask; GetView loads the view
        // if necessary.
        m_RootViewController->GetView()->SetFrame({{}, size});
    }
    // Layout finishes here, so the callbacks after a rotation find the views in their new places.
    LayoutIfNeeded();
}

bool Window::RotateToInterfaceOrientation(InterfaceOrientation to, double duration)
{
    // A callback may replace the root controller; this copy keeps the rotating one alive to the
    // end.
    const std::shared_ptr<ViewController> root = m_RootViewController;
    if (!root || to == root->m_InterfaceOrientation || !root->ShouldAutorotate() ||
        !MaskAllows(root->SupportedInterfaceOrientations(), to))
        return false;
    // Saved now, because ApplyOrientation overwrites it.
    const InterfaceOrientation from = root->m_InterfaceOrientation;
    if (m_RotationPath == RotationPath::SizeTransition)
    {
        // The transition is announced before it happens, so the coming size is worked out here
        // with the same swap.
        Size size = Bounds().size;
        if (IsLandscape(from) != IsLandscape(to))
            std::swap(size.width, size.height);
        TransitionCoordinator coordinator(RotationBetweenOrientations(from, to));
        root->ViewWillTransitionToSize(size, coordinator);
        ApplyOrientation(to);
        // Completion tasks run after the new size is applied and laid out.
        coordinator.Complete();
    }
    else
    {
        root->WillRotateToInterfaceOrientation(to, duration);
        ApplyOrientation(to);
        root->DidRotateFromInterfaceOrientation(from);
    }
    return true;
}

std::shared_ptr<Touch> Window::BeginNewTouch(Point location, double timestamp)
{
    View* view = HitTest(ConvertFromWindow(location));
    if (!view)
        return nullptr;
    bool viewTracks = false;
    bool othersTrack = false;
    bool exclusiveOtherTracks = false;
    // Sums up the fingers already down: on this view, on other views, and on other views that
    // demand exclusive touch. The new touch is refused by these flags before anything is stored.
    for (const auto& touch : m_ActiveTouches)
    {
        const bool own = touch->m_View == view;
        viewTracks |= own;
        othersTrack |= !own;
        exclusiveOtherTracks |= !own && touch->m_View->IsExclusiveTouch();
    }
    if (viewTracks && !view->IsMultipleTouchEnabled())
        return nullptr;
    // An exclusive-touch view shares the window with no other view's fingers.
    if (exclusiveOtherTracks || (othersTrack && view->IsExclusiveTouch()))
        return nullptr;
    auto touch = std::make_shared<Touch>();
    touch->m_Phase = TouchPhase::Began;
    touch->m_Timestamp = timestamp;
    touch->m_View = view;
    // Holds the view so that the raw m_View stays valid while the finger is down. Unlike
    // shared_from_this, lock() yields null instead of throwing for a view no shared pointer owns,
    // such as a window on the stack.
    touch->m_ViewWhileDown = view->weak_from_this().lock();
    touch->m_Location = touch->m_PreviousLocation = location;
    // The time runs from the end of the last tap to the start of this touch. A touch on the same
    // view, soon and near enough after a tap counted 1, is counted 2.
    const bool continuesTap = m_LastTap.view == view && timestamp - m_LastTap.timestamp <= kMultipleTapSeconds &&
                              std::hypot(location.x - m_LastTap.location.x, location.y - m_LastTap.location.y) <= kMultipleTapDistance;
    touch->m_TapCount = continuesTap ? m_LastTap.tapCount + 1 : 1;
    m_ActiveTouches.push_back(touch);
    return touch;
}

TouchSet Window::SendTouches(const std::vector<TouchInput>& inputs, double timestamp)
{
    // One slot per input, in the same order; an input that is refused or ignored leaves its slot
    // null.
    TouchSet changed(inputs.size());
    for (size_t index = 0; index < inputs.size(); ++index)
    {
        const TouchInput& input = inputs[index];
        if (!input.touch)
        {
            // A new touch joins the active list at once, so later inputs of the same batch are
            // judged against it.
            if (input.phase == TouchPhase::Began)
                changed[index] = BeginNewTouch(input.location, timestamp);
            continue;
        }
        const bool down = std::find(m_ActiveTouches.begin(), m_ActiveTouches.end(), input.touch) != m_ActiveTouches.end();
        // Ignores touches that are no longer down, a second Began, and a repeated touch: the first
        // input for it in a batch wins.
        if (!down || input.phase == TouchPhase::Began ||
            std::find(changed.begin(), changed.end(), input.touch) != changed.end())
            continue;
        Touch& touch = *input.touch;
        // Must come before the location changes, or the movement would be lost. A stationary input
        // ignores its location, leaving both equal.
        touch.m_PreviousLocation = touch.m_Location;
        if (input.phase != TouchPhase::Stationary)
            touch.m_Location = input.location;
        touch.m_Phase = input.phase;
        touch.m_Timestamp = timestamp;
        changed[index] = input.touch;
    }
    // Active touches not updated by this batch become stationary, so the event shows no leftover
    // movement for them.
    for (const auto& touch : m_ActiveTouches)
        if (std::find(changed.begin(), changed.end(), touch) == changed.end())
        {
            touch->m_Phase = TouchPhase::Stationary;
            touch->m_PreviousLocation = touch->m_Location;
        }

    Event event;
    event.m_Timestamp = timestamp;
    // Finished touches are still in the list at this point, so handlers find them in the event.
    event.m_AllTouches = m_ActiveTouches;
    constexpr std::pair<TouchPhase, View::TouchHandler> kDeliveryOrder[] = {
        {TouchPhase::Began, &View::TouchesBegan},
        {TouchPhase::Moved, &View::TouchesMoved},
        {TouchPhase::Ended, &View::TouchesEnded},
        {TouchPhase::Cancelled, &View::TouchesCancelled},
    };
    // The phase decides the order, not the place in the batch: a Began given after an Ended is
    // still delivered first.
    for (const auto& [phase, handler] : kDeliveryOrder)
    {
        // Grouped by view, views in the order of their first touch in the batch.
        std::vector<std::pair<View*, TouchSet>> byView;
        // A view gets one call per phase with its touches together: moves on views A, B, A make
        // two for A, then one for B.
        for (const auto& touch : changed)
        {
            if (!IsOfPhase(touch, phase))
                continue;
            auto group = std::find_if(byView.begin(), byView.end(), [&](const auto& entry) { return entry.first == touch->m_View; });
            if (group == byView.end())
                group = byView.insert(byView.end(), {touch->m_View, {}});
            group->second.push_back(touch);
        }
        for (const auto& [view, touches] : byView)
            (view->*handler)(touches, event);
    }

    // Waits until the handlers have run, because releasing the hold earlier could destroy a view
    // still to be called.
    for (const auto& touch : changed)
        if (IsOfPhase(touch, TouchPhase::Ended) || IsOfPhase(touch, TouchPhase::Cancelled))
        {
            // A cancelled touch is no tap and leaves the last one in place.
            if (touch->m_Phase == TouchPhase::Ended)
                m_LastTap = {touch->m_View, touch->m_Location, timestamp, touch->m_TapCount};
            touch->m_ViewWhileDown.reset();
            std::erase(m_ActiveTouches, touch);
        }
    return changed;
}

std::shared_ptr<Touch> Window::BeginTouch(Point location, double timestamp)
{
    // The batch has one slot, so front() is the new touch, or null when it was refused.
    return SendTouches({{nullptr, TouchPhase::Began, location}}, timestamp).front();
}

void Window::MoveTouch(const std::shared_ptr<Touch>& touch, Point location, double timestamp)
{
    SendTouches({{touch, TouchPhase::Moved, location}}, timestamp);
}

void Window::EndTouch(const std::shared_ptr<Touch>& touch, double timestamp)
{
    // The finger lifts where it last was. A null touch is tolerated: SendTouches skips an input
    // that has no touch and isn't Began.
    SendTouches({{touch, TouchPhase::Ended, touch ? touch->m_Location : Point{}}}, timestamp);
}

void Window::CancelTouch(const std::shared_ptr<Touch>& touch, double timestamp)
{
    SendTouches({{touch, TouchPhase::Cancelled, touch ? touch->m_Location : Point{}}}, timestamp);
}

} // namespace uikit
