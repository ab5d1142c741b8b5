#include "Game/Core/Bundles/BundleLoader.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameCore
{
namespace
{
std::atomic<BundleLoader*> g_InstalledLoader{nullptr};
constexpr const char* kUpdateDialogFormat = "A new version is required (%d). Please update the game.";
constexpr const char* kRetryText = "Could not reach the content server. Please try again.";

std::string UpdateDialogText(int32_t number)
{
    char text[128];
    std::snprintf(text, sizeof text, kUpdateDialogFormat, number);
    return text;
}
} // namespace

BundleLoader::BundleLoader()
    : PlatformFolder(BundleNames::GetManifestBundleName()), LoadRoot(BundlePaths::GetPersistentDataPath()),
      FileRoot(LoadRoot)
{
}

BundleLoader& BundleLoader::get_Instance()
{
    if (BundleLoader* installed = g_InstalledLoader.load())
        return *installed;
    static BundleLoader loader;
    return loader;
}

void BundleLoader::Install(BundleLoader* loader)
{
    g_InstalledLoader = loader;
}

std::shared_ptr<VersionManager> BundleLoader::Local() const
{
    std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
    return LocalVersions;
}

std::shared_ptr<VersionManager> BundleLoader::Remote() const
{
    std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
    return RemoteVersions;
}

void BundleLoader::Initialize()
{
    Log("checking the content versions", kTag);
    Reload();
}

void BundleLoader::Reload()
{
    LoadLocalVersions();
    RequestRemoteVersions();
}

void BundleLoader::LoadLocalVersions()
{
    const std::string path = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, true);
    try
    {
        std::error_code error;
        if (std::filesystem::exists(path, error))
        {
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            auto local = std::make_shared<VersionManager>();
            local->LoadXml(text);
            local->BuildIndex();
            std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
            LocalVersions = std::move(local);
        }
        else
        {
            Log("no device copy of the versions at " + path, kTag);
            DeleteLocalBundles();
        }
    }
    catch (const std::exception& failure)
    {
        Log(std::string("the device copy of the versions is unreadable: ") + failure.what(), kTag);
        DeleteLocalVersionFile();
        DeleteLocalBundles();
    }
}

void BundleLoader::DeleteLocalBundles()
{
    Log("deleting the stored bundles", kTag);
    std::error_code error;
    std::filesystem::remove_all(FileRoot + BundleNames::kContentFolder + PlatformFolder, error);
}

void BundleLoader::DeleteLocalVersionFile()
{
    std::error_code error;
    std::filesystem::remove(BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, true), error);
}

void BundleLoader::RequestRemoteVersions()
{
    const std::string address = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, false);
    Log("requesting the versions from " + address, kTag);
    const auto request = GamePlatform::HttpRequest::CreateWithBody(
        address, [this](GamePlatform::HttpRequest& answered) { OnRemoteVersions(answered); }, kVersionRequestType);
    if (request)
        request->StartThread();
}

void BundleLoader::OnRemoteVersions(GamePlatform::HttpRequest& request)
{
    if (!request.IsError)
        ApplyRemoteVersions(request.get_Text());
    else
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this] { ShowRetryMessage(); });
}

void BundleLoader::ShowRetryMessage()
{
    ContentEnvironment::Current().showMessage(kRetryText, [this] { OnFailureAction(); }, nullptr);
}

void BundleLoader::ShowUpdateDialog(int32_t number)
{
    const std::string text = UpdateDialogText(number);
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this, text] {
        ContentEnvironment::Current().showMessage(text, [this] { OpenUpdateUrl(); }, [this] { OnFailureAction(); });
    });
}

void BundleLoader::ApplyRemoteVersions(const std::string& text)
{
    Log("received the versions: " + text, kTag);
    try
    {
        auto remote = std::make_shared<VersionManager>();
        remote->LoadXml(text);
        remote->BuildIndex();
        if (!remote->ClientVersion || !remote->ContentVersion)
            throw std::runtime_error("the server's versions carry no client or content version");
        std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
        RemoteVersions = std::move(remote);
    }
    catch (const std::exception& failure)
    {
        Log(std::string("the server's versions are unreadable: ") + failure.what(), kTag);
        ShowUpdateDialog(1);
        return;
    }
    if (!Local())
    {
        std::shared_ptr<VersionManager> remote = Remote();
        {
            std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
            LocalVersions = remote;
        }
        remote->Save(false);
    }
    if (IsForcedUpdate())
    {
        Log("the server requires a newer client", kTag);
        ShowUpdateDialog(0);
        return;
    }
    if (IsContentVersionNewer())
    {
        DeleteLocalBundles();
        std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
        LocalVersions = RemoteVersions;
    }
    if (const auto downloader = BundleDownloader::get_Instance())
        downloader->BuildStartupList();
    PostContentEvent(sr::New<VersionCheckedEvent>(true, sr::String::Empty()));
}

std::shared_ptr<VersionManager> BundleLoader::RemoteToCompare() const
{
    if (!ContentEnvironment::Current().useBundles)
        return nullptr;
    auto remote = Remote();
    if (!remote)
        Log("no server versions to compare", kTag);
    return remote;
}

bool BundleLoader::IsForcedUpdate() const
{
    const auto remote = RemoteToCompare();
    return remote && remote->ClientVersion && remote->ClientVersion->Value > kClientVersion;
}

bool BundleLoader::IsContentVersionNewer() const
{
    const auto remote = RemoteToCompare();
    if (!remote)
        return false;
    const double remoteValue = remote->ContentVersion ? remote->ContentVersion->Value : 0.0;
    if (remoteValue == 0.0)
        return false;
    const auto local = Local();
    const double localValue = local && local->ContentVersion ? local->ContentVersion->Value : 0.0;
    return remoteValue > localValue;
}

void BundleLoader::OpenUpdateUrl()
{
    const auto remote = Remote();
    const std::string address = remote ? remote->Update.Url : std::string();
    if (address.empty())
        return;
    if (ContentEnvironment::Current().platform() == 8)
        ContentEnvironment::Current().openUrl(address);
    else
        Log("the update package would be downloaded from " + address, kTag);
}

bool BundleLoader::NeedsUpdate(const std::string& name) const
{
    const auto remote = Remote();
    if (!remote)
    {
        Log("no server versions: " + name + " needs no update", kTag);
        return false;
    }
    const auto local = Local();
    if (!local)
    {
        Log("no device versions: " + name + " needs an update", kTag);
        return true;
    }
    const double r = remote->GetVersion(name);
    const double l = local->GetVersion(name);
    if (r == l)
        return false;
    Log(name + " has version " + std::to_string(l) + ", the server " + std::to_string(r) + ", downloaded " +
            (local->IsDownloaded(name) ? "true" : "false"),
        kTag);
    return true;
}

bool BundleLoader::IsDownloaded(const std::string& name) const
{
    const auto local = Local();
    return local && local->IsDownloaded(name);
}

void BundleLoader::MarkDownloaded(const std::string& name, bool downloaded)
{
    const auto local = Local();
    if (!local)
        return;
    const auto remote = Remote();
    local->SetEntry(name, downloaded, remote ? remote->GetVersion(name) : 0.0);
}

void BundleLoader::SetDownloaded(const std::string& name, bool downloaded)
{
    if (const auto local = Local())
        local->SetDownloaded(name, downloaded);
}

std::vector<int32_t> BundleLoader::GetEnabledGameIds() const
{
    const auto local = Local();
    return local ? local->GetEnabledGameIds() : std::vector<int32_t>{};
}

std::vector<int32_t> BundleLoader::GetDisabledGameIds() const
{
    const auto local = Local();
    return local ? local->GetDisabledGameIds() : std::vector<int32_t>{};
}

std::vector<int32_t> BundleLoader::GetAllGameIds() const
{
    const auto local = Local();
    return local ? local->GetAllGameIds() : std::vector<int32_t>{};
}

bool BundleLoader::IsGameEnabled(int32_t gameId) const
{
    const auto local = Local();
    return local && local->IsGameEnabled(gameId);
}

void BundleLoader::SetGameEnabled(int32_t gameId, bool enabled)
{
    if (const auto local = Local())
        local->SetGameEnabled(gameId, enabled);
}

void BundleLoader::SetEnabledGames(const std::vector<int32_t>& gameIds)
{
    if (const auto local = Local())
        local->SetEnabledGames(gameIds);
}

bool BundleLoader::HasGameVersion(int32_t gameId) const
{
    const auto local = Local();
    return local && local->HasGame(gameId);
}

std::vector<std::string> BundleLoader::GetGameBundles(int32_t gameId) const
{
    const auto local = Local();
    return local ? local->GetGameBundleNames(gameId) : std::vector<std::string>{};
}

BundleDownloader& BundleLoader::CreateStartupDownloader()
{
    StartupDownloader = std::make_shared<BundleDownloader>();
    return *StartupDownloader;
}
} // namespace GameCore
