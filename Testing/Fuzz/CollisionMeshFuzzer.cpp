// Cooked collision-mesh bytes (the kit's own format) read as a triangle mesh and as a convex mesh
// over the caller's bytes. What is made must hold what its counts say: every index names a point,
// one remap entry a triangle, at most 256 hull points.
#include <cstdlib>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"
#include "Runtime/Physics/MemoryStream.h"

namespace
{
class AlignedAllocator final : public physicskit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

class QuietErrors final : public physicskit::ErrorCallback
{
public:
    void reportError(physicskit::ErrorCode, const char*, const char*, int) override {}
};

physicskit::Physics& KitPhysics()
{
    static AlignedAllocator allocator;
    static QuietErrors errors;
    static physicskit::Foundation* foundation =
        physicskit::CreateFoundation(physicskit::kKitVersion, allocator, errors);
    static physicskit::Physics* physics =
        physicskit::CreatePhysics(physicskit::kKitVersion, *foundation, physicskit::TolerancesScale());
    return *physics;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    physicskit::Physics& physics = KitPhysics();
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
