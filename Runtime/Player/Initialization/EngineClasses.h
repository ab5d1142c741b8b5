#pragma once
// The engine's registration list: every class whose code this player links, registered with
// the class registry before it is built.
class ClassRegistry;

void RegisterAllClasses(ClassRegistry& registry);
// Everything but the core classes, for environments that register those themselves (the writers
// of player data in tests and tools).
void RegisterPlayerClasses(ClassRegistry& registry);
