#pragma once
// Where the baccarat table turns an asset name into a live object or a sound: prefabs and clips of
// the game's own bundle through the resource loader. Callers name an asset by a path whose last
// component is its name. Holds nothing between calls; main thread only.
#include <string>
#include <string_view>

#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Baccarat
{
class BaccaratSpawner : public GamePlatform::Singleton<BaccaratSpawner>
{
public:
    static constexpr const char* kMissingPrefabPrefix = "Baccarat prefab missing: ";

    // A clone of the named prefab under the parent, named as the prefab, at local zero with unit
    // scale (without a parent, at the scene root where the prefab stands), keeping the prefab's
    // rotation and active state. A missing prefab is one error line and null.
    sr::Ref<KolviEngine::GameObject> Spawn(std::string_view path, KolviEngine::Transform* parent);
    // The named clip of the game's bundle, null when it has none.
    sr::Ref<KolviEngine::AudioClip> LoadClip(std::string_view path);

private:
    friend class GamePlatform::Singleton<BaccaratSpawner>;
    BaccaratSpawner() = default;
};
} // namespace Baccarat
