/*
 * Keeps an animation clip's derived answers and its notices to others in step with the clip's
 * data. A load tells the users and marks the cached time range as not computed; the next GetRange
 * call walks the curve lists and events and keeps the result. Duration, speed and looping are read
 * through GetMuscleClip, so a clip without a constant answers zero or false. Event firing expects
 * its handlers to change or destroy the clip and checks again before each event. A pair of methods
 * turns rotation curves into compressed records and back.
 */
#include "Runtime/Animation/Clip/AnimationClip.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Events/FireAnimationEvent.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
// The inverted pair (infinity, -infinity) has two uses: the empty range that widening starts from,
// and the mark in m_CachedRange for a range not yet computed.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Humanoid curve slots 0 to 13 are the root and motion transforms, which any clip may drive.
constexpr int32_t kLastRootHumanoidCurve = 13;
// Earlier than this a key time counts as negative.
constexpr float kNegativeKeyTime = -0.00001f;

// Starting from the inverted pair, the first real range replaces both ends: (infinity, -infinity)
// widened by (0.5, 1.5) gives (0.5, 1.5).
void Widen(std::pair<float, float>& range, std::pair<float, float> other)
{
    range.first = std::min(range.first, other.first);
    range.second = std::max(range.second, other.second);
}

template <class Curves>
void WidenByCurves(std::pair<float, float>& range, const Curves& curves)
{
    for (const auto& curve : curves)
        Widen(range, curve.curve.GetRange());
}
// A single slot for the whole program: setting a callback replaces the one before.
DidModifyClipCallback g_DidModifyClipCallback = nullptr;
} // namespace

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback callback)
{
    g_DidModifyClipCallback = callback;
}

AnimationClip::~AnimationClip()
{
    ReleaseMuscleClip();
}

void AnimationClip::InitializeClass()
{
    // A file that still holds the old name on the left has its value read into the field named on
    // the right.
    GetRenameRegistry().RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    GetRenameRegistry().RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode)
{
    m_UserList.SendMessage(kOnDidModifyMotion);
    // Without this mark GetRange would go on answering the range of the data before the load.
    m_CachedRange = {kInfinity, -kInfinity};
    if (g_DidModifyClipCallback)
        g_DidModifyClipCallback(this, m_LegacyStates);
}

void AnimationClip::Cleanup()
{
    // Both notices go out before the base class cleans up, so their receivers still find the
    // clip's own members intact.
    m_UserList.SendMessage(kOnDidDeleteMotion);
    if (g_DidModifyClipCallback)
        g_DidModifyClipCallback(nullptr, m_LegacyStates);
    Super::Cleanup();
}

void AnimationClip::SetName(const char* name)
{
    // A copy is needed here, because the base call replaces the stored name that the comparison
    // below looks back to.
    const std::string previous = GetName();
    Super::SetName(name);
    if (previous != GetName())
        m_UserList.SendMessage(kOnDidModifyMotion);
}

std::pair<float, float> AnimationClip::GetRange()
{
    // One differing end is enough to count as computed. The member starts as (0, 0), which differs
    // from the mark, so a clip that was never loaded returns that pair without looking at its
    // curves.
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    std::pair<float, float> range{kInfinity, -kInfinity};
    WidenByCurves(range, m_RotationCurves);
    WidenByCurves(range, m_EulerCurves);
    WidenByCurves(range, m_PositionCurves);
    WidenByCurves(range, m_ScaleCurves);
    WidenByCurves(range, m_FloatCurves);
    // A reference keeps its last value for one sample.
    for (const PPtrCurve& curve : m_PPtrCurves)
        if (!curve.curve.empty())
            Widen(range, {curve.curve.front().time, curve.curve.back().time + 1.0f / m_SampleRate});
    // Taking only the first and last event relies on the list being in ascending time order.
    if (!m_Events.empty())
        Widen(range, {m_Events.front().time, m_Events.back().time});
    // Nothing widened the range. The replacement also keeps the mark from being cached as a
    // result, which would make every later call compute again.
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

pelvaro::animation::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // Both the pointer and a size other than 0 are required; the queries below rely on this one
    // test.
    return m_MuscleClip && m_MuscleClipSize ? m_MuscleClip : nullptr;
}

void AnimationClip::ReleaseMuscleClip()
{
    // The constant lives in the allocator's blocks, so the pointer and size are cleared before
    // those blocks go.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
    // Swapping with an empty temporary hands it the array's storage, which is freed at the end of
    // the statement.
    dynamic_array<GenericBinding>(kMemAnimation).swap(m_ClipBindingConstant.genericBindings);
    dynamic_array<PPtr<Object>>(kMemAnimation).swap(m_ClipBindingConstant.pptrCurveMapping);
}

float AnimationClip::GetAverageDuration() const
{
    const auto* muscleClip = GetMuscleClip();
    return muscleClip ? muscleClip->m_StopTime - muscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    const auto* muscleClip = GetMuscleClip();
    return muscleClip ? muscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    const auto* muscleClip = GetMuscleClip();
    if (!muscleClip)
        return Vector3f(0, 0, 0);
    // The stored speed has a fourth component, which is dropped.
    return Vector3f(muscleClip->m_AverageSpeed.x, muscleClip->m_AverageSpeed.y, muscleClip->m_AverageSpeed.z);
}

float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    // Turning raises the result by the square of half the angular speed: a speed of (0, 0, 2) with
    // an angular speed of 1 gives 2 * (1 + 0.25) = 2.5. A clip that turns without moving still
    // gives 0.
    const double length = std::sqrt(double(speed.x) * speed.x + double(speed.y) * speed.y + double(speed.z) * speed.z);
    const double halfTurn = double(GetAverageAngularSpeed()) / 2.0;
    return float(length * (1.0 + halfTurn * halfTurn));
}

bool AnimationClip::IsLooping() const
{
    const auto* muscleClip = GetMuscleClip();
    return muscleClip && muscleClip->m_LoopTime;
}

bool AnimationClip::IsHumanMotion() const
{
    // Curves name their attribute by text while the humanoid table is searched by hash, so each
    // animator curve's attribute is hashed here. A slot of 14 or more decides at once.
    for (const FloatCurve& curve : m_FloatCurves)
        if (curve.classID == kClassID_Animator &&
            pelvaro::animation::FindHumanoidCurve(ComputeCRC32(curve.attribute.data(), curve.attribute.size())) >
                kLastRootHumanoidCurve)
            return true;
    if (!GetMuscleClip())
        return false;
    // Unlike the float curves above, a binding is not tested for its slot: one animator binding is
    // enough.
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
        if (binding.classID == kClassID_Animator)
            return true;
    return false;
}

std::vector<PPtr<AnimationClip>> AnimationClip::GetAnimationClips()
{
    return {PPtr<AnimationClip>(this)};
}

void AnimationClip::FireAnimationEvents(Kolvi::Component& component, const AnimatorStateInfo* stateInfo,
                                        const AnimatorClipInfo* clipInfo, uint32_t flags, float fromTime, float toTime,
                                        KeepFiringCallback keepFiring, void* userData)
{
    // The handlers may change the list or destroy the clip: the passed events are found first,
    // and each is fired from a copy while the clip lives.
    std::vector<int32_t> passed;
    ForEachPassedEvent(m_Events, (flags & kFireEventsBackwards) != 0, fromTime, toTime,
                       [&](int32_t index) { passed.push_back(index); });
    // Taken before a handler can run, since reading it from a destroyed clip would not be
    // possible.
    const int32_t instanceID = GetInstanceID();
    for (size_t i = 0; i < passed.size(); ++i)
    {
        const int32_t index = passed[i];
        // The lookup must stay first: it compares only the address, while the size test after it
        // reads a member of the clip. The size test covers a handler that shortened the list.
        if (LookUpLiveObjectLocked(instanceID) != this || size_t(index) >= m_Events.size() ||
            (keepFiring && i > 0 && !keepFiring(userData)))
            return;
        AnimationEvent event = m_Events[size_t(index)];
        FireAnimationEvent(event, component, nullptr, stateInfo, clipInfo);
    }
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& rotation = m_RotationCurves[i];
        compressed[i].CompressQuaternionCurve(rotation.path, rotation.curve);
        // Only the first key is looked at, and the key count is tested before it is read. A time
        // of -0.000005 passes as rounding, while -0.5 is reported; the curve is compressed either
        // way.
        if (!warned && rotation.curve.GetKeyCount() > 0 && rotation.curve.GetKey(0).time < kNegativeKeyTime)
        {
            warned = true;
            LogMessage(FormatString("Animation Clip %s contains negative time keys. This may cause your animation to "
                                    "look wrong, as negative time keys are not supported in compressed animation "
                                    "clips!",
                                    GetName()),
                       0, __FILE__, __LINE__, kLogModeInfo, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurve& rotation = m_RotationCurves[i];
        rotation.path = compressed[i].m_Path;
        if (!compressed[i].DecompressQuaternionCurve(rotation.curve))
        {
            // Drops whatever the failed read left in the curve. The path is kept, and the loop
            // goes on with the next record, so the curves still match the records by index.
            rotation.curve = AnimationCurveQuat();
            KV_LOG_ERROR_OBJECT(FormatString("Animation Clip %s holds a damaged compressed rotation curve at \"%s\"; "
                                             "it is read without keys",
                                             GetName(), rotation.path.c_str()),
                                GetInstanceID());
        }
    }
}

void RegisterAnimationClipClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Motion>(registry);
    RegisterClassCallbacksOf<AnimationClip>(registry, &AnimationClip::InitializeClass);
}
