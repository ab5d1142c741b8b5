/*
 * Passes the table's requests for panels and sounds on to the shared GameCore helpers, and plays a
 * clip as a sound effect through the game's sound manager.
 */
#include "Game/Games/Landlord/TableAssetLoader.h"

#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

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

void TableAssetLoader::PlayClip(std::string_view path)
{
    const sr::Ref<KolviEngine::AudioClip> clip = LoadAudioClip(path);
    // Exists is asked first, so get_Instance is reached only with a manager in place.
    if (clip && GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(clip.Get(), false, 0);
}
} // namespace Landlord
