/*
 * Answers ray and overlap queries against a scene in two stages. Bullet's broad phase picks
 * candidate objects by bounding box, and a visitor then runs the kit's exact geometry test on each
 * of their scene-query shapes. Both queries clear the caller's callback first, refuse bad input or
 * a simulating scene, walk the broad phase, then finish the touch sink. Blocks are written
 * straight into the callback, while touches go through its buffer in batches. A callback that
 * declines a batch sets the sink's stopped flag, which ends the work for the remaining shapes and
 * objects.
 */
#include "Host/PhysicsKit/SceneQuery.h"

#include <cfloat>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
// The broad phase's ray is cut here: far beyond any scene, and its arithmetic stays finite.
constexpr float kBroadphaseRayLength = 1e30f;

// The local pose applies first, then the actor's: the product order matters, since transforms do
// not commute.
Transform ShapeGlobalPose(const Shape& shape)
{
    return FromBullet(ToBullet(shape.getActor().getGlobalPose()) * ToBullet(shape.getLocalPose()));
}

// Calls visit for each scene-query shape of a Bullet object the broad phase found, whose actor's
// kind the flags ask for.
template <class Visit>
bool VisitShapes(const btBroadphaseProxy* proxy, uint32_t queryFlags, Visit&& visit)
{
    // The object's user index tells what its user pointer holds, so it must be read before the
    // cast. An object with neither index leaves count at zero and is passed over, with the walk
    // going on.
    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Shape* const* shapes = nullptr;
    size_t count = 0;
    Shape* separate = nullptr;
    if (object->getUserIndex() == kBulletSeparateShapeObject)
    {
        separate = static_cast<Shape*>(object->getUserPointer());
        shapes = &separate;
        count = 1;
    }
    else if (object->getUserIndex() == kBulletActorObject)
    {
        const RigidActor* actor = static_cast<const RigidActor*>(object->getUserPointer());
        shapes = actor->m_SolidShapes.data();
        count = actor->m_SolidShapes.size();
    }
    for (size_t index = 0; index < count; ++index)
    {
        Shape& shape = *shapes[index];
        if ((shape.getFlags() & kSceneQueryShape) == 0)
            continue;
        // Every actor type other than rigid static counts as dynamic here.
        const uint32_t kind = shape.getActor().getType() == kActorTypeRigidStatic ? kQueryStatic : kQueryDynamic;
        if ((queryFlags & kind) == 0)
            continue;
        if (!visit(shape))
            return false;
    }
    // True lets the query go on, even when no shape qualified; false comes only from a visit that
    // asked to stop.
    return true;
}

template <class Hit>
QueryHitType DefaultHitType(const HitCallback<Hit>& hits)
{
    // With no room for touches, an unfiltered query looks for a block; with a touch buffer, every
    // unfiltered hit is a touch.
    return hits.maxNbTouches > 0 ? kQueryHitTouch : kQueryHitBlock;
}

// Gathers touches into the callback's buffer, handing it over when full.
template <class Hit>
struct TouchSink
{
    HitCallback<Hit>& hits;
    bool stopped = false;
    uint32_t total = 0;

    // Needs a buffer of at least one entry, which the visitors check before calling. With room for
    // 2 and five hits, the batches go out after the second and fourth, and finish hands over the
    // fifth; total ends at 5 although nbTouches was reset twice.
    void add(const Hit& hit)
    {
        ++total;
        hits.touches[hits.nbTouches++] = hit;
        if (hits.nbTouches == hits.maxNbTouches)
        {
            stopped = !hits.processTouches(hits.touches, hits.nbTouches);
            hits.nbTouches = 0;
        }
    }
    // Delivers the partly filled last batch, unless the callback already asked to stop.
    // finalizeQuery runs even when nothing was hit, but not for a refused query, which returns
    // earlier.
    void finish()
    {
        if (hits.nbTouches > 0 && !stopped)
            hits.processTouches(hits.touches, hits.nbTouches);
        hits.finalizeQuery();
    }
};

// What a query carries to each shape: the hits so far and the filter.
template <class Hit>
struct QueryState
{
    TouchSink<Hit> sink;
    // Held by reference, so the visitor must not outlive the query call.
    const QueryFilterData& filterData;
    QueryFilterCallback* filter;

    QueryHitType preFilter(const Shape& shape) const
    {
        // Both the filter and the flag are needed; otherwise the type comes from the buffer size
        // alone.
        if (filter && (filterData.flags & kQueryPrefilter))
            return filter->preFilter(filterData.data, shape, shape.getActor());
        return DefaultHitType(sink.hits);
    }
};

class RayProxyVisitor final : public btBroadphaseRayCallback
{
public:
    RayProxyVisitor(const Vec3& origin, const Vec3& direction, float distance, HitCallback<SceneRaycastHit>& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter)
        : m_Origin(origin), m_Direction(direction), m_Distance(distance), m_State{{hits}, filterData, filter}
    {
        const btVector3 unit = ToBullet(direction);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Bullet's ray-against-box test reads these inverses and signs. A zero component gets
            // a huge inverse instead of a division by zero: direction (0, 0, -1) gives two large
            // values and -1, with only the third sign set.
            m_rayDirectionInverse[axis] = unit[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0;
        }
        m_lambda_max = std::min(distance, kBroadphaseRayLength);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        // Checking stopped here turns further proxies into no-ops, even if the broad phase keeps
        // offering them.
        return !m_State.sink.stopped &&
               VisitShapes(proxy, m_State.filterData.flags, [&](Shape& shape) { return test(shape); });
    }

    TouchSink<SceneRaycastHit>& sink() { return m_State.sink; }

private:
    bool test(Shape& shape)
    {
        // Filtering comes before the geometry test, so rejected shapes cost no exact ray test.
        QueryHitType type = m_State.preFilter(shape);
        if (type == kQueryHitNone)
            return true;
        TouchSink<SceneRaycastHit>& sink = m_State.sink;
        // Nothing beyond the closest block counts.
        const float reach = sink.hits.hasBlock ? sink.hits.block.distance : m_Distance;
        RaycastHit meet;
        if (!physicskit::raycast(m_Origin, m_Direction, shape.getGeometry(), ShapeGlobalPose(shape), reach, meet))
            return true;
        SceneRaycastHit hit;
        hit.shape = &shape;
        hit.actor = &shape.getActor();
        hit.distance = meet.distance;
        hit.position = meet.position;
        hit.normal = meet.normal;
        hit.faceIndex = meet.faceIndex;
        // The post filter sees the finished hit and its answer replaces the earlier type; if that
        // is neither block nor touch, the hit is dropped.
        if (m_State.filter && (m_State.filterData.flags & kQueryPostfilter))
            type = m_State.filter->postFilter(m_State.filterData.data, hit);
        if (type == kQueryHitBlock)
        {
            // The strict comparison keeps the first block found when two lie at the same distance.
            if (!sink.hits.hasBlock || hit.distance < sink.hits.block.distance)
            {
                sink.hits.block = hit;
                sink.hits.hasBlock = true;
            }
        }
        else if (type == kQueryHitTouch && sink.hits.maxNbTouches > 0)
            sink.add(hit);
        return !sink.stopped;
    }

    Vec3 m_Origin, m_Direction;
    float m_Distance;
    QueryState<SceneRaycastHit> m_State;
};

class OverlapProxyVisitor final : public btBroadphaseAabbCallback
{
public:
    OverlapProxyVisitor(const Geometry& geometry, const Transform& pose, HitCallback<SceneOverlapHit>& hits,
                        const QueryFilterData& filterData, QueryFilterCallback* filter)
        : m_Geometry(geometry), m_Pose(pose), m_State{{hits}, filterData, filter}
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        return !m_State.sink.stopped &&
               VisitShapes(proxy, m_State.filterData.flags, [&](Shape& shape) { return test(shape); });
    }

    TouchSink<SceneOverlapHit>& sink() { return m_State.sink; }

private:
    bool test(Shape& shape)
    {
        const QueryHitType type = m_State.preFilter(shape);
        // The exact test is needed because the broad phase compares boxes only, and boxes can meet
        // where the shapes do not.
        if (type == kQueryHitNone || !overlap(m_Geometry, m_Pose, shape.getGeometry(), ShapeGlobalPose(shape)))
            return true;
        TouchSink<SceneOverlapHit>& sink = m_State.sink;
        SceneOverlapHit hit;
        hit.shape = &shape;
        hit.actor = &shape.getActor();
        if (type == kQueryHitBlock)
        {
            // Overlaps have no distance: the first block stands.
            if (!sink.hits.hasBlock)
            {
                sink.hits.block = hit;
                sink.hits.hasBlock = true;
            }
        }
        else if (sink.hits.maxNbTouches > 0)
            sink.add(hit);
        return !sink.stopped;
    }

    const Geometry& m_Geometry;
    const Transform& m_Pose;
    QueryState<SceneOverlapHit> m_State;
};

template <class Hit>
void ResetCallback(HitCallback<Hit>& hits)
{
    // The block's contents are left as they were, so they mean something only while hasBlock is
    // true.
    hits.hasBlock = false;
    hits.nbTouches = 0;
}
} // namespace

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback<SceneRaycastHit>& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    ResetCallback(hits);
    const float length2 =
        unitDirection.x * unitDirection.x + unitDirection.y * unitDirection.y + unitDirection.z * unitDirection.z;
    // The squared length may be off by 0.001, so lengths of roughly 0.9995 to 1.0005 pass. NaN
    // needs its own test, since it compares false with zero.
    if (!origin.isFinite() || !unitDirection.isFinite() || std::fabs(length2 - 1.0f) > 1e-3f || std::isnan(distance) ||
        distance < 0.0f)
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::raycast: the ray is not valid.");
        return false;
    }
    if (refuseWhileSimulating("Scene::raycast: the scene is simulating."))
        return false;
    if (distance > FLT_MAX)
        distance = FLT_MAX;
    RayProxyVisitor visitor(origin, unitDirection, distance, hits, filterData, filter);
    const btVector3 from = ToBullet(origin);
    // The end point uses the visitor's capped length: for a distance of FLT_MAX the broad phase
    // walks 1e30, while the exact tests still receive the full distance.
    const btVector3 to = from + ToBullet(unitDirection) * visitor.m_lambda_max;
    m_World->getBroadphase()->rayTest(from, to, visitor);
    visitor.sink().finish();
    // Uses the running total, because nbTouches drops back to zero whenever a full batch is handed
    // over.
    return hits.hasBlock || visitor.sink().total > 0;
}

bool Scene::overlap(const Geometry& geometry, const Transform& pose, HitCallback<SceneOverlapHit>& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    ResetCallback(hits);
    if (!isValid(geometry) || !pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::overlap: the geometry or the pose is not valid.");
        return false;
    }
    if (refuseWhileSimulating("Scene::overlap: the scene is simulating."))
        return false;
    // The world box around the posed geometry only selects candidates; the visitor decides with
    // the geometry itself.
    const Bounds3 bounds = computeWorldBounds(geometry, pose);
    OverlapProxyVisitor visitor(geometry, pose, hits, filterData, filter);
    m_World->getBroadphase()->aabbTest(ToBullet(bounds.minimum), ToBullet(bounds.maximum), visitor);
    visitor.sink().finish();
    return hits.hasBlock || visitor.sink().total > 0;
}
} // namespace physicskit
