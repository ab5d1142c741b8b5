#include "Classes/iPhone_Sensors.h"

#include <array>
#include <cstdio>

#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// The buttons every controller reports into, aggregated over all controllers.
constexpr int32_t kAggregatedButtonCount = 17;

// The key codes of "joystick button 0" to "joystick button 16", looked up on the first poll.
struct AggregatedButtons
{
    bool initialised = false;
    std::array<int32_t, kAggregatedButtonCount> keyCodes{};
    std::array<bool, kAggregatedButtonCount> pressed{};
};

AggregatedButtons& GetAggregatedButtons()
{
    static AggregatedButtons buttons;
    return buttons;
}

void SetUpGameControllers(AggregatedButtons& buttons)
{
    for (int32_t button = 0; button < kAggregatedButtonCount; ++button)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", button);
        buttons.keyCodes[button] = KeyCodeFromName(name);
        buttons.pressed[button] = false;
    }
    buttons.initialised = true;
}
} // namespace

extern "C" {
void ShellFeatureRegistration()
{
    // Gyroscope and device-motion updates are never started, and there is no stylus here whose
    // touches would need a switch: nothing is left to turn off.
}

void ShellStartSensors()
{
    // No motion manager can be made without motion hardware; the motion values stay at rest.
}

void ShellStopSensors()
{
    // Nothing was started (see ShellStartSensors).
}

void ShellReadMotion()
{
    // Without a motion manager every reading is zero and the attitude is the identity.
    SetGyroRawRotationRate(0, 0.0f, 0.0f, 0.0f);
    SetGyroRotationRate(0, 0.0f, 0.0f, 0.0f);
    SetGyroUserAcceleration(0, 0.0f, 0.0f, 0.0f);
    SetGyroGravity(0, 0.0f, 0.0f, 0.0f);
    SetGyroAttitude(0, 0.0f, 0.0f, 0.0f, 1.0f);
}

void ShellPollGameControllers()
{
    AggregatedButtons& buttons = GetAggregatedButtons();
    if (!buttons.initialised)
        SetUpGameControllers(buttons);
    // Without the controller framework no controller is listed, so nothing presses a button.
    buttons.pressed.fill(false);
    for (int32_t button = 0; button < kAggregatedButtonCount; ++button)
        SetKeyState(buttons.keyCodes[button], buttons.pressed[button]);
}
}
