/*
 * Turns the ring, reads back where its figures came to rest, and moves one figure to the centre
 * and back. A figure's slot comes from its world angle, so UpdateSlotIndex has to run after a turn
 * before look-ups, leaps or placements use slotIndex. SpinTo leaves the turn to the rotator, whose
 * callbacks set and clear the spinning flag; SnapTo turns at once and calls the end handler
 * itself. SavePose and RestorePose bracket a move to the centre and share the moved figure with
 * the settlement through SettleState.
 */
#include "Game/Games/AnimalWheel/AnimalRingView.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/BezierCurve.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kRingTag = "AnimalRing";
constexpr float kLeapRise = 10.0f;
constexpr float kShakeSeconds = 1.0f;
constexpr float kShakeStrength = 0.1f;
constexpr int32_t kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
constexpr float kTurnDelay = 0.1f;

using KolviEngine::Vector3;

const Vector3 kCentre(0.0f, WheelAnimal::kCentreHeight, 0.0f);
} // namespace

KV_REFLECT(WheelAnimal, "Kolvi.Game.AnimalWheel", "WheelAnimal", GameCore::kGameAssembly)
{
    KV_F(model);
    KV_F(animation);
    KV_F(marker);
    KV_F(idleClips);
    KV_F(idleSpeeds);
    KV_F(showClip);
    KV_F(showSpeed);
    KV_F(altClip);
    KV_F(altSpeed);
    KV_F(animState);
    KV_F(useAltClip);
    KV_F(currentClip);
    KV_F(currentSpeed);
    KV_F(idleTimer);
    KV_F(savedPosition);
    KV_F(savedEuler);
    KV_F(poseSaved);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
    KV_M(OnLeapDone);
}

KV_REFLECT(AnimalRing, "Kolvi.Game.AnimalWheel", "AnimalRing", GameCore::kGameAssembly)
{
    KV_F(targetSlot);
    KV_F(spinning);
    KV_F(rotator);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnSpinStarted);
    KV_M(OnSpinFinished);
}

// --- WheelAnimal ---------------------------------------------------------------------------

void WheelAnimal::Start()
{
    Init();
    // The upper bound is left out for whole numbers, so the wait is 0 or 1 s.
    idleTimer = float(KolviEngine::Random::Range(0, 2));
}

void WheelAnimal::Init()
{
    // Without children all three members stay null. IsPlaying, Play and StretchByAngle check for
    // that, so such a figure can still be placed and can leap.
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const int32_t children = own->get_childCount();
    model = children > 0 ? own->GetChild(0)->get_gameObject() : nullptr;
    marker = children > 1 ? own->GetChild(1)->get_gameObject() : nullptr;
    animation = model ? model->GetComponent<KolviEngine::Animation>() : nullptr;
}

void WheelAnimal::OnDestroy()
{
    // The settlement must not put back a figure that is gone.
    if (SettleState::Instance().movedAnimal == this)
        SettleState::Instance().movedAnimal = nullptr;
}

void WheelAnimal::Update()
{
    const RoundFlow* flow = RoundFlow::Instance();
    // A running clip is left to end first, so an idle clip begun during betting delays the show
    // clip. The idle timer stands still meanwhile.
    if (!flow || IsPlaying())
        return;
    if (flow->bettingOpen)
    {
        idleTimer -= KolviEngine::Time::get_deltaTime();
        if (idleTimer < 0.0f)
        {
            PlayRandomIdle();
            idleTimer = float(KolviEngine::Random::Range(0, 2));
        }
    }
    else if (flow->winnerShowing)
    {
        // Reached again whenever the clip has ended, so it repeats for as long as the winner is
        // showing.
        if (useAltClip)
            PlayAlt();
        else
            PlayShow();
    }
}

bool WheelAnimal::IsPlaying()
{
    return animation && animation->get_isPlaying();
}

void WheelAnimal::PlayRandomIdle()
{
    const int32_t count = idleClips->Count();
    if (count == 0)
        return;
    const int32_t i = KolviEngine::Random::Range(0, count);
    // A clip without a speed of its own runs at 1: with three clips and two speeds, index 2 takes
    // the fallback.
    const float speed = i < idleSpeeds->Count() ? (*idleSpeeds)[i] : 1.0f;
    Play((*idleClips)[i].Get(), speed);
    animState = 0;
}

void WheelAnimal::PlayShow()
{
    Play(showClip.Get(), showSpeed);
    animState = 1;
}

void WheelAnimal::PlayAlt()
{
    if (animation)
        animation->Stop();
    Play(altClip.Get(), altSpeed);
    animState = 2;
}

void WheelAnimal::Play(sr::String* clip, float speed)
{
    // Recorded before the check below, so the clip and speed asked for can be read even when the
    // figure has no animation to play them.
    currentClip = clip ? sr::Ref<sr::String>(clip) : sr::String::Empty();
    currentSpeed = speed;
    if (!animation || !clip)
        return;
    if (const sr::Ref<KolviEngine::AnimationState> state = animation->get_Item(clip))
        state->set_speed(speed);
    animation->Play(clip);
}

void WheelAnimal::UpdateSlotIndex()
{
    // The angle loses its fraction, is rounded to whole slots and counted backwards, because the
    // ring turns by negative angles. With 24 slots of 15 degrees, 352.6 becomes 352, rounds to 23
    // and gives slot 1. The zero case is separate because 24 - 0 would lie outside the slots.
    const int32_t a = int32_t(get_transform()->get_eulerAngles().y);
    angle = float(a);
    const float step = SlotAngle();
    const int32_t r = step > 0.0f ? int32_t(std::nearbyint(float(a) / step)) : 0;
    slotIndex = r == 0 ? 0 : SlotCount() - r;
}

void WheelAnimal::SavePose()
{
    // Has to run before the figure moves. A second call without a RestorePose between them would
    // replace the original pose with the moved one.
    poseSaved = true;
    SettleState::Instance().movedAnimal = this;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    savedPosition = own->get_localPosition();
    savedEuler = own->get_localEulerAngles();
}

void WheelAnimal::RestorePose()
{
    if (!poseSaved)
        return;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // Ends a leap still running; its next step would otherwise overwrite the pose put back below.
    // The cleared flag makes a second call do nothing.
    Tweening::DOKill(own.Get());
    own->set_localPosition(savedPosition);
    own->set_localEulerAngles(savedEuler);
    poseSaved = false;
}

std::vector<Vector3> WheelAnimal::LeapPath(const Vector3& from)
{
    // From (18, 0, 0) to the centre at (0, 3, 0) the midpoint is (9, 1.5, 0), raised to (9, 11.5,
    // 0). The handles lie halfway to it, at (13.5, 5.75, 0) and (4.5, 7.25, 0).
    const Vector3 middle = (from + kCentre) * 0.5f + Vector3(0.0f, kLeapRise, 0.0f);
    const Vector3 first = (from + middle) * 0.5f;
    const Vector3 second = (kCentre + middle) * 0.5f;
    // The curve takes its two handles as offsets from their end points, hence the subtractions.
    const sr::Ref<GameCore::BezierCurve> curve = sr::New<GameCore::BezierCurve>(from, first - from, second - kCentre, kCentre);
    std::vector<Vector3> points;
    points.reserve(kPathPoints);
    for (int32_t i = 0; i < kPathPoints; ++i)
        points.push_back(curve->GetPoint(float(i) / float(kPathPoints)));
    return points;
}

void WheelAnimal::Leap(float duration)
{
    SavePose();
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const sr::Ref<Tweening::Sequence> leap = Tweening::MakeSequence();
    // The shake changes only the scale, so the path, computed now from the present position, still
    // starts where the figure stands a second later. The whole leap takes that second plus the
    // duration.
    leap->Append(Tweening::DOShakeScale(own.Get(), kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness).Get());
    const sr::Ref<Tweening::PathTweener> path = Tweening::DOLocalPath(own.Get(), LeapPath(own->get_localPosition()), duration);
    path->OnComplete(Tweening::TweenCallback::Bind<&WheelAnimal::OnLeapDone>(this));
    leap->Append(path.Get());
    if (TurnsOnLeap(slotIndex))
    {
        // Joined to the path, not appended, so both run together. The turn starts 0.1 s after the
        // path and, being as long, ends 0.1 s after it.
        const sr::Ref<Tweening::Tweener> turn =
            Tweening::DOLocalRotate(own.Get(), own->get_localEulerAngles() + Vector3(0.0f, 180.0f, 0.0f), duration);
        turn->SetDelay(kTurnDelay);
        leap->Join(turn.Get());
    }
}

void WheelAnimal::PlaceAtCentre()
{
    SavePose();
    if (TurnsOnLeap(slotIndex))
    {
        const sr::Ref<KolviEngine::Transform> own = get_transform();
        own->set_localEulerAngles(own->get_localEulerAngles() + Vector3(0.0f, 180.0f, 0.0f));
    }
    SetCentrePosition();
}

void WheelAnimal::SetCentrePosition()
{
    get_transform()->set_localPosition(kCentre);
}

void WheelAnimal::StretchByAngle()
{
    if (!model)
        return;
    // Half the world angle lies between 0 and 180 degrees, where the sine is not negative. The
    // height therefore runs from 2 at angle 0 to 4 at 180.
    const float y = std::fmod(get_transform()->get_eulerAngles().y, 360.0f);
    model->get_transform()->set_localScale(Vector3(1.0f, 2.0f * (1.0f + std::sin(WheelUtil::DegToRad(y / 2.0f))), 1.0f));
}

// --- AnimalRing ----------------------------------------------------------------------------

void AnimalRing::OnDestroy()
{
    // A ring installed since then stays in place when this one goes.
    if (Instance() == this)
        Install(nullptr);
}

void AnimalRing::Start()
{
    rotator = GetComponent<WheelRotator>();
    if (!rotator)
    {
        GameCore::LogWithStack("The animal ring has no rotator: one is added", kRingTag);
        rotator = get_gameObject()->AddComponent<WheelRotator>();
    }
    rotator->AddOnSpinStart(WheelRotator::Callback::Bind<&AnimalRing::OnSpinStarted>(this));
    rotator->AddOnSpinEnd(WheelRotator::Callback::Bind<&AnimalRing::OnSpinFinished>(this));
}

bool AnimalRing::IsSlot(int32_t slot, const char* call)
{
    if (slot >= 0 && slot < int32_t(kSlotCount))
        return true;
    GameCore::Log(std::string("Animal ring ") + call + " at slot " + std::to_string(slot) + " outside 0 to 23: not done", kRingTag);
    return false;
}

WheelAnimal* AnimalRing::FigureAt(int32_t index)
{
    return index >= 0 && index < items->Count() ? sr::Cast<WheelAnimal>((*items)[index]).Get() : nullptr;
}

float AnimalRing::GetTargetAngle(int32_t slot)
{
    WheelAnimal* first = FigureAt(0);
    // Without a figure to ask, the step is 0 and the target is the five turns alone.
    const float step = first ? first->SlotAngle() : 0.0f;
    return float(slot) * step + kFiveTurns;
}

void AnimalRing::SpinTo(int32_t slot, float secondsLeft)
{
    if (!IsSlot(slot, "spin"))
        return;
    if (!rotator)
    {
        GameCore::Log("Animal ring spin before its start bound a rotator: not done", kRingTag);
        return;
    }
    targetSlot = slot;
    // The sign makes the ring turn backwards: slot 7 gives -(1800 + 7 * 15) = -1905. The spinning
    // flag is left to the rotator's start callback.
    rotator->Spin(secondsLeft, WheelGameData::Instance().spinTime, -GetTargetAngle(slot));
}

void AnimalRing::SnapTo(int32_t slot)
{
    if (!IsSlot(slot, "snap"))
        return;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // The turn is taken from the present angle, so list entry 0 comes to the slot only if the ring
    // stood at 0 before.
    const Vector3 now = own->get_localEulerAngles();
    own->set_localEulerAngles(Vector3(now.x, now.y - GetTargetAngle(slot), now.z));
    OnSpinFinished();
}

void AnimalRing::OnSpinFinished()
{
    // Needs the ring at its final angle, since the figures' world angles contain the ring's
    // rotation.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (WheelAnimal* figure = FigureAt(i))
            figure->UpdateSlotIndex();
    spinning = false;
}

void AnimalRing::StopSpin()
{
    spinning = false;
    if (rotator)
        rotator->Stop();
}

WheelAnimal* AnimalRing::FigureAtSlot(int32_t slot)
{
    if (!IsSlot(slot, "look-up"))
        return nullptr;
    // The list index is no substitute for slotIndex: after a spin to slot 7, slot 0 holds list
    // entry 17.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (WheelAnimal* figure = FigureAt(i); figure && figure->slotIndex == slot)
            return figure;
    GameCore::LogWithStack("No animal figure stands at slot " + std::to_string(slot), kRingTag);
    return nullptr;
}

void AnimalRing::PlaceAt(int32_t slot)
{
    if (WheelAnimal* figure = FigureAtSlot(slot))
        figure->PlaceAtCentre();
}

void AnimalRing::ArrangeByOrder()
{
    const auto& order = WheelGameData::Instance().animalOrder;
    for (int32_t i = 0; i < items->Count() && i < int32_t(order.size()); ++i)
    {
        const int32_t wanted = int32_t(order[size_t(i)]);
        WheelAnimal* figure = FigureAt(i);
        if (figure && figure->IsKind(wanted))
            continue;
        if (wanted < 1 || wanted > 4)
        {
            GameCore::Log("Animal order names kind " + std::to_string(wanted) + " outside 1 to 4 at slot " +
                              std::to_string(i) + ": the arrangement stops there",
                          kRingTag);
            return;
        }
        // Only the figures not yet in their place count; a kind missing from them stops it.
        int32_t found = -1;
        // Entries before i are settled and must not be taken. With kinds 1, 2, 3 and the order 3,
        // 1, 2, the first swap gives 3, 2, 1 and the second 3, 1, 2.
        for (int32_t j = i + 1; j < items->Count() && found < 0; ++j)
            if (WheelAnimal* other = FigureAt(j); other && other->IsKind(wanted))
                found = j;
        if (found < 0)
        {
            GameCore::LogWithStack("No animal figure of kind " + std::to_string(wanted) + " left for slot " +
                                       std::to_string(i) + ": the arrangement stops there",
                                   kRingTag);
            return;
        }
        Swap(i, found);
    }
}

void AnimalRing::ResetRing()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    own->set_localEulerAngles(Vector3(0.0f, 0.0f, 0.0f));
    Tweening::DOKill(own.Get());
    // The rotator and the figures' tweens have to be stopped before the relayout, or they would go
    // on moving what it has just placed.
    StopSpin();
    for (int32_t i = 0; i < items->Count(); ++i)
        if (WheelAnimal* figure = FigureAt(i))
            Tweening::DOKill(figure->get_transform().Get());
    // The relayout arranges the figures first.
    Relayout();
}
} // namespace AnimalWheel::Scene
