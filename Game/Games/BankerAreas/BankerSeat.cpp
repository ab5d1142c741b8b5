/*
 * Runs the banker side of the table: asking for the seat, showing the banker and the queue, and
 * moving gold to and from the bank. Models keep the values and push them into views looked up
 * through `TableView`, which may yield nothing, so a model can be set while its view is absent.
 * Requests go out through the `GameController` singleton and change no table data here. Views find
 * their children in `Start`, and most calls on them tolerate a child that is missing.
 */
#include "Game/Games/BankerAreas/BankerSeat.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"

namespace BankerAreas
{
namespace
{
// Takes UTF-16 directly, as player names are kept that way; a missing text component is skipped.
void SetText16(KolviEngine::UI::Text* text, const std::u16string& wording)
{
    if (text)
        text->set_text(sr::Autorelease(sr::String::New(wording)));
}

// Gives 0 while no user data is present, and the bank requests then carry that 0 as the user id.
int32_t OwnUserId()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? me->get_UserId() : 0;
}
} // namespace

// Fields and methods listed in these blocks are the ones reflection knows by name. Renaming a
// member means changing its entry as well.
KV_REFLECT(BankerApplyButtons, "Kolvi.Game.BankerAreas", "BankerApplyButtons", GameCore::kGameAssembly)
{
    KV_F(applyButton);
    KV_F(cancelButton);
    KV_M(Start);
}
KV_REFLECT(BankerInfoView, "Kolvi.Game.BankerAreas", "BankerInfoView", GameCore::kGameAssembly)
{
    KV_F(nameText);
    KV_F(scoreText);
    KV_F(goldText);
    KV_F(roundsText);
    KV_M(Start);
}
KV_REFLECT(BankerQueueList, "Kolvi.Game.BankerAreas", "BankerQueueList", GameCore::kGameAssembly)
{
    KV_F(content);
    KV_F(rowTemplate);
    KV_M(Start);
}
KV_REFLECT(BankerQueuePanel, "Kolvi.Game.BankerAreas", "BankerQueuePanel", GameCore::kGameAssembly)
{
    KV_F(panel);
    KV_F(contentObject);
    KV_F(open);
    KV_M(Awake);
    KV_M(Start);
}
KV_REFLECT(BankPanel, "Kolvi.Game.BankerAreas", "BankPanel", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_F(inHandText);
    KV_F(inBankText);
    KV_F(amountInput);
    KV_F(passwordInput);
    KV_F(modeToggle);
    KV_F(withdrawLabel);
    KV_F(depositLabel);
    KV_F(withdrawLabel2);
    KV_M(Start);
    KV_M(Open);
    KV_M(Close);
    KV_M(OnModeChanged);
    KV_M(Confirm);
}

// Tells whether the own player waits in the queue or holds the seat. `Apply`, `Cancel` and the
// buttons all rely on this one answer, so they cannot disagree.
bool BankerApplyLogic::IsQueuedOrBanker()
{
    const TableData& data = TableData::get_Instance();
    const int32_t own = OwnChair();
    // Without this test a player with no chair, -1, would match the queue's empty entries, which
    // are -1 too, and the vacant banker seat.
    if (own < 0)
        return false;
    // Looks at the first `kQueueExamined` entries only, the same range the queue list shows.
    for (size_t index = 0; index < kQueueExamined; ++index)
        if (data.bankerQueue[index] == own)
            return true;
    return data.bankerChair == own;
}

// Reads the gold from the text of the own info panel, so the decision uses the figure the player
// sees. There is no value when the panel is absent.
std::optional<int64_t> BankerApplyLogic::OwnShownGold()
{
    const sr::Ref<OwnInfoPanel> panel = TableView<OwnInfoPanel>();
    return panel ? OwnInfoPanel::ShownNumber(panel->goldText.Get()) : std::nullopt;
}

// Asks for the banker seat. Nothing happens for a player already queued or seated as banker, or
// when nobody is known on the own chair.
void BankerApplyLogic::Apply()
{
    if (IsQueuedOrBanker() || !PlayerOn(OwnChair()))
        return;
    const TableData& data = TableData::get_Instance();
    const std::optional<int64_t> gold = OwnShownGold();
    // Gold that cannot be read counts as too little. The limit itself is enough: with a minimum of
    // 5000, 5000 passes and 4999 gets the message.
    if (!gold || *gold < data.bankerMinGold)
    {
        std::u16string text = data.textNotEnoughGold;
        const size_t at = text.find(u"{0}");
        // Puts the minimum in place of the three characters `{0}`. A wording without the
        // placeholder is shown as it is, and a second placeholder would stay.
        if (at != std::u16string::npos)
            text.replace(at, 3, sr::Utf8ToUtf16(std::to_string(data.bankerMinGold)));
        return MessageView::Say(text);
    }
    GameController::get_Instance()->SendBankerRequest(MakeBankerRequest(true));
}

// Sends the same request whether the player leaves the queue or the seat. Only the current banker
// gets the extra notice.
void BankerApplyLogic::Cancel()
{
    if (!IsQueuedOrBanker())
        return;
    GameController::get_Instance()->SendBankerRequest(MakeBankerRequest(false));
    if (OwnChair() == TableData::get_Instance().bankerChair)
        MessageView::Say(TableData::get_Instance().textBankerLeaves);
}

void BankerApplyLogic::RefreshButtons()
{
    if (const sr::Ref<BankerApplyButtons> buttons = TableView<BankerApplyButtons>())
        buttons->Show(!IsQueuedOrBanker());
}

void BankerApplyButtons::Start()
{
    applyButton = GameCore::FindChildObjectLogged(get_transform().Get(), "Apply", "BankerApplyButtons");
    cancelButton = GameCore::FindChildObjectLogged(get_transform().Get(), "Cancel", "BankerApplyButtons");
}

// Exactly one of the two buttons is visible after this, since they get opposite values.
void BankerApplyButtons::Show(bool canApply)
{
    GameCore::SetActiveIfDifferent(applyButton.Get(), canApply);
    GameCore::SetActiveIfDifferent(cancelButton.Get(), !canApply);
}

// Shows the player on a chair as banker. With nobody there the view is blanked directly and the
// stored fields stay as they were.
void BankerInfoModel::Set(int32_t chair, int64_t score, int32_t rounds, int32_t goldOverride)
{
    const sr::Ref<GameCore::IUserInfo> player = PlayerOn(chair);
    if (!player)
    {
        if (const sr::Ref<BankerInfoView> view = TableView<BankerInfoView>())
            view->SetTexts(u"", "", "", 0);
        return;
    }
    bankerName = PlayerName(*player);
    bankerScore = score;
    // 0 means no override: with a balance of 5000, an override of 0 shows 5000 and one of 800
    // shows 800.
    bankerGold = goldOverride != 0 ? goldOverride : player->get_Balance();
    bankerRounds = rounds;
    Refresh();
}

// Changes name, score and gold but keeps the rounds, so the view stays blank while these are 0.
// With no player on the chair nothing changes, not even the view.
void BankerInfoModel::SetPlayer(int32_t chair, int64_t score)
{
    const sr::Ref<GameCore::IUserInfo> player = PlayerOn(chair);
    if (!player)
        return;
    bankerName = PlayerName(*player);
    bankerScore = score;
    bankerGold = player->get_Balance();
    Refresh();
}

void BankerInfoModel::SetAll(const std::u16string& name, int64_t score, int64_t gold, int32_t rounds)
{
    bankerName = name;
    bankerScore = score;
    bankerGold = gold;
    bankerRounds = rounds;
    Refresh();
}

// Rounds of 0 stand for no banker to show: all four texts are cleared, whatever name and gold are
// stored.
void BankerInfoModel::Refresh()
{
    const sr::Ref<BankerInfoView> view = TableView<BankerInfoView>();
    if (!view)
        return;
    if (bankerRounds != 0)
        view->SetTexts(bankerName, std::to_string(bankerScore), std::to_string(bankerGold), bankerRounds);
    else
        view->SetTexts(u"", "", "", 0);
}

void BankerInfoView::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    nameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Name", "BankerInfoView");
    scoreText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Score", "BankerInfoView");
    goldText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Gold", "BankerInfoView");
    roundsText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Rounds", "BankerInfoView");
}

// Zero rounds give an empty text and not "0", which lets the blanking calls pass 0.
void BankerInfoView::SetTexts(const std::u16string& name, const std::string& score, const std::string& gold, int32_t rounds)
{
    SetText16(nameText.Get(), name);
    GameCore::ShowText(scoreText.Get(), score);
    GameCore::ShowText(goldText.Get(), gold);
    GameCore::ShowText(roundsText.Get(), rounds != 0 ? std::to_string(rounds) : std::string());
}

// Writes the label alone. The model keeps its own score, and its next `Refresh` puts that one
// back.
void BankerInfoView::SetScore(const std::string& score) { GameCore::ShowText(scoreText.Get(), score); }

void BankerQueueModel::SetQueue(const std::array<int16_t, kQueueLength>& chairs)
{
    queue = chairs;
    Refresh();
}

// Rebuilds the whole list from the stored chairs. Rows are counted even when there is no list
// view, so the panel and the hint react to the queue and not to the list.
void BankerQueueModel::Refresh()
{
    const sr::Ref<BankerQueueList> list = TableView<BankerQueueList>();
    if (list)
        list->Clear();
    const int32_t own = OwnChair();
    int32_t rows = 0;
    for (size_t index = 0; index < kQueueExamined; ++index)
    {
        const int32_t chair = queue[index];
        // An empty entry is skipped and does not end the loop, so chairs behind a gap still get
        // their row.
        if (chair == kNoChair)
            continue;
        const sr::Ref<GameCore::IUserInfo> player = PlayerOn(chair);
        if (!player)
            continue;
        int64_t gold = player->get_Balance();
        // The own row takes the figure from the own info panel so that the two places agree; the
        // balance serves when that figure cannot be read.
        if (chair == own)
            gold = BankerApplyLogic::OwnShownGold().value_or(gold);
        if (list)
            list->AddRow(PlayerName(*player), std::to_string(gold));
        ++rows;
    }
    // An empty queue neither opens the panel nor plays the hint. A panel that is already open
    // stays open.
    if (rows == 0)
        return;
    if (const sr::Ref<BankerQueuePanel> panel = TableView<BankerQueuePanel>())
        panel->Show();
    if (const sr::Ref<BankerListHint> hint = TableView<BankerListHint>())
        hint->PlayOnce();
}

void BankerQueueList::Start()
{
    content = GameCore::FindChildLogged(get_transform().Get(), "Content", "BankerQueueList");
    rowTemplate = GameCore::FindChildObjectLogged(get_transform().Get(), "Row", "BankerQueueList");
}

void BankerQueueList::Clear()
{
    if (!content)
        return;
    // Runs backwards because `DestroyImmediate` removes the child at once and shifts the later
    // ones down. Going forward over three children, removing 0 would move 1 into its place and the
    // next step would miss it.
    for (int32_t child = content->get_childCount() - 1; child >= 0; --child)
        KolviEngine::Object::DestroyImmediate(content->GetChild(child)->get_gameObject().Get());
}

void BankerQueueList::AddRow(const std::u16string& name, const std::string& gold)
{
    if (!rowTemplate || !content)
        return;
    const sr::Ref<KolviEngine::GameObject> row = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(rowTemplate.Get());
    const sr::Ref<KolviEngine::Transform> rowTransform = row->get_transform();
    SetText16(GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(rowTransform.Get(), "Name", "BankerQueueList").Get(), name);
    GameCore::ShowText(GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(rowTransform.Get(), "Gold", "BankerQueueList").Get(), gold);
    // Joins the list with its local values kept; the depth and scale are then set to 0 and 1, so
    // the row lies flat in the list at normal size.
    rowTransform->SetParent(content.Get(), false);
    const KolviEngine::Vector3 at = rowTransform->get_localPosition();
    rowTransform->set_localPosition({at.x, at.y, 0});
    rowTransform->set_localScale({1, 1, 1});
    // Comes last so that a row cloned from an inactive template appears only once it is filled and
    // placed.
    row->SetActive(true);
}

// Set in `Awake`, which the engine runs before `Start`; `Show` and `Hide` do nothing until it is
// there.
void BankerQueuePanel::Awake() { panel = get_transform(); }

void BankerQueuePanel::Start() { contentObject = GameCore::FindChildObjectLogged(get_transform().Get(), "Content", "BankerQueuePanel"); }

// Slides the panel in and reveals the content at the end of the movement. `open` turns true only
// then, so a `Hide` during the slide returns at once.
void BankerQueuePanel::Show()
{
    if (open || !panel)
        return;
    // The reference keeps the object's memory valid until the tween ends, but the engine may have
    // destroyed the panel by then, which the `IsTruthy` test in the callback catches.
    const sr::Ref<BankerQueuePanel> self(this);
    Tweening::DOLocalMoveY(panel.Get(), kOpenY, kSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([self] {
        if (!KolviEngine::Object::IsTruthy(self.Get()))
            return;
        GameCore::SetActiveIfDifferent(self->contentObject.Get(), true);
        self->open = true;
    }));
}

void BankerQueuePanel::Hide()
{
    if (!open || !panel)
        return;
    // The reverse order of `Show`: the content goes first, then the empty panel slides away, and
    // `open` falls when it has arrived.
    GameCore::SetActiveIfDifferent(contentObject.Get(), false);
    const sr::Ref<BankerQueuePanel> self(this);
    Tweening::DOLocalMoveY(panel.Get(), kClosedY, kSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([self] {
        if (KolviEngine::Object::IsTruthy(self.Get()))
            self->open = false;
    }));
}

// The balances come from the table data and not from the labels, which `AddAmount` changes to a
// preview.
int64_t BankPanel::GoldInHand() { return TableData::get_Instance().goldInHand; }
int64_t BankPanel::GoldInBank() { return TableData::get_Instance().goldInBank; }

void BankPanel::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    // `Open` and `Close` switch this child and not the panel's own object, so the component itself
    // stays active while the bank is closed.
    root = GameCore::FindChildObjectLogged(own, "Root", "BankPanel");
    inHandText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/InHand", "BankPanel");
    inBankText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, "Root/InBank", "BankPanel");
    amountInput = GameCore::FindChildComponentLogged<KolviEngine::UI::InputField>(own, "Root/Amount", "BankPanel");
    passwordInput = GameCore::FindChildComponentLogged<KolviEngine::UI::InputField>(own, "Root/Password", "BankPanel");
    modeToggle = GameCore::FindChildComponentLogged<KolviEngine::UI::Toggle>(own, "Root/Mode", "BankPanel");
    withdrawLabel = GameCore::FindChildObjectLogged(own, "Root/WithdrawLabel", "BankPanel");
    depositLabel = GameCore::FindChildObjectLogged(own, "Root/DepositLabel", "BankPanel");
    withdrawLabel2 = GameCore::FindChildObjectLogged(own, "Root/WithdrawLabel2", "BankPanel");
}

void BankPanel::Open() { GameCore::SetActiveIfDifferent(root.Get(), true); }
void BankPanel::Close() { GameCore::SetActiveIfDifferent(root.Get(), false); }

void BankPanel::Reset(int64_t inHand, int64_t inBank)
{
    if (amountInput)
        amountInput->set_text(sr::Autorelease(sr::String::New(u"")));
    SetBalances(inHand, inBank);
}

void BankPanel::SetBalances(int64_t inHand, int64_t inBank)
{
    GameCore::ShowText(inHandText.Get(), std::to_string(inHand));
    GameCore::ShowText(inBankText.Get(), std::to_string(inBank));
}

// Derives every visibility from the toggle, so calling it again is harmless. The password field is
// shown for withdrawals only, as a deposit does not use it.
void BankPanel::OnModeChanged()
{
    const bool deposit = IsDeposit();
    if (passwordInput)
        GameCore::SetActiveIfDifferent(passwordInput->get_gameObject().Get(), !deposit);
    GameCore::SetActiveIfDifferent(withdrawLabel.Get(), !deposit);
    GameCore::SetActiveIfDifferent(withdrawLabel2.Get(), !deposit);
    GameCore::SetActiveIfDifferent(depositLabel.Get(), deposit);
}

// An empty field is read as `kEmptyAmount`. No value comes back when the input is missing or its
// text is not a whole number, and callers must treat that apart from 0.
std::optional<int64_t> BankPanel::ReadAmount() const
{
    if (!amountInput)
        return std::nullopt;
    const sr::Ref<sr::String> text = amountInput->get_text();
    const std::u16string_view view = text && !text->View().empty() ? text->View() : std::u16string_view(kEmptyAmount);
    return GameCore::ParseWhole<int64_t>(view);
}

// Fills the amount field from a button. A positive increment is added to the amount already there,
// so 300 and 100 give 400; zero or less takes the whole balance of the side the gold leaves, so a
// deposit with 1000 in hand gives 1000 and shows 0 in hand.
void BankPanel::AddAmount(int64_t increment)
{
    const std::optional<int64_t> current = ReadAmount();
    // The field must be readable even when the whole balance is asked for and its old content
    // would not be used.
    if (!current)
        return MessageView::Say(kBadAmount);
    const int64_t hand = GoldInHand();
    const int64_t bank = GoldInBank();
    int64_t shownHand = hand;
    int64_t shownBank = bank;
    const bool deposit = IsDeposit();
    const int64_t balance = deposit ? hand : bank;
    int64_t amount = balance;
    if (increment > 0)
    {
        if (balance < increment)
            return MessageView::Say(deposit ? kShortInHand : kShortInBank);
        amount = GameCore::AddAmounts<int64_t>(*current, increment, "banker bank amount");
    }
    const int64_t left = increment > 0 ? balance - increment : 0;
    (deposit ? shownHand : shownBank) = left;
    if (amountInput)
        amountInput->set_text(sr::Autorelease(sr::String::FromUtf8(std::to_string(amount))));
    // Only the labels change. The table data keeps the real balances until the bank has answered.
    SetBalances(shownHand, shownBank);
}

// Checks in a fixed order and stops at the first failure with one message: the phase, the amount,
// then for withdrawals the bank balance and the password.
void BankPanel::Confirm()
{
    const int32_t phase = TableData::get_Instance().phase;
    if (phase == 21 || phase == 22 || phase == 23)
        return MessageView::Say(kNotInIdle);
    const std::optional<int64_t> amount = ReadAmount();
    // A number that cannot be read and one of zero or below get the same message, so no request
    // leaves with an amount under 1.
    if (!amount || *amount <= 0)
        return MessageView::Say(kBadAmount);
    // Deposits branch off here, because the two checks that follow concern withdrawals.
    if (IsDeposit())
        return GameController::get_Instance()->SendBankDeposit(*amount, OwnUserId());
    if (GoldInBank() < *amount)
        return MessageView::Say(kShortInBank);
    // A missing input field is treated like an empty password.
    const sr::Ref<sr::String> password = passwordInput ? passwordInput->get_text() : nullptr;
    if (!password || password->View().empty())
        return MessageView::Say(kNoPassword);
    // The request carries the MD5 text of the password and not the password itself.
    GameController::get_Instance()->SendBankWithdraw(MakeWithdrawRequest(*amount, OwnUserId(), password->View()));
}
} // namespace BankerAreas
