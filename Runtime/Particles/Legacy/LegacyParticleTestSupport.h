#pragma once
// Tests and benchmarks only: legacy emitters on game objects of a private object model, the
// generators in their start state, and a physics double whose world is one floor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

inline void ReseedAllLegacyGenerators()
{
    ReseedLegacyParticleRandom<LegacyGenerator::kEmission>();
    ReseedLegacyParticleRandom<LegacyGenerator::kEllipsoid>();
    ReseedLegacyParticleRandom<LegacyGenerator::kMesh>();
    ReseedLegacyParticleRandom<LegacyGenerator::kAnimation>();
}

// The plane y = floorHeight, facing up, on one layer; rays from below or running along it miss.
class FloorRaycastDouble final : public IRaycast
{
public:
    explicit FloorRaycastDouble(Kolvi::GameObject* floorObject = nullptr, float height = 0.0f)
        : floor(floorObject), floorHeight(height)
    {
        SetIRaycast(this);
    }
    ~FloorRaycastDouble() override { SetIRaycast(nullptr); }
    FloorRaycastDouble(const FloorRaycastDouble&) = delete;
    FloorRaycastDouble& operator=(const FloorRaycastDouble&) = delete;

    bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override
    {
        ++casts;
        rays.push_back(ray);
        distances.push_back(maxDistance);
        lastTriggerInteraction = triggerInteraction;
        if (!(layerMask & (1u << floorLayer)) || !(ray.m_Direction.y < 0.0f) || ray.m_Origin.y < floorHeight)
            return false;
        const float distance = (ray.m_Origin.y - floorHeight) / -ray.m_Direction.y;
        if (distance > maxDistance)
            return false;
        hit.m_Point = ray.m_Origin + ray.m_Direction * distance;
        hit.m_Normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.m_Distance = distance;
        return true;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return floor; }

    Kolvi::GameObject* floor;
    float floorHeight;
    int32_t floorLayer = 0;
    int casts = 0;
    int32_t lastTriggerInteraction = -1;
    std::vector<Ray> rays;
    std::vector<float> distances;
};

class LegacyParticleTest : public ::testing::Test, public ParticleSystemFixture
{
protected:
    LegacyParticleTest() { ReseedAllLegacyGenerators(); }

    // A game object of these components (a transform first), and one of them.
    template <class T>
    static T& NewEffect(std::initializer_list<const char*> components, const char* name = "Sparks")
    {
        return *CreateGameObject(name, components).QueryComponent<T>();
    }
    template <class T>
    static T& Sibling(const Kolvi::Component& component)
    {
        return *component.GetGameObject().QueryComponent<T>();
    }
    static Transform& TransformOf(const Kolvi::Component& component)
    {
        return *component.GetGameObject().QueryTransform();
    }
};

// A particle of size 1 and the given life, moving at velocity.
inline LegacyParticle MakeLegacyParticle(const Vector3f& position, const Vector3f& velocity, float energy = 1.0f,
                                   float size = 1.0f)
{
    LegacyParticle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.energy = p.initialEnergy = energy;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}
