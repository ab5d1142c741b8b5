/*
 * Writes two room entry prefabs by running one builder over a table of layouts. The table holds
 * just what differs, the wing and badge rectangles; banner and placeholder are the same for both.
 * The builder nests pieces through the paths that the writer returns, ending with the badge, whose
 * hit area is the parent of the highlight and both texts.
 */
#include "Content/Hall/RoomPrefabs.h"

#include <string>

#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
using namespace UiContent;

// Where one prefab's pieces lie: a board room's entry (B) has narrower wings and a wider badge.
struct RoomEntryLayout
{
    const char* prefab;
    // The right wing's rectangle; the left one is its mirror image.
    CentredRect wing;
    CentredRect badge;
};

// Tied by index to kRoomEntryPrefabs, so the entries must keep that array's order.
constexpr RoomEntryLayout kRoomEntryLayouts[] = {
    {kRoomEntryPrefabs[0], {560, 20, 240, 520}, {0, -230, 460, 180}},
    {kRoomEntryPrefabs[1], {600, 20, 180, 460}, {0, -230, 560, 180}},
};

void AddRoomEntry(UiSceneWriter& writer, const RoomEntryLayout& layout, const char* panelSprite)
{
    const std::string root = writer.AddGameObject(LastPart(layout.prefab), "", kRect, {}, &Stretch);
    const std::string banner =
        writer.AddGameObject(RoomNames::kRoomEntryBanner, root, kRect, {}, Centred({0, 150, 1440, 300}));
    // Two halves of 720 centred at -360 and 360 meet at the middle and fill the banner's 1440
    // without a gap.
    writer.AddGameObject("Left", banner, kWidget, {ColouredImage(0.55f, 0.25f, 0.15f)}, Centred({-360, 0, 720, 300}));
    writer.AddGameObject("Right", banner, kWidget, {ColouredImage(0.6f, 0.3f, 0.18f)}, Centred({360, 0, 720, 300}));
    // Multiplying x by the sign mirrors the wing: the first layout gives centres at -560 and 560.
    const float sides[] = {-1, 1};
    const char* wings[] = {RoomNames::kRoomEntryLeftWing, RoomNames::kRoomEntryRightWing};
    for (int side = 0; side < 2; ++side)
    {
        const CentredRect at = {sides[side] * layout.wing.x, layout.wing.y, layout.wing.width, layout.wing.height};
        const std::string wing = writer.AddGameObject(wings[side], root, kRect, {}, Centred(at));
        writer.AddGameObject(RoomNames::kRoomEntryWingImage, wing, kWidget, {ColouredImage(0.35f, 0.2f, 0.45f)},
                             &Stretch);
    }
    const std::string placeholder = writer.AddGameObject(RoomNames::kRoomEntryPlaceholder, root, kRect, {},
                                                         Centred({0, 60, 900, 420}));
    writer.AddGameObject("Picture", placeholder, kWidget, {ColouredImage(0.25f, 0.28f, 0.35f)}, &Stretch);
    const std::string badge = writer.AddGameObject(RoomNames::kRoomEntryBadge, root, kRect, {}, Centred(layout.badge));
    const std::string hit = writer.AddGameObject(RoomNames::kRoomEntryHitArea, badge, kWidget,
                                                 {SpriteImage(panelSprite, true)}, &Stretch);
    // Half transparent and written before the texts, so that it tints the panel without covering
    // name or amount.
    writer.AddGameObject(RoomNames::kRoomEntryHighlight, hit, kWidget,
                         {SpriteImage(panelSprite, true, ScriptColor(1, 0.95f, 0.6f, 0.5f))}, &Stretch);
    // Width follows the badge with 20 free on each side: 420 for a badge of 460, 520 for one of
    // 560. The name spans y 7 to 63 and the amount below it -59 to -11, so the lines stay apart.
    writer.AddGameObject(RoomNames::kRoomEntryName, hit, kWidget, {TextOf("", 34)},
                         Centred({0, 35, layout.badge.width - 40, 56}));
    writer.AddGameObject(RoomNames::kRoomEntryAmount, hit, kWidget, {TextOf("", 28, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({0, -35, layout.badge.width - 40, 48}));
}
} // namespace

void AddRoomEntryPrefabs(UiSceneWriter& writer, const char* panelSprite)
{
    for (const RoomEntryLayout& layout : kRoomEntryLayouts)
        AddRoomEntry(writer, layout, panelSprite);
}
} // namespace HallContent
