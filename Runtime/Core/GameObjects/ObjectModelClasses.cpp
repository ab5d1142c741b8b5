/*
 * Registers the class callbacks of six object model classes in the registry it is given.
 * GameObject brings an initialise and a cleanup function, RectTransform an initialise function,
 * and the other four bring none.
 */
#include "Runtime/Core/GameObjects/ObjectModelClasses.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"

void RegisterObjectModelClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<EditorExtension>(registry);
    RegisterClassCallbacksOf<NamedObject>(registry);
    // The null pointer fills the place between the two functions, so that CleanupClass lands in
    // the cleanup parameter.
    RegisterClassCallbacksOf<Kolvi::GameObject>(registry, &Kolvi::GameObject::InitializeClass, nullptr,
                                                &Kolvi::GameObject::CleanupClass);
    RegisterClassCallbacksOf<Kolvi::Component>(registry);
    RegisterClassCallbacksOf<Transform>(registry);
    RegisterClassCallbacksOf<UI::RectTransform>(registry, &UI::RectTransform::InitializeClass);
}
