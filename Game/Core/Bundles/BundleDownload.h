#pragma once
// One file fetched over HTTP on a thread of its own: a partial file is resumed with a range
// request, failures are retried by class after a pause, the finished file is marked excluded
// from backup. Around it, the shared download state of the downloaders and the list downloader.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"

namespace GamePlatform
{
class ManagedThread;
}

namespace GameCore
{
enum class DownloadError : int32_t
{
    None = -1,
    SizeMismatch = 2,
    FileFailure = 4,
    NetworkFailure = 6,
    OtherFailure = 7,
    Incomplete = 8,
    NotFound = 9,
    Aborted = 10,
};

class BundleDownload : public std::enable_shared_from_this<BundleDownload>
{
public:
    static constexpr const char* kTag = "BundleDownload";
    static constexpr int32_t kMaxRetries = 500;
    using Callback = std::function<void(BundleDownload& download)>;

    // Per-attempt time-outs of the length request and of the transfer, and the pause before a
    // retry; tests shorten them.
    static std::atomic<int32_t> FirstTimeoutMs;
    static std::atomic<int32_t> SecondTimeoutMs;
    static std::atomic<int32_t> RetryPauseMs;

    // Starts at once on its own thread.
    static std::shared_ptr<BundleDownload> Start(std::string path, std::string url, bool restartWhenComplete,
                                                 Callback callback, std::string name);
    BundleDownload(std::string path, std::string url, bool restartWhenComplete, Callback callback, std::string name);

    float get_Progress() const { return Progress.load(); }
    // Stops the transfer (unless done) and drops the references.
    void Release();
    // Stops the transfer at its next piece; the attempt ends incomplete and is not retried.
    void Stop() { Running = false; }
    std::string GetStatusText() const;
    static std::string StatusText(DownloadError code);

    std::string LastError;
    std::atomic<DownloadError> ErrorCode{DownloadError::None};
    std::string Path;
    std::string Url;
    std::atomic<bool> Done{false};
    std::atomic<float> Progress{0.0f};
    std::atomic<bool> Started{false};
    std::atomic<bool> Failed{false};
    std::string Name;
    std::atomic<bool> Running{false};
    bool RestartWhenComplete = false;
    // Attempts made so far.
    std::atomic<int32_t> Attempts{0};
    const std::shared_ptr<GamePlatform::ManagedThread>& Thread() const { return m_Thread; }

private:
    void Run();
    void Attempt();
    bool ShouldRetry();
    void Finish();
    void Fail(DownloadError code, const std::string& text);

    Callback m_Callback;
    std::shared_ptr<GamePlatform::ManagedThread> m_Thread;
    std::mutex m_ReleaseLock;
};

// A list of bundle names downloaded one after the other, and the download state shared by all
// downloaders.
class BundleDownloader : public std::enable_shared_from_this<BundleDownloader>
{
public:
    static constexpr const char* kTag = "BundleDownloader";

    virtual ~BundleDownloader() = default;
    // The shared start-up downloader (none while the application quits).
    static std::shared_ptr<BundleDownloader> get_Instance();

    virtual void BuildStartupList();
    // Further lists of the shared downloader: the hall's two further bundles; the interface
    // bundle (appended unchecked) and every enabled game's scene bundle; every enabled game's
    // sound bundle.
    void AddHallExtras();
    void AddSceneBundles();
    void AddSoundBundles();
    virtual void Add(const std::string& name);
    void AddRange(const std::vector<std::string>& names);
    virtual void Start();
    virtual std::string GetCurrentName() const;
    // The completion step of this downloader's downloads (on the download's thread): recorded,
    // the list moves on and event 0x80000006 tells of it. The hall also calls it without a
    // download for a bundle that was already present (its event came at once, the list stayed).
    virtual void Next(BundleDownload* download);
    bool IsFinished() const;
    int32_t GetCount() const;
    std::vector<std::string> Names() const;

    void StartDownload(const std::string& name);
    static bool IsReady(const std::string& name);
    static bool IsDownloading(const std::string& name);
    static float GetDownloadProgress(const std::string& name);
    static std::shared_ptr<BundleDownload> GetDownload(const std::string& name);
    // The recording completion step: the event, the downloaded mark or the deletion, and the
    // download leaves the table.
    static void OnDownloadFinished(BundleDownload& download);
    // Event 0x80000006 for the finished download.
    static void PostFinished(BundleDownload& download);
    static int32_t InProgressCount();
    static bool CheckWifi();
    static bool OnWifi();
    // Stops every download in progress; each leaves the table through its completion step.
    static void StopAll();

    bool Held = false;

protected:
    static void Remove(const std::string& name);
    // The completion step's first half: the download leaves the table and, when it did not
    // fail, is recorded as downloaded (a failed one keeps its file for a later resume).
    static void Record(BundleDownload* download);
    // Its second half: the next name, started; true when the list is finished.
    bool Advance();

    mutable std::mutex m_ListLock;
    std::vector<std::string> m_Names;
    int32_t m_Index = 0;
};
// The downloader of one hall screen: a game's bundles (or any list) with a completion action and
// an error callback. It follows the download events too, so it waits for a bundle another
// downloader fetches. It must be disposed to remove its event handler.
class GameBundleDownloader final : public BundleDownloader
{
public:
    using DoneAction = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& statusText)>;

    static std::shared_ptr<GameBundleDownloader> Create();
    ~GameBundleDownloader() override;

    void DownloadGame(int32_t gameId, DoneAction done);
    void DownloadList(const std::vector<std::string>& names, DoneAction done);
    void DownloadOne(const std::string& name, DoneAction done);
    void Restart(DoneAction done);
    float GetProgress() const;
    bool Contains(const std::string& name) const;
    bool IsIdle() const;
    void Dispose();

    void Add(const std::string& name) override;
    void Start() override;
    void Next(BundleDownload* download) override;
    // A download event (main thread): a success for the current name moves on, a failure is
    // reported and the downloader stays.
    void OnBundleEvent(GameEvent* event);

    ErrorCallback OnError;

private:
    GameBundleDownloader() = default;
    void Reset(DoneAction done);
    void Complete();

    DoneAction m_OnDone;
    sr::Ref<EventCallback> m_Handler;
};
} // namespace GameCore
