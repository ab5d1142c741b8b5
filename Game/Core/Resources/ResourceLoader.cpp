#include "Game/Core/Resources/ResourceLoader.h"

#include <cstdio>

#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/HallMusicHelper.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/Collector.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
namespace
{
std::string Formatted(const char* format, const std::string& first, const std::string& second)
{
    char text[512];
    std::snprintf(text, sizeof text, format, first.c_str(), second.c_str());
    return text;
}

void UnloadUnusedAndCollect()
{
    KolviEngine::Resources::UnloadUnusedAssets();
    sr::RequestGarbageCollection();
}

// The asset as the kind's type: exactly that class, or (materials) that class or one below it.
template<class T>
sr::Ref<T> AssetOfKind(KolviEngine::Object* asset, bool exactType)
{
    if (!asset || !KolviEngine::Object::IsTruthy(asset))
        return nullptr;
    const sr::ClassInfo* assetClass = asset->GetClass();
    const bool matches = exactType ? assetClass == &T::Class() : sr::IsSubclassOf(assetClass, &T::Class());
    return matches ? sr::Ref<T>(static_cast<T*>(asset)) : nullptr;
}
} // namespace

KV_REFLECT(ResourceLoader, kCoreNamespace, "ResourceLoader", kGameAssembly)
{
    b.Trace(&ResourceLoader::m_Sprites);
    b.Trace(&ResourceLoader::m_Prefabs);
    b.Trace(&ResourceLoader::m_AudioClips);
    b.Trace(&ResourceLoader::m_Materials);
    KV_F(m_GameId);
}

template<class T>
const ResourceLoader::KindRules& ResourceLoader::RulesOf()
{
    if constexpr (std::is_same_v<T, KolviEngine::Sprite>)
    {
        static const KindRules rules{true, true, "the sprite %s is not in the bundle %s", "Sprite", "Image"};
        return rules;
    }
    else if constexpr (std::is_same_v<T, KolviEngine::GameObject>)
    {
        static const KindRules rules{true, true, "no prefab %s in the bundle %s", "Prefab", "Image"};
        return rules;
    }
    else if constexpr (std::is_same_v<T, KolviEngine::AudioClip>)
    {
        static const KindRules rules{false, true, "", "", "Audio"};
        return rules;
    }
    else
    {
        static const KindRules rules{false, false, "", "", "Material"};
        return rules;
    }
}

ResourceLoader& ResourceLoader::get_Instance()
{
    return GamePlatform::Singleton<ResourceLoader>::get_Instance();
}

std::string ResourceLoader::GetGameBundleName(int32_t kind) const
{
    return BundlePaths::GetBundleName(m_GameId, kind);
}

sr::Ref<KolviEngine::Sprite> ResourceLoader::LoadSprite(const std::string& name, int32_t kind)
{
    return LoadFromBundle(m_Sprites, name, GetGameBundleName(kind));
}

sr::Ref<KolviEngine::GameObject> ResourceLoader::LoadPrefab(const std::string& name, int32_t kind)
{
    return LoadFromBundle(m_Prefabs, name, GetGameBundleName(kind));
}

sr::Ref<KolviEngine::AudioClip> ResourceLoader::LoadAudioClip(const std::string& name, int32_t kind)
{
    return LoadFromBundle(m_AudioClips, name, GetGameBundleName(kind));
}

sr::Ref<KolviEngine::Material> ResourceLoader::LoadMaterial(const std::string& name, int32_t kind)
{
    return LoadFromBundle(m_Materials, name, GetGameBundleName(kind));
}

sr::Ref<KolviEngine::Sprite> ResourceLoader::LoadSpriteFromBundle(const std::string& name, const std::string& bundle)
{
    return LoadFromBundle(m_Sprites, name, bundle);
}

sr::Ref<KolviEngine::GameObject> ResourceLoader::LoadPrefabFromBundle(const std::string& name,
                                                                      const std::string& bundle)
{
    return LoadFromBundle(m_Prefabs, name, bundle);
}

sr::Ref<KolviEngine::AudioClip> ResourceLoader::LoadAudioClipFromBundle(const std::string& name,
                                                                        const std::string& bundle)
{
    return LoadFromBundle(m_AudioClips, name, bundle);
}

sr::Ref<KolviEngine::Material> ResourceLoader::LoadMaterialFromBundle(const std::string& name,
                                                                      const std::string& bundle)
{
    return LoadFromBundle(m_Materials, name, bundle);
}

template<class T>
sr::Ref<T> ResourceLoader::LoadFromBundle(Cache<T>& cache, const std::string& name, const std::string& bundle)
{
    if (const auto cached = cache.find(name); cached != cache.end())
        return cached->second;
    const KindRules& rules = RulesOf<T>();
    const sr::Ref<LoadedBundleEntry> entry = BundleLoader::get_Instance().GetLoadedBundle(bundle);
    if (!entry || !entry->Bundle)
    {
        if (rules.syncCachesAndLogs)
            Log(entry ? "the bundle " + bundle + " is missing" : "the bundle " + bundle + " is not loaded", kTag);
        return nullptr;
    }
    const sr::Ref<sr::String> assetName = sr::String::FromUtf8(name);
    // An object of another type under the name counts as missing.
    sr::Ref<T> asset(sr::As<T>(entry->Bundle->LoadAsset(assetName.Get(), sr::TypeOf<T>()).Get()));
    if (!rules.syncCachesAndLogs)
        return asset;
    if (!asset)
    {
        Log(Formatted(rules.notFoundText, name, bundle), std::string(kTag) + " " + rules.syncTag);
        return nullptr;
    }
    cache.emplace(name, asset);
    return asset;
}

void ResourceLoader::LoadSpriteAsync(const std::string& bundle, const std::string& name, AssetCallback callback)
{
    LoadAsync(m_Sprites, bundle, name, std::move(callback));
}

void ResourceLoader::LoadPrefabAsync(const std::string& bundle, const std::string& name, AssetCallback callback)
{
    LoadAsync(m_Prefabs, bundle, name, std::move(callback));
}

void ResourceLoader::LoadAudioClipAsync(const std::string& bundle, const std::string& name, AssetCallback callback)
{
    LoadAsync(m_AudioClips, bundle, name, std::move(callback));
}

void ResourceLoader::LoadMaterialAsync(const std::string& bundle, const std::string& name, AssetCallback callback)
{
    LoadAsync(m_Materials, bundle, name, std::move(callback));
}

template<class T>
void ResourceLoader::LoadAsync(Cache<T>& cache, const std::string& bundle, const std::string& name,
                               AssetCallback callback)
{
    if (cache.contains(name))
        return;
    sr::Ref<BundleLoadRequest> request = sr::New<BundleLoadRequest>();
    request->Entry = LoadedBundleEntry::Create(bundle);
    const sr::Ref<ResourceLoader> self(this);
    request->RequestCallback = [self, &cache](BundleLoadRequest& loaded) { self->OnLoaded(cache, loaded); };
    request->AssetName = sr::String::FromUtf8(name);
    request->AssetType = sr::TypeOf<T>();
    if (callback)
        request->AddCallback(std::move(callback));
    BundleLoader::get_Instance().StartRequest(std::move(request));
}

template<class T>
void ResourceLoader::OnLoaded(Cache<T>& cache, BundleLoadRequest& request)
{
    const std::string name = Utf8(request.AssetName.Get());
    // A request for the same name that finished first filled the cache already.
    if (cache.contains(name))
        return;
    const KindRules& rules = RulesOf<T>();
    sr::Ref<T> asset = AssetOfKind<T>(request.Asset.Get(), rules.exactType);
    if (!asset)
    {
        LogWithStack(name + " " + Utf8(request.ErrorText.Get()), std::string(kTag) + " " + rules.asyncTag);
        return;
    }
    cache.emplace(name, asset);
}

template<class T>
sr::Ref<T> ResourceLoader::LoadOrStart(Cache<T>& cache, const std::string& name, const std::string& bundle,
                                       const AssetCallback& callback)
{
    if (!cache.contains(name))
    {
        LoadAsync(cache, bundle, name, callback);
        return nullptr;
    }
    sr::Ref<T> asset = LoadFromBundle(cache, name, bundle);
    if (callback)
        callback(asset.Get());
    return asset;
}

template sr::Ref<KolviEngine::Sprite> ResourceLoader::LoadOrStart(Cache<KolviEngine::Sprite>&, const std::string&,
                                                                  const std::string&, const AssetCallback&);
template sr::Ref<KolviEngine::GameObject> ResourceLoader::LoadOrStart(Cache<KolviEngine::GameObject>&,
                                                                      const std::string&, const std::string&,
                                                                      const AssetCallback&);
template sr::Ref<KolviEngine::AudioClip> ResourceLoader::LoadOrStart(Cache<KolviEngine::AudioClip>&,
                                                                     const std::string&, const std::string&,
                                                                     const AssetCallback&);
template sr::Ref<KolviEngine::Material> ResourceLoader::LoadOrStart(Cache<KolviEngine::Material>&,
                                                                    const std::string&, const std::string&,
                                                                    const AssetCallback&);

void ResourceLoader::ClearCaches()
{
    m_Sprites.clear();
    m_Prefabs.clear();
    m_AudioClips.clear();
    m_Materials.clear();
}

void ResourceLoader::UnloadAllExcept(const std::vector<std::string>* keep)
{
    ClearCaches();
    BundleLoader::get_Instance().UnloadAllExcept(keep);
    UnloadUnusedAndCollect();
}

std::function<void(const std::string&)>& ResourceLoader::HallMusicPlayer()
{
    static std::function<void(const std::string&)> player = &HallMusicHelper::PlayMusicByName;
    return player;
}

std::function<sr::Ref<KolviEngine::AudioClip>(const std::string&)>& ResourceLoader::BuiltinClipLoader()
{
    static std::function<sr::Ref<KolviEngine::AudioClip>(const std::string&)> loader =
        [](const std::string& path) {
            const sr::Ref<sr::String> text = sr::String::FromUtf8(path);
            return KolviEngine::Resources::Load<KolviEngine::AudioClip>(text.Get());
        };
    return loader;
}

void ResourceLoader::PlayHallMusic()
{
    if (!m_AudioClips.contains(kHallMusicName))
        m_AudioClips.emplace(kHallMusicName,
                                     BuiltinClipLoader()(std::string(kBuiltinAudioFolder) + kHallMusicName));
    if (HallMusicPlayer())
        HallMusicPlayer()(kHallMusicName);
    else
        Log("no hall music player is installed", kTag);
}

void ResourceLoader::UnloadGameBundles(int32_t gameId)
{
    BundleLoader& loader = BundleLoader::get_Instance();
    for (const std::string& name : loader.GetGameBundles(gameId))
        loader.UnloadBundle(name);
    UnloadUnusedAndCollect();
}

void ResourceLoader::PreloadSharedBundle()
{
    BundleLoader::get_Instance().LoadBundle(BundleNames::kSharedBundleName);
}

void ResourceLoader::LoadBundle(const std::string& bundle, GamePlatform::ThreadAction action)
{
    BundleLoader::get_Instance().LoadBundle(bundle, nullptr, {}, nullptr, std::move(action));
}

void ResourceLoader::AnnounceManifestBundle()
{
    BundleLoadedEvent::Post(BundleNames::GetManifestBundleName(), true, static_cast<int32_t>(BundleLoadError::None));
}
} // namespace GameCore
