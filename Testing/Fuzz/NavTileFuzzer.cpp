// Navigation tile blobs as a scene's navigation data carries them: a mode byte (bit 0: the blob
// is in the other byte order and is turned around first), then the blob. A blob that inserts is
// queried for its nearest polygon at its bounds' centre and over its whole box, searched for a
// path (and its corners) between two points of its box, given an off-mesh connection between
// them, walked by a ray and a slide between the same points, searched round the start for its
// neighbourhood and their walls, then erased; a refused one must leave the mesh empty.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"

namespace
{
class CountingCallback : public dtQueryCallback
{
public:
    void process(const dtMeshTile*, const PolyRef*, const NavPoly* const*, int count) override { total += count; }
    long total = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > size_t(INT32_MAX))
        return 0;
    static const NavAllocHooks hooks = {&std::malloc, &std::free, &std::malloc, &std::free, &std::realloc};
    SetNavAllocHooks(&hooks);
    const bool foreign = (data[0] & 1) != 0;
    const size_t blobSize = size - 1;
    // Read in place as 32-bit records: the copy is word-aligned.
    std::vector<uint32_t> storage(blobSize / 4 + 1);
    auto* blob = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(blob, data + 1, blobSize);
    if (foreign && !(dtNavMeshHeaderSwapEndian(blob, blobSize) && dtNavMeshDataSwapEndian(blob, blobSize)))
        return 0;

    dtNavMesh* mesh = createNavMesh();
    if (mesh == nullptr || mesh->setup({4.0f, 2.0f, 0.5f, 0.4f, 0.25f}) != NavStatusSucceeded)
        std::abort();
    PolyRef tile = 0;
    const NavStatus status = mesh->insertTile(blob, int32_t(blobSize), 0, 0, &tile);
    if (NavStatusIsFailure(status))
    {
        if (mesh->tileCount() != 0)
            std::abort();
        destroyNavMesh(mesh);
        return 0;
    }
    const NavTileHeader& header = *mesh->tileByRef(tile)->header;
    float center[3], extents[3];
    for (int k = 0; k < 3; ++k)
    {
        center[k] = 0.5f * (header.boundsMin[k] + header.boundsMax[k]);
        extents[k] = 0.5f * (header.boundsMax[k] - header.boundsMin[k]) + 1.0f;
    }
    float nearest[3];
    const PolyRef poly = mesh->findNearestPoly(center, extents, nearest);
    if (poly != 0 && !mesh->isValidRef(poly))
        std::abort();
    CountingCallback everything;
    mesh->collectPolysInBox(center, extents, everything);

    // A path from a quarter of the box to three quarters, through a connection between them.
    float from[3], to[3];
    for (int k = 0; k < 3; ++k)
    {
        from[k] = header.boundsMin[k] + 0.25f * (header.boundsMax[k] - header.boundsMin[k]);
        to[k] = header.boundsMin[k] + 0.75f * (header.boundsMax[k] - header.boundsMin[k]);
    }
    NavConnectionParams jump {};
    std::memcpy(jump.start, from, sizeof from);
    std::memcpy(jump.end, to, sizeof to);
    jump.costOverride = -1.0f;
    jump.direction = NavConnectionBidirectional;
    jump.flags = 0xFFFFFFFFu;
    const PolyRef connection = mesh->addConnection(jump);
    dtNavMeshQuery* query = createNavMeshQuery(mesh, 128);
    if (query == nullptr)
        std::abort();
    const dtQueryFilter filter;
    PolyRef startRef = 0, endRef = 0;
    query->findNearestPoly(from, extents, filter, &startRef, nullptr);
    query->findNearestPoly(to, extents, filter, &endRef, nullptr);
    if (!NavStatusIsFailure(query->beginPathSearch(startRef, endRef, from, to, filter)))
    {
        query->continuePathSearch(1000, nullptr);
        int count = 0;
        PolyRef path[64];
        if (!NavStatusIsFailure(query->endPathSearch(&count)) && !NavStatusIsFailure(query->copyPathResult(path, &count, 64)))
        {
            for (int i = 0; i < count; ++i)
                if (!mesh->isValidRef(path[i]))
                    std::abort();
            float corners[3 * 16];
            int cornerCount = 0;
            query->buildStraightPath(from, to, path, count, corners, nullptr, nullptr, &cornerCount, 16);
            if (cornerCount < 0 || cornerCount > 16)
                std::abort();
        }
    }
    if (startRef != 0)
    {
        NavRayHit hit {};
        PolyRef crossed[32];
        int crossedCount = 0;
        query->castRay(startRef, from, to, filter, &hit, crossed, &crossedCount, 32);
        if (crossedCount < 0 || crossedCount > 32 || !(hit.t >= 0.0f && hit.t <= 1.0f))
            std::abort();
        float reached[3];
        PolyRef visited[16];
        int visitedCount = 0;
        query->slideAlongSurface(startRef, from, to, filter, reached, visited, &visitedCount, 16);
        if (visitedCount < 0 || visitedCount > 16)
            std::abort();
        PolyRef around[16];
        int aroundCount = 0;
        query->collectLocalNeighbours(startRef, from, filter, around, nullptr, &aroundCount, 16, extents[0]);
        if (aroundCount < 0 || aroundCount > 16)
            std::abort();
        for (int i = 0; i < aroundCount; ++i)
        {
            float segments[6 * 18];
            PolyRef neighbours[18];
            int segmentCount = 0;
            if (!mesh->isValidRef(around[i]))
                std::abort();
            query->collectWallSegments(around[i], filter, segments, neighbours, &segmentCount, 18);
            if (segmentCount < 0 || segmentCount > 18)
                std::abort();
        }
    }
    destroyNavMeshQuery(query);
    for (int32_t p = 0; p < header.polyCount; ++p)
        for (const NavLink* link = mesh->firstLinkOf(tile | PolyRef(p)); link != nullptr; link = mesh->linkAt(link->next))
            if (!mesh->isValidRef(link->target))
                std::abort();
    uint8_t* back = nullptr;
    if (mesh->eraseTile(tile, &back, nullptr) != NavStatusSucceeded || back != blob || mesh->isValidRef(tile))
        std::abort();
    if (connection != 0 && (mesh->connectionByRef(connection)->startPoly != 0 || mesh->connectionByRef(connection)->endPoly != 0))
        std::abort();
    if (connection != 0 && mesh->removeConnection(connection) != NavStatusSucceeded)
        std::abort();
    destroyNavMesh(mesh);
    return 0;
}
