/*
 * Renders the objects of a GI system into a lightmap-shaped image and hands the texels to the
 * caller's buffer. RenderGIAlbedo and RenderGIEmission differ in the image kind they pass down.
 * RenderGIImage sets up target and matrices, draws the instances filled and then as outlines,
 * reads the pixels back and turns them into RGBA. PostProcessGIImage then dilates and halves a
 * copy, or the texels are copied as they are. Alpha carries coverage all the way: the clear sets
 * it to 0, and dilation fills only texels where it is still 0. The meta passes take their settings
 * from the global property sheet, so these are written before any pass is applied.
 */
#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Selects the read-write mode of the target, the fragment outputs that are switched on and whether
// materials are filtered by their emissive flags.
enum class GIImageKind
{
    kAlbedo,
    kEmission,
};

// The kit's albedo and emission must stay below 1.
constexpr float kMaxOutputValue = 0.97f;
// Read-write modes of a temporary render texture.
constexpr int32_t kReadWriteDefault = 0;
constexpr int32_t kReadWriteLinear = 1;
constexpr int32_t kRenderTextureFormatARGB32 = 0;
// Material lightmap flags.
constexpr uint32_t kRealtimeEmissive = 1u << 0;
constexpr uint32_t kBakedEmissive = 1u << 1;
// Overrides both emissive bits above: a material with this flag is left out of the emission image
// whatever else is set.
constexpr uint32_t kEmissiveIsBlack = 1u << 2;

// Writes the values shared by all draws of one image. They live in the global sheet, so they stay
// there until the next image overwrites them, and a pass applied earlier would see the previous
// image's settings.
void SetMetaGlobals(GIImageKind kind, uint32_t flags)
{
    // Looked up per image (a handful of lookups), not kept: the name table is made anew with
    // each engine start.
    ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
    // Exactly one of the first two components is 1: (1, 0) places vertices by the static
    // rectangle, (0, 1) by the dynamic one.
    const bool staticLayout = flags & kGIMetaStaticLightmapLayout;
    sheet.SetVector(PropertyNameToId("kolvi_MetaVertexControl"),
                    {staticLayout ? 1.0f : 0.0f, staticLayout ? 0.0f : 1.0f, 0.0f, 0.0f});
    // An albedo image has albedo on even when its flags leave the bit out. An emission image with
    // flags 2 gives (0, 1), and with flags 1 + 2 = 3 it gives (1, 1).
    const bool albedo = kind == GIImageKind::kAlbedo || (flags & kGIMetaAlbedo);
    const bool emission = flags & (kGIMetaRealtimeEmission | kGIMetaBakedEmission);
    sheet.SetVector(PropertyNameToId("kolvi_MetaFragmentControl"),
                    {albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f});
    const LightmapSettings* settings = GetLightmapSettings();
    // Without lightmap settings the boost counts as 1, which leaves the reciprocal below at 1 as
    // well.
    const float boost = settings ? settings->m_GISettings.m_AlbedoBoost : 1.0f;
    sheet.SetFloat(PropertyNameToId("kolvi_OneOverOutputBoost"), 1.0f / boost);
    sheet.SetFloat(PropertyNameToId("kolvi_MaxOutputValue"), kMaxOutputValue);
    sheet.SetFloat(PropertyNameToId("kolvi_UseLinearSpace"), GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
}

// Each kind of emission must be both requested by the image and enabled on the material. With
// flags 2, a material that has only the baked bit is not drawn; with flags 2 + 4 = 6 it is.
bool DrawsIntoEmission(const Material& material, uint32_t flags)
{
    const uint32_t lightmapFlags = material.GetLightmapFlags();
    if (lightmapFlags & kEmissiveIsBlack)
        return false;
    return ((flags & kGIMetaRealtimeEmission) && (lightmapFlags & kRealtimeEmissive)) ||
           ((flags & kGIMetaBakedEmission) && (lightmapFlags & kBakedEmissive));
}

// One draw of an instance. The material may be null when its reference does not resolve; the slot
// is kept all the same, so that the default material can stand in for it.
struct MaterialSlot
{
    Material* material;
    int32_t subMesh;
};

// Draws every instance once with the device state the caller has set. RenderGIImage calls it twice
// per image, so whatever is printed or changed here happens twice.
void DrawInstances(GfxDevice& device, const std::vector<GIMetaInstance>& instances, GIImageKind kind, uint32_t flags)
{
    Material* defaultMaterial = Material::GetDefaultMaterial();
    // Looked up once for all slots; -1 means there is no usable fallback, either because the
    // default material is missing or because it has no meta pass.
    const int32_t defaultPass = defaultMaterial ? FindMetaPass(*defaultMaterial) : -1;
    SetMetaGlobals(kind, flags);
    PassApplyContext& context = *GetGlobalPassApplyContext();
    ITerrainManager* terrains = GetITerrainManager();
    std::vector<MaterialSlot> slots;
    for (const GIMetaInstance& instance : instances)
    {
        // The vector is reused between instances, so the slots of the previous one must go first.
        slots.clear();
        Mesh* mesh = nullptr;
        const Mesh* additionalStreams = nullptr;
        Material* terrainMaterial = nullptr;
        // An identifier is tried as a mesh renderer first and as a terrain only after that. One
        // that matches neither leaves mesh null and is skipped below.
        if (MeshRenderer* renderer = FindMeshRendererByInstanceID(instance.instanceID))
        {
            for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
                slots.push_back({renderer->GetMaterial(i).Dereference(), renderer->GetSubsetIndex(i)});
            mesh = renderer->GetSharedMesh();
            additionalStreams = renderer->GetAdditionalVertexStreams();
        }
        else if (Object* terrain = terrains ? FindTerrainByInstanceID(instance.instanceID) : nullptr)
        {
            // The terrain draws its base map over its unit quad, the texture placed at its chunk.
            terrainMaterial = terrains->GetBaseMapMaterial(*terrain);
            if (terrainMaterial)
            {
                terrainMaterial->SetTextureScaleAndOffset(
                    terrains->GetMainTexPropertyID(), Vector2f(instance.textureScale[0], instance.textureScale[1]),
                    Vector2f(instance.textureOffset[0], instance.textureOffset[1]));
                slots.push_back({terrainMaterial, 0});
                mesh = terrains->GetQuadMesh(*terrain);
            }
        }
        // Covers stale identifiers, renderers without a mesh or materials, and terrains without a
        // base map material or quad.
        if (!mesh || slots.empty())
            continue;
        const Vector4Values lightmapST = {instance.lightmapST[0], instance.lightmapST[1], instance.lightmapST[2],
                                          instance.lightmapST[3]};
        // Both vectors get the same rectangle, so the instance lands in the same place whichever
        // layout SetMetaGlobals has chosen.
        SetBuiltinVector(device, "kolvi_LightmapST", lightmapST);
        SetBuiltinVector(device, "kolvi_DynamicLightmapST", lightmapST);
        for (const MaterialSlot& slot : slots)
        {
            Material* material = slot.material;
            int32_t pass = material ? FindMetaPass(*material) : -1;
            // A null material and one without a meta pass are treated alike: both material and
            // pass are replaced together, since a pass index is meaningful only for the material
            // it was found in.
            if (pass < 0)
            {
                material = defaultMaterial;
                pass = defaultPass;
            }
            if (!material || pass < 0)
            {
                ConsolePrint("GI: material does not have Meta pass, and could not find default material. Object "
                             "will not be affecting GI.\n");
                continue;
            }
            // Tested after the fallback, so a substituted default material is judged by its own
            // flags and not by those of the material it replaces.
            if (kind == GIImageKind::kEmission && !DrawsIntoEmission(*material, flags))
                continue;
            const ChannelAssignments* channels =
                material->SetPass(pass, context, material->GetShader()->GetActiveSubShaderIndex());
            // Without channel assignments there is no vertex layout to draw with, so the slot is
            // passed over.
            if (channels)
                DrawMesh(*channels, *mesh, slot.subMesh, additionalStreams);
        }
        // The placement was written into the terrain's material itself. It goes back to the
        // identity after drawing, so that this chunk's offset does not carry over into the
        // material's next use.
        if (terrainMaterial)
            terrainMaterial->SetTextureScaleAndOffset(terrains->GetMainTexPropertyID(), Vector2f(1.0f, 1.0f),
                                                      Vector2f(0.0f, 0.0f));
    }
}

// Renders the image into width x height RGBA texels; false when nothing could be read back.
bool RenderGIImage(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances, GIImageKind kind,
                   uint32_t flags, std::vector<uint8_t>& texels)
{
    // The pass context holds the global values the meta passes read; none before start-up.
    if (width <= 0 || height <= 0 || !IsGfxDevice() || !GetGlobalPassApplyContext())
        return false;
    // Widened before multiplying, so large sizes do not overflow 32 bits. A 2 x 2 image takes 16
    // bytes.
    texels.assign(size_t(width) * size_t(height) * 4, 0);
    // The image refers to the vector's own storage with rows of width * 4 bytes, so texels must
    // not be resized before the read-back has filled it.
    const ImageReference image(kTexFormatARGB32, width, height, width * 4, texels.data());
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Without a pool the identifier is 0, which resolves to no texture and ends in the return
    // below. Emission asks for a linear target, albedo for the default mode.
    const int32_t targetID =
        pool ? pool->GetTemporary(width, height, RenderTexture::kDepthFormatNone, kRenderTextureFormatARGB32, 0,
                                  kind == GIImageKind::kEmission ? kReadWriteLinear : kReadWriteDefault, 1)
             : 0;
    RenderTexture* target = PPtr<RenderTexture>(targetID).Dereference();
    if (!target)
        return false;
    GfxDevice& device = GetGfxDevice();
    // The caller may already be inside a frame. Only a frame begun here is ended here, which keeps
    // the begin and end calls paired.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const bool savedSRGBWrite = device.GetSRGBWrite();
    // Follows the target that was actually obtained, so the conversion on write agrees with how
    // the texture is read.
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target, 0, -1);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Alpha 0 marks a texel as uncovered. DilateGIImage relies on that to tell drawn texels from
    // empty ones.
    device.Clear(kGfxClearAll, black, 1.0f, 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    // The unit square fills the whole target, so lightmap coordinates from 0 to 1 serve directly
    // as positions. In a 256 texel wide image, 0.5 falls at column 128.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetInvertProjectionMatrix(false);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DrawInstances(device, instances, kind, flags);
    // The outlines too, so thin charts cover every texel they touch (a device without wireframe
    // draws them filled again).
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawInstances(device, instances, kind, flags);
    device.SetWireframe(savedWireframe);

    // Bottom-up rows: row 0 is lightmap v = 0, as the kit samples it.
    const bool readBack = device.ReadbackImage(image, 0, 0, width, height, 0, 0);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    // The pool cannot be null here: without one, no target would have been found and the function
    // would have returned.
    pool->ReleaseTemporary(targetID);
    if (beganFrame)
        device.EndFrame();
    // From here on the bytes are R, G, B, A, the order in which the post-processing expects alpha
    // last.
    ReorderARGBToRGBA(texels.data(), size_t(width) * size_t(height));
    device.SetSRGBWrite(savedSRGBWrite);
    RenderTexture::SetActive(nullptr);
    return readBack;
}

// The common path of both images. The destination needs width * height * 4 bytes without
// post-processing; with it, only the halved size is written.
bool RenderAndPostProcess(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances,
                          uint8_t* destination, int32_t halvings, int32_t dilations, GIImageKind kind, uint32_t flags,
                          bool postProcess, const GIChartMap* chartMap)
{
    std::vector<uint8_t> texels;
    // A null destination is rejected before anything is drawn, and a failed rendering leaves the
    // destination untouched.
    if (!destination || !RenderGIImage(width, height, instances, kind, flags, texels))
        return false;
    if (postProcess)
        PostProcessGIImage(texels.data(), width, height, destination, halvings, dilations, chartMap);
    else
        std::memcpy(destination, texels.data(), texels.size());
    return true;
}
} // namespace

Object* FindObjectByInstanceID(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : LookUpLiveObject(instanceID);
}

MeshRenderer* FindMeshRendererByInstanceID(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    // The class must match exactly, which is what makes the static cast valid; an object of a
    // derived class is turned away too.
    return object && object->GetClassID() == MeshRenderer::kClassID ? static_cast<MeshRenderer*>(object) : nullptr;
}

Object* FindTerrainByInstanceID(int32_t instanceID)
{
    Object* object = FindObjectByInstanceID(instanceID);
    return object && object->GetClassID() == kClassID_Terrain ? object : nullptr;
}

// A missing shader, runtime shader or active sub-shader gives -1, just like a sub-shader without
// such a pass. The search runs backwards, so with meta passes at 1 and 3 it returns 3.
int32_t FindMetaPass(Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    const ShaderLang::SubShader* subShader = runtime ? runtime->GetActiveSubShader() : nullptr;
    if (!subShader)
        return -1;
    for (int32_t pass = subShader->GetPassCount() - 1; pass >= 0; --pass)
        if (subShader->GetPass(pass).GetLightMode() == ShaderLang::kLightModeMeta)
            return pass;
    return -1;
}

bool RenderGIAlbedo(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances, uint8_t* destination,
                    int32_t halvings, int32_t dilations, uint32_t flags, bool postProcess, const GIChartMap* chartMap)
{
    // The null renderer is a device that draws nothing, so it is refused like a missing one.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        KV_LOG_ERROR("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderAndPostProcess(width, height, instances, destination, halvings, dilations, GIImageKind::kAlbedo,
                                flags, postProcess, chartMap);
}

// Makes no check of its own: without a device RenderGIImage returns false and nothing is logged.
bool RenderGIEmission(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances,
                      uint8_t* destination, int32_t halvings, int32_t dilations, uint32_t flags, bool postProcess,
                      const GIChartMap* chartMap)
{
    return RenderAndPostProcess(width, height, instances, destination, halvings, dilations, GIImageKind::kEmission,
                                flags, postProcess, chartMap);
}

// Reads only from source and writes only to target, so the two must be separate buffers. In place,
// a texel filled early in the scan would count as covered for the next one, and a single call
// would spread colour across the image.
void DilateGIImage(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, const GIChartMap* chartMap)
{
    // A chart map of another size says nothing about these texels.
    const uint32_t* charts =
        chartMap && chartMap->identifiers && chartMap->width == width && chartMap->height == height
            ? chartMap->identifiers
            : nullptr;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* texel = source + index * 4;
            uint8_t* out = target + index * 4;
            // Any alpha above 0 counts as covered, so even faint texels are never blended with
            // their neighbours.
            if (texel[3] != 0)
            {
                std::memcpy(out, texel, 4);
                continue;
            }
            float weighted[3] = {0.0f, 0.0f, 0.0f};
            float weightSum = 0.0f;
            int32_t counted = 0;
            // The 3 x 3 window is clamped to the image, so a corner texel has three neighbours and
            // one on an edge five in images of at least 3 x 3.
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
                {
                    const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
                    const uint8_t* n = source + neighbour * 4;
                    if (neighbour == index || n[3] == 0 || (charts && charts[neighbour] != charts[index]))
                        continue;
                    const float w = float(n[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        weighted[c] += float(n[c]) / 255.0f * w;
                    weightSum += w;
                    ++counted;
                }
            // Past this point weightSum is at least 1 / 255, because each counted neighbour has
            // alpha of 1 or more, so the division below cannot be by zero.
            if (counted == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(weighted[c] / weightSum * 255.0f);
            // Colour is divided by the sum of weights, alpha by the number of neighbours: the
            // result has their plain average alpha.
            out[3] = uint8_t(weightSum / float(counted) * 255.0f);
        }
}

void HalveGIImage(uint8_t* texels, int32_t& width, int32_t& height)
{
    // Integer division drops the odd remainder: 5 x 3 becomes 2 x 1, and a side of 1 becomes 0.
    const int32_t halfWidth = width / 2, halfHeight = height / 2;
    const size_t row = size_t(width) * 4;
    // Each output texel lies at or before the first texel of its block, so in place is safe.
    for (int32_t y = 0; y < halfHeight; ++y)
        for (int32_t x = 0; x < halfWidth; ++x)
        {
            // Blocks are addressed with the old row length and outputs with the new one, so the
            // result is tightly packed. The block of output (1, 0) starts at byte 8 and its texel
            // is written at byte 4.
            const uint8_t* block = texels + size_t(y) * 2 * row + size_t(x) * 8;
            uint8_t* out = texels + (size_t(y) * size_t(halfWidth) + size_t(x)) * 4;
            // The sum is at most 4 * 255 = 1020, which needs the wider type; the shift then rounds
            // down.
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((uint32_t(block[c]) + block[4 + c] + block[row + c] + block[row + 4 + c]) >> 2);
        }
    // Both are changed through their references, so a repeated call continues from the reduced
    // size.
    width = halfWidth;
    height = halfHeight;
}

void PostProcessGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination, int32_t halvings,
                        int32_t dilations, const GIChartMap* chartMap)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // The second buffer starts at zero because dilation leaves a texel without covered neighbours
    // as the target held it; after the first pass such texels are therefore still empty.
    std::vector<uint8_t> first(image, image + bytes), second(bytes, 0);
    // Each pass reaches one texel further. After the swap the newest image is in first again, also
    // when there are no passes at all.
    for (int32_t i = 0; i < dilations; ++i)
    {
        DilateGIImage(first.data(), second.data(), width, height, chartMap);
        std::swap(first, second);
    }
    for (int32_t i = 0; i < halvings; ++i)
        HalveGIImage(first.data(), width, height);
    // Width and height are the reduced ones by now: a 4 x 2 image halved once copies 2 * 1 * 4 = 8
    // bytes.
    std::memcpy(destination, first.data(), size_t(width) * size_t(height) * 4);
}

void ReorderARGBToRGBA(uint8_t* texels, size_t texelCount)
{
    for (size_t i = 0; i < texelCount; ++i)
    {
        uint8_t* texel = texels + i * 4;
        // Kept aside because the shift to the left overwrites the first byte before alpha is
        // written to the last.
        const uint8_t alpha = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = alpha;
    }
}
