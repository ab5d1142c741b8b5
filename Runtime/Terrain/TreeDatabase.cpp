/*
 * Keeps a terrain's painted trees consistent and turns their prefabs into records ready for
 * drawing. ValidateTrees repairs the instance list against the prototype list, while
 * RefreshPrototypes rebuilds one record per prototype and then notifies the owner's users.
 * SetupPrototype sends a prefab with an LODGroup to SetupLevelOfDetail and any other to
 * SetupSingleMesh, then applies the prefab's scale to the bounds they found. Material copies
 * belong to the records, so Cleanup has to run before the records are dropped. GetInstanceMatrix
 * combines a finished record with one instance to place it.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"

void TreeDatabase::ValidateTrees()
{
    const int32_t prototypes = int32_t(m_TreePrototypes.size());
    // The set merges repeats and sorts them: with 3 prototypes, bad indices 7, -1, 7 give two
    // errors, for -1 and then for 7.
    std::set<int32_t> invalid;
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& instance = m_TreeInstances[i];
        if (instance.index < 0 || instance.index >= prototypes)
        {
            invalid.insert(instance.index);
            continue;
        }
        instance.position =
            Vector3f(ClampNormalizedCoordinate(instance.position.x), ClampNormalizedCoordinate(instance.position.y),
                     ClampNormalizedCoordinate(instance.position.z));
        // Survivors move down within the same array. The write position never passes the read
        // position, so no instance is overwritten before it has been looked at.
        m_TreeInstances[kept++] = instance;
    }
    m_TreeInstances.resize(kept);
    for (const int32_t index : invalid)
        KV_LOG_ERROR_OBJECT("Tree removed: invalid prototype " + std::to_string(index), m_Owner->GetInstanceID());
}

namespace
{
std::string TreeWarning(Kolvi::GameObject& prefab, const char* what)
{
    return std::string("The tree ") + prefab.GetName() + " " + what;
}

void WarnAbout(Kolvi::GameObject& prefab, const char* what)
{
    KV_LOG_WARNING_OBJECT(TreeWarning(prefab, what), prefab.GetInstanceID());
}

bool IsUsableBox(const AABB& box)
{
    // The extent test is written as a negated comparison so that NaN fails it too. An extent of 0
    // passes, which lets a flat mesh count.
    for (int32_t axis = 0; axis < 3; ++axis)
        if (!(box.m_Extent[axis] >= 0.0f) || !std::isfinite(box.m_Extent[axis]) || !std::isfinite(box.m_Center[axis]))
            return false;
    return true;
}
} // namespace

void TreeDatabase::DestroyMaterialCopies(Prototype& record)
{
    // Both lists hold only copies made by SetupMaterial, so the prefab's own materials are not
    // touched.
    for (dynamic_array<PPtr<Material>>* copies : {&record.materials, &record.billboardMaterials})
        for (PPtr<Material>& copy : *copies)
            DestroyIfAlive(copy);
}

void TreeDatabase::Cleanup()
{
    for (Prototype& record : m_Prototypes)
        DestroyMaterialCopies(record);
}

void TreeDatabase::RefreshPrototypes()
{
    // The copies must go first: the records hold the references to them, and clearing the records
    // would leave nothing to destroy the copies by.
    Cleanup();
    m_Prototypes.clear();
    // Records match the prototypes index for index, so an instance's index works in both lists. A
    // missing prefab leaves its default record, whose kind is kTreeNotUsable.
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
    {
        Kolvi::GameObject* prefab = m_TreePrototypes[i].prefab;
        if (prefab)
            SetupPrototype(m_Prototypes[i], *prefab, m_IgnorePrefabScale, m_TreePrototypes[i].bendFactor);
        else
            KV_LOG_ERROR_OBJECT("A tree couldn't be loaded because the prefab is missing.", m_Owner->GetInstanceID());
    }
    // Users are told last, when the records are complete, and also when some prototypes turned out
    // unusable.
    m_Owner->NotifyUsers(kTerrainChangedDataReloaded);
}

// Stops at the first problem, so a prefab gets one warning from here. SetupSingleMesh relies on a
// true answer when it dereferences each material.
bool TreeDatabase::MaterialsCheck(const Renderer& renderer, Kolvi::GameObject& prefab)
{
    if (renderer.GetMaterialCount() == 0)
    {
        WarnAbout(prefab, "couldn't be instanced because it has no material.");
        return false;
    }
    for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        if (!static_cast<Material*>(PPtr<Material>(renderer.GetMaterialID(i))))
        {
            WarnAbout(prefab, "couldn't be instanced because one of the materials is missing.");
            return false;
        }
    return true;
}

bool TreeDatabase::SetupMaterial(Prototype& record, size_t slot, Material& material)
{
    // A slot past the sized lists stores nothing and still answers true, so the caller gives no
    // shader warning for it.
    if (slot >= record.materials.size())
        return true;
    // Looked up each time: the property name table may be made again between engine runs.
    const int32_t color = PropertyNameToId("_Color");
    const int32_t cutoff = PropertyNameToId("_Cutoff");
    const int32_t halfOverCutoff = PropertyNameToId("_HalfOverCutoff");
    const int32_t bendTree = PropertyNameToId("_TerrainEngineBendTree");
    record.colors[slot] = material.HasProperty(color) ? material.GetColor(color) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // A cutoff of 0.25 gives 2. A material without the property gets 1, the same as a cutoff of
    // 0.5 would give.
    record.halfOverCutoff[slot] = material.HasProperty(cutoff) ? 0.5f / material.GetFloat(cutoff) : 1.0f;
    DestroyIfAlive(record.materials[slot]);
    record.materials[slot] = Material::CreateMaterialCopy(material, kTerrainHideFlags);
    DestroyIfAlive(record.billboardMaterials[slot]);
    Material* billboard = Material::CreateMaterialCopy(material, kTerrainHideFlags);
    // The copy is recorded before its shader is examined, so Cleanup can destroy it even when the
    // method answers false below.
    record.billboardMaterials[slot] = billboard;
    Shader* shader = billboard->GetShader();
    Shader* billboardShader = shader ? shader->GetDependency("BillboardShader") : nullptr;
    // Without the dependency the copy stays in the record with the source's shader, and false
    // tells the caller to warn.
    if (!billboardShader)
        return false;
    billboard->SetShader(billboardShader);
    // The source material may have neither property, so the values worked out above are written
    // out, white and 1 in that case.
    billboard->SetColor(color, record.colors[slot]);
    billboard->SetFloat(halfOverCutoff, record.halfOverCutoff[slot]);
    billboard->SetMatrix(bendTree, Matrix4x4f::identity);
    return true;
}

// The first loop judges every renderer before any bounds are gathered, and the record is written
// only at the end, so a rejected prefab leaves no level-of-detail data in it. The caller has
// already checked that the group exists.
bool TreeDatabase::SetupLevelOfDetail(Prototype& record, Kolvi::GameObject& prefab)
{
    LODGroup& group = *prefab.QueryComponent<LODGroup>();
    const std::vector<LODGroup::LOD>& levels = group.GetLODs();
    int32_t billboardRenderer = 0;
    for (size_t level = 0; level < levels.size(); ++level)
        for (const LODGroup::LODRenderer& entry : levels[level].renderers)
        {
            // An empty entry fails both casts and so is rejected by the last branch, like a
            // renderer of another type.
            Renderer* renderer = entry.renderer;
            if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer))
            {
                if (!MaterialsCheck(*meshRenderer, prefab))
                    return false;
            }
            else if (dynamic_cast<BillboardRenderer*>(renderer))
            {
                // With three levels only index 2 may hold a billboard. If that level holds
                // several, the last one found is recorded.
                if (level + 1 != levels.size())
                {
                    WarnAbout(prefab, "couldn't be instanced because billboard can only appear as the last LOD.");
                    return false;
                }
                billboardRenderer = renderer->GetInstanceID();
            }
            else
            {
                WarnAbout(prefab, "couldn't be instanced because one of its LODs contains renderer of type other "
                                  "than MeshRenderer and BillboardRenderer.");
                return false;
            }
        }

    // Going through the group's space cancels the prefab's own placement, turn and scale: a box
    // from -1 to 1 on a child moved by 10 along x covers 9 to 11.
    const Matrix4x4f toGroup = group.GetGameObject().QueryTransform()->GetWorldToLocalMatrix();
    MinMaxAABB box;
    for (const LODGroup::LOD& level : levels)
        for (const LODGroup::LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer;
            if (!renderer || !renderer->GetGameObjectPtr())
                continue;
            const Matrix4x4f toLocal = toGroup * renderer->GetTransformInfo().worldMatrix;
            AABB local{};
            if (auto* billboard = dynamic_cast<BillboardRenderer*>(renderer))
            {
                BillboardAsset* asset = billboard->GetBillboard();
                if (!asset)
                    continue;
                local = asset->GetBounds();
            }
            else
            {
                MeshFilter* filter = renderer->GetGameObject().QueryComponent<MeshFilter>();
                Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
                if (!mesh)
                    continue;
                local = mesh->GetLocalAABB();
            }
            // A bad box drops only this renderer; the prefab still works if another one gives
            // usable bounds.
            if (!IsUsableBox(local))
                continue;
            // All eight corners are needed, because a turned child can make any of them the
            // outermost one.
            Vector3f corners[8];
            local.GetVertices(corners);
            for (const Vector3f& corner : corners)
                box.Encapsulate(toLocal.MultiplyPoint3(corner));
        }
    // The box is still invalid when no renderer contributed a corner, for instance when no mesh or
    // billboard asset is set.
    if (!box.IsValid())
    {
        WarnAbout(prefab, "couldn't be instanced because bounds could not be determined.");
        return false;
    }
    record.bounds = box.ToAABB();
    record.kind = kTreeLevelOfDetail;
    record.lodGroup = group.GetInstanceID();
    record.billboardRenderer = billboardRenderer;
    return true;
}

bool TreeDatabase::SetupSingleMesh(Prototype& record, Kolvi::GameObject& prefab, float bendFactor)
{
    MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    Renderer* renderer = prefab.QueryComponent<Renderer>();
    Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    if (!renderer || !mesh)
    {
        WarnAbout(prefab, "couldn't be instanced because the prefab contains no valid mesh renderer.");
        return false;
    }
    if (!MaterialsCheck(*renderer, prefab))
        return false;
    record.kind = kTreeSingleMesh;
    record.mesh = mesh->GetInstanceID();
    const size_t slots = size_t(renderer->GetMaterialCount());
    // SetupMaterial writes by slot and ignores slots past the end, so the four lists must have
    // their size before the loop.
    record.halfOverCutoff.resize(slots, 1.0f);
    record.materials.resize(slots);
    record.colors.resize(slots, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    record.billboardMaterials.resize(slots);
    for (size_t slot = 0; slot < slots; ++slot)
    {
        Material* material = PPtr<Material>(renderer->GetMaterialID(int32_t(slot)));
        // A missing billboard shader costs only a warning; the tree remains usable as a single
        // mesh.
        if (!SetupMaterial(record, slot, *material))
            KV_LOG_WARNING_OBJECT(TreeWarning(prefab, "must use the Nature/Soft Occlusion shader. Otherwise "
                                                      "billboarding/lighting will not work correctly."),
                                  prefab.GetInstanceID());
    }
    const AABB& bounds = mesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    record.bounds = bounds;
    // This height and the measures after it stay in the mesh's unscaled space. Only the bounds are
    // scaled later, by SetupPrototype.
    record.height = 2.0f * e.y;
    record.top = c.y + e.y;
    // Takes the farthest side from the pivot, not the box's width, so an off-centre mesh is
    // allowed for: x from -1 to 3 and z from -2 to 2 give 3, hence 5.7.
    record.billboardWidth =
        1.9f * std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z), std::fabs(c.z + e.z)});
    record.widthToHeight = record.billboardWidth / record.height;
    record.bend = bendFactor;
    return true;
}

void TreeDatabase::SetupPrototype(Prototype& record, Kolvi::GameObject& prefab, bool ignoreScale, float bendFactor)
{
    record.prefab = prefab.GetInstanceID();
    record.kind = kTreeNotUsable;
    const bool usable = prefab.QueryComponent<LODGroup>() ? SetupLevelOfDetail(record, prefab)
                                                          : SetupSingleMesh(record, prefab, bendFactor);
    // An unusable record keeps its prefab's identifier but leaves before the scale is read.
    if (!usable)
    {
        record.kind = kTreeNotUsable;
        return;
    }
    record.scale = ignoreScale ? Vector3f(1.0f, 1.0f, 1.0f) : prefab.QueryTransform()->GetLossyScale();
    // Both setups hand over unscaled bounds, so the scale is applied once, here: centre (1, 2, 0)
    // with scale (2, 3, 4) becomes (2, 6, 0).
    record.bounds.m_Center = Scale(record.bounds.m_Center, record.scale);
    record.bounds.m_Extent = Scale(record.bounds.m_Extent, record.scale);
}

Matrix4x4f TreeDatabase::GetInstanceMatrix(const Prototype& record, const TreeInstance& instance,
                                           const Vector3f& worldPosition)
{
    // The instance's width factor covers both x and z, so a tree keeps its proportions seen from
    // above; height acts on y alone.
    const Vector3f scale(record.scale.x * instance.widthScale, record.scale.y * instance.heightScale,
                         record.scale.z * instance.widthScale);
    // A quaternion takes half the angle: a rotation of pi gives (0, 1, 0, 0), half a turn about
    // the vertical axis. For other kinds the stored rotation is ignored.
    const Quaternionf rotation =
        record.kind == kTreeLevelOfDetail
            ? Quaternionf(0.0f, std::sin(instance.rotation * 0.5f), 0.0f, std::cos(instance.rotation * 0.5f))
            : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4x4f matrix;
    matrix.SetTRS(worldPosition, rotation, scale);
    return matrix;
}
