#pragma once
// For tests: a 3D physics module that answers a chosen gravity and one velocity for every rigid
// body, installed as the module for its scope; the body state, collider, mesh and cloth halves are
// not used.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class PhysicsModuleDouble final : public IPhysics
{
public:
    explicit PhysicsModuleDouble(const Vector3f& g, const Vector3f& bodyVelocity = Vector3f::zero)
        : gravity(g), velocity(bodyVelocity)
    {
        SetIPhysics(this);
    }
    ~PhysicsModuleDouble() { SetIPhysics(nullptr); }
    PhysicsModuleDouble(const PhysicsModuleDouble&) = delete;
    PhysicsModuleDouble& operator=(const PhysicsModuleDouble&) = delete;

    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(const Rigidbody&, RigidbodyState&) override {}
    void SetCapsuleColliderHeight(CapsuleCollider&, float) override {}
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const MeshCollider&) override { return 0; }
    PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc&) override { return nullptr; }
    void ReleaseKitObject(PhysicsKitObject*) override {}
    void FreeBuffer(void*) override {}
    void BakeCollisionMesh(Mesh&, bool, int32_t, dynamic_array<uint8_t>&) override {}
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }
    PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool, const uint8_t*, uint32_t) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override {}
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override {}
    void SetClothSkinnedVertices(Cloth&, const void*, const void*, const void*, uint32_t, int32_t, bool) override {}
    AABB GetClothWorldBounds(const Cloth&) override { return AABB::zero; }
    Vector3f GetGravity() override { return gravity; }
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override { return velocity; }
    ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord&) override { return nullptr; }

    Vector3f gravity;
    Vector3f velocity;
};
