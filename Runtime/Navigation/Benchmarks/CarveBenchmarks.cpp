// Carving one 64 x 64-cell flat tile under 4 boxes beside a plain Sutherland-Hodgman clip of
// every polygon by every box's carve hull (no merging, no detail meshes, no output), and the
// same tile under 20 boxes with the time per obstacle and the polygons cut. Both sides run on
// malloc; the carving's hooks count live blocks, and every scratch block is back after a build
// (counter "scratchLeft"). Then the main thread's share of live carving: applying the results of
// 5 of 50 obstacles moving on 32 x 32 tiles beside erasing and inserting the same tiles directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Content/NavMeshTileWriter.h"
#include "Runtime/Navigation/Carving/CarveRegistry.h"
#include "Runtime/Navigation/Carving/CarvingTestObjects.h"
#include "Runtime/Navigation/NavMesh/NavMeshTestGrids.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/NavMesh/NavAllocHooks.h"
#include "Runtime/Navigation/NavMesh/NavMeshTileFormat.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"

namespace
{
constexpr int kCells = 64;
constexpr float kCellSize = 0.25f;
constexpr float kTileSize = kCells * kCellSize;
constexpr float kWalkableHeight = 2.0f;
constexpr float kWalkableRadius = 0.5f;

struct LiveCount
{
    static inline long blocks = 0;
    static void* Allocate(size_t size)
    {
        ++blocks;
        return std::malloc(size);
    }
    static void Free(void* block)
    {
        --blocks;
        std::free(block);
    }
    static void* Reallocate(void* block, size_t size)
    {
        if (block == nullptr)
            ++blocks;
        return std::realloc(block, size);
    }
};

struct FlatTile
{
    std::vector<uint32_t> words;
    size_t size = 0;

    FlatTile()
    {
        NavTileGridDescription grid;
        grid.cellsX = kCells;
        grid.cellsZ = kCells;
        grid.cellSize = kCellSize;
        for (int side : {0, 2, 4, 6})
            grid.portalSides[side] = true;
        grid.boxTree = true;
        const std::vector<uint8_t> bytes = WriteNavMeshTile(grid);
        words.resize(bytes.size() / 4 + 1);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        size = bytes.size();
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    const NavTileHeader& header() const { return *reinterpret_cast<const NavTileHeader*>(data()); }
};

// Boxes of 1 x 1 x 1 on a grid over the tile, turned a little each so no two hulls are alike.
std::vector<CarveShape> Boxes(int count)
{
    std::vector<CarveShape> shapes;
    for (int i = 0; i < count; ++i)
    {
        CarveShape shape;
        shape.kind = kCarveShapeBox;
        shape.center = Vector3f(2.0f + 3.0f * float(i % 5), 0.5f, 2.0f + 3.0f * float(i / 5) + (count <= 4 ? 4.0f : 0.0f));
        shape.extents = Vector3f(0.5f, 0.5f, 0.5f);
        const float a = 0.1f * float(i);
        shape.xAxis = Vector3f(std::cos(a), 0, std::sin(a));
        shape.zAxis = Vector3f(-std::sin(a), 0, std::cos(a));
        const Vector3f half = BoxWorldExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis);
        shape.bounds = {shape.center - half, shape.center + half};
        shapes.push_back(shape);
    }
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    return shapes;
}

void InstallCountingHooks()
{
    static const NavAllocHooks hooks = {&LiveCount::Allocate, &LiveCount::Free, &LiveCount::Allocate, &LiveCount::Free, &LiveCount::Reallocate};
    SetNavAllocHooks(&hooks);
    LiveCount::blocks = 0;
}

// Cells under any obstacle's bounds widened by the radius: the polygons the carving cuts.
int CutPolygons(const std::vector<CarveShape>& shapes)
{
    int cut = 0;
    for (int cz = 0; cz < kCells; ++cz)
        for (int cx = 0; cx < kCells; ++cx)
        {
            const float x0 = float(cx) * kCellSize, z0 = float(cz) * kCellSize;
            const bool under = std::any_of(shapes.begin(), shapes.end(), [&](const CarveShape& shape) {
                return x0 < shape.bounds.m_Max.x + kWalkableRadius && x0 + kCellSize > shape.bounds.m_Min.x - kWalkableRadius &&
                       z0 < shape.bounds.m_Max.z + kWalkableRadius && z0 + kCellSize > shape.bounds.m_Min.z - kWalkableRadius;
            });
            cut += under ? 1 : 0;
        }
    return cut;
}

void RunBuild(benchmark::State& state, int obstacles)
{
    InstallCountingHooks();
    const FlatTile tile;
    const std::vector<CarveShape> shapes = Boxes(obstacles);
    long scratchLeft = 0;
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        int32_t size = 0;
        const int32_t status = BuildCarvedTile(&data, &size, tile.data(), tile.size, int(shapes.size()), shapes.data(), kWalkableHeight,
            kWalkableRadius, kTileSize);
        if (status != kCarvedTileCarved || data == nullptr)
        {
            state.SkipWithError("the tile was not carved");
            break;
        }
        NavFree(data);
        scratchLeft += LiveCount::blocks;
        benchmark::DoNotOptimize(size);
    }
    SetNavAllocHooks(nullptr);
    state.counters["scratchLeft"] = double(scratchLeft);
    const int cut = CutPolygons(shapes);
    state.counters["cutPolygons"] = double(cut);
    // Seconds per obstacle and per cut polygon.
    state.counters["perObstacle"] = benchmark::Counter(double(obstacles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["perCutPolygon"] = benchmark::Counter(double(cut), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildCarvedTileFourBoxes(benchmark::State& state)
{
    RunBuild(state, 4);
}
BENCHMARK(BM_BuildCarvedTileFourBoxes)->Unit(benchmark::kMicrosecond);

void BM_BuildCarvedTileTwentyBoxes(benchmark::State& state)
{
    RunBuild(state, 20);
}
BENCHMARK(BM_BuildCarvedTileTwentyBoxes)->Unit(benchmark::kMicrosecond);

// The peer: each box's carve hull, then every polygon clipped by every hull's planes in turn.
void BM_SutherlandHodgmanClipPeer(benchmark::State& state)
{
    const FlatTile tile;
    const NavTileHeader& header = tile.header();
    const auto* verts = reinterpret_cast<const float*>(tile.data() + sizeof(NavTileHeader));
    const auto* polys = reinterpret_cast<const NavPoly*>(tile.data() + sizeof(NavTileHeader) + 12 * size_t(header.vertCount));
    const Vector3f center((header.boundsMin[0] + header.boundsMax[0]) * 0.5f, (header.boundsMin[1] + header.boundsMax[1]) * 0.5f,
        (header.boundsMin[2] + header.boundsMax[2]) * 0.5f);
    const std::vector<CarveShape> shapes = Boxes(4);
    long kept = 0;
    for (auto _ : state)
    {
        std::vector<std::vector<Plane>> hulls;
        for (const CarveShape& shape : shapes)
        {
            CarveScratchArray<Plane> planes;
            BuildBoxCarveHull(planes, shape, center, kWalkableHeight, kWalkableRadius);
            hulls.emplace_back(planes.begin(), planes.end());
        }
        std::vector<Vector3f> polygon, clipped;
        kept = 0;
        for (int p = 0; p < header.polyCount; ++p)
            for (const std::vector<Plane>& hull : hulls)
            {
                polygon.clear();
                for (int k = 0; k < polys[p].vertCount; ++k)
                {
                    const float* v = &verts[3 * polys[p].verts[k]];
                    polygon.push_back(Vector3f(v[0], v[1], v[2]) - center);
                }
                for (const Plane& plane : hull)
                {
                    clipped.clear();
                    for (size_t i = 0; i < polygon.size(); ++i)
                    {
                        const Vector3f& a = polygon[(i + polygon.size() - 1) % polygon.size()];
                        const Vector3f& b = polygon[i];
                        const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
                        if ((da <= 0.0f) != (db <= 0.0f))
                            clipped.push_back(a + (b - a) * (da / (da - db)));
                        if (db <= 0.0f)
                            clipped.push_back(b);
                    }
                    polygon.swap(clipped);
                    if (polygon.empty())
                        break;
                }
                kept += long(polygon.size());
            }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["clippedPoints"] = double(kept);
}
BENCHMARK(BM_SutherlandHodgmanClipPeer)->Unit(benchmark::kMicrosecond);

// 32 x 32 tiles of 4 x 4 cells, 50 boxes on it each in a tile of its own, carved once.
struct LiveCarving
{
    static constexpr Vector3f kHalf {0.5f, 0.5f, 0.5f};
    static void RegisterClasses(ClassRegistry& registry) { RegisterNavigationDataClasses(registry); }
    ObjectModelEnvironment environment {&RegisterClasses};
    NavigationManager manager;
    NavMeshData* data = nullptr;
    MovableCarveShape boxes[50];
    int frame = 0;

    LiveCarving()
    {
        data = CreateNavMeshDataOf(WriteTiledGrid(32, 4, [](int, int) { return false; }), {4.0f, 2.0f, 0.25f, 0.4f, 1.0f});
        manager.LoadData(data);
        for (int i = 0; i < 50; ++i)
        {
            boxes[i].MoveTo(Place(i, 0), kHalf);
            manager.GetCarveRegistry()->AddObstacle(&boxes[i]);
        }
        CarveRegistry& carving = *manager.GetCarveRegistry();
        carving.CollectCarveTiles();
        carving.ScheduleCarveJobs();
        carving.ApplyCarveResults();
    }
    ~LiveCarving() { DestroyAllLiveObjects(); }

    // Box i's place in frame f: its own tile row, stepping one tile along x every time it moves.
    static Vector3f Place(int i, int step) { return Vector3f(2.0f + 4.0f * float((i + step) % 30), 0.5f, 2.0f + 4.0f * float(i % 30) + 0.3f * float(i / 30)); }

    // Five boxes move; the tiles are collected and carved (inline: no job queue).
    void MoveFive()
    {
        ++frame;
        for (int k = 0; k < 5; ++k)
        {
            const int i = (5 * frame + k) % 50;
            boxes[i].MoveTo(Place(i, frame), kHalf);
        }
        CarveRegistry& carving = *manager.GetCarveRegistry();
        carving.CollectCarveTiles();
        carving.ScheduleCarveJobs();
    }
};

void BM_ApplyCarveResultsOfFiveMovingObstacles(benchmark::State& state)
{
    LiveCarving live;
    for (auto _ : state)
    {
        state.PauseTiming();
        live.MoveFive();
        state.ResumeTiming();
        live.manager.GetCarveRegistry()->ApplyCarveResults();
    }
}
BENCHMARK(BM_ApplyCarveResultsOfFiveMovingObstacles)->Unit(benchmark::kMicrosecond);

// The peer: the same kind of frame's tiles, carved beforehand, erased and inserted directly.
void BM_EraseAndInsertTilesPeer(benchmark::State& state)
{
    LiveCarving live;
    struct Blob
    {
        int32_t x, y;
        uint8_t* data;
        int32_t size;
    };
    std::vector<Blob> blobs;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The tiles of five moved boxes: each box's old and new tile.
        blobs.clear();
        ++live.frame;
        for (int k = 0; k < 5; ++k)
        {
            const int i = (5 * live.frame + k) % 50;
            for (const int step : {live.frame - 1, live.frame})
            {
                CarveShape shape;
                live.boxes[i].MoveTo(LiveCarving::Place(i, step), LiveCarving::kHalf);
                live.boxes[i].GetCarveShape(shape);
                const int x = int(shape.center.x / 4.0f), y = int(shape.center.z / 4.0f);
                const NavMeshTileData* baked = live.manager.FindBakedTile(1, x, y);
                Blob blob {x, y, nullptr, 0};
                BuildCarvedTile(&blob.data, &blob.size, baked->m_MeshData.data(), baked->m_MeshData.size(), 1, &shape, 2.0f, 0.25f, 4.0f);
                blobs.push_back(blob);
            }
        }
        state.ResumeTiming();
        for (const Blob& blob : blobs)
        {
            live.manager.EraseLiveTile(1, blob.x, blob.y);
            live.manager.InsertCarvedTile(blob.data, blob.size, 1);
        }
    }
}
BENCHMARK(BM_EraseAndInsertTilesPeer)->Unit(benchmark::kMicrosecond);
} // namespace
