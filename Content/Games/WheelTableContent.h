#pragma once
// The animal wheel table's content, written at build time over the placeholder art:
// - the game's bundle "games/105/extra" (what `WheelResources` loads): the chips, digits, animals,
//   lamps, areas, buttons and flipbook pictures as sprites, a tone per clip the table plays, and
//   the three scene prefabs (the panels' canvas, the history strip and the effects' anchors);
// - in the hall's player data: the loader scene "105" (its dots text and `WheelSceneLoader`) and
//   the wheel scene "AnimalWheel" (camera rig, light, the wheel's base, the animal and colour
//   rings of 24 members each, the pointer, the round flow, the resources and the intro's timed
//   labels), its meshes and lit materials in the built-in resources.
// Each part of a scene is written by a function of its own, so a later view adds its component
// where its objects already stand. Writing needs `ScopedScriptContentWriting`.
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kWheelGameId = 105;

// Every clip the table plays, each with a tone of its own.
const std::vector<std::string>& WheelClipNames();
// The sprites of the bundle.
std::vector<std::string> WheelSpriteNames();

// Fills the game's bundle "games/105/extra"; "" on success, else why the art could not be drawn.
std::string AddWheelBundle(BundleDescription& bundle);
// The meshes and lit materials the wheel scene draws with, in the built-in resources.
void AddWheelMeshes(PlayerDataDescription& description);
void AddWheelLoaderScene(PlayerDataDescription& description, PlayerDataScene& scene);
void AddWheelTableScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
