// Halos and lens flares drawn by a camera on the OpenGL ES device (Mesa's software rasteriser):
// the halo hook at queue 3000 and the flares after the render, read back as pixels and draws.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Flare.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace effectsgles
{
using glestest::Pixel;
constexpr int32_t kTarget = 64;

void RegisterHaloDrawClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    RegisterLightingClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

class EffectsGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    EffectsGLESTest() : BuiltinShadersGLESTest(&RegisterHaloDrawClasses) {}

    void SetUp() override
    {
        BuiltinShadersGLESTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would carry on after a failed start.
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetHaloManager(), nullptr) << "the camera classes make the halo manager";
        GetCameraManager().SetDisplaySize(Vector2f(float(kTarget), float(kTarget)));
        m_Target = CreateObject<RenderTexture>(kMemBaseObject);
        m_Target->Reset();
        m_Target->SetWidth(kTarget);
        m_Target->SetHeight(kTarget);
        m_Target->SetDepthFormat(RenderTexture::kDepthFormat24);
        m_Target->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(m_Target->Create());
        // At (0, 0, -5) looking along +z, clearing to dark blue.
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        holder.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        m_Camera = holder.QueryComponent<Camera>();
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
        m_Camera->SetTargetTexture(PPtr<RenderTexture>(m_Target));
        // Made once a device exists; the render settings publish it.
        InitializeBuiltinTextures();
        ASSERT_NE(GetHaloTexture(), nullptr);
        // The falloff texture is put on the global sheet by hand, which has to wait until
        // InitializeBuiltinTextures has made it.
        GetGlobalPassApplyContext()->globalSheet.SetTexture(PropertyNameToId("_HaloFalloff"), GetHaloTexture());
    }
    void TearDown() override
    {
        // Cleared before the objects are destroyed, so the manager is not left pointing at a dead
        // camera. The base TearDown comes last, once the objects have gone.
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        DestroyAllLiveObjects();
        BuiltinShadersGLESTest::TearDown();
    }

    // UpdateHalo comes last because the component is already attached when its colour and size are
    // set; the call passes the final values on to the halo manager.
    static Halo& NewHalo(const Vector3f& position, float size, uint32_t layer = 0)
    {
        Kolvi::GameObject& holder = CreateGameObject("Glow", {"Transform"});
        holder.SetLayer(layer);
        holder.QueryTransform()->SetPosition(position);
        Halo& halo = *static_cast<Halo*>(AddComponentForTest(holder, Halo::kClassID));
        halo.SetColor(ColorRGBA32(200, 200, 200, 255));
        halo.SetSize(size);
        halo.UpdateHalo();
        return halo;
    }
    static Kolvi::Component* AddComponentForTest(Kolvi::GameObject& holder, int32_t classID)
    {
        std::string error;
        return ProduceAndAttachComponent(holder, classID, error);
    }
    // The target is made active so that the capture reads from it. A failed capture is reported
    // but does not end the test.
    Pixel At(int32_t x, int32_t y)
    {
        RenderTexture::SetActive(m_Target);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }
    // The halo hook alone, for the current camera, with the draws and vertices it added.
    void RenderHalos(CullResults& results, int32_t& draws, int32_t& vertices)
    {
        GetCameraManager().SetCurrentCamera(m_Camera);
        RenderTexture::SetActive(m_Target);
        // The device's counters already include earlier draws, so the cost of the hook is the
        // difference between two readings.
        const GfxDeviceStats before = Device().GetFrameStats();
        GetHaloManager()->RenderRenderable(results, GetGlobalPassApplyContext()->keywords);
        draws = Device().GetFrameStats().apiDrawCalls - before.apiDrawCalls;
        vertices = Device().GetFrameStats().vertices - before.vertices;
    }

    RenderTexture* m_Target = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(EffectsGLESTest, AHaloGlowsBrightestAtItsCentreAndLeavesTheRestOfTheViewAlone)
{
    // 10 in front of the camera; the view is 2 x 5.77 high there, so size 2 spans about 11 pixels.
    NewHalo(Vector3f(0.0f, 0.0f, 5.0f), 2.0f);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    // 64 pixels cover 11.55 units at this depth, about 5.5 a unit, so the glow reaches some 11
    // pixels from the centre. The rim sample at 9 is still inside it, the one at 16 is clear of
    // it.
    const Pixel centre = At(kTarget / 2, kTarget / 2);
    const Pixel rim = At(kTarget / 2 + 9, kTarget / 2);
    const Pixel outside = At(kTarget / 2 + 16, kTarget / 2);
    const Pixel corner = At(2, 2);
    EXPECT_GT(centre[0], 100) << "the glow adds to the background";
    EXPECT_GT(int(centre[0]), int(rim[0]) + 40) << "falling off towards the rim";
    for (const Pixel& background : {outside, corner})
    {
        // The clear colour has no red, and its blue of 0.25 comes to 64 of 255; the margin of 1
        // allows for rounding.
        EXPECT_LE(background[0], 1);
        EXPECT_NEAR(background[2], 64, 1);
    }
}

TEST_F(EffectsGLESTest, SixtyFiveHalosAreOneDrawOfTheirVertices)
{
    // 65 is one more than a batch of 64, so two batches must still come out as a single draw. The
    // grid is 8 wide, and the last halo starts a ninth row at y = 4.
    for (int32_t i = 0; i < 65; ++i)
        NewHalo(Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 20.0f), 0.5f);
    CullResults results;
    int32_t draws = 0, vertices = 0;
    RenderHalos(results, draws, vertices);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(vertices, 65 * 21);
}

TEST_F(EffectsGLESTest, HalosTooCloseOffLayerOrUnderAReplacementShaderAreNotDrawn)
{
    // The camera stands at z = -5, so this halo is 0.5 in front of it with a size of 1.
    Halo& near = NewHalo(Vector3f(0.0f, 0.0f, -4.5f), 1.0f);
    CullResults results;
    int32_t draws = 0, vertices = 0;
    RenderHalos(results, draws, vertices);
    EXPECT_EQ(draws, 0) << "half its size in front of the camera";
    // View space looks down negative z, so 0.5 in front reads as -0.5. The values are exact in a
    // float, hence no tolerance.
    EXPECT_EQ(GetHaloManager()->GetHalos()[0].viewPosition.z, -0.5f) << "the view position is kept";

    near.GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    near.GetGameObjectPtr()->SetLayer(9);
    near.UpdateHalo();
    // Bit 9 alone is off. The halo is now far enough away to draw, so its layer is the one reason
    // left for no draw.
    m_Camera->SetCullingMask(~(1u << 9));
    RenderHalos(results, draws, vertices);
    EXPECT_EQ(draws, 0) << "a layer the camera does not render";

    // The mask is opened again first, so that the replacement shader is the one thing that can
    // stop the halo.
    m_Camera->SetCullingMask(0xFFFFFFFFu);
    results.replacementShaderInUse = true;
    RenderHalos(results, draws, vertices);
    EXPECT_EQ(draws, 0);
    results.replacementShaderInUse = false;
    // A halo layer on the camera is no switch: halos draw either way.
    AddComponentForTest(*m_Camera->GetGameObjectPtr(), HaloLayer::kClassID);
    RenderHalos(results, draws, vertices);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(vertices, 21);
}
// The flares' side: the camera shows flares through its flare layer.
class FlareGLESTest : public EffectsGLESTest
{
protected:
    void SetUp() override
    {
        EffectsGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        AddComponentForTest(*m_Camera->GetGameObjectPtr(), FlareLayer::kClassID);
        ASSERT_NE(GetFlareManager().GetMaterial(), nullptr) << "the built-in flare shader is loaded";
    }
    static Flare& NewFlareAsset(Texture2D* texture, float elementSize)
    {
        Flare& flare = *CreateObject<Flare>(kMemBaseObject);
        flare.Reset();
        flare.m_TextureLayout = 2;
        flare.m_UseFog = false;
        flare.m_Elements[0].m_Size = elementSize;
        flare.m_FlareTexture = PPtr<Texture>(texture);
        return flare;
    }
    static LensFlare& NewLensFlare(Flare& asset, const Vector3f& position)
    {
        Kolvi::GameObject& holder = CreateGameObject("Flare", {"Transform"});
        holder.QueryTransform()->SetPosition(position);
        auto& flare = *static_cast<LensFlare*>(AddComponentForTest(holder, LensFlare::kClassID));
        // The asset is set after the component is attached, so UpdateFlare has to follow; a test
        // that changes m_Flare later calls it again.
        flare.m_Flare = PPtr<Flare>(&asset);
        flare.UpdateFlare();
        return flare;
    }
    // Fully faded in, then drawn for the camera; the draws and vertices the flares added.
    void RenderFlares(int32_t& draws, int32_t& vertices)
    {
        // Each step of 0.1 adds to the fade, and without a raycast nothing blocks the flares. A
        // flare that has not faded in does not show, so the drawing below depends on this loop.
        for (int32_t frame = 0; frame < 4; ++frame)
            GetFlareManager().UpdateVisibility(*m_Camera, 0.1f, nullptr);
        GetCameraManager().SetCurrentCamera(m_Camera);
        RenderTexture::SetActive(m_Target);
        const GfxDeviceStats before = Device().GetFrameStats();
        GetFlareManager().RenderFlares();
        draws = Device().GetFrameStats().apiDrawCalls - before.apiDrawCalls;
        vertices = Device().GetFrameStats().vertices - before.vertices;
    }
};

TEST_F(FlareGLESTest, FlaresOfOneTextureShareADrawAndATextureChangeStartsANewOne)
{
    Flare& white = NewFlareAsset(GetWhiteTexture(), 0.5f);
    Flare& black = NewFlareAsset(GetBlackTexture(), 0.5f);
    NewLensFlare(white, Vector3f(0.0f, 0.0f, 5.0f));
    LensFlare& second = NewLensFlare(white, Vector3f(1.0f, 0.0f, 5.0f));
    int32_t draws = 0, vertices = 0;
    RenderFlares(draws, vertices);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(vertices, 8);

    second.m_Flare = PPtr<Flare>(&black);
    second.UpdateFlare();
    // Added after the second flare turned black, so the order is white, black, white. Flares are
    // drawn in that order and not gathered by texture: merging the whites would give 2 draws.
    NewLensFlare(white, Vector3f(-1.0f, 0.0f, 5.0f));
    RenderFlares(draws, vertices);
    EXPECT_EQ(draws, 3) << "white, black, white";
    EXPECT_EQ(vertices, 12);
}

TEST_F(FlareGLESTest, AFlareWithoutElementsOrOfANegativeLayoutDrawsNothing)
{
    Flare& empty = NewFlareAsset(GetWhiteTexture(), 0.5f);
    empty.m_Elements.clear();
    Flare& unknown = NewFlareAsset(GetWhiteTexture(), 0.5f);
    unknown.m_TextureLayout = -1;
    NewLensFlare(empty, Vector3f(0.0f, 0.0f, 5.0f));
    NewLensFlare(unknown, Vector3f(0.0f, 0.0f, 5.0f));
    int32_t draws = 0, vertices = 0;
    // Both flares are in front of the camera and get their fade steps, so the missing elements and
    // the negative layout have to account for the 0 draws.
    RenderFlares(draws, vertices);
    EXPECT_EQ(draws, 0);
}

TEST_F(FlareGLESTest, AFlareOfMoreThanABatchDrawsItsFirstSixtyFourElements)
{
    Flare& large = NewFlareAsset(GetWhiteTexture(), 0.5f);
    // 70 elements are more than the 64 of one batch, and the small flare ahead adds one of its
    // own. The last 6 are dropped, which leaves 4 x 65 = 260 vertices, and the shared texture
    // keeps them in one draw.
    large.m_Elements.resize(70, large.m_Elements[0]);
    Flare& small = NewFlareAsset(GetWhiteTexture(), 0.5f);
    NewLensFlare(small, Vector3f(0.0f, 0.0f, 5.0f));
    NewLensFlare(large, Vector3f(0.0f, 0.0f, 5.0f));
    int32_t draws = 0, vertices = 0;
    RenderFlares(draws, vertices);
    EXPECT_EQ(draws, 1) << "one texture";
    EXPECT_EQ(vertices, 4 * (1 + 64));
}

TEST_F(FlareGLESTest, AVisibleFlareBrightensTheViewWhereItIsDrawn)
{
    // Half size 40 x 10 x 0.01 = 4 at depth 10: a square of about a third of the view.
    Flare& white = NewFlareAsset(GetWhiteTexture(), 40.0f);
    NewLensFlare(white, Vector3f(0.0f, 0.0f, 5.0f));
    // Rendered once before the fade steps: the flare is already in place, so a red of 0 here shows
    // that the fade is what hides it.
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const Pixel before = At(kTarget / 2, kTarget / 2);
    EXPECT_EQ(before[0], 0) << "the flare has not faded in yet";
    for (int32_t frame = 0; frame < 4; ++frame)
        GetFlareManager().UpdateVisibility(*m_Camera, 0.1f, nullptr);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    const Pixel centre = At(kTarget / 2, kTarget / 2);
    // A half size of 4 against a half view of 5.77 reaches about 22 of the 32 pixels from the
    // centre to the edge, so (1, 1) lies outside the square.
    const Pixel corner = At(1, 1);
    EXPECT_GT(centre[0], 200) << "white added over the background";
    EXPECT_LE(corner[0], 1);
}
// Projectors: what the camera's render draws again with the projector's material.
class ProjectorGLESTest : public EffectsGLESTest
{
protected:
    void SetUp() override
    {
        EffectsGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        // A square of two halves, one sub-mesh each, 10 in front of the camera.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        // Vertices 2 and 3 are the middle edge, used by both halves. The triangles of both wind
        // clockwise as the camera sees them, looking along +z.
        const Vector3f positions[] = {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, 1, 0}, {1, -1, 0}};
        mesh.SetVertices(positions, 6);
        mesh.SetSubMeshCount(2, false);
        const uint32_t left[] = {0, 1, 2, 0, 2, 3};
        const uint32_t right[] = {3, 2, 4, 3, 4, 5};
        ASSERT_TRUE(mesh.SetIndices(left, 6, 0, kPrimitiveTriangles, 0));
        ASSERT_TRUE(mesh.SetIndices(right, 6, 1, kPrimitiveTriangles, 0));
        m_Receiver = &CreateGameObject("Receiver", {"Transform", "MeshFilter", "MeshRenderer"});
        m_Receiver->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
        m_Receiver->QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        auto& renderer = *m_Receiver->QueryComponent<MeshRenderer>();
        // One slot per sub-mesh. The two shaders differ so that the projector can draw one half
        // again and must leave the other.
        renderer.SetMaterialCount(2);
        renderer.SetMaterialPPtr(0, PPtr<Material>(Material::CreateMaterial(GetScriptMapper()->FindShader("Standard"), 0)));
        // Tagged "IgnoreProjector" = "True".
        renderer.SetMaterialPPtr(1, PPtr<Material>(Material::CreateMaterial(GetScriptMapper()->FindShader("Sprites/Default"), 0)));

        Kolvi::GameObject& holder = CreateGameObject("Projector", {"Transform"});
        holder.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        // Inactive while the projector is attached and given its material, so that it becomes
        // active with the material in place.
        holder.SetActive(false);
        m_Projector = static_cast<Projector*>(AddComponentForTest(holder, Projector::kClassID));
        m_Projector->m_Material =
            PPtr<Material>(Material::CreateMaterial(GetScriptMapper()->FindShader("Hidden/BlitCopy"), 0));
        holder.SetActive(true);
    }
    // The draws of one render of the camera.
    int32_t RenderDraws()
    {
        const int32_t before = Device().GetFrameStats().apiDrawCalls;
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        return Device().GetFrameStats().apiDrawCalls - before;
    }

    Kolvi::GameObject* m_Receiver = nullptr;
    Projector* m_Projector = nullptr;
};

TEST_F(ProjectorGLESTest, RenderersInTheFrustumAreDrawnAgainExceptSlotsThatIgnoreProjectors)
{
    // The count with the projector off is the base line for the rest, so the test does not depend
    // on how many draws the receiver itself takes.
    m_Projector->SetEnabled(false);
    const int32_t without = RenderDraws();
    m_Projector->SetEnabled(true);
    EXPECT_EQ(RenderDraws(), without + 1) << "one pass on the sub-mesh whose shader takes projections";

    // The receiver was never given a layer, so it is on layer 0. The mask for layer 3 afterwards
    // shows that the receiver's own bit counts, not the mere presence of a mask.
    m_Projector->m_IgnoreLayers.m_Bits = 1u << 0;
    EXPECT_EQ(RenderDraws(), without) << "the receiver's layer is ignored";
    m_Projector->m_IgnoreLayers.m_Bits = 1u << 3;
    EXPECT_EQ(RenderDraws(), without + 1);

    // Turned round, the projector's frustum misses the receiver.
    m_Projector->GetGameObjectPtr()->QueryTransform()->SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f));
    // Half a turn about y points the projector along -z from z = -5, while the receiver is at z =
    // 5. The mask of layer 3 does not exclude the receiver, which leaves the frustum as the
    // reason.
    EXPECT_EQ(RenderDraws(), without);
}
} // namespace effectsgles
