// The depth grid: each flat entry's depth from the entries before it that it overlaps, found
// through a grid of cells over the content's bounds.
#include <algorithm>
#include <cmath>

#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
// The depth grid never has more cells than this along an axis of the canvas's content, however
// small the bucket size: an entry's cells are bounded before any is visited.
constexpr double kMaxGridCellsPerAxis = 256.0;
// A finer grid than the bucket size's is taken only while the entries cover no more cells than this
// on average, which bounds the grid's member pool.
constexpr double kMaxCellsPerFlatEntry = 16.0;

// Empties the grid for cellCount cells.
void ResetDepthGrid(CanvasDepthGrid& grid, size_t cellCount)
{
    grid.members.clear();
    if (grid.cells.size() < cellCount)
        grid.cells.resize(cellCount);
    if (++grid.stamp == 0)
    {
        // The stamps went round: no cell may still look filled.
        std::fill(grid.cells.begin(), grid.cells.end(), CanvasDepthGridCell{});
        grid.stamp = 1;
    }
}

// The cells [first, last] along one axis that the range [low, high] covers, measured from the
// grid's origin and kept inside its cells. Which cells an entry is placed on never changes a depth:
// two entries that overlap always share a cell, and every pair found is checked for overlap.
struct CellSpan
{
    int32_t first;
    int32_t last;
};

CellSpan CellsCovered(float low, float high, double origin, double perCell, int32_t cells)
{
    // Clamped before the conversion, so truncation is the floor; the last cell is the ceiling less one.
    const double top = double(cells - 1);
    const int32_t first = int32_t(std::clamp((double(low) - origin) * perCell, 0.0, top));
    const double end = std::clamp((double(high) - origin) * perCell, 0.0, top + 1.0);
    int32_t past = int32_t(end);
    if (double(past) < end)
        ++past;
    return {first, std::clamp(past - 1, first, cells - 1)};
}

void AssignCanvasDepths(CanvasBatchData& data)
{
    CanvasBatchJobState& job = data.job;
    const uint32_t count = job.entryCount;
    const Vector3f extent = (job.bounds.m_Max - job.bounds.m_Min) * 0.5f;
    const bool bounded = job.bounds.IsValid();
    const float largest = bounded ? std::max(extent.x, extent.y) : 0.0f;
    // The bucket size gives the coarsest cell. A cell about the size of the mean flat entry is
    // used where that is finer, so that a cell holds few entries and an entry covers few cells,
    // unless the entries would then take more than kMaxCellsPerFlatEntry cells each on average
    // (a few large entries among many small ones).
    double cell = std::max(std::floor(double(job.bucketSize) * double(largest)), double(job.minimumCell));
    double largerSides = 0.0;
    double sides = 0.0;
    double areas = 0.0;
    uint32_t flatCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const CanvasDrawEntry& entry = data.entries[i];
        if (!entry.flat || entry.nestedCanvasMarker)
            continue;
        const double width = double(entry.maxX) - double(entry.minX);
        const double height = double(entry.maxY) - double(entry.minY);
        largerSides += std::max(width, height);
        sides += width + height;
        areas += width * height;
        ++flatCount;
    }
    if (flatCount > 0)
    {
        const double fine = std::max(largerSides / double(flatCount), 1.0);
        // Each entry takes at most (width / cell + 2) x (height / cell + 2) cells.
        const double cellsTaken = areas / (fine * fine) + 2.0 * sides / fine + 4.0 * double(flatCount);
        if (fine < cell && cellsTaken <= kMaxCellsPerFlatEntry * double(flatCount))
            cell = fine;
    }
    cell = std::max({cell, 2.0 * double(largest) / kMaxGridCellsPerAxis, 1.0});
    const double originX = bounded ? double(job.bounds.m_Min.x) : 0.0;
    const double originY = bounded ? double(job.bounds.m_Min.y) : 0.0;
    const auto cellsAlong = [&](float low, float high) {
        return bounded ? int32_t(std::clamp(std::floor((double(high) - double(low)) / cell) + 1.0, 1.0, kMaxGridCellsPerAxis + 2.0)) : 1;
    };
    const int32_t columns = cellsAlong(job.bounds.m_Min.x, job.bounds.m_Max.x);
    const int32_t rows = cellsAlong(job.bounds.m_Min.y, job.bounds.m_Max.y);
    const double perCell = 1.0 / cell;

    data.sortRecords.resize(count);
    CanvasDepthGrid& grid = data.depthGrid;
    ResetDepthGrid(grid, size_t(columns) * size_t(rows));
    int32_t maxDepth = 0;
    int32_t base = 0;
    bool inRun = false;
    const CanvasDrawEntry* entries = data.entries.data();
    CanvasSortRecord* records = data.sortRecords.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        const CanvasDrawEntry& entry = entries[i];
        CanvasSortRecord& record = records[i];
        record = {int32_t(i), 0, entry.materialID, uint32_t(entry.textureID)};
        if (!entry.flat || entry.nestedCanvasMarker)
        {
            record.depth = ++maxDepth;
            inRun = true;
            continue;
        }
        if (inRun)
        {
            // Above the run, so nothing after it can sort under it.
            ResetDepthGrid(grid, size_t(columns) * size_t(rows));
            base = maxDepth + 1;
            inRun = false;
        }
        const CellSpan across = CellsCovered(entry.minX, entry.maxX, originX, perCell, columns);
        const CellSpan up = CellsCovered(entry.minY, entry.maxY, originY, perCell, rows);
        // Entries of another material or texture never share: that is asked first, without a call.
        const auto sharesWith = [&](const CanvasDrawEntry& other) {
            return other.materialID == entry.materialID && other.textureID == entry.textureID && CanShareBatch(other, entry);
        };
        CanvasDepthGridCell* cells = grid.cells.data();
        const CanvasDepthGridMember* members = grid.members.data();
        const uint32_t stamp = grid.stamp;
        int32_t depth = 0;
        for (int32_t row = up.first; row <= up.last; ++row)
            for (int32_t column = across.first; column <= across.last; ++column)
            {
                const CanvasDepthGridCell& place = cells[size_t(row) * size_t(columns) + size_t(column)];
                if (place.stamp != stamp)
                    continue;
                int32_t greatest = -1;
                bool shares = true;
                for (int32_t m = place.firstMember; m >= 0; m = members[m].next)
                {
                    const CanvasDepthGridMember& member = members[m];
                    if (!RectanglesOverlap(entry, member))
                        continue;
                    const CanvasDrawEntry& other = entries[member.entry];
                    if (member.depth > greatest)
                    {
                        greatest = member.depth;
                        shares = sharesWith(other);
                    }
                    else if (member.depth == greatest)
                        shares = shares && sharesWith(other);
                }
                if (greatest >= 0)
                    depth = std::max(depth, shares ? greatest : greatest + 1);
            }
        for (int32_t row = up.first; row <= up.last; ++row)
            for (int32_t column = across.first; column <= across.last; ++column)
            {
                CanvasDepthGridCell& place = cells[size_t(row) * size_t(columns) + size_t(column)];
                if (place.stamp != stamp)
                    place = {stamp, -1};
                grid.members.push_back({int32_t(i), depth, place.firstMember, entry.minX, entry.minY, entry.maxX, entry.maxY});
                place.firstMember = int32_t(grid.members.size() - 1);
            }
        record.depth = base + depth;
        maxDepth = std::max(maxDepth, record.depth);
    }
}
}  // namespace canvasbatching

float EffectiveBucketSize(float stored)
{
    return stored > 0.0f ? stored : 0.1f;
}
