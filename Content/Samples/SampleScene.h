#pragma once
// The sample set's scene: a camera, an overlay canvas with a drag joystick (range 100) at its
// centre and an event system with the standalone input module; a thrust cone at the origin
// looking along +z with a free body in front of it; a 10 x 10 square route of four waypoints
// with a progress tracker on a runner. The caller adds its own behaviours to the body and the
// runner (what steers them), after the sample ones.
#include <cstdint>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Content/PlayerDataFolder.h"

inline constexpr const char* kSampleJoystickName = "Joystick";
inline constexpr const char* kSampleNozzleName = "Nozzle";
inline constexpr const char* kSampleBodyName = "Crate";
inline constexpr const char* kSampleRouteName = "Route";
inline constexpr const char* kSampleRunnerName = "Runner";
inline constexpr float kSampleRouteSide = 10.0f;
// Where the body starts: on the cone's axis, half its length out.
inline constexpr float kSampleBodyDistance = 5.0f;

struct SampleSceneExtras
{
    std::vector<const sr::ClassInfo*> scripts;
    std::vector<UiContent::UiBehaviour> bodyBehaviours;
    std::vector<UiContent::UiBehaviour> runnerBehaviours;
};

// Adds the scene to the first scene of the description at local identifiers from the one given
// (it uses fewer than 100). Writing it needs `ScopedScriptContentWriting`.
void AddSampleScene(PlayerDataDescription& description, int64_t firstLocalIdentifier, const SampleSceneExtras& extras);
