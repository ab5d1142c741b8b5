#pragma once
// Game controllers: the list of connected controllers (empty unless something connects one;
// this machine reads no controller hardware) and each one's gamepad profile, motion and pause
// handler. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Host/UIKit/Motion.h"

namespace uikit
{

struct GamepadButton
{
    float value = 0;
    bool IsPressed() const { return value != 0; }
};

struct DirectionPad
{
    float x = 0, y = 0;
    GamepadButton up, down, left, right;
};

struct Thumbstick
{
    float x = 0, y = 0;
};

// The standard profile.
struct Gamepad
{
    DirectionPad dpad;
    GamepadButton buttonA, buttonB, buttonX, buttonY, leftShoulder, rightShoulder;
};

// The extended profile: the standard one with thumbsticks and triggers.
struct ExtendedGamepad : Gamepad
{
    Thumbstick leftThumbstick, rightThumbstick;
    GamepadButton leftTrigger, rightTrigger;
};

struct ControllerMotion
{
    Vector3d gravity, userAcceleration, rotationRate;
    QuaternionD attitude;
};

class GameController
{
public:
    std::optional<ExtendedGamepad> extendedGamepad;
    std::optional<Gamepad> gamepad;
    std::optional<ControllerMotion> motion;
    std::function<void(GameController&)> controllerPausedHandler;

    // The user presses the pause button.
    void PressPause()
    {
        if (controllerPausedHandler)
            controllerPausedHandler(*this);
    }

    static std::vector<std::shared_ptr<GameController>>& Controllers();
};

} // namespace uikit
