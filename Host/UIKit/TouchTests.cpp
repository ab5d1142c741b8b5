/*
 * Feeds touches into a window and checks which view receives them, in what order and with what
 * state. The recording view appends one entry per handler call, and the tests compare these
 * entries with the touches the window returned. The fixture's view has its origin at (100, 50) in
 * the window, so subtracting that from a window point gives the point in the view. Times are
 * passed in by hand, so nothing waits on a clock.
 */
#include "Host/UIKit/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uikit
{
namespace
{

// Keeps what each handler received: the touches, their phases and the event's touch count.
class TouchRecordingView : public View
{
public:
    using View::View;
    struct Delivery
    {
        std::string handler;
        // These are shared pointers to live touches: a phase read through them later is the
        // touch's present one, not the one it had on delivery. The handler name tells the phase
        // that was delivered.
        TouchSet touches;
        // Counted during the call, because the event is only passed by reference and is not kept.
        size_t allTouches;
    };
    std::vector<Delivery> deliveries;

    void TouchesBegan(const TouchSet& touches, const Event& event) override { Record("began", touches, event); }
    void TouchesMoved(const TouchSet& touches, const Event& event) override { Record("moved", touches, event); }
    void TouchesEnded(const TouchSet& touches, const Event& event) override { Record("ended", touches, event); }
    void TouchesCancelled(const TouchSet& touches, const Event& event) override { Record("cancelled", touches, event); }

private:
    void Record(const char* handler, const TouchSet& touches, const Event& event)
    {
        deliveries.push_back({handler, touches, event.AllTouches().size()});
    }
};

class TouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lets several fingers rest on the view at once, which the batch and exclusive-touch tests
        // need; the one-finger test switches it off again.
        view->SetMultipleTouchEnabled(true);
        window.AddSubview(view);
        window.MakeKeyAndVisible(); // a hidden window takes no touches
    }

    Window window{{{}, {568.0, 320.0}}};
    std::shared_ptr<TouchRecordingView> view = std::make_shared<TouchRecordingView>(Rect{{100.0, 50.0}, {400.0, 200.0}});
};

TEST_F(TouchTest, ATouchIsOneObjectFromBeganToEnded)
{
    const auto touch = window.BeginTouch({110.0, 60.0}, 1.0);
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->GetView(), view.get());
    EXPECT_EQ(touch->Phase(), TouchPhase::Began);
    // (110, 60) in the window less the view's origin (100, 50) is (10, 10).
    EXPECT_EQ(touch->LocationInView(view.get()), (Point{10.0, 10.0}));

    window.MoveTouch(touch, {130.0, 80.0}, 1.1);
    EXPECT_EQ(touch->Phase(), TouchPhase::Moved);
    EXPECT_EQ(touch->LocationInView(nullptr), (Point{130.0, 80.0}));
    // The move shifts the old location into the previous one, so this is still the point where the
    // touch began.
    EXPECT_EQ(touch->PreviousLocationInView(view.get()), (Point{10.0, 10.0}));
    EXPECT_DOUBLE_EQ(touch->Timestamp(), 1.1);

    window.EndTouch(touch, 1.2);
    EXPECT_EQ(touch->Phase(), TouchPhase::Ended);
    // One delivery each for begin, move and end, all carrying the same touch object.
    ASSERT_EQ(view->deliveries.size(), 3u);
    for (const auto& delivery : view->deliveries)
    {
        ASSERT_EQ(delivery.touches.size(), 1u);
        EXPECT_EQ(delivery.touches.front(), touch) << delivery.handler;
    }
    EXPECT_EQ(view->deliveries[2].handler, "ended");
    EXPECT_EQ(view->deliveries[2].allTouches, 1u); // the ending touch is still in its own event
}

TEST_F(TouchTest, ATouchStaysWithItsViewWhenItMovesOutside)
{
    // Covers the window's corner from (0, 0) to (50, 50), so the move to (10, 10) below lands on
    // it.
    auto other = std::make_shared<TouchRecordingView>(Rect{{0.0, 0.0}, {50.0, 50.0}});
    window.AddSubview(other);
    const auto touch = window.BeginTouch({110.0, 60.0}, 0.0);
    window.MoveTouch(touch, {10.0, 10.0}, 0.1); // over the other view
    EXPECT_EQ(touch->GetView(), view.get());
    EXPECT_TRUE(other->deliveries.empty());
    // 10 - 100 and 10 - 50: a location outside the view goes negative and is not clamped to its
    // bounds.
    EXPECT_EQ(touch->LocationInView(view.get()), (Point{-90.0, -40.0}));
}

TEST_F(TouchTest, ABatchIsDeliveredAsOneEventPhaseByPhase)
{
    const auto first = window.BeginTouch({110.0, 60.0}, 0.0);
    // Drops the delivery of the first touch's begin, so that the batch's own deliveries start at
    // index 0.
    view->deliveries.clear();
    // The ending touch is listed first on purpose: the returned set keeps the order of the inputs,
    // while the deliveries are grouped by phase with "began" ahead of "ended".
    const TouchSet touches = window.SendTouches({{first, TouchPhase::Ended, {110.0, 60.0}},
                                                 {nullptr, TouchPhase::Began, {200.0, 100.0}},
                                                 {nullptr, TouchPhase::Began, {300.0, 100.0}}},
                                                0.5);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0], first);
    ASSERT_EQ(view->deliveries.size(), 2u);
    EXPECT_EQ(view->deliveries[0].handler, "began");
    EXPECT_EQ(view->deliveries[0].touches, (TouchSet{touches[1], touches[2]}));
    // The two new touches and the one that ends in this same event make three.
    EXPECT_EQ(view->deliveries[0].allTouches, 3u);
    EXPECT_EQ(view->deliveries[1].handler, "ended");

    // Later the unchanged finger is stationary in the event of the moving one.
    view->deliveries.clear();
    window.MoveTouch(touches[1], {210.0, 100.0}, 0.6);
    EXPECT_EQ(touches[2]->Phase(), TouchPhase::Stationary);
    // The touch that ended in the earlier batch no longer counts, which leaves the moving and the
    // stationary one.
    EXPECT_EQ(view->deliveries.at(0).allTouches, 2u);
}

TEST_F(TouchTest, UndeliverableInputsGiveNoTouch)
{
    const auto touch = window.BeginTouch({110.0, 60.0}, 0.0);
    window.EndTouch(touch, 0.1);
    view->deliveries.clear();
    const TouchSet result = window.SendTouches({{touch, TouchPhase::Moved, {120.0, 60.0}}, // already ended
                                                {nullptr, TouchPhase::Moved, {120.0, 60.0}}, // a new touch must begin
                                                {nullptr, TouchPhase::Began, {600.0, 10.0}}}, // outside the window
                                               0.2);
    // Each input keeps its slot in the result, so a caller can match touches to inputs by index;
    // one that cannot be delivered leaves a null there.
    EXPECT_EQ(result, (TouchSet{nullptr, nullptr, nullptr}));
    EXPECT_TRUE(view->deliveries.empty());
    // The refused move must not bring the ended touch back to Moved.
    EXPECT_EQ(touch->Phase(), TouchPhase::Ended);
}

TEST_F(TouchTest, AViewWithoutMultipleTouchTakesOneFingerAtATime)
{
    view->SetMultipleTouchEnabled(false);
    const auto first = window.BeginTouch({110.0, 60.0}, 0.0);
    EXPECT_TRUE(first);
    // Refused only while the first finger is down; once that has ended, the same point is accepted
    // below.
    EXPECT_EQ(window.BeginTouch({200.0, 60.0}, 0.1), nullptr);
    window.EndTouch(first, 0.2);
    EXPECT_TRUE(window.BeginTouch({200.0, 60.0}, 0.3));
}

TEST_F(TouchTest, AnExclusiveTouchViewSharesTheWindowWithNoOtherViewsFingers)
{
    // Ends at (90, 40), short of the exclusive view's origin at (100, 50). The two never overlap,
    // so the point alone decides which view is hit.
    auto other = std::make_shared<TouchRecordingView>(Rect{{0.0, 0.0}, {90.0, 40.0}});
    other->SetMultipleTouchEnabled(true);
    window.AddSubview(other);
    view->SetExclusiveTouch(true);

    // While the exclusive view tracks a finger, the other view takes none...
    const auto exclusiveFinger = window.BeginTouch({110.0, 60.0}, 0.0);
    ASSERT_TRUE(exclusiveFinger);
    EXPECT_EQ(window.BeginTouch({10.0, 10.0}, 0.1), nullptr);
    // ...but the exclusive view itself still takes more.
    const auto secondFinger = window.BeginTouch({300.0, 60.0}, 0.1);
    EXPECT_TRUE(secondFinger);
    window.EndTouch(exclusiveFinger, 0.2);
    // Both fingers have to be up before the other view may take one; a cancelled touch frees the
    // window just as an ended one does.
    window.CancelTouch(secondFinger, 0.2);

    // While the other view tracks one, the exclusive view takes none.
    const auto otherFinger = window.BeginTouch({10.0, 10.0}, 0.3);
    ASSERT_TRUE(otherFinger);
    EXPECT_EQ(window.BeginTouch({110.0, 60.0}, 0.4), nullptr);
    window.EndTouch(otherFinger, 0.5);
    EXPECT_TRUE(window.BeginTouch({110.0, 60.0}, 0.6));
}

TEST_F(TouchTest, QuickTapsAtOnePlaceCountUp)
{
    // The begins lie 0.3, 0.3, 0.9 and 0.3 seconds apart. The last tap is as quick as those that
    // counted but 38 points away, so distance alone resets it to 1. The exact limits are not
    // pinned down here.
    const struct
    {
        double beginAt;
        Point location;
        int32_t tapCount;
    } taps[] = {
        {0.0, {110.0, 60.0}, 1},
        {0.3, {115.0, 62.0}, 2},  // soon and near: counts on
        {0.6, {112.0, 60.0}, 3},
        {1.5, {112.0, 60.0}, 1},  // too late
        {1.8, {150.0, 60.0}, 1},  // too far
    };
    for (const auto& tap : taps)
    {
        const auto touch = window.BeginTouch(tap.location, tap.beginAt);
        EXPECT_EQ(touch->TapCount(), tap.tapCount) << tap.beginAt;
        // Each touch lasts 0.05 seconds and ends before the next begins, so these are separate
        // taps and not several fingers.
        window.EndTouch(touch, tap.beginAt + 0.05);
    }
}

TEST_F(TouchTest, TheTouchedViewStaysAliveUntilTheTouchEnds)
{
    struct EndLoggingView : View
    {
        EndLoggingView(std::vector<std::string>& log) : View({{0.0, 0.0}, {50.0, 50.0}}), log(log) {}
        ~EndLoggingView() override { log.push_back("destroyed"); }
        void TouchesEnded(const TouchSet&, const Event&) override { log.push_back("ended"); }
        // Belongs to the test, since the entry written by the destructor is read after the view is
        // gone.
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    auto removed = std::make_shared<EndLoggingView>(log);
    window.AddSubview(removed);
    const auto touch = window.BeginTouch({10.0, 10.0}, 0.0);
    removed->RemoveFromSuperview();
    removed.reset();
    // The tree and the test have both let go of the view, so an empty log shows that the touch
    // still keeps it alive.
    EXPECT_TRUE(log.empty());
    window.EndTouch(touch, 0.1); // still delivered to the removed view, which then goes
    EXPECT_EQ(log, (std::vector<std::string>{"ended", "destroyed"}));
}

TEST(TouchLifetimeTest, AWindowGoingWithATouchDownFreesTheViewThatKeepsTheTouch)
{
    struct KeepingView : View
    {
        KeepingView(bool& destroyed) : View({{0.0, 0.0}, {50.0, 50.0}}), destroyed(destroyed) {}
        ~KeepingView() override { destroyed = true; }
        // Closes a cycle: the view keeps the touch, and the touch keeps its view while it is down.
        // Unless the window breaks this when it goes, neither would be freed.
        void TouchesBegan(const TouchSet& touches, const Event&) override { kept = touches; }
        TouchSet kept;
        bool& destroyed;
    };
    bool destroyed = false;
    {
        Window window({{}, {100.0, 100.0}});
        window.AddSubview(std::make_shared<KeepingView>(destroyed));
        window.MakeKeyAndVisible();
        // The touch is never ended; the window's destruction at the end of this block is all that
        // can release it.
        ASSERT_TRUE(window.BeginTouch({10.0, 10.0}, 0.0));
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(TouchTest, UnhandledTouchesGoUpToTheSuperview)
{
    auto child = std::make_shared<View>(Rect{{10.0, 10.0}, {20.0, 20.0}});
    view->AddSubview(child);
    // The child covers (110, 60) to (130, 80) in the window, so this point hits it. As a plain
    // View it handles no touches, and the delivery passes on to its superview.
    const auto touch = window.BeginTouch({115.0, 65.0}, 0.0);
    // Passing the touch up does not change its owner: it still names the child it began in,
    // although the superview recorded it.
    EXPECT_EQ(touch->GetView(), child.get());
    ASSERT_EQ(view->deliveries.size(), 1u);
    EXPECT_EQ(view->deliveries[0].touches.front(), touch);
}

} // namespace
} // namespace uikit
