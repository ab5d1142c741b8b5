#pragma once
// The 3D physics module as the rest of the engine asks it, reached through GetIPhysics() (null
// in a build without the module). Cooked collision meshes are the module's own objects; their
// owners keep the handles and give them back through the matching release.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArrayFwd.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

struct AABB;
class CapsuleCollider;
class Cloth;
class Collider;
struct CollisionRecord;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class Rigidbody;
namespace physicskit
{
class CookedMesh;
class HeightField;
struct HeightFieldDesc;
} // namespace physicskit
// A cooked physics mesh (the kit's triangle or convex mesh), opaque outside the module.
using PhysicsCollisionMesh = physicskit::CookedMesh;
// What the module makes for its callers to own (meshes and height fields), released through it.
using PhysicsKitObject = physicskit::CookedMesh;
using PhysicsHeightField = physicskit::HeightField;

enum CollisionMeshKind : int32_t
{
    kCollisionMeshTriangle = 0,
    kCollisionMeshConvex = 1,
};

// A body's pose and motion as networking exchanges it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    // Position, rotation, velocity and angular velocity, in that order, through the body.
    virtual void SetRigidbodyState(Rigidbody& rigidbody, const RigidbodyState& state) = 0;
    // The four values from the body's actor.
    virtual void GetRigidbodyState(const Rigidbody& rigidbody, RigidbodyState& state) = 0;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& capsule, float height) = 0;
    // The instance id behind the collider's physic material (0 without one).
    virtual int32_t GetColliderMaterialID(const Collider& collider) = 0;
    // The instance id of the mesh collider's mesh (0 without one).
    virtual int32_t GetMeshColliderMeshID(const MeshCollider& collider) = 0;

    // The mesh cooked as the kind under the matrix; null when cooking fails.
    virtual PhysicsCollisionMesh* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform,
                                                      uint32_t flags) = 0;
    // A physics mesh from the bytes a content build cooked (convex or triangle); null when they do
    // not decode.
    virtual PhysicsCollisionMesh* CreatePhysicsMeshFromBytes(bool convex, const uint8_t* bytes, uint32_t count) = 0;
    // The mesh cooked for a target platform into bytes (empty when it cannot be cooked).
    virtual void BakeCollisionMesh(Mesh& mesh, bool convex, int32_t targetPlatform, dynamic_array<uint8_t>& bytes) = 0;
    virtual void ReleaseTriangleMesh(PhysicsCollisionMesh* mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsCollisionMesh* mesh) = 0;
    // The kit's height field of the description; null, with the kit's report, when it is refused.
    virtual PhysicsHeightField* CreateHeightField(const physicskit::HeightFieldDesc& desc) = 0;
    // Releases what the module made (null does nothing).
    virtual void ReleaseKitObject(PhysicsKitObject* object) = 0;
    // Frees a buffer allocated with the global new (null does nothing).
    virtual void FreeBuffer(void* buffer) = 0;

    // A cloth's skinned source vertices (normals and tangents may be null), stride bytes apart;
    // with applyNow the cloth takes them over at once.
    virtual void SetClothSkinnedVertices(Cloth& cloth, const void* vertices, const void* normals,
                                         const void* tangents, uint32_t stride, int32_t vertexCount,
                                         bool applyNow) = 0;
    // The cloth's world bounds after its simulation step.
    virtual AABB GetClothWorldBounds(const Cloth& cloth) = 0;

    // The physics manager's gravity setting.
    virtual Vector3f GetGravity() = 0;
    // The rigid body's linear velocity.
    virtual Vector3f GetRigidbodyVelocity(const Rigidbody& rigidbody) = 0;

    // The script "Collision" for the side the record's flip flag names (autoreleased); null
    // without a script layer. Main thread.
    virtual ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record) = 0;

protected:
    ~IPhysics() = default;
};
