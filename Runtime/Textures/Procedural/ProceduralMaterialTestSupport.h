#pragma once
// The classes a procedural-material test registers: the materials' base classes and our own.
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"

inline void RegisterProceduralTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterProceduralMaterialClasses(registry);
}
