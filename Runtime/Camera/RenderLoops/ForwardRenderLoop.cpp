/*
 * Draws a camera's visible objects with forward lighting, once per call for either the opaque or
 * the transparent set. RenderForwardObjects first turns objects into a flat list of pass entries
 * plus one packed light block per object, then starts a sort of the entries, and lastly walks them
 * in sorted order and issues the draws. Entries refer to objects by index and light blocks are
 * found by offset, so the object array must keep its order and size until drawing ends. The draw
 * loop remembers what it last applied to the device and flushes the pending batch before changing
 * it, so neighbouring entries with equal state can be drawn together.
 */
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSort.h"
#include "Runtime/Camera/RenderLoops/SortEntries.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The quality options a pass may require.
constexpr uint32_t kQualityOptionSoftVegetation = 1u << 0;

// Callers keep the result in a function-local static, so the lookup by name runs once per
// parameter. The name table has to be initialised before the search.
int32_t FindBuiltinVectorIndex(const char* name)
{
    InitializeBuiltinShaderParamNames();
    int32_t index = 0;
    FindBuiltinVector(name, index);
    return index;
}

// A null object sorts as ID 0, which lets the comparators order entries without a null check of
// their own.
int32_t InstanceIDOf(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

uint64_t CreationSerialOf(const RenderObjectEntry& entry)
{
    return entry.node && entry.node->renderer ? entry.node->renderer->GetCreationSerial() : 0;
}

// The keys both pass orders share, in their order: lightmaps, static batch (descending), shader,
// material, pass; -1 when a comes first, 1 when b does, 0 when they tie.
int32_t CompareDrawStates(const ForwardPassEntry& a, const RenderObjectEntry& x, const ForwardPassEntry& b,
                          const RenderObjectEntry& y)
{
    if (x.lightmapIndices != y.lightmapIndices)
        return x.lightmapIndices < y.lightmapIndices ? -1 : 1;
    // Descending order puts positive static batch keys ahead of 0, the value the draw loop treats
    // as not statically batched: keys 0, 7 and 3 sort as 7, 3, 0.
    if (x.staticBatchKey != y.staticBatchKey)
        return x.staticBatchKey > y.staticBatchKey ? -1 : 1;
    if (x.shader != y.shader)
        return InstanceIDOf(x.shader) < InstanceIDOf(y.shader) ? -1 : 1;
    if (x.material != y.material)
        return InstanceIDOf(x.material) < InstanceIDOf(y.material) ? -1 : 1;
    if (a.GetPassIndex() != b.GetPassIndex())
        return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
    return 0;
}

// Calls the hooks from the cursor whose queue is at most the limit (below it when exclusive),
// passing over those below the loop's first queue.
void RunRenderQueueHooks(RenderQueueHooks::const_iterator& cursor, const RenderQueueHooks& hooks, const RenderLoop& loop,
                         int32_t limit, bool exclusive, ShaderKeywordSet& keywords)
{
    // Relies on the hooks being ordered by queue. The cursor is the caller's and moves only
    // forward, so a hook runs at most once per loop however often this is called.
    while (cursor != hooks.end() && cursor->first < loop.queueFirst)
        ++cursor;
    while (cursor != hooks.end() && (exclusive ? cursor->first < limit : cursor->first <= limit))
    {
        cursor->second->RenderRenderable(*loop.cullResults, keywords);
        ++cursor;
    }
}

// Working data of one RenderForwardObjects call, in temporary memory. PrepareForwardObjects fills
// it, the sort reorders only the passes, and the offsets and blocks stay indexed by the original
// object order.
struct ForwardPrepared
{
    // One offset per object into blockBuffer, or -1 for an object that was skipped. Offsets stay
    // valid when the buffer grows, which pointers would not.
    dynamic_array<int32_t> blockOffsets = dynamic_array<int32_t>(kMemTempAlloc);
    ForwardLightsBlockBuffer blockBuffer = ForwardLightsBlockBuffer(kMemTempAlloc);
    dynamic_array<ForwardPassEntry> passes{kMemTempAlloc};
};

// Chooses a subshader for each object, builds its light block and appends an entry for each pass
// that can be drawn. A skipped object keeps its place in blockOffsets, so indices still match, but
// adds no passes.
void PrepareForwardObjects(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects, ForwardPrepared& prepared)
{
    CullResults& results = *loop.cullResults;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting current = quality ? quality->GetCurrent() : QualitySetting();
    const uint32_t qualityOptions = current.softVegetation ? kQualityOptionSoftVegetation : 0u;
    // No device here reports RGBM lightmap support.
    const bool rgbm = false;

    ForwardLightSettings flags;
    flags.maxPixelLights = current.pixelLightCount;
    if (const RenderSettings* settings = GetRenderSettings())
        flags.ambientSH = settings->GetAmbientProbeInUse();
    const bool vertexLit = results.parameters.renderingPath == Camera::kRenderPathVertexLit;
    if (vertexLit)
        flags.maxPixelLights = 0;

    const size_t count = objects.size();
    prepared.blockOffsets.reserve(count);
    // Only an estimate, with room for three light pointers per object; blocks with more lights
    // make the buffer grow.
    prepared.blockBuffer.reserve(count * (sizeof(ForwardLightsBlock) + 3 * sizeof(const ActiveLight*)));
    // The light lists must be finished before their sizes and contents are read below.
    SyncFence(results.lightListFence);
    // The offsets need one element more than there are nodes, because a node's range ends where
    // the next one begins. If the sizes disagree, objects are lit without per-object pairs.
    const bool hasLightLists = results.objectLightOffsets.size() == results.renderNodes.size() + 1;

    for (size_t n = 0; n < count; ++n)
    {
        RenderObjectEntry& object = objects[n];
        const bool lightmapped = (object.lightmapIndices & 0xffffu) < kNoLightmapIndexAlternate;
        // The settings struct is shared by all objects, so the flags are reset here; otherwise the
        // vertex-lit or no-additive flag of one object would carry over to the next.
        flags.flags = lightmapped ? kForwardLightLightmapped : 0;
        prepared.blockOffsets.push_back(-1);

        ShaderLang::RuntimeShader& shader = *object.shader->GetRuntimeShader();
        // The mirrored bit shares this field with the index. It is masked off before any
        // comparison and put back when the choice is stored.
        int32_t subShaderIndex = object.subShader & ~kSubShaderMirroredBit;
        if (subShaderIndex == kSubShaderNotChosen)
        {
            // On the vertex-lit path -1 forces the fallback below. On the forward path the
            // fallback is reached only when the shader has no forward subshader.
            subShaderIndex = vertexLit ? -1 : shader.GetPathSubShaderIndex(ShaderLang::kPassTypeForward);
            if (subShaderIndex < 0)
            {
                subShaderIndex = shader.GetPathSubShaderIndex(lightmapped ? ShaderLang::kPassTypeVertexLitLightmapped
                                                                          : ShaderLang::kPassTypeVertexLit);
                flags.flags |= kForwardLightVertexLit;
            }
            if (subShaderIndex < 0 || subShaderIndex >= shader.GetSubShaderCount())
                continue;
            // Storing the choice lets a later pass over the same object skip the search and lets
            // the state key see the real subshader.
            object.subShader = uint16_t((object.subShader & kSubShaderMirroredBit) | uint16_t(subShaderIndex));
        }
        else if (subShaderIndex >= shader.GetSubShaderCount())
            continue;
        const ShaderLang::SubShader& subShader = shader.GetSubShader(subShaderIndex);
        const bool vertexLitSubShader = (flags.flags & kForwardLightVertexLit) != 0;
        if (!vertexLitSubShader && !subShader.HasForwardAddPass())
            flags.flags |= kForwardLightNoAdditivePass;

        prepared.blockOffsets.back() = int32_t(prepared.blockBuffer.size());
        const LightImportancePair* pairs = nullptr;
        int32_t pairCount = 0;
        if (hasLightLists && object.nodeIndex >= 0 && size_t(object.nodeIndex) < results.renderNodes.size())
        {
            // The pairs of node i occupy offsets[i] up to but excluding offsets[i + 1]. With
            // offsets 0, 2, 5, node 1 owns pairs 2, 3 and 4, so pairCount is 3. A range that runs
            // backwards or past the array leaves the object with no pairs.
            const uint32_t first = results.objectLightOffsets[size_t(object.nodeIndex)];
            const uint32_t end = results.objectLightOffsets[size_t(object.nodeIndex) + 1];
            if (first <= end && end <= results.objectLightPairs.size())
            {
                pairs = results.objectLightPairs.data() + first;
                pairCount = int32_t(end - first);
            }
        }
        ForwardLitObject lit;
        lit.layer = object.node->renderer ? object.node->renderer->GetLayer() : 0;
        lit.bounds = object.node->transformInfo.worldAABB;
        lit.listHasOffScreenLights = object.node->litBySecondGroup;
        BuildForwardLightsBlock(prepared.blockBuffer, pairs, pairCount, results.visibleLights, lit, flags);
        // This reference points into the growing buffer, so it may be used only until the next
        // object's block is appended.
        const ForwardLightsBlock& block =
            *reinterpret_cast<const ForwardLightsBlock*>(prepared.blockBuffer.data() + prepared.blockOffsets.back());

        const int32_t passCount = subShader.GetPassCount();
        // Both tests are needed: the flag is set only when the subshader is chosen in this call,
        // while vertexLit also covers objects that arrive with a subshader already chosen.
        const bool vertexLitPasses = vertexLit || vertexLitSubShader;
        auto drawable = [&](int32_t index) {
            ShaderLang::Pass& pass = subShader.GetPass(index);
            const uint32_t required = pass.RequiresSoftVegetation() ? kQualityOptionSoftVegetation : 0u;
            return IsPassDrawable(qualityOptions, required, pass.GetLightMode(), lightmapped, rgbm, vertexLitPasses,
                                  block.pixelLightCount > 0);
        };
        // Counting stops at two because the entries need to know only whether the object has one
        // pass or several. The count must come first, since even the object's first entry carries
        // that flag.
        int32_t drawableCount = 0;
        for (int32_t index = 0; index < passCount && drawableCount < 2; ++index)
            drawableCount += drawable(index) ? 1 : 0;
        bool first = true;
        // The pass index is packed into the low bits of the flags, so passes whose index does not
        // fit the mask are left out.
        for (int32_t index = 0; index < passCount && index <= int32_t(kForwardPassIndexMask); ++index)
        {
            if (!drawable(index))
                continue;
            ShaderLang::Pass& pass = subShader.GetPass(index);
            ForwardPassEntry entry;
            entry.pass = &pass;
            entry.objectIndex = int32_t(n);
            // For an object with a base pass 0 and an additive pass 1 that has pixel lights, both
            // entries get the several-passes flag and only pass 0 is marked first. Without pixel
            // lights the additive pass is dropped, and the base entry is marked first but not as
            // one of several.
            entry.flags = uint32_t(index) | (uint32_t(pass.GetLightMode()) << kForwardPassLightModeShift) |
                          (first ? uint32_t(kForwardPassFirstOfObject) : 0u) |
                          (drawableCount >= 2 ? uint32_t(kForwardPassObjectHasSeveral) : 0u);
            prepared.passes.push_back(entry);
            first = false;
        }
    }
}

// Walks the sorted entries once, comparing each with the state last applied. Anything that changes
// device state between entries has to flush the batch first, because objects waiting in it would
// otherwise be drawn with the new values.
void PerformForwardRendering(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects, ForwardPrepared& prepared,
                             JobFence& sortFence, bool deferredRemainder, bool mainPass, bool opaque,
                             const ForwardMainLightShadow& shadow)
{
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const RenderQueueHooks& hooks = GetCameraManager().GetRenderQueueHooks();
    // Local additive lights narrow the scissor, so the caller's setting is saved here to be
    // restored after each such light and at the end.
    const bool scissorWasOn = device.IsScissorEnabled();
    const GfxRect savedScissor = device.GetScissorRect();

    device.SetViewMatrix(loop.worldToCamera);
    if (mainPass)
        camera.Clear(false);
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (RenderSettings* settings = GetRenderSettings())
        ambient = settings->SetupAmbient();
    if (IVRDevice* vr = opaque && !deferredRemainder ? GetIVRDevice() : nullptr)
        vr->SetForwardAmbient(ambient);
    const LightmapSettings* lightmaps = GetLightmapSettings();
    if (lightmaps)
        SetLightmapDecodeValues(*lightmaps);

    camera.GetCommandBuffers().ExecuteEvent(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha,
                                            context);
    // The entries may still be being sorted up to this point, so they must not be read earlier.
    SyncFence(sortFence);

    RenderStateKey previousKey;
    RenderStateKey currentKey;
    // The batch holds a pointer to previousKey, so that key may change only right after a flush.
    BatchRenderer batch(&previousKey);
    float appliedCoefficients[kSphericalHarmonicsValueCount] = {};
    // Uploading the zeros makes the device agree with appliedCoefficients, so the comparison in
    // the loop is valid from the first entry. The reflection probes below are started the same
    // way.
    ApplySphericalHarmonics(device, appliedCoefficients);
    LightmapSTState lightmapST;
    // Objects come sorted by their lightmaps: they are bound again only when the indices change.
    bool lightmapsBound = false;
    uint32_t boundLightmapIndices = 0;
    ReflectionProbeBlendData appliedProbes;
    appliedProbes.Clear();
    ApplyReflectionProbes(device, appliedProbes);

    // Its key is null at first, so the first entry never matches and gets a full setup.
    ForwardDrawState previous;
    const ChannelAssignments* channels = nullptr;
    int32_t currentQueue = loop.queueFirst;
    RenderQueueHooks::const_iterator cursor = hooks.begin();
    for (const ForwardPassEntry& entry : prepared.passes)
    {
        RenderObjectEntry& object = objects[size_t(entry.objectIndex)];
        const ForwardLightsBlock* block =
            ForwardLightsBlockAt(prepared.blockBuffer, prepared.blockOffsets, size_t(entry.objectIndex));
        BaseRenderer& renderer = *object.node->renderer;
        // Moves only upwards: entries sort by sortingKey before queue, so a later entry may have a
        // lower queue, and its hooks have then already run. A hook on queue 2450 runs before the
        // first object of that queue, since the limit is inclusive here.
        if (object.queue > currentQueue)
        {
            batch.Flush();
            currentQueue = object.queue;
            if (!loop.skipRenderQueueHooks)
                RunRenderQueueHooks(cursor, hooks, loop, currentQueue, false, context.keywords);
        }
        currentKey = BuildRenderStateKey(object);
        const bool forceUnbatched = object.staticBatchKey == 0 &&
                                    (deferredRemainder || (entry.flags & kForwardPassObjectHasSeveral) != 0);
        const int32_t lightMode = entry.GetLightMode();
        const ForwardDrawState state{&currentKey, entry.pass, block};
        bool stateChanged = false;
        // Additive passes are treated as changed every time, because they set up lights of their
        // own for each draw.
        if (lightMode == ShaderLang::kLightModeForwardAdd || !SameForwardDrawState(state, previous))
        {
            batch.Flush();
            previousKey = currentKey;
            // Points at previousKey rather than currentKey, which is overwritten on each turn; a
            // pointer to currentKey would make the key comparison match itself.
            previous = ForwardDrawState{&previousKey, entry.pass, block};
            SetLODFadeState(device, context.keywords, currentKey.lodFade);
            SetNegativeScaleSign(device, (currentKey.subShaderBits & kSubShaderMirroredBit) != 0);
            stateChanged = true;
        }
        else
        {
            // The state is equal here, so nothing has been flushed yet. A value of 1 keeps the
            // object out of the waiting batch in all cases, 2 only while its LOD fade is non-zero.
            const int32_t disableBatching = object.shader->GetRuntimeShader()->GetDisableBatching();
            if (forceUnbatched || disableBatching == 1 || (disableBatching == 2 && currentKey.lodFade != 0.0f))
                batch.Flush();
        }

        // Passes other than the base pass ask for all zeros, so an additive pass does not see the
        // ambient values the base pass left behind.
        const float* coefficients = lightMode == ShaderLang::kLightModeForwardBase && block ? block->sh.sh
                                                                                            : nullptr;
        float wanted[kSphericalHarmonicsValueCount] = {};
        if (coefficients)
            std::memcpy(wanted, coefficients, sizeof(wanted));
        if (std::memcmp(wanted, appliedCoefficients, sizeof(wanted)) != 0)
        {
            // Values already waiting in the batch were drawn with the old coefficients.
            batch.Flush();
            std::memcpy(appliedCoefficients, wanted, sizeof(wanted));
            ApplySphericalHarmonics(device, appliedCoefficients);
        }
        // The bound flag is separate from the indices because any index value, including 0, may be
        // a real request on the first entry.
        if (lightmaps && (!lightmapsBound || object.lightmapIndices != boundLightmapIndices))
        {
            batch.Flush();
            BindRendererLightmaps(*lightmaps, object.lightmapIndices);
            boundLightmapIndices = object.lightmapIndices;
            lightmapsBound = true;
        }
        lightmapST.Apply(device, renderer, object.staticBatchKey);
        ReflectionProbeBlendData wantedProbes;
        wantedProbes.Clear();
        SelectReflectionProbes(renderer.m_ReflectionProbeUsage, object.node->transformInfo.worldAABB,
                               renderer.m_ProbeAnchor, wantedProbes);
        if (std::memcmp(&wantedProbes, &appliedProbes, sizeof(wantedProbes)) != 0)
        {
            batch.Flush();
            appliedProbes = wantedProbes;
            ApplyReflectionProbes(device, appliedProbes);
        }

        const TransformInfo& transform = object.node->transformInfo;
        if (lightMode == ShaderLang::kLightModeForwardAdd)
        {
            if (!block)
                continue;
            // One draw per pixel light. With three lights the first two use fade 1 and the third
            // uses lastPixelLightFade, which lets the weakest slot fade out instead of popping.
            // Draws are unbatched since light constants change between them.
            for (int32_t i = 0; i < block->pixelLightCount; ++i)
            {
                const ActiveLight& light = *block->GetLights()[i];
                const float fade = i == block->pixelLightCount - 1 ? block->lastPixelLightFade : 1.0f;
                SetupForwardLight(device, *light.light, context, fade);
                shadow.SetAdditiveLight(light, context);
                const bool local = light.light->m_Type != kLightDirectional;
                if (local)
                    SetLightScissorRect(light.screenRect, loop.renderRect, false, device);
                if (const ChannelAssignments* additive =
                        object.material->SetPassWithShader(*entry.pass, context, *object.shader))
                    batch.RenderRendererUnbatched(renderer, transform, object.subset, *additive);
                if (local)
                {
                    // Restored after each light, so a directional light that follows is not
                    // clipped to the previous light's rectangle.
                    if (scissorWasOn)
                        device.SetScissorRect(savedScissor);
                    else
                        device.DisableScissor();
                }
            }
            // Leaves channels untouched. That is harmless for the next entry: a non-additive one
            // has a different pass, counts as changed and sets channels again.
            continue;
        }
        // Lights and pass are set up once per run of equal state; later entries of the run reuse
        // channels.
        if (stateChanged)
        {
            if (lightMode >= ShaderLang::kLightModeVertex && lightMode <= ShaderLang::kLightModeVertexLMRGBM)
            {
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupVertexLitLights(device, block ? block->vertexLightCount : 0, block ? block->GetVertexLights() : nullptr,
                                     context);
            }
            else if (lightMode == ShaderLang::kLightModeForwardBase && block)
            {
                SetupForwardBaseLights(device, *block, context);
                shadow.SetKeywords(block, context.keywords);
            }
            else if (lightMode == ShaderLang::kLightModeAlways)
                SetupVertexLitLights(device, 0, nullptr, context);
            channels = object.material->SetPassWithShader(*entry.pass, context, *object.shader);
            // A pass that cannot be set up draws nothing, and neither do the entries sharing its state.
        }
        if (channels)
            batch.AddRenderer(renderer, transform, object.subset, *channels);
    }
    batch.Flush();
    if (scissorWasOn)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    // Runs the hooks still left below queueEnd, including those past the last object's queue. The
    // limit is exclusive, so a hook on queueEnd itself is left out.
    if (!loop.skipRenderQueueHooks)
        RunRenderQueueHooks(cursor, hooks, loop, loop.queueEnd, true, context.keywords);
    // Set again so that the event after the loop starts from the loop's view, whatever the hooks
    // did to it.
    device.SetViewMatrix(loop.worldToCamera);
    camera.GetCommandBuffers().ExecuteEvent(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha,
                                            context);
}
} // namespace

// Decides from quality options, light mode and lighting path whether a pass yields an entry. On
// the vertex-lit path exactly one of the three vertex modes fits an object, by its lightmap and
// the encoding; on the forward path an additive pass needs at least one pixel light.
bool IsPassDrawable(uint32_t qualityOptions, uint32_t passOptions, int32_t lightMode, bool lightmapped, bool rgbm,
                    bool vertexLit, bool hasAdditionalLights)
{
    // All required bits must be present: a pass requiring 1 fails against options 0, while a pass
    // requiring 0 passes against anything.
    if ((passOptions & qualityOptions) != passOptions)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
        case ShaderLang::kLightModeAlways:
            return true;
        case ShaderLang::kLightModeVertex:
            return !lightmapped;
        case ShaderLang::kLightModeVertexLM:
            return lightmapped && !rgbm;
        case ShaderLang::kLightModeVertexLMRGBM:
            return lightmapped && rgbm;
        default:
            return false;
        }
    }
    return lightMode == ShaderLang::kLightModeAlways || lightMode == ShaderLang::kLightModeForwardBase ||
           (lightMode == ShaderLang::kLightModeForwardAdd && hasAdditionalLights);
}

// Groups equal draw states to keep state changes few, with distance as a coarse criterion before
// the state and an exact one after it. The final object index makes the order repeatable.
bool CompareOpaqueEntries::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObjectEntry& x = objects[a.objectIndex];
    const RenderObjectEntry& y = objects[b.objectIndex];
    if (x.sortingKey != y.sortingKey)
        return x.sortingKey < y.sortingKey;
    if (x.queue != y.queue)
        return x.queue < y.queue;
    // Puts the first pass of every object in a queue ahead of all further passes, so additive
    // passes follow the base passes they add to.
    const bool firstA = a.flags & kForwardPassFirstOfObject;
    const bool firstB = b.flags & kForwardPassFirstOfObject;
    if (firstA != firstB)
        return firstA;
    // Without the buckets, state alone decides before distance. With them, two objects in
    // different buckets are ordered by distance even if that splits a group of equal state.
    if (distanceBuckets && SortDistanceBucket(x.sortDistance) != SortDistanceBucket(y.sortDistance))
        return SortDistanceBucket(x.sortDistance) < SortDistanceBucket(y.sortDistance);
    if (const int32_t order = CompareDrawStates(a, x, b, y); order != 0)
        return order < 0;
    // Larger values come first, the reverse of CompareTransparentEntries.
    if (x.sortDistance != y.sortDistance)
        return x.sortDistance > y.sortDistance;
    if (x.extraOrder != y.extraOrder)
        return x.extraOrder > y.extraOrder;
    return a.objectIndex < b.objectIndex;
}

// Blending depends on draw order, so distance and explicit order outrank state here, and grouping
// by state applies only among entries that tie on those. An object's passes therefore stay at its
// own distance instead of moving behind other objects.
bool CompareTransparentEntries::operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const
{
    const RenderObjectEntry& x = objects[a.objectIndex];
    const RenderObjectEntry& y = objects[b.objectIndex];
    if (x.sortingKey != y.sortingKey)
        return x.sortingKey < y.sortingKey;
    if (x.queue != y.queue)
        return x.queue < y.queue;
    if (x.sortDistance != y.sortDistance)
        return x.sortDistance < y.sortDistance;
    if (x.extraOrder != y.extraOrder)
        return x.extraOrder < y.extraOrder;
    if (x.materialIndex != y.materialIndex)
        return x.materialIndex < y.materialIndex;
    const bool firstA = a.flags & kForwardPassFirstOfObject;
    const bool firstB = b.flags & kForwardPassFirstOfObject;
    if (firstA != firstB)
        return firstA;
    if (const int32_t order = CompareDrawStates(a, x, b, y); order != 0)
        return order < 0;
    // The scene's node order follows its adds and removes: two overlapping sprites at one depth
    // would swap whenever an unrelated renderer left the scene.
    if (const uint64_t madeA = CreationSerialOf(x), madeB = CreationSerialOf(y); madeA != madeB)
        return madeA < madeB;
    return a.objectIndex < b.objectIndex;
}

// Tells whether two entries can share one setup. Each object has its own block, so the contents
// are compared rather than the addresses. Ambient coefficients are left out, as the draw loop
// checks them separately. A missing key or block on either side counts as different.
bool SameForwardDrawState(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (&a == &b)
        return true;
    if (!a.key || !b.key || RenderStateKeyDiffers(*a.key, *b.key) || a.pass != b.pass || !a.block || !b.block)
        return false;
    const ForwardLightsBlock& x = *a.block;
    const ForwardLightsBlock& y = *b.block;
    if (x.mainLight != y.mainLight || x.pixelLightCount != y.pixelLightCount ||
        x.vertexLightCount != y.vertexLightCount)
        return false;
    // The list holds pixel and vertex lights together. Order matters: the same two lights swapped
    // count as another state.
    const int32_t lights = x.pixelLightCount + x.vertexLightCount;
    for (int32_t i = 0; i < lights; ++i)
        if (x.GetLights()[i] != y.GetLights()[i])
            return false;
    // The tolerance ignores rounding noise: fades 0.5 and 0.5000005 still match, 0.5 and 0.51 do
    // not.
    return std::abs(x.lastPixelLightFade - y.lastPixelLightFade) <= 1e-6f &&
           std::abs(x.lastVertexLightFade - y.lastVertexLightFade) <= 1e-6f;
}

// Packs nine coefficients for each of three colour channels into seven consecutive shader vectors:
// three linear, three quadratic and one shared. It writes without flushing, so the caller must
// flush first.
void ApplySphericalHarmonics(GfxDevice& device, const float* c)
{
    static const int32_t kFirst = FindBuiltinVectorIndex("kolvi_SHAr");
    Vector4Values* values = device.GetBuiltinValues().vectors + kFirst;
    auto at = [c](int32_t channel, int32_t k) { return c[channel * 9 + k]; };
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // The sixth-index term stands for c6 * (3z² - 1): its -1 is folded into the constant here
        // and its 3 goes into the quadratic vector. With c0 = 0.5 and c6 = 0.1 the constant is 0.4
        // and the z² factor 0.3, giving 0.7 at z = 1, the same as 0.5 + 0.1 * 2.
        values[channel] = {at(channel, 3), at(channel, 1), at(channel, 2), at(channel, 0) - at(channel, 6)};
        values[3 + channel] = {at(channel, 4), at(channel, 5), 3.0f * at(channel, 6), at(channel, 7)};
    }
    values[6] = {at(0, 8), at(1, 8), at(2, 8), 1.0f};
}

// Writes the renderer's own tiling and offset when it is lightmapped and not statically batched,
// and the identity (scale 1, offset 0) otherwise. A run of identity renderers writes the values
// once.
void LightmapSTState::Apply(GfxDevice& device, const BaseRenderer& renderer, int32_t staticBatchKey)
{
    static const int32_t kLightmapST = FindBuiltinVectorIndex("kolvi_LightmapST");
    static const int32_t kDynamicLightmapST = FindBuiltinVectorIndex("kolvi_DynamicLightmapST");
    Vector4Values* values = device.GetBuiltinValues().vectors;
    const bool lightmapped =
        renderer.GetLightmapIndex(0) < kNoLightmapIndexAlternate || renderer.GetLightmapIndex(1) < kNoLightmapIndexAlternate;
    if (staticBatchKey == 0 && lightmapped)
    {
        const Vector4f& baked = renderer.GetLightmapTilingOffset(0);
        const Vector4f& realtime = renderer.GetLightmapTilingOffset(1);
        values[kLightmapST] = {baked.x, baked.y, baked.z, baked.w};
        values[kDynamicLightmapST] = {realtime.x, realtime.y, realtime.z, realtime.w};
        m_IsDefault = false;
        m_Initialized = true;
        return;
    }
    // Both flags are needed: until the first write the device may hold values from elsewhere, so
    // the identity cannot be assumed to be in place.
    if (m_Initialized && m_IsDefault)
        return;
    values[kLightmapST] = {1.0f, 1.0f, 0.0f, 0.0f};
    values[kDynamicLightmapST] = {1.0f, 1.0f, 0.0f, 0.0f};
    m_IsDefault = true;
    m_Initialized = true;
}

// Entry point for one set of objects. The prepared data lives on this stack frame and is used by
// the sort, so the sort must be finished before returning; PerformForwardRendering waits for it.
void RenderForwardObjects(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects, bool opaque,
                          bool deferredRemainder, bool mainPass)
{
    ForwardPrepared prepared;
    PrepareForwardObjects(loop, objects, prepared);
    JobFence sortFence;
    // The comparators read the objects through a raw pointer, so the array must not be resized
    // while the sort may be running.
    if (opaque)
        StartSort(prepared.passes.data(), prepared.passes.size(),
                  CompareOpaqueEntries{objects.data(), DistanceBucketsOn(*loop.camera)}, sortFence);
    else
        StartSort(prepared.passes.data(), prepared.passes.size(), CompareTransparentEntries{objects.data()}, sortFence);
    ForwardMainLightShadow shadow;
    // May overlap with the sort, so it is given the objects and light blocks but not the passes
    // being reordered. Transparent objects keep the default shadow state.
    if (opaque)
        shadow.Begin(loop, objects, prepared.blockBuffer, prepared.blockOffsets, *GetGlobalPassApplyContext());
    PerformForwardRendering(loop, objects, prepared, sortFence, deferredRemainder, mainPass, opaque, shadow);
    // The keyword set is global and outlives this call; left set, shadow keywords would select
    // shadowed variants in whatever renders next.
    ClearShadowKeywords(GetGlobalPassApplyContext()->keywords);
}
