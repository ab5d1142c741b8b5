#pragma once
// The roulette table's content, written at build time over the placeholder art:
// - the game's bundle "games/108/extra": the chip prefab (its body and its label), the five chip
//   id prefabs whose first child holds the id's mesh, and the four banks of recorded spins as
//   text assets;
// - in the built-in resources: the felt, the betting board and the wheel's face (its 38 numbered
//   pockets) with their pictures, the wheel's rim, the chips' meshes (one per id, each drawing its
//   own stripe of the chips' colour sheet), the bet areas' quad, the seats' pads and the rack;
// - in the hall's player data: scene "108", the whole table (camera, light, the wheel, the board
//   with its 50 bet areas, the rack's and collection's chip holders, six seats with their stands)
//   with the table's behaviour and its entry.
// Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>

#include "Content/Demo/UiSceneWriter.h"

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kRouletteGameId = 108;

// A bet area on the board, in the board's own units (x from -4.2 to 4.2, z from -1.2 to 1.8, +z
// away from the player): its centre, its size and the label its picture shows.
struct RouletteAreaRect
{
    float x, z, width, depth;
    std::string label;
};
// The area's place on the board; size 0 outside 0-49.
RouletteAreaRect RouletteBoardArea(int32_t area);
// The betting board's picture: the numbers' grid, the zeros, the columns, the dozens and the six
// even-money areas, each labelled where its bet area lies.
UiContent::DrawnTexture RouletteBoardArt();
// The wheel's face: the 38 pockets of the layout in their colours, each with its number.
UiContent::DrawnTexture RouletteWheelArt(int32_t layout);

// Fills "games/108/extra"; "" on success, else why the art could not be drawn.
std::string AddRouletteBundle(BundleDescription& bundle);
// The meshes, pictures and materials the table draws with, in the built-in resources.
void AddRouletteResources(PlayerDataDescription& description);
void AddRouletteScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
