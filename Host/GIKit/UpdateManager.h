#pragma once
// The kit's update manager and its stand-in solver. The manager holds systems, probe sets,
// lights and one environment; every request is a command, queued to the manager's worker thread
// when the properties name a thread group and run at once otherwise. Update (main thread, once a
// frame) commits the last finished solve into the systems' output textures and the probe
// outputs, then starts the next solve, which runs its points as tasks of the thread group.
//
// The solve, for every held object, in single precision and point index order (so the bytes do
// not depend on the thread count): sky S_k from the environment's face means weighted by the
// normal, direct light D_k, bounce R_k = bounce scale x albedo x (S_k + D_k) + emission, and
// irradiance I_k = S_k + (1 / n) sum over j != k of visibility(k, j) R_j, written in RGBM.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Host/GIKit/DataObjects.h"
#include "Host/GIKit/MaterialBuffers.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/Thread.h"

namespace gikit
{
// One task of a solve step: the kit's work context and the task's index.
struct ThreadGroupTask
{
    void* workContext;
    int32_t argument;
};

// The kit's work step: does one piece of the task's work; true while work remains.
bool RunWorkStep(void* workContext, int32_t argument);

// Threads the kit runs its solve on: Execute runs tasks[i] on thread i (GetNumThreads of them)
// through RunWorkStep and returns when all are done. Started and stopped by the kit's worker.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetNumThreads() const = 0;
    virtual void Execute(ThreadGroupTask* tasks) = 0;

protected:
    virtual ~IThreadGroup() = default;
};

// Where an output is written: a destination address and its row pitch.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual void* GetOutputPointer() = 0;
    virtual int32_t GetRowPitch() = 0;
    virtual bool HasOutputType(int32_t type) = 0;

protected:
    virtual ~IGpuTextureUpdater() = default;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual IGpuTextureUpdater* GetUpdater() = 0;

protected:
    virtual ~IGpuTexture() = default;
};

// The engine's texture maker, handed back to each system that creates its output textures.
class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    // A texture for a dynamic cubemap of size x size texels per face; null when there is none.
    virtual IGpuTexture* AllocateDynamicCubemap(int32_t size) = 0;
};

// Output texture formats: irradiance in RGBM, directionality as plain 8-bit RGBA.
constexpr int32_t kOutputFormatRgbm = 6;
constexpr int32_t kOutputFormatRgba8 = 0;
constexpr int kIrradianceOutput = 0;
constexpr int kDirectionalOutput = 1;
constexpr int kMaxOutputs = 5;

class MultithreadCpuUpdateManager;
struct SolveStep;

// The light each input point of a system received in the last solve (sky and direct light, before
// the bounce), rgb per point: a copy made by the copy command, freed with
// ReleaseInputLightingBuffer through the kit allocator.
struct InputLightingBuffer : PointColourBuffer
{
};
void ReleaseInputLightingBuffer(InputLightingBuffer* buffer);

// One input point as the GI debug view shows it.
struct InputWorkspaceDebugPoint
{
    // The point's index; the kit uses its low 24 bits.
    uint32_t pointIndex;
    // x, y, z, 1.
    float position[4];
    // The point's albedo texture coordinates u and v, as their float bits.
    uint32_t words[2];
};
// The points of the workspace; -1 without one.
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
// False for an index outside the workspace.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point);
// The light point index received, from a buffer copied for the workspace's system; false for an
// index outside either.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const InputLightingBuffer* lighting,
                                    ColorRGBAf& colour);

// A GI system: its data (lent by the caller until the system is removed and the manager flushed)
// and its output textures, which the engine makes and commits.
class CpuSystem
{
public:
    // Releases the output textures still held.
    virtual ~CpuSystem();
    // Called once per output while the system is allocated.
    virtual IGpuTexture* CreateOutputTexture(IGpuTextureAllocator* allocator, int32_t outputIndex, int32_t format) = 0;
    // Called by Update on the main thread after fresh output reached the textures.
    virtual void CommitOutputTextures() = 0;

    const Hash128& GetGuid() const { return m_Guid; }
    // The data the system was allocated from.
    const RadSystemCore* GetCore() const { return m_Core; }
    int32_t GetOutputCount() const { return m_OutputCount; }
    IGpuTexture* GetOutputTexture(int index) const { return m_OutputTextures[index]; }
    bool IsOutputUpdated(int index) const { return m_OutputUpdated[index]; }
    void ClearOutputUpdated(int index) { m_OutputUpdated[index] = false; }

protected:
    // Releases output texture index and forgets it, so the base destructor does not release it again.
    void ReleaseOutputTexture(int index);

private:
    friend class MultithreadCpuUpdateManager;
    friend struct SolveStep;

    Hash128 m_Guid;
    Hash128 m_EnvironmentGuid;
    const RadSystemCore* m_Core = nullptr;
    const InputPoint* m_Points = nullptr;
    const uint8_t* m_Visibility = nullptr;
    int32_t m_PointCount = 0;
    int32_t m_OutputCount = 0;
    IGpuTexture* m_OutputTextures[kMaxOutputs] = {};
    bool m_OutputUpdated[kMaxOutputs] = {};
    // Albedo and emission rgb per point (zero until the first albedo update).
    std::vector<float> m_Albedo;
    std::vector<float> m_Emission;
    // Written by the solve, copied to the textures by Update.
    std::vector<float> m_Sky;
    // Sky and direct light arriving at each point.
    std::vector<float> m_InputLighting;
    std::vector<float> m_Bounce;
    std::vector<float> m_Irradiance;
    std::vector<uint8_t> m_Staged[2];
    bool m_StagedFresh = false;
};

// Probes and where their coefficients go: 27 floats per probe (lent by the caller).
struct ProbeSet
{
    Hash128 guid;
    Hash128 environmentGuid;
    std::vector<Vector3f> positions;
    float* output = nullptr;
    std::vector<SphericalHarmonicsL2> staged;
    bool stagedFresh = false;
};

// The light falloff table: two words, then samples 2 to 15 of the attenuation; sample j is read
// at the squared normalised distance t_j^2.
struct GILightFalloffTable
{
    int32_t words[2];
    float samples[14];
};
// Every sample 1 (no falloff).
void InitialiseLightFalloffTable(GILightFalloffTable& table);
// t_2 .. t_14.
extern const float kFalloffSampleDistances[13];

enum LightType : int32_t
{
    kLightTypeSpot = 0,
    kLightTypePoint = 1,
    kLightTypeDirectional = 2,
};

struct LightRecord
{
    int32_t type = kLightTypeDirectional;
    Vector3f position;
    // Where the light points (spot and directional).
    Vector3f direction;
    ColorRGBAf colour;
    float range = 0.0f;
    // Full cone angles in radians (spot).
    float outerAngle = 0.0f;
    float innerAngle = 0.0f;
    // Lent for the manager's life (spot and point).
    const GILightFalloffTable* falloff = nullptr;
    Hash128 guid;
};

// The solver's per-frame settings in the kit's field order. The stand-in acts on the two scales;
// the rest are kept as sent (it has no temporal coherence or budgets to apply them to).
struct UpdateManagerWorkerProperties
{
    int32_t updateMode = 0;
    float indirectOutputScale = 1.0f;
    float bounceScale = 1.0f;
    float temporalCoherenceThreshold = 1.0f;
    float probeUpdateFraction = 0.2f;
    float environmentScale = 1.0f;
    int32_t debugFlags[2] = {0, 0};
    int32_t enabledStages[3] = {1, 1, 1};
};

struct UpdateManagerProperties
{
    // With a group, commands queue to the worker thread; without one, or when the system refuses
    // the worker, everything runs at once.
    IThreadGroup* threadGroup = nullptr;
    IGpuTextureAllocator* textureAllocator = nullptr;
    // Irradiance and cube-map output: RGBM in 8-bit RGBA texels is the one the solver writes.
    int32_t irradianceOutputFormat = kOutputFormatRgbm;
    int32_t cubemapOutputFormat = kOutputFormatRgbm;
    int32_t outputByteOrder = 1;
    int32_t solveType = 1;
    int32_t workerAffinity = -1;
    int32_t inputLightingPrecisionHint = 0;
};

// A request carried out by the worker (or at once without one), in the order given.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuUpdateManager& manager) = 0;
};

// Adds the light of the record's GUID, or replaces it.
class UpdateLightCommandGeneric final : public Command
{
public:
    explicit UpdateLightCommandGeneric(const LightRecord& light) : m_Light(light) {}
    void Execute(MultithreadCpuUpdateManager& manager) override;

private:
    LightRecord m_Light;
};

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    // Stops the worker and destroys every held system and probe set.
    virtual ~MultithreadCpuUpdateManager();
    virtual void Release() = 0;
    // The system factory; the result is destroyed through the kit allocator.
    virtual CpuSystem* CreateSystem() = 0;

    // Null when the counts disagree (core indices, points, visibility of n x n bytes) or an
    // output texture could not be made.
    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* inputWorkspace, const void* visibility,
                              size_t visibilityLength);
    // positions: 16-byte records (x, y, z, unused), one per probe of the core; output: 27 floats
    // per probe. Null when the counts disagree.
    ProbeSet* AllocateProbeSet(const RadProbeSetCore* core, const void* positions, int32_t positionCount, float* output);
    // For objects that were never added.
    static void ReleaseSystem(CpuSystem* system);
    static void ReleaseProbeSet(ProbeSet* probeSet);

    // The manager takes the object (false for null); an object of the same GUID is replaced.
    bool EnqueueAddSystem(CpuSystem* system);
    bool EnqueueAddProbeSet(ProbeSet* probeSet);
    void EnqueueRemoveSystem(const Hash128& guid);
    void EnqueueRemoveProbeSet(const Hash128& guid);
    void EnqueueSetSystemEnvironment(const Hash128& systemGuid, const Hash128& environmentGuid);
    void EnqueueSetProbeSetEnvironment(const Hash128& probeSetGuid, const Hash128& environmentGuid);
    // The buffers are copied when the command is queued; false for missing or unequal buffers (a
    // system of another point count ignores them).
    bool EnqueueSetSystemAlbedoData(const Hash128& systemGuid, const SystemAlbedoData& albedoData);
    void EnqueueRemoveLight(const Hash128& guid);
    // Six faces (+X, -X, +Y, -Y, +Z, -Z) of resolution x resolution texels of 4 floats, copied;
    // false without texels or for a resolution outside 1 .. 1024.
    bool EnqueueUpdateEnvironment(const Hash128& guid, int32_t resolution, const float* texels);
    void EnqueueRemoveEnvironment(const Hash128& guid);
    void EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    // Sets *destination to null now and, when the command runs, to a copy of the held system's
    // input lighting (left null when the system is not held). Read it after FlushAndWait.
    void EnqueueCopyInputLightingBufferInfo(const Hash128& systemGuid, InputLightingBuffer** destination);
    // Every held object's update counter (-1: update continuously).
    void EnqueueSetAllUpdateCounters(int32_t counter);
    // Every held object solved again on the next update.
    void EnqueueMarkAllForUpdate();
    void EnqueueCommand(std::unique_ptr<Command> command);

    // Main thread, once a frame: commits finished output, then starts the next solve when a command
    // ran since the last one; nothing while a solve runs.
    void Update();
    // Returns when the queue is empty and no solve runs.
    void FlushAndWait();
    // Runs what is queued, then ends the worker thread; later commands run at once.
    void StopWorker();
    bool IsBusy();

    // Carried out by commands, on the worker.
    void ApplyLight(const LightRecord& light);

private:
    struct GuidLess
    {
        bool operator()(const Hash128& a, const Hash128& b) const { return Hash128Less(a, b); }
    };
    // Mean colour of each environment face.
    using FaceMeans = std::array<ColorRGBAf, 6>;

    static void* WorkerMain(void* manager);
    void RunWorker();
    void Submit(std::unique_ptr<Command> command);
    template <typename Action>
    void SubmitAction(Action action);
    void Solve();
    void SolveSystem(CpuSystem& system);
    void RunTasks(SolveStep& step);
    void SolveProbeSet(ProbeSet& probeSet);
    const FaceMeans* FindEnvironment(const Hash128& guid) const;
    void CommitFinishedOutput();
    void DestroyHeldObjects();

    UpdateManagerProperties m_Properties;
    // Touched by commands and the solve only (the worker, or the caller without one).
    std::map<Hash128, CpuSystem*, GuidLess> m_Systems;
    std::map<Hash128, ProbeSet*, GuidLess> m_ProbeSets;
    std::map<Hash128, LightRecord, GuidLess> m_Lights;
    std::map<Hash128, FaceMeans, GuidLess> m_Environments;
    UpdateManagerWorkerProperties m_WorkerProperties;
    int32_t m_UpdateCounter = 0;

    // The worker's side: one lock for the queue, the solve state and the commit.
    std::mutex m_Lock;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_Idle;
    std::deque<std::unique_ptr<Command>> m_Queue;
    bool m_SolveRequested = false;
    // A command ran since the last solve started.
    bool m_InputChanged = true;
    bool m_Solving = false;
    bool m_Quit = false;
    Thread m_Worker;
    bool m_WorkerStarted = false;
};
} // namespace gikit
