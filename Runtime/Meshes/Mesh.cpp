/*
 * Holds a mesh's geometry in one reference-counted record and its device buffers in another, so
 * that renderers and copied meshes can go on using a record while the mesh changes. An edit first
 * calls UnshareMeshData, which copies the geometry if someone else holds it, then writes, then
 * usually ends in SetChannelsDirty, which sets the upload flags, drops data derived from positions
 * and tells the mesh's users. The flags are consumed by UploadMeshData, reached from
 * GetMeshBuffers or after loading. The skin's reduced forms, bone bounds and skin buffers are
 * built on demand and must be dropped whenever the skin or bind poses are replaced.
 */
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/Sprite.h"

namespace
{
// These formats serve two ends: as the format a channel is stored in, and as the description of a
// caller's plain array when CopyChannelIn and CopyChannelOut convert between the two.
constexpr ChannelFormat kFloat2{kChannelFormatFloat, 2};
constexpr ChannelFormat kFloat3{kChannelFormatFloat, 3};
constexpr ChannelFormat kFloat4{kChannelFormatFloat, 4};
constexpr ChannelFormat kColor4{kChannelFormatColor, 4};

// Indexed by UV set, for the error that CheckChannelCount logs: set 0 is named uv and set 1 uv2.
const char* const kUVNames[] = {"uv", "uv2", "uv3", "uv4"};

// The box of the points gathered; no points give the zero box.
AABB BoundsOrZero(const MinMaxAABB& bounds)
{
    // The empty accumulator must not reach ToAABB: +infinity plus -infinity is not a number, which
    // would give the box a meaningless centre.
    return bounds.IsValid() ? bounds.ToAABB() : AABB::zero;
}

// The positions of the vertices, read where they lie when stored as three floats; any other
// format is converted into `converted` first. Null for a mesh without positions.
StrideIterator<const Vector3f> PositionsOf(const Mesh& mesh, std::vector<Vector3f>& converted)
{
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& channel = data.GetChannel(kShaderChannelVertex);
    // Callers test the iterator's pointer before they read through it, so a missing channel, a
    // missing block and zero vertices all take this one way out.
    if (!mesh.HasChannel(kShaderChannelVertex) || !data.GetData() || !mesh.GetVertexCount())
        return {nullptr, 1};
    // The iterator points into the vertex block itself, so it holds only until that block is
    // resized or replaced.
    if (channel.format == kFloat3.format && channel.dimension == kFloat3.dimension)
        return data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    // The storage belongs to the caller because the returned iterator points into it; the vector
    // must live, and stay unchanged, for as long as the iterator is read.
    converted.resize(mesh.GetVertexCount());
    mesh.GetVertices(converted.data());
    return {converted.data(), sizeof(Vector3f)};
}

// Counts the copies made of geometry records over the whole process. Relaxed order is enough, as
// no other data is published through the counter.
std::atomic<uint64_t> s_SharedMeshDataCopies{0};

// Strip triangles in list order, odd positions flipped, those with a repeated index dropped.
template <class Index>
void AppendStripTriangles(const uint16_t* strip, uint32_t count, std::vector<Index>& out)
{
    // Written as j + 2 < count because count - 2 would wrap round for an unsigned count of 0 or 1.
    // The strip 0 1 2 3 gives (0, 1, 2) and then, flipped, (2, 1, 3).
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        const Index a = strip[j], b = strip[j + 1], c = strip[j + 2];
        // Only the output is skipped. j still advances, so the triangles after a repeated index
        // keep the winding their position in the strip gives them.
        if (a == b || b == c || a == c)
            continue;
        if (j % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}
// Splits each quad along its first and third corners: 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3). A
// last group of fewer than four indices is dropped, so six indices give one quad.
template <class Index>
void AppendQuadTriangles(const uint16_t* quads, uint32_t count, std::vector<Index>& out)
{
    for (uint32_t quad = 0; quad + 3 < count; quad += 4)
        out.insert(out.end(), {Index(quads[quad]), Index(quads[quad + 1]), Index(quads[quad + 2]), Index(quads[quad]),
                               Index(quads[quad + 2]), Index(quads[quad + 3])});
}

// Vectors no longer than 0.00001 give zero, which keeps a collapsed normal or tangent from being
// divided by a length near zero.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// Sums the face normals around each vertex and then scales each sum to length 1. The cross product
// is left at its own length, twice the triangle's area, so a larger triangle pulls the shared
// normal further its way.
void RecalculateNormalsKernel(StrideIterator<const Vector3f> positions, const uint32_t* triangles,
                              uint32_t vertexCount, uint32_t triangleCount, StrideIterator<Vector3f> normals)
{
    // The loop below only adds, so whatever the channel held must be cleared first.
    for (uint32_t i = 0; i < vertexCount; ++i)
        normals[i] = Vector3f(0.0f, 0.0f, 0.0f);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        // Widened before multiplying, since three times a large 32-bit triangle number could wrap.
        const uint32_t a = triangles[3 * size_t(t)], b = triangles[3 * size_t(t) + 1], c = triangles[3 * size_t(t) + 2];
        // The whole triangle is passed over before a position is read, so a bad index neither
        // reads nor writes outside the vertices.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        Vector3f& normal = normals[i];
        const float squared = Dot(normal, normal);
        // A vertex that no triangle uses, or whose face normals cancel out, keeps the zero normal
        // instead of being divided by zero.
        if (squared != 0.0f)
            normal = normal / std::sqrt(squared);
    }
}

// The base is default-constructed rather than copied, because the reference count belongs to the
// record and not to its contents: the new record must not take over the holders of the old one.
SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject(), vertexData(other.vertexData), indexBuffer(other.indexBuffer), subMeshes(other.subMeshes),
      bindPose(other.bindPose), shapes(other.shapes), skin(other.skin), twoBoneSkin(other.twoBoneSkin), oneBoneSkin(other.oneBoneSkin)
{
    s_SharedMeshDataCopies.fetch_add(1, std::memory_order_relaxed);
}

uint64_t SharedMeshData::GetCopyCount()
{
    return s_SharedMeshDataCopies.load(std::memory_order_relaxed);
}

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    DeleteBuffers();
}

// Called from the destructor and also early from Mesh::Cleanup. The buffers are deleted only while
// the device that made them is still the current one; the pointers are cleared in either case.
void SharedMeshRenderingData::DeleteBuffers()
{
    // Buffers of a device already gone went with it.
    if (device && IsGfxDevice() && &GetGfxDevice() == device)
    {
        device->DeleteBuffer(indexBuffer);
        for (VertexStream& stream : streams)
            device->DeleteBuffer(stream.buffer);
    }
    indexBuffer = nullptr;
    streams = {};
    // Without a vertex format GetMeshBuffers reports that there is nothing to draw, so an emptied
    // record cannot be drawn from.
    vertexFormat = nullptr;
}

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SharedData(KV_NEW(SharedMeshData, kMemVertexData)),
      m_RenderingData(KV_NEW(SharedMeshRenderingData, kMemVertexData))
{
    // A new mesh starts with one empty sub-mesh, so SetIndices accepts sub-mesh 0 without a call
    // to SetSubMeshCount.
    m_SharedData->subMeshes.resize(1);
}

// Either record may be null here, because Cleanup releases both and clears the pointers.
Mesh::~Mesh()
{
    m_CollisionData.Release();
    ReleaseSkinBuffers();
    if (m_SharedData)
        m_SharedData->Release(kMemVertexData);
    if (m_RenderingData)
        m_RenderingData->Release(kMemVertexData);
}

// The users are told first, while the mesh still has its data, and are unlinked only afterwards.
// Once the records are gone the mesh must not be edited or drawn, since the other methods use them
// without a null check.
void Mesh::Cleanup()
{
    SendToUsers(kOnDidModifyMeshDelete);
    // Each turn unlinks the first node, so the list shrinks until only its head is left.
    while (m_Users.IsLinked())
        m_Users.GetNext()->Unlink();
    m_CollisionData.Release();
    if (m_RenderingData)
    {
        m_RenderingData->DeleteBuffers();
        m_RenderingData->Release(kMemVertexData);
        m_RenderingData = nullptr;
    }
    ReleaseSkinBuffers();
    if (m_SharedData)
    {
        m_SharedData->Release(kMemVertexData);
        m_SharedData = nullptr;
    }
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
    Super::Cleanup();
}

// m_Users is the head of a circular list and no user itself, so the walk ends on coming back to
// it. A message that declares a parameter type carries this mesh as its object.
void Mesh::SendToUsers(const MessageIdentifier& message)
{
    // A handler may stop using the mesh: take the next node before delivering.
    for (ListNode<Object>* node = m_Users.GetNext(); node != &m_Users;)
    {
        ListNode<Object>* next = node->GetNext();
        MessageData data = message.parameterType == kMessageParameterNone
                               ? MessageData{}
                               : MessageData::ObjectOfClass(message.parameterType, this);
        SendMessageToObject(*node->GetOwner(), message, data);
        node = next;
    }
}

// The caller receives a reference of its own and has to release it. While that reference is held
// the count is above 1, so the next edit works on a copy and the caller's data stays as it was.
SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->Retain();
    return m_SharedData;
}

// As with the geometry, the caller owes a release. An upload made in the meantime goes to a new
// record, so the buffers in this one stay as they were handed out.
SharedMeshRenderingData* Mesh::AcquireRenderingData() const
{
    m_RenderingData->Retain();
    return m_RenderingData;
}

// Makes the geometry record this mesh's own before an edit. Pointers and iterators into the old
// record must be fetched again afterwards, because the mesh may now be using a copy.
void Mesh::UnshareMeshData()
{
    // A count of 1 means that the mesh itself is the only holder, so it can write in place without
    // a copy.
    if (m_SharedData->GetRefCount() == 1)
        return;
    // The copy is made before the release: once this mesh lets go, another holder could drop the
    // last reference while the record was still being read.
    SharedMeshData* copy = KV_NEW(SharedMeshData, kMemVertexData, *m_SharedData);
    m_SharedData->Release(kMemVertexData);
    m_SharedData = copy;
}

// Unlike the geometry, the device record is not copied but replaced by an empty one.
void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    // The private record makes buffers of its own, so a record still being drawn never loses one.
    m_RenderingData->Release(kMemVertexData);
    m_RenderingData = KV_NEW(SharedMeshRenderingData, kMemVertexData);
    // The new record has no buffers, so vertices and indices must both be uploaded even if neither
    // has changed.
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
}

// The common end of an edit. changedChannels has one bit for each channel written or removed; the
// users get the modify message even when it is 0 and the indices are unchanged.
void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    // The new data reaches the device only as the mesh is drawn, where notes are suspended.
    if (changedChannels || indicesChanged)
        NotePictureChange();
    if (changedChannels)
        m_StateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_StateFlags |= kIndicesDirty;
    // Collision data depends on positions and triangles, and the bone boxes on positions. A change
    // of colours or normals leaves both as they are.
    if ((changedChannels & ChannelBit(kShaderChannelVertex)) || indicesChanged)
    {
        m_CollisionData.MarkDirty();
        // Swapping with an empty vector also gives back the memory; GetBoneBounds then gathers the
        // boxes again for a mesh with bind poses.
        std::vector<MinMaxAABB>().swap(m_BoneBounds);
    }
    SendToUsers(kOnDidModifyMesh);
}

// Sub-meshes store byte offsets and the indices take two bytes, hence the division. Only the start
// is checked here, so the caller must still compare indexCount with the end of the buffer.
const uint16_t* Mesh::GetSubMeshIndexData(uint32_t subMesh) const
{
    const std::vector<uint16_t>& indices = m_SharedData->indexBuffer;
    if (subMesh >= GetSubMeshCount() || indices.empty() || GetSubMesh(subMesh).firstByte / 2 >= indices.size())
        return nullptr;
    return indices.data() + GetSubMesh(subMesh).firstByte / 2;
}

// The leading :: reaches the free function of the same name, which this member would otherwise
// hide.
int32_t Mesh::GetPrimitiveCount() const
{
    int32_t count = 0;
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
        count += ::GetPrimitiveCount(int32_t(subMesh.indexCount), GfxPrimitiveType(subMesh.topology));
    return count;
}

DrawBuffersRange GetSubMeshDrawRange(const SubMesh& subMesh, bool trianglesForStrips)
{
    DrawBuffersRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = int32_t(subMesh.baseVertex);
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    if ((subMesh.topology == kPrimitiveTriangleStrip && trianglesForStrips) ||
        (subMesh.topology == kPrimitiveQuads && !trianglesForStrips))
    {
        // The triangle list exists only in the device's index buffer, behind the plain indices.
        // Its range is filled in by UploadIndices, so it means nothing before an upload and does
        // not index the mesh's own buffer.
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.triangulatedFirstByte;
        range.indexCount = subMesh.triangulatedIndexCount;
    }
    return range;
}

// Brings the device buffers up to date with whatever the flags mark as changed, reusing buffers
// that exist already.
void Mesh::UploadMeshData()
{
    // The flags stay set, so the upload takes place on a later call once there is a device.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GfxBufferUsage usage = (m_StateFlags & kDynamic) ? kGfxBufferDynamic : kGfxBufferStatic;
    const int32_t hint = (m_StateFlags & kStreamHint) ? 1 : 0;
    // Has to come before the dirty flags are read: when someone still holds the old record it sets
    // both flags, and the new record is then filled completely.
    UnshareRenderingData();
    SharedMeshRenderingData& rendering = *m_RenderingData;
    rendering.device = &device;
    // Every device copies the bytes within UpdateBuffer, so the geometry needs no reference
    // beyond the call.
    const VertexData& vertices = GetVertexData();
    if (m_StateFlags & kVerticesDirty)
    {
        for (int32_t stream = 0; stream < kMeshStreamCount; ++stream)
        {
            const StreamInfo& info = vertices.GetStream(stream);
            VertexStream& target = rendering.streams[size_t(stream)];
            if (info.channelMask && vertices.GetVertexCount() && vertices.GetData())
            {
                if (!target.buffer)
                    target.buffer = device.CreateVertexBuffer();
                // The size is stride times vertex count, so 100 vertices of 24 bytes send 2400
                // bytes starting at the stream's own offset in the block.
                device.UpdateBuffer(target.buffer, usage, hint, uint32_t(info.stride) * vertices.GetVertexCount(),
                                    vertices.GetData() + info.offset);
                device.SetBufferName(target.buffer, GetName());
                target.stride = info.stride;
            }
            else
            {
                // A stream that no longer has channels or vertices gives up its buffer, and the
                // cleared entry keeps GetMeshBuffers from handing out an old one.
                device.DeleteBuffer(target.buffer);
                target = {};
            }
        }
        rendering.vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(vertices);
    }
    if (m_StateFlags & kIndicesDirty)
        UploadIndices(rendering, device);
    // Cleared only after both parts are done, because UploadIndices and the vertex part each rely
    // on their flag being left until then.
    m_StateFlags &= uint8_t(~(kVerticesDirty | kIndicesDirty));
    // The skin buffers were filled from the data before this upload and sized by its vertex count,
    // so GetSkinBuffer has to build them anew.
    ReleaseSkinBuffers();
}

void Mesh::UploadIndices(SharedMeshRenderingData& rendering, GfxDevice& device)
{
    const std::vector<uint16_t>& indices = m_SharedData->indexBuffer;
    // Without indices the buffer goes, and the pointer is cleared so that GetMeshBuffers does not
    // return it.
    if (indices.empty())
    {
        device.DeleteBuffer(rendering.indexBuffer);
        rendering.indexBuffer = nullptr;
        return;
    }
    if (!rendering.indexBuffer)
        rendering.indexBuffer = device.CreateIndexBuffer();
    const GfxBufferUsage usage = (m_StateFlags & kDynamic) ? kGfxBufferDynamic : kGfxBufferStatic;
    const int32_t hint = (m_StateFlags & kStreamHint) ? 1 : 0;
    std::vector<SubMesh>& subMeshes = m_SharedData->subMeshes;
    // A mesh made only of other topologies is sent straight from its own buffer and needs no
    // second copy.
    const bool needsTriangles = std::any_of(subMeshes.begin(), subMeshes.end(), [](const SubMesh& subMesh) {
        return subMesh.topology == kPrimitiveTriangleStrip || subMesh.topology == kPrimitiveQuads;
    });
    if (!needsTriangles)
        device.UpdateBuffer(rendering.indexBuffer, usage, hint, uint32_t(indices.size() * 2), indices.data());
    else
    {
        // The plain indices, then a triangle list of every strip and quads sub-mesh.
        std::vector<uint16_t> uploaded(indices);
        for (uint32_t i = 0; i < subMeshes.size(); ++i)
        {
            SubMesh& subMesh = subMeshes[i];
            // Points into the mesh's own indices and not into uploaded, which may move in memory
            // as triangles are appended to it.
            const uint16_t* first = GetSubMeshIndexData(i);
            const size_t before = uploaded.size();
            // A sub-mesh that reaches past the buffer is not triangulated and ends up with an
            // empty range.
            if (first && subMesh.firstByte / 2 + subMesh.indexCount <= indices.size())
            {
                if (subMesh.topology == kPrimitiveTriangleStrip)
                    AppendStripTriangles(first, subMesh.indexCount, uploaded);
                else if (subMesh.topology == kPrimitiveQuads)
                    AppendQuadTriangles(first, subMesh.indexCount, uploaded);
            }
            // With 10 plain indices and one strip of 4, before is 10: the list starts at byte 20
            // and holds 6 indices. A sub-mesh that is neither strip nor quads gets a count of 0.
            subMesh.triangulatedFirstByte = uint32_t(before * 2);
            subMesh.triangulatedIndexCount = uint32_t(uploaded.size() - before);
        }
        device.UpdateBuffer(rendering.indexBuffer, usage, hint, uint32_t(uploaded.size() * 2), uploaded.data());
    }
    device.SetBufferName(rendering.indexBuffer, GetName());
}

// Uploads what has changed and lists the buffers to draw from. With appendOnly the caller's index
// buffer, declaration and earlier streams are kept and this mesh's streams are added behind them.
// On failure out is emptied and the result is false.
bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t requiredChannels, const Mesh* additionalStreams, bool appendOnly)
{
    // A mesh that is not readable may have given up its vertices after loading, as AwakeFromLoad
    // does. Its flags are ignored here, and it goes on drawing from the buffers it already has.
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVerticesDirty | kIndicesDirty)))
        UploadMeshData();
    const SharedMeshRenderingData& rendering = *m_RenderingData;
    if (!rendering.vertexFormat || !GetVertexCount() || !rendering.device)
    {
        out = MeshBuffers{};
        return false;
    }
    if (!appendOnly)
    {
        out.indexBuffer = rendering.indexBuffer;
        out.streamCount = 0;
    }
    const auto appendStreams = [&out](const SharedMeshRenderingData& record) {
        uint32_t appended = 0;
        for (const VertexStream& stream : record.streams)
        {
            // Stops at the first stream without a buffer, so streams have to be filled from 0
            // upwards without a gap, and stops as well once out has no room left.
            if (!stream.buffer || out.streamCount >= kMeshStreamCount)
                break;
            out.streams[out.streamCount++] = stream;
            ++appended;
        }
        return appended;
    };
    // The mesh's own streams go in before the additional ones. The declaration made below is given
    // the two formats in the same order.
    appendStreams(rendering);
    uint32_t available = rendering.vertexFormat->GetAvailableChannels();
    const MeshVertexFormat* extraFormat = nullptr;
    // The second mesh counts only if it has been uploaded and at least one stream of it fitted;
    // otherwise its channels must not be reported as available. It is not uploaded from here.
    if (additionalStreams && additionalStreams->m_RenderingData->vertexFormat &&
        appendStreams(*additionalStreams->m_RenderingData))
    {
        extraFormat = additionalStreams->m_RenderingData->vertexFormat;
        available |= extraFormat->GetAvailableChannels();
    }
    if (!appendOnly)
    {
        // Must follow both appends, since it needs to know which of the required channels the
        // collected streams provide already.
        if (!AddDefaultVertexStreams(*rendering.device, out, GetVertexCount(), requiredChannels, available))
        {
            out = MeshBuffers{};
            return false;
        }
        out.declaration = rendering.vertexFormat->GetVertexDeclaration(*rendering.device, requiredChannels, extraFormat);
    }
    return out.indexBuffer || out.streamCount;
}

// Decides which channels share a stream. The answer depends on whether the mesh has a skin, so a
// change of the skin has to be followed by a new layout, as SetBoneWeights does.
StreamMasks Mesh::GetStreamSplit() const
{
    // 0x83 holds bits 0, 1 and 7 and 0x7C holds bits 2 to 6, so the two streams cover eight
    // channels without sharing one.
    if (!m_SharedData->skin.empty())
        return {0x83u, 0x7Cu, 0u, 0u};
    StreamMasks masks = GetVertexData().GetStreamMasks();
    // Stream 0 takes each channel that the other three do not claim, so a channel added later has
    // a place. If the others hold only 0x0C, stream 0 gets 0xF3.
    masks[0] = 0xFFu & ~(masks[1] | masks[2] | masks[3]);
    return masks;
}

// Changes the stored formats to ones the device can read and moves the channels into the streams
// that GetStreamSplit asks for. It runs after loading and after the skin has changed.
void Mesh::ConvertToDeviceFormats()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ChannelFormats formats = GetVertexData().GetChannelFormats();
    uint32_t converted = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        ChannelFormat& format = formats[channel];
        if (!format.dimension)
            continue;
        if ((format.format == kChannelFormatByte && !caps.hasByteVertexFormat) ||
            (format.format == kChannelFormatFloat16 && !caps.hasHalfVertexFormat))
        {
            format.format = kChannelFormatFloat;
            converted |= ChannelBit(channel);
        }
    }
    // Looked at after the loop, because a half-float normal may only just have become float there.
    // A four-component normal is then cut to three components.
    if (formats[kShaderChannelNormal].dimension && formats[kShaderChannelNormal].format == kChannelFormatFloat)
    {
        if (formats[kShaderChannelNormal].dimension != 3)
            converted |= ChannelBit(kShaderChannelNormal);
        formats[kShaderChannelNormal].dimension = 3;
    }
    const StreamMasks split = GetStreamSplit();
    // Returns before UnshareMeshData, so a mesh that already fits the device does not copy a
    // shared record for nothing.
    if (!converted && split == GetVertexData().GetStreamMasks())
        return;
    UnshareMeshData();
    EditVertexData().Resize(GetVertexCount(), converted, 0, split, formats);
    m_StateFlags |= kVerticesDirty;
}

// The order matters: the formats are converted before the upload, and the copy in memory is given
// up only after it.
void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearSkinCaches();
    ConvertToDeviceFormats();
    // The devices here keep colours in the order they are stored.
    if (GetVertexData().GetChannel(kShaderChannelColor).format != kChannelFormatColor)
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    if (m_StateFlags & (kVerticesDirty | kIndicesDirty))
        UploadMeshData();
    // A mesh with a skin keeps its data, since skinning goes on reading it. For the others the
    // record is unshared first, so a holder of the old one does not lose its vertices or indices.
    if (!m_IsReadable && m_SharedData->skin.empty())
    {
        UnshareMeshData();
        if (!m_KeepVertices)
            EditVertexData().Deallocate();
        if (!m_KeepIndices)
            std::vector<uint16_t>().swap(m_SharedData->indexBuffer);
    }
}

// Adds the channel, or changes its format, for the present vertex count. The caller must have
// unshared the data already, and pointers into the vertex block have to be fetched again
// afterwards.
void Mesh::FormatChannel(int32_t channel, ChannelFormat format)
{
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    // A channel that has the asked format already is left alone, which spares rebuilding the whole
    // vertex block.
    if (HasChannel(channel) && info.format == format.format && info.dimension == format.dimension)
        return;
    ChannelFormats formats = DefaultChannelFormats();
    formats[channel] = format;
    EditVertexData().Resize(GetVertexCount(), ChannelBit(channel), 0, GetStreamSplit(), formats);
}

void Mesh::RemoveChannel(int32_t channel)
{
    if (!HasChannel(channel))
        return;
    EditVertexData().Resize(GetVertexCount(), 0, ChannelBit(channel), GetStreamSplit(), DefaultChannelFormats());
}

// Describes the caller's array as vertex data with a single channel, so the general copy can
// convert and interleave in one step. values must hold one entry for each vertex; the count is for
// the caller to check.
void Mesh::CopyChannelIn(int32_t channel, ChannelFormat format, const void* values)
{
    FormatChannel(channel, format);
    // With no vertices the channel still gets its format, but values is not read and may be null.
    if (!GetVertexCount())
        return;
    const VertexData view = VertexData::ChannelView(GetVertexCount(), channel, format);
    CopyVertexChannels(GetVertexCount(), ChannelBit(channel), view, static_cast<const uint8_t*>(values),
                       GetVertexData(), EditVertexData().GetData());
}

// The reverse of CopyChannelIn. out needs room for one value per vertex and is left untouched when
// the channel or the block is missing, so a caller that reads it regardless must fill it first.
void Mesh::CopyChannelOut(int32_t channel, ChannelFormat format, void* out) const
{
    if (!HasChannel(channel) || !GetVertexCount() || !GetVertexData().GetData())
        return;
    const VertexData view = VertexData::ChannelView(GetVertexCount(), channel, format);
    CopyVertexChannels(GetVertexCount(), ChannelBit(channel), GetVertexData(), GetVertexData().GetData(), view,
                       static_cast<uint8_t*>(out));
}

bool Mesh::CheckChannelCount(uint32_t count, const char* name) const
{
    if (count == GetVertexCount())
        return true;
    KV_LOG_ERROR(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                              "Mesh.vertices array.",
                              name));
    return false;
}

// An empty buffer gives 0, the same as a buffer that names only vertex 0. Callers therefore test
// for emptiness before they compare the result.
uint16_t Mesh::MaxIndex() const
{
    const std::vector<uint16_t>& indices = GetIndexBuffer();
    return indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
}

// Both refusals come before the first change, so a rejected call leaves the mesh as it was.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        KV_LOG_ERROR_OBJECT("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                            GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is allowed only while the indices still fit. With 3 as the highest index, 4
    // vertices are enough and 3 are refused.
    if (count < oldCount && !GetIndexBuffer().empty() && MaxIndex() >= count)
    {
        KV_LOG_ERROR_OBJECT("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.",
                            GetInstanceID());
        return;
    }
    UnshareMeshData();
    if (count != oldCount)
    {
        // Starts from the formats in use, so the other channels keep theirs, and names the
        // position channel as added only if the mesh did not have it.
        ChannelFormats formats = GetVertexData().GetChannelFormats();
        formats[kShaderChannelVertex] = kFloat3;
        const uint32_t added = HasChannel(kShaderChannelVertex) ? 0 : ChannelBit(kShaderChannelVertex);
        EditVertexData().Resize(count, added, 0, GetStreamSplit(), formats);
        const uint32_t others = GetVertexData().GetChannelMask() & ~ChannelBit(kShaderChannelVertex);
        // Only a mesh that had vertices and grew needs this: the new tail of the other channels
        // has no supplied values and would otherwise be left unset. Positions are excluded, as the
        // copy below writes them all.
        if (oldCount && count > oldCount && others)
            EditVertexData().InitNewVertices(oldCount, count - oldCount, others);
    }
    CopyChannelIn(kShaderChannelVertex, kFloat3, positions);
    SetChannelsDirty(ChannelBit(kShaderChannelVertex), false);
    // Runs after the copy so that the new positions are read. When the count stays the same the
    // box is not touched, and a caller who moved vertices has to ask for new bounds.
    if (count != oldCount)
        RecalculateBounds();
}

// channels is the complete set the mesh shall have, so present channels not named in it are
// removed. forcedChannels are laid out again in the caller's formats even if they exist. No
// message is sent from here; only the upload flag is set.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t forcedChannels,
                          const ChannelFormats& forcedFormats)
{
    const uint32_t current = GetVertexData().GetChannelMask();
    if (count == GetVertexCount() && channels == current && !forcedChannels)
        return;
    UnshareMeshData();
    ChannelFormats formats = DefaultChannelFormats();
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if (forcedChannels & ChannelBit(channel))
            formats[channel] = forcedFormats[channel];
    if ((forcedChannels & ChannelBit(kShaderChannelColor)) && formats[kShaderChannelColor].format != kChannelFormatColor)
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    // With channels 0 and 1 present (0x3) and 0 and 2 wanted (0x5), the added set is 0x4 and the
    // removed set 0x2.
    EditVertexData().Resize(count, forcedChannels | (channels & ~current), current & ~channels, GetStreamSplit(),
                            formats);
    // The skin holds one entry for each vertex and has to follow the count; vertices gained get a
    // default influence. The reduced forms were built for the old length and are dropped.
    if (!m_SharedData->skin.empty())
    {
        m_SharedData->skin.resize(count, BoneInfluence{});
        ClearSkinCaches();
    }
    m_StateFlags |= kVerticesDirty;
}

// Null or empty values remove the channel, which counts as success. Only a wrong count gives
// false, and the callers then skip SetChannelsDirty because nothing was written.
bool Mesh::ReplaceChannel(int32_t channel, ChannelFormat format, const void* values, uint32_t count,
                          const char* name)
{
    UnshareMeshData();
    if (!values || !count)
        RemoveChannel(channel);
    else if (CheckChannelCount(count, name))
        CopyChannelIn(channel, format, values);
    else
        return false;
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    if (ReplaceChannel(kShaderChannelNormal, kFloat3, normals, count, "normals"))
        SetChannelsDirty(ChannelBit(kShaderChannelNormal), false);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (ReplaceChannel(kShaderChannelTangent, kFloat4, tangents, count, "tangents"))
        SetChannelsDirty(ChannelBit(kShaderChannelTangent), false);
}

void Mesh::SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, uint32_t count)
{
    // Refuses sets above 3 before kUVNames is indexed, and dimensions that a channel of one to
    // four floats cannot have.
    if (uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    const int32_t channel = kShaderChannelTexCoord0 + int32_t(uvSet);
    if (ReplaceChannel(channel, ChannelFormat{kChannelFormatFloat, uint8_t(dimension)}, values, count,
                       kUVNames[uvSet]))
        SetChannelsDirty(ChannelBit(channel), false);
}

// The flag is settled before SetChannelsDirty, so a user handling the message sees it agree with
// the stored colours. Removing the channel clears it.
void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    if (!ReplaceChannel(kShaderChannelColor, kColor4, colors, count, "colors"))
        return;
    // The devices here keep colours in the order scripts give them.
    if (colors && count)
        m_StateFlags |= kColorsInDeviceOrder;
    else
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    SetChannelsDirty(ChannelBit(kShaderChannelColor), false);
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    if (!ReplaceChannel(kShaderChannelColor, kFloat4, colors, count, "colors"))
        return;
    // These colours are stored as four floats rather than as packed colours, so the flag of the
    // packed form must not survive.
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    SetChannelsDirty(ChannelBit(kShaderChannelColor), false);
}

namespace
{
// An interface vertex array as a channel to write: where it comes from and its value's size.
struct InterfaceChannel
{
    int32_t channel;
    const void* values;
    uint32_t count;
    uint32_t size;
};
// One value of an interface channel (4, 8, 12 or 16 bytes), each size a fixed copy.
inline void CopyInterfaceValue(uint8_t* to, const uint8_t* from, uint32_t size)
{
    switch (size)
    {
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    case 12:
        std::memcpy(to, from, 12);
        break;
    // Reached for 16 bytes only, as ChannelOf rejects other sizes while compiling. A new element
    // size needs a case here as well as in that check.
    default:
        std::memcpy(to, from, 16);
        break;
    }
}
// Where an interface channel's values go: the next value to read and the next vertex's place.
struct InterfaceTarget
{
    const uint8_t* from;
    uint8_t* to;
    uint32_t size, stride;
};
// The six channels an interface fill controls. SetInterfaceGeometry refills a mesh in place only
// if it has no channel outside this set.
constexpr uint32_t kInterfaceChannels = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
                                        ChannelBit(kShaderChannelTexCoord0) | ChannelBit(kShaderChannelTexCoord1) |
                                        ChannelBit(kShaderChannelNormal) | ChannelBit(kShaderChannelTangent);
// The layout a widget's mesh keeps: the interface channels in one stream in their default formats
// (position, normal, colour, two UV sets, tangent).
const VertexData& PackedInterfaceLayout()
{
    // Built once, on first use. It has no vertices and serves only to compare layouts and to look
    // up offsets.
    static const VertexData layout = [] {
        VertexData data;
        data.Resize(0, kInterfaceChannels, 0, kDefaultStreamMasks, DefaultChannelFormats());
        return data;
    }();
    return layout;
}
// The whole set into that layout, as a widget's fill hands it: each vertex's bytes are written
// together at fixed places, and the box is kept as Encapsulate keeps it (a component that is not
// a number is never taken).
void WritePackedInterfaceVertices(const Mesh::InterfaceVertexArrays& arrays, uint32_t count, uint8_t* to,
                                  MinMaxAABB& bounds)
{
    // The target block must already have this very layout and room for count vertices, and all six
    // arrays must hold count values. Nothing is checked here; SetInterfaceGeometry makes sure of
    // it.
    const VertexData& layout = PackedInterfaceLayout();
    const uint32_t stride = layout.GetStream(0).stride;
    const uint32_t positionAt = layout.GetChannel(kShaderChannelVertex).offset,
                   normalAt = layout.GetChannel(kShaderChannelNormal).offset,
                   colorAt = layout.GetChannel(kShaderChannelColor).offset,
                   uv0At = layout.GetChannel(kShaderChannelTexCoord0).offset,
                   uv1At = layout.GetChannel(kShaderChannelTexCoord1).offset,
                   tangentAt = layout.GetChannel(kShaderChannelTangent).offset;
    // A local box: the byte writes through `to` cannot touch it, so it stays in registers.
    MinMaxAABB box;
    for (uint32_t vertex = 0; vertex < count; ++vertex, to += stride)
    {
        const Vector3f& p = arrays.positions.values[vertex];
        std::memcpy(to + positionAt, &p, sizeof(Vector3f));
        std::memcpy(to + normalAt, &arrays.normals.values[vertex], sizeof(Vector3f));
        std::memcpy(to + colorAt, &arrays.colors.values[vertex], sizeof(ColorRGBA32));
        std::memcpy(to + uv0At, &arrays.uv0.values[vertex], sizeof(Vector2f));
        std::memcpy(to + uv1At, &arrays.uv1.values[vertex], sizeof(Vector2f));
        std::memcpy(to + tangentAt, &arrays.tangents.values[vertex], sizeof(Vector4f));
        box.Encapsulate(p);
    }
    bounds = box;
}
// One bit for each vertex a sub-mesh's indices name.
constexpr uint32_t VertexMarkWords(uint32_t vertexCount)
{
    // Rounds up to whole 64-bit words: 64 vertices need one word, 65 need two and none need none.
    return (vertexCount + 63) / 64;
}
// Sizes the mark array on the stack for the largest mesh, so marking needs no allocation. At 65000
// vertices that is 1016 words, about 8 KB.
constexpr uint32_t kVertexMarkWords = VertexMarkWords(Mesh::kMaxVertexCount);

// For 70 vertices the first word must be all ones and the second exactly 0x3F, the low six bits.
bool EveryVertexMarked(const uint64_t* named, uint32_t vertexCount)
{
    const uint32_t whole = vertexCount / 64;
    for (uint32_t word = 0; word < whole; ++word)
        if (named[word] != ~uint64_t(0))
            return false;
    const uint32_t rest = vertexCount % 64;
    // With no remainder there is no further word to read, so rest is tested first. The exact
    // comparison works because the words start at zero and only indices below vertexCount are
    // marked.
    return !rest || named[whole] == (uint64_t(1) << rest) - 1;
}
// What the check of a sub-mesh's indices gathers: their vertex range and either their box from
// the positions or, with `named`, one bit for each vertex they name.
struct IndexGathering
{
    StrideIterator<const Vector3f> positions{nullptr, 1};
    uint64_t* named = nullptr;
    // The range starts inverted, so the first index sets both ends. With no indices it stays
    // inverted, which is why callers look at the count before using it.
    uint16_t lowest = UINT16_MAX, highest = 0;
    MinMaxAABB bounds;
};

// False at the first index outside the vertices; `take` is handed each index as stored.
template <class Index, class Take>
[[gnu::flatten]] bool CheckAndGatherIndices(const Index* indices, uint32_t count, uint32_t vertexCount,
                                            IndexGathering& gathering, Take take)
{
    // Worked on in locals and written back only on success, so a failed check leaves the gathered
    // range alone. What take did with the earlier indices is not undone.
    uint16_t lowest = gathering.lowest, highest = gathering.highest;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = indices[i];
        // Tested at full width, before narrowing: 65536 cut to 16 bits would become 0 and pass for
        // a valid vertex.
        if (index >= vertexCount)
            return false;
        const uint16_t stored = uint16_t(index);
        lowest = std::min(lowest, stored);
        highest = std::max(highest, stored);
        take(stored);
    }
    gathering.lowest = lowest;
    gathering.highest = highest;
    return true;
}
// The indices narrowed into `buffer` (what it held replaced), each vertex they name marked in
// `named` and their range gathered; false at the first index past the vertices.
bool NarrowAndMarkIndices(const uint32_t* indices, uint32_t count, uint32_t vertexCount,
                          std::vector<uint16_t>& buffer, uint64_t* named, IndexGathering& gathering)
{
    // The old indices are lost from here on, even if the check then fails, so a caller that gets
    // false must clear or refill the buffer.
    buffer.resize(count);
    // The marks come in uninitialised, and only the words this vertex count needs are cleared.
    std::fill_n(named, VertexMarkWords(vertexCount), uint64_t(0));
    uint16_t* to = buffer.data();
    return CheckAndGatherIndices(indices, count, vertexCount, gathering, [&](uint16_t index) {
        *to++ = index;
        // Index 70 sets bit 6 of word 1. Naming a vertex twice changes nothing.
        named[index / 64] |= uint64_t(1) << (index % 64);
    });
}
template <class T>
InterfaceChannel ChannelOf(int32_t channel, const Mesh::InterfaceVertexArrays::Array<T>& array)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8 || sizeof(T) == 12 || sizeof(T) == 16);
    // A null array counts as empty whatever count it states, so later steps need to look only at
    // count.
    return {channel, array.values, array.values ? array.count : 0, uint32_t(sizeof(T))};
}
} // namespace

void Mesh::SetInterfaceVertices(const InterfaceVertexArrays& arrays)
{
    // Passing false means that the boxes are computed again only when the number of vertices
    // changes, the same rule as in SetVertices.
    WriteInterfaceVertices(arrays, false);
}

// Replaces the whole geometry in one of three ways. If the packed layout is there and the input is
// complete, bytes are written straight over the old ones. If the record is unshared and the counts
// agree, the vertex block is reused through WriteInterfaceVertices. Otherwise the mesh is cleared
// and the general setters run, which also report bad input.
void Mesh::SetInterfaceGeometry(const InterfaceVertexArrays& arrays, const uint32_t* indices, uint32_t indexCount)
{
    const uint32_t count = arrays.positions.values ? arrays.positions.count : 0;
    const auto given = [count](const auto& array) { return array.values && array.count == count; };
    // A widget's refill of the layout its last fill left, every channel given for each vertex and
    // whole triangles inside them: each input is read once. An index past the vertices leaves the
    // fill to the steps below, which empty the buffer first and report it.
    uint64_t named[kVertexMarkWords];
    IndexGathering gathering;
    // Clear's part but the emptying of the vertex block, which both fills below make whole again.
    const auto clearAllButVertices = [this] {
        std::vector<BoneInfluence>().swap(m_SharedData->skin);
        m_SharedData->subMeshes.resize(1);
        m_SharedData->subMeshes[0] = SubMesh{};
        ClearSkinCaches();
    };
    // The narrowing comes last because it overwrites the index buffer, and it runs only when all
    // the other conditions hold. The reference count of 1 is what permits writing in place, since
    // this branch never unshares.
    if (count && count <= kMaxVertexCount && m_SharedData->GetRefCount() == 1 && given(arrays.colors) &&
        given(arrays.uv0) && given(arrays.uv1) && given(arrays.normals) && given(arrays.tangents) &&
        (indices || !indexCount) && indexCount % 3 == 0 && GetVertexData().HasLayoutOf(PackedInterfaceLayout()) &&
        NarrowAndMarkIndices(indices, indexCount, count, m_SharedData->indexBuffer, named, gathering))
    {
        clearAllButVertices();
        // All six channels are rewritten below, so a changed count needs only the room; channels
        // and formats stay as they are.
        if (count != GetVertexCount())
            EditVertexData().Resize(count, 0, 0, kDefaultStreamMasks, DefaultChannelFormats());
        MinMaxAABB bounds;
        WritePackedInterfaceVertices(arrays, count, EditVertexData().GetData(), bounds);
        m_StateFlags |= kColorsInDeviceOrder;
        SetChannelsDirty(kInterfaceChannels, false);
        m_LocalAABB = BoundsOrZero(bounds);
        SendToUsers(kOnDidModifyMeshBounds);
        // The triangles' part, with the messages setting them sends: a sub-mesh naming every
        // vertex has the mesh's box.
        SubMesh& subMesh = m_SharedData->subMeshes[0];
        subMesh.indexCount = indexCount;
        if (indexCount)
        {
            // Skipped for an empty fill, where the gathered range is still inverted and the zeros
            // of a new sub-mesh have to stay.
            subMesh.firstVertex = gathering.lowest;
            subMesh.vertexCount = gathering.highest - gathering.lowest + 1;
        }
        // When all vertices are named the mesh's box is exact and can be copied. Otherwise the
        // indices are walked, since a vertex left out may be the one that stretches the box.
        subMesh.localAABB =
            indexCount && EveryVertexMarked(named, count) ? m_LocalAABB : BoundsOfIndices(subMesh);
        SendToUsers(kOnDidModifyMeshBounds);
        SetChannelsDirty(0, true);
        return;
    }
    // The vertex block can be refilled only if no one else holds the record, no channel outside
    // the interface set is present and each optional array is empty or full length.
    bool refill = m_SharedData->GetRefCount() == 1 && !(GetVertexData().GetChannelMask() & ~kInterfaceChannels) &&
                  count <= kMaxVertexCount;
    for (const auto& channel : {arrays.colors.count, arrays.uv0.count, arrays.uv1.count, arrays.normals.count,
                                arrays.tangents.count})
        refill = refill && (channel == 0 || channel == count);
    if (!refill)
    {
        // The layout is kept for the next fill. From here the public setters do the work and log
        // what is wrong with the arrays or indices.
        Clear(true);
        SetInterfaceVertices(arrays);
        SetTriangles(indices, indexCount, 0);
        return;
    }
    // The indices go too; their message is left to the refill's.
    m_SharedData->indexBuffer.clear();
    clearAllButVertices();
    // The flag is set by hand because the buffer was just emptied; should SetIndices refuse the
    // new indices, the device must still lose the old ones.
    m_StateFlags |= kIndicesDirty;
    // A true result means m_LocalAABB was just computed from these positions. SetIndices is told
    // so, and can copy the box when all vertices are used.
    const bool bounded = WriteInterfaceVertices(arrays, true);
    SetIndices(indices, indexCount, 0, kPrimitiveTriangles,
               kIndicesMarkCollisionDirty | (bounded ? kIndicesVertexBoundsCurrent : 0u));
}

// Writes all given channels in a single pass and sends one modify message instead of one for each
// channel. The result tells whether the boxes were computed from these positions.
bool Mesh::WriteInterfaceVertices(const InterfaceVertexArrays& arrays, bool refill)
{
    const uint32_t count = arrays.positions.values ? arrays.positions.count : 0;
    const uint32_t oldCount = GetVertexCount();
    const InterfaceChannel channels[] = {
        ChannelOf(kShaderChannelVertex, arrays.positions), ChannelOf(kShaderChannelColor, arrays.colors),
        ChannelOf(kShaderChannelTexCoord0, arrays.uv0),    ChannelOf(kShaderChannelTexCoord1, arrays.uv1),
        ChannelOf(kShaderChannelNormal, arrays.normals),   ChannelOf(kShaderChannelTangent, arrays.tangents),
    };
    // The same limits as in SetVertices, checked for the whole set: not too many vertices, and
    // none removed that an index still names.
    bool whole = count <= kMaxVertexCount &&
                 (count >= oldCount || GetIndexBuffer().empty() || MaxIndex() < count);
    for (const InterfaceChannel& channel : channels)
        whole = whole && (channel.count == 0 || channel.count == count);
    // An uneven set goes through the single setters, so each array is accepted or reported on its
    // own.
    if (!whole)
    {
        SetVertices(arrays.positions.values, arrays.positions.count);
        SetColors32(arrays.colors.values, arrays.colors.count);
        SetUVs(0, arrays.uv0.values ? &arrays.uv0.values->x : nullptr, 2, arrays.uv0.count);
        SetUVs(1, arrays.uv1.values ? &arrays.uv1.values->x : nullptr, 2, arrays.uv1.count);
        SetNormals(arrays.normals.values, arrays.normals.count);
        SetTangents(arrays.tangents.values, arrays.tangents.count);
        return false;
    }
    UnshareMeshData();
    // Positions always, the others when given (with no vertices only positions stay); every one
    // in its default format, which is the arrays' own.
    uint32_t wanted = ChannelBit(kShaderChannelVertex), managed = 0;
    // managed collects all six channels and wanted only those with values, so their difference is
    // what a fill without some arrays has to remove.
    for (const InterfaceChannel& channel : channels)
    {
        managed |= ChannelBit(channel.channel);
        if (channel.count)
            wanted |= ChannelBit(channel.channel);
    }
    const uint32_t current = GetVertexData().GetChannelMask();
    uint32_t reformatted = 0;
    // Finds channels that stay but are stored in another format, for example colours held as
    // floats. The plain copy below converts nothing, so they must be laid out afresh first.
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = GetVertexData().GetChannel(channel);
        const ChannelFormat& format = DefaultChannelFormats()[channel];
        if ((current & wanted & ChannelBit(channel)) &&
            (info.format != format.format || info.dimension != format.dimension))
            reformatted |= ChannelBit(channel);
    }
    const uint32_t removed = current & managed & ~wanted;
    // When count, channels and formats all match, the existing block is written over without being
    // rebuilt.
    if (count != oldCount || (wanted & ~current) || reformatted || removed)
    {
        EditVertexData().Resize(count, (wanted & ~current) | reformatted, removed, GetStreamSplit(),
                                DefaultChannelFormats());
        // Channels kept beside these start as a grown vertex set's do.
        const uint32_t others = GetVertexData().GetChannelMask() & ~managed;
        if (oldCount && count > oldCount && others)
            EditVertexData().InitNewVertices(oldCount, count - oldCount, others);
    }
    // The bounds are gathered from the positions as they are copied, when the count changed.
    const bool bounded = refill ? count != 0 : count != oldCount;
    MinMaxAABB bounds;
    if (count)
    {
        // Vertex by vertex through every channel: each vertex's bytes are written once, together.
        InterfaceTarget targets[std::size(channels)];
        uint32_t used = 0;
        VertexData& data = EditVertexData();
        // Only channels with values get a target, packed at the front, so the inner loop has no
        // empty entries to test. The pointers are taken after the resize, which may have moved the
        // block.
        for (const InterfaceChannel& channel : channels)
            if (channel.count)
                targets[used++] = {static_cast<const uint8_t*>(channel.values), data.GetChannelData(channel.channel),
                                   channel.size, data.GetChannelStride(channel.channel)};
        for (uint32_t vertex = 0; vertex < count; ++vertex)
        {
            if (bounded)
                bounds.Encapsulate(arrays.positions.values[vertex]);
            for (uint32_t i = 0; i < used; ++i)
            {
                InterfaceTarget& target = targets[i];
                CopyInterfaceValue(target.to, target.from, target.size);
                target.from += target.size;
                target.to += target.stride;
            }
        }
    }
    if (wanted & ChannelBit(kShaderChannelColor))
        m_StateFlags |= kColorsInDeviceOrder;
    else
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    SetChannelsDirty(wanted | removed, false);
    if (bounded)
        SetBoundsOfVertices(bounds);
    return bounded;
}

// Replaces the skin; a count of 0 or null weights remove it. The caches are dropped even if the
// count is then refused, as they can be rebuilt from the skin that stays.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    UnshareMeshData();
    ClearSkinCaches();
    if (count && count != GetVertexCount())
    {
        KV_LOG_ERROR_OBJECT("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                            "Mesh.vertices array.",
                            GetInstanceID());
        return false;
    }
    if (!count || !weights)
        std::vector<BoneInfluence>().swap(m_SharedData->skin);
    else
    {
        m_SharedData->skin.assign(weights, weights + count);
        SendToUsers(kOnDidModifyMesh);
    }
    // Gaining or losing a skin changes the answer of GetStreamSplit, so the channels may have to
    // move to other streams.
    ConvertToDeviceFormats();
    return true;
}

// Gives direct write access to one channel, or an empty iterator if it is missing or stored in
// another format. No flag is set here: the caller has to report its changes with SetChannelsDirty,
// and the iterator ends with the next resize.
Mesh::ChannelIterator Mesh::GetChannelIterator(int32_t channel, uint8_t format, uint8_t leastDimension)
{
    if (channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel) || !GetVertexData().GetData())
        return {};
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    if (info.format != format || info.dimension < leastDimension)
        return {};
    // Comes after all the checks, so a refused request does not copy a shared record, and before
    // the pointer is taken, so it points into the mesh's own data.
    UnshareMeshData();
    return EditVertexData().MakeStrideIterator<uint8_t>(channel);
}

void Mesh::SetBlendShapeData(const BlendShapeData& shapes)
{
    UnshareMeshData();
    m_SharedData->shapes = shapes;
}

void Mesh::SetBindPoses(const Matrix4x4f* bindPoses, uint32_t count)
{
    UnshareMeshData();
    // The bone boxes are computed through the bind poses, so the old ones no longer apply.
    ClearSkinCaches();
    if (bindPoses)
        m_SharedData->bindPose.assign(bindPoses, bindPoses + count);
    else
        std::vector<Matrix4x4f>().swap(m_SharedData->bindPose);
}

namespace
{
// The skin buffer slot and bytes a vertex of each influence count.
struct SkinForm
{
    size_t slot;
    uint32_t bytesPerVertex;
};
// Ordered for four, two and one bone. The first number is the place in m_SkinBuffers and must be
// different for each form.
constexpr SkinForm kSkinForms[] = {{0, sizeof(BoneInfluence)}, {1, sizeof(BoneInfluence2)}, {2, sizeof(int32_t)}};

// Null for any other bone count, which GetSkinInfluences passes on to its callers as having no
// influences.
const SkinForm* SkinFormOf(int32_t bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 4:
        return &kSkinForms[0];
    case 2:
        return &kSkinForms[1];
    case 1:
        return &kSkinForms[2];
    default:
        return nullptr;
    }
}
} // namespace

// Four bones are returned as stored, while the forms for two and one are built on first use and
// kept in the record. The pointer holds until the skin is replaced or its caches are cleared.
const void* Mesh::GetSkinInfluences(int32_t bonesPerVertex)
{
    const std::vector<BoneInfluence>& skin = m_SharedData->skin;
    if (skin.empty() || !SkinFormOf(bonesPerVertex))
        return nullptr;
    if (bonesPerVertex == 4)
        return skin.data();
    // Built on the main thread before any job is handed the record, so no reader sees it grow.
    if (bonesPerVertex == 2)
    {
        std::vector<BoneInfluence2>& two = m_SharedData->twoBoneSkin;
        if (two.empty())
        {
            two.resize(skin.size());
            for (size_t i = 0; i < skin.size(); ++i)
            {
                // A vertex without weight in its first two bones keeps none, rather than NaN.
                const float total = skin[i].weight[0] + skin[i].weight[1];
                // Brings the two weights kept back to a sum of 1: 0.6 and 0.2 have the total 0.8,
                // so a scale of 1.25 gives 0.75 and 0.25.
                const float scale = total > 0.0f ? 1.0f / total : 0.0f;
                two[i] = {{skin[i].weight[0] * scale, skin[i].weight[1] * scale},
                          {uint32_t(skin[i].boneIndex[0]), uint32_t(skin[i].boneIndex[1])}};
            }
        }
        return two.data();
    }
    // One bone needs no weight, so only the index of the first influence is stored.
    std::vector<int32_t>& one = m_SharedData->oneBoneSkin;
    if (one.empty())
    {
        one.resize(skin.size());
        for (size_t i = 0; i < skin.size(); ++i)
            one[i] = skin[i].boneIndex[0];
    }
    return one.data();
}

// The buffer is made on first request for each form and lasts until ReleaseSkinBuffers. It is null
// without a skin, for an unsupported bone count, or if the mesh has no index buffer to draw with.
VertexBuffer* Mesh::GetSkinBuffer(int32_t bonesPerVertex)
{
    const void* influences = GetSkinInfluences(bonesPerVertex);
    if (!influences)
        return nullptr;
    // Uploads first, which drops the skin buffers of the data before.
    MeshBuffers buffers;
    GetMeshBuffers(buffers, GetVertexData().GetChannelMask());
    if (!buffers.indexBuffer)
        return nullptr;
    const SkinForm& form = *SkinFormOf(bonesPerVertex);
    VertexBuffer*& buffer = m_SkinBuffers[form.slot];
    if (!buffer)
    {
        GfxDevice& device = *m_RenderingData->device;
        // Remembered so that ReleaseSkinBuffers can tell whether the buffers still belong to the
        // current device.
        m_SkinBufferDevice = &device;
        buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(buffer, kGfxBufferStatic, 0, form.bytesPerVertex * GetVertexCount(), influences);
    }
    return buffer;
}

bool Mesh::CheckBoneIndices(uint32_t bindPoseCount)
{
    // -1 stands for not looked at yet and -2 for a negative index found, so a bad skin is
    // remembered too and is not searched again until ResetMeshSkinCaches.
    if (m_MaxBoneIndex == -1)
    {
        const auto largestIndex = [](const std::vector<BoneInfluence>& skin) {
            int32_t largest = 0;
            for (const BoneInfluence& influence : skin)
                for (const int32_t bone : influence.boneIndex)
                {
                    if (bone < 0)
                        return -2;
                    largest = std::max(largest, bone);
                }
            return largest;
        };
        m_MaxBoneIndex = largestIndex(GetSkin());
    }
    // The largest index must be below the number of bind poses: with 4 poses, 3 passes and 4 does
    // not. A skin without entries counts as index 0, so it still needs one pose.
    return m_MaxBoneIndex >= 0 && uint32_t(m_MaxBoneIndex) < bindPoseCount;
}

// For each bone, the box in that bone's own space of the vertices it influences. A bone without
// influence keeps an empty box, so test IsValid before using one.
const std::vector<MinMaxAABB>& Mesh::GetBoneBounds()
{
    const std::vector<Matrix4x4f>& bindPoses = GetBindPoses();
    // Equal sizes mean the boxes are current, because they are emptied whenever positions, skin or
    // bind poses change. A mesh without bind poses returns its empty list here.
    if (m_BoneBounds.size() == bindPoses.size())
        return m_BoneBounds;
    // Checked before the loop, which uses the stored bone indices directly as positions in both
    // arrays.
    if (!CheckBoneIndices(uint32_t(bindPoses.size())))
    {
        KV_LOG_ERROR_OBJECT("Bone influences index is not within the number of bones.", GetInstanceID());
        m_BoneBounds.clear();
        return m_BoneBounds;
    }
    m_BoneBounds.assign(bindPoses.size(), MinMaxAABB{});
    const std::vector<BoneInfluence>& skin = GetSkin();
    if (skin.empty() || !HasChannel(kShaderChannelVertex) || !GetVertexData().GetData())
        return m_BoneBounds;
    std::vector<Vector3f> positions(GetVertexCount());
    GetVertices(positions.data());
    for (size_t vertex = 0; vertex < skin.size() && vertex < positions.size(); ++vertex)
        for (int32_t k = 0; k < 4; ++k)
        {
            // Written as a negated comparison so that a weight that is not a number is skipped
            // along with zero and negative ones.
            if (!(skin[vertex].weight[k] > 0.0f))
                continue;
            const int32_t bone = skin[vertex].boneIndex[k];
            m_BoneBounds[size_t(bone)].Encapsulate(bindPoses[size_t(bone)].MultiplyPoint3(positions[vertex]));
        }
    return m_BoneBounds;
}

void Mesh::ReleaseSkinBuffers()
{
    // Buffers of a device already gone went with it.
    if (m_SkinBufferDevice && IsGfxDevice() && &GetGfxDevice() == m_SkinBufferDevice)
        for (VertexBuffer* buffer : m_SkinBuffers)
            m_SkinBufferDevice->DeleteBuffer(buffer);
    // The pointers are cleared even when nothing was deleted, so buffers of a vanished device are
    // not handed out again.
    m_SkinBuffers = {};
    m_SkinBufferDevice = nullptr;
}

// Drops only what the mesh itself holds and leaves the shared record alone. CopyGeometryFrom
// relies on this, since the record it has just taken over belongs to others as well.
void Mesh::ResetMeshSkinCaches()
{
    std::vector<MinMaxAABB>().swap(m_BoneBounds);
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
}

void Mesh::ClearSkinCaches()
{
    ResetMeshSkinCaches();
    // Most of the work ends here when no reduced form was built, and a shared record is then not
    // copied just to clear empty vectors.
    if (m_SharedData->twoBoneSkin.empty() && m_SharedData->oneBoneSkin.empty())
        return;
    // A record someone holds keeps the forms it was handed.
    UnshareMeshData();
    std::vector<BoneInfluence2>().swap(m_SharedData->twoBoneSkin);
    std::vector<int32_t>().swap(m_SharedData->oneBoneSkin);
}

// Converts to three floats whatever the stored format. The array must have room for
// GetVertexCount() values, and the same holds for the other getters below.
void Mesh::GetVertices(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelVertex, kFloat3, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelNormal, kFloat3, out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyChannelOut(kShaderChannelTangent, kFloat4, out);
}

void Mesh::GetUVs(uint32_t uvSet, float* out, uint32_t dimension) const
{
    CopyChannelOut(kShaderChannelTexCoord0 + int32_t(uvSet), ChannelFormat{kChannelFormatFloat, uint8_t(dimension)},
                   out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    CopyChannelOut(kShaderChannelColor, kColor4, out);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    CopyChannelOut(kShaderChannelColor, kFloat4, out);
}

namespace
{
// Checks the indices against the vertex count and, if asked, gathers in the same pass: marks if
// there are any, otherwise a box if positions are given, otherwise only the range.
template <class Index>
bool CheckIndices(const Index* indices, uint32_t count, uint32_t vertexCount, bool gather, IndexGathering& gathering)
{
    if (!gather)
        return std::all_of(indices, indices + count, [vertexCount](Index index) { return index < vertexCount; });
    if (uint64_t* named = gathering.named)
        return CheckAndGatherIndices(indices, count, vertexCount, gathering,
                                     [named](uint16_t index) { named[index / 64] |= uint64_t(1) << (index % 64); });
    if (const StrideIterator<const Vector3f> positions = gathering.positions; positions.pointer)
    {
        // A local box, written back after the loop, so the compiler need not store it to memory
        // for each index.
        MinMaxAABB bounds;
        const bool valid = CheckAndGatherIndices(indices, count, vertexCount, gathering,
                                                 [&](uint16_t index) { bounds.Encapsulate(*(positions + index)); });
        gathering.bounds = bounds;
        return valid;
    }
    return CheckAndGatherIndices(indices, count, vertexCount, gathering, [](uint16_t) {});
}
} // namespace

// Replaces one sub-mesh's indices inside the common buffer and shifts the sub-meshes behind it.
// All refusals come before UnshareMeshData, so a failed call changes nothing and copies nothing.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMeshIndex, int32_t topology, uint32_t flags)
{
    const bool reserveOnly = (flags & kIndicesReserveOnly) != 0;
    // Null is accepted with a count of 0, which empties the sub-mesh, and with
    // kIndicesReserveOnly, which makes room for indices written later.
    if (!indices && count && !reserveOnly)
    {
        KV_LOG_ERROR_OBJECT("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMeshIndex >= GetSubMeshCount())
    {
        KV_LOG_ERROR_OBJECT("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        KV_LOG_ERROR_OBJECT(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
            GetInstanceID());
        return false;
    }
    // The check also gathers the sub-mesh's vertex range and bounds from the stored (16-bit)
    // indices, which then need no walks of their own; it runs when the indices are given and the
    // sub-mesh starts inside the buffer, so they are exactly what the sub-mesh will hold. While the
    // mesh's box is its vertices', it marks the vertices named instead of reading their positions:
    // a sub-mesh naming every vertex has the mesh's box.
    const bool ownRange = !(flags & kIndicesWholeMeshRange);
    const bool ownBounds = ownRange && !(flags & kIndicesKeepBounds);
    const bool gathered = ownRange && !reserveOnly && indices &&
                          GetSubMesh(subMeshIndex).firstByte / 2 <= GetIndexBuffer().size();
    // Marking is chosen only if the caller vouches that m_LocalAABB is the box of the present
    // positions, and only while the vertex count fits the fixed array.
    const bool marking =
        gathered && ownBounds && (flags & kIndicesVertexBoundsCurrent) && GetVertexCount() <= kMaxVertexCount;
    // Declared out here because gathering may point into it until the check has finished.
    std::vector<Vector3f> converted;
    IndexGathering gathering;
    gathering.positions = gathered && ownBounds && !marking ? PositionsOf(*this, converted)
                                                            : StrideIterator<const Vector3f>{nullptr, 1};
    uint64_t named[kVertexMarkWords];
    if (marking)
    {
        std::fill_n(named, VertexMarkWords(GetVertexCount()), uint64_t(0));
        gathering.named = named;
    }
    if (!reserveOnly && indices &&
        !((flags & kIndices16Bit)
              ? CheckIndices(static_cast<const uint16_t*>(indices), count, GetVertexCount(), gathered, gathering)
              : CheckIndices(static_cast<const uint32_t*>(indices), count, GetVertexCount(), gathered, gathering)))
    {
        KV_LOG_ERROR_OBJECT(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                         "vertices. IndexCount: %u, VertexCount: %u",
                                         count, GetVertexCount()),
                            GetInstanceID());
        return false;
    }
    UnshareMeshData();
    std::vector<uint16_t>& buffer = m_SharedData->indexBuffer;
    std::vector<SubMesh>& subMeshes = m_SharedData->subMeshes;
    SubMesh& subMesh = subMeshes[subMeshIndex];
    // Start and length are clamped to what the buffer really holds, so a sub-mesh whose range
    // reaches past the end cannot make the edits below do so.
    const size_t first = std::min<size_t>(subMesh.firstByte / 2, buffer.size());
    const size_t old = std::min<size_t>(subMesh.indexCount, buffer.size() - first);
    const bool given = !reserveOnly && indices;
    if (given && first + old == buffer.size())
    {
        // The last sub-mesh (an interface mesh's one): its indices replace the buffer's end in
        // one pass.
        buffer.resize(first);
        if (flags & kIndices16Bit)
            buffer.insert(buffer.end(), static_cast<const uint16_t*>(indices),
                          static_cast<const uint16_t*>(indices) + count);
        else
            buffer.insert(buffer.end(), static_cast<const uint32_t*>(indices),
                          static_cast<const uint32_t*>(indices) + count);
    }
    else
    {
        // With two sub-meshes of 3 indices, giving the first one 6 inserts 3 zeros at position 3,
        // and the second sub-mesh's indices move up behind them. Reserved places that are not
        // filled stay zero.
        if (count > old)
            buffer.insert(buffer.begin() + std::ptrdiff_t(first + old), count - old, uint16_t(0));
        else
            buffer.erase(buffer.begin() + std::ptrdiff_t(first + count), buffer.begin() + std::ptrdiff_t(first + old));
        if (given)
        {
            // The copy into 16 bits loses nothing, since each index was checked against the vertex
            // count above.
            if (flags & kIndices16Bit)
                std::copy_n(static_cast<const uint16_t*>(indices), count, buffer.data() + first);
            else
                std::copy_n(static_cast<const uint32_t*>(indices), count, buffer.data() + first);
        }
    }
    subMesh.indexCount = count;
    subMesh.topology = topology;
    // Sub-meshes lie one behind another, so each start follows from the one before. Six indices in
    // front of a sub-mesh that used to start at byte 6 move it to byte 12.
    for (size_t later = subMeshIndex + 1; later < subMeshes.size(); ++later)
        subMeshes[later].firstByte = subMeshes[later - 1].firstByte + 2 * subMeshes[later - 1].indexCount;
    if (flags & kIndicesWholeMeshRange)
    {
        // The caller asked for the whole mesh, so range and box are taken over without reading the
        // indices. They do not follow if the vertices change later.
        subMesh.firstVertex = 0;
        subMesh.vertexCount = GetVertexCount();
        subMesh.localAABB = m_LocalAABB;
    }
    else
    {
        // The indices were not all seen by the check, so the range is read back from the buffer as
        // it now stands.
        if (!gathered)
            UpdateSubMeshVertexRange(subMesh);
        else if (count)
        {
            subMesh.firstVertex = gathering.lowest;
            subMesh.vertexCount = uint32_t(gathering.highest) - gathering.lowest + 1;
        }
        else
            subMesh.firstVertex = subMesh.vertexCount = 0;
        // With kIndicesKeepBounds the old box stays and no bounds message is sent.
        if (ownBounds)
        {
            if (!gathered)
                subMesh.localAABB = BoundsOfIndices(subMesh);
            else if (!marking)
                subMesh.localAABB = BoundsOrZero(gathering.bounds);
            else if (count && EveryVertexMarked(named, GetVertexCount()))
                subMesh.localAABB = m_LocalAABB;
            else
                subMesh.localAABB = BoundsOfIndices(subMesh);
            SendToUsers(kOnDidModifyMeshBounds);
        }
    }
    if (flags & kIndicesMarkCollisionDirty)
        m_CollisionData.MarkDirty();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::UpdateSubMeshVertexRange(SubMesh& subMesh) const
{
    const std::vector<uint16_t>& buffer = GetIndexBuffer();
    // An empty sub-mesh, or one that reaches past the buffer, gets a zero range instead of a walk
    // outside it.
    if (!subMesh.indexCount || subMesh.firstByte / 2 + subMesh.indexCount > buffer.size())
    {
        subMesh.firstVertex = subMesh.vertexCount = 0;
        return;
    }
    const auto first = buffer.begin() + subMesh.firstByte / 2;
    const auto [lowest, highest] = std::minmax_element(first, first + subMesh.indexCount);
    subMesh.firstVertex = *lowest;
    // Counts all vertices between the two ends, used or not: lowest 4 and highest 9 give 6.
    subMesh.vertexCount = uint32_t(*highest) - *lowest + 1;
}

// Only the part of the range inside the buffer is read, and indices past the vertices are passed
// over, so a sub-mesh out of step with the data gives a smaller box or the zero box.
AABB Mesh::BoundsOfIndices(const SubMesh& subMesh) const
{
    const std::vector<uint16_t>& buffer = GetIndexBuffer();
    std::vector<Vector3f> converted;
    const StrideIterator<const Vector3f> positions = PositionsOf(*this, converted);
    MinMaxAABB bounds;
    if (positions.pointer)
        for (uint32_t i = 0; i < subMesh.indexCount && subMesh.firstByte / 2 + i < buffer.size(); ++i)
            if (const uint16_t index = buffer[subMesh.firstByte / 2 + i]; index < GetVertexCount())
                bounds.Encapsulate(*(positions + index));
    return BoundsOrZero(bounds);
}

void Mesh::GetIndices(std::vector<uint32_t>& out, uint32_t subMeshIndex) const
{
    // Cleared first, so a caller that gets nothing back does not go on with old indices.
    out.clear();
    if (subMeshIndex >= GetSubMeshCount())
    {
        KV_LOG_ERROR_OBJECT("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& subMesh = GetSubMesh(subMeshIndex);
    const std::vector<uint16_t>& buffer = GetIndexBuffer();
    if (subMesh.firstByte / 2 + subMesh.indexCount > buffer.size())
        return;
    const auto first = buffer.begin() + subMesh.firstByte / 2;
    out.assign(first, first + subMesh.indexCount);
}

// Joins the sub-meshes into one triangle list, splitting strips and quads on the way. Lines and
// points are reported and left out, while the other sub-meshes still contribute.
void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    const std::vector<uint16_t>& buffer = GetIndexBuffer();
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
    {
        // Relies on the order of the topology values: those from kPrimitiveLines upwards have no
        // triangles, and what is neither list nor strip below it is taken as quads.
        if (subMesh.topology >= kPrimitiveLines)
        {
            KV_LOG_ERROR_OBJECT("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
            continue;
        }
        if (subMesh.firstByte / 2 + subMesh.indexCount > buffer.size())
            continue;
        const uint16_t* first = buffer.data() + subMesh.firstByte / 2;
        if (subMesh.topology == kPrimitiveTriangles)
            out.insert(out.end(), first, first + subMesh.indexCount);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            AppendStripTriangles(first, subMesh.indexCount, out);
        else
            AppendQuadTriangles(first, subMesh.indexCount, out);
    }
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    if (count == GetSubMeshCount())
        return;
    UnshareMeshData();
    std::vector<SubMesh>& subMeshes = m_SharedData->subMeshes;
    std::vector<uint16_t>& buffer = m_SharedData->indexBuffer;
    if (count < subMeshes.size())
    {
        // Cuts the buffer where the first dropped sub-mesh starts, which works because they lie in
        // order. A count of 0 drops all the indices.
        buffer.resize(count ? std::min<size_t>(subMeshes[count].firstByte / 2, buffer.size()) : 0);
        subMeshes.resize(count);
        SetChannelsDirty(0, true);
        return;
    }
    SubMesh appended;
    // New sub-meshes start at the end of the buffer and are empty, so SetIndices can append to
    // them. Several added together share that start until the earlier ones are filled.
    appended.firstByte = uint32_t(buffer.size() * 2);
    subMeshes.resize(count, appended);
    if (recalculateBounds)
        RecalculateBounds();
}

void Mesh::RecalculateBounds()
{
    std::vector<Vector3f> converted;
    const StrideIterator<const Vector3f> positions = PositionsOf(*this, converted);
    MinMaxAABB bounds;
    if (positions.pointer)
        for (uint32_t i = 0; i < GetVertexCount(); ++i)
            bounds.Encapsulate(*(positions + i));
    SetBoundsOfVertices(bounds);
}

// The mesh's box comes from the positions given, but each sub-mesh walks its own indices, as it
// may use only some of the vertices.
void Mesh::SetBoundsOfVertices(const MinMaxAABB& bounds)
{
    m_LocalAABB = BoundsOrZero(bounds);
    // A sub-mesh without indices (a cleared mesh's) has the zero box.
    for (SubMesh& subMesh : m_SharedData->subMeshes)
        subMesh.localAABB = subMesh.indexCount ? BoundsOfIndices(subMesh) : AABB::zero;
    SendToUsers(kOnDidModifyMeshBounds);
}

// Takes the given box as it is, without reading positions or changing the sub-meshes' boxes. A
// later RecalculateBounds replaces it.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    SendToUsers(kOnDidModifyMeshBounds);
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count)
    {
        std::vector<uint32_t> triangles;
        // Strips and quads arrive here already split, so the kernel sees only whole triangles.
        GetTriangles(triangles);
        // Both channels in floats, so the kernel works on the vertex data in place.
        FormatChannel(kShaderChannelVertex, kFloat3);
        FormatChannel(kShaderChannelNormal, kFloat3);
        // The iterators are made after both FormatChannel calls, because either one may rebuild
        // the vertex block and move it.
        VertexData& vertices = EditVertexData();
        RecalculateNormalsKernel(vertices.MakeStrideIterator<const Vector3f>(kShaderChannelVertex), triangles.data(),
                                 count, uint32_t(triangles.size() / 3),
                                 vertices.MakeStrideIterator<Vector3f>(kShaderChannelNormal));
    }
    // The flag is set directly rather than through SetChannelsDirty: no position has moved, so
    // collision data and bone boxes stay valid.
    m_StateFlags |= kVerticesDirty;
    SendToUsers(kOnDidModifyMesh);
}

// Drops vertices, indices and skin but keeps bind poses and blend shapes, and leaves a single
// empty sub-mesh.
void Mesh::Clear(bool keepVertexLayout)
{
    // Channels and stream split are read first, because the steps below replace the record and
    // drop the skin on which the split depends.
    const uint32_t channels = GetVertexData().GetChannelMask();
    const bool hadVertices = GetVertexCount() != 0;
    const StreamMasks split = GetStreamSplit();
    if (m_SharedData->GetRefCount() == 1)
    {
        m_SharedData->indexBuffer.clear();
        std::vector<BoneInfluence>().swap(m_SharedData->skin);
    }
    else
    {
        // Data someone still holds (a renderer keeps the last geometry) stays theirs; the mesh goes
        // on with data of its own holding only what a clear keeps, instead of copying what it
        // would throw away at once.
        SharedMeshData* own = KV_NEW(SharedMeshData, kMemVertexData);
        own->bindPose = m_SharedData->bindPose;
        own->shapes = m_SharedData->shapes;
        if (!hadVertices)
            own->vertexData = m_SharedData->vertexData; // the layout alone: no vertices, no block
        m_SharedData->Release(kMemVertexData);
        m_SharedData = own;
    }
    m_SharedData->subMeshes.assign(1, SubMesh{});
    if (hadVertices)
    {
        if (keepVertexLayout)
            EditVertexData().Resize(0, channels, 0, split, DefaultChannelFormats());
        else
        {
            EditVertexData() = VertexData{};
            m_StateFlags |= kVerticesDirty;
        }
    }
    ClearSkinCaches();
    m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    // Passes the channels as they were before, so that losing the positions also resets the
    // collision data.
    SetChannelsDirty(channels, true);
}

// source may be this very mesh or share its record. Each channel is therefore read into a separate
// array, transformed there and written back, instead of being changed in place.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& transform)
{
    // Compared before unsharing, because afterwards the two records differ even when their
    // contents are the same and need no second copy.
    const bool shared = m_SharedData == source.m_SharedData;
    UnshareMeshData();
    if (!shared)
    {
        m_SharedData->vertexData = source.GetVertexData();
        m_SharedData->indexBuffer = source.GetIndexBuffer();
        m_SharedData->subMeshes = source.m_SharedData->subMeshes;
        m_SharedData->skin = source.m_SharedData->skin;
        ClearSkinCaches();
    }
    const uint32_t count = GetVertexCount();
    if (count && GetVertexData().GetData())
    {
        if (HasChannel(kShaderChannelVertex))
        {
            std::vector<Vector3f> positions(count);
            source.GetVertices(positions.data());
            for (Vector3f& position : positions)
                position = transform.MultiplyPoint3(position);
            CopyChannelIn(kShaderChannelVertex, kFloat3, positions.data());
        }
        Matrix3x3f linear;
        linear.FromMatrix4x4(transform);
        if (HasChannel(kShaderChannelNormal))
        {
            // Normals need the inverse transpose to stay at right angles to the surface. Scaling x
            // by 2 takes the tangent (1, -1, 0) to (2, -1, 0), and the normal (1, 1, 0) to (0.5,
            // 1, 0), whose dot product with it is still 0.
            Matrix3x3f inverseTranspose = linear;
            inverseTranspose.InvertTranspose();
            std::vector<Vector3f> normals(count);
            source.GetNormals(normals.data());
            for (Vector3f& normal : normals)
                normal = NormalizedOrZero(inverseTranspose.MultiplyVector3(normal));
            CopyChannelIn(kShaderChannelNormal, kFloat3, normals.data());
        }
        if (HasChannel(kShaderChannelTangent))
        {
            std::vector<Vector4f> tangents(count);
            source.GetTangents(tangents.data());
            for (Vector4f& tangent : tangents)
            {
                // Tangents lie in the surface and so use the plain matrix. Only the direction is
                // brought back to length 1; w is carried over unchanged.
                const Vector3f direction =
                    NormalizedOrZero(linear.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z)));
                tangent = Vector4f(direction.x, direction.y, direction.z, tangent.w);
            }
            CopyChannelIn(kShaderChannelTangent, kFloat4, tangents.data());
        }
    }
    // Takes just the colour flag from the source; the upload flags and usage hints remain this
    // mesh's own.
    m_StateFlags = uint8_t((m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionData.MarkDirty();
    SetChannelsDirty(source.GetVertexData().GetChannelMask(), true);
}

// Shares the source's record instead of copying it. The vertices are duplicated only when one of
// the two meshes is edited and calls UnshareMeshData.
void Mesh::CopyGeometryFrom(const Mesh& source)
{
    // Acquired before the old record is released: if both meshes already share one, releasing
    // first could take its count to zero.
    SharedMeshData* geometry = source.AcquireSharedMeshData();
    m_SharedData->Release(kMemVertexData);
    m_SharedData = geometry;
    // The record's reduced skins are its own skin's; the mesh's forms were the old skin's.
    ResetMeshSkinCaches();
    m_LocalAABB = source.m_LocalAABB;
    m_StateFlags = uint8_t((m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder));
    SetChannelsDirty(GetVertexData().GetChannelMask(), true);
}

namespace
{
Mesh* NewMesh()
{
    return CreateObject<Mesh>(kMemBaseObject);
}
} // namespace

Mesh* InstantiateMeshForFilter(Mesh* current, const Object& filter)
{
    // A mesh already made for this filter is returned as it is, so asking repeatedly does not pile
    // up copies.
    if (current && current->GetInstantiatedFor() == filter.GetInstanceID())
        return current;
    if (current && current->GetVertexData().GetData())
    {
        Mesh* copy = NewMesh();
        // The copy costs little, as both meshes share one record until either is edited. It is
        // marked with the filter's id, which the test at the top looks for on the next call.
        copy->CopyGeometryFrom(*current);
        copy->SetIsReadable(current->IsReadable());
        copy->SetName((std::string(current->GetName()) + " Instance").c_str());
        copy->SetInstantiatedFor(filter.GetInstanceID());
        return copy;
    }
    Mesh* mesh = current ? current : NewMesh();
    mesh->Reset();
    mesh->SetName(filter.GetName());
    mesh->SetInstantiatedFor(filter.GetInstanceID());
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void RegisterMeshClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Mesh>(registry);
    RegisterClassCallbacksOf<Sprite>(registry, &Sprite::InitializeClass, nullptr, &Sprite::CleanupClass);
}
