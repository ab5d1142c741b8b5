/*
 * Runs a prize wheel whose outcome is fixed before it turns: Show draws a sector and labels the
 * disc so that this sector carries the prize, and Pull later starts a spin aimed at it. Show
 * therefore has to come before Pull. Update drives the spin by state, through either a roll back
 * or a pointer drop, to a stop where the claim is sent. The answer arrives in OnResult as an
 * event, and a granted one starts a coin shower in batches. Finish and Close both pay through
 * Credit, which zeroes amount so that the gold is added once.
 */
#include "Game/Hall/UI/Lobby/LuckyWheel.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/UiUtil.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kWheelTag = "LuckyWheel";
using KolviEngine::Mathf;
using KolviEngine::Vector3;
} // namespace

KV_REFLECT(LuckyWheel, kUiNamespace, "LuckyWheel", GameCore::kGameAssembly)
{
    KV_F(spinButton);
    KV_F(closeButton);
    KV_F(disc);
    KV_F(hint);
    KV_F(lever);
    KV_F(knob);
    KV_F(pointer);
    KV_F(state);
    KV_F(stepsPassed);
    KV_F(elapsed);
    KV_F(amount);
    KV_F(targetSector);
    KV_F(targetStep);
    KV_F(speed);
    KV_F(angle);
    KV_F(pointerStart);
    KV_F(tickDone);
    KV_F(overshoot);
    KV_F(overshootDepth);
    KV_F(minimumSpeed);
    KV_F(batchesLeft);
    KV_F(remainder);
    KV_F(coinsPerBatch);
    KV_F(goldPerCoin);
    KV_F(granted);
    KV_F(coinSprite);
    KV_F(finishGuard);
    b.Trace(&LuckyWheel::m_Labels);
    b.Trace(&LuckyWheel::m_Coins);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Show);
    KV_M(Pull);
    KV_M(ReturnLever);
    KV_M(StartHint);
    // StartSpin, StartShower and PlayNextBatch are also started by name through Invoke, so a
    // rename has to reach those strings as well.
    KV_M(StartSpin);
    KV_M(StartShower);
    KV_M(Update);
    KV_M(OnResult);
    KV_M(PlayNextBatch);
    KV_M(OnCoinDone);
    KV_M(Close);
}

// Scales the prize by the ratio of the widths, so narrow sectors show more than wide ones and the
// target shows the prize itself. With target 1 (width 2) and a prize of 1000, sector 0 (width 6)
// shows 2 * 1000 / 6 = 333.
int32_t LuckyWheel::LabelAmount(int32_t sector, int32_t target, int32_t prize)
{
    const int32_t width = kSectorWidths[size_t(sector)];
    if (width == 0)
        return 0;
    // Wide enough that a large prize cannot overflow before the division.
    return int32_t(int64_t(kSectorWidths[size_t(target)]) * prize / width);
}

// Splits the prize into full batches plus one smaller batch for the rest, rounding a part coin up.
// For 2300 with 5 coins of 200, a batch is worth 1000, the rest is 300 and the result is {5, 5,
// 2}.
std::vector<int32_t> LuckyWheel::Batches(int32_t prize, int32_t perBatch, int32_t perCoin)
{
    const int32_t batchValue = perBatch * perCoin;
    const int32_t rest = batchValue > 0 ? prize % batchValue : 0;
    int32_t count = batchValue > 0 ? prize / batchValue + (rest != 0 ? 1 : 0) : 1;
    // A prize of 0 still gives one full batch, so a shower has at least one batch to play and can
    // reach its end.
    count = std::max(count, 1);
    std::vector<int32_t> batches(size_t(count), perBatch);
    if (rest != 0 && perCoin > 0)
        batches.back() = rest / perCoin + (rest % perCoin != 0 ? 1 : 0);
    return batches;
}

void LuckyWheel::Awake()
{
    coinSprite = CoinShower::LoadCoinSprite();
    Bind();
}

void LuckyWheel::Bind()
{
    KolviEngine::Transform* own = get_transform().Get();
    spinButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kWheelSpinButton, kWheelTag);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kWheelCloseButton, kWheelTag);
    disc = TransformUtil::FindRequired(own, Names::kWheelDisc, kWheelTag);
    hint = TransformUtil::FindRequired(own, Names::kWheelHint, kWheelTag);
    lever = TransformUtil::FindRequired(own, Names::kWheelLever, kWheelTag);
    // The knob is looked up below the lever, so it stays null when the lever is missing; Pull and
    // ReturnLever test both before animating.
    knob = lever ? TransformUtil::FindRequired(lever.Get(), Names::kWheelKnob, kWheelTag) : nullptr;
    pointer = TransformUtil::FindRequired(own, Names::kWheelPointer, kWheelTag);
    const sr::Ref<KolviEngine::Transform> labels =
        disc ? TransformUtil::FindRequired(disc.Get(), Names::kWheelLabels, kWheelTag) : nullptr;
    if (!labels)
        return;
    // Labels are found by name, "0", "1" and so on, not by child order. The position in m_Labels
    // is then used as the sector index in Show.
    for (int32_t i = 0; i < labels->get_childCount(); ++i)
        if (const sr::Ref<KolviEngine::Transform> label =
                TransformUtil::FindRequired(labels.Get(), std::to_string(i).c_str(), kWheelTag))
            m_Labels.push_back(label->GetComponent<KolviEngine::UI::Text>());
}

void LuckyWheel::Start()
{
    if (spinButton)
    {
        spinButton->set_enabled(true);
        spinButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LuckyWheel::Pull>(this));
    }
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LuckyWheel::Close>(this));
    GameCore::AddSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallValuePair, GameCore::EventCallback::Bind<&LuckyWheel::OnResult>(this));
    });
}

void LuckyWheel::OnDestroy()
{
    if (HallView::get_Instance())
        GameHall::HallView::PopupOpen = false;
    // Has to name the same event and method as the registration in Start, so that the listener
    // added there is the one taken off.
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallValuePair, GameCore::EventCallback::Bind<&LuckyWheel::OnResult>(this));
    });
    // Coins still flying when the wheel goes would stay behind, shrunk, in the gold display.
    m_Shower.Clear(m_Coins);
}

void LuckyWheel::Show(int32_t prize)
{
    amount = prize;
    // The draw starts at 1, so sector 0 is never the target; StartSpin rejects it too. It has to
    // come before the labels, which are computed from the target.
    targetSector = KolviEngine::Random::Range(1, 8);
    for (size_t i = 0; i < m_Labels.size() && i < kSectorWidths.size(); ++i)
        if (m_Labels[i])
            m_Labels[i]->set_text(sr::String::FromUtf8(std::to_string(LabelAmount(int32_t(i), targetSector, amount))).Get());
    GameHall::HallView::PopupOpen = true;
    Tweening::DOScale(get_transform().Get(), Vector3::get_one(), 1.0f)
        ->OnComplete(KolviEngine::EngineAction<>::Bind<&LuckyWheel::StartHint>(this));
}

void LuckyWheel::StartHint()
{
    if (hint)
        Tweening::DOLocalMoveY(hint.Get(), 220, 0.5f)->SetLoops(-1, Tweening::LoopType::Yoyo);
}

void LuckyWheel::Pull()
{
    // Blocks a second pull, which would schedule another StartSpin and restart the spin midway.
    if (spinButton)
        spinButton->set_interactable(false);
    if (hint)
    {
        // The hint's tween loops without end, so it is killed before the object is hidden.
        Tweening::DOKill(hint.Get(), false);
        hint->get_gameObject()->SetActive(false);
    }
    if (lever && knob)
    {
        const sr::Ref<Tweening::Sequence> pull = Tweening::MakeSequence();
        // The knob turns by the opposite angle to the lever, which cancels the lever's tilt and
        // keeps the knob facing the same way.
        pull->Append(Tweening::DOLocalRotate(lever.Get(), Vector3(75, 0, 0), 0.35f).Get())
            ->Join(Tweening::DOScale(knob.Get(), Vector3(1.5f, 1.5f, 1.5f), 0.35f).Get())
            ->Join(Tweening::DOLocalRotate(knob.Get(), Vector3(-75, 0, 0), 0.35f).Get());
        pull->OnComplete(KolviEngine::EngineAction<>::Bind<&LuckyWheel::ReturnLever>(this));
    }
    GameCore::GameSoundManager::PlayEffectByName(kLeverSound);
    // Lever down and back take 0.35 s each, 0.7 s together, so the lever is at rest again before
    // the disc starts at 1 s. The spin starts even if the lever parts are missing.
    Invoke(sr::String::FromUtf8("StartSpin").Get(), 1.0f);
}

void LuckyWheel::ReturnLever()
{
    if (!lever || !knob)
        return;
    const sr::Ref<Tweening::Sequence> back = Tweening::MakeSequence();
    back->Append(Tweening::DOLocalRotate(lever.Get(), Vector3::get_zero(), 0.35f).Get())
        ->Join(Tweening::DOScale(knob.Get(), Vector3::get_one(), 0.35f).Get())
        ->Join(Tweening::DOLocalRotate(knob.Get(), Vector3::get_zero(), 0.35f).Get());
}

// Picks the step to stop in and one of two endings: overshoot 1 ends just past a step boundary,
// otherwise the disc rolls back within the step.
void LuckyWheel::StartSpin()
{
    stepsPassed = 1;
    elapsed = 0;
    overshoot = KolviEngine::Random::Range(0, 2);
    overshootDepth = KolviEngine::Random::Range(13.0f, 15.1f);
    state = kSpinning;
    const int32_t t = targetSector;
    if (t < 1 || t >= int32_t(m_Widths.size()))
    {
        targetStep = 0;
        return;
    }
    // The sum of widths up to the target gives its range of steps. For sector 4 that is 6 + 2 + 4
    // + 3 + 5 = 20 for high and 15 for low, so it covers steps 16 to 20, or 180 to 240 degrees.
    int32_t high = 0;
    for (int32_t i = 0; i <= t; ++i)
        high += m_Widths[size_t(i)];
    const int32_t low = high - m_Widths[size_t(t)];
    targetStep = KolviEngine::Random::Range(low, high);
    // The overshoot ending comes to rest one step further on, so it aims one step earlier.
    if (overshoot == 1)
        --targetStep;
    if (m_Widths[size_t(t)] == 1)
        targetStep = low;
    else
    {
        // Keeps the target between low + 1 and high - 1, here 16 to 19. A roll back rests in that
        // step and an overshoot in the next, at most step 20, so both stay inside the sector.
        if (targetStep <= low)
            targetStep = low + 1;
        if (targetStep >= high)
            targetStep = high - 1;
    }
}

void LuckyWheel::Update()
{
    const float dt = KolviEngine::Time::get_deltaTime();
    switch (state)
    {
    case kSpinning: Spin(dt); break;
    case kSettling: Settle(dt); break;
    case kPointerFalling: FallBack(dt); break;
    case kStopped:
        // Goes idle before asking, so the claim is sent in one frame and not repeated on the next.
        state = kIdle;
        if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
            hall->RequestQueryTwo();
        break;
    default: break;
    }
}

void LuckyWheel::SetDiscAngle(float degrees)
{
    if (disc)
        disc->set_localEulerAngles(Vector3(0, 0, degrees));
}

void LuckyWheel::SetPointerAngle(float degrees)
{
    // The angle is kept here as set, because MovePointer and the endings go on from it and a
    // negative value would not read back from the transform as such.
    m_PointerZ = degrees;
    if (pointer)
        pointer->set_localEulerAngles(Vector3(0, 0, degrees));
}

// Moves the disc by one frame. The angle falls from 0 and stepsPassed counts the 12-degree steps,
// starting at 1.
void LuckyWheel::Spin(float dt)
{
    elapsed += dt;
    const int32_t cruiseSteps = targetStep + (overshoot == 1 ? 41 : 40);
    // Speed climbs to 110 by 1.1 s and then jumps to 255 until the cruise steps are done. Slowing
    // from 255 to 20 at 55 per second takes about 587 degrees, some 49 steps, so the target comes
    // round near targetStep + 90, three turns after its first pass.
    if (stepsPassed < cruiseSteps)
        speed = elapsed > 1.1f ? 255.0f : 100.0f * elapsed;
    else if (speed != minimumSpeed)
        speed = std::max(speed - 55.0f * dt, minimumSpeed);
    float boundary = StepBoundary();
    // The speed limit keeps earlier passes over the target from ending the spin. The remainders
    // are compared because stepsPassed counts on over several turns.
    if (speed <= 20 && stepsPassed % kStepsPerTurn == targetStep % kStepsPerTurn)
    {
        // The depth is at least 13, so the disc is already past the step's end at 12 degrees, yet
        // short of the 16 at which the next step would be counted.
        if (angle <= boundary - overshootDepth && overshoot == 1)
        {
            pointerStart = m_PointerZ;
            state = kPointerFalling;
            return;
        }
        if (angle <= boundary - 8 && overshoot != 1)
        {
            pointerStart = m_PointerZ;
            state = kSettling;
            return;
        }
    }
    angle -= speed * dt;
    SetDiscAngle(angle);
    // A step is counted 4 degrees after its end, which leaves room for the pointer to drop and for
    // the overshoot ending. The boundary is then read again, since the pointer and the tick below
    // need the new step's.
    if (angle < boundary - 16)
    {
        tickDone = false;
        ++stepsPassed;
        boundary = StepBoundary();
    }
    MovePointer();
    // The tick sounds as the step's end passes; tickDone holds it to one per step until the next
    // step clears it.
    if (angle < boundary - 12 && !tickDone)
    {
        tickDone = true;
        GameCore::GameSoundManager::PlayEffectByName(kTickSound);
    }
}

void LuckyWheel::MovePointer()
{
    // The peg pushes the pointer up to the high deflection, then lets it drop back.
    const float low = Mathf::Lerp(0, 28, speed / 255);
    const float high = Mathf::Lerp(32, 36, speed / 255);
    const float b = StepBoundary();
    // Outside the angle ranges below, the pointer stays where it was last set.
    float z = m_PointerZ;
    if (speed < 100)
    {
        if (b - 12 <= angle && angle <= b - 3.8f)
            z = Mathf::Lerp(low, high, (b - 4 - angle) / 8.2f);
        else if (b - 14 <= angle && angle <= b - 12)
            z = Mathf::Lerp(high, low, (b - 11 - angle) * 0.5f);
    }
    else
    {
        if (b - 11 <= angle && angle <= b - 3.8f)
            z = Mathf::Lerp(low, high, (b - 4 - angle) / 7.2f);
        else if (b - 16 <= angle && angle <= b - 11)
            z = Mathf::Lerp(high, low, (b - 4 - angle) / 5);
    }
    SetPointerAngle(z);
}

// Rolls the disc back from about 8 degrees into the step to 3.7, at 3 degrees per second, or
// roughly 1.4 s. The last bit is snapped, so the resting angle does not depend on frame length.
void LuckyWheel::Settle(float dt)
{
    speed = minimumSpeed;
    const float depth = float(stepsPassed - 1) * kStepDegrees;
    if (angle > -3.8f - depth)
    {
        angle = -3.7f - depth;
        SetDiscAngle(angle);
        SetPointerAngle(0);
        state = kStopped;
        return;
    }
    angle += minimumSpeed * dt;
    // This is how far the disc has rolled back: 0 at 8 degrees into the step and 4.2 at 3.8. The
    // pointer swings from its start towards -4 with it and is set to 0 at the stop.
    const float e = angle + kStepDegrees * float(stepsPassed) - kStepDegrees + 8;
    SetPointerAngle(Mathf::Lerp(pointerStart, -4, e / 5.2f));
    SetDiscAngle(angle);
}

void LuckyWheel::FallBack(float dt)
{
    speed = 20;
    float z = pointerStart - 20 * dt;
    // pointerStart serves as the running angle here, falling 20 degrees per second while the disc
    // stands still. A pointer at 10 reaches 0 after half a second, and that ends the spin.
    pointerStart = z;
    if (z < 0)
    {
        z = 0;
        state = kStopped;
    }
    SetPointerAngle(z);
}

void LuckyWheel::OnResult(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<QueryTwoEvent>(event.Get());
    if (!result)
        return;
    // An answer without values counts as code 0 and so as a refusal; granted then stays false and
    // Close credits nothing.
    const int64_t code = result->Values.empty() ? 0 : result->Values[0];
    if (code != 1)
    {
        GameHall::TipPanel::Show(sr::String::FromUtf8(kFailureTip).Get(), false, true, false, kFailureTipSeconds);
        return;
    }
    // Set before the shower, so closing the wheel during the tip or the coins still pays the
    // prize.
    granted = true;
    std::string text = kPrizeTip;
    // kPrizeTip has to contain {0}: without it find returns npos and replace throws.
    text.replace(text.find("{0}"), 3, std::to_string(amount));
    GameHall::TipPanel::Show(sr::String::FromUtf8(text).Get(), false, true, false, kPrizeTipSeconds);
    GameCore::GameSoundManager::PlayEffectByName(kWinSound);
    Invoke(sr::String::FromUtf8("StartShower").Get(), 1.0f);
}

void LuckyWheel::StartShower()
{
    const int32_t batchValue = coinsPerBatch * goldPerCoin;
    // For 2300 this leaves a remainder of 300 gold and three batches, played one second apart.
    remainder = batchValue > 0 ? amount % batchValue : 0;
    batchesLeft = int32_t(Batches(amount, coinsPerBatch, goldPerCoin).size());
    GameCore::Log("coin batches " + std::to_string(batchesLeft), kWheelTag);
    GameCore::Log("coin remainder " + std::to_string(remainder), kWheelTag);
    PlayNextBatch();
}

void LuckyWheel::PlayNextBatch()
{
    if (batchesLeft == 0)
        return;
    int32_t count = coinsPerBatch;
    // The last batch is rounded up just as in Batches, so 300 gold at 200 a coin gives 2 coins.
    // The two have to stay in step.
    if (batchesLeft == 1 && remainder != 0 && goldPerCoin > 0)
        count = remainder / goldPerCoin + (remainder % goldPerCoin != 0 ? 1 : 0);
    m_Shower.Play(coinSprite.Get(), get_transform().Get(), count,
                  KolviEngine::EngineAction<>::Bind<&LuckyWheel::OnCoinDone>(this), m_Coins);
    --batchesLeft;
    if (batchesLeft != 0)
        Invoke(sr::String::FromUtf8("PlayNextBatch").Get(), 1.0f);
}

void LuckyWheel::OnCoinDone()
{
    // CoinArrived is called first, so an arriving coin is still reported to the shower after the
    // guard is set. The guard keeps Finish from running twice.
    if (!m_Shower.CoinArrived() || finishGuard)
        return;
    Finish();
    finishGuard = true;
}

void LuckyWheel::Finish()
{
    // The callback can come in after the wheel's object was destroyed; nothing may be credited or
    // destroyed again then.
    if (!KolviEngine::Object::IsTruthy(this))
        return;
    GameCore::Log("coin shower done", kWheelTag);
    Credit();
    m_Shower.Clear(m_Coins);
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

// Needs a granted claim. The balance is raised before the badge is refreshed, so that the badge
// shows the new sum.
void LuckyWheel::Credit()
{
    if (!granted)
        return;
    if (GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance())
        if (const sr::Ref<GameCore::IUserInfo> user = current->get_UserData())
            user->set_Balance(user->get_Balance() + amount);
    // Makes a second call add 0, for example when Close is pressed while coins are flying and the
    // last one still lands.
    amount = 0;
    if (const sr::Ref<UserBadge> badge = UserBadge::get_Instance())
        badge->RefreshGold();
}

void LuckyWheel::Close()
{
    // Pays at once instead of waiting for the coins; OnDestroy then clears those still in flight.
    Credit();
    KolviEngine::Object::Destroy(get_gameObject().Get());
    GameCore::GameSoundManager::PlayCommonEffect();
    KolviEngine::Resources::UnloadUnusedAssets();
}
} // namespace GameHall::UI
