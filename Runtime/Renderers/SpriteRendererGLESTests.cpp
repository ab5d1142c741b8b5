// Sprites drawn on the OpenGL ES device (Mesa's software rasteriser) in the default sprite
// material the built-in resources bring: a batch with one sprite too large for any chunk still
// draws every sprite, each in its tint, where its matrix puts it; a batch of two chunks drawn
// frame after frame into the device's reused buffers shows each frame's own tints.
#include <gtest/gtest.h>

#include <array>

#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using fullscreentest::kBlue;
using fullscreentest::kGreen;
using fullscreentest::kRed;
using fullscreentest::kSize;
using glestest::ExpectPixelNear;
using glestest::Pixel;
using glestest::ReadPixel;

const Pixel kYellow = {255, 255, 0, 255};

// Builds white sprites and tinted renderers on the real device. The tests then read pixels back,
// so sprite size, position and tint decide what each expectation sees.
class SpriteRendererGLESTest : public fullscreentest::BuiltinShadersGLESTest
{
protected:
    // A white 4 x 4 texel sprite of 0.4 units around its centre.
    Sprite& NewWhiteSprite()
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
        // Sixteen texels fill the 4 x 4 texture. White leaves the tint unchanged when the shader
        // multiplies the two, so a pixel read back is the renderer's tint.
        const std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
        texture.SetPixels32(0, white.data(), 16);
        texture.Apply(false, false);
        Sprite& sprite = *CreateObject<Sprite>(kMemBaseObject);
        sprite.Initialize(&texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                          Vector4f(0, 0, 0, 0), false, 10.0f);
        return sprite;
    }
    // The material goes into its slot before SetSprite, because a sprite change also sets the
    // alpha keyword of the materials the renderer holds at that moment.
    SpriteRenderer& NewRenderer(Sprite& sprite, const ColorRGBAf& tint, Material& material)
    {
        Kolvi::GameObject& object = CreateGameObject("Sprite", {"Transform", "SpriteRenderer"});
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, &material);
        renderer.SetSprite(&sprite);
        renderer.SetColor(tint);
        return renderer;
    }

    // Ends the frame as the player does and begins the next.
    void NextFrame()
    {
        // The geometry jobs' frame closes before the device's frame, and the dynamic buffers then
        // get the new frame number before the next frame begins. Buffer reuse across frames
        // depends on this step.
        Device().EndGeometryJobFrame();
        Device().EndFrame();
        Device().EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
        Device().BeginFrame();
    }

    PassApplyContext m_Context;
};
} // namespace

TEST_F(SpriteRendererGLESTest, ABatchWithASpriteTooLargeForAChunkDrawsEverySpriteInItsTintInTheDefaultMaterial)
{
    // The look-up runs in the callback invoked next, not at class registration, so the material is
    // still null here.
    ASSERT_EQ(GetDefaultSpriteMaterial(), nullptr);
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    Material* material = GetDefaultSpriteMaterial();
    ASSERT_NE(material, nullptr) << "\"Sprites-Default.mat\" is found once the graphics are up";
    EXPECT_STREQ(material->GetShader()->GetName(), "Sprites/Default");

    Sprite& small = NewWhiteSprite();
    // The same quad 10,000 times over: 40,000 vertices, more than one chunk of the batch holds.
    Sprite& huge = NewWhiteSprite();
    SharedSpriteRenderData& data = huge.GetRenderData().GetSharedData();
    // Both copies are taken before the clear below, which empties the very arrays they are read
    // from.
    const std::vector<SpriteVertex> quad(data.vertices.begin(), data.vertices.end());
    const std::vector<uint16_t> quadIndices(data.indices.begin(), data.indices.end());
    data.vertices.clear();
    data.indices.clear();
    for (uint32_t copy = 0; copy < 10000; ++copy)
    {
        // The indices go in before the copy's vertices, so vertices.size() is still the copy's
        // first vertex: copy 3 starts at 12. With the vertices first, each index would be 4 too
        // high. The highest index, 39,999, fits 16 bits.
        for (const uint16_t index : quadIndices)
            data.indices.push_back(uint16_t(data.vertices.size() + index));
        for (const SpriteVertex& vertex : quad)
            data.vertices.push_back(vertex);
    }
    ASSERT_EQ(data.vertices.size(), 40000u);

    // The large sprite stands in the middle, so the batch has to step over it and still keep the
    // third renderer's tint and matrix.
    SpriteRenderer* renderers[] = {&NewRenderer(small, ColorRGBAf(1, 0, 0, 1), *material),
                                   &NewRenderer(huge, ColorRGBAf(0, 1, 0, 1), *material),
                                   &NewRenderer(small, ColorRGBAf(1, 1, 0, 1), *material)};
    std::vector<BatchInstance> instances;
    for (int32_t i = 0; i < 3; ++i)
    {
        BatchInstance instance;
        // Centres 0.6 apart with sprites 0.4 wide leave gaps of 0.2, so no sprite covers a pixel
        // read for another.
        instance.worldMatrix.SetTranslate(Vector3f(0.6f * float(i - 1), 0.0f, 0.0f));
        instance.renderer = renderers[i];
        instances.push_back(instance);
    }
    BatchDescription batch;
    batch.instances = instances.data();
    batch.count = 3;

    m_Drawing.Clear(1.0f);
    const ChannelAssignments* channels = material->SetPass(0, m_Context, 0);
    ASSERT_NE(channels, nullptr);
    // The count is taken after the clear and the pass set-up, so the difference holds the batch's
    // draws alone.
    const int32_t drawsBefore = Device().GetFrameStats().apiDrawCalls;
    renderers[0]->RenderMultiple(batch, *channels);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls - drawsBefore, 2) << "the large sprite alone, then the batch";
    // Centres at x = -0.6, 0 and 0.6 of the target's -1..1.
    ExpectPixelNear(ReadPixel(kSize / 5, kSize / 2), kRed);
    ExpectPixelNear(ReadPixel(kSize / 2, kSize / 2), kGreen);
    ExpectPixelNear(ReadPixel(4 * kSize / 5, kSize / 2), kYellow);
    // A tenth of the height is 0.8 from the centre line, while the sprites reach only 0.2 from it,
    // so the clear colour must still be there.
    ExpectPixelNear(ReadPixel(kSize / 2, kSize / 10), kBlue);
    EXPECT_EQ(data.GetRefCount(), 1);
}

TEST_F(SpriteRendererGLESTest, TwoChunksFrameAfterFrameDrawEachFramesTintsFromTheReusedBuffers)
{
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    Material* material = GetDefaultSpriteMaterial();
    ASSERT_NE(material, nullptr);
    Sprite& sprite = NewWhiteSprite();
    // One full chunk at x = -0.5, and the rest, the second chunk, at x = 0.5.
    constexpr int32_t kFirstChunk = 8129;
    // 8129 is 127 jobs of 64 sprites plus the one that opens the 128th job. The 871 sprites left
    // over make the second chunk.
    constexpr int32_t kSprites = 9000;
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstance> instances(kSprites);
    for (int32_t i = 0; i < kSprites; ++i)
    {
        renderers.push_back(&NewRenderer(sprite, ColorRGBAf(1, 1, 1, 1), *material));
        // The sprites of a chunk lie on one spot, from -0.7 to -0.3 or from 0.3 to 0.7, so one
        // pixel on each side tells which tints that chunk carried.
        instances[size_t(i)].worldMatrix.SetTranslate(Vector3f(i < kFirstChunk ? -0.5f : 0.5f, 0.0f, 0.0f));
        instances[size_t(i)].renderer = renderers.back();
    }
    BatchDescription batch;
    batch.instances = instances.data();
    batch.count = kSprites;

    // With three tints in rotation, a side shows a different one from both the frame before and
    // the frame before that. In frame 2 the left side is yellow; data left over from frame 0 would
    // show red.
    const std::array<std::pair<ColorRGBAf, Pixel>, 3> tints = {{{ColorRGBAf(1, 0, 0, 1), kRed},
                                                               {ColorRGBAf(0, 1, 0, 1), kGreen},
                                                               {ColorRGBAf(1, 1, 0, 1), kYellow}}};
    GLCallCounterGLES counter(*GetActiveGLWrapper());
    for (size_t frame = 0; frame < 5; ++frame)
    {
        SCOPED_TRACE(frame);
        const auto& [leftTint, left] = tints[frame % 3];
        const auto& [rightTint, right] = tints[(frame + 1) % 3];
        for (int32_t i = 0; i < kSprites; ++i)
            renderers[size_t(i)]->SetColor(i < kFirstChunk ? leftTint : rightTint);
        m_Drawing.Clear(1.0f);
        const ChannelAssignments* channels = material->SetPass(0, m_Context, 0);
        ASSERT_NE(channels, nullptr);
        // Reset after the clear and SetPass, so the counts below belong to RenderMultiple alone.
        counter.Reset();
        const int32_t drawsBefore = Device().GetFrameStats().apiDrawCalls;
        renderers[0]->RenderMultiple(batch, *channels);
        EXPECT_EQ(Device().GetFrameStats().apiDrawCalls - drawsBefore, 2);
        EXPECT_EQ(counter.Count(kGLFunction_glFlush), 0u) << "a real device's flush between the chunks does nothing";
        // The first two frames take the buffers; later frames write the ones the GPU is done with.
        if (frame >= 2)
        {
            EXPECT_EQ(counter.Count(kGLFunction_glGenBuffers), 0u);
            EXPECT_EQ(counter.Count(kGLFunction_glBufferData), 0u);
        }
        ExpectPixelNear(ReadPixel(kSize / 4, kSize / 2), left);
        ExpectPixelNear(ReadPixel(3 * kSize / 4, kSize / 2), right);
        ExpectPixelNear(ReadPixel(kSize / 2, kSize / 10), kBlue);
        // The pixels are read before this, while the frame is still open; the step also hands the
        // device the frame number that lets later frames reuse the buffers.
        NextFrame();
    }
    // Five frames of 9000 renderers each took references on this one sprite; only its own may
    // remain.
    EXPECT_EQ(sprite.GetRenderData().GetSharedData().GetRefCount(), 1);
}
