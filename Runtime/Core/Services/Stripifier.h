#pragma once
// Turns a triangle list into triangle strips that keep every triangle's winding. Strips grow
// greedily: from an unused triangle (tried in each of its three rotations) the strip takes, at
// every step, an unused triangle across its last edge whose winding fits the step's parity.
// Strips are not stitched together, so a list that the walk cannot cover in one run yields
// several strips.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

struct StripifierResult
{
    int32_t stripCount = 0;
    dynamic_array<int32_t> stripLengths = dynamic_array<int32_t>(kMemGeometry);
    // The strips' indices one after the other.
    dynamic_array<uint32_t> indices = dynamic_array<uint32_t>(kMemGeometry);
};

class Stripifier
{
public:
    // Builds the adjacency of triangleCount triangles (three indices each). False for a negative
    // count, a null list with triangles, a negative index or when memory runs out; the stripifier
    // then holds nothing.
    bool Init(int32_t triangleCount, const int32_t* indices);
    // False when not initialised.
    bool Compute(StripifierResult& result) const;

private:
    struct DirectedEdge
    {
        uint64_t key;
        int32_t triangle;
    };

    static uint64_t EdgeKey(uint32_t from, uint32_t to) { return (uint64_t(from) << 32) | to; }
    // The unused triangle holding the directed edge from -> to, or -1; its third vertex in third.
    int32_t FindUnusedAcross(uint32_t from, uint32_t to, const dynamic_array<uint8_t>& used, uint32_t& third) const;
    // Appends to strip (which holds its first triangle) every triangle the walk takes, marking each
    // used and recording it in taken.
    bool Extend(dynamic_array<uint32_t>& strip, dynamic_array<uint8_t>& used, dynamic_array<int32_t>& taken) const;

    bool m_Initialized = false;
    dynamic_array<uint32_t> m_Triangles = dynamic_array<uint32_t>(kMemGeometry);
    // Every triangle's three directed edges, sorted by key.
    dynamic_array<DirectedEdge> m_Edges{kMemGeometry};
};
