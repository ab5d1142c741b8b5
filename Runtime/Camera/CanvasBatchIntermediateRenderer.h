#pragma once
// One batch of a camera or world-space canvas, handed to a camera for one frame: the canvas's
// vertex and index buffers, the top canvas's placement, the canvas's bounds and one material,
// with each sub-batch's draw range and a private copy of its property sheet. The camera culls and
// sorts it with the rest of its scene and draws it through Render. The renderer links itself into
// the canvas's list, so a canvas that releases its buffers first detaches every renderer still
// holding them (it then draws nothing). Main thread only.
//
// One canvas batch for one frame: the canvas's vertex and index buffers, declaration and stride,
// each sub-batch's draw range with a private copy of its property sheet (applied before its draw),
// no shadows. Its running batch number orders it among renderers of equal sort key, queue and
// distance (GetDrawOrderAtEqualDistance, the render objects' extra order). It links itself into a
// list its canvas keeps, which detaches it (buffers forgotten, nothing drawn) when the canvas's
// buffers go; detached, or with its material destroyed, it adds no render node (no fallback
// material draws it).
#include <cstdint>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

class CanvasBatchIntermediateRenderer final : public IntermediateRenderer
{
public:
    using CanvasList = ListNode<CanvasBatchIntermediateRenderer>;

    // Links into the canvas's list of batch renderers.
    CanvasBatchIntermediateRenderer(CanvasList& canvasRenderers, VertexBuffer* vertexBuffer,
                                    VertexDeclaration* declaration, uint32_t stride, IndexBuffer* indexBuffer,
                                    int32_t batchNumber);
    ~CanvasBatchIntermediateRenderer() override;

    // Takes the range and a copy of the sheet (none for a null sheet).
    void AddSubBatch(const DrawBuffersRange& range, const ShaderPropertySheet* sheet);
    size_t GetSubBatchCount() const { return m_SubBatches.size(); }
    int32_t GetBatchNumber() const { return m_BatchNumber; }
    // The canvas's buffers are going away: forget them and leave the canvas's list.
    void DetachFromCanvas();
    bool IsAttachedToCanvas() const { return m_CanvasLink.IsLinked(); }

    // The batches of one canvas pass draw in submission order among renderers at one distance.
    uint16_t GetDrawOrderAtEqualDistance() const override;
    // No node once detached, or when the batch's material is gone (another would draw it).
    int32_t AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                            int32_t materialScheme) override;
    // Every sub-batch with its own sheet; nothing once detached.
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;

private:
    struct SubBatchDraw
    {
        DrawBuffersRange range;
        ShaderPropertySheet* sheet;
    };
    void ReleaseSheets();

    CanvasList m_CanvasLink{this};
    VertexBuffer* m_VertexBuffer;
    VertexDeclaration* m_Declaration;
    uint32_t m_Stride;
    IndexBuffer* m_IndexBuffer;
    int32_t m_BatchNumber;
    std::vector<SubBatchDraw> m_SubBatches;
};

// Queues one canvas batch for this frame in the camera's list, or in the renderer scene's list
// (every camera culls it) without a camera. Bounds are in the matrix's space.
CanvasBatchIntermediateRenderer& CreateCanvasBatchIntermediateRenderer(
    CanvasBatchIntermediateRenderer::CanvasList& canvasRenderers, VertexBuffer* vertexBuffer,
    VertexDeclaration* declaration, uint32_t stride, IndexBuffer* indexBuffer, const Matrix4x4f& matrix,
    int32_t batchNumber, const Vector3f& boundsCentre, const Vector3f& boundsExtent, int32_t materialID,
    int32_t layer, Camera* camera);
