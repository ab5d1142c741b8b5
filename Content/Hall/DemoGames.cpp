/*
 * Writes the asset bundles of every game in kDemoGames and registers those games with a version
 * manager. WriteDemoGameBundles pairs the names from DemoGameBundleNames, by position, with
 * functions that fill a bundle, and WriteGameBundle puts each one on disk. The pictures are drawn
 * in code, mostly from the game's own colour, so no art files are read here. AddDemoGameVersions
 * must describe the same set of bundles, so both sides use FindTableContent to decide whether a
 * game has the extra one. Errors travel as strings, where an empty string means success.
 */
#include "Content/Hall/DemoGames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/TableContents.h"
#include "Content/Hall/HallFrameArt.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/Protocol/TableSeatService.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;
using GameHall::UI::TableItem;
using GameHall::UI::TableSeat;

constexpr int32_t kIconArtSize = 64;
constexpr int32_t kMarkerSize = 16;
constexpr int32_t kRoomArtSize = 32;
constexpr int32_t kTableArtWidth = 48;
constexpr int32_t kTableArtHeight = 32;
constexpr int32_t kAvatarArtSize = 16;
// In layout units, unlike the art sizes above, which count texels.
constexpr float kIconSize = 240;
constexpr const char* kPanelSpriteName = "DemoPanel";

// Placed centred and written inactive: shown only once the behaviour puts a sprite on it.
std::function<void(Kolvi::GameObject&)> HiddenAt(CentredRect rect)
{
    // The rectangle is captured by copy because the returned function runs after this parameter is
    // gone.
    return [rect](Kolvi::GameObject& object) {
        PlaceCentred(object, rect);
        object.SetActive(false);
    };
}

// The game's colour scaled towards black (below 1) or white (above 1).
ColorRGBA32 Shade(const DemoGame& game, float factor, uint8_t alpha = 255)
{
    // With a channel of 200, factor 0.45 gives 90, and factor 1.2 gives 200 + 55 * 0.2 = 211. The
    // clamp matters for factors above 2 or below 0, where the result would not fit in a byte.
    const auto channel = [factor](uint8_t value) {
        const float scaled = factor <= 1 ? float(value) * factor : float(value) + (255 - float(value)) * (factor - 1);
        return uint8_t(std::clamp(std::lround(scaled), 0L, 255L));
    };
    // Alpha is passed through as given; the factor never touches it.
    return ColorRGBA32(channel(game.red), channel(game.green), channel(game.blue), alpha);
}

// A texture whose texel at (x, y) the function gives.
DrawnTexture Drawn(int32_t width, int32_t height, const std::function<ColorRGBA32(int32_t, int32_t)>& texel)
{
    DrawnTexture drawn{width, height, {}};
    drawn.texels.reserve(size_t(width) * size_t(height));
    // Rows are the outer loop, so texel (x, y) ends up at index y * width + x.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            drawn.texels.push_back(texel(x, y));
    return drawn;
}

// The game's colour lit from the top left, with a darker rim: the icon's and the rooms' art.
DrawnTexture GameArt(const DemoGame& game, int32_t width, int32_t height)
{
    return Drawn(width, height, [&](int32_t x, int32_t y) {
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
            return Shade(game, 0.45f);
        // Runs from nearly +1 at the left end of the last row to nearly -1 at the opposite corner.
        // In a 64 by 64 picture, (2, 61) gives 59/64 = 0.92 and so a factor of 1.32, while (61, 2)
        // gives 0.68.
        const float light = float(y) / float(height) - float(x) / float(width);
        return Shade(game, 1.0f + 0.35f * light);
    });
}

// A disc of that colour, transparent around it.
DrawnTexture Disc(int32_t size, ColorRGBA32 colour)
{
    return Drawn(size, size, [&](int32_t x, int32_t y) {
        const float centre = float(size) * 0.5f;
        // Distance in texels from this texel's centre to the disc's edge, positive inside. Clamped
        // to 0..1 below, it fades the edge over one texel: at size 16, texel (0, 8) is 0.48
        // inside, so an alpha of 255 becomes 123.
        const float inside = centre - std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
        // Only the alpha changes, so even the fully transparent texels keep the disc's colour.
        ColorRGBA32 texel = colour;
        texel.a = uint8_t(std::lround(float(colour.a) * std::clamp(inside, 0.0f, 1.0f)));
        return texel;
    });
}

std::string IconPrefabName(const DemoGame& game)
{
    return Names::kCarouselContainer + std::to_string(game.id);
}

// The main bundle: the carousel's icon and its art.
void AddIconPrefab(UiSceneWriter& writer, const DemoGame& game)
{
    const std::string art = IconPrefabName(game) + "_art";
    const std::string marker = IconPrefabName(game) + "_ready";
    writer.AddSprite(art, GameArt(game, kIconArtSize, kIconArtSize));
    writer.AddSprite(marker, Disc(kMarkerSize, ColorRGBA32(90, 220, 110, 255)));
    writer.AddSprite(kPanelSpriteName, PanelTexture(), Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    writer.AddFont();
    // The returned string is the parent argument of later calls, so a parent has to be added
    // before its children.
    const std::string root =
        writer.AddGameObject(IconPrefabName(game), "", kRect, {}, Centred({0, 0, kIconSize, kIconSize}));
    const std::string images = writer.AddGameObject(Names::kIconImageGroup, root, kRect, {}, &Stretch);
    writer.AddGameObject("Frame", images, kWidget, {SpriteImage(kPanelSpriteName, true)}, &Stretch);
    writer.AddGameObject("Art", images, kWidget, {SpriteImage(art)}, Centred({0, 16, 200, 176}));
    writer.AddGameObject("Name", root, kWidget, {TextOf(game.name, 30)}, Centred({0, -96, 220, 40}));
    writer.AddGameObject(Names::kIconReadyMarker, root, kWidget, {SpriteImage(marker)}, Centred({96, 96, 36, 36}));
    // The bar is a child of the root, and the percent label is then added under the bar, stretched
    // over it.
    const std::string progress = writer.AddGameObject(LastPart(Names::kIconProgress), root, kWidget,
                                                      {SpriteImage(kPanelSpriteName, true), Behave<ui::Slider>()},
                                                      Centred({0, -60, 200, 28}));
    writer.AddGameObject(LastPart(Names::kIconPercentLabel), progress, kWidget, {TextOf("", 22)}, &Stretch);
    // The panel sprite is used by the frame and the progress bar but is not among the listed
    // names.
    writer.ListInBundle({IconPrefabName(game)}, {art, marker});
}

// The rooms' bundle: the room entry's four sprites in the game's colour.
void AddRoomArt(UiSceneWriter& writer, const DemoGame& game)
{
    std::vector<std::string> sprites;
    // Read with the same index as kArtSuffixes, so there must be a shade for every suffix, in the
    // same order.
    const float shades[] = {1.0f, 0.8f, 0.8f, 1.3f};
    for (size_t i = 0; i < std::size(GameHall::UI::RoomEntryView::kArtSuffixes); ++i)
    {
        sprites.push_back(std::to_string(game.id) + GameHall::UI::RoomEntryView::kArtSuffixes[i]);
        const float shade = shades[i];
        writer.AddSprite(sprites.back(), Drawn(kRoomArtSize, kRoomArtSize, [&](int32_t, int32_t y) {
                             // A vertical gradient around the sprite's shade: the multiplier goes
                             // from 0.8 in row 0 to about 1.19 in row 31, so a shade of 1.3 spans
                             // roughly 1.04 to 1.54.
                             return Shade(game, shade * (0.8f + 0.4f * float(y) / float(kRoomArtSize)));
                         }));
    }
    writer.ListInBundle({}, sprites);
}

// The tables' bundle: the item prefab with a seat a chair in a ring round the table picture,
// each seat's hit area, highlight, avatar, own-seat marker and number (the table's own marker
// is left out: the item only ever puts a sprite on it).
void AddTableItemPrefab(UiSceneWriter& writer, const DemoGame& game)
{
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &TableItem::Class(), &TableSeat::Class()});
    // The first three positions are used by index further down, so the avatars must be appended
    // after them.
    std::vector<std::string> sprites = {TableItem::TablePictureName(game.id), TableItem::OwnMarkerName(game.id),
                                        TableItem::HighlightName(game.id)};
    writer.AddSprite(sprites[0], GameArt(game, kTableArtWidth, kTableArtHeight));
    writer.AddSprite(sprites[1], Disc(kMarkerSize, ColorRGBA32(255, 214, 90, 255)));
    writer.AddSprite(sprites[2], Disc(kMarkerSize, ColorRGBA32(255, 255, 255, 110)));
    const int32_t seats = DemoTableSeats(game);
    // Two avatars for each seat, one for each value of male: a table with 4 seats gets 8 avatars
    // and a list of 11 sprites.
    for (int32_t seat = 0; seat < seats; ++seat)
        for (const bool male : {true, false})
        {
            sprites.push_back(TableItem::AvatarName(male, seat, game.id));
            writer.AddSprite(sprites.back(), Disc(kAvatarArtSize, male ? ColorRGBA32(90, 150, 230, 255)
                                                                       : ColorRGBA32(230, 110, 170, 255)));
        }
    writer.AddFont();
    const std::string prefab = Names::kTableItemPrefabPrefix + std::to_string(game.id);
    // Must give the same path as the prefab name plus the "Seat" object name used when the seats
    // are added below, since references are looked up by it.
    const auto seatPath = [prefab](int32_t seat) { return prefab + "/Seat" + std::to_string(seat); };
    const std::string root = writer.AddGameObject(
        prefab, "", kRect,
        {Behave<TableItem>(nullptr,
                           [prefab, seats, seatPath](TableItem& item, UiWriting& writing) {
                               // These lookups name objects that are only added further down, so
                               // they sit in a callback instead of running here.
                               UiWriting::StoreReference(item, "tableNumberText",
                                                         writing.BehaviourOf<ui::Text>(prefab + "/Number"));
                               UiWriting::StoreReference(item, "tablePicture",
                                                         writing.BehaviourOf<ui::Image>(prefab + "/Picture"));
                               // Position in this array equals the seatIndex stored on the seat,
                               // both counting from 0.
                               const sr::Ref<TableItem::Seats> list = TableItem::Seats::New(uintptr_t(seats));
                               for (int32_t seat = 0; seat < seats; ++seat)
                               {
                                   const sr::Ref<sr::Object> behaviour = writing.BehaviourOf<TableSeat>(seatPath(seat));
                                   (*list)[uintptr_t(seat)] = sr::Ref<TableSeat>(static_cast<TableSeat*>(behaviour.Get()));
                               }
                               UiWriting::StoreReference(item, "seats", list);
                           })},
        Centred({0, 0, 300, 300}));
    writer.AddGameObject("Picture", root, kWidget, {SpriteImage(sprites[0])}, Centred({0, 0, 150, 100}));
    writer.AddGameObject("Number", root, kWidget, {TextOf("", 28)}, Centred({0, 0, 80, 40}));
    for (int32_t seat = 0; seat < seats; ++seat)
    {
        // One seat stands below the table; a ring of them goes round it from the bottom.
        const float turn = seats == 1 ? 0 : 6.2831853f * float(seat) / float(seats);
        // With 4 seats the positions are (0, -115), (115, 0), (0, 115) and (-115, 0), so seat
        // numbers run from the bottom to the right, then the top, then the left.
        const float x = seats == 1 ? 0 : 115 * std::sin(turn);
        const float y = seats == 1 ? -95 : -115 * std::cos(turn);
        const std::string path = seatPath(seat);
        const std::string seatObject = writer.AddGameObject(
            "Seat" + std::to_string(seat), root, kRect,
            {Behave<TableSeat>([seat](TableSeat& behaviour, UiWriting&) { UiWriting::StoreValue(behaviour, "seatIndex", seat); },
                               [path](TableSeat& behaviour, UiWriting& writing) {
                                   // The paths here repeat the names of the objects added under
                                   // this seat below; renaming one of those means changing its
                                   // path too.
                                   UiWriting::StoreReference(behaviour, "avatar", writing.BehaviourOf<ui::Image>(path + "/Hit/Avatar"));
                                   UiWriting::StoreReference(behaviour, "ownSeatMarker", writing.BehaviourOf<ui::Image>(path + "/Hit/Own"));
                                   UiWriting::StoreReference(behaviour, "highlight", writing.BehaviourOf<ui::Image>(path + "/Hit/Highlight"));
                                   UiWriting::StoreReference(behaviour, "seatNumberText", writing.BehaviourOf<ui::Text>(path + "/Hit/Number"));
                                   // The hit area refers to the game object itself and not to a
                                   // behaviour on it, so it comes from the object table and is
                                   // stored with its instance ID.
                                   Kolvi::GameObject* hit = writing.objects.at(path + "/Hit");
                                   UiWriting::StoreReference(behaviour, "hitArea",
                                                             UiSceneWriter::ReferenceTo<KolviEngine::GameObject>(hit->GetInstanceID(), hit));
                               })},
            Centred({x, y, 56, 56}));
        const std::string hit = writer.AddGameObject("Hit", seatObject, kWidget, {ColouredImage(0.2f, 0.22f, 0.3f)}, &Stretch);
        writer.AddGameObject("Highlight", hit, kWidget, {SpriteImage(sprites[2])}, HiddenAt({0, 0, 56, 56}));
        writer.AddGameObject("Avatar", hit, kWidget, {ColouredImage(1, 1, 1)}, HiddenAt({0, 0, 40, 40}));
        writer.AddGameObject("Own", hit, kWidget, {ColouredImage(1, 0.85f, 0.3f)}, HiddenAt({20, 20, 14, 14}));
        writer.AddGameObject("Number", hit, kWidget, {TextOf("", 18)}, Centred({0, -34, 56, 22}));
    }
    // The list also holds the own marker and the avatars, which no object in the prefab refers to.
    writer.ListInBundle({prefab}, sprites);
}

// Returns an empty string on success. The fill function may be null, in which case the bundle
// holds just its readme text.
std::string WriteGameBundle(const std::filesystem::path& platformFolder, const std::string& name,
                            const std::function<void(BundleDescription&)>& fill)
{
    BundleDescription bundle;
    bundle.bundleName = name;
    bundle.scrambleKey = GameCore::BundleScrambler::kDefaultKey;
    bundle.texts = {{"assets/" + name + "/readme.txt", "The demo game's bundle " + name}};
    if (fill)
        fill(bundle);
    // The parent of the full path is created, not just the platform folder, so a name may contain
    // subfolders. Folders that already exist are not an error.
    const std::filesystem::path path = platformFolder / name;
    std::error_code failed;
    std::filesystem::create_directories(path.parent_path(), failed);
    if (failed)
        return "cannot make " + path.parent_path().string() + ": " + failed.message();
    return WriteBundle(bundle, path.string());
}
} // namespace

int32_t DemoTableSeats(const DemoGame& game)
{
    // One particular chair count stands for a table with a single seat; any other count is used as
    // it is.
    return game.chairs == GameHall::TableSeatService::kOneTableChairs ? 1 : game.chairs;
}

std::vector<std::string> DemoGameBundleNames(const DemoGame& game)
{
    using GameCore::BundlePaths;
    // WriteDemoGameBundles picks contents by position in this list, so the order here and in its
    // array must change together.
    std::vector<std::string> names = {BundlePaths::GetBundlePathA(game.id), BundlePaths::GetBundlePath(game.id),
                                      BundlePaths::GetBundlePathB(game.id), BundlePaths::GetBundlePathC(game.id)};
    if (GamesContent::FindTableContent(game.id))
        names.push_back(BundlePaths::GetBundleName(game.id, 0));
    return names;
}

// Stops at the first failure and returns its message; bundles written before that stay on disk.
std::string WriteDemoGameBundles(const std::string& platformFolder)
{
    const std::filesystem::path folder(platformFolder);
    for (const DemoGame& game : kDemoGames)
    {
        const std::vector<std::string> names = DemoGameBundleNames(game);
        std::string tableError;
        // Null for a game without table content. The last function below dereferences it, which
        // holds because DemoGameBundleNames adds a fifth name on the same test.
        const GamesContent::TableContent* table = GamesContent::FindTableContent(game.id);
        const std::function<void(BundleDescription&)> contents[] = {
            [&game](BundleDescription& bundle) {
                UiSceneWriter writer(bundle);
                writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &ui::Slider::Class()});
                AddIconPrefab(writer, game);
            },
            [&game](BundleDescription& bundle) {
                UiSceneWriter writer(bundle);
                AddRoomArt(writer, game);
            },
            [&game](BundleDescription& bundle) {
                UiSceneWriter writer(bundle);
                AddTableItemPrefab(writer, game);
            },
            nullptr,
            [table, &tableError](BundleDescription& bundle) { tableError = table->addBundle(bundle); }};
        // Bounded by the names and not by the functions, so a game with four names never reaches
        // the table function.
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (std::string error = WriteGameBundle(folder, names[i], contents[i]); !error.empty())
                return error;
            // The fill function returns nothing, so its error comes back through tableError and is
            // checked after the write. By then the bundle file has already been written.
            if (!tableError.empty())
                return names[i] + ": " + tableError;
        }
    }
    return "";
}

std::string DemoGameScenePath(const DemoGame& game)
{
    return "Assets/Scenes/Games/" + std::to_string(game.id) + ".kolvi";
}

std::string TableScenePath(const GamesContent::TableContent& table)
{
    return std::string("Assets/Scenes/Games/") + table.tableScene + ".kolvi";
}

// Appends to the manager's games without clearing them, so a second call would list each game
// twice.
void AddDemoGameVersions(GameCore::VersionManager& versions, double version)
{
    for (const DemoGame& game : kDemoGames)
    {
        auto entry = std::make_shared<GameCore::GameVersionEntry>();
        entry->GameId = game.id;
        entry->Enabled = true;
        for (size_t i = 0; i < entry->Bundles.size(); ++i)
        {
            // Position i becomes the kind i places after GameMain, so this relies on the enum
            // keeping the per-game kinds consecutive and in the order of Bundles.
            entry->Bundles[i]->Kind = static_cast<GameCore::BundleKind>(static_cast<size_t>(GameCore::BundleKind::GameMain) + i);
            entry->Bundles[i]->Version = version;
        }
        if (GamesContent::FindTableContent(game.id))
        {
            auto extra = std::make_shared<GameCore::GameSubBundleEntry>();
            extra->Kind = GameCore::BundleKind::GameExtra;
            extra->Version = version;
            // The same id and index 0 as in DemoGameBundleNames, so the entry refers to the bundle
            // written there.
            extra->SetName(game.id, 0);
            entry->SubBundles.push_back(std::move(extra));
        }
        versions.Games.push_back(std::move(entry));
    }
}
} // namespace HallContent
