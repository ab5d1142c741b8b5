/*
 * Gives halos and lens flares a common vertex layout, colour conversion and job scheduling. A
 * caller asks once whether colours go to linear space, lets its jobs carry the answer into the
 * conversion of their packed colours, and draws the filled chunk with the declaration built here.
 */
#include "Runtime/Lighting/EffectGeometry.h"

#include <cstddef>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

VertexDeclaration* GetEffectVertexDeclaration(GfxDevice& device)
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, offsetof(EffectVertex, position), 0, 3};
    layout.channels[kVertexChannelColor] = {0, offsetof(EffectVertex, color), kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = {0, offsetof(EffectVertex, uv), 0, 2};
    return device.GetVertexDeclaration(layout);
}

bool EffectColorsAreLinear()
{
    return GetActiveColorSpace() == 1;
}

ColorRGBA32 ToEffectColorSpace(ColorRGBA32 color, bool linear)
{
    if (!linear)
        return color;
    // The byte is scaled to the 0 to 1 range and back: 128 becomes 0.502, which is about 0.216 in
    // linear space and is stored as about 55.
    const auto toLinear = [](uint8_t channel) {
        return ColorChannelToByte(GammaToLinearSpace(float(channel) / 255.0f));
    };
    return ColorRGBA32(toLinear(color.r), toLinear(color.g), toLinear(color.b), color.a);
}

void RunEffectGeometryJobs(GfxDevice& device, GeometryJobFunction function, void* const* batches,
                           const uint32_t* vertexCounts, int32_t count, GfxPrimitiveType topology,
                           DynamicVBOChunkHandle& chunk, uint32_t partVertexCount)
{
    RunGeometryJobBatches(device, function, batches, vertexCounts, count, uint32_t(sizeof(EffectVertex)), topology,
                          chunk, partVertexCount);
}
