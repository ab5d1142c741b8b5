// The skybox cube and sky sphere: their vertices, the buffers made once on the recording device,
// and their release when the device goes away.
#include "Runtime/Camera/SkyboxMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
using Call = GfxDeviceCall;

size_t CountCalls(const std::vector<RecordedGfxDeviceCall>& calls, Call call)
{
    return size_t(std::count_if(calls.begin(), calls.end(), [call](const RecordedGfxDeviceCall& c) { return c.call == call; }));
}

Vector3f PositionOf(const SkySphereVertex& vertex)
{
    return Vector3f(vertex.position[0], vertex.position[1], vertex.position[2]);
}

// Runs each test between the start-up callbacks and a fresh recording device. The callbacks come
// first because the buffers' release is registered through the start-up list. TearDown destroys
// the device before the cleanup callbacks run, so buffers a test built are released while that
// registration still stands, and the next test starts with none.
class SkyboxMeshesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RunInitCallbacks();
        MakeDevice();
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        RunCleanupCallbacks();
    }
    void MakeDevice()
    {
        // The device writes to m_DestroyLog as it is destroyed, so the log has to outlive it. It
        // does, since TearDown destroys the device before the fixture's members go.
        m_Device = new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}, &m_DestroyLog);
        SetGfxDevice(m_Device);
    }
    RecordingGfxDevice& Device() { return *m_Device; }

    // Dangles between a DestroyGfxDevice and the next MakeDevice, so Device() must not be called
    // in that gap.
    RecordingGfxDevice* m_Device = nullptr;
    // The calls of a destroyed device, ending with its Destroy.
    std::vector<RecordedGfxDeviceCall> m_DestroyLog;
};
} // namespace

TEST(SkyboxCube, HasSixFacesOfTwoTrianglesWithTheirCornersAndTextureCoordinates)
{
    const dynamic_array<SkyboxCubeVertex> vertices = GenerateSkyboxCubeVertices();
    ASSERT_EQ(vertices.size(), 36u);
    EXPECT_EQ(vertices.size() * sizeof(SkyboxCubeVertex), 864u);
    // Per face: top-left, top-right, bottom-right, bottom-left.
    const float faces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const float texCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Corners 0 and 2 are the ends of the shared diagonal and so appear twice, which gives six
    // vertices from four corners.
    const int triangleCorners[6] = {0, 1, 2, 0, 2, 3};
    for (int face = 0; face < 6; ++face)
        for (int slot = 0; slot < 6; ++slot)
        {
            SCOPED_TRACE(testing::Message() << "face " << face << " vertex " << slot);
            // For example, face 2 slot 4 is vertex 16. Its corner is 2, so it is expected at (1,
            // -1, -1) with texture coordinate (1, 0).
            const SkyboxCubeVertex& vertex = vertices[size_t(face * 6 + slot)];
            const int corner = triangleCorners[slot];
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(vertex.position[axis], faces[face][corner][axis]);
            EXPECT_EQ(vertex.color, 0xffffffffu);
            EXPECT_EQ(vertex.texCoord[0], texCoords[corner][0]);
            EXPECT_EQ(vertex.texCoord[1], texCoords[corner][1]);
        }
}

TEST(SkySphere, StartsFromTheOctahedronSubdividedThreeTimes)
{
    dynamic_array<Vector3f> points;
    GenerateSubdividedOctahedron(points);
    // Each level turns a triangle into four: 8, 32, 128, then 512.
    ASSERT_EQ(points.size(), 512u * 3u);
    // The first triangle of level three keeps the first corner of the octahedron's (Y, -Z, X)
    // and its two neighbours three halvings along its edges.
    EXPECT_EQ(points[0], Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f towardsMinusZ = points[1];
    EXPECT_NEAR(towardsMinusZ.x, 0.0f, 1e-6f);
    EXPECT_LT(towardsMinusZ.z, 0.0f);
    // A normalised midpoint halves the angle between its unit ends, so three halvings of the right
    // angle between two octahedron corners leave pi/2/8 = pi/16.
    EXPECT_NEAR(std::atan2(-towardsMinusZ.z, towardsMinusZ.y), float(M_PI) / 16.0f, 1e-5f) << "an eighth of the arc";
    const Vector3f towardsX = points[2];
    EXPECT_NEAR(towardsX.z, 0.0f, 1e-6f);
    EXPECT_NEAR(std::atan2(towardsX.x, towardsX.y), float(M_PI) / 16.0f, 1e-5f);
    // Each octahedron triangle's 64 children follow one another: the first 64 lie in its first
    // octant (y >= 0, z <= 0, x >= 0), the last 64 in its last (y <= 0, z <= 0, x <= 0).
    for (size_t point = 0; point < 64 * 3; ++point)
    {
        EXPECT_GE(points[point].y, -1e-6f);
        EXPECT_LE(points[point].z, 1e-6f);
        EXPECT_GE(points[point].x, -1e-6f);
    }
    // The last face starts at point 1536 - 192 = 1344.
    for (size_t point = points.size() - 64 * 3; point < points.size(); ++point)
    {
        EXPECT_LE(points[point].y, 1e-6f);
        EXPECT_LE(points[point].z, 1e-6f);
        EXPECT_LE(points[point].x, 1e-6f);
    }
    for (const Vector3f& point : points)
        EXPECT_NEAR(Magnitude(point), 1.0f, 1e-6f);
}

TEST(SkySphere, TheHorizonPassesSplitOnlyTrianglesNearTheHorizon)
{
    dynamic_array<Vector3f> base;
    GenerateSubdividedOctahedron(base);
    dynamic_array<SkySphereVertex> sphere;
    GenerateSkySphereVertices(sphere);
    const size_t firstSize = sphere.size();
    GenerateSkySphereVertices(sphere);
    // The second call is given a full array on purpose. Had it appended, the size would have
    // doubled to 10080.
    EXPECT_EQ(sphere.size(), firstSize) << "emptied first";
    ASSERT_EQ(sphere.size() % 3, 0u);
    // 512 triangles, 960 after the pass at 0.5, 1680 after the one at 0.25.
    EXPECT_EQ(sphere.size(), 1680u * 3u);
    EXPECT_EQ(sphere.size() * sizeof(SkySphereVertex), 141120u);
    EXPECT_GT(sphere.size(), base.size());
    // Triangles reaching above |y| 0.5 are never split: each appears as it was.
    size_t keptHigh = 0, baseHigh = 0;
    auto highest = [](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        return std::max({std::fabs(a.y), std::fabs(b.y), std::fabs(c.y)});
    };
    for (size_t t = 0; t < base.size(); t += 3)
        baseHigh += highest(base[t], base[t + 1], base[t + 2]) > 0.5f;
    for (size_t t = 0; t < sphere.size(); t += 3)
        keptHigh += highest(PositionOf(sphere[t]), PositionOf(sphere[t + 1]), PositionOf(sphere[t + 2])) > 0.5f;
    // A normalised midpoint can lie higher than both ends of its edge, so equal counts also show
    // that the splits add no triangle reaching above 0.5.
    EXPECT_EQ(keptHigh, baseHigh);
    // Each pass turns a split triangle into three: the count grows by twice the split ones.
    const size_t baseTriangles = base.size() / 3, sphereTriangles = sphere.size() / 3;
    // Here 1680 - 512 = 1168, twice the 584 splits of both passes.
    EXPECT_EQ((sphereTriangles - baseTriangles) % 2, 0u);
    for (const SkySphereVertex& vertex : sphere)
    {
        const Vector3f position = PositionOf(vertex);
        EXPECT_NEAR(Magnitude(position), 1.0f, 1e-6f);
        EXPECT_EQ(vertex.color, 0xffffffffu);
        // A byte comparison also tells -0 from 0, which a float comparison would take as equal.
        EXPECT_EQ(std::memcmp(vertex.texCoord, vertex.position, sizeof(vertex.position)), 0)
            << "the texture coordinate is the direction";
    }
}

namespace
{
// The sphere built as the stated passes over whole triangle lists: every level and horizon pass
// maps each triangle of the last list to consecutive ones of the next.
std::vector<std::array<Vector3f, 3>> SphereByWholeListPasses(bool refine)
{
    // The order of operations matters: add, halve, then normalise. Another order could round
    // differently and break the bit-for-bit comparison. Swapping a and b changes nothing, so the
    // two triangles on an edge get the same midpoint.
    auto mid = [](const Vector3f& a, const Vector3f& b) { return Normalize((a + b) * 0.5f); };
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    std::vector<std::array<Vector3f, 3>> list = {{y, -z, x},  {y, x, z},  {y, z, -x},  {y, -x, -z},
                                                 {-y, x, -z}, {-y, z, x}, {-y, -x, z}, {-y, -z, -x}};
    for (int level = 0; level < 3; ++level)
    {
        std::vector<std::array<Vector3f, 3>> next;
        for (const auto& [a, b, c] : list)
        {
            const Vector3f ab = mid(a, b), bc = mid(b, c), ac = mid(a, c);
            // The children's order fixes where every later triangle lands. The first child keeps
            // corner a, so the list still starts at y after three levels, and the centre triangle
            // comes third.
            next.insert(next.end(), {{a, ab, ac}, {ab, b, bc}, {bc, ac, ab}, {c, ac, bc}});
        }
        // The list is replaced only once the level is complete, so triangles made in a level are
        // not subdivided again within it.
        list = std::move(next);
    }
    // The second pass works on the output of the first, so a triangle near the horizon can be cut
    // twice.
    for (float threshold : {0.5f, 0.25f})
    {
        if (!refine)
            break;
        std::vector<std::array<Vector3f, 3>> next;
        for (const auto& t : list)
        {
            // The comparison is strict: a triangle whose highest corner lies exactly at the
            // threshold is split. One corner above it is enough to keep the triangle whole, in its
            // place in the order.
            if (std::max({std::fabs(t[0].y), std::fabs(t[1].y), std::fabs(t[2].y)}) > threshold)
            {
                next.push_back(t);
                continue;
            }
            const float d01 = std::fabs(t[1].y - t[0].y), d12 = std::fabs(t[1].y - t[2].y), d02 = std::fabs(t[2].y - t[0].y);
            // Picks the corner facing the edge with the smallest height difference, so the two
            // steeper edges are cut. With heights 0, 0.1 and 0.4 the differences are d01 = 0.1,
            // d12 = 0.3 and d02 = 0.4, so q is 2. When d01 or d12 ties for the smallest, neither
            // strict test passes and q is 1.
            const int q = d01 < d12 && d01 < d02 ? 2 : (d01 > d12 && d12 < d02 ? 0 : 1);
            // Stepping round modulo 3 keeps the triangle's winding whichever corner was picked.
            const Vector3f p1 = t[(q + 1) % 3], p2 = t[(q + 2) % 3];
            const Vector3f m1 = mid(t[q], p1), m2 = mid(t[q], p2);
            next.push_back({t[q], m1, m2});
            // Cutting off the tip leaves the quad m1, p1, p2, m2, which is divided along its
            // shorter diagonal. Equal diagonals take the second branch, the one through m2 and p1;
            // the generator must settle ties the same way to match.
            if (SqrMagnitude(m2 - p1) > SqrMagnitude(m1 - p2))
                next.insert(next.end(), {{m1, p1, p2}, {m2, m1, p2}});
            else
                next.insert(next.end(), {{m2, m1, p1}, {m2, p1, p2}});
        }
        list = std::move(next);
    }
    return list;
}
} // namespace

TEST(SkySphere, ListsTheTrianglesOfWholeListPassesInTheirOrderBitForBit)
{
    for (bool refine : {false, true})
    {
        SCOPED_TRACE(refine ? "sphere" : "subdivided octahedron");
        const auto expected = SphereByWholeListPasses(refine);
        dynamic_array<Vector3f> points;
        dynamic_array<SkySphereVertex> sphere;
        if (refine)
        {
            GenerateSkySphereVertices(sphere);
            for (const SkySphereVertex& vertex : sphere)
                points.push_back(PositionOf(vertex));
        }
        else
            GenerateSubdividedOctahedron(points);
        // Stops the test on a size mismatch, since the loop below indexes points by the expected
        // count.
        ASSERT_EQ(points.size(), expected.size() * 3);
        for (size_t t = 0; t < expected.size(); ++t)
            for (size_t corner = 0; corner < 3; ++corner)
                ASSERT_EQ(std::memcmp(&points[t * 3 + corner], &expected[t][corner], sizeof(Vector3f)), 0)
                    << "triangle " << t << " corner " << corner;
    }
}

TEST_F(SkyboxMeshesTest, TheBuffersAreBuiltOnceWithTheirBytesAndFormats)
{
    // Has to come before the first sphere request, which sets the count.
    EXPECT_EQ(GetSkySphereVertexCount(), 0) << "not generated yet";
    VertexBuffer* cube = GetSkyboxCubeVertexBuffer();
    ASSERT_NE(cube, nullptr);
    const dynamic_array<SkyboxCubeVertex> cubeVertices = GenerateSkyboxCubeVertices();
    const std::vector<uint8_t>& cubeBytes = RecordingGfxDevice::GetBufferBytes(*cube);
    ASSERT_EQ(cubeBytes.size(), 864u);
    EXPECT_EQ(std::memcmp(cubeBytes.data(), cubeVertices.data(), 864), 0);

    VertexBuffer* sphere = GetSkySphereVertexBuffer();
    ASSERT_NE(sphere, nullptr);
    const int32_t count = GetSkySphereVertexCount();
    dynamic_array<SkySphereVertex> generated;
    GenerateSkySphereVertices(generated);
    EXPECT_EQ(size_t(count), generated.size());
    EXPECT_EQ(RecordingGfxDevice::GetBufferBytes(*sphere).size(), size_t(count) * 28u);

    // Counted after both buffers exist, so any later creation would show as a difference.
    const size_t created = CountCalls(Device().GetCalls(), Call::CreateVertexBuffer);
    EXPECT_EQ(GetSkyboxCubeVertexBuffer(), cube);
    EXPECT_EQ(GetSkySphereVertexBuffer(), sphere);
    EXPECT_EQ(GetSkySphereVertexCount(), count);
    EXPECT_EQ(CountCalls(Device().GetCalls(), Call::CreateVertexBuffer), created) << "nothing made again";

    const MeshVertexFormat* cubeFormat = GetSkyboxCubeVertexFormat();
    const MeshVertexFormat* sphereFormat = GetSkySphereVertexFormat();
    ASSERT_NE(cubeFormat, nullptr);
    ASSERT_NE(sphereFormat, nullptr);
    EXPECT_EQ(cubeFormat->GetAvailableChannels(), 13u);
    EXPECT_EQ(sphereFormat->GetAvailableChannels(), 13u);
    EXPECT_EQ(cubeFormat->GetLayout()[kShaderChannelTexCoord0].dimension, 2);
    EXPECT_EQ(sphereFormat->GetLayout()[kShaderChannelTexCoord0].dimension, 3);
    // The texture coordinate follows 12 bytes of position and 4 of colour.
    EXPECT_EQ(sphereFormat->GetLayout()[kShaderChannelTexCoord0].offset, 16);
    EXPECT_EQ(GetSkySphereVertexFormat(), sphereFormat) << "made once and kept";
}

TEST_F(SkyboxMeshesTest, AReleaseDeletesBothBuffersAndTheNextRequestBuildsThemAgain)
{
    ASSERT_NE(GetSkyboxCubeVertexBuffer(), nullptr);
    ASSERT_NE(GetSkySphereVertexBuffer(), nullptr);
    const size_t deletedBefore = CountCalls(Device().GetCalls(), Call::DeleteBuffer);
    ReleaseSkyboxMeshes();
    EXPECT_EQ(CountCalls(Device().GetCalls(), Call::DeleteBuffer), deletedBefore + 2);
    EXPECT_EQ(Device().CountRegisteredBuffers(kGfxBufferVertex), 0u);
    // The release resets the count along with the buffer, so it reads as it did before the first
    // build.
    EXPECT_EQ(GetSkySphereVertexCount(), 0);

    EXPECT_NE(GetSkyboxCubeVertexBuffer(), nullptr);
    EXPECT_NE(GetSkySphereVertexBuffer(), nullptr);
    EXPECT_GT(GetSkySphereVertexCount(), 0);
    // One buffer each for cube and sphere; the check for 0 above shows that neither is left over
    // from before the release.
    EXPECT_EQ(Device().CountRegisteredBuffers(kGfxBufferVertex), 2u);
}

TEST_F(SkyboxMeshesTest, TheDevicesShutdownReleasesTheBuffersAndAReleaseWithoutADeviceDoesNothing)
{
    ASSERT_NE(GetSkyboxCubeVertexBuffer(), nullptr);
    ASSERT_NE(GetSkySphereVertexBuffer(), nullptr);
    DestroyGfxDevice();
    // The device and its own call list are gone by now, so the deletions are read from the log it
    // left behind.
    EXPECT_EQ(CountCalls(m_DestroyLog, Call::DeleteBuffer), 2u);
    ReleaseSkyboxMeshes();
    EXPECT_EQ(GetSkyboxCubeVertexBuffer(), nullptr) << "no device to build on";

    // Also gives TearDown a live device to destroy, as in the other tests.
    MakeDevice();
    EXPECT_NE(GetSkyboxCubeVertexBuffer(), nullptr) << "built again on the new device";
}
