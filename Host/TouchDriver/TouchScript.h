#pragma once
// A touch script the player replays through the touch driver (kolvi-player -touches <file>): one
// gesture a line, started on a drawn frame, in the window's points (y down from the upper left):
//   at <frame> tap <x> <y> [<held frames>]
//   at <frame> drag <x1> <y1> <x2> <y2> <moves>
// Blank lines and lines starting with '#' are skipped. Gestures due on the same frame, or before
// the one running ended, run one after the other in the script's order. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Host/TouchDriver/TouchDriver.h"

struct TouchScriptGesture
{
    uint64_t frame = 0;
    bool drag = false;
    uikit::Point from, to;
    // A tap's held frames, a drag's moves.
    int count = 0;
};

struct TouchScript
{
    // In the order of their frames (a stable order: equal frames keep the script's order).
    std::vector<TouchScriptGesture> gestures;
    // "line <n>: <reason>" for the first bad line; nothing else is then valid.
    std::string error;
};

// At most this many bytes of script and this many gestures are read; a frame runs to 10^9, a
// point's coordinates to 10^6 either way, a tap's held frames and a drag's moves to 10000.
constexpr size_t kMaxTouchScriptBytes = 1 << 20;
constexpr size_t kMaxTouchScriptGestures = 10000;

TouchScript ParseTouchScript(const std::string& text);
// The file's script, or the error of reading it ("cannot read <path>", too large) or of its text.
TouchScript ReadTouchScript(const std::string& path);

// Replays a script: each drawn frame queues the gestures due by then and steps the driver.
class TouchScriptPlayer
{
public:
    explicit TouchScriptPlayer(TouchScript script) : m_Script(std::move(script)) {}
    // A gesture pressed as the run goes: it runs on its frame after every gesture before it, and
    // one due on a frame already stepped runs on the next step.
    void Add(const TouchScriptGesture& gesture) { m_Script.gestures.push_back(gesture); }
    // The drawn frame's number (from 1) and its time stamp; the window is the shell's.
    void Step(uikit::Window& window, uint64_t drawnFrame, double timestamp);
    // Every gesture queued and ended.
    bool Done() const { return m_Next == m_Script.gestures.size() && (!m_Driver || m_Driver->Idle()); }

private:
    TouchScript m_Script;
    size_t m_Next = 0;
    std::optional<TouchDriver> m_Driver;
};
