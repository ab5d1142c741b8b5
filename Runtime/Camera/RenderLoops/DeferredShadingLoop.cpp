/*
 * Draws a camera's opaque objects either with full G-buffer shading (RenderDeferredShading) or
 * with a light pre-pass that draws the geometry again after lighting (RenderLightPrepass). Both
 * sort through StartBasePass, draw with DrawGBufferObjects, publish depth and receiver bounds,
 * start the shadow maps, light the screen and finish on the camera's target. Objects whose shader
 * has no sub-shader for the path move to forwardObjects; when a required target cannot be made,
 * the whole list goes there before anything is drawn. Temporaries are kept in the loop's texture
 * slots, and the global property sheet carries textures and fade values between steps. The camera
 * target's depth and stencil, written by the base pass, must survive until the lights have used
 * them.
 */
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredReflectionPass.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSort.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/Shadows/LightShadowPreparation.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
constexpr int32_t kGBufferReadWriteLinear = 1;
constexpr int32_t kGBufferCount = 4;
// G-buffer target i is registered in slot 10 + i, so an LDR camera fills slots 10 to 13 and an HDR
// camera only 10 to 12.
constexpr int32_t kFirstGBufferSlot = 10;
// With these clear flags the camera builds on what was drawn before it, so depth has to be loaded
// and only the temporaries' colour may be cleared.
constexpr uint32_t kClearFlagsNothing = 4;
constexpr int32_t kGBufferFilterPoint = 0;

// By instance identifier: a material destroyed with the objects it was made among is made again.
// Emptied with the camera class, as another object model's identifiers name other objects.
int32_t g_DeferredMaterial = 0;
int32_t g_ReflectionsMaterial = 0;
int32_t g_LegacyMaterial = 0;
constexpr int32_t kBasePassDepthSlot = 6;
constexpr int32_t kNormalsSpecSlot = 7;
constexpr int32_t kColorFormatDepth = 1;
constexpr int32_t kPrepassLightSlot = 8;
// The fake buffer holds one cleared colour, so any sample of it reads the same value and a tiny
// size is enough.
constexpr int32_t kFakeLightBufferSize = 16;
int32_t g_CombineMaterial = 0;
constexpr int32_t kDepthNormalsSlot = 4;
// The value 2 in the camera's depth texture mode; the value 1, tested elsewhere with & 1, asks for
// the plain depth texture.
constexpr int32_t kDepthNormalsModeBit = 1 << 1;
// Limits WarnDeferredTargetFailed to one message, as a target that fails once is likely to fail on
// every render. ResetDeferredShadingMaterial arms it again.
bool g_WarnedTargetFailed = false;

// Looked up for each render: the property name table is made again with each object model.
struct DeferredNames
{
    int32_t ambient = PropertyNameToId("kolvi_Ambient");
    int32_t lightmapFade = PropertyNameToId("kolvi_LightmapFade");
    int32_t depth = PropertyNameToId("_CameraDepthTexture");
    int32_t lastDepth = PropertyNameToId("_LastCameraDepthTexture");
    // The index here matches GBuffer::targets, as RenderDeferredShading publishes both arrays in
    // one loop.
    int32_t gbuffers[kGBufferCount] = {PropertyNameToId("_CameraGBufferTexture0"), PropertyNameToId("_CameraGBufferTexture1"),
                                       PropertyNameToId("_CameraGBufferTexture2"), PropertyNameToId("_CameraGBufferTexture3")};
    int32_t lightBuffer = PropertyNameToId("_LightBuffer");
    int32_t stencilNonBackground = PropertyNameToId("_StencilNonBackground");
};


// Converts one ambient channel to linear space, letting it exceed 1. Values below 1 use the
// regular gamma curve and values above it a plain 2.2 power, so 2.0 becomes about 4.59; exactly 1
// is returned untouched so that it stays exact.
float LinearChannel(float value)
{
    if (value > 1.0f)
        return std::pow(value, 2.2f);
    return value == 1.0f ? 1.0f : GammaToLinearSpace(value);
}

// Publishes the sky's ambient colour for the base pass shaders, or black with zero alpha when
// there are no render settings. In linear colour space the three colour channels are converted,
// while alpha passes through as it is.
void SetAmbient(PassApplyContext& context, const DeferredNames& names)
{
    const RenderSettings* settings = GetRenderSettings();
    ColorRGBAf ambient = settings ? settings->GetAmbientSkyColorScaled() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (GetActiveColorSpace() == 1)
        ambient = ColorRGBAf(LinearChannel(ambient.r), LinearChannel(ambient.g), LinearChannel(ambient.b), ambient.a);
    context.globalSheet.SetVector(names.ambient, {ambient.r, ambient.g, ambient.b, ambient.a});
}

// The state one base pass gathers. Full deferred shading uses all of it; the light pre-pass leaves
// the targets null and only needs the receiver bounds and flag.
struct GBuffer
{
    // Borrowed pointers: the temporaries belong to the pool and are tracked in the loop's slots,
    // and under HDR the last entry is the camera's own target.
    RenderTexture* targets[kGBufferCount] = {};
    // Empty while every component of the minimum is +infinity.
    Vector3f receiverMin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity()};
    // Starts at -infinity, so that the first box replaces both corners. It is initialised from
    // receiverMin and must therefore stay declared after it.
    Vector3f receiverMax = -receiverMin;
    // Set when an object that receives shadows could not be drawn deferred; the light pass is
    // told, because such an object still needs the shadows later.
    bool forwardReceivers = false;

    // Widens the bounds to take in one more box. From empty, a box (-1,0,2) to (1,3,4) is taken as
    // it is; adding (0,-2,3) to (5,1,3.5) then gives (-1,-2,2) to (5,3,4).
    void GrowReceiverBounds(const AABB& bounds)
    {
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        receiverMin = Vector3f(std::min(receiverMin.x, low.x), std::min(receiverMin.y, low.y), std::min(receiverMin.z, low.z));
        receiverMax = Vector3f(std::max(receiverMax.x, high.x), std::max(receiverMax.y, high.y), std::max(receiverMax.z, high.z));
    }
};

// A loop texture given back to the pool before the loop ends, its slot emptied; a texture not
// yet in its slot is named by `texture`.
void ReleaseLoopTexture(RenderLoop& loop, int32_t slot, RenderTexture* texture = nullptr)
{
    if (!texture)
        texture = GetLoopTexture(loop, slot);
    // The slot is emptied before the release, so the loop no longer names a texture that the pool
    // may hand out again.
    SetLoopTexture(loop, slot, nullptr);
    // With neither an argument nor a texture in the slot there is nothing to give back; the
    // pre-pass relies on this when it made no light buffer.
    if (texture)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTemporary(texture->GetInstanceID());
}

// Takes the G-buffer temporaries (three for HDR, whose fourth is the camera's target) and
// registers them; on a failure gives back what it took and warns.
bool CreateGBuffer(RenderLoop& loop, RenderTexture& cameraTarget, bool hdr, GBuffer& gbuffer)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The last two targets get 10 bits per colour channel where the device can render to that
    // format, leaving 2 bits of alpha; otherwise they fall back to 8 bits per channel.
    const int32_t wide = caps.renderTextureFormatSupported[kDeferredFormatARGB2101010] ? kDeferredFormatARGB2101010 : kDeferredFormatARGB32;
    const int32_t formats[kGBufferCount] = {kDeferredFormatARGB32, kDeferredFormatARGB32, wide, wide};
    const int32_t readWrites[kGBufferCount] = {0, 0, kGBufferReadWriteLinear, kGBufferReadWriteLinear};
    // Under HDR light accumulates directly in the camera's target, so only three temporaries are
    // needed.
    const int32_t count = hdr ? kGBufferCount - 1 : kGBufferCount;
    for (int32_t i = 0; i < count; ++i)
    {
        gbuffer.targets[i] = GetDeferredTemporary("Deferred GBuffer", formats[i], readWrites[i]);
        if (!gbuffer.targets[i])
        {
            TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
            // Only the entries below i were taken. The one that failed was already given back
            // inside GetDeferredTemporary, so it must not be released here.
            for (int32_t taken = 0; taken < i; ++taken)
            {
                SetLoopTexture(loop, kFirstGBufferSlot + taken, nullptr);
                if (pool)
                    pool->ReleaseTemporary(gbuffer.targets[taken]->GetInstanceID());
                gbuffer.targets[taken] = nullptr;
            }
            WarnDeferredTargetFailed(formats[i]);
            return false;
        }
        SetLoopTexture(loop, kFirstGBufferSlot + i, gbuffer.targets[i]);
    }
    // This target is not put in a slot, since the loop does not own it and must not return it to
    // the pool.
    if (hdr)
        gbuffer.targets[kGBufferCount - 1] = &cameraTarget;
    return true;
}

// Stencil state for base pass draws: the comparison always passes and the object's reference
// replaces the stored value. The write mask leaves out the volume mark bit, so drawing an object
// never changes that bit.
GfxStencilState GBufferStencilState()
{
    GfxStencilState state;
    state.stencilEnable = 1;
    state.readMask = 0xFF;
    state.writeMask = 0xFF & ~kDeferredStencilVolumeMark;
    state.front = GfxStencilFaceState{kFuncAlways, kStencilReplace, kStencilKeep, kStencilKeep};
    state.back = state.front;
    return state;
}

// Tells whether any part of an object's box may lie within the shadow distance. With a distance of
// 50, a depth of 55 and a box reaching 10 towards the camera, 55 - 10 = 45 counts as in range,
// although the depth alone does not.
bool InShadowRange(const RenderObjectEntry& object, const Matrix4x4f& worldToCamera, float shadowDistance)
{
    if (object.depth <= shadowDistance)
        return true;
    const Vector3f& e = object.node->transformInfo.worldAABB.m_Extent;
    // Projects the half extents onto the view's depth axis, the third row of the matrix. Absolute
    // values pick the nearest corner whichever way the camera faces: a row of (0,0,-1) with
    // extents (4,2,10) gives a reach of 10.
    const float reach = std::abs(worldToCamera.Get(2, 0)) * e.x + std::abs(worldToCamera.Get(2, 1)) * e.y +
                        std::abs(worldToCamera.Get(2, 2)) * e.z;
    return object.depth - reach <= shadowDistance;
}

// Binds and clears the base pass targets. Under HDR the steps must keep this order: the camera's
// colour gets its background, the three temporaries are cleared without it, and then all four are
// bound together. Clearing all four at once would wipe the background with zeros.
void BindGBufferTargets(Camera& camera, RenderTexture& cameraTarget, bool hdr, GBuffer& gbuffer)
{
    GfxDevice& device = GetGfxDevice();
    device.SetNegativeScaleWinding(false);

    const bool clearNothing = camera.GetClearFlags() == kClearFlagsNothing;
    if (hdr)
    {
        // The temporaries are not bound yet, so the camera's own clear touches only its target.
        RenderTexture::SetActive(&cameraTarget, 0, -1, RenderTexture::kActiveKeepViewport);
        camera.Clear(true);
    }
    RenderSurfaceBase* colors[kGBufferCount] = {};
    for (int32_t i = 0; i < kGBufferCount; ++i)
        colors[i] = gbuffer.targets[i]->GetColorSurface();
    const int32_t temporaries = hdr ? kGBufferCount - 1 : kGBufferCount;
    // Old colour is never loaded, because it is cleared next. Old depth is skipped only when it
    // will be cleared as well; a camera that clears nothing needs what is already there.
    uint32_t flags = RenderTexture::kActiveDontLoadColor | (clearNothing ? 0u : RenderTexture::kActiveDontLoadDepth) |
                     (hdr ? RenderTexture::kActiveKeepViewport : 0u);
    RenderTexture::SetActiveTargets(temporaries, colors, cameraTarget.GetDepthSurface(), gbuffer.targets, 0, -1, flags);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Depth goes to 1 and stencil to 0, so pixels no object covers carry no stencil bits. A camera
    // that clears nothing keeps the depth and stencil of earlier drawing.
    ClearRenderTarget(clearNothing ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    // No "don't load" flags this time, since the contents just cleared in all four targets have to
    // be kept.
    if (hdr)
        RenderTexture::SetActiveTargets(kGBufferCount, colors, cameraTarget.GetDepthSurface(), gbuffer.targets, 0, -1,
                                        RenderTexture::kActiveKeepViewport);
}

// The G-buffer pass ("Deferred" passes of the deferred sub-shader) or the pre-pass base pass
// ("PREPASSBASE" passes of the pre-pass sub-shader, without light probes or lightmaps).
void DrawGBufferObjects(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects,
                        dynamic_array<RenderObjectEntry>& forwardObjects, const LightLayerStencilTable& layers,
                        GBuffer& gbuffer, bool prepassBase)
{
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    // One state object serves every draw; only the reference passed to SetStencilState changes
    // from object to object.
    const DeviceStencilState* stencilState = device.CreateStencilState(GBufferStencilState());
    device.SetViewMatrix(loop.worldToCamera);
    if (IVRDevice* vr = GetIVRDevice())
        vr->SetBasePassViewMatrix(loop.worldToCamera);
    // Runs with the targets already bound and cleared, so attached commands draw into the G-buffer
    // ahead of the objects.
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeGBuffer, context);
    const int32_t passType = prepassBase ? ShaderLang::kPassTypeLightPrePass : ShaderLang::kPassTypeDeferred;
    const int32_t lightMode = prepassBase ? ShaderLang::kLightModePrePassBase : ShaderLang::kLightModeDeferred;

    // The batch holds a pointer to this key. Pending objects must therefore be flushed before the
    // key is overwritten, or they would be drawn under the next object's state.
    RenderStateKey cachedKey;
    bool hasCachedKey = false;
    BatchRenderer batch(&cachedKey);
    const RenderSettings* settings = GetRenderSettings();
    // Stays zero without render settings, which gives objects that fall back to the ambient probe
    // no ambient light.
    float ambient[kSphericalHarmonicsValueCount] = {};
    if (settings)
        std::memcpy(ambient, settings->GetAmbientProbeInUse().sh, sizeof(ambient));
    float applied[kSphericalHarmonicsValueCount] = {};
    // Needed because `applied` starts at zero: a first object with zero coefficients would compare
    // equal and leave whatever the device held before.
    bool coefficientsSet = false;
    LightmapSTState lightmapST;

    // Without cull results the distance is 0, so only objects reaching the camera's plane or
    // behind it count as in shadow range.
    const float shadowDistance = loop.cullResults ? loop.cullResults->shadowCullInfo.shadowDistance : 0.0f;
    // Room for one object in sixteen to fall back; the list still grows beyond that if needed.
    forwardObjects.reserve(objects.size() / 16);
    // No pass index or stencil reference is -1, so the first matching pass is bound in any case.
    int32_t previousPass = -1;
    int32_t previousReference = -1;
    const ChannelAssignments* channels = nullptr;
    for (RenderObjectEntry& object : objects)
    {
        ShaderLang::RuntimeShader& shader = *object.shader->GetRuntimeShader();
        // The field packs the sub-shader index with a mirrored flag, which must be stripped before
        // the value can be compared or used as an index.
        int32_t subShaderIndex = object.subShader & ~kSubShaderMirroredBit;
        if (subShaderIndex == kSubShaderNotChosen)
            subShaderIndex = shader.GetPathSubShaderIndex(passType);
        BaseRenderer& renderer = *object.node->renderer;
        const bool inRange = InShadowRange(object, loop.worldToCamera, shadowDistance);
        // Objects beyond the shadow distance are kept out of the receiver bounds, so that distant
        // geometry does not stretch the area the shadow maps have to serve.
        const bool receiver = inRange && renderer.m_ReceiveShadows;
        // The shader cannot be drawn on this path, so the object goes to the forward loop. Its box
        // still counts when it receives shadows, because the shadow maps prepared from these
        // bounds serve forward objects too.
        if (subShaderIndex < 0 || subShaderIndex >= shader.GetSubShaderCount())
        {
            if (receiver)
            {
                gbuffer.GrowReceiverBounds(object.node->transformInfo.worldAABB);
                gbuffer.forwardReceivers = true;
            }
            forwardObjects.push_back(object);
            continue;
        }

        const RenderStateKey key = BuildRenderStateKey(object);
        bool refresh = false;
        // Objects are sorted so that equal keys tend to be neighbours. A new key ends the batch,
        // sets the state held outside the material, and forces the pass to be bound again.
        if (!hasCachedKey || RenderStateKeyDiffers(key, cachedKey))
        {
            batch.Flush();
            cachedKey = key;
            hasCachedKey = true;
            SetLODFadeState(device, context.keywords, key.lodFade);
            SetNegativeScaleSign(device, (key.subShaderBits & kSubShaderMirroredBit) != 0);
            refresh = true;
        }
        else
        {
            // Within one key, a value of 1 keeps every object of this shader out of the running
            // batch, and 2 does so only while the object is cross-fading between levels of detail.
            // The branch above needs no such test, as it has already flushed.
            const int32_t fadeMode = shader.GetDisableBatching();
            if (fadeMode == 1 || (fadeMode == 2 && key.lodFade != 0.0f))
                batch.Flush();
        }
        const bool probeLit = renderer.UsesLightProbes(1, 1);
        // The pre-pass base pass skips probes and lightmaps; RenderPrepassFinal applies them when
        // it draws the objects again.
        if (!prepassBase)
        {
            // Only objects without a static batch key set their own lightmap scale and offset
            // here.
            if (object.staticBatchKey == 0)
                lightmapST.Apply(device, renderer, object.staticBatchKey);
            float coefficients[kSphericalHarmonicsValueCount];
            SelectLightProbeCoefficients(renderer, ambient, probeLit, coefficients);
            // The coefficients are device state outside the key, so pending objects must be drawn
            // before they change. The comparison is bitwise: a harmless difference such as -0
            // against 0 costs an extra flush but never gives a wrong result.
            if (!coefficientsSet || std::memcmp(coefficients, applied, sizeof(applied)) != 0)
            {
                batch.Flush();
                std::memcpy(applied, coefficients, sizeof(applied));
                ApplySphericalHarmonics(device, applied);
                coefficientsSet = true;
            }
        }

        // The low 16 bits hold the static lightmap's index; values from kNoLightmapIndexAlternate
        // upwards count as having none.
        const uint16_t staticLightmap = uint16_t(object.lightmapIndices & 0xffffu);
        int32_t reference = kDeferredStencilObject;
        // Marks objects lit by neither probes nor a static lightmap, so that the light passes can
        // tell them apart by stencil.
        if (!probeLit && staticLightmap >= kNoLightmapIndexAlternate)
            reference |= kDeferredStencilRealtimeOnly;
        if (!inRange)
            reference |= kDeferredStencilBeyondShadowDistance;
        // The mask keeps the layer between 0 and 31. A negative answer means the table gave this
        // layer no stencil bit, and the reference is left alone; an answer of 5 would add 1 << 5 =
        // 32.
        const int32_t layerBit = layers.GetStencilBit(renderer.GetLayer() & 31);
        if (layerBit >= 0)
            reference |= 1 << layerBit;

        const ShaderLang::SubShader& subShader = shader.GetSubShader(subShaderIndex);
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
        {
            ShaderLang::Pass& pass = subShader.GetPass(passIndex);
            if (pass.GetLightMode() != lightMode)
                continue;
            // The stencil reference is not part of the key, so two objects with the same material
            // but different layers still need a new binding. The refresh flag covers a new
            // material whose pass happens to have the same index as the last one.
            if (refresh || passIndex != previousPass || reference != previousReference)
            {
                batch.Flush();
                // A null result means the pass could not be set up; objects sharing this binding
                // are then skipped by the test below until another pass is bound.
                channels = object.material->SetPassWithShader(pass, context, *object.shader);
                device.SetStencilState(stencilState, reference);
                previousPass = passIndex;
                previousReference = reference;
                refresh = false;
            }
            // Bounds grow only for objects that have a matching pass, so an object that is never
            // drawn does not widen them.
            if (receiver)
                gbuffer.GrowReceiverBounds(object.node->transformInfo.worldAABB);
            if (channels)
                batch.AddRenderer(renderer, object.node->transformInfo, object.subset, *channels);
        }
    }
    // The last batch has to be drawn before the event, or commands attached after the G-buffer
    // would run on incomplete targets.
    batch.Flush();
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterGBuffer, context);
}

// What both paths do before their base pass: sort the opaque objects on a job, compute the shadow
// fade, set the ambient and build the light-layer stencil table. Without a usable camera target
// every object goes to the forward loop and the answer is null.
template <class Order>
RenderTexture* StartBasePass(RenderLoop& loop, dynamic_array<RenderObjectEntry>& opaqueObjects,
                             dynamic_array<RenderObjectEntry>& forwardObjects, Order order, const DeferredNames& names,
                             Vector4f& fade, LightLayerStencilTable& layers)
{
    Camera& camera = *loop.camera;
    JobFence sortFence;
    // The job reorders opaqueObjects while this thread carries on. Nothing may read the list until
    // the fence is waited on, which both ways out of this function do.
    StartRenderObjectSort(opaqueObjects, order, sortFence);
    const float shadowDistance = loop.cullResults ? loop.cullResults->shadowCullInfo.shadowDistance : 0.0f;
    fade = ComputeShadowDataVector(camera.GetProjectionFar(), 1.0f, shadowDistance, shadowDistance);
    SetAmbient(*GetGlobalPassApplyContext(), names);
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (!cameraTarget || !cameraTarget->Create())
    {
        // Copying before the job is done could catch the list half sorted.
        SyncFence(sortFence);
        forwardObjects = opaqueObjects;
        return nullptr;
    }
    // Built while the sort may still be running, as it does not touch the object list.
    BuildLightLayerStencilTable(layers);
    SyncFence(sortFence);
    return cameraTarget;
}

// The camera's depth and the loop's normals combined into "Camera DepthNormals" (slot 4), published
// as the camera's depth-normals texture; none without the combine shader or a pool texture.
RenderTexture* RenderCombinedDepthNormals(RenderLoop& loop)
{
    // The stored identifier leads to null if the material has been destroyed, and a new one is
    // then made below.
    Material* material = PPtr<Material>(g_CombineMaterial).Dereference();
    if (!material)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        // Nothing is cached on this path, so the next render looks for the shader again.
        if (!shader || !shader->GetRuntimeShader())
            return nullptr;
        constexpr uint32_t kHideAndDontSave = 61;
        material = Material::CreateMaterial(shader, kHideAndDontSave);
        g_CombineMaterial = material->GetInstanceID();
    }
    RenderTexture* texture = GetDeferredTemporary("Camera DepthNormals", kDeferredFormatARGB32, kGBufferReadWriteLinear);
    if (!texture)
    {
        WarnDeferredTargetFailed(kDeferredFormatARGB32);
        return nullptr;
    }
    RenderTexture::SetActive(texture);
    const float cleared[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    ClearRenderTarget(kGfxClearColor, cleared, 1.0f, 0);
    // No source texture is passed, so the shader has to find its inputs among the properties
    // already set. That is why the depth must be published and the normals drawn before this call.
    Graphics::BlitWithMaterial(nullptr, texture, *material, 0, true);
    // The slot keeps the texture with the loop after this function returns, while the global
    // properties still refer to it.
    SetLoopTexture(loop, kDepthNormalsSlot, texture);
    ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
    sheet.SetTexture(PropertyNameToId("_CameraDepthNormalsTexture"), texture);
    sheet.SetTexture(PropertyNameToId("_LastCameraDepthNormalsTexture"), texture);
    return texture;
}

// The camera target's stencil cleared alone when the camera asks for it after the lights.
void ClearStencilAfterLighting(const Camera& camera, RenderTexture& cameraTarget)
{
    if (!camera.GetClearStencilAfterLighting())
        return;
    RenderTexture::SetActive(&cameraTarget);
    // The clear call takes a colour and a depth as well, but only the stencil flag is given, so
    // these values have no effect.
    const float unused[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GetGfxDevice().Clear(kGfxClearStencil, unused, 1.0f, 0);
}

// Both paths end on the camera's target with its view and the plain winding back.
void EndBasePassFrame(RenderLoop& loop, RenderTexture& cameraTarget)
{
    GfxDevice& device = GetGfxDevice();
    // Lighting, blits and the depth-normals step bind targets of their own, so the camera's target
    // is restored whatever ran last.
    RenderTexture::SetActive(&cameraTarget);
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNegativeScaleWinding(false);
    // The last object drawn may have been mirrored, and its negative sign would otherwise stay on
    // for whatever is drawn next.
    SetNegativeScaleSign(device, false);
}

// What a base pass drawn into the camera's depth hands on: the forward receivers' bounds (grown
// by 0.01 when any object widened them) and the target's depth as the camera depth textures.
void PublishBasePass(const GBuffer& gbuffer, RenderTexture& cameraTarget, PassApplyContext& context,
                     const DeferredNames& names, DeferredShadingResult& result)
{
    result.drawn = true;
    result.forwardReceivers = gbuffer.forwardReceivers;
    result.receiverMin = gbuffer.receiverMin;
    result.receiverMax = gbuffer.receiverMax;
    // Empty bounds stay infinite, which tells later steps that nothing received shadows. For real
    // bounds the margin gives flat boxes some thickness: a ground plane with no height becomes
    // 0.02 thick.
    if (!std::isinf(result.receiverMin.x) || !std::isinf(result.receiverMin.y) || !std::isinf(result.receiverMin.z))
    {
        result.receiverMin -= Vector3f(0.01f, 0.01f, 0.01f);
        result.receiverMax += Vector3f(0.01f, 0.01f, 0.01f);
    }
    // Without a readable depth texture the properties are left as they were, so they may still
    // name an earlier texture.
    if (GetGraphicsCaps().hasDepthTexture && cameraTarget.HasDepthTexture())
    {
        const int32_t width = cameraTarget.GetWidth(), height = cameraTarget.GetHeight();
        // Both names get the same texture with its size and texel size; a width of 1920 is passed
        // along with 1/1920.
        for (const int32_t name : {names.depth, names.lastDepth})
            context.globalSheet.SetTextureByID(name, cameraTarget.GetSecondaryTextureID(), width, height,
                                               1.0f / float(width), 1.0f / float(height));
    }
}

// The records of the lights the loop draws, their shadow maps started with the base pass's
// receiver bounds.
void PrepareLoopLights(const RenderLoop& loop, const ActiveLights& lights, const DeferredShadingResult& result,
                       DeferredLightList& list)
{
    // If no object received shadows the box stays inverted, with its minimum at +infinity and its
    // maximum at -infinity, and is passed on in that form.
    MinMaxAABB receivers;
    receivers.m_Min = result.receiverMin;
    receivers.m_Max = result.receiverMax;
    // Takes the place of the loop's cache when there is none, so the call sees an empty cache
    // instead of a null pointer.
    const ShadowMapCache noCachedMaps;
    PrepareLightShadows(list, lights, loop.cullResults, loop.shadowCache ? *loop.shadowCache : noCachedMaps, receivers,
                        ShadowEnvironment::Current());
}

// The forward list's objects drawn into the shared depth with their shadow-caster passes, so that
// the depth texture (and the screen-space shadows collected from it) holds them too. When only the
// main light's shadows ask for it, only the receivers with a caster pass are drawn.
void RenderForwardObjectsDepth(RenderTexture& cameraTarget, const dynamic_array<RenderObjectEntry>& forwardObjects,
                               RenderTexture& colorTexture, bool cameraWantsDepth)
{
    if (forwardObjects.empty())
        return;
    // Points at the full list, or at the filtered copy below, which must stay alive until the draw
    // at the end.
    const dynamic_array<RenderObjectEntry>* drawn = &forwardObjects;
    dynamic_array<RenderObjectEntry> receivers(kMemTempAlloc);
    // A depth texture the camera asked for has to hold every forward object. For shadow collection
    // alone, objects that receive no shadow would be drawn for nothing.
    if (!cameraWantsDepth)
    {
        receivers.reserve(forwardObjects.size() / 4);
        for (const RenderObjectEntry& object : forwardObjects)
        {
            // Only whether a caster pass exists matters here; the index it writes is not used.
            int32_t casterPass = -1;
            if (object.node->renderer->m_ReceiveShadows &&
                object.shader->GetShadowCasterPass(object.shader->GetActiveSubShaderIndex(), casterPass))
                receivers.push_back(object);
        }
        if (receivers.empty())
            return;
        drawn = &receivers;
    }
    // The colour surface only accompanies the depth. It is bound without a "don't load" flag, so
    // the normals or albedo already in it are kept.
    RenderTexture* owner = &colorTexture;
    RenderSurfaceBase* color = colorTexture.GetColorSurface();
    RenderTexture::SetActiveTargets(1, &color, cameraTarget.GetDepthSurface(), &owner, 0, -1,
                                    RenderTexture::kActiveKeepViewport);
    RenderDepthObjects(*drawn, ReplacementInfo{}, false, *GetGlobalPassApplyContext());
}

// Forward objects join the depth when the camera wants a depth texture or the main light's
// shadows are collected from it.
bool ForwardObjectsNeedDepth(const Camera& camera, const ActiveLights& lights)
{
    if (!GetGraphicsCaps().hasDepthTexture)
        return false;
    // Only the first entry is examined, as that is where the main light sits when hasMainLight is
    // set. It must be directional and have a shadow type other than 0.
    const bool mainLightShadows = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light &&
                                  lights.lights[0].light->m_Type == kLightDirectional &&
                                  lights.lights[0].light->m_Shadows.m_Type != 0;
    return (camera.GetDepthTextureMode() & 1) != 0 || mainLightShadows;
}

// The last step of LDR shading: the light buffer is resolved onto the camera's target by pass 1 of
// the shading material. HDR cameras never come here, as their lights already drew into that
// target.
void RenderDeferredFinalPass(Camera& camera, RenderTexture& cameraTarget, RenderTexture* lightBuffer, Material& material,
                             const DeferredNames& names)
{
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(&cameraTarget);
    // In wireframe mode the full-screen blit would draw only the edges of its triangles, so the
    // mode is off during the pass and restored afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    context.globalSheet.SetFloat(names.stencilNonBackground, 128.0f);
    // The background goes in first, so that it shows wherever the blit writes nothing.
    camera.Clear(true);
    // White stands for no light in the LDR encoding, the same value ClearLightBuffer uses.
    if (lightBuffer)
        SetRenderTextureProperty(lightBuffer, names.lightBuffer, context.globalSheet);
    else
        context.globalSheet.SetTexture(names.lightBuffer, GetWhiteTexture());
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeFinalPass, context);
    Graphics::BlitWithMaterial(nullptr, &cameraTarget, material, 1, true);
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterFinalPass, context);
    device.SetWireframe(wireframe);
}
// The light buffer's empty value: no light, in the multiplicative LDR encoding or the additive HDR one.
void ClearLightBuffer(bool hdr)
{
    // Multiplied contributions must start at 1 and added ones at 0, or the first light would be
    // lost or offset: 1 x 0.5 x 0.25 = 0.125, while 0 + 1 + 2 = 3.
    const float clearColor[4] = {hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f, hdr ? 0.0f : 1.0f};
    ClearRenderTarget(kGfxClearColor, clearColor, 1.0f, 0);
}

// Decides whether the pre-pass makes a full-size light buffer. Entries without a light are passed
// over and off-screen lights do not count, except the main light in first place, which counts
// wherever it is.
bool DrawsAnyLight(const ActiveLights& lights)
{
    for (size_t i = 0; i < lights.lights.size(); ++i)
        if (lights.lights[i].light && (!lights.lights[i].offScreen || (i == 0 && lights.hasMainLight)))
            return true;
    return false;
}

// The lights into the light buffer, or the 16 x 16 "Fake Light Buffer" when none was needed; in
// slot 8. Nothing without the lighting material.
RenderTexture* RenderPrepassLights(RenderLoop& loop, Material* material, RenderTexture* lightBuffer,
                                   RenderTexture& cameraTarget, RenderTexture& normalsSpec, DeferredLightList& lights,
                                   const Vector4f& fade, const LightLayerStencilTable& layers, bool forwardReceivers,
                                   const DeferredNames& names)
{
    Camera& camera = *loop.camera;
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const bool hdr = camera.IsUsingHDR();
    // Without the lighting material nothing is lit; the final pass reads no light.
    if (!material)
        return nullptr;
    // The caller makes a buffer only when DrawsAnyLight found something, so a null one here means
    // there is nothing to light, not that a target failed.
    if (lightBuffer)
    {
        SetLoopTexture(loop, kPrepassLightSlot, lightBuffer);
        RenderSurfaceBase* color = lightBuffer->GetColorSurface();
        // The camera target's depth surface is bound too, and loaded, because the lights need the
        // depth and stencil of the base pass. The colour is not loaded, as it is cleared next.
        RenderTexture::SetActiveTargets(1, &color, cameraTarget.GetDepthSurface(), &lightBuffer, 0, -1,
                                        RenderTexture::kActiveDontLoadColor);
        ClearLightBuffer(hdr);
        DeferredLightTargets targets;
        targets.lightBuffer = lightBuffer;
        targets.cameraTarget = &cameraTarget;
        targets.normals = &normalsSpec;
        targets.hdr = hdr;
        // Picks the material pass that matches the way the buffer was cleared: 1 for additive HDR,
        // 0 for multiplicative LDR.
        targets.lightPass = hdr ? 1 : 0;
        RenderDeferredLights(loop, *material, lights, targets, fade, layers, forwardReceivers);
        // The lights ran with the full fade vector; from here on z and w are 1 for the final pass,
        // which reads the same property.
        context.globalSheet.SetVector(names.lightmapFade, {fade.x, fade.y, 1.0f, 1.0f});
        return lightBuffer;
    }
    // The lighting events run on this branch too, so commands attached to them do not depend on a
    // light being visible.
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeLighting, context);
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Without a pool the identifier is 0, which leads to a null texture and so to the failure
    // branch below.
    const int32_t id = pool ? pool->GetTemporary(kFakeLightBufferSize, kFakeLightBufferSize, RenderTexture::kDepthFormatNone,
                                                 kDeferredFormatARGB32, 0, kGBufferReadWriteLinear, 1)
                            : 0;
    RenderTexture* fake = PPtr<RenderTexture>(id).Dereference();
    if (fake && fake->Create())
    {
        fake->SetName("Fake Light Buffer");
        RenderTexture::SetActive(fake);
        ClearLightBuffer(hdr);
        SetLoopTexture(loop, kPrepassLightSlot, fake);
    }
    else
    {
        // A texture found here can only have come from the pool, so the pool cannot be null.
        if (fake)
            pool->ReleaseTemporary(id);
        // The null answer makes RenderPrepassFinal bind a constant texture that means no light.
        fake = nullptr;
    }
    context.globalSheet.SetVector(names.lightmapFade, {fade.x, fade.y, 1.0f, 1.0f});
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterLighting, context);
    return fake;
}

// OpenGL ES 2.0: the objects' "PREPASSBASE" passes drawn again, one by one, into "Deferred
// BasePassDepth" (slot 6), whose own depth the lights and later passes read as the depth texture.
// Each object takes its shader's own pre-pass sub-shader, not the one chosen for it.
void RenderPrepassBaseDepth(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects, RenderTexture& texture)
{
    RenderTexture::SetActive(&texture);
    SetLoopTexture(loop, kBasePassDepthSlot, &texture);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(kGfxClearAll, clearColor, 1.0f, 0);
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    device.SetViewMatrix(loop.worldToCamera);
    // Given no shared key, because each object is drawn at once and no batch is kept.
    BatchRenderer drawer(nullptr);
    for (const RenderObjectEntry& object : objects)
    {
        ShaderLang::RuntimeShader& shader = *object.shader->GetRuntimeShader();
        const int32_t subShaderIndex = shader.GetPathSubShaderIndex(ShaderLang::kPassTypeLightPrePass);
        if (subShaderIndex < 0 || subShaderIndex >= shader.GetSubShaderCount())
            continue;
        // Set for each object without comparing to the last one, since nothing is batched here.
        SetLODFadeState(device, context.keywords, object.node->lodFade);
        SetNegativeScaleSign(device, (object.subShader & kSubShaderMirroredBit) != 0);
        const ShaderLang::SubShader& subShader = shader.GetSubShader(subShaderIndex);
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
        {
            ShaderLang::Pass& pass = subShader.GetPass(passIndex);
            if (pass.GetLightMode() != ShaderLang::kLightModePrePassBase)
                continue;
            if (const ChannelAssignments* channels = object.material->SetPassWithShader(pass, context, *object.shader))
                drawer.RenderRendererUnbatched(*object.node->renderer, object.node->transformInfo, object.subset,
                                               *channels);
        }
    }
}

// Every object with a pre-pass sub-shader again, its "PREPASSFINAL" passes reading "_LightBuffer".
void RenderPrepassFinal(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects, RenderTexture& cameraTarget,
                        RenderTexture* lightBuffer, const DeferredNames& names)
{
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    device.SetNegativeScaleWinding(false);
    RenderTexture::SetActive(&cameraTarget);
    // The base pass wrote its colour into the normals target, so the camera's own colour gets its
    // background only now, before the objects are drawn over it.
    camera.Clear(true);
    // Set again because lighting ran in between and may have left another view on the device.
    device.SetViewMatrix(loop.worldToCamera);
    // Without a light texture a constant one takes its place: black for additive HDR and white for
    // multiplicative LDR, both meaning no light.
    if (lightBuffer)
        SetRenderTextureProperty(lightBuffer, names.lightBuffer, context.globalSheet);
    else
        context.globalSheet.SetTexture(names.lightBuffer, camera.IsUsingHDR() ? GetBlackTexture() : GetWhiteTexture());
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeFinalPass, context);

    // The same key and batch scheme as in DrawGBufferObjects, with the same need to flush before
    // the key changes. No stencil reference is set here, so only the key and the pass index decide
    // about a new binding.
    RenderStateKey cachedKey;
    bool hasCachedKey = false;
    BatchRenderer batch(&cachedKey);
    const RenderSettings* settings = GetRenderSettings();
    float ambient[kSphericalHarmonicsValueCount] = {};
    if (settings)
        std::memcpy(ambient, settings->GetAmbientProbeInUse().sh, sizeof(ambient));
    float applied[kSphericalHarmonicsValueCount] = {};
    bool coefficientsSet = false;
    LightmapSTState lightmapST;
    int32_t previousPass = -1;
    const ChannelAssignments* channels = nullptr;
    for (RenderObjectEntry& object : objects)
    {
        ShaderLang::RuntimeShader& shader = *object.shader->GetRuntimeShader();
        int32_t subShaderIndex = object.subShader & ~kSubShaderMirroredBit;
        if (subShaderIndex == kSubShaderNotChosen)
            subShaderIndex = shader.GetPathSubShaderIndex(ShaderLang::kPassTypeLightPrePass);
        // The base pass already handed these objects to the forward list, so they are only
        // skipped; adding them again would draw them twice.
        if (subShaderIndex < 0 || subShaderIndex >= shader.GetSubShaderCount())
            continue;
        BaseRenderer& renderer = *object.node->renderer;
        const RenderStateKey key = BuildRenderStateKey(object);
        bool refresh = false;
        if (!hasCachedKey || RenderStateKeyDiffers(key, cachedKey))
        {
            batch.Flush();
            cachedKey = key;
            hasCachedKey = true;
            SetLODFadeState(device, context.keywords, key.lodFade);
            SetNegativeScaleSign(device, (key.subShaderBits & kSubShaderMirroredBit) != 0);
            refresh = true;
        }
        // Lightmaps and probes are applied in this pass because the base pass wrote no lighting
        // for these objects.
        if (object.staticBatchKey == 0)
            lightmapST.Apply(device, renderer, object.staticBatchKey);
        float coefficients[kSphericalHarmonicsValueCount];
        SelectLightProbeCoefficients(renderer, ambient, renderer.UsesLightProbes(1, 1), coefficients);
        if (!coefficientsSet || std::memcmp(coefficients, applied, sizeof(applied)) != 0)
        {
            // Pending objects were gathered under the old coefficients and must be drawn before
            // the device gets new ones.
            batch.Flush();
            std::memcpy(applied, coefficients, sizeof(applied));
            ApplySphericalHarmonics(device, applied);
            coefficientsSet = true;
        }
        const ShaderLang::SubShader& subShader = shader.GetSubShader(subShaderIndex);
        for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
        {
            ShaderLang::Pass& pass = subShader.GetPass(passIndex);
            if (pass.GetLightMode() != ShaderLang::kLightModePrePassFinal)
                continue;
            if (refresh || passIndex != previousPass)
            {
                batch.Flush();
                channels = object.material->SetPassWithShader(pass, context, *object.shader);
                previousPass = passIndex;
                refresh = false;
            }
            if (channels)
                batch.AddRenderer(renderer, object.node->transformInfo, object.subset, *channels);
        }
    }
    // Without this flush the last batch would be missing when the event's commands run.
    batch.Flush();
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterFinalPass, context);
}
} // namespace

// Returns the shading material, or null when none can be had, in which case RenderDeferredShading
// draws nothing. The settings may create, replace or drop the material, so its identifier is
// stored again after each update. Without graphics settings the stored material is used as it is.
Material* GetDeferredShadingMaterial()
{
    Material* material = PPtr<Material>(g_DeferredMaterial).Dereference();
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kDeferred, material, 2);
    g_DeferredMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

// Returns null while deferred reflections are switched off, which makes the caller skip both
// reflection steps. The stored identifier is kept then, so switching them on again can reuse the
// material if it still exists.
Material* GetDeferredReflectionsMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (!settings || !settings->IsDeferredReflectionsEnabled())
        return nullptr;
    Material* material = PPtr<Material>(g_ReflectionsMaterial).Dereference();
    settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kDeferredReflections, material, 1);
    g_ReflectionsMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

// Null is an acceptable answer here: the pre-pass then makes no light buffer and still draws its
// objects, without light.
Material* GetLegacyDeferredMaterial()
{
    Material* material = PPtr<Material>(g_LegacyMaterial).Dereference();
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kLegacyDeferred, material, 2);
    g_LegacyMaterial = material ? material->GetInstanceID() : 0;
    return material;
}

// Only forgets the identifiers and does not destroy the materials; the next request for each finds
// none stored and starts afresh.
void ResetDeferredShadingMaterial()
{
    g_DeferredMaterial = 0;
    g_ReflectionsMaterial = 0;
    g_LegacyMaterial = 0;
    g_CombineMaterial = 0;
    g_WarnedTargetFailed = false;
}

// Takes a temporary from the pool, names it and makes sure it exists on the device. The caller
// must put the result in a loop slot or release it. A null answer leaves nothing to give back,
// since a texture that could not be created has already been returned.
RenderTexture* GetDeferredTemporary(const char* name, int32_t format, int32_t readWrite, int32_t depthFormat)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    // The size of -1 by -1 is left to the pool. These textures are bound together with the camera
    // target's depth, so the sizes have to agree.
    const int32_t id = pool->GetTemporary(-1, -1, depthFormat, format, 0, readWrite, 1);
    RenderTexture* texture = PPtr<RenderTexture>(id).Dereference();
    if (!texture)
        return nullptr;
    texture->SetName(name);
    // Point filtering reads the exact texel of each pixel; blending neighbours would mix normals
    // or encoded values across object edges.
    texture->SetFilterMode(kGBufferFilterPoint);
    if (!texture->Create())
    {
        pool->ReleaseTemporary(id);
        return nullptr;
    }
    return texture;
}

// Reports only the first failure, so the format in the log is that of the target that failed
// first.
void WarnDeferredTargetFailed(int32_t format)
{
    if (g_WarnedTargetFailed)
        return;
    g_WarnedTargetFailed = true;
    KV_LOG_WARNING(FormatString("Failed to create RenderTexture with format %d", format));
}


// Runs the full deferred path: base pass into the G-buffer, forward objects' depth, reflections,
// lights, and for LDR a resolve onto the camera's target. Forward objects are only collected here,
// and the result tells the caller what it needs to draw them.
DeferredShadingResult RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObjectEntry>& opaqueObjects,
                                            dynamic_array<RenderObjectEntry>& forwardObjects,
                                            const ActiveLights& lights)
{
    Camera& camera = *loop.camera;
    DeferredShadingResult result;
    Material* material = GetDeferredShadingMaterial();
    if (!material)
    {
        // Without the material the path reports itself as drawn and leaves forwardObjects
        // untouched, so nothing is handed over for forward drawing.
        result.drawn = true;
        return result;
    }
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const DeferredNames names;
    Vector4f fade;
    LightLayerStencilTable layers;
    RenderTexture* cameraTarget = StartBasePass(loop, opaqueObjects, forwardObjects,
                                                DeferredRenderObjectOrder{DistanceBucketsOn(camera)}, names, fade, layers);
    if (!cameraTarget)
        return result;
    // During the base pass z and w are 1; the full vector follows once the G-buffer is drawn, for
    // reflections and lights. The light pre-pass does it the other way round.
    context.globalSheet.SetVector(names.lightmapFade, {fade.x, fade.y, 1.0f, 1.0f});

    const bool hdr = camera.IsUsingHDR();
    GBuffer gbuffer;
    if (!CreateGBuffer(loop, *cameraTarget, hdr, gbuffer))
    {
        // Nothing has been drawn yet, so the forward loop can take over the complete list without
        // drawing any object twice.
        forwardObjects = opaqueObjects;
        return result;
    }
    BindGBufferTargets(camera, *cameraTarget, hdr, gbuffer);
    DrawGBufferObjects(loop, opaqueObjects, forwardObjects, layers, gbuffer, false);
    // Has to come before the lights are prepared, as it fills in the receiver bounds they read
    // from the result.
    PublishBasePass(gbuffer, *cameraTarget, context, names, result);
    DeferredLightList lightList;
    PrepareLoopLights(loop, lights, result, lightList);
    if (ForwardObjectsNeedDepth(camera, lights))
    {
        // Drawn before the lights, so that shadows collected from the depth texture also fall on
        // forward objects. G-buffer target 0 serves as the colour surface bound next to the depth.
        RenderForwardObjectsDepth(*cameraTarget, forwardObjects, *gbuffer.targets[0],
                                  (camera.GetDepthTextureMode() & 1) != 0);
        // The depth step may have left G-buffer target 0 bound, while under HDR drawing continues
        // in the camera's target.
        if (hdr)
            RenderTexture::SetActive(cameraTarget);
    }
    // Published once the base pass has filled them, as reflections, lights and the final pass read
    // them by name. Under HDR the fourth is the camera's own target.
    for (int32_t i = 0; i < kGBufferCount; ++i)
        context.globalSheet.SetTexture(names.gbuffers[i], gbuffer.targets[i]);
    context.globalSheet.SetVector(names.lightmapFade, {fade.x, fade.y, fade.z, fade.w});

    if (Material* reflections = GetDeferredReflectionsMaterial())
    {
        RenderTexture* buffer = RenderDeferredReflections(loop, *reflections, *cameraTarget);
        // Reflections join target 3 before the lights, so under LDR they are part of what the
        // final pass resolves.
        CompositeDeferredReflections(loop, *reflections, buffer, *gbuffer.targets[3], *cameraTarget);
    }

    DeferredLightTargets targets;
    // Null under HDR, where the lights add straight to the camera's target and no separate buffer
    // exists.
    targets.lightBuffer = hdr ? nullptr : gbuffer.targets[3];
    targets.cameraTarget = cameraTarget;
    targets.normals = gbuffer.targets[2];
    targets.hdr = hdr;
    RenderDeferredLights(loop, *material, lightList, targets, fade, layers, result.forwardReceivers);

    if (!hdr)
        RenderDeferredFinalPass(camera, *cameraTarget, gbuffer.targets[3], *material, names);
    else
    {
        // HDR needs no resolve, but both events still run, so commands attached to the final pass
        // behave the same for either kind of camera.
        camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeFinalPass, context);
        camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterFinalPass, context);
    }
    if (camera.GetDepthTextureMode() & kDepthNormalsModeBit)
        result.depthNormals = RenderCombinedDepthNormals(loop);
    // Gives later depth drawing a colour surface to bind beside the camera target's depth.
    result.lateDepthTarget = gbuffer.targets[0];
    EndBasePassFrame(loop, *cameraTarget);
    // Kept until after the final pass, since the stencil must not disappear while lights or the
    // resolve may still test it.
    ClearStencilAfterLighting(camera, *cameraTarget);
    // The maps must outlive the light pass that samples them. The early returns above come before
    // PrepareLoopLights and so have nothing to release.
    ReleaseLightShadows(lightList);
    return result;
}

// Runs the light pre-pass: normals and depth first, then the lights into a buffer, then the same
// objects again with that buffer as input. The temporaries whose failure sends objects to the
// forward loop are taken before the first draw, and each failure gives back those taken earlier.
DeferredShadingResult RenderLightPrepass(RenderLoop& loop, dynamic_array<RenderObjectEntry>& opaqueObjects,
                                         dynamic_array<RenderObjectEntry>& forwardObjects, const ActiveLights& lights)
{
    Camera& camera = *loop.camera;
    DeferredShadingResult result;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const DeferredNames names;
    Vector4f fade;
    LightLayerStencilTable layers;
    RenderTexture* cameraTarget = StartBasePass(loop, opaqueObjects, forwardObjects,
                                                PrepassRenderObjectOrder{DistanceBucketsOn(camera)}, names, fade, layers);
    if (!cameraTarget)
        return result;
    context.globalSheet.SetVector(names.lightmapFade, {fade.x, fade.y, fade.z, fade.w});

    // Its targets stay null on this path; only the receiver bounds and flag are used.
    GBuffer gbuffer;
    RenderTexture* normalsSpec = GetDeferredTemporary("Deferred NormalsSpec", kDeferredFormatARGB32, kGBufferReadWriteLinear);
    if (!normalsSpec)
    {
        WarnDeferredTargetFailed(kDeferredFormatARGB32);
        forwardObjects = opaqueObjects;
        return result;
    }
    SetLoopTexture(loop, kNormalsSpecSlot, normalsSpec);
    // Made before the base pass, so that a failure can still hand every object to the forward loop.
    Material* material = GetLegacyDeferredMaterial();
    RenderTexture* lightBuffer = nullptr;
    // With no material or no light to draw, no full-size buffer is taken, and RenderPrepassLights
    // deals with the null.
    if (material && DrawsAnyLight(lights))
    {
        const int32_t format = camera.IsUsingHDR() ? device.GetDefaultHDRRTFormat() : kDeferredFormatARGB32;
        lightBuffer = GetDeferredTemporary("Light Buffer", format, kGBufferReadWriteLinear);
        if (!lightBuffer)
        {
            // The normals target is already registered in its slot, so the slot alone is enough to
            // find and release it.
            ReleaseLoopTexture(loop, kNormalsSpecSlot);
            WarnDeferredTargetFailed(format);
            forwardObjects = opaqueObjects;
            return result;
        }
    }
    RenderTexture* baseDepth = nullptr;
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        baseDepth = GetDeferredTemporary("Deferred BasePassDepth", kColorFormatDepth, kGBufferReadWriteLinear,
                                         RenderTexture::kDepthFormat24);
        if (!baseDepth)
        {
            ReleaseLoopTexture(loop, kNormalsSpecSlot);
            // The light buffer is not in its slot until RenderPrepassLights puts it there, so it
            // has to be passed by pointer. It may be null when no light needed it.
            ReleaseLoopTexture(loop, kPrepassLightSlot, lightBuffer);
            WarnDeferredTargetFailed(kColorFormatDepth);
            forwardObjects = opaqueObjects;
            return result;
        }
    }
    const bool clearNothing = camera.GetClearFlags() == kClearFlagsNothing;
    RenderSurfaceBase* color = normalsSpec->GetColorSurface();
    // Loads follow the same rule as in BindGBufferTargets: colour is cleared and need not be
    // loaded, and depth is loaded only for a camera that clears nothing.
    RenderTexture::SetActiveTargets(1, &color, cameraTarget->GetDepthSurface(), &normalsSpec, 0, -1,
                                    RenderTexture::kActiveDontLoadColor |
                                        (clearNothing ? 0u : RenderTexture::kActiveDontLoadDepth));
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(clearNothing ? kGfxClearColor : kGfxClearAll, clearColor, 1.0f, 0);
    DrawGBufferObjects(loop, opaqueObjects, forwardObjects, layers, gbuffer, true);
    // Publishes the camera target's depth where it can be read; on OpenGL ES 2.0 the block below
    // then replaces it with the separate depth.
    PublishBasePass(gbuffer, *cameraTarget, context, names, result);
    result.lateDepthTarget = normalsSpec;
    DeferredLightList lightList;
    PrepareLoopLights(loop, lights, result, lightList);
    // The forward objects' depth joins the depth texture: the base pass depth's own on OpenGL ES
    // 2.0, else the camera target's (with the normals as the colour it is bound with).
    RenderTexture* depthColor = normalsSpec;
    RenderTexture* depthOwner = cameraTarget;
    if (baseDepth)
    {
        RenderPrepassBaseDepth(loop, opaqueObjects, *baseDepth);
        const int32_t width = baseDepth->GetWidth(), height = baseDepth->GetHeight();
        // Overrides what PublishBasePass set, so lights and later passes read this texture under
        // both depth names.
        for (const int32_t name : {names.depth, names.lastDepth})
            context.globalSheet.SetTextureByID(name, baseDepth->GetTextureID(), width, height, 1.0f / float(width),
                                               1.0f / float(height));
        // Forward objects must be added to the depth that will be sampled, so colour and depth now
        // both come from this texture.
        depthColor = depthOwner = baseDepth;
        result.lateDepthTarget = baseDepth;
        // Tells the caller that later depth drawing belongs in this texture's own depth and not in
        // the camera target's.
        result.lateDepthOwnDepth = true;
    }
    if (ForwardObjectsNeedDepth(camera, lights))
        RenderForwardObjectsDepth(*depthOwner, forwardObjects, *depthColor, (camera.GetDepthTextureMode() & 1) != 0);
    // Must follow the depth steps above, because the lights read the finished depth texture, and
    // precede the final pass, which reads the light texture returned here.
    RenderTexture* lightTexture = RenderPrepassLights(loop, material, lightBuffer, *cameraTarget, *normalsSpec, lightList,
                                                      fade, layers, result.forwardReceivers, names);
    // Done before the final pass on this path, as that pass draws the objects again without
    // setting any stencil reference.
    ClearStencilAfterLighting(camera, *cameraTarget);
    RenderPrepassFinal(loop, opaqueObjects, *cameraTarget, lightTexture, names);
    if (camera.GetDepthTextureMode() & kDepthNormalsModeBit)
        result.depthNormals = RenderCombinedDepthNormals(loop);
    EndBasePassFrame(loop, *cameraTarget);
    ReleaseLightShadows(lightList);
    return result;
}
