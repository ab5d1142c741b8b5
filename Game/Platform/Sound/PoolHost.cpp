/*
 * Hands out copies of prefabs and reuses the ones given back, and keeps one such pool on a named
 * child object. Each copy has a fixed place, its index in the parallel lists; Spawn and Despawn
 * only move that place in and out of its prefab's idle set and switch the object on or off. No
 * copy is ever removed, so places stay valid.
 */
#include "Game/Platform/Sound/PoolHost.h"

#include "Game/Platform/Threads/HostBehaviours.h"

namespace GamePlatform {

KV_REFLECT(SpawnPool, "GamePlatform", "SpawnPool", kPlatformAssembly)
{
    b.Trace(&SpawnPool::m_Copies);
    b.Trace(&SpawnPool::m_CopyPrefabs);
    b.Trace(&SpawnPool::m_Prefabs);
}
KV_REFLECT(PoolHost, "GamePlatform", "PoolHost", kPlatformAssembly)
{
    KV_F(RecreatePool);
    KV_F(m_Pool).Private();
}

sr::Ref<KolviEngine::Transform> SpawnPool::Spawn(KolviEngine::Transform* prefab)
{
    if (!prefab)
        return nullptr;
    // The entry is made even if the copy below fails, and it marks the prefab as known to
    // SpawnedFrom.
    const auto [idle, firstSpawn] = m_IdleByPrefab.try_emplace(prefab);
    if (firstSpawn)
        m_Prefabs.push_back(sr::Ref(prefab));
    if (!idle->second.empty())
    {
        const size_t place = *idle->second.begin();
        idle->second.erase(idle->second.begin());
        // The flag and the idle set must change together, here and in Despawn, or a copy could be
        // handed out twice.
        m_CopyIdle[place] = false;
        m_Copies[place]->get_gameObject()->SetActive(true);
        return m_Copies[place];
    }
    sr::Ref<KolviEngine::Transform> copy = KolviEngine::Object::Instantiate<KolviEngine::Transform>(prefab);
    if (!copy)
        return nullptr;
    // Must come before the push: the list's present size is the new copy's index, so the third
    // copy gets place 2. The three lists grow together to keep that index common.
    m_CopyPlaces.emplace(copy.Get(), m_Copies.size());
    m_Copies.push_back(copy);
    m_CopyPrefabs.push_back(sr::Ref(prefab));
    m_CopyIdle.push_back(false);
    return copy;
}

sr::Ref<KolviEngine::Transform> SpawnPool::Spawn(KolviEngine::Transform* prefab, const KolviEngine::Vector3& position,
                                                 const KolviEngine::Quaternion& rotation, KolviEngine::Transform* parent)
{
    sr::Ref<KolviEngine::Transform> copy = Spawn(prefab);
    if (!copy)
        return nullptr;
    // The parent comes first, since changing it afterwards could move a copy already placed in the
    // world.
    copy->SetParent(parent, false);
    copy->set_position(position);
    copy->set_rotation(rotation);
    return copy;
}

bool SpawnPool::IsSpawned(KolviEngine::Transform* copy) const
{
    const auto found = m_CopyPlaces.find(copy);
    return found != m_CopyPlaces.end() && !m_CopyIdle[found->second];
}

bool SpawnPool::Despawn(KolviEngine::Transform* copy)
{
    const auto found = m_CopyPlaces.find(copy);
    // Refuses foreign objects and copies that are already idle, so giving one back twice changes
    // nothing.
    if (found == m_CopyPlaces.end() || m_CopyIdle[found->second])
        return false;
    const size_t place = found->second;
    m_CopyIdle[place] = true;
    m_IdleByPrefab[m_CopyPrefabs[place].Get()].insert(place);
    copy->get_gameObject()->SetActive(false);
    return true;
}

std::optional<SpawnPool::Copies> SpawnPool::SpawnedFrom(KolviEngine::Transform* prefab) const
{
    // No value means the prefab was never spawned here; an empty list means it was, but no copy is
    // out now.
    if (!m_IdleByPrefab.contains(prefab))
        return std::nullopt;
    Copies spawned;
    for (size_t i = 0; i < m_Copies.size(); ++i)
        if (!m_CopyIdle[i] && m_CopyPrefabs[i].Get() == prefab)
            spawned.push_back(m_Copies[i]);
    return spawned;
}

sr::Ref<SpawnPool> PoolHost::get_Pool()
{
    if (m_Pool && !RecreatePool)
        return m_Pool;
    const sr::Ref<sr::String> name = sr::String::FromUtf8(kPoolName);
    // A recreation skips the search, so a new child is made even if one of that name exists.
    sr::Ref<KolviEngine::Transform> child = RecreatePool ? nullptr : get_transform()->Find(name.Get());
    if (!child)
    {
        child = KolviEngine::GameObject::Create(name.Get())->get_transform();
        child->SetParent(get_transform().Get());
    }
    m_Pool = child->get_gameObject()->GetOrAddComponent<SpawnPool>();
    // Cleared so that one request makes one new pool; later calls return the cached one.
    RecreatePool = false;
    return m_Pool;
}

} // namespace GamePlatform
