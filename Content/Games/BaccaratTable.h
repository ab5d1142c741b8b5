#pragma once
// The baccarat table's content, written at build time over the placeholder art:
// - the game's bundle "games/101/extra" (what the table's spawner loads by name): the HUD prefab
//   (notice, bet button, result panel, chip selector, countdown, own player, totals, banker,
//   results and limits, road, phase, banker queue, options and menu panels), the 3D table prefab
//   (felt, eight tagged bet areas with their slots and stack anchors, chip and card paths,
//   dealer, markers and chip templates), the 52 cards "card<byte>", the card and chip sprites, the
//   digits and a tone per clip the table plays;
// - in the hall's player data: scene "101" (camera, light and the start-up), and the table's
//   meshes and lit materials in the built-in resources.
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kBaccaratGameId = 101;

// The 52 plain card bytes: suits 0 to 3, faces 1 to 13.
std::vector<uint8_t> BaccaratCardBytes();
// Every clip the table plays, each with a tone of its own.
const std::vector<std::string>& BaccaratClipNames();

// Fills "games/101/extra"; "" on success, else why the art could not be drawn.
std::string AddBaccaratBundle(BundleDescription& bundle);
void AddBaccaratMeshes(PlayerDataDescription& description);
void AddBaccaratScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
