#pragma once
// The crowd: every navigation agent of the scene follows its corridor over the mesh, steers along
// its corners, keeps apart from the others, avoids obstacles and walls, and crosses off-mesh
// connections. Update runs on the main thread; its per-agent passes run as parallel jobs over
// disjoint batches of the active agents, each batch with its own query, and the main thread
// waits for each pass. Between passes serial steps see the joined results. No lock: a pass
// writes only its own batch's agents and reads what no job of the same pass writes (other agents'
// positions and velocities come from a snapshot taken before the pass).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Crowd/ObstacleAvoidance.h"
#include "Runtime/Navigation/Crowd/PathCorridor.h"
#include "Runtime/Navigation/Crowd/PathRequestQueue.h"
#include "Runtime/Navigation/Crowd/ProximityGrid.h"
#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"

enum CrowdUpdateFlags : uint8_t
{
    kCrowdObstacleAvoidance = 1,
    kCrowdAutoTraverseOffMeshLink = 2,
    kCrowdAutoBraking = 4,
    kCrowdAutoRepath = 8,
};

enum class CrowdAgentState : uint8_t
{
    Idle = 0,
    Walking = 1,
    OnOffMeshLink = 2,
    AtOffMeshLinkEntry = 3,
};

enum class PathRequestState : uint8_t
{
    None = 0,
    Queued = 1,
    Searching = 2,
};

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t walkableMask = 0xFFFFFFFFu;
    // Larger is more important.
    uint8_t priority = 50;
    uint8_t updateFlags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMeshLink | kCrowdAutoBraking | kCrowdAutoRepath;
    // 0 switches avoidance off; 1-4 pick a row of the avoidance table.
    uint8_t avoidanceQuality = 3;
};

// Up to 8 walls near an agent, nearest first.
class LocalBoundary
{
public:
    static constexpr int kMaxSegments = 8;
    struct Segment
    {
        float s[6];
        float distanceSquared;
    };

    LocalBoundary() { Reset(); }
    void Reset();
    bool IsEmpty() const { return m_Center[0] == 3.4028235e38f; }
    const float* Center() const { return m_Center; }
    int Count() const { return m_Count; }
    const Segment& At(int index) const { return m_Segments[index]; }
    // Collects the walls round the first polygon within range of the position.
    void Rebuild(PolyRef first, const float* position, float range, dtNavMeshQuery& query, const dtQueryFilter& filter);

private:
    void Insert(const float* segment, float distanceSquared);

    float m_Center[3];
    Segment m_Segments[kMaxSegments];
    int m_Count = 0;
};

struct CrowdNeighbour
{
    // Into this frame's active agents, or active agent count + index into the active obstacles.
    int32_t index;
    float timeToContact;
};

struct OffMeshTraversal
{
    Vector3f startPosition;
    Vector3f connectionStart;
    Vector3f connectionEnd;
    PolyRef connection = 0;
    float elapsed = 0.0f;
    float duration = 0.0f;
};

struct CrowdAgent
{
    PathCorridor corridor;
    LocalBoundary boundary;
    CrowdAgentParams params;
    CrowdNeighbour neighbours[8];
    // In a free slot: the next free slot.
    int32_t neighbourCount = 0;
    CorridorCorners corners;
    Vector3f position;
    Vector3f displacement;
    Vector3f desiredVelocity;
    Vector3f velocity;
    Vector3f newVelocity;
    Vector3f previousPosition;
    Vector3f measuredVelocity;
    float remainingDistance = -1.0f;
    float topologyTimer = 0.0f;
    float desiredSpeed = 0.0f;
    Vector3f requestedTarget;
    Vector3f requestTarget;
    PolyRef targetPolygon = 0;
    PathRequestState requestState = PathRequestState::None;
    CrowdAgentState state = CrowdAgentState::Idle;
    uint8_t flags = 0;
};

// Agent flag bits.
constexpr uint8_t kAgentActive = 1;
constexpr uint8_t kAgentBraking = 2;
constexpr uint8_t kAgentWaiting = 4;
constexpr uint8_t kAgentHasTarget = 16;
constexpr uint8_t kAgentReplan = 32;

struct CrowdObstacle
{
    Vector3f center;
    Vector3f velocity;
    Vector3f halfExtents;
    Vector3f boundingHalfSize;
    Vector3f axisX, axisY, axisZ;
    // 0 free slot, 1 capsule, 2 box.
    int32_t shape = 0;
    int32_t nextFree = -1;
};

class CrowdSimulation
{
public:
    static constexpr int kAvoidanceRows = 5;
    static constexpr int kBatchQueries = 16;

    CrowdSimulation();
    ~CrowdSimulation();
    CrowdSimulation(const CrowdSimulation&) = delete;
    CrowdSimulation& operator=(const CrowdSimulation&) = delete;

    bool Init(int capacity);
    // heightQuery may be null.
    bool InitNavigation(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, int nodeBudget, float walkableRadiusTimesTen);
    void SetAvoidanceParams(int row, const ObstacleAvoidanceParams& params);
    const ObstacleAvoidanceParams& GetAvoidanceParams(int row) const { return m_AvoidanceRows[row]; }
    void SetAvoidanceHorizon(float seconds) { m_Horizon = seconds; }
    void SetPathSearchBudget(int iterations) { m_SearchBudget = iterations; }

    bool AddAgent(const Vector3f& position, const CrowdAgentParams& params, int32_t* outSlot);
    void RemoveAgent(int32_t* slot);
    void UpdateAgentParameters(int32_t slot, const CrowdAgentParams& params);
    void SetAgentAreaCosts(int32_t slot, const float* costs, int count);
    void WarpAgent(int32_t slot, const Vector3f& position);
    bool RequestMoveTarget(int32_t slot, const Vector3f& position);
    const CrowdAgent& Agent(int32_t slot) const { return m_Agents[size_t(slot)]; }
    OffMeshTraversal& Traversal(int32_t slot) { return m_Traversals[size_t(slot)]; }

    void CompleteOffMeshLink(int32_t slot, bool placeAtEnd);
    bool IsOffMeshLinkInUse(PolyRef connection) const;
    void MarkOffMeshLinkInUse(PolyRef connection);

    bool AddObstacle(int32_t* outSlot);
    void RemoveObstacle(int32_t* slot);
    void SetObstacleMotion(int32_t slot, const Vector3f& center, const Vector3f& velocity);
    void SetObstacleCapsule(int32_t slot, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);
    void SetObstacleBox(int32_t slot, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);

    void Update(float dt);

    // 1 without workers or under 50 active agents, else min(4 (workers + 1), 16, agents / 50).
    static int GetCrowdBatchCount(int activeAgents, uint32_t workers);
    // Of the last update: its batches and the job passes it scheduled.
    int LastBatchCount() const { return m_BatchCount; }
    int LastScheduledPasses() const { return m_ScheduledPasses; }
    int LastActiveAgentCount() const { return int(m_ActiveAgents.size()); }
    int LastActiveObstacleCount() const { return int(m_ActiveObstacles.size()); }
    const ProximityGrid& Grid() const { return m_Grid; }

    // The pass bodies for active agent a of a batch, and the batch's share of the active list
    // (public for the job entry points).
    void CheckPathValidity(int a, int batch);
    void UpdateNeighbours(int a, int batch);
    void Steer(int a, int batch);
    void AvoidAndIntegrate(int a, int batch);
    void MoveCorridors(int a, int batch);
    void EstimateVelocities(int a, int batch);
    void BatchRange(int batch, int* begin, int* end) const;

private:
    // shape 1 capsule, 2 box.
    void SetObstacleShape(int32_t slot, int32_t shape, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                          const Vector3f& axisZ);
    bool GrowAgents();
    bool GrowObstacles();
    bool ResizeGrid();
    void QueuePathRequest(int32_t slot, PolyRef targetPolygon, const Vector3f& target);
    void UpdatePathRequests();
    void RemoveWaiting(int index);
    void UpdateTopologyOptimization(float dt);
    void UpdateProximityGrid();
    void ResolveCollisions();
    void EnterOffMeshLinks();
    void TraverseOffMeshLinks();
    void RunPass(void (*body)(void*, unsigned));
    void TakeSnapshot();
    void FailRepair(CrowdAgent& agent, PolyRef start, const float* startPos);
    void SteerAgent(int32_t slot, dtNavMeshQuery& query);
    void FillAvoidance(int activeIndex, ObstacleAvoidanceQuery& query) const;

    std::vector<CrowdAgent> m_Agents;
    std::vector<dtQueryFilter> m_Filters;
    std::vector<OffMeshTraversal> m_Traversals;
    int32_t m_FreeAgent = 0;
    dtQueryFilter m_DefaultFilter;
    PathRequestQueue m_Requests;
    dynamic_array<PolyRef> m_ResultBuffer;
    ObstacleAvoidanceParams m_AvoidanceRows[kAvoidanceRows];
    ProximityGrid m_Grid;
    // Sorted; rebuilt every frame in place.
    dynamic_array<PolyRef> m_LinksInUse;
    // Room for the paths a repair or a served request puts together: one per batch, and one for
    // the serial steps. They grow and never shrink, so a steady frame allocates nothing.
    dynamic_array<PolyRef> m_BatchPaths[kBatchQueries];
    dynamic_array<PolyRef> m_SerialPath;
    std::vector<int32_t> m_ActiveAgents;
    std::vector<int32_t> m_ActiveObstacles;
    std::vector<CrowdObstacle> m_Obstacles;
    int32_t m_FreeObstacle = 0;
    // Positions and velocities of the active agents, read by passes that other batches write.
    std::vector<Vector3f> m_SnapshotPositions;
    std::vector<Vector3f> m_SnapshotVelocities;
    float m_QueryExtents[3] = {};
    float m_Horizon = 2.0f;
    int m_SearchBudget = 100;
    const dtNavMesh* m_Mesh = nullptr;
    const HeightMeshQuery* m_HeightQuery = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    dtNavMeshQuery* m_BatchQueries[kBatchQueries] = {};
    int m_BatchCount = 0;
    int m_ScheduledPasses = 0;
    float m_Dt = 0.0f;
};
