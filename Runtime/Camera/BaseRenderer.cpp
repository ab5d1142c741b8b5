/*
 * Keeps a drawable's placement, lightmap and shader property state and copies it into render nodes
 * for one frame. Placement is lazy: setters raise dirty flags, and the getters and AddAsRenderNode
 * refresh through the derived class's UpdateTransformInfo before they read. A node takes its own
 * references on material data and on the property sheet, so later changes to the renderer's sheet
 * do not pull it from under a queued node. Setters that alter the image also call
 * NotePictureChange.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Relaxed order is enough because only the uniqueness of each number matters, and no other data is
// published through the counter.
std::atomic<uint64_t> g_RenderersMade{0};
} // namespace

BaseRenderer::BaseRenderer(uint8_t rendererType)
    : m_RendererType(rendererType), m_CreationSerial(g_RenderersMade.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

BaseRenderer::~BaseRenderer()
{
    // Runs the normal setter, so the held reference is given back under the same label.
    SetCustomProperties(nullptr);
}

// A batch handed to a kind that cannot merge still draws every instance.
void BaseRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    GfxDevice& device = GetGfxDevice();
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const BatchInstance& instance = batch.instances[i];
        // Render receives no matrix, so the device must hold this instance's placement before the
        // call.
        device.SetWorldMatrixAndType(instance.worldMatrix, uint32_t(instance.transformType));
        instance.renderer->Render(instance.subsetIndex, channels);
    }
}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    // Either flag triggers the one refresh that serves both. The flags drop only after the update,
    // so one raised while UpdateTransformInfo runs is cleared as well.
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_TransformInfo.worldAABB;
}

void BaseRenderer::GetLocalAABB(AABB& out)
{
    RefreshTransformInfoIfDirty();
    out = m_TransformInfo.localAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    RefreshTransformInfoIfDirty();
    return m_TransformInfo;
}

void BaseRenderer::SetLightmapIndex(int32_t value, int32_t which)
{
    NotePictureChange();
    // Starting from "none" covers negative and too large values: -1 stores 0xFFFF silently, 70000
    // stores it after the error, and 12 stores 12.
    uint16_t stored = kNoLightmapIndex;
    if (value > kMaxLightmapIndex)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Lightmap index must be less than %d", kMaxLightmapIndex);
        KV_LOG_ERROR(message);
    }
    else if (value >= 0)
        stored = uint16_t(value);
    (which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic) = stored;
}

void BaseRenderer::SetLightmapTilingOffset(int32_t which, const Vector4f& tilingOffset)
{
    NotePictureChange();
    (which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic) = tilingOffset;
}

static bool IsLightmapped(uint16_t index)
{
    return index != kNoLightmapIndex && index != kNoLightmapIndexAlternate;
}

bool BaseRenderer::UsesLightProbes(int32_t lightingMode, uint32_t flags) const
{
    const bool wanted = (m_LightProbeUsage == 1 && lightingMode == 1) || (m_LightProbeUsage == 2 && (flags & 1) != 0);
    // One real lightmap index, baked or real time, is enough to rule probes out.
    return wanted && !IsLightmapped(m_LightmapIndex) && !IsLightmapped(m_LightmapIndexDynamic);
}

bool BaseRenderer::GetLightProbeCoefficients(const Vector3f&, float[kSphericalHarmonicsValueCount])
{
    // The baked probes are not consulted here yet: every usage falls back to the ambient values.
    return false;
}

void BaseRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    NotePictureChange();
    // Retain comes before release, so setting the sheet already held cannot drop its last
    // reference in between.
    if (sheet != nullptr)
        sheet->Retain();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemRenderer);
    m_CustomProperties = sheet;
}

int32_t BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                      int32_t materialScheme)
{
    // The count before the append is the new node's position, which is returned at the end.
    const int32_t index = int32_t(queue.GetNodeCount());
    RefreshTransformInfoIfDirty();
    const int32_t materialCount = GetMaterialCount();
    // The frame data may move while it grows: reserve it before taking the node's address.
    const uint32_t materialsOffset = queue.AllocateFrameData(sizeof(RenderNodeMaterial) * size_t(materialCount));
    const uint32_t subsetsOffset = queue.AllocateFrameData(sizeof(int32_t) * size_t(materialCount));

    RenderNode& node = queue.AppendNode();
    node.rendererList = rendererList;
    node.visibleIndex = visibleIndex;
    node.worldMatrix = m_TransformInfo.worldMatrix;
    node.transformType = m_TransformInfo.transformType;
    node.materialCount = materialCount;
    node.lightmapTilingOffset = m_LightmapTilingOffset;
    node.lightmapTilingOffsetDynamic = m_LightmapTilingOffsetDynamic;
    // Baked index in the low half, real-time index in the high half: baked 3 with no real-time map
    // gives 0xFFFF0003.
    node.lightmapIndices = uint32_t(m_LightmapIndex) | (uint32_t(m_LightmapIndexDynamic) << 16);
    node.reflectionProbeUsage = m_ReflectionProbeUsage;
    node.worldAABB = m_TransformInfo.worldAABB;
    node.flags = uint8_t((CanRenderMultiple() ? kRenderNodeCanRenderMultiple : 0) |
                         (m_CastShadows == 2 ? kRenderNodeTwoSidedShadows : 0) |
                         (m_ReceiveShadows ? kRenderNodeReceiveShadows : 0));
    node.batchKey = m_RendererType;
    // A plain pointer without a reference: the renderer must stay alive while the node is used.
    node.renderer = this;
    // Offsets stay valid when the frame data moves, where stored addresses would not.
    node.materialsOffset = materialsOffset;
    node.subsetIndicesOffset = subsetsOffset;

    RenderNodeMaterial* materials = queue.GetMaterials(node);
    int32_t* subsets = queue.GetSubsetIndices(node);
    for (int32_t slot = 0; slot < materialCount; ++slot)
    {
        if (Material* material = PPtr<Material>(GetMaterialID(slot)).Dereference())
            materials[slot] = {material->AcquireSharedMaterialData(), material->GetTag(materialScheme)};
        else if (Material* fallback = Material::GetEmptyMaterial())
            materials[slot] = {fallback->AcquireSharedMaterialData(), -1};
        else
            materials[slot] = {nullptr, -1};
        subsets[slot] = GetSubsetIndex(slot);
    }
    if (m_CustomProperties != nullptr)
    {
        node.propertyBlockValue = m_CustomProperties->GetHash();
        // This reference belongs to the node, apart from the renderer's own, and is given back at
        // queue clean-up.
        m_CustomProperties->Retain();
        node.propertySheet = m_CustomProperties;
    }
    return index;
}

void SelectLightProbeCoefficients(BaseRenderer& renderer, const float ambient[kSphericalHarmonicsValueCount],
                                  bool useProbes, float out[kSphericalHarmonicsValueCount])
{
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    if (useProbes && renderer.GetLightProbeCoefficients(bounds.m_Center, out))
        return;
    // Reached when probes are unwanted or unavailable, so the caller still gets all 27 values.
    std::copy(ambient, ambient + kSphericalHarmonicsValueCount, out);
}
