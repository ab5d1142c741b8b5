// The roulette table's content: the bundle's chip and panel prefabs and the four banks of recorded spins
// (each reading back and ending in every pocket slot), the wheel's face material of each layout,
// the board's 50 areas apart from each other on the board with their colours drawn, and the
// wheel's pockets in each layout's colours.
#include "Content/Games/RouletteTableContent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/TableContents.h"
#include "Game/Games/Roulette/RouletteRecords.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Games/Roulette/WheelRotor.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Testing/ObjectModelEnvironment.h"

namespace GamesContent
{
namespace
{
using namespace Roulette;

ColorRGBA32 TexelAt(const DrawnTexture& art, int32_t x, int32_t yFromTop)
{
    return art.texels[size_t(art.height - 1 - yFromTop) * size_t(art.width) + size_t(x)];
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Red, black or green as the placeholder draws the pockets.
int32_t ColourClass(ColorRGBA32 texel)
{
    if (texel.r > 150 && texel.g < 80)
        return int32_t(PocketColor::Red);
    if (texel.g > 90 && texel.r < 60)
        return int32_t(PocketColor::Green);
    if (texel.r < 50 && texel.g < 50 && texel.b < 50)
        return int32_t(PocketColor::Black);
    return 0;
}

TEST(RouletteContentTest, TheBundleHoldsTheChipAndPanelPrefabsAndFourBanksEndingInEverySlot)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    BundleDescription bundle;
    bundle.bundleName = "games/108/extra";
    ASSERT_EQ(AddRouletteBundle(bundle), "");
    std::set<std::string> prefabs;
    for (const BundleWidgetAsset& asset : bundle.widgetAssets)
        prefabs.insert(asset.path.substr(asset.path.rfind('/') + 1));
    // The bundle's paths are lower case.
    // The ball's clips, by the names the ball asks for.
    for (const std::string& clip : Roulette::VoiceNames::AllBallClips())
        EXPECT_EQ(prefabs.erase(clip + ".wav"), 1u) << clip;
    EXPECT_EQ(prefabs, (std::set<std::string>{"roulettechip.prefab", "roulettechip1.prefab", "roulettechip2.prefab",
                                              "roulettechip3.prefab", "roulettechip4.prefab", "roulettechip5.prefab",
                                              "rouletteresultpanel.prefab", "roulettemessagepanel.prefab", "roulettetoppanel.prefab",
                                              "roulettedesignatepanel.prefab", "roulettechippanel.prefab", "roulettebetinfopanel.prefab",
                                              "rouletteseatpanel.prefab",
                                              "rl_result_green.png", "rl_result_red.png", "rl_chip_white.png", "rl_chip_white_on.png",
                                              "rl_chip_red.png", "rl_chip_red_on.png", "rl_chip_blue.png", "rl_chip_blue_on.png",
                                              "rl_chip_green.png", "rl_chip_green_on.png", "rl_chip_black.png", "rl_chip_black_on.png",
                                              "roulettewheellayout0.mat", "roulettewheellayout1.mat", "roulettewheellayout2.mat"}));
    std::set<std::string> banks;
    for (const BundleText& text : bundle.texts)
        banks.insert(text.path);
    for (int32_t model = 0; model < 2; ++model)
        for (int32_t bankIndex = 0; bankIndex < 2; ++bankIndex)
        {
            const std::string name = SpinBank::AssetName(model, bankIndex);
            SCOPED_TRACE(name);
            const auto text = std::find_if(bundle.texts.begin(), bundle.texts.end(),
                                           [&](const BundleText& entry) { return entry.path == "assets/games/108/extra/" + Lower(name) + ".bytes"; });
            ASSERT_NE(text, bundle.texts.end());
            SpinBank bank(model, bankIndex);
            bank.Read(std::span(reinterpret_cast<const uint8_t*>(text->text.data()), text->text.size()));
            std::set<int32_t> slots;
            for (const std::shared_ptr<BallPath>& path : bank.paths)
                slots.insert(path->endPocket);
            EXPECT_EQ(slots.size(), size_t(kPocketCount));
            EXPECT_EQ(*slots.begin(), 0);
            EXPECT_EQ(*slots.rbegin(), kPocketCount - 1);
        }
    // Each layout's face is a material of the bundle's file named as the table loads it, drawn
    // with the built-in lit shader.
    const auto shader = std::find_if(bundle.fileObjects.begin(), bundle.fileObjects.end(), [](const auto& entry) {
        return entry.second.pathName == BuiltinResources::kResourcePath &&
               entry.second.localIdentifier == GetBuiltinShaderIdentifier("Legacy Shaders/Diffuse");
    });
    ASSERT_NE(shader, bundle.fileObjects.end());
    for (int32_t layout = 0; layout < WheelRotor::kLayoutCount; ++layout)
    {
        const std::string name = WheelRotor::LayoutMaterialName(layout);
        const auto listed = std::find_if(bundle.widgetAssets.begin(), bundle.widgetAssets.end(), [&](const BundleWidgetAsset& asset) {
            return asset.path == "assets/games/108/extra/" + Lower(name) + ".mat";
        });
        ASSERT_NE(listed, bundle.widgetAssets.end()) << name;
        const auto object = std::find_if(bundle.widgetFile.objects.begin(), bundle.widgetFile.objects.end(),
                                         [&](const PlayerDataObject& entry) { return entry.localIdentifier == listed->localIdentifier; });
        ASSERT_NE(object, bundle.widgetFile.objects.end()) << name;
        ASSERT_EQ(object->className, "Material") << name;
        Material& material = *CreateObject<Material>(kMemBaseObject);
        object->configure(material);
        EXPECT_EQ(std::string(material.GetName()), name);
        EXPECT_EQ(material.GetShaderInstanceID(), shader->first) << name;
    }
    const TableContent* row = FindTableContent(kRouletteGameId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->addBundle, &AddRouletteBundle);
    EXPECT_EQ(row->addResources, &AddRouletteResources);
    EXPECT_EQ(row->addEntryScene, &AddRouletteScene);
    EXPECT_FALSE(row->HasTableScene()) << "the entry scene is the table";
}

// Every area lies on the board and overlaps no other; the picture shows the numbers in their
// pocket colours, the red and black areas in theirs, each with its label's ink.
TEST(RouletteContentTest, TheBoardsFiftyAreasLieApartOnTheBoardInTheirColours)
{
    const DrawnTexture art = RouletteBoardArt();
    ASSERT_EQ(art.width, 840);
    ASSERT_EQ(art.height, 300);
    std::vector<RouletteAreaRect> rects;
    for (int32_t area = 0; area < int32_t(kBetAreaCount); ++area)
    {
        SCOPED_TRACE(area);
        const RouletteAreaRect rect = RouletteBoardArea(area);
        EXPECT_GT(rect.width, 0.0f);
        EXPECT_GT(rect.depth, 0.0f);
        EXPECT_FALSE(rect.label.empty());
        EXPECT_GE(rect.x - rect.width / 2, -4.2f - 1e-4f);
        EXPECT_LE(rect.x + rect.width / 2, 4.2f + 1e-4f);
        EXPECT_GE(rect.z - rect.depth / 2, -1.2f - 1e-4f);
        EXPECT_LE(rect.z + rect.depth / 2, 1.8f + 1e-4f);
        for (size_t other = 0; other < rects.size(); ++other)
        {
            const RouletteAreaRect& seen = rects[other];
            const bool apart = std::abs(rect.x - seen.x) >= (rect.width + seen.width) / 2 - 1e-4f ||
                               std::abs(rect.z - seen.z) >= (rect.depth + seen.depth) / 2 - 1e-4f;
            EXPECT_TRUE(apart) << "overlaps area " << other;
        }
        rects.push_back(rect);
        // A corner inside the cell's frame, clear of the label.
        const int32_t x = int32_t((rect.x - rect.width / 2 + 4.2f) * 100) + 5;
        const int32_t y = int32_t((1.8f - (rect.z + rect.depth / 2)) * 100) + 5;
        const int32_t expected = area <= kDoubleZero    ? RouletteWheelOrder::ColorOf(area)
                                 : area == kAreaRed   ? int32_t(PocketColor::Red)
                                 : area == kAreaBlack ? int32_t(PocketColor::Black)
                                                      : int32_t(PocketColor::Green);
        EXPECT_EQ(ColourClass(TexelAt(art, x, y)), expected);
    }
    EXPECT_EQ(RouletteBoardArea(50).width, 0.0f);
    EXPECT_EQ(RouletteBoardArea(-1).width, 0.0f);
}

// Slot 0 straight up, the slots clockwise: each pocket drawn in its number's colour.
TEST(RouletteContentTest, TheWheelsPocketsFollowEachLayoutsColours)
{
    for (int32_t layoutIndex = 0; layoutIndex < WheelRotor::kLayoutCount; ++layoutIndex)
    {
        const DrawnTexture art = RouletteWheelArt(layoutIndex);
        ASSERT_EQ(art.width, 512);
        const WheelLayout& layout = RouletteWheelOrder::GetLayout(layoutIndex);
        for (int32_t slot = 0; slot < kPocketCount; ++slot)
        {
            SCOPED_TRACE(std::to_string(layoutIndex) + ":" + std::to_string(slot));
            // Inside the ring, short of the numbers.
            const float radians = 2 * 3.14159265f * float(slot) / float(kPocketCount);
            const int32_t x = int32_t(256 + 150 * std::sin(radians));
            const int32_t y = int32_t(256 - 150 * std::cos(radians));
            EXPECT_EQ(ColourClass(TexelAt(art, x, y)), RouletteWheelOrder::ColorOf(layout[size_t(slot)]));
        }
    }
    // The layouts differ, so their faces do.
    EXPECT_NE(RouletteWheelArt(0).texels, RouletteWheelArt(1).texels);
}
} // namespace
} // namespace GamesContent
