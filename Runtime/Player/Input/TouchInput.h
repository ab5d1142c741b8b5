#pragma once
// The engine's view of the player's fingers: a fixed table of 128 touch slots that the shell's
// touch events update, and once a frame the frame's touch list that scripts read. The shell's
// touch objects and views are platform objects: the engine keeps them only as opaque handles
// and compares them by identity; what it needs to know about a touch (phase, timestamp, tap
// count, locations, size and force) the shell measures and passes in an `AppTouch`. Main thread
// only, except the acceleration, which the shell's motion queue writes under its own lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

// The touch record shared with the script layer, copied byte for byte into the script's value.
struct Touch
{
    enum Phase : int32_t
    {
        kBegan = 0,
        kMoved = 1,
        kStationary = 2,
        kEnded = 3,
        kCanceled = 4,
    };
    enum Type : int32_t
    {
        kDirect = 0,
        kIndirect = 1,
        kStylus = 2,
    };

    // The index of the slot that holds the finger.
    int32_t fingerId = 0;
    // Screen pixels, origin at the bottom left.
    Vector2f position{0, 0};
    // In the measuring view's points, origin at the top left.
    Vector2f rawPosition{0, 0};
    // Screen pixels moved during the current frame.
    Vector2f positionDelta{0, 0};
    // Seconds between the touch's events during the current frame.
    float timeDelta = 0;
    int32_t tapCount = 0;
    int32_t phase = kCanceled;
    int32_t type = kDirect;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;
};
static_assert(sizeof(Touch) == 68, "the script layer copies the touch record byte for byte");

// Where a touch is as one view measures it: location and previous location in the view's points
// (origin at the top left) and the size of the view's bounds.
struct AppTouchLocation
{
    Vector2f location{0, 0};
    Vector2f previousLocation{0, 0};
    Vector2f viewSize{0, 0};
};

// Which optional readings the platform gives for a touch (AppTouch::reported).
enum AppTouchReadings : uint32_t
{
    // The touch type (system version 9.0 or later).
    kAppTouchReportsType = 1u << 0,
    // The major radius and its tolerance (system version 8.0 or later).
    kAppTouchReportsRadius = 1u << 1,
    // The view can measure force on any touch (force touch available); a stylus always can.
    kAppTouchForceCapable = 1u << 2,
};

// One changed touch of a platform touch event, as the shell hands it over.
struct AppTouch
{
    // The platform's touch object; only its identity is used, never its contents.
    const void* touch = nullptr;
    // The view the touch is on (for the views' touch policies).
    const void* view = nullptr;
    int32_t phase = Touch::kBegan;
    int32_t tapCount = 0;
    // Seconds, on the platform's event clock.
    double timestamp = 0;
    AppTouchLocation inOwnView;
    // The same touch measured in the shell's main view.
    AppTouchLocation inMainView;
    uint32_t reported = 0;
    int32_t type = Touch::kDirect;
    float majorRadius = 0;
    float majorRadiusTolerance = 0;
    float force = 0;
    float maximumPossibleForce = 0;
};

// How touches on a view are taken (SetTouchViewPolicy).
enum TouchViewPolicy : int32_t
{
    // Touches on the view are not game touches.
    kTouchViewIgnored = 0,
    // Touches on the view are measured in the main view.
    kTouchViewMainViewCoordinates = 1,
};

class TouchInput
{
public:
    static constexpr size_t kMaxTouches = 128;

    // Every slot free and carrying its finger identifier; touch frame 0.
    TouchInput();

    // One slot update per changed touch, then the stale check against all touches of the event.
    // The screen size (pixels) converts view locations into screen positions.
    void UpdateTouches(const AppTouch* changed, size_t changedCount, const void* const* eventTouches,
                       size_t eventTouchCount, Vector2f screenSize);
    // Once a frame: applies pending ends, makes untouched fingers stationary, builds the frame's
    // touch list, frees finished slots and advances the touch frame number.
    void UpdateFrameTouches();

    size_t GetTouchCount() const { return m_FrameCount; }
    // False (out untouched) when index is not below the touch count.
    bool GetTouch(size_t index, Touch& out) const;
    // Frame entries of a still-present finger (not ended or canceled) that is not indirect.
    size_t GetActiveTouchCount() const;

    // Resets the slots and the frame list, starts the touch frame number at 1 and clears the
    // acceleration.
    void Init();
    // Resets the slots and the frame list and clears the acceleration.
    void Shutdown();
    uint32_t GetTouchFrame() const { return m_TouchFrame; }

    // Takes the view out of both policy sets, then puts it in the set of the mode (other modes
    // put it in neither).
    void SetViewPolicy(const void* view, int32_t mode);
    void ClearViewPolicy(const void* view);

    // Any thread (the shell's motion queue).
    void SetAcceleration(float x, float y, float z);
    Vector3f GetAcceleration() const;

private:
    struct Slot
    {
        Touch record;
        // Null when the slot is free.
        const void* touch = nullptr;
        // The touch frame number of its last update.
        uint32_t lastFrame = 0;
        // Of the last event. Kept as a double: the platform's clock counts from boot, where a
        // float no longer resolves one frame's time.
        double timestamp = 0;
        // 0, or an end (3) or cancel (4) that waits to be reported for a finger that began in
        // this frame.
        int32_t pendingPhase = 0;
    };

    static bool IsFinished(int32_t phase) { return phase == Touch::kEnded || phase == Touch::kCanceled; }
    void ResetTouches();
    // The slot already tracking the touch in this frame, else a newly taken free slot; null
    // when all slots are taken.
    Slot* FindSlot(const void* touch);
    void UpdateSlot(Slot& slot, const AppTouch& touch, Vector2f screenSize);
    void CancelStaleTouches(const void* const* eventTouches, size_t eventTouchCount);

    std::array<Slot, kMaxTouches> m_Slots;
    // One more than the highest slot in use since the count last shrank.
    size_t m_UsedSlots = 0;
    std::array<Slot, kMaxTouches> m_Frame;
    size_t m_FrameCount = 0;
    uint32_t m_TouchFrame = 0;
    std::set<const void*> m_IgnoredViews;
    std::set<const void*> m_MainViewCoordinateViews;

    mutable std::mutex m_AccelerationMutex;
    Vector3f m_Acceleration{0, 0, 0};
};

// The motion readings the shell stores besides the acceleration. Nothing in the engine reads them
// yet; they are kept so that the shell's calls have somewhere to land. Main thread only.
struct LocationRecord
{
    double timestamp = 0;
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct HeadingRecord
{
    float magneticHeading = 0, trueHeading = 0;
    Vector3f raw{0, 0, 0};
    double timestamp = 0;
};

struct MotionValues
{
    Vector3f gyroRawRotationRate{0, 0, 0};
    Vector3f gyroRotationRate{0, 0, 0};
    Vector3f gyroUserAcceleration{0, 0, 0};
    Vector3f gyroGravity{0, 0, 0};
    Quaternionf gyroAttitude{0, 0, 0, 1};
    LocationRecord location;
    HeadingRecord heading;
};

// The shell's location delegate writes these directly.
void SetLocationData(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy);
void SetHeadingData(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);

// The process-wide touch table and motion store.
TouchInput& GetTouchInput();
MotionValues& GetMotionValues();

// The shell's touch events: all four update the slots the same way with the changed touches and
// every touch of the event, measured against the screen manager's size.
void UpdateTouches(const AppTouch* changed, size_t changedCount, const void* const* eventTouches,
                   size_t eventTouchCount);
// Once a frame before the player loop: the frame's touch list, then the mouse emulation and the
// shell's game-controller polling.
void UpdateFrameTouches();
void InitTouchInput();
void ShutdownTouchInput();
// For the shell's keyboard toolbar (mode 0) and advertisement banner (mode 1).
void SetTouchViewPolicy(const void* view, int32_t mode);
void ClearTouchViewPolicy(const void* view);
// From the shell's accelerometer handler, on its motion queue.
void AddAcceleration(float x, float y, float z, double timestamp);
