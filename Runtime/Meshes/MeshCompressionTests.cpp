/*
 * Checks the packing of mesh data in both directions, against expected streams and layouts written
 * out by hand. In one direction a mesh or a skin array is compressed, and the packed vectors are
 * unpacked and compared item by item. In the other, small packed vectors are assembled directly,
 * so that their contents are known or deliberately spoiled, and then decompressed into a mesh
 * whose layout and values are read back. The fixture supplies the object environment that meshes
 * need, while the checks of item counts and level tables do without it.
 */
#include "Runtime/Meshes/MeshCompression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The vector's own item count sizes the result. A failed unpack is recorded without ending the
// test, so the caller's comparison still runs and shows what came out.
std::vector<uint32_t> Unpacked(const PackedBitVector& vector)
{
    std::vector<uint32_t> values(vector.m_NumItems);
    EXPECT_TRUE(vector.UnpackInts(values.data()));
    return values;
}

// Every unpacked value lies within half a quantisation step of the original.
void ExpectWithinHalfAStep(const PackedBitVector& vector, const std::vector<float>& original, const char* what)
{
    // The counts have to agree first, because the output buffer and the loop below are both sized
    // by the original. A failed assertion leaves only this helper; the calling test goes on to its
    // next stream.
    ASSERT_EQ(vector.m_NumItems, original.size()) << what;
    std::vector<float> back(original.size());
    ASSERT_TRUE(UnpackFloats(vector, back.data(), 1, 4)) << what;
    // A range cut into 2^bits - 1 steps is off by at most half a step after rounding. The test
    // positions below span -4 to 6, so at 10 bits the bound is 10 / 1023 / 2, about 0.0049. A bit
    // size of 0 would divide by zero, and a stream without bits can only give back one value, so
    // its bound is 0.
    const double halfStep = vector.m_BitSize ? vector.m_Range / (std::ldexp(1.0, vector.m_BitSize) - 1) / 2 : 0.0;
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_LE(std::fabs(double(back[i]) - original[i]), halfStep * 1.0001 + 1e-6) << what << " " << i;
}

// Mesh objects can only be created while their classes are registered, so each test gets an
// environment of its own that lasts as long as the fixture.
struct MeshCompressionTest : ::testing::Test
{
    ObjectModelEnvironment environment{&RegisterMeshClasses};
};
} // namespace

TEST_F(MeshCompressionTest, SkinWeightsAreKeptInThirtyFirstsWithTheLastImplied)
{
    const BoneInfluence skin[] = {
        {{1.0f, 0.0f, 0.0f, 0.0f}, {4, 0, 0, 0}},
        {{0.5f, 0.5f, 0.0f, 0.0f}, {1, 2, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {3, 5, 6, 7}},
    };
    struct Case
    {
        int vertex;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
    };
    // Storing stops once a vertex's weights reach 31. 0.5 gives 15 of 31 and the second weight
    // takes the remaining 16, so two bones are enough. Four quarters give 7, 7, 7, a sum of 21;
    // the fourth weight, 10, is not stored, but its bone is.
    for (const Case& c : {Case{0, {31}, {4}}, Case{1, {15, 16}, {1, 2}}, Case{2, {7, 7, 7}, {3, 5, 6, 7}}})
    {
        CompressedMesh compressed;
        CompressSkinWeights(compressed, &skin[c.vertex], 1);
        EXPECT_EQ(Unpacked(compressed.m_Weights), c.weights) << c.vertex;
        EXPECT_EQ(Unpacked(compressed.m_BoneIndices), c.bones) << c.vertex;
    }
    // Nothing separates the vertices in the joined streams. A reader finds each boundary from the
    // weights alone: 31 ends the first vertex, 15 + 16 the second, and the third ends after its
    // three stored weights.
    CompressedMesh all;
    CompressSkinWeights(all, skin, 3);
    EXPECT_EQ(Unpacked(all.m_Weights), (std::vector<uint32_t>{31, 15, 16, 7, 7, 7}));
    EXPECT_EQ(Unpacked(all.m_BoneIndices), (std::vector<uint32_t>{4, 1, 2, 3, 5, 6, 7}));
}

TEST_F(MeshCompressionTest, EveryLevelRoundTripsTheVertexStreamsWithinHalfAStep)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<float> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    for (int i = 0; i < 40; ++i)
    {
        const float t = float(i) / 39.0f;
        positions.emplace_back(std::sin(t * 7.0f) * 3.0f, t * 10.0f - 4.0f, std::cos(t * 5.0f));
        // The sign of z alternates from vertex to vertex, so a sign stream that is constant or
        // shifted by one cannot match.
        const Vector3f n(std::sin(t * 3.0f), std::cos(t * 3.0f) * 0.6f, i % 2 ? 0.8f : -0.8f);
        normals.push_back(n / Magnitude(n));
        // The signs of z and w follow different periods, 3 and 2, so all four combinations occur
        // within the first four vertices: (-,-), (+,+), (+,-), (-,+).
        tangents.emplace_back(std::cos(t), std::sin(t) * 0.5f, i % 3 ? 0.3f : -0.3f, i % 2 ? 1.0f : -1.0f);
        uv0.insert(uv0.end(), {t, 1.0f - t});
        uv1.insert(uv1.end(), {t * 4.0f, t, t * t});
        colors.emplace_back(uint8_t(i * 6), uint8_t(255 - i), uint8_t(i), 255);
    }
    mesh->SetVertices(positions.data(), 40);
    mesh->SetNormals(normals.data(), 40);
    mesh->SetTangents(tangents.data(), 40);
    mesh->SetUVs(0, uv0.data(), 2, 40);
    mesh->SetUVs(1, uv1.data(), 3, 40);
    mesh->SetColors32(colors.data(), 40);
    // Index 39 is the last vertex, so the highest index the mesh allows is packed as well.
    const std::vector<uint32_t> triangles = {0, 1, 2, 2, 3, 39, 10, 20, 30};
    ASSERT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));

    // The expected streams are built from the source arrays and not from the mesh, in the item
    // order the compressor has to keep.
    std::vector<float> flatPositions, normalPairs, tangentPairs, flatColors;
    std::vector<uint32_t> normalSigns, tangentSigns;
    for (int i = 0; i < 40; ++i)
    {
        flatPositions.insert(flatPositions.end(), {positions[i].x, positions[i].y, positions[i].z});
        normalPairs.insert(normalPairs.end(), {normals[i].x, normals[i].y});
        normalSigns.push_back(normals[i].z > 0.0f);
        tangentPairs.insert(tangentPairs.end(), {tangents[i].x, tangents[i].y});
        // Two signs a vertex, z before w; a positive component is stored as 1.
        tangentSigns.insert(tangentSigns.end(), {tangents[i].z > 0.0f, tangents[i].w > 0.0f});
        flatColors.insert(flatColors.end(),
                          {colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, colors[i].a / 255.0f});
    }
    // Channels follow one another whole instead of being interleaved by vertex: 80 floats of
    // channel 0, then 120 of channel 1.
    std::vector<float> uvs = uv0;
    uvs.insert(uvs.end(), uv1.begin(), uv1.end());

    for (int32_t level = 1; level <= 3; ++level)
    {
        MeshCompressionBits bits{};
        ASSERT_TRUE(GetMeshCompressionBits(level, bits));
        CompressedMesh compressed;
        CompressMesh(compressed, *mesh, bits);
        EXPECT_EQ(compressed.m_Vertices.m_BitSize, bits.positions) << level;
        ExpectWithinHalfAStep(compressed.m_Vertices, flatPositions, "positions");
        ExpectWithinHalfAStep(compressed.m_Normals, normalPairs, "normals");
        ExpectWithinHalfAStep(compressed.m_Tangents, tangentPairs, "tangents");
        ExpectWithinHalfAStep(compressed.m_FloatColors, flatColors, "colours");
        ExpectWithinHalfAStep(compressed.m_UV, uvs, "texture coordinates");
        // Texture coordinates span 0-4: two more bits than the level's.
        EXPECT_EQ(compressed.m_UV.m_BitSize, bits.uvs + 2) << level;
        // Channel 0 has two components, 4 + 1 = 5, and channel 1 has three, 4 + 2 = 6 in the next
        // four bits, which together make 0x65.
        EXPECT_EQ(compressed.m_UVInfo, (1u | 4u) | ((2u | 4u) << 4));
        EXPECT_EQ(Unpacked(compressed.m_NormalSigns), normalSigns);
        EXPECT_EQ(Unpacked(compressed.m_TangentSigns), tangentSigns);
        EXPECT_EQ(Unpacked(compressed.m_Triangles), triangles);
        // The mesh was given no skin, so there are no weights to pack.
        EXPECT_EQ(compressed.m_Weights.m_NumItems, 0u);
    }
    MeshCompressionBits none{};
    EXPECT_FALSE(GetMeshCompressionBits(0, none));
    Object::DestroySingle(mesh);
}

TEST_F(MeshCompressionTest, AMeshWithPositionsOnlyLeavesTheOtherStreamsEmpty)
{
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    CompressedMesh compressed;
    MeshCompressionBits bits{};
    ASSERT_TRUE(GetMeshCompressionBits(2, bits));
    CompressMesh(compressed, *mesh, bits);
    // Three vertices of three components each.
    EXPECT_EQ(compressed.m_Vertices.m_NumItems, 9u);
    // A missing stream must be wholly empty. Its bit size has to be 0 too, not the level's count,
    // so that nothing suggests there are items to read.
    for (const PackedBitVector* empty : {&compressed.m_UV, &compressed.m_Normals, &compressed.m_NormalSigns,
                                         &compressed.m_Tangents, &compressed.m_TangentSigns,
                                         &compressed.m_FloatColors, &compressed.m_Weights,
                                         &compressed.m_BoneIndices, &compressed.m_Triangles})
    {
        EXPECT_EQ(empty->m_NumItems, 0u);
        EXPECT_EQ(empty->m_BitSize, 0);
        EXPECT_TRUE(empty->m_Data.empty());
    }
    EXPECT_EQ(compressed.m_UVInfo, 0u);
    Object::DestroySingle(mesh);
}

namespace
{
// Packs a flat list, one float after another, so that a test can write a stream exactly as it
// would stand in the compressed mesh.
PackedBitVector Floats(const std::vector<float>& values, int32_t bits = 16)
{
    PackedBitVector vector;
    PackFloats(vector, values.data(), 1, sizeof(float), int32_t(values.size()), bits, false);
    return vector;
}

PackedBitVector Ints(const std::vector<uint32_t>& values)
{
    PackedBitVector vector;
    vector.PackInts(values.data(), int32_t(values.size()));
    return vector;
}

// Three vertices of one triangle.
CompressedMesh Triangle()
{
    CompressedMesh compressed;
    compressed.m_Vertices = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    compressed.m_Triangles = Ints({0, 1, 2});
    return compressed;
}
} // namespace

// Covers the choices made while unpacking: how z is recovered, which dimension each
// texture-coordinate set gets, and whether colours become bytes or stay floats.
TEST_F(MeshCompressionTest, DecompressingRebuildsNormalsFromTheirSignsAndTakesTheLayoutOfTheStreams)
{
    CompressedMesh compressed = Triangle();
    // The three pairs take different paths. 0.36 + 0.64 is 1, which leaves z at 0. 0.09 + 0.16 is
    // 0.25, so z is the root of 0.75, negative because the sign is 0. 0.64 + 0.64 is 1.28, longer
    // than a unit vector, so z is 0 and x and y are scaled down to 0.8 / 1.1314 = 0.7071.
    compressed.m_Normals = Floats({0.6f, 0.8f, 0.3f, 0.4f, 0.8f, 0.8f});
    compressed.m_NormalSigns = Ints({1, 0, 1});
    // The low four bits, 5, announce a set of two components, and the next four, 6, one of three.
    // The stream must therefore hold 3 * 2 + 3 * 3 = 15 items.
    compressed.m_UVInfo = 0x65;
    compressed.m_UV = Floats(std::vector<float>(3 * 2 + 3 * 3, 0.5f));
    compressed.m_FloatColors = Floats({0, 0.5f, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0});
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    compressed.Decompress(*mesh);

    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(mesh->GetIndexBuffer(), (std::vector<uint16_t>{0, 1, 2}));
    Vector3f normals[3];
    mesh->GetNormals(normals);
    const Vector3f expected[] = {{0.6f, 0.8f, 0.0f}, {0.3f, 0.4f, -0.866025f}, {0.707107f, 0.707107f, 0.0f}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(normals[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(normals[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(normals[i].z, expected[i].z, 1e-4f) << i;
    }
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).dimension, 2);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord1).dimension, 3);
    // Colours within 0..1 become bytes.
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).format, kChannelFormatColor);
    ColorRGBA32 colours[3];
    mesh->GetColors32(colours);
    // 0.5 * 255 is 127.5, which has to round up to 128; truncation would give 127.
    EXPECT_EQ(colours[0], ColorRGBA32(0, 128, 255, 255));
    EXPECT_EQ(colours[2], ColorRGBA32(0, 0, 0, 0));

    // Older data: no UV information, four items a vertex make two sets; colours over 0..2 stay floats.
    CompressedMesh older = Triangle();
    older.m_UV = Floats(std::vector<float>(3 * 4, 0.25f));
    // One component of 2 is enough to keep the whole channel in floats, since a byte cannot hold
    // anything above 1.
    older.m_FloatColors = Floats({0, 2, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0});
    Mesh* olderMesh = CreateObject<Mesh>(kMemBaseObject);
    older.Decompress(*olderMesh);
    EXPECT_EQ(olderMesh->GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension, 2);
    EXPECT_EQ(olderMesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 2);
    EXPECT_EQ(olderMesh->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
}

TEST_F(MeshCompressionTest, DecompressedWeightsFollowTheirThirtyFirstsWithTheLastImplied)
{
    CompressedMesh compressed = Triangle();
    // Vertex 0: 31 on bone 4; vertex 1: 20, 5, 3 and the implied 3 on bones 1, 2, 3, 7; vertex 2: 31 on bone 5.
    compressed.m_Weights = Ints({31, 20, 5, 3, 31});
    // One bone more than there are weights. The vertices use 1, 3 and 1 weights but 1, 4 and 1
    // bones, because vertex 1 stops at 20 + 5 + 3 = 28 and its fourth weight, 31 - 28 = 3, is
    // implied.
    compressed.m_BoneIndices = Ints({4, 1, 2, 3, 7, 5});
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    compressed.Decompress(*mesh);
    const std::vector<BoneInfluence>& skin = mesh->GetSkin();
    ASSERT_EQ(skin.size(), 3u);
    // 31 / 31 is exactly 1, so this needs no tolerance.
    EXPECT_EQ(skin[0].weight[0], 1.0f);
    EXPECT_EQ(skin[0].boneIndex[0], 4);
    EXPECT_EQ(skin[0].weight[1], 0.0f);
    EXPECT_EQ(skin[0].weight[3], 0.0f);
    const float expected[] = {20.0f / 31, 5.0f / 31, 3.0f / 31, 3.0f / 31};
    const int32_t bones[] = {1, 2, 3, 7};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(skin[1].weight[k], expected[k]) << k;
        EXPECT_EQ(skin[1].boneIndex[k], bones[k]) << k;
    }
    EXPECT_EQ(skin[2].boneIndex[0], 5);
    // A skinned mesh takes the skinned stream split.
    EXPECT_EQ(mesh->GetVertexData().GetStreamMasks()[0], ChannelBit(kShaderChannelVertex));
}

TEST_F(MeshCompressionTest, CorruptStreamsAreReportedAndChangeNothing)
{
    LogCapture log;
    struct Case
    {
        const char* name;
        // A plain function pointer suffices, as the lambdas in the table capture nothing.
        void (*spoil)(CompressedMesh&);
    };
    const Case cases[] = {
        {"ten vertex items", [](CompressedMesh& c) { c.m_Vertices = Floats(std::vector<float>(10, 1.0f)); }},
        {"normals without their signs", [](CompressedMesh& c) { c.m_Normals = Floats(std::vector<float>(6, 0.5f)); }},
        {"short texture coordinates",
         [](CompressedMesh& c) {
             // One set of two components needs 6 items for three vertices; the stream has 5.
             c.m_UVInfo = 0x5;
             c.m_UV = Floats(std::vector<float>(5, 0.5f));
         }},
        {"too few bone indices",
         [](CompressedMesh& c) {
             // The weights add up to 28, so a fourth is implied and needs a fourth bone, but the
             // list ends after three.
             c.m_Weights = Ints({20, 5, 3});
             c.m_BoneIndices = Ints({1, 2, 3});
         }},
        {"weights of more vertices than there are",
         [](CompressedMesh& c) {
             // Each 31 completes a vertex, so the fourth weight belongs to a vertex that the mesh
             // does not have. The bone list is just as long, which leaves the vertex count as the
             // only mismatch.
             c.m_Weights = Ints({31, 31, 31, 31});
             c.m_BoneIndices = Ints({0, 0, 0, 0});
         }},
        {"a bit size of 40", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }},
        {"data shorter than its items", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize(2); }},
        {"an index past the vertices", [](CompressedMesh& c) { c.m_Triangles = Ints({0, 1, 3}); }},
        // Counts that name gigabytes of items in a few bytes of data.
        {"four billion triangle indices", [](CompressedMesh& c) { c.m_Triangles.m_NumItems = 0xFFFFFFFFu; }},
        {"four billion indices of zero width",
         [](CompressedMesh& c) {
             // Zeros pack into zero bits, so any count multiplied by the bit size needs no data at
             // all. Comparing the data length with the count cannot catch this one; the count
             // needs a limit of its own.
             c.m_Triangles = Ints({0, 0, 0});
             c.m_Triangles.m_NumItems = 0xFFFFFFFFu;
         }},
        {"a billion and a half weights",
         [](CompressedMesh& c) {
             c.m_Weights = Ints({31, 31, 31});
             c.m_BoneIndices = Ints({0, 1, 2});
             // The count is raised after packing, so the data still holds three items. Temporaries
             // of four bytes an item would take 6 GiB, so the count has to be rejected before
             // anything is allocated from it.
             c.m_Weights.m_NumItems = 0x60000000u;
         }},
        {"a billion and a half bone indices",
         [](CompressedMesh& c) {
             c.m_Weights = Ints({31, 31, 31});
             c.m_BoneIndices = Ints({0, 1, 2});
             c.m_BoneIndices.m_NumItems = 0x60000000u;
         }},
    };
    for (const Case& c : cases)
    {
        CompressedMesh compressed = Triangle();
        c.spoil(compressed);
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        // The mesh starts with one vertex while the stream describes three, so a partial write
        // would show in the vertex count.
        const Vector3f kept[] = {{7, 7, 7}};
        mesh->SetVertices(kept, 1);
        // Clearing the log for each case ties the single expected message to that case.
        log.Clear();
        compressed.Decompress(*mesh);
        EXPECT_EQ(log.CountMessage("Corrupt compressed mesh"), 1u) << c.name;
        EXPECT_EQ(mesh->GetVertexCount(), 1u) << c.name;
        EXPECT_TRUE(mesh->GetIndexBuffer().empty()) << c.name;
        EXPECT_TRUE(mesh->GetSkin().empty()) << c.name;
    }
}

TEST_F(MeshCompressionTest, ColoursOfAnInfiniteRangeReadAsZeroBytes)
{
    CompressedMesh compressed = Triangle();
    compressed.m_FloatColors = Floats({0, 0.25f, 0.5f, 1, 0, 0.25f, 0.5f, 1, 0, 0.25f, 0.5f, 1});
    compressed.m_FloatColors.m_Start = 0.0f;
    // With a step of minus infinity, level 0 gives 0 times infinity, which is NaN, and higher
    // levels give minus infinity. C++ leaves the conversion of either to an integer undefined, so
    // the value has to be brought to 0 beforehand.
    compressed.m_FloatColors.m_Range = -std::numeric_limits<float>::infinity();
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    ASSERT_TRUE(compressed.Decompress(*mesh));
    // The nonzero fill makes sure that the zeros read below were really written.
    std::vector<ColorRGBA32> colors(3, ColorRGBA32{9, 9, 9, 9});
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors, std::vector<ColorRGBA32>(3, ColorRGBA32{0, 0, 0, 0})) << "levels times an infinite step are not numbers";
}

TEST(CompressedMeshValidity, ItemCountsMustFitTheVertexCount)
{
    struct Case
    {
        const char* name;
        uint32_t vertices, normals, normalSigns, tangents, tangentSigns, colors;
        bool valid;
    };
    // 30 position items make 10 vertices, which call for 20 normal items with 10 signs, 20 tangent
    // items with 20 signs, and 40 colour items. A stream with no items counts as absent and fits
    // any vertex count.
    const Case cases[] = {
        {"ten vertices with normals", 30, 20, 10, 0, 0, 0, true},
        {"a vertex item too many", 31, 20, 10, 0, 0, 0, false},
        {"a normal sign short", 30, 20, 9, 0, 0, 0, false},
        {"tangents with two signs a vertex", 30, 20, 10, 20, 20, 40, true},
        {"tangents with one sign a vertex", 30, 20, 10, 20, 10, 0, false},
        {"colours of three items a vertex", 30, 0, 0, 0, 0, 30, false},
        {"nothing at all", 0, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        // Only the counts are set and the vectors hold no data, so the answer has to come from the
        // counts alone.
        CompressedMesh mesh;
        mesh.m_Vertices.m_NumItems = c.vertices;
        mesh.m_Normals.m_NumItems = c.normals;
        mesh.m_NormalSigns.m_NumItems = c.normalSigns;
        mesh.m_Tangents.m_NumItems = c.tangents;
        mesh.m_TangentSigns.m_NumItems = c.tangentSigns;
        mesh.m_FloatColors.m_NumItems = c.colors;
        EXPECT_EQ(mesh.IsValid(), c.valid) << c.name;
    }
}

TEST(MeshCompressionLevels, EachLevelHasItsRowOfBitCounts)
{
    struct Case
    {
        int32_t level;
        bool compressing;
        MeshCompressionBits bits;
    };
    const Case cases[] = {
        {0, false, {-1, -1, -1, -1}},
        {1, true, {20, 8, 16, 8}},
        {2, true, {16, 8, 10, 6}},
        {3, true, {10, 6, 8, 4}},
        {4, false, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        // The fields start at 0, so the -1 expected for levels without compression must have been
        // written by the call.
        MeshCompressionBits bits{};
        EXPECT_EQ(GetMeshCompressionBits(c.level, bits), c.compressing) << c.level;
        EXPECT_EQ(bits.positions, c.bits.positions) << c.level;
        EXPECT_EQ(bits.normals, c.bits.normals) << c.level;
        EXPECT_EQ(bits.uvs, c.bits.uvs) << c.level;
        EXPECT_EQ(bits.colors, c.bits.colors) << c.level;
    }
}
