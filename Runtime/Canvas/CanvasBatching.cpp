#include "Runtime/Canvas/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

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

bool IsFinite(const MinMaxAABB& box)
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

// The sub-mesh's ranges fit and it indexes only its own vertices.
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

void BuildEntry(const CanvasElement& element, int32_t slot, CanvasDrawEntry& entry)
{
    const bool inUse = slot < element.drawCount;
    static_cast<CanvasDrawState&>(entry) = element;
    entry.materialID = inUse ? element.materialIDs[slot] : 0;
    entry.meshData = element.meshData;
    entry.subMesh = inUse ? element.subMeshes[slot] : SubMesh{};
    entry.bounds = element.canvasBounds;
}

bool IsVisible(const CanvasElement& element, const CanvasDrawEntry& entry, bool notWorldSpace)
{
    if (entry.nestedCanvasMarker)
        return true;
    if (notWorldSpace && entry.rectanglePair[0] >= entry.rectanglePair[4] && entry.rectanglePair[1] >= entry.rectanglePair[5])
        return false;
    if (!IsFinite(entry.bounds))
        return false;
    if (!entry.meshData || entry.subMesh.vertexCount == 0 || entry.subMesh.indexCount == 0)
        return false;
    if (element.cull || !(entry.inheritedAlpha > 0.0f) || !(entry.color.a > 0.0f))
        return false;
    if (!SubMeshFitsItsData(*entry.meshData, entry.subMesh))
        return false;
    return entry.materialID != 0 && LookUpLiveObjectLocked(entry.materialID) != nullptr;
}

void PrepareJob(void* userData, unsigned batchIndex)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    const JobBatchRecord& batch = job.prepareBatches[batchIndex];
    CanvasDrawEntry* out = data.entries.data() + batch.start * kMaxCanvasElementDraws;
    uint32_t visible = 0;
    MinMaxAABB bounds;
    for (uint64_t e = batch.start; e < batch.start + batch.count; ++e)
    {
        const CanvasElement& element = job.elements[e];
        const int32_t slots = std::max(element.drawCount, 1);
        for (int32_t slot = 0; slot < slots; ++slot)
        {
            CanvasDrawEntry& entry = out[visible];
            BuildEntry(element, slot, entry);
            if (!IsVisible(element, entry, job.notWorldSpace))
                continue;
            if (!entry.nestedCanvasMarker)
            {
                const_cast<SharedMeshData*>(entry.meshData)->Retain();
                Union(bounds, entry.bounds);
            }
            ++visible;
        }
    }
    job.visibleCounts[batchIndex] = visible;
    job.batchBounds[batchIndex] = bounds;
}

void CombinePrepared(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    uint32_t count = 0;
    job.bounds = MinMaxAABB{};
    for (uint32_t b = 0; b < job.prepareBatchCount; ++b)
    {
        const CanvasDrawEntry* from = data.entries.data() + job.prepareBatches[b].start * kMaxCanvasElementDraws;
        CanvasDrawEntry* to = data.entries.data() + count;
        if (from != to)
            std::memmove(static_cast<void*>(to), from, sizeof(CanvasDrawEntry) * job.visibleCounts[b]);
        count += job.visibleCounts[b];
        Union(job.bounds, job.batchBounds[b]);
    }
    job.entryCount = count;
    for (uint32_t i = 0; i < count; ++i)
        data.entries[i].index = int32_t(i);
}

bool Overlaps(const CanvasDrawEntry& a, const CanvasDrawEntry& b)
{
    return a.bounds.m_Max.x > b.bounds.m_Min.x && a.bounds.m_Max.y > b.bounds.m_Min.y &&
           a.bounds.m_Min.x < b.bounds.m_Max.x && a.bounds.m_Min.y < b.bounds.m_Max.y;
}

struct GridMember
{
    int32_t entry;
    int32_t depth;
};

void SortJob(void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    const uint32_t count = job.entryCount;
    const Vector3f extent = (job.bounds.m_Max - job.bounds.m_Min) * 0.5f;
    const float largest = job.bounds.IsValid() ? std::max(extent.x, extent.y) : 0.0f;
    double cell = std::max(std::floor(double(job.bucketSize) * double(largest)), double(job.minimumCell));
    cell = std::max({cell, 2.0 * double(largest) / kMaxGridCellsPerAxis, 1.0});

    data.sortRecords.resize(count);
    std::unordered_map<uint64_t, std::vector<GridMember>> grid;
    int32_t maxDepth = 0;
    int32_t base = 0;
    bool inRun = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const CanvasDrawEntry& entry = data.entries[i];
        CanvasSortRecord& record = data.sortRecords[i];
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
            grid.clear();
            base = maxDepth + 1;
            inRun = false;
        }
        const int64_t column0 = int64_t(std::floor(double(entry.bounds.m_Min.x) / cell));
        const int64_t column1 = std::max(int64_t(std::ceil(double(entry.bounds.m_Max.x) / cell)) - 1, column0);
        const int64_t row0 = int64_t(std::floor(double(entry.bounds.m_Min.y) / cell));
        const int64_t row1 = std::max(int64_t(std::ceil(double(entry.bounds.m_Max.y) / cell)) - 1, row0);
        auto key = [](int64_t column, int64_t row) { return (uint64_t(uint32_t(column)) << 32) | uint32_t(row); };
        int32_t depth = 0;
        for (int64_t column = column0; column <= column1; ++column)
            for (int64_t row = row0; row <= row1; ++row)
            {
                auto found = grid.find(key(column, row));
                if (found == grid.end())
                    continue;
                int32_t greatest = -1;
                bool shares = true;
                for (const GridMember& member : found->second)
                {
                    const CanvasDrawEntry& other = data.entries[size_t(member.entry)];
                    if (!Overlaps(entry, other))
                        continue;
                    if (member.depth > greatest)
                    {
                        greatest = member.depth;
                        shares = CanShareBatch(other, entry);
                    }
                    else if (member.depth == greatest)
                        shares = shares && CanShareBatch(other, entry);
                }
                if (greatest >= 0)
                    depth = std::max(depth, shares ? greatest : greatest + 1);
            }
        for (int64_t column = column0; column <= column1; ++column)
            for (int64_t row = row0; row <= row1; ++row)
                grid[key(column, row)].push_back({int32_t(i), depth});
        record.depth = base + depth;
        maxDepth = std::max(maxDepth, record.depth);
    }
    std::sort(data.sortRecords.begin(), data.sortRecords.end(), [](const CanvasSortRecord& a, const CanvasSortRecord& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.materialID != b.materialID)
            return a.materialID < b.materialID;
        if (a.textureID != b.textureID)
            return a.textureID < b.textureID;
        return a.index < b.index;
    });
    data.sortedEntries.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        data.sortedEntries[i] = data.entries[size_t(data.sortRecords[i].index)];
}

float ToLinear(float value, bool linear)
{
    return linear ? GammaToLinearSpace(value) : value;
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
    data.items.resize(count);
    data.batches.clear();
    data.usedSubBatches = 0;
    data.bounds = MinMaxAABB{};
    const float tint[3] = {ToLinear(job.tint.r / 255.0f, job.linearColorSpace), ToLinear(job.tint.g / 255.0f, job.linearColorSpace),
                           ToLinear(job.tint.b / 255.0f, job.linearColorSpace)};
    const float tintAlpha = job.tint.a / 255.0f;
    uint32_t indicesBefore = 0;
    int32_t verticesBefore = 0;
    uint32_t i = 0;
    while (i < count)
    {
        const CanvasDrawEntry& first = data.sortedEntries[i];
        CanvasBatch batch;
        if (first.nestedCanvasMarker)
        {
            batch.nestedCanvasMarker = 1;
            batch.firstSubBatch = data.usedSubBatches;
            data.batches.push_back(batch);
            data.items[i] = CanvasDrawItem{};
            ++i;
            continue;
        }
        batch.materialID = first.materialID;
        batch.firstSubBatch = data.usedSubBatches;
        while (i < count && !data.sortedEntries[i].nestedCanvasMarker && data.sortedEntries[i].materialID == first.materialID)
        {
            const CanvasDrawEntry& head = data.sortedEntries[i];
            if (size_t(data.usedSubBatches) == data.subBatches.size())
                data.subBatches.emplace_back();
            CanvasSubBatch& sub = data.subBatches[size_t(data.usedSubBatches++)];
            if (!sub.sheet)
                sub.sheet = KV_NEW(ShaderPropertySheet, kMemShader, kMemShader);
            sub.sheetEntry = int32_t(i);
            sub.range = DrawBuffersRange{};
            sub.range.firstIndexByte = 2 * indicesBefore;
            sub.range.baseVertex = verticesBefore;
            uint32_t vertices = 0;
            uint32_t indices = 0;
            uint32_t j = i;
            do
            {
                const CanvasDrawEntry& entry = data.sortedEntries[j];
                CanvasDrawItem& item = data.items[j];
                item.meshData = entry.meshData;
                item.firstVertex = entry.subMesh.firstVertex;
                item.vertexCount = entry.subMesh.vertexCount;
                item.firstIndexByte = entry.subMesh.firstByte;
                item.indexCount = entry.subMesh.indexCount;
                item.matrix = entry.matrix;
                item.baseVertex = verticesBefore;
                item.color = ColorRGBAf(tint[0] * ToLinear(entry.color.r, job.linearColorSpace),
                                        tint[1] * ToLinear(entry.color.g, job.linearColorSpace),
                                        tint[2] * ToLinear(entry.color.b, job.linearColorSpace),
                                        tintAlpha * entry.color.a * entry.inheritedAlpha);
                item.valid = true;
                Union(data.bounds, entry.bounds);
                vertices += entry.subMesh.vertexCount;
                indices += entry.subMesh.indexCount;
                ++j;
            } while (j < count && CanShareBatch(head, data.sortedEntries[j]) &&
                     vertices + data.sortedEntries[j].subMesh.vertexCount <= kMaxSubBatchVertices);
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

ChannelReader OpenChannel(const VertexData& vertices, int32_t channel, uint8_t format, size_t size)
{
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (!info.IsValid() || info.format != format || info.Size() < size)
        return {};
    return {vertices.GetChannelData(channel), vertices.GetChannelStride(channel)};
}

void GeometryJob(GeometryJobOutput& output, void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasBatchJobState& job = data.job;
    SyncFence(job.geometryDependency);
    const uint32_t vertexCapacity = output.vertices ? output.vertexBytes / kCanvasVertexStride : 0;
    const uint32_t indexCapacity = output.indices ? output.indexBytes / 2 : 0;
    uint32_t written = 0;
    uint32_t indicesWritten = 0;
    for (uint32_t i = 0; i < job.entryCount; ++i)
    {
        const CanvasDrawItem& item = data.items[i];
        if (!item.valid)
            continue;
        const VertexData& source = item.meshData->vertexData;
        if (written + item.vertexCount <= vertexCapacity && indicesWritten + item.indexCount <= indexCapacity)
        {
            const Matrix4x4f& m = item.matrix;
            const float axisLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            const float normalScale = axisLength > 0.000001f ? 1.0f / axisLength : 1.0f;
            UIVertex* out = reinterpret_cast<UIVertex*>(output.vertices) + written;
            const ChannelReader positions = OpenChannel(source, kVertexChannelPosition, kChannelFormatFloat, sizeof(Vector3f));
            const ChannelReader normals = OpenChannel(source, kVertexChannelNormal, kChannelFormatFloat, sizeof(Vector3f));
            const ChannelReader colors = OpenChannel(source, kVertexChannelColor, kChannelFormatColor, 4);
            const ChannelReader uv0 = OpenChannel(source, kVertexChannelTexCoord0, kChannelFormatFloat, sizeof(UIVertex::uv0));
            const ChannelReader uv1 = OpenChannel(source, kVertexChannelTexCoord0 + 1, kChannelFormatFloat, sizeof(UIVertex::uv1));
            const ChannelReader tangents = OpenChannel(source, kVertexChannelTangent, kChannelFormatFloat, 4 * sizeof(float));
            for (uint32_t v = 0; v < item.vertexCount; ++v)
            {
                const uint32_t at = item.firstVertex + v;
                UIVertex vertex;
                Vector3f position(0.0f, 0.0f, 0.0f);
                positions.Read(at, position);
                vertex.position = m.MultiplyPoint3(position);
                Vector3f normal(0.0f, 0.0f, -1.0f);
                normals.Read(at, normal);
                vertex.normal = m.MultiplyVector3(normal) * normalScale;
                uint8_t color[4] = {255, 255, 255, 255};
                colors.Read(at, color);
                const ColorRGBAf tinted(ToLinear(color[0] / 255.0f, job.linearColorSpace) * item.color.r,
                                        ToLinear(color[1] / 255.0f, job.linearColorSpace) * item.color.g,
                                        ToLinear(color[2] / 255.0f, job.linearColorSpace) * item.color.b,
                                        color[3] / 255.0f * item.color.a);
                SetUIVertexColor(vertex, ToColor32(tinted));
                uv0.Read(at, vertex.uv0);
                uv1.Read(at, vertex.uv1);
                float tangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
                tangents.Read(at, tangent);
                const Vector3f t = m.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2])) * normalScale;
                vertex.tangent[0] = t.x;
                vertex.tangent[1] = t.y;
                vertex.tangent[2] = t.z;
                vertex.tangent[3] = tangent[3];
                std::memcpy(static_cast<void*>(out + v), &vertex, sizeof(UIVertex));
            }
            const uint16_t* indices = item.meshData->indexBuffer.data() + item.firstIndexByte / 2;
            const int32_t offset = int32_t(written) - item.baseVertex - int32_t(item.firstVertex);
            for (uint32_t k = 0; k < item.indexCount; ++k)
                output.indices[indicesWritten + k] = uint16_t(int32_t(indices[k]) + offset);
        }
        written += item.vertexCount;
        indicesWritten += item.indexCount;
    }
    // Every visible non-marker entry became exactly one item, so the items drop the prepare job's
    // references.
    for (uint32_t i = 0; i < job.entryCount; ++i)
        if (data.items[i].valid)
            const_cast<SharedMeshData*>(data.items[i].meshData)->Release(kMemVertexData);
    job.entryCount = 0;
}

void GrowBuffer(GfxDevice& device, GfxBuffer* buffer, uint32_t size)
{
    if (buffer && buffer->size < size)
        device.UpdateBuffer(buffer, kGfxBufferDynamic, 0, size, nullptr);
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
        if (sub.sheet && sub.sheetEntry >= 0 && size_t(sub.sheetEntry) < data.sortedEntries.size())
            FillSheet(data.job, data.sortedEntries[size_t(sub.sheetEntry)], *sub.sheet);
        sub.sheetEntry = -1;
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
}

void ScheduleCanvasBatching(CanvasBatchData& data, const CanvasBatchRequest& request, GfxDevice& device, JobQueue* queue)
{
    WaitForCanvasBatchJobs(data);
    data.batches.clear();
    data.usedSubBatches = 0;
    data.bounds = MinMaxAABB{};
    if (data.device != &device)
    {
        ReleaseCanvasBatchResources(data);
        data.device = &device;
    }
    const CanvasElementList& list = *request.elements;
    if (!data.vertexDeclaration)
        if (const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kCanvasVertexChannels))
            data.vertexDeclaration = format->GetVertexDeclaration(device, kCanvasVertexChannels, nullptr);
    if (!data.vertexBuffer)
        data.vertexBuffer = device.CreateVertexBuffer();
    if (!data.indexBuffer)
        data.indexBuffer = device.CreateIndexBuffer();
    const uint32_t vertexTotal = uint32_t(std::max(list.vertexTotal, 0));
    const uint32_t indexTotal = uint32_t(std::max(list.indexTotal, 0));
    GrowBuffer(device, data.vertexBuffer, vertexTotal * kCanvasVertexStride);
    GrowBuffer(device, data.indexBuffer, indexTotal * 2);
    if (request.elementCount == 0 || vertexTotal == 0 || indexTotal == 0)
        return;

    CanvasBatchJobState& job = data.job;
    job.elements = list.elements.data();
    job.elementCount = std::min<uint32_t>(request.elementCount, uint32_t(list.elements.size()));
    job.notWorldSpace = request.notWorldSpace;
    job.bucketSize = request.bucketSize;
    job.minimumCell = request.minimumCell;
    job.tint = ColorRGBA32(255, 255, 255, uint8_t(std::clamp(request.canvasAlpha * 255.0f + 0.5f, 0.0f, 255.0f)));
    job.linearColorSpace = IsActiveColorSpaceLinear();
    job.mainTexID = PropertyNameToId("_MainTex");
    job.textureSampleAddID = PropertyNameToId("_TextureSampleAdd");
    job.useClipRectID = PropertyNameToId("_UseClipRect");
    job.clipRectID = PropertyNameToId("_ClipRect");
    job.entryCount = 0;
    data.entries.resize(size_t(job.elementCount) * kMaxCanvasElementDraws);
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
    data.geometryJob = device.AllocateGeometryJob();
    GeometryJobDesc desc;
    desc.handle = data.geometryJob;
    desc.output = &data.geometryOutput;
    desc.jobData = &data;
    desc.vertexBuffer = data.vertexBuffer;
    desc.vertexSize = vertexTotal * kCanvasVertexStride;
    desc.indexBuffer = data.indexBuffer;
    desc.indexSize = indexTotal * 2;
    device.ScheduleGeometryJobs(&GeometryJob, &desc, 1);
}
