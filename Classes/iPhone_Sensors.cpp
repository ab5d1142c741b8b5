/*
 * Brings device motion, headings and game controllers into the engine's input. Accelerometer
 * samples are pushed from the motion queue once ShellStartSensors has installed a handler, while
 * ShellReadMotion and ShellPollGameControllers fetch current values when called. In a poll,
 * buttons pass through ReportAggregatedJoystickButton, which sets the joystick's own key at once
 * and gathers the shared one in AggregatedButtons for the end of the poll. Motion, button and
 * location state live in function-local statics, so they last across calls until ShellStopSensors
 * or a reset clears them.
 */
#include "Classes/iPhone_Sensors.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Classes/ShellAssert.h"
#include "Host/UIKit/GameController.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// The buttons every controller reports into, aggregated over all controllers.
constexpr int32_t BTN_COUNT = 17;
// Controllers at index 0 to 3 have a pause slot. A fifth one still reports its sticks and other
// buttons, but its button 0 is reported released on each poll.
constexpr int32_t kPausableControllers = 4;
constexpr int32_t kNoOrientationOverride = -1;

// Gyroscope and device-motion updates are off unless this is set, and nothing sets it.
bool g_GyroscopeEnabled = false;
constexpr float kGyroscopeUpdateInterval = 0;
// The sensors' values are always turned to the content orientation.
constexpr bool kSensorOrientationCompensation = true;
// Read anew for each value converted, so a change takes effect with the next sample. The marker is
// -1 because 0 is a usable override.
int32_t g_OrientationForTests = kNoOrientationOverride;

struct MotionState
{
    // Declared before the manager, so at program exit the manager, destroyed first, never outlives
    // the queue its handler runs on.
    std::unique_ptr<uikit::OperationQueue> queue;
    std::unique_ptr<uikit::MotionManager> manager;
};

MotionState& GetMotionState()
{
    static MotionState state;
    return state;
}

// The key codes of "joystick button 0" to "joystick button 16", looked up on the first poll.
struct AggregatedButtons
{
    bool initialised = false;
    std::array<int32_t, BTN_COUNT> keyCodes{};
    // The OR over the controllers of the current poll, then the pauses waiting for the next one.
    // The pause handler flips a pause flag between polls and PollController consumes it.
    std::array<bool, BTN_COUNT> pressed{};
    std::array<bool, kPausableControllers> paused{};
};

AggregatedButtons& GetAggregatedButtons()
{
    static AggregatedButtons buttons;
    return buttons;
}

int32_t ContentOrientation()
{
    return g_OrientationForTests != kNoOrientationOverride ? g_OrientationForTests : KolviCurrentOrientation();
}

uikit::Vector3d Compensated(uikit::Vector3d vector)
{
    return kSensorOrientationCompensation ? CompensateForOrientation(vector, ContentOrientation()) : vector;
}

void SetUpGameControllers(AggregatedButtons& buttons)
{
    for (int32_t button = 0; button < BTN_COUNT; ++button)
    {
        // The longest name, "joystick button 16", takes 18 characters and the terminator.
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", button);
        buttons.keyCodes[button] = KeyCodeFromName(name);
        buttons.pressed[button] = false;
    }
    buttons.initialised = true;
}

// The controller's place in the list, or -1 when it has left it.
int32_t ControllerIndex(const uikit::GameController& controller)
{
    // Compares addresses rather than a remembered number, because a controller's index shifts when
    // an earlier one leaves the list.
    const auto& controllers = uikit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        if (controllers[i].get() == &controller)
            return int32_t(i);
    }
    return -1;
}

void ReportButton(int32_t joystick, int32_t button, const uikit::GamepadButton& state)
{
    // One number names both a button and an axis: button 14 of joystick 1 sets the key "joystick 1
    // button 14" and axis 14. The axis is 0 or 1 even for a half-pulled trigger.
    ReportAggregatedJoystickButton(joystick, button, state.IsPressed());
    SetJoystickAxis(joystick, button, state.IsPressed() ? 1.0f : 0.0f);
}

// The buttons both profiles have.
void ReportGamepadButtons(int32_t joystick, const uikit::Gamepad& pad)
{
    ReportButton(joystick, 4, pad.dpad.up);
    ReportButton(joystick, 5, pad.dpad.right);
    ReportButton(joystick, 6, pad.dpad.down);
    ReportButton(joystick, 7, pad.dpad.left);
    ReportButton(joystick, 8, pad.leftShoulder);
    ReportButton(joystick, 9, pad.rightShoulder);
    ReportButton(joystick, 12, pad.buttonY);
    ReportButton(joystick, 13, pad.buttonB);
    ReportButton(joystick, 14, pad.buttonA);
    ReportButton(joystick, 15, pad.buttonX);
}

void SetJoystickAxes(int32_t joystick, int32_t firstAxis, const uikit::Vector3d& vector)
{
    SetJoystickAxis(joystick, firstAxis, float(vector.x));
    SetJoystickAxis(joystick, firstAxis + 1, float(vector.y));
    SetJoystickAxis(joystick, firstAxis + 2, float(vector.z));
}

void PollController(uikit::GameController& controller, int32_t index, AggregatedButtons& buttons)
{
    // Joysticks count from 1, while the list and the pause slots count from 0.
    const int32_t joystick = index + 1;
    // Installed on the first poll that sees the controller. The handler captures no index and
    // looks it up at each press, so it stays right when the list changes.
    if (!controller.controllerPausedHandler)
    {
        controller.controllerPausedHandler = [](uikit::GameController& paused) {
            const int32_t current = ControllerIndex(paused);
            // A controller that has left gives -1 and one beyond the fourth has no slot; both are
            // ignored. Each press flips the flag, so two presses between polls cancel out.
            if (current >= 0 && current < kPausableControllers)
                GetAggregatedButtons().paused[current] = !GetAggregatedButtons().paused[current];
        };
    }
    // The extended profile wins when a controller offers both, so its buttons are reported once.
    if (const std::optional<uikit::ExtendedGamepad>& pad = controller.extendedGamepad)
    {
        SetJoystickAxis(joystick, 0, pad->leftThumbstick.x);
        // The vertical axis is negated: a stick at y 0.25 arrives as -0.25.
        SetJoystickAxis(joystick, 1, -pad->leftThumbstick.y);
        SetJoystickAxis(joystick, 2, pad->rightThumbstick.x);
        SetJoystickAxis(joystick, 3, -pad->rightThumbstick.y);
        ReportGamepadButtons(joystick, *pad);
        ReportButton(joystick, 10, pad->leftTrigger);
        ReportButton(joystick, 11, pad->rightTrigger);
    }
    else if (const std::optional<uikit::Gamepad>& standard = controller.gamepad)
    {
        // This profile has no sticks, so the direction pad drives axes 0 and 1 as well as buttons
        // 4 to 7.
        SetJoystickAxis(joystick, 0, standard->dpad.x);
        SetJoystickAxis(joystick, 1, -standard->dpad.y);
        ReportGamepadButtons(joystick, *standard);
    }
    // Independent of the button profile. The values go out as the controller gives them, without
    // the turn to the content orientation that the device's own motion gets.
    if (const std::optional<uikit::ControllerMotion>& motion = controller.motion)
    {
        SetJoystickAxes(joystick, 15, motion->gravity);
        SetJoystickAxes(joystick, 18, motion->userAcceleration);
        SetJoystickAxes(joystick, 21, motion->rotationRate);
        SetJoystickAxis(joystick, 24, float(motion->attitude.x));
        SetJoystickAxis(joystick, 25, float(motion->attitude.y));
        SetJoystickAxis(joystick, 26, float(motion->attitude.z));
        SetJoystickAxis(joystick, 27, float(motion->attitude.w));
    }
    // A pause lasts one poll: the flag is read and cleared here, and the next poll reports the
    // button released.
    bool paused = false;
    if (index < kPausableControllers)
    {
        paused = buttons.paused[index];
        buttons.paused[index] = false;
    }
    // Not sent through ReportButton, which would also write axis 0 and so overwrite the horizontal
    // stick position.
    ReportAggregatedJoystickButton(joystick, 0, paused);
}
} // namespace

// The turns are about the axis out of the screen, so z stays. 2 is a half turn, 3 and 4 are
// opposite quarter turns: {1, 0, 0} becomes {0, 1, 0} for 3 and {0, -1, 0} for 4.
uikit::Vector3d CompensateForOrientation(uikit::Vector3d v, int32_t orientation)
{
    switch (orientation)
    {
    case 2: return {-v.x, -v.y, v.z};
    case 3: return {-v.y, v.x, v.z};
    case 4: return {v.y, -v.x, v.z};
    default: return v;
    }
}

uikit::QuaternionD CompensateAttitudeForOrientation(uikit::QuaternionD a, int32_t orientation)
{
    constexpr float kHalfRoot2 = 0.70710677f;
    uikit::QuaternionD r;
    switch (orientation)
    {
    case 2: r = {0, 0, 1, 0}; break;
    case 3: r = {0, 0, kHalfRoot2, -kHalfRoot2}; break;
    case 4: r = {0, 0, -kHalfRoot2, -kHalfRoot2}; break;
    default: return a;
    }
    // The quaternion product a * r. The order matters, since quaternion products do not commute.
    // With a as the identity the result is r itself.
    return {a.w * r.x + a.x * r.w + a.y * r.z - a.z * r.y, a.w * r.y - a.x * r.z + a.y * r.w + a.z * r.x,
            a.w * r.z + a.x * r.y - a.y * r.x + a.z * r.w, a.w * r.w - a.x * r.x - a.y * r.y - a.z * r.z};
}

double CompensateHeadingForOrientation(double heading, int32_t orientation)
{
    const double offset = orientation == 2 ? -180 : orientation == 3 ? -270 : orientation == 4 ? -90 : 0;
    // fmod keeps the sign of its first operand, so 360 is added first: even the largest offset,
    // -270, leaves a heading from 0 up positive. Heading 10 in orientation 4 gives 10 + 360 - 90 =
    // 280.
    return std::fmod(heading + 360 + offset, 360);
}

void SetSensorOrientationForTests(int32_t orientation)
{
    g_OrientationForTests = orientation;
}

bool AreAccelerometerUpdatesRunning()
{
    const MotionState& state = GetMotionState();
    return state.manager && state.manager->IsAccelerometerActive();
}

void ResetGameControllersForTests()
{
    // Pending pauses go too. Handlers already installed on controllers keep working, because they
    // reach the state through the getter.
    GetAggregatedButtons() = AggregatedButtons();
}

LocationServiceState& GetLocationServiceState()
{
    static LocationServiceState state;
    return state;
}

void LocationServiceDelegate::DidUpdateLocations(const std::vector<uikit::Location>& locations)
{
    // Even an empty list marks the service running; the engine then keeps its earlier location.
    GetLocationServiceState().locationStatus = kLocationServiceRunning;
    if (locations.empty())
        return;
    // Locations come oldest first, so the last is the newest.
    const uikit::Location& last = locations.back();
    SetLocationData(last.timestamp, float(last.latitude), float(last.longitude), float(last.altitude),
                    float(last.horizontalAccuracy), float(last.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(const uikit::Heading& heading)
{
    GetLocationServiceState().headingStatus = kLocationServiceRunning;
    // The raw field vector turns like any other vector, while the two headings are angles and need
    // the degree offset instead.
    const uikit::Vector3d raw = Compensated({heading.x, heading.y, heading.z});
    double magnetic = heading.magneticHeading;
    double trueHeading = heading.trueHeading;
    if (kSensorOrientationCompensation)
    {
        magnetic = CompensateHeadingForOrientation(magnetic, ContentOrientation());
        trueHeading = CompensateHeadingForOrientation(trueHeading, ContentOrientation());
    }
    SetHeadingData(float(magnetic), float(trueHeading), float(raw.x), float(raw.y), float(raw.z), heading.timestamp);
}

void LocationServiceDelegate::DidFail(const std::string&)
{
    // The error does not say which service failed, so both are marked. The last location and
    // heading handed to the engine stay.
    GetLocationServiceState().locationStatus = kLocationServiceFailed;
    GetLocationServiceState().headingStatus = kLocationServiceFailed;
}

extern "C" {
void ShellFeatureRegistration()
{
    // There is no stylus here whose touches would need a switch of their own.
    g_GyroscopeEnabled = false;
}

void ShellStartSensors()
{
    MotionState& state = GetMotionState();
    if (!state.queue)
        state.queue = std::make_unique<uikit::OperationQueue>();
    // Remembered before the manager is made, because only the call that makes it goes on to the
    // accelerometer below.
    const bool created = !state.manager;
    if (created)
        state.manager = std::make_unique<uikit::MotionManager>();
    uikit::MotionManager& manager = *state.manager;
    if (g_GyroscopeEnabled && manager.IsGyroAvailable())
    {
        manager.StartGyroUpdates();
        manager.SetGyroUpdateInterval(kGyroscopeUpdateInterval);
    }
    if (g_GyroscopeEnabled && manager.IsDeviceMotionAvailable())
    {
        manager.StartDeviceMotionUpdates();
        manager.SetDeviceMotionUpdateInterval(kGyroscopeUpdateInterval);
    }
    // A repeated start leaves the accelerometer as it is, even if the first start found none or a
    // frequency below 1. A new frequency takes effect only after ShellStopSensors.
    if (!created || !manager.IsAccelerometerAvailable())
        return;
    const int32_t frequency = GetAccelerometerFrequency();
    // Also keeps the division below from a zero or negative divisor; 60 gives an interval of about
    // 0.0167 seconds.
    if (frequency < 1)
        return;
    // On the motion queue's thread: the engine queues the event under its own lock.
    manager.StartAccelerometerUpdates(*state.queue, [](const uikit::AccelerometerData& sample) {
        // The orientation is read per sample, so turning the screen needs no restart.
        const uikit::Vector3d turned = Compensated(sample.acceleration);
        QueueAccelerationEvent(float(turned.x), float(turned.y), float(turned.z), sample.timestamp);
    });
    manager.SetAccelerometerUpdateInterval(1.0f / float(frequency));
}

void ShellStopSensors()
{
    MotionState& state = GetMotionState();
    if (state.manager)
    {
        // Updates stop before the queue is released, so no new samples arrive while it finishes
        // the ones it holds.
        state.manager->StopGyroUpdates();
        state.manager->StopDeviceMotionUpdates();
        state.manager->StopAccelerometerUpdates();
    }
    // The queue finishes what it holds before it goes.
    state.queue.reset();
    // With the manager gone, the next ShellStartSensors counts as a first start and sets up the
    // accelerometer again.
    state.manager.reset();
}

void ShellReadMotion()
{
    std::optional<uikit::GyroData> gyro;
    std::optional<uikit::DeviceMotion> motion;
    if (const MotionState& state = GetMotionState(); state.manager)
    {
        gyro = state.manager->LatestGyroData();
        motion = state.manager->LatestDeviceMotion();
    }
    // Without a manager or a sample the defaults are used and still written, so the engine reads
    // rest instead of stale values.
    const uikit::DeviceMotion values = motion.value_or(uikit::DeviceMotion());
    const uikit::Vector3d raw = Compensated(gyro ? gyro->rotationRate : uikit::Vector3d());
    const uikit::Vector3d rate = Compensated(values.rotationRate);
    const uikit::Vector3d user = Compensated(values.userAcceleration);
    const uikit::Vector3d gravity = Compensated(values.gravity);
    const uikit::QuaternionD attitude = kSensorOrientationCompensation
                                            ? CompensateAttitudeForOrientation(values.attitude, ContentOrientation())
                                            : values.attitude;
    SetGyroRawRotationRate(0, float(raw.x), float(raw.y), float(raw.z));
    SetGyroRotationRate(0, float(rate.x), float(rate.y), float(rate.z));
    SetGyroUserAcceleration(0, float(user.x), float(user.y), float(user.z));
    SetGyroGravity(0, float(gravity.x), float(gravity.y), float(gravity.z));
    SetGyroAttitude(0, float(attitude.x), float(attitude.y), float(attitude.z), float(attitude.w));
}

void ShellPollGameControllers()
{
    AggregatedButtons& buttons = GetAggregatedButtons();
    if (!buttons.initialised)
        SetUpGameControllers(buttons);
    // Reports only ever OR into this table, so without the clearing a button pressed once would
    // stay held.
    buttons.pressed.fill(false);
    // A copy: a pause handler may not change the list, but a controller's own code might.
    const std::vector<std::shared_ptr<uikit::GameController>> controllers = uikit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        PollController(*controllers[i], int32_t(i), buttons);
    // Written only after every controller has reported, so one that has released a button cannot
    // undo another's hold. With no controllers, all these keys are released.
    for (int32_t button = 0; button < BTN_COUNT; ++button)
        SetKeyState(buttons.keyCodes[button], buttons.pressed[button]);
}

// The joystick's own key changes at once; the shared key changes only when
// ShellPollGameControllers ends. The shared part of a report made between polls is lost, since the
// next poll clears the table first.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    // Exactly enough for two int32_t values of 11 characters each: 9 + 11 + 8 + 11, plus the
    // terminator.
    char name[40];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyState(KeyCodeFromName(name), pressed);
    SHELL_ASSERT(button < BTN_COUNT, "ReportAggregatedJoystickButton", "buttonNum < BTN_COUNT");
    // Tested again because execution can go on after a failed assertion; the lower bound keeps
    // negative numbers out of the array.
    if (button >= 0 && button < BTN_COUNT)
        GetAggregatedButtons().pressed[button] = GetAggregatedButtons().pressed[button] || pressed;
}
}
