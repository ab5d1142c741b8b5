#pragma once
// The shell's sensor, game-controller and device-fact functions that are not engine callbacks
// (those are declared in Runtime/Player/iOS/ShellFunctions.h). This host has no motion sensors
// and no game-controller framework: motion reads as rest and every controller button as released.
#include <cstdint>

extern "C" {
// Process entry, before the application starts: the gyroscope stays off.
void ShellFeatureRegistration();
// The application terminates: every sensor update stops.
void ShellStopSensors();
}
