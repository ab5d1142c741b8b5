#pragma once
// The terrain's collider (class 154, a Collider). So far its class registration, the collider
// base's stored fields, its stored tree collider switch (read also from data stored under its former name "m_CreateTreeColliders") and
// its handler of "OnTerrainChanged", which records the change flags for the shape to follow.
#include <cstdint>

#include "Runtime/Physics/Collider.h"

class ClassRegistry;

class TerrainCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(TerrainCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Enters Collider first when it is not registered, then the terrain collider.
    static void RegisterClass(ClassRegistry& registry);
    // The field rename, then the handler of "OnTerrainChanged" (an integer: the change flags).
    static void InitializeClass();

    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    // The flags of the last "OnTerrainChanged"; 0 before any.
    int32_t GetTerrainChangedFlags() const { return m_TerrainChangedFlags; }
    void OnTerrainChanged(int32_t flags) { m_TerrainChangedFlags = flags; }

protected:
    ~TerrainCollider() override = default;
    // A terrain's shape is a height field, which the physics kit does not have: both log
    // "unsupported" once and make no shape.
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;

private:
    bool m_EnableTreeColliders = true;
    int32_t m_TerrainChangedFlags = 0;
};

// The terrain physics module's class list: the terrain collider's callbacks.
void RegisterTerrainColliderClass(ClassRegistry& registry);
