/*
 * Draws painted trees as meshes or as billboards. Both mesh kinds go through the shared
 * AddMeshNode and RenderMesh, and differ in where their materials come from and in how their
 * property sheet reaches the device. UpdateWind stores a sheet and, for billboards, a wind value
 * that later draws read, so it has to run before the draws that should show the new wind.
 * References are resolved at the moment of use, and a null result ends in an early return, a count
 * of 0 or an ID of 0.
 */
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace
{
// A null sheet makes no device call, which is the normal case for a tree drawn without wind.
void ApplyProperties(const ShaderPropertySheet* sheet, bool shared)
{
    if (!sheet)
        return;
    GfxDevice& device = GetGfxDevice();
    const ShaderLang::PropertySheetValues values(device, sheet);
    if (shared)
        device.SetShaderPropertiesShared(values);
    else
        device.SetShaderPropertiesCopied(values);
}
} // namespace

// Writes quality only on success, so a caller's preset value survives a miss. A saved 0 still
// returns true, so callers that want to know whether there is wind must test the value as well as
// the result.
bool FindSavedWindQuality(const Material* material, float& quality)
{
    if (!material)
        return false;
    const auto& floats = material->GetSavedFloats();
    const auto found = floats.find(PropertyNameToId("_WindQuality"));
    if (found == floats.end())
        return false;
    quality = found->second;
    return true;
}

TreeIntermediateRenderer::TreeIntermediateRenderer(TreeInstanceKind kind, TreeInstanceOwner& owner,
                                                   int32_t instanceIndex)
    : m_Owner(owner), m_Kind(kind), m_InstanceIndex(instanceIndex)
{
}

Mesh* TreeIntermediateRenderer::GetMesh() const
{
    return m_Mesh.Dereference();
}

int32_t TreeIntermediateRenderer::AddMeshNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                              int32_t materialScheme)
{
    Mesh* mesh = GetMesh();
    if (!mesh)
        return -1;
    if (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->UploadMeshData();
    // The base call appends the node and returns its index, and the mesh setup then fills that
    // same node, so the order is fixed. Testing the mesh beforehand keeps a node without mesh data
    // out of the queue.
    const int32_t index = BaseRenderer::AddAsRenderNode(queue, rendererList, visibleIndex, materialScheme);
    SetupMeshRenderNode(queue, index, *mesh, nullptr, 0, 0);
    return index;
}

void TreeIntermediateRenderer::RenderMesh(int32_t subsetIndex, const ChannelAssignments& channels,
                                          bool shareProperties)
{
    Mesh* mesh = GetMesh();
    if (!mesh)
        return;
    ApplyProperties(GetCustomProperties(), shareProperties);
    const int32_t subMeshCount = int32_t(mesh->GetSubMeshCount());
    // An index outside the mesh's range falls back to sub-mesh 0: with two sub-meshes, 1 draws 1,
    // while 2 and -1 both draw 0.
    DrawMesh(channels, *mesh, subsetIndex >= 0 && subsetIndex < subMeshCount ? subsetIndex : 0);
}

// Stores the address of the material array, not its contents. The array must outlive the renderer
// or be replaced through SetMaterialCopies before the next material query.
LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex, Mesh* mesh,
                                                       const dynamic_array<PPtr<Material>>& materialCopies,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kTreeInstanceSingleMesh, owner, instanceIndex), m_Materials(&materialCopies)
{
    // The last two arguments turn shadow casting and receiving on for every single mesh tree; a
    // mesh level takes both from its prefab instead.
    Initialize(matrix, localBounds, 0, 0, 1, true);
    SetMesh(mesh);
}

void LegacyTreeInstanceRenderer::Render(int32_t subsetIndex, const ChannelAssignments& channels)
{
    RenderMesh(subsetIndex, channels, false);
}

int32_t LegacyTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList,
                                                    int32_t visibleIndex, int32_t materialScheme)
{
    return AddMeshNode(queue, rendererList, visibleIndex, materialScheme);
}

int32_t LegacyTreeInstanceRenderer::GetMaterialID(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Materials->size())
        return 0;
    return (*m_Materials)[size_t(index)].GetInstanceID();
}

// Mesh, bounds, probe usage and shadow settings are read from the prefab once, here, so later
// changes to them on the prefab do not reach this renderer. Materials are looked up through
// m_PrefabRenderer on each query and do follow it.
LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex,
                                                 MeshRenderer& prefabRenderer, const Matrix4x4f& matrix,
                                                 int32_t windIndex)
    : TreeIntermediateRenderer(kTreeInstanceLevelOfDetail, owner, instanceIndex),
      m_PrefabRenderer(&prefabRenderer), m_WindIndex(windIndex)
{
    m_LightProbeUsage = prefabRenderer.m_LightProbeUsage;
    m_ReflectionProbeUsage = prefabRenderer.m_ReflectionProbeUsage;
    Mesh* mesh = prefabRenderer.GetSharedMesh();
    SetMesh(mesh);
    Initialize(matrix, mesh ? mesh->GetLocalAABB() : AABB::zero, 0, 0, prefabRenderer.m_CastShadows,
               prefabRenderer.m_ReceiveShadows);
    float quality = 0.0f;
    const Material* first =
        prefabRenderer.GetMaterialCount() > 0 ? prefabRenderer.GetMaterial(0).Dereference() : nullptr;
    // Only the first material decides, and only at construction. A null material, a missing value
    // and a saved 0 all give true; a saved 2 gives false.
    m_NoWindQuality = !(FindSavedWindQuality(first, quality) && quality != 0.0f);
}

void LODTreeInstanceRenderer::Render(int32_t subsetIndex, const ChannelAssignments& channels)
{
    RenderMesh(subsetIndex, channels, true);
}

int32_t LODTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                                 int32_t materialScheme)
{
    return AddMeshNode(queue, rendererList, visibleIndex, materialScheme);
}

int32_t LODTreeInstanceRenderer::GetMaterialCount() const
{
    const MeshRenderer* prefab = m_PrefabRenderer.Dereference();
    return prefab ? prefab->GetMaterialCount() : 0;
}

int32_t LODTreeInstanceRenderer::GetMaterialID(int32_t index) const
{
    const MeshRenderer* prefab = m_PrefabRenderer.Dereference();
    return prefab && index >= 0 && index < prefab->GetMaterialCount() ? prefab->GetMaterialID(index) : 0;
}

void LODTreeInstanceRenderer::UpdateWind()
{
    // An index of -1 stands for no record: the sheet comes back null, hasWind false, and the
    // instance's record is left alone.
    const TreeWindSet set = m_Owner.windRecords.GetWindSet(m_NoWindQuality ? -1 : m_WindIndex, TreeWindForm::kMesh);
    SetCustomProperties(set.properties);
    m_HasWind = set.hasWind;
}

// Sets neither matrix, bounds nor asset. Until SetBillboardAsset is called with a live asset, both
// draw methods return without drawing.
BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeInstanceOwner& owner, int32_t instanceIndex,
                                                             int32_t windIndex, float width, float height,
                                                             float rotation, uint32_t lightProbeUsage)
    : TreeIntermediateRenderer(kTreeInstanceBillboard, owner, instanceIndex), m_WindIndex(windIndex), m_Width(width),
      m_Height(height), m_Rotation(rotation)
{
    m_LightProbeUsage = lightProbeUsage;
}

void BillboardTreeInstanceRenderer::SetBillboardAsset(BillboardAsset* asset)
{
    m_Asset = PPtr<BillboardAsset>(asset);
}

BillboardAsset* BillboardTreeInstanceRenderer::GetBillboardAsset() const
{
    return m_Asset.Dereference();
}

void BillboardTreeInstanceRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    const BillboardAsset* asset = GetBillboardAsset();
    if (!asset)
        return;
    ApplyProperties(GetCustomProperties(), true);
    DrawBillboard(channels, asset->GetData(), m_Width, m_Height, m_Rotation, m_BillboardWind);
}

void BillboardTreeInstanceRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    const BillboardAsset* asset = GetBillboardAsset();
    // The count is tested before instances[0] is read below, so an empty batch never touches the
    // array.
    if (batch.count <= 0 || !asset)
        return;
    // The first instance's sheet serves the whole batch. What differs per tree (size, rotation,
    // wind value) is passed with each billboard instead.
    ApplyProperties(batch.instances[0].renderer->GetCustomProperties(), true);
    // Every billboard of a batch is of the prototype of the renderer that runs it.
    const SharedBillboardData& data = asset->GetData();
    if (batch.dynamicBatching)
    {
        // The batch is opened for exactly the number of billboards the loop adds. Each one passes
        // its world position along, because no world matrix is set per tree on this path.
        BeginBillboardBatch(uint32_t(batch.count));
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const BatchInstance& instance = batch.instances[i];
            // The cast is unchecked, so a batch handed to this method may hold billboard renderers
            // only.
            const auto& renderer = static_cast<const BillboardTreeInstanceRenderer&>(*instance.renderer);
            AddBillboardToBatch(data, instance.worldMatrix.GetPosition(), renderer.m_Width, renderer.m_Height,
                                renderer.m_Rotation, renderer.m_BillboardWind);
        }
        DrawBillboardBatch(channels);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const BatchInstance& instance = batch.instances[i];
        const auto& renderer = static_cast<const BillboardTreeInstanceRenderer&>(*instance.renderer);
        // Without batching the position comes from the device's world matrix, so it must be set
        // before each draw; otherwise a tree would appear at the previous tree's place.
        device.SetWorldMatrixAndType(instance.worldMatrix, uint32_t(instance.transformType));
        DrawBillboard(channels, data, renderer.m_Width, renderer.m_Height, renderer.m_Rotation,
                      renderer.m_BillboardWind);
    }
}

void BillboardTreeInstanceRenderer::UpdateWind()
{
    // The quality is read again on each call, unlike for mesh levels, so a new asset or a changed
    // material takes effect at the next culling.
    const BillboardAsset* asset = GetBillboardAsset();
    float quality = 0.0f;
    if (FindSavedWindQuality(asset ? asset->GetMaterial().Dereference() : nullptr, quality))
        m_NoWindQuality = quality == 0.0f;
    else
        m_NoWindQuality = true;
    const TreeWindSet set =
        m_Owner.windRecords.GetWindSet(m_NoWindQuality ? -1 : m_WindIndex, TreeWindForm::kBillboard);
    SetCustomProperties(set.properties);
    m_BillboardWind = set.billboardWind;
}
