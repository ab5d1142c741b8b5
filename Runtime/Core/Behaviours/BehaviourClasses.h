#pragma once
// Behaviour (with the update managers its class callbacks make) and the delayed-call manager,
// for the core registration list.
class ClassRegistry;

void RegisterBehaviourClasses(ClassRegistry& registry);
