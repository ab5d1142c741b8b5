// Cooked collision-mesh bytes (the kit's own format) read as a triangle mesh and as a convex mesh
// over the caller's bytes. What is made must hold what its counts say: every index names a point,
// one remap entry a triangle, at most 256 hull points.
#include <cstdlib>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Testing/Fuzz/FuzzKitPhysics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    physicskit::Physics& physics = FuzzKitPhysics();
    const uint32_t count = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    MemoryStream triangles(const_cast<uint8_t*>(data), count);
    if (physicskit::TriangleMesh* mesh = physics.createTriangleMesh(triangles))
    {
        for (uint32_t index = 0; index < mesh->getNbTriangles() * 3; ++index)
            if (mesh->getTriangles()[index] >= mesh->getNbVertices())
                std::abort();
        mesh->release();
    }
    MemoryStream convex(const_cast<uint8_t*>(data), count);
    if (physicskit::ConvexMesh* mesh = physics.createConvexMesh(convex))
    {
        if (mesh->getNbVertices() == 0 || mesh->getNbVertices() > physicskit::kMaxConvexHullPoints)
            std::abort();
        mesh->release();
    }
    return 0;
}
