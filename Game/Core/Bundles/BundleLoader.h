#pragma once
// The one object through which the hall gets its downloadable content: the device's and the
// server's version manifests, the download bookkeeping, the game list, the version check at
// start (forced update, content reset, the start-up download list and its event), and the loads
// of stored bundles into memory with the table of loaded bundles. A behaviour on an object that
// survives scene loads; everything but the version request's callback runs on the main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoad.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"

namespace GamePlatform
{
class HttpRequest;
}

namespace GameCore
{
class BundleDownloader;

class BundleLoader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BundleLoader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "BundleLoader";
    static constexpr const char* kObjectName = "BundleLoader";
    // The manifest asset's name in the manifest bundle.
    static constexpr const char* kManifestAssetName = "AssetBundleManifest";
    using Table = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<LoadedBundleEntry>>;
    using TaskTable = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<BundleLoadTask>>;
    // This client's own version number.
    static constexpr double kClientVersion = 3.19;
    static constexpr const char* kVersionRequestType = "text/xml; charset=utf-8";

    BundleLoader();
    // The installed loader, or the process-wide one, made on first use on its own object (an engine
    // object: made on the main thread only).
    static BundleLoader& get_Instance();
    // The loader `get_Instance` hands out if one is there, never making one: what a download's
    // thread reaches (a loader made now would hold no version tables to mark anyway).
    static BundleLoader* Existing();
    // Tests: hands out the given loader until Install(nullptr).
    static void Install(BundleLoader* loader);

    // Version check.
    void Initialize();
    void Reload();
    void LoadLocalVersions();
    // Never waits: while the last request for the versions is still ending, the new one starts
    // from a later frame.
    void RequestRemoteVersions();
    void OnRemoteVersions(GamePlatform::HttpRequest& request);
    void ApplyRemoteVersions(const std::string& text);
    bool IsForcedUpdate() const;
    bool IsContentVersionNewer() const;
    void DeleteLocalBundles();
    void DeleteLocalVersionFile();
    void OpenUpdateUrl();
    void ShowRetryMessage();
    // The failure action of every message box: check again.
    void OnFailureAction() { Reload(); }

    // Download bookkeeping.
    bool NeedsUpdate(const std::string& name) const;
    bool IsDownloaded(const std::string& name) const;
    void MarkDownloaded(const std::string& name, bool downloaded);
    void SetDownloaded(const std::string& name, bool downloaded);
    // Stored and recorded downloaded; no version comparison, nothing deleted.
    static bool IsBundleReady(const std::string& name);
    // Stored, recorded downloaded and at the server's version; a stored file of another version
    // is deleted (and the answer is false).
    static bool IsBundleCurrent(const std::string& name);

    // Game list (empty and false before the device copy is known).
    std::vector<int32_t> GetEnabledGameIds() const;
    std::vector<int32_t> GetDisabledGameIds() const;
    std::vector<int32_t> GetAllGameIds() const;
    bool IsGameEnabled(int32_t gameId) const;
    void SetGameEnabled(int32_t gameId, bool enabled);
    void SetEnabledGames(const std::vector<int32_t>& gameIds);
    bool HasGameVersion(int32_t gameId) const;
    // The names of the game's kind 10 bundles in the device copy.
    std::vector<std::string> GetGameBundles(int32_t gameId) const;

    BundleDownloader& CreateStartupDownloader();

    // Loading and unloading (main thread).
    void LoadManifestBundle();
    // The manifest bundle's request callback: keeps the manifest, or shows the failure box.
    void OnManifestLoaded(BundleLoadRequest& request);
    KolviEngine::AssetBundleManifest* GetManifest() const { return Manifest.Get(); }
    void LoadBundle(const std::string& name, BundleLoadRequest::Callback callback = nullptr,
                    const std::string& assetName = {}, sr::Type* assetType = nullptr,
                    GamePlatform::ThreadAction finalAction = nullptr);
    void StartRequest(sr::Ref<BundleLoadRequest> request);
    void StartTask(sr::Ref<BundleLoadRequest> request, bool isManifest);
    sr::Ref<LoadedBundleEntry> GetLoadedBundle(const std::string& name) const;
    bool IsLoaded(const std::string& name) const;
    bool AddLoaded(LoadedBundleEntry* entry);
    bool RemoveLoaded(LoadedBundleEntry* entry);
    bool RegisterTask(BundleLoadTask* task);
    bool UnregisterTask(BundleLoadTask* task);
    bool HasTask(const std::string& name) const;
    sr::Ref<BundleLoadTask> GetTask(const std::string& name) const;
    // Unloads the bundle and each of its dependencies (kinds 2 and 6 stay).
    void UnloadBundle(const std::string& name);
    // Unloads every loaded bundle but the kept ones and the manifest bundle (none: keep only that).
    void UnloadAllExcept(const std::vector<std::string>* keep);
    void OnTaskFinished(BundleLoadTask& task);
    sr::Enumerator FinishTask(sr::Ref<BundleLoadTask> task);
    // The answer of a request whose bundle is loaded: the asset, then the callbacks.
    sr::Enumerator Deliver(sr::Ref<BundleLoadRequest> request);
    sr::Enumerator LoadAsset(sr::Ref<BundleLoadRequest> request);
    // Drops every running task's request and quits the application.
    void Quit();
    // A loader that goes drops its tasks with their objects: none may call back into it.
    void OnDestroy();
    // Deletes every stored bundle and the device copy of the versions.
    void DeleteAllFiles();
    // The message box; single: the ok button alone.
    static void ShowMessage(const std::string& text, GamePlatform::ThreadAction ok, GamePlatform::ThreadAction cancel,
                            bool single);

    std::string PlatformFolder;
    std::string LoadRoot;
    std::string FileRoot;
    std::shared_ptr<VersionManager> LocalVersions;
    std::shared_ptr<VersionManager> RemoteVersions;
    std::shared_ptr<BundleDownloader> StartupDownloader;
    sr::Ref<KolviEngine::AssetBundleManifest> Manifest;
    sr::Ref<TaskTable> Tasks = sr::New<TaskTable>();
    sr::Ref<Table> Loaded = sr::New<Table>();

private:
    // Disposes every running task and destroys its object, so that none calls back.
    void DropTasks();
    void RequestRemoteVersionsBy(std::chrono::steady_clock::time_point limit);
    // One name: resident bundles stay; an unknown name is logged.
    void UnloadOne(const std::string& name);
    void ShowUpdateDialog(int32_t number);
    std::shared_ptr<VersionManager> Local() const;
    std::shared_ptr<VersionManager> Remote() const;
    // The server copy for a comparison: none (never a change) with the bundle switch off or
    // before it arrived.
    std::shared_ptr<VersionManager> RemoteToCompare() const;
};
} // namespace GameCore
