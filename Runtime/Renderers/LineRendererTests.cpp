// The line renderer on the recording device: its defaults and stored form, its bounds, and the
// per-camera strips that the preparation callback builds into one chunk and the draws read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CameraFacingStripBatch.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
void RegisterLineTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
}

// Gives each test its own object environment, recording device and shader setup, so the chunks a
// test counts are its own. The records that PrepareLineRenderers keeps in a static do outlive a
// test, so a build must not depend on what an earlier one left there.
class LineRendererTest : public ::testing::Test
{
protected:
    LineRendererTest()
    {
        // The device is created with a bare new and ended by DestroyGfxDevice in the destructor.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~LineRendererTest() override
    {
        // The current camera is cleared first, because the next call destroys the camera it points
        // to. The rest undoes the constructor in reverse, with the device last, so it is still
        // there while objects and shaders go.
        GetCameraManager().SetCurrentCamera(nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }
    // The cast holds because the constructor installs a RecordingGfxDevice and no test of this
    // fixture replaces it.
    RecordingDynamicVBO& VBO() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetRecordingDynamicVBO(); }

    // The component arrives already reset, so a line from here is white and 1 wide until a test
    // says otherwise; the checks for edges 0.5 from the line count on that.
    static LineRenderer& NewLine(std::vector<Vector3f> positions, bool worldSpace = true)
    {
        Kolvi::GameObject& object = CreateGameObject("Line", {"Transform", "LineRenderer"});
        LineRenderer& line = *object.QueryComponent<LineRenderer>();
        line.SetUseWorldSpace(worldSpace);
        line.SetPositions(std::move(positions));
        return line;
    }
    // The camera keeps its default rotation and looks along +z, which is why the tests place it at
    // negative z with the lines ahead of it.
    static Camera& NewCamera(const Vector3f& position)
    {
        Kolvi::GameObject& object = CreateGameObject("Camera", {"Transform", "Camera"});
        object.QueryComponent<Transform>()->SetPosition(position);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        return camera;
    }
    static void Prepare(const std::vector<LineRenderer*>& lines, Camera& camera)
    {
        // An array of LineRenderer pointers cannot be passed as an array of BaseRenderer pointers,
        // so each pointer is converted into a new vector.
        std::vector<BaseRenderer*> renderers(lines.begin(), lines.end());
        // Calling the hook instead of PrepareLineRenderers also covers the registration made in
        // InitializeClass.
        GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Invoke(renderers.data(), int32_t(renderers.size()),
                                                                       camera);
    }
    // Draws the lines as one batch without preparing them, so Prepare has to come first for
    // anything to be drawn. The list must not be empty, since its first line receives the call.
    static void RenderBatch(const std::vector<LineRenderer*>& lines)
    {
        std::vector<BatchInstance> instances(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            instances[i].renderer = lines[i];
        BatchDescription batch;
        batch.instances = instances.data();
        batch.count = int32_t(instances.size());
        ChannelAssignments channels;
        for (int32_t channel : {0, 2, 3})
            channels.Bind(channel, channel);
        lines[0]->RenderMultiple(batch, channels);
    }
    // Copies the vertex out because the chunk is a plain byte array with no promise of alignment
    // for StripVertex. The offset counts bytes, not vertices, and a whole vertex must follow it.
    static StripVertex ReadVertex(const RecordedDynamicVBOChunk& chunk, uint32_t byteOffset)
    {
        StripVertex vertex;
        std::memcpy(&vertex, chunk.vertices.data() + byteOffset, sizeof(vertex));
        return vertex;
    }

    // As a member it is made before the constructor's body runs and destroyed after the
    // destructor's body, so it surrounds the life of the device and all objects of a test.
    ObjectModelEnvironment m_Environment{&RegisterLineTestClasses};
};

TEST_F(LineRendererTest, ResetDrawsAWhiteUnitLineInWorldSpaceAndANewLineIsNotRenderable)
{
    // CreateObject alone does not reset the component, so the points are empty and the colours
    // zero; the line added through CreateGameObject below has been through ResetHook.
    LineRenderer& fresh = *CreateObject<LineRenderer>(kMemBaseObject);
    EXPECT_FALSE(fresh.IsRenderable());
    EXPECT_TRUE(fresh.GetPositions().empty());
    EXPECT_EQ(fresh.GetStartColor(), ColorRGBA32(0, 0, 0, 0));

    LineRenderer& line = *CreateGameObject("Line", {"Transform", "LineRenderer"}).QueryComponent<LineRenderer>();
    EXPECT_TRUE(line.IsRenderable());
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_EQ(line.GetPositions(), (std::vector<Vector3f>{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(line.GetStartColor(), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetEndColor(), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetStartWidth(), 1.0f);
    EXPECT_EQ(line.GetEndWidth(), 1.0f);
}

TEST_F(LineRendererTest, TheStoredFormKeepsPointsWidthsColoursAndSpaceAndReadsTheOldSpaceName)
{
    // The values differ from the defaults and from each other, so a field that is skipped or
    // swapped with another shows up.
    LineRenderer& written = NewLine({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false);
    written.SetWidths(0.25f, 2.0f);
    written.SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree current = TreeOf(written);
    TypeTree old = TreeOf(written);
    const TypeTreeCursor field = old.Root().FindChildByPath("m_UseWorldSpace");
    ASSERT_FALSE(field.IsNull());
    // Only the description of the data is renamed while the bytes stay as written, which gives the
    // same line as stored under the old name. Reading it then depends on the rename that
    // InitializeClass registers.
    old.SetName(field, "m_WorldSpace");

    for (const TypeTree* tree : {&current, static_cast<const TypeTree*>(&old)})
    {
        LineRenderer& read = *CreateObject<LineRenderer>(kMemBaseObject);
        // The stored value is false, and so is the default of a new line. Starting from true makes
        // a field that was not found fail the check below.
        read.SetUseWorldSpace(true);
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, tree);
        EXPECT_EQ(read.GetPositions(), written.GetPositions());
        EXPECT_EQ(read.GetStartWidth(), 0.25f);
        EXPECT_EQ(read.GetEndWidth(), 2.0f);
        EXPECT_EQ(read.GetStartColor(), ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(read.GetEndColor(), ColorRGBA32(5, 6, 7, 8));
        EXPECT_FALSE(read.GetUseWorldSpace()) << (tree == &old ? "read through the old name" : "read as written");
        // Reading fills the fields only; the renderable flag follows from the point count once
        // AwakeFromLoad runs.
        read.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(read.IsRenderable());
    }
}

TEST_F(LineRendererTest, BoundsHoldThePointsInTheirSpaceWithoutTheWidth)
{
    LineRenderer& local = NewLine({{0, 0, 0}, {10, 0, 0}}, false);
    // A width of 5 would give the box an extent of 2.5 in y if it counted; the check below expects
    // 0.
    local.SetWidths(5.0f, 5.0f);
    // The scale is set after the points, so the boxes also have to follow a later change of the
    // transform.
    local.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    const AABB& world = local.GetTransformInfo().worldAABB;
    EXPECT_FLOAT_EQ(world.GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(world.GetMax().x, 20.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.y, 0.0f);

    LineRenderer& global = NewLine({{0, 0, 0}, {10, 0, 0}}, true);
    global.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    const TransformInfo& info = global.GetTransformInfo();
    EXPECT_FLOAT_EQ(info.worldAABB.GetMax().x, 10.0f);
    EXPECT_FLOAT_EQ(info.localAABB.GetMax().x, 5.0f);
}

TEST_F(LineRendererTest, OneCameraBuildsAllStripsIntoOneChunkAndABatchDrawsThemInOneDraw)
{
    Camera& camera = NewCamera(Vector3f(0, 0, -10));
    std::vector<LineRenderer*> lines = {&NewLine({{0, 0, 0}, {1, 0, 0}}),
                                        &NewLine({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}),
                                        &NewLine({{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}})};
    Prepare(lines, camera);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    EXPECT_EQ(VBO().GetChunks()[0].topology, kPrimitiveTriangleStrip);
    // A vertex takes 24 bytes: the first line's 2 points make 4 vertices or 96 bytes, and the
    // second line's 3 points add 144, which puts the third strip at 240.
    EXPECT_EQ(lines[1]->GetCachedStrip().offset, 96u);
    EXPECT_EQ(lines[2]->GetCachedStrip().offset, 240u);

    RenderBatch(lines);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    EXPECT_EQ(chunk.drawCount, 1u);
    // One draw call carries a separate range per line, so neighbouring strips are not joined by
    // stray triangles.
    ASSERT_EQ(chunk.drawRanges.size(), 3u);
    const uint32_t counts[] = {4, 6, 8};
    const uint32_t offsets[] = {0, 96, 240};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(chunk.drawRanges[i].vertexCount, counts[i]);
        // Each strip starts at its own first point, written by its job.
        const StripVertex first = ReadVertex(chunk, offsets[i]);
        EXPECT_NEAR(first.position.x, 0.0f, 1e-4f);
        // Which of the two edges comes first is left open: for line i the first vertex may lie at
        // i + 0.5 or i - 0.5.
        EXPECT_NEAR(std::fabs(first.position.y - float(i)), 0.5f, 1e-5f);
        EXPECT_EQ(first.color, ColorRGBA32(255, 255, 255, 255));
    }
}

TEST_F(LineRendererTest, AStripIsReusedForTheSameViewAndRebuiltForAnotherCamera)
{
    // A line along z: seen from beside in x it widens in y, seen from above in y it widens in x.
    Camera& beside = NewCamera(Vector3f(5, 0, -10));
    Camera& above = NewCamera(Vector3f(0, 5, -10));
    LineRenderer& line = NewLine({{0, 0, 0}, {0, 0, 1}});

    Prepare({&line}, beside);
    // IsCurrent holds for the strip of the first call, so this one queues nothing and asks for no
    // second chunk.
    Prepare({&line}, beside);
    ASSERT_EQ(VBO().GetChunks().size(), 1u) << "the same view reuses the strip";
    const StripVertex fromBeside = ReadVertex(VBO().GetChunks()[0], 0);
    EXPECT_NEAR(std::fabs(fromBeside.position.y), 0.5f, 1e-5f);
    EXPECT_NEAR(fromBeside.position.x, 0.0f, 1e-5f);

    // Render takes its camera from the manager, not from an argument. It also calls the hook
    // itself, so no Prepare is needed before it.
    GetCameraManager().SetCurrentCamera(&above);
    ChannelAssignments channels;
    channels.Bind(0, 0);
    line.Render(0, channels);
    ASSERT_EQ(VBO().GetChunks().size(), 2u) << "another camera builds its own strip";
    const RecordedDynamicVBOChunk& aboveChunk = VBO().GetChunks()[1];
    EXPECT_EQ(aboveChunk.drawCount, 1u);
    ASSERT_EQ(aboveChunk.drawRanges.size(), 1u);
    EXPECT_EQ(aboveChunk.drawRanges[0].vertexCount, 4u);
    const StripVertex fromAbove = ReadVertex(aboveChunk, 0);
    EXPECT_NEAR(std::fabs(fromAbove.position.x), 0.5f, 1e-5f);
    EXPECT_NEAR(fromAbove.position.y, 0.0f, 1e-5f);
}

TEST_F(LineRendererTest, LongStripsSpreadOverSeveralJobsStillLandAtTheirOffsets)
{
    // 300 points each: records of several kilobytes, built each at its own offset.
    Camera& camera = NewCamera(Vector3f(0, 0, -10));
    std::vector<LineRenderer*> lines;
    for (int32_t line = 0; line < 3; ++line)
    {
        std::vector<Vector3f> points;
        for (int32_t i = 0; i < 300; ++i)
            points.emplace_back(float(i), float(10 * line), 0.0f);
        lines.push_back(&NewLine(std::move(points)));
    }
    Prepare(lines, camera);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    for (int32_t line = 0; line < 3; ++line)
    {
        const uint32_t offset = lines[size_t(line)]->GetCachedStrip().offset;
        // 300 points make 600 vertices of 24 bytes, so the strips start at 0, 14400 and 28800.
        EXPECT_EQ(offset, uint32_t(line) * 600u * kStripVertexStride);
        const StripVertex first = ReadVertex(chunk, offset);
        // Vertex 599 is the last of the strip; checking it as well as the first shows that the
        // record was built to its end.
        const StripVertex last = ReadVertex(chunk, offset + 599u * kStripVertexStride);
        EXPECT_NEAR(first.position.x, 0.0f, 1e-4f) << "line " << line;
        // The lines lie 10 apart in y, so a strip written at another line's offset misses by far
        // more than the tolerance.
        EXPECT_NEAR(std::fabs(first.position.y - float(10 * line)), 0.5f, 1e-4f) << "line " << line;
        EXPECT_NEAR(last.position.x, 299.0f, 1e-3f) << "line " << line;
    }
}

TEST_F(LineRendererTest, AStripEndingPastTheChunksByteOffsetsIsRefusedUnreadAndDrawsNothingWhileTheOthersDraw)
{
    // 48 bytes a point: the first count whose vertices end past 4 GiB, alone and after a strip.
    constexpr uint32_t kTooLong = uint32_t(UINT32_MAX / (2 * kStripVertexStride)) + 1;
    Camera& camera = NewCamera(Vector3f(0, 0, -10));
    const Vector3f points[2] = {{0, 0, 0}, {1, 0, 0}};
    LineParameters parameters;
    CachedStrip kept;
    CachedStrip refused;
    CachedStrip refusedToFill;
    CachedStrip refusedAfterOthers;
    refused.chunk.chunkId = 7; // an earlier frame's chunk, which the refusal clears
    LogCapture log;
    {
        // The inner scope ends the batch before the strips are checked and drawn.
        CameraFacingStripBatch batch(camera, 4);
        EXPECT_TRUE(batch.Add(kept, 2, parameters, nullptr, points));
        // The points are never read: the source is two points long.
        EXPECT_FALSE(batch.Add(refused, kTooLong, parameters, nullptr, points));
        // AddToFill takes no points and returns a pointer, so its refusal shows as null instead of
        // false.
        EXPECT_EQ(batch.AddToFill(refusedToFill, kTooLong, parameters, nullptr), nullptr);
        // kTooLong is 89478486, so two points fewer take 4294967232 bytes, 64 short of 4 GiB. The
        // 96 bytes of the first strip push the end 32 bytes past it.
        EXPECT_FALSE(batch.Add(refusedAfterOthers, kTooLong - 2, parameters, nullptr, points))
            << "the strip fits alone but not after the first one";
        // The refusals leave the batch usable, and the strip accepted before them is still built.
        batch.Build();
    }
    EXPECT_TRUE(refused.chunk.IsNull());
    EXPECT_TRUE(refusedToFill.chunk.IsNull());
    EXPECT_TRUE(refusedAfterOthers.chunk.IsNull());
    ASSERT_FALSE(kept.chunk.IsNull());
    const std::string expected =
        "A line of " + std::to_string(kTooLong) + " points is not drawn: its vertices do not fit in one chunk";
    // Add and AddToFill each report kTooLong points once; the third refusal concerns kTooLong - 2
    // points, so its count differs and it does not match this text.
    EXPECT_EQ(log.CountMessage(expected), 2u);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    EXPECT_EQ(VBO().GetChunks()[0].verticesWritten, 4u) << "only the kept strip is written";

    // Drawn together, the refused strips add no range, even first.
    ChannelAssignments channels;
    channels.Bind(0, 0);
    {
        CameraFacingStripDraw draw;
        // With a refused strip first, a draw that took its chunk from the first strip added would
        // lose the kept one.
        draw.Add(refused, 2 * kTooLong, nullptr);
        draw.Add(kept, 4, nullptr);
        draw.Add(refusedToFill, 2 * kTooLong, nullptr);
        draw.Draw(channels);
    }
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    EXPECT_EQ(chunk.drawCount, 1u);
    ASSERT_EQ(chunk.drawRanges.size(), 1u);
    EXPECT_EQ(chunk.drawRanges[0].vertexCount, 4u);
    // The kept strip was queued first and lies at the start of the chunk; the refused ones moved
    // nothing.
    EXPECT_EQ(chunk.drawRanges[0].firstVertex, 0u);
}

TEST_F(LineRendererTest, FewerThanTwoPointsBuildAndDrawNothing)
{
    Camera& camera = NewCamera(Vector3f(0, 0, -10));
    LineRenderer& line = NewLine({{0, 0, 0}});
    EXPECT_FALSE(line.IsRenderable());
    // The line is passed to the preparation and both draws although it is not renderable, because
    // each of them checks the point count for itself.
    Prepare({&line}, camera);
    // With a camera set, the point count is the only thing left that can make Render return early.
    GetCameraManager().SetCurrentCamera(&camera);
    line.Render(0, ChannelAssignments());
    RenderBatch({&line});
    EXPECT_TRUE(VBO().GetChunks().empty());
}
} // namespace

namespace
{
// What BuildCameraFacingStrip makes of the line for the camera, the line's points in the world.
std::vector<StripVertex> ExpectedStrip(const LineRenderer& line, Camera& camera)
{
    // The reference is built directly on the calling thread, with no batch and no cached strip. No
    // object matrix is applied, so the result is right only for lines in world space or whose
    // transform is the identity.
    LineParameters parameters;
    parameters.worldToCamera = camera.GetWorldToCameraMatrix();
    parameters.cameraToWorld = camera.GetCameraToWorldMatrix();
    parameters.startWidth = line.GetStartWidth();
    parameters.endWidth = line.GetEndWidth();
    parameters.startColor = line.GetStartColor();
    parameters.endColor = line.GetEndColor();
    // Sized in full before its address is taken, as the builder writes two vertices per point
    // through the bare pointer.
    std::vector<StripVertex> vertices(2 * line.GetPositions().size());
    MinMaxAABB bounds;
    parameters.outVertices = vertices.data();
    parameters.outBounds = &bounds;
    BuildCameraFacingStrip(parameters, line.GetPositions().data(), uint32_t(line.GetPositions().size()));
    return vertices;
}
} // namespace

TEST_F(LineRendererTest, APreparationAfterTheLinesChangedBuildsWhatTheyAreNow)
{
    // The preparation keeps its records from one call to the next and rewrites what changed:
    // the points, widths and space of a line, the order and number of lines, and the camera.
    Camera& first = NewCamera(Vector3f(0, 0, -10));
    Camera& second = NewCamera(Vector3f(3, 1, -12));
    LineRenderer& a = NewLine({{0, 0, 0}, {1, 0, 0}});
    LineRenderer& b = NewLine({{0, 1, 0}, {0, 2, 0}, {1, 2, 0}}, false);
    LineRenderer& c = NewLine({{2, 0, 0}, {2, 0, 1}});
    LineRenderer& d = NewLine({{4, 0, 0}, {4, 1, 1}, {5, 1, 1}, {5, 2, 2}});
    // Fills the kept records with three lines for the first camera, so that the next call finds
    // old contents in them.
    Prepare({&a, &b, &c}, first);
    a.SetPositions({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    a.SetWidths(2, 0.5f);
    // From here on all four lines are in world space, as ExpectedStrip requires.
    b.SetUseWorldSpace(true);
    // Every position in the list now holds another line than before: d where a was, c for b, a for
    // c, and b in a fourth place. Anything left over from the first call would show in the bytes.
    Prepare({&d, &c, &a, &b}, second);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks().back();
    for (const LineRenderer* line : {&a, &b, &c, &d})
    {
        const std::vector<StripVertex> expected = ExpectedStrip(*line, second);
        const uint32_t offset = line->GetCachedStrip().offset;
        // Checked first and fatally, so the comparison never reads past the end of the chunk.
        ASSERT_LE(offset + expected.size() * sizeof(StripVertex), chunk.vertices.size());
        // Compares bytes, not nearby values: the batch has to give exactly the floats of the
        // direct build.
        EXPECT_EQ(std::memcmp(chunk.vertices.data() + offset, expected.data(), expected.size() * sizeof(StripVertex)), 0)
            << "line with " << line->GetPositions().size() << " points";
    }
}

TEST_F(LineRendererTest, ABatchGivenMoreStripsThanItWasMadeForBuildsThemAll)
{
    Camera& camera = NewCamera(Vector3f(0, 0, -10));
    std::vector<LineRenderer*> lines;
    for (int32_t line = 0; line < 5; ++line)
        lines.push_back(&NewLine({{0, float(line), 0}, {1, float(line), 0}, {1, float(line), 1}}));
    // The batch writes into these strips instead of the lines' own; the vector has its full size
    // from the start, so no strip moves while the batch is in use.
    std::vector<CachedStrip> strips(lines.size());
    const LineParameters parameters;
    // ExpectedStrip reads the colours from the line, and default parameters are not white like a
    // reset line. The widths already agree at 1.
    for (LineRenderer* line : lines)
        line->SetColors(parameters.startColor, parameters.endColor);
    {
        // Made for one strip and given five: the count is an estimate for the batch, not a limit.
        CameraFacingStripBatch batch(camera, 1);
        for (size_t line = 0; line < lines.size(); ++line)
            ASSERT_TRUE(batch.Add(strips[line], 3, parameters, nullptr, lines[line]->GetPositions().data()));
        batch.Build();
    }
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks().back();
    for (size_t line = 0; line < lines.size(); ++line)
    {
        const std::vector<StripVertex> expected = ExpectedStrip(*lines[line], camera);
        // A strip with a null chunk has no valid place in the buffer, so this comes before its
        // offset is used.
        ASSERT_FALSE(strips[line].chunk.IsNull());
        EXPECT_EQ(std::memcmp(chunk.vertices.data() + strips[line].offset, expected.data(),
                              expected.size() * sizeof(StripVertex)),
                  0)
            << "line " << line;
    }
}
