/*
 * Turns a sprite's rectangle into outline paths, a triangle mesh and tight bounds, and recovers an
 * outline from a finished mesh. GenerateSpriteShape first fixes the pixel region, then fills a
 * local SpriteMeshGenerator either from supplied paths or by tracing the region's alpha; mesh and
 * bounds are read from that generator afterwards, so its paths must be in place by then. Generator
 * coordinates start at the region's corner, and subtracting px and py moves them to the pivot.
 * GenerateOutlineFromMesh works separately: it counts undirected edges in a hash table and chains
 * those met once.
 */
#include "Runtime/Meshes/Sprites/SpriteShape.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// An undirected edge of the outline's edge table, kept in the orientation first met.
struct OutlineEdge
{
    // A count of 0 marks a free slot; from and to mean nothing until the edge has been counted.
    uint16_t from = 0, to = 0;
    uint32_t count = 0;
};

// Open-addressing hash table from an undirected edge to the number of times it was met. The size
// stays a power of two and at most half the slots are used, so a probe always ends at a match or a
// free slot.
class OutlineEdgeTable
{
public:
    void Count(uint16_t a, uint16_t b)
    {
        OutlineEdge& slot = Find(a, b);
        if (slot.count == 0)
        {
            // 32 slots hold 16 edges; the 17th asks for 34 and doubles the table first.
            if (2 * (m_Used + 1) > m_Buckets.size())
            {
                Grow();
                // The slot found above belonged to the old storage, so the edge has to be looked
                // up again after growing.
                return Count(a, b);
            }
            slot.from = a, slot.to = b;
            ++m_Used;
        }
        ++slot.count;
    }
    const std::vector<OutlineEdge>& Buckets() const { return m_Buckets; }

private:
    OutlineEdge& Find(uint16_t a, uint16_t b)
    {
        // Ordering the ends makes a-b and b-a the same key, so two triangles that walk a shared
        // edge in opposite directions meet in one slot.
        const uint16_t low = std::min(a, b), high = std::max(a, b);
        const size_t mask = m_Buckets.size() - 1;
        size_t bucket = ((size_t(low) << 16) | high) & mask;
        // Triangular probing visits every bucket of a power-of-two table.
        for (size_t step = 1;; ++step)
        {
            OutlineEdge& slot = m_Buckets[bucket];
            if (slot.count == 0 || (std::min(slot.from, slot.to) == low && std::max(slot.from, slot.to) == high))
                return slot;
            bucket = (bucket + step) & mask;
        }
    }
    void Grow()
    {
        // Edges are placed again because their bucket depends on the table's size. Their counts
        // move with them, and m_Used stays as it is.
        std::vector<OutlineEdge> old(m_Buckets.size() * 2);
        old.swap(m_Buckets);
        for (const OutlineEdge& edge : old)
            if (edge.count)
                Find(edge.from, edge.to) = edge;
    }

    std::vector<OutlineEdge> m_Buckets = std::vector<OutlineEdge>(32);
    size_t m_Used = 0;
};
} // namespace

bool GetSpritePixelBounds(int32_t w, int32_t h, const Rectf& rect, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    // Rounding outwards keeps partly covered pixels: x 2.5 with width 10 becomes the pixels 2 up
    // to 13.
    x0 = int32_t(std::floor(rect.x));
    y0 = int32_t(std::floor(rect.y));
    x1 = int32_t(std::ceil(rect.x + rect.width));
    y1 = int32_t(std::ceil(rect.y + rect.height));
    // Tested before the clamp, which would hide an overrun. On 64 pixels an end of 64.5 rounds to
    // 65 and passes, while 65.5 rounds to 66 and is refused.
    const bool outside = x0 < 0 || y0 < 0 || x1 > w + 1 || y1 > h + 1;
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    return outside;
}

bool GenerateSpriteShape(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint32_t alphaTolerance,
                         bool detectHoles, uint32_t extrude, int32_t mode, bool useSuppliedOutline, float p,
                         float detail, SpriteOutlinePaths* paths, dynamic_array<SpriteVertex>* vertices,
                         dynamic_array<uint16_t>* indices, Rectf* tightRect, Vector4f* uvTransform)
{
    if (!texture)
        return true;
    const int32_t w = texture->GetDataWidth(), h = texture->GetDataHeight();
    int32_t x0, y0, x1, y1;
    if (GetSpritePixelBounds(w, h, rect, x0, y0, x1, y1))
        return true;
    // The maximum matters for an empty rectangle at x = 65 on a 64-pixel texture: it passes the
    // check, but x1 is clamped to 64 and the difference is -1.
    const int32_t rw = std::max(x1 - x0, 0), rh = std::max(y1 - y0, 0);
    const float px = (float(rw) * 0.5f + offset.x) - (rect.x - float(x0));
    const float py = (float(rh) * 0.5f + offset.y) - (rect.y - float(y0));
    // Written before any pixels are read, so the transform is set even when reading them fails
    // below.
    if (uvTransform)
        *uvTransform = Vector4f(p, px + rect.x, p, py + rect.y);

    SpriteMeshGenerator generator;
    // An empty list falls through to tracing even when a supplied outline was asked for.
    if (paths && useSuppliedOutline && !paths->empty())
    {
        generator.paths.resize(paths->size());
        for (size_t i = 0; i < paths->size(); ++i)
        {
            OutlinePath& path = generator.paths[i];
            for (const Vector2f& point : (*paths)[i])
            {
                OutlineVertex& vertex = path.points.emplace_back();
                // Supplied points lie around the region's centre, while the generator counts from
                // its corner.
                vertex.x = point.x + float(rw) * 0.5f;
                vertex.y = point.y + float(rh) * 0.5f;
            }
            path.SetSize(rw, rh);
        }
    }
    else
    {
        dynamic_array<ColorRGBA32> region(size_t(rw) * size_t(rh), kMemDefault);
        {
            // The inner scope releases the copy of the whole texture before the generator starts;
            // the region alone is kept.
            dynamic_array<ColorRGBA32> whole(size_t(w) * size_t(h), kMemDefault);
            if (!texture->GetPixels32(0, whole.data(), w * h))
            {
                KV_LOG_ERROR("Sprite outline generation failed - could not read texture pixel data. Did you forget "
                             "to make the texture readable?");
                return true;
            }
            for (int32_t row = 0; row < rh; ++row)
                std::copy_n(whole.data() + size_t(y0 + row) * size_t(w) + size_t(x0), size_t(rw),
                            region.data() + size_t(row) * size_t(rw));
        }
        const int32_t generatorExtrude = extrude == 0 ? 1 : int32_t(std::min(extrude, 32u));
        // Callers give 1 for the most detail, the generator takes 1 as the strongest
        // simplification: 0.25 becomes 0.75. Negative values are a separate setting and pass
        // unchanged.
        const float generatorDetail = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
        generator.MakeShapes(region.data(), rw, rh, alphaTolerance, detectHoles, generatorExtrude, mode,
                             generatorDetail, 1.0f);
        if (paths)
        {
            paths->resize(generator.paths.size());
            for (size_t i = 0; i < generator.paths.size(); ++i)
            {
                const OutlinePath path = generator.GetPath(int32_t(i));
                dynamic_array<Vector2f>& out = (*paths)[i];
                out.clear();
                out.reserve(path.points.size());
                for (const OutlineVertex& vertex : path.points)
                    out.push_back(Vector2f(vertex.x - px, vertex.y - py));
            }
        }
    }

    bool fits = true;
    if (vertices && indices)
    {
        dynamic_array<Vector2f> positions(kMemTempAlloc);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        // Traced shapes are snapped to whole pixels; a supplied outline keeps its fractions.
        fits = generator.Decompose(positions, triangles, !useSuppliedOutline);
        // When the mesh does not fit or has no triangles, both arrays keep their former content.
        if (fits && !triangles.empty())
        {
            *indices = dynamic_array<uint16_t>(indices->get_memory_label());
            *vertices = dynamic_array<SpriteVertex>(vertices->get_memory_label());
            indices->reserve(triangles.size());
            // Reading backwards flips the winding of each triangle as well as their order: 0 1 2,
            // 2 3 0 becomes 0 3 2, 2 1 0.
            for (size_t i = triangles.size(); i-- > 0;)
                indices->push_back(triangles[i]);
            vertices->reserve(positions.size());
            for (const Vector2f& q : positions)
                vertices->push_back(SpriteVertex{Vector3f((q.x - px) / p, (q.y - py) / p, 0.0f), Vector2f(0.0f, 0.0f)});
        }
    }
    // Without a path there are no bounds, and the whole region is used instead.
    if (tightRect && !generator.GetBounds(*tightRect))
        *tightRect = Rectf(0.0f, 0.0f, float(rw), float(rh));
    return fits;
}

void GenerateOutlineFromMesh(const dynamic_array<uint16_t>& indices, const dynamic_array<SpriteVertex>& vertices,
                             dynamic_array<Vector2f>& path)
{
    OutlineEdgeTable table;
    // The bound k + 2 skips an incomplete last triangle and holds for an empty list, where size()
    // - 2 would wrap.
    for (size_t k = 0; k + 2 < indices.size(); k += 3)
    {
        const uint16_t i0 = indices[k], i1 = indices[k + 1], i2 = indices[k + 2];
        table.Count(i0, i1);
        table.Count(i1, i2);
        table.Count(i2, i0);
    }
    std::vector<OutlineEdge> boundary;
    // An edge inside the mesh is met by two triangles. One met once keeps the direction of its own
    // triangle, and the chaining below depends on that.
    for (const OutlineEdge& edge : table.Buckets())
        if (edge.count == 1)
            boundary.push_back(edge);
    // Moves the edge that starts where the previous one ends into place i. When none does, the
    // loop is closed, and whatever edge stands at i starts the next one.
    for (size_t i = 1; i < boundary.size(); ++i)
        for (size_t j = i; j < boundary.size(); ++j)
            if (boundary[j].from == boundary[i - 1].to)
            {
                std::swap(boundary[i], boundary[j]);
                break;
            }
    path.clear();
    path.reserve(boundary.size());
    for (const OutlineEdge& edge : boundary)
        if (edge.from < vertices.size())
            path.push_back(Vector2f(vertices[edge.from].pos.x, vertices[edge.from].pos.y));
}
