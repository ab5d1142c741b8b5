#pragma once
// The 2D physics tests' environment, started as the engine starts it: the module (the manager)
// first, then the object model with the module's classes, whose settings class initialise makes
// the world; a settings object reset into slot 16; game objects made from components by class
// name and destroyed before the settings.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/ContactRecorderTestSupport.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/ObjectModelEnvironment.h"

// A stored settings layout of either version, with the names older data used.
struct StoredSettings2D
{
    static constexpr const char* kClassName = "Physics2DSettings";
    int32_t version = 2;
    Vector2f gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> defaultMaterial;
    int32_t velocityIterations = 8;
    int32_t positionIterations = 3;
    float tuning[11] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    // The query flags under the names of version 1, whatever the version.
    bool raycastsNames = false;
    const char* changeStopsName = "m_ChangeStopsCallbacks";
    bool changeStopsCallbacks = false;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kTuningNames[11] = {
            "m_VelocityThreshold",        "m_MaxLinearCorrection", "m_MaxAngularCorrection",
            "m_MaxTranslationSpeed",      "m_MaxRotationSpeed",    "m_MinPenetrationForPenalty",
            "m_BaumgarteScale",           "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep",
            "m_LinearSleepTolerance",     "m_AngularSleepTolerance"};
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(tuning[i], kTuningNames[i]);
        const bool oldNames = version == 1 || raycastsNames;
        transfer.Transfer(queriesHitTriggers, oldNames ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(queriesStartInColliders, oldNames ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
        transfer.Transfer(changeStopsCallbacks, changeStopsName);
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// The behaviour part of a stored 2D component: its game object and its switch.
struct StoredBehaviourPart
{
    PPtr<Kolvi::GameObject> gameObject;
    bool enabled = true;

    template <class TransferFunction>
    void TransferBehaviourPart(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
    }
};

// Loads the stored layout as the engine does: checked read, consistency check, awake.
inline void Load(Physics2DSettings& settings, StoredSettings2D& stored)
{
    ReadCheckedFromStoredLayout(settings, stored);
    settings.CheckConsistency();
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
}

class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetPhysics2DManager(), nullptr);
        ASSERT_NE(GetWorld2D(), nullptr);
        m_Settings = CreateObject<Physics2DSettings>(kMemManager);
        m_Settings->Reset();
        SetManagerAt(kPhysics2DSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        SetManagerAt(kPhysics2DSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
    }

public:
    // A game object with a transform and the named components, at a world position.
    static Kolvi::GameObject& Make(const char* name, std::initializer_list<const char*> components,
                                   const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, components);
        gameObject.QueryTransform()->SetPosition(position);
        return gameObject;
    }
    template <class T>
    static T& Get(const Kolvi::GameObject& gameObject)
    {
        return *gameObject.QueryComponent<T>();
    }
    static Rigidbody2D& BodyOf(const Kolvi::GameObject& gameObject) { return *gameObject.QueryComponent<Rigidbody2D>(); }
    static Transform& TransformOf(const Kolvi::GameObject& gameObject) { return *gameObject.QueryTransform(); }
    static void Step(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i)
            GetPhysics2DManager()->Step(0.02f);
    }

protected:
    Physics2DSettings* m_Settings = nullptr;

private:
    struct ModuleLifetime
    {
        ModuleLifetime() { InitializePhysics2DModule(); }
        ~ModuleLifetime() { CleanupPhysics2DModule(); }
    };
    ModuleLifetime m_Module;
    ObjectModelEnvironment m_Environment{&RegisterPhysics2DTestClasses};
};
