// Screen texts drawn by a camera's GUI layer on the OpenGL ES device (Mesa's software rasteriser)
// into a 1024 x 768 target, with the content writer's built-in shaders and default font: the
// pixel-correct placement read back as pixels, the layout cache across a text change, the screen
// rectangle, and the material the script side gets.
#include "Runtime/TextRendering/GUIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "Content/Tool/BuiltinFont.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"
#include "Runtime/Textures/Texture2D.h"

namespace guitexttest
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int16_t kMiddleCenter = 4;
const float kBlackColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void RegisterGUITextDrawingClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    RegisterGUIElementClasses(registry);
    RegisterTextRenderingClasses(registry);
}

// The box of the lit pixels; empty (min above max) when none is lit.
struct LitBox
{
    // Set to opposite extremes so that the first lit pixel replaces all four through min and max.
    int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool Empty() const { return minX > maxX; }
    // The edges are inclusive, hence the + 1: lit columns 502 to 521 give a centre of 512 and a
    // width of 20.
    float CentreX() const { return (float(minX) + float(maxX) + 1.0f) / 2.0f; }
    float CentreY() const { return (float(minY) + float(maxY) + 1.0f) / 2.0f; }
    int32_t Width() const { return maxX - minX + 1; }
};

class GUITextGLESTest : public fullscreentest::FullScreenDrawGLESTest
{
protected:
    explicit GUITextGLESTest(bool withDefaultFont = true) : FullScreenDrawGLESTest(&RegisterGUITextDrawingClasses)
    {
        // Set in the constructor, which gtest runs before SetUp, so the hook is in place when the
        // base fixture prepares itself.
        if (withDefaultFont)
            m_EditPlayerData = &AddBuiltinDefaultFont;
    }
    void SetUp() override
    {
        FullScreenDrawGLESTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // The tests step frames by hand through m_Frames, which makes the age of a cached layout
        // exact.
        SetTimeClocks(&m_Frames);
        m_Target = &NewRenderTexture(kWidth, kHeight, RenderTexture::kDepthFormatNone);
        Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
        eye.QueryComponent<Camera>()->SetTargetTexture(PPtr<RenderTexture>(m_Target->GetInstanceID()));
        m_Layer = eye.QueryComponent<GUILayer>();
    }
    void TearDown() override
    {
        // The layout cache is reached through free functions and not owned by the fixture, so
        // entries left here would count in the next test. The clock is unset too, since m_Frames
        // ends with this object.
        TextRenderingPrivate::ClearTextMeshGenerators();
        SetTimeClocks(nullptr);
        FullScreenDrawGLESTest::TearDown();
    }

    // The grid font (every glyph a 10 x 10 square, lines 10 high) with its squares raised to the
    // ascent, so that their ink fills the line, over an opaque white texture, drawn with the
    // built-in text shader.
    Font& NewSquareFont()
    {
        Font& font = texttest::MakeGridFont();
        for (TextRenderingPrivate::CharacterInfo& glyph : font.m_CharacterRects)
            glyph.vert.y = font.m_Ascent;
        // The snapped edges are worked out from vert as the font caches a glyph, so the edited
        // squares need a rebuild.
        font.RebuildCharacterCache();
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(4, 4, kTexFormatRGBA32, 0));
        // All 16 texels of the 4 x 4 texture are the same, so a square's ink does not depend on
        // its texture coordinates.
        const std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
        texture.SetPixels32(0, texels.data(), int32_t(texels.size()));
        texture.Apply(false, false);
        auto* shader = dynamic_cast<Shader*>(GetBuiltinResources()->GetResource(kClassID_Shader, "Font.shader"));
        EXPECT_NE(shader, nullptr);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetTexture(PropertyNameToId("_MainTex"), &texture);
        font.m_Texture = PPtr<Texture>(&texture);
        // A text with this font and no material of its own resolves to this one and does not ask
        // for the built-in font.
        font.m_DefaultMaterial = PPtr<Material>(material);
        return font;
    }
    GUIText& NewText(const char* text, Font* font, float x = 0.5f, float y = 0.5f)
    {
        Kolvi::GameObject& owner = CreateGameObject("Label", {"Transform", "GUIText"});
        owner.QueryTransform()->SetLocalPosition(Vector3f(x, y, 0.0f));
        GUIText& element = *owner.QueryComponent<GUIText>();
        element.SetFont(font);
        element.SetAnchor(kMiddleCenter);
        element.SetText(text);
        return element;
    }
    LitBox RenderAndFindLitBox()
    {
        // Each render starts from black, so ink from an earlier text cannot widen the box.
        Fill(*m_Target, kBlackColor);
        m_Layer->RenderGUILayer();
        // The capture call names no target, so the one to read is made active first.
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data()));
        LitBox box;
        // Four bytes a pixel, and the first alone decides: above 127 is lit. Pixel (2, 1) is read
        // at byte (1 * 1024 + 2) * 4 = 4104.
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (pixels[(size_t(y) * kWidth + size_t(x)) * 4] > 127)
                {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
        return box;
    }
    static Rectf Viewport() { return Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)); }

    texttest::SteppedFrames m_Frames;
    RenderTexture* m_Target = nullptr;
    GUILayer* m_Layer = nullptr;
};

// Position (0.5, 0.5) of 1024 x 768 is pixel (512, 384). The block is 20 wide, so it should light
// columns 502 to 521.
TEST_F(GUITextGLESTest, APixelCorrectMiddleCentreTextAtTheCentreIsCentredOnThePixelCentre)
{
    NewText("HH", &NewSquareFont());
    const LitBox box = RenderAndFindLitBox();
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.CentreX(), 512.0f, 1.0f);
    EXPECT_NEAR(box.CentreY(), 384.0f, 1.0f);
    EXPECT_EQ(box.Width(), 20) << "two squares of 10";
}

TEST_F(GUITextGLESTest, TheScreenRectangleIsTheBlockAroundThePositionAndEmptyForAnEmptyText)
{
    GUIText& text = NewText("HH", &NewSquareFont(), 0.25f, 0.75f);
    const Rectf rect = text.GetScreenRect(Viewport());
    // 0.25 * 1024 and 0.75 * 768 give (256, 576); the middle anchor takes off half of the 20 x 10
    // block.
    EXPECT_FLOAT_EQ(rect.x, 256.0f - 10.0f);
    EXPECT_FLOAT_EQ(rect.y, 576.0f - 5.0f);
    EXPECT_FLOAT_EQ(rect.width, 20.0f);
    EXPECT_FLOAT_EQ(rect.height, 10.0f);

    text.SetText("");
    const Rectf empty = text.GetScreenRect(Viewport());
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
    EXPECT_TRUE(RenderAndFindLitBox().Empty()) << "an empty text draws nothing";
}

TEST_F(GUITextGLESTest, ANewTextShowsAtTheNextDrawAndTheOldLayoutAgesOutAfterSixUnusedFrames)
{
    GUIText& text = NewText("HH", &NewSquareFont());
    EXPECT_EQ(RenderAndFindLitBox().Width(), 20);
    text.SetText("HHHH");
    EXPECT_EQ(RenderAndFindLitBox().Width(), 40);
    EXPECT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 2u);

    // Each turn draws HHHH again and so keeps its layout in use, while that of HH was last used
    // before the loop: it survives five collections and goes at the sixth.
    for (int frame = 1; frame <= 6; ++frame)
    {
        ++m_Frames.frame;
        RenderAndFindLitBox();
        TextRenderingPrivate::CollectUnusedTextMeshGenerators();
        EXPECT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), frame < 6 ? 2u : 1u) << "frame " << frame;
    }
}

TEST_F(GUITextGLESTest, TheScriptMaterialOfATextWithoutMaterialOrFontIsItsOwnCopyOfTheDefaultFontsMaterial)
{
    GUIText& text = NewText("HH", nullptr);
    Material* fontMaterial = TextRenderingPrivate::GetBuiltinFont()->m_DefaultMaterial.Dereference();
    ASSERT_NE(fontMaterial, nullptr);
    Material* own = text.GetInstantiatedMaterial();
    ASSERT_NE(own, nullptr);
    // The default font's material can serve other texts as well, so the caller must get another
    // object.
    EXPECT_NE(own, fontMaterial);
    EXPECT_EQ(own->GetOwnerRendererInstanceID(), text.GetInstanceID());
    EXPECT_EQ(text.GetMaterialReference().Dereference(), own) << "stored as the text's material";
    // The first call stored the copy, so this one resolves the copy itself and must not copy it
    // again.
    EXPECT_EQ(text.GetInstantiatedMaterial(), own) << "a second call keeps it";
}

class GUITextWithoutDefaultFontGLESTest : public GUITextGLESTest
{
protected:
    GUITextWithoutDefaultFontGLESTest() : GUITextGLESTest(false) {}
};

TEST_F(GUITextWithoutDefaultFontGLESTest, ATextWithoutFontDrawsNothingAndSaysSo)
{
    GUIText& text = NewText("HH", nullptr);
    EXPECT_TRUE(RenderAndFindLitBox().Empty());
    // Counted before GetScreenRect is called, since that resolves the font again and logs the same
    // message a second time.
    EXPECT_EQ(m_Log.CountMessage("Couldn't load default font!"), 1u);
    EXPECT_EQ(text.GetScreenRect(Viewport()).width, 0.0f);

    m_Log.Clear();
    EXPECT_EQ(text.GetInstantiatedMaterial(), nullptr);
    // With no font to take a material from, the call falls back to looking up Font.mat by name,
    // and that fails as well.
    EXPECT_EQ(m_Log.CountMessage("The resource Font.mat could not be loaded from the resource file!"), 1u);
    EXPECT_EQ(text.GetMaterialReference().Dereference(), nullptr);
}
} // namespace guitexttest
