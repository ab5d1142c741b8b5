#pragma once
// The one object through which the hall gets its downloadable content: the device's and the
// server's version manifests, the download bookkeeping, the game list, and the version check at
// start (forced update, content reset, the start-up download list and its event).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/VersionManager.h"

namespace GamePlatform
{
class HttpRequest;
}

namespace GameCore
{
class BundleDownloader;

class BundleLoader
{
public:
    static constexpr const char* kTag = "BundleLoader";
    // This client's own version number.
    static constexpr double kClientVersion = 3.19;
    static constexpr const char* kVersionRequestType = "text/xml; charset=utf-8";

    BundleLoader();
    // The installed loader, or the process-wide one.
    static BundleLoader& get_Instance();
    // Tests: hands out the given loader until Install(nullptr).
    static void Install(BundleLoader* loader);

    // Version check.
    void Initialize();
    void Reload();
    void LoadLocalVersions();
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

    std::string PlatformFolder;
    std::string LoadRoot;
    std::string FileRoot;
    std::shared_ptr<VersionManager> LocalVersions;
    std::shared_ptr<VersionManager> RemoteVersions;
    std::shared_ptr<BundleDownloader> StartupDownloader;

private:
    void ShowUpdateDialog(int32_t number);
    std::shared_ptr<VersionManager> Local() const;
    std::shared_ptr<VersionManager> Remote() const;
    // The server copy for a comparison: none (never a change) with the bundle switch off or
    // before it arrived.
    std::shared_ptr<VersionManager> RemoteToCompare() const;
};
} // namespace GameCore
