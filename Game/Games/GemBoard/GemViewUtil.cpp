/*
 * Takes copies of prefabs from PoolHost's pool, gives them back, and leaves the table. A failed
 * spawn or return is logged under the caller's owner tag and reported as null or false, so callers
 * need to check the result.
 */
#include "Game/Games/GemBoard/GemViewUtil.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"

namespace GemBoard
{
sr::Ref<KolviEngine::Transform> SpawnFromPool(KolviEngine::GameObject* prefab, KolviEngine::Transform* parent, const char* owner)
{
    if (!prefab)
    {
        GameCore::Log("No prefab to spawn", owner);
        return nullptr;
    }
    // Asked before get_Instance, so a missing pool ends in a log line and a null result.
    if (!GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
    {
        GameCore::Log("No pool to spawn from", owner);
        return nullptr;
    }
    const sr::Ref<GamePlatform::SpawnPool> pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
    const sr::Ref<KolviEngine::Transform> copy = pool->Spawn(prefab->get_transform().Get(), parent ? parent->get_position() : KolviEngine::Vector3(),
                                                             KolviEngine::Quaternion::get_identity(), parent);
    // Puts the copy at its parent's origin, whatever local position it had from earlier use.
    if (copy)
        copy->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    return copy;
}

bool DespawnToPool(KolviEngine::Transform* copy, const char* owner)
{
    if (!GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Exists())
    {
        GameCore::Log("No pool to give back to", owner);
        // With no pool to take it, the copy is hidden instead, so it must not be null.
        copy->get_gameObject()->SetActive(false);
        return false;
    }
    if (GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool()->Despawn(copy))
        return true;
    GameCore::Log("Not out of the pool: " + GameCore::Utf8(copy->get_gameObject()->get_name().Get()), owner);
    return false;
}

void LeaveTable()
{
    // The game is exited before the leave event goes out.
    GameController::get_Instance()->Exit();
    GameCore::GameBase::PostLeaveEvent();
}
} // namespace GemBoard
