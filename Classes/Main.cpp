// Process entry of the player. For now it starts the runtime kernel, builds a small hierarchy
// of game objects, reports through the engine's log, destroys everything and shuts down; the
// application shell grows around it.
#include <cstdlib>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"

namespace
{
bool RunKernelDemonstration()
{
    ClassRegistry& registry = *GetClassRegistry();
    RegisterCoreClasses(registry);
    registry.InitializeClasses();

    Kolvi::GameObject& root = CreateGameObject("Hall", {"Transform"});
    Kolvi::GameObject& table = CreateGameObject("Table", {"Transform"});
    Kolvi::GameObject& seat = CreateGameObject("Seat", {"Transform"});
    table.QueryComponent<Transform>()->SetParent(root.QueryComponent<Transform>());
    seat.QueryComponent<Transform>()->SetParent(table.QueryComponent<Transform>());

    const int32_t rootID = root.GetInstanceID();
    const int32_t seatID = seat.GetInstanceID();
    KV_LOG_INFO(FormatString("kolvi-player: built '%s' (instance %d) with %d child, %d live objects", root.GetName(),
                             rootID, root.QueryComponent<Transform>()->GetChildCount(),
                             int(GetInstanceIDMap()->Size())));

    DestroyGameObjectHierarchy(root);
    const bool destroyed = !GetInstanceIDMap()->Find(rootID) && !GetInstanceIDMap()->Find(seatID);
    KV_LOG_INFO(FormatString("kolvi-player: hierarchy destroyed, %d live objects", int(GetInstanceIDMap()->Size())));
    return destroyed;
}
} // namespace

int main(int argumentCount, char** arguments)
{
    RuntimeInitialize();
    ParseCommandLine(argumentCount, arguments);
    StartBatchDeleteObjects();
    KV_LOG_INFO("kolvi-player: runtime kernel started");
    const bool ok = RunKernelDemonstration();
    StopBatchDeleteObjects();
    KV_LOG_INFO(ok ? "kolvi-player: shut down cleanly" : "kolvi-player: objects outlived their destruction");
    RuntimeCleanup();
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
