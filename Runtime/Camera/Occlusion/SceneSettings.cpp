#include "Runtime/Camera/Occlusion/SceneSettings.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

SceneSettings* GetSceneSettings()
{
    return dynamic_cast<SceneSettings*>(GetManagerAt(kSceneSettingsSlot));
}

void RegisterSceneSettingsClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<SceneSettings>(registry);
}
