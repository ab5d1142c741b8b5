/*
 * Finds what each particle hit during the step and answers it with a bounce, an age loss,
 * sub-emitters, an event or a kill. PrepareUpdate puts the planes into the playback state, Update
 * uses them and EndUpdate releases them. Update first fills one hit per particle, from the planes,
 * from ray casts or from a cache of earlier casts, and then answers the hits in a second loop that
 * may remove particles. The playback state also carries the ray budget and the cursor that spreads
 * cached casts over several updates.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticlePlaybackState.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// Stored as a plane's distance to mark that nothing was hit; the second loop of Update tests for
// exactly this value.
constexpr float kNoHit = 3.4028235e38f;
// Below this normal speed a particle runs along the plane: it is not answered.
constexpr float kParallelSpeed = 1.0f / 8388608.0f;
// World hits stand this far off the surface so the next cast starts outside it.
constexpr float kSurfaceOffset = 0.00001f;

struct CollisionHit
{
    ParticleCollisionPlane plane{Vector3f::zero, kNoHit};
    // Found by a segment cast in this step: accepted without the cache's tests.
    bool fromCast = false;
    // Stays 0 for plane collisions, and no event is recorded for a collider of 0.
    int32_t collider = 0;
    int32_t receiver = 0;
};

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Divides d along with the normal so that the plane stays the same: normal (0, 2, 0) with d = -6
// becomes (0, 1, 0) with d = -3, both y = 3. A normal without length is returned unchanged instead
// of being divided by zero.
ParticleCollisionPlane NormalizedPlane(const Vector3f& normal, float d)
{
    const float length = Magnitude(normal);
    if (!(length > 0.0f))
        return ParticleCollisionPlane{normal, d};
    return ParticleCollisionPlane{normal / length, d / length};
}

// A world plane through matrix (its linear part for the normal).
ParticleCollisionPlane TransformPlane(const ParticleCollisionPlane& plane, const Matrix4x4f& matrix)
{
    const Vector3f normal = matrix.MultiplyVector3(plane.normal);
    // For a unit normal this is the plane's point nearest the origin: normal (0, 1, 0) with d = -3
    // gives (0, 3, 0). Moving that point gives the new distance, translation included.
    const Vector3f point = matrix.MultiplyPoint3(plane.normal * -plane.d);
    return NormalizedPlane(normal, -Dot(normal, point));
}

Vector3f TotalVelocity(const ParticleBuffer& buffer, size_t i)
{
    return buffer.velocity[i] + buffer.animatedVelocity[i];
}
} // namespace

// With both scalars at 0, a new module's collisions cost neither speed nor lifetime.
CollisionModule::CollisionModule() : ParticleSystemModule(false)
{
    m_Dampen.scalar = 0.0f;
    m_Dampen.RebuildOptimized();
    m_EnergyLossOnCollision.scalar = 0.0f;
    m_EnergyLossOnCollision.RebuildOptimized();
}

void CollisionModule::CheckConsistency()
{
    m_Dampen.scalar = ClampSetting(m_Dampen.scalar, 0.0f, 1.0f);
    m_Dampen.RebuildOptimized();
    // A bounce of 1 returns the full normal speed, and values up to 2 may add to it.
    m_Bounce.scalar = ClampSetting(m_Bounce.scalar, 0.0f, 2.0f);
    m_Bounce.RebuildOptimized();
    m_EnergyLossOnCollision.scalar = ClampSetting(m_EnergyLossOnCollision.scalar, 0.0f, 1.0f);
    m_EnergyLossOnCollision.RebuildOptimized();
    radiusScale = AtLeastSetting(radiusScale, 0.01f);
}

// Rebuilds the plane list for this update; it ends up empty for world collisions. The matrices in
// the state must already be current, because the planes are converted with them here.
void CollisionModule::PrepareUpdate(const ParticleMainSettings& settings, ParticlePlaybackState& state) const
{
    state.collisionPlanes.clear();
    if (type != kParticleCollisionPlanes)
        return;
    state.collisionPlanes.reserve(kParticleCollisionPlaneSlots);
    for (const PPtr<Transform>& plane : planes)
    {
        const Transform* transform = plane;
        // Empty slots and missing transforms are skipped, so positions in the list need not match
        // the slots.
        if (!transform)
            continue;
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        // The plane passes through the transform's position with its local y axis as normal:
        // unrotated at (0, 3, 0) it gets d = -3.
        const Vector3f normal = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
        state.collisionPlanes.push_back(NormalizedPlane(normal, -Dot(normal, position)));
    }
    PlanesToLocal(settings, state);
}

// Converts the list in place, so it must run once for each set of world planes; a second run would
// apply the matrix twice.
void CollisionModule::PlanesToLocal(const ParticleMainSettings& settings, ParticlePlaybackState& state) const
{
    if (type != kParticleCollisionPlanes || !settings.moveWithTransform)
        return;
    for (ParticleCollisionPlane& plane : state.collisionPlanes)
        plane = TransformPlane(plane, state.worldToLocal);
}

void CollisionModule::EndUpdate(ParticlePlaybackState& state)
{
    // Swapping hands the storage to a local array that frees it on return, where clearing alone
    // could keep the capacity.
    dynamic_array<ParticleCollisionPlane> freed(kMemTempAlloc);
    state.collisionPlanes.swap(freed);
}

// Handles the particles from begin to the end and leaves those before it alone. Positions must
// already have been advanced by dt, since the path of the step is rebuilt backwards from them.
void CollisionModule::Update(const ParticleMainSettings& settings, ParticlePlaybackState& state,
                             ParticleBuffer& buffer, size_t begin, float dt)
{
    size_t count = buffer.GetParticleCount();
    if (begin >= count)
        return;
    buffer.SetCollisionEventsEnabled(collisionMessages);
    const bool world = type == kParticleCollisionWorld;
    const bool cached = world && quality > 0;
    const bool local = settings.moveWithTransform;
    const int64_t budget = state.collisionBudget;
    int64_t cursor = int64_t(begin);
    // Cached casting resumes where the last update stopped. With begin 0, 100 particles and a
    // budget of 40 per update, the casts cover 0 to 39, 40 to 79 and 80 to 99; the cursor is then
    // 120, beyond the count, and the next update starts over.
    if (state.collisionCursor < int64_t(count))
        cursor = std::max(state.collisionCursor, int64_t(begin));
    state.collisionCursor = cursor + budget;

    // Entry i - begin belongs to particle i, and the kill step below has to keep it so.
    dynamic_array<CollisionHit> hits(count - begin, kMemTempAlloc);
    int64_t cast = 0;
    if (!world)
    {
        for (size_t i = begin; i < count; ++i)
        {
            const float radius = buffer.size[i] * 0.5f * radiusScale;
            // The first plane within the particle's radius wins, not the nearest, so the order of
            // the planes matters in corners.
            for (const ParticleCollisionPlane& plane : state.collisionPlanes)
                if (Dot(plane.normal, buffer.position[i]) + plane.d <= radius)
                {
                    hits[i - begin].plane = plane;
                    break;
                }
        }
    }
    else
    {
        IRaycast* raycast = collisionMode == 0 ? GetIRaycast() : nullptr;
        IPhysics2D* physics2D = collisionMode == 1 ? GetIPhysics2D() : nullptr;
        // With no interface to cast with, the update ends before a particle or the budget has been
        // changed.
        if (!raycast && !physics2D)
            return;
        const size_t castBegin = cached ? size_t(std::min<int64_t>(cursor, int64_t(count))) : begin;
        // The clamp leaves an empty range once the budget is used up; every particle then relies
        // on the cache.
        const size_t castEnd =
            cached ? size_t(std::clamp<int64_t>(cursor + budget, int64_t(castBegin), int64_t(count))) : count;
        const size_t castCount = castEnd - castBegin;
        dynamic_array<ParticleRay> rays(castCount, kMemTempAlloc);
        for (size_t i = castBegin; i < castEnd; ++i)
        {
            ParticleRay& ray = rays[i - castBegin];
            ray.index = uint32_t(i);
            ray.end = buffer.position[i];
            ray.start = ray.end - TotalVelocity(buffer, i) * dt;
            ray.radius = buffer.size[i] * 0.5f * radiusScale;
            if (cached)
            {
                // Aimed ahead a fixed four voxels, so the cache learns surfaces before they are reached.
                const Vector3f travel = ray.end - ray.start;
                const float length = Magnitude(travel);
                // The ray keeps its direction but not its length: with voxels of 0.5 and a travel
                // of 0.1 the factor is 2 / 0.1 = 20. A particle that did not move gets a ray of no
                // length, which avoids the division by zero.
                ray.end = length > 0.0f ? ray.start + travel * (std::max(voxelSize, 4.0f * voxelSize) / length)
                                        : ray.start;
            }
            // A cached ray reaches beyond this step, so its hit must pass the same tests as a
            // cache lookup before it is answered.
            hits[i - begin].fromCast = !cached;
            if (local)
            {
                // Casts and cache work in world space; the planes found are brought back to local
                // space below.
                ray.start = state.localToWorld.MultiplyPoint3(ray.start);
                ray.end = state.localToWorld.MultiplyPoint3(ray.end);
            }
        }
        dynamic_array<ParticleRayHit> answers(castCount, kMemTempAlloc);
        size_t answered = 0;
        if (castCount > 0)
            answered = raycast ? raycast->CastParticleRays(rays.data(), castCount, answers.data(), collidesWith.m_Bits,
                                                           collidesWithDynamic, maxCollisionShapes, interiorCollisions)
                               : physics2D->CastParticleRays(rays.data(), castCount, answers.data(), collidesWith.m_Bits,
                                                             size_t(std::max(maxCollisionShapes, 0)));
        cast = int64_t(castCount);
        // Limits the loop to the answers the array can hold, whatever count was reported.
        for (size_t a = 0; a < std::min(answered, castCount); ++a)
        {
            const ParticleRayHit& answer = answers[a];
            // An answer out of the batch, or not a finite surface, is no collision.
            if (answer.rayIndex >= castCount || !IsFiniteVector(answer.point) || !IsFiniteVector(answer.normal))
                continue;
            const ParticleRay& ray = rays[answer.rayIndex];
            const ParticleCollisionPlane worldPlane{answer.normal, -Dot(answer.point, answer.normal)};
            CollisionHit& hit = hits[ray.index - begin];
            hit.plane = local ? TransformPlane(worldPlane, state.worldToLocal) : worldPlane;
            hit.collider = answer.colliderInstanceID;
            hit.receiver = answer.receiverInstanceID;
            if (cached)
            {
                const Vector3f direction = ray.end - ray.start;
                const float plane[4] = {worldPlane.normal.x, worldPlane.normal.y, worldPlane.normal.z, worldPlane.d};
                // Stores the world plane and ray, not the local ones, so that entries remain
                // comparable when the system's transform moves.
                m_Cache.Store(&ray.start.x, &direction.x, plane, hit.collider, hit.receiver, voxelSize);
            }
        }
        if (cached)
            for (size_t i = begin; i < count; ++i)
            {
                // Particles cast in this step are skipped even when their ray hit nothing.
                if (i >= castBegin && i < castEnd)
                    continue;
                Vector3f current = buffer.position[i];
                Vector3f previous = current - TotalVelocity(buffer, i) * dt;
                if (local)
                {
                    current = state.localToWorld.MultiplyPoint3(current);
                    previous = state.localToWorld.MultiplyPoint3(previous);
                }
                const Vector3f direction = current - previous;
                float plane[4];
                CollisionHit& hit = hits[i - begin];
                // A miss leaves the plane at kNoHit, so the particle is passed over below.
                if (!m_Cache.Lookup(&previous.x, &direction.x, plane, hit.collider, hit.receiver, voxelSize))
                    continue;
                const ParticleCollisionPlane worldPlane{Vector3f(plane[0], plane[1], plane[2]), plane[3]};
                hit.plane = local ? TransformPlane(worldPlane, state.worldToLocal) : worldPlane;
            }
    }
    // Only rays are charged, not lookups or plane tests: a budget of 40 with 25 rays cast leaves
    // 15 for the next call that uses this state.
    state.collisionBudget = std::max<int64_t>(budget - cast, 0);

    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    const bool keepEvents = buffer.GetCollisionEventsEnabled();
    bool recorded = false;
    // The header does not advance i, because after a kill the same index holds another particle
    // that still has to be handled.
    for (size_t i = begin; i < count;)
    {
        const CollisionHit& hit = hits[i - begin];
        if (hit.plane.d == kNoHit)
        {
            ++i;
            continue;
        }
        // Velocity and position are copied before they are overwritten; the reflection and the
        // event below need the values from before the collision.
        const Vector3f v = TotalVelocity(buffer, i);
        const Vector3f x = buffer.position[i];
        const Vector3f n = hit.plane.normal;
        const float d = hit.plane.d;
        Vector3f contact;
        if (!world)
        {
            const float radius = buffer.size[i] * 0.5f * radiusScale;
            const float s = Dot(n, x) + d;
            const float g = Dot(n, v);
            if (s > radius || std::fabs(g) < kParallelSpeed)
            {
                ++i;
                continue;
            }
            // Moves back along the velocity to where the centre was one radius from the plane. At
            // height 0.3 with radius 0.5 and a vertical speed of -2 the factor is -0.1, which puts
            // the contact at height 0.5.
            contact = x + v * (-(s - radius) / g);
        }
        else
        {
            const Vector3f m = v * dt;
            const float h = Dot(n, m);
            // A surface from the cache counts only when the particle moves against its normal.
            if (std::fabs(h) < kParallelSpeed || (!hit.fromCast && h >= 0.0f))
            {
                ++i;
                continue;
            }
            // The fraction of the step at which the plane is crossed: starting 3 in front of it
            // and moving 4 towards it gives 0.75. For cached surfaces, a fraction outside 0 to 1
            // means that this step does not cross the plane.
            const float f = -(d + Dot(n, x - m)) / h;
            if (!hit.fromCast && (f < 0.0f || f > 1.0f))
            {
                ++i;
                continue;
            }
            contact = (x - m) + m * f + n * kSurfaceOffset;
        }
        // Each answered hit takes three random numbers in this order, whether or not the curves
        // use them. Reordering or skipping a draw would change the results of later collisions.
        const float bounce = m_Bounce.Evaluate(0.0f, RandomValue01(random.Get()));
        const float energyLoss = m_EnergyLossOnCollision.Evaluate(0.0f, RandomValue01(random.Get()));
        const float dampen = m_Dampen.Evaluate(0.0f, RandomValue01(random.Get()));
        const Vector3f offset = x - contact;
        // The travel beyond the contact is mirrored at the surface and damped, and its normal part
        // is then scaled by bounce. An offset of (1, -1, 0) on a floor with bounce 0.5 and no
        // dampen becomes (1, 1, 0) and then (1, 0.5, 0).
        const Vector3f reflected = (offset - n * (2.0f * Dot(offset, n))) * (1.0f - dampen);
        buffer.position[i] = contact + reflected - n * ((1.0f - bounce) * Dot(reflected, n));
        // The total velocity gets the same treatment, and the animated part is then taken off so
        // that adding it again gives the bounced velocity.
        const Vector3f mirrored = (v - n * (2.0f * Dot(v, n))) * (1.0f - dampen);
        buffer.velocity[i] = mirrored - n * ((1.0f - bounce) * Dot(mirrored, n)) - buffer.animatedVelocity[i];
        // Runs after the bounce but before the age loss and a possible kill, so the particle is
        // still in the buffer with its new position and velocity.
        TriggerSubEmitters(kSubEmitterCollision, settings, state, buffer, i);
        // An energy loss of 0.25 adds 25 to the age percentage, which can push the particle past
        // 100 and kill it just below.
        buffer.agePercent[i] += energyLoss * 100.0f;
        if (keepEvents && hit.collider != 0)
        {
            ParticleCollisionEventRecord event{contact, n, v, hit.collider, hit.receiver};
            if (local)
            {
                // Events are recorded in world space, so a local simulation converts the contact,
                // normal and incoming velocity.
                event.intersection = state.localToWorld.MultiplyPoint3(contact);
                event.normal = state.localToWorld.MultiplyVector3(n);
                event.velocity = state.localToWorld.MultiplyVector3(v);
            }
            buffer.collisionEvents.AddCollisionEvent(event);
            recorded = true;
        }
        if (buffer.agePercent[i] > 100.0f || SqrMagnitude(TotalVelocity(buffer, i)) < minKillSpeedSquared)
        {
            // The last particle takes the killed one's place, so its hit has to move to the same
            // index. This must come before the kill, which lowers count.
            hits[i - begin] = hits[count - 1 - begin];
            KillParticle(settings, state, buffer, i, count);
            continue;
        }
        ++i;
    }
    // Cuts off the places that kills left unused at the end.
    buffer.Resize(count);
    if (recorded)
        buffer.collisionEvents.SortCollisionEvents();
}
