/*
 * Lays out the per-point material workspace and the two colour buffers in memory the caller
 * provides, each as a small header with its array straight behind it. Each size function shares
 * its point count check with the matching create function, so the two agree on which inputs are
 * valid. Colours flow one way: a texture is sampled into the workspace's points, and the update
 * functions copy the points into a buffer with the same count. Changes to dynamic emission touch
 * only the workspace, so they show in a buffer after the next UpdateEmissiveBuffer.
 */
#include "Host/GIKit/MaterialBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace gikit
{
struct PointMaterial
{
    float u, v;
    Hash128 material;
    float albedo[3];
    float emission[3];
    // Starts at zero, so a material just made dynamic emits black until SetMaterialEmissiveColour
    // gives it a colour.
    float dynamicEmission[3];
    bool dynamic;
};

// The alignment pads the header to 16 bytes, so the points start 16 bytes in. The memory must come
// from CalcDynamicMaterialWorkspaceSize, since Points() simply reads past the header.
struct alignas(16) DynamicMaterialWorkspace
{
    int32_t pointCount;
    PointMaterial* Points() { return reinterpret_cast<PointMaterial*>(this + 1); }
    const PointMaterial* Points() const { return reinterpret_cast<const PointMaterial*>(this + 1); }
};

namespace
{
// Point counts beyond this are taken as damage.
constexpr int32_t kMaxPointCount = 1 << 20;

// Derives the count from the block's byte length and cross-checks it against the materials, one
// hash per point. Failure is -1 because 0 is a valid count: zero points still need a header.
int32_t WorkspacePointCount(const ClusterAlbedoWorkspaceMaterialData* materialData,
                            const InputWorkspace* inputWorkspace)
{
    if (!materialData || !inputWorkspace)
        return -1;
    const DataBlock& points = inputWorkspace->blocks[0];
    const DataBlock& materials = materialData->blocks[0];
    if (!points.data || points.length % int32_t(sizeof(InputPoint)) != 0)
        return -1;
    int32_t count = points.length / int32_t(sizeof(InputPoint));
    // Compared in 64 bits so that the product cannot overflow for a large count.
    if (!materials.data || int64_t(materials.length) != int64_t(count) * int64_t(sizeof(Hash128)))
        return -1;
    return count;
}

// Like the workspace count, -1 marks a bad core; a count of exactly kMaxPointCount still passes.
int32_t CorePointCount(const RadSystemCore* core)
{
    if (!core || core->GetPointCount() < 0 || core->GetPointCount() > kMaxPointCount)
        return -1;
    return core->GetPointCount();
}

// Serves both buffer types, which add no members to PointColourBuffer. For 100 points this is 16 +
// 100 * 3 * 4 = 1216 bytes.
size_t ColourBufferSize(const RadSystemCore* core)
{
    int32_t count = CorePointCount(core);
    return count < 0 ? 0 : sizeof(PointColourBuffer) + size_t(count) * 3 * sizeof(float);
}

template <typename Buffer>
Buffer* PlaceColourBuffer(const RadSystemCore* core, void* memory)
{
    int32_t count = CorePointCount(core);
    if (count < 0 || !memory)
        return nullptr;
    Buffer* buffer = new (memory) Buffer();
    buffer->pointCount = count;
    // Placement new sets up only the header, so the triples behind it have to be cleared here; the
    // buffer is black until its first update.
    std::fill_n(buffer->Colours(), size_t(count) * 3, 0.0f);
    return buffer;
}

bool ValidTexture(const TextureDescription& texture)
{
    // Rows may be padded beyond width * 4 bytes, which is why SampleTexel steps by rowBytes.
    return texture.texels && texture.width > 0 && texture.height > 0 && texture.rowBytes >= texture.width * 4;
}

const uint8_t* SampleTexel(const TextureDescription& texture, float u, float v)
{
    // Clamps while still in float, because converting an out-of-range float to an integer is
    // undefined. With size 4, 0.5 gives 2, 1.0 scales to 4 and clamps to 3, and -0.1 gives 0.
    auto clampedIndex = [](float coordinate, int32_t size) {
        float scaled = std::floor(coordinate * float(size));
        // Written as a negated comparison so that NaN also lands on index 0.
        if (!(scaled >= 0.0f))
            return 0;
        return scaled >= float(size - 1) ? size - 1 : int32_t(scaled);
    };
    int32_t x = clampedIndex(u, texture.width), y = clampedIndex(v, texture.height);
    return texture.texels + size_t(y) * size_t(texture.rowBytes) + size_t(x) * 4;
}

// Runs the change on every point of the material (only the dynamic ones when asked); false when
// there was none.
template <typename Change>
bool ForEachPointOf(DynamicMaterialWorkspace* workspace, const Hash128& materialGuid, bool dynamicOnly, Change change)
{
    if (!workspace)
        return false;
    bool found = false;
    for (int32_t i = 0; i < workspace->pointCount; ++i)
    {
        PointMaterial& point = workspace->Points()[i];
        if (point.material == materialGuid && (point.dynamic || !dynamicOnly))
        {
            change(point);
            found = true;
        }
    }
    return found;
}

// Hands every point its texel of the image.
template <typename Store>
void SampleEveryPoint(DynamicMaterialWorkspace* workspace, const TextureDescription& texture, Store store)
{
    for (int32_t i = 0; i < workspace->pointCount; ++i)
    {
        PointMaterial& point = workspace->Points()[i];
        store(point, SampleTexel(texture, point.u, point.v));
    }
}

// Equal counts keep the sampling and copy loops inside both allocations.
bool Matches(const DynamicMaterialWorkspace* workspace, const PointColourBuffer* buffer)
{
    return workspace && buffer && workspace->pointCount == buffer->pointCount;
}
} // namespace

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                        const InputWorkspace* inputWorkspace)
{
    int32_t count = WorkspacePointCount(materialData, inputWorkspace);
    return count < 0 ? 0 : sizeof(DynamicMaterialWorkspace) + size_t(count) * sizeof(PointMaterial);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         const InputWorkspace* inputWorkspace, void* memory)
{
    int32_t count = WorkspacePointCount(materialData, inputWorkspace);
    if (count < 0 || !memory)
        return nullptr;
    // Nothing is written to the memory before the checks above have passed.
    DynamicMaterialWorkspace* workspace = new (memory) DynamicMaterialWorkspace{count};
    const auto* points = static_cast<const InputPoint*>(inputWorkspace->blocks[0].data);
    const auto* materials = static_cast<const uint8_t*>(materialData->blocks[0].data);
    for (int32_t i = 0; i < count; ++i)
    {
        // Value initialisation zeroes the three colours and clears the dynamic flag.
        PointMaterial* point = new (&workspace->Points()[i]) PointMaterial{};
        point->u = points[i].u;
        point->v = points[i].v;
        // Copied as bytes, so the block need not be aligned for Hash128.
        std::memcpy(&point->material, materials + size_t(i) * sizeof(Hash128), sizeof(Hash128));
    }
    return workspace;
}

size_t CalcAlbedoBufferSize(const RadSystemCore* core)
{
    return ColourBufferSize(core);
}

AlbedoBuffer* CreateAlbedoBuffer(const RadSystemCore* core, void* memory)
{
    return PlaceColourBuffer<AlbedoBuffer>(core, memory);
}

size_t CalcEmissiveBufferSize(const RadSystemCore* core)
{
    return ColourBufferSize(core);
}

EmissiveBuffer* CreateEmissiveBuffer(const RadSystemCore* core, void* memory)
{
    return PlaceColourBuffer<EmissiveBuffer>(core, memory);
}

// Level 0 is the full size; 256 x 128 at level 2 is 64 x 32. The upper limit keeps the shift below
// the width of the integer. On failure width and height are left as they were.
bool GetTextureSize(const RadSystemCore* core, int32_t level, int32_t& width, int32_t& height)
{
    if (!core || level < 0 || level > 30 || core->GetWidth() <= 0 || core->GetHeight() <= 0)
        return false;
    width = core->GetWidth() >> level;
    height = core->GetHeight() >> level;
    return true;
}

bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace, const TextureDescription& texture,
                                       AlbedoBuffer* buffer)
{
    // Checked before sampling, so a failed call leaves the workspace's colours unchanged.
    if (!Matches(workspace, buffer) || !ValidTexture(texture))
        return false;
    SampleEveryPoint(workspace, texture, [](PointMaterial& point, const uint8_t* texel) {
        for (int c = 0; c < 3; ++c)
            point.albedo[c] = float(texel[c]) / 255.0f;
    });
    return UpdateAlbedoBuffer(workspace, buffer);
}

bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace, const TextureDescription& texture,
                                         float scale, EmissiveBuffer* buffer)
{
    if (!Matches(workspace, buffer) || !ValidTexture(texture))
        return false;
    // Alpha works as a brightness factor: red 255 with alpha 51 and scale 10 stores 1 * 0.2 * 10 =
    // 2. Dynamic points store their sample too, though the buffer takes their set colour.
    SampleEveryPoint(workspace, texture, [scale](PointMaterial& point, const uint8_t* texel) {
        for (int c = 0; c < 3; ++c)
            point.emission[c] = float(texel[c]) / 255.0f * (float(texel[3]) / 255.0f) * scale;
    });
    return UpdateEmissiveBuffer(workspace, buffer);
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, AlbedoBuffer* buffer)
{
    if (!Matches(workspace, buffer))
        return false;
    for (int32_t i = 0; i < workspace->pointCount; ++i)
        std::memcpy(buffer->Colours() + size_t(i) * 3, workspace->Points()[i].albedo, 3 * sizeof(float));
    return true;
}

// Picks the source point by point, so dynamic and sampled materials can share one buffer.
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, EmissiveBuffer* buffer)
{
    if (!Matches(workspace, buffer))
        return false;
    for (int32_t i = 0; i < workspace->pointCount; ++i)
    {
        const PointMaterial& point = workspace->Points()[i];
        std::memcpy(buffer->Colours() + size_t(i) * 3, point.dynamic ? point.dynamicEmission : point.emission,
                    3 * sizeof(float));
    }
    return true;
}

// Only raises the flag: a colour set earlier is kept when the material is made dynamic again.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace, const Hash128& materialGuid,
                                         const Hash128&, const Hash128&)
{
    return ForEachPointOf(workspace, materialGuid, false, [](PointMaterial& point) { point.dynamic = true; });
}

// Stores the colour as given, without using its alpha.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const Hash128& materialGuid, const Hash128&,
                               const Hash128&, const ColorRGBAf& colour)
{
    return ForEachPointOf(workspace, materialGuid, true, [&colour](PointMaterial& point) {
        point.dynamicEmission[0] = colour.r;
        point.dynamicEmission[1] = colour.g;
        point.dynamicEmission[2] = colour.b;
    });
}
} // namespace gikit
