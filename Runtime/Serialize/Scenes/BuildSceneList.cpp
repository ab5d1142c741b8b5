/*
 * Gives access to the build's scene paths through an installed source function and finds a scene's
 * index by name.
 */
#include "Runtime/Serialize/Scenes/BuildSceneList.h"

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
BuildSceneListSource g_Source = nullptr;
}

void SetBuildSceneListSource(BuildSceneListSource source)
{
    g_Source = source;
}

const std::vector<std::string>& GetBuildScenePaths()
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<std::string> kNone;
    const std::vector<std::string>* scenes = g_Source ? g_Source() : nullptr;
    return scenes ? *scenes : kNone;
}

int32_t GetSceneIndexByName(const std::vector<std::string>& scenes, const std::string& name)
{
    for (size_t index = 0; index < scenes.size(); ++index)
    {
        const std::string withoutExtension = RemoveExtension(scenes[index]);
        // "Assets/Levels/Intro.scene" answers to "intro" and to "levels/intro", but not to
        // "assets/levels/intro".
        if (StrICmp(LastPathComponent(withoutExtension).c_str(), name.c_str()) == 0 ||
            StrICmp(PathAfterFirstSlash(withoutExtension).c_str(), name.c_str()) == 0)
            return int32_t(index);
    }
    return -1;
}

std::string GetLevelFileName(int32_t buildIndex)
{
    return FormatString("level%d", buildIndex);
}
