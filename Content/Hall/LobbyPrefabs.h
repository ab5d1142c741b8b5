#pragma once
// The lobby's prefabs in the built-in resources: the lobby itself (backgrounds, the home
// decoration's four buttons, the content with the notice store's place, the return button, the
// two bars of six buttons, the user badge and the four views' places, and the popup host over
// everything), the notice list popup (its body with the scrolling list, the detail, the back and
// close buttons and the link group) and one notice row. Children are named as
// `GameHall::UI::Names` says, so the lobby's behaviours find them; the behaviours themselves are
// added by the lobby when it runs. They use the hall frame's scripts, art and font of the same
// file (the scroll view's class among the scripts).
#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
// The sprites of the file the lobby draws with, by the names they were written under.
struct LobbyArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// The prefabs' paths, in the order they are written.
inline constexpr const char* kLobbyPrefabPaths[] = {"Prefabs/Hall/Lobby", "Prefabs/Hall/Lobby/NoticeList",
                                                    "Prefabs/Hall/Lobby/NoticeRow"};

void AddLobbyPrefabs(UiContent::UiSceneWriter& writer, const LobbyArt& art);
} // namespace HallContent
