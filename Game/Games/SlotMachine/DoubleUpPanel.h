#pragma once
// The dice double-up: the win meter staked on a guess. The panel shows the last ten dice results,
// sends the pressed guess, plays the shake, reveals the two dice and the server's new win, then
// re-arms after a win or closes after a loss. A die outside 1 to 6 or a history value without its
// sprite is one line and that image is skipped (a bad die skips the dice sound too). Main thread.
#include <cstdint>
#include <span>
#include <string>

#include "Game/Games/SlotMachine/ReelViews.h"
#include "UI/Controls/Button.h"

namespace SlotMachine
{
class DoubleUpPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DoubleUpPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kShakeState = "shake";
    static constexpr const char* kSecondShakeState = "shake_again";
    static constexpr const char* kWinState = "win";
    static constexpr const char* kLoseState = "lose";
    static constexpr float kFollowUpSeconds = 2.0f;

    static DoubleUpPanel* Instance() { return s_Instance; }

    void Awake() { s_Instance = this; }
    void OnDestroy();
    void OnEnable();
    void OnDisable();

    void Open();
    void ShowInfo(std::span<const int32_t> history);
    // The credit and win meters.
    void ShowMeters();
    static void Guess(int32_t guess);
    void GuessA() { Guess(1); }
    void GuessB() { Guess(2); }
    void GuessC() { Guess(0); }
    void OnDiceResult(sr::Ref<GameCore::GameEvent> event);
    // The dice history has arrived: the guess shake starts.
    void OnDiceHistory(sr::Ref<GameCore::GameEvent> event);
    void StartReveal();
    void ShowGuesses();
    void EnableGuesses() { SetGuesses(true); }
    void DisableGuesses() { SetGuesses(false); }
    void HideGuesses();
    void CollectFromDoubleUp();
    void DoubleAgain();
    void Rearm();
    void StartShake();
    void Close();
    sr::Enumerator DiceReveal(int32_t dieA, int32_t dieB);

    // The states last asked of the animators (kept for the scene's placeholder views).
    std::string ShakeStatePlayed;
    std::string ResultStatePlayed;

    sr::Ref<RefList<KolviEngine::Sprite>> DieFaces = sr::New<RefList<KolviEngine::Sprite>>();
    sr::Ref<RefList<KolviEngine::Sprite>> HistorySprites = sr::New<RefList<KolviEngine::Sprite>>();
    sr::Ref<RefList<KolviEngine::UI::Image>> HistoryImages = sr::New<RefList<KolviEngine::UI::Image>>();
    sr::Ref<KolviEngine::UI::Text> WinText;
    sr::Ref<KolviEngine::UI::Text> CreditText;
    sr::Ref<KolviEngine::UI::Text> TotalBetText;
    sr::Ref<KolviEngine::UI::Button> GuessButtonA;
    sr::Ref<KolviEngine::UI::Button> GuessButtonB;
    sr::Ref<KolviEngine::UI::Button> GuessButtonC;
    sr::Ref<KolviEngine::UI::Image> DieImageA;
    sr::Ref<KolviEngine::UI::Image> DieImageB;
    sr::Ref<KolviEngine::GameObject> Root;
    sr::Ref<KolviEngine::GameObject> Cup;
    int32_t DieA = 1;
    int32_t DieB = 1;
    sr::Ref<KolviEngine::Animator> ShakeAnimator;
    sr::Ref<KolviEngine::Animator> ResultAnimatorA;
    sr::Ref<KolviEngine::Animator> ResultAnimatorB;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void SetGuesses(bool interactable);
    void PlayShake(const char* state);
    void PlayResult(const char* state);
    // The die's face on the image; a die outside 1 to 6 is one line. Whether it was a face.
    bool ShowDie(KolviEngine::UI::Image* image, int32_t die);

    static inline DoubleUpPanel* s_Instance = nullptr;
};

// Started by the dice animations: the reveal and the guess controls.
class DiceAnimationEvents final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DiceAnimationEvents, KolviEngine::UserBehaviour)
public:
    void StartReveal();
    void ShowGuesses();
};
} // namespace SlotMachine
