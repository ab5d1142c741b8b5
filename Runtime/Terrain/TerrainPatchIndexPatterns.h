#pragma once
// The 16 index patterns a terrain patch (17 x 17 vertices, vertex 17 x + z) is drawn with, one
// per edge mask: bit 0 the x = 0 side, bit 1 x = 16, bit 2 z = 16, bit 3 z = 0. A set bit keeps
// the side's 17 vertices (its neighbour is as fine or absent); a clear bit stitches it to a
// coarser neighbour, leaving out its odd vertices. Each pattern is built on its first request
// and shared by every terrain until the terrain module shuts down. Main thread only.
#include <cstdint>

enum class PatchIndexTopology : int32_t
{
    kStrip,
    // A mask whose triangles the strip builder cannot walk as one strip keeps them as a list.
    kTriangles,
};

struct TerrainPatchIndexPattern
{
    const uint16_t* indices = nullptr;
    int32_t indexCount = 0;
    PatchIndexTopology topology = PatchIndexTopology::kStrip;
};

constexpr int32_t kPatchIndexListCapacity = 1734;

// The stored pattern of the mask (its low four bits); empty outside the module's lifetime.
TerrainPatchIndexPattern GetPatchIndexPattern(int32_t mask);
// The triangle list of a mask, every triangle with the same winding: the stitched sides, their
// corners, then the interior quads. Answers the index count (at most the capacity).
int32_t BuildPatchIndexList(int32_t mask, int32_t (&indices)[kPatchIndexListCapacity]);

// The terrain module's start-up and shutdown: the table made, and freed with every pattern.
void InitializePatchIndexPatterns();
void CleanupPatchIndexPatterns();
