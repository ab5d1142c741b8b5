#pragma once
// The 3D physics module as the rest of the engine reaches it (IPhysics): made at engine
// initialisation and installed with SetIPhysics, ended at clean-up. Main thread.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Physics/IPhysics.h"

struct RuntimeModuleCallbacks;

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody& rigidbody, const RigidbodyState& state) override;
    void GetRigidbodyState(const Rigidbody& rigidbody, RigidbodyState& state) override;
    void SetCapsuleColliderHeight(CapsuleCollider& capsule, float height) override;
    int32_t GetColliderMaterialID(const Collider& collider) override;
    int32_t GetMeshColliderMeshID(const MeshCollider& collider) override;
    // The mesh cooked (CookMesh) and made into the kit's convex or triangle mesh; null after the
    // cooking's messages when it fails. The caller releases it through the matching release.
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform,
                                              uint32_t flags) override;
    // Reads the caller's bytes in place; null with one kit report when they are not a cooked mesh.
    PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool convex, const uint8_t* bytes, uint32_t count) override;
    void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) override;
    void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) override;
    // Null without the kit.
    PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) override;
    void ReleaseKitObject(PhysicsKitObject* object) override;
    void FreeBuffer(void* buffer) override;
    // The cloth's skinned target (Cloth::SetSkinnedTarget), read back at once when asked; the
    // bounds are the cloth's world bounds after its last step.
    void SetClothSkinnedVertices(Cloth& cloth, const void* vertices, const void* normals, const void* tangents,
                                 uint32_t stride, int32_t vertexCount, bool applyNow) override;
    AABB GetClothWorldBounds(const Cloth& cloth) override;
    // "m_Gravity" of the physics manager (zero without one).
    Vector3f GetGravity() override;
    Vector3f GetRigidbodyVelocity(const Rigidbody& rigidbody) override;
    // Through the converter the script layer installs (null while none is).
    ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record) override;

    // Emptied when cooking fails; the cooking object's parameters are restored afterwards.
    void BakeCollisionMesh(Mesh& mesh, bool convex, int32_t targetPlatform, dynamic_array<uint8_t>& bytes) override;
};

// The script layer builds the script view of a collision; the module only knows it through this
// hook, installed at the engine's start-up and removed (null) at its clean-up.
using CollisionScriptConverter = ScriptingObjectPtr (*)(const CollisionRecord& record);
void SetCollisionScriptConverter(CollisionScriptConverter converter);

// The module's initialise and clean-up callbacks on the engine's module lists.
void RegisterPhysicsModule(RuntimeModuleCallbacks& callbacks);
void CreatePhysicsModule();
void DestroyPhysicsModule();
