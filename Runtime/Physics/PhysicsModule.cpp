#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
PhysicsModule* g_Module = nullptr;

void LogMeshesUnsupported()
{
    LogMessageOnce("Collision meshes of the 3D physics module unsupported", kLogModeWarning, 0);
}
} // namespace

PhysicsCollisionMesh* PhysicsModule::CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t)
{
    LogMeshesUnsupported();
    return nullptr;
}

PhysicsCollisionMesh* PhysicsModule::CreatePhysicsMeshFromBytes(bool, const uint8_t*, uint32_t)
{
    LogMeshesUnsupported();
    return nullptr;
}

// Nothing is ever made, so a handle here can only be null.
void PhysicsModule::ReleaseTriangleMesh(PhysicsCollisionMesh*) {}

void PhysicsModule::ReleaseConvexMesh(PhysicsCollisionMesh*) {}

void PhysicsModule::SetClothSkinnedVertices(Cloth&, const void*, const void*, const void*, uint32_t, int32_t, bool)
{
    LogMessageOnce("Cloth of the 3D physics module unsupported", kLogModeWarning, 0);
}

AABB PhysicsModule::GetClothWorldBounds(const Cloth&)
{
    return AABB::zero;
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

void RegisterPhysicsModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&CreatePhysicsModule);
    callbacks.cleanup.Register(&DestroyPhysicsModule);
}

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
    SetIPhysics(nullptr);
    KV_DELETE(g_Module, kMemPhysics);
    g_Module = nullptr;
}
