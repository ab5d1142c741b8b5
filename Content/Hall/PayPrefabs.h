#pragma once
// The payment dialog's prefabs in the built-in resources: the dialog (its body with the gold
// line, the five channel buttons, the product page with the shop's row parent, the point-card
// page, the notice and the back button) and the coin shop's two row prefabs (amount, price and
// buy button; the first, for coin packages, with the coin icon, the second with the currency
// icon). Widgets only, named as `GameHall::UI::Names` says: the hall adds its behaviours when
// the dialog opens. The coin and currency icons are drawn here; the panel art and font are the
// hall frame's of the same file.
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
inline constexpr int32_t kPayIconSize = 48;
inline constexpr const char* kCurrencySprite = "HallCurrency";

// A green note with a light band and a round seal.
UiContent::DrawnTexture CurrencyTexture();

// The currency icon, added to the writer's sprites (the coin is the frame's).
void AddPayArt(UiContent::UiSceneWriter& writer);
// Writes the three prefabs at the root of the writer's file and gives their paths; the image,
// text and button classes must be among its scripts.
std::vector<std::string> AddPayPrefabs(UiContent::UiSceneWriter& writer, const char* panelSprite);
} // namespace HallContent
