/*
 * Turns an edge mask into the triangles of one terrain patch and keeps the result for later
 * requests. BuildPatchIndexList writes the stitched sides, then the corners that join them, then
 * plain quads for what is left, so that the three kinds together tile the square without overlap.
 * GetPatchIndexPattern looks in a shared table and, on the first request for a mask, runs that
 * list through the strip builder. The table exists only between InitializePatchIndexPatterns and
 * CleanupPatchIndexPatterns, and the index pointers handed out lead into it, so they end with it.
 */
#include "Runtime/Terrain/TerrainPatchIndexPatterns.h"

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Strips/Striper.h"

namespace
{
// The values are the mask's bits in the order of TerrainRenderer's directions, whose GetEdgeMask
// sets 1 << direction; the two must change together.
enum PatchSide : int32_t
{
    kSideLowX = 1,
    kSideHighX = 2,
    kSideHighZ = 4,
    kSideLowZ = 8,
};

struct StoredPattern
{
    bool built = false;
    PatchIndexTopology topology = PatchIndexTopology::kStrip;
    dynamic_array<uint16_t> indices = dynamic_array<uint16_t>(kMemVertexData);
};

struct PatternTable
{
    StoredPattern patterns[16];
};

PatternTable* s_Table = nullptr;

class PatchListBuilder
{
public:
    explicit PatchListBuilder(int32_t (&indices)[kPatchIndexListCapacity]) : m_Indices(indices) {}

    // Points are (x, z) pairs.
    void Triangle(int32_t ax, int32_t az, int32_t bx, int32_t bz, int32_t cx, int32_t cz)
    {
        // The capacity is not checked here: the largest list, that of mask 15, is 512 triangles or
        // 1536 indices, under the 1734 allowed.
        m_Indices[m_Count++] = 17 * ax + az;
        m_Indices[m_Count++] = 17 * bx + bz;
        m_Indices[m_Count++] = 17 * cx + cz;
    }
    int32_t Count() const { return m_Count; }

private:
    int32_t (&m_Indices)[kPatchIndexListCapacity];
    int32_t m_Count = 0;
};

// Fills the row of cells along a side from 2 to 14; its ends belong to AddStitchedCorner. Each
// two-cell span takes three triangles instead of four. For the x = 0 side and k = 1 they join (0,
// 2) straight to (0, 4) and meet at (1, 3), so (0, 3) is never used.
void AddStitchedSide(PatchListBuilder& out, int32_t side)
{
    for (int32_t k = 1; k <= 6; ++k)
    {
        const int32_t a = 2 * k;
        const int32_t m = 2 * k + 1;
        const int32_t b = 2 * k + 2;
        switch (side)
        {
        case kSideLowX:
            out.Triangle(1, a, 0, a, 1, m);
            out.Triangle(0, a, 0, b, 1, m);
            out.Triangle(0, b, 1, b, 1, m);
            break;
        case kSideHighX:
            out.Triangle(15, a, 15, m, 16, a);
            out.Triangle(16, a, 15, m, 16, b);
            out.Triangle(16, b, 15, m, 15, b);
            break;
        case kSideHighZ:
            out.Triangle(a, 16, m, 15, a, 15);
            out.Triangle(m, 15, a, 16, b, 16);
            out.Triangle(b, 16, b, 15, m, 15);
            break;
        default:
            out.Triangle(a, 0, a, 1, m, 1);
            out.Triangle(m, 1, b, 0, a, 0);
            out.Triangle(b, 0, m, 1, b, 1);
            break;
        }
    }
}

// The corner between a side along x (x = 0 or 16) and one along z (z = 0 or 16), by which of
// them is stitched.
void AddStitchedCorner(PatchListBuilder& out, bool highX, bool highZ, bool stitchX, bool stitchZ)
{
    // Each case fills only the border cells at its corner that neither the side rows nor the
    // interior quads reach: three cells with four triangles when both sides are stitched, two
    // cells with three triangles when one is. The last branch of each case takes stitchZ as given,
    // so at least one flag must be set.
    if (!highX && highZ)
    {
        if (stitchX && stitchZ)
        {
            out.Triangle(0, 14, 1, 15, 1, 14);
            out.Triangle(1, 15, 2, 16, 2, 15);
            out.Triangle(0, 16, 1, 15, 0, 14);
            out.Triangle(2, 16, 1, 15, 0, 16);
        }
        else if (stitchX)
        {
            out.Triangle(1, 15, 1, 14, 0, 14);
            out.Triangle(0, 16, 1, 15, 0, 14);
            out.Triangle(1, 15, 0, 16, 1, 16);
        }
        else
        {
            out.Triangle(0, 16, 1, 15, 0, 15);
            out.Triangle(1, 15, 2, 16, 2, 15);
            out.Triangle(2, 16, 1, 15, 0, 16);
        }
    }
    else if (highX && highZ)
    {
        if (stitchX && stitchZ)
        {
            out.Triangle(15, 15, 16, 14, 15, 14);
            out.Triangle(14, 16, 15, 15, 14, 15);
            out.Triangle(15, 15, 16, 16, 16, 14);
            out.Triangle(15, 15, 14, 16, 16, 16);
        }
        else if (stitchX)
        {
            out.Triangle(15, 14, 15, 15, 16, 14);
            out.Triangle(15, 15, 16, 16, 16, 14);
            out.Triangle(16, 16, 15, 15, 15, 16);
        }
        else
        {
            out.Triangle(15, 15, 16, 16, 16, 15);
            out.Triangle(14, 16, 15, 15, 14, 15);
            out.Triangle(15, 15, 14, 16, 16, 16);
        }
    }
    else if (!highX && !highZ)
    {
        if (stitchX && stitchZ)
        {
            out.Triangle(1, 1, 0, 2, 1, 2);
            out.Triangle(2, 0, 1, 1, 2, 1);
            out.Triangle(1, 1, 0, 0, 0, 2);
            out.Triangle(1, 1, 2, 0, 0, 0);
        }
        else if (stitchX)
        {
            out.Triangle(1, 2, 1, 1, 0, 2);
            out.Triangle(1, 1, 0, 0, 0, 2);
            out.Triangle(0, 0, 1, 1, 1, 0);
        }
        else
        {
            out.Triangle(1, 1, 0, 0, 0, 1);
            out.Triangle(2, 0, 1, 1, 2, 1);
            out.Triangle(1, 1, 2, 0, 0, 0);
        }
    }
    else
    {
        if (stitchX && stitchZ)
        {
            out.Triangle(16, 2, 15, 1, 15, 2);
            out.Triangle(15, 1, 14, 0, 14, 1);
            out.Triangle(16, 0, 15, 1, 16, 2);
            out.Triangle(14, 0, 15, 1, 16, 0);
        }
        else if (stitchX)
        {
            out.Triangle(15, 1, 15, 2, 16, 2);
            out.Triangle(16, 0, 15, 1, 16, 2);
            out.Triangle(15, 1, 16, 0, 15, 0);
        }
        else
        {
            out.Triangle(16, 0, 15, 1, 16, 1);
            out.Triangle(15, 1, 14, 0, 14, 1);
            out.Triangle(14, 0, 15, 1, 16, 0);
        }
    }
}

// Both triangles share the diagonal from (x, z) to (x + 1, z + 1) and turn the same way as the
// stitched ones.
void AddPatchQuad(PatchListBuilder& out, int32_t x, int32_t z)
{
    out.Triangle(x, z, x, z + 1, x + 1, z + 1);
    out.Triangle(x, z, x + 1, z + 1, x + 1, z);
}

void BuildPattern(int32_t mask, StoredPattern& pattern)
{
    int32_t list[kPatchIndexListCapacity];
    const int32_t count = BuildPatchIndexList(mask, list);
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    const bool oneStrip = TrianglesToSingleStrip(list, size_t(count), strip);
    pattern.topology = oneStrip ? PatchIndexTopology::kStrip : PatchIndexTopology::kTriangles;
    pattern.indices.clear();
    // The largest vertex index is 17 * 16 + 16 = 288, so narrowing to 16 bits loses nothing.
    if (oneStrip)
        for (const uint32_t index : strip)
            pattern.indices.push_back(uint16_t(index));
    else
        for (int32_t i = 0; i < count; ++i)
            pattern.indices.push_back(uint16_t(list[i]));
    pattern.built = true;
}
} // namespace

int32_t BuildPatchIndexList(int32_t mask, int32_t (&indices)[kPatchIndexListCapacity])
{
    PatchListBuilder out(indices);
    const bool stitchLowX = (mask & kSideLowX) == 0;
    const bool stitchHighX = (mask & kSideHighX) == 0;
    const bool stitchHighZ = (mask & kSideHighZ) == 0;
    const bool stitchLowZ = (mask & kSideLowZ) == 0;
    for (const int32_t side : {kSideLowX, kSideHighX, kSideHighZ, kSideLowZ})
        if ((mask & side) == 0)
            AddStitchedSide(out, side);
    // A corner is needed as soon as one of its two sides is stitched; with neither, the interior
    // quads reach into it.
    if (stitchLowX || stitchHighZ)
        AddStitchedCorner(out, false, true, stitchLowX, stitchHighZ);
    if (stitchHighX || stitchHighZ)
        AddStitchedCorner(out, true, true, stitchHighX, stitchHighZ);
    if (stitchLowX || stitchLowZ)
        AddStitchedCorner(out, false, false, stitchLowX, stitchLowZ);
    if (stitchHighX || stitchLowZ)
        AddStitchedCorner(out, true, false, stitchHighX, stitchLowZ);
    // A stitched side gives up its outer row of cells here. Mask 15 runs 0 to 15 both ways, 256
    // quads; mask 0 runs 1 to 14, 196 quads or 392 triangles, which with 72 from the sides and 16
    // from the corners makes 480.
    for (int32_t z = stitchLowZ ? 1 : 0; z <= (stitchHighZ ? 14 : 15); ++z)
        for (int32_t x = stitchLowX ? 1 : 0; x <= (stitchHighX ? 14 : 15); ++x)
            AddPatchQuad(out, x, z);
    return out.Count();
}

TerrainPatchIndexPattern GetPatchIndexPattern(int32_t mask)
{
    if (!s_Table)
        return {};
    StoredPattern& pattern = s_Table->patterns[mask & 15];
    if (!pattern.built)
        BuildPattern(mask & 15, pattern);
    return {pattern.indices.data(), int32_t(pattern.indices.size()), pattern.topology};
}

void InitializePatchIndexPatterns()
{
    // A second call keeps the table, and with it the patterns already handed out.
    if (!s_Table)
        s_Table = KV_NEW(PatternTable, kMemDefault);
}

void CleanupPatchIndexPatterns()
{
    KV_DELETE(s_Table, kMemDefault);
    // Null makes later requests answer empty and lets the next start-up make a new table.
    s_Table = nullptr;
}
