/*
 * Steps a crowd of agents across a navigation mesh: Update mends paths, searches new ones within a
 * budget, steers, avoids, resolves overlaps and moves agents along their corridors and over
 * off-mesh connections. Agents and obstacles live in slot arrays whose unused slots form free
 * lists; within a step they go by their index in the active lists, obstacles numbered after
 * agents. Passes that write to their own agent run as parallel batches, while work on the request
 * queue or the used connections runs serially between them. Init and InitNavigation come first, as
 * AddAgent fails without a mesh query.
 */
#include "Runtime/Navigation/Crowd/CrowdSimulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

namespace
{
constexpr int kBatchQueryNodes = 500;
constexpr int kCrowdQueryNodes = 512;
constexpr int kAgentsPerBatch = 50;
constexpr int kMaxNeighbours = 8;
constexpr int kMaxGridHits = 64;
constexpr int kMaxLocalPolys = 16;
constexpr int kMaxWallSegmentsPerPoly = 18;
constexpr int kRepairIterations = 128;
constexpr int kRepairLookAhead = 8;
constexpr int kRepairWindow = 20;
constexpr int kCollisionIterations = 4;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float HorizontalLength(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

float HorizontalDistanceSquared(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

Vector3f FromFloats(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

// Moves current towards target by at most maxChange.
Vector3f Approach(const Vector3f& current, const Vector3f& target, float maxChange)
{
    const Vector3f change = target - current;
    const float length = std::sqrt(Dot(change, change));
    // Also catches a length of zero, which the division below could not take.
    if (length <= maxChange)
        return target;
    return current + change * (maxChange / length);
}

AvoidanceVector Ground2D(const Vector3f& v)
{
    return {v.x, v.z};
}

struct PassContext
{
    CrowdSimulation* crowd;
    void (CrowdSimulation::*body)(int);
};
} // namespace

void LocalBoundary::Reset()
{
    // Squaring the distance to a centre this far off overflows to infinity, so the distance test
    // in UpdateNeighbours cannot take a reset boundary for a fresh one.
    m_Center[0] = m_Center[1] = m_Center[2] = 3.4028235e38f;
    m_Count = 0;
}

// Keeps the segments sorted by distance, nearest first, with equal distances in order of arrival.
// When the list is full a nearer segment pushes out the farthest, and one no nearer than the last
// is dropped.
void LocalBoundary::Insert(const float* segment, float distanceSquared)
{
    int at = 0;
    while (at < m_Count && m_Segments[at].distanceSquared <= distanceSquared)
        ++at;
    if (at >= kMaxSegments)
        return;
    const int last = std::min(m_Count, kMaxSegments - 1);
    for (int k = last; k > at; --k)
        m_Segments[k] = m_Segments[k - 1];
    std::memcpy(m_Segments[at].s, segment, sizeof m_Segments[at].s);
    m_Segments[at].distanceSquared = distanceSquared;
    m_Count = std::min(m_Count + 1, kMaxSegments);
}

// Gathers the walls round a position: up to 16 neighbouring polygons first, then those of their
// wall segments that lie within the range. The centre is stored so that UpdateNeighbours can tell
// how far the agent has gone since.
void LocalBoundary::Rebuild(PolyRef first, const float* position, float range, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    std::memcpy(m_Center, position, sizeof m_Center);
    m_Count = 0;
    PolyRef polys[kMaxLocalPolys];
    int polyCount = 0;
    query.collectLocalNeighbours(first, position, filter, polys, nullptr, &polyCount, kMaxLocalPolys, range);
    const float rangeSquared = range * range;
    for (int p = 0; p < polyCount; ++p)
    {
        float segments[6 * kMaxWallSegmentsPerPoly];
        PolyRef refs[kMaxWallSegmentsPerPoly];
        int count = 0;
        query.collectWallSegments(polys[p], filter, segments, refs, &count, kMaxWallSegmentsPerPoly);
        for (int k = 0; k < count; ++k)
        {
            // A wall: no neighbour, or one this agent may not enter.
            if (refs[k] != 0 && filter.passes(query.mesh().polyFlags(refs[k])))
                continue;
            float along = 0.0f;
            const float distance = pointSegmentDistanceSquared2D(position, &segments[6 * k], &segments[6 * k + 3], &along);
            if (distance <= rangeSquared)
                Insert(&segments[6 * k], distance);
        }
    }
}

CrowdSimulation::CrowdSimulation() : m_ResultBuffer(kMemAI), m_LinksInUse(kMemAI), m_SerialPath(kMemAI)
{
    for (dynamic_array<PolyRef>& path : m_BatchPaths)
        path.set_memory_label(kMemAI);
}

bool CrowdSimulation::IsOffMeshLinkInUse(PolyRef connection) const
{
    return std::binary_search(m_LinksInUse.begin(), m_LinksInUse.end(), connection);
}

// Inserts in order, because IsOffMeshLinkInUse and CompleteOffMeshLink look connections up by
// binary search. A connection already in the list is not added twice.
void CrowdSimulation::MarkOffMeshLinkInUse(PolyRef connection)
{
    PolyRef* at = std::lower_bound(m_LinksInUse.begin(), m_LinksInUse.end(), connection);
    if (at != m_LinksInUse.end() && *at == connection)
        return;
    // Taken as an index first, since push_back may move the storage and leave the iterator
    // dangling. Adding 4 to 2, 5, 9 gives index 1; the append makes 2, 5, 9, 4 and the rotation 2,
    // 4, 5, 9.
    const size_t index = size_t(at - m_LinksInUse.begin());
    m_LinksInUse.push_back(connection);
    std::rotate(m_LinksInUse.begin() + index, m_LinksInUse.end() - 1, m_LinksInUse.end());
}

CrowdSimulation::~CrowdSimulation()
{
    destroyNavMeshQuery(m_Query);
    for (dtNavMeshQuery*& query : m_BatchQueries)
        destroyNavMeshQuery(query);
}

// Empties the simulation and makes room for at least the given number of agents and of obstacles.
// Growth doubles from 1, so a capacity of 5 gives 8 slots. With a capacity of 0 the arrays stay
// empty and the first AddAgent or AddObstacle grows them.
bool CrowdSimulation::Init(int capacity)
{
    m_Agents.clear();
    m_Filters.clear();
    m_Traversals.clear();
    m_Obstacles.clear();
    m_FreeAgent = 0;
    m_FreeObstacle = 0;
    m_LinksInUse.clear();
    for (ObstacleAvoidanceParams& row : m_AvoidanceRows)
        row = ObstacleAvoidanceParams {};
    m_DefaultFilter = dtQueryFilter {};
    while (int(m_Agents.size()) < capacity)
        if (!GrowAgents())
            return false;
    while (int(m_Obstacles.size()) < capacity)
        if (!GrowObstacles())
            return false;
    return m_ResultBuffer.resize(PathRequestQueue::kResultStep) && ResizeGrid();
}

// Binds the crowd to a mesh and makes its queries: one for the serial steps and one for each
// batch, since a query holds search state that two batches running at once would spoil. The mesh
// and the height query are kept as pointers, so they must outlive their use here.
bool CrowdSimulation::InitNavigation(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, int nodeBudget, float walkableRadiusTimesTen)
{
    m_Mesh = mesh;
    m_HeightQuery = heightQuery;
    destroyNavMeshQuery(m_Query);
    m_Query = createNavMeshQuery(mesh, std::min(nodeBudget, kCrowdQueryNodes));
    for (dtNavMeshQuery*& query : m_BatchQueries)
    {
        destroyNavMeshQuery(query);
        query = createNavMeshQuery(mesh, kBatchQueryNodes);
        if (query == nullptr)
            return false;
    }
    m_QueryExtents[0] = 2.0f * walkableRadiusTimesTen;
    m_QueryExtents[1] = 1.5f * walkableRadiusTimesTen;
    m_QueryExtents[2] = 2.0f * walkableRadiusTimesTen;
    return m_Query != nullptr && m_Requests.Init(mesh, nodeBudget);
}

void CrowdSimulation::SetAvoidanceParams(int row, const ObstacleAvoidanceParams& params)
{
    if (row >= 0 && row < kAvoidanceRows)
        m_AvoidanceRows[row] = params;
}

// Doubles the slots and chains the new ones into the free list, which borrows neighbourCount as
// its link while a slot is unused. Going from 4 to 8, slots 4 to 7 link to 5 to 8, and a link
// equal to the array's size marks the end. It relies on being called with an empty free list: the
// head then already equals the old size, which is the first new slot. References to agents do not
// survive the call.
bool CrowdSimulation::GrowAgents()
{
    const size_t old = m_Agents.size();
    const size_t grown = std::max<size_t>(1, 2 * old);
    m_Agents.resize(grown);
    m_Filters.resize(grown, m_DefaultFilter);
    m_Traversals.resize(grown);
    for (size_t k = old; k < grown; ++k)
        m_Agents[k].neighbourCount = int32_t(k + 1);
    m_ActiveAgents.reserve(grown);
    m_SnapshotPositions.reserve(grown);
    m_SnapshotVelocities.reserve(grown);
    return ResizeGrid();
}

bool CrowdSimulation::GrowObstacles()
{
    const size_t old = m_Obstacles.size();
    const size_t grown = std::max<size_t>(1, 2 * old);
    m_Obstacles.resize(grown);
    for (size_t k = old; k < grown; ++k)
        m_Obstacles[k].nextFree = int32_t(k + 1);
    m_ActiveObstacles.reserve(grown);
    return ResizeGrid();
}

bool CrowdSimulation::ResizeGrid()
{
    return m_Grid.Resize(int32_t(std::min<size_t>(8 * (m_Agents.size() + m_Obstacles.size()), ProximityGrid::kMaxItems)));
}

// Places an agent on the polygon nearest to the position and hands out its slot; outSlot stays -1
// when this fails, as when no polygon its mask allows lies near. The stored position is the point
// on the mesh, not the one passed in, and the agent starts idle, without a target.
bool CrowdSimulation::AddAgent(const Vector3f& position, const CrowdAgentParams& params, int32_t* outSlot)
{
    *outSlot = -1;
    if (m_Query == nullptr)
        return false;
    dtQueryFilter filter = m_DefaultFilter;
    filter.setIncludeMask(params.walkableMask);
    const float center[3] = {position.x, position.y, position.z};
    PolyRef nearest = 0;
    float point[3];
    m_Query->findNearestPoly(center, m_QueryExtents, filter, &nearest, point);
    if (nearest == 0)
        return false;
    if (m_HeightQuery != nullptr)
    {
        Vector3f snapped = FromFloats(point);
        if (m_HeightQuery->SnapToGroundHeight(snapped))
            point[1] = snapped.y;
    }
    if (m_FreeAgent == int32_t(m_Agents.size()) && !GrowAgents())
        return false;

    const int32_t slot = m_FreeAgent;
    CrowdAgent& agent = m_Agents[size_t(slot)];
    // The link to the next free slot has to be read before neighbourCount is set to 0 and goes
    // back to counting neighbours.
    m_FreeAgent = agent.neighbourCount;
    if (!agent.corridor.Init(m_Mesh, 32))
        return false;
    m_Filters[size_t(slot)] = filter;
    agent.corridor.Reset(nearest, point);
    agent.boundary.Reset();
    agent.params = params;
    agent.neighbourCount = 0;
    agent.corners.count = 0;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = Vector3f::zero;
    agent.previousPosition = agent.measuredVelocity = Vector3f::zero;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.position = FromFloats(point);
    agent.requestedTarget = agent.position;
    agent.remainingDistance = -1.0f;
    agent.state = CrowdAgentState::Idle;
    agent.targetPolygon = 0;
    agent.requestState = PathRequestState::None;
    agent.flags = uint8_t((agent.flags & 0xC0) | kAgentActive);
    m_Traversals[size_t(slot)] = OffMeshTraversal {};
    *outSlot = slot;
    return true;
}

// Frees a slot and what is held through it: the connection being crossed, the path and the place
// among the waiting requests. The active flag is tested because freeing a slot twice would link it
// into the free list twice. The caller's slot is set to -1.
void CrowdSimulation::RemoveAgent(int32_t* slot)
{
    if (*slot < 0 || *slot >= int32_t(m_Agents.size()))
        return;
    CrowdAgent& agent = m_Agents[size_t(*slot)];
    if ((agent.flags & kAgentActive) == 0)
        return;
    CompleteOffMeshLink(*slot, false);
    agent.flags &= uint8_t(~kAgentActive);
    agent.corridor = PathCorridor();
    for (int k = 0; k < m_Requests.WaitingCount(); ++k)
        if (m_Requests.WaitingAt(k) == *slot)
        {
            if (agent.requestState == PathRequestState::Searching)
                m_Requests.Cancel(m_Requests.ActiveHandle());
            m_Requests.RemoveAt(k);
            break;
        }
    agent.flags &= uint8_t(~kAgentWaiting);
    agent.requestState = PathRequestState::None;
    agent.neighbourCount = m_FreeAgent;
    m_FreeAgent = *slot;
    *slot = -1;
}

// A change of the walkable mask affects more than the filter: a path laid under the old mask is
// marked stale, and so is the result of a search still running. Other parameters are simply read
// afresh in the next step.
void CrowdSimulation::UpdateAgentParameters(int32_t slot, const CrowdAgentParams& params)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.params = params;
    dtQueryFilter& filter = m_Filters[size_t(slot)];
    if (filter.includeMask() == params.walkableMask)
        return;
    filter.setIncludeMask(params.walkableMask);
    if (agent.corners.count > 0 || agent.corridor.PathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.MarkStale();
    if (agent.requestState == PathRequestState::Searching)
        m_Requests.MarkResultStale(m_Requests.ActiveHandle());
}

void CrowdSimulation::SetAgentAreaCosts(int32_t slot, const float* costs, int count)
{
    for (int k = 0; k < std::min(count, int(NavAreaCount)); ++k)
        m_Filters[size_t(slot)].setAreaCost(uint32_t(k), costs[k]);
}

// An idle agent's corridor is moved along and cut down to the one polygon it ends on, and the
// agent takes its position from it. In another state just the position changes here, and the
// corridor stays as it was.
void CrowdSimulation::WarpAgent(int32_t slot, const Vector3f& position)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.position = position;
    agent.remainingDistance = -1.0f;
    if (agent.state != CrowdAgentState::Idle)
        return;
    const float point[3] = {position.x, position.y, position.z};
    agent.corridor.MovePosition(point, *m_Query, m_Filters[size_t(slot)]);
    agent.corridor.Reset(agent.corridor.FirstPolygon(), agent.corridor.Position());
    agent.position = FromFloats(agent.corridor.Position());
    agent.corners.count = 0;
}

// Stores the target even when no polygon lies near it, so that a later replan can try again, and
// returns false in that case. Otherwise the path is queued and an agent that is not crossing a
// connection starts walking at once. An agent on a connection keeps its state until
// CompleteOffMeshLink sets it to walking.
bool CrowdSimulation::RequestMoveTarget(int32_t slot, const Vector3f& position)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.requestedTarget = position;
    agent.flags |= kAgentHasTarget;
    const float center[3] = {position.x, position.y, position.z};
    PolyRef nearest = 0;
    float point[3];
    m_Query->findNearestPoly(center, m_QueryExtents, m_Filters[size_t(slot)], &nearest, point);
    if (nearest == 0)
    {
        agent.targetPolygon = 0;
        return false;
    }
    QueuePathRequest(slot, nearest, position);
    if (agent.state != CrowdAgentState::OnOffMeshLink)
        agent.state = CrowdAgentState::Walking;
    return true;
}

// Chooses the cheapest way to a new target. A running search for the same polygon is left to
// finish, an agent still queued keeps its place, and a target inside the last polygon of a fresh
// path just moves the path's end. Otherwise the agent joins the tail of the list, after dropping a
// search for some other polygon.
void CrowdSimulation::QueuePathRequest(int32_t slot, PolyRef targetPolygon, const Vector3f& target)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.requestState == PathRequestState::Searching)
    {
        if (agent.targetPolygon == targetPolygon)
            return;
        // The head of the list is the searching agent.
        m_Requests.Cancel(m_Requests.ActiveHandle());
        RemoveWaiting(0);
    }
    else if (agent.requestState == PathRequestState::Queued)
    {
        agent.targetPolygon = targetPolygon;
        return;
    }
    else if (targetPolygon == agent.corridor.LastPolygon() && !agent.corridor.IsStale())
    {
        const float point[3] = {target.x, target.y, target.z};
        agent.corridor.SetTarget(point);
        return;
    }
    m_Requests.Append(slot);
    agent.targetPolygon = targetPolygon;
    agent.requestState = PathRequestState::Queued;
    agent.flags |= kAgentWaiting;
    agent.requestTarget = target;
}

void CrowdSimulation::RemoveWaiting(int index)
{
    const int32_t slot = m_Requests.WaitingAt(index);
    m_Agents[size_t(slot)].flags &= uint8_t(~kAgentWaiting);
    m_Agents[size_t(slot)].requestState = PathRequestState::None;
    m_Requests.RemoveAt(index);
}

// Works through the waiting agents from the head of the list, one search at a time, until the
// budget of search steps is spent. A search that is still running stays at the head and goes on in
// the next Update; a finished, failed or abandoned one leaves the list, and the next agent gets
// what is left of the budget.
void CrowdSimulation::UpdatePathRequests()
{
    int budget = m_SearchBudget;
    while (budget > 0 && m_Requests.WaitingCount() > 0)
    {
        const int32_t slot = m_Requests.WaitingAt(0);
        CrowdAgent& agent = m_Agents[size_t(slot)];
        const dtQueryFilter& filter = m_Filters[size_t(slot)];
        if ((agent.flags & kAgentActive) == 0 || (agent.flags & kAgentWaiting) == 0)
        {
            if (agent.requestState == PathRequestState::Searching)
                m_Requests.Cancel(m_Requests.ActiveHandle());
            RemoveWaiting(0);
            continue;
        }
        if (agent.requestState == PathRequestState::Queued)
        {
            const float center[3] = {agent.requestTarget.x, agent.requestTarget.y, agent.requestTarget.z};
            PolyRef nearest = 0;
            float point[3];
            // The nearest polygon is looked up again because the mesh may have changed since the
            // request was queued.
            m_Query->findNearestPoly(center, m_QueryExtents, filter, &nearest, point);
            const PolyRef first = agent.corridor.FirstPolygon();
            const int32_t handle = nearest != 0 && first != 0 ? m_Requests.Request(first, nearest, agent.corridor.Position(), point, filter) : 0;
            if (handle == 0)
            {
                RemoveWaiting(0);
                continue;
            }
            agent.targetPolygon = nearest;
            agent.requestState = PathRequestState::Searching;
            // While the search runs the corridor is cut to the polygon the search starts from. Its
            // last polygon then matches the first of the result, which the test below requires
            // before joining the two.
            agent.corridor.SetPath(point, &first, 1, false, *m_Query);
        }
        const int32_t handle = m_Requests.ActiveHandle();
        budget -= m_Requests.Update(budget);
        const NavStatus status = m_Requests.Status(handle);
        if (NavStatusIsFailure(status))
        {
            agent.corridor.ClearValid();
            RemoveWaiting(0);
            continue;
        }
        if ((status & NavStatusRunning) != 0)
            break;

        const int size = m_Requests.ResultSize(handle);
        const size_t capacity = size_t((size / PathRequestQueue::kResultStep + 1) * PathRequestQueue::kResultStep);
        if (m_ResultBuffer.size() < capacity)
            m_ResultBuffer.resize(capacity);
        int count = 0;
        float endPos[3];
        int32_t version = 0;
        const NavStatus taken = m_Requests.TakeResult(handle, m_ResultBuffer.data(), &count, int(m_ResultBuffer.size()), endPos, &version);
        const PathCorridor& old = agent.corridor;
        if (!NavStatusIsFailure(taken) && count > 0 && old.LastPolygon() == m_ResultBuffer[0])
        {
            // The old corridor without its last polygon goes in front of the result.
            const int prefix = std::max(old.PathCount() - 1, 0);
            // If the corridor has become A, B, S while the agent moved and the result is S, X, Y,
            // the prefix is A, B and the new path A, B, S, X, Y. The result is cut short if both
            // together would exceed the buffer's size.
            const int kept = std::min(count, int(m_ResultBuffer.size()) - prefix);
            dynamic_array<PolyRef>& path = m_SerialPath;
            path.assign(old.Path(), old.Path() + prefix);
            for (int k = 0; k < std::max(kept, 0); ++k)
                path.push_back(m_ResultBuffer[size_t(k)]);
            float target[3];
            bool apply = true;
            // A search that stopped short of the target's polygon gets as its end the nearest
            // point of the last polygon it did reach.
            if (path.back() == agent.targetPolygon)
                std::memcpy(target, endPos, sizeof target);
            else
                apply = !NavStatusIsFailure(m_Query->nearestPointInPoly(path.back(), endPos, target));
            if (apply)
            {
                agent.corridor.SetPath(target, path.data(), int(path.size()), (taken & NavStatusPartial) != 0, *m_Query);
                agent.corridor.SetMeshVersion(version);
            }
        }
        RemoveWaiting(0);
    }
}

// Tries a shorter way for one agent a step, the one that has waited longest beyond half a second,
// which spreads the cost over the frames. With steps of 0.02 s an agent becomes due after about 25
// of them. Paths of two polygons or fewer are passed over and their timers stand still.
void CrowdSimulation::UpdateTopologyOptimization(float dt)
{
    int32_t best = -1;
    float bestTimer = 0.5f;
    for (int32_t slot : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(slot)];
        if (agent.state != CrowdAgentState::Walking || agent.corridor.PathCount() <= 2)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > bestTimer)
        {
            bestTimer = agent.topologyTimer;
            best = slot;
        }
    }
    if (best < 0)
        return;
    m_Agents[size_t(best)].corridor.OptimiseTopology(*m_Query, m_Filters[size_t(best)]);
    m_Agents[size_t(best)].topologyTimer = 0.0f;
}

// Enters agents and obstacles in the grid with the area they sweep within the horizon. Ids follow
// the active lists, agents first: with 3 agents the first obstacle is 3. Neighbour indices are
// these ids, so they hold until the active lists are built anew.
void CrowdSimulation::UpdateProximityGrid()
{
    const int agents = std::min<int>(int(m_ActiveAgents.size()), ProximityGrid::kMaxItems);
    const int obstacles = std::min<int>(int(m_ActiveObstacles.size()), ProximityGrid::kMaxItems - agents);
    const float t = m_Horizon;
    float cellX = 1.0f, cellZ = 1.0f;
    if (agents + obstacles > 0)
    {
        float sumX = 0.0f, sumZ = 0.0f;
        for (int i = 0; i < agents; ++i)
        {
            const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
            // The cells are sized to the average swept box, but not below 1: a radius of 0.5 and a
            // speed of 3 along x over a horizon of 2 add 1 + 6 = 7 to the width and 1 to the
            // depth.
            sumX += 2.0f * agent.params.radius + t * std::fabs(agent.velocity.x);
            sumZ += 2.0f * agent.params.radius + t * std::fabs(agent.velocity.z);
        }
        for (int j = 0; j < obstacles; ++j)
        {
            const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(j)])];
            sumX += 2.0f * obstacle.boundingHalfSize.x + t * std::fabs(obstacle.velocity.x);
            sumZ += 2.0f * obstacle.boundingHalfSize.z + t * std::fabs(obstacle.velocity.z);
        }
        cellX = std::max(1.0f, sumX / float(agents + obstacles));
        cellZ = std::max(1.0f, sumZ / float(agents + obstacles));
    }
    m_Grid.Clear(cellX, cellZ);
    auto add = [&](int id, const Vector3f& p, const Vector3f& v, float halfX, float halfZ) {
        const float ax = p.x + t * v.x, az = p.z + t * v.z;
        m_Grid.Add(uint16_t(id), std::min(p.x, ax) - halfX, std::min(p.z, az) - halfZ, std::max(p.x, ax) + halfX, std::max(p.z, az) + halfZ);
    };
    for (int i = 0; i < agents; ++i)
    {
        const CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        add(i, agent.position, agent.velocity, agent.params.radius, agent.params.radius);
    }
    for (int j = 0; j < obstacles; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(j)])];
        add(agents + j, obstacle.center, obstacle.velocity, obstacle.boundingHalfSize.x, obstacle.boundingHalfSize.z);
    }
}

// Limits the batches by the workers, by the queries at hand and by the share per batch. With 3
// workers and 500 agents the first limit is 16 and the last 10. Fewer than 50 agents, or no
// workers, make one batch.
int CrowdSimulation::GetCrowdBatchCount(int activeAgents, uint32_t workers)
{
    if (workers == 0 || activeAgents < kAgentsPerBatch)
        return 1;
    return std::max(1, std::min({int(4 * (workers + 1)), kBatchQueries, activeAgents / kAgentsPerBatch}));
}

void CrowdSimulation::BatchRange(int batch, int* begin, int* end) const
{
    // Batch i takes (remaining agents / remaining batches): earlier batches the smaller share.
    int start = 0;
    int remaining = int(m_ActiveAgents.size());
    for (int i = 0; i < batch; ++i)
    {
        // Ten agents in 4 batches get 2, 2, 3 and 3: 10 / 4, then 8 / 3, 6 / 2 and 3 / 1. Together
        // the ranges cover the active list without gaps or overlap.
        const int share = remaining / (m_BatchCount - i);
        start += share;
        remaining -= share;
    }
    *begin = start;
    *end = start + remaining / (m_BatchCount - batch);
}

// Runs one pass over the batches and returns when the last has finished, so the steps after it in
// Update can read what it wrote. Without worker threads the batches run here one after another.
void CrowdSimulation::RunPass(void (*body)(void*, unsigned))
{
    ++m_ScheduledPasses;
    if (!JobQueueExists() || GetJobWorkerCount() == 0)
    {
        for (int batch = 0; batch < m_BatchCount; ++batch)
            body(this, unsigned(batch));
        return;
    }
    JobFence fence;
    ScheduleParallelJob(fence, body, this, m_BatchCount, nullptr);
    SyncFence(fence);
}

// Copies the agents' motion so that a parallel pass can read the others' state while they are
// being written. Entries are in the order of the active list, not by slot. Steer may put an agent
// on its target and stop it, so Update takes a second snapshot before avoidance.
void CrowdSimulation::TakeSnapshot()
{
    m_SnapshotPositions.clear();
    m_SnapshotVelocities.clear();
    for (int32_t slot : m_ActiveAgents)
    {
        m_SnapshotPositions.push_back(m_Agents[size_t(slot)].position);
        m_SnapshotVelocities.push_back(m_Agents[size_t(slot)].velocity);
    }
}

namespace
{
// Runs a pass's per-agent body over one batch of the active list.
template <void (CrowdSimulation::*Body)(int, int)>
void RunBatch(void* crowd, unsigned batch)
{
    CrowdSimulation& simulation = *static_cast<CrowdSimulation*>(crowd);
    int begin = 0, end = 0;
    simulation.BatchRange(int(batch), &begin, &end);
    for (int a = begin; a < end; ++a)
        (simulation.*Body)(a, int(batch));
}
} // namespace

// One step of the simulation. The order matters: paths are mended before searches start from them,
// the grid is filled before neighbours are looked up, and corridors move before connections are
// entered, since that pass finds the corners the entry test needs. Velocity is measured last, so
// it includes the pushes and link crossings of the step.
void CrowdSimulation::Update(float dt)
{
    m_Dt = dt;
    m_BatchCount = 0;
    m_ScheduledPasses = 0;
    m_ActiveAgents.clear();
    // Collected afresh from the crossings under way, so a connection dropped or exchanged since
    // the last step leaves no trace.
    m_LinksInUse.clear();
    for (size_t slot = 0; slot < m_Agents.size(); ++slot)
        if ((m_Agents[slot].flags & kAgentActive) != 0)
        {
            m_ActiveAgents.push_back(int32_t(slot));
            if (m_Traversals[slot].connection != 0)
                MarkOffMeshLinkInUse(m_Traversals[slot].connection);
        }
    m_ActiveObstacles.clear();
    for (size_t slot = 0; slot < m_Obstacles.size(); ++slot)
        if (m_Obstacles[slot].shape != 0)
            m_ActiveObstacles.push_back(int32_t(slot));
    if (m_ActiveAgents.empty() || m_Query == nullptr)
        return;

    m_BatchCount = GetCrowdBatchCount(int(m_ActiveAgents.size()), JobQueueExists() ? GetJobWorkerCount() : 0);
    RunPass(&RunBatch<&CrowdSimulation::CheckPathValidity>);
    // The check runs in parallel and so just sets a flag; the request itself changes the shared
    // queue and is made here, one agent after another.
    for (int32_t slot : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(slot)];
        if ((agent.flags & kAgentReplan) == 0)
            continue;
        RequestMoveTarget(slot, agent.requestedTarget);
        agent.flags &= uint8_t(~kAgentReplan);
    }
    UpdatePathRequests();
    UpdateTopologyOptimization(dt);
    UpdateProximityGrid();
    RunPass(&RunBatch<&CrowdSimulation::UpdateNeighbours>);
    TakeSnapshot();
    RunPass(&RunBatch<&CrowdSimulation::Steer>);
    TakeSnapshot();
    RunPass(&RunBatch<&CrowdSimulation::AvoidAndIntegrate>);
    ResolveCollisions();
    RunPass(&RunBatch<&CrowdSimulation::MoveCorridors>);
    EnterOffMeshLinks();
    TraverseOffMeshLinks();
    RunPass(&RunBatch<&CrowdSimulation::EstimateVelocities>);
}

// Gives up on a path: the agent stops where it is, idle on the given polygon or with none, and is
// flagged to ask for its target again. Update acts on the flag in the same step. Zeroing the
// target polygon keeps QueuePathRequest from taking a search already running as one that still
// serves.
void CrowdSimulation::FailRepair(CrowdAgent& agent, PolyRef start, const float* startPos)
{
    if (start != 0)
        agent.corridor.Reset(start, startPos);
    else
    {
        agent.corridor.Reset(0, agent.corridor.Position());
    }
    agent.flags |= kAgentReplan;
    agent.boundary.Reset();
    agent.corners.count = 0;
    agent.neighbourCount = 0;
    agent.flags &= uint8_t(~kAgentWaiting);
    agent.targetPolygon = 0;
    agent.state = CrowdAgentState::Idle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity = Vector3f::zero;
}

// Mends an agent's path after the mesh or its filter has changed. It first makes sure the agent
// stands on a polygon it may use, then looks for a blocked polygon among the next 8 and searches a
// detour round it, and last decides whether the whole path should be asked for again. It writes to
// its own agent only, as other batches run beside it.
void CrowdSimulation::CheckPathValidity(int a, int batch)
{
    dtNavMeshQuery& query = *m_BatchQueries[batch];
    const int32_t slot = m_ActiveAgents[size_t(a)];
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state == CrowdAgentState::OnOffMeshLink)
        return;
    const dtQueryFilter& filter = m_Filters[size_t(slot)];
    PathCorridor& corridor = agent.corridor;
    auto passes = [&](PolyRef ref) { return m_Mesh->isValidRef(ref) && filter.passes(m_Mesh->polyFlags(ref)); };

    PolyRef first = corridor.FirstPolygon();
    // An agent without a usable polygon, for instance because its tile was replaced, is put on the
    // nearest one. Finding none leaves it idle, and the lookup is tried again in the next step.
    if (!passes(first))
    {
        const float center[3] = {agent.position.x, agent.position.y, agent.position.z};
        float point[3];
        PolyRef nearest = 0;
        query.findNearestPoly(center, m_QueryExtents, filter, &nearest, point);
        if (nearest == 0)
        {
            FailRepair(agent, 0, center);
            return;
        }
        agent.position = FromFloats(point);
        first = nearest;
    }

    const float position[3] = {agent.position.x, agent.position.y, agent.position.z};
    if (first != corridor.FirstPolygon())
    {
        corridor.ReplaceFirstPolygon(first);
        corridor.SetPosition(position);
    }
    const int count = corridor.PathCount();
    const PolyRef* path = corridor.Path();
    int failing = -1;
    for (int k = 0; k < std::min(count, kRepairLookAhead); ++k)
        if (!passes(path[k]))
        {
            failing = k;
            break;
        }
    if (failing >= 0)
    {
        // The end of the repair: the next passing polygon within the window, or the target's
        // polygon when the window reaches the path's end.
        int endIndex = -1;
        const int windowEnd = std::min(failing + kRepairWindow, count - 1);
        for (int k = failing + 1; k <= windowEnd; ++k)
            if (passes(path[k]))
            {
                endIndex = k;
                break;
            }
        PolyRef endRef = endIndex >= 0 ? path[endIndex] : 0;
        float endPos[3];
        std::memcpy(endPos, corridor.Target(), sizeof endPos);
        if (endIndex < 0 && windowEnd == count - 1)
        {
            query.findNearestPoly(corridor.Target(), m_QueryExtents, filter, &endRef, endPos);
            // Past the last index, so the copying of the path's tail below adds nothing after the
            // target's new polygon.
            endIndex = count;
        }
        if (endRef == 0)
        {
            // With two passing polygons or more ahead of the block the agent keeps walking and the
            // repair is tried again in a later step; with fewer it must stop now.
            if (failing < 2)
                FailRepair(agent, first, position);
            return;
        }
        const int startIndex = failing >= 2 ? failing - 1 : 0;
        const PolyRef startRef = path[startIndex];
        float startPos[3];
        if (failing >= 2)
            query.nearestPointInPoly(startRef, position, startPos);
        else
            std::memcpy(startPos, position, sizeof startPos);

        // For A, B, X, D, E with X blocked the start is B and the end D: the new path is A, then
        // the search's polygons from B to D, then E. It is put together in the batch's own buffer,
        // as path still points into the corridor.
        dynamic_array<PolyRef>& repaired = m_BatchPaths[batch];
        repaired.assign(path, path + startIndex);
        if (startRef == endRef)
            repaired.push_back(startRef);
        else
        {
            PolyRef found[kRepairIterations];
            int foundCount = 0;
            NavStatus status = query.beginPathSearch(startRef, endRef, startPos, endPos, filter);
            if (!NavStatusIsFailure(status))
                status = query.continuePathSearch(kRepairIterations, nullptr);
            int size = 0;
            // A search that has not finished within its steps counts as failed, as nothing carries
            // it over to the next step.
            if (!NavStatusIsFailure(status) && (status & NavStatusRunning) == 0)
                status = query.endPathSearch(&size);
            else
                status = NavStatusFailed;
            // A repair that cannot reach its end polygon is no repair.
            if ((status & NavStatusPartial) != 0)
                status = NavStatusFailed;
            if (!NavStatusIsFailure(status))
                status = query.copyPathResult(found, &foundCount, kRepairIterations);
            if (NavStatusIsFailure(status) || foundCount == 0)
            {
                FailRepair(agent, first, position);
                return;
            }
            for (int k = 0; k < foundCount; ++k)
                repaired.push_back(found[k]);
        }
        for (int k = endIndex + 1; k < count; ++k)
            repaired.push_back(path[k]);
        const PolyRef oldLast = corridor.LastPolygon();
        corridor.SetPosition(position);
        corridor.SetPath(corridor.Target(), repaired.data(), int(repaired.size()), corridor.IsPartial(), query);
        if (repaired.size() <= 7 && (agent.params.updateFlags & kCrowdAutoRepath) != 0 && repaired.back() != oldLast)
            agent.flags |= kAgentReplan;
    }

    if ((agent.flags & kAgentHasTarget) == 0 || (agent.params.updateFlags & kCrowdAutoRepath) == 0)
        return;
    // A corridor marked invalid is replanned at once. A partial one is replanned if it is stale
    // too and the agent has come within its radius of the path's end; until then it just walks on.
    if (!corridor.IsValid())
        agent.flags |= kAgentReplan;
    else if (corridor.IsPartial() && corridor.IsStale() && agent.corners.count > 0 &&
             (agent.corners.flags[0] & NavStraightPathEnd) != 0 &&
             HorizontalDistanceSquared(FromFloats(agent.corners.points), agent.position) <= agent.params.radius * agent.params.radius)
        agent.flags |= kAgentReplan;
}

// Lists up to 8 agents and obstacles the agent could meet within the horizon, soonest first, and
// refreshes the walls round it. Separation, avoidance and collision all draw on this list, so an
// agent with avoidance turned off is not pushed apart from others either.
void CrowdSimulation::UpdateNeighbours(int a, int batch)
{
    dtNavMeshQuery& query = *m_BatchQueries[batch];
    const int agentCount = int(m_ActiveAgents.size());
    const int32_t slot = m_ActiveAgents[size_t(a)];
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.neighbourCount = 0;
    if (agent.state == CrowdAgentState::OnOffMeshLink || (agent.params.updateFlags & kCrowdObstacleAvoidance) == 0 ||
        agent.params.avoidanceQuality == 0)
        return;
    const CrowdAgentParams& own = agent.params;
    const float range = own.radius + own.maxSpeed * m_Horizon;
    uint16_t ids[kMaxGridHits];
    const int hits = m_Grid.Query(agent.position.x - range, agent.position.z - range, agent.position.x + range, agent.position.z + range, ids,
                                  kMaxGridHits);
    // Steer has yet to run, so this is the direction wanted in the previous step.
    const float desiredLength = HorizontalLength(agent.desiredVelocity);
    const bool hasDirection = desiredLength > 0.01f;
    const Vector3f direction = hasDirection ? agent.desiredVelocity / desiredLength : Vector3f::zero;
    for (int h = 0; h < hits; ++h)
    {
        const int id = ids[h];
        Vector3f position, velocity;
        float radius, bottom, top;
        if (id < agentCount)
        {
            if (id == a)
                continue;
            const CrowdAgent& other = m_Agents[size_t(m_ActiveAgents[size_t(id)])];
            // Agents with a smaller priority number are ignored: between two unequal agents, the
            // one with the smaller number gives way.
            if (other.params.priority < own.priority)
                continue;
            position = other.position;
            velocity = other.velocity;
            radius = other.params.radius;
            bottom = other.position.y;
            top = other.position.y + other.params.height;
        }
        else
        {
            const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(id - agentCount)])];
            position = obstacle.center;
            velocity = obstacle.velocity;
            radius = std::sqrt(obstacle.boundingHalfSize.x * obstacle.boundingHalfSize.x + obstacle.boundingHalfSize.z * obstacle.boundingHalfSize.z);
            bottom = obstacle.center.y - obstacle.boundingHalfSize.y;
            top = obstacle.center.y + obstacle.boundingHalfSize.y;
        }
        if (top < agent.position.y || agent.position.y + own.height < bottom)
            continue;
        const Vector3f offset = position - agent.position;
        if (hasDirection && direction.x * offset.x + direction.z * offset.z < -(own.radius + radius))
            continue;
        // An estimate with both heading straight for each other: centres 7 apart, radii of 0.5,
        // own top speed 3 and the other's speed 1 give a gap of 6 and a time of 6 / 4 = 1.5.
        // Overlap makes the time negative, which sorts first.
        const float gap = std::sqrt(HorizontalDistanceSquared(agent.position, position)) - radius - own.radius;
        const float closing = own.maxSpeed + HorizontalLength(velocity);
        const float time = closing > 0.0f ? gap / closing : (gap <= 0.0f ? 0.0f : FLT_MAX);
        if (time > m_Horizon)
            continue;
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].timeToContact > time)
            --at;
        if (at >= kMaxNeighbours)
            continue;
        for (int k = std::min(agent.neighbourCount, kMaxNeighbours - 1); k > at; --k)
            agent.neighbours[k] = agent.neighbours[k - 1];
        agent.neighbours[at] = {id, time};
        agent.neighbourCount = std::min(agent.neighbourCount + 1, kMaxNeighbours);
    }

    // The walls round the agent, rebuilt when it has moved a quarter of their range.
    const PathCorridor& corridor = agent.corridor;
    if (corridor.PathCount() == 0 || corridor.FirstPolygon() == corridor.LastPolygon() ||
        (agent.corners.count > 0 && (agent.corners.flags[0] & (NavStraightPathEnd | NavStraightPathConnection)) != 0))
    {
        agent.boundary.Reset();
        return;
    }
    const float wallRange = own.radius + m_Horizon * std::sqrt(Dot(agent.velocity, agent.velocity));
    const float* center = agent.boundary.Center();
    if (!agent.boundary.IsEmpty() && HorizontalDistanceSquared(FromFloats(center), agent.position) < (wallRange / 4) * (wallRange / 4))
        return;
    const float position[3] = {agent.position.x, agent.position.y, agent.position.z};
    agent.boundary.Rebuild(corridor.FirstPolygon(), position, wallRange, query, m_Filters[size_t(slot)]);
}

// Turns the corridor into a wanted velocity: finds the next corners, straightens the path where it
// can, heads for the first corner, slows down near the end and leans away from close agents. The
// result is a wish; AvoidAndIntegrate decides what becomes of it.
void CrowdSimulation::SteerAgent(int32_t slot, dtNavMeshQuery& query)
{
    CrowdAgent& agent = m_Agents[size_t(slot)];
    PathCorridor& corridor = agent.corridor;
    const dtQueryFilter& filter = m_Filters[size_t(slot)];
    CorridorCorners& corners = agent.corners;
    bool partial = false;
    corridor.FindCorners(query, corners, &partial);
    agent.remainingDistance = corridor.RemainingDistance(corners);
    const Vector3f position = FromFloats(corridor.Position());
    if (corners.count == 1)
    {
        if (partial)
            corridor.ClearValid();
        else if (HorizontalDistanceSquared(FromFloats(corners.points), position) >= 0.0001f)
            corridor.OptimiseVisibility(corners.points, query, filter);
    }
    else if (corners.count >= 2 && HorizontalDistanceSquared(FromFloats(&corners.points[3]), position) >= 0.0001f)
    {
        NavRayHit direct {}, toFirst {}, fromFirst {};
        PolyRef visited[32];
        int visitedCount = 0;
        query.castRay(corridor.FirstPolygon(), corridor.Position(), &corners.points[3], filter, &direct, visited, &visitedCount, 32);
        if (direct.pathCost >= 1.0f)
        {
            query.castRay(corridor.FirstPolygon(), corridor.Position(), corners.points, filter, &toFirst, visited, &visitedCount, 32);
            query.castRay(corners.refs[0], corners.points, &corners.points[3], filter, &fromFirst, visited, &visitedCount, 32);
            // Skipping the first corner must pay in cost, not just in length: a straight line
            // costing 30 through an expensive area loses to legs of 12 and 10.
            if (direct.pathCost < toFirst.pathCost + fromFirst.pathCost)
                corridor.OptimiseVisibility(&corners.points[3], query, filter);
        }
    }

    agent.flags &= uint8_t(~kAgentBraking);
    const CrowdAgentParams& params = agent.params;
    Vector3f direction = Vector3f::zero;
    const Vector3f goal = corners.count > 0 ? FromFloats(corners.points) : FromFloats(corridor.Target());
    if (corners.count > 0 || corridor.PathCount() > 0)
    {
        const Vector3f toGoal(goal.x - agent.position.x, 0.0f, goal.z - agent.position.z);
        const float length = HorizontalLength(toGoal);
        if (length > 0.0f)
            direction = toGoal / length;
    }
    float speed = params.maxSpeed;
    if (agent.remainingDistance < params.stoppingDistance && (corners.count > 0 || corridor.PathCount() > 1))
        speed = 0.0f;

    if ((params.updateFlags & kCrowdAutoBraking) != 0)
    {
        const float range = 2.0f * params.radius;
        float d = range;
        if (corners.count == 0)
            d = std::sqrt(HorizontalDistanceSquared(agent.position, FromFloats(corridor.Target())));
        else if ((corners.flags[corners.count - 1] & NavStraightPathEnd) != 0)
            d = std::sqrt(HorizontalDistanceSquared(agent.position, FromFloats(&corners.points[3 * (corners.count - 1)])));
        const float v = std::sqrt(Dot(agent.velocity, agent.velocity));
        const float step = m_Dt * v;
        if ((d < range && d < step + 0.0001f) || (range < step && d < step))
        {
            speed = 0.0f;
            // With the end less than a step away, walking on would overshoot, so the agent is set
            // on the target and stopped.
            corridor.JumpToTarget();
            agent.position = FromFloats(corridor.Position());
            agent.velocity = Vector3f::zero;
            agent.boundary.Reset();
            agent.flags |= kAgentBraking;
        }
        else if (d < range && d * params.maxSpeed < range * v)
        {
            // Constant deceleration that reaches zero exactly at the end is v * v / (2 * d). At
            // speed 3 with 0.5 to go that is 9, so a step of 0.02 s takes off 0.18 and leaves
            // 2.82.
            speed = v - m_Dt * v * v / (2.0f * d);
            agent.boundary.Reset();
            agent.flags |= kAgentBraking;
        }
    }
    agent.desiredVelocity = Vector3f(direction.x * speed, 0.0f, direction.z * speed);
    agent.desiredSpeed = speed;

    // Separation from neighbour agents, weighted by priority.
    const int agentCount = int(m_ActiveAgents.size());
    Vector3f sum = Vector3f::zero;
    float count = 0.0f;
    const float reach = 2.5f * params.radius;
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int index = agent.neighbours[n].index;
        if (index >= agentCount)
            continue;
        const CrowdAgent& other = m_Agents[size_t(m_ActiveAgents[size_t(index)])];
        // From the snapshot, as another batch may be moving that agent in this very pass.
        const Vector3f otherPosition = m_SnapshotPositions[size_t(index)];
        const float dx = agent.position.x - otherPosition.x;
        const float dz = agent.position.z - otherPosition.z;
        const float distSquared = dx * dx + dz * dz;
        if (distSquared < 1e-5f || distSquared > reach * reach)
            continue;
        const float dist = std::sqrt(distSquared);
        // Equal agents push each other alike; of two unequal ones the one with the smaller number
        // is pushed twice as hard and the other not at all.
        const float f = params.priority == other.params.priority ? 1.0f : (params.priority < other.params.priority ? 2.0f : 0.0f);
        // Falls from 0.7 at no distance to 0 at the reach: radius 0.5 gives a reach of 1.25, and
        // at half of it, 0.625, the push is 0.75 * 0.7 = 0.525. Dividing by the distance turns dx
        // and dz into a unit direction.
        const float weight = (1.0f - (dist / reach) * (dist / reach)) * 0.7f * f / dist;
        sum += Vector3f(dx * weight, 0.0f, dz * weight);
        count += 1.0f;
    }
    if (count > 0.0001f)
    {
        agent.desiredVelocity += sum / count;
        const float lengthSquared = Dot(agent.desiredVelocity, agent.desiredVelocity);
        if (lengthSquared > speed * speed)
            agent.desiredVelocity *= speed * speed / lengthSquared;
    }
}

void CrowdSimulation::Steer(int a, int batch)
{
    dtNavMeshQuery& query = *m_BatchQueries[batch];
    const int32_t slot = m_ActiveAgents[size_t(a)];
    CrowdAgent& agent = m_Agents[size_t(slot)];
    // An agent waiting at the entry of a connection lands here too and so wants to stand still
    // until EnterOffMeshLinks lets it on or puts it back to walking.
    if (agent.state != CrowdAgentState::Walking)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f::zero;
        return;
    }
    SteerAgent(slot, query);
}

// Describes the surroundings to the avoidance query as circles, edges and wall segments. The agent
// itself is treated as a point, so its radius is added to the size of the others. Positions and
// velocities of agents come from the snapshot, since other batches are moving them.
void CrowdSimulation::FillAvoidance(int activeIndex, ObstacleAvoidanceQuery& query) const
{
    const int32_t slot = m_ActiveAgents[size_t(activeIndex)];
    const CrowdAgent& agent = m_Agents[size_t(slot)];
    const CrowdAgentParams& own = agent.params;
    const Vector3f& p = m_SnapshotPositions[size_t(activeIndex)];
    query.Reset(Ground2D(p));
    const int agentCount = int(m_ActiveAgents.size());
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int index = agent.neighbours[n].index;
        if (index < agentCount)
        {
            const CrowdAgent& other = m_Agents[size_t(m_ActiveAgents[size_t(index)])];
            // If the other agent has us in its list it will dodge as well, so equals take half of
            // the evasion each; an agent that has not listed us gets the full weight.
            bool seesUs = false;
            for (int k = 0; k < other.neighbourCount && !seesUs; ++k)
                seesUs = other.neighbours[k].index == activeIndex;
            float weight = 1.0f;
            if (seesUs)
                weight = own.priority == other.params.priority ? 0.5f : (own.priority < other.params.priority ? 1.0f : 0.0f);
            query.AddCircle(Ground2D(m_SnapshotPositions[size_t(index)]), Ground2D(m_SnapshotVelocities[size_t(index)]), own.radius + other.params.radius,
                            weight);
            continue;
        }
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(index - agentCount)])];
        const AvoidanceVector velocity = Ground2D(obstacle.velocity);
        if (obstacle.shape == 2)
        {
            Vector3f corners[kBoxCornerCount];
            BoxCorners(obstacle.center, obstacle.halfExtents, obstacle.axisX, obstacle.axisY, obstacle.axisZ, corners);
            float edges[4 * kMaxSlicePoints];
            FootprintPoint hull[kMaxSlicePoints];
            const int count = BoxFootprintEdges(corners, p.y, p.y + own.height, own.radius, edges, hull);
            bool seen[kMaxSlicePoints] = {};
            for (int j = 0; j < count; ++j)
            {
                const FootprintPoint a = hull[j];
                const FootprintPoint b = hull[(j + 1) % count];
                const float side = (p.x - a.x) * (b.z - a.z) - (b.x - a.x) * (p.z - a.z);
                const float pushedA[3] = {edges[4 * j], 0.0f, edges[4 * j + 1]};
                const float pushedB[3] = {edges[4 * j + 2], 0.0f, edges[4 * j + 3]};
                const float point[3] = {p.x, 0.0f, p.z};
                float along = 0.0f;
                // An edge is passed on if it is turned to the agent or if its widened form is
                // within 0.05 of it (0.0025 is 0.05 squared). The edges on the far side of the box
                // can be left out, being hidden behind the near ones.
                seen[j] = side <= 0.0f || pointSegmentDistanceSquared2D(point, pushedA, pushedB, &along) < 0.0025f;
                if (seen[j])
                    query.AddObstacleEdge({a.x, a.z}, {b.x, b.z}, velocity, own.radius, 1.0f);
            }
            // Edge j runs from hull point j to the next, so a point is kept if the edge starting
            // or the edge ending there is seen; for point 0 of 4 the latter is edge 3.
            for (int j = 0; j < count; ++j)
                if (seen[j] || seen[(j + count - 1) % count])
                    query.AddCircle({hull[j].x, hull[j].z}, velocity, own.radius, 1.0f);
        }
        else if (obstacle.shape == 1)
        {
            FootprintPoint centres[2];
            float r = 0.0f;
            // kind is used as the number of circle centres: one gives a circle, two give circles
            // at both ends with an edge joining them, and none adds nothing.
            const int kind = CapsuleSlice(obstacle.center, obstacle.halfExtents, obstacle.axisY, p.y, p.y + own.height, centres, &r);
            for (int k = 0; k < kind; ++k)
                query.AddCircle({centres[k].x, centres[k].z}, velocity, r + own.radius, 1.0f);
            if (kind == 2)
                query.AddObstacleEdge({centres[0].x, centres[0].z}, {centres[1].x, centres[1].z}, velocity, r + own.radius, 1.0f);
        }
    }
    // Touching is measured from where the agent is now: the boundary keeps the distances from
    // where it was collected, which may be a quarter of its range away.
    const float position[3] = {p.x, p.y, p.z};
    for (int k = 0; k < agent.boundary.Count(); ++k)
    {
        const float* s = agent.boundary.At(k).s;
        float along = 0.0f;
        const bool touching = pointSegmentDistanceSquared2D(position, s, s + 3, &along) < 0.0025f;
        if (!touching && (p.x - s[0]) * (s[5] - s[2]) - (s[3] - s[0]) * (p.z - s[2]) < 0.0f)
            continue;
        query.AddWallSegment({s[0], s[2]}, {s[3], s[5]}, touching);
    }
}

// Picks the velocity to aim for and moves the agent. The move uses the velocity from before this
// step, and the change made below shows in the position one step later.
void CrowdSimulation::AvoidAndIntegrate(int a, int)
{
    ObstacleAvoidanceQuery query;
    CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(a)])];
    // Set before the return for agents on a connection, as EstimateVelocities needs it for them
    // too.
    agent.previousPosition = agent.position;
    if (agent.state == CrowdAgentState::OnOffMeshLink)
        return;
    const CrowdAgentParams& params = agent.params;
    if ((params.updateFlags & kCrowdObstacleAvoidance) != 0 && params.avoidanceQuality != 0)
    {
        FillAvoidance(a, query);
        const AvoidanceVector chosen = query.SampleVelocity(m_AvoidanceRows[std::min<int>(params.avoidanceQuality, kAvoidanceRows - 1)],
                                                            Ground2D(agent.desiredVelocity), Ground2D(agent.velocity), agent.desiredSpeed, m_Horizon);
        agent.newVelocity = Vector3f(chosen.x, 0.0f, chosen.z);
    }
    else
        agent.newVelocity = agent.desiredVelocity;

    agent.position += agent.velocity * m_Dt;
    const float maxChange = m_Dt * params.maxAcceleration;
    // While braking, the avoidance result is set aside. A slower wish is taken over at once,
    // beyond what the acceleration allows, so that the stop falls on the target.
    if ((agent.flags & kAgentBraking) != 0)
    {
        if (Dot(agent.desiredVelocity, agent.desiredVelocity) > Dot(agent.velocity, agent.velocity))
        {
            agent.velocity = Approach(agent.velocity, agent.desiredVelocity, maxChange);
            agent.desiredVelocity = agent.newVelocity = agent.velocity;
        }
        else
            agent.velocity = agent.newVelocity = agent.desiredVelocity;
    }
    else
        agent.velocity = Approach(agent.velocity, agent.newVelocity, maxChange);
}

// Pushes overlapping agents apart in 4 rounds. Within a round the shifts are first worked out from
// unchanged positions and then applied together, so no agent sees a half-finished round. It runs
// serially, as it reads the other agents' positions directly and not from a snapshot.
void CrowdSimulation::ResolveCollisions()
{
    const int agentCount = int(m_ActiveAgents.size());
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int a = 0; a < agentCount; ++a)
        {
            const int32_t slot = m_ActiveAgents[size_t(a)];
            CrowdAgent& agent = m_Agents[size_t(slot)];
            if (agent.state == CrowdAgentState::OnOffMeshLink)
                continue;
            agent.displacement = Vector3f::zero;
            float count = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int index = agent.neighbours[n].index;
                if (index < agentCount)
                {
                    const int32_t otherSlot = m_ActiveAgents[size_t(index)];
                    const CrowdAgent& other = m_Agents[size_t(otherSlot)];
                    const Vector3f diff(agent.position.x - other.position.x, 0.0f, agent.position.z - other.position.z);
                    const float dist = HorizontalLength(diff);
                    const float radii = agent.params.radius + other.params.radius;
                    if (dist > radii)
                        continue;
                    // Agents on the same spot give no direction to part in, so each steps sideways
                    // to its wanted velocity by a hundredth of it; comparing slots sends two with
                    // the same course to opposite sides.
                    if (dist < 0.0001f)
                    {
                        const Vector3f& dv = agent.desiredVelocity;
                        agent.displacement += otherSlot < slot ? Vector3f(-dv.z, 0.0f, dv.x) * 0.01f : Vector3f(dv.z, 0.0f, -dv.x) * 0.01f;
                    }
                    else
                    {
                        const float f = agent.params.priority == other.params.priority ? 0.5f : (agent.params.priority < other.params.priority ? 1.0f : 0.0f);
                        // Radii of 0.5 at a distance of 0.8 overlap by 0.2: equals move 0.2 * 0.5
                        // * 0.7 = 0.07 each and stand 0.94 apart after the round.
                        agent.displacement += diff * ((radii - dist) * f * 0.7f / dist);
                    }
                    count += 1.0f;
                    continue;
                }
                const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(index - agentCount)])];
                float depth = 0.0f;
                bool touching = false;
                const float yMin = agent.position.y;
                const float yMax = agent.position.y + agent.params.height;
                if (obstacle.shape == 2)
                {
                    Vector3f corners[kBoxCornerCount];
                    BoxCorners(obstacle.center, obstacle.halfExtents, obstacle.axisX, obstacle.axisY, obstacle.axisZ, corners);
                    touching = BoxPenetration(corners, agent.position, agent.params.radius, yMin, yMax, &depth);
                }
                else if (obstacle.shape == 1)
                    touching = CapsulePenetration(obstacle.center, obstacle.halfExtents, obstacle.axisY, agent.position, agent.params.radius, yMin, yMax,
                                                  &depth);
                if (!touching)
                    continue;
                Vector3f away(agent.position.x - obstacle.center.x, 0.0f, agent.position.z - obstacle.center.z);
                const float length = HorizontalLength(away);
                away = length > 0.0001f ? away / length : Vector3f(1.0f, 0.0f, 0.0f);
                agent.displacement += away * (depth * 0.7f);
                count += 1.0f;
            }
            if (count > 0.0001f)
                agent.displacement /= count;
        }
        for (int32_t slot : m_ActiveAgents)
        {
            CrowdAgent& agent = m_Agents[size_t(slot)];
            if (agent.state != CrowdAgentState::OnOffMeshLink)
                agent.position += agent.displacement;
        }
    }
}

// Brings the corridor to where integration and collisions have put the agent and takes back the
// position the mesh allows, which keeps agents from straying off it. The corners found here are
// used by EnterOffMeshLinks in this step and by CheckPathValidity and UpdateNeighbours in the
// next.
void CrowdSimulation::MoveCorridors(int a, int batch)
{
    dtNavMeshQuery& query = *m_BatchQueries[batch];
    const int32_t slot = m_ActiveAgents[size_t(a)];
    CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.state == CrowdAgentState::OnOffMeshLink)
    {
        agent.remainingDistance = kInfinity;
        return;
    }
    PathCorridor& corridor = agent.corridor;
    const float position[3] = {agent.position.x, agent.position.y, agent.position.z};
    corridor.MovePosition(position, query, m_Filters[size_t(slot)]);
    agent.position = FromFloats(corridor.Position());
    if (agent.state == CrowdAgentState::Idle)
        corridor.Reset(corridor.FirstPolygon(), corridor.Position());
    bool partial = false;
    corridor.FindCorners(query, agent.corners, &partial);
    agent.remainingDistance = corridor.RemainingDistance(agent.corners);
    if (m_HeightQuery != nullptr && m_HeightQuery->HasHeightMeshes())
        m_HeightQuery->SnapToGroundHeight(agent.position);
}

// Lets agents onto connections that end their current corners, one agent to a connection. One that
// finds it taken waits in the entry state and asks again next step. Serial, since the list of used
// connections is shared.
void CrowdSimulation::EnterOffMeshLinks()
{
    for (int32_t slot : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(slot)];
        if (agent.state == CrowdAgentState::OnOffMeshLink)
            continue;
        const CorridorCorners& corners = agent.corners;
        bool atEntry = false;
        if (corners.count > 0 && (corners.flags[corners.count - 1] & NavStraightPathConnection) != 0)
        {
            const float distSquared = HorizontalDistanceSquared(agent.position, FromFloats(&corners.points[3 * (corners.count - 1)]));
            // Near enough means within 2.25 radii, 1.125 for a radius of 0.5, or within the
            // distance covered in one step, so that a fast agent does not run past the entry.
            const float reach = 2.25f * agent.params.radius;
            atEntry = distSquared < reach * reach || distSquared < m_Dt * m_Dt * Dot(agent.velocity, agent.velocity);
        }
        if (!atEntry)
        {
            if (agent.state == CrowdAgentState::AtOffMeshLinkEntry)
                agent.state = CrowdAgentState::Walking;
            continue;
        }
        agent.state = CrowdAgentState::AtOffMeshLinkEntry;
        const PolyRef connection = corners.refs[corners.count - 1];
        if (IsOffMeshLinkInUse(connection))
            continue;
        float start[3], end[3];
        if (!agent.corridor.MoveOverConnection(connection, *m_Query, start, end))
        {
            agent.corridor.ClearValid();
            continue;
        }
        MarkOffMeshLinkInUse(connection);
        OffMeshTraversal& traversal = m_Traversals[size_t(slot)];
        traversal.startPosition = agent.position;
        traversal.connectionStart = FromFloats(start);
        traversal.connectionEnd = FromFloats(end);
        traversal.connection = connection;
        traversal.elapsed = 0.0f;
        // A length, not a time: TraverseOffMeshLinks adds distance to elapsed. It is measured
        // flat, so a link straight up has a duration of 0 and is crossed in a single step.
        traversal.duration = std::sqrt(HorizontalDistanceSquared(traversal.connectionStart, traversal.connectionEnd));
        agent.state = CrowdAgentState::OnOffMeshLink;
        agent.corners.count = 0;
        agent.neighbourCount = 0;
    }
}

// Carries agents over connections at twice their top speed, first from where they were to the
// connection's start, then along it. An agent without automatic traversal is left alone here until
// CompleteOffMeshLink ends its crossing.
void CrowdSimulation::TraverseOffMeshLinks()
{
    for (int32_t slot : m_ActiveAgents)
    {
        CrowdAgent& agent = m_Agents[size_t(slot)];
        OffMeshTraversal& traversal = m_Traversals[size_t(slot)];
        if (traversal.connection == 0 || (agent.params.updateFlags & kCrowdAutoTraverseOffMeshLink) == 0)
            continue;
        // At top speed 1 and steps of 0.02 s this grows by 0.04, so a link 3 long takes about 75
        // steps.
        traversal.elapsed += 2.0f * agent.params.maxSpeed * m_Dt;
        const float duration = traversal.duration;
        // For length 3 and radius 0.5 the smaller of 1.125 and 0.45 is taken: the first 0.45 of
        // progress goes to reaching the start.
        const float approach = std::min(2.25f * agent.params.radius, 0.15f * duration);
        Vector3f direction;
        auto flatDirection = [](const Vector3f& v) {
            const float length = HorizontalLength(v);
            return length > 0.0f ? Vector3f(v.x / length, 0.0f, v.z / length) : Vector3f::zero;
        };
        if (traversal.elapsed < approach)
        {
            const float u = approach > 0.0f ? traversal.elapsed / approach : 1.0f;
            agent.position = traversal.startPosition + (traversal.connectionStart - traversal.startPosition) * u;
            direction = flatDirection(traversal.connectionStart - traversal.startPosition);
        }
        else
        {
            // Maps what is left of the progress to 0 to 1: with 0.45 and 3, a progress of 1.725
            // gives 1.275 / 2.55 = 0.5, halfway along. On the last step it can exceed 1.
            const float u = duration != approach ? (traversal.elapsed - approach) / (duration - approach) : 1.0f;
            const Vector3f along = traversal.connectionStart + (traversal.connectionEnd - traversal.connectionStart) * u;
            if (traversal.elapsed < duration)
            {
                agent.position = along;
                direction = flatDirection(traversal.connectionEnd - traversal.connectionStart);
            }
            else
            {
                const Vector3f end = traversal.connectionEnd;
                // The point reached may lie a little past the end, so the agent is not placed at
                // the end here; MovePosition below brings it to that point as far as the mesh
                // allows.
                CompleteOffMeshLink(slot, false);
                const float point[3] = {along.x, along.y, along.z};
                agent.corridor.MovePosition(point, *m_Query, m_Filters[size_t(slot)]);
                agent.position = FromFloats(agent.corridor.Position());
                direction = flatDirection(agent.position - end);
            }
        }
        agent.velocity = agent.newVelocity = direction * agent.params.maxSpeed;
    }
}

void CrowdSimulation::EstimateVelocities(int a, int)
{
    CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(a)])];
    // Taken from the position actually reached, so pushes, the mesh's edge and crossings count,
    // unlike in velocity, which is what the agent steers by.
    agent.measuredVelocity = (agent.position - agent.previousPosition) / m_Dt;
}

// Ends a crossing and frees the connection for others; without one it does nothing, which lets
// RemoveAgent call it for an agent in whatever state. The connection is removed by rotating it to
// the back, which keeps the rest sorted: 2, 5, 9 without 5 becomes 2, 9, 5, then 2, 9.
void CrowdSimulation::CompleteOffMeshLink(int32_t slot, bool placeAtEnd)
{
    OffMeshTraversal& traversal = m_Traversals[size_t(slot)];
    if (traversal.connection == 0)
        return;
    PolyRef* at = std::lower_bound(m_LinksInUse.begin(), m_LinksInUse.end(), traversal.connection);
    if (at != m_LinksInUse.end() && *at == traversal.connection)
    {
        std::rotate(at, at + 1, m_LinksInUse.end());
        m_LinksInUse.pop_back();
    }
    traversal.connection = 0;
    CrowdAgent& agent = m_Agents[size_t(slot)];
    agent.state = CrowdAgentState::Walking;
    agent.remainingDistance = -1.0f;
    if (placeAtEnd)
        agent.position = traversal.connectionEnd;
}

// Takes a slot from the free list, growing the array when none is left. A shape of 0 marks a free
// slot, so the new obstacle starts as a capsule to count as used; its size follows through
// SetObstacleCapsule or SetObstacleBox.
bool CrowdSimulation::AddObstacle(int32_t* outSlot)
{
    *outSlot = -1;
    if (m_FreeObstacle == int32_t(m_Obstacles.size()) && !GrowObstacles())
        return false;
    const int32_t slot = m_FreeObstacle;
    m_FreeObstacle = m_Obstacles[size_t(slot)].nextFree;
    m_Obstacles[size_t(slot)] = CrowdObstacle {};
    m_Obstacles[size_t(slot)].shape = 1;
    *outSlot = slot;
    return true;
}

// Shape 0 keeps the obstacle out of the next step's active list. Setting the caller's slot to -1
// makes a second call with the same variable do nothing.
void CrowdSimulation::RemoveObstacle(int32_t* slot)
{
    if (*slot < 0 || *slot >= int32_t(m_Obstacles.size()))
        return;
    m_Obstacles[size_t(*slot)].shape = 0;
    m_Obstacles[size_t(*slot)].nextFree = m_FreeObstacle;
    m_FreeObstacle = *slot;
    *slot = -1;
}

void CrowdSimulation::SetObstacleMotion(int32_t slot, const Vector3f& center, const Vector3f& velocity)
{
    m_Obstacles[size_t(slot)].center = center;
    m_Obstacles[size_t(slot)].velocity = velocity;
}

// The extents and axes go together: the bounding half size worked out from them feeds the grid,
// the height test and the neighbour radius, so it has to be renewed whenever they change.
void CrowdSimulation::SetObstacleShape(int32_t slot, int32_t shape, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                                       const Vector3f& axisZ)
{
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.halfExtents = halfExtents;
    obstacle.axisX = axisX;
    obstacle.axisY = axisY;
    obstacle.axisZ = axisZ;
    obstacle.shape = shape;
    obstacle.boundingHalfSize = shape == 1 ? CapsuleWorldExtents(halfExtents, axisY) : BoxWorldExtents(halfExtents, axisX, axisY, axisZ);
}

void CrowdSimulation::SetObstacleCapsule(int32_t slot, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                                         const Vector3f& axisZ)
{
    SetObstacleShape(slot, 1, halfExtents, axisX, axisY, axisZ);
}

void CrowdSimulation::SetObstacleBox(int32_t slot, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                                     const Vector3f& axisZ)
{
    SetObstacleShape(slot, 2, halfExtents, axisX, axisY, axisZ);
}
