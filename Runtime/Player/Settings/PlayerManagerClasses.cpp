/*
 * Registers the player's settings, input, time, quality and graphics managers with the class
 * registry and connects the scene list to the build settings.
 */
#include "Runtime/Player/Settings/PlayerManagerClasses.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"

void RegisterPlayerManagerClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PlayerSettings>(registry, &RegisterPlayerSettingsFieldRenames,
                                             &ApplyPlayerSettingsDefaultCursor);
    RegisterClassCallbacksOf<InputManager>(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
    RegisterClassCallbacksOf<BuildSettings>(registry);
    // Hands over the function and not a list, so this can run before the build settings are
    // loaded; until then the function returns null.
    SetBuildSceneListSource(&GetLoadedBuildScenePaths);
    RegisterClassCallbacksOf<QualitySettings>(registry);
    RegisterClassCallbacksOf<GraphicsSettings>(registry);
}
