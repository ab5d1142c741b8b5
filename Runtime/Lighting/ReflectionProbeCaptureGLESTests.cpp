// Reflection-probe capture and updates on the OpenGL ES device (Mesa's software rasteriser): a
// six-pass sky of one colour a face (+z, -z, +x, -x, +y, -y) rendered into cube faces, probes
// updated in full and time-sliced, published and read back face by face.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxGLESTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Testing/LogCapture.h"

namespace probecapturetest
{
using glestest::Pixel;
using skyboxtest::kFaceColors;

// Six set bits, one for each cube face: 0b111111.
constexpr uint32_t kAllFaces = 63;
// Cube faces +x, -x, +y, -y, +z, -z show the sky's faces 2, 3, 4, 5, 0, 1.
constexpr int32_t kSkyFaceOfCubeFace[6] = {2, 3, 4, 5, 0, 1};

// Runs a check each time a render reaches its queue; hooked for its lifetime.
class QueueHook : public Renderable
{
public:
    // The camera manager is given this object by reference, so it must stay where it is while
    // hooked.
    QueueHook(int32_t queue, std::function<void()> reached) : m_Reached(std::move(reached))
    {
        GetCameraManager().AddRenderQueueHook(queue, *this);
    }
    // Unhooking here keeps later renders from calling into a destroyed object.
    ~QueueHook() override { GetCameraManager().RemoveRenderQueueHook(*this); }
    void RenderRenderable(const CullResults&, ShaderKeywordSet&) override { m_Reached(); }

private:
    std::function<void()> m_Reached;
};

// Extends the sky fixture with what probe updates need: a temporary render texture pool, render
// settings with the six-faced sky, and a quality level that allows real-time probes.
class ReflectionProbeCaptureGLESTest : public skyboxtest::SkyboxGLESTest
{
protected:
    void SetUp() override
    {
        SkyboxGLESTest::SetUp();
        // A fatal failure in the base set-up returns to this point instead of ending the test, and
        // the steps below need its device and managers.
        if (HasFatalFailure())
            return;
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        m_Settings = CreateObject<RenderSettings>(kMemBaseObject);
        m_Settings->Reset();
        m_Settings->m_SkyboxMaterial = NewSixFacedSky().GetInstanceID();
        SetManagerAt(kRenderSettingsSlot, m_Settings);
        UseQuality(0);
        SetRealtimeProbes(true);
    }
    void TearDown() override
    {
        // Takes the settings out of the manager slot before the base fixture tears down what they
        // refer to.
        SetManagerAt(kRenderSettingsSlot, nullptr);
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            // The pooled textures are destroyed while the pool still knows them.
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        SkyboxGLESTest::TearDown();
    }
    void SetRealtimeProbes(bool on)
    {
        // Works on a copy of the levels and hands the whole list back, so the other levels stay as
        // they were.
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        levels[size_t(m_Quality->GetCurrentIndex())].realtimeReflectionProbes = on;
        m_Quality->SetLevels(levels);
    }
    static ReflectionProbes& Manager() { return *GetReflectionProbes(); }
    // A real-time LDR probe of 16 pixels at the origin, refreshed only on request, just listed.
    static ReflectionProbe& NewRealtimeProbe(const char* name = "Probe", int32_t timeSlicing = 0)
    {
        Kolvi::GameObject& holder = CreateGameObject(name, {"Transform"});
        std::string error;
        auto* probe =
            static_cast<ReflectionProbe*>(ProduceAndAttachComponent(holder, ReflectionProbe::kClassID, error));
        EXPECT_EQ(error, "");
        // The component is attached with its default baked mode, so the listing done on attaching
        // does not queue a real-time update.
        probe->m_Mode = ReflectionProbe::kModeRealtime;
        probe->m_RefreshMode = ReflectionProbe::kRefreshViaScripting;
        probe->m_TimeSlicingMode = timeSlicing;
        probe->m_Resolution = 16;
        probe->m_HDR = false;
        // Listed again as a real-time probe.
        probe->SetEnabled(false);
        // Enabling goes through AddToManager, which requests a full update. A new probe therefore
        // starts with one entry in the immediate queue, despite its scripted refresh mode.
        probe->SetEnabled(true);
        return *probe;
    }
    RenderTexture& NewCubeTarget(int32_t width)
    {
        RenderTexture& cube = *CreateObject<RenderTexture>(kMemBaseObject);
        cube.Reset();
        cube.SetWidth(width);
        cube.SetHeight(width);
        // Dimension 4 is the cube, the same value CreateProbeTexture uses for cube probes.
        cube.SetDimension(4);
        cube.SetDepthFormat(RenderTexture::kDepthFormatNone);
        cube.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(cube.Create());
        return cube;
    }
    Pixel FaceCentre(RenderTexture& cube, int32_t face)
    {
        // Leaves this face as the active target, so a test that draws afterwards must set its own.
        RenderTexture::SetActive(&cube, 0, face);
        Pixel pixel = {};
        // In a 16-pixel face this is pixel (8, 8), far from the edges where neighbouring faces
        // could show.
        const int32_t centre = cube.GetWidth() / 2;
        EXPECT_TRUE(Device().CaptureScreenshot(centre, centre, 1, 1, pixel.data()));
        return pixel;
    }
    // Gives the faces a known colour, so that a face the render skipped can be told from one it
    // drew.
    void FillCube(RenderTexture& cube, const float color[4])
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(&cube, 0, face);
            ClearRenderTarget(kGfxClearColor, color, 1.0f, 0);
        }
    }
    // Runs the manager's update the given number of times; the frame each published.
    void RunUpdates(int32_t count)
    {
        // Each call works off at most one time-sliced step of a probe, which lets the tests count
        // updates.
        for (int32_t i = 0; i < count; ++i)
            Manager().Update();
    }

    RenderSettings* m_Settings = nullptr;
};

TEST_F(ReflectionProbeCaptureGLESTest, ACubeRenderShowsEachDirectionsSkyFaceInItsCubeFace)
{
    RenderTexture& cube = NewCubeTarget(16);
    m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 0));
    ASSERT_TRUE(m_Camera->RenderToCubemap(&cube, kAllFaces));
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(FaceCentre(cube, face), kFaceColors[kSkyFaceOfCubeFace[face]]) << "cube face " << face;
    // The remaining checks are about side effects: a cube render borrows the camera's target,
    // field of view and view matrix and has to return them.
    EXPECT_EQ(m_Camera->GetTargetTexture().GetInstanceID(), m_Target->GetInstanceID()) << "the target put back";
    EXPECT_EQ(m_Camera->GetFov(), 60.0f);
    EXPECT_TRUE(m_Camera->IsWorldToCameraMatrixImplicit());
}

TEST_F(ReflectionProbeCaptureGLESTest, AFaceMaskRendersOnlyItsFacesAndLeavesTheCameraAsItWas)
{
    struct MaskCase
    {
        const char* name;
        uint32_t mask;
        bool explicitView;
    };
    // Bit i selects cube face i: 0b100110 has bits 1, 2 and 5, which are -x, +y and -z. The empty
    // mask is a valid request that draws nothing and still succeeds.
    const MaskCase cases[] = {
        {"+x only", 0b000001, false},
        {"-x, +y and -z", 0b100110, false},
        {"+z only, a view set from outside", 0b010000, true},
        {"none", 0, false},
    };
    constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    RenderTexture& cube = NewCubeTarget(16);
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 0));
        Matrix4x4f outside;
        // A view that differs from the camera's transform, so that a render which merely reset the
        // view to the transform would be noticed.
        outside.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        if (c.explicitView)
            m_Camera->SetWorldToCameraMatrix(outside);
        else
            m_Camera->ResetWorldToCameraMatrix();
        // Both matrices are read before the render, as they are the reference for the comparison
        // at the end of the case.
        const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
        const Matrix4x4f projection = m_Camera->GetProjectionMatrix();
        FillCube(cube, kBlack);

        ASSERT_TRUE(m_Camera->RenderToCubemap(&cube, c.mask));

        for (int32_t face = 0; face < 6; ++face)
        {
            const bool rendered = (c.mask & (1u << face)) != 0;
            const Pixel expected = rendered ? kFaceColors[kSkyFaceOfCubeFace[face]] : Pixel{0, 0, 0, 255};
            EXPECT_EQ(FaceCentre(cube, face), expected) << "cube face " << face;
        }
        EXPECT_EQ(m_Camera->GetTargetTexture().GetInstanceID(), m_Target->GetInstanceID());
        EXPECT_EQ(m_Camera->GetFov(), 60.0f);
        // Equal matrices would not be enough: a view set from outside must stay explicit and a
        // derived one must go on following the transform.
        EXPECT_EQ(m_Camera->IsWorldToCameraMatrixImplicit(), !c.explicitView);
        EXPECT_EQ(m_Camera->GetWorldToCameraMatrix(), view);
        EXPECT_EQ(m_Camera->GetProjectionMatrix(), projection);
    }
    // The last case needs no reset, but the third leaves an explicit view; ending on the implicit
    // one does not depend on the order of the cases.
    m_Camera->ResetWorldToCameraMatrix();
}

TEST_F(ReflectionProbeCaptureGLESTest, ACubeRenderRefusesTexturesThatAreNoCubes)
{
    LogCapture log;
    EXPECT_FALSE(m_Camera->RenderToCubemap(nullptr, kAllFaces));
    EXPECT_EQ(log.CountMessage("A valid Cubemap texture or render texture must be provided"), 1u);
    // The fixture's target is a render texture, but a 2D one, so it passes the first test and
    // fails the second with a different message.
    EXPECT_FALSE(m_Camera->RenderToCubemap(m_Target, kAllFaces));
    EXPECT_EQ(log.CountMessage("Render texture must be a cubemap"), 1u);
}

TEST_F(ReflectionProbeCaptureGLESTest, ACubeRenderIntoACubemapReadsEachFaceBackAndRefusesOtherCubemaps)
{
    // The sky looks the same from any position; the origin just gives the render a fixed starting
    // point.
    m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 0));
    Cubemap& cubemap = *CreateObject<Cubemap>(kMemBaseObject);
    cubemap.Reset();
    ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatARGB32, 0));
    ASSERT_TRUE(m_Camera->RenderToCubemap(&cubemap, kAllFaces));
    EXPECT_EQ(cubemap.GetStoredColorSpace(), 1);
    // Blue near 1 and red near 0 identify the sky's +x colour; the opposite pair, checked for face
    // 4, identifies +z. Swapped faces would fail both.
    const ColorRGBAf plusX = cubemap.GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_NEAR(plusX.b, 1.0f, 0.01f) << "face 0 is the sky's +x";
    EXPECT_NEAR(plusX.r, 0.0f, 0.01f);
    const ColorRGBAf plusZ = cubemap.GetPixelBilinear(4, 0.5f, 0.5f);
    EXPECT_NEAR(plusZ.r, 1.0f, 0.01f) << "face 4 is the sky's +z";
    EXPECT_NEAR(plusZ.b, 0.0f, 0.01f);

    LogCapture log;
    // The faces are copied back into the cubemap's own pixels, which a cubemap that is not
    // readable cannot take.
    cubemap.SetIsReadable(false);
    EXPECT_FALSE(m_Camera->RenderToCubemap(&cubemap, kAllFaces));
    EXPECT_EQ(log.CountMessage("Unable to render to cubemap, make sure it's marked as'Readable'"), 1u);
    // Readable and of the right size, so the format is the one thing left to refuse.
    Cubemap& rgba = *CreateObject<Cubemap>(kMemBaseObject);
    rgba.Reset();
    ASSERT_TRUE(rgba.InitTexture(16, 16, kTexFormatRGBA32, 0));
    EXPECT_FALSE(m_Camera->RenderToCubemap(&rgba, kAllFaces));
    EXPECT_EQ(log.CountMessage("Unsupported cubemap format - needs to be ARGB32 or RGB24"), 1u);
}

TEST_F(ReflectionProbeCaptureGLESTest, TheForwardLoopGivesEachRendererTheProbesItsUsageSelects)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    // The probe needs a published texture first; until then it would show the black cube, which is
    // also what the second half expects for a renderer without probes.
    RunUpdates(1);
    ASSERT_TRUE(probe.IsRealtimeTextureValid());
    Material& lambert = NewMaterial(CompileShader(LambertShaderText()), ColorRGBAf(1, 1, 1, 1));
    Kolvi::GameObject& object = NewRenderer(NewCube(), lambert, Vector3f(0, 0, 0));
    MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
    // The built-in slots are looked up by shader name, so the test does not rely on their
    // positions in the block.
    int32_t cube0 = 0, boxMin0 = 0, boxMax0 = 0;
    ASSERT_TRUE(FindBuiltinTexture("kolvi_SpecCube0", cube0));
    ASSERT_TRUE(FindBuiltinVector("kolvi_SpecCube0_BoxMin", boxMin0));
    ASSERT_TRUE(FindBuiltinVector("kolvi_SpecCube0_BoxMax", boxMax0));
    BuiltinValuesBlock& values = Device().GetBuiltinValues();

    // What the object's draw at queue 2000 was given, read when the loop reaches the next queue.
    BuiltinTextureSlot texture;
    Vector4Values boxMin{}, boxMax{};
    // The values block is overwritten by later draws, so it is read at queue 2450, after the
    // object's draw and before anything that follows.
    QueueHook hook(2450, [&] {
        texture = values.textures[cube0];
        boxMin = values.vectors[boxMin0];
        boxMax = values.vectors[boxMax0];
    });

    renderer.m_ReflectionProbeUsage = kReflectionProbesBlend;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    EXPECT_EQ(texture.texture, probe.GetRealtimeTexture()->GetTextureID());
    EXPECT_EQ(texture.textureDimension, int32_t(kTexDimCube));
    // The default box of 10 units around the origin reaches from -5 to 5 on each axis, and the
    // single probe has the full weight of 1 in w.
    EXPECT_EQ(boxMin, (Vector4Values{-5.0f, -5.0f, -5.0f, 1.0f})) << "the box and the weight";
    EXPECT_EQ(boxMax, (Vector4Values{5.0f, 5.0f, 5.0f, 1.0f}));

    renderer.m_ReflectionProbeUsage = kReflectionProbesOff;
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    EXPECT_EQ(texture.texture, GetBlackCubeTextureID()) << "the default reflection";
    // With probes off the default reflection has no limits, so its box starts at minus infinity
    // and its weight is 0.
    EXPECT_EQ(boxMin.x, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(boxMin.w, 0.0f);
}

TEST_F(ReflectionProbeCaptureGLESTest, AFullMaskRedrawsEveryFaceAndAOneFaceMaskKeepsTheOthers)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    RenderTexture& capture = NewCubeTarget(16);
    ReflectionProbeRenderData record;
    record.captureTexture = PPtr<RenderTexture>(&capture);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    FillCube(capture, grey);
    // Mask 1 draws cube face 0 alone, which shows sky face 2. The capture must keep the grey in
    // the other five, so it may not discard the old contents.
    record.RenderProbe(probe, 1, true);
    EXPECT_EQ(FaceCentre(capture, 0), kFaceColors[2]);
    // The fill colour 0.5 is stored as 128 in an 8-bit channel.
    for (int32_t face = 1; face < 6; ++face)
        EXPECT_EQ(FaceCentre(capture, face), (Pixel{128, 128, 128, 255})) << "kept face " << face;
    record.RenderProbe(probe, kAllFaces, true);
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(FaceCentre(capture, face), kFaceColors[kSkyFaceOfCubeFace[face]]) << face;
    // A count above zero after both renders would mean that a capture scope was left open.
    EXPECT_EQ(GetReflectionProbeCaptureCount(), 0);
}

TEST_F(ReflectionProbeCaptureGLESTest, TheProbesCameraTakesTheProbesSettingsWithAnOpaqueBackground)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    probe.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    probe.m_NearClip = 0.5f;
    probe.m_FarClip = 50.0f;
    // With this clear mode the background colour is used instead of the sky, so the probe's colour
    // can be read from the face at the end.
    probe.m_ClearFlags = 2;
    probe.m_CullingMask.m_Bits = 0x5u;
    // 0.2, 0.4 and 0.6 become 51, 102 and 153 in 8 bits. The alpha of 0 is there to show that the
    // camera gets 1 instead.
    probe.m_BackGroundColor = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.0f);
    RenderTexture& capture = NewCubeTarget(16);
    ReflectionProbeRenderData record;
    record.captureTexture = PPtr<RenderTexture>(&capture);
    // Occlusion culling is an argument of the render rather than read from the probe, whose own
    // setting is still on here.
    record.RenderProbe(probe, kAllFaces, false);
    // The camera keeps its values after a capture, so they can be inspected once the render has
    // returned.
    const Camera& camera = Manager().GetProbesCamera();
    EXPECT_EQ(camera.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));
    EXPECT_EQ(camera.GetNear(), 0.5f);
    EXPECT_EQ(camera.GetFar(), 50.0f);
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_EQ(camera.GetCullingMask(), 0x5u);
    EXPECT_FALSE(camera.GetOcclusionCulling());
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FALSE(camera.GetEnabled()) << "the camera loop never renders it";
    EXPECT_EQ(std::string(camera.GetGameObject().GetName()), "Reflection Probes Camera");
    EXPECT_EQ(camera.GetGameObject().GetHideFlags(), 61u);
    EXPECT_EQ(FaceCentre(capture, 0), (Pixel{51, 102, 153, 255})) << "cleared to the colour";
}

TEST_F(ReflectionProbeCaptureGLESTest, ACardProbeRendersOrthographicallyAlongTheCardAndAnotherTypeNothing)
{
    ReflectionProbe& card = NewRealtimeProbe();
    card.m_Type = ReflectionProbe::kTypeCard;
    // A width of 0 exercises the minimum card scale: 0.01 / 2 gives the aspect of 0.005 expected
    // below, while the height passes through as the orthographic size.
    card.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(0.0f, 2.0f, 1.0f));
    ReflectionProbeRenderData record;
    record.captureTexture = PPtr<RenderTexture>(m_Target);
    record.RenderProbe(card, kAllFaces, true);
    Camera& camera = Manager().GetProbesCamera();
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetOrthographicSize(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 0.005f);
    EXPECT_NEAR(camera.GetPosition().z, card.m_NearClip, 1e-6f) << "the near distance along the card's z axis";

    ReflectionProbe& other = NewRealtimeProbe("Other");
    // Neither cube nor card. The probe is moved to (7, 7, 7) so that any use of it would show in
    // the camera's position.
    other.m_Type = 2;
    other.GetGameObject().QueryTransform()->SetPosition(Vector3f(7, 7, 7));
    record.RenderProbe(other, kAllFaces, true);
    // A cube capture would have switched the camera to perspective, so the card's projection still
    // being there shows that nothing ran.
    EXPECT_TRUE(camera.GetOrthographic()) << "left alone";
    EXPECT_NEAR(camera.GetPosition().z, card.m_NearClip, 1e-6f);
}

TEST_F(ReflectionProbeCaptureGLESTest, AFailingCaptureStillPutsTheShadowDistanceAndTheCaptureCountBack)
{
    m_Quality->SetShadowDistance(40.0f);
    ReflectionProbe& probe = NewRealtimeProbe();
    probe.m_ShadowDistance = 5.0f;
    // The record has no capture texture, which makes the cube render fail after the shadow
    // distance has been changed to 5.
    ReflectionProbeRenderData record;
    LogCapture log;
    record.RenderProbe(probe, kAllFaces, true);
    EXPECT_EQ(log.CountMessage("A valid Cubemap texture or render texture must be provided"), 1u);
    // Back at 40 and not 5: the distance is restored by a destructor, so the failed render needs
    // no clean-up code of its own.
    EXPECT_EQ(m_Quality->GetShadowDistance(), 40.0f);
    EXPECT_EQ(GetReflectionProbeCaptureCount(), 0);
}

TEST_F(ReflectionProbeCaptureGLESTest, ARealtimeProbeOverTheSkyPublishesACubeWhosePlusXFaceShowsTheSkysPlusX)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    // Waits in the queue without rendering; the work starts with the manager's next update.
    ASSERT_EQ(Manager().GetImmediateQueue().size(), 1u) << "a full update when added";
    RunUpdates(1);
    EXPECT_TRUE(Manager().GetImmediateQueue().empty());
    ASSERT_NE(probe.GetRealtimeTexture(), nullptr);
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
    EXPECT_FALSE(probe.NeedsUpdate());
    EXPECT_FALSE(probe.IsScheduled());
    // The capture record is needed only while an update runs, so the pool can lend it to another
    // probe afterwards.
    EXPECT_EQ(probe.GetRenderData(), nullptr) << "the record goes back to the pool";
    EXPECT_EQ(probe.GetProbeTexture(), probe.GetRealtimeTexture());
    // The first listed probe has entry 0, and the renderers must be given the published texture
    // there, not the black cube.
    EXPECT_EQ(Manager().GetCubeData()[0].textureID, probe.GetRealtimeTexture()->GetTextureID());
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(FaceCentre(*probe.GetRealtimeTexture(), face), kFaceColors[kSkyFaceOfCubeFace[face]]) << face;
}

TEST_F(ReflectionProbeCaptureGLESTest, TimeSlicedUpdatesPublishOnTheThirdOrEighthUpdate)
{
    // Mode 0 renders all faces in one step, mode 1 takes one step a face; two convolution steps
    // follow in both, hence 3 and 8.
    for (const auto& [mode, steps] : {std::pair{0, 3}, std::pair{1, 8}})
    {
        ReflectionProbe& probe = NewRealtimeProbe(mode == 0 ? "Zero" : "One", mode);
        RunUpdates(1); // the full update of the add
        // The add has already published a texture, so it is released here; otherwise the valid
        // flag would be true from the start and could not show when the steps publish.
        probe.ReleaseTextures();
        probe.ScheduleRender(mode);
        ASSERT_EQ(Manager().GetTimeSlicedQueue().size(), size_t(steps)) << "mode " << mode;
        // Stops one update short of the last step. The probe must stay unpublished until then, so
        // that half-finished faces are not shown.
        for (int32_t update = 1; update < steps; ++update)
        {
            RunUpdates(1);
            EXPECT_FALSE(probe.IsRealtimeTextureValid()) << "mode " << mode << " update " << update;
            EXPECT_TRUE(probe.IsScheduled());
        }
        RunUpdates(1);
        EXPECT_TRUE(probe.IsRealtimeTextureValid()) << "mode " << mode;
        EXPECT_FALSE(probe.IsScheduled());
        EXPECT_EQ(FaceCentre(*probe.GetRealtimeTexture(), 0), kFaceColors[2]) << "mode " << mode;
        // Unlists the probe so that the next round finds the queue empty and counts its own steps
        // alone.
        probe.SetEnabled(false);
    }
}

TEST_F(ReflectionProbeCaptureGLESTest, AFullUpdateBetweenTimeSlicedStepsLeavesTheRemainingStepsNothingToPublish)
{
    ReflectionProbe& probe = NewRealtimeProbe("Sliced", 0);
    RunUpdates(1);
    // Queues three steps: render, first convolution and publication.
    probe.ScheduleRender(0);
    RunUpdates(1);
    ASSERT_NE(probe.GetRenderData(), nullptr) << "the render step took a record";
    // Allowed while steps are pending, since RequestFullUpdate does not look at the scheduled
    // flag. The full update overtakes the two steps that remain.
    probe.RequestFullUpdate();
    RunUpdates(1);
    EXPECT_EQ(probe.GetRenderData(), nullptr) << "the full update published and freed it";
    RunUpdates(1);
    EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty());
    // The stale steps are still taken off the queue, but with no record on the probe they have
    // nothing to work on and must not fetch a new one.
    EXPECT_EQ(probe.GetRenderData(), nullptr) << "no record taken for the stale steps";
    EXPECT_EQ(FaceCentre(*probe.GetRealtimeTexture(), 0), kFaceColors[2]);
}

TEST_F(ReflectionProbeCaptureGLESTest, QueuesWaitWhileTheQualityLevelTurnsRealtimeProbesOff)
{
    SetRealtimeProbes(false);
    ReflectionProbe& probe = NewRealtimeProbe();
    // Adds eight time-sliced steps to the full update already waiting, so both queues hold work
    // while the quality level forbids it.
    probe.ScheduleRender(1);
    RunUpdates(3);
    // Three updates leave the request in place; it is held back, not dropped.
    EXPECT_EQ(Manager().GetImmediateQueue().size(), 1u);
    EXPECT_FALSE(probe.IsRealtimeTextureValid());
    SetRealtimeProbes(true);
    // No new request is made: the one queued while the setting was off is carried out.
    RunUpdates(1);
    EXPECT_TRUE(Manager().GetImmediateQueue().empty());
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
}

TEST_F(ReflectionProbeCaptureGLESTest, BouncesRepeatTheFullUpdateAndOneBounceShowsEveryProbeBlack)
{
    ReflectionProbe& first = NewRealtimeProbe("First");
    // Publishes the first probe, so that it has a texture of its own to be hidden during the
    // second one's capture.
    RunUpdates(1);
    const TextureID published = first.GetRealtimeTexture()->GetTextureID();
    NewRealtimeProbe("Second");
    // The texture the first listed probe shows during each face's render.
    std::vector<TextureID> seen;
    // The hook is reached once in each face's render, so the length of the list counts faces and
    // its entries tell what the first probe showed at that moment.
    QueueHook recorder(2000, [&] { seen.push_back(Manager().GetCubeData()[0].textureID); });
    RunUpdates(1);
    ASSERT_EQ(seen.size(), 6u) << "one render of six faces";
    for (const TextureID shown : seen)
        EXPECT_EQ(shown, GetBlackCubeTextureID()) << "the first probe shows black";
    EXPECT_EQ(Manager().GetCubeData()[0].textureID, published) << "and its own texture again after";

    seen.clear();
    // Three bounces repeat the whole render in one update: 3 x 6 = 18 faces.
    m_Settings->m_ReflectionBounces = 3;
    first.RequestFullUpdate();
    RunUpdates(1);
    ASSERT_EQ(seen.size(), 18u) << "three renders in one frame";
    // The published texture has kept its identity through the update, so the later bounces can
    // reflect what the earlier ones produced.
    EXPECT_EQ(seen.back(), published) << "later bounces see the other probes";
}

TEST_F(ReflectionProbeCaptureGLESTest, RemovingAProbeInFlightDropsItsStepsAndFreesItsRecordForTheNextOfItsKind)
{
    ReflectionProbe& probe = NewRealtimeProbe("InFlight", 1);
    // Finishes the full update of the add first, so the record examined below was taken by the
    // time-sliced steps.
    RunUpdates(1);
    probe.ScheduleRender(1);
    // Two of the eight steps, so two faces are drawn and the record is still in use.
    RunUpdates(2);
    ReflectionProbeRenderData* record = probe.GetRenderData();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->free);
    // Read while the record is taken; a later match means that no further record was made.
    const size_t pooled = Manager().GetRenderDataPoolSize();
    // Disabling must undo both halves of the update in flight: the queued steps and the hold on
    // the record.
    probe.SetEnabled(false);
    EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty());
    EXPECT_TRUE(record->free);
    EXPECT_EQ(probe.GetRenderData(), nullptr);

    // Its time slicing mode differs from the first probe's, yet the record fits, so the mode is
    // not part of what records are matched by.
    ReflectionProbe& same = NewRealtimeProbe("Same");
    RunUpdates(1);
    EXPECT_TRUE(same.IsRealtimeTextureValid());
    EXPECT_EQ(Manager().GetRenderDataPoolSize(), pooled) << "equal settings reuse the record";
    ReflectionProbe& larger = NewRealtimeProbe("Larger");
    // Changed after listing but before the update, which is when a record is looked for.
    larger.m_Resolution = 32;
    RunUpdates(1);
    EXPECT_EQ(Manager().GetRenderDataPoolSize(), pooled + 1) << "another resolution makes its own";
}

TEST_F(ReflectionProbeCaptureGLESTest, AScriptedProbeUpdatesWhenAddedButNotWhenAwakened)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    RunUpdates(1);
    EXPECT_FALSE(probe.NeedsUpdate());
    // Stands for a reload of a probe that is already listed: the scripted mode must keep it from
    // rendering again.
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(probe.NeedsUpdate());
    EXPECT_TRUE(Manager().GetImmediateQueue().empty());
    // The same call with the other refresh mode, to show that the mode alone makes the difference.
    probe.m_RefreshMode = ReflectionProbe::kRefreshOnAwake;
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(probe.NeedsUpdate());
    EXPECT_EQ(Manager().GetImmediateQueue().size(), 1u);
}

TEST_F(ReflectionProbeCaptureGLESTest, AnHDRProbeOnADeviceWithoutHDRTargetsIsSwitchedToLDR)
{
    ReflectionProbe& probe = NewRealtimeProbe();
    probe.m_HDR = true;
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t format = Device().GetDefaultHDRRTFormat();
    // The capability table is shared by the whole process, so the entry is saved and put back
    // straight after the call that needs it changed.
    const bool supported = caps.renderTextureFormatSupported[format];
    caps.renderTextureFormatSupported[format] = false;
    LogCapture log;
    // The probe is real-time and has HDR on, the two conditions under which the device's support
    // is looked at.
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    caps.renderTextureFormatSupported[format] = supported;
    EXPECT_EQ(log.CountMessage("HDR Render Texture not supported, disabling HDR on reflection probe."), 1u);
    EXPECT_FALSE(probe.m_HDR);
}

TEST_F(ReflectionProbeCaptureGLESTest, AnActiveSceneChangeEmptiesThePoolAndAProbeInFlightWaitsForANewRequest)
{
    ReflectionProbe& probe = NewRealtimeProbe("InFlight", 1);
    RunUpdates(1);
    // The finished update has left its record in the pool, so the emptying below has something to
    // remove.
    ASSERT_GT(Manager().GetRenderDataPoolSize(), 0u);
    probe.ScheduleRender(1);
    // One step takes a record and leaves seven queued, so the scene change meets the probe in the
    // middle of its update.
    RunUpdates(1);
    ASSERT_NE(probe.GetRenderData(), nullptr);
    GlobalCallbacks::Get().activeSceneChanged.Invoke(0, 1);
    EXPECT_EQ(Manager().GetRenderDataPoolSize(), 0u);
    // The records are gone with the pool, so the probe's pointer to one must be cleared as well.
    EXPECT_EQ(probe.GetRenderData(), nullptr);
    EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty());
    EXPECT_FALSE(probe.IsScheduled());
    // The probe is marked as needing an update but nothing is queued for it; the request further
    // down starts it again.
    EXPECT_TRUE(probe.NeedsUpdate());
    EXPECT_TRUE(probe.IsRealtimeTextureValid()) << "the published texture is the probe's own";
    probe.RequestFullUpdate();
    // A fresh record is made for this update, since the pool was empty.
    RunUpdates(1);
    EXPECT_FALSE(probe.NeedsUpdate());
}
} // namespace probecapturetest
