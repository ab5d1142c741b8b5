#pragma once
// The shell's motion sensors and game controllers (the engine's calls into them are declared in
// Runtime/Player/iOS/ShellFunctions.h). The accelerometer reaches the engine as timed events from
// the motion queue's thread; the gyroscope and device motion once a frame; every controller's
// axes and buttons once a frame. Values that depend on the screen's turn are rotated to the
// content orientation first. The heading helpers serve a location delegate; no part of the
// system creates a location manager.
#include <cstdint>

#include "Host/UIKit/Location.h"
#include "Host/UIKit/Motion.h"

// A vector rotated to the content orientation (1 portrait and unknown values leave it).
uikit::Vector3d CompensateForOrientation(uikit::Vector3d vector, int32_t orientation);
// The attitude multiplied on the right by the orientation's rotation.
uikit::QuaternionD CompensateAttitudeForOrientation(uikit::QuaternionD attitude, int32_t orientation);
// A heading in degrees turned to the content orientation, within [0, 360).
double CompensateHeadingForOrientation(double heading, int32_t orientation);

// The content orientation the sensors rotate by: the shell's unless a test gives another.
void SetSensorOrientationForTests(int32_t orientation);
// Whether the accelerometer delivers (the motion manager exists and its updates run).
bool AreAccelerometerUpdatesRunning();
// Forgets the controller set-up, so the next poll looks the key codes up again (tests).
void ResetGameControllersForTests();

// Location services: statuses 0 at start, 2 running, 3 failed; the accuracy and distance filter
// a location manager would be given (metres).
enum LocationServiceStatus : int32_t
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};
struct LocationServiceState
{
    int32_t locationStatus = kLocationServiceStopped;
    int32_t headingStatus = kLocationServiceStopped;
    float desiredAccuracy = 1000;
    float distanceFilter = 500;
};
LocationServiceState& GetLocationServiceState();

// Hands the last location and every heading (turned to the content orientation) to the engine.
class LocationServiceDelegate : public uikit::LocationManagerDelegate
{
public:
    void DidUpdateLocations(const std::vector<uikit::Location>& locations) override;
    void DidUpdateHeading(const uikit::Heading& heading) override;
    bool ShouldDisplayHeadingCalibration() override { return false; }
    void DidFail(const std::string& error) override;
};

extern "C" {
// Process entry, before the application starts: the gyroscope stays off.
void ShellFeatureRegistration();
// The application terminates: every sensor update stops.
void ShellStopSensors();
// One button of one joystick (from 1), gathered into the aggregated "joystick button N" keys.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
}
