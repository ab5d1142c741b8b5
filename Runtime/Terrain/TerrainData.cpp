/*
 * Keeps a terrain asset's four databases and its list of users in step through load, repair and
 * destruction. The lifecycle overrides pass each step on to the databases, and the load and
 * cleanup steps also tell the users through NotifyUsers. Users are stored as instance identifiers
 * in one ascending list without duplicates; AddUser, RemoveUser and HasUser all rely on that order
 * for their binary searches. The class hooks tie DestroyAll to the engine-wide callback that runs
 * before all objects are cleaned up.
 */
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Terrain/Terrain.h"

namespace
{
int32_t UserIdentifier(const Kolvi::GameObject* user)
{
    return user ? user->GetInstanceID() : 0;
}

void InitializeTerrainDataClass()
{
    GlobalCallbacks::Get().beforeCleanupAllObjects.Register(&TerrainData::DestroyAll);
}

void CleanupTerrainDataClass()
{
    GlobalCallbacks::Get().beforeCleanupAllObjects.Unregister(&TerrainData::DestroyAll);
}
} // namespace

TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

void TerrainData::RegisterClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TerrainData>(registry, &InitializeTerrainDataClass, nullptr, &CleanupTerrainDataClass);
}

void TerrainData::DestroyAll()
{
    dynamic_array<Object*> assets(kMemTempAlloc);
    // The list is complete before the first asset is destroyed, so the search is not running while
    // objects disappear.
    FindObjectsOfClass(kClassID, assets, false);
    for (Object* asset : assets)
        Object::DestroySingle(asset);
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SplatDatabase.AwakeFromLoad();
    m_DetailDatabase.AwakeFromLoad();
    m_TreeDatabase.RefreshPrototypes();
    // Sent once the splat, detail and tree databases have awoken but ahead of the heightmap's own
    // step, so handlers run between the two.
    NotifyUsers(kTerrainChangedDataReloaded);
    m_Heightmap.AwakeFromLoad();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_Heightmap.CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.CheckConsistency();
}

void TerrainData::Cleanup()
{
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_SplatDatabase.Cleanup();
    m_TreeDatabase.Cleanup();
    m_DetailDatabase.Cleanup();
    Super::Cleanup();
}

bool TerrainData::AddUser(Kolvi::GameObject* user)
{
    const int32_t id = UserIdentifier(user);
    const auto found = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (found != m_Users.end() && *found == id)
        return false;
    // lower_bound gave the first entry not below id, so inserting there keeps the order: 5 added
    // to {2, 9} lands before 9.
    m_Users.insert(found, id);
    return true;
}

bool TerrainData::RemoveUser(Kolvi::GameObject* user)
{
    const int32_t id = UserIdentifier(user);
    const auto found = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (found == m_Users.end() || *found != id)
        return false;
    m_Users.erase(found);
    return true;
}

bool TerrainData::HasUser(Kolvi::GameObject* user) const
{
    return std::binary_search(m_Users.begin(), m_Users.end(), UserIdentifier(user));
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A user's handler may change the list: walk a copy.
    const dynamic_array<int32_t> users(m_Users);
    for (const int32_t id : users)
    {
        Kolvi::GameObject* user = PPtr<Kolvi::GameObject>(id);
        // The user was destroyed without leaving the list. Its identifier is skipped here, not
        // erased, and so is the 0 of a null user.
        if (!user)
            continue;
        if (Terrain* terrain = user->QueryComponent<Terrain>())
            terrain->OnTerrainDataChanged(flags);
        MessageData data = MessageData::Int(flags);
        user->SendMessageAny(kOnTerrainChanged, data);
    }
}
