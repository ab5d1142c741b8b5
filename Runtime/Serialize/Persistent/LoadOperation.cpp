/*
 * Loads a list of objects in two halves joined by two queues. On the loading thread Perform reads
 * through the persistent manager, queues some identifiers as their objects arrive and adds the
 * rest at the end. On the main thread IntegrateTimeSliced makes the queued objects live, and
 * IntegrateMainThread frees the queues, which needs Perform to be over. The objects themselves
 * wait in the manager's integration list; the queues carry only identifiers and upload tickets.
 */
#include "Runtime/Serialize/Persistent/LoadOperation.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/ProceduralWorkHooks.h"

namespace
{
// With 4 objects the second step reports 2 * 0.9 / 4 = 0.45; Perform sets 1 once the queues are
// filled.
constexpr float kReadProgressScale = 0.9f;

// The fallback query, so g_UploadQuery is never null.
AsyncUploadQuery g_NothingPending;
AsyncUploadQuery* g_UploadQuery = &g_NothingPending;
} // namespace

AsyncUploadQuery::PendingUpload AsyncUploadQuery::GetPendingUpload(Object&)
{
    return {};
}

bool AsyncUploadQuery::IsUploadFinished(void*, uint64_t)
{
    return true;
}

void SetAsyncUploadQuery(AsyncUploadQuery* query)
{
    g_UploadQuery = query ? query : &g_NothingPending;
}

AsyncUploadQuery& GetAsyncUploadQuery()
{
    return *g_UploadQuery;
}

uint64_t GetMillisecondsSince(uint64_t startTicks)
{
    return TicksToNanoseconds(GetMachineClock().GetAbsoluteTicks() - startTicks) / 1000000;
}

LoadOperation::LoadOperation(std::vector<int32_t> instanceIDs) : m_InstanceIDs(std::move(instanceIDs)) {}

void LoadOperation::ClassifyLoadedObject(Object& object, void* queues)
{
    IntegrationQueues& integration = *static_cast<IntegrationQueues*>(queues);
    const int32_t classID = object.GetClassID();
    if (IsDerivedFrom(classID, kClassID_Texture2D))
    {
        const AsyncUploadQuery::PendingUpload pending = GetAsyncUploadQuery().GetPendingUpload(object);
        if (pending.ticket != 0)
        {
            integration.uploads.Push({pending.upload, pending.ticket, object.GetInstanceID()});
            integration.heldBack.push_back(object.GetInstanceID());
            return;
        }
    }
    // Assets whose integration is worth starting while the load still runs.
    if (IsDerivedFrom(classID, kClassID_AnimationClip) || IsDerivedFrom(classID, kClassID_Texture) ||
        IsDerivedFrom(classID, kClassID_Mesh))
        integration.objects.Push(object.GetInstanceID());
}

void LoadOperation::Perform()
{
    NoteProceduralLoadStarted();
    PersistentManager& manager = *GetPersistentManager();
    LoadProgress progress;
    progress.target = &GetProgressField();
    progress.scale = kReadProgressScale;
    progress.total = float(m_InstanceIDs.size());
    progress.callbacks.push_back({&ClassifyLoadedObject, &m_Queues});
    manager.LoadObjects(m_InstanceIDs.data(), int32_t(m_InstanceIDs.size()), &progress);

    std::vector<int32_t> waiting;
    manager.CopyIntegrationIDs(waiting);
    std::sort(m_Queues.heldBack.begin(), m_Queues.heldBack.end());
    // The callback sees only listed objects and queues only some classes; this adds the rest, such
    // as objects read because others refer to them. When an identifier is queued twice, the second
    // finds no record and is simply popped.
    for (int32_t instanceID : waiting)
        if (!std::binary_search(m_Queues.heldBack.begin(), m_Queues.heldBack.end(), instanceID))
            m_Queues.objects.Push(instanceID);
    // Swapping with an empty vector gives the memory back; clear would keep it.
    std::vector<int32_t>().swap(m_Queues.heldBack);
    std::vector<int32_t>().swap(m_InstanceIDs);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int32_t budgetMilliseconds)
{
    // Procedural textures generated for the loaded materials come first.
    if (IsProceduralWorkBusy())
        return false;
    if (m_Queues.objects.IsEmpty() && m_Queues.uploads.IsEmpty())
        return true;
    const uint64_t start = GetMachineClock().GetAbsoluteTicks();
    // Time is checked before each object, so one slow object can overrun the budget, and a budget
    // of 0 integrates nothing.
    const int64_t budget = budgetMilliseconds;
    PersistentManager& manager = *GetPersistentManager();
    int32_t instanceID = 0;
    // An identifier leaves the queue only once it was handed over, so a busy lock loses nothing.
    while (int64_t(GetMillisecondsSince(start)) < budget && m_Queues.objects.Peek(instanceID))
    {
        if (!manager.TryIntegrateLoadedObject(instanceID))
            return false;
        m_Queues.objects.Pop(instanceID);
    }
    UploadRecord record;
    while (int64_t(GetMillisecondsSince(start)) < budget && m_Queues.uploads.Peek(record))
    {
        // An unfinished upload ends the slice and stays at the front, so later uploads wait behind
        // it.
        if (!GetAsyncUploadQuery().IsUploadFinished(record.upload, record.ticket) ||
            !manager.TryIntegrateLoadedObject(record.instanceID))
            return false;
        m_Queues.uploads.Pop(record);
    }
    return m_Queues.objects.IsEmpty() && m_Queues.uploads.IsEmpty() && !IsProceduralWorkBusy();
}

void LoadOperation::IntegrateMainThread()
{
    m_Queues.objects.Release();
    m_Queues.uploads.Release();
}
