/*
 * Runs the life of a tween in the base class and leaves the making of the forward and reverse
 * tweens to the subclasses. The kept `tween` is the shared state: while it is null the next play
 * makes and configures a new one, otherwise that play drives the one held. The tween's own
 * complete and update callbacks report the end of a play, drop the tween unless it loops, and run
 * the finished action. End states are read when a tween is made, so a change made during a play
 * counts from the next tween on.
 */
#include "Game/Hall/Services/TweenComponents.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GameHall::Tweens
{
namespace
{
constexpr const char* kTweenTag = "TweenBase";

Tweening::LoopType CheckedLoopType(int32_t loopType)
{
    // The setting is a plain integer, so it is range-checked before the cast. This relies on the
    // three loop types being numbered in a row.
    if (loopType >= static_cast<int32_t>(Tweening::LoopType::Restart) && loopType <= static_cast<int32_t>(Tweening::LoopType::Incremental))
        return static_cast<Tweening::LoopType>(loopType);
    GamePlatform::WriteLog(GamePlatform::LogLevel::Error, kTweenTag,
                           "Loop type " + std::to_string(loopType) + " is none of restart, yoyo or incremental: restarting");
    return Tweening::LoopType::Restart;
}
} // namespace

KV_REFLECT(TweenBase, "Kolvi.Game.Hall", "TweenBase", GameCore::kGameAssembly)
{
    KV_F(ease);
    KV_F(loop);
    KV_F(loops);
    KV_F(loopType);
    KV_F(delay);
    KV_F(duration);
    KV_F(playMode);
    b.Trace(&TweenBase::tween);
    KV_M(OnEnable);
    KV_M(OnDestroy);
    KV_M(PlayForward);
    KV_M(PlayBackward);
    KV_M(KillTween);
    KV_M(IsPlaying);
    KV_M(SetTimeScale);
}

void TweenBase::EnsureTween()
{
    if (tween)
        return;
    tween = CreateTween();
    // A subclass may make no tween, as an axis move does for an unknown axis; the play then does
    // nothing.
    if (tween)
        ApplySettings();
}

// Needs a tween in place; both callers check for one. It also configures reverse tweens, so a
// delay of 0.5 holds back such a backward play by half a second too.
void TweenBase::ApplySettings()
{
    tween->SetDelay(delay);
    tween->SetEase(ease);
    // Both callbacks hold a plain pointer to this component, which is why the tween must be killed
    // before the component goes away.
    tween->OnComplete(Tweening::TweenCallback::Bind<&TweenBase::OnTweenComplete>(this));
    tween->OnUpdate(Tweening::TweenCallback::Bind<&TweenBase::OnTweenUpdate>(this));
    if (loop)
        tween->SetLoops(loops, CheckedLoopType(loopType));
    // A looping tween is kept until killed, so that an enable can restart it once it has ended.
    tween->SetAutoKill(!loop);
}

void TweenBase::OnTweenComplete()
{
    // Dropped before the finished action runs, so an action that plays again gets a fresh tween.
    if (!loop)
        tween = nullptr;
    if (m_OnComplete)
        m_OnComplete();
}

// A backward play has ended once its tween stands at its beginning again.
void TweenBase::OnTweenUpdate()
{
    // Updates arrive in both directions. Forward plays leave here and end through
    // `OnTweenComplete`.
    if (!tween || !tween->IsBackwards() || tween->Elapsed() > 0)
        return;
    if (!loop)
    {
        // Arriving back at the beginning is not a completion, so auto-kill does not apply and the
        // tween is ended by hand.
        tween->Kill();
        tween = nullptr;
    }
    if (m_OnComplete)
        m_OnComplete();
}

void TweenBase::OnEnable()
{
    if (playMode != kPlayOnEnable)
        return;
    if (tween)
    {
        // Reached by a kept looping tween that has finished, or by one still running because the
        // disable did not kill it.
        if (!tween->IsPlaying())
            tween->Restart();
        return;
    }
    PlayForward();
}

void TweenBase::PlayForward()
{
    EnsureTween();
    if (tween)
        tween->PlayForward();
}

void TweenBase::PlayBackward()
{
    if (tween)
    {
        tween->PlayBackwards();
        return;
    }
    // Played forward although it moves backward, so its end arrives as a normal completion through
    // `OnTweenComplete`.
    tween = CreateReverseTween();
    if (!tween)
        return;
    ApplySettings();
    tween->PlayForward();
}

void TweenBase::KillTween()
{
    if (!tween)
        return;
    tween->Kill();
    tween = nullptr;
}

bool TweenBase::IsPlaying() const
{
    return tween && tween->IsPlaying();
}

void TweenBase::SetTimeScale(int32_t scale)
{
    // The scale is not stored: a tween made later starts at normal speed.
    if (tween)
        tween->SetTimeScale(static_cast<float>(scale));
}

KV_REFLECT(TweenPosition, "Kolvi.Game.Hall", "TweenPosition", GameCore::kGameAssembly)
{
    KV_F(target);
    KV_F(startPosition);
    KV_F(endPosition);
    KV_M(Awake);
}

void TweenPosition::Awake()
{
    // Overwrites any earlier `startPosition`. A backward play without a target and `ResetToStart`
    // both return to this value.
    startPosition = get_transform()->get_localPosition();
}

void TweenPosition::ResetToStart()
{
    get_transform()->set_localPosition(startPosition);
}

sr::Ref<Tweening::Tween> TweenPosition::CreateTween()
{
    // With a target, `endPosition` is an offset: a target at x 5 with an `endPosition` of x 60
    // ends at 65. Without one it is the local position to reach.
    if (target)
        return sr::Ref<Tweening::Tween>(Tweening::DOLocalMove(target.Get(), endPosition, duration)->SetRelative());
    return Tweening::DOLocalMove(get_transform().Get(), endPosition, duration);
}

sr::Ref<Tweening::Tween> TweenPosition::CreateReverseTween()
{
    // The negated offset undoes the forward move, 65 back to 5. `startPosition` cannot serve here,
    // as it belongs to the own object.
    if (target)
        return sr::Ref<Tweening::Tween>(Tweening::DOLocalMove(target.Get(), -endPosition, duration)->SetRelative());
    return Tweening::DOLocalMove(get_transform().Get(), startPosition, duration);
}

KV_REFLECT(UiTween, "Kolvi.Game.Hall", "UiTween", GameCore::kGameAssembly)
{
    KV_M(ClearElapsed);
    KV_M(Play);
}

KV_REFLECT(SlideTween, "Kolvi.Game.Hall", "SlideTween", GameCore::kGameAssembly)
{
    KV_M(OnDisable);
}

KV_REFLECT(TweenAxisMove, "Kolvi.Game.Hall", "TweenAxisMove", GameCore::kGameAssembly)
{
    KV_F(axis);
    KV_F(distance);
    KV_F(startPosition);
    KV_M(Awake);
    KV_M(MoveAlongAxis);
}

void TweenAxisMove::Awake()
{
    startPosition = get_transform()->get_localPosition();
}

void TweenAxisMove::ResetToStart()
{
    get_transform()->set_localPosition(startPosition);
}

// Stores the tween itself as well as returning it, so `EnsureTween` assigns the same one again.
// For an unknown axis it returns whatever was held, which is null when called from there.
sr::Ref<Tweening::Tween> TweenAxisMove::MoveAlongAxis(float by)
{
    KolviEngine::Transform* own = get_transform().Get();
    switch (axis)
    {
    case 0: tween = Tweening::DOLocalMoveX(own, by, duration); break;
    case 1: tween = Tweening::DOLocalMoveY(own, by, duration); break;
    case 2: tween = Tweening::DOLocalMoveZ(own, by, duration); break;
    default:
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, kTweenTag,
                               "Axis " + std::to_string(axis) + " is none of x, y or z: no move made");
        break;
    }
    // Makes `by` a distance from the present position: 20 from x 5 ends at 25.
    if (tween)
        tween->SetRelative();
    return tween;
}

KV_REFLECT(TweenRotation, "Kolvi.Game.Hall", "TweenRotation", GameCore::kGameAssembly)
{
    KV_F(startAngles);
    KV_F(endAngles);
}

void TweenRotation::ResetToStart()
{
    get_transform()->set_localEulerAngles(startAngles);
}

sr::Ref<Tweening::Tween> TweenRotation::CreateTween()
{
    // This mode lets angles pass 360, so an end of 720 from 0 makes two full turns.
    return Tweening::DOLocalRotate(get_transform().Get(), endAngles, duration, Tweening::RotateMode::FastBeyond360);
}

sr::Ref<Tweening::Tween> TweenRotation::CreateReverseTween()
{
    return Tweening::DOLocalRotate(get_transform().Get(), startAngles, duration, Tweening::RotateMode::FastBeyond360);
}

KV_REFLECT(TweenScale, "Kolvi.Game.Hall", "TweenScale", GameCore::kGameAssembly)
{
    KV_F(startScale);
    KV_F(endScale);
}

void TweenScale::ResetToStart()
{
    get_transform()->set_localScale(startScale);
}

sr::Ref<Tweening::Tween> TweenScale::CreateTween()
{
    return Tweening::DOScale(get_transform().Get(), endScale, duration);
}

sr::Ref<Tweening::Tween> TweenScale::CreateReverseTween()
{
    return Tweening::DOScale(get_transform().Get(), startScale, duration);
}
} // namespace GameHall::Tweens
