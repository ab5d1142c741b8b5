#pragma once
// One finger on the screen and the event that carries a batch of touch changes. A touch is one
// object from the moment it begins to the moment it ends or is cancelled; its phase, location
// and time change as the finger moves. Locations are kept in window coordinates and converted to
// a view's on request.
#include <cstdint>
#include <memory>
#include <vector>

#include "Host/UIKit/Geometry.h"

namespace uikit
{

class View;

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Cancelled,
};

class Touch
{
public:
    TouchPhase Phase() const { return m_Phase; }
    // Seconds, on the clock of whoever delivers the touches.
    double Timestamp() const { return m_Timestamp; }
    // 1 for a single tap; one more for each quick tap at the same place that came before.
    int32_t TapCount() const { return m_TapCount; }
    // The view the touch began in; it receives every change of the touch.
    View* GetView() const { return m_View; }
    // Location in the coordinates of `view`; in window coordinates for a null view.
    Point LocationInView(const View* view) const;
    Point PreviousLocationInView(const View* view) const;

private:
    friend class Window;
    TouchPhase m_Phase = TouchPhase::Began;
    double m_Timestamp = 0.0;
    int32_t m_TapCount = 1;
    View* m_View = nullptr;
    // Keeps the view alive while the touch is down, even when it leaves the view tree.
    std::shared_ptr<View> m_ViewWhileDown;
    Point m_Location;
    Point m_PreviousLocation;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Event
{
public:
    double Timestamp() const { return m_Timestamp; }
    // Every touch of the window that is down, with the ones of this event that just ended.
    const TouchSet& AllTouches() const { return m_AllTouches; }

private:
    friend class Window;
    double m_Timestamp = 0.0;
    TouchSet m_AllTouches;
};

} // namespace uikit
