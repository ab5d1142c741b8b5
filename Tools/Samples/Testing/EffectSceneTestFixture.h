#pragma once
// The effect scripts' scene: the engine's script classes, physics (the manager in its slot, real
// queries over the kit scene), particle systems and lights, cameras over a 200 x 100 display, the player's input manager, the game time from the frame driver's clocks, frames driven as the player drives
// them, and the bodies' force calls recorded in place of the kit's, so a test reads the force a
// script asked for.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Particles/Bindings/ParticleBindings.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples::Testing {

// One force call a script made on a body.
struct RecordedForce
{
    KolviEngine::Rigidbody* body = nullptr;
    KolviEngine::Vector3 force;
    KolviEngine::Vector3 position;
    float explosionForce = 0;
    float radius = 0;
    float upwardsModifier = 0;
    KolviEngine::ForceMode mode = KolviEngine::ForceMode::Force;
};

inline std::vector<RecordedForce> g_RecordedForces;

inline void RecordForceAtPosition(KolviEngine::Rigidbody* body, KolviEngine::Vector3* force,
                                  KolviEngine::Vector3* position, KolviEngine::ForceMode mode)
{
    g_RecordedForces.push_back({body, *force, *position, 0, 0, 0, mode});
}

inline void RecordForce(KolviEngine::Rigidbody* body, KolviEngine::Vector3* force, KolviEngine::ForceMode mode)
{
    g_RecordedForces.push_back({body, *force, {}, 0, 0, 0, mode});
}

inline void RecordExplosionForce(KolviEngine::Rigidbody* body, float explosionForce, KolviEngine::Vector3* centre,
                                 float radius, float upwardsModifier, KolviEngine::ForceMode mode)
{
    g_RecordedForces.push_back({body, {}, *centre, explosionForce, radius, upwardsModifier, mode});
}

// The game time from the frame driver's clocks (the player's time manager is not here).
inline float FrameDriverTime()
{
    return float(GetTimeClocks().GetCurTime());
}

inline void RegisterEffectSceneClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterPhysicsTestClasses(registry);
    RegisterParticleClasses(registry);
    RegisterLightingClasses(registry);
    RegisterCameraClasses(registry);
}

class EffectSceneTest : public ScriptApiTesting::EngineTest
{
protected:
    static constexpr float kFrameSeconds = 0.1f;
    static constexpr float kDisplayWidth = 200.0f;
    static constexpr float kDisplayHeight = 100.0f;

    EffectSceneTest() : EngineTest(&RegisterEffectSceneClasses, {kSampleScriptAssembly})
    {
        LinkParticleInternalCalls();
        LinkPlayerInternalCalls();
        sr::RegisterInternalCall("KolviEngine.Time::get_time", &FrameDriverTime);
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", &RecordForceAtPosition);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForce", &RecordForce);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", &RecordExplosionForce);
        m_Physics = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, m_Physics);
        m_Input->Reset();
        SetManagerAt(kInputManagerSlot, m_Input);
        GetCameraManager().SetDisplaySize(Vector2f(kDisplayWidth, kDisplayHeight));
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        g_RecordedForces.clear();
    }
    ~EffectSceneTest() override
    {
        ScriptApiTesting::g_FrameSeconds = 0;
        ScriptApiTesting::g_MouseHeld = false;
        ScriptApiTesting::g_MousePressed = false;
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        g_RecordedForces.clear();
        sr::RegisterInternalCall("KolviEngine.Time::get_time", &ICALL_Time_get_time);
        // The scene before the managers it needs; the rest goes with the engine test.
        DestroyRootHierarchies();
        SetManagerAt(kPhysicsManagerSlot, nullptr);
        ::Object::DestroySingle(m_Physics);
        SetManagerAt(kInputManagerSlot, nullptr);
        ::Object::DestroySingle(m_Input);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
                                 &ICALL_Rigidbody_INTERNAL_CALL_AddForceAtPosition);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddForce", &ICALL_Rigidbody_INTERNAL_CALL_AddForce);
        sr::RegisterInternalCall("KolviEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce",
                                 &ICALL_Rigidbody_INTERNAL_CALL_AddExplosionForce);
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(kFrameSeconds);
    }
    // An object at the position; a sphere collider of the radius when it is positive, a body
    // (no gravity) when asked.
    KolviEngine::GameObject* NewObjectAt(const char* name, const KolviEngine::Vector3& position, float sphereRadius,
                                         bool withBody)
    {
        KolviEngine::GameObject* object = NewGameObject(name);
        TransformOf(object)->set_position(position);
        if (sphereRadius > 0)
            object->AddComponent<KolviEngine::SphereCollider>()->set_radius(sphereRadius);
        if (withBody)
            object->AddComponent<KolviEngine::Rigidbody>();
        return object;
    }
    static int CountForcesOn(KolviEngine::Rigidbody* body)
    {
        int count = 0;
        for (const RecordedForce& force : g_RecordedForces)
            count += force.body == body;
        return count;
    }
    static void ExpectNear(const KolviEngine::Vector3& actual, const KolviEngine::Vector3& expected, const char* what,
                           float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    PhysicsManager* m_Physics = nullptr;
    InputManager* m_Input = CreateObject<InputManager>(kMemBaseObject);
    FrameDriver m_Frames;
};

} // namespace KolviSamples::Testing
