#include "Game/Games/Baccarat/BaccaratSpawner.h"

#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "ScriptAPI/Core/Logging.h"

namespace Baccarat
{
namespace
{
// The game's own bundle ("games/<id>/extra").
constexpr int32_t kGameBundle = 0;
} // namespace

sr::Ref<KolviEngine::GameObject> BaccaratSpawner::Spawn(std::string_view path, KolviEngine::Transform* parent)
{
    const std::string name = GameCore::AssetNameOf(path);
    const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(name, kGameBundle);
    if (!prefab)
    {
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kMissingPrefabPrefix + name)));
        return nullptr;
    }
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab.Get());
    clone->set_name(sr::Autorelease(sr::String::FromUtf8(name)));
    const sr::Ref<KolviEngine::Transform> transform = clone->get_transform();
    transform->set_parent(parent);
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    return clone;
}

sr::Ref<KolviEngine::AudioClip> BaccaratSpawner::LoadClip(std::string_view path)
{
    return GameCore::ResourceLoader::get_Instance().LoadAudioClip(GameCore::AssetNameOf(path), kGameBundle);
}
} // namespace Baccarat
