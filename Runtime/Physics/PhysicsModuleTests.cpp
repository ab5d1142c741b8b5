// The module object behind GetIPhysics: absent before its start and after its clean-up; the
// gravity the settings hold, a body's velocity and state, a capsule's height, a collider's
// material.
#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/MeshCollider.h"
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

// Works through the installed pointer, unlike the other tests here, and so covers the order in
// which the module is installed and withdrawn.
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

// Writes a body's state, reads it back and compares, then checks that the IDs are 0 before a
// material or mesh is assigned and match the object afterwards.
TEST_F(PhysicsModuleTest, ABodysStateRoundTripsAndTheCollidersAnswer)
{
    // A local module that is not installed through SetIPhysics, so it needs no clean-up call.
    PhysicsModule module;
    Rigidbody& body = Make<Rigidbody>("Ball");
    body.SetUseGravity(false);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    // A quarter turn: 0.70710678 is both the sine and the cosine of 45 degrees, half the angle.
    state.rotation = Quaternionf(0, 0.70710678f, 0, 0.70710678f);
    state.velocity = Vector3f(0, 0, 4);
    state.angularVelocity = Vector3f(0.5f, 0, 0);
    module.SetRigidbodyState(body, state);
    RigidbodyState read;
    module.GetRigidbodyState(body, read);
    EXPECT_NEAR(Magnitude(read.position - state.position), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared and its sign ignored.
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
    // The collider lets go of the material before it is destroyed, so it is not left referring to
    // a dead object.
    capsule.SetMaterial(PPtr<PhysicMaterial>());
    Object::DestroySingle(material);

    MeshCollider& meshCollider = Make<MeshCollider>("Ground");
    EXPECT_EQ(module.GetMeshColliderMeshID(meshCollider), 0);
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    meshCollider.SetSharedMesh(mesh);
    EXPECT_EQ(module.GetMeshColliderMeshID(meshCollider), mesh->GetInstanceID());
    Object::DestroySingle(mesh);
}

TEST_F(PhysicsModuleTest, AHeightFieldItMakesIsHitAtItsInterpolatedHeightUntilItIsReleased)
{
    PhysicsModule module;
    // 3 × 3 samples rising along the rows: 0, 100, 200 height units.
    std::vector<physicskit::HeightFieldSample> samples(9);
    // The integer division gives the row: indices 3 to 5 are row 1 and get height 100.
    for (uint32_t index = 0; index < 9; ++index)
        samples[index].height = int16_t(100 * (index / 3));
    physicskit::HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples = {9, sizeof(physicskit::HeightFieldSample), samples.data()};
    // Taken before the field is made, so that the last count shows whether the release really
    // freed it.
    const uint32_t before = GetKitPhysics()->getNbCookedMeshes();
    PhysicsHeightField* field = module.CreateHeightField(desc);
    ASSERT_NE(field, nullptr);
    physicskit::RigidStatic* ground = GetKitPhysics()->createRigidStatic({});
    // The height scale of 0.01 turns 100 units into a height of 1, and rows and columns lie 1
    // apart.
    ground->createShape(physicskit::HeightFieldGeometry{field, 0.01f, 1.0f, 1.0f}, *GetDefaultKitMaterial());
    GetKitScene()->addActor(*ground);
    RaycastHit hit;
    // Infinity also exercises the clamp to the largest float in the manager's Raycast. At x = 1.25
    // the surface lies between rows 1 and 2.
    ASSERT_TRUE(m_Manager->Raycast(Ray{Vector3f(1.25f, 10, 0.5f), -Vector3f::yAxis}, hit, 0xFFFFFFFFu, 0, INFINITY));
    EXPECT_NEAR(hit.m_Point.y, 1.25f, 1e-4f) << "a quarter of the way from row 1's height 1 to row 2's 2";
    // The actor's shape uses the field, so the actor goes first and the field after it.
    ground->release();
    module.ReleaseKitObject(field);
    EXPECT_EQ(GetKitPhysics()->getNbCookedMeshes(), before);

    // One row spans no cell, so no field can be made from it.
    desc.nbRows = 1;
    EXPECT_EQ(module.CreateHeightField(desc), nullptr);
    module.ReleaseKitObject(nullptr);
    module.FreeBuffer(nullptr);
    // Allocated with the global operator new, to match how FreeBuffer releases it.
    module.FreeBuffer(::operator new(64));
}
} // namespace
