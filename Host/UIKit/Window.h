#pragma once
// The window: the root of a view tree, the home of the root view controller, the place where
// touches enter (hit-tested to the view they began in) and where interface rotation is carried
// out on the root view controller. Hidden until made key and visible.
#include <memory>
#include <vector>

#include "Host/UIKit/View.h"
#include "Host/UIKit/ViewController.h"

namespace uikit
{

class Window : public View
{
public:
    explicit Window(Rect frame);
    ~Window() override;

    // The controller's view fills the window; while the window is visible the old root gets the
    // disappear callbacks and the new one the appear callbacks.
    void SetRootViewController(std::shared_ptr<ViewController> controller);
    ViewController* RootViewController() const { return m_RootViewController.get(); }

    void MakeKeyAndVisible();
    bool IsKeyWindow() const { return KeyWindow() == this; }
    static Window* KeyWindow();

    // The interface orientation of the window's content: landscape right for a wide window, else
    // portrait, until a root controller or a rotation sets it.
    InterfaceOrientation GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    enum class RotationPath
    {
        SizeTransition, // ViewWillTransitionToSize with a coordinator
        WillDidRotate,  // WillRotateToInterfaceOrientation, then DidRotateFromInterfaceOrientation
    };
    void SetRotationPath(RotationPath path) { m_RotationPath = path; }
    // Rotates the content when the root controller autorotates and supports `to`: the window
    // and the root view take the rotated size and are laid out between the callbacks of the
    // chosen path. False when nothing rotated.
    bool RotateToInterfaceOrientation(InterfaceOrientation to, double duration = 0.3);

    // One change of a finger: a new one (no touch) begins at a location; a known one moves,
    // stays, ends or is cancelled.
    struct TouchInput
    {
        std::shared_ptr<Touch> touch;
        TouchPhase phase = TouchPhase::Began;
        Point location; // window coordinates
    };
    // Delivers a batch of changes as one event: to each touch's view, the began touches first,
    // then the moved, ended and cancelled ones. Returns the touch of each input in input order;
    // null where an input was not delivered (outside every view, a second finger on a view
    // without multiple touch, a finger where an exclusive-touch view forbids it, a touch that is
    // not down in this window).
    TouchSet SendTouches(const std::vector<TouchInput>& inputs, double timestamp);
    std::shared_ptr<Touch> BeginTouch(Point location, double timestamp);
    void MoveTouch(const std::shared_ptr<Touch>& touch, Point location, double timestamp);
    void EndTouch(const std::shared_ptr<Touch>& touch, double timestamp);
    void CancelTouch(const std::shared_ptr<Touch>& touch, double timestamp);

    // A tap that begins this soon after and this near the previous one's end counts on from it.
    static constexpr double kMultipleTapSeconds = 0.35;
    static constexpr double kMultipleTapDistance = 10.0;

private:
    struct LastTap
    {
        const View* view = nullptr; // compared only, never followed
        Point location;
        double timestamp = 0.0;
        int32_t tapCount = 0;
    };

    std::shared_ptr<Touch> BeginNewTouch(Point location, double timestamp);
    void ApplyOrientation(InterfaceOrientation orientation);

    std::shared_ptr<ViewController> m_RootViewController;
    InterfaceOrientation m_InterfaceOrientation;
    RotationPath m_RotationPath = RotationPath::SizeTransition;
    TouchSet m_ActiveTouches;
    LastTap m_LastTap;
};

// The rotation from one interface orientation to another, in exact quarter turns (portrait 0,
// landscape right a quarter turn, upside down a half, landscape left minus a quarter).
AffineTransform RotationBetweenOrientations(InterfaceOrientation from, InterfaceOrientation to);

} // namespace uikit
