// The mesh's nearest-polygon lookup beside a scan of every polygon, and its sliced path search
// with the straight path after it beside a plain A* (std::priority_queue) over the same polygon graph with the same node
// positions, costs and heuristic. Both sides run on the engine's allocator.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <queue>
#include <random>
#include <vector>

#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/dtNavMesh.h"
#include "Runtime/Navigation/NavMesh/dtNavMeshQuery.h"
#include "Testing/PlainAllocator.h"

namespace
{
// The grid is 16 x 16 = 256 tiles, 16 x 8 = 128 units a side. ScanForNearest walks tile
// coordinates 0 to 15 by this same constant and reads each tile without a null check, so the mesh
// must have a tile at every one of them.
constexpr int TilesPerSide = 16;
constexpr int CellsPerTile = 8;
// Also the number of points TiledMesh makes. ScanQueries must not exceed it, as the scan reads its
// points from the front of the same array.
constexpr int NearestQueries = 100000;
// The scan visits every polygon for every query; it runs a slice of the queries per iteration
// and both sides are compared per query.
constexpr int ScanQueries = 200;

struct TiledMesh
{
    // insertTile receives raw pointers into these blobs, so they are held here: the destructor's
    // body destroys the mesh before the members are released.
    std::vector<std::vector<uint8_t>> blobs;
    dtNavMesh* mesh = nullptr;
    std::vector<float> points;

    TiledMesh()
    {
        mesh = createNavMesh();
        mesh->setup({float(CellsPerTile), 2.0f, 0.5f, 0.4f, 1.0f});
        blobs = WriteTiledGrid(TilesPerSide, CellsPerTile, [](int, int) { return false; });
        for (std::vector<uint8_t>& blob : blobs)
            mesh->insertTile(blob.data(), int32_t(blob.size()), 0, 0, nullptr);
        // With a fixed seed, repeated runs of one build ask about the same points, x and z each
        // between 0 and 128.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> along(0.0f, float(TilesPerSide * CellsPerTile));
        for (int i = 0; i < NearestQueries; ++i)
        {
            points.push_back(along(random));
            points.push_back(0.3f);
            points.push_back(along(random));
        }
    }
    ~TiledMesh() { destroyNavMesh(mesh); }
};

const TiledMesh& SharedTiledMesh()
{
    // Built at the first call, which both benchmarks make before their timed loop, so neither
    // measures the building of the mesh.
    static const TiledMesh tiled;
    return tiled;
}

// Half sizes: the box reaches this far to both sides of the centre. A centre at x = 10 takes in x
// from 9.5 to 10.5. The mesh lookup and the scan must use the same values to be comparable.
const float QueryExtents[3] = {0.5f, 1.0f, 0.5f};

void BM_NearestPolyOnSixteenBySixteenTiles(benchmark::State& state)
{
    const TiledMesh& tiled = SharedTiledMesh();
    for (auto _ : state)
        for (int i = 0; i < NearestQueries; ++i)
            benchmark::DoNotOptimize(tiled.mesh->findNearestPoly(&tiled.points[3 * size_t(i)], QueryExtents, nullptr));
    // Items are queries, so the reported rate is per query and can be set beside the scan's,
    // although one iteration here runs 100000 queries and one there 200.
    state.SetItemsProcessed(state.iterations() * NearestQueries);
}
BENCHMARK(BM_NearestPolyOnSixteenBySixteenTiles)->Unit(benchmark::kMillisecond);

// Every polygon of every tile: its box against the query box, then its detail triangles.
PolyRef ScanForNearest(const dtNavMesh& mesh, const float* center)
{
    // Holds a squared distance. It stays at FLT_MAX, and the returned reference at 0, when no
    // polygon's box meets the query box.
    float best = FLT_MAX;
    PolyRef bestRef = 0;
    for (int y = 0; y < TilesPerSide; ++y)
        for (int x = 0; x < TilesPerSide; ++x)
        {
            const dtMeshTile* tile = mesh.tileAt(0, x, y);
            // The tile's reference serves as the base of its polygons' references: or-ing in a
            // polygon's index gives that polygon's own, so it is fetched once per tile.
            const PolyRef base = mesh.tileRefOf(tile);
            for (int32_t p = 0; p < tile->header->polyCount; ++p)
            {
                const NavPoly& poly = tile->polys[p];
                bool overlaps = true;
                // The loop ends at the first axis on which the boxes are apart. Touching counts as
                // overlap: with a centre at x = 10, a polygon that starts at exactly 10.5 is still
                // measured.
                for (int k = 0; k < 3 && overlaps; ++k)
                {
                    float low = FLT_MAX, high = -FLT_MAX;
                    for (int v = 0; v < poly.vertCount; ++v)
                    {
                        low = std::fmin(low, tile->verts[3 * poly.verts[v] + k]);
                        high = std::fmax(high, tile->verts[3 * poly.verts[v] + k]);
                    }
                    overlaps = low <= center[k] + QueryExtents[k] && high >= center[k] - QueryExtents[k];
                }
                // The box only picks candidates. A polygon that passes is measured whole, so its
                // closest point may lie outside the query box.
                if (!overlaps)
                    continue;
                const NavDetailRange& range = tile->detailRanges[p];
                for (uint32_t t = 0; t < range.triCount; ++t)
                {
                    const float* corners[3];
                    DetailTriangleCorners(*tile, poly, range, tile->detailTris[range.triBase + t], corners);
                    float point[3];
                    closestPointOnTriangle(center, corners[0], corners[1], corners[2], point);
                    // Squared distances order the triangles just as true ones would, which saves a
                    // root for each triangle.
                    const float distance = (point[0] - center[0]) * (point[0] - center[0]) + (point[1] - center[1]) * (point[1] - center[1])
                        + (point[2] - center[2]) * (point[2] - center[2]);
                    // The strict comparison keeps the first polygon found when two are equally
                    // near, as on a shared edge.
                    if (distance < best)
                    {
                        best = distance;
                        bestRef = base | PolyRef(p);
                    }
                }
            }
        }
    return bestRef;
}

void BM_NearestPolyScanPeer(benchmark::State& state)
{
    const TiledMesh& tiled = SharedTiledMesh();
    for (auto _ : state)
        for (int i = 0; i < ScanQueries; ++i)
            benchmark::DoNotOptimize(ScanForNearest(*tiled.mesh, &tiled.points[3 * size_t(i)]));
    state.SetItemsProcessed(state.iterations() * ScanQueries);
}
BENCHMARK(BM_NearestPolyScanPeer)->Unit(benchmark::kMillisecond);

// 100 x 100 cells of 1 with a wall of 60 removed cells across the middle row, from its west end.
struct WalledGrid
{
    std::vector<uint8_t> blob;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    PolyRef startRef = 0;
    PolyRef endRef = 0;
    // Both points have x = 5 and lie on opposite sides of the wall, near the end where it is
    // closed, so the search has to go out to its open end and back.
    const float start[3] = {5.0f, 0.0f, 5.0f};
    const float end[3] = {5.0f, 0.0f, 95.0f};

    WalledGrid()
    {
        blob = WriteWalledGrid(1).front();
        mesh = createNavMesh();
        mesh->setup({100.0f, 2.0f, 0.5f, 0.4f, 1.0f});
        mesh->insertTile(blob.data(), int32_t(blob.size()), 0, 0, nullptr);
        // Enough nodes for the whole grid: the search round the wall visits most of it.
        query = createNavMeshQuery(mesh, 10000);
        const float extents[3] = {0.5f, 1.0f, 0.5f};
        const dtQueryFilter filter;
        query->findNearestPoly(start, extents, filter, &startRef, nullptr);
        query->findNearestPoly(end, extents, filter, &endRef, nullptr);
    }
    ~WalledGrid()
    {
        // The query was created on the mesh, so it goes first.
        destroyNavMeshQuery(query);
        destroyNavMesh(mesh);
    }
};

WalledGrid& SharedWalledGrid()
{
    // Not const, unlike the tiled mesh: a sliced search keeps its progress in the shared query.
    static WalledGrid grid;
    return grid;
}

void BM_PathSearchAroundAWall(benchmark::State& state)
{
    WalledGrid& grid = SharedWalledGrid();
    const dtQueryFilter filter;
    PolyRef path[512];
    float corners[3 * 32];
    int count = 0;
    NavStatus status = 0;
    for (auto _ : state)
    {
        grid.query->beginPathSearch(grid.startRef, grid.endRef, grid.start, grid.end, filter);
        // Each call advances the search by at most 100 steps. The loop repeats until the running
        // bit is gone, so one iteration times a whole search.
        while (grid.query->continuePathSearch(100, nullptr) & NavStatusRunning)
        {
        }
        grid.query->endPathSearch(&count);
        // Overwrites the count from endPathSearch with the number of polygons written to path, at
        // most 512; the straight path below reads that many.
        status = grid.query->copyPathResult(path, &count, 512);
        int cornerCount = 0;
        grid.query->buildStraightPath(grid.start, grid.end, path, count, corners, nullptr, nullptr, &cornerCount, 32);
        benchmark::DoNotOptimize(corners);
    }
    // Compared whole, not by a bit: a status that carries anything besides success, such as a
    // partial result, also rejects the measurement.
    if (status != NavStatusSucceeded)
        state.SkipWithError("the search did not reach the end whole");
    // Reported by both searches, so their path lengths can be compared along with their times.
    state.counters["polygons"] = count;
}
BENCHMARK(BM_PathSearchAroundAWall)->Unit(benchmark::kMicrosecond);

// The peer: the polygon graph with its portals taken from the mesh beforehand, then A* with a
// priority queue of (total, node) and lazy deletion, node positions on the portals clamped to
// [0.05, 0.95] as the mesh's search places them, unit area costs, the same heuristic.
struct PlainGraph
{
    struct Edge
    {
        int target;
        float left[3];
        float right[3];
    };
    std::vector<std::vector<Edge>> edges;
    std::vector<std::vector<float>> outlines;
    int start = 0;
    int end = 0;

    explicit PlainGraph(const WalledGrid& grid)
    {
        // The walled grid is a single tile, so a polygon's index within it is enough to number the
        // graph's nodes.
        const dtMeshTile* tile = grid.mesh->tileByRef(grid.startRef);
        const PolyRef base = grid.mesh->tileRefOf(tile);
        const int count = tile->header->polyCount;
        edges.resize(size_t(count));
        outlines.resize(size_t(count));
        for (int p = 0; p < count; ++p)
        {
            float verts[3 * NavMaxPolyVertices];
            const int vertCount = grid.mesh->polyVertsAndNeighbours(base | PolyRef(p), verts, nullptr, 0);
            outlines[size_t(p)].assign(verts, verts + 3 * vertCount);
            for (const NavLink* link = grid.mesh->firstLinkOf(base | PolyRef(p)); link != nullptr; link = grid.mesh->linkAt(link->next))
            {
                Edge edge {};
                edge.target = int(PolyRefIndex(link->target));
                grid.query->linkPortal(base | PolyRef(p), link->target, edge.left, edge.right);
                edges[size_t(p)].push_back(edge);
            }
        }
        start = int(PolyRefIndex(grid.startRef));
        end = int(PolyRefIndex(grid.endRef));
    }

    float HeuristicOf(int poly, const float* goal) const
    {
        const std::vector<float>& outline = outlines[size_t(poly)];
        const int count = int(outline.size() / 3);
        float distances[NavMaxPolyVertices], params[NavMaxPolyVertices];
        // Fills one distance and one parameter per edge. A goal inside the polygon costs nothing
        // more to reach.
        if (pointInPolyWithEdgeDistances(goal, outline.data(), count, distances, params))
            return 0.0f;
        int nearest = 0;
        for (int i = 1; i < count; ++i)
            if (distances[i] < distances[nearest])
                nearest = i;
        // Entry i belongs to the edge from vertex i - 1 to vertex i. In a square, entry 0 is the
        // edge from vertex 3 to vertex 0, hence the wrap by count.
        const float* a = &outline[3 * size_t((nearest + count - 1) % count)];
        const float* b = &outline[3 * size_t(nearest)];
        float point[3];
        for (int k = 0; k < 3; ++k)
            point[k] = a[k] + (b[k] - a[k]) * params[nearest];
        // Slightly under the measured distance, so rounding does not push the estimate above it:
        // 50 becomes 49.95.
        return 0.999f * distance3D(goal, point);
    }
};

void BM_PathSearchPlainAStarPeer(benchmark::State& state)
{
    WalledGrid& grid = SharedWalledGrid();
    static const PlainGraph graph(grid);
    struct Node
    {
        float pos[3];
        float cost;
        float total;
        int parent;
        bool seen;
        bool closed;
    };
    using Entry = std::pair<float, int>;
    std::vector<Node, PlainAllocator<Node>> nodes(graph.edges.size());
    std::vector<int, PlainAllocator<int>> path;
    for (auto _ : state)
    {
        // A seen or closed flag left from the previous iteration would cut the next search short.
        // The reset also gives the start node its cost of 0, which is not set below.
        for (Node& node : nodes)
            node = Node {};
        // std::greater puts the smallest total on top; equal totals go to the lower node index.
        std::priority_queue<Entry, std::vector<Entry, PlainAllocator<Entry>>, std::greater<Entry>> open;
        Node& first = nodes[size_t(graph.start)];
        for (int k = 0; k < 3; ++k)
            first.pos[k] = grid.start[k];
        first.seen = true;
        first.parent = -1;
        first.total = graph.HeuristicOf(graph.start, grid.end);
        open.push({first.total, graph.start});
        while (!open.empty())
        {
            const auto [total, index] = open.top();
            open.pop();
            Node& current = nodes[size_t(index)];
            // A node that gets cheaper is pushed again and its old entry stays queued. If it was
            // pushed at 12 and then at 10, the entry of 10 expands it and the entry of 12 is
            // dropped here.
            if (current.closed || total > current.total)
                continue;
            current.closed = true;
            // The search stops when the end is taken from the queue, not when it is first reached,
            // so a cheaper way in can still replace the first one.
            if (index == graph.end)
                break;
            for (const PlainGraph::Edge& edge : graph.edges[size_t(index)])
            {
                if (edge.target == current.parent)
                    continue;
                Node& next = nodes[size_t(edge.target)];
                // A node's position is fixed by the first node that reaches it; later, cheaper
                // routes keep it and change only cost and parent. On a portal from x = 3 to x = 4,
                // a parameter of 0 is raised to 0.05 and gives x = 3.05.
                if (!next.seen)
                {
                    float along = 0.0f;
                    pointSegmentDistanceSquared(current.pos, edge.left, edge.right, &along);
                    along = std::fmin(std::fmax(along, 0.05f), 0.95f);
                    for (int k = 0; k < 3; ++k)
                        next.pos[k] = edge.left[k] + (edge.right[k] - edge.left[k]) * along;
                }
                float cost = current.cost + distance3D(current.pos, next.pos);
                float heuristic = 0.0f;
                // For the end polygon the last stretch to the goal is real cost, not an estimate,
                // so its total is the full length of the route.
                if (edge.target == graph.end)
                    cost += distance3D(next.pos, grid.end);
                else
                    heuristic = graph.HeuristicOf(edge.target, grid.end);
                if (next.seen && cost + heuristic >= next.total)
                    continue;
                next.seen = true;
                // A node already expanded is opened again when a cheaper route to it turns up.
                next.closed = false;
                next.cost = cost;
                next.total = cost + heuristic;
                next.parent = index;
                open.push({next.total, edge.target});
            }
        }
        path.clear();
        // Follows the parents from the end back to the start, whose parent is -1, so the path is
        // in reverse. It stays empty if the end was never seen.
        for (int at = graph.end; at != -1 && nodes[size_t(at)].seen; at = nodes[size_t(at)].parent)
            path.push_back(at);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["polygons"] = double(path.size());
}
BENCHMARK(BM_PathSearchPlainAStarPeer)->Unit(benchmark::kMicrosecond);
} // namespace
