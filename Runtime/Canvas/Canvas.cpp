#include "Runtime/Canvas/Canvas.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterCanvasClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Canvas>(registry);
}
