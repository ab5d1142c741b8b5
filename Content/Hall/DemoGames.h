#pragma once
// The demo hall's games (the ones its scripted hall server lists, one room each but two of 101) as the content folder
// offers them, each bundle scrambled with the default key:
// - "games/<id>/main": the carousel's icon prefab "GameIcon<id>" (its art under "Images", which
//   the icon greys through the greyable UI shader's float, the "Ready" marker, the "Progress"
//   slider with its "Percent" label, the game's name) with its sprites;
// - "games/<id>/scene" (the rooms' bundle): the room entry's sprites "<id>_banner", "<id>_left",
//   "<id>_right" and "<id>_hold";
// - "games/<id>/sound" (the tables' bundle): the table item prefab "TableItem<id>" with one seat
//   a chair (one for the 180-chair game, whose items stand for a chair each) and its sprites (the
//   table, the own-table marker, the highlight and the avatars of either gender per seat);
// - "games/<id>/interface": what entering the game loads; the game's scene "<id>" itself is a
//   stub scene of the hall's player data (a label and a back button that restarts the hall),
//   unless the game's table is written (Content/Games/TableContents.h): then "<id>" is the
//   table's entry scene, its table scene follows in the build, and its art is the game's bundle
//   "games/<id>/extra", which the version file lists as the game's sub-bundle.
// The version file lists every game enabled (a preload game) with its four bundles.
#include <cstdint>
#include <string>
#include <vector>

namespace GameCore
{
class VersionManager;
}
namespace GamesContent
{
struct TableContent;
}

namespace HallContent
{
struct DemoGame
{
    int32_t id;
    const char* name;
    // Chairs a table in the game's rooms.
    int32_t chairs;
    // The icon's and the rooms' art colour.
    uint8_t red, green, blue;
};

inline constexpr DemoGame kDemoGames[] = {
    {101, "Baccarat", 8, 176, 48, 56},
    {102, "Niuniu", 4, 40, 132, 72},
    {103, "Fruit Slots", 180, 200, 140, 30},
    {104, "Landlord", 3, 150, 90, 40},
    {105, "Animal Wheel", 180, 60, 110, 190},
    {106, "Bet15", 180, 120, 60, 160},
    {107, "Gem Board", 180, 30, 150, 150},
    {108, "Roulette", 6, 30, 100, 50},
    {109, "Fishing", 6, 30, 140, 200},
    {110, "Fishing 2", 6, 20, 90, 160},
    {111, "Fishing 3", 6, 40, 160, 140},
};

// The seats the game's table item prefab holds.
int32_t DemoTableSeats(const DemoGame& game);
// The game's bundles in the order the version file lists them (main, scene, sound, interface, and
// the extra bundle of a written table).
std::vector<std::string> DemoGameBundleNames(const DemoGame& game);
// Writes every demo game's bundles under the platform folder (made when missing); "" on success.
std::string WriteDemoGameBundles(const std::string& platformFolder);
// Lists every demo game enabled, its bundles at the version.
void AddDemoGameVersions(GameCore::VersionManager& versions, double version);
// The path of the game's stand-in scene in the build's scene list, which names it "<id>".
std::string DemoGameScenePath(const DemoGame& game);
// The path of a written table's scene in the build's scene list.
std::string TableScenePath(const GamesContent::TableContent& table);
} // namespace HallContent
