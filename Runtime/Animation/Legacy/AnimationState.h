#pragma once
// AnimationState: the playback record of one clip inside a legacy Animation component (or a
// queued clone of one). It advances the clip's time by its wrap mode and speed, fires the events
// the time passes, runs its weight fade and says when it stopped. Not an engine object and not
// stored. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class AnimationClip;
namespace Kolvi
{
class Component;
}

enum AnimationWrapMode : int32_t
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8,
};

enum AnimationBlendMode : int32_t
{
    kBlendModeBlend = 0,
    kBlendModeAdditive = 1,
};

// The time manager's current time (the fixed-step time inside a fixed step), else the engine's
// clocks'.
double CurrentAnimationTime();

// The clip time t wrapped into [start, stop] by the mode; a clip without length wraps to its
// start in Loop and PingPong.
float WrapTime(float start, float stop, int32_t wrapMode, float t);

class AnimationState
{
public:
    static constexpr float kStopWeight = 0.0001001f;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double globalTime);
    // A queued clone of source: its name with " - Queued Clone", clip, wrap mode, layer and curves.
    void InitAsClone(const AnimationState& source, double globalTime);

    void SetWrapMode(int32_t mode);
    void SetTime(float t);
    void SetSpeed(float s);
    void SetEnabled(bool enabled);
    void Stop();
    void FadeTo(bool stopWhenFaded, float target, float length);
    void SetWeightImmediate(bool stopWhenFaded, float weight);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    void SetWeight(float weight) { m_Weight = weight; }
    void SetLayer(int32_t layer);
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    void SetAutoCleanup() { m_AutoCleanup = true; }
    void MarkForRemoval() { m_MarkedForRemoval = true; }
    // A layer synchronisation's speed; the user's speed stays.
    void SetSyncedSpeed(float s) { m_SyncedSpeed = s; }

    // Advances by the global time since the last update; true when the state stopped in it.
    bool UpdateAnimationState(Kolvi::Component& component, double globalTime);

    // The last sample of a state that stopped: at the time where it stopped, with a weight just
    // above nothing.
    void BeginFinalPoseSample();
    void EndFinalPoseSample();

    // The component's curve for each bound target of this state, or null.
    void AllocateCurves(size_t count);
    void ReleaseCurves() { m_Curves.clear(); }
    void ShareCurves(const AnimationState& source) { m_Curves = source.m_Curves; }
    std::vector<void*>& GetCurves() { return m_Curves; }
    void* GetCurve(size_t index) const { return index < m_Curves.size() ? m_Curves[index] : nullptr; }

    // Mixing transforms by instance identifier; an empty set animates everything.
    void AddMixingTransform(int32_t transformInstanceID, bool recursive);
    bool ShouldMixTransform(const class Transform& transform) const;

    // The clip's range and events again (clip given), or the clip is gone (null).
    void OnClipChanged(AnimationClip* clip);
    // Taken out of the clip's state list.
    void UnlinkFromClip() { m_ClipLink.Unlink(); }
    ListNode<AnimationState>& GetClipLink() { return m_ClipLink; }

    // The script object scripts hold for this state (made by the script bindings on first use), kept
    // by a strong handle; 0 for none. The hook runs when a state with one goes, so the script side
    // stops reaching it.
    using ScriptReleaseHook = void (*)(AnimationState& state);
    static void SetScriptReleaseHook(ScriptReleaseHook hook);
    ScriptingGCHandle GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(ScriptingGCHandle handle) { m_ScriptHandle = handle; }

    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetWeight() const { return m_Weight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetWrappedTime() const { return m_WrappedTime; }
    double GetTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    float GetStopTime() const { return m_StopTime; }
    float GetClipStart() const { return m_ClipStart; }
    float GetLength() const { return m_ClipStop; }
    int32_t GetLayer() const { return m_Layer; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    int32_t GetEventCursor() const { return m_EventCursor; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsFading() const { return m_Fading; }
    bool IsClone() const { return m_IsClone; }
    bool IsAutoCleanup() const { return m_AutoCleanup; }
    bool IsMarkedForRemoval() const { return m_MarkedForRemoval; }
    bool ClipHasEvents() const { return m_ClipHasEvents; }
    // Collected and cleared by the component every update: bit 0 rebind, bit 1 sort.
    int32_t TakeDirtyMask()
    {
        const int32_t mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }

private:
    enum CursorState : uint8_t
    {
        kCursorValid,
        kCursorSearchNeeded,
        kCursorNoneAhead,
        kCursorPausedAtEvent,
    };
    // The unwrapped time at an event of a run: base + sign × (event time − anchor).
    struct EventTimeBase
    {
        double base;
        float anchor;
        float sign;
    };

    float Wrap(float t) const { return WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, t); }
    void UpdateStopTime();
    void ReadClip(AnimationClip* clip);
    // True when a handler interrupted the run.
    bool FireEvents(bool forward, Kolvi::Component& component, float end, const EventTimeBase& timeBase);
    int32_t PassOf(double time) const;
    EventTimeBase PingPongBase(int32_t pass) const;
    bool UpdateFading(float dt);
    bool ApplyFade(bool immediate, float dt);
    size_t EventCount() const;

    std::vector<void*> m_Curves;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_SyncedSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    bool m_Fading = false;
    bool m_Enabled = false;
    bool m_StopWhenFaded = false;
    bool m_AutoCleanup = false;
    bool m_EndFadeStarted = false;
    bool m_MarkedForRemoval = false;
    bool m_ClipHasEvents = false;
    bool m_IsClone = false;
    CursorState m_CursorState = kCursorSearchNeeded;
    int32_t m_EventCursor = -1;
    int32_t m_DirtyMask = 3;
    ScriptingGCHandle m_ScriptHandle = 0;
    int32_t m_WrapMode = kWrapDefault;
    int32_t m_BlendMode = kBlendModeBlend;
    float m_FadeSpeed = 0;
    float m_SavedStopTime = 0;
    float m_SavedWeight = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 0;
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipLink{this};
    std::string m_Name;
    std::string m_ParentName;
    struct MixingTransform
    {
        int32_t instanceID;
        bool recursive;
    };
    std::vector<MixingTransform> m_MixingTransforms;
};

// The clip's callback after a load or change (clip given) and before its destruction (null):
// every state of the list rereads the clip or forgets it; a destroyed clip's list is emptied.
void OnAnimationClipChanged(AnimationClip* clip, ListNode<AnimationState>& states);
