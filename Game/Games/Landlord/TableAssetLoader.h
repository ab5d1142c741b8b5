#pragma once
// The landlord table's loader of its panels and sounds: an asset is named by the last component
// of a path (as the baccarat spawner names them) and comes from the game's own bundle. Holds
// nothing between calls; main thread only.
#include <string_view>

#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Landlord
{
class TableAssetLoader : public GamePlatform::Singleton<TableAssetLoader>
{
public:
    static constexpr const char* kMissingPrefabPrefix = "Landlord prefab missing: ";

    // A clone of the named prefab under the parent; with a parent it sits at local zero with unit
    // scale, without one it keeps the prefab's own place. A missing prefab is one line and null.
    sr::Ref<KolviEngine::GameObject> LoadPanel(std::string_view path, KolviEngine::Transform* parent);
    // The named clip, null (and no line) when there is none.
    sr::Ref<KolviEngine::AudioClip> LoadAudioClip(std::string_view path);
    // The named clip once through the game's sound manager, when both are there.
    void PlayClip(std::string_view path);

private:
    friend class GamePlatform::Singleton<TableAssetLoader>;
    TableAssetLoader() = default;
};
} // namespace Landlord
