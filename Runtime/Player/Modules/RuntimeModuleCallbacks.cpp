/*
 * Keeps the lists of module callbacks and runs them in a fixed order. Registrations are collected
 * first; the first initialise or cleanup run then goes through EnsureModulesRegistered, which lets
 * them fill the record's other lists. After that the `registered` flag closes the record to
 * further registrations.
 */
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"

#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"

RuntimeModuleCallbacks& GetRuntimeModuleCallbacks()
{
    // Constant-initialised, so modules can add their registration from static initialisers.
    static constinit RuntimeModuleCallbacks callbacks;
    return callbacks;
}

bool AddRuntimeModuleRegistration(RuntimeModuleCallbacks& callbacks, RuntimeModuleRegistration registration)
{
    if (callbacks.registered)
    {
        KV_LOG_ERROR("A module registration was added after the modules were registered; it is ignored.");
        return false;
    }
    return callbacks.registrations.Register(registration);
}

bool AddRuntimeModuleRegistration(RuntimeModuleRegistration registration)
{
    return AddRuntimeModuleRegistration(GetRuntimeModuleCallbacks(), registration);
}

void EnsureModulesRegistered(RuntimeModuleCallbacks& callbacks)
{
    if (callbacks.registered)
        return;
    callbacks.registrations.Invoke(callbacks);
    RunInitCallbacks();
    // Comes after the registrations because they may add to this list; run earlier, it would miss
    // their entries.
    callbacks.beforeFirstUse.Invoke();
    callbacks.registered = true;
}

void RunModuleInitialize(RuntimeModuleCallbacks& callbacks)
{
    EnsureModulesRegistered(callbacks);
    callbacks.initialize.Invoke();
}

void RunModuleCleanup(RuntimeModuleCallbacks& callbacks)
{
    EnsureModulesRegistered(callbacks);
    callbacks.cleanup.Invoke();
}
