#pragma once
// The gem table's content, written at build time over the placeholder art:
// - the game's bundle "games/107/extra" (what `GemAssets` loads by name): the root prefab
//   "GemRoot" (the table view with its stage title, gold and counter texts, and the board with
//   its six columns and a hidden piece prefab of each kind 1 to 16, each with its idle and
//   explosion animations), a sprite per kind, and a tone per clip the table plays;
// - in the hall's player data: scene "107" (camera and the assets' behaviour, which makes the
//   root when it wakes).
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kGemGameId = 107;

// Every clip the table plays, each with a tone of its own.
const std::vector<std::string>& GemClipNames();
// The sprite of a gem kind 1 to 16.
std::string GemSprite(int32_t kind);

// Fills "games/107/extra"; "" on success, else why the art could not be drawn.
std::string AddGemBundle(BundleDescription& bundle);
void AddGemScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
