/*
 * Runs BuildCameraFacingStrip on lines of two or three points and LerpColorTable at its segment
 * marks, and compares the results with values worked out by hand. A strip test sets parameters on
 * a StripFixture, builds once and reads the vertices back from the fixture's array. Point i owns
 * vertices 2i and 2i + 1, one on each edge of the ribbon. Where a test sets no matrices, camera
 * space and the world coincide.
 */
#include "Runtime/Renderers/CameraFacingStrip.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

namespace
{
// Room for four points at two vertices each; the builder gets a bare pointer, so a longer line
// would write past the array. The parameters point into this very object, so a copied fixture
// would still build into the one it was copied from.
struct StripFixture
{
    StripVertex vertices[8];
    MinMaxAABB bounds;
    LineParameters parameters;

    StripFixture()
    {
        parameters.outVertices = vertices;
        parameters.outBounds = &bounds;
    }
};

void ExpectVector(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}
} // namespace

TEST(CameraFacingStripTests, SegmentAcrossTheViewIsWidenedVertically)
{
    StripFixture strip;
    const Vector3f points[] = {{0, 0, 5}, {1, 0, 5}};
    BuildCameraFacingStrip(strip.parameters, points, 2);
    // With the default width of 1 the edges lie half a unit above and below the line.
    ExpectVector(strip.vertices[0].position, {0, 0.5f, 5});
    ExpectVector(strip.vertices[1].position, {0, -0.5f, 5});
    ExpectVector(strip.vertices[2].position, {1, 0.5f, 5});
    ExpectVector(strip.vertices[3].position, {1, -0.5f, 5});
    EXPECT_EQ(strip.vertices[0].uv.x, 0.0f);
    EXPECT_EQ(strip.vertices[0].uv.y, 1.0f);
    EXPECT_EQ(strip.vertices[3].uv.x, 1.0f);
    EXPECT_EQ(strip.vertices[3].uv.y, 0.0f);
}

TEST(CameraFacingStripTests, CameraTransformPlacesTheRibbonBackInTheWorld)
{
    // The camera at (0, 0, -10) with a view matrix that moves the world into camera space.
    StripFixture strip;
    // The two matrices have to be inverses of each other: z = -5 becomes 5 for the widening and
    // returns to -5.
    strip.parameters.worldToCamera.SetTranslate(Vector3f(0, 0, 10));
    strip.parameters.cameraToWorld.SetTranslate(Vector3f(0, 0, -10));
    const Vector3f points[] = {{0, 0, -5}, {2, 0, -5}};
    BuildCameraFacingStrip(strip.parameters, points, 2);
    ExpectVector(strip.vertices[0].position, {0, 0.5f, -5});
    ExpectVector(strip.vertices[3].position, {2, -0.5f, -5});
}

TEST(CameraFacingStripTests, CoincidentPointsGiveAZeroWidthStripWithoutNaN)
{
    StripFixture strip;
    // Equal points give a segment of length 0, and dividing by that length would yield NaN; both
    // edges fall back to the point.
    const Vector3f points[] = {{1, 2, 5}, {1, 2, 5}};
    BuildCameraFacingStrip(strip.parameters, points, 2);
    for (const StripVertex& vertex : strip.vertices)
    {
        // Two points fill four vertices, so the other four hold nothing this build wrote.
        if (&vertex == strip.vertices + 4)
            break;
        EXPECT_FALSE(std::isnan(vertex.position.x) || std::isnan(vertex.position.y) || std::isnan(vertex.position.z));
        ExpectVector(vertex.position, {1, 2, 5});
    }
}

TEST(CameraFacingStripTests, WidthRunsFromStartToEnd)
{
    StripFixture strip;
    strip.parameters.startWidth = 2.0f;
    strip.parameters.endWidth = 0.0f;
    const Vector3f points[] = {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}};
    BuildCameraFacingStrip(strip.parameters, points, 3);
    ExpectVector(strip.vertices[0].position, {0, 1.0f, 5});
    ExpectVector(strip.vertices[2].position, {1, 0.5f, 5});
    ExpectVector(strip.vertices[4].position, {2, 0, 5});
    ExpectVector(strip.vertices[5].position, {2, 0, 5});
    EXPECT_FLOAT_EQ(strip.vertices[2].uv.x, 0.5f);
}

TEST(CameraFacingStripTests, StartAndEndColoursMeetHalfWayRounded)
{
    StripFixture strip;
    strip.parameters.startColor = ColorRGBA32(255, 0, 0, 255);
    strip.parameters.endColor = ColorRGBA32(0, 0, 255, 255);
    const Vector3f points[] = {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}};
    BuildCameraFacingStrip(strip.parameters, points, 3);
    EXPECT_EQ(strip.vertices[0].color, ColorRGBA32(255, 0, 0, 255));
    // Half of 255 is 127.5, which rounds up to 128 for the falling red and the rising blue alike.
    EXPECT_EQ(strip.vertices[2].color, ColorRGBA32(128, 0, 128, 255));
    EXPECT_EQ(strip.vertices[3].color, ColorRGBA32(128, 0, 128, 255));
    EXPECT_EQ(strip.vertices[5].color, ColorRGBA32(0, 0, 255, 255));
}

TEST(CameraFacingStripTests, GradientStripReadsTheColourTable)
{
    StripFixture strip;
    strip.parameters.gradient = true;
    // A colour the table does not hold, so a strip that used startColor would show it at vertex 0.
    strip.parameters.startColor = ColorRGBA32(9, 9, 9, 9);
    const ColorRGBA32 table[5] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}};
    std::copy(std::begin(table), std::end(table), strip.parameters.colorTable);
    const Vector3f points[] = {{0, 0, 5}, {1, 0, 5}};
    BuildCameraFacingStrip(strip.parameters, points, 2);
    EXPECT_EQ(strip.vertices[0].color, ColorRGBA32(10, 20, 30, 40));
    // The last point stops 255/256 into the segment from 0 to 255: 255 * 255 / 256 = 254.004, cut
    // to 254.
    EXPECT_EQ(strip.vertices[2].color, ColorRGBA32(254, 254, 254, 254));
}

TEST(CameraFacingStripTests, BoxHoldsTheCentreLineOnly)
{
    StripFixture strip;
    // Edges 2 units from the line would show as y = -2 and y = 2 in the box if they counted.
    strip.parameters.startWidth = strip.parameters.endWidth = 4.0f;
    strip.bounds.Encapsulate(Vector3f(0, 0, 5));
    const Vector3f points[] = {{0, 0, 5}, {1, 0, 6}};
    BuildCameraFacingStrip(strip.parameters, points, 2);
    ExpectVector(strip.bounds.m_Min, {0, 0, 5});
    ExpectVector(strip.bounds.m_Max, {1, 0, 6});
}

struct ColorTableCase
{
    float t;
    ColorRGBA32 expected;
};

class LerpColorTableTests : public testing::TestWithParam<ColorTableCase>
{
};

TEST_P(LerpColorTableTests, MovesInStepsOfA256th)
{
    const ColorRGBA32 table[5] = {
        {0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 0}, {100, 200, 50, 255},
    };
    // For t = 0.5 the product is 131071, one short of the third entry at 131072: green has risen
    // to 254, and red has 255/256 left, cut to 0.
    EXPECT_EQ(LerpColorTable(table, GetParam().t), GetParam().expected);
}

// t = 0 is the first entry exactly; t * 0x3FFFF truncates, so each quarter mark and t = 1 stop
// 255/256 of the way into their segment, falling channels included.
INSTANTIATE_TEST_SUITE_P(Steps, LerpColorTableTests,
                         testing::Values(ColorTableCase{0.0f, {0, 0, 0, 0}},
                                         ColorTableCase{0.25f, {254, 0, 0, 254}},
                                         ColorTableCase{0.5f, {0, 254, 0, 0}},
                                         ColorTableCase{0.75f, {0, 0, 254, 0}},
                                         ColorTableCase{1.0f, {99, 199, 50, 254}}));
