#pragma once
// The single-game launch's own bundle and content, as the build writes them for the player:
// - the bundle folder ("Data" and "Info.plist"): the scene "Launcher" first (a canvas with the game
//   launcher on it and its three children: the progress bar, the message line and its own message
//   box), then the game's scene, named by the game id's decimal text; the built-in resources are
//   the hall's (the engine's shaders, spot cookie and font, and the hall frame's prefabs);
// - the content folder: the hall's content (the version file, the manifest bundle and the groups)
//   and the game's main bundle "games/<id>/main", scrambled with the default key as the content
//   server offers every bundle.
#include <cstdint>
#include <string>

struct PlayerDataDescription;

namespace HallContent
{
// The game the launcher starts without arguments, whose scene and main bundle are written.
inline constexpr int32_t kLauncherGameId = 41000000;
// The build's scenes, in build order ("Launcher" is the first and the one the player opens).
inline constexpr const char* kLauncherScenePaths[] = {"Assets/Scenes/Launcher/Launcher.kolvi",
                                                      "Assets/Scenes/Launcher/41000000.kolvi"};
// The game scene's canvas, by which a run sees that the game came in.
inline constexpr const char* kLauncherGameCanvas = "GameCanvas";
// The text the game's main bundle holds under "assets/games/<id>/title.txt".
inline constexpr const char* kLauncherGameTitle = "The demo game 41000000";

// The managers, the built-in resources' hall frame and both scenes; writing needs
// `ScopedScriptContentWriting` with the hall's assemblies loaded.
void AddLauncherBundleScenes(PlayerDataDescription& description);

// Writes the bundle folder (made when missing) in a class system of its own; "" on success.
std::string WriteLauncherBundle(const std::string& bundleFolder);
// Writes the content folder: the hall's content and the game's main bundle. The caller runs the
// engine's class system, file system and script content writing with the hall's assemblies
// loaded, as for `WriteHallContent`. "" on success.
std::string WriteLauncherContent(const std::string& contentFolder);
} // namespace HallContent
