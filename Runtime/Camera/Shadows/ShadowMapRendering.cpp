/*
 * Draws one light's shadow map into a temporary texture. RenderShadowMapTexture obtains the
 * texture, waits for the set-up fence and gives RenderShadowMapOnDevice to the device, which
 * chooses the point, directional or spot path by light type. Each path publishes the light's
 * built-in vectors, clears, runs the light's before event, loads matrices and calls
 * DrawShadowCasterSlice. That function reads the shadow bias back from the device, so the bias has
 * to be set before the call. The header carries the shared state, including its own copy of the
 * pass context.
 */
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/Shadows/ShadowCasterSort.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace shadowmaprendering
{
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kFilterBilinear = 1;
constexpr int32_t kSoftShadows = 2;
constexpr int32_t kCasterCullOff = 0;
// As a forced cull mode, -1 leaves the pass's own culling in force, while 0 above turns culling
// off.
constexpr int32_t kCasterNoCullOverride = -1;

struct LightVectors
{
    int32_t positionRange = 0;
    int32_t worldSpaceLightPos = 0;
    int32_t shadowBias = 0;

    LightVectors()
    {
        InitializeBuiltinShaderParamNames();
        FindBuiltinVector("_LightPositionRange", positionRange);
        FindBuiltinVector("_WorldSpaceLightPos0", worldSpaceLightPos);
        FindBuiltinVector("kolvi_LightShadowBias", shadowBias);
    }
};

const LightVectors& Vectors()
{
    // Built on the first call and kept afterwards, so the names are looked up once; C++ guarantees
    // that concurrent first calls construct it only once.
    static const LightVectors vectors;
    return vectors;
}

void SetVector(GfxDevice& device, int32_t index, const Vector4f& value)
{
    device.GetBuiltinValues().vectors[index] = {value.x, value.y, value.z, value.w};
}

Vector4f GetVector(GfxDevice& device, int32_t index)
{
    const auto& v = device.GetBuiltinValues().vectors[index];
    return Vector4f(v.x, v.y, v.z, v.w);
}

// Clears to white (the farthest depth), depth 1, stencil 0.
void ClearTarget(GfxDevice& device)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
}

// A header without a light runs no command buffers. The buffers receive the same context that the
// slices are drawn with.
void RunLightEvent(ShadowMapJobHeader& header, int32_t event)
{
    if (header.light)
        header.light->m_CommandBuffers.ExecuteEvent(event, header.context);
}

// The clip planes are refreshed last, once both new matrices are in place.
void LoadView(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes(device);
}

// Point and spot maps carry a depth bias in x only; z, the normal bias, stays 0. A header bias of
// 0.05 gives x = 0.1 where the device doubles it, otherwise 0.05.
Vector4f LocalLightBias(const ShadowMapJobHeader& header)
{
    const float bias = GetGraphicsCaps().doublesShadowBias ? header.bias * 2.0f : header.bias;
    return Vector4f(bias, 0.0f, 0.0f, 0.0f);
}

void RenderPointFaces(GfxDevice& device, ShadowMapJobHeader& header)
{
    const LightVectors& vectors = Vectors();
    const Vector3f& position = header.lightPosition;
    // w holds the inverse range, so a range of 10 stores 0.1; a range of zero would divide by
    // zero.
    SetVector(device, vectors.positionRange, Vector4f(position.x, position.y, position.z, 1.0f / header.lightRange));
    // w = 1 marks a position. The directional path writes the light's direction with w = 0 into
    // the same vector.
    SetVector(device, vectors.worldSpaceLightPos, Vector4f(position.x, position.y, position.z, 1.0f));
    SetVector(device, vectors.shadowBias, LocalLightBias(header));
    for (int32_t face = 0; face < ShadowMapJobHeader::kCubeFaceCount; ++face)
    {
        RenderTexture::SetActive(header.texture, 0, face);
        ClearTarget(device);
        // The event belongs to the whole map, so it runs once. It waits until the first face is
        // active and cleared, otherwise the clear would wipe whatever the buffers drew there.
        if (face == 0)
            RunLightEvent(header, kLightEventBeforeShadowMap);
        // Loaded after the event, so matrices left behind by a command buffer do not reach the
        // casters.
        LoadView(device, header.faceProjections[face], header.faceViews[face]);
        Plane planes[kFrustumPlaneCount];
        ExtractProjectionPlanes(header.faceProjections[face] * header.faceViews[face], planes);
        // Only the four side planes: every caster of the light's reach lies before the near plane.
        for (ShadowCasterRecord& caster : header.casters)
            caster.cascadeMask = IntersectAABBPlaneBounds(*caster.worldBounds, planes, 4) ? 1 : 0;
        // The loop above has just rewritten every caster's mask for this face, which is why each
        // face draws slice 0. A box crossing the edge between two faces passes both tests and is
        // drawn in both.
        DrawShadowCasterSlice(0, header, header.context);
    }
}

void RenderDirectionalCascades(GfxDevice& device, ShadowMapJobHeader& header)
{
    const Vector3f& forward = header.lightForward;
    SetVector(device, Vectors().worldSpaceLightPos, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    RenderTexture::SetActive(header.texture);
    ClearTarget(device);
    RunLightEvent(header, kLightEventBeforeShadowMap);
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    // Decides the 2.5 times normal bias in DirectionalShadowBias. All four conditions must hold; a
    // soft light without screen-space shadows keeps the plain normal bias.
    const bool softScreenSpace = header.shadowType == kSoftShadows && environment.caps.shaderLevel >= 30 &&
                                 environment.useScreenSpaceShadows && SoftShadowsActive(environment);
    int32_t slice = 0;
    for (int32_t row = 0; row < header.rows; ++row)
        for (int32_t column = 0; column < header.columns; ++column, ++slice)
        {
            // The slice number advances in the loop header, so skipping keeps tiles and slices in
            // step: with two columns, row 1 column 0 is slice 2. With three cascades in a 2 by 2
            // layout, slice 3 is skipped and its tile keeps the cleared depth.
            if (slice >= header.cascadeCount || !header.slices[slice].enabled)
                continue;
            const CascadeSlice& cascade = header.slices[slice];
            LoadView(device, cascade.projection, cascade.worldToLight);
            // Read after LoadView, so the entry belongs to this cascade's projection and not to
            // the previous one's.
            const float zScale = device.GetDeviceProjectionMatrix().Get(2, 2);
            SetVector(device, Vectors().shadowBias, DirectionalShadowBias(header, slice, zScale, softScreenSpace));
            device.SetViewport(ShadowCascadeViewport(header, row, column));
            DrawShadowCasterSlice(slice, header, header.context);
        }
}

void RenderSpot(GfxDevice& device, ShadowMapJobHeader& header)
{
    const Vector3f& position = header.lightPosition;
    SetVector(device, Vectors().worldSpaceLightPos, Vector4f(position.x, position.y, position.z, 1.0f));
    RenderTexture::SetActive(header.texture);
    ClearTarget(device);
    RunLightEvent(header, kLightEventBeforeShadowMap);
    LoadView(device, header.spotProjection, header.spotView);
    SetVector(device, Vectors().shadowBias, LocalLightBias(header));
    // The spot map has a single view, so it uses bit 0 of the caster masks, which is also the
    // records' default mask of 1.
    DrawShadowCasterSlice(0, header, header.context);
}

// What a caster's draw takes from its node: the renderer's own values when it still has one.
struct CasterState
{
    int32_t stateInteger = 0;
    bool twoSided = false;
    uint32_t rendererType = 0;
};

// The node's propertyBlockValue is read as the state integer and its batchKey as the renderer
// type. The values are matched by position, so reordering CasterState's fields would mix them up.
CasterState StateOf(const RenderNode& node)
{
    return CasterState{node.propertyBlockValue, (node.flags & kRenderNodeTwoSidedShadows) != 0, node.batchKey};
}

bool ZeroesNormalBias(uint32_t rendererType)
{
    // Particle, line, trail and billboard-like renderers have no usable normals.
    return rendererType >= 5 && rendererType <= 8;
}
} // namespace shadowmaprendering

GfxRect ShadowCascadeViewport(const ShadowMapJobHeader& header, int32_t row, int32_t column)
{
    const int32_t x = column * header.tileWidth;
    const int32_t y = row * header.tileHeight;
    // A single 1024 by 1024 tile gives a viewport at (1, 1) of 1022 by 1022, leaving a one-texel
    // rim that keeps the cleared, farthest depth.
    if (header.cascadeCount == 1)
        return GfxRect{x + 1, y + 1, header.tileWidth - 2, header.tileHeight - 2};
    return GfxRect{x, y, header.tileWidth, header.tileHeight};
}

Vector4f DirectionalShadowBias(const ShadowMapJobHeader& header, int32_t slice, float projectionZScale,
                               bool softScreenSpace)
{
    const CascadeSlice& cascade = header.slices[slice];
    const float normalBias = softScreenSpace ? header.normalBias * 2.5f : header.normalBias;
    // With bias 0.05 and a z entry of -0.02, x is 0.001. With normal bias 0.4, soft screen-space
    // shadows and texels of 0.02 and 0.03, z is 0.4 * 2.5 * 0.03 = 0.03. Taking the larger texel
    // covers the coarser axis.
    return Vector4f(-header.bias * projectionZScale, 1.0f,
                    normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f);
}

// Expects the target, view, projection and bias vector to be set by the caller. The view and world
// matrices are put back as they were, but the depth bias and forced culling return to fixed
// defaults, not to earlier values. A slice without items returns before any of that state is
// touched.
void DrawShadowCasterSlice(int32_t slice, ShadowMapJobHeader& header, PassApplyContext& passContext)
{
    using namespace shadowmaprendering;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    // Indexed by node, not by caster; the loop fills every element, so the uninitialized resize is
    // enough.
    dynamic_array<uint8_t> nodeFlags(kMemTempAlloc);
    nodeFlags.resize_uninitialized(header.nodes.GetNodeCount());
    for (size_t n = 0; n < nodeFlags.size(); ++n)
        nodeFlags[n] = header.nodes.GetNode(n).flags;
    // Sized by all the header's draws, because the slice's own share is known only after
    // gathering.
    ShadowCasterItemBuffer buffer(header.draws.size());
    ShadowCasterSortItem* items = buffer.Items();
    const size_t count = GatherShadowCasterSliceItems(slice, header, nullptr, nodeFlags.data(), items);
    SortShadowCasterItems(items, count, GetJobQueue());
    device.AddShadowCasterStats(int32_t(count));
    if (count == 0)
        return;

    device.SetGlobalDepthBias(1.0f, 1.0f);
    SetLODFadeState(device, passContext.keywords, 0.0f);
    RenderStateKey stateCache;
    BatchRenderer batch(&stateCache);
    batch.SetRenderNodeQueue(&header.nodes);
    const int32_t biasIndex = Vectors().shadowBias;
    // Keeps the slice's bias so that it can be put back after a renderer type that zeroes the
    // normal part.
    const Vector4f bias = GetVector(device, biasIndex);
    int32_t cullMode = kCasterNoCullOverride;
    device.SetForceCullMode(cullMode);

    const ChannelAssignments* channels = nullptr;
    const ShadowCasterSortItem* previous = nullptr;
    CasterState previousState;
    float previousFade = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const ShadowCasterSortItem& item = items[i];
        const ShadowCasterRecord& caster = header.casters[size_t(item.casterIndex)];
        const ShadowDrawRecord& draw = header.draws[size_t(item.drawIndex)];
        const RenderNode& node = header.nodes.GetNode(size_t(caster.nodeIndex));
        const CasterState state = StateOf(node);
        const float fade = caster.lodFade;
        // The first item has no predecessor and therefore takes the set-up branch, which gives
        // channels its first value.
        if (previous && !ShadowCasterNeedsNewPassState(*previous, previousState.stateInteger, previousFade, item,
                                                       state.stateInteger, fade))
        {
            // The pass state is shared here, but the shader may still forbid merging. Mode 1
            // flushes before each draw; mode 2 does so only while fading, so a fade of 0.5 splits
            // the batch and a fade of 0 lets it grow.
            const int32_t fadeMode = draw.shader->GetRuntimeShader()->GetDisableBatching();
            if (fadeMode == 1 || (fadeMode == 2 && fade != 0.0f))
                batch.Flush();
        }
        else
        {
            // Draws already collected belong to the old pass state, so they must go out before
            // anything below changes it.
            batch.Flush();
            SetLODFadeState(device, passContext.keywords, fade);
            const int32_t wantedCull = state.twoSided ? kCasterCullOff : kCasterNoCullOverride;
            if (wantedCull != cullMode)
            {
                cullMode = wantedCull;
                device.SetForceCullMode(cullMode);
            }
            // The normal bias is zero only while the pass is applied; the saved vector returns
            // straight after, so the next run starts from the slice's own bias.
            if (ZeroesNormalBias(state.rendererType))
                SetVector(device, biasIndex, Vector4f(bias.x, bias.y, 0.0f, bias.w));
            int32_t passIndex = -1;
            ShaderLang::Pass* pass = draw.shader->GetShadowCasterPass(draw.subShaderIndex, passIndex);
            // A shader without a shadow-caster pass leaves channels null, and the whole run is
            // then skipped at the end of the loop body.
            channels = pass ? ApplyMaterialPass(*pass, *draw.materialData, passContext, *draw.shader) : nullptr;
            if (ZeroesNormalBias(state.rendererType))
                SetVector(device, biasIndex, bias);
            // Updated only here, so later items are compared with the one that opened the run,
            // whose state is actually applied, and not with their direct neighbour.
            previous = &item;
            previousState = state;
            previousFade = fade;
        }
        if (channels)
            batch.AddRenderNode(caster.nodeIndex, draw.subMeshIndex, *channels);
    }
    // No later set-up flushes the last run, and it has to be drawn before the matrices, depth bias
    // and culling are reset.
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(kCasterNoCullOverride);
}

void RenderShadowMapOnDevice(void* argument)
{
    using namespace shadowmaprendering;
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(argument);
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    // Wireframe would write depth only along triangle edges and leave holes in the shadows.
    device.SetWireframe(false);
    const bool invertCulling = device.GetInvertCulling();
    device.SetInvertCulling(header.cube);
    switch (header.lightType)
    {
    case kLightPoint:
        RenderPointFaces(device, header);
        break;
    case kLightDirectional:
        RenderDirectionalCascades(device, header);
        break;
    case kLightSpot:
        RenderSpot(device, header);
        break;
    default:
        break;
    }
    device.SetInvertCulling(invertCulling);
    RunLightEvent(header, kLightEventAfterShadowMap);
    // The nodes keep the casters' material data alive for drawing, so they are emptied only after
    // the last slice. The caster records still index them, so the header serves for one drawing.
    header.nodes.Cleanup();
    device.SetWireframe(wireframe);
}

RenderTexture* RenderShadowMapTexture(ShadowMapJobHeader& header, PassApplyContext& passContext)
{
    using namespace shadowmaprendering;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    const int32_t instanceID = pool->GetTemporary(header.width, header.height, RenderTexture::kDepthFormat16,
                                                  header.format, header.cube ? kTemporaryCubeMap : 0u, 0, 1);
    RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
    if (!texture)
        return nullptr;
    texture->SetName("Shadowmap");
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    const bool filtered = header.format == kShadowMapFormatShadowMap &&
                          (environment.useScreenSpaceShadows || header.shadowType == kSoftShadows);
    texture->SetFilterMode(filtered ? kFilterBilinear : kFilterPoint);
    texture->ApplySettings();
    // A texture reused from the pool may already exist on the device; Create runs only when it
    // does not.
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTemporary(instanceID);
        return nullptr;
    }
    header.texture = texture;
    // Drawing changes keywords, for example for LOD fades. Those changes stay in the header's
    // copy, and only the global sheet is copied back below.
    header.context.CopyFrom(passContext);
    // The set-up job writes the matrices, slices and caster masks that the drawing reads, and the
    // point path rewrites the masks, so the job must be finished first.
    SyncFence(header.setupFence);
    GetGfxDevice().ExecuteAsync(&RenderShadowMapOnDevice, &header, &header.setupFence);
    passContext.globalSheet.CopyFrom(header.context.globalSheet);
    // The texture is still lent out; it returns to the pool through ReleaseTemporaryTexture, or
    // through ShadowMapCache::Clear once it is stored there.
    return texture;
}

// The target comes from the camera, the rest from the device's current state. Construct this
// before drawing a shadow map, because the map's drawing leaves its own target, viewport and
// projection set.
CameraDrawState::CameraDrawState(const Camera& camera)
    : target(camera.GetCurrentTargetTexture()), viewport(GetGfxDevice().GetViewport()),
      projection(GetGfxDevice().GetProjectionMatrix()), view(GetGfxDevice().GetViewMatrix())
{
}

void CameraDrawState::Restore() const
{
    GfxDevice& device = GetGfxDevice();
    // The target comes first so that the kept viewport has the last word, and the clip planes
    // follow the matrices they depend on.
    RenderTexture::SetActive(target);
    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes(device);
}

void ReleaseTemporaryTexture(RenderTexture*& texture)
{
    if (texture)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTemporary(texture->GetInstanceID());
    // Cleared even when there is no pool, so a second call with the same variable cannot release
    // the texture twice.
    texture = nullptr;
}
