/*
 * Turns an indexed triangle list into one triangle strip that keeps each triangle's winding.
 * Triangle edges are sorted so that equal ones lie side by side, and faces meeting at an edge are
 * linked to each other. Strips then grow greedily over those links, starting from faces with few
 * neighbours, and a tag per face keeps it from being used twice. The finished strips are joined
 * with repeated vertices. Striper needs a successful Init before Compute, and the pointers Compute
 * hands out refer to storage the Striper owns, so they must be copied before it is destroyed,
 * freed or run again.
 */
#include "Runtime/Meshes/Strips/Striper.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
constexpr size_t kFirstBlockValues = 4096 / sizeof(uint32_t);
// Low 30 bits of a link word. Edge numbers stop at 2, so the top two bits are never both set and
// no packed link can equal kNoLink.
constexpr uint32_t kFaceMask = 0x3FFFFFFFu;
} // namespace

// One counting pass per byte, lowest first, moving ranks and leaving the values untouched. Each
// pass is stable, so the order left by lower bytes, or by an earlier sort of the same count,
// survives among equal bytes.
RadixSorter& RadixSorter::Sort(const uint32_t* values, uint32_t n, bool isSigned)
{
    if (n != m_Size)
    {
        m_Ranks = std::make_unique_for_overwrite<uint32_t[]>(n);
        m_Ranks2 = std::make_unique_for_overwrite<uint32_t[]>(n);
        std::iota(m_Ranks.get(), m_Ranks.get() + n, 0u);
        m_Size = n;
    }
    // Input already in the current order returns before any counting.
    bool sorted = true;
    for (uint32_t i = 1; i < n && sorted; ++i)
    {
        // Compared through the ranks, not in array order: in a chained sort the question is
        // whether the kept order already suits the new key.
        const uint32_t previous = values[m_Ranks[i - 1]], current = values[m_Ranks[i]];
        sorted = isSigned ? int32_t(current) >= int32_t(previous) : current >= previous;
    }
    // Counts of 0 and 1 always leave here, so the code below can read values[0].
    if (sorted)
        return *this;
    std::memset(m_Histograms, 0, sizeof(m_Histograms));
    for (uint32_t i = 0; i < n; ++i)
    {
        // Byte counts don't depend on the order of the values, so one sweep serves all four
        // passes.
        const uint32_t value = values[i];
        for (int j = 0; j < 4; ++j)
            ++m_Histograms[j][(value >> (8 * j)) & 0xFF];
    }
    uint32_t negatives = 0;
    if (isSigned)
        for (int k = 128; k < 256; ++k)
            negatives += m_Histograms[3][k];
    for (int j = 0; j < 4; ++j)
    {
        const uint32_t* count = m_Histograms[j];
        // If the first value's byte accounts for all n values, the pass would change nothing.
        if (count[(values[0] >> (8 * j)) & 0xFF] == n)
            continue;
        if (isSigned && j == 3)
        {
            // In the top byte, 128 to 255 mean negative, so those buckets go first and the others
            // start after them. For the keys 3, -1, 2 there is one negative: -1 goes to slot 0,
            // while 3 and 2 share bucket 0, which starts at slot 1.
            m_Offsets[0] = negatives;
            for (int k = 1; k < 128; ++k)
                m_Offsets[k] = m_Offsets[k - 1] + count[k - 1];
            m_Offsets[128] = 0;
            for (int k = 129; k < 256; ++k)
                m_Offsets[k] = m_Offsets[k - 1] + count[k - 1];
        }
        else
        {
            m_Offsets[0] = 0;
            for (int k = 1; k < 256; ++k)
                m_Offsets[k] = m_Offsets[k - 1] + count[k - 1];
        }
        // Walking the values in their current rank order is what makes the pass stable.
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[m_Offsets[(values[rank] >> (8 * j)) & 0xFF]++] = rank;
        }
        // The newest order is kept in m_Ranks, so a skipped pass needs no copy and the next one
        // reads the right buffer.
        m_Ranks.swap(m_Ranks2);
    }
    return *this;
}

// A full block is followed by one twice its size, 1024 values and then 2048, so stored values are
// never moved.
void BlockList::Store(uint32_t value)
{
    if (m_Blocks.empty() || m_Blocks.back().used == m_Blocks.back().capacity)
    {
        const size_t capacity = m_Blocks.empty() ? kFirstBlockValues : m_Blocks.back().capacity * 2;
        m_Blocks.push_back(Block{std::make_unique<uint32_t[]>(capacity), capacity, 0});
    }
    Block& block = m_Blocks.back();
    block.data[block.used++] = value;
}

// The blocks stay as they are, so later values can be added and a new collapse returns all of
// them. The pointer from the previous collapse dies here, even when the result is null.
const uint32_t* BlockList::Collapse()
{
    m_Collapsed.reset();
    size_t total = 0;
    for (const Block& block : m_Blocks)
        total += block.used;
    if (total == 0)
        return nullptr;
    m_Collapsed = std::make_unique<uint32_t[]>(total);
    size_t at = 0;
    for (const Block& block : m_Blocks)
    {
        std::copy_n(block.data.get(), block.used, m_Collapsed.get() + at);
        at += block.used;
    }
    return m_Collapsed.get();
}

bool StripAdjacency::Init(const uint32_t* indices32, const uint16_t* indices16, uint32_t faceCount)
{
    faces.clear();
    faces.reserve(faceCount);
    m_Edges.clear();
    m_Edges.reserve(size_t(faceCount) * 3);
    // The size_t counter keeps 3 * f from wrapping at 32 bits for large face counts.
    for (size_t f = 0; f < faceCount; ++f)
    {
        if (indices16)
            AddTriangle(indices16[3 * f], indices16[3 * f + 1], indices16[3 * f + 2]);
        else
            AddTriangle(indices32[3 * f], indices32[3 * f + 1], indices32[3 * f + 2]);
    }
    return CreateDatabase();
}

void StripAdjacency::AddTriangle(uint32_t c0, uint32_t c1, uint32_t c2)
{
    const uint32_t face = uint32_t(faces.size());
    faces.push_back(Face{{c0, c1, c2}, {kNoLink, kNoLink, kNoLink}});
    // The smaller index goes first, so an edge compares equal whichever way its two faces run
    // along it.
    for (const auto& [a, b] : {std::pair(c0, c1), std::pair(c0, c2), std::pair(c1, c2)})
        m_Edges.push_back(Edge{std::min(a, b), std::max(a, b), face});
}

// Sorts the edges by ref1, then ref0, then face, which makes equal edges neighbours. A run of one
// is a border, a run of two gets linked, and a longer run fails the whole build.
bool StripAdjacency::CreateDatabase()
{
    const uint32_t n = uint32_t(m_Edges.size());
    std::vector<uint32_t> faceKeys(n), ref0(n), ref1(n);
    for (uint32_t i = 0; i < n; ++i)
        faceKeys[i] = m_Edges[i].face, ref0[i] = m_Edges[i].ref0, ref1[i] = m_Edges[i].ref1;
    RadixSorter sorter;
    // The least significant key is sorted first, because each later sort keeps the earlier order
    // among ties. All three have the same count, without which the ranks would restart.
    const uint32_t* order = sorter.Sort(faceKeys.data(), n, false).Sort(ref0.data(), n, false).Sort(ref1.data(), n, false).GetRanks();
    bool linked = true;
    for (uint32_t i = 0; i < n && linked;)
    {
        const Edge& first = m_Edges[order[i]];
        uint32_t end = i + 1;
        while (end < n && m_Edges[order[end]].ref0 == first.ref0 && m_Edges[order[end]].ref1 == first.ref1)
            ++end;
        if (end - i > 2)
            linked = false;
        else if (end - i == 2)
            linked = UpdateLink(first.face, m_Edges[order[i + 1]].face, first.ref0, first.ref1);
        i = end;
    }
    m_Edges.clear();
    m_Edges.shrink_to_fit();
    return linked;
}

bool StripAdjacency::UpdateLink(uint32_t f0, uint32_t f1, uint32_t a, uint32_t b)
{
    const uint8_t e0 = FindEdge(f0, a, b), e1 = FindEdge(f1, a, b);
    if (e0 == kNoEdge || e1 == kNoEdge)
        return false;
    // Each face stores the other one's index and edge number. With f1 = 5 and e1 = 2 the word is
    // 0x80000005.
    faces[f0].links[e0] = f1 | (uint32_t(e1) << 30);
    faces[f1].links[e1] = f0 | (uint32_t(e0) << 30);
    return true;
}

// The corner of the face that is not on edge a b, in either direction; kNoLink when the face has
// no such edge.
uint32_t StripAdjacency::OppositeVertex(uint32_t face, uint32_t a, uint32_t b) const
{
    const uint32_t* c = faces[face].c;
    const auto is = [&](uint32_t u, uint32_t w) { return (a == u && b == w) || (a == w && b == u); };
    if (is(c[0], c[1]))
        return c[2];
    if (is(c[0], c[2]))
        return c[1];
    if (is(c[1], c[2]))
        return c[0];
    return kNoLink;
}

uint8_t StripAdjacency::FindEdge(uint32_t face, uint32_t a, uint32_t b) const
{
    const uint32_t* c = faces[face].c;
    const auto is = [&](uint32_t u, uint32_t w) { return (a == u && b == w) || (a == w && b == u); };
    if (is(c[0], c[1]))
        return 0;
    if (is(c[0], c[2]))
        return 1;
    if (is(c[1], c[2]))
        return 2;
    return kNoEdge;
}

// The winding runs c0, c1, c2 and back to c0, so edge 1 is matched from c2 to c0 although its
// number stands for the pair c0 c2.
uint8_t StripAdjacency::FindDirectedEdge(uint32_t face, uint32_t a, uint32_t b, bool reverse) const
{
    const uint32_t* c = faces[face].c;
    const uint32_t u = reverse ? b : a, w = reverse ? a : b;
    if (u == c[0] && w == c[1])
        return 0;
    if (u == c[2] && w == c[0])
        return 1;
    if (u == c[1] && w == c[2])
        return 2;
    return kNoEdge;
}

bool Striper::Init(uint32_t faceCount, const uint32_t* indices32, const uint16_t* indices16)
{
    FreeUsedRam();
    m_Adjacency = std::make_unique<StripAdjacency>();
    if (!m_Adjacency->Init(indices32, indices16, faceCount))
    {
        // Dropping the half-linked adjacency makes a following Compute return false.
        m_Adjacency.reset();
        return false;
    }
    return true;
}

void Striper::FreeUsedRam()
{
    m_Joined.reset();
    m_Runs.reset();
    m_Lengths.reset();
    m_Tags.clear();
    m_Adjacency.reset();
    m_StripCount = 0;
    m_JoinedLength = 0;
}

bool Striper::Compute(StripResult& result)
{
    if (!m_Adjacency)
        return false;
    const uint32_t faceCount = uint32_t(m_Adjacency->faces.size());
    m_Lengths = std::make_unique<BlockList>();
    m_Runs = std::make_unique<BlockList>();
    m_Tags.assign(faceCount, 0);
    m_StripCount = 0;
    std::vector<uint32_t> linkCounts(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
        for (uint32_t link : m_Adjacency->faces[f].links)
            linkCounts[f] += link != StripAdjacency::kNoLink;
    RadixSorter sorter;
    // Faces with the fewest neighbours come first, as they are the easiest to leave isolated;
    // equal counts stay in list order.
    const uint32_t* order = sorter.Sort(linkCounts.data(), faceCount, true).GetRanks();
    uint32_t cursor = 0, total = 0;
    while (total < faceCount)
    {
        // Tags are never cleared during the loop, so the cursor only moves forward and the search
        // stays linear overall.
        while (cursor < faceCount && m_Tags[order[cursor]])
            ++cursor;
        if (cursor == faceCount)
            break;
        total += ComputeBestStrip(order[cursor]);
        ++m_StripCount;
    }
    m_Tags.clear();
    result.stripCount = m_StripCount;
    result.lengths = m_Lengths->Collapse();
    result.runs = m_Runs->Collapse();
    ConnectAllStrips(result);
    return true;
}

// Tries the three directed edges of the face as a start, growing each strip both ways, and keeps
// the longest; on a tie the earlier start wins. Only the winner's faces are tagged in m_Tags.
// Returns the number of faces used, not of vertices stored.
uint32_t Striper::ComputeBestStrip(uint32_t face)
{
    const uint32_t faceCount = uint32_t(m_Adjacency->faces.size());
    const uint32_t* c = m_Adjacency->faces[face].c;
    const uint32_t starts[3][2] = {{c[0], c[1]}, {c[2], c[0]}, {c[1], c[2]}};
    std::vector<uint32_t> bestStrip, bestFaces;
    uint32_t bestLength = 0, bestFirst = 0;
    for (const auto& start : starts)
    {
        std::vector<uint32_t> strip(faceCount + 5, StripAdjacency::kNoLink);
        std::vector<uint32_t> faces(faceCount + 2, StripAdjacency::kNoLink);
        // Each attempt marks its own copy, so a losing attempt claims no faces, while the two
        // directions of one attempt can't take the same face.
        std::vector<uint8_t> tags = m_Tags;
        const uint32_t first = TrackStrip(face, start[0], start[1], strip.data(), faces.data(), tags, 0);
        // A first run v0 v1 v2 ... is turned round to end in v2 v1 v0, so the second run can
        // continue past v0. It starts on the same face and rewrites those three vertices with the
        // same values, hence the 3 taken off the length.
        std::reverse(strip.begin(), strip.begin() + first);
        std::reverse(faces.begin(), faces.begin() + (first - 2));
        const uint32_t second = TrackStrip(face, strip[first - 3], strip[first - 2], strip.data() + first - 3,
                                           faces.data() + first - 3, tags, 1);
        const uint32_t length = first + second - 3;
        if (length > bestLength)
        {
            bestLength = length, bestFirst = first;
            bestStrip = std::move(strip);
            bestFaces = std::move(faces);
        }
    }
    for (uint32_t k = 0; k + 2 < bestLength; ++k)
        m_Tags[bestFaces[k]] = 1;
    // Taken before a vertex may be added below, since that one brings no face.
    const uint32_t used = bestLength - 2;
    uint32_t n = bestLength;
    bestStrip.resize(n);
    // The start face now sits at position first - 3, listed backwards. A strip flips every odd
    // position, so an even first puts it right and an odd first leaves the whole strip wound the
    // wrong way. Face 10 11 12 alone gives 12 11 10 with first = 3, and the swap makes it 12 10
    // 11, the original winding.
    if (bestFirst & 1)
    {
        if (n == 3 || n == 4)
            std::swap(bestStrip[1], bestStrip[2]);
        else
        {
            std::reverse(bestStrip.begin(), bestStrip.end());
            // Reversing an odd number of vertices flips the winding, but with an even number each
            // triangle also changes between odd and even position, which cancels it. Doubling the
            // first vertex shifts all positions by one and adds just an empty triangle.
            if ((n - bestFirst) & 1)
            {
                bestStrip.insert(bestStrip.begin(), bestStrip[0]);
                ++n;
            }
        }
    }
    for (uint32_t vertex : bestStrip)
        m_Runs->Store(vertex);
    m_Lengths->Store(n);
    return used;
}

// Walks from face to face across the edge of the two newest vertices until there is no link, the
// neighbour is taken or its winding doesn't fit. Writes vertices and faces, tags the faces in the
// caller's copy and returns the vertex count, which is two more than the faces.
uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                             std::vector<uint8_t>& tags, int parity) const
{
    strip[0] = oldest;
    strip[1] = middle;
    uint32_t length = 2, faceLength = 0;
    for (;;)
    {
        const uint32_t newest = m_Adjacency->OppositeVertex(face, oldest, middle);
        strip[length++] = newest;
        faces[faceLength++] = face;
        tags[face] = 1;
        const uint8_t edge = m_Adjacency->FindEdge(face, middle, newest);
        if (edge == StripAdjacency::kNoEdge)
            break;
        const uint32_t link = m_Adjacency->faces[face].links[edge];
        if (link == StripAdjacency::kNoLink)
            break;
        const uint32_t next = link & kFaceMask;
        // Neighbours of matching winding run along their shared edge in opposite directions, and
        // the strip's own direction alternates with each triangle, so the direction asked for
        // alternates with parity.
        if (tags[next] || m_Adjacency->FindDirectedEdge(next, middle, newest, parity == 0) == StripAdjacency::kNoEdge)
            break;
        parity = 1 - parity;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

// Repeats the last vertex of one strip and the first of the next, which yields only empty
// triangles between them. The separate strips are read through result, so its fields are replaced
// only at the end.
void Striper::ConnectAllStrips(StripResult& result)
{
    m_Joined = std::make_unique<BlockList>();
    m_JoinedLength = 0;
    const uint32_t* runs = result.runs;
    const uint32_t* previous = nullptr;
    uint32_t previousLength = 0;
    for (uint32_t i = 0; i < result.stripCount; ++i)
    {
        const uint32_t* strip = runs;
        uint32_t length = result.lengths[i];
        runs += length;
        if (i > 0)
        {
            const bool odd = m_JoinedLength & 1;
            m_Joined->Store(previous[previousLength - 1]);
            m_Joined->Store(strip[0]);
            m_JoinedLength += 2;
            // The next strip must start at an even position to keep its winding, so an odd length
            // needs one vertex more or less. A doubled first vertex can be dropped; otherwise the
            // first is stored again. Strips 2 0 1 and 5 3 4 become 2 0 1 1 5 5 5 3 4, the second
            // starting at index 6.
            if (odd)
            {
                if (strip[0] == strip[1])
                    ++strip, --length;
                else
                {
                    m_Joined->Store(strip[0]);
                    ++m_JoinedLength;
                }
            }
        }
        for (uint32_t k = 0; k < length; ++k)
            m_Joined->Store(strip[k]);
        m_JoinedLength += length;
        previous = strip;
        previousLength = length;
    }
    result.stripCount = 1;
    // Points at a member, so the length changes with the next Compute or FreeUsedRam.
    result.lengths = &m_JoinedLength;
    result.runs = m_Joined->Collapse();
}

bool TrianglesToSingleStrip(const int32_t* indices, size_t indexCount, dynamic_array<uint32_t>& strip)
{
    strip.clear();
    // A face's index shares its link word with an edge number in the top two bits.
    constexpr size_t kMaxFaces = kFaceMask;
    const size_t triangleCount = indexCount / 3;
    if (!indices || triangleCount == 0 || triangleCount > kMaxFaces)
        return false;
    std::vector<uint32_t> drawn;
    drawn.reserve(triangleCount * 3);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const int32_t* corner = indices + 3 * t;
        // Checked before the repeated-corner test, so a negative index refuses the list even in a
        // triangle that would be left out.
        if (corner[0] < 0 || corner[1] < 0 || corner[2] < 0)
            return false;
        if (corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2])
            drawn.insert(drawn.end(), {uint32_t(corner[0]), uint32_t(corner[1]), uint32_t(corner[2])});
    }
    Striper striper;
    StripResult result;
    if (drawn.empty() || !striper.Init(uint32_t(drawn.size() / 3), drawn.data()) || !striper.Compute(result) ||
        result.stripCount != 1)
        return false;
    const size_t length = result.lengths[0];
    if (strip.capacity() != length)
    {
        dynamic_array<uint32_t> exact(strip.get_memory_label());
        // If the reservation fails, the caller's array is still the emptied one with its old
        // storage.
        if (!exact.reserve(length))
            return false;
        strip.swap(exact);
    }
    strip.resize_uninitialized(length);
    // The runs belong to the local striper, so they are copied out before it goes.
    std::copy_n(result.runs, length, strip.data());
    return true;
}
