#pragma once
// The bank dialog's and the standalone gold exchange's prefabs in the built-in resources, their
// children named as `GameHall::UI::Names` (`BankPanelNames.h`) says so that `BankPanel` and
// `GoldExchangePanel` find them: the dialog's body with its close button, the tab bar of four and
// the four pages (the overview's two balances, the transfer page's mode toggles, inputs and
// recipient line, the access page's three toggles and three boxes, the exchange page with its
// result box, hidden at first), and the exchange's body with both balances, the gold and points
// icons that swap, the amount and its three buttons. The coin, the gem and the check mark are
// drawn here; the panel and blocker art, the font and the scripts are the hall frame's of the
// same file.
#include <string>

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"

namespace HallContent
{
// The sprites of the hall frame the two prefabs draw with, by the names they were written under.
struct BankPrefabArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// The widget classes the prefabs' behaviours use beyond the hall frame's.
std::vector<const sr::ClassInfo*> BankPrefabScripts();
// The gem sprite (the check is the form widgets'); written before the prefabs, among the file's assets.
void AddBankArt(UiContent::UiSceneWriter& writer);
// Both prefabs at the root of the writer's file.
void AddBankPrefabs(UiContent::UiSceneWriter& writer, const BankPrefabArt& art);
} // namespace HallContent
