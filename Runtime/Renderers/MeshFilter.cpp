/*
 * Keeps one mesh reference per filter and pushes its instance identifier to the renderer and the
 * particle emitter on the same game object. SetInstanceID stores and pushes unconditionally, while
 * AssignMeshToRenderer compares first and pushes where the target holds another identifier. The
 * second path runs on wake-up and on the added-component message, so targets that arrive late
 * still catch up. Emitters are reached through one pair of function pointers shared by all
 * filters, which must be installed before an emitter can be served.
 */
#include "Runtime/Renderers/MeshFilter.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
constexpr uint32_t kMeshReferenceMetaFlags = 2048;
MeshParticleEmitterMeshAccess g_EmitterAccess;

// The lookup matches the class identifier exactly, so a renderer of a derived class gives null
// here.
MeshRenderer* FindMeshRenderer(const Kolvi::GameObject& gameObject)
{
    return static_cast<MeshRenderer*>(gameObject.QueryComponentExact(MeshRenderer::kClassID));
}

Kolvi::Component* FindMeshParticleEmitter(const Kolvi::GameObject& gameObject)
{
    // Both functions must be present, so callers that get an emitter can use either without a
    // check of their own.
    if (!g_EmitterAccess.getMesh || !g_EmitterAccess.setMesh)
        return nullptr;
    return gameObject.QueryComponentDerivedFrom(kClassID_MeshParticleEmitter);
}

void AssignMeshOnComponentAdded(Object& filter, int32_t, MessageData&)
{
    static_cast<MeshFilter&>(filter).AssignMeshToRenderer();
}
} // namespace

void SetMeshParticleEmitterMeshAccess(const MeshParticleEmitterMeshAccess& access)
{
    g_EmitterAccess = access;
}

void MeshFilter::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_LodMesh", "m_Mesh");
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &AssignMeshOnComponentAdded, kOnDidAddComponent.parameterType);
}

void MeshFilter::SetInstanceID(int32_t meshInstanceID)
{
    // Stored before the game object is looked up: a filter without one keeps the mesh and can pass
    // it on when it wakes.
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    if (MeshRenderer* renderer = FindMeshRenderer(*gameObject))
        renderer->SetSharedMesh(meshInstanceID);
    if (Kolvi::Component* emitter = FindMeshParticleEmitter(*gameObject))
        g_EmitterAccess.setMesh(*emitter, meshInstanceID);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* own = InstantiateMeshForFilter(GetSharedMesh(), *this);
    // Once the filter refers to its own mesh the identifiers match, and a repeated call pushes
    // nothing.
    if (own->GetInstanceID() != GetSharedMeshInstanceID())
        SetInstanceID(own->GetInstanceID());
    return own;
}

void MeshFilter::AssignMeshToRenderer()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    const int32_t mesh = GetSharedMeshInstanceID();
    if (MeshRenderer* renderer = FindMeshRenderer(*gameObject); renderer && renderer->GetSharedMeshID() != mesh)
        renderer->SetSharedMesh(mesh);
    if (Kolvi::Component* emitter = FindMeshParticleEmitter(*gameObject); emitter && g_EmitterAccess.getMesh(*emitter) != mesh)
        g_EmitterAccess.setMesh(*emitter, mesh);
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMeshReferenceMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(MeshFilter)
