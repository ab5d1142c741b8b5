/*
 * Checks the pool's size rounding, chunk growth, reuse order and teardown by comparing returned
 * addresses and counters with values worked out by hand. Each test builds its own pools, so no
 * pool state passes from one test to the next. The expected addresses pin down two orders: fresh
 * blocks ascend within a chunk, and freed blocks come back last in, first out.
 */
#include "Runtime/Core/Memory/MemoryPool.h"

#include <gtest/gtest.h>

#include "Testing/LogCapture.h"

TEST(MemoryPool, SmallBlocksAreRaisedToEightBytesAndLargerRequestsAreRefused)
{
    MemoryPool pool(false, "test", 3, 4096, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8);
    LogCapture log;
    EXPECT_NE(pool.Allocate(8), nullptr);
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_EQ(pool.Allocate(9), nullptr);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].message, "requested larger amount than block size! requested: 9, blocksize: 8");
    EXPECT_EQ(log.GetMessages()[0].type, kLogTypeError);
}

TEST(MemoryPool, ChunkSizeIsRoundedToPagesAndNeverBelowTheBlockSize)
{
    struct Case
    {
        int32_t blockSize, chunkSize, expectedChunkSize, expectedBlocksPerChunk;
    };
    // Worked values: 4096 / 24 gives 170 blocks with 16 bytes left over; 4097 rounds up to two
    // 4096-byte pages, and 8192 / 24 gives 341. A 5000-byte block cannot fit the requested 100
    // bytes, so the chunk becomes 8192 and holds one block.
    const Case cases[] = {{24, 4096, 4096, 170}, {24, 4097, 8192, 341}, {16, 0x8000, 0x8000, 2048},
                          {5000, 100, 8192, 1}};
    for (const Case& c : cases)
    {
        MemoryPool pool(true, "test", c.blockSize, c.chunkSize, kMemPoolAlloc);
        EXPECT_EQ(pool.GetChunkSize(), c.expectedChunkSize) << c.blockSize << " " << c.chunkSize;
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.expectedBlocksPerChunk) << c.blockSize << " " << c.chunkSize;
    }
}

TEST(MemoryPool, TheBlockAfterAFullChunkAddsASecondChunk)
{
    MemoryPool pool(false, "EventManager", 24, 4096, kMemPoolAlloc, 16);
    char* previous = nullptr;
    // 170 blocks of 24 bytes take 4080 of the 4096 bytes, so this loop exactly exhausts the first
    // chunk and the next request has to add another.
    for (int i = 0; i < 170; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        if (previous)
        {
            EXPECT_EQ(block, previous + 24); // fresh blocks come in address order
        }
        previous = block;
    }
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
}

TEST(MemoryPool, LastFreedIsFirstReused)
{
    MemoryPool pool(false, "test", 16, 4096, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(c);
    // Freeing null must leave the reuse order alone: the next allocation is still expected to
    // return c.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, BlocksOfUnalignedSizeHoldTheirLinks)
{
    MemoryPool pool(false, "test", 13, 4096, kMemPoolAlloc);
    // At most 315 blocks of 13 bytes fit in 4096, so 400 blocks span more than one chunk and the
    // links also have to lead from chunk to chunk.
    void* blocks[400];
    for (void*& block : blocks)
        block = pool.Allocate();
    for (void* block : blocks)
        pool.Deallocate(block);
    EXPECT_EQ(pool.Allocate(), blocks[399]);
}

TEST(MemoryPool, DeallocateAllEmptiesThePool)
{
    MemoryPool pool(false, "test", 64, 4096, kMemPoolAlloc);
    // A chunk holds 4096 / 64 = 64 blocks, so 100 allocations fill one chunk and put 36 blocks in
    // a second.
    for (int i = 0; i < 100; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(MemoryPoolRegistry, DestroysTheRegisteredPools)
{
    MemoryPoolRegistry registry;
    for (int i = 0; i < 3; ++i)
    {
        MemoryPool* pool = KV_NEW(MemoryPool, kMemPoolAlloc, true, kRegisteredPoolName, 32, kRegisteredPoolChunkSize,
                                  kMemPoolAlloc, 16);
        pool->Allocate();
        registry.Register(pool);
    }
    EXPECT_EQ(registry.GetCount(), 3u);
    // The registry's destructor frees the pools and their chunks; the sanitizer runs would
    // report any of them left behind.
}
