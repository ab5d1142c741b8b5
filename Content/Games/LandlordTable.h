#pragma once
// The landlord table's content, written at build time over the placeholder art: the game's bundle
// "games/104/extra" with the table prefab (every panel the set-up commands name, with the card
// templates and the sprite table), the side prefab, the 54 large and small card faces, the clock
// digits, the seat portraits and emoticons and a tone per clip the panels play; the scene "104"
// holds the camera and the table canvas whose controller starts the table. Writing needs
// `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kLandlordGameId = 104;

// The card bytes the game deals: four suits of thirteen, then the two jokers.
std::vector<uint8_t> LandlordCards();
std::string LandlordLargeFace(uint8_t card);
std::string LandlordSmallFace(uint8_t card);
// Every sprite the bundle lists, the clips the panels play.
std::vector<std::string> LandlordSpriteNames();
const std::vector<std::string>& LandlordClipNames();

// Fills "games/104/extra"; "" on success, else why the art could not be drawn.
std::string AddLandlordBundle(BundleDescription& bundle);
void AddLandlordScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
