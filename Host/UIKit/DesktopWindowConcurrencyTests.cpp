// The window's presenting thread against the frame loop: frames handed over faster than the
// window (or its display) shows them are dropped, never queued, and the last one always reaches
// the window.
#include "Host/UIKit/DesktopWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Host/UIKit/DesktopTestSupport.h"
#include "Host/UIKit/Screen.h"
#include "Testing/PollUntil.h"

namespace
{
using namespace desktoptest;

TEST(DesktopWindowPresenting, FramesFasterThanTheDisplayAreDroppedAndTheLastIsShown)
{
    std::optional<VirtualDisplay> display;
    KOLVI_START_VIRTUAL_DISPLAY(display);
    const uikit::Screen screen({64, 48}, 1);
    const std::string title = "kolvi-presenting-test-" + std::to_string(getpid());
    std::string error;
    std::unique_ptr<uikit::DesktopWindow> window = uikit::DesktopWindow::Open(screen, title, error);
    ASSERT_TRUE(window) << error;

    // Three stores, as a layer keeps them: a frame goes into one the window does not hold.
    // At least 300 frames, over at least ten refreshes of the display.
    constexpr uint64_t kLeastFrames = 300;
    std::vector<std::vector<uint8_t>> stores(3, std::vector<uint8_t>(64 * 48 * 4));
    const auto handingOverBegan = std::chrono::steady_clock::now();
    const auto secondsSinceHandingOverBegan = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - handingOverBegan).count();
    };
    uint64_t frames = 0;
    for (uint64_t i = 1; i <= kLeastFrames || secondsSinceHandingOverBegan() < 10 * window->RefreshSeconds(); ++i)
    {
        const auto free = std::find_if(stores.begin(), stores.end(),
                                       [&](const std::vector<uint8_t>& store) { return !window->Holds(store.data()); });
        ASSERT_NE(free, stores.end()) << "the window holds at most the pending frame and the one it shows";
        for (size_t pixel = 0; pixel < 64 * 48; ++pixel)
        {
            (*free)[pixel * 4] = uint8_t(i);
            (*free)[pixel * 4 + 1] = 0x40;
            (*free)[pixel * 4 + 2] = 0x80;
        }
        window->ShowFrame(64, 48, free->data());
        // Read while the presenting thread counts.
        EXPECT_LE(window->ShownFrames() + window->DroppedFrames(), i);
        frames = i;
    }
    ASSERT_TRUE(PollUntil([&] { return window->ShownFrames() + window->DroppedFrames() == frames; },
                          [&] { window->WaitUntilShown(window->ShownFrames() + 1, 0.05); },
                          std::chrono::seconds(60)));
    EXPECT_GE(window->ShownFrames(), 1u);
    // One frame a refresh at most, however fast they come: the shows are a refresh apart on
    // their beat, so the count cannot pass the refreshes that fit in the time, and the ends.
    EXPECT_LE(double(window->ShownFrames()), secondsSinceHandingOverBegan() / window->RefreshSeconds() + 2.0);
    const std::optional<ScreenImage> shot = CaptureWindow(title, error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->width, 64);
    EXPECT_EQ(shot->rgb[0], uint8_t(frames));
    EXPECT_EQ(shot->rgb[1], 0x40);
    EXPECT_EQ(shot->rgb[2], 0x80);

    // A frame handed over and let go of at once is dropped or shown, and then no longer held.
    window->ShowFrame(64, 48, stores[0].data());
    window->Release(stores[0].data());
    EXPECT_FALSE(window->Holds(stores[0].data()));
    EXPECT_EQ(window->ShownFrames() + window->DroppedFrames(), frames + 1);
}

} // namespace
