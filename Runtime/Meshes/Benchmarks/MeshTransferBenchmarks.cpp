// Reading a stored mesh of 65,535 vertices (positions, normals, texture coordinates, one
// triangle list) with the read kind beside a raw memcpy of its stored bytes, and with the checked
// read against its type tree beside the read kind.
#include <benchmark/benchmark.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr uint32_t kStoredVertexCount = Mesh::kMaxVertexCount;

struct StoredMesh
{
    ObjectModelEnvironment environment{&RegisterMeshClasses};
    std::vector<uint8_t> bytes;
    TypeTree tree;
    Mesh* target = nullptr;

    StoredMesh()
    {
        std::vector<Vector3f> positions(kStoredVertexCount), normals(kStoredVertexCount, Vector3f(0, 0, 1));
        std::vector<float> uvs(size_t(kStoredVertexCount) * 2);
        for (uint32_t i = 0; i < kStoredVertexCount; ++i)
        {
            positions[i] = Vector3f(float(i % 256), float(i / 256), 0.0f);
            uvs[2 * i] = float(i % 256) / 255.0f;
            uvs[2 * i + 1] = float(i / 256) / 255.0f;
        }
        std::vector<uint32_t> triangles;
        for (uint32_t i = 0; i + 2 < kStoredVertexCount; i += 3)
            triangles.insert(triangles.end(), {i, i + 1, i + 2});
        Mesh* source = CreateObject<Mesh>(kMemBaseObject);
        source->SetVertices(positions.data(), kStoredVertexCount);
        source->SetNormals(normals.data(), kStoredVertexCount);
        source->SetUVs(0, uvs.data(), 2, kStoredVertexCount);
        source->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
        bytes = WriteRootToBytes(*source);
        tree = StoredTypeTree(*source);
        target = CreateObject<Mesh>(kMemBaseObject);
    }
    ~StoredMesh() { DestroyAllLiveObjects(); }
};

// The stored mesh read again and again by one reading kind; the checked read against its tree.
template <class Kind>
void ReadStoredMeshRepeatedly(benchmark::State& state)
{
    StoredMesh stored;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.bytes.begin(), stored.bytes.end());
    for (auto _ : state)
    {
        MemoryCacheReader provider(bytes);
        Kind transfer(0, kMemTempAlloc);
        if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
            transfer.SetStoredType(stored.tree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        transfer.TransferRoot(*stored.target);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(stored.target->GetVertexData().GetData());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void BM_ReadStoredMesh(benchmark::State& state)
{
    ReadStoredMeshRepeatedly<ReadTransfer>(state);
}
BENCHMARK(BM_ReadStoredMesh);

// The peer of the read kind: the stored bytes copied once into memory of their own.
void BM_CopyStoredMeshBytes(benchmark::State& state)
{
    StoredMesh stored;
    for (auto _ : state)
    {
        std::vector<uint8_t> copy(stored.bytes.size());
        std::memcpy(copy.data(), stored.bytes.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(stored.bytes.size()));
}
BENCHMARK(BM_CopyStoredMeshBytes);

void BM_CheckedReadStoredMesh(benchmark::State& state)
{
    ReadStoredMeshRepeatedly<CheckedReadTransfer>(state);
}
BENCHMARK(BM_CheckedReadStoredMesh);
} // namespace
