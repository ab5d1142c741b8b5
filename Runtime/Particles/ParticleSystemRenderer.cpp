/*
 * Connects a particle system's simulation with the renderer scene. Loading fills the settings and
 * mesh slots, and AwakeFromLoad resolves the slots into a packed cache of raw pointers, which a
 * mesh's deletion message clears again. The system pushes its world box in through SetWorldBounds,
 * and the local box is computed back from it. For drawing, PrepareBatch first completes the
 * simulation and builds geometry for one camera, then Render or RenderMultiple draws what was
 * prepared. In the other direction, GetParticleRendererSettings gives the simulation a copy of the
 * settings it depends on.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Core/Services/TriangleStrips.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kStoredPivotMetaFlags = 0x200000;

// The first sub-mesh's triangles as a list: a list copied, a strip converted, others none.
void CopyTriangleList(const Mesh& mesh, dynamic_array<uint16_t>& out)
{
    // Cleared before anything else, so that missing index data or another topology leaves an empty
    // list and not the triangles of the mesh cached here before.
    out.clear();
    // Needs a mesh with at least one sub-mesh; UpdateCachedMeshes passes those with exactly one.
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    const uint16_t* indices = mesh.GetSubMeshIndexData(0);
    if (!indices)
        return;
    if (subMesh.topology == kPrimitiveTriangles)
        out.assign(indices, indices + subMesh.indexCount);
    else if (subMesh.topology == kPrimitiveTriangleStrip)
        StripToTriangles16(indices, subMesh.indexCount, out);
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode, kRendererParticleSystem)
{
    // In the renderer scene only beside a particle system (UpdateSceneRegistration).
    m_Renderable = 0;
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

// The quoted names and the order of the calls are the stored format: renaming or moving a line
// changes how existing data is read. The mesh cache and the world bounds are not stored, since
// loading and the particle system supply them.
template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Both modes are 16 bits wide and stored without padding, so together they take four bytes
    // ahead of the smallest size.
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot", kStoredPivotMetaFlags);
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}

KV_IMPLEMENT_OBJECT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                           kOnDidModifyMeshDelete.parameterType);
}

// The cast holds because the handler is registered under this class's own ID.
void ParticleSystemRenderer::HandleMeshDeleted(Object& receiver, int32_t, MessageData& data)
{
    static_cast<ParticleSystemRenderer&>(receiver).OnMeshDeleted(static_cast<const Mesh*>(data.value.pointer));
}

// The loop does not stop at the first match, as one mesh may fill several slots. Later entries do
// not move up, so a gap can stay in the cache until the next UpdateCachedMeshes.
void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    for (int32_t i = 0; i < kParticleRendererMeshSlots; ++i)
    {
        if (m_CachedMeshes[i] != mesh)
            continue;
        m_CachedMeshes[i] = nullptr;
        m_MeshUsers[i].Unlink();
    }
}

// Works in two passes. Every user node is unlinked first, because the nodes are handed out again
// in packed order and one may still hang in the list of the mesh it served before.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    m_MaxMeshExtent = 0.0f;
    int32_t packed = 0;
    for (int32_t slot = 0; slot < kParticleRendererMeshSlots; ++slot)
    {
        m_CachedMeshes[slot] = nullptr;
        m_MeshUsers[slot].Unlink();
    }
    for (int32_t slot = 0; slot < kParticleRendererMeshSlots; ++slot)
    {
        Mesh* mesh = m_Meshes[slot].Dereference();
        if (!mesh)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            // Cannot hit a list already filled in this pass: packed never exceeds slot, and the
            // filled entries lie below packed.
            m_CachedMeshIndices[slot].clear();
            continue;
        }
        // With slot 0 unusable, slot 1 empty and meshes in slots 2 and 3, those two land in
        // entries 0 and 1. A null mesh marks an unused entry; its index list may still hold old
        // triangles.
        m_CachedMeshes[packed] = mesh;
        CopyTriangleList(*mesh, m_CachedMeshIndices[packed]);
        mesh->AddUser(m_MeshUsers[packed]);
        // The length of the half-size vector bounds the box in any rotation about its centre: a
        // half size of (2, 2, 0) gives about 2.83.
        m_MaxMeshExtent = std::max(m_MaxMeshExtent, Magnitude(mesh->GetLocalAABB().m_Extent));
        ++packed;
    }
}

void ParticleSystemRenderer::SetWorldBounds(const AABB& bounds)
{
    m_WorldBounds = bounds;
    BoundsChanged();
}

// Without a game object or transform there is no local space to map into, and the world box is
// returned as it is.
AABB ParticleSystemRenderer::GetLocalAABB() const
{
    const Transform* transform = GetGameObjectPtr() ? GetGameObject().QueryTransform() : nullptr;
    if (!transform)
        return m_WorldBounds;
    MinMaxAABB local{};
    TransformAABBByCorners(MinMaxAABB::FromAABB(m_WorldBounds), transform->GetWorldToLocalMatrix(), local);
    return local.ToAABB();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = GetLocalAABB();
}

// The base class is told first, then the system beside this renderer, if there is one. Neither the
// game object nor the system is taken for granted.
void ParticleSystemRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = GetGameObjectPtr() ? GetGameObject().QueryComponent<ParticleSystem>() : nullptr)
        system->OnBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (ParticleSystem* system = GetGameObjectPtr() ? GetGameObject().QueryComponent<ParticleSystem>() : nullptr)
        system->OnBecameInvisible();
}

// The world box is set after the base call so that the system's exact one stays. Mapping the local
// box back would enlarge it under rotation: a cube of half size 1 turned by 45 degrees about an
// axis gets a box of half size 1.41 on the other two.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    Super::UpdateTransformInfo();
    // The particle system gives the world bounds; the local ones were derived from them.
    m_TransformInfo.worldAABB = m_WorldBounds;
}

// Whether a system is present is looked up on each call, and m_Renderable is settled before the
// base call, which goes by it when it enters or leaves the scene.
void ParticleSystemRenderer::UpdateSceneRegistration()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    m_Renderable = gameObject && gameObject->QueryComponent<ParticleSystem>() ? 1 : 0;
    if (m_Renderable)
        BoundsChanged();
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::PrepareBatch(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    // Must come before the geometry, which reads the particles the update is still writing.
    SyncAllParticleSystems(true);
    PrepareParticleGeometry(renderers, count, camera);
}

void ParticleSystemRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    // The hook and the draw call both take an array of renderers; the address of this pointer
    // serves as an array of one.
    BaseRenderer* self = this;
    // Without a current camera (a render a script asked for) the geometry of the cull is drawn.
    if (Camera* camera = GetCameraManager().GetCurrentCamera())
        GlobalCallbacks::Get().rendererTypeHooks[kRendererParticleSystem].Invoke(&self, 1, *camera);
    DrawParticleGeometry(&self, 1, channels);
}

// Prepares nothing itself and relies on the geometry built during the camera's cull. The renderers
// are gathered in batch order, so they are drawn in that order.
void ParticleSystemRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    std::vector<BaseRenderer*> renderers;
    renderers.reserve(size_t(batch.count));
    for (int32_t i = 0; i < batch.count; ++i)
        renderers.push_back(batch.instances[i].renderer);
    DrawParticleGeometry(renderers.data(), int32_t(renderers.size()), channels);
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Follows the base call and reads the mesh slots that loading has just filled.
    UpdateCachedMeshes();
}

// Each comparison is written so that NaN fails it and falls to the lower bound. The minimum is
// settled first because the maximum is measured against it: limits of 0.3 and 0.1 become 0.3 and
// 0.3.
void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_MinParticleSize = m_MinParticleSize > 0.0f ? m_MinParticleSize : 0.0f;
    m_MaxParticleSize = m_MaxParticleSize > m_MinParticleSize ? m_MaxParticleSize : m_MinParticleSize;
    m_NormalDirection = m_NormalDirection > 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

// The settings match the member initialisers in the header, so a reset renderer equals a new one;
// change both together.
void ParticleSystemRenderer::ResetHook()
{
    Super::ResetHook();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortUnsorted;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = kParticleAlignView;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaxMeshExtent = 0.0f;
    m_WorldBounds = AABB::zero;
}

// The nodes are members of this object, so they have to leave the meshes' user lists before it
// goes away, or those lists would point into freed memory.
void ParticleSystemRenderer::Cleanup()
{
    for (ListNode<Object>& user : m_MeshUsers)
        user.Unlink();
    Super::Cleanup();
}

// Returns a copy, with present telling a real renderer from the defaults given when the system has
// no game object or no renderer. The mesh extent is the one found by the last UpdateCachedMeshes.
ParticleRendererSettings GetParticleRendererSettings(const ParticleSystem& system)
{
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    const ParticleSystemRenderer* renderer =
        gameObject ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    if (!renderer)
        return ParticleRendererSettings();
    ParticleRendererSettings settings;
    settings.present = true;
    settings.renderMode = renderer->GetRenderMode();
    settings.velocityScale = renderer->GetVelocityScale();
    settings.lengthScale = renderer->GetLengthScale();
    settings.pivot = renderer->GetPivot();
    settings.maxMeshExtent = renderer->GetMaxMeshExtent();
    return settings;
}
