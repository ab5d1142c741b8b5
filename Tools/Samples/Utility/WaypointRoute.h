#pragma once
// A closed route through waypoint transforms, sampled by distance along it (linearly or as a
// Catmull-Rom spline), and a tracker that keeps a target ahead of its own object along the
// route, so that an object steering at the target follows the loop. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

struct RouteSample
{
    KV_VALUE_TYPE(RouteSample)
    KolviEngine::Vector3 position{0, 0, 0};
    // Unit length, or zero.
    KolviEngine::Vector3 direction{0, 0, 0};
};

class CircuitRoute;

class WaypointList final : public sr::Object
{
    KV_CLASS(WaypointList, sr::Object)
public:
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Transform>>> items = sr::Array<sr::Ref<KolviEngine::Transform>>::New(0);
    // Set when the route draws itself.
    sr::Ref<CircuitRoute> routeOwner;
};

class CircuitRoute final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CircuitRoute, KolviEngine::UserBehaviour)
public:
    void Awake();
    // Each waypoint's position and distance along the loop, the first repeated at the end; a
    // missing waypoint leaves its entries at zero and adds no length.
    void CachePoints();
    // The point `distance` along the loop (wrapped onto it). The loop's length is taken on the
    // first call and kept.
    KolviEngine::Vector3 GetRoutePosition(float distance);
    // The position and the direction toward the point a tenth of a unit further on.
    RouteSample GetRouteSample(float distance);
    void OnDrawGizmos() { DrawRoute(false); }
    void OnDrawGizmosSelected() { DrawRoute(true); }

    float get_routeLength() const { return routeLength; }
    void set_routeLength(float length) { routeLength = length; }

    sr::Ref<WaypointList> waypointList = sr::New<WaypointList>();
    bool smoothRoute = true;
    float gizmoSteps = 100.0f;

    int32_t pointCount = 0;
    sr::Ref<sr::Array<KolviEngine::Vector3>> points;
    sr::Ref<sr::Array<float>> distances;
    float routeLength = 0;
    int32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    float segmentT = 0;
    KolviEngine::Vector3 controlP0{0, 0, 0}, controlP1{0, 0, 0}, controlP2{0, 0, 0}, controlP3{0, 0, 0};

private:
    int32_t WaypointCount() const { return waypointList->items ? waypointList->items->Count() : 0; }
    void DrawRoute(bool selected);
};

enum class ProgressStyle : int32_t
{
    SmoothAlongRoute = 0,
    PointToPoint = 1,
};
KV_ENUM_DECL(ProgressStyle);

class RouteProgressTracker final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RouteProgressTracker, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTargetSuffix = " Route Target";

    // Without a target, makes one (named after this object with the suffix); then resets.
    void Start();
    void ResetProgress();
    void Update();
    void OnDrawGizmos();

    sr::Ref<CircuitRoute> circuit;
    float targetLookAhead = 5.0f;
    float targetLookAheadFactor = 0.1f;
    float speedLookAhead = 10.0f;
    float speedLookAheadFactor = 0.2f;
    ProgressStyle progressStyle = ProgressStyle::SmoothAlongRoute;
    float pointThreshold = 4.0f;
    sr::Ref<KolviEngine::Transform> target;

    float progressDistance = 0;
    int32_t progressIndex = 0;
    KolviEngine::Vector3 lastPosition{0, 0, 0};
    float speed = 0;
    RouteSample progressSample;

private:
    CircuitRoute& Circuit();
};

} // namespace KolviSamples
