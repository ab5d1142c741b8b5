#pragma once
// The hall's tween components: behaviours that animate their own object between two configured
// states with the tweening kit. `TweenBase` holds at most one tween, made on first use; with the
// default settings each completion drops it and the next play makes it again from where the object
// stands. A backward play reverses the tween while one is kept; once it was dropped, a backward
// play moves the object back to its start state. Either play's end runs the finished action, which
// is how panels that toggle open and shut learn they may move again. Main thread.
#include <cstdint>
#include <functional>

#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::Tweens
{
class TweenBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(TweenBase, KolviEngine::UserBehaviour)
public:
    using FinishedAction = std::function<void()>;

    // With `playMode` 1 an enable plays the tween forward: a kept tween that is not playing
    // restarts from its beginning (delay included); a playing one is left alone.
    void OnEnable();
    // A tween of another object would outlive this one and call it back.
    void OnDestroy() { KillTween(); }
    void PlayForward();
    virtual void PlayBackward();
    // Stops the tween without completing it and forgets it.
    void KillTween();
    bool IsPlaying() const;
    void SetOnComplete(FinishedAction action) { m_OnComplete = std::move(action); }
    void ClearOnComplete() { m_OnComplete = nullptr; }
    // 0 freezes the tween, 1 is normal speed; without a tween nothing changes.
    void SetTimeScale(int32_t scale);
    // Puts the object back into its start state at once.
    virtual void ResetToStart() = 0;

    int32_t ease = static_cast<int32_t>(Tweening::Ease::Linear);
    bool loop = false;
    int32_t loops = 0;
    int32_t loopType = static_cast<int32_t>(Tweening::LoopType::Restart);
    float delay = 0;
    float duration = 1.0f;
    int32_t playMode = 0;
    static constexpr int32_t kPlayOnEnable = 1;

protected:
    // The forward tween from where the object stands; none when the settings name no move.
    virtual sr::Ref<Tweening::Tween> CreateTween() = 0;
    // The move back to the start state, for a backward play that finds no tween to reverse.
    virtual sr::Ref<Tweening::Tween> CreateReverseTween() = 0;
    virtual void ApplySettings();

    sr::Ref<Tweening::Tween> tween;

private:
    template<class>
    friend class sr::ClassBuilder;
    void EnsureTween();
    void OnTweenComplete();
    void OnTweenUpdate();

    FinishedAction m_OnComplete;
};

// A local move of the own object to `endPosition`, or, with a `target`, of the target by
// `endPosition`.
class TweenPosition : public TweenBase
{
    KV_CLASS(TweenPosition, TweenBase)
public:
    void Awake();
    void ResetToStart() override;

    sr::Ref<KolviEngine::Transform> target;
    KolviEngine::Vector3 startPosition;
    KolviEngine::Vector3 endPosition;

protected:
    sr::Ref<Tweening::Tween> CreateTween() override;
    sr::Ref<Tweening::Tween> CreateReverseTween() override;
};

// The hall's position tween as the games drive it: set the target and duration, restart the
// time, set the finished callback, play.
class UiTween final : public TweenPosition
{
    KV_CLASS(UiTween, TweenPosition)
public:
    // Drops the running tween and puts the object at its start, so the next play runs from 0.
    void ClearElapsed()
    {
        KillTween();
        ResetToStart();
    }
    void SetOnFinished(FinishedAction action) { SetOnComplete(std::move(action)); }
    void Play() { PlayForward(); }
};

// A formation's slide: a local move of the own object from `startPosition` to `endPosition`, which
// its owner writes. Disabling drops the tween, so the next enable in play mode 1 slides anew from
// the start.
class SlideTween final : public TweenPosition
{
    KV_CLASS(SlideTween, TweenPosition)
public:
    void OnDisable() { KillTween(); }

protected:
    sr::Ref<Tweening::Tween> CreateTween() override
    {
        ResetToStart();
        return TweenPosition::CreateTween();
    }
};

// A local move of the own object by `distance` along one axis (0 x, 1 y, 2 z).
class TweenAxisMove final : public TweenBase
{
    KV_CLASS(TweenAxisMove, TweenBase)
public:
    void Awake();
    void ResetToStart() override;
    // Makes the move by `by` the kept tween; an axis outside 0-2 is one line and keeps the tween.
    sr::Ref<Tweening::Tween> MoveAlongAxis(float by);

    int32_t axis = 0;
    float distance = 0;
    KolviEngine::Vector3 startPosition;

protected:
    sr::Ref<Tweening::Tween> CreateTween() override { return MoveAlongAxis(distance); }
    sr::Ref<Tweening::Tween> CreateReverseTween() override { return MoveAlongAxis(-distance); }
};

// A local rotation of the own object to `endAngles`, past full turns as given.
class TweenRotation final : public TweenBase
{
    KV_CLASS(TweenRotation, TweenBase)
public:
    void ResetToStart() override;

    KolviEngine::Vector3 startAngles;
    KolviEngine::Vector3 endAngles;

protected:
    sr::Ref<Tweening::Tween> CreateTween() override;
    sr::Ref<Tweening::Tween> CreateReverseTween() override;
};

// A local scale of the own object to `endScale`.
class TweenScale final : public TweenBase
{
    KV_CLASS(TweenScale, TweenBase)
public:
    void ResetToStart() override;

    KolviEngine::Vector3 startScale = KolviEngine::Vector3::get_one();
    KolviEngine::Vector3 endScale = KolviEngine::Vector3::get_one();

protected:
    sr::Ref<Tweening::Tween> CreateTween() override;
    sr::Ref<Tweening::Tween> CreateReverseTween() override;
};
} // namespace GameHall::Tweens
