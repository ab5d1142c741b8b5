/*
 * Forwards prefab and clip requests to the shared loading helpers, adding the baccarat wording for
 * a missing prefab.
 */
#include "Game/Games/Baccarat/BaccaratSpawner.h"

#include "Game/Core/Common/ViewUtil.h"

namespace Baccarat
{
sr::Ref<KolviEngine::GameObject> BaccaratSpawner::Spawn(std::string_view path, KolviEngine::Transform* parent)
{
    return GameCore::SpawnGamePrefab(path, parent, kMissingPrefabPrefix);
}

sr::Ref<KolviEngine::AudioClip> BaccaratSpawner::LoadClip(std::string_view path)
{
    return GameCore::LoadGameClip(path);
}
} // namespace Baccarat
