#pragma once
// The tweening kit: tweens of a transform's local position (whole or one axis), world position,
// local rotation and local scale, a local path through points, a scale shake, any float through a
// getter and a setter, and sequences that place tweens and intervals on one timeline. Every tween
// made by the kit is stepped once a frame, on scaled time, by the kit's hidden host behaviour
// (`TweenManager`); a tween whose target was destroyed is killed at its next step. By default a
// tween plays at once, eases linearly, runs once and is killed when it completes. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/Tween/Ease.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Tweening
{
inline constexpr const char* kTweenAssembly = "KolviTween.dll";
inline constexpr const char* kTweenNamespace = "Kolvi.Tweening";

enum class LoopType : int32_t
{
    Restart = 0,
    Yoyo = 1,
    Incremental = 2,
};

// Fast turns the short way round; FastBeyond360 moves the angles as given, past full turns.
enum class RotateMode : int32_t
{
    Fast = 0,
    FastBeyond360 = 1,
};

using TweenCallback = KolviEngine::EngineAction<>;

class Sequence;

class Tween : public sr::Object
{
    KV_CLASS(Tween, sr::Object)
public:
    // Settings; each returns the tween for chaining, as the kit's callers write them.
    Tween* SetEase(Ease ease);
    Tween* SetEase(int32_t ease) { return SetEase(static_cast<Ease>(ease)); }
    Tween* SetDelay(float seconds);
    // A count below -1 becomes -1 (endless), 0 becomes 1.
    Tween* SetLoops(int32_t loops, LoopType type = LoopType::Restart);
    Tween* SetRelative(bool relative = true);
    Tween* SetAutoKill(bool autoKill);
    Tween* OnStart(sr::Ref<TweenCallback> callback);
    Tween* OnComplete(sr::Ref<TweenCallback> callback);
    // Runs after every step that applied a value, the last one included.
    Tween* OnUpdate(sr::Ref<TweenCallback> callback);
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    float TimeScale() const { return m_TimeScale; }

    // Control.
    void Play() { m_Playing = !m_Killed; }
    void Pause() { m_Playing = false; }
    void PlayForward();
    void PlayBackwards();
    // Back to the start, the delay included, and playing.
    void Restart();
    // Ends the tween; with `complete`, first jumps to its end and runs the completion.
    void Kill(bool complete = false);
    // Jumps to a time of the whole tween (loops counted, delay not) and applies it.
    void Goto(float position);

    bool IsPlaying() const { return m_Playing && !m_Killed; }
    bool IsActive() const { return !m_Killed; }
    bool IsComplete() const { return m_Complete; }
    bool IsBackwards() const { return m_Backwards; }
    float Duration(bool withLoops = true) const;
    float Delay() const { return m_Delay; }
    Ease GetEase() const { return m_Ease; }
    int32_t Loops() const { return m_Loops; }
    LoopType GetLoopType() const { return m_LoopType; }
    bool IsRelative() const { return m_Relative; }
    bool AutoKill() const { return m_AutoKill; }
    float Elapsed() const { return m_Position; }

    // One frame of the given seconds; the manager calls it for each free tween.
    void Step(float seconds);
    // Whether the tween (or, for a sequence, one of its children) animates the transform.
    virtual bool Animates(const KolviEngine::Transform* target) const;

protected:
    explicit Tween(float duration) : m_Duration(duration) {}
    // Applies the eased progress of one loop (0..1) after `completedLoops` whole loops.
    virtual void ApplyProgress(float progress, int32_t completedLoops) = 0;
    // False once the animated object was destroyed.
    virtual bool TargetAlive() const { return true; }
    void Grow(float duration) { m_Duration = duration; }
    void RaiseUpdate();

private:
    friend class Sequence;
    friend class TweenManager;
    // Applies a position of the whole tween, loops counted.
    void ApplyPosition(float position);
    // From a sequence: the time inside this child's own span (its delay included).
    void ApplySpanTime(float spanTime);
    float Span() const { return m_Delay + Duration(true); }
    void Finish();

    float m_Duration;
    float m_Delay = 0;
    float m_DelayElapsed = 0;
    float m_Position = 0;
    float m_TimeScale = 1;
    Ease m_Ease = Ease::Linear;
    int32_t m_Loops = 1;
    LoopType m_LoopType = LoopType::Restart;
    bool m_Relative = false;
    bool m_AutoKill = true;
    bool m_Playing = true;
    bool m_Backwards = false;
    bool m_Started = false;
    bool m_Complete = false;
    bool m_Killed = false;
    bool m_Nested = false;
    sr::Ref<TweenCallback> m_OnStart;
    sr::Ref<TweenCallback> m_OnComplete;
    sr::Ref<TweenCallback> m_OnUpdate;
};

// A tween of one transform property from the value it has when the tween first starts (after its
// delay) to an end value (with `SetRelative`, the start plus the end value).
class Tweener final : public Tween
{
    KV_CLASS(Tweener, Tween)
public:
    enum class Property : int32_t
    {
        LocalPosition,
        LocalPositionX,
        LocalPositionY,
        LocalPositionZ,
        LocalScale,
        LocalRotation,
        Position,
    };

    Tweener(KolviEngine::Transform* target, Property property, const KolviEngine::Vector3& end, float duration,
            RotateMode rotateMode = RotateMode::Fast);
    // Adds each step's change to the position the transform has then, so that several such tweens
    // on one transform add up; it implies a relative end value.
    Tweener* SetBlendable();

    KolviEngine::Transform* Target() const { return m_Target.Get(); }
    Property GetProperty() const { return m_Property; }
    bool Animates(const KolviEngine::Transform* target) const override { return m_Target.Get() == target; }

protected:
    void ApplyProgress(float progress, int32_t completedLoops) override;
    bool TargetAlive() const override;

private:
    KolviEngine::Vector3 Read() const;
    void Write(const KolviEngine::Vector3& value);

    sr::Ref<KolviEngine::Transform> m_Target;
    Property m_Property;
    RotateMode m_RotateMode;
    bool m_Captured = false;
    bool m_Blendable = false;
    KolviEngine::Vector3 m_EndValue;
    KolviEngine::Vector3 m_Applied;
    KolviEngine::Vector3 m_From;
    KolviEngine::Vector3 m_To;
};

// A move at an even speed along the lines from the position at the start through each point in
// turn, ending on the last point: local positions, or world positions with `SetWorldSpace`. With a
// look-ahead the target faces along the path toward the point that share of the path ahead
// (world up kept up); near the end, along the last stretch.
class PathTweener final : public Tween
{
    KV_CLASS(PathTweener, Tween)
public:
    // The smallest look-ahead; a smaller one is raised to it.
    static constexpr float kLeastLookAhead = 0.0001f;

    PathTweener(KolviEngine::Transform* target, std::vector<KolviEngine::Vector3> points, float duration);
    bool Animates(const KolviEngine::Transform* target) const override { return m_Target.Get() == target; }
    PathTweener* SetWorldSpace(bool world = true);
    PathTweener* SetLookAhead(float share);

protected:
    void ApplyProgress(float progress, int32_t completedLoops) override;
    bool TargetAlive() const override;

private:
    // The path's point at a share (0..1) of its length.
    KolviEngine::Vector3 PointAt(float share) const;

    sr::Ref<KolviEngine::Transform> m_Target;
    std::vector<KolviEngine::Vector3> m_Points;
    // Each point's distance along the path, filled when the tween starts.
    std::vector<float> m_Distances;
    bool m_World = false;
    // 0: the target keeps its rotation.
    float m_LookAhead = 0.0f;
};

// Shakes the local scale about its value at the start: `vibrato` shakes a second, each `strength`
// (fading to nothing by the end) along a direction turned `randomness` degrees from the last, so
// that a replay shakes the same; it ends on the scale it started from.
class ShakeTweener final : public Tween
{
    KV_CLASS(ShakeTweener, Tween)
public:
    ShakeTweener(KolviEngine::Transform* target, float duration, float strength, int32_t vibrato, float randomness);
    bool Animates(const KolviEngine::Transform* target) const override { return m_Target.Get() == target; }

protected:
    void ApplyProgress(float progress, int32_t completedLoops) override;
    bool TargetAlive() const override;

private:
    sr::Ref<KolviEngine::Transform> m_Target;
    float m_Strength;
    int32_t m_Vibrato;
    float m_Randomness;
    bool m_Captured = false;
    KolviEngine::Vector3 m_From;
};

// A tween of a float read and written through a getter and a setter (a colour's alpha, one
// coordinate kept apart from the others), from the getter's value when it first starts to the end
// value. The owner object, when given, ends the tween once destroyed.
class FloatTweener final : public Tween
{
    KV_CLASS(FloatTweener, Tween)
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;

    FloatTweener(KolviEngine::Object* owner, Getter getter, Setter setter, float end, float duration);
    bool Animates(const KolviEngine::Transform* target) const override;

private:
    template<class>
    friend class sr::ClassBuilder;
    void ApplyProgress(float progress, int32_t completedLoops) override;
    bool TargetAlive() const override;

    sr::Ref<KolviEngine::Object> m_Owner;
    bool m_HasOwner;
    Getter m_Getter;
    Setter m_Setter;
    bool m_Captured = false;
    float m_End;
    float m_From = 0;
    float m_To = 0;
};

// Tweens and intervals on one timeline. A tween added to a sequence is stepped only by it.
class Sequence final : public Tween
{
    KV_CLASS(Sequence, Tween)
public:
    Sequence() : Tween(0) {}

    Sequence* Append(Tween* tween);
    // Starts together with the tween or interval added last.
    Sequence* Join(Tween* tween);
    Sequence* Insert(float at, Tween* tween);
    Sequence* AppendInterval(float seconds);
    bool Animates(const KolviEngine::Transform* target) const override;

protected:
    void ApplyProgress(float progress, int32_t completedLoops) override;

private:
    void Place(float at, Tween* tween);

    // Each child with the time it starts at.
    sr::Vector<sr::Ref<Tween>> m_Children;
    std::vector<float> m_Starts;
    float m_LastStart = 0;
};

// Steps every free tween; the kit's hidden host behaviour runs it each frame with the scaled
// frame time. Tests and other hosts may step it themselves.
class TweenManager
{
public:
    static void Add(Tween* tween);
    // Steps the tweens that were active when the step began; killed ones leave the list after.
    static void Update(float seconds);
    // Kills every free tween animating the transform (a sequence with a child that does); returns
    // how many.
    static int32_t Kill(KolviEngine::Transform* target, bool complete = false);
    static void KillAll();
    static int32_t ActiveCount();
};

// The kit's shortcuts. Each makes a tween that is playing and stepped by the manager.
sr::Ref<Tweener> DOScale(KolviEngine::Transform* target, const KolviEngine::Vector3& end, float duration);
sr::Ref<Tweener> DOScale(KolviEngine::Transform* target, float end, float duration);
sr::Ref<Tweener> DOLocalMove(KolviEngine::Transform* target, const KolviEngine::Vector3& end, float duration);
// A move to a world position (the parent may move meanwhile: the world position is tweened).
sr::Ref<Tweener> DOMove(KolviEngine::Transform* target, const KolviEngine::Vector3& end, float duration);
sr::Ref<PathTweener> DOLocalPath(KolviEngine::Transform* target, std::vector<KolviEngine::Vector3> points, float duration);
// The same through world positions.
sr::Ref<PathTweener> DOPath(KolviEngine::Transform* target, std::vector<KolviEngine::Vector3> points, float duration);
sr::Ref<ShakeTweener> DOShakeScale(KolviEngine::Transform* target, float duration, float strength, int32_t vibrato,
                                   float randomness);
sr::Ref<Tweener> DOLocalMoveX(KolviEngine::Transform* target, float end, float duration);
sr::Ref<Tweener> DOLocalMoveY(KolviEngine::Transform* target, float end, float duration);
sr::Ref<Tweener> DOLocalMoveZ(KolviEngine::Transform* target, float end, float duration);
// A relative move, so tweens on one transform add up.
sr::Ref<Tweener> DOBlendableLocalMoveBy(KolviEngine::Transform* target, const KolviEngine::Vector3& by, float duration);
sr::Ref<Tweener> DOLocalRotate(KolviEngine::Transform* target, const KolviEngine::Vector3& endAngles, float duration,
                               RotateMode mode = RotateMode::Fast);
// A float through its getter and setter; `owner` may be null.
sr::Ref<FloatTweener> DOTo(KolviEngine::Object* owner, FloatTweener::Getter getter, FloatTweener::Setter setter, float end,
                           float duration);
sr::Ref<Sequence> MakeSequence();
// The transform's tweens, killed; the count.
int32_t DOKill(KolviEngine::Transform* target, bool complete = false);

// The hidden host: a behaviour on a hidden object that survives scene loads, made with the first
// tween; its Update steps the manager.
class TweenHost final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TweenHost, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "Kolvi.Tweening.Host";
    // Makes the host when none lives.
    static void Ensure();
    void Update();
};
} // namespace Tweening
