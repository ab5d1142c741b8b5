/*
 * Connects the table's buttons and texts to the bet book and the round's state. Clicks bound in
 * Awake change the book through one gate that checks whether betting is open, then redraw the area
 * buttons, which add themselves to the panel's list at their start. The info panel shows the
 * player's money and total, partly on direct calls and partly by polling a flag that the book
 * raises. The notice board shows and hides its notices, and the third goes away together with the
 * optional button.
 */
#include "Game/Games/AnimalWheel/BetPanelView.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kPanelTag = "WheelBetPanel";

bool BettingOpen()
{
    const RoundFlow* flow = RoundFlow::Instance();
    // Without a running flow betting counts as closed, so callers need no null check of their own.
    return flow && flow->bettingOpen;
}

sr::Ref<KolviEngine::UI::Text> TextAt(KolviEngine::Transform* parent, const char* path)
{
    // A missing child and a child without a text both give null, which ShowNumber accepts; an
    // incomplete scene loses a display, not the panel.
    const sr::Ref<KolviEngine::GameObject> child = FindChildObject(parent, path);
    return child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
}

void SetShown(KolviEngine::GameObject* object, bool shown)
{
    if (object)
        object->SetActive(shown);
}
} // namespace

KV_REFLECT(WheelBetPanel, "Kolvi.Game.AnimalWheel", "WheelBetPanel", GameCore::kGameAssembly)
{
    KV_F(winFlag);
    KV_F(panelObject);
    KV_F(areaButtons);
    KV_F(selectedChip);
    KV_F(countdownText);
    KV_F(roundText);
    KV_F(markerObject);
    KV_F(optionalButton);
    KV_F(chipText);
    KV_F(chipImage);
    KV_F(chipSprites);
    KV_F(chipIndex);
    KV_F(settingsPanel);
    KV_F(exchangePanel);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(HallExitPrompt);
    KV_M(OpenSettings);
    KV_M(OpenExchange);
    KV_M(ShowBetList);
    KV_M(OpenControl);
}

KV_REFLECT(WheelInfoPanel, "Kolvi.Game.AnimalWheel", "WheelInfoPanel", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(goldText);
    KV_F(shownGoldText);
    KV_F(totalBetText);
    KV_F(valueText);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

KV_REFLECT(WheelNoticeBoard, "Kolvi.Game.AnimalWheel", "WheelNoticeBoard", GameCore::kGameAssembly)
{
    KV_F(firstNotice);
    KV_F(secondNotice);
    KV_F(thirdNotice);
    KV_M(Awake);
    KV_M(OnDestroy);
}

// The area buttons use this too. A null label is skipped, so callers pass their bound text
// unchecked.
void ShowNumber(KolviEngine::UI::Text* label, int64_t value)
{
    if (label)
        label->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(value))));
}

sr::Ref<KolviEngine::GameObject> FindChildObject(KolviEngine::Transform* parent, const char* path)
{
    // `parent` is used unchecked and must not be null; only the child may be missing.
    const sr::Ref<KolviEngine::Transform> child = parent->Find(sr::Autorelease(sr::String::FromUtf8(path)));
    return child ? child->get_gameObject() : nullptr;
}

// --- WheelBetPanel -------------------------------------------------------------------------

void WheelBetPanel::Awake()
{
    // Installed before the binding, so the panel can be found even when Awake returns early for
    // want of the areas object.
    Install(this);
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    panelObject = FindChildObject(own.Get(), kPanelName);
    countdownText = TextAt(own.Get(), kCountdownName);
    roundText = TextAt(own.Get(), kRoundName);
    markerObject = FindChildObject(own.Get(), kMarkerName);
    optionalButton = FindChildObject(own.Get(), kOptionalButtonName);
    // Done ahead of the areas check below, whose early return would otherwise leave the openers
    // without their clicks.
    BindOpeners();
    if (!WheelResources::SetClickAction<&WheelBetPanel::HallExitPrompt>(this, FindChildObject(own.Get(), kExitButtonName).Get()))
        GameCore::Log("The bet panel has no exit button: the table is left by the hall only", kPanelTag);
    if (!WheelResources::SetClickAction<&WheelBetPanel::RepeatBets>(this, optionalButton.Get()))
        GameCore::Log("The bet panel's optional button has no button: the last bets repeat by key only", kPanelTag);
    // The chip, cancel and all buttons are looked up below this object, not below the panel, so
    // without it none of the three can be bound.
    const sr::Ref<KolviEngine::GameObject> areasObject = FindChildObject(own.Get(), kAreasName);
    if (!areasObject)
    {
        GameCore::Log("The bet panel has no areas object: chips, cancel and all by key only", kPanelTag);
        return;
    }
    const sr::Ref<KolviEngine::Transform> areas = areasObject->get_transform();
    if (!WheelResources::SetClickAction<&WheelBetPanel::NextChip>(this, FindChildObject(areas.Get(), kChipButtonName).Get()))
        GameCore::Log("The bet panel has no chip button: the first chip stays chosen", kPanelTag);
    if (!WheelResources::SetClickAction<&WheelBetPanel::CancelBets>(this, FindChildObject(areas.Get(), kCancelButtonName).Get()))
        GameCore::Log("The bet panel has no cancel button: bets are cancelled by key only", kPanelTag);
    if (!WheelResources::SetClickAction<&WheelBetPanel::BetAllAreas>(this, FindChildObject(areas.Get(), kAllButtonName).Get()))
        GameCore::Log("The bet panel has no all button: every area is bet on by key only", kPanelTag);
}

void WheelBetPanel::BindOpeners()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    settingsPanel = FindChildObject(own.Get(), kSettingsPanelName);
    exchangePanel = FindChildObject(own.Get(), kExchangePanelName);
    WheelResources::SetChildClickAction<&WheelBetPanel::OpenSettings>(this, own.Get(), kSettingsButtonName, kPanelTag);
    WheelResources::SetChildClickAction<&WheelBetPanel::OpenExchange>(this, own.Get(), kExchangeButtonName, kPanelTag);
    WheelResources::SetChildClickAction<&WheelBetPanel::ShowBetList>(this, own.Get(), kBetListButtonName, kPanelTag);
    WheelResources::SetChildClickAction<&WheelBetPanel::OpenControl>(this, own.Get(), kControlButtonName, kPanelTag);
}

void WheelBetPanel::OpenSettings()
{
    if (!settingsPanel)
        return GameCore::Log("The bet panel has no settings panel to open", kPanelTag);
    // The object is activated before Open is called on its component. A panel without that
    // component is still shown.
    settingsPanel->SetActive(true);
    if (const sr::Ref<WheelSettingsPanel> settings = settingsPanel->GetComponent<WheelSettingsPanel>())
        settings->Open();
}

void WheelBetPanel::OpenExchange()
{
    if (!exchangePanel)
        return GameCore::Log("The bet panel has no exchange panel to open", kPanelTag);
    exchangePanel->SetActive(true);
}

void WheelBetPanel::ShowBetList()
{
    // The list is known only from its own wake until its destruction, so it is looked up at each
    // click and not stored.
    if (BetListPanel* list = BetListPanel::Current())
        return list->Show();
    GameCore::Log("The table has no bet list to show", kPanelTag);
}

void WheelBetPanel::OpenControl()
{
    AnimalWheel::ResultControlPanel::With([](AnimalWheel::ResultControlPanel& control) { control.Open(); });
}

void WheelBetPanel::HallExitPrompt()
{
    // Only posts the event; nothing of the table is torn down here.
    GameCore::GameBase::PostLeaveEvent();
}

void WheelBetPanel::OnDestroy()
{
    // Clears the registration only if it is still this panel's, so a successor stays installed.
    if (Instance() == this)
        Install(nullptr);
}

void WheelBetPanel::NextChip()
{
    // A stored index outside the five chips starts again at the first.
    chipIndex = chipIndex >= 0 && chipIndex + 1 < int32_t(kChipCount) ? chipIndex + 1 : 0;
    // The area buttons read `selectedChip` at each bet, so a new choice also applies to a hold
    // already running.
    selectedChip = WheelGameData::Instance().chipValues[size_t(chipIndex)];
    ShowNumber(chipText.Get(), selectedChip);
    // A sprite list shorter than the chip table leaves the previous picture while the value and
    // its text still change.
    if (chipImage && chipIndex < chipSprites->Count())
        chipImage->set_sprite((*chipSprites)[chipIndex].Get());
    PlayWheelEffect(kBetSound);
}

void WheelBetPanel::AddButton(WheelBetButton* button)
{
    // Registration order is the order in which BetAllAreas places its chips. Nothing here rejects
    // a second entry of the same button, so each must add itself once.
    areaButtons->Add(sr::Ref<WheelBetButton>(button));
}

void WheelBetPanel::RemoveButton(WheelBetButton* button)
{
    areaButtons->Remove(sr::Ref<WheelBetButton>(button));
}

// The shared gate for cancel and repeat: `change` gets the book only while betting is open, and
// the redraw follows because the buttons read their stakes back from the book. Shown gold needs no
// redraw here, as the book raises the info panel's flag when it changes.
template<class Change>
void WheelBetPanel::ChangeBets(Change change)
{
    if (!BettingOpen())
    {
        PlayWheelEffect(kRefuseSound);
        return;
    }
    change(BetBook::Instance());
    RefreshAreaBets();
    // Each button's refresh already redraws the total; this call covers a panel with no registered
    // buttons.
    if (WheelInfoPanel* info = WheelInfoPanel::Instance())
        info->RefreshTotalBet();
    PlayWheelEffect(kBetSound);
}

void WheelBetPanel::CancelBets()
{
    ChangeBets([](BetBook& book) { book.CancelBets(); });
}

void WheelBetPanel::RepeatBets()
{
    ChangeBets([](BetBook& book) { book.RepeatLastBets(); });
}

void WheelBetPanel::BetAllAreas()
{
    // Checked once up front, or each area would sound its own refusal.
    if (!BettingOpen())
        return;
    for (int32_t i = 0; i < areaButtons->Count(); ++i)
        (*areaButtons)[i]->PlaceBet();
    PlayWheelEffect(kBetSound);
}

void WheelBetPanel::RefreshAreaBets()
{
    for (int32_t i = 0; i < areaButtons->Count(); ++i)
        (*areaButtons)[i]->RefreshOwnBet();
}

void WheelBetPanel::RefreshAreaTotals()
{
    for (int32_t i = 0; i < areaButtons->Count(); ++i)
        (*areaButtons)[i]->RefreshAreaTotal();
}

void WheelBetPanel::RefreshAreas()
{
    for (int32_t i = 0; i < areaButtons->Count(); ++i)
        (*areaButtons)[i]->RefreshAll();
}

void WheelBetPanel::RefreshAreasWithSound()
{
    RefreshAreas();
    // Silent while betting is closed, so a reset between rounds redraws without a sound.
    if (BettingOpen())
        PlayWheelEffect(kBetSound);
}

void WheelBetPanel::SetCountdown(int32_t seconds)
{
    ShowNumber(countdownText.Get(), seconds);
    // Sounds once per call, not once per second, so the caller sets the pace and should call only
    // when the number changes.
    if (BettingOpen() && seconds <= kTickFrom)
        PlayWheelEffect(kTickSound);
}

void WheelBetPanel::SetRoundText(int32_t number)
{
    ShowNumber(roundText.Get(), number);
}

void WheelBetPanel::ShowPanel()
{
    SetShown(panelObject.Get(), true);
}

void WheelBetPanel::HidePanel()
{
    SetShown(panelObject.Get(), false);
}

void WheelBetPanel::SetMarker(bool shown)
{
    SetShown(markerObject.Get(), shown);
}

void WheelBetPanel::SetOptionalButton(bool shown)
{
    // Without the feature flag the call does nothing at all: a button already visible is not
    // hidden, and the third notice stays as it is.
    if (!WheelGameData::Instance().featureFlag)
        return;
    SetShown(optionalButton.Get(), shown);
    // The third notice goes with the button; showing the button again does not bring it back.
    if (!shown)
        if (WheelNoticeBoard* board = WheelNoticeBoard::Instance())
            board->HideThird();
}

void WheelBetPanel::ResetForRound()
{
    // Texts are redrawn from the book as it stands. The book itself is not reset here, so its
    // stakes must be brought up to date before this call.
    if (WheelInfoPanel* info = WheelInfoPanel::Instance())
        info->ResetAll();
    RefreshAreasWithSound();
    SetCountdown(0);
    SetRoundText(0);
}

// --- WheelInfoPanel ------------------------------------------------------------------------

void WheelInfoPanel::Awake()
{
    s_Instance = this;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    nameText = TextAt(own.Get(), kNamePath);
    goldText = TextAt(own.Get(), kGoldPath);
    shownGoldText = TextAt(own.Get(), kShownGoldPath);
    totalBetText = TextAt(own.Get(), kTotalBetPath);
    valueText = TextAt(own.Get(), kValuePath);
}

void WheelInfoPanel::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void WheelInfoPanel::Update()
{
    WheelRoundStatus& status = WheelRoundStatus::Instance();
    // Several changes of shown gold within a frame cost one redraw. The book's `gold` setters do
    // not raise the flag, so after changing `gold` alone call RefreshGold or raise it.
    if (!status.panelFlag)
        return;
    RefreshShownGold();
    RefreshGold();
    // Lowered only after both texts are drawn; while no info panel runs, the flag is left raised
    // for the next one.
    status.panelFlag = false;
}

void WheelInfoPanel::ShowPlayerName()
{
    if (nameText)
        nameText->set_text(sr::Autorelease(sr::String::FromUtf8(BetBook::Instance().playerName)));
}

void WheelInfoPanel::RefreshGold()
{
    ShowNumber(goldText.Get(), BetBook::Instance().GetGold());
}

void WheelInfoPanel::RefreshShownGold()
{
    ShowNumber(shownGoldText.Get(), BetBook::Instance().GetShownGold());
}

void WheelInfoPanel::RefreshTotalBet()
{
    ShowNumber(totalBetText.Get(), BetBook::Instance().GetTotal());
}

void WheelInfoPanel::SetValue(int64_t value)
{
    ShowNumber(valueText.Get(), value);
}

void WheelInfoPanel::ResetAll()
{
    ShowPlayerName();
    RefreshGold();
    RefreshShownGold();
    // The value is the one number here not read from the book, so it has to be set back
    // explicitly.
    SetValue(0);
    RefreshTotalBet();
}

// --- WheelNoticeBoard ----------------------------------------------------------------------

void WheelNoticeBoard::Awake()
{
    s_Instance = this;
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    firstNotice = FindChildObject(own.Get(), kFirstName);
    secondNotice = FindChildObject(own.Get(), kSecondName);
    thirdNotice = FindChildObject(own.Get(), kThirdName);
    // Puts the first two notices into their starting state whatever the scene had saved; the third
    // keeps the scene's setting until HideThird.
    SetShown(secondNotice.Get(), false);
    SetShown(firstNotice.Get(), true);
}

void WheelNoticeBoard::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void WheelNoticeBoard::Show(KolviEngine::GameObject* notice)
{
    SetShown(notice, true);
    // Sounds even for a null notice, since only the showing is guarded.
    PlayWheelEffect(WheelBetPanel::kBetSound);
}

void WheelNoticeBoard::HideThird()
{
    SetShown(thirdNotice.Get(), false);
}
} // namespace AnimalWheel::Scene
