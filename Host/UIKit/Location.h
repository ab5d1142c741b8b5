#pragma once
// Location services' records and the location manager's delegate. Nothing on this machine
// reports a location; the records exist for a delegate to be handed them.
#include <string>
#include <vector>

namespace uikit
{

struct Location
{
    // Seconds since 1970.
    double timestamp = 0;
    double latitude = 0, longitude = 0, altitude = 0;
    double horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct Heading
{
    // Degrees.
    double magneticHeading = 0, trueHeading = 0;
    // The raw magnetic field, microteslas.
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void DidUpdateLocations(const std::vector<Location>&) {}
    virtual void DidUpdateHeading(const Heading&) {}
    virtual bool ShouldDisplayHeadingCalibration() { return false; }
    virtual void DidFail(const std::string&) {}
};

} // namespace uikit
