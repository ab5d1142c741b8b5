#include "Game/Games/Fishing/PrefabFactory.h"

#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"

namespace Fishing
{
PrefabFactory& PrefabFactory::Instance()
{
    static PrefabFactory factory;
    return factory;
}

sr::Ref<KolviEngine::GameObject> PrefabFactory::Instantiate(const std::string& name, KolviEngine::Transform* parent,
                                                            bool instantiate)
{
    const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(name, 0);
    if (!prefab)
    {
        GameCore::LogWithStack(kMissingPrefab + name, "Fishing");
        return nullptr;
    }
    if (!instantiate)
        return prefab;
    const sr::Ref<KolviEngine::GameObject> clone = KolviEngine::Object::Instantiate(prefab.Get());
    if (!clone)
        return nullptr;
    clone->set_name(NameText(name));
    const sr::Ref<KolviEngine::Transform> transform = clone->get_transform();
    transform->SetParent(parent, true);
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    transform->set_localEulerAngles({0, 0, 0});
    return clone;
}

sr::Ref<KolviEngine::AudioClip> PrefabFactory::LoadClip(const std::string& name)
{
    return GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, 0);
}
} // namespace Fishing
