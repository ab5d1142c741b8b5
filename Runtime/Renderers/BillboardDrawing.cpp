/*
 * Turns billboard instances into vertices and indices in dynamic chunks and draws them with their
 * asset's shader properties. A single billboard is written on the calling thread, while a batch is
 * opened, filled and then drawn by splitting its instances by asset and handing each run to
 * geometry jobs. The batch being filled sits in one file-wide pointer, so begin, add and draw must
 * follow in that order on one thread. Jobs hold their own references to the batch and the asset's
 * data and drop them when done. The camera part sets the vectors and keyword the shader reads,
 * with a scope that puts the earlier values back.
 */
#include "Runtime/Renderers/BillboardDrawing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kBillboardStride = sizeof(BillboardVertex);
// A group's vertices are indexed from its first vertex with 16 bits.
constexpr uint32_t kMaxBillboardGroupVertices = 65536;
// Bites only for one-vertex assets, where 65536 / 1 would otherwise allow one instance more.
constexpr uint32_t kMaxBillboardGroupInstances = 65535;
constexpr const char* kFaceCameraPositionKeyword = "BILLBOARD_FACE_CAMERA_POS";
// The order must match the values array in SetBillboardCameraParams, and the scope saves and
// restores by the same positions.
constexpr const char* kBillboardCameraVectorNames[3] = {"kolvi_BillboardTangent", "kolvi_BillboardNormal",
                                               "kolvi_BillboardCameraParams"};
constexpr const char* kBillboardImageTexCoordNames[kMaxBillboardImageTexCoords] = {
    "kolvi_BillboardImageTexCoords0",  "kolvi_BillboardImageTexCoords1",  "kolvi_BillboardImageTexCoords2",
    "kolvi_BillboardImageTexCoords3",  "kolvi_BillboardImageTexCoords4",  "kolvi_BillboardImageTexCoords5",
    "kolvi_BillboardImageTexCoords6",  "kolvi_BillboardImageTexCoords7",  "kolvi_BillboardImageTexCoords8",
    "kolvi_BillboardImageTexCoords9",  "kolvi_BillboardImageTexCoords10", "kolvi_BillboardImageTexCoords11",
    "kolvi_BillboardImageTexCoords12", "kolvi_BillboardImageTexCoords13", "kolvi_BillboardImageTexCoords14",
    "kolvi_BillboardImageTexCoords15"};

// Owns one reference to the batch from BeginBillboardBatch until DrawBillboardBatch takes it over;
// null in between.
BillboardBatch* s_CurrentBillboardBatch = nullptr;

// Position, a two-wide and a four-wide texture coordinate in one stream.
const MeshVertexFormat& GetBillboardVertexFormat()
{
    // Worked out on the first call and kept, since the layout is the same for every billboard.
    static const MeshVertexFormat* format = [] {
        ChannelFormats formats = DefaultChannelFormats();
        // Widened to four components to carry width scale, height scale, rotation and the extra
        // value, which BuildBillboardGeometry writes after the corner.
        formats[kShaderChannelTexCoord1].dimension = 4;
        VertexData layout;
        // Zero vertices: the data exists only to describe channels and streams.
        layout.Resize(0, kBillboardChannelMask, 0, kDefaultStreamMasks, formats);
        return GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }();
    return *format;
}

void DrawBillboardChunk(GfxDevice& device, DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk,
                        const ChannelAssignments& channels, const SharedBillboardData& data,
                        const DynamicVBODrawRange* range)
{
    // Filled anew for each chunk, so every draw carries the size and rectangles of its own asset.
    // A null range means one billboard filling the chunk.
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetBillboardShaderProperties(sheet, data);
    device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(device, &sheet));
    const MeshVertexFormat& format = GetBillboardVertexFormat();
    vbo.DrawChunk(chunk, channels, format.GetAvailableChannels(),
                  format.GetVertexDeclaration(device, channels.channelMask, nullptr), range, range ? 1 : 0);
}

// What one job of a batch draw writes from; freed by the job.
struct alignas(16) BillboardJobRecord
{
    // The scheduler gets a pointer to this member, so the record must stay at its address until
    // the job has run.
    GeometryJobOutput output;
    // A counted reference, like the batch below: both are retained before scheduling, so the job
    // can read them even if the asset is edited or the drawing function has returned.
    SharedBillboardData* data = nullptr;
    BillboardBatch* batch = nullptr;
    // First instance of the whole run, from which vertices are numbered; first and end bound this
    // job's own share, with end excluded.
    uint32_t groupStart = 0;
    uint32_t first = 0;
    uint32_t end = 0;
};

// Runs on a worker; without output (no chunk) it only gives back its references and record.
void RunBillboardJob(GeometryJobOutput& output, void* jobData)
{
    auto* record = static_cast<BillboardJobRecord*>(jobData);
    if (output.vertices && output.indices)
        BuildBillboardGeometry(output.vertices, output.indices, *record->data, record->batch->instances.data(),
                               record->groupStart, record->first, record->end);
    // Released only after the geometry is written, because the instances live in the batch and the
    // corners in the data.
    record->data->Release();
    record->batch->Release();
    // The record was built with placement new in raw memory, so it is destroyed and freed in two
    // steps.
    record->~BillboardJobRecord();
    KV_FREE(kMemTempJobAlloc, record);
}

Vector4Values ToBillboardVector(const Vector3f& v, float w)
{
    return Vector4Values{v.x, v.y, v.z, w};
}
} // namespace

void BuildBillboardGeometry(uint8_t* vertices, uint16_t* indices, const SharedBillboardData& data,
                            const BillboardInstance* instances, uint32_t groupStart, uint32_t first, uint32_t end)
{
    // Both output pointers address this job's own part of the chunk and are filled from their
    // start, while the index values count from the start of the run. That lets several jobs write
    // neighbouring parts of one chunk without knowing of each other.
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    auto* out = reinterpret_cast<BillboardVertex*>(vertices);
    for (uint32_t i = first; i < end; ++i)
    {
        const BillboardInstance& instance = instances[i];
        // With groupStart 100 and 4 vertices, instance 102 starts at vertex 8, so its corners 0,
        // 1, 2 become 8, 9, 10. The caller limits the run so that the sum still fits 16 bits.
        const uint32_t baseVertex = (i - groupStart) * vertexCount;
        for (uint32_t k = 0; k < indexCount; ++k)
            *indices++ = uint16_t(data.indices[k] + baseVertex);
        // All corners of an instance repeat its position, scales and rotation; only the 2D corner
        // differs, and no transform is applied here.
        for (uint32_t j = 0; j < vertexCount; ++j)
            *out++ = BillboardVertex{instance.position, data.vertices[j], instance.widthScale, instance.heightScale,
                                     instance.rotation, instance.extra};
    }
}

void DrawBillboard(const ChannelAssignments& channels, const SharedBillboardData& data, float widthScale,
                   float heightScale, float rotation, float extra)
{
    if (widthScale <= 0.0f || heightScale <= 0.0f)
        return;
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // The counts are tested before GetChunk, so no chunk is requested for an asset without
    // geometry.
    if (vertexCount == 0 || indexCount == 0 || !vbo ||
        !vbo->GetChunk(kBillboardStride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    // The position is the origin, so the world matrix already set on the device places the
    // billboard, unlike in a batch.
    const BillboardInstance instance{&data, Vector3f(0.0f, 0.0f, 0.0f), widthScale, heightScale, rotation, extra};
    BuildBillboardGeometry(chunk.vertices, chunk.indices, data, &instance, 0, 0, 1);
    // The chunk is handed back with the counts written before it is drawn.
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    DrawBillboardChunk(device, *vbo, chunk, channels, data, nullptr);
}

void BeginBillboardBatch(uint32_t capacity)
{
    // A batch that was begun but never drawn is dropped here, and its billboards with it.
    if (s_CurrentBillboardBatch)
        s_CurrentBillboardBatch->Release();
    s_CurrentBillboardBatch = KV_NEW(BillboardBatch, kMemTempJobAlloc);
    // Only saves regrowth; more than capacity instances can still be added.
    s_CurrentBillboardBatch->instances.reserve(capacity);
}

bool AddBillboardToBatch(const SharedBillboardData& data, const Vector3f& position, float widthScale,
                         float heightScale, float rotation, float extra)
{
    // Returns false without an open batch or with a scale of zero or less, which DrawBillboard
    // skips as well.
    if (!s_CurrentBillboardBatch || widthScale <= 0.0f || heightScale <= 0.0f)
        return false;
    // Stores a plain pointer and takes no reference, so the data must stay alive until
    // DrawBillboardBatch retains it for the jobs.
    s_CurrentBillboardBatch->instances.push_back(
        BillboardInstance{&data, position, widthScale, heightScale, rotation, extra});
    return true;
}

const BillboardBatch* GetCurrentBillboardBatch()
{
    // Lends the pointer without a reference; it is null when no batch is open.
    return s_CurrentBillboardBatch;
}

void DrawBillboardBatch(const ChannelAssignments& channels)
{
    BillboardBatch* batch = s_CurrentBillboardBatch;
    // Cleared at once, so this function owns the batch's reference and must release it on each way
    // out.
    s_CurrentBillboardBatch = nullptr;
    if (!batch)
        return;
    dynamic_array<BillboardInstance>& instances = batch->instances;
    const uint32_t count = uint32_t(instances.size());
    if (count == 0)
    {
        batch->Release();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Instance positions are world positions.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    std::vector<GeometryJobDesc> jobs;
    uint32_t first = 0;
    while (first < count)
    {
        // Each pass takes the asset of the first instance not yet drawn. The partition below moves
        // only instances from first onwards, so those already given to earlier jobs stay where
        // they are.
        const SharedBillboardData* data = instances[first].data;
        // This asset's instances move together behind the first, each side keeping its order.
        const auto groupEnd = std::stable_partition(instances.begin() + first, instances.end(),
                                                    [data](const BillboardInstance& i) { return i.data == data; });
        const uint32_t vertexCount = uint32_t(data->vertices.size());
        const uint32_t indexCount = uint32_t(data->indices.size());
        const uint32_t groupSize = uint32_t(groupEnd - instances.begin()) - first;
        // An asset without geometry has its whole group skipped, with no job and no chunk.
        if (vertexCount == 0 || indexCount == 0)
        {
            first += groupSize;
            continue;
        }
        // Runs that 16-bit indices can address from their own first vertex.
        const uint32_t runLimit = std::min(kMaxBillboardGroupInstances, std::max(1u, kMaxBillboardGroupVertices / vertexCount));
        // With 4 vertices the limit is 65536 / 4 = 16384, so 20,000 instances are drawn as runs of
        // 16,384 and 3,616. The lower bound of 1 keeps the loop advancing when an asset has more
        // than 65,536 vertices and the division gives 0.
        const uint32_t run = std::min(groupSize, runLimit);
        // Rounding down means that jobs are never smaller than kBillboardInstancesPerJob, except
        // when the run itself is smaller and gets a single job.
        const uint32_t jobCount = run < kBillboardInstancesPerJob ? 1 : run / kBillboardInstancesPerJob;
        const uint32_t perJob = run / jobCount;
        jobs.clear();
        for (uint32_t job = 0; job < jobCount; ++job)
        {
            void* memory = KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(BillboardJobRecord), alignof(BillboardJobRecord));
            auto* record = new (memory) BillboardJobRecord;
            // The const is cast away for the reference count; the job only reads the arrays.
            record->data = const_cast<SharedBillboardData*>(data);
            // Retained before the job is scheduled, as the job may release it at any moment after
            // that. The extra count also makes a later edit of the asset copy the data first.
            record->data->Retain();
            record->batch = batch;
            batch->Retain();
            record->groupStart = first;
            record->first = first + job * perJob;
            // The last job takes what the division leaves over: 10 instances in 3 jobs are split
            // 3, 3 and 4.
            record->end = job + 1 == jobCount ? first + run : record->first + perJob;
            const uint32_t instancesOfJob = record->end - record->first;
            GeometryJobDesc desc;
            desc.handle = device.AllocateGeometryJob();
            desc.output = &record->output;
            desc.jobData = record;
            desc.vertexStride = kBillboardStride;
            // Exact sizes of this job's part, matching what BuildBillboardGeometry writes for its
            // instances.
            desc.vertexCount = instancesOfJob * vertexCount;
            desc.indexCount = instancesOfJob * indexCount;
            jobs.push_back(desc);
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunBillboardJob, jobs.data(), int32_t(jobs.size()), kPrimitiveTriangles,
                                              chunk);
        // The first job's handle is the chunk's fence.
        device.SyncGeometryJob(jobs[0].handle);
        DynamicVBO* vbo = device.GetDynamicVBO();
        // Without a chunk nothing is drawn, but the loop goes on, and the jobs still give back
        // their references.
        if (vbo && !chunk.IsNull())
        {
            // Covers the whole run from the chunk's first vertex and index, whatever number of
            // jobs wrote it.
            const DynamicVBODrawRange range{kBillboardStride, 0, run * vertexCount, 0, run * indexCount};
            DrawBillboardChunk(device, *vbo, chunk, channels, *data, &range);
        }
        // Advances by the run, not the group; the rest of a large group is already at the front
        // and forms the next run.
        first += run;
    }
    // Drops the reference taken over from the file-wide pointer; jobs hold their own.
    batch->Release();
}

void SetBillboardShaderProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data)
{
    // The shader picks a view among the rectangles it is given, so the count is of those.
    const int32_t count = std::min(int32_t(data.imageTexCoords.size()), kMaxBillboardImageTexCoords);
    // One property for each rectangle, plus the info and size vectors.
    sheet.ReserveProperties(size_t(count) + 2);
    // The second component is views per radian: with 8 rectangles an angle of pi times 8 / (2 pi)
    // gives 4, halfway round.
    sheet.SetVector(PropertyNameToId("kolvi_BillboardInfo"), ShaderVector4{float(count), float(count) / kBillboardTwoPi, 0, 0});
    sheet.SetVector(PropertyNameToId("kolvi_BillboardSize"), ShaderVector4{data.width, data.height, data.bottom, 0});
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector4f& rect = data.imageTexCoords[size_t(i)];
        sheet.SetVector(PropertyNameToId(kBillboardImageTexCoordNames[i]), ShaderVector4{rect.x, rect.y, rect.z, rect.w});
    }
}

void SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinValuesBlock& builtins, bool faceCameraPosition,
                              const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition)
{
    const int32_t keyword = ShaderKeywords::Create(kFaceCameraPositionKeyword);
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    // The third row of the view matrix is the camera's z axis in world space. With an identity
    // matrix it is (0, 0, 1), which gives the tangent (-1, 0, 0), the normal (0, 0, 1) and an
    // angle of pi / 2.
    const Vector3f forward(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2));
    Vector3f tangent(-forward.z, 0.0f, forward.x);
    // Looking straight up or down there is no horizontal perpendicular: the camera's x axis stands in.
    if (SqrMagnitude(tangent) <= 1e-6f)
        tangent = Vector3f(worldToCamera.Get(0, 0), worldToCamera.Get(0, 1), worldToCamera.Get(0, 2));
    else
        tangent = Normalize(tangent);
    // Built from x and z only, so the normal stays horizontal and perpendicular to the tangent.
    const Vector3f normal = Normalize(Vector3f(tangent.z, 0.0f, -tangent.x));
    float angle = std::atan2(-tangent.x, tangent.z);
    // Brings the range of atan2 to 0 up to two pi, so -pi / 2 becomes 3 pi / 2.
    if (angle < 0.0f)
        angle += kBillboardTwoPi;
    const Vector4Values values[3] = {ToBillboardVector(tangent, 0.0f), ToBillboardVector(normal, 0.0f), ToBillboardVector(cameraPosition, angle)};
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t index = 0;
        // A vector the built-in table does not know is skipped, leaving the others unaffected.
        if (FindBuiltinVector(kBillboardCameraVectorNames[i], index))
            builtins.vectors[index] = values[i];
    }
}

BillboardCameraParamsScope::BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinValuesBlock& builtins)
    : m_Keywords(keywords), m_Builtins(builtins),
      m_SavedKeyword(keywords.IsEnabled(ShaderKeywords::Create(kFaceCameraPositionKeyword)))
{
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t index = 0;
        // A name that is not found is saved as zeros, which the destructor does not write as long
        // as the lookup fails there too.
        m_Saved[i] = FindBuiltinVector(kBillboardCameraVectorNames[i], index) ? builtins.vectors[index] : Vector4Values{};
    }
}

BillboardCameraParamsScope::~BillboardCameraParamsScope()
{
    // Without a call to Set there is nothing to put back, so changes made by others during the
    // scope are left alone.
    if (!m_Changed)
        return;
    const int32_t keyword = ShaderKeywords::Create(kFaceCameraPositionKeyword);
    if (m_SavedKeyword)
        m_Keywords.Enable(keyword);
    else
        m_Keywords.Disable(keyword);
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t index = 0;
        if (FindBuiltinVector(kBillboardCameraVectorNames[i], index))
            m_Builtins.vectors[index] = m_Saved[i];
    }
}

void BillboardCameraParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera,
                                     const Vector3f& cameraPosition)
{
    // May be called repeatedly, for instance once per camera: the saved values date from the
    // constructor, so the destructor still restores the state from before the first call.
    SetBillboardCameraParams(m_Keywords, m_Builtins, faceCameraPosition, worldToCamera, cameraPosition);
    m_Changed = true;
}
