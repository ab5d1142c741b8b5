#pragma once
// The engine objects terrain code makes for itself are held by identifier: a teardown that
// destroys every object (a scene unload, the test fixtures) may have destroyed them before their
// owner lets them go, and destroying them again through a kept pointer would crash.
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Objects/PPtr.h"

template <class T>
void DestroyIfAlive(PPtr<T>& object)
{
    if (T* alive = object.Dereference())
        Object::DestroySingle(alive);
    object = PPtr<T>();
}
