// Camera and world-space canvases handed to cameras on the recording device: which cameras get
// one-frame batch renderers, their numbers, sort keys and sub-batches, and what a destroyed
// canvas leaves them.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Canvas/CanvasBatchingTestSupport.h"
#include "Runtime/Canvas/CanvasDrawing.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
using namespace canvastest;

// Batches canvases on a recording device, submits them to cameras and checks the renderers that
// end up on each camera's intermediate renderer list. A fixture test builds cameras and canvases,
// adds quads, calls BatchFrame and then submits through the canvas manager. That order matters,
// because submission hands over the batches the frame has just built. The helpers read the results
// back from the camera's list, which owns the renderers, so a renderer can outlive its canvas and
// be found detached. The last test stands outside the fixture and checks how the player loop hooks
// are installed and removed.
class CanvasCameraPassTest : public CanvasBatchingTest
{
protected:
    // Undoes InstallSortingLayers before the base fixture tears down the rest. The slot is emptied
    // before the object is destroyed, so the manager table never holds a pointer to a dead
    // TagManager.
    void TearDown() override
    {
        if (m_Tags)
        {
            SetManagerAt(kTagManagerSlot, nullptr);
            Object::DestroySingle(m_Tags);
        }
        CanvasBatchingTest::TearDown();
    }
    // An offscreen camera differs from a plain one just by having a target texture.
    static Camera& NewCamera(bool offscreen = false)
    {
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        Camera& camera = *holder.QueryComponent<Camera>();
        if (offscreen)
        {
            RenderTexture& target = *CreateObject<RenderTexture>(kMemBaseObject);
            // The size is set between Reset and AwakeFromLoad, so the texture wakes with its 64 by
            // 64 dimensions already in place.
            target.Reset();
            target.SetWidth(64);
            target.SetHeight(64);
            target.AwakeFromLoad(kDefaultAwakeFromLoad);
            camera.SetTargetTexture(PPtr<RenderTexture>(&target));
        }
        return camera;
    }
    // Two quads apart under two materials: two batches.
    void FillTwoBatches(Canvas& canvas)
    {
        // Both quads share one texture, so the material is the only thing that keeps them out of
        // one batch. The rectangles cover x 0 to 50 and 100 to 150 and do not overlap.
        Material* low = NewMaterial();
        Material* high = NewMaterial();
        Texture2D* texture = NewTexture();
        NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, low, texture);
        NewQuad(TransformOfCanvas(canvas), Rectf(100, 0, 50, 50), kWhite, high, texture);
    }
    // The cast is unchecked. It holds because these tests put nothing but canvas batches on their
    // cameras. The pointers are good until the camera's list is cleared.
    static std::vector<CanvasBatchIntermediateRenderer*> Renderers(Camera& camera)
    {
        std::vector<CanvasBatchIntermediateRenderer*> found;
        const IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetCount(); ++i)
            found.push_back(static_cast<CanvasBatchIntermediateRenderer*>(list.GetNodes()[i].renderer));
        return found;
    }
    // Numbers come back in list order, so comparing the vector checks the order of submission as
    // well as the values.
    static std::vector<int32_t> BatchNumbers(Camera& camera)
    {
        std::vector<int32_t> numbers;
        for (const CanvasBatchIntermediateRenderer* renderer : Renderers(camera))
            numbers.push_back(renderer->GetBatchNumber());
        return numbers;
    }
    // Sorting layers of values -1 (identifier 5), 0 (the default), 1 (6) and 2 (7).
    void InstallSortingLayers()
    {
        // A layer's value is its position relative to Default, not its identifier: Top has
        // identifier 7, but stands two places after Default and so has the value 2.
        m_Tags = CreateObject<TagManager>(kMemBaseObject);
        m_Tags->SetSortingLayers({{"Back", 5}, {"Default", 0}, {"Front", 6}, {"Top", 7}});
        SetManagerAt(kTagManagerSlot, m_Tags);
    }

    // Null unless InstallSortingLayers ran, which is how TearDown knows whether there is a slot to
    // restore.
    TagManager* m_Tags = nullptr;
};

TEST_F(CanvasCameraPassTest, AWorldSpaceCanvasGoesToEveryEnabledCameraOffscreenOnesFirst)
{
    // The onscreen camera is created first on purpose: the offscreen one must still receive the
    // lower numbers, so creation order cannot explain the result.
    Camera& onscreen = NewCamera();
    Camera& offscreen = NewCamera(true);
    Camera& disabled = NewCamera();
    disabled.SetEnabled(false);
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    FillTwoBatches(canvas);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    EXPECT_EQ(BatchNumbers(offscreen), (std::vector<int32_t>{1, 2}));
    // Numbering runs on across cameras within one submission. The same two batches are 1 and 2 for
    // the offscreen camera, then 3 and 4 here.
    EXPECT_EQ(BatchNumbers(onscreen), (std::vector<int32_t>{3, 4}));
    EXPECT_TRUE(Renderers(disabled).empty());
    for (const CanvasBatchIntermediateRenderer* renderer : Renderers(onscreen))
    {
        EXPECT_EQ(renderer->GetSubBatchCount(), 1u);
        EXPECT_EQ(renderer->GetDrawOrderAtEqualDistance(), uint16_t(renderer->GetBatchNumber()));
        EXPECT_TRUE(renderer->IsAttachedToCanvas());
    }
    const CanvasBatchData& data = canvas.GetBatchData();
    ASSERT_EQ(data.batches.size(), 2u);
    // Renderers follow the order of the canvas's batches, so index 0 here is batch 0 even though
    // its number is 3.
    EXPECT_EQ(Renderers(onscreen)[0]->GetMaterialID(0), data.batches[0].materialID);
    EXPECT_EQ(Renderers(onscreen)[1]->GetMaterialID(0), data.batches[1].materialID);
}

TEST_F(CanvasCameraPassTest, ARendererCarriesTheCanvasPlacementBoundsLayerAndSubBatches)
{
    Camera& camera = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    canvas.GetGameObject().SetLayer(5);
    Material* material = NewMaterial();
    // Overlapping quads of two textures: one batch of two sub-batches.
    NewQuad(TransformOfCanvas(canvas), Rectf(10, 10, 100, 100), kWhite, material, NewTexture());
    NewQuad(TransformOfCanvas(canvas), Rectf(50, 50, 100, 100), kWhite, material, NewTexture());
    // Moved with its content.
    TransformOfCanvas(canvas).SetPosition(Vector3f(0.0f, 0.0f, 20.0f));
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = Renderers(camera);
    ASSERT_EQ(renderers.size(), 1u);
    CanvasBatchIntermediateRenderer& renderer = *renderers[0];
    EXPECT_EQ(renderer.GetSubBatchCount(), 2u);
    EXPECT_EQ(renderer.GetLayer(), 5);
    EXPECT_EQ(renderer.m_CastShadows, 0);
    AABB world;
    renderer.GetWorldAABB(world);
    const MinMaxAABB& bounds = canvas.GetBounds();
    // The canvas's own bounds, moved by the canvas's placement.
    EXPECT_FLOAT_EQ(world.m_Center.x, (bounds.m_Min.x + bounds.m_Max.x) * 0.5f);
    // The depth comes wholly from the canvas's position. That position has zero x and no rotation
    // is set, so the x centre and extent must equal those of the local bounds: bounds from 10 to
    // 150 would give centre 80 and extent 70.
    EXPECT_FLOAT_EQ(world.m_Center.z, 20.0f);
    EXPECT_FLOAT_EQ(world.m_Extent.x, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f);
}

TEST_F(CanvasCameraPassTest, ACameraCanvasOfADisabledCameraWaitsForARenderOfThatCamera)
{
    Camera& camera = NewCamera();
    Camera& other = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeCamera);
    canvas.SetCamera(&camera);
    FillTwoBatches(canvas);
    camera.SetEnabled(false);
    // Disabling the camera must not change the mode the canvas reports; otherwise the empty list
    // below could come from the canvas no longer being a camera canvas.
    ASSERT_EQ(canvas.GetRenderMode(), Canvas::kRenderModeCamera);
    BatchFrame();
    CanvasManager& manager = *GetCanvasManager();
    manager.SubmitCameraCanvases();
    EXPECT_TRUE(Renderers(camera).empty());
    manager.SubmitCanvasesForCamera(other);
    EXPECT_TRUE(Renderers(other).empty()) << "another camera's canvas";
    // An explicit request for the canvas's own camera submits it although that camera is disabled.
    // This is the path for cameras rendered on demand, which the regular submission passes over.
    manager.SubmitCanvasesForCamera(camera);
    EXPECT_EQ(BatchNumbers(camera), (std::vector<int32_t>{1, 2}));
}

TEST_F(CanvasCameraPassTest, ACameraCanvasGoesToItsEnabledCameraOnly)
{
    Camera& camera = NewCamera();
    Camera& other = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeCamera);
    canvas.SetCamera(&camera);
    FillTwoBatches(canvas);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    EXPECT_TRUE(Renderers(camera).empty()) << "not a world-space canvas";
    GetCanvasManager()->SubmitCameraCanvases();
    EXPECT_EQ(BatchNumbers(camera), (std::vector<int32_t>{1, 2}));
    // This camera is enabled too, so a camera canvas, unlike a world-space one, is not spread over
    // the enabled cameras.
    EXPECT_TRUE(Renderers(other).empty());
}

TEST_F(CanvasCameraPassTest, SortKeysCarryTheSortingLayerValueAndOrderOffsetByHalfTheRange)
{
    InstallSortingLayers();
    Camera& camera = NewCamera();
    struct Case
    {
        // The layer's identifier, as the canvas stores it; the key is built from the layer's value
        // instead.
        uint32_t layerID;
        int32_t order;
        uint32_t key;
    };
    // The key is (value + 32768) << 16 | (order + 32768). Identifier 5 has value -1, giving 32767
    // in the high half; order -3 gives 32765 in the low half. The offset keeps negative values
    // below positive ones when keys compare as unsigned, and the layer outweighs any order.
    const Case cases[] = {{5, 0, (32767u << 16) | 32768u}, {7, 0, (32770u << 16) | 32768u},
                          {0, -3, (32768u << 16) | 32765u}, {6, 12, (32769u << 16) | 32780u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layerID);
        Canvas& canvas = NewCanvas(Canvas::kRenderModeCamera);
        canvas.SetCamera(&camera);
        canvas.SetSortingLayerID(int32_t(c.layerID));
        canvas.SetSortingOrder(c.order);
        NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, NewMaterial(), NewTexture());
        // Checked on the canvas first and on the submitted renderer below, so a failure shows
        // whether the computing or the copying of the key went wrong.
        EXPECT_EQ(CanvasSortingKey(canvas), c.key);
        BatchFrame();
        GetCanvasManager()->SubmitCameraCanvases();
        const std::vector<CanvasBatchIntermediateRenderer*> renderers = Renderers(camera);
        ASSERT_EQ(renderers.size(), 1u);
        EXPECT_EQ(renderers[0]->m_SortingKey, c.key);
        // Each case must leave the camera and the scene empty. A leftover renderer or canvas would
        // break the next case's expected count of one.
        camera.GetIntermediateRenderers().Clear(0);
        DestroyGameObjectHierarchy(canvas.GetGameObject());
    }
}

TEST_F(CanvasCameraPassTest, ACanvasWithEmptyBoundsIsNotSubmitted)
{
    Camera& camera = NewCamera();
    Canvas& empty = NewCanvas(Canvas::kRenderModeWorldSpace);
    Canvas& faded = NewCanvas(Canvas::kRenderModeWorldSpace);
    // The quad has a real area but zero alpha. It must add nothing to the bounds, leaving this
    // canvas as empty as the one with no elements.
    NewQuad(TransformOfCanvas(faded), Rectf(0, 0, 50, 50), ColorRGBAf(1, 1, 1, 0), NewMaterial(), NewTexture());
    BatchFrame();
    EXPECT_FALSE(empty.GetBounds().IsValid());
    EXPECT_FALSE(faded.GetBounds().IsValid());
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    EXPECT_TRUE(Renderers(camera).empty());
}

TEST_F(CanvasCameraPassTest, ANestedCanvasIsSubmittedAtItsMarkerWithTheTopCanvasBounds)
{
    Camera& camera = NewCamera();
    Canvas& parent = NewCanvas(Canvas::kRenderModeWorldSpace);
    Material* first = NewMaterial();
    Material* nestedMaterial = NewMaterial();
    Material* last = NewMaterial();
    Texture2D* texture = NewTexture();
    NewQuad(TransformOfCanvas(parent), Rectf(0, 0, 50, 50), kWhite, first, texture);
    // Created between the parent's two quads, so it sits between them in the hierarchy and its
    // batch must come out between theirs.
    Canvas& nested = NewCanvas(Canvas::kRenderModeWorldSpace, &TransformOfCanvas(parent));
    ASSERT_EQ(nested.GetParentCanvas(), &parent);
    NewQuad(TransformOfCanvas(nested), Rectf(0, 0, 50, 50), kWhite, nestedMaterial, texture);
    NewQuad(TransformOfCanvas(parent), Rectf(0, 0, 50, 50), kWhite, last, texture);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    std::vector<int32_t> materials;
    std::vector<Vector3f> centres;
    for (CanvasBatchIntermediateRenderer* renderer : Renderers(camera))
    {
        materials.push_back(renderer->GetMaterialID(0));
        AABB box;
        renderer->GetWorldAABB(box);
        centres.push_back(box.m_Center);
    }
    // The parent's batches are split around the nested canvas: first, nested, last. All three
    // quads cover the same rectangle, so any other order would change what ends up on top.
    EXPECT_EQ(materials, (std::vector<int32_t>{first->GetInstanceID(), nestedMaterial->GetInstanceID(),
                                               last->GetInstanceID()}));
    ASSERT_EQ(centres.size(), 3u);
    // All three renderers report the same centre, so sorting by distance cannot pull the nested
    // batch out from between its parent's batches.
    EXPECT_EQ(centres[1], centres[0]);
    EXPECT_EQ(centres[2], centres[0]);
    EXPECT_EQ(BatchNumbers(camera), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CanvasCameraPassTest, ARendererDrawsEachSubBatchWithItsSheetAndNothingOnceItsCanvasIsGone)
{
    Camera& camera = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    Material* material = NewMaterial();
    NewQuad(TransformOfCanvas(canvas), Rectf(10, 10, 100, 100), kWhite, material, NewTexture());
    NewQuad(TransformOfCanvas(canvas), Rectf(50, 50, 100, 100), kWhite, material, NewTexture());
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    const std::vector<CanvasBatchIntermediateRenderer*> renderers = Renderers(camera);
    ASSERT_EQ(renderers.size(), 1u);
    CanvasBatchIntermediateRenderer& renderer = *renderers[0];
    auto& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    const ChannelAssignments channels;
    // Counted just before rendering, so draws made earlier do not affect the result. Two textures
    // under one material make two sub-batches, hence two more draws.
    const size_t drawsBefore = device.CountCalls(GfxDeviceCall::DrawBuffers);
    renderer.Render(0, channels);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::DrawBuffers), drawsBefore + 2);

    // The renderer stays on the camera's list, so the reference is still good after the canvas
    // dies. It has to report itself detached and draw nothing, which leaves the count at the same
    // plus two.
    DestroyGameObjectHierarchy(canvas.GetGameObject());
    EXPECT_FALSE(renderer.IsAttachedToCanvas());
    EXPECT_EQ(renderer.GetSubBatchCount(), 0u);
    renderer.Render(0, channels);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::DrawBuffers), drawsBefore + 2);
}

TEST_F(CanvasCameraPassTest, ARendererWhoseMaterialOrCanvasIsGoneAddsNoRenderNode)
{
    Camera& camera = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    Material* kept = NewMaterial();
    Material* destroyed = NewMaterial();
    Texture2D* texture = NewTexture();
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, 50, 50), kWhite, kept, texture);
    NewQuad(TransformOfCanvas(canvas), Rectf(100, 0, 50, 50), kWhite, destroyed, texture);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    std::vector<CanvasBatchIntermediateRenderer*> renderers = Renderers(camera);
    ASSERT_EQ(renderers.size(), 2u);
    // The order of the two batches is not taken for granted: after the swap, index 0 is the batch
    // whose material survives.
    if (renderers[0]->GetMaterialID(0) != kept->GetInstanceID())
        std::swap(renderers[0], renderers[1]);
    // Destroyed after submission, so the renderer already holds the material's identifier and must
    // cope with it no longer leading to a live object.
    Object::DestroySingle(destroyed);
    RenderNodeQueue queue;
    // The return value is the index of the new node, 0 for the first in the queue, or -1 when none
    // was added.
    EXPECT_EQ(renderers[0]->AddAsRenderNode(queue, 0, 0, 0), 0);
    EXPECT_EQ(renderers[1]->AddAsRenderNode(queue, 0, 1, 0), -1);
    // This renderer's material is still alive, so the missing canvas alone accounts for the
    // refusal.
    renderers[0]->DetachFromCanvas();
    EXPECT_EQ(renderers[0]->AddAsRenderNode(queue, 0, 2, 0), -1);
    // Three calls leave one node, so a refused call does not leave a half-filled entry behind.
    EXPECT_EQ(queue.GetNodeCount(), 1u);
}

TEST_F(CanvasCameraPassTest, ReleasingACanvasBatchResourcesDetachesItsRenderers)
{
    Camera& camera = NewCamera();
    Canvas& canvas = NewCanvas(Canvas::kRenderModeWorldSpace);
    FillTwoBatches(canvas);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    ASSERT_EQ(Renderers(camera).size(), 2u);
    // Releasing cuts the tie between canvas and renderers but does not take them off the camera's
    // list, so the loop below can still visit them.
    canvas.ReleaseBatchResources();
    for (const CanvasBatchIntermediateRenderer* renderer : Renderers(camera))
        EXPECT_FALSE(renderer->IsAttachedToCanvas());
    // The camera's list still owns them and frees them as usual.
    camera.GetIntermediateRenderers().Clear(0);
    EXPECT_FALSE(canvas.GetBatchRenderers().IsLinked());
}

TEST_F(CanvasCameraPassTest, TheDeviceDataEventReleasesEveryCanvasBatchesWhichTheNextFrameRebuilds)
{
    Camera& camera = NewCamera();
    Canvas& world = NewCanvas(Canvas::kRenderModeWorldSpace);
    Canvas& overlay = NewCanvas(Canvas::kRenderModeOverlay);
    FillTwoBatches(world);
    FillTwoBatches(overlay);
    BatchFrame();
    GetCanvasManager()->SubmitWorldSpaceCanvases();
    // Without a buffer to begin with, the null checks after the event would prove nothing.
    ASSERT_NE(overlay.GetBatchData().vertexBuffer, nullptr);
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Invoke();
    for (Canvas* canvas : {&world, &overlay})
    {
        EXPECT_EQ(canvas->GetBatchData().vertexBuffer, nullptr);
        EXPECT_EQ(canvas->GetBatchData().indexBuffer, nullptr);
        // Masked and compared with the whole constant, so each bit in it has to be set; a plain
        // nonzero test would pass with just one.
        EXPECT_EQ(canvas->GetElementList().flags & CanvasElementList::kReorderAndRebuild, CanvasElementList::kReorderAndRebuild);
    }
    EXPECT_FALSE(Renderers(camera)[0]->IsAttachedToCanvas());
    BatchFrame();
    // The frame's batching is synced before its buffers and batches are read.
    SyncCanvasBatchesForDrawing(overlay.GetBatchData());
    EXPECT_NE(overlay.GetBatchData().vertexBuffer, nullptr);
    EXPECT_EQ(overlay.GetBatchData().batches.size(), 2u);
}

// Outside the canvas class's life the slots stay as the test leaves them.
TEST(CanvasCameraPassHooks, TheCameraAndWorldSlotsAndTheOnDemandRenderListAreFilledAndCleared)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    const CallbackArray<void(Camera&)>& onDemand = GlobalCallbacks::Get().beforeStandaloneRender;
    // Other code may have registered callbacks already, so the checks below are relative to this
    // count.
    const uint32_t before = onDemand.GetCount();
    InstallCanvasPlayerLoopHooks();
    // The second call must change nothing: the on-demand list grows by one, not two, and a single
    // removal brings it back to the starting count.
    InstallCanvasPlayerLoopHooks();
    EXPECT_NE(hooks.CanvasPrepareForCameras, nullptr);
    EXPECT_NE(hooks.CanvasPrepareOverlay, nullptr);
    EXPECT_NE(hooks.CanvasPrepareForCameras, hooks.CanvasPrepareOverlay);
    EXPECT_EQ(onDemand.GetCount(), before + 1) << "registered once";
    RemoveCanvasPlayerLoopHooks();
    EXPECT_EQ(hooks.CanvasPrepareForCameras, nullptr);
    EXPECT_EQ(hooks.CanvasPrepareOverlay, nullptr);
    EXPECT_EQ(onDemand.GetCount(), before);
}
}  // namespace
