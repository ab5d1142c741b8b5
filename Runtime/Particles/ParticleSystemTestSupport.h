#pragma once
// Tests and benchmarks only: particle systems on game objects of a private object model, a
// physics module that answers a chosen gravity, and one frame driven as the player drives it.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/PhysicsModuleDouble.h"

inline void RegisterParticleTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterParticleClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

inline ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    return *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
}

// A physics module whose gravity is set by the test.
using GravityPhysicsDouble = PhysicsModuleDouble;

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what,
                             float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    ExpectVectorNear(actual, expected, "", tolerance);
}

// One particle appended with its position, velocity, lifetime and age; size 1, white, unturned.
inline size_t PlaceParticle(ParticleBuffer& buffer, const Vector3f& position, const Vector3f& velocity,
                            float lifetime = 1.0f, float agePercent = 0.0f)
{
    const size_t i = AddParticles(buffer, 100000, 1);
    buffer.position[i] = position;
    buffer.velocity[i] = velocity;
    buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    buffer.rotation[2][i] = 0.0f;
    buffer.size[i] = 1.0f;
    buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
    buffer.randomSeed[i] = uint32_t(i);
    buffer.agePercent[i] = agePercent;
    buffer.invStartLifetime[i] = 1.0f / lifetime;
    return i;
}

// A system woken on an active game object played on awake: taken back to one never played.
inline void TakeBackPlayOnAwake(ParticleSystem& system)
{
    system.GetState().playing = false;
    system.RemoveFromManager();
}

// Systems made on game objects with a transform; every live object goes with the fixture.
class ParticleSystemFixture
{
public:
    ParticleSystemFixture() : m_Environment(&RegisterParticleTestClasses) {}
    ~ParticleSystemFixture() { DestroyAllLiveObjects(); }
    ParticleSystemFixture(const ParticleSystemFixture&) = delete;
    ParticleSystemFixture& operator=(const ParticleSystemFixture&) = delete;

    static ParticleSystem& NewSystem(const char* name = "Effect")
    {
        return *CreateGameObject(name, {"Transform", "ParticleSystem"}).QueryComponent<ParticleSystem>();
    }
    static ParticleSystemManager& Manager() { return *GetParticleSystemManagerPtr(); }
    static Transform& TransformOf(ParticleSystem& system) { return *system.GetGameObjectPtr()->QueryTransform(); }
    // One frame of dt seconds as the player runs it: prepare, update, clean up.
    static void Frame(ParticleSystem& system, float dt)
    {
        BeginUpdate(system);
        UpdateSystem(system, system.GetParticles(), false, false, 0, dt);
        EndUpdate(system);
    }

private:
    ObjectModelEnvironment m_Environment;
};

class ParticleSystemTest : public ::testing::Test, public ParticleSystemFixture
{
};
