#pragma once
// The physics tests' environment: the object model with the physics manager's classes (whose class
// initialise starts the kit) and a manager in slot 9, also with the module's components; and a
// small scene of boxes to step.
#include <gtest/gtest.h>

#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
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

inline void RegisterPhysicsTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsManagerClasses(registry);
    RegisterPhysicsClasses(registry);
}

// The manager's and the module's classes with a manager in slot 9; game objects made from
// components by class name, destroyed before the manager.
class PhysicsComponentTest : public ::testing::Test
{
protected:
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

// The kit steps of the tests.
constexpr float kTestStepLength = 0.02f;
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
