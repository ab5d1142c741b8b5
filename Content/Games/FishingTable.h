#pragma once
// The fishing tables' content (games 109 and 110, the two variants), written at build time over
// the placeholder art:
// - the game's bundle "games/<id>/extra" (what the table's prefab factory loads by name): a fish
//   prefab "fish<k>" per kind (its body sprite of the kind's shape, colour and number, centre and
//   front markers, slots on the large kinds), the water backgrounds "scene1" to "scene3" with
//   their wipes, the cannons "cannon<k>" and bullets "bullet<k>" of kinds 1, 3, 5 and 7 (and
//   bullet 0), the tide formations "tide0" to "tide4" (their parts and slides, no fish), and a
//   tone per clip the table plays;
// - in the hall's player data: the table scene "<id>" (the orthographic table camera at 100
//   pixels a unit, the background with its fish and effects containers, the water's collider
//   the taps meet, the table view with its six seats, view chairs 0 to 2 at the top turned half
//   round and 3 to 5 at the bottom, each first-variant seat with its win popup, the controls'
//   canvas with the hidden settings panel (two volume sliders), help page, exit hint and notice
//   bar, their binder, and the player controller).
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kFishingGameId = 109;
inline constexpr int32_t kSecondFishingGameId = 110;

// The fish kinds the game's bundle has a prefab of.
int32_t FishingKindCount(int32_t gameId);
// The prefab names of the game's bundle and the clips, each with a tone of its own.
std::vector<std::string> FishingPrefabNames(int32_t gameId);
const std::vector<std::string>& FishingClipNames();
// The number of slots the kind's prefab holds (the large kinds carry a group's members).
int32_t FishingSlotCount(int32_t kind);

// Fill "games/109/extra" and "games/110/extra"; "" on success, else why the art could not be drawn.
std::string AddFishingBundle(BundleDescription& bundle);
std::string AddSecondFishingBundle(BundleDescription& bundle);
void AddFishingScene(PlayerDataDescription& description, PlayerDataScene& scene);
void AddSecondFishingScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
