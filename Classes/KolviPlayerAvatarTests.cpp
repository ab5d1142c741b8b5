// A downloaded avatar drawn by the whole player: a module of the test joins the player loop's
// rendering step through its overlay hook slot, loads a 64 x 64 PNG into a texture with LoadImage
// on its first frame and draws it every frame over the upper left quarter of the screen with the
// built-in "Hidden/BlitCopy" material, while the real shell runs the demo bundle in this process.
// The layer's last presented image shows the avatar's blocks there and the clear colour elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playeravatartest
{
using namespace glesdrawtest;

constexpr int32_t kAvatarSide = 64;
constexpr int32_t kAvatarBlock = 8;
constexpr uint64_t kFrames = 60;
// Set on the first frame, so every later frame begins with it.
constexpr float kClearColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
constexpr Pixel kClearPixel = {64, 128, 191, 255};

// The upper left quarter in normalised device coordinates, each corner with its texture
// coordinate: the picture's top row (the texture's last) at the top of the screen.
const std::vector<float> kUpperLeftQuarter = {-1, 0, 0, 0, 0, -1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1};

VertexChannelsLayout PositionAndTexCoordLayout()
{
    VertexChannelsLayout layout = PositionLayout();
    layout.channels[kVertexChannelTexCoord0] = {0, 3 * sizeof(float), 0, 2};
    return layout;
}

// The test's module: made on the first frame it draws in, on the device the player started.
class AvatarOverlayModule
{
public:
    static void Install() { GetPlayerLoopHooks().CanvasRenderOverlays = &Render; }
    static uint64_t DrawnFrames() { return s_Drawn; }
    static bool Loaded() { return s_Loaded; }

private:
    static void Render(int32_t)
    {
        // The module draws on its own every frame: nothing the player notes, so no frame is held.
        NotePictureChangeFromDrawing();
        GfxDeviceGLES* device = GetGfxDeviceGLES();
        if (!device)
            return;
        static AvatarOverlayModule module(*device);
        module.Draw(*device);
    }

    explicit AvatarOverlayModule(GfxDeviceGLES& device)
        : m_Quad(device, kUpperLeftQuarter), m_Declaration(device.GetVertexDeclaration(PositionAndTexCoordLayout()))
    {
        device.SetClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
        const std::vector<uint8_t> png = ReadImageFixture("avatar.png");
        m_Avatar = CreateObject<Texture2D>(kMemBaseObject);
        m_Avatar->Reset();
        m_Avatar->SetName("avatar");
        s_Loaded = !png.empty() && LoadImage(*m_Avatar, png.data(), png.size(), false, false) &&
                   m_Avatar->GetDataWidth() == kAvatarSide && m_Avatar->GetDataHeight() == kAvatarSide;
        Shader* blitCopy = GetScriptMapper() ? GetScriptMapper()->FindShader("Hidden/BlitCopy") : nullptr;
        if (!blitCopy)
            return;
        m_Material = Material::CreateMaterial(blitCopy, 0);
        m_Material->SetTexture(PropertyNameToId("_MainTex"), m_Avatar);
    }

    void Draw(GfxDeviceGLES& device)
    {
        if (!m_Material)
            return;
        const ChannelAssignments* channels = SetClipSpacePass(device, *m_Material, m_Context);
        if (!channels)
            return;
        const VertexStream stream{m_Quad.buffer, 5 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *channels);
        ++s_Drawn;
    }

    TestVertexBuffer m_Quad;
    VertexDeclaration* m_Declaration;
    Texture2D* m_Avatar = nullptr;
    Material* m_Material = nullptr;
    PassApplyContext m_Context;
    static inline uint64_t s_Drawn = 0;
    static inline bool s_Loaded = false;
};

// Counts the places that differ: the middle of each of the avatar's blocks against PIL's
// decode (rows top first) where the quarter stretches it, and the middles of the other three
// quarters against the clear colour; every miss goes to standard error.
int32_t CountMisses(const EAGLPresentedImage& last, const std::vector<uint8_t>& reference)
{
    const int32_t quarterWidth = last.width / 2;
    const int32_t quarterHeight = last.height / 2;
    int32_t misses = 0;
    auto check = [&](int32_t x, int32_t y, const Pixel& expected) {
        const Pixel actual = PresentedPixelAt(last, x, y);
        if (IsPresentedPixelNear(actual, expected))
            return;
        ++misses;
        std::fprintf(stderr, "at %d, %d: %d %d %d %d, expected %d %d %d %d\n", x, y, actual[0], actual[1],
                     actual[2], actual[3], expected[0], expected[1], expected[2], expected[3]);
    };
    for (int32_t row = kAvatarBlock / 2; row < kAvatarSide; row += kAvatarBlock)
        for (int32_t column = kAvatarBlock / 2; column < kAvatarSide; column += kAvatarBlock)
        {
            const uint8_t* texel = reference.data() + (size_t(row) * kAvatarSide + size_t(column)) * 4;
            check(column * quarterWidth / kAvatarSide, row * quarterHeight / kAvatarSide,
                  Pixel{texel[0], texel[1], texel[2], texel[3]});
        }
    check(last.width * 3 / 4, last.height / 4, kClearPixel);
    check(last.width / 4, last.height * 3 / 4, kClearPixel);
    check(last.width * 3 / 4, last.height * 3 / 4, kClearPixel);
    return misses;
}

// Runs the demo for the frames and exits 0 when the avatar loaded, was drawn every frame and the
// last presented image shows it in the upper left quarter and the clear colour elsewhere.
[[noreturn]] void RunDemoWithTheAvatarModule()
{
    const std::vector<uint8_t> reference = ReadImageFixture("avatar.rgba");
    if (reference.size() != size_t(kAvatarSide) * kAvatarSide * 4)
        std::_Exit(2);
    AvatarOverlayModule::Install();
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunDemoUntilDrawnFrame(kFrames, nullptr, last);
    if (!drawn)
        std::_Exit(3);
    const uint64_t drawnFrames = *drawn;
    if (last.width < 2 * kAvatarSide || last.height < 2 * kAvatarSide)
        std::_Exit(4);
    std::fprintf(stderr, "frames %llu, avatars %llu, loaded %d\n", (unsigned long long)drawnFrames,
                 (unsigned long long)AvatarOverlayModule::DrawnFrames(), int(AvatarOverlayModule::Loaded()));
    if (!AvatarOverlayModule::Loaded() || AvatarOverlayModule::DrawnFrames() < kFrames)
        std::_Exit(5);
    std::_Exit(CountMisses(last, reference) == 0 ? 0 : 6);
}

TEST(KolviPlayerAvatarDeathTest, AnAvatarLoadedOnTheFirstFrameIsDrawnInTheUpperLeftQuarter)
{
    EXPECT_EXIT(RunDemoWithTheAvatarModule(), testing::ExitedWithCode(0), "frames 60, avatars");
}
}  // namespace playeravatartest
