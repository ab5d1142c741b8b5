#pragma once
// The main scene's queries: the closest hit and every hit of a ray, the colliders a sphere
// touches, and many short segments at once for the particles. Each asks the kit scene with a
// CastFilter (layer mask, triggers, bodies with collisions off; a ray from inside a shape does
// not meet it) and turns the kit's hits into RaycastHits. The manager's buffers are reused, so a
// query of up to 128 results allocates nothing. Main thread, outside the simulate/fetch window.
#include <cstdint>
#include <vector>

#include "Host/PhysicsKit/SceneQuery.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

// What the queries of one manager reuse.
struct PhysicsQueryBuffers
{
    static constexpr uint32_t kTouchBufferSize = 128;
    PhysicsQueryBuffers();

    std::vector<physicskit::SceneRaycastHit> raycastTouches;
    std::vector<physicskit::SceneOverlapHit> overlapTouches;
    std::vector<Collider*> colliderResults;
    std::vector<RaycastHit> hitResults;
};

// Trigger interaction 2 hits triggers, 1 does not, 0 (and any other value) follows the settings'
// "m_QueriesHitTriggers".
bool QueryHitsTriggers(int32_t triggerInteraction);

// The kit's hit as the engine's, with the barycentric coordinate: the collider behind the shape,
// the point, normal and distance, and on a mesh the source triangle (0xFFFFFFFF elsewhere).
void ConvertRaycastHitWithUV(const physicskit::SceneRaycastHit& kitHit, RaycastHit& hit);

// The filter of every query: the kit's pre-filter refuses triggers unless asked for, bodies with
// collisions off and layers outside the mask; its post-filter drops a ray's meet at distance 0.
class CastFilter : public physicskit::QueryFilterCallback
{
public:
    CastFilter(physicskit::QueryHitType hitType, uint32_t layerMask, bool hitTriggers)
        : m_HitType(hitType), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    physicskit::QueryHitType preFilter(const physicskit::FilterData& queryData, const physicskit::Shape& shape,
                                       const physicskit::RigidActor& actor) override;
    physicskit::QueryHitType postFilter(const physicskit::FilterData& queryData,
                                        const physicskit::SceneRaycastHit& hit) override;

private:
    physicskit::QueryHitType m_HitType;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// The ray queries of the rest of the engine, answered by the physics manager's. Installed with
// the kit at start-up and removed at its clean-up.
class PhysicsRaycast final : public IRaycast
{
public:
    bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override;
    // Appended to the caller's hits.
    void RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, std::vector<RaycastHit>& hits,
                    float maxDistance) override;
    Kolvi::GameObject* GetHitGameObject(const RaycastHit& hit) override;
    // One broad-phase gather of the colliders around all segments (at most maxColliders), then
    // each segment of more than 1e-6 against those whose box it crosses; triggers never hit; with
    // interior a segment starting inside a shape hits it there.
    size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t layerMask,
                            bool collidesWithDynamic, int32_t maxColliders, bool interior) override;
};

void InstallPhysicsRaycast();
void RemovePhysicsRaycast();
