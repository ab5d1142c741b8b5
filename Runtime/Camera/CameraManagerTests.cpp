// The camera manager on the recording device: depth order and filing, the walks with their
// queued changes, displays, the current camera, the re-entry guards of a camera's cull and
// render, and the intermediate renderers a render drops.
#include "Runtime/Camera/CameraManager.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestSupport.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/VRDeviceDouble.h"

namespace
{
// The log is searched for this text, so it has to follow the wording of the warning that a
// re-entered render writes.
constexpr const char* kRecursiveRender = "Attempting to render from a camera that is currently rendering. Create a copy "
                                         "of the camera (Camera.CopyFrom) if you wish to do this.";

class CameraManagerTest : public CameraRenderTest
{
protected:
    // The size is set before AwakeFromLoad. It also matters to the cameras: a target texture's
    // width and height are what Camera::GetRenderTargetSize returns, so a texture of size 0 would
    // leave them an empty viewport.
    static RenderTexture& NewTarget()
    {
        RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
        texture.SetWidth(32);
        texture.SetHeight(32);
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }
    // One frame as the tests see it: the offscreen walk first, then display 0. RenderedDepths()
    // receives both walks in that order, so it is sorted by depth only within each walk.
    static void RenderFrame()
    {
        CameraManager& manager = GetCameraManager();
        manager.RenderOffscreenCameras();
        manager.RenderCameras(0);
    }
    // Depths stand in for the cameras' identities, so a list is only told apart this way when its
    // cameras have different depths. Every entry is dereferenced without a check, so the list must
    // hold live cameras.
    static std::vector<float> DepthsOf(const CameraManager::CameraList& list)
    {
        std::vector<float> depths;
        for (const PPtr<Camera>& camera : list)
            depths.push_back(camera->GetDepth());
        return depths;
    }

};

TEST_F(CameraManagerTest, CamerasRenderInDepthOrderWithEqualDepthsInTheOrderTheyWereEnabled)
{
    // Enabled out of order on purpose: 1, -1, 0, 0 has to come out as -1, 0, 0, 1.
    NewCamera(1.0f);
    NewCamera(-1.0f);
    Camera& first = NewCamera(0.0f);
    NewCamera(0.0f);
    RenderFrame();
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{-1.0f, 0.0f, 0.0f, 1.0f}));

    // Leaving and rejoining the list puts this camera behind its equal. The list goes from -1,
    // first, other, 1 to -1, other, first, 1, so first moves from index 1 to index 2. The depths
    // read the same both times, hence the comparison of instance IDs.
    first.SetEnabled(false);
    first.SetEnabled(true);
    const CameraManager::CameraList& list = GetCameraManager().GetOnscreenCameras();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[1].GetInstanceID(), first.GetInstanceID()) << "re-enabled: behind the other camera of depth 0";
    EXPECT_EQ(list[2].GetInstanceID(), first.GetInstanceID());
}

TEST_F(CameraManagerTest, ATargetTextureFilesTheCameraOffscreenAndRendersItFirstWhateverItsDepth)
{
    NewCamera(-5.0f);
    Camera& textured = NewCamera(10.0f);
    RenderTexture& target = NewTarget();
    // Setting the target refiles a camera that is already enabled. Depth 10 would come after -5 in
    // a shared list, so rendering it first can only come from the order of the two walks.
    textured.SetTargetTexture(&target);
    CameraManager& manager = GetCameraManager();
    EXPECT_EQ(DepthsOf(manager.GetOffscreenCameras()), std::vector<float>{10.0f});
    EXPECT_EQ(DepthsOf(manager.GetOnscreenCameras()), std::vector<float>{-5.0f});
    RenderFrame();
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{10.0f, -5.0f}));

    // An empty pointer takes the target away, and the camera returns to the onscreen list at the
    // place its depth gives it, behind -5, not at the front.
    textured.SetTargetTexture(PPtr<RenderTexture>());
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    EXPECT_EQ(DepthsOf(manager.GetOnscreenCameras()), (std::vector<float>{-5.0f, 10.0f}));
}

TEST_F(CameraManagerTest, ChangesMadeDuringAWalkTakeEffectAfterIt)
{
    // The callback is a lambda without captures and can reach only static variables, so the
    // cameras it switches are kept in statics. They are assigned anew on every run of the test.
    static Camera* s_Later = nullptr;
    static Camera* s_Enabled = nullptr;
    Camera& early = NewCamera(0.0f);
    s_Later = &NewCamera(1.0f);
    s_Enabled = &NewCamera(2.0f);
    // Disabled before the walk, so that its return to the list is a change made while the walk is
    // running.
    s_Enabled->SetEnabled(false);
    // The first camera's render turns the last one off and the disabled one on.
    constexpr auto kToggle = [](Camera& camera) {
        if (camera.GetDepth() == 0.0f)
        {
            s_Later->SetEnabled(false);
            s_Enabled->SetEnabled(true);
        }
    };
    GlobalCallbacks::Get().beforeCameraRender.Register(kToggle);
    GetCameraManager().RenderCameras(0);
    EXPECT_EQ(RenderedDepths(), std::vector<float>{0.0f}) << "the disabled camera is skipped, the new one waits";
    // By the time RenderCameras returns, the queued changes have been applied: depth 1 is gone and
    // depth 2 is in, although neither was rendered.
    EXPECT_EQ(DepthsOf(GetCameraManager().GetOnscreenCameras()), (std::vector<float>{0.0f, 2.0f}));
    // Disabled outside a walk, so it leaves the list at once. The callback is still registered but
    // acts only on depth 0, so the second walk switches nothing and renders depth 2 alone.
    early.SetEnabled(false);
    RenderedDepths().clear();
    GetCameraManager().RenderCameras(0);
    GlobalCallbacks::Get().beforeCameraRender.Unregister(kToggle);
    EXPECT_EQ(RenderedDepths(), std::vector<float>{2.0f});
}

TEST_F(CameraManagerTest, TheListVersionChangesWithEveryChangeOfTheListsAndOnlyThen)
{
    CameraManager& manager = GetCameraManager();
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    // The steps form a sequence, not independent cases: each starts from the state the one before
    // it left. The first fills in the camera pointer the others use, and the last destroys that
    // camera, so no step may follow it that still uses the pointer.
    const struct
    {
        const char* step;
        std::function<void()> run;
        bool changesTheLists;
    } steps[] = {
        {"a camera enabled", [&] { camera = &NewCamera(0.0f); }, true},
        {"a frame rendered", [&] { RenderFrame(); }, false},
        {"its depth set (the lists keep their order)", [&] { camera->SetDepth(3.0f); }, false},
        {"disabled", [&] { camera->SetEnabled(false); }, true},
        {"disabled again", [&] { camera->SetEnabled(false); }, false},
        {"enabled", [&] { camera->SetEnabled(true); }, true},
        {"filed offscreen", [&] { target = &NewTarget(); camera->SetTargetTexture(target); }, true},
        {"destroyed", [&] { DestroyGameObjectHierarchy(camera->GetGameObject()); }, true},
    };
    for (const auto& s : steps)
    {
        // Only a difference is checked, not its size, so one step may raise the version more than
        // once. Disabling a camera that is already disabled must leave it alone.
        const uint64_t before = manager.GetCameraListVersion();
        s.run();
        EXPECT_EQ(manager.GetCameraListVersion() != before, s.changesTheLists) << s.step;
    }
}

TEST_F(CameraManagerTest, ACameraOfAnInactiveDisplayIsNotRendered)
{
    Camera& second = NewCamera(0.0f);
    // Display 1 has not been made active yet, so the first walk finds a camera that belongs to it
    // and still renders nothing.
    second.SetTargetDisplay(1);
    GetCameraManager().RenderCameras(1);
    EXPECT_TRUE(RenderedDepths().empty());
    // Makes the display active with a size of 32 by 32. Camera::GetRenderTargetSize uses a
    // display's own size only while it is active.
    GetCameraManager().SetDisplayInfo(1, DisplayInfo{Vector2f(32.0f, 32.0f), true});
    GetCameraManager().RenderCameras(0);
    EXPECT_TRUE(RenderedDepths().empty()) << "display 0 renders only its own cameras";
    GetCameraManager().RenderCameras(1);
    EXPECT_EQ(RenderedDepths().size(), 1u);
}

TEST_F(CameraManagerTest, RemovingTheCurrentCameraMakesTheLowestOnscreenCameraCurrent)
{
    Camera& low = NewCamera(-2.0f);
    Camera& high = NewCamera(3.0f);
    RenderFrame();
    CameraManager& manager = GetCameraManager();
    EXPECT_EQ(manager.GetCurrentCamera(), &high) << "the last camera rendered";
    // The current camera leaves the list, and the front of what remains, depth -2, takes its
    // place. Once that one is disabled too, the list is empty and there is no current camera.
    high.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &low);
    low.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
    // A destroyed camera reads as none.
    Camera& gone = NewCamera(0.0f);
    // Made current by hand, without a render. Destroying its game object must not leave the
    // manager handing out a pointer to a dead camera.
    manager.SetCurrentCamera(&gone);
    DestroyGameObjectHierarchy(gone.GetGameObject());
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(CameraManagerTest, RenderingACameraFromItsOwnRenderWarnsAndTheFrameIsDrawnOnce)
{
    static Camera* s_Camera = nullptr;
    s_Camera = &NewCamera(0.0f);
    constexpr auto kRenderAgain = [](Camera& camera) {
        CullResults results;
        // Marked as culled by hand, so that the inner call arrives looking ready to render and it
        // is the re-entry that has to stop it.
        results.culled = true;
        camera.Render(results, *GetGlobalPassApplyContext(), nullptr, CameraManager::kManagerRenderFlags);
    };
    // The callback runs inside the camera's render. An inner render that got as far as this
    // callback would start another one, and so on without end, so the guard has to act before it.
    GlobalCallbacks::Get().beforeCameraRender.Register(kRenderAgain);
    GetCameraManager().RenderCameras(0);
    GlobalCallbacks::Get().beforeCameraRender.Unregister(kRenderAgain);
    EXPECT_EQ(m_Log.CountMessage(kRecursiveRender), 1u);
    EXPECT_EQ(RenderedDepths().size(), 1u);
    // The refused inner call must not leave the flag set, or the camera would count as rendering
    // from then on.
    EXPECT_FALSE(s_Camera->IsRendering());
}

TEST_F(CameraManagerTest, CullingACameraFromItsOwnCullIsRefusedWithAnError)
{
    static Camera* s_Camera = nullptr;
    // Starts as true, so the later check for false also proves that the callback ran and reached
    // its last line.
    static bool s_InnerCulled = true;
    s_Camera = &NewCamera(0.0f);
    constexpr auto kCullAgain = [](const int32_t*, size_t, const int32_t*, size_t) {
        CullResults results;
        s_Camera->Cull(results);
        s_InnerCulled = results.culled;
    };
    // This callback runs while the outer cull is still in progress and is not handed the camera,
    // which is why the static pointer supplies it.
    GlobalCallbacks::Get().afterSceneCull.Register(kCullAgain);
    GetCameraManager().RenderCameras(0);
    GlobalCallbacks::Get().afterSceneCull.Unregister(kCullAgain);
    EXPECT_EQ(m_Log.CountMessage("Recursive culling with the same camera is not possible."), 1u);
    EXPECT_FALSE(s_InnerCulled) << "the inner results stay unculled";
    EXPECT_EQ(RenderedDepths().size(), 1u) << "the outer cull completes and renders";
    EXPECT_FALSE(s_Camera->IsCulling());
}

TEST_F(CameraManagerTest, ACameraWithoutAViewportNeitherCullsNorRenders)
{
    Camera& camera = NewCamera(0.0f);
    // A width of 0 with full height is enough: Camera::IsValidToRender wants both sides above
    // 0.00001.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    CullResults results;
    camera.Cull(results);
    EXPECT_FALSE(results.culled);
    GetCameraManager().RenderCameras(0);
    EXPECT_TRUE(RenderedDepths().empty());
}

// Stand-alone renders.

TEST_F(CameraManagerTest, AStandaloneRenderDrawsADisabledCameraAndPutsThePreviousCameraBack)
{
    Camera& walked = NewCamera(0.0f);
    // The two near planes, 0.5 and 2, serve as marks: the y of _ProjectionParams later tells which
    // camera's values the device holds.
    walked.SetNear(0.5f);
    GetCameraManager().RenderCameras(0);
    Camera& asked = NewCamera(7.0f);
    asked.SetNear(2.0f);
    // Off the list, so a walk would not render it; only the direct call below does.
    asked.SetEnabled(false);
    RenderedDepths().clear();
    GfxDevice& device = GetGfxDevice();
    // The walk's render began a frame, which the player loop ends.
    ASSERT_TRUE(device.IsInsideFrame());
    // Ended here so that the stand-alone render starts outside a frame and has to begin one of its
    // own. Otherwise the check that no frame is open afterwards would not test that.
    device.EndFrame();
    // An odd rectangle that is easy to recognise, set to show that the render puts back the
    // device's viewport and not just the camera.
    device.SetViewport(GfxRect{1, 2, 3, 4});
    asked.StandaloneRender(0);
    EXPECT_EQ(RenderedDepths(), std::vector<float>{7.0f});
    EXPECT_EQ(GetCameraManager().GetCurrentCamera(), &walked);
    int32_t projectionParams = -1;
    ASSERT_TRUE(FindBuiltinVector("_ProjectionParams", projectionParams));
    EXPECT_FLOAT_EQ(device.GetBuiltinValues().vectors[projectionParams].y, 0.5f) << "the walked camera's values again";
    EXPECT_EQ(device.GetViewport(), (GfxRect{1, 2, 3, 4}));
    EXPECT_FALSE(device.IsInsideFrame()) << "the render ends the frame it began";

    RenderedDepths().clear();
    // With this flag the earlier state is not restored, so the camera that was asked for stays
    // current in place of the walked one.
    asked.StandaloneRender(kRenderFlagNoRenderStateSave);
    EXPECT_EQ(GetCameraManager().GetCurrentCamera(), &asked) << "nothing put back";
}

TEST_F(CameraManagerTest, AStandaloneRenderOnADeviceInAnInvalidStateDrawsNothing)
{
    Camera& camera = NewCamera(0.0f);
    // The cast is unchecked and relies on the fixture running on the recording device; with
    // another device type it would be undefined behaviour.
    static_cast<RecordingGfxDevice&>(GetGfxDevice()).Config().invalidState = true;
    camera.StandaloneRender(0);
    EXPECT_TRUE(RenderedDepths().empty());
    EXPECT_FALSE(GetGfxDevice().IsInsideFrame());
}

// Intermediate renderers.

Mesh& NewTriangleMesh(uint32_t count)
{
    // Builds a mesh of one triangle that every sub-mesh shares: the sub-mesh count is set first,
    // then the same three indices are given to each index below it.
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    mesh.SetSubMeshCount(count, false);
    const uint32_t indices[3] = {0, 1, 2};
    for (uint32_t i = 0; i < count; ++i)
        mesh.SetIndices(indices, 3, i, kPrimitiveTriangles, 0);
    return mesh;
}

TEST_F(CameraManagerTest, AnIntermediateRendererClampsItsLayerAndSubMeshAndIsNoOcclusionOrLODNode)
{
    Mesh& mesh = NewTriangleMesh(2);
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Layer 40 lies outside 0 to 31 and sub-mesh 7 outside 0 to 1. Both become 0, not the nearest
    // limit, so the layer mask is 1 << 0 = 1. With no camera given, the renderer is filed in the
    // scene's list.
    MeshIntermediateRenderer& renderer =
        CreateMeshIntermediateRenderer(world, &mesh, 0, 40, 1, true, 7, nullptr);
    EXPECT_EQ(renderer.GetLayer(), 0);
    EXPECT_EQ(renderer.GetLayerMask(), 1u);
    EXPECT_EQ(renderer.GetSubsetIndex(0), 0) << "sub-mesh 7 of 2 becomes 0";
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_TRUE(renderer.CanRenderMultiple());
    const IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetNodes()[0].renderer, &renderer);
    EXPECT_EQ(list.GetNodes()[0].occlusionObjectIndex, -1);
    EXPECT_EQ(list.GetNodes()[0].lodMask, 0u);
    // The world matrix moves x by 5, so the bounds' centre is 5 plus the mesh's own centre.
    EXPECT_FLOAT_EQ(list.GetBounds()[0].m_Center.x, 5.0f + mesh.GetLocalAABB().m_Center.x);

    // The renderer outlives its mesh here. It must notice that the mesh is gone and add no node,
    // instead of reading freed memory.
    Object::DestroySingle(&mesh);
    EXPECT_EQ(renderer.GetMesh(), nullptr) << "a destroyed mesh reads as none";
    EXPECT_FALSE(renderer.CanRenderMultiple());
    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AddAsRenderNode(queue, 2, 0, 0), -1) << "no node without its mesh";
    GetRendererScene().GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(CameraManagerTest, OneFrameMeshDrawsOfTheNextFrameTakeTheBlocksOfTheLast)
{
    Mesh& mesh = NewTriangleMesh(1);
    IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    // Addresses only: after Clear the renderers behind them are gone, so they may be compared but
    // not dereferenced.
    std::set<const void*> lastFrame;
    for (int i = 0; i < 40; ++i)
        lastFrame.insert(&CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 0, 0, false, 0, nullptr));
    list.Clear(0);
    for (int i = 0; i < 40; ++i)
    {
        const MeshIntermediateRenderer& renderer =
            CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 0, 0, false, 0, nullptr);
        EXPECT_EQ(lastFrame.count(&renderer), 1u) << "draw " << i << " took a block the last frame did not use";
        // A reused block must carry the new draw's mesh, not only the old address.
        EXPECT_EQ(renderer.GetMesh(), &mesh);
    }
    list.Clear(0);
}

TEST_F(CameraManagerTest, APropertyBlockIsCopiedOnlyWhenItsStampChangesAndNeverIntoASheetANodeHolds)
{
    MeshIntermediateRenderer& renderer =
        CreateMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, 0, 0, 0, false, 0, nullptr);
    ShaderPropertySheet block(kMemRenderer);
    constexpr int32_t kFirst = 1000, kSecond = 1001;
    block.SetFloat(kFirst, 2.0f);
    // ComputeHash is what renews the stamp. Setting a value alone does not, which is why the
    // second SetPropertyBlock below copies nothing although the block has gained a property.
    block.ComputeHash();
    renderer.SetPropertyBlock(block);
    ShaderPropertySheet* own = renderer.GetCustomProperties();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->HasProperty(kFirst));

    block.SetFloat(kSecond, 3.0f);
    renderer.SetPropertyBlock(block);
    EXPECT_FALSE(own->HasProperty(kSecond)) << "the same stamp: nothing copied";

    // A render node of this frame holds the sheet: the next copy goes into a sheet of its own.
    own->Retain();
    block.ComputeHash();
    renderer.SetPropertyBlock(block);
    EXPECT_NE(renderer.GetCustomProperties(), own);
    EXPECT_TRUE(renderer.GetCustomProperties()->HasProperty(kSecond));
    EXPECT_FALSE(own->HasProperty(kSecond));
    // The sheet had two references, the renderer's and the one taken above. Moving to a new sheet
    // gives up the renderer's, which leaves 1, and the Release below returns that last one.
    EXPECT_EQ(own->GetRefCount(), 1);
    own->Release(kMemRenderer);
    GetRendererScene().GetIntermediateRenderers().Clear(0);
}

TEST_F(CameraManagerTest, ACameraRenderDropsOnlyItsOwnIntermediateRenderersUnlessAskedToKeepThem)
{
    Camera& camera = NewCamera(0.0f);
    Mesh& mesh = NewTriangleMesh(1);
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 3, 0, false, 0, &camera);
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 3, 0, false, 0, nullptr);
    // ASSERT_TRUE returns from the lambda only, so after a failed cull the test itself goes on
    // with its next line.
    auto renderWith = [&](uint32_t flags) {
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.culled);
        // The cull lists the camera's own intermediate renderers here. The count is 1 in both
        // calls, so the scene's renderer, made with the same arguments but no camera, is not among
        // them.
        EXPECT_EQ(results.rendererLists[3].count, int32_t(camera.GetIntermediateRenderers().GetCount()));
        camera.Render(results, *GetGlobalPassApplyContext(), nullptr, flags);
    };
    renderWith(CameraManager::kManagerRenderFlags | kRenderFlagKeepIntermediateRenderers);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 1u) << "another render of the camera follows";
    renderWith(CameraManager::kManagerRenderFlags);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 1u) << "the scene's list is untouched";

    // Made again because the render before dropped the first one; this time the list has to be
    // emptied without any render.
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 3, 0, false, 0, &camera);
    GetCameraManager().ClearCameraIntermediateRenderers();
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u) << "a frame that renders nothing";
    // The scene's renderer has survived both renders and the clearing of the cameras' lists; this
    // call is what removes it.
    GetCameraManager().OnGraphicsCleanup();
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
}

TEST_F(CameraManagerTest, WhileSuspendedNoWalkRendersAndTheCamerasDropTheirIntermediateRenderers)
{
    Camera& camera = NewCamera(0.0f);
    Camera& textured = NewCamera(1.0f);
    // One camera in each list, so both the offscreen and the onscreen walk are shown to stay idle,
    // and to resume in their usual order afterwards.
    textured.SetTargetTexture(&NewTarget());
    Mesh& mesh = NewTriangleMesh(1);
    CreateMeshIntermediateRenderer(Matrix4x4f::identity, &mesh, 0, 3, 0, false, 0, &camera);
    CameraManager& manager = GetCameraManager();
    manager.SetRenderingSuspended(true);
    RenderFrame();
    EXPECT_TRUE(RenderedDepths().empty());
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u) << "as in a frame that renders nothing";
    manager.SetRenderingSuspended(false);
    RenderFrame();
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{1.0f, 0.0f}));
}
} // namespace

namespace
{
// A VR device without a headset: it records the stereo render's hand-offs as they come, gives
// eye 0 a view 0.032 to the right and eye 1 one 0.032 to the left, and culls a shared pair from
// 0.5 above (which no eye renders with).
class HandOffVRDevice final : public VRDeviceDouble
{
public:
    bool IsActive() const override { return true; }
    // This makes Camera::GetStereoEnabled true for a camera without a target texture, as long as
    // its target eye is not 0.
    bool IsStereoRenderingActive() const override { return true; }
    // Camera::GetStereoViewMatrix asks for this while the stereo view is implicit. The offset is
    // element (0, 3) of the view, the one RecordEyeView reads back.
    bool GetEyeViewMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const override
    {
        matrix = Matrix4x4f::identity;
        matrix.SetPosition(Vector3f(eye == 0 ? 0.032f : -0.032f, 0.0f, 0.0f));
        return true;
    }
    bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const override
    {
        view = Matrix4x4f::identity;
        // A camera raised by 0.5 has a view translation of -0.5 in y. No eye view has a y offset,
        // so if this matrix were left on the camera, it would show in element (1, 3).
        view.SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        projection = camera.GetProjectionMatrix();
        return true;
    }
    void BeginCameraRender(Camera&) override { calls.push_back("begin"); }
    void SetActiveEye(Camera&, int32_t eye) override { calls.push_back("eye " + std::to_string(eye)); }
    void EndEyeRender(Camera&, int32_t eye) override { calls.push_back("end eye " + std::to_string(eye)); }
    void EndCameraRender(Camera&) override { calls.push_back("end"); }

    // The hand-offs in the order they came, compared word for word with the table of the stereo
    // test.
    std::vector<std::string> calls;
};

// The view's x translation each render of a camera began with.
std::vector<float> g_EyeViewOffsets;
void RecordEyeView(Camera& camera)
{
    g_EyeViewOffsets.push_back(camera.GetWorldToCameraMatrix().Get(0, 3));
}
} // namespace

TEST_F(CameraManagerTest, AStereoCameraRendersEachTargetEyeWithItsViewBetweenTheDevicesHandOffs)
{
    struct Case
    {
        const char* name;
        // 3 asks for both eyes and 2 for the right eye alone. Camera::UsesSharedStereoCulling
        // holds for 3 and for mirror mode, but not for 2 by itself.
        int32_t targetEye;
        bool mirror;
        // Each list ends with eye 0 made active again before the final hand-off, even where only
        // eye 1 was rendered.
        std::vector<std::string> calls;
        std::vector<float> views;
    };
    const Case cases[] = {
        {"both eyes, culled once", 3, false,
         {"begin", "eye 0", "end eye 0", "eye 1", "end eye 1", "eye 0", "end"}, {0.032f, -0.032f}},
        {"the right eye, culled for itself", 2, false, {"begin", "eye 1", "end eye 1", "eye 0", "end"}, {-0.032f}},
        {"mirror mode: eye 0 alone", 3, true, {"begin", "eye 0", "end eye 0", "eye 0", "end"}, {0.032f}},
    };
    // Declared before the guard that installs it. Locals are destroyed in reverse order, so the
    // global pointer is cleared while the device still exists.
    HandOffVRDevice device;
    // Taken out again however the test ends.
    struct Installed
    {
        explicit Installed(IVRDevice& vr)
        {
            SetIVRDevice(&vr);
            GlobalCallbacks::Get().beforeCameraRender.Register(&RecordEyeView);
        }
        ~Installed()
        {
            GlobalCallbacks::Get().beforeCameraRender.Unregister(&RecordEyeView);
            SetIVRDevice(nullptr);
        }
    } installed(device);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = NewCamera(0.0f);
        camera.SetTargetEye(c.targetEye);
        camera.SetStereoMirrorMode(c.mirror);
        // The device and the two recordings are shared by all cases, so each case starts by
        // emptying them.
        device.calls.clear();
        g_EyeViewOffsets.clear();
        RenderedDepths().clear();
        GetCameraManager().RenderCameras(0);
        EXPECT_EQ(device.calls, c.calls);
        // Fatal on purpose: the loop below indexes the recorded offsets by the number expected.
        ASSERT_EQ(g_EyeViewOffsets.size(), c.views.size());
        for (size_t i = 0; i < c.views.size(); ++i)
            EXPECT_FLOAT_EQ(g_EyeViewOffsets[i], c.views[i]);
        EXPECT_EQ(RenderedDepths().size(), c.views.size());
        // Put back: the implicit view of the camera's transform, outside a stereo render.
        EXPECT_TRUE(camera.IsWorldToCameraMatrixImplicit());
        EXPECT_EQ(camera.GetWorldToCameraMatrix().Get(1, 3), 0.0f);
        EXPECT_FALSE(camera.IsRenderingStereo());
        EXPECT_EQ(camera.GetShadowCache().GetCount(), 0u);
        // Takes the camera off the list, or the next case's walk would render it along with its
        // own and add to the recordings.
        camera.SetEnabled(false);
    }
}

TEST_F(CameraManagerTest, WithoutAVRDeviceAStereoScreensCameraRendersOnce)
{
    NewCamera(0.0f);
    // Makes GetStereoEnabled true without any device, so the camera counts as stereo but has no
    // eyes to loop over. The setting belongs to the manager, not to the camera, so it is turned
    // off again after the frame.
    GetCameraManager().SetScreenStereo(true);
    RenderFrame();
    GetCameraManager().SetScreenStereo(false);
    EXPECT_EQ(RenderedDepths(), (std::vector<float>{0.0f}));
}
