#pragma once
// The second, smaller way to reach bundles: downloads through the engine's bundle cache (keyed by
// the manifest's hash of each bundle), dependencies with reference counts, variant choice by a
// priority list, and operations a coroutine waits on (an asset, a scene, the manifest). All state
// is static; the behaviour exists only so that the engine calls Update once a frame. Main thread.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
// A downloaded bundle and the number of requests that hold it.
class LoadedBundle final : public sr::Object
{
    KV_CLASS(LoadedBundle, sr::Object)
public:
    sr::Ref<KolviEngine::AssetBundle> bundle;
    int32_t referenceCount = 1;
};

// What a coroutine waits on: it runs while IsDone is false. The manager calls Update each frame
// until it answers false.
class BundleLoadOperation : public sr::Object, public sr::IEnumerator
{
    KV_CLASS(BundleLoadOperation, sr::Object)
public:
    virtual bool Update() = 0;
    virtual bool IsDone() = 0;

    sr::Ref<sr::Object> get_Current() override { return nullptr; }
    bool MoveNext() override { return !IsDone(); }
    void Reset() override {}
};

class BundleAssetOperation : public BundleLoadOperation
{
    KV_CLASS(BundleAssetOperation, BundleLoadOperation)
public:
    // The loaded asset once the engine's request is done, else none.
    virtual sr::Ref<KolviEngine::Object> GetLoadedAsset() = 0;
    template<class T>
    sr::Ref<T> GetAsset()
    {
        return KolviEngine::CastTo<T>(GetLoadedAsset());
    }
};

class BundleAssetLoadOperation : public BundleAssetOperation
{
    KV_CLASS(BundleAssetLoadOperation, BundleAssetOperation)
public:
    static sr::Ref<BundleAssetLoadOperation> Create(const std::string& bundle, const std::string& asset,
                                                    sr::Type* type);
    bool Update() override;
    bool IsDone() override;
    sr::Ref<KolviEngine::Object> GetLoadedAsset() override;

    sr::Ref<sr::String> bundleName;
    sr::Ref<sr::String> assetName;
    sr::Ref<sr::String> downloadError;
    sr::Ref<sr::Type> assetType;
    sr::Ref<KolviEngine::AssetBundleRequest> request;

protected:
    void Fill(const std::string& bundle, const std::string& asset, sr::Type* type);
};

// Stores the manifest once it is loaded.
class BundleManifestLoadOperation final : public BundleAssetLoadOperation
{
    KV_CLASS(BundleManifestLoadOperation, BundleAssetLoadOperation)
public:
    static sr::Ref<BundleManifestLoadOperation> Create(const std::string& bundle);
    bool Update() override;
};

class BundleLevelLoadOperation final : public BundleLoadOperation
{
    KV_CLASS(BundleLevelLoadOperation, BundleLoadOperation)
public:
    static sr::Ref<BundleLevelLoadOperation> Create(const std::string& bundle, const std::string& level,
                                                    bool additive);
    bool Update() override;
    bool IsDone() override;

    sr::Ref<sr::String> bundleName;
    sr::Ref<sr::String> levelName;
    bool additive = false;
    sr::Ref<sr::String> downloadError;
    sr::Ref<KolviEngine::AsyncOperation> request;
};

class BundleManager final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BundleManager, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "BundleManager";
    static constexpr const char* kManifestAssetName = "AssetBundleManifest";

    // Makes the manager's object (kept across scene loads) and starts the manifest's download.
    static sr::Ref<BundleManifestLoadOperation> Initialize(const std::string& manifestBundle);
    static sr::Ref<BundleAssetLoadOperation> LoadAssetFromBundle(const std::string& bundle, const std::string& asset,
                                                                 sr::Type* type);
    static sr::Ref<BundleLevelLoadOperation> LoadSceneFromBundle(const std::string& bundle, const std::string& scene,
                                                                 bool additive);
    // Downloads the bundle (its variant unless it is the manifest) and then its dependencies.
    static void RequestBundle(std::string name, bool isManifest);
    // Drops one reference of the bundle and of each of its dependencies.
    static void ReleaseBundle(const std::string& name);
    // None while it or a dependency still downloads, or when its own download failed (then the
    // error is set); a failed dependency sets the error and still gives the bundle.
    static sr::Ref<LoadedBundle> GetReadyBundle(const std::string& name, std::string& error);
    // The listed bundle of the same base name with the best active variant, else the name.
    static std::string ResolveVariant(const std::string& name);
    void Update();

    static const std::string& get_downloadBaseUrl();
    static void set_downloadBaseUrl(std::string url);
    static const std::vector<std::string>& get_activeVariants();
    static void set_activeVariants(std::vector<std::string> variants);
    static void SetManifest(KolviEngine::AssetBundleManifest* manifest);
    static KolviEngine::AssetBundleManifest* GetManifest();

    // The state as the manager sees it (tests and diagnostics).
    static int32_t OperationCount();
    static bool IsDownloading(const std::string& name);
    // Every table emptied and every download given back (tests; the process keeps one state).
    static void Clear();

private:
    // True when the bundle was ready (one more reference) or is downloading already.
    static bool RequestBundleDownload(const std::string& name, bool isManifest);
    static void RequestDependencies(const std::string& name);
    static void ReleaseOnce(const std::string& name);
    static void RunDownloads();
    static void RunOperations();
};
} // namespace GameCore
