#include "Runtime/Physics/Collider.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

void Collider::RegisterClass(ClassRegistry& registry)
{
    RegisterClassWithBase<Collider>(registry);
}

bool Collider::IsEnabledAndActive() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && gameObject && gameObject->IsActive();
}
