// The player in a desktop window, on the test's own virtual display: the program's window
// choice, the frames on the window, a click reaching the engine's touches and mouse, keys
// reaching the on-screen keyboard and the window's close button ending the run through the
// life cycle. The in-process runs happen in a child (a death test), one shell a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/PlayerProcessTestSupport.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/UIKit/DesktopTestSupport.h"
#include "Host/UIKit/DesktopWindow.h"
#include "Host/UIKit/PlatformString.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
using namespace desktoptest;

constexpr const char* kPlayerWindowTitle = "kolvi-player";
constexpr int kWindowFrameLimit = 900;

size_t OccurrencesOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(KolviPlayerWindowChoice, WindowWithoutADisplayIsOneLineNamingItAndStatusOne)
{
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt,
         "kolvi-player: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
        {":65000", "kolvi-player: cannot open a window on display \":65000\": "},
    };
    for (const auto& [display, line] : cases)
    {
        PlayerProcess player({"-window", "-frames", "2"}, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}});
        EXPECT_EQ(player.Finish(), 1) << player.Output();
        EXPECT_EQ(player.Output().rfind(line, 0), 0u) << player.Output();
        EXPECT_EQ(OccurrencesOf(player.Output(), "\n"), 1u) << player.Output();
    }
}

TEST(KolviPlayerWindowChoice, NoDisplayAndNoChoiceRunsHeadless)
{
    PlayerProcess player({"-frames", "2"}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(player.Finish(), 0) << player.Output();
    EXPECT_EQ(player.Output().find("window"), std::string::npos) << player.Output();
    EXPECT_NE(player.Output().find("Frames: 2 "), std::string::npos) << player.Output();
}

class KolviPlayerWindowTest : public testing::Test
{
protected:
    std::optional<VirtualDisplay> m_Display;
};

TEST_F(KolviPlayerWindowTest, WindowRunsItsFramesAndExitsZero)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    PlayerProcess player({"-window", "-frames", "60"});
    EXPECT_EQ(player.Finish(), 0) << player.Output();
    EXPECT_NE(player.Output().find("Frames: 60 "), std::string::npos) << player.Output();
}

TEST_F(KolviPlayerWindowTest, TheCloseButtonResignsGoesToTheBackgroundAndTerminates)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    PlayerProcess player({"-window"});
    ASSERT_TRUE(player.ReadUntil("-> applicationDidBecomeActive()")) << player.Output();
    const std::string window = FindWindow(kPlayerWindowTitle);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(RequestWindowClose(window));
    EXPECT_EQ(player.Finish(), 0) << player.Output();
    const std::string& output = player.Output();
    const size_t resign = output.find("-> applicationWillResignActive()");
    const size_t background = output.find("-> applicationDidEnterBackground()");
    const size_t terminate = output.find("-> applicationWillTerminate()");
    ASSERT_NE(resign, std::string::npos) << output;
    EXPECT_LT(resign, background) << output;
    EXPECT_LT(background, terminate) << output;
    EXPECT_NE(terminate, std::string::npos) << output;
    EXPECT_EQ(OccurrencesOf(output, "-> applicationWillTerminate()"), 1u) << output;
}

// In the child: the demo in a window of a 320 x 480 screen at scale 2, with a step that runs after
// every drawn frame until it answers done (or the frame limit passes); the child exits 0 when the
// step finished and its check held. What the step saw goes to standard error.
using WindowStep = std::function<bool(uikit::DesktopWindow& window, uint64_t frame)>;
[[noreturn]] void RunDemoInAWindow(const WindowStep& step, const std::function<bool()>& check)
{
    uikit::Screen::SetMain({320, 480}, 2);
    std::string error;
    std::unique_ptr<uikit::DesktopWindow> window = uikit::DesktopWindow::Open(uikit::Screen::Main(), kPlayerWindowTitle, error);
    if (!window)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(2);
    }
    window->HandleEventsOn(uikit::RunLoop::Main());
    bool finished = false;
    uint64_t drawn = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (report.drawn && !finished)
            finished = step(*window, ++drawn);
        if (finished || report.frame >= kWindowFrameLimit)
            uikit::RunLoop::Main().Stop();
    });
    const std::optional<int> status = RunDemoBundleInProcess();
    SetDisplayLinkFrameObserver(nullptr);
    const bool checked = check();
    window.reset();
    std::_Exit(!status || *status != 0 ? 3 : !finished ? 4 : checked ? 0 : 5);
}

EAGLPresentedImage MainLayerImage()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
}

TEST_F(KolviPlayerWindowTest, TheWindowIsTheScreensSizeAndShowsWhatTheLayerPresented)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    std::string seen = "nothing";
    bool same = false;
    // The demo's interface is landscape, so its frames are the screen's size turned, and so is the
    // window once the first one came; a frame later the window shows what the layer presented.
    const WindowStep step = [&](uikit::DesktopWindow&, uint64_t frame) {
        if (frame < 5)
            return false;
        // The frame observer runs after the present, so the window holds the layer's last image.
        const EAGLPresentedImage image = MainLayerImage();
        std::string error;
        const std::optional<ScreenImage> shot = CaptureWindow(kPlayerWindowTitle, error);
        if (!shot)
        {
            seen = "no screenshot: " + error;
            return frame > 60;
        }
        size_t differing = shot->width == image.width && shot->height == image.height ? 0 : 1;
        for (size_t pixel = 0; !differing && pixel < size_t(image.width) * image.height; ++pixel)
            for (size_t channel = 0; channel < 3; ++channel)
                differing += shot->rgb[pixel * 3 + channel] != image.rgba[pixel * 4 + channel];
        char text[160];
        std::snprintf(text, sizeof text, "shot %dx%d, layer %dx%d, first pixel %d %d %d, %zu differ", shot->width,
                      shot->height, image.width, image.height, shot->rgb[0], shot->rgb[1], shot->rgb[2], differing);
        seen = text;
        same = differing == 0 && shot->width == 960 && shot->height == 640;
        return same || frame > 60;
    };
    const auto check = [&] {
        std::fprintf(stderr, "%s\n", seen.c_str());
        return same;
    };
    EXPECT_EXIT(RunDemoInAWindow(step, check), testing::ExitedWithCode(0), "shot 960x640, layer 960x640");
}

// What the engine's touch input and mouse emulation showed, frame by frame.
struct EngineInputRecord
{
    std::vector<std::string> events;
    void Add(const std::string& event)
    {
        if (events.empty() || events.back() != event)
            events.push_back(event);
    }
    void ReadThisFrame()
    {
        TouchInput& touches = GetTouchInput();
        for (size_t i = 0; i < touches.GetTouchCount(); ++i)
        {
            Touch touch;
            if (!touches.GetTouch(i, touch))
                continue;
            const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
            char text[96];
            std::snprintf(text, sizeof text, "finger %d %s at %g,%g", touch.fingerId,
                          touch.phase >= 0 && touch.phase <= 4 ? phases[touch.phase] : "?", touch.rawPosition.x,
                          touch.rawPosition.y);
            Add(text);
        }
        // Read after the frame, when its down and up edges are over: the button's state.
        const bool held = GetInputManager().GetMouseButton(0);
        if (held != buttonHeld)
            Add(held ? "button 0 down" : "button 0 up");
        buttonHeld = held;
    }
    bool buttonHeld = false;
    bool Holds(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    void Print() const
    {
        for (const std::string& event : events)
            std::fprintf(stderr, "%s; ", event.c_str());
        std::fprintf(stderr, "\n");
    }
};

TEST_F(KolviPlayerWindowTest, AClickIsFingerZeroAtItsScreenPointAndMouseButtonZero)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    EngineInputRecord record;
    int stage = 0;
    std::string windowId;
    // The button goes down, and up only once the engine has seen it down, so the two fall in
    // different frames however the machine is loaded.
    const WindowStep step = [&](uikit::DesktopWindow&, uint64_t frame) {
        record.ReadThisFrame();
        if (stage == 0 && frame >= 5)
        {
            windowId = FindWindow(kPlayerWindowTitle);
            RunTool({"xdotool", "mousemove", "--window", windowId, "100", "200", "mousedown", "1"});
            stage = 1;
        }
        else if (stage == 1 && record.Holds("button 0 down"))
        {
            RunTool({"xdotool", "mouseup", "1"});
            stage = 2;
        }
        return stage == 2 && record.Holds("button 0 up") && record.Holds("finger 0 ended at 50,100");
    };
    const auto check = [&record] {
        record.Print();
        std::vector<std::string> touches;
        for (const std::string& event : record.events)
            if (event.rfind("finger", 0) == 0 && event.find("stationary") == std::string::npos)
                touches.push_back(event);
        const std::vector<std::string> expected = {"finger 0 began at 50,100", "finger 0 ended at 50,100"};
        const auto down = std::find(record.events.begin(), record.events.end(), "button 0 down");
        const auto up = std::find(record.events.begin(), record.events.end(), "button 0 up");
        return touches == expected && down < up && up != record.events.end();
    };
    EXPECT_EXIT(RunDemoInAWindow(step, check), testing::ExitedWithCode(0), "finger 0 began at 50,100; ");
}

TEST_F(KolviPlayerWindowTest, TypingBackspaceAndReturnLeaveTheTextAndTheKeyboardDoneOnce)
{
    KOLVI_START_VIRTUAL_DISPLAY(m_Display);
    int stage = 0;
    int doneChanges = 0;
    bool wasDone = false;
    const WindowStep step = [&](uikit::DesktopWindow&, uint64_t frame) {
        const bool done = ShellKeyboardIsDone();
        doneChanges += done != wasDone;
        wasDone = done;
        if (stage == 0 && frame >= 5)
        {
            // What the script's keyboard opening asks of the shell.
            ShellKeyboardSetParams(0, false, false, false, 0, "", "");
            ShellKeyboardShow();
            stage = 1;
        }
        else if (stage == 1 && ShellKeyboardIsActive())
        {
            // The keys go to the window under the pointer, as on a desktop without a window manager.
            RunTool({"xdotool", "mousemove", "--window", FindWindow(kPlayerWindowTitle), "10", "10"});
            RunTool({"xdotool", "type", "abc"});
            RunTool({"xdotool", "key", "BackSpace", "Return"});
            stage = 2;
        }
        else if (stage == 2 && done)
        {
            stage = 3;
        }
        else if (stage >= 3)
        {
            ++stage;
        }
        // A few frames more show that done stays.
        return stage == 8;
    };
    const auto check = [&] {
        const uikit::String* text = ShellKeyboardGetText();
        const std::optional<std::string> utf8 = text ? text->UTF8() : std::nullopt;
        std::fprintf(stderr, "text \"%s\", done %d, done changed %d times, active %d\n", utf8 ? utf8->c_str() : "(none)",
                     int(ShellKeyboardIsDone()), doneChanges, int(ShellKeyboardIsActive()));
        return utf8 == "ab" && ShellKeyboardIsDone() && doneChanges == 1 && !ShellKeyboardIsActive();
    };
    EXPECT_EXIT(RunDemoInAWindow(step, check), testing::ExitedWithCode(0), "text \"ab\", done 1, done changed 1 times");
}

} // namespace
