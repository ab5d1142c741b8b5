/*
 * Runs the hall's bank dialog with its four pages: overview, deposit and withdrawal, transfer to
 * another user, and exchange between gold and points. Awake finds the widgets and wires them to
 * handlers that keep the typed values in the panel; the buttons check these and send the request
 * through a service. The answers come back as scene events, which the panel hears from OnEnable to
 * OnDisable, and end in new balances, a tip or a message box. A transfer needs one step more: a
 * lookup supplies the recipient's name or number, whichever was not typed, before the confirmation
 * can be shown.
 */
#include "Game/Hall/UI/Lobby/BankPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kBankTag = "BankPanel";
using KolviEngine::Vector3;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;
using KolviEngine::UI::Text;
using KolviEngine::UI::Toggle;

void ShowTip(std::u16string_view text, float seconds = BankPanel::kTipSeconds)
{
    TipPanel::ShowFor(sr::String::New(text).Get(), seconds);
}

// Empties the widget alone. A value already kept in the panel is the caller's matter, as in
// TakeAmount, which sets it to 0 first.
void Empty(InputField* input)
{
    if (input)
        input->set_text(sr::String::Empty().Get());
}

// A missing input reads as empty text, which the callers treat as nothing typed.
std::u16string TextOf(InputField* input)
{
    return input ? std::u16string(input->get_text()->View()) : std::u16string();
}

template<class T>
sr::Ref<T> FindBankWidget(KolviEngine::Transform* transform, const char* path)
{
    return FindWidget<T>(transform, path, kBankTag);
}
} // namespace

// All widget references that Awake fills are listed here, the three arrays through Trace, so a new
// one belongs here as well. The bank pointer, the recipient's name and the typed passwords are
// plain C++ values and are not listed.
KV_REFLECT(BankPanel, "Kolvi.Game.Hall", "BankPanel", GameCore::kGameAssembly)
{
    KV_F(pointsToGold);
    KV_F(depositAmount);
    KV_F(withdrawAmount);
    KV_F(byId);
    KV_F(byNickname);
    KV_F(transferAmount);
    KV_F(recipientId);
    KV_F(root);
    KV_F(closeButton);
    b.Trace(&BankPanel::tabs);
    b.Trace(&BankPanel::pages);
    b.Trace(&BankPanel::accessToggles);
    KV_F(overviewGoldText);
    KV_F(overviewBankText);
    KV_F(accessGoldText);
    KV_F(accessBankText);
    KV_F(depositBox);
    KV_F(withdrawBox);
    KV_F(passwordBox);
    KV_F(depositAmountInput);
    KV_F(withdrawAmountInput);
    KV_F(withdrawPasswordInput);
    KV_F(oldPasswordInput);
    KV_F(newPasswordInput);
    KV_F(depositButton);
    KV_F(withdrawButton);
    KV_F(passwordButton);
    KV_F(byIdToggle);
    KV_F(byNicknameToggle);
    KV_F(recipientLabel);
    KV_F(recipientText);
    KV_F(recipientInput);
    KV_F(transferAmountInput);
    KV_F(transferPasswordInput);
    KV_F(transferButton);
    KV_F(exchangeGoldText);
    KV_F(exchangePointsText);
    KV_F(resultGoldText);
    KV_F(resultPointsText);
    KV_F(exchangeAmountInput);
    KV_F(exchangeButton);
    KV_F(resultCloseButton);
    KV_F(resultBox);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Close);
    KV_M(ShowOverviewTab);
    KV_M(ShowTransferTab);
    KV_M(ShowAccessTab);
    KV_M(ShowExchangeTab);
    KV_M(Deposit);
    KV_M(Withdraw);
    KV_M(ChangeBankPassword);
    KV_M(ConfirmTransfer);
    KV_M(SendTransfer);
    KV_M(SendExchange);
    KV_M(CloseResultBox);
}

void BankPanel::Awake()
{
    // Set before any button is wired, because Deposit, Withdraw, ChangeBankPassword and
    // SendTransfer use it without a check.
    bank = &BankService::get_Instance();
    KolviEngine::Transform* own = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> body = TransformUtil::FindRequired(own, Names::kBankRoot, kBankTag);
    // Stays null when the body is not found; opening and closing then go without their animation.
    root = body ? sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(body.Get())) : nullptr;
    using Action = KolviEngine::EngineAction<>;
    using Flag = KolviEngine::EngineAction<bool>;
    using Edit = KolviEngine::EngineAction<sr::Ref<sr::String>>;
    // The wiring helpers hand back null for a widget that is not found and attach nothing. Later
    // code checks the references it uses, so a gap in the layout costs only the function of that
    // widget.
    const auto click = [&](const char* path, sr::Ref<Action> action) {
        sr::Ref<Button> button = FindBankWidget<Button>(own, path);
        if (button)
            button->get_onClick()->AddListener(action);
        return button;
    };
    const auto toggle = [&](const char* path, sr::Ref<Flag> action) {
        sr::Ref<Toggle> found = FindBankWidget<Toggle>(own, path);
        if (found)
            found->m_OnValueChanged->AddListener(action);
        return found;
    };
    // A null action leaves the input without a handler; its text is then read when a button is
    // pressed.
    const auto edit = [&](const char* path, sr::Ref<Edit> action) {
        sr::Ref<InputField> input = FindBankWidget<InputField>(own, path);
        if (input && action)
            input->get_onEndEdit()->AddListener(action);
        return input;
    };
    closeButton = click(Names::kBankCloseButton, Action::Bind<&BankPanel::Close>(this));
    // The order is that of the Tab values: overview, transfer, access, exchange. The loop below
    // uses the same index for names, actions, buttons and pages, so a new tab has to take the same
    // place in each.
    const sr::Ref<Action> tabActions[4] = {Action::Bind<&BankPanel::ShowOverviewTab>(this), Action::Bind<&BankPanel::ShowTransferTab>(this),
                                           Action::Bind<&BankPanel::ShowAccessTab>(this), Action::Bind<&BankPanel::ShowExchangeTab>(this)};
    for (int tab = OverviewTab; tab <= ExchangeTab; ++tab)
    {
        tabs[tab] = click(Names::kBankTabs[tab], tabActions[tab]);
        pages[tab] = TransformUtil::FindRequired(own, Names::kBankPages[tab], kBankTag);
    }
    overviewGoldText = FindBankWidget<Text>(own, Names::kOverviewGoldText);
    overviewBankText = FindBankWidget<Text>(own, Names::kOverviewBankText);
    accessGoldText = FindBankWidget<Text>(own, Names::kAccessGoldText);
    accessBankText = FindBankWidget<Text>(own, Names::kAccessBankText);

    // The access page.
    const sr::Ref<Flag> boxActions[3] = {Flag::Bind<&BankPanel::OnDepositToggled>(this), Flag::Bind<&BankPanel::OnWithdrawToggled>(this),
                                         Flag::Bind<&BankPanel::OnPasswordToggled>(this)};
    for (int box = 0; box < 3; ++box)
        accessToggles[box] = toggle(Names::kAccessToggles[box], boxActions[box]);
    depositBox = TransformUtil::FindRequired(own, Names::kDepositBox, kBankTag);
    withdrawBox = TransformUtil::FindRequired(own, Names::kWithdrawBox, kBankTag);
    passwordBox = TransformUtil::FindRequired(own, Names::kPasswordBox, kBankTag);
    depositAmountInput = edit(Names::kDepositAmountInput, Edit::Bind<&BankPanel::OnDepositAmountEntered>(this));
    depositButton = click(Names::kDepositButton, Action::Bind<&BankPanel::Deposit>(this));
    withdrawAmountInput = edit(Names::kWithdrawAmountInput, Edit::Bind<&BankPanel::OnWithdrawAmountEntered>(this));
    withdrawPasswordInput = edit(Names::kWithdrawPasswordInput, Edit::Bind<&BankPanel::OnWithdrawPasswordEntered>(this));
    withdrawButton = click(Names::kWithdrawButton, Action::Bind<&BankPanel::Withdraw>(this));
    // No handlers here: the two passwords make sense only together, so ChangeBankPassword reads
    // both at the click.
    oldPasswordInput = edit(Names::kOldPasswordInput, nullptr);
    newPasswordInput = edit(Names::kNewPasswordInput, nullptr);
    passwordButton = click(Names::kPasswordButton, Action::Bind<&BankPanel::ChangeBankPassword>(this));

    // The transfer page.
    byIdToggle = toggle(Names::kByIdToggle, Flag::Bind<&BankPanel::OnByIdToggled>(this));
    byNicknameToggle = toggle(Names::kByNicknameToggle, Flag::Bind<&BankPanel::OnByNicknameToggled>(this));
    recipientLabel = FindBankWidget<Text>(own, Names::kRecipientLabel);
    recipientText = FindBankWidget<Text>(own, Names::kRecipientText);
    recipientInput = edit(Names::kRecipientInput, Edit::Bind<&BankPanel::OnRecipientEntered>(this));
    transferAmountInput = edit(Names::kTransferAmountInput, Edit::Bind<&BankPanel::OnTransferAmountEntered>(this));
    transferPasswordInput = edit(Names::kTransferPasswordInput, Edit::Bind<&BankPanel::OnTransferPasswordEntered>(this));
    transferButton = click(Names::kTransferButton, Action::Bind<&BankPanel::ConfirmTransfer>(this));

    // The exchange page.
    exchangeGoldText = FindBankWidget<Text>(own, Names::kExchangeGoldText);
    exchangePointsText = FindBankWidget<Text>(own, Names::kExchangePointsText);
    // Read by SendExchange at the click, so no amount is kept in the panel for it.
    exchangeAmountInput = edit(Names::kExchangeAmountInput, nullptr);
    exchangeButton = click(Names::kExchangeButton, Action::Bind<&BankPanel::SendExchange>(this));
    resultBox = TransformUtil::FindRequired(own, Names::kResultBox, kBankTag);
    resultGoldText = FindBankWidget<Text>(own, Names::kResultGoldText);
    resultPointsText = FindBankWidget<Text>(own, Names::kResultPointsText);
    resultCloseButton = click(Names::kResultCloseButton, Action::Bind<&BankPanel::CloseResultBox>(this));

    // The line with the found recipient is hidden by its scale, not by switching it off, so that
    // ShowRecipient can let it grow.
    if (recipientText)
        Tweening::DOScale(recipientText->get_transform().Get(), 0, kRecipientHideSeconds);
    // OnEnable grows the body from this zero scale; Close returns it to zero for the next opening.
    if (root)
        root->set_localScale(Vector3::get_zero());
    // The dialog waits switched off. Switching it on runs OnEnable, which does the rest of the
    // opening.
    get_gameObject()->SetActive(false);
}

// Where the server's settings leave the transfer feature off, its tab button disappears, and with
// it the way to that page.
void BankPanel::Start()
{
    if (!RemoteSettings::get_Instance().IsEnabled(kTransferFeature) && tabs[TransferTab])
        tabs[TransferTab]->get_gameObject()->SetActive(false);
}

// The one list of events and handlers. OnEnable adds by it and OnDisable removes by it, so a new
// entry is covered on both sides.
template<class Visit>
void BankPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::FeatureResultA, EventCallback::Bind<&BankPanel::OnMoneyRefreshed>(this));
    visit(EventId::FeatureResultD, EventCallback::Bind<&BankPanel::OnMoveResult>(this));
    visit(EventId::HallResultValue, EventCallback::Bind<&BankPanel::OnUserLookup>(this));
    visit(EventId::FeatureResultB, EventCallback::Bind<&BankPanel::OnTransferResult>(this));
    // An exchange is answered through two events: this one carries plain balances, the next one an
    // outcome with a code.
    visit(EventId::HallShortRecord, EventCallback::Bind<&BankPanel::OnExchangeBalances>(this));
    visit(EventId::HallValues, EventCallback::Bind<&BankPanel::OnExchangeResult>(this));
    visit(EventId::FeatureResultC, EventCallback::Bind<&BankPanel::OnPasswordResult>(this));
}

void BankPanel::OnEnable()
{
    // The listeners come before the request, so that its answer finds them in place.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (bank)
        bank->RequestInfo();
    // Shared with the rest of the hall; OnDisable takes it back however the dialog was switched
    // off.
    GameHall::HallView::PopupOpen = true;
    ShowOverviewTab();
    if (root)
        Tweening::DOScale(root.Get(), 1, kOpenSeconds);
}

// Shrinks the body and switches the dialog off only at the end. Until then the panel stays enabled
// and still hears its events.
void BankPanel::Close()
{
    if (!root)
    {
        get_gameObject()->SetActive(false);
        return;
    }
    // The callback holds the dialog's object instead of the panel. It may have been destroyed
    // while the animation ran, hence the test before it is switched off.
    const sr::Ref<KolviEngine::GameObject> dialog = get_gameObject();
    Tweening::DOScale(root.Get(), 0, kCloseSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([dialog] {
        if (KolviEngine::Object::IsTruthy(dialog.Get()))
            dialog->SetActive(false);
    }));
}

void BankPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BankPanel::OnDestroy()
{
    if (!bank)
        return;
    // The pointer is cleared afterwards, so a second call does nothing; it is also null if Awake
    // never ran.
    bank->Unregister();
    bank = nullptr;
}

// Switches exactly one page on and all others off. The button of the open page cannot be pressed,
// which also marks it as the current one.
void BankPanel::ShowPage(Tab shown)
{
    for (int tab = OverviewTab; tab <= ExchangeTab; ++tab)
    {
        if (pages[tab])
            pages[tab]->get_gameObject()->SetActive(tab == shown);
        if (tabs[tab])
            tabs[tab]->set_interactable(tab != shown);
    }
}

// Reads the balances of the current user and sends nothing. The overview and access pages show the
// same two numbers, so both are written, whichever page is open.
void BankPanel::RefreshBalances()
{
    const HallBalances balances = HallBalances::OfCurrentUser();
    SetNumber(overviewGoldText.Get(), balances.gold);
    SetNumber(accessGoldText.Get(), balances.gold);
    SetNumber(overviewBankText.Get(), balances.bank);
    SetNumber(accessBankText.Get(), balances.bank);
}

// Serves the tab button, the opening of the dialog and the confirmed result of a deposit or
// withdrawal. The inputs are emptied so that no old sum or password stands there on return.
void BankPanel::ShowOverviewTab()
{
    RefreshBalances();
    ShowPage(OverviewTab);
    Empty(withdrawAmountInput.Get());
    Empty(withdrawPasswordInput.Get());
    Empty(depositAmountInput.Get());
}

void BankPanel::ShowAccessTab()
{
    ShowPage(AccessTab);
    // The page opens on withdrawal; switching this toggle on shows its box through
    // OnWithdrawToggled.
    if (accessToggles[1])
        accessToggles[1]->set_isOn(true);
    RefreshBalances();
}

// Each of the three handlers moves only its own box. A box disappears when its own toggle goes
// off, not when another goes on.
void BankPanel::OnDepositToggled(bool on)
{
    if (depositBox)
        depositBox->get_gameObject()->SetActive(on);
}

void BankPanel::OnWithdrawToggled(bool on)
{
    if (withdrawBox)
        withdrawBox->get_gameObject()->SetActive(on);
}

void BankPanel::OnPasswordToggled(bool on)
{
    if (passwordBox)
        passwordBox->get_gameObject()->SetActive(on);
}

// Turns typed text into one of the panel's amounts. "250" stores 250; "abc" stores 0, empties the
// input and shows a tip. Deposit, Withdraw and ConfirmTransfer read 0 as no amount given, so a
// refused text cannot be sent. Empty text returns before anything is changed.
void BankPanel::TakeAmount(InputField* input, sr::String* text, int64_t& amount)
{
    const std::u16string_view typed = text ? text->View() : std::u16string_view();
    if (typed.empty())
        return;
    if (const std::optional<int64_t> parsed = ParsePositiveAmount(typed))
    {
        amount = *parsed;
        return;
    }
    GameCore::Log("not an amount: \"" + sr::Utf16ToUtf8(typed) + "\"", kBankTag);
    amount = 0;
    Empty(input);
    ShowTip(kInvalidNumberTip);
}

void BankPanel::OnDepositAmountEntered(sr::Ref<sr::String> text)
{
    TakeAmount(depositAmountInput.Get(), text.Get(), depositAmount);
}

void BankPanel::OnWithdrawAmountEntered(sr::Ref<sr::String> text)
{
    TakeAmount(withdrawAmountInput.Get(), text.Get(), withdrawAmount);
}

void BankPanel::OnWithdrawPasswordEntered(sr::Ref<sr::String> text)
{
    withdrawPassword = text ? std::u16string(text->View()) : std::u16string();
}

void BankPanel::Deposit()
{
    // The sum is compared with the gold in hand, and all of it may go: with 500 gold a deposit of
    // 500 is sent, while 501 gets the tip.
    if (depositAmount == 0)
        ShowTip(kDepositMissingTip);
    else if (HallBalances::OfCurrentUser().gold >= depositAmount)
        bank->Deposit(depositAmount);
    else
        ShowTip(kNotEnoughGoldTip);
}

// The balance in the bank is not compared here; the answer arrives in OnMoveResult with the
// message to show.
void BankPanel::Withdraw()
{
    if (withdrawAmount == 0)
        ShowTip(kWithdrawMissingTip);
    else if (withdrawPassword.empty())
        ShowTip(kPasswordMissingTip);
    else
        bank->Withdraw(withdrawAmount, withdrawPassword);
}

void BankPanel::ChangeBankPassword()
{
    const std::u16string oldPassword = TextOf(oldPasswordInput.Get());
    const std::u16string newPassword = TextOf(newPasswordInput.Get());
    // The first reason that applies wins: with both inputs empty the tip asks for the old
    // password. The comparison comes last, when both are known to hold text.
    const char16_t* refusal = oldPassword.empty()   ? kOldPasswordMissingTip
                              : newPassword.empty() ? kNewPasswordMissingTip
                              : newPassword == oldPassword ? kSamePasswordTip
                                                           : nullptr;
    if (!refusal)
    {
        // The inputs keep their text while the request is under way; OnPasswordResult empties
        // them.
        bank->ChangePassword(oldPassword, newPassword);
        return;
    }
    ShowTip(refusal);
    // A refusal empties both, so the user starts again with the old password.
    Empty(oldPasswordInput.Get());
    Empty(newPasswordInput.Get());
}

void BankPanel::OnMoneyRefreshed(sr::Ref<GameCore::GameEvent>)
{
    RefreshBalances();
}

void BankPanel::OnMoveResult(sr::Ref<GameCore::GameEvent> event)
{
    // An event of another type gives null here, and the box is then shown without a message.
    auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    // The reference keeps the panel for as long as the message box may call back.
    const sr::Ref<BankPanel> self(this);
    // The new balances appear once the box is confirmed, as ShowOverviewTab writes them.
    MessageBox::ShowShared(result ? result->Message.Get() : nullptr, [self] { self->ShowOverviewTab(); }, nullptr, false);
    // The bank moved the gold in hand: the lobby's badge shows it at once.
    RefreshBadge();
}

// Unlike a deposit or withdrawal, a transfer leaves the page open, so the balances are written
// here at once instead of after the box.
void BankPanel::OnTransferResult(sr::Ref<GameCore::GameEvent> event)
{
    auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    MessageBox::ShowShared(result ? result->Message.Get() : nullptr, nullptr, nullptr, false);
    RefreshBalances();
    RefreshBadge();
}

void BankPanel::RefreshBadge()
{
    // The lobby may have no badge at the moment; there is nothing to refresh then.
    if (const sr::Ref<UserBadge> badge = UserBadge::get_Instance())
        badge->RefreshGold();
}

// The message is shown as it came and both inputs are emptied, whether the change succeeded or
// not.
void BankPanel::OnPasswordResult(sr::Ref<GameCore::GameEvent> event)
{
    auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    TipPanel::ShowFor(result ? result->Message.Get() : nullptr, kTipSeconds);
    Empty(oldPasswordInput.Get());
    Empty(newPasswordInput.Get());
}

// The transfer tab.

void BankPanel::HideRecipient()
{
    // Takes effect at once, without an animation, so an earlier recipient is gone as soon as the
    // input changes its meaning.
    if (recipientText)
        recipientText->get_transform()->set_localScale(Vector3::get_zero());
}

// Sets the text first and then lets the line grow from the zero scale of HideRecipient.
void BankPanel::ShowRecipient(sr::String* text)
{
    if (!recipientText)
        return;
    recipientText->set_text(text);
    Tweening::DOScale(recipientText->get_transform().Get(), 1, kRecipientShowSeconds);
}

void BankPanel::ShowTransferTab()
{
    ShowPage(TransferTab);
    HideRecipient();
    // Opening the page selects the search by number; the toggles' handlers set the caption and the
    // flags when their state changes.
    if (byIdToggle)
        byIdToggle->set_isOn(true);
    if (byNicknameToggle)
        byNicknameToggle->set_isOn(false);
    // Set directly as well, because a toggle that was already on reports no change.
    byId = true;
    // The toggle's handler empties the input only when the mode changes; opening always does.
    Empty(recipientInput.Get());
}

void BankPanel::OnByIdToggled(bool on)
{
    // The flag follows the toggle both ways; the rest is done only by the toggle going on, so one
    // switch of mode clears the input once.
    byId = on;
    if (!on)
        return;
    Empty(recipientInput.Get());
    HideRecipient();
    if (recipientLabel)
        recipientLabel->set_text(sr::String::New(kByIdCaption).Get());
}

void BankPanel::OnByNicknameToggled(bool on)
{
    byNickname = on;
    if (!on)
        return;
    Empty(recipientInput.Get());
    HideRecipient();
    if (recipientLabel)
        recipientLabel->set_text(sr::String::New(kByNicknameCaption).Get());
}

// Starts the lookup for the typed recipient. By number, "1234" is kept as recipientId and the name
// is left to OnUserLookup; by nickname it is the other way round. If both flags are set, the
// number wins.
void BankPanel::OnRecipientEntered(sr::Ref<sr::String> text)
{
    const std::u16string typed = text ? std::u16string(text->View()) : std::u16string();
    if (typed.empty())
        return;
    if (byId)
    {
        const std::optional<int32_t> id = ParseUserId(typed);
        if (!id)
        {
            // Text that is no user number is removed together with the recipient shown before.
            ShowTip(kInvalidIdTip);
            Empty(recipientInput.Get());
            HideRecipient();
            return;
        }
        recipientId = *id;
        AccountService::get_Instance().LookupByNumber(recipientId);
    }
    else if (byNickname)
    {
        recipientName = typed;
        AccountService::get_Instance().LookupByName(recipientName);
    }
}

// Takes the answer to either kind of lookup. Success here marks an answer that carries a name, for
// a typed number; without it the answer carries a number, for a typed nickname. An unknown
// recipient shows as an empty name or as number 0, and ConfirmTransfer refuses both.
void BankPanel::OnUserLookup(sr::Ref<GameCore::GameEvent> event)
{
    auto* lookup = sr::As<LookupResultEvent>(event.Get());
    if (!lookup)
        return;
    if (lookup->Success)
    {
        // For the typed number 1234 and the answer "Ann", the name becomes "Ann" and recipientId
        // stays 1234. An empty name means that the number belongs to nobody.
        recipientName = lookup->Message ? std::u16string(lookup->Message->View()) : std::u16string();
        if (recipientName.empty())
        {
            ShowTip(sr::Format(kIdNotFoundFormat, recipientId)->View());
            Empty(recipientInput.Get());
        }
        else
            ShowRecipient(sr::Format(kFoundNicknameFormat, recipientName).Get());
        return;
    }
    // For the typed nickname "Ann" and the answer 1234, the number is filled in beside the name
    // kept when it was typed.
    recipientId = lookup->Number;
    if (recipientId != 0)
        ShowRecipient(sr::Format(kFoundIdFormat, recipientId).Get());
    else
    {
        ShowTip(sr::Format(kNicknameNotFoundFormat, recipientName)->View());
        Empty(recipientInput.Get());
    }
}

void BankPanel::OnTransferAmountEntered(sr::Ref<sr::String> text)
{
    TakeAmount(transferAmountInput.Get(), text.Get(), transferAmount);
}

void BankPanel::OnTransferPasswordEntered(sr::Ref<sr::String> text)
{
    transferPassword = text ? std::u16string(text->View()) : std::u16string();
}

void BankPanel::ConfirmTransfer()
{
    // The checks run in the order amount, password, recipient, and only the first failure is
    // shown. The recipient counts as known when both name and number are there, so a transfer
    // cannot be confirmed before a lookup has filled in the missing half.
    if (transferAmount == 0)
        ShowTip(kTransferMissingTip);
    else if (transferPassword.empty())
        ShowTip(kPasswordMissingTip);
    else if (recipientName.empty() || recipientId == 0)
        ShowTip(kRecipientMissingTip);
    else
    {
        // Nothing is sent yet: the box names recipient, number and amount, and its confirmation
        // calls SendTransfer.
        const sr::Ref<BankPanel> self(this);
        MessageBox::ShowShared(sr::Format(kConfirmFormat, recipientName, recipientId, transferAmount).Get(),
                               [self] { self->SendTransfer(); }, nullptr, false);
    }
}

void BankPanel::SendTransfer()
{
    // Name and number both go out; byId tells the service which of the two the user searched by.
    bank->Transfer(recipientName, recipientId, byId, transferPassword, transferAmount);
}

// The exchange tab.

void BankPanel::ShowExchangeTab()
{
    // The same balances also go into the result box, so it holds current numbers even before a
    // first exchange.
    const HallBalances balances = HallBalances::OfCurrentUser();
    SetNumber(exchangeGoldText.Get(), balances.gold);
    SetNumber(exchangePointsText.Get(), balances.points);
    ShowPage(ExchangeTab);
    SetNumber(resultGoldText.Get(), balances.gold);
    SetNumber(resultPointsText.Get(), balances.points);
}

void BankPanel::SendExchange()
{
    // The text is parsed at the click, and anything but a positive amount ends here with a tip.
    // Whether the balance suffices is decided by the answer in OnExchangeResult.
    const std::optional<int64_t> amount = ParsePositiveAmount(TextOf(exchangeAmountInput.Get()));
    if (!amount)
    {
        Empty(exchangeAmountInput.Get());
        ShowTip(kInvalidNumberTip);
        return;
    }
    // The direction picks the command of the request. Without a hall client nothing is sent.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendAmountRequest(pointsToGold ? kPointsToGoldSub : kGoldToPointsSub, *amount);
}

// Both kinds of exchange answer end here. The tab button is locked while the box is open, and
// CloseResultBox unlocks it again.
void BankPanel::ShowResult(int64_t gold, int64_t points)
{
    SetNumber(resultGoldText.Get(), gold);
    SetNumber(resultPointsText.Get(), points);
    if (resultBox)
        resultBox->get_gameObject()->SetActive(true);
    if (tabs[ExchangeTab])
        tabs[ExchangeTab]->set_interactable(false);
}

void BankPanel::OnExchangeBalances(sr::Ref<GameCore::GameEvent> event)
{
    // A record that does not decode into balances is ignored.
    if (const std::optional<ExchangeBalances> balances = ExchangeBalances::FromRecord(event.Get()))
        ShowResult(balances->gold, balances->points);
}

void BankPanel::OnExchangeResult(sr::Ref<GameCore::GameEvent> event)
{
    const std::optional<ExchangeOutcome> outcome = ExchangeOutcome::FromEvent(event.Get());
    if (!outcome)
        return;
    // Three ways out: done opens the result box, short of funds has its own tip, and any other
    // code gets the general refusal. The tips of a refusal have a duration of their own.
    if (outcome->code == kExchangeDone)
        ShowResult(outcome->gold, outcome->points);
    else
        ShowTip(outcome->code == kExchangeShort ? kExchangeShortTip : kExchangeRefusedTip, kRefusalTipSeconds);
}

void BankPanel::CloseResultBox()
{
    if (resultBox)
        resultBox->get_gameObject()->SetActive(false);
    // The exchange page is still open, yet its button works again: pressing it runs
    // ShowExchangeTab, which brings the numbers on the page up to date.
    if (tabs[ExchangeTab])
        tabs[ExchangeTab]->set_interactable(true);
}
} // namespace GameHall::UI
