// The driver's gestures as a window's view receives them, one step a frame.
#include "Testing/TouchDriver/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Keeps each handler's name and the touch's location in the view.
class GestureRecordingView : public uikit::View
{
public:
    using View::View;
    // Holds what arrived since the list was last cleared, which StepFrames does before each step.
    std::vector<std::string> deliveries;

    void TouchesBegan(const uikit::TouchSet& touches, const uikit::Event&) override { Record("began", touches); }
    void TouchesMoved(const uikit::TouchSet& touches, const uikit::Event&) override { Record("moved", touches); }
    void TouchesEnded(const uikit::TouchSet& touches, const uikit::Event&) override { Record("ended", touches); }

private:
    void Record(const char* handler, const uikit::TouchSet& touches)
    {
        // The location is taken in the view's own space and from the front touch alone, enough for
        // gestures made with one finger.
        const uikit::Point at = touches.front()->LocationInView(this);
        // Coordinates are cut to whole numbers, so a point at 284.0, 240.0 is kept as "began
        // 284,240" and the tests can compare plain texts.
        deliveries.push_back(std::string(handler) + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    }
};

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
            // Clearing first makes each entry hold one frame's deliveries; a frame without any
            // still adds an empty entry.
            view->deliveries.clear();
            // The time passed starts at 0 on each call and grows by a thirtieth of a second a
            // frame.
            driver.Step(frame / 30.0);
            seen.push_back(view->deliveries);
        }
        return seen;
    }

    uikit::Window window{{{}, {568.0, 320.0}}};
    std::shared_ptr<GestureRecordingView> view = std::make_shared<GestureRecordingView>(uikit::Rect{{}, {568.0, 320.0}});
    // Declared after the window it is built on, so it is made later and destroyed earlier.
    TouchDriver driver{window};
};

TEST_F(TouchDriverTest, ATapBeginsOnItsFirstFrameAndEndsOnceHeld)
{
    driver.Tap({284.0, 240.0});
    EXPECT_FALSE(driver.Idle());
    // With the default hold the touch begins on the first frame, stays silent on the second and
    // ends on the third; the fourth shows that nothing follows.
    const std::vector<std::vector<std::string>> expected = {{"began 284,240"}, {}, {"ended 284,240"}, {}};
    EXPECT_EQ(StepFrames(4), expected);
    EXPECT_TRUE(driver.Idle());
}

TEST_F(TouchDriverTest, ADragMovesInEqualStepsAndEndsTheFrameAfterAndGesturesRunInTurn)
{
    driver.Drag({100.0, 50.0}, {140.0, 90.0}, 2);
    driver.Tap({10.0, 20.0}, 1);
    // Two steps over 40 points each way give 20 a frame: 100,50, then 120,70, then 140,90. The end
    // takes a frame of its own at the last place, and the tap begins on the frame after that.
    const std::vector<std::vector<std::string>> expected = {
        {"began 100,50"}, {"moved 120,70"}, {"moved 140,90"}, {"ended 140,90"}, {"began 10,20"}, {"ended 10,20"}, {}};
    EXPECT_EQ(StepFrames(7), expected);
    EXPECT_TRUE(driver.Idle());
}
} // namespace
