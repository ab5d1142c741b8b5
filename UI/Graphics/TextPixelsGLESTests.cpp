// The widget layer on the real canvas path at scale 1: the hall's welcome title built by its text
// graphic over the built-in default font, batched by its canvas and drawn by the canvas hooks on
// the OpenGL ES device (Mesa's software rasteriser) with the font's material and its alpha glyph
// texture, then read back from a 568 x 320 target cleared black. The frame matches its reviewed
// golden, lights only the text's rectangle, and the glyphs came from the WenQuanYi faces. Pixels
// are y up from the lower-left corner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Content/Tool/BuiltinFont.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"
#include "UI/Graphics/Text.h"
#include "UI/Testing/GraphicTestFixture.h"
#include "UI/Testing/TestSprites.h"

namespace KolviEngine::UI {
namespace {

constexpr int32_t kWidth = 568;
constexpr int32_t kHeight = 320;
// The title's rectangle from the canvas's lower-left corner.
constexpr int32_t kTitleX = 134, kTitleY = 140, kTitleWidth = 300, kTitleHeight = 40;
constexpr std::u16string_view kTitle = u"\u6b22\u8fce\u6765\u5230\u6e38\u620f\u5927\u5385"; // the hall's welcome

void RegisterTextPixelsClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    Testing::RegisterSpriteClasses(registry);
    RegisterCanvasClasses(registry);
    RegisterTextRenderingClasses(registry);
}

class TextPixelsGLESTest : public fullscreentest::FullScreenDrawGLESTest
{
protected:
    TextPixelsGLESTest() : FullScreenDrawGLESTest(&RegisterTextPixelsClasses)
    {
        m_EditPlayerData = [](PlayerDataDescription& description) { AddBuiltinDefaultFont(description); };
    }
    void SetUp() override
    {
        // The device shell's fallback families, handed over as the player's start-up does: its
        // CJK families stand for the installed WenQuanYi.
        static constexpr const char* kShellFamilies[] = {"Helvetica", "Hiragino Kaku Gothic ProN", "Heiti SC", nullptr};
        TextRenderingPrivate::SetPlatformFallbackFontNames(kShellFamilies);
        TextRenderingPrivate::Font::StaticInitialize();
        FullScreenDrawGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        // The script side over the engine, as the player runs it: the engine's calls, the twins and
        // the engine's and the widget layer's assemblies.
        ScriptApiTesting::InstallEngineCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        m_Assemblies = std::make_unique<ScriptApiTesting::ScopedAssemblyManager>();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kUIAssembly});
        ::TagManager* tags = CreateObject<::TagManager>(kMemBaseObject);
        tags->Reset();
        SetManagerAt(kTagManagerSlot, tags);
        m_Target = &NewRenderTexture(kWidth, kHeight);
        GetCameraManager().SetDisplaySize(Vector2f(float(kWidth), float(kHeight)));
    }
    void TearDown() override
    {
        // Nothing queued waits for the next test.
        CanvasUpdateRegistry::instance().PerformUpdate();
        for (const sr::Ref<GameObject>& object : m_Objects)
            if (object)
                Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        m_Pool.reset();
        m_Assemblies.reset();
        GetCameraManager().SetDisplayInfo(1, DisplayInfo{});
        FullScreenDrawGLESTest::TearDown();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
        TextRenderingPrivate::Font::StaticCleanup();
        TextRenderingPrivate::SetPlatformFallbackFontNames(nullptr);
    }

    GameObject* NewRectObject(const char* name, GameObject* parent)
    {
        m_Objects.emplace_back(GameObject::Create(sr::String::FromUtf8(name).Get()));
        GameObject* object = m_Objects.back().Get();
        object->AddComponent<RectTransform>();
        if (parent)
            object->get_transform()->SetParent(parent->get_transform().Get());
        return object;
    }
    // The frame's rebuild and canvas hooks, the target cleared black and the overlays drawn.
    void DrawFrame()
    {
        CanvasUpdateRegistry::instance().PerformUpdate();
        canvastest::BatchFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Fill(*m_Target, black);
        GetCanvasManager()->RenderOverlayCanvases(0);
    }
    std::vector<uint8_t> ReadFrame()
    {
        ::RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kWidth, kHeight, frame.data()));
        return frame;
    }

    ::RenderTexture* m_Target = nullptr;
    std::unique_ptr<ScriptApiTesting::ScopedAssemblyManager> m_Assemblies;
    std::unique_ptr<sr::PoolScope> m_Pool = std::make_unique<sr::PoolScope>();
    sr::Vector<sr::Ref<GameObject>> m_Objects;
};

TEST_F(TextPixelsGLESTest, AChineseTitleDrawnThroughTheCanvasMatchesItsGoldenInsideItsRectangle)
{
    TextRenderingPrivate::Font* builtin = TextRenderingPrivate::GetBuiltinFont();
    ASSERT_NE(builtin, nullptr);
    GameObject* canvas = NewRectObject("Canvas", nullptr);
    // An overlay over the whole screen (the engine side: scripts read the mode only).
    RequireEngineObject<::Canvas>(canvas->AddComponent<Canvas>().Get()).SetRenderMode(::Canvas::kRenderModeOverlay);
    GameObject* title = NewRectObject("Title", canvas);
    title->AddComponent<CanvasRenderer>();
    const sr::Ref<Text> text = title->AddComponent<Text>();
    Testing::PlaceFromLowerLeft(sr::As<RectTransform>(title->get_transform().Get()), float(kTitleX), float(kTitleY),
                                float(kTitleWidth), float(kTitleHeight));
    text->set_font(static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(builtin))));
    text->set_fontSize(24);
    text->set_color(Color(1, 1, 1, 1));
    text->set_alignment(TextAnchor::MiddleCenter);
    text->set_text(sr::String::New(std::u16string(kTitle).c_str()).Get());
    DrawFrame();

    const std::vector<uint8_t> frame = ReadFrame();
    ExpectMatchesGolden("TextChineseTitle", FlipRows(frame.data(), kWidth, kHeight).data(), kWidth, kHeight);
    // Strokes light pixels, only inside the rectangle; the glyph texture was sampled (some
    // pixels are fully lit, some in between at the strokes' edges).
    int32_t lit = 0, outside = 0, full = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const uint8_t* pixel = &frame[(size_t(y) * kWidth + x) * 4];
            if (pixel[0] <= 1 && pixel[1] <= 1 && pixel[2] <= 1)
                continue;
            ++lit;
            full += pixel[0] >= 250;
            const bool inside = x >= kTitleX && x < kTitleX + kTitleWidth && y >= kTitleY && y < kTitleY + kTitleHeight;
            outside += !inside;
        }
    EXPECT_GT(lit, 8 * 40) << "eight hanzi of strokes";
    EXPECT_GT(full, 0);
    EXPECT_EQ(outside, 0);
    // At scale 1 the hanzi were laid out at 24 pixels from a WenQuanYi face of the font's faces.
    for (const char16_t character : kTitle)
    {
        const FT_Face face = TextRenderingPrivate::FindFaceForCharacter(builtin->GetFaces(), builtin->m_FontNames,
                                                                       builtin->m_FallbackFonts, 0, character);
        ASSERT_NE(face, nullptr) << int(character);
        EXPECT_STREQ(face->family_name, "WenQuanYi Micro Hei") << int(character);
        EXPECT_TRUE(builtin->IsCharacterCached(character, 24, 0)) << int(character);
    }
    // The font's table holds the space beside them.
    EXPECT_TRUE(builtin->IsCharacterCached(u' ', 24, 0));
}

} // namespace
} // namespace KolviEngine::UI
