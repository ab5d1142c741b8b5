#pragma once
// The loading screen's prefab in the built-in resources: over the whole screen, the progress bar
// (a slider whose fill is its "Fill Area/Fill" child), the message line, the step line and the
// busy indicator, named as `GameHall::UI::Names` says so that the scene loader finds them. It
// uses the hall frame's scripts, art and font of the same file.
#include <functional>
#include <string>

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"

namespace HallContent
{
inline constexpr const char* kLoadingScreenPrefab = "Prefabs/Hall/LoadingScreen";
inline constexpr const char* kLoadingScreenLookups[] = {GameHall::UI::Names::kLoadingBar,
                                                        GameHall::UI::Names::kLoadingMessage,
                                                        GameHall::UI::Names::kLoadingStep,
                                                        GameHall::UI::Names::kLoadingIndicator};
// The bar's fill under the prefab's root, which the slider refers to.
inline constexpr const char* kLoadingFillPath = "ProgressBar/Fill Area/Fill";

// The sprites of the file the screen draws with, by the names they were written under.
struct LoadingScreenArt
{
    const char* panelSprite;
    const char* busyRingSprite;
};

// Makes the screen's root object of that name at the root of the writer's file; gives its path.
using LoadingScreenRootMaker = std::function<std::string(UiContent::UiSceneWriter& writer, const std::string& name)>;

// Writes the screen at the root of the writer's file, its root a stretched rectangle unless made
// otherwise (the loading scene's is its canvas with the scene loader); the slider's class must be
// among the file's scripts.
void AddLoadingScreenPrefab(UiContent::UiSceneWriter& writer, const LoadingScreenArt& art,
                            const LoadingScreenRootMaker& makeRoot = nullptr);
} // namespace HallContent
