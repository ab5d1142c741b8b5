#include "Game/Core/Resources/AppUpdateDownloader.h"

#include <filesystem>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Platform/Bridge/AndroidBridge.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "ScriptAPI/Application.h"

namespace GameCore
{
namespace
{
sr::StaticRef<AppUpdateDownloader> s_Instance;
bool s_Installed = false;

UpdateHost& Host()
{
    static UpdateHost host = UpdateHost::Defaults();
    return host;
}
} // namespace

KV_REFLECT(AppUpdateDownloader, kCoreNamespace, "AppUpdateDownloader", kGameAssembly)
{
    KV_M(Update);
}

UpdateHost UpdateHost::Defaults()
{
    UpdateHost host;
    host.dataPath = [] { return KolviEngine::Application::get_dataPath()->ToUtf8(); };
    host.quit = [] { KolviEngine::Application::Quit(); };
    return host;
}

sr::Ref<AppUpdateDownloader> AppUpdateDownloader::get_Instance()
{
    if (s_Installed)
        return s_Instance;
    if (!s_Instance)
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
        s_Instance = sr::Cast<AppUpdateDownloader>(object->AddComponent(sr::TypeOf<AppUpdateDownloader>()));
    }
    return s_Instance;
}

void AppUpdateDownloader::Install(sr::Ref<AppUpdateDownloader> instance)
{
    s_Installed = instance.Get() != nullptr;
    s_Instance = std::move(instance);
}

void AppUpdateDownloader::SetHost(UpdateHost host)
{
    UpdateHost defaults = UpdateHost::Defaults();
    if (!host.dataPath)
        host.dataPath = std::move(defaults.dataPath);
    if (!host.quit)
        host.quit = std::move(defaults.quit);
    Host() = std::move(host);
}

void AppUpdateDownloader::DownloadUpdate(const std::string& address)
{
    // An installed instance may be on no scene object, so the reference is tested, not the object.
    if (const sr::Ref<AppUpdateDownloader> downloader = get_Instance(); downloader.Get())
        downloader->StartDownload(address);
}

std::string AppUpdateDownloader::GetDownloadFolder()
{
    const ContentEnvironment& environment = ContentEnvironment::Current();
    const std::string base = environment.platform() == kAndroid
                                 ? environment.persistentDataPath()
                                 : std::filesystem::absolute(Host().dataPath()).parent_path().string();
    if (base.empty())
        return {}; // no data folder: no update folder, rather than one at the file system's root
    const std::string folder = base + kFolderSuffix;
    LogWithStack("the update folder is " + folder, kTag);
    return folder;
}

void AppUpdateDownloader::ClearDownloadFolder()
{
    const std::string folder = GetDownloadFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (!entry.is_directory(error))
            std::filesystem::remove(entry.path(), error);
}

void AppUpdateDownloader::StartDownload(const std::string& address)
{
    const size_t separator = address.find_last_of('/');
    const std::string fileName = separator == std::string::npos ? address : address.substr(separator + 1);
    if (fileName.empty() || fileName == "." || fileName == "..")
    {
        LogWithStack("the update address " + address + " names no package file", kTag);
        return;
    }
    const std::string folder = GetDownloadFolder();
    if (folder.empty())
    {
        LogWithStack("no data folder to keep the update " + fileName + " in", kTag);
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + fileName;
    const sr::Ref<AppUpdateDownloader> self(this);
    std::lock_guard hold(m_Lock);
    m_PackagePath = path;
    m_Downloading = true;
    m_Download = BundleDownload::Start(path, address, false,
                                       [self](BundleDownload& download) { self->OnDownloadDone(download); }, "");
}

float AppUpdateDownloader::get_Progress() const
{
    std::lock_guard hold(m_Lock);
    return m_Download ? m_Download->get_Progress() : 0.0f;
}

std::string AppUpdateDownloader::get_PackagePath() const
{
    std::lock_guard hold(m_Lock);
    return m_PackagePath;
}

void AppUpdateDownloader::Update()
{
    float fraction = 0.0f;
    {
        // The flag and the download change together (OnDownloadDone), so a frame never shows the
        // progress of a download that already ended.
        std::lock_guard hold(m_Lock);
        if (!m_Downloading)
            return;
        fraction = m_Download ? m_Download->get_Progress() : 0.0f;
    }
    if (Host().setProgress)
        Host().setProgress(fraction);
}

void AppUpdateDownloader::OnDownloadDone(BundleDownload& download)
{
    {
        std::lock_guard hold(m_Lock);
        m_Downloading = false;
        m_Download.reset();
    }
    // A package that did not arrive is neither installed nor opened, and the game keeps running:
    // the player can start the update again.
    if (download.Failed)
    {
        LogWithStack("the update package did not arrive (" + download.GetStatusText() + "): " + download.Url, kTag);
        return;
    }
    m_Finished = true;
    const sr::Ref<AppUpdateDownloader> self(this);
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([self] { self->FinishOnMainThread(); });
}

void AppUpdateDownloader::FinishOnMainThread()
{
    if (Host().setProgress)
        Host().setProgress(1.0f);
    const std::string path = get_PackagePath();
    if (ContentEnvironment::Current().platform() == kAndroid)
    {
        GamePlatform::AndroidBridge::get_Instance().InstallPackage(path);
        return;
    }
    ContentEnvironment::Current().openUrl(path);
    GameHall::AppRoot::SetQuitting(true);
    Host().quit();
}
} // namespace GameCore
