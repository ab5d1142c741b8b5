#pragma once
// Canvas batching: a canvas's element list turned into draw batches on worker jobs. A parallel
// prepare job decides which element draws are visible, a sort job gives each a depth on a spatial
// grid and orders them, a batch-build job cuts batches and sub-batches with their property sheets
// (its fence is the canvas's), and a geometry job that the device runs after that fence writes all
// vertices and indices into the canvas's one vertex and one 16-bit index buffer.
//
// Everything the jobs use lives in the canvas's CanvasBatchData and only grows, so a frame in steady
// state allocates nothing. The main thread waits for the fence before it changes the element list or
// frees batch data, and for the geometry job too before it draws.
#include <cstdint>
#include <vector>

#include "Runtime/Canvas/CanvasElement.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/UIVertex.h"

class GfxDevice;
class JobQueue;
class ShaderPropertySheet;
class VertexDeclaration;

constexpr uint32_t kCanvasVertexStride = 60;
// Position, normal, colour, uv0, uv1 and tangent: the layout of UIVertex.
constexpr uint32_t kCanvasVertexChannels = 159;
constexpr uint32_t kMinElementsPerPrepareBatch = 1024;
// A sub-batch's vertices are addressed by 16-bit indices.
constexpr uint32_t kMaxSubBatchVertices = 65535;

struct CanvasBatch
{
    uint8_t nestedCanvasMarker = 0;
    int32_t materialID = 0;
    int32_t firstSubBatch = 0;
    int32_t subBatchCount = 0;
};

// What a sub-batch's sheet is filled from: a sheet already filled from the same state is left as it is.
struct CanvasSheetState
{
    int32_t textureID = 0;
    float textureSampling[4] = {};
    int32_t alphaTexture = 0;
    int32_t clipping = 0;
    float clipRect[4] = {};
};

struct CanvasSubBatch
{
    // One reference; kept for reuse from frame to frame.
    ShaderPropertySheet* sheet = nullptr;
    // The state the sheet was last filled from; none before the first fill.
    CanvasSheetState sheetState;
    bool sheetFilled = false;
    // Its entries' places in the sorted order.
    int32_t firstEntry = 0;
    int32_t entryCount = 0;
    // The sheet takes the first entry's state, filled in on the main thread when the batches are
    // synced (the property names it sets may be registered only there); cleared once looked at.
    bool sheetPending = false;
    DrawBuffersRange range;
};

// What the sort and the batch cutting read of a visible draw (an element and one of its draw
// slots): its sort keys, the state its sub-batch shares, its sub-mesh's counts and its rectangle in
// the plane. Kept small, since the sort reads these records in element order and the batch cutting
// in sorted order.
struct CanvasDrawEntry
{
    int32_t materialID = 0;
    int32_t textureID = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // Texel size x and y, data width and height.
    float textureSampling[4] = {};
    // x, y, width, height.
    float clipRect[4] = {};
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    bool alphaTexture = false;
    bool clipping = false;
    bool nestedCanvasMarker = false;
    bool flat = true;
};

// What the geometry job reads of a visible draw, at its entry's place; a marker's has no mesh data.
struct CanvasDrawItem
{
    const SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    Matrix4x4f matrix;
    // Tinted by the canvas and in the active colour space.
    ColorRGBAf color;
};

// What the jobs of one frame share; filled on the main thread before they are scheduled.
struct CanvasBatchJobState
{
    const CanvasElement* elements = nullptr;
    uint32_t elementCount = 0;
    bool notWorldSpace = true;
    float bucketSize = 0.1f;
    int32_t minimumCell = 120;
    ColorRGBA32 tint{255, 255, 255, 255};
    bool linearColorSpace = false;
    JobBatchRecord prepareBatches[kMaxJobBatches] = {};
    uint32_t prepareBatchCount = 0;
    // Per prepare batch: visible entries and their bounds, and whether a draw was dropped for a
    // material that is not live (one that may come back).
    uint32_t visibleCounts[kMaxJobBatches] = {};
    MinMaxAABB batchBounds[kMaxJobBatches];
    bool droppedForMaterial[kMaxJobBatches] = {};
    uint32_t entryCount = 0;
    MinMaxAABB bounds;
    JobFence geometryDependency;
    // Property identifiers, resolved on the main thread.
    int32_t mainTexID = 0;
    int32_t textureSampleAddID = 0;
    int32_t useClipRectID = 0;
    int32_t clipRectID = 0;
};

struct CanvasSortRecord
{
    int32_t index;
    int32_t depth;
    int32_t materialID;
    uint32_t textureID;
};

// The sort job's depth grid: one cell per square of the content (at most 258 along an axis), each
// the head of a list of the flat entries placed on it. A cell counts as empty unless its stamp is
// the grid's current one, so the grid is emptied by a new stamp instead of a pass over its cells.
struct CanvasDepthGridCell
{
    uint32_t stamp = 0;
    int32_t firstMember = -1;
};

struct CanvasDepthGridMember
{
    int32_t entry;
    int32_t depth;
    int32_t next;
    // The entry's bounds in the plane, kept here so that a look at a cell reads no entry.
    float minX, minY, maxX, maxY;
};

struct CanvasDepthGrid
{
    std::vector<CanvasDepthGridCell> cells;
    std::vector<CanvasDepthGridMember> members;
    uint32_t stamp = 0;
};

// Where an element's visible draws went: the first of its items (counted within its prepare
// batch) and how many.
struct CanvasElementDraws
{
    uint32_t first = 0;
    uint32_t count = 0;
};

// What a rebuild's geometry was worked out from, beside the elements themselves.
struct CanvasGeometryInputs
{
    const CanvasElement* elements = nullptr;
    uint32_t elementCount = 0;
    uint32_t contentVersion = 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    bool notWorldSpace = true;
    bool linearColorSpace = false;
    ColorRGBA32 tint{255, 255, 255, 255};
    float bucketSize = 0.0f;
    int32_t minimumCell = 0;
    GfxDevice* device = nullptr;

    bool operator==(const CanvasGeometryInputs&) const = default;
};

// A canvas's last geometry, kept while its elements are being recoloured or moved. A rebuild after
// colour changes and moves that change no overlap has the same visible draws, order, batches and
// indices: it rewrites only the redrawn elements' vertices here and hands the whole of it to the
// device (a buffer is written whole, since mapping it may drop what it held).
struct CanvasKeptGeometry
{
    std::vector<UIVertex> vertices;
    std::vector<uint16_t> indices;
    // Per element, filled by the prepare job of a rebuild that keeps its geometry.
    std::vector<CanvasElementDraws> elementDraws;
    // Per item (element order): the first vertex it wrote.
    std::vector<uint32_t> itemFirstVertex;
    // The items a redrawing rewrites.
    std::vector<uint32_t> redrawnItems;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // This rebuild keeps its geometry (set when it is scheduled).
    bool keep = false;
    // What is kept is all that the buffers hold (set by the geometry job).
    bool complete = false;
    CanvasGeometryInputs inputs;
};

struct CanvasBatchData
{
    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    std::vector<CanvasBatch> batches;
    // Grows only; every slot keeps its sheet.
    std::vector<CanvasSubBatch> subBatches;
    int32_t usedSubBatches = 0;
    MinMaxAABB bounds;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexStride = kCanvasVertexStride;
    VertexDeclaration* vertexDeclaration = nullptr;
    GfxDevice* device = nullptr;
    JobFence fence;
    GeometryJobHandle geometryJob;

    // The jobs' work arrays (grow only).
    CanvasBatchJobState job;
    // The visible draws in element order: entries and their items at the same places.
    std::vector<CanvasDrawEntry> entries;
    std::vector<CanvasDrawItem> items;
    // The sorted order: each record names its entry.
    std::vector<CanvasSortRecord> sortRecords;
    // The radix sort's second buffer.
    std::vector<CanvasSortRecord> sortScratch;
    CanvasDepthGrid depthGrid;
    GeometryJobOutput geometryOutput;
    CanvasKeptGeometry kept;
};

// What one canvas's batching is scheduled with.
struct CanvasBatchRequest
{
    const CanvasElementList* elements = nullptr;
    // 0 when the canvas's alpha is 0.
    uint32_t elementCount = 0;
    bool notWorldSpace = true;
    float bucketSize = 0.1f;
    int32_t minimumCell = 120;
    float canvasAlpha = 1.0f;
};

// Waits for last frame's geometry job, resets the batches, grows the buffers and schedules this
// frame's jobs on the queue (all of them at once on this thread without one). Nothing is scheduled
// for no elements, vertices or indices. When only colours and places changed since a rebuild that
// kept its geometry, and no move changed what overlaps what, only a geometry job is scheduled: it
// rewrites the redrawn elements' vertices and writes the buffers from the kept geometry. The
// caller empties the list's redrawn elements.
void ScheduleCanvasBatching(CanvasBatchData& data, const CanvasBatchRequest& request, GfxDevice& device, JobQueue* queue);
// Waits for the batch-build fence.
void SyncCanvasBatchJobs(CanvasBatchData& data);
// Waits for the fence and the geometry job: no job reads the elements' mesh data any more.
void WaitForCanvasBatchJobs(CanvasBatchData& data);
// Waits for the fence and the geometry job: batches and buffers are complete.
void SyncCanvasBatchesForDrawing(CanvasBatchData& data);
// Drops every sheet, retires the geometry job, deletes both buffers and frees the arrays.
void ReleaseCanvasBatchResources(CanvasBatchData& data);

// The sub-mesh's vertex and index ranges lie inside its mesh data, and its vertices fit one
// sub-batch. Stored sub-mesh ranges are not checked against the vertices when a mesh loads.
bool SubMeshRangesFitTheirData(const SharedMeshData& data, const SubMesh& subMesh);
// The ranges fit and the sub-mesh indexes only its own vertices.
bool SubMeshFitsItsData(const SharedMeshData& data, const SubMesh& subMesh);
// The bucket size of m_SortingBucketNormalizedSize: 0.1 for 0, a negative or NaN value.
float EffectiveBucketSize(float stored);
// Two entries share a batch: the second flat and no marker, same material, clipping, texture and
// alpha-texture flag, clip rectangles within 0.000001 when clipping.
bool CanShareBatch(const CanvasDrawEntry& first, const CanvasDrawEntry& second);
