#pragma once
// The notice board's and the prize shop's prefabs in the built-in resources, widgets only, named
// as `GameHall::UI::NoticeBoardNames` and `PrizeShopNames` say (the hall adds the behaviours when
// the popups open): the board (its body with the scrolling list content and the detail pane with
// its text and back button) and one notice row (title and picture), and the shop (the catalogue
// with its template tile, the exchange form with its picture, texts, three inputs and submit
// button, the records page with its template row, the return button, the tab bar and the
// points). They use the hall frame's panel art and font of the same file.
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
// The widget classes the prefabs need beyond the frame's and the bank's.
std::vector<const sr::ClassInfo*> PrizePrefabScripts();
// The notice row alone (title and picture) over the writer's panel sprite and font: the board
// loads it from "hall/shared"; the built-in copy is the one the frame's lint resolves.
void AddNoticeBoardRow(UiContent::UiSceneWriter& writer, const char* panelSprite);
// Writes the three prefabs at the root of the writer's file and gives their paths.
std::vector<std::string> AddPrizePrefabs(UiContent::UiSceneWriter& writer, const char* panelSprite);
} // namespace HallContent
