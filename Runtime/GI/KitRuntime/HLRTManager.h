#pragma once
// What the engine adds around the GI kit's update manager: the manager whose systems are
// atlased systems, the thread group the kit's worker runs its solve steps on, the worker-count
// rule, and the light commands that turn an engine light into a kit light.
#include <cstdint>

#include "Host/GIKit/UpdateManager.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Hashing/Hash128.h"

class DispatchSemaphore;
class GIKitRuntimeManager;
class Light;
class Thread;

// The kit's update manager with atlased systems, which write into the atlases of the runtime
// manager that made it; made and freed through the kit allocator.
class HLRTManager final : public gikit::MultithreadCpuUpdateManager
{
public:
    HLRTManager(const gikit::UpdateManagerProperties& properties, GIKitRuntimeManager& runtime)
        : MultithreadCpuUpdateManager(properties), m_Runtime(runtime)
    {
    }
    void Release() override;
    gikit::CpuSystem* CreateSystem() override;

private:
    GIKitRuntimeManager& m_Runtime;
};

HLRTManager* CreateHLRTManager(const gikit::UpdateManagerProperties& properties, GIKitRuntimeManager& runtime);

struct HLRTWorker
{
    Thread* thread = nullptr;
    gikit::ThreadGroupTask* task = nullptr;
    DispatchSemaphore* startSemaphore = nullptr;
    DispatchSemaphore* doneSemaphore = nullptr;
    // False when the system refused the thread: its task then runs on the caller of Execute.
    bool running = false;

    // Repeats the kit's work step while work remains.
    void RunTask();
};

// A fixed number of "GIHLRTWorker" threads, each woken by its start semaphore for one task
// and answering through its done semaphore. The task of a worker whose thread the system refused
// runs on the thread that executes the tasks, after it has woken the others.
class HLRTThreadGroup final : public gikit::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t threadCount) : m_ThreadCount(threadCount) {}
    ~HLRTThreadGroup() override;
    void Release() override;
    // Stops the threads of an earlier start first.
    void Start() override;
    // Harmless without threads.
    void Stop() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    // Runs tasks[i] on worker i (or here, for a worker without its thread) and returns when every
    // worker is done.
    void Execute(gikit::ThreadGroupTask* tasks) override;

private:
    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads{kMemGI};
    dynamic_array<HLRTWorker*> m_Workers{kMemGI};
};

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t threadCount);

// max(1, min(n, trunc(n x usage / 100))) with the usage share clamped to 0 .. 1.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount, int32_t runtimeCPUUsage);

struct GILightEntry
{
    Hash128 hash;
    int32_t instanceID = 0;
};

// The kit light of a spot (kit type 0), point (1) or directional (2) light, laid out as the kit
// copies it into its queue: 144 bytes for a spot, 112 for the others.
struct GISpotLightRecord
{
    int32_t type = gikit::kLightTypeSpot;
    uint8_t reserved0 = 0;
    uint64_t reserved1 = 0;
    float position[4];
    float direction[4];
    float colour[4];
    int32_t reserved2 = 0;
    float range;
    float outerAngle;
    float innerAngle;
    const gikit::GILightFalloffTable* falloff;
    alignas(16) Hash128 guid;
    uint8_t flagA = 0;
    uint8_t flagB = 1;
    int32_t zero = 0;
    int32_t one = 1;
};

struct GIPointLightRecord
{
    int32_t type = gikit::kLightTypePoint;
    uint8_t reserved0 = 0;
    uint64_t reserved1 = 0;
    float position[4];
    float colour[4];
    int32_t reserved2 = 0;
    float range;
    const gikit::GILightFalloffTable* falloff;
    Hash128 guid;
    uint8_t flagA = 0;
    uint8_t flagB = 1;
    int32_t zero = 0;
    int32_t one = 1;
};

struct GIDirectionalLightRecord
{
    int32_t type = gikit::kLightTypeDirectional;
    uint8_t reserved0 = 0;
    uint64_t reserved1 = 0;
    float direction[4];
    float colour[4];
    int32_t noRange = -1;
    int32_t unset[3];
    Hash128 guid;
    uint8_t flagA = 1;
    uint8_t flagB = 1;
    int32_t zero = 0;
    int32_t one = 1;
};

// Adds or replaces the kit light of the record's GUID.
template <typename Record>
class GILightCommand final : public gikit::Command
{
public:
    explicit GILightCommand(const Record& record) : m_Record(record) {}
    void Execute(gikit::MultithreadCpuUpdateManager& manager) override;
    const Record& GetRecord() const { return m_Record; }

private:
    alignas(16) Record m_Record;
};

// Gamma to linear of colour x intensity x bounce intensity per channel; alpha only scaled.
ColorRGBAf GetGILightColor(const Light& light);
// The world rotation applied to +Z (w 0); zero for a point light.
Vector3f GetGILightDirection(const Light& light);
// Full cone angles in radians of a spot angle in degrees.
void ComputeGISpotAngles(float spotAngle, float& outerAngle, float& innerAngle);

// False, sending nothing, without a manager or light, for an area light or a bounce intensity
// of 0; else the light's command is queued (or run at once) and true.
bool EnqueueGILightUpdate(const GILightEntry& entry, const Light* light, HLRTManager* manager,
                          const gikit::GILightFalloffTable* falloff);
