/*
 * Advances one clip's playback for its component: time, events, then weight. UpdateAnimationState
 * turns global time into a step, wraps it by the wrap mode, fires the events it crosses and ends
 * with the fade, returning true when a fade stopped the state. Two times run side by side, m_Time
 * unwrapped and m_WrappedTime inside the clip, and the event cursor is tied to the second. A
 * setter that moves time or turns the direction asks for a new cursor search, which is also how
 * FireEvents notices that a handler interfered. Clip changes arrive through the list of states
 * that the clip keeps.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <atomic>

#include <cmath>
#include <limits>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Events/FireAnimationEvent.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

int32_t SignOf(float value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Needs a length above zero. The floor carries times before the start into the clip too: with
// start 1 and length 2, time 0.5 gives x = -0.5, floor -1 and so 2.5.
double WrapLoop(double start, double length, double t)
{
    const double x = t - start;
    return start + (x - length * std::floor(x / length));
}
} // namespace

double CurrentAnimationTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetCurTime() : GetTimeClocks().GetCurTime();
}

// Once and clamp-forever stop at the ends, loop and ping-pong fold back, and any other mode passes
// the time through. On a clip from 0 to 2 a loop maps the stop itself to 0, while ping-pong maps
// it to 2.
float WrapTime(float start, float stop, int32_t wrapMode, float t)
{
    const bool wraps = wrapMode == kWrapLoop || wrapMode == kWrapPingPong;
    const bool clamps = wrapMode == kWrapOnce || wrapMode == kWrapClampForever;
    if (t >= stop)
    {
        if (clamps)
            return stop;
        if (!wraps)
            return t;
    }
    else if (t < start)
    {
        if (clamps)
            return start;
        if (!wraps)
            return t;
    }
    else
        return t;
    const float length = stop - start;
    // A clip without length would wrap by a division by zero into NaN.
    if (!(length > 0))
        return start;
    const float x = t - start;
    if (wrapMode == kWrapLoop)
        return start + (x - length * std::floor(x / length));
    // Distance from the turning point within a double-length period. For a clip from 0 to 2 and t
    // = 3, y is 3 - 0 - 2 = 1, so the result is 2 - 1 = 1, on the way back.
    const float y = x - 2 * length * std::floor(x / (2 * length)) - length;
    return start + (length - std::fabs(y));
}

AnimationState::AnimationState() = default;

namespace legacyanimationstate
{
std::atomic<AnimationState::ScriptReleaseHook> g_ScriptReleaseHook{nullptr};
} // namespace legacyanimationstate

void AnimationState::SetScriptReleaseHook(ScriptReleaseHook hook)
{
    legacyanimationstate::g_ScriptReleaseHook.store(hook, std::memory_order_release);
}

AnimationState::~AnimationState()
{
    // The hook gets the state while all its members are still alive, and only when a script handle
    // was set.
    if (m_ScriptHandle != 0)
        if (ScriptReleaseHook hook = legacyanimationstate::g_ScriptReleaseHook.load(std::memory_order_acquire))
            hook(*this);
    m_ClipLink.Unlink();
}

void AnimationState::ReadClip(AnimationClip* clip)
{
    // Without a clip the last range stays in place, so the times keep wrapping over it, and no
    // event fires.
    m_Clip = clip;
    m_ClipHasEvents = false;
    if (!clip)
        return;
    const std::pair<float, float> range = clip->GetRange();
    m_ClipStart = range.first;
    m_ClipStop = range.second;
    m_ClipHasEvents = !clip->m_Events.empty();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone,
                          double globalTime)
{
    m_IsClone = isClone;
    // The range must be read before SetWrapMode below, which wraps the time and derives the stop
    // time from it.
    ReadClip(clip);
    if (clip && !m_ClipLink.IsLinked())
        m_ClipLink.InsertBefore(clip->GetLegacyStates());
    m_Name = name;
    m_FadeOutLength = 0;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_Time = 0;
    m_BlendMode = kBlendModeBlend;
    m_Layer = 0;
    m_EventCursor = -1;
    m_LastGlobalTime = globalTime;
    m_Speed = 1;
    m_SyncedSpeed = 1;
    m_Fading = m_Enabled = m_StopWhenFaded = m_AutoCleanup = m_EndFadeStarted = m_MarkedForRemoval = false;
    m_CursorState = kCursorSearchNeeded;
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = Wrap(0);
    m_DirtyMask = 3;
}

void AnimationState::InitAsClone(const AnimationState& source, double globalTime)
{
    Init(source.m_Name + " - Queued Clone", source.m_Clip, source.m_WrapMode, true, globalTime);
    m_ParentName = source.m_Name;
    m_Layer = source.m_Layer;
    ShareCurves(source);
    // Has to come last: Init raises both dirty bits, and the clone takes its curves and layer from
    // the source instead.
    m_DirtyMask = 0;
}

// Must follow each change of speed, wrap mode or range. A clip from 0 to 2 that ends has stop time
// 2 when played forward and 0 when played backward; the other modes get an infinity they never
// reach.
void AnimationState::UpdateStopTime()
{
    const bool ends = m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce;
    if (m_Speed >= 0)
        m_StopTime = ends ? m_ClipStop : kInfinity;
    else
        m_StopTime = ends ? m_ClipStart : -kInfinity;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = Wrap(float(m_Time));
    UpdateStopTime();
}

void AnimationState::SetTime(float t)
{
    m_Time = t;
    m_WrappedTime = Wrap(t);
    m_CursorState = kCursorSearchNeeded;
}

void AnimationState::SetLayer(int32_t layer)
{
    if (layer != m_Layer)
        m_DirtyMask |= 2;
    m_Layer = layer;
}

// Index of the clip-length pass that holds an unwrapped time, 0 for a clip without length. The
// cast cuts toward zero, so negative quotients are shifted down first: with length 2, time 3 is
// pass 1, and time -0.5 gives -0.25, which becomes pass -1 and not 0.
int32_t AnimationState::PassOf(double time) const
{
    const double length = double(m_ClipStop) - m_ClipStart;
    if (!(length > 0))
        return 0;
    float q = float((time - m_ClipStart) / length);
    if (q < 0)
        q -= 0.99999994f;
    return int32_t(q);
}

// Gives FireEvents the way back from an event's clip time to unwrapped time. On a clip from 0 to
// 2, pass 1 has base 2, anchor 2 and sign -1, so an event at 0.25 lies at 2 - (0.25 - 2) = 3.75.
AnimationState::EventTimeBase AnimationState::PingPongBase(int32_t pass) const
{
    const double passStart = double(m_ClipStart) + double(pass) * (double(m_ClipStop) - m_ClipStart);
    // Even passes run the clip forward from its start, odd ones backward from its stop.
    if (pass % 2 == 0)
        return {passStart, m_ClipStart, 1.0f};
    return {passStart, m_ClipStop, -1.0f};
}

void AnimationState::SetSpeed(float s)
{
    if (m_CursorState != kCursorPausedAtEvent)
    {
        // Zero is a sign of its own, so pausing also asks for a search; FireEvents relies on this
        // to see a handler that paused the state.
        if (SignOf(m_Speed) != SignOf(s))
            m_CursorState = kCursorSearchNeeded;
    }
    else if (s != 0)
    {
        // The state stands on an event that has already fired, so the cursor steps off it in the
        // direction the clip will run. On odd ping-pong passes that is opposite to the speed.
        int32_t direction = s > 0 ? 1 : -1;
        if (m_WrapMode == kWrapPingPong && PassOf(m_Time) % 2 != 0)
            direction = -direction;
        m_CursorState = kCursorValid;
        m_EventCursor += direction <= 0 ? -1 : 1;
    }
    m_Speed = m_SyncedSpeed = s;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock, or the first update would count the whole disabled time as one step.
    if (enabled && !m_Enabled)
        m_LastGlobalTime = CurrentAnimationTime();
    m_Enabled = enabled;
}

void AnimationState::Stop()
{
    // Tested before the flags are cleared: only a state that was running gets marked, and the mark
    // alone does not delete it.
    if (m_Enabled && m_AutoCleanup)
        m_MarkedForRemoval = true;
    m_Enabled = m_Fading = m_StopWhenFaded = false;
    m_Time = 0;
    m_WrappedTime = Wrap(0);
    m_CursorState = kCursorSearchNeeded;
}

void AnimationState::FadeTo(bool stopWhenFaded, float target, float length)
{
    // Weight per second: from 0 to 1 over 0.5 seconds gives 2. A length of a millisecond or less
    // gets a rate so steep that an ordinary step completes the fade.
    const float rate = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A quicker fade already heading for the same target keeps its speed, so asking again with a
    // longer length does not slow it down.
    const bool fasterRunning = m_Fading && std::fabs(m_TargetWeight - target) < 1e-4f &&
                               std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!fasterRunning)
        m_FadeSpeed = rate;
    // With the weight already at its target the rate is 0 and ApplyFade would never see it passed,
    // so a state due to stop would run on. The large positive speed overshoots and completes.
    if (std::fabs(m_FadeSpeed) <= 1e-4f)
        m_FadeSpeed = 100000.0f;
    m_TargetWeight = target;
    m_Fading = true;
    m_StopWhenFaded = stopWhenFaded;
    m_EndFadeStarted = false;
}

void AnimationState::SetWeightImmediate(bool stopWhenFaded, float weight)
{
    m_Weight = weight;
    m_Fading = false;
    m_EndFadeStarted = false;
    m_StopWhenFaded = stopWhenFaded;
}

size_t AnimationState::EventCount() const
{
    return m_Clip ? m_Clip->m_Events.size() : 0;
}

// Fires the events from the cursor up to and including end. True means a handler changed the
// playback, so the caller must not go on to a second leg; false means this leg ran out. The time
// base places the state in unwrapped time if it has to stay on an event.
bool AnimationState::FireEvents(bool forward, Kolvi::Component& component, float end, const EventTimeBase& timeBase)
{
    if (!m_Clip)
        return false;
    if (m_CursorState == kCursorSearchNeeded)
    {
        const std::vector<AnimationEvent>& events = m_Clip->m_Events;
        const int32_t count = int32_t(events.size());
        int32_t found = -1;
        if (forward)
        {
            // Inclusive, so an event exactly at the current time still fires, such as one at 0
            // when play begins there.
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        // Nothing ahead: the cursor stands past the end, so nothing fires until a wrap or a new
        // search sets it.
        m_EventCursor = found >= 0 ? found : (forward ? count : -1);
        m_CursorState = found >= 0 ? kCursorValid : kCursorNoneAhead;
    }
    if (m_EventCursor < 0)
        return false;

    const float speedBefore = m_SyncedSpeed;
    const float wrappedBefore = m_WrappedTime;
    const int32_t step = forward ? 1 : -1;
    // The clip and the count are read again each round because a handler may have changed either.
    while (m_Clip && size_t(m_EventCursor) < EventCount())
    {
        // A copy: the handler may change the clip's list.
        AnimationEvent event = m_Clip->m_Events[size_t(m_EventCursor)];
        if (forward ? event.time > end : event.time < end)
            return false;
        FireAnimationEvent(event, component, nullptr, nullptr, nullptr);
        if (m_CursorState == kCursorSearchNeeded)
        {
            // Same direction or a moved time means the handler set the time or stopped the state;
            // its values stand and the next update searches from there.
            if (SignOf(m_SyncedSpeed) == SignOf(speedBefore) || m_WrappedTime != wrappedBefore)
                return true;
            // Paused or reversed without moving: the state stays on the event.
            m_WrappedTime = event.time;
            m_Time = timeBase.base + double(timeBase.sign) * (double(event.time) - timeBase.anchor);
            if (m_SyncedSpeed == 0)
                m_CursorState = kCursorPausedAtEvent;
            else
            {
                // The direction is reversed here, so the cursor goes to the event behind: moving
                // forward on event 2, it becomes 1 and event 2 does not fire again.
                m_EventCursor -= step;
                m_CursorState = kCursorValid;
            }
            return true;
        }
        m_EventCursor += step;
        if (m_EventCursor < 0)
            return false;
    }
    return false;
}

bool AnimationState::UpdateAnimationState(Kolvi::Component& component, double globalTime)
{
    // Subtracted as doubles before narrowing, so small steps survive a large global time.
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float step = m_SyncedSpeed * dt;
    // A paused state skips time and events but still fades below.
    if (step != 0)
    {
        const double oldTime = m_Time;
        m_Time += step;
        const float w0 = m_WrappedTime;
        const float candidate = w0 + step;
        const double T = m_Time;
        const bool forward = m_SyncedSpeed >= 0;
        const bool events = m_ClipHasEvents && m_Clip;
        const double start = m_ClipStart;
        const double stop = m_ClipStop;
        const double length = stop - start;
        float w = candidate;
        const EventTimeBase plain{0.0, 0.0f, 1.0f};
        switch (m_WrapMode)
        {
            case kWrapDefault:
                if (events)
                    FireEvents(forward, component, candidate, plain);
                break;
            case kWrapOnce:
            case kWrapClampForever:
                // Only the wrapped time is held at the ends. m_Time runs on past them, and
                // UpdateFading needs that excess to end a play-once state.
                w = float(T < start ? start : (T > stop ? stop : T));
                if (events)
                    FireEvents(forward, component, float(T), plain);
                break;
            case kWrapLoop:
            {
                // The unwrapped time at which the loop holding the old time began.
                const double loopBegin = oldTime - (double(w0) - start);
                if (candidate >= m_ClipStop || candidate < m_ClipStart)
                {
                    w = length > 0 ? float(WrapLoop(start, length, T)) : m_ClipStart;
                    const bool wrappedForward = candidate >= m_ClipStop;
                    if (events &&
                        !FireEvents(wrappedForward, component, wrappedForward ? m_ClipStop : m_ClipStart,
                                    {loopBegin, m_ClipStart, 1.0f}))
                    {
                        m_EventCursor = wrappedForward ? 0 : int32_t(EventCount()) - 1;
                        m_CursorState = kCursorValid;
                        FireEvents(wrappedForward, component, w,
                                   {loopBegin + (wrappedForward ? length : -length), m_ClipStart, 1.0f});
                    }
                }
                else if (events)
                    FireEvents(forward, component, candidate, {loopBegin, m_ClipStart, 1.0f});
                break;
            }
            case kWrapPingPong:
            {
                w = WrapTime(m_ClipStart, m_ClipStop, kWrapPingPong, float(T));
                if (!events)
                    break;
                const int32_t p0 = PassOf(oldTime);
                const int32_t p1 = PassOf(T);
                // Odd passes run against the speed, so forward play on pass 1 moves backward
                // through the clip.
                const bool clipForward = forward != (p1 % 2 != 0);
                if (p0 == p1)
                    FireEvents(clipForward, component, w, PingPongBase(p1));
                else if (clipForward)
                {
                    // Turned at the clip start.
                    if (!FireEvents(false, component, m_ClipStart, PingPongBase(p0)))
                    {
                        const std::vector<AnimationEvent>& list = m_Clip->m_Events;
                        // An event exactly at the clip start has fired on the way in, so the way
                        // out begins behind it.
                        m_EventCursor = !list.empty() && list.front().time == m_ClipStart ? 1 : 0;
                        m_CursorState = kCursorValid;
                        FireEvents(true, component, w, PingPongBase(p1));
                    }
                }
                else if (!FireEvents(true, component, m_ClipStop, PingPongBase(p0)))
                {
                    // Turned at the clip stop.
                    const std::vector<AnimationEvent>& list = m_Clip->m_Events;
                    const int32_t count = int32_t(list.size());
                    m_EventCursor = count > 0 && list.back().time == m_ClipStop ? count - 2 : count - 1;
                    m_CursorState = kCursorValid;
                    FireEvents(false, component, w, PingPongBase(p1));
                }
                break;
            }
            default: KV_LOG_ERROR("Unknown wrapMode"); break;
        }
        // A handler or FireEvents may have moved the wrapped time meanwhile; that value wins over
        // the one computed here.
        if (m_WrappedTime == w0)
            m_WrappedTime = w;
    }
    return UpdateFading(dt);
}

bool AnimationState::UpdateFading(float dt)
{
    bool result = false;
    if ((m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce) && !m_EndFadeStarted)
    {
        // How far the time is inside the closing fade. With stop time 2, fade-out 0.3 and time 1.8
        // it is 1.8 - 1.7 = 0.1; backward play measures from the clip start in the same way.
        const float over = m_Speed >= 0 ? float(m_Time - (double(m_StopTime) - m_FadeOutLength))
                                        : float((double(m_StopTime) + m_FadeOutLength) - m_Time);
        if (over > 0)
        {
            FadeTo(true, 0, m_FadeOutLength);
            // Set after FadeTo, which clears it. Without it each later update would start the end
            // fade anew.
            m_EndFadeStarted = true;
            result = ApplyFade(m_FadeOutLength == 0, over);
        }
    }
    if (m_Fading)
        result = ApplyFade(false, dt);
    return result;
}

bool AnimationState::ApplyFade(bool immediate, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    // The sign of the speed tells which side counts as past the target. Weight 0.9 at speed 2 for
    // 0.1 seconds reaches 1.1, passes 1 and is set to exactly 1.
    const bool complete = immediate || (m_FadeSpeed > 0 && m_Weight > m_TargetWeight) ||
                          (m_FadeSpeed <= 0 && m_Weight < m_TargetWeight);
    if (!complete)
        return false;
    m_Weight = m_TargetWeight;
    m_Fading = false;
    m_EndFadeStarted = false;
    if (!m_StopWhenFaded)
        return false;
    // Stop rewinds the time, so the place where the fade ended is kept first for
    // BeginFinalPoseSample.
    m_SavedStopTime = m_WrappedTime;
    Stop();
    return true;
}

// Puts a stopped state back at its saved end time, enabled and with the stop weight, so that its
// last pose can be sampled. EndFinalPoseSample must follow: the same swap brings the rewound time
// back.
void AnimationState::BeginFinalPoseSample()
{
    std::swap(m_WrappedTime, m_SavedStopTime);
    m_SavedWeight = m_Weight;
    m_Weight = kStopWeight;
    m_Enabled = true;
}

void AnimationState::EndFinalPoseSample()
{
    std::swap(m_WrappedTime, m_SavedStopTime);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

void AnimationState::AllocateCurves(size_t count)
{
    m_Curves.assign(count, nullptr);
}

void AnimationState::AddMixingTransform(int32_t transformInstanceID, bool recursive)
{
    // A transform is listed once; adding it again only replaces its recursive flag.
    for (MixingTransform& entry : m_MixingTransforms)
        if (entry.instanceID == transformInstanceID)
        {
            entry.recursive = recursive;
            m_DirtyMask |= 1;
            return;
        }
    m_MixingTransforms.push_back({transformInstanceID, recursive});
    m_DirtyMask |= 1;
}

// An empty list means that the clip drives every transform. Otherwise the transform must be listed
// itself or lie below a recursive entry.
bool AnimationState::ShouldMixTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const MixingTransform& entry : m_MixingTransforms)
    {
        if (entry.instanceID == transform.GetInstanceID())
            return true;
        if (!entry.recursive)
            continue;
        // Entries hold instance IDs and not pointers, so one whose transform cannot be found is
        // skipped.
        const Object* object = LookUpLiveObject(entry.instanceID);
        const Transform* mixing = object && IsTransformClassID(object->GetClassID())
                                      ? static_cast<const Transform*>(object)
                                      : nullptr;
        if (mixing && transform.IsChildOf(*mixing))
            return true;
    }
    return false;
}

// Time, weight and fade carry on; only the range, the stop time and the rebind bit follow the new
// clip.
void AnimationState::OnClipChanged(AnimationClip* clip)
{
    ReadClip(clip);
    UpdateStopTime();
    m_DirtyMask |= 1;
}

void OnAnimationClipChanged(AnimationClip* clip, ListNode<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.GetNext(); node != &states; node = node->GetNext())
        node->GetOwner()->OnClipChanged(clip);
    if (clip)
        return;
    // With a null clip the states have already dropped their pointer, and now leave the list so
    // that none stays linked to its head. Unlinking waits until the walk above is done, since that
    // walk follows the same links.
    while (states.IsLinked())
        states.GetNext()->Unlink();
}
