/*
 * Registers Behaviour and DelayedCallManager; the two callbacks passed for Behaviour create and
 * free the update managers.
 */
#include "Runtime/Core/Behaviours/BehaviourClasses.h"

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterBehaviourClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Behaviour>(registry, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass);
    RegisterClassCallbacksOf<DelayedCallManager>(registry);
}
