#pragma once
// The base of every 3D collider (class 56, abstract, a component): its class registration and its
// enabled switch (a disabled collider is not met by ray queries). The colliders of other modules
// derive from it and register it on demand.
#include "Runtime/Core/GameObjects/Component.h"

class ClassRegistry;

class Collider : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Collider, Kolvi::Component)
public:
    Collider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Enters Collider (and Component first, when missing) into the registry.
    static void RegisterClass(ClassRegistry& registry);

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // Enabled, on a game object that is active in the hierarchy.
    bool IsEnabledAndActive() const;

protected:
    ~Collider() override = default;

private:
    bool m_Enabled = true;
};
