#pragma once
// AnimationClip (class 74): a clip's data in the two forms its players take. The curve lists and
// events serve the legacy animation; the compiled muscle clip constant (in the clip's own block
// chain) with its binding constant serves the animator. In memory rotation curves are always
// plain; m_Compressed says only how files store them. The clip answers its time range (cached
// until the next load), speed, looping and whether it moves a humanoid, and fires the events a
// step of its time passes. Its users hear "OnDidModifyMotion" after a load or a rename and
// "OnDidDeleteMotion" at clean-up. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Clip/AnimationClipCurves.h"
#include "Runtime/Animation/Clip/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Clip/Motion.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animation/Events/AnimationEvent.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"

class AnimationState;
class AnimationClip;
class ClassRegistry;

// The legacy animation's one hook into clips: told with the clip after each load and with null
// before the clip goes, with the clip's list of legacy states.
using DidModifyClipCallback = void (*)(AnimationClip* clip, ListNode<AnimationState>& states);

namespace Kolvi
{
class Component;
}

// Bit 0 of the firing flags: the time runs backwards.
inline constexpr uint32_t kFireEventsBackwards = 1;

class AnimationClip : public Motion
{
    KV_DECLARE_OBJECT_CLASS(AnimationClip, Motion)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AnimationClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The class's initialise callback: the stored fields' old names.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;
    // A new name tells the users; the same name does nothing.
    void SetName(const char* name) override;

    float GetAverageDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsHumanMotion() const override;
    bool IsLooping() const override;
    bool IsLegacy() const override { return m_Legacy; }
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClips();

    // (first, last) time of all curves and events, a reference curve's last key held one sample
    // longer; (0, 1) for a clip without either. Computed once after each load; (0, 0) before the
    // first one.
    std::pair<float, float> GetRange();
    // The constant, or null without one.
    pelvaro::animation::ClipMuscleConstant* GetMuscleClip() const;
    void ReleaseMuscleClip();

    // The legacy states playing this clip link themselves here.
    ListNode<AnimationState>& GetLegacyStates() { return m_LegacyStates; }
    // Null removes it.
    static void SetDidModifyClipCallback(DidModifyClipCallback callback);

    // Fires, on the component's game object, every event the step from one time to the other
    // passes (see ForEachPassedEvent), handing the animator's records on into each event. Stops
    // when a handler destroys the clip, or when keepFiring, asked before every event after the
    // first, answers false.
    using KeepFiringCallback = bool (*)(void* userData);
    void FireAnimationEvents(Kolvi::Component& component, const AnimatorStateInfo* stateInfo,
                             const AnimatorClipInfo* clipInfo, uint32_t flags, float fromTime, float toTime,
                             KeepFiringCallback keepFiring = nullptr, void* userData = nullptr);

    // One record a rotation curve; logs once a call when curves begin before time 0.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    // One rotation curve a record; a record that cannot be read gives a curve without keys.
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    pelvaro::memory::ChainedAllocator m_Allocator;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_EulerCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    // In ascending time order.
    std::vector<AnimationEvent> m_Events;
    bool m_Legacy = false;
    pelvaro::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

protected:
    ~AnimationClip() override;

private:
    template <class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    void ConvertStoredForm(CheckedReadTransfer& transfer);
    void AppendMuscleClipBindings();

    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    ListNode<AnimationState> m_LegacyStates;
};

// Visits the index of every event (ascending times) a step passes. Forward from f to t: f < time
// <= t, or after a wrap (f > t) every time above f then every time below t. Backwards from f to
// t: t <= time < f (ending at the first time at most t), or after a wrap (t > f) every time below f then every time above t, each
// walk from the last event down. Nothing for f = t.
template <class Visit>
void ForEachPassedEvent(const std::vector<AnimationEvent>& events, bool backwards, float from, float to, Visit&& visit)
{
    const int32_t count = int32_t(events.size());
    if (from == to)
        return;
    if (!backwards && from < to)
    {
        for (int32_t i = 0; i < count && events[size_t(i)].time <= to; ++i)
            if (events[size_t(i)].time > from)
                visit(i);
    }
    else if (!backwards)
    {
        for (int32_t i = 0; i < count; ++i)
            if (events[size_t(i)].time > from)
                visit(i);
        for (int32_t i = 0; i < count; ++i)
            if (events[size_t(i)].time < to)
                visit(i);
    }
    else if (to < from)
    {
        for (int32_t i = count - 1; i >= 0; --i)
        {
            const float time = events[size_t(i)].time;
            if (time >= to && time < from)
                visit(i);
            if (time <= to)
                break;
        }
    }
    else
    {
        for (int32_t i = count - 1; i >= 0; --i)
            if (events[size_t(i)].time < from)
                visit(i);
        for (int32_t i = count - 1; i >= 0; --i)
            if (events[size_t(i)].time > to)
                visit(i);
    }
}

// Registers Motion and the clip.
void RegisterAnimationClipClasses(ClassRegistry& registry);
