/*
 * Runs queued operations one at a time on a worker thread and spreads scripted sensor samples over
 * the live motion managers. Managers enter a shared registry when built and leave it when
 * destroyed. A delivery walks that registry, turning accelerometer samples into queue operations
 * and storing gyroscope and device-motion samples for later reads. Locks are taken registry first,
 * then manager, then queue. A manager keeps a plain pointer to its queue, so the queue must
 * outlive the updates sent to it.
 */
#include "Host/UIKit/Motion.h"

#include <algorithm>
#include <vector>

namespace uikit
{
namespace
{
// The managers alive, for the scripted source.
struct ManagerRegistry
{
    std::mutex mutex;
    std::vector<MotionManager*> managers;
};

// Never destroyed: managers held by other statics leave it while the process exits, after a
// registry of static duration would already be gone.
ManagerRegistry& GetManagerRegistry()
{
    static ManagerRegistry* const registry = new ManagerRegistry;
    return *registry;
}
} // namespace

OperationQueue::OperationQueue()
{
    m_Thread.SetName("KolviMotionQueue");
    // Started in the body, once the mutex, deque and flags exist, because the worker uses them at
    // once.
    m_Started = m_Thread.Run(&OperationQueue::Entry, this);
}

OperationQueue::~OperationQueue()
{
    if (!m_Started)
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    // The worker drains what is still queued before it exits, so this can block for as long as
    // those operations take.
    m_Thread.WaitForExit();
}

void OperationQueue::AddOperation(std::function<void()> operation)
{
    // With no worker to drain the deque, a stored operation would make
    // WaitUntilAllOperationsAreFinished block forever.
    if (!m_Started)
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    // The worker and the waiting callers share this condition variable; waking just one could pick
    // a waiter and leave the worker asleep.
    m_Changed.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_Mutex);
    // An empty deque is not enough, since the operation in progress has already been popped.
    // Called from an operation on this queue, this would wait for itself.
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void* OperationQueue::Entry(void* queue)
{
    static_cast<OperationQueue*>(queue)->Run();
    return nullptr;
}

void OperationQueue::Run()
{
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        // Reached with an empty deque only when stopping; while operations remain, they run first.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // Released so that an operation can add others to this queue while it runs.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

MotionHardware& MotionHardware::Current()
{
    static MotionHardware hardware;
    return hardware;
}

MotionManager::MotionManager()
{
    ManagerRegistry& registry = GetManagerRegistry();
    std::lock_guard lock(registry.mutex);
    registry.managers.push_back(this);
}

MotionManager::~MotionManager()
{
    // Waits for a delivery in progress, so the walk never meets a destroyed manager.
    ManagerRegistry& registry = GetManagerRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.managers, this);
}

void MotionManager::SetAccelerometerUpdateInterval(double interval)
{
    std::lock_guard lock(m_Mutex);
    // Only stored: the scripted source sets the pace of deliveries.
    m_AccelerometerInterval = interval;
}

double MotionManager::AccelerometerUpdateInterval() const
{
    std::lock_guard lock(m_Mutex);
    return m_AccelerometerInterval;
}

void MotionManager::StartAccelerometerUpdates(OperationQueue& queue, AccelerometerHandler handler)
{
    if (!IsAccelerometerAvailable())
        return;
    std::lock_guard lock(m_Mutex);
    // A second start replaces both queue and handler under one lock, so a delivery never sees a
    // mixed pair.
    m_AccelerometerQueue = &queue;
    m_AccelerometerHandler = std::move(handler);
}

void MotionManager::StopAccelerometerUpdates()
{
    std::lock_guard lock(m_Mutex);
    // Samples already queued still run, each with its own copy of the handler.
    m_AccelerometerQueue = nullptr;
    m_AccelerometerHandler = nullptr;
}

bool MotionManager::IsAccelerometerActive() const
{
    std::lock_guard lock(m_Mutex);
    return m_AccelerometerQueue != nullptr;
}

std::optional<GyroData> MotionManager::LatestGyroData() const
{
    std::lock_guard lock(m_Mutex);
    // Samples are stored whether or not updates run; the flag decides whether they show.
    return m_GyroActive ? m_Gyro : std::nullopt;
}

std::optional<DeviceMotion> MotionManager::LatestDeviceMotion() const
{
    std::lock_guard lock(m_Mutex);
    return m_DeviceMotionActive ? m_DeviceMotion : std::nullopt;
}

void MotionManager::DeliverAccelerometerSample(const AccelerometerData& sample)
{
    ManagerRegistry& registry = GetManagerRegistry();
    std::lock_guard registryLock(registry.mutex);
    for (MotionManager* manager : registry.managers)
    {
        std::lock_guard lock(manager->m_Mutex);
        // The handler runs later on the queue's thread, outside these locks, so it may itself stop
        // the updates.
        if (manager->m_AccelerometerQueue)
            manager->m_AccelerometerQueue->AddOperation([handler = manager->m_AccelerometerHandler, sample] { handler(sample); });
    }
}

void MotionManager::DeliverGyroSample(const GyroData& sample)
{
    ManagerRegistry& registry = GetManagerRegistry();
    std::lock_guard registryLock(registry.mutex);
    for (MotionManager* manager : registry.managers)
    {
        std::lock_guard lock(manager->m_Mutex);
        manager->m_Gyro = sample;
    }
}

void MotionManager::DeliverDeviceMotionSample(const DeviceMotion& sample)
{
    ManagerRegistry& registry = GetManagerRegistry();
    std::lock_guard registryLock(registry.mutex);
    for (MotionManager* manager : registry.managers)
    {
        std::lock_guard lock(manager->m_Mutex);
        manager->m_DeviceMotion = sample;
    }
}

} // namespace uikit
