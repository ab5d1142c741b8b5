/*
 * Plays the bonus round, in which a ball rolls down a triangle of pegs to its prize. BonusPanel
 * asks the server to start, and StartRun turns the returned path into pegs and rolling directions
 * for BonusBall. The ball runs one tween sequence and calls back at its end, when the panel tells
 * the server that the bonus is done. ShowPath has to come before a further run, because it
 * restores the ball that the last run shrank. ShowPayout then shows the figures in the panel and
 * in PayoutPanel.
 */
#include "Game/Games/GemBoard/GemBonus.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "ScriptAPI/Core/Services.h"

namespace GemBoard
{
namespace
{
constexpr const char* kBonusTag = "GemBonus";

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
} // namespace

KV_REFLECT(BonusBall, "Kolvi.Game.GemBoard", "BonusBall", GameCore::kGameAssembly)
{
    KV_F(animation);
    KV_F(elapsed);
    b.Trace(&BonusBall::sequence);
    KV_M(UpdateSpeed);
    KV_M(ResetSpeed);
    KV_M(Finish);
}

KV_REFLECT(PayoutPanel, "Kolvi.Game.GemBoard", "PayoutPanel", GameCore::kGameAssembly)
{
    KV_F(totalText);
    KV_F(amountText);
    KV_F(closeButton);
    KV_M(Start);
    KV_M(Close);
}

KV_REFLECT(BonusPanel, "Kolvi.Game.GemBoard", "BonusPanel", GameCore::kGameAssembly)
{
    KV_F(pathTexts);
    KV_F(pegs);
    KV_F(ball);
    KV_F(secondText);
    KV_F(firstText);
    KV_F(secondValue);
    KV_F(firstValue);
    KV_F(startButton);
    KV_F(payoutPanel);
    KV_F(running);
    KV_F(prize);
    b.Trace(&BonusPanel::route);
    KV_M(Start);
    KV_M(OnStartClicked);
    KV_M(OnBallFinished);
}

// Needs at least one peg in route and one direction fewer than pegs: directions[k - 1] belongs to
// the move from peg k - 1 to peg k. The first move, onto the top peg, has no pair of values behind
// it and uses false.
void BonusBall::Run(const sr::Vector<sr::Ref<KolviEngine::Transform>>& route, const std::vector<bool>& directions)
{
    sequence = Tweening::MakeSequence();
    sequence->Append(MakeStep(route[0].Get(), false).Get());
    for (size_t k = 1; k < route.size(); ++k)
    {
        sequence->AppendInterval(kPauseSeconds);
        sequence->Append(MakeStep(route[k].Get(), directions[k - 1]).Get());
    }
    // Insert places the shrink at a fixed time from the start of the sequence, alongside the moves
    // instead of after them. If the step or pause times change, kShrinkAt has to be changed with
    // them.
    sequence->Insert(kShrinkAt, Tweening::DOScale(get_transform().Get(), KolviEngine::Vector3(0, 0, 0), kShrinkSeconds).Get());
    sequence->OnComplete(Tweening::TweenCallback::Bind<&BonusBall::Finish>(this));
}

// The target position is read while the sequence is being built, so a peg that moves during the
// run is not followed.
sr::Ref<Tweening::Tween> BonusBall::MakeStep(KolviEngine::Transform* target, bool direction)
{
    const sr::Ref<Tweening::Tweener> move =
        Tweening::DOMove(get_transform().Get(), target->get_position() + KolviEngine::Vector3(0, kAbovePeg, 0), kStepSeconds);
    move->SetEase(Tweening::Ease::InOutCubic);
    // Each step starts slow: the speed is reset as it starts, so a second run's first step does
    // not inherit the last step's time.
    move->OnStart(Tweening::TweenCallback::FromLambda([this, direction] {
        ResetSpeed();
        SetRolling(direction);
    }));
    move->OnUpdate(Tweening::TweenCallback::Bind<&BonusBall::UpdateSpeed>(this));
    return move;
}

void BonusBall::SetRolling(bool direction)
{
    if (!animation)
        return;
    animation->loop = true;
    // The direction is true for two equal path values, and the frames then run backwards; unequal
    // values and the first move play them forwards.
    animation->forward = !direction;
    animation->Play();
}

void BonusBall::UpdateSpeed()
{
    elapsed += KolviEngine::Time::get_deltaTime();
    // The frame interval goes from slow to fast in the first second of a step and back in the
    // next. At 0.5 s it is halfway, at 1.0 s fast, at 1.25 s a quarter of the way back. Lerp
    // clamps its factor, so after 2 s it stays slow.
    const float interval = elapsed < 1.0f ? Lerp(kSlowInterval, kFastInterval, elapsed) : Lerp(kFastInterval, kSlowInterval, elapsed - 1.0f);
    if (animation)
        animation->interval = interval;
}

void BonusBall::ResetSpeed()
{
    elapsed = 0;
    if (animation)
        animation->interval = kSlowInterval;
}

// Stops the frames but leaves the tween sequence alone.
void BonusBall::StopRolling()
{
    if (animation)
        animation->playing = false;
}

void BonusBall::Finish()
{
    // Cleared before the callback, so that a new run started from there would keep its own
    // sequence.
    sequence = nullptr;
    if (onFinished)
        onFinished();
    else
        GameCore::Log("The ball finished without its callback", kBonusTag);
}

void PayoutPanel::Start() { BindButton<&PayoutPanel::Close>(closeButton.Get(), this); }

void PayoutPanel::Show(int64_t total, int64_t amount)
{
    ShowNumber(totalText.Get(), total);
    ShowNumber(amountText.Get(), amount);
    get_gameObject()->SetActive(true);
}

// Closing the payout also leaves the table, so this ends the player's stay and not just the
// display.
void PayoutPanel::Close()
{
    get_gameObject()->SetActive(false);
    LeaveTable();
}

// Pegs are numbered row by row in a triangle: row n starts at n * (n + 1) / 2 and holds n + 1
// pegs. Each change between neighbouring values moves the ball one place along its row, and equal
// values keep the place. Values starting 1, 1, 0, 0 give pegs 0, 1, 3 + 1 = 4 and 6 + 1 = 7. At
// most one change is added per row, so the place never passes the row's end.
std::array<int32_t, kBonusPathSteps> BonusPanel::RoutePegs(const int32_t (&values)[kBonusPathSteps])
{
    std::array<int32_t, kBonusPathSteps> pegIndices{};
    int32_t unequal = 0;
    for (int32_t level = 1; level < int32_t(kBonusPathSteps); ++level)
    {
        unequal += values[level - 1] != values[level] ? 1 : 0;
        pegIndices[size_t(level)] = level * (level + 1) / 2 + unequal;
    }
    return pegIndices;
}

void BonusPanel::Start()
{
    if (!startButton)
        return;
    startButton->get_gameObject()->SetActive(true);
    BindButton<&BonusPanel::OnStartClicked>(startButton.Get(), this);
}

void BonusPanel::ShowPath(const int32_t (&values)[kBonusPathSteps])
{
    for (int32_t i = 0; i < int32_t(kBonusPathSteps) && i < pathTexts->Count(); ++i)
        ShowNumber((*pathTexts)[i].Get(), values[i]);
    if (!ball)
        return;
    ball->get_transform()->set_localPosition(KolviEngine::Vector3(0, kBallStartY, 0));
    // A run ends with the ball scaled to zero, so without this the next one would be invisible.
    ball->get_transform()->set_localScale(KolviEngine::Vector3(1, 1, 1));
    ball->StopRolling();
}

// Stores the figures as well as showing them, because OnBallFinished shows them again after the
// run.
void BonusPanel::SetFigures(int64_t first, int64_t second)
{
    firstValue = first;
    secondValue = second;
    ShowNumber(firstText.Get(), first);
    ShowNumber(secondText.Get(), second);
}

void BonusPanel::OnStartClicked() { GameController::get_Instance()->SendBonusStart(); }

void BonusPanel::StartRun(const int32_t (&values)[kBonusPathSteps], int32_t prizeValue)
{
    // A second result would replace the path, the prize and the route of the run in progress, so
    // it is dropped.
    if (running)
    {
        GameCore::LogWithStack("A bonus result while the ball runs", kBonusTag);
        return;
    }
    // Checked before anything changes, so a refused result leaves the start button and the stored
    // path as they were. The peg count also guards the indexes that RoutePegs gives.
    if (!ball || pegs->Count() < kPegCount)
    {
        GameCore::Log("The bonus panel has " + std::to_string(pegs->Count()) + " pegs and " + (ball ? "a" : "no") + " ball", kBonusTag);
        return;
    }
    std::copy(std::begin(values), std::end(values), std::begin(path));
    prize = prizeValue;
    route.clear();
    directions.clear();
    if (startButton)
        startButton->get_gameObject()->SetActive(false);
    for (const int32_t peg : RoutePegs(path))
        route.push_back((*pegs)[peg]);
    // True where two neighbouring values are equal, the opposite of the test in RoutePegs. This
    // gives one entry per move between pegs, as Run expects.
    for (int32_t s = 1; s < int32_t(kBonusPathSteps); ++s)
        directions.push_back(path[s - 1] == path[s]);
    // Set before the run, so the callback is in place when the sequence completes.
    ball->SetOnFinished([this] { OnBallFinished(); });
    ball->Run(route, directions);
    running = true;
}

void BonusPanel::OnBallFinished()
{
    GameCore::Log("The ball reached the prize " + std::to_string(prize), kBonusTag);
    // Cleared before the server is told, so a result that follows is not refused as coming during
    // a run.
    running = false;
    ShowNumber(firstText.Get(), firstValue);
    ShowNumber(secondText.Get(), secondValue);
    GameController::get_Instance()->SendBonusDone();
}

void BonusPanel::ShowPayout(int64_t amount, int64_t total)
{
    SetFigures(amount, total);
    // Total and amount change places here: PayoutPanel::Show takes the total first. Both are
    // int64_t, so a mix-up would compile.
    if (payoutPanel)
        payoutPanel->Show(total, amount);
    else
        GameCore::Log("No payout panel for " + std::to_string(amount), kBonusTag);
}
} // namespace GemBoard
