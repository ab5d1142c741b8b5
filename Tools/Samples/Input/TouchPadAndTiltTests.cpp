// The touch pad and tilt steering over real frames: fingers and acceleration given to the
// player's touch input as the shell gives them, read back through the registry.
#include <gtest/gtest.h>

#include "Tools/Samples/Input/TouchPadAndTilt.h"
#include "Tools/Samples/Testing/SampleInputTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::UI::ExecuteEvents;
using KolviEngine::UI::IPointerDownHandler;
using KolviEngine::UI::IPointerUpHandler;
using KolviEngine::Vector3;

class TouchPadAndTiltTest : public Testing::SampleInputTest
{
protected:
    sr::Ref<TouchPadControl> AddPad(TouchPadCentre mode, float horizontalGain = 1)
    {
        KolviEngine::GameObject* object = NewRectObject("Pad", canvas);
        object->SetActive(false);
        object->AddComponent<KolviEngine::CanvasRenderer>();
        object->AddComponent<KolviEngine::UI::Image>();
        TransformOf(object)->set_position(Vector3(100, 100, 0));
        const sr::Ref<TouchPadControl> pad = object->AddComponent<TouchPadControl>();
        pad->centreMode = mode;
        pad->horizontalGain = horizontalGain;
        pad->horizontalAxisName = sr::String::FromUtf8("PadX");
        pad->verticalAxisName = sr::String::FromUtf8("PadY");
        object->SetActive(true);
        RunFrames(1);
        return pad;
    }
    void Press(TouchPadControl& pad, float x, float y)
    {
        TouchAt(Touch::kBegan, x, y);
        Dispatch<IPointerDownHandler>(pad.get_gameObject().Get(), PointerAt(x, y).Get(),
                                      ExecuteEvents::pointerDownHandler());
    }
    sr::Ref<TiltSteering> AddTilt(TiltTarget target, TiltAxisPair pair = TiltAxisPair::XY, float offset = 0)
    {
        KolviEngine::GameObject* object = NewRectObject("Tilt", canvas);
        object->SetActive(false);
        const sr::Ref<TiltSteering> tilt = object->AddComponent<TiltSteering>();
        tilt->mapping->target = target;
        tilt->mapping->axisName = sr::String::FromUtf8("Steer");
        tilt->tiltPair = pair;
        tilt->centreAngleOffset = offset;
        object->SetActive(true);
        return tilt;
    }
};

TEST_F(TouchPadAndTiltTest, AFixedCentrePadGivesTheFingersUnitDirectionFromItsImage)
{
    const sr::Ref<TouchPadControl> pad = AddPad(TouchPadCentre::FixedCentre, 2);
    EXPECT_EQ(pad->centre, Vector3(100, 100, 0));
    EXPECT_TRUE(pad->image);
    Press(*pad, 100, 300);
    pad->horizontalGain = 1;
    RunFrames(1);
    EXPECT_NEAR(Axis("PadX"), 0.0f, 1e-6f);
    EXPECT_NEAR(Axis("PadY"), 1.0f, 1e-6f);

    // The gain changes the proportions, not the length: (1, 1) normalised, then (2, 1) normalised.
    pad->horizontalGain = 2;
    TouchAt(Touch::kMoved, 200, 200);
    RunFrames(1);
    EXPECT_NEAR(Axis("PadX"), 0.894427f, 1e-5f);
    EXPECT_NEAR(Axis("PadY"), 0.447214f, 1e-5f);

    Dispatch<IPointerUpHandler>(pad->get_gameObject().Get(), PointerAt(200, 200).Get(), ExecuteEvents::pointerUpHandler());
    EXPECT_FALSE(pad->tracking);
    EXPECT_EQ(Axis("PadX"), 0.0f);
    EXPECT_EQ(Axis("PadY"), 0.0f);
    TouchAt(Touch::kMoved, 300, 100);
    RunFrames(1);
    EXPECT_EQ(Axis("PadX"), 0.0f) << "no tracking until the next press";

    pad->get_gameObject()->SetActive(false);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("PadX")));
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("PadY")));
}

TEST_F(TouchPadAndTiltTest, AFrameDeltaPadReadsZeroForAStillFingerAndAPressCentrePadMeasuresFromThePress)
{
    const sr::Ref<TouchPadControl> still = AddPad(TouchPadCentre::FrameDelta);
    Press(*still, 300, 300);
    RunFrames(1); // the first frame measures from the last position remembered (none: the origin)
    TouchAt(Touch::kStationary, 300, 300);
    RunFrames(1);
    EXPECT_EQ(Axis("PadX"), 0.0f);
    EXPECT_EQ(Axis("PadY"), 0.0f);
    still->get_gameObject()->SetActive(false);

    const sr::Ref<TouchPadControl> pressed = AddPad(TouchPadCentre::PressCentre);
    Press(*pressed, 400, 400);
    EXPECT_EQ(pressed->centre, Vector3(400, 400, 0));
    TouchAt(Touch::kMoved, 400, 350);
    RunFrames(1);
    EXPECT_NEAR(Axis("PadX"), 0.0f, 1e-6f);
    EXPECT_NEAR(Axis("PadY"), -1.0f, 1e-6f);
    pressed->get_gameObject()->SetActive(false);
}

TEST_F(TouchPadAndTiltTest, TiltFollowsTheAccelerationsAngleOverTheFullTilt)
{
    const sr::Ref<TiltSteering> tilt = AddTilt(TiltTarget::NamedAxis);
    const struct
    {
        Vector3 acceleration;
        float offset, expected;
    } cases[] = {
        {{0.2f, -0.98f, 0}, 0, 0.46138f}, // 11.5346 degrees of 25
        {{0.9f, -0.2f, 0}, 0, 1.0f},      // beyond the full tilt
        {{-0.9f, -0.2f, 0}, 0, -1.0f},
        {{0, 0, 0}, 10, 0.0f}, // the offset goes only onto a measured angle
        {{0, -1, 0}, 12.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        tilt->centreAngleOffset = c.offset;
        GetTouchInput().SetAcceleration(c.acceleration.x, c.acceleration.y, c.acceleration.z);
        RunFrames(1);
        EXPECT_NEAR(Axis("Steer"), c.expected, 1e-4f) << c.acceleration.x << " " << c.acceleration.y;
    }
    tilt->tiltPair = TiltAxisPair::ZY;
    tilt->centreAngleOffset = 0;
    GetTouchInput().SetAcceleration(0.9f, -0.98f, -0.2f);
    RunFrames(1);
    EXPECT_NEAR(Axis("Steer"), -0.46138f, 1e-3f) << "the z component against y";
    tilt->get_gameObject()->SetActive(false);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("Steer")));
}

TEST_F(TouchPadAndTiltTest, APointerTargetScalesTheTiltByTheScreensWidth)
{
    KolviEngine::UI::Testing::FakeInput().screenWidth = 1136; // the shell's screen
    const sr::Ref<TiltSteering> tilt = AddTilt(TiltTarget::PointerY, TiltAxisPair::XY, 12.5f);
    GetTouchInput().SetAcceleration(0, -1, 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(VirtualInputRegistry::GetPointerPosition().y, 568.0f);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("Steer"))) << "a pointer target makes no channel";
    tilt->get_gameObject()->SetActive(false);
}

} // namespace
} // namespace KolviSamples
