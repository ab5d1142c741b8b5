#pragma once
// The mesh tests' allocation hooks, which count live blocks and can be told to fail, and the
// fixture that installs them around one set-up mesh and checks that nothing is left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

// Hooks that count live blocks and can be told to fail from some allocation on.
struct CountingHooks
{
    static inline std::set<void*> live;
    static inline int allocations = 0;
    static inline int failFrom = -1;

    static bool Refuse()
    {
        return failFrom >= 0 && allocations >= failFrom;
    }
    static void* Allocate(size_t size)
    {
        if (Refuse())
            return nullptr;
        ++allocations;
        void* block = std::malloc(size);
        live.insert(block);
        return block;
    }
    static void Free(void* block)
    {
        ASSERT_EQ(live.erase(block), 1u) << "freed a block the hooks did not give";
        std::free(block);
    }
    static void* Reallocate(void* block, size_t size)
    {
        if (Refuse())
            return nullptr;
        ++allocations;
        void* moved = std::realloc(block, size);
        live.erase(block);
        live.insert(moved);
        return moved;
    }
};

// Fresh counts, the counting hooks installed for every kind of block.
inline void InstallCountingHooks()
{
    CountingHooks::live.clear();
    CountingHooks::allocations = 0;
    CountingHooks::failFrom = -1;
    const NavAllocHooks hooks = {&CountingHooks::Allocate, &CountingHooks::Free, &CountingHooks::Allocate, &CountingHooks::Free,
        &CountingHooks::Reallocate};
    SetNavAllocHooks(&hooks);
}

class NavMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallCountingHooks();
        m_Mesh = createNavMesh();
        ASSERT_NE(m_Mesh, nullptr);
        ASSERT_EQ(m_Mesh->setup({4.0f, 2.0f, 0.5f, 0.4f, 1.0f}), NavStatusSucceeded);
    }
    void TearDown() override
    {
        destroyNavMesh(m_Mesh);
        EXPECT_TRUE(CountingHooks::live.empty()) << "the mesh left blocks behind";
        SetNavAllocHooks(nullptr);
    }

    NavStatus Insert(std::vector<uint8_t>& blob, int32_t surfaceId, PolyRef* outRef = nullptr)
    {
        return m_Mesh->insertTile(blob.data(), int32_t(blob.size()), 0, surfaceId, outRef);
    }

    dtNavMesh* m_Mesh = nullptr;
};
