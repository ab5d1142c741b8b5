// The shape module: where the simple shapes start particles and which way they send them, the
// consistency clamps, the stored form's upgrade, and mesh placement with its triangle table,
// colours and bad meshes.
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/StoredValueTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning/SkinnedArmTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// The sine and cosine of 25 degrees, the default cone's angle. The lean test builds its expected
// directions from them.
constexpr float kSin25 = 0.42261826f;
constexpr float kCos25 = 0.90630779f;

// n particles at the origin moving along +z at speed 1, placed by the module.
ParticleBuffer& Emit(ParticleBuffer& buffer, ShapeModule& module, size_t n,
                     const ParticlePlaybackState& state = ParticlePlaybackState())
{
    // Read before the loop appends, so Start gets only the new particles as its range. With 10
    // already in the buffer, first is 10 and placement begins at particle 10.
    const size_t first = buffer.GetParticleCount();
    for (size_t i = 0; i < n; ++i)
        PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    // The identity matrix adds no transform of its own, so the positions and velocities the tests
    // read are in the shape's own space.
    module.Start(state, buffer, Matrix4x4f::identity, first);
    return buffer;
}

// Sets the shape and a fixed seed, so a test draws the same numbers on every run and its bounds on
// random results cannot pass one time and fail the next.
void Seed(ShapeModule& module, int32_t type)
{
    module.type = type;
    module.random.SetSeed(5);
}

// The stored form of version 1: a Cone knew no random direction of its own.
struct ShapeVersion1
{
    // Gives the module's type name and not this struct's, so that the stored tree is read as an
    // older ShapeModule.
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version number is what tells the reader that this is the old form. Without it the
        // upgrade under test would have nothing to act on.
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte bool so that the four-byte type that follows starts on an
        // aligned offset.
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
    }
    bool enabled = true;
    int32_t type = kShapeCone;
    // Differs from the module's default radius of 1, so reading back 3 proves that the value came
    // from the stored bytes.
    float radius = 3.0f;
};
} // namespace

// The expected direction is (sin 25 * x, sin 25 * y, cos 25), normalized, so the lean grows with
// the distance from the axis. A particle at the centre goes straight along +z, one at (0.5, 0)
// leans about 13 degrees, and one on the rim at (1, 0) leans the full 25.
TEST(ShapeModule, TheDefaultConeLeansItsParticlesOutwardByItsAngle)
{
    ShapeModule module;
    EXPECT_TRUE(module.enabled);
    EXPECT_EQ(module.type, kShapeCone);
    EXPECT_EQ(module.radius, 1.0f);
    EXPECT_EQ(module.angle, 25.0f);
    // Only the seed is set, not the type, because the module's untouched defaults are what is
    // being tested.
    module.random.SetSeed(5);
    ParticleBuffer buffer;
    Emit(buffer, module, 32);
    for (size_t i = 0; i < 32; ++i)
    {
        const Vector3f& p = buffer.position[i];
        // This cone places its particles on the flat disc at its base, so z is exactly 0 and no
        // tolerance is needed.
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-5f);
        const Vector3f lean(kSin25 * p.x, kSin25 * p.y, kCos25);
        ExpectVectorNear(buffer.velocity[i], lean / Magnitude(lean));
    }

    // A second module with the same seed must repeat the positions bit for bit, hence EXPECT_EQ
    // with no tolerance. An extra draw, or a different order of draws, in only one of the runs
    // would show here.
    ShapeModule again;
    again.random.SetSeed(5);
    ParticleBuffer repeated;
    Emit(repeated, again, 32);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(repeated.position[i], buffer.position[i]) << "the same seed, the same positions";
}

TEST(ShapeModule, SimpleShapesStartWithinTheirVolumes)
{
    // Each row pairs a shape with a test of one position, written for the module's default sizes.
    // Changing a default such as the radius of 1 means changing these limits as well.
    struct Case
    {
        const char* name;
        int32_t type;
        // True when position p of a particle is where the shape puts it.
        bool (*inside)(const Vector3f& p);
    };
    const Case cases[] = {
        {"sphere", kShapeSphere, [](const Vector3f& p) { return Magnitude(p) <= 1.0f + 1e-5f; }},
        {"sphere shell", kShapeSphereShell, [](const Vector3f& p) { return std::fabs(Magnitude(p) - 1.0f) < 1e-5f; }},
        {"hemisphere", kShapeHemisphere, [](const Vector3f& p) { return p.z >= 0.0f && Magnitude(p) <= 1.0f + 1e-5f; }},
        {"hemisphere shell", kShapeHemisphereShell, [](const Vector3f& p) { return p.z >= 0.0f; }},
        {"circle", kShapeCircle,
         [](const Vector3f& p) {
             // The circle keeps a tiny distance from its centre, so a particle there still has an
             // outward direction. The factor 0.999 leaves room for rounding at that inner limit,
             // and 1e-5 does the same at the rim.
             const float d = Magnitude(p);
             return p.z == 0.0f && d >= 0.00001f * 0.999f && d <= 1.0f + 1e-5f;
         }},
        {"circle edge", kShapeCircleEdge, [](const Vector3f& p) { return std::fabs(Magnitude(p) - 1.0f) < 1e-5f; }},
        {"edge", kShapeSingleSidedEdge,
         [](const Vector3f& p) { return p.y == 0.0f && p.z == 0.0f && std::fabs(p.x) <= 1.0f; }},
        {"cone volume", kShapeConeVolume, [](const Vector3f& p) { return p.z >= 0.0f && p.z <= 5.0f; }},
    };
    for (const Case& c : cases)
    {
        // A fresh module and buffer for each case, so no settings or random state carry over from
        // the shape before.
        ShapeModule module;
        Seed(module, c.type);
        ParticleBuffer buffer;
        Emit(buffer, module, 200);
        for (size_t i = 0; i < 200; ++i)
            EXPECT_TRUE(c.inside(buffer.position[i])) << c.name << " " << buffer.position[i].x << ", "
                                                      << buffer.position[i].y << ", " << buffer.position[i].z;
        // Emit starts the particles at speed 1 and a shape may only turn them. One particle from
        // the middle of the run stands for the rest.
        EXPECT_NEAR(Magnitude(buffer.velocity[100]), 1.0f, 1e-5f) << c.name << ": the speed is kept";
    }
}

TEST(ShapeModule, ABoxKeepsItsSizeAndSendsAlongZUnlessTheDirectionIsRandom)
{
    ShapeModule module;
    Seed(module, kShapeBox);
    // Only x is changed. A width of 2 limits |x| to 1, while y keeps its default size of 1 and so
    // a limit of 0.5.
    module.boxX = 2.0f;
    ParticleBuffer buffer;
    Emit(buffer, module, 100);
    for (size_t i = 0; i < 100; ++i)
    {
        EXPECT_LE(std::fabs(buffer.position[i].x), 1.0f);
        EXPECT_LE(std::fabs(buffer.position[i].y), 0.5f);
        EXPECT_EQ(buffer.velocity[i], Vector3f(0.0f, 0.0f, 1.0f));
    }
    // The same module goes on with its settings and only the direction changes, so a difference in
    // velocity comes from this flag alone.
    module.randomDirection = true;
    ParticleBuffer random;
    Emit(random, module, 100);
    int alongZ = 0;
    for (size_t i = 0; i < 100; ++i)
        alongZ += random.velocity[i] == Vector3f(0.0f, 0.0f, 1.0f);
    // A random direction hardly ever equals +z exactly. The limit of 5 in 100 tolerates a few
    // chance hits but fails if the flag is ignored, which would give 100.
    EXPECT_LT(alongZ, 5);
}

// An edge of radius 0.01 under an x scale of 100 reaches out to 0.01 * 100 = 1. The lower limit of
// 0.5 proves that the scale was applied, since unscaled positions would stay within 0.01.
TEST(ShapeModule, TheEmitterScaleStretchesThePlacement)
{
    ShapeModule module;
    Seed(module, kShapeSingleSidedEdge);
    module.radius = 0.01f;
    ParticlePlaybackState state;
    state.emitterScale = Vector3f(100.0f, 1.0f, 1.0f);
    ParticleBuffer buffer;
    Emit(buffer, module, 50, state);
    float widest = 0.0f;
    for (size_t i = 0; i < 50; ++i)
        widest = std::max(widest, std::fabs(buffer.position[i].x));
    EXPECT_GT(widest, 0.5f);
    EXPECT_LE(widest, 1.0f + 1e-5f);
    // The edge sends its particles along +y. The speed is still 1, so the scale stretches where
    // particles start and not how fast they move.
    EXPECT_EQ(buffer.velocity[0], Vector3f(0.0f, 1.0f, 0.0f));
}

// The rows cover values above the range, below it and NaN. For example, an arc of 400 becomes 360,
// an angle of 120 becomes 90 and a radius of 0 becomes 0.01. NaN falls to the lower limit of each
// setting. Since NaN never equals anything, a NaN left in place would fail the EXPECT_EQ checks.
TEST(ShapeModule, ConsistencyBoundsEveryStoredValue)
{
    struct Case
    {
        int32_t type;
        float angle;
        float radius;
        float arc;
        int32_t expectedType;
        float expectedAngle;
        float expectedRadius;
        float expectedArc;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {20, -5.0f, 0.0f, 400.0f, 14, 0.0f, 0.01f, 360.0f},
        {-1, 120.0f, 2.0f, -1.0f, 0, 90.0f, 2.0f, 0.0f},
        {5, nan, nan, nan, 5, 0.0f, 0.01f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        module.angle = c.angle;
        module.radius = c.radius;
        module.arc = c.arc;
        // The placement mode and the box size are out of range in every row, so these two clamps
        // are checked whatever the type is.
        module.placementMode = 7;
        module.boxX = -1.0f;
        module.CheckConsistency();
        EXPECT_EQ(module.type, c.expectedType);
        EXPECT_EQ(module.angle, c.expectedAngle);
        EXPECT_EQ(module.radius, c.expectedRadius);
        EXPECT_EQ(module.arc, c.expectedArc);
        EXPECT_EQ(module.placementMode, int32_t(kPlaceOnTriangle));
        EXPECT_EQ(module.boxX, 0.0f);
    }
}

// Writes the old struct with its own type tree and reads the bytes back as the current module. The
// second half stores a cone in the current form and expects no random direction, which shows that
// the version, not the cone type alone, triggers the upgrade.
TEST(ShapeModule, AConeOfVersionOneReadsWithARandomDirection)
{
    StoredValueHolder<ShapeVersion1> stored;
    const TypeTree tree = StoredTypeTree(stored);
    StoredValueHolder<ShapeModule> read;
    ReadRootCheckedFromBytes(read, tree, WriteRootToBytes(stored));
    EXPECT_TRUE(read.value.randomDirection);
    EXPECT_EQ(read.value.radius, 3.0f);

    // The current version keeps what it stored.
    StoredValueHolder<ShapeModule> current;
    // Set explicitly so that this half keeps testing a cone even if the module's default type
    // changes.
    current.value.type = kShapeCone;
    StoredValueHolder<ShapeModule> again;
    ReadRootCheckedFromBytes(again, StoredTypeTree(current), WriteRootToBytes(current));
    EXPECT_FALSE(again.value.randomDirection);
}

// The box spans half its size each way, and the farthest travel is added only on the side the
// particles move to: z ends at 0.5 + 3 = 3.5 and still begins at -0.5. With random directions the
// travel counts on all sides, so a sphere of radius 1 scaled by 2 and a travel of 2 reach 4 each
// way.
TEST(ShapeModule, ProceduralBoundsHoldTheShapeAndWhereItsParticlesGo)
{
    ShapeModule module;
    module.type = kShapeBox;
    module.boxX = 2.0f;
    MinMaxAABB box;
    float travel[2] = {1.0f, 3.0f};
    module.CalculateProceduralBounds(box, Vector3f(1.0f, 1.0f, 1.0f), travel);
    EXPECT_EQ(box.m_Min, Vector3f(-1.0f, -0.5f, -0.5f));
    EXPECT_EQ(box.m_Max, Vector3f(1.0f, 0.5f, 3.5f)) << "3 further along +z";

    module.type = kShapeSphere;
    module.randomDirection = true;
    float backwards[2] = {-1.0f, -2.0f};
    module.CalculateProceduralBounds(box, Vector3f(2.0f, 2.0f, 2.0f), backwards);
    // The call writes to the caller's array: negative travel comes back as its absolute value. A
    // caller that needs the signed values must keep a copy.
    EXPECT_EQ(backwards[0], 1.0f);
    EXPECT_EQ(backwards[1], 2.0f);
    EXPECT_EQ(box.m_Min, Vector3f(-4.0f, -4.0f, -4.0f));
    EXPECT_EQ(box.m_Max, Vector3f(4.0f, 4.0f, 4.0f));
}

namespace
{
// Two triangles in the xy plane with normals along +z: (0, 0), (2, 0), (0, 1) of area 1, then
// (2, 0), (3, 1), (0, 1) of area 1.5; vertex 3 is used by neither.
Mesh& NewQuadMesh(const std::vector<uint16_t>& indices = {0, 1, 2, 1, 4, 2},
                  int32_t topology = kPrimitiveTriangles)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    // Vertex 3 lies far outside both triangles, so a particle placed on it by mistake stands out
    // in every bounds check.
    const Vector3f corners[] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {5, 5, 5}, {3, 1, 0}};
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetVertices(corners, 5);
    mesh.SetNormals(normals, 5);
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    return mesh;
}

// Gives the mesh tests a shape already bound to its mesh and one way to run a placement, so that
// the order of module calls is written down once.
class ShapeMeshTest : public ParticleSystemTest
{
protected:
    static ShapeModule& MeshShape(ParticleSystem& system, Mesh& mesh, int32_t placement)
    {
        ShapeModule& shape = system.GetModules().shape;
        shape.type = kShapeMesh;
        shape.placementMode = placement;
        shape.m_Mesh = PPtr<Mesh>(&mesh);
        // Comes after the mesh is assigned, because the triangle table and the bounded material
        // index that the tests read result from this call. A test with its own material index sets
        // it before calling MeshShape.
        shape.UpdateCachedMesh();
        shape.random.SetSeed(9);
        return shape;
    }

    // n particles placed by the system's shape with its mesh data held.
    static const ParticleBuffer& Place(ParticleSystem& system, size_t n)
    {
        ShapeModule& shape = system.GetModules().shape;
        // PrepareUpdate and EndUpdate bracket the placement, so the mesh data is held exactly
        // while Start reads it. Each prepare needs its matching end.
        shape.PrepareUpdate();
        ParticleBuffer& buffer = system.GetParticles();
        // Emptying the buffer makes the new particles start at index 0. The buffer belongs to the
        // system, so a second Place overwrites what an earlier returned reference shows.
        buffer.Resize(0);
        Emit(buffer, shape, n);
        shape.EndUpdate();
        return buffer;
    }
};
} // namespace

// The triangle {1, 4, 2} has area 1.5 and comes second in the index buffer, so finding its first
// index, 1, at the head of the table proves the sort. The total is 1.5 + 1 = 2.5.
TEST_F(ShapeMeshTest, TheTriangleTableIsSortedByAreaLargestFirst)
{
    Mesh& mesh = NewQuadMesh();
    ShapeModule& shape = MeshShape(NewSystem(), mesh, kPlaceOnTriangle);
    const dynamic_array<ShapeTriangle>& table = shape.GetTriangleTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].area, 1.5f);
    EXPECT_EQ(table[1].area, 1.0f);
    EXPECT_EQ(table[0].indices[0], 1) << "the second triangle of the index buffer first";
    EXPECT_EQ(shape.GetTotalTriangleArea(), 2.5f);
}

// A NaN area would spoil both the sort, as NaN has no order, and the total that picks are weighed
// against. Such triangles stay in the table with area 0, so it still has three entries while the
// total is just the 1 of the finite triangle.
TEST_F(ShapeMeshTest, ATriangleWithACornerOfNoNumberWeighsNothingAndIsNeverPicked)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // (0, 0), (2, 0), (0, 1) of area 1, then one with a corner of no number and one out of range.
    const Vector3f corners[] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {nan, 1, 0}, {inf, inf, 0}};
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // The measurable triangle sits between the two bad ones, so it can only reach the head of the
    // table by being sorted there.
    const std::vector<uint16_t> indices = {1, 3, 2, 0, 1, 2, 0, 4, 2};
    mesh.SetVertices(corners, 5);
    mesh.SetNormals(normals, 5);
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, Mesh::kIndices16Bit);
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = MeshShape(system, mesh, kPlaceOnTriangle);
    const dynamic_array<ShapeTriangle>& table = shape.GetTriangleTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].area, 1.0f);
    EXPECT_EQ(table[0].indices[0], 0);
    EXPECT_EQ(table[1].area, 0.0f);
    EXPECT_EQ(table[2].area, 0.0f);
    EXPECT_EQ(shape.GetTotalTriangleArea(), 1.0f);
    const ParticleBuffer& buffer = Place(system, 100);
    for (size_t i = 0; i < 100; ++i)
    {
        const Vector3f& p = buffer.position[i];
        EXPECT_GE(p.x, 0.0f) << i;
        EXPECT_GE(p.y, 0.0f) << i;
        // The line x / 2 + y = 1 runs through (2, 0) and (0, 1), the slanted side of the triangle.
        // A NaN position fails these comparisons too.
        EXPECT_LE(p.x * 0.5f + p.y, 1.0f + 1e-5f) << "inside the measured triangle, " << i;
    }
}

// Collects the distinct positions and compares them exactly, so the test fails both when a used
// corner is never picked and when a particle lands elsewhere, such as on the unused (5, 5, 5).
TEST_F(ShapeMeshTest, VertexPlacementStartsEveryParticleOnACorner)
{
    Mesh& mesh = NewQuadMesh();
    ParticleSystem& system = NewSystem();
    MeshShape(system, mesh, kPlaceOnVertex);
    const ParticleBuffer& buffer = Place(system, 60);
    std::set<std::tuple<float, float, float>> corners;
    for (size_t i = 0; i < 60; ++i)
    {
        const Vector3f& p = buffer.position[i];
        corners.insert({p.x, p.y, p.z});
        EXPECT_EQ(buffer.velocity[i], Vector3f(0.0f, 0.0f, 1.0f)) << "along the normal";
    }
    const std::set<std::tuple<float, float, float>> expected = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {3, 1, 0}};
    EXPECT_EQ(corners, expected) << "never the unused vertex";
}

TEST_F(ShapeMeshTest, TrianglePlacementStaysOnTheMeshAndOffsetsAlongTheNormal)
{
    Mesh& mesh = NewQuadMesh();
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = MeshShape(system, mesh, kPlaceOnTriangle);
    shape.m_MeshNormalOffset = 0.25f;
    const ParticleBuffer& buffer = Place(system, 100);
    for (size_t i = 0; i < 100; ++i)
    {
        const Vector3f& p = buffer.position[i];
        // The mesh lies in z = 0 with normals along +z, so the whole offset of 0.25 shows up in z
        // and leaves x and y within the mesh.
        EXPECT_FLOAT_EQ(p.z, 0.25f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 1.0f);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 3.0f);
    }
    // Only the mode and the offset change. The cached mesh stays as it is, so UpdateCachedMesh is
    // not called again.
    shape.placementMode = kPlaceOnEdge;
    shape.m_MeshNormalOffset = 0.0f;
    const ParticleBuffer& edges = Place(system, 100);
    for (size_t i = 0; i < 100; ++i)
    {
        // On the left triangle's edges (y = 0, x = 0, x + 2y = 2) or the right one's (y = 1,
        // x - 2 = y and the shared x + 2y = 2).
        const Vector3f& p = edges.position[i];
        // The slanted lines get a wider tolerance than the axis-parallel ones because their tests
        // add up several rounded terms.
        const bool left = std::fabs(p.y) < 1e-5f || std::fabs(p.x) < 1e-5f || std::fabs(p.x + 2.0f * p.y - 2.0f) < 1e-4f;
        const bool right = std::fabs(p.y - 1.0f) < 1e-5f || std::fabs(p.x - 2.0f - p.y) < 1e-4f;
        EXPECT_TRUE(left || right) << p.x << ", " << p.y;
    }
}

TEST_F(ShapeMeshTest, TrianglePlacementPicksEachTriangleByItsShareOfTheArea)
{
    Mesh& mesh = NewQuadMesh();
    ParticleSystem& system = NewSystem();
    MeshShape(system, mesh, kPlaceOnTriangle);
    constexpr size_t kCount = 4000;
    const ParticleBuffer& buffer = Place(system, kCount);
    // An assertion, since the loop below indexes up to kCount and must not run on a shorter
    // buffer.
    ASSERT_EQ(buffer.GetParticleCount(), kCount);
    // Counts particles beyond the shared edge x + 2y = 2. The left triangle stays at or below 2
    // and the right one reaches 5 at its corner (3, 1). Points on the edge itself count as left.
    size_t right = 0;
    for (size_t i = 0; i < kCount; ++i)
        right += buffer.position[i].x + 2.0f * buffer.position[i].y > 2.0f + 1e-5f;
    // 1.5 of the 2.5: 0.6, give or take six deviations of 4,000 draws.
    EXPECT_NEAR(double(right) / double(kCount), 0.6, 0.046);
}

// Neither mesh yields a triangle: lines have none, and a strip needs at least three indices. The
// table stays empty and the particles keep the origin and the +z velocity that Emit gave them.
TEST_F(ShapeMeshTest, BadMeshesLeaveTheParticlesWhereTheyWere)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        int32_t topology;
    };
    const Case cases[] = {
        {"a line list", {0, 1, 1, 2}, kPrimitiveLines},
        {"a strip of two indices", {0, 1}, kPrimitiveTriangleStrip},
    };
    for (const Case& c : cases)
    {
        Mesh& mesh = NewQuadMesh(c.indices, c.topology);
        ParticleSystem& system = NewSystem();
        ShapeModule& shape = MeshShape(system, mesh, kPlaceOnTriangle);
        EXPECT_TRUE(shape.GetTriangleTable().empty()) << c.name;
        const ParticleBuffer& buffer = Place(system, 4);
        EXPECT_EQ(buffer.position[3], Vector3f(0.0f, 0.0f, 0.0f)) << c.name;
        EXPECT_EQ(buffer.velocity[3], Vector3f(0.0f, 0.0f, 1.0f)) << c.name;
    }
}

TEST_F(ShapeMeshTest, AMaterialIndexPastTheSubMeshesIsTheLastAndADestroyedMeshIsForgotten)
{
    Mesh& mesh = NewQuadMesh();
    // The second sub-mesh gets one triangle while the first keeps two, so the table's size tells
    // which of them was used.
    mesh.SetSubMeshCount(2, false);
    const uint16_t triangle[] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 1, kPrimitiveTriangles, Mesh::kIndices16Bit);
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = system.GetModules().shape;
    // Set before MeshShape, whose UpdateCachedMesh call brings the index 9 down to 1, the last of
    // the two sub-meshes.
    shape.m_MeshMaterialIndex = 9;
    shape.m_UseMeshMaterialIndex = true;
    MeshShape(system, mesh, kPlaceOnVertex);
    EXPECT_EQ(shape.m_MeshMaterialIndex, 1);
    EXPECT_EQ(shape.GetTriangleTable().size(), 1u);

    // The local reference mesh dangles from here on, so the rest of the test goes through the
    // shape only.
    Object::DestroySingle(&mesh);
    EXPECT_EQ(shape.GetCachedMesh(), nullptr) << "the mesh's deletion message clears it";
    const ParticleBuffer& buffer = Place(system, 2);
    EXPECT_EQ(buffer.position[1], Vector3f(0.0f, 0.0f, 0.0f)) << "placement skipped";
}

TEST_F(ShapeMeshTest, ASkinnedShapeStartsParticlesOnTheMeshInItsCurrentPose)
{
    // The arm with its elbow turned 90 degrees: the vertices past the elbow stand up along +y.
    skinnedarm::ArmRig rig = skinnedarm::NewArmRig(Vector3f(0.0f, 0.0f, 0.0f), 90.0f, 1);
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = system.GetModules().shape;
    shape.type = kShapeSkinnedMeshRenderer;
    shape.placementMode = kPlaceOnVertex;
    shape.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(rig.renderer);
    shape.UpdateCachedMesh();
    shape.random.SetSeed(4);
    // Stops the test early, since the placement checks mean nothing if the renderer's mesh was not
    // picked up.
    ASSERT_EQ(shape.GetCachedMesh(), rig.mesh);
    EXPECT_EQ(shape.GetRendererEmitterTransform(), rig.holder->QueryTransform())
        << "no root bone: the renderer's own transform";

    const ParticleBuffer& buffer = Place(system, 80);
    std::vector<Vector3f> posed;
    // The same bend of 90 degrees the rig was built with. If one changes, the other must follow.
    for (int32_t v = 0; v < skinnedarm::kVertexCount; ++v)
        posed.push_back(skinnedarm::ExpectedPosition(v, 1, 90.0f));
    // Matching a posed vertex is not enough by itself, as every particle could sit on the part of
    // the arm that does not move. A height above 0.3 shows that the bent part is used too.
    bool raised = false;
    for (size_t i = 0; i < 80; ++i)
    {
        const Vector3f& p = buffer.position[i];
        const bool onAVertex = std::any_of(posed.begin(), posed.end(), [&p](const Vector3f& q) {
            return std::fabs(p.x - q.x) < 1e-4f && std::fabs(p.y - q.y) < 1e-4f && std::fabs(p.z - q.z) < 1e-4f;
        });
        EXPECT_TRUE(onAVertex) << p.x << ", " << p.y;
        raised = raised || p.y > 0.3f;
    }
    EXPECT_TRUE(raised) << "some start on the turned forearm";
}
