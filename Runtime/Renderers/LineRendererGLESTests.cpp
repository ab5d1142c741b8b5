// A reset line renderer drawn on the OpenGL ES device (Mesa's software rasteriser) for a camera
// looking at it from the side: its white ribbon covers the centre line across its width and
// leaves the clear colour beyond it.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using fullscreentest::kBlue;
using fullscreentest::kSize;
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;

const Pixel kWhite = {255, 255, 255, 255};

class LineRendererGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    // The sprite material with a white texture: the vertex colours are what shows.
    Material& VertexColorMaterial()
    {
        GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
        Material* material = GetDefaultSpriteMaterial();
        EXPECT_NE(material, nullptr);
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
        const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
        texture.SetPixels32(0, white.data(), 16);
        texture.Apply(false, false);
        material->SetTexture(PropertyNameToId("_MainTex"), &texture);
        return *material;
    }

    PassApplyContext m_Context;
};
} // namespace

TEST_F(LineRendererGLESTest, AResetLineSeenFromTheSideDrawsAWhiteRibbonOfWidthOne)
{
    GetCameraManager().SetDisplaySize(Vector2f(float(kSize), float(kSize)));
    Material& material = VertexColorMaterial();
    // From x = -2 along +x: the line's z runs across the screen, its width up and down.
    Kolvi::GameObject& cameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetPosition(Vector3f(-2.0f, 0.0f, 0.5f));
    cameraTransform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.5f * kPI, 0.0f), kRotationOrderZXY));
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    GetCameraManager().SetCurrentCamera(&camera);

    LineRenderer& line = *CreateGameObject("Line", {"Transform", "LineRenderer"}).QueryComponent<LineRenderer>();
    line.SetMaterialCount(1);
    line.SetMaterialPPtr(0, &material);

    m_Drawing.Clear(1.0f);
    Device().SetViewMatrix(camera.GetWorldToCameraMatrix());
    Device().SetProjectionMatrix(camera.GetProjectionMatrix());
    const ChannelAssignments* channels = material.SetPass(0, m_Context, 0);
    ASSERT_NE(channels, nullptr);
    line.Render(0, *channels);

    // The ribbon is 1 unit wide at distance 2 (60 degrees of view: 2.31 units of screen height) and
    // 1 unit long across the screen: 3.5 pixels either side of the centre in both directions.
    const int32_t centre = kSize / 2;
    const int32_t inside = int32_t(0.5f / 2.3094f * float(kSize) * 0.6f);
    const int32_t outside = int32_t(0.5f / 2.3094f * float(kSize) * 1.4f) + 1;
    ExpectPixelNear(ReadPixel(centre, centre), kWhite);
    for (const int32_t side : {-1, 1})
    {
        ExpectPixelNear(ReadPixel(centre, centre + side * inside), kWhite);
        ExpectPixelNear(ReadPixel(centre + side * inside, centre), kWhite);
        ExpectPixelNear(ReadPixel(centre, centre + side * outside), kBlue);
        ExpectPixelNear(ReadPixel(centre + side * outside, centre), kBlue);
    }
    GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
}
