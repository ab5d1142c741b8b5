/*
 * Runs one path search at a time over several updates. Request stores the question and gives out a
 * handle, Update starts the search, advances it and fetches its polygons, and TakeResult hands
 * them over and frees the place. Calls with a handle other than the active one change nothing, so
 * an agent may safely hold on to an old one. The waiting list is plain storage: nothing here takes
 * agents from it to start their search.
 */
#include "Runtime/Navigation/Crowd/PathRequestQueue.h"

#include <algorithm>
#include <cstring>

namespace
{
// A finished search nobody collects goes at the third update after it finished.
constexpr int UncollectedUpdates = 3;

bool IsFinished(NavStatus status)
{
    // Status 0 is a request whose search has not begun, so it is not finished either.
    return status != 0 && (status & NavStatusRunning) == 0;
}
} // namespace

PathRequestQueue::PathRequestQueue() : m_Result(kMemAI), m_Waiting(kMemAI) {}

PathRequestQueue::~PathRequestQueue()
{
    destroyNavMeshQuery(m_Query);
}

bool PathRequestQueue::Init(const dtNavMesh* mesh, int maxNodes)
{
    destroyNavMeshQuery(m_Query);
    m_Mesh = mesh;
    m_Query = createNavMeshQuery(mesh, maxNodes);
    Clear();
    m_Waiting.clear();
    return m_Query != nullptr && m_Result.resize(kResultStep);
}

void PathRequestQueue::Clear()
{
    // The next handle and the waiting list stay as they are: new requests keep getting new
    // handles, and waiting agents keep their place.
    m_Handle = 0;
    m_Status = 0;
    m_UpdatesSinceDone = 0;
    m_Stale = false;
    m_ResultCount = 0;
}

int32_t PathRequestQueue::Request(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter)
{
    if (m_Handle != 0 || m_Query == nullptr)
        return 0;
    Clear();
    m_Handle = m_NextHandle;
    // Steps over 0, which stands for no search.
    m_NextHandle = m_NextHandle == -1 ? 1 : m_NextHandle + 1;
    m_StartRef = startRef;
    m_EndRef = endRef;
    std::memcpy(m_StartPos, startPos, sizeof m_StartPos);
    std::memcpy(m_EndPos, endPos, sizeof m_EndPos);
    m_Filter = filter;
    return m_Handle;
}

int PathRequestQueue::Update(int budget)
{
    if (m_Handle == 0)
        return 0;
    if (IsFinished(m_Status))
    {
        if (++m_UpdatesSinceDone >= UncollectedUpdates)
            Clear();
        return 0;
    }
    if (m_Status == 0)
    {
        m_Status = m_Query->beginPathSearch(m_StartRef, m_EndRef, m_StartPos, m_EndPos, m_Filter);
        // Noted as the search begins: if the connections change while it runs, the result carries
        // the older counter.
        m_MeshVersion = m_Mesh->connectionChangeCounter();
    }
    int used = 0;
    // A search may begin and advance in the same update; one that is already over after beginning
    // skips this.
    if ((m_Status & NavStatusRunning) != 0)
        m_Status = m_Query->continuePathSearch(budget, &used);
    if ((m_Status & NavStatusSucceeded) != 0)
    {
        int size = 0;
        const NavStatus ended = m_Query->endPathSearch(&size);
        // Ending tells whether the search reached its end polygon (the partial bit).
        m_Status = NavStatusIsFailure(ended) ? ended : m_Status | ended;
        if (NavStatusIsFailure(ended))
            return used;
        // More room than needed, in whole steps: 31 polygons take 32 places, and 32 take 64.
        const int capacity = (size / kResultStep + 1) * kResultStep;
        if (int(m_Result.size()) < capacity && !m_Result.resize(size_t(capacity)))
            m_Result.resize(std::max(m_Result.size(), size_t(kResultStep)));
        int copied = 0;
        // Bounded by the array's real size, so after a failed growth the path is cut instead of
        // written past the end.
        m_Query->copyPathResult(m_Result.data(), &copied, int(m_Result.size()));
        m_ResultCount = copied;
    }
    return used;
}

NavStatus PathRequestQueue::Status(int32_t handle) const
{
    if (handle == 0 || handle != m_Handle)
        return NavStatusFailed;
    // Shows a request not yet begun as running, so callers need not know about status 0.
    return m_Status == 0 ? NavStatusRunning : m_Status;
}

int PathRequestQueue::ResultSize(int32_t handle) const
{
    return handle != 0 && handle == m_Handle && IsFinished(m_Status) ? m_ResultCount : 0;
}

NavStatus PathRequestQueue::TakeResult(int32_t handle, PolyRef* outPath, int* outCount, int capacity, float* outEndPos, int32_t* outMeshVersion)
{
    *outCount = 0;
    const NavStatus status = Status(handle);
    // A failed search is not ended here; it keeps its place until it is cancelled or its updates
    // run out.
    if (!IsFinished(status) || NavStatusIsFailure(status))
        return NavStatusFailed;
    const int count = std::min(m_ResultCount, std::max(capacity, 0));
    std::memcpy(outPath, m_Result.data(), sizeof(PolyRef) * size_t(count));
    *outCount = count;
    std::memcpy(outEndPos, m_EndPos, sizeof m_EndPos);
    *outMeshVersion = m_Stale || (status & NavStatusNodesExhausted) != 0 ? 0 : m_MeshVersion;
    Clear();
    return status;
}

void PathRequestQueue::Cancel(int32_t handle)
{
    if (handle != 0 && handle == m_Handle)
        Clear();
}

void PathRequestQueue::MarkResultStale(int32_t handle)
{
    // Has no effect once the search is finished.
    if (handle != 0 && handle == m_Handle && !IsFinished(m_Status))
        m_Stale = true;
}

void PathRequestQueue::RemoveAt(int index)
{
    if (index < 0 || index >= int(m_Waiting.size()))
        return;
    // Closes the gap so that the agents behind keep their order; for the last index zero bytes
    // move.
    std::memmove(m_Waiting.data() + index, m_Waiting.data() + index + 1, sizeof(int32_t) * (m_Waiting.size() - size_t(index) - 1));
    m_Waiting.pop_back();
}
