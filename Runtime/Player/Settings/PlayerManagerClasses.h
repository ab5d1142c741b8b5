#pragma once
// The player module's global managers, for the engine's registration lists: the player, build,
// quality and graphics settings, the input manager and the time manager.
class ClassRegistry;

void RegisterPlayerManagerClasses(ClassRegistry& registry);
