/*
 * Turns a closed loop of waypoints into positions by distance travelled, and moves a target along
 * that loop ahead of an object. CircuitRoute caches the waypoint positions with their running
 * distances, and GetRoutePosition searches and interpolates in that cache; GetRouteSample adds a
 * direction. RouteProgressTracker::Update places the target from these samples and moves its
 * progress on once the object has passed it. The cache is filled in Awake or while gizmos are
 * drawn and must exist before a position is asked for; waypoints moved later count only after it
 * is refilled.
 */
#include "Tools/Samples/Utility/WaypointRoute.h"

#include <string>

#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/RenderingWrappers.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::Mathf;
using KolviEngine::Vector3;

KV_STRUCT(RouteSample, kSampleNamespace, "RouteSample", kSampleScriptAssembly)
{
    KV_F(position);
    KV_F(direction);
}

KV_REFLECT(WaypointList, kSampleNamespace, "WaypointList", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(items);
    KV_F(routeOwner);
}

KV_REFLECT(CircuitRoute, kSampleNamespace, "CircuitRoute", kSampleScriptAssembly)
{
    KV_F(waypointList);
    KV_F(smoothRoute);
    KV_F(gizmoSteps);
    // The cache is left out of the saved data because it is worked out again from the waypoints at
    // run time.
    KV_F(pointCount).NonSerialized();
    KV_F(points).NonSerialized();
    KV_F(distances).NonSerialized();
    KV_F(routeLength).NonSerialized();
    KV_M(Awake);
    KV_M(CachePoints);
    KV_M(GetRoutePosition);
    KV_M(GetRouteSample);
    KV_M(OnDrawGizmos);
    KV_M(OnDrawGizmosSelected);
    KV_M(get_routeLength);
    KV_M(set_routeLength);
}

KV_ENUM(ProgressStyle, kSampleNamespace, "ProgressStyle", kSampleScriptAssembly)
{
    e.Member("SmoothAlongRoute", ProgressStyle::SmoothAlongRoute);
    e.Member("PointToPoint", ProgressStyle::PointToPoint);
}

KV_REFLECT(RouteProgressTracker, kSampleNamespace, "RouteProgressTracker", kSampleScriptAssembly)
{
    KV_F(circuit);
    KV_F(targetLookAhead);
    KV_F(targetLookAheadFactor);
    KV_F(speedLookAhead);
    KV_F(speedLookAheadFactor);
    KV_F(progressStyle);
    KV_F(pointThreshold);
    KV_F(target);
    // Running state, not saved; ResetProgress sets the distance and index back to zero at the
    // start.
    KV_F(progressDistance).NonSerialized();
    KV_F(progressIndex).NonSerialized();
    KV_F(lastPosition).NonSerialized();
    KV_F(speed).NonSerialized();
    KV_F(progressSample).NonSerialized();
    KV_M(Start);
    KV_M(ResetProgress);
    KV_M(Update);
    KV_M(OnDrawGizmos);
}

namespace {

// The curve runs from b at t = 0 to c at t = 1; a and d only shape how it leaves and arrives. The
// slope at b is half of c - a, so neighbouring segments join without a kink.
Vector3 CatmullRom(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return (b * 2.0f + (c - a) * t + (a * 2.0f - b * 5.0f + c * 4.0f - d) * t2 + (b * 3.0f - a - c * 3.0f + d) * t3) *
           0.5f;
}

} // namespace

// A route with fewer than two waypoints gets no cache, yet its count is still set; asking it for a
// position then raises the null-reference error.
void CircuitRoute::Awake()
{
    if (WaypointCount() > 1)
        CachePoints();
    pointCount = WaypointCount();
}

// Stores n + 1 entries, the last repeating the first waypoint to close the loop. Four corners of a
// square with side 10 give the distances 0, 10, 20, 30, 40, so the last one is the length of the
// whole route.
void CircuitRoute::CachePoints()
{
    const int32_t n = WaypointCount();
    points = sr::Array<Vector3>::New(uintptr_t(n + 1));
    distances = sr::Array<float>::New(uintptr_t(n + 1));
    float sum = 0;
    for (int32_t i = 0; i <= n; ++i)
    {
        KolviEngine::Transform* a = waypointList->items->At(i % n).Get();
        KolviEngine::Transform* b = waypointList->items->At((i + 1) % n).Get();
        if (!KolviEngine::Object::IsTruthy(a) || !KolviEngine::Object::IsTruthy(b))
            continue;
        const Vector3 from = a->get_position();
        (*points)[uintptr_t(i)] = from;
        (*distances)[uintptr_t(i)] = sum;
        // Added after the store, so each entry holds the distance up to its own waypoint and the
        // first is 0.
        sum += (from - b->get_position()).get_magnitude();
    }
}

// Finds the segment that contains the distance and interpolates within it. On the square of side
// 10, a distance of 25 stops the search at k = 3, between entries 2 (20) and 3 (30), with segmentT
// 0.5. The indices and control points are kept in members, so each call overwrites those of the
// last.
Vector3 CircuitRoute::GetRoutePosition(float distance)
{
    if (!points || !distances)
        sr::Throw<sr::NullReferenceException>("CircuitRoute has no cached points");
    const int32_t n = pointCount;
    // Zero means not yet known; once read from the cache, the length is reused by later calls.
    if (routeLength == 0)
        routeLength = distances->At(n);
    // Wraps any distance into the loop: with a length of 40, 45 becomes 5 and -5 becomes 35. This
    // also ends the search below at the closing entry at the latest.
    distance = Mathf::Repeat(distance, routeLength);
    int32_t k = 0;
    while (distances->At(k) < distance)
        ++k;
    // At distance 0 the search stops at k = 0, so the previous point wraps to n - 1 and segmentT
    // comes out as 1, which gives the first waypoint.
    p1 = (k - 1 + n) % n;
    p2 = k;
    segmentT = Mathf::InverseLerp(distances->At(p1), distances->At(p2), distance);
    if (smoothRoute)
    {
        // The smooth curve needs one more point on each side. All indices wrap by n, so on the
        // closing segment, k = n, p2 becomes 0 and p3 becomes 1.
        p0 = (k - 2 + n) % n;
        p3 = (k + 1) % n;
        p2 = k % n;
        controlP0 = points->At(p0);
        controlP1 = points->At(p1);
        controlP2 = points->At(p2);
        controlP3 = points->At(p3);
        return CatmullRom(controlP0, controlP1, controlP2, controlP3, segmentT);
    }
    return Vector3::Lerp(points->At(p1), points->At(p2), segmentT);
}

RouteSample CircuitRoute::GetRouteSample(float distance)
{
    RouteSample sample;
    sample.position = GetRoutePosition(distance);
    // The direction is a unit vector towards a point 0.1 further on. Near the end of the loop that
    // point wraps to the beginning, so the direction stays continuous.
    sample.direction = (GetRoutePosition(distance + 0.1f) - sample.position).get_normalized();
    return sample;
}

void CircuitRoute::DrawRoute(bool selected)
{
    waypointList->routeOwner = this;
    const int32_t n = WaypointCount();
    if (n < 2)
        return;
    // The count, the cache and the length are renewed on every draw, so waypoints moved in the
    // editor show at once. The length must be set here because GetRoutePosition reads it from the
    // cache only while it is zero.
    pointCount = n;
    CachePoints();
    routeLength = distances->At(n);
    KolviEngine::Gizmos::set_color(selected ? KolviEngine::Color::get_yellow() : KolviEngine::Color(1, 1, 0, 0.5f));
    const Vector3 start = waypointList->items->At(0)->get_position();
    Vector3 previous = start;
    if (smoothRoute)
    {
        // Each step covers one part in gizmoSteps of the route; the line after the loop closes the
        // curve at the first waypoint.
        for (float s = 0; s < routeLength; s += routeLength / gizmoSteps)
        {
            const Vector3 next = GetRoutePosition(s + 1);
            KolviEngine::Gizmos::DrawLine(previous, next);
            previous = next;
        }
        KolviEngine::Gizmos::DrawLine(previous, start);
        return;
    }
    for (int32_t w = 0; w < n; ++w)
    {
        // The index wraps, so the last line returns to the first waypoint.
        const Vector3 next = waypointList->items->At((w + 1) % n)->get_position();
        KolviEngine::Gizmos::DrawLine(previous, next);
        previous = next;
    }
}

CircuitRoute& RouteProgressTracker::Circuit()
{
    if (!KolviEngine::Object::IsTruthy(circuit.Get()))
        sr::Throw<sr::NullReferenceException>("RouteProgressTracker has no circuit");
    return *circuit;
}

void RouteProgressTracker::Start()
{
    // Without a target the tracker makes an object named after itself plus a suffix. This comes
    // before ResetProgress, which may write to the target.
    if (!KolviEngine::Object::IsTruthy(target.Get()))
    {
        const std::string name = get_name()->ToUtf8() + kTargetSuffix;
        target = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8(name)))->get_transform();
    }
    ResetProgress();
}

void RouteProgressTracker::ResetProgress()
{
    progressDistance = 0;
    progressIndex = 0;
    // Only this style puts the target on the first waypoint here; the smooth style places it in
    // the next Update.
    if (progressStyle == ProgressStyle::PointToPoint)
    {
        const sr::Ref<KolviEngine::Transform> first = Circuit().waypointList->items->At(0);
        target->set_position(first->get_position());
        target->set_rotation(first->get_rotation());
    }
}

// Both styles move progress forward only, and both raise an error when there is no circuit.
void RouteProgressTracker::Update()
{
    CircuitRoute& route = Circuit();
    const Vector3 own = get_transform()->get_position();
    if (progressStyle == ProgressStyle::PointToPoint)
    {
        // A route without waypoints has none to step to.
        if (route.pointCount <= 0)
            sr::Throw<sr::NullReferenceException>("CircuitRoute has no cached points");
        // Moves on by at most one waypoint per frame, and from the last back to the first.
        if ((target->get_position() - own).get_magnitude() < pointThreshold)
            progressIndex = (progressIndex + 1) % route.pointCount;
        const sr::Ref<KolviEngine::Transform> waypoint = route.waypointList->items->At(progressIndex);
        target->set_position(waypoint->get_position());
        target->set_rotation(waypoint->get_rotation());
        progressSample = route.GetRouteSample(progressDistance);
        const Vector3 delta = progressSample.position - own;
        // A negative dot product means the progress point lies behind the object. With the point
        // at x = 5, the object at x = 8 and the route running along +x, the product is -3 and
        // progress grows by 3.
        if (Vector3::Dot(delta, progressSample.direction) < 0)
            progressDistance += delta.get_magnitude();
    }
    else
    {
        const float deltaTime = KolviEngine::Time::get_deltaTime();
        // Skipped when no time has passed, which would divide by zero. Blending by the frame time
        // smooths the speed: moving 1 unit in 0.1 s measures 10, and from a speed of 0 the result
        // is 1.
        if (deltaTime > 0)
            speed = Mathf::Lerp(speed, (lastPosition - own).get_magnitude() / deltaTime, deltaTime);
        target->set_position(
            route.GetRouteSample(progressDistance + targetLookAhead + targetLookAheadFactor * speed).position);
        // Facing uses its own look-ahead, separate from the position's, so the target can turn for
        // a bend earlier or later than it reaches it.
        target->set_rotation(KolviEngine::Quaternion::LookRotation(
            route.GetRouteSample(progressDistance + speedLookAhead + speedLookAheadFactor * speed).direction,
            Vector3(0, 1, 0)));
        progressSample = route.GetRouteSample(progressDistance);
        const Vector3 delta = progressSample.position - own;
        // Takes only half of the gap per frame, so progress catches up gradually where the other
        // style closes it at once.
        if (Vector3::Dot(delta, progressSample.direction) < 0)
            progressDistance += delta.get_magnitude() * 0.5f;
    }
    // Stored last, because the speed above is measured from the position of the previous frame.
    lastPosition = own;
}

void RouteProgressTracker::OnDrawGizmos()
{
    // Outside play mode Start has not run, so the target and the cached points may not exist yet.
    if (!KolviEngine::Application::get_isPlaying())
        return;
    const Vector3 own = get_transform()->get_position();
    KolviEngine::Gizmos::set_color(KolviEngine::Color::get_green());
    KolviEngine::Gizmos::DrawLine(own, target->get_position());
    KolviEngine::Gizmos::DrawWireSphere(Circuit().GetRoutePosition(progressDistance), 1);
    KolviEngine::Gizmos::set_color(KolviEngine::Color::get_yellow());
    KolviEngine::Gizmos::DrawLine(target->get_position(), target->get_position() + target->get_forward());
}

} // namespace KolviSamples
