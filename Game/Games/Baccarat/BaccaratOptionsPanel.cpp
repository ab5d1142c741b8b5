/*
 * Sends the player's option toggles to the server and shows whether the options are active. Send
 * stores the display choice locally, then packs the option toggles into flags for GameController.
 * The active mark is not set by sending: it waits for the Options event, whose handler updates the
 * shared table state and the wording.
 */
#include "Game/Games/Baccarat/BaccaratOptionsPanel.h"

#include <array>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"

namespace Baccarat
{
namespace
{
// A toggle that is not assigned counts as off.
bool IsOn(const sr::Ref<KolviEngine::UI::Toggle>& toggle) { return toggle && toggle->get_isOn(); }
} // namespace

KV_REFLECT(BaccaratOptionsPanel, "Kolvi.Game.Baccarat", "BaccaratOptionsPanel", GameCore::kGameAssembly)
{
    KV_F(StatusText);
    KV_F(DisplayToggle);
    KV_F(OptionToggleA);
    KV_F(OptionToggleB);
    KV_F(OptionToggleC);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(ApplyDisplayMode);
    KV_M(Send);
    KV_M(Close);
    KV_M(OnOptions);
}

template<class Visit>
void BaccaratOptionsPanel::ForEachListener(Visit visit)
{
    visit(BaccaratEvent::Options, GameCore::EventCallback::Bind<&BaccaratOptionsPanel::OnOptions>(this));
}

void BaccaratOptionsPanel::Awake() { GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); }); }

void BaccaratOptionsPanel::OnDestroy() { GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); }); }

void BaccaratOptionsPanel::ApplyDisplayMode() { BaccaratTableState::get_Instance().DisplayMode = IsOn(DisplayToggle); }

void BaccaratOptionsPanel::Send()
{
    // Comes before the early return, so the display choice takes effect even when no request goes
    // out.
    ApplyDisplayMode();
    if (!IsOn(OptionToggleA) && !IsOn(OptionToggleB) && !IsOn(OptionToggleC))
        return;
    // All eight flags start at 0 and only 0, 3 and 6 can change. With B alone on, the request
    // carries 0,0,0,1,0,0,0,0.
    std::array<int32_t, 8> flags{};
    flags[kFlagA] = IsOn(OptionToggleA) ? 1 : 0;
    flags[kFlagB] = IsOn(OptionToggleB) ? 1 : 0;
    flags[kFlagC] = IsOn(OptionToggleC) ? 1 : 0;
    GameController::get_Instance()->SendOptions(kSendMode, flags);
}

void BaccaratOptionsPanel::Close() { SetActiveIfDifferent(get_gameObject().Get(), false); }

void BaccaratOptionsPanel::ShowStatus(bool active) { ShowText(StatusText.Get(), active ? kActiveWording : kInactiveWording); }

void BaccaratOptionsPanel::OnOptions(sr::Ref<GameCore::GameEvent> event)
{
    // Mode 0 leaves state and wording as they are; it does not switch active options off.
    if (GameCore::ExpectEvent<BaccaratOptionsEvent>(event).Value.Mode == 0)
        return;
    BaccaratTableState::get_Instance().OptionsActive = true;
    ShowStatus(true);
}
} // namespace Baccarat
