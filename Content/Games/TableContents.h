#pragma once
// The demo games whose table is written (the others keep the hall's stand-in scene): per game its
// bundle "games/<id>/extra", the scene "<id>" the hall enters it by and the table scene that scene
// may bring in, as the hall's bundle and content writers add them. Each table issue adds its row.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
struct TableContent
{
    int32_t gameId;
    // The table scene's name in the build's scene list; null when the entry scene is the table
    // itself (what else it shows is spawned from the bundle).
    const char* tableScene;
    // "" on success.
    std::string (*addBundle)(BundleDescription& bundle);
    // The built-in resources the scenes draw with; null when the table draws only from its bundle.
    void (*addResources)(PlayerDataDescription& description);
    void (*addEntryScene)(PlayerDataDescription& description, PlayerDataScene& scene);
    // Null with `tableScene`.
    void (*addTableScene)(PlayerDataDescription& description, PlayerDataScene& scene);

    bool HasTableScene() const { return tableScene && addTableScene; }
};

const std::vector<TableContent>& TableContents();
// The row of the game; null when its table is not written.
const TableContent* FindTableContent(int32_t gameId);
} // namespace GamesContent
