#pragma once
// The notice board's prefab and row prefab and the children its behaviours look up (the content
// writer builds them by these names, the row in the built-in resources and in "hall/shared"; the
// player's lint resolves the lookups).
#include "Game/Hall/UI/HallUiNames.h"

namespace GameHall::UI
{
namespace NoticeBoardNames
{
inline constexpr const char* kPrefab = "Prefabs/Hall/Lobby/Notice";
inline constexpr const char* kRowPrefab = "Prefabs/Hall/Lobby/NoticeBoardRow";
// The row's name in "hall/shared", where the board loads it from.
inline constexpr const char* kRowName = "NoticeBoardRow";
inline constexpr const char* kBody = "Body";
inline constexpr const char* kListContent = "Content";
inline constexpr const char* kDetailPane = "Detail";
inline constexpr const char* kDetailText = "Text";
inline constexpr const char* kBackButton = "BackButton";
// Under the body: hides the board, the lobby's way back from it.
inline constexpr const char* kCloseButton = "CloseButton";
inline constexpr const char* kRowTitle = "Title";
inline constexpr const char* kRowPicture = "Picture";
inline constexpr const char* kLookups[] = {kBody, "Body/Content", "Body/Detail", "Body/Detail/Text",
                                           "Body/Detail/BackButton", "Body/CloseButton"};
inline constexpr const char* kRowLookups[] = {kRowTitle, kRowPicture};
inline constexpr Names::PrefabLookups kPrefabLookups[] = {{kPrefab, kLookups}, {kRowPrefab, kRowLookups}};
} // namespace NoticeBoardNames
} // namespace GameHall::UI
