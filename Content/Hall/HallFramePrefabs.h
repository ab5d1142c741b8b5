#pragma once
// The hall frame's prefabs in the built-in resources, with the resource manager's entries under
// their lower-case paths: the root (an overlay canvas scaled from 1440 x 810, a graphic raycaster
// and the "Layer" child the dialog layers go under), the tip layer (blocker, panel, message, busy
// ring), the message layer (panel, message, OK and cancel buttons) and the exit dialog (close
// button, the in-game and the lobby rows of quit, continue and switch buttons). Children are named as `GameHall::UI::Names` says, so the behaviours find them. Their
// art, font, texts and the widget classes' scripts are in the same file. Writing needs
// `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct PlayerDataDescription;
namespace UiContent
{
class UiSceneWriter;
struct UiBehaviour;
}

namespace HallContent
{
// The local identifiers of the built-in resources the hall frame's objects take, from this one
// on (the file's listed objects stay below).
inline constexpr int64_t kFirstHallFrameIdentifier = 20000;

void AddHallFramePrefabs(PlayerDataDescription& description);
// An overlay canvas scaled from 1440 x 810 (half width, half height) with a graphic raycaster and
// the further behaviours, as the root and the hall's scenes use, at the root of the writer's file;
// the file needs the scaler's and the raycaster's scripts. Overlay canvases draw and take touches
// by their sorting order. Gives its path.
std::string AddHallCanvas(UiContent::UiSceneWriter& writer, const std::string& name,
                          std::vector<UiContent::UiBehaviour> behaviours = {}, int32_t sortingOrder = 0);
} // namespace HallContent
