// The geometry jobs: every item's vertices carried through its matrix with its tint, and its
// indices, written into the buffers (or the kept geometry) in sorted order.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>

#include "Runtime/Canvas/CanvasBatchJobs.h"

namespace canvasbatching
{
namespace
{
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
}  // namespace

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

// After colour changes and moves alone: the redrawn items' vertices rewritten in the kept
// geometry, and all of it into the buffers.
void RedrawGeometryJob(GeometryJobOutput& output, void* userData)
{
    CanvasBatchData& data = *static_cast<CanvasBatchData*>(userData);
    CanvasKeptGeometry& kept = data.kept;
    CanvasVertexChannels channels;
    for (const uint32_t at : kept.redrawnItems)
        WriteItem(channels, data.items[at], data.job.linearColorSpace, kept.vertices.data() + kept.itemFirstVertex[at]);
    CopyKeptGeometry(kept, output);
    for (const uint32_t at : kept.redrawnItems)
        const_cast<SharedMeshData*>(data.items[at].meshData)->Release(kMemVertexData);
}
}  // namespace canvasbatching
