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

// The lobby's download, sound, rank and logout popups and the download panel's pooled row.
inline constexpr const char* kGameDownloadPanelPrefab = "Prefabs/Hall/GameDownloadPanel";
inline constexpr const char* kGameDownloadRowPrefab = "Prefabs/Hall/GameDownloadRow";
inline constexpr const char* kDownloadBody = "Body";
inline constexpr const char* kDownloadConfirmButton = "Body/ConfirmButton";
inline constexpr const char* kDownloadCloseButton = "Body/CloseButton";
inline constexpr const char* kDownloadRows = "Body/Rows";
inline constexpr const char* kRowName = "Name";
inline constexpr const char* kRowSelectArea = "SelectArea";
inline constexpr const char* kRowToggle = "SelectArea/Toggle";
inline constexpr const char* kRowDownloadArea = "DownloadArea";
inline constexpr const char* kRowDownloadButton = "DownloadArea/DownloadButton";
inline constexpr const char* kRowProgress = "DownloadArea/Progress";
inline constexpr const char* kRowQueuedMark = "DownloadArea/Queued";
inline constexpr const char* kSoundPanelPrefab = "Prefabs/Hall/SoundSettingsPanel";
inline constexpr const char* kSoundMusicSlider = "Frame/MusicSlider";
inline constexpr const char* kSoundEffectSlider = "Frame/EffectSlider";
inline constexpr const char* kSoundMusicChoice = "Frame/MusicChoice";
inline constexpr const char* kSoundMusicOff = "Frame/MusicOff";
inline constexpr const char* kSoundEffectOff = "Frame/EffectOff";
inline constexpr const char* kSoundCloseButton = "Frame/CloseButton";
// Each track member of the choice (named by its track) shows one of these two children.
inline constexpr const char* kTrackOnLook = "On";
inline constexpr const char* kTrackOffLook = "Off";
inline constexpr const char* kRankPanelPrefab = "Prefabs/Hall/RankPanel";
inline constexpr const char* kRankWindow = "Window";
inline constexpr const char* kRankCloseButton = "Window/CloseButton";
inline constexpr const char* kRankMyRow = "Window/MyRow";
inline constexpr const char* kRankList = "Window/List";
inline constexpr const char* kRankTemplateRow = "Window/List/Row";
inline constexpr const char* kRankRowName = "Name";
inline constexpr const char* kRankRowAmount = "Amount";
inline constexpr const char* kRankRowMedal = "Medal";
inline constexpr const char* kRankRowPlace = "Place";
inline constexpr const char* kRankRowAvatar = "Avatar";
inline constexpr const char* kLogoutPanelPrefab = "Prefabs/Hall/LogoutPanel";
inline constexpr const char* kLogoutNickname = "Frame/Nickname";
inline constexpr const char* kLogoutAvatar = "Frame/Avatar";
inline constexpr const char* kLogoutCloseButton = "Frame/CancelButton";
inline constexpr const char* kLogoutConfirmButton = "Frame/ConfirmButton";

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
} // namespace GameHall::UI::Names
