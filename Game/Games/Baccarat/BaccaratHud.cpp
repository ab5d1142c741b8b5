/*
 * Shows a round's result, drives the table's panels, notice and bet button, and switches quality
 * level and music when the player comes to the table or leaves it. Awake registers the event
 * handlers that OnDestroy takes off again, both through ForEachListener. A round end opens the
 * result view and schedules CloseResult, which hides it, clears the table and lights the chosen
 * chip again. Between these calls the state lives in BaccaratTableState: the options flag, the
 * selected chip and whether betting is open.
 */
#include "Game/Games/Baccarat/BaccaratHud.h"

#include <iterator>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratChipSelector.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"
#include "Game/Games/Baccarat/BaccaratOptionsPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace Baccarat
{
KV_REFLECT(BaccaratResultPanel, "Kolvi.Game.Baccarat", "BaccaratResultPanel", GameCore::kGameAssembly)
{
    KV_F(AmountTexts);
    KV_F(ValueText);
    KV_F(SecondValueText);
    KV_F(FirstValueText);
}

// Walks back from the last slot and judges an entry by its SecondValue alone, so kNoChairEntry
// there means empty whatever the other fields hold. With results in entries 3 and 12 it returns
// 12. The fallback 0 is a valid index, so Show can use it unchecked, but it looks the same as a
// result in entry 0.
int32_t BaccaratResultPanel::LastHistoryIndex(const BaccaratRoundEnd& end)
{
    for (int32_t entry = int32_t(kHistoryLength) - 1; entry >= 0; --entry)
        if (end.History[entry].SecondValue != kNoChairEntry)
            return entry;
    return 0;
}

void BaccaratResultPanel::Show(const BaccaratRoundEnd& end)
{
    PlayEffect(BaccaratSpawner::get_Instance().LoadClip(kResultClip).Get(), kResultVolume);
    const BaccaratHistoryEntry& last = end.History[LastHistoryIndex(end)];
    // The shorter of the two lengths ends the loop: a list with five texts shows amounts 0 to 4,
    // and texts beyond the last amount keep their old wording.
    for (int32_t amount = 0; amount < AmountTexts->Count() && amount < int32_t(std::size(end.Amounts)); ++amount)
        ShowText((*AmountTexts)[amount].Get(), std::to_string(end.Amounts[amount]));
    ShowText(ValueText.Get(), std::to_string(end.Values[1]));
    ShowText(SecondValueText.Get(), std::to_string(last.SecondValue));
    ShowText(FirstValueText.Get(), std::to_string(last.FirstValue));
}

KV_REFLECT(BaccaratHud, "Kolvi.Game.Baccarat", "BaccaratHud", GameCore::kGameAssembly)
{
    KV_F(BetButton);
    KV_F(OptionsPanel);
    KV_F(AuxPanel);
    KV_F(ResultView);
    KV_F(Notice);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnRoundEnd);
    KV_M(OnBetButtonChair);
    KV_M(CloseResult);
    KV_M(ShowOptions);
    KV_M(HideOptions);
    KV_M(ShowAuxPanel);
    KV_M(HideAuxPanel);
    KV_M(ToggleMenu);
    KV_M(Leave);
}

// The one list of events and handlers. Adding and removing both walk it, so a handler entered here
// is also unregistered, and one registered elsewhere would not be.
template<class Visit>
void BaccaratHud::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratHud::OnRoundEnd>(this));
    visit(BaccaratEvent::ChairFlag, EventCallback::Bind<&BaccaratHud::OnBetButtonChair>(this));
}

void BaccaratHud::Awake()
{
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    // The notice and the bet button are found by name below this object, replacing what the fields
    // held. OptionsPanel, AuxPanel and ResultView are not looked up and have to be assigned from
    // outside.
    Notice = FindChildObjectLogged(get_transform().Get(), kNoticeName, "BaccaratHud");
    BetButton = FindChildComponentLogged<KolviEngine::UI::Button>(get_transform().Get(), kBetButtonName, "BaccaratHud");
    BindClick<&BaccaratHud::Leave>(FindChildObjectLogged(get_transform().Get(), kLeaveButtonName, "BaccaratHud").Get(), this,
                                   "BaccaratHud");
}

void BaccaratHud::SetBetButton(bool visible, bool interactable)
{
    if (!BetButton)
        return;
    BetButton->get_gameObject()->SetActive(visible);
    BetButton->set_interactable(interactable);
}

void BaccaratHud::ShowNotice(const std::string& text)
{
    if (!Notice)
        return;
    Replay(Notice.Get());
    // The effect has been replayed by now, so an empty text still brings the notice up, with the
    // wording of the call before.
    if (!text.empty())
        ShowText(Notice->GetComponent<KolviEngine::UI::Text>().Get(), text);
}

void BaccaratHud::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Another HUD may have become current through Awake or Install, so the pointer is cleared only
    // while it still names this one.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratHud::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratRoundEnd end = GameCore::ExpectEvent<BaccaratRoundEndEvent>(event).Value;
    SetActiveIfDifferent(ResultView.Get(), true);
    if (ResultView)
        if (const sr::Ref<BaccaratResultPanel> panel = ResultView->GetComponent<BaccaratResultPanel>())
            panel->Show(end);
    // The call is scheduled by name: renaming CloseResult means changing kCloseResultMethod and
    // the KV_M entry too.
    Invoke(sr::Autorelease(sr::String::FromUtf8(kCloseResultMethod)), kResultSeconds);
    HideOptions();
    // The options hold for one round. Without this reset the next ShowOptions would still show
    // them as active.
    BaccaratTableState::get_Instance().OptionsActive = false;
    if (BaccaratChipSelector* selector = BaccaratChipSelector::Current())
        selector->Select(BaccaratChipSelector::kNoChip);
}

void BaccaratHud::CloseResult()
{
    SetActiveIfDifferent(ResultView.Get(), false);
    if (BaccaratTableView* table = BaccaratTableView::Current())
        table->ClearTable();
    if (BaccaratChipSelector* selector = BaccaratChipSelector::Current())
        selector->Select(BaccaratTableState::get_Instance().SelectedChip);
}

void BaccaratHud::OnBetButtonChair(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratMsg78& flag = GameCore::ExpectEvent<BaccaratMsg78Event>(event).Value;
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    // With no user data there is no own chair to compare, so the flag is ignored like one for
    // another chair.
    if (!me || flag.Chair != me->get_ChairId())
        return;
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    state.BetButtonShown = true;
    // The button appears at once but takes BettingOpen as it is now; a later change of that flag
    // needs another SetBetButton call.
    SetBetButton(true, state.BettingOpen);
}

void BaccaratHud::ShowOptions()
{
    SetActiveIfDifferent(OptionsPanel.Get(), true);
    if (!OptionsPanel)
        return;
    // The wording is set at each opening, as a round end may have dropped the flag since the last
    // one.
    if (const sr::Ref<BaccaratOptionsPanel> options = OptionsPanel->GetComponent<BaccaratOptionsPanel>())
        options->ShowStatus(BaccaratTableState::get_Instance().OptionsActive);
}

void BaccaratHud::HideOptions() { SetActiveIfDifferent(OptionsPanel.Get(), false); }

void BaccaratHud::ShowAuxPanel() { SetActiveIfDifferent(AuxPanel.Get(), true); }

void BaccaratHud::HideAuxPanel() { SetActiveIfDifferent(AuxPanel.Get(), false); }

void BaccaratHud::ToggleMenu()
{
    if (BaccaratMenuPanel* menu = BaccaratMenuPanel::Current())
        menu->Toggle();
    else
        GameCore::Log(std::string(BaccaratCountdownPanel::kMissingPanelPrefix) + "menu", kBaccaratLogTag);
}

void BaccaratHud::SetQualityByName(const std::string& name, bool antiAliasing) { GameCore::SetQualityByName(name, antiAliasing); }

void BaccaratHud::EnterTableSettings()
{
    SetQualityByName(kTableQuality, true);
    const sr::Ref<KolviEngine::AudioClip> music = BaccaratSpawner::get_Instance().LoadClip(kTableMusic);
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->PlayMusic(music.Get());
}

void BaccaratHud::LeaveTable()
{
    SetQualityByName(kHallQuality, false);
    GameCore::GameBase::PostLeaveEvent();
}

void BaccaratHud::Leave() { LeaveTable(); }

KV_REFLECT(BaccaratQualitySetter, "Kolvi.Game.Baccarat", "BaccaratQualitySetter", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(ApplyQuality);
}

// ApplyQuality is also called by name, so kApplyMethod and its KV_M entry have to match the
// method.
void BaccaratQualitySetter::Start() { Invoke(sr::Autorelease(sr::String::FromUtf8(kApplyMethod)), kDelaySeconds); }

void BaccaratQualitySetter::ApplyQuality()
{
    GameCore::SelectQualityNamed(kLevelName);
    // Comes after the level is selected, so this value stands whatever the level brings with it.
    KolviEngine::QualitySettings::set_antiAliasing(kAntiAliasing);
}
} // namespace Baccarat
