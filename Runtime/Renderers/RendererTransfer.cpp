// The stored forms of the renderer base and the mesh renderer, after the component's part.
#include <type_traits>

#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The four lightmap fields share these flags so that they are always described the same way in the
// transfer.
constexpr uint32_t kLightmapFieldMetaFlags = 0x800001;
}

// The order of the calls and the Align calls between them is the stored layout, so a field moved
// here changes the form in which a renderer is written.
template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flag passes through a local bool: a non-zero m_Enabled goes out as true, and the member
    // holds exactly 0 or 1 afterwards.
    bool enabled = m_Enabled != 0;
    transfer.Transfer(enabled, "m_Enabled", 1);
    m_Enabled = enabled ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapFieldMetaFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // Only "use" (1) survives a write or a remap; every other usage is stored, and kept, as off.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // Describing the layout changes nothing.
    if constexpr (!std::is_same_v<TransferFunction, TypeTreeTransfer>)
        m_LightProbeUsage = useLightProbes ? 1 : 0;
    transfer.Align();
    // Stored as a signed integer while the member is unsigned; the casts carry the same 32 bits
    // both ways.
    int32_t reflectionProbeUsage = int32_t(m_ReflectionProbeUsage);
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    m_ReflectionProbeUsage = uint32_t(reflectionProbeUsage);
    // The member keeps only an instance ID. Wrapping it in a PPtr makes the transfer treat it as
    // an object reference, and the ID is read back afterwards because the transfer may have
    // replaced it.
    PPtr<Transform> probeAnchor(m_ProbeAnchor);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    m_ProbeAnchor = probeAnchor.GetInstanceID();
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(Renderer)

template <class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    // The base fields come first, so the vertex streams reference follows the whole renderer part
    // in the stored form.
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}
KV_IMPLEMENT_OBJECT_TRANSFER(MeshRenderer)
