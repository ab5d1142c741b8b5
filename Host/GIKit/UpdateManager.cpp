/*
 * Carries GI scene changes from their callers to a solver and the solved output back to textures
 * and probe arrays. Callers validate and copy their input in the Enqueue methods, which wrap each
 * change in a command; Submit queues it for the worker or executes it on the spot. Commands alter
 * the GUID-keyed tables and mark the input changed, which makes the next Update request a solve.
 * The solve fills staging buffers, and a later Update copies them out. One mutex guards the queue,
 * the flags and the tables, and is released only while waiting or solving.
 */
#include "Host/GIKit/UpdateManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Host/GIKit/GeoAllocator.h"

namespace gikit
{
namespace
{
// Systems beyond this many points are taken as damage (their visibility is n x n bytes).
constexpr int32_t kMaxSystemPoints = 1 << 15;
// Bounds width x height rather than each side: 4096 x 4096 is exactly 2^24 and passes, 4097 x 4096
// does not.
constexpr int64_t kMaxOutputTexels = int64_t(1) << 24;
constexpr int32_t kMaxEnvironmentResolution = 1024;

// Turns a callable into a command. The manager argument is ignored because the actions that need
// the manager capture it themselves.
template <typename Action>
class ActionCommand final : public Command
{
public:
    explicit ActionCommand(Action action) : m_Action(std::move(action)) {}
    void Execute(MultithreadCpuUpdateManager&) override { m_Action(); }

private:
    Action m_Action;
};

// Held objects are owned by their table: one of the same GUID is replaced, a dropped one destroyed.
template <typename Table, typename Object>
void Hold(Table& table, const Hash128& guid, Object* object)
{
    // Indexing inserts a null entry for a new GUID, so the reference can be assigned in either
    // case. Adding the pointer that is already held must not delete it, hence the comparison.
    Object*& held = table[guid];
    if (held != object)
        GeoDelete(held);
    held = object;
}

template <typename Table>
void Drop(Table& table, const Hash128& guid)
{
    // Looks up with find, since indexing would leave a null entry behind for an unknown GUID and
    // later loops over the table dereference each pointer.
    auto found = table.find(guid);
    if (found == table.end())
        return;
    GeoDelete(found->second);
    table.erase(found);
}

} // namespace

void UpdateLightCommandGeneric::Execute(MultithreadCpuUpdateManager& manager)
{
    // Goes through the public ApplyLight because the light table is private to the manager.
    manager.ApplyLight(m_Light);
}

CpuSystem::~CpuSystem()
{
    // Covers every slot rather than m_OutputCount, so a system whose allocation stopped part way
    // is cleaned up by the same loop; unused slots are null and skipped.
    for (int i = 0; i < kMaxOutputs; ++i)
        ReleaseOutputTexture(i);
}

// The index is not checked and must be 0 to 4. A second call for the same slot does nothing,
// because the first one nulls it.
void CpuSystem::ReleaseOutputTexture(int index)
{
    if (m_OutputTextures[index])
        m_OutputTextures[index]->Release();
    m_OutputTextures[index] = nullptr;
    m_OutputUpdated[index] = false;
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    // Without a thread group m_WorkerStarted stays false, and that flag alone decides between
    // queued and immediate execution everywhere else.
    if (m_Properties.threadGroup)
    {
        m_Worker.SetName("GIKitWorker");
        // A worker the system refuses is logged by Run; the commands and solves then run on
        // their callers, on no thread group, as without one.
        m_WorkerStarted = m_Worker.Run(WorkerMain, this, 0, m_Properties.workerAffinity);
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // Must come first: the worker still runs its queued commands while stopping, and those may
    // add, drop or read held objects.
    StopWorker();
    DestroyHeldObjects();
}

void MultithreadCpuUpdateManager::DestroyHeldObjects()
{
    // The tables hold raw pointers, so clearing them alone would free nothing. No lock is taken,
    // which relies on the worker having ended.
    for (auto& [guid, system] : m_Systems)
        GeoDelete(system);
    m_Systems.clear();
    for (auto& [guid, probeSet] : m_ProbeSets)
        GeoDelete(probeSet);
    m_ProbeSets.clear();
}

// Checks everything before creating anything, so the early returns have nothing to undo. It takes
// no lock, as the new system is not in any table until EnqueueAddSystem; until then the caller
// owns it.
CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* inputWorkspace,
                                                       const void* visibility, size_t visibilityLength)
{
    if (!core || !inputWorkspace || !visibility)
        return nullptr;
    const int32_t width = core->GetWidth(), height = core->GetHeight(), pointCount = core->GetPointCount();
    // The product is formed in 64 bits because two positive 32-bit sides, such as 65536 x 65536,
    // would overflow int32_t.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxOutputTexels || pointCount <= 0 ||
        pointCount > kMaxSystemPoints)
        return nullptr;
    const DataBlock& indices = core->blocks[0];
    const DataBlock& points = inputWorkspace->blocks[0];
    const size_t texels = size_t(width) * size_t(height);
    // Negative lengths are raised to 0 before the unsigned conversion, which would otherwise make
    // them huge. A 4 x 2 output needs 8 x 4 = 32 bytes of indices, and 3 points need 3 x 3 = 9
    // visibility bytes.
    if (!indices.data || size_t(std::max(indices.length, 0)) != texels * 4 || !points.data ||
        size_t(std::max(points.length, 0)) != size_t(pointCount) * sizeof(InputPoint) ||
        visibilityLength != size_t(pointCount) * size_t(pointCount))
        return nullptr;
    const auto* index = static_cast<const uint32_t*>(indices.data);
    // Each texel names a point or kNoPoint. With 3 points, 0, 1 and 2 pass while 3 rejects the
    // whole system.
    for (size_t i = 0; i < texels; ++i)
        if (index[i] != kNoPoint && index[i] >= uint32_t(pointCount))
            return nullptr;

    CpuSystem* system = CreateSystem();
    if (!system)
        return nullptr;
    system->m_Guid = core->GetGuid();
    system->m_Core = core;
    system->m_Points = static_cast<const InputPoint*>(points.data);
    system->m_Visibility = static_cast<const uint8_t*>(visibility);
    system->m_PointCount = pointCount;
    // The count must not exceed 2, the number of m_Staged buffers, although there are 5 texture
    // slots.
    system->m_OutputCount = core->IsDirectional() ? 2 : 1;
    for (std::vector<float>* perPoint : {&system->m_Albedo, &system->m_Emission, &system->m_Sky,
                                         &system->m_InputLighting, &system->m_Bounce, &system->m_Irradiance})
        perPoint->assign(size_t(pointCount) * 3, 0.0f);
    for (int output = 0; output < system->m_OutputCount; ++output)
    {
        system->m_Staged[output].assign(texels * 4, 0);
        int32_t format = output == kIrradianceOutput ? m_Properties.irradianceOutputFormat : kOutputFormatRgba8;
        system->m_OutputTextures[output] = system->CreateOutputTexture(m_Properties.textureAllocator, output, format);
        // Destroying the system also releases the textures made in earlier rounds, so a failed
        // second output does not leak the first.
        if (!system->m_OutputTextures[output])
        {
            ReleaseSystem(system);
            return nullptr;
        }
    }
    return system;
}

ProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, const void* positions,
                                                        int32_t positionCount, float* output)
{
    if (!core || !positions || !output || positionCount <= 0 || core->GetProbeCount() != positionCount)
        return nullptr;
    ProbeSet* probeSet = GeoNew<ProbeSet>();
    if (!probeSet)
        return nullptr;
    probeSet->guid = core->GetGuid();
    probeSet->output = output;
    probeSet->positions.resize(size_t(positionCount));
    const auto* records = static_cast<const uint8_t*>(positions);
    for (int32_t i = 0; i < positionCount; ++i)
    {
        float xyz[3];
        // The positions arrive untyped, so they are copied bytewise with no alignment assumed.
        // Record i starts at byte 16 x i, and its fourth word is skipped.
        std::memcpy(xyz, records + size_t(i) * 16, sizeof xyz);
        probeSet->positions[size_t(i)] = Vector3f(xyz[0], xyz[1], xyz[2]);
    }
    probeSet->staged.resize(size_t(positionCount));
    return probeSet;
}

void MultithreadCpuUpdateManager::ReleaseSystem(CpuSystem* system)
{
    GeoDelete(system);
}

void MultithreadCpuUpdateManager::ReleaseProbeSet(ProbeSet* probeSet)
{
    GeoDelete(probeSet);
}

// Every change passes through here, which gives commands one order. Without a worker the command
// has finished on the caller's thread by the time this returns.
void MultithreadCpuUpdateManager::Submit(std::unique_ptr<Command> command)
{
    if (!m_WorkerStarted)
    {
        command->Execute(*this);
        // Set for any command, even one that found nothing to change, so the next Update solves
        // again.
        m_InputChanged = true;
        return;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(std::move(command));
    m_WorkAvailable.notify_one();
}

// A queued action can outlive the call that made it, so actions must capture by value, never by
// reference to a local.
template <typename Action>
void MultithreadCpuUpdateManager::SubmitAction(Action action)
{
    Submit(std::make_unique<ActionCommand<Action>>(std::move(action)));
}

void MultithreadCpuUpdateManager::EnqueueCommand(std::unique_ptr<Command> command)
{
    if (command)
        Submit(std::move(command));
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    if (!system)
        return false;
    // After this the manager may delete the system at any time through a replace or a remove, so
    // the caller must not release it. The GUID is read when the command runs.
    SubmitAction([this, system] { Hold(m_Systems, system->GetGuid(), system); });
    return true;
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(ProbeSet* probeSet)
{
    if (!probeSet)
        return false;
    SubmitAction([this, probeSet] { Hold(m_ProbeSets, probeSet->guid, probeSet); });
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveSystem(const Hash128& guid)
{
    SubmitAction([this, guid] { Drop(m_Systems, guid); });
}

void MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const Hash128& guid)
{
    SubmitAction([this, guid] { Drop(m_ProbeSets, guid); });
}

void MultithreadCpuUpdateManager::EnqueueSetSystemEnvironment(const Hash128& systemGuid, const Hash128& environmentGuid)
{
    // The system is looked up when the command runs, so its add must have been enqueued earlier;
    // an unknown GUID is ignored. The environment GUID is stored unchecked and may name one that
    // arrives later.
    SubmitAction([this, systemGuid, environmentGuid] {
        auto found = m_Systems.find(systemGuid);
        if (found != m_Systems.end())
            found->second->m_EnvironmentGuid = environmentGuid;
    });
}

void MultithreadCpuUpdateManager::EnqueueSetProbeSetEnvironment(const Hash128& probeSetGuid,
                                                                const Hash128& environmentGuid)
{
    SubmitAction([this, probeSetGuid, environmentGuid] {
        auto found = m_ProbeSets.find(probeSetGuid);
        if (found != m_ProbeSets.end())
            found->second->environmentGuid = environmentGuid;
    });
}

bool MultithreadCpuUpdateManager::EnqueueSetSystemAlbedoData(const Hash128& systemGuid,
                                                             const SystemAlbedoData& albedoData)
{
    if (!albedoData.albedo || !albedoData.emissive || albedoData.albedo->pointCount != albedoData.emissive->pointCount)
        return false;
    const size_t floats = size_t(albedoData.albedo->pointCount) * 3;
    // Copied before queuing, so the caller may free or reuse both buffers as soon as this returns.
    std::vector<float> albedo(albedoData.albedo->Colours(), albedoData.albedo->Colours() + floats);
    std::vector<float> emission(albedoData.emissive->Colours(), albedoData.emissive->Colours() + floats);
    SubmitAction([this, systemGuid, albedo = std::move(albedo), emission = std::move(emission)] {
        auto found = m_Systems.find(systemGuid);
        // Comparing the albedo alone is enough, because both buffers were found to have the same
        // point count before queuing.
        if (found == m_Systems.end() || found->second->m_Albedo.size() != albedo.size())
            return;
        found->second->m_Albedo = albedo;
        found->second->m_Emission = emission;
    });
    return true;
}

void MultithreadCpuUpdateManager::EnqueueCopyInputLightingBufferInfo(const Hash128& systemGuid,
                                                                     InputLightingBuffer** destination)
{
    if (!destination)
        return;
    *destination = nullptr;
    // The command writes through destination later, so the pointer it addresses must stay alive
    // until the command has run.
    SubmitAction([this, systemGuid, destination] {
        auto found = m_Systems.find(systemGuid);
        if (found == m_Systems.end())
            return;
        const std::vector<float>& lighting = found->second->m_InputLighting;
        // Header and colours share one block, so a single free releases both. For 3 points the
        // colours take 9 floats, 36 bytes, beyond the struct.
        void* memory = GeoAlloc(sizeof(InputLightingBuffer) + lighting.size() * sizeof(float), 16);
        if (!memory)
            return;
        auto* copy = new (memory) InputLightingBuffer();
        copy->pointCount = int32_t(lighting.size() / 3);
        std::copy(lighting.begin(), lighting.end(), copy->Colours());
        *destination = copy;
    });
}

void ReleaseInputLightingBuffer(InputLightingBuffer* buffer)
{
    // Pairs with the GeoAlloc in the copy command; the buffer was built by placement new, so plain
    // delete must not be used on it.
    GeoFree(buffer);
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    if (!workspace || !workspace->blocks[0].data)
        return -1;
    // A negative length counts as 0 points, and a trailing partial record is dropped by the
    // integer division.
    return std::max(workspace->blocks[0].length, 0) / int32_t(sizeof(InputPoint));
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point)
{
    // A missing workspace gives a count of -1, which every non-negative index reaches, so this
    // test also guards the dereference below.
    if (index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    const InputPoint& input = static_cast<const InputPoint*>(workspace->blocks[0].data)[index];
    point.pointIndex = uint32_t(index);
    std::copy(std::begin(input.position), std::end(input.position), point.position);
    point.position[3] = 1.0f;
    // Copies the bit pattern rather than converting the value: a u of 1.0 is stored as 0x3F800000,
    // not as 1.
    std::memcpy(&point.words[0], &input.u, sizeof(float));
    std::memcpy(&point.words[1], &input.v, sizeof(float));
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int32_t index, const InputLightingBuffer* lighting,
                                    ColorRGBAf& colour)
{
    if (!lighting || index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace) ||
        index >= lighting->pointCount)
        return false;
    // Colours are packed three floats to a point, so index 2 reads floats 6, 7 and 8.
    const float* rgb = lighting->Colours() + size_t(index) * 3;
    colour = ColorRGBAf(rgb[0], rgb[1], rgb[2], 1.0f);
    return true;
}

// Neither locks nor marks the input changed; both are done around a command's Execute, so call it
// from there.
void MultithreadCpuUpdateManager::ApplyLight(const LightRecord& light)
{
    m_Lights[light.guid] = light;
}

void MultithreadCpuUpdateManager::EnqueueRemoveLight(const Hash128& guid)
{
    SubmitAction([this, guid] { m_Lights.erase(guid); });
}

bool MultithreadCpuUpdateManager::EnqueueUpdateEnvironment(const Hash128& guid, int32_t resolution, const float* texels)
{
    // The lower bound also keeps the face means below from dividing by zero.
    if (!texels || resolution <= 0 || resolution > kMaxEnvironmentResolution)
        return false;
    const size_t faceTexels = size_t(resolution) * size_t(resolution);
    FaceMeans means;
    for (int f = 0; f < 6; ++f)
    {
        // Faces lie one after another, four floats to a texel: at resolution 2 a face takes 16
        // floats, so face 1 starts at float 16. The fourth channel is not averaged.
        const float* face = texels + size_t(f) * faceTexels * 4;
        float sum[3] = {0, 0, 0};
        for (size_t t = 0; t < faceTexels; ++t)
            for (int c = 0; c < 3; ++c)
                sum[c] += face[t * 4 + size_t(c)];
        means[size_t(f)] = {sum[0] / float(faceTexels), sum[1] / float(faceTexels), sum[2] / float(faceTexels), 1.0f};
    }
    // Only the six means are captured, so the texels are not needed after the call and the
    // averaging is done outside the lock.
    SubmitAction([this, guid, means] { m_Environments[guid] = means; });
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveEnvironment(const Hash128& guid)
{
    SubmitAction([this, guid] { m_Environments.erase(guid); });
}

void MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    SubmitAction([this, properties] { m_WorkerProperties = properties; });
}

void MultithreadCpuUpdateManager::EnqueueSetAllUpdateCounters(int32_t counter)
{
    SubmitAction([this, counter] { m_UpdateCounter = counter; });
}

// The empty command still has an effect: running it marks the input changed, and without that the
// next Update could skip its solve.
void MultithreadCpuUpdateManager::EnqueueMarkAllForUpdate()
{
    // The stand-in solves every held object each update, so nothing is left to mark.
    SubmitAction([] {});
}

// Null for an unknown GUID. The pointer refers into the map, so it lasts only until a command
// erases that environment.
const MultithreadCpuUpdateManager::FaceMeans* MultithreadCpuUpdateManager::FindEnvironment(const Hash128& guid) const
{
    auto found = m_Environments.find(guid);
    return found == m_Environments.end() ? nullptr : &found->second;
}

void* MultithreadCpuUpdateManager::WorkerMain(void* manager)
{
    auto* self = static_cast<MultithreadCpuUpdateManager*>(manager);
    // The group is started and stopped on the worker thread itself, around its whole loop. No null
    // check is needed, since the worker is only started when a group exists.
    self->m_Properties.threadGroup->Start();
    self->RunWorker();
    self->m_Properties.threadGroup->Stop();
    return nullptr;
}

void MultithreadCpuUpdateManager::RunWorker()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        // The condition is tested before sleeping, so work queued before the thread got here is
        // not missed.
        m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Queue.empty() || m_SolveRequested; });
        // Commands go before a requested solve, so those queued by the time it would begin are
        // included in it. Quitting comes last: the loop ends only once the queue is empty and no
        // solve is requested.
        if (!m_Queue.empty())
        {
            // Commands run under the lock: Update's commit touches the same objects.
            std::unique_ptr<Command> command = std::move(m_Queue.front());
            m_Queue.pop_front();
            // The lock is held here and std::mutex is not recursive, so a command must not enqueue
            // another or call Update, FlushAndWait or IsBusy.
            command->Execute(*this);
            m_InputChanged = true;
        }
        else if (m_SolveRequested)
        {
            // Both flags change under one lock, so no other thread can see the solve as neither
            // requested nor running.
            m_SolveRequested = false;
            m_Solving = true;
            // Lets callers queue commands during a long solve. The solver's data stays put
            // meanwhile: commands run only on this thread, and Update returns early while
            // m_Solving is set.
            lock.unlock();
            Solve();
            lock.lock();
            m_Solving = false;
        }
        else
            break;
        if (m_Queue.empty() && !m_SolveRequested)
            m_Idle.notify_all();
    }
}

void MultithreadCpuUpdateManager::Update()
{
    // The solve is a pure function of its input: without a command since the last one it would
    // write the same bytes again, so none is started (and no worker woken).
    if (!m_WorkerStarted)
    {
        // Committing before solving keeps the threaded behaviour: output solved in this call
        // reaches the textures in the next one. It also commits what a since stopped worker left
        // staged.
        CommitFinishedOutput();
        if (m_InputChanged)
        {
            m_InputChanged = false;
            Solve();
        }
        return;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // The solve owns the staging buffers until it ends, so nothing is committed now.
    // m_InputChanged is left alone, and a later Update picks the change up.
    if (m_Solving || m_SolveRequested)
        return;
    CommitFinishedOutput();
    if (!m_InputChanged)
        return;
    // Cleared before the solve begins, so a command that runs afterwards sets it again and earns
    // another solve. It starts out true, so the first Update solves even without commands.
    m_InputChanged = false;
    m_SolveRequested = true;
    m_WorkAvailable.notify_one();
}

// Neither starts a solve nor commits one. To see the effect of a change, call Update to request
// the solve, then this, then Update again to copy the result out.
void MultithreadCpuUpdateManager::FlushAndWait()
{
    if (!m_WorkerStarted)
        return;
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Idle.wait(lock, [this] { return m_Queue.empty() && !m_SolveRequested && !m_Solving; });
}

void MultithreadCpuUpdateManager::StopWorker()
{
    if (!m_WorkerStarted)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set under the lock so that the worker cannot test its condition, miss the flag and then
        // sleep through the notification.
        m_Quit = true;
        m_WorkAvailable.notify_one();
    }
    // The lock must be released by now, because the worker needs it to finish its queue and exit.
    m_Worker.WaitForExit();
    // Makes a second call, such as the destructor's, return at once. The flag is read without the
    // lock, so no other thread may be using the manager while it is being stopped.
    m_WorkerStarted = false;
}

// Tells only of solves: it can return false while commands are still queued.
bool MultithreadCpuUpdateManager::IsBusy()
{
    if (!m_WorkerStarted)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Solving || m_SolveRequested;
}

// Call it with the lock held and no solve running, or without a worker, since it reads what the
// solve writes.
void MultithreadCpuUpdateManager::CommitFinishedOutput()
{
    for (auto& [guid, system] : m_Systems)
    {
        if (!system->m_StagedFresh)
            continue;
        const int32_t width = system->m_Core->GetWidth(), height = system->m_Core->GetHeight();
        for (int output = 0; output < system->m_OutputCount; ++output)
        {
            IGpuTexture* texture = system->m_OutputTextures[output];
            IGpuTextureUpdater* updater = texture ? texture->GetUpdater() : nullptr;
            auto* destination = updater ? static_cast<uint8_t*>(updater->GetOutputPointer()) : nullptr;
            // An output without a destination, or with rows too short for width x 4 bytes, is
            // skipped and not flagged as updated; the others are still copied.
            if (!destination || updater->GetRowPitch() < width * 4)
                continue;
            // Copied row by row because the pitch may exceed the row: at width 100 each row has
            // 400 bytes, and with a pitch of 512 row 2 starts at byte 1024.
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(destination + size_t(y) * size_t(updater->GetRowPitch()),
                            system->m_Staged[output].data() + size_t(y) * size_t(width) * 4, size_t(width) * 4);
            system->m_OutputUpdated[output] = true;
        }
        system->m_StagedFresh = false;
        // Called once per system, after all its outputs were copied, so an implementation can
        // check IsOutputUpdated for each.
        system->CommitOutputTextures();
    }
    for (auto& [guid, probeSet] : m_ProbeSets)
    {
        if (!probeSet->stagedFresh)
            continue;
        // Probe i starts at float i x 27, so probe 2 starts at float 54. The caller's array is
        // written only here, during Update, never by a running solve.
        for (size_t i = 0; i < probeSet->staged.size(); ++i)
            std::memcpy(probeSet->output + i * SphericalHarmonicsL2::kFloatCount, probeSet->staged[i].sh,
                        sizeof probeSet->staged[i].sh);
        probeSet->stagedFresh = false;
    }
}

} // namespace gikit
