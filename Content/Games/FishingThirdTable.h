#pragma once
// The third fishing table's content (game 111), written at build time over the placeholder art:
// - the game's bundle "games/111/extra": a fish prefab "fish<k>" for kinds 0 to 31 (its body of
//   the kind's shape with its number, the aim point and the heading marker; the long kinds 16 to
//   21 and 25 with their two extra hit points), the backgrounds "background1" to "background3",
//   the seat cannon "cannon3" (its barrel's animator plays the idle and fire states of both
//   styles), the bullets "bullet<k>" of kinds 1, 3, 5 and 7, the coin "coin1", the catch labels
//   "label1" and "label2", the score number "popup" with its digit sprites, the catch effects
//   "effect1" to "effect3", a tone per clip the table plays, and the interface prefabs "tableui"
//   (the odds board, a label "Odds, <k>" per kind) and "tablemenu", the tide formations "tide0"
//   to "tide4" with their anchors;
// - in the hall's player data: the table scene "111" (the orthographic panel camera at 100
//   pixels a unit, the table view at the root, the panel with its camera, score-number layer and
//   six seat views in view order, 0 to 2 along the top and 3 to 5 along the bottom, the stage
//   with its background, fish and effect layers, and the play area's collider the taps meet).
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kThirdFishingGameId = 111;

// The prefab names of the game's bundle and its clips.
std::vector<std::string> ThirdFishingPrefabNames();
const std::vector<std::string>& ThirdFishingClipNames();

// "" on success, else why the art could not be drawn.
std::string AddThirdFishingBundle(BundleDescription& bundle);
void AddThirdFishingScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
