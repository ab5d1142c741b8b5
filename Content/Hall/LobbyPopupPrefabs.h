#pragma once
// The lobby's download, sound, rank and logout popups and the download panel's row, as widget
// prefabs in the built-in resources, named as `GameHall::UI::Names` says so that the panels (added
// to an instance by the popup host) find their children. They use the hall frame's scripts, panel
// sprite and font of the same file. The rank medals' art is drawn here for the hall's shared bundle.
#include <array>
#include <span>

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"

namespace HallContent
{
namespace LobbyNames = GameHall::UI::Names;

inline constexpr const char* kLobbyPopupPrefabs[] = {LobbyNames::kGameDownloadPanelPrefab, LobbyNames::kGameDownloadRowPrefab,
                                                     LobbyNames::kSoundPanelPrefab, LobbyNames::kRankPanelPrefab,
                                                     LobbyNames::kLogoutPanelPrefab};
inline constexpr const char* kDownloadPanelLookups[] = {LobbyNames::kDownloadBody, LobbyNames::kDownloadConfirmButton,
                                                        LobbyNames::kDownloadCloseButton, LobbyNames::kDownloadRows};
inline constexpr const char* kDownloadRowLookups[] = {LobbyNames::kRowName, LobbyNames::kRowSelectArea, LobbyNames::kRowToggle,
                                                      LobbyNames::kRowDownloadArea, LobbyNames::kRowDownloadButton,
                                                      LobbyNames::kRowProgress, LobbyNames::kRowQueuedMark};
inline constexpr const char* kSoundPanelLookups[] = {
    LobbyNames::kSoundMusicSlider, LobbyNames::kSoundEffectSlider, LobbyNames::kSoundMusicChoice,
    LobbyNames::kSoundMusicOff, LobbyNames::kSoundEffectOff, LobbyNames::kSoundCloseButton,
    "Frame/MusicChoice/music_1/On", "Frame/MusicChoice/music_2/On", "Frame/MusicChoice/music_3/Off"};
inline constexpr const char* kRankPanelLookups[] = {
    LobbyNames::kRankWindow, LobbyNames::kRankCloseButton, LobbyNames::kRankMyRow, LobbyNames::kRankList,
    LobbyNames::kRankTemplateRow, "Window/List/Row/Medal", "Window/MyRow/Avatar", "Window/MyRow/Place"};
inline constexpr const char* kLogoutPanelLookups[] = {LobbyNames::kLogoutNickname, LobbyNames::kLogoutAvatar,
                                                      LobbyNames::kLogoutCloseButton, LobbyNames::kLogoutConfirmButton};
inline constexpr LobbyNames::PrefabLookups kLobbyPopupLookups[] = {
    {LobbyNames::kGameDownloadPanelPrefab, kDownloadPanelLookups},
    {LobbyNames::kGameDownloadRowPrefab, kDownloadRowLookups},
    {LobbyNames::kSoundPanelPrefab, kSoundPanelLookups},
    {LobbyNames::kRankPanelPrefab, kRankPanelLookups},
    {LobbyNames::kLogoutPanelPrefab, kLogoutPanelLookups},
};

// The sprites of the file the popups draw with, by the names they were written under.
struct LobbyPopupArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// Writes the five prefabs at the root of the writer's file; the slider's and the toggle's classes
// must be among its scripts.
void AddLobbyPopupPrefabs(UiContent::UiSceneWriter& writer, const LobbyPopupArt& art);

inline constexpr int32_t kMedalTextureSize = 48;
// The medal of the place (1 gold, 2 silver, 3 bronze): a rimmed disc, for "medal_1" to "medal_3".
UiContent::DrawnTexture MedalTexture(int32_t place);
} // namespace HallContent
