#include "Runtime/Navigation/NavigationModule.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/OffMeshLink.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

namespace
{
void NavigationModuleHook()
{
}
} // namespace

void RegisterNavigationClasses(ClassRegistry& registry)
{
    RegisterNavigationDataClasses(registry);
    RegisterClassCallbacksOf<NavMeshAgent>(registry, &NavMeshAgent::InitializeClass);
    RegisterClassCallbacksOf<NavMeshSettings>(registry, &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass);
    RegisterClassCallbacksOf<OffMeshLink>(registry);
    RegisterClassCallbacksOf<NavMeshObstacle>(registry, &NavMeshObstacle::InitializeClass);
}

void RegisterNavigationModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&NavigationModuleHook);
    callbacks.secondary.Register(&NavigationModuleHook);
    callbacks.cleanup.Register(&NavigationModuleHook);
}
