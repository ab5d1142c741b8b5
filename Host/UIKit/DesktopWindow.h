#pragma once
// A screen shown in a window of the desktop (SDL2): the frames presented on the screen appear in
// it, and the window's input acts as the device's. The window opens at the screen's size in
// pixels and takes the size of a frame of another size (content in the other orientation);
// resized by the user, it letterboxes the frame. A thread of the window's own puts the frames on
// it, so the frame loop only hands the pixels over (not a copy); a frame the window has not taken
// when the next comes is dropped, not queued, and the window shows at most one frame a refresh
// of its display (the others could not be seen). The left mouse button is finger 0 and the right
// one finger 1, at the point of the frame under the cursor (frame pixels over the screen's
// scale; a press in the bars reaches nothing); the keys reach the text input
// whose keyboard is up; focus in and out make the application active and resign it; closing
// the window stops the main run loop, which is the user leaving the application. Touches and
// keys enter the main run loop as input events. Main thread only, but for the frame counts.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Host/UIKit/Geometry.h"
#include "Host/UIKit/RunLoop.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace uikit
{

class Screen;
class Touch;

// The display a desktop window would open on: DISPLAY, else WAYLAND_DISPLAY; none when
// neither is set (or both are empty).
std::optional<std::string> DesktopDisplayName();

// Where a frame sits in a window: as large as fits with its aspect kept, centred; whole pixels.
struct PixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};
PixelRect LetterboxRect(int32_t frameWidth, int32_t frameHeight, int32_t windowWidth, int32_t windowHeight);
// The frame's pixel under a window pixel (fractional, from the frame's top left); none in the
// bars or for an empty frame.
std::optional<Point> FramePixelAt(const PixelRect& frame, int32_t frameWidth, int32_t frameHeight, Point windowPixel);

class DesktopWindow
{
public:
    // A window the size of the screen in pixels, titled `title`, for the main screen's frames;
    // null, with one line naming the display in `error`, when no window can be opened. One at a
    // time: a second Open fails while the first is open.
    static std::unique_ptr<DesktopWindow> Open(const Screen& screen, const std::string& title, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // The open window that shows this screen, or null.
    static DesktopWindow* Showing(const Screen* screen);

    // Hands a frame (RGBA, rows top first) to the window, which shows it with black bars around
    // it as soon as it can; a frame of a new size first gives the window that size. The window
    // reads the pixels where they are until `Holds` answers false for them: the caller leaves
    // them alone until then.
    void ShowFrame(int32_t width, int32_t height, const uint8_t* rgba);
    // Whether the window still reads those pixels (a frame handed over and not yet shown or
    // dropped); any thread.
    bool Holds(const uint8_t* rgba) const;
    // Lets go of those pixels: a frame not yet taken is dropped, one on its way to the window is
    // waited for. Then the caller may free them.
    void Release(const uint8_t* rgba);
    // Frames on the window, and frames dropped (replaced before the window took them, or not
    // shown); any thread.
    uint64_t ShownFrames() const;
    uint64_t DroppedFrames() const;
    // Waits up to `seconds` until the window has shown that many frames; false when it has not.
    bool WaitUntilShown(uint64_t frames, double seconds) const;

    // Handles the window's pending events; `waitSeconds` waits that long for the first one when
    // none is pending. Returns how many were handled.
    size_t HandleEvents(double waitSeconds = 0.0);
    // Handles the events on a timer of the loop every `intervalSeconds` until the window closes.
    void HandleEventsOn(RunLoop& loop, double intervalSeconds = 1.0 / 120.0);

    const std::string& Title() const { return m_Title; }
    // The screen's size in pixels when the window opened.
    int32_t PixelWidth() const { return m_PixelWidth; }
    int32_t PixelHeight() const { return m_PixelHeight; }
    // The last frame's size (the screen's until a frame comes), which input is measured in.
    int32_t FrameWidth() const { return m_FrameWidth; }
    int32_t FrameHeight() const { return m_FrameHeight; }
    bool CloseRequested() const { return m_CloseRequested; }
    // How long the display shows a frame (the display's refresh, else 1/60 s).
    double RefreshSeconds() const { return m_RefreshSeconds; }

private:
    struct PresentedFrame
    {
        const uint8_t* rgba = nullptr; // the caller's, while the window holds them
        int32_t width = 0;
        int32_t height = 0;
    };

    DesktopWindow(const Screen& screen, SDL_Window* window, std::string title, int32_t width, int32_t height);
    // The window's presenting thread: each frame handed over, until the window closes.
    void PresentFrames();
    bool PutOnWindow(const PresentedFrame& frame);
    void HandleEvent(const SDL_Event& event);
    void HandleButton(uint8_t button, bool down, int32_t x, int32_t y);
    void HandleMotion(int32_t x, int32_t y);
    void HandleClose();
    // The screen point under a window pixel; none in the bars.
    std::optional<Point> ScreenPointAt(int32_t x, int32_t y, bool clampToFrame) const;
    PixelRect FrameRectInWindow() const;

    // What the posted touch events share: the touch of each finger while it is down.
    struct Fingers
    {
        std::array<std::shared_ptr<Touch>, 2> touches;
    };

    const Screen* m_Screen;
    SDL_Window* m_Window;
    std::string m_Title;
    int32_t m_PixelWidth;
    int32_t m_PixelHeight;
    int32_t m_FrameWidth;
    int32_t m_FrameHeight;
    // Which fingers the window has begun (their touches are made when the events run).
    std::array<bool, 2> m_FingerDown{};
    std::shared_ptr<Fingers> m_Fingers = std::make_shared<Fingers>();
    bool m_CloseRequested = false;
    const double m_RefreshSeconds;

    // One lock for the frame handed over and the counts, shared with the presenting thread.
    mutable std::mutex m_FrameMutex;
    mutable std::condition_variable m_FrameChanged;
    PresentedFrame m_PendingFrame;
    bool m_HasPendingFrame = false;
    bool m_StopPresenting = false;
    uint64_t m_ShownFrames = 0;
    uint64_t m_DroppedFrames = 0;
    // The frame the presenting thread is showing (set and cleared under the lock), and its
    // surface over the frame's pixels, kept while the size stays.
    PresentedFrame m_PresentingFrame;
    SDL_Surface* m_FrameSurface = nullptr;
    std::thread m_Presenter;
    RunLoop* m_EventLoop = nullptr;
    RunLoop::TimerId m_EventTimer = 0;
};

} // namespace uikit
