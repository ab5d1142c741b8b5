// 10,000 four-vertex chunks a frame through the OpenGL ES device's dynamic vertex buffer (take,
// write, release, draw), counting heap allocations, beside the same bytes mapped into one buffer
// and drawn by direct calls through the device's GL function table; and chunks drawn in 70
// ranges, the most whose conversion stays off the heap.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
constexpr int32_t kChunksPerFrame = 10000;
constexpr uint32_t kChunkVertices = 4;

struct BenchmarkVertex
{
    float position[3];
    uint8_t colour[4];
};
constexpr uint32_t kChunkBytes = kChunkVertices * sizeof(BenchmarkVertex);

const BenchmarkVertex kQuad[kChunkVertices] = {{{0, 0, 0}, {255, 0, 0, 255}},
                                               {{0, 1, 0}, {255, 0, 0, 255}},
                                               {{1, 0, 0}, {255, 0, 0, 255}},
                                               {{1, 1, 0}, {255, 0, 0, 255}}};

// Draws every chunk whole (no ranges) or in the given number of four-vertex ranges.
void RunDynamicVBOChunks(benchmark::State& state, int32_t chunksPerFrame, uint32_t rangesPerChunk)
{
    SetDynamicVBOFactory(nullptr);
    InstallGenericDynamicVBOFactory();
    glestest::DeviceScope device;
    if (!device.Get() || !device.Get()->GetDynamicVBO())
    {
        state.SkipWithError("no OpenGL ES device with a dynamic buffer");
        return;
    }
    GfxDeviceGLES& gles = *device.Get();
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = {0, 12, kChannelFormatColor, 4};
    const VertexDeclaration* declaration = gles.GetVertexDeclaration(layout);
    ChannelAssignments channels;
    channels.Bind(kVertexChannelPosition, 0);
    channels.Bind(kVertexChannelColor, 1);
    const uint32_t channelMask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    const std::vector<DynamicVBODrawRange> ranges(rangesPerChunk, {sizeof(BenchmarkVertex), 0, kChunkVertices, 0, 0});
    DynamicVBO& vbo = *gles.GetDynamicVBO();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t i = 0; i < chunksPerFrame; ++i)
        {
            DynamicVBOChunkHandle chunk;
            if (!vbo.GetChunk(sizeof(BenchmarkVertex), kChunkVertices, 0, kPrimitiveTriangleStrip, chunk))
            {
                state.SkipWithError("chunk refused");
                return;
            }
            std::memcpy(chunk.vertices, kQuad, kChunkBytes);
            vbo.ReleaseChunk(chunk, kChunkVertices, 0);
            vbo.DrawChunk(chunk, channels, channelMask, declaration, ranges.empty() ? nullptr : ranges.data(),
                          rangesPerChunk);
        }
        allocations += GetHeapAllocationCount() - before;
        gles.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
    }
    gles.GetGLWrapper().gl.glFinish();
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * chunksPerFrame);
    SetDynamicVBOFactory(nullptr);
}

void BM_DynamicVBOChunksEachFrame(benchmark::State& state)
{
    RunDynamicVBOChunks(state, kChunksPerFrame, 0);
}
BENCHMARK(BM_DynamicVBOChunksEachFrame)->Iterations(30)->Repetitions(5);

// Counts the allocations of range conversion: none are expected of up to 70 ranges.
void BM_DynamicVBOChunksInSeventyRanges(benchmark::State& state)
{
    RunDynamicVBOChunks(state, 100, 70);
}
BENCHMARK(BM_DynamicVBOChunksInSeventyRanges)->Iterations(10)->Repetitions(3);

// The peer: each chunk's bytes mapped into one stream buffer at the next offset and drawn with
// the attribute pointers set by hand, once or as many times as the device path has ranges.
void RunRawMappedChunks(benchmark::State& state, int32_t chunksPerFrame, uint32_t rangesPerChunk)
{
    glestest::DeviceScope device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto& gl = device.Get()->GetGLWrapper().gl;
    const GLsizeiptr bufferBytes = 1048576;
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, bufferBytes, nullptr, GL_STREAM_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glEnableVertexAttribArray(1);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = GetHeapAllocationCount();
        GLintptr offset = 0;
        for (int32_t i = 0; i < chunksPerFrame; ++i)
        {
            if (offset + kChunkBytes > bufferBytes)
            {
                gl.glBufferData(GL_ARRAY_BUFFER, bufferBytes, nullptr, GL_STREAM_DRAW);
                offset = 0;
            }
            gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
            void* memory = gl.glMapBufferRange(GL_ARRAY_BUFFER, offset, kChunkBytes,
                                               GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                                   GL_MAP_UNSYNCHRONIZED_BIT);
            std::memcpy(memory, kQuad, kChunkBytes);
            gl.glFlushMappedBufferRange(GL_ARRAY_BUFFER, 0, kChunkBytes);
            gl.glUnmapBuffer(GL_ARRAY_BUFFER);
            gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BenchmarkVertex),
                                     reinterpret_cast<const void*>(offset));
            gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BenchmarkVertex),
                                     reinterpret_cast<const void*>(offset + 12));
            for (uint32_t draw = 0; draw < std::max(rangesPerChunk, 1u); ++draw)
                gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, kChunkVertices);
            offset += kChunkBytes;
        }
        allocations += GetHeapAllocationCount() - before;
        gl.glBufferData(GL_ARRAY_BUFFER, bufferBytes, nullptr, GL_STREAM_DRAW);
    }
    gl.glFinish();
    gl.glDeleteBuffers(1, &buffer);
    // The driver's own allocations, which the device's path makes as well.
    state.counters["allocations per frame"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * chunksPerFrame);
}

void BM_RawMappedChunksEachFrame(benchmark::State& state)
{
    RunRawMappedChunks(state, kChunksPerFrame, 0);
}
BENCHMARK(BM_RawMappedChunksEachFrame)->Iterations(30)->Repetitions(5);

// The peer of the 70 ranges: the driver's own allocations of as many draws.
void BM_RawMappedChunksInSeventyDraws(benchmark::State& state)
{
    RunRawMappedChunks(state, 100, 70);
}
BENCHMARK(BM_RawMappedChunksInSeventyDraws)->Iterations(10)->Repetitions(3);
} // namespace
