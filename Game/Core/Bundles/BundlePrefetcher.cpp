/*
 * Fetches bundles in the background, one at a time, from a queue ordered by priority. The enqueue
 * methods fill m_Queue, and WorkerLoop calls StartNext, which takes the last entry, records it as
 * current, raises m_Hold and starts the download. The loop then idles until Next reports the end
 * of that download or Pause gives it up; both clear the current name and the hold. The queue and
 * the current name have a mutex each because the worker and callers on other threads share them,
 * and the process-wide instance has a third.
 */
#include "Game/Core/Bundles/BundlePrefetcher.h"

#include <algorithm>
#include <array>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameCore
{
namespace
{
std::mutex g_PrefetcherLock;
std::shared_ptr<BundlePrefetcher> g_Prefetcher;

constexpr std::array<const char*, 11> kPriorityNames = {"Resumed",     "MainFirst",      "SceneFirst", "SoundFirst",
                                                        "InterfaceFirst", "ExtraFirst", "MainLater",  "SceneLater",
                                                        "SoundLater",  "InterfaceLater", "ExtraLater"};

// The names of a game's bundles in prefetch order: kinds 6 to 9, then its further bundles.
std::vector<std::string> PrefetchNames(int32_t gameId)
{
    std::vector<std::string> names = {BundlePaths::GetBundlePathA(gameId), BundlePaths::GetBundlePath(gameId),
                                      BundlePaths::GetBundlePathB(gameId), BundlePaths::GetBundlePathC(gameId)};
    for (std::string& name : BundleLoader::get_Instance().GetGameBundles(gameId))
        names.push_back(std::move(name));
    return names;
}

// Priorities 2 to 6 (first) or 7 to 11 (later) by position; every further bundle takes the last.
PrefetchPriority PriorityAt(size_t position, bool later)
{
    // Position 0 gives 2 or 7, and position 4 gives 6 or 11. Position 6 is capped to 4, so it also
    // gives 6 or 11 and stays inside the enum.
    const int32_t step = static_cast<int32_t>(std::min<size_t>(position, 4));
    return static_cast<PrefetchPriority>((later ? 7 : 2) + step);
}
} // namespace

std::atomic<int32_t> BundlePrefetcher::SleepUnitMs{1000};

std::string PrefetchItem::ToString() const
{
    // Priorities start at 1, so MainLater (7) reads entry 6 of the table, which must keep the
    // enum's order. A value of 0 wraps to a huge index and prints "?".
    const auto index = static_cast<size_t>(Priority) - 1;
    return Name + " (" + (index < kPriorityNames.size() ? kPriorityNames[index] : "?") + ")";
}

std::shared_ptr<BundlePrefetcher> BundlePrefetcher::Create()
{
    return std::shared_ptr<BundlePrefetcher>(new BundlePrefetcher());
}

BundlePrefetcher::~BundlePrefetcher()
{
    m_ThreadRunning = false;
}

std::shared_ptr<BundlePrefetcher> BundlePrefetcher::get_Instance()
{
    std::shared_ptr<BundlePrefetcher> made;
    {
        std::lock_guard<std::mutex> hold(g_PrefetcherLock);
        if (g_Prefetcher)
            return g_Prefetcher;
        made = g_Prefetcher = Create();
    }
    // Filled after the lock is released: std::mutex is not recursive, so a call from in here back
    // to Existing or get_Instance would otherwise deadlock.
    made->EnqueueAll();
    return made;
}

std::shared_ptr<BundlePrefetcher> BundlePrefetcher::Existing()
{
    std::lock_guard<std::mutex> hold(g_PrefetcherLock);
    return g_Prefetcher;
}

void BundlePrefetcher::StopExisting()
{
    if (const std::shared_ptr<BundlePrefetcher> prefetcher = Existing())
        prefetcher->Stop();
}

void BundlePrefetcher::Install(std::shared_ptr<BundlePrefetcher> prefetcher)
{
    std::shared_ptr<BundlePrefetcher> previous;
    {
        std::lock_guard<std::mutex> hold(g_PrefetcherLock);
        previous = std::exchange(g_Prefetcher, std::move(prefetcher));
    }
    if (previous)
        previous->Stop();
}

void BundlePrefetcher::Enqueue(const std::string& name, PrefetchPriority priority)
{
    if (IsReady(name))
        return;
    std::lock_guard<std::mutex> hold(m_QueueLock);
    bool found = false;
    for (PrefetchItem& item : m_Queue)
        if (item.Name == name)
        {
            item.Priority = priority;
            found = true;
        }
    if (!found)
        m_Queue.push_back({name, priority});
    // The largest value goes first, so StartNext can take the smallest with pop_back. The sort is
    // stable, so among equal priorities the one queued last is taken first: with two games at
    // MainFirst, the second game's main bundle goes before the first's.
    std::stable_sort(m_Queue.begin(), m_Queue.end(),
                     [](const PrefetchItem& a, const PrefetchItem& b) { return a.Priority > b.Priority; });
}

void BundlePrefetcher::EnqueueAll()
{
    // The second pass finds the names of the first already queued and rewrites their priorities,
    // so the full pass ends with values 7 to 11. EnqueueMissing later lifts the same entries to 2
    // to 6.
    for (const bool later : {false, true})
        for (const int32_t id : BundleLoader::get_Instance().GetEnabledGameIds())
        {
            const std::vector<std::string> names = PrefetchNames(id);
            for (size_t i = 0; i < names.size(); ++i)
                Enqueue(names[i], PriorityAt(i, later));
        }
}

void BundlePrefetcher::EnqueueMissing()
{
    for (const int32_t id : BundleLoader::get_Instance().GetEnabledGameIds())
    {
        const std::vector<std::string> names = PrefetchNames(id);
        // Enqueue itself skips a bundle that is ready.
        for (size_t i = 0; i < names.size(); ++i)
            Enqueue(names[i], PriorityAt(i, false));
    }
}

bool BundlePrefetcher::StartThread()
{
    Log("start", kTag);
    if (!CheckWifi())
        return false;
    if (m_ThreadRunning.exchange(true))
        return true;
    // A thread that starts after the object has gone finds the weak pointer empty and does
    // nothing. Once locked, self keeps the object alive for the whole loop, so the loop ends
    // through Stop and not by dropping the last outside reference.
    std::weak_ptr<BundlePrefetcher> weak = std::static_pointer_cast<BundlePrefetcher>(shared_from_this());
    m_Worker = GamePlatform::ThreadUtil::StartThread(
        [weak] {
            if (const auto self = weak.lock())
                self->WorkerLoop();
        },
        GamePlatform::ThreadPriority::Lowest, true);
    return true;
}

void BundlePrefetcher::Stop()
{
    Log("stop", kTag);
    // Cleared before Pause, which puts the current bundle back in the queue and lifts the hold; a
    // worker still running would pick it up again.
    m_ThreadRunning = false;
    Pause();
}

void BundlePrefetcher::Pause()
{
    if (m_Hold)
    {
        const std::string current = Current();
        if (!current.empty() && IsDownloading(current))
        {
            Log("pausing " + current, kTag);
            if (const auto download = GetDownload(current))
                download->Stop();
            Enqueue(current, PrefetchPriority::Resumed);
        }
        SetCurrent({});
    }
    m_Hold = false;
}

void BundlePrefetcher::OnForegroundDownload(const std::string& name)
{
    Log("foreground download " + name, kTag);
    // If the prefetch is already fetching the requested bundle, it is left to carry on.
    if (Current() != name)
        Pause();
}

bool BundlePrefetcher::IsBusy()
{
    return InProgressCount() > 0 || !OnWifi();
}

void BundlePrefetcher::SleepUnits(int32_t units)
{
    GamePlatform::ManagedThread::SleepInterruptibly(std::chrono::milliseconds(int64_t(SleepUnitMs.load()) * units));
}

void BundlePrefetcher::WorkerLoop()
{
    SleepUnits(1);
    Log("worker running", kTag);
    // StartNext also answers false for an empty queue, so an idle worker looks again every 3
    // units. Being off the local network counts as busy: the worker waits 10 units and does not
    // end.
    while (m_ThreadRunning)
    {
        if (m_Hold)
            SleepUnits(1);
        else if (IsBusy())
            SleepUnits(10);
        else if (!StartNext())
            SleepUnits(3);
    }
    Log("worker ended", kTag);
}

bool BundlePrefetcher::StartNext()
{
    PrefetchItem item;
    {
        std::lock_guard<std::mutex> hold(m_QueueLock);
        while (!m_Queue.empty() && (BundleLoader::IsBundleReady(m_Queue.back().Name) || IsDownloading(m_Queue.back().Name)))
            m_Queue.pop_back();
        if (!m_ThreadRunning || m_Queue.empty())
            return false;
        item = m_Queue.back();
        m_Queue.pop_back();
    }
    Log("prefetching " + item.ToString(), kTag);
    // The name and the hold are set before the download starts, since Next compares the name and
    // clears the hold; set afterwards, they could outlast a download that ended at once and stall
    // the worker.
    SetCurrent(item.Name);
    m_Hold = true;
    StartDownload(item.Name);
    return true;
}

void BundlePrefetcher::Next(BundleDownload* download)
{
    Log("prefetch download ended", kTag);
    if (!download)
        return;
    OnDownloadFinished(*download);
    // A download that Pause stopped may report its end late, when another bundle is current. The
    // name check keeps it from lifting that bundle's hold.
    if (download->Name == Current())
    {
        if (download->Failed)
            Log("prefetch failed: " + download->LastError, kTag);
        // Its own download is over: the worker may take the next item.
        SetCurrent({});
        m_Hold = false;
    }
}

std::vector<PrefetchItem> BundlePrefetcher::Queue() const
{
    std::lock_guard<std::mutex> hold(m_QueueLock);
    return m_Queue;
}

std::string BundlePrefetcher::Current() const
{
    std::lock_guard<std::mutex> hold(m_CurrentLock);
    return m_Current;
}

void BundlePrefetcher::SetCurrent(std::string name)
{
    std::lock_guard<std::mutex> hold(m_CurrentLock);
    m_Current = std::move(name);
}
} // namespace GameCore
