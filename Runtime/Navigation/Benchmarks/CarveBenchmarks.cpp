// Carving one 64 x 64-cell flat tile under 4 boxes beside a plain Sutherland-Hodgman clip of
// every polygon by every box's carve hull (no merging, no detail meshes, no output), and the
// same tile under 20 boxes with the time per obstacle and the polygons cut. Both sides run on
// malloc; the carving's hooks count live blocks, and every scratch block is back after a build
// (counter "scratchLeft").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Content/NavMeshTileWriter.h"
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
} // namespace
