#pragma once
// Questions about one navigation mesh: points on polygons, the nearest polygon passing a filter,
// link portals and the A* path search run in slices. A query object serves one thread at a time;
// its node pools are allocated once, so a search allocates nothing.
#include <cstdint>

#include "Runtime/Navigation/NavMesh/dtNavMesh.h"

// Which polygons and connections a search may enter, and what each area costs per unit of length.
class dtQueryFilter
{
public:
    dtQueryFilter();
    // A polygon or connection passes when its flags share a bit with the mask.
    bool passes(uint32_t flags) const { return (flags & m_IncludeMask) != 0; }
    uint32_t includeMask() const { return m_IncludeMask; }
    void setIncludeMask(uint32_t mask) { m_IncludeMask = mask; }
    // Areas beyond the last cost like the last.
    float areaCost(uint32_t area) const;
    void setAreaCost(uint32_t area, float cost);

private:
    float m_AreaCosts[NavAreaCount];
    uint32_t m_IncludeMask = 0xFFFFFFFFu;
};

struct NavNode
{
    float pos[3];
    float cost;  // from the start
    float total; // cost + heuristic
    uint32_t state; // bits 0-29: parent node index + 1 (0: none); bit 30 open; bit 31 closed
    PolyRef ref;
};
static_assert(sizeof(NavNode) == 32);

constexpr uint32_t NavNodeParentMask = 0x3FFFFFFFu;
constexpr uint32_t NavNodeOpen = 0x40000000u;
constexpr uint32_t NavNodeClosed = 0x80000000u;
// Node indices are 16-bit, 0xFFFF marking an empty chain.
constexpr int NavNodePoolMaxNodes = 65535;

// Search nodes keyed by reference: a fixed array with hash chains of 16-bit indices.
class NavNodePool
{
public:
    // Null when an allocation fails or the sizes are out of range (bucketCount a power of two).
    static NavNodePool* create(int capacity, int bucketCount);
    static void destroy(NavNodePool* pool);

    void reset();
    NavNode* find(PolyRef ref);
    // A fresh node (cost, total and state 0) when ref has none; null when every node is in use.
    NavNode* acquire(PolyRef ref);
    NavNode* nodeAt(uint32_t index) { return index < uint32_t(m_InUse) ? &m_Nodes[index] : nullptr; }
    uint32_t indexOf(const NavNode* node) const { return uint32_t(node - m_Nodes); }
    int capacity() const { return m_Capacity; }
    int inUse() const { return m_InUse; }

private:
    uint32_t bucketOf(PolyRef ref) const;

    NavNode* m_Nodes = nullptr;
    uint16_t* m_Next = nullptr;
    uint16_t* m_Buckets = nullptr;
    int m_Capacity = 0;
    int m_BucketCount = 0;
    int m_InUse = 0;
};

// Min-heap of nodes by total.
class NavOpenList
{
public:
    static NavOpenList* create(int capacity);
    static void destroy(NavOpenList* list);

    void clear() { m_Count = 0; }
    bool empty() const { return m_Count == 0; }
    void push(NavNode* node);
    NavNode* pop();
    // After the node's total dropped.
    void modify(NavNode* node);

private:
    void siftUp(int index, NavNode* node);

    NavNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
};

// How a ray over the surface stopped. t is the fraction of the segment travelled (1: the end was
// reached); the normal (y 0) is that of the wall hit, zero when none; the cost is the travelled
// parts' area costs times the segment's length. Both references are the end polygon when the end
// was reached; at a wall, the last polygon and the neighbour that failed the filter (0: none).
struct NavRayHit
{
    float t;
    float normalX;
    float normalZ;
    float pathCost;
    PolyRef firstRef;
    PolyRef secondRef;
};

constexpr uint8_t NavStraightPathStart = 1;
constexpr uint8_t NavStraightPathEnd = 2;
constexpr uint8_t NavStraightPathConnection = 4;

class dtNavMeshQuery
{
public:
    NavStatus nearestPointInPoly(PolyRef ref, const float* pos, float* out) const;
    NavStatus surfaceHeightAt(PolyRef ref, const float* pos, float* outHeight) const;
    NavStatus nearestPointOnBoundary(PolyRef ref, const float* pos, float* out) const;
    // The nearest polygon passing the filter among those the box center +- extents meets.
    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter, PolyRef* outRef, float* outPoint) const;
    // The opening through which the link from fromRef leads to toRef.
    NavStatus linkPortal(PolyRef fromRef, PolyRef toRef, float* outLeft, float* outRight) const;

    // begin, continue while running, end, copy. Copying and a failed end clear the search.
    NavStatus beginPathSearch(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter);
    NavStatus continuePathSearch(int maxIterations, int* outIterations);
    NavStatus endPathSearch(int* outCount);
    // Ends at the last polygon of existingPath that the search reached (for a path being
    // replanned from its middle); fails when it reached none of them.
    NavStatus endPathSearchTowards(int* outCount, const PolyRef* existingPath, int existingCount);
    NavStatus copyPathResult(PolyRef* outPath, int* outCount, int maxPath);

    // The corner points of a polygon path (the funnel over its portals), with their flags
    // (NavStraightPath*) and references; outFlags and outRefs may be null.
    NavStatus buildStraightPath(const float* startPos, const float* endPos, const PolyRef* path, int pathCount, float* outPoints, uint8_t* outFlags,
        PolyRef* outRefs, int* outCount, int maxPoints) const;

    // Walks the segment over the surface in x and z from startRef, recording the polygons
    // crossed (at most maxPath; 0x10 beyond).
    NavStatus castRay(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter, NavRayHit* outHit,
        PolyRef* outPath, int* outPathCount, int maxPath) const;
    // Moves from startPos towards endPos without leaving the surface: endPos when it is reachable
    // within the circle over the segment, else the wall point nearest to it; the polygons from
    // the start to the one reached.
    NavStatus slideAlongSurface(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter, float* outPos,
        PolyRef* outVisited, int* outVisitedCount, int maxVisited);
    // The polygons round startRef whose portals lie within radius of center, breadth first,
    // leaving out those overlapping one already found (polygons stacked over each other);
    // outParents may be null.
    NavStatus collectLocalNeighbours(PolyRef startRef, const float* center, const dtQueryFilter& filter, PolyRef* outRefs,
        PolyRef* outParents, int* outCount, int maxCount, float radius);
    // The polygon's edges as segments (six floats each): walls with reference 0 and, when
    // outSegmentRefs is given, the portals with their neighbours.
    NavStatus collectWallSegments(PolyRef ref, const dtQueryFilter& filter, float* outSegments, PolyRef* outSegmentRefs, int* outCount,
        int maxSegments) const;

    const dtNavMesh& mesh() const { return *m_Mesh; }

private:
    friend dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
    friend void destroyNavMeshQuery(dtNavMeshQuery* query);
    dtNavMeshQuery() = default;
    ~dtNavMeshQuery();

    bool passes(PolyRef ref, const dtQueryFilter& filter) const { return filter.passes(m_Mesh->polyFlags(ref)); }
    float costFactor(PolyRef ref, const dtQueryFilter& filter) const;
    bool nearestConnectionPoint(PolyRef ref, const float* pos, float* out) const;
    void clearSearch();
    void relaxLinks(NavNode* current);
    // Turns the parent chain from last back to the start around; the node count.
    int reverseChainFrom(NavNode* last);
    // Resets the small pool and gives the start's node, closed.
    NavNode* beginLocalSearch(PolyRef startRef);
    NavNode* tinyParentOf(NavNode* node) { return node->state & NavNodeParentMask ? m_TinyNodes->nodeAt((node->state & NavNodeParentMask) - 1) : nullptr; }
    NavNode* parentOf(NavNode* node) { return node->state & NavNodeParentMask ? m_Nodes->nodeAt((node->state & NavNodeParentMask) - 1) : nullptr; }

    const dtNavMesh* m_Mesh = nullptr;
    NavNodePool* m_TinyNodes = nullptr; // for the local searches
    NavNodePool* m_Nodes = nullptr;
    NavOpenList* m_Open = nullptr;

    struct Search
    {
        NavStatus status = NavStatusFailed;
        NavNode* best = nullptr;
        NavNode* first = nullptr;
        float bestHeuristic = 0.0f;
        PolyRef startRef = 0;
        PolyRef endRef = 0;
        float startPos[3] = {};
        float endPos[3] = {};
        dtQueryFilter filter;
    } m_Search;
};

// maxNodes 0 builds no path-search pool; null when an allocation fails or maxNodes is out of range.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
// Null is ignored.
void destroyNavMeshQuery(dtNavMeshQuery* query);
