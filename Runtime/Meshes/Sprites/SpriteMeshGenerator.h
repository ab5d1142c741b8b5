#pragma once
// Outlines and tight meshes from a sprite's alpha: the pixels become a grid of occupied corners,
// every closed contour of it is traced (outer outlines counter-clockwise, holes clockwise, y up),
// each contour becomes an OutlinePath of few vertices, which is simplified and rounded to whole
// pixels, and the paths are read back as point lists, one tessellated triangle mesh and bounds.
//
// OutlineGrid (bit grids: pixels above the alpha tolerance, dilated by the extrude through a
// city-block distance transform, then their corners), contour tracing over the corner grid (outer
// outlines counter-clockwise, holes clockwise, contours under 4 square pixels dropped; a walk is
// capped at eight steps per corner), OutlinePath (corner reduction, normals, clamped bounds, and
// Simplify: mode 1 removes the cheapest vertex while the traced area stays inside outer outlines
// and clips them to their bounds, other modes keep a farthest-point subset), the automatic detail
// (1 when no outer path has more than two points), and the read-back: paths without straight
// vertices, one welded mesh through libtess2 (non-zero winding, Tess2.h declares the seven
// functions of the system's libtess2-tulip-5.4) and bounds. Removal tests its new edges against the
// path's edges except the two at the removed vertex, which go with it (a convex removal's new edge
// runs through the removed vertex, so testing them decided by rounding alone). A mesh needing more
// than 65535 vertices leaves the sprite's arrays as they were and logs one error naming the sprite.
// The benchmark traces and tessellates a disc of 512 and of 1024 pixels square.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct ColorRGBA32;

// A rectangle of bits, bit x + y * width; cells outside read clear and ignore writes.
class OutlineGrid
{
public:
    // The corner grid ((width + 1) by (height + 1)) of the pixels whose alpha is above the
    // tolerance, dilated by extrude pixels (city-block distance) first.
    void Build(const ColorRGBA32* pixels, int32_t width, int32_t height, uint32_t alphaTolerance, int32_t extrude);
    // Every clear pixel within extrude (city-block) of a set one becomes set.
    void Dilate(int32_t extrude);
    // The city-block distance of every cell to the nearest set cell (width + height when none).
    dynamic_array<uint32_t> DistanceTransform() const;

    bool Test(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y);
    void Toggle(int32_t x, int32_t y);
    void Clear(int32_t x, int32_t y);
    // The lowest set bit index, -1 when the grid is empty.
    int64_t FirstSet() const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    void Resize(int32_t width, int32_t height);
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    dynamic_array<uint32_t> m_Bits = dynamic_array<uint32_t>(kMemDefault);
};

// One outline vertex; the record is 32 bytes, the stride the tessellator reads contours with.
struct OutlineVertex
{
    float x = 0.0f, y = 0.0f;
    // Unit normal pointing away from the covered pixels.
    float nx = 0.0f, ny = 0.0f;
    int32_t turn = 0;
    // Removal costs taken over from removed neighbours.
    float absorbed = 0.0f;
    // Cost of removing this vertex; negative when it may not be removed.
    float cost = 0.0f;
    // Distance the neighbours move along their normals when this vertex is removed.
    float shift = 0.0f;
};
static_assert(sizeof(OutlineVertex) == 32);

struct GridPoint
{
    int32_t x, y;
    bool operator==(const GridPoint&) const = default;
};

class OutlinePath
{
public:
    static constexpr int32_t kOuter = '+';
    static constexpr int32_t kHole = '-';

    // Takes a traced contour: reduces it to its corners, moves them by offset along their normals,
    // computes the bounds and keeps the result as the source every simplification starts from.
    void Init(const std::vector<GridPoint>& contour, int32_t width, int32_t height, int32_t kind, float area,
              float outlineOffset);
    // For paths supplied from outside: the rectangle size, then the bounds.
    void SetSize(int32_t width, int32_t height);
    // Mode 1 removes the cheapest vertices keeping the traced area inside outer outlines, then
    // clips outer outlines to their bounds; other modes keep a farthest-point subset.
    void Simplify(int32_t mode, float detail);
    void ComputeNormal(int32_t index);
    void ComputeBounds();
    // Drops vertices within 1e-4 of the segment joining their neighbours.
    static void RemoveStraightVertices(std::vector<OutlineVertex>& vertices);

    std::vector<OutlineVertex> points;
    int32_t width = 0, height = 0;
    int32_t kind = kOuter;
    float area = 0.0f;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    std::vector<OutlineVertex> source;
    std::vector<int32_t> pending;

private:
    struct Span
    {
        int32_t first, last, farthest, count;
    };

    OutlineVertex& At(int32_t index);
    void ReduceToCorners(float offset);
    void SplitSegment(int32_t s, int32_t e, std::vector<int32_t>& kept) const;

    void ComputeTurn(int32_t index);
    void ConvexRemovalCost(int32_t index);
    void ReflexRemovalCost(int32_t index);
    int32_t CheapestVertex() const;
    bool RemoveCheapest();
    // Whether a b meets an edge of the path other than the two at the vertex `removed`.
    bool SegmentCrossesPath(Vector2f a, Vector2f b, int32_t removed) const;
    // The neighbours of a convex vertex moved by shift along their normals.
    void MovedNeighbours(int32_t index, float shift, Vector2f& prev, Vector2f& next);
    void RemoveByCost(int32_t target);

    int32_t FarthestFrom(int32_t index) const;
    Span FarthestInSpan(int32_t first, int32_t last) const;
    void Subdivide(int32_t target);

    void ClipToBounds();
    void ClipAgainstSide(int32_t side);
    Vector2f SideIntersection(const OutlineVertex& p, const OutlineVertex& q, int32_t side) const;
};

class SpriteMeshGenerator
{
public:
    // Traces width by height colours (alpha in the fourth byte) into paths, simplified with the mode
    // and detail (negative: automatic) and rounded to whole pixels.
    void MakeShapes(const ColorRGBA32* pixels, int32_t width, int32_t height, uint32_t alphaTolerance, bool detectHoles,
                    int32_t extrude, int32_t mode, float detail, float outlineOffset);
    float AutomaticDetail(float totalArea) const;
    // The tracing steps of MakeShapes: the corner grids, then one accepted contour per call (outer
    // outlines counter-clockwise, holes clockwise, area made absolute) until false.
    void BuildGrids(const ColorRGBA32* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                    int32_t extrude);
    bool TraceContour(std::vector<GridPoint>& contour, int32_t& kind, float& area);
    // Walks the work grid's contour from start (its lowest set corner); returns the signed area.
    float WalkContour(GridPoint start, std::vector<GridPoint>& contour) const;

    // Path i with its straight vertices dropped; 0 <= i < path count.
    OutlinePath GetPath(int32_t index) const;
    // One triangle mesh over all paths (non-zero winding, so holes cut out), corners welded within
    // 1e-5 and, with snap, rounded to whole pixels. Nothing changes when there is no path; false
    // when the mesh needs more vertices than 16-bit indices reach (the outputs are then unchanged).
    bool Decompose(dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices, bool snap) const;
    // The rectangle over every path's bounds; false without a path.
    bool GetBounds(Rectf& bounds) const;

    std::vector<OutlinePath> paths;

private:
    GridPoint NextCorner(GridPoint previous, GridPoint current) const;
    void EraseContour(const std::vector<GridPoint>& contour);

    OutlineGrid m_Mask;
    OutlineGrid m_Work;
};
