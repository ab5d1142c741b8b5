/*
 * Answers ray casts, sphere overlaps and batched particle rays against the kit's scene, and turns
 * kit hits into engine colliders and hit records. Single queries go straight to the scene with a
 * CastFilter that decides on triggers, layers and bodies; the list-returning ones collect in
 * buffers owned by the manager, so a result lasts only until the next query of its kind. Particle
 * rays make one overlap query around the whole batch and then test each segment against the
 * gathered shapes. Other code reaches the casts through one PhysicsRaycast object, installed and
 * removed at the end of the file. Throughout, a shape's userData must be its Collider and an
 * actor's its Rigidbody or null.
 */
#include "Runtime/Physics/PhysicsQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The postfilter flag is what brings CastFilter::postFilter into ray queries. Overlaps leave it
// out, since they have no distance to judge.
constexpr uint32_t kRayQueryFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic |
                                    physicskit::kQueryPrefilter | physicskit::kQueryPostfilter;
constexpr uint32_t kOverlapQueryFlags =
    physicskit::kQueryStatic | physicskit::kQueryDynamic | physicskit::kQueryPrefilter;
// Widens the batched casts' boxes so that a segment along a face still finds it.
constexpr float kBatchBoundsMargin = 1e-5f;
// Shorter segments are skipped, which also keeps the division by the length away from zero.
constexpr float kShortestBatchedSegment = 1e-6f;

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A ray the queries answer: finite, and a distance that is not NaN nor below zero (infinity is
// the largest float). Anything else meets nothing.
bool AcceptRay(const Ray& ray, float& maxDistance)
{
    if (!IsFinite(ray.m_Origin) || !IsFinite(ray.m_Direction) || std::isnan(maxDistance) || maxDistance < 0.0f)
        return false;
    maxDistance = std::min(maxDistance, FLT_MAX);
    return true;
}

// Only the flags are set, because CastFilter carries the layer mask itself and ignores the query's
// filter data.
physicskit::QueryFilterData QueryData(uint32_t flags)
{
    physicskit::QueryFilterData data;
    data.flags = flags;
    return data;
}

void AppendHit(const physicskit::SceneRaycastHit& touch, std::vector<RaycastHit>& results)
{
    ConvertRaycastHitWithUV(touch, results.emplace_back());
}

void AppendCollider(const physicskit::SceneOverlapHit& touch, std::vector<Collider*>& results)
{
    results.push_back(static_cast<Collider*>(touch.shape->userData));
}

// Appends each batch of touches to the results, grown first for the batch.
template <class Hit, class Result, void (*Append)(const Hit&, std::vector<Result>&)>
class AppendingCallback final : public physicskit::HitCallback<Hit>
{
public:
    // The touch vector's size, not its capacity, is the room given to the kit, so it must already
    // be sized. Both vectors are borrowed and must outlive the query.
    AppendingCallback(std::vector<Hit>& touches, std::vector<Result>& results)
        : physicskit::HitCallback<Hit>(touches.data(), uint32_t(touches.size())), m_Results(results)
    {
    }
    bool processTouches(const Hit* buffer, uint32_t count) override
    {
        m_Results.reserve(m_Results.size() + count);
        for (uint32_t index = 0; index < count; ++index)
            Append(buffer[index], m_Results);
        // True lets the query go on after a full buffer, so the results can hold more entries than
        // the touch buffer has places.
        return true;
    }

private:
    std::vector<Result>& m_Results;
};
using RaycastCallback = AppendingCallback<physicskit::SceneRaycastHit, RaycastHit, &AppendHit>;
using OverlapCallback = AppendingCallback<physicskit::SceneOverlapHit, Collider*, &AppendCollider>;

// The batched casts' gather: the shapes the cast filter passes go into one list of fixed room,
// the other shapes from the front in the order found and the height fields from the back (the
// first found last), so one reservation serves both. A height field found with no room left takes
// the place of the last other shape; once every place is a height field, the first found keep
// them. The kit itself records nothing.
class CollectCandidates final : public CastFilter
{
public:
    // The list's size is the room.
    CollectCandidates(uint32_t layerMask, bool hitTriggers, dynamic_array<const physicskit::Shape*>& places)
        : CastFilter(physicskit::kQueryHitTouch, layerMask, hitTriggers), m_Places(places)
    {
    }
    physicskit::QueryHitType preFilter(const physicskit::FilterData& queryData, const physicskit::Shape& shape,
                                       const physicskit::RigidActor& actor) override
    {
        // The ordinary trigger, layer and body rules come first, so that rejected shapes take up
        // no room.
        if (CastFilter::preFilter(queryData, shape, actor) == physicskit::kQueryHitNone)
            return physicskit::kQueryHitNone;
        const size_t room = m_Places.size();
        if (!std::holds_alternative<physicskit::HeightFieldGeometry>(shape.getGeometry()))
        {
            // With the list full, a further shape that is not a height field is dropped.
            if (m_Others + m_HeightFields < room)
                m_Places[m_Others++] = &shape;
        }
        else if (m_HeightFields < room)
        {
            // Gives up the last other shape's place. With room 4 and A, H1, B, H2 found, the list
            // is A, B, H2, H1; a third height field then lowers m_Others to 1 and is written over
            // B.
            if (m_Others + m_HeightFields == room)
                --m_Others;
            // Counted before the index is worked out, so the first height field lands at room - 1,
            // the last valid place.
            ++m_HeightFields;
            m_Places[room - m_HeightFields] = &shape;
        }
        // Reporting none even for a kept shape means the kit needs no touch buffer and the search
        // is not cut short by a block.
        return physicskit::kQueryHitNone;
    }
    // The candidates: the other shapes, then the height fields moved down to follow them.
    void PlaceHeightFields()
    {
        // Must run after the gather and before the list is read, because the places between the
        // two groups hold uninitialised pointers.
        const size_t room = m_Places.size();
        // With room 5, one other shape and two height fields, places 3 and 4 move to 1 and 2. The
        // target starts below the source, so a forward copy is correct even when the ranges
        // overlap. A full list has no gap and needs no move.
        if (m_Others + m_HeightFields < room)
            std::copy(m_Places.begin() + (room - m_HeightFields), m_Places.end(), m_Places.begin() + m_Others);
        m_Places.resize_uninitialized(m_Others + m_HeightFields);
    }

private:
    dynamic_array<const physicskit::Shape*>& m_Places;
    size_t m_Others = 0;
    size_t m_HeightFields = 0;
};

// A callback without buffers, for the gather whose filter keeps what it finds.
class NoHits final : public physicskit::HitCallback<physicskit::SceneOverlapHit>
{
public:
    NoHits() : HitCallback(nullptr, 0) {}
    bool processTouches(const physicskit::SceneOverlapHit*, uint32_t) override { return true; }
};

// The comparisons include equality, so boxes that merely touch count as overlapping.
bool BoxesOverlap(const Vector3f& lowA, const Vector3f& highA, const Vector3f& lowB, const Vector3f& highB)
{
    return lowA.x <= highB.x && lowB.x <= highA.x && lowA.y <= highB.y && lowB.y <= highA.y && lowA.z <= highB.z &&
           lowB.z <= highA.z;
}

// The shape's local pose is relative to its actor, so the actor's pose is the outer one in the
// composition.
physicskit::Transform ShapeGlobalPose(const physicskit::Shape& shape)
{
    return ComposeKitPoses(shape.getActor().getGlobalPose(), shape.getLocalPose());
}

Vector3f Lower(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Upper(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Has to be one lasting object, since its address is what gets installed and what
// RemovePhysicsRaycast compares.
PhysicsRaycast g_PhysicsRaycast;
} // namespace

// The touch vectors are sized because the kit writes into their elements. The result vectors only
// get reserved room, as they are filled by appending.
PhysicsQueryBuffers::PhysicsQueryBuffers() : raycastTouches(kTouchBufferSize), overlapTouches(kTouchBufferSize)
{
    colliderResults.reserve(kTouchBufferSize);
    hitResults.reserve(kTouchBufferSize);
}

// 2 includes triggers and 1 leaves them out. Any other value, such as the 0 passed for particle
// rays, follows the manager's setting, or includes them when there is no manager.
bool QueryHitsTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 2)
        return true;
    if (triggerInteraction == 1)
        return false;
    const PhysicsManager* manager = GetPhysicsManager();
    return manager ? manager->GetQueriesHitTriggers() : true;
}

void ConvertRaycastHitWithUV(const physicskit::SceneRaycastHit& kitHit, RaycastHit& hit)
{
    hit.m_Collider = static_cast<Collider*>(kitHit.shape->userData);
    hit.m_Point = FromKit(kitHit.position);
    hit.m_Normal = FromKit(kitHit.normal);
    hit.m_Distance = kitHit.distance;
    // Stays at this value for shapes that are not triangle meshes and for face indices out of
    // range.
    hit.m_FaceID = 0xFFFFFFFFu;
    // A mesh's cooked triangle names its source triangle through the remap.
    const auto* mesh = std::get_if<physicskit::TriangleMeshGeometry>(&kitHit.shape->getGeometry());
    // The range test guards the remap lookup. If the remap holds 7 at place 2, a hit on cooked
    // triangle 2 reports face 7.
    if (mesh && kitHit.faceIndex < mesh->mesh->getNbTriangles())
        hit.m_FaceID = mesh->mesh->getTrianglesRemap()[kitHit.faceIndex];
    hit.m_UV = Vector2f(kitHit.u, kitHit.v);
}

physicskit::QueryHitType CastFilter::preFilter(const physicskit::FilterData&, const physicskit::Shape& shape,
                                               const physicskit::RigidActor& actor)
{
    if (shape.isTrigger() && !m_HitTriggers)
        return physicskit::kQueryHitNone;
    // An actor without a Rigidbody has null userData and passes this test, so only a body that has
    // switched collision detection off is left out.
    if (const Rigidbody* body = static_cast<const Rigidbody*>(actor.userData); body && !body->GetDetectCollisions())
        return physicskit::kQueryHitNone;
    // The layer sits in the low byte of word0, and the remainder keeps the shift below 32. Layer
    // 8, for example, tests mask bit 0x100.
    const uint32_t layer = shape.getQueryFilterData().word0 & 0xFF;
    return (m_LayerMask & (1u << (layer % 32))) ? m_HitType : physicskit::kQueryHitNone;
}

physicskit::QueryHitType CastFilter::postFilter(const physicskit::FilterData&, const physicskit::SceneRaycastHit& hit)
{
    // Drops a hit at distance zero, so a shape that the ray already touches at its origin is
    // passed over.
    return hit.distance > 0.0f ? m_HitType : physicskit::kQueryHitNone;
}

// Leaves the hit untouched when it returns false, so callers must check the result before reading
// it.
bool PhysicsManager::Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int32_t triggerInteraction,
                             float maxDistance)
{
    physicskit::Scene* scene = GetKitScene();
    if (!scene || !AcceptRay(ray, maxDistance))
        return false;
    // Block makes the kit settle on the nearest hit, where the touch type used by RaycastAll and
    // OverlapSphere gathers them all.
    CastFilter filter(physicskit::kQueryHitBlock, layerMask, QueryHitsTriggers(triggerInteraction));
    // Needs no touch buffer, because the one blocking hit is stored in the callback itself.
    struct Closest final : physicskit::HitCallback<physicskit::SceneRaycastHit>
    {
        Closest() : HitCallback(nullptr, 0) {}
        bool processTouches(const physicskit::SceneRaycastHit*, uint32_t) override { return true; }
    } closest;
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), maxDistance, closest,
                   QueryData(kRayQueryFlags), &filter);
    if (!closest.hasBlock || !closest.block.shape)
        return false;
    ConvertRaycastHitWithUV(closest.block, hit);
    return true;
}

// Returns the manager's own buffer, which the next call overwrites, so copy what must last. The
// hits stay in the order the kit reports them and are not sorted by distance.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, uint32_t layerMask,
                                                          int32_t triggerInteraction, float maxDistance)
{
    // Cleared before the early return, so a refused ray gives an empty list and not the previous
    // call's hits.
    m_QueryBuffers.hitResults.clear();
    physicskit::Scene* scene = GetKitScene();
    if (!scene || !AcceptRay(ray, maxDistance))
        return m_QueryBuffers.hitResults;
    CastFilter filter(physicskit::kQueryHitTouch, layerMask, QueryHitsTriggers(triggerInteraction));
    RaycastCallback hits(m_QueryBuffers.raycastTouches, m_QueryBuffers.hitResults);
    scene->raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), maxDistance, hits,
                   QueryData(kRayQueryFlags), &filter);
    return m_QueryBuffers.hitResults;
}

// Shares one buffer between calls, as RaycastAll does, so the returned reference shows the newest
// query's colliders.
const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask,
                                                            int32_t triggerInteraction)
{
    m_QueryBuffers.colliderResults.clear();
    physicskit::Scene* scene = GetKitScene();
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!scene || !IsFinite(center) || !(radius > 0.0f) || !std::isfinite(radius))
        return m_QueryBuffers.colliderResults;
    CastFilter filter(physicskit::kQueryHitTouch, layerMask, QueryHitsTriggers(triggerInteraction));
    OverlapCallback hits(m_QueryBuffers.overlapTouches, m_QueryBuffers.colliderResults);
    scene->overlap(physicskit::SphereGeometry{radius}, physicskit::Transform{ToKit(center), {}}, hits,
                   QueryData(kOverlapQueryFlags), &filter);
    return m_QueryBuffers.colliderResults;
}

bool PhysicsRaycast::Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                             float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManager();
    return manager && manager->Raycast(ray, hit, layerMask, triggerInteraction, maxDistance);
}

// Appends to the caller's list without clearing it. The copy frees the caller from the manager's
// shared buffer.
void PhysicsRaycast::RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                                std::vector<RaycastHit>& hits, float maxDistance)
{
    PhysicsManager* manager = GetPhysicsManager();
    if (!manager)
        return;
    const std::vector<RaycastHit>& found = manager->RaycastAll(ray, layerMask, triggerInteraction, maxDistance);
    hits.reserve(hits.size() + found.size());
    hits.insert(hits.end(), found.begin(), found.end());
}

// A collider that belongs to a body answers with the body's object, which may differ from the one
// that carries the collider.
Kolvi::GameObject* PhysicsRaycast::GetHitGameObject(const RaycastHit& hit)
{
    if (!hit.m_Collider)
        return nullptr;
    if (Rigidbody* body = hit.m_Collider->GetRigidbody())
        return body->GetGameObjectPtr();
    return hit.m_Collider->GetGameObjectPtr();
}

// Writes at most one hit per ray, the nearest, and returns how many were written, so hits needs
// room for count entries. The shapes are gathered once for the whole batch, and maxColliders
// limits that gather: in a crowded box, shapes beyond the limit are not tested for any ray.
size_t PhysicsRaycast::CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits,
                                        uint32_t layerMask, bool collidesWithDynamic, int32_t maxColliders,
                                        bool interior)
{
    physicskit::Scene* scene = GetKitScene();
    if (maxColliders <= 0 || count == 0 || !scene)
        return 0;
    // Starts inside out so that the first finite ray sets both corners. If no ray is finite, low
    // stays above high and the test after the loop returns 0.
    Vector3f low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (size_t index = 0; index < count; ++index)
    {
        if (!IsFinite(rays[index].start) || !IsFinite(rays[index].end))
            continue;
        low = Lower(low, Lower(rays[index].start, rays[index].end));
        high = Upper(high, Upper(rays[index].start, rays[index].end));
    }
    if (!(low.x <= high.x))
        return 0;
    const Vector3f margin(kBatchBoundsMargin, kBatchBoundsMargin, kBatchBoundsMargin);
    low -= margin;
    high += margin;

    // Never more room than the scene has shapes, whatever the caller allows.
    const size_t capacity = std::min<size_t>(size_t(maxColliders), scene->getNbShapes());
    dynamic_array<const physicskit::Shape*> candidates(kMemTempAlloc);
    // No shapes in the scene or a failed allocation ends the batch with no hits.
    if (capacity == 0 || !candidates.resize_uninitialized(capacity))
        return 0;
    CollectCandidates gather(layerMask, QueryHitsTriggers(0), candidates);
    NoHits none;
    // Static shapes are always searched, dynamic ones only on request.
    const uint32_t flags = physicskit::kQueryStatic | physicskit::kQueryPrefilter |
                           (collidesWithDynamic ? physicskit::kQueryDynamic : 0u);
    // The kit wants a half size and a centre: corners at -1 and 3 on an axis give a half size of 2
    // and a centre of 1.
    scene->overlap(physicskit::BoxGeometry{ToKit((high - low) * 0.5f)},
                   physicskit::Transform{ToKit((high + low) * 0.5f), {}}, none, QueryData(flags), &gather);
    // Closes the gap and trims the list, so candidates.size() below counts real shapes and no
    // longer the room.
    gather.PlaceHeightFields();

    dynamic_array<AABB> bounds(kMemTempAlloc);
    if (!bounds.resize_uninitialized(candidates.size()))
        return 0;
    for (size_t index = 0; index < candidates.size(); ++index)
    {
        // Worked out once per shape, so that the inner loop can turn away most pairs with a cheap
        // box test instead of a pose and an exact cast.
        bounds[index] = ShapeWorldBounds(*candidates[index]);
        bounds[index].m_Extent += margin;
    }

    size_t written = 0;
    for (size_t rayIndex = 0; rayIndex < count; ++rayIndex)
    {
        const ParticleRay& segment = rays[rayIndex];
        // Tested again because the first loop only kept such rays out of the box; they are still
        // in the caller's array.
        if (!IsFinite(segment.start) || !IsFinite(segment.end))
            continue;
        const Vector3f travel = segment.end - segment.start;
        const float length = Magnitude(travel);
        if (!(length > kShortestBatchedSegment))
            continue;
        // Unit length makes the cast's distances world units, so the segment's length can serve as
        // the cast's limit.
        const Vector3f direction = travel / length;
        const Vector3f segmentLow = Lower(segment.start, segment.end) - margin;
        const Vector3f segmentHigh = Upper(segment.start, segment.end) + margin;
        const physicskit::Shape* nearestShape = nullptr;
        physicskit::RaycastHit nearest;
        for (size_t index = 0; index < candidates.size(); ++index)
        {
            if (!BoxesOverlap(segmentLow, segmentHigh, bounds[index].GetMin(), bounds[index].GetMax()))
                continue;
            const physicskit::Shape& shape = *candidates[index];
            const Collider* collider = static_cast<const Collider*>(shape.userData);
            // Triggers give no particle hit, even when the manager's setting let the gather keep
            // them.
            if (!collider || collider->GetIsTrigger())
                continue;
            physicskit::RaycastHit meet;
            if (!physicskit::raycast(ToKit(segment.start), ToKit(direction), shape.getGeometry(), ShapeGlobalPose(shape),
                                     length, meet))
                continue;
            // With interior set, a meeting at distance 0, or at a negative distance above -1, also
            // counts. Without it, the distance must be greater than 0.
            const bool accepted = interior ? meet.distance > -1.0f : meet.distance > 0.0f;
            // The strict comparison keeps the earlier candidate on a tie, so another shape wins
            // over a height field at the same distance.
            if (accepted && (!nearestShape || meet.distance < nearest.distance))
            {
                nearestShape = &shape;
                nearest = meet;
            }
        }
        if (!nearestShape)
            continue;
        const Collider& collider = *static_cast<const Collider*>(nearestShape->userData);
        const Rigidbody* body = collider.GetRigidbody();
        // The output is packed: if ray 1 of three misses, hits[0] has rayIndex 0 and hits[1] has
        // rayIndex 2. Callers must match hits to rays by rayIndex, not by position.
        ParticleRayHit& hit = hits[written++];
        hit.rayIndex = uint32_t(rayIndex);
        hit.point = FromKit(nearest.position);
        hit.normal = FromKit(nearest.normal);
        hit.colliderInstanceID = collider.GetInstanceID();
        // The receiver is the body when there is one and otherwise the collider, so the two IDs
        // are equal for a collider without a body.
        hit.receiverInstanceID = body ? body->GetInstanceID() : collider.GetInstanceID();
    }
    return written;
}

void InstallPhysicsRaycast()
{
    SetIRaycast(&g_PhysicsRaycast);
}

// Removes only its own object, so another implementation installed since then stays in place.
void RemovePhysicsRaycast()
{
    if (GetIRaycast() == &g_PhysicsRaycast)
        SetIRaycast(nullptr);
}
