/*
 * Runs the batching against a recording device and a fake mesh source, then compares the recorded
 * draws, statistics and buffer chunks with numbers worked out from the mesh sizes. A test fills
 * the source through AddMesh and calls Render, which builds one node per mesh and clears the
 * device's earlier calls first. Merged meshes show up in the dynamic buffer's chunks, static
 * batches as DrawBuffers calls, and single draws in the source's drawnAlone list. The sprite
 * geometry and flag tests call their functions directly and need no device.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr uint32_t kPositionOnly = 1u << kVertexChannelPosition;

// The answers for one node: info is what the batching reads when grouping, while positions and
// indices are what is merged. The index count in info must match the indices vector.
struct FakeMesh
{
    BatchNodeInfo info;
    bool drawable = true;
    std::vector<float> positions;
    std::vector<uint16_t> indices;
};

// The public destructor lets the fake source delete the object itself.
class CountedMeshData final : public GfxSharedData
{
public:
    ~CountedMeshData() override = default;
};

// Meshes of positions only; records which nodes it was asked to draw alone.
class FakeMeshSource final : public BatchMeshSource
{
public:
    std::vector<FakeMesh> meshes;
    std::vector<int32_t> drawnAlone;
    // One object serves all meshes, so its count shows whether every reference taken during a
    // render was returned.
    CountedMeshData* sharedData = new CountedMeshData();

    ~FakeMeshSource() override { delete sharedData; }

    // A mesh of count vertices forming count / 3 triangles.
    void AddMesh(uint32_t vertexCount, int32_t staticBatch = 0, bool drawable = true, uint32_t nodeFlags = 0)
    {
        FakeMesh mesh;
        mesh.drawable = drawable;
        mesh.info.staticBatchIndex = staticBatch;
        mesh.info.vertexCount = vertexCount;
        // Rounded down to whole triangles: 301 vertices give 300 indices.
        mesh.info.indexCount = vertexCount / 3 * 3;
        mesh.info.channelMask = kPositionOnly;
        mesh.info.nodeFlags = nodeFlags;
        mesh.positions.assign(size_t(vertexCount) * 3, 1.0f);
        for (uint32_t i = 0; i < mesh.info.indexCount; ++i)
            mesh.indices.push_back(uint16_t(i));
        meshes.push_back(mesh);
    }

    bool GetNodeMeshInfo(int32_t node, uint32_t, BatchNodeInfo& info) override
    {
        // The information is filled in even for a mesh that cannot be drawn, so only the returned
        // false marks such a node.
        info = meshes[size_t(node)].info;
        return meshes[size_t(node)].drawable;
    }
    BatchMeshBuffers GetMeshBuffers(int32_t) override { return {}; }
    // The triangle-list request is ignored, and the topology stays at the range's default.
    DrawBuffersRange GetSubMeshRange(int32_t node, bool) override
    {
        DrawBuffersRange range;
        range.indexCount = meshes[size_t(node)].info.indexCount;
        range.vertexCount = meshes[size_t(node)].info.vertexCount;
        return range;
    }
    bool GetBatchGeometry(int32_t node, uint32_t, BatchMeshGeometry& geometry) override
    {
        const FakeMesh& mesh = meshes[size_t(node)];
        // Points into the mesh's own vectors, so meshes must not change during a render.
        geometry.vertices = reinterpret_cast<const uint8_t*>(mesh.positions.data());
        geometry.vertexCount = mesh.info.vertexCount;
        geometry.indices = mesh.indices.data();
        geometry.indexCount = mesh.info.indexCount;
        // Taken once per geometry handed out; the batching answers each with
        // ReleaseSharedMeshData.
        sharedData->AddRef();
        geometry.sharedData = sharedData;
        return true;
    }
    const VertexDeclaration* GetBatchVertexDeclaration(uint32_t channelMask, uint32_t& stride) override
    {
        stride = GetBatchVertexStride(channelMask);
        return nullptr;
    }
    // Leaves no call on the device, so single draws are checked through this list alone.
    void DrawNode(int32_t node) override { drawnAlone.push_back(node); }
};

// Finds no property at all; it only has to be a sheet that is not null, so that the calls applying
// it can be counted.
class EmptySheet final : public ShaderPropertyValues
{
public:
    bool FindFloat(int32_t, float&) const override { return false; }
    bool FindVector(int32_t, Vector4Values&) const override { return false; }
    bool FindMatrix(int32_t, Matrix4x4f&) const override { return false; }
    bool FindTexture(int32_t, ShaderTextureValue&) const override { return false; }
    bool FindBuffer(int32_t, int32_t&) const override { return false; }
};

class BatchRendererTests : public testing::Test
{
protected:
    // The capabilities are reached through a reference to shared state, so each test starts from
    // default values.
    void SetUp() override { GetGraphicsCaps() = GraphicsCaps{}; }

    void Render(bool dynamicBatching, const ShaderPropertyValues* sheet = nullptr, bool shared = false)
    {
        nodes.resize(source.meshes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i].worldMatrix.SetIdentity();
            // The batching takes flags from the node and not from the mesh information, so they
            // have to be copied over.
            nodes[i].nodeFlags = source.meshes[i].info.nodeFlags;
        }
        BatchPass pass;
        pass.shaderChannels = kPositionOnly;
        pass.sheet = sheet;
        pass.sheetIsShared = shared;
        // Only the device's calls are cleared here; drawnAlone keeps growing until a test empties
        // it.
        device.ClearCalls();
        RenderMultipleMeshes(device, nodes.data(), int32_t(nodes.size()), source, pass, dynamicBatching);
    }

    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    FakeMeshSource source;
    std::vector<BatchRenderNode> nodes;
};
}  // namespace

TEST_F(BatchRendererTests, RunsBecomeStaticBatchesDynamicBatchesAndSingleDraws)
{
    // The nodes are, in order: 0 and 1 in static batch 1, 2 in static batch 2, 3 and 4 free to
    // merge, 5 flagged against batching, 6 not drawable and 7 with 301 vertices.
    source.AddMesh(30, 1);
    source.AddMesh(60, 1);
    source.AddMesh(9, 2);
    source.AddMesh(24);
    source.AddMesh(12);
    source.AddMesh(12, 0, true, kBatchNodeDontBatch);
    source.AddMesh(12, 0, false);
    source.AddMesh(301);
    Render(true);

    // Static batch 1 as one draw of two ranges, static batch 2 alone.
    std::vector<RecordedGfxDeviceCall> draws;
    for (const RecordedGfxDeviceCall& call : device.GetCalls())
        if (call.call == GfxDeviceCall::DrawBuffers)
            draws.push_back(call);
    // The first number is the count of ranges. The second matches the size of the group's first
    // mesh, 30 and 9, not the group's total.
    const std::vector<RecordedGfxDeviceCall> expectedDraws = {{GfxDeviceCall::DrawBuffers, 2, 30},
                                                              {GfxDeviceCall::DrawBuffers, 1, 9}};
    EXPECT_EQ(draws, expectedDraws);
    EXPECT_EQ(device.GetFrameStats().staticBatches.calls, 2);
    EXPECT_EQ(device.GetFrameStats().staticBatches.objects, 3);
    // 30 / 3 + 60 / 3 + 9 / 3 = 10 + 20 + 3.
    EXPECT_EQ(device.GetFrameStats().staticBatches.primitives, 33);

    // Nodes 3 and 4 merged into one chunk; the node that must not batch, and the large one, alone;
    // the node without a mesh skipped.
    const std::vector<RecordedDynamicVBOChunk>& chunks = device.GetRecordingDynamicVBO().GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    // 24 vertices of node 3 and 12 of node 4.
    EXPECT_EQ(chunks[0].verticesWritten, 36u);
    EXPECT_EQ(chunks[0].indicesWritten, 36u);
    EXPECT_EQ(chunks[0].drawCount, 1u);
    // The first index of node 4: its own 0, moved up by the 24 vertices ahead of it.
    EXPECT_EQ(chunks[0].indices[24], 24u);
    EXPECT_EQ(device.GetFrameStats().drawCalls.objects, 2);
    EXPECT_EQ(source.drawnAlone, (std::vector<int32_t>{5, 7}));
    // Every reference handed to the device was given back.
    EXPECT_EQ(source.sharedData->GetReferenceCount(), 1);
}

TEST_F(BatchRendererTests, JoinedStripsFitTheirChunkWithBridgesAndRepeatedLastIndices)
{
    for (int i = 0; i < 3; ++i)
    {
        source.AddMesh(5);
        FakeMesh& strip = source.meshes.back();
        strip.info.topology = kPrimitiveTriangleStrip;
        // AddMesh rounded 5 down to 3 indices, which suits triangles; a strip uses all five.
        strip.info.indexCount = 5;
        strip.indices = {0, 1, 2, 3, 4};
    }
    Render(true);
    const std::vector<RecordedDynamicVBOChunk>& chunks = device.GetRecordingDynamicVBO().GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    // Each odd strip repeats its last index; each joined strip adds two bridging indices.
    EXPECT_EQ(chunks[0].indicesWritten, 6u + 8u + 8u);
    // The capacity comes from DrawDynamicBatch's estimate, 3 * (5 + 3) = 24 against the 22
    // written.
    EXPECT_GE(chunks[0].indexCapacity, chunks[0].indicesWritten);
    // The first strip fills places 0 to 5 as 0, 1, 2, 3, 4, 4. The bridge then repeats its last
    // index, 4, and the next strip's first index, 0 + 5 vertices = 5.
    EXPECT_EQ(chunks[0].indices[6], 4u);
    EXPECT_EQ(chunks[0].indices[7], 5u);
}

TEST_F(BatchRendererTests, WithoutDynamicBatchingOrWithOneNodeEachMeshIsDrawnAlone)
{
    source.AddMesh(12);
    source.AddMesh(12);
    Render(false);
    EXPECT_EQ(source.drawnAlone, (std::vector<int32_t>{0, 1}));
    // A single mesh left over makes a run of one, which is drawn alone although dynamic batching
    // is on.
    source.meshes.resize(1);
    source.drawnAlone.clear();
    Render(true);
    EXPECT_EQ(source.drawnAlone, (std::vector<int32_t>{0}));
    EXPECT_TRUE(device.GetRecordingDynamicVBO().GetChunks().empty());
}

TEST_F(BatchRendererTests, ThePassSheetIsAppliedOnceAndAgainCopiedBeforeEachSingleDraw)
{
    // Meshes of 400 vertices are not merged, so each render ends in two single draws.
    source.AddMesh(400);
    source.AddMesh(400);
    EmptySheet sheet;
    for (const bool shared : {true, false})
    {
        Render(true, &sheet, shared);
        const GfxDeviceCall first = shared ? GfxDeviceCall::SetShaderPropertiesShared
                                           : GfxDeviceCall::SetShaderPropertiesCopied;
        ASSERT_FALSE(device.GetCalls().empty());
        EXPECT_EQ(device.GetCalls().front().call, first);
        // The two single draws copy the sheet once each; the third copy is the opening one, which
        // is a shared call in the other case.
        EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetShaderPropertiesCopied), shared ? 2u : 3u);
    }
}

TEST(SpriteGeometryTests, VerticesCarryNormalAndTangentOnlyWhenAskedAndIndicesTheirOffset)
{
    Matrix4x4f matrix;
    // A pure translation leaves the axes untouched, so normal and tangent have simple expected
    // values.
    matrix.SetTranslate(Vector3f(10.0f, 20.0f, 30.0f));
    const float source[2][5] = {{1.0f, 2.0f, 3.0f, 0.25f, 0.75f}, {-1.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
    const uint16_t indices[3] = {0, 1, 0};
    const uint32_t color = 0xFF00FF00u;
    struct Case
    {
        uint32_t mask;
        uint32_t stride;
    };
    const uint32_t normal = 1u << kVertexChannelNormal;
    const uint32_t tangent = 1u << kVertexChannelTangent;
    // The last case asks for a tangent without a normal and gets the plain 24-byte layout.
    for (const Case& c : {Case{kPositionOnly, 24}, Case{kPositionOnly | normal, 36},
                          Case{kPositionOnly | normal | tangent, 52}, Case{kPositionOnly | tangent, 24}})
    {
        EXPECT_EQ(GetSpriteVertexStride(c.mask), c.stride);
        // Four spare bytes of 0xEE behind the vertices, and a fourth index of 0xABCD below, reveal
        // writing past the end.
        std::vector<uint8_t> vertices(2 * c.stride + 4, 0xEE);
        uint16_t written[4] = {0, 0, 0, 0xABCD};
        uint8_t* vertexWrite = vertices.data();
        uint16_t* indexWrite = written;
        WriteSpriteGeometry(vertexWrite, indexWrite, c.mask, matrix, reinterpret_cast<const uint8_t*>(source), 2,
                            indices, 3, color, 5);
        EXPECT_EQ(vertexWrite, vertices.data() + 2 * c.stride);
        EXPECT_EQ(indexWrite, written + 3);
        // Source index 1 plus the offset of 5.
        EXPECT_EQ(written[1], 6u);
        EXPECT_EQ(written[3], 0xABCDu);
        EXPECT_EQ(vertices[2 * c.stride], 0xEE);
        // Thirteen floats hold the largest vertex, 52 bytes. The second vertex is examined, so a
        // wrong stride would show as well.
        float second[13];
        std::memcpy(second, vertices.data() + c.stride, c.stride);
        // The source x of -1 moved by 10; y is 0 + 20.
        EXPECT_EQ(second[0], 9.0f);
        EXPECT_EQ(second[1], 20.0f);
        // The float position of the colour: 3 straight after the position, or 6 once a normal lies
        // between.
        size_t at = 3;
        if (c.stride >= 36)
        {
            EXPECT_EQ(second[5], -1.0f);  // the negated z axis
            at = 6;
        }
        uint32_t writtenColor = 0;
        // Copied as raw bits, because the colour is an integer lying among floats.
        std::memcpy(&writtenColor, &second[at], 4);
        EXPECT_EQ(writtenColor, color);
        EXPECT_EQ(second[at + 1], 1.0f);
        if (c.stride == 52)
        {
            // Past the colour and two coordinates the tangent starts at float 6 + 3 = 9, and its w
            // is float 12.
            EXPECT_EQ(second[at + 3], 1.0f);  // the x axis
            EXPECT_EQ(second[at + 6], -1.0f);
        }
    }
    uint16_t unchanged[3];
    uint8_t vertexBytes[72];
    uint8_t* vertexWrite = vertexBytes;
    uint16_t* indexWrite = unchanged;
    // An offset of zero takes the block copy, which must leave the indices as they were.
    WriteSpriteGeometry(vertexWrite, indexWrite, kPositionOnly, matrix, reinterpret_cast<const uint8_t*>(source), 2,
                        indices, 3, color, 0);
    EXPECT_EQ(unchanged[1], 1u);
}

TEST(DynamicBatchMeshFlagsTests, MissingOptionalChannelsGetDefaultsAndScaledNormalsRenormalize)
{
    const uint32_t position = 1u << kVertexChannelPosition;
    const uint32_t normal = 1u << kVertexChannelNormal;
    const uint32_t color = 1u << kVertexChannelColor;
    const uint32_t uv0 = 1u << kVertexChannelTexCoord0;
    const uint32_t tangent = 1u << kVertexChannelTangent;
    struct Case
    {
        uint32_t shader, mesh, optional, nodeFlags, flags;
    };
    // The first two rows differ only in whether colour is optional, and the third mesh already has
    // it. The last two show that scaling matters only when the shader reads normals.
    const Case cases[] = {
        {position | color, position, color, 0, kBatchDefaultColor},
        {position | color, position, 0, 0, 0},
        {position | color, position | color, color, 0, 0},
        {position | normal | uv0 | tangent, position, ~0u, 0,
         kBatchDefaultNormal | kBatchDefaultTexCoord | kBatchDefaultTangent},
        {position | normal, position | normal, 0, kBatchNodeNonUniformScale, kBatchRenormalize},
        {position, position, 0, kBatchNodeNonUniformScale, 0},
    };
    // A failing row prints its shader mask.
    for (const Case& c : cases)
        EXPECT_EQ(GetDynamicBatchMeshFlags(c.shader, c.mesh, c.optional, c.nodeFlags), c.flags) << c.shader;
}
