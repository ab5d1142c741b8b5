#pragma once
// The fixed names of the bank dialog and the standalone gold exchange: their prefabs in the
// built-in resources and the children each behaviour looks up, shared by the content writer that
// builds the prefabs and the behaviours that find them. Paths are below the panel's own object.
#include <span>

#include "Game/Hall/UI/HallUiNames.h"

namespace GameHall::UI::Names
{
inline constexpr const char* kBankPanelPrefab = "Prefabs/Hall/BankPanel";
inline constexpr const char* kGoldExchangePanelPrefab = "Prefabs/Hall/GoldExchangePanel";

// The bank dialog: its body, the close button and the four tab buttons in tab-bar order.
inline constexpr const char* kBankRoot = "Root";
inline constexpr const char* kBankCloseButton = "Root/CloseButton";
inline constexpr const char* kBankTabs[] = {"Root/Tabs/Overview", "Root/Tabs/Transfer", "Root/Tabs/Access", "Root/Tabs/Exchange"};
inline constexpr const char* kBankPages[] = {"Root/Pages/Overview", "Root/Pages/Transfer", "Root/Pages/Access",
                                             "Root/Pages/Exchange"};
// The overview page.
inline constexpr const char* kOverviewGoldText = "Root/Pages/Overview/GoldText";
inline constexpr const char* kOverviewBankText = "Root/Pages/Overview/BankText";
// The access page: its balances, one toggle per box (deposit, withdraw, password) and the boxes.
inline constexpr const char* kAccessGoldText = "Root/Pages/Access/GoldText";
inline constexpr const char* kAccessBankText = "Root/Pages/Access/BankText";
inline constexpr const char* kAccessToggles[] = {"Root/Pages/Access/Toggles/Deposit", "Root/Pages/Access/Toggles/Withdraw",
                                                 "Root/Pages/Access/Toggles/Password"};
inline constexpr const char* kDepositBox = "Root/Pages/Access/DepositBox";
inline constexpr const char* kDepositAmountInput = "Root/Pages/Access/DepositBox/AmountInput";
inline constexpr const char* kDepositButton = "Root/Pages/Access/DepositBox/DepositButton";
inline constexpr const char* kWithdrawBox = "Root/Pages/Access/WithdrawBox";
inline constexpr const char* kWithdrawAmountInput = "Root/Pages/Access/WithdrawBox/AmountInput";
inline constexpr const char* kWithdrawPasswordInput = "Root/Pages/Access/WithdrawBox/PasswordInput";
inline constexpr const char* kWithdrawButton = "Root/Pages/Access/WithdrawBox/WithdrawButton";
inline constexpr const char* kPasswordBox = "Root/Pages/Access/PasswordBox";
inline constexpr const char* kOldPasswordInput = "Root/Pages/Access/PasswordBox/OldPasswordInput";
inline constexpr const char* kNewPasswordInput = "Root/Pages/Access/PasswordBox/NewPasswordInput";
inline constexpr const char* kPasswordButton = "Root/Pages/Access/PasswordBox/PasswordButton";
// The transfer page.
inline constexpr const char* kByIdToggle = "Root/Pages/Transfer/ByIdToggle";
inline constexpr const char* kByNicknameToggle = "Root/Pages/Transfer/ByNicknameToggle";
inline constexpr const char* kRecipientLabel = "Root/Pages/Transfer/RecipientLabel";
inline constexpr const char* kRecipientInput = "Root/Pages/Transfer/RecipientInput";
inline constexpr const char* kRecipientText = "Root/Pages/Transfer/RecipientText";
inline constexpr const char* kTransferAmountInput = "Root/Pages/Transfer/AmountInput";
inline constexpr const char* kTransferPasswordInput = "Root/Pages/Transfer/PasswordInput";
inline constexpr const char* kTransferButton = "Root/Pages/Transfer/TransferButton";
// The exchange page and its result box.
inline constexpr const char* kExchangeGoldText = "Root/Pages/Exchange/GoldText";
inline constexpr const char* kExchangePointsText = "Root/Pages/Exchange/PointsText";
inline constexpr const char* kExchangeAmountInput = "Root/Pages/Exchange/AmountInput";
inline constexpr const char* kExchangeButton = "Root/Pages/Exchange/ExchangeButton";
inline constexpr const char* kResultBox = "Root/Pages/Exchange/ResultBox";
inline constexpr const char* kResultGoldText = "Root/Pages/Exchange/ResultBox/GoldText";
inline constexpr const char* kResultPointsText = "Root/Pages/Exchange/ResultBox/PointsText";
inline constexpr const char* kResultCloseButton = "Root/Pages/Exchange/ResultBox/CloseButton";

// The standalone exchange: its body with the three buttons, both balances, the two currency
// icons and the amount.
inline constexpr const char* kExchangeRoot = "Root";
inline constexpr const char* kExchangeSendButton = "Root/ExchangeButton";
inline constexpr const char* kExchangeSwapButton = "Root/SwapButton";
inline constexpr const char* kExchangeCloseButton = "Root/CloseButton";
inline constexpr const char* kExchangePanelGoldText = "Root/GoldText";
inline constexpr const char* kExchangePanelPointsText = "Root/PointsText";
inline constexpr const char* kExchangeFromIcon = "Root/FromIcon";
inline constexpr const char* kExchangeToIcon = "Root/ToIcon";
inline constexpr const char* kExchangePanelAmountInput = "Root/AmountInput";

inline constexpr const char* kBankLookups[] = {
    kBankRoot, kBankCloseButton, kBankTabs[0], kBankTabs[1], kBankTabs[2], kBankTabs[3], kBankPages[0], kBankPages[1],
    kBankPages[2], kBankPages[3], kOverviewGoldText, kOverviewBankText, kAccessGoldText, kAccessBankText,
    kAccessToggles[0], kAccessToggles[1], kAccessToggles[2], kDepositBox, kDepositAmountInput, kDepositButton,
    kWithdrawBox, kWithdrawAmountInput, kWithdrawPasswordInput, kWithdrawButton, kPasswordBox, kOldPasswordInput,
    kNewPasswordInput, kPasswordButton, kByIdToggle, kByNicknameToggle, kRecipientLabel, kRecipientInput,
    kRecipientText, kTransferAmountInput, kTransferPasswordInput, kTransferButton, kExchangeGoldText,
    kExchangePointsText, kExchangeAmountInput, kExchangeButton, kResultBox, kResultGoldText, kResultPointsText,
    kResultCloseButton};
inline constexpr const char* kGoldExchangeLookups[] = {
    kExchangeRoot, kExchangeSendButton, kExchangeSwapButton, kExchangeCloseButton, kExchangePanelGoldText,
    kExchangePanelPointsText, kExchangeFromIcon, kExchangeToIcon, kExchangePanelAmountInput};
inline constexpr PrefabLookups kBankPrefabLookups[] = {
    {kBankPanelPrefab, kBankLookups},
    {kGoldExchangePanelPrefab, kGoldExchangeLookups},
};
} // namespace GameHall::UI::Names
