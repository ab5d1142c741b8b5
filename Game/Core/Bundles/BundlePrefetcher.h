#pragma once
// Background prefetch: a priority queue of the enabled games' bundles and a worker thread that
// starts one download at a time, only on the local network, only while no other download runs,
// stepping aside whenever the hall starts a download of its own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleDownload.h"

namespace GameCore
{
// Smaller is sooner.
enum class PrefetchPriority : int32_t
{
    Resumed = 1,
    MainFirst = 2,
    SceneFirst = 3,
    SoundFirst = 4,
    InterfaceFirst = 5,
    ExtraFirst = 6,
    MainLater = 7,
    SceneLater = 8,
    SoundLater = 9,
    InterfaceLater = 10,
    ExtraLater = 11,
};

struct PrefetchItem
{
    std::string Name;
    PrefetchPriority Priority = PrefetchPriority::ExtraLater;
    std::string ToString() const;
};

class BundlePrefetcher final : public BundleDownloader
{
public:
    static constexpr const char* kTag = "BundlePrefetcher";
    // The worker's sleeps are multiples of this (1 s; tests shorten it): 1 while held or after an
    // empty queue, 10 while busy, 3 after a turn that started nothing.
    static std::atomic<int32_t> SleepUnitMs;

    // Made on first use (its queue filled by the full pass); tests install their own.
    static std::shared_ptr<BundlePrefetcher> get_Instance();
    // The instance when one was made or installed, else null.
    static std::shared_ptr<BundlePrefetcher> Existing();
    // Stops the instance when there is one (entering a game); makes none.
    static void StopExisting();
    static void Install(std::shared_ptr<BundlePrefetcher> prefetcher);
    static std::shared_ptr<BundlePrefetcher> Create();
    ~BundlePrefetcher() override;

    bool StartThread();
    void Stop();
    void Pause();
    void Enqueue(const std::string& name, PrefetchPriority priority);
    void EnqueueMissing();
    void EnqueueAll();
    void OnForegroundDownload(const std::string& name);
    static bool IsBusy();
    void BuildStartupList() override {}
    void Next(BundleDownload* download) override;

    std::vector<PrefetchItem> Queue() const;
    bool IsThreadRunning() const { return m_ThreadRunning; }
    std::string Current() const;

private:
    BundlePrefetcher() = default;
    void WorkerLoop();
    bool StartNext();
    static void SleepUnits(int32_t units);
    void SetCurrent(std::string name);

    std::atomic<bool> m_ThreadRunning{false};
    std::shared_ptr<GamePlatform::ManagedThread> m_Worker;
    mutable std::mutex m_QueueLock;
    // Sorted so that the smallest priority value is last.
    std::vector<PrefetchItem> m_Queue;
    std::atomic<bool> m_Hold{false};
    mutable std::mutex m_CurrentLock;
    std::string m_Current;
};
} // namespace GameCore
