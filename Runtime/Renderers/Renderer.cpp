/*
 * Moves renderers in and out of the renderer scene, keeps their materials, transforms and bounds
 * current, and turns mesh renderers into render nodes. Loading, enabling and activation put a
 * renderer's link on a pending list, which ProcessPendingRegistrations later walks to add or
 * refresh it; disabling takes it out at once. The scene handle marks a renderer as registered and
 * selects its bounds and node, which hold copies of its state, so a change of layer or messages is
 * written there too. Transform and mesh changes set dirty flags that UpdateTransformInfo reads
 * when it rebuilds the boxes. For drawing, a mesh renderer's shared data is referenced from a
 * record, from which GetMeshRenderNodeBuffers assembles the streams, index buffer and declaration.
 */
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

namespace
{
// Renderers waiting to join or leave the scene, and those a locked scene refused.
ListNode<Renderer> s_PendingRegistrations;
// Receives what was queued during a walk of ProcessPendingRegistrations, and is taken up again by
// a call that includes the deferred ones.
ListNode<Renderer> s_DeferredRegistrations;
// Where a statically batched renderer without its batch root stands: the origin. Held by
// identifier, so a destroyed holder is noticed and made again.
PPtr<Transform> s_StaticBatchFallback;

constexpr int32_t kEventBecameVisible = 0;
constexpr int32_t kEventBecameInvisible = 1;
// Tested against a game object's supported messages; the result is kept in the scene node as
// wantsWillRenderMessage.
constexpr uint32_t kWillRenderMessageBit = 0x10;
// AwakeFromLoad looks the sorting layer value up again when its mode has at least one of these
// bits.
constexpr uint32_t kSortingLayerRecomputeModes = 0x1 | 0x4 | 0x8;
constexpr uint32_t kHideAndDontSave = 61;
} // namespace

// True when none of the six centre and extent values is infinite or NaN.
bool IsFiniteAABB(const AABB& box)
{
    const float values[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                             box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (float value : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        // A float whose exponent bits are all ones is an infinity or a NaN. 1.0f is 0x3F800000 and
        // passes; infinity is 0x7F800000 and fails. Testing bits also works where relaxed
        // floating-point options let the compiler assume that NaNs do not occur.
        if ((bits & 0x7F800000u) == 0x7F800000u)
            return false;
    }
    return true;
}

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, uint8_t rendererType)
    : Super(label, mode), BaseRenderer(rendererType)
{
    m_ReflectionProbeUsage = 1;
    m_LightProbeUsage = 1;
}

Renderer::~Renderer()
{
    // The link is a member of the renderer, so a list still holding it would point into freed
    // memory.
    m_RegistrationLink.Unlink();
}

void Renderer::ReportRenderUnsupported(const char* className) const
{
    LogMessageOnce((std::string(className) + " drawing unsupported").c_str(), kLogModeWarning, 0);
}

int32_t Renderer::GetMaterialID(int32_t index) const
{
    // The qualified call skips overrides in subclasses. An index out of range yields 0.
    return index >= 0 && index < Renderer::GetMaterialCount() ? m_Materials[size_t(index)].GetInstanceID() : 0;
}

void Renderer::SetMaterialCount(int32_t count)
{
    // Negative counts are treated as 0, since the cast to size_t below would turn them into huge
    // sizes.
    count = std::max(count, 0);
    if (count == Renderer::GetMaterialCount())
        return;
    NotePictureChange();
    m_Materials.resize(size_t(count));
    // The subset map, where there is one, must keep one entry per material slot. Mesh bounds are
    // built from both, hence the bounds change after it.
    SyncSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterialPPtr(int32_t index, PPtr<Material> material)
{
    NotePictureChange();
    if (index >= 0 && index < Renderer::GetMaterialCount())
        m_Materials[size_t(index)] = material;
}

// Gives the renderer a material of its own for this slot and stores it there, so that edits do not
// reach other users of the shared one. A negative index returns null; an index past the end grows
// the material list.
Material* Renderer::GetInstantiatedMaterial(int32_t index)
{
    if (index < 0)
        return nullptr;
    Material* current = GetMaterial(index).Dereference();
    // A procedural material's copy shares its textures and package data.
    ProceduralMaterial* procedural = dynamic_cast<ProceduralMaterial*>(current);
    // A procedural material already owned by this renderer takes the second branch, as does a null
    // or ordinary material, so repeated calls do not clone it again.
    Material* own = procedural && procedural->GetOwnerRendererInstanceID() != GetInstanceID()
                        ? ProceduralMaterial::CreateProceduralClone(*procedural, *this)
                        : Material::GetInstantiatedMaterial(current, *this);
    // Already the renderer's own and in its slot: nothing to store, and no picture change to note.
    if (own == current && index < Renderer::GetMaterialCount())
        return own;
    // With one material and index 3, the list grows to four slots, and slots 1 and 2 stay
    // unassigned.
    if (index >= Renderer::GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[size_t(index)] = own;
    return own;
}

int32_t Renderer::GetSubsetIndex(int32_t index) const
{
    // Without a map, material slot n draws sub-mesh n.
    return m_SubsetIndices.empty() ? index : int32_t(m_SubsetIndices[size_t(index)]);
}

void Renderer::SetSubsetIndex(int32_t index, int32_t subMesh)
{
    NotePictureChange();
    if (m_SubsetIndices.empty())
    {
        // The first call builds an identity map, so the other slots keep their sub-mesh: with
        // three materials, setting slot 1 to 5 gives 0, 5, 2. A map that is not empty also makes
        // GetRenderTransform use the static batch root instead of the renderer's own transform.
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (index >= 0 && size_t(index) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(index)] = uint32_t(subMesh);
    BoundsChanged();
}

void Renderer::SyncSubsetIndices()
{
    // An empty map means that the renderer has none and must stay empty; filling it here would
    // turn the renderer into a statically batched one.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t before = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added slots map to their own index: a map of 4, 5 grown to four materials becomes 4, 5, 2,
    // 3. When the list shrinks, this loop does not run.
    for (size_t i = before; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    NotePictureChange();
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    // Adding 0x8000 shifts the signed 16-bit range to 0..65535, so comparing keys as unsigned
    // numbers keeps the signed order. The layer fills the upper half and outweighs the order.
    // Layer 0 with order 0 gives 0x80008000, layer 0 with order -1 gives 0x80007FFF, and layer -1
    // with order 5 gives 0x7FFF8005.
    m_SortingKey = (uint32_t(uint16_t(m_SortingLayerValue + 0x8000)) << 16) | uint16_t(m_SortingOrder + 0x8000);
}

int32_t Renderer::GetLayer() const
{
    // A detached renderer (being loaded or torn down) counts as layer 0 rather than crashing.
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? int32_t(gameObject->GetLayer()) : 0;
}

// Chooses the transform that places the geometry. Without a subset map it is the game object's
// own, or null when detached; with a map it is the batch root, or else the shared fallback holder.
Transform* Renderer::GetRenderTransform() const
{
    if (m_SubsetIndices.empty())
        return GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr;
    if (Transform* root = m_StaticBatchRoot.Dereference())
        return root;
    Transform* fallback = s_StaticBatchFallback.Dereference();
    if (!fallback)
    {
        // Made on first need rather than at start-up, so processes without static batches keep
        // no hidden object.
        Kolvi::GameObject& holder = CreateGameObjectWithHideFlags("", false, kHideAndDontSave, {"Transform"});
        fallback = holder.QueryTransform();
        s_StaticBatchFallback = PPtr<Transform>(fallback ? fallback->GetInstanceID() : 0);
    }
    return fallback;
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    // Without a transform, the matrix from the last update stays in use.
    if (m_TransformDirty && transform)
    {
        Matrix4x4f matrix;
        m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(matrix);
        m_TransformInfo.worldMatrix = matrix;
    }
    // The local box has to be current first, because the world box is computed from it.
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void Renderer::SetTransformDirty()
{
    m_TransformDirty = true;
    BoundsChanged();
}

// Marks the renderer's own boxes as stale and, if it is registered, tells the scene. The node's
// flag is checked first so that several changes before the next refresh report the node once;
// RefreshSceneNode clears the flag.
void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    RendererScene* scene = GetRendererScenePtr();
    if (scene && GetSceneHandle() != kInvalidSceneHandle && !scene->GetNode(GetSceneHandle()).boundsDirty)
        scene->SetBoundsDirty(GetSceneHandle());
}

void Renderer::RendererBecameVisible()
{
    // The base class goes first, so event and message handlers run after its part is done. On
    // becoming visible the event precedes the message; on becoming invisible the message precedes
    // the event.
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(kEventBecameVisible);
    MessageData none;
    SendMessage(kOnBecameVisible, none);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageData none;
    SendMessage(kOnBecameInvisible, none);
    InvokeEvent(kEventBecameInvisible);
}

// Copy on write: a sheet that others also reference is replaced by a private copy before it is
// handed out, so writes through the result do not show up for the other holders.
ShaderPropertySheet& Renderer::GetWritableCustomProperties()
{
    if (m_CustomProperties && m_CustomProperties->GetRefCount() == 1)
        return *m_CustomProperties;
    ShaderPropertySheet* own = m_CustomProperties
                                   ? KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer, *m_CustomProperties)
                                   : KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer);
    SetCustomProperties(own);
    // Drops the reference held since creation. The one taken by SetCustomProperties keeps the
    // sheet alive for the returned reference.
    own->Release(kMemRenderer);
    return *own;
}

void Renderer::SetCustomProperties(const ShaderPropertySheet& sheet)
{
    // Sheets with equal hashes are taken as equal, which saves the copy and the picture change.
    if (m_CustomProperties && m_CustomProperties->GetHash() == sheet.GetHash())
        return;
    NotePictureChange();
    GetWritableCustomProperties().CopyFrom(sheet);
}

// The single test for scene membership: enabled, renderable, attached to a game object, and that
// object active. SetRenderable and UpdateSceneRegistration both rely on it.
bool Renderer::ShouldBeInScene() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_Renderable && gameObject && gameObject->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    NotePictureChange();
    m_Enabled = enabled ? 1 : 0;
    // Passes the current renderable state back in, so that membership is worked out again with the
    // new enabled flag.
    SetRenderable(m_Renderable != 0);
}

void Renderer::SetRenderable(bool renderable)
{
    NotePictureChange();
    m_Renderable = renderable ? 1 : 0;
    const bool should = ShouldBeInScene();
    const bool registered = GetSceneHandle() != kInvalidSceneHandle;
    // A renderer disabled while still queued also returns here and stays on the list. That does no
    // harm, as UpdateSceneRegistration tests membership again before adding it.
    if (should == registered)
        return;
    // Leaving takes effect at once, while joining waits on the pending list for the next
    // ProcessPendingRegistrations.
    if (registered)
    {
        RemoveFromScene();
        m_RegistrationLink.Unlink();
        InvokeEvent(kEventBecameInvisible);
    }
    else if (!m_RegistrationLink.IsLinked())
        m_RegistrationLink.InsertAfter(s_PendingRegistrations);
}

void Renderer::SyncPendingList(bool active)
{
    // Being linked to either list counts as queued. A renderer has one link, so it can sit in one
    // list at a time.
    if (m_RegistrationLink.IsLinked() == active)
        return;
    if (active)
        m_RegistrationLink.InsertAfter(s_PendingRegistrations);
    else
        m_RegistrationLink.Unlink();
}

void Renderer::QueueSceneRegistrationUpdate()
{
    if (!m_RegistrationLink.IsLinked())
        m_RegistrationLink.InsertAfter(s_PendingRegistrations);
}

// Brings the scene in line with the renderer's present state, whatever it was when queued. For one
// already registered, AddToScene does nothing and the call amounts to a refresh of its node.
void Renderer::UpdateSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    AddToScene();
    // The handle is tested again because the scene can refuse the renderer, which leaves the
    // handle invalid.
    if (GetSceneHandle() != kInvalidSceneHandle)
        RefreshSceneNode();
    else if (GetRendererScenePtr() && GetRendererScene().IsLocked() && !m_RegistrationLink.IsLinked())
        // Refused while cameras cull: queued again, so the next frame's pre-render step adds it
        // instead of leaving it out until its state happens to change.
        m_RegistrationLink.InsertAfter(s_PendingRegistrations);
}

void Renderer::AddToScene()
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene && GetSceneHandle() == kInvalidSceneHandle)
        SetSceneHandle(scene->AddRenderer(*this));
}

void Renderer::RemoveFromScene()
{
    RendererScene* scene = GetRendererScenePtr();
    if (!scene || GetSceneHandle() == kInvalidSceneHandle)
        return;
    // Read before the removal, so that a renderer that was on screen still gets its invisible
    // notification afterwards.
    const bool wasVisible = m_IsVisibleInScene;
    scene->RemoveRenderer(GetSceneHandle());
    // Cleared before the notification: handlers then find the renderer unregistered, and a nested
    // RemoveFromScene returns early instead of removing it twice.
    SetSceneHandle(kInvalidSceneHandle);
    if (wasVisible)
        RendererBecameInvisible();
}

// Copies the renderer's state into the scene's bounds and node, both found through the same
// handle. Does nothing for an unregistered renderer.
void Renderer::RefreshSceneNode()
{
    RendererScene* scene = GetRendererScenePtr();
    if (!scene || GetSceneHandle() == kInvalidSceneHandle)
        return;
    const SceneHandle handle = GetSceneHandle();
    AABB bounds;
    GetWorldAABB(bounds);
    const_cast<AABB*>(scene->GetBounds())[handle] = bounds;
    SceneNode& node = scene->GetNode(handle);
    node.boundsDirty = false;
    node.wantsWillRenderMessage = (GetGameObject().GetSupportedMessages() & kWillRenderMessageBit) != 0;
    node.layer = GetLayer();
    // Reset first, so a renderer that has left its LOD group does not keep the old group index and
    // mask. With a group, the call below fills both in again.
    node.lodSetIndex = 0;
    node.lodGroupIndex = 0;
    node.lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, node.lodGroupIndex, node.lodMask);
}

// Applies the queued registrations. With deferred A and pending B, a call that includes the
// deferred ones handles A, then B; otherwise it handles B and leaves A waiting. Renderers queued
// during the walk end up on the deferred list.
void Renderer::ProcessPendingRegistrations(bool includeDeferred)
{
    if (includeDeferred)
    {
        // The deferred renderers go in front of the pending ones.
        s_DeferredRegistrations.SpliceBefore(s_PendingRegistrations);
        s_PendingRegistrations.SpliceBefore(s_DeferredRegistrations);
    }
    // The walk takes the list as it stands: renderers queued meanwhile land on the emptied pending
    // list and wait, and one destroyed meanwhile has unlinked itself from the walk.
    ListNode<Renderer> walk;
    walk.SpliceBefore(s_PendingRegistrations);
    while (walk.IsLinked())
    {
        ListNode<Renderer>* node = walk.GetNext();
        // Unlinked before the update, because UpdateSceneRegistration queues a refused renderer
        // again only if its link is free. It also lets the loop end, as each pass shortens the
        // walk.
        node->Unlink();
        node->GetOwner()->UpdateSceneRegistration();
    }
    // Empties the pending list, so what was queued during this walk waits for a call with
    // includeDeferred set.
    s_DeferredRegistrations.SpliceBefore(s_PendingRegistrations);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!(mode & 0x1))
        SetRenderable(m_Renderable != 0);
    if (mode & kSortingLayerRecomputeModes)
    {
        // The stored layer ID is turned into the layer's sorting value here; without a tag manager
        // the value is 0.
        const TagManager* tags = GetTagManager();
        m_SortingLayerValue = int16_t(tags ? tags->SortingLayerValueFromID(uint32_t(m_SortingLayerID)) : 0);
    }
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // Queues the renderer whenever its object is active, even if it is disabled or already
    // registered: the later update sorts out the first case and refreshes the node in the second.
    SyncPendingList(gameObject && gameObject->IsActive());
    // Must follow the layer lookup, since the key packs m_SortingLayerValue.
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a subset map whose length differs from the material count.
    SyncSubsetIndices();
}

void Renderer::ResetHook()
{
    SetMaterialCount(1);
}

void Renderer::Cleanup()
{
    m_RegistrationLink.Unlink();
    // Destroyed without being deactivated first: the scene must not keep the pointer.
    RemoveFromScene();
    if (m_LODGroup != nullptr)
    {
        // The group is left while the renderer is still intact, and before the base class cleans
        // up.
        m_LODGroup->RemoveRenderer(*this);
        m_LODGroup = nullptr;
    }
    Super::Cleanup();
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    RendererScene* scene = GetRendererScenePtr();
    // The node keeps its own copy of this flag. An unregistered renderer needs nothing here,
    // because RefreshSceneNode reads the supported messages when it joins.
    if (scene && GetSceneHandle() != kInvalidSceneHandle)
        scene->GetNode(GetSceneHandle()).wantsWillRenderMessage = (mask & kWillRenderMessageBit) != 0;
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    // Unlinked last: removal can run invisible handlers, and if one of them queues the renderer
    // again, this takes it off the list.
    m_RegistrationLink.Unlink();
}

namespace rendererclass
{
// What an animator's culling asks of a renderer below it.
bool IsRendererVisibleInScene(const Object& object)
{
    const Renderer& renderer = static_cast<const Renderer&>(object);
    return renderer.GetSceneHandle() != kInvalidSceneHandle && renderer.IsVisible();
}
} // namespace rendererclass

// Hooks up what all renderers share. The animator receives a plain function pointer, which
// CleanupClass sets back to null.
void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, kOnLayersChanged.parameterType);
    RegisterRendererAnimationBindings();
    Animator::SetRendererVisibleQuery(&rendererclass::IsRendererVisibleInScene);
}

void Renderer::CleanupClass()
{
    // Whatever is still queued belongs to renderers being torn down with the process.
    while (s_PendingRegistrations.IsLinked())
        s_PendingRegistrations.GetNext()->Unlink();
    // Each pass unlinks the first node, so the loop ends with an empty list.
    while (s_DeferredRegistrations.IsLinked())
        s_DeferredRegistrations.GetNext()->Unlink();
    s_StaticBatchFallback = PPtr<Transform>();
    CleanupRendererAnimationBindings();
    Animator::SetRendererVisibleQuery(nullptr);
}

// Only marks the state as stale; the matrix is read from the transform in UpdateTransformInfo, so
// several moves in a row cost one rebuild.
void Renderer::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Renderer&>(receiver).SetTransformDirty();
}

void Renderer::HandleLayersChanged(Object& receiver, int32_t, MessageData&)
{
    Renderer& renderer = static_cast<Renderer&>(receiver);
    RendererScene* scene = GetRendererScenePtr();
    // The scene node holds a copy of the layer, which would otherwise stay old until the next
    // refresh.
    if (scene && renderer.GetSceneHandle() != kInvalidSceneHandle)
        scene->GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    return m_AdditionalVertexStreams.Dereference();
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID)
{
    NotePictureChange();
    m_SharedMeshID = meshInstanceID;
    UpdateCachedMesh();
}

// Resolves the mesh ID to a mesh and moves the user link over to it. Returns early if the mesh is
// unchanged, so it can be called freely after loading or setting.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>(m_SharedMeshID).Dereference();
    if (mesh == m_CachedMesh)
        return;
    // The first resolution after loading keeps the static batch map read with the renderer.
    if (m_CachedMesh)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    // Dirties the matrix as well as the bounds, because clearing the subset map switches the
    // renderer from the batch root to its own transform.
    SetTransformDirty();
    // The link must leave the old mesh's user list before it can join the new one.
    m_MeshUser.Unlink();
    if (mesh)
        mesh->AddUser(m_MeshUser);
}

// Picks the local box: zero without a mesh, the whole mesh without a subset map, and otherwise
// just the sub-meshes that the material slots draw, so a batched renderer is not given the bounds
// of the entire combined mesh.
void MeshRenderer::UpdateLocalAABB()
{
    const Mesh* mesh = m_CachedMesh;
    const std::vector<uint32_t>& subsets = GetSubsetIndices();
    if (!mesh)
    {
        m_TransformInfo.localAABB = AABB::zero;
        return;
    }
    // The test for zero sub-meshes also protects the clamp below, where a count of 0 minus 1 would
    // wrap to the largest unsigned value.
    if (subsets.empty() || mesh->GetSubMeshCount() == 0)
    {
        m_TransformInfo.localAABB = mesh->GetLocalAABB();
        return;
    }
    // Stored sub-mesh indices past the mesh's sub-meshes are taken as the last one.
    const auto subMeshBounds = [mesh](int32_t index) -> const AABB& {
        // With three sub-meshes, a stored 7 becomes min(7, 2) = 2. A negative index turns into a
        // huge unsigned number and ends at the last sub-mesh too.
        return mesh->GetSubMesh(std::min(uint32_t(index), mesh->GetSubMeshCount() - 1)).localAABB;
    };
    const int32_t count = GetMaterialCount();
    if (count == 1)
    {
        m_TransformInfo.localAABB = subMeshBounds(GetSubsetIndex(0));
        return;
    }
    MinMaxAABB together;
    for (int32_t i = 0; i < count; ++i)
    {
        const AABB& box = subMeshBounds(GetSubsetIndex(i));
        // Adding both corners of each box is enough to enclose it, since the boxes are axis
        // aligned.
        together.Encapsulate(box.GetMin());
        together.Encapsulate(box.GetMax());
    }
    m_TransformInfo.localAABB = together.ToAABB();
}

void MeshRenderer::Render(int32_t subsetIndex, const ChannelAssignments& channels)
{
    if (!m_CachedMesh)
        return;
    if (m_CustomProperties && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Set before the draw call, so that the renderer's custom values are on the device when
        // the mesh is drawn.
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, m_CustomProperties));
    }
    DrawMesh(channels, *m_CachedMesh, subsetIndex, GetAdditionalVertexStreams());
}

// Adds a node for this renderer and returns its index, or -1 without a mesh. The base class
// creates the node, and SetupMeshRenderNode then gives it the mesh data and draw functions.
int32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                      int32_t materialScheme)
{
    if (!m_CachedMesh)
        return -1;
    // Changed vertices or indices are uploaded before the node takes its references to the
    // rendering data.
    if (m_CachedMesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        m_CachedMesh->UploadMeshData();
    const int32_t index = Renderer::AddAsRenderNode(queue, rendererList, visibleIndex, materialScheme);
    SetupMeshRenderNode(queue, index, *m_CachedMesh, GetAdditionalVertexStreams(), GetInstanceID(),
                        GetStaticBatchKey());
    return index;
}

void SetupMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex, const Mesh& mesh, const Mesh* additional,
                         int32_t rendererInstanceID, int32_t staticBatchKey)
{
    const uint32_t offset = queue.AllocateFrameData(sizeof(MeshRenderNodeData));
    // Frame data is raw memory, so the record is constructed in place. Its destructor does not run
    // by itself; the node gets a cleanup function because the record holds references.
    MeshRenderNodeData* record = new (queue.GetFrameData<MeshRenderNodeData>(offset)) MeshRenderNodeData;
    FillMeshRenderNodeData(*record, mesh, additional, rendererInstanceID, nullptr);
    RenderNode& node = queue.GetNode(size_t(nodeIndex));
    node.batchKey = kRendererMesh;
    node.meshValue1 = staticBatchKey;
    node.customDataOffset = int32_t(offset);
    node.customDraw = &DrawMeshRenderNode;
    node.cleanup = &CleanupMeshRenderNode;
}

int32_t MeshRenderer::GetStaticBatchKey() const
{
    // Statically batched renderers drawing from the same mesh get the same key; 0 means no mesh or
    // no subset map.
    return m_CachedMesh && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Cleanup()
{
    // The link is part of this renderer, so the mesh's user list must not keep it.
    m_MeshUser.Unlink();
    Super::Cleanup();
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &HandleMeshChanged, kOnDidModifyMeshBounds.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, kOnDidModifyMesh.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, kOnDidModifyMeshDelete.parameterType);
}

// Serves both the changed-bounds and changed-mesh messages; the local box is then measured again
// from the mesh.
void MeshRenderer::HandleMeshChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer&>(receiver).SetTransformDirty();
}

void MeshRenderer::HandleMeshDeleted(Object& receiver, int32_t, MessageData&)
{
    // The mesh drops the user link itself.
    MeshRenderer& renderer = static_cast<MeshRenderer&>(receiver);
    // m_SharedMeshID is kept, so a later UpdateCachedMesh tries the same ID again. As the cached
    // mesh is null by then, that counts as a first resolution and keeps the subset map.
    renderer.m_CachedMesh = nullptr;
    renderer.SetTransformDirty();
}

// Fills the record with acquired references to the mesh's shared data and rendering data, to be
// given back through ReleaseMeshRenderNodeData. The replacement stream is stored as a bare
// pointer, so its owner has to keep it alive while the record is in use.
void FillMeshRenderNodeData(MeshRenderNodeData& record, const Mesh& mesh, const Mesh* additional,
                            int32_t rendererInstanceID, VertexBuffer* replacementStream)
{
    record.sharedMesh = mesh.AcquireSharedMeshData();
    record.additionalMesh = additional ? additional->AcquireSharedMeshData() : nullptr;
    record.sharedRendering = mesh.AcquireRenderingData();
    record.additionalRendering = additional ? additional->AcquireRenderingData() : nullptr;
    record.rendererInstanceID = rendererInstanceID;
    record.replacementStream = replacementStream;
}

// Gives back the up to four references and nulls each pointer, so a second call on the same record
// does nothing. The replacement stream is left alone, as no reference was taken on it.
void ReleaseMeshRenderNodeData(MeshRenderNodeData& record)
{
    for (SharedMeshData** data : {&record.sharedMesh, &record.additionalMesh})
        if (*data)
        {
            (*data)->Release(kMemVertexData);
            *data = nullptr;
        }
    for (SharedMeshRenderingData** data : {&record.sharedRendering, &record.additionalRendering})
        if (*data)
        {
            (*data)->Release(kMemVertexData);
            *data = nullptr;
        }
}

// Collects the buffers for one draw, with the mesh's own streams first, then the additional ones,
// then defaults. On failure it returns false and leaves the output empty, so no half-filled set
// can be drawn.
bool GetMeshRenderNodeBuffers(const MeshRenderNodeData& record, uint32_t channelMask, MeshBuffers& out)
{
    out = MeshBuffers{};
    const SharedMeshRenderingData& rendering = *record.sharedRendering;
    const uint32_t vertexCount = record.sharedMesh->vertexData.GetVertexCount();
    if (!rendering.vertexFormat || vertexCount == 0 || !rendering.device)
        return false;
    uint32_t available = record.sharedMesh->vertexData.GetChannelMask();
    out.indexBuffer = rendering.indexBuffer;
    const auto appendStreams = [&out](const SharedMeshRenderingData& source) {
        uint32_t appended = 0;
        for (const VertexStream& stream : source.streams)
        {
            // Streams are taken up to the first one without a buffer; later ones are not looked
            // at.
            if (!stream.buffer)
                break;
            out.streams[out.streamCount++] = stream;
            ++appended;
        }
        return appended;
    };
    appendStreams(rendering);
    if (record.replacementStream)
    {
        // Swaps only the buffer of stream 0; its other settings still come from the mesh. If the
        // mesh supplied no stream, the count rises from 0 to 1 so that the replacement is
        // included.
        out.streams[0].buffer = record.replacementStream;
        out.streamCount = std::max(out.streamCount, 1u);
    }
    const MeshVertexFormat* additionalFormat = nullptr;
    if (record.additionalRendering && record.additionalMesh)
    {
        // Checked before appending, because appendStreams writes without testing the array's
        // limit.
        if (out.streamCount + record.additionalRendering->vertexFormat->GetUsedStreamCount() > uint32_t(kMeshStreamCount))
        {
            out = MeshBuffers{};
            return false;
        }
        // The additional mesh's channels and format count only if at least one of its streams was
        // really added; otherwise the declaration would describe data that is not bound.
        if (appendStreams(*record.additionalRendering))
        {
            available |= record.additionalMesh->vertexData.GetChannelMask();
            additionalFormat = record.additionalRendering->vertexFormat;
        }
    }
    // Runs after both meshes are merged, so that channels supplied by either one are counted as
    // available.
    if (!AddDefaultVertexStreams(*rendering.device, out, vertexCount, channelMask, available))
    {
        out = MeshBuffers{};
        return false;
    }
    out.declaration = rendering.vertexFormat->GetVertexDeclaration(*rendering.device, channelMask, additionalFormat);
    // One index buffer or one stream is enough to count as something to draw.
    return out.indexBuffer || out.streamCount;
}

namespace
{
// What a rect transform's reset takes from its sprite renderer's sprite.
bool ReadSpriteShape(Kolvi::Component& spriteRenderer, UI::SpriteShape& out)
{
    const Sprite* sprite = static_cast<SpriteRenderer&>(spriteRenderer).GetSprite();
    if (!sprite)
        return false;
    // The lower corner is centre minus extent: a centre of (1, 2) with extent (3, 4) gives (-2,
    // -2). Depth is dropped, and without a sprite the output is left untouched.
    const AABB bounds = sprite->GetBounds();
    out.rectSizeInPixels = sprite->GetRect().GetSize();
    out.pixelsPerUnit = sprite->GetPixelsToUnits();
    out.boundsMin = Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y - bounds.m_Extent.y);
    return true;
}
} // namespace

// Registers the class callbacks for the renderer family. Classes that pass a cleanup function pair
// it with their setup, as Renderer does to empty its lists and withdraw the animator query.
void RegisterRendererClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<MeshFilter>(registry, &MeshFilter::InitializeClass);
    RegisterClassCallbacksOf<Renderer>(registry, &Renderer::InitializeClass, nullptr, &Renderer::CleanupClass);
    RegisterClassCallbacksOf<MeshRenderer>(registry, &MeshRenderer::InitializeClass);
    RegisterClassCallbacksOf<SkinnedMeshRenderer>(registry, &SkinnedMeshRenderer::InitializeClass, nullptr,
                                                  &SkinnedMeshRenderer::CleanupClass);
    RegisterClassCallbacksOf<LineRenderer>(registry, &LineRenderer::InitializeClass, nullptr, &LineRenderer::CleanupClass);
    RegisterClassCallbacksOf<TrailRenderer>(registry, &TrailRenderer::InitializeClass, nullptr, &TrailRenderer::CleanupClass);
    RegisterClassCallbacksOf<SpriteRenderer>(registry, &SpriteRenderer::InitializeClass, nullptr,
                                             &SpriteRenderer::CleanupClass);
    RegisterClassCallbacksOf<BillboardAsset>(registry);
    RegisterClassCallbacksOf<BillboardRenderer>(registry, &BillboardRenderer::InitializeClass);
    // Installed as a callback, through which rect transform code gets a sprite's size and bounds.
    UI::SetSpriteRendererSpriteReader(&ReadSpriteShape);
}
