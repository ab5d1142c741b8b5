#pragma once
// The lobby's two room entry prefabs as widget prefabs written in code: "RoomEntryA" (rooms of most
// chair counts) and "RoomEntryB" (3, 4 and 6 chairs). Both carry the children the room entry views
// bind (a banner of two images, two wings each with its image, a placeholder and the badge whose
// hit area holds the highlight, the amount and the name); the sprites come from the game's first
// bundle at run time, so the images are written with flat colours that show until then.
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"

namespace HallContent
{
namespace RoomNames = GameHall::UI::Names;

// Their built-in paths; the last part is the name the room view asks for.
inline constexpr const char* kRoomEntryPrefabs[] = {"Prefabs/Hall/Lobby/RoomEntryA", "Prefabs/Hall/Lobby/RoomEntryB"};
inline constexpr const char* kRoomEntryLookups[] = {
    RoomNames::kRoomEntryBanner, "LeftWing/Image", "RightWing/Image", RoomNames::kRoomEntryPlaceholder,
    RoomNames::kRoomEntryBadge, "Badge/HitArea", "Badge/HitArea/Highlight", "Badge/HitArea/Amount",
    "Badge/HitArea/Name"};
inline constexpr RoomNames::PrefabLookups kRoomEntryPrefabLookups[] = {
    {kRoomEntryPrefabs[0], kRoomEntryLookups},
    {kRoomEntryPrefabs[1], kRoomEntryLookups},
};

// Writes both prefabs at the root of the writer's file with its panel sprite and font.
void AddRoomEntryPrefabs(UiContent::UiSceneWriter& writer, const char* panelSprite);
} // namespace HallContent
