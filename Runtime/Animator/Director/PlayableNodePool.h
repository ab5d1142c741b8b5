#pragma once
// The port storage of playables, pooled in five size classes (inputs and outputs reserved for 4,
// 8, 16, 32 or 64 entries), so graphs built and cleared every frame reuse their memory. A class
// whose free stack ran dry doubles its population once a frame (Replenish, main thread, at the
// director's frame start); Acquire, Release and Grow may run on any thread (lock-free stacks,
// atomic counts).
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/AtomicStack.h"

class Playable;

// One port: an input's weight and child, or an output's parent (weight 0), or nothing.
struct PlayableConnection
{
    float weight = 0.0f;
    Playable* target = nullptr;
};

// The link word comes first, for the free stack.
struct PlayableNode : AtomicNode
{
    explicit PlayableNode(int32_t sizeClass);

    dynamic_array<PlayableConnection> inputs{kMemDynamicArray};
    dynamic_array<PlayableConnection> outputs{kMemDynamicArray};
    int32_t sizeClass = 0;
};

class PlayableNodePool
{
public:
    static constexpr int32_t kSizeClassCount = 5;
    static constexpr size_t CapacityOf(int32_t sizeClass) { return size_t(4) << sizeClass; }

    PlayableNodePool() = default;
    PlayableNodePool(const PlayableNodePool&) = delete;
    PlayableNodePool& operator=(const PlayableNodePool&) = delete;
    // Frees the free nodes; nodes still in use are their playables'.
    ~PlayableNodePool();

    // A node of the class with empty ports, from the free stack or made new.
    PlayableNode* Acquire(int32_t sizeClass);
    // Back onto its class's free stack, its memory kept.
    void Release(PlayableNode* node);
    // The node with room for more ports: at the top class the same node with twice the capacity;
    // below it a node of the next class holding the same entries (the old one released).
    PlayableNode* Grow(PlayableNode* node);
    // When a free stack ran dry since the last call: every used class without free nodes gets as
    // many new ones as it made so far.
    void Replenish();

    int32_t GetCreatedCount(int32_t sizeClass) const { return m_Created[sizeClass].load(std::memory_order_relaxed); }
    int32_t GetInUseCount(int32_t sizeClass) const { return m_InUse[sizeClass].load(std::memory_order_relaxed); }

private:
    PlayableNode* CreateNode(int32_t sizeClass);

    float m_GrowthFactor = 1.0f;
    std::atomic<int32_t> m_Grew{0};
    std::atomic<int32_t> m_Created[kSizeClassCount] = {};
    std::atomic<int32_t> m_InUse[kSizeClassCount] = {};
    AtomicStack m_Free[kSizeClassCount];
};

PlayableNodePool& GetPlayableNodePool();
