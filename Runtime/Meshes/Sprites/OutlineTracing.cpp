/*
 * Turns a sprite's alpha into simplified outline paths, with MakeShapes driving the steps.
 * BuildGrids fills two equal corner grids: the mask stays as built and tells outer outlines from
 * holes, while the work grid is used up by tracing. TraceContour takes the lowest set corner,
 * walks its contour, erases that region and hands the contour over, so BuildGrids has to run
 * first. OutlinePath::Init then thins the contour to corners, normals and bounds. Detail,
 * simplification and rounding wait until the last contour is in, because the automatic detail
 * depends on the vertex counts of the whole set.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"

namespace
{
// Neighbouring indices are neighbouring directions.
constexpr GridPoint kTraceDirections[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

int32_t Sign(float value)
{
    return (value > 0.0f) - (value < 0.0f);
}

// The index of the direction with the signs of (dx, dy); -1 for no step.
int32_t TraceDirectionIndex(float dx, float dy)
{
    const GridPoint signs{Sign(dx), Sign(dy)};
    for (int32_t k = 0; k < 8; ++k)
        if (kTraceDirections[k] == signs)
            return k;
    return -1;
}

// Lengths of 1e-5 or less give a zero vector, so coinciding points yield no direction instead of a
// division by nearly zero.
Vector2f UnitOrZero(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    return length > 1e-5f ? Vector2f(x / length, y / length) : Vector2f(0.0f, 0.0f);
}
} // namespace

void OutlineGrid::Resize(int32_t width, int32_t height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    const size_t bitCount = size_t(m_Width) * size_t(m_Height);
    // Emptying the array first makes resize write zero to the whole of it, so no bit of an earlier
    // grid survives. The word count rounds up: 33 cells take 2 words.
    m_Bits.clear();
    m_Bits.resize((bitCount + 31) / 32, 0u);
}

bool OutlineGrid::Test(int32_t x, int32_t y) const
{
    if (!Inside(x, y))
        return false;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    return (m_Bits[bit / 32] >> (bit % 32)) & 1u;
}

void OutlineGrid::Set(int32_t x, int32_t y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[bit / 32] |= 1u << (bit % 32);
}

// Toggling a cell twice restores it, which EraseContour relies on to cancel a span.
void OutlineGrid::Toggle(int32_t x, int32_t y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[bit / 32] ^= 1u << (bit % 32);
}

void OutlineGrid::Clear(int32_t x, int32_t y)
{
    if (!Inside(x, y))
        return;
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    m_Bits[bit / 32] &= ~(1u << (bit % 32));
}

// Scans word by word, then counts the zeros below the lowest set bit: bit 4 of word 2 gives 68,
// which in a grid 10 wide is x = 8, y = 6. Writes outside the grid are refused, so the spare bits
// of the last word stay zero and cannot be returned.
int64_t OutlineGrid::FirstSet() const
{
    for (size_t word = 0; word < m_Bits.size(); ++word)
        if (m_Bits[word])
            return int64_t(word * 32 + size_t(std::countr_zero(m_Bits[word])));
    return -1;
}

// Two sweeps suffice for city-block distances: the first carries them up and right, the second
// down and left. A row of four cells with the third set reads 5, 5, 0, 1 after the first sweep and
// 2, 1, 0, 1 after the second.
dynamic_array<uint32_t> OutlineGrid::DistanceTransform() const
{
    // Larger than the greatest distance two cells can have, width + height - 2, so it can stand
    // for "no set cell found".
    const uint32_t far = uint32_t(m_Width) + uint32_t(m_Height);
    dynamic_array<uint32_t> distance(size_t(m_Width) * size_t(m_Height), kMemTempAlloc);
    const auto at = [&](int32_t x, int32_t y) -> uint32_t& { return distance[size_t(x) + size_t(y) * m_Width]; };
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
        {
            if (Test(x, y))
            {
                at(x, y) = 0;
                continue;
            }
            uint32_t value = far;
            if (y > 0)
                value = std::min(value, at(x, y - 1) + 1);
            if (x > 0)
                value = std::min(value, at(x - 1, y) + 1);
            at(x, y) = value;
        }
    for (int32_t y = m_Height - 1; y >= 0; --y)
        for (int32_t x = m_Width - 1; x >= 0; --x)
        {
            uint32_t& value = at(x, y);
            if (y + 1 < m_Height)
                value = std::min(value, at(x, y + 1) + 1);
            if (x + 1 < m_Width)
                value = std::min(value, at(x + 1, y) + 1);
        }
    return distance;
}

void OutlineGrid::Dilate(int32_t extrude)
{
    // Distances are taken before the first Set, so newly set pixels do not spread further
    // themselves.
    const dynamic_array<uint32_t> distance = DistanceTransform();
    for (int32_t y = 0; y < m_Height; ++y)
        for (int32_t x = 0; x < m_Width; ++x)
            if (distance[size_t(x) + size_t(y) * m_Width] <= uint32_t(extrude))
                Set(x, y);
}

void OutlineGrid::Build(const ColorRGBA32* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                        int32_t extrude)
{
    // Pixels need a grid of their own because the corner grid is one larger both ways. Dilating
    // here, before the corners are made, also stops the extrude at the image's edge.
    OutlineGrid opaque;
    opaque.Resize(width, height);
    for (int32_t y = 0; y < opaque.m_Height; ++y)
        for (int32_t x = 0; x < opaque.m_Width; ++x)
            if (pixels[size_t(x) + size_t(y) * width].a > alphaTolerance)
                opaque.Set(x, y);
    if (extrude != 0)
        opaque.Dilate(extrude);
    Resize(opaque.m_Width + 1, opaque.m_Height + 1);
    for (int32_t y = 0; y < opaque.m_Height; ++y)
        for (int32_t x = 0; x < opaque.m_Width; ++x)
            if (opaque.Test(x, y))
            {
                // Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1), so contours run
                // along pixel edges and reach x = width at the right border.
                Set(x, y);
                Set(x + 1, y + 1);
                Set(x, y + 1);
                Set(x + 1, y);
            }
}

GridPoint SpriteMeshGenerator::NextCorner(GridPoint previous, GridPoint current) const
{
    const GridPoint failed{-1, -1};
    if (previous == current)
        return failed;
    // The index of the direction back to where the walk came from. It cannot be -1, as equal
    // points have returned above.
    const int32_t k = TraceDirectionIndex(float(previous.x - current.x), float(previous.y - current.y));
    for (int32_t i = 0; i < 8; ++i)
    {
        // Starts one direction past the way back, so the sharpest right turn is tried first and
        // the walk hugs the outside. Moving right, k is 0 and the first test is down-left. The
        // eighth test is the way back itself, which lets the walk return from a tail one corner
        // wide.
        const GridPoint step = kTraceDirections[(k + 1 + i) % 8];
        const GridPoint candidate{current.x + step.x, current.y + step.y};
        if (m_Work.Test(candidate.x, candidate.y))
            return candidate;
    }
    return failed;
}

float SpriteMeshGenerator::WalkContour(GridPoint start, std::vector<GridPoint>& contour) const
{
    // A contour visits each corner at most from its eight neighbours.
    const size_t longest = size_t(m_Work.GetWidth()) * size_t(m_Work.GetHeight()) * 8 + 8;
    contour.clear();
    float area = 0.0f;
    // A made-up predecessor to the left. The start is the lowest set corner, so that cell is clear
    // or outside the grid, and the first tests go below the start, then right.
    GridPoint previous{start.x - 1, start.y};
    GridPoint current = start;
    while (contour.size() < longest)
    {
        contour.push_back(current);
        const GridPoint next = NextCorner(previous, current);
        if (next == GridPoint{-1, -1})
            break;
        // Shoelace sum, positive for a counter-clockwise walk with y up. Around a square of side 2
        // from (0, 0), the bottom and left steps add 0 and the four others 1 apiece, giving 4.
        area += float(current.x * next.y - current.y * next.x) * 0.5f;
        if (next == start)
            break;
        previous = current;
        current = next;
    }
    return area;
}

bool SpriteMeshGenerator::TraceContour(std::vector<GridPoint>& contour, int32_t& kind, float& area)
{
    const int32_t gridWidth = m_Work.GetWidth();
    for (;;)
    {
        const int64_t first = m_Work.FirstSet();
        if (first < 0)
        {
            contour.clear();
            return false;
        }
        const GridPoint start{int32_t(first % gridWidth), int32_t(first / gridWidth)};
        // Corners inside a hole are clear in the mask and become set in the work grid only when
        // the contour around them is erased.
        kind = m_Mask.Test(start.x, start.y) ? OutlinePath::kOuter : OutlinePath::kHole;
        area = WalkContour(start, contour);
        // Erasing precedes the size test, so a contour that is dropped is not found again by the
        // next FirstSet. A single pixel has area 1 and is dropped; a 2 by 2 square has exactly 4
        // and stays.
        EraseContour(contour);
        if (std::fabs(area) < 4.0f)
            continue;
        // The direction matters beyond the area's sign: ComputeNormal turns edges to one fixed
        // side, so it decides where the normals point.
        if ((area < 0.0f && kind == OutlinePath::kOuter) || (area > 0.0f && kind == OutlinePath::kHole))
            std::reverse(contour.begin(), contour.end());
        area = std::fabs(area);
        return true;
    }
}

// Removes the traced region from the work grid row by row: toggling from the start column flips
// the inside, so cells of enclosed holes become set and are traced next.
void SpriteMeshGenerator::EraseContour(const std::vector<GridPoint>& contour)
{
    const size_t n = contour.size();
    if (n < 1)
        return;
    const int32_t reference = contour[0].x;
    // The contour is closed, so the row before the first is that of its last corner.
    int32_t lastRow = contour[n - 1].y;
    size_t j = 0;
    for (;;)
    {
        int32_t column = contour[j].x;
        const int32_t row = contour[j].y;
        ++j;
        // Successive corners in one row count as one crossing, taken at the rightmost column on
        // the way up and the leftmost on the way down.
        for (; j < n && contour[j].y == row; ++j)
            if ((contour[j].x > column && lastRow < row) || (contour[j].x < column && lastRow > row))
                column = contour[j].x;
        const int32_t from = std::min(reference, column), to = std::max(reference, column);
        // For a 2 by 2 pixel square starting at (0, 0), row 1 is climbed at column 2, so x = 0 and
        // 1 flip and the inner corner (1, 1) clears. The descent at column 0 has an empty span.
        for (int32_t x = from; x < to; ++x)
            m_Work.Toggle(x, row);
        // The contour goes back to the row it came from, so it turned here without crossing.
        // Flipping the span again cancels the first flip, as happens in the top row of that
        // square.
        if (j < n && lastRow != row && from < to && contour[j].y == lastRow)
            for (int32_t x = from; x < to; ++x)
                m_Work.Toggle(x, row);
        if (j >= n)
            break;
        lastRow = row;
    }
    // Spans leave out their right end and may have flipped contour corners, so these are cleared
    // last. That also removes the start corner.
    for (const GridPoint& point : contour)
        m_Work.Clear(point.x, point.y);
}

OutlineVertex& OutlinePath::At(int32_t index)
{
    // Wraps both ways: with 4 points, index -1 gives 3. The path must not be empty, since n is the
    // divisor.
    const int32_t n = int32_t(points.size());
    return points[size_t(((index % n) + n) % n)];
}

void OutlinePath::Init(const std::vector<GridPoint>& contour, int32_t inWidth, int32_t inHeight, int32_t inKind,
                       float inArea, float outlineOffset)
{
    width = inWidth;
    height = inHeight;
    kind = inKind;
    area = inArea;
    points.clear();
    points.reserve(contour.size());
    for (const GridPoint& point : contour)
    {
        OutlineVertex vertex;
        vertex.x = float(point.x);
        vertex.y = float(point.y);
        points.push_back(vertex);
    }
    ReduceToCorners(outlineOffset);
    ComputeBounds();
    source = points;
}

void OutlinePath::SetSize(int32_t inWidth, int32_t inHeight)
{
    width = inWidth;
    height = inHeight;
    ComputeBounds();
}

void OutlinePath::ReduceToCorners(float offset)
{
    const int32_t n = int32_t(points.size());
    if (n < 3)
        return;
    // Coarse corners first: a run continues while its steps use one direction, or that direction
    // and one neighbour of it, as a pixel staircase does. A third direction or a sharper turn ends
    // it. SplitSegment then refines the stretches between corners.
    std::vector<int32_t> corners{0};
    uint32_t flags = 0;
    int32_t run = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const OutlineVertex& a = points[size_t(i)];
        const OutlineVertex& b = points[size_t((i + 1) % n)];
        const float vx = a.x - b.x, vy = a.y - b.y;
        if (vx == 0.0f && vy == 0.0f)
            continue;
        // Zero steps were skipped above, so k is 0 to 7 and valid as a shift.
        const int32_t k = TraceDirectionIndex(vx, vy);
        flags |= 1u << k;
        if (run < 0)
            run = k;
        else if ((k == run || k == (run + 1) % 8 || k == (run + 7) % 8) && std::popcount(flags) < 3)
            continue;
        else
        {
            corners.push_back(i);
            flags = 0;
            run = -1;
        }
    }
    std::vector<int32_t> kept;
    const size_t m = corners.size();
    for (size_t j = 0; j < m; ++j)
        SplitSegment(corners[j], corners[(j + 1) % m], kept);
    std::vector<OutlineVertex> reduced;
    reduced.reserve(kept.size());
    for (int32_t index : kept)
        reduced.push_back(points[size_t(index)]);
    points = std::move(reduced);
    // Normals are finished before a vertex moves, so they come from the unshifted outline.
    for (int32_t i = 0; i < int32_t(points.size()); ++i)
        ComputeNormal(i);
    for (OutlineVertex& vertex : points)
    {
        vertex.x += offset * vertex.nx;
        vertex.y += offset * vertex.ny;
    }
}

// Appends the kept vertices after s up to and including e. Leaving out s means that joining the
// segments around the contour lists a shared corner once.
void OutlinePath::SplitSegment(int32_t s, int32_t e, std::vector<int32_t>& kept) const
{
    const int32_t n = int32_t(points.size());
    for (;;)
    {
        if (e == s || e == (s + 1) % n)
        {
            kept.push_back(e);
            return;
        }
        const OutlineVertex& ps = points[size_t(s)];
        const OutlineVertex& pe = points[size_t(e)];
        // The cross product, which is the distance of q from the line times the segment's length.
        const auto f = [&](const OutlineVertex& q) {
            return std::fabs((ps.y - pe.y) * (q.x - ps.x) + (pe.x - ps.x) * (q.y - ps.y));
        };
        int32_t farthest = s;
        float farthestDistance = 0.0f;
        for (int32_t k = (s + 1) % n;; k = (k + 1) % n)
        {
            const float distance = f(points[size_t(k)]);
            if (distance > farthestDistance)
                farthest = k, farthestDistance = distance;
            if (k == e)
                break;
        }
        // Both sides carry a length factor, so this allows half a pixel of deviation along the
        // segment's shorter axis without a square root. From (0, 0) to (4, 1) the limit is 2:
        // corner (2, 0) scores 2 and passes, (3, 0) scores 3 and forces a split.
        if (farthestDistance <= 0.5f * std::max(std::fabs(ps.y - pe.y), std::fabs(pe.x - ps.x)))
        {
            kept.push_back(e);
            return;
        }
        // Recursing on the first part and looping on the second keeps the indices in contour
        // order.
        SplitSegment(s, farthest, kept);
        s = farthest;
    }
}

void OutlinePath::ComputeNormal(int32_t index)
{
    if (points.size() < 3)
        return;
    const OutlineVertex prev = At(index - 1), next = At(index + 1);
    OutlineVertex& cur = At(index);
    // Turns both edges a quarter to the right and averages them. On a counter-clockwise square's
    // lower right corner, (0, -1) and (1, 0) give about (0.71, -0.71), pointing outward. Opposite
    // edge normals cancel to zero, and such a vertex is not moved by the offset.
    const Vector2f a = UnitOrZero(-(prev.y - cur.y), prev.x - cur.x);
    const Vector2f b = UnitOrZero(-(cur.y - next.y), cur.x - next.x);
    const Vector2f normal = UnitOrZero(a.x + b.x, a.y + b.y);
    cur.nx = normal.x;
    cur.ny = normal.y;
}

void OutlinePath::ComputeBounds()
{
    minX = minY = std::numeric_limits<float>::max();
    maxX = maxY = std::numeric_limits<float>::min();
    for (const OutlineVertex& vertex : points)
    {
        minX = std::min(minX, vertex.x), minY = std::min(minY, vertex.y);
        maxX = std::max(maxX, vertex.x), maxY = std::max(maxY, vertex.y);
    }
    // An outline offset can push vertices past the sprite's rectangle; the bounds are held within
    // it while the vertices stay put.
    const auto clamp = [](float value, int32_t limit) { return value < 0.0f ? 0.0f : std::min(value, float(limit)); };
    minX = clamp(minX, width), minY = clamp(minY, height);
    maxX = clamp(maxX, width), maxY = clamp(maxY, height);
}

float SpriteMeshGenerator::AutomaticDetail(float totalArea) const
{
    int32_t sum = 0;
    for (const OutlinePath& path : paths)
        sum += path.kind == OutlinePath::kHole ? 2 : int32_t(path.points.size()) - 2;
    // Outer paths of two points or fewer leave nothing to weigh the area against: keep every vertex.
    if (sum == 0)
        return 1.0f;
    // More area per unit of weight lowers the detail. One outer path of 10 points weighs 8; with
    // area 4096 the result is about 1 - 1.667 / 8 = 0.79.
    return std::clamp(1.0f - (0.00040690103f * totalArea) / float(sum), 0.0f, 1.0f);
}

void SpriteMeshGenerator::BuildGrids(const ColorRGBA32* pixels, int32_t width, int32_t height,
                                     uint32_t alphaTolerance, int32_t extrude)
{
    m_Mask.Build(pixels, width, height, alphaTolerance, extrude);
    m_Work.Build(pixels, width, height, alphaTolerance, extrude);
}

void SpriteMeshGenerator::MakeShapes(const ColorRGBA32* pixels, int32_t width, int32_t height, uint32_t alphaTolerance,
                                     bool detectHoles, int32_t extrude, int32_t mode, float detail,
                                     float outlineOffset)
{
    BuildGrids(pixels, width, height, alphaTolerance, extrude);
    float total = 0.0f;
    std::vector<GridPoint> contour;
    int32_t kind = 0;
    float area = 0.0f;
    while (TraceContour(contour, kind, area))
    {
        if (kind == OutlinePath::kHole && !detectHoles)
            continue;
        // Automatic detail also leaves out holes under a quarter of the rectangle: at 64 by 64,
        // area 1000 goes and 1024 stays. A skipped hole is not subtracted from the total either.
        if (detail < 0.0f && kind == OutlinePath::kHole && area < float(width) * float(height) * 0.25f)
            continue;
        OutlinePath& path = paths.emplace_back();
        path.Init(contour, width, height, kind, area, outlineOffset);
        total += kind == OutlinePath::kOuter ? area : -area;
    }
    if (detail < 0.0f)
        detail = AutomaticDetail(total);
    for (OutlinePath& path : paths)
    {
        path.Simplify(mode, detail);
        for (OutlineVertex& vertex : path.points)
        {
            // Halves round up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
            vertex.x = std::floor(vertex.x + 0.5f);
            vertex.y = std::floor(vertex.y + 0.5f);
        }
    }
}
