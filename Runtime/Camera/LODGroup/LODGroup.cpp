/*
 * Registers a LOD group with the LOD manager, links its levels' renderers to it, and reads and
 * writes its stored form. AwakeFromLoad leads to Register, which first settles m_LODGroupIndex and
 * then writes that index and the level bits into the renderers' scene nodes; Unregister takes both
 * back in the opposite order. The two share m_LODGroupIndex, which tells the other methods whether
 * there is anything to update, and m_RegisteredRenderers, the renderers this group has claimed.
 * Transform changes arrive as messages and go straight to the record without registering again.
 */
#include "Runtime/Camera/LODGroup/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr int32_t kLODGroupVersion = 2;
constexpr uint32_t kLODPlacementMetaFlags = 0x200000;
constexpr uint32_t kLODEnabledMetaFlags = 1;

// The renderer's node with the group's record written into it; null when it is in no scene.
SceneNode* WriteNodeLODGroup(const Renderer& renderer, uint16_t groupIndex)
{
    RendererScene* scene = GetRendererScenePtr();
    const SceneHandle handle = renderer.GetSceneHandle();
    // A renderer without a node is skipped silently. Its link to the group is still set by
    // RegisterRenderers, and GetLODGroupIndexAndMask can supply the same values once it gets a
    // node.
    if (scene == nullptr || handle == kInvalidSceneHandle)
        return nullptr;
    SceneNode& node = scene->GetNode(handle);
    node.lodSetIndex = 0;
    node.lodGroupIndex = groupIndex;
    return &node;
}

// With orMask the bits join those already in the node: bit 1 followed by bit 2 gives 3. Without it
// they replace what was there, so nothing survives from an earlier registration.
void WriteNodeLOD(const Renderer& renderer, uint16_t groupIndex, uint32_t lodMask, bool orMask)
{
    if (SceneNode* node = WriteNodeLODGroup(renderer, groupIndex))
        node->lodMask = orMask ? node->lodMask | lodMask : lodMask;
}
} // namespace

template <class TransferFunction>
void LODGroup::LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}

template <class TransferFunction>
void LODGroup::TransferVersion1LODs(TransferFunction& transfer)
{
    std::vector<LODGroup::Version1LOD> old;
    transfer.Transfer(old, "m_LODs");
    // The loop below appends, so levels already held by the object must go first.
    m_LODs.clear();
    for (LODGroup::Version1LOD& element : old)
    {
        LOD lod;
        lod.screenRelativeHeight = element.screenRelativeHeight;
        lod.fadeTransitionWidth = element.fadeTransitionWidth;
        lod.renderers = std::move(element.renderers);
        m_LODs.push_back(std::move(lod));
    }
    // Version 1 numbered the two fading modes the other way round.
    if (!old.empty())
    {
        // Replaces the m_FadeMode that Transfer has just read. Only the first level's mode counts;
        // any value other than 1 or 2, or having no levels, keeps the mode already read.
        if (old.front().fadeMode == kLODFadeModeCrossFade)
            m_FadeMode = kLODFadeModeTreeWind;
        else if (old.front().fadeMode == kLODFadeModeTreeWind)
            m_FadeMode = kLODFadeModeCrossFade;
    }
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kLODGroupVersion);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kLODPlacementMetaFlags);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    // The bool before this may end off alignment, so padding comes before the level array. The
    // sequence of these calls is the stored layout and must stay as it is for existing data.
    transfer.Align();
    bool converted = false;
    // The version question and the old level layout are compiled for the checked read alone; the
    // other transfer types handle just the current form.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            TransferVersion1LODs(transfer);
            converted = true;
        }
    }
    // Both forms store their levels under the same name, so after a conversion a second transfer
    // must not run over the result.
    if (!converted)
        transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kLODEnabledMetaFlags);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(LODGroup)

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

void LODGroup::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<LODGroup&>(receiver).OnTransformChanged(uint32_t(data.value.intValue));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    return transform ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// Uses the largest axis by magnitude, so mirroring does not make the size negative: a scale of (1,
// -3, 2) gives 3. Without a transform the size stays unscaled.
float LODGroup::GetWorldSpaceScale() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetLossyScale();
    return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

bool LODGroup::LastLODIsBillboard() const
{
    if (m_LODs.empty() || m_LODs.back().renderers.size() != 1)
        return false;
    const Renderer* renderer = m_LODs.back().renderers.front().renderer.Dereference();
    return renderer != nullptr && IsDerivedFrom(renderer->GetClassID(), kClassID_BillboardRenderer);
}

// Expects an unregistered group; AwakeFromLoad and Refresh call Unregister first. The index must
// be set before RegisterRenderers, which copies it into the nodes. A disabled group still claims
// its renderers, with index 0.
void LODGroup::Register()
{
    if (m_Enabled)
        m_LODGroupIndex = GetLODManager().AddLODGroup(*this, GetWorldReferencePoint(), m_Size * GetWorldSpaceScale());
    else
        m_LODGroupIndex = 0;
    RegisterRenderers();
}

void LODGroup::RegisterRenderers()
{
    const size_t levels = std::min(m_LODs.size(), size_t(kMaximumLODLevels));
    for (size_t level = 0; level < levels; ++level)
    {
        const uint32_t bit = 1u << level;
        for (const LODRenderer& reference : m_LODs[level].renderers)
        {
            Renderer* renderer = reference.renderer.Dereference();
            if (renderer == nullptr)
                continue;
            // The link separates three cases: unclaimed renderers are claimed and get a fresh
            // mask, those of another group are left alone with a warning, and those this group met
            // already gain one more bit.
            LODGroup* linked = renderer->GetLODGroup();
            if (linked == nullptr)
            {
                renderer->SetLODGroup(this);
                WriteNodeLOD(*renderer, uint16_t(m_LODGroupIndex), bit, false);
                // Reached once per renderer, however many levels list it, so the list holds no
                // duplicates. A renderer refused below is not added, and unregistering this group
                // therefore leaves the other group's link intact.
                m_RegisteredRenderers.push_back(renderer);
            }
            else if (linked != this)
            {
                const std::string rendererName = renderer->GetName();
                const std::string groupName = GetName();
                const std::string otherName = linked->GetName();
                const std::string message = "Renderer '" + rendererName +
                                            "' is registered with more than one LODGroup ('" + groupName + "' and '" +
                                            otherName + "').";
                KV_LOG_WARNING_OBJECT(message.c_str(), renderer->GetInstanceID());
            }
            else
                WriteNodeLOD(*renderer, uint16_t(m_LODGroupIndex), bit, true);
        }
    }
}

// The list holds raw pointers, so a renderer that is destroyed earlier has to be taken out through
// RemoveRenderer before this runs.
void LODGroup::ClearRenderers()
{
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
        WriteNodeLOD(*renderer, 0, 0, false);
    }
    m_RegisteredRenderers.clear();
}

void LODGroup::Unregister()
{
    // Makes repeated calls harmless, for example Cleanup after Deactivate.
    if (m_LODGroupIndex == -1)
        return;
    // The nodes let go of the index first, so none still names the record when another group's
    // record moves into its place.
    ClearRenderers();
    if (m_LODGroupIndex != 0)
        GetLODManager().RemoveLODGroup(m_LODGroupIndex);
    m_LODGroupIndex = -1;
}

// The index can change here: with two groups in records 1 and 2, refreshing the first moves the
// second to 1 and adds the first again as 2.
void LODGroup::Refresh()
{
    if (m_LODGroupIndex == -1)
        return;
    Unregister();
    Register();
}

void LODGroup::SetLODGroupIndex(int32_t index)
{
    m_LODGroupIndex = index;
    // The level masks stay as they are, since a moved record does not change which levels list a
    // renderer.
    for (const Renderer* renderer : m_RegisteredRenderers)
        WriteNodeLODGroup(*renderer, uint16_t(index));
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, uint16_t& groupIndex, uint32_t& lodMask) const
{
    // An unregistered group's -1 becomes 0, as it would otherwise wrap to 65535 in the unsigned
    // index.
    groupIndex = uint16_t(std::max(m_LODGroupIndex, 0));
    lodMask = 0;
    // Comparing instance IDs finds the renderer without dereferencing each reference.
    const int32_t instanceID = renderer.GetInstanceID();
    const size_t levels = std::min(m_LODs.size(), size_t(kMaximumLODLevels));
    for (size_t level = 0; level < levels; ++level)
        for (const LODRenderer& reference : m_LODs[level].renderers)
            if (reference.renderer.GetInstanceID() == instanceID)
                lodMask |= 1u << level;
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    // Touches the list alone, not the node or the renderer's link. A renderer that is not listed
    // is ignored.
    auto found = std::find(m_RegisteredRenderers.begin(), m_RegisteredRenderers.end(), &renderer);
    if (found == m_RegisteredRenderers.end())
        return;
    *found = m_RegisteredRenderers.back();
    m_RegisteredRenderers.pop_back();
}

void LODGroup::OnTransformChanged(uint32_t changeMask)
{
    // Neither an unregistered nor a disabled group owns a record. Nothing is lost, as Register
    // reads the transform afresh.
    if (m_LODGroupIndex < 1)
        return;
    LODManager& manager = GetLODManager();
    // The switching distances depend on the world size, so they are recomputed for a scale change;
    // otherwise the reference point alone is replaced.
    if (changeMask & kScaleChanged)
        manager.UpdateLODGroup(m_LODGroupIndex, *this, GetWorldReferencePoint(), m_Size * GetWorldSpaceScale());
    else
        manager.SetWorldReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The object may be registered already. Registering anew is what carries changed levels, size
    // or fade mode into the manager.
    Unregister();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && GetLODManagerPtr() != nullptr)
        Register();
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Unregister();
}

void LODGroup::Cleanup()
{
    // Destroyed without being deactivated first: no renderer or record may keep this group.
    Unregister();
    Super::Cleanup();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Levels past the limit are cut from the end. RegisterRenderers applies the same limit itself,
    // because SetLODs does not.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_LODs.clear();
}

// Appends its three levels, so it relies on Reset having emptied the list before.
void LODGroup::ResetHook()
{
    Super::ResetHook();
    for (const float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(std::move(lod));
    }
}

void RegisterLODGroupClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<LODGroup>(registry, &LODGroup::InitializeClass);
}
