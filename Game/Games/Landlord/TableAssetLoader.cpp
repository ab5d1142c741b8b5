#include "Game/Games/Landlord/TableAssetLoader.h"

#include <string>

#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Common/ViewUtil.h"
#include "ScriptAPI/Core/Logging.h"

namespace Landlord
{
namespace
{
// The game's own bundle.
constexpr int32_t kGameBundle = 0;
} // namespace

sr::Ref<KolviEngine::GameObject> TableAssetLoader::LoadPanel(std::string_view path, KolviEngine::Transform* parent)
{
    const std::string name = GameCore::AssetNameOf(path);
    const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(name, kGameBundle);
    if (!prefab)
    {
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kMissingPrefabPrefix + name)));
        return nullptr;
    }
    return PlacePanel(prefab.Get(), name, parent);
}

sr::Ref<KolviEngine::GameObject> TableAssetLoader::PlacePanel(KolviEngine::GameObject* prefab, std::string_view name,
                                                              KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab);
    clone->set_name(sr::Autorelease(sr::String::FromUtf8(std::string(name))));
    const sr::Ref<KolviEngine::Transform> transform = clone->get_transform();
    transform->SetParent(parent, true);
    if (parent)
    {
        transform->set_localPosition({0, 0, 0});
        transform->set_localScale({1, 1, 1});
    }
    return clone;
}

sr::Ref<KolviEngine::AudioClip> TableAssetLoader::LoadAudioClip(std::string_view path)
{
    return GameCore::ResourceLoader::get_Instance().LoadAudioClip(GameCore::AssetNameOf(path), kGameBundle);
}
} // namespace Landlord
