/*
 * Puts wind into a tree's renderer through that renderer's custom property sheet, just before it
 * is drawn. The message handler leads to OnWillRenderObject, which chooses between two routes: the
 * wind zones' force written as one vector, or, when a wind asset is assigned, UpdateTreeWind. That
 * second route keeps the simulation's state on one master tree of a level-of-detail group; the
 * master's last wind time stops a second advance at the same time, and the other renderers take
 * their values from the master's sheet. Destruction gives the local wind back to its manager.
 */
#include "Runtime/Terrain/Tree.h"

#include <algorithm>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
void HandleWillRenderObject(Object& receiver, int32_t, MessageData&)
{
    static_cast<Tree&>(receiver).OnWillRenderObject();
}

Renderer* FindRenderer(const Kolvi::GameObject& gameObject)
{
    return gameObject.QueryComponent<Renderer>();
}

// The tree on the renderer's game object, when it shares the wind asset.
Tree* TreeWithAsset(const Renderer& renderer, const TreeWindAsset& asset)
{
    // A tree with another asset is treated as no tree, so a group that mixes assets keeps a
    // separate master and box for each asset.
    const Kolvi::GameObject* gameObject = renderer.GetGameObjectPtr();
    Tree* tree = gameObject ? gameObject->QueryComponent<Tree>() : nullptr;
    return tree && tree->GetTreeWindAsset() == &asset ? tree : nullptr;
}

AABB WorldBounds(Renderer& renderer)
{
    AABB box;
    renderer.GetWorldAABB(box);
    return box;
}

bool WindQualityIsOn(const Renderer& renderer)
{
    // Only material 0 decides; a quality that is not found counts as off, just like a stored 0.
    if (renderer.GetMaterialCount() < 1)
        return false;
    float quality = 0.0f;
    return FindSavedWindQuality(renderer.GetMaterial(0).Dereference(), quality) && quality != 0.0f;
}

bool IsWindEnabled(const ShaderPropertySheet* sheet)
{
    if (!sheet)
        return false;
    // A negative offset stands for a sheet without the property, so it must be ruled out before
    // the value is read.
    const int32_t offset = sheet->FindFloat(PropertyNameToId("_WindEnabled"));
    return offset >= 0 && sheet->GetFloat(offset) == 1.0f;
}
} // namespace

KV_IMPLEMENT_OBJECT_TRANSFER(Tree)

template <class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_TreeWindAsset, "m_TreeWindAsset");
}

void Tree::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnWillRenderObject, &HandleWillRenderObject, kMessageParameterNone);
}

TreeWindAsset* Tree::GetTreeWindAsset() const
{
    return m_TreeWindAsset.Dereference();
}

void Tree::SetTreeWindAsset(TreeWindAsset* asset)
{
    m_TreeWindAsset = PPtr<TreeWindAsset>(asset);
}

bool Tree::OnWillRenderObject()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Renderer* renderer = gameObject ? FindRenderer(*gameObject) : nullptr;
    if (!renderer)
        return false;
    // The asset's route returns here, so the clearing further down does not touch a sheet filled
    // by the simulation.
    if (TreeWindAsset* asset = m_TreeWindAsset.Dereference())
        return UpdateTreeWind(*asset);
    // The plain wind: the zones' force at the renderer, in the tree's own space.
    const WindZoneList* zones = GetWindZoneList();
    const TimeManager* time = GetTimeManagerPtr();
    Vector4f force = zones ? ComputeWindZonesForce(*zones, WorldBounds(*renderer),
                                                   time ? float(time->GetTimeSinceLevelLoad()) : 0.0f)
                           : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    ShaderPropertySheet& sheet = renderer->GetWritableCustomProperties();
    sheet.Clear(true);
    // Only the direction is turned into the tree's space; w passes through unchanged. A zero force
    // skips the transform, since turning it would change nothing.
    if (force.x != 0.0f || force.y != 0.0f || force.z != 0.0f || force.w != 0.0f)
        if (const Transform* transform = gameObject->QueryTransform())
        {
            const Vector3f local = transform->InverseTransformDirection(Vector3f(force.x, force.y, force.z));
            force = Vector4f(local.x, local.y, local.z, force.w);
        }
    sheet.SetVector(PropertyNameToId("_Wind"), ShaderVector4{force.x, force.y, force.z, force.w});
    // The hash has to follow the last write, or it would describe the sheet's earlier contents.
    sheet.ComputeHash();
    return false;
}

bool Tree::UpdateTreeWind(TreeWindAsset& asset)
{
    Renderer& renderer = *FindRenderer(*GetGameObjectPtr());
    const bool billboard = dynamic_cast<BillboardRenderer*>(&renderer) != nullptr;
    if (!WindQualityIsOn(renderer))
    {
        // Game time does not match -1, so once quality is on again this tree, as master, advances
        // at once and refills the sheet cleared here.
        m_LastWindTime = -1.0f;
        renderer.ClearCustomProperties();
        return false;
    }

    // The master is the group's first mesh renderer whose tree shares the asset; without one,
    // this tree. The wind's box spans every renderer of the group whose tree shares the asset.
    Tree* master = nullptr;
    // The renderer's own box stays in use when it has no group or no member of the group shares
    // the asset.
    AABB box = WorldBounds(renderer);
    if (const LODGroup* group = renderer.GetLODGroup())
    {
        MinMaxAABB span;
        for (const LODGroup::LOD& lod : group->GetLODs())
            for (const LODGroup::LODRenderer& entry : lod.renderers)
            {
                Renderer* member = entry.renderer.Dereference();
                Tree* tree = member ? TreeWithAsset(*member, asset) : nullptr;
                if (!tree)
                    continue;
                // The scan follows the order of the levels, so each member arrives at the same
                // master whichever is drawn first. A billboard cannot become master here, but its
                // box still widens the span.
                if (!master && dynamic_cast<MeshRenderer*>(member))
                    master = tree;
                const AABB memberBox = WorldBounds(*member);
                span.Encapsulate(memberBox.GetMin());
                span.Encapsulate(memberBox.GetMax());
            }
        if (span.IsValid())
            box = span.ToAABB();
    }
    if (!master)
        master = this;
    // Neither lookup can come back empty: a master from the group was found through a renderer on
    // its own game object, and this tree's renderer was checked by the caller.
    Renderer& masterRenderer = *FindRenderer(*master->GetGameObjectPtr());

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager ? float(timeManager->GetCurTime()) : 0.0f;
    // With three members drawn at time 2.5, the first advances the wind and stores 2.5 on the
    // master; the other two find it equal and go straight to the copying.
    if (time != master->m_LastWindTime)
    {
        TreeWind* wind = GetTreeWindManager().UpdateTreeWind(master->m_WindState, master->m_LocalWind, box, asset);
        // The billboard form is used only when a billboard is its own master. For a group led by a
        // mesh, the sheet is filled in the mesh form even if a billboard triggered the advance.
        const bool billboardForm = master == this && billboard;
        ShaderPropertySheet& sheet = masterRenderer.GetWritableCustomProperties();
        SetupTreeWindProperties(sheet, billboardForm);
        FillTreeWindProperties(sheet, billboardForm, wind, master->m_WindState);
        sheet.ComputeHash();
        master->m_LastWindTime = time;
    }
    const ShaderPropertySheet* masterSheet = masterRenderer.GetCustomProperties();
    // A mesh renderer takes the master's whole sheet, while a billboard gets its values through a
    // conversion into its own. The master itself already holds the result.
    if (master != this && masterSheet)
    {
        if (billboard)
        {
            ShaderPropertySheet& own = renderer.GetWritableCustomProperties();
            CopyTreeWindPropertiesForBillboard(own, *masterSheet);
            own.ComputeHash();
        }
        else if (dynamic_cast<MeshRenderer*>(&renderer))
            renderer.SetCustomProperties(*masterSheet);
    }
    return IsWindEnabled(masterRenderer.GetCustomProperties());
}

void Tree::WillDestroyComponent()
{
    // The exact class is asked for, so a billboard renderer's sheet is left alone.
    if (Kolvi::GameObject* gameObject = GetGameObjectPtr())
        if (auto* renderer = static_cast<Renderer*>(gameObject->QueryComponentExact(MeshRenderer::kClassID)))
            renderer->ClearCustomProperties();
    if (TreeWindManager* manager = GetTreeWindManagerPtr())
        manager->ReleaseLocalWind(m_LocalWind);
    // Forgetting the pointer keeps this tree from handing the same local wind back twice.
    m_LocalWind = nullptr;
}
