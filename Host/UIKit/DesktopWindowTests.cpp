#include "Host/UIKit/DesktopWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <unistd.h>

#include "Host/UIKit/DesktopTestSupport.h"
#include "Host/UIKit/Screen.h"
#include "Host/UIKit/TextInput.h"
#include "Host/UIKit/TextInputTestSupport.h"
#include "Host/UIKit/Touch.h"
#include "Host/UIKit/Window.h"
#include "Testing/PollUntil.h"

namespace
{
using namespace desktoptest;
using textinputtest::RecordingFieldDelegate;
using uikit::Point;

TEST(DesktopWindowLetterbox, KeepsTheFramesAspectCentred)
{
    struct Case
    {
        int32_t frameWidth, frameHeight, windowWidth, windowHeight;
        uikit::PixelRect expected;
    };
    const Case cases[] = {
        {640, 960, 640, 960, {0, 0, 640, 960}},      // the window of the screen's size
        {640, 960, 1280, 960, {320, 0, 640, 960}},   // wider: bars left and right
        {640, 960, 640, 1200, {0, 120, 640, 960}},   // taller: bars above and below
        {640, 960, 320, 480, {0, 0, 320, 480}},      // smaller, same aspect
        {640, 960, 101, 960, {0, 404, 101, 151}},    // whole pixels, centred
        {3, 1, 1, 1000, {0, 499, 1, 1}},             // never thinner than a pixel
        {640, 960, 0, 960, {0, 0, 0, 0}},            // an empty window shows nothing
        {0, 960, 640, 960, {0, 0, 0, 0}},            // nor does an empty frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(uikit::LetterboxRect(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight), c.expected)
            << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x" << c.windowHeight;
}

TEST(DesktopWindowLetterbox, WindowPixelsMapToFramePixelsAndTheBarsToNothing)
{
    const uikit::PixelRect frame = uikit::LetterboxRect(640, 960, 1280, 1920 / 2);
    struct Case
    {
        Point window;
        std::optional<Point> expected;
    };
    const Case cases[] = {
        {{320, 0}, Point{0, 0}},
        {{420, 200}, Point{100, 200}},
        {{959, 959}, Point{639, 959}},
        {{319, 200}, std::nullopt},
        {{960, 200}, std::nullopt},
        {{500, 960}, std::nullopt},
        {{500, -1}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        const std::optional<Point> pixel = uikit::FramePixelAt(frame, 640, 960, c.window);
        ASSERT_EQ(pixel.has_value(), c.expected.has_value()) << c.window.x << "," << c.window.y;
        if (pixel)
        {
            EXPECT_EQ(*pixel, *c.expected);
        }
    }
    // A window half the frame's size: each window pixel covers two of the frame's.
    EXPECT_EQ(uikit::FramePixelAt({0, 0, 320, 480}, 640, 960, {50, 100}), (Point{100, 200}));
}

// Sets or clears the two display variables for one test, and puts them back.
class DisplayEnvironment
{
public:
    DisplayEnvironment(const char* x11, const char* wayland)
    {
        Keep("DISPLAY", x11);
        Keep("WAYLAND_DISPLAY", wayland);
    }
    ~DisplayEnvironment()
    {
        for (const auto& [name, value] : m_Previous)
            value ? (void)setenv(name.c_str(), value->c_str(), 1) : (void)unsetenv(name.c_str());
    }

private:
    void Keep(const char* name, const char* value)
    {
        const char* previous = std::getenv(name);
        m_Previous.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
        value ? (void)setenv(name, value, 1) : (void)unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Previous;
};

TEST(DesktopWindowDisplay, NamedByDisplayElseByWaylandDisplay)
{
    struct Case
    {
        const char* x11;
        const char* wayland;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {":3", "wayland-0", ":3"},
        {nullptr, "wayland-0", "wayland-0"},
        {"", "wayland-1", "wayland-1"},
        {"", "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases)
    {
        DisplayEnvironment environment(c.x11, c.wayland);
        EXPECT_EQ(uikit::DesktopDisplayName(), c.expected) << (c.x11 ? c.x11 : "(unset)");
    }
}

TEST(DesktopWindowDisplay, OpeningFailsWithOneLineNamingTheDisplay)
{
    const uikit::Screen screen({320, 480}, 2);
    std::string error;
    {
        DisplayEnvironment environment(nullptr, nullptr);
        EXPECT_EQ(uikit::DesktopWindow::Open(screen, "no display", error), nullptr);
        EXPECT_EQ(error, "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    {
        // A display number no server has: the error names it.
        DisplayEnvironment environment(":65000", nullptr);
        EXPECT_EQ(uikit::DesktopWindow::Open(screen, "no server", error), nullptr);
        EXPECT_EQ(error.rfind("cannot open a window on display \":65000\": ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// A view that records what reaches it: phase, location in its coordinates, finger count.
class RecordingView : public uikit::View
{
public:
    using View::View;
    struct Record
    {
        uikit::TouchPhase phase;
        Point location;
        size_t touchesInEvent;
    };
    std::vector<Record> records;

    void TouchesBegan(const uikit::TouchSet& touches, const uikit::Event& event) override { Add(touches, event); }
    void TouchesMoved(const uikit::TouchSet& touches, const uikit::Event& event) override { Add(touches, event); }
    void TouchesEnded(const uikit::TouchSet& touches, const uikit::Event& event) override { Add(touches, event); }
    void TouchesCancelled(const uikit::TouchSet& touches, const uikit::Event& event) override { Add(touches, event); }

private:
    void Add(const uikit::TouchSet& touches, const uikit::Event& event)
    {
        for (const std::shared_ptr<uikit::Touch>& touch : touches)
            records.push_back({touch->Phase(), touch->LocationInView(this), event.AllTouches().size()});
    }
};

// A window of a 320 x 480 screen at scale 2 (640 x 960 pixels) on the test's own display, with a
// key window of the screen's bounds whose one view records the touches.
class DesktopWindowInput : public testing::Test
{
protected:
    std::string Title() const { return "kolvi-desktop-test-" + std::to_string(getpid()); }

    bool OpenWindow()
    {
        std::string error;
        m_Desktop = uikit::DesktopWindow::Open(m_Screen, Title(), error);
        EXPECT_TRUE(m_Desktop) << error;
        if (!m_Desktop)
            return false;
        m_View = std::make_shared<RecordingView>(m_Screen.Bounds());
        m_View->SetMultipleTouchEnabled(true);
        m_Window->AddSubview(m_View);
        m_Window->MakeKeyAndVisible();
        m_WindowId = FindWindow(Title());
        EXPECT_FALSE(m_WindowId.empty());
        return !m_WindowId.empty();
    }

    // Handles the window's events and the run loop's input until the condition holds.
    bool HandleUntil(const std::function<bool()>& done)
    {
        return PollUntil(done,
                         [this] {
                             m_Desktop->HandleEvents(0.05);
                             uikit::RunLoop::Main().RunUntilIdle();
                         },
                         std::chrono::seconds(30));
    }

    // Moves the pointer onto the window and clicks or drags there with xdotool.
    bool Xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        return RunTool(arguments).status == 0;
    }

    std::optional<VirtualDisplay> m_Display;
    uikit::Screen m_Screen{{320, 480}, 2};
    std::shared_ptr<uikit::Window> m_Window = std::make_shared<uikit::Window>(m_Screen.Bounds());
    std::shared_ptr<RecordingView> m_View;
    std::unique_ptr<uikit::DesktopWindow> m_Desktop;
    std::string m_WindowId;
};

TEST_F(DesktopWindowInput, TheLeftButtonIsFingerZeroAtTheScreenPointUnderTheCursor)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(m_Desktop->PixelWidth(), 640);
    EXPECT_EQ(m_Desktop->PixelHeight(), 960);

    ASSERT_TRUE(Xdotool({"mousemove", "--window", m_WindowId, "100", "200", "click", "1"}));
    ASSERT_TRUE(HandleUntil([&] { return m_View->records.size() >= 2; }));
    ASSERT_EQ(m_View->records.size(), 2u);
    EXPECT_EQ(m_View->records[0].phase, uikit::TouchPhase::Began);
    EXPECT_EQ(m_View->records[0].location, (Point{50, 100}));
    EXPECT_EQ(m_View->records[1].phase, uikit::TouchPhase::Ended);
    EXPECT_EQ(m_View->records[1].location, (Point{50, 100}));

    // A drag with the button held moves the finger; the right button is a second finger.
    m_View->records.clear();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m_WindowId, "200", "300", "mousedown", "1", "mousemove", "--window",
                         m_WindowId, "240", "320", "mousedown", "3", "mouseup", "3", "mouseup", "1"}));
    ASSERT_TRUE(HandleUntil([&] {
        return std::count_if(m_View->records.begin(), m_View->records.end(),
                             [](const RecordingView::Record& r) { return r.phase == uikit::TouchPhase::Ended; }) == 2;
    }));
    ASSERT_GE(m_View->records.size(), 5u);
    EXPECT_EQ(m_View->records.front().phase, uikit::TouchPhase::Began);
    EXPECT_EQ(m_View->records.front().location, (Point{100, 150}));
    const auto moved = std::find_if(m_View->records.begin(), m_View->records.end(),
                                    [](const RecordingView::Record& r) { return r.phase == uikit::TouchPhase::Moved; });
    ASSERT_NE(moved, m_View->records.end());
    EXPECT_EQ(m_View->records.back().location, (Point{120, 160}));
    const auto second = std::find_if(m_View->records.begin() + 1, m_View->records.end(),
                                     [](const RecordingView::Record& r) { return r.phase == uikit::TouchPhase::Began; });
    ASSERT_NE(second, m_View->records.end()) << "the right button begins a second finger";
    EXPECT_EQ(second->touchesInEvent, 2u);
    EXPECT_EQ(second->location, (Point{120, 160}));
}

TEST_F(DesktopWindowInput, AResizedWindowLetterboxesAndItsBarsTakeNoClicks)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(Xdotool({"windowsize", "--sync", m_WindowId, "1280", "960"}));
    // In the bar left of the frame: nothing; in the frame, 320 pixels further right: the point.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m_WindowId, "100", "200", "click", "1", "mousemove", "--window",
                         m_WindowId, "420", "200", "click", "1"}));
    ASSERT_TRUE(HandleUntil([&] { return m_View->records.size() >= 2; }));
    ASSERT_EQ(m_View->records.size(), 2u);
    EXPECT_EQ(m_View->records[0].phase, uikit::TouchPhase::Began);
    EXPECT_EQ(m_View->records[0].location, (Point{50, 100}));
    EXPECT_EQ(m_View->records[1].phase, uikit::TouchPhase::Ended);
}

TEST_F(DesktopWindowInput, AResizedWindowShowsTheFrameScaledBetweenBlackBars)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    // The frame's left half red, its right half blue, alpha clear: the window shows no alpha.
    std::vector<uint8_t> frame(640 * 960 * 4, 0);
    for (size_t pixel = 0; pixel < 640 * 960; ++pixel)
        frame[pixel * 4 + (pixel % 640 < 320 ? 0 : 2)] = 0xff;
    // The window lets go of the frame before it goes, however the test ends.
    const std::unique_ptr<const uint8_t, std::function<void(const uint8_t*)>> releaseFrame(
        frame.data(), [this](const uint8_t* rgba) { m_Desktop->Release(rgba); });
    // Half the frame's size in a window twice as wide as that: the frame at half size, centred.
    ASSERT_TRUE(Xdotool({"windowsize", "--sync", m_WindowId, "640", "480"}));
    struct Sample
    {
        int32_t x;
        int32_t y;
        uint8_t rgb[3];
    };
    const Sample samples[] = {
        {80, 240, {0, 0, 0}},      {159, 10, {0, 0, 0}},    {161, 10, {0xff, 0, 0}},   {240, 470, {0xff, 0, 0}},
        {318, 240, {0xff, 0, 0}},  {322, 240, {0, 0, 0xff}}, {478, 10, {0, 0, 0xff}}, {481, 240, {0, 0, 0}},
        {600, 470, {0, 0, 0}},
    };
    std::string error;
    std::optional<ScreenImage> shot;
    const auto showsTheSamples = [&] {
        if (!shot || shot->width != 640 || shot->height != 480)
            return false;
        for (const Sample& sample : samples)
            if (!std::equal(sample.rgb, sample.rgb + 3, &shot->rgb[(size_t(sample.y) * 640 + sample.x) * 3]))
                return false;
        return true;
    };
    // The window learns its new size from its events; each pass shows the frame again.
    ASSERT_TRUE(PollUntil(showsTheSamples,
                          [&] {
                              m_Desktop->HandleEvents(0.05);
                              const uint64_t shown = m_Desktop->ShownFrames();
                              m_Desktop->ShowFrame(640, 960, frame.data());
                              if (m_Desktop->WaitUntilShown(shown + 1, 30))
                                  shot = CaptureWindow(Title(), error);
                          },
                          std::chrono::seconds(30)))
        << error;
}

TEST_F(DesktopWindowInput, KeysReachTheTextInputWhoseKeyboardIsUp)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    uikit::TextField field;
    RecordingFieldDelegate delegate;
    field.SetDelegate(&delegate);
    ASSERT_TRUE(field.BecomeFirstResponder());

    // The keys go where the pointer is, as on a desktop without a window manager.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", m_WindowId, "10", "10"}));
    ASSERT_TRUE(Xdotool({"type", "abc"}));
    ASSERT_TRUE(Xdotool({"key", "BackSpace", "Return"}));
    ASSERT_TRUE(HandleUntil([&] { return delegate.returns > 0; }));
    EXPECT_EQ(field.Text().Units(), u"ab");
    EXPECT_EQ(delegate.returns, 1);
    const std::vector<RecordingFieldDelegate::Change> expected = {
        {0, 0, u"a"}, {1, 0, u"b"}, {2, 0, u"c"}, {2, 1, u""}};
    EXPECT_EQ(delegate.changes, expected);

    // Without a text input that is up, typing reaches nothing.
    ASSERT_TRUE(field.ResignFirstResponder());
    ASSERT_TRUE(Xdotool({"type", "zz"}));
    m_Desktop->HandleEvents(0.5);
    uikit::RunLoop::Main().RunUntilIdle();
    EXPECT_EQ(field.Text().Units(), u"ab");
}

TEST_F(DesktopWindowInput, TheInputMethodsCompositionIsTheMarkedTextOfTheInputWhoseKeyboardIsUp)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    uikit::TextField field;
    ASSERT_TRUE(field.BecomeFirstResponder());

    // What an input method sends while composing; no input method runs on the test's display.
    const auto compose = [](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTEDITING;
        SDL_strlcpy(event.edit.text, text, sizeof(event.edit.text));
        event.edit.start = int32_t(SDL_strlen(text));
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    compose("zh\xC5\x8D");
    ASSERT_TRUE(HandleUntil([&] { return !field.MarkedText().Units().empty(); }));
    EXPECT_EQ(field.MarkedText().Units(), u"zh\u014D");
    EXPECT_EQ(field.Text().Units(), u"");
    compose("");
    ASSERT_TRUE(HandleUntil([&] { return field.MarkedText().Units().empty(); })) << "abandoned";
}

TEST_F(DesktopWindowInput, TheWindowManagersCloseRequestStopsTheMainRunLoop)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    ASSERT_TRUE(RequestWindowClose(m_WindowId));
    ASSERT_TRUE(HandleUntil([&] { return m_Desktop->CloseRequested(); }));
    // The stop was asked for before the loop ran, so the loop returns at once.
    const auto start = std::chrono::steady_clock::now();
    uikit::RunLoop::Main().RunFor(60);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
}

TEST_F(DesktopWindowInput, OneWindowAtATimeShowsItsScreen)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    ASSERT_TRUE(OpenWindow());
    EXPECT_EQ(uikit::DesktopWindow::Showing(&m_Screen), m_Desktop.get());
    const uikit::Screen other({10, 10}, 1);
    EXPECT_EQ(uikit::DesktopWindow::Showing(&other), nullptr);
    std::string error;
    EXPECT_EQ(uikit::DesktopWindow::Open(other, "second", error), nullptr);
    EXPECT_NE(error.find("a window is open already"), std::string::npos) << error;
    m_Desktop.reset();
    EXPECT_EQ(uikit::DesktopWindow::Showing(&m_Screen), nullptr);
}

} // namespace
