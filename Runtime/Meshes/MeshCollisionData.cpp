/*
 * Fills, hands out and frees a mesh's two cached collision handles through whatever module
 * GetIPhysics returns at the time of the call. A handle arrives either from a cook in one of the
 * getters, which Prebuild also goes through, or from stored bytes in AdoptBaked. A non-null handle
 * from either route stops later cooks, until Release empties both fields.
 */
#include "Runtime/Meshes/MeshCollisionData.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

PhysicsCollisionMesh* MeshCollisionData::Cook(Mesh& mesh, CollisionMeshKind kind)
{
    IPhysics* physics = GetIPhysics();
    return physics ? physics->CreateCollisionMesh(mesh, kind, Matrix4x4f::identity, 0) : nullptr;
}

PhysicsCollisionMesh* MeshCollisionData::GetTriangleMesh(Mesh& mesh)
{
    if (!m_TriangleMesh)
        m_TriangleMesh = Cook(mesh, kCollisionMeshTriangle);
    return m_TriangleMesh;
}

PhysicsCollisionMesh* MeshCollisionData::GetConvexMesh(Mesh& mesh)
{
    if (!m_ConvexMesh)
        m_ConvexMesh = Cook(mesh, kCollisionMeshConvex);
    return m_ConvexMesh;
}

void MeshCollisionData::Prebuild(Mesh& mesh)
{
    if (mesh.GetMeshUsageFlags() & Mesh::kMeshUsageTriangleCollision)
        GetTriangleMesh(mesh);
    if (mesh.GetMeshUsageFlags() & Mesh::kMeshUsageConvexCollision)
        GetConvexMesh(mesh);
}

void MeshCollisionData::AdoptBaked(const uint8_t* convex, uint32_t convexCount, const uint8_t* triangles,
                                   uint32_t triangleCount)
{
    IPhysics* physics = GetIPhysics();
    if (!physics)
        return;
    if (convexCount)
    {
        // The old handle goes back to the module before the field is overwritten, because the
        // field is the only record of it here.
        if (m_ConvexMesh)
            physics->ReleaseConvexMesh(m_ConvexMesh);
        m_ConvexMesh = physics->CreatePhysicsMeshFromBytes(true, convex, convexCount);
    }
    if (triangleCount)
    {
        if (m_TriangleMesh)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        m_TriangleMesh = physics->CreatePhysicsMeshFromBytes(false, triangles, triangleCount);
    }
}

void MeshCollisionData::MarkDirty()
{
    // With nothing cached there is no outdated mesh to warn about: the next cook reads the edited
    // data.
    if (m_TriangleMesh || m_ConvexMesh)
        m_Dirty = true;
}

void MeshCollisionData::Release()
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh && physics)
        physics->ReleaseTriangleMesh(m_TriangleMesh);
    // Cleared so that a second Release has nothing to give back and a later getter cooks afresh.
    m_TriangleMesh = nullptr;
    if (m_ConvexMesh && physics)
        physics->ReleaseConvexMesh(m_ConvexMesh);
    m_ConvexMesh = nullptr;
}
