// DrawMeshBuffers of one sub-mesh through the OpenGL ES device beside the device's DrawBuffers of
// the same buffers and the range worked out beforehand: what the sub-mesh choice and the topology
// substitution add to every mesh draw.
#include <benchmark/benchmark.h>

#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Meshes/Mesh.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kDrawsPerIteration = 1000;

// A mesh of a triangle list, quads and a strip of a few tiny triangles; the quads are drawn.
struct BenchmarkMesh
{
    ObjectModelEnvironment environment{&RegisterMeshClasses};
    glestest::DeviceScope device;
    Mesh* mesh = nullptr;
    MeshBuffers buffers;
    ChannelAssignments channels;

    BenchmarkMesh()
    {
        if (!device.Get())
            return;
        mesh = CreateObject<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.01f, 0.0f}, {0.01f, 0.01f, 0.0f},
                                      {0.01f, 0.0f, 0.0f}};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(3, false);
        const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
        const uint32_t quads[] = {0, 1, 2, 3};
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0);
        mesh->SetIndices(quads, 4, 1, kPrimitiveQuads, 0);
        mesh->SetIndices(quads, 4, 2, kPrimitiveTriangleStrip, 0);
        channels.Bind(kShaderChannelVertex, 0);
        mesh->GetMeshBuffers(buffers, channels.channelMask);
    }
    ~BenchmarkMesh() { DestroyAllLiveObjects(); }
};

void BM_DrawMeshBuffers(benchmark::State& state)
{
    BenchmarkMesh setup;
    if (!setup.mesh || !setup.buffers.indexBuffer)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    for (auto _ : state)
        for (int32_t draw = 0; draw < kDrawsPerIteration; ++draw)
            DrawMeshBuffers(setup.buffers, *setup.mesh, setup.channels, 1);
    setup.device.Get()->FinishRendering();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_DrawMeshBuffers)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the device's own draw of the range DrawMeshBuffers would pick.
void BM_DeviceDrawBuffers(benchmark::State& state)
{
    BenchmarkMesh setup;
    if (!setup.mesh || !setup.buffers.indexBuffer)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    GfxDevice& device = *setup.device.Get();
    const DrawBuffersRange range = setup.mesh->GetDrawRange(1);
    for (auto _ : state)
        for (int32_t draw = 0; draw < kDrawsPerIteration; ++draw)
            device.DrawBuffers(setup.buffers.indexBuffer, setup.buffers.streams.data(),
                               int32_t(setup.buffers.streamCount), &range, 1, setup.buffers.declaration,
                               setup.channels);
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}
BENCHMARK(BM_DeviceDrawBuffers)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
