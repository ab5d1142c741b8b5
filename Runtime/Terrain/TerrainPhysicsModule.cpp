/*
 * Holds the one TerrainPhysicsModule that is installed as ITerrainPhysics between start-up and
 * shutdown, and makes terrain colliders through it.
 */
#include "Runtime/Terrain/TerrainPhysicsModule.h"

#include <string>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
TerrainPhysicsModule* s_Module = nullptr;
}

TerrainCollider* TerrainPhysicsModule::CreateTerrainCollider(Kolvi::GameObject& gameObject, TerrainData* terrainData)
{
    std::string error;
    Kolvi::Component* component = ProduceAndAttachComponent(gameObject, NameToClassID("TerrainCollider"), error);
    if (!component)
    {
        KV_LOG_ERROR(error);
        return nullptr;
    }
    auto* collider = static_cast<TerrainCollider*>(component);
    // Without data the collider is still returned, attached but with none set here.
    if (terrainData)
        collider->SetTerrainData(PPtr<TerrainData>(terrainData));
    return collider;
}

void InitializeTerrainPhysicsModule()
{
    // A repeated call keeps the module already installed.
    if (s_Module)
        return;
    s_Module = KV_NEW(TerrainPhysicsModule, kMemTerrainPhysics);
    SetITerrainPhysics(s_Module);
}

void CleanupTerrainPhysicsModule()
{
    if (!s_Module)
        return;
    // Uninstalled before it is deleted, so the interface never points at a freed module.
    SetITerrainPhysics(nullptr);
    KV_DELETE(s_Module, kMemTerrainPhysics);
    s_Module = nullptr;
}
