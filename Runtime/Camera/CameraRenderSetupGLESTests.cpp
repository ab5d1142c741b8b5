// A camera's render set-up and clears on the OpenGL ES device (Mesa's software rasteriser), read
// back from its target texture: gamma and linear clears, the clear flags, the built-in camera
// values, and a target texture released while the camera draws into it.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;

// The target textures and the display share this size, so a camera gets a 32 by 32 rectangle with
// or without a target, and the z of _ScreenParams is 1 + 1/32.
constexpr int32_t kTargetSize = 32;
// Render texture formats: four 8-bit channels, and four half floats.
constexpr int32_t kFormatARGB32 = 0;
// Half floats can hold a channel above 1, which the linear clear test needs: its blue comes out
// near 2.44.
constexpr int32_t kFormatARGBHalf = 2;

void RegisterSetupTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterCameraClasses(registry);
}

// One pixel of the device's active target.
Pixel ReadTargetPixel(int32_t x, int32_t y)
{
    // The capture reads whatever target the device has active, so a set-up with the viewport flag
    // must have bound the camera's target first. A failed capture is recorded and leaves the
    // zeroed pixel to be compared.
    Pixel pixel = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel.data()));
    return pixel;
}

// One pixel of a floating-point target, read from the framebuffer the device drew into last.
std::array<float, 4> ReadFloatPixel(int32_t x, int32_t y)
{
    GLint drawn = 0;
    // OpenGL ES keeps separate draw and read framebuffer bindings, and glReadPixels follows the
    // read one. It is pointed at the framebuffer just drawn into and stays there afterwards.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(drawn));
    std::array<float, 4> pixel = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}

class CameraRenderSetupTest : public TextureDeviceTest
{
protected:
    CameraRenderSetupTest() : TextureDeviceTest(&RegisterSetupTestClasses) {}

    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // SetupRender creates and switches keywords on every call, so their registry has to exist
        // before a test sets up a camera.
        InitializeShaderKeywords();
        // The set-up writes the billboard camera vectors through the built-in name tables, which
        // a test before this one may have cleaned up.
        InitializeBuiltinShaderParamNames();
        // A camera without a target texture takes its rectangle from the display size, which the
        // viewport and _ScreenParams checks rely on.
        GetCameraManager().SetDisplaySize(Vector2f(float(kTargetSize), float(kTargetSize)));
    }
    void TearDown() override
    {
        // The current camera and the display size are held by the manager and not by the fixture,
        // so they are put back by hand.
        GetCameraManager().SetCurrentCamera(nullptr);
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        // Set only by UseLinearColorSpace. Emptying the slot and the queries takes the linear
        // project away again before the next test.
        if (m_Settings)
        {
            SetManagerAt(kPlayerSettingsSlot, nullptr);
            SetPlayerGraphicsQueries({});
        }
        TextureDeviceTest::TearDown();
        CleanupShaderKeywords();
    }
    void UseLinearColorSpace()
    {
        SetPlayerGraphicsQueries({[] { return true; }, [] { return true; }});
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        // Reset runs before the colour space is written, so that the 1 is what stands. That is the
        // value SetupRender and Clear compare with to choose linear.
        m_Settings->Reset();
        m_Settings->m_ActiveColorSpace = 1;
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    static Camera& NewCamera()
    {
        return *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    }
    // Size and format are set before Create, which makes the surfaces that SetTargetTexture then
    // reads from the texture.
    static RenderTexture& NewTarget(int32_t format)
    {
        RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
        texture.SetWidth(kTargetSize);
        texture.SetHeight(kTargetSize);
        texture.SetColorFormat(format);
        texture.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(texture.Create());
        return texture;
    }
    // The set-up of a manager render (viewport on), then the render loop's clear.
    void SetUpAndClear(Camera& camera)
    {
        // The order matters: Clear binds no target of its own. It clears what the set-up bound,
        // within a scissor of the camera's rectangle.
        camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
        camera.Clear(false);
    }
    static Vector4Values BuiltinVector(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
        // Returned by value from the block that SetCameraShaderProps writes, so a test's copy
        // keeps its numbers when a later set-up overwrites the block.
        return GetGfxDevice().GetBuiltinValues().vectors[index];
    }

    // Keywords stay in this context between the set-ups of one test, so a keyword that should go
    // off has to be disabled by the next set-up.
    PassApplyContext m_Context;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(CameraRenderSetupTest, AGammaCameraClearsItsTargetToTheBackgroundAsStored)
{
    Camera& camera = NewCamera();
    camera.SetTargetTexture(&NewTarget(kFormatARGB32));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    SetUpAndClear(camera);
    // With no filter temporary to draw into, SetupRender falls back to the target texture itself.
    EXPECT_EQ(camera.GetCurrentTargetTexture(), camera.GetTargetTexture().Dereference());
    // The stored background times 255: 0.25 gives 63.75, so 64; 0.5 gives 127.5, so 128; 0.75
    // gives 191.25, so 191.
    ExpectPixelNear(ReadTargetPixel(kTargetSize / 2, kTargetSize / 2), Pixel{64, 128, 191, 255});
    EXPECT_TRUE(m_Context.keywords.IsEnabled(ShaderKeywords::Create("KOLVI_COLORSPACE_GAMMA")));
}

TEST_F(CameraRenderSetupTest, ALinearCameraClearsWithItsBackgroundLinearisedAndAlphaKept)
{
    UseLinearColorSpace();
    Camera& camera = NewCamera();
    camera.SetTargetTexture(&NewTarget(kFormatARGBHalf));
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0.5f, 0.02f, 1.5f, 0.5f));
    SetUpAndClear(camera);
    const std::array<float, 4> pixel = ReadFloatPixel(3, 5);
    // One channel for each part of the curve: 0.5 is on the power segment, 0.02 on the linear one
    // (0.02 / 12.92), 1.5 is above 1 (1.5 to the power 2.2), and alpha is unchanged.
    const float expected[4] = {0.214041f, 0.00154799f, 2.44006f, 0.5f};
    // The tolerance is relative, so the tiny green value is held as tightly as the blue.
    // Half-float rounding, at most about 0.0005 of a value, fits inside it.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(pixel[channel], expected[channel], expected[channel] * 1e-3f) << "channel " << channel;
    EXPECT_FALSE(m_Context.keywords.IsEnabled(ShaderKeywords::Create("KOLVI_COLORSPACE_GAMMA")));
}

TEST_F(CameraRenderSetupTest, TheClearFlagsPickWhatIsCleared)
{
    struct Case
    {
        uint32_t clearFlags;
        uint32_t mask;
        Pixel afterClear;
    };
    const Pixel kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255};
    // Mask 7 is colour, depth and stencil; 6 lacks colour, so the red underneath survives. The 9
    // stands for values without a case of their own, which clear everything.
    const Case kCases[] = {
        {0, 7, kBlue}, {1, 7, kBlue}, {2, 7, kBlue}, {3, 6, kRed}, {4, 0, kRed}, {9, 7, kBlue},
    };
    Camera& camera = NewCamera();
    camera.SetTargetTexture(&NewTarget(kFormatARGB32));
    camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    for (const Case& c : kCases)
    {
        camera.SetClearFlags(c.clearFlags);
        EXPECT_EQ(camera.GetClearMask(), c.mask) << "flags " << c.clearFlags;
        camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        // Painted red in each pass, or the blue of an earlier case would still be there when flags
        // 3 and 4 are checked.
        GetGfxDevice().Clear(kGfxClearAll, red, 1.0f, 0);
        camera.Clear(false);
        ExpectPixelNear(ReadTargetPixel(1, 1), c.afterClear);
    }
    // Colour only keeps depth and stencil out of it, and the colour goes for a depth-only clear.
    camera.SetClearFlags(3);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    GetGfxDevice().Clear(kGfxClearAll, red, 1.0f, 0);
    // Flags 3 give mask 6, and keeping only the colour bit leaves 0, so Clear returns before it
    // touches the device.
    camera.Clear(true);
    ExpectPixelNear(ReadTargetPixel(1, 1), kRed);
}

TEST_F(CameraRenderSetupTest, TheCameraValuesFollowItsPlanes)
{
    Camera& camera = NewCamera();
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
    const Vector4Values projection = BuiltinVector("_ProjectionParams");
    EXPECT_FLOAT_EQ(projection.x, 1.0f);
    EXPECT_FLOAT_EQ(projection.y, 0.3f);
    EXPECT_FLOAT_EQ(projection.z, 1000.0f);
    EXPECT_FLOAT_EQ(projection.w, 0.001f);
    const Vector4Values zBuffer = BuiltinVector("_ZBufferParams");
    // The far plane over the near one is r = 1000 / 0.3 = 3333.333. The four values are 1 - r, r,
    // and both divided by 1000.
    EXPECT_NEAR(zBuffer.x, -3332.333f, 1e-2f);
    EXPECT_NEAR(zBuffer.y, 3333.333f, 1e-2f);
    EXPECT_NEAR(zBuffer.z, -3.332333f, 1e-5f);
    EXPECT_NEAR(zBuffer.w, 3.333333f, 1e-5f);
    const Vector4Values screen = BuiltinVector("_ScreenParams");
    EXPECT_FLOAT_EQ(screen.x, float(kTargetSize));
    EXPECT_FLOAT_EQ(screen.z, 1.0f + 1.0f / float(kTargetSize));
    EXPECT_EQ(BuiltinVector("kolvi_OrthoParams").w, 0.0f) << "a perspective projection";
    EXPECT_EQ(GetGfxDevice().GetViewport(), (GfxRect{0, 0, kTargetSize, kTargetSize}));
    EXPECT_EQ(GetCameraManager().GetCurrentCamera(), nullptr) << "set-up alone makes no camera current";
}

TEST_F(CameraRenderSetupTest, ReleasingTheTargetTextureFallsTheCameraBackToTheBackBuffer)
{
    Camera& camera = NewCamera();
    RenderTexture& target = NewTarget(kFormatARGB32);
    camera.SetTargetTexture(&target);
    CameraManager& manager = GetCameraManager();
    // Setting the target re-filed the camera from the onscreen list to the offscreen one; the
    // release below has to move it back.
    ASSERT_EQ(manager.GetOffscreenCameras().size(), 1u);
    target.Release();
    EXPECT_EQ(m_Log.CountMessage("Releasing render texture that is set as Camera.targetTexture!"), 1u);
    EXPECT_TRUE(camera.GetTargetTexture().IsNull());
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    EXPECT_EQ(manager.GetOnscreenCameras().size(), 1u);
    // This path goes through SetTargetTexture with a null texture, which stores the back buffer's
    // own surface. Releasing explicit buffers leaves null instead.
    EXPECT_EQ(camera.GetTargetColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
    target.Release();
    EXPECT_EQ(m_Log.CountMessage("Releasing render texture that is set as Camera.targetTexture!"), 1u)
        << "a texture that is no longer the target is released silently";
}

TEST_F(CameraRenderSetupTest, ReleasingATextureWhoseSurfacesAreTheTargetBuffersSendsTheCameraToTheBackBuffer)
{
    Camera& camera = NewCamera();
    RenderTexture& owner = NewTarget(kFormatARGB32);
    RenderSurfaceBase* color = owner.GetColorSurface();
    RenderTexture* owners[1] = {&owner};
    // The texture argument is null, so the target texture stays null and the camera remains
    // onscreen. Only the surfaces and their owner lead to the texture.
    camera.SetTargetBuffers(nullptr, 1, &color, owner.GetDepthSurface(), owners);
    EXPECT_EQ(GetCameraManager().GetOnscreenCameras().size(), 1u) << "explicit buffers keep a display camera";
    camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
    // ApplyRenderTargets takes the first surface's owner as the current target when there is no
    // target texture.
    EXPECT_EQ(camera.GetCurrentTargetTexture(), &owner);
    owner.Release();
    EXPECT_EQ(m_Log.CountMessage("Releasing render texture whose render buffer is set as Camera's target buffer "
                                 "with Camera.SetTargetBuffers!"),
              1u);
    EXPECT_EQ(camera.GetTargetColorSurface(0), nullptr);
    EXPECT_EQ(camera.GetTargetDepthSurface(), nullptr);
    // The release cleared the owners as well as the surfaces. An owner left behind would become
    // the current target again here, and the null surfaces now resolve to the back buffer.
    camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
    EXPECT_EQ(camera.GetCurrentTargetTexture(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(0), GetGfxDevice().GetBackBufferColorSurface());
}

TEST_F(CameraRenderSetupTest, SettingTheSameTargetTwiceDoesNotFileTheCameraAgain)
{
    Camera& camera = NewCamera();
    RenderTexture& target = NewTarget(kFormatARGB32);
    camera.SetTargetTexture(&target);
    Camera& other = NewCamera();
    other.SetTargetTexture(&NewTarget(kFormatARGB32));
    // A reference to the manager's live list, so a re-filing by the second SetTargetTexture would
    // show in its order.
    const CameraManager::CameraList& list = GetCameraManager().GetOffscreenCameras();
    ASSERT_EQ(list.size(), 2u);
    // SetTargetBuffers returns early for a non-null texture that is already the target, before it
    // reaches RefileInManager.
    camera.SetTargetTexture(&target);
    EXPECT_EQ(list[0].GetInstanceID(), camera.GetInstanceID()) << "re-filed, it would go behind the other";
}
} // namespace

TEST_F(CameraRenderSetupTest, TheSetUpTurnsBillboardsTowardsTheCameraAsTheQualityLevelSays)
{
    Camera& camera = NewCamera();
    Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    // Looking along +x: the billboards' tangent is the horizontal z axis, their normal x.
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * kPI, 0.0f), kRotationOrderZXY));
    const int32_t keyword = ShaderKeywords::Create("BILLBOARD_FACE_CAMERA_POS");

    QualitySettings& quality = *CreateObject<QualitySettings>(kMemBaseObject);
    quality.Reset();
    std::vector<QualitySetting> levels = quality.GetLevels();
    // Every level is changed, so the result does not depend on which one is current.
    for (QualitySetting& level : levels)
        level.billboardsFaceCameraPosition = true;
    quality.SetLevels(levels);
    SetManagerAt(kQualitySettingsSlot, &quality);
    camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
    // The slot is emptied before the checks, and the second set-up below depends on finding no
    // quality settings. The vectors read next are still those of the first set-up.
    SetManagerAt(kQualitySettingsSlot, nullptr);
    EXPECT_TRUE(m_Context.keywords.IsEnabled(keyword));
    const Vector4Values tangent = BuiltinVector("kolvi_BillboardTangent");
    const Vector4Values normal = BuiltinVector("kolvi_BillboardNormal");
    const Vector4Values params = BuiltinVector("kolvi_BillboardCameraParams");
    // Only the axis is pinned, not its sign. The near-zero components allow for rounding in the
    // rotation, while the tangent's y must be exactly 0.
    EXPECT_NEAR(std::fabs(tangent.z), 1.0f, 1e-5f);
    EXPECT_NEAR(tangent.x, 0.0f, 1e-5f);
    EXPECT_EQ(tangent.y, 0.0f);
    EXPECT_NEAR(std::fabs(normal.x), 1.0f, 1e-5f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-5f);
    EXPECT_NEAR(params.x, 1.0f, 1e-5f);
    EXPECT_NEAR(params.y, 2.0f, 1e-5f);
    EXPECT_NEAR(params.z, 3.0f, 1e-5f);
    EXPECT_GE(params.w, 0.0f);
    EXPECT_LT(params.w, 2.0f * kPI);

    // Without quality settings the billboards face the camera plane.
    camera.SetupRender(m_Context, camera.GetRenderMatrices(), CameraManager::kManagerRenderFlags);
    // The same context had the keyword on, so this shows that the set-up switches it off and does
    // not merely leave it unset.
    EXPECT_FALSE(m_Context.keywords.IsEnabled(keyword));
}
