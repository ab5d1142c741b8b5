#pragma once
// Albedo and emission per point. The dynamic material workspace keeps each point's texture
// coordinates, material and sampled colours; InitialiseXFromTexture samples an image into it and
// writes the buffer, UpdateXBuffer rewrites the buffer from it. A material made dynamic emits
// its set colour instead of its sampled one. Sizes are 0 when the inputs disagree; the Create
// calls place the object into memory of at least that size (16-byte aligned).
#include <cstddef>
#include <cstdint>

#include "Host/GIKit/DataObjects.h"
#include "Runtime/Core/Math/ColorRGBA.h"

namespace gikit
{
struct DynamicMaterialWorkspace;

// Point colours in rgb floats; albedo and emission are kept apart by type.
struct alignas(16) PointColourBuffer
{
    int32_t pointCount;
    // pointCount rgb triples follow the header.
    float* Colours() { return reinterpret_cast<float*>(this + 1); }
    const float* Colours() const { return reinterpret_cast<const float*>(this + 1); }
};
struct AlbedoBuffer : PointColourBuffer
{
};
struct EmissiveBuffer : PointColourBuffer
{
};

// Texels of 4 bytes (R, G, B, A).
struct TextureDescription
{
    const uint8_t* texels;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
};

// Transparency per point; the stand-in takes none.
struct TransparencyBuffer;

// What a system's albedo update hands the solver. The engine sends the reserved words zero, no
// transparency and flags 1; the stand-in reads only the two buffers.
struct SystemAlbedoData
{
    uint64_t reserved[2] = {0, 0};
    const AlbedoBuffer* albedo = nullptr;
    const EmissiveBuffer* emissive = nullptr;
    const TransparencyBuffer* transparency = nullptr;
    int32_t flags = 0;
};

// Names every instance, or every mesh, of a material.
inline const Hash128 kAllGuids{{~uint64_t(0), ~uint64_t(0)}};

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                        const InputWorkspace* inputWorkspace);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         const InputWorkspace* inputWorkspace, void* memory);
size_t CalcAlbedoBufferSize(const RadSystemCore* core);
AlbedoBuffer* CreateAlbedoBuffer(const RadSystemCore* core, void* memory);
size_t CalcEmissiveBufferSize(const RadSystemCore* core);
EmissiveBuffer* CreateEmissiveBuffer(const RadSystemCore* core, void* memory);

// The output size of a system at a level (level 1: half the width and half the height).
bool GetTextureSize(const RadSystemCore* core, int32_t level, int32_t& width, int32_t& height);

// Albedo: the texel at (floor(u w), floor(v h)), clamped, rgb / 255.
bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace, const TextureDescription& texture,
                                       AlbedoBuffer* buffer);
// Emission: that texel's rgb / 255 x alpha / 255 x scale.
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace, const TextureDescription& texture,
                                         float scale, EmissiveBuffer* buffer);
bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* buffer);
// instanceGuid and meshGuid narrow the material to one instance or mesh (kAllGuids: all). The
// stand-in's points carry no instances or meshes: every point of the material is taken.
// False when no point has the material.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const Hash128& materialGuid,
                                         const Hash128& instanceGuid, const Hash128& meshGuid);
// False unless the material was made dynamic.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const Hash128& materialGuid,
                               const Hash128& instanceGuid, const Hash128& meshGuid, const ColorRGBAf& colour);
} // namespace gikit
