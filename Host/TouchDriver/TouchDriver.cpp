/*
 * Plays queued taps and drags into a window as touches, one gesture at a time. Tap and Drag just
 * add to the queue; each Step then advances the front gesture by one stage, so Step has to be
 * called repeatedly for a touch to begin, move and end. WidgetCentre supplies window points to aim
 * at.
 */
#include "Host/TouchDriver/TouchDriver.h"

#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/ScriptTypes.h"

void TouchDriver::Tap(uikit::Point point, int heldFrames)
{
    m_Gestures.push_back({point, point, 0, heldFrames < 1 ? 1 : heldFrames, 0});
}

void TouchDriver::Drag(uikit::Point from, uikit::Point to, int moves)
{
    const int count = moves < 1 ? 1 : moves;
    // Held one step longer than it moves: 4 moves take 6 steps, one to begin, four to move and one
    // to end.
    m_Gestures.push_back({from, to, count, count + 1, 0});
}

void TouchDriver::Step(double timestamp)
{
    if (m_Gestures.empty())
        return;
    Gesture& gesture = m_Gestures.front();
    const int step = gesture.stepsTaken++;
    if (step == 0)
    {
        m_Touch = m_Window.BeginTouch(gesture.from, timestamp);
        return;
    }
    if (step <= gesture.moves)
    {
        // Step runs from 1 to moves, so the last move lands on the target. A tap has no moves and
        // never divides here.
        const double t = double(step) / gesture.moves;
        m_Window.MoveTouch(m_Touch, {gesture.from.x + (gesture.to.x - gesture.from.x) * t,
                                     gesture.from.y + (gesture.to.y - gesture.from.y) * t},
                           timestamp);
    }
    if (step >= gesture.heldFrames)
    {
        m_Window.EndTouch(m_Touch, timestamp);
        m_Touch.reset();
        // Last, since gesture refers to the element removed.
        m_Gestures.pop_front();
    }
}

std::optional<uikit::Point> TouchDriver::WidgetCentre(const std::string& path) const
{
    const sr::Ref<KolviEngine::GameObject> widget = KolviEngine::GameObject::Find(sr::String::FromUtf8(path).Get());
    return WidgetCentre(widget.Get());
}

std::optional<uikit::Point> TouchDriver::WidgetCentre(KolviEngine::GameObject* widget) const
{
    // A path's deeper parts are found among inactive children too.
    if (!widget || !widget->get_activeInHierarchy())
        return std::nullopt;
    const sr::Ref<KolviEngine::RectTransform> rect = sr::As<KolviEngine::RectTransform>(widget->get_transform().Get());
    if (!rect)
        return std::nullopt;
    // An overlay canvas places its widgets in screen pixels, y up from the lower left; the
    // window's points run down from the upper left.
    const KolviEngine::Rect local = rect->get_rect();
    const KolviEngine::Vector3 centre =
        rect->TransformPoint(local.x + local.width / 2, local.y + local.height / 2, 0);
    const uikit::Rect bounds = m_Window.Bounds();
    const double screenWidth = KolviEngine::Screen::get_width(), screenHeight = KolviEngine::Screen::get_height();
    // Also keeps the scaling below from dividing by zero. On a screen 600 high and a window 300
    // high, a centre at y 150 becomes 300 - 75 = 225.
    if (screenWidth <= 0 || screenHeight <= 0)
        return std::nullopt;
    return uikit::Point{centre.x * bounds.size.width / screenWidth,
                        bounds.size.height - centre.y * bounds.size.height / screenHeight};
}
