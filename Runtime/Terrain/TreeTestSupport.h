#pragma once
// What the tree tests start as the engine does: the object model with the classes trees are made
// of, then the wind's start-up entries before the shader property names exist; torn down in the
// opposite order. And the pieces their prefabs are made of.
#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/TreeWindManager.h"
#include "Runtime/Wind/WindZone.h"
#include "Testing/ObjectModelEnvironment.h"

class TreeTestEnvironment
{
public:
    TreeTestEnvironment()
    {
        InitializeWindZoneList(nullptr);
        TreeWindManager::Initialize(nullptr);
        InitializeFastPropertyNames();
    }
    ~TreeTestEnvironment()
    {
        DestroyAllLiveObjects();
        TreeWindManager::Cleanup(nullptr);
        CleanupWindZoneList(nullptr);
    }
    TreeTestEnvironment(const TreeTestEnvironment&) = delete;
    TreeTestEnvironment& operator=(const TreeTestEnvironment&) = delete;

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterMeshClasses(registry);
        RegisterRendererClasses(registry);
        RegisterLODGroupClass(registry);
        RegisterWindClasses(registry);
        RegisterTerrainClasses(registry);
    }

    ObjectModelEnvironment m_Objects{&RegisterClasses};
};

inline Material& NewWindMaterial(float quality)
{
    Material& material = *Material::CreateMaterial(nullptr, 0);
    material.SetSavedFloat(PropertyNameToId("_WindQuality"), quality);
    return material;
}

// One triangle, 4 high: a tree's mesh as far as the wind and the renderers care.
inline Mesh& NewTreeMesh()
{
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f corners[] = {{-1, 0, -1}, {1, 4, 1}, {-1, 4, 1}};
    mesh.SetVertices(corners, 3);
    const uint32_t triangle[] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0);
    return mesh;
}

inline TreeWindAsset& NewTreeWindAsset()
{
    TreeWindAsset& asset = *CreateObject<TreeWindAsset>(kMemBaseObject);
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    return asset;
}

// An enabled zone on an active game object, so the wind reaches trees from it.
inline WindZone& AddWindZone(WindZoneMode mode)
{
    Kolvi::GameObject& object = CreateGameObject("Wind", {"Transform", "WindZone"});
    WindZone& zone = *object.QueryComponent<WindZone>();
    zone.SetMode(mode);
    return zone;
}
