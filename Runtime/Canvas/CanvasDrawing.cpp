/*
 * Takes a canvas's finished batches to the screen in one of two ways: drawn at once on the device,
 * as for overlays, or handed to a camera as intermediate renderers. Both walk the batch list in
 * order and descend into a nested canvas where its marker stands, so nested content lands between
 * the batches around it. Batch data is synced before it is read, on every canvas visited. The
 * depth test mode lives in the global property sheet, so each way sets it before its first batch.
 */
#include "Runtime/Canvas/CanvasDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kOverlayZTest = 8.0f;
constexpr float kCameraZTest = 4.0f;

// Without a global pass context nothing is set. The value stays in the sheet until the next call,
// so overlay and camera work must each set their own.
void SetGUIZTestMode(float mode)
{
    if (PassApplyContext* context = GetGlobalPassApplyContext())
        context->globalSheet.SetFloat(PropertyNameToId("kolvi_GUIZTestMode"), mode);
}

// Where the renderers of one top canvas go: its placement, its bounds (shared by its nested
// canvases, so their batches keep their order at one distance) and the camera.
struct CanvasSubmission
{
    // Held by reference, so that the counter runs on through the nested canvases.
    CanvasSubmitPass& pass;
    Camera& camera;
    Matrix4x4f matrix;
    AABB bounds;
    int32_t layer;
};

// For the batches A, marker, B, where the nested canvas has one batch C, the renderers are created
// in the order A, C, B and get rising numbers in that order.
void SubmitCanvasBatches(const CanvasSubmission& submission, Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    SyncCanvasBatchesForDrawing(data);
    const std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    // With no batches there are no markers either, so the nested canvases are visited directly, in
    // list order.
    if (data.batches.empty())
    {
        for (Canvas* child : nested)
            SubmitCanvasBatches(submission, *child);
        return;
    }
    // Taken from this canvas and not from the submission: a nested canvas gets a key from its own
    // sorting layer and order.
    const uint32_t sortingKey = CanvasSortingKey(canvas);
    size_t nextNested = 0;
    for (const CanvasBatch& batch : data.batches)
    {
        // Markers carry no index of their canvas: the first marker stands for nested[0], the
        // second for nested[1]. Batch order and the nested list must therefore agree. A marker
        // beyond the end of the list is passed over.
        if (batch.nestedCanvasMarker)
        {
            if (nextNested < nested.size())
                SubmitCanvasBatches(submission, *nested[nextNested++]);
            continue;
        }
        const int32_t number = ++submission.pass.batchCounter;
        CanvasBatchIntermediateRenderer& renderer = CreateCanvasBatchIntermediateRenderer(
            canvas.GetBatchRenderers(), data.vertexBuffer, data.vertexDeclaration, data.vertexStride, data.indexBuffer,
            submission.matrix, number, submission.bounds.m_Center, submission.bounds.m_Extent, batch.materialID,
            submission.layer, &submission.camera);
        renderer.m_SortingKey = sortingKey;
        for (int32_t s = 0; s < batch.subBatchCount; ++s)
        {
            const CanvasSubBatch& sub = data.subBatches[size_t(batch.firstSubBatch + s)];
            renderer.AddSubBatch(sub.range, sub.sheet);
        }
    }
}

void DrawBatch(GfxDevice& device, CanvasBatchData& data, const CanvasBatch& batch)
{
    // The batch keeps only an ID, so the material is looked up at each draw and the batch is
    // skipped if it is gone. The class check has to come before the static_cast.
    Object* object = LookUpLiveObject(batch.materialID);
    auto* material = object && object->GetClassID() == Material::kClassID ? static_cast<Material*>(object) : nullptr;
    PassApplyContext* context = GetGlobalPassApplyContext();
    if (!material || !context)
        return;
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const ChannelAssignments* channels = material->SetPass(pass, *context, 0);
        if (!channels || !data.vertexBuffer || !data.indexBuffer)
            continue;
        const VertexStream stream{data.vertexBuffer, data.vertexStride};
        // The pass is set once and then serves all sub-batches; the sheet's values are set again
        // before each draw, as every sub-batch has its own.
        for (int32_t s = 0; s < batch.subBatchCount; ++s)
        {
            const CanvasSubBatch& sub = data.subBatches[size_t(batch.firstSubBatch + s)];
            device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(device, sub.sheet));
            device.DrawBuffers(data.indexBuffer, &stream, 1, &sub.range, 1, data.vertexDeclaration, *channels);
        }
    }
}
}  // namespace

void DrawCanvasBatches(GfxDevice& device, Canvas& canvas, const Matrix4x4f& projection)
{
    CanvasBatchData& data = canvas.GetBatchData();
    SyncCanvasBatchesForDrawing(data);
    const std::vector<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    if (data.batches.empty())
    {
        // The projection is handed on without the root's placement, since each call multiplies
        // that in itself; passing the product would apply it twice.
        for (Canvas* child : nested)
            DrawCanvasBatches(device, *child, projection);
        return;
    }
    Transform* root = canvas.GetRootCanvas().GetGameObject().QueryTransform();
    const Matrix4x4f placement = projection * (root ? root->GetLocalToWorldMatrix() : Matrix4x4f::identity);
    for (const CanvasBatch& batch : data.batches)
    {
        if (batch.nestedCanvasMarker)
        {
            if (nextNested < nested.size())
                DrawCanvasBatches(device, *nested[nextNested++], projection);
            continue;
        }
        // The whole placement goes into the projection, with world and view left at identity. It
        // is set for each batch, so it also holds again after a nested canvas has been drawn.
        device.SetProjectionMatrix(placement);
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        DrawBatch(device, data, batch);
    }
}

void DrawOverlayCanvases(GfxDevice& device, const std::vector<Canvas*>& topCanvases, int32_t display)
{
    float width = 0.0f;
    float height = 0.0f;
    GetCanvasDisplaySize(display, width, height);
    const RectInt viewport = FlipScreenRectIfNeeded(device, RectfToRectInt(Rectf(0.0f, 0.0f, width, height)));
    device.SetViewport(GfxRect{viewport.x, viewport.y, viewport.width, viewport.height});
    // The test keeps the divisions from meeting a zero size. A width of 800 gives a third
    // component of 1.00125.
    if (width > 0.0f && height > 0.0f)
        SetBuiltinVector(device, "_ScreenParams", Vector4Values{width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height});
    SetGUIZTestMode(kOverlayZTest);
    Matrix4x4f projection;
    // One canvas unit is one pixel: on an 800 by 600 display, (0, 0) is a corner and (400, 300)
    // the centre.
    projection.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    // Canvases are drawn in list order, so the list must already be sorted from back to front.
    for (Canvas* canvas : topCanvases)
        if (canvas->GetRootCanvas().GetTargetDisplay() == display && canvas->GetRenderMode() == Canvas::kRenderModeOverlay)
            DrawCanvasBatches(device, *canvas, projection);
}

// Adding 32768 maps -32768..32767 to 0..65535, so negative values sort below positive ones when
// compared unsigned. Layer 0 with order -1 gives 0x80007FFF, just under order 0 at 0x80008000. The
// layer fills the high half and outweighs any order. Values outside that range would wrap.
uint32_t CanvasSortingKey(const Canvas& canvas)
{
    const uint32_t layer = uint16_t(canvas.GetSortingLayerValue() + 32768);
    const uint32_t order = uint16_t(canvas.GetSortingOrder() + 32768);
    return (layer << 16) | order;
}

// Call once before a pass's canvases and give the same result to each SubmitCanvasForCamera, so
// that the batch numbers continue from canvas to canvas.
CanvasSubmitPass BeginCanvasSubmitPass()
{
    SetGUIZTestMode(kCameraZTest);
    return CanvasSubmitPass{};
}

void SubmitCanvasForCamera(CanvasSubmitPass& pass, Canvas& canvas, Camera& camera, bool evenWhenDisabled)
{
    if (!evenWhenDisabled && !camera.IsAddedToManager())
        return;
    SyncCanvasBatchesForDrawing(canvas.GetBatchData());
    const MinMaxAABB& bounds = canvas.GetBounds();
    // Without valid bounds nothing is submitted, nested canvases included.
    if (!bounds.IsValid())
        return;
    Transform* root = canvas.GetRootCanvas().GetGameObject().QueryTransform();
    const CanvasSubmission submission{pass, camera, root ? root->GetLocalToWorldMatrix() : Matrix4x4f::identity,
                                      bounds.ToAABB(), int32_t(canvas.GetGameObject().GetLayer())};
    SubmitCanvasBatches(submission, canvas);
}
