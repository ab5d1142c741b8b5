#pragma once
// The slot machine's content, written at build time over the placeholder art: the game's bundle
// "games/103/extra" with the nine symbols' pictures as the reels roll them and as the resting
// board shows them, the dice faces, history values and the bonus lamp, a tone per clip of the
// machine's sound board, and the machine's root prefab (reels, meters, the nine controls, the win
// banner, the dice double-up and the bonus ring); the table scene "103" holds the camera, the
// sound board and the entry that places the root. Writing needs `ScopedScriptContentWriting`.
#include <cstdint>
#include <string>
#include <vector>

struct BundleDescription;
struct PlayerDataDescription;
struct PlayerDataScene;

namespace GamesContent
{
inline constexpr int32_t kSlotGameId = 103;

// The sound board's clips: the music, one per effect, and the dice sums 2 to 12.
const std::vector<std::string>& SlotClipNames();
// The rolling and resting pictures of every symbol, then the dice's, the history's and the lamp.
std::vector<std::string> SlotSpriteNames();
std::string SlotSymbolSprite(int32_t symbol);
std::string SlotBoardSprite(int32_t symbol);

// Fills "games/103/extra"; "" on success, else why the art could not be drawn.
std::string AddSlotBundle(BundleDescription& bundle);
void AddSlotScene(PlayerDataDescription& description, PlayerDataScene& scene);
} // namespace GamesContent
