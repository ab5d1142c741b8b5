/*
 * Fetches bundle files over HTTP and keeps one table of running transfers that all downloaders
 * share. StartDownload enters a BundleDownload in that table; its thread repeats Attempt from Run,
 * and Finish then calls the completion, which leads to Next on the downloader that asked. Next
 * takes the download out of the table, marks a success in the BundleLoader and starts the
 * following name. GameBundleDownloader also moves on when a success event names its current
 * bundle. m_ListLock guards a list and g_InProgressLock the table; neither is recursive, so a
 * method holding one must not call another that takes it.
 */
#include "Game/Core/Bundles/BundleDownload.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Game/Platform/Runtime/RangeRequest.h"

namespace GameCore
{
namespace
{
// A web failure: an error status of the response, or a transfer that failed before any head.
struct DownloadWebFailure
{
    DownloadError code;
    std::string text;
};

// Checks both requests of an attempt. An empty result means the status was below 400, not that the
// body was complete; Attempt compares byte counts for that.
std::optional<DownloadWebFailure> CheckDownloadResponse(const GamePlatform::RangeResponse& response)
{
    if (!response.statusCode)
        return DownloadWebFailure{DownloadError::NetworkFailure,
                                  "network failure: " + (response.error.empty() ? std::string("no answer") : response.error)};
    // 404 becomes NotFound, which ShouldRetry gives up on. Other statuses from 400 up, such as
    // 503, count as network failures and are tried again.
    if (*response.statusCode >= 400)
        return DownloadWebFailure{*response.statusCode == 404 ? DownloadError::NotFound : DownloadError::NetworkFailure,
                                  "protocol error: status " + std::to_string(*response.statusCode)};
    return std::nullopt;
}

std::mutex g_InProgressLock;
// Keyed by bundle name, so a bundle has at most one entry. An entry must leave through Remove when
// its download ends, or IsDownloading would keep StartDownload from fetching that bundle again.
std::map<std::string, std::shared_ptr<BundleDownload>> g_InProgress;
// Holds the result of the last CheckWifi; until the first check OnWifi answers true.
std::atomic<bool> g_OnWifi{true};
std::mutex g_SharedDownloaderLock;
std::shared_ptr<BundleDownloader> g_SharedDownloader;
} // namespace

std::atomic<int32_t> BundleDownload::FirstTimeoutMs{30000};
std::atomic<int32_t> BundleDownload::SecondTimeoutMs{60000};
std::atomic<int32_t> BundleDownload::RetryPauseMs{1000};

std::shared_ptr<BundleDownload> BundleDownload::Start(std::string path, std::string url, bool restartWhenComplete,
                                                      Callback callback, std::string name)
{
    auto download = std::make_shared<BundleDownload>(std::move(path), std::move(url), restartWhenComplete,
                                                     std::move(callback), std::move(name));
    Log("download " + download->Url + " to " + download->Path, kTag);
    // Set before the thread starts: with Running false, the transfer would stop at its first piece
    // and Run would not retry.
    download->Running = true;
    // The lambda holds a shared_ptr, so the object outlives its table entry, which the completion
    // erases while Run is still on the stack.
    download->m_Thread = GamePlatform::ThreadUtil::StartThread([download] { download->Run(); },
                                                               GamePlatform::ThreadPriority::Normal, true);
    return download;
}

BundleDownload::BundleDownload(std::string path, std::string url, bool restartWhenComplete, Callback callback,
                               std::string name)
    : Path(std::move(path)), Url(std::move(url)), Name(std::move(name)), RestartWhenComplete(restartWhenComplete),
      m_Callback(std::move(callback))
{
}

std::string BundleDownload::StatusText(DownloadError code)
{
    switch (static_cast<int32_t>(code))
    {
    case 1: return "download refused";
    case 2: return "size mismatch";
    case 3: return "no space";
    case 4: return "file failure";
    case 5: return "bad address";
    case 6: return "network failure";
    case 7: return "download failed";
    case 8: return "download incomplete";
    case 9: return "not found";
    // None (-1) and Aborted (10) end here with an empty text.
    default: return {};
    }
}

std::string BundleDownload::GetStatusText() const
{
    return StatusText(ErrorCode.load());
}

// Repeats Attempt until it succeeds, is stopped, fails for good or uses up its retries. With
// kMaxRetries at 500 that is at most 501 attempts. The callback runs once, after the last of them.
void BundleDownload::Run()
{
    int32_t retries = 0;
    while (true)
    {
        Attempt();
        // The order matters because ShouldRetry may delete the file. A stopped download leaves the
        // loop before that call, so its partial file stays on disk for a later resume.
        if (!Running || !Failed || !ShouldRetry() || retries >= kMaxRetries)
            break;
        GamePlatform::ManagedThread::SleepInterruptibly(std::chrono::milliseconds(RetryPauseMs.load()));
        // During the pause above, Done and Failed still show the failed attempt, so Done alone
        // does not tell that the download is over. They are cleared here, before the next attempt
        // sets them again.
        Failed = false;
        ErrorCode = DownloadError::None;
        Done = false;
        Started = false;
        Progress = 0.0f;
        ++retries;
        Log("retry " + std::to_string(retries) + " of " + Url, kTag);
    }
    Finish();
}

// Decides by error class and also prepares the disk. Network, other and incomplete failures keep
// the partial file, so the next attempt resumes it; a size mismatch or file failure deletes it, so
// the next attempt starts from byte 0.
bool BundleDownload::ShouldRetry()
{
    switch (ErrorCode.load())
    {
    case DownloadError::NetworkFailure:
    case DownloadError::OtherFailure:
    case DownloadError::Incomplete: return true;
    case DownloadError::SizeMismatch:
    case DownloadError::FileFailure:
    {
        if (Path.empty())
            return false; // no data folder: another attempt cannot help
        Log("code " + std::to_string(static_cast<int32_t>(ErrorCode.load())) + ": deleting " + Path, kTag);
        // The error_code overload does not throw; a failed removal is ignored, and the next
        // attempt works with whatever file it finds.
        std::error_code error;
        std::filesystem::remove(Path, error);
        return true;
    }
    default: return false;
    }
}

void BundleDownload::Fail(DownloadError code, const std::string& text)
{
    ErrorCode = code;
    LastError = text;
    Failed = true;
    LogWithStack("code " + std::to_string(static_cast<int32_t>(code)) + ": " + text + " (" + Url + ")", kTag);
}

// One try: open the file, ask for the total length, then fetch the bytes that are lacking. Each
// way out sets Done, and failures are left in Failed and ErrorCode for Run to judge. The stream
// closes on return, before ShouldRetry may delete the file.
void BundleDownload::Attempt()
{
    ++Attempts;
    if (Path.empty())
    {
        Fail(DownloadError::FileFailure, "no data folder to keep the download in");
        Done = true;
        return;
    }
    std::error_code fileError;
    int64_t have = 0;
    std::ofstream file;
    if (std::filesystem::exists(Path, fileError))
    {
        // The size on disk is the resume offset, and append mode puts new bytes right behind it.
        have = static_cast<int64_t>(std::filesystem::file_size(Path, fileError));
        file.open(Path, std::ios::binary | std::ios::app);
    }
    else
    {
        const std::filesystem::path target(Path);
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), fileError);
        // With no file present the downloaded mark is cleared before any byte is written. IsReady
        // trusts a present file that carries the mark, so a stale mark would make a partial file
        // count as ready.
        if (!Name.empty())
            if (BundleLoader* loader = BundleLoader::Existing())
                loader->MarkDownloaded(Name, false);
        file.open(Path, std::ios::binary | std::ios::trunc);
    }
    if (!file || fileError)
    {
        Fail(DownloadError::FileFailure, "cannot open " + Path);
        Done = true;
        return;
    }
    Started = true;

    // Asked without a sink for the body; just the status and the content length of this answer are
    // used.
    const GamePlatform::RangeResponse head = GamePlatform::RangeRequest::Get(Url, FirstTimeoutMs, 0, nullptr);
    if (const auto failure = CheckDownloadResponse(head))
    {
        Fail(failure->code, failure->text);
        Done = true;
        return;
    }
    const int64_t length = head.contentLength;
    // More bytes on disk than the server announces cannot be a prefix of its file. SizeMismatch
    // makes ShouldRetry delete them.
    if (length < have)
    {
        Progress = 1.0f;
        Done = true;
        Fail(DownloadError::SizeMismatch, "the server's length " + std::to_string(length) + " is below the " +
                                              std::to_string(have) + " bytes present");
    }
    else if (length == have)
    {
        Progress = 1.0f;
        Done = true;
        // With RestartWhenComplete a full file counts as a mismatch. For example, 100 bytes
        // present and a length of 100 set Failed, ShouldRetry deletes the file, and the next
        // attempt fetches all 100 from offset 0. Without the flag this is a success with no
        // transfer.
        Failed = RestartWhenComplete;
        ErrorCode = RestartWhenComplete ? DownloadError::SizeMismatch : DownloadError::None;
        LogWithStack("the file is complete: " + Path, kTag);
    }
    else
    {
        Progress = static_cast<float>(have) / static_cast<float>(length);
        bool writeFailed = false;
        // Requests the rest from offset have: with 40 of 100 bytes present, progress starts at 0.4
        // and the range begins at byte 40. Returning false from the sink ends the transfer, which
        // is how Stop and a failed write take effect.
        const GamePlatform::RangeResponse body = GamePlatform::RangeRequest::Get(Url, SecondTimeoutMs, have, [&](const uint8_t* bytes, size_t count) {
            if (!Running)
                return false;
            file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
            if (!file)
            {
                writeFailed = true;
                return false;
            }
            have += static_cast<int64_t>(count);
            Progress = static_cast<float>(have) / static_cast<float>(length);
            // A body past the announced length is not taken further.
            return have <= length;
        });
        file.flush();
        // The write failure is tested first because it also cuts the transfer short, and would
        // otherwise be reported as a network failure or an incomplete body.
        if (writeFailed)
            Fail(DownloadError::FileFailure, "cannot write " + Path);
        else if (const auto failure = CheckDownloadResponse(body))
            Fail(failure->code, failure->text);
        else if (have < length)
            Fail(DownloadError::Incomplete, "the body ended at " + std::to_string(have) + " of " + std::to_string(length));
        else if (have > length)
            Fail(DownloadError::SizeMismatch, "the body ran past " + std::to_string(length) + " bytes");
        Log("transfer ended: " + Path, kTag);
    }
    Done = true;
}

// Runs on the download's thread and blocks until the main thread has set the backup flag, so the
// callback finds that done. The main thread must therefore not wait for this download while it is
// finishing.
void BundleDownload::Finish()
{
    const bool failed = Failed;
    const std::string path = Path;
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([failed, path] {
        if (!failed)
            ContentEnvironment::Current().setNoBackupFlag(path);
    });
    if (m_Callback)
        m_Callback(*this);
    else
        Log("no callback for " + path, kTag);
    Log("download finished: " + path, kTag);
    Release();
}

void BundleDownload::Release()
{
    std::lock_guard<std::mutex> hold(m_ReleaseLock);
    if (m_Thread)
    {
        // After a normal finish Done is true and Running stays as it is; a release in mid-transfer
        // stops the transfer at its next piece.
        if (!Done)
            Running = false;
        m_Thread = nullptr;
    }
    // Dropping the callback also frees whatever it captured.
    m_Callback = nullptr;
}

std::shared_ptr<BundleDownloader> BundleDownloader::get_Instance()
{
    std::lock_guard<std::mutex> hold(g_SharedDownloaderLock);
    if (!g_SharedDownloader)
        g_SharedDownloader = std::make_shared<BundleDownloader>();
    return g_SharedDownloader;
}

// Rebuilds the list in download order: the manifest first, then, if bundles are in use, the
// shared, interface and font bundles, one bundle for each enabled game and the common base. The
// lock is let go before the Add calls because Add takes it itself.
void BundleDownloader::BuildStartupList()
{
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        m_Names.clear();
    }
    Add(BundleNames::GetManifestBundleName());
    if (ContentEnvironment::Current().useBundles)
    {
        Add(BundleNames::kSharedBundleName);
        Add(BundleNames::GetCommonName(BundleKind::CommonInterface));
        Add(BundleNames::GetCommonName(BundleKind::CommonFonts));
        for (const int32_t id : BundleLoader::get_Instance().GetEnabledGameIds())
            Add(BundlePaths::GetBundlePathA(id));
        Add(BundleNames::GetCommonName(BundleKind::CommonBase));
    }
    std::lock_guard<std::mutex> hold(m_ListLock);
    m_Index = 0;
    Log("start-up list of " + std::to_string(m_Names.size()) + " bundles", kTag);
}

void BundleDownloader::AddHallExtras()
{
    for (const char* name : BundleNames::kHallExtraNames)
        Add(name);
}

void BundleDownloader::AddSceneBundles()
{
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        // If this bundle turns out to be ready, StartDownload posts its success event instead of
        // fetching it.
        m_Names.push_back(BundleNames::GetCommonName(BundleKind::CommonInterface));
    }
    for (const int32_t id : BundleLoader::get_Instance().GetEnabledGameIds())
        Add(BundlePaths::GetBundlePath(id));
}

void BundleDownloader::AddSoundBundles()
{
    for (const int32_t id : BundleLoader::get_Instance().GetEnabledGameIds())
        Add(BundlePaths::GetBundlePathB(id));
}

// Skips names that are ready or already listed. The check is more than a query: IsReady deletes a
// stored file that needs an update.
void BundleDownloader::Add(const std::string& name)
{
    if (IsReady(name))
        return;
    std::lock_guard<std::mutex> hold(m_ListLock);
    if (std::find(m_Names.begin(), m_Names.end(), name) == m_Names.end())
        m_Names.push_back(name);
}

void BundleDownloader::AddRange(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        Add(name);
}

// Begins again at the first name. The name is copied and the lock released before StartDownload,
// which may post an event whose listener reads the list.
void BundleDownloader::Start()
{
    std::string first;
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        m_Index = 0;
        if (m_Names.empty())
            return;
        first = m_Names.front();
    }
    StartDownload(first);
}

std::string BundleDownloader::GetCurrentName() const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    // Gives an empty string once the index has passed the end, and for an empty list.
    return m_Index >= 0 && m_Index < static_cast<int32_t>(m_Names.size()) ? m_Names[m_Index] : std::string();
}

bool BundleDownloader::IsFinished() const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    return m_Names.empty() || m_Index >= static_cast<int32_t>(m_Names.size());
}

int32_t BundleDownloader::GetCount() const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    return static_cast<int32_t>(m_Names.size());
}

std::vector<std::string> BundleDownloader::Names() const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    return m_Names;
}

// A failed download moves the list on too; one bad bundle does not hold up the rest. With null
// nothing is recorded or posted, and just the index moves.
void BundleDownloader::Next(BundleDownload* download)
{
    Record(download);
    Advance();
    // After the move: a listener that reads the list learns the download that follows.
    if (download)
        PostFinished(*download);
}

void BundleDownloader::PostFinished(BundleDownload& download)
{
    BundleDownloadedEvent::Post(download.Name, !download.Failed, download.Failed, download.GetStatusText(),
                                &download.Path, static_cast<int32_t>(download.ErrorCode.load()));
}

void BundleDownloader::Record(BundleDownload* download)
{
    if (!download)
        return;
    // Leaves the table for failures as well, so the same bundle can be started again.
    Remove(download->Name);
    if (download->Failed)
        return;
    // The completion runs on the download's thread; the loader is a behaviour (made on first use),
    // so it is reached on the main thread only.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait(
        [name = download->Name] { BundleLoader::get_Instance().MarkDownloaded(name, true); });
}

// Moves the index and starts the name found there. With 3 names, going from index 2 to 3 returns
// true and starts nothing. The end is tested again after StartDownload, since its event may have
// changed the list meanwhile.
bool BundleDownloader::Advance()
{
    std::string name;
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        ++m_Index;
        if (m_Names.empty() || m_Index >= static_cast<int32_t>(m_Names.size()))
            return true;
        name = m_Names[m_Index];
        Log("next download " + std::to_string(m_Index) + ": " + name, kTag);
    }
    StartDownload(name);
    return IsFinished();
}

// Ends in one of four ways: the bundle is already being fetched and nothing happens, the name is
// refused and a failure event goes out, the bundle is ready and a success event goes out, or a
// transfer starts. In the first three the completion is not called, so this method does not move
// the list itself.
void BundleDownloader::StartDownload(const std::string& name)
{
    if (IsDownloading(name))
    {
        Log("already downloading " + name, kTag);
        return;
    }
    Log("start download " + name, kTag);
    if (!BundleNames::IsSafeName(name))
    {
        Log("refused the unsafe bundle name " + name, kTag);
        BundleDownloadedEvent::Post(name, false, true, BundleDownload::StatusText(DownloadError::OtherFailure), nullptr,
                                    static_cast<int32_t>(DownloadError::OtherFailure));
        return;
    }
    if (IsReady(name))
    {
        BundleDownloadedEvent::Post(name, true, false, "", nullptr, 0);
        return;
    }
    // A weak reference keeps a running download from holding its downloader alive. If the
    // downloader is gone, the completion still clears the table entry, but marks nothing and posts
    // no event.
    std::weak_ptr<BundleDownloader> self = weak_from_this();
    auto completion = [self](BundleDownload& download) {
        if (const auto downloader = self.lock())
            downloader->Next(&download);
        else
            Remove(download.Name);
    };
    {
        // Held across both the start and the insertion: a download that ends at once must wait for
        // this lock in Remove, so it cannot try to erase its entry before the entry exists.
        std::lock_guard<std::mutex> hold(g_InProgressLock);
        g_InProgress[name] = BundleDownload::Start(BundlePaths::GetLocalPath(name),
                                                   BundlePaths::GetBundleUrl(name, false), true, completion, name);
    }
    BundlePrefetcher::get_Instance()->OnForegroundDownload(name);
}

// Ready means stored, up to date and marked as downloaded. A full-sized file without the mark is
// not ready, and StartDownload then fetches it anew through its restart flag.
bool BundleDownloader::IsReady(const std::string& name)
{
    if (!BundlePaths::IsBundleFilePresent(name))
    {
        Log("not stored: " + name, kTag);
        return false;
    }
    BundleLoader& loader = BundleLoader::get_Instance();
    if (loader.NeedsUpdate(name))
    {
        BundlePaths::DeleteBundleFile(name);
        return false;
    }
    if (loader.IsDownloaded(name))
        return true;
    Log("stored but not marked downloaded: " + name, kTag);
    return false;
}

bool BundleDownloader::IsDownloading(const std::string& name)
{
    std::lock_guard<std::mutex> hold(g_InProgressLock);
    return g_InProgress.contains(name);
}

// The returned pointer keeps the download alive even if it leaves the table meanwhile.
std::shared_ptr<BundleDownload> BundleDownloader::GetDownload(const std::string& name)
{
    std::lock_guard<std::mutex> hold(g_InProgressLock);
    const auto found = g_InProgress.find(name);
    return found == g_InProgress.end() ? nullptr : found->second;
}

// Gives 0 for a name not in the table, so a finished bundle reads 0 here rather than 1.
float BundleDownloader::GetDownloadProgress(const std::string& name)
{
    const auto download = GetDownload(name);
    return download ? download->get_Progress() : 0.0f;
}

void BundleDownloader::Remove(const std::string& name)
{
    std::lock_guard<std::mutex> hold(g_InProgressLock);
    g_InProgress.erase(name);
}

void BundleDownloader::OnDownloadFinished(BundleDownload& download)
{
    Log("finished " + download.Name, kTag);
    // The file and its record come first: a listener may hear the event before this thread
    // goes on, and it must find them as the event tells.
    if (download.Failed)
    {
        Log("failed: deleting " + download.Name, kTag);
        // Unlike Record, this step deletes a failed file, so a later download of the bundle starts
        // from nothing.
        BundlePaths::DeleteBundleFile(download.Name);
    }
    else if (BundleLoader* loader = BundleLoader::Existing())
        loader->MarkDownloaded(download.Name, true);
    PostFinished(download);
    // Last, so IsDownloading stays true for this name until the file, the mark and the event are
    // dealt with.
    Remove(download.Name);
}

int32_t BundleDownloader::InProgressCount()
{
    std::lock_guard<std::mutex> hold(g_InProgressLock);
    return static_cast<int32_t>(g_InProgress.size());
}

bool BundleDownloader::CheckWifi()
{
    g_OnWifi = ContentEnvironment::Current().internetReachability() == 2;
    return g_OnWifi;
}

bool BundleDownloader::OnWifi()
{
    return g_OnWifi;
}

// Stop just clears a flag, so the loop neither waits for the threads nor changes the map it walks.
// Completions that arrive meanwhile wait for the lock.
void BundleDownloader::StopAll()
{
    std::lock_guard<std::mutex> hold(g_InProgressLock);
    for (auto& [name, download] : g_InProgress)
        download->Stop();
}
} // namespace GameCore

namespace GameCore
{
std::shared_ptr<GameBundleDownloader> GameBundleDownloader::Create()
{
    std::shared_ptr<GameBundleDownloader> downloader(new GameBundleDownloader());
    // The handler needs a shared_ptr to the object, which does not exist yet inside a constructor;
    // hence the factory. Dispose passes this same handler to RemoveListener.
    downloader->m_Handler = WeakEventHandler(downloader, &GameBundleDownloader::OnBundleEvent);
    if (const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance(); bus.Get())
        bus->AddListener(EventKey(EventId::BundleDownloaded).Get(), downloader->m_Handler.Get());
    return downloader;
}

GameBundleDownloader::~GameBundleDownloader() = default;

// Empties the list and replaces the done action; a pending one is dropped without being called. A
// running transfer is not stopped.
void GameBundleDownloader::Reset(DoneAction done)
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    m_Names.clear();
    m_Index = 0;
    m_OnDone = std::move(done);
    Held = false;
}

// Bundles are fetched in the order listed here, the game's further bundles last. A name that
// occurs twice is dropped by Add.
void GameBundleDownloader::DownloadGame(int32_t gameId, DoneAction done)
{
    std::vector<std::string> names = {BundlePaths::GetBundlePathC(gameId), BundlePaths::GetBundlePathA(gameId),
                                      BundlePaths::GetBundlePath(gameId), BundlePaths::GetBundlePathB(gameId)};
    for (std::string& name : BundleLoader::get_Instance().GetGameBundles(gameId))
        names.push_back(std::move(name));
    DownloadList(names, std::move(done));
}

void GameBundleDownloader::DownloadList(const std::vector<std::string>& names, DoneAction done)
{
    Reset(std::move(done));
    AddRange(names);
}

void GameBundleDownloader::DownloadOne(const std::string& name, DoneAction done)
{
    Reset(std::move(done));
    Add(name);
}

void GameBundleDownloader::Restart(DoneAction done)
{
    Reset(std::move(done));
    Start();
}

// Unlike the base version it also lists bundles that are ready, so they count in GetProgress;
// StartDownload answers for them with a success event. Fetching starts with the first name added,
// while AddRange is still adding others.
void GameBundleDownloader::Add(const std::string& name)
{
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        if (std::find(m_Names.begin(), m_Names.end(), name) == m_Names.end())
            m_Names.push_back(name);
    }
    Start();
}

// Goes on from the current index instead of returning to 0, so Add can call it for each new name.
// If the bundle is already being fetched, OnBundleEvent or Next moves the list later.
void GameBundleDownloader::Start()
{
    const std::string name = GetCurrentName();
    if (name.empty() || IsDownloading(name))
        return;
    StartDownload(name);
}

void GameBundleDownloader::Next(BundleDownload* download)
{
    Record(download);
    // IsFinished is asked first so that an emptied list is not advanced. That happens when a
    // transfer stopped by Dispose reports its end after the list was cleared.
    if (IsFinished() || Advance())
        Complete();
}

void GameBundleDownloader::Complete()
{
    DoneAction done;
    {
        std::lock_guard<std::mutex> hold(m_ListLock);
        // Taken out under the lock and called outside it, so the action may use this downloader's
        // methods and cannot run twice. The names stay listed while it runs; Reset follows.
        done = std::move(m_OnDone);
        m_OnDone = nullptr;
    }
    if (done)
        done();
    Reset(nullptr);
}

void GameBundleDownloader::OnBundleEvent(GameEvent* event)
{
    const sr::Ref<BundleDownloadedEvent> downloaded = sr::Cast<BundleDownloadedEvent>(sr::Ref<GameEvent>(event));
    // The test for an empty name keeps an event without a name from matching a list that has no
    // current entry.
    if (!downloaded || Utf8(downloaded->Name.Get()) != GetCurrentName() || GetCurrentName().empty())
        return;
    // Null, because the transfer belongs to another downloader or the bundle was already stored;
    // there is nothing to record here.
    if (downloaded->Success)
        Next(nullptr);
    else if (OnError)
        OnError(Utf8(downloaded->StatusText.Get()));
}

float GameBundleDownloader::GetProgress() const
{
    // Read before locking, since GetCurrentName takes m_ListLock itself. Below, the table lock is
    // taken inside the list lock, so no code may take the two in the reverse order.
    const std::string name = GetCurrentName();
    std::lock_guard<std::mutex> hold(m_ListLock);
    if (m_Names.empty())
        return 0.0f;
    // Finished names count as 1 and the current one as its fraction: index 1 of 4 names with the
    // transfer half done gives (0.5 + 1) / 4 = 0.375.
    return (GetDownloadProgress(name) + static_cast<float>(m_Index)) / static_cast<float>(m_Names.size());
}

bool GameBundleDownloader::Contains(const std::string& name) const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    return std::find(m_Names.begin(), m_Names.end(), name) != m_Names.end();
}

bool GameBundleDownloader::IsIdle() const
{
    std::lock_guard<std::mutex> hold(m_ListLock);
    return !Held && m_Names.empty() && m_Index == 0;
}

// An unfinished list has its current transfer stopped, and its done action still runs through
// Complete. The transfer ends later on its own thread, so its table entry may outlast this call.
void GameBundleDownloader::Dispose()
{
    if (!IsFinished())
    {
        const std::string name = GetCurrentName();
        if (const auto download = GetDownload(name))
        {
            Log("stopping the download of " + name, kTag);
            download->Stop();
        }
        Complete();
    }
    if (const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance(); bus.Get())
        bus->RemoveListener(EventKey(EventId::BundleDownloaded).Get(), m_Handler.Get());
    OnError = nullptr;
    Reset(nullptr);
}
} // namespace GameCore
