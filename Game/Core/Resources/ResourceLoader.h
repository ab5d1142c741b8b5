#pragma once
// Where the hall and every game get their sprites, prefabs, audio clips and materials by name:
// out of the bundles the bundle loader has loaded, cached by name so that a second request costs
// one look-up. It also owns the clean-up between the hall and a game (caches emptied, bundles
// unloaded, unused assets unloaded, a garbage collection) and a few shortcuts of the hall's scene
// loader. One instance, made on first use; main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Core/Bundles/BundleLoad.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class ResourceLoader final : public sr::Object
{
    KV_CLASS(ResourceLoader, sr::Object)
public:
    static constexpr const char* kTag = "ResourceLoader";
    static constexpr const char* kHallMusicName = "hall_music";
    // The built-in resources' folder of the hall's audio; the clip's name follows.
    static constexpr const char* kBuiltinAudioFolder = "Audio/";
    using AssetCallback = BundleLoadRequest::AssetCallback;

    static ResourceLoader& get_Instance();

    void SetGameId(int32_t gameId) { m_GameId = gameId; }
    int32_t GetGameId() const { return m_GameId; }
    // The current game's bundle of the kind (0: the game's bundle without a kind part).
    std::string GetGameBundleName(int32_t kind) const;

    // By game and kind: the cache, else the by-bundle load.
    sr::Ref<KolviEngine::Sprite> LoadSprite(const std::string& name, int32_t kind);
    sr::Ref<KolviEngine::GameObject> LoadPrefab(const std::string& name, int32_t kind);
    sr::Ref<KolviEngine::AudioClip> LoadAudioClip(const std::string& name, int32_t kind);
    sr::Ref<KolviEngine::Material> LoadMaterial(const std::string& name, int32_t kind);
    // From a loaded bundle. Sprites and prefabs are cached and each failure logged; clips and
    // materials are neither cached nor logged here.
    sr::Ref<KolviEngine::Sprite> LoadSpriteFromBundle(const std::string& name, const std::string& bundle);
    sr::Ref<KolviEngine::GameObject> LoadPrefabFromBundle(const std::string& name, const std::string& bundle);
    sr::Ref<KolviEngine::AudioClip> LoadAudioClipFromBundle(const std::string& name, const std::string& bundle);
    sr::Ref<KolviEngine::Material> LoadMaterialFromBundle(const std::string& name, const std::string& bundle);
    bool HasSprite(const std::string& name) const { return m_Sprites.contains(name); }
    bool HasPrefab(const std::string& name) const { return m_Prefabs.contains(name); }
    bool HasAudioClip(const std::string& name) const { return m_AudioClips.contains(name); }
    bool HasMaterial(const std::string& name) const { return m_Materials.contains(name); }
    // A bundle load request for the asset, unless the name is cached (then nothing, no callback).
    // The callback gets the asset the bundle gave, cached or not.
    void LoadSpriteAsync(const std::string& bundle, const std::string& name, AssetCallback callback = nullptr);
    void LoadPrefabAsync(const std::string& bundle, const std::string& name, AssetCallback callback = nullptr);
    void LoadAudioClipAsync(const std::string& bundle, const std::string& name, AssetCallback callback = nullptr);
    void LoadMaterialAsync(const std::string& bundle, const std::string& name, AssetCallback callback = nullptr);

    // One of the four kinds by type: a cached name answers at once (the callback before the
    // return); otherwise the asynchronous load starts and none is returned. Any other type: none.
    template<class T>
    sr::Ref<T> Load(const std::string& name, AssetCallback callback, int32_t kind)
    {
        const std::string bundle = GetGameBundleName(kind);
        if constexpr (std::is_same_v<T, KolviEngine::Sprite>)
            return LoadOrStart(m_Sprites, name, bundle, callback);
        else if constexpr (std::is_same_v<T, KolviEngine::GameObject>)
            return LoadOrStart(m_Prefabs, name, bundle, callback);
        else if constexpr (std::is_same_v<T, KolviEngine::AudioClip>)
            return LoadOrStart(m_AudioClips, name, bundle, callback);
        else if constexpr (std::is_same_v<T, KolviEngine::Material>)
            return LoadOrStart(m_Materials, name, bundle, callback);
        else
            return nullptr;
    }

    void ClearCaches();
    // Empties the caches, unloads every bundle but the kept ones (and the manifest bundle), the
    // unused assets, and collects garbage.
    void UnloadAllExcept(const std::vector<std::string>* keep);
    void UnloadAll() { UnloadAllExcept(nullptr); }
    // The built-in hall music (cached under its name, even when none was found), played through
    // the hall's music player.
    void PlayHallMusic();
    // The hall's music player: plays the clip of the name (the hall's music helper unless replaced).
    static std::function<void(const std::string& clipName)>& HallMusicPlayer();
    // Loads a clip of the built-in resources (tests give their own).
    static std::function<sr::Ref<KolviEngine::AudioClip>(const std::string& path)>& BuiltinClipLoader();

    static void UnloadGameBundles(int32_t gameId);
    static void PreloadSharedBundle();
    static void LoadBundle(const std::string& bundle, GamePlatform::ThreadAction action);
    // Reports the manifest bundle as loaded (event 0x80000007, success, code 0).
    static void AnnounceManifestBundle();

private:
    template<class T>
    using Cache = sr::UnorderedMap<std::string, sr::Ref<T>>;
    // What differs between the kinds: whether the synchronous path caches and logs, whether an
    // asynchronous result must be exactly of the type or may derive from it, and the log texts.
    struct KindRules
    {
        bool syncCachesAndLogs;
        bool exactType;
        const char* notFoundText;
        const char* syncTag;
        const char* asyncTag;
    };
    template<class T>
    static const KindRules& RulesOf();

    template<class T>
    sr::Ref<T> LoadFromBundle(Cache<T>& cache, const std::string& name, const std::string& bundle);
    template<class T>
    void LoadAsync(Cache<T>& cache, const std::string& bundle, const std::string& name, AssetCallback callback);
    template<class T>
    void OnLoaded(Cache<T>& cache, BundleLoadRequest& request);
    template<class T>
    sr::Ref<T> LoadOrStart(Cache<T>& cache, const std::string& name, const std::string& bundle,
                           const AssetCallback& callback);

    Cache<KolviEngine::Sprite> m_Sprites;
    Cache<KolviEngine::GameObject> m_Prefabs;
    Cache<KolviEngine::AudioClip> m_AudioClips;
    Cache<KolviEngine::Material> m_Materials;
    int32_t m_GameId = 0;
};
} // namespace GameCore
