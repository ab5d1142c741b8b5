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

// The game carousel of the lobby's home mode: the icons' parent (also the prefix of each game's
// icon prefab in its main bundle, "GameIcon" + game id), the two arrows and the five slots,
// named by the prefix and 0 to 4 (the number after the separator is the slot pose's number).
inline constexpr const char* kCarouselPrefab = "Prefabs/Hall/GameCarousel";
inline constexpr const char* kCarouselContainer = "GameIcon";
inline constexpr const char* kCarouselLeftArrow = "LeftArrow";
inline constexpr const char* kCarouselRightArrow = "RightArrow";
inline constexpr const char* kCarouselSlotHolder = "Slots";
inline constexpr const char* kCarouselSlotPrefix = "Slot_";
inline constexpr char kCarouselSlotSeparator = '_';
inline constexpr const char* kCarouselSlotPaths[] = {"Slots/Slot_0", "Slots/Slot_1", "Slots/Slot_2", "Slots/Slot_3",
                                                     "Slots/Slot_4"};
// A game icon: the ready marker, the group whose images are greyed, and the download progress
// (a slider) with its percentage label.
inline constexpr const char* kIconReadyMarker = "Ready";
inline constexpr const char* kIconImageGroup = "Images";
inline constexpr const char* kIconProgress = "Progress";
inline constexpr const char* kIconPercentLabel = "Progress/Percent";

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
