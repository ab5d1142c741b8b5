// The sprite renderer on the recording device: its defaults and bounds, the tint and vertex
// layouts it writes, the single and the batched path with their chunks and jobs, its property
// sheet and alpha keyword, and what it does with unusable input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Animator/RecordingAnimationModule.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The text begins with "Hero", the name NewRenderer gives its object by default. The test counts
// exact messages, so the two must change together.
constexpr const char* kTwoMaterialsWarning =
    "Hero has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
    "SpriteRenderer's material list.";

// The colour space the fixture's query answers: 1 is linear, 0 is gamma. It is global because the
// query is a lambda without captures; the fixture's destructor sets it back to 0 for the next
// test.
int32_t g_ColorSpace = 0;

void RegisterSpriteRendererTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

// Position is the first channel of every layout, so it lies at the start of the vertex: vertex 5
// at stride 24 begins at byte 120. The copy through memcpy avoids reading floats through a byte
// pointer.
Vector3f ReadPosition(const RecordedDynamicVBOChunk& chunk, uint32_t vertex)
{
    Vector3f position;
    std::memcpy(&position, chunk.vertices.data() + size_t(vertex) * chunk.stride, sizeof(position));
    return position;
}

class SpriteRendererTest : public ::testing::Test
{
protected:
    SpriteRendererTest()
    {
        // The device comes first, before the property names and the shader language. The
        // destructor takes them down in reverse, after the objects that use them are gone.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        // The value is read at each query, so a test can switch the colour space between two draws
        // by assigning the global.
        SetActiveColorSpaceQuery([] { return g_ColorSpace; });
    }
    ~SpriteRendererTest() override
    {
        // Objects go first, while the device, the property names and the shader language they may
        // use are still up.
        DestroyAllLiveObjects();
        SetActiveColorSpaceQuery(nullptr);
        g_ColorSpace = 0;
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }
    // The cast holds because the fixture installs a recording device, and a test that swaps the
    // device must install the same kind.
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    RecordingDynamicVBO& VBO() { return Device().GetRecordingDynamicVBO(); }

    // A 64 x 64 pixel sprite at 100 pixels per unit with its pivot at (0.25, 0.5); with a vertex
    // count its mesh is replaced by that many vertices in quads (x = vertex index).
    Sprite& NewSprite(uint32_t vertexCount = 4, Texture2D* texture = nullptr)
    {
        Sprite& sprite = *CreateObject<Sprite>(kMemBaseObject);
        sprite.Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.25f, 0.5f), 0, kSpriteMeshTypeFullRect,
                          Vector4f(0, 0, 0, 0), false, 100.0f);
        SharedSpriteRenderData& data = sprite.GetRenderData().GetSharedData();
        // Four keeps the quad that Initialize built. Other counts, 0 included, replace the mesh; 0
        // leaves a sprite with nothing to draw.
        if (vertexCount != 4)
        {
            // The new elements hold no defined values until the loop below writes each one.
            data.vertices.resize_uninitialized(vertexCount);
            data.indices.clear();
            for (uint32_t v = 0; v < vertexCount; ++v)
                data.vertices[v] = SpriteVertex{Vector3f(float(v), 0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
            // Only whole quads get indices: 8 vertices give 12, and 0 gives none. The cast to 16
            // bits limits the count to 65,536 vertices.
            for (uint32_t quad = 0; quad + 4 <= vertexCount; quad += 4)
                for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u})
                    data.indices.push_back(uint16_t(quad + corner));
        }
        return sprite;
    }
    // A null sprite leaves the renderer as it was created, which the tests of the defaults and of
    // the stored form need.
    SpriteRenderer& NewRenderer(Sprite* sprite, const char* name = "Hero")
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "SpriteRenderer"});
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        if (sprite)
            renderer.SetSprite(sprite);
        return renderer;
    }
    Material& NewMaterial()
    {
        Material& material = *CreateObject<Material>(kMemBaseObject);
        material.Reset();
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }
    // Bit n of the mask binds channel n. 0x0D has bits 0, 2 and 3 set: position, colour and uv,
    // without the normal at bit 1. Bits above 7 are ignored.
    static ChannelAssignments Channels(uint32_t mask)
    {
        ChannelAssignments channels;
        for (int32_t channel = 0; channel < 8; ++channel)
            if (mask & (1u << channel))
                channels.Bind(channel, channel);
        return channels;
    }
    // A batch of the renderers at x offsets 10 * index, each drawing sub-set 0.
    void RenderBatch(const std::vector<SpriteRenderer*>& renderers, uint32_t channelMask = 0x0D)
    {
        // The batch only points into this vector, so it must stay alive and unchanged until
        // RenderMultiple returns. The list must not be empty, as the first renderer takes the call
        // for all of them.
        std::vector<BatchInstance> instances;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            BatchInstance instance;
            instance.worldMatrix.SetTranslate(Vector3f(10.0f * float(i), 0.0f, 0.0f));
            instance.renderer = renderers[i];
            instances.push_back(instance);
        }
        BatchDescription batch;
        batch.instances = instances.data();
        batch.count = int32_t(instances.size());
        renderers[0]->RenderMultiple(batch, Channels(channelMask));
    }
    // Renderers of one shared sprite.
    std::vector<SpriteRenderer*> NewRenderers(Sprite& sprite, size_t count)
    {
        std::vector<SpriteRenderer*> renderers;
        for (size_t i = 0; i < count; ++i)
            renderers.push_back(&NewRenderer(&sprite));
        return renderers;
    }
    // Counts chunks that were drawn, not just recorded. The total runs over everything the current
    // device has recorded, so a test with several batches compares it with an earlier count or
    // adds them up.
    static size_t CountDrawnChunks()
    {
        size_t drawn = 0;
        for (const RecordedDynamicVBOChunk& chunk :
             static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetRecordingDynamicVBO().GetChunks())
            drawn += chunk.drawCount != 0 ? 1 : 0;
        return drawn;
    }

    // As a member it is built before the constructor's body and destroyed after the destructor's,
    // so the classes are registered for as long as the fixture creates and destroys objects.
    ObjectModelEnvironment m_Environment{&RegisterSpriteRendererTestClasses};
};
} // namespace

TEST_F(SpriteRendererTest, ANewRendererCastsAndReceivesNoShadowsAndUsesNoProbes)
{
    SpriteRenderer& renderer = NewRenderer(nullptr);
    EXPECT_EQ(renderer.m_CastShadows, 0);
    EXPECT_FALSE(renderer.m_ReceiveShadows);
    EXPECT_EQ(renderer.m_ReflectionProbeUsage, 0u);
    EXPECT_EQ(renderer.m_LightProbeUsage, 0u);
    EXPECT_EQ(renderer.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(renderer.GetRendererType(), kRendererSprite);
    // The fixture never invokes the callback that looks the material up, so ResetHook has none to
    // assign and must still leave exactly one slot.
    ASSERT_EQ(GetDefaultSpriteMaterial(), nullptr);
    renderer.ResetHook();
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialID(0), 0) << "no default material loaded yet: the slot stays empty";
}

TEST_F(SpriteRendererTest, TheLocalBoundsAreTheSpritesFlippedAsAskedWithADepthOfATenth)
{
    // Pivot (0.25, 0.5) of 0.64 units: x from -0.16 to 0.48, y from -0.32 to 0.32.
    struct BoundsCase
    {
        bool flipX, flipY;
        float centerX, centerY;
    };
    // The centre is (-0.16 + 0.48) / 2 = 0.16 and the half width 0.32. Flipping x mirrors the
    // range to -0.48..0.16, so the centre becomes -0.16. The pivot is halfway up, so flipping y
    // changes nothing here.
    const BoundsCase cases[] = {{false, false, 0.16f, 0.0f}, {true, false, -0.16f, 0.0f}, {false, true, 0.16f, 0.0f}};
    SpriteRenderer& renderer = NewRenderer(&NewSprite());
    // The depth of 5 shows in the world bounds alone, so the loop can tell that they follow the
    // transform as well as the flips.
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 5));
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flip x " << c.flipX << ", flip y " << c.flipY);
        renderer.SetFlipX(c.flipX);
        renderer.SetFlipY(c.flipY);
        AABB local, world;
        renderer.GetLocalAABB(local);
        renderer.GetWorldAABB(world);
        EXPECT_NEAR(local.m_Center.x, c.centerX, 1e-6f);
        EXPECT_NEAR(local.m_Center.y, c.centerY, 1e-6f);
        EXPECT_NEAR(local.m_Extent.x, 0.32f, 1e-6f);
        EXPECT_NEAR(local.m_Extent.z, 0.1f, 1e-6f);
        EXPECT_NEAR(world.m_Center.z, 5.0f, 1e-6f);
    }
    // Without a sprite even the depth of a tenth is gone: centre and extent are both zero.
    renderer.SetSprite(nullptr);
    AABB none;
    renderer.GetLocalAABB(none);
    EXPECT_EQ(none.m_Center, Vector3f::zero);
    EXPECT_EQ(none.m_Extent, Vector3f::zero);
}

TEST_F(SpriteRendererTest, TheTransformKindIsNonUniformWithoutTheMirroredBit)
{
    SpriteRenderer& renderer = NewRenderer(&NewSprite());
    // A scale of -1 in x mirrors the object. The comparison is with exactly 2, so a mirrored bit
    // added to the kind would fail it.
    renderer.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(renderer.GetTransformInfo().transformType, 2);
}

TEST_F(SpriteRendererTest, TheTintIsWrittenInTheActiveColorSpaceWithAlphaKept)
{
    struct TintCase
    {
        int32_t colorSpace;
        uint8_t red;
    };
    // 0.5 is 0.2140 in linear space: 0.2140 * 255 + 0.5 truncates to 55.
    const TintCase cases[] = {{1, 55}, {0, 128}};
    SpriteRenderer& renderer = NewRenderer(&NewSprite());
    // Set once for both cases: only the colour space changes between the draws, so the conversion
    // has to happen when the vertices are written. Green at 1 and blue at 0 are the same in both
    // spaces.
    renderer.SetColor(ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f));
    for (const TintCase& c : cases)
    {
        SCOPED_TRACE(c.colorSpace == 1 ? "linear" : "gamma");
        g_ColorSpace = c.colorSpace;
        renderer.Render(0, Channels(0x0D));
        const RecordedDynamicVBOChunk& chunk = VBO().GetChunks().back();
        ASSERT_EQ(chunk.stride, 24u);
        // The colour follows the position's three floats, so it starts at byte 12, as four bytes
        // in the order r, g, b, a.
        const uint8_t* color = chunk.vertices.data() + 12;
        EXPECT_EQ(color[0], c.red);
        EXPECT_EQ(color[1], 255);
        EXPECT_EQ(color[2], 0);
        EXPECT_EQ(color[3], 128) << "alpha is never converted";
    }
    // Ties the 0.2140 behind the expected 55 to the engine's own conversion. In gamma space 0.5 *
    // 255 + 0.5 gives 128.
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.2140f, 1e-4f);
}

TEST_F(SpriteRendererTest, TheShadersChannelsChooseTheLayoutAndStrideOfBothPaths)
{
    // The stride adds up the supplied channels: 12 bytes of position, 4 of colour and 8 of uv make
    // 24. A normal adds 12 for 36, and a tangent 16 more for 52. A requested channel that is not
    // supplied adds nothing.
    struct LayoutCase
    {
        const char* name;
        uint32_t requested;
        uint32_t mask;
        uint32_t stride;
    };
    const LayoutCase cases[] = {
        {"position, colour, uv", 0x0D, 0x0D, 24},
        {"with normal", 0x0F, 0x0F, 36},
        {"with normal and tangent", 0x8F, 0x8F, 52},
        {"a tangent without normal is left out", 0x8D, 0x0D, 24},
        {"other channels are never supplied", 0x7D, 0x0D, 24},
    };
    Sprite& sprite = NewSprite();
    std::vector<SpriteRenderer*> pair = NewRenderers(sprite, 2);
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSpriteChannelMask(c.requested), c.mask);
        // The last chunk's stride is read right after each path, since both paths add to the same
        // list.
        pair[0]->Render(0, Channels(c.requested));
        EXPECT_EQ(VBO().GetChunks().back().stride, c.stride);
        RenderBatch(pair, c.requested);
        const RecordedDynamicVBOChunk& batched = VBO().GetChunks().back();
        EXPECT_EQ(batched.stride, c.stride);
        // The draw's mask may hold more bits than the sprite supplies, so only the supplied ones
        // are compared.
        EXPECT_EQ(batched.drawChannelMask & c.mask, c.mask);
    }
}

TEST_F(SpriteRendererTest, TheSinglePathDrawsTheSpriteInItsOwnSpaceWithTheFlipsAndTheBatchInWorldSpace)
{
    Sprite& sprite = NewSprite();
    std::vector<SpriteRenderer*> renderers = NewRenderers(sprite, 2);
    renderers[1]->SetFlipX(true);
    // The single path: local corners, x mirrored; the device's world matrix places them.
    renderers[1]->Render(0, Channels(0x0D));
    // A copy, not a reference: the batch below adds to the device's list of chunks, which may move
    // its elements.
    const RecordedDynamicVBOChunk single = VBO().GetChunks().back();
    EXPECT_EQ(single.drawCount, 1u);
    // The batch: the second renderer at x = 10, already in world space.
    RenderBatch(renderers);
    const RecordedDynamicVBOChunk& batched = VBO().GetChunks().back();
    ASSERT_EQ(batched.verticesWritten, 8u);
    // The batch's positions are already in world space, so any other matrix would place the
    // sprites twice.
    EXPECT_EQ(Device().GetWorldMatrix(), Matrix4x4f::identity);
    Matrix4x4f world;
    // The same matrix RenderBatch gives the renderer at index 1, 10 * 1 in x.
    world.SetTranslate(Vector3f(10, 0, 0));
    const std::vector<SpriteVertex>& source = {sprite.GetRenderData().GetSharedData().vertices.begin(),
                                               sprite.GetRenderData().GetSharedData().vertices.end()};
    for (uint32_t v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        const Vector3f local = ReadPosition(single, v);
        EXPECT_FLOAT_EQ(local.x, -source[v].pos.x);
        // Moving the single path's vertex by the world matrix must give the batch's vertex. The
        // second renderer's vertices start at 4, behind the first's quad.
        const Vector3f viaRender = world.MultiplyPoint3(local);
        const Vector3f viaBatch = ReadPosition(batched, 4 + v);
        EXPECT_FLOAT_EQ(viaBatch.x, viaRender.x);
        EXPECT_FLOAT_EQ(viaBatch.y, viaRender.y);
        EXPECT_FLOAT_EQ(viaBatch.z, viaRender.z);
        EXPECT_FLOAT_EQ(ReadPosition(batched, v).x, source[v].pos.x) << "the first renderer is not flipped";
    }
    // The second sprite's indices follow the first's four vertices.
    EXPECT_EQ(batched.indices[6], uint16_t(sprite.GetRenderData().GetSharedData().indices[0] + 4));
}

TEST_F(SpriteRendererTest, TheBatchSplitsIntoJobsOf64SpritesAndChunksBelow32768Vertices)
{
    struct SplitCase
    {
        const char* name;
        uint32_t vertices;
        size_t sprites;
        // One inner list for each chunk, holding the vertex count of each of its jobs in order.
        std::vector<std::vector<uint32_t>> jobVertexCounts;
    };
    // 200 quads are three jobs of 64 sprites, 256 vertices each, and one of 8 with 32. Sixteen
    // sprites of 2000 vertices make 32,000, and a seventeenth would reach 34,000, above the limit
    // of 32,768. Both chunks then hold a single job, as 17 sprites are fewer than 64.
    const SplitCase cases[] = {
        {"200 quads: one chunk of 800 vertices", 4, 200, {{256, 256, 256, 32}}},
        {"the 17th sprite of 2000 vertices opens a second chunk", 2000, 17, {{32000}, {2000}}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A device for each case, so its chunks and scheduled jobs start empty and can be compared
        // as whole lists.
        RecordingGfxDevice& device = *new RecordingGfxDevice(kGfxRendererOpenGLES3x);
        SetGfxDevice(&device);
        Sprite& sprite = NewSprite(c.vertices);
        RenderBatch(NewRenderers(sprite, c.sprites));
        EXPECT_EQ(device.GetScheduledJobVertexCounts(), c.jobVertexCounts);
        const std::vector<RecordedDynamicVBOChunk>& chunks = device.GetRecordingDynamicVBO().GetChunks();
        ASSERT_EQ(chunks.size(), c.jobVertexCounts.size());
        for (size_t k = 0; k < chunks.size(); ++k)
        {
            uint32_t total = 0;
            for (uint32_t count : c.jobVertexCounts[k])
                total += count;
            EXPECT_EQ(chunks[k].drawCount, 1u);
            ASSERT_EQ(chunks[k].drawRanges.size(), 1u);
            EXPECT_EQ(chunks[k].drawRanges[0].vertexCount, total);
            // Six indices for every four vertices: 800 vertices give 1200, and 32,000 give 48,000.
            EXPECT_EQ(chunks[k].drawRanges[0].indexCount, total / 4 * 6);
        }
        EXPECT_EQ(sprite.GetRenderData().GetSharedData().GetRefCount(), 1) << "every job gave its references back";
        // The objects go before the device they were drawn with, in the fixture's own order.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
    }
    // The loop has destroyed its last device, but the fixture's destructor destroys objects and
    // then a device, so one must be installed again.
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
}

// The job count sets this limit, not the vertices. The 128th job closes the chunk as soon as one
// sprite has opened it: 127 * 64 + 1 = 8129. Their 32,516 vertices would still leave room below
// 32,768.
TEST_F(SpriteRendererTest, OneDrawTakesAtMost8129Sprites)
{
    Sprite& sprite = NewSprite(4);
    std::vector<SpriteRenderer*> renderers = NewRenderers(sprite, 8130);
    // All but the last renderer, which makes 8129.
    std::vector<SpriteRenderer*> most(renderers.begin(), renderers.end() - 1);
    RenderBatch(most);
    EXPECT_EQ(CountDrawnChunks(), 1u);
    ASSERT_EQ(Device().GetScheduledJobVertexCounts().size(), 1u);
    EXPECT_EQ(Device().GetScheduledJobVertexCounts()[0].size(), 128u);
    EXPECT_EQ(Device().GetScheduledJobVertexCounts()[0].back(), 4u) << "the last job holds the one sprite that opened it";
    RenderBatch(renderers);
    // The count includes the first batch's single chunk; the second batch adds two.
    EXPECT_EQ(CountDrawnChunks(), 3u) << "8130 sprites need a second draw";
    EXPECT_EQ(Device().GetScheduledJobVertexCounts().back(), std::vector<uint32_t>{4u});
}

TEST_F(SpriteRendererTest, TheDeviceIsFlushedBetweenTheChunksOfABatchAndNotAfterItsLast)
{
    struct FlushCase
    {
        const char* name;
        uint32_t vertices;
        size_t sprites;
        size_t chunks;
    };
    // 8129 quads just fit one draw and 8130 need two. Of the 40 sprites with 2000 vertices, 16 fit
    // a chunk, so they split into 16, 16 and 8.
    const FlushCase cases[] = {
        {"one chunk", 4, 8129, 1},
        {"two chunks", 4, 8130, 2},
        {"three chunks", 2000, 40, 3},
    };
    for (const FlushCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Device().ClearCalls();
        // Taken before the batch, so that the difference counts this case's chunks alone.
        const size_t chunksBefore = CountDrawnChunks();
        Sprite& sprite = NewSprite(c.vertices);
        RenderBatch(NewRenderers(sprite, c.sprites));
        EXPECT_EQ(CountDrawnChunks() - chunksBefore, c.chunks);
        EXPECT_EQ(Device().CountCalls(GfxDeviceCall::FlushCommands), c.chunks - 1);
    }
}

TEST_F(SpriteRendererTest, EachRendererOfABatchKeepsItsOwnSpriteAndTintWhenNeighboursChange)
{
    Sprite& quad = NewSprite(4);
    Sprite& strip = NewSprite(8);
    const ColorRGBAf red(1, 0, 0, 1);
    const ColorRGBAf blue(0, 0, 1, 1);
    struct Entry
    {
        Sprite* sprite;
        ColorRGBAf tint;
    };
    // Neighbours that match, that differ in both sprite and tint, and that differ in tint alone.
    // Data carried over from the previous renderer would show at one of these steps.
    const Entry entries[] = {{&quad, red}, {&quad, red}, {&strip, blue}, {&quad, red}, {&quad, blue}};
    std::vector<SpriteRenderer*> renderers;
    for (const Entry& entry : entries)
    {
        renderers.push_back(&NewRenderer(entry.sprite));
        renderers.back()->SetColor(entry.tint);
    }
    RenderBatch(renderers);
    const std::vector<RecordedDynamicVBOChunk>& chunks = VBO().GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    const RecordedDynamicVBOChunk& chunk = chunks[0];
    ASSERT_EQ(chunk.stride, 24u);
    // Four quads of 4 vertices and one strip of 8 make 24, all in one draw despite the changes.
    ASSERT_EQ(chunk.drawRanges.at(0).vertexCount, 24u);
    // Runs on across the renderers, as their vertices lie back to back in the chunk. The strip's 8
    // vertices move the renderers after it by 4 more than a quad would.
    uint32_t vertex = 0;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        SCOPED_TRACE("renderer " + std::to_string(i));
        const SharedSpriteRenderData& data = entries[i].sprite->GetRenderData().GetSharedData();
        for (uint32_t k = 0; k < uint32_t(data.vertices.size()); ++k, ++vertex)
        {
            // RenderBatch puts renderer i at 10 * i, and its sprite's own x is added to that.
            EXPECT_FLOAT_EQ(ReadPosition(chunk, vertex).x, 10.0f * float(i) + data.vertices[k].pos.x);
            // Byte 12 of the 24-byte vertex is the colour's red, and two bytes on is its blue. The
            // tints are 0 or 1 in each part, so the colour space does not matter.
            const uint8_t* color = chunk.vertices.data() + size_t(vertex) * 24 + 12;
            EXPECT_EQ(color[0], entries[i].tint.r > 0 ? 255 : 0);
            EXPECT_EQ(color[2], entries[i].tint.b > 0 ? 255 : 0);
        }
    }
    EXPECT_EQ(quad.GetRenderData().GetSharedData().GetRefCount(), 1) << "every reference given back";
    EXPECT_EQ(strip.GetRenderData().GetSharedData().GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, ASpriteTooLargeForAChunkDrawsAloneAndTheBatchGoesOn)
{
    Sprite& small = NewSprite(4);
    Sprite& huge = NewSprite(40000);
    std::vector<SpriteRenderer*> renderers = {&NewRenderer(&small), &NewRenderer(&huge), &NewRenderer(&small)};
    RenderBatch(renderers);
    const std::vector<RecordedDynamicVBOChunk>& chunks = VBO().GetChunks();
    ASSERT_EQ(chunks.size(), 2u);
    // The large sprite is second in the batch but has the first chunk: it is drawn at once, while
    // the small sprites are still being gathered. Draw order therefore differs from batch order
    // here.
    EXPECT_EQ(chunks[0].verticesWritten, 40000u) << "the large sprite through the single path";
    EXPECT_EQ(chunks[0].drawCount, 1u);
    EXPECT_EQ(chunks[1].drawRanges.at(0).vertexCount, 8u) << "both small sprites in the batch's chunk";
    // Vertex 4 is the third renderer's first, because the skipped sprite leaves no gap in the
    // chunk. Its x offset is still 20, from its index 2 in the batch.
    EXPECT_FLOAT_EQ(ReadPosition(chunks[1], 4).x, 20.0f + small.GetRenderData().GetSharedData().vertices[0].pos.x)
        << "the third renderer keeps its own matrix";
    EXPECT_EQ(huge.GetRenderData().GetSharedData().GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, NothingToDrawOrNoChunkDrawsNothingSaysNothingAndKeepsNoReference)
{
    LogCapture log;
    Sprite& empty = NewSprite(0);
    SpriteRenderer& none = NewRenderer(&empty);
    none.Render(0, Channels(0x0D));
    // One renderer's sprite has no vertices, the other has no sprite at all. Neither may lead to a
    // chunk, a job or a message.
    RenderBatch({&none, &NewRenderer(nullptr)});
    EXPECT_TRUE(VBO().GetChunks().empty());
    EXPECT_TRUE(Device().GetScheduledJobVertexCounts().empty());

    Sprite& sprite = NewSprite();
    std::vector<SpriteRenderer*> renderers = NewRenderers(sprite, 3);
    // From here the buffer gives no chunk, so both paths have taken their references when they
    // learn that they cannot write.
    VBO().refuseChunks = true;
    renderers[0]->Render(0, Channels(0x0D));
    RenderBatch(renderers);
    EXPECT_EQ(CountDrawnChunks(), 0u);
    // The batch's job list is recorded even though the chunk was refused, so the references it
    // holds still have to be given back, as the next check shows.
    EXPECT_EQ(Device().GetScheduledJobVertexCounts().size(), 1u);
    EXPECT_EQ(sprite.GetRenderData().GetSharedData().GetRefCount(), 1) << "both paths gave their references back";
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(SpriteRendererTest, ASecondMaterialWarnsWithTheObjectsNameAndDrawsOnlyTheFirst)
{
    LogCapture log;
    SpriteRenderer& renderer = NewRenderer(&NewSprite());
    renderer.SetMaterialCount(2);
    // Two calls, one for each material, must give one warning and one draw; sub-set 1 adds no
    // chunk.
    renderer.Render(0, Channels(0x0D));
    renderer.Render(1, Channels(0x0D));
    EXPECT_EQ(log.CountMessage(kTwoMaterialsWarning), 1u);
    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    EXPECT_EQ(VBO().GetChunks()[0].drawCount, 1u);
}

TEST_F(SpriteRendererTest, TheSheetHoldsTheSpriteTextureAndItsTexelSize)
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    // The texture gets its size before the sprite is set, because the sheet is rebuilt only when
    // the sprite changes. Width and height differ, so swapped values would show.
    ASSERT_TRUE(texture.InitTexture(64, 32, kTexFormatRGBA32, 0));
    SpriteRenderer& renderer = NewRenderer(&NewSprite(4, &texture));
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    const int32_t mainTex = sheet->FindProperty(PropertyNameToId("_MainTex"));
    ASSERT_GE(mainTex, 0);
    EXPECT_EQ(sheet->GetTexture(mainTex).textureID, texture.GetTextureID());
    EXPECT_EQ(sheet->GetTexture(mainTex).textureDimension, kTexDim2D);
    const int32_t texelSize = sheet->FindVector(PropertyNameToId("_MainTex_TexelSize"));
    ASSERT_GE(texelSize, 0);
    // The vector is (1 / width, 1 / height, width, height).
    const ShaderVector4& value = sheet->GetVector(texelSize);
    EXPECT_FLOAT_EQ(value.x, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(value.y, 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(value.z, 64.0f);
    EXPECT_FLOAT_EQ(value.w, 32.0f);
    // A negative index means the sheet has no such property: a sprite without an alpha texture
    // adds none.
    EXPECT_LT(sheet->FindProperty(PropertyNameToId("_AlphaTex")), 0);

    // The single path hands the sheet to the device before its draw.
    Device().ClearCalls();
    renderer.Render(0, Channels(0x0D));
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 1u);
}

TEST_F(SpriteRendererTest, AnAlphaTextureTurnsTheExternalAlphaKeywordOnInEveryMaterialUntilTheSpriteChanges)
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    Texture2D& alpha = *CreateObject<Texture2D>(kMemBaseObject);
    ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32, 0));
    ASSERT_TRUE(alpha.InitTexture(16, 16, kTexFormatRGBA32, 0));
    Sprite& withAlpha = NewSprite(4, &texture);
    // Set before SetSprite, which reads the textures once. The other sprite shares the colour
    // texture, so the alpha texture is the only difference between the two.
    withAlpha.GetRenderData().alphaTexture = &alpha;
    Sprite& plain = NewSprite(4, &texture);
    Material& first = NewMaterial();
    Material& second = NewMaterial();
    SpriteRenderer& renderer = NewRenderer(nullptr);
    // Both slots are filled while the renderer has no sprite, so the SetSprite below has to reach
    // both materials by itself.
    renderer.SetMaterialCount(2);
    renderer.SetMaterialPPtr(0, &first);
    renderer.SetMaterialPPtr(1, &second);

    renderer.SetSprite(&withAlpha);
    const int32_t alphaTex = renderer.GetCustomProperties()->FindProperty(PropertyNameToId("_AlphaTex"));
    ASSERT_GE(alphaTex, 0);
    EXPECT_EQ(renderer.GetCustomProperties()->GetTexture(alphaTex).textureID, alpha.GetTextureID());
    for (Material* material : {&first, &second})
        EXPECT_NE(material->GetShaderKeywords().find("ETC1_EXTERNAL_ALPHA"), std::string::npos);

    // A tint change leaves bounds and keywords alone and shows at the next draw.
    AABB before, after;
    renderer.GetLocalAABB(before);
    renderer.SetColor(ColorRGBAf(0, 0, 1, 1));
    renderer.GetLocalAABB(after);
    EXPECT_EQ(before.m_Center, after.m_Center);
    EXPECT_NE(first.GetShaderKeywords().find("ETC1_EXTERNAL_ALPHA"), std::string::npos);
    renderer.Render(0, Channels(0x0D));
    // Byte 12 starts the first vertex's colour, so 12 + 2 is blue and 12 + 0 is red. The renderer
    // was white before, so a red byte of 0 proves that the new tint was read.
    EXPECT_EQ(VBO().GetChunks().back().vertices[12 + 2], 255);
    EXPECT_EQ(VBO().GetChunks().back().vertices[12 + 0], 0);

    // The keyword belongs to the materials, not to the renderer's sheet, so a sprite without an
    // alpha texture has to turn it off again in each of them.
    renderer.SetSprite(&plain);
    for (Material* material : {&first, &second})
        EXPECT_EQ(material->GetShaderKeywords().find("ETC1_EXTERNAL_ALPHA"), std::string::npos);
}

TEST_F(SpriteRendererTest, TheStoredFormAppendsSpriteColourAndFlipsAndReadsBackInBothByteOrders)
{
    Sprite& sprite = NewSprite();
    SpriteRenderer& written = NewRenderer(&sprite);
    written.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    written.SetFlipX(true);
    const TypeTree tree = TreeOf(written);
    struct FieldCase
    {
        const char* name;
        const char* type;
    };
    const FieldCase cases[] = {{"m_Sprite", "PPtr<Sprite>"}, {"m_Color", "ColorRGBA"}, {"m_FlipX", "bool"},
                               {"m_FlipY", "bool"}};
    // The walk starts at the field just before the sprite renderer's own and moves one sibling at
    // a time, so a field added, dropped or moved among the four breaks it.
    TypeTreeCursor node = tree.Root().FindChildByPath("m_SortingOrder");
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(node.IsNull());
        node = node.NextSibling();
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Name(), c.name);
        EXPECT_STREQ(node.Type(), c.type);
    }
    EXPECT_TRUE(node.NextSibling().IsNull()) << "nothing follows m_FlipY";

    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "other byte order" : "native");
        // A new renderer for each byte order starts white, unflipped and without a sprite, so the
        // values checked below can only come from the bytes.
        SpriteRenderer& read = NewRenderer(nullptr);
        if (swapped)
            ReadObjectBytes<SwappedReadTransfer>(read, OtherByteOrder(tree, bytes));
        else
            ReadObjectBytes<ReadTransfer>(read, bytes);
        EXPECT_EQ(read.GetSprite(), &sprite);
        // Quarters are exact in binary floating point, so the colour can be compared for equality.
        // The two flips differ, which shows if they were read in the wrong order.
        EXPECT_EQ(read.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_TRUE(read.GetFlipX());
        EXPECT_FALSE(read.GetFlipY());
    }
}

TEST_F(SpriteRendererTest, ARectTransformResetTakesTheSpritesSizeAndPivot)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Icon", {"Transform", "SpriteRenderer"});
    SpriteRenderer& renderer = *gameObject.QueryComponent<SpriteRenderer>();
    Sprite& sprite = *CreateObject<Sprite>(kMemBaseObject);
    sprite.Initialize(nullptr, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.25f), 0, kSpriteMeshTypeFullRect,
                      Vector4f(0, 0, 0, 0), false, 100.0f);
    // The sprite must be in place before the RectTransform is added, because the new component
    // takes its size and pivot from it: 64 and 32 pixels at 100 per unit give 0.64 and 0.32.
    renderer.SetSprite(&sprite);
    std::string error;
    auto* rect = static_cast<UI::RectTransform*>(ProduceAndAttachComponent(gameObject, kClassID_RectTransform, error));
    ASSERT_NE(rect, nullptr) << error;
    EXPECT_NEAR(rect->GetSizeDelta().x, 0.64f, 1e-6f);
    EXPECT_NEAR(rect->GetSizeDelta().y, 0.32f, 1e-6f);
    EXPECT_NEAR(rect->GetPivot().x, 0.25f, 1e-6f);
    EXPECT_NEAR(rect->GetPivot().y, 0.25f, 1e-6f);

    // With the sprite gone, another reset must give the plain size of (1, 1) and not keep 0.64 by
    // 0.32.
    renderer.SetSprite(nullptr);
    rect->Reset();
    rect->ResetHook();
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(1, 1));
}

TEST(SpriteRendererAnimationTest, ClipsSwapTheSpriteThroughTheBindingRegisteredOnlyWithAnAnimationModule)
{
    {
        // The classes start up and shut down once with no module set. The environment below starts
        // them again, so the registrations recorded later come from that second start alone.
        ObjectModelEnvironment withoutModule(&RegisterSpriteRendererTestClasses);
    }
    // Declared outside the inner scope so that it outlives the environment, whose classes register
    // their bindings with it.
    RecordingAnimationModule animation;
    SetIAnimation(&animation);
    {
        ObjectModelEnvironment environment(&RegisterSpriteRendererTestClasses);
        // The renderer classes' start-up registers the skinned renderer's blend shapes too.
        std::vector<RecordingAnimationModule::Registration> sprites;
        for (const RecordingAnimationModule::Registration& registration : animation.registrations)
            if (registration.classID == 212)
                sprites.push_back(registration);
        ASSERT_EQ(sprites.size(), 1u) << "one sprite binding, and none before the module answered";
        EXPECT_EQ(sprites[0].kind, 23);
        const IAnimationBinding& binding = *sprites[0].binding;

        GenericBinding generic;
        // A value other than the expected 0, so the check after the accepted call proves that
        // GenerateBinding wrote the attribute.
        generic.attribute = 7;
        EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic)) << "only object-reference curves";
        EXPECT_FALSE(binding.GenerateBinding("m_Color", true, generic));
        EXPECT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
        EXPECT_EQ(generic.attribute, 0u);

        Kolvi::GameObject& object = CreateGameObject("Walker", {"Transform", "SpriteRenderer"});
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        Sprite& sprite = *CreateObject<Sprite>(kMemBaseObject);
        sprite.Initialize(nullptr, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                          Vector4f(0, 0, 0, 0), false, 100.0f);
        BoundCurve bound;
        EXPECT_EQ(binding.BindValue(renderer, generic, bound), 213);
        // The binding works on the curve's target, so the renderer has to be filled in before a
        // value is set or read.
        bound.targetObject = &renderer;
        // The curve carries an instance ID, not a pointer. The renderer must end up with the
        // sprite itself and with its bounds: 32 pixels at 100 per unit, halved, are 0.16.
        binding.SetPPtrValue(bound, sprite.GetInstanceID());
        EXPECT_EQ(renderer.GetSprite(), &sprite);
        EXPECT_EQ(binding.GetPPtrValue(bound), sprite.GetInstanceID());
        AABB local;
        renderer.GetLocalAABB(local);
        EXPECT_NEAR(local.m_Extent.x, 0.16f, 1e-6f) << "the swapped sprite's bounds";
        // The binding holds an object reference, so asking it for a float gives 0.
        EXPECT_EQ(binding.GetFloatValue(bound), 0.0f);
        DestroyAllLiveObjects();
    }
    // Cleared after the environment has shut its classes down, and before the local module goes
    // out of scope, so the global never points at a dead object.
    SetIAnimation(nullptr);
}
