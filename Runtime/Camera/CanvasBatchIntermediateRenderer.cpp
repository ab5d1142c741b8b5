/*
 * Carries one canvas batch from queueing to drawing. The factory hands the renderer to a frame
 * list and returns a reference through which sub-batches can still be added; AddAsRenderNode later
 * decides whether it takes part, and Render draws the sub-batches in the order they were added.
 * The buffers and declaration are borrowed from the canvas, while the sheet copies belong to the
 * renderer. Detaching gives up both, and the null vertex buffer it leaves is what the later steps
 * test.
 */
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"

#include <algorithm>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(CanvasList& canvasRenderers,
                                                                 VertexBuffer* vertexBuffer,
                                                                 VertexDeclaration* declaration, uint32_t stride,
                                                                 IndexBuffer* indexBuffer, int32_t batchNumber)
    : m_VertexBuffer(vertexBuffer), m_Declaration(declaration), m_Stride(stride), m_IndexBuffer(indexBuffer),
      m_BatchNumber(batchNumber)
{
    m_CanvasLink.InsertBefore(canvasRenderers);
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseSheets();
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, const ShaderPropertySheet* sheet)
{
    // The copy keeps the draw independent of later changes to the caller's sheet. A null sheet is
    // stored as null, which ReleaseSheets skips.
    ShaderPropertySheet* copy = sheet ? KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer, *sheet) : nullptr;
    m_SubBatches.push_back(SubBatchDraw{range, copy});
}

void CanvasBatchIntermediateRenderer::ReleaseSheets()
{
    // Emptying the vector afterwards leaves nothing to release a second time, so a detach followed
    // by the destructor gives each copy back once.
    for (SubBatchDraw& sub : m_SubBatches)
        if (sub.sheet)
            sub.sheet->Release(kMemRenderer);
    m_SubBatches.clear();
}

void CanvasBatchIntermediateRenderer::DetachFromCanvas()
{
    m_CanvasLink.Unlink();
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
    m_Declaration = nullptr;
    ReleaseSheets();
}

uint16_t CanvasBatchIntermediateRenderer::GetDrawOrderAtEqualDistance() const
{
    // Clamped before narrowing: 70000 becomes 65535 instead of wrapping to 4464, and -1 becomes 0
    // instead of 65535.
    return uint16_t(std::clamp(m_BatchNumber, 0, 0xFFFF));
}

int32_t CanvasBatchIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList,
                                                         int32_t visibleIndex, int32_t materialScheme)
{
    // The material is looked up by its ID at this point, so one destroyed since Initialize is
    // noticed here.
    if (!m_VertexBuffer || !PPtr<Material>(GetMaterialID(0)).Dereference())
        return -1;
    return BaseRenderer::AddAsRenderNode(queue, rendererList, visibleIndex, materialScheme);
}

void CanvasBatchIntermediateRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    // Tested again because a detach may come after the node was added.
    if (!m_VertexBuffer || !m_IndexBuffer || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const VertexStream stream{m_VertexBuffer, m_Stride};
    for (const SubBatchDraw& sub : m_SubBatches)
    {
        device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(device, sub.sheet));
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &sub.range, 1, m_Declaration, channels);
    }
}

CanvasBatchIntermediateRenderer& CreateCanvasBatchIntermediateRenderer(
    CanvasBatchIntermediateRenderer::CanvasList& canvasRenderers, VertexBuffer* vertexBuffer,
    VertexDeclaration* declaration, uint32_t stride, IndexBuffer* indexBuffer, const Matrix4x4f& matrix,
    int32_t batchNumber, const Vector3f& boundsCentre, const Vector3f& boundsExtent, int32_t materialID,
    int32_t layer, Camera* camera)
{
    auto renderer = std::make_unique<CanvasBatchIntermediateRenderer>(canvasRenderers, vertexBuffer, declaration,
                                                                      stride, indexBuffer, batchNumber);
    // Taken before the move below empties the pointer. Moving a unique_ptr leaves the object in
    // place, so the reference holds for as long as the list keeps the renderer.
    CanvasBatchIntermediateRenderer& created = *renderer;
    // UI casts and receives no shadows.
    renderer->Initialize(matrix, AABB{boundsCentre, boundsExtent}, materialID, layer, 0, false);
    IntermediateRenderers& list = camera ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    list.Add(std::move(renderer));
    return created;
}
