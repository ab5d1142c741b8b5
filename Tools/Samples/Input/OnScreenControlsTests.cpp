// The on-screen controls over real frames, their pointer events dispatched as the event system
// dispatches them, writing the touch backend's channels.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Tools/Samples/Input/OnScreenControls.h"
#include "Tools/Samples/Testing/SampleInputTestFixture.h"
#include "UI/Events/EventSystem.h"

namespace KolviSamples {
namespace {

using KolviEngine::UI::ExecuteEvents;
using KolviEngine::UI::IDragHandler;
using KolviEngine::UI::IPointerDownHandler;
using KolviEngine::UI::IPointerUpHandler;
using KolviEngine::Vector3;

// Adds a joystick builder and a position reader to the shared sample fixture; the tests drive
// handlers directly and read the results back through the registry.
class OnScreenControlsTest : public Testing::SampleInputTest
{
protected:
    sr::Ref<DragJoystick> AddJoystick(const char* name, AxisSelection axes, const char* horizontal, const char* vertical)
    {
        KolviEngine::GameObject* knob = NewRectObject(name, canvas);
        // The component is added while the object is inactive, so OnEnable waits until the axis
        // names and selection are set. On an active object it would register channels under the
        // default names first.
        knob->SetActive(false);
        // Placed before the first frame, because Start records this position as the joystick's
        // centre.
        TransformOf(knob)->set_position(Vector3(200, 300, 0));
        const sr::Ref<DragJoystick> joystick = knob->AddComponent<DragJoystick>();
        joystick->axesToUse = axes;
        joystick->horizontalAxisName = sr::String::FromUtf8(horizontal);
        joystick->verticalAxisName = sr::String::FromUtf8(vertical);
        // Activation runs OnEnable, which registers the channels under the names just assigned.
        knob->SetActive(true);
        RunFrames(1); // Start takes the knob's position
        return joystick;
    }
    static Vector3 PositionOf(KolviEngine::Component& component) { return component.get_transform()->get_position(); }
};

TEST_F(OnScreenControlsTest, AJoystickDragMovesTheKnobByWholePixelsWithinItsRangeAndReleaseCentresIt)
{
    const sr::Ref<DragJoystick> joystick = AddJoystick("Stick", AxisSelection::Both, "StickX", "StickY");
    EXPECT_EQ(joystick->startPosition, Vector3(200, 300, 0));
    KolviEngine::GameObject* knob = joystick->get_gameObject().Get();
    // The joystick's press handler is empty, so the press 10 pixels off centre leaves the knob
    // where it is; movement begins with the drag.
    Dispatch<IPointerDownHandler>(knob, PointerAt(210, 300).Get(), ExecuteEvents::pointerDownHandler());
    Dispatch<IDragHandler>(knob, PointerAt(450.7f, 260.2f).Get(), ExecuteEvents::dragHandler());
    // dx 250 clamps to 100; dy -39.8 truncates to -39.
    const Vector3 moved = PositionOf(*joystick);
    // The clamped offsets are added to the start: 200 + 100 = 300 and 300 - 39 = 261.
    EXPECT_FLOAT_EQ(moved.x, 300);
    EXPECT_FLOAT_EQ(moved.y, 261);
    // Channels are computed from the knob's resulting position, not the raw pointer: 100 / 100 =
    // 1, and -39 / 100 = -0.39 rather than -0.398.
    EXPECT_FLOAT_EQ(Axis("StickX"), 1.0f);
    EXPECT_FLOAT_EQ(Axis("StickY"), -0.39f);

    // The release carries the same far-off pointer position, which shows that the handler ignores
    // it and returns to the recorded start.
    Dispatch<IPointerUpHandler>(knob, PointerAt(450.7f, 260.2f).Get(), ExecuteEvents::pointerUpHandler());
    EXPECT_EQ(PositionOf(*joystick), Vector3(200, 300, 0));
    EXPECT_EQ(Axis("StickX"), 0.0f);
    EXPECT_EQ(Axis("StickY"), 0.0f);

    // Disabling unregisters both channels.
    knob->SetActive(false);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("StickX")));
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("StickY")));
}

TEST_F(OnScreenControlsTest, AHorizontalOnlyJoystickRegistersOneChannelAndKeepsItsHeight)
{
    const sr::Ref<DragJoystick> joystick = AddJoystick("Slide", AxisSelection::HorizontalOnly, "SlideX", "SlideY");
    EXPECT_TRUE(VirtualInputRegistry::AxisExists(m_Names("SlideX")));
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("SlideY")));
    // The pointer is 50 left of the centre and 200 below it. With the vertical axis unused its
    // offset stays 0, so y remains 300, while x gives -50 / 100 = -0.5.
    Dispatch<IDragHandler>(joystick->get_gameObject().Get(), PointerAt(150, 100).Get(), ExecuteEvents::dragHandler());
    EXPECT_EQ(PositionOf(*joystick), Vector3(150, 300, 0));
    EXPECT_FLOAT_EQ(Axis("SlideX"), -0.5f);
    joystick->get_gameObject()->SetActive(false);
}

TEST_F(OnScreenControlsTest, ASecondJoystickOfTheSameNamesIsRefusedByTheRegistryAndWritesOnlyItsOwnChannel)
{
    const sr::Ref<DragJoystick> first = AddJoystick("First", AxisSelection::HorizontalOnly, "TwinX", "TwinY");
    // Joysticks do not look up an existing axis as push buttons do, so the second one makes
    // another channel of the same name and the registry logs one duplicate message.
    const sr::Ref<DragJoystick> second = AddJoystick("Second", AxisSelection::HorizontalOnly, "TwinX", "TwinY");
    EXPECT_EQ(m_Log.CountMessage(std::string(InputBackend::kDuplicateAxisPrefix) + "TwinX" +
                                 InputBackend::kDuplicateSuffix),
              1u);
    // The pointer is 50 right of the second knob's start, so its own channel reads 50 / 100 = 0.5
    // although no lookup by name finds it.
    Dispatch<IDragHandler>(second->get_gameObject().Get(), PointerAt(250, 300).Get(), ExecuteEvents::dragHandler());
    EXPECT_FLOAT_EQ(second->horizontalChannel->GetValue(), 0.5f);
    EXPECT_EQ(Axis("TwinX"), 0.0f) << "the registry lists the first joystick's channel";
    first->get_gameObject()->SetActive(false);
    second->get_gameObject()->SetActive(false);
}

TEST_F(OnScreenControlsTest, PushButtonsOfOneAxisShareAChannelAndStepOncePerPointerEvent)
{
    KolviEngine::GameObject* left = NewRectObject("Left", canvas);
    KolviEngine::GameObject* right = NewRectObject("Right", canvas);
    // These objects are already active, so OnEnable runs as the component is added: the left
    // button creates the channel and the right one finds it, both using the default axis name.
    const sr::Ref<AxisPushButton> leftButton = left->AddComponent<AxisPushButton>();
    const sr::Ref<AxisPushButton> rightButton = right->AddComponent<AxisPushButton>();
    EXPECT_EQ(leftButton->axisName->ToUtf8(), KolviEngine::UI::StandaloneInputModule::kDefaultHorizontalAxis);
    EXPECT_EQ(leftButton->channel.Get(), rightButton->channel.Get());
    RunFrames(1);

    // 3 units a second in a 0.02 s frame: 0.06 an event.
    Dispatch<IPointerDownHandler>(right, PointerAt(0, 0).Get(), ExecuteEvents::pointerDownHandler());
    EXPECT_FLOAT_EQ(Axis("Horizontal"), 0.06f);
    // A second press event with no frame in between steps again, since the step depends on the
    // frame's duration and on the number of events, not on time held.
    Dispatch<IPointerDownHandler>(right, PointerAt(0, 0).Get(), ExecuteEvents::pointerDownHandler());
    EXPECT_FLOAT_EQ(Axis("Horizontal"), 0.12f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(Axis("Horizontal"), 0.12f) << "nothing moves it between events";
    Dispatch<IPointerUpHandler>(right, PointerAt(0, 0).Get(), ExecuteEvents::pointerUpHandler());
    EXPECT_FLOAT_EQ(Axis("Horizontal"), 0.06f);
    // The second release takes 0.06 down to 0 and the third has nothing left to remove; a step
    // that could pass its target would leave a negative value here.
    Dispatch<IPointerUpHandler>(right, PointerAt(0, 0).Get(), ExecuteEvents::pointerUpHandler());
    Dispatch<IPointerUpHandler>(right, PointerAt(0, 0).Get(), ExecuteEvents::pointerUpHandler());
    EXPECT_EQ(Axis("Horizontal"), 0.0f) << "a release stops at 0";

    // Disabling one removes the shared channel from the registry.
    left->SetActive(false);
    EXPECT_FALSE(VirtualInputRegistry::AxisExists(m_Names("Horizontal")));
    right->SetActive(false);
}

TEST_F(OnScreenControlsTest, TheRelaysForwardToTheRegistryAndTheHardwareBackendRefusesThem)
{
    KolviEngine::GameObject* object = NewRectObject("Relays", canvas);
    const sr::Ref<SliderAxisRelay> slider = object->AddComponent<SliderAxisRelay>();
    // The relay has no default axis name, so it is set before the first value is forwarded.
    slider->axisName = sr::String::FromUtf8("Throttle");
    const struct
    {
        // Both ends, the middle and a quarter of the slider: 0.25 * 2 - 1 = -0.5, and 0.5 lands on
        // the axis's rest value of 0.
        float sliderValue, axis;
    } cases[] = {{0.25f, -0.5f}, {1.0f, 1.0f}, {0.0f, -1.0f}, {0.5f, 0.0f}};
    for (const auto& c : cases)
    {
        slider->HandleValue(c.sliderValue);
        EXPECT_FLOAT_EQ(Axis("Throttle"), c.axis) << c.sliderValue;
    }

    const sr::Ref<VirtualButtonRelay> relay = object->AddComponent<VirtualButtonRelay>();
    relay->channelName = sr::String::FromUtf8("Boost");
    relay->SetChannelNegative();
    EXPECT_EQ(Axis("Boost"), -1.0f);
    relay->SetChannelPositive();
    EXPECT_EQ(Axis("Boost"), 1.0f);
    relay->SetChannelZero();
    EXPECT_EQ(Axis("Boost"), 0.0f);
    // The button uses the same name as the axis written above, and its pressed state is read
    // through a separate query.
    relay->PressChannel();
    EXPECT_TRUE(VirtualInputRegistry::GetButton(m_Names("Boost")));
    relay->ReleaseChannel();
    EXPECT_FALSE(VirtualInputRegistry::GetButton(m_Names("Boost")));

    // Switched last, because the relay calls above need the touch backend; the same kinds of call
    // now raise instead of writing.
    VirtualInputRegistry::SelectBackend(InputBackendKind::Hardware);
    EXPECT_EQ(sr::RaisedClassName([&] { relay->PressChannel(); }), "System.Exception");
    EXPECT_EQ(sr::RaisedClassName([&] { slider->HandleValue(0.5f); }), "System.Exception");
}

TEST_F(OnScreenControlsTest, TheRigHidesItsControlsWhenEnabledAndMakesOneEventSystem)
{
    KolviEngine::GameObject* rig = NewRectObject("Rig", canvas);
    // Kept inactive while the children and the component are added, so that OnEnable runs once,
    // with the full set of controls in place.
    rig->SetActive(false);
    KolviEngine::GameObject* controls[] = {NewRectObject("Stick", rig), NewRectObject("Fire", rig),
                                           NewRectObject("Jump", rig)};
    KolviEngine::GameObject* grandchild = NewRectObject("Label", controls[0]);
    const sr::Ref<OnScreenControlRig> component = rig->AddComponent<OnScreenControlRig>();
    // If an event system already existed, the rig's Start would return early and the checks on the
    // created object would prove nothing.
    ASSERT_EQ(KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>().Get(), nullptr);
    rig->SetActive(true);
    // The controls are hidden before any frame runs, because the hiding happens in OnEnable during
    // activation.
    for (KolviEngine::GameObject* control : controls)
        EXPECT_FALSE(control->get_activeSelf()) << control->get_name()->ToUtf8();
    // The grandchild's own flag is untouched, so it comes back together with its parent when the
    // controls are shown.
    EXPECT_TRUE(grandchild->get_activeSelf());
    // Start runs in this frame, and that is where the event system is created.
    RunFrames(1);
    const sr::Ref<KolviEngine::UI::EventSystem> events = KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->get_gameObject()->get_name()->ToUtf8(), OnScreenControlRig::kEventSystemObjectName);
    EXPECT_TRUE(events->GetComponent<KolviEngine::UI::StandaloneInputModule>());
    EXPECT_TRUE(events->GetComponent<KolviEngine::UI::TouchInputModule>());

    // A second rig finds the event system there.
    KolviEngine::GameObject* other = NewRectObject("OtherRig", canvas);
    other->AddComponent<OnScreenControlRig>();
    RunFrames(1);
    EXPECT_EQ(KolviEngine::Object::FindObjectsOfType<KolviEngine::UI::EventSystem>()->Count(), 1);
    // Hiding is applied on enable, not every frame, so an explicit call can show the controls of a
    // rig that stays enabled.
    component->SetRigVisible(true);
    for (KolviEngine::GameObject* control : controls)
        EXPECT_TRUE(control->get_activeSelf());
    // The rig's Start made this object outside the canvas, so the test destroys it itself.
    KolviEngine::Object::DestroyImmediate(events->get_gameObject().Get());
}

} // namespace
} // namespace KolviSamples
