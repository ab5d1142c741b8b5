/*
 * Connects the slot machine's scene once it is running and stands in for animations. Start fills
 * the sound board, starts the music, places the root prefab and then binds the buttons, an order
 * in which each step relies on the one before. A pressed control calls a small method of
 * SlotAssets, which passes it on to the reels or the bet panel. The two placeholders work by
 * polling: each frame they read the state that the double-up panel or the reel board holds and
 * answer it or mirror it. Panels are looked up at the moment of use and tested for null.
 */
#include "Game/Games/SlotMachine/SlotAssets.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Controls/Button.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kSlotAssetsTag = "SlotAssets";

// A missing clip is logged by name and returned as null, so loading goes on and that sound's entry
// is left empty.
sr::Ref<KolviEngine::AudioClip> SlotClip(std::string_view name)
{
    const sr::Ref<KolviEngine::AudioClip> clip = GameCore::LoadGameClip(name);
    if (!clip)
        GameCore::Log(SlotAssets::kMissingPrefix + std::string(name), kSlotAssetsTag);
    return clip;
}

// The panel holds its controls as Selectable, hence the cast; a control that is not a Button
// becomes null here.
template<auto Action>
void BindControl(KolviEngine::UI::Selectable* control, SlotAssets* assets)
{
    GameCore::BindButton<Action>(dynamic_cast<KolviEngine::UI::Button*>(control), assets);
}

// Gives the call a reference, so the lambdas below need no null check of their own; a press
// without the panel is only logged.
template<class Panel, class Call>
void OnPanel(Panel* panel, Call call)
{
    if (panel)
        call(*panel);
    else
        GameCore::Log("Slot control pressed without its panel", kSlotAssetsTag);
}
} // namespace

KV_REFLECT(SlotAssets, "Kolvi.Game.SlotMachine", "SlotAssets", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(Spin);
    KV_M(StopReels);
    KV_M(Collect);
    KV_M(StartAuto);
    KV_M(StopAuto);
    KV_M(DoubleUp);
    KV_M(CreditOut);
    KV_M(CreditIn);
    KV_M(BetUp);
}

KV_REFLECT(PlaceholderDiceCup, "Kolvi.Game.SlotMachine", "PlaceholderDiceCup", GameCore::kGameAssembly)
{
    KV_F(Shaking);
    KV_F(Opening);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(OnDiceHistory);
}

KV_REFLECT(PlaceholderCellMarks, "Kolvi.Game.SlotMachine", "PlaceholderCellMarks", GameCore::kGameAssembly)
{
    KV_F(Marks);
    KV_M(Update);
}

// The music needs its clip, so loading comes first, and the button panel comes with the root, so
// binding comes last.
void SlotAssets::Start()
{
    // Start, not Awake: the scene's sound board has woken (and found no clips yet).
    LoadClips();
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayMusic(); });
    // Without the root there are no buttons to bind; the clips and the music stay in place.
    if (!GameCore::SpawnGamePrefab(kRootName, nullptr, kMissingPrefix))
        return;
    BindControls();
}

void SlotAssets::LoadClips()
{
    SlotSoundBoard* board = SlotSoundBoard::Instance();
    if (!board)
    {
        GameCore::Log("Slot scene without its sound board: no clips", kSlotAssetsTag);
        return;
    }
    // Paired with kClipNames by position alone: entry 0, "music_slot", goes to MusicClip and entry
    // 4, "reel", to ReelClip. The assertion below compares only the lengths, so a change of order
    // has to be made in both lists.
    sr::Ref<KolviEngine::AudioClip>* effects[] = {&board->MusicClip, &board->TotalWinClip, &board->DiceLoseClip,
                                                  &board->CreditInClip, &board->ReelClip, &board->AutoClip,
                                                  &board->ExtraClip, &board->CollectClip, &board->CreditOutClip,
                                                  &board->LineWinClip};
    static_assert(std::size(effects) == kClipNames.size());
    for (size_t i = 0; i < kClipNames.size(); ++i)
        *effects[i] = SlotClip(kClipNames[i]);
    // Indexed by the sum: entries 0 and 1 stay empty.
    board->DiceClips->Clear();
    // Adds 13 entries, so that the sum is the index: entry 7 holds "dice_7". The list must be
    // empty beforehand, or the indexes would shift.
    for (int32_t sum = 0; sum <= kHighestDiceSum; ++sum)
        board->DiceClips->Add(sum < kLowestDiceSum ? nullptr : SlotClip(kDiceClipPrefix + std::to_string(sum)));
}

// Must run after the root is placed. The number of the control alone decides its action.
void SlotAssets::BindControls()
{
    ButtonPanel* panel = ButtonPanel::Instance();
    if (!panel)
    {
        GameCore::Log("Slot root without its button panel: no controls bound", kSlotAssetsTag);
        return;
    }
    BindControl<&SlotAssets::Spin>(panel->Control1.Get(), this);
    BindControl<&SlotAssets::StopReels>(panel->Control2.Get(), this);
    BindControl<&SlotAssets::Collect>(panel->Control3.Get(), this);
    BindControl<&SlotAssets::StartAuto>(panel->Control4.Get(), this);
    BindControl<&SlotAssets::StopAuto>(panel->Control5.Get(), this);
    BindControl<&SlotAssets::DoubleUp>(panel->Control6.Get(), this);
    BindControl<&SlotAssets::CreditOut>(panel->Control7.Get(), this);
    BindControl<&SlotAssets::CreditIn>(panel->Control8.Get(), this);
    BindControl<&SlotAssets::BetUp>(panel->Control9.Get(), this);
    // The guess buttons call the double-up panel directly, without a method of SlotAssets in
    // between. A scene without that panel is accepted silently.
    if (DoubleUpPanel* dice = DoubleUpPanel::Instance())
    {
        GameCore::BindButton<&DoubleUpPanel::GuessA>(dice->GuessButtonA.Get(), dice);
        GameCore::BindButton<&DoubleUpPanel::GuessB>(dice->GuessButtonB.Get(), dice);
        GameCore::BindButton<&DoubleUpPanel::GuessC>(dice->GuessButtonC.Get(), dice);
    }
}

// The one list of events for both adding and removing, so the two cannot drift apart; a new event
// belongs here.
template<class Visit>
void PlaceholderDiceCup::ForEachListener(Visit visit)
{
    visit(SlotEventId::DiceHistory, GameCore::EventCallback::Bind<&PlaceholderDiceCup::OnDiceHistory>(this));
}

void PlaceholderDiceCup::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void PlaceholderDiceCup::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// Starts the opening's countdown, or starts it over at the full 0.8 s when another history arrives
// before it ended.
void PlaceholderDiceCup::OnDiceHistory(sr::Ref<GameCore::GameEvent>) { Opening = kShakeSeconds; }

// Runs two independent timers: Opening counts down after a dice history, and Shaking counts up
// while the panel holds a shake state.
void PlaceholderDiceCup::Update()
{
    DoubleUpPanel* panel = DoubleUpPanel::Instance();
    if (Opening > 0.0f)
    {
        Opening -= KolviEngine::Time::get_deltaTime();
        // The last step usually overshoots below zero, so the value is set back to exactly 0,
        // which means that no opening plays.
        if (Opening <= 0.0f && panel)
        {
            Opening = 0.0f;
            panel->ShowGuesses();
            panel->EnableGuesses();
        }
    }
    // No shake is waiting, so the timer goes back to zero and the next shake gets its full time.
    if (!panel || panel->ShakeStatePlayed.empty())
    {
        Shaking = 0.0f;
        return;
    }
    Shaking += KolviEngine::Time::get_deltaTime();
    if (Shaking < kShakeSeconds)
        return;
    Shaking = 0.0f;
    // Compared before the state is cleared. Clearing comes before the calls, so a state set by one
    // of them would be kept for the next frame. A state other than kShakeState counts as the
    // second shake.
    const bool first = panel->ShakeStatePlayed == DoubleUpPanel::kShakeState;
    panel->ShakeStatePlayed.clear();
    if (first)
        panel->StartReveal();
    else
        panel->ShowGuesses();
}

// Derives the marks anew each frame: "3_line" and "3_all" show the mark, and an empty state hides
// it. Without a board all states count as empty. The loop stops at the shorter of the mark list
// and the fifteen cells.
void PlaceholderCellMarks::Update()
{
    const ReelBoard* board = ReelBoard::Instance();
    for (int32_t cell = 0; cell < Marks->Count() && cell < int32_t(kCellCount); ++cell)
    {
        // The conditional yields a temporary string, which the const reference keeps alive until
        // the end of the loop's pass.
        const std::string& state = board ? board->CellState(cell) : std::string();
        const bool marked = state.ends_with(ReelBoard::kLineSuffix) || state.ends_with(ReelBoard::kAllSuffix);
        GameCore::SetActiveIfDifferent((*Marks)[cell].Get(), marked);
    }
}

// Spin and Collect go through static functions, so they need no panel instance, unlike the others
// here.
void SlotAssets::Spin() { ReelController::SendSpin(); }
void SlotAssets::StopReels() { OnPanel(ReelController::Instance(), [](ReelController& reels) { reels.StopRollers(); }); }
void SlotAssets::Collect() { BetPanel::SendCollect(); }
void SlotAssets::StartAuto() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.StartAuto(); }); }
void SlotAssets::StopAuto() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.StopAuto(); }); }
void SlotAssets::DoubleUp() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.RequestDoubleUp(); }); }
void SlotAssets::CreditOut() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.CreditOut(); }); }
void SlotAssets::CreditIn() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.CreditIn(); }); }
void SlotAssets::BetUp() { OnPanel(BetPanel::Instance(), [](BetPanel& bets) { bets.BetUp(); }); }
} // namespace SlotMachine
