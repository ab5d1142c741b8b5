#pragma once
// The banker-versus-areas table's content, written at build time over the placeholder art:
// - the game's bundle "games/102/extra": the views' canvas (countdown, message line, deal-start
//   arrow, chips and their highlights, the areas' buttons and bet texts, the chips' layer, the hands'
//   rank labels, the areas' win marks, the history grid, own info and settlement, with the table's
//   pictures and event handlers at its root), the card prefab "card" (the holder, its model and the
//   peelable card mesh drawing one cell of the face sheet), the card table prefab (the five rows
//   of five anchors, the deck and the hand-over point), the camera prefab and a tone per clip the
//   table plays;
// - in the built-in resources: the face sheet (13 x 5 cells of 96 x 128 pixels, in the cells the
//   card holder gives each byte, the back in cell (0, 4)) and the card material drawing it;
// - in the hall's player data: scene "102", whose loader places the prefabs.
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kBankerGameId = 102;
inline constexpr int32_t kFaceSheetColumns = 13;
inline constexpr int32_t kFaceSheetRows = 5;
inline constexpr int32_t kFaceCellWidth = 96;
inline constexpr int32_t kFaceCellHeight = 128;
// The back's cell, one the sheet's cards leave free.
inline constexpr int32_t kCardBackColumn = 0;
inline constexpr int32_t kCardBackRow = 4;

// Every clip the table plays, each with a tone of its own.
const std::vector<std::string>& BankerClipNames();
// The bundle's sprites: the digits, the last seconds' digits, the chips, the rank labels and the
// history's win and loss.
std::vector<std::string> BankerSpriteNames();
// The face sheet: every card byte the holder gives a cell drawn in it, the back in its own cell.
UiContent::DrawnTexture BankerFaceSheet();

// Fills "games/102/extra"; "" on success, else why the art could not be drawn.
std::string AddBankerBundle(BundleDescription& bundle);
// The face sheet and the card material in the built-in resources.
void AddBankerResources(PlayerDataDescription& description);
void AddBankerScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
