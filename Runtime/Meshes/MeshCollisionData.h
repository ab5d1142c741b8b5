#pragma once
// The physics collision meshes a mesh keeps for the mesh colliders that share them: one triangle
// and one convex mesh, cooked on first request by the physics module and released through it.
// The dirty flag tells colliders that the mesh changed after one was cached, so they cook their
// own; once set it stays set. Main thread only.
//
// The mesh's cooked triangle and convex collision meshes, asked of IPhysics
// (Runtime/Physics/IPhysics.h) on first request (a failed cook is retried), Prebuild by
// "m_MeshUsageFlags" (4 triangle, then 2 convex), released triangle first from the mesh's clean-up
// and destructor; every position or index edit marks it dirty once one is cached; AdoptBaked takes
// stored cooked bytes, and the mesh's after-read step cooks (Prebuild) only what they did not give.
#include "Runtime/Physics/IPhysics.h"

class MeshCollisionData
{
public:
    MeshCollisionData() = default;
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // The cached mesh, or one cooked now (identity matrix, no flags); a failed cook is not
    // cached, so the next request tries again. Null without a physics module.
    PhysicsCollisionMesh* GetTriangleMesh(Mesh& mesh);
    PhysicsCollisionMesh* GetConvexMesh(Mesh& mesh);
    // After reading: the triangle mesh when the usage flags ask for it, then the convex one.
    void Prebuild(Mesh& mesh);
    // Stored cooked bytes (either may be empty): each non-empty array becomes that kind's mesh,
    // replacing the one held; an empty array leaves it.
    void AdoptBaked(const uint8_t* convex, uint32_t convexCount, const uint8_t* triangles, uint32_t triangleCount);
    // The mesh's vertices or indices changed.
    void MarkDirty();
    // Triangle mesh first, then convex; each only when present.
    void Release();

    bool IsDirty() const { return m_Dirty; }

private:
    PhysicsCollisionMesh* Cook(Mesh& mesh, CollisionMeshKind kind);

    PhysicsCollisionMesh* m_ConvexMesh = nullptr;
    PhysicsCollisionMesh* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
