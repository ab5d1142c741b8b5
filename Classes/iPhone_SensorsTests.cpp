/*
 * Checks the sensor code from simulated hardware to the values the engine's input ends up holding.
 * The fixture installs real input and settings managers, and tests then deliver accelerometer
 * samples or edit controller objects, run the shell functions and read keys, axes and motion
 * values back. The orientation helpers and the location delegate are called directly, without the
 * fixture. Since the sensor state is shared by the whole process, each test that changes it has to
 * put it back.
 */
#include "Classes/iPhone_Sensors.h"

#include <gtest/gtest.h>

#include "Classes/ShellAssert.h"
#include "Host/UIKit/GameController.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{

// The same float literal as in the code under test, so attitudes can be compared exactly.
constexpr float kHalfRoot2 = 0.70710677f;

// The engine's input and player settings as the sensors reach them, and an accelerometer that a
// test drives; everything is put back afterwards.
class SensorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = CreateObject<InputManager>(kMemBaseObject);
        // The sensor code takes no manager as an argument, so the objects have to sit in the
        // engine's slots before a test starts the sensors or polls.
        SetManagerAt(kInputManagerSlot, m_Input);
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
        InitTouchInput();
        // Only the accelerometer is present; the other two flags are off.
        uikit::MotionHardware::Current() = uikit::MotionHardware{true, false, false};
        ResetGameControllersForTests();
    }
    void TearDown() override
    {
        // Comes first, because the queue finishes its remaining samples while stopping, and those
        // still go to the touch input shut down below.
        ShellStopSensors();
        uikit::MotionHardware::Current() = uikit::MotionHardware{};
        uikit::GameController::Controllers().clear();
        ResetGameControllersForTests();
        SetSensorOrientationForTests(-1);
        ShutdownTouchInput();
        // The slots are emptied before the objects are destroyed, so none is left pointing at a
        // destroyed manager.
        SetManagerAt(kInputManagerSlot, nullptr);
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Input);
        Object::DestroySingle(m_Settings);
    }

    // One frame's poll: the input's frame ends before it, as the player loop's does.
    void Poll()
    {
        m_Input->InputEndFrame();
        ShellPollGameControllers();
    }
    bool Key(const char* name) const { return m_Input->GetKey(StringToKey(name)); }

    // Being a member, it is constructed before SetUp creates objects and outlives their
    // destruction in TearDown.
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    InputManager* m_Input = nullptr;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(SensorTest, AccelerationArrivesTurnedToTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        Vector3f expected;
    };
    // The sample is {1, 0, 0.5}: orientation 4 moves x to -y, 3 moves it to y, 2 negates it and 1
    // leaves it. All values are exact in float, and == treats -0 and 0 as equal.
    for (const Case c : {Case{4, {0, -1, 0.5f}}, Case{3, {0, 1, 0.5f}}, Case{2, {-1, 0, 0.5f}}, Case{1, {1, 0, 0.5f}}})
    {
        SetSensorOrientationForTests(c.orientation);
        ShellStartSensors();
        ASSERT_TRUE(AreAccelerometerUpdatesRunning());
        uikit::MotionManager::DeliverAccelerometerSample({{1, 0, 0.5}, 12.5});
        // Stopping drains the queue, so the sample has surely reached the engine before it is
        // read. It also lets the next round's start install the handler again.
        ShellStopSensors();
        const Vector3f value = GetTouchInput().GetAcceleration();
        EXPECT_TRUE(value.x == c.expected.x && value.y == c.expected.y && value.z == c.expected.z)
            << c.orientation << ": " << value.x << " " << value.y << " " << value.z;
    }
}

TEST_F(SensorTest, AFrequencyBelowOneStartsNoAccelerometer)
{
    m_Settings->accelerometerFrequency = 0;
    ShellStartSensors();
    EXPECT_FALSE(AreAccelerometerUpdatesRunning());
    // Without this stop the manager would live on and the second start would return before looking
    // at the hardware, so the last check would prove nothing.
    ShellStopSensors();
    m_Settings->accelerometerFrequency = 60;
    uikit::MotionHardware::Current().accelerometer = false;
    ShellStartSensors();
    EXPECT_FALSE(AreAccelerometerUpdatesRunning());
}

TEST_F(SensorTest, WithoutMotionSamplesEveryFrameReadsRestTurnedByTheOrientation)
{
    MotionValues& motion = GetMotionValues();
    // Old values are planted to show that a read without samples overwrites them instead of
    // leaving them.
    motion.gyroRawRotationRate = Vector3f(1, 2, 3);
    motion.gyroGravity = Vector3f(0, -1, 0);
    // No sensors are started, so there is no manager. 0 takes the default branch and 3 a real
    // turn.
    for (int32_t orientation : {0, 3})
    {
        SetSensorOrientationForTests(orientation);
        ShellReadMotion();
        for (const Vector3f& value :
             {motion.gyroRawRotationRate, motion.gyroRotationRate, motion.gyroUserAcceleration, motion.gyroGravity})
            EXPECT_TRUE(value.x == 0 && value.y == 0 && value.z == 0);
        // A resting attitude is the identity, and the identity times the orientation's rotation is
        // that rotation.
        const Quaternionf expected = orientation == 3 ? Quaternionf(0, 0, kHalfRoot2, -kHalfRoot2) : Quaternionf(0, 0, 0, 1);
        EXPECT_TRUE(motion.gyroAttitude.x == expected.x && motion.gyroAttitude.y == expected.y &&
                    motion.gyroAttitude.z == expected.z && motion.gyroAttitude.w == expected.w)
            << orientation;
    }
}

TEST(SensorOrientation, VectorsAttitudesAndHeadings)
{
    const uikit::Vector3d turned = CompensateForOrientation({1, 0, 0}, 4);
    EXPECT_TRUE(turned.x == 0 && turned.y == -1 && turned.z == 0);
    const uikit::Vector3d unknown = CompensateForOrientation({1, 2, 3}, 7);
    EXPECT_TRUE(unknown.x == 1 && unknown.y == 2 && unknown.z == 3);
    // Turning the identity gives the orientation's own rotation; turning twice by a half turn
    // comes back to the start.
    const uikit::QuaternionD half = CompensateAttitudeForOrientation({}, 2);
    EXPECT_TRUE(half.x == 0 && half.y == 0 && half.z == 1 && half.w == 0);
    // The half turn applied twice gives w = -1, which is the same rotation as the identity with w
    // = 1.
    const uikit::QuaternionD back = CompensateAttitudeForOrientation(half, 2);
    EXPECT_TRUE(back.z == 0 && back.w == -1);
    struct Case
    {
        double heading;
        int32_t orientation;
        double expected;
    };
    // For heading 10: 370 - 90 = 280, 370 - 270 = 100 and 370 - 180 = 190. For 350 without an
    // offset, 710 wraps back to 350.
    for (const Case c : {Case{10, 4, 280}, Case{10, 3, 100}, Case{10, 2, 190}, Case{10, 1, 10}, Case{350, 0, 350}})
        EXPECT_DOUBLE_EQ(c.expected, CompensateHeadingForOrientation(c.heading, c.orientation)) << c.orientation;
}

TEST(LocationService, HeadingsAreTurnedAndFailuresMarkBothStatuses)
{
    // The state is shared by the process, so the test starts from fresh statuses whatever ran
    // before.
    GetLocationServiceState() = LocationServiceState();
    SetSensorOrientationForTests(4);
    LocationServiceDelegate delegate;
    // Orientation 4 takes 90 degrees off both headings, 10 to 280 and 20 to 290, and turns the raw
    // vector {1, 2, 3} to {2, -1, 3}.
    delegate.DidUpdateHeading({10, 20, 1, 2, 3, 99.5});
    const HeadingRecord& heading = GetMotionValues().heading;
    EXPECT_FLOAT_EQ(280.0f, heading.magneticHeading);
    EXPECT_FLOAT_EQ(290.0f, heading.trueHeading);
    EXPECT_TRUE(heading.raw.x == 2 && heading.raw.y == -1 && heading.raw.z == 3);
    EXPECT_EQ(99.5, heading.timestamp);
    EXPECT_EQ(kLocationServiceRunning, GetLocationServiceState().headingStatus);
    // The two statuses move separately: a heading says nothing about locations.
    EXPECT_EQ(kLocationServiceStopped, GetLocationServiceState().locationStatus);

    // Two locations in one call; only the second may reach the engine.
    delegate.DidUpdateLocations({{1.0, 10, 20, 30, 5, 6}, {2.0, 11, 21, 31, 7, 8}});
    const LocationRecord& location = GetMotionValues().location;
    EXPECT_EQ(2.0, location.timestamp);
    EXPECT_FLOAT_EQ(11.0f, location.latitude);
    EXPECT_FLOAT_EQ(8.0f, location.verticalAccuracy);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());

    delegate.DidFail("denied");
    EXPECT_EQ(kLocationServiceFailed, GetLocationServiceState().locationStatus);
    EXPECT_EQ(kLocationServiceFailed, GetLocationServiceState().headingStatus);
    // A failure changes the statuses but keeps the last known location.
    EXPECT_EQ(2.0, GetMotionValues().location.timestamp);
    // Restored by hand, as there is no fixture here. The checks above are all EXPECTs, so a
    // failing one still gets this far.
    SetSensorOrientationForTests(-1);
    GetLocationServiceState() = LocationServiceState();
}

TEST_F(SensorTest, AControllersButtonsReachTheKeysAndAxes)
{
    auto controller = std::make_shared<uikit::GameController>();
    controller->extendedGamepad.emplace();
    controller->extendedGamepad->buttonA.value = 1;
    controller->extendedGamepad->leftThumbstick = {0.5f, 0.25f};
    // A trigger pulled less than halfway already counts as pressed.
    controller->extendedGamepad->rightTrigger.value = 0.3f;
    uikit::GameController::Controllers().push_back(controller);

    Poll();
    EXPECT_TRUE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_FLOAT_EQ(1.0f, m_Input->GetJoystickPosition(1, 14));
    EXPECT_FLOAT_EQ(0.5f, m_Input->GetJoystickPosition(1, 0));
    // Up on the stick is negative on the axis.
    EXPECT_FLOAT_EQ(-0.25f, m_Input->GetJoystickPosition(1, 1));
    EXPECT_TRUE(Key("joystick 1 button 11"));
    EXPECT_FALSE(Key("joystick button 13"));

    // No release event is sent: the next poll alone has to notice that the button is up.
    controller->extendedGamepad->buttonA.value = 0;
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 14"));
    EXPECT_FALSE(Key("joystick button 14"));
    EXPECT_FLOAT_EQ(0.0f, m_Input->GetJoystickPosition(1, 14));
}

TEST_F(SensorTest, TheAggregatedKeyIsHeldWhileEitherControllerHoldsIt)
{
    auto first = std::make_shared<uikit::GameController>();
    first->gamepad.emplace();
    auto second = std::make_shared<uikit::GameController>();
    second->gamepad.emplace();
    second->motion = uikit::ControllerMotion{{0, -1, 0}, {}, {}, {0, 0, 0, 1}};
    // The list order gives the numbers, so first is joystick 1 and second is joystick 2.
    uikit::GameController::Controllers() = {first, second};
    struct Case
    {
        float first, second;
        bool aggregated;
    };
    // In the first case the second controller reports "released" after the first reported
    // "pressed", which must not let the shared key go.
    for (const Case c : {Case{1, 0, true}, Case{0, 1, true}, Case{1, 1, true}, Case{0, 0, false}})
    {
        first->gamepad->buttonB.value = c.first;
        second->gamepad->buttonB.value = c.second;
        Poll();
        EXPECT_EQ(c.aggregated, Key("joystick button 13"));
        EXPECT_EQ(c.second != 0, Key("joystick 2 button 13"));
    }
    // Gravity starts at axis 15, so its y of -1 is on 16; the attitude's w of 1 is on 27.
    EXPECT_FLOAT_EQ(-1.0f, m_Input->GetJoystickPosition(2, 16));
    EXPECT_FLOAT_EQ(1.0f, m_Input->GetJoystickPosition(2, 27));
}

TEST_F(SensorTest, ThePauseButtonTogglesUntilTheNextPoll)
{
    auto controller = std::make_shared<uikit::GameController>();
    controller->gamepad.emplace();
    uikit::GameController::Controllers().push_back(controller);
    // The first poll installs the pause handler; a press before it would have nothing to call.
    Poll();
    ASSERT_TRUE(controller->controllerPausedHandler);
    controller->PressPause();
    Poll();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_TRUE(Key("joystick button 0"));
    // Nothing was pressed since, and the previous poll used up the flag, so the key is released.
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
    // Two presses before a poll flip the flag on and off again, so no pause is reported.
    controller->PressPause();
    controller->PressPause();
    Poll();
    EXPECT_FALSE(Key("joystick 1 button 0"));
}

TEST_F(SensorTest, WithoutControllersTheAggregatedKeysAreReleased)
{
    // Set directly in the input, with no controller behind it, so only the poll's final pass over
    // the shared keys can release it.
    m_Input->SetKeyState(StringToKey("joystick button 3"), true);
    Poll();
    EXPECT_FALSE(Key("joystick button 3"));
}

TEST_F(SensorTest, AButtonBeyondTheTableIsAProgrammingError)
{
    // Collects the failed assertion, so the call returns and the test can inspect it.
    ShellAssertionRecorder recorder;
    // Valid buttons are 0 to 16, so 17 is the first one past the table.
    ReportAggregatedJoystickButton(1, 17, true);
    ASSERT_EQ(1u, recorder.Failures().size());
    EXPECT_EQ("buttonNum < BTN_COUNT", recorder.Failures()[0].message);
}

} // namespace
