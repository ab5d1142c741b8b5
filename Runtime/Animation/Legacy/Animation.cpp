/*
 * Plays legacy animation clips on a GameObject and its children by blending their curves into
 * bound object fields. Play requests turn clips into states, which either start at once or wait in
 * a queue as clones. Each update advances the enabled states, starts queued entries whose turn has
 * come, and then samples if something is playable. Sampling checks that the bound objects are
 * still alive, rebuilds bindings and order when the dirty flags ask for it, blends the normal
 * states, adds the additive ones on top and finally notifies the transforms. Binding targets and
 * the curve table of each state share one index, so both must be rebuilt together.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Binding/AnimatorHierarchyBinding.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// Serves both as the smallest weight that counts as playing and as the smallest total worth
// normalizing, so a state faded down to 0.0001 or less no longer takes part.
constexpr float kWeightEpsilon = 1e-4f;
constexpr float kDegreesToRadians = 0.017453292f;
// The dirty masks taken from the states are merged into m_DirtyFlags without translation, so these
// bit values must agree with the ones the states use.
constexpr uint32_t kRebindFlag = 1;
constexpr uint32_t kSortFlag = 2;
// Added to the transform change mask of a component that animates physics.
constexpr uint32_t kAnimatePhysicsChange = 0x10;

AnimationStateNetworkProvider* g_NetworkProvider = nullptr;

bool IsPlayable(const AnimationState& state)
{
    return state.GetClip() && state.IsEnabled() && state.GetWeight() > kWeightEpsilon;
}

// Relies on the transform kinds forming one unbroken range in the enum. BlendAdditive treats
// whatever passes here and is neither position nor scale as a rotation, so no other kind may be
// placed inside the range.
bool IsTransformKind(uint32_t kind)
{
    const uint32_t base = LegacyKindOf(kind);
    return base >= kLegacyLocalPosition && base <= kLegacyLocalEuler;
}

// Euler curves are keyed in degrees while the conversion takes radians: a key of 90 becomes about
// 1.5708 before the ZXY conversion.
Quaternionf EulerCurveRotation(const Vector3f& degrees)
{
    return EulerToQuaternion(degrees * kDegreesToRadians, kRotationOrderZXY);
}

// A state's value of a transform target at its wrapped time.
Vector3f SampleVector(void* curve, float time)
{
    return static_cast<AnimationCurveTpl<Vector3f>*>(curve)->Evaluate(time);
}

// The kind decides what the untyped curve pointer is cast to, so kind and curve must belong
// together. Euler curves are evaluated per axis first and converted afterwards, which lets a curve
// running from 0 to 360 degrees make a full turn, although both ends are the same rotation.
Quaternionf SampleRotation(uint32_t kind, void* curve, float time)
{
    if (LegacyKindOf(kind) == kLegacyLocalEuler)
        return EulerCurveRotation(SampleVector(curve, time));
    return static_cast<AnimationCurveTpl<Quaternionf>*>(curve)->Evaluate(time);
}

// Gives the pose that additive blending measures from. It reads key 0 without a check, so the
// curve needs at least one key; RebuildBindings keeps empty curves out of the state tables.
Quaternionf FirstKeyRotation(uint32_t kind, void* curve)
{
    if (LegacyKindOf(kind) == kLegacyLocalEuler)
        return EulerCurveRotation(static_cast<AnimationCurveTpl<Vector3f>*>(curve)->GetKey(0).value);
    return static_cast<AnimationCurveTpl<Quaternionf>*>(curve)->GetKey(0).value;
}

// A weighted sum of quaternions is not unit length, and opposing rotations can nearly cancel.
// Below a length of 0.00001 the direction means nothing and dividing could blow up, so identity is
// returned instead.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-5f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

float Dot4(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Final weights over a list of states, highest layer first: each layer takes what the layers
// above left (a layer summing to 1 or more leaves nothing), and the result adds up to 1 or is 0.
void ComputeLayerWeights(AnimationState* const* states, const uint8_t* participating, int32_t count, float* weights)
{
    // The stack buffer covers lists of up to kMaxActiveStates, and longer ones move to temporary
    // heap memory. One extra slot is cleared so that sums[0] is valid even when the list is empty,
    // because the loop over the groups runs at least once.
    float groupSums[Animation::kMaxActiveStates + 1];
    dynamic_array<float> heapSums(kMemTempAlloc);
    dynamic_array<int32_t> groups(kMemTempAlloc);
    groups.resize_uninitialized(size_t(count));
    float* sums = groupSums;
    if (count > Animation::kMaxActiveStates)
    {
        heapSums.resize(size_t(count) + 1, 0.0f);
        sums = heapSums.data();
    }
    else
        std::fill(groupSums, groupSums + count + 1, 0.0f);
    int32_t group = 0;
    int32_t previousLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = states[i]->GetLayer();
        if (participating[i])
        {
            if (layer != previousLayer)
                ++group;
            sums[group] += states[i]->GetWeight();
        }
        groups[size_t(i)] = group;
        previousLayer = layer;
    }
    float remaining = 1;
    for (int32_t g = 0; g <= group; ++g)
    {
        const float sum = sums[g];
        // From here the slot holds the group's scale factor instead of its sum. States weighing
        // 0.5 and 1.5 in one group sum to 2, are scaled by 1/2 and become 0.25 and 0.75, while a
        // sum below 1 is not scaled up at this point.
        sums[g] = remaining / std::max(sum, 1.0f);
        remaining = remaining - sum * remaining;
        // A sum above 1 makes the remainder negative, and the negated comparison also catches NaN.
        // Both become 0, so the groups below get nothing.
        if (!(remaining > 0))
            remaining = 0;
    }
    float total = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        weights[i] = participating[i] ? states[i]->GetWeight() * sums[groups[size_t(i)]] : 0.0f;
        total += weights[i];
    }
    // Spreads what the groups left unused. With 0.3 in the upper group and 0.2 in the lower one,
    // the scaled weights are 0.3 and 0.7 * 0.2 = 0.14; dividing by their total of 0.44 gives about
    // 0.68 and 0.32.
    for (int32_t i = 0; i < count; ++i)
        weights[i] = total > kWeightEpsilon ? weights[i] / total : 0.0f;
}

// Calls the after-load step of the last written raw-field object whenever the object changes.
struct RawFieldAwakener
{
    // The object that has been written to but not yet awakened; null until the first raw field is
    // written.
    Object* last = nullptr;
    void Wrote(const LegacyCurveTarget& target)
    {
        // Consecutive writes to one object share a single AwakeFromLoad. This pays off because
        // targets of the same object follow each other; an object that comes back later is
        // awakened again.
        if (target.targetObject == last)
            return;
        const uint32_t kind = LegacyKindOf(target.kind);
        if (kind != kLegacyFloatField && kind != kLegacyBoolField && kind != kLegacyBindingCache)
            return;
        if (last && last != target.targetObject)
            last->AwakeFromLoad(kDefaultAwakeFromLoad);
        last = target.targetObject;
    }
    // No further write arrives to flush the last object, so leaving the blend loop's scope does
    // it.
    ~RawFieldAwakener()
    {
        if (last)
            last->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};

// Writes one target from its participating states and their final weights. Inlined into the
// blend loops: it runs once a bound target a sample.
[[gnu::always_inline]] inline void BlendTarget(LegacyCurveTarget& target, size_t index, AnimationState* const* states, const float* weights,
                 int32_t count, RawFieldAwakener& awakener)
{
    // Callers pass weights in the same order as the states. A weight of 0 must be skipped before
    // the curve is touched, since a state that does not animate this target has a null curve at
    // this index.
    const uint32_t kind = LegacyKindOf(target.kind);
    switch (kind)
    {
        case kLegacyUnbound: return;
        case kLegacyLocalPosition:
        case kLegacyLocalScale:
        {
            Vector3f sum(0, 0, 0);
            for (int32_t i = 0; i < count; ++i)
                if (weights[i] > 0)
                    sum = sum + SampleVector(states[i]->GetCurve(index), states[i]->GetWrappedTime()) * weights[i];
            *reinterpret_cast<Vector3f*>(target.value) = sum;
            // The scale was written straight into the transform's memory, so the scale kind
            // derived from it has to be computed again.
            if (kind == kLegacyLocalScale)
                static_cast<Transform*>(target.targetObject)->RecalculateScaleKind();
            return;
        }
        case kLegacyLocalRotation:
        case kLegacyLocalEuler:
        {
            Quaternionf sum(0, 0, 0, 0);
            for (int32_t i = 0; i < count; ++i)
            {
                if (!(weights[i] > 0))
                    continue;
                const Quaternionf q = SampleRotation(kind, states[i]->GetCurve(index), states[i]->GetWrappedTime());
                // q and -q are the same rotation, yet summing them with opposite signs would
                // cancel them out. A sample on the far side of the running sum is therefore
                // subtracted. The first sample meets a zero sum, gives a dot product of 0 and
                // keeps its sign.
                const float w = Dot4(sum, q) < 0 ? -weights[i] : weights[i];
                sum = Quaternionf(sum.x + w * q.x, sum.y + w * q.y, sum.z + w * q.z, sum.w + w * q.w);
            }
            *reinterpret_cast<Quaternionf*>(target.value) = NormalizeOrIdentity(sum);
            return;
        }
        default:
        {
            float sum = 0;
            for (int32_t i = 0; i < count; ++i)
                if (weights[i] > 0)
                    sum += static_cast<AnimationCurve*>(states[i]->GetCurve(index))->Evaluate(states[i]->GetWrappedTime()) *
                           weights[i];
            // Plain float fields, the common case, without the general write's dispatch.
            if (kind == kLegacyFloatField)
                *reinterpret_cast<float*>(target.value) = sum;
            else
                ApplyLegacyFloatValue(target, sum);
            // Must follow the write: when the object changes, this awakens the previous one, whose
            // fields are complete by then.
            awakener.Wrote(target);
            return;
        }
    }
}

// Hands over a pointer into the clip's own curve array rather than a copy. The pointers that end
// up in the states stay valid only as long as those arrays are not changed or freed, after which a
// rebind is needed.
template <class Curves, class Insert>
void ForEachTransformCurve(Curves& curves, const char* attribute, Insert&& insert)
{
    for (auto& curve : curves)
    {
        // Zero marks a hash that has not been computed yet. The result is kept on the curve, so
        // later rebinds skip hashing the path and attribute strings.
        if (curve.legacyHash == 0)
            curve.legacyHash = LegacyCurveHash(curve.path.c_str(), attribute);
        LegacyCurveKey key;
        key.path = curve.path.c_str();
        key.classID = kClassID_Transform;
        key.attribute = attribute;
        key.hash = curve.legacyHash;
        insert(key, &curve.curve, curve.curve.GetKeyCount());
    }
}

// Every curve of the clip in binding order with its key: rotations, Euler rotations, positions,
// scales, then the float curves.
template <class Insert>
void ForEachClipCurve(AnimationClip& clip, Insert&& insert)
{
    // The attribute names pair each curve list with its value type: rotations hold quaternions,
    // the next three lists hold vectors. Sampling casts by the bound kind, so a name must not be
    // moved to a list of another type.
    ForEachTransformCurve(clip.m_RotationCurves, "m_LocalRotation", insert);
    ForEachTransformCurve(clip.m_EulerCurves, "m_LocalEuler", insert);
    ForEachTransformCurve(clip.m_PositionCurves, "m_LocalPosition", insert);
    ForEachTransformCurve(clip.m_ScaleCurves, "m_LocalScale", insert);
    for (FloatCurve& curve : clip.m_FloatCurves)
    {
        if (curve.legacyHash == 0)
            curve.legacyHash = LegacyCurveHash(curve.path.c_str(), curve.attribute.c_str());
        LegacyCurveKey key;
        key.path = curve.path.c_str();
        key.classID = curve.classID;
        key.attribute = curve.attribute.c_str();
        key.script = curve.script.instanceID;
        key.hash = curve.legacyHash;
        insert(key, &curve.curve, curve.curve.GetKeyCount());
    }
}

// The animator's optimized hierarchy binding sits below the renderers; this library sits above
// both and answers its one question about skinned mesh renderers.
const Mesh* SkinnedMeshOfGameObject(Kolvi::GameObject& gameObject)
{
    const Kolvi::Component* renderer = gameObject.QueryComponentDerivedFrom(kClassID_SkinnedMeshRenderer);
    return renderer ? static_cast<const SkinnedMeshRenderer*>(renderer)->GetMesh() : nullptr;
}

void InitializeAnimationClass()
{
    Animation::InitializeClass();
}

void CleanupAnimationClass()
{
    Animation::CleanupClass();
}
} // namespace

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Animation::~Animation()
{
    // The renderers hold this object as callback data and would call into freed memory if they
    // stayed registered.
    RemoveRendererListeners();
    // m_States owns the states, including the clones made for the queue. Queue entries only point
    // at them and must not delete anything.
    for (AnimationState* state : m_States)
        KV_DELETE(state, kMemAnimation);
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the fields below, together with the alignment step after the two bools, forms
    // the stored layout, so changes here need matching version handling.
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Version 2 data stored culling as a single bool: true maps to culling by renderers, false
        // to animating always.
        if (transfer.IsVersion(2))
        {
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            m_CullingType = onlyIfVisible ? kCullBasedOnRenderers : kCullAlwaysAnimate;
        }
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // Culling types past BasedOnRenderers were once its variants.
    if constexpr (TransferFunction::kIsReading)
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullBasedOnRenderers;
}
KV_IMPLEMENT_OBJECT_TRANSFER(Animation)

void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&OnAnimationClipChanged);
    CreateAnimationManager();
    CreateLegacyTypeTreeCache();
    pelvaro::animation::SetSkinnedMeshOfGameObject(&SkinnedMeshOfGameObject);
    GetPlayerLoopHooks().LegacyAnimationUpdateUnused = &AnimationManager::UpdateHook;
    GetPlayerLoopHooks().LegacyAnimationUpdate = &AnimationManager::UpdateHook;
    // One provider is shared by all Animation components and lives until CleanupClass, so a
    // repeated initialization reuses it.
    if (!g_NetworkProvider)
        g_NetworkProvider = KV_NEW(AnimationStateNetworkProvider, kMemPhysics);
    SetIAnimationStateNetworkProvider(g_NetworkProvider);
    // Data saved under the older field names is mapped to the names that Transfer uses.
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_PlayFixedFrameRate", "m_AnimatePhysics");
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    // The callback and the player loop hooks are cleared before the manager goes away, so nothing
    // can call into it once it is destroyed. The network provider is likewise withdrawn before it
    // is deleted.
    AnimationClip::SetDidModifyClipCallback(nullptr);
    GetPlayerLoopHooks().LegacyAnimationUpdateUnused = nullptr;
    GetPlayerLoopHooks().LegacyAnimationUpdate = nullptr;
    DestroyAnimationManager();
    DestroyLegacyTypeTreeCache();
    pelvaro::animation::SetSkinnedMeshOfGameObject(nullptr);
    SetIAnimationStateNetworkProvider(nullptr);
    KV_DELETE(g_NetworkProvider, kMemPhysics);
    g_NetworkProvider = nullptr;
}

// Physics and frame updates run from different lists. AddToManager unlinks first, so calling it
// again moves the component to the right list.
void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    if (IsAddedToManager())
        AddToManager();
}

void Animation::SetCullingType(int32_t type)
{
    // Any value other than always-animate is stored as culling by renderers.
    m_CullingType = type == kCullAlwaysAnimate ? kCullAlwaysAnimate : kCullBasedOnRenderers;
    // RecomputeCulling ends in SetVisible, which also refreshes the list membership. Without
    // states there is nothing to cull yet; listeners are then dropped here and
    // BuildAnimationStates registers them once states exist.
    if (m_CullingType == kCullBasedOnRenderers && !m_States.empty())
        RecomputeCulling();
    else
    {
        RemoveRendererListeners();
        if (IsAddedToManager())
            AddToManager();
    }
}

// Creates the states on first use; every lookup by name, clip or index goes through it, so they
// may run before anything has played. A non-empty list is left alone. If no clip yields a state
// the list stays empty, and the next call tries again.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    const double now = CurrentAnimationTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Dereference();
        if (!clip)
            continue;
        if (!clip->IsLegacy())
        {
            Kolvi::GameObject* gameObject = GetGameObjectPtr();
            KV_LOG_WARNING_OBJECT(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be "
                                               "marked as Legacy.",
                                               clip->GetName(), gameObject ? gameObject->GetName() : ""),
                                  clip->GetInstanceID());
            continue;
        }
        AnimationState* state = KV_NEW(AnimationState, kMemAnimation);
        // A clip's own wrap mode wins; 0 means it has none and the component's mode applies.
        state->Init(clip->GetName(), clip, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    if (m_CullingType == kCullBasedOnRenderers)
        RecomputeCulling();
    m_DirtyFlags |= kRebindFlag;
    // AddToManager refuses a component without states, so it has to be tried again now that the
    // list has been filled.
    if (IsAddedToManager())
        AddToManager();
}

// Returns the first match in list order, which SortStates may change. The pointer belongs to
// m_States and is valid until the state is destroyed. Null means that no state has this name.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetStateByClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int32_t Animation::GetStateCount()
{
    BuildAnimationStates();
    return int32_t(m_States.size());
}

// The index must be between 0 and GetStateCount() - 1, as it is not checked. Indices are not
// lasting handles: sorting, queuing and removing states can all move them.
AnimationState& Animation::GetStateAtIndex(int32_t index)
{
    BuildAnimationStates();
    return *m_States[size_t(index)];
}

// The result does not tell whether the name was found; CrossFade and QueueCrossFade log that case.
bool Animation::Play(const std::string& name, int32_t mode)
{
    if (mode == kPlayQueued)
        QueueCrossFade(name, false, kStopSameLayer, 0);
    else
        CrossFade(name, 0, mode);
    return true;
}

// Returns false when no default clip is set or when the clip has no state, for example because it
// is missing from m_Animations or is not marked as legacy.
bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation.Dereference();
    if (!clip)
        return false;
    AnimationState* state = GetStateByClip(clip);
    if (!state)
    {
        LogMessage("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__,
                   kLogModeInfo, GetInstanceID());
        return false;
    }
    PlayState(*state, mode);
    return true;
}

void Animation::PlayState(AnimationState& state, int32_t mode)
{
    if (mode == kPlayQueued)
        QueueCrossFadeState(state, false, kStopSameLayer, 0);
    else
        CrossFadeState(state, mode, true, 0);
}

namespace
{
void LogStateNotFound(const std::string& name, int32_t instanceID)
{
    KV_LOG_ERROR_OBJECT(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                                     "Please attach an animation clip with the name '%s' or call this function only "
                                     "for existing animations.",
                                     name.c_str(), name.c_str()),
                        instanceID);
}

void LogStateNotAttached(const std::string& name, int32_t instanceID)
{
    KV_LOG_ERROR_OBJECT(FormatString("The animation state %s could not be played because it is not attached to the "
                                     "animation component!\nYou have to provide an animation state that is attached "
                                     "to the same animation component.",
                                     name.c_str()),
                        instanceID);
}
} // namespace

void Animation::CrossFade(const std::string& name, float fadeLength, int32_t mode)
{
    AnimationState* state = GetState(name);
    if (!state)
    {
        LogStateNotFound(name, GetInstanceID());
        return;
    }
    CrossFadeState(*state, mode, true, fadeLength);
}

void Animation::QueueCrossFade(const std::string& name, bool playNow, int32_t mode, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (!state)
    {
        LogStateNotFound(name, GetInstanceID());
        return;
    }
    QueueCrossFadeState(*state, playNow, mode, fadeLength);
}

// With kStopAll every state is affected; otherwise only those on the played state's layer. Playing
// on layer 1 without that bit leaves a walk on layer 0 running.
bool Animation::IsAffected(const AnimationState& state, const AnimationState& played, int32_t mode) const
{
    return (mode & kStopAll) != 0 || state.GetLayer() == played.GetLayer();
}

void Animation::CrossFadeState(AnimationState& played, int32_t mode, bool clearQueued, float fadeLength)
{
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!IsAffected(*state, played, mode))
            continue;
        if (state == &played)
        {
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->FadeTo(false, 1, fadeLength);
            else
                state->SetWeightImmediate(false, 1);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength > 0.001f)
            state->FadeTo(true, 0, fadeLength);
        else
        {
            state->Stop();
            state->SetWeight(0);
        }
    }
    // A direct play replaces what was waiting on the affected layers. The dropped clones leave the
    // queue here but stay in m_States, marked, until UpdateAnimation destroys them. ProcessQueue
    // passes false so that starting one entry does not discard those behind it.
    if (clearQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState& queued = *m_Queue[i].state;
            if (!IsAffected(queued, played, mode))
            {
                ++i;
                continue;
            }
            queued.Stop();
            queued.SetAutoCleanup();
            queued.MarkForRemoval();
            m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
        }
    }
    if (!found)
        LogStateNotAttached(played.GetName(), GetInstanceID());
}

AnimationState* Animation::CreateQueuedClone(AnimationState& source)
{
    // Only a state of this component can be cloned. This pointer search rejects foreign ones
    // before they are dereferenced.
    if (std::find(m_States.begin(), m_States.end(), &source) == m_States.end())
        return nullptr;
    AnimationState* clone = KV_NEW(AnimationState, kMemAnimation);
    clone->InitAsClone(source, CurrentAnimationTime());
    m_States.push_back(clone);
    // The clone was appended at the end, while blending needs the list ordered by layer.
    m_DirtyFlags |= kSortFlag;
    return clone;
}

// Works on a clone so that a state can be queued behind itself: the original plays on while the
// copy waits with its own time and weight. The returned clone is owned by m_States and is set to
// clean itself up; null means that the source is not attached.
AnimationState* Animation::QueueCrossFadeState(AnimationState& state, bool playNow, int32_t mode, float fadeLength)
{
    AnimationState* clone = CreateQueuedClone(state);
    if (!clone)
    {
        LogStateNotAttached(state.GetName(), GetInstanceID());
        return nullptr;
    }
    clone->SetAutoCleanup();
    if (playNow)
        CrossFadeState(*clone, mode, true, fadeLength);
    else
        m_Queue.push_back({mode, fadeLength, clone});
    return clone;
}

// Queued clones are only marked here and are freed by the next UpdateAnimation, so state pointers
// held by a caller further up the stack survive this call.
void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    for (QueuedPlay& queued : m_Queue)
    {
        queued.state->Stop();
        queued.state->MarkForRemoval();
    }
    m_Queue.clear();
}

bool Animation::IsPlaying() const
{
    return std::any_of(m_States.begin(), m_States.end(), [](const AnimationState* s) { return s->IsEnabled(); });
}

// Applies the current times and weights without advancing them. The dirty masks are collected
// first because SampleInternal decides from them whether to rebind or sort.
void Animation::Sample()
{
    bool any = false;
    for (AnimationState* state : m_States)
    {
        m_DirtyFlags |= uint32_t(state->TakeDirtyMask());
        any |= IsPlayable(*state);
    }
    if (any)
        SampleInternal();
}

void Animation::DestroyState(size_t index)
{
    AnimationState* state = m_States[index];
    // The queue and the active list keep plain pointers to states. Entries for this one are
    // removed before it is deleted, and resetting m_ActiveCount drops the cached list, which could
    // otherwise match a new state allocated at the same address.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const QueuedPlay& q) { return q.state == state; }),
                  m_Queue.end());
    m_States.erase(m_States.begin() + ptrdiff_t(index));
    KV_DELETE(state, kMemAnimation);
    m_DirtyFlags |= kSortFlag;
    m_ActiveCount = 0;
}

// Times are synchronized before the states advance, and the queue is looked at afterwards so that
// it sees the new times. An entry started there is sampled within the same call.
void Animation::UpdateAnimation(double globalTime)
{
    for (int32_t layer : m_SyncedLayers)
        SyncLayerTime(layer);
    std::vector<AnimationState*> stopped;
    bool sample = false;
    // Walks by index because event handlers can add or remove states while this runs, which would
    // invalidate iterators. When the slot no longer holds the same state, the index stays put and
    // the slot's new occupant is handled next.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled() && state->UpdateAnimationState(*this, globalTime) && !state->IsMarkedForRemoval())
            stopped.push_back(state);
        // An event handler may have destroyed states or this component's list entries.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        sample |= IsPlayable(*state);
        m_DirtyFlags |= uint32_t(state->TakeDirtyMask());
        if (state->IsMarkedForRemoval())
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyState(i);
            continue;
        }
        ++i;
    }
    sample |= ProcessQueue();
    // States that finished during this update get one more sample so that the end pose is written.
    // Begin and End must enclose the same SampleInternal call, and having such a state forces
    // sampling even if nothing else is playable.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->BeginFinalPoseSample();
        sample = true;
    }
    if (!sample)
        return;
    SampleInternal();
    for (AnimationState* state : stopped)
        state->EndFinalPoseSample();
}

// Starts each entry once the time left on its layer, or on all layers with kStopAll, is no longer
// than its fade. With a clip of 2 seconds at 1.8, 0.2 seconds remain, so an entry with a fade of
// 0.3 starts and one with 0.1 waits.
bool Animation::ProcessQueue()
{
    // Negative means not computed yet. This works because the helper below starts its maximum at 0
    // and so does not return less.
    float allLayersRemaining = -1;
    float layerRemaining = -1;
    int32_t cachedLayer = -1;
    const auto remaining = [&](const AnimationState* onlyLayer) {
        // With no enabled state the answer is 0, so a queued entry starts right away. Wrap modes
        // other than default and once count as endless, so an entry behind such a state waits
        // until that state is stopped.
        float most = 0;
        for (const AnimationState* state : m_States)
        {
            if (!state->IsEnabled() || (onlyLayer && state->GetLayer() != onlyLayer->GetLayer()))
                continue;
            const bool ends = state->GetWrapMode() == kWrapDefault || state->GetWrapMode() == kWrapOnce;
            const float left =
                ends ? state->GetLength() - float(state->GetTime()) : std::numeric_limits<float>::infinity();
            most = std::max(most, left);
        }
        return most;
    };
    bool started = false;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied because the entry is erased from the queue before its values are used.
        QueuedPlay entry = m_Queue[i];
        float left;
        if (entry.mode & kStopAll)
        {
            if (allLayersRemaining < 0)
                allLayersRemaining = remaining(nullptr);
            left = allLayersRemaining;
        }
        else
        {
            if (cachedLayer != entry.state->GetLayer() || layerRemaining < 0)
            {
                layerRemaining = remaining(entry.state);
                cachedLayer = entry.state->GetLayer();
            }
            left = layerRemaining;
        }
        if (entry.fadeLength < left)
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + ptrdiff_t(i));
        CrossFadeState(*entry.state, entry.mode, false, entry.fadeLength);
        started = true;
        // The state just started changes how much time is left. Without this reset, the next entry
        // on the same layer would be judged by the old value and start together with it.
        allLayersRemaining = layerRemaining = -1;
    }
    return started;
}

// Brings the enabled states of a layer to one common phase by averaging speed and time as
// fractions of their length. Two states of equal weight and speed 1, lasting 1 and 2 seconds,
// average to 0.75 cycles a second and get speeds 0.75 and 1.5, so both need about 1.33 seconds per
// cycle.
void Animation::SyncLayerTime(int32_t layer)
{
    float weightSum = 0, speedSum = 0, timeSum = 0;
    for (const AnimationState* state : m_States)
    {
        // A length of zero would divide by zero, so such a state has no say in the average.
        if (!state->IsEnabled() || state->GetLayer() != layer || !(state->GetLength() != 0))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        weightSum += w;
        speedSum += w * state->GetSpeed() / state->GetLength();
        timeSum += w * float(state->GetTime()) / state->GetLength();
    }
    if (!(weightSum > kWeightEpsilon))
        return;
    const float speed = speedSum / weightSum;
    const float time = timeSum / weightSum;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        state->SetSyncedSpeed(speed * state->GetLength());
        state->SetTime(time * state->GetLength());
    }
}

// Targets hold raw pointers into objects that may have been destroyed since binding. Comparing the
// object found for the instance ID with the stored pointer catches both a missing object and a
// different one under that ID.
bool Animation::BoundTargetsAreLive() const
{
    // Targets of one object follow each other: each object is looked up once.
    int32_t checked = 0;
    const Object* checkedObject = nullptr;
    for (const LegacyCurveTarget& target : m_BoundTargets)
    {
        if (target.kind == kLegacyUnbound)
            continue;
        if (target.targetInstance == checked && target.targetObject == checkedObject)
            continue;
        if (LookUpLiveObject(target.targetInstance) != target.targetObject)
            return false;
        checked = target.targetInstance;
        checkedObject = target.targetObject;
    }
    return true;
}

void Animation::ClearBoundTargets()
{
    m_BoundTargets.clear();
    m_AffectedTransforms.clear();
    m_TransformChangeMask = 0;
    m_ActiveCount = 0;
}

// Higher layers come first, as ComputeLayerWeights expects; names only make the order within a
// layer repeatable. The active list has to be gathered again because the bits of the target masks
// refer to positions in it.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
    m_DirtyFlags &= ~kSortFlag;
    m_ActiveCount = 0;
}

void Animation::RebuildBindings()
{
    m_DirtyFlags &= ~kRebindFlag;
    m_ActiveCount = 0;
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->QueryTransform() : nullptr;
    LegacyTypeTreeCache* cache = GetLegacyTypeTreeCache();
    if (!root || !cache)
    {
        ClearBoundTargets();
        for (AnimationState* state : m_States)
            state->ReleaseCurves();
        return;
    }
    // The first pass collects the keys of all clips, and a key that several clips share gets one
    // index. BindLegacyCurves then fills the targets by these indices, so the keys must be
    // complete before it runs.
    LegacyCurveKeySet keys;
    for (AnimationState* state : m_States)
        if (AnimationClip* clip = state->GetClip())
            ForEachClipCurve(*clip, [&](const LegacyCurveKey& key, void*, int32_t) { InsertLegacyCurveKey(keys, key); });
    BindLegacyCurves(*cache, keys, *root, m_BoundTargets, m_AffectedTransforms, m_TransformChangeMask);
    for (AnimationState* state : m_States)
    {
        state->ReleaseCurves();
        state->AllocateCurves(keys.size());
        AnimationClip* clip = state->GetClip();
        if (!clip)
            continue;
        std::vector<void*>& curves = state->GetCurves();
        ForEachClipCurve(*clip, [&](const LegacyCurveKey& key, void* curve, int32_t keyCount) {
            // An empty curve has no value to give, and additive blending reads key 0 of each curve
            // it finds.
            if (keyCount == 0)
                return;
            // Inserting a known key again only returns its index, which is also its position in
            // m_BoundTargets and in the state's curve table.
            const int32_t index = InsertLegacyCurveKey(keys, key);
            const LegacyCurveTarget& target = m_BoundTargets[size_t(index)];
            // A state limited to certain transforms leaves its slot unset for the others, so it
            // takes no weight away from the remaining states there. Non-transform targets are not
            // subject to this filter.
            if (IsTransformKind(target.kind) &&
                !state->ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
                return;
            curves[size_t(index)] = curve;
        });
    }
}

void Animation::SampleInternal()
{
    // Has to come before anything is written. Stale targets are dropped as a whole and bound again
    // just below.
    if (!BoundTargetsAreLive())
    {
        ClearBoundTargets();
        m_DirtyFlags |= kRebindFlag;
    }
    if (m_DirtyFlags & kRebindFlag)
        RebuildBindings();
    if (m_DirtyFlags & kSortFlag)
        SortStates();
    if (m_BoundTargets.empty())
        return;

    // The fast path keeps one bit per active state in a 32-bit mask, so kMaxActiveStates must not
    // exceed 32. When more states than that blend at once, BlendUncached takes over and handles
    // the full list.
    AnimationState* active[kMaxActiveStates];
    int32_t count = 0;
    bool cacheUsable = true;
    for (AnimationState* state : m_States)
    {
        if (!IsPlayable(*state) || state->GetBlendMode() != kBlendModeBlend)
            continue;
        if (count == kMaxActiveStates)
        {
            cacheUsable = false;
            break;
        }
        active[count++] = state;
    }
    if (cacheUsable)
    {
        // The masks depend only on which states are active and which curves they have, not on time
        // or weight. A steady set of states therefore reuses them from sample to sample;
        // rebinding, sorting and destroying reset m_ActiveCount to force a new pass.
        if (count != m_ActiveCount || !std::equal(active, active + count, m_ActiveStates))
        {
            std::copy(active, active + count, m_ActiveStates);
            m_ActiveCount = count;
            for (size_t t = 0; t < m_BoundTargets.size(); ++t)
            {
                // Bit k stands for active[k]: 5 means that states 0 and 2 have a curve for this
                // target. A mask of 0 leaves the target's value untouched.
                uint32_t mask = 0;
                for (int32_t k = 0; k < count; ++k)
                    if (active[k]->GetCurve(t))
                        mask |= 1u << k;
                m_BoundTargets[t].activeStateMask = mask;
            }
        }
        if (m_ActiveCount != 0)
            BlendCached();
    }
    else
        BlendUncached();
    // Additive states offset what the blend has just written, so they must come second.
    BlendAdditive();

    // The blend writes transform values directly in memory, so the transforms learn of the change
    // only through this call. It comes after both blends so that one notification covers them.
    const uint32_t mask = m_TransformChangeMask | (m_AnimatePhysics ? kAnimatePhysicsChange : 0);
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}

void Animation::BlendCached()
{
    float weights[kMaxActiveStates];
    uint8_t participating[kMaxActiveStates];
    uint32_t previousMask = 0;
    bool computed = false;
    RawFieldAwakener awakener;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        LegacyCurveTarget& target = m_BoundTargets[t];
        if (target.activeStateMask == 0 || target.kind == kLegacyUnbound)
            continue;
        // Weights depend only on the mask within one sample, so neighbouring targets with the same
        // mask share a single computation. The separate flag is needed because the first target
        // has no previous mask to compare with.
        if (!computed || target.activeStateMask != previousMask)
        {
            for (int32_t k = 0; k < m_ActiveCount; ++k)
                participating[k] = uint8_t((target.activeStateMask >> k) & 1u);
            ComputeLayerWeights(m_ActiveStates, participating, m_ActiveCount, weights);
            previousMask = target.activeStateMask;
            computed = true;
        }
        BlendTarget(target, t, m_ActiveStates, weights, m_ActiveCount, awakener);
    }
}

// Does the work of BlendCached without masks or a limit on the number of states: it tests every
// state for every target and recomputes the weights each time.
void Animation::BlendUncached()
{
    const int32_t count = int32_t(m_States.size());
    dynamic_array<float> weights(kMemTempAlloc);
    weights.resize_uninitialized(size_t(count));
    dynamic_array<uint8_t> flags(kMemTempAlloc);
    flags.resize(size_t(count), 0);
    RawFieldAwakener awakener;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        LegacyCurveTarget& target = m_BoundTargets[t];
        if (target.kind == kLegacyUnbound)
            continue;
        for (int32_t i = 0; i < count; ++i)
        {
            const AnimationState& state = *m_States[size_t(i)];
            flags[size_t(i)] = IsPlayable(state) && state.GetBlendMode() == kBlendModeBlend && state.GetCurve(t);
        }
        ComputeLayerWeights(m_States.data(), flags.data(), count, weights.data());
        bool contributed = false;
        for (int32_t i = 0; i < count; ++i)
        {
            // Tiny shares are cleared so that BlendTarget skips their curves. If nothing is left,
            // the target is not written at all; blending with only zero weights would set it to
            // zero or identity.
            if (!(weights[size_t(i)] > kWeightEpsilon))
                weights[size_t(i)] = 0;
            contributed |= weights[size_t(i)] > 0;
        }
        if (contributed)
            BlendTarget(target, t, m_States.data(), weights.data(), count, awakener);
    }
}

void Animation::BlendAdditive()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (IsPlayable(*state) && state->GetBlendMode() == kBlendModeAdditive)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t t = 0; t < m_BoundTargets.size(); ++t)
    {
        LegacyCurveTarget& target = m_BoundTargets[t];
        const uint32_t kind = LegacyKindOf(target.kind);
        // Only transform targets take additive contributions; float and other fields keep the
        // result of the normal blend.
        if (!IsTransformKind(kind))
            continue;
        bool contributed = false;
        if (kind == kLegacyLocalPosition || kind == kLegacyLocalScale)
        {
            Vector3f& value = *reinterpret_cast<Vector3f*>(target.value);
            Vector3f v = value;
            for (AnimationState* state : additive)
            {
                auto* curve = static_cast<AnimationCurveTpl<Vector3f>*>(state->GetCurve(t));
                if (!curve)
                    continue;
                const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                // Adds the curve's offset from its first key, not its absolute value. With a first
                // key of 1, a current value of 1.5 and a weight of 0.5, the target grows by 0.25.
                // These weights are clamped to 1 but not normalized, so several states add up.
                v = v + (curve->Evaluate(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                contributed = true;
            }
            if (!contributed)
                continue;
            value = v;
            if (kind == kLegacyLocalScale)
                static_cast<Transform*>(target.targetObject)->RecalculateScaleKind();
            continue;
        }
        Quaternionf& value = *reinterpret_cast<Quaternionf*>(target.value);
        Quaternionf r = value;
        for (AnimationState* state : additive)
        {
            void* curve = state->GetCurve(t);
            if (!curve)
                continue;
            const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            const Quaternionf q = SampleRotation(kind, curve, state->GetWrappedTime());
            const Quaternionf reference = FirstKeyRotation(kind, curve);
            // The turn from the first key to the current sample; the conjugate acts as the inverse
            // because rotations have unit length.
            Quaternionf d = Conjugate(reference) * q;
            // Of the two quaternions for this turn, the one with w at or above 0 is nearer to
            // identity, so the weighting below takes the short way round.
            if (d.w < 0)
                d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
            // Moves from identity toward the turn by the weight: 0 gives (0, 0, 0, 1) and 1 gives
            // the full turn. Values between are off unit length and have to be normalized.
            const Quaternionf e = NormalizeOrIdentity(Quaternionf(w * d.x, w * d.y, w * d.z, 1 + w * (d.w - 1)));
            r = r * e;
            contributed = true;
        }
        if (contributed)
            value = NormalizeOrIdentity(r);
    }
}

void Animation::RemoveRendererListeners()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::CheckRendererVisibility()
{
    // Without any renderer the result is false, so a component culled by renderers that has none
    // below it is not updated.
    SetVisible(std::any_of(m_CullingRenderers.begin(), m_CullingRenderers.end(),
                           [](const Renderer* renderer) { return renderer->IsVisible(); }));
}

// Old listeners are removed first, otherwise a second call would register the same renderer twice.
// The set is a snapshot: children added later are not covered until this runs again.
void Animation::RecomputeCulling()
{
    RemoveRendererListeners();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject ? gameObject->QueryTransform() : nullptr;
    std::vector<Transform*> pending;
    if (root)
        pending.push_back(root);
    // Depth first, children in order.
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Object* found = transform->GetGameObject().QueryComponentDerivedFrom(kClassID_Renderer))
        {
            Renderer* renderer = static_cast<Renderer*>(found);
            renderer->AddEvent(&OnRendererEvent, this);
            m_CullingRenderers.push_back(renderer);
        }
        // Pushed in reverse because the stack hands out the last entry first.
        for (int32_t i = transform->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(&transform->GetChild(i));
    }
    CheckRendererVisibility();
}

void Animation::OnRendererEvent(void* userData, Object* sender, int32_t kind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (kind)
    {
        case kBecameVisibleEvent: animation.SetVisible(true); break;
        // Another renderer may still be visible, so the whole set is asked again; becoming visible
        // needs no such check.
        case kBecameInvisibleEvent: animation.CheckRendererVisibility(); break;
        case kWillDestroyEvent:
        {
            // The dying renderer has to leave the list before visibility is checked, since the
            // check calls into each listed renderer. The last entry fills its place, as the order
            // does not matter.
            std::vector<Renderer*>& renderers = animation.m_CullingRenderers;
            const auto found = std::find(renderers.begin(), renderers.end(), sender);
            if (found != renderers.end())
            {
                *found = renderers.back();
                renderers.pop_back();
            }
            animation.CheckRendererVisibility();
            break;
        }
        default: break;
    }
}

// A component that rejoins the update list is updated immediately, so its renderers do not show
// the pose from before it was culled until the next regular update.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool wasListed = IsInUpdateList();
    if (IsAddedToManager())
        AddToManager();
    if (!wasListed && IsInUpdateList())
        UpdateAnimation(CurrentAnimationTime());
}

void Animation::AddToManager()
{
    // Unlinking first makes this safe to repeat and lets it double as removal: when a condition
    // below fails, the component simply stays out of both lists. Call it again after changing
    // anything these conditions read.
    m_ManagerNode.Unlink();
    AnimationManager* manager = GetAnimationManager();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!manager || !GetEnabled() || !gameObject || !gameObject->IsActive() || m_States.empty() ||
        !(m_Visible || m_CullingType == kCullAlwaysAnimate))
        return;
    if (m_AnimatePhysics)
        manager->AddToFixedStepList(*this);
    else
        manager->AddToFrameList(*this);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.Unlink();
}

void Animation::Cleanup()
{
    m_ManagerNode.Unlink();
    Super::Cleanup();
}

void Animation::Deactivate(DeactivateOperation operation)
{
    // The targets hold raw pointers, so they are not kept while the component is inactive. The
    // rebind flag is needed as well, because an empty target list passes the liveness check and
    // sampling would otherwise return without binding anything.
    Stop();
    ClearBoundTargets();
    m_DirtyFlags |= kRebindFlag;
    Super::Deactivate(operation);
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RemoveRendererListeners();
    // While m_States is still empty, culling is left to BuildAnimationStates, which the automatic
    // play below can trigger through its lookup by clip.
    if (m_CullingType == kCullBasedOnRenderers && !m_States.empty())
        RecomputeCulling();
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if ((int32_t(mode) & (0x1 | 0x4 | 0x8)) && m_PlayAutomatically && gameObject && gameObject->IsActive())
        PlayDefaultAnimation(kStopAll);
}

void RegisterLegacyAnimationClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Animation>(registry, &InitializeAnimationClass, nullptr, &CleanupAnimationClass);
}
