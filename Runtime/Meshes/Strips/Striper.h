#pragma once
// Triangle lists to one triangle strip: the faces' edge adjacency, strips grown greedily from the
// least connected faces with every strip's winding kept, and all strips joined with repeated
// vertices into one. RadixSorter is the integer sort behind the adjacency and the face order;
// BlockList collects the output values.
//
// A triangle list to one strip (Striper: edge adjacency from three radix sorts, strips grown from
// the least connected faces over each start edge with their winding fixed, joined with repeated
// vertices), RadixSorter (stable, signed or unsigned 32-bit keys, passes of a constant byte
// skipped, input sorted in the kept order returned at once; another count restarts from identity
// ranks) and BlockList. The benchmark sorts a million random keys beside std::stable_sort and
// sorted keys. TrianglesToSingleStrip is its user: an int32 list to one strip (negative indices
// refused, triangles with a repeated corner left out), false unless exactly one strip comes out; it
// is the engine's one strip builder.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"

// A stable least-significant-byte radix sort on 32-bit keys that yields ranks: value indices in
// ascending value order. A sorter keeps its order between sorts of the same count, so sorting by
// several keys in turn orders by the last one, then the ones before it.
class RadixSorter
{
public:
    // Counts differing from the previous sort's restart from identity ranks.
    RadixSorter& Sort(const uint32_t* values, uint32_t count, bool isSigned);
    const uint32_t* GetRanks() const { return m_Ranks.get(); }

private:
    uint32_t m_Histograms[4][256];
    uint32_t m_Offsets[256];
    uint32_t m_Size = 0;
    std::unique_ptr<uint32_t[]> m_Ranks;
    std::unique_ptr<uint32_t[]> m_Ranks2;
};

// 32-bit values collected in blocks that double in size, first 4096 bytes; Collapse copies them
// into one buffer that lives until the next collapse or the list's end.
class BlockList
{
public:
    void Store(uint32_t value);
    // Null when nothing was stored.
    const uint32_t* Collapse();

private:
    struct Block
    {
        std::unique_ptr<uint32_t[]> data;
        size_t capacity = 0;
        size_t used = 0;
    };
    std::vector<Block> m_Blocks;
    std::unique_ptr<uint32_t[]> m_Collapsed;
};

class StripAdjacency
{
public:
    static constexpr uint32_t kNoLink = 0xFFFFFFFFu;
    static constexpr uint8_t kNoEdge = 255;

    // Corners in the list's winding; link e is the face across edge e (0 = c0 c1, 1 = c0 c2,
    // 2 = c1 c2): the face index in the low 30 bits and that face's edge number in the top 2.
    struct Face
    {
        uint32_t c[3];
        uint32_t links[3];
    };

    // False when an edge is shared by three or more faces.
    bool Init(const uint32_t* indices32, const uint16_t* indices16, uint32_t faceCount);

    uint32_t OppositeVertex(uint32_t face, uint32_t a, uint32_t b) const;
    uint8_t FindEdge(uint32_t face, uint32_t a, uint32_t b) const;
    // The edge running a to b (b to a when reverse) in the face's winding, kNoEdge when none.
    uint8_t FindDirectedEdge(uint32_t face, uint32_t a, uint32_t b, bool reverse) const;

    std::vector<Face> faces;

private:
    struct Edge
    {
        uint32_t ref0, ref1, face;
    };
    void AddTriangle(uint32_t c0, uint32_t c1, uint32_t c2);
    bool CreateDatabase();
    bool UpdateLink(uint32_t f0, uint32_t f1, uint32_t a, uint32_t b);

    std::vector<Edge> m_Edges;
};

// Strip count, lengths and the strips' vertex runs one after another; after joining one strip.
// The buffers belong to the Striper.
struct StripResult
{
    uint32_t stripCount = 0;
    const uint32_t* lengths = nullptr;
    const uint32_t* runs = nullptr;
};

class Striper
{
public:
    // The 16-bit indices are used when given. False for an edge of three or more faces.
    bool Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16 = nullptr);
    // False without adjacency; otherwise one joined strip.
    bool Compute(StripResult& result);
    void FreeUsedRam();

private:
    uint32_t ComputeBestStrip(uint32_t face);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                        std::vector<uint8_t>& tags, int parity) const;
    void ConnectAllStrips(StripResult& result);

    std::unique_ptr<StripAdjacency> m_Adjacency;
    std::vector<uint8_t> m_Tags;
    uint32_t m_StripCount = 0;
    std::unique_ptr<BlockList> m_Lengths;
    std::unique_ptr<BlockList> m_Runs;
    uint32_t m_JoinedLength = 0;
    std::unique_ptr<BlockList> m_Joined;
};

// The strips' one user: indexCount / 3 triangles (a trailing part of one ignored) to one strip
// that holds each of them once with its winding; a triangle with a repeated corner draws nothing
// and is left out. The strip array is emptied first (its capacity stays) and stays empty on
// false: no triangle to strip, a negative index, or an edge of three or more triangles. On true
// its capacity is exactly the strip's length.
bool TrianglesToSingleStrip(const int32_t* indices, size_t indexCount, dynamic_array<uint32_t>& strip);
