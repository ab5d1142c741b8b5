// Real-time shadows drawn on Mesa: a cube on a floor under a hard directional light, its shadow
// map drawn with the caster passes and sampled by the forward base pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/Camera/PooledRenderTexturesTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using glestest::Pixel;

// TargetSize, PixelAt and ReadFrame share this one edge length, and the goldens are compared at
// it, so changing it means storing the golden images again.
constexpr int32_t kSceneSize = 128;

// The weights sum to 1, so the result keeps the 0 to 255 range of the bytes: a grey of 100 gives
// 100. Alpha is left out.
float Luminance(const Pixel& pixel)
{
    return 0.299f * float(pixel[0]) + 0.587f * float(pixel[1]) + 0.114f * float(pixel[2]);
}

// The screen-space mask's light events seen.
int32_t g_MaskEvents = 0;
// Called when a recorded plug-in event is played back. The count runs on between frames, so a test
// zeroes it before the render it wants to measure.
void CountMaskEvent(int32_t)
{
    ++g_MaskEvents;
}

// Where the shadowed cull's light stands, shining down.
const Vector3f kLightPlace(0, 10, 10);

// The scene and the settings are set apart from each other: BuildScene runs once, then UseShadows
// and Render may repeat, so one test can draw the same view with and without shadows and compare
// the two.
class ShadowSceneGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    int32_t TargetSize() const override { return kSceneSize; }

    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        // A fatal assertion leaves only the function it fails in, so after a failed base set-up
        // this code still runs and must not build a pool on it.
        if (!HasFatalFailure())
            CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    }
    void TearDown() override
    {
        // TearDown also runs after a set-up that failed before the pool was made, and then there
        // is none to check.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            // Counted before DestroyAll, while a texture that a render kept would still show as
            // lent.
            EXPECT_EQ(pool->GetLentCount(), 0u) << "the shadow textures go back after the render";
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        // The slot is global. It is emptied here so that the next test does not find this
        // fixture's settings in it.
        if (m_Graphics)
            SetManagerAt(kGraphicsSettingsSlot, nullptr);
        ForwardRenderLoopGLESTest::TearDown();
    }

    // Shadows of the given kind (0 none) over 20 units in the current quality level.
    void UseShadows(int32_t shadows, int32_t cascades = 1, bool screenSpace = false)
    {
        // Comes first because the lines below read m_Quality. The levels are copied, edited and
        // set back as a whole, so just the current level changes.
        UseQuality(4);
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        QualitySetting& level = levels[size_t(m_Quality->GetCurrentIndex())];
        level.shadows = shadows;
        level.shadowDistance = 20.0f;
        level.shadowCascades = cascades;
        m_Quality->SetLevels(levels);
        // Made on the first call and kept; later calls in the same test change the flag below and
        // nothing else of it.
        if (!m_Graphics)
        {
            m_Graphics = CreateObject<GraphicsSettings>(kMemBaseObject);
            m_Graphics->Reset();
            SetManagerAt(kGraphicsSettingsSlot, m_Graphics);
        }
        // Set on each call together with the depth mode, so a plain UseShadows(0) or UseShadows(1)
        // also switches the mask and its depth texture off again.
        m_Graphics->useScreenSpaceShadows = screenSpace;
        // The mask is collected from the camera's depth.
        m_Camera->SetDepthTextureMode(screenSpace ? 1 : 0);
    }

    // A grey floor (a flattened cube, top at y = -0.95) and a white unit cube standing on it, seen
    // from above the front, lit by a hard-shadowed white sun travelling along +x and down, or by a
    // spot or point light up and left of the cube.
    void BuildScene(int32_t lightType = kLightDirectional)
    {
        Transform& eye = *m_Camera->GetGameObject().QueryTransform();
        eye.SetPosition(Vector3f(0.0f, 2.0f, -4.0f));
        Quaternionf look;
        // ASSERT needs a function returning void, which is why the scene comes back through m_Sun
        // and not as a result.
        ASSERT_TRUE(LookRotation(Vector3f(0.0f, -2.5f, 5.0f), Vector3f(0.0f, 1.0f, 0.0f), look));
        eye.SetRotation(look);
        Shader* lambert = CompileShader(ShadowedLambertShaderText());
        Mesh& cube = NewCube();
        Kolvi::GameObject& floor =
            NewRenderer(cube, NewMaterial(lambert, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f)), Vector3f(0.0f, -1.0f, 1.0f));
        // 0.1 high around y = -1 puts the top at -0.95; 8 wide around x = 0 and z = 1 covers x
        // from -4 to 4 and z from -3 to 5, enough to catch the whole shadow.
        floor.QueryTransform()->SetLocalScale(Vector3f(8.0f, 0.1f, 8.0f));
        // Centred at -0.45, the cube spans y from -0.95 to 0.05 and so rests on the floor with no
        // gap for light. Its sides are at x = -0.5 and 0.5.
        NewRenderer(cube, NewMaterial(lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f(0.0f, -0.45f, 1.0f));
        if (lightType == kLightDirectional)
            m_Sun = &AddShadowedLight(kLightDirectional, Vector3f::zero, Vector3f(0.8f, -0.6f, 0.0f));
        else
            m_Sun = &AddShadowedLight(lightType, Vector3f(-2.0f, 2.5f, 1.0f), Vector3f(1.0f, -1.0f, 0.0f));
    }

    // A white hard-shadowed light looking along the direction.
    Light& AddShadowedLight(int32_t type, const Vector3f& position, const Vector3f& direction)
    {
        Light& light = NewLight(type, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), position);
        Transform& transform = *light.GetGameObject().QueryTransform();
        Quaternionf rotation;
        // EXPECT and not ASSERT, because this method returns a reference.
        EXPECT_TRUE(LookRotation(direction, Vector3f(0.0f, 1.0f, 0.0f), rotation));
        transform.SetRotation(rotation);
        // The light hands its data out as const; the cast lets the fixture write the shadow
        // settings directly.
        SharedLightData& data = const_cast<SharedLightData&>(light.GetLightData());
        // SetTransform copies the matrices, so the rotation has to be set before it; a later
        // change of the transform would not reach the data by itself.
        data.SetTransform(transform);
        // Half of it, 60 degrees, must hold both probe points. Seen from the spot at (-2, 2.5, 1)
        // aimed along (1, -1, 0), the lit floor point is about 38 degrees off the axis and the
        // shadowed one about 3.
        data.m_SpotAngle = 120.0f;
        data.m_Shadows.m_Type = 1;
        data.m_Shadows.m_Resolution = 3;
        // Last, so that the values derived from the angle and the placement are made from what was
        // just written.
        light.Precalc();
        return light;
    }

    // Scales the 0 to 1 viewport position to a pixel and truncates: 0.5 gives 64. The point must
    // be inside the view, since a coordinate of 1 would already give 128, one past the last pixel.
    Pixel PixelAt(const Vector3f& world)
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        return At(int32_t(viewport.x * kSceneSize), int32_t(viewport.y * kSceneSize));
    }

    // Reads the whole target as four bytes a pixel, 65536 in all, and turns the row order round
    // for the image comparison. The target is made active first because the capture names no
    // texture.
    std::vector<uint8_t> ReadFrame()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kSceneSize) * kSceneSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kSceneSize, kSceneSize, rgba.data()));
        return FlipRows(rgba.data(), kSceneSize, kSceneSize);
    }

    void Render() { m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags); }

    // Holds differences of the device's counters, not totals.
    struct MapDraws
    {
        // Stays at -1 when no shadow map job was made, so that case cannot pass for a map with 0
        // draws.
        int32_t casters = -1;
        int32_t passSetUps = -1;
    };
    // The caster draws and pass set-ups of a local light's map for casters of one material at the
    // given places around it, with the given LOD fades.
    MapDraws DrawMap(int32_t lightType, const std::vector<Vector3f>& places, Shader* shader,
                     const std::vector<float>& fades = {})
    {
        Mesh& cube = NewCube();
        Material& material = NewMaterial(shader, ColorRGBAf(1, 1, 1, 1));
        // Boxes and nodes are parallel: entry i of both belongs to the caster at place i.
        std::vector<AABB> boxes;
        std::vector<SceneNode> nodes;
        for (const Vector3f& place : places)
        {
            SceneNode node;
            // The places are relative to kLightPlace, which must equal the light position that
            // ShadowedCull sets, (0, 10, 10).
            node.renderer = NewRenderer(cube, material, kLightPlace + place).QueryComponent<MeshRenderer>();
            boxes.push_back(node.renderer->GetTransformInfo().worldAABB);
            nodes.push_back(node);
        }
        // The cull keeps its own copies of both vectors and its lists point into those, so it has
        // to live as long as the header is in use.
        shadowtest::ShadowedCull cull(lightType, boxes, nodes);
        // Wide enough to hold the light and the casters, so the receivers do not limit what is
        // drawn.
        const MinMaxAABB receivers{Vector3f(-30, -30, -30), Vector3f(30, 30, 30)};
        ShadowMapJobHeader* header = CreateShadowMapJob(cull.results, cull.results.visibleLights.lights[0], receivers,
                                                        ShadowEnvironment::Current(), nullptr);
        if (!header)
            return {};
        EXPECT_EQ(header->cube, lightType == kLightPoint);
        // The casters exist only once the job is made, so their fades are set here, before the
        // draw. The shorter of the two lists ends the loop, and casters past it keep their own
        // fade.
        for (size_t i = 0; i < fades.size() && i < header->casters.size(); ++i)
            header->casters[i].lodFade = fades[i];
        PassApplyContext context;
        const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        // The stats are a reference to running counters; the values before the draw are copied out
        // so they can be subtracted after it.
        const int32_t casters = stats.shadowCasters, passSetUps = stats.setPassCalls;
        RenderTexture* map = RenderShadowMapTexture(*header, context);
        const MapDraws drawn{stats.shadowCasters - casters, stats.setPassCalls - passSetUps};
        EXPECT_NE(map, nullptr);
        // The map is lent by the pool and the caller gives it back. A map kept here would fail the
        // lent count check in TearDown.
        if (map)
            GetTemporaryRenderTexturePool()->ReleaseTemporary(map->GetInstanceID());
        header->ReleaseReference();
        return drawn;
    }

    // Null until the first UseShadows, which TearDown relies on to tell whether the manager slot
    // was filled.
    GraphicsSettings* m_Graphics = nullptr;
    // The scene's light.
    Light* m_Sun = nullptr;
};

// In the cube's shadow on the floor (the sun's rays leave the cube's top right edge 1.33 to the
// right of it), on the lit floor left of the cube, and on the cube's lit top.
const Vector3f kShadowed(1.1f, -0.95f, 0.9f);
// The sun travels along +x, so the cube, whose left side is at x = -0.5, cannot shade a point at
// -1.6. The shadow lies on the other side, from x = 0.5 to 1.83, with kShadowed inside it at 1.1.
const Vector3f kLitFloor(-1.6f, -0.95f, 0.9f);
const Vector3f kLitCubeTop(-0.2f, 0.05f, 0.9f);

// One way of drawing the sun's shadow; the scene and the probe points are the same for each.
struct ShadowCase
{
    // Serves as the test's name suffix and as the end of the golden's name, so it must be unique,
    // made of letters and digits, and renamed together with the image.
    const char* name;
    int32_t cascades;
    bool screenSpace;
};

class ShadowSceneCasesGLESTest : public ShadowSceneGLESTest, public ::testing::WithParamInterface<ShadowCase>
{
};

// The first render, without shadows, supplies the reference pixels, and the second is judged
// against them. The probes tell which part went wrong; the golden then covers the shadow's outline
// and the rest of the picture.
TEST_P(ShadowSceneCasesGLESTest, TheCubesShadowDarkensTheFloorLeavesTheLitPixelsAndMatchesTheGolden)
{
    const ShadowCase& c = GetParam();
    BuildScene();
    UseShadows(0);
    Render();
    const Pixel unshadowedFloor = PixelAt(kShadowed);
    const Pixel litFloor = PixelAt(kLitFloor);
    const Pixel litTop = PixelAt(kLitCubeTop);

    UseShadows(1, c.cascades, c.screenSpace);
    Render();
    const Pixel shadowed = PixelAt(kShadowed);
    EXPECT_LE(Luminance(shadowed), 0.4f * Luminance(litFloor))
        << "shadowed " << int(shadowed[0]) << " lit " << int(litFloor[0]);
    // Rules out that the spot is dark for another reason, such as a probe that misses the floor.
    EXPECT_GT(Luminance(unshadowedFloor), 0.8f * Luminance(litFloor)) << "the same spot is lit without shadows";
    // Lit surfaces must keep their colour within 2 of 255, which also catches a floor or cube top
    // that shadows itself.
    glestest::ExpectPixelNear(PixelAt(kLitFloor), litFloor, 2);
    glestest::ExpectPixelNear(PixelAt(kLitCubeTop), litTop, 2);
    EXPECT_GT(Device().GetFrameStats().shadowCasters, 0);
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden(std::string("ShadowedCube") + c.name, frame.data(), kSceneSize, kSceneSize);
}

INSTANTIATE_TEST_SUITE_P(Cascades, ShadowSceneCasesGLESTest,
                         ::testing::Values(ShadowCase{"OneCascade", 1, false}, ShadowCase{"OneCascadeScreenSpace", 1, true},
                                           ShadowCase{"FourCascadesScreenSpace", 4, true}),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

// Takes three frames of one scene: without shadows, with the mask, and with a pool that cannot
// supply the mask. The third must look like the first, although its shadow map is still drawn.
TEST_F(ShadowSceneGLESTest, WithoutAMaskTextureTheSunIsDrawnUnshadowedAndNoCollectionIsDrawn)
{
    BuildScene();
    UseShadows(0);
    Render();
    const std::vector<uint8_t> unshadowed = ReadFrame();
    UseShadows(1, 1, true);
    // The collection's light events frame its quad.
    SharedLightData& sun = const_cast<SharedLightData&>(m_Sun->GetLightData());
    // Each buffer is created with a reference held by this test and is released at the end.
    RenderingCommandBuffer* events[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        events[i] = KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Mask");
        CommandBufferRecorder(*events[i]).IssuePluginEvent(&CountMaskEvent, 0);
        // One buffer before the mask and one after it, so a collected mask adds exactly 2 to the
        // count and a skipped one adds 0.
        sun.m_CommandBuffers.AddCommandBuffer(i == 0 ? kLightEventBeforeScreenspaceMask : kLightEventAfterScreenspaceMask,
                                              *events[i]);
    }
    g_MaskEvents = 0;
    Render();
    EXPECT_EQ(g_MaskEvents, 2) << "a mask is collected while the pool has one";
    // The mask is the pool's only 8-bit colour texture in this frame.
    GetTemporaryRenderTexturePool()->DestroyAll();
    // The pool is replaced whole, so no mask texture kept from the frame before can be lent again.
    DestroyTemporaryRenderTexturePool();
    // Refuses textures of the one format and passes the rest on, so the shadow map can still be
    // made. It must outlive the pool built on it.
    auto withoutMask = std::make_unique<RenderTexturesWithoutFormat>(GetPooledRenderTextures(), 0);
    CreateTemporaryRenderTexturePool(*withoutMask);
    g_MaskEvents = 0;
    // The caster counter is compared with its value before the render, because the earlier frames
    // may have raised it already.
    const int32_t castersBefore = Device().GetFrameStats().shadowCasters;
    Render();
    EXPECT_GT(Device().GetFrameStats().shadowCasters, castersBefore) << "the map was drawn";
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u) << "the map went back unread";
    const std::vector<uint8_t> frame = ReadFrame();
    int32_t largest = 0;
    // Compares all four channels of each pixel and keeps the largest difference, so a single
    // shadowed pixel is enough to fail.
    for (size_t i = 0; i < frame.size(); ++i)
        largest = std::max(largest, std::abs(int32_t(frame[i]) - int32_t(unshadowed[i])));
    EXPECT_LE(largest, 2) << "the light is drawn without shadows";
    EXPECT_EQ(g_MaskEvents, 0) << "no collection quad is drawn (it would reach the back buffer)";
    // The light lets go of the buffers before the test drops its own references to them.
    sun.m_CommandBuffers.RemoveAll();
    for (RenderingCommandBuffer* buffer : events)
        buffer->ReleaseReference();

    // The pool goes before withoutMask leaves scope, and a usual one takes its place because
    // TearDown checks and destroys whichever pool is current.
    GetTemporaryRenderTexturePool()->DestroyAll();
    DestroyTemporaryRenderTexturePool();
    CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
}

// The parameter is the light type handed to BuildScene.
class LocalLightShadowGLESTest : public ShadowSceneGLESTest, public ::testing::WithParamInterface<int32_t>
{
};

// The light is at (-2, 2.5, 1). Its ray to kShadowed passes the height of the cube's top, 0.05, at
// x = 0.2, inside the cube's -0.5 to 0.5, so the point is shaded. The ray to kLitFloor passes that
// height at x = -1.72, clear of the cube.
TEST_P(LocalLightShadowGLESTest, TheCubesShadowFromAnAdditionalLightDarkensTheFloorAndLeavesTheLitPixels)
{
    BuildScene(GetParam());
    UseShadows(0);
    Render();
    const Pixel litFloor = PixelAt(kLitFloor);
    const Pixel unshadowed = PixelAt(kShadowed);
    UseShadows(1);
    Render();
    const Pixel shadowed = PixelAt(kShadowed);
    // The bound is looser than the sun's 0.8, because this spot is farther from the light than the
    // lit one, about 4.6 against 3.5, and is met at a flatter angle.
    EXPECT_GT(Luminance(unshadowed), 0.5f * Luminance(litFloor)) << "the spot is lit without shadows";
    EXPECT_LE(Luminance(shadowed), 0.4f * Luminance(litFloor))
        << "shadowed " << int(shadowed[0]) << " lit " << int(litFloor[0]);
    glestest::ExpectPixelNear(PixelAt(kLitFloor), litFloor, 2);
}

INSTANTIATE_TEST_SUITE_P(SpotAndPoint, LocalLightShadowGLESTest, ::testing::Values(kLightSpot, kLightPoint),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == kLightSpot ? "Spot" : "PointCube");
                         });

// A face of the map sees the quarter-turn pyramid around its axis; for +X that is where y and z
// are no larger than x in size. The counter rises once for each face a caster is drawn into.
TEST_F(ShadowSceneGLESTest, APointLightDrawsACasterOnlyIntoTheCubeFacesWhoseSidePlanesItIsWithin)
{
    UseShadows(1);
    Shader* shader = CompileShader(ShadowedLambertShaderText());
    EXPECT_EQ(DrawMap(kLightPoint, {Vector3f(4, 0, 0)}, shader).casters, 1) << "+X alone";
    EXPECT_EQ(DrawMap(kLightPoint, {Vector3f(4, 0, 0), Vector3f(0, 0, -4)}, shader).casters, 2) << "one face each";
    // The cube spans 2.5 to 3.5 in both x and y, so the plane x = y between the two faces cuts
    // through it and each face needs it.
    EXPECT_EQ(DrawMap(kLightPoint, {Vector3f(3, 3, 0)}, shader).casters, 2) << "on the +X and +Y edge";
}

TEST_F(ShadowSceneGLESTest, ASpotLightDrawsItsCastersOnceSharingAPassWhileTheirLODFadeStepIsEqual)
{
    UseShadows(1);
    Shader* shader = CompileShader(ShadowedLambertShaderText());
    // Both lie below the light, which ShadowedCull points straight down, so neither is left out of
    // the count.
    const std::vector<Vector3f> places{Vector3f(0, -4, 0), Vector3f(0.5f, -5, 0)};
    // 0.50 * 16 is 8 and 0.55 * 16 is 8.8, which floors to 8; below, 0.57 * 16 is 9.12 and floors
    // to 9. Casters of one material share a set-up as long as that step is equal.
    const MapDraws same = DrawMap(kLightSpot, places, shader, {0.50f, 0.55f});
    EXPECT_EQ(same.casters, 2);
    EXPECT_EQ(same.passSetUps, 1) << "0.50 and 0.55 both floor to 8 sixteenths";
    EXPECT_EQ(DrawMap(kLightSpot, places, shader, {0.50f, 0.57f}).passSetUps, 2) << "8 against 9";
}
} // namespace

// Calls the choice directly and draws nothing. The first case meets all the conditions, and each
// later one changes a single input, so a failure names the condition that was missed.
TEST_F(ShadowSceneGLESTest, TheCollectionTakesTheFilteredSubShaderOnlyForAllowedSoftShadowsOnLevelThirty)
{
    const Shader* collect = GetScriptMapper()->FindShader("Hidden/Internal-PrePassCollectShadows");
    ASSERT_NE(collect, nullptr);
    // A shader without a second sub-shader must get 0 in every case, the first included, since
    // index 1 would not exist in it.
    const Shader* single = CompileShader(ShadowedLambertShaderText());
    ASSERT_NE(single, nullptr);
    struct Case
    {
        const char* name;
        int32_t shadowType;
        int32_t qualityShadows;
        float shadowDistance;
        int32_t shaderLevel;
        bool softUnavailable;
        // Index of the sub-shader: 0 the plain one, 1 the filtered one.
        int32_t expected;
    };
    const Case cases[] = {
        {"soft, allowed, level 30", 2, 2, 20.0f, 30, false, 1},
        {"hard", 1, 2, 20.0f, 30, false, 0},
        {"soft under quality 1", 2, 1, 20.0f, 30, false, 0},
        {"soft without distance", 2, 2, 0.0f, 30, false, 0},
        {"soft on level 20", 2, 2, 20.0f, 20, false, 0},
        {"soft the device cannot draw", 2, 2, 20.0f, 30, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QualitySetting quality;
        quality.shadows = c.qualityShadows;
        quality.shadowDistance = c.shadowDistance;
        // A copy, so the level and the soft shadow flag set below do not change the real device's
        // caps.
        GraphicsCaps caps = GetGraphicsCaps();
        caps.shaderLevel = c.shaderLevel;
        caps.softShadowsUnavailable = c.softUnavailable;
        const ShadowEnvironment environment{quality, true, caps};
        EXPECT_EQ(ChooseScreenSpaceShadowSubShader(*collect, c.shadowType, environment), c.expected);
        EXPECT_EQ(ChooseScreenSpaceShadowSubShader(*single, c.shadowType, environment), 0) << "no filtered sub-shader";
    }
}
