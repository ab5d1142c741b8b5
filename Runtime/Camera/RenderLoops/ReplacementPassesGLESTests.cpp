// The replacement and depth passes and the camera's depth textures on the OpenGL ES device (Mesa's
// software rasteriser): what a pass keeps of the visible nodes, the depth texture copied to colour
// by a test shader, the depth-normals texture read back, and the camera events around both.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using glestest::ExpectPixelNear;
using glestest::Pixel;

// Transforms by the matrix and writes _Color, without lights or textures. The same program serves
// colour and caster passes, since a depth pass needs only the position.
std::string SolidGLSL()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
}

// An unlit shader of the render type given with a shadow-caster pass; the queue tag when given.
std::string CasterShader(const std::string& name, const std::string& renderType, const std::string& queue = "")
{
    // With render type and queue both "Transparent" the tags become "RenderType" = "Transparent"
    // "Queue" = "Transparent". The colour pass comes first and has no LightMode, so the caster has
    // to be found by its tag and not by its position.
    std::string tags = "\"RenderType\" = \"" + renderType + "\"";
    if (!queue.empty())
        tags += " \"Queue\" = \"" + queue + "\"";
    return "Shader \"" + name + "\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n SubShader {\n  Tags { " +
           tags + " }\n  Pass {\n  " + ProgramPair(SolidGLSL()) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ShadowCaster\" }\n  " + ProgramPair(SolidGLSL()) + "  }\n }\n}\n";
}

// Sub-shader 0 tagged "Other", sub-shader 1 tagged "Opaque"; neither has a caster pass.
const std::string kReplacementShader =
    "Shader \"Test/Replacement\" {\n SubShader {\n  Tags { \"RenderType\" = \"Other\" }\n  Pass {\n  " +
    ProgramPair(SolidGLSL()) + "  }\n }\n SubShader {\n  Tags { \"RenderType\" = \"Opaque\" }\n  Pass {\n  " +
    ProgramPair(SolidGLSL()) + "  }\n }\n}\n";

// The red channel of the source (a depth texture samples as its depth) in every channel.
const std::string kDepthToColourShader =
    "Shader \"Test/DepthToColour\" {\n Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n SubShader {\n"
    "  Pass { ZTest Always Cull Off ZWrite Off\n  " +
    ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                "uniform mat4 glstate_matrix_mvp;\nvarying highp vec2 xlv_TEXCOORD0;\n"
                "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n}\n#endif\n"
                "#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nvarying highp vec2 xlv_TEXCOORD0;\n"
                "void main() {\n  highp float d = texture2D(_MainTex, xlv_TEXCOORD0).r;\n"
                "  gl_FragColor = vec4(d, d, d, 1.0);\n}\n#endif\n") +
    "  }\n }\n}\n";

// Global because the plugin event takes a plain function pointer, which cannot carry the fixture.
// A test must clear it before it records.
std::vector<int32_t> g_CameraEvents;
void RecordCameraEvent(int32_t eventID)
{
    g_CameraEvents.push_back(eventID);
}

// Adds a pool of temporary render textures, from which the camera's depth textures come, and
// command buffers that report camera events.
class ReplacementPassesGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so its failure has
        // to be checked before building on it.
        if (!HasFatalFailure())
            CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    }
    void TearDown() override
    {
        // Gives back the reference that AddEventRecorder kept for each buffer.
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->ReleaseReference();
        m_Buffers.clear();
        // May be null when the base set-up failed and no pool was created. The pool is emptied and
        // destroyed ahead of the base fixture, the reverse of the set-up order.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        ForwardRenderLoopGLESTest::TearDown();
    }
    // Culls the camera and draws the textures its depth texture mode asks for.
    void DrawDepthTextures(CullResults& results, int32_t mode)
    {
        // Mode and current camera are set first: the update draws what the mode asks for, and the
        // pass builders take their view matrix from the current camera. The textures stay with the
        // camera until the test calls ReleaseDepthTextures. A failed assertion here leaves only
        // this helper, not the test.
        m_Camera->SetDepthTextureMode(mode);
        GetCameraManager().SetCurrentCamera(m_Camera);
        m_Camera->Cull(results);
        ASSERT_TRUE(results.culled);
        m_Camera->UpdateDepthTextures(results, *GetGlobalPassApplyContext());
    }
    Pixel TexturePixel(RenderTexture& texture, int32_t x, int32_t y)
    {
        // The texture stays active after the read, so a test binds m_Target again before releasing
        // it.
        RenderTexture::SetActive(&texture);
        Pixel pixel = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }
    // Adds a buffer that reports its own event number when the camera reaches that event, so the
    // recorded list shows the order in which events ran. The reference from the creation stays in
    // m_Buffers until TearDown.
    RenderingCommandBuffer& AddEventRecorder(int32_t event)
    {
        m_Buffers.push_back(KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Events"));
        CommandBufferRecorder recorder(*m_Buffers.back());
        recorder.IssuePluginEvent(&RecordCameraEvent, event);
        m_Camera->GetCommandBuffers().AddCommandBuffer(event, *m_Buffers.back());
        return *m_Buffers.back();
    }
    std::vector<RenderingCommandBuffer*> m_Buffers;
};

TEST_F(ReplacementPassesGLESTest, TheDepthTextureGrowsWithDistanceAndLeavesOutQueuesAboveTwoThousandFiveHundred)
{
    // The opaque squares lie 7, 10 and 15 units from the camera. With planes at 1 and 20 the usual
    // perspective depth, 20 / 19 * (1 - 1 / d), gives about 230, 242 and 251 of 255: far enough
    // apart for 8-bit pixels and all below the clear value.
    m_Camera->SetNear(1.0f);
    m_Camera->SetFar(20.0f);
    Shader* caster = CompileShader(CasterShader("Test/Caster", "Opaque"));
    ASSERT_NE(caster, nullptr);
    Material& opaque = NewMaterial(caster, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // One above the last queue that the depth pass accepts, with the same shader as the opaque
    // material, so the queue alone keeps it out.
    Material& late = NewMaterial(caster, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 2501);
    Mesh& square = NewSquare();
    // Seen from (0, 0, -5) with a field of view of 60 on 64 pixels: a pixel column each.
    struct Placed
    {
        Vector3f position;
        float scale;
        Material* material;
        int32_t column;
    };
    // The columns follow from the projection: at distance 7 half the view is 7 * tan(30°) = 4.04
    // wide, so x = -3 lands at 32 * (1 - 3 / 4.04), about 8, and x = 2.5 at about 52.
    const Placed placed[] = {
        {{-3.0f, 0.0f, 2.0f}, 1.0f, &opaque, 8},  {{-0.8f, 0.0f, 5.0f}, 1.0f, &opaque, 28},
        {{1.5f, 0.0f, 10.0f}, 2.0f, &opaque, 38}, {{2.5f, 0.0f, 2.0f}, 1.0f, &late, 52},
    };
    for (const Placed& p : placed)
        NewRenderer(square, *p.material, p.position).QueryTransform()->SetLocalScale(Vector3f(p.scale, p.scale, 1.0f));

    CullResults results;
    DrawDepthTextures(results, 1);
    RenderTexture* depth = m_Camera->GetDepthTexture();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->GetWidth(), forwardtest::kTarget);
    EXPECT_EQ(depth->GetName(), std::string("Camera DepthTexture"));
    const int32_t published = GetGlobalPassApplyContext()->globalSheet.FindProperty(PropertyNameToId("_CameraDepthTexture"));
    EXPECT_NE(published, -1) << "the texture is published for the shaders";

    Shader* copy = CompileShader(kDepthToColourShader);
    ASSERT_NE(copy, nullptr);
    // OpenGL ES reads pixels back from colour and not from depth, so the depth is first drawn as
    // grey into m_Target.
    Graphics::BlitWithMaterial(depth, m_Target, *Material::CreateMaterial(copy, 0), -1, true);
    const int32_t near = At(placed[0].column, 32)[0], middle = At(placed[1].column, 32)[0];
    const int32_t far = At(placed[2].column, 32)[0];
    EXPECT_LT(near, middle);
    EXPECT_LT(middle, far);
    // Strictly below the clear value; otherwise a square that was not drawn could pass for a far
    // one.
    EXPECT_LT(far, 255);
    EXPECT_EQ(At(placed[3].column, 32)[0], 255) << "a queue-2501 material never reaches the depth texture";
    EXPECT_EQ(At(60, 4)[0], 255) << "cleared to the far plane where nothing is drawn";
    RenderTexture::SetActive(m_Target);
    m_Camera->ReleaseDepthTextures();
}

TEST_F(ReplacementPassesGLESTest, TheDepthNormalsTextureKeepsItsClearColourAroundTheOpaqueSubShadersSquare)
{
    m_Camera->SetFar(20.0f);
    Shader* caster = CompileShader(CasterShader("Test/Caster", "Opaque"));
    ASSERT_NE(caster, nullptr);
    // Facing the camera, three units wide, five units in front of it.
    Mesh& square = NewSquare();
    // Normals along -z point at the camera, which makes the encoded normal a known constant over
    // the whole square.
    const Vector3f towardsCamera[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    square.SetNormals(towardsCamera, 4);
    NewRenderer(square, NewMaterial(caster, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), Vector3f(0.0f, 0.0f, 0.0f))
        .QueryTransform()
        ->SetLocalScale(Vector3f(3.0f, 3.0f, 1.0f));

    CullResults results;
    DrawDepthTextures(results, 2);
    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr) << "mode 2 asks for depth normals only";
    RenderTexture* normals = m_Camera->GetDepthNormalsTexture();
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetName(), std::string("Camera DepthNormalsTexture"));
    // Five units away the view is about 2.89 units to each side and the square 1.5, so it covers
    // roughly columns 15 to 49. Pixel (2, 2) lies outside it and shows the clear colour.
    ExpectPixelNear(TexturePixel(*normals, 2, 2), Pixel{128, 128, 255, 255}, 1);
    // The normal looks straight at the camera (encoded as the middle); the depth is 5 of a far
    // plane of 20, in two 8-bit parts.
    const float depth = 5.0f / 20.0f;
    // The depth 0.25 times 255 is 63.75. The fraction 0.75 goes into the last channel as 191 and
    // the whole part into the third as 63, so the expected pixel is 128, 128, 63, 191.
    const float low = std::fmod(depth * 255.0f, 1.0f);
    const Pixel expected{128, 128, uint8_t(std::lround((depth - low / 255.0f) * 255.0f)), uint8_t(std::lround(low * 255.0f))};
    ExpectPixelNear(TexturePixel(*normals, 32, 32), expected, 3);
    // TexturePixel left the depth-normals texture active; binding m_Target keeps it from being the
    // active target when it is released.
    RenderTexture::SetActive(m_Target);
    m_Camera->ReleaseDepthTextures();
}

TEST_F(ReplacementPassesGLESTest, TheDepthTextureEventsRunInOrderAroundBothTextures)
{
    Shader* caster = CompileShader(CasterShader("Test/Caster", "Opaque"));
    ASSERT_NE(caster, nullptr);
    NewRenderer(NewCube(), NewMaterial(caster, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)), Vector3f(0.0f, 0.0f, 0.0f));
    // Each after event is registered ahead of its before event, and the normals ahead of the
    // depth, so the expected order has to come from the render and not from the registration.
    for (const int32_t event : {kCameraEventAfterDepthNormalsTexture, kCameraEventBeforeDepthNormalsTexture,
                                kCameraEventAfterDepthTexture, kCameraEventBeforeDepthTexture})
        AddEventRecorder(event);
    // Drops events that an earlier test may have left in the global list.
    g_CameraEvents.clear();
    // Both mode bits, so both textures are drawn and all four events fire.
    m_Camera->SetDepthTextureMode(3);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    EXPECT_EQ(g_CameraEvents, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr) << "the textures go back to the pool after the render";
    EXPECT_EQ(m_Camera->GetDepthNormalsTexture(), nullptr);
}

TEST_F(ReplacementPassesGLESTest, ARendererWithThreeMatchingMaterialsIsOneNodeWithThreeEntries)
{
    Shader* caster = CompileShader(CasterShader("Test/Caster", "Opaque"));
    Shader* replacement = CompileShader(kReplacementShader);
    ASSERT_TRUE(caster && replacement);
    Kolvi::GameObject& holder = NewRenderer(NewCube(), NewMaterial(caster, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    MeshRenderer& renderer = *holder.QueryComponent<MeshRenderer>();
    // Slot 0 keeps the material given to NewRenderer; slots 1 and 2 get their own, all with the
    // same "Opaque" shader.
    renderer.SetMaterialCount(3);
    renderer.SetMaterialPPtr(1, PPtr<Material>(&NewMaterial(caster, ColorRGBAf(0, 1, 0, 1))));
    renderer.SetMaterialPPtr(2, PPtr<Material>(&NewMaterial(caster, ColorRGBAf(0, 0, 1, 1))));

    CullResults results;
    GetCameraManager().SetCurrentCamera(m_Camera);
    m_Camera->Cull(results);
    ASSERT_EQ(results.renderNodes.size(), 1u);
    // Allocated with new because ReleaseSharedData at the end gives up the reference; an object on
    // the stack could not be released that way.
    ReplacementPass& pass = *new ReplacementPass();
    // Only built, not submitted, so the entries are still in the order in which the slots were
    // visited and can be checked by index.
    BuildReplacementPass(pass, results.renderNodes, ReplacementInfo{replacement, ShaderLang::GetTagId("RenderType")});
    EXPECT_EQ(pass.nodes.GetNodeCount(), 1u);
    ASSERT_EQ(pass.entries.size(), 3u);
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(pass.entries[size_t(slot)].materialIndex, slot);
        // The matching sub-shader is the second one, so a selection that simply took the first
        // would fail here.
        EXPECT_EQ(pass.entries[size_t(slot)].subShaderIndex, 1) << "the sub-shader tagged as the material's shader";
        EXPECT_EQ(pass.entries[size_t(slot)].shader, replacement);
    }
    Device().ReleaseSharedData(&pass);
}

// Three cubes, of which two break one rule each: the middle one has the "Transparent" queue, 3000
// and thus above 2500, and the right one only casts shadows. Both have a caster pass, so its
// absence cannot be what removes them.
TEST_F(ReplacementPassesGLESTest, TheDepthPassKeepsOpaqueCastersAndLeavesOutLateQueuesAndShadowOnlyRenderers)
{
    Shader* caster = CompileShader(CasterShader("Test/Caster", "Opaque"));
    Shader* transparent = CompileShader(CasterShader("Test/LateCaster", "Transparent", "Transparent"));
    ASSERT_TRUE(caster && transparent);
    Mesh& cube = NewCube();
    NewRenderer(cube, NewMaterial(caster, ColorRGBAf(1, 0, 0, 1)), Vector3f(-1.5f, 0, 0));
    NewRenderer(cube, NewMaterial(transparent, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0));
    NewRenderer(cube, NewMaterial(caster, ColorRGBAf(1, 0, 0, 1)), Vector3f(1.5f, 0, 0))
        .QueryComponent<MeshRenderer>()
        ->m_CastShadows = 3;

    CullResults results;
    GetCameraManager().SetCurrentCamera(m_Camera);
    m_Camera->Cull(results);
    DepthPass& pass = *new DepthPass();
    // The default replacement has no shader, so each material would draw with its own active
    // sub-shader.
    BuildDepthPass(pass, results.renderNodes, ReplacementInfo{});
    ASSERT_EQ(pass.entries.size(), 1u);
    EXPECT_EQ(pass.entries[0].shader, caster) << "without a replacement the material's own shader";
    EXPECT_EQ(pass.entries[0].subShaderIndex, caster->GetActiveSubShaderIndex());
    // A renderer that is left out must not leave a node behind either, because nodes are queued
    // only after the filters.
    EXPECT_EQ(pass.nodes.GetNodeCount(), 1u);
    Device().ReleaseSharedData(&pass);
}

TEST_F(ReplacementPassesGLESTest, TheCasterSubShaderFollowsTheTagRules)
{
    Shader* opaque = CompileShader(CasterShader("Test/Caster", "Opaque"));
    // Without tags this shader can match the replacement only when no tag is asked for, which
    // gives 0; asked for "RenderType" it gives -1.
    Shader* untagged = CompileShader("Shader \"Test/Untagged\" { SubShader { Pass {\n " + ProgramPair(SolidGLSL()) +
                                     " } } }\n");
    Shader* replacement = CompileShader(kReplacementShader);
    ASSERT_TRUE(opaque && untagged && replacement);
    const int32_t renderType = ShaderLang::GetTagId("RenderType");
    // A material value of -1 means no override. Overrides are written with GetTagId as well, since
    // tag values are compared as the same kind of number as tag names. "Sky" is a value that
    // neither sub-shader of the replacement has, so it matches nothing even though the material's
    // own shader would have matched.
    const struct
    {
        const char* what;
        const Shader* material;
        const Shader* replacement;
        int32_t tag;
        int32_t materialValue;
        int32_t expected;
    } cases[] = {
        {"no replacement: the active sub-shader", opaque, nullptr, renderType, -1, opaque->GetActiveSubShaderIndex()},
        {"no tag: the replacement's first", untagged, replacement, -1, -1, 0},
        {"the shader's own value", opaque, replacement, renderType, -1, 1},
        {"the material's override", opaque, replacement, renderType, ShaderLang::GetTagId("Other"), 0},
        {"a shader without the tag", untagged, replacement, renderType, -1, -1},
        {"a value no sub-shader has", opaque, replacement, renderType, ShaderLang::GetTagId("Sky"), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectCasterSubShader(*c.material, c.replacement, c.tag, c.materialValue), c.expected) << c.what;
}
} // namespace
