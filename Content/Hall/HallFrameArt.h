#pragma once
// The hall frame's art, drawn in code: the dialog panel (a 9-slice rounded rectangle with a gold
// rim), the busy ring (white, its opacity rising around the circle so a turn shows) and the
// blocker behind a tip (black at half opacity).
#include <cstdint>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
inline constexpr int32_t kPanelTextureSize = 48;
// The panel's corners, left, bottom, right and top, in pixels: they stay unscaled when sliced.
inline constexpr float kPanelBorder = 16;
inline constexpr int32_t kBusyRingSize = 64;
inline constexpr int32_t kBlockerTextureSize = 4;
// The hall's gold coin, shown wherever gold is: a darker rim and a raised centre.
inline constexpr int32_t kCoinTextureSize = 48;
inline constexpr const char* kCoinSprite = "HallCoin";

UiContent::DrawnTexture PanelTexture();
UiContent::DrawnTexture BusyRingTexture();
UiContent::DrawnTexture BlockerTexture();
UiContent::DrawnTexture CoinTexture();
} // namespace HallContent
