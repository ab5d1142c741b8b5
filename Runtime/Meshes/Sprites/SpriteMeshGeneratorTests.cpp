// The sprite mesh generator: tracing contours from alpha, simplifying them, and reading them back
// as clean paths, one welded triangle mesh and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"

namespace
{
// An alpha image, y up, all transparent until painted.
struct AlphaImage
{
    // The buffer holds width times height pixels row by row, and the tests index it as x + y *
    // width.
    AlphaImage(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h)) {}
    // Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1). Nothing is
    // clipped, so the rectangle must lie inside the image. Painting with alpha 0 erases, which is
    // how the ring test cuts its hole.
    void Paint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t alpha = 255)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                pixels[size_t(x) + size_t(y) * width].a = alpha;
    }
    // Uses the same cut as a tolerance of 0: an alpha of 1 already counts as opaque.
    bool Opaque(int32_t x, int32_t y) const { return pixels[size_t(x) + size_t(y) * width].a > 0; }
    int32_t width, height;
    std::vector<ColorRGBA32> pixels;
};

struct TracedContour
{
    std::vector<GridPoint> points;
    int32_t kind;
    float area;
};

// Drains the generator: BuildGrids has to run first, then TraceContour yields one contour a call
// until it returns false. The vector keeps the contours in the order they were found, and the ring
// test relies on that order.
std::vector<TracedContour> TraceAll(const AlphaImage& image, uint32_t tolerance = 0, int32_t extrude = 0)
{
    SpriteMeshGenerator generator;
    generator.BuildGrids(image.pixels.data(), image.width, image.height, tolerance, extrude);
    std::vector<TracedContour> contours;
    TracedContour contour;
    while (generator.TraceContour(contour.points, contour.kind, contour.area))
        contours.push_back(contour);
    return contours;
}

// Twice the signed area (positive counter-clockwise with y up).
float DoubledSignedArea(const std::vector<OutlineVertex>& points)
{
    // Shoelace sum. It is not halved because the caller looks at the sign alone; a 16 by 16
    // counter-clockwise square gives 512.
    float sum = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const OutlineVertex& a = points[i];
        // The modulo joins the last vertex back to the first, since paths do not repeat their
        // starting point.
        const OutlineVertex& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - a.y * b.x;
    }
    return sum;
}

// Even-odd test with a ray towards +x: each edge crossed to the right of the point flips the
// result. In a 10 by 10 square at the origin, the point (5, 5) crosses the edge at x = 10 and not
// the one at x = 0, so one flip leaves it inside.
bool Inside(const std::vector<OutlineVertex>& polygon, float x, float y)
{
    bool inside = false;
    // With an empty polygon j wraps around, but the loop body never runs and the answer is false.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const OutlineVertex& a = polygon[i];
        const OutlineVertex& b = polygon[j];
        // Comparing both ends with the same strict test counts a vertex lying on the ray for one
        // side only, so it is not crossed twice. It also rules out horizontal edges before the
        // division by b.y - a.y.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Positive when c lies to the left of the line from a to b, negative to the right and zero on it:
// (0,0), (1,0), (0,1) gives 1. The differences are taken in double so that float rounding does not
// decide the sign.
double Orientation(const OutlineVertex& a, const OutlineVertex& b, const OutlineVertex& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Whether two edges of the closed path that share no vertex cross strictly.
bool HasCrossingEdges(const std::vector<OutlineVertex>& p)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
        {
            // Neighbouring edges share a vertex, and so do the first edge and the closing one;
            // neither pair is tested.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            const OutlineVertex &a = p[i], &b = p[(i + 1) % n], &c = p[j], &d = p[(j + 1) % n];
            const double o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
            const double o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
            // Each edge must have the other's ends on strictly opposite sides. A zero orientation
            // fails the test, so edges that touch or lie along each other do not count as
            // crossing.
            if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
                return true;
        }
    return false;
}

// Builds a path by hand in the state the tests need. The size is that of the square rectangle the
// path belongs to, and it matters where results are clamped to it, as in the GetBounds test.
OutlinePath PathOf(std::initializer_list<Vector2f> points, int32_t kind = OutlinePath::kOuter, int32_t size = 20)
{
    OutlinePath path;
    for (const Vector2f& point : points)
    {
        OutlineVertex& vertex = path.points.emplace_back();
        vertex.x = point.x, vertex.y = point.y;
    }
    path.kind = kind;
    path.SetSize(size, size);
    // Simplify restarts from source, so the copy has to be taken once the points are complete.
    path.source = path.points;
    return path;
}

// Signed area of the triangle whose three indices start at k: positive when they run
// counter-clockwise. Both k + 1 and k + 2 must be valid positions in indices.
float TriangleArea(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices, size_t k)
{
    const Vector2f a = vertices[indices[k]], b = vertices[indices[k + 1]], c = vertices[indices[k + 2]];
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}
} // namespace

TEST(SpriteOutlineTracing, ContoursKeepOnlyAreasOfFourPixelsOrMore)
{
    struct Case
    {
        const char* name;
        int32_t x0, y0, x1, y1;
        int32_t extrude;
        size_t contours;
        // A positive value is compared as the exact area. The -1 of the plus case means that four
        // or more is enough, and 0 goes with the rows that expect no contour.
        float area;
    };
    // The single pixel is dropped at extrude 0, but extrude 1 adds its four neighbours, which
    // lifts it over the limit. The two by two block has an area of exactly 4 and is kept, so the
    // limit is inclusive.
    const Case cases[] = {
        {"transparent", 0, 0, 0, 0, 0, 0, 0.0f},
        {"one pixel", 4, 4, 5, 5, 0, 0, 0.0f},
        {"one pixel grown to a plus", 4, 4, 5, 5, 1, 1, -1.0f},
        {"two by two", 3, 3, 5, 5, 0, 1, 4.0f},
    };
    for (const Case& c : cases)
    {
        AlphaImage image(10, 10);
        image.Paint(c.x0, c.y0, c.x1, c.y1);
        const std::vector<TracedContour> contours = TraceAll(image, 0, c.extrude);
        ASSERT_EQ(contours.size(), c.contours) << c.name;
        // There is no contours[0] to look at in these rows.
        if (c.contours == 0)
            continue;
        EXPECT_EQ(contours[0].kind, OutlinePath::kOuter) << c.name;
        if (c.area > 0.0f)
        {
            EXPECT_FLOAT_EQ(contours[0].area, c.area) << c.name;
        }
        else
        {
            EXPECT_GE(contours[0].area, 4.0f) << c.name;
        }
    }
}

TEST(SpriteOutlineTracing, TheOnePixelSquareRunsCounterClockwise)
{
    AlphaImage image(1, 1);
    image.Paint(0, 0, 1, 1);
    SpriteMeshGenerator generator;
    generator.BuildGrids(image.pixels.data(), 1, 1, 0, 0);
    std::vector<GridPoint> contour;
    // The walk is started by hand at the lower left corner of the pixel, so its raw result can be
    // seen before TraceContour applies the size limit.
    EXPECT_FLOAT_EQ(generator.WalkContour({0, 0}, contour), 1.0f);
    // Contour points are pixel corners, not pixel centres, so a 1 by 1 image has coordinates from
    // 0 to 1.
    const std::vector<GridPoint> expected{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(contour, expected);
    // Too small to keep: the tracer drops it and reports no contour.
    int32_t kind = 0;
    float area = 0.0f;
    EXPECT_FALSE(generator.TraceContour(contour, kind, area));

    // The same walk on a 2x2 block is kept, with the positive area of a counter-clockwise walk.
    AlphaImage block(2, 2);
    block.Paint(0, 0, 2, 2);
    // Building the grids again on the same generator replaces the 1 by 1 image; the trace below
    // must see the block alone.
    generator.BuildGrids(block.pixels.data(), 2, 2, 0, 0);
    ASSERT_TRUE(generator.TraceContour(contour, kind, area));
    // The walk records each pixel corner it passes, including those in the middle of a side: a
    // border of length 8 gives 8 points. Dropping the straight ones is left to later steps.
    const std::vector<GridPoint> square{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    EXPECT_EQ(contour, square);
    EXPECT_FLOAT_EQ(area, 4.0f);
}

TEST(SpriteOutlineTracing, RingsGiveAnOuterOutlineAndAClockwiseHole)
{
    AlphaImage image(20, 20);
    // A 16 by 16 block with an 8 by 8 hole leaves a frame four pixels wide, so both borders are
    // well above the four-pixel limit.
    image.Paint(2, 2, 18, 18);
    image.Paint(6, 6, 14, 14, 0);
    const std::vector<TracedContour> contours = TraceAll(image);
    // The order is checked as well as the number: the outline comes before the hole inside it.
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].kind, OutlinePath::kOuter);
    EXPECT_EQ(contours[1].kind, OutlinePath::kHole);

    struct Case
    {
        bool holes;
        float detail;
        std::vector<int32_t> kinds;
    };
    // A negative detail drops holes under a quarter of the rectangle (here 64 of 400 pixels).
    for (const Case& c : {Case{true, 0.5f, {OutlinePath::kOuter, OutlinePath::kHole}},
                          Case{false, 0.5f, {OutlinePath::kOuter}}, Case{true, -1.0f, {OutlinePath::kOuter}}})
    {
        // A new generator for each row keeps the paths of one setting out of the next.
        SpriteMeshGenerator generator;
        generator.MakeShapes(image.pixels.data(), 20, 20, 0, c.holes, 0, 1, c.detail, 1.0f);
        std::vector<int32_t> kinds;
        for (const OutlinePath& path : generator.paths)
        {
            kinds.push_back(path.kind);
            // The winding must survive simplification: outer paths stay counter-clockwise and
            // holes clockwise.
            const float area = DoubledSignedArea(path.points);
            if (path.kind == OutlinePath::kOuter)
            {
                EXPECT_GT(area, 0.0f);
            }
            else
            {
                EXPECT_LT(area, 0.0f);
            }
        }
        EXPECT_EQ(kinds, c.kinds) << c.holes << " " << c.detail;
    }
}

TEST(SpriteOutlineTracing, AlphaEqualToTheToleranceIsTransparent)
{
    AlphaImage image(10, 10);
    // All painted pixels share the alpha 200, so a single step of the tolerance decides between
    // everything and nothing.
    image.Paint(2, 2, 8, 8, 200);
    EXPECT_TRUE(TraceAll(image, 200).empty());
    EXPECT_EQ(TraceAll(image, 199).size(), 1u);
    // No alpha can exceed 255, so this tolerance makes even fully opaque pixels transparent.
    EXPECT_TRUE(TraceAll(image, 255).empty());
}

TEST(SpriteOutlineTracing, MadeShapesHaveWholeCoordinates)
{
    AlphaImage image(40, 40);
    // A disc of radius about 12.2 around (20, 18). Grown by one pixel it still stays clear of the
    // image's edges, so its slanted and curved parts are what the simplifier works on.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 18) * (y - 18) < 150)
                image.pixels[size_t(x) + size_t(y) * 40].a = 255;
    for (int32_t mode : {0, 1})
    {
        SpriteMeshGenerator generator;
        generator.MakeShapes(image.pixels.data(), 40, 40, 0, true, 1, mode, 0.5f, 1.0f);
        // The loop below reads paths[0], so an empty result has to stop the test here.
        ASSERT_EQ(generator.paths.size(), 1u);
        for (const OutlineVertex& vertex : generator.paths[0].points)
        {
            EXPECT_EQ(vertex.x, std::floor(vertex.x)) << mode;
            EXPECT_EQ(vertex.y, std::floor(vertex.y)) << mode;
        }
    }
}

TEST(SpriteOutlineSimplification, DetailSetsTheRemainingVertexCount)
{
    // A square whose mid-side points are pushed inwards: four cheap reflex vertices.
    const auto notched = [] {
        return PathOf({{0, 0}, {5, 0.5f}, {10, 0}, {9.5f, 5}, {10, 10}, {5, 9.5f}, {0, 10}, {0.5f, 5}});
    };
    struct Case
    {
        int32_t mode;
        float detail;
        size_t expected;
    };
    // At detail 0 the modes differ: mode 1 still removes one of the eight vertices, while mode 0
    // keeps them all. At detail 1 both remove the four notches and are left with the corners.
    for (const Case& c : {Case{1, 0.0f, 7}, Case{1, 1.0f, 4}, Case{0, 0.0f, 8}, Case{0, 1.0f, 4}})
    {
        OutlinePath path = notched();
        // For the generator a higher detail removes more vertices; GenerateSpriteShape inverts the
        // caller's value for this reason.
        path.Simplify(c.mode, c.detail);
        EXPECT_EQ(path.points.size(), c.expected) << c.mode << " " << c.detail;
        // Simplifying again starts from the source.
        path.Simplify(c.mode, c.detail);
        EXPECT_EQ(path.points.size(), c.expected) << c.mode << " " << c.detail;
    }
    // Four points or fewer are kept; an outer one is still clipped to its bounds.
    OutlinePath square = PathOf({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Moving the left bound to 1 puts the two corners at x = 0 outside. With four points there is
    // nothing to remove, so any change in x comes from the clipping.
    square.minX = 1.0f;
    square.Simplify(1, 1.0f);
    ASSERT_EQ(square.points.size(), 4u);
    for (const OutlineVertex& vertex : square.points)
        EXPECT_GE(vertex.x, 1.0f);
}

TEST(SpriteOutlineSimplification, ADeepNotchIsSimplifiedWithoutCrossingOrUncovering)
{
    // Removing the notch's walls in the wrong order would cut across the notch's other wall.
    const OutlinePath original =
        PathOf({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 1}, {4, 1}, {4, 10}, {0, 10}}, OutlinePath::kOuter, 10);
    for (float detail : {0.0f, 0.5f, 1.0f})
    {
        OutlinePath path = original;
        path.Simplify(1, detail);
        EXPECT_FALSE(HasCrossingEdges(path.points)) << detail;
        // A path below four points would mean the simplifier had gone past its floor.
        EXPECT_GE(path.points.size(), 4u);
        // Sampling at pixel centres keeps the points off the outline's whole-number edges, where
        // Inside could go either way.
        for (float y = 0.5f; y < 10.0f; y += 1.0f)
            for (float x = 0.5f; x < 10.0f; x += 1.0f)
                if (Inside(original.points, x, y))
                {
                    // The check runs one way: the simplified path may fill part of the notch, but
                    // it may not lose a point the original covered.
                    EXPECT_TRUE(Inside(path.points, x, y)) << detail << " " << x << "," << y;
                }
    }
}

// Random blobs of overlapping discs: after mode-1 simplification every opaque pixel centre lies
// inside an outer outline and no outline crosses itself.
TEST(SpriteOutlineSimplification, RandomBlobsStayCoveredAndSimple)
{
    // The fixed seed and plain modulo draws give the same blobs on each platform. The standard
    // fixes the output of mt19937 but not that of the distribution classes. Adding, removing or
    // reordering a draw changes all later blobs.
    std::mt19937 random(1234);
    for (int blob = 0; blob < 100; ++blob)
    {
        AlphaImage image(48, 48);
        const int discs = 1 + int(random() % 5);
        for (int d = 0; d < discs; ++d)
        {
            // Centres run from 8 to 39 and radii from 2 to 10, so a disc can reach from -2 to 49
            // and be cut by the image's edge. The loops visit image pixels rather than the disc's
            // own extent, which keeps the writes in range.
            const int cx = 8 + int(random() % 32), cy = 8 + int(random() % 32), r = 2 + int(random() % 9);
            for (int32_t y = 0; y < 48; ++y)
                for (int32_t x = 0; x < 48; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        image.pixels[size_t(x) + size_t(y) * 48].a = 255;
        }
        SpriteMeshGenerator generator;
        // One of 0, 0.25, 0.5, 0.75 and 1.
        const float detail = float(random() % 5) * 0.25f;
        // Hole detection is off, so lying inside any one path is enough to count as covered.
        generator.MakeShapes(image.pixels.data(), 48, 48, 0, false, 1, 1, detail, 1.0f);
        // Even the smallest disc has 13 opaque pixels, all inside the image, so each blob must
        // give a path.
        ASSERT_FALSE(generator.paths.empty()) << blob;
        for (const OutlinePath& path : generator.paths)
            EXPECT_FALSE(HasCrossingEdges(path.points)) << blob;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x)
            {
                if (!image.Opaque(x, y))
                    continue;
                bool covered = false;
                for (const OutlinePath& path : generator.paths)
                    covered = covered || Inside(path.points, float(x) + 0.5f, float(y) + 0.5f);
                EXPECT_TRUE(covered) << "blob " << blob << " pixel " << x << "," << y;
                // One uncovered pixel ends the test; a badly cut outline would otherwise report a
                // failure for each pixel it lost.
                if (!covered)
                    return;
            }
    }
}

TEST(SpriteMeshGeneration, PathsLoseStraightVertices)
{
    SpriteMeshGenerator generator;
    generator.paths.push_back(PathOf({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
    // GetPath hands back a cleaned path: (5, 0) lies on the line from (0, 0) to (10, 0) and is
    // dropped.
    const OutlinePath path = generator.GetPath(0);
    ASSERT_EQ(path.points.size(), 4u);
    EXPECT_EQ(path.points[0].x, 0.0f);
    EXPECT_EQ(path.points[1].x, 10.0f);
    // The stored path keeps its straight vertex, so the cleaning happens on the result and not in
    // the generator.
    EXPECT_EQ(generator.paths[0].points.size(), 5u);
}

TEST(SpriteMeshGeneration, MeshesCoverTheRingWeldSharedCornersAndSnap)
{
    SpriteMeshGenerator ring;
    ring.paths.push_back(PathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ring.paths.push_back(PathOf({{3, 3}, {3, 7}, {7, 7}, {7, 3}}, OutlinePath::kHole));
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    ASSERT_TRUE(ring.Decompose(vertices, indices, false));
    ASSERT_EQ(indices.size() % 3, 0u);
    ASSERT_FALSE(indices.empty());
    float area = 0.0f;
    // Adding absolute areas makes the check independent of the winding. The expected sum is 100 -
    // 16 = 84: a filled hole would give 100, and overlapping triangles would raise the sum as
    // well.
    for (size_t k = 0; k < indices.size(); k += 3)
        area += std::fabs(TriangleArea(vertices, indices, k));
    EXPECT_NEAR(area, 84.0f, 1e-3f);
    for (uint16_t index : indices)
        EXPECT_LT(index, vertices.size());

    SpriteMeshGenerator touching;
    touching.paths.push_back(PathOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    touching.paths.push_back(PathOf({{2, 0}, {4, 0}, {4, 2}, {2, 2}}));
    // The arrays still hold the ring's mesh. The limit below therefore also shows that Decompose
    // replaces their content instead of adding to it.
    ASSERT_TRUE(touching.Decompose(vertices, indices, false));
    // Two squares have eight corners, and the two at x = 2 are shared, which leaves six.
    EXPECT_LE(vertices.size(), 6u);
    for (size_t i = 0; i < vertices.size(); ++i)
        for (size_t j = i + 1; j < vertices.size(); ++j)
            EXPECT_FALSE(vertices[i].x == vertices[j].x && vertices[i].y == vertices[j].y);

    SpriteMeshGenerator snapped;
    // The corner is chosen for rounding: 3.49 must go down to 3, while 2.5 must go up to 3 and not
    // to the even 2.
    snapped.paths.push_back(PathOf({{0, 0}, {3.49f, 2.5f}, {0, 5}}));
    ASSERT_TRUE(snapped.Decompose(vertices, indices, true));
    bool found = false;
    for (const Vector2f& vertex : vertices)
        found = found || (vertex.x == 3.0f && vertex.y == 3.0f);
    EXPECT_TRUE(found);
}

TEST(SpriteMeshGeneration, NoPathLeavesTheOutputsAndTheBounds)
{
    SpriteMeshGenerator generator;
    dynamic_array<Vector2f> vertices{{1, 2}};
    dynamic_array<uint16_t> indices{7};
    // Having nothing to decompose counts as success, so a caller has to look at the arrays as well
    // as the result.
    EXPECT_TRUE(generator.Decompose(vertices, indices, true));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 1u);
    Rectf bounds(1, 2, 3, 4);
    // False means that there was no path, and the rectangle passed in keeps its value.
    EXPECT_FALSE(generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(1, 2, 3, 4));

    generator.paths.push_back(PathOf({{2, 3}, {8, 3}, {8, 9}}));
    generator.paths.push_back(PathOf({{1, 5}, {4, 5}, {4, 30}}));
    ASSERT_TRUE(generator.GetBounds(bounds));
    // The second path's bounds are clamped to its 20 by 20 rectangle.
    EXPECT_EQ(bounds, Rectf(1, 3, 7, 17));
}
