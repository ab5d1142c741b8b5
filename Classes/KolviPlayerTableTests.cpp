// The tables in the real player, on a bundle of the table's entry and table scenes as the hall's
// bundle writes them, against the demo's room server (test_peer.py's demo), on a 720 x 405 point
// screen at scale 2 (1440 x 810 pixels) drawn by llvmpipe. The player's user sits down at a table
// through the real room client and the hall's entry scene brings the table in; every frame is a
// 1/60 s step of the scripts' clock and the engine's generator is seeded, and the demo's rounds run
// on that clock too (each frame sends the peer its clock), so a named state of the round is the
// same frame on every run, however fast the machine draws. The frames of the named states are compared with
// Testing/Golden/PlayerTable<Game><State>.png.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Classes/AnimatorStateTestSupport.h"
#include "Classes/BaccaratTableTestSupport.h"
#include "Classes/Bet15TableTestSupport.h"
#include "Classes/DemoRunTestSupport.h"
#include "Classes/FingerRoadTestSupport.h"
#include "Classes/GemTableTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Classes/LandlordPrivateRoundTestSupport.h"
#include "Classes/LandlordTableTestSupport.h"
#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/PlayerRunRound.h"
#include "Classes/PresentedFrameTestSupport.h"
#include "Classes/RouletteTableTestSupport.h"
#include "Classes/SlotTableTestSupport.h"
#include "Classes/TableBundleTestSupport.h"
#include "Content/Games/BaccaratTable.h"
#include "Content/Games/FishingTable.h"
#include "Content/Games/FishingThirdTable.h"
#include "Content/Games/BankerTableContent.h"
#include "Content/Games/Bet15TableContent.h"
#include "Content/Games/LandlordTable.h"
#include "Content/Games/RouletteTableContent.h"
#include "Content/Games/SlotTableContent.h"
#include "Content/Games/GemTableContent.h"
#include "Content/Games/TableContents.h"
#include "Content/Games/WheelTableContent.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/ResultControlPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundStates.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"
#include "Game/Games/Baccarat/BaccaratBankerPanel.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishTideFormation.h"
#include "Game/Games/Fishing/ParadeTide.h"
#include "Game/Games/Fishing/RingGroupTide.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/TideController.h"
#include "Game/Games/Fishing/TrackTide.h"
#include "Game/Games/FishingThird/FishCatchViews.h"
#include "Game/Games/FishingThird/FishRoomPanel.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/TideDirector.h"
#include "Game/Games/FishingThird/TideFormations.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Games/Bet15/Bet15HistoryBarView.h"
#include "Game/Games/Bet15/Bet15Records.h"
#include "Game/Games/Bet15/Bet15ResultPieces.h"
#include "Game/Games/Landlord/CallPanel.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/PlayControlPanel.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/RoomSummaryPanel.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/SeatInfoPanel.h"
#include "Game/Games/Landlord/TableInfoBar.h"
#include "Game/Games/Roulette/BetChipStack.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/RoundStates.h"
#include "Game/Games/Roulette/SeatPanel.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/SlotAssets.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/GemTableView.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/TouchDriver/TouchDriver.h"
#include "Host/UIKit/Application.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Testing/LogCapture.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playertabletest
{
constexpr uint32_t kSeed = 20260105;
constexpr int32_t kChair = 0;
// The wheel's demo round: 20 s of betting (its first second lasts two).
constexpr int32_t kBetSeconds = 20;

std::string TableBundleName(int32_t gameId) { return GameCore::BundlePaths::GetBundleName(gameId, 0); }

using fingerroad::PathOf;

// A named state of the round and the frame of it to take: frames after the round stood in the
// phase for the `occurrence`th time.
struct Capture
{
    const char* golden;
    const char* phase;
    int64_t framesIn;
    int32_t occurrence = 1;
};

// The frame of the settlement the control panel's opener is tapped at.
constexpr int64_t kControlOpenFrame = 150;

// The wheel's states: betting with chips tapped on two areas (100 on area 3, 500 on area 7) at the
// countdown's 12, a fixed frame of the spin, the winner at the centre of the view, the round's
// result panel over the stopped wheel, each with the panels of the game's bundle.
constexpr Capture kWheelCaptures[] = {
    // Half a second into the countdown's 12: a second's sixty 1/60 s steps add up to a hair under
    // one, so a tick lands a frame after its whole second.
    {"PlayerTableWheelBetting", "BetState", (kBetSeconds - 12 + 1) * 60 + 30},
    {"PlayerTableWheelSpin", "SpinState", 150},
    {"PlayerTableWheelWinner", "WinnerShowState", 60},
    // Two seconds into the settlement: the result panel grown, its board shown, its background
    // still fading in.
    {"PlayerTableWheelResult", "SettleState", 120},
    // The control panel, opened by its button half a second after the result's frame: grown, and
    // its twelve stock values shown from the first refresh a second after it opened.
    {"PlayerTableWheelControl", "SettleState", kControlOpenFrame + 90},
};

// The baccarat table's three states of its first demo round: betting 8 s in, with the own 1000
// chips on areas 2 and 5 and the other players' on areas 0 and 1; the four cards of the round
// (7, 17 against 37, 50) landed before the winning areas light; the result panel a second after
// the round's end; and the boards after the fourth round's end: the road of four results, the
// banker queue of two (the other player and the guest), the results column and the limits.
constexpr Capture kBaccaratCaptures[] = {
    {"PlayerTableBaccaratBetting", "Betting", 8 * 60},
    {"PlayerTableBaccaratDealt", "Dealing", 170},
    {"PlayerTableBaccaratResult", "Result", 60},
    {"PlayerTableBaccaratBoards", "Result", 90, 4},
};

// The fishing tables' frames count from the round's first fish batch: its demo round starts on
// the frames' clock, so every later batch and the other player's shots come on fixed frames after
// it. The table open just after the second batch (2 s on), both seats and at least ten fish
// there; two seconds later, after three taps half a second apart toward the left wall, the upper
// middle and the right, the first shot's bullet back from the left wall.
constexpr int64_t kFishingOpenFrame = 125;
constexpr int64_t kFishingFirstTapFrame = kFishingOpenFrame + 30;
// The demo's other player catches two batches at once 30 s into the round: the main fish's burst
// pays at once, the others' coins start 2 s later.
constexpr int64_t kFishingMultiCatchFrame = 30 * 60;
// The first table's Manage button after the multi-catch's frame, the panel's close button a
// second later; then the table's leave button.
constexpr int64_t kFishingManageFrame = kFishingMultiCatchFrame + 90;
constexpr int64_t kFishingManageCloseFrame = kFishingManageFrame + 60;
constexpr int64_t kFishingLeaveFrame = kFishingMultiCatchFrame + 200;
constexpr Capture kFishingCaptures[] = {
    {"PlayerTableFishingOpen", "Open", kFishingOpenFrame},
    {"PlayerTableFishingShots", "Open", kFishingOpenFrame + 150},
    // A catch's coins on their way to the own seat, its digits, and a net.
    {"PlayerTableFishingCatch", "Open", kFishingOpenFrame + 340},
    // The other seat's multi-catch: the main fish's coins in flight, its digits, the seat's win
    // popup and the score popup.
    {"PlayerTableFishingMultiCatch", "Open", kFishingMultiCatchFrame + 45},
    // The management panel half a second after its button: the demo's three players listed.
    {"PlayerTableFishingManagement", "Open", kFishingManageFrame + 30},
    // Half a second after the leave button: the settlement panel over the table, its countdown
    // begun.
    {"PlayerTableFishingSettlement", "Open", kFishingLeaveFrame + 30},
};
constexpr Capture kSecondFishingCaptures[] = {
    {"PlayerTableFishing2Open", "Open", kFishingOpenFrame},
    // The coins on their ring, the digits and the net.
    {"PlayerTableFishing2Catch", "Open", kFishingOpenFrame + 340},
};

// The third table's frames count from its first fish batch too: the table open just after the
// second batch, both seats with their cannons and at least ten fish there; the third hit's catch
// (answered about frame 406) half a second after its coins, score number and label came out, two
// seconds after the answer.
constexpr int64_t kThirdFishingCatchFrame = 556;
// The demo's first tide (the ring tide, kind 0) comes 90 s after the first batch; its ring is
// about halfway through its 40 s slide 983 frames (a little over 16 s) after the slide's first
// step, the frame the phase "RingTide" begins.
constexpr int64_t kThirdFishingRingTideFrame = 983;
constexpr Capture kThirdFishingCaptures[] = {
    {"PlayerTableFishing3Open", "Open", kFishingOpenFrame},
    {"PlayerTableFishing3Catch", "Open", kThirdFishingCatchFrame},
    {"PlayerTableFishing3RingTide", "RingTide", kThirdFishingRingTideFrame},
};

std::string FileOf(const Capture& capture) { return std::string(capture.golden) + ".png"; }

// The bet panel's widget of that name, at its centre.
std::optional<uikit::Point> WheelWidgetCentre(const TouchDriver& fingers, const std::string& name)
{
    AnimalWheel::Scene::WheelBetPanel* panel = AnimalWheel::Scene::WheelBetPanel::Current();
    const sr::Ref<KolviEngine::Transform> areas =
        panel ? panel->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(AnimalWheel::Scene::WheelBetPanel::kAreasName))) : nullptr;
    const sr::Ref<KolviEngine::Transform> widget = areas ? areas->Find(sr::Autorelease(sr::String::FromUtf8(name))) : nullptr;
    return widget ? fingers.WidgetCentre(PathOf(widget.Get())) : std::nullopt;
}

std::string WheelPhase()
{
    AnimalWheel::RoundFlow* flow = AnimalWheel::RoundFlow::Instance();
    const AnimalWheel::WheelState* state = flow && flow->GetMachine() ? flow->GetMachine()->GetCurrentState() : nullptr;
    return state ? static_cast<const AnimalWheel::WheelPhase*>(state)->Name() : "";
}

// A 100 on area 3, then the chip button to 500 and a 500 on area 7, tapped as betting opens.
std::string WheelBets(TouchDriver& fingers, int64_t framesIn)
{
    if (framesIn != 0)
        return "";
    for (const char* widget : {"Area3", "Chip", "Area7"})
    {
        const std::optional<uikit::Point> centre = WheelWidgetCentre(fingers, widget);
        if (!centre)
            return std::string("no ") + widget + " on the screen";
        fingers.Tap(*centre);
    }
    return "";
}

// The bet panel's widget at that path, tapped at its centre.
bool TapWheelWidget(TouchDriver& fingers, const std::string& path)
{
    AnimalWheel::Scene::WheelBetPanel* panel = AnimalWheel::Scene::WheelBetPanel::Current();
    const sr::Ref<KolviEngine::Transform> widget = panel ? panel->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path))) : nullptr;
    const std::optional<uikit::Point> centre = widget ? fingers.WidgetCentre(PathOf(widget.Get())) : std::nullopt;
    if (!centre)
        return false;
    fingers.Tap(*centre);
    return true;
}

constexpr float kMusicVolume = 0.25f;
constexpr float kEffectVolume = 0.75f;

// The settings open at the sound manager's volumes; the sliders are moved before the confirm.
std::string MoveTheVolumes(AnimalWheel::Scene::WheelBetPanel& panel)
{
    const sr::Ref<AnimalWheel::Scene::WheelSettingsPanel> settings =
        panel.settingsPanel ? panel.settingsPanel->GetComponent<AnimalWheel::Scene::WheelSettingsPanel>() : nullptr;
    if (!settings || !panel.settingsPanel->get_activeSelf() || !settings->musicSlider || !settings->effectSlider)
        return "the settings button did not show the settings with their two sliders";
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        return "the player has no sound manager";
    if (settings->musicSlider->get_value() != sounds->MusicVolume || settings->effectSlider->get_value() != sounds->EffectVolume)
        return "the settings did not open at the sound manager's volumes";
    settings->musicSlider->set_value(kMusicVolume);
    settings->effectSlider->set_value(kEffectVolume);
    return "";
}

std::string CheckTheVolumesTaken(AnimalWheel::Scene::WheelBetPanel& panel)
{
    if (panel.settingsPanel->get_activeSelf())
        return "the settings panel stayed open after its confirm";
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (sounds->MusicVolume != kMusicVolume || sounds->EffectVolume != kEffectVolume)
        return "the settings' confirm did not give the sound manager the sliders' volumes";
    return "";
}

// The most is what the gold pays for at the room's rate, up to the room's cap; half of it on
// the slider shows that many units and their gold.
std::string ExchangeHalfTheMost(AnimalWheel::Scene::WheelBetPanel& panel)
{
    const sr::Ref<AnimalWheel::Scene::ExchangePanel> exchange =
        panel.exchangePanel ? panel.exchangePanel->GetComponent<AnimalWheel::Scene::ExchangePanel>() : nullptr;
    if (!exchange || !panel.exchangePanel->get_activeSelf() || !exchange->amountSlider || !exchange->amountInput ||
        exchange->amountLabels->Count() != 1 || exchange->valueLabels->Count() != 1)
        return "the exchange button did not show the exchange with its slider, input and labels";
    const AnimalWheel::WheelGameData& data = AnimalWheel::WheelGameData::Instance();
    const int64_t most = std::min<int64_t>(AnimalWheel::BetBook::Instance().GetGold() / data.exchangeRate, data.exchangeMax);
    exchange->amountSlider->set_value(0.5f);
    const std::string units = std::to_string(most / 2);
    if (exchange->amount != most / 2 || exchange->amountInput->get_text()->ToUtf8() != units ||
        (*exchange->amountLabels)[0]->get_text()->ToUtf8() != units ||
        (*exchange->valueLabels)[0]->get_text()->ToUtf8() != std::to_string(most / 2 * data.exchangeRate))
        return "half the exchange's most did not show " + units + " units and their gold";
    return "";
}

float BetListX()
{
    AnimalWheel::Scene::BetListPanel* list = AnimalWheel::Scene::BetListPanel::Current();
    return list ? list->get_transform()->get_localPosition().x : 0.0f;
}

// One row per area, each the player's stake on it: the two chips' areas and nothing else.
std::string CheckBetList(float closedX)
{
    AnimalWheel::Scene::BetListPanel* list = AnimalWheel::Scene::BetListPanel::Current();
    if (!list || list->labels->Count() != int32_t(AnimalWheel::kAreaCount))
        return "the table has no bet list of a row per area";
    if (BetListX() == closedX)
        return "the bet list did not slide in";
    for (int32_t area = 0; area < list->labels->Count(); ++area)
    {
        const std::string shown = (*list->labels)[area]->get_text()->ToUtf8();
        const std::string stake = area == 3 ? "100" : area == 7 ? "500" : "0";
        if (shown != stake)
            return "the bet list's row " + std::to_string(area) + " shows " + shown + " for a stake of " + stake;
    }
    return "";
}

// The table's small panels through their openers and buttons, a finger's taps at frames of the
// round away from the goldens' frames: in betting the settings (opened at the sound manager's
// volumes, moved and confirmed) and the exchange (half the most on the slider, confirmed); in the
// spin the bet list (the two chips' stakes on their rows, slid in and out again); in the
// settlement the control panel, whose frame is the control golden.
std::string WheelPhaseAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    using namespace AnimalWheel::Scene;
    static float betListClosedX = 0; // where the bet list rests before its opener slides it in
    WheelBetPanel* panel = WheelBetPanel::Current();
    if (!panel)
        return "";
    const auto tap = [&fingers](const std::string& path) {
        return TapWheelWidget(fingers, path) ? std::string() : "no " + path + " on the screen";
    };
    if (phase == "BetState")
        switch (framesIn)
        {
        case 60: return tap(WheelBetPanel::kSettingsButtonName);
        case 90:
            if (std::string error = MoveTheVolumes(*panel); !error.empty())
                return error;
            return tap(std::string(WheelBetPanel::kSettingsPanelName) + "/" + WheelSettingsPanel::kConfirmPath);
        case 120:
            if (std::string error = CheckTheVolumesTaken(*panel); !error.empty())
                return error;
            return tap(WheelBetPanel::kExchangeButtonName);
        case 150:
            if (std::string error = ExchangeHalfTheMost(*panel); !error.empty())
                return error;
            return tap(std::string(WheelBetPanel::kExchangePanelName) + "/" + ExchangePanel::kConfirmPath);
        case 180:
            return panel->exchangePanel->get_activeSelf() ? "the exchange panel stayed open after its confirm" : "";
        }
    if (phase == "SpinState")
        switch (framesIn)
        {
        case 20:
            betListClosedX = BetListX();
            return tap(WheelBetPanel::kBetListButtonName);
        case 60:
            if (std::string error = CheckBetList(betListClosedX); !error.empty())
                return error;
            return tap(std::string(WheelBetPanel::kBetListPanelName) + "/" + BetListPanel::kClosePath);
        case 100:
            return BetListX() != betListClosedX ? "the bet list did not slide back out after its close" : "";
        }
    if (phase == "SettleState" && framesIn == kControlOpenFrame)
        return tap(WheelBetPanel::kControlButtonName);
    return "";
}

// The table's phase as its views show it: the result panel, betting, cards on the table.
std::string BaccaratPhase()
{
    const Baccarat::BaccaratHud* hud = Baccarat::BaccaratHud::Current();
    if (!hud || !Baccarat::BaccaratTableView::Current())
        return "";
    if (hud->ResultView && hud->ResultView->get_activeSelf())
        return "Result";
    const Baccarat::BaccaratTableState& state = Baccarat::BaccaratTableState::get_Instance();
    if (state.BettingOpen)
        return "Betting";
    return state.CardsDealt > 0 ? "Dealing" : "Waiting";
}

// The selected chip (1000) on areas 2 and 5, half a second apart: the table passes over held
// touches at most every 0.2 s.
std::string BaccaratBets(TouchDriver& fingers, int64_t framesIn)
{
    const std::pair<int64_t, int32_t> taps[] = {{0, 2}, {30, 5}};
    for (const auto& [frame, area] : taps)
        if (framesIn == frame)
        {
            const std::optional<uikit::Point> point = BaccaratAreaPoint(area);
            if (!point)
                return "no bet area " + std::to_string(area) + " on the screen";
            fingers.Tap(*point);
        }
    return "";
}

// "" when the animator behind a view's reference plays the expected state on its first layer;
// else what it plays instead (with its time), or that it plays nothing.
std::string ExpectAnimatorState(const char* owner, KolviEngine::Animator* twin, const char* expected, const std::string& phase,
                                int64_t framesIn)
{
    const std::string where = std::string(owner) + " at " + phase + " frame " + std::to_string(framesIn) + ": ";
    const PlayedAnimatorState played = PlayedStateOf(twin);
    if (played.kind == PlayedAnimatorState::kNoAnimator)
        return where + "no animator";
    if (played.kind == PlayedAnimatorState::kNoController)
        return where + "the animator plays no controller";
    if (!played.Is(expected))
        return where + "plays \"" + played.Name() + "\", not \"" + expected + "\" (" + std::to_string(played.info.m_NormalizedTime) +
               " through its " + std::to_string(played.info.m_Length) + " s)";
    return "";
}

// The views' animators reach the states the table's code plays: the menu closes while betting and
// opens with the round's end; the banker panel shows when asked and rests again once its clip has
// played; the dealer turns to side 0 for the first card, back, then to side 1 for the second.
std::string CheckBaccaratAnimators(TouchDriver&, const std::string& phase, int64_t framesIn)
{
    using Baccarat::BaccaratBankerPanel;
    using Baccarat::BaccaratMenuPanel;
    using Baccarat::BaccaratTableView;
    BaccaratMenuPanel* menu = BaccaratMenuPanel::Current();
    BaccaratBankerPanel* banker = BaccaratBankerPanel::Current();
    BaccaratTableView* table = BaccaratTableView::Current();
    if (phase.empty() || phase == "Waiting")
        return "";
    if (!menu || !banker || !table)
        return "a view of the table is missing in " + phase;
    if (phase == "Betting")
    {
        if (framesIn == 6)
            return ExpectAnimatorState("the menu", menu->MenuAnimator.Get(), BaccaratMenuPanel::kCloseState, phase, framesIn);
        if (framesIn == 60)
            banker->PlayAnimation();
        if (framesIn == 66)
            return ExpectAnimatorState("the banker panel", banker->PanelAnimator.Get(), BaccaratBankerPanel::kAnimationState, phase,
                                       framesIn);
        if (framesIn == 90)
            return ExpectAnimatorState("the banker panel", banker->PanelAnimator.Get(), "Idle", phase, framesIn);
    }
    if (phase == "Dealing")
    {
        const std::pair<int64_t, const char*> dealer[] = {{6, BaccaratTableView::kDealerStates[0]},
                                                          {24, "Idle"},
                                                          {36, BaccaratTableView::kDealerStates[1]}};
        for (const auto& [frame, state] : dealer)
            if (framesIn == frame)
                return ExpectAnimatorState("the dealer", table->DealerAnimator.Get(), state, phase, framesIn);
    }
    if (phase == "Result" && framesIn == 30)
        return ExpectAnimatorState("the menu", menu->MenuAnimator.Get(), BaccaratMenuPanel::kOpenState, phase, framesIn);
    return "";
}

// "Open" from the frame the own cannon stands and the first fish swims, for the rest of the run;
// "" before.
template<class Variant>
std::string FishingPhase()
{
    static bool open = false;
    if (open)
        return "Open";
    const Fishing::FishPlayerControllerOf<Variant>* player = Fishing::FishPlayerControllerOf<Variant>::Current;
    if (!Fishing::FishTableViewOf<Variant>::Current || !player || !KolviEngine::Object::IsTruthy(player->OwnCannon.Get()))
        return "";
    open = !Fishing::FishManager<Variant>::Instance().Fishes().empty();
    return open ? "Open" : "";
}

// At the open frame both seats stand and at least ten fish swim.
template<class Variant>
std::string CheckFishingTableOpen(TouchDriver&, const std::string& phase, int64_t framesIn)
{
    if (phase != "Open" || framesIn != kFishingOpenFrame)
        return "";
    int32_t seated = 0;
    for (const auto& seat : Fishing::FishTableViewOf<Variant>::Current->seats)
        if (KolviEngine::Object::IsTruthy(seat.Get()) && seat->get_gameObject()->get_activeSelf())
            ++seated;
    const size_t fish = Fishing::FishManager<Variant>::Instance().Fishes().size();
    if (seated != 2 || fish < 10)
        return "the open table shows " + std::to_string(seated) + " seats and " + std::to_string(fish) + " fish";
    return "";
}

// A formation that slides stands once its slide has taken its first step (one without a slide
// stands as it is made). The wipe's last step, which makes the formation, runs in a fixed step
// before the frame's tweens or after them, as the fixed clock's phase falls, so the slide's first
// step comes in the formation's first frame or the next.
bool SlideHasBegun(KolviEngine::Transform& formation, const GameHall::Tweens::TweenPosition* slide)
{
    return !slide || formation.get_localPosition() != slide->startPosition;
}

// "Open" from the frame the own cannon stands and the first fish swims; "RingTide" from the frame
// the ring tide's slide takes its first step, for the rest of the run.
std::string ThirdFishingPhase()
{
    static std::string phase;
    if (phase.empty())
    {
        const FishingThird::FishTableView* view = FishingThird::FishTableView::Instance;
        if (view && KolviEngine::Object::IsTruthy(view->OwnCannon.Get()) && FishingThird::FishManager::Instance().HasFish())
            phase = "Open";
    }
    else if (phase == "Open")
    {
        auto* ring = sr::As<FishingThird::FishTideRingFormation>(FishingThird::TideDirector::Instance().Formation());
        if (KolviEngine::Object::IsTruthy(ring) && SlideHasBegun(*ring->get_transform(), ring->positionTween.Get()))
            phase = "RingTide";
    }
    return phase;
}

// At the catch's frame its score number stands on the panel's popup layer and its label lives.
std::string CheckThirdFishingCatch()
{
    const FishingThird::FishTablePanel* panel = FishingThird::FishTablePanel::Instance;
    if (!panel || !panel->popupLayer)
        return "no table panel with its popup layer";
    int32_t numbers = 0;
    for (int32_t i = 0; i < panel->popupLayer->get_childCount(); ++i)
        numbers += panel->popupLayer->GetChild(i)->GetComponent<FishingThird::FishScorePopup>() ? 1 : 0;
    const int32_t labels = FishingThird::FishGameData::get_Instance().LiveLabelCount;
    if (numbers == 0 || labels == 0)
        return "the catch shows " + std::to_string(numbers) + " score numbers and " + std::to_string(labels) + " labels";
    return "";
}

// At the open frame both seats show and at least ten fish swim; at the catch's frame its number
// and label show; mid-slide the ring tide's fish are out.
std::string CheckThirdFishingTableOpen(TouchDriver&, const std::string& phase, int64_t framesIn)
{
    if (phase == "Open" && framesIn == kThirdFishingCatchFrame)
        return CheckThirdFishingCatch();
    if (phase == "RingTide" && framesIn == kThirdFishingRingTideFrame)
    {
        // The ring tide's 210 entries are out.
        const size_t fish = FishingThird::FishManager::Instance().AllFish().size();
        return fish >= 200 ? "" : "the ring tide shows " + std::to_string(fish) + " fish";
    }
    if (phase != "Open" || framesIn != kFishingOpenFrame)
        return "";
    const FishingThird::FishTablePanel* panel = FishingThird::FishTablePanel::Instance;
    if (!panel)
        return "no table panel";
    int32_t seated = 0;
    for (int32_t i = 0; i < FishingThird::kFishSeatCount; ++i)
        if (FishingThird::FishSeatView* seat = panel->SeatViewAt(i); seat && seat->get_gameObject()->get_activeSelf())
            ++seated;
    const size_t fish = FishingThird::FishManager::Instance().AllFish().size();
    if (seated != 2 || fish < 10)
        return "the open table shows " + std::to_string(seated) + " seats and " + std::to_string(fish) + " fish";
    return "";
}

// Three taps half a second apart, the first low toward the left wall.
std::string FishingTaps(TouchDriver& fingers, int64_t framesIn)
{
    const std::pair<int64_t, uikit::Point> taps[] = {
        {kFishingFirstTapFrame, {12, 250}}, {kFishingFirstTapFrame + 30, {300, 110}}, {kFishingFirstTapFrame + 60, {520, 180}}};
    for (const auto& [frame, point] : taps)
        if (framesIn == frame)
            fingers.Tap(point);
    return "";
}

// The three taps, the management panel opened and closed, then the first table's leave button,
// which shows the settlement panel.
std::string FishingTapsThenLeave(TouchDriver& fingers, int64_t framesIn)
{
    FishingTaps(fingers, framesIn);
    const char* widget = framesIn == kFishingManageFrame        ? "FishHud/Manage"
                         : framesIn == kFishingManageCloseFrame ? "FishTableView/management/Close"
                         : framesIn == kFishingLeaveFrame       ? "FishHud/Leave"
                                                                : nullptr;
    if (!widget)
        return "";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(widget);
    if (!centre)
        return std::string("no ") + widget + " on the screen";
    fingers.Tap(*centre);
    return "";
}

// What a table's run needs of its game: its id, the demo table the guest sits at, what is done once the guest is seated (may be
// null), its phase each frame ("" until the table is up), its bets (tapped in the betting phase's frames, "" or what could not be tapped),
// what else it does in a phase's frames (may be null; "" or what failed) and the states it takes.
struct TableGame
{
    int32_t gameId;
    int32_t table;
    void (*seated)();
    std::string (*phase)();
    const char* betPhase;
    std::string (*bet)(TouchDriver& fingers, int64_t framesIn);
    std::string (*phaseAction)(TouchDriver& fingers, const std::string& phase, int64_t framesIn);
    std::span<const Capture> captures;
    // Chairs a table, as the room tells the tables.
    int32_t chairs = 180;
    // The frames a second of the clocks (the demo's pace too), and the seconds of them the round
    // may take to reach every state.
    int32_t framesPerSecond = 60;
    int32_t secondsLimit = 120;
    // With `runsOn` the phase action ends the run, not the last capture.
    bool runsOn = false;
    // A private room's table (its round plays one): the room's notices reach the game.
    bool privateRoom = false;
};

const TableGame kWheelGame{GamesContent::kWheelGameId, 1, nullptr, &WheelPhase, "BetState", &WheelBets, &WheelPhaseAction, kWheelCaptures};
// Baccarat sits at table 0, beside the demo's other player (chair 1), who queues for the bank and
// holds it.
const TableGame kBaccaratGame{GamesContent::kBaccaratGameId, 0, &NameTheGuest, &BaccaratPhase, "Betting", &BaccaratBets, &CheckBaccaratAnimators,
                              kBaccaratCaptures};
// The fishing tables sit at table 0 of six chairs too, the demo's other player on chair 1
// shooting every 0.6 s.
const TableGame kFishingGame{GamesContent::kFishingGameId, 0, nullptr, &FishingPhase<Fishing::FirstVariant>, "Open",
                             &FishingTapsThenLeave, &CheckFishingTableOpen<Fishing::FirstVariant>, kFishingCaptures, 6};
const TableGame kSecondFishingGame{GamesContent::kSecondFishingGameId, 0, nullptr, &FishingPhase<Fishing::SecondVariant>, "Open",
                                   &FishingTaps, &CheckFishingTableOpen<Fishing::SecondVariant>, kSecondFishingCaptures, 6};

// --- The tides alone (Testing/demo_tides*.json, played instead of the demo's cycle): per tide a
// batch of five fish, 1 s later (while they swim) the tide at once, and its end once its formation
// has left (in demo_tides3.json and demo_tides4.json sooner). Tide t's entry e is fish
// 20000 + 1000 t + e. Only the own taps shoot there: the other player's shots come on the round's
// clock, which may reach the client a frame apart between runs, and the formation's frames count
// from its standing.
constexpr int32_t kTideFirstId = 20000;
constexpr int32_t kTideIdsPerType = 1000;
constexpr int32_t kTideTypes = 5;
// The frames from a formation's entry to the look at how far its fish went (a second before the
// end if that comes first: the end clears them).
constexpr int64_t kTideMoveFrames = 8 * 60;
// Own shots at the formation, one every so many frames from its entry until shortly before the end.
constexpr int64_t kTideTapEvery = 12;
constexpr int64_t kTideLastTapBeforeEnd = 3 * 60;
// Taps stay this far (points) from the screen's sides (the controls' columns) and its top and
// bottom (the seats).
constexpr struct
{
    double width, height;
} kTideTapMargin{80, 90};
// After the end: the formation's fish are gone by then.
constexpr int64_t kTideGoneFrames = 3 * 60;
// From one tide's last look to the next tide's start, with room (the rounds wait 3 or 4 s after
// the end, then 1 s after the batch).
constexpr int64_t kTideNextStartFrames = 8 * 60;

constexpr int32_t TideTypeOf(int32_t fishId)
{
    return fishId >= kTideFirstId && fishId < kTideFirstId + kTideTypes * kTideIdsPerType ? (fishId - kTideFirstId) / kTideIdsPerType : -1;
}

// A tide of the round: its formation type, the seconds from its start to its end (as the round
// file sends them), and the seconds from its standing to the first own tap (its golden comes
// before them, so no catch of the run shows in it).
struct TideOfRound
{
    int32_t type;
    int64_t seconds;
    int64_t quietSeconds;
};
// The first table: the school, which leaves by its 40 s slide. The second: the concentric rings,
// whose groups leave from 18 s to 26 s. On both tables, in a round of their own, the twin rings,
// the parade and the eight tracks, ended 10, 10 and 14 s after their starts while their fish still
// come (the end clears them), so the three fit one short run. That round catches every hit, so the
// few taps of the short tides catch (the tracks' fish reach the screen from 2 s after the
// standing). The first table's concentric rings play in a round of their own too, every hit
// caught and tapped at from their standing (no golden waits for them).
constexpr TideOfRound kFishingTides[] = {{0, 40, 17}};
constexpr TideOfRound kSecondFishingTides[] = {{4, 30, 16}};
constexpr TideOfRound kShortTides[] = {{2, 10, 0}, {1, 10, 0}, {3, 14, 0}};
constexpr TideOfRound kFishingRingTides[] = {{4, 30, 0}};

// The tides of the round the case plays, set before its run.
std::span<const TideOfRound> g_TidesOfRound;

// The error lines a tide brings by design, from the frame before its start to its fish's last
// look: the end's message, both clears of the table's fish (once the wipe is done and at the end),
// a school tide's, and the first variant's for the end. No other error line.
const GamePlatform::LogRecorder* g_TideLog = nullptr;
template<class Variant>
std::map<std::string, size_t> ExpectedTideErrorLines(int32_t type)
{
    std::map<std::string, size_t> lines = {{"Table message 113", 1}, {"The table's fish are cleared", 2}};
    if (type == 0)
        lines["A school tide comes"] = 1;
    if constexpr (std::is_same_v<Variant, Fishing::FirstVariant>)
        lines["The tide ends"] = 1;
    return lines;
}

template<class Variant>
bool IsFormationOfType(Fishing::TideFormationBase* formation, int32_t type)
{
    switch (type)
    {
    case 0: return sr::As<Fishing::SchoolTideClassOf<Variant>>(formation) != nullptr;
    case 1: return sr::As<Fishing::ParadeTideClassOf<Variant>>(formation) != nullptr;
    case 2: return sr::As<Fishing::RingGroupTideClassOf<Variant>>(formation) != nullptr;
    case 3: return sr::As<Fishing::TrackTideClassOf<Variant>>(formation) != nullptr;
    default: return sr::As<Fishing::FishTideFormationClassOf<Variant>>(formation) != nullptr;
    }
}

// What each tide of the round showed, checked as it plays: the fish there before it rushed off at
// the leaving speed, the background went to the tide's scene, the formation of its type entered
// with its fish, which moved, were shot (taps on one of them on the screen) and caught, and were
// gone after the end, the log holding no error line of the tide's but the expected ones. Its phase
// is "Tide<type>" from the frame the formation stands with its fish (a school: and its slide has
// begun) to its fish's last look, so a golden counts from there (the table's opening and the wipe
// may move by a frame between runs).
template<class Variant>
class TideWatch
{
public:
    using Registry = Fishing::FishManager<Variant>;
    using Tides = Fishing::TideController<Variant>;

    static TideWatch& Instance()
    {
        static TideWatch watch;
        return watch;
    }

    std::string Phase() const
    {
        const std::string open = FishingPhase<Variant>();
        if (open.empty() || m_Next >= m_Tides.size() || m_Tides[m_Next].enteredAt < 0)
            return open;
        return "Tide" + std::to_string(g_TidesOfRound[m_Next].type);
    }

    std::string Step(TouchDriver& fingers, const std::string& phase)
    {
        if (phase.empty())
            return "";
        if (!m_OnCatch)
            ListenForCatches();
        ++m_Frame;
        if (m_Next == m_Tides.size())
            return Finish();
        const TideOfRound& plan = g_TidesOfRound[m_Next];
        Tide& tide = m_Tides[m_Next];
        if (tide.startedAt < 0)
            return Waiting(tide, plan.type);
        if (tide.enteredAt < 0)
            return Entering(tide, plan.type);
        const int64_t end = tide.startedAt + plan.seconds * 60;
        if (m_Frame == std::min(tide.enteredAt + kTideMoveFrames, end - 60))
            tide.movedMost = MovedMost(tide, plan.type);
        if (m_Frame == end + kTideGoneFrames)
            return Ended(tide, plan.type);
        const int64_t firstTap = tide.enteredAt + plan.quietSeconds * 60;
        if (m_Frame >= firstTap && m_Frame < end - kTideLastTapBeforeEnd && (m_Frame - firstTap) % kTideTapEvery == 0)
            TapAFish(fingers, tide, plan.type);
        return "";
    }

private:
    struct Tide
    {
        size_t fishBefore = 0;
        size_t firstLogLine = 0;
        int64_t startedAt = -1;
        int64_t enteredAt = -1;
        size_t entered = 0;
        std::map<int32_t, KolviEngine::Vector3> enteredPlaces;
        float movedMost = 0;
        int32_t taps = 0;
        int32_t caught = 0;
    };

    // The concentric rings release their groups by real time: here it steps with the frames, as
    // the round's other clocks do, so their frames are the same however fast the machine draws.
    static float FramesRealtime() { return float(GetTimeClocks().GetFrameClockTime()); }

    TideWatch() : m_Tides(g_TidesOfRound.size())
    {
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &FramesRealtime);
    }

    static std::string Failed(int32_t type, const std::string& what) { return "tide " + std::to_string(type) + ": " + what; }

    // The live fish of the tide's type (-1: those of no tide).
    static std::vector<Fishing::FishOf<Variant>*> LiveFish(int32_t type)
    {
        std::vector<Fishing::FishOf<Variant>*> fish;
        for (const auto& each : Registry::Instance().Fishes())
            if (KolviEngine::Object::IsTruthy(each.Get()) && !each->isDead && TideTypeOf(each->id) == type)
                fish.push_back(each.Get());
        return fish;
    }

    void ListenForCatches()
    {
        m_OnCatch = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> event) {
            const auto* caught = sr::As<Fishing::CatchEvent>(event.Get());
            if (!caught || caught->Value.Chair != kChair || m_Next >= m_Tides.size())
                return;
            if (TideTypeOf(caught->Value.FishId) == g_TidesOfRound[m_Next].type)
                ++m_Tides[m_Next].caught;
        });
        GameCore::AddSceneListeners([this](auto add) { add(Fishing::FishEventId::Catch, m_OnCatch); });
    }

    // Before the start: the fish swimming and the log as they stand, until the frame the start
    // came: every fish there before leaves at the leaving speed, and the background goes to the
    // tide's scene.
    std::string Waiting(Tide& tide, int32_t type)
    {
        const Fishing::TideRecord& record = Tides::Instance().Record();
        if (record.Formation != type || record.FishIds[0] != kTideFirstId + type * kTideIdsPerType)
        {
            tide.fishBefore = LiveFish(-1).size();
            tide.firstLogLine = g_TideLog->Lines().size();
            return m_Frame > m_WaitFrom + kTideNextStartFrames + 60 ? Failed(type, "its start did not come") : "";
        }
        tide.startedAt = m_Frame;
        if (tide.fishBefore == 0)
            return Failed(type, "no fish swam before it");
        for (const auto* fish : LiveFish(-1))
            if (fish->PathTween() && fish->PathTween()->TimeScale() != Fishing::FishOf<Variant>::kLeavingTimeScale)
                return Failed(type, "fish " + std::to_string(fish->id) + " did not rush off");
        if (Fishing::FishBackgroundOf<Variant>::SceneIndex != record.SceneIndex)
            return Failed(type, "the background is scene " + std::to_string(Fishing::FishBackgroundOf<Variant>::SceneIndex) + ", not " +
                                    std::to_string(record.SceneIndex));
        return "";
    }

    // Once the wipe is done the formation of the type stands with the tide's fish.
    std::string Entering(Tide& tide, int32_t type)
    {
        const auto fish = LiveFish(type);
        Fishing::TideFormationBase* formation = Tides::Instance().Current();
        if (!formation || fish.empty())
            return m_Frame > tide.startedAt + 10 * 60 ? Failed(type, "no formation within 10 s") : "";
        if (!IsFormationOfType<Variant>(formation, type))
            return Failed(type, "the formation is of another type");
        if (auto* school = sr::As<Fishing::SchoolTideClassOf<Variant>>(formation);
            school && !SlideHasBegun(*school->get_transform(), school->slide.Get()))
            return m_Frame > tide.startedAt + 10 * 60 ? Failed(type, "its slide did not begin within 10 s") : "";
        tide.enteredAt = m_Frame;
        tide.entered = fish.size();
        for (auto* each : fish)
            tide.enteredPlaces[each->id] = each->get_transform()->get_position();
        std::fprintf(stderr, "fishing tide %d stands at frame %lld, %lld after its start\n", type, (long long)m_Frame,
                     (long long)(m_Frame - tide.startedAt));
        return "";
    }

    // The farthest any fish there at the entry has gone since.
    static float MovedMost(const Tide& tide, int32_t type)
    {
        float most = 0;
        for (auto* fish : LiveFish(type))
            if (const auto at = tide.enteredPlaces.find(fish->id); at != tide.enteredPlaces.end())
                most = std::max(most, KolviEngine::Vector3::Distance(at->second, fish->get_transform()->get_position()));
        return most;
    }

    // A tap on the first of the tide's fish well inside the screen.
    static void TapAFish(TouchDriver& fingers, Tide& tide, int32_t type)
    {
        KolviEngine::Camera* camera = Fishing::FishTableViewOf<Variant>::Current->tableCamera.Get();
        const double height = uikit::Screen::Main().Bounds().size.height;
        const double width = uikit::Screen::Main().Bounds().size.width;
        const double scale = uikit::Screen::Main().Scale();
        for (auto* fish : LiveFish(type))
        {
            const KolviEngine::Vector3 screen = camera->WorldToScreenPoint(fish->get_transform()->get_position());
            const uikit::Point point{screen.x / scale, height - screen.y / scale};
            if (point.x > kTideTapMargin.width && point.x < width - kTideTapMargin.width && point.y > kTideTapMargin.height &&
                point.y < height - kTideTapMargin.height)
            {
                fingers.Tap(point);
                ++tide.taps;
                return;
            }
        }
    }

    // After the end no fish of the formation is left, and the tide logged its error lines and no other.
    std::string Ended(const Tide& tide, int32_t type)
    {
        ++m_Next;
        m_WaitFrom = m_Frame;
        const size_t left = LiveFish(type).size();
        std::fprintf(stderr, "fishing tide %d: %zu fish rushed off, %zu entered, moved %.1f, %d taps, %d caught, %zu left\n", type,
                     tide.fishBefore, tide.entered, double(tide.movedMost), tide.taps, tide.caught, left);
        if (tide.movedMost < 1)
            return Failed(type, "its fish stood still");
        if (tide.caught == 0)
            return Failed(type, "none of its fish was caught");
        if (left != 0)
            return Failed(type, std::to_string(left) + " of its fish are left after the end");
        const std::vector<GamePlatform::LogRecorder::Line> lines = g_TideLog->Lines();
        std::map<std::string, size_t> logged;
        std::string unexpected;
        const std::map<std::string, size_t> expected = ExpectedTideErrorLines<Variant>(type);
        for (size_t i = tide.firstLogLine; i < lines.size(); ++i)
        {
            if (lines[i].level < GamePlatform::LogLevel::Error)
                continue;
            const auto known = std::ranges::find_if(expected, [&](const auto& entry) { return lines[i].text.find(entry.first) != std::string::npos; });
            if (known == expected.end())
                unexpected += " \"" + lines[i].text + "\"";
            else
                ++logged[known->first];
        }
        if (!unexpected.empty())
            return Failed(type, "error lines besides the tide's:" + unexpected);
        for (const auto& [text, times] : expected)
            if (logged[text] != times)
                return Failed(type, "\"" + text + "\" " + std::to_string(logged[text]) + " times, not " + std::to_string(times));
        std::fprintf(stderr, "fishing tide %d: its error lines and no other\n", type);
        return "";
    }

    std::string Finish()
    {
        uikit::RunLoop::Main().Stop();
        return "";
    }

    std::vector<Tide> m_Tides;
    size_t m_Next = 0;
    // The watch's frames since the table opened; the frame the wait for the next tide began.
    int64_t m_Frame = 0;
    int64_t m_WaitFrom = 0;
    sr::Ref<GameCore::EventCallback> m_OnCatch;
};

template<class Variant>
std::string TidePhase()
{
    return TideWatch<Variant>::Instance().Phase();
}

template<class Variant>
std::string WatchTheTides(TouchDriver& fingers, const std::string& phase, int64_t)
{
    return TideWatch<Variant>::Instance().Step(fingers, phase);
}

std::string NoFishingTaps(TouchDriver&, int64_t) { return ""; }

// The school mid-slide, 16 s after its slide's first step (the phase begins the frame after it);
// the concentric rings slid in and settled, before their first group leaves (18 s after the
// formation began). Both before the tide's first own tap.
constexpr Capture kFishingTideCaptures[] = {{"PlayerTableFishingSchoolTide", "Tide0", 16 * 60 - 1}};
constexpr Capture kSecondFishingTideCaptures[] = {{"PlayerTableFishing2RingTide", "Tide4", 15 * 60}};
// The runs end when the watch has seen the round's last tide through.
constexpr int32_t kTideRunSeconds = 150;
const TableGame kFishingTideGame{GamesContent::kFishingGameId, 0, nullptr, &TidePhase<Fishing::FirstVariant>, "Open", &NoFishingTaps,
                                 &WatchTheTides<Fishing::FirstVariant>, kFishingTideCaptures, 6, 60, kTideRunSeconds, true};
const TableGame kSecondFishingTideGame{GamesContent::kSecondFishingGameId, 0, nullptr, &TidePhase<Fishing::SecondVariant>, "Open",
                                       &NoFishingTaps, &WatchTheTides<Fishing::SecondVariant>, kSecondFishingTideCaptures, 6,
                                       60, kTideRunSeconds, true};
const TableGame kSecondFishingShortTideGame{GamesContent::kSecondFishingGameId, 0, nullptr, &TidePhase<Fishing::SecondVariant>, "Open",
                                            &NoFishingTaps, &WatchTheTides<Fishing::SecondVariant>, {}, 6,
                                            60, kTideRunSeconds, true};
// The first table's tides without a golden.
const TableGame kFishingUncapturedTideGame{GamesContent::kFishingGameId, 0, nullptr, &TidePhase<Fishing::FirstVariant>, "Open",
                                           &NoFishingTaps, &WatchTheTides<Fishing::FirstVariant>, {}, 6,
                                           60, kTideRunSeconds, true};

// Three taps a third of a second apart toward the middle, where the second batch's fish cross.
std::string ThirdFishingTaps(TouchDriver& fingers, int64_t framesIn)
{
    const std::pair<int64_t, uikit::Point> taps[] = {{170, {360, 200}}, {190, {350, 190}}, {210, {370, 210}}};
    for (const auto& [frame, point] : taps)
        if (framesIn == frame)
            fingers.Tap(point);
    return "";
}

const TableGame kThirdFishingGame{GamesContent::kThirdFishingGameId, 0, nullptr, &ThirdFishingPhase, "Open", &ThirdFishingTaps,
                                  &CheckThirdFishingTableOpen, kThirdFishingCaptures, 6};

// The third table's five tides against a round of its own (Testing/tide_round.json): each kind's
// tide at once after the last one's end, and its end once its figure has swum off (kind 2's figure
// stands until it ends). The case follows about 200 s of the round, so its clocks step a tenth of
// a second a frame. Per tide the run writes one line of what the table shows: the figure's
// formation, the most fish it had, whether they moved between its first second and a later one,
// the figure's place and how many fish were on the screen a second before the end, how many fish
// the end left and whether the figure was drawn (its frame against the emptied table's half a second after the end).
constexpr int32_t kThirdTideFramesPerSecond = 10;
constexpr int32_t kThirdTideKinds = 5;
// Seconds after the build of the frame the figure is drawn in: the ring mid-slide, the columns
// waiting, the paths' fish under way, the fourth kind's rings before their waves go.
constexpr int32_t kThirdTideShownSeconds[kThirdTideKinds] = {10, 5, 5, 12, 10};
// Moved: the fish went at least this far from where they were first seen, on average over the
// fish and their farthest point (world units).
constexpr float kThirdTideMoveDistance = 1;
// Drawn: at least this share of the pixels differs from the emptied table.
constexpr double kThirdTideDrawnShare = 0.01;
const GamePlatform::LogRecorder* g_ThirdTideLog = nullptr;
// The engine's own messages (the scripts' error lines among them).
const LogCapture* g_ThirdTideEngineLog = nullptr;

std::string ThirdTidePhase()
{
    const FishingThird::FishTableView* view = FishingThird::FishTableView::Instance;
    return view && KolviEngine::Object::IsTruthy(view->OwnCannon.Get()) ? "Tides" : "";
}

const char* FormationName(FishingThird::FishTideFormationBase* formation)
{
    using namespace FishingThird;
    return sr::As<FishTideRingFormation>(formation)       ? "FishTideRingFormation"
           : sr::As<FishTideLineFormation>(formation)     ? "FishTideLineFormation"
           : sr::As<FishTideTwinRingFormation>(formation) ? "FishTideTwinRingFormation"
           : sr::As<FishTidePathFormation>(formation)     ? "FishTidePathFormation"
           : sr::As<FishTideFormation>(formation)         ? "FishTideFormation"
                                                          : "another formation";
}

EAGLPresentedImage PresentedFrame()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
}

// The share of pixels of which a channel differs by more than 32.
double DifferingShare(const EAGLPresentedImage& a, const EAGLPresentedImage& b)
{
    if (a.rgba.empty() || a.rgba.size() != b.rgba.size())
        return 0;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int32_t(a.rgba[i + c]) - int32_t(b.rgba[i + c])) > 32)
            {
                ++differing;
                break;
            }
    return double(differing) / double(a.rgba.size() / 4);
}

class ThirdTideWatch
{
public:
    std::string Frame(int64_t frame)
    {
        if (!m_EngineMessagesBeforeTides && g_ThirdTideLog->CountContaining(kFirstTideLine) > 0)
            m_EngineMessagesBeforeTides = g_ThirdTideEngineLog->GetMessages().size();
        FishingThird::FishTideFormationBase* formation = FishingThird::TideDirector::Instance().Formation();
        const bool alive = KolviEngine::Object::IsTruthy(formation);
        if (alive && formation != m_Formation.Get())
        {
            if (m_Watching)
                return "tide " + std::to_string(m_Kind) + "'s figure was replaced before its end";
            m_Watching = true;
            m_Formation = formation;
            m_Kind = FishingThird::TideDirector::Instance().Record().Formation;
            m_Built = frame;
            m_MostFish = 0;
            m_OnScreen.clear();
            m_Places.clear();
            m_Ended = -1;
        }
        if (!m_Watching)
            return "";
        const auto& fish = FishingThird::FishManager::Instance().AllFish();
        if (alive)
        {
            m_MostFish = std::max(m_MostFish, fish.size());
            size_t onScreen = 0;
            for (const sr::Ref<FishingThird::Fish>& one : fish)
            {
                const KolviEngine::Vector3 at = one->get_transform()->get_position();
                const auto [place, first] = m_Places.try_emplace(one->id, Place{at, 0});
                place->second.farthest = std::max(place->second.farthest, KolviEngine::Vector3::Distance(place->second.first, at));
                onScreen += FishingThird::FishManager::IsOnScreen(one->get_transform().Get()) ? 1 : 0;
            }
            m_OnScreen.push_back(onScreen);
            m_FigureX = m_Formation->get_transform()->get_localPosition().x;
            if (m_Kind >= 0 && m_Kind < kThirdTideKinds && frame - m_Built == int64_t(kThirdTideShownSeconds[m_Kind]) * kThirdTideFramesPerSecond)
                m_Shown = PresentedFrame();
            return "";
        }
        if (m_Ended < 0)
            m_Ended = frame;
        if (frame - m_Ended < kThirdTideFramesPerSecond / 2)
            return "";
        Report(fish.size());
        m_Watching = false;
        if (++m_Tides < kThirdTideKinds)
            return "";
        ReportErrorLines();
        uikit::RunLoop::Main().Stop();
        return "";
    }

private:
    struct Place
    {
        KolviEngine::Vector3 first;
        float farthest;
    };

    float MeanFarthest() const
    {
        float total = 0;
        for (const auto& [id, place] : m_Places)
            total += place.farthest;
        return m_Places.empty() ? 0 : total / float(m_Places.size());
    }

    void Report(size_t fishAfterEnd) const
    {
        const size_t before = m_OnScreen.size() > size_t(kThirdTideFramesPerSecond) ? m_OnScreen[m_OnScreen.size() - kThirdTideFramesPerSecond - 1]
                                                                                    : m_OnScreen.front();
        const double share = DifferingShare(m_Shown, PresentedFrame());
        const float moved = MeanFarthest();
        std::fprintf(stderr,
                     "third tide %d: %s, %zu fish at most, %s (%.2f), at x %.1f with %zu on the screen a second before its "
                     "end, %zu fish after it, %s (%.1f%% of the pixels)\n",
                     m_Kind, FormationName(m_Formation.Get()), m_MostFish, moved >= kThirdTideMoveDistance ? "moved" : "stood",
                     double(moved), double(m_FigureX), before, fishAfterEnd, share >= kThirdTideDrawnShare ? "drawn" : "missing", share * 100);
    }

    // The game's and the engine's, from the first tide's arrival on: before it, the first
    // background's five-second wait is 50 of the case's frames, fewer than the entering takes, and
    // ends with its line.
    void ReportErrorLines() const
    {
        size_t count = 0;
        const auto report = [&count](const std::string& text) {
            if (++count <= 5)
                std::fprintf(stderr, "third tides: error line \"%s\"\n", text.substr(0, 200).c_str());
        };
        bool tides = false;
        for (const GamePlatform::LogRecorder::Line& line : g_ThirdTideLog->Lines())
        {
            tides = tides || line.text == kFirstTideLine;
            // Every table message is written as an error line by the game's controller.
            if (tides && line.level == GamePlatform::LogLevel::Error && !line.text.starts_with("Table message"))
                report(line.text);
        }
        const std::vector<CapturedLogMessage> messages = g_ThirdTideEngineLog->GetMessages();
        for (size_t i = m_EngineMessagesBeforeTides.value_or(messages.size()); i < messages.size(); ++i)
            // The background's change writes its end as an error line, once a tide.
            if (messages[i].type != kLogTypeLog && messages[i].type != kLogTypeWarning &&
                messages[i].message != GameCore::BlinkEffect::kEndedText)
                report(messages[i].message);
        std::fprintf(stderr, "third tides: %zu error lines, %zu background changes\n", count,
                     g_ThirdTideEngineLog->CountMessage(GameCore::BlinkEffect::kEndedText));
    }

    static constexpr const char* kFirstTideLine = "Received 111";
    std::optional<size_t> m_EngineMessagesBeforeTides;

    // The figure watched, from its build until its end has been reported (a destroyed figure's
    // reference tests false).
    sr::Ref<FishingThird::FishTideFormationBase> m_Formation;
    bool m_Watching = false;
    int32_t m_Kind = -1;
    int32_t m_Tides = 0;
    int64_t m_Built = 0;
    int64_t m_Ended = -1;
    size_t m_MostFish = 0;
    std::vector<size_t> m_OnScreen;
    // Each fish of the figure by its id, where it was first seen and its farthest from there.
    std::map<int32_t, Place> m_Places;
    float m_FigureX = 0;
    EAGLPresentedImage m_Shown;
};

std::string WatchThirdTides(TouchDriver&, const std::string& phase, int64_t)
{
    static ThirdTideWatch watch;
    static int64_t frame = 0;
    return phase == "Tides" ? watch.Frame(++frame) : "";
}

std::string NoThirdTideTaps(TouchDriver&, int64_t) { return ""; }

// What the tide case's run writes, as a pattern.
std::string ThirdTideLines()
{
    // Kind 1's 200 column fish and 14 path fish, kind 3's 64 on the eight paths; kind 0's ring ends
    // its slide at x 11, its large ring still partly on the screen; kind 2's twin rings stand where
    // they were built until the end; the others have swum off.
    const char* const tides[] = {
        "0: FishTideRingFormation, 210 fish at most, moved \\([-0-9.]+\\), at x 11.0 with [0-9]+",
        "1: FishTideLineFormation, 214 fish at most, moved \\([-0-9.]+\\), at x 0.0 with 0",
        "2: FishTideTwinRingFormation, 242 fish at most, stood \\(0.00\\), at x 0.0 with 242",
        "3: FishTidePathFormation, 64 fish at most, moved \\([-0-9.]+\\), at x 0.0 with 0",
        "4: FishTideFormation, 236 fish at most, moved \\([-0-9.]+\\), at x 0.0 with 0",
    };
    std::string lines;
    for (const char* tide : tides)
        lines += "third tide " + std::string(tide) + " on the screen a second before its end, 0 fish after it, drawn [^\n]*\n(.|\n)*";
    return lines + "third tides: 0 error lines, 5 background changes\n(.|\n)*table run: done, 0 taken";
}

const TableGame kThirdTideGame{GamesContent::kThirdFishingGameId,
                               0,
                               nullptr,
                               &ThirdTidePhase,
                               "Tides",
                               &NoThirdTideTaps,
                               &WatchThirdTides,
                               {},
                               6,
                               kThirdTideFramesPerSecond,
                               300};

// The room panel at the third table against the demo, which answers the panel's data request with
// three members, two tables of four entries, three records, both rights, base 7 and an amount: the
// table's "Room" button opens it, its "Tables" tab shows page B, a tap on the first table shows
// its entries; form B (1, 2, 3 and the third choice) and the first entry are sent, then a tap on
// form B's drop-down opens its list of four rows, the frame taken.
constexpr int64_t kRoomButtonFrame = kFishingOpenFrame + 30;
constexpr int64_t kRoomTabFrame = kRoomButtonFrame + 60;
constexpr int64_t kRoomTableFrame = kRoomTabFrame + 30;
constexpr int64_t kRoomSendFrame = kRoomTableFrame + 30;
constexpr int64_t kRoomPickFrame = kRoomSendFrame + 30;
constexpr int64_t kRoomPickSendFrame = kRoomPickFrame + 20;
constexpr int64_t kRoomDropdownFrame = kRoomPickSendFrame + 30;
constexpr int64_t kRoomShownFrame = kRoomDropdownFrame + 60;
constexpr Capture kThirdRoomPanelCaptures[] = {{"PlayerTableFishing3RoomPanel", "Open", kRoomShownFrame}};
// The demo's first table and the flag of its first entry; form B's choice (base 7, the third).
constexpr int32_t kRoomDemoTable = 3;
constexpr int32_t kRoomDemoEntryFlag = 30;
constexpr int32_t kRoomFormChoice = 2;
// The first shown row of a list: the template is its hidden first child.
sr::Ref<KolviEngine::Transform> FirstRowOf(KolviEngine::Transform* rowTemplate)
{
    const sr::Ref<KolviEngine::Transform> list = rowTemplate ? rowTemplate->get_parent() : nullptr;
    for (int32_t i = 0; list && i < list->get_childCount(); ++i)
        if (const sr::Ref<KolviEngine::Transform> row = list->GetChild(i); row.Get() != rowTemplate && row->get_gameObject()->get_activeSelf())
            return row;
    return nullptr;
}

int32_t ShownRowsOf(KolviEngine::Transform* rowTemplate)
{
    int32_t rows = 0;
    const sr::Ref<KolviEngine::Transform> list = rowTemplate ? rowTemplate->get_parent() : nullptr;
    for (int32_t i = 0; list && i < list->get_childCount(); ++i)
        rows += list->GetChild(i).Get() != rowTemplate && list->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
    return rows;
}

std::string TapWidget(TouchDriver& fingers, KolviEngine::Transform* widget, const char* what)
{
    const std::optional<uikit::Point> centre = widget ? fingers.WidgetCentre(widget->get_gameObject().Get()) : std::nullopt;
    if (!centre)
        return std::string("no ") + what + " on the screen";
    fingers.Tap(*centre);
    return "";
}

std::string ThirdRoomPanelSteps(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    using FishingThird::FishRoomPanel;
    if (phase != "Open")
        return "";
    if (framesIn == kRoomButtonFrame)
    {
        const std::optional<uikit::Point> centre = fingers.WidgetCentre("TableButtons/Room");
        if (!centre)
            return "no room button on the screen";
        fingers.Tap(*centre);
        return "";
    }
    if (framesIn < kRoomTabFrame)
        return "";
    FishRoomPanel* panel = FishRoomPanel::Instance.Get();
    if (!KolviEngine::Object::IsTruthy(panel))
        return "the room button opened no panel";
    if (framesIn == kRoomTabFrame)
    {
        const int32_t members = ShownRowsOf(panel->memberTemplate.Get()), tables = ShownRowsOf(panel->tableTemplate.Get());
        if (!panel->pageA->get_activeSelf() || members != 3 || tables != 2 || panel->choices[0] != 7)
            return "the opened panel shows " + std::to_string(members) + " members, " + std::to_string(tables) + " tables, choice " +
                   std::to_string(panel->choices[0]);
        return TapWidget(fingers, panel->get_transform()->Find(sr::String::FromUtf8("TabB").Get()).Get(), "Tables tab");
    }
    if (framesIn == kRoomTableFrame)
    {
        if (!panel->pageB->get_activeSelf() || panel->pageA->get_activeSelf())
            return "the Tables tab did not show page B";
        return TapWidget(fingers, FirstRowOf(panel->tableTemplate.Get()).Get(), "first table row");
    }
    if (framesIn == kRoomSendFrame)
    {
        const int32_t entries = ShownRowsOf(panel->entryTemplate.Get());
        if (panel->selectedTable != kRoomDemoTable || entries != 4)
        {
            std::string where;
            const sr::Ref<KolviEngine::Transform> list = panel->tableTemplate->get_parent();
            for (int32_t i = 0; i < list->get_childCount(); ++i)
                if (const auto c = fingers.WidgetCentre(list->GetChild(i)->get_gameObject().Get()))
                    where += " " + std::to_string(c->x) + "," + std::to_string(c->y) + ":" + list->GetChild(i)->get_name()->ToUtf8();
            return "the tapped table is " + std::to_string(panel->selectedTable) + " with " + std::to_string(entries) + " entries" + where;
        }
        // The fields take their numbers as typed ones would.
        panel->formBDropdown->set_value(kRoomFormChoice);
        int32_t digit = 1;
        for (const auto& field : {panel->formBInputA, panel->formBInputB, panel->formBInputC})
            field->set_text(sr::String::FromUtf8(std::to_string(digit++)).Get());
        return TapWidget(fingers, panel->get_transform()->Find(sr::String::FromUtf8("PageB/SendFormB").Get()).Get(), "form B's send button");
    }
    if (framesIn == kRoomPickFrame)
        return TapWidget(fingers, FirstRowOf(panel->entryTemplate.Get()).Get(), "first entry row");
    if (framesIn == kRoomPickSendFrame)
    {
        if (panel->selectedEntry != kRoomDemoEntryFlag)
            return "the tapped entry is " + std::to_string(panel->selectedEntry);
        return TapWidget(fingers, panel->get_transform()->Find(sr::String::FromUtf8("PageB/SendPick").Get()).Get(), "the pick's send button");
    }
    if (framesIn == kRoomDropdownFrame)
        return TapWidget(fingers, panel->formBDropdown->get_transform().Get(), "form B drop-down");
    if (framesIn == kRoomShownFrame - 1)
    {
        const sr::Ref<KolviEngine::GameObject> list = panel->formBDropdown->OpenList();
        const size_t rows = list ? list->GetComponentsInChildren<KolviEngine::UI::Toggle>()->Length() : 0;
        std::fprintf(stderr, "room panel: page B, table %d, entry %d, the drop-down's list of %zu rows open\n", panel->selectedTable,
                     panel->selectedEntry, rows);
    }
    return "";
}

const TableGame kThirdRoomPanelGame{GamesContent::kThirdFishingGameId, 0, nullptr, &ThirdFishingPhase, "Open", &NoThirdTideTaps,
                                    &ThirdRoomPanelSteps, kThirdRoomPanelCaptures, 6};

// The slot machine's states against its demo round: the second spin's two lines marked over the
// resting board just after its second line's second (the banner follows four seconds after the
// lines), the third spin's win staked on the dice (6 and 6 revealed over the history of ten, the
// guess tapped a second in, the cup's shake 48 frames; the dice stay 2 s), and the bonus light
// stopped on lamp 12. The views' waits run on the engine's clock, which steps 1/60 s a frame
// as the scripts' does, so each frame is the same however slowly the player draws.
constexpr Capture kSlotCaptures[] = {
    {"PlayerTableSlotLines", "State4", 64},
    {"PlayerTableSlotDice", "Dice", 118},
    {"PlayerTableSlotBonus", "Bonus", 150},
};

using slottabletest::SlotPhase;

// The slot's taps are its phase actions.
std::string NoSlotBets(TouchDriver&, int64_t) { return ""; }

std::string SlotPhaseAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    static slottabletest::SlotTaps taps;
    const std::optional<std::string> path = taps.Due(phase, framesIn);
    if (!path)
        return "";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(*path);
    if (!centre && taps.MayBeHidden())
        return "";
    if (!centre)
        return "no " + *path + " on the screen";
    std::fprintf(stderr, "slot tap %zu: %s in %s\n", taps.Next(), path->c_str(), phase.c_str());
    fingers.Tap(*centre);
    taps.Tapped();
    return "";
}

// The slot machine sits at table 1, alone.
const TableGame kSlotGame{GamesContent::kSlotGameId, 1, nullptr, &SlotPhase, "State1", &NoSlotBets, &SlotPhaseAction, kSlotCaptures};

// The banker table's states against its demo round: betting four seconds in (the other player's
// 10000 on area 2 at 3 s, the own 10000 on area 1 tapped from chip 2 at 1 s and 1.5 s); the
// reveal 27 s after the cards, every fifth card turned with its rank label and the won areas
// marked (19.5 s after the last card lands); the settlement half a second after it shows, 3 s after the round's end.
constexpr Capture kBankerCaptures[] = {
    {"PlayerTableBankerBetting", "Phase21", 4 * 60},
    {"PlayerTableBankerReveal", "Phase22", 27 * 60},
    {"PlayerTableBankerSettlement", "Phase23", 3 * 60 + 30},
};

// The table's status once its views listen; "" before.
std::string BankerPhase()
{
    if (!KolviEngine::Object::FindObjectOfType<BankerAreas::TableEventHandlers>())
        return "";
    return "Phase" + std::to_string(BankerAreas::TableData::get_Instance().phase);
}

// Chip 2 (10000), then area 1.
std::string BankerBets(TouchDriver& fingers, int64_t framesIn)
{
    const std::string views = GameCore::AssetNameOf(BankerAreas::TableLoader::kViewsPrefab);
    const char* part = framesIn == 60 ? "/Chips/Chip2" : framesIn == 90 ? "/AreaButton1" : nullptr;
    if (!part)
        return "";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(views + part);
    if (!centre)
        return "no " + views + part + " on the screen";
    fingers.Tap(*centre);
    return "";
}

// The banker table sits at table 0 of four chairs, beside the demo's other player (chair 1), who
// holds the bank.
const TableGame kBankerGame{GamesContent::kBankerGameId, 0, &NameTheGuest, &BankerPhase, "Phase21", &BankerBets, nullptr, kBankerCaptures, 4};

// The gem table's board with the bet panel 85 frames into the deal (its rows spawned over their
// columns), 30 frames into the refill after the first column lost its three lowest gems (the
// group's two and the marked cell), the group's score popup over the board, and the bonus ball
// 5 s into its drop (past its second peg, rolling towards the third).
constexpr Capture kGemCaptures[] = {
    {"PlayerTableGemBoard", "Deal", 85},
    {"PlayerTableGemRefill", "Refill", 30},
    {"PlayerTableGemBonus", "Drop", 300},
};

using gemtabletest::GemPhase;

// The gem table's taps are its phase actions.
std::string NoGemBets(TouchDriver&, int64_t) { return ""; }

// Auto-play's start once the table state gave the gold (the server's answer plays at once), the
// bonus panel's start once the bonus stage stood half a second.
std::string GemPhaseAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    static gemtabletest::GemTaps taps;
    KolviEngine::Transform* control = taps.Due(phase, framesIn);
    if (!control)
        return "";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(PathOf(control));
    if (!centre)
        return "no " + PathOf(control) + " on the screen";
    std::fprintf(stderr, "gem tap: %s in %s\n", PathOf(control).c_str(), phase.c_str());
    fingers.Tap(*centre);
    return "";
}

const TableGame kGemGame{GamesContent::kGemGameId, 0, nullptr, &GemPhase, "Waiting", &NoGemBets, &GemPhaseAction, kGemCaptures};

// The gem table against its altered round (Testing/bad_input_round.json): a board of stage type 9,
// then a board with kinds 17 and 255 and a fill table with a 40, and a group of cells 36 and -1
// cleared. Each bad value is one line; the board deals the rest and no piece stands for them.
const GamePlatform::LogRecorder* g_GemLog = nullptr;

size_t GemLinesWith(const std::string& text)
{
    size_t count = 0;
    for (const GamePlatform::LogRecorder::Line& line : g_GemLog->Lines())
        count += line.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

constexpr const char* kGemBadLines[] = {
    "A board of stage type 9: not dealt",
    "The board has kind 17 at row 0, column 0: left empty",
    "The board has kind 255 at row 1, column 1: left empty",
    "The fill table has kind 40 at row 0, column 2: left empty",
    "No cell 36 to clear",
    "No cell -1 to clear",
};
// Frames after the group's last bad cell before the board is read: its clear has ended.
constexpr int64_t kGemBadSettleFrames = 180;

std::string GemBadInputAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    static int64_t settled = -1;
    if (const std::string error = GemPhaseAction(fingers, phase, framesIn); !error.empty())
        return error;
    if (settled < 0)
    {
        if (GemLinesWith(kGemBadLines[std::size(kGemBadLines) - 1]) > 0)
            settled = 0;
        return "";
    }
    if (++settled < kGemBadSettleFrames)
        return "";
    for (const char* text : kGemBadLines)
        std::fprintf(stderr, "gem bad input: \"%s\" x%zu\n", text, GemLinesWith(text));
    const sr::Ref<GemBoard::GemTableView> view = KolviEngine::Object::FindObjectOfType<GemBoard::GemTableView>();
    std::string empty;
    size_t pieces = 0;
    for (size_t cell = 0; cell < GemBoard::kBoardCells; ++cell)
    {
        if (view->grid->cells[cell])
            ++pieces;
        else
            empty += " " + std::to_string(cell);
    }
    std::fprintf(stderr, "gem bad input: %zu pieces, empty cells%s, board %s\n", pieces, empty.c_str(),
                 view->grid->busy ? "busy" : "idle");
    uikit::RunLoop::Main().Stop();
    return "";
}

const TableGame kGemBadInputGame{GamesContent::kGemGameId, 0, nullptr, &GemPhase, "Waiting", &NoGemBets, &GemBadInputAction, {}};

// The Bet15 table against its altered round (Testing/bad_input_round.json): a free time naming
// banker chair 200, an answer for chair 200, a show with a slot of 30 and an ease number of 99,
// and a history with a kind of 20. Each bad value is one line and the round goes on: halfway
// through the move the first piece (ease 99) stands halfway to its slot playing its run, the
// fourth (slot 30) at home; after the reveal the totals and the banker are what the good records
// made them and the bar leaves the kind out.
const GamePlatform::LogRecorder* g_Bet15Log = nullptr;

constexpr const char* kBet15BadLines[] = {
    "free time names banker chair 200, shown as none",
    "bet answer for chair 200 beyond the table, left out",
    "piece 4: slot 30 is not a slot point, it stays",
    "history entry 1 has kind 20, left out",
};
// Halfway through the pieces' 15 s move, which starts a second into the show.
constexpr int64_t kBet15HalfwayFrame = 60 + 450;

size_t Bet15LinesWith(const std::string& text)
{
    size_t count = 0;
    for (const GamePlatform::LogRecorder::Line& line : g_Bet15Log->Lines())
        count += line.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

std::string NoBet15Bets(TouchDriver&, int64_t) { return ""; }

std::string Bet15BadInputAction(TouchDriver&, const std::string& phase, int64_t framesIn)
{
    if (phase == "Phase2" && framesIn == kBet15HalfwayFrame)
    {
        const sr::Ref<Bet15::Scene::Bet15ResultPieceSet> set = KolviEngine::Object::FindObjectOfType<Bet15::Scene::Bet15ResultPieceSet>();
        if (!set || set->pieces->Count() != int32_t(Bet15::kPieceCount) || set->slotPoints->Count() == 0)
            return "no pieces over their slot points";
        const sr::Ref<Bet15::Scene::Bet15ResultPiece> first = (*set->pieces)[0]->GetComponent<Bet15::Scene::Bet15ResultPiece>();
        const sr::Ref<Bet15::Scene::Bet15ResultPiece> fourth = (*set->pieces)[3]->GetComponent<Bet15::Scene::Bet15ResultPiece>();
        // The slot points and the pieces share their parent, on which a piece's home is kept.
        const float slot = (*set->slotPoints)[0]->get_localPosition().x;
        const float x = first->get_transform()->get_localPosition().x;
        // A frame either way of the move's start is 1/900 of the way.
        const bool halfway = std::abs(x - (first->home.x + slot) / 2) <= std::abs(slot - first->home.x) * 0.01f;
        const bool home = std::abs(fourth->get_transform()->get_localPosition().x - fourth->home.x) < 0.01f;
        if (!halfway || !home)
            std::fprintf(stderr, "bet15 bad input: first piece at %.2f of %.2f to %.2f, fourth at %.2f of %.2f\n", x, first->home.x, slot,
                         fourth->get_transform()->get_localPosition().x, fourth->home.x);
        const PlayedAnimatorState run = PlayedStateOf(first->animator.Get());
        std::fprintf(stderr, "bet15 bad input: first piece %s, playing %s; fourth piece %s\n", halfway ? "halfway" : "elsewhere",
                     run.Name().c_str(), home ? "home" : "moved");
        return "";
    }
    if (phase != "Phase3" || framesIn != 60)
        return "";
    for (const char* text : kBet15BadLines)
        std::fprintf(stderr, "bet15 bad input: \"%s\" x%zu\n", text, Bet15LinesWith(text));
    const Bet15::Bet15State& state = Bet15::Bet15State::get_Instance();
    std::string totals;
    for (const int64_t total : state.areaTotals)
        totals += " " + std::to_string(total);
    const sr::Ref<Bet15::Scene::Bet15HistoryBar> bar = KolviEngine::Object::FindObjectOfType<Bet15::Scene::Bet15HistoryBar>();
    int32_t shown = 0;
    for (const sr::Ref<KolviEngine::GameObject>& slot : *bar->slots)
        shown += slot->get_activeSelf() ? 1 : 0;
    std::fprintf(stderr, "bet15 bad input: banker %d, totals%s, %d history slots shown\n", int32_t(state.bankerChair), totals.c_str(), shown);
    uikit::RunLoop::Main().Stop();
    return "";
}

const TableGame kBet15BadInputGame{GamesContent::kBet15GameId, 0, nullptr, &bet15tabletest::Bet15Phase, "Phase1", &NoBet15Bets,
                                   &Bet15BadInputAction, {}, 6};

// The landlord table against its demo round: the own 17 cards dealt, fanned and sorted high to
// low when the own lead comes; the two fives raised by a tap each; and the pair played (the demo
// server takes the play request only with those two cards in the order tapped, then shows the
// play and passes the turn to the chair before the own, which plays next); then a tap on the
// other player's portrait opens his status pop-up over the table. The seated players' figures
// stand by their seats, and the played pair lies in the own seat's slots. The two other chairs
// play a pair each (the third chair's player is seated by the round), so that a pair lies before
// every seat (the pop-up closed by its own button first); then the result counts down to the
// next ready.
constexpr Capture kLandlordCaptures[] = {
    {"PlayerTableLandlordCall", "Call", 20},
    {"PlayerTableLandlordDealt", "Turn", 20},
    {"PlayerTableLandlordSelected", "Turn", 90},
    {"PlayerTableLandlordPlayed", "Played", 60},
    {"PlayerTableLandlordStatus", "Played", 84},
    {"PlayerTableLandlordPlay", "Next", 200},
    {"PlayerTableLandlordResult", "Result", 90},
};
using namespace landlordtabletest;

std::string NoLandlordBets(TouchDriver&, int64_t) { return ""; }

// The info bar's second line: the player's two figures, as the bar writes them when it starts.
std::string CheckLandlordInfoBar()
{
    const sr::Ref<Landlord::TableInfoBar> bar = KolviEngine::Object::FindObjectOfType<Landlord::TableInfoBar>();
    if (!bar || !bar->SecondLine)
        return "no info bar with its second line";
    const std::string line = GameCore::Utf8(bar->SecondLine->get_text().Get());
    if (line.rfind("Won ", 0) != 0 || line.find("  Lost ") == std::string::npos)
        return "the info bar's second line reads \"" + line + "\"";
    return "";
}

// The demo's other player (chair 1) sits at view seat 0 of the guest's chair 0.
std::string TapTheOtherPlayersPortrait(TouchDriver& fingers)
{
    const sr::Ref<Landlord::SeatInfoPanel> seats = KolviEngine::Object::FindObjectOfType<Landlord::SeatInfoPanel>();
    if (!seats || !seats->Seat0Portrait)
        return "no seat portrait";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(PathOf(seats->Seat0Portrait->get_transform().Get()));
    if (!centre)
        return "no seat portrait on the screen";
    fingers.Tap(*centre);
    return "";
}

// The pop-up's close, so that the table's later frames show the played cards under it.
std::string TapTheStatusPopUpsClose(TouchDriver& fingers)
{
    const sr::Ref<Landlord::PlayerStatusPanel> popUp = KolviEngine::Object::FindObjectOfType<Landlord::PlayerStatusPanel>();
    if (!popUp || !popUp->CloseButton)
        return "no player status pop-up";
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(PathOf(popUp->CloseButton->get_transform().Get()));
    if (!centre)
        return "no pop-up close on the screen";
    fingers.Tap(*centre);
    return "";
}

// The pop-up open for the other player: his seat's name in the title, the guest (named before
// the table is entered) in the first row and the buttons shown, as it is opened for another player.
std::string CheckLandlordStatusPopUp()
{
    const sr::Ref<Landlord::PlayerStatusPanel> popUp = KolviEngine::Object::FindObjectOfType<Landlord::PlayerStatusPanel>();
    if (!popUp)
        return "no player status pop-up";
    if (popUp->get_transform()->get_localScale().x != 1.0f)
        return "the player status pop-up did not open";
    const sr::Ref<Landlord::GameController> controller = Landlord::GameController::Instance();
    const std::string other = GameCore::Utf8(controller->GetNameByUserId(controller->GetChairUserId(1)).Get());
    const std::string title = popUp->Title ? GameCore::Utf8(popUp->Title->get_text().Get()) : "";
    if (title != Landlord::PlayerStatusPanel::kTitlePrefix + other)
        return "the pop-up's title reads \"" + title + "\"";
    if (popUp->Rows.empty() || !popUp->Rows[0]->NameText || popUp->Rows[0]->UserId != kDemoGuestUserId)
        return "the pop-up's first row is not the guest's";
    if (const std::string row = GameCore::Utf8(popUp->Rows[0]->NameText->get_text().Get()); row != "Guest")
        return "the pop-up's first row reads \"" + row + "\"";
    if (popUp->RowsByUser.count(controller->GetChairUserId(1)) != 0)
        return "the pop-up lists the player it is open for";
    if (!popUp->ButtonGroup || !popUp->ButtonGroup->get_activeSelf())
        return "the pop-up's buttons are hidden for another player";
    return "";
}

// The own call after the other player's pass: the first call's labels on the buttons, the own
// clock running, the other player's answer shown by his seat with its pass image.
std::string CheckLandlordCall()
{
    const sr::Ref<Landlord::LandlordCallPanel> call = KolviEngine::Object::FindObjectOfType<Landlord::LandlordCallPanel>();
    if (call->LabelPair != 0)
        return "the own call shows label pair " + std::to_string(call->LabelPair) + ", not the first call's";
    if (!call->OwnClock || !call->OwnClock->get_gameObject()->get_activeInHierarchy())
        return "the own call clock is not shown";
    Landlord::CardSpriteTable* sprites = Landlord::CardSpriteTable::Current();
    if (!call->Seat0Result || !call->Seat0Result->get_gameObject()->get_activeInHierarchy() || !call->Seat0ResultImage || !sprites ||
        !call->Seat0ResultImage->get_sprite() ||
        call->Seat0ResultImage->get_sprite() != Landlord::CardSpriteTable::Face(sprites->CallResultSprites.Get(), 0))
        return "the other player's pass is not shown by his seat";
    if (call->Seat0Clock && call->Seat0Clock->get_gameObject()->get_activeInHierarchy())
        return "the other player's call clock still runs after his answer";
    return "";
}

// The accepting answer: the demo server takes only a call of 1 from the own chair.
std::string TapTheCallButton(TouchDriver& fingers)
{
    const sr::Ref<Landlord::LandlordCallPanel> call = KolviEngine::Object::FindObjectOfType<Landlord::LandlordCallPanel>();
    const std::optional<uikit::Point> centre = fingers.WidgetCentre(PathOf(call->AnswerButtonA->get_transform().Get()));
    if (!centre)
        return "no call button on the screen";
    fingers.Tap(*centre);
    return "";
}

// In the own turn: the hand checked, a tap on each five's visible strip (the next card covers
// its centre: 28 canvas units, 14 points, to the left), the selection checked, then the play.
std::string LandlordPhaseAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    if (phase == "Call" && framesIn == 10)
        return CheckLandlordCall();
    if (phase == "Call" && framesIn == 30)
        return TapTheCallButton(fingers);
    if (phase == "Next" && framesIn == 190)
        return CheckLandlordPlayedAtEverySeat();
    if (phase == "Result" && framesIn == 80)
        return CheckLandlordResultCountdown();
    if (phase == "Played")
    {
        switch (framesIn)
        {
        case 40: return CheckLandlordFigures();
        case 64: return TapTheOtherPlayersPortrait(fingers);
        case 80: return CheckLandlordStatusPopUp();
        case 100: return TapTheStatusPopUpsClose(fingers);
        }
        return "";
    }
    if (phase != "Turn")
        return "";
    const auto tapCard = [&fingers](uint8_t card) -> std::string {
        const std::optional<uikit::Point> strip = LandlordCardStrip(card);
        if (!strip)
            return "no hand card " + std::to_string(card) + " on the screen";
        fingers.Tap(*strip);
        return "";
    };
    switch (framesIn)
    {
    case 10:
        if (const std::string error = CheckLandlordInfoBar(); !error.empty())
            return error;
        return CheckLandlordHand();
    case 30: return tapCard(kLandlordTapped[0]);
    case 50: return tapCard(kLandlordTapped[1]);
    case 80: return CheckLandlordSelection();
    case 100:
    {
        const sr::Ref<Landlord::PlayControlPanel> controls = KolviEngine::Object::FindObjectOfType<Landlord::PlayControlPanel>();
        if (!controls->PlayButton->get_activeSelf())
            return "the play button is off with a pair selected on a free lead";
        const std::optional<uikit::Point> centre = fingers.WidgetCentre(PathOf(controls->PlayButton->get_transform().Get()));
        if (!centre)
            return "no play button on the screen";
        fingers.Tap(*centre);
        return "";
    }
    }
    return "";
}

// The guest sits at table 0 of three chairs, beside the demo's other player on chair 1 and the
// round's third player ("Player03") on chair 2. The guest is named, so that his own seat and his
// row in the status pop-up show a name.
const TableGame kLandlordGame{GamesContent::kLandlordGameId, 0, &NameTheGuest, &LandlordPhase, "Turn", &NoLandlordBets,
                              &LandlordPhaseAction, kLandlordCaptures, 3};

// --- The landlord table as a private room (Testing/private_room_round.json, played instead of the
// demo's round): room 586203 of 8 rounds, owned by the demo's other player. In the first round the
// scripted chairs send a phrase, a typed text and a face; the guest opens the chat window and its
// phrase list, then asks to dissolve the room; both other players refuse and one of them says so in
// the chat. Every round ends with its result, whose "again" the guest taps, and after the eighth
// the room's summary comes.
constexpr const char* kPrivateRoomNumber = "586203";
constexpr int32_t kPrivateOtherUserId = 10002;
constexpr int32_t kPrivateThirdUserId = 10003;
// The lines of the first round, in order: the phrase, the typed text and the face, then the
// refusal's comment.
constexpr struct
{
    int32_t phrase;
    const char* typed;
    int32_t face;
    const char* comment;
} kPrivateLines{8, "Good luck, everyone!", 12, "Then let's play on!"};
// The summary's rows by chair: the flag, the record's four ints in their order and the total.
constexpr struct
{
    bool flag;
    int32_t values[4];
    int64_t total;
} kPrivateSummary[] = {{false, {3, 5, 2, 1}, -120}, {true, {5, 3, 4, 2}, 260}, {false, {0, 8, 0, 0}, -140}};

constexpr Capture kLandlordPrivateCaptures[] = {
    {"PlayerTableLandlordChat", "Chat", 75},
    {"PlayerTableLandlordSummary", "Summary", 30},
};

// A chat line's part, or null.
KolviEngine::Transform* ChatLinePart(Landlord::LandlordChatPanel& chat, int32_t line, const char* part)
{
    const sr::Ref<KolviEngine::Transform> found = chat.FindLine(line);
    return found ? found->Find(sr::Autorelease(sr::String::FromUtf8(part))).Get() : nullptr;
}

std::string ChatLineText(Landlord::LandlordChatPanel& chat, int32_t line)
{
    KolviEngine::Transform* text = ChatLinePart(chat, line, Landlord::LandlordChatPanel::kLineText);
    return text && text->get_gameObject()->get_activeSelf() ? ShownText(text->GetComponent<KolviEngine::UI::Text>().Get()) : "";
}

std::string ChatLineName(Landlord::LandlordChatPanel& chat, int32_t line)
{
    KolviEngine::Transform* name = ChatLinePart(chat, line, Landlord::LandlordChatPanel::kLineName);
    return name ? ShownText(name->GetComponent<KolviEngine::UI::Text>().Get()) : "";
}

std::string NameOfUser(int32_t userId)
{
    const sr::Ref<sr::String> name = Landlord::GameController::Instance()->GetNameByUserId(userId);
    return name ? name->ToUtf8() : "";
}

// The room bar in the first round: the number, round 1 of 8, the dissolve button with its in-game
// label (the guest owns no room, the hand has started) and no invite on the desktop.
std::string CheckPrivateRoomBar()
{
    using Landlord::RoomInfoBar;
    const sr::Ref<RoomInfoBar> bar = LandlordRoomBar();
    if (const std::string number = ShownText(bar->RoomNumberText.Get()); number != RoomInfoBar::RoomNumberWording(kPrivateRoomNumber))
        return "the room bar's number reads \"" + number + "\"";
    if (!IsRoundOne(*bar))
        return "the room bar's round reads \"" + ShownText(bar->RoundText.Get()) + "\"";
    if (!bar->DissolveObject || !bar->DissolveObject->get_activeSelf() ||
        ShownText(bar->DissolveLabel.Get()) != RoomInfoBar::kPlayingDissolveText)
        return "the dissolve button is not up with its in-game label";
    if (bar->InviteObject && bar->InviteObject->get_activeSelf())
        return "the invite button shows in the desktop player";
    return "";
}

// The chairs' three lines: the phrase in its text, the typed text, the face as its image alone,
// each under its sender's name; the phrase on its sender's figure.
std::string CheckPrivateChatLines()
{
    using Chat = Landlord::LandlordChatPanel;
    const sr::Ref<Chat> chat = LandlordChat();
    const std::string other = NameOfUser(kPrivateOtherUserId), third = NameOfUser(kPrivateThirdUserId);
    if (ChatLineName(*chat, 0) != other || ChatLineName(*chat, 1) != third || ChatLineName(*chat, 2) != other)
        return "the chat lines are named \"" + ChatLineName(*chat, 0) + "\", \"" + ChatLineName(*chat, 1) + "\", \"" +
               ChatLineName(*chat, 2) + "\"";
    if (ChatLineText(*chat, 0) != Chat::Phrases()[kPrivateLines.phrase])
        return "the phrase line reads \"" + ChatLineText(*chat, 0) + "\"";
    if (ChatLineText(*chat, 1) != kPrivateLines.typed)
        return "the typed line reads \"" + ChatLineText(*chat, 1) + "\"";
    KolviEngine::Transform* face = ChatLinePart(*chat, 2, Chat::kLineFace);
    const sr::Ref<KolviEngine::UI::Image> image = face ? face->GetComponent<KolviEngine::UI::Image>() : nullptr;
    if (!image || !face->get_gameObject()->get_activeSelf() || !image->get_sprite() || !ChatLineText(*chat, 2).empty())
        return "the face line does not show its face alone";
    if (GameCore::Utf8(image->get_sprite()->get_name().Get()).find(std::to_string(kPrivateLines.face)) == std::string::npos)
        return "the face line shows sprite \"" + GameCore::Utf8(image->get_sprite()->get_name().Get()) + "\"";
    return "";
}

// In the open window the lines lie one under the other, a line's height apart.
std::string CheckChatLinesStacked()
{
    const sr::Ref<Landlord::LandlordChatPanel> chat = LandlordChat();
    for (int32_t line = 1; line < 3; ++line)
    {
        const float above = chat->FindLine(line - 1)->get_localPosition().y, below = chat->FindLine(line)->get_localPosition().y;
        if (std::abs(above - below - Landlord::LandlordChatPanel::kLineHeight) > 0.5f)
            return "chat line " + std::to_string(line) + " lies " + std::to_string(above - below) + " below the one before";
    }
    return "";
}

// The phrase list open: its eleven items shown, each with its height, one under the other.
std::string CheckPhraseListOpen()
{
    const sr::Ref<Landlord::LandlordChatPanel> chat = LandlordChat();
    if (!chat->PhraseList || !chat->PhraseList->get_activeSelf())
        return "the phrase list did not open";
    KolviEngine::Transform* items = chat->PhraseList->get_transform().Get();
    std::vector<KolviEngine::RectTransform*> shown;
    for (int32_t i = 0; i < items->get_childCount(); ++i)
        if (auto* item = sr::As<KolviEngine::RectTransform>(items->GetChild(i).Get()); item && item->get_gameObject()->get_activeSelf())
            shown.push_back(item);
    if (shown.size() != Landlord::LandlordChatPanel::kPhrases)
        return "the phrase list shows " + std::to_string(shown.size()) + " items";
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->get_rect().height <= 0 || (i > 0 && shown[i]->get_localPosition().y >= shown[i - 1]->get_localPosition().y))
            return "phrase item " + std::to_string(i) + " is not laid out under the one before";
    return "";
}

// The vote's rows: one for each of the two other players, each in the state given.
std::string CheckVoteRows(const char* state)
{
    Landlord::DissolveVotePanel& votes = *LandlordRoomBar()->VotePanel;
    if (votes.RowCount() != 2)
        return "the vote shows " + std::to_string(votes.RowCount()) + " rows";
    for (const int32_t user : {kPrivateOtherUserId, kPrivateThirdUserId})
    {
        const sr::Ref<Landlord::DissolveVoteRow> row = votes.FindRow(user);
        if (!row)
            return "no vote row for user " + std::to_string(user);
        if (ShownText(row->NameText.Get()) != NameOfUser(user) || ShownText(row->StateText.Get()) != state)
            return "the vote row of user " + std::to_string(user) + " reads \"" + ShownText(row->NameText.Get()) + "\", \"" +
                   ShownText(row->StateText.Get()) + "\", not \"" + NameOfUser(user) + "\", \"" + state + "\"";
    }
    return "";
}

// The refusal: the vote closed and its rows gone, the refused tip for its seconds, the comment line.
std::string CheckDissolveRefused()
{
    Landlord::DissolveVotePanel& votes = *LandlordRoomBar()->VotePanel;
    if (votes.get_transform()->get_localScale().x != 0.0f || votes.RowCount() != 0)
        return "the vote is still up after the refusal";
    const GameHall::TipPanel::Tip& tip = GameHall::TipPanel::Current();
    if (tip.text != Landlord::RoomInfoBar::kRefusedText || tip.seconds != Landlord::RoomInfoBar::kTipSeconds)
        return "the tip reads \"" + tip.text + "\" for " + std::to_string(tip.seconds) + " s";
    if (const sr::Ref<GameHall::UI::TipPanel> live = GameHall::UI::TipPanel::get_instance(); live && !live->IsShown())
        return "the refused tip is not shown";
    if (ChatLineText(*LandlordChat(), 3) != kPrivateLines.comment)
        return "the comment line reads \"" + ChatLineText(*LandlordChat(), 3) + "\"";
    return "";
}

// The summary: a row per chair in chair order, named by its player, its mark by the flag, the
// four values in the record's order and the total; the room's number.
std::string CheckPrivateSummary()
{
    using Landlord::RoomSummaryPanel;
    const sr::Ref<RoomSummaryPanel> summary = KolviEngine::Object::FindObjectOfType<RoomSummaryPanel>();
    KolviEngine::Transform* rowTemplate = summary->RowTemplate ? summary->RowTemplate->get_transform().Get() : nullptr;
    if (ShownRowsOf(rowTemplate) != int32_t(std::size(kPrivateSummary)))
        return "the summary shows " + std::to_string(ShownRowsOf(rowTemplate)) + " rows";
    KolviEngine::Transform* list = rowTemplate->get_parent().Get();
    const sr::Ref<Landlord::GameController> controller = Landlord::GameController::Instance();
    int32_t chair = 0;
    for (int32_t i = 0; i < list->get_childCount(); ++i)
    {
        KolviEngine::Transform* row = list->GetChild(i).Get();
        if (row == rowTemplate || !row->get_gameObject()->get_activeSelf())
            continue;
        const auto& expected = kPrivateSummary[chair];
        const auto textOf = [row](const char* child) {
            const sr::Ref<KolviEngine::Transform> found = row->Find(sr::Autorelease(sr::String::FromUtf8(child)));
            return found ? ShownText(found->GetComponent<KolviEngine::UI::Text>().Get()) : std::string("-");
        };
        std::string shown = textOf(RoomSummaryPanel::kName), wanted = NameOfUser(controller->GetChairUserId(chair));
        // The record's ints at offsets 1, 9, 5, 13: its values 0, 2, 1, 3.
        for (size_t value = 0; value < RoomSummaryPanel::kValues.size(); ++value)
        {
            shown += " " + textOf(RoomSummaryPanel::kValues[value]);
            wanted += " " + std::to_string(expected.values[std::array<size_t, 4>{0, 2, 1, 3}[value]]);
        }
        shown += " " + textOf(RoomSummaryPanel::kTotal);
        wanted += " " + std::to_string(expected.total);
        const sr::Ref<KolviEngine::Transform> flag = row->Find(sr::Autorelease(sr::String::FromUtf8(RoomSummaryPanel::kFlag)));
        if (shown != wanted || !flag || flag->get_gameObject()->get_activeSelf() != expected.flag)
            return "summary row " + std::to_string(chair) + " reads \"" + shown + "\", not \"" + wanted + "\" with its mark " +
                   (expected.flag ? "on" : "off");
        ++chair;
    }
    if (const std::string number = ShownText(summary->RoomNumberLabel.Get()); number != kPrivateRoomNumber)
        return "the summary's room number reads \"" + number + "\"";
    return "";
}

// The private room's checks due on the frame `framesIn` of the phase: "" or what differs.
std::string CheckPrivateRoomAt(const std::string& phase, int64_t framesIn)
{
    if (phase == "Chat" && framesIn == 10)
    {
        if (const std::string error = CheckPrivateRoomBar(); !error.empty())
            return error;
        return CheckPrivateChatLines();
    }
    if (phase == "Chat" && framesIn == 45)
        return LandlordChat()->Expanded ? CheckChatLinesStacked() : "the chat window did not open";
    if (phase == "Chat" && framesIn == 70)
        return CheckPhraseListOpen();
    if (phase == "Chat" && framesIn == 110 && LandlordChat()->PhraseList->get_activeSelf())
        return "the phrase list did not close";
    if (phase == "Vote" && framesIn == 10)
        return CheckVoteRows(Landlord::DissolveVoteRow::kWaitingText);
    if (phase == "Vote" && framesIn == 130)
        return CheckVoteRows(Landlord::DissolveVoteRow::kRefuseText);
    if (phase == "Refused" && framesIn == 10)
        return CheckDissolveRefused();
    if (phase == "Summary" && framesIn == 20)
        return CheckPrivateSummary();
    return "";
}

// The checks due, then the guest's tap due (the one the round's recording presses).
std::string LandlordPrivateAction(TouchDriver& fingers, const std::string& phase, int64_t framesIn)
{
    if (const std::string error = CheckPrivateRoomAt(phase, framesIn); !error.empty())
        return error;
    const std::optional<LandlordPrivateTap> tap = LandlordPrivateTapDue(phase, framesIn);
    return tap ? TapWidget(fingers, tap->widget, tap->what) : "";
}

// The guest at table 0 of three chairs, named as at the demo's own round, in a private room; the
// eight rounds and the vote fit 70 s of frames.
const TableGame kLandlordPrivateGame{GamesContent::kLandlordGameId, 0, &NameTheGuest, &LandlordPrivatePhase, "Turn", &NoLandlordBets,
                                     &LandlordPrivateAction, kLandlordPrivateCaptures, 3, 60, 70, false, true};

// The roulette table against its demo round: its first frames once the snapshot has seated the
// player (seat 0) and the demo's other player (chair 1), two seconds in, when the stands' chips
// have dropped and the rack is filled; betting 100 frames in, the player's two tapped bets landed
// on their areas; the spin of winning number 17 1.5 s in, the player's two
// tapped bets and the other player's on the board; the result 0.65 s after the marker set off, on
// number 17 with the winning areas lit on the blink's rise; the payout 0.4 s in, the player's
// winnings on their way from the rack to the stand.
constexpr Capture kRouletteCaptures[] = {
    {"PlayerTableRouletteIdle", "Seated", 2 * 60},
    {"PlayerTableRouletteBetting", "Betting", 100},
    {"PlayerTableRouletteSpin", "Spin", 90},
    {"PlayerTableRouletteResult", "Result", 39},
    // Halfway through carrying the drawn winnings from the rack to the player's seat.
    {"PlayerTableRoulettePayout", "Settle", 4 * 60 + 96},
};
using namespace roulettetabletest;

// Half a second into betting, then a second in: one tap on each area with the armed chip.
std::string RouletteBets(TouchDriver& fingers, int64_t)
{
    const std::optional<int32_t> area = RouletteAreaDue();
    if (!area)
        return "";
    const std::optional<uikit::Point> point = RouletteAreaPoint(*area);
    if (!point)
        return "no bet area " + std::to_string(*area) + " on the screen";
    fingers.Tap(*point);
    return "";
}

// A frame before each capture: seated, the room's two players (their stands holding chips, the
// other one named in the seat panel), the four other seats empty, the rack's five columns full; in betting, the player's chips on the
// stacks of the two areas; in the spin, the ball out and the three
// bets on their areas; in the payout, the player's winnings paid in chips.
std::string CheckRouletteTable(TouchDriver&, const std::string& phase, int64_t framesIn)
{
    const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
    if (phase == "Betting" && framesIn == kRouletteCaptures[1].framesIn - 1)
    {
        // The player's bets have flown onto the stacks of their areas.
        for (const int32_t area : kRouletteTappedAreas)
            if (const Roulette::BetChipStack* stack = table->BetAreaById(area); !stack || stack->ValueOf(table->SeatAt(0)) != 10000)
                return "the player's stack on area " + std::to_string(area) + " holds " +
                       std::to_string(stack ? stack->ValueOf(table->SeatAt(0)) : -1);
        // The other seat's bet came before betting opened: it waited, then flew onto its stack.
        const Roulette::BetChipStack* other = table->BetAreaById(kRouletteOtherArea);
        int64_t others = 0;
        for (int32_t view = 1; view < Roulette::RouletteTable::kSeatSlots; ++view)
            others += other ? other->ValueOf(table->SeatAt(view)) : 0;
        if (others != 10000 || !table->pendingBets.empty())
            return "the other seats' stack on area " + std::to_string(kRouletteOtherArea) + " holds " + std::to_string(others);
        // The chip panel shows the armed chip, the bar the time left.
        const Roulette::TableUi* ui = Roulette::TableUi::get_Instance();
        if (!ui || !ui->chipPanel || !ui->betInfoPanel)
            return "no betting bars";
        if (ui->chipPanel->GetSelectedKind() != 3)
            return "the chip panel shows chip " + std::to_string(ui->chipPanel->GetSelectedKind());
        if (!ui->betInfoPanel->countdown || ui->betInfoPanel->countdown->get_value() <= 0 || ui->betInfoPanel->countdown->get_value() >= 1)
            return "the countdown bar is not running";
        // The demo's first betting has no recording yet: its local number launches the ball at once.
        if (!table->ballMotion.running || !table->ball->get_gameObject()->get_activeSelf())
            return "the ball does not spin";
        return "";
    }
    if (phase == "Spin" && framesIn == kRouletteCaptures[2].framesIn - 1)
    {
        if (table->phase != 3 || !table->rotor.IsRunning())
            return "no ball spins in phase " + std::to_string(table->phase);
        for (const int32_t area : {kRouletteTappedAreas[0], kRouletteTappedAreas[1], kRouletteOtherArea})
            if (table->areaAmounts[size_t(area)] != 10000)
                return "area " + std::to_string(area) + " holds " + std::to_string(table->areaAmounts[size_t(area)]);
        return "";
    }
    if (phase == "Result" && framesIn == kRouletteCaptures[3].framesIn - 1)
    {
        if (table->phase != 6)
            return "the winners do not blink: phase " + std::to_string(table->phase);
        Roulette::BetChipStack* number = table->BetAreaById(17);
        const KolviEngine::Vector3 above = number->get_transform()->get_position() + KolviEngine::Vector3(0, table->marker.lift, 0);
        if (!table->marker.Object() || KolviEngine::Vector3::Distance(table->marker.Object()->get_position(), above) > 1e-3f)
            return "the marker is not on number 17";
        if (table->highlighter.Lit().size() != Roulette::RouletteTable::WinningAreas(17).size() || !number->highlight ||
            !number->highlight->get_enabled())
            return "the winning areas are not lit";
        return "";
    }
    if (phase == "Settle" && framesIn == kRouletteCaptures[4].framesIn - 1)
    {
        if (table->phase != 9)
            return "the payout has not begun: phase " + std::to_string(table->phase);
        // 380000 in the demo's values: three of 100000 and eight of 10000.
        if (Roulette::PayoutState::Instance().paidChips != 11)
            return "the payout has " + std::to_string(Roulette::PayoutState::Instance().paidChips) + " chips";
        if (!table->poolColumn || table->poolColumn->Count() != 11)
            return "the pool column does not carry the drawn chips";
        return "";
    }
    if (phase != "Seated" || framesIn != kRouletteCaptures[0].framesIn - 1)
        return "";
    std::string seated;
    for (int32_t view = 0; view < Roulette::RouletteTable::kSeatSlots; ++view)
    {
        const Roulette::TableSeat* seat = table->SeatAt(view);
        if (seat && !seat->isEmpty && seat->view && seat->view->column && seat->view->column->Count() > 0)
            seated += std::to_string(view);
    }
    if (seated != "01")
        return "the seats with chips are " + seated;
    // The other player's entry in the seat panel is named by his room nickname.
    Roulette::TableUi* ui = Roulette::TableUi::get_Instance();
    const Roulette::SeatPanel* panel = ui ? ui->get_SeatPanel() : nullptr;
    const Roulette::SeatPanelEntry* entry = panel ? panel->Entry(1) : nullptr;
    const std::string name = entry && entry->nameText && entry->nameText->get_text() ? entry->nameText->get_text()->ToUtf8() : "";
    if (name != "Player02")
        return "the other seat's entry is named \"" + name + "\"";
    for (const int32_t id : Roulette::RouletteWheelOrder::ChipIds())
        if (const Roulette::ChipColumn* column = table->chipManager->RackColumn(id); column->CountOfKind(id) != Roulette::ChipManager::kColumnCapacity)
            return "the rack column of chip " + std::to_string(id) + " holds " + std::to_string(column->Count()) + " chips";
    return "";
}

// The roulette table sits at table 0 of six chairs, beside the demo's other player (chair 1).
const TableGame kRouletteGame{GamesContent::kRouletteGameId, 0, &NameTheGuest, &RoulettePhase, "Betting", &RouletteBets, &CheckRouletteTable,
                              kRouletteCaptures, 6};

// --- A join while the wheel spins (Testing/spin_join_round.json, played instead of the demo's
// round): the snapshot of status 22 seats the player with the whole 15 s spin on number 17 left
// (or a copy of the round with 4 s left), the other player's bets of 10000 on 17 and on red on
// the board; when the time left is over the settlement pays him 360000 (three chips of 100000 and
// six of 10000). The table restores into the spin (a free spin for the time the number's
// recording does not fill, else the recording joined late), the ball comes to rest in the
// number's pocket and the round goes on through the announcement, the collection and the rack to
// the other player's payout, without an error line.
constexpr int32_t kRouletteJoinNumber = 17;
constexpr int64_t kRouletteJoinBet = 10000;
// The spin's seconds left at the join, as the case's round gives them.
float g_RouletteJoinSecondsLeft = 0;
const GamePlatform::LogRecorder* g_RouletteJoinLog = nullptr;

std::string NoRouletteBets(TouchDriver&, int64_t) { return ""; }

const char* RouletteStateName(const GamePlatform::State<Roulette::RouletteTable>* state)
{
    using namespace Roulette;
    const std::pair<const GamePlatform::State<RouletteTable>*, const char*> names[] = {
        {&InitialState::Instance(), "Initial"},         {&IdleState::Instance(), "Idle"},
        {&BettingState::Instance(), "Betting"},         {&FreeSpinState::Instance(), "FreeSpin"},
        {&PathSpinState::Instance(), "PathSpin"},       {&ResultAnnounceState::Instance(), "ResultAnnounce"},
        {&MarkerToNumberState::Instance(), "MarkerToNumber"}, {&WinnersBlinkState::Instance(), "WinnersBlink"},
        {&MarkerBackState::Instance(), "MarkerBack"},   {&CollectState::Instance(), "Collect"},
        {&RackReturnState::Instance(), "RackReturn"},   {&PayoutState::Instance(), "Payout"},
    };
    for (const auto& [known, name] : names)
        if (state == known)
            return name;
    return "another state";
}

// The face's pocket under the ball, counted as the rotor counts the slots.
float RoulettePocketUnderTheBall(const Roulette::RouletteTable& table)
{
    const KolviEngine::Vector3 at = table.ball->get_localPosition();
    const float ballAngle = std::atan2(at.x, at.z) * 57.29578f;
    const float turn = std::fmod(ballAngle - table.wheelFace->get_localEulerAngles().y, 360.0f);
    return (turn < 0 ? turn + 360.0f : turn) / (360.0f / 38.0f);
}

class RouletteSpinJoinWatch
{
public:
    std::string Frame()
    {
        const Roulette::RouletteTable* table = Roulette::RouletteTable::get_Instance();
        if (!table)
            return "";
        const GamePlatform::State<Roulette::RouletteTable>* state = table->CurrentState();
        if (state == m_State)
            return "";
        m_State = state;
        m_States += std::string(m_States.empty() ? "" : " ") + RouletteStateName(state);
        if (state == &Roulette::InitialState::Instance())
            return "";
        if (!m_Joined)
        {
            m_Joined = true;
            if (std::string error = CheckTheJoin(*table, state); !error.empty())
                return error;
        }
        if (state == &Roulette::ResultAnnounceState::Instance())
            return CheckTheRest(*table);
        if (m_Paying && state != &Roulette::PayoutState::Instance())
            return Finish();
        m_Paying = state == &Roulette::PayoutState::Instance();
        return "";
    }

private:
    // The first state after the snapshot: a free spin for the time left less the recording's, or
    // the recording itself when it is as long as the time left or longer; the other player's bets
    // on their areas at once.
    std::string CheckTheJoin(const Roulette::RouletteTable& table, const GamePlatform::State<Roulette::RouletteTable>* state)
    {
        using namespace Roulette;
        if (!table.recording || !table.recording->path)
            return "no recording for number " + std::to_string(table.winningNumber) + " at the join";
        if (table.winningNumber != kRouletteJoinNumber)
            return "the join spins number " + std::to_string(table.winningNumber);
        const float recorded = table.recording->path->Duration();
        const bool free = g_RouletteJoinSecondsLeft > recorded;
        const RoundState& expected = free ? static_cast<const RoundState&>(FreeSpinState::Instance()) : PathSpinState::Instance();
        const float length = free ? g_RouletteJoinSecondsLeft - recorded : g_RouletteJoinSecondsLeft;
        if (state != &expected || std::fabs(expected.length - length) > 1e-3f)
            return std::string("the join entered ") + RouletteStateName(state) + " for " + std::to_string(expected.length) + " s of " +
                   std::to_string(g_RouletteJoinSecondsLeft) + " s left with a recording of " + std::to_string(recorded) + " s";
        if (table.phase != 3 || !table.ball->get_gameObject()->get_activeSelf())
            return "the join shows no spinning ball in phase " + std::to_string(table.phase);
        for (const int32_t area : {kRouletteJoinNumber, int32_t(kAreaRed)})
            if (table.areaAmounts[size_t(area)] != kRouletteJoinBet)
                return "area " + std::to_string(area) + " holds " + std::to_string(table.areaAmounts[size_t(area)]) + " at the join";
        std::fprintf(stderr, "spin join: %s for %.2f s of the %.0f s left, the recording's %.2f s %s\n", RouletteStateName(state),
                     double(expected.length), double(g_RouletteJoinSecondsLeft), double(recorded), free ? "after it" : "joined late");
        return "";
    }

    // At the announcement: the ball rests in the pocket of the number's slot.
    std::string CheckTheRest(const Roulette::RouletteTable& table)
    {
        const float pocket = RoulettePocketUnderTheBall(table);
        const float off = std::remainder(pocket - float(table.wheelSlot), 38.0f);
        if (std::fabs(off) > 0.05f || table.winningNumber != kRouletteJoinNumber)
            return "the ball rests in pocket " + std::to_string(pocket) + ", not slot " + std::to_string(table.wheelSlot) + " of " +
                   std::to_string(table.winningNumber);
        std::fprintf(stderr, "spin join: the ball rests in the pocket of %d\n", table.winningNumber);
        return "";
    }

    // The payout is over: the states the table went through, the chips paid and the error lines.
    std::string Finish()
    {
        size_t errors = 0;
        for (const GamePlatform::LogRecorder::Line& line : g_RouletteJoinLog->Lines())
            if (line.level == GamePlatform::LogLevel::Error && ++errors <= 5)
                std::fprintf(stderr, "spin join: error line \"%s\"\n", line.text.substr(0, 200).c_str());
        std::fprintf(stderr, "spin join: %s; %d chips paid; %zu error lines\n", m_States.c_str(), Roulette::PayoutState::Instance().paidChips,
                     errors);
        uikit::RunLoop::Main().Stop();
        return "";
    }

    const GamePlatform::State<Roulette::RouletteTable>* m_State = nullptr;
    // The states entered, in order.
    std::string m_States;
    bool m_Joined = false;
    bool m_Paying = false;
};

std::string WatchRouletteSpinJoin(TouchDriver&, const std::string&, int64_t)
{
    static RouletteSpinJoinWatch watch;
    return watch.Frame();
}

const TableGame kRouletteSpinJoinGame{GamesContent::kRouletteGameId, 0, &NameTheGuest, &RoulettePhase, "Betting", &NoRouletteBets,
                                      &WatchRouletteSpinJoin, {}, 6};

// The steps the frames take: sit down at the demo room, enter the table's entry scene, place the
// chips once betting runs, and take each named state's frame.
class TableRun
{
public:
    TableRun(const TableGame& game, int32_t roomPort, std::string folder) : m_Game(game), m_Port(roomPort), m_Folder(std::move(folder)) {}

    void Frame()
    {
        ++m_Frame;
        if (m_Frame > int64_t(m_Game.framesPerSecond) * m_Game.secondsLimit)
            return Fail("the round did not reach every state within " + std::to_string(m_Game.secondsLimit) + " s of frames");
        // The room's messages, as the hall's root hands them over each frame.
        GameHall::PumpHallClients();
        // The demo's rounds run on the frames' clock.
        if (m_Stage != Stage::Connect)
            if (const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance(); room->get_IsLoggedIn())
                GamePlatform::SendDemoPace(*room, m_Frame, m_Game.framesPerSecond);
        switch (m_Stage)
        {
        case Stage::Connect: return Connect();
        case Stage::LogIn: return SitDownOnceLoggedIn();
        case Stage::Seat: return EnterOnceSeated();
        case Stage::Round: return FollowTheRound();
        }
    }

    std::string failure;
    size_t taken = 0;

private:
    enum class Stage
    {
        Connect,
        LogIn,
        Seat,
        Round,
    };

    void Fail(const std::string& what)
    {
        if (failure.empty())
            failure = what;
        uikit::RunLoop::Main().Stop();
    }

    void Connect()
    {
        // Before any script runs: the scripts' and the engine's clocks step 1/60 s a frame (delayed
        // calls and waits too, however slowly the frames are drawn), the generator is seeded.
        FixRoundClockAndGenerator(kSeed, 1.0f / float(m_Game.framesPerSecond));
        if (const std::string error = ConnectToDemoRoom(m_Game.gameId, m_Port, m_Game.chairs, m_Game.privateRoom); !error.empty())
            return Fail(error);
        m_Stage = Stage::LogIn;
    }

    void SitDownOnceLoggedIn()
    {
        const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
        if (!room->get_IsLoggedIn())
            return;
        room->SitDown(uint8_t(m_Game.table), uint8_t(kChair));
        m_Stage = Stage::Seat;
    }

    void EnterOnceSeated()
    {
        if (GameCore::CurrentUser::get_Instance()->get_UserData()->get_ChairId() != kChair)
            return;
        const sr::Ref<GameCore::LoadedBundleEntry> art =
            GameCore::BundleLoader::get_Instance().GetLoadedBundle(TableBundleName(m_Game.gameId));
        if (!art || !art->Bundle)
            return;
        if (m_Game.seated)
            m_Game.seated();
        GameHall::GameSession::get_Instance()->set_Connection(GameHall::RoomClient::get_Instance());
        KolviEngine::Application::LoadLevel(sr::Autorelease(sr::String::FromUtf8(std::to_string(m_Game.gameId))));
        std::fprintf(stderr, "seated at frame %lld, entering the table\n", (long long)m_Frame);
        m_Stage = Stage::Round;
    }

    void FollowTheRound()
    {
        const std::string phase = m_Game.phase();
        if (phase != m_Phase)
        {
            m_Phase = phase;
            m_PhaseStart = m_Frame;
            ++m_PhaseCounts[phase];
            std::fprintf(stderr, "phase %s at frame %lld\n", phase.empty() ? "-" : phase.c_str(), (long long)m_Frame);
        }
        if (!m_Fingers)
            m_Fingers.emplace(*static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window());
        // The touches' way to the panels, as the hall's root keeps one over every scene.
        if (!phase.empty() && !KolviEngine::Object::FindObjectOfType<KolviEngine::UI::EventSystem>())
        {
            const sr::Ref<KolviEngine::GameObject> events =
                KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("EventSystem")));
            events->AddComponent<KolviEngine::UI::EventSystem>();
            events->AddComponent<KolviEngine::UI::StandaloneInputModule>()->set_forceModuleActive(true);
            events->AddComponent<KolviEngine::UI::TouchInputModule>();
        }
        // The bets of the first betting phase only.
        if (phase == m_Game.betPhase && m_PhaseCounts[phase] == 1)
            if (const std::string error = m_Game.bet(*m_Fingers, m_Frame - m_PhaseStart); !error.empty())
                return Fail(error);
        if (m_Game.phaseAction)
            if (const std::string error = m_Game.phaseAction(*m_Fingers, phase, m_Frame - m_PhaseStart); !error.empty())
                return Fail(error);
        m_Fingers->Step(double(m_Frame) / double(m_Game.framesPerSecond));
        if (taken < m_Game.captures.size() && phase == m_Game.captures[taken].phase &&
            m_PhaseCounts[phase] == m_Game.captures[taken].occurrence && m_Frame - m_PhaseStart == m_Game.captures[taken].framesIn)
            Take(m_Game.captures[taken]);
    }

    void Take(const Capture& capture)
    {
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (!main || !main->surfaceGLES())
            return Fail("no main display");
        const EAGLPresentedImage image = main->surfaceGLES()->layer->GetPresentedImage();
        if (image.width != 1440 || image.height != 810)
            return Fail("a frame of " + std::to_string(image.width) + "x" + std::to_string(image.height));
        if (const std::string error = WritePNG(m_Folder + "/" + FileOf(capture), GoldenImage{image.width, image.height, image.rgba});
            !error.empty())
            return Fail(error);
        std::fprintf(stderr, "%s: taken\n", capture.golden);
        if (++taken == m_Game.captures.size() && !m_Game.runsOn)
            uikit::RunLoop::Main().Stop();
    }

    const TableGame& m_Game;
    int32_t m_Port;
    std::string m_Folder;
    std::optional<TouchDriver> m_Fingers;
    Stage m_Stage = Stage::Connect;
    int64_t m_Frame = 0;
    std::string m_Phase;
    int64_t m_PhaseStart = 0;
    // How often each phase began.
    std::map<std::string, int32_t> m_PhaseCounts;
};

// The game of the run in this process (the bundle writer's step takes no argument).
const TableGame* g_RunGame = nullptr;

void AddRunGameScenes(PlayerDataDescription& description) { AddTableScenes(description, g_RunGame->gameId); }

// 0 when every named state's frame was written into the folder.
int RunTableInFolder(const TableGame& game, const std::string& folder, int32_t roomPort)
{
    const std::string bundle = folder + "/Bundle";
    SetLibraryFolderPath(folder + "/Library");
    g_RunGame = &game;
    if (const std::string error = HallContent::WriteHallPlayerBundle(bundle, &AddRunGameScenes, kTableBundleInfoPlist); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    uikit::Screen::SetMain({720, 405}, 2);
    TableRun run(game, roomPort, folder);
    SetDisplayLinkFrameObserver([&run](const DisplayLinkFrameReport& report) {
        if (report.drawn)
            run.Frame();
    });
    if (!RunBundleInProcess(bundle))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "table run: %s, %zu taken\n", run.failure.empty() ? "done" : run.failure.c_str(), run.taken);
    return run.failure.empty() && run.taken == game.captures.size() ? 0 : 4;
}

// Runs the table in this (a death test's child) process with its log lines from `lowest` on
// recorded for the game's checks, which read them through `recorded`.
[[noreturn]] void RunTableRecordingItsLog(const TableGame& game, const std::string& folder, int32_t roomPort,
                                          const GamePlatform::LogRecorder*& recorded, GamePlatform::LogLevel lowest)
{
    const GamePlatform::LogRecorder log(lowest);
    recorded = &log;
    std::_Exit(RunTableInFolder(game, folder, roomPort));
}

// What the run's output ends with: every capture taken.
std::string RunEnd(const TableGame& game) { return "table run: done, " + std::to_string(game.captures.size()) + " taken"; }

void ExpectTakenFramesMatchGoldens(const TableGame& game, const std::string& folder)
{
    for (const Capture& capture : game.captures)
    {
        SCOPED_TRACE(capture.golden);
        ExpectPNGMatchesGolden(capture.golden, folder + "/" + FileOf(capture));
    }
}

// Runs the game's table in a child process against the paced demo and compares its frames.
void ExpectTableFramesMatchGoldens(const TableGame& game, const char* folderName)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder(folderName);
    std::string expected;
    for (const Capture& capture : game.captures)
        expected += std::string(capture.golden) + ": taken\n(.|\n)*";
    EXPECT_EXIT(std::_Exit(RunTableInFolder(game, folder.Path(), demo.Port("room"))), testing::ExitedWithCode(0), expected + RunEnd(game));
    ExpectTakenFramesMatchGoldens(game, folder.Path());
}

TEST(KolviPlayerTableDeathTest, TheWheelsBettingSpinWinnerResultAndControlFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kWheelGame, "player-table-wheel");
}

TEST(KolviPlayerTableDeathTest, TheBaccaratTablesBettingDealtResultAndBoardsFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kBaccaratGame, "player-table-baccarat");
}

TEST(KolviPlayerTableDeathTest, TheBankerTablesBettingRevealAndSettlementFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kBankerGame, "player-table-banker");
}

TEST(KolviPlayerTableDeathTest, TheRouletteTablesIdleBettingSpinResultAndPayoutFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kRouletteGame, "player-table-roulette");
}

// The join round with the spin's seconds left and the settlement that long after the join, its
// catalogue named where it lies: the checked-in round or a copy of it in `folder`.
std::string RouletteJoinRound(float secondsLeft, const std::string& folder)
{
    const std::filesystem::path checkedIn = KOLVI_ROULETTE_SPIN_JOIN_ROUND_PATH;
    std::ifstream in(checkedIn);
    std::string round((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string left = std::to_string(int32_t(secondsLeft));
    const std::pair<std::string, std::string> changes[] = {
        {"\"secondsLeft\": 15,", "\"secondsLeft\": " + left + ","},
        {"\"delay_ms\": 15000", "\"delay_ms\": " + left + "000"},
        {"\"catalogue\": \"records.json\"", "\"catalogue\": \"" + (checkedIn.parent_path() / "records.json").string() + "\""},
    };
    for (const auto& [from, to] : changes)
    {
        const size_t at = round.find(from);
        if (at == std::string::npos)
            return "";
        round.replace(at, from.size(), to);
    }
    const std::string path = folder + "/spin_join_round.json";
    std::ofstream(path) << round;
    return path;
}

TEST(KolviPlayerTableDeathTest, ARouletteJoinDuringTheSpinRestoresIntoItTheBallRestsOnTheNumberAndTheRoundIsPaid)
{
    struct Case
    {
        float secondsLeft;
        // What the join enters and the states after it.
        std::string entered;
        std::string states;
    };
    const Case cases[] = {
        {15, "FreeSpin for [0-9.]+ s of the 15 s left, the recording's [0-9.]+ s after it", "FreeSpin PathSpin"},
        {4, "PathSpin for 4.00 s of the 4 s left, the recording's [0-9.]+ s joined late", "PathSpin"},
    };
    for (const Case& join : cases)
    {
        SCOPED_TRACE(join.secondsLeft);
        g_RouletteJoinSecondsLeft = join.secondsLeft;
        TemporaryFolder folder("player-table-roulette-spin-join");
        const std::string round = RouletteJoinRound(join.secondsLeft, folder.Path());
        ASSERT_NE(round, "") << "the join round has its seconds left, settlement delay and catalogue";
        GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kRouletteGameId, round));
        ASSERT_NE(demo.Port("room"), 0);
        EXPECT_EXIT(RunTableRecordingItsLog(kRouletteSpinJoinGame, folder.Path(), demo.Port("room"), g_RouletteJoinLog,
                                            GamePlatform::LogLevel::Info),
                    testing::ExitedWithCode(0),
                    "spin join: " + join.entered + "\n(.|\n)*spin join: the ball rests in the pocket of 17\n(.|\n)*spin join: (Initial )?" +
                        join.states + " ResultAnnounce MarkerToNumber WinnersBlink Collect RackReturn Payout MarkerBack; 9 chips paid; "
                        "0 error lines\n(.|\n)*" + RunEnd(kRouletteSpinJoinGame));
    }
}

TEST(KolviPlayerTableDeathTest, TheSlotMachinesLinesDiceAndBonusFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kSlotGame, "player-table-slot");
}

TEST(KolviPlayerTableDeathTest, TheFishingTablesOpenShotsAndCatchFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kFishingGame, "player-table-fishing");
}

TEST(KolviPlayerTableDeathTest, TheSecondFishingTablesOpenAndCatchFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kSecondFishingGame, "player-table-fishing2");
}

// The round's tides, each brought at once, play as `TideWatch` checks, and the frames counted from
// a formation's standing match their goldens.
template<class Variant>
void ExpectTheTidesOfTheRound(const TableGame& game, std::span<const TideOfRound> tidesOfRound, const char* round, const char* folderName)
{
    g_TidesOfRound = tidesOfRound;
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(game.gameId, round));
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder(folderName);
    // The captures come among the tides' lines; the end counts them.
    std::string tides;
    for (const TideOfRound& tide : g_TidesOfRound)
        tides += "fishing tide " + std::to_string(tide.type) + ": its error lines and no other\n(.|\n)*";
    EXPECT_EXIT(
        {
            const GamePlatform::LogRecorder log(GamePlatform::LogLevel::Trace);
            g_TideLog = &log;
            std::_Exit(RunTableInFolder(game, folder.Path(), demo.Port("room")));
        },
        testing::ExitedWithCode(0), tides + RunEnd(game));
    ExpectTakenFramesMatchGoldens(game, folder.Path());
}

TEST(KolviPlayerTableDeathTest, TheFishingTablesSchoolTidePlaysAndMatchesItsGoldenMidSlide)
{
    ExpectTheTidesOfTheRound<Fishing::FirstVariant>(kFishingTideGame, kFishingTides, KOLVI_FISHING_TIDES_ROUND_PATH,
                                                    "player-table-fishing-tides");
}

TEST(KolviPlayerTableDeathTest, TheSecondFishingTablesConcentricRingTidePlaysAndMatchesItsGoldenBeforeItsFirstRelease)
{
    ExpectTheTidesOfTheRound<Fishing::SecondVariant>(kSecondFishingTideGame, kSecondFishingTides, KOLVI_SECOND_FISHING_TIDES_ROUND_PATH,
                                                     "player-table-fishing2-tides");
}

TEST(KolviPlayerTableDeathTest, TheSecondFishingTablesTwinRingParadeAndEightTrackTidesPlayAndTheirFishAreCaught)
{
    ExpectTheTidesOfTheRound<Fishing::SecondVariant>(kSecondFishingShortTideGame, kShortTides,
                                                     KOLVI_SECOND_FISHING_SHORT_TIDES_ROUND_PATH, "player-table-fishing2-short-tides");
}

// The first table's tide rounds without a golden, a case each (each runs about 100 s or less).
struct UncapturedTideRound
{
    const char* name;
    std::span<const TideOfRound> tides;
    const char* round;
    const char* folderName;
};
const UncapturedTideRound kFishingUncapturedTideRounds[] = {
    {"TwinRingParadeAndEightTrack", kShortTides, KOLVI_FISHING_SHORT_TIDES_ROUND_PATH, "player-table-fishing-short-tides"},
    {"ConcentricRing", kFishingRingTides, KOLVI_FISHING_RING_TIDES_ROUND_PATH, "player-table-fishing-ring-tides"}};
// The case's value by its name, so the listed case names stay the same from build to build.
void PrintTo(const UncapturedTideRound& round, std::ostream* out)
{
    *out << round.name;
}

class KolviPlayerFishingTideDeathTest : public testing::TestWithParam<UncapturedTideRound>
{
};

TEST_P(KolviPlayerFishingTideDeathTest, TheFishingTablesTidesPlayAndTheirFishAreCaught)
{
    const UncapturedTideRound& round = GetParam();
    ExpectTheTidesOfTheRound<Fishing::FirstVariant>(kFishingUncapturedTideGame, round.tides, round.round, round.folderName);
}

INSTANTIATE_TEST_SUITE_P(WithoutGoldens, KolviPlayerFishingTideDeathTest, testing::ValuesIn(kFishingUncapturedTideRounds),
                         [](const testing::TestParamInfo<UncapturedTideRound>& info) { return std::string(info.param.name); });

TEST(KolviPlayerTableDeathTest, TheThirdFishingTablesOpenAndCatchFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kThirdFishingGame, "player-table-fishing3");
}

TEST(KolviPlayerTableDeathTest, TheThirdFishingTablesFiveTidesBuildMoveLeaveAndEndWithoutAnErrorLine)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kThirdFishingGameId, KOLVI_FISHING3_TIDE_ROUND_PATH));
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-fishing3-tides");
    EXPECT_EXIT(
        {
            const LogCapture engine(true);
            g_ThirdTideEngineLog = &engine;
            RunTableRecordingItsLog(kThirdTideGame, folder.Path(), demo.Port("room"), g_ThirdTideLog, GamePlatform::LogLevel::Info);
        },
        testing::ExitedWithCode(0), ThirdTideLines());
}

TEST(KolviPlayerTableDeathTest, TheThirdFishingTablesRoomPanelShowsPageBWithAPickedTableAndSendsFormBByteExact)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScript());
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-fishing3-room");
    EXPECT_EXIT(std::_Exit(RunTableInFolder(kThirdRoomPanelGame, folder.Path(), demo.Port("room"))), testing::ExitedWithCode(0),
                "room panel: page B, table 3, entry 30, the drop-down's list of 4 rows open\n(.|\n)*PlayerTableFishing3RoomPanel: "
                "taken\n(.|\n)*table run: done, 1 taken");
    ExpectPNGMatchesGolden("PlayerTableFishing3RoomPanel", folder.Path() + "/" + FileOf(kThirdRoomPanelCaptures[0]));
    // The panel's data request, then form B and the pick, each byte for byte.
    std::vector<std::pair<int32_t, std::string>> sent;
    for (const GamePlatform::PeerProcess::Header& header : demo.Finish())
        if (header.listener == "room" && header.fields[1] == GameHall::IGameConnection::kGameMainId && header.fields[2] >= 11 &&
            header.fields[2] <= 15)
            sent.emplace_back(header.fields[2], header.payloadHex);
    using GameTables::Testing::HexOfRecord;
    const std::vector<std::pair<int32_t, std::string>> expected{
        {11, "-"},
        {14, HexOfRecord(FishingThird::FishRecord13{uint8_t(7 + kRoomFormChoice), 1, 2, 3})},
        {15, HexOfRecord(FishingThird::FishIntPairRecord{kRoomDemoTable, kRoomDemoEntryFlag})}};
    EXPECT_EQ(sent, expected);
}

TEST(KolviPlayerTableDeathTest, TheGemTablesDealtRefillAndBonusFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kGemGame, "player-table-gem");
}

TEST(KolviPlayerTableDeathTest, TheGemTableLogsEachBadValueOnceAndSpawnsNoPieceForIt)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kGemGameId, KOLVI_GEM_BAD_INPUT_ROUND_PATH));
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-gem-bad-input");
    std::string expected;
    for (const char* text : kGemBadLines)
        expected += "gem bad input: \"" + std::string(text) + "\" x1\n(.|\n)*";
    // The two cells of the bad kinds stay empty; the clear of a group without a valid cell
    // explodes nothing and the board is idle again.
    expected += "gem bad input: 34 pieces, empty cells 0 7, board idle\n(.|\n)*table run: done, 0 taken";
    EXPECT_EXIT(RunTableRecordingItsLog(kGemBadInputGame, folder.Path(), demo.Port("room"), g_GemLog, GamePlatform::LogLevel::Trace),
                testing::ExitedWithCode(0), expected);
    // The deal and the clear were each acknowledged; the board of type 9 was not.
    const std::vector<GamePlatform::PeerProcess::Header>& headers = demo.Finish();
    size_t acknowledged = 0;
    for (const GamePlatform::PeerProcess::Header& header : headers)
        acknowledged += header.listener == "room" && header.fields[1] == GameHall::IGameConnection::kGameMainId &&
                                header.fields[2] == GemBoard::GameController::kAnimationDoneSubId
                            ? 1
                            : 0;
    EXPECT_EQ(acknowledged, 2u);
}

// The Bet15 table's states against its demo round: betting three seconds in (the own 1000 on
// area 0 and 5000 on area 4, the other player's stakes in the totals), the show 17 s after the
// result (the strip and the pieces at their ends in the 4 s pause before they are put back: the
// show's start a second after the result may fall a frame either way, so no frame of the move is
// the same on every run), and the history bar with the result figures a second after the reveal.
constexpr Capture kBet15Captures[] = {
    {"PlayerTableBet15Betting", "Phase1", 3 * 60},
    {"PlayerTableBet15Show", "Phase2", 17 * 60},
    {"PlayerTableBet15History", "Phase3", 60},
};

// Bet15 sits at table 0 of six chairs, beside the demo's other player (chair 1).
const TableGame kBet15Game{GamesContent::kBet15GameId, 0, nullptr, &bet15tabletest::Bet15Phase, "Phase1", &bet15tabletest::Bet15Bets,
                           nullptr, kBet15Captures, 6};

TEST(KolviPlayerTableDeathTest, TheBet15TablesBettingShowAndHistoryFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kBet15Game, "player-table-bet15");
}

TEST(KolviPlayerTableDeathTest, TheBet15TableLogsEachBadValueOnceAndGoesOnWithTheRest)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kBet15GameId, KOLVI_BET15_BAD_INPUT_ROUND_PATH));
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-bet15-bad-input");
    // Ease 99 moves linearly; the piece of slot 30 stays.
    std::string expected = "bet15 bad input: first piece halfway, playing PieceRun1; fourth piece home\n(.|\n)*";
    for (const char* text : kBet15BadLines)
        expected += "bet15 bad input: \"" + std::string(text) + "\" x1\n(.|\n)*";
    // No banker; the other player's totals, not the 999s; kinds 7, 5, 1, 2 without the 20.
    expected += "bet15 bad input: banker 255, totals 6000 0 0 0 20000 0 0 50000 0 0 0 0 0 0 0, 4 history slots shown\n(.|\n)*"
                "table run: done, 0 taken";
    EXPECT_EXIT(RunTableRecordingItsLog(kBet15BadInputGame, folder.Path(), demo.Port("room"), g_Bet15Log, GamePlatform::LogLevel::Trace),
                testing::ExitedWithCode(0), expected);
}

TEST(KolviPlayerTableDeathTest, TheLandlordTablesCallDealtSelectedPlayedStatusPlayAndResultFramesMatchTheirGoldens)
{
    ExpectTableFramesMatchGoldens(kLandlordGame, "player-table-landlord");
}

// The private room's eight rounds in the player: the chat window open on the chairs' phrase, typed
// text and face with its phrase list up; the summary after the last round; and on the wire one
// dissolve request (the table and the guest's id) and an "again" after every result.
TEST(KolviPlayerTableDeathTest, TheLandlordPrivateRoomsChatAndSummaryFramesMatchTheirGoldensAfterARefusedDissolve)
{
    GamePlatform::PeerProcess demo(GamePlatform::PacedDemoScriptWithRound(GamesContent::kLandlordGameId, KOLVI_LANDLORD_PRIVATE_ROUND_PATH));
    ASSERT_NE(demo.Port("room"), 0);
    TemporaryFolder folder("player-table-landlord-private");
    std::string expected;
    for (const Capture& capture : kLandlordPrivateCaptures)
        expected += std::string(capture.golden) + ": taken\n(.|\n)*";
    EXPECT_EXIT(std::_Exit(RunTableInFolder(kLandlordPrivateGame, folder.Path(), demo.Port("room"))), testing::ExitedWithCode(0),
                expected + RunEnd(kLandlordPrivateGame));
    ExpectTakenFramesMatchGoldens(kLandlordPrivateGame, folder.Path());
    const std::vector<GamePlatform::PeerProcess::Header>& headers = demo.Finish();
    const auto sent = [&headers](int32_t main, int32_t sub) {
        std::vector<std::string> payloads;
        for (const GamePlatform::PeerProcess::Header& header : headers)
            if (header.listener == "room" && header.fields[1] == main && header.fields[2] == sub)
                payloads.push_back(header.payloadHex);
        return payloads;
    };
    EXPECT_EQ(sent(181, 0), std::vector<std::string>{"0000" + GameTables::Testing::HexOfRecord(int32_t(kDemoGuestUserId))});
    EXPECT_EQ(sent(GameHall::IGameConnection::kGameMainId, Landlord::Wire::kReadySubId).size(), size_t(kPrivateRounds));
}
} // namespace playertabletest
