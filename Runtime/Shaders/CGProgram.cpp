/*
 * Adds the shader-program text asset's class callbacks to the class registry.
 */
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterCGProgramClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<CGProgram>(registry);
}
