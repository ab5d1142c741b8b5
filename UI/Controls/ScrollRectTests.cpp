// The scroll view on a real canvas: a content 1000 tall in a 300 viewport, dragged, coasting,
// springing back, clamped, wheeled, positioned, and with scrollbars that hide and make room, over
// frames of 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"

#include "UI/Controls/ScrollRect.h"
#include "UI/Testing/InputTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kScrollRectTestAssembly = "ScrollRectTests.dll";

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own scene, scrolling vertically only. The content's y is the scroll offset: 0
// shows the top, 1000 - 300 = 700 shows the bottom, and a larger y moves the content up.
class ScrollRectTest : public Testing::InputTest
{
protected:
    ScrollRectTest() : InputTest(kScrollRectTestAssembly)
    {
        m_View = NewRectObject("scroll view", m_Canvas);
        Place(m_View, 0, 0, 300, 300);
        m_Content = NewRectObject("content", m_View);
        // Across the top of the view, as wide as it.
        RectTransform* content = RectOf(m_Content);
        content->set_anchorMin(Vector2(0, 1));
        content->set_anchorMax(Vector2(1, 1));
        content->set_pivot(Vector2(0, 1));
        // The x anchors span the whole view, so an x delta of 0 means exactly its width; the y
        // anchors coincide, so 1000 is the height itself.
        content->set_sizeDelta(Vector2(0, 1000));
        content->set_anchoredPosition(Vector2::get_zero());
        m_Scroll = m_View->AddComponent<ScrollRect>();
        m_Scroll->set_content(sr::Ref<RectTransform>(content));
        m_Scroll->set_horizontal(false);
        RunFrame(kFrame);
    }
    float ContentY() { return RectOf(m_Content)->get_anchoredPosition().y; }
    void SetContentY(float y) { RectOf(m_Content)->set_anchoredPosition(Vector2(0, y)); }
    // Every event gets new data, so nothing passes from one drag step to the next except what the
    // scroll view itself remembers.
    sr::Ref<PointerEventData> PointerAt(float x, float y)
    {
        const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(m_System);
        data->button = InputButton::Left;
        data->set_position(ScreenPoint(x, y));
        return data;
    }
    // A drag of `distance` upwards over `frames` frames, released at its end.
    void Drag(float distance, int frames)
    {
        // The handlers are called directly, so no hit test or drag threshold comes between the
        // pointer and the scroll view.
        m_Scroll->OnInitializePotentialDrag(PointerAt(150, 100).Get());
        m_Scroll->OnBeginDrag(PointerAt(150, 100).Get());
        for (int i = 1; i <= frames; ++i)
        {
            m_Scroll->OnDrag(PointerAt(150, 100 + distance * static_cast<float>(i) / static_cast<float>(frames)).Get());
            // Noted before the frame runs, so it shows what OnDrag set by itself and not what a
            // later update made of it.
            m_Followed.push_back(ContentY());
            RunFrame(kFrame);
        }
        m_Scroll->OnEndDrag(PointerAt(150, 100 + distance).Get());
    }

    GameObject* m_View = nullptr;
    GameObject* m_Content = nullptr;
    sr::Ref<ScrollRect> m_Scroll;
    std::vector<float> m_Followed;
};

TEST_F(ScrollRectTest, ADragFollowsThePointerAndInertiaOffStopsAtTheRelease)
{
    m_Scroll->set_inertia(false);
    Drag(200, 10);
    // 200 over 10 frames is 20 a step, so the entry at index i has to stand at 20 * (i + 1).
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(m_Followed[static_cast<size_t>(i)], 20.0f * static_cast<float>(i + 1), 1e-3f) << i;
    RunFrames(10, kFrame);
    EXPECT_NEAR(ContentY(), 200, 1e-3f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 0);
}

TEST_F(ScrollRectTest, AReleasedFlickKeepsTheDecelerationRatePerSecondAndStopsBelowOne)
{
    Drag(200, 10);
    const float released = m_Scroll->get_velocity().y;
    // 200 in 10/60 s is 1200 a second; the bound of 500 leaves room for a smoothed velocity that
    // lags behind the pointer.
    EXPECT_GT(released, 500) << "a smoothed flick speed";
    RunFrames(60, kFrame);
    EXPECT_NEAR(m_Scroll->get_velocity().y / released, 0.135f, 1e-3f) << "after one second";
    // The ratio measures the deceleration alone only while the content coasts freely, short of its
    // end at 700.
    EXPECT_LT(ContentY(), 700) << "still inside the content";

    SetContentY(300);
    m_Scroll->set_velocity(Vector2(0, 5));
    // From 5 down to 1 at a factor of 0.135 a second takes about 0.8 s, or 48 frames; the cap of
    // 600 only keeps a velocity that never reaches 0 from hanging the test.
    int frames = 0;
    float lowest = 5;
    while (m_Scroll->get_velocity().y != 0 && frames < 600)
    {
        // Read at the top of the loop, where the velocity is known not to be 0, so this is the
        // smallest speed seen before the stop.
        lowest = std::min(lowest, m_Scroll->get_velocity().y);
        RunFrame(kFrame);
        ++frames;
    }
    EXPECT_EQ(m_Scroll->get_velocity().y, 0);
    EXPECT_GE(lowest, 1) << "below 1 it becomes 0";
    const float stopped = ContentY();
    RunFrames(5, kFrame);
    EXPECT_EQ(ContentY(), stopped);
}

TEST_F(ScrollRectTest, ACoastingLateUpdateAllocatesNothing)
{
    // A step of 1/60 s at 2000 a second is at most 33.3, so 13 steps cover at most 433 from here
    // and the content is still coasting short of 700 when the bytes are counted.
    SetContentY(100);
    m_Scroll->set_velocity(Vector2(0, 2000));
    RunFrames(3, kFrame); // warms what the first frames make once
    sr::ResetTrackedBytes();
    const float before = ContentY();
    // LateUpdate runs by itself, since a whole frame would also count the allocations of
    // everything else in it.
    for (int frame = 0; frame < 10; ++frame)
        m_Scroll->LateUpdate();
    EXPECT_GT(ContentY(), before) << "it moved";
    EXPECT_EQ(sr::TrackedBytesSinceCollection(), 0u);
}

TEST_F(ScrollRectTest, ElasticContentPulledPastItsEndSpringsBackWithinThreeElasticities)
{
    SetContentY(-100);
    m_Scroll->StopMovement();
    // 18 frames are 0.3 s, in which the gap of 100 above the content has to shrink to less than 2.
    RunFrames(18, kFrame);
    EXPECT_LT(std::fabs(ContentY()), 2);
    EXPECT_GE(ContentY(), -2);
}

TEST_F(ScrollRectTest, ClampedContentNeverPassesItsLimits)
{
    m_Scroll->set_movementType(MovementType::Clamped);
    Drag(-200, 10);
    for (float y : m_Followed)
        EXPECT_EQ(y, 0) << "dragged down from the top";
    const sr::Ref<PointerEventData> wheel = PointerAt(150, 150);
    wheel->scrollDelta = Vector2(0, 50);
    m_Scroll->OnScroll(wheel.Get());
    EXPECT_EQ(ContentY(), 0) << "the wheel at the end does nothing";
    SetContentY(650);
    // A wheel delta of -80 moves the content up: 650 + 80 would be 730, beyond the limit of 700.
    wheel->scrollDelta = Vector2(0, -80);
    m_Scroll->OnScroll(wheel.Get());
    EXPECT_FLOAT_EQ(ContentY(), 700) << "stopped at the bottom";
}

TEST_F(ScrollRectTest, AHorizontalWheelScrollsAVerticalOnlyListVertically)
{
    const sr::Ref<PointerEventData> wheel = PointerAt(150, 150);
    // The larger, sideways part stands in for the vertical one and keeps its sign: 30 gives a y of
    // 30, while a vertical delta has to be negative to raise y.
    wheel->scrollDelta = Vector2(30, 5);
    m_Scroll->OnScroll(wheel.Get());
    EXPECT_FLOAT_EQ(ContentY(), 30);
    EXPECT_EQ(RectOf(m_Content)->get_anchoredPosition().x, 0);
}

TEST_F(ScrollRectTest, TheRubberDeltaOfAStretchAsLargeAsTheViewIsAboutAThirdOfIt)
{
    // That is about 106.45 for a stretch of 300, and a stretch the other way gives the same with
    // its sign turned.
    EXPECT_NEAR(ScrollRect::RubberDelta(300, 300), 0.3548387f * 300, 1e-3f);
    EXPECT_NEAR(ScrollRect::RubberDelta(-300, 300), -0.3548387f * 300, 1e-3f);
    EXPECT_EQ(ScrollRect::RubberDelta(0, 300), 0);
    EXPECT_EQ(ScrollRect::RubberDelta(50, 0), 0) << "no view: no pull";
    EXPECT_EQ(ScrollRect::RubberDelta(50, -10), 0);
}

TEST_F(ScrollRectTest, SettingTheCurrentNormalizedPositionChangesNothingAndKeepsTheVelocity)
{
    SetContentY(350);
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.5f, 1e-5f);
    // The velocity serves as a probe: it has to survive a set that moves nothing, although the
    // position went through a division and back.
    m_Scroll->set_velocity(Vector2(0, 50));
    m_Scroll->set_verticalNormalizedPosition(m_Scroll->get_verticalNormalizedPosition());
    EXPECT_EQ(m_Scroll->get_velocity().y, 50);
    EXPECT_EQ(ContentY(), 350);
    m_Scroll->set_verticalNormalizedPosition(1);
    EXPECT_NEAR(ContentY(), 0, 1e-3f) << "1 shows the top";
    EXPECT_EQ(m_Scroll->get_velocity().y, 0) << "a real change stops that axis";
}

TEST_F(ScrollRectTest, AFrameOfNoTimeKeepsTheVelocity)
{
    SetContentY(300);
    // Velocity as distance over time has no meaning in a frame of 0 s, so the 400 has to come
    // through untouched.
    m_Scroll->set_velocity(Vector2(0, 400));
    RunFrame(0);
    EXPECT_EQ(m_Scroll->get_velocity().y, 400);
}

TEST_F(ScrollRectTest, AnAutoHidingExpandingLayoutHidesTheUnneededBarAndNarrowsTheViewport)
{
    GameObject* viewport = NewRectObject("viewport", m_View);
    // Without keeping the world position, the content's stretched anchors now span the viewport,
    // so it narrows together with it and never overflows sideways.
    RectOf(m_Content)->SetParent(RectOf(viewport), false);
    const auto newBar = [&](const char* name, ScrollbarDirection direction, Vector2 size) {
        GameObject* object = NewRectObject(name, m_View);
        Place(object, 0, 0, size.x, size.y);
        const sr::Ref<Scrollbar> bar = object->AddComponent<Scrollbar>();
        bar->set_direction(direction);
        return bar;
    };
    const sr::Ref<Scrollbar> horizontal = newBar("horizontal", ScrollbarDirection::LeftToRight, Vector2(300, 20));
    const sr::Ref<Scrollbar> vertical = newBar("vertical", ScrollbarDirection::BottomToTop, Vector2(20, 300));
    m_Scroll->set_viewport(sr::Ref<RectTransform>(RectOf(viewport)));
    m_Scroll->set_horizontalScrollbar(horizontal);
    m_Scroll->set_verticalScrollbar(vertical);
    m_Scroll->set_verticalScrollbarSpacing(5);
    m_Scroll->set_horizontalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    m_Scroll->set_verticalScrollbarVisibility(ScrollbarVisibility::AutoHideAndExpandViewport);
    RunFrames(2, kFrame);
    EXPECT_FALSE(horizontal->get_gameObject()->get_activeSelf()) << "nothing overflows sideways";
    EXPECT_TRUE(vertical->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(RectOf(viewport)->get_rect().width, 300 - 25) << "the bar's width plus the spacing";
    EXPECT_FLOAT_EQ(RectOf(viewport)->get_rect().height, 300);
    // 300 visible of 1000 gives 0.3; the hidden horizontal bar takes no height away from the 300.
    EXPECT_NEAR(vertical->get_size(), 0.3f, 1e-4f) << "the bar shows the visible part";
}

} // namespace
} // namespace KolviEngine::UI
