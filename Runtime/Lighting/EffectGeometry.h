#pragma once
// What halos and lens flares share: their 24-byte vertex (position, colour, one texture
// coordinate) and the scheduling of their batches as geometry jobs into one chunk of the
// device's dynamic vertex buffer.
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GeometryJobs.h"

class GfxDevice;
class VertexDeclaration;

struct EffectVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(EffectVertex) == 24);

constexpr uint32_t kEffectVertexChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// The device's declaration of the vertex (the device caches it).
VertexDeclaration* GetEffectVertexDeclaration(GfxDevice& device);

// Whether vertex colours go to linear space, asked on the main thread for the jobs to carry.
bool EffectColorsAreLinear();
// With linear, the red, green and blue bytes taken to linear space; alpha stays.
ColorRGBA32 ToEffectColorSpace(ColorRGBA32 color, bool linear);

// RunGeometryJobBatches with the effect vertex: the batches over the shared chunk (each writes
// vertexCounts[i] vertices, one after the other) in one geometry job whose batches spread over
// the workers, and waits for it. The chunk comes back null when the buffer gave no space; the
// jobs then do not run. The caller keeps the batches and frees them after the call. With a part
// vertex count the batches are written in parts of that many vertices.
void RunEffectGeometryJobs(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, GfxPrimitiveType topology,
                           DynamicVBOChunkHandle& chunk, uint32_t partVertexCount = 0);
