/*
 * Decides how many neighbouring render nodes can share a draw, and merges small meshes into one
 * chunk of the dynamic vertex buffer. The two run counters are pure functions over node
 * descriptions. The GfxDevice methods work as a sequence on m_DynamicBatch: BeginDynamicBatching
 * takes a chunk, DynamicBatchMesh appends one transformed mesh per call, and EndDynamicBatching
 * releases and draws the chunk. If no chunk could be taken the batch stays inactive, and the later
 * calls return without drawing.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr uint32_t kBatchColorToTexCoordBits = 0x7Cu;  // channels 2-6

double BatchClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool HasChannel(uint32_t mask, VertexChannel channel)
{
    return (mask & (1u << channel)) != 0;
}

// The extra stands for the indices that joining a strip may add; the caller picks it, and other
// topologies are counted as they are.
uint32_t IndicesOfMesh(const BatchNodeInfo& node, uint32_t stripExtra)
{
    return node.indexCount + (node.topology == kPrimitiveTriangleStrip ? stripExtra : 0);
}
}  // namespace

// Example: channels 0, 3 and 6 (0x49) have the span 0x48, so lowest is 3 and highest 6. The fill
// is 0x7F without its low three bits, 0x78, and the result is 0x79.
uint32_t CompleteBatchChannelMask(uint32_t shaderChannels)
{
    const uint32_t span = shaderChannels & kBatchColorToTexCoordBits;
    // Without a bit in the span there is no lowest or highest, and the shifts below would go out
    // of range.
    if (span == 0)
        return shaderChannels;
    const int lowest = std::countr_zero(span);
    const int highest = 31 - std::countl_zero(span);
    const uint32_t filled = (highest == 31 ? ~0u : (1u << (highest + 1)) - 1) & ~((1u << lowest) - 1);
    return shaderChannels | filled;
}

bool CanDynamicBatch(bool hasVertexData, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchMaxVertices || !hasVertexData)
        return false;
    // The channel count lowers the vertex limit: three channels still allow 300 vertices, five
    // allow 180. The vertex check above also keeps this product small enough not to overflow.
    return vertexCount * uint32_t(std::popcount(channelMask)) <= kDynamicBatchMaxAttributes;
}

int32_t CountStaticBatchRun(const BatchNodeInfo* nodes, int32_t count, uint32_t shaderChannels)
{
    if (count <= 0)
        return 0;
    const BatchNodeInfo& first = nodes[0];
    // The first node is taken without a limit check, so a non-empty list gives a run of at least 1
    // even if that mesh alone exceeds the index limit.
    uint32_t indexTotal = IndicesOfMesh(first, 3);
    int32_t run = 1;
    for (; run < count; ++run)
    {
        const BatchNodeInfo& next = nodes[run];
        // Channels are compared under the shader's mask: meshes that differ in a channel the
        // shader does not read can still share the run.
        if (next.staticBatchIndex != first.staticBatchIndex || next.topology != first.topology ||
            next.indexBuffer != first.indexBuffer ||
            (next.channelMask & shaderChannels) != (first.channelMask & shaderChannels))
            break;
        if (indexTotal + IndicesOfMesh(next, 3) > kStaticBatchMaxIndices)
            break;
        indexTotal += IndicesOfMesh(next, 3);
    }
    return run;
}

int32_t CountDynamicBatchRun(const BatchNodeInfo* nodes, int32_t count, uint32_t shaderChannels)
{
    if (count <= 0)
        return 0;
    const uint32_t channels = CompleteBatchChannelMask(shaderChannels);
    const BatchNodeInfo& first = nodes[0];
    // The first node has to qualify by itself, since its topology, formats and channels become the
    // measure for the rest. A strip counts one index more here, so 31998 is the longest strip that
    // passes.
    if (!first.hasMesh || !CanDynamicBatch(first.hasVertexData, channels, first.vertexCount) ||
        first.hasExtraStream || first.topology == kPrimitiveLineStrip ||
        IndicesOfMesh(first, 1) > kDynamicBatchMaxMeshIndices || (first.nodeFlags & kBatchNodeDontBatch))
        return 0;
    uint32_t vertexTotal = first.vertexCount;
    uint32_t indexTotal = first.indexCount;
    int32_t run = 1;
    for (; run < count; ++run)
    {
        const BatchNodeInfo& next = nodes[run];
        if ((next.nodeFlags & kBatchNodeDontBatch) || next.staticBatchIndex != 0 || !next.hasMesh ||
            next.hasExtraStream || next.topology != first.topology ||
            !CanDynamicBatch(next.hasVertexData, channels, next.vertexCount))
            break;
        // With at most 65535 vertices in total, the highest vertex number is 65534, which still
        // fits the 16-bit indices.
        if (vertexTotal + next.vertexCount > kDynamicBatchMaxTotalVertices ||
            indexTotal + next.indexCount > kDynamicBatchMaxTotalIndices)
            break;
        if (next.channelFormatKey != first.channelFormatKey ||
            (next.channelMask & channels) != (first.channelMask & channels))
            break;
        vertexTotal += next.vertexCount;
        indexTotal += next.indexCount;
    }
    return run;
}

uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* indices, uint32_t count, uint32_t firstVertex,
                          uint32_t batchVertices, bool isStrip, const uint16_t* lastWritten)
{
    // May wrap below zero on purpose, as the sums are cut back to 16 bits. With firstVertex 100
    // and 40 vertices in the batch the offset is 65476, and index 105 becomes 65581 - 65536 = 45.
    const uint16_t offset = uint16_t(batchVertices - firstVertex);
    uint16_t* out = destination;
    // Strip 0 1 2 3 followed by a strip 0 1 2 with four vertices in the batch gives 0 1 2 3, 3 4,
    // 4 5 6, 6. The repeated indices form triangles without area, which join the strips invisibly.
    if (isStrip && batchVertices > 0 && lastWritten && count > 0)
    {
        *out++ = *lastWritten;
        *out++ = uint16_t(indices[0] + offset);
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = uint16_t(indices[i] + offset);
    // Padding to an even count makes the next strip start at an even position, which keeps its
    // winding. An odd count is at least 1, so out[-1] is an index written by this call.
    if (isStrip && (count & 1u))
    {
        *out = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

// Position, normal and one texture coordinate set give 12 + 12 + 8 = 32 bytes. DynamicBatchMesh
// derives its offsets from the same order, so the two must change together.
uint32_t GetBatchVertexStride(uint32_t channelMask)
{
    uint32_t stride = 0;
    if (HasChannel(channelMask, kVertexChannelPosition))
        stride += 12;
    if (HasChannel(channelMask, kVertexChannelNormal))
        stride += 12;
    if (HasChannel(channelMask, kVertexChannelColor))
        stride += 4;
    for (int channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
        if (channelMask & (1u << channel))
            stride += 8;
    if (HasChannel(channelMask, kVertexChannelTangent))
        stride += 16;
    return stride;
}

void GfxDevice::BeginDynamicBatching(const ChannelAssignments& channels, uint32_t channelMask, uint32_t stride,
                                     const VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                     GfxPrimitiveType topology)
{
    DynamicBatchState& batch = m_DynamicBatch;
    batch.startTime = BatchClockSeconds();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.topology = topology;
    batch.maxVertices = vertexCount;
    // Four quad indices turn into six triangle indices: 8 become 12.
    batch.maxIndices = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.vertices = batch.indices = batch.meshes = 0;
    DynamicVBO* vbo = GetDynamicVBO();
    // Asking for triangles keeps the buffer from staging and converting quads itself, as
    // DynamicBatchMesh already writes triangles.
    const GfxPrimitiveType chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    // The vertex transform knows the batch layouts only: positions first, the stride of the mask.
    const bool batchLayout = HasChannel(channelMask, kVertexChannelPosition) && stride == GetBatchVertexStride(channelMask);
    batch.active =
        batchLayout && vbo && vbo->GetChunk(stride, vertexCount, batch.maxIndices, chunkTopology, batch.chunk);
    batch.vertexWrite = batch.active ? batch.chunk.vertices : nullptr;
    batch.indexWrite = batch.active ? batch.chunk.indices : nullptr;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const uint8_t* vertexData, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t flags)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    // Declared outside the branch because indices may point into it until CopyBatchIndices has
    // run.
    std::vector<uint16_t> triangles;
    if (batch.topology == kPrimitiveQuads)
    {
        // Each quad (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d).
        triangles.reserve(indexCount / 4 * 6);
        for (uint32_t quad = 0; quad + 3 < indexCount; quad += 4)
            for (const uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
                triangles.push_back(indices[quad + corner]);
        indices = triangles.data();
        indexCount = uint32_t(triangles.size());
    }
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const uint16_t* lastWritten = batch.indices > 0 ? batch.indexWrite - 1 : nullptr;
    // Needs the vertex count from before this mesh, so the totals are advanced at the end.
    const uint32_t written =
        CopyBatchIndices(batch.indexWrite, indices, indexCount, firstVertex, batch.vertices, strip, lastWritten);
    // The geometry comes in the batch's layout, so every channel the batch has is in the source
    // and there is nothing to fill in: only the normals' inverse transpose is taken from the flags.
    const uint32_t mask = batch.channelMask;
    const int32_t normalOffset = HasChannel(mask, kVertexChannelNormal) ? 12 : -1;
    // Bytes between the normal (or position) and the tangent are copied unchanged. With position,
    // normal, one texture coordinate set and tangent the stride is 48: the copy starts at 24, the
    // tangent at 32, and 48 - 24 - 16 = 8 bytes are copied. Position alone leaves 0 bytes, and a
    // null source is passed.
    const int32_t copiedOffset = normalOffset < 0 ? 12 : 24;
    const bool tangent = HasChannel(mask, kVertexChannelTangent);
    const int32_t tangentOffset = tangent ? int32_t(batch.stride) - 16 : -1;
    const int32_t copiedBytes = int32_t(batch.stride) - copiedOffset - (tangent ? 16 : 0);
    // Skips to the mesh's first vertex; the index offset subtracts the same firstVertex, so both
    // sides agree.
    const uint8_t* source = vertexData + size_t(firstVertex) * batch.stride;
    TransformVertices(batch.vertexWrite, matrix, vertexCount, source, normalOffset, tangentOffset,
                      int32_t(batch.stride), copiedBytes > 0 ? source + copiedOffset : nullptr,
                      {int32_t(batch.stride), copiedBytes}, flags & kBatchRenormalize);
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.indexWrite += written;
    batch.vertices += vertexCount;
    batch.indices += written;
    batch.meshes += 1;
}

void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    // The release comes before the draw because it stores the counts really written, which
    // DrawChunk uses for the whole chunk.
    vbo->ReleaseChunk(batch.chunk, batch.vertices, batch.indices);
    // The vertices were already transformed by each mesh's matrix, so another world matrix would
    // move them twice.
    SetWorldMatrixAndType(Matrix4x4f().SetIdentity(), transformType);
    vbo->DrawChunk(batch.chunk, batch.channels, batch.channelMask, batch.declaration);
    // A null handle makes the next batch take a new chunk id; a handle still valid in this frame
    // would be reused.
    batch.chunk = {};
    m_Stats.dynamicBatchingTime += BatchClockSeconds() - batch.startTime;
    // Quads were written as triangles.
    const GfxPrimitiveType drawn = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    AddDrawCallStats(GetPrimitiveCount(int32_t(batch.indices), drawn), int32_t(batch.vertices),
                     int32_t(batch.meshes));
    batch.active = false;
}
