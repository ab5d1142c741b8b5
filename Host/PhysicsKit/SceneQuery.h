#pragma once
// The scene's queries: a ray's hits and a geometry's overlaps among the scene-query shapes of its
// actors, each shape asked of a filter before (and a ray's hit after) its exact test. Hits go into
// a callback: the closest blocking hit, and touching hits in batches of the callback's buffer.
// Calling thread, outside a step.
#include <cstdint>

#include "Host/PhysicsKit/Geometry.h"
#include "Host/PhysicsKit/Shape.h"

namespace physicskit
{
class RigidActor;

enum QueryFlag : uint32_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
};

enum QueryHitType : int32_t
{
    kQueryHitNone = 0,
    // Collected, the query goes on.
    kQueryHitTouch = 1,
    // Only the closest is kept.
    kQueryHitBlock = 2,
};

struct QueryFilterData
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

struct QueryHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    // The cooked triangle of a mesh, else 0xFFFFFFFF.
    uint32_t faceIndex = 0xFFFFFFFFu;
};

struct SceneRaycastHit : QueryHit
{
    float distance = 0.0f;
    Vec3 position;
    Vec3 normal;
    // The barycentric coordinate on a mesh's triangle.
    float u = 0.0f, v = 0.0f;
};

struct SceneOverlapHit : QueryHit
{
};

// The query's own filter. Without kQueryPrefilter every shape answers the callback's default type
// (touch with a touch buffer, else block); without kQueryPostfilter a hit keeps its type.
class QueryFilterCallback
{
public:
    virtual QueryHitType preFilter(const FilterData& queryData, const Shape& shape, const RigidActor& actor) = 0;
    virtual QueryHitType postFilter(const FilterData& queryData, const SceneRaycastHit& hit) = 0;

protected:
    ~QueryFilterCallback() = default;
};

template <class Hit>
class HitCallback
{
public:
    HitCallback(Hit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}

    // Handed each full touch buffer and, at the end, the last touches; false stops the query.
    virtual bool processTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxNbTouches;
    // The touches of the last batch.
    uint32_t nbTouches = 0;

protected:
    ~HitCallback() = default;
};
} // namespace physicskit
