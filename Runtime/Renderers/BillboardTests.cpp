// Billboard assets, their drawing and the billboard renderer on the recording device: the stored
// form (old rotated flags, untrusted indices), bounds, copy on write, the single and batched
// draws with their groups and jobs, the shader values, the camera vectors, and the renderer's
// placement, material and asset life cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterBillboardTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
}

// The stored form of version 1: rotated rectangles flagged apart.
struct VersionOneBillboardAsset
{
    static constexpr const char* kClassName = "BillboardAsset";
    std::string name = "Tree";
    float width = 1, bottom = 0, height = 1;
    std::vector<Vector4f> imageTexCoords;
    std::vector<uint8_t> rotated;
    // Three corners with indices 0 to 2 are all in range, so the index check on loading leaves
    // them alone.
    std::vector<Vector2f> vertices{{0, 0}, {1, 0}, {0, 1}};
    std::vector<uint16_t> indices{0, 1, 2};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Declaring version 1 makes the asset's reader treat the data as the old layout with its
        // separate flags.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "width");
        transfer.Transfer(bottom, "bottom");
        transfer.Transfer(height, "height");
        transfer.Transfer(imageTexCoords, "imageTexCoords");
        transfer.Transfer(rotated, "rotated");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Three 16-bit indices end at 6 bytes, off a four-byte boundary, so the stream is padded.
        transfer.Align();
    }
};

// Gives each test a fresh recording device, property names and shader system, plus helpers that
// build assets, renderers and batches. The environment is a member, so it exists before the
// constructor body runs and outlives the destructor body.
class BillboardTest : public ::testing::Test
{
protected:
    BillboardTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~BillboardTest() override
    {
        // Objects go first, while the device, the shader system and the names they may still use
        // exist; the rest is taken down in the reverse order of its setup.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }
    // The cast holds because the constructor installed a RecordingGfxDevice.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    RecordingDynamicVBO& VBO() { return Device().GetRecordingDynamicVBO(); }

    // A quad of four corners and two triangles unless told otherwise.
    static BillboardAsset& NewAsset(std::vector<Vector2f> corners = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}},
                                    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3})
    {
        BillboardAsset& asset = *CreateObject<BillboardAsset>(kMemBaseObject);
        // Reset comes before the values are filled in, since it empties the data.
        asset.Reset();
        SharedBillboardData& data = asset.GetWritableData();
        // Many expectations rest on these sizes: with bottom 1 and height 4 the box spans y from 1
        // to 5.
        data.width = 2;
        data.height = 4;
        data.bottom = 1;
        data.vertices.assign(corners.begin(), corners.end());
        data.indices.assign(indices.begin(), indices.end());
        data.imageTexCoords.push_back(Vector4f(0, 0, 1, 1));
        return asset;
    }
    // The object stays at the origin with scale 1 until a test moves it. A null asset leaves the
    // renderer without a billboard.
    static BillboardRenderer& NewRenderer(BillboardAsset* asset)
    {
        Kolvi::GameObject& object = CreateGameObject("Billboard", {"Transform", "BillboardRenderer"});
        BillboardRenderer& renderer = *object.QueryComponent<BillboardRenderer>();
        if (asset)
            renderer.SetBillboard(PPtr<BillboardAsset>(asset));
        return renderer;
    }
    static ChannelAssignments Channels()
    {
        ChannelAssignments channels;
        // Position and the two texture coordinates; bits 0, 3 and 4 add up to 1 + 8 + 16 = 25, the
        // 0x19 of kBillboardChannelMask.
        for (int32_t channel : {0, 3, 4})
            channels.Bind(channel, channel);
        return channels;
    }
    // Draws the renderers as one batch with instance i at x = 10 * i. These matrices ignore the
    // renderers' own transforms, so scales found in the vertices can only come from the renderers'
    // cached values. The list must not be empty, because its first renderer makes the call.
    static void RenderBatch(const std::vector<BillboardRenderer*>& renderers, bool batching)
    {
        std::vector<BatchInstance> instances;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            BatchInstance instance;
            instance.worldMatrix.SetTranslate(Vector3f(10.0f * float(i), 0.0f, 0.0f));
            instance.renderer = renderers[i];
            instances.push_back(instance);
        }
        BatchDescription batch;
        // The description only points at the instances, so the vector has to live until
        // RenderMultiple returns.
        batch.instances = instances.data();
        batch.count = int32_t(instances.size());
        batch.dynamicBatching = batching;
        renderers[0]->RenderMultiple(batch, Channels());
    }
    // Copies the vertex out of the recorded bytes, which need not be aligned for a
    // BillboardVertex. The index is not checked here, so tests first establish how many vertices
    // were written.
    static BillboardVertex ReadVertex(const RecordedDynamicVBOChunk& chunk, uint32_t index)
    {
        BillboardVertex vertex;
        std::memcpy(&vertex, chunk.vertices.data() + size_t(index) * sizeof(vertex), sizeof(vertex));
        return vertex;
    }
    // Leaves the batch begun, so the caller has to finish it with DrawBillboardBatch. Instance i
    // sits at x = i, which lets a vertex be traced back to its instance.
    static void BatchOf(const SharedBillboardData& data, uint32_t count)
    {
        BeginBillboardBatch(count);
        for (uint32_t i = 0; i < count; ++i)
            AddBillboardToBatch(data, Vector3f(float(i), 0, 0), 1, 1, 0, 0);
    }

    ObjectModelEnvironment m_Environment{&RegisterBillboardTestClasses};
};

TEST_F(BillboardTest, VersionOneRotatedFlagsNegateTheirRectanglesAndExtraFlagsAreIgnored)
{
    VersionOneBillboardAsset stored;
    stored.imageTexCoords = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}};
    // Four flags for two rectangles: the last two have no rectangle to act on and must not create
    // one.
    stored.rotated = {0, 1, 1, 1};
    BillboardAsset& asset = *CreateObject<BillboardAsset>(kMemBaseObject);
    ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(asset); });
    const SharedBillboardData& data = asset.GetData();
    ASSERT_EQ(data.imageTexCoords.size(), 2u);
    EXPECT_EQ(data.imageTexCoords[0], Vector4f(0, 0, 0.5f, 0.5f));
    // The flag negates width and height and leaves the corner as it was, so (0.5, 0, 0.5, 0.5)
    // turns into (0.5, 0, -0.5, -0.5).
    EXPECT_EQ(data.imageTexCoords[1], Vector4f(0.5f, 0, -0.5f, -0.5f));
    EXPECT_EQ(data.vertices.size(), 3u);
    EXPECT_EQ(data.indices.size(), 3u);
}

TEST_F(BillboardTest, TheStoredFormRoundTripsAndAnIndexPastTheVerticesEmptiesTheIndices)
{
    BillboardAsset& written = NewAsset();
    const TypeTree tree = TreeOf(written);
    // New data is written as version 2, whose rectangles carry the rotation in their signs.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    BillboardAsset& read = *CreateObject<BillboardAsset>(kMemBaseObject);
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
    EXPECT_EQ(read.GetData().width, 2.0f);
    EXPECT_EQ(read.GetData().height, 4.0f);
    EXPECT_EQ(read.GetData().bottom, 1.0f);
    EXPECT_EQ(read.GetData().vertices.size(), 4u);
    EXPECT_EQ(read.GetData().indices.size(), 6u);

    // Four corners allow indices 0 to 3, so 4 is the smallest value out of range.
    written.GetWritableData().indices[4] = 4;
    BillboardAsset& untrusted = *CreateObject<BillboardAsset>(kMemBaseObject);
    // This read uses the plain transfer without a type tree, so the index check is shown to work
    // on that path as well.
    ReadObjectBytes<ReadTransfer>(untrusted, WriteObjectBytes(written));
    EXPECT_EQ(untrusted.GetData().vertices.size(), 4u);
    // One bad index discards the whole list, while the vertices stay.
    EXPECT_TRUE(untrusted.GetData().indices.empty());
    DrawBillboard(Channels(), untrusted.GetData(), 1, 1, 0, 0);
    // Without indices there is nothing to draw, and no chunk is recorded.
    EXPECT_TRUE(VBO().GetChunks().empty());
}

TEST_F(BillboardTest, BoundsSitOnTheBottomWithTheHalfWidthAsDepth)
{
    const AABB bounds = NewAsset().GetBounds();
    // The centre lies at bottom + height / 2 = 1 + 4 / 2 = 3. The half width, 2 / 2 = 1, is used
    // for z too, since the shape may face any heading.
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 3, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(1, 2, 1));
}

TEST_F(BillboardTest, ResettingWhileAJobHoldsTheDataLeavesTheJobsCopyAlone)
{
    BillboardAsset& asset = NewAsset();
    // The acquired reference plays the part of a running job: while it is held, the data is shared
    // and a change must go to another copy.
    SharedBillboardData* held = asset.AcquireData();
    asset.Reset();
    // The asset now points at different, empty data, and the held block keeps its old contents.
    EXPECT_NE(&asset.GetData(), held);
    EXPECT_TRUE(asset.GetData().vertices.empty());
    EXPECT_EQ(asset.GetData().width, 0.0f);
    EXPECT_EQ(held->vertices.size(), 4u);
    EXPECT_EQ(held->width, 2.0f);
    // The asset has given up its own reference, so the test's is the last one and the release
    // below ends the block.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

TEST_F(BillboardTest, ASingleBillboardWritesItsCornersAtTheOriginWithItsScalesAndRotation)
{
    BillboardAsset& asset = NewAsset();
    DrawBillboard(Channels(), asset.GetData(), 2, 3, 0.5f, 0);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    EXPECT_EQ(chunk.stride, 36u);
    EXPECT_EQ(chunk.verticesWritten, 4u);
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(chunk.drawCount, 1u);
    // Vertex 2 matches the third corner of the quad, (0.5, 1). Position stays zero, because a
    // single billboard is placed by the world matrix.
    const BillboardVertex vertex = ReadVertex(chunk, 2);
    EXPECT_EQ(vertex.position, Vector3f(0, 0, 0));
    EXPECT_EQ(vertex.corner, Vector2f(0.5f, 1));
    EXPECT_EQ(vertex.widthScale, 2.0f);
    EXPECT_EQ(vertex.heightScale, 3.0f);
    EXPECT_EQ(vertex.rotation, 0.5f);

    // A zero width and a negative height are both turned away, so the chunk count stays at 1.
    DrawBillboard(Channels(), asset.GetData(), 0, 3, 0, 0);
    DrawBillboard(Channels(), asset.GetData(), 1, -1, 0, 0);
    EXPECT_EQ(VBO().GetChunks().size(), 1u);
}

TEST_F(BillboardTest, BatchJobsTakeAtLeast512InstancesAndTheLastTheRemainder)
{
    BillboardAsset& asset = NewAsset();
    const struct
    {
        uint32_t instances;
        // Vertices per job at four an instance. 1000 instances do not fill two jobs of 512, so one
        // takes all 4000 vertices; 1537 make three, the last with 513 instances and 2052 vertices.
        std::vector<uint32_t> jobVertices;
    } cases[] = {{1000, {4000}}, {1024, {2048, 2048}}, {1537, {2048, 2048, 2052}}, {3, {12}}};
    for (const auto& c : cases)
    {
        // The device keeps its record over all cases, so each case looks at what was added since
        // this count.
        const size_t before = Device().GetScheduledJobVertexCounts().size();
        BatchOf(asset.GetData(), c.instances);
        DrawBillboardBatch(Channels());
        // Even 1537 instances make only 6148 vertices, which fit 16-bit indices, so each case
        // schedules its jobs once.
        ASSERT_EQ(Device().GetScheduledJobVertexCounts().size(), before + 1) << c.instances;
        EXPECT_EQ(Device().GetScheduledJobVertexCounts().back(), c.jobVertices) << c.instances;
        // Drawing also ends the batch, which lets the next case begin a new one.
        EXPECT_EQ(GetCurrentBillboardBatch(), nullptr);
    }
    // The last case drew three instances, so the indices repeat the quad's with 4 and then 8
    // added.
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks().back();
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    // Vertex 9 belongs to instance 9 / 4 = 2, which BatchOf placed at x = 2.
    EXPECT_EQ(ReadVertex(chunk, 9).position, Vector3f(2, 0, 0));
    ASSERT_EQ(chunk.drawRanges.size(), 1u);
    // Three instances of six indices go out in a single range.
    EXPECT_EQ(chunk.drawRanges[0].indexCount, 18u);
}

TEST_F(BillboardTest, AlternatingAssetsDrawAsTwoGroupsEachIndexedFromItsOwnFirstVertex)
{
    BillboardAsset& a = NewAsset();
    // Three triangles over five corners: nine indices an instance.
    BillboardAsset& b = NewAsset({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 2}}, {0, 1, 2, 0, 2, 3, 3, 2, 4});
    // The two assets take turns, so grouping has to collect instances that are not neighbours. The
    // x positions 1 to 4 record the order of adding.
    BeginBillboardBatch(4);
    AddBillboardToBatch(a.GetData(), Vector3f(1, 0, 0), 1, 1, 0, 0);
    AddBillboardToBatch(b.GetData(), Vector3f(2, 0, 0), 1, 1, 0, 0);
    AddBillboardToBatch(a.GetData(), Vector3f(3, 0, 0), 1, 1, 0, 0);
    AddBillboardToBatch(b.GetData(), Vector3f(4, 0, 0), 1, 1, 0, 0);
    DrawBillboardBatch(Channels());
    ASSERT_EQ(VBO().GetChunks().size(), 2u);
    const RecordedDynamicVBOChunk& first = VBO().GetChunks()[0];
    const RecordedDynamicVBOChunk& second = VBO().GetChunks()[1];
    // The first asset's instances, added first and third, lie side by side; the second one's
    // indices are raised by its four corners.
    EXPECT_EQ(first.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(ReadVertex(first, 0).position, Vector3f(1, 0, 0));
    EXPECT_EQ(ReadVertex(first, 4).position, Vector3f(3, 0, 0));
    // This group counts from 0 again in its own chunk, and its second instance is raised by five
    // corners.
    EXPECT_EQ(second.indices,
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 3, 2, 4, 5, 6, 7, 5, 7, 8, 8, 7, 9}));
    EXPECT_EQ(ReadVertex(second, 0).position, Vector3f(2, 0, 0));
    // Vertex 5 opens the group's second instance, which was the fourth one added.
    EXPECT_EQ(ReadVertex(second, 5).position, Vector3f(4, 0, 0));
    EXPECT_EQ(first.drawCount, 1u);
    EXPECT_EQ(second.drawCount, 1u);
}

TEST_F(BillboardTest, AGroupPastSixteenBitIndicesIsDrawnInRunsFromVertexZero)
{
    // 300 corners: 218 instances fit 65536 vertices.
    std::vector<Vector2f> corners(300, Vector2f(0, 0));
    BillboardAsset& asset = NewAsset(corners, {0, 299, 1});
    // 65536 / 300 leaves room for 218 whole instances, or 65400 vertices; the 500 instances
    // therefore split into 218, 218 and 64.
    BatchOf(asset.GetData(), 500);
    DrawBillboardBatch(Channels());
    ASSERT_EQ(VBO().GetChunks().size(), 3u);
    const uint32_t runs[] = {218, 218, 64};
    for (size_t i = 0; i < 3; ++i)
    {
        const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[i];
        EXPECT_EQ(chunk.verticesWritten, runs[i] * 300) << i;
        EXPECT_EQ(chunk.indices[0], 0) << i;
        // The last index is the asset's 1 plus the base of the run's last instance: 217 * 300 + 1
        // = 65101 for a full run and 63 * 300 + 1 = 18901 for the short one.
        EXPECT_EQ(chunk.indices.back(), uint16_t((runs[i] - 1) * 300 + 1)) << i;
    }
    // The second run starts its indices at 0 again but goes on with instance 218 of the batch.
    EXPECT_EQ(ReadVertex(VBO().GetChunks()[1], 0).position, Vector3f(218, 0, 0));
}

TEST_F(BillboardTest, AnInstanceWithoutPositiveScalesIsRefused)
{
    BillboardAsset& asset = NewAsset();
    BeginBillboardBatch(2);
    EXPECT_TRUE(AddBillboardToBatch(asset.GetData(), Vector3f(0, 0, 0), 1, 1, 0, 0));
    EXPECT_FALSE(AddBillboardToBatch(asset.GetData(), Vector3f(0, 0, 0), 0, 1, 0, 0));
    EXPECT_FALSE(AddBillboardToBatch(asset.GetData(), Vector3f(0, 0, 0), 1, -2, 0, 0));
    // Refused instances leave no entry behind, and the batch stays open for drawing.
    EXPECT_EQ(GetCurrentBillboardBatch()->instances.size(), 1u);
    DrawBillboardBatch(Channels());
    EXPECT_EQ(VBO().GetChunks().size(), 1u);
}

TEST_F(BillboardTest, ShaderValuesCarryTheRectangleCountSizeAndAtMostSixteenRectangles)
{
    BillboardAsset& asset = NewAsset();
    SharedBillboardData& data = asset.GetWritableData();
    data.imageTexCoords.clear();
    for (int32_t i = 0; i < 20; ++i)
        data.imageTexCoords.push_back(Vector4f(float(i), 0, 1, 1));
    const auto vectorOf = [](const ShaderPropertySheet& sheet, const char* name) {
        const int32_t offset = sheet.FindVector(PropertyNameToId(name));
        // A missing property comes back as four values of -1, which no expectation here matches,
        // so its absence fails the test.
        return offset < 0 ? ShaderVector4{-1, -1, -1, -1} : sheet.GetVector(offset);
    };

    // Shrinking keeps the first ten of the twenty rectangles, whose x values equal their own
    // indices.
    data.imageTexCoords.resize(10);
    ShaderPropertySheet ten(kMemTempAlloc);
    SetBillboardShaderProperties(ten, data);
    const ShaderVector4 info = vectorOf(ten, "kolvi_BillboardInfo");
    EXPECT_EQ(info.x, 10.0f);
    // The second component is the number of rectangles per radian: 10 / (2 pi) = 1.5915494.
    EXPECT_FLOAT_EQ(info.y, 1.5915494f);
    EXPECT_EQ(info.z, 0.0f);
    // The size vector holds width, height and bottom in that order.
    EXPECT_EQ(vectorOf(ten, "kolvi_BillboardSize"), (ShaderVector4{2, 4, 1, 0}));
    EXPECT_EQ(vectorOf(ten, "kolvi_BillboardImageTexCoords9"), (ShaderVector4{9, 0, 1, 1}));
    // Ten rectangles plus the info and size vectors make 12 properties.
    EXPECT_EQ(ten.GetPropertyCount(), 12);

    // Fills the list up to twenty again, four more than the shaders know.
    for (int32_t i = 10; i < 20; ++i)
        data.imageTexCoords.push_back(Vector4f(float(i), 0, 1, 1));
    ShaderPropertySheet twenty(kMemTempAlloc);
    SetBillboardShaderProperties(twenty, data);
    // The count is limited along with the rectangles, so the shader is not told of ones it did not
    // get; 16 + 2 gives the 18 properties below.
    EXPECT_EQ(vectorOf(twenty, "kolvi_BillboardInfo").x, 16.0f);
    EXPECT_EQ(vectorOf(twenty, "kolvi_BillboardImageTexCoords15"), (ShaderVector4{15, 0, 1, 1}));
    EXPECT_EQ(twenty.GetPropertyCount(), 18);
}

TEST_F(BillboardTest, CameraVectorsFollowTheViewAndTheScopePutsThemBack)
{
    BuiltinValuesBlock builtins;
    ShaderKeywordSet keywords;
    const int32_t keyword = ShaderKeywords::Create("BILLBOARD_FACE_CAMERA_POS");
    const auto vectorOf = [&builtins](const char* name) {
        int32_t index = 0;
        // An unknown name fails the expectation but lets the lookup go on with index 0.
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        return builtins.vectors[index];
    };
    // Third row (1, 0, 0): looking along +x.
    Matrix4x4f alongX = Matrix4x4f::identity;
    alongX.Get(0, 0) = 0;
    alongX.Get(0, 2) = -1;
    alongX.Get(2, 0) = 1;
    alongX.Get(2, 2) = 0;
    // Besides being checked itself, this call sets up values and an enabled keyword that differ
    // from the defaults, so the restoring below can be told from a plain clearing.
    SetBillboardCameraParams(keywords, builtins, true, alongX, Vector3f(1, 2, 3));
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(vectorOf("kolvi_BillboardTangent"), (ShaderVector4{0, 0, 1, 0}));
    EXPECT_EQ(vectorOf("kolvi_BillboardNormal"), (ShaderVector4{1, 0, 0, 0}));
    // The fourth component is the heading of the normal: (1, 0, 0) lies at angle 0.
    EXPECT_EQ(vectorOf("kolvi_BillboardCameraParams"), (ShaderVector4{1, 2, 3, 0}));

    {
        // The scope is created after the first call, so the state it has to bring back is the one
        // for looking along +x.
        BillboardCameraParamsScope scope(keywords, builtins);
        // Straight down: the first row (2, 0, 0) stands in, not normalised.
        Matrix4x4f down = Matrix4x4f::identity;
        down.Get(0, 0) = 2;
        // The third row becomes (0, -1, 0), which has no horizontal part to take a heading from.
        down.Get(2, 1) = -1;
        down.Get(2, 2) = 0;
        scope.Set(false, down, Vector3f(0, 10, 0));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        // The tangent keeps the row's length of 2, while the normal at right angles to it has
        // length 1.
        EXPECT_EQ(vectorOf("kolvi_BillboardTangent"), (ShaderVector4{2, 0, 0, 0}));
        EXPECT_EQ(vectorOf("kolvi_BillboardNormal"), (ShaderVector4{0, 0, -1, 0}));
        // The normal (0, 0, -1) points to -pi/2, which is passed on as 3 pi/2 in the range from 0
        // to 2 pi.
        EXPECT_FLOAT_EQ(vectorOf("kolvi_BillboardCameraParams").w, 1.5f * kPI);
    }
    // Leaving the block ran the scope's destructor, which turned the keyword on again as well as
    // restoring the vectors.
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(vectorOf("kolvi_BillboardTangent"), (ShaderVector4{0, 0, 1, 0}));
    EXPECT_EQ(vectorOf("kolvi_BillboardCameraParams"), (ShaderVector4{1, 2, 3, 0}));
}

TEST_F(BillboardTest, TheRendererKeepsPositionAndScaleInItsMatrixAndTheHeadingApart)
{
    BillboardAsset& asset = NewAsset();
    const struct
    {
        // The -90 case shows the wrap into [0, 2 pi), where it must come out as 270 degrees.
        float degrees;
        float rotation;
    } cases[] = {{90, 0.5f * kPI}, {-90, 1.5f * kPI}, {0, 0}};
    for (const auto& c : cases)
    {
        BillboardRenderer& renderer = NewRenderer(&asset);
        Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(Vector3f(5, 6, 7));
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, c.degrees * kPI / 180.0f, 0), kRotationOrderZXY));
        // Three different scales make it visible which of them ends up on which axis.
        transform.SetLocalScale(Vector3f(2, 3, 4));
        // Fetching the info brings the cached heading and scales up to date, so it has to come
        // before the getters are read.
        const TransformInfo& info = renderer.GetTransformInfo();
        EXPECT_NEAR(renderer.GetRotation(), c.rotation, 1e-5f) << c.degrees;
        EXPECT_FLOAT_EQ(renderer.GetScaleX(), 2.0f);
        EXPECT_FLOAT_EQ(renderer.GetScaleY(), 3.0f);
        Matrix4x4f expected;
        // The z scale of 4 is replaced by the x scale of 2, and the matrix holds no trace of the
        // rotation.
        expected.SetScale(Vector3f(2, 3, 2));
        expected.SetPosition(Vector3f(5, 6, 7));
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(info.worldMatrix[i], expected[i], 1e-5f) << c.degrees << " element " << i;
        // The asset's box (centre y 3, extents 1, 2, 1) under that matrix.
        EXPECT_NEAR(info.worldAABB.m_Center.y, 15.0f, 1e-4f);
        // Extents grow with the matching scale: 1 * 2, 2 * 3 and 1 * 2. The centre's height above
        // is 3 * 3 + 6 = 15.
        EXPECT_NEAR(info.worldAABB.m_Extent.x, 2.0f, 1e-4f);
        EXPECT_NEAR(info.worldAABB.m_Extent.y, 6.0f, 1e-4f);
        EXPECT_NEAR(info.worldAABB.m_Extent.z, 2.0f, 1e-4f);
    }
}

TEST_F(BillboardTest, TheBatchedPathWritesWorldPositionsWithTheScalesUnderTheIdentity)
{
    BillboardAsset& asset = NewAsset();
    BillboardRenderer& first = NewRenderer(&asset);
    BillboardRenderer& second = NewRenderer(&asset);
    first.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 3, 4));
    // RenderMultiple reads the cached scales without refreshing them; without these calls the
    // first renderer would still be drawn with scales of 1.
    first.GetTransformInfo();
    second.GetTransformInfo();
    RenderBatch({&first, &second}, true);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    EXPECT_EQ(chunk.verticesWritten, 8u);
    const BillboardVertex a = ReadVertex(chunk, 0);
    // Each quad has four vertices, so vertex 4 is the first one of the second renderer.
    const BillboardVertex b = ReadVertex(chunk, 4);
    EXPECT_EQ(a.widthScale, 2.0f);
    EXPECT_EQ(a.heightScale, 3.0f);
    EXPECT_EQ(b.widthScale, 1.0f);
    EXPECT_EQ(b.position, Vector3f(10, 0, 0));
    // The vertices already hold world positions, so any other matrix would move them a second
    // time.
    EXPECT_EQ(std::memcmp(Device().GetWorldMatrix().m_Data, Matrix4x4f::identity.m_Data, sizeof(float) * 16), 0);

    // Without batching every renderer draws alone under its node's matrix, with scales 1.
    RenderBatch({&first, &second}, false);
    // One chunk from the batched draw and one for each of the two single draws.
    ASSERT_EQ(VBO().GetChunks().size(), 3u);
    EXPECT_EQ(ReadVertex(VBO().GetChunks()[1], 0).widthScale, 1.0f);
    EXPECT_EQ(ReadVertex(VBO().GetChunks()[1], 0).position, Vector3f(0, 0, 0));
    // The matrix set for the last instance is still on the device.
    EXPECT_EQ(Device().GetWorldMatrix().GetPosition(), Vector3f(10, 0, 0));
}

TEST_F(BillboardTest, TheMaterialIsTheAssetsWhateverTheRendererListHolds)
{
    BillboardAsset& bare = NewAsset();
    BillboardRenderer& renderer = NewRenderer(&bare);
    Material& own = *CreateObject<Material>(kMemBaseObject);
    // The renderer's own list gets two slots and a material, so a count of 0 below can only come
    // from the asset, which has none.
    renderer.SetMaterialCount(2);
    renderer.SetMaterialPPtr(0, PPtr<Material>(&own));
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_EQ(renderer.GetMaterialID(0), 0);

    BillboardAsset& textured = NewAsset();
    Material& material = *CreateObject<Material>(kMemBaseObject);
    // The material is assigned before the asset is handed over, since the renderer stores its id
    // when it takes the asset up.
    textured.SetMaterial(PPtr<Material>(&material));
    renderer.SetBillboard(PPtr<BillboardAsset>(&textured));
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialID(0), material.GetInstanceID());
    EXPECT_TRUE(renderer.CanRenderMultiple());
}

TEST_F(BillboardTest, ADeletedAssetReachesBothUsersAndNeitherDrawsUntilANewOneIsLoaded)
{
    BillboardAsset& asset = NewAsset();
    BillboardRenderer& first = NewRenderer(&asset);
    BillboardRenderer& second = NewRenderer(&asset);
    // Deleting the asset sends its message to both linked renderers, which drop their cached
    // pointers.
    Object::DestroySingle(&asset);
    EXPECT_EQ(first.GetCachedAsset(), nullptr);
    EXPECT_EQ(second.GetCachedAsset(), nullptr);
    EXPECT_FALSE(first.CanRenderMultiple());
    // The single draw returns early and both batch paths skip the instances, so none of the three
    // calls leaves a chunk.
    first.Render(0, Channels());
    RenderBatch({&first, &second}, true);
    RenderBatch({&first, &second}, false);
    EXPECT_TRUE(VBO().GetChunks().empty());

    BillboardAsset& replacement = NewAsset();
    first.SetBillboard(PPtr<BillboardAsset>(&replacement));
    // Waking up resolves the same asset again and keeps it, without a second link.
    first.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(first.GetCachedAsset(), &replacement);
    first.GetTransformInfo();
    first.Render(0, Channels());
    EXPECT_EQ(VBO().GetChunks().size(), 1u);
    // A bounds change of the new asset reaches its user.
    replacement.GetWritableData().height = 10;
    // Writing the data alone tells nobody; waking the asset sends the bounds message that marks
    // the renderer dirty.
    replacement.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Half of the new height at scale 1: 10 / 2 = 5.
    EXPECT_NEAR(first.GetTransformInfo().worldAABB.m_Extent.y, 5.0f, 1e-5f);
}

TEST_F(BillboardTest, TheRendererStoresItsAssetReferenceAfterTheRenderersFields)
{
    BillboardAsset& asset = NewAsset();
    BillboardRenderer& written = NewRenderer(&asset);
    const TypeTree tree = TreeOf(written);
    // Finding the field by name also pins the stored name and type, on which existing data
    // depends.
    const TypeTreeCursor field = tree.Root().FindChildByPath("m_Billboard");
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ(field.Type(), "PPtr<BillboardAsset>");
    BillboardRenderer& read = *CreateObject<BillboardRenderer>(kMemBaseObject);
    ReadObjectBytes<CheckedReadTransfer>(read, WriteObjectBytes(written), 0, nullptr, &tree);
    // Reading fills in only the reference; the asset is looked up and cached on waking.
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The stored reference resolves to the very same asset, which is still alive in this test.
    EXPECT_EQ(read.GetCachedAsset(), &asset);
}
} // namespace
