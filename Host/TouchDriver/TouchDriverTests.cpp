// The driver's gestures as a window's view receives them, one step a frame.
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/TouchDriver/TouchScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

namespace
{
// Keeps each handler's name and the touch's location in the view.
class GestureRecordingView : public uikit::View
{
public:
    using View::View;
    // Holds what arrived since the last clear; the stepping loops empty it before each frame, so
    // an entry belongs to one frame only.
    std::vector<std::string> deliveries;

    void TouchesBegan(const uikit::TouchSet& touches, const uikit::Event&) override { Record("began", touches); }
    void TouchesMoved(const uikit::TouchSet& touches, const uikit::Event&) override { Record("moved", touches); }
    void TouchesEnded(const uikit::TouchSet& touches, const uikit::Event&) override { Record("ended", touches); }

private:
    void Record(const char* handler, const uikit::TouchSet& touches)
    {
        // Only the first touch of the set is recorded, which is enough as the driver holds one
        // touch at a time. The casts to int cut fractions off, so a touch at 284.5 is written as
        // 284.
        const uikit::Point at = touches.front()->LocationInView(this);
        deliveries.push_back(std::string(handler) + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    }
};

// A window with one view of the same size at its origin, so a point given to the driver reads the
// same in the view. The driver keeps a reference to the window and is declared after it: members
// are built in that order and destroyed in reverse, so the window outlives the driver.
class TouchDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.AddSubview(view);
        window.MakeKeyAndVisible();
    }
    // Steps the driver for the frames, recording after each what the view had received.
    std::vector<std::vector<std::string>> StepFrames(int frames)
    {
        std::vector<std::vector<std::string>> seen;
        for (int frame = 0; frame < frames; ++frame)
        {
            // Without the clear each entry would repeat the deliveries of earlier frames. A frame
            // that delivers nothing is recorded as an empty list, which is how the tests see that
            // a touch was merely held.
            view->deliveries.clear();
            driver.Step(frame / 30.0);
            seen.push_back(view->deliveries);
        }
        return seen;
    }

    uikit::Window window{{{}, {568.0, 320.0}}};
    std::shared_ptr<GestureRecordingView> view = std::make_shared<GestureRecordingView>(uikit::Rect{{}, {568.0, 320.0}});
    TouchDriver driver{window};
};

TEST_F(TouchDriverTest, ATapBeginsOnItsFirstFrameAndEndsOnceHeld)
{
    // The default of 2 held frames applies: the touch begins on the first step, the second
    // delivers nothing and the third ends it. The fourth step shows that nothing follows the end.
    driver.Tap({284.0, 240.0});
    EXPECT_FALSE(driver.Idle());
    const std::vector<std::vector<std::string>> expected = {{"began 284,240"}, {}, {"ended 284,240"}, {}};
    EXPECT_EQ(StepFrames(4), expected);
    EXPECT_TRUE(driver.Idle());
}

TEST_F(TouchDriverTest, ADragMovesInEqualStepsAndEndsTheFrameAfterAndGesturesRunInTurn)
{
    // Two moves over 40 points each way are 20 points a step, so the touch passes 120,70 and
    // reaches 140,90. It is lifted there one frame later, and the tap queued behind it begins on
    // the frame after that, never on the frame of the drag's end.
    driver.Drag({100.0, 50.0}, {140.0, 90.0}, 2);
    driver.Tap({10.0, 20.0}, 1);
    const std::vector<std::vector<std::string>> expected = {
        {"began 100,50"}, {"moved 120,70"}, {"moved 140,90"}, {"ended 140,90"}, {"began 10,20"}, {"ended 10,20"}, {}};
    EXPECT_EQ(StepFrames(7), expected);
    EXPECT_TRUE(driver.Idle());
}
// A script's gestures start on their frames, those due together one after the other.
TEST_F(TouchDriverTest, AScriptsGesturesStartOnTheirDrawnFramesInTheScriptsOrder)
{
    // The text mixes what the parser has to accept: a comment, a line ending in "\r\n", a blank
    // line, an indented line and frames out of order. The tap at frame 2 has to come out ahead of
    // the drag written before it.
    const TouchScript script = ParseTouchScript("# the panel's button\n"
                                                "at 3 drag 100 50 140 90 2\r\n"
                                                "\n"
                                                "   at 2 tap 284.5 240 1\n"
                                                "at 3 tap 10 20\n");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.gestures.size(), 3u);
    TouchScriptPlayer player(script);
    std::vector<std::vector<std::string>> seen;
    for (uint64_t frame = 1; frame <= 10; ++frame)
    {
        view->deliveries.clear();
        player.Step(window, frame, double(frame) / 30.0);
        seen.push_back(view->deliveries);
    }
    // The first tap still ends on frame 3, so the drag due then begins on 4 and runs to 7. The
    // last tap, also due on 3, waits until 8 and, held for the default 2 frames, ends on 10.
    const std::vector<std::vector<std::string>> expected = {
        {}, {"began 284,240"}, {"ended 284,240"}, {"began 100,50"}, {"moved 120,70"}, {"moved 140,90"},
        {"ended 140,90"}, {"began 10,20"}, {}, {"ended 10,20"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(player.Done());
}

// Gestures added as the run goes run on their frames after the script's; one added for a frame
// already stepped runs on the next step.
TEST_F(TouchDriverTest, GesturesAddedAsTheRunGoesRunOnTheirFramesAfterTheScripts)
{
    TouchScriptPlayer player(ParseTouchScript("at 1 tap 10 20 1\n"));
    std::vector<std::vector<std::string>> seen;
    for (uint64_t frame = 1; frame <= 6; ++frame)
    {
        // Added on frame 2, while the script's tap is just ending, so it begins on frame 3.
        if (frame == 2)
            player.Add({2, false, {100.0, 50.0}, {}, 1});
        // Its frame 3 has passed by now. It is queued in this frame's step, but the tap before it
        // ends on frame 4, so it begins on 5.
        if (frame == 4)
            player.Add({3, false, {284.0, 240.0}, {}, 1});
        view->deliveries.clear();
        player.Step(window, frame, double(frame) / 30.0);
        seen.push_back(view->deliveries);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"began 10,20"}, {"ended 10,20"}, {"began 100,50"}, {"ended 100,50"}, {"began 284,240"}, {"ended 284,240"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(player.Done());
}

TEST(TouchScriptTest, ABadLineIsReportedByItsNumberAndLeavesNoGesture)
{
    // The bad numbers fail for different reasons: 99999999999 has too many digits to be converted,
    // "nan" is read by strtod but is not finite, and 2e7 is finite but over the limit. The last
    // text has a good first line, which shows that a later error also drops the gestures already
    // read.
    const std::pair<const char*, const char*> cases[] = {
        {"tap 1 2", "line 1: a gesture starts \"at <frame>\" with a frame of 1 to 1000000000"},
        {"at 0 tap 1 2", "line 1: a gesture starts \"at <frame>\" with a frame of 1 to 1000000000"},
        {"at 99999999999 tap 1 2", "line 1: a gesture starts \"at <frame>\" with a frame of 1 to 1000000000"},
        {"at 1 press 1 2", "line 1: the gesture is \"tap\" or \"drag\""},
        {"at 1 tap 1", "line 1: a tap is \"tap <x> <y> [<held frames>]\""},
        {"at 1 tap 1 2 3 4", "line 1: a tap is \"tap <x> <y> [<held frames>]\""},
        {"at 1 tap 1 nan", "line 1: a point is two numbers within 1000000 either way"},
        {"at 1 tap 1 2e7", "line 1: a point is two numbers within 1000000 either way"},
        {"at 1 tap 1 2 0", "line 1: a tap's held frames are 1 to 10000"},
        {"at 1 drag 1 2 3 4", "line 1: a drag is \"drag <x1> <y1> <x2> <y2> <moves>\""},
        {"at 1 tap 1 2\nat 2 drag 1 2 3 4 10001", "line 2: a drag's moves are 1 to 10000"},
    };
    for (const auto& [text, error] : cases)
    {
        const TouchScript script = ParseTouchScript(text);
        EXPECT_EQ(script.error, error) << text;
        EXPECT_TRUE(script.gestures.empty()) << text;
    }
    std::string many;
    for (size_t i = 0; i <= kMaxTouchScriptGestures; ++i)
        many += "at 1 tap 1 1\n";
    EXPECT_EQ(ParseTouchScript(many).error, "line 10001: more than 10000 gestures");
}

TEST(TouchScriptTest, AFileIsReadUpToItsSizeCap)
{
    EXPECT_EQ(ReadTouchScript("/nonexistent/touches.txt").error, "cannot read /nonexistent/touches.txt");
    const std::string path = testing::TempDir() + "touch-script-large.txt";
    // One byte over the cap. The text would otherwise parse as a single comment line, so only the
    // size check can refuse it. The unnamed stream closes at the end of the statement, so the
    // bytes are in the file before it is read.
    std::ofstream(path) << std::string(kMaxTouchScriptBytes + 1, '#');
    EXPECT_EQ(ReadTouchScript(path).error, path + " is larger than 1 MiB");
    // Opening the path again for writing empties it first, so nothing of the large text remains.
    std::ofstream(path) << "at 5 tap 1 2 3\n";
    const TouchScript script = ReadTouchScript(path);
    EXPECT_EQ(script.error, "");
    ASSERT_EQ(script.gestures.size(), 1u);
    EXPECT_EQ(script.gestures[0].frame, 5u);
    EXPECT_EQ(script.gestures[0].count, 3);
    std::remove(path.c_str());
}
} // namespace
