/*
 * Keeps the single GI debug view state and draws its texture over the screen, together with the
 * bounds and lightmap layout of the selected renderer or terrain. DrawGIDebugView may first step
 * the selection by timer, then rebuilds the texture if its version has moved, draws the bounds
 * with the current camera matrices and finally the overlay. The overlay sets its own viewport and
 * matrices and puts the previous ones back. Selection follows the order of the scene mapping, and
 * the state must be created before it can be fetched and drawn.
 */
#include "Runtime/GI/KitRuntime/GIDebugView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr uint32_t kDebugMaterialHideFlags = 61;
// Pixels between the screen edge and the texture; the frame reaches one pixel into this margin.
constexpr int32_t kOverlayMargin = 5;
const ColorRGBAf kLayoutColor(0.490196f, 0.690196f, 0.980392f, 0.372549f);
const ColorRGBAf kFrameColor(1.0f, 1.0f, 1.0f, 1.0f);
// Marks a texture shown at its own size, as opposed to the white frame of one fitted to the
// screen.
const ColorRGBAf kOwnSizeFrameColor(0.949020f, 0.721569f, 0.266667f, 1.0f);

// Null until CreateGIDebugViewState and again after DestroyGIDebugViewState, which also destroys
// the texture it holds.
GIDebugViewState* s_State = nullptr;

// A debug shader's material, made on first use and kept; none while the shader is missing.
Material* GetDebugMaterial(const char* shaderName, PPtr<Material>& cache)
{
    if (Material* material = cache.Dereference())
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    // Nothing is cached on failure, so the shader is looked up again on each call until it is
    // found.
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kDebugMaterialHideFlags);
    cache = PPtr<Material>(material);
    return material;
}

Material* GetColorMaterial()
{
    // The static lives in the function so each shader keeps a cache of its own.
    static PPtr<Material> material;
    return GetDebugMaterial("Unlit/Color", material);
}

Material* GetTextureUVMaterial()
{
    static PPtr<Material> material;
    return GetDebugMaterial("Hidden/GIDebug/TextureUV", material);
}

Material* GetLayoutMaterial()
{
    static PPtr<Material> material;
    return GetDebugMaterial("Hidden/GIDebug/UV1sAsPositions", material);
}

// Applies pass 0 and returns the vertex channels it needs. Colours, textures, floats and lightmap
// rectangles must be set before this call, since the draw uses the values in force when the pass
// is applied.
const ChannelAssignments* ApplyFirstPass(Material& material)
{
    Shader* shader = material.GetShader();
    return material.SetPass(0, *GetGlobalPassApplyContext(), shader ? shader->GetActiveSubShaderIndex() : 0);
}

// Writes the same rectangle to both the static and the dynamic vector, so it doesn't matter which
// of them the shader reads. The first two values are scale, the last two offset.
void SetLightmapScaleOffsets(GfxDevice& device, const float st[4])
{
    const Vector4Values value = {st[0], st[1], st[2], st[3]};
    SetBuiltinVector(device, "kolvi_LightmapST", value);
    SetBuiltinVector(device, "kolvi_DynamicLightmapST", value);
}

// The unit quad over the viewport, texture coordinates equal to the corners.
void DrawUnitQuad(GfxDevice& device, const ChannelAssignments* channels)
{
    device.ImmediateBegin(kPrimitiveQuads, channels);
    // The corners go round the square in order, as a quad needs. They fill the viewport only under
    // the 0 to 1 orthographic projection that DrawGIDebugTexture sets.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
    {
        // Must come before the vertex call, which takes up the coordinates current at that moment.
        device.ImmediateTexCoordAll(x, y, 0.0f);
        device.ImmediateVertex(x, y, 0.0f);
    }
    device.ImmediateEnd();
}

void SetViewport(GfxDevice& device, const GfxRect& rect)
{
    device.SetViewport(FlipScreenRectIfNeeded(device, rect));
}

// The lightmap rectangle of the layout: the renderer's (or terrain's) rectangle in its GI system
// from the scene mapping (dynamic), or its own lightmap scale-offset (static, and a dynamic
// layout the mapping does not list).
void LayoutScaleOffset(Object& selected, const Vector4f& own, GIDebugLayout layout, float st[4])
{
    // The object's own rectangle goes in first as the fallback; an entry in the mapping then
    // overwrites all four values.
    st[0] = own.x;
    st[1] = own.y;
    st[2] = own.z;
    st[3] = own.w;
    LightmapSettings* settings = GetLightmapSettings();
    const RealtimeGIRendererInformation* entry =
        layout == GIDebugLayout::kDynamic && settings
            ? settings->GetRealtimeGISceneMapping().FindRendererInformation(selected.GetInstanceID())
            : nullptr;
    if (entry)
        std::copy(std::begin(entry->dynamicLightmapSTInSystem), std::end(entry->dynamicLightmapSTInSystem), st);
}

// The mesh renderer's sub-meshes or the terrain's quad, in wireframe.
void DrawLayout(GfxDevice& device, Object& selected, GIDebugLayout layout)
{
    Material* material = GetLayoutMaterial();
    if (!material)
        return;
    // Lightmap index: 0 is the static lightmap, 1 the dynamic one.
    const int32_t which = layout == GIDebugLayout::kStatic ? 0 : 1;
    auto* meshRenderer = dynamic_cast<MeshRenderer*>(&selected);
    ITerrainManager* terrains = GetITerrainManager();
    // Without the terrain module terrain stays null, and so does mesh. Past the check on mesh,
    // terrains can therefore be used whenever there is no mesh renderer.
    Object* terrain = !meshRenderer && terrains ? FindTerrainByInstanceID(selected.GetInstanceID()) : nullptr;
    Mesh* mesh = meshRenderer ? meshRenderer->GetSharedMesh() : terrain ? terrains->GetQuadMesh(*terrain) : nullptr;
    if (!mesh)
        return;
    material->SetColor(PropertyNameToId("_Color"), kLayoutColor);
    material->SetFloat(PropertyNameToId("_StaticUV1"), layout == GIDebugLayout::kStatic ? 1.0f : 0.0f);
    float st[4];
    LayoutScaleOffset(selected,
                      meshRenderer ? meshRenderer->GetLightmapTilingOffset(which)
                                   : terrains->GetTerrainLightmapST(*terrain, which),
                      layout, st);
    SetLightmapScaleOffsets(device, st);
    // Device state that outlives this function; there is no return before it is switched off again
    // below.
    device.SetWireframe(true);
    // A mesh renderer draws one sub-mesh per material slot, a terrain its single quad.
    const int32_t drawCount = meshRenderer ? meshRenderer->GetMaterialCount() : 1;
    for (int32_t slot = 0; slot < drawCount; ++slot)
        if (const ChannelAssignments* channels = ApplyFirstPass(*material))
            DrawMesh(*channels, *mesh, meshRenderer ? meshRenderer->GetSubsetIndex(slot) : 0,
                     meshRenderer ? meshRenderer->GetAdditionalVertexStreams() : nullptr);
    device.SetWireframe(false);
}

// The GI renderers in the scene mapping's order; a terrain split into chunks once, by the first
// renderer of its first system.
struct GIDebugEntry
{
    int32_t renderer;
    Hash128 systemHash;
};

std::vector<GIDebugEntry> CollectGIDebugEntries()
{
    std::vector<GIDebugEntry> entries;
    LightmapSettings* settings = GetLightmapSettings();
    if (!settings)
        return entries;
    const RealtimeGISceneMapping& mapping = settings->GetRealtimeGISceneMapping();
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const RealtimeGIRendererInformation& record = mapping.m_Renderers[i];
        int32_t firstSystem = 0, chunksX = 0, chunksY = 0;
        // The comparison is by address, so record has to stay a reference into m_Renderers: a copy
        // would never match, and every chunked terrain would drop out of the list.
        if (mapping.GetTerrainChunks(record.renderer, firstSystem, chunksX, chunksY) &&
            mapping.GetRendererInformationForSystem(firstSystem) != &record)
            continue;
        // A renderer without a valid system has no hash to show and is left out.
        if (record.systemId < 0 || size_t(record.systemId) >= mapping.m_Systems.size())
            continue;
        entries.push_back({record.renderer, mapping.m_Systems[size_t(record.systemId)].inputSystemHash});
    }
    return entries;
}

// Rebuilds the texture when the version differs. As the version includes system and kind, a new
// selection or texture type triggers this as well as new data does.
void RefreshTexture(GIDebugViewState& state, GIKitRuntimeManager& manager)
{
    const Hash128 version = manager.GetDebugTextureVersion(state.systemHash, state.textureType);
    // While there is no texture the build is tried again on every call, even if the version is
    // unchanged.
    if (version == state.textureVersion && state.texture)
        return;
    if (state.texture)
        Object::DestroySingle(state.texture);
    // May give null. The old texture is already destroyed by then, so the assignment also clears
    // the stale pointer.
    state.texture = manager.CreateDebugTexture(state.systemHash, state.textureType);
    state.textureVersion = version;
}
} // namespace

GIDebugViewState* GetGIDebugViewState()
{
    return s_State;
}

bool HasGIDebugViewState()
{
    return s_State != nullptr;
}

void CreateGIDebugViewState()
{
    if (s_State)
        return;
    // Raw memory plus placement new, which is why DestroyGIDebugViewState runs the destructor by
    // hand and frees with the same memory label instead of using delete.
    void* memory = KV_MALLOC_ALIGNED(kMemGI, sizeof(GIDebugViewState), 16);
    s_State = new (memory) GIDebugViewState();
}

void DestroyGIDebugViewState()
{
    if (!s_State)
        return;
    if (s_State->texture)
        Object::DestroySingle(s_State->texture);
    s_State->~GIDebugViewState();
    KV_FREE(kMemGI, s_State);
    // Lets HasGIDebugViewState report the absence and CreateGIDebugViewState start afresh.
    s_State = nullptr;
}

// Moves index by step and wraps round at both ends. An empty list leaves index unchanged, which
// also avoids a modulo by zero.
int32_t StepGIDebugSelection(int32_t index, int32_t step, int32_t count)
{
    if (count <= 0)
        return index;
    // The remainder is smaller than count in either direction, so a single wrap below is enough
    // for an index in range. With count 5, index 1 and step -7 the remainder is -2, giving -1 and
    // then 4.
    index += step % count;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    // Catches an index left over from a longer list: 12 with count 5 and step 1 becomes 13, then 8
    // after the wrap, and is clamped to 4.
    return std::clamp(index, 0, count - 1);
}

// Collects the entries anew on each call, so changes in the mapping are picked up. The texture is
// not touched here; RefreshTexture notices the new system by its version.
void SelectGIDebugSystem(GIDebugViewState& state, int32_t step)
{
    const std::vector<GIDebugEntry> entries = CollectGIDebugEntries();
    if (entries.empty())
        return;
    // Stored even when the entry names no renderer, so the next step moves on past it while the
    // old selection stays.
    state.index = StepGIDebugSelection(state.index, step, int32_t(entries.size()));
    const GIDebugEntry& entry = entries[size_t(state.index)];
    if (entry.renderer != 0)
    {
        state.renderer = entry.renderer;
        state.systemHash = entry.systemHash;
    }
}

void DrawGIDebugView(GIDebugViewState& state, GIKitRuntimeManager* manager, int32_t screenWidth,
                     int32_t screenHeight)
{
    // The player is always in play mode; the overlay needs the runtime.
    if (!manager)
        return;
    if (state.autoCycle && !state.paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > state.nextStepTime)
        {
            // Counted from now and not from the missed deadline, so a long pause leads to one step
            // instead of a burst of them.
            state.nextStepTime = now + double(state.interval);
            SelectGIDebugSystem(state, 1);
        }
    }
    // The selection is kept as an instance ID and looked up each time, so a renderer destroyed in
    // the meantime simply ends the drawing here.
    Object* selected = FindObjectByInstanceID(state.renderer);
    if (!selected)
        return;
    RefreshTexture(state, *manager);
    if (!state.texture)
        return;
    // The view's filter mode applies to this draw alone; the texture itself lives on across draws,
    // so its own mode is put back at the end.
    const int32_t savedFilterMode = state.texture->GetFilterMode();
    state.texture->SetFilterMode(state.filterMode);
    if (selected->GetClassID() == MeshRenderer::kClassID)
    {
        AABB bounds;
        static_cast<MeshRenderer*>(selected)->GetWorldAABB(bounds);
        // Has to precede the overlay, or its lines would be drawn over the debug texture.
        DrawGIDebugBounds(bounds);
    }
    else if (ITerrainManager* terrains = selected->GetClassID() == kClassID_Terrain ? GetITerrainManager() : nullptr)
        DrawGIDebugBounds(terrains->GetTerrainBoundsForGI(*selected));
    DrawGIDebugTexture(*state.texture, GIDebugLayout::kDynamic, selected, state.textureType, 1.0f, screenWidth,
                       screenHeight);
    state.texture->SetFilterMode(savedFilterMode);
}

// Returns the frame and, one pixel inside it, the texture rectangle. On a 1920 x 1080 screen at
// scale 1 the room is 1910 x 1070, so a square texture becomes 1070 x 1070 at (5, 5), with a frame
// of 1072 x 1072 at (4, 4). A scale of zero or less keeps the texture's own size.
GIDebugOverlayRects ComputeGIDebugOverlayRects(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth,
                                               int32_t textureHeight, float scale)
{
    int32_t width = textureWidth, height = textureHeight;
    if (scale > 0.0f && textureWidth > 0 && textureHeight > 0)
    {
        const int32_t fitWidth = int32_t((float(screenWidth - 2 * kOverlayMargin) + 0.5f) * scale);
        const int32_t fitHeight = int32_t((float(screenHeight - 2 * kOverlayMargin) + 0.5f) * scale);
        const float aspect = float(textureHeight) / float(textureWidth);
        height = std::min(int32_t(float(fitWidth) * aspect), fitHeight);
        // Derived from the height after its limit was applied, so the proportions hold even when
        // the screen height is what bounds the picture.
        width = int32_t(float(height) / aspect);
    }
    return {{kOverlayMargin - 1, kOverlayMargin - 1, width + 2, height + 2},
            {kOverlayMargin, kOverlayMargin, width, height}};
}

// Draws a filled frame, the texture over it so that a one-pixel border remains, and then the
// layout in wireframe. The layout is left out when selected is null or the texture is shown at its
// own size.
void DrawGIDebugTexture(Texture2D& texture, GIDebugLayout layout, Object* selected, int32_t textureType, float scale,
                        int32_t screenWidth, int32_t screenHeight)
{
    GfxDevice& device = GetGfxDevice();
    const GfxRect savedViewport = device.GetViewport();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const auto restore = [&] {
        // Goes to the device directly, as this rectangle was read back from it; passing it through
        // SetViewport above could flip it a second time.
        device.SetViewport(savedViewport);
        device.SetWorldMatrix(savedWorld);
        device.SetViewMatrix(savedView);
        device.SetProjectionMatrix(savedProjection);
    };
    Material* frame = GetColorMaterial();
    // Even this early exit restores the state, so both ways out behave alike.
    if (!frame)
        return restore();
    const GIDebugOverlayRects rects = ComputeGIDebugOverlayRects(
        screenWidth, screenHeight, texture.GetDataWidth(), texture.GetDataHeight(), scale);
    Matrix4x4f projection;
    // Maps 0 to 1 onto the whole viewport, so moving the viewport is enough to place each quad.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    SetViewport(device, rects.frame);
    frame->SetColor(PropertyNameToId("_Color"), scale > 0.0f ? kFrameColor : kOwnSizeFrameColor);
    DrawUnitQuad(device, ApplyFirstPass(*frame));

    Material* textured = GetTextureUVMaterial();
    if (textured)
    {
        // Emission is RGBM of range 97, irradiance and the directional lightmap of range 5.
        const bool gamma = GetActiveColorSpace() != 1;
        // Types not handled below, such as albedo, keep -1 as their decode value and are not
        // converted.
        float decode = -1.0f, convertToLinear = 0.0f;
        if (textureType == kGIDebugEmission || textureType == kGIDebugIrradiance)
        {
            decode = textureType == kGIDebugEmission ? 97.0f : 5.0f;
            convertToLinear = gamma ? 1.0f : 0.0f;
        }
        else if (textureType == 5)
            decode = 5.0f;
        SetViewport(device, rects.texture);
        textured->SetTexture(PropertyNameToId("_MainTex"), &texture);
        // Types 5 and 6 are sampled with the static lightmap coordinates, the others with the
        // dynamic ones.
        textured->SetFloat(PropertyNameToId("_StaticUV1"), textureType == 5 || textureType == 6 ? 1.0f : 0.0f);
        textured->SetColor(PropertyNameToId("_Decode_HDR"), ColorRGBAf(decode, 1.0f, 0.0f, 0.0f));
        textured->SetFloat(PropertyNameToId("_ConvertToLinearSpace"), convertToLinear);
        // Scale 1 and offset 0 show the whole texture. DrawLayout later replaces these with the
        // selected object's rectangle.
        const float unit[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        SetLightmapScaleOffsets(device, unit);
        DrawUnitQuad(device, ApplyFirstPass(*textured));
        // Relies on the texture's viewport still being set, so that the wireframe falls on the
        // texels it refers to.
        if (scale > 0.0f && selected)
            DrawLayout(device, *selected, layout);
    }
    restore();
}

// Draws a wire box with the view and projection currently set on the device; just the world matrix
// is replaced, because the corners are already in world space.
void DrawGIDebugBounds(const AABB& bounds)
{
    Material* material = GetColorMaterial();
    if (!material)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The box and the overlay frame share this material, so each has to set the colour before its
    // own draw.
    material->SetColor(PropertyNameToId("_Color"), kLayoutColor);
    // One percent larger than the bounds, so an extent of 10 becomes 10.1 and the lines don't
    // coincide with surfaces lying on the box.
    const Vector3f low = bounds.m_Center - bounds.m_Extent * 1.01f;
    const Vector3f high = bounds.m_Center + bounds.m_Extent * 1.01f;
    const auto corner = [&](int32_t k) {
        // Bits 0, 1 and 2 of k choose the high side in x, y and z. Corner 5 is high in x and z and
        // low in y, and the two ends of each edge in the table below differ in exactly one bit.
        return Vector3f(k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z);
    };
    // Bottom face, top face, then the vertical edges.
    constexpr int32_t kEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7},
                                       {7, 6}, {6, 2}, {0, 2}, {1, 3}, {5, 7}, {4, 6}};
    // The line list takes two vertices per edge, 24 in all for the 12 edges.
    device.ImmediateBegin(kPrimitiveLines, ApplyFirstPass(*material));
    for (const auto& edge : kEdges)
        for (const int32_t k : edge)
        {
            const Vector3f p = corner(k);
            device.ImmediateVertex(p.x, p.y, p.z);
        }
    device.ImmediateEnd();
    device.SetWorldMatrix(savedWorld);
}
