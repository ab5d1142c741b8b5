/*
 * Turns a triangle list into strips in two stages. Init copies the indices and builds a table of
 * directed edges sorted by key; Compute then only reads that table, so one Init can serve several
 * Compute calls. For each start triangle not yet covered, Compute lets Extend walk from all three
 * rotations, and Extend asks FindUnusedAcross for every next triangle. The used array is shared by
 * these three: it must list exactly the triangles already given to a strip, plus those of the walk
 * in progress.
 */
#include "Runtime/Core/Services/Stripifier.h"

#include <algorithm>

bool Stripifier::Init(int32_t triangleCount, const int32_t* indices)
{
    // Cleared before any check, so a failed Init also makes Compute refuse instead of working on
    // an earlier mesh.
    m_Initialized = false;
    m_Triangles.clear();
    m_Edges.clear();
    if (triangleCount < 0 || (triangleCount > 0 && !indices))
        return false;
    // Widened before the multiplication, because three times a large int32_t count would overflow.
    const size_t indexCount = size_t(triangleCount) * 3;
    if (!m_Triangles.resize_uninitialized(indexCount) || !m_Edges.resize_uninitialized(indexCount))
        return false;
    for (size_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] < 0)
        {
            m_Triangles.clear();
            m_Edges.clear();
            return false;
        }
        m_Triangles[i] = uint32_t(indices[i]);
    }
    for (size_t t = 0; t < size_t(triangleCount); ++t)
    {
        const uint32_t* corner = &m_Triangles[3 * t];
        // Triangle (4, 5, 6) gives the edges 4->5, 5->6 and 6->4, so the direction of each key
        // carries the winding.
        for (size_t e = 0; e < 3; ++e)
            m_Edges[3 * t + e] = DirectedEdge{EdgeKey(corner[e], corner[(e + 1) % 3]), int32_t(t)};
    }
    // Equal keys must lie together for the binary searches. The tie on the triangle number makes
    // the order, and with it the strips, independent of how the sort treats equal keys.
    std::sort(m_Edges.begin(), m_Edges.end(), [](const DirectedEdge& a, const DirectedEdge& b) {
        return a.key != b.key ? a.key < b.key : a.triangle < b.triangle;
    });
    m_Initialized = true;
    return true;
}

// Binary search finds the first entry of the run with this key, then the run is scanned past used
// triangles, so the lowest-numbered unused one wins. When -1 is returned, third has not been
// written.
int32_t Stripifier::FindUnusedAcross(uint32_t from, uint32_t to, const dynamic_array<uint8_t>& used,
                                     uint32_t& third) const
{
    const uint64_t key = EdgeKey(from, to);
    auto edge = std::lower_bound(m_Edges.begin(), m_Edges.end(), key,
                                 [](const DirectedEdge& e, uint64_t k) { return e.key < k; });
    for (; edge != m_Edges.end() && edge->key == key; ++edge)
    {
        if (used[size_t(edge->triangle)])
            continue;
        const uint32_t* corner = &m_Triangles[3 * size_t(edge->triangle)];
        // The corner that is neither end of the edge; a triangle with repeated corners has none.
        for (size_t c = 0; c < 3; ++c)
        {
            if (corner[c] != from && corner[c] != to)
            {
                third = corner[c];
                return edge->triangle;
            }
        }
    }
    return -1;
}

// The strip needs at least two indices on entry, since k is its size minus two. With triangles (0,
// 1, 2) and (2, 1, 3) the strip 0 1 2 gives k = 1, which is odd, so the edge 2->1 is looked up;
// the second triangle holds it and 3 is appended. The next step has k = 2 and looks for 2->3.
bool Stripifier::Extend(dynamic_array<uint32_t>& strip, dynamic_array<uint8_t>& used,
                        dynamic_array<int32_t>& taken) const
{
    for (;;)
    {
        // Position k = the new triangle's first index: (s[k], s[k+1], v) when k is even, (s[k+1], s[k], v)
        // when odd, so the new triangle must hold that directed edge.
        const size_t k = strip.size() - 2;
        const bool odd = (k & 1) != 0;
        const uint32_t from = odd ? strip[k + 1] : strip[k];
        const uint32_t to = odd ? strip[k] : strip[k + 1];
        uint32_t third = 0;
        const int32_t triangle = FindUnusedAcross(from, to, used, third);
        if (triangle < 0)
            return true;
        if (!strip.push_back(third) || !taken.push_back(triangle))
            return false;
        // Besides reserving the triangle, this makes the loop end: each pass uses up one triangle
        // of a finite list.
        used[size_t(triangle)] = 1;
    }
}

bool Stripifier::Compute(StripifierResult& result) const
{
    if (!m_Initialized)
        return false;
    // The result is emptied first, so a caller may pass the same object again.
    result.stripCount = 0;
    result.stripLengths.clear();
    result.indices.clear();
    const size_t triangleCount = m_Triangles.size() / 3;
    dynamic_array<uint8_t> used(triangleCount, uint8_t(0), kMemGeometry);
    if (used.size() != triangleCount)
        return false;
    dynamic_array<uint32_t> strip = dynamic_array<uint32_t>(kMemGeometry);
    dynamic_array<uint32_t> best = dynamic_array<uint32_t>(kMemGeometry);
    dynamic_array<int32_t> taken = dynamic_array<int32_t>(kMemGeometry);
    dynamic_array<int32_t> bestTaken = dynamic_array<int32_t>(kMemGeometry);
    // Strips start from the triangles with the fewest neighbours, so that a walk begins at an end
    // of a run rather than in its middle.
    dynamic_array<int32_t> neighbours(triangleCount, 0, kMemGeometry);
    dynamic_array<int32_t> starts(triangleCount, 0, kMemGeometry);
    if (neighbours.size() != triangleCount || starts.size() != triangleCount)
        return false;
    for (const DirectedEdge& edge : m_Edges)
    {
        // A neighbour with matching winding runs along the shared edge the other way, so 1->2 is
        // looked up as 2->1.
        const uint64_t reversed = EdgeKey(uint32_t(edge.key), uint32_t(edge.key >> 32));
        // The comparison looks at the key alone, so the triangle number 0 in the probe has no
        // influence.
        auto [first, last] = std::equal_range(m_Edges.begin(), m_Edges.end(), DirectedEdge{reversed, 0},
                                              [](const DirectedEdge& a, const DirectedEdge& b) { return a.key < b.key; });
        neighbours[size_t(edge.triangle)] += int32_t(last - first);
    }
    for (size_t t = 0; t < triangleCount; ++t)
        starts[t] = int32_t(t);
    // Stable, so triangles with equal counts stay in list order. The counts are not updated while
    // strips consume triangles.
    std::stable_sort(starts.begin(), starts.end(),
                     [&neighbours](int32_t a, int32_t b) { return neighbours[size_t(a)] < neighbours[size_t(b)]; });
    for (int32_t startIndex : starts)
    {
        const size_t start = size_t(startIndex);
        if (used[start])
            continue;
        // The start triangle stays marked through all three rotations, so no walk can take it a
        // second time; it is not recorded in taken.
        used[start] = 1;
        // Each rotation of the first triangle is walked; the longest strip is kept.
        best.clear();
        bestTaken.clear();
        for (size_t rotation = 0; rotation < 3; ++rotation)
        {
            const uint32_t* corner = &m_Triangles[3 * start];
            strip.clear();
            taken.clear();
            // Rotating keeps the winding but changes the edge the walk leaves by: (0, 1, 2) leaves
            // across 1-2, (1, 2, 0) across 2-0 and (2, 0, 1) across 0-1.
            for (size_t c = 0; c < 3; ++c)
                if (!strip.push_back(corner[(rotation + c) % 3]))
                    return false;
            if (!Extend(strip, used, taken))
                return false;
            // The walk is undone so that the next rotation chooses from the same unused triangles.
            for (int32_t triangle : taken)
                used[size_t(triangle)] = 0;
            // Strictly longer, so the earliest rotation wins a tie. Strip and taken list are
            // swapped together because the marks below must belong to the strip that is kept.
            if (strip.size() > best.size())
            {
                best.swap(strip);
                bestTaken.swap(taken);
            }
        }
        // Only now are the winner's triangles claimed for good; without this, later starts would
        // emit them again.
        for (int32_t triangle : bestTaken)
            used[size_t(triangle)] = 1;
        if (!result.stripLengths.push_back(int32_t(best.size())) ||
            !result.indices.reserve(result.indices.size() + best.size()))
            return false;
        // The reserve above already made room, so these appends need no check of their own.
        for (uint32_t index : best)
            result.indices.push_back(index);
        ++result.stripCount;
    }
    return true;
}
