// The placeholder art kit: texts drawn through the installed face, cards by suit colour and rank,
// chips, digits and symbols each of their own look, meshes whose every triangle faces along its
// normals, and a different pitch per clip index.
#include "Content/Games/PlaceholderArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Games/BankerTableContent.h"
#include "Content/Games/LandlordTable.h"
#include "Content/Games/SlotTableContent.h"
#include "Content/Games/TableContents.h"
#include "Content/Games/WheelTableContent.h"
#include "Game/Games/AnimalWheel/BannerFlight.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Testing/ObjectModelEnvironment.h"

#include "Runtime/Core/Math/Vector3.h"

namespace GamesContent
{
namespace
{
// Texels near the colour (each channel within 40), anywhere or inside the rectangle (y from the top).
int32_t CountNear(const DrawnTexture& art, ColorRGBA32 colour, int32_t left = 0, int32_t top = 0, int32_t width = -1,
                  int32_t height = -1)
{
    width = width < 0 ? art.width : width;
    height = height < 0 ? art.height : height;
    int32_t count = 0;
    for (int32_t y = top; y < top + height; ++y)
        for (int32_t x = left; x < left + width; ++x)
        {
            const ColorRGBA32 texel = art.texels[size_t(art.height - 1 - y) * size_t(art.width) + size_t(x)];
            if (texel.a > 200 && std::abs(texel.r - colour.r) < 40 && std::abs(texel.g - colour.g) < 40 &&
                std::abs(texel.b - colour.b) < 40)
                ++count;
        }
    return count;
}

constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
constexpr ColorRGBA32 kRed(200, 30, 40, 255);
constexpr ColorRGBA32 kBlack(20, 20, 24, 255);

// The texels' packed values, to tell pictures apart.
std::vector<uint32_t> Packed(const DrawnTexture& art)
{
    std::vector<uint32_t> packed;
    for (const ColorRGBA32& texel : art.texels)
        packed.push_back(texel.GetPacked());
    return packed;
}

TEST(PlaceholderArtTest, TextsAreDrawnThroughTheInstalledFaceAndLongerTextsAreWider)
{
    ASSERT_EQ(PlaceholderFont::Shared().FontError(), "");
    DrawnTexture canvas = Canvas(64, 32, ColorRGBA32(0, 0, 0, 255));
    DrawLabel(canvas, "8", 32, 16, 24, kWhite);
    const int32_t eight = CountNear(canvas, kWhite);
    EXPECT_GT(eight, 20);
    // Centred: as many lit texels left of the middle as right of it, within a column's worth.
    EXPECT_NEAR(CountNear(canvas, kWhite, 0, 0, 32, 32), CountNear(canvas, kWhite, 32, 0, 32, 32), 12);
    EXPECT_GT(PlaceholderFont::Shared().Width("100", 24), 2 * PlaceholderFont::Shared().Width("1", 24));
    DrawLabel(canvas, "", 32, 16, 24, kRed);
    EXPECT_EQ(CountNear(canvas, kRed), 0);
}

TEST(PlaceholderArtTest, CardsShowTheirSuitsColourAndRankAndTheJokersDiffer)
{
    struct Case
    {
        uint8_t card;
        const char* rank;
        bool red;
    };
    const Case cases[] = {{0x01, "A", true}, {0x1D, "K", false}, {0x2A, "10", true}, {0x3B, "J", false}};
    std::set<std::vector<uint32_t>> looks;
    for (const Case& c : cases)
    {
        const DrawnTexture art = CardArt(c.card);
        ASSERT_EQ(art.width, 96);
        EXPECT_EQ(CardRankText(c.card), c.rank);
        const int32_t red = CountNear(art, kRed), black = CountNear(art, kBlack);
        EXPECT_EQ(red > 300, c.red) << int(c.card) << ": red " << red;
        EXPECT_EQ(black > 300, !c.red) << int(c.card) << ": black " << black;
        // The rank in the corner, the suit large in the centre.
        const ColorRGBA32 ink = c.red ? kRed : kBlack;
        EXPECT_GT(CountNear(art, ink, 6, 6, 30, 24), 15) << int(c.card);
        EXPECT_GT(CountNear(art, ink, 30, 52, 44, 44), 400) << int(c.card);
        looks.insert(Packed(art));
    }
    EXPECT_EQ(looks.size(), std::size(cases));
    EXPECT_EQ(CardRankText(kSmallJoker), "JOKER");
    EXPECT_GT(CountNear(CardArt(kBigJoker), kRed), 300);
    EXPECT_EQ(CountNear(CardArt(kSmallJoker), kRed), 0);
    EXPECT_EQ(CardRankText(0x0E), "?") << "a face beyond the king";
}

TEST(PlaceholderArtTest, DigitsChipsSymbolsLampsAndButtonsEachLookTheirOwn)
{
    std::set<std::vector<uint32_t>> digits, chips, symbols;
    for (int32_t digit = 0; digit <= 9; ++digit)
        digits.insert(Packed(DigitArt(digit)));
    EXPECT_EQ(digits.size(), 10u);
    EXPECT_EQ(Packed(DigitArt(10)), Packed(DigitArt(-1))) << "outside 0 to 9 both show the unknown mark";
    for (const int64_t value : {1, 10, 100, 1000, 10000, 500})
        chips.insert(Packed(ChipArt(value)));
    EXPECT_EQ(chips.size(), 6u);
    // Shapes differ even in their outline alone: compare which texels are covered.
    std::set<std::vector<bool>> outlines;
    for (int32_t number = 0; number < 8; ++number)
    {
        const DrawnTexture art = SymbolArt(number);
        std::vector<bool> covered;
        for (const ColorRGBA32& texel : art.texels)
            covered.push_back(texel.a > 128);
        outlines.insert(covered);
        symbols.insert(Packed(art));
    }
    EXPECT_EQ(outlines.size(), 8u);
    EXPECT_NE(Packed(SymbolArt(3)), Packed(SymbolArt(11))) << "the same shape, another number";
    const ColorRGBA32 green(60, 170, 80, 255);
    EXPECT_GT(CountNear(LampArt(green, true), green), 600);
    EXPECT_EQ(CountNear(LampArt(green, false), green), 0);
    EXPECT_NE(Packed(ButtonArt("Bet", green)), Packed(ButtonArt("Cancel", green)));
    EXPECT_NE(Packed(SectorArt("Lion", kRed)), Packed(SectorArt("Panda", kRed)));
    EXPECT_NE(Packed(AnimalArt("Lion", kRed)), Packed(AnimalArt("Lion", green)));
}

TEST(PlaceholderArtTest, EveryTriangleOfEachMeshFacesAlongItsNormals)
{
    struct Case
    {
        const char* name;
        MeshShape shape;
        size_t triangles;
    };
    const Case cases[] = {{"box", BoxShape(1, 2, 3), 12},
                          {"cylinder", CylinderShape(1, 2, 16), 16 * 2 + 2 * 16},
                          {"disc", DiscShape(2, 24), 24},
                          {"ring sector", RingSectorShape(4, 5, 0, 15, 0.5f, 3), 3 * 8}};
    for (const Case& c : cases)
    {
        const MeshShape& shape = c.shape;
        ASSERT_EQ(shape.normals.size(), shape.positions.size()) << c.name;
        ASSERT_EQ(shape.uvs.size(), 2 * shape.positions.size()) << c.name;
        ASSERT_EQ(shape.indices.size(), 3 * c.triangles) << c.name;
        for (size_t t = 0; t < shape.indices.size(); t += 3)
        {
            const Vector3f& a = shape.positions[shape.indices[t]];
            const Vector3f& b = shape.positions[shape.indices[t + 1]];
            const Vector3f& d = shape.positions[shape.indices[t + 2]];
            const Vector3f face = Cross(b - a, d - a);
            const Vector3f normal = shape.normals[shape.indices[t]];
            EXPECT_GT(Dot(face, normal), 0.0f) << c.name << " triangle " << t / 3;
        }
    }
    for (const Vector3f& p : RingSectorShape(4, 5, 30, 45, 0.5f, 2).positions)
    {
        const float radius = std::hypot(p.x, p.z);
        EXPECT_TRUE(std::abs(radius - 4) < 1e-4f || std::abs(radius - 5) < 1e-4f);
        const float degrees = std::atan2(p.x, p.z) * 180.0f / 3.14159265f;
        EXPECT_GE(degrees, 30 - 1e-3f);
        EXPECT_LE(degrees, 45 + 1e-3f);
    }
}

// Rising zero crossings a second.
double Pitch(const GeneratedSound& sound)
{
    int32_t crossings = 0;
    for (size_t i = 1; i < sound.samples.size(); ++i)
        crossings += sound.samples[i - 1] < 0 && sound.samples[i] >= 0 ? 1 : 0;
    return double(crossings) * double(sound.frequency) / double(sound.samples.size());
}

TEST(PlaceholderArtTest, EachClipIndexHasItsOwnPitchAndTheToneFades)
{
    const GeneratedSound first = ClipTone(0, 0.5f);
    EXPECT_EQ(first.samples.size(), size_t(0.5f * float(first.frequency)));
    EXPECT_NEAR(Pitch(first), 220.0, 5.0);
    EXPECT_NEAR(Pitch(ClipTone(12, 0.5f)), 440.0, 6.0);
    std::set<long> pitches;
    for (int32_t index = 0; index < 24; ++index)
        pitches.insert(std::lround(Pitch(ClipTone(index, 0.5f))));
    EXPECT_EQ(pitches.size(), 24u);
    float head = 0, tail = 0;
    for (size_t i = 0; i < 500; ++i)
    {
        head = std::max(head, std::abs(first.samples[i]));
        tail = std::max(tail, std::abs(first.samples[first.samples.size() - 1 - i]));
    }
    EXPECT_GT(head, 4 * tail);
    EXPECT_FALSE(ClipTone(0, 0).samples.empty()) << "never an empty clip";
}
// The wheel's bundle has a tone for every clip its views play from it by name: the countdown's
// tick and the banner's two were once missing, and a view then played nothing.
TEST(PlaceholderArtTest, TheWheelsBundleHasAToneForEveryClipItsViewsPlay)
{
    namespace Wheel = AnimalWheel::Scene;
    const std::vector<std::string>& clips = WheelClipNames();
    for (const char* played : {Wheel::WheelResources::kBetSound, Wheel::WheelResources::kRefuseSound,
                               Wheel::WheelResources::kLoadingMusic, Wheel::WheelBetPanel::kTickSound,
                               Wheel::BannerFlight::kDropSound, Wheel::BannerFlight::kFlySound})
        EXPECT_NE(std::find(clips.begin(), clips.end(), played), clips.end()) << played;
    EXPECT_EQ(std::set<std::string>(clips.begin(), clips.end()).size(), clips.size()) << "each clip once";
}
// A bundle's assets by kind, named without folder or suffix (the bundle's paths are lower case), each
// listed once: a clip preloads only itself, a prefab what it uses; any other kind fails the test.
struct ListedAssets
{
    std::set<std::string> sprites, clips, prefabs;
};

ListedAssets ListAssets(const BundleDescription& bundle)
{
    ListedAssets listed;
    for (const BundleWidgetAsset& asset : bundle.widgetAssets)
    {
        const std::string stem = asset.path.substr(asset.path.rfind('/') + 1);
        const size_t dot = stem.rfind('.');
        const std::string kind = dot == std::string::npos ? "" : stem.substr(dot);
        std::set<std::string>* into = kind == ".png"      ? &listed.sprites
                                      : kind == ".wav"    ? &listed.clips
                                      : kind == ".prefab" ? &listed.prefabs
                                                          : nullptr;
        if (into == nullptr)
        {
            ADD_FAILURE() << "unexpected asset " << asset.path;
            continue;
        }
        if (into != &listed.sprites)
        {
            EXPECT_EQ(asset.alone, into == &listed.clips) << stem;
        }
        EXPECT_TRUE(into->insert(stem.substr(0, dot)).second) << stem << " is listed twice";
    }
    return listed;
}

// The slot machine's bundle lists, by name, both pictures of each of the nine symbols and a tone
// for every clip of its sound board (the eleven dice sums among them), each once, each clip
// preloading only itself.
TEST(PlaceholderArtTest, TheSlotBundleListsEverySymbolsPicturesAndEveryClipOnce)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    BundleDescription bundle;
    bundle.bundleName = "games/103/extra";
    ASSERT_EQ(AddSlotBundle(bundle), "");
    const auto [sprites, clips, prefabs] = ListAssets(bundle);
    EXPECT_EQ(prefabs, std::set<std::string>{"slotroot"});
    for (int32_t symbol = 0; symbol < SlotMachine::kSymbolCount; ++symbol)
    {
        EXPECT_TRUE(sprites.contains(SlotSymbolSprite(symbol))) << symbol;
        EXPECT_TRUE(sprites.contains(SlotBoardSprite(symbol))) << symbol;
    }
    // Beside the symbols' pictures the six dice faces, thirteen history values and the bonus lamp.
    EXPECT_EQ(sprites.size(), size_t(2 * SlotMachine::kSymbolCount + 6 + 13 + 1));
    const std::vector<std::string> listed = SlotSpriteNames();
    EXPECT_EQ(sprites, std::set<std::string>(listed.begin(), listed.end()));
    for (int32_t sum = 2; sum <= 12; ++sum)
        EXPECT_TRUE(clips.contains("dice_" + std::to_string(sum))) << sum;
    EXPECT_EQ(clips, std::set<std::string>(SlotClipNames().begin(), SlotClipNames().end()));
    EXPECT_EQ(clips.size(), SlotClipNames().size()) << "each clip once";
    EXPECT_FALSE(bundle.soundData.empty()) << "the tones are stored in the bundle";
}

// The banker table's face sheet: each card in the cell its holder gives the byte (queen column 0,
// jack 1, ten 2 ... two 10, ace 11, king 12, suits by row, the jokers in row 4), the back in
// (0, 4), the cells no card uses left clear.
TEST(PlaceholderArtTest, TheBankerFaceSheetHoldsEachCardInItsCell)
{
    const DrawnTexture sheet = BankerFaceSheet();
    ASSERT_EQ(sheet.width, kFaceSheetColumns * kFaceCellWidth);
    ASSERT_EQ(sheet.height, kFaceSheetRows * kFaceCellHeight);
    // The cell's texels (rows bottom first, the sheet's row 0 at the bottom) equal the art's.
    const auto cellIs = [&sheet](int32_t column, int32_t row, const DrawnTexture& art) {
        for (int32_t y = 0; y < kFaceCellHeight; ++y)
            for (int32_t x = 0; x < kFaceCellWidth; ++x)
            {
                const ColorRGBA32 a = sheet.texels[size_t(row * kFaceCellHeight + y) * size_t(sheet.width) + size_t(column * kFaceCellWidth + x)];
                const ColorRGBA32 b = art.texels[size_t(y) * size_t(kFaceCellWidth) + size_t(x)];
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a)
                    return false;
            }
        return true;
    };
    struct Case
    {
        uint8_t card;
        int32_t column, row;
    };
    for (const Case c : {Case{13, 12, 0}, Case{1, 11, 0}, Case{12, 0, 0}, Case{11, 1, 0}, Case{10, 2, 0}, Case{2, 10, 0},
                         Case{0x11, 11, 1}, Case{0x27, 5, 2}, Case{0x3D, 12, 3}, Case{79, 11, 4}, Case{78, 12, 4}})
        EXPECT_TRUE(cellIs(c.column, c.row, CardArt(c.card))) << int(c.card);
    EXPECT_FALSE(cellIs(12, 0, CardArt(12))) << "the king's cell is not the queen's";
    EXPECT_TRUE(cellIs(kCardBackColumn, kCardBackRow, CardBackArt()));
    EXPECT_TRUE(cellIs(5, 4, Canvas(kFaceCellWidth, kFaceCellHeight, ColorRGBA32(0, 0, 0, 0)))) << "no card in (5, 4)";
}

// The banker table's bundle lists the views, the card prefab, the card table and the camera, the
// views' pictures, and every clip the table plays once (the eleven rank voices among them), each
// preloading only itself.
TEST(PlaceholderArtTest, TheBankerBundleListsItsPrefabsAndEveryClipOnce)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    BundleDescription bundle;
    bundle.bundleName = "games/102/extra";
    ASSERT_EQ(AddBankerBundle(bundle), "");
    const auto [sprites, clips, prefabs] = ListAssets(bundle);
    EXPECT_EQ(prefabs, (std::set<std::string>{"card", "bankertablecards", "bankertablecamera", "bankertableviews"}));
    // Ten digits, ten for the last seconds, six chips, eleven rank labels, the history's win and
    // loss, and the bank's field frame.
    EXPECT_EQ(sprites.size(), size_t(10 + 10 + 6 + 11 + 2 + 1));
    const std::vector<std::string> listed = BankerSpriteNames();
    EXPECT_EQ(sprites, std::set<std::string>(listed.begin(), listed.end()));
    EXPECT_EQ(clips, std::set<std::string>(BankerClipNames().begin(), BankerClipNames().end()));
    EXPECT_EQ(clips.size(), BankerClipNames().size()) << "each clip once";
    for (const char* clip : {"card_deal", "countdown_tick", "table_music", "settle", "rank_voice_0", "rank_voice_10"})
        EXPECT_TRUE(clips.contains(clip)) << clip;
    EXPECT_FALSE(bundle.soundData.empty()) << "the tones are stored in the bundle";
}

// The landlord bundle lists both faces of each of the 54 cards once (the jokers among them), the
// clock digits by the names the clocks load, the table and side prefabs, a played card's prefab
// per card byte and a tone per clip the panels play; the game's row names the bundle and its
// entry scene.
TEST(PlaceholderArtTest, TheLandlordBundleListsEveryCardsFacesTheDigitsBothPrefabsAndEveryClip)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    BundleDescription bundle;
    bundle.bundleName = "games/104/extra";
    ASSERT_EQ(AddLandlordBundle(bundle), "");
    const auto [sprites, clips, prefabs] = ListAssets(bundle);
    const std::vector<uint8_t> cards = LandlordCards();
    // The two roots and a played card per card byte.
    std::set<std::string> expectedPrefabs{"landlordtable", "landlordside"};
    for (const uint8_t card : cards)
        expectedPrefabs.insert("played_card_" + std::to_string(card));
    EXPECT_EQ(prefabs, expectedPrefabs);
    ASSERT_EQ(cards.size(), size_t(54));
    EXPECT_EQ(std::set<uint8_t>(cards.begin(), cards.end()).size(), size_t(54)) << "each card once";
    for (const uint8_t card : {uint8_t(0x01), uint8_t(0x0D), uint8_t(0x31), uint8_t(0x3D), kSmallJoker, kBigJoker})
    {
        EXPECT_NE(std::find(cards.begin(), cards.end(), card), cards.end()) << int(card);
        EXPECT_TRUE(sprites.contains(LandlordLargeFace(card))) << int(card);
        EXPECT_TRUE(sprites.contains(LandlordSmallFace(card))) << int(card);
    }
    for (int32_t digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(sprites.contains(std::to_string(digit))) << digit;
    const std::vector<std::string> listed = LandlordSpriteNames();
    EXPECT_EQ(sprites, std::set<std::string>(listed.begin(), listed.end()));
    // The deal, the result's two, the card sound, the hands' two extras and the three music
    // options' tracks; in both voices the show-hand answers, the call's four values, and every
    // hand's line: the four passes, the three play marks, a single's value (2 to 16, the jokers
    // last), a pair's (2 to 14) and each kind's.
    std::set<std::string> expectedClips{"deal", "win", "lose", "card_out", "_plane", "_boom", "music_0", "music_1", "music_2"};
    for (const char* voice : {"man", "woman"})
    {
        for (const char* answer : {"_show_yes", "_show_no", "_call_0", "_call_1", "_call_2", "_call_3_0", "_call_3_1", "_call_3_2",
                                   "_pass_1", "_pass_4", "_mark_1", "_mark_3", "_straight", "_three_one", "_three_two", "_pairs",
                                   "_plane", "_planes", "_four_two", "_four_pairs", "_bomb", "_rocket"})
            expectedClips.insert(std::string(voice) + answer);
        for (const char* numbered : {"_pass_", "_mark_"})
            for (int32_t line = 2; line <= 3; ++line)
                expectedClips.insert(std::string(voice) + numbered + std::to_string(line));
        for (int32_t value = 2; value <= 16; ++value)
            expectedClips.insert(std::string(voice) + std::to_string(value));
        for (int32_t value = 2; value <= 14; ++value)
            expectedClips.insert(std::string(voice) + "_pair_" + std::to_string(value));
    }
    EXPECT_EQ(clips, expectedClips);
    EXPECT_EQ(clips.size(), LandlordClipNames().size()) << "each clip once";
    const TableContent* row = FindTableContent(kLandlordGameId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->addBundle, &AddLandlordBundle);
    EXPECT_FALSE(row->HasTableScene()) << "the entry scene is the table";
}

// Fish: every kind of the larger variant a colour of its own, facing +x inside a clear margin,
// its number drawn in white on its body; water, cannons and bullets by number and kind.
TEST(PlaceholderArtTest, EachFishKindHasItsOwnColourInsideAClearMarginWithItsNumber)
{
    std::set<uint32_t> colours;
    for (int32_t kind = 0; kind < 27; ++kind)
    {
        const ColorRGBA32 colour = FishColour(kind);
        colours.insert(uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b);
    }
    EXPECT_EQ(colours.size(), 27u);
    const DrawnTexture fish = FishArt(7, 160, 80);
    ASSERT_EQ(fish.width, 160);
    ASSERT_EQ(fish.height, 80);
    int32_t marginInk = 0;
    for (int32_t y = 0; y < fish.height; ++y)
        for (int32_t x = 0; x < fish.width; ++x)
            if ((x < kFishArtMargin || y < kFishArtMargin || x >= fish.width - kFishArtMargin || y >= fish.height - kFishArtMargin) &&
                fish.texels[size_t(y) * size_t(fish.width) + size_t(x)].a > 0)
                ++marginInk;
    EXPECT_EQ(marginInk, 0) << "the border the hit box leaves out is clear";
    EXPECT_GT(CountNear(fish, FishColour(7)), 160 * 80 / 4) << "the body";
    EXPECT_GT(CountNear(fish, ColorRGBA32(255, 255, 255, 255), 40, 20, 80, 40), 10) << "the number";
    EXPECT_GT(CountNear(fish, FishColour(7), 100, 0, 60, 80), CountNear(fish, FishColour(7), 0, 0, 30, 80))
        << "the tail on the left is thinner than the head on the right";
    EXPECT_NE(FishArt(8, 160, 80).texels, fish.texels);
    EXPECT_EQ(FishArt(3, 2, 2).width, 4 * kFishArtMargin + 16) << "never too small to draw";
    EXPECT_NE(WaterArt(1).texels, WaterArt(2).texels);
    EXPECT_EQ(CannonArt(1).height, 128);
    EXPECT_NE(CannonArt(1).texels, CannonArt(3).texels);
    EXPECT_NE(BulletArt(5).texels, BulletArt(7).texels);
}
} // namespace
} // namespace GamesContent
