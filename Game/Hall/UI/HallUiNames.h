#pragma once
// The fixed names the hall's frame looks up: the built-in resources' prefabs and the children of
// each prefab, shared by the content writer that builds them and the behaviours that find them.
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

// The message box (and the local message box).
inline constexpr const char* kBoxMessage = "Frame/Message";
inline constexpr const char* kBoxOkButton = "Frame/OkButton";
inline constexpr const char* kBoxCancelButton = "Frame/CancelButton";
} // namespace GameHall::UI::Names
