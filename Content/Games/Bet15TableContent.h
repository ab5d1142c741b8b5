#pragma once
// The Bet15 table's content, written at build time over the placeholder art:
// - the game's bundle "games/106/extra" (what the sound bank and the player panel load by name):
//   a tone per clip the table plays (the fifteen areas' too), the player panel's two role
//   pictures and the prefab "Bet15Extras": the value panel (its "Designate" child of fifteen area
//   buttons, send and close), which the table's spawner places once the feature is on;
// - in the hall's player data: scene "106", the table itself on one canvas: the round logic, the
//   presenter with its clock and round picture, the scene controller with its back button and its
//   busy notice (with the button that hides it), the
//   sound bank, the table view (chips, fifteen area buttons with their numbers, totals and own
//   stakes, the figures, the banker line, queue and buttons, the countdown, the bet panel and its
//   two anchors), the history bar's ten slots, the player panel, the result panel, the scrolling
//   strip and the six result pieces over their slot points with the six markers, each on its
//   animator controller; the settings panel with its button and two points, the info panel with
//   its button, the extras' spawner ("Extras") and the scroll widget.
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kBet15GameId = 106;

// Every clip the table plays, each with a tone of its own.
const std::vector<std::string>& Bet15ClipNames();

// Fills "games/106/extra"; "" on success, else why the art or the font could not be drawn.
std::string AddBet15Bundle(BundleDescription& bundle);
void AddBet15Scene(PlayerDataDescription& description, PlayerDataScene& scene);
// The scene's table (its canvas, without the camera) as the bundle's prefab "Bet15Table", for
// tests that check what it binds without starting it (the extras come from the game's bundle).
void AddBet15TablePrefab(BundleDescription& bundle);
} // namespace GamesContent
