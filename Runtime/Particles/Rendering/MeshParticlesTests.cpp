/*
 * Exercises the mesh-particle table and its writer on small hand-made meshes. A test makes a
 * system with its renderer, caches the meshes, places particles of chosen seeds and builds the
 * table; chunk ends and layout are checked directly, while written bytes are read back through the
 * table's stride and channel offsets. Output buffers are sized from the table, so the build has to
 * come before the allocation and the write. A table that was built holds mesh data, which
 * ReleaseMeshData gives back before another is built.
 */
#include "Runtime/Particles/Rendering/MeshParticles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"
#include "Testing/LogCapture.h"

namespace
{
const char kTooManyVertices[] = "Mesh particle system has too many vertices - some particles will be ignored";

// A mesh of the given vertex count drawing one triangle of its first three vertices.
Mesh& NewTriangleMesh(uint32_t vertexCount)
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    // vertexCount must be at least 3, since entries 1 and 2 are written without a check. The
    // vertices beyond them stay at the origin and serve only to make the mesh count for more in a
    // chunk.
    std::vector<Vector3f> positions(vertexCount, Vector3f::zero);
    positions[1] = Vector3f(1.0f, 0.0f, 0.0f);
    positions[2] = Vector3f(0.0f, 1.0f, 0.0f);
    mesh.SetVertices(positions.data(), vertexCount);
    const uint32_t triangle[] = {0, 1, 2};
    EXPECT_TRUE(mesh.SetTriangles(triangle, 3, 0));
    return mesh;
}

// Both helpers work through m_System. RendererWith replaces it with a new system on each call, so
// it has to run before Particles, which would otherwise go through a null pointer or fill the
// system of an earlier call.
class MeshParticlesTest : public ParticleSystemTest
{
protected:
    ParticleSystemRenderer& RendererWith(std::initializer_list<Mesh*> meshes)
    {
        m_System = &NewSystem();
        ParticleSystemRenderer& renderer = *m_System->GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetRenderMode(kParticleRenderMeshParticles);
        int32_t slot = 0;
        for (Mesh* mesh : meshes)
            renderer.SetMesh(slot++, PPtr<Mesh>(mesh));
        // Comes after the slots are set, because the table draws from the renderer's cached
        // triangle lists rather than from the meshes' current ones.
        renderer.UpdateCachedMeshes();
        return renderer;
    }
    // Particles of these seeds at the origin.
    ParticleBuffer& Particles(const std::vector<uint32_t>& seeds)
    {
        ParticleBuffer& buffer = m_System->GetParticles();
        for (uint32_t seed : seeds)
            buffer.randomSeed[PlaceParticle(buffer, Vector3f::zero, Vector3f::zero)] = seed;
        return buffer;
    }

    ParticleSystem* m_System = nullptr;
};

// A seed whose particle draws the given mesh of meshCount.
uint32_t SeedDrawing(int32_t mesh, int32_t meshCount)
{
    // There is no upper bound: the search ends only at a match, so mesh has to be an index that
    // ChooseParticleMesh can return for this meshCount.
    for (uint32_t seed = 0;; ++seed)
        if (ChooseParticleMesh(seed, meshCount) == mesh)
            return seed;
}
} // namespace

TEST_F(MeshParticlesTest, ChunksCloseBeforeTheirVertexLimitAndStopAfterTheEighth)
{
    struct Case
    {
        std::vector<uint32_t> meshVertices;
        int32_t particles;
        std::vector<uint32_t> chunkEndParticles;
        size_t warnings;
    };
    // A chunk closes before it reaches 32,768 vertices. Two copies of 20,000 make 40,000, so each
    // particle stands alone; two of 16,384 make exactly 32,768, which is already too many, so
    // three particles take three chunks. Five of 100 make 500 and share one.
    const Case cases[] = {
        // Every particle after the first starts a chunk; the ninth is dropped.
        {{20000, 20000}, 10, {1, 2, 3, 4, 5, 6, 7, 8}, 1},
        // A mesh above the limit takes a chunk to itself: the first chunk is empty, particles
        // 0 to 6 are drawn.
        {{40000}, 10, {0, 1, 2, 3, 4, 5, 6, 7}, 1},
        {{100}, 5, {5}, 0},
        {{16384}, 3, {1, 2, 3}, 0},
    };
    for (const Case& c : cases)
    {
        // A capture for each case, so that the warnings counted below are those of this case's
        // build.
        LogCapture log;
        std::vector<Mesh*> meshes;
        for (uint32_t vertices : c.meshVertices)
            meshes.push_back(&NewTriangleMesh(vertices));
        // The mesh count varies by case and the helper takes a braced list, so the slots are
        // filled by hand and the cache is refreshed again afterwards.
        ParticleSystemRenderer& renderer = RendererWith({});
        for (size_t m = 0; m < meshes.size(); ++m)
            renderer.SetMesh(int32_t(m), PPtr<Mesh>(meshes[m]));
        renderer.UpdateCachedMeshes();
        std::vector<uint32_t> seeds;
        // With two meshes the seeds decide which one a particle draws, but both have the same
        // vertex count, so the expected chunk ends hold for either choice.
        for (int32_t i = 0; i < c.particles; ++i)
            seeds.push_back(uint32_t(i));
        ParticleBuffer& buffer = Particles(seeds);

        MeshParticleTable table;
        ASSERT_TRUE(BuildMeshParticleTable(renderer, buffer, table));
        std::vector<uint32_t> ends;
        for (int32_t j = 0; j < table.chunkCount; ++j)
        {
            ends.push_back(table.chunkEnds[j].particle);
            // Chunk ends are running totals over the whole geometry; a chunk's own vertices are
            // the difference from the end before it.
            const uint32_t before = j > 0 ? table.chunkEnds[j - 1].vertices : 0;
            EXPECT_LE(table.chunkEnds[j].vertices - before, 65536u) << "16-bit indices reach every vertex";
        }
        EXPECT_EQ(ends, c.chunkEndParticles) << c.meshVertices[0];
        // Each mesh is one triangle, so the total is three indices for each particle before the
        // last end: 24 for eight drawn particles, 21 in the case whose first chunk is empty.
        EXPECT_EQ(table.IndexCount(), 3 * ends.back());
        EXPECT_EQ(log.CountMessage(kTooManyVertices), c.warnings);
        table.ReleaseMeshData();
        DestroyAllLiveObjects();
    }
}

TEST_F(MeshParticlesTest, AJobsChunkEndsStayWithinTheRoomItWasGiven)
{
    ParticleSystemRenderer& renderer = RendererWith({&NewTriangleMesh(100)});
    ParticleBuffer& buffer = Particles({1, 2, 3, 4, 5});
    MeshParticleTable table;
    ASSERT_TRUE(BuildMeshParticleTable(renderer, buffer, table));
    // Copies have 100 vertices, so two take 200 of the 250 and a third would need 300. The index
    // limit never decides here: all five particles need only 15.
    SetMeshParticleChunkEnds(table, buffer, 250, 1000);
    ASSERT_EQ(table.chunkCount, 1);
    EXPECT_EQ(table.chunkEnds[0].particle, 2u);
    EXPECT_EQ(table.VertexCount(), 200u);
    table.ReleaseMeshData();
}

TEST_F(MeshParticlesTest, WithoutAUsableFirstMeshThereIsNoTable)
{
    Mesh& empty = *CreateObject<Mesh>(kMemBaseObject);
    MeshParticleTable table;
    for (Mesh* first : {static_cast<Mesh*>(nullptr), &empty})
    {
        // A null entry stands for a renderer on which no mesh was set; the other has a mesh object
        // without vertices. Both have to be refused even though a particle is there to draw.
        ParticleSystemRenderer& renderer = first ? RendererWith({first}) : RendererWith({});
        EXPECT_FALSE(BuildMeshParticleTable(renderer, Particles({1}), table));
    }
    EXPECT_EQ(table.meshCount, 0);

    // Cached with a triangle using vertex 3, then edited down to three vertices.
    Mesh& edited = NewTriangleMesh(4);
    const uint32_t triangle[] = {0, 1, 3};
    ASSERT_TRUE(edited.SetTriangles(triangle, 3, 0));
    ParticleSystemRenderer& renderer = RendererWith({&edited});
    ASSERT_EQ(renderer.GetCachedMeshIndices(0).size(), 3u);
    // The mesh is moved off vertex 3 before its vertices shrink, so it agrees with itself. The
    // cache is not refreshed, so the renderer still holds {0, 1, 3}, and the build has to notice
    // that 3 is out of range for three vertices.
    const uint32_t first[] = {0, 1, 2};
    ASSERT_TRUE(edited.SetTriangles(first, 3, 0));
    const Vector3f three[3] = {};
    edited.SetVertices(three, 3);
    ASSERT_EQ(edited.GetVertexCount(), 3u);
    EXPECT_FALSE(BuildMeshParticleTable(renderer, Particles({1}), table)) << "its triangle reaches past the vertices";
}

TEST_F(MeshParticlesTest, TheLayoutTakesTheFirstMeshsNormalsAndTangentsAndTheWidestTextureCoordinates)
{
    Mesh& first = NewTriangleMesh(3);
    const Vector3f normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector4f tangents[] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
    first.SetNormals(normals, 3);
    first.SetTangents(tangents, 3);
    Mesh& second = NewTriangleMesh(3);
    second.SetNormals(normals, 3);
    const float uvw[] = {0.25f, 0.5f, 0.75f, 0, 0, 0, 0, 0, 0};
    second.SetUVs(1, uvw, 3, 3);
    ParticleSystemRenderer& renderer = RendererWith({&first, &second});
    // The seed picks the second mesh, the one without tangents, while the layout's tangent channel
    // comes from the first.
    ParticleBuffer& buffer = Particles({SeedDrawing(1, 2)});

    MeshParticleTable table;
    ASSERT_TRUE(BuildMeshParticleTable(renderer, buffer, table));
    EXPECT_EQ(table.normalTangentMask, kMeshParticleNormalsAndTangents);
    EXPECT_EQ(table.texCoordChannelCount, 2);
    EXPECT_EQ(table.layoutTexCoordDimensions[0], 2) << "a channel no mesh has is still two wide";
    EXPECT_EQ(table.layoutTexCoordDimensions[1], 3);
    // Position, normal, colour, two coordinates of 2 and 3, tangent.
    EXPECT_EQ(table.vertexStride, 12u + 12u + 4u + 8u + 12u + 16u);
    // Six bits are set, as many as the channels that add up to the 64-byte stride. The two bits of
    // kMeshParticleNormalsAndTangents, 0x82, are among them.
    EXPECT_EQ(table.channelMask, 0x9Fu);

    // Filled with a non-zero byte, so the zero tangents expected below prove that the writer
    // stored them and did not skip the channel.
    std::vector<uint8_t> vertices(table.VertexCount() * table.vertexStride, 0xCD);
    std::vector<uint16_t> indices(table.IndexCount());
    const ColorRGBA32 color(10, 20, 30, 40);
    const float size = 1.0f;
    ParticleRenderData data{&color, &size, nullptr};
    WriteMeshParticles(ParticleGeometryParams(), ParticleRenderSettings(), buffer, data, table, vertices.data(),
                       indices.data());
    for (uint32_t v = 0; v < 3; ++v)
    {
        Vector4f tangent;
        std::memcpy(&tangent, &vertices[v * table.vertexStride + table.channelOffsets[kShaderChannelTangent]],
                    sizeof(tangent));
        EXPECT_EQ(tangent, Vector4f(0, 0, 0, 0)) << "the second mesh has no tangents";
        float uv[3];
        std::memcpy(uv, &vertices[v * table.vertexStride + table.channelOffsets[kShaderChannelTexCoord1]], sizeof(uv));
        // Vertex 0 carries 0.25 and 0.75 in its first and third components; reading the third
        // shows that a three-wide coordinate is not cut to two.
        EXPECT_EQ(uv[0], uvw[3 * v]);
        EXPECT_EQ(uv[2], uvw[3 * v + 2]);
    }
    table.ReleaseMeshData();
}

TEST_F(MeshParticlesTest, ACopyIsTurnedSizedAndMovedByItsParticleAndTintedByTheMeshColours)
{
    Mesh& mesh = NewTriangleMesh(3);
    const Vector3f normals[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    mesh.SetNormals(normals, 3);
    const float uv[] = {0, 0, 1, 0, 0, 1};
    mesh.SetUVs(0, uv, 2, 3);
    ParticleSystemRenderer& renderer = RendererWith({&mesh});
    ParticleBuffer& buffer = Particles({7, 8});
    buffer.AddAxisOfRotation();
    buffer.position[1] = Vector3f(1.0f, 2.0f, 3.0f);
    // The axis is deliberately not of unit length: the expected results show a plain quarter turn,
    // with the length 2 adding no scale.
    buffer.axisOfRotation[1] = Vector3f(0.0f, 0.0f, 2.0f);
    buffer.rotation[2][1] = 1.5707964f;

    MeshParticleTable table;
    ASSERT_TRUE(BuildMeshParticleTable(renderer, buffer, table));
    std::vector<uint8_t> vertices(table.VertexCount() * table.vertexStride);
    std::vector<uint16_t> indices(table.IndexCount());
    const ColorRGBA32 colors[] = {{200, 100, 50, 255}, {255, 255, 255, 255}};
    const float sizes[] = {1.0f, 2.0f};
    // A 2 x 2 sheet at a quarter: tile 1, the top right.
    const float frames[] = {0.25f, 0.25f};
    ParticleGeometryParams params;
    // The sheet values are filled in by hand because CompleteGeometryParams is not called here. A
    // frame of 0.25 times 4 tiles is tile 1, whose lower left corner is (0.5, 0.5).
    params.tilesX = params.tilesY = 2;
    params.tileCount = 4.0f;
    params.tileWidth = params.tileHeight = 0.5f;
    WriteMeshParticles(params, ParticleRenderSettings(), buffer, ParticleRenderData{colors, sizes, frames}, table,
                       vertices.data(), indices.data());
    // The vertex number runs over all particles: with three vertices a copy, 4 is the second
    // vertex of the second particle.
    const auto read = [&](uint32_t vertex, int32_t channel, void* out, size_t bytes) {
        std::memcpy(out, &vertices[vertex * table.vertexStride + table.channelOffsets[channel]], bytes);
    };
    Vector3f position, normal;
    ColorRGBA32 color;
    Vector2f coordinate;
    // The first particle: the mesh as it is, the particle colour kept exactly without mesh colours.
    read(1, kShaderChannelVertex, &position, sizeof(position));
    ExpectVectorNear(position, Vector3f(1.0f, 0.0f, 0.0f));
    read(1, kShaderChannelColor, &color, sizeof(color));
    EXPECT_EQ(color, colors[0]);
    read(1, kShaderChannelTexCoord0, &coordinate, sizeof(coordinate));
    EXPECT_EQ(coordinate, Vector2f(1.0f, 0.5f)) << "u 1 at the right of tile 1";
    // The second: a quarter turn about z, twice the size, at (1, 2, 3); indices from its own base.
    read(4, kShaderChannelVertex, &position, sizeof(position));
    // Vertex (1, 0, 0) doubled and turned becomes (0, 2, 0), and the particle's position (1, 2, 3)
    // brings it to (1, 4, 3).
    ExpectVectorNear(position, Vector3f(1.0f, 4.0f, 3.0f));
    read(4, kShaderChannelNormal, &normal, sizeof(normal));
    // The normal turns with the particle but does not take its size of 2.
    ExpectVectorNear(normal, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    table.ReleaseMeshData();

    // Mesh colours tint: each byte (particle x (mesh + 1)) >> 8.
    const ColorRGBA32 meshColors[] = {{127, 255, 0, 63}, {127, 255, 0, 63}, {127, 255, 0, 63}};
    mesh.SetColors32(meshColors, 3);
    ASSERT_TRUE(BuildMeshParticleTable(renderer, buffer, table));
    vertices.assign(table.VertexCount() * table.vertexStride, 0);
    WriteMeshParticles(params, ParticleRenderSettings(), buffer, ParticleRenderData{colors, sizes, nullptr}, table,
                       vertices.data(), indices.data());
    read(0, kShaderChannelColor, &color, sizeof(color));
    // Red is 200 x 128 >> 8 = 100, green 100 x 256 >> 8 = 100, blue 50 x 1 >> 8 = 0 and alpha 255
    // x 64 >> 8 = 63. Adding one lets a mesh byte of 255 keep the particle's byte unchanged.
    EXPECT_EQ(color, ColorRGBA32(100, 100, 0, 63));
    table.ReleaseMeshData();
}

TEST(MeshParticleChoice, SeedsSpreadOverTheMeshesAndOneMeshIsAlwaysChosen)
{
    int32_t counts[4] = {};
    for (uint32_t seed = 0; seed < 4000; ++seed)
    {
        EXPECT_EQ(ChooseParticleMesh(seed, 1), 0);
        const int32_t mesh = ChooseParticleMesh(seed, 4);
        // Checked with ASSERT, since the value indexes counts just below.
        ASSERT_GE(mesh, 0);
        ASSERT_LT(mesh, 4);
        ++counts[mesh];
    }
    for (int32_t count : counts)
        EXPECT_GT(count, 800);
}
