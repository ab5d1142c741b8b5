// Styles drawn by an OnGUI repaint on the OpenGL ES device (Mesa's software rasteriser) with the
// content writer's clip shaders, into a 100 x 100 render texture: a nine-sliced background cut by
// a clip, a label and a two-line selection, compared with a golden image and probed by hand.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
using fullscreentest::Pixel;
using TextRenderingPrivate::Font;

// Side of the square target, shared by the readback buffer, the row flip and the index arithmetic
// in At, so those must change together with it. The rects and probes are written for 100 and the
// golden image has this size too.
constexpr int32_t kSide = 100;
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const Pixel kBlackPixel = {0, 0, 0, 255};
const Pixel kRedPixel = {255, 0, 0, 255};
const Pixel kBluePixel = {0, 0, 255, 255};
const Pixel kWhitePixel = {255, 255, 255, 255};
const Pixel kGreenPixel = {0, 255, 0, 255};
constexpr int32_t kPointFilter = 0;

void RegisterGUIDrawingClasses(ClassRegistry& registry)
{
    fullscreentest::RegisterFullScreenDrawClasses(registry);
    RegisterGUIElementClasses(registry);
    RegisterTextRenderingClasses(registry);
}

// The OnGUI body is the test's.
class DrawingBehaviour final : public IOnGUIBehaviour
{
public:
    // The dispatcher is kept by reference, because InvokeOnGUI asks it for the current state at
    // the moment of the call; it has to outlive the behaviour's last call.
    explicit DrawingBehaviour(OnGUIDispatcher& dispatcher) : m_Dispatcher(dispatcher) {}
    std::function<void(DisplayGUIState&)> body;

    uint32_t GetGUITargetDisplays() const override { return 1; }
    // Every rect in the test bodies is given by hand, so no layout is asked for.
    bool UsesGUILayout() const override { return false; }
    ControlIDList& GetControlIDList() override { return m_IDs; }
    int32_t GetInstanceID() const override { return 7; }
    void BeginGUI(int32_t, int32_t, int32_t) override {}
    void InvokeOnGUI() override { body(m_Dispatcher.GetCurrentState()); }
    void EndGUI(int32_t) override {}
    bool EndGUIFromException(const std::exception_ptr&) override { return false; }

private:
    OnGUIDispatcher& m_Dispatcher;
    ControlIDList m_IDs;
};

class GUIStyleDrawingGLESTest : public fullscreentest::FullScreenDrawGLESTest
{
protected:
    GUIStyleDrawingGLESTest() : FullScreenDrawGLESTest(&RegisterGUIDrawingClasses) {}
    void SetUp() override
    {
        FullScreenDrawGLESTest::SetUp();
        // A fatal assertion inside the base SetUp leaves only that function, so the result is
        // checked here before anything is built on a device that may not exist.
        if (HasFatalFailure())
            return;
        InitializeTextRenderingModule();
        m_Target = &NewRenderTexture(kSide, kSide, RenderTexture::kDepthFormatNone);
    }
    void TearDown() override
    {
        // The text module and the cached text layouts go first, while what the base fixture set up
        // is still there.
        CleanupTextRenderingModule();
        TextRenderingPrivate::ClearTextMeshGenerators();
        FullScreenDrawGLESTest::TearDown();
    }

    // Builds a square texture from a function of the texel position. Both images made with it are
    // symmetric top to bottom, so the tests do not depend on which row the texture stores first.
    Texture2D& NewTexture(int32_t side, const std::function<ColorRGBA32(int32_t, int32_t)>& texel)
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(side, side, kTexFormatRGBA32, 0));
        std::vector<ColorRGBA32> texels;
        // Rows outside, columns inside: texel (x, y) lands at index y * side + x.
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                texels.push_back(texel(x, y));
        texture.SetPixels32(0, texels.data(), int32_t(texels.size()));
        // Without filtering between texels a stretched image keeps hard edges, and the probes can
        // demand exact colours instead of blends.
        texture.SetFilterMode(kPointFilter);
        texture.Apply(false, false);
        return texture;
    }

    // The grid font with every glyph filling its 10 x 10 line cell, its ink the middle 6 x 6
    // (a 5 x 5 atlas whose middle 3 x 3 texels are opaque).
    Font& NewBoxGlyphFont()
    {
        Font& font = texttest::MakeGridFont();
        // Every glyph takes the whole atlas, so all characters look alike. Five texels over ten
        // pixels make each texel two pixels wide: a cell starting at x = 10 has its ink in columns
        // 12 to 17 and clear columns on both sides.
        for (TextRenderingPrivate::CharacterInfo& glyph : font.m_CharacterRects)
        {
            glyph.vert.y = font.m_Ascent;
            glyph.uv = Rectf(0, 0, 1, 1);
        }
        // Follows the edits above, so that lookups see the changed glyphs.
        font.RebuildCharacterCache();
        font.m_Texture = PPtr<Texture>(&NewTexture(5, [](int32_t x, int32_t y) {
            const bool ink = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            // The colour is white in clear texels too; alpha alone gives the shape, and the
            // style's text colour gives the tint.
            return ColorRGBA32(255, 255, 255, ink ? 255 : 0);
        }));
        return font;
    }

    // One repaint of display 0 with the body as the only OnGUI; the frame, rows top first.
    std::vector<uint8_t> Repaint(const std::function<void(DisplayGUIState&)>& body)
    {
        // Opaque black everywhere first, so a black probe means that nothing was drawn there.
        Fill(*m_Target, kBlack);
        OnGUIDispatcher dispatcher;
        DrawingBehaviour behaviour(dispatcher);
        // Has to be set before the repaint: InvokeOnGUI calls it unchecked, and an empty
        // std::function throws.
        behaviour.body = body;
        dispatcher.AddBehaviour(behaviour);
        dispatcher.RepaintDisplay(0);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> frame(size_t(kSide) * kSide * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kSide, kSide, frame.data()));
        // OpenGL reads rows from the bottom up; flipping them makes a probe's y the same as the y
        // of the GUI rects.
        return FlipRows(frame.data(), kSide, kSide);
    }

    static Pixel At(const std::vector<uint8_t>& frame, int32_t x, int32_t y)
    {
        // Four bytes a pixel, rows without padding: (10, 6) is pixel 610 and starts at byte 2440.
        // Both coordinates must lie in 0 to 99.
        const size_t at = (size_t(y) * kSide + size_t(x)) * 4;
        return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
    }

    RenderTexture* m_Target = nullptr;
};

// The three draws lie in separate bands, rows 6 to 35, 44 to 55 and 64 to 87, so a wrong probe
// points to one of them. The golden image covers the whole frame, while the probes say which rule
// was broken.
TEST_F(GUIStyleDrawingGLESTest, BackgroundLabelAndSelectionMatchTheirGolden)
{
    // An 8 x 8 image: a red frame two texels wide round blue.
    Texture2D& frameImage = NewTexture(8, [](int32_t x, int32_t y) {
        const bool edge = x < 2 || y < 2 || x > 5 || y > 5;
        return edge ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255);
    });
    Font& font = NewBoxGlyphFont();
    GUIStyle box;
    box.normal.background = PPtr<Texture2D>(&frameImage);
    // Equal to the frame's thickness in texels, so the red edges stay two pixels wide while the
    // blue middle stretches to fill 60 x 30.
    box.border = RectOffset{2, 2, 2, 2};
    GUIStyle label;
    label.font = PPtr<Font>(&font);
    label.normal.textColor = ColorRGBAf(1, 1, 1, 1);
    GUIStyle field = label;
    // Leaves a content area from (12, 66) to (68, 86), exactly two lines of ten.
    field.padding = RectOffset{2, 2, 2, 2};

    const std::vector<uint8_t> frame = Repaint([&](DisplayGUIState& s) {
        // The box runs 20 units past the clip's right edge; the clip cuts it per pixel.
        Vector2f scroll, renderOffset;
        s.clip.Push(*s.currentEvent, Rectf(0, 0, 50, 100), scroll, renderOffset, false);
        DrawStyle(s, box, Rectf(10, 6, 60, 30), GUIContent{}, false, false, false, false);
        // Without this the clip would also cut the field below, whose first line is probed at x =
        // 66.
        s.clip.Pop(*s.currentEvent);
        DoLabel(s, Rectf(10, 44, 80, 12), GUIContent{u"AB", u"", 0}, label);
        GUIStyleDrawFlags focused;
        // The selection is drawn only with keyboard focus.
        focused.hasKeyboardFocus = true;
        // Index 3 is the line break, so 1 to 5 covers b, c, the break and d. The first line is
        // green from x = 22 to the content's right end, the second from 12 to 22.
        DrawWithTextSelection(s, field, Rectf(10, 64, 60, 24), GUIContent{u"abc\nde", u"", 0}, focused, 1, 5,
                              ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 0, 1), false);
    });

    ExpectMatchesGolden("GUIStyleBackgroundLabelSelection", frame.data(), kSide, kSide);
    struct Probe
    {
        const char* what;
        int32_t x, y;
        Pixel expected;
    };
    // Columns 49 and 68 together show that the box is cut and not squeezed: fitted into the clip,
    // its red right frame would lie at 48 and 49, but 49 must be blue. Probes for the selection
    // colour sit in the clear margin of a glyph cell, such as x = 23 in the cell of b, which
    // starts at 22.
    const Probe probes[] = {
        {"box frame, top left", 10, 6, kRedPixel},
        {"box frame keeps two pixels", 11, 20, kRedPixel},
        {"box inside", 30, 20, kBluePixel},
        {"box bottom frame", 30, 35, kRedPixel},
        {"box at the clip's last column", 49, 20, kBluePixel},
        {"box cut by the clip", 50, 20, kBlackPixel},
        {"box cut by the clip, right frame", 68, 20, kBlackPixel},
        {"label ink of A", 15, 49, kWhitePixel},
        {"label ink of B", 25, 49, kWhitePixel},
        {"between the glyphs", 20, 49, kBlackPixel},
        {"after the label", 40, 49, kBlackPixel},
        {"first line before the selection", 13, 67, kBlackPixel},
        {"first line selected under b", 23, 67, kGreenPixel},
        {"first line selected to the content's end", 66, 70, kGreenPixel},
        {"second line selected under d", 13, 77, kGreenPixel},
        {"ink of d over the selection", 17, 81, kWhitePixel},
        {"second line after the selection", 31, 80, kBlackPixel},
    };
    // Expectations that do not stop the test, so one run reports every wrong probe.
    for (const Probe& probe : probes)
        EXPECT_EQ(At(frame, probe.x, probe.y), probe.expected) << probe.what << " at " << probe.x << ", " << probe.y;
}

// Probes alone, with a colour for each part: yellow for the caret, blue for text and underline,
// and green for a selection, which must not appear.
TEST_F(GUIStyleDrawingGLESTest, CaretAndCompositionUnderlineLieOnTheirLines)
{
    Font& font = NewBoxGlyphFont();
    GUIStyle field;
    field.font = PPtr<Font>(&font);
    // Blue text tells the underline, which takes the text colour, from the yellow caret.
    field.normal.textColor = ColorRGBAf(0, 0, 1, 1);
    field.padding = RectOffset{2, 2, 2, 2};
    const GUIContent content{u"ab", u"", 0};
    GUIStyleDrawFlags focused;
    focused.hasKeyboardFocus = true;
    const ColorRGBAf yellow(1, 1, 0, 1);
    const std::vector<uint8_t> frame = Repaint([&](DisplayGUIState& s) {
        // The content area starts at (12, 12) and (12, 42); glyph cells are 10 x 10.
        DrawWithTextSelection(s, field, Rectf(10, 10, 60, 20), content, focused, 1, 1, yellow, ColorRGBAf(0, 1, 0, 1),
                              false);
        // The composition covers both glyphs, so the underline runs from x = 12 to 32 and the
        // caret stands at 32, after b.
        DrawWithTextSelection(s, field, Rectf(10, 40, 60, 20), content, focused, 0, 2, yellow, ColorRGBAf(0, 1, 0, 1),
                              true);
        // Enabled, this caret would stand at x = 22 from row 72 down, where the last probe looks.
        // The flag belongs to the dispatcher's state and is put back before the body returns.
        s.enabled = 0;
        DrawCursor(s, field, Rectf(10, 70, 60, 20), content, 1, yellow);
        s.enabled = 1;
    });
    const Pixel kYellowPixel = {255, 255, 0, 255};
    struct Probe
    {
        const char* what;
        int32_t x, y;
        Pixel expected;
    };
    const Probe probes[] = {
        {"caret before b, top", 22, 12, kYellowPixel},
        {"caret before b, bottom", 22, 21, kYellowPixel},
        {"one pixel wide", 23, 12, kBlackPixel},
        {"ink of a", 17, 17, kBluePixel},
        // 0.95 of the line height less the thickness of 1 below the line's top: 50.5, snapped to 51.
        {"underline under a, in the text colour", 13, 51, kBluePixel},
        {"underline under b", 30, 51, kBluePixel},
        {"above the underline, outside the ink", 13, 50, kBlackPixel},
        {"below the underline", 13, 52, kBlackPixel},
        {"caret at the composition's end", 32, 43, kYellowPixel},
        {"no caret while disabled", 22, 75, kBlackPixel},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(At(frame, probe.x, probe.y), probe.expected) << probe.what << " at " << probe.x << ", " << probe.y;
}
} // namespace

