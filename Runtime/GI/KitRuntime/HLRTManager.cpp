/*
 * Connects the GI kit to engine threads, atlased systems and engine lights. The thread group gives
 * one task to each worker, wakes it through a start semaphore and waits on its done semaphore;
 * both are replaced between rounds, so the order of reset and signal decides whether a wake is
 * kept or lost. Stop joins the threads before it frees the records and semaphores they use. On the
 * light side, an engine light is filtered, converted into a plain record and wrapped in a command
 * for the update manager, and executing that command builds the kit light.
 */
#include "Runtime/GI/KitRuntime/HLRTManager.h"

#include <algorithm>
#include <cmath>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/DispatchSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GI/KitRuntime/AtlasedSystem.h"
#include "Runtime/Lighting/Light.h"

namespace
{
constexpr float kPi = 3.1415927f;

// A semaphore made again, so that no signal of an earlier round is left in it.
void ResetSemaphore(DispatchSemaphore*& semaphore)
{
    // The caller's pointer changes as well, so the other thread must read it again after a reset
    // and must not be waiting on the old semaphore.
    DispatchSemaphore::Destroy(semaphore);
    DispatchSemaphore::Create(semaphore);
}

void* HLRTWorkerMain(void* data)
{
    HLRTWorker& worker = *static_cast<HLRTWorker*>(data);
    ConsolePrint("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(GetCurrentThreadID()),
                 worker.thread->GetPriority());
    while (!worker.thread->IsQuitSignaled())
    {
        DispatchSemaphore::Wait(worker.startSemaphore);
        // Stop wakes the thread through the same semaphore as Execute, so the flag is read again
        // after the wait to tell a quit from a new task.
        if (worker.thread->IsQuitSignaled())
            break;
        if (worker.task)
            worker.RunTask();
        worker.task = nullptr;
        // Replaced before the done signal: once Execute has returned, its next call may signal
        // this semaphore at once, and a reset after that would throw the wake away and leave the
        // worker asleep.
        ResetSemaphore(worker.startSemaphore);
        DispatchSemaphore::Signal(worker.doneSemaphore);
    }
    return nullptr;
}

// The fourth component is the caller's choice: 1 for positions and 0 for directions.
void CopyVector(float (&target)[4], const Vector3f& v, float w)
{
    target[0] = v.x;
    target[1] = v.y;
    target[2] = v.z;
    target[3] = w;
}

void CopyColour(float (&target)[4], const ColorRGBAf& c)
{
    target[0] = c.r;
    target[1] = c.g;
    target[2] = c.b;
    target[3] = c.a;
}

// Copies the fields that all three record types have in common; what differs by type is added in
// GILightCommand::Execute.
template <typename Record>
void FillLightRecord(gikit::LightRecord& light, const Record& record)
{
    light.type = record.type;
    light.guid = record.guid;
    light.colour = ColorRGBAf(record.colour[0], record.colour[1], record.colour[2], record.colour[3]);
}
} // namespace

void HLRTManager::Release()
{
    // Pairs with the GeoNew in CreateHLRTManager, and the object is gone once this returns.
    gikit::GeoDelete(this);
}

gikit::CpuSystem* HLRTManager::CreateSystem()
{
    return gikit::GeoNew<AtlasedSystem>(m_Runtime);
}

HLRTManager* CreateHLRTManager(const gikit::UpdateManagerProperties& properties, GIKitRuntimeManager& runtime)
{
    return gikit::GeoNew<HLRTManager>(properties, runtime);
}

void HLRTWorker::RunTask()
{
    // The step's return value drives the loop, so the body stays empty; task must be set before
    // the call.
    while (gikit::RunWorkStep(task->workContext, task->argument))
    {
    }
}

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t threadCount)
{
    return KV_NEW(HLRTThreadGroup, kMemGI, threadCount);
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    // Joins the threads while the worker records they were given still exist.
    Stop();
}

void HLRTThreadGroup::Release()
{
    KV_DELETE(this, kMemGI);
}

void HLRTThreadGroup::Start()
{
    Stop();
    // A negative count is taken as 0, which leaves a group without workers whose Execute has
    // nothing to do.
    const size_t count = size_t(std::max(m_ThreadCount, 0));
    m_Threads.clear();
    m_Threads.resize(count, nullptr);
    m_Workers.clear();
    m_Workers.resize(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = KV_NEW(Thread, kMemGI);
        m_Workers[i] = KV_NEW(HLRTWorker, kMemGI);
        DispatchSemaphore::Create(m_Workers[i]->startSemaphore);
        DispatchSemaphore::Create(m_Workers[i]->doneSemaphore);
    }
    ConsolePrint("Setting up %d worker threads for the GI kit.\n", m_ThreadCount);
    for (size_t i = 0; i < count; ++i)
    {
        HLRTWorker& worker = *m_Workers[i];
        worker.task = nullptr;
        worker.thread = m_Threads[i];
        ResetSemaphore(worker.startSemaphore);
        m_Threads[i]->SetName("GIHLRTWorker");
        // Set before the thread starts: Run applies it, so the thread never writes its own record.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        // Run logs a thread the system refuses; Execute then runs that worker's task itself.
        worker.running = m_Threads[i]->Run(HLRTWorkerMain, &worker, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (!m_Threads[i])
            continue;
        // The quit flag is set (sequentially consistent) before the wake, so the worker sees it.
        m_Threads[i]->SignalQuit();
        DispatchSemaphore::Signal(m_Workers[i]->startSemaphore);
        // Waiting for the exit here is what lets the loops below free the thread, its worker
        // record and the semaphores that HLRTWorkerMain uses.
        m_Threads[i]->WaitForExit(kThreadWaitSignalQuit);
    }
    for (Thread*& thread : m_Threads)
    {
        if (thread)
            KV_DELETE(thread, kMemGI);
        // The arrays keep their length and hold nulls from here on, which is how a second Stop
        // passes over them.
        thread = nullptr;
    }
    for (HLRTWorker*& worker : m_Workers)
    {
        if (!worker)
            continue;
        DispatchSemaphore::Destroy(worker->startSemaphore);
        DispatchSemaphore::Destroy(worker->doneSemaphore);
        KV_DELETE(worker, kMemGI);
        worker = nullptr;
    }
}

void HLRTThreadGroup::Execute(gikit::ThreadGroupTask* tasks)
{
    // tasks must hold at least this many entries. Before the first Start there are no workers and
    // the call returns at once.
    const size_t count = std::min(size_t(std::max(m_ThreadCount, 0)), m_Workers.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (!m_Workers[i]->running)
            continue;
        m_Workers[i]->task = &tasks[i];
        // Renewed before the wake, because the worker may finish at once; a reset after its done
        // signal would drop it and leave the last loop waiting for good.
        ResetSemaphore(m_Workers[i]->doneSemaphore);
        DispatchSemaphore::Signal(m_Workers[i]->startSemaphore);
    }
    // A separate pass, so that a task run here does not delay waking other threads. If only worker
    // 1 of 3 was refused its thread, workers 0 and 2 are woken first and then tasks[1] runs here.
    for (size_t i = 0; i < count; ++i)
    {
        if (m_Workers[i]->running)
            continue;
        HLRTWorker& worker = *m_Workers[i];
        worker.task = &tasks[i];
        worker.RunTask();
        worker.task = nullptr;
    }
    for (size_t i = 0; i < count; ++i)
        if (m_Workers[i]->running)
            DispatchSemaphore::Wait(m_Workers[i]->doneSemaphore);
}

int32_t ComputeGIWorkerThreadCount(int32_t processorCount, int32_t runtimeCPUUsage)
{
    // With 6 processors and a usage of 25, 6 x 0.25 = 1.5 is cut to 1. A usage of 150 is held at a
    // share of 1, and 0 processors still give 1 thread.
    const float share = std::clamp(float(runtimeCPUUsage) / 100.0f, 0.0f, 1.0f);
    const int32_t count = int32_t(float(processorCount) * share);
    return std::max(1, std::min(processorCount, count));
}

template <typename Record>
void GILightCommand<Record>::Execute(gikit::MultithreadCpuUpdateManager& manager)
{
    gikit::LightRecord light;
    FillLightRecord(light, m_Record);
    // The branch is picked at compile time, since a record lacks the fields that its light type
    // has no use for: naming range on a directional record would not compile.
    if constexpr (std::is_same_v<Record, GISpotLightRecord>)
    {
        light.position = Vector3f(m_Record.position[0], m_Record.position[1], m_Record.position[2]);
        light.direction = Vector3f(m_Record.direction[0], m_Record.direction[1], m_Record.direction[2]);
        light.range = m_Record.range;
        light.outerAngle = m_Record.outerAngle;
        light.innerAngle = m_Record.innerAngle;
        light.falloff = m_Record.falloff;
    }
    else if constexpr (std::is_same_v<Record, GIPointLightRecord>)
    {
        light.position = Vector3f(m_Record.position[0], m_Record.position[1], m_Record.position[2]);
        light.range = m_Record.range;
        light.falloff = m_Record.falloff;
    }
    else
    {
        light.direction = Vector3f(m_Record.direction[0], m_Record.direction[1], m_Record.direction[2]);
    }
    manager.ApplyLight(light);
}

// Execute is defined in this file rather than in the header, so these lines make its code
// available to other files. A further record type needs a line here too.
template class GILightCommand<GISpotLightRecord>;
template class GILightCommand<GIPointLightRecord>;
template class GILightCommand<GIDirectionalLightRecord>;

ColorRGBAf GetGILightColor(const Light& light)
{
    const ColorRGBAf& c = light.GetColor();
    const float scale = light.GetIntensity() * light.GetBounceIntensity();
    // Scaling comes before the curve, and the order matters: 0.5 at a scale of 2 becomes 1 and
    // stays 1, while converting first would give roughly 0.43.
    return ColorRGBAf(GammaToLinearSpace(c.r * scale), GammaToLinearSpace(c.g * scale), GammaToLinearSpace(c.b * scale),
                      c.a * scale);
}

Vector3f GetGILightDirection(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    if (data.m_Type == kLightPoint)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return data.m_LocalToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
}

void ComputeGISpotAngles(float spotAngle, float& outerAngle, float& innerAngle)
{
    // For 90 degrees, outer is 1.5707964. half is then 0.7853982 with a tangent of 1, so inner is
    // 2 x atan(0.71875) = 1.2463987. The ratio scales the tangent of the half angle, not the angle
    // itself.
    outerAngle = spotAngle / 360.0f * 2.0f * kPi;
    const float half = spotAngle * 0.5f / 360.0f * 2.0f * kPi;
    innerAngle = float(std::atan(0.71875 * std::tan(double(half)))) * 2.0f;
}

bool EnqueueGILightUpdate(const GILightEntry& entry, const Light* light, HLRTManager* manager,
                          const gikit::GILightFalloffTable* falloff)
{
    if (!manager || !light)
        return false;
    const SharedLightData& data = light->GetLightData();
    // The final else below takes whatever is neither spot nor point as directional, so a type
    // newly let through here needs its own branch there.
    if (data.m_Type != kLightSpot && data.m_Type != kLightDirectional && data.m_Type != kLightPoint)
        return false;
    if (light->GetBounceIntensity() == 0.0f)
        return false;
    const ColorRGBAf colour = GetGILightColor(*light);
    const Vector3f position = data.m_LocalToWorld.GetPosition();
    const Vector3f direction = GetGILightDirection(*light);
    if (data.m_Type == kLightSpot)
    {
        GISpotLightRecord record;
        CopyVector(record.position, position, 1.0f);
        CopyVector(record.direction, direction, 0.0f);
        CopyColour(record.colour, colour);
        record.range = data.m_Range;
        ComputeGISpotAngles(data.m_SpotAngle, record.outerAngle, record.innerAngle);
        // The record holds the pointer and not the table, so the table must stay alive until the
        // command has executed.
        record.falloff = falloff;
        record.guid = entry.hash;
        // The command keeps its own copy of the record, so the local one may go out of scope while
        // the command is still queued.
        manager->EnqueueCommand(std::make_unique<GILightCommand<GISpotLightRecord>>(record));
    }
    else if (data.m_Type == kLightPoint)
    {
        GIPointLightRecord record;
        CopyVector(record.position, position, 1.0f);
        CopyColour(record.colour, colour);
        record.range = data.m_Range;
        record.falloff = falloff;
        record.guid = entry.hash;
        manager->EnqueueCommand(std::make_unique<GILightCommand<GIPointLightRecord>>(record));
    }
    else
    {
        GIDirectionalLightRecord record;
        CopyVector(record.direction, direction, 0.0f);
        CopyColour(record.colour, colour);
        record.guid = entry.hash;
        manager->EnqueueCommand(std::make_unique<GILightCommand<GIDirectionalLightRecord>>(record));
    }
    return true;
}
