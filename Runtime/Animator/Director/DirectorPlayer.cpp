#include "Runtime/Animator/Director/DirectorPlayer.h"

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Animator.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterAnimatorClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<DirectorPlayer>(registry);
    RegisterClassCallbacksOf<Animator>(registry, &Animator::InitializeClass);
    RegisterAnimationClipClasses(registry);
}
