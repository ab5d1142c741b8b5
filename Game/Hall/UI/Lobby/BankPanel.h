#pragma once
// The lobby's bank dialog: gold in hand and in the bank, moving gold both ways, the bank
// password, transfers to a player found by id or nickname, and the gold-for-points exchange.
// Four tabs, one page shown at a time, over the hall's bank (`BankService`), look-up
// (`AccountService`) and exchange (`HallClient::SendAmountRequest`) requests. Made inactive at
// scale zero; the popup host activates it. The seven event listeners live while it is active,
// the bank's reply handlers until it is destroyed. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace GameHall
{
class BankService;
}

namespace GameHall::UI
{
class BankPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BankPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kOpenSeconds = 1.0f;
    static constexpr float kCloseSeconds = 0.5f;
    static constexpr float kRecipientShowSeconds = 0.5f;
    static constexpr float kRecipientHideSeconds = 0.1f;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kRefusalTipSeconds = 2.0f;
    // The server's switch that hides the transfer tab.
    static constexpr int32_t kTransferFeature = 10;
    // An exchange result code that completed; 3 has a refusal text of its own.
    static constexpr int64_t kExchangeDone = 1;
    static constexpr int64_t kExchangeShort = 3;

    // The dialog's texts.
    static constexpr const char16_t* kInvalidNumberTip = u"请输入有效的数字";
    static constexpr const char16_t* kDepositMissingTip = u"请输入存入金额";
    static constexpr const char16_t* kNotEnoughGoldTip = u"携带的金币不足";
    static constexpr const char16_t* kWithdrawMissingTip = u"请输入取出金额";
    static constexpr const char16_t* kPasswordMissingTip = u"请输入银行密码";
    static constexpr const char16_t* kOldPasswordMissingTip = u"请输入原银行密码";
    static constexpr const char16_t* kNewPasswordMissingTip = u"请输入新银行密码";
    static constexpr const char16_t* kSamePasswordTip = u"新密码不能与原密码相同";
    static constexpr const char16_t* kTransferMissingTip = u"请输入转账金额";
    static constexpr const char16_t* kRecipientMissingTip = u"请先查找收款人";
    static constexpr const char16_t* kInvalidIdTip = u"请输入有效的用户ID";
    static constexpr const char16_t* kIdNotFoundFormat = u"未找到ID为{0}的用户";
    static constexpr const char16_t* kNicknameNotFoundFormat = u"未找到昵称为{0}的用户";
    static constexpr const char16_t* kFoundNicknameFormat = u"收款人：{0}";
    static constexpr const char16_t* kFoundIdFormat = u"收款人ID：{0}";
    static constexpr const char16_t* kConfirmFormat = u"确认向{0}（ID {1}）转出{2}金币？";
    static constexpr const char16_t* kByIdCaption = u"收款人ID";
    static constexpr const char16_t* kByNicknameCaption = u"收款人昵称";
    static constexpr const char16_t* kExchangeShortTip = u"兑换失败：余额不足";
    static constexpr const char16_t* kExchangeRefusedTip = u"兑换失败，请稍后再试";

    enum Tab : int32_t
    {
        OverviewTab,
        TransferTab,
        AccessTab,
        ExchangeTab,
    };

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void Close();
    void ShowOverviewTab();
    void ShowTransferTab();
    void ShowAccessTab();
    void ShowExchangeTab();
    void RefreshBalances();

    // The access tab.
    void Deposit();
    void Withdraw();
    void ChangeBankPassword();
    void OnDepositAmountEntered(sr::Ref<sr::String> text);
    void OnWithdrawAmountEntered(sr::Ref<sr::String> text);
    void OnWithdrawPasswordEntered(sr::Ref<sr::String> text);
    void OnDepositToggled(bool on);
    void OnWithdrawToggled(bool on);
    void OnPasswordToggled(bool on);

    // The transfer tab.
    void OnByIdToggled(bool on);
    void OnByNicknameToggled(bool on);
    void OnRecipientEntered(sr::Ref<sr::String> text);
    void OnTransferAmountEntered(sr::Ref<sr::String> text);
    void OnTransferPasswordEntered(sr::Ref<sr::String> text);
    void ConfirmTransfer();
    void SendTransfer();

    // The exchange tab.
    void SendExchange();
    void CloseResultBox();

    // The seven listeners.
    void OnMoneyRefreshed(sr::Ref<GameCore::GameEvent> event);
    void OnMoveResult(sr::Ref<GameCore::GameEvent> event);
    void OnUserLookup(sr::Ref<GameCore::GameEvent> event);
    void OnTransferResult(sr::Ref<GameCore::GameEvent> event);
    void OnExchangeBalances(sr::Ref<GameCore::GameEvent> event);
    void OnExchangeResult(sr::Ref<GameCore::GameEvent> event);
    void OnPasswordResult(sr::Ref<GameCore::GameEvent> event);

    // The setting of the exchange tab's direction: false trades gold for points (136/6), true
    // points for gold (136/7).
    bool pointsToGold = false;

    // The amounts and texts as the inputs left them.
    int64_t depositAmount = 0;
    int64_t withdrawAmount = 0;
    std::u16string withdrawPassword;
    bool byId = true;
    bool byNickname = false;
    int64_t transferAmount = 0;
    std::u16string transferPassword;
    std::u16string recipientName;
    int32_t recipientId = 0;

    sr::Ref<KolviEngine::RectTransform> root;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Vector<sr::Ref<KolviEngine::UI::Button>> tabs = sr::Vector<sr::Ref<KolviEngine::UI::Button>>(4);
    sr::Vector<sr::Ref<KolviEngine::Transform>> pages = sr::Vector<sr::Ref<KolviEngine::Transform>>(4);
    sr::Ref<KolviEngine::UI::Text> overviewGoldText, overviewBankText, accessGoldText, accessBankText;
    sr::Vector<sr::Ref<KolviEngine::UI::Toggle>> accessToggles = sr::Vector<sr::Ref<KolviEngine::UI::Toggle>>(3);
    sr::Ref<KolviEngine::Transform> depositBox, withdrawBox, passwordBox;
    sr::Ref<KolviEngine::UI::InputField> depositAmountInput, withdrawAmountInput, withdrawPasswordInput;
    sr::Ref<KolviEngine::UI::InputField> oldPasswordInput, newPasswordInput;
    sr::Ref<KolviEngine::UI::Button> depositButton, withdrawButton, passwordButton;
    sr::Ref<KolviEngine::UI::Toggle> byIdToggle, byNicknameToggle;
    sr::Ref<KolviEngine::UI::Text> recipientLabel, recipientText;
    sr::Ref<KolviEngine::UI::InputField> recipientInput, transferAmountInput, transferPasswordInput;
    sr::Ref<KolviEngine::UI::Button> transferButton;
    sr::Ref<KolviEngine::UI::Text> exchangeGoldText, exchangePointsText, resultGoldText, resultPointsText;
    sr::Ref<KolviEngine::UI::InputField> exchangeAmountInput;
    sr::Ref<KolviEngine::UI::Button> exchangeButton, resultCloseButton;
    sr::Ref<KolviEngine::Transform> resultBox;

private:
    // The lobby's badge shows the gold in hand after a result moved it.
    static void RefreshBadge();
    template<class>
    friend class sr::ClassBuilder;
    template<class Visit>
    void ForEachListener(Visit visit);
    void ShowPage(Tab tab);
    // The amount input's end of editing: an empty text changes nothing; one that is not a
    // positive amount keeps 0, empties the input and shows the invalid-number tip.
    void TakeAmount(KolviEngine::UI::InputField* input, sr::String* text, int64_t& amount);
    void ShowResult(int64_t gold, int64_t points);
    void ShowRecipient(sr::String* text);
    void HideRecipient();

    BankService* bank = nullptr;
};
} // namespace GameHall::UI
