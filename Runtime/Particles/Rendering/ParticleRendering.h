#pragma once
// Particle systems drawn per camera. While a camera culls, the visible particle renderers get their
// geometry: one job per system writes its quads into one dynamic-buffer chunk the camera's systems
// share, beside one job writing the quad index list they all draw with; a renderer whose geometry
// was made for the same view this frame keeps it. While the camera draws, the renderers' ranges of
// that chunk are drawn, in blocks of at most 16,384 particles. Mesh particles go into a chunk of
// their own, scheduled apart, and draw chunk by chunk with their system's matrix. Main thread; it waits for its jobs,
// which read their systems' buffers through references of their own.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Particles/Rendering/MeshParticles.h"

class BaseRenderer;
class Camera;
struct ChannelAssignments;

// Particles a draw range and the shared index list cover at most.
constexpr uint32_t kParticlesPerDrawRange = 16384;

// Where a renderer's geometry for one view lies.
struct PreparedParticleGeometry
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset = 0;
    uint32_t particleCount = 0;
    // The view it was made for: the camera's world-to-clip matrix and culling mask.
    Matrix4x4f clipMatrix;
    uint32_t cullingMask = 0;
    // Mesh particles: their indices in the chunk, the layout, the chunk ends their job wrote and
    // the matrix they are drawn with (they are written in the particles' space).
    uint32_t indexByteOffset = 0;
    uint32_t meshVertexStride = 0;
    const MeshVertexFormat* meshFormat = nullptr;
    int32_t meshChunkCount = 0;
    MeshParticleChunkEnd meshChunkEnds[kMaxMeshParticleChunks];
    Matrix4x4f drawMatrix;
};

// The geometry of the particle renderers (of type 8) for the camera.
void PrepareParticleGeometry(BaseRenderer* const* renderers, int32_t count, Camera& camera);
// Draws the prepared geometry of the particle renderers with the pass's channels.
void DrawParticleGeometry(BaseRenderer* const* renderers, int32_t count, const ChannelAssignments& channels);
