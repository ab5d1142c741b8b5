// The module object behind GetIPhysics: absent before its start and after its clean-up; the
// gravity the settings hold, a body's velocity and state, a capsule's height, a collider's
// material.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
class PhysicsModuleTest : public PhysicsComponentTest
{
};

TEST_F(PhysicsModuleTest, TheModuleAnswersBetweenItsStartAndItsCleanUpOnly)
{
    ASSERT_EQ(GetIPhysics(), nullptr);
    CreatePhysicsModule();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);

    m_Manager->SetGravity(Vector3f(1, -4, 2));
    EXPECT_EQ(physics->GetGravity(), Vector3f(1, -4, 2));
    Rigidbody& body = Make<Rigidbody>("Ball");
    body.SetVelocity(Vector3f(3, 0, -1));
    EXPECT_EQ(physics->GetRigidbodyVelocity(body), Vector3f(3, 0, -1));

    DestroyPhysicsModule();
    EXPECT_EQ(GetIPhysics(), nullptr);
}

TEST_F(PhysicsModuleTest, ABodysStateRoundTripsAndTheCollidersAnswer)
{
    PhysicsModule module;
    Rigidbody& body = Make<Rigidbody>("Ball");
    body.SetUseGravity(false);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    state.velocity = Vector3f(0, 0, 4);
    state.angularVelocity = Vector3f(0.5f, 0, 0);
    module.SetRigidbodyState(body, state);
    RigidbodyState read;
    module.GetRigidbodyState(body, read);
    EXPECT_NEAR(Magnitude(read.position - state.position), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(Dot(read.rotation, state.rotation)), 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(read.velocity - state.velocity), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(read.angularVelocity - state.angularVelocity), 0.0f, 1e-5f);

    CapsuleCollider& capsule = Make<CapsuleCollider>("Pill");
    module.SetCapsuleColliderHeight(capsule, 3.5f);
    EXPECT_EQ(capsule.GetHeight(), 3.5f);
    EXPECT_EQ(module.GetColliderMaterialID(capsule), 0);
    PhysicMaterial* material = CreateObject<PhysicMaterial>(kMemBaseObject);
    capsule.SetMaterial(material);
    EXPECT_EQ(module.GetColliderMaterialID(capsule), material->GetInstanceID());
    capsule.SetMaterial(PPtr<PhysicMaterial>());
    Object::DestroySingle(material);
}
} // namespace
