#pragma once
// The text module's classes entered into a registry's start-up list (the font, its FreeType start
// and end); the player's class list calls it. Light, for fixtures that declare other classes of the
// same names.
class ClassRegistry;

void RegisterTextRenderingClasses(ClassRegistry& registry);
