// Mesh vertex work beside its cheaper peer: a resize of 65,535 vertices that keeps the layout
// against one that changes it, edits of a mesh nobody shares (counting geometry copies), and
// setting and uploading 65,535 positions each frame through the OpenGL ES device against a raw
// glBufferData of the same bytes into one buffer, and against a raw copy into a kept array
// followed by that glBufferData (the two copies a readable mesh makes of its bytes); decompressing
// meshes of 32,767 and 65,535 vertices.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Meshes/Benchmarks/MeshBenchmarkDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr uint32_t kVertexCount = Mesh::kMaxVertexCount;
constexpr uint32_t kPositionAndNormal = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal);

// Both resizes move between the same two counts; the second also adds or drops a UV channel.
void ResizeBetweenCounts(benchmark::State& state, bool changeLayout)
{
    VertexData data;
    data.Resize(kVertexCount, kPositionAndNormal, 0, kDefaultStreamMasks, DefaultChannelFormats());
    bool grown = true;
    for (auto _ : state)
    {
        grown = !grown;
        const uint32_t uv = changeLayout ? ChannelBit(kShaderChannelTexCoord0) : 0;
        data.Resize(grown ? kVertexCount : kVertexCount - 1, grown ? uv : 0, grown ? 0 : uv, kDefaultStreamMasks,
                    DefaultChannelFormats());
        benchmark::DoNotOptimize(data.GetData());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_VertexResizeInPlace(benchmark::State& state)
{
    ResizeBetweenCounts(state, false);
}
BENCHMARK(BM_VertexResizeInPlace);

void BM_VertexResizeWithLayoutChange(benchmark::State& state)
{
    ResizeBetweenCounts(state, true);
}
BENCHMARK(BM_VertexResizeWithLayoutChange);

std::vector<Vector3f> Positions(float z)
{
    std::vector<Vector3f> positions(kVertexCount);
    for (uint32_t i = 0; i < kVertexCount; ++i)
        positions[i] = Vector3f(float(i % 256), float(i / 256), z);
    return positions;
}

void BM_EditUnsharedMesh(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterMeshClasses);
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    const std::vector<Vector3f> positions = Positions(0.0f);
    mesh->SetVertices(positions.data(), kVertexCount);
    const uint64_t copies = SharedMeshData::GetCopyCount();
    for (auto _ : state)
    {
        mesh->SetVertices(positions.data(), kVertexCount);
        mesh->SetNormals(positions.data(), kVertexCount);
    }
    state.counters["geometry copies"] = double(SharedMeshData::GetCopyCount() - copies);
    DestroyAllLiveObjects();
}
BENCHMARK(BM_EditUnsharedMesh);

// Decompressing a level-2 mesh of positions, normals and texture coordinates: the time grows with
// the vertex count (the argument).
void BM_DecompressMesh(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterMeshClasses);
    const uint32_t count = uint32_t(state.range(0));
    std::vector<Vector3f> positions = Positions(0.0f);
    positions.resize(count);
    std::vector<Vector3f> normals(count, Vector3f(0.0f, 0.6f, 0.8f));
    std::vector<float> uvs(size_t(count) * 2, 0.25f);
    Mesh* source = CreateObject<Mesh>(kMemBaseObject);
    source->SetVertices(positions.data(), count);
    source->SetNormals(normals.data(), count);
    source->SetUVs(0, uvs.data(), 2, count);
    MeshCompressionBits bits;
    GetMeshCompressionBits(2, bits);
    CompressedMesh compressed;
    CompressMesh(compressed, *source, bits);
    Mesh* target = CreateObject<Mesh>(kMemBaseObject);
    for (auto _ : state)
    {
        compressed.Decompress(*target);
        benchmark::DoNotOptimize(target->GetVertexData().GetData());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
    DestroyAllLiveObjects();
}
BENCHMARK(BM_DecompressMesh)->Arg(32767)->Arg(65535);


void BM_MeshSetVerticesAndUploadEachFrame(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterMeshClasses);
    MeshBenchmarkDevice device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    if (state.range(0))
        mesh->MarkDynamic();
    const std::vector<Vector3f> frames[2] = {Positions(0.0f), Positions(1.0f)};
    const size_t buffersBefore = device.Get()->CountRegisteredBuffers(kGfxBufferVertex);
    int64_t frame = 0;
    for (auto _ : state)
    {
        mesh->SetVertices(frames[frame++ % 2].data(), kVertexCount);
        MeshBuffers buffers;
        benchmark::DoNotOptimize(mesh->GetMeshBuffers(buffers, ChannelBit(kShaderChannelVertex)));
    }
    device.Get()->GetGLWrapper().gl.glFinish();
    state.counters["vertex buffers"] = double(device.Get()->CountRegisteredBuffers(kGfxBufferVertex) - buffersBefore);
    state.SetBytesProcessed(state.iterations() * int64_t(kVertexCount * sizeof(Vector3f)));
    DestroyAllLiveObjects();
}
// Argument: whether the mesh is marked dynamic.
BENCHMARK(BM_MeshSetVerticesAndUploadEachFrame)->Arg(0)->Arg(1)->Iterations(300);

// The raw upload of each frame's bytes into one buffer; with `keepCopy` the bytes are first copied
// into an array of the caller's own, as a readable mesh keeps its vertices.
void RawBufferDataEachFrame(benchmark::State& state, bool keepCopy)
{
    MeshBenchmarkDevice device;
    if (!device.Get())
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    auto& gl = device.Get()->GetGLWrapper().gl;
    const std::vector<Vector3f> frames[2] = {Positions(0.0f), Positions(1.0f)};
    std::vector<Vector3f> kept(kVertexCount);
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    int64_t frame = 0;
    for (auto _ : state)
    {
        const std::vector<Vector3f>& source = frames[frame++ % 2];
        const Vector3f* uploaded = source.data();
        if (keepCopy)
        {
            std::memcpy(kept.data(), source.data(), kVertexCount * sizeof(Vector3f));
            uploaded = kept.data();
        }
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kVertexCount * sizeof(Vector3f)), uploaded, GL_DYNAMIC_DRAW);
    }
    gl.glFinish();
    gl.glDeleteBuffers(1, &buffer);
    state.SetBytesProcessed(state.iterations() * int64_t(kVertexCount * sizeof(Vector3f)));
}

void BM_RawBufferDataEachFrame(benchmark::State& state)
{
    RawBufferDataEachFrame(state, false);
}
BENCHMARK(BM_RawBufferDataEachFrame)->Iterations(300);

void BM_RawCopyAndBufferDataEachFrame(benchmark::State& state)
{
    RawBufferDataEachFrame(state, true);
}
BENCHMARK(BM_RawCopyAndBufferDataEachFrame)->Iterations(300);
} // namespace
