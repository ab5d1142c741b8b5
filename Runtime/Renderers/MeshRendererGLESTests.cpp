// A mesh renderer drawn on the OpenGL ES device (Mesa's software rasteriser) with the error
// shader's pass, read back from the target.
#include <gtest/gtest.h>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;

// Side length of the square target in pixels; the sample positions below are fractions of it.
constexpr int32_t kTarget = glesdrawtest::kTargetSize;
const Pixel kClearBlue = {0, 0, 255, 255};
const Pixel kErrorMagenta = {255, 0, 255, 255};

void RegisterMeshRendererDrawingClasses(ClassRegistry& registry)
{
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// Runs a renderer against a real device with the builtin shaders loaded. Set-up and tear-down are
// ordered by hand, because the device, the shader system and the loaded objects depend on one
// another.
class MeshRendererGLESTest : public glestest::PlatformContextSuite<ManagerFilesTest>
{
protected:
    MeshRendererGLESTest() : PlatformContextSuite(&RegisterMeshRendererDrawingClasses) {}

    void SetUp() override
    {
        // The base fixture comes first, then the callbacks, property names and shader system, and
        // only after these the device and the builtin shaders that are loaded from player data.
        ManagerFilesTest::SetUp();
        RunInitCallbacks();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        InstallGenericDynamicVBOFactory();
        ASSERT_TRUE(m_Drawing.Start(*s_Context));
        // The description is filled by the shader set before loading uses it. Both calls report
        // failure as a non-empty text, which the assertion prints.
        PlayerDataDescription description;
        ASSERT_EQ(AddBuiltinShaderSet(description), "");
        ASSERT_EQ(LoadPlayerDataWithBuiltinResources(description, m_Root + "/Data/"), "");
    }
    void TearDown() override
    {
        // Drawing stops before the objects are taken down, and the shader system and property
        // names are cleaned up after the builtin resources and the device that were set up on top
        // of them.
        m_Drawing.Stop();
        ManagerFilesTest::TearDown();
        DestroyBuiltinResources();
        GLESSquareDrawing::DestroyDevice();
        SetDynamicVBOFactory(nullptr);
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        RunCleanupCallbacks();
    }
    GfxDeviceGLES& Device() { return m_Drawing.Device(); }

    GLESSquareDrawing m_Drawing;
    PassApplyContext m_Context;
};
} // namespace

TEST_F(MeshRendererGLESTest, ARendererDrawsItsFiltersMeshWhereItsTransformPutsIt)
{
    // A square of half a unit around the origin, moved to the left half of the target.
    Mesh& square = *CreateObject<Mesh>(kMemBaseObject);
    const Vector3f positions[] = {{-0.25f, -0.25f, 0.0f}, {-0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f},
                                  {0.25f, -0.25f, 0.0f}};
    square.SetVertices(positions, 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2 cover the square.
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(square.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
    Kolvi::GameObject& holder = CreateGameObject("Square", {"Transform", "MeshFilter", "MeshRenderer"});
    // Shifted by -0.5, the square spans x from -0.75 to -0.25 and y from -0.25 to 0.25. On a
    // target running from -1 to 1 that is 12.5% to 37.5% of the width and 37.5% to 62.5% of the
    // height.
    holder.QueryTransform()->SetPosition(Vector3f(-0.5f, 0.0f, 0.0f));
    holder.QueryComponent<MeshFilter>()->SetSharedMesh(&square);
    MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
    ASSERT_EQ(renderer.GetSharedMesh(), &square);

    ShaderLang::RuntimeShader* runtime = Shader::GetDefault()->GetRuntimeShader();
    m_Drawing.Clear(1.0f);
    // Applying the pass sets the shader state and returns the channels it needs; null would leave
    // Render without an assignment to draw with.
    const ChannelAssignments* channels = runtime->GetSubShader(0).GetPass(0).ApplyPass(Device(), 0, nullptr, m_Context, runtime);
    ASSERT_NE(channels, nullptr);
    // Render is called directly, without a render node, so the test itself puts the renderer's
    // placement on the device.
    Device().SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
    renderer.Render(0, *channels);
    // A quarter of the width is the square's centre, three quarters is its mirror image on the
    // empty side. The third sample keeps the first one's column but lies just past three quarters
    // of the height, beyond the square's edge at 62.5%.
    ExpectPixelNear(ReadPixel(kTarget / 4, kTarget / 2), kErrorMagenta);
    ExpectPixelNear(ReadPixel(3 * kTarget / 4, kTarget / 2), kClearBlue);
    ExpectPixelNear(ReadPixel(kTarget / 4, kTarget / 2 + kTarget / 4 + 1), kClearBlue);  // only the square

    // With its mesh destroyed the renderer draws nothing.
    Object::DestroySingle(&square);
    EXPECT_EQ(renderer.GetSharedMesh(), nullptr);
    m_Drawing.Clear(1.0f);
    // Comparing the device's own count catches a draw call that would leave no visible pixels; the
    // blue sample after it covers the picture.
    const int32_t drawsBefore = Device().GetFrameStats().apiDrawCalls;
    renderer.Render(0, *channels);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, drawsBefore);
    ExpectPixelNear(ReadPixel(kTarget / 4, kTarget / 2), kClearBlue);
}
