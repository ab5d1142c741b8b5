#include "Host/UIKit/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <cstdlib>

#include "Host/UIKit/Application.h"
#include "Host/UIKit/PlatformString.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/TextInput.h"
#include "Host/UIKit/Touch.h"
#include "Host/UIKit/Window.h"

namespace uikit
{
namespace
{
DesktopWindow* g_OpenDesktopWindow = nullptr;

std::optional<std::string> NonEmptyEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

int32_t ScreenPixels(double points, double scale)
{
    return static_cast<int32_t>(std::lround(points * scale));
}

// The finger a mouse button stands for, or none.
std::optional<size_t> FingerOfButton(uint8_t button)
{
    if (button == SDL_BUTTON_LEFT)
        return 0;
    if (button == SDL_BUTTON_RIGHT)
        return 1;
    return std::nullopt;
}

// The window that takes the screen's touches: the one assigned to it, else the key window.
Window* TouchTargetWindow(const Screen* screen)
{
    if (const std::shared_ptr<Screen> listed = Screen::Find(screen); listed && listed->AssignedWindow())
        return listed->AssignedWindow();
    return Window::KeyWindow();
}

// How long the display the window opened on shows a frame; a display that does not say is taken
// to refresh 60 times a second, as the display link assumes.
double DisplayRefreshSeconds(SDL_Window* window)
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

void PostToFirstResponder(std::function<void(TextInputView&)> key)
{
    RunLoop::Main().PostInputEvent([key = std::move(key)] {
        if (TextInputView* input = TextInputView::FirstResponder())
            key(*input);
    });
}
} // namespace

std::optional<std::string> DesktopDisplayName()
{
    if (std::optional<std::string> x11 = NonEmptyEnvironment("DISPLAY"))
        return x11;
    return NonEmptyEnvironment("WAYLAND_DISPLAY");
}

PixelRect LetterboxRect(int32_t frameWidth, int32_t frameHeight, int32_t windowWidth, int32_t windowHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    // Compared in 64 bits: which side fills the window decides the other.
    const int64_t wideness = int64_t(windowWidth) * frameHeight - int64_t(frameWidth) * windowHeight;
    PixelRect rect;
    if (wideness >= 0)
    {
        rect.height = windowHeight;
        rect.width = static_cast<int32_t>(int64_t(frameWidth) * windowHeight / frameHeight);
    }
    else
    {
        rect.width = windowWidth;
        rect.height = static_cast<int32_t>(int64_t(frameHeight) * windowWidth / frameWidth);
    }
    rect.width = std::max(rect.width, 1);
    rect.height = std::max(rect.height, 1);
    rect.x = (windowWidth - rect.width) / 2;
    rect.y = (windowHeight - rect.height) / 2;
    return rect;
}

std::optional<Point> FramePixelAt(const PixelRect& frame, int32_t frameWidth, int32_t frameHeight, Point windowPixel)
{
    if (frame.width <= 0 || frame.height <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return std::nullopt;
    const double x = windowPixel.x - frame.x;
    const double y = windowPixel.y - frame.y;
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return std::nullopt;
    return Point{x * frameWidth / frame.width, y * frameHeight / frame.height};
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const Screen& screen, const std::string& title, std::string& error)
{
    const std::optional<std::string> display = DesktopDisplayName();
    if (!display)
    {
        error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (g_OpenDesktopWindow)
    {
        error = "cannot open a window on display \"" + *display + "\": a window is open already";
        return nullptr;
    }
    const int32_t width = ScreenPixels(screen.Bounds().size.width, screen.Scale());
    const int32_t height = ScreenPixels(screen.Bounds().size.height, screen.Scale());
    if (width <= 0 || height <= 0)
    {
        error = "cannot open a window on display \"" + *display + "\": the screen has no pixels";
        return nullptr;
    }
    // The program keeps its own termination signals; a click that focuses the window also touches.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window surface is the window system's own memory: no renderer and so no second GL
    // context, which would become current on the thread the engine renders on.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The window system the display names and no other (SDL would fall back to an off-screen
    // driver, which shows nothing); a driver named in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, NonEmptyEnvironment("DISPLAY") ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = "cannot open a window on display \"" + *display + "\": " + SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window)
    {
        error = "cannot open a window on display \"" + *display + "\": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_StartTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(screen, window, title, width, height));
}

DesktopWindow::DesktopWindow(const Screen& screen, SDL_Window* window, std::string title, int32_t width, int32_t height)
    : m_Screen(&screen), m_Window(window), m_Title(std::move(title)), m_PixelWidth(width), m_PixelHeight(height),
      m_FrameWidth(width), m_FrameHeight(height), m_RefreshSeconds(DisplayRefreshSeconds(window))
{
    g_OpenDesktopWindow = this;
    m_Presenter = std::thread([this] { PresentFrames(); });
}

DesktopWindow::~DesktopWindow()
{
    if (m_EventLoop)
        m_EventLoop->Cancel(m_EventTimer);
    g_OpenDesktopWindow = nullptr;
    {
        std::lock_guard lock(m_FrameMutex);
        m_StopPresenting = true;
    }
    m_FrameChanged.notify_all();
    m_Presenter.join();
    if (m_FrameSurface)
        SDL_FreeSurface(m_FrameSurface);
    SDL_StopTextInput();
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

DesktopWindow* DesktopWindow::Showing(const Screen* screen)
{
    return g_OpenDesktopWindow && g_OpenDesktopWindow->m_Screen == screen ? g_OpenDesktopWindow : nullptr;
}

void DesktopWindow::ShowFrame(int32_t width, int32_t height, const uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba)
        return;
    if (width != m_FrameWidth || height != m_FrameHeight)
    {
        // The content turned (a landscape interface on a portrait screen) or the screen changed:
        // the window takes the frame's size; a size the user gives it later is letterboxed.
        m_FrameWidth = width;
        m_FrameHeight = height;
        SDL_SetWindowSize(m_Window, width, height);
    }
    bool replaced = false;
    {
        std::lock_guard lock(m_FrameMutex);
        // A frame the window has not taken yet gives way to this one: frames are dropped, never
        // queued, so a slow window cannot hold the frame loop back.
        replaced = m_PendingFrame.rgba != nullptr;
        if (replaced)
            ++m_DroppedFrames;
        m_PendingFrame = {rgba, width, height};
    }
    // A presenting thread that had a frame waiting is awake or waits for the next refresh; only
    // one that waited for a frame needs waking.
    if (!replaced)
        m_FrameChanged.notify_all();
}

bool DesktopWindow::Holds(const uint8_t* rgba) const
{
    std::lock_guard lock(m_FrameMutex);
    return rgba && (m_PendingFrame.rgba == rgba || m_PresentingFrame.rgba == rgba);
}

uint64_t DesktopWindow::ShownFrames() const
{
    std::lock_guard lock(m_FrameMutex);
    return m_ShownFrames;
}

uint64_t DesktopWindow::DroppedFrames() const
{
    std::lock_guard lock(m_FrameMutex);
    return m_DroppedFrames;
}

bool DesktopWindow::WaitUntilShown(uint64_t frames, double seconds) const
{
    std::unique_lock lock(m_FrameMutex);
    return m_FrameChanged.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_ShownFrames >= frames; });
}

void DesktopWindow::Release(const uint8_t* rgba)
{
    std::unique_lock lock(m_FrameMutex);
    if (!rgba)
        return;
    if (m_PendingFrame.rgba == rgba)
    {
        m_PendingFrame = {};
        ++m_DroppedFrames;
    }
    m_FrameChanged.wait(lock, [&] { return m_PresentingFrame.rgba != rgba; });
}

void DesktopWindow::PresentFrames()
{
    using Clock = std::chrono::steady_clock;
    const auto refresh = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_RefreshSeconds));
    Clock::time_point due{};
    std::unique_lock lock(m_FrameMutex);
    for (;;)
    {
        m_FrameChanged.wait(lock, [this] { return m_PendingFrame.rgba || m_StopPresenting; });
        // The display shows one frame a refresh: a frame replaced before the next one could never
        // be seen, so it is dropped here rather than put on the window.
        m_FrameChanged.wait_until(lock, due, [this] { return m_StopPresenting; });
        if (m_StopPresenting)
            return;
        if (!m_PendingFrame.rgba)
            continue; // let go of while waiting
        // On the refreshes' beat; a frame that comes a beat late starts it anew.
        const Clock::time_point taken = Clock::now();
        due = taken - due < refresh ? due + refresh : taken + refresh;
        m_PresentingFrame = std::exchange(m_PendingFrame, {});
        lock.unlock();
        const bool shown = PutOnWindow(m_PresentingFrame);
        lock.lock();
        m_PresentingFrame = {};
        ++(shown ? m_ShownFrames : m_DroppedFrames);
        m_FrameChanged.notify_all();
    }
}

bool DesktopWindow::PutOnWindow(const PresentedFrame& presented)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_Window);
    if (!target)
        return false;
    const int32_t width = presented.width;
    const int32_t height = presented.height;
    if (!m_FrameSurface || m_FrameSurface->w != width || m_FrameSurface->h != height)
    {
        if (m_FrameSurface)
            SDL_FreeSurface(m_FrameSurface);
        // Rows of 4 bytes a pixel over the frame's own storage, which the surface only reads. The
        // frame replaces what is there, so its alpha byte is read as padding: no blend, and the
        // blit moves the colour bytes without unpacking an alpha it would drop.
        m_FrameSurface = SDL_CreateRGBSurfaceWithFormatFrom(nullptr, width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_XBGR8888);
        if (!m_FrameSurface)
            return false;
    }
    m_FrameSurface->pixels = const_cast<uint8_t*>(presented.rgba);

    const PixelRect frame = LetterboxRect(width, height, target->w, target->h);
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    // The bars: left and right of the frame, or above and below it.
    const SDL_Rect bars[] = {
        {0, 0, frame.x, target->h},
        {frame.x + frame.width, 0, target->w - frame.x - frame.width, target->h},
        {0, 0, target->w, frame.y},
        {0, frame.y + frame.height, target->w, target->h - frame.y - frame.height},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(target, &bar, black);
    SDL_Rect destination{frame.x, frame.y, frame.width, frame.height};
    const int blitted = frame.width == width && frame.height == height
                            ? SDL_BlitSurface(m_FrameSurface, nullptr, target, &destination)
                            : SDL_BlitScaled(m_FrameSurface, nullptr, target, &destination);
    return blitted == 0 && SDL_UpdateWindowSurface(m_Window) == 0;
}

size_t DesktopWindow::HandleEvents(double waitSeconds)
{
    size_t handled = 0;
    SDL_Event event;
    if (waitSeconds > 0.0)
    {
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(waitSeconds * 1000.0))))
            return 0;
        HandleEvent(event);
        ++handled;
    }
    while (SDL_PollEvent(&event))
    {
        HandleEvent(event);
        ++handled;
    }
    return handled;
}

void DesktopWindow::HandleEventsOn(RunLoop& loop, double intervalSeconds)
{
    if (m_EventLoop)
        m_EventLoop->Cancel(m_EventTimer);
    m_EventLoop = &loop;
    m_EventTimer = loop.ScheduleTimer(intervalSeconds, [this] { HandleEvents(); });
}

void DesktopWindow::HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID)
            HandleButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            HandleMotion(event.motion.x, event.motion.y);
        break;
    case SDL_TEXTINPUT:
        if (std::optional<String> text = String::FromUTF8(event.text.text); text && !text->Units().empty())
            PostToFirstResponder([text = std::move(*text)](TextInputView& input) { input.Type(text); });
        break;
    case SDL_TEXTEDITING:
        // The input method's composition so far (empty once it is committed or abandoned).
        if (std::optional<String> text = String::FromUTF8(event.edit.text))
            PostToFirstResponder([text = std::move(*text)](TextInputView& input) { input.SetMarkedText(text); });
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_BACKSPACE)
            PostToFirstResponder([](TextInputView& input) { input.DeleteBackward(); });
        else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
            PostToFirstResponder([](TextInputView& input) { input.PressReturn(); });
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            if (Application* application = Application::Shared())
                application->BecomeActive();
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            if (Application* application = Application::Shared())
                application->ResignActive();
        }
        else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        {
            HandleClose();
        }
        break;
    case SDL_QUIT:
        HandleClose();
        break;
    default:
        break;
    }
}

void DesktopWindow::HandleClose()
{
    if (m_CloseRequested)
        return;
    m_CloseRequested = true;
    // Leaving the main run loop is the user leaving: the application resigns, goes to the
    // background and terminates, as on a termination signal.
    RunLoop::Main().Stop();
}

PixelRect DesktopWindow::FrameRectInWindow() const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    return LetterboxRect(m_FrameWidth, m_FrameHeight, width, height);
}

std::optional<Point> DesktopWindow::ScreenPointAt(int32_t x, int32_t y, bool clampToFrame) const
{
    const PixelRect frame = FrameRectInWindow();
    Point pixel{double(x), double(y)};
    if (clampToFrame)
        pixel = {std::clamp(pixel.x, double(frame.x), double(frame.x + frame.width - 1)),
                 std::clamp(pixel.y, double(frame.y), double(frame.y + frame.height - 1))};
    const std::optional<Point> framePixel = FramePixelAt(frame, m_FrameWidth, m_FrameHeight, pixel);
    if (!framePixel)
        return std::nullopt;
    const double scale = m_Screen->Scale();
    return Point{framePixel->x / scale, framePixel->y / scale};
}

void DesktopWindow::HandleButton(uint8_t button, bool down, int32_t x, int32_t y)
{
    const std::optional<size_t> finger = FingerOfButton(button);
    if (!finger || m_FingerDown[*finger] == down)
        return;
    // A press in the bars begins nothing. A release ends the finger where it last moved to (the
    // window reports the motion before the release).
    std::optional<Point> point;
    if (down && !(point = ScreenPointAt(x, y, false)))
        return;
    m_FingerDown[*finger] = down;
    const double timestamp = RunLoop::Main().Now();
    RunLoop::Main().PostInputEvent([fingers = m_Fingers, index = *finger, point, timestamp, screen = m_Screen] {
        std::shared_ptr<Touch>& touch = fingers->touches[index];
        Window* window = TouchTargetWindow(screen);
        if (point)
            touch = window ? window->BeginTouch(*point, timestamp) : nullptr;
        else if (touch && window)
            window->EndTouch(touch, timestamp);
        if (!point)
            touch = nullptr;
    });
}

void DesktopWindow::HandleMotion(int32_t x, int32_t y)
{
    if (!m_FingerDown[0] && !m_FingerDown[1])
        return;
    const std::optional<Point> point = ScreenPointAt(x, y, true);
    if (!point)
        return;
    const double timestamp = RunLoop::Main().Now();
    RunLoop::Main().PostInputEvent([fingers = m_Fingers, location = *point, timestamp, screen = m_Screen] {
        Window* window = TouchTargetWindow(screen);
        if (!window)
            return;
        for (const std::shared_ptr<Touch>& touch : fingers->touches)
            if (touch)
                window->MoveTouch(touch, location, timestamp);
    });
}

} // namespace uikit
