#pragma once
// The built-in default skin "GameSkin/GameSkin.guiskin" of the built-in resources: a script
// behaviour asset of the script class GUISkin (its script asset "GUISkin" beside it) whose
// twenty styles draw with the skin images "GameSkin/..." (small bordered squares drawn here)
// and the built-in font "Arial.ttf", all at the built-in resource list's identifiers.
// Writing it needs what writing script behaviours needs (the script classes, the twin bridge and
// an assembly manager naming the engine's assembly) and the default font in the same file; the
// player that reads it needs an assembly manager naming the engine's assembly too.
struct PlayerDataDescription;

void AddBuiltinGameSkin(PlayerDataDescription& description);

// The skin images' side in pixels, and how wide each one's edge is.
inline constexpr int32_t kGameSkinImageSide = 12;
inline constexpr int32_t kGameSkinImageEdge = 2;
