// Immediate mode, dynamic batching and geometry jobs on the recording device and its dynamic
// vertex buffer in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Googletest builds a new fixture for each test, so the recorded chunks, calls and frame counters
// start empty and the absolute counts below hold.
class GeometryTests : public testing::Test
{
protected:
    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
    // Refers into device, so it has to be declared after it: members are initialised in
    // declaration order.
    RecordingDynamicVBO& vbo = device.GetRecordingDynamicVBO();

    // Each vertex carries its own number as x, so a position read back from a chunk tells which
    // submitted vertex landed there.
    void DrawVertices(GfxPrimitiveType type, int count)
    {
        device.ImmediateBegin(type, nullptr);
        for (int i = 0; i < count; ++i)
            device.ImmediateVertex(float(i), 0.0f, 0.0f);
        device.ImmediateEnd();
    }
    float PositionX(const RecordedDynamicVBOChunk& chunk, uint32_t vertex) const
    {
        // The chunk is recorded as raw bytes; copying them into a local avoids reading a vertex
        // through a cast pointer. The index isn't range-checked, so callers check the written
        // count first.
        ImmediateVertex v;
        std::memcpy(&v, chunk.vertices.data() + vertex * sizeof(ImmediateVertex), sizeof(v));
        return v.position.x;
    }
};
}  // namespace

TEST_F(GeometryTests, TrianglesBeyondAChunkDrawFullChunksAndSkipARestWithoutPrimitives)
{
    // 769 is 256 triangles and one vertex over. The first chunk takes 768 vertices and is drawn;
    // the last vertex opens a second chunk but makes no triangle, so that chunk gets no draw.
    DrawVertices(kPrimitiveTriangles, 769);
    const auto& chunks = vbo.GetChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].verticesWritten, 768u);
    EXPECT_EQ(GetPrimitiveCount(768, kPrimitiveTriangles), 256);
    EXPECT_EQ(chunks[0].drawCount, 1u);
    EXPECT_EQ(chunks[1].verticesWritten, 1u);
    EXPECT_EQ(chunks[1].drawCount, 0u);
    EXPECT_EQ(chunks[0].stride, sizeof(ImmediateVertex));
}

TEST_F(GeometryTests, ALongStripContinuesAcrossChunks)
{
    // The second chunk holds the 232 vertices left over plus two repeated ones, 234 in all. The
    // repeats keep the triangles that span the cut: 766 + 232 = 998, just what an unbroken strip
    // of 1000 vertices gives.
    DrawVertices(kPrimitiveTriangleStrip, 1000);
    const auto& chunks = vbo.GetChunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].verticesWritten, 768u);
    EXPECT_EQ(chunks[1].verticesWritten, 234u);
    EXPECT_EQ(GetPrimitiveCount(768, kPrimitiveTriangleStrip) + GetPrimitiveCount(234, kPrimitiveTriangleStrip), 998);
    // The second chunk starts with the first chunk's last two vertices.
    EXPECT_EQ(PositionX(chunks[1], 0), 766.0f);
    EXPECT_EQ(PositionX(chunks[1], 1), 767.0f);
    // The first vertex that isn't a repeat: the strip goes on with no vertex skipped.
    EXPECT_EQ(PositionX(chunks[1], 2), 768.0f);
}

TEST_F(GeometryTests, ImmediateAttributesReachTheVertices)
{
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    device.ImmediateColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Has to come before the call for a single set, which then overwrites set 1 only. Sets 0 and
    // 3, checked below, keep the values given here.
    device.ImmediateTexCoordAll(1.0f, 2.0f, 3.0f);
    device.ImmediateTexCoord(1, 7.0f, 8.0f, 9.0f);
    device.ImmediateTexCoord(4, 5.0f, 5.0f, 5.0f);  // ignored
    device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    // Emits the vertex with the attributes set so far, which is why they all come first.
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateEnd();
    ASSERT_EQ(vbo.GetChunks().size(), 1u);
    ImmediateVertex v;
    std::memcpy(&v, vbo.GetChunks()[0].vertices.data(), sizeof(v));
    EXPECT_EQ(v.color[1], 0.5f);
    EXPECT_EQ(v.normal.y, 1.0f);
    EXPECT_EQ(v.texCoords[0].y, 2.0f);
    EXPECT_EQ(v.texCoords[1].x, 7.0f);
    EXPECT_EQ(v.texCoords[3].z, 3.0f);
    EXPECT_EQ(v.position.z, 3.0f);
}

TEST_F(GeometryTests, EndWithoutBeginAndARefusedChunkDrawNothing)
{
    device.ImmediateEnd();
    EXPECT_TRUE(vbo.GetChunks().empty());
    // Three vertices would make a whole triangle, so an empty chunk list after this can only come
    // from the refusal.
    vbo.refuseChunks = true;
    DrawVertices(kPrimitiveTriangles, 3);
    EXPECT_TRUE(vbo.GetChunks().empty());
}

TEST_F(GeometryTests, ShapesDrawTheirVerticesAndAnUnknownShapeLogs)
{
    device.ImmediateShape(kImmediateShapeCube, 0.0f, 0.0f, 0.0f, 1.0f);
    device.ImmediateShape(kImmediateShapeSphere, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(vbo.GetChunks().size(), 2u);
    // Six faces of four corners each, drawn as quads.
    EXPECT_EQ(vbo.GetChunks()[0].verticesWritten, 24u);
    EXPECT_EQ(vbo.GetChunks()[0].topology, kPrimitiveQuads);
    EXPECT_EQ(vbo.GetChunks()[1].verticesWritten, 108u);
    // Has to exist before the call whose message it counts.
    LogCapture capture;
    device.ImmediateShape(2, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(capture.CountMessage("Unknown ImmediateShape"), 1u);
    // Still the cube's and the sphere's chunks: the unknown shape took none.
    EXPECT_EQ(vbo.GetChunks().size(), 2u);
}

TEST(DynamicBatchingLimitsTests, SmallMeshesWithFewAttributesBatch)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t channels;
        bool batches;
    };
    // Two limits meet here. 301 vertices fail even with a single channel, while at 300 the channel
    // count decides: three channels (900 values) pass, four (1,200) don't. One vertex passes with
    // all eight channels.
    const Case cases[] = {
        {301, 0x1, false}, {300, 0x1 | 0x2 | 0x8, true}, {300, 0x1 | 0x2 | 0x8 | 0x10, false}, {1, 0xFF, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanDynamicBatch(true, c.channels, c.vertices), c.batches) << c.vertices << " " << c.channels;
    // With the first argument false, even a mesh far below both limits is refused.
    EXPECT_FALSE(CanDynamicBatch(false, 0x1, 3));
    // Colour and the third texture coordinate set widen to everything between.
    EXPECT_EQ(CompleteBatchChannelMask(0x1 | 0x4 | 0x20), 0x1u | 0x4 | 0x8 | 0x10 | 0x20);
}

TEST(DynamicBatchingLimitsTests, RunsStopAtTheirTotals)
{
    BatchNodeInfo mesh;
    mesh.vertexCount = 256;
    mesh.indexCount = 6;
    mesh.channelMask = 0x1;
    // 256 nodes of 256 vertices reach 65,536: the last one does not join.
    std::vector<BatchNodeInfo> nodes(256, mesh);
    // 255 nodes make 65,280 vertices and only 1,530 indices, so it is the vertex total that ends
    // this run.
    EXPECT_EQ(CountDynamicBatchRun(nodes.data(), int32_t(nodes.size()), 0x1), 255);
    // A flagged node ends the run before itself: node 0 remains, giving 1.
    nodes[1].nodeFlags = kBatchNodeDontBatch;
    EXPECT_EQ(CountDynamicBatchRun(nodes.data(), 3, 0x1), 1);
    // With the flag on the first node the run is 0, not 1, so a caller can't count on getting at
    // least one node.
    nodes[0].nodeFlags = kBatchNodeDontBatch;
    EXPECT_EQ(CountDynamicBatchRun(nodes.data(), 3, 0x1), 0);

    BatchNodeInfo part;
    part.staticBatchIndex = 3;
    part.indexCount = 16384;
    std::vector<BatchNodeInfo> statics(4, part);
    EXPECT_EQ(CountStaticBatchRun(statics.data(), 4, 0x1), 3);  // 49,152 indices and no more
    // A node of another static batch ends the run although the index total would still allow it.
    statics[1].staticBatchIndex = 4;
    EXPECT_EQ(CountStaticBatchRun(statics.data(), 4, 0x1), 1);
}

TEST(DynamicBatchingLimitsTests, StripsAreJoinedByDegenerateIndices)
{
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {0, 1, 2, 3};
    uint16_t out[16] = {};
    // The null last argument marks the first strip, which has nothing before it to join to. The
    // padding to four indices lets the next strip start at an even position, which keeps its
    // winding.
    const uint32_t written = CopyBatchIndices(out, first, 3, 0, 0, true, nullptr);
    // An odd strip repeats its last index.
    ASSERT_EQ(written, 4u);
    EXPECT_EQ(out[3], 2);
    // The last argument points at the index written last. Six indices come out: that one repeated
    // (2), the new strip's first index (3), then its own four raised by the 3 vertices before
    // them, 3 4 5 6.
    const uint32_t more = CopyBatchIndices(out + written, second, 4, 0, 3, true, out + written - 1);
    ASSERT_EQ(more, 6u);
    const uint16_t expected[] = {0, 1, 2, 2, 2, 3, 3, 4, 5, 6};
    for (uint32_t i = 0; i < written + more; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST_F(GeometryTests, ADynamicBatchTransformsEveryMeshIntoOneDraw)
{
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[3] = {0, 1, 2};
    // Room for both meshes together: 2 x 3 vertices of 12 bytes and 2 x 3 indices.
    device.BeginDynamicBatching(ChannelAssignments(), 0x1, 12, nullptr, 6, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f().SetIdentity(), reinterpret_cast<const uint8_t*>(triangle), 0, 3, indices, 3, 0);
    device.DynamicBatchMesh(Matrix4x4f().SetTranslate(Vector3f(10, 0, 0)), reinterpret_cast<const uint8_t*>(triangle), 0,
                            3, indices, 3, 0);
    device.EndDynamicBatching(0);
    ASSERT_EQ(vbo.GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = vbo.GetChunks()[0];
    EXPECT_EQ(chunk.verticesWritten, 6u);
    EXPECT_EQ(chunk.drawCount, 1u);
    // The second mesh's index 0, moved past the first mesh's three vertices.
    EXPECT_EQ(chunk.indices[3], 3);
    float x = 0;
    // Vertex 4 is the second mesh's vertex 1: x = 1, moved by 10, gives 11.
    std::memcpy(&x, chunk.vertices.data() + 4 * 12, 4);
    EXPECT_EQ(x, 11.0f);
    // The statistics count both meshes as objects although they went out in one draw.
    EXPECT_EQ(device.GetFrameStats().drawCalls.objects, 2);
    EXPECT_EQ(device.GetFrameStats().drawCalls.primitives, 2);
    EXPECT_FALSE(device.GetDynamicBatchState().active);
}

namespace
{
void FillJob(GeometryJobOutput& output, void* jobData)
{
    // The pointer is null when the device couldn't map the buffer; the job still runs and has to
    // cope with that.
    if (output.vertices)
        std::memset(output.vertices, *static_cast<uint8_t*>(jobData), output.vertexBytes);
}
}  // namespace

TEST_F(GeometryTests, MappedJobsUnmapOnceAndUnmappableBuffersGetNoPointer)
{
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, kGfxBufferDynamic, 1, 64, nullptr);
    uint8_t value = 7;
    GeometryJobOutput output;
    GeometryJobDesc job;
    job.handle = device.AllocateGeometryJob();
    job.output = &output;
    job.jobData = &value;
    job.vertexBuffer = buffer;
    job.vertexSize = 64;
    device.ScheduleGeometryJobs(FillJob, &job, 1);
    // Leaves only the calls made by the two syncs to be counted.
    device.ClearCalls();
    device.SyncGeometryJob(job.handle);
    // A second sync of a finished handle does nothing: the buffer is unmapped once, not twice.
    device.SyncGeometryJob(job.handle);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::EndBufferWrite), 1u);

    device.Config().failBufferWrites = true;
    // The sync above finished the first handle, so the next job needs one of its own.
    job.handle = device.AllocateGeometryJob();
    device.ScheduleGeometryJobs(FillJob, &job, 1);
    // The output is the one the first job used, so a pointer left from that mapping would fail
    // here too.
    EXPECT_EQ(output.vertices, nullptr);
    device.ClearCalls();
    device.EndGeometryJobFrame();
    // A buffer that was never mapped must not be unmapped at the end of the frame.
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::EndBufferWrite), 0u);
    device.DeleteBuffer(buffer);
}

TEST_F(GeometryTests, DynamicBufferJobsShareAChunkOfTheCommonStride)
{
    uint8_t values[2] = {1, 2};
    GeometryJobOutput outputs[2];
    GeometryJobDesc jobs[2];
    const uint32_t strides[2] = {12, 16};
    for (int i = 0; i < 2; ++i)
    {
        jobs[i].handle = device.AllocateGeometryJob();
        jobs[i].output = &outputs[i];
        jobs[i].jobData = &values[i];
        jobs[i].vertexStride = strides[i];
        jobs[i].vertexCount = 3;
        jobs[i].indexCount = 3;
    }
    // The least common multiple of 12 and 16, so a chunk offset that is a multiple of 48 is a
    // whole vertex for both jobs.
    EXPECT_EQ(GetSharedChunkStride(jobs, 2), 48u);
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(FillJob, jobs, 2, kPrimitiveTriangles, chunk);
    ASSERT_EQ(vbo.GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& recorded = vbo.GetChunks()[0];
    // 36 bytes of the first job, then the second from 48 (a multiple of 16): 96 bytes, 2 vertices of 48.
    EXPECT_EQ(recorded.stride, 48u);
    EXPECT_EQ(recorded.vertexCapacity, 2u);
    // The index ranges follow one another without padding: 3 + 3.
    EXPECT_EQ(recorded.indexCapacity, 6u);
    EXPECT_EQ(outputs[1].vertices - outputs[0].vertices, 48);
    EXPECT_EQ(outputs[1].indices - outputs[0].indices, 3);
    // Finishes the jobs and releases the chunk; the bytes are read only after that.
    device.EndGeometryJobFrame();
    EXPECT_TRUE(vbo.GetChunks()[0].released);
    EXPECT_EQ(vbo.GetChunks()[0].vertices[48], 2);
    // Byte 40 lies in the gap between the first job's end at 36 and the second's start at 48,
    // which neither job writes.
    EXPECT_EQ(vbo.GetChunks()[0].vertices[40], 0);
    EXPECT_EQ(vbo.GetChunks()[0].vertices[0], 1);
}

namespace
{
// Counts its runs and whether it got somewhere to write.
struct CountingJobData
{
    int runs = 0;
    bool hadOutput = false;
};
// Writes no vertices, so it can run with or without a chunk and only notes which it got.
void CountingJob(GeometryJobOutput& output, void* jobData)
{
    auto& data = *static_cast<CountingJobData*>(jobData);
    ++data.runs;
    data.hadOutput = output.vertices != nullptr;
}
}  // namespace

TEST_F(GeometryTests, TheFirstJobOfAChunkIsItsFenceAndARefusedChunkStillRunsTheJobsWithoutOutput)
{
    // The granted pass comes first on the same device; the refused pass then adds no chunk.
    for (bool refused : {false, true})
    {
        SCOPED_TRACE(refused ? "refused chunk" : "granted chunk");
        vbo.refuseChunks = refused;
        CountingJobData data[3];
        GeometryJobOutput outputs[3];
        GeometryJobDesc jobs[3];
        for (int i = 0; i < 3; ++i)
        {
            jobs[i].handle = device.AllocateGeometryJob();
            jobs[i].output = &outputs[i];
            jobs[i].jobData = &data[i];
            jobs[i].vertexStride = 8;
            jobs[i].vertexCount = 2;
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(CountingJob, jobs, 3, kPrimitiveTriangles, chunk);
        EXPECT_EQ(chunk.IsNull(), refused);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(data[i].runs, 1) << "job " << i << " owns its data and must run to free it";
            EXPECT_EQ(data[i].hadOutput, !refused);
        }
        // Only the first handle is synced; the other two jobs are reached through its entry's
        // chunkJobs.
        device.SyncGeometryJob(jobs[0].handle);
        if (!refused)
        {
            EXPECT_TRUE(vbo.GetChunks().back().released);
            // Syncing the chunk's fence finished and freed every job of the chunk: the next
            // handles reuse all three indices.
            std::vector<uint32_t> reused;
            for (int i = 0; i < 3; ++i)
                reused.push_back(device.AllocateGeometryJob().Index());
            std::vector<uint32_t> expected = {jobs[0].handle.Index(), jobs[1].handle.Index(), jobs[2].handle.Index()};
            // Sorted on both sides, because the order in which freed indices come back doesn't
            // matter here.
            std::sort(reused.begin(), reused.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(reused, expected);
        }
        device.EndGeometryJobFrame();
    }
}
