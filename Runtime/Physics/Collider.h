#pragma once
// The base of every 3D collider (class 56, abstract, a component). Only its class registration is
// here so far: the colliders of other modules derive from it and register it on demand.
#include "Runtime/Core/GameObjects/Component.h"

class ClassRegistry;

class Collider : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Collider, Kolvi::Component)
public:
    Collider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Enters Collider (and Component first, when missing) into the registry.
    static void RegisterClass(ClassRegistry& registry);

protected:
    ~Collider() override = default;
};
