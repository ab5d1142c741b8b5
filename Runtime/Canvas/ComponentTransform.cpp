/*
 * Looks up a component's transform through its game object, testing that pointer before querying
 * it.
 */
#include "Runtime/Canvas/ComponentTransform.h"

#include "Runtime/Core/GameObjects/GameObject.h"

Transform* TransformOf(const Kolvi::Component& component)
{
    Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}
