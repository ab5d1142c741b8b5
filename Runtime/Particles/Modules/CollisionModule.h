#pragma once
// Collisions with planes or the physics world: its settings and stored form. What the manager
// reads of it already: the type, which job group a system's update runs in, and the quality, how
// much of the world-collision budget it takes (quality 0 collides every particle; higher
// qualities share the quality level's raycast budget, and quality 2 collides one frame in five).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Services/VoxelCollisionCache.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
class Transform;
struct ParticlePlaybackState;

enum ParticleCollisionType : int32_t
{
    kParticleCollisionPlanes = 0,
    kParticleCollisionWorld = 1,
};

constexpr int32_t kParticleCollisionPlaneSlots = 6;

class CollisionModule : public ParticleSystemModule
{
public:
    CollisionModule();

    static const char* GetTypeString() { return "CollisionModule"; }
    // Version 2; data of version 1 or less held the three curves' scalars as plain floats.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The dampen and energy-loss scalars to [0, 1], the bounce's to [0, 2], radiusScale to at
    // least 0.01.
    void CheckConsistency();

    void AwakeFromLoad(const ParticleMainSettings& settings) { ResetSeed(settings); }
    void ResetSeed(const ParticleMainSettings& settings) { ResetSeedOf(random, settings); }

    // Main thread, before the update: the planes of the Planes type from their transforms' up
    // axes, destroyed transforms skipped; then into simulation space.
    void PrepareUpdate(const ParticleMainSettings& settings, ParticlePlaybackState& state) const;
    void PlanesToLocal(const ParticleMainSettings& settings, ParticlePlaybackState& state) const;
    static void EndUpdate(ParticlePlaybackState& state);
    // After the particles [begin, count) moved by dt: finds what each one crossed or touches,
    // reflects it, takes lifetime and speed away, fires the collision sub-emitters, records the
    // events of the world's colliders and kills the particles too slow or too old.
    void Update(const ParticleMainSettings& settings, ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t begin, float dt);
    // The planes the casts found, by voxel and direction; it only grows while the module lives.
    const VoxelCollisionCache& GetCache() const { return m_Cache; }

    int32_t type = kParticleCollisionPlanes;
    // 0 the 3D physics world, 1 the 2D one.
    int32_t collisionMode = 0;
    PPtr<Transform> planes[kParticleCollisionPlaneSlots];
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float radiusScale = 1.0f;
    BitField collidesWith{0xFFFFFFFFu};
    int32_t maxCollisionShapes = 256;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    bool collidesWithDynamic = true;
    bool interiorCollisions = true;
    XorShiftRandom random;

private:
    VoxelCollisionCache m_Cache;
};

template <class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    static const char* const kPlaneNames[] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int32_t i = 0; i < kParticleCollisionPlaneSlots; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    if (transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion())
    {
        transfer.Transfer(m_Dampen.scalar, "dampen");
        transfer.Transfer(m_Bounce.scalar, "bounce");
        transfer.Transfer(m_EnergyLossOnCollision.scalar, "energyLossOnCollision");
        for (MinMaxCurve* curve : {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision})
            curve->RebuildOptimized();
    }
}
