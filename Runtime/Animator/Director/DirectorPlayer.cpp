#include "Runtime/Animator/Director/DirectorPlayer.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterAnimatorClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<DirectorPlayer>(registry);
}
