// The slider's and the scrollbar's values, limits, steps and events, the anchors they drive, and
// presses and holds on real canvases.
#include <gtest/gtest.h>

#include <vector>

#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/InputTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kSliderTestAssembly = "SliderAndScrollbarTests.dll";

namespace {

// Places controls at a known corner so pointers can be given in the control's own coordinates.
// gtest builds a new fixture for each test, so m_Events starts empty.
class ValueControlTest : public Testing::InputTest
{
protected:
    ValueControlTest() : InputTest(kSliderTestAssembly) {}

    // A rectangle filling its parent.
    GameObject* NewFill(const char* name, GameObject* parent)
    {
        GameObject* object = NewRectObject(name, parent);
        RectOf(object)->set_anchorMin(Vector2::get_zero());
        RectOf(object)->set_anchorMax(Vector2::get_one());
        RectOf(object)->set_sizeDelta(Vector2::get_zero());
        RectOf(object)->set_anchoredPosition(Vector2::get_zero());
        return object;
    }
    // A control on the canvas at (x, y, width, height) with an area filling it and, in the area,
    // a handle `handleSize` long across the control's axis (a point along it).
    template <class C>
    sr::Ref<C> NewControl(float width, float height, GameObject** handle)
    {
        GameObject* object = NewRectObject("control", m_Canvas);
        Place(object, kControlX, kControlY, width, height);
        GameObject* area = NewFill("area", object);
        *handle = NewRectObject("handle", area);
        RectOf(*handle)->set_sizeDelta(Vector2::get_zero());
        RectOf(*handle)->set_anchoredPosition(Vector2::get_zero());
        // The handle is built but not assigned: the caller still has to pass it to set_handleRect.
        return object->AddComponent<C>();
    }
    // A pointer at (x, y) from the control's lower-left corner.
    sr::Ref<PointerEventData> PointerAt(float x, float y)
    {
        const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(m_System);
        data->button = InputButton::Left;
        data->set_position(ScreenPoint(kControlX + x, kControlY + y));
        return data;
    }
    // The returned reference is the live list, so events raised later show up in it. Recording two
    // controls in one test would mix their values, and changes made before the call are missing.
    template <class Event>
    std::vector<float>& Record(Event& event)
    {
        event.AddListener(EngineAction<float>::FromLambda([this](float value) { m_Events.push_back(value); }));
        return m_Events;
    }
    std::vector<float> m_Events;
    // PointerAt(150, 10) therefore asks for the canvas point (250, 110).
    static constexpr float kControlX = 100, kControlY = 100;
};

TEST_F(ValueControlTest, ASliderClampsAndRoundsItsValueAndRaisesOnlyChanges)
{
    const sr::Ref<Slider> slider = NewComponent<Slider>("slider");
    std::vector<float>& events = Record(*slider->get_onValueChanged());
    // The starting value 0 fits the new maximum and is whole already, so neither setter adds an
    // event and the list begins with 2.
    slider->set_maxValue(10);
    slider->set_wholeNumbers(true);
    EXPECT_EQ(slider->get_stepSize(), 1);
    slider->set_value(2.5f);
    EXPECT_EQ(slider->get_value(), 2) << "halves to the even neighbour";
    slider->set_value(3.5f);
    EXPECT_EQ(slider->get_value(), 4);
    slider->set_value(4);
    EXPECT_EQ(events, (std::vector<float>{2, 4})) << "the stored value again raises nothing";

    slider->set_wholeNumbers(false);
    EXPECT_EQ(slider->get_stepSize(), 1) << "a tenth of 0 to 10";
    slider->set_value(12);
    EXPECT_EQ(slider->get_value(), 10);
    slider->set_maxValue(6);
    EXPECT_EQ(slider->get_value(), 6) << "a lower maximum clamps the value";
    EXPECT_EQ(events, (std::vector<float>{2, 4, 10, 6}));

    // The value 6 still fits, so no event is raised; the range is now empty and the fraction is
    // defined as 0 rather than 0 / 0.
    slider->set_minValue(6);
    EXPECT_EQ(slider->get_normalizedValue(), 0) << "equal limits";
}

TEST_F(ValueControlTest, AMoveAlongTheAxisStepsTheValueAndAcrossItNavigates)
{
    const sr::Ref<Slider> slider = NewComponent<Slider>("slider");
    slider->set_maxValue(10);
    slider->set_value(5);
    const auto move = [&](Selectable& control, MoveDirection direction) {
        const sr::Ref<AxisEventData> data = sr::New<AxisEventData>(m_System);
        data->moveDir = direction;
        control.OnMove(data.Get());
    };
    move(*slider, MoveDirection::Right);
    EXPECT_EQ(slider->get_value(), 6) << "a step of a tenth of 0 to 10";
    move(*slider, MoveDirection::Up);
    EXPECT_EQ(slider->get_value(), 6) << "across the axis: navigation, no step";
    // The axis stays horizontal and the value stays 6; what changes is the sign of a move to the
    // right, so 6 - 1 = 5.
    slider->set_direction(SliderDirection::RightToLeft);
    move(*slider, MoveDirection::Right);
    EXPECT_EQ(slider->get_value(), 5) << "reversed";

    const sr::Ref<Scrollbar> bar = NewComponent<Scrollbar>("bar");
    // Top to bottom makes down the rising direction: 0.5 + 0.1. The sum is not exact in binary,
    // hence the float comparison.
    bar->set_direction(ScrollbarDirection::TopToBottom);
    bar->set_value(0.5f);
    move(*bar, MoveDirection::Down);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.6f) << "down the reversed vertical bar";
    move(*bar, MoveDirection::Left);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.6f);
}

TEST_F(ValueControlTest, TheSliderDrivesTheHandleAnchorsFromTheFarEndWhenReversed)
{
    GameObject* handle = nullptr;
    const sr::Ref<Slider> slider = NewControl<Slider>(200, 20, &handle);
    slider->set_handleRect(sr::Ref<RectTransform>(RectOf(handle)));
    slider->set_direction(SliderDirection::RightToLeft);
    slider->set_value(0.25f);
    EXPECT_FLOAT_EQ(RectOf(handle)->get_anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(RectOf(handle)->get_anchorMax().x, 0.75f);
    EXPECT_EQ(RectOf(handle)->get_anchorMin().y, 0) << "across the axis: full";
    EXPECT_EQ(RectOf(handle)->get_anchorMax().y, 1);

    // The value 0.25 fits both new limits, so Set changes nothing and the redraw comes from
    // ReapplyLimits itself. The fraction becomes 0, drawn at 1 - 0 = 1.
    slider->set_minValue(0.25f);
    slider->set_maxValue(0.25f);
    EXPECT_EQ(RectOf(handle)->get_anchorMin().x, 1) << "equal limits: the start of a reversed axis";
}

TEST_F(ValueControlTest, APressBesideTheHandleJumpsToItAndOneOnTheHandleKeepsTheValue)
{
    GameObject* handle = nullptr;
    const sr::Ref<Slider> slider = NewControl<Slider>(200, 20, &handle);
    RectOf(handle)->set_sizeDelta(Vector2(20, 0));
    slider->set_handleRect(sr::Ref<RectTransform>(RectOf(handle)));
    // The handle starts around 0, so 150 misses it and the value jumps to 150 / 200 = 0.75. That
    // puts the handle over 140 to 160, where the next press at 155 lands with a grab offset of 5.
    slider->OnPointerDown(PointerAt(150, 10).Get());
    EXPECT_FLOAT_EQ(slider->get_value(), 0.75f) << "three quarters along";
    slider->OnPointerDown(PointerAt(155, 10).Get());
    EXPECT_FLOAT_EQ(slider->get_value(), 0.75f) << "on the handle, a little right of its centre";
    // The offset is taken off first: (175 - 5) / 200 = 0.85, where the bare pointer would give
    // 0.875.
    slider->OnDrag(PointerAt(175, 10).Get());
    EXPECT_FLOAT_EQ(slider->get_value(), 0.85f) << "the grab point stays under the pointer";

    // If accepted, this press at 20 would move the value to 20 / 200 = 0.1.
    const sr::Ref<PointerEventData> right = PointerAt(20, 10);
    right->button = InputButton::Right;
    slider->OnPointerDown(right.Get());
    EXPECT_FLOAT_EQ(slider->get_value(), 0.85f) << "other buttons are ignored";
}

TEST_F(ValueControlTest, AFilledFillImageKeepsFullAnchorsAndTakesTheAmount)
{
    GameObject* control = NewRectObject("slider", m_Canvas);
    Place(control, kControlX, kControlY, 200, 20);
    const sr::Ref<Image> fill = NewGraphic<Image>("fill", NewFill("area", control));
    fill->set_type(ImageType::Filled);
    const sr::Ref<Slider> slider = control->AddComponent<Slider>();
    slider->set_fillRect(sr::Ref<RectTransform>(RectOf(fill->get_gameObject().Get())));
    slider->set_value(0.4f);
    RectTransform* rect = RectOf(fill->get_gameObject().Get());
    EXPECT_EQ(rect->get_anchorMin().x, 0);
    EXPECT_EQ(rect->get_anchorMax().x, 1);
    EXPECT_FLOAT_EQ(fill->get_fillAmount(), 0.4f);

    // UpdateVisuals reads the image type at each redraw, so the next change of value is enough to
    // switch to anchors; the far anchor goes from 1 to 0.3.
    fill->set_type(ImageType::Simple);
    slider->set_value(0.3f);
    EXPECT_FLOAT_EQ(rect->get_anchorMax().x, 0.3f) << "a plain fill stretches instead";
}

TEST_F(ValueControlTest, ScrollbarStepsSnapTheValueAndTheSizeRaisesNothing)
{
    const sr::Ref<Scrollbar> bar = NewComponent<Scrollbar>("bar");
    std::vector<float>& events = Record(*bar->get_onValueChanged());
    // Five steps are five positions with four gaps of 1 / 4 = 0.25, so 0.375 is 1.5 gaps and goes
    // to 2 gaps, 0.5.
    bar->set_numberOfSteps(5);
    bar->set_value(0.375f);
    EXPECT_EQ(bar->get_value(), 0.5f) << "1.5 steps rounds to 2";
    EXPECT_EQ(bar->get_stepSize(), 0.25f);
    // Neither 0 nor 1 step leaves a gap between positions; both act as a continuous bar, with
    // moves of 0.1.
    for (int32_t steps : {0, 1})
    {
        bar->set_numberOfSteps(steps);
        EXPECT_FLOAT_EQ(bar->get_stepSize(), 0.1f);
        bar->set_value(0.37f);
        EXPECT_FLOAT_EQ(bar->get_value(), 0.37f) << "continuous";
    }
    // Counted after the loop, whose value changes can raise events of their own, so the check
    // below measures the size alone.
    const size_t before = events.size();
    bar->set_size(0.7f);
    bar->set_size(2);
    EXPECT_EQ(bar->get_size(), 1);
    EXPECT_EQ(events.size(), before);
}

TEST_F(ValueControlTest, TheScrollbarHandleSpansItsSizeFromTheValuesEnd)
{
    struct Case
    {
        ScrollbarDirection direction;
        float min, max;
    };
    // The expected spans match a size of 0.2: the handle travels over the remaining 0.8, so 0.25
    // starts it at 0.2 and ends it at 0.4. Reversed, the span is mirrored to 1 - 0.4 and 1 - 0.2.
    for (const Case& c : {Case{ScrollbarDirection::RightToLeft, 0.6f, 0.8f}, Case{ScrollbarDirection::LeftToRight, 0.2f, 0.4f}})
    {
        GameObject* handle = nullptr;
        const sr::Ref<Scrollbar> bar = NewControl<Scrollbar>(200, 20, &handle);
        bar->set_handleRect(sr::Ref<RectTransform>(RectOf(handle)));
        bar->set_direction(c.direction);
        bar->set_value(0.25f);
        EXPECT_FLOAT_EQ(RectOf(handle)->get_anchorMin().x, c.min);
        EXPECT_FLOAT_EQ(RectOf(handle)->get_anchorMax().x, c.max);
    }
}

TEST_F(ValueControlTest, HeldBelowTheHandleTheBarStepsDownEveryFrameUntilTheHandleReachesThePointer)
{
    GameObject* handle = nullptr;
    const sr::Ref<Scrollbar> bar = NewControl<Scrollbar>(20, 200, &handle);
    bar->set_handleRect(sr::Ref<RectTransform>(RectOf(handle)));
    bar->set_direction(ScrollbarDirection::BottomToTop);
    bar->set_value(1);
    // Recording starts after the value is put at 1, so the count of 4 holds just the step from the
    // press and three from frames.
    std::vector<float>& events = Record(*bar->get_onValueChanged());
    // At 0.2 the handle spans 32 to 72 of the track: the pointer at 50 is on it.
    bar->OnPointerDown(PointerAt(10, 50).Get());
    EXPECT_FLOAT_EQ(bar->get_value(), 0.8f) << "the first step in the press itself";
    std::vector<float> values;
    // Five frames for three remaining steps: the last two show that the bar stays put. At 0.4 the
    // handle spans 64 to 104, still above 50, so one more step follows.
    for (int frame = 0; frame < 5; ++frame)
    {
        RunFrame();
        values.push_back(bar->get_value());
    }
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values[0], 0.6f, 1e-5f);
    EXPECT_NEAR(values[1], 0.4f, 1e-5f);
    EXPECT_NEAR(values[2], 0.2f, 1e-5f);
    EXPECT_NEAR(values[4], 0.2f, 1e-5f) << "it stops under the pointer";
    EXPECT_EQ(events.size(), 4u);

    bar->OnPointerUp(PointerAt(10, 50).Get());
    // Puts the handle away from the pointer again, so a hold that was still running would step in
    // the next frames.
    bar->set_value(1);
    RunFrames(2);
    EXPECT_EQ(bar->get_value(), 1) << "released: no more steps";
}

} // namespace
} // namespace KolviEngine::UI
