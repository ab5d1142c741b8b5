/*
 * Runs tweens from creation to removal. The shortcuts at the end make a tween and hand it to
 * `TweenManager`, whose list is shared by the whole kit, and making the first one also makes the
 * hidden host that steps the list. A step goes through `Tween::Step`, which handles delay,
 * callbacks and direction, then `ApplyPosition`, which turns elapsed time into a loop and an eased
 * progress, and then the subclass's `ApplyProgress`, which writes the value. Start values are read
 * at the first write, not at creation, so settings that shape them must be made before that. A
 * sequence drives its children itself and the manager passes them over.
 */
#include "Host/Tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/Core/Services.h"

namespace Tweening
{
using KolviEngine::Vector3;

KV_REFLECT(Tween, kTweenNamespace, "Tween", kTweenAssembly)
{
    // The kit's classes list their `Ref` fields here and leave plain numbers and flags out; a new
    // `Ref` field should follow the same pattern.
    KV_F(m_OnStart).Private();
    KV_F(m_OnComplete).Private();
    KV_F(m_OnUpdate).Private();
}

KV_REFLECT(Tweener, kTweenNamespace, "Tweener", kTweenAssembly)
{
    KV_F(m_Target).Private();
}

KV_REFLECT(PathTweener, kTweenNamespace, "PathTweener", kTweenAssembly)
{
    KV_F(m_Target).Private();
}

KV_REFLECT(ShakeTweener, kTweenNamespace, "ShakeTweener", kTweenAssembly)
{
    KV_F(m_Target).Private();
}

KV_REFLECT(FloatTweener, kTweenNamespace, "FloatTweener", kTweenAssembly)
{
    KV_F(m_Owner).Private();
}

KV_REFLECT(Sequence, kTweenNamespace, "Sequence", kTweenAssembly)
{
    // The children are a vector of references, not a single `Ref` field, so they are registered
    // through `Trace`.
    b.Trace(&Sequence::m_Children);
}

KV_REFLECT(TweenHost, kTweenNamespace, "TweenHost", kTweenAssembly)
{
    KV_M(Update);
}

namespace
{
// Holds the free tweens, and for a short while also those just moved into a sequence, until the
// next step drops them. As a function-local static it is built on first use, whatever the order in
// which other statics are set up.
sr::Vector<sr::Ref<Tween>>& Active()
{
    static sr::Vector<sr::Ref<Tween>> tweens;
    return tweens;
}

// Set while the manager steps: a kill of everything from a callback then leaves the list to the
// step's own clean-up.
bool g_Updating = false;

sr::StaticRef<TweenHost>& Host()
{
    static sr::StaticRef<TweenHost> host;
    return host;
}

// The end angles moved by whole turns so that each axis turns at most half a turn.
Vector3 ShortWay(const Vector3& from, const Vector3& to)
{
    // The remainder lies in [-180, 180], so the result is the same facing as `b` at the nearest
    // turn to `a`. From 350 to 10 the difference is -340, the remainder 20 and the end 370: a turn
    // of 20 degrees forward, not 340 back.
    const auto near = [](float a, float b) { return a + std::remainder(b - a, 360.0f); };
    return {near(from.x, to.x), near(from.y, to.y), near(from.z, to.z)};
}
} // namespace

// --- Tween ---------------------------------------------------------------------------------

Tween* Tween::SetEase(Ease ease)
{
    m_Ease = ease;
    return this;
}

Tween* Tween::SetDelay(float seconds)
{
    m_Delay = std::max(0.0f, seconds);
    return this;
}

Tween* Tween::SetLoops(int32_t loops, LoopType type)
{
    m_Loops = loops < -1 ? -1 : loops == 0 ? 1 : loops;
    m_LoopType = type;
    return this;
}

Tween* Tween::SetRelative(bool relative)
{
    m_Relative = relative;
    return this;
}

Tween* Tween::SetAutoKill(bool autoKill)
{
    m_AutoKill = autoKill;
    return this;
}

Tween* Tween::OnStart(sr::Ref<TweenCallback> callback)
{
    m_OnStart = std::move(callback);
    return this;
}

Tween* Tween::OnComplete(sr::Ref<TweenCallback> callback)
{
    m_OnComplete = std::move(callback);
    return this;
}

Tween* Tween::OnUpdate(sr::Ref<TweenCallback> callback)
{
    m_OnUpdate = std::move(callback);
    return this;
}

void Tween::RaiseUpdate()
{
    if (m_OnUpdate)
        m_OnUpdate->Invoke();
}

bool Tween::Animates(const KolviEngine::Transform*) const
{
    return false;
}

// Infinity stands for endless, and other code relies on it: the clamp in `ApplyPosition` then has
// no upper bound, `Step` never reaches the total, and `Kill` sees that there is no end to jump to.
float Tween::Duration(bool withLoops) const
{
    if (!withLoops)
        return m_Duration;
    return m_Loops < 0 ? std::numeric_limits<float>::infinity() : m_Duration * static_cast<float>(m_Loops);
}

void Tween::PlayForward()
{
    m_Backwards = false;
    Play();
}

// Runs back from the present position, so a tween still at 0 has nothing to play and stops at its
// next step.
void Tween::PlayBackwards()
{
    m_Backwards = true;
    Play();
}

// The start value is applied at once, before the delay runs again. Captured start and end values
// are kept, so a replay covers the same range even if the target has moved since. `m_Started` is
// kept too, so `OnStart` does not run a second time.
void Tween::Restart()
{
    if (m_Killed)
        return;
    m_Backwards = false;
    m_Complete = false;
    m_DelayElapsed = 0;
    ApplyPosition(0);
    m_Playing = true;
}

void Tween::Kill(bool complete)
{
    if (m_Killed)
        return;
    // An endless tween has no end to jump to, and a completed one has already reported it; both
    // are just marked killed below, without a callback.
    if (complete && !m_Complete && Duration(true) < std::numeric_limits<float>::infinity())
    {
        ApplyPosition(Duration(true));
        // The flags are set before the callback runs, so a `Kill` or `Restart` of this tween from
        // inside it returns at once.
        m_Killed = true;
        m_Playing = false;
        m_Complete = true;
        if (m_OnComplete)
            m_OnComplete->Invoke();
        return;
    }
    m_Killed = true;
    m_Playing = false;
}

void Tween::Goto(float position)
{
    if (!m_Killed)
        ApplyPosition(position);
}

// Splits the time into whole loops and a rest, then eases the rest. With a duration of 2 and 3
// loops, position 5 gives loop 2 and rest 1, so t is 0.5.
void Tween::ApplyPosition(float position)
{
    const float total = Duration(true);
    m_Position = std::clamp(position, 0.0f, total);
    // Without a length there is nothing to divide by, so the end of the ease is applied directly.
    if (m_Duration <= 0)
    {
        ApplyProgress(Evaluate(m_Ease, 1), std::max(0, m_Loops - 1));
        return;
    }
    int32_t loop = static_cast<int32_t>(m_Position / m_Duration);
    float loopTime = m_Position - static_cast<float>(loop) * m_Duration;
    // The very end belongs to the last loop, not to a new one. With duration 2 and 3 loops,
    // position 6 divides to loop 3 with rest 0, which would show the start value; it becomes loop
    // 2 at its full time.
    if (m_Loops > 0 && loop >= m_Loops)
    {
        loop = m_Loops - 1;
        loopTime = m_Duration;
    }
    float t = loopTime / m_Duration;
    // Odd loops run back, so an even count ends where the tween began: with 2 loops the last one
    // is loop 1 and its t of 1 becomes 0.
    if (m_LoopType == LoopType::Yoyo && loop % 2 == 1)
        t = 1 - t;
    // Only an incremental tween passes on its finished loops, so that each loop goes on from where
    // the last one ended.
    ApplyProgress(Evaluate(m_Ease, t), m_LoopType == LoopType::Incremental ? loop : 0);
}

void Tween::ApplySpanTime(float spanTime)
{
    // Before its first start a child waits out its delay untouched. Once started, a time inside
    // the delay gives a negative position, which is clamped to 0, so a sequence running back
    // returns the child to its start value.
    if (spanTime < m_Delay && !m_Started)
        return;
    m_Started = true;
    ApplyPosition(spanTime - m_Delay);
    RaiseUpdate();
}

// The order matters: target check, pause, delay, `OnStart`, value, `OnUpdate`, completion.
void Tween::Step(float seconds)
{
    if (m_Killed)
        return;
    // Checked before the pause, so a paused tween whose target is gone is killed as well and does
    // not stay in the manager's list.
    if (!TargetAlive())
    {
        Kill();
        return;
    }
    if (!m_Playing)
        return;
    float delta = seconds * m_TimeScale;
    // The delay runs on the tween's own time scale and is skipped when playing backwards.
    if (!m_Backwards && m_DelayElapsed < m_Delay)
    {
        m_DelayElapsed += delta;
        if (m_DelayElapsed < m_Delay)
            return;
        // Time beyond the delay is not lost. With a delay of 0.5 and steps of 0.2, the third step
        // brings the wait to 0.6 and 0.1 goes to the animation.
        delta = m_DelayElapsed - m_Delay;
    }
    if (!m_Started)
    {
        m_Started = true;
        if (m_OnStart)
            m_OnStart->Invoke();
        // The callback may have killed the tween; then no value is captured or written.
        if (m_Killed)
            return;
    }
    const float total = Duration(true);
    if (m_Backwards)
    {
        ApplyPosition(m_Position - delta);
        RaiseUpdate();
        // Reaching the start only stops the tween. It neither completes nor is killed, so
        // `PlayForward` can run it again.
        if (m_Position <= 0)
            m_Playing = false;
        return;
    }
    ApplyPosition(m_Position + delta);
    RaiseUpdate();
    if (m_Position >= total)
        Finish();
}

void Tween::Finish()
{
    m_Playing = false;
    m_Complete = true;
    if (m_OnComplete)
        m_OnComplete->Invoke();
    // Comes after the callback, so the tween still counts as active while the callback runs. With
    // auto-kill off it stays in the manager's list, stopped, until something kills it, and can be
    // replayed.
    if (m_AutoKill)
        m_Killed = true;
}

// --- Tweener -------------------------------------------------------------------------------

Tweener::Tweener(KolviEngine::Transform* target, Property property, const Vector3& end, float duration,
                 RotateMode rotateMode)
    : Tween(duration), m_Target(target), m_Property(property), m_RotateMode(rotateMode), m_EndValue(end)
{
}

FloatTweener::FloatTweener(KolviEngine::Object* owner, Getter getter, Setter setter, float end, float duration)
    : Tween(duration), m_Owner(owner), m_HasOwner(owner != nullptr), m_Getter(std::move(getter)), m_Setter(std::move(setter)),
      m_End(end)
{
}

bool FloatTweener::Animates(const KolviEngine::Transform* target) const
{
    // `m_HasOwner` keeps a null target from matching a tween that was made without an owner, whose
    // reference is null as well.
    return m_HasOwner && static_cast<const KolviEngine::Object*>(target) == m_Owner.Get();
}

bool FloatTweener::TargetAlive() const
{
    // A tween without an owner has nothing that can be destroyed, so it counts as alive; the flag
    // tells that case from an owner that is gone.
    return !m_HasOwner || KolviEngine::Object::IsTruthy(m_Owner.Get());
}

void FloatTweener::ApplyProgress(float progress, int32_t completedLoops)
{
    if (!TargetAlive())
        return;
    if (!m_Captured)
    {
        m_Captured = true;
        m_From = m_Getter();
        m_To = IsRelative() ? m_From + m_End : m_End;
    }
    // Finished loops add whole ranges. From 2 to 7, one finished loop and progress 0.5 give 2 + 5
    // * 1.5 = 9.5. Eases that leave [0, 1] carry the value past its ends in the same way.
    m_Setter(m_From + (m_To - m_From) * (static_cast<float>(completedLoops) + progress));
}

bool Tweener::TargetAlive() const
{
    return KolviEngine::Object::IsTruthy(m_Target.Get());
}

Vector3 Tweener::Read() const
{
    switch (m_Property)
    {
    case Property::LocalScale: return m_Target->get_localScale();
    case Property::LocalRotation: return m_Target->get_localEulerAngles();
    case Property::Position: return m_Target->get_position();
    // Serves the whole local position and the single axes alike: an axis tween also needs the
    // other two as its start.
    default: return m_Target->get_localPosition();
    }
}

void Tweener::Write(const Vector3& value)
{
    switch (m_Property)
    {
    case Property::LocalScale: m_Target->set_localScale(value); return;
    case Property::LocalRotation: m_Target->set_localEulerAngles(value); return;
    case Property::LocalPosition: m_Target->set_localPosition(value); return;
    case Property::Position: m_Target->set_position(value); return;
    default: break;
    }
    // One axis moves; the others keep what they have now.
    Vector3 position = m_Target->get_localPosition();
    // Relies on the X, Y and Z properties standing next to each other in the enum, in that order;
    // `LocalPositionY` gives 1.
    const int axis = static_cast<int>(m_Property) - static_cast<int>(Property::LocalPositionX);
    (axis == 0 ? position.x : axis == 1 ? position.y : position.z) =
        axis == 0 ? value.x : axis == 1 ? value.y : value.z;
    m_Target->set_localPosition(position);
}

void Tweener::ApplyProgress(float progress, int32_t completedLoops)
{
    if (!TargetAlive())
        return;
    // Done once, at the first write, so a tween that waited for a delay or its place in a sequence
    // starts from where the target is by then. Changing `SetRelative` later has no effect on the
    // captured range.
    if (!m_Captured)
    {
        m_Captured = true;
        m_From = Read();
        m_To = IsRelative() ? m_From + m_EndValue : m_EndValue;
        // The end value carries only the tweened axis, so the others are taken from the start to
        // give no change. Moving X from (1, 2, 3) to 5 makes the end (5, 2, 3). A relative tween
        // needs no such step, since its other axes add 0.
        if (m_Property >= Property::LocalPositionX && m_Property <= Property::LocalPositionZ && !IsRelative())
            m_To = Vector3(m_Property == Property::LocalPositionX ? m_EndValue.x : m_From.x,
                           m_Property == Property::LocalPositionY ? m_EndValue.y : m_From.y,
                           m_Property == Property::LocalPositionZ ? m_EndValue.z : m_From.z);
        // Relative angles are left as given: they are an amount to turn, and shortening them would
        // lose full turns.
        if (m_Property == Property::LocalRotation && m_RotateMode == RotateMode::Fast && !IsRelative())
            m_To = ShortWay(m_From, m_To);
    }
    const Vector3 change = m_To - m_From;
    const float share = static_cast<float>(completedLoops) + progress;
    const Vector3 offset(change.x * share, change.y * share, change.z * share);
    if (m_Blendable)
    {
        // Adds only what is new since the last write. If the offset was 2 and is now 5, the
        // position moves by 3, whatever other tweens have added meanwhile; going back to offset 0
        // takes this tween's share out again.
        m_Target->set_localPosition(m_Target->get_localPosition() + (offset - m_Applied));
        m_Applied = offset;
        return;
    }
    Write(m_From + offset);
}

// Must be called before the first value is applied, because the relative flag is read when the
// range is captured.
Tweener* Tweener::SetBlendable()
{
    m_Blendable = true;
    SetRelative(true);
    return this;
}

// --- Path and shake ------------------------------------------------------------------------

PathTweener::PathTweener(KolviEngine::Transform* target, std::vector<Vector3> points, float duration)
    : Tween(duration), m_Target(target), m_Points(std::move(points))
{
}

bool PathTweener::TargetAlive() const
{
    return KolviEngine::Object::IsTruthy(m_Target.Get());
}

// Must be set before the first value is applied: the start point is read then, in the space chosen
// here, and joins the path.
PathTweener* PathTweener::SetWorldSpace(bool world)
{
    m_World = world;
    return this;
}

PathTweener* PathTweener::SetLookAhead(float share)
{
    // Any call turns the facing on, even with 0 or less, because the result is above the 0 that
    // means off.
    m_LookAhead = std::max(share, kLeastLookAhead);
    return this;
}

// Needs the distances filled and at least two points. With distances 0, 1 and 3, a share of 0.5 is
// 1.5 along; the second line is the first to reach that, and (1.5 - 1) / 2 puts the point a
// quarter of the way down it.
Vector3 PathTweener::PointAt(float share) const
{
    const float along = std::clamp(share, 0.0f, 1.0f) * m_Distances.back();
    // The first line that reaches the distance; a path of no length stands on its last point.
    size_t end = 1;
    while (end + 1 < m_Points.size() && m_Distances[end] < along)
        ++end;
    const float length = m_Distances[end] - m_Distances[end - 1];
    const float part = length > 0.0f ? (along - m_Distances[end - 1]) / length : 1.0f;
    return Vector3::Lerp(m_Points[end - 1], m_Points[end], part);
}

void PathTweener::ApplyProgress(float progress, int32_t)
{
    if (!TargetAlive() || m_Points.empty())
        return;
    // Empty distances mark a path not yet started. The target's present position becomes the first
    // point, so even a single given point makes a line; this must happen only once, or a replay
    // would add another point.
    if (m_Distances.empty())
    {
        m_Points.insert(m_Points.begin(), m_World ? m_Target->get_position() : m_Target->get_localPosition());
        m_Distances.push_back(0.0f);
        for (size_t i = 1; i < m_Points.size(); ++i)
            m_Distances.push_back(m_Distances.back() + Vector3::Distance(m_Points[i - 1], m_Points[i]));
    }
    // Eases that overshoot are held at the ends, since the path has no points beyond them.
    const float share = std::clamp(progress, 0.0f, 1.0f);
    const Vector3 here = PointAt(share);
    if (m_World)
        m_Target->set_position(here);
    else
        m_Target->set_localPosition(here);
    if (m_LookAhead <= 0.0f)
        return;
    // A heading shorter than the look rotation can turn towards gives no way: the facing stays. At the end there is
    // nothing ahead, so the last stretch gives the way.
    constexpr float kShortestHeadingSqr = 1e-10f;
    // `PointAt` clamps its share, so at the end of the path the point ahead is the present one and
    // the heading is zero.
    Vector3 heading = PointAt(share + m_LookAhead) - here;
    if (heading.get_sqrMagnitude() <= kShortestHeadingSqr)
        heading = here - PointAt(share - m_LookAhead);
    if (heading.get_sqrMagnitude() <= kShortestHeadingSqr)
        return;
    const KolviEngine::Quaternion facing = KolviEngine::Quaternion::LookRotation(heading, Vector3(0, 1, 0));
    if (m_World)
        m_Target->set_rotation(facing);
    else
        m_Target->set_localRotation(facing);
}

ShakeTweener::ShakeTweener(KolviEngine::Transform* target, float duration, float strength, int32_t vibrato,
                           float randomness)
    : Tween(duration), m_Target(target), m_Strength(strength), m_Vibrato(std::max(1, vibrato)), m_Randomness(randomness)
{
}

bool ShakeTweener::TargetAlive() const
{
    return KolviEngine::Object::IsTruthy(m_Target.Get());
}

void ShakeTweener::ApplyProgress(float progress, int32_t)
{
    if (!TargetAlive())
        return;
    if (!m_Captured)
    {
        m_Captured = true;
        m_From = m_Target->get_localScale();
    }
    // The count is whole and at least 1, so that the last shake finishes exactly at the end: a
    // vibrato of 10 over 0.5 seconds gives 5 shakes.
    const float shakes = std::max(1.0f, std::round(static_cast<float>(m_Vibrato) * Duration(false)));
    const float at = std::clamp(progress, 0.0f, 1.0f) * shakes;
    // Number of the current shake, from 0. At the very end `at` equals the count, and the limit
    // keeps it in the last shake. With 5 shakes, progress 0.5 gives 2.5: shake 2, half way, where
    // the sine peaks and the strength is down to half.
    const float shake = std::min(std::floor(at), shakes - 1.0f);
    // Out and back within each shake, weaker with every one.
    const float size = m_Strength * (1.0f - progress) * std::sin(3.1415927f * (at - shake));
    // The angle follows from the shake's number alone, with no random source, so each shake keeps
    // one direction from start to finish.
    const float theta = shake * m_Randomness * 3.1415927f / 180.0f;
    const Vector3 direction(std::cos(theta), std::sin(theta), std::cos(theta + 0.7853982f));
    m_Target->set_localScale(m_From + direction * size);
}

// --- Sequence ------------------------------------------------------------------------------

void Sequence::Place(float at, Tween* tween)
{
    // A tween belongs to one sequence at most; null and already nested tweens are ignored, leaving
    // the timeline as it was.
    if (!tween || tween->m_Nested)
        return;
    tween->m_Nested = true;
    tween->m_Playing = false;
    // An endless child would never let the sequence end: it runs once.
    if (tween->m_Loops < 0)
        tween->m_Loops = 1;
    m_Children.emplace_back(tween);
    m_Starts.push_back(at);
    m_LastStart = at;
    // The child's length is read here, once, with its delay and loops, so set those before adding
    // it. Placing at 1 a child that spans 3 makes a sequence of length 2 grow to 4; a shorter
    // overlap leaves it at 2.
    Grow(std::max(Duration(false), at + tween->Span()));
}

bool Sequence::Animates(const KolviEngine::Transform* target) const
{
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [target](const sr::Ref<Tween>& child) { return child->Animates(target); });
}

Sequence* Sequence::Append(Tween* tween)
{
    Place(Duration(false), tween);
    return this;
}

Sequence* Sequence::Join(Tween* tween)
{
    Place(m_LastStart, tween);
    return this;
}

Sequence* Sequence::Insert(float at, Tween* tween)
{
    // An insertion does not move the point that `Join` uses, so a later `Join` still goes with the
    // last tween or interval appended or joined.
    const float last = m_LastStart;
    Place(std::max(0.0f, at), tween);
    m_LastStart = last;
    return this;
}

Sequence* Sequence::AppendInterval(float seconds)
{
    // The interval counts as the last item. On a sequence of length 2, an interval of 1 makes a
    // following `Join` start at 2 and a following `Append` at 3.
    m_LastStart = Duration(false);
    Grow(Duration(false) + std::max(0.0f, seconds));
    return this;
}

// Children are applied in the order they were added, which lets appended ones follow on. With two
// children of 1 second each and the time at 1.3, the first is put on its end before the second
// captures its start there and goes to 0.3. A child's own time scale plays no part here.
void Sequence::ApplyProgress(float progress, int32_t)
{
    const float time = progress * Duration(false);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Tween& child = *m_Children[i];
        const float at = m_Starts[i];
        if (child.m_Killed)
            continue;
        const float local = std::clamp(time - at, 0.0f, child.Span());
        const bool wasComplete = child.m_Complete;
        // A child whose turn has not come is left alone, so it captures nothing early. One that
        // has started is still applied, at time 0, when the sequence loops or runs back before it.
        if (time < at && !child.m_Started)
            continue;
        if (!child.m_Started && child.m_OnStart)
        {
            child.m_Started = true;
            child.m_OnStart->Invoke();
        }
        child.ApplySpanTime(local);
        child.m_Complete = local >= child.Span();
        // Compared with the state before this step, so the callback runs on reaching the end and
        // not on each later step. After the sequence has gone back, reaching the end again runs it
        // again.
        if (child.m_Complete && !wasComplete && child.m_OnComplete)
            child.m_OnComplete->Invoke();
    }
}

// --- Manager and host ----------------------------------------------------------------------

void TweenManager::Add(Tween* tween)
{
    // The list is not checked for duplicates; a tween added twice would be stepped twice a frame.
    Active().emplace_back(tween);
    TweenHost::Ensure();
}

void TweenManager::Update(float seconds)
{
    sr::Vector<sr::Ref<Tween>>& tweens = Active();
    // Tweens made by a callback of this step start with the next one.
    const size_t count = tweens.size();
    g_Updating = true;
    // Goes by index because a callback may add to the list while it is being walked, which can
    // move its storage.
    for (size_t i = 0; i < count && i < tweens.size(); ++i)
    {
        Tween* tween = tweens[i].Get();
        if (!tween->m_Nested)
            tween->Step(seconds);
    }
    g_Updating = false;
    // Nested tweens leave the list as well, since their sequence now holds them. Stopped but
    // living tweens stay.
    std::erase_if(tweens, [](const sr::Ref<Tween>& tween) { return !tween->IsActive() || tween->m_Nested; });
}

int32_t TweenManager::Kill(KolviEngine::Transform* target, bool complete)
{
    int32_t killed = 0;
    // Walks a copy, because completing a tween can run a callback that adds to the real list.
    // Nested children are passed over: their sequence reports the match and is killed and counted
    // once. Killed tweens stay listed until the next step removes them.
    for (const sr::Ref<Tween>& tween : sr::Vector<sr::Ref<Tween>>(Active()))
    {
        if (tween->Animates(target) && tween->IsActive() && !tween->m_Nested)
        {
            tween->Kill(complete);
            ++killed;
        }
    }
    return killed;
}

void TweenManager::KillAll()
{
    for (size_t i = 0; i < Active().size(); ++i)
        Active()[i]->Kill();
    if (!g_Updating)
        Active().clear();
}

int32_t TweenManager::ActiveCount()
{
    // Paused tweens, and finished ones with auto-kill off, are counted too.
    return static_cast<int32_t>(std::count_if(Active().begin(), Active().end(), [](const sr::Ref<Tween>& tween) {
        return tween->IsActive() && !tween->m_Nested;
    }));
}

// Called for each added tween, so if the host has been destroyed the next tween makes a new one;
// with a living host it returns at once.
void TweenHost::Ensure()
{
    if (KolviEngine::Object::IsTruthy(Host().Get()))
        return;
    // Hidden in the hierarchy and the inspector: the host is none of the game's content.
    constexpr auto kHidden = static_cast<KolviEngine::HideFlags>(3);
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
    object->set_hideFlags(kHidden);
    KolviEngine::Object::DontDestroyOnLoad(object.Get());
    Host() = sr::Cast<TweenHost>(object->AddComponent(sr::TypeOf<TweenHost>()));
}

void TweenHost::Update()
{
    TweenManager::Update(KolviEngine::Time::get_deltaTime());
}

// --- Shortcuts -----------------------------------------------------------------------------

namespace
{
// Nothing is read or written here. The first value comes with a later step of the manager, which
// leaves the caller time to chain settings.
sr::Ref<Tweener> Make(KolviEngine::Transform* target, Tweener::Property property, const Vector3& end, float duration,
                      RotateMode mode = RotateMode::Fast)
{
    sr::Ref<Tweener> tween = sr::New<Tweener>(target, property, end, duration, mode);
    TweenManager::Add(tween.Get());
    return tween;
}
} // namespace

sr::Ref<FloatTweener> DOTo(KolviEngine::Object* owner, FloatTweener::Getter getter, FloatTweener::Setter setter, float end,
                           float duration)
{
    sr::Ref<FloatTweener> tween = sr::New<FloatTweener>(owner, std::move(getter), std::move(setter), end, duration);
    TweenManager::Add(tween.Get());
    return tween;
}

sr::Ref<Tweener> DOScale(KolviEngine::Transform* target, const Vector3& end, float duration)
{
    return Make(target, Tweener::Property::LocalScale, end, duration);
}

sr::Ref<Tweener> DOScale(KolviEngine::Transform* target, float end, float duration)
{
    return DOScale(target, Vector3(end, end, end), duration);
}

sr::Ref<Tweener> DOLocalMove(KolviEngine::Transform* target, const Vector3& end, float duration)
{
    return Make(target, Tweener::Property::LocalPosition, end, duration);
}

sr::Ref<Tweener> DOMove(KolviEngine::Transform* target, const Vector3& end, float duration)
{
    return Make(target, Tweener::Property::Position, end, duration);
}

sr::Ref<PathTweener> DOLocalPath(KolviEngine::Transform* target, std::vector<Vector3> points, float duration)
{
    sr::Ref<PathTweener> tween = sr::New<PathTweener>(target, std::move(points), duration);
    TweenManager::Add(tween.Get());
    return tween;
}

sr::Ref<PathTweener> DOPath(KolviEngine::Transform* target, std::vector<Vector3> points, float duration)
{
    sr::Ref<PathTweener> tween = sr::New<PathTweener>(target, std::move(points), duration);
    // Set before the tween is handed over, so the start point is read as a world position.
    tween->SetWorldSpace();
    TweenManager::Add(tween.Get());
    return tween;
}

sr::Ref<ShakeTweener> DOShakeScale(KolviEngine::Transform* target, float duration, float strength, int32_t vibrato,
                                   float randomness)
{
    sr::Ref<ShakeTweener> tween = sr::New<ShakeTweener>(target, duration, strength, vibrato, randomness);
    TweenManager::Add(tween.Get());
    return tween;
}

sr::Ref<Tweener> DOLocalMoveX(KolviEngine::Transform* target, float end, float duration)
{
    // The zeros are placeholders: the capture replaces them with the start's own values, or adds
    // them without effect when the tween is relative.
    return Make(target, Tweener::Property::LocalPositionX, Vector3(end, 0, 0), duration);
}

sr::Ref<Tweener> DOLocalMoveY(KolviEngine::Transform* target, float end, float duration)
{
    return Make(target, Tweener::Property::LocalPositionY, Vector3(0, end, 0), duration);
}

sr::Ref<Tweener> DOLocalMoveZ(KolviEngine::Transform* target, float end, float duration)
{
    return Make(target, Tweener::Property::LocalPositionZ, Vector3(0, 0, end), duration);
}

sr::Ref<Tweener> DOBlendableLocalMoveBy(KolviEngine::Transform* target, const Vector3& by, float duration)
{
    sr::Ref<Tweener> tween = Make(target, Tweener::Property::LocalPosition, by, duration);
    // Coming after the hand-over is early enough, since adding a tween does not step it.
    tween->SetBlendable();
    return tween;
}

sr::Ref<Tweener> DOLocalRotate(KolviEngine::Transform* target, const Vector3& endAngles, float duration, RotateMode mode)
{
    return Make(target, Tweener::Property::LocalRotation, endAngles, duration, mode);
}

// The sequence is listed at once with length 0, so fill it before the manager's next step: an
// empty one completes there and, with auto-kill on, is removed.
sr::Ref<Sequence> MakeSequence()
{
    sr::Ref<Sequence> sequence = sr::New<Sequence>();
    TweenManager::Add(sequence.Get());
    return sequence;
}

int32_t DOKill(KolviEngine::Transform* target, bool complete)
{
    return TweenManager::Kill(target, complete);
}
} // namespace Tweening
