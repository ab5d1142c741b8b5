// The 2D physics manager's queries: rays, circle casts, points and 3D rays through the colliders'
// depths.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DFixtures.h"
#include "Runtime/Physics2D/Box2D/Box2DQueries.h"
#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr float kUnboundedCastDistance = 100000.0f;
// Compared with a squared length, so it stands for a length of about 1.2e-7; shorter rays are
// treated as points.
constexpr float kShortestRaySquared = 1.4210855e-14f;
// The least change of depth along a 3D ray for it to count as crossing the planes of the
// colliders.
constexpr float kParallelTolerance = 1e-6f;
// A circle has to be larger than this to be cast as a circle.
constexpr float kSmallestCastRadius = 1e-4f;

float DepthOf(const Collider2D& collider)
{
    return collider.GetGameObject().QueryTransform()->GetPosition().z;
}

// Which fixtures a query meets: layer, depth range and triggers.
struct QueryFilter2D final : Box2DLayer::FixtureFilter
{
    // Brings the depth bounds into ascending order and reads the trigger setting once, so that one
    // query keeps to one rule throughout.
    QueryFilter2D(uint32_t mask, float minimum, float maximum) : layerMask(mask)
    {
        // The infinite bounds become the largest finite values, which leaves out a collider whose
        // depth is itself infinite.
        const float lowest = std::numeric_limits<float>::lowest();
        const float highest = std::numeric_limits<float>::max();
        minDepth = minimum == -std::numeric_limits<float>::infinity() ? lowest : minimum;
        maxDepth = maximum == std::numeric_limits<float>::infinity() ? highest : maximum;
        // The bounds may come in either order: 5 and -5 become -5..5. The 3D ray relies on this
        // when it runs towards lower z.
        if (!(minDepth < maxDepth))
            std::swap(minDepth, maxDepth);
        const Physics2DSettings* settings = GetPhysics2DSettings();
        // Without settings, triggers are hit.
        hitTriggers = !settings || settings->GetQueriesHitTriggers();
    }

    // The fixture's collider when it passes, else null.
    Collider2D* Passes(const b2Fixture& fixture) const
    {
        // The cheap tests come first; the depth, which needs the transform's world position, comes
        // last.
        if (!hitTriggers && Box2DLayer::IsSensor(fixture))
            return nullptr;
        Collider2D* collider = Box2DLayer::GetFixtureOwner(fixture);
        const Kolvi::GameObject* gameObject = collider ? collider->GetGameObjectPtr() : nullptr;
        // A fixture without a collider or game object is passed over. The remainder keeps the
        // shift below 32, beyond which it would be undefined; layer 8 tests the bit 256.
        if (!gameObject || (layerMask & (1u << (gameObject->GetLayer() % 32u))) == 0)
            return nullptr;
        const float depth = DepthOf(*collider);
        // Both bounds are included, so equal bounds pick out a single depth. A NaN depth fails.
        return depth >= minDepth && depth <= maxDepth ? collider : nullptr;
    }
    bool Accepts(const b2Fixture& fixture) const override { return Passes(fixture) != nullptr; }

    uint32_t layerMask;
    float minDepth;
    float maxDepth;
    bool hitTriggers;
};

// Gathers the colliders that hold a point. Several fixtures may belong to one collider, so it is
// looked up in the results before it is added.
class PointQuery2D final : public Box2DLayer::FixtureVisitor
{
public:
    PointQuery2D(const Vector2f& point, const QueryFilter2D& filter, dynamic_array<Collider2D*>& results)
        : m_Point(point), m_Filter(filter), m_Results(results)
    {
    }
    bool ReportFixture(const b2Fixture& fixture) override
    {
        Collider2D* collider = m_Filter.Passes(fixture);
        // The exact shape test comes last and is spared for a collider already found through
        // another of its fixtures.
        if (collider && std::find(m_Results.begin(), m_Results.end(), collider) == m_Results.end() &&
            Box2DLayer::TestPoint(fixture, m_Point))
            m_Results.push_back(collider);
        // True goes on to the next fixture, as all holders of the point are wanted.
        return true;
    }

private:
    Vector2f m_Point;
    // Held by reference, so the filter has to outlive the query; RunPointQuery's caller keeps it
    // alive for the whole call.
    const QueryFilter2D& m_Filter;
    dynamic_array<Collider2D*>& m_Results;
};

int32_t RunPointQuery(const Vector2f& point, const QueryFilter2D& filter, dynamic_array<Collider2D*>& results)
{
    // Earlier contents go even when there is no world, so the count returned matches the list.
    results.clear();
    if (const b2World* world = GetWorld2D())
    {
        PointQuery2D query(point, filter, results);
        Box2DLayer::QueryPoint(*world, point, query);
    }
    // Colliders at equal depth come in no fixed order, as this sort is not stable.
    std::sort(results.begin(), results.end(),
              [](const Collider2D* a, const Collider2D* b) { return DepthOf(*a) < DepthOf(*b); });
    return int32_t(results.size());
}

// Collects ray hits with one entry per collider. Run first adds the colliders holding the origin,
// then lets Box2D report fixtures to ReportFixture, which come in no order of distance, and sorts
// at the end. Its callers check beforehand that the world exists.
class RayQuery2D final : public Box2DLayer::RayVisitor
{
public:
    RayQuery2D(const Vector2f& origin, const Vector2f& end, const QueryFilter2D& filter,
               dynamic_array<RaycastHit2D>& hits)
        : m_Origin(origin), m_End(end), m_Filter(filter), m_Hits(hits)
    {
    }

    // With closestOnly only the first hit of the order is kept: a collider holding the origin
    // ends the query, else the library clips the ray at each nearer hit.
    int32_t Run(bool startInside, bool closestOnly)
    {
        m_ClosestOnly = closestOnly;
        m_Hits.clear();
        const Vector2f along = m_End - m_Origin;
        const float squaredLength = along.x * along.x + along.y * along.y;
        if (startInside)
        {
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            RunPointQuery(m_Origin, m_Filter, inside);
            // A ray too short to have a direction gives a zero normal instead of a division by
            // zero.
            const Vector2f back = squaredLength > kShortestRaySquared
                                      ? Vector2f(-along.x, -along.y) * (1.0f / std::sqrt(squaredLength))
                                      : Vector2f(0.0f, 0.0f);
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit;
                hit.m_Centroid = hit.m_Point = m_Origin;
                hit.m_Normal = back;
                hit.m_Collider = collider;
                m_Hits.push_back(hit);
            }
        }
        if (closestOnly && !m_Hits.empty())
        {
            // The point query sorted by depth, so the collider kept is the one with the lowest z.
            m_Hits.resize_uninitialized(1);
            return 1;
        }
        // Box2D expects a ray of some length, so a point-like ray ends with the colliders found at
        // its origin.
        if (squaredLength > kShortestRaySquared)
        {
            Box2DLayer::RayCast(*GetWorld2D(), m_Origin, m_End, *this);
            // A stable sort keeps the colliders holding the origin, which were added first, ahead
            // of ray hits that share their fraction.
            std::stable_sort(m_Hits.begin(), m_Hits.end(),
                             [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.m_Fraction < b.m_Fraction; });
        }
        return int32_t(m_Hits.size());
    }

    float ReportFixture(const b2Fixture& fixture, const Vector2f& point, const Vector2f& normal,
                        float fraction) override
    {
        Collider2D* collider = m_Filter.Passes(fixture);
        // To Box2D, -1 means to go on as if this fixture had not been there, so a filtered
        // collider does not shorten the ray.
        if (!collider)
            return -1.0f;
        RaycastHit2D hit;
        hit.m_Centroid = hit.m_Point = point;
        hit.m_Normal = normal;
        const Vector2f offset = point - m_Origin;
        hit.m_Distance = fraction > 0.0f ? std::sqrt(offset.x * offset.x + offset.y * offset.y) : 0.0f;
        hit.m_Fraction = fraction;
        hit.m_Collider = collider;
        // One slot is enough here. The comparison stays because a report is not bound to be nearer
        // than the one before.
        if (m_ClosestOnly)
        {
            if (m_Hits.empty())
                m_Hits.push_back(hit);
            else if (fraction < m_Hits[0].m_Fraction)
                m_Hits[0] = hit;
            // Returning the fraction clips the ray there, so fixtures farther away are no longer
            // reported: after a hit at 0.4 only the first 40 percent is searched.
            return fraction;
        }
        // A collider made of several fixtures may be reported more than once; its nearest hit
        // wins. One that already stands at fraction 0 for holding the origin is not replaced.
        const auto same = std::find_if(m_Hits.begin(), m_Hits.end(),
                                       [&](const RaycastHit2D& kept) { return kept.m_Collider == collider; });
        if (same == m_Hits.end())
            m_Hits.push_back(hit);
        else if (fraction < same->m_Fraction)
            *same = hit;
        // 1 leaves the ray at full length, since farther colliders are wanted too.
        return 1.0f;
    }

private:
    Vector2f m_Origin;
    Vector2f m_End;
    // A copy, unlike in PointQuery2D, because callers pass a temporary that is gone before Run is
    // called.
    QueryFilter2D m_Filter;
    dynamic_array<RaycastHit2D>& m_Hits;
    bool m_ClosestOnly = false;
};

// The first hit of each collider a circle meets, in the order it meets them.
int32_t RunCircleCast(const Vector2f& origin, const Vector2f& end, float radius, const QueryFilter2D& filter,
                      dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool startInColliders = !settings || settings->GetQueriesStartInColliders();
    dynamic_array<Box2DLayer::CircleCastContact> contacts(kMemTempAlloc);
    Box2DLayer::CircleCast(*GetWorld2D(), origin, end, radius, startInColliders, filter, contacts);
    for (const Box2DLayer::CircleCastContact& contact : contacts)
    {
        Collider2D* collider = Box2DLayer::GetFixtureOwner(*contact.fixture);
        // The first contact of a collider is kept and later ones are dropped, so the order of the
        // contacts decides which hit it gets.
        if (std::any_of(hits.begin(), hits.end(), [&](const RaycastHit2D& kept) { return kept.m_Collider == collider; }))
            continue;
        RaycastHit2D* hit = hits.emplace_back();
        // When the list cannot grow, the hits gathered so far are still returned.
        if (!hit)
            break;
        hit->m_Centroid = contact.centroid;
        hit->m_Point = contact.point;
        hit->m_Normal = contact.normal;
        // The distance is how far the circle's centre moved, not how far the touched point lies
        // from the origin.
        const Vector2f travelled = contact.centroid - origin;
        hit->m_Distance = std::sqrt(travelled.x * travelled.x + travelled.y * travelled.y);
        hit->m_Fraction = contact.fraction;
        hit->m_Collider = collider;
    }
    return int32_t(hits.size());
}

// A zero vector stays zero, as does one whose length is NaN, so a cast without a direction ends
// where it starts.
Vector2f Normalized(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? v * (1.0f / length) : Vector2f(0.0f, 0.0f);
}

// Fractions of a cast that ran 100000 for an unbounded distance become distances.
int32_t CopyHits(const dynamic_array<RaycastHit2D>& hits, int32_t found, bool unbounded, RaycastHit2D* results,
                 int32_t capacity)
{
    const int32_t count = std::min(found, capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        results[i] = hits[size_t(i)];
        // A fraction of 0.0002 of the 100000 cast becomes a distance of 20. The distance field is
        // a length already and stays.
        if (unbounded)
            results[i].m_Fraction *= kUnboundedCastDistance;
    }
    return count;
}
} // namespace

int32_t Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask,
                                  bool forceStartInside, RaycastHit2D* results, int32_t capacity, float distance,
                                  float minDepth, float maxDepth)
{
    // The check of the world is needed here, as RayQuery2D uses it without asking.
    if (capacity <= 0 || !GetWorld2D())
        return 0;
    const Vector2f unit = Normalized(direction);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedCastDistance : distance;
    Vector2f end = origin + unit * length;
    const Vector2f along = end - origin;
    // A very long distance overflows when squared: 1e30 gives infinity in a float. Such a ray is
    // cut to the length of an unbounded one.
    if (!std::isfinite(along.x * along.x + along.y * along.y))
        end = origin + unit * kUnboundedCastDistance;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool startInside = forceStartInside || !settings || settings->GetQueriesStartInColliders();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    RayQuery2D query(origin, end, QueryFilter2D(layerMask, minDepth, maxDepth), hits);
    // Room for one result allows the faster search that clips the ray at each nearer hit.
    return CopyHits(hits, query.Run(startInside, capacity == 1), unbounded, results, capacity);
}

int32_t Physics2DManager::CircleCast(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask,
                                     RaycastHit2D* results, int32_t capacity, float radius, float distance,
                                     float minDepth, float maxDepth)
{
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (capacity <= 0 || !(radius > kSmallestCastRadius) || !GetWorld2D())
        return 0;
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const Vector2f end = origin + Normalized(direction) * (unbounded ? kUnboundedCastDistance : distance);
    // A single infinite or NaN term makes the sum not finite, so one test covers both points.
    if (!std::isfinite(end.x + end.y + origin.x + origin.y))
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    const int32_t found = RunCircleCast(origin, end, radius, QueryFilter2D(layerMask, minDepth, maxDepth), hits);
    return CopyHits(hits, found, unbounded, results, capacity);
}

int32_t Physics2DManager::OverlapPoint(const Vector2f& point, uint32_t layerMask, dynamic_array<Collider2D*>& results,
                                       float minDepth, float maxDepth)
{
    return RunPointQuery(point, QueryFilter2D(layerMask, minDepth, maxDepth), results);
}

// Works in two passes. The ray is flattened onto the XY plane and cast in 2D to find candidates
// between its start and end depths; then each candidate is tested at the one point where the 3D
// ray crosses its depth. A ray straight along z flattens to a point, and its candidates are the
// colliders holding that point.
int32_t Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, uint32_t layerMask,
                                                dynamic_array<RaycastHit2D>& results, float distance)
{
    results.clear();
    if (!GetWorld2D())
        return 0;
    const float directionLength = Magnitude(direction);
    if (!(directionLength > 0.0f))
        return 0;
    const Vector3f unit = direction * (1.0f / directionLength);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedCastDistance : distance;
    const float endDepth = origin.z + length * unit.z;
    // Besides turning away parallel rays, this keeps the division by unit.z below away from zero.
    if (std::fabs(origin.z - endDepth) <= kParallelTolerance)
        return 0;
    const Vector2f start(origin.x, origin.y);
    const Vector2f end = start + Vector2f(unit.x, unit.y) * length;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Colliders holding the start have to be included, since the ray may cross their depth while
    // still inside their outline.
    RayQuery2D query(start, end, QueryFilter2D(layerMask, origin.z, endDepth), hits);
    if (query.Run(true, false) == 0)
        return 0;
    const bool forward = endDepth > origin.z;
    // Replaces the order along the flattened ray by the order in which the depths are met: rising
    // z for a ray going forward, falling z otherwise. Equal depths keep the order of the 2D ray.
    std::stable_sort(hits.begin(), hits.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        return forward ? DepthOf(*a.m_Collider) < DepthOf(*b.m_Collider) : DepthOf(*a.m_Collider) > DepthOf(*b.m_Collider);
    });
    // Turns a length along the ray into a fraction of the distance; for an unbounded ray the
    // length itself is given.
    const float scale = unbounded ? 1.0f : 1.0f / distance;
    for (RaycastHit2D& hit : hits)
    {
        // Where the ray crosses the plane of the collider's depth.
        const float t = (DepthOf(*hit.m_Collider) - origin.z) / unit.z;
        // A collider exactly at the origin's depth gives 0 and is left out.
        if (!(t > 0.0f))
            continue;
        // From (0, 0, -8) along (0.6, 0, 0.8), a collider at z = 0 is met at t = 8 / 0.8 = 10, so
        // the crossing is (6, 0).
        const Vector2f crossing = start + Vector2f(unit.x, unit.y) * t;
        if (!hit.m_Collider->OverlapPoint(crossing))
            continue;
        hit.m_Point = crossing;
        hit.m_Distance = hit.m_Fraction = t * scale;
        results.push_back(hit);
    }
    return int32_t(results.size());
}

// Takes the first entry of the full search, the collider whose depth the ray meets first; on a
// miss the caller's hit is left as it was.
bool Physics2DManager::GetRayIntersection(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (GetRayIntersectionAll(ray.m_Origin, ray.m_Direction, layerMask, hits, distance) == 0)
        return false;
    hit = hits[0];
    return true;
}

// Writes answers without gaps: a ray that meets nothing takes no entry, and rayIndex leads back to
// its ray. The hits array needs room for the smaller of count and maxHits.
size_t Physics2DManager::CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits,
                                          uint32_t layerMask, size_t maxHits)
{
    if (!GetWorld2D() || count == 0 || maxHits == 0)
        return 0;
    QueryFilter2D filter(layerMask, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    // Overrides the setting the filter's constructor has read.
    filter.hitTriggers = false;
    // Answers stand off the surface by the shapes' own skin, so the next step starts outside it.
    const float contactOffset = GetBox2DTuning().polygonRadius;
    // Reused for all rays, as both kinds of cast clear it first.
    dynamic_array<RaycastHit2D> closest(kMemTempAlloc);
    size_t answered = 0;
    for (size_t i = 0; i < count && answered < maxHits; ++i)
    {
        const ParticleRay& ray = rays[i];
        // The start's z is not tested because it is not used.
        if (!std::isfinite(ray.start.x + ray.start.y + ray.end.x + ray.end.y + ray.end.z + ray.radius))
            continue;
        const Vector2f start(ray.start.x, ray.start.y);
        const Vector2f end(ray.end.x, ray.end.y);
        // Both branches leave the nearest hit in front. The ray does not count colliders holding
        // its start, while the circle follows the setting for that.
        if (ray.radius > kSmallestCastRadius ? RunCircleCast(start, end, ray.radius, filter, closest) == 0
                                             : RayQuery2D(start, end, filter, closest).Run(false, true) == 0)
            continue;
        const RaycastHit2D& hit = closest[0];
        ParticleRayHit& answer = hits[answered++];
        answer.rayIndex = uint32_t(i);
        // The depth comes from the segment's end, as the 2D hit has none.
        answer.point = Vector3f(hit.m_Point.x + hit.m_Normal.x * contactOffset,
                                hit.m_Point.y + hit.m_Normal.y * contactOffset, ray.end.z);
        answer.normal = Vector3f(hit.m_Normal.x, hit.m_Normal.y, 0.0f);
        answer.colliderInstanceID = hit.m_Collider->GetInstanceID();
        const Rigidbody2D* body = hit.m_Collider->GetAttachedRigidbody(false);
        // Names the rigidbody when there is one, else the collider itself, so the receiver is set
        // for every answer.
        answer.receiverInstanceID = body ? body->GetInstanceID() : answer.colliderInstanceID;
    }
    return answered;
}

Kolvi::GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (!hit.m_Collider)
        return nullptr;
    if (Rigidbody2D* rigidbody = hit.m_Collider->GetAttachedRigidbody(false))
        return rigidbody->GetGameObjectPtr();
    return hit.m_Collider->GetGameObjectPtr();
}
