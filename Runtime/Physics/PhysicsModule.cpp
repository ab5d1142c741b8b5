/*
 * Gives the rest of the engine its 3D physics by forwarding IPhysics calls to the components, the
 * kit and the cooking. One instance lives in g_Module: RegisterPhysicsModule hooks its making and
 * ending to the engine's callbacks, and SetIPhysics is what makes it reachable in between. Mesh
 * creation runs in two stages, cooking into a memory stream and then building a kit mesh from that
 * stream, while ready-cooked bytes enter at the second stage. Whatever is created here belongs to
 * the caller, who hands it back through the release methods.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include <algorithm>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
PhysicsModule* g_Module = nullptr;
CollisionScriptConverter g_CollisionConverter = nullptr;

// The convex flag must match the way the stream was cooked, since it alone picks the kit's reader.
// Gives null when the kit is not running.
PhysicsCollisionMesh* CreateFromStream(bool convex, MemoryStream& stream)
{
    physicskit::Physics* physics = GetKitPhysics();
    if (!physics)
        return nullptr;
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
} // namespace

// Overwrites all four values, so a caller who wants to change just one should fill the state with
// GetRigidbodyState first.
void PhysicsModule::SetRigidbodyState(Rigidbody& rigidbody, const RigidbodyState& state)
{
    rigidbody.SetPosition(state.position);
    rigidbody.SetRotation(state.rotation);
    rigidbody.SetVelocity(state.velocity);
    rigidbody.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(const Rigidbody& rigidbody, RigidbodyState& state)
{
    state.position = rigidbody.GetPosition();
    state.rotation = rigidbody.GetRotation();
    state.velocity = rigidbody.GetVelocity();
    state.angularVelocity = rigidbody.GetAngularVelocity();
}

void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider& capsule, float height)
{
    capsule.SetHeight(height);
}

// Gives the ID held by the collider's material reference, which is 0 when no material is assigned.
int32_t PhysicsModule::GetColliderMaterialID(const Collider& collider)
{
    return collider.GetMaterial().GetInstanceID();
}

int32_t PhysicsModule::GetMeshColliderMeshID(const MeshCollider& collider)
{
    return collider.GetSharedMesh().GetInstanceID();
}

PhysicsHeightField* PhysicsModule::CreateHeightField(const physicskit::HeightFieldDesc& desc)
{
    physicskit::Physics* physics = GetKitPhysics();
    return physics ? physics->createHeightField(desc) : nullptr;
}

void PhysicsModule::ReleaseKitObject(PhysicsKitObject* object)
{
    if (object)
        object->release();
}

// Pairs with the global operator new, so the buffer must come from there. No destructors run, and
// null is allowed.
void PhysicsModule::FreeBuffer(void* buffer)
{
    ::operator delete(buffer);
}

PhysicsCollisionMesh* PhysicsModule::CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform,
                                                         uint32_t flags)
{
    // Each kind other than kCollisionMeshConvex makes a triangle mesh. The same flag steers both
    // the cooking and the reading, which keeps the two stages in agreement.
    const bool convex = kind == kCollisionMeshConvex;
    MemoryStream stream(nullptr, 0);
    if (!CookMesh(mesh, convex, transform, flags, stream))
        return nullptr;
    return CreateFromStream(convex, stream);
}

PhysicsCollisionMesh* PhysicsModule::CreatePhysicsMeshFromBytes(bool convex, const uint8_t* bytes, uint32_t count)
{
    // The cast only satisfies the stream's constructor. A null pointer forces the length to 0, so
    // a stray count cannot lead to a read through null.
    MemoryStream stream(const_cast<uint8_t*>(bytes), bytes ? count : 0);
    return CreateFromStream(convex, stream);
}

void PhysicsModule::ReleaseTriangleMesh(PhysicsCollisionMesh* mesh)
{
    ReleaseKitObject(mesh);
}

void PhysicsModule::ReleaseConvexMesh(PhysicsCollisionMesh* mesh)
{
    ReleaseKitObject(mesh);
}

void PhysicsModule::BakeCollisionMesh(Mesh& mesh, bool convex, int32_t targetPlatform, dynamic_array<uint8_t>& bytes)
{
    physicskit::Cooking* cooking = GetKitCooking();
    // Cleared before the kit is checked, so that a caller reusing an array doesn't mistake old
    // bytes for a fresh bake.
    bytes.clear();
    if (!cooking)
        return;
    // A copy by value, because the cooking object is shared and its parameters are about to
    // change. Between setting and restoring there is no early return, and one added there would
    // leave later cooking on the wrong platform.
    const physicskit::CookingParams saved = cooking->getParams();
    physicskit::CookingParams forTarget = saved;
    forTarget.targetPlatform = physicskit::CookingPlatform(targetPlatform);
    cooking->setParams(forTarget);
    MemoryStream stream(nullptr, 0);
    // The resize is tested before the copy, so a failed allocation writes nothing.
    if (CookMesh(mesh, convex, Matrix4x4f::identity, 0, stream) && bytes.resize_uninitialized(stream.GetWrittenLength()))
        std::copy(stream.GetData(), stream.GetData() + stream.GetWrittenLength(), bytes.data());
    cooking->setParams(saved);
}

// The unnamed pointer is ignored. Vertices and normals share one stride, so both must be laid out
// with the same spacing.
void PhysicsModule::SetClothSkinnedVertices(Cloth& cloth, const void* vertices, const void* normals, const void*,
                                            uint32_t stride, int32_t vertexCount, bool applyNow)
{
    cloth.SetSkinnedTarget(static_cast<const uint8_t*>(vertices), static_cast<const uint8_t*>(normals), stride,
                           vertexCount);
    if (applyNow)
        cloth.ReadBackParticles();
}

AABB PhysicsModule::GetClothWorldBounds(const Cloth& cloth)
{
    return cloth.GetWorldBounds();
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManager();
    return manager ? manager->GetGravity() : Vector3f::zero;
}

Vector3f PhysicsModule::GetRigidbodyVelocity(const Rigidbody& rigidbody)
{
    return rigidbody.GetVelocity();
}

ScriptingObjectPtr PhysicsModule::ConvertCollisionToScript(const CollisionRecord& record)
{
    return g_CollisionConverter ? g_CollisionConverter(record) : nullptr;
}

void SetCollisionScriptConverter(CollisionScriptConverter converter)
{
    g_CollisionConverter = converter;
}

void RegisterPhysicsModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&CreatePhysicsModule);
    callbacks.cleanup.Register(&DestroyPhysicsModule);
}

// A second call keeps the existing module, so pointers already taken from GetIPhysics stay valid.
void CreatePhysicsModule()
{
    if (g_Module)
        return;
    g_Module = KV_NEW(PhysicsModule, kMemPhysics);
    SetIPhysics(g_Module);
}

void DestroyPhysicsModule()
{
    if (!g_Module)
        return;
    // Withdrawn before the delete, so that GetIPhysics does not hand out a dead pointer. Clearing
    // g_Module afterwards lets CreatePhysicsModule run again.
    SetIPhysics(nullptr);
    KV_DELETE(g_Module, kMemPhysics);
    g_Module = nullptr;
}
