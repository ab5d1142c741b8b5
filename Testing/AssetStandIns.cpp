/*
 * Lets tests load textures, shaders, scripts, materials and mesh renderers without the modules
 * that own them. The Transfer methods carry the references as fields, while the two Report
 * functions hand the same references to the unused-asset pass as instance identifiers. A reference
 * member added to a material or mesh renderer therefore belongs in both places.
 * RegisterAssetStandIns ties this together and has to run before such files are loaded.
 */
#include "Testing/AssetStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Assets/TextAssetTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

template <class TransferFunction>
void StandIn::Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(StandIn::Texture2D)

template <class TransferFunction>
void StandIn::Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(StandIn::Shader)

template <class TransferFunction>
void StandIn::UserScript::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(StandIn::UserScript)

template <class TransferFunction>
void StandIn::Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_Textures, "m_Textures");
}
KV_IMPLEMENT_OBJECT_TRANSFER(StandIn::Material)

template <class TransferFunction>
void StandIn::Assets::MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
}
KV_IMPLEMENT_OBJECT_TRANSFER(StandIn::Assets::MeshRenderer)

std::vector<int32_t>& AssetStandInWakeLog()
{
    // Created on the first call and shared by the whole process. Nothing here empties it, so
    // entries pile up from one test to the next until a caller clears the returned vector.
    static std::vector<int32_t> log;
    return log;
}

namespace
{
// The cast is unchecked and relies on this routine being set only for kClassID_Material. Marking
// goes by identifier, so no reference is followed here.
void ReportMaterialReferences(Object& object, GenericSlowGarbageCollector& marker)
{
    const StandIn::Material& material = static_cast<StandIn::Material&>(object);
    marker.Mark(material.m_Shader.GetInstanceID());
    for (const PPtr<StandIn::Texture>& texture : material.m_Textures)
        marker.Mark(texture.GetInstanceID());
}

void ReportMeshRendererReferences(Object& object, GenericSlowGarbageCollector& marker)
{
    const auto& renderer = static_cast<StandIn::Assets::MeshRenderer&>(object);
    for (const PPtr<StandIn::Material>& material : renderer.m_Materials)
        marker.Mark(material.GetInstanceID());
    marker.Mark(renderer.m_StaticBatchRoot.GetInstanceID());
    marker.Mark(renderer.m_ProbeAnchor.GetInstanceID());
}
} // namespace

void RegisterAssetStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<StandIn::Texture2D>(registry);
    RegisterClassCallbacksOf<StandIn::Shader>(registry);
    RegisterClassCallbacksOf<StandIn::UserScript>(registry);
    RegisterClassCallbacksOf<StandIn::Material>(registry);
    RegisterClassCallbacksOf<StandIn::Assets::MeshRenderer>(registry);
    // These calls take no registry, so unlike the class callbacks above they do not belong to the
    // one passed in.
    SetReachabilityRoutine(kClassID_Material, &ReportMaterialReferences);
    SetReachabilityRoutine(kClassID_MeshRenderer, &ReportMeshRendererReferences);
}
