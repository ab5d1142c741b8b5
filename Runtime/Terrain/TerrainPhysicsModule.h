#pragma once
// The terrain physics module behind ITerrainPhysics: what the terrain manager asks of the physics
// side when it makes a terrain game object. Made at engine start-up under "TerrainPhysics",
// installed with SetITerrainPhysics, freed at shutdown. Main thread.
#include "Runtime/Core/Objects/PPtr.h"

class TerrainCollider;
class TerrainData;
namespace Kolvi
{
class GameObject;
}

class ITerrainPhysics
{
public:
    // Adds a "TerrainCollider" to the game object (by class name) and, given data, sets it;
    // null when the component could not be added.
    virtual TerrainCollider* CreateTerrainCollider(Kolvi::GameObject& gameObject, TerrainData* terrainData) = 0;

protected:
    ~ITerrainPhysics() = default;
};

class TerrainPhysicsModule final : public ITerrainPhysics
{
public:
    TerrainCollider* CreateTerrainCollider(Kolvi::GameObject& gameObject, TerrainData* terrainData) override;
};

void InitializeTerrainPhysicsModule();
void CleanupTerrainPhysicsModule();
