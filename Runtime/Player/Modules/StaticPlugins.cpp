/*
 * Keeps the audio plugins' definition callbacks in one list and answers queries by position in it.
 * Numbers run from 0 to the count minus one and shift down when an earlier plugin is unregistered.
 */
#include "Runtime/Player/Modules/StaticPlugins.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<StaticPluginDefinitionsCallback>& StaticPlugins()
{
    static std::vector<StaticPluginDefinitionsCallback> plugins;
    return plugins;
}

} // namespace

void RegisterStaticPlugin(StaticPluginDefinitionsCallback plugin)
{
    StaticPlugins().push_back(plugin);
}

void UnregisterStaticPlugin(StaticPluginDefinitionsCallback plugin)
{
    // Removes every equal entry, so a callback registered twice goes completely.
    std::erase(StaticPlugins(), plugin);
}

int32_t GetStaticPluginCount()
{
    return int32_t(StaticPlugins().size());
}

int32_t GetPluginAudioEffectDefinitions(int32_t plugin, NativeEffectDefinition*** definitions)
{
    *definitions = nullptr;
    if (plugin < 0 || plugin >= GetStaticPluginCount())
        return 0;
    return StaticPlugins()[size_t(plugin)](definitions);
}
