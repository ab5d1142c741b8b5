#pragma once
// The hall's first panel, a bundle of its own beside the demo bundle: a camera clearing to black,
// an overlay canvas scaled with the screen (reference 568 x 320, matching the width) with a
// graphic raycaster, an event system with the standalone input module, and on the canvas the
// panel image (its generated sprite red on the left half, blue on the right), the Chinese title,
// the start button with its label and the grey badge; the demo's click counter listens to the
// button and colours the badge.
#include <cstdint>

#include "Content/PlayerDataFolder.h"

inline constexpr const char* kDemoPanelCanvasName = "Canvas";
inline constexpr const char* kDemoPanelImageName = "Panel";
inline constexpr const char* kDemoPanelTitleName = "Title";
inline constexpr const char* kDemoPanelButtonName = "Start";
inline constexpr const char* kDemoPanelBadgeName = "Badge";
inline constexpr const char* kDemoPanelCounterName = "Click Counter";
inline constexpr const char* kDemoPanelTitle = "欢迎来到游戏大厅";
inline constexpr const char* kDemoPanelButtonLabel = "开始";

// Adds the scene to the first scene of the description, at local identifiers from the one given
// (it uses fewer than 100), and names the engine's, the widget layer's and the demo's assemblies
// in the assembly manager. The texts' font is the scene's own copy of the built-in default font
// (a script reference into the built-in resources would read as null). Writing it needs
// `ScopedScriptContentWriting`.
void AddDemoPanelScene(PlayerDataDescription& description, int64_t firstLocalIdentifier);
