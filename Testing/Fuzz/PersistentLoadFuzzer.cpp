// Whole-file loads through the persistent manager: the input is a serialized file, loaded with
// every object made live and woken, then unloaded again.
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/ObjectModelEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    const std::string path = WriteFuzzInput("level0", data, size);
    PersistentManager& manager = *GetPersistentManager();
    manager.LoadFileCompletely(path);
    // As the player shuts down: the passes that must run before every object goes (terrain data
    // first, whose clean-up messages its users) come before the rest.
    GlobalCallbacks::Get().beforeCleanupAllObjects.Invoke();
    DestroyAllLiveObjects();
    manager.UnloadStream(path, true);
    return 0;
}
