#pragma once
// The slot machine's entry in the table scene: once every behaviour of the scene woke, it gives
// the scene's sound board the game bundle's clips, places the machine's root prefab and binds the
// nine controls of the button panel to what each does. Main thread.
#include <array>
#include <cstdint>
#include <string_view>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class GameEvent;
}

namespace SlotMachine
{
class SlotAssets final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SlotAssets, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRootName = "SlotRoot";
    static constexpr const char* kMissingPrefix = "No slot asset ";
    // The sound board's clips: the music, its effects in the board's order, then "dice_<sum>".
    static constexpr std::array<std::string_view, 10> kClipNames = {
        "music_slot", "total_win", "dice_lose", "credit_in", "reel", "auto", "extra", "collect", "credit_out", "line_win"};
    static constexpr const char* kDiceClipPrefix = "dice_";
    static constexpr int32_t kLowestDiceSum = 2;
    static constexpr int32_t kHighestDiceSum = 12;

    void Start();

    // What the controls 1 to 9 do.
    void Spin();
    void StopReels();
    void Collect();
    void StartAuto();
    void StopAuto();
    void DoubleUp();
    void CreditOut();
    void CreditIn();
    void BetUp();

private:
    void LoadClips();
    void BindControls();
};

// The dice cup's stand-in for its animator: a shake asked of the double-up panel is answered after
// the shake's time as the cup's animation events would answer it (the first shake reveals the
// dice, the second shows the guesses), and the kept state is cleared once answered; the dice
// history's arrival plays the cup's opening, which shows the guesses and lets them be pressed.
class PlaceholderDiceCup final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PlaceholderDiceCup, KolviEngine::UserBehaviour)
public:
    static constexpr float kShakeSeconds = 0.8f;

    void OnEnable();
    void OnDisable();
    void Update();
    void OnDiceHistory(sr::Ref<GameCore::GameEvent> event);

    float Shaking = 0.0f;
    // Seconds of the opening left; 0 while none plays.
    float Opening = 0.0f;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
};

// The board cells' stand-in for their animators: a cell whose last asked state is a line's or the
// whole win's shows its mark (the mark of cell n is entry n), hidden again once a spin clears it.
class PlaceholderCellMarks final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PlaceholderCellMarks, KolviEngine::UserBehaviour)
public:
    void Update();

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> Marks = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
};
} // namespace SlotMachine
