/*
 * Answers spatial questions on a navigation mesh: nearest polygon, surface height, polygon paths,
 * corner points of a path, ray casts, short slides, local neighbours and wall segments. A path
 * search runs in slices over a node pool and an open list held by the query: begin, continue until
 * it stops running, end once to turn the parent chain round, then copy the result, which clears
 * the search. The local searches share a second, small pool that is reset at the start of each, so
 * their nodes do not outlive the call. The remaining queries are const and work from the mesh and
 * stack buffers.
 */
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
// Marks an empty bucket or the end of a hash chain, so no node may ever have this index; the
// capacity check in NavNodePool::create guards the range.
constexpr uint16_t NoNode = 0xFFFF;
constexpr int TinyPoolNodes = 64;
// Must be a power of two, as NavNodePool::create refuses other bucket counts.
constexpr int TinyPoolBuckets = 32;
// Keeps the heuristic just below the true distance, so it never overestimates.
constexpr float HeuristicScale = 0.999f;
// Keeps the low 24 bits of a status, where details such as a full buffer travel. Masking with it
// drops the running, succeeded or failed outcome, so a fresh outcome can be combined with details
// gathered earlier.
constexpr NavStatus DetailMask = 0x00FFFFFFu;

// Returns raw memory: no constructors run and nothing is zeroed, so the caller must fill the array
// before reading it and must test for null.
template <typename T>
T* AllocateArray(int count)
{
    return static_cast<T*>(NavAlloc(sizeof(T) * size_t(count)));
}

// Smallest power of two not below value: 25 gives 32, 32 stays 32, and 1 or less gives 1.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

void Lerp(const float* a, const float* b, float t, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

float DistanceSquared(const float* a, const float* b)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return sum;
}

// Copies the corners into one packed array, three floats per vertex. The buffer must hold
// poly.vertCount vertices; callers here size it for NavMaxPolyVertices.
int PolyVertices(const dtMeshTile& tile, const NavPoly& poly, float* out)
{
    for (int v = 0; v < poly.vertCount; ++v)
        std::memcpy(&out[3 * v], &tile.verts[3 * size_t(poly.verts[v])], 3 * sizeof(float));
    return poly.vertCount;
}

// The point of the polygon's outline nearest to pos in x and z, when pos lies outside; false
// (out untouched) when inside.
bool NearestOutlinePoint(const dtMeshTile& tile, const NavPoly& poly, const float* pos, float* out)
{
    float verts[3 * NavMaxPolyVertices];
    float distances[NavMaxPolyVertices];
    float params[NavMaxPolyVertices];
    const int count = PolyVertices(tile, poly, verts);
    if (pointInPolyWithEdgeDistances(pos, verts, count, distances, params))
        return false;
    // Entry i of distances and params is read as belonging to the edge that ends at vertex i. With
    // 4 vertices and the smallest distance at entry 0, the edge runs from vertex (0 + 4 - 1) % 4 =
    // 3 to vertex 0. On a tie the lower entry wins.
    int nearest = 0;
    for (int i = 1; i < count; ++i)
        if (distances[i] < distances[nearest])
            nearest = i;
    const int previous = (nearest + count - 1) % count;
    Lerp(&verts[3 * previous], &verts[3 * nearest], params[nearest], out);
    return true;
}

// The opening of a polygon's link: its edge, or the part of it a border link covers.
void PolygonPortal(const dtMeshTile& tile, const NavPoly& poly, const NavLink& link, float* outLeft, float* outRight)
{
    const float* left = &tile.verts[3 * size_t(poly.verts[link.edge])];
    const float* right = &tile.verts[3 * size_t(poly.verts[(link.edge + 1) % poly.vertCount])];
    // Links inside a tile and border links that span the whole edge take the two vertices as they
    // are, which avoids rounding and keeps the opening identical to the polygon's own corners.
    if (link.side == NavLinkInsideTile || (link.portalMin == 0 && link.portalMax == 255))
    {
        std::memcpy(outLeft, left, 3 * sizeof(float));
        std::memcpy(outRight, right, 3 * sizeof(float));
        return;
    }
    // A border link's range is stored in steps of 1/255 of the edge, from its first vertex to its
    // second. A range of 51 to 204 gives the part from 0.2 to 0.8 of the edge.
    float from[3], to[3];
    Lerp(left, right, std::max(float(link.portalMin) / 255.0f, 0.0f), from);
    Lerp(left, right, std::min(float(link.portalMax) / 255.0f, 1.0f), to);
    std::memcpy(outLeft, from, sizeof from);
    std::memcpy(outRight, to, sizeof to);
}

// Receives batches of polygons from the mesh's box query and keeps the one whose surface point is
// nearest to the centre, over as many batches as arrive. It holds references and a pointer to the
// caller's centre, so it must not outlive the call that made it. A ref() of 0 means no polygon
// qualified, and point() is then still zero.
class FilteredNearestQuery : public dtQueryCallback
{
public:
    FilteredNearestQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }
    void process(const dtMeshTile* tile, const PolyRef* refs, const NavPoly* const* polys, int count) override
    {
        (void)tile;
        for (int i = 0; i < count; ++i)
        {
            float point[3];
            // The filter goes first because it is a cheap flag test, while the nearest point needs
            // the outline and the detail triangles.
            if (!m_Filter.passes(polys[i]->flags) || NavStatusIsFailure(m_Query.nearestPointInPoly(refs[i], m_Center, point)))
                continue;
            const float distance = DistanceSquared(point, m_Center);
            // The strict comparison keeps the first polygon found when two are equally far. The
            // distance is three-dimensional, so of two floors above each other the one closer in
            // height wins.
            if (distance < m_Best)
            {
                m_Best = distance;
                m_Ref = refs[i];
                std::memcpy(m_Point, point, sizeof m_Point);
            }
        }
    }
    PolyRef ref() const { return m_Ref; }
    const float* point() const { return m_Point; }

private:
    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    const float* m_Center;
    float m_Best = FLT_MAX;
    PolyRef m_Ref = 0;
    float m_Point[3] = {};
};
} // namespace

dtQueryFilter::dtQueryFilter()
{
    std::fill(std::begin(m_AreaCosts), std::end(m_AreaCosts), 1.0f);
}

// An area past the table is charged at the last entry's cost rather than read out of bounds.
// setAreaCost ignores such an area instead, so it cannot alter that last entry by accident.
float dtQueryFilter::areaCost(uint32_t area) const
{
    return m_AreaCosts[std::min(area, uint32_t(NavAreaCount - 1))];
}

void dtQueryFilter::setAreaCost(uint32_t area, float cost)
{
    if (area < uint32_t(NavAreaCount))
        m_AreaCosts[area] = cost;
}

// Builds a pool of fixed size with its hash table, or returns null with nothing left allocated.
// Nodes are addressed by 16-bit index, hence the upper limit on capacity. The bucket count must be
// a power of two because bucketOf masks the hash instead of dividing.
NavNodePool* NavNodePool::create(int capacity, int bucketCount)
{
    if (capacity <= 0 || capacity > NavNodePoolMaxNodes || bucketCount <= 0 || (bucketCount & (bucketCount - 1)) != 0)
        return nullptr;
    void* block = NavAlloc(sizeof(NavNodePool));
    if (block == nullptr)
        return nullptr;
    auto* pool = new (block) NavNodePool();
    pool->m_Nodes = AllocateArray<NavNode>(capacity);
    pool->m_Next = AllocateArray<uint16_t>(capacity);
    pool->m_Buckets = AllocateArray<uint16_t>(bucketCount);
    pool->m_Capacity = capacity;
    pool->m_BucketCount = bucketCount;
    if (pool->m_Nodes == nullptr || pool->m_Next == nullptr || pool->m_Buckets == nullptr)
    {
        // The three arrays are stored in the pool before this test, so destroy can release
        // whichever of them were obtained.
        destroy(pool);
        return nullptr;
    }
    std::memset(pool->m_Nodes, 0, sizeof(NavNode) * size_t(capacity));
    pool->reset();
    return pool;
}

void NavNodePool::destroy(NavNodePool* pool)
{
    if (pool == nullptr)
        return;
    NavFree(pool->m_Nodes);
    NavFree(pool->m_Next);
    NavFree(pool->m_Buckets);
    pool->~NavNodePool();
    NavFree(pool);
}

// Empties the pool by clearing the buckets alone; nodes and chain entries keep their old contents
// and are rewritten as acquire hands them out. Pointers from before a reset still point into the
// array but may soon stand for another polygon.
void NavNodePool::reset()
{
    std::fill(m_Buckets, m_Buckets + m_BucketCount, NoNode);
    m_InUse = 0;
}

// Mixes the bits of the reference so that references differing in a few bits spread over the
// buckets. The final mask keeps the result below the bucket count: with 32 buckets it takes the
// low 5 bits.
uint32_t NavNodePool::bucketOf(PolyRef ref) const
{
    uint64_t h = ~ref + (ref << 18);
    h ^= h >> 31;
    h *= 21;
    h ^= h >> 11;
    h *= 65;
    h ^= h >> 22;
    return uint32_t(h & uint64_t(m_BucketCount - 1));
}

NavNode* NavNodePool::find(PolyRef ref)
{
    for (uint16_t i = m_Buckets[bucketOf(ref)]; i != NoNode; i = m_Next[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    return nullptr;
}

// Returns the node of this reference, creating it on first use, so a polygon has at most one node
// between resets. Null means the pool is full and the reference is new. A state of 0 tells the
// caller that the node is fresh; its pos is not cleared and must be written before it is read.
NavNode* NavNodePool::acquire(PolyRef ref)
{
    if (NavNode* node = find(ref))
        return node;
    if (m_InUse >= m_Capacity)
        return nullptr;
    const auto index = uint16_t(m_InUse++);
    NavNode& node = m_Nodes[index];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.state = 0;
    node.ref = ref;
    const uint32_t bucket = bucketOf(ref);
    // The new node goes to the head of its bucket's chain, so its link to the old head must be
    // stored before the bucket is overwritten.
    m_Next[index] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
    return &node;
}

// Creates a binary min-heap of node pointers ordered by total. The nodes belong to the pool; the
// list owns just its array of pointers.
NavOpenList* NavOpenList::create(int capacity)
{
    void* block = NavAlloc(sizeof(NavOpenList));
    if (block == nullptr)
        return nullptr;
    auto* list = new (block) NavOpenList();
    list->m_Heap = AllocateArray<NavNode*>(capacity + 1);
    list->m_Capacity = capacity;
    if (list->m_Heap == nullptr)
    {
        destroy(list);
        return nullptr;
    }
    return list;
}

void NavOpenList::destroy(NavOpenList* list)
{
    if (list == nullptr)
        return;
    NavFree(list->m_Heap);
    list->~NavOpenList();
    NavFree(list);
}

// Treats index as a hole and moves larger parents down into it until node fits, then writes node
// once. Whatever was in m_Heap[index] is overwritten, so the caller must already hold it. A parent
// with an equal total stays above.
void NavOpenList::siftUp(int index, NavNode* node)
{
    while (index > 0)
    {
        const int parent = (index - 1) / 2;
        if (!(node->total < m_Heap[parent]->total))
            break;
        m_Heap[index] = m_Heap[parent];
        index = parent;
    }
    m_Heap[index] = node;
}

void NavOpenList::push(NavNode* node)
{
    // Every node of the pool fits, and a node is in the heap at most once.
    if (m_Count >= m_Capacity)
        return;
    siftUp(m_Count++, node);
}

// Removes and returns the node with the smallest total. The heap must not be empty;
// continuePathSearch tests that first. With totals 1, 3, 2, 7, 4, 5 the 1 is taken, 2 moves up
// into the root, and the last node, 5, fills the hole left by 2, giving 2, 3, 5, 7, 4.
NavNode* NavOpenList::pop()
{
    NavNode* top = m_Heap[0];
    NavNode* last = m_Heap[--m_Count];
    int hole = 0;
    // The hole goes down to a leaf along the smaller children; the last node rises from there.
    for (int child = 1; child < m_Count; child = 2 * hole + 1)
    {
        if (child + 1 < m_Count && m_Heap[child + 1]->total < m_Heap[child]->total)
            ++child;
        m_Heap[hole] = m_Heap[child];
        hole = child;
    }
    // When the removed node was the sole one, last is that same node and must not be put back.
    if (m_Count > 0)
        siftUp(hole, last);
    return top;
}

// Restores the order after a node's total went down. It sifts upwards and never downwards, so a
// raised total would break the heap; relaxLinks calls it just after lowering the total. The node
// is found by a linear scan, and one that is not in the heap is ignored.
void NavOpenList::modify(NavNode* node)
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Heap[i] == node)
        {
            siftUp(i, node);
            return;
        }
}

// The mesh is borrowed, not owned, and must outlive the query. With maxNodes 0 the query is built
// without the large pool and the open list: beginPathSearch then refuses every search, while the
// other queries still work.
dtNavMeshQuery* createNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes < 0 || maxNodes > NavNodePoolMaxNodes)
        return nullptr;
    void* block = NavAlloc(sizeof(dtNavMeshQuery));
    if (block == nullptr)
        return nullptr;
    auto* query = new (block) dtNavMeshQuery();
    query->m_Mesh = mesh;
    query->m_TinyNodes = NavNodePool::create(TinyPoolNodes, TinyPoolBuckets);
    bool built = query->m_TinyNodes != nullptr;
    if (built && maxNodes > 0)
    {
        // Aims at about four nodes per bucket, rounded up to a power of two: 100 nodes give 25 and
        // so 32 buckets. The lower bound of 1 covers pools of fewer than four nodes. The open list
        // gets the same capacity as the pool, so every node can be open at once.
        query->m_Nodes = NavNodePool::create(maxNodes, NextPowerOfTwo(std::max(1, maxNodes / 4)));
        query->m_Open = NavOpenList::create(maxNodes);
        built = query->m_Nodes != nullptr && query->m_Open != nullptr;
    }
    if (!built)
    {
        destroyNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

// The memory came from NavAlloc with placement new, so the destructor is run by hand, which frees
// the pools and the list, and the block is released after it. A plain delete would not match that
// allocation.
void destroyNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    NavFree(query);
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    NavNodePool::destroy(m_TinyNodes);
    NavNodePool::destroy(m_Nodes);
    NavOpenList::destroy(m_Open);
}

// Cost per unit of distance within a polygon or connection. A connection's own override takes
// precedence, and the value -1 means it has none; otherwise the filter's cost for the area
// applies.
float dtNavMeshQuery::costFactor(PolyRef ref, const dtQueryFilter& filter) const
{
    if (const NavConnection* connection = m_Mesh->connectionByRef(ref); connection != nullptr && connection->costOverride != -1.0f)
        return connection->costOverride;
    return filter.areaCost(m_Mesh->polyArea(ref));
}

// Picks the nearer of the connection's two ends, not a point along its span. At equal distance the
// end point is chosen.
bool dtNavMeshQuery::nearestConnectionPoint(PolyRef ref, const float* pos, float* out) const
{
    const NavConnection* connection = m_Mesh->connectionByRef(ref);
    if (connection == nullptr)
        return false;
    const bool start = DistanceSquared(pos, connection->startOnMesh) < DistanceSquared(pos, connection->endOnMesh);
    std::memcpy(out, start ? connection->startOnMesh : connection->endOnMesh, 3 * sizeof(float));
    return true;
}

// Clamps pos to the polygon's outline in x and z, then takes the height from the detail surface.
// out is written at the very end and only on success, so it may be the same array as pos.
NavStatus dtNavMeshQuery::nearestPointInPoly(PolyRef ref, const float* pos, float* out) const
{
    if (IsConnectionRef(ref))
        return nearestConnectionPoint(ref, pos, out) ? NavStatusSucceeded : NavStatusFailed;
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusIsFailure(m_Mesh->tileAndPolyByRef(ref, &tile, &poly)))
        return NavStatusFailed | NavStatusBadParam;
    float point[3];
    if (!NearestOutlinePoint(*tile, *poly, pos, point))
        std::memcpy(point, pos, sizeof point);
    float height = 0.0f;
    surfaceHeightAt(ref, point, &height);
    point[1] = height;
    std::memcpy(out, point, sizeof point);
    return NavStatusSucceeded;
}

// Height of the surface under pos. A polygon is searched triangle by triangle for one that
// contains pos in x and z; failing that, the height comes from the closest point on any triangle
// edge, so a valid polygon reports success even for a position beside it.
NavStatus dtNavMeshQuery::surfaceHeightAt(PolyRef ref, const float* pos, float* outHeight) const
{
    if (IsConnectionRef(ref))
    {
        const NavConnection* connection = m_Mesh->connectionByRef(ref);
        if (connection == nullptr)
            return NavStatusFailed | NavStatusBadParam;
        const float d0 = distance3D(pos, connection->startOnMesh);
        const float d1 = distance3D(pos, connection->endOnMesh);
        // Blends the two end heights by relative distance: 1 unit from the start and 3 from the
        // end gives t = 0.25. The test avoids dividing zero by zero when both ends coincide with
        // pos.
        const float t = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
        *outHeight = connection->startOnMesh[1] + t * (connection->endOnMesh[1] - connection->startOnMesh[1]);
        return NavStatusSucceeded;
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusIsFailure(m_Mesh->tileAndPolyByRef(ref, &tile, &poly)))
        return NavStatusFailed | NavStatusBadParam;
    // Detail ranges are parallel to the tile's polygons, so the polygon index inside the reference
    // selects the range.
    const NavDetailRange& range = tile->detailRanges[PolyRefIndex(ref)];
    for (uint32_t t = 0; t < range.triCount; ++t)
    {
        const float* corners[3];
        DetailTriangleCorners(*tile, *poly, range, tile->detailTris[range.triBase + t], corners);
        if (heightInTriangle(pos, corners[0], corners[1], corners[2], outHeight))
            return NavStatusSucceeded;
    }
    // Outside every triangle (rounding at an edge, or a point off the polygon): the nearest edge.
    float best = FLT_MAX;
    float height = FLT_MAX;
    for (uint32_t t = 0; t < range.triCount; ++t)
    {
        const float* corners[3];
        DetailTriangleCorners(*tile, *poly, range, tile->detailTris[range.triBase + t], corners);
        for (int e = 0; e < 3; ++e)
        {
            const float* a = corners[e];
            const float* b = corners[(e + 1) % 3];
            float along = 0.0f;
            // Distance is measured in x and z alone, as the height of pos must not influence which
            // edge is chosen. along is then the position on that edge, from which the height is
            // interpolated.
            const float distance = pointSegmentDistanceSquared2D(pos, a, b, &along);
            if (distance < best)
            {
                best = distance;
                height = a[1] + (b[1] - a[1]) * along;
            }
        }
    }
    *outHeight = height;
    return NavStatusSucceeded;
}

// Unlike nearestPointInPoly, this does not consult the detail surface: a position inside the
// outline comes back unchanged, height included, and one outside gets the height of the polygon's
// edge. That makes it the cheaper choice for heuristics and path ends.
NavStatus dtNavMeshQuery::nearestPointOnBoundary(PolyRef ref, const float* pos, float* out) const
{
    if (IsConnectionRef(ref))
        return nearestConnectionPoint(ref, pos, out) ? NavStatusSucceeded : NavStatusFailed | NavStatusBadParam;
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusIsFailure(m_Mesh->tileAndPolyByRef(ref, &tile, &poly)))
        return NavStatusFailed | NavStatusBadParam;
    if (!NearestOutlinePoint(*tile, *poly, pos, out))
        std::memcpy(out, pos, 3 * sizeof(float));
    return NavStatusSucceeded;
}

NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter, PolyRef* outRef, float* outPoint) const
{
    FilteredNearestQuery nearest(*this, filter, center);
    const NavStatus status = m_Mesh->collectPolysInBox(center, extents, nearest);
    // A reference of 0 reports that no polygon passed the filter with a usable point. outPoint is
    // left untouched in that case, so callers must look at the reference before they use the
    // point.
    if (outRef != nullptr)
        *outRef = nearest.ref();
    if (outPoint != nullptr && nearest.ref() != 0)
        std::memcpy(outPoint, nearest.point(), 3 * sizeof(float));
    return status;
}

// Finds the opening through which one step of a path passes. Between polygons it is the shared
// part of the edge, left and right as seen by the link of fromRef. With a connection on either
// side both outputs are the same point, a portal of zero width that callers must cope with. The
// outputs are untouched on failure.
NavStatus dtNavMeshQuery::linkPortal(PolyRef fromRef, PolyRef toRef, float* outLeft, float* outRight) const
{
    if (IsConnectionRef(fromRef) || IsConnectionRef(toRef))
    {
        const NavConnection* connection = m_Mesh->connectionByRef(IsConnectionRef(fromRef) ? fromRef : toRef);
        for (const NavLink* link = m_Mesh->firstLinkOf(fromRef); link != nullptr && connection != nullptr; link = m_Mesh->linkAt(link->next))
        {
            if (link->target != toRef)
                continue;
            const float* point = link->edge == 0 ? connection->startOnMesh : connection->endOnMesh;
            std::memcpy(outLeft, point, 3 * sizeof(float));
            std::memcpy(outRight, point, 3 * sizeof(float));
            return NavStatusSucceeded;
        }
        return NavStatusFailed;
    }
    const dtMeshTile* fromTile = nullptr;
    const NavPoly* fromPoly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const NavPoly* toPoly = nullptr;
    // Both references go through the checked lookup, since a path may be held by the caller while
    // tiles are removed from the mesh.
    if (NavStatusIsFailure(m_Mesh->tileAndPolyByRef(fromRef, &fromTile, &fromPoly)) || NavStatusIsFailure(m_Mesh->tileAndPolyByRef(toRef, &toTile, &toPoly)))
        return NavStatusFailed | NavStatusBadParam;
    for (const NavLink* link = m_Mesh->firstLinkOf(fromRef); link != nullptr; link = m_Mesh->linkAt(link->next))
    {
        if (link->target != toRef)
            continue;
        PolygonPortal(*fromTile, *fromPoly, *link, outLeft, outRight);
        return NavStatusSucceeded;
    }
    return NavStatusFailed | NavStatusBadParam;
}

void dtNavMeshQuery::clearSearch()
{
    m_Search = Search {};
}

// Starts a search and discards any earlier one. The positions and the filter are copied, so the
// caller's may change between slices. A start equal to the end succeeds at once without touching
// the pool, which is why the later stages test for that case before they use any node.
NavStatus dtNavMeshQuery::beginPathSearch(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter& filter)
{
    clearSearch();
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    std::memcpy(m_Search.startPos, startPos, sizeof m_Search.startPos);
    std::memcpy(m_Search.endPos, endPos, sizeof m_Search.endPos);
    m_Search.filter = filter;
    if (m_Nodes == nullptr || startRef == 0 || endRef == 0 || !m_Mesh->isValidRef(startRef) || !m_Mesh->isValidRef(endRef))
        return NavStatusFailed | NavStatusBadParam;
    if (!passes(startRef, filter))
        return NavStatusFailed;
    if (startRef == endRef)
    {
        m_Search.status = NavStatusSucceeded;
        return NavStatusSucceeded;
    }
    // Pool and open list must be emptied together: nodes left in the list would point to slots
    // that the pool is about to reuse.
    m_Nodes->reset();
    m_Open->clear();
    float nearest[3];
    if (NavStatusIsFailure(nearestPointInPoly(startRef, endPos, nearest)))
        return NavStatusFailed;
    // The pool was just reset and has room for at least one node, so this cannot return null.
    NavNode* start = m_Nodes->acquire(startRef);
    std::memcpy(start->pos, startPos, sizeof start->pos);
    start->cost = 0.0f;
    start->total = HeuristicScale * distance3D(endPos, nearest);
    start->state = NavNodeOpen;
    m_Open->push(start);
    // The start is the best node until a closer one turns up, so a search that gets nowhere still
    // yields a path of one polygon.
    m_Search.best = start;
    m_Search.bestHeuristic = start->total;
    m_Search.status = NavStatusRunning;
    return NavStatusRunning;
}

// Expands up to maxIterations nodes, lowest total first, and returns with the status still running
// when the budget ends before the search does. Calling it after the search has finished or failed
// does nothing but return the stored status. outIterations may be null.
NavStatus dtNavMeshQuery::continuePathSearch(int maxIterations, int* outIterations)
{
    int iterations = 0;
    if (outIterations != nullptr)
        *outIterations = 0;
    if ((m_Search.status & NavStatusRunning) == 0)
        return m_Search.status;
    // The mesh may have changed since the last slice, so both ends are checked on each call.
    if (!m_Mesh->isValidRef(m_Search.startRef) || !m_Mesh->isValidRef(m_Search.endRef))
    {
        m_Search.status = NavStatusFailed;
        return NavStatusFailed;
    }
    while (iterations < maxIterations && !m_Open->empty())
    {
        NavNode* current = m_Open->pop();
        current->state = (current->state & ~NavNodeOpen) | NavNodeClosed;
        ++iterations;
        if (outIterations != nullptr)
            *outIterations = iterations;
        // The end is recognised when it is popped, not when it is first reached, as a cheaper way
        // to it may still be waiting in the open list.
        if (current->ref == m_Search.endRef)
        {
            m_Search.best = current;
            m_Search.status = NavStatusSucceeded | (m_Search.status & DetailMask);
            return m_Search.status;
        }
        const NavNode* parent = parentOf(current);
        // Tiles may have been removed between slices, and relaxLinks reads the polygon without
        // checks, so a stale node ends the search here.
        if (!m_Mesh->isValidRef(current->ref) || (parent != nullptr && !m_Mesh->isValidRef(parent->ref)))
        {
            m_Search.status = NavStatusFailed;
            return NavStatusFailed;
        }
        relaxLinks(current);
    }
    // No nodes left means everything reachable was expanded without meeting the end. That still
    // counts as success; endPathSearch marks the result as partial because the best node is not
    // the end.
    if (m_Open->empty())
        m_Search.status = NavStatusSucceeded | (m_Search.status & DetailMask);
    return m_Search.status;
}

// Tries each neighbour of current and records current as its parent where this route is cheaper. A
// node's position is fixed when it is first reached and lies on the portal crossed then; later,
// cheaper routes change its cost and parent but not its position.
void dtNavMeshQuery::relaxLinks(NavNode* current)
{
    const PolyRef currentRef = current->ref;
    const NavNode* parent = parentOf(current);
    const PolyRef parentRef = parent != nullptr ? parent->ref : 0;
    const float currentFactor = costFactor(currentRef, m_Search.filter);
    const dtMeshTile* currentTile = nullptr;
    const NavPoly* currentPoly = nullptr;
    m_Mesh->tileAndPolyByRefUnchecked(currentRef, &currentTile, &currentPoly);
    for (const NavLink* link = m_Mesh->firstLinkOf(currentRef); link != nullptr; link = m_Mesh->linkAt(link->next))
    {
        const PolyRef target = link->target;
        // Stepping straight back to the parent cannot shorten a route, so that link is skipped
        // early.
        if (target == 0 || target == parentRef)
            continue;
        // Links only ever name live polygons and connections (erasing removes them), so a
        // polygon target is read without the lookup's checks.
        const dtMeshTile* targetTile = nullptr;
        const NavPoly* targetPoly = nullptr;
        m_Mesh->tileAndPolyByRefUnchecked(target, &targetTile, &targetPoly);
        if (targetPoly != nullptr ? !m_Search.filter.passes(targetPoly->flags) : !passes(target, m_Search.filter))
            continue;
        NavNode* node = m_Nodes->acquire(target);
        if (node == nullptr)
        {
            // With the pool full, new polygons are skipped but known nodes are still improved. The
            // flag stays in the status and reaches the caller as a detail of the result.
            m_Search.status |= NavStatusNodesExhausted;
            continue;
        }
        if ((node->state & (NavNodeOpen | NavNodeClosed)) == 0)
        {
            float left[3], right[3];
            // Between two polygons the link at hand is the portal's; a connection's end point
            // comes from its own record.
            if (currentPoly != nullptr && targetPoly != nullptr)
                PolygonPortal(*currentTile, *currentPoly, *link, left, right);
            else if (NavStatusIsFailure(linkPortal(currentRef, target, left, right)))
                continue;
            // The threshold is squared, so portals narrower than 0.01 units, and the zero-width
            // ones of connections, use their left point directly.
            if (DistanceSquared(left, right) > 0.0001f)
            {
                float along = 0.0f;
                pointSegmentDistanceSquared(current->pos, left, right, &along);
                // The crossing is the portal point nearest to the current position, kept 5 percent
                // away from either end so that it does not sit on a corner. A nearest point at 0.0
                // therefore becomes 0.05, and one at 0.5 stays.
                Lerp(left, right, std::min(std::max(along, 0.05f), 0.95f), node->pos);
            }
            else
                std::memcpy(node->pos, left, sizeof node->pos);
        }
        // The stretch between the two positions lies in the current polygon, so the current factor
        // applies, not the target's. With a cost of 5 so far, a distance of 4 and a factor of 2,
        // the neighbour costs 13.
        float cost = current->cost + distance3D(current->pos, node->pos) * currentFactor;
        const bool isEnd = target == m_Search.endRef;
        // The end polygon also pays for the last leg from its portal to the end position. Its
        // heuristic can then be 0, and two ways into it are compared by their full cost.
        if (isEnd)
            cost += distance3D(node->pos, m_Search.endPos) * (targetPoly != nullptr ? m_Search.filter.areaCost(targetPoly->area) : costFactor(target, m_Search.filter));
        const bool seen = (node->state & (NavNodeOpen | NavNodeClosed)) != 0;
        // A node met here before got the same heuristic then (it depends on its polygon and the
        // end only) and was weighed against the best one: a cost no lower cannot lower its total,
        // so the heuristic is not worked out again. The start's came from another measure.
        if (seen && cost >= node->cost && target != m_Search.startRef)
            continue;
        float heuristic = 0.0f;
        if (!isEnd)
        {
            float boundary[3];
            if (targetPoly != nullptr)
            {
                if (!NearestOutlinePoint(*targetTile, *targetPoly, m_Search.endPos, boundary))
                    std::memcpy(boundary, m_Search.endPos, sizeof boundary);
            }
            else if (NavStatusIsFailure(nearestPointOnBoundary(target, m_Search.endPos, boundary)))
                continue;
            heuristic = HeuristicScale * distance3D(m_Search.endPos, boundary);
        }
        // Remembers the node closest to the end, whatever it cost to reach, as the target of a
        // partial path.
        if (heuristic < m_Search.bestHeuristic)
        {
            m_Search.bestHeuristic = heuristic;
            m_Search.best = node;
        }
        if (seen && cost + heuristic >= node->total)
            continue;
        const bool open = (node->state & NavNodeOpen) != 0;
        node->ref = target;
        node->cost = cost;
        node->total = cost + heuristic;
        // The state packs the parent's index plus one beside the flags, with 0 meaning no parent.
        // Assigning it afresh also drops the closed flag, so a closed node reached more cheaply is
        // opened again below.
        node->state = (m_Nodes->indexOf(current) + 1) | (open ? NavNodeOpen : 0u);
        if (open)
            m_Open->modify(node);
        else
        {
            node->state |= NavNodeOpen;
            m_Open->push(node);
        }
    }
}

// Turns the chain round and reports its length, so the caller can size a buffer for
// copyPathResult. A search that is still running may be ended as well and gives the path to its
// best node so far. Call it once, after the last continuePathSearch: from then on the parent
// fields point forwards.
NavStatus dtNavMeshQuery::endPathSearch(int* outCount)
{
    if (NavStatusIsFailure(m_Search.status))
    {
        clearSearch();
        return NavStatusFailed;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *outCount = 1;
        return NavStatusSucceeded | (m_Search.status & DetailMask);
    }
    if (m_Search.best->ref != m_Search.endRef)
        m_Search.status |= NavStatusPartial;
    *outCount = reverseChainFrom(m_Search.best);
    return NavStatusSucceeded | (m_Search.status & DetailMask);
}

// Ends the search at the last polygon of an earlier path that this search has a node for, rather
// than at the node closest to the end. Scanning from the back prefers the polygon furthest along
// that path. It takes the place of endPathSearch and is likewise followed by copyPathResult.
NavStatus dtNavMeshQuery::endPathSearchTowards(int* outCount, const PolyRef* existingPath, int existingCount)
{
    if (existingPath == nullptr || existingCount <= 0)
        return NavStatusFailed;
    if (NavStatusIsFailure(m_Search.status))
    {
        clearSearch();
        return NavStatusFailed;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *outCount = 1;
        return NavStatusSucceeded | (m_Search.status & DetailMask);
    }
    for (int i = existingCount - 1; i >= 0; --i)
        if (NavNode* node = m_Nodes->find(existingPath[i]))
        {
            *outCount = reverseChainFrom(node);
            return NavStatusSucceeded | (m_Search.status & DetailMask);
        }
    return NavStatusFailed;
}

// Reverses the parent links in place, as in a linked list, so no extra memory is needed. For nodes
// A, B, C at indices 0, 1, 2 with last = C, the fields become 2 for A, 3 for B and 0 for C; first
// is A and the count is 3. The other state bits are kept.
int dtNavMeshQuery::reverseChainFrom(NavNode* last)
{
    NavNode* previous = nullptr;
    NavNode* node = last;
    int count = 0;
    while (node != nullptr)
    {
        // The old parent must be read before the field is overwritten on the next lines, or the
        // rest of the chain would be lost.
        NavNode* next = parentOf(node);
        const uint32_t link = previous != nullptr ? m_Nodes->indexOf(previous) + 1 : 0;
        node->state = (node->state & ~NavNodeParentMask) | link;
        previous = node;
        node = next;
        ++count;
    }
    m_Search.first = previous;
    return count;
}

// Writes the polygons from start to last and then clears the search, so the result can be fetched
// once. One of the two ending calls must come first, because it sets the first node of the chain.
NavStatus dtNavMeshQuery::copyPathResult(PolyRef* outPath, int* outCount, int maxPath)
{
    *outCount = 0;
    if (NavStatusIsFailure(m_Search.status))
    {
        clearSearch();
        return NavStatusFailed;
    }
    // Saved before clearSearch wipes the status, so that a partial path or an exhausted pool is
    // still reported.
    NavStatus details = m_Search.status & DetailMask;
    int count = 0;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (maxPath > 0)
            outPath[count++] = m_Search.startRef;
        else
            details |= NavStatusBufferFull;
    }
    else
    {
        if (m_Search.first == nullptr)
        {
            clearSearch();
            return NavStatusFailed;
        }
        // After the turn-around each node's parent field names the next node of the path.
        // A path of exactly maxPath entries reports a full buffer too.
        for (NavNode* node = m_Search.first; node != nullptr && count < maxPath; node = parentOf(node))
            outPath[count++] = node->ref;
        if (count >= maxPath)
            details |= NavStatusBufferFull;
    }
    clearSearch();
    *outCount = count;
    return NavStatusSucceeded | details;
}

namespace
{
// Twice the signed area in x and z; the sign tells on which side of the line from a through b the
// point c lies. With a at the origin, b at x 0, z 1 and c at x 1, z 1 the result is 1, and
// mirroring c to x -1 gives -1.
float TriangleArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// Points closer than 1/16384 of a unit count as one; the comparison is made on squares to avoid a
// root.
bool SamePoint(const float* a, const float* b)
{
    return DistanceSquared(a, b) < 1.0f / (16384.0f * 16384.0f);
}

// The points written so far, with room for maxPoints.
struct StraightPathWriter
{
    float* points;
    uint8_t* flags;
    PolyRef* refs;
    int maxPoints;
    int count = 0;

    bool full() const { return count >= maxPoints; }
    // Writes a point unless it equals the last one, which then only takes the new flag and reference.
    void add(const float* point, uint8_t flag, PolyRef ref)
    {
        // Tested before the room check, so the last point can still take a new flag when the
        // buffer is full.
        if (count > 0 && SamePoint(&points[3 * (count - 1)], point))
        {
            set(count - 1, flag, ref);
            return;
        }
        // A point without room is dropped silently; callers detect it through full() and report a
        // full buffer.
        if (full())
            return;
        std::memcpy(&points[3 * count], point, 3 * sizeof(float));
        set(count++, flag, ref);
    }
    void set(int index, uint8_t flag, PolyRef ref)
    {
        if (flags != nullptr)
            flags[index] = flag;
        if (refs != nullptr)
            refs[index] = ref;
    }
};
} // namespace

// Pulls a string through the portals of a polygon path with the funnel method. The apex is the
// last fixed corner, and left and right bound what can be seen from it. Portals narrow the two
// sides until one crosses the other; the crossed side's point then becomes a corner and the new
// apex. outPoints must have room for at least one point, while outFlags and outRefs may be null.
NavStatus dtNavMeshQuery::buildStraightPath(const float* startPos, const float* endPos, const PolyRef* path, int pathCount, float* outPoints,
    uint8_t* outFlags, PolyRef* outRefs, int* outCount, int maxPoints) const
{
    *outCount = 0;
    if (path == nullptr || pathCount <= 0 || path[0] == 0)
        return NavStatusFailed | NavStatusBadParam;
    StraightPathWriter writer {outPoints, outFlags, outRefs, maxPoints};
    // The start is written even without room for it.
    std::memcpy(outPoints, startPos, 3 * sizeof(float));
    writer.set(0, NavStraightPathStart, path[0]);
    writer.count = 1;

    float apex[3], left[3], right[3];
    std::memcpy(apex, startPos, sizeof apex);
    std::memcpy(left, startPos, sizeof left);
    std::memcpy(right, startPos, sizeof right);
    // The indices remember which portal each side's point came from, so the scan can resume there
    // once that point becomes the apex.
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    PolyRef leftRef = path[0], rightRef = path[0];
    float end[3];
    std::memcpy(end, endPos, sizeof end);

    for (int i = 0; i < pathCount; ++i)
    {
        float newLeft[3], newRight[3];
        // Stays 0 for the last step, whose portal is the end position itself. moveApex recognises
        // a corner with reference 0 as the end of the path.
        PolyRef portalRef = 0;
        if (i + 1 < pathCount)
        {
            portalRef = path[i + 1];
            if (NavStatusIsFailure(linkPortal(path[i], path[i + 1], newLeft, newRight)))
            {
                // The path broke off: end at the boundary of the last polygon that still holds.
                if (NavStatusIsFailure(nearestPointOnBoundary(path[i], endPos, end)))
                    return NavStatusFailed | NavStatusBadParam;
                writer.add(end, 0, path[i]);
                *outCount = writer.count;
                return NavStatusSucceeded | NavStatusPartial | (writer.full() ? NavStatusBufferFull : 0u);
            }
            if (i == 0)
            {
                float along = 0.0f;
                // A start lying on the first portal would make a funnel with no usable direction,
                // so that portal is passed over. If it leads into a connection, its entry must
                // still appear among the points and is written here.
                if (pointSegmentDistanceSquared2D(apex, newLeft, newRight, &along) < 0.001f * 0.001f)
                {
                    if (IsConnectionRef(path[1]))
                        writer.add(newLeft, NavStraightPathConnection, path[1]);
                    continue;
                }
            }
        }
        else
        {
            std::memcpy(newLeft, end, sizeof newLeft);
            std::memcpy(newRight, end, sizeof newRight);
        }

        // A new apex: the corner that the funnel's other side crossed.
        uint8_t lastFlag = 0;
        const auto moveApex = [&](const float* corner, PolyRef cornerRef, int cornerIndex) {
            std::memcpy(apex, corner, sizeof apex);
            const uint8_t flag = cornerRef == 0 ? NavStraightPathEnd : (IsConnectionRef(cornerRef) ? NavStraightPathConnection : 0);
            writer.add(apex, flag, cornerRef);
            std::memcpy(left, apex, sizeof left);
            std::memcpy(right, apex, sizeof right);
            leftRef = rightRef = cornerRef;
            apexIndex = leftIndex = rightIndex = cornerIndex;
            return flag;
        };

        // One side of the funnel: a new point that narrows it (sign 1 for the right, -1 for the
        // left) replaces the side's point, unless it crosses the other side, whose point then
        // becomes the apex. True when the apex moved.
        bool apexMoved = false;
        const auto narrow = [&](float sign, float* side, PolyRef& sideRef, int& sideIndex, const float* newSide, const float* other,
                                 PolyRef otherRef, int otherIndex) {
            // A new point outside the current side would widen the funnel, so the side keeps its
            // old point, the tighter bound.
            if (sign * TriangleArea2D(apex, side, newSide) > 0.0f)
                return false;
            // A side still at the apex has no direction yet and accepts the new point at once;
            // otherwise the point must not have passed the other side.
            if (SamePoint(apex, side) || sign * TriangleArea2D(apex, other, newSide) > 0.0f)
            {
                std::memcpy(side, newSide, 3 * sizeof(float));
                sideRef = portalRef;
                sideIndex = i;
                return false;
            }
            float corner[3];
            std::memcpy(corner, other, sizeof corner);
            lastFlag = moveApex(corner, otherRef, otherIndex);
            apexMoved = true;
            return true;
        };
        // When the right side moved the apex, the funnel has collapsed to a point and the left
        // point of this portal must not be tested against it.
        if (!narrow(1.0f, right, rightRef, rightIndex, newRight, left, leftRef, leftIndex))
            narrow(-1.0f, left, leftRef, leftIndex, newLeft, right, rightRef, rightIndex);
        if (apexMoved)
        {
            *outCount = writer.count;
            if (writer.full())
                return NavStatusSucceeded | NavStatusBufferFull;
            if (lastFlag == NavStraightPathEnd)
                return NavStatusSucceeded;
            // Portals after the new apex were measured from the old one, so the scan goes back to
            // the apex's portal; the loop's increment continues with the one after it.
            i = apexIndex;
        }
    }
    // Removes a last point that already equals the end, so the end is written anew with the
    // caller's exact position and the end flag, not as a duplicate.
    if (writer.count > 0 && SamePoint(&outPoints[3 * (writer.count - 1)], endPos))
        --writer.count;
    writer.add(endPos, NavStraightPathEnd, 0);
    *outCount = writer.count;
    return NavStatusSucceeded | (writer.full() ? NavStatusBufferFull : 0u);
}

namespace
{
// Local searches keep their frontier in a fixed queue.
constexpr int LocalQueueSize = 48;
// A ray crosses a polygon a step; crossings that gain nothing happen only at shared vertices.
constexpr int MaxRaySteps = 65536;
constexpr int MaxStalledRaySteps = 32;
constexpr int NeighboursPerEdge = 4;

// The link of the polygon that a ray leaving through edge at parameter t (of start to end)
// passes: inside the tile any link on the edge; across a border only where the crossing point
// lies within the link's portal.
PolyRef RayExitTarget(const dtNavMesh& mesh, PolyRef ref, const float* verts, int count, int edge, const float* startPos,
    const float* endPos, float t)
{
    for (const NavLink* link = mesh.firstLinkOf(ref); link != nullptr; link = mesh.linkAt(link->next))
    {
        if (IsConnectionRef(link->target) || link->edge != edge)
            continue;
        if (link->side == NavLinkInsideTile || (link->portalMin == 0 && link->portalMax == 255))
            return link->target;
        // Coordinate that varies along the border: z for sides 0 and 4, x for sides 2 and 6. Links
        // with another side value are passed over.
        int axis;
        if (link->side == 0 || link->side == 4)
            axis = 2;
        else if (link->side == 2 || link->side == 6)
            axis = 0;
        else
            continue;
        const float* left = &verts[3 * edge];
        const float* right = &verts[3 * ((edge + 1) % count)];
        float low = left[axis] + (right[axis] - left[axis]) * (float(link->portalMin) / 255.0f);
        float high = left[axis] + (right[axis] - left[axis]) * (float(link->portalMax) / 255.0f);
        // An edge may run against its axis. From z = 10 to z = 0 a range of 51 to 204 gives 8 and
        // 2, which are swapped so that the test below sees 2 to 8.
        if (low > high)
            std::swap(low, high);
        const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * t;
        if (crossing >= low && crossing <= high)
            return link->target;
    }
    return 0;
}
} // namespace

// Walks from polygon to polygon along the segment in x and z, leaving each through the edge where
// the segment exits it, until it ends inside a polygon or meets an edge it may not cross.
// Connections are never followed, and the start cannot be one. t is the fraction of the segment
// covered, and reaches 1 when the end lies in the last polygon.
NavStatus dtNavMeshQuery::castRay(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
    NavRayHit* outHit, PolyRef* outPath, int* outPathCount, int maxPath) const
{
    *outHit = NavRayHit {};
    *outPathCount = 0;
    if (IsConnectionRef(startRef) || !m_Mesh->isValidRef(startRef))
        return NavStatusFailed | NavStatusBadParam;

    NavStatus status = NavStatusSucceeded;
    PolyRef current = startRef;
    PolyRef previous = startRef;
    float travelled = 0.0f;
    float cost = 0.0f;
    int count = 0;
    int steps = 0;
    int stalled = 0;
    for (;;)
    {
        // Polygons linked in a loop that the ray crosses without getting further (damaged data)
        // would hold it for ever: it stops as at a wall and reports the data as bad.
        if (++steps > MaxRaySteps || stalled > MaxStalledRaySteps)
        {
            outHit->t = travelled;
            outHit->firstRef = current;
            status = NavStatusFailed | NavStatusBadParam;
            break;
        }
        const dtMeshTile* tile = nullptr;
        const NavPoly* poly = nullptr;
        m_Mesh->tileAndPolyByRefUnchecked(current, &tile, &poly);
        float verts[3 * NavMaxPolyVertices];
        const int vertCount = PolyVertices(*tile, *poly, verts);
        float tMin = 0.0f, tMax = 0.0f;
        int edgeMin = -1, edgeMax = -1;
        if (!clipSegmentByPoly2D(startPos, endPos, verts, vertCount, &tMin, &tMax, &edgeMin, &edgeMax) && edgeMax != -1)
        {
            outHit->t = travelled;
            outHit->firstRef = previous;
            outHit->secondRef = current;
            break;
        }
        // Sums fractions of the ray weighted by area cost; the length is multiplied in at the end.
        // A quarter at cost 1 and the rest at cost 2 make 1.75, so a ray 10 units long costs 17.5.
        if (tMax > travelled)
            cost += (tMax - travelled) * filter.areaCost(poly->area);
        // A full path buffer is noted but does not stop the ray, so the hit and the cost stay
        // complete.
        if (count < maxPath)
            outPath[count++] = current;
        else
            status |= NavStatusBufferFull;
        if (edgeMax == -1)
        {
            outHit->t = 1.0f;
            outHit->firstRef = current;
            outHit->secondRef = current;
            break;
        }
        stalled = tMax > travelled ? 0 : stalled + 1;
        // Never goes back, so the reported fraction does not shrink when a polygon's exit lies
        // slightly before the previous one through rounding.
        travelled = std::max(travelled, tMax);

        const PolyRef next = RayExitTarget(*m_Mesh, current, verts, vertCount, edgeMax, startPos, endPos, tMax);
        if (next != 0 && passes(next, filter))
        {
            previous = current;
            current = next;
            continue;
        }
        // A wall: its normal faces back along the ray.
        const float* a = &verts[3 * edgeMax];
        const float* b = &verts[3 * ((edgeMax + 1) % vertCount)];
        const float dx = b[0] - a[0];
        const float dz = b[2] - a[2];
        const float length = std::sqrt(dx * dx + dz * dz);
        // An edge of zero length has no direction; the normal then keeps the value set by the
        // reset of outHit.
        if (length > 0.0f)
        {
            outHit->normalX = dz / length;
            outHit->normalZ = -dx / length;
        }
        outHit->t = travelled;
        outHit->firstRef = current;
        // Tells the two kinds of stop apart: 0 when nothing lies beyond the edge, otherwise the
        // polygon that the filter refused.
        outHit->secondRef = next;
        break;
    }
    outHit->pathCost = cost * distance3D(startPos, endPos);
    *outPathCount = count;
    return status;
}

// Prepares the small pool for one breadth-first search, with the start already closed and without
// a parent. Here closed means queued at some time, so a polygon enters a queue once. Because the
// pool is shared, one local search must be finished before another begins.
NavNode* dtNavMeshQuery::beginLocalSearch(PolyRef startRef)
{
    m_TinyNodes->reset();
    NavNode* start = m_TinyNodes->acquire(startRef);
    start->state = NavNodeClosed;
    return start;
}

// Moves from startPos towards endPos without leaving ground the filter allows. If the search
// reaches the polygon containing endPos, that position is the result; otherwise it is the closest
// point found on a wall. The height comes from endPos or the wall's edge, not from the detail
// surface. outVisited lists the polygons from the start to the one reached.
NavStatus dtNavMeshQuery::slideAlongSurface(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter& filter,
    float* outPos, PolyRef* outVisited, int* outVisitedCount, int maxVisited)
{
    *outVisitedCount = 0;
    if (!m_Mesh->isValidRef(startRef))
        return NavStatusFailed | NavStatusBadParam;
    if (!passes(startRef, filter))
        return NavStatusFailed;

    NavNode* queue[LocalQueueSize];
    int head = 0;
    int tail = 1;
    queue[0] = beginLocalSearch(startRef);

    float bestPos[3];
    // The start position is the answer when neither a wall nor the end's polygon is found; the
    // visited count is then 0.
    std::memcpy(bestPos, startPos, sizeof bestPos);
    float bestDistance = FLT_MAX;
    NavNode* bestNode = nullptr;
    float center[3];
    Lerp(startPos, endPos, 0.5f, center);
    // Limits the search to edges touching the circle around the move's midpoint. A move from x = 0
    // to x = 4 searches around x = 2 with radius 2.001; the small addition keeps the radius above
    // zero for a move of no length.
    const float radius = 0.5f * distance3D(startPos, endPos) + 0.001f;
    const float radiusSquared = radius * radius;

    while (head < tail)
    {
        NavNode* current = queue[head++];
        float verts[3 * NavMaxPolyVertices];
        PolyRef neighbours[NavMaxPolyVertices * NeighboursPerEdge];
        const int count = m_Mesh->polyVertsAndNeighbours(current->ref, verts, neighbours, NeighboursPerEdge);
        if (count == 0)
            continue;
        if (pointInConvexPoly2D(endPos, verts, count))
        {
            bestNode = current;
            std::memcpy(bestPos, endPos, sizeof bestPos);
            break;
        }
        // j trails i by one, so edge j runs from vertex j to vertex i, and the closing edge is
        // handled first.
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            const float* a = &verts[3 * j];
            const float* b = &verts[3 * i];
            // An edge is a wall only when no neighbour passes the filter: a neighbour already
            // visited or away from the segment is still open ground.
            bool open = false;
            for (int k = 0; k < NeighboursPerEdge; ++k)
            {
                const PolyRef neighbour = neighbours[j * NeighboursPerEdge + k];
                if (neighbour == 0 || !passes(neighbour, filter))
                    continue;
                open = true;
                NavNode* node = m_TinyNodes->acquire(neighbour);
                if (node == nullptr || (node->state & NavNodeClosed) != 0)
                    continue;
                float along = 0.0f;
                if (pointSegmentDistanceSquared2D(center, a, b, &along) > radiusSquared || tail >= LocalQueueSize)
                    continue;
                node->state = NavNodeClosed | (m_TinyNodes->indexOf(current) + 1);
                queue[tail++] = node;
            }
            if (open)
                continue;
            float along = 0.0f;
            const float distance = pointSegmentDistanceSquared2D(endPos, a, b, &along);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                Lerp(a, b, along, bestPos);
                bestNode = current;
            }
        }
    }

    NavStatus status = NavStatusSucceeded;
    if (bestNode != nullptr)
    {
        // The chain runs from the node reached back to the start; written from the start on.
        int length = 0;
        for (NavNode* node = bestNode; node != nullptr; node = tinyParentOf(node))
            ++length;
        if (length > maxVisited)
            status |= NavStatusBufferFull;
        int index = length;
        // Walks backwards and fills from the end, dropping what does not fit. With 5 polygons and
        // room for 3, indices 4 and 3 are skipped and 2, 1, 0 written, so the polygons nearest the
        // start are kept.
        for (NavNode* node = bestNode; node != nullptr; node = tinyParentOf(node))
            if (--index < maxVisited)
                outVisited[index] = node->ref;
        *outVisitedCount = std::min(length, maxVisited);
    }
    std::memcpy(outPos, bestPos, sizeof bestPos);
    return status;
}

// Gathers polygons connected to the start whose shared portal comes within radius of center,
// breadth first, without overlaps from other floors. The start is listed first with parent 0 and
// is not tested against the filter. outParents may be null.
NavStatus dtNavMeshQuery::collectLocalNeighbours(PolyRef startRef, const float* center, const dtQueryFilter& filter, PolyRef* outRefs,
    PolyRef* outParents, int* outCount, int maxCount, float radius)
{
    *outCount = 0;
    if (!m_Mesh->isValidRef(startRef))
        return NavStatusFailed | NavStatusBadParam;

    NavNode* queue[LocalQueueSize];
    int head = 0;
    int tail = 1;
    queue[0] = beginLocalSearch(startRef);

    NavStatus status = NavStatusSucceeded;
    int count = 0;
    if (maxCount >= 1)
    {
        outRefs[count] = startRef;
        if (outParents != nullptr)
            outParents[count] = 0;
        ++count;
    }
    else
        status |= NavStatusBufferFull;

    const float radiusSquared = radius * radius;
    while (head < tail)
    {
        NavNode* current = queue[head++];
        for (const NavLink* link = m_Mesh->firstLinkOf(current->ref); link != nullptr; link = m_Mesh->linkAt(link->next))
        {
            const PolyRef target = link->target;
            if (target == 0 || IsConnectionRef(target))
                continue;
            NavNode* node = m_TinyNodes->acquire(target);
            if (node == nullptr || (node->state & NavNodeClosed) != 0 || !passes(target, filter))
                continue;
            float left[3], right[3];
            if (NavStatusIsFailure(linkPortal(current->ref, target, left, right)))
                continue;
            float along = 0.0f;
            if (pointSegmentDistanceSquared2D(center, left, right, &along) > radiusSquared)
                continue;
            // Closed before the overlap test, so a polygon rejected there is not examined again
            // from another neighbour.
            node->state = NavNodeClosed | (m_TinyNodes->indexOf(current) + 1);

            // A polygon lying over or under one already found (and not joined to the current
            // one) belongs to another floor.
            const dtMeshTile* tile = nullptr;
            const NavPoly* poly = nullptr;
            m_Mesh->tileAndPolyByRefUnchecked(target, &tile, &poly);
            float verts[3 * NavMaxPolyVertices];
            const int vertCount = PolyVertices(*tile, *poly, verts);
            bool overlaps = false;
            for (int k = 0; k < count && !overlaps; ++k)
            {
                bool joined = false;
                // Polygons linked to the current one are exempt from the overlap test, since
                // neighbours that meet at an edge or corner could otherwise be taken for
                // overlapping.
                for (const NavLink* back = m_Mesh->firstLinkOf(current->ref); back != nullptr && !joined; back = m_Mesh->linkAt(back->next))
                    joined = back->target == outRefs[k];
                if (joined)
                    continue;
                const dtMeshTile* otherTile = nullptr;
                const NavPoly* otherPoly = nullptr;
                m_Mesh->tileAndPolyByRefUnchecked(outRefs[k], &otherTile, &otherPoly);
                float otherVerts[3 * NavMaxPolyVertices];
                const int otherCount = PolyVertices(*otherTile, *otherPoly, otherVerts);
                overlaps = convexPolysOverlap2D(verts, vertCount, otherVerts, otherCount);
            }
            if (overlaps)
                continue;
            // The search continues when the output is full; further polygons are then expanded but
            // not listed, and the status says so.
            if (count < maxCount)
            {
                outRefs[count] = target;
                if (outParents != nullptr)
                    outParents[count] = current->ref;
                ++count;
            }
            else
                status |= NavStatusBufferFull;
            if (tail < LocalQueueSize)
                queue[tail++] = node;
        }
    }
    *outCount = count;
    return status;
}

namespace
{
// A stretch of an edge in steps of 1/255. Signed 16-bit limits are needed because the end markers
// use -1 and 256, outside the byte range of the portals. A ref of 0 marks such an end.
struct SegmentInterval
{
    PolyRef ref;
    int16_t tmin;
    int16_t tmax;
};

// Portals of one edge, and the edge's two ends.
constexpr int MaxPortalIntervals = 16;
// Two slots stay reserved for the end markers, which must fit even when the portals have used up
// their share.
constexpr int MaxIntervals = MaxPortalIntervals + 2;

// Sorted by position along the edge: before the first interval starting at or after its end.
void InsertInterval(SegmentInterval* intervals, int* count, int capacity, int16_t tmin, int16_t tmax, PolyRef ref)
{
    if (*count >= capacity)
        return;
    int at = 0;
    while (at < *count && intervals[at].tmin < tmax)
        ++at;
    for (int k = *count; k > at; --k)
        intervals[k] = intervals[k - 1];
    intervals[at] = {ref, tmin, tmax};
    ++*count;
}
} // namespace

// Lists the polygon's edges as segments of six floats, start then end. Without outSegmentRefs,
// openings are left out and walls remain; with it, openings are written too, carrying the polygon
// behind them, and walls carry 0.
NavStatus dtNavMeshQuery::collectWallSegments(PolyRef ref, const dtQueryFilter& filter, float* outSegments, PolyRef* outSegmentRefs,
    int* outCount, int maxSegments) const
{
    *outCount = 0;
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (IsConnectionRef(ref) || NavStatusIsFailure(m_Mesh->tileAndPolyByRef(ref, &tile, &poly)))
        return NavStatusFailed | NavStatusBadParam;

    NavStatus status = NavStatusSucceeded;
    int count = 0;
    // Writes the part of an edge between two fractions of its length. Past maxSegments it only
    // sets the full flag, so the count never exceeds the buffer.
    auto write = [&](const float* a, const float* b, float from, float to, PolyRef segmentRef) {
        if (count >= maxSegments)
        {
            status |= NavStatusBufferFull;
            return;
        }
        Lerp(a, b, from, &outSegments[6 * count]);
        Lerp(a, b, to, &outSegments[6 * count + 3]);
        if (outSegmentRefs != nullptr)
            outSegmentRefs[count] = segmentRef;
        ++count;
    };

    const int vertCount = poly->vertCount;
    for (int i = 0, j = vertCount - 1; i < vertCount; j = i++)
    {
        const float* a = &tile->verts[3 * size_t(poly->verts[j])];
        const float* b = &tile->verts[3 * size_t(poly->verts[i])];
        const uint16_t code = poly->neighbours[j];
        if (!IsPortalNeighbour(code))
        {
            PolyRef neighbour = 0;
            // Neighbour codes inside a tile are one above the polygon index: code 5 names polygon
            // 4. The salt and tile are taken from ref, as both polygons live in the same tile.
            if (code != NavNeighbourWall)
                neighbour = EncodePolyRef(PolyRefSalt(ref), PolyRefTileIndex(ref), uint32_t(code - 1));
            if (outSegmentRefs == nullptr && neighbour != 0)
            {
                if (passes(neighbour, filter))
                    continue;
                neighbour = 0;
            }
            write(a, b, 0.0f, 1.0f, neighbour);
            continue;
        }

        SegmentInterval intervals[MaxIntervals];
        int intervalCount = 0;
        for (const NavLink* link = m_Mesh->firstLinkOf(ref); link != nullptr; link = m_Mesh->linkAt(link->next))
        {
            if (link->edge != j || IsConnectionRef(link->target) || !m_Mesh->isValidRef(link->target) || !passes(link->target, filter))
                continue;
            InsertInterval(intervals, &intervalCount, MaxPortalIntervals, int16_t(link->portalMin), int16_t(link->portalMax), link->target);
        }
        // The two ends of the edge, so the walls before the first and after the last portal show.
        InsertInterval(intervals, &intervalCount, MaxIntervals, -1, 0, 0);
        InsertInterval(intervals, &intervalCount, MaxIntervals, 255, 256, 0);
        // Walks neighbouring pairs in order and fills each gap with a wall. Portals 0 to 100 and
        // 150 to 255 leave one gap, written as the stretch from 100/255 to 150/255; the markers
        // touch the portals at 0 and 255 and add nothing. With no portals, the gap from 0 to 255
        // makes the whole edge a wall.
        for (int k = 1; k < intervalCount; ++k)
        {
            const SegmentInterval& before = intervals[k - 1];
            const SegmentInterval& interval = intervals[k];
            if (outSegmentRefs != nullptr && interval.ref != 0)
                write(a, b, float(interval.tmin) / 255.0f, float(interval.tmax) / 255.0f, interval.ref);
            if (before.tmax != interval.tmin)
                write(a, b, float(before.tmax) / 255.0f, float(interval.tmin) / 255.0f, 0);
        }
    }
    *outCount = count;
    return status;
}
