#include "Runtime/Canvas/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "Runtime/Meshes/UIVertex.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The depth grid never has more cells than this along an axis of the canvas's content, however
// small the bucket size: an entry's cells are bounded before any is visited.
constexpr double kMaxGridCellsPerAxis = 256.0;
// A finer grid than the bucket size's is taken only while the entries cover no more cells than this
// on average, which bounds the grid's member pool.
constexpr double kMaxCellsPerFlatEntry = 16.0;

const SubMesh kNoSubMesh{};

[[gnu::always_inline]] inline bool IsFinite(const MinMaxAABB& box)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(box.m_Min[axis]) || !std::isfinite(box.m_Max[axis]))
            return false;
    return true;
}

void Union(MinMaxAABB& into, const MinMaxAABB& box)
{
    if (!box.IsValid())
        return;
    into.Encapsulate(box.m_Min);
    into.Encapsulate(box.m_Max);
}

// Whether a material is live, remembered for the last one asked about: neighbouring elements
// mostly share their material, and a look-up in the identifier map is costly beside the rest.
class LiveMaterialCheck
{
public:
    bool IsLive(int32_t materialID)
    {
        if (materialID != m_Last)
        {
            m_Last = materialID;
            m_LastLive = materialID != 0 && LookUpLiveObjectLocked(materialID) != nullptr;
            m_SawMissing = m_SawMissing || (materialID != 0 && !m_LastLive);
        }
        return m_LastLive;
    }
    // A draw named a material that is not live.
    bool SawMissing() const { return m_SawMissing; }

private:
    int32_t m_Last = 0;
    bool m_LastLive = false;
    bool m_SawMissing = false;
};

// The slot's draw is drawn: its sub-mesh (zero past the draw count) and material as the element's.
// Its mesh record is not read: the element knows which sub-meshes fit their data. Kept inline in
// the prepare job's loop, which it is most of.
[[gnu::always_inline]] inline bool IsVisible(const CanvasElement& element, int32_t slot, int32_t materialID, const SubMesh& subMesh, bool notWorldSpace,
               LiveMaterialCheck& materials)
{
    if (element.nestedCanvasMarker)
        return true;
    if (notWorldSpace && element.rectanglePair[0] >= element.rectanglePair[4] && element.rectanglePair[1] >= element.rectanglePair[5])
        return false;
    if (!IsFinite(element.canvasBounds))
        return false;
    if (!element.meshData || subMesh.vertexCount == 0 || subMesh.indexCount == 0)
        return false;
    if (element.cull || !(element.inheritedAlpha > 0.0f) || !(element.color.a > 0.0f))
        return false;
    if (((element.subMeshesInRange >> slot) & 1u) == 0)
        return false;
    return materials.IsLive(materialID);
}

// Calls draw(materialID, subMesh) for each of the element's visible draws, slot by slot (one slot
// past no draw, for a marker). Inline in the prepare job's loop.
template <class Draw>
[[gnu::always_inline]] inline void ForEachVisibleDraw(const CanvasElement& element, bool notWorldSpace, LiveMaterialCheck& materials,
                                                      Draw draw)
{
    const int32_t slots = std::max(element.drawCount, 1);
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        const bool inUse = slot < element.drawCount;
        const int32_t materialID = inUse ? element.materialIDs[slot] : 0;
        const SubMesh& subMesh = inUse ? element.subMeshes[slot] : kNoSubMesh;
        if (IsVisible(element, slot, materialID, subMesh, notWorldSpace, materials))
            draw(materialID, subMesh);
    }
}

float ToLinear(float value, bool linear)
{
    return linear ? GammaToLinearSpace(value) : value;
}

// The canvas's tint in the active colour space.
ColorRGBAf TintOf(const CanvasBatchJobState& job)
{
    return ColorRGBAf(ToLinear(job.tint.r / 255.0f, job.linearColorSpace), ToLinear(job.tint.g / 255.0f, job.linearColorSpace),
                      ToLinear(job.tint.b / 255.0f, job.linearColorSpace), job.tint.a / 255.0f);
}

void BuildEntry(const CanvasElement& element, int32_t materialID, const SubMesh& subMesh, CanvasDrawEntry& entry)
{
    entry.materialID = materialID;
    entry.textureID = element.textureID;
    entry.vertexCount = subMesh.vertexCount;
    entry.indexCount = subMesh.indexCount;
    std::memcpy(entry.textureSampling, element.textureSampling, sizeof(entry.textureSampling));
    std::memcpy(entry.clipRect, element.clipRect, sizeof(entry.clipRect));
    entry.minX = element.canvasBounds.m_Min.x;
    entry.minY = element.canvasBounds.m_Min.y;
    entry.maxX = element.canvasBounds.m_Max.x;
    entry.maxY = element.canvasBounds.m_Max.y;
    entry.alphaTexture = element.alphaTexture;
    entry.clipping = element.clipping;
    entry.nestedCanvasMarker = element.nestedCanvasMarker;
    entry.flat = element.flat;
}

// The element's colour tinted and in the active colour space (inline in the prepare job's loop).
[[gnu::always_inline]] inline ColorRGBAf ItemColor(const CanvasElement& element, const ColorRGBAf& tint, bool linear)
{
    return ColorRGBAf(tint.r * ToLinear(element.color.r, linear), tint.g * ToLinear(element.color.g, linear),
                      tint.b * ToLinear(element.color.b, linear), tint.a * element.color.a * element.inheritedAlpha);
}

void BuildItem(const CanvasElement& element, const SubMesh& subMesh, const ColorRGBAf& tint, bool linear, CanvasDrawItem& item)
{
    item.meshData = element.meshData;
    item.firstVertex = subMesh.firstVertex;
    item.vertexCount = subMesh.vertexCount;
    item.firstIndexByte = subMesh.firstByte;
    item.indexCount = subMesh.indexCount;
    item.matrix = element.matrix;
    item.color = ItemColor(element, tint, linear);
}

// Every mesh record sits in allocations of its own, so a pass over many entries would wait on
// memory at each one: the record of an entry this far ahead is asked for early, and the indices
// and vertices of one half as far ahead once its record has come in.
constexpr uint32_t kPrefetchDistance = 32;

void PrefetchMeshRecord(const SharedMeshData* data)
{
    if (!data)
        return;
    const char* end = reinterpret_cast<const char*>(&data->indexBuffer + 1);
    for (const char* line = reinterpret_cast<const char*>(data); line < end; line += 64)
        __builtin_prefetch(line);
}

void PrefetchMeshRange(const SharedMeshData* data, uint32_t firstIndexByte)
{
    if (!data)
        return;
    if (firstIndexByte / 2 < data->indexBuffer.size())
        __builtin_prefetch(data->indexBuffer.data() + firstIndexByte / 2);
    // The block's first lines only (a quad's vertices take two), so that the misses in flight
    // are those that are read.
    if (const uint8_t* bytes = data->vertexData.GetData())
    {
        const uint8_t* end = bytes + std::min<uint32_t>(data->vertexData.GetDataSize(), 256);
        for (const uint8_t* line = bytes; line < end; line += 64)
            __builtin_prefetch(line);
    }
}

// Takes or drops the references of the items' mesh records (markers have none), in a pass of its
// own: each change is a locked instruction, which waits for every load and store before it, so
// amid the work on the entries, items and vertices it would let only one item's misses be in
// flight at a time. Here only the records' counts are asked for, well ahead.
template <class Change>
void ChangeMeshReferences(const CanvasDrawItem* items, uint32_t count, Change change)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i + kPrefetchDistance < count && items[i + kPrefetchDistance].meshData)
            __builtin_prefetch(items[i + kPrefetchDistance].meshData);
        if (SharedMeshData* data = const_cast<SharedMeshData*>(items[i].meshData))
            change(*data);
    }
}

void PrepareJob(void* userData, unsigned batchIndex)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    const JobBatchRecord& batch = job.prepareBatches[batchIndex];
    CanvasDrawEntry* entries = data.entries.data() + batch.start * kMaxCanvasElementDraws;
    CanvasDrawItem* items = data.items.data() + batch.start * kMaxCanvasElementDraws;
    const ColorRGBAf tint = TintOf(job);
    LiveMaterialCheck materials;
    CanvasElementDraws* draws = data.kept.keep ? data.kept.elementDraws.data() : nullptr;
    uint32_t visible = 0;
    MinMaxAABB bounds;
    const uint64_t end = batch.start + batch.count;
    for (uint64_t e = batch.start; e < end; ++e)
    {
        // The element's leading lines (what is read of it) well ahead.
        if (e + 2 * kPrefetchDistance < end)
        {
            const CanvasElement& ahead = job.elements[e + 2 * kPrefetchDistance];
            const char* end = reinterpret_cast<const char*>(&ahead.subMeshes[1]);
            for (const char* line = reinterpret_cast<const char*>(&ahead); line < end; line += 64)
                __builtin_prefetch(line);
        }
        const CanvasElement& element = job.elements[e];
        const uint32_t visibleBefore = visible;
        ForEachVisibleDraw(element, job.notWorldSpace, materials, [&](int32_t materialID, const SubMesh& subMesh) {
            BuildEntry(element, materialID, subMesh, entries[visible]);
            if (element.nestedCanvasMarker)
                items[visible] = CanvasDrawItem{};
            else
            {
                BuildItem(element, subMesh, tint, job.linearColorSpace, items[visible]);
                Union(bounds, element.canvasBounds);
            }
            ++visible;
        });
        if (draws)
            draws[e] = {visibleBefore, visible - visibleBefore};
    }
    ChangeMeshReferences(items, visible, [](SharedMeshData& mesh) { mesh.Retain(); });
    job.visibleCounts[batchIndex] = visible;
    job.batchBounds[batchIndex] = bounds;
    job.droppedForMaterial[batchIndex] = materials.SawMissing();
}

void CombinePrepared(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    uint32_t count = 0;
    job.bounds = MinMaxAABB{};
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
    {
        const size_t from = job.prepareBatches[b].start * kMaxCanvasElementDraws;
        if (from != count)
        {
            std::memmove(static_cast<void*>(data.entries.data() + count), data.entries.data() + from,
                         sizeof(CanvasDrawEntry) * job.visibleCounts[b]);
            std::memmove(static_cast<void*>(data.items.data() + count), data.items.data() + from,
                         sizeof(CanvasDrawItem) * job.visibleCounts[b]);
        }
        count += job.visibleCounts[b];
        Union(job.bounds, job.batchBounds[b]);
    }
    job.entryCount = count;
}

bool Overlaps(const CanvasDrawEntry& a, const CanvasDepthGridMember& b)
{
    return a.maxX > b.minX && a.maxY > b.minY && a.minX < b.maxX && a.minY < b.maxY;
}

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

// The records by depth, material, texture and index. They arrive in index order and each pass of
// this least-significant-digit-first radix sort keeps the order of equal digits, so ties stay in
// index order; only the bytes in which the records differ get a pass.
void SortRecords(std::vector<CanvasSortRecord>& records, std::vector<CanvasSortRecord>& scratch)
{
    const auto key = [](const CanvasSortRecord& record, int field) {
        return field == 0 ? record.textureID
               : field == 1 ? uint32_t(record.materialID) ^ 0x80000000u
                            : uint32_t(record.depth) ^ 0x80000000u;
    };
    uint32_t differs[3] = {};
    for (const CanvasSortRecord& record : records)
        for (int field = 0; field < 3; ++field)
            differs[field] |= key(record, field) ^ key(records[0], field);
    scratch.resize(records.size());
    for (int field = 0; field < 3; ++field)
        for (int shift = 0; shift < 32; shift += 8)
        {
            if (((differs[field] >> shift) & 0xffu) == 0)
                continue;
            uint32_t histogram[256] = {};
            for (const CanvasSortRecord& record : records)
                ++histogram[(key(record, field) >> shift) & 0xffu];
            uint32_t offset = 0;
            for (uint32_t& bucket : histogram)
                offset += std::exchange(bucket, offset);
            for (const CanvasSortRecord& record : records)
                scratch[histogram[(key(record, field) >> shift) & 0xffu]++] = record;
            records.swap(scratch);
        }
}

void SortJob(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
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
                    if (!Overlaps(entry, member))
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
    if (count > 0)
        SortRecords(data.sortRecords, data.sortScratch);
}

// Compared byte by byte, so it has no padding.
static_assert(sizeof(CanvasSheetState) == 11 * sizeof(int32_t));

CanvasSheetState SheetStateOf(const CanvasDrawEntry& entry)
{
    CanvasSheetState state;
    state.textureID = entry.textureID;
    std::memcpy(state.textureSampling, entry.textureSampling, sizeof(state.textureSampling));
    state.alphaTexture = entry.alphaTexture ? 1 : 0;
    state.clipping = entry.clipping ? 1 : 0;
    if (entry.clipping)
        std::memcpy(state.clipRect, entry.clipRect, sizeof(state.clipRect));
    return state;
}

void FillSheet(const CanvasBatchJobState& job, const CanvasDrawEntry& entry, ShaderPropertySheet& sheet)
{
    sheet.Clear(true);
    sheet.ReserveProperties(4);
    sheet.SetTextureByID(job.mainTexID, entry.textureID, int32_t(entry.textureSampling[2]), int32_t(entry.textureSampling[3]),
                         entry.textureSampling[0], entry.textureSampling[1]);
    const float add = entry.alphaTexture ? 1.0f : 0.0f;
    sheet.SetVector(job.textureSampleAddID, ShaderVector4{add, add, add, 0.0f});
    sheet.SetFloat(job.useClipRectID, entry.clipping ? 1.0f : 0.0f);
    const ShaderVector4 clip = entry.clipping ? ShaderVector4{entry.clipRect[0], entry.clipRect[1],
                                                              entry.clipRect[0] + entry.clipRect[2],
                                                              entry.clipRect[1] + entry.clipRect[3]}
                                              : ShaderVector4{-kInfinity, -kInfinity, kInfinity, kInfinity};
    sheet.SetVector(job.clipRectID, clip);
}

void BuildBatchesJob(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    const CanvasBatchJobState& job = data.job;
    const uint32_t count = job.entryCount;
    data.batches.clear();
    data.usedSubBatches = 0;
    // Every visible entry that is not a marker is drawn by one sub-batch.
    data.bounds = job.bounds;
    const auto sorted = [&](uint32_t at) -> const CanvasDrawEntry& { return data.entries[size_t(data.sortRecords[at].index)]; };
    uint32_t indicesBefore = 0;
    int32_t verticesBefore = 0;
    uint32_t i = 0;
    while (i < count)
    {
        const CanvasDrawEntry& first = sorted(i);
        CanvasBatch batch;
        if (first.nestedCanvasMarker)
        {
            batch.nestedCanvasMarker = 1;
            batch.firstSubBatch = data.usedSubBatches;
            data.batches.push_back(batch);
            ++i;
            continue;
        }
        batch.materialID = first.materialID;
        batch.firstSubBatch = data.usedSubBatches;
        while (i < count && !sorted(i).nestedCanvasMarker && sorted(i).materialID == first.materialID)
        {
            const CanvasDrawEntry& head = sorted(i);
            if (size_t(data.usedSubBatches) == data.subBatches.size())
                data.subBatches.emplace_back();
            CanvasSubBatch& sub = data.subBatches[size_t(data.usedSubBatches++)];
            if (!sub.sheet)
                sub.sheet = KV_NEW(ShaderPropertySheet, kMemShader, kMemShader);
            sub.firstEntry = int32_t(i);
            sub.sheetPending = true;
            sub.range = DrawBuffersRange{};
            sub.range.firstIndexByte = 2 * indicesBefore;
            sub.range.baseVertex = verticesBefore;
            uint32_t vertices = 0;
            uint32_t indices = 0;
            uint32_t j = i;
            do
            {
                const CanvasDrawEntry& entry = sorted(j);
                vertices += entry.vertexCount;
                indices += entry.indexCount;
                ++j;
            } while (j < count && CanShareBatch(head, sorted(j)) && vertices + sorted(j).vertexCount <= kMaxSubBatchVertices);
            sub.entryCount = int32_t(j - i);
            sub.range.indexCount = indices;
            sub.range.vertexCount = vertices;
            indicesBefore += indices;
            verticesBefore += int32_t(vertices);
            i = j;
        }
        batch.subBatchCount = data.usedSubBatches - batch.firstSubBatch;
        data.batches.push_back(batch);
    }
}

// A mesh channel opened for reading; closed (reads keep the default) when the mesh lacks it in
// the expected format.
struct ChannelReader
{
    const uint8_t* data = nullptr;
    size_t stride = 0;

    template <class T>
    void Read(uint32_t vertex, T& out) const
    {
        if (data)
            std::memcpy(&out, data + size_t(vertex) * stride, sizeof(T));
    }
};

// The channels a canvas vertex takes, opened on one vertex block after another. Where each lies in
// a block (or that it is closed) follows from the block's layout alone, and consecutive meshes
// mostly share one: it is worked out again only for a layout unlike the last one.
class CanvasVertexChannels
{
public:
    enum Slot
    {
        kPosition,
        kNormal,
        kColor,
        kUV0,
        kUV1,
        kTangent,
        kSlotCount
    };

    // Inline in the geometry job's loop.
    [[gnu::always_inline]] void Open(const VertexData& vertices)
    {
        if (!m_Known || !SameLayout(vertices))
            Learn(vertices);
        const uint8_t* block = vertices.GetData();
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            readers[slot].data = block && m_Open[slot] ? block + m_Offsets[slot] : nullptr;
    }

    // The open block holds whole UIVertex records one after another (the widget layer's meshes).
    bool InInterfaceLayout() const { return m_InterfaceLayout; }

    ChannelReader readers[kSlotCount];

private:
    struct Wanted
    {
        int32_t channel;
        uint8_t format;
        size_t size;
    };
    // A channel lacking, or not in this format and size, stays closed and reads keep the default.
    static constexpr Wanted kChannels[kSlotCount] = {
        {kVertexChannelPosition, kChannelFormatFloat, sizeof(Vector3f)},
        {kVertexChannelNormal, kChannelFormatFloat, sizeof(Vector3f)},
        {kVertexChannelColor, kChannelFormatColor, 4},
        {kVertexChannelTexCoord0, kChannelFormatFloat, sizeof(UIVertex::uv0)},
        {kVertexChannelTexCoord0 + 1, kChannelFormatFloat, sizeof(UIVertex::uv1)},
        {kVertexChannelTangent, kChannelFormatFloat, 4 * sizeof(float)},
    };
    static constexpr int32_t kStreams = int32_t(std::tuple_size_v<StreamMasks>);
    static_assert(sizeof(ChannelLayout) == kShaderChannelCount * sizeof(ChannelInfo));

    // The vertex data keeps its channel records as one ChannelLayout, compared as one block. A
    // stream's channel mask follows from those records, so only its place and stride are compared
    // (the whole record costs the per-item check a third more).
    bool SameLayout(const VertexData& vertices) const
    {
        if (std::memcmp(&vertices.GetChannel(0), m_Layout.data(), sizeof(ChannelLayout)) != 0)
            return false;
        for (int32_t stream = 0; stream < kStreams; ++stream)
        {
            const StreamInfo& info = vertices.GetStream(stream);
            if (info.offset != m_Streams[stream].offset || info.stride != m_Streams[stream].stride)
                return false;
        }
        return true;
    }

    void Learn(const VertexData& vertices)
    {
        m_Known = true;
        std::memcpy(m_Layout.data(), &vertices.GetChannel(0), sizeof(ChannelLayout));
        for (int32_t stream = 0; stream < kStreams; ++stream)
            m_Streams[stream] = vertices.GetStream(stream);
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
        {
            const Wanted& wanted = kChannels[slot];
            const ChannelInfo& info = vertices.GetChannel(wanted.channel);
            m_Open[slot] = info.IsValid() && info.stream < kStreams && info.format == wanted.format && info.Size() >= wanted.size;
            m_Offsets[slot] = m_Open[slot] ? size_t(m_Streams[info.stream].offset) + info.offset : 0;
            readers[slot].stride = m_Open[slot] ? m_Streams[info.stream].stride : 0;
        }
        m_InterfaceLayout = true;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            m_InterfaceLayout = m_InterfaceLayout && m_Open[slot] && readers[slot].stride == sizeof(UIVertex) &&
                                m_Offsets[slot] == m_Offsets[kPosition] + kInterfaceOffsets[slot];
    }

    // Where each slot lies in a UIVertex.
    static constexpr size_t kInterfaceOffsets[kSlotCount] = {
        offsetof(UIVertex, position), offsetof(UIVertex, normal), offsetof(UIVertex, color),
        offsetof(UIVertex, uv0),      offsetof(UIVertex, uv1),    offsetof(UIVertex, tangent),
    };

    bool m_Known = false;
    bool m_InterfaceLayout = false;
    ChannelLayout m_Layout{};
    StreamInfo m_Streams[kStreams];
    bool m_Open[kSlotCount] = {};
    size_t m_Offsets[kSlotCount] = {};
};

// What every vertex of an item is carried through: its matrix, the scale that keeps its normals
// and tangents unit length, and its tint, worked out once for the colour a run of vertices shares.
class ItemVertexTransform
{
public:
    ItemVertexTransform(const CanvasDrawItem& item, bool linear) : m(item.matrix), m_ItemColor(item.color), m_Linear(linear)
    {
        const float axisLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        normalScale = axisLength > 0.000001f ? 1.0f / axisLength : 1.0f;
        m_LastTinted = white = Tint(m_LastColor);
    }

    Vector3f Direction(const Vector3f& direction) const { return m.MultiplyVector3(direction) * normalScale; }
    // The tinted colour; neighbouring vertices mostly share one, so it is reused while it holds.
    [[gnu::always_inline]] ColorRGBA32 Tinted(const uint8_t color[4])
    {
        if (std::memcmp(color, m_LastColor, 4) != 0)
        {
            m_LastTinted = Tint(color);
            std::memcpy(m_LastColor, color, 4);
        }
        return m_LastTinted;
    }

    const Matrix4x4f m;
    float normalScale;
    // The tint of a mesh without colours.
    ColorRGBA32 white;

private:
    ColorRGBA32 Tint(const uint8_t color[4]) const
    {
        return ToColor32(ColorRGBAf(ToLinear(color[0] / 255.0f, m_Linear) * m_ItemColor.r, ToLinear(color[1] / 255.0f, m_Linear) * m_ItemColor.g,
                                    ToLinear(color[2] / 255.0f, m_Linear) * m_ItemColor.b, color[3] / 255.0f * m_ItemColor.a));
    }

    const ColorRGBAf m_ItemColor;
    const bool m_Linear;
    uint8_t m_LastColor[4] = {255, 255, 255, 255};
    ColorRGBA32 m_LastTinted;
};

// Writes an item whose block holds whole UIVertex records: one loop, every attribute read from
// its record, none tested.
void WriteInterfaceVertices(const CanvasDrawItem& item, const uint8_t* block, bool linear, UIVertex* out)
{
    ItemVertexTransform transform(item, linear);
    const uint8_t* source = block + size_t(item.firstVertex) * sizeof(UIVertex);
    const uint32_t vertexCount = item.vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v, source += sizeof(UIVertex))
    {
        UIVertex in;
        std::memcpy(&in, source, sizeof(UIVertex));
        UIVertex& vertex = out[v];
        vertex.position = transform.m.MultiplyPoint3(in.position);
        vertex.normal = transform.Direction(in.normal);
        SetUIVertexColor(vertex, transform.Tinted(in.color));
        vertex.uv0 = in.uv0;
        vertex.uv1 = in.uv1;
        const Vector3f t = transform.Direction(Vector3f(in.tangent[0], in.tangent[1], in.tangent[2]));
        vertex.tangent[0] = t.x;
        vertex.tangent[1] = t.y;
        vertex.tangent[2] = t.z;
        vertex.tangent[3] = in.tangent[3];
    }
}

// Writes an item's vertices from any other layout. A missing channel gives every vertex the same
// normal, tangent or colour. One instance per set of channels present keeps those tests out of
// the loop.
template <bool kNormals, bool kTangents, bool kColors>
void WriteItemVertices(const CanvasDrawItem& item, const ChannelReader* readers, bool linear, UIVertex* out)
{
    // Copies, which the stores into the vertices cannot touch, so they stay in registers.
    const ChannelReader positions = readers[CanvasVertexChannels::kPosition];
    const ChannelReader normals = readers[CanvasVertexChannels::kNormal];
    const ChannelReader colors = readers[CanvasVertexChannels::kColor];
    const ChannelReader uv0 = readers[CanvasVertexChannels::kUV0];
    const ChannelReader uv1 = readers[CanvasVertexChannels::kUV1];
    const ChannelReader tangents = readers[CanvasVertexChannels::kTangent];
    ItemVertexTransform transform(item, linear);
    const Matrix4x4f& m = transform.m;
    const uint32_t firstVertex = item.firstVertex;
    const uint32_t vertexCount = item.vertexCount;
    const Vector3f fixedNormal = transform.Direction(Vector3f(0.0f, 0.0f, -1.0f));
    const Vector3f fixedTangent = transform.Direction(Vector3f(1.0f, 0.0f, 0.0f));
    const ColorRGBA32 fixedColor = transform.white;
    // Each field is stored straight into the buffer: a vertex built aside and copied whole is read
    // back in wider pieces than it was written, which stalls every vertex.
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint32_t at = firstVertex + v;
        UIVertex& vertex = out[v];
        Vector3f position(0.0f, 0.0f, 0.0f);
        positions.Read(at, position);
        vertex.position = m.MultiplyPoint3(position);
        if constexpr (kNormals)
        {
            Vector3f normal;
            normals.Read(at, normal);
            vertex.normal = transform.Direction(normal);
        }
        else
            vertex.normal = fixedNormal;
        if constexpr (kColors)
        {
            uint8_t color[4];
            colors.Read(at, color);
            SetUIVertexColor(vertex, transform.Tinted(color));
        }
        else
            SetUIVertexColor(vertex, fixedColor);
        Vector2f uv(0.0f, 0.0f);
        uv0.Read(at, uv);
        vertex.uv0 = uv;
        uv = Vector2f(0.0f, 0.0f);
        uv1.Read(at, uv);
        vertex.uv1 = uv;
        float tangent[4] = {fixedTangent.x, fixedTangent.y, fixedTangent.z, -1.0f};
        if constexpr (kTangents)
        {
            tangents.Read(at, tangent);
            const Vector3f t = transform.Direction(Vector3f(tangent[0], tangent[1], tangent[2]));
            tangent[0] = t.x;
            tangent[1] = t.y;
            tangent[2] = t.z;
        }
        std::memcpy(vertex.tangent, tangent, sizeof(tangent));
    }
}

using VertexWriter = void (*)(const CanvasDrawItem&, const ChannelReader*, bool, UIVertex*);
// By normals (1), tangents (2) and colours (4) present.
constexpr VertexWriter kVertexWriters[8] = {
    &WriteItemVertices<false, false, false>, &WriteItemVertices<true, false, false>, &WriteItemVertices<false, true, false>,
    &WriteItemVertices<true, true, false>,   &WriteItemVertices<false, false, true>, &WriteItemVertices<true, false, true>,
    &WriteItemVertices<false, true, true>,   &WriteItemVertices<true, true, true>,
};

// Writes an item's vertices with the writer for the channels its mesh has (inline in the geometry
// job's loop).
[[gnu::always_inline]] inline void WriteItem(CanvasVertexChannels& channels, const CanvasDrawItem& item, bool linear, UIVertex* out)
{
    channels.Open(item.meshData->vertexData);
    const ChannelReader* readers = channels.readers;
    if (channels.InInterfaceLayout())
    {
        WriteInterfaceVertices(item, readers[CanvasVertexChannels::kPosition].data, linear, out);
        return;
    }
    const int32_t variant = (readers[CanvasVertexChannels::kNormal].data ? 1 : 0) |
                            (readers[CanvasVertexChannels::kTangent].data ? 2 : 0) |
                            (readers[CanvasVertexChannels::kColor].data ? 4 : 0);
    kVertexWriters[variant](item, readers, linear, out);
}

// The kept geometry into the mapped buffers, as far as it was written.
void CopyKeptGeometry(const CanvasKeptGeometry& kept, GeometryJobOutput& output)
{
    if (output.vertices)
        std::memcpy(output.vertices, kept.vertices.data(), size_t(kept.vertexCount) * kCanvasVertexStride);
    if (output.indices)
        std::memcpy(output.indices, kept.indices.data(), size_t(kept.indexCount) * 2);
}

void GeometryJob(GeometryJobOutput& output, void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    CanvasKeptGeometry& kept = data.kept;
    SyncFence(job.geometryDependency);
    const uint32_t vertexCapacity = output.vertices ? output.vertexBytes / kCanvasVertexStride : 0;
    const uint32_t indexCapacity = output.indices ? output.indexBytes / 2 : 0;
    // Kept geometry is written aside with the buffers' capacities and then copied into them.
    const bool keep = kept.keep && output.vertices && output.indices;
    UIVertex* const vertexTarget = keep ? kept.vertices.data() : reinterpret_cast<UIVertex*>(output.vertices);
    uint16_t* const indexTarget = keep ? kept.indices.data() : output.indices;
    uint32_t written = 0;
    uint32_t indicesWritten = 0;
    // Once an item does not fit, no later one does: what was written ends where the first one
    // that did not fit starts.
    bool allWritten = true;
    uint32_t writtenEnd = 0;
    uint32_t indicesEnd = 0;
    // The items in sorted order, sub-batch by sub-batch (markers have none). Each item is asked for
    // well ahead, since the sorted order jumps about the item array, and its mesh record once it is
    // in.
    const uint32_t count = job.entryCount;
    const auto itemAt = [&](uint32_t at) -> const CanvasDrawItem& { return data.items[size_t(data.sortRecords[at].index)]; };
    CanvasVertexChannels channels;
    for (int32_t s = 0; s < data.usedSubBatches; ++s)
    {
        const CanvasSubBatch& sub = data.subBatches[size_t(s)];
        const uint32_t end = uint32_t(sub.firstEntry + sub.entryCount);
        for (uint32_t place = uint32_t(sub.firstEntry); place < end; ++place)
        {
            if (place + 2 * kPrefetchDistance < count)
            {
                const char* ahead = reinterpret_cast<const char*>(&itemAt(place + 2 * kPrefetchDistance));
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(CanvasDrawItem) - 1);
            }
            if (place + kPrefetchDistance < count)
                PrefetchMeshRecord(itemAt(place + kPrefetchDistance).meshData);
            if (place + kPrefetchDistance / 2 < count)
            {
                const CanvasDrawItem& ahead = itemAt(place + kPrefetchDistance / 2);
                PrefetchMeshRange(ahead.meshData, ahead.firstIndexByte);
            }
            const CanvasDrawItem& item = itemAt(place);
            if (written + item.vertexCount <= vertexCapacity && indicesWritten + item.indexCount <= indexCapacity)
            {
                WriteItem(channels, item, job.linearColorSpace, vertexTarget + written);
                const uint16_t* indices = item.meshData->indexBuffer.data() + item.firstIndexByte / 2;
                const uint16_t offset = uint16_t(int32_t(written) - sub.range.baseVertex - int32_t(item.firstVertex));
                uint16_t* indicesOut = indexTarget + indicesWritten;
                const uint32_t indexCount = item.indexCount;
                for (uint32_t k = 0; k < indexCount; ++k)
                    indicesOut[k] = uint16_t(indices[k] + offset);
                if (keep)
                    kept.itemFirstVertex[size_t(data.sortRecords[place].index)] = written;
            }
            else if (allWritten)
            {
                allWritten = false;
                writtenEnd = written;
                indicesEnd = indicesWritten;
            }
            written += item.vertexCount;
            indicesWritten += item.indexCount;
        }
    }
    if (keep)
    {
        kept.vertexCount = allWritten ? written : writtenEnd;
        kept.indexCount = allWritten ? indicesWritten : indicesEnd;
        CopyKeptGeometry(kept, output);
        kept.complete = allWritten;
    }
    // Then the items drop the prepare job's references.
    ChangeMeshReferences(data.items.data(), count, [](SharedMeshData& mesh) { mesh.Release(kMemVertexData); });
    job.entryCount = 0;
}

// After colour changes alone: the recoloured items' vertices rewritten in the kept geometry, and
// all of it into the buffers.
void RecolourGeometryJob(GeometryJobOutput& output, void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasKeptGeometry& kept = data.kept;
    CanvasVertexChannels channels;
    for (const uint32_t at : kept.recolouredItems)
        WriteItem(channels, data.items[at], data.job.linearColorSpace, kept.vertices.data() + kept.itemFirstVertex[at]);
    CopyKeptGeometry(kept, output);
    for (const uint32_t at : kept.recolouredItems)
        const_cast<SharedMeshData*>(data.items[at].meshData)->Release(kMemVertexData);
}

void GrowBuffer(GfxDevice& device, GfxBuffer* buffer, uint32_t size)
{
    if (buffer && buffer->size < size)
        device.UpdateBuffer(buffer, kGfxBufferDynamic, 0, size, nullptr);
}

// Schedules the geometry job that writes this frame's buffers.
void ScheduleGeometry(CanvasBatchData& data, GfxDevice& device, GeometryJobFunction function)
{
    const CanvasGeometryInputs& inputs = data.kept.inputs;
    data.geometryJob = device.AllocateGeometryJob();
    GeometryJobDesc desc;
    desc.handle = data.geometryJob;
    desc.output = &data.geometryOutput;
    desc.jobData = &data;
    desc.vertexBuffer = data.vertexBuffer;
    desc.vertexSize = inputs.vertexTotal * kCanvasVertexStride;
    desc.indexBuffer = data.indexBuffer;
    desc.indexSize = inputs.indexTotal * 2;
    device.ScheduleGeometryJobs(function, &desc, 1);
}

// Only the list's recoloured elements changed since the rebuild whose geometry is kept: their
// items take their new colours and a geometry job rewrites their vertices; the visible draws,
// their order, the batches and the indices stay. False when a whole rebuild is needed: other
// inputs changed, a recoloured element may appear or vanish (its colour's alpha), or a material
// drawn or dropped changed its liveness. Elements looked at before a later one failed may have
// given their items new colours already; the whole rebuild builds every item anew.
bool ScheduleRecolouring(CanvasBatchData& data, const CanvasElementList& list, const CanvasGeometryInputs& inputs, GfxDevice& device)
{
    CanvasKeptGeometry& kept = data.kept;
    const CanvasBatchJobState& job = data.job;
    if (!kept.complete || !(kept.inputs == inputs) || list.recoloured.empty() || !data.vertexBuffer || !data.indexBuffer)
        return false;
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
        if (job.droppedForMaterial[b])
            return false;
    LiveMaterialCheck materials;
    for (const CanvasBatch& batch : data.batches)
        if (!batch.nestedCanvasMarker && !materials.IsLive(batch.materialID))
            return false;
    const ColorRGBAf tint = TintOf(job);
    for (const int32_t index : list.recoloured)
    {
        if (index < 0 || uint32_t(index) >= inputs.elementCount)
            return false;
        const CanvasElement& element = list.elements[size_t(index)];
        const CanvasElementDraws& draws = kept.elementDraws[size_t(index)];
        // A colour shows or hides all of an element's draws at once: the same number visible
        // is the same draws.
        uint32_t visible = 0;
        ForEachVisibleDraw(element, inputs.notWorldSpace, materials, [&](int32_t, const SubMesh&) { ++visible; });
        if (visible != draws.count)
            return false;
        if (draws.count == 0)
            continue;
        uint32_t batch = 0;
        uint32_t first = draws.first;
        while (job.prepareBatches[batch].start + job.prepareBatches[batch].count <= uint64_t(index))
            first += job.visibleCounts[batch++];
        for (uint32_t at = first; at < first + draws.count; ++at)
        {
            data.items[at].color = ItemColor(element, tint, job.linearColorSpace);
            kept.recolouredItems.push_back(at);
        }
    }
    // The geometry job drops these once it is done, as after a whole rebuild.
    for (const uint32_t at : kept.recolouredItems)
        const_cast<SharedMeshData*>(data.items[at].meshData)->Retain();
    ScheduleGeometry(data, device, &RecolourGeometryJob);
    return true;
}
}  // namespace

CanvasBatchData::CanvasBatchData() = default;

CanvasBatchData::~CanvasBatchData()
{
    ReleaseCanvasBatchResources(*this);
}

bool SubMeshRangesFitTheirData(const SharedMeshData& data, const SubMesh& subMesh)
{
    if (subMesh.vertexCount > kMaxSubBatchVertices)
        return false;
    if (uint64_t(subMesh.firstVertex) + subMesh.vertexCount > data.vertexData.GetVertexCount())
        return false;
    if (subMesh.firstByte % 2 != 0)
        return false;
    return uint64_t(subMesh.firstByte / 2) + subMesh.indexCount <= data.indexBuffer.size();
}

bool SubMeshFitsItsData(const SharedMeshData& data, const SubMesh& subMesh)
{
    if (!SubMeshRangesFitTheirData(data, subMesh))
        return false;
    const uint16_t* indices = data.indexBuffer.data() + subMesh.firstByte / 2;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        if (indices[i] < subMesh.firstVertex || indices[i] - subMesh.firstVertex >= subMesh.vertexCount)
            return false;
    return true;
}

float EffectiveBucketSize(float stored)
{
    return stored > 0.0f ? stored : 0.1f;
}

bool CanShareBatch(const CanvasDrawEntry& first, const CanvasDrawEntry& second)
{
    if (!second.flat || second.nestedCanvasMarker || first.nestedCanvasMarker)
        return false;
    if (first.materialID != second.materialID || first.clipping != second.clipping ||
        first.textureID != second.textureID || first.alphaTexture != second.alphaTexture)
        return false;
    if (first.clipping)
        for (int i = 0; i < 4; ++i)
            if (std::fabs(first.clipRect[i] - second.clipRect[i]) > 0.000001f)
                return false;
    return true;
}

void SyncCanvasBatchJobs(CanvasBatchData& data)
{
    SyncFence(data.fence);
}

void WaitForCanvasBatchJobs(CanvasBatchData& data)
{
    SyncFence(data.fence);
    if (data.device && data.geometryJob.value != 0)
    {
        data.device->SyncGeometryJob(data.geometryJob);
        data.geometryJob = {};
    }
}

void SyncCanvasBatchesForDrawing(CanvasBatchData& data)
{
    WaitForCanvasBatchJobs(data);
    for (int32_t s = 0; s < data.usedSubBatches; ++s)
    {
        CanvasSubBatch& sub = data.subBatches[size_t(s)];
        if (sub.sheetPending && sub.sheet && sub.entryCount > 0 && size_t(sub.firstEntry) < data.sortRecords.size())
        {
            const CanvasDrawEntry& entry = data.entries[size_t(data.sortRecords[size_t(sub.firstEntry)].index)];
            const CanvasSheetState state = SheetStateOf(entry);
            if (!sub.sheetFilled || std::memcmp(&state, &sub.sheetState, sizeof(state)) != 0)
            {
                FillSheet(data.job, entry, *sub.sheet);
                sub.sheetState = state;
                sub.sheetFilled = true;
            }
        }
        sub.sheetPending = false;
    }
}

void ReleaseCanvasBatchResources(CanvasBatchData& data)
{
    WaitForCanvasBatchJobs(data);
    for (CanvasSubBatch& sub : data.subBatches)
        if (sub.sheet)
        {
            sub.sheet->Release(kMemShader);
            sub.sheet = nullptr;
        }
    if (data.device)
    {
        data.device->DeleteBuffer(data.vertexBuffer);
        data.device->DeleteBuffer(data.indexBuffer);
    }
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    data.vertexDeclaration = nullptr;
    data.device = nullptr;
    data.usedSubBatches = 0;
    std::vector<CanvasBatch>().swap(data.batches);
    std::vector<CanvasSubBatch>().swap(data.subBatches);
    data.bounds = MinMaxAABB{};
    data.kept = CanvasKeptGeometry{};
}

void ScheduleCanvasBatching(CanvasBatchData& data, const CanvasBatchRequest& request, GfxDevice& device, JobQueue* queue)
{
    WaitForCanvasBatchJobs(data);
    // Only a recolouring names the items it rewrites.
    data.kept.recolouredItems.clear();
    const CanvasElementList& list = *request.elements;
    CanvasGeometryInputs inputs;
    inputs.elements = list.elements.data();
    inputs.elementCount = std::min<uint32_t>(request.elementCount, uint32_t(list.elements.size()));
    inputs.contentVersion = list.contentVersion;
    inputs.vertexTotal = uint32_t(std::max(list.vertexTotal, 0));
    inputs.indexTotal = uint32_t(std::max(list.indexTotal, 0));
    inputs.notWorldSpace = request.notWorldSpace;
    inputs.linearColorSpace = IsActiveColorSpaceLinear();
    inputs.tint = ColorRGBA32(255, 255, 255, uint8_t(std::clamp(request.canvasAlpha * 255.0f + 0.5f, 0.0f, 255.0f)));
    inputs.bucketSize = request.bucketSize;
    inputs.minimumCell = request.minimumCell;
    inputs.device = &device;
    if (data.device == &device && ScheduleRecolouring(data, list, inputs, device))
        return;
    data.kept.complete = false;
    data.batches.clear();
    data.usedSubBatches = 0;
    data.bounds = MinMaxAABB{};
    if (data.device != &device)
    {
        ReleaseCanvasBatchResources(data);
        data.device = &device;
    }
    if (!data.vertexDeclaration)
        if (const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kCanvasVertexChannels))
            data.vertexDeclaration = format->GetVertexDeclaration(device, kCanvasVertexChannels, nullptr);
    if (!data.vertexBuffer)
        data.vertexBuffer = device.CreateVertexBuffer();
    if (!data.indexBuffer)
        data.indexBuffer = device.CreateIndexBuffer();
    const uint32_t vertexTotal = inputs.vertexTotal;
    const uint32_t indexTotal = inputs.indexTotal;
    GrowBuffer(device, data.vertexBuffer, vertexTotal * kCanvasVertexStride);
    GrowBuffer(device, data.indexBuffer, indexTotal * 2);
    if (request.elementCount == 0 || vertexTotal == 0 || indexTotal == 0)
        return;

    CanvasBatchJobState& job = data.job;
    job.elements = inputs.elements;
    job.elementCount = inputs.elementCount;
    job.notWorldSpace = inputs.notWorldSpace;
    job.bucketSize = inputs.bucketSize;
    job.minimumCell = inputs.minimumCell;
    job.tint = inputs.tint;
    job.linearColorSpace = inputs.linearColorSpace;
    // A canvas being recoloured keeps this rebuild's geometry, so that the next recolouring
    // rewrites only what changed.
    CanvasKeptGeometry& kept = data.kept;
    kept.inputs = inputs;
    kept.keep = !list.recoloured.empty();
    if (kept.keep)
    {
        kept.vertices.resize(vertexTotal);
        kept.indices.resize(indexTotal);
        kept.elementDraws.resize(job.elementCount);
    }
    job.mainTexID = PropertyNameToId("_MainTex");
    job.textureSampleAddID = PropertyNameToId("_TextureSampleAdd");
    job.useClipRectID = PropertyNameToId("_UseClipRect");
    job.clipRectID = PropertyNameToId("_ClipRect");
    job.entryCount = 0;
    data.entries.resize(size_t(job.elementCount) * kMaxCanvasElementDraws);
    data.items.resize(data.entries.size());
    if (kept.keep)
        kept.itemFirstVertex.resize(data.items.size());
    job.prepareBatchCount = BuildJobBatches(job.prepareBatches, job.elementCount, kMinElementsPerPrepareBatch,
                                            queue ? queue->GetWorkerCount() : 0);

    if (queue)
    {
        JobFence prepared;
        queue->ScheduleParallelJob(prepared, &PrepareJob, &data, int32_t(job.prepareBatchCount), &CombinePrepared);
        JobFence sorted;
        queue->ScheduleJobDepends(sorted, &SortJob, &data, prepared);
        queue->ScheduleJobDepends(data.fence, &BuildBatchesJob, &data, sorted);
    }
    else
    {
        for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
            PrepareJob(&data, b);
        CombinePrepared(&data);
        SortJob(&data);
        BuildBatchesJob(&data);
    }
    job.geometryDependency = data.fence;
    ScheduleGeometry(data, device, &GeometryJob);
}
