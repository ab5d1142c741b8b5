#include "Content/Games/SlotTableContent.h"

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace SlotWriting
{
namespace ui = KolviEngine::UI;
using UiContent::UiSceneWriter;
// The dice double-up's sums, each with a clip (the sound board indexes them by the sum).
constexpr int32_t kLowestDiceSum = 2;
constexpr int32_t kHighestDiceSum = 12;
} // namespace SlotWriting
using namespace SlotWriting;

std::string SlotSymbolSprite(int32_t symbol) { return "symbol_" + std::to_string(symbol); }
std::string SlotBoardSprite(int32_t symbol) { return "board_" + std::to_string(symbol); }

const std::vector<std::string>& SlotClipNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> clips = {"music_slot", "total_win", "dice_lose", "credit_in", "reel",
                                          "auto",       "extra",     "collect",   "credit_out", "line_win"};
        for (int32_t sum = kLowestDiceSum; sum <= kHighestDiceSum; ++sum)
            clips.push_back("dice_" + std::to_string(sum));
        return clips;
    }();
    return names;
}

std::vector<std::string> SlotSpriteNames()
{
    std::vector<std::string> sprites;
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        sprites.push_back(SlotSymbolSprite(symbol));
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        sprites.push_back(SlotBoardSprite(symbol));
    return sprites;
}

std::string AddSlotBundle(BundleDescription& bundle)
{
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class()});
    // The resting board shows the symbol the reel stopped on: the same picture, named apart so a
    // drawn board can replace it without touching the reels.
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        writer.AddSprite(SlotSymbolSprite(symbol), SymbolArt(symbol));
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
        writer.AddSprite(SlotBoardSprite(symbol), SymbolArt(symbol));
    writer.AddFont();
    const std::vector<std::string>& clips = SlotClipNames();
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].starts_with("music_") ? 1.5f : 0.3f));
    writer.ListInBundle({}, SlotSpriteNames(), clips);
    return "";
}
} // namespace GamesContent
