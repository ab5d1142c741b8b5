#pragma once
// The physics tests' environment: the object model with the physics manager's classes (whose class
// initialise starts the kit) and a manager in slot 9, also with the module's components, the
// renderers and the time manager; a body's stored layout; and a small scene of boxes to step.
#include <gtest/gtest.h>

#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/FakeClock.h"
#include "Testing/ObjectModelEnvironment.h"

class PhysicsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetKitPhysics(), nullptr);
        m_Manager = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, m_Manager);
    }
    void TearDown() override { Object::DestroySingle(m_Manager); }

    ObjectModelEnvironment m_Environment{&RegisterPhysicsManagerClasses};
    PhysicsManager* m_Manager = nullptr;
};

// With the renderers the colliders fit and the time manager root motion reads.
inline void RegisterPhysicsTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsManagerClasses(registry);
    RegisterPhysicsClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// The manager's and the module's classes (or a test's list with them) with a manager in slot 9;
// game objects made from components by class name, destroyed before the manager.
class PhysicsComponentTest : public ::testing::Test
{
protected:
    explicit PhysicsComponentTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterPhysicsTestClasses)
        : m_Environment(registerClasses)
    {
    }
    void SetUp() override
    {
        ASSERT_NE(GetKitPhysics(), nullptr);
        m_Manager = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        Object::DestroySingle(m_Manager);
    }

    template <class T>
    T& Make(const char* name)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", T::kClassName});
        return *gameObject.QueryComponent<T>();
    }
    static Transform& TransformOf(const Kolvi::Component& component) { return *component.GetGameObject().QueryTransform(); }
    static physicskit::Shape& ShapeOf(const Collider& collider)
    {
        EXPECT_NE(collider.GetShape(), nullptr);
        return *collider.GetShape();
    }

    ObjectModelEnvironment m_Environment{&RegisterPhysicsTestClasses};
    PhysicsManager* m_Manager = nullptr;
};

// A stored settings layout of either class version, with the names an older build used.
struct StoredSettings
{
    static constexpr const char* kClassName = "PhysicsManager";
    int32_t version = 2;
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    PPtr<PhysicMaterial> defaultMaterial;
    const char* bounceName = "m_BounceThreshold";
    float bounce = 2.0f;
    float sleep = 0.005f;
    float contactOffset = 0.01f;
    int32_t solverIterations = 6;
    bool queriesHitTriggers = true;
    bool adaptiveForce = false;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(bounce, bounceName);
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// The stored layout of a body of either version.
struct StoredBody
{
    static constexpr const char* kClassName = "Rigidbody";
    int32_t version = 2;
    PPtr<Kolvi::GameObject> gameObject;
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, isKinematic = false;
    uint8_t interpolate = 0;
    bool freezeRotation = false;
    int32_t constraints = 0;
    int32_t collisionDetection = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Align();
        if (version == 1)
        {
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            transfer.Align();
        }
        else
        {
            transfer.Transfer(constraints, "m_Constraints");
        }
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};

// The kit steps of the tests.
constexpr float kTestStepLength = 0.02f;

// The component fixture with a time manager of the tests' fixed step in its slot.
class PhysicsTimedTest : public PhysicsComponentTest
{
protected:
    explicit PhysicsTimedTest(ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterPhysicsTestClasses)
        : PhysicsComponentTest(registerClasses)
    {
    }
    void SetUp() override
    {
        PhysicsComponentTest::SetUp();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->SetFixedDeltaTime(kTestStepLength);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        PhysicsComponentTest::TearDown();
    }

    TimeManager* m_Time = nullptr;
};

// The centres of a pyramid of ten cubes of the edge, four rows a little apart standing on the
// height, along x at the depth.
inline std::vector<Vector3f> PyramidOfTenCubes(float edge, float standingOn, float z)
{
    constexpr float kGap = 0.01f;
    std::vector<Vector3f> centres;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4 - row; ++column)
            centres.emplace_back((float(column) - float(3 - row) * 0.5f) * (edge + kGap),
                                 standingOn + edge * 0.5f + float(row) * (edge + kGap), z);
    return centres;
}

// Counts the collision messages its object hears, for the benchmarks with reports on; it handles
// all three, so its object's pairs report found, persists and lost.
class CollisionCounter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CollisionCounter, Kolvi::Component, 268, false)
public:
    CollisionCounter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionStay, &kOnCollisionExit})
            RegisterMessageHandler(kClassID, *message, &Count, message->parameterType);
    }
    uint32_t GetSupportedMessages() override { return kMaskHandlesCollisionStay | kMaskHandlesCollisionEnterExit; }

    static inline int64_t s_Heard = 0;

protected:
    ~CollisionCounter() override = default;

private:
    static void Count(Object&, int32_t, MessageData&) { ++s_Heard; }
};

inline void RegisterPhysicsBenchmarkClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    RegisterClassCallbacksOf<CollisionCounter>(registry, &CollisionCounter::InitializeClass);
}

// For a benchmark program: the classes of the tests, the kit on a job queue, a physics manager in
// slot 9 and a time manager of the tests' fixed step in slot 7, made once for the whole program.
struct PhysicsBenchmarkEngine
{
    PhysicsBenchmarkEngine()
    {
        CreateJobQueue("Benchmark Jobs", "Benchmark Worker");
        manager = CreateObject<PhysicsManager>(kMemBaseObject);
        SetManagerAt(kPhysicsManagerSlot, manager);
        time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, time);
        time->SetFixedDeltaTime(kTestStepLength);
    }
    ~PhysicsBenchmarkEngine()
    {
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        SetManagerAt(kPhysicsManagerSlot, nullptr);
        Object::DestroySingle(manager);
        DestroyJobQueue();
    }
    ObjectModelEnvironment environment{&RegisterPhysicsBenchmarkClasses};
    PhysicsManager* manager = nullptr;
    TimeManager* time = nullptr;
};

inline PhysicsBenchmarkEngine& GetPhysicsBenchmarkEngine()
{
    static PhysicsBenchmarkEngine engine;
    return engine;
}

// One frame as the player loop runs it: the clock moves, the fixed steps due run through the
// installed hooks (the first one resetting the interpolated transforms), then the interpolation.
// The number of fixed steps it ran.
inline int RunPhysicsFrame(FakeClock& clock, TimeManager& time, double seconds)
{
    clock.Advance(seconds);
    time.Update();
    int steps = 0;
    while (time.StepFixedTime())
    {
        if (steps++ == 0)
            GetPlayerLoopHooks().PhysicsRestoreTransforms();
        GetPlayerLoopHooks().PhysicsFixedUpdate();
    }
    GetPlayerLoopHooks().PhysicsInterpolation();
    return steps;
}

inline void StepKitScene(int count = 1)
{
    CompletionTask task;
    for (int step = 0; step < count; ++step)
        task.SimulateAndFetch(*GetKitScene(), kTestStepLength);
}

// A static floor and a column of falling boxes in the main scene, released on destruction.
class FallingBoxes
{
public:
    explicit FallingBoxes(int count)
    {
        physicskit::Physics& physics = *GetKitPhysics();
        physicskit::Material& material = *GetDefaultKitMaterial();
        m_Floor = physics.createRigidStatic({{0, -0.5f, 0}, {}});
        m_Floor->createShape(physicskit::BoxGeometry{{20, 0.5f, 20}}, material);
        GetKitScene()->addActor(*m_Floor);
        for (int index = 0; index < count; ++index)
        {
            physicskit::RigidDynamic* box = physics.createRigidDynamic(
                {{0.3f * float(index % 3), 1.0f + 1.1f * float(index), 0.2f * float(index % 2)}, {}});
            box->createShape(physicskit::BoxGeometry{{0.5f, 0.5f, 0.5f}}, material);
            GetKitScene()->addActor(*box);
            m_Boxes.push_back(box);
        }
    }
    ~FallingBoxes()
    {
        for (physicskit::RigidDynamic* box : m_Boxes)
            box->release();
        m_Floor->release();
    }
    std::vector<physicskit::Transform> Poses() const
    {
        std::vector<physicskit::Transform> poses;
        for (const physicskit::RigidDynamic* box : m_Boxes)
            poses.push_back(box->getGlobalPose());
        return poses;
    }

private:
    physicskit::RigidStatic* m_Floor = nullptr;
    std::vector<physicskit::RigidDynamic*> m_Boxes;
};
