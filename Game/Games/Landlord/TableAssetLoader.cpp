#include "Game/Games/Landlord/TableAssetLoader.h"

#include "Game/Core/Common/ViewUtil.h"

namespace Landlord
{
sr::Ref<KolviEngine::GameObject> TableAssetLoader::LoadPanel(std::string_view path, KolviEngine::Transform* parent)
{
    return GameCore::SpawnGamePrefab(path, parent, kMissingPrefabPrefix);
}

sr::Ref<KolviEngine::AudioClip> TableAssetLoader::LoadAudioClip(std::string_view path)
{
    return GameCore::LoadGameClip(path);
}
} // namespace Landlord
