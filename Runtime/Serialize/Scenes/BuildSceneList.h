#pragma once
// What the scene manager reads of the build settings: the scene paths in build order. The
// build settings' class installs the source; without one the player has no scenes.
#include <cstdint>
#include <string>
#include <vector>

using BuildSceneListSource = const std::vector<std::string>* (*)();
void SetBuildSceneListSource(BuildSceneListSource source);
// The scene paths of the loaded build settings; empty when there are none.
const std::vector<std::string>& GetBuildScenePaths();

// The first index whose path's last component without extension, or whose path without
// extension and without its first component, equals the name ignoring ASCII case; -1 when none.
int32_t GetSceneIndexByName(const std::vector<std::string>& scenes, const std::string& name);
// "level%d" of the build index.
std::string GetLevelFileName(int32_t buildIndex);
