// The generic dynamic vertex buffer over the recording device's buffers: handles per frame,
// where chunks land in the device buffers, how the buffers grow, quads turned into triangles,
// draw ranges, and reuse of the buffers frame after frame.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Fixture for tests that share one recording device between the buffers they create. As a
// base-class member the device outlives the buffers a test body declares, and its call list keeps
// growing, so tests that count calls either clear the list first or count over the whole run.
class GenericDynamicVBOTest : public ::testing::Test
{
protected:
    // Offsets of the device's buffer writes, in order.
    std::vector<int64_t> WriteOffsets() const
    {
        std::vector<int64_t> offsets;
        // The offset is read from the call's first argument slot. Calls come back in recorded
        // order, so an entry's position tells which chunk's write it belongs to.
        for (const RecordedGfxDeviceCall& call : m_Device.GetCalls())
            if (call.call == GfxDeviceCall::BeginBufferWrite)
                offsets.push_back(call.first);
        return offsets;
    }
    // Takes, fills with the byte and releases a chunk of triangles.
    DynamicVBOChunkHandle WriteChunk(GenericDynamicVBO& vbo, uint32_t stride, uint32_t vertices, uint8_t fill = 0)
    {
        DynamicVBOChunkHandle chunk;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. That is why the memset below tests the pointer: after a failed GetChunk
        // the helper still carries on.
        EXPECT_TRUE(vbo.GetChunk(stride, vertices, 0, kPrimitiveTriangles, chunk));
        if (chunk.vertices)
            std::memset(chunk.vertices, fill, size_t(stride) * vertices);
        // Releases exactly the vertices asked for and no indices. The handle returned afterwards
        // serves for its id, frame and later draws, not for writing through its pointers.
        vbo.ReleaseChunk(chunk, vertices, 0);
        return chunk;
    }

    // The player loop's end of frame.
    static void EndFrame(DynamicVBO& vbo) { vbo.EndFrame(AdvanceDynamicVBOFrame()); }

    // Has to be declared outside the buffers under test, since they are constructed with it and
    // write to it until they are destroyed.
    RecordingGfxDevice m_Device{kGfxRendererOpenGLES3x};
    ChannelAssignments m_Channels;
};
} // namespace

TEST_F(GenericDynamicVBOTest, AHandleLastsForItsFrameAndAReusedOneIsReplacedAfterIt)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
    // The frame counter is shared by the whole process and earlier tests advance it, so
    // expectations are relative to this starting value.
    const int32_t start = GetDynamicVBOFrame();
    for (int32_t frame = 0; frame < 5; ++frame)
        EndFrame(vbo);
    DynamicVBOChunkHandle chunk = WriteChunk(vbo, 16, 3);
    EXPECT_EQ(chunk.frame, start + 5);
    EXPECT_TRUE(vbo.IsHandleValid(chunk));
    // Taken again within its frame, the handle keeps its id.
    const int32_t id = chunk.chunkId;
    // Takes id 1 in between. If the reused handle were given a fresh id it would now come back as
    // 2, not as the 0 it started with.
    WriteChunk(vbo, 16, 3);
    ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    EXPECT_EQ(chunk.chunkId, id);

    EndFrame(vbo);
    EXPECT_FALSE(vbo.IsHandleValid(chunk));
    // Drops the write calls recorded so far, so the count below sees only what drawing the stale
    // handle does.
    m_Device.ClearCalls();
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.CountCalls(GfxDeviceCall::DrawBuffers), 0u);
    // The next frame starts its ids at 0 again; the stale handle is replaced by a new one.
    WriteChunk(vbo, 16, 3);
    ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.frame, start + 6);
    EXPECT_EQ(chunk.chunkId, 1);
    // A default-constructed handle was never given out by a buffer and must not pass for a chunk
    // of the current frame.
    EXPECT_FALSE(vbo.IsHandleValid(DynamicVBOChunkHandle{}));
}

TEST_F(GenericDynamicVBOTest, NewChunkHandlesNumberFromZeroEachFrameWithTheFrameStamp)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
    EndFrame(vbo);
    // NewChunkHandle only numbers and stamps a handle. No space is mapped, hence the null vertex
    // and index pointers checked below.
    const DynamicVBOChunkHandle first = vbo.NewChunkHandle();
    const DynamicVBOChunkHandle second = vbo.NewChunkHandle();
    EXPECT_EQ(first.chunkId, 0);
    EXPECT_EQ(second.chunkId, 1);
    EXPECT_EQ(first.frame, GetDynamicVBOFrame());
    EXPECT_EQ(first.vertices, nullptr);
    EXPECT_EQ(first.indices, nullptr);
    EXPECT_TRUE(vbo.IsHandleValid(first));
    EndFrame(vbo);
    EXPECT_FALSE(vbo.IsHandleValid(first));
    EXPECT_EQ(vbo.NewChunkHandle().chunkId, 0);

    std::unique_ptr<GenericDynamicVBO> offThread;
    // Joined at once, so the constructor runs on another thread but nothing runs concurrently. The
    // unique_ptr lets the object outlive the lambda; what matters to the buffer is the thread that
    // constructed it.
    std::thread([&] { offThread = std::make_unique<GenericDynamicVBO>(m_Device, kDynamicVBOAppend, 1024, 256); }).join();
    const DynamicVBOChunkHandle unbound = offThread->NewChunkHandle();
    // Only the sign bit is set, the lowest int32_t value. The cast to unsigned allows the
    // comparison with the hexadecimal constant. A frame counted up from the main thread does not
    // match this stamp, yet the handle stays valid after the end of frame below.
    EXPECT_EQ(uint32_t(unbound.frame), 0x80000000u);
    EndFrame(*offThread);
    EXPECT_TRUE(offThread->IsHandleValid(unbound));
}

// Chunk ids of a buffer made off the main thread index its own records: another buffer's end of
// frame must not restart them, or a later chunk takes the record of one still to be drawn.
TEST_F(GenericDynamicVBOTest, AnotherBuffersEndOfFrameLeavesTheOffThreadBuffersChunkIdsUnique)
{
    // Exists only to end its frame between the two chunks of the other buffer.
    GenericDynamicVBO mainThread(m_Device, kDynamicVBOAppend, 1024, 256);
    std::unique_ptr<GenericDynamicVBO> offThread;
    std::thread([&] { offThread = std::make_unique<GenericDynamicVBO>(m_Device, kDynamicVBOAppend, 1024, 256); }).join();
    EndFrame(*offThread);
    // 3 vertices of 16 bytes take bytes 0 to 47, so the next chunk belongs at byte 48.
    const DynamicVBOChunkHandle first = WriteChunk(*offThread, 16, 3, 1);
    EndFrame(mainThread);
    const DynamicVBOChunkHandle second = WriteChunk(*offThread, 16, 3, 2);
    EXPECT_NE(first.chunkId, second.chunkId);
    // Had the ids restarted, the second chunk would also be number 0 and its record would have
    // replaced this one. The offset read here would then be 48 instead of 0.
    const DynamicVBOChunkRecord* firstRecord = offThread->GetChunkRecord(first, false);
    ASSERT_NE(firstRecord, nullptr);
    EXPECT_EQ(firstRecord->vertexByteOffset, 0u) << "the first chunk keeps its own place";
    const DynamicVBOChunkRecord* secondRecord = offThread->GetChunkRecord(second, false);
    ASSERT_NE(secondRecord, nullptr);
    EXPECT_EQ(secondRecord->vertexByteOffset, 48u);
    // Its own end of frame restarts them.
    EndFrame(*offThread);
    EXPECT_EQ(offThread->NewChunkHandle().chunkId, 0);
}

TEST_F(GenericDynamicVBOTest, AppendedChunksStartOnAMultipleOfTheirStride)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1048576, 65536);
    // 10 vertices of 24 bytes are 240 bytes, so the second chunk starts at 240 and the third at
    // 480. The third adds 200 bytes and ends at 680.
    const DynamicVBOChunkHandle first = WriteChunk(vbo, 24, 10, 1);
    const DynamicVBOChunkHandle second = WriteChunk(vbo, 24, 10, 2);
    const DynamicVBOChunkHandle third = WriteChunk(vbo, 20, 10, 3);
    const DynamicVBOChunkHandle fourth = WriteChunk(vbo, 32, 1, 4);
    // 480 is a multiple of 20 already; 680 rounds up to 704 for stride 32.
    EXPECT_EQ(WriteOffsets(), (std::vector<int64_t>{0, 240, 480, 704}));
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);

    // Points at the handles above and gives the draw expected of each. The fill byte is different
    // for each chunk, so reading it back shows whose data the draw would fetch.
    struct Expected
    {
        const DynamicVBOChunkHandle* chunk;
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint8_t fill;
    };
    // The first vertex is the byte offset divided by the chunk's stride: 240 / 24 = 10, 480 / 20 =
    // 24 and 704 / 32 = 22. It comes out whole only because the start was rounded up to a multiple
    // of the stride.
    for (const Expected& expected : {Expected{&first, 0, 10, 1}, Expected{&second, 10, 10, 2},
                                     Expected{&third, 24, 10, 3}, Expected{&fourth, 22, 1, 4}})
    {
        vbo.DrawChunk(*expected.chunk, m_Channels, 1, nullptr);
        const RecordingGfxDevice::RecordedDraw& draw = m_Device.GetLastDraw();
        // Fatal, because the lines below index the first range; a failed check that carried on
        // would read past the end of the vector.
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.indexBuffer, nullptr);
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
        EXPECT_EQ(draw.ranges[0].firstVertex, expected.firstVertex);
        EXPECT_EQ(draw.ranges[0].vertexCount, expected.vertexCount);
        ASSERT_EQ(draw.streams.size(), 1u);
        // The first vertex counts in the chunk's own stride: the stride-32 chunk's is byte 704.
        const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*draw.streams[0].buffer);
        EXPECT_EQ(bytes[size_t(draw.ranges[0].firstVertex) * draw.streams[0].stride], expected.fill);
    }
}

TEST_F(GenericDynamicVBOTest, ALargeRequestGrowsTheBufferToThePowerOfTwoAboveIt)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1048576, 65536);
    DynamicVBOChunkHandle chunk;
    // 1000 * 3000 is 3,000,000 bytes. 2097152 is too small, so the size doubles once more to
    // 4194304.
    ASSERT_TRUE(vbo.GetChunk(1000, 3000, 0, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, 3000, 0);
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.GetLastDraw().streams.at(0).buffer->size, 4194304u);
    // A small chunk alone gets the minimum size.
    GenericDynamicVBO small(m_Device, kDynamicVBOAppend, 1048576, 65536);
    // 64 bytes need far less than the minimum of 1048576. Both buffers record into the same
    // device, so the last draw is now the one from this buffer.
    small.DrawChunk(WriteChunk(small, 16, 4), m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.GetLastDraw().streams.at(0).buffer->size, 1048576u);
}

TEST_F(GenericDynamicVBOTest, OneBufferPerChunkGivesEachChunkABufferOfItsExactSize)
{
    // Both minimum sizes are 0, so nothing rounds a buffer up and its size is just what the chunk
    // needs.
    GenericDynamicVBO vbo(m_Device, kDynamicVBOOneBufferPerChunk, 0, 0);
    const GfxBuffer* buffers[3] = {};
    // Multiples of the stride of 4, giving 12, 25 and 12 vertices. The first and last are equal on
    // purpose: an equal size must not make two chunks of a frame share a buffer.
    const uint32_t sizes[3] = {48, 100, 48};
    for (int32_t i = 0; i < 3; ++i)
    {
        const DynamicVBOChunkHandle chunk = WriteChunk(vbo, 4, sizes[i] / 4);
        vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
        buffers[i] = m_Device.GetLastDraw().streams.at(0).buffer;
        EXPECT_EQ(buffers[i]->size, sizes[i]);
        // With a buffer of its own, a chunk starts at vertex 0 whatever was written before it.
        EXPECT_EQ(m_Device.GetLastDraw().ranges.at(0).firstVertex, 0u);
    }
    EXPECT_NE(buffers[0], buffers[1]);
    EXPECT_NE(buffers[1], buffers[2]);
    // The comparisons above cover only neighbours; the count of 3 also rules out that the first
    // and last chunk share a buffer.
    EXPECT_EQ(vbo.GetVertexBufferCount(), 3u);
    // The next frame reuses them in order, each re-sized to its new chunk.
    EndFrame(vbo);
    // 25 * 4 = 100 bytes go into the buffer that held 48 in the last frame, so it is the same
    // object with a new size.
    const DynamicVBOChunkHandle chunk = WriteChunk(vbo, 4, 25);
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.GetLastDraw().streams.at(0).buffer, buffers[0]);
    EXPECT_EQ(buffers[0]->size, 100u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 3u);
}

TEST_F(GenericDynamicVBOTest, QuadsDrawAsTwoTrianglesEach)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
    // With an index count of 0 the quads are the 8 vertices in order, otherwise they are the
    // corners named by quadIndices.
    struct Case
    {
        uint32_t indexCount;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> triangles;
    };
    // A quad a, b, c, d becomes a, b, c and a, c, d. For 7, 6, 5, 4 that is 7, 6, 5 and 7, 5, 4.
    // With 6 indices, 6 / 4 = 1 quad is drawn and the corners 5 and 6 are left over.
    const Case cases[] = {
        {0, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {4, {7, 6, 5, 4}, {7, 6, 5, 7, 5, 4}},
        // A quad's leftover corners are dropped.
        {6, {3, 2, 1, 0, 5, 6}, {3, 2, 1, 3, 1, 0}},
    };
    for (const Case& quads : cases)
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(12, 8, quads.indexCount, kPrimitiveQuads, chunk));
        // Fatal, since the copy below writes through the pointer. Without indices the pointer is
        // null and the copied range is empty, so nothing is written.
        ASSERT_EQ(chunk.indices != nullptr, quads.indexCount > 0);
        std::copy(quads.quadIndices.begin(), quads.quadIndices.end(), chunk.indices);
        vbo.ReleaseChunk(chunk, 8, quads.indexCount);
        vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
        const RecordingGfxDevice::RecordedDraw& draw = m_Device.GetLastDraw();
        // Holds for the case without indices too: a quad drawn as two triangles repeats two of its
        // corners, so even plain vertices need an index buffer.
        ASSERT_NE(draw.indexBuffer, nullptr);
        const DrawBuffersRange& range = draw.ranges.at(0);
        EXPECT_EQ(range.topology, kPrimitiveTriangles);
        ASSERT_EQ(range.indexCount, quads.triangles.size());
        const std::vector<uint8_t>& bytes = RecordingGfxDevice::GetBufferBytes(*draw.indexBuffer);
        // Reads the indices back from the device buffer, 2 bytes each, starting at the range's own
        // byte offset. The cases share one appending buffer, so a case's indices need not start at
        // byte 0.
        std::vector<uint16_t> drawn(range.indexCount);
        std::memcpy(drawn.data(), bytes.data() + range.firstIndexByte, range.indexCount * 2);
        EXPECT_EQ(drawn, quads.triangles) << quads.indexCount;
    }
    // Fewer than four corners make no quad: nothing is drawn.
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveQuads, chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    // The cases above have drawn already; without this their draws would be counted too.
    m_Device.ClearCalls();
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.CountCalls(GfxDeviceCall::DrawBuffers), 0u);
}

TEST_F(GenericDynamicVBOTest, IndexedChunksDrawFromTheirIndexOffsetWithTheirFirstVertexAsBase)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
    // Puts 5 vertices (80 bytes) in front, so that the indexed chunk gets a base vertex other than
    // 0. It has no indices, which is why the next chunk's indices still start at byte 0.
    WriteChunk(vbo, 16, 5);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, chunk));
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::copy_n(indices, 6, chunk.indices);
    vbo.ReleaseChunk(chunk, 4, 6);
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    const DrawBuffersRange& range = m_Device.GetLastDraw().ranges.at(0);
    // The written indices stay relative to the chunk, 0 to 3. The base vertex of 5 moves them to
    // vertices 5 to 8 of the device buffer.
    EXPECT_EQ(range.baseVertex, 5);
    EXPECT_EQ(range.firstIndexByte, 0u);
    EXPECT_EQ(range.indexCount, 6u);
    // Writing more than was asked for counts only what was asked for.
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, chunk));
    // The counts are cut back to the 4 vertices and 6 indices requested. The chunk starts at
    // vertex 5 + 4 = 9, and its indices at byte 6 * 2 = 12, after those of the previous chunk.
    vbo.ReleaseChunk(chunk, 400, 600);
    vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
    EXPECT_EQ(m_Device.GetLastDraw().ranges.at(0).baseVertex, 9);
    EXPECT_EQ(m_Device.GetLastDraw().ranges.at(0).firstIndexByte, 12u);
    EXPECT_EQ(m_Device.GetLastDraw().ranges.at(0).indexCount, 6u);
}

TEST_F(GenericDynamicVBOTest, ChunksWithNothingWrittenOrNoSpaceDrawNothing)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
    DynamicVBOChunkHandle empty;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 0, kPrimitiveTriangles, empty));
    // Space was granted but no vertices are reported as written, so there is nothing to draw.
    vbo.ReleaseChunk(empty, 0, 0);
    DynamicVBOChunkHandle noIndices;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, noIndices));
    // Vertices were written but none of the 6 indices requested. The chunk must not fall back to
    // drawing its vertices without indices.
    vbo.ReleaseChunk(noIndices, 4, 0);
    // From here on the device refuses to open buffer writes, so GetChunk has to report failure and
    // leave both pointers null.
    m_Device.Config().failBufferWrites = true;
    DynamicVBOChunkHandle unmapped;
    EXPECT_FALSE(vbo.GetChunk(16, 4, 0, kPrimitiveTriangles, unmapped));
    EXPECT_EQ(unmapped.vertices, nullptr);
    EXPECT_EQ(unmapped.indices, nullptr);
    // A chunk beyond what a device buffer may hold is refused before anything is allocated.
    DynamicVBOChunkHandle huge;
    m_Device.Config().failBufferWrites = false;
    m_Device.ClearCalls();
    // 65536 * 65536 is 2 to the power of 32, which wraps to 0 in 32 bits. The size has to be
    // worked out in a wider type, or this request would look like an empty chunk.
    EXPECT_FALSE(vbo.GetChunk(65536, 65536, 0, kPrimitiveTriangles, huge));
    EXPECT_EQ(m_Device.CountCalls(GfxDeviceCall::UpdateBuffer), 0u);

    m_Device.ClearCalls();
    for (const DynamicVBOChunkHandle* chunk : {&empty, &noIndices, &unmapped, &huge})
    {
        // The first two handles are released a second time, now claiming 4 vertices, and the other
        // two without ever having got space. Neither may turn them into something drawable.
        vbo.ReleaseChunk(*chunk, 4, 0);
        vbo.DrawChunk(*chunk, m_Channels, 1, nullptr);
    }
    EXPECT_EQ(m_Device.CountCalls(GfxDeviceCall::DrawBuffers), 0u);
}

TEST_F(GenericDynamicVBOTest, ABufferMadeOffTheMainThreadKeepsItsHandlesAcrossFrames)
{
    std::unique_ptr<GenericDynamicVBO> vbo;
    std::thread([&] { vbo = std::make_unique<GenericDynamicVBO>(m_Device, kDynamicVBOAppend, 1024, 256); }).join();
    // Off-main-thread chunk ids count from the last end of frame.
    EndFrame(*vbo);
    const DynamicVBOChunkHandle first = WriteChunk(*vbo, 16, 3);
    const DynamicVBOChunkHandle second = WriteChunk(*vbo, 16, 3);
    // A negative frame marks a handle that is not tied to a main-thread frame. It is what keeps
    // the first handle valid after the two ends of frame below.
    EXPECT_LT(first.frame, 0);
    EXPECT_EQ(first.chunkId, 0);
    EXPECT_EQ(second.chunkId, 1);
    EndFrame(*vbo);
    EndFrame(*vbo);
    EXPECT_TRUE(vbo->IsHandleValid(first));
    // Its chunk counter starts again with the frame.
    EXPECT_EQ(WriteChunk(*vbo, 16, 3).chunkId, 0);
}

TEST_F(GenericDynamicVBOTest, AHundredFramesOfAHundredChunksReuseTheFirstFramesBuffers)
{
    GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1048576, 65536);
    size_t firstFrameBuffers = 0;
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        for (int32_t i = 0; i < 100; ++i)
        {
            DynamicVBOChunkHandle chunk;
            // A frame takes 100 * 96 = 9600 bytes of vertices and 100 * 12 = 1200 bytes of
            // indices, little enough for one buffer of each kind.
            ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, chunk));
            vbo.ReleaseChunk(chunk, 4, 6);
            vbo.DrawChunk(chunk, m_Channels, 1, nullptr);
        }
        // Counted once the first frame has drawn its chunks. Growth in any of the 99 later frames
        // shows as a difference at the end.
        if (frame == 0)
            firstFrameBuffers = m_Device.CountRegisteredBuffers(kGfxBufferVertex) +
                                m_Device.CountRegisteredBuffers(kGfxBufferIndex);
        EndFrame(vbo);
    }
    EXPECT_EQ(firstFrameBuffers, 2u);
    EXPECT_EQ(m_Device.CountRegisteredBuffers(kGfxBufferVertex) + m_Device.CountRegisteredBuffers(kGfxBufferIndex),
              firstFrameBuffers);
    // 100 frames of 100 chunks with one draw each. The call list is not cleared in this test, so
    // the total covers the whole run.
    EXPECT_EQ(m_Device.CountCalls(GfxDeviceCall::DrawBuffers), 10000u);
}

TEST_F(GenericDynamicVBOTest, DrawRangesCountTheirVerticesInBytesWithinTheChunk)
{
    // The ranges give their starts in bytes from the beginning of the chunk; the expected pairs
    // give what the device should receive after the chunk's own place has been added.
    struct Case
    {
        uint32_t indexCount;
        std::vector<DynamicVBODrawRange> ranges;
        // Per device range: first index byte within the chunk, and the first (or base) vertex.
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    };
    // The first vertex is (80 + byte) / 16: byte 32 gives 7, byte 0 gives 5 and byte 16 gives 6.
    // The index byte 6 stays as it is, because the chunk's indices start at byte 0 of their
    // buffer.
    const Case cases[] = {
        // The chunk starts at byte 80 (vertex 5): byte 64 within it is vertex 9 of the buffer.
        {12, {{16, 64, 4, 6, 6}}, {{6, 9}}},
        {0, {{16, 32, 4, 0, 0}, {16, 0, 2, 0, 0}}, {{0, 7}, {0, 5}}},
        // More ranges than the conversion keeps on the stack.
        {0, std::vector<DynamicVBODrawRange>(100, {16, 16, 1, 0, 0}),
         std::vector<std::pair<uint32_t, uint32_t>>(100, {0, 6})},
    };
    for (const Case& c : cases)
    {
        // A new buffer for each case, so that the 5 vertices written first put the chunk at byte
        // 80 again.
        GenericDynamicVBO vbo(m_Device, kDynamicVBOAppend, 1024, 256);
        WriteChunk(vbo, 16, 5);
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(16, 8, c.indexCount, kPrimitiveTriangles, chunk));
        vbo.ReleaseChunk(chunk, 8, c.indexCount);
        vbo.DrawChunk(chunk, m_Channels, 1, nullptr, c.ranges.data(), uint32_t(c.ranges.size()));
        const RecordingGfxDevice::RecordedDraw& draw = m_Device.GetLastDraw();
        EXPECT_EQ(draw.indexBuffer != nullptr, c.indexCount > 0);
        // Fatal, because the loop below indexes the device's ranges by the expected count.
        ASSERT_EQ(draw.ranges.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const DrawBuffersRange& range = draw.ranges[i];
            EXPECT_EQ(range.vertexCount, c.ranges[i].vertexCount);
            EXPECT_EQ(range.indexCount, c.ranges[i].indexCount);
            EXPECT_EQ(range.firstIndexByte, c.expected[i].first);
            // An indexed range carries its start as the base vertex added to its indices, one
            // without indices as its first vertex.
            EXPECT_EQ(c.indexCount ? uint32_t(range.baseVertex) : range.firstVertex, c.expected[i].second) << i;
        }
    }
}
