/*
 * Draws through the mesh, procedural, clear, full-screen quad and render target helpers on a
 * recording device, then checks what that device wrote down. The fixture installs the device,
 * builds small meshes and captures the log; a test sets capabilities or swaps the device, draws,
 * and reads back calls, index ranges, vertex chunks or frame statistics. The device, the graphics
 * capabilities and the current camera are global, so the fixture puts them back when a test ends.
 * Recorded calls, statistics and messages pile up, which is why they are cleared right before the
 * step under test.
 */
#include "Runtime/Camera/MeshDrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Handed to the object model environment as its callback, so that CreateObject can make the meshes
// and cameras used below.
void RegisterClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
    RegisterMeshClasses(registry);
}

class MeshDrawingTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so the object model exists and the capabilities are
    // already saved when the first device goes in.
    MeshDrawingTest() { UseDevice(kGfxRendererOpenGLES3x); }
    ~MeshDrawingTest() override
    {
        // The manager must let go of the camera before the objects are destroyed, or it would keep
        // a pointer to a dead one.
        GetCameraManager().SetCurrentCamera(nullptr);
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    void UseDevice(GfxDeviceRenderer renderer, RecordingGfxDeviceConfig config = {})
    {
        // Objects go before the device, as in the destructor. A mesh reference taken before this
        // call dangles after it, so tests build a new mesh after each switch.
        DestroyAllLiveObjects();
        if (IsGfxDevice())
            DestroyGfxDevice();
        SetGfxDevice(new RecordingGfxDevice(renderer, config));
        // A fatal assertion compiles only in a function returning void, so it stands here and not
        // in the constructor.
        ASSERT_TRUE(Device().Initialize());
    }
    // The cast holds because UseDevice is the one place in the fixture that installs a device, and
    // it installs this type.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }

    // Six positions and colours; sub-mesh i holds i + 1 triangles' worth of indices of its topology.
    Mesh& NewMesh(const std::vector<std::pair<int32_t, std::vector<uint32_t>>>& subMeshes)
    {
        // Vertex i lies at (i, i % 3, 0.5), so vertex 4 is (4, 1, 0.5). The dynamic buffer test
        // repeats this formula to check copied vertices; change both together.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions;
        for (int i = 0; i < 6; ++i)
            positions.emplace_back(float(i), float(i % 3), 0.5f);
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        // The count comes first so that SetIndices finds sub-mesh i in range.
        mesh.SetSubMeshCount(uint32_t(subMeshes.size()), false);
        for (size_t i = 0; i < subMeshes.size(); ++i)
            EXPECT_TRUE(mesh.SetIndices(subMeshes[i].second.data(), uint32_t(subMeshes[i].second.size()),
                                        uint32_t(i), subMeshes[i].first, 0));
        return mesh;
    }
    // Draws the sub-mesh through its buffers; the range the device got (none when it was not called).
    std::vector<DrawBuffersRange> DrawnRanges(Mesh& mesh, int32_t subMesh)
    {
        // Dropping earlier calls makes the count below speak of this draw alone; without it, an
        // older draw could pass for a new one.
        Device().ClearCalls();
        DrawMesh(m_Channels, mesh, subMesh);
        if (Device().CountCalls(GfxDeviceCall::DrawBuffers) == 0)
            return {};
        return Device().GetLastDraw().ranges;
    }

    // Declared first, so it is built before and destroyed after the other members. The
    // destructor's body runs before any member goes, so objects and device are torn down while the
    // environment still stands.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    // A copy taken before the constructor installs a device; tests may then overwrite the global
    // capabilities freely.
    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
    ChannelAssignments m_Channels;
    LogCapture m_Log;
};

// The values in these lists stay below 6, the number of vertices NewMesh writes.
const std::vector<uint32_t> kTriangle = {0, 1, 2};
const std::vector<uint32_t> kTwoTriangles = {0, 1, 2, 3, 4, 5};
const std::vector<uint32_t> kStrip = {0, 1, 2, 3};
const std::vector<uint32_t> kQuad = {0, 1, 2, 3};
} // namespace

TEST_F(MeshDrawingTest, AnIndexPastTheLastSubMeshOrNegativeDrawsTheLastOne)
{
    // Index counts are 3, 6 and 3, so a count alone tells sub-mesh 1 from its neighbours but not 0
    // from 2.
    Mesh& mesh = NewMesh({{kPrimitiveTriangles, kTriangle}, {kPrimitiveTriangles, kTwoTriangles},
                          {kPrimitiveTriangles, {5, 4, 3}}});
    const SubMesh& last = mesh.GetSubMesh(2);
    // In range, past the end and negative: the three must give the same range.
    for (const int32_t index : {2, 7, -1})
    {
        SCOPED_TRACE(index);
        const std::vector<DrawBuffersRange> ranges = DrawnRanges(mesh, index);
        ASSERT_EQ(ranges.size(), 1u);
        // Sub-meshes 0 and 2 both hold three indices; the byte offset is what shows that the last
        // one was drawn.
        EXPECT_EQ(ranges[0].firstIndexByte, last.firstByte);
        EXPECT_EQ(ranges[0].indexCount, 3u);
        EXPECT_EQ(ranges[0].vertexCount, last.vertexCount);
    }
    // The counter-check: a valid index is not redirected, since six indices belong to sub-mesh 1
    // alone.
    ASSERT_EQ(DrawnRanges(mesh, 1).size(), 1u);
    EXPECT_EQ(Device().GetLastDraw().ranges[0].indexCount, 6u);
    EXPECT_NE(Device().GetLastDraw().indexBuffer, nullptr);
}

TEST_F(MeshDrawingTest, QuadsDrawTheirTriangleCopyAndStripsOnlyUnderTessellation)
{
    struct Case
    {
        int32_t topology;
        // The mask the device reports as its active shader stages. The rows use none, bit 4 or bit
        // 5.
        uint32_t activeStages;
        int32_t drawnTopology;
        // True when the range must come from the triangulated indices of the sub-mesh instead of
        // the ones it was given.
        bool fromCopy;
    };
    // Quads and strips behave in opposite ways: with no stage bit, quads use the copy and strips
    // their own indices; with bit 4 set, strips use the copy and quads their own. Triangles keep
    // their own indices.
    const Case cases[] = {
        {kPrimitiveQuads, 0, kPrimitiveTriangles, true},
        {kPrimitiveTriangleStrip, 0, kPrimitiveTriangleStrip, false},
        {kPrimitiveTriangleStrip, 1u << 4, kPrimitiveTriangles, true},
        {kPrimitiveTriangleStrip, 1u << 5, kPrimitiveTriangles, true},
        {kPrimitiveQuads, 1u << 4, kPrimitiveQuads, false},
        {kPrimitiveTriangles, 1u << 5, kPrimitiveTriangles, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.topology << " stages " << c.activeStages);
        RecordingGfxDeviceConfig config;
        config.activeShaderStages = c.activeStages;
        // The stage mask is part of the device's configuration, so each case needs a device of its
        // own. The switch also destroys the mesh of the case before.
        UseDevice(kGfxRendererOpenGLES3x, config);
        // Four indices form one quad and also a valid strip, but no whole number of triangles, so
        // the triangle case takes three.
        Mesh& mesh = NewMesh({{c.topology, c.topology == kPrimitiveTriangles ? kTriangle : kQuad}});
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        const std::vector<DrawBuffersRange> ranges = DrawnRanges(mesh, 0);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].topology, c.drawnTopology);
        EXPECT_EQ(ranges[0].firstIndexByte, c.fromCopy ? subMesh.triangulatedFirstByte : subMesh.firstByte);
        EXPECT_EQ(ranges[0].indexCount, c.fromCopy ? subMesh.triangulatedIndexCount : subMesh.indexCount);
    }
}

TEST_F(MeshDrawingTest, NothingReachesTheDeviceWithoutVerticesOrSubMeshes)
{
    // The second sub-mesh has no indices and therefore spans no vertices, which the next line
    // confirms before the draw relies on it.
    Mesh& empty = NewMesh({{kPrimitiveTriangles, kTriangle}, {kPrimitiveTriangles, {}}});
    ASSERT_EQ(empty.GetSubMesh(1).vertexCount, 0u);
    EXPECT_TRUE(DrawnRanges(empty, 1).empty()) << "a range of no vertices";
    // The same mesh still draws its first sub-mesh, so the empty result above comes from the range
    // and not from the mesh.
    EXPECT_EQ(DrawnRanges(empty, 0).size(), 1u);

    Mesh& none = NewMesh({{kPrimitiveTriangles, kTriangle}});
    MeshBuffers buffers;
    // The buffers are fetched while the mesh still has a sub-mesh. Removing it afterwards leaves
    // DrawMeshBuffers with buffers in hand and nothing to draw from them.
    ASSERT_TRUE(none.GetMeshBuffers(buffers, m_Channels.channelMask));
    none.SetSubMeshCount(0, false);
    Device().ClearCalls();
    DrawMeshBuffers(buffers, none, m_Channels, 0);
    // A negative index otherwise means the last sub-mesh; here there is no last one to fall back
    // on.
    DrawMeshBuffers(buffers, none, m_Channels, -1);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 0u) << "no sub-meshes";
}

TEST_F(MeshDrawingTest, TheDynamicBufferPathCopiesTheMeshIntoOneTriangleChunkOnlyWhereTheRendererNeedsIt)
{
    const uint32_t mask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);
    Mesh& mesh = NewMesh({{kPrimitiveTriangles, kTwoTriangles}, {kPrimitiveTriangles, kTriangle}});
    Device().ClearCalls();
    DrawMeshWithDynamicBuffer(m_Channels, mesh, mask);
    ASSERT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 1u) << "renderer 11 draws its buffers";
    // Six indices and not nine: on this path the second sub-mesh is left out, unlike the copied
    // chunk below, which holds both.
    EXPECT_EQ(Device().GetLastDraw().ranges[0].indexCount, 6u) << "sub-mesh 0";

    for (const int32_t renderer : {0, 18})
    {
        SCOPED_TRACE(renderer);
        // A new device also starts with an empty chunk list, which the check for exactly one chunk
        // needs in both rounds.
        UseDevice(GfxDeviceRenderer(renderer));
        Mesh& copied = NewMesh({{kPrimitiveTriangles, kTwoTriangles}, {kPrimitiveTriangles, kTriangle}});
        Device().ClearCalls();
        DrawMeshWithDynamicBuffer(m_Channels, copied, mask);
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 0u);
        const std::vector<RecordedDynamicVBOChunk>& chunks = Device().GetRecordingDynamicVBO().GetChunks();
        ASSERT_EQ(chunks.size(), 1u);
        const RecordedDynamicVBOChunk& chunk = chunks[0];
        EXPECT_EQ(chunk.topology, kPrimitiveTriangles);
        // Float positions then colour bytes: the mask's default layout.
        EXPECT_EQ(chunk.stride, 16u);
        // The two sub-meshes share the mesh's six vertices, so these are written once while the
        // indices add up to 6 + 3 = 9.
        EXPECT_EQ(chunk.verticesWritten, 6u);
        EXPECT_EQ(chunk.indicesWritten, 9u);
        // The second sub-mesh's 0, 1, 2 follow unshifted because both index the same vertices. The
        // comparison stops at the nine indices written.
        EXPECT_EQ(std::vector<uint16_t>(chunk.indices.begin(), chunk.indices.begin() + 9),
                  (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 0, 1, 2}));
        for (uint32_t vertex = 0; vertex < 6; ++vertex)
        {
            Vector3f position;
            // The position leads each vertex: with a stride of 16, vertex 4 starts at byte 64 and
            // must read (4, 1, 0.5).
            std::memcpy(&position, &chunk.vertices[vertex * chunk.stride], sizeof(position));
            EXPECT_EQ(position, Vector3f(float(vertex), float(vertex % 3), 0.5f));
        }
        EXPECT_EQ(chunk.drawCount, 1u);
        EXPECT_EQ(chunk.drawChannelMask, mask);
        EXPECT_NE(chunk.drawDeclaration, nullptr);
    }
    // Runs on the device left by the loop's last round, renderer 18, which takes the chunk path.
    // On the fixture's first device a refused chunk would change nothing.
    Device().GetRecordingDynamicVBO().refuseChunks = true;
    Mesh& refused = NewMesh({{kPrimitiveTriangles, kTriangle}});
    Device().ClearCalls();
    DrawMeshWithDynamicBuffer(m_Channels, refused, mask);
    // Stricter than counting draws: no call of any kind may be recorded, so the list is cleared
    // after the mesh is built.
    EXPECT_TRUE(Device().GetCalls().empty()) << "no chunk, no draw";
}

TEST_F(MeshDrawingTest, AnImmediateMeshDrawSetsItsWorldMatrixAndPutsBothMatricesBack)
{
    Mesh& mesh = NewMesh({{kPrimitiveTriangles, kTriangle}, {kPrimitiveTriangles, kTwoTriangles},
                          {kPrimitiveTriangles, {5, 4, 3}}});
    // Device view, device world, camera view and draw matrix are four different translations, so
    // putting back the wrong one fails a comparison.
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);

    Matrix4x4f cameraView;
    cameraView.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    camera.SetWorldToCameraMatrix(cameraView);
    // With a current camera whose view differs from the device's, the view check below also shows
    // that the camera's matrix does not stay behind. The fixture's destructor clears this pointer.
    GetCameraManager().SetCurrentCamera(&camera);

    Matrix4x4f drawn;
    drawn.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    // Cleared after the setters above, so the two world matrix calls counted later belong to the
    // draw.
    Device().ClearCalls();
    // Here -1 draws all three sub-meshes, whereas DrawMesh takes it as the last one.
    DrawMeshImmediate(m_Channels, mesh, drawn, -1);
    // Every sub-mesh in order, between the world matrix and its restoring.
    std::vector<int64_t> drawnIndexCounts;
    // For a DrawBuffers record, second holds the index count; collecting it gives both the number
    // and the order of the draws.
    for (const RecordedGfxDeviceCall& call : Device().GetCalls())
        if (call.call == GfxDeviceCall::DrawBuffers)
            drawnIndexCounts.push_back(call.second);
    EXPECT_EQ(drawnIndexCounts, (std::vector<int64_t>{3, 6, 3}));
    // One call sets the matrix for the draw and one puts the old matrix back; three sub-meshes do
    // not add more.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetWorldMatrix), 2u);
    EXPECT_EQ(Device().GetViewMatrix(), view);
    EXPECT_EQ(Device().GetWorldMatrix(), world);

    Device().ClearCalls();
    // The overload taking a position and a rotation, with one sub-mesh named: a single draw of six
    // indices.
    DrawMeshImmediate(m_Channels, mesh, Vector3f(0.0f, 1.0f, 0.0f), Quaternionf::identity, 1);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 1u);
    EXPECT_EQ(Device().GetLastDraw().ranges[0].indexCount, 6u);
    EXPECT_EQ(Device().GetViewMatrix(), view);
    EXPECT_EQ(Device().GetWorldMatrix(), world);
}

TEST_F(MeshDrawingTest, ProceduralDrawsCheckInstancingOnlyForMoreThanOneInstance)
{
    struct Case
    {
        int32_t instances;
        bool instancing;
        bool drawn;
    };
    // The last row is the edge case: zero instances is not more than one, so the draw goes through
    // without instancing support.
    const Case cases[] = {{1, false, true}, {2, false, false}, {2, true, true}, {0, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.instances << " instances, instancing " << c.instancing);
        GetGraphicsCaps().hasInstancing = c.instancing;
        Device().ClearCalls();
        // Statistics and log carry over from case to case, so both are reset for the counts below
        // to hold.
        Device().ResetFrameStats();
        m_Log.Clear();
        DrawProcedural(kPrimitiveTriangles, 6, c.instances);
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawNullGeometry), c.drawn ? 1u : 0u);
        EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, c.drawn ? 1 : 0);
        // Vertices count once per instance: two instances of 6 give 12, and zero instances give 0
        // although the draw call is still counted.
        EXPECT_EQ(Device().GetFrameStats().vertices, c.drawn ? 6 * c.instances : 0);
        EXPECT_EQ(m_Log.CountMessage("Can't do instanced Graphics.DrawProcedural"), c.drawn ? 0u : 1u);
    }
}

TEST_F(MeshDrawingTest, IndirectProceduralDrawsNeedInstancingIndirectDrawsAndABuffer)
{
    struct Case
    {
        bool instancing;
        bool indirect;
        ComputeBufferID buffer;
        // The one message expected, or null when the draw must succeed.
        const char* message;
    };
    // Lacking either capability gives the same message; buffer 0 is refused with another once both
    // are present.
    const Case cases[] = {
        {false, true, 3, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, 3, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 0, "Graphics.DrawProcedural with invalid buffer"},
        {true, true, 3, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.instancing << c.indirect << c.buffer);
        GetGraphicsCaps().hasInstancing = c.instancing;
        GetGraphicsCaps().gles.hasDrawIndirect = c.indirect;
        Device().ResetFrameStats();
        m_Log.Clear();
        DrawProceduralIndirect(kPrimitiveTriangles, c.buffer, 16);
        EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, c.message ? 0 : 1);
        // The total rules out further messages, and the check on the text below then identifies
        // the single one.
        EXPECT_EQ(m_Log.GetMessages().size(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(m_Log.CountMessage(c.message), 1u);
        }
    }
}

TEST_F(MeshDrawingTest, ADeviceClearServesTheWholeTargetOrADeviceClearThatKeepsToTheViewport)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    RenderSurfaceBase target;
    target.width = 32;
    target.height = 16;
    RenderTargetSet targets;
    targets.color[0] = &target;
    targets.colorCount = 1;
    // The cases measure their viewports against this target, so it must be current before its size
    // is read back.
    Device().SetRenderTargets(targets);
    const int32_t width = Device().GetCurrentTargetWidth(), height = Device().GetCurrentTargetHeight();
    ASSERT_EQ(width, 32);
    struct Case
    {
        GfxRect viewport;
        bool respectsViewport;
        // Goes into clearSwitch, which rules out the device clear even when the viewport would
        // allow it.
        bool quadClears;
        bool deviceClear;
    };
    // The second and third rows fail for different reasons: one is 16 of 32 pixels wide, the other
    // reaches the right edge but starts at x = 1. The fourth repeats the half width and passes
    // because the device clear keeps to the viewport.
    const Case cases[] = {
        {{0, 0, width, height}, false, false, true},
        {{0, 0, width / 2, height}, false, false, false},
        {{1, 0, width - 1, height}, false, false, false},
        {{0, 0, width / 2, height}, true, false, true},
        {{0, 0, width, height}, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.viewport.x << " " << c.viewport.width << " " << c.respectsViewport
                                        << c.quadClears);
        GetGraphicsCaps().clearRespectsViewport = c.respectsViewport;
        GetGraphicsCaps().clearSwitch = c.quadClears;
        Device().SetViewport(c.viewport);
        Device().ClearCalls();
        ClearRenderTarget(kGfxClearColor, red, 1.0f, 0);
        // Without a clear shader the quad path draws nothing at all.
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::Clear), c.deviceClear ? 1u : 0u);
        // Holds in the rows with a device clear as well, so neither way of clearing leaves dynamic
        // geometry behind.
        EXPECT_EQ(Device().GetRecordingDynamicVBO().GetChunks().size(), 0u);
    }
}

TEST_F(MeshDrawingTest, TheFullScreenQuadIsOneWhiteImmediateQuadWithItsTextureCoordinatesFlippedOnRequest)
{
    struct Case
    {
        bool flip;
        // The t coordinate expected at y = 0 and at y = 1; flipping swaps the two and leaves s
        // alone.
        float t0, t1;
    };
    for (const Case& c : {Case{false, 0.0f, 0.5f}, Case{true, 0.5f, 0.0f}})
    {
        SCOPED_TRACE(c.flip);
        // Ends the frame so that the chunk of the previous round is gone; each round expects
        // exactly one.
        Device().EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        // The extents 0.75 and 0.5 differ, so mixing up s and t would show in the corners.
        DrawFullScreenQuad(Device(), m_Channels, c.flip, 0.75f, 0.5f);
        const std::vector<RecordedDynamicVBOChunk>& chunks = Device().GetRecordingDynamicVBO().GetChunks();
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].topology, kPrimitiveQuads);
        ASSERT_EQ(chunks[0].verticesWritten, 4u);
        EXPECT_EQ(chunks[0].drawCount, 1u);
        EXPECT_NE(chunks[0].drawDeclaration, nullptr) << "immediate geometry is drawn with its layout";
        // Each row is x, y, s, t, in the order the quad's vertices are written: up the left side,
        // then down the right.
        const float corners[4][4] = {{0, 0, 0, c.t0}, {0, 1, 0, c.t1}, {1, 1, 0.75f, c.t1}, {1, 0, 0.75f, c.t0}};
        for (int corner = 0; corner < 4; ++corner)
        {
            ImmediateVertex vertex;
            std::memcpy(&vertex, &chunks[0].vertices[corner * sizeof(ImmediateVertex)], sizeof(vertex));
            EXPECT_EQ(vertex.position, Vector3f(corners[corner][0], corners[corner][1], 0.1f)) << corner;
            EXPECT_EQ(vertex.texCoords[0], Vector3f(corners[corner][2], corners[corner][3], 0.0f)) << corner;
            // With components of at most 1, a sum of 4 is reached only when all four are 1.
            EXPECT_EQ(vertex.color[0] + vertex.color[1] + vertex.color[2] + vertex.color[3], 4.0f) << "white";
        }
    }
}

TEST_F(MeshDrawingTest, SettingTargetsFromSurfacesPassesTheirLoadActionsAndLeavesThemPendingNothing)
{
    // colors[1] keeps its default load action, so the call has to carry a mix and not one action
    // for the whole set.
    RenderSurfaceBase colors[3], depth;
    colors[0].loadAction = kRenderSurfaceDontCare;
    colors[2].loadAction = kRenderSurfaceDontCare;
    depth.loadAction = kRenderSurfaceDontCare;
    RenderSurfaceBase* surfaces[] = {&colors[0], &colors[1], &colors[2]};
    Device().ClearCalls();
    SetRenderTargetsFromSurfaces(Device(), 3, surfaces, &depth, 2, 4, 1);
    ASSERT_EQ(Device().CountCalls(GfxDeviceCall::SetRenderTargets), 1u);
    EXPECT_EQ(Device().GetActiveRenderTargetCount(), 3);
    for (int32_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(Device().GetActiveRenderColorSurface(index), &colors[index]);
        // The request is used up by the call: the surface's own action is back at 0, so a later
        // call does not repeat it.
        EXPECT_EQ(colors[index].loadAction, 0) << index;
    }
    EXPECT_EQ(Device().GetActiveRenderDepthSurface(), &depth);
    EXPECT_EQ(depth.loadAction, 0);
    const RenderTargetSet& set = Device().GetActiveTargets();
    // The set holds the actions as they were before the surfaces were reset, so they must be
    // copied first.
    EXPECT_EQ(set.colorLoadAction[0], kRenderSurfaceDontCare);
    EXPECT_EQ(set.colorLoadAction[1], kRenderSurfaceLoad);
    EXPECT_EQ(set.colorLoadAction[2], kRenderSurfaceDontCare);
    EXPECT_EQ(set.depthLoadAction, kRenderSurfaceDontCare);
    // The trailing arguments 2, 4 and 1 of the call arrive as mip level, cube face and flags.
    EXPECT_EQ(set.mipLevel, 2);
    EXPECT_EQ(set.cubeFace, 4);
    EXPECT_EQ(set.flags, 1u);
}
