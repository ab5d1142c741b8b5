/*
 * Binds an animator's avatar and its controller or playable graph to the game object's transforms,
 * and releases or rebuilds that state as they change. The data come in layers: avatar data first,
 * then controller data bound from the controller's animation set or the graph's own clips, then a
 * context of borrowed pointers into both, to which the graph is bound. Tear-down waits for the
 * animator's job before freeing memory. Parameter calls go to the controller playables found in
 * the graph, and renderer events decide whether the animator counts as visible.
 */
#include "Runtime/Animator/Animator.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace animatorcomponent
{
// The renderers' class id; the renderers' library sits above this one.
constexpr int32_t kRendererClassID = 25;
// Stored bools are never animated.
constexpr uint32_t kNotAnimatableFlag = 0x800000;

// Supplied from outside and atomic; while it is null, no renderer counts as visible and only the
// always-animate mode yields a visible animator.
std::atomic<Animator::RendererVisibleQuery> g_RendererVisibleQuery{nullptr};

// Serves both culling and update modes: each has the three values 0 to 2.
bool IsKnownMode(int32_t mode)
{
    return mode >= 0 && mode <= 2;
}

// The message's integer is the mask of changed parts that OnTransformChanged reads.
void HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<Animator&>(receiver).OnTransformChanged(data.GetInt());
}

// Shared by the controller, motion and avatar messages: any such change drops the evaluation data,
// which are built again later and not here.
void HandleAssetChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Animator&>(receiver).ReleaseEvaluationData();
}

void HandleComponentAdded(Object& receiver, int32_t, MessageData& data)
{
    Object* added = data.GetObject();
    // Other components are ignored. A new renderer makes the whole list be collected again rather
    // than extended, which also refreshes the visibility.
    if (added && IsDerivedFrom(added->GetClassID(), kRendererClassID))
        static_cast<Animator&>(receiver).RebuildRenderers();
}
} // namespace animatorcomponent

void Animator::InitializeClass()
{
    // The curve table and the renames of stored avatar fields are set up once for the class, ahead
    // of the message handlers.
    pelvaro::animation::BuildHumanoidCurveTable();
    pelvaro::animation::RegisterAvatarConstantRenames(GetRenameRegistry());
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &animatorcomponent::HandleComponentAdded,
                           kOnDidAddComponent.parameterType);
    RegisterMessageHandler(kClassID, kOnTransformChanged, &animatorcomponent::HandleTransformChanged,
                           kOnTransformChanged.parameterType);
    for (const MessageIdentifier* message :
         {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        RegisterMessageHandler(kClassID, *message, &animatorcomponent::HandleAssetChanged, message->parameterType);
}

// A null or empty name gives 0; otherwise the CRC's 32 bits are kept as they are, so large hashes
// come out negative.
int32_t Animator::StringToHash(const char* name, size_t length)
{
    return name && length > 0 ? int32_t(ComputeCRC32(name, length)) : 0;
}

void Animator::SetRendererVisibleQuery(RendererVisibleQuery query)
{
    animatorcomponent::g_RendererVisibleQuery.store(query, std::memory_order_release);
}

Animator::~Animator()
{
    // Renderers hold this animator as their callback's user data, so the listeners have to be gone
    // before the object is. The owned playable is not freed here; Cleanup does that.
    RemoveRendererListeners();
    ReleaseControllerData();
    ReleaseDependencies();
    ReleaseAvatarData();
}

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order, names and alignment of the transfers below form the stored layout; a new field
    // needs to respect them and the version.
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", animatorcomponent::kNotAnimatableFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", animatorcomponent::kNotAnimatableFlag);
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Older data had a physics switch where the update mode is now; absent, the mode is normal.
        if (transfer.IsVersionAtMost(2))
        {
            // Read after the update mode itself, so for data of version 2 or older the switch
            // decides: true gives the physics mode, false the normal one.
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
    // Pads the stream after the single-byte bools, so the next field starts where stored data have
    // it.
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", animatorcomponent::kNotAnimatableFlag);
    transfer.Transfer(m_AllowConstantClipSampling, "m_AllowConstantClipSamplingOptimization",
                      animatorcomponent::kNotAnimatableFlag);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // Unknown modes from a stored file play as the defaults.
        if (!animatorcomponent::IsKnownMode(m_CullingMode))
            m_CullingMode = kCullAlwaysAnimate;
        if (!animatorcomponent::IsKnownMode(m_UpdateMode))
            m_UpdateMode = kUpdateNormal;
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Animator)

void Animator::Reset()
{
    Super::Reset();
    // The members are set directly and not through the setters, so nothing is torn down or rebuilt
    // here. The avatar and controller references are left alone.
    m_CullingMode = kCullAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Cleared directly because SetPlayable would destroy a bound owned controller and with it drop
    // the controller reference that was just loaded.
    m_BoundPlayable = nullptr;
    m_ControllerPlayables.clear();
    // The data come before the renderers: if collecting them turns the animator visible,
    // SetVisible can evaluate at once only with complete data.
    BuildEvaluationData();
    RebuildRenderers();
}

void Animator::Cleanup()
{
    // Listeners first, so no renderer event can start an evaluation while the data are being
    // released.
    RemoveRendererListeners();
    ReleaseEvaluationData();
    // The graph goes first: no phase may reach the owned playable once it is destroyed.
    Stop();
    SetPlayable(nullptr);
    // SetPlayable has already destroyed the owned controller if it was the bound one; this covers
    // one that was not bound and otherwise does nothing.
    DestroyOwnedController();
    Super::Cleanup();
}

void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The owned playable survives this, but loses its controller until BindControllerPlayable
    // hands it back.
    ReleaseEvaluationData();
    RemoveRendererListeners();
}

void Animator::AddToManager()
{
    Super::AddToManager();
    // Covers an owned controller made while the animator was not yet in the manager:
    // BindControllerPlayable starts a graph only for an animator already added.
    if (m_OwnedController && GetGraph() == nullptr)
        Super::Play(m_OwnedController);
    // A null values constant means there are no controller data, so there is no value layout to
    // bind the graph to.
    if (m_BoundPlayable && m_Context.m_ValuesConstant)
        BindGraph(*m_BoundPlayable, m_Context);
}

void Animator::RemoveFromManager()
{
    Super::RemoveFromManager();
    Stop();
}

void Animator::SetCullingMode(int32_t mode)
{
    // An unknown mode is ignored, and the same mode returns early to spare collecting the
    // renderers again.
    if (!animatorcomponent::IsKnownMode(mode) || mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    // Listeners exist only in the modes that cull, so the list has to follow the mode.
    RebuildRenderers();
}

void Animator::SetUpdateMode(int32_t mode)
{
    if (animatorcomponent::IsKnownMode(mode))
        m_UpdateMode = mode;
}

// Drops the data bound to the old avatar without building new ones; EnsureReady, a topology change
// or, for the avatar part, GetAvatarConstant builds them on demand.
void Animator::SetAvatarReference(PPtr<Avatar> avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    ReleaseEvaluationData();
}

void Animator::SetControllerReference(PPtr<RuntimeAnimatorController> controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    // Waits for the running job before anything bound to the old controller goes.
    ReleaseEvaluationData();
    // Also true for a reference whose object no longer exists. The graph is stopped only if it
    // plays the owned controller; a graph set from outside keeps running.
    if (!controller.Dereference())
    {
        if (m_BoundPlayable == m_OwnedController)
            Stop();
        DestroyOwnedController();
    }
    // Runs without a controller too: the data can then be bound from the clips of the graph that
    // is still playing.
    BuildEvaluationData();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    if (has == m_HasTransformHierarchy)
        return;
    // The flag decides how the avatar output is made and how avatar and clips are bound, so none
    // of the existing data can be kept.
    m_HasTransformHierarchy = has;
    ReleaseEvaluationData();
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Dereference();
}

RuntimeAnimatorController* Animator::GetRuntimeController() const
{
    return m_Controller.Dereference();
}

int32_t Animator::GetTimeUpdateMode() const
{
    // The physics mode counts as scaled time; only its update phase differs.
    return m_UpdateMode == kUpdateUnscaledTime ? kGraphTimeUnscaled : kGraphTimeScaled;
}

void Animator::ApplyUpdatePhase()
{
    DirectorGraph* graph = GetGraph();
    // A graph that has started keeps its phase; this method leaves it alone even if the update
    // mode has changed since.
    if (graph && !graph->m_Started)
        graph->m_UpdatePhase = m_UpdateMode == kUpdateAnimatePhysics ? kDirectorPhaseFixedUpdate : kDirectorPhasePreLegacyAnimation;
}

void Animator::Play(Playable* root, ScriptingObjectPtr playerData)
{
    Super::Play(root, playerData);
    // A null root, or one that is not an animation playable, unbinds the current one. A different
    // playable also displaces the owned controller together with its reference.
    SetPlayable(root ? root->AsAnimationPlayable() : nullptr);
}

void Animator::OnDirectorShutdown()
{
    SetPlayable(nullptr);
}

// Brings the bindings up to date after the graph was rewired. If the bound playable asks for it,
// only the controller data are rebuilt and the avatar data kept; if data are missing, everything
// is built.
void Animator::OnGraphTopologyChanged(FrameData&, Playable*, int32_t)
{
    if (!m_BoundPlayable)
        return;
    // An owned playable whose controller was taken by ReleaseEvaluationData cannot rebind yet;
    // that case falls to the full build below.
    const bool controllerReady = !m_OwnedController || m_OwnedController->HasController();
    if (controllerReady && m_BoundPlayable->NeedsRebinding())
    {
        // The job may still be using the bindings and value arrays that are freed below.
        SyncFence(m_JobFence);
        // Put back first, so the new bindings take the scene's own values as their defaults.
        WriteDefaultValues();
        // The nodes were bound to the old context (its value layout, a controller-less graph's
        // clip entries): they bind again to the new one.
        m_BoundPlayable->ReleaseEvaluationMemory();
        ReleaseControllerData();
        // Also frees the graph's clip set; otherwise BuildGraphClipSet would return the old one
        // and miss newly connected clips.
        ReleaseDependencies();
        m_ControllerPlayables.clear();
        // Has to precede the playable's binding, which hands the freshly filled context to the
        // graph.
        BuildControllerData();
        BindControllerPlayable();
    }
    else if (!HasCompleteEvaluationData())
    {
        WriteDefaultValues();
        BuildEvaluationData();
    }
    // Reached even when neither branch ran, so a changed graph is bound to the context that is
    // still valid.
    if (m_BoundPlayable && m_Context.m_ValuesConstant)
        BindGraph(*m_BoundPlayable, m_Context);
}

void Animator::SetPlayable(AnimationPlayable* playable)
{
    if (playable == m_BoundPlayable)
        return;
    // Comes before the pointer changes, because it is the outgoing playable that has to free its
    // memory and be detached.
    ReleaseEvaluationData();
    if (m_BoundPlayable && m_BoundPlayable == m_OwnedController)
    {
        // Another graph takes over: the controller's own playable goes with its controller.
        m_Controller = PPtr<RuntimeAnimatorController>();
        DestroyOwnedController();
    }
    // The cached controller playables belong to the graph being left.
    m_ControllerPlayables.clear();
    m_BoundPlayable = playable;
    if (m_BoundPlayable)
        m_BoundPlayable->SetAnimator(this);
}

void Animator::DestroyOwnedController()
{
    if (!m_OwnedController)
        return;
    AnimatorControllerPlayable* owned = m_OwnedController;
    // Both pointers are cleared before the playable is destroyed, so nothing reached meanwhile
    // finds it through the animator. Callers have already emptied m_ControllerPlayables, which may
    // hold the same pointer, through ReleaseEvaluationData.
    m_OwnedController = nullptr;
    if (m_BoundPlayable == owned)
        m_BoundPlayable = nullptr;
    UnbindGraph(*owned);
    // The controller playable takes down the graph it built below itself.
    owned->DestroySelf(m_ControllerAllocator);
}

// Collects the graph's controller playables on first need and reports whether there are any. An
// empty result is not remembered, so a graph without controllers is searched again at each call.
bool Animator::RefreshControllerPlayables()
{
    if (m_ControllerPlayables.empty() && m_BoundPlayable)
        m_BoundPlayable->CollectControllerPlayables(m_ControllerPlayables);
    return !m_ControllerPlayables.empty();
}

// Applies one parameter setter to each controller in the graph and joins the result bits with OR,
// so a condition reported by one controller shows in the answer. Without a playable the answer is
// kParameterNoController, but a graph without controllers gives 0.
template <class Value>
int32_t Animator::SetOnEveryController(uint32_t id, Value value,
                                       int32_t (AnimatorControllerPlayable::*set)(uint32_t, Value))
{
    if (!m_BoundPlayable)
        return kParameterNoController;
    if (!RefreshControllerPlayables())
        return 0;
    int32_t result = 0;
    for (AnimationPlayable* controller : m_ControllerPlayables)
        result |= (static_cast<AnimatorControllerPlayable*>(controller)->*set)(id, value);
    return result;
}

int32_t Animator::SetFloat(uint32_t id, float value)
{
    return SetOnEveryController(id, value, &AnimatorControllerPlayable::SetFloat);
}

int32_t Animator::SetInteger(uint32_t id, int32_t value)
{
    return SetOnEveryController(id, value, &AnimatorControllerPlayable::SetInteger);
}

// Unlike floats and integers, a trigger goes to the first controller only, and a graph without
// controllers answers kParameterNoController.
int32_t Animator::SetTrigger(uint32_t id)
{
    if (!m_BoundPlayable || !RefreshControllerPlayables())
        return kParameterNoController;
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayables.front())->SetTrigger(id);
}

int32_t Animator::ResetTrigger(uint32_t id)
{
    if (!m_BoundPlayable || !RefreshControllerPlayables())
        return kParameterNoController;
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayables.front())->ResetTrigger(id);
}

void Animator::Play(uint32_t stateHash, int32_t layer, float normalizedTime)
{
    // Fails without a bound playable too, since there is then nothing to collect from.
    if (!RefreshControllerPlayables())
        return;
    for (AnimationPlayable* controller : m_ControllerPlayables)
        static_cast<AnimatorControllerPlayable*>(controller)->GotoState(stateHash, layer, normalizedTime, 0.0f, 0.0f);
}

bool Animator::GetCurrentAnimatorStateInfo(int32_t layer, AnimatorStateInfo& info)
{
    // Cleared first, so a failed call does not leave the caller with a previous state's values.
    info = {};
    if (!RefreshControllerPlayables())
        return false;
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayables.front())->GetCurrentStateInfo(layer, info);
}

void Animator::RemoveRendererListeners()
{
    // The list holds instance IDs and not pointers, so a renderer destroyed in the meantime is
    // simply skipped.
    for (int32_t instanceID : m_Renderers)
        if (Object* renderer = LookUpLiveObject(instanceID))
            renderer->RemoveEvent(&OnRendererEvent, this);
    m_Renderers.clear();
}

// Walks the transform and all its descendants, taking at most one renderer from each game object.
// The callback and user data must match those in RemoveRendererListeners, or the listeners could
// not be taken off again.
void Animator::CollectRenderers(Transform& transform)
{
    if (Object* renderer = transform.GetGameObject().QueryComponentDerivedFrom(animatorcomponent::kRendererClassID))
    {
        m_Renderers.push_back(renderer->GetInstanceID());
        renderer->AddEvent(&OnRendererEvent, this);
    }
    for (int32_t i = 0; i < transform.GetChildCount(); ++i)
        CollectRenderers(transform.GetChild(i));
}

void Animator::RebuildRenderers()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // On an inactive object the list and the visibility stay as they were.
    if (!gameObject || !gameObject->IsActive())
        return;
    // Removing the old listeners first keeps a renderer that is found again from being registered
    // twice.
    RemoveRendererListeners();
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        // This mode needs no listeners. The flag is set directly, not through SetVisible, so no
        // evaluation is started.
        m_RenderVisible = true;
        return;
    }
    if (Transform* root = gameObject->QueryTransform())
        CollectRenderers(*root);
    RecomputeVisibility();
}

void Animator::RecomputeVisibility()
{
    const RendererVisibleQuery query = animatorcomponent::g_RendererVisibleQuery.load(std::memory_order_acquire);
    bool visible = m_CullingMode == kCullAlwaysAnimate;
    // Stops at the first visible renderer, as one is enough. Without the query, or with an empty
    // list, a culling animator counts as hidden.
    for (size_t i = 0; !visible && query && i < m_Renderers.size(); ++i)
        if (const Object* renderer = LookUpLiveObject(m_Renderers[i]))
            visible = query(*renderer);
    SetVisible(visible);
}

void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_RenderVisible;
    m_RenderVisible = visible;
    // Only the step from hidden to visible goes on; repeated events and hiding just store the
    // flag.
    if (wasVisible || !visible)
        return;
    DirectorGraph* graph = GetGraph();
    const TimeManager* time = GetTimeManagerPtr();
    if (!graph || !time || !HasCompleteEvaluationData())
        return;
    const float delta =
        m_UpdateMode == kUpdateUnscaledTime ? float(time->GetUnscaledDeltaTime()) : time->GetDeltaTime();
    // With no time passed there is nothing to catch up on. The unscaled mode reads its own delta
    // above, so a time scale of 0 does not stop it.
    if (delta == 0.0f)
        return;
    // The earlier flag is kept because it still matters to the batch call below, after it has been
    // overwritten.
    const bool firstEvalWasSet = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    // A graph from outside is not advanced here; it has only been marked for a first evaluation.
    if (!m_OwnedController)
        return;
    // Shown again: this frame's pose at once, not a frame late.
    graph->Advance(delta, graph->m_FrameData.m_TimeScale);
    // The batch routine takes a list of bindings, so this animator is wrapped in a list of one.
    dynamic_array<DirectorBinding> single{kMemTempAlloc};
    single.push_back(DirectorBinding{graph, this, 0, m_BoundPlayable, 0});
    UpdateBatch(single, m_CullingMode == kCullCompletely || firstEvalWasSet, true, true);
}

void Animator::OnRendererEvent(void* userData, Object* sender, int32_t kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (kind)
    {
        // One visible renderer settles the matter, whereas one turning invisible requires asking
        // the others.
        case kBecameVisibleEvent: animator.SetVisible(true); break;
        case kBecameInvisibleEvent: animator.RecomputeVisibility(); break;
        case kWillDestroyEvent:
        {
            std::vector<int32_t>& renderers = animator.m_Renderers;
            // A missing sender is looked up as 0.
            const auto found = std::find(renderers.begin(), renderers.end(), sender ? sender->GetInstanceID() : 0);
            if (found != renderers.end())
            {
                *found = renderers.back();
                // The order of the list does not matter, so the last entry fills the gap: removing
                // 4 from {4, 7, 9} leaves {9, 7}. Visibility is then worked out without the dying
                // renderer.
                renderers.pop_back();
            }
            animator.RecomputeVisibility();
            break;
        }
        default: break;
    }
}

void Animator::ReleaseAvatarData()
{
    using namespace pelvaro::animation;
    // The bindings go before the memory, workspace and constants they were made alongside.
    if (m_AvatarBindings)
        ReleaseAvatarTransformBindings(m_AvatarBindings, m_AvatarAllocator);
    DestroyAvatarOutput(m_AvatarOutput, m_AvatarAllocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_AvatarAllocator);
    DestroyAvatarInput(m_AvatarInput, m_AvatarAllocator);
    DestroyAvatarMemory(m_AvatarMemory, m_AvatarAllocator);
    DestroyAvatarConstant(m_DefaultConstant, m_AvatarAllocator);
    m_AvatarBindings = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarMemory = nullptr;
    m_DefaultConstant = nullptr;
    // Only forgotten, not freed: it points either into the avatar asset or at the default constant
    // destroyed above.
    m_AvatarConstant = nullptr;
    // Leaves the avatar's user list, so later changes to that avatar no longer reach this
    // animator.
    m_AvatarUser.Unlink();
    m_AvatarInitialized = false;
}

void Animator::BuildAvatarData()
{
    using namespace pelvaro::animation;
    ReleaseAvatarData();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->QueryTransform() : nullptr;
    // The data stay uninitialised, so a later request tries again.
    if (!root)
        return;
    Avatar* avatar = GetAvatar();
    m_AvatarConstant = avatar ? avatar->GetConstant() : nullptr;
    // The avatar's change or end releases the data that point into its constant.
    if (avatar)
        avatar->GetUserList().AddNode(m_AvatarUser);
    if (!m_AvatarConstant)
    {
        // No avatar (or one whose constant failed its check): generic, without a skeleton.
        m_DefaultConstant = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(),
                                                 m_AvatarAllocator);
        m_AvatarConstant = m_DefaultConstant;
    }
    m_AvatarMemory = CreateAvatarMemory(m_AvatarAllocator);
    m_AvatarInput = CreateAvatarInput(m_AvatarAllocator);
    m_AvatarWorkspace = CreateAvatarWorkspace(*m_AvatarConstant, m_AvatarAllocator);
    m_AvatarOutput = CreateAvatarOutput(*m_AvatarConstant, m_HasTransformHierarchy, m_ApplyRootMotion, m_AvatarAllocator);
    m_AvatarBindings = m_HasTransformHierarchy
                           ? BindAvatarToHierarchy(*root, *m_AvatarConstant, m_AvatarAllocator)
                           : BindAvatarToOptimizedHierarchy(*root, *m_AvatarConstant, m_AvatarAllocator);
    // Missing avatar bindings are no failure here: BuildControllerData then binds through the
    // transform hierarchy instead.
    if (!m_AvatarMemory || !m_AvatarInput || !m_AvatarWorkspace || !m_AvatarOutput)
    {
        ReleaseAvatarData();
        return;
    }
    // Takes over position, rotation and scale at once (1 + 2 + 8 = 11). It has to follow the
    // creation of the avatar memory, without which the call returns at once.
    OnTransformChanged(1 | 2 | 8);
    m_AvatarInitialized = true;
}

// Builds the avatar data on first use. The result is null if the game object has no transform or
// the data could not be made, and it holds only until the next release.
const pelvaro::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    if (!m_AvatarInitialized)
        BuildAvatarData();
    return m_AvatarConstant;
}

// Copies the changed parts of the root transform into the avatar memory, which
// GetSkeletonAffinePose uses as the skeleton's place. Bit 1 is position, 2 rotation and 8 scale: a
// mask of 3 updates position and rotation, a mask of 4 nothing.
void Animator::OnTransformChanged(int32_t mask)
{
    if (!m_AvatarMemory)
        return;
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!root)
        return;
    pelvaro::math::xform& place = m_AvatarMemory->m_AvatarX;
    if (mask & 1)
    {
        const Vector3f position = root->GetPosition();
        place.t = {position.x, position.y, position.z, 0};
    }
    if (mask & 2)
    {
        const Quaternionf rotation = root->GetRotation();
        place.q = {rotation.x, rotation.y, rotation.z, rotation.w};
    }
    if (mask & 8)
    {
        // The lossy scale includes the parents' scales, matching the world position and rotation
        // above.
        const Vector3f scale = root->GetLossyScale();
        place.s = {scale.x, scale.y, scale.z, 1};
    }
}

// Returns the animator to an unbound state but keeps the playable, so the data can be built again
// for the same graph. Calling it with nothing built is normal: BuildEvaluationData starts with it.
void Animator::ReleaseEvaluationData()
{
    InvokeEvent(kEventBindingsTornDown);
    // No memory may be freed before this, because the animator's job may still be working on it.
    SyncFence(m_JobFence);
    ReleaseAvatarData();
    ReleaseControllerData();
    ReleaseDependencies();
    // The controller may be going away: its playable gets it back when the data are built again.
    if (m_OwnedController)
        m_OwnedController->SetController(nullptr);
    if (m_BoundPlayable)
    {
        // The graph's own memory was laid out for the context that has just been reset, so it goes
        // as well.
        m_BoundPlayable->ReleaseEvaluationMemory();
        m_BoundPlayable->DetachAnimator();
    }
    m_ControllerPlayables.clear();
    m_PendingEvents.clear();
}

bool Animator::IsHumanoid() const
{
    // A human part without any skeleton bones counts as generic.
    return m_AvatarConstant && !m_AvatarConstant->m_Human.IsNull() && !m_AvatarConstant->m_Human->m_Skeleton.IsNull() &&
           m_AvatarConstant->m_Human->m_Skeleton->m_Count > 0;
}

bool Animator::HasRootMotionCurves() const
{
    const pelvaro::animation::BindingEvaluationMemory* memory =
        m_ControllerBindings ? m_ControllerBindings->evaluationMemory : nullptr;
    // False as long as no controller data are bound, even if a clip does have such curves.
    return memory && memory->animationSet && memory->animationSet->m_HasMotionCurves;
}

// Builds the layers in their order of need: controller data are bound against the avatar data, and
// the playable against the context of both. An inactive object returns first and keeps whatever it
// has.
void Animator::BuildEvaluationData()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return;
    ReleaseEvaluationData();
    BuildAvatarData();
    BuildControllerData();
    BindControllerPlayable();
}

void Animator::ReleaseControllerData()
{
    using namespace pelvaro::animation;
    // These arrays follow the controller's value layout, so they go with the controller data
    // although they hang on the avatar output and come from its allocator.
    if (m_AvatarOutput)
    {
        DestroyValueArray(m_AvatarOutput->m_Values, m_AvatarAllocator);
        DestroyValueArrayMask(m_AvatarOutput->m_ValuesMask, m_AvatarAllocator);
        m_AvatarOutput->m_Values = nullptr;
        m_AvatarOutput->m_ValuesMask = nullptr;
    }
    DestroyAnimationSetClipMemories(m_ClipMemories, m_ControllerAllocator);
    m_ClipMemories = nullptr;
    if (m_ControllerBindings)
        ReleaseAnimatorBindingTargets(m_ControllerBindings, m_ControllerAllocator);
    m_ControllerBindings = nullptr;
    // The context borrows pointers from the bindings just freed. Its null values constant is also
    // what tells other methods that there is nothing to bind to.
    m_Context = AnimationEvaluationContext();
}

void Animator::ReleaseDependencies()
{
    m_Dependencies.Clear();
    m_GraphClips.clear();
    // The clip set is freed here and not in ReleaseControllerData, because BuildControllerData
    // calls that one while it already holds the set it is about to bind.
    pelvaro::animation::DestroyAnimationSetBindings(m_GraphClipSet, m_ControllerAllocator);
    m_GraphClipSet = nullptr;
}

pelvaro::animation::AnimationSetBindings* Animator::BuildGraphClipSet()
{
    // Built once and reused until ReleaseDependencies clears it.
    if (m_GraphClipSet || !m_BoundPlayable)
        return m_GraphClipSet;
    std::vector<AnimationClip*> clips;
    m_BoundPlayable->CollectClips(clips);
    // A clip played twice binds once.
    for (AnimationClip* clip : clips)
        if (std::find(m_GraphClips.begin(), m_GraphClips.end(), clip) == m_GraphClips.end())
            m_GraphClips.push_back(clip);
    // A graph without clips yields no set, and the controller data then stay unbuilt.
    if (m_GraphClips.empty())
        return nullptr;
    m_GraphClipSet =
        pelvaro::animation::BuildClipAnimationSetBindings(m_GraphClips.data(), m_GraphClips.size(), m_ControllerAllocator);
    if (!m_GraphClipSet)
    {
        // Emptied on failure, so the list does not name clips that have no set.
        m_GraphClips.clear();
        return nullptr;
    }
    // A clip changed or destroyed under the graph releases the data bound to it.
    std::vector<Object*> dependencies;
    m_BoundPlayable->RegisterDependencies(dependencies);
    for (Object* dependency : dependencies)
    {
        auto* motion = dynamic_cast<Motion*>(dependency);
        // Clips are left out here because the loop below registers them; this one covers the other
        // motions in the graph.
        if (motion && std::find(m_GraphClips.begin(), m_GraphClips.end(), motion) == m_GraphClips.end())
            motion->AddUser(m_Dependencies);
    }
    for (AnimationClip* clip : m_GraphClips)
        clip->AddUser(m_Dependencies);
    return m_GraphClipSet;
}

// Binds an animation set to the transforms and makes the memory evaluation writes to. It needs
// initialised avatar data and leaves no bindings behind if a later step fails, so
// HasCompleteEvaluationData can rely on the bindings pointer alone for this layer.
void Animator::BuildControllerData()
{
    using namespace pelvaro::animation;
    RuntimeAnimatorController* controller = GetRuntimeController();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!root || !m_AvatarInitialized)
        return;
    // A controller takes precedence; the graph's own clips are bound only without one.
    AnimationSetBindings* set = controller ? controller->GetAnimationSetBindings() : BuildGraphClipSet();
    if (!set || !set->animationSet)
        return;
    // The controller's change or end releases the data bound from its set.
    if (controller)
        controller->AddUser(m_Dependencies);
    // Drops the old bindings only; the set chosen above and the users just registered stay.
    ReleaseControllerData();
    const ControllerConstant* constant = controller ? controller->GetControllerConstant() : nullptr;
    // The optimized binding needs the avatar's bindings, so without them the clips bind to the
    // hierarchy whatever the flag says.
    m_ControllerBindings =
        m_HasTransformHierarchy || !m_AvatarBindings
            ? BindAnimationSetToHierarchy(*set, *root, *m_AvatarConstant, constant, m_AllowConstantClipSampling,
                                          m_ControllerAllocator)
            : BindAnimationSetToOptimizedHierarchy(*set, *root, *m_AvatarConstant, constant, *m_AvatarBindings,
                                                   m_AllowConstantClipSampling, m_ControllerAllocator);
    const BindingEvaluationMemory* memory = m_ControllerBindings ? m_ControllerBindings->evaluationMemory : nullptr;
    // Bindings without a value layout or default values cannot be evaluated, so they count as a
    // failed build.
    if (!memory || !memory->valueConstant || !memory->values)
    {
        ReleaseControllerData();
        return;
    }
    m_ClipMemories = CreateAnimationSetClipMemories(*set->animationSet, m_AllowConstantClipSampling,
                                                    m_ControllerAllocator);
    m_AvatarOutput->m_Values = CreateValueArray(*memory->valueConstant, m_AvatarAllocator);
    m_AvatarOutput->m_ValuesMask = CreateValueArrayMask(*memory->valueConstant, m_AvatarAllocator);
    if (!m_AvatarOutput->m_Values || !m_AvatarOutput->m_ValuesMask)
    {
        ReleaseControllerData();
        return;
    }
    // The output starts from the defaults, so values that nothing has written yet are still
    // meaningful.
    ValueArrayCopy(*memory->values, *m_AvatarOutput->m_Values);
    const bool wantsMotion = IsHumanoid() || m_AvatarConstant->m_RootMotionBoneIndex != -1 ||
                             set->animationSet->m_HasMotionCurves;
    // Made only where root motion can occur. ReleaseControllerData does not free it, so a rebuild
    // on the same avatar data reuses it.
    if (wantsMotion && !m_AvatarOutput->m_MotionOutput)
        m_AvatarOutput->m_MotionOutput = m_AvatarAllocator.Construct<MotionOutput>();
    FillEvaluationContext();
}

// Gathers borrowed pointers and flags from the bindings and the avatar into the context the graph
// binds to. They hold only until the next ReleaseControllerData; without bindings the context
// stays empty.
void Animator::FillEvaluationContext()
{
    using namespace pelvaro::animation;
    m_Context = AnimationEvaluationContext();
    const BindingEvaluationMemory* memory = m_ControllerBindings ? m_ControllerBindings->evaluationMemory : nullptr;
    if (!memory || !m_AvatarInitialized)
        return;
    const AnimationSet* set = memory->animationSet;
    m_Context.m_ValuesConstant = memory->valueConstant;
    m_Context.m_DefaultValues = memory->values;
    m_Context.m_Avatar = m_AvatarConstant;
    m_Context.m_Clips = set ? set->m_Clips : nullptr;
    m_Context.m_ClipCount = set ? set->m_ClipCount : 0;
    m_Context.m_GravityWeightIndex = set ? set->m_GravityWeightIndex : -1;
    m_Context.m_ConstantClip = m_ControllerBindings->constantCurvesDropped != 0;
    m_Context.m_IsHuman = IsHumanoid();
    // For generic avatars only: a root motion bone or motion curves set it, while a humanoid is
    // marked by the flag above instead.
    m_Context.m_HasRootMotion =
        !m_Context.m_IsHuman && (m_AvatarConstant->m_RootMotionBoneIndex != -1 || (set && set->m_HasMotionCurves));
    m_Context.m_OnePose = m_AvatarInput && m_AvatarInput->m_SkipSecondHumanPose;
    m_Context.m_NodeValueIndices = memory->nodeValueIndices;
    // One entry a skeleton node, so the count is the node count, or 0 without a skeleton.
    m_Context.m_NodeValueIndexCount =
        m_AvatarConstant->m_AvatarSkeleton.IsNull() ? 0 : m_AvatarConstant->m_AvatarSkeleton->m_Count;
}

void Animator::BindControllerPlayable()
{
    if (RuntimeAnimatorController* controller = GetRuntimeController())
    {
        // The owned playable is made once and reused by later rebuilds; only its controller is set
        // again.
        if (!m_OwnedController)
            m_OwnedController = CreateAnimationPlayable<AnimatorControllerPlayable>(m_ControllerAllocator);
        if (!m_OwnedController)
            return;
        m_OwnedController->SetController(controller);
        // The controller's playable displaces one set from outside, which is detached and whose
        // cached controllers are forgotten.
        if (m_BoundPlayable != m_OwnedController)
        {
            if (m_BoundPlayable)
                m_BoundPlayable->DetachAnimator();
            m_ControllerPlayables.clear();
            m_BoundPlayable = m_OwnedController;
        }
        // Needed at each rebuild, because ReleaseEvaluationData detached the playable.
        m_OwnedController->SetAnimator(this);
        // Before the animator is in the manager no graph is started; AddToManager makes up for it.
        if (IsAddedToManager() && GetGraph() == nullptr)
            Super::Play(m_OwnedController);
    }
    else if (m_BoundPlayable)
        m_BoundPlayable->SetAnimator(this);
    FillEvaluationContext();
    // Without controller data there is nothing to bind the graph to yet.
    if (m_BoundPlayable && m_Context.m_ValuesConstant)
        BindGraph(*m_BoundPlayable, m_Context);
    // Collected now, so parameter calls find the controllers without a search.
    RefreshControllerPlayables();
}

bool Animator::HasCompleteEvaluationData() const
{
    return m_AvatarInitialized && m_ControllerBindings != nullptr;
}

// May still answer false after trying, as on an inactive object or with neither controller nor
// clips.
bool Animator::EnsureReady()
{
    if (!HasCompleteEvaluationData())
        BuildEvaluationData();
    return HasCompleteEvaluationData();
}

// Puts the values recorded at binding time back on the bound properties and transforms. Without
// bindings it does nothing, so callers need no check.
void Animator::WriteDefaultValues()
{
    using namespace pelvaro::animation;
    if (!m_ControllerBindings || !m_ControllerBindings->evaluationMemory || !m_ControllerBindings->evaluationMemory->values)
        return;
    const pelvaro::ValueArray& defaults = *m_ControllerBindings->evaluationMemory->values;
    WriteFloatValues(*m_ControllerBindings, defaults);
    WriteObjectReferenceValues(*m_ControllerBindings, defaults);
    WriteTransformValues(*m_ControllerBindings, defaults, nullptr);
    // Done once after the writes instead of after each one.
    if (Transform* root = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
        FlushHierarchyChanges(*root);
}

// Gives the animator's own pose once it has been written. Until then it builds one from the
// avatar's default pose at the animator's place and sets temporary, and the caller has to hand
// that pose to FreeSkeletonAffinePose.
const pelvaro::skeleton::SkeletonAffinePose* Animator::GetSkeletonAffinePose(bool& temporary)
{
    using namespace pelvaro;
    temporary = false;
    if (!m_AvatarInitialized)
        BuildAvatarData();
    if (!m_AvatarOutput || !m_AvatarConstant)
        return nullptr;
    if (!m_AvatarOutput->m_AffinePose || m_AvatarMemory->m_SkeletonPoseOutputReady)
        return m_AvatarOutput->m_AffinePose;
    const animation::AvatarConstant& constant = *m_AvatarConstant;
    if (constant.m_AvatarSkeleton.IsNull() || constant.m_DefaultPose.IsNull())
        return m_AvatarOutput->m_AffinePose;
    const skeleton::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    skeleton::SkeletonAffinePose* local = skeleton::CreateSkeletonAffinePose(skeleton, m_TemporaryAllocator);
    skeleton::SkeletonAffinePose* global = skeleton::CreateSkeletonAffinePose(skeleton, m_TemporaryAllocator);
    // If only one allocation worked, it is freed here with the other.
    if (!local || !global)
    {
        skeleton::DestroySkeletonAffinePose(local, m_TemporaryAllocator);
        skeleton::DestroySkeletonAffinePose(global, m_TemporaryAllocator);
        return m_AvatarOutput->m_AffinePose;
    }
    skeleton::SkeletonPoseToAffinePose(*constant.m_DefaultPose, *local);
    // The root node takes the animator's world place, which turns the global pose into world
    // space: at (3, 0, 0), a child 1 above the root lands at (3, 1, 0) without rotation or scale.
    // An empty skeleton has no node 0 to set.
    if (local->m_Count > 0)
        local->m_X[0] = skeleton::XformToAffine(m_AvatarMemory->m_AvatarX);
    skeleton::ComputeGlobalAffinePose(skeleton, *local, *global);
    skeleton::DestroySkeletonAffinePose(local, m_TemporaryAllocator);
    temporary = true;
    return global;
}

// Only for poses returned with temporary set. The animator's own pose belongs to the avatar output
// and must not be passed in.
void Animator::FreeSkeletonAffinePose(const pelvaro::skeleton::SkeletonAffinePose* pose)
{
    pelvaro::skeleton::DestroySkeletonAffinePose(const_cast<pelvaro::skeleton::SkeletonAffinePose*>(pose),
                                                  m_TemporaryAllocator);
}
