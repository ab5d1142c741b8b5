#pragma once
// The hall's own bundle and its content, as the build writes them for the player:
// - the bundle folder ("Data" and "Info.plist"): the scenes "Loading" (the loading screen with the
//   scene loader on its root), "Login", "Lobby" and each demo game's stand-in scene "<id>" (its
//   name and a back button, `GameHall::UI::GameStubScene`), and the built-in resources (the engine's
//   shaders, spot cookie and font, and the hall frame's prefabs);
// - the content folder the content server offers: "content/versions.xml" and, under
//   "content/ios/", the manifest bundle and the hall's four groups, scrambled with the default key;
//   "hall/shared" holds what the lobby loads from it: the room entries "RoomEntryA" and
//   "RoomEntryB", the built-in avatars "avatar_0" to "avatar_11" and the rank medals "medal_1" to
//   "medal_3"; beside them the demo games' bundles (Content/Hall/DemoGames.h), which the manifest
//   and the version file list too.
// Each scene is written by a function of its own, so a scene's content can be replaced alone.
#include <string>
#include <vector>

struct PlayerDataDescription;
struct PlayerDataScene;
namespace GamesContent { struct TableContent; }

namespace HallContent
{
// The scenes of the build, in build order ("Loading" is the first and the one the player opens).
inline constexpr const char* kHallScenePaths[] = {"Assets/Scenes/Hall/Loading.kolvi", "Assets/Scenes/Hall/Login.kolvi",
                                                  "Assets/Scenes/Hall/Lobby.kolvi"};
// The bundles the content folder holds besides the manifest bundle, in the order the hall loads them.
inline constexpr const char* kHallContentBundles[] = {"hall/shared", "common/interface", "common/fonts", "common/base"};
// The version every bundle of the content folder is published at.
inline constexpr double kHallContentVersion = 1;

// The managers and the build's scenes; writing needs `ScopedScriptContentWriting`.
void AddHallBundleSettings(PlayerDataDescription& description);
// The build's scene paths of the rows with a table scene, in the rows' order.
std::vector<std::string> TableScenePaths(const std::vector<GamesContent::TableContent>& tables);
// Each row's built-in resources and, for a row with one, its table scene as the next further
// scene, in the order `TableScenePaths` lists them.
void AddTableScenes(PlayerDataDescription& description, const std::vector<GamesContent::TableContent>& tables);
// The assemblies the hall's scripts are in.
const std::vector<std::string>& HallAssemblies();
void AddLoadingScene(PlayerDataDescription& description);
void AddLoginScene(PlayerDataDescription& description, PlayerDataScene& scene);
void AddLobbyScene(PlayerDataDescription& description, PlayerDataScene& scene);
// The whole description but the engine's built-in shaders, cookie and font, with the hall's
// assemblies (engine, widgets, platform, game, tween kit) named last.
void AddHallBundleScenes(PlayerDataDescription& description);

// Writes a bundle folder (made when missing) in a class system of its own with the hall's
// scripts loaded: "Data" holds the built-in widget resources and what `addScenes` adds, and
// "Info.plist" the settings text given; "" on success.
std::string WriteHallPlayerBundle(const std::string& bundleFolder, void (*addScenes)(PlayerDataDescription&),
                                  const char* infoPlist);
// The hall's bundle folder: `WriteHallPlayerBundle` with `AddHallBundleScenes`.
std::string WriteHallBundle(const std::string& bundleFolder);
// Writes the content folder's version file and bundles; the caller runs the engine's class
// system, file system and script content writing with the hall's assemblies loaded. "" on success.
std::string WriteHallContent(const std::string& contentFolder);
} // namespace HallContent
