/*
 * Issues the draws for meshes, procedural geometry and screen quads, and sets up clears and render
 * targets on the graphics device. Mesh draws share one path: fetch the buffers for the channels
 * the applied pass reads, clamp the sub-mesh index, derive the draw range and submit it. The
 * caller therefore applies a pass first and hands in the channel assignments it gave; the quad
 * clear applies its own. Functions that change view, world or culling state for a single draw put
 * it back, while render node draws leave their world matrix and properties set.
 */
#include "Runtime/Camera/MeshDrawing.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The tessellation stages: a program on either turns strips into their triangle-list copy.
constexpr int32_t kHullStage = 4;
constexpr int32_t kDomainStage = 5;
// Renderer types whose draws cannot read a mesh's own buffers.
constexpr int32_t kDynamicBufferRenderers[] = {0, 18};
// The clear shader's passes: one per combination of colour, depth and stencil.
constexpr int32_t kClearShaderPassCount = 8;
constexpr float kClearQuadDepth = -100.0f;
constexpr float kFullScreenQuadDepth = 0.1f;

bool TessellationActive(const GfxDevice& device)
{
    return device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
}

// One immediate-mode quad over the unit square, corners (0, 0), (0, 1), (1, 1), (1, 0).
void DrawUnitQuad(GfxDevice& device, const ChannelAssignments& channels, float depth, const float color[4],
                  const float texCoords[4][2])
{
    static constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // A current colour or texture coordinate applies to the vertices that follow it, so both are
    // set before the vertex they belong to.
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    // Set after the begin, which starts from a white vertex.
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    for (int corner = 0; corner < 4; ++corner)
    {
        // The clear quad passes null here because it needs no texture coordinates.
        if (texCoords)
            device.ImmediateTexCoordAll(texCoords[corner][0], texCoords[corner][1], 0.0f);
        device.ImmediateVertex(kCorners[corner][0], kCorners[corner][1], depth);
    }
    device.ImmediateEnd();
}

// Compared as unsigned, so a negative index picks the last sub-mesh too; the count is not 0.
uint32_t ClampSubMeshIndex(int32_t subMeshIndex, uint32_t subMeshCount)
{
    // With 3 sub-meshes, index 7 gives 2, and -1 becomes the largest unsigned value and gives 2 as
    // well. A count of 0 would wrap to that largest value and let every index through, which is
    // why callers test for an empty mesh first.
    const uint32_t lastSubMesh = subMeshCount - 1;
    return uint32_t(subMeshIndex) > lastSubMesh ? lastSubMesh : uint32_t(subMeshIndex);
}

void DrawSubMeshBuffers(GfxDevice& device, const MeshBuffers& buffers, const SubMesh& subMesh,
                        const ChannelAssignments& channels)
{
    // Asks for the active shader stages at draw time, so the pass must already be applied. A
    // sub-mesh without vertices submits nothing.
    const DrawBuffersRange range = GetSubMeshDrawRange(subMesh, TessellationActive(device));
    if (range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams.data(), int32_t(buffers.streamCount), &range, 1,
                       buffers.declaration, channels);
}
} // namespace

void DrawMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssignments& channels,
                     int32_t subMeshIndex)
{
    const uint32_t subMeshCount = mesh.GetSubMeshCount();
    if (subMeshCount == 0)
        return;
    // The range comes from the mesh and the buffers from the caller, so both have to describe the
    // same mesh.
    DrawSubMeshBuffers(GetGfxDevice(), buffers, mesh.GetSubMesh(ClampSubMeshIndex(subMeshIndex, subMeshCount)),
                       channels);
}

void DrawMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssignments& channels,
                        int32_t subsetIndex)
{
    const RenderNode& node = queue.GetNode(size_t(nodeIndex));
    // The node stores an offset into the queue's frame data rather than a pointer, and the record
    // found there names the shared mesh.
    const MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset));
    const std::vector<SubMesh>& subMeshes = record.sharedMesh->subMeshes;
    MeshBuffers buffers;
    // The empty test also guards the clamp below. When no buffers can be had for the channels, the
    // node is skipped before any device state changes.
    if (subMeshes.empty() || !GetMeshRenderNodeBuffers(record, channels.channelMask, buffers))
        return;
    const SubMesh& subMesh = subMeshes[ClampSubMeshIndex(subsetIndex, uint32_t(subMeshes.size()))];
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    // Per-node properties are handed over before the draw that uses them; a node without a sheet
    // leaves the device's properties as they are.
    if (node.propertySheet)
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, node.propertySheet));
    DrawSubMeshBuffers(device, buffers, subMesh, channels);
}

void CleanupMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex)
{
    const RenderNode& node = queue.GetNode(size_t(nodeIndex));
    // Releases the data that DrawMeshRenderNode reads, so it belongs after the node's last draw.
    ReleaseMeshRenderNodeData(*queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset)));
}

void DrawMesh(const ChannelAssignments& channels, Mesh& mesh, int32_t subMeshIndex, const Mesh* additionalStreams)
{
    MeshBuffers buffers;
    mesh.GetMeshBuffers(buffers, channels.channelMask, additionalStreams);
    // No index buffer means there is nothing to draw, so such a mesh is passed over silently.
    if (buffers.indexBuffer)
        DrawMeshBuffers(buffers, mesh, channels, subMeshIndex);
}

// On the listed renderers, copies the mesh's vertices and its whole index buffer into a chunk of
// the device's dynamic buffer and draws that as triangles. Other renderers read the mesh's own
// buffers through DrawMesh.
void DrawMeshWithDynamicBuffer(const ChannelAssignments& channels, Mesh& mesh, uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    if (std::find(std::begin(kDynamicBufferRenderers), std::end(kDynamicBufferRenderers),
                  int32_t(device.GetRenderer())) == std::end(kDynamicBufferRenderers))
    {
        DrawMesh(channels, mesh, 0);
        return;
    }
    const VertexData& source = mesh.GetVertexData();
    const std::vector<uint16_t>& indices = mesh.GetIndexBuffer();
    const uint32_t vertexCount = source.GetVertexCount();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo || vertexCount == 0 || !source.GetData() || indices.empty())
        return;
    // The mask's default layout, all in stream 0; its block is not needed, only its description.
    VertexData layout;
    layout.Resize(vertexCount, channelMask, 0, kDefaultStreamMasks, DefaultChannelFormats());
    // Frees the vertex block at once, as the vertices are written straight into the chunk; the
    // stream and channel description stays in use for the stride, the copy and the declaration.
    layout.Deallocate();
    const uint32_t stride = layout.GetStream(0).stride;
    DynamicVBOChunkHandle chunk;
    // The stride is tested first, so a mask that yields no channels never asks for a chunk.
    if (stride == 0 || !vbo->GetChunk(stride, vertexCount, uint32_t(indices.size()), kPrimitiveTriangles, chunk))
        return;
    // Channels of the mask the mesh lacks read as zero.
    std::memset(chunk.vertices, 0, size_t(stride) * vertexCount);
    // Copies just the channels present on both sides, converting from the mesh's layout to the
    // chunk's. This has to follow the zero fill, which would otherwise wipe the copied data.
    CopyVertexChannels(vertexCount, channelMask & source.GetChannelMask(), source, source.GetData(), layout,
                       chunk.vertices);
    std::memcpy(chunk.indices, indices.data(), indices.size() * sizeof(uint16_t));
    // Ends the writing and states how much was filled; the chunk's memory must not be written
    // after this, and the draw follows it.
    vbo->ReleaseChunk(chunk, vertexCount, uint32_t(indices.size()));
    // Built from the same layout and mask as the chunk, so the declaration agrees with the bytes
    // written above.
    const VertexDeclaration* declaration =
        GetMeshVertexFormatManager().GetMeshVertexFormat(layout)->GetVertexDeclaration(device, channelMask, nullptr);
    vbo->DrawChunk(chunk, channels, channelMask, declaration);
}

void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix,
                       int32_t subMeshIndex, uint32_t transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Held as copies, since the calls below overwrite the device's matrices.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Uses the current camera's view for this draw. Without a current camera, the view already on
    // the device stays in force.
    if (const Camera* camera = GetCameraManager().GetCurrentCamera())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    device.SetWorldMatrixAndType(matrix, transformType);
    // Handled before DrawMesh, because the clamp there would turn -1 into the last sub-mesh
    // instead of drawing them all.
    if (subMeshIndex == -1)
    {
        for (uint32_t subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
            DrawMesh(channels, mesh, int32_t(subMesh));
    }
    else
        DrawMesh(channels, mesh, subMeshIndex);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Vector3f& position,
                       const Quaternionf& rotation, int32_t subMeshIndex)
{
    Matrix4x4f matrix;
    // Takes translation and rotation without scale, and the draw is tagged with a transform type
    // of its own that tells it apart from an arbitrary matrix.
    matrix.SetTR(position, rotation);
    DrawMeshImmediate(channels, mesh, matrix, subMeshIndex, kImmediateMeshPositionRotation);
}

void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix,
                       int32_t subMeshIndex)
{
    DrawMeshImmediate(channels, mesh, matrix, subMeshIndex, kImmediateMeshMatrix);
}

void DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount)
{
    // One instance is an ordinary draw and needs no instancing support, so the error is limited to
    // larger counts.
    if (instanceCount > 1 && !GetGraphicsCaps().hasInstancing)
    {
        KV_LOG_ERROR("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStatsForUpdate();
    ++stats.apiDrawCalls;
    // Counts the vertices of all instances: 6 vertices drawn 3 times add 18.
    stats.vertices += instanceCount * vertexCount;
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.gles.hasDrawIndirect)
    {
        KV_LOG_ERROR("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (arguments == 0)
    {
        KV_LOG_ERROR("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, arguments, argumentOffset);
    // The vertex and instance counts lie in the argument buffer, so just the call is counted here.
    ++device.GetFrameStatsForUpdate().apiDrawCalls;
}

void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxRect viewport = device.GetViewport();
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == device.GetCurrentTargetWidth() &&
                             viewport.height == device.GetCurrentTargetHeight();
    // A viewport of 960 by 1080 on a 1920 by 1080 target covers a part of it. If the device's
    // clear ignores the viewport, it would wipe the rest too, so a quad confined to the viewport
    // is drawn instead. The clearSwitch capability forces the quad even for a whole target.
    if ((!wholeTarget && !caps.clearRespectsViewport) || caps.clearSwitch)
        ClearWithQuad(clearFlags, color);
    else
        device.Clear(clearFlags, color, depth, stencil);
}

void ClearWithQuad(uint32_t clearFlags, const float color[4])
{
    Shader* shader = Shader::GetClearShader();
    ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    ShaderLang::SubShader* subShader = runtime ? runtime->GetActiveSubShader() : nullptr;
    PassApplyContext* context = GetGlobalPassApplyContext();
    // The clear flags serve directly as the pass index below, so a shader with another number of
    // passes cannot be used. Nothing is cleared in that case, nor without a context.
    if (!subShader || subShader->GetPassCount() != kClearShaderPassCount || !context)
        return;
    GfxDevice& device = GetGfxDevice();
    // The clear shader's programs read the colour as a property; the quad carries it too.
    ShaderPropertySheet* sheet = shader->CreatePropertySheet(kMemShader);
    sheet->SetVector(PropertyNameToId("_Color"), {color[0], color[1], color[2], color[3]}, true);
    const ChannelAssignments* channels = subShader->GetPass(int32_t(clearFlags & kGfxClearAll))
                                             .ApplyPass(device, 0, sheet, *context, runtime);
    // The sheet is needed only while the pass is applied. Releasing it before the test for
    // channels covers the early return as well.
    sheet->Release(kMemShader);
    if (!channels)
        return;
    // Changed after the last early return, so no path leaves the mode altered.
    const int32_t savedBackfaceMode = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(0);
    {
        // The inner block bounds the lifetime of savedMatrices, which has to span both matrix
        // changes and the draw.
        DeviceMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
        // The quad is in the projection's own unit square, whatever object was drawn last.
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawUnitQuad(device, *channels, kClearQuadDepth, color, nullptr);
    }
    device.SetUserBackfaceMode(savedBackfaceMode);
}

void DrawFullScreenQuad(GfxDevice& device, const ChannelAssignments& channels, bool flip, float u, float v)
{
    // Flipping swaps the bottom and top coordinates. With v = 1, the corners at y = 0 get 1 and
    // those at y = 1 get 0. Values of u or v below 1 show just that part of the texture, 0.5 being
    // half of it.
    const float t0 = flip ? v : 0.0f;
    const float t1 = flip ? 0.0f : v;
    const float texCoords[4][2] = {{0.0f, t0}, {0.0f, t1}, {u, t1}, {u, t0}};
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    DrawUnitQuad(device, channels, kFullScreenQuadDepth, kWhite, texCoords);
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                  uint32_t flags)
{
    RenderTargetSet targets;
    // Keeps the count within the fixed arrays of the target set; surfaces beyond the maximum are
    // ignored and keep their load actions.
    targets.colorCount = std::clamp(colorCount, 0, kMaxRenderTargetColorSurfaces);
    for (int32_t index = 0; index < targets.colorCount; ++index)
    {
        RenderSurfaceBase* surface = colorSurfaces[index];
        targets.color[index] = surface;
        // An empty slot stays null in the set and has no load action to take.
        if (!surface)
            continue;
        targets.colorLoadAction[index] = surface->loadAction;
        // A load action counts for one binding: it moves into the target set and the surface goes
        // back to 0, so binding the surface again without a new request uses 0. The depth surface
        // follows the same rule.
        surface->loadAction = 0;
    }
    targets.depth = depthSurface;
    if (depthSurface)
    {
        targets.depthLoadAction = depthSurface->loadAction;
        depthSurface->loadAction = 0;
    }
    targets.mipLevel = mipLevel;
    targets.cubeFace = cubeFace;
    targets.flags = flags;
    device.SetRenderTargets(targets);
}
