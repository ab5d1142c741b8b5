#pragma once
// The classes of the object model (named objects, game objects, components, transforms) with
// their class callbacks, for the core registration list.
class ClassRegistry;

void RegisterObjectModelClasses(ClassRegistry& registry);
