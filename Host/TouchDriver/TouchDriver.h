#pragma once
// Test support: taps and drags through a window's touch path, as a finger would, one step a frame.
// A gesture begins on the frame it is stepped first, moves on the frames after and ends once it
// was held; gestures queued together run one after the other. Main thread only.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Host/UIKit/Window.h"

namespace KolviEngine
{
class GameObject;
}

class TouchDriver
{
public:
    explicit TouchDriver(uikit::Window& window) : m_Window(window) {}

    // A touch at the window point, lifted `heldFrames` frames after it began.
    void Tap(uikit::Point point, int heldFrames = 2);
    // A touch from one point to the other in `moves` equal moves, one a frame, lifted the frame after.
    void Drag(uikit::Point from, uikit::Point to, int moves);
    // Runs the current gesture's step of this frame.
    void Step(double timestamp);
    bool Idle() const { return m_Gestures.empty(); }

    // The centre of the widget at the path (as `GameObject.Find` takes it) on an overlay canvas,
    // in the window's points; none when no such widget with a rectangle is active.
    std::optional<uikit::Point> WidgetCentre(const std::string& path) const;
    // The same of the widget itself (one of same-named siblings, which a path cannot tell apart).
    std::optional<uikit::Point> WidgetCentre(KolviEngine::GameObject* widget) const;

private:
    struct Gesture
    {
        uikit::Point from, to;
        int moves = 0;
        int heldFrames = 0;
        int stepsTaken = 0;
    };

    uikit::Window& m_Window;
    std::deque<Gesture> m_Gestures;
    std::shared_ptr<uikit::Touch> m_Touch;
};
