#pragma once
// The fixed names the hall's frame looks up: the built-in resources' prefabs and the children of
// each prefab, shared by the content writer that builds them and the behaviours that find them.
#include <span>

namespace GameHall::UI::Names
{
// The root prefab and its dialog layer's parent.
inline constexpr const char* kRootPrefab = "Prefabs/Hall/UiRoot";
inline constexpr const char* kLayerChild = "Layer";
inline constexpr const char* kEventSystemObject = "EventSystem";
// The three dialog layers, in the order they are made.
inline constexpr const char* kTipLayerPrefab = "Prefabs/Hall/TipLayer";
inline constexpr const char* kMessageLayerPrefab = "Prefabs/Hall/MessageLayer";
inline constexpr const char* kExitLayerPrefab = "Prefabs/Hall/ExitLayer";

// The tip panel.
inline constexpr const char* kTipFrame = "Frame";
inline constexpr const char* kTipMessage = "Frame/Message";
inline constexpr const char* kTipBusyIcon = "Frame/BusyIcon";
inline constexpr const char* kTipBlocker = "Blocker";

// The message box (and the local message box): its panel with the message and the buttons, over
// a blocker that keeps touches from what lies behind.
inline constexpr const char* kBoxBlocker = "Blocker";
inline constexpr const char* kBoxFrame = "Frame";
inline constexpr const char* kBoxMessage = "Frame/Message";
inline constexpr const char* kBoxOkButton = "Frame/OkButton";
inline constexpr const char* kBoxCancelButton = "Frame/CancelButton";

// The exit dialog (the third layer): a close button and two panels, one shown in a game and
// one elsewhere. The switch button leaves the game for the lobby in the first and logs out in
// the second.
inline constexpr const char* kExitCloseButton = "CloseButton";
inline constexpr const char* kExitInGamePanel = "InGamePanel";
inline constexpr const char* kExitLobbyPanel = "LobbyPanel";
inline constexpr const char* kExitQuitButton = "QuitButton";
inline constexpr const char* kExitContinueButton = "ContinueButton";
inline constexpr const char* kExitSwitchButton = "SwitchButton";
inline constexpr const char* kExitButtonPaths[] = {"InGamePanel/QuitButton", "InGamePanel/ContinueButton",
                                                   "InGamePanel/SwitchButton", "LobbyPanel/QuitButton",
                                                   "LobbyPanel/ContinueButton", "LobbyPanel/SwitchButton"};

// The loading screen's scene children.
inline constexpr const char* kLoadingBar = "ProgressBar";
inline constexpr const char* kLoadingMessage = "MessageText";
inline constexpr const char* kLoadingStep = "StepText";
inline constexpr const char* kLoadingIndicator = "Indicator";

// The payment dialog (its body scales in and out) and the coin shop's two row prefabs (the first
// for kind 1 products).
inline constexpr const char* kPayPanelPrefab = "Prefabs/Hall/PayPanel";
inline constexpr const char* kPayBody = "Body";
inline constexpr const char* kPayChannelPage = "Body/Channels";
inline constexpr const char* kPayShop = "Body/Shop";
inline constexpr const char* kPayGold = "Body/Gold";
inline constexpr const char* kPayBackButton = "Body/BackButton";
inline constexpr const char* kPayNotice = "Body/Notice";
inline constexpr const char* kPayCardPage = "Body/Card";
// The channel buttons, by channel value.
inline constexpr const char* kPayChannelButtons[5] = {"Body/Channels/Channel0", "Body/Channels/Channel1",
                                                      "Body/Channels/Channel2", "Body/Channels/Channel3",
                                                      "Body/Channels/Channel4"};
// Under the shop's object.
inline constexpr const char* kShopItems = "Items";
inline constexpr const char* kShopRowPrefabs[2] = {"Prefabs/Hall/ShopRowCoins", "Prefabs/Hall/ShopRowOther"};
inline constexpr const char* kShopRowAmount = "Amount";
inline constexpr const char* kShopRowPrice = "Price";
inline constexpr const char* kShopRowBuyButton = "BuyButton";
inline constexpr const char* kPayLookups[] = {kPayBody, kPayChannelPage, kPayShop, kPayGold, kPayBackButton,
                                              kPayNotice, kPayCardPage, "Body/Shop/Items",
                                              kPayChannelButtons[0], kPayChannelButtons[1], kPayChannelButtons[2],
                                              kPayChannelButtons[3], kPayChannelButtons[4]};
inline constexpr const char* kShopRowLookups[] = {kShopRowAmount, kShopRowPrice, kShopRowBuyButton};

// Each prefab with the paths under it that the behaviours look up.
struct PrefabLookups
{
    const char* prefab;
    std::span<const char* const> paths;
};
inline constexpr const char* kRootLookups[] = {kLayerChild};
inline constexpr const char* kTipLookups[] = {kTipFrame, kTipMessage, kTipBusyIcon, kTipBlocker};
inline constexpr const char* kBoxLookups[] = {kBoxMessage, kBoxOkButton, kBoxCancelButton};
inline constexpr const char* kExitLookups[] = {kExitCloseButton, kExitInGamePanel, kExitLobbyPanel,
                                               kExitButtonPaths[0], kExitButtonPaths[1], kExitButtonPaths[2],
                                               kExitButtonPaths[3], kExitButtonPaths[4], kExitButtonPaths[5]};
inline constexpr PrefabLookups kPrefabLookups[] = {
    {kRootPrefab, kRootLookups},
    {kTipLayerPrefab, kTipLookups},
    {kMessageLayerPrefab, kBoxLookups},
    {kExitLayerPrefab, kExitLookups},
};
// The payment dialog's prefabs, linted beside the frame's.
inline constexpr PrefabLookups kPayPrefabLookups[] = {
    {kPayPanelPrefab, kPayLookups},
    {kShopRowPrefabs[0], kShopRowLookups},
    {kShopRowPrefabs[1], kShopRowLookups},
};
} // namespace GameHall::UI::Names
