#pragma once
// The object pool of the sound effects and its host. The pool spawns copies of a prefab (an idle
// copy made active again, or a new instance) and despawns them (deactivated and kept for the next
// spawn); the host, a behaviour singleton, keeps the pool on a child object of a fixed name.
// Spawning and despawning find their copy through indexes, never a walk of every copy made: a
// panel giving back and taking out a thousand rows would otherwise walk them a thousand times.
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class SpawnPool : public KolviEngine::UserBehaviour
{
    KV_CLASS(SpawnPool, KolviEngine::UserBehaviour)
public:
    using Copies = sr::Vector<sr::Ref<KolviEngine::Transform>>;

    // Null when the prefab is null or cannot be copied.
    sr::Ref<KolviEngine::Transform> Spawn(KolviEngine::Transform* prefab);
    // A spawn placed under the parent (none: at the top) at the world position and rotation.
    sr::Ref<KolviEngine::Transform> Spawn(KolviEngine::Transform* prefab, const KolviEngine::Vector3& position,
                                          const KolviEngine::Quaternion& rotation, KolviEngine::Transform* parent);
    // Whether the transform is a copy of this pool out now (not waiting in the pool).
    bool IsSpawned(KolviEngine::Transform* copy) const;
    // Takes the copy out of its prefab's spawned list at once; a transform the pool did not
    // spawn is left alone (false).
    bool Despawn(KolviEngine::Transform* copy);
    // The copies of the prefab spawned now, as a fresh list; none when it was never spawned.
    std::optional<Copies> SpawnedFrom(KolviEngine::Transform* prefab) const;

private:
    friend class sr::ClassBuilder<SpawnPool>;
    // Every copy made, in the order made, with its prefab and whether it waits in the pool.
    Copies m_Copies;
    Copies m_CopyPrefabs;
    std::vector<bool> m_CopyIdle;
    // The prefabs ever spawned.
    Copies m_Prefabs;
    // Each copy's place in m_Copies, and each prefab's idle copies by place: a spawn takes the
    // earliest made. The lists above keep the objects these point at alive.
    std::unordered_map<const KolviEngine::Transform*, size_t> m_CopyPlaces;
    std::unordered_map<const KolviEngine::Transform*, std::set<size_t>> m_IdleByPrefab;
};

class PoolHost : public KolviEngine::UserBehaviour
{
    KV_CLASS(PoolHost, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPoolName = "SoundPool";

    // The cached pool; else the pool of the child named kPoolName (added when missing), or of a
    // new such child when there is none or RecreatePool is set (which it clears).
    sr::Ref<SpawnPool> get_Pool();

    bool RecreatePool = false;

private:
    sr::Ref<SpawnPool> m_Pool;
};

} // namespace GamePlatform
