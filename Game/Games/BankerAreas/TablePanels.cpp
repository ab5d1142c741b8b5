/*
 * Carries button presses to the table's panels, and the players' choices from the panels to the
 * table data and the controller. The button classes keep no panel references: they look a view up
 * through TableView at each press and skip it when none is found. For repeated bets, the toggles
 * are copied into the table data and sent from there. The bank panel is filled from the table
 * data, which is first seeded from the user's balances if it holds no gold.
 */
#include "Game/Games/BankerAreas/TablePanels.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Logging.h"

namespace BankerAreas
{
KV_REFLECT(RateTableView, "Kolvi.Game.BankerAreas", "RateTableView", GameCore::kGameAssembly)
{
    KV_F(panel);
    KV_F(grid);
    KV_M(Start);
}
KV_REFLECT(RepeatBetsPanel, "Kolvi.Game.BankerAreas", "RepeatBetsPanel", GameCore::kGameAssembly)
{
    KV_F(rowToggle);
    KV_F(root);
    KV_F(caption);
    KV_M(Start);
    b.Trace(&RepeatBetsPanel::pairs);
}
KV_REFLECT(BankerListHint, "Kolvi.Game.BankerAreas", "BankerListHint", GameCore::kGameAssembly)
{
    KV_F(mover);
    KV_F(from);
    KV_F(to);
    KV_F(blink);
    KV_F(busy);
    KV_M(Start);
}

// Only the panel is looked up here. The grid is a separate reflected field, and Refresh returns
// early while it is unset.
void RateTableView::Start() { panel = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(get_transform().Get(), "Panel", "RateTableView"); }

void RateTableView::Refresh()
{
    const TableData& data = TableData::get_Instance();
    if (!data.rateTable || !grid)
        return;
    // Cells are matched by name: the rate at index 3 goes to the grid's child named "3", so the
    // children must be numbered from zero in table order.
    for (size_t index = 0; index < data.rateTable->size(); ++index)
        GameCore::ShowText(GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(grid.Get(), std::to_string(index), "RateTableView").Get(),
                           std::to_string(int32_t((*data.rateTable)[index])));
}

void RateTableView::Show()
{
    if (panel)
        GameCore::SetActiveIfDifferent(panel->get_gameObject().Get(), true);
}

void RepeatBetsPanel::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    root = GameCore::FindChildObjectLogged(own, "Root", "RepeatBetsPanel");
    caption = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/Caption", "RepeatBetsPanel");
    // Toggles are stored two to an area, A at area * 2 and B right after it: Pair1A is at index 2
    // and Pair1B at 3. CollectChoices relies on this layout.
    for (size_t area = 0; area < kAreaCount; ++area)
        for (size_t side = 0; side < 2; ++side)
            pairs[area * 2 + side] = GameCore::FindChildComponentLogged<KolviEngine::UI::Toggle>(
                own, "Root/Pair" + std::to_string(area) + (side == 0 ? "A" : "B"), "RepeatBetsPanel");
    rowToggle = GameCore::FindChildComponentLogged<KolviEngine::UI::Toggle>(own, "Root/Row", "RepeatBetsPanel");
}

void RepeatBetsPanel::Show()
{
    GameCore::SetActiveIfDifferent(root.Get(), true);
    // Setting the caption at each opening also replaces a refusal that ConfirmRepeatBets may have
    // left there.
    SetText(TableData::get_Instance().textFifth);
}

void RepeatBetsPanel::Hide() { GameCore::SetActiveIfDifferent(root.Get(), false); }

void RepeatBetsPanel::SetText(const std::u16string& text)
{
    if (caption)
        caption->set_text(sr::Autorelease(sr::String::New(text)));
}

void RepeatBetsPanel::CollectChoices()
{
    TableData& data = TableData::get_Instance();
    // The A toggle alone decides an area: on stores 1, off or not found stores 0.
    for (size_t area = 0; area < kAreaCount; ++area)
        data.repeatBets[area] = pairs[area * 2] && pairs[area * 2]->get_isOn() ? 1 : 0;
}

void RepeatBetsPanel::ApplyFlag()
{
    // Without the toggle the stored flag keeps its value instead of being cleared.
    if (rowToggle)
        TableData::get_Instance().areaRowToggle = rowToggle->get_isOn();
}

void BankerListHint::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    mover = GameCore::FindChildLogged(own, "Mover", "BankerListHint");
    from = GameCore::FindChildLogged(own, "From", "BankerListHint");
    to = GameCore::FindChildLogged(own, "To", "BankerListHint");
    blink = GameCore::FindChildObjectLogged(own, "Blink", "BankerListHint");
}

void BankerListHint::PlayOnce()
{
    // Calls made during a run are dropped, not queued. The missing-object checks come before busy
    // is set, since without a tween nothing would clear it again.
    if (busy || !mover || !from || !to)
        return;
    busy = true;
    // The last run left the mover at its target, so it is put back to the start before each new
    // one.
    mover->set_position(from->get_position());
    const sr::Ref<BankerListHint> self(this);
    Tweening::DOMove(mover.Get(), to->get_position(), kSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([self] {
        // The object may be destroyed while the tween is still running. Holding a reference does
        // not rule that out, so the engine's own test is made before the call.
        if (KolviEngine::Object::IsTruthy(self.Get()))
            self->OnArrived();
    }));
}

void BankerListHint::OnArrived()
{
    busy = false;
    GameCore::Replay(blink.Get());
}

void TableTip::Show(const std::string& text) { KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text))); }

void TableButtons::Leave()
{
    CloseLeavePanel();
    PanelButtons::LeaveTable();
}

void TableButtons::CloseLeavePanel()
{
    if (const sr::Ref<TogglePanel> panel = TableView<TogglePanel>())
        panel->Hide();
}

void PanelButtons::OpenLeavePanel()
{
    if (const sr::Ref<TogglePanel> panel = TableView<TogglePanel>())
        panel->Show();
}

void TableButtons::ConfirmRepeatBets()
{
    const sr::Ref<RepeatBetsPanel> panel = TableView<RepeatBetsPanel>();
    TableData& data = TableData::get_Instance();
    // Repeated bets are sent in phase 21 only. In another phase the caption gives the reason, and
    // neither the toggles nor the stored choices are touched.
    if (data.phase != 21)
    {
        if (panel)
            panel->SetText(data.textRepeatFailed + RepeatBetsPanel::kOnlyWhileBetting);
        return;
    }
    // The choices must be collected before sending, because the controller is handed the array in
    // the table data. With no panel, the choices already stored there are sent.
    if (panel)
        panel->CollectChoices();
    GameController::get_Instance()->SendRepeatBets(uint8_t(OwnChair()), data.repeatBets);
}

void TableButtons::CloseRepeatBets()
{
    if (const sr::Ref<RepeatBetsPanel> panel = TableView<RepeatBetsPanel>())
        panel->Hide();
}

void TableButtons::ToggleRepeatFlag()
{
    if (const sr::Ref<RepeatBetsPanel> panel = TableView<RepeatBetsPanel>())
        panel->ApplyFlag();
}

void TableButtons::BankAction()
{
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
        bank->Confirm();
}

void TableButtons::CloseBank()
{
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
        bank->Close();
}

void TableButtons::SwitchBankMode()
{
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
        bank->OnModeChanged();
}

void TableButtons::BankQuickAmount(const std::u16string& text)
{
    const std::optional<int64_t> amount = GameCore::ParseWhole<int64_t>(text);
    // Text that is not a whole number and negative amounts stop here with a message: "-5" parses
    // but is refused, while "0" goes on to the panel.
    if (!amount || *amount < 0)
        return MessageView::Say(kBadQuickAmount);
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
        bank->AddAmount(*amount);
}

void PanelButtons::OpenBank()
{
    TableData& data = TableData::get_Instance();
    // Two zeros are taken to mean that no figures have arrived yet, so the user's balances are
    // used. If either is non-zero, as after a bank answer of 200 in hand and 800 in the bank, the
    // stored pair is kept.
    if (data.goldInHand == 0 && data.goldInBank == 0)
        if (const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData())
        {
            data.goldInHand = me->get_Balance();
            data.goldInBank = me->get_SecondBalance();
        }
    if (const sr::Ref<BankPanel> bank = TableView<BankPanel>())
    {
        bank->Open();
        bank->Reset(data.goldInHand, data.goldInBank);
    }
}

void PanelButtons::LeaveTable()
{
    // The table runs at its own quality level, so the hall's level is restored before the leave
    // event is posted.
    TableStart::SetQuality(TableStart::kHallLevel, false);
    GameCore::GameBase::PostLeaveEvent();
}

void PanelButtons::ApplyBanker() { BankerApplyLogic::Apply(); }
void PanelButtons::CancelBanker() { BankerApplyLogic::Cancel(); }

void PanelButtons::OpenRepeatBets()
{
    if (const sr::Ref<RepeatBetsPanel> panel = TableView<RepeatBetsPanel>())
        panel->Show();
}

void PanelButtons::ToggleBankerList()
{
    const sr::Ref<BankerQueuePanel> panel = TableView<BankerQueuePanel>();
    if (!panel)
        return;
    // The panel's own open field decides, so the button has no state of its own to keep in step.
    panel->open ? panel->Hide() : panel->Show();
}
} // namespace BankerAreas
