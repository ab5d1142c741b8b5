/*
 * Collects consecutive draws that share a channel set and a key, and submits them together when a
 * draw that does not fit, or the caller, flushes them. Both Add methods take the same path:
 * pending sheet values go to the device, BeginDraw flushes if the draw cannot join, then the draw
 * is either issued at once or stored as an instance. Flush reads the channel set that BeginDraw
 * remembered, so that set must still be alive when the batch goes out. The free functions build
 * and compare the per-object state keys and set the fade and mirror values that go with them.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <cmath>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

namespace
{
// Ordinary passes never grow the pending batch.
constexpr size_t kReservedBatchInstances = 128;
constexpr float kNegativeLODFadeTolerance = 0.000001f;
// A fade between 0 and 1 falls into one of sixteen steps: 0.50 and 0.55 both floor to step 8,
// while 0.57 gives 9.12 and lands in step 9.
constexpr float kLODFadeSteps = 16.0f;

bool ChannelsAllowBatching(const ChannelAssignments& channels)
{
    return (channels.flags & kChannelAssignmentsCanBatch) != 0;
}

// Before the global managers load there are no build settings: the setting's default (on) holds.
bool BuildSettingsEnableDynamicBatching()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->enableDynamicBatching : true;
}

// Negative zero is neither below nor above zero, so it falls into class 0 with positive zero.
int32_t LODFadeSignClass(float fade)
{
    return fade < 0.0f ? -1 : (fade > 0.0f ? 1 : 0);
}

}  // namespace

// The sign class is compared first because SetLODFadeState picks a different keyword for each
// class. 0.0 and 0.01 therefore differ although both floor to step 0.
bool LODFadesDiffer(float a, float b)
{
    const int32_t signClass = LODFadeSignClass(a);
    if (signClass != LODFadeSignClass(b))
        return true;
    // Negative fades are not put into steps: -0.5 and -0.501 already differ, being 0.001 apart.
    if (signClass < 0)
        return std::fabs(a - b) > kNegativeLODFadeTolerance;
    return std::floor(kLODFadeSteps * a) != std::floor(kLODFadeSteps * b);
}

bool RenderStateKeyDiffers(const RenderStateKey& a, const RenderStateKey& b)
{
    // These fields must match exactly; the fade alone has a tolerance.
    if (a.material != b.material || a.shader != b.shader || a.subShaderBits != b.subShaderBits ||
        a.propertyBlockValue != b.propertyBlockValue || a.lightmapIndices != b.lightmapIndices)
        return true;
    return LODFadesDiffer(a.lodFade, b.lodFade);
}

void SetLODFadeState(GfxDevice& device, ShaderKeywordSet& keywords, float fade)
{
    static const int32_t kPercentage = ShaderKeywords::Create("LOD_FADE_PERCENTAGE");
    static const int32_t kCrossfade = ShaderKeywords::Create("LOD_FADE_CROSSFADE");
    // The device gets the size without the sign, and the keyword carries the sign.
    device.SetLODFadeParams(std::fabs(fade));
    // Both keywords are cleared first, so one left over from the previous object cannot stay on
    // beside the new one or survive a zero fade.
    keywords.Disable(kPercentage);
    keywords.Disable(kCrossfade);
    if (fade > 0.0f)
        keywords.Enable(kCrossfade);
    else if (fade < 0.0f)
        keywords.Enable(kPercentage);
}

RenderStateKey BuildRenderStateKey(const RenderObjectEntry& object)
{
    RenderStateKey key;
    key.material = object.material;
    key.shader = object.shader;
    // A node without a renderer and a renderer without a property block both give 0. The node
    // itself must exist, since it is read without a test.
    const ShaderPropertySheet* properties = object.node->renderer ? object.node->renderer->GetCustomProperties() : nullptr;
    key.propertyBlockValue = properties ? properties->GetHash() : 0;
    key.subShaderBits = object.subShader;
    key.lightmapIndices = object.lightmapIndices;
    key.lodFade = object.node->lodFade;
    return key;
}

void SetNegativeScaleSign(GfxDevice& device, bool negative)
{
    // The index is looked up once, on the first call, and kept for later ones. The name table is
    // initialised before the search.
    static const int32_t kWorldTransformParams = [] {
        InitializeBuiltinShaderParamNames();
        int32_t index = 0;
        FindBuiltinVector("kolvi_WorldTransformParams", index);
        return index;
    }();
    device.GetBuiltinValues().vectors[kWorldTransformParams].w = negative ? -1.0f : 1.0f;
}

BatchRenderer::BatchRenderer(RenderStateKey* stateCache)
    : m_Properties(kMemTempAlloc), m_Device(GetGfxDevice()), m_Instances(kMemTempAlloc), m_StateCache(stateCache)
{
    // Room is taken up front so that adding up to 128 instances does not reallocate the list.
    m_Instances.reserve(kReservedBatchInstances);
}

void BatchRenderer::ApplyProperties()
{
    // The values have to be copied by the device because the sheet they come from is emptied on
    // the next line.
    m_Device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(m_Device, &m_Properties));
    m_Properties.Clear(true);
}

void BatchRenderer::ApplyPendingProperties()
{
    if (m_Properties.GetPropertyCount() > 0)
        ApplyProperties();
}

// An unbatchable draw flushes even when channels and key match, which keeps the drawing order:
// earlier pending draws go out before it.
void BatchRenderer::BeginDraw(const ChannelAssignments& channels, uint32_t key, bool batchable)
{
    if (&channels != m_CurrentChannels || key != m_CurrentKey || !batchable)
    {
        // Flush draws with m_CurrentChannels, so it has to run before the new channels replace the
        // old. On the first draw that pointer is still null, but the list is empty and Flush
        // returns before using it.
        Flush();
        m_CurrentChannels = &channels;
        m_CurrentKey = key;
    }
}

void BatchRenderer::DrawNode(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels)
{
    const RenderNode& node = m_RenderNodeQueue->GetNode(size_t(nodeIndex));
    m_Device.SetWorldMatrixAndType(node.worldMatrix, uint32_t(node.transformType));
    DrawNodeAtCurrentMatrix(nodeIndex, subsetIndex, channels);
}

// Flush and DrawNode both set the node's matrix before coming here. A custom draw replaces the
// renderer's Render rather than adding to it.
void BatchRenderer::DrawNodeAtCurrentMatrix(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels)
{
    const RenderNode& node = m_RenderNodeQueue->GetNode(size_t(nodeIndex));
    if (node.customDraw)
        node.customDraw(*m_RenderNodeQueue, nodeIndex, channels, subsetIndex);
    else
        node.renderer->Render(subsetIndex, channels);
}

void BatchRenderer::AppendInstance(const Matrix4x4f& worldMatrix, BaseRenderer* renderer, int32_t nodeIndex,
                                   int32_t subsetIndex, int32_t transformType)
{
    m_Instances.push_back(BatchInstance{worldMatrix, renderer, nodeIndex, subsetIndex, transformType});
}

void BatchRenderer::AddRenderNode(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels)
{
    if (!m_RenderNodeQueue)
        return;
    // Done before BeginDraw, so a batch flushed there is already drawn with the new values.
    // Callers that need the old ones for it must flush before changing the sheet.
    ApplyPendingProperties();
    const RenderNode& node = m_RenderNodeQueue->GetNode(size_t(nodeIndex));
    const bool batchable = (node.flags & kRenderNodeCanRenderMultiple) != 0 && ChannelsAllowBatching(channels);
    BeginDraw(channels, node.batchKey, batchable);
    if (!batchable)
    {
        DrawNode(nodeIndex, subsetIndex, channels);
        return;
    }
    AppendInstance(node.worldMatrix, node.renderer, nodeIndex, subsetIndex, node.transformType);
}

void BatchRenderer::AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                                const ChannelAssignments& channels)
{
    ApplyPendingProperties();
    const bool batchable = renderer.CanRenderMultiple() && ChannelsAllowBatching(channels);
    BeginDraw(channels, renderer.GetRendererType(), batchable);
    if (!batchable)
    {
        m_Device.SetWorldMatrixAndType(transform.worldMatrix, uint32_t(transform.transformType));
        renderer.Render(subsetIndex, channels);
        return;
    }
    // The index -1 tells Flush that there is no node to look up and that the renderer is to be
    // called directly.
    AppendInstance(transform.worldMatrix, &renderer, -1, subsetIndex, transform.transformType);
}

void BatchRenderer::RenderNodeUnbatched(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels)
{
    if (!m_RenderNodeQueue)
        return;
    // The pending batch is not flushed here but shares the device state, so its instances will be
    // drawn after this one and with the values applied now.
    ApplyPendingProperties();
    DrawNode(nodeIndex, subsetIndex, channels);
}

void BatchRenderer::RenderRendererUnbatched(BaseRenderer& renderer, const TransformInfo& transform,
                                            int32_t subsetIndex, const ChannelAssignments& channels)
{
    ApplyPendingProperties();
    m_Device.SetWorldMatrixAndType(transform.worldMatrix, uint32_t(transform.transformType));
    renderer.Render(subsetIndex, channels);
}

void BatchRenderer::Flush()
{
    if (m_Instances.empty())
        return;
    // Never null at this point: an instance is added only after BeginDraw has stored its channels.
    const ChannelAssignments& channels = *m_CurrentChannels;
    const BatchInstance& first = m_Instances[0];
    if (m_Instances.size() == 1)
    {
        // The matrix was not set when the instance was added, and other draws may have changed it
        // since.
        m_Device.SetWorldMatrixAndType(first.worldMatrix, uint32_t(first.transformType));
        if (first.renderNodeIndex == -1)
            first.renderer->Render(first.subsetIndex, channels);
        else
            DrawNodeAtCurrentMatrix(first.renderNodeIndex, first.subsetIndex, channels);
    }
    else
    {
        BatchDescription batch;
        // The description points into the pending list itself, so the callee must copy whatever it
        // wants to keep after the call.
        batch.instances = m_Instances.data();
        batch.count = int32_t(m_Instances.size());
        batch.dynamicBatching = BuildSettingsEnableDynamicBatching();
        // The first instance decides for the whole batch; callbacks of later nodes are not looked
        // at.
        const RenderNodeMultiDrawCallback multiDraw =
            first.renderNodeIndex == -1 ? nullptr
                                        : m_RenderNodeQueue->GetNode(size_t(first.renderNodeIndex)).customMultiDraw;
        if (multiDraw)
            multiDraw(*m_RenderNodeQueue, batch, channels);
        else
            first.renderer->RenderMultiple(batch, channels);
    }
    // Cleared last because the batch description and the reference to the first instance both
    // point into this list.
    m_Instances.clear();
}
