#pragma once
// The engine's registration list: every class whose code this player links, registered with
// the class registry before it is built.
class ClassRegistry;

void RegisterAllClasses(ClassRegistry& registry);
