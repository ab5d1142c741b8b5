// A downloaded avatar made into a sprite by the whole player: the real shell runs, in this process,
// a bundle whose assembly manager names the engine's script assembly, and a module of the test in
// the player loop's overlay slot loads the 64 x 64 avatar PNG into a script texture with LoadImage,
// makes a sprite of it through the script creation call (the whole rectangle, centre pivot, 100
// pixels per unit) and draws the sprite's render data every frame through a dynamic-buffer chunk
// with the "Sprites/Default" shader. The layer's last presented image shows the avatar where the
// sprite stands; a rectangle past the texture raises the creation call's exception.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/InternalCalls.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerspritetest
{
constexpr int32_t kAvatarSide = 64;
constexpr int32_t kAvatarBlock = 8;
constexpr float kPixelsPerUnit = 100.0f;
constexpr uint64_t kFrames = 60;
constexpr const char* kPastTheTexture =
    "Could not create sprite (1.000000, 0.000000, 64.000000, 64.000000) from a 64x64 texture.";

struct ChunkVertex
{
    Vector3f position;
    uint8_t colour[4];
    Vector2f uv;
};

VertexChannelsLayout ChunkLayout()
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, offsetof(ChunkVertex, position), kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = {0, offsetof(ChunkVertex, colour), kChannelFormatColor, 4};
    layout.channels[kVertexChannelTexCoord0] = {0, offsetof(ChunkVertex, uv), kChannelFormatFloat, 2};
    return layout;
}

constexpr uint32_t kChunkChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// The sprite's pivot on the presented image: the middle of its upper left quarter, rows top first.
int32_t PivotX(int32_t width)
{
    return width / 4;
}
int32_t PivotY(int32_t height)
{
    return height / 4;
}

// The test's module: made on the first frame it draws in, on the device the player started.
class SpriteOverlayModule
{
public:
    static void Install() { GetPlayerLoopHooks().CanvasRenderOverlays = &Render; }
    static uint64_t DrawnFrames() { return s_Drawn; }
    static const std::string& Failure() { return s_Failure; }
    static const std::string& PastTheTextureMessage() { return s_PastTheTextureMessage; }

private:
    static void Render(int32_t)
    {
        // The module draws on its own every frame: nothing the player notes, so no frame is held.
        NotePictureChangeFromDrawing();
        GfxDeviceGLES* device = GetGfxDeviceGLES();
        if (!device)
            return;
        static SpriteOverlayModule module;
        module.Draw(*device);
    }

    SpriteOverlayModule() { s_Failure = Prepare(); }

    // The script road: a script texture loaded with the avatar's bytes, cut by the creation call;
    // what went wrong, or nothing.
    std::string Prepare()
    {
        sr::PoolScope pool;
        m_TextureTwin = sr::New<KolviEngine::Texture2D>(2, 2, KolviEngine::TextureFormat::ARGB32, false);
        const std::vector<uint8_t> png = ReadImageFixture("avatar.png");
        if (png.empty() || !m_TextureTwin->LoadImage(ToScriptBytes(png)))
            return "LoadImage refused the avatar";
        m_SpriteTwin = KolviEngine::Sprite::Create(m_TextureTwin.Get(), KolviEngine::Rect(0, 0, kAvatarSide, kAvatarSide),
                                                   KolviEngine::Vector2(0.5f, 0.5f), kPixelsPerUnit, 0,
                                                   KolviEngine::SpriteMeshType::FullRect, KolviEngine::Vector4());
        m_Sprite = EngineObjectOrNull<Sprite>(m_SpriteTwin.Get());
        if (!m_Sprite)
            return "the creation call gave no sprite";
        sr::RaisedClassName(
            [this] {
                KolviEngine::Sprite::Create(m_TextureTwin.Get(), KolviEngine::Rect(1, 0, kAvatarSide, kAvatarSide),
                                            KolviEngine::Vector2(0.5f, 0.5f), kPixelsPerUnit, 0,
                                            KolviEngine::SpriteMeshType::FullRect, KolviEngine::Vector4());
            },
            &s_PastTheTextureMessage);
        Shader* shader = GetScriptMapper() ? GetScriptMapper()->FindShader("Sprites/Default") : nullptr;
        if (!shader)
            return "no Sprites/Default shader";
        m_Material = Material::CreateMaterial(shader, 0);
        m_Material->SetTexture(PropertyNameToId("_MainTex"), m_Sprite->GetRenderData().GetTexture());
        return "";
    }

    // The sprite's vertices are placed on the screen here, one world unit to 100 pixels around the
    // pivot, and handed to the device in normalised device coordinates.
    void Draw(GfxDeviceGLES& device)
    {
        if (!m_Material || !device.GetDynamicVBO())
            return;
        const SpriteMeshReference mesh(m_Sprite->GetRenderData());
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        if (!mesh || !main || !main->surfaceGLES())
            return;
        const float width = float(main->surfaceGLES()->layer->GetDrawableWidth());
        const float height = float(main->surfaceGLES()->layer->GetDrawableHeight());
        if (width <= 0 || height <= 0)
            return;
        const ChannelAssignments* channels = SetClipSpacePass(device, *m_Material, m_Context);
        if (!channels)
            return;
        const SharedSpriteRenderData& arrays = *mesh.Get();
        DynamicVBO& vbo = *device.GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        if (!vbo.GetChunk(sizeof(ChunkVertex), uint32_t(arrays.vertices.size()), uint32_t(arrays.indices.size()),
                          kPrimitiveTriangles, chunk))
            return;
        const float pivotX = float(PivotX(int32_t(width))), pivotY = height - float(PivotY(int32_t(height)));
        auto* vertices = reinterpret_cast<ChunkVertex*>(chunk.vertices);
        for (const SpriteVertex& vertex : arrays.vertices)
        {
            const float x = pivotX + vertex.pos.x * kPixelsPerUnit, y = pivotY + vertex.pos.y * kPixelsPerUnit;
            *vertices++ = {Vector3f(x * 2 / width - 1, y * 2 / height - 1, 0), {255, 255, 255, 255}, vertex.uv};
        }
        std::memcpy(chunk.indices, arrays.indices.data(), arrays.indices.size() * sizeof(uint16_t));
        vbo.ReleaseChunk(chunk, uint32_t(arrays.vertices.size()), uint32_t(arrays.indices.size()));
        vbo.DrawChunk(chunk, *channels, kChunkChannels, device.GetVertexDeclaration(ChunkLayout()));
        ++s_Drawn;
    }

    sr::Ref<KolviEngine::Texture2D> m_TextureTwin;
    sr::Ref<KolviEngine::Sprite> m_SpriteTwin;
    Sprite* m_Sprite = nullptr;
    Material* m_Material = nullptr;
    PassApplyContext m_Context;
    static inline uint64_t s_Drawn = 0;
    static inline std::string s_Failure;
    static inline std::string s_PastTheTextureMessage;
};

// Counts the places that differ: the middle of each of the avatar's blocks against PIL's decode
// (rows top first) where the sprite stands, and the pixels just outside its four edges against
// the avatar's nearest block; every miss goes to standard error.
int32_t CountMisses(const EAGLPresentedImage& last, const std::vector<uint8_t>& reference)
{
    const int32_t left = PivotX(last.width) - kAvatarSide / 2, top = PivotY(last.height) - kAvatarSide / 2;
    int32_t misses = 0;
    auto texel = [&](int32_t column, int32_t row) {
        const uint8_t* at = reference.data() + (size_t(row) * kAvatarSide + size_t(column)) * 4;
        return PresentedPixel{at[0], at[1], at[2], at[3]};
    };
    auto check = [&](int32_t x, int32_t y, const PresentedPixel& expected, bool shown) {
        const PresentedPixel actual = PresentedPixelAt(last, x, y);
        if (IsPresentedPixelNear(actual, expected) == shown)
            return;
        ++misses;
        std::fprintf(stderr, "at %d, %d: %d %d %d %d, %s %d %d %d %d\n", x, y, actual[0], actual[1], actual[2],
                     actual[3], shown ? "expected" : "not expected", expected[0], expected[1], expected[2],
                     expected[3]);
    };
    for (int32_t row = kAvatarBlock / 2; row < kAvatarSide; row += kAvatarBlock)
        for (int32_t column = kAvatarBlock / 2; column < kAvatarSide; column += kAvatarBlock)
            check(left + column, top + row, texel(column, row), true);
    // Within a pixel of the sprite's place (its outermost pixels blend with the texture's far edge):
    // a pixel inside each edge, halfway along a block, shows the avatar, the second one beyond does not.
    const int32_t middle = kAvatarSide / 2 + kAvatarBlock / 2, edge = kAvatarSide - 1;
    check(left + 1, top + middle, texel(0, middle), true);
    check(left - 2, top + middle, texel(0, middle), false);
    check(left + edge - 1, top + middle, texel(edge, middle), true);
    check(left + edge + 2, top + middle, texel(edge, middle), false);
    check(left + middle, top + 1, texel(middle, 0), true);
    check(left + middle, top - 2, texel(middle, 0), false);
    check(left + middle, top + edge - 1, texel(middle, edge), true);
    check(left + middle, top + edge + 2, texel(middle, edge), false);
    return misses;
}

// Writes the bundle: the least player data with an assembly manager naming the engine's script
// assembly, so the script calls have twins to hand back.
bool WriteSpriteBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames({kEngineScriptAssembly});
    });
    if (!WriteBundleDataInEnvironment(description, bundle).empty())
        return false;
    std::error_code failed;
    std::filesystem::copy_file(std::filesystem::path(KOLVI_DEMO_BUNDLE_PATH) / "Info.plist",
                               std::filesystem::path(bundle) / "Info.plist", failed);
    return !failed;
}

// 0 when the sprite was made and drawn every frame, the rectangle past the texture raised its
// message, and the last presented image shows the avatar at the sprite's place.
int RunPlayerWithTheSpriteModuleInFolder()
{
    const std::vector<uint8_t> reference = ReadImageFixture("avatar.rgba");
    if (reference.size() != size_t(kAvatarSide) * kAvatarSide * 4)
        return 2;
    TemporaryFolder folder("player-sprite");
    const std::string bundle = folder.Path() + "/Bundle";
    if (!WriteSpriteBundle(bundle))
        return 3;
    SpriteOverlayModule::Install();
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kFrames, nullptr, last);
    if (!drawn)
        return 4;
    std::fprintf(stderr, "frames %llu, sprites %llu (%s), past the texture: '%s'\n", (unsigned long long)*drawn,
                 (unsigned long long)SpriteOverlayModule::DrawnFrames(), SpriteOverlayModule::Failure().c_str(),
                 SpriteOverlayModule::PastTheTextureMessage().c_str());
    if (SpriteOverlayModule::DrawnFrames() < kFrames || SpriteOverlayModule::PastTheTextureMessage() != kPastTheTexture)
        return 5;
    if (last.width < 2 * kAvatarSide || last.height < 2 * kAvatarSide)
        return 6;
    return CountMisses(last, reference) == 0 ? 0 : 7;
}

// The child exits at once, so the bundle's folder goes before it does.
[[noreturn]] void RunPlayerWithTheSpriteModule()
{
    std::_Exit(RunPlayerWithTheSpriteModuleInFolder());
}

TEST(KolviPlayerSpriteDeathTest, AnAvatarMadeIntoASpriteByTheScriptCallIsDrawnAtTheSpritesPlace)
{
    EXPECT_EXIT(RunPlayerWithTheSpriteModule(), testing::ExitedWithCode(0), "frames 60, sprites");
}
}  // namespace playerspritetest
