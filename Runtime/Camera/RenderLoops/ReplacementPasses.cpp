/*
 * Draws visible objects with a chosen sub-shader in two kinds of pass. A Render function allocates
 * a pass, a builder filters material slots into nodes and entries, and SubmitPass copies the
 * context, starts the sort and queues a draw function that waits for it. Both kinds share the
 * templated build and submission and differ in their filters, comparison and draw function.
 * Everything the draw reads must be in the pass before submission, because the caller gives the
 * pass up there. RenderDepthTexturesLate uses both kinds to add objects to a camera's depth
 * textures and sets the camera up again after each.
 */
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"

#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPassKeys.h"
#include "Runtime/Camera/RenderLoops/SortEntries.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Transform/ScaleKind.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

// Named: the folder builds as one unit, where unnamed helpers of different files would meet.
namespace replacementpass
{
// Inclusive: a material at queue 2500 still enters the depth pass, one at 2501 does not.
constexpr int32_t kLastOpaqueQueue = 2500;
constexpr uint8_t kCastShadowsOnly = 3;
constexpr int32_t kHardShadows = 1;

// Reads the tag from the active sub-shader alone. The result is -1 both without an active
// sub-shader and without the tag, and SelectCasterSubShader treats the two alike.
int32_t ShaderTagValue(const Shader& shader, int32_t tagId)
{
    const ShaderLang::RuntimeShader* runtime = shader.GetRuntimeShader();
    const ShaderLang::SubShader* active = runtime ? runtime->GetActiveSubShader() : nullptr;
    if (!active)
        return -1;
    const auto found = active->tags.find(tagId);
    return found == active->tags.end() ? -1 : found->second;
}

// What a build keeps while it adds entries: each renderer's node, queued once.
template <typename Entry>
struct PassBuilder
{
    ObjectPass<Entry>& pass;
    const ReplacementInfo& replacement;
    // Turns on the depth pass's filters in AddSlot: no default material for an empty slot, the
    // queue limit and the need for a caster pass.
    bool depth;
    // Maps a renderer to its node's index in pass.nodes. Several slots, or several render objects
    // of one renderer, then refer to the same node.
    std::map<const BaseRenderer*, uint32_t> queued;

    PassBuilder(ObjectPass<Entry>& built, const ReplacementInfo& info, bool depthPass)
        : pass(built), replacement(info), depth(depthPass)
    {
        // The wanted camera must be current before a build starts. Its matrix is stored here once
        // and serves both the distances of BuildFromNodes and the view matrix of the later draw;
        // without a camera both use world space.
        const Camera* camera = GetCameraManager().GetCurrentCamera();
        pass.worldToCamera = camera ? camera->GetWorldToCameraMatrix() : Matrix4x4f::identity;
    }

    // One material slot of a visible node at the given distance; the completion adds what only
    // one kind of entry keeps.
    template <typename CompleteEntry>
    void AddSlot(const VisibleRenderNode& visible, int32_t slot, float distance, const CompleteEntry& completeEntry)
    {
        BaseRenderer& renderer = *visible.renderer;
        Material* material = PPtr<Material>(renderer.GetMaterialID(slot)).Dereference();
        // -1 means that the material has no override, so the selection falls back to its shader's
        // own tag. An empty slot in a replacement pass keeps -1 too: the default material stands
        // in and its shader decides.
        int32_t tagValue = -1;
        if (material)
            tagValue = material->GetTag(replacement.tagId);
        else if (!depth)
            material = Material::GetDefaultMaterial();
        // A null material leaves this null as well, so the test below returns before the material
        // is read. This is how the depth pass drops empty slots.
        Shader* own = material ? material->GetShader() : nullptr;
        if (!own || (depth && material->GetActualRenderQueue() > kLastOpaqueQueue))
            return;
        const int32_t subShader = SelectCasterSubShader(*own, replacement.shader, replacement.tagId, tagValue);
        if (subShader < 0)
            return;
        // Must be the shader that the selection searched, because the sub-shader index has a
        // meaning only within it.
        Shader* drawn = replacement.shader ? replacement.shader : own;
        int32_t casterPassIndex = -1;
        if (depth && !drawn->GetShadowCasterPass(subShader, casterPassIndex))
            return;

        // Comes after all the filters, so a renderer whose slots all drop out adds no node. The 0
        // is a placeholder that a new renderer overwrites with its real index below.
        auto [found, added] = queued.try_emplace(&renderer, 0u);
        if (added)
        {
            found->second = uint32_t(renderer.AddAsRenderNode(pass.nodes, -1, -1, replacement.tagId));
            RenderNode& node = pass.nodes.GetNode(found->second);
            node.worldMatrix = visible.transformInfo.worldMatrix;
            node.transformType = visible.transformInfo.transformType;
        }
        Entry entry;
        entry.nodeIndex = found->second;
        entry.subShaderIndex = subShader;
        entry.shader = drawn;
        entry.materialIndex = slot;
        entry.lodFade = visible.lodFade;
        completeEntry(entry, renderer);
        // The material is that of the slot, or the default one, not anything of the replacement
        // shader. Slots with the same material thus get equal material bits and can end up next to
        // each other.
        entry.sortKey = MakeReplacementSortKey(subShader, uint32_t(renderer.GetStaticBatchKey()), distance,
                                               material->GetInstanceID());
        pass.entries.push_back(entry);
    }
};

// Every material slot of the visible nodes, at the view-space z of each node's bounds centre.
template <typename Entry, typename CompleteEntry>
void BuildFromNodes(ObjectPass<Entry>& pass, const dynamic_array<VisibleRenderNode>& nodes,
                    const ReplacementInfo& replacement, bool depth, const CompleteEntry& completeEntry)
{
    // Must come before the loop: the constructor fills pass.worldToCamera, from which the
    // distances are computed.
    PassBuilder<Entry> builder(pass, replacement, depth);
    // A starting capacity, not a limit: 8 nodes reserve 4 entries for a depth pass and 2 for a
    // replacement pass, and push_back grows the array when more slots pass the filters.
    pass.entries.reserve(depth ? nodes.size() / 2 : nodes.size() / 4);
    for (const VisibleRenderNode& visible : nodes)
    {
        BaseRenderer* renderer = visible.renderer;
        // The shadows-only test applies to the depth pass alone; a replacement pass keeps such a
        // renderer when it is among the nodes.
        if (!renderer || (depth && renderer->m_CastShadows == kCastShadowsOnly))
            continue;
        // Computed once per node, so the slots of one renderer tie in the distance bits and differ
        // in the key by sub-shader and material at most.
        const float distance = pass.worldToCamera.MultiplyPoint3(visible.transformInfo.worldAABB.m_Center).z;
        const int32_t materialCount = renderer->GetMaterialCount();
        for (int32_t slot = 0; slot < materialCount; ++slot)
            builder.AddSlot(visible, slot, distance, completeEntry);
    }
}

// Each render object's own slot, its material resolved again from the renderer, at its sort
// distance.
template <typename Entry, typename CompleteEntry>
void BuildFromObjects(ObjectPass<Entry>& pass, const dynamic_array<RenderObjectEntry>& objects,
                      const ReplacementInfo& replacement, bool depth, const CompleteEntry& completeEntry)
{
    // Needed here for the view matrix of the draw as well, although the distances come from the
    // objects themselves.
    PassBuilder<Entry> builder(pass, replacement, depth);
    // An object adds at most one entry, so this capacity is enough for the whole loop.
    pass.entries.reserve(objects.size());
    for (const RenderObjectEntry& object : objects)
    {
        const VisibleRenderNode* visible = object.node;
        if (!visible || !visible->renderer || (depth && visible->renderer->m_CastShadows == kCastShadowsOnly))
            continue;
        builder.AddSlot(*visible, object.materialIndex, object.sortDistance, completeEntry);
    }
}

// Copies the two renderer values that ReplacementDrawsBefore compares besides the packed key. They
// are read during the build, so the sort jobs need not touch the renderer.
void CompleteReplacementEntry(ReplacementEntry& entry, const BaseRenderer& renderer)
{
    entry.sortingKey = renderer.m_SortingKey;
    entry.extraOrder = renderer.GetDrawOrderAtEqualDistance();
}

// Depth entries need nothing beyond the shared fields; the empty function only satisfies the
// callback that AddSlot calls.
void CompleteDepthEntry(DepthEntry&, const BaseRenderer&) {}

// Finds the queued material record of an entry, or null when the node or slot index is out of
// range or the record has no shared data. The node pointer may already be set when the result is
// null, so callers test the result and not the node.
template <typename Entry>
const RenderNodeMaterial* MaterialOf(ObjectPass<Entry>& pass, const Entry& entry, const RenderNode*& node)
{
    if (entry.nodeIndex >= pass.nodes.GetNodeCount())
        return nullptr;
    node = &pass.nodes.GetNode(entry.nodeIndex);
    if (entry.materialIndex < 0 || entry.materialIndex >= node->materialCount)
        return nullptr;
    const RenderNodeMaterial& record = pass.nodes.GetMaterials(*node)[entry.materialIndex];
    return record.sharedData ? &record : nullptr;
}

// Tests one bit, since the transform type can carry others. An odd number of negative scale axes
// turns the triangle winding round, which the draws pass on through SetNegativeScaleSign.
bool IsMirrored(const RenderNode& node)
{
    return (node.transformType & kOddNegativeScaleTransform) != 0;
}

// Called by the device after the sort, with the pass that SubmitPass gave it. Each entry is set up
// from scratch and drawn on its own, in the sorted order, using the pass's own context instead of
// the caller's.
void DrawReplacementPass(void* argument)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(argument);
    PassApplyContext& context = pass.context;
    GfxDevice& device = GetGfxDevice();
    // Declared before the batch renderer, which keeps working with its address and so must be
    // destroyed first.
    RenderStateKey stateCache;
    BatchRenderer batch(&stateCache);
    batch.SetRenderNodeQueue(&pass.nodes);
    device.SetViewMatrix(pass.worldToCamera);
    for (const ReplacementEntry& entry : pass.entries)
    {

        const RenderNode* node = nullptr;
        const RenderNodeMaterial* material = MaterialOf(pass, entry, node);
        if (!material)
            continue;
        // Receives the context's keywords, so it comes before ApplyMaterialPass, which combines
        // them with the material's and hands them to the pass.
        SetLODFadeState(device, context.keywords, entry.lodFade);
        SetNegativeScaleSign(device, IsMirrored(*node));
        const int32_t subset = pass.nodes.GetSubsetIndices(*node)[entry.materialIndex];
        const ShaderLang::SubShader& subShader = entry.shader->GetRuntimeShader()->GetSubShader(entry.subShaderIndex);
        // Passes draw in the order of the sub-shader. One that cannot be set up returns null and
        // is skipped, and the following passes still run.
        for (int32_t index = 0; index < subShader.GetPassCount(); ++index)
            if (const ChannelAssignments* channels =
                    ApplyMaterialPass(subShader.GetPass(index), *material->sharedData, context, *entry.shader))
                batch.RenderNodeUnbatched(int32_t(entry.nodeIndex), subset, *channels);
    }
    // Comes after the last draw, because the batch renderer reads the nodes through the pointer it
    // was given above.
    pass.nodes.Cleanup();
}

// What decides whether consecutive depth entries share their pass set-up.
struct DepthDrawState
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShaderIndex = -1;
    float lodFade = 0.0f;
    int32_t propertyBlockValue = 0;

    bool operator!=(const DepthDrawState& other) const
    {
        // The fade is compared through LODFadesDiffer, the other fields exactly. A difference in
        // one field is enough to end a run of shared set-up.
        return material != other.material || shader != other.shader || subShaderIndex != other.subShaderIndex ||
               propertyBlockValue != other.propertyBlockValue || LODFadesDiffer(lodFade, other.lodFade);
    }
};

// Called by the device after the sort. The loop collects nodes in the batch renderer as long as
// the state stays equal and flushes them when it changes, so a run of equal entries costs one
// ApplyMaterialPass. With three entries of materials A, A and B, the pass is applied twice.
void DrawDepthPass(void* argument)
{
    DepthPass& pass = *static_cast<DepthPass*>(argument);
    PassApplyContext& context = pass.context;
    GfxDevice& device = GetGfxDevice();
    int32_t biasIndex = 0;
    if (FindBuiltinVector("kolvi_LightShadowBias", biasIndex))
        device.GetBuiltinValues().vectors[biasIndex] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Changes the keywords of the pass's copy of the context, so the caller's keywords stay as
    // they were. It comes before the loop because every ApplyMaterialPass there builds on them.
    SetShadowKeywords(context.keywords, kLightDirectional, kHardShadows, false, false, ShadowEnvironment::Current());

    RenderStateKey stateCache;
    BatchRenderer batch(&stateCache);
    batch.SetRenderNodeQueue(&pass.nodes);
    device.SetViewMatrix(pass.worldToCamera);
    DepthDrawState previous;
    // Makes the first drawable entry set up its pass, whatever the default values of the previous
    // state are.
    bool started = false;
    // Kept from one entry to the next. When the set-up of a run fails it stays null, and the rest
    // of that run is skipped without another attempt.
    const ChannelAssignments* channels = nullptr;
    for (const DepthEntry& entry : pass.entries)
    {
        const RenderNode* node = nullptr;
        const RenderNodeMaterial* material = MaterialOf(pass, entry, node);
        if (!material)
            continue;
        const DepthDrawState state{material->sharedData, entry.shader, entry.subShaderIndex, entry.lodFade,
                                   node->propertyBlockValue};
        if (!started || state != previous)
        {
            // The nodes collected so far belong to the old state and must be drawn before the
            // fade, scale sign or pass changes below.
            batch.Flush();
            SetLODFadeState(device, context.keywords, entry.lodFade);
            SetNegativeScaleSign(device, IsMirrored(*node));
            int32_t passIndex = -1;
            // Looked up again because the entry stores the sub-shader and not the pass. The build
            // accepted the entry only after finding a caster pass; the index is an output that is
            // not used here.
            ShaderLang::Pass* caster = entry.shader->GetShadowCasterPass(entry.subShaderIndex, passIndex);
            channels = caster ? ApplyMaterialPass(*caster, *material->sharedData, context, *entry.shader) : nullptr;
            previous = state;
            started = true;
        }
        else if (pass.noBatching && node->renderer->GetStaticBatchKey() == 0)
            batch.Flush();
        // Within a run, noBatching flushes ahead of each node whose static batch key is 0, so such
        // a node does not join those before it; nodes with another key still collect.
        if (channels)
            batch.AddRenderNode(int32_t(entry.nodeIndex), pass.nodes.GetSubsetIndices(*node)[entry.materialIndex],
                                *channels);
    }
    // Draws the last run, which no state change has flushed, and must precede the clean-up of the
    // nodes it refers to.
    batch.Flush();
    pass.nodes.Cleanup();
}

// The common end of the four Render functions. The order matters: the context is copied before the
// draw is queued, the sort is started so that its fence exists, and the reference is given up
// last.
template <typename Entry, typename Compare>
void SubmitPass(ObjectPass<Entry>& pass, const Compare& compare, void (*draw)(void*), PassApplyContext& context)
{
    pass.context.CopyFrom(context);
    // From here the sort jobs may be moving the entries, so this thread must neither read nor
    // change them.
    StartSort(pass.entries.data(), pass.entries.size(), compare, pass.sortFence);
    GfxDevice& device = GetGfxDevice();
    // Given the fence so that the draw does not walk the entries before they are sorted.
    device.ExecuteAsync(draw, &pass, &pass.sortFence);
    // Gives up the reference that came with the allocation; the pass must not be used after this.
    device.ReleaseSharedData(&pass);
}

struct ReplacementEntryOrder
{
    bool operator()(const ReplacementEntry& a, const ReplacementEntry& b) const
    {
        return ReplacementDrawsBefore({a.sortingKey, a.sortKey, a.extraOrder}, {b.sortingKey, b.sortKey, b.extraOrder});
    }
};

// Compares the packed key alone: depth draws ignore the renderer's sorting key and extra order, so
// sub-shader and static batch group them first.
struct DepthEntryOrder
{
    bool operator()(const DepthEntry& a, const DepthEntry& b) const { return a.sortKey < b.sortKey; }
};
} // namespace replacementpass

const ChannelAssignments* ApplyMaterialPass(ShaderLang::Pass& pass, SharedMaterialData& material,
                                            PassApplyContext& context, Shader& shader)
{
    if (!shader.GetRuntimeShader())
        return nullptr;
    // Saved because the union with the material's keywords is meant for this one pass. The union
    // can add keywords to the context's but cannot turn any off.
    const ShaderKeywordSet contextKeywords = context.keywords;
    context.keywords |= material.keywords;
    GfxDevice& device = GetGfxDevice();
    device.IncrementStatsCounter();
    const ChannelAssignments* channels =
        pass.ApplyPass(device, material.stateHash, material.properties, context, shader.GetRuntimeShader());
    // Restored even when the set-up gave null; otherwise the next pass or entry would inherit this
    // material's keywords.
    context.keywords = contextKeywords;
    return channels;
}

int32_t SelectCasterSubShader(const Shader& materialShader, const Shader* replacement, int32_t tagId,
                              int32_t materialTagValue)
{
    if (!replacement)
        return materialShader.GetActiveSubShaderIndex();
    // Answers before the material's tags are looked at, so a shader without any tag is drawn too.
    if (tagId < 0)
        return 0;
    // The override wins: a material set to "Other" on a shader tagged "Opaque" is matched as
    // "Other".
    const int32_t value =
        materialTagValue != -1 ? materialTagValue : replacementpass::ShaderTagValue(materialShader, tagId);
    // Stops instead of searching for -1. AddSlot drops a slot with a negative index, so objects
    // without the tag stay out of the pass.
    if (value == -1)
        return -1;
    return replacement->FindSubShaderWithTag(tagId, value);
}

void BuildReplacementPass(ReplacementPass& pass, const dynamic_array<VisibleRenderNode>& nodes,
                          const ReplacementInfo& replacement)
{
    // The false leaves the depth filters off: late queues and shadows-only renderers stay in, and
    // empty slots get the default material.
    replacementpass::BuildFromNodes(pass, nodes, replacement, false, &replacementpass::CompleteReplacementEntry);
}

void BuildDepthPass(DepthPass& pass, const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement)
{
    replacementpass::BuildFromNodes(pass, nodes, replacement, true, &replacementpass::CompleteDepthEntry);
}

// Takes only the slots that the objects name, whereas the overload for visible nodes goes through
// every slot of each renderer.
void BuildDepthPass(DepthPass& pass, const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement)
{
    replacementpass::BuildFromObjects(pass, objects, replacement, true, &replacementpass::CompleteDepthEntry);
}

void RenderReplacementNodes(const dynamic_array<VisibleRenderNode>& nodes, Shader& shader, const std::string& tagName,
                            PassApplyContext& context)
{
    const int32_t tagId = tagName.empty() ? -1 : ShaderLang::GetTagId(tagName);
    RenderReplacementNodesById(nodes, ReplacementInfo{&shader, tagId}, context);
}

void RenderReplacementNodesById(const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement,
                                PassApplyContext& context)
{
    // Tested before the allocation, since the pass is both drawn and released through the device.
    if (!IsGfxDevice())
        return;
    // On the heap because the draw may run after this function has returned; SubmitPass gives up
    // the reference.
    ReplacementPass& pass = *new ReplacementPass();
    BuildReplacementPass(pass, nodes, replacement);
    replacementpass::SubmitPass(pass, replacementpass::ReplacementEntryOrder{}, &replacementpass::DrawReplacementPass,
                                context);
}

void RenderDepthNodes(const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement,
                      bool noBatching, PassApplyContext& context)
{
    if (!IsGfxDevice())
        return;
    DepthPass& pass = *new DepthPass();
    // Set before submission, as the draw function reads it from the pass.
    pass.noBatching = noBatching;
    BuildDepthPass(pass, nodes, replacement);
    replacementpass::SubmitPass(pass, replacementpass::DepthEntryOrder{}, &replacementpass::DrawDepthPass, context);
}

void RenderReplacementObjects(const dynamic_array<RenderObjectEntry>& objects, Shader& shader, const std::string& tagName,
                              PassApplyContext& context)
{
    if (!IsGfxDevice())
        return;
    const ReplacementInfo replacement{&shader, tagName.empty() ? -1 : ShaderLang::GetTagId(tagName)};
    ReplacementPass& pass = *new ReplacementPass();
    replacementpass::BuildFromObjects(pass, objects, replacement, false, &replacementpass::CompleteReplacementEntry);
    replacementpass::SubmitPass(pass, replacementpass::ReplacementEntryOrder{}, &replacementpass::DrawReplacementPass,
                                context);
}

void RenderDepthObjects(const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement,
                        bool noBatching, PassApplyContext& context)
{
    if (!IsGfxDevice())
        return;
    DepthPass& pass = *new DepthPass();
    pass.noBatching = noBatching;
    BuildDepthPass(pass, objects, replacement);
    replacementpass::SubmitPass(pass, replacementpass::DepthEntryOrder{}, &replacementpass::DrawDepthPass, context);
}

namespace replacementpass
{
// Bits of the camera's depth texture mode: 1 asks for depth, 2 for depth normals and 3 for both.
constexpr int32_t kLateDepthTextureBit = 1 << 0;
constexpr int32_t kLateDepthNormalsBit = 1 << 1;

// The texture's colour with the camera target's depth (the back buffer's without a target).
void BindWithCameraDepth(const Camera& camera, RenderTexture& texture)
{
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    RenderTexture* owner = &texture;
    RenderSurfaceBase* color = texture.GetColorSurface();
    // With this surface bound, the depth test compares the new objects with the depth that is
    // already there.
    RenderSurfaceBase* depth = cameraTarget ? cameraTarget->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, &owner, 0, -1, 0);
}
} // namespace replacementpass

void RenderDepthTexturesLate(Camera& camera, RenderTexture* lateDepthTarget, RenderTexture* depthNormals,
                             const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement,
                             bool lateDepthOwnDepth, bool forwardRemainder, PassApplyContext& context)
{
    if (!lateDepthTarget || objects.empty())
        return;
    // The forward remainder draws before the filters, into the set-up's first target; the
    // transparent objects draw after them, into their last. Neither copies the camera's target
    // in again, which would cover what the loop drew.
    const uint32_t setupFlags = kRenderFlagSetViewport | kRenderFlagNoTargetCopy |
                                (forwardRemainder ? 0u : uint32_t(kRenderFlagImageFilterTarget));
    const int32_t mode = camera.GetDepthTextureMode();
    // The forward remainder skips this part but can still reach the depth normals below.
    if (!forwardRemainder && GetGraphicsCaps().hasDepthTexture && (mode & replacementpass::kLateDepthTextureBit))
    {
        if (lateDepthOwnDepth)
            RenderTexture::SetActive(lateDepthTarget);
        else
            replacementpass::BindWithCameraDepth(camera, *lateDepthTarget);
        RenderDepthObjects(objects, replacement, false, context);
        // The pass was drawn into another target, so the camera's own set-up is restored before
        // the caller goes on.
        camera.SetupRender(context, camera.GetRenderMatrices(), setupFlags);
    }
    // Independent of the first part: mode 3 can run both, mode 2 only this one.
    if (!depthNormals || !(mode & replacementpass::kLateDepthNormalsBit))
        return;
    Shader* shader = GetDepthNormalsShader();
    if (!shader)
        return;
    // Bound only once the shader is known to exist, so the early return above leaves the targets
    // as they were.
    replacementpass::BindWithCameraDepth(camera, *depthNormals);
    RenderReplacementObjects(objects, *shader, "RenderType", context);
    camera.SetupRender(context, camera.GetRenderMatrices(), setupFlags);
}
