#pragma once
// The terrain data asset (class 156, a NamedObject): the heightmap, splat layers, detail objects
// and painted trees a terrain is made of, and the game objects that use it ("users"), told of
// every change. Loaded from stored files; nothing changes its content at run time. Main thread,
// except that the transfers run on the thread reading or writing the asset.
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class ClassRegistry;
namespace Kolvi
{
class GameObject;
}

// Objects the terrain code makes for itself (materials, meshes, textures) are hidden and never saved.
constexpr uint32_t kTerrainHideFlags = 61;

// The change bits users are told.
enum TerrainChangedFlags : int32_t
{
    kTerrainChangedDetailsHeightsAndTrees = 1,
    kTerrainChangedTrees = 2,
    kTerrainChangedPatchErrors = 4,
    kTerrainChangedDataReloaded = 8,
    kTerrainChangedDirtyDetailPatches = 0x10,
    kTerrainChangedWillBeDestroyed = 256,
};

class TerrainData : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TerrainData(MemoryLabel label, ObjectCreationMode mode);

    // Registers the asset with its shutdown pass (every asset still alive destroyed).
    static void RegisterClass(ClassRegistry& registry);
    // Destroys every live terrain data asset.
    static void DestroyAll();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Users hear 256 before anything is released.
    void Cleanup() override;

    // A null game object counts as identifier 0. Each reports whether the list changed / holds it.
    bool AddUser(Kolvi::GameObject* user);
    bool RemoveUser(Kolvi::GameObject* user);
    bool HasUser(Kolvi::GameObject* user) const;
    const dynamic_array<int32_t>& GetUsers() const { return m_Users; }
    // Each user that still resolves, in identifier order: its terrain's handler, then
    // "OnTerrainChanged" to all its components.
    void NotifyUsers(int32_t flags);

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

protected:
    ~TerrainData() override = default;

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<int32_t> m_Users = dynamic_array<int32_t>(kMemTerrain);
};
