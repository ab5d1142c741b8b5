// The utilities and the letter spacing effect: deep search, text measuring at the spaced size,
// texture resampling, the copy button, and the effect's moves of a text's quads.
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/LetterSpacing.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "UI/Graphics/VertexHelper.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::Vector3;
using VertexList = KolviEngine::UI::VertexHelper::VertexList;

// Takes the expected widths straight from the font, so that the measuring tests don't compare
// MeasureText with itself.
class UiUtilTest : public HallUiTest
{
protected:
    // The advances of the characters at the size, from the font itself.
    float Advances(std::u16string_view characters, int32_t size)
    {
        const sr::Ref<sr::String> text = sr::String::New(characters);
        // The style is fixed to Normal here, so the sums only compare with texts of that style.
        HallFont()->RequestCharactersInTexture(text.Get(), size, KolviEngine::FontStyle::Normal);
        float sum = 0;
        for (const char16_t character : characters)
        {
            KolviEngine::CharacterInfo glyph;
            // A missing glyph fails the test here. MeasureText skips such a character silently,
            // and without this check both sums would be short by the same amount and still agree.
            EXPECT_TRUE(HallFont()->GetCharacterInfo(character, glyph, size, KolviEngine::FontStyle::Normal));
            sum += static_cast<float>(glyph.get_advance());
        }
        return sum;
    }
};

TEST_F(UiUtilTest, FindDeepFindsTheRootItselfAndTheFirstMatchDepthFirst)
{
    KolviEngine::GameObject* root = NewObject("Root");
    KolviEngine::GameObject* a = NewObject("A", root);
    KolviEngine::GameObject* deep = NewObject("Twin", a);
    // The second "Twin" is a direct child of the root, yet comes after A. A breadth-first search
    // would return this one instead of the nested one.
    NewObject("Twin", root);
    EXPECT_EQ(TransformUtil::FindDeep(TransformOf(root), Text("Root")).Get(), TransformOf(root));
    EXPECT_EQ(TransformUtil::FindDeep(TransformOf(root), Text("Twin")).Get(), TransformOf(deep));
    EXPECT_EQ(TransformUtil::FindDeep(TransformOf(root), Text("None")).Get(), nullptr);
    TransformUtil::SetActiveDeep(TransformOf(root), false);
    // This is the object's own flag, so switching off the root alone would not pass.
    EXPECT_FALSE(deep->get_activeSelf());
    EXPECT_FALSE(root->get_activeSelf());
}

TEST_F(UiUtilTest, MeasureTextSumsTheAdvancesAtTheSpacedSize)
{
    const sr::Ref<KolviEngine::UI::Text> text = TextPart("Text", canvas, 20);
    text->set_text(Text("金币不足"));
    // Without a LetterSpacing component the factor stays 1 and the size is the font size, 20.
    EXPECT_FLOAT_EQ(UiUtil::MeasureText(text.Get()), Advances(u"金币不足", 20));
    const sr::Ref<LetterSpacing> spacing = text->get_gameObject()->AddComponent<LetterSpacing>();
    spacing->set_spacing(150);
    // ceiling(1.5 x 20) = 30
    EXPECT_FLOAT_EQ(UiUtil::MeasureText(text.Get()), Advances(u"金币不足", 30));
    // 1.05 x 20 must come out as 21; a float product a little above it would be rounded up to 22.
    spacing->set_spacing(105);
    EXPECT_FLOAT_EQ(UiUtil::MeasureText(text.Get()), Advances(u"金币不足", 21));
    // Guards the checks above: if the font gave equal advances at both sizes, they would pass even
    // with the spacing ignored.
    EXPECT_GT(Advances(u"金币不足", 30), Advances(u"金币不足", 20));
    text->set_text(Text(""));
    EXPECT_EQ(UiUtil::MeasureText(text.Get()), 0.0f);
}

TEST_F(UiUtilTest, StretchAndAlpha)
{
    const sr::Ref<KolviEngine::UI::Image> image = Part<KolviEngine::UI::Image>("Image", canvas, 30, 40);
    KolviEngine::RectTransform* rect = image->get_rectTransform().Get();
    UiUtil::Stretch(rect);
    // The image started at 30 by 40; these are the canvas's measures, so nothing of the old size
    // may remain.
    EXPECT_EQ(rect->get_rect().get_width(), 1440.0f);
    EXPECT_EQ(rect->get_rect().get_height(), 810.0f);
    image->set_color(KolviEngine::Color(0.25f, 0.5f, 0.75f, 1));
    UiUtil::SetAlpha(image.Get(), 0.5f);
    // Green stands for the color channels that SetAlpha has to leave as they were.
    EXPECT_EQ(image->get_color().g, 0.5f);
    EXPECT_EQ(image->get_color().a, 0.5f);
}

TEST_F(UiUtilTest, ScalingATextureToItsOwnSizeReproducesIt)
{
    const sr::Ref<KolviEngine::Texture2D> source = sr::New<KolviEngine::Texture2D>(4, 4);
    // Red rises by 0.25 a column and green by 0.25 a row, while blue is the same everywhere and so
    // doesn't depend on where a sample falls.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source->SetPixel(x, y, KolviEngine::Color(x / 4.0f, y / 4.0f, 0.5f, 1));
    source->Apply();
    const sr::Ref<KolviEngine::Texture2D> same = UiUtil::ScaleTexture(source.Get(), 4, 4);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->get_width(), 4);
    EXPECT_EQ(same->get_format(), source->get_format());
    for (float u : {0.125f, 0.375f, 0.625f})
    {
        const KolviEngine::Color a = source->GetPixelBilinear(u, 0.375f), b = same->GetPixelBilinear(u, 0.375f);
        // 0.5 / 4 = 0.125 is half of red's step between columns, which allows the resampling a
        // shift of half a pixel; 1 / 255 is one level of an eight-bit channel. Blue has no step,
        // so it gets the rounding allowance only.
        EXPECT_NEAR(a.r, b.r, 0.5f / 4 + 1.0f / 255) << u;
        EXPECT_NEAR(a.b, b.b, 1.0f / 255);
    }
    const sr::Ref<KolviEngine::Texture2D> half = UiUtil::ScaleTexture(source.Get(), 2, 2);
    EXPECT_EQ(half->get_height(), 2);
    // A zero width and a height of 1048576 are both refused before a texture or pixel array is
    // made.
    EXPECT_EQ(UiUtil::ScaleTexture(source.Get(), 0, 2), nullptr);
    EXPECT_EQ(UiUtil::ScaleTexture(source.Get(), 2, 1 << 20), nullptr);
}

TEST_F(UiUtilTest, TheCopyButtonCopiesWithoutItsRemovalText)
{
    const sr::Ref<KolviEngine::UI::Text> source = TextPart("Code", canvas);
    // The dash occurs twice, so removing only the first occurrence would fail.
    source->set_text(Text("邀请码: 12-34-56"));
    const sr::Ref<CopyTextButton> button = NewObject("Copy")->AddComponent<CopyTextButton>();
    button->source = source;
    button->removeText = sr::String::FromUtf8("-");
    int copied = 0;
    button->onCopied = KolviEngine::EngineAction<>::FromLambda([&copied] { ++copied; });
    // OnClick is called directly, without a click event. `showNotice` keeps its default of false,
    // so no message box opens.
    button->OnClick();
    EXPECT_EQ(copied, 1);
    // Only the last recorded call is looked at, so earlier native calls don't matter.
    const std::vector<GamePlatform::NativeGlueDouble::Call> calls = GamePlatform::NativeGlueDouble::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "_copyTextToClipboard");
    EXPECT_EQ(calls.back().texts, std::vector<std::string>{"邀请码: 123456"});
}

// Quads of six vertices for each character of the text, each at x = 10 x its index.
sr::Ref<VertexList> QuadsFor(size_t characters)
{
    const sr::Ref<VertexList> list = sr::New<VertexList>();
    for (size_t i = 0; i < characters; ++i)
        for (int v = 0; v < 6; ++v)
        {
            KolviEngine::UIVertex vertex;
            // The x values alternate between the quad's left and right edge: quad 2 gets 20, 30,
            // 20, 30, 20, 30.
            vertex.position = Vector3(10.0f * static_cast<float>(i) + (v % 2) * 10.0f, 0, 0);
            list->Add(vertex);
        }
    return list;
}

class LetterSpacingTest : public UiUtilTest
{
protected:
    // The x moves of the first vertex of each quad after the effect.
    std::vector<float> Moves(const char* content, float spacing, KolviEngine::TextAnchor anchor, bool rich,
                             size_t quads = 0)
    {
        text->set_text(Text(content));
        text->set_alignment(anchor);
        text->set_richText(rich);
        effect->m_UseRichText = rich;
        effect->set_spacing(spacing);
        // With `quads` 0 the stream has one quad for each UTF-16 unit of the text, tags and line
        // breaks included. Another count gives a stream that doesn't fit the text.
        const size_t count = quads ? quads : text->get_text()->View().size();
        // Two equal lists: the effect changes one, and the other keeps the starting positions to
        // subtract.
        const sr::Ref<VertexList> before = QuadsFor(count), after = QuadsFor(count);
        effect->ModifyVertices(*after);
        std::vector<float> moves;
        for (int32_t q = 0; q < static_cast<int32_t>(count); ++q)
        {
            // The other five vertices must move exactly as far as the first, so a quad is shifted
            // but not deformed, and one number a quad is enough to return.
            for (int v = 1; v < 6; ++v)
                EXPECT_EQ((*after)[q * 6 + v].position.x - (*before)[q * 6 + v].position.x,
                          (*after)[q * 6].position.x - (*before)[q * 6].position.x);
            moves.push_back((*after)[q * 6].position.x - (*before)[q * 6].position.x);
        }
        return moves;
    }
    // The order of these two members matters, since `effect` is initialised from `text`. Both
    // initialisers run while the fixture is constructed, before SetUp, so `canvas` must be ready
    // once the base class is constructed.
    sr::Ref<KolviEngine::UI::Text> text = TextPart("Spaced", canvas, 20);
    sr::Ref<LetterSpacing> effect = text->get_gameObject()->AddComponent<LetterSpacing>();
};

TEST_F(LetterSpacingTest, ZeroMovesNothing)
{
    EXPECT_EQ(Moves("abc", 0, KolviEngine::TextAnchor::MiddleCenter, false), (std::vector<float>{0, 0, 0}));
}

TEST_F(LetterSpacingTest, LinesKeepTheirAlignment)
{
    // Offset = 50 x 20 / 100 = 10 a letter.
    EXPECT_EQ(Moves("abcd", 50, KolviEngine::TextAnchor::UpperLeft, false), (std::vector<float>{0, 10, 20, 30}));
    // Three gaps widen the line by 30; half of that, 15, is taken back from every letter, so the
    // moves run from 0 - 15 to 30 - 15.
    EXPECT_EQ(Moves("abcd", 50, KolviEngine::TextAnchor::MiddleCenter, false),
              (std::vector<float>{-15, -5, 5, 15}));
    // Two gaps widen the line by 20 and all of it is taken back, so the last letter stays in
    // place.
    EXPECT_EQ(Moves("abc", 50, KolviEngine::TextAnchor::LowerRight, false), (std::vector<float>{-20, -10, 0}));
}

TEST_F(LetterSpacingTest, RichTextTagsAreSkipped)
{
    // a < b > b < / b >: quads 0, 1-3 (tag), 4, 5-8 (tag)
    const std::vector<float> moves = Moves("a<b>b</b>", 50, KolviEngine::TextAnchor::UpperLeft, true);
    EXPECT_EQ(moves[0], 0.0f);
    // The b is the second visible letter, so it moves by one offset although it is the fifth quad.
    EXPECT_EQ(moves[4], 10.0f);
    for (size_t tag : {1u, 2u, 3u, 5u, 6u, 7u, 8u})
        EXPECT_EQ(moves[tag], 0.0f) << tag;
    // Without the text's own rich flag the tags are letters.
    EXPECT_EQ(Moves("a<b>b", 50, KolviEngine::TextAnchor::UpperLeft, false)[4], 40.0f);
    int32_t visible = 0;
    // Three pairs make six tags; the visible letters are x, y and z.
    EXPECT_EQ(LetterSpacing::MatchedTags(u"<color=#ff0000>x</color><size=3>y</size><i>z</i>", visible).size(), 6u);
    EXPECT_EQ(visible, 3);
    // The stray bracket, the <x> without a partner and the unfinished <b all count as plain text.
    EXPECT_TRUE(LetterSpacing::MatchedTags(u"a < b <x> <b", visible).empty());
}

TEST_F(LetterSpacingTest, ATruncatedStreamStopsAndEmptyLinesAdvanceOneGlyph)
{
    // Two of the three quads in the stream: the walk stops at the third without touching more.
    EXPECT_EQ(Moves("abc", 50, KolviEngine::TextAnchor::UpperLeft, false, 2), (std::vector<float>{0, 10}));
    // "a\n\nbc": quads a, LF, LF, b, c; the empty line's LF advances the glyph index.
    EXPECT_EQ(Moves("a\n\nbc", 50, KolviEngine::TextAnchor::UpperLeft, false),
              (std::vector<float>{0, 0, 0, 0, 10}));
}

TEST_F(LetterSpacingTest, ChangingTheSpacingMarksTheGeometry)
{
    // The first frame clears the flag left by creating the text, so that the later true can only
    // come from the new spacing.
    Frame();
    EXPECT_FALSE(text->IsGeometryDirty());
    effect->set_spacing(20);
    EXPECT_TRUE(text->IsGeometryDirty());
    Frame();
    // Setting the value it already has must not cause a rebuild.
    effect->set_spacing(20);
    EXPECT_FALSE(text->IsGeometryDirty());
}
} // namespace
} // namespace GameHall::UI
