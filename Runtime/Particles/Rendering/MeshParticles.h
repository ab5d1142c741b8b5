#pragma once
// Mesh particles: a copy of one of the renderer's meshes for each particle, in the particles'
// space, turned, sized and tinted by the particle. Indices are 16-bit and relative to a chunk of
// the geometry, so a chunk closes before it reaches 32,768 vertices (a single larger mesh takes
// a chunk to itself) and a system draws at most eight chunks. The table is built on the main
// thread at preparation; the system's geometry job writes from it.
#include <cstddef>
#include <cstdint>

class MeshVertexFormat;
class ParticleBuffer;
class ParticleSystemRenderer;
class SharedMeshData;
struct ParticleGeometryParams;
struct ParticleRenderData;
struct ParticleRenderSettings;

constexpr int32_t kMaxMeshParticleChunks = 8;
constexpr uint32_t kMeshParticleChunkVertices = 32768;
constexpr int32_t kMaxParticleMeshes = 4;
// The table's normal and tangent channels: both, normals only, or neither.
constexpr uint8_t kMeshParticleNormalsAndTangents = 130;
constexpr uint8_t kMeshParticleNormals = 2;

// Where a chunk ends: the particle after its last, and the vertices and indices before that.
struct MeshParticleChunkEnd
{
    uint32_t particle = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
};

struct MeshParticleMesh
{
    // Held for the job; ReleaseMeshData gives it back.
    SharedMeshData* data = nullptr;
    uint32_t vertexCount = 0;
    // The renderer's triangle list of the mesh.
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    // Components of texture coordinates 0..3, 0 where the mesh lacks the channel.
    uint8_t texCoordDimensions[4] = {};
};

struct MeshParticleTable
{
    int32_t meshCount = 0;
    MeshParticleMesh meshes[kMaxParticleMeshes];
    // The shared vertex layout: position, colour, normal and tangent per the mask, texture
    // coordinates 0 to texCoordChannelCount - 1 of at least two components.
    uint8_t normalTangentMask = 0;
    int32_t texCoordChannelCount = 0;
    uint32_t channelMask = 0;
    uint32_t vertexStride = 0;
    uint32_t channelOffsets[8] = {};
    uint8_t layoutTexCoordDimensions[4] = {};
    const MeshVertexFormat* format = nullptr;
    uint32_t largestMeshVertexCount = 0;
    int32_t chunkCount = 0;
    MeshParticleChunkEnd chunkEnds[kMaxMeshParticleChunks];

    uint32_t VertexCount() const { return chunkCount > 0 ? chunkEnds[chunkCount - 1].vertices : 0; }
    uint32_t IndexCount() const { return chunkCount > 0 ? chunkEnds[chunkCount - 1].indices : 0; }
    // Gives back the meshes' data; the job calls it whatever it wrote.
    void ReleaseMeshData();
};

// The mesh of the renderer's first meshCount usable ones a particle of this seed draws.
int32_t ChooseParticleMesh(uint32_t randomSeed, int32_t meshCount);
// The table of the renderer's meshes over the buffer's particles; false (no meshes) when the
// first mesh is missing or has no vertices. Logs "Mesh particle system has too many vertices -
// some particles will be ignored" when the particles need more than eight chunks. Main thread.
bool BuildMeshParticleTable(const ParticleSystemRenderer& renderer, const ParticleBuffer& buffer,
                            MeshParticleTable& table);
// The table's chunk ends over the buffer's particles in their order, the particles beyond the
// limits (the room the geometry has) left out; the first build (no limits) logs the warning above.
// A sort after the build changes which mesh each particle draws, so the job sets them again.
void SetMeshParticleChunkEnds(MeshParticleTable& table, const ParticleBuffer& buffer, uint32_t vertexLimit,
                              uint32_t indexLimit);
// The vertices (table.vertexStride bytes each) and chunk-relative indices of the table's chunks.
void WriteMeshParticles(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                        const ParticleBuffer& buffer, const ParticleRenderData& renderData,
                        const MeshParticleTable& table, uint8_t* vertices, uint16_t* indices);
