#pragma once
// The statically linked audio plugins: each answers its effect definitions (a count and an array
// of pointers that stay valid while the process runs). Empty in the player; tests register
// theirs. Main thread.
#include <cstdint>

struct NativeEffectDefinition;

using StaticPluginDefinitionsCallback = int32_t (*)(NativeEffectDefinition*** definitions);
void RegisterStaticPlugin(StaticPluginDefinitionsCallback plugin);
void UnregisterStaticPlugin(StaticPluginDefinitionsCallback plugin);
int32_t GetStaticPluginCount();
// The plugin's definitions; 0 and null for a plugin number outside the registry.
int32_t GetPluginAudioEffectDefinitions(int32_t plugin, NativeEffectDefinition*** definitions);
