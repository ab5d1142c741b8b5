/*
 * Runs the dice double-up from guess to outcome. A guess goes out through the controller; the
 * answer stores the dice and the new win and plays the shake. The reveal waits for StartReveal,
 * which DiceAnimationEvents forwards to the panel. It shows the dice and, depending on whether the
 * win is 0, schedules Close or Rearm. The guess buttons have two separate switches, shown and
 * interactable, and both must be on before a guess can be pressed. Win, credits and history are
 * read from the shared SlotData.
 */
#include "Game/Games/SlotMachine/DoubleUpPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotScene.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kDiceTag = "SlotDoubleUp";

// The name is kept even when there is no animator, so the requested state can still be read from
// the panel.
void PlayState(KolviEngine::Animator* animator, std::string& kept, const char* state)
{
    kept = state;
    if (animator)
        animator->Play(sr::Autorelease(sr::String::FromUtf8(state)));
}

void SetButtonShown(KolviEngine::UI::Button* button, bool shown)
{
    if (button)
        GameCore::SetActiveIfDifferent(button->get_gameObject().Get(), shown);
}
} // namespace

// Rearm and Close are also reached by name through Invoke in DiceReveal, so renaming either means
// changing its string there too.
KV_REFLECT(DoubleUpPanel, "Kolvi.Game.SlotMachine", "DoubleUpPanel", GameCore::kGameAssembly)
{
    KV_F(DieFaces);
    KV_F(HistorySprites);
    KV_F(HistoryImages);
    KV_F(WinText);
    KV_F(CreditText);
    KV_F(TotalBetText);
    KV_F(GuessButtonA);
    KV_F(GuessButtonB);
    KV_F(GuessButtonC);
    KV_F(DieImageA);
    KV_F(DieImageB);
    KV_F(Root);
    KV_F(Cup);
    KV_F(DieA);
    KV_F(DieB);
    KV_F(ShakeAnimator);
    KV_F(ResultAnimatorA);
    KV_F(ResultAnimatorB);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Open);
    KV_M(GuessA);
    KV_M(GuessB);
    KV_M(GuessC);
    KV_M(OnDiceResult);
    KV_M(OnDiceHistory);
    KV_M(StartReveal);
    KV_M(ShowGuesses);
    KV_M(EnableGuesses);
    KV_M(DisableGuesses);
    KV_M(HideGuesses);
    KV_M(CollectFromDoubleUp);
    KV_M(DoubleAgain);
    KV_M(Rearm);
    KV_M(StartShake);
    KV_M(Close);
}

KV_REFLECT(DiceAnimationEvents, "Kolvi.Game.SlotMachine", "DiceAnimationEvents", GameCore::kGameAssembly)
{
    KV_M(StartReveal);
    KV_M(ShowGuesses);
}

// The same list serves OnEnable and OnDisable, which keeps what is added and what is removed in
// step.
template<class Visit>
void DoubleUpPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(SlotEventId::DiceResult, EventCallback::Bind<&DoubleUpPanel::OnDiceResult>(this));
    visit(SlotEventId::DiceHistory, EventCallback::Bind<&DoubleUpPanel::OnDiceHistory>(this));
}

// A panel that has already been replaced as the instance must not clear its successor.
void DoubleUpPanel::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void DoubleUpPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    GameCore::ShowText(WinText.Get(), std::to_string(SlotData::get_Instance().Win));
}

void DoubleUpPanel::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// Shows the history already held in SlotData, so that has to be stored before the panel is opened.
void DoubleUpPanel::Open()
{
    GameCore::SetActiveIfDifferent(Root.Get(), true);
    ShowInfo(SlotData::get_Instance().DiceHistory);
}

void DoubleUpPanel::ShowMeters()
{
    const SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(CreditText.Get(), std::to_string(data.Credits));
    GameCore::ShowText(WinText.Get(), std::to_string(data.Win));
}

void DoubleUpPanel::ShowInfo(std::span<const int32_t> history)
{
    ShowMeters();
    GameCore::ShowText(TotalBetText.Get(), std::to_string(SlotData::get_Instance().TotalBet));
    // A position without an image is passed over silently, while a value without a sprite is
    // logged. In both cases the loop goes on, so one bad entry does not hide the rest.
    for (size_t entry = 0; entry < history.size(); ++entry)
    {
        KolviEngine::UI::Image* image = EntryAt(HistoryImages.Get(), int32_t(entry));
        if (!image)
            continue;
        KolviEngine::Sprite* sprite = EntryAt(HistorySprites.Get(), history[entry]);
        if (!sprite)
        {
            GameCore::Log("Slot dice history value " + std::to_string(history[entry]) + " at " + std::to_string(entry) +
                              " without its sprite: not shown",
                          kDiceTag);
            continue;
        }
        image->get_gameObject()->SetActive(true);
        image->set_sprite(sprite);
    }
}

void DoubleUpPanel::Guess(int32_t guess) { GameController::get_Instance()->SendDiceGuess(guess); }

// The buttons are disabled first, so no second guess can be pressed during the shake. The win
// replaces the old one rather than adding to it, and its text is left for the reveal so that the
// outcome is not shown early. The dice are kept in fields because the reveal starts later, from a
// separate call.
void DoubleUpPanel::OnDiceResult(sr::Ref<GameCore::GameEvent> event)
{
    const DiceResultRecord& result = GameCore::ExpectEvent<DiceResultEvent>(event).Value;
    DisableGuesses();
    SlotData::get_Instance().Win = result.win;
    DieA = result.die1;
    DieB = result.die2;
    PlayShake(kShakeState);
}

void DoubleUpPanel::OnDiceHistory(sr::Ref<GameCore::GameEvent>)
{
    // The bet panel stores the history and opens the panel. A fresh history awaits a new guess: a
    // collect or a lost guess left the buttons dead, and the shake's end shows them again.
    EnableGuesses();
    // The guesses were only made interactable above; they become visible when ShowGuesses is
    // called.
    StartShake();
}

// The dice are passed by value, so a reveal under way keeps its own pair even if the fields
// change.
void DoubleUpPanel::StartReveal() { StartCoroutine(DiceReveal(DieA, DieB)); }

void DoubleUpPanel::SetGuesses(bool interactable)
{
    for (KolviEngine::UI::Button* button : {GuessButtonA.Get(), GuessButtonB.Get(), GuessButtonC.Get()})
        if (button)
            button->set_interactable(interactable);
}

// Changes visibility alone: buttons disabled earlier appear but stay dead until EnableGuesses
// runs.
void DoubleUpPanel::ShowGuesses()
{
    for (KolviEngine::UI::Button* button : {GuessButtonA.Get(), GuessButtonB.Get(), GuessButtonC.Get()})
        SetButtonShown(button, true);
}

void DoubleUpPanel::HideGuesses()
{
    DisableGuesses();
    for (KolviEngine::UI::Button* button : {GuessButtonA.Get(), GuessButtonB.Get(), GuessButtonC.Get()})
        SetButtonShown(button, false);
}

// The true marks the collect as coming from the double-up. The panel closes at once, without
// waiting for the answer.
void DoubleUpPanel::CollectFromDoubleUp()
{
    GameController::get_Instance()->SendCollect(true);
    Close();
}

// Enables the guesses that the last result disabled, then asks for another double-up. Going
// through the bet panel also turns auto-spin off.
void DoubleUpPanel::DoubleAgain()
{
    EnableGuesses();
    if (BetPanel* panel = BetPanel::Instance())
        panel->RequestDoubleUp();
    else
        GameController::get_Instance()->SendDoubleUp();
}

// Follows a win: puts the table back to its waiting look, with the cup shown and the dice hidden.
// The guesses stay hidden and disabled until DoubleAgain or a new history enables them and
// ShowGuesses brings them back.
void DoubleUpPanel::Rearm()
{
    HideGuesses();
    GameCore::SetActiveIfDifferent(Cup.Get(), true);
    ShowInfo(SlotData::get_Instance().DiceHistory);
    for (KolviEngine::UI::Image* die : {DieImageA.Get(), DieImageB.Get()})
        if (die)
            GameCore::SetActiveIfDifferent(die->get_gameObject().Get(), false);
}

void DoubleUpPanel::StartShake()
{
    PlayShake(kSecondShakeState);
    GameCore::SetActiveIfDifferent(Cup.Get(), false);
}

void DoubleUpPanel::Close()
{
    HideGuesses();
    for (KolviEngine::UI::Image* die : {DieImageA.Get(), DieImageB.Get()})
        if (die)
            GameCore::SetActiveIfDifferent(die->get_gameObject().Get(), false);
    GameCore::SetActiveIfDifferent(Cup.Get(), false);
    GameCore::SetActiveIfDifferent(Root.Get(), false);
    SlotData& data = SlotData::get_Instance();
    // The state is set before the flag is cleared, so the layout watcher finds state 6 when it
    // next applies the controls.
    data.State = 6;
    data.ButtonsFresh = false;
    RefreshSceneMeters();
}

void DoubleUpPanel::PlayShake(const char* state) { PlayState(ShakeAnimator.Get(), ShakeStatePlayed, state); }

// Both animators are given the same state, so one kept name serves for the pair.
void DoubleUpPanel::PlayResult(const char* state)
{
    PlayState(ResultAnimatorA.Get(), ResultStatePlayed, state);
    PlayState(ResultAnimatorB.Get(), ResultStatePlayed, state);
}

// The result tells whether the number is a face, not whether it was drawn: a valid die without an
// image still returns true. Faces are stored from index 0, so a 6 takes entry 5.
bool DoubleUpPanel::ShowDie(KolviEngine::UI::Image* image, int32_t die)
{
    if (die < 1 || die > 6)
    {
        GameCore::Log("Slot die " + std::to_string(die) + " outside 1 to 6: not shown", kDiceTag);
        return false;
    }
    if (image)
    {
        image->get_gameObject()->SetActive(true);
        image->set_sprite(EntryAt(DieFaces.Get(), die - 1));
    }
    return true;
}

sr::Enumerator DoubleUpPanel::DiceReveal(int32_t dieA, int32_t dieB)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    // Each die is shown in its own statement, so a bad first die does not keep the second from
    // appearing. The sound needs both, as it is chosen by their sum: 3 and 4 play the sound for 7.
    const bool faceA = ShowDie(DieImageA.Get(), dieA);
    const bool faceB = ShowDie(DieImageB.Get(), dieB);
    if (faceA && faceB)
        WithSounds([sum = dieA + dieB](SlotSoundBoard& sounds) { sounds.PlayDice(sum); });
    const SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(WinText.Get(), std::to_string(data.Win));
    ShowInfo(data.DiceHistory);
    // The server's win alone decides the outcome; the dice are not compared with the guess here.
    // Any win other than 0 leads to Rearm after kFollowUpSeconds, and 0 leads to Close after the
    // same delay.
    if (data.Win != 0)
    {
        PlayResult(kWinState);
        DisableGuesses();
        Invoke(sr::Autorelease(sr::String::FromUtf8("Rearm")), kFollowUpSeconds);
    }
    else
    {
        WithSounds([](SlotSoundBoard& sounds) { sounds.PlayDiceLose(); });
        PlayResult(kLoseState);
        Invoke(sr::Autorelease(sr::String::FromUtf8("Close")), kFollowUpSeconds);
    }
}

// Looks the panel up at the moment of the call, so an animation that fires without a panel does
// nothing.
void DiceAnimationEvents::StartReveal()
{
    if (DoubleUpPanel* panel = DoubleUpPanel::Instance())
        panel->StartReveal();
}

void DiceAnimationEvents::ShowGuesses()
{
    if (DoubleUpPanel* panel = DoubleUpPanel::Instance())
        panel->ShowGuesses();
}
} // namespace SlotMachine
