#pragma once
// The lobby's private table popup (slot 21) as a widget prefab in the built-in resources: a
// blocker and the three views the panel switches between. The choice view holds its four
// buttons; the join view its close button, the six code slots (each a frame with its digit text,
// written hidden) and the pad of the ten digit keys with backspace and confirm; the create view
// its two close buttons, the two step buttons around the key field (not interactable), the
// balance and cost texts and the confirm button. Join and create are written hidden. Named as
// `GameHall::UI::Names` says; it uses the hall frame's scripts (the input field among them),
// panel and blocker art and font.
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"

namespace HallContent
{
namespace PrivateTableNames = GameHall::UI::Names;

inline constexpr const char* kPrivateTablePrefab = PrivateTableNames::kPrivateTablePrefab;
inline constexpr const char* kPrivateTableLookups[] = {
    PrivateTableNames::kPrivateTableChoiceView, PrivateTableNames::kPrivateTableJoinView,
    PrivateTableNames::kPrivateTableCreateView, PrivateTableNames::kPrivateTableCodeSlots, "Join/Slots/0/Digit",
    "Join/Slots/5/Digit", PrivateTableNames::kPrivateTableKeyPad, "Join/Pad/0", "Join/Pad/9",
    PrivateTableNames::kPrivateTableBackspaceKey, PrivateTableNames::kPrivateTableSubmitKey,
    PrivateTableNames::kPrivateTableJoinCloseButton, PrivateTableNames::kPrivateTableKeyField,
    PrivateTableNames::kPrivateTableBalanceText, PrivateTableNames::kPrivateTableCostText,
    PrivateTableNames::kPrivateTableNextKeyButton, PrivateTableNames::kPrivateTablePreviousKeyButton,
    PrivateTableNames::kPrivateTableCreateButton, PrivateTableNames::kPrivateTableCreateCloseButtons[0],
    PrivateTableNames::kPrivateTableCreateCloseButtons[1], PrivateTableNames::kPrivateTableChoiceButtons[0],
    PrivateTableNames::kPrivateTableChoiceButtons[1], PrivateTableNames::kPrivateTableChoiceButtons[2],
    PrivateTableNames::kPrivateTableChoiceButtons[3]};

// The sprites of the file the popup draws with, by the names they were written under.
struct PrivateTableArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// Writes the prefab at the root of the writer's file.
void AddPrivateTablePrefab(UiContent::UiSceneWriter& writer, const PrivateTableArt& art);
} // namespace HallContent
