#pragma once
// The download of a new application package, for the forced update on a platform that installs
// packages itself: one file download to the update folder, its progress shown on the hall's
// progress panel every frame, then the package installed (Android) or opened and the application
// quit. On iPhone the forced update opens the address with the system instead, so only the
// folder's clean-up runs there. The platform, the persistent data folder and opening an address
// are the content environment's.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class BundleDownload;

// What the downloader needs of the hall and the engine; the hall fills the progress panel, and
// tests replace the rest.
struct UpdateHost
{
    // The hall's progress panel (fraction 0 to 1); none: nothing is shown.
    std::function<void(float fraction)> setProgress;
    // The engine's data folder (its parent holds the update folder off Android).
    std::function<std::string()> dataPath;
    // The engine's quit.
    std::function<void()> quit;

    static UpdateHost Defaults();
};

class AppUpdateDownloader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AppUpdateDownloader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "AppUpdateDownloader";
    static constexpr const char* kObjectName = "AppUpdateDownloader";
    static constexpr const char* kFolderSuffix = "/AppUpdate";
    static constexpr int32_t kAndroid = 11;

    // Made on first use (and again after its object was destroyed) on a scene object of its own,
    // which a scene load destroys.
    static sr::Ref<AppUpdateDownloader> get_Instance();
    // Tests: hands out the privately made instance until Install(nullptr).
    static void Install(sr::Ref<AppUpdateDownloader> instance);
    static void SetHost(UpdateHost host);
    // The forced update's entry off iPhone: the instance's StartDownload.
    static void DownloadUpdate(const std::string& address);

    // The package's file name is the address's last path part; an address without a usable one
    // ("", "." or "..") is refused with a log line, as is a download without a data folder.
    void StartDownload(const std::string& address);
    // "" on Android without a data folder.
    static std::string GetDownloadFolder();
    // Deletes every file directly in the download folder (folders in it stay); none: nothing.
    static void ClearDownloadFolder();
    float get_Progress() const;
    void Update();

    std::string get_PackagePath() const;
    bool IsDownloading() const { return m_Downloading.load(); }
    bool IsFinished() const { return m_Finished.load(); }

private:
    // On the download's thread: the flags, then (when the package arrived) the finishing step on
    // the main thread.
    void OnDownloadDone(BundleDownload& download);
    void FinishOnMainThread();

    mutable std::mutex m_Lock;
    std::shared_ptr<BundleDownload> m_Download;
    std::string m_PackagePath;
    std::atomic<bool> m_Downloading{false};
    std::atomic<bool> m_Finished{false};
};
} // namespace GameCore
