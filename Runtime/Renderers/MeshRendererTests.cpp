// The mesh renderer on the recording device: bounds from the mesh or its statically batched
// sub-meshes, render nodes holding the meshes' records, the node buffers with additional streams,
// and the filter's stored form.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterMeshRendererTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// Fixture that puts a recording device in place of a real one, so tests can inspect buffers and
// calls without drawing. It also builds the boat objects and meshes whose numbers the tests rely
// on.
class MeshRendererTest : public ::testing::Test
{
protected:
    MeshRendererTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // The channels OpenGL ES cannot leave unfed: normal, colour and tangent.
        GetGraphicsCaps().optionalVertexChannels = 0x86;
    }
    ~MeshRendererTest() override
    {
        // Objects are destroyed while the device still exists, and the capabilities go back last,
        // after the device that the changed ones were set for.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    Kolvi::GameObject& NewObject()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Boat", {"Transform", "MeshFilter", "MeshRenderer"});
        // Away from the origin, so that a world box or matrix that ignores the transform shows up
        // as a wrong x of 100.
        gameObject.QueryTransform()->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
        return gameObject;
    }
    static MeshRenderer& RendererOf(Kolvi::GameObject& gameObject) { return *gameObject.QueryComponent<MeshRenderer>(); }
    // Three sub-meshes, one triangle each, the k-th spanning x 10k..10k+1 and y 0..1.
    Mesh& NewThreePartMesh()
    {
        // The parts share no vertices: part k owns vertices 3k to 3k+2, nine in all. Part 2, for
        // example, uses vertices 6, 7 and 8 and spans x 20 to 21.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions;
        for (int k = 0; k < 3; ++k)
            for (const Vector3f& corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
                positions.push_back(corner + Vector3f(10.0f * float(k), 0.0f, 0.0f));
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        // The count is raised before the loop, which fills sub-meshes 0, 1 and 2 by index.
        mesh.SetSubMeshCount(3, false);
        for (uint32_t k = 0; k < 3; ++k)
        {
            const uint32_t indices[] = {3 * k, 3 * k + 1, 3 * k + 2};
            EXPECT_TRUE(mesh.SetIndices(indices, 3, k, kPrimitiveTriangles, 0));
        }
        // The whole mesh now spans x 0 to 21 and y 0 to 1, a box with centre (10.5, 0.5, 0) and
        // extent (10.5, 0.5, 0). Several expectations below are these numbers.
        mesh.RecalculateBounds();
        return mesh;
    }
    struct BoatWithColorStreams
    {
        MeshRenderer& renderer;
        Mesh& mesh;
        // Nine vertices in red, uploaded: the renderer's additional streams.
        Mesh& colors;
    };
    // Makes a boat whose colours come from a second mesh. That mesh has nine vertices because the
    // drawn one has three parts of three; its positions are all zero and serve just to set the
    // vertex count.
    BoatWithColorStreams NewBoatWithColorStreams()
    {
        MeshRenderer& renderer = RendererOf(NewObject());
        Mesh& mesh = NewThreePartMesh();
        renderer.GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Mesh& colors = *CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions(9);
        colors.SetVertices(positions.data(), 9);
        std::vector<ColorRGBA32> tint(9, ColorRGBA32{255, 0, 0, 255});
        colors.SetColors32(tint.data(), 9);
        colors.UploadMeshData();
        renderer.SetAdditionalVertexStreams(PPtr<Mesh>(colors.GetInstanceID()));
        return {renderer, mesh, colors};
    }
    // Extents are half sizes: a box from 10 to 11 has centre 10.5 and extent 0.5.
    static void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.m_Center[axis], center[axis]) << "axis " << axis;
            EXPECT_FLOAT_EQ(box.m_Extent[axis], extent[axis]) << "axis " << axis;
        }
    }

    // Members are initialised in this order and before the constructor body, so the copy holds the
    // capabilities as they were before the fixture changed them.
    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
    ObjectModelEnvironment m_Environment{&RegisterMeshRendererTestClasses};
};

TEST_F(MeshRendererTest, WithoutAMeshTheBoundsAreZeroAtItsPositionAndThereIsNoNode)
{
    Kolvi::GameObject& boat = NewObject();
    MeshRenderer& renderer = RendererOf(boat);
    AABB world;
    renderer.GetWorldAABB(world);
    ExpectBox(world, Vector3f(100.0f, 0.0f, 0.0f), Vector3f::zero);
    RenderNodeQueue queue;
    // A result of -1 means that no node was added, and the queue's count confirms that nothing was
    // left behind.
    EXPECT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), -1);
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}

TEST_F(MeshRendererTest, StaticallyBatchedBoundsAreTheUnionOfTheSubMeshesItsMaterialsDraw)
{
    struct BoundsCase
    {
        const char* name;
        std::vector<int32_t> subsets;
        Vector3f center;
        Vector3f extent;
    };
    // The boxes follow from the parts at x 0..1, 10..11 and 20..21. Sub-meshes 2 and 1 together
    // reach from 10 to 21, so the centre is 15.5 and the extent 5.5, gap included. Index 9 is past
    // the three sub-meshes and counts as 2, which gives 20 to 21 and a centre of 20.5.
    const BoundsCase cases[] = {
        {"no map: the whole mesh", {}, {10.5f, 0.5f, 0.0f}, {10.5f, 0.5f, 0.0f}},
        {"one material: its sub-mesh", {1}, {10.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {"three materials: the union", {0, 1, 2}, {10.5f, 0.5f, 0.0f}, {10.5f, 0.5f, 0.0f}},
        {"two materials", {2, 1}, {15.5f, 0.5f, 0.0f}, {5.5f, 0.5f, 0.0f}},
        {"a sub-mesh past the mesh's counts as the last", {9}, {20.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
    };
    Mesh& mesh = NewThreePartMesh();
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kolvi::GameObject& boat = NewObject();
        MeshRenderer& renderer = RendererOf(boat);
        boat.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        // The case without a map still gets one material. The count is set before the loop so that
        // each mapped index has a material slot.
        renderer.SetMaterialCount(std::max<int32_t>(1, int32_t(c.subsets.size())));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer.SetSubsetIndex(int32_t(i), c.subsets[i]);
        AABB local;
        renderer.GetLocalAABB(local);
        ExpectBox(local, c.center, c.extent);
        // The key is the mesh's identifier once a map exists and 0 without one, so renderers
        // without a map do not share a mesh key.
        EXPECT_EQ(renderer.GetStaticBatchKey(), c.subsets.empty() ? 0 : mesh.GetInstanceID());
    }
}

TEST_F(MeshRendererTest, ExchangingTheMeshDropsTheStaticBatchMap)
{
    Kolvi::GameObject& boat = NewObject();
    MeshRenderer& renderer = RendererOf(boat);
    MeshFilter& filter = *boat.QueryComponent<MeshFilter>();
    Mesh& first = NewThreePartMesh();
    filter.SetSharedMesh(&first);
    renderer.SetMaterialCount(1);
    // One material mapped to sub-mesh 2 narrows the local box to x 20..21. If the map outlived the
    // exchange, the box below would stay that narrow.
    renderer.SetSubsetIndex(0, 2);
    Mesh& second = NewThreePartMesh();
    filter.SetSharedMesh(&second);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetRenderTransform(), boat.QueryTransform()) << "its own transform again";
    AABB local;
    renderer.GetLocalAABB(local);
    // The second mesh has the same shape as the first, so the expected box is the full 0 to 21 and
    // differs from the mapped one.
    ExpectBox(local, second.GetLocalAABB().m_Center, second.GetLocalAABB().m_Extent);
}

TEST_F(MeshRendererTest, ANodeHoldsTheMeshRecordsUntilTheQueueIsCleanedUp)
{
    Kolvi::GameObject& boat = NewObject();
    MeshRenderer& renderer = RendererOf(boat);
    Mesh& mesh = NewThreePartMesh();
    boat.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    renderer.SetMaterialCount(2);
    // Held before the node is made, the records must be the ones the upload filled.
    mesh.UploadMeshData();
    // The test takes a reference of its own to each record, which keeps both alive after the queue
    // lets go and makes their counts readable.
    SharedMeshData* data = mesh.AcquireSharedMeshData();
    SharedMeshRenderingData* rendering = mesh.AcquireRenderingData();
    // The counts already include the test's references, so the node's share shows as exactly one
    // more.
    const int32_t dataCount = data->GetRefCount();
    const int32_t renderingCount = rendering->GetRefCount();
    RenderNodeQueue queue;
    const int32_t index = renderer.AddAsRenderNode(queue, 0, 0, -1);
    ASSERT_EQ(index, 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.batchKey, uint32_t(kRendererMesh));
    EXPECT_EQ(node.materialCount, 2);
    ASSERT_GE(node.customDataOffset, 0);
    // The node stores an offset into the queue's frame data and not a pointer; a negative offset
    // would mean there is no record, hence the check before it is converted.
    const MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset));
    EXPECT_EQ(record.sharedMesh, data);
    EXPECT_EQ(record.sharedRendering, rendering);
    EXPECT_EQ(record.additionalMesh, nullptr);
    EXPECT_EQ(record.rendererInstanceID, renderer.GetInstanceID());
    EXPECT_EQ(data->GetRefCount(), dataCount + 1);
    EXPECT_EQ(rendering->GetRefCount(), renderingCount + 1);

    MeshBuffers buffers;
    // With position as the sole requested channel, the mesh's single stream is enough and no
    // default stream is added.
    ASSERT_TRUE(GetMeshRenderNodeBuffers(record, 1u << kShaderChannelVertex, buffers));
    EXPECT_EQ(buffers.streamCount, 1u);
    EXPECT_EQ(buffers.indexBuffer, rendering->indexBuffer);

    // Cleaning up the queue runs the node's cleanup, which has to return both references.
    queue.Cleanup();
    EXPECT_EQ(data->GetRefCount(), dataCount);
    EXPECT_EQ(rendering->GetRefCount(), renderingCount);
    // The test's own references go last, after the final look at the counts.
    data->Release(kMemVertexData);
    rendering->Release(kMemVertexData);

    // Pending changes are uploaded before the node takes the records.
    const Vector3f moved[9] = {};
    mesh.SetVertices(moved, 9);
    // Checks that the new vertices are in fact pending, since otherwise the cleared flags below
    // would prove nothing.
    ASSERT_NE(mesh.GetStateFlags() & Mesh::kVerticesDirty, 0);
    // Index 0 again, because the cleanup emptied the queue.
    ASSERT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), 0);
    EXPECT_EQ(mesh.GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    queue.Cleanup();
}

TEST_F(MeshRendererTest, AdditionalStreamsFollowTheMeshsAndTooManyStreamsDrawNothing)
{
    auto [renderer, mesh, colors] = NewBoatWithColorStreams();

    RenderNodeQueue queue;
    ASSERT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), 0);
    const MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(queue.GetNode(0).customDataOffset));
    ASSERT_NE(record.additionalRendering, nullptr);
    // Position comes from the boat's mesh and colour from the additional one, so each mesh has to
    // supply one stream.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    MeshBuffers buffers;
    ASSERT_TRUE(GetMeshRenderNodeBuffers(record, mask, buffers));
    const SharedMeshRenderingData& own = *record.sharedRendering;
    const SharedMeshRenderingData& extra = *record.additionalRendering;
    ASSERT_EQ(buffers.streamCount, 2u) << "the colours come from the additional mesh, no default stream";
    // The mesh's own stream comes first and the additional mesh's follows it; the declaration is
    // asked for with both formats, so it has to match that order.
    EXPECT_EQ(buffers.streams[0].buffer, own.streams[0].buffer);
    EXPECT_EQ(buffers.streams[1].buffer, extra.streams[0].buffer);
    EXPECT_EQ(buffers.declaration, own.vertexFormat->GetVertexDeclaration(GetGfxDevice(), mask, extra.vertexFormat));

    // Three streams of the mesh, one of the additional mesh and a default stream are five.
    MeshRenderNodeData crowded = record;
    // A record on the stack that borrows the device, format and first buffer of the real one and
    // repeats that buffer to reach three streams.
    SharedMeshRenderingData wide;
    wide.device = own.device;
    wide.vertexFormat = own.vertexFormat;
    for (int32_t stream = 0; stream < 3; ++stream)
        wide.streams[size_t(stream)] = own.streams[0];
    crowded.sharedRendering = &wide;
    // The mask now asks for normals, which neither mesh has; they are among the channels that must
    // not stay unfed, so a default stream is needed.
    EXPECT_FALSE(GetMeshRenderNodeBuffers(crowded, mask | (1u << kShaderChannelNormal), buffers));
    // A refusal also resets the output: the two streams and the declaration from the successful
    // call above must not remain in it.
    EXPECT_EQ(buffers.streamCount, 0u);
    EXPECT_EQ(buffers.declaration, nullptr);
    // The borrowed pointers are taken out before the local record is destroyed, because they
    // belong to the mesh's own record.
    wide.streams = {};
    wide.device = nullptr;
    wide.vertexFormat = nullptr;
}

TEST_F(MeshRendererTest, TheNodeDrawTakesAReplacementFirstStreamTheClampedSubMeshAndTheNodesPlacement)
{
    Kolvi::GameObject& boat = NewObject();
    MeshRenderer& renderer = RendererOf(boat);
    Mesh& mesh = NewThreePartMesh();
    boat.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    // A custom property gives the node a property sheet, which the draw is expected to apply.
    renderer.GetWritableCustomProperties().SetFloat(PropertyNameToId("_Glow"), 2.0f);
    RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    RenderNodeQueue queue;
    ASSERT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), 0);
    RenderNode& node = queue.GetNode(0);
    // The draw goes through the function stored in the node, as a queue's user would call it, so
    // this checks which one was stored.
    ASSERT_EQ(node.customDraw, &DrawMeshRenderNode);
    // As a skinned renderer's node: its deformed vertices stand in for the mesh's first stream.
    VertexBuffer* skinned = device.CreateVertexBuffer();
    MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset));
    record.replacementStream = skinned;
    // Bit 2 of the transform type: an odd number of mirrored axes.
    node.transformType = 4;
    // Both 7 and -1 have to end at this sub-mesh. A negative index is therefore treated like one
    // that is too large and does not become 0.
    const SubMesh& last = mesh.GetSubMesh(2);
    const ChannelAssignments channels;
    for (const int32_t subset : {7, -1})
    {
        SCOPED_TRACE(subset);
        // Identity and type 0 are put back for each subset, so the matrix and winding read below
        // come from this draw and not from the one before.
        device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        // Clearing the record each time lets the counts below be exactly one per draw.
        device.ClearCalls();
        node.customDraw(queue, 0, channels, subset);
        ASSERT_EQ(device.CountCalls(GfxDeviceCall::DrawBuffers), 1u);
        const RecordingGfxDevice::RecordedDraw& draw = device.GetLastDraw();
        ASSERT_EQ(draw.streams.size(), 1u);
        // The replacement takes the place of stream 0 and is not added beside it, so the stream
        // count stays 1.
        EXPECT_EQ(draw.streams[0].buffer, skinned);
        EXPECT_EQ(draw.streams[0].stride, record.sharedRendering->streams[0].stride) << "the mesh's stride stays";
        EXPECT_EQ(draw.indexBuffer, record.sharedRendering->indexBuffer);
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].firstIndexByte, last.firstByte);
        EXPECT_EQ(draw.ranges[0].indexCount, last.indexCount);
        EXPECT_EQ(device.GetWorldMatrix(), node.worldMatrix);
        EXPECT_EQ(device.GetWorldMatrix().GetPosition(), Vector3f(100.0f, 0.0f, 0.0f));
        EXPECT_TRUE(device.GetNegativeScaleWinding());
        EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 1u) << "the node's own sheet";
    }

    // Without a sheet of its own the device's properties stay; without buffers nothing is set.
    node.propertySheet->Release(kMemRenderer);
    node.propertySheet = nullptr;
    device.ClearCalls();
    // Subset 0 is within range and is drawn as it stands, in contrast to the clamped ones above.
    node.customDraw(queue, 0, channels, 0);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 0u);
    EXPECT_EQ(device.GetLastDraw().ranges[0].firstIndexByte, mesh.GetSubMesh(0).firstByte);
    // The copy keeps the pointers to the counted records while the node's record is pointed at an
    // empty one on the stack.
    const MeshRenderNodeData kept = record;
    SharedMeshRenderingData withoutFormat;
    record.sharedRendering = &withoutFormat;
    device.ClearCalls();
    node.customDraw(queue, 0, channels, 0);
    // No call of any kind is recorded, so the buffers are checked before the matrix or the
    // properties are set.
    EXPECT_TRUE(device.GetCalls().empty());
    // Put back before the cleanup, which releases whatever the record points at and must meet the
    // real rendering record there.
    record = kept;
    queue.Cleanup();
    // Deleted after the cleanup, since the node's record refers to this buffer until then.
    device.DeleteBuffer(skinned);
}

TEST_F(MeshRendererTest, TheNodeCleanUpGivesBackBothMeshesSharedAndRenderingRecords)
{
    auto [renderer, mesh, colors] = NewBoatWithColorStreams();
    // Uploaded before the references are taken, so that making the node has no pending change that
    // could put other records in their place.
    mesh.UploadMeshData();
    // Two records for each mesh, data and rendering, held through their common base so that one
    // loop can check all four.
    ThreadSharedObject* held[] = {mesh.AcquireSharedMeshData(), colors.AcquireSharedMeshData(),
                                  mesh.AcquireRenderingData(), colors.AcquireRenderingData()};
    std::vector<int32_t> counts;
    // The baseline is read after all four references are taken and so includes them.
    for (ThreadSharedObject* record : held)
        counts.push_back(record->GetRefCount());

    RenderNodeQueue queue;
    ASSERT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), 0);
    ASSERT_EQ(queue.GetNode(0).cleanup, &CleanupMeshRenderNode);
    // One more on each record, the additional mesh's included; a record the node used without
    // acquiring would still show its old count.
    for (size_t i = 0; i < std::size(held); ++i)
        EXPECT_EQ(held[i]->GetRefCount(), counts[i] + 1) << "record " << i;
    queue.Cleanup();
    for (size_t i = 0; i < std::size(held); ++i)
    {
        EXPECT_EQ(held[i]->GetRefCount(), counts[i]) << "record " << i;
        // Released after its own comparison, as the test's reference is part of the expected
        // count.
        held[i]->Release(kMemVertexData);
    }
}

TEST_F(MeshRendererTest, ADeletedMeshLeavesTheRendererWithoutMeshOrNode)
{
    Kolvi::GameObject& boat = NewObject();
    MeshRenderer& renderer = RendererOf(boat);
    Mesh& mesh = NewThreePartMesh();
    boat.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    ASSERT_EQ(renderer.GetSharedMesh(), &mesh);
    // The filter is not told of the destruction; the renderer has to lose the mesh by itself.
    Object::DestroySingle(&mesh);
    EXPECT_EQ(renderer.GetSharedMesh(), nullptr);
    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AddAsRenderNode(queue, 0, 0, -1), -1);
    // Render is called directly as well, since a caller can reach it without a node. It has to
    // return without recording a draw.
    renderer.Render(0, ChannelAssignments());
    EXPECT_EQ(static_cast<RecordingGfxDevice&>(GetGfxDevice()).CountCalls(GfxDeviceCall::DrawBuffers), 0u);
}

TEST_F(MeshRendererTest, AFilterStoredUnderTheOldFieldNameShowsItsMesh)
{
    Mesh& mesh = NewThreePartMesh();
    MeshFilter& written = *CreateObject<MeshFilter>(kMemBaseObject);
    written.SetSharedMesh(&mesh);
    // The bytes are written once under the current name. The old form differs in the type tree
    // alone, so the test renames the field there and leaves the data as it is.
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    TypeTree old = TreeOf(written);
    const TypeTreeCursor field = old.Root().FindChildByPath("m_Mesh");
    ASSERT_FALSE(field.IsNull());
    // The alignment bit is masked out before the comparison; what remains must be exactly the flag
    // value the filter passes when it transfers the field.
    EXPECT_EQ(field.GetNode().m_MetaFlag & ~uint32_t(kMetaChildAligns), 2048u);
    old.SetName(field, "m_LodMesh");

    // Created without a filter, because the one read below is attached by hand.
    Kolvi::GameObject& boat = CreateGameObject("Boat", {"Transform", "MeshRenderer"});
    MeshFilter& read = *CreateObject<MeshFilter>(kMemBaseObject);
    // The tree describes the stored layout to the reader. It finds m_LodMesh there while the
    // filter asks for m_Mesh, and the rename registered for the class joins the two.
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &old);
    EXPECT_EQ(read.GetSharedMesh(), &mesh);
    boat.AddComponentInternal(&read);
    // Reading fills the filter's reference alone. The wake-up comes after the attachment because
    // the filter needs its game object to find the renderer.
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(RendererOf(boat).GetSharedMesh(), &mesh) << "the load hands the mesh to the renderer";
}
} // namespace
