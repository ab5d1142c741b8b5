/*
 * Runs the terrain component, which keeps one set of heightmap, tree and detail renderers for each
 * camera that asks for them. AddToManager joins the manager and the data's users and builds the
 * materials; RemoveFromManager undoes this. Changes reported by the data act at once or are
 * collected as bits until ApplyPendingChanges hands them to the renderers of every camera.
 * Renderers are dropped when their camera is gone or stops asking, and when the terrain data is
 * exchanged, reloaded or missing. Lightmap setters push their values to the live renderers, and
 * new ones receive them on creation.
 */
#include "Runtime/Terrain/Terrain.h"

#include <type_traits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainMaterials.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

// Takes over the three renderers. The camera is not owned: it is kept as a reference that stops
// resolving once the camera is destroyed, which CollectUnusedRenderers looks for.
TerrainCameraRenderers::TerrainCameraRenderers(Camera& camera_, std::unique_ptr<TerrainRenderer> terrain_,
                                               std::unique_ptr<TreeRenderer> trees_,
                                               std::unique_ptr<DetailRenderer> details_)
    : camera(&camera_), terrain(std::move(terrain_)), trees(std::move(trees_)), details(std::move(details_))
{
}

TerrainCameraRenderers::~TerrainCameraRenderers()
{
    // Fixes the order trees, terrain, details, whatever order the members are declared in. In a
    // record that was moved from, the pointers are already null and the resets do nothing.
    trees.reset();
    terrain.reset();
    details.reset();
}

// Declaring a destructor suppresses the implicit moves, and the unique pointers rule out copies,
// so both moves must be asked for: the vector of records moves them when it grows and when records
// are erased.
TerrainCameraRenderers::TerrainCameraRenderers(TerrainCameraRenderers&&) noexcept = default;
TerrainCameraRenderers& TerrainCameraRenderers::operator=(TerrainCameraRenderers&&) noexcept = default;

Terrain::Terrain(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Terrain::~Terrain() = default;

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData.Dereference();
}

void Terrain::SetTerrainData(TerrainData* terrainData)
{
    SetTerrainDataReference(PPtr<TerrainData>(terrainData));
}

// Exchanges the data while keeping its user list balanced. The entry moves from the old data to
// the new only while the terrain is registered; otherwise AddToManager adds it later. The early
// return also spares the renderers when the same reference is set again.
void Terrain::SetTerrainDataReference(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    if (m_Registered)
    {
        // The old data must be told before m_TerrainData is overwritten, as no other reference to
        // it is kept here.
        if (TerrainData* old = m_TerrainData.Dereference())
            old->RemoveUser(GetGameObjectPtr());
        if (TerrainData* data = terrainData.Dereference())
            data->AddUser(GetGameObjectPtr());
    }
    m_TerrainData = terrainData;
    if (m_Materials)
        m_Materials->SetTerrainData(m_TerrainData.Dereference());
    // The renderers were built from the old data's ID and tree database, so they cannot be carried
    // over; GetCameraRenderers makes new ones on request.
    FlushRenderers();
}

// The arguments go round from the left, while the slots are chosen by the index constants. Only
// this terrain's side is set; the neighbours are not told.
void Terrain::SetNeighbours(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    m_Neighbours[kLeft] = left;
    m_Neighbours[kRight] = right;
    m_Neighbours[kBottom] = bottom;
    m_Neighbours[kTop] = top;
}

// Finds the camera's record, or makes it when create is set and the data resolves. The result
// points into m_Renderers, so it holds only until the next record is made, collected or flushed.
TerrainCameraRenderers* Terrain::GetCameraRenderers(Camera& camera, bool create)
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // Each layer is one bit of the mask: layer 5 is tested with 1 << 5 = 32. A camera that does
    // not draw the layer gets null even if it has a record, whose last frame is then not renewed,
    // so the record ages.
    if (!gameObject || (camera.GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
        return nullptr;
    const int32_t frame = GetTimeClocks().GetFrameCount();
    for (TerrainCameraRenderers& record : m_Renderers)
        if (record.camera == PPtr<Camera>(&camera))
        {
            // Being asked for is what counts as use, also when create is false.
            record.lastUsedFrame = frame;
            return &record;
        }
    TerrainData* terrainData = m_TerrainData.Dereference();
    if (!create || !terrainData)
        return nullptr;
    const Vector3f position = GetPosition();
    m_Renderers.emplace_back(camera,
                             std::make_unique<TerrainRenderer>(GetInstanceID(), terrainData->GetInstanceID(), position),
                             std::make_unique<TreeRenderer>(terrainData->GetTreeDatabase(), position),
                             std::make_unique<DetailRenderer>(m_TerrainData, position));
    TerrainCameraRenderers& record = m_Renderers.back();
    // The lightmap setters reach only records that exist when a value changes, so a new one has to
    // be given the current values here.
    ApplyLightmapsTo(record);
    record.lastUsedFrame = frame;
    return &record;
}

void Terrain::CollectUnusedRenderers()
{
    const int32_t frame = GetTimeClocks().GetFrameCount();
    std::erase_if(m_Renderers, [frame](const TerrainCameraRenderers& record) {
        // A record last used exactly kUnusedRendererFrames frames ago still stays; one frame more
        // and it goes. Records of destroyed cameras go at once.
        return !record.camera.Dereference() || frame - record.lastUsedFrame > kUnusedRendererFrames;
    });
}

void Terrain::FlushRenderers()
{
    // Swapping with an empty vector also gives back the storage, which clear() would keep.
    std::vector<TerrainCameraRenderers>().swap(m_Renderers);
}

// Passes the collected changes on to all records. Without data the renderers are flushed first, so
// the loop then has nothing to visit.
void Terrain::ApplyPendingChanges()
{
    if (!m_TerrainData.Dereference())
        FlushRenderers();
    const int32_t pending = m_PendingTerrainChanges;
    for (TerrainCameraRenderers& record : m_Renderers)
    {
        if ((pending & kTerrainChangedPatchErrors) != 0)
            record.terrain->ReloadPrecomputedErrors();
        // Trees are rebuilt for either bit, and once only when both are set. Height changes count
        // as well, through the combined bit.
        if ((pending & (kTerrainChangedDetailsHeightsAndTrees | kTerrainChangedTrees)) != 0)
            record.trees->RebuildTreeData();
        if ((pending & kTerrainChangedDetailsHeightsAndTrees) != 0)
        {
            record.details->ReleaseAllPatches();
            record.terrain->ReloadHeightmap();
        }
    }
    // The materials are updated on each call, whatever bits are set.
    if (m_Materials)
        m_Materials->Update();
    // Cleared only after every record has seen the bits. Clearing is also right with no records,
    // since a later one is built from the data as it is then.
    m_PendingTerrainChanges = 0;
}

// Slot 0 holds the static lightmap and slot 1 the dynamic one.
void Terrain::ApplyLightmapsTo(TerrainCameraRenderers& record) const
{
    for (int32_t which = 0; which < 2; ++which)
    {
        // The cast to int16_t turns a stored 0xFFFF into -1.
        record.terrain->SetLightmap(which, int16_t(GetLightmapIndex(which)), GetLightmapST(which));
        record.details->SetLightmap(which, GetLightmapIndex(which), GetLightmapST(which));
    }
}

void Terrain::ApplyLightmapsToRenderers()
{
    for (TerrainCameraRenderers& record : m_Renderers)
        ApplyLightmapsTo(record);
}

void Terrain::Cleanup()
{
    m_Materials.reset();
    // The quad is an object of its own made by GetQuadMesh, so dropping the reference would not
    // destroy it; it may also be gone already when everything is torn down.
    DestroyIfAlive(m_QuadMesh);
    Super::Cleanup();
}

void Terrain::ResetDefaults()
{
    m_TerrainData = PPtr<TerrainData>();
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_DetailWindow = true;
    m_ReflectionProbeUsage = 1;
    m_ChunkDynamicUVST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_BakeLightProbesForTrees = true;
    SetNeighbours(nullptr, nullptr, nullptr, nullptr);
    m_RenderFlags = kDrawAll;
    m_MaterialType = kBuiltInStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_MaterialTemplate = PPtr<Material>();
    m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapTilingOffsetDynamic = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // 0xFFFF is the stored form of the index -1.
    m_LightmapIndex = 0xFFFF;
    m_LightmapIndexDynamic = 0xFFFF;
    m_DynamicUVST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // The next GetQuadMesh call makes a new one.
    DestroyIfAlive(m_QuadMesh);
}

void Terrain::SetMaterialType(int32_t type)
{
    if (type == m_MaterialType)
        return;
    m_MaterialType = type;
    ApplyMaterialTemplate();
}

Material* Terrain::GetMaterialTemplate() const
{
    return m_MaterialTemplate.Dereference();
}

void Terrain::SetMaterialTemplate(Material* material)
{
    SetMaterialTemplateReference(PPtr<Material>(material));
}

void Terrain::SetMaterialTemplateReference(PPtr<Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    ApplyMaterialTemplate();
}

// The stored template counts only for the custom type. For the others it is kept but not used, so
// switching back to custom brings it into effect again.
Material* Terrain::GetMaterialsTemplate() const
{
    return m_MaterialType == kCustom ? m_MaterialTemplate.Dereference() : nullptr;
}

// Before AddToManager and after RemoveFromManager there are no materials to tell; AddToManager
// builds them from the same two values.
void Terrain::ApplyMaterialTemplate()
{
    if (m_Materials)
        m_Materials->SetTemplate(GetMaterialsTemplate(), GetTerrainShaderNames(m_MaterialType));
}

// The world position, or zero while there is no game object or transform.
Vector3f Terrain::GetPosition() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f::zero;
}

// The heightmap's bounds are only moved by the position; the transform's rotation and scale play
// no part. Without data the result is a box of no size at that position.
AABB Terrain::GetWorldBounds() const
{
    const TerrainData* terrainData = m_TerrainData.Dereference();
    if (!terrainData)
        return {GetPosition(), Vector3f::zero};
    const AABB bounds = terrainData->GetHeightmap().GetBounds();
    return {bounds.m_Center + GetPosition(), bounds.m_Extent};
}

Material* Terrain::GetBaseMapMaterial() const
{
    return m_Materials ? m_Materials->GetBaseMapMaterial() : nullptr;
}

// Accepts -1 or 0 .. kMaxLightmapIndex. Anything else is reported and then stored as -1, so the
// earlier index does not survive a wrong call.
void Terrain::SetLightmapIndex(int32_t index, int32_t which)
{
    uint16_t stored = 0xFFFF;
    if (index == -1 || (index >= 0 && index <= kMaxLightmapIndex))
        stored = uint16_t(index);
    else
        KV_LOG_ERROR_OBJECT(FormatString("Lightmap index must be less than %d", kMaxLightmapIndex).c_str(),
                            GetInstanceID());
    // The static index takes the low 16 bits and the dynamic one the high 16; the other half is
    // kept. Setting the dynamic index to 3 beside a static 5 gives 0x00030005.
    const uint32_t packed = which == 0 ? (GetLightmapIndices() & 0xFFFF0000u) | stored
                                       : (GetLightmapIndices() & 0xFFFFu) | uint32_t(stored) << 16;
    SetLightmapIndices(packed);
}

void Terrain::SetLightmapIndices(uint32_t packed)
{
    // Setting both halves through one packed value means at most one push to the renderers.
    if (packed == GetLightmapIndices())
        return;
    m_LightmapIndex = uint16_t(packed & 0xFFFFu);
    m_LightmapIndexDynamic = uint16_t(packed >> 16);
    ApplyLightmapsToRenderers();
}

// The dynamic value is two transforms in one: m_DynamicUVST is applied first, then the tiling
// offset. With s.x = 0.5, s.z = 0.25, d.x = 0.5 and d.z = 0.5, the scale is 0.25 and the offset
// 0.25 + 0.5 * 0.5 = 0.5, so u = 1 lands at 0.75, as it does step by step.
Vector4f Terrain::GetLightmapST(int32_t which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& d = m_DynamicUVST;
    return {s.x * d.x, s.y * d.y, s.z + s.x * d.z, s.w + s.y * d.w};
}

// Stores the plain tiling offset. For the dynamic lightmap, GetLightmapST returns it combined with
// m_DynamicUVST, so the two need not be equal.
void Terrain::SetLightmapST(const Vector4f& scaleOffset, int32_t which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored == scaleOffset)
        return;
    stored = scaleOffset;
    ApplyLightmapsToRenderers();
}

void Terrain::OnTerrainDataChanged(int32_t flags)
{
    // Dirty detail patches are released right away and do not wait for ApplyPendingChanges, which
    // does not look at this bit.
    if ((flags & kTerrainChangedDirtyDetailPatches) != 0)
        for (TerrainCameraRenderers& record : m_Renderers)
            record.details->ReleaseDirtyPatches();
    // Reloaded data replaces whatever was built from it, so the bit is not collected.
    if ((flags & kTerrainChangedDataReloaded) != 0)
    {
        // Other bits in the same call are dropped too: with the renderers gone there is nothing
        // left to refresh.
        FlushRenderers();
        return;
    }
    m_PendingTerrainChanges |= flags;
}

// Made on first use and again if the mesh was destroyed in the meantime: a unit square in the xz
// plane, whose u and v equal x and z in both channels.
Mesh* Terrain::GetQuadMesh()
{
    if (Mesh* mesh = m_QuadMesh.Dereference())
        return mesh;
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetHideFlags(kTerrainHideFlags);
    const Vector3f positions[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    mesh->SetVertices(positions, 4);
    const float uvs[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetUVs(1, uvs, 2, 4);
    // Both triangles run the same way round and share the edge between vertices 1 and 2, so they
    // face the same side.
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3};
    mesh->SetTriangles(indices, 6, 0);
    m_QuadMesh = PPtr<Mesh>(mesh);
    return mesh;
}

void Terrain::AddToManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->AddTerrain(*this);
    // From here on SetTerrainDataReference moves the user entry itself; the entry for the current
    // data is added below.
    m_Registered = true;
    m_Materials = std::make_unique<TerrainMaterials>(m_TerrainData.Dereference(), GetMaterialsTemplate(),
                                                     GetTerrainShaderNames(m_MaterialType), m_LegacySpecular,
                                                     m_LegacyShininess);
    if (TerrainData* terrainData = m_TerrainData.Dereference())
        terrainData->AddUser(GetGameObjectPtr());
}

// Leaving and joining again rebuilds the materials and drops all renderers, so everything starts
// from the current settings.
void Terrain::RegisterAgain()
{
    RemoveFromManager();
    AddToManager();
}

void Terrain::RemoveFromManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->RemoveTerrain(*this);
    // Lowered together with the RemoveUser call below, so a later change of data does not remove
    // the entry a second time.
    m_Registered = false;
    if (TerrainData* terrainData = m_TerrainData.Dereference())
        terrainData->RemoveUser(GetGameObjectPtr());
    m_Materials.reset();
    FlushRenderers();
}

namespace
{
constexpr uint32_t kLightmapFieldMetaFlags = 0x800001;

// Whether the stored data held the field just read: a checked read may lack it; other reads
// always hold it.
template <class TransferFunction>
bool ReadTheLastField(const TransferFunction& transfer)
{
    // The branch is chosen at compile time, so other transfer types need no DidReadLastField.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        return transfer.DidReadLastField();
    else
        return true;
}
} // namespace

template <class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The references go through their setters when read, so renderers and users follow them.
    PPtr<TerrainData> terrainData = m_TerrainData;
    // Read into a copy: read straight into the member, the setter would find the reference
    // unchanged and return before moving the user entry or flushing the renderers.
    transfer.Transfer(terrainData, "m_TerrainData");
    if constexpr (TransferFunction::kIsReading)
    {
        // When the field was absent, the current data stays set.
        if (ReadTheLastField(transfer))
            SetTerrainDataReference(terrainData);
    }
    else
        m_TerrainData = terrainData;
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    // Pads after the three flags so the next field starts aligned. Field order and padding are
    // part of the stored form, so they must change together with it.
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    PPtr<Material> materialTemplate = m_MaterialTemplate;
    // Follows m_MaterialType, so the setter already sees the type just read when it decides
    // whether the template counts.
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    if constexpr (TransferFunction::kIsReading)
    {
        if (ReadTheLastField(transfer))
            SetMaterialTemplateReference(materialTemplate);
    }
    else
        m_MaterialTemplate = materialTemplate;
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapFieldMetaFlags);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    // A single flag precedes, and the next vector has to start aligned again.
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapFieldMetaFlags);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapFieldMetaFlags);
    // The first forms had no material type: a template meant a custom material.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersionAtMost(2))
            m_MaterialType = m_MaterialTemplate.IsNull() ? kBuiltInLegacyDiffuse : kCustom;
}
// Transfer is a template whose body stands in this source file, so its instantiations have to come
// from here.
KV_IMPLEMENT_OBJECT_TRANSFER(Terrain)
