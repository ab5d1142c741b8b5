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

// The login screen's panel: the root with the centre (both views), the top and the bottom (the
// button bars) that the fly-in and fly-out move.
inline constexpr const char* kLoginPanelPrefab = "Prefabs/Hall/LoginPanel";
inline constexpr const char* kLoginRoot = "Root";
inline constexpr const char* kLoginCentre = "Root/Centre";
inline constexpr const char* kLoginTop = "Root/Top";
inline constexpr const char* kLoginBottom = "Root/Bottom";
inline constexpr const char* kLoginView = "Root/Centre/LoginView";
inline constexpr const char* kRegisterView = "Root/Centre/RegisterView";
inline constexpr const char* kLoginViewEffect = "Root/Centre/LoginView/Effect";
inline constexpr const char* kRegisterViewEffect = "Root/Centre/RegisterView/Effect";
inline constexpr const char* kLoginAccountInput = "Root/Centre/LoginView/AccountInput";
inline constexpr const char* kLoginPasswordInput = "Root/Centre/LoginView/PasswordInput";
inline constexpr const char* kLoginRememberToggle = "Root/Centre/LoginView/RememberToggle";
inline constexpr const char* kRegisterAccountInput = "Root/Centre/RegisterView/AccountInput";
inline constexpr const char* kRegisterPasswordInput = "Root/Centre/RegisterView/PasswordInput";
inline constexpr const char* kRegisterNicknameInput = "Root/Centre/RegisterView/NicknameInput";
inline constexpr const char* kRegisterReferralInput = "Root/Centre/RegisterView/ReferralInput";
inline constexpr const char* kLoginServiceButton = "Root/Top/ServiceButton";
inline constexpr const char* kLoginButtonBar = "Root/Bottom/ButtonBar";
inline constexpr const char* kLoginRegisterBar = "Root/Bottom/RegisterBar";
inline constexpr const char* kLoginButton = "Root/Bottom/ButtonBar/LoginButton";
inline constexpr const char* kLoginGuestButton = "Root/Bottom/ButtonBar/GuestButton";
inline constexpr const char* kLoginToRegisterButton = "Root/Bottom/ButtonBar/RegisterButton";
inline constexpr const char* kLoginWeChatButton = "Root/Bottom/ButtonBar/WeChatButton";
inline constexpr const char* kLoginQQButton = "Root/Bottom/ButtonBar/QQButton";
inline constexpr const char* kLoginBackButton = "Root/Bottom/RegisterBar/BackButton";
inline constexpr const char* kLoginClickEffect = "ClickEffect";
inline constexpr const char* kLoginVersionLabel = "VersionLabel";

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
inline constexpr const char* kLoginLookups[] = {
    kLoginRoot, kLoginCentre, kLoginTop, kLoginBottom, kLoginView, kRegisterView, kLoginViewEffect, kRegisterViewEffect,
    kLoginAccountInput, kLoginPasswordInput, kLoginRememberToggle, kRegisterAccountInput, kRegisterPasswordInput,
    kRegisterNicknameInput, kRegisterReferralInput, kLoginServiceButton, kLoginButtonBar, kLoginRegisterBar, kLoginButton,
    kLoginGuestButton, kLoginToRegisterButton, kLoginWeChatButton, kLoginQQButton, kLoginBackButton, kLoginClickEffect,
    kLoginVersionLabel};
inline constexpr PrefabLookups kPrefabLookups[] = {
    {kRootPrefab, kRootLookups},
    {kTipLayerPrefab, kTipLookups},
    {kMessageLayerPrefab, kBoxLookups},
    {kExitLayerPrefab, kExitLookups},
    {kLoginPanelPrefab, kLoginLookups},
};
} // namespace GameHall::UI::Names
