#pragma once
// The physics kit for the fuzz targets and their seeds, made once on an aligned allocator with its
// reports silenced: the collision-mesh reader and the seeds that cook its inputs share it.
#include <cstdlib>

#include "Host/PhysicsKit/Physics.h"

class FuzzKitAllocator final : public physicskit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

class FuzzKitQuietErrors final : public physicskit::ErrorCallback
{
public:
    void reportError(physicskit::ErrorCode, const char*, const char*, int) override {}
};

inline physicskit::Foundation& FuzzKitFoundation()
{
    static FuzzKitAllocator allocator;
    static FuzzKitQuietErrors errors;
    static physicskit::Foundation* foundation = physicskit::CreateFoundation(physicskit::kKitVersion, allocator, errors);
    return *foundation;
}

inline physicskit::Physics& FuzzKitPhysics()
{
    static physicskit::Physics* physics =
        physicskit::CreatePhysics(physicskit::kKitVersion, FuzzKitFoundation(), physicskit::TolerancesScale());
    return *physics;
}
