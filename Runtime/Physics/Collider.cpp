#include "Runtime/Physics/Collider.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void Collider::RegisterClass(ClassRegistry& registry)
{
    RegisterClassWithBase<Collider>(registry);
}
