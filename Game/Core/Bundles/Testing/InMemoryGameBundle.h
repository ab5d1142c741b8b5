#pragma once
// A game's first bundle made in memory and handed to an installed bundle loader as loaded, so
// that views and factories find what a test puts in it through the resource loader, as the tables
// do. A plain holder: the fixture installs it when its scene is up and uninstalls it where its
// own clean-up wants the loader gone.
#include <string>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"

namespace GameCore::Testing
{
struct InMemoryGameBundle
{
    sr::Ref<BundleLoader> loader;
    AssetBundle* native = nullptr;

    // The loader on `loaderObject` (named as the loader's object), installed for the game, holding
    // one empty bundle as the game's first.
    void Install(KolviEngine::GameObject* loaderObject, int32_t gameId)
    {
        loader = loaderObject->AddComponent<BundleLoader>();
        BundleLoader::Install(loader.Get());
        ResourceLoader::get_Instance().SetGameId(gameId);
        native = CreateObject<AssetBundle>(kMemBaseObject);
        const sr::Ref<LoadedBundleEntry> entry = LoadedBundleEntry::Create(ResourceLoader::get_Instance().GetGameBundleName(0));
        entry->Bundle = sr::Ref<KolviEngine::AssetBundle>(sr::As<KolviEngine::AssetBundle>(ToScriptObject(native)));
        loader->AddLoaded(entry.Get());
    }
    // The resource loader's caches emptied and no loader installed.
    static void Uninstall()
    {
        ResourceLoader::get_Instance().ClearCaches();
        BundleLoader::Install(nullptr);
    }

    // The object under the bundle path (bundles keep their paths in lower case).
    void Add(const std::string& path, int32_t instanceID)
    {
        native->m_Container.emplace(path, AssetInfo{0, 0, PPtr<Object>(instanceID)});
        native->RebuildLookups();
    }
    // The prefab under "assets/prefabs/<its name>.prefab".
    sr::Ref<KolviEngine::GameObject> AddPrefab(KolviEngine::GameObject* prefab)
    {
        Add("assets/prefabs/" + Utf8(prefab->get_name().Get()) + ".prefab", prefab->GetInstanceID());
        return sr::Ref<KolviEngine::GameObject>(prefab);
    }
};
} // namespace GameCore::Testing
