// The drawing services on the OpenGL ES device (Mesa's software rasteriser) with the built-in
// shaders of the content writer: quad clears, immediate mesh draws under the current camera,
// full-screen quads and a mesh renderer's draw, directly and through its render node, all read
// back from the target.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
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
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureIdMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;

using fullscreentest::kBlue;
using fullscreentest::kRed;
using fullscreentest::kSize;
const Pixel kMagenta = {255, 0, 255, 255};

// Tests follow one pattern: m_Drawing.Clear leaves the target blue, a pass is applied, something
// is drawn, and single pixels are read back, so blue in an expectation means nothing was drawn
// there. The device's matrices start as identity, so vertex positions are read as clip coordinates
// and x maps to pixel (x + 1) / 2 * kSize.
class MeshDrawingGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    static Pixel At(int32_t x, int32_t y) { return ReadPixel(x, y); }

    // The error shader's one pass: opaque magenta wherever it draws.
    const ChannelAssignments* ApplyMagenta()
    {
        // The pass is applied straight from the runtime shader, without a material. The returned
        // channels say what the following draw must feed from the mesh, and callers check them for
        // null before dereferencing them.
        ShaderLang::RuntimeShader* runtime = Shader::GetDefault()->GetRuntimeShader();
        return runtime->GetSubShader(0).GetPass(0).ApplyPass(Device(), 0, nullptr, m_Context, runtime);
    }
    // Clears, then draws the material's first pass as a full-screen quad under the full-screen
    // orthographic matrices, which are put back afterwards.
    void DrawFullScreenQuadWith(Material& material, bool flip)
    {
        m_Drawing.Clear(1.0f);
        const ChannelAssignments* channels = material.SetPass(0, m_Context, 0);
        // A fatal assertion in a helper only leaves the helper. The calling test carries on to its
        // pixel checks, which then see the cleared target.
        ASSERT_NE(channels, nullptr);
        // This must stand before the two matrix changes below, because it captures the matrices
        // now and restores them when the function returns.
        DeviceMatricesState saved(Device());
        LoadFullScreenOrthoMatrix(false, Device(), -1.0f, 100.0f);
        Device().SetWorldMatrix(Matrix4x4f::identity);
        DrawFullScreenQuad(Device(), *channels, flip, 1.0f, 1.0f);
    }
    // A square of half a unit around the origin in two clockwise triangles.
    Mesh& NewSquare()
    {
        // The mesh carries positions and indices only, and the node test relies on that for its
        // replacement buffer. Under identity matrices the square covers pixels 3/8 to 5/8 of kSize
        // on both axes; moved by -0.5 in x it covers 1/8 to 3/8 across, centred on kSize / 4.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{-0.25f, -0.25f, 0.0f}, {-0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.0f},
                                      {0.25f, -0.25f, 0.0f}};
        mesh.SetVertices(positions, 4);
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
        return mesh;
    }

    PassApplyContext m_Context;
};
} // namespace

TEST_F(MeshDrawingGLESTest, AClearOfHalfTheTargetDrawsTheClearQuadOverThatHalfOnly)
{
    m_Drawing.Clear(1.0f);
    // The clear quad draws with this mode at 0, so a non-zero value is needed to show that it is
    // restored.
    Device().SetUserBackfaceMode(3);
    const Matrix4x4f world = Device().GetWorldMatrix();
    // Leaving the right half out of the viewport is what sends the next clear down the quad path.
    Device().SetViewport(GfxRect{0, 0, kSize / 2, kSize});
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ClearRenderTarget(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    // The rows near the bottom, in the middle and near the top show that the quad fills the
    // viewport's height. The columns kSize / 2 - 1 and kSize / 2 lie on either side of the
    // viewport's edge, so a quad one pixel too wide or too narrow fails.
    for (const int32_t y : {1, kSize / 2, kSize - 2})
    {
        SCOPED_TRACE(y);
        ExpectPixelNear(At(1, y), kRed);
        ExpectPixelNear(At(kSize / 2 - 1, y), kRed);
        ExpectPixelNear(At(kSize / 2, y), kBlue);
        ExpectPixelNear(At(kSize - 1, y), kBlue);
    }
    EXPECT_EQ(Device().GetUserBackfaceMode(), 3) << "put back after the quad";
    EXPECT_EQ(Device().GetWorldMatrix(), world);
    // The projection is compared with identity rather than a saved value, so this relies on the
    // test having started with an identity projection.
    EXPECT_EQ(Device().GetProjectionMatrix(), Matrix4x4f::identity);

    // The whole target is the device's own clear.
    Device().SetViewport(GfxRect{0, 0, kSize, kSize});
    // Green differs from both halves left by the first clear, so the two opposite corners show
    // that the red and the blue side were both overwritten.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearRenderTarget(kGfxClearColor, green, 1.0f, 0);
    ExpectPixelNear(At(1, 1), Pixel{0, 255, 0, 255});
    ExpectPixelNear(At(kSize - 1, kSize - 1), Pixel{0, 255, 0, 255});
}

// Asks for the clear shader before the built-in resources are listed, as a drawing test without
// them may have done earlier in the same process.
class ClearShaderAskedEarlyGLESTest : public MeshDrawingGLESTest
{
protected:
    void SetUp() override
    {
        // The order matters: the resources go first so that the lookup below fails, and only then
        // does the base set-up list them. A lookup that remembered its null result would leave the
        // test without a clear shader.
        DestroyBuiltinResources();
        // This call is the early ask itself, not just a check. It is a non-fatal expectation, so
        // the base set-up still runs if it fails.
        EXPECT_EQ(Shader::GetClearShader(), nullptr);
        MeshDrawingGLESTest::SetUp();
    }
};

TEST_F(ClearShaderAskedEarlyGLESTest, AnAskBeforeTheBuiltinResourcesAreListedStillFindsTheirClearShader)
{
    ASSERT_NE(Shader::GetClearShader(), nullptr);
    m_Drawing.Clear(1.0f);
    // The half viewport makes the clear depend on the shader; with the full viewport the device
    // clear would paint the target and the test would prove nothing about the lookup.
    Device().SetViewport(GfxRect{0, 0, kSize / 2, kSize});
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ClearRenderTarget(kGfxClearColor, red, 1.0f, 0);
    ExpectPixelNear(At(1, kSize / 2), kRed);
    ExpectPixelNear(At(kSize - 1, kSize / 2), kBlue);
}

TEST_F(MeshDrawingGLESTest, AClearShaderOfAnotherPassCountDrawsNoQuad)
{
    ShaderLang::SubShader& clear = *Shader::GetClearShader()->GetRuntimeShader()->GetActiveSubShader();
    ShaderLang::Pass& extra = clear.GetPass(0);
    // The same pass is about to be listed twice in the sub-shader, so it takes a second reference
    // to match the second listing.
    extra.AddRef();
    clear.AddPass(&extra);
    // Nine is the usual eight plus the repeated pass. The first eight are unchanged, so the count
    // alone makes the clear refuse to draw.
    ASSERT_EQ(clear.GetPassCount(), 9);
    m_Drawing.Clear(1.0f);
    Device().SetViewport(GfxRect{0, 0, kSize / 2, kSize});
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ClearRenderTarget(kGfxClearColor, red, 1.0f, 0);
    // The left half stays blue, which shows that a refused quad is not replaced by a device clear.
    ExpectPixelNear(At(1, kSize / 2), kBlue);
    // The count is absolute, not a difference, so it also relies on m_Drawing.Clear adding no draw
    // call.
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, 0);
}

TEST_F(MeshDrawingGLESTest, AnImmediateMeshDrawsUnderTheCurrentCamerasViewAndLeavesTheMatrices)
{
    Mesh& square = NewSquare();
    Matrix4x4f moved;
    // The square's centre goes to x = -0.5, which is pixel (-0.5 + 1) / 2 * kSize = kSize / 4.
    moved.SetTranslate(Vector3f(-0.5f, 0.0f, 0.0f));
    const Matrix4x4f world = Device().GetWorldMatrix();

    m_Drawing.Clear(1.0f);
    const ChannelAssignments* channels = ApplyMagenta();
    ASSERT_NE(channels, nullptr);
    DrawMeshImmediate(*channels, square, moved, 0);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kMagenta);  // no camera: the view stays
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kBlue);

    Camera& camera = *CreateObject<Camera>(kMemBaseObject);
    camera.Reset();
    Matrix4x4f cameraView;
    // The view adds 1 to x, so the square placed at -0.5 lands at 0.5, which is pixel 3 * kSize /
    // 4. The two draws therefore swap which side is magenta, and a draw that ignored the camera
    // would fail both checks.
    cameraView.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    camera.SetWorldToCameraMatrix(cameraView);
    GetCameraManager().SetCurrentCamera(&camera);
    m_Drawing.Clear(1.0f);
    // This takes the position and rotation overload, and -1 asks for every sub-mesh, which here is
    // the single one. The pass applied before the first draw is still in use, as it is not applied
    // again after the clear.
    DrawMeshImmediate(*channels, square, Vector3f(-0.5f, 0.0f, 0.0f), Quaternionf::identity, -1);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kMagenta);  // moved by the camera's view
    ExpectPixelNear(At(kSize / 4, kSize / 2), kBlue);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2 + kSize / 4 + 1), kBlue);  // only the square
    // The draw replaced both the world matrix and the view, so both are checked. The world is
    // compared with the value saved before the first draw, which covers the two draws together.
    EXPECT_EQ(Device().GetWorldMatrix(), world);
    EXPECT_EQ(Device().GetViewMatrix(), Matrix4x4f::identity);
}

TEST_F(MeshDrawingGLESTest, AFullScreenQuadShowsTheTextureColumnsInOrderAndItsRowsTurnedRoundWithFlip)
{
    // Four columns of two rows, sampled nearest.
    const ColorRGBA32 texels[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                                   {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(4, 2, kTexFormatRGBA32, 0));
    // Without nearest sampling, neighbouring texels would blend and the exact colours expected
    // below would not hold across a cell.
    texture.SetFilterMode(0);
    texture.SetPixels32(0, texels, 8);
    texture.Apply(false, false);
    Shader* blit = dynamic_cast<Shader*>(GetBuiltinResources()->GetResource(kClassID_Shader, "Internal-BlitCopy.shader"));
    ASSERT_NE(blit, nullptr);
    // The texture object itself goes to the material, which binds what the texture reports.
    Material* material = Material::CreateMaterial(blit, 0);
    material->SetTexture(PropertyNameToId("_MainTex"), &texture);
    // Checks that the material kept this very object, so a later colour mismatch points at the
    // drawing rather than at the assignment.
    ASSERT_EQ(material->GetTexture(PropertyNameToId("_MainTex")), &texture);

    for (const bool flip : {false, true})
    {
        SCOPED_TRACE(flip);
        DrawFullScreenQuadWith(*material, flip);
        for (int32_t column = 0; column < 4; ++column)
            for (int32_t row = 0; row < 2; ++row)
            {
                // Texels are stored row by row, four to a row, starting with the row drawn lowest
                // when flip is off. For column 2, row 0 the index is 0 * 4 + 2 = 2, blue; with
                // flip it is 1 * 4 + 2 = 6, white.
                const ColorRGBA32 expected = texels[(flip ? 1 - row : row) * 4 + column];
                // A texel covers kSize / 4 by kSize / 2 pixels, and adding half of each reads the
                // middle of its cell, away from the borders.
                ExpectPixelNear(At(column * kSize / 4 + kSize / 8, row * kSize / 2 + kSize / 4),
                                Pixel{expected.r, expected.g, expected.b, expected.a});
            }
    }
}

TEST_F(MeshDrawingGLESTest, TheBuiltinGrayscaleRampDrawsItsColumnValueAcrossTheTarget)
{
    // The built-in textures must exist before the lookup by name below can give a slot.
    InitializeBuiltinTextures();
    int32_t rampSlot = -1;
    // The slot indexes the device's texture table next, so a failed lookup has to end the test
    // while the slot is still -1.
    ASSERT_TRUE(FindBuiltinTexture("grayscaleRamp", rampSlot));
    // The ramp is reached the way shaders get it: the slot gives the device's texture id, and the
    // id map turns that into the texture object.
    Texture2D* ramp = dynamic_cast<Texture2D*>(
        GetTextureIdMapPtr()->QueryTexture(Device().GetBuiltinValues().textures[rampSlot].texture));
    ASSERT_NE(ramp, nullptr);
    EXPECT_STREQ(ramp->GetName(), "KolviGrayscaleRamp");
    ramp->SetFilterMode(0);
    Shader* blit = dynamic_cast<Shader*>(GetBuiltinResources()->GetResource(kClassID_Shader, "Internal-BlitCopy.shader"));
    ASSERT_NE(blit, nullptr);
    Material* material = Material::CreateMaterial(blit, 0);
    material->SetTexture(PropertyNameToId("_MainTex"), ramp);

    // The width of 256 gives one column for each 8-bit value; two rows are enough because the ramp
    // varies only across.
    constexpr int32_t kWidth = 256, kHeight = 2;
    // The new target has to be in place before the viewport is set and the quad is drawn, since
    // the pixel reads below take their values from it.
    glesdrawtest::DrawTarget target(Device(), kWidth);
    Device().SetViewport(GfxRect{0, 0, kWidth, kHeight});
    DrawFullScreenQuadWith(*material, false);
    for (int32_t x = 0; x < kWidth; ++x)
        for (int32_t y = 0; y < kHeight; ++y)
        {
            SCOPED_TRACE(testing::Message() << "column " << x << ", row " << y);
            // The column number is the expected value in all four channels, alpha included: column
            // 128 must read 128, 128, 128, 128.
            const uint8_t value = uint8_t(x);
            ExpectPixelNear(At(x, y), Pixel{value, value, value, value});
        }
}

TEST_F(MeshDrawingGLESTest, AMeshRendererDrawsItsFiltersMeshWhereItsTransformPutsIt)
{
    Mesh& square = NewSquare();
    Kolvi::GameObject& holder = CreateGameObject("Square", {"Transform", "MeshFilter", "MeshRenderer"});
    holder.QueryTransform()->SetPosition(Vector3f(-0.5f, 0.0f, 0.0f));
    // The renderer has no mesh of its own here; it finds the square through the filter on the same
    // object, which the assertion below confirms.
    holder.QueryComponent<MeshFilter>()->SetSharedMesh(&square);
    MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
    ASSERT_EQ(renderer.GetSharedMesh(), &square);

    m_Drawing.Clear(1.0f);
    const ChannelAssignments* channels = ApplyMagenta();
    ASSERT_NE(channels, nullptr);
    // For this direct draw the caller puts the renderer's placement on the device first. The node
    // draw in the next test needs no such step.
    Device().SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
    renderer.Render(0, *channels);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kMagenta);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kBlue);
    ExpectPixelNear(At(kSize / 4, kSize / 2 + kSize / 4 + 1), kBlue);  // only the square

    // With its mesh destroyed the renderer draws nothing.
    Object::DestroySingle(&square);
    // The renderer must report null rather than the destroyed object. The reference to the square
    // is dangling from here on and must not be used.
    EXPECT_EQ(renderer.GetSharedMesh(), nullptr);
    m_Drawing.Clear(1.0f);
    // Taken after the clear, so that only calls made by Render could change the count.
    const int32_t drawsBefore = Device().GetFrameStats().apiDrawCalls;
    renderer.Render(0, *channels);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, drawsBefore);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kBlue);
}

TEST_F(MeshDrawingGLESTest, AMeshRenderersNodeDrawsWhereItsPlacementPutsItAndFromABufferGivenForItsFirstStream)
{
    Mesh& square = NewSquare();
    Kolvi::GameObject& holder = CreateGameObject("Square", {"Transform", "MeshFilter", "MeshRenderer"});
    holder.QueryTransform()->SetPosition(Vector3f(-0.5f, 0.0f, 0.0f));
    holder.QueryComponent<MeshFilter>()->SetSharedMesh(&square);
    RenderNodeQueue queue;
    // The result is the node's index, 0 for the first node of an empty queue. The record fetched
    // later lives in this queue's frame data.
    ASSERT_EQ(holder.QueryComponent<MeshRenderer>()->AddAsRenderNode(queue, 0, 0, -1), 0);
    const RenderNode& node = queue.GetNode(0);
    ASSERT_NE(node.customDraw, nullptr);

    m_Drawing.Clear(1.0f);
    const ChannelAssignments* channels = ApplyMagenta();
    ASSERT_NE(channels, nullptr);
    // The node sets its own world matrix.
    Device().SetWorldMatrix(Matrix4x4f::identity);
    node.customDraw(queue, 0, *channels, 0);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kMagenta);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kBlue);

    // Deformed positions one unit to the right, as a skinned renderer's, stand in for the mesh's.
    MeshRenderNodeData& record = *queue.GetFrameData<MeshRenderNodeData>(uint32_t(node.customDataOffset));
    // The replacement buffer is read with the layout of stream 0. A tightly packed array of
    // positions fits only while that stream holds nothing else; with a larger stride the vertices
    // would be read from the wrong offsets.
    ASSERT_EQ(record.sharedRendering->streams[0].stride, sizeof(Vector3f)) << "positions alone";
    // These positions are in the mesh's own space, and the node's world matrix still applies to
    // them: the centre goes from 0 to 1, then by -0.5 to 0.5, which is pixel 3 * kSize / 4.
    Vector3f moved[4];
    square.GetVertices(moved);
    for (Vector3f& position : moved)
        position.x += 1.0f;
    VertexBuffer* deformed = Device().CreateVertexBuffer();
    Device().UpdateBuffer(deformed, kGfxBufferDynamic, 0, uint32_t(sizeof(moved)), moved);
    // The record is read when the callback runs, so the same node draws from the new buffer
    // without being added again.
    record.replacementStream = deformed;
    m_Drawing.Clear(1.0f);
    node.customDraw(queue, 0, *channels, 0);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kMagenta);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kBlue);
    // Clean-up comes before the buffer is deleted, because until then the node's record still
    // points at it. It also gives back the references the record holds on the mesh's data.
    queue.Cleanup();
    Device().DeleteBuffer(deformed);
}

TEST_F(MeshDrawingGLESTest, TwoMeshRendererNodesBatchedTogetherBothDrawWhereTheirPlacementsPutThem)
{
    Mesh& square = NewSquare();
    RenderNodeQueue queue;
    // Both nodes share one mesh and differ only in placement, so only a batch that keeps each
    // node's world matrix draws two separate squares.
    for (const float x : {-0.5f, 0.5f})
    {
        Kolvi::GameObject& holder = CreateGameObject("Square", {"Transform", "MeshFilter", "MeshRenderer"});
        holder.QueryTransform()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        holder.QueryComponent<MeshFilter>()->SetSharedMesh(&square);
        holder.QueryComponent<MeshRenderer>()->AddAsRenderNode(queue, 0, 0, -1);
    }
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    ASSERT_NE(queue.GetNode(0).renderer, nullptr);
    m_Drawing.Clear(1.0f);
    const ChannelAssignments* applied = ApplyMagenta();
    ASSERT_NE(applied, nullptr);
    // The applied channels belong to the shader's pass and are const, so the batching flag is set
    // on a copy.
    ChannelAssignments channels = *applied;
    channels.flags |= kChannelAssignmentsCanBatch;
    const int32_t drawsBefore = Device().GetFrameStats().apiDrawCalls;
    // The batch is given a pointer to this key, so the key is declared first and outlives it.
    RenderStateKey stateCache;
    BatchRenderer batch(&stateCache);
    // The nodes are added by index, so the batch needs the queue before the first AddRenderNode.
    batch.SetRenderNodeQueue(&queue);
    batch.AddRenderNode(0, 0, channels);
    batch.AddRenderNode(1, 0, channels);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, drawsBefore) << "both wait in one batch";
    batch.Flush();
    // Batching delays the draws but does not merge them here: two nodes still make two device
    // calls.
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, drawsBefore + 2);
    ExpectPixelNear(At(kSize / 4, kSize / 2), kMagenta);
    ExpectPixelNear(At(3 * kSize / 4, kSize / 2), kMagenta);
    // The squares cover 1/8 to 3/8 and 5/8 to 7/8 of the width, so the middle column lies in the
    // gap between them.
    ExpectPixelNear(At(kSize / 2, kSize / 2), kBlue);
    ExpectPixelNear(At(kSize / 4, kSize / 2 + kSize / 4 + 1), kBlue);
    // The queue is cleaned up only after the flush, since the waiting nodes are drawn from its
    // data.
    queue.Cleanup();
}
