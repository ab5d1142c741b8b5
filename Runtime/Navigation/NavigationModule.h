#pragma once
// The navigation module as the engine starts it: its six classes in registration order (each
// makes sure its base is there first, so the order works from an empty registry) and its module
// hooks. The manager itself comes with the navigation settings class's set-up. Main thread.
class ClassRegistry;
struct RuntimeModuleCallbacks;

// Areas, data, agent, settings, link, obstacle.
void RegisterNavigationClasses(ClassRegistry& registry);
// One hook in each of the initialise, secondary and cleanup lists; the module has nothing to do
// there (everything it runs comes with its classes).
void RegisterNavigationModule(RuntimeModuleCallbacks& callbacks);
