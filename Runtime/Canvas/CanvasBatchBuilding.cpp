// The batch-build job: batches by material, sub-batches of entries that share their state, and
// each sub-batch's property sheet, filled on the main thread before drawing.
#include <cstring>
#include <limits>

#include "Runtime/Canvas/CanvasBatchJobs.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Compared byte by byte, so it has no padding.
static_assert(sizeof(CanvasSheetState) == 11 * sizeof(int32_t));

// Gathers the entry values that FillSheet reads. A value newly used there has to be added here
// too, or a sheet would keep its old content when that value changes. The clip rectangle is copied
// just for clipped entries, so one left in an unclipped entry does not count as a difference.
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

// Sets four properties, the number reserved. The entry's clip rectangle is position and size, the
// property takes two corners: (10, 20, 100, 50) becomes (10, 20, 110, 70). Without clipping the
// corners are infinite, so no point lies outside.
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
}  // namespace

namespace canvasbatching
{
// Walks the sorted entries once. A run of one material becomes a batch, a nested canvas marker a
// batch without sub-batches, so entries A, A, marker, A give three batches. Within a run, entries
// that can share state are merged into sub-batches.
void BuildBatchesJob(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    const CanvasBatchJobState& job = data.job;
    const uint32_t count = job.entryCount;
    data.batches.clear();
    // Just the count is reset. The sub-batches and their sheets stay in the array for reuse, so
    // those past the count hold leftovers and must not be read.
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
        // The material is compared with that of the run's first entry; a marker ends the run even
        // if the same material follows it.
        while (i < count && !sorted(i).nestedCanvasMarker && sorted(i).materialID == first.materialID)
        {
            const CanvasDrawEntry& head = sorted(i);
            if (size_t(data.usedSubBatches) == data.subBatches.size())
                data.subBatches.emplace_back();
            CanvasSubBatch& sub = data.subBatches[size_t(data.usedSubBatches++)];
            if (!sub.sheet)
                sub.sheet = KV_NEW(ShaderPropertySheet, kMemShader, kMemShader);
            sub.firstEntry = int32_t(i);
            // Leaves the filling to SyncCanvasBatchesForDrawing. The flag for a filled sheet and
            // its last state are kept, so an unchanged sheet can be used again.
            sub.sheetPending = true;
            sub.range = DrawBuffersRange{};
            // Offsets run on across sub-batches and batches, in sorted order. Indices take two
            // bytes: after three quads of 4 vertices and 6 indices the next sub-batch starts at
            // byte 36 with base vertex 12.
            sub.range.firstIndexByte = 2 * indicesBefore;
            sub.range.baseVertex = verticesBefore;
            uint32_t vertices = 0;
            uint32_t indices = 0;
            uint32_t j = i;
            // The first entry is taken without a test, so the loop advances even if that entry
            // alone exceeds kMaxSubBatchVertices. Later ones are compared with the head, not with
            // their neighbour, so small differences in clip rectangles cannot add up.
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
}  // namespace canvasbatching

// The order of the arguments matters: flatness is asked of the second entry alone, so an entry
// that is not flat can start a sub-batch but not join one.
bool CanShareBatch(const CanvasDrawEntry& first, const CanvasDrawEntry& second)
{
    if (!second.flat || second.nestedCanvasMarker || first.nestedCanvasMarker)
        return false;
    if (first.materialID != second.materialID || first.clipping != second.clipping ||
        first.textureID != second.textureID || first.alphaTexture != second.alphaTexture)
        return false;
    // Rectangles may differ by up to 0.000001 per component, so 1.0 and 1.0000005 still match.
    // Unclipped entries skip the test, whatever rectangle they hold.
    if (first.clipping)
        for (int i = 0; i < 4; ++i)
            if (std::fabs(first.clipRect[i] - second.clipRect[i]) > 0.000001f)
                return false;
    return true;
}

// Has to run on the main thread after the build and before drawing. Without a new build no sheet
// is pending, and the loop changes nothing.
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
            // A sheet that was not filled before has no state to compare with, so it is filled in
            // any case.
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
