#pragma once
// What the fuzz targets run in: the file-system front with its "mem:/" file system, the object
// model with every class a reader may meet, a graphics device (the recording one), the persistent
// manager and the loading queue, and preferences that live in memory. Made on a target's first input and kept for the process:
// libFuzzer runs every input in one process and ends it itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ClassRegistry;

// The engine classes the readers produce (beside the core ones): the serialization managers,
// the preload list, text assets, the bundle object, shaders and materials, textures, meshes and
// renderers, fonts and texts, the player's managers, the scripting bridge's classes with the
// script behaviour, and the 2D physics classes (their manager made first, as at engine start).
void RegisterFuzzClasses(ClassRegistry& registry);

// Sets the environment up on the first call.
void EnsureFuzzEnvironment();

// The property names, keywords and tags the ShaderLang parser and the program decoder register,
// made on the first call; all the shader targets need of the engine.
void EnsureShaderLangRegistries();

// Registers the engine sides of the script API's internal calls on the first call, as the player
// does before any script code runs; the game's code calls the engine through them.
void EnsureEngineInternalCalls();

// Writes the input as the named file of the "mem:/fuzz" folder; answers its path.
std::string WriteFuzzInput(const char* name, const uint8_t* data, size_t size);

// The registered classes that have a factory and are not abstract, by identifier.
std::vector<int32_t> GetProducibleClassIDs();

// A folder on disk of this process (the download cache's Library lives there).
const std::string& GetFuzzScratchFolder();
