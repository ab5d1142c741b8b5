// Dynamic batching of 1,000 small meshes against a plain copy of the same bytes, and
// immediate-mode triangles on the recording device (its dynamic vertex buffer is plain memory).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
constexpr uint32_t kMeshCount = 1000;
constexpr uint32_t kMeshVertices = 24;
constexpr uint32_t kMeshIndices = 36;
// Position, normal and one texture coordinate set: 32 bytes a vertex.
constexpr uint32_t kChannels = 0x1 | 0x2 | 0x8;

void BM_DynamicBatching1000Meshes(benchmark::State& state)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    const uint32_t stride = GetBatchVertexStride(kChannels);
    std::vector<uint8_t> vertices(size_t(kMeshVertices) * stride, 1);
    std::vector<uint16_t> indices(kMeshIndices);
    for (uint32_t i = 0; i < kMeshIndices; ++i)
        indices[i] = uint16_t(i % kMeshVertices);
    const Matrix4x4f matrix = Matrix4x4f().SetTranslate(Vector3f(1, 2, 3));
    for (auto _ : state)
    {
        device.BeginDynamicBatching(ChannelAssignments(), kChannels, stride, nullptr, kMeshCount * kMeshVertices,
                                    kMeshCount * kMeshIndices, kPrimitiveTriangles);
        for (uint32_t mesh = 0; mesh < kMeshCount; ++mesh)
            device.DynamicBatchMesh(matrix, vertices.data(), 0, kMeshVertices, indices.data(), kMeshIndices, 0);
        device.EndDynamicBatching(0);
        device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount * kMeshVertices);
}
BENCHMARK(BM_DynamicBatching1000Meshes);

// The same bytes copied into a fresh buffer of the same size, mesh by mesh.
void BM_PlainCopyOf1000Meshes(benchmark::State& state)
{
    const uint32_t stride = GetBatchVertexStride(kChannels);
    std::vector<uint8_t> vertices(size_t(kMeshVertices) * stride, 1);
    std::vector<uint16_t> indices(kMeshIndices, 3);
    for (auto _ : state)
    {
        std::vector<uint8_t> vertexOut(size_t(kMeshCount) * vertices.size());
        std::vector<uint16_t> indexOut(size_t(kMeshCount) * kMeshIndices);
        for (uint32_t mesh = 0; mesh < kMeshCount; ++mesh)
        {
            std::memcpy(vertexOut.data() + mesh * vertices.size(), vertices.data(), vertices.size());
            std::memcpy(indexOut.data() + mesh * kMeshIndices, indices.data(), kMeshIndices * 2);
        }
        benchmark::DoNotOptimize(vertexOut.data());
        benchmark::DoNotOptimize(indexOut.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshCount * kMeshVertices);
}
BENCHMARK(BM_PlainCopyOf1000Meshes);

void BM_ImmediateModeTriangles(benchmark::State& state)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    constexpr int kTriangles = 1000;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < kTriangles * 3; ++i)
        {
            device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
            device.ImmediateVertex(float(i), 1.0f, 2.0f);
        }
        device.ImmediateEnd();
        device.EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTriangles);
}
BENCHMARK(BM_ImmediateModeTriangles);
}  // namespace
