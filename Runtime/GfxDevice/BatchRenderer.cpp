/*
 * RenderMultipleMeshes applies the pass's sheet, asks the mesh source about every node, then walks
 * the nodes in order and at each position picks a static batch, a dynamic batch of two or more
 * nodes, or a single draw. The position moves on by the size of the group just drawn, so the given
 * order is kept. The node information gathered up front feeds both the run counting and the buffer
 * sizes of DrawDynamicBatch. The sprite functions stand apart: stride and kernel are chosen from
 * the same channel mask and must agree, because WriteSpriteGeometry advances its write position by
 * the stride.
 */
#include "Runtime/GfxDevice/BatchRenderer.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/VertexTransformKernels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Ranges of a static batch that fit on the stack; longer groups take the heap.
constexpr int32_t kStackBatchRanges = 71;

bool ChannelSet(uint32_t mask, int32_t channel)
{
    return (mask & (1u << channel)) != 0;
}

void ApplyPassSheet(GfxDevice& device, const BatchPass& pass, bool shared)
{
    if (!pass.sheet)
        return;
    if (shared)
        device.SetShaderPropertiesShared(*pass.sheet);
    else
        device.SetShaderPropertiesCopied(*pass.sheet);
}

void DrawNodeAlone(GfxDevice& device, const BatchRenderNode& node, int32_t index, BatchMeshSource& source,
                   const BatchPass& pass)
{
    // The sheet is set again, as a copy, before each single draw, even when the pass marks it as
    // shared.
    ApplyPassSheet(device, pass, false);
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    source.DrawNode(index);
}

// Static batches are stored in world space: one draw of every node's range under the first
// node's matrix.
void DrawStaticBatch(GfxDevice& device, const BatchRenderNode* nodes, int32_t first, int32_t count,
                     BatchMeshSource& source, const BatchPass& pass)
{
    // The type passed is 0 whatever the node's own transformType says; the matrices of the later
    // nodes are not used.
    device.SetWorldMatrixAndType(nodes[first].worldMatrix, 0);
    const bool tessellation = device.IsShaderActive(4) || device.IsShaderActive(5);
    DrawBuffersRange stackRanges[kStackBatchRanges];
    std::vector<DrawBuffersRange> heapRanges;
    DrawBuffersRange* ranges = stackRanges;
    // A group of 71 still uses the stack array; 72 is the first to allocate. The vector must
    // outlive the DrawBuffers call, as ranges points into it.
    if (count > kStackBatchRanges)
    {
        heapRanges.resize(size_t(count));
        ranges = heapRanges.data();
    }
    int32_t primitives = 0;
    int32_t vertices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        DrawBuffersRange range = source.GetSubMeshRange(first + i, false);
        // Strips are swapped for triangle lists while tessellation is active, quads while it is
        // not. Other ranges are drawn as they came.
        const bool useTriangles = (range.topology == kPrimitiveTriangleStrip && tessellation) ||
                                  (range.topology == kPrimitiveQuads && !tessellation);
        if (useTriangles)
        {
            range = source.GetSubMeshRange(first + i, true);
            range.topology = kPrimitiveTriangles;
        }
        ranges[i] = range;
        // Counted after the swap, so the primitive count fits the topology and index count that
        // are really drawn.
        primitives += GetPrimitiveCount(int32_t(range.indexCount), GfxPrimitiveType(range.topology));
        vertices += int32_t(range.vertexCount);
    }
    // The first node's buffers serve the whole group, so every node of the run has to draw from
    // them.
    const BatchMeshBuffers buffers = source.GetMeshBuffers(first);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, count, buffers.declaration,
                       pass.channels);
    device.AddBatchStats(primitives, vertices, count);
}

void DrawDynamicBatch(GfxDevice& device, const BatchRenderNode* nodes, const BatchNodeInfo* infos, int32_t first,
                      int32_t count, BatchMeshSource& source, const BatchPass& pass)
{
    const uint32_t channels = CompleteBatchChannelMask(pass.shaderChannels);
    // The first node decides the channel layout and the topology for the whole group.
    const BatchNodeInfo& firstInfo = infos[first];
    // The batch layout: what the meshes have of the shader's channels plus what it needs.
    const uint32_t batchChannels = (firstInfo.channelMask & channels) | pass.shaderChannels;
    uint32_t stride = 0;
    const VertexDeclaration* declaration = source.GetBatchVertexDeclaration(batchChannels, stride);
    // A strip joined to the batch adds two bridging indices and may repeat its last one.
    const uint32_t stripExtra = firstInfo.topology == kPrimitiveTriangleStrip ? 3 : 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    for (int32_t i = first; i < first + count; ++i)
    {
        // These totals are what BeginDynamicBatching is told to expect, so they must not fall
        // below what the meshes write. Three strips of 5 indices count as 3 * (5 + 3) = 24.
        vertexTotal += infos[i].vertexCount;
        indexTotal += infos[i].indexCount + stripExtra;
    }
    device.BeginDynamicBatching(pass.channels, batchChannels, stride, declaration, vertexTotal, indexTotal,
                                firstInfo.topology);
    const uint32_t optional = GetGraphicsCaps().optionalVertexChannels;
    for (int32_t i = first; i < first + count; ++i)
    {
        BatchMeshGeometry geometry;
        // On false no reference is taken to be held, so the release below is skipped as well.
        if (!source.GetBatchGeometry(i, batchChannels, geometry))
            continue;
        if (geometry.vertexCount > 0 && geometry.indexCount > 0)
            device.DynamicBatchMesh(nodes[i].worldMatrix, geometry.vertices, geometry.firstVertex,
                                    geometry.vertexCount, geometry.indices, geometry.indexCount,
                                    GetDynamicBatchMeshFlags(pass.shaderChannels, infos[i].channelMask, optional,
                                                             nodes[i].nodeFlags));
        // Kept outside the size check: an empty geometry also carries a reference that has to be
        // given back.
        device.ReleaseSharedMeshData(geometry.sharedData);
    }
    device.EndDynamicBatching(0);
}
}  // namespace

uint32_t GetDynamicBatchMeshFlags(uint32_t shaderChannels, uint32_t meshChannels, uint32_t optionalChannels,
                                  uint32_t nodeFlags)
{
    // A channel remains only if the shader reads it, the mesh lacks it and it is optional. A
    // shader with position and colour on a position-only mesh leaves colour, provided colour is
    // optional.
    const uint32_t defaults = shaderChannels & ~meshChannels & optionalChannels;
    uint32_t flags = 0;
    if (ChannelSet(defaults, kVertexChannelNormal))
        flags |= kBatchDefaultNormal;
    if (ChannelSet(defaults, kVertexChannelColor))
        flags |= kBatchDefaultColor;
    // One flag stands for all four coordinate sets; a single missing set is enough to raise it.
    for (int32_t channel = kVertexChannelTexCoord0; channel <= kVertexChannelTexCoord3; ++channel)
        if (ChannelSet(defaults, channel))
            flags |= kBatchDefaultTexCoord;
    if (ChannelSet(defaults, kVertexChannelTangent))
        flags |= kBatchDefaultTangent;
    // Tests the shader's channels, not the missing ones, so a mesh with its own normals gets the
    // flag too.
    if ((nodeFlags & kBatchNodeNonUniformScale) && ChannelSet(shaderChannels, kVertexChannelNormal))
        flags |= kBatchRenormalize;
    return flags;
}

void RenderMultipleMeshes(GfxDevice& device, const BatchRenderNode* nodes, int32_t count, BatchMeshSource& source,
                          const BatchPass& pass, bool dynamicBatching)
{
    // Applied once for the groups that follow; only single draws set it again.
    ApplyPassSheet(device, pass, pass.sheetIsShared);
    // The information of every node, read once; a node without a mesh has none.
    std::vector<BatchNodeInfo> infos(size_t(count > 0 ? count : 0));
    std::vector<uint8_t> drawable(infos.size());
    for (int32_t i = 0; i < count; ++i)
    {
        drawable[size_t(i)] = source.GetNodeMeshInfo(i, pass.shaderChannels, infos[size_t(i)]);
        // Written after GetNodeMeshInfo, which may overwrite the whole structure; the node's own
        // flags are the ones that count.
        infos[size_t(i)].nodeFlags = nodes[i].nodeFlags;
        if (!drawable[size_t(i)])
            infos[size_t(i)].hasMesh = false;
    }
    int32_t node = 0;
    while (node < count)
    {
        if (!drawable[size_t(node)])
        {
            ++node;
            continue;
        }
        // A group never reaches past a node that cannot be drawn.
        int32_t limit = node + 1;
        // With eight nodes of which only node 6 cannot be drawn, a group starting at node 0 may
        // look as far as node 5.
        while (limit < count && drawable[size_t(limit)])
            ++limit;
        const BatchNodeInfo& info = infos[size_t(node)];
        // Static batches come first and do not depend on dynamicBatching. Even a run of one goes
        // through DrawStaticBatch. The run must be at least 1, as it alone moves the loop on.
        if (info.staticBatchIndex != 0)
        {
            const int32_t run = CountStaticBatchRun(&infos[size_t(node)], limit - node, pass.shaderChannels);
            DrawStaticBatch(device, nodes, node, run, source, pass);
            node += run;
            continue;
        }
        const int32_t run =
            dynamicBatching ? CountDynamicBatchRun(&infos[size_t(node)], limit - node, pass.shaderChannels) : 0;
        // A run of one gains nothing from merging and falls through to the single draw, as does
        // the 0 used when dynamic batching is off.
        if (run >= 2)
        {
            DrawDynamicBatch(device, nodes, infos.data(), node, run, source, pass);
            node += run;
            continue;
        }
        DrawNodeAlone(device, nodes[node], node, source, pass);
        ++node;
    }
}

uint32_t GetSpriteVertexStride(uint32_t channelMask)
{
    const bool normal = ChannelSet(channelMask, kVertexChannelNormal);
    // A tangent without a normal is ignored, matching SelectSpriteVertexKernel, which tests the
    // normal first.
    const bool tangent = normal && ChannelSet(channelMask, kVertexChannelTangent);
    // The base of 24 is 12 bytes of position, 4 of colour and 8 of texture coordinates; with
    // normal and tangent it is 24 + 12 + 16 = 52.
    return 24 + (normal ? 12 : 0) + (tangent ? 16 : 0);
}

SpriteVertexKernel SelectSpriteVertexKernel(uint32_t channelMask)
{
    if (!ChannelSet(channelMask, kVertexChannelNormal))
        return &TransformSpriteVertices;
    return ChannelSet(channelMask, kVertexChannelTangent) ? &TransformSpriteVerticesNT : &TransformSpriteVerticesN;
}

void WriteSpriteGeometry(uint8_t*& vertexWrite, uint16_t*& indexWrite, uint32_t channelMask, const Matrix4x4f& matrix,
                         const uint8_t* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                         uint32_t color, uint16_t indexOffset)
{
    // The kernel is given the end of the source instead of a count: two vertices end 40 bytes
    // after the start.
    SelectSpriteVertexKernel(channelMask)(vertices, vertices + size_t(vertexCount) * kSpriteSourceVertexSize, &matrix,
                                          vertexWrite, color);
    vertexWrite += size_t(vertexCount) * GetSpriteVertexStride(channelMask);
    // Without an offset the indices can be copied as a block. Otherwise each sum is cut to 16
    // bits, so the largest index plus the offset has to stay within 65535.
    if (indexOffset == 0)
        std::memcpy(indexWrite, indices, size_t(indexCount) * sizeof(uint16_t));
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexWrite[i] = uint16_t(indices[i] + indexOffset);
    indexWrite += indexCount;
}
