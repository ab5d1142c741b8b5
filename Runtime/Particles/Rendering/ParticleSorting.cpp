/*
 * Puts a system's particles in draw order inside their own buffer, without a second copy of it.
 * SortParticles has ComputeKeys fill one pair per particle, sorts the pairs by descending key,
 * then reuses the key field for destinations and swaps the particles home. The modes differ only
 * in how keys are made, so one integer comparison serves them all.
 */
#include "Runtime/Particles/Rendering/ParticleSorting.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
struct SortPair
{
    uint32_t index;
    // The key's bit pattern; after sorting, the particle's destination.
    uint32_t key;
};

// Pair arrays below this size live on the stack.
constexpr size_t kStackSortBytes = 2000;
// 1999 / 8 = 249 pairs, so a system of 250 particles already takes the heap.
constexpr size_t kStackSortPairs = (kStackSortBytes - 1) / sizeof(SortPair);

// Read as unsigned, floats of one sign order by magnitude: -5 gives larger bits than -3, and 90
// larger than 10.
uint32_t KeyBits(float key)
{
    return std::bit_cast<uint32_t>(key);
}

void ComputeKeys(const ParticleBuffer& buffer, uint16_t sortMode, const Matrix4x4f& particleToCamera, SortPair* pairs)
{
    const size_t count = buffer.GetParticleCount();
    if (sortMode == kParticleSortByDistance)
    {
        // Points in front of the camera have negative depth along this axis, so the farthest gets
        // the largest bits. std::min turns the positive depths behind it into the tiny negative
        // limit, whose sign bit is still set but whose magnitude sorts last.
        const Vector3f forward = NormalizeSafe(Vector3f(particleToCamera[2], particleToCamera[6], particleToCamera[10]));
        Matrix4x4f cameraToParticle;
        InvertAffineMatrix(particleToCamera, cameraToParticle);
        const Vector3f eye = cameraToParticle.GetPosition();
        for (size_t i = 0; i < count; ++i)
            pairs[i] = {uint32_t(i),
                        KeyBits(std::min(Dot(forward, buffer.position[i] - eye), kParticleBehindCameraSortKey))};
        return;
    }
    const bool oldestOnTop = sortMode == kParticleSortOldestOnTop;
    for (size_t i = 0; i < count; ++i)
    {
        const float age = buffer.agePercent[i];
        // With the oldest on top, ages 90, 10 and 50 give keys 10, 90 and 50, so age 90 is drawn
        // last, over the others.
        pairs[i] = {uint32_t(i), KeyBits(oldestOnTop ? 100.0f - age : age)};
    }
}
} // namespace

void SortParticles(ParticleBuffer& buffer, uint16_t sortMode, const Matrix4x4f& particleToCamera)
{
    const size_t count = buffer.GetParticleCount();
    if (count < 2 || sortMode < kParticleSortByDistance || sortMode > kParticleSortYoungestOnTop)
        return;
    SortPair stackPairs[kStackSortPairs];
    dynamic_array<SortPair> heapPairs(kMemTempAlloc);
    SortPair* pairs = stackPairs;
    if (count > kStackSortPairs)
    {
        heapPairs.resize(count);
        pairs = heapPairs.data();
    }
    ComputeKeys(buffer, sortMode, particleToCamera, pairs);
    std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key > b.key; });
    // Position j is to hold particle pairs[j].index: each particle's destination, then a walk of
    // every cycle of the permutation.
    for (size_t j = 0; j < count; ++j)
        pairs[pairs[j].index].key = uint32_t(j);
    for (size_t i = 0; i < count; ++i)
    {
        // Each swap brings one particle to its final place. Sorted indices 2, 3, 0, 1 give
        // destinations 2, 3, 0, 1: slot 0 swaps with 2, slot 1 with 3, and slots 2 and 3 are then
        // already right.
        while (pairs[i].key != i)
        {
            const uint32_t destination = pairs[i].key;
            buffer.SwapParticles(i, destination);
            std::swap(pairs[i].key, pairs[destination].key);
        }
    }
}
