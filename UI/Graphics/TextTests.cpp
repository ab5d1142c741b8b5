// The text graphic on real canvases over real fonts: the dirty marks of its string, the quads it
// hands the vertex helper and its renderer, the sizes and scales it lays out at, the clamping of
// stored sizes, and the font texture tracking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "UI/Graphics/Text.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kTextTestAssembly = "TextTests.dll";

// Rebuilds its font's texture from inside its own population (the text is read there).
class SelfRebuildingText final : public Text
{
    KV_CLASS(SelfRebuildingText, Text)
public:
    int reads = 0;
    sr::Ref<sr::String> get_text() override
    {
        if (++reads == 1)
            Font::InvokeTextureRebuilt_Internal(get_font().Get());
        return Text::get_text();
    }
};
KV_REFLECT(SelfRebuildingText, "Tests", "SelfRebuildingText", kTextTestAssembly) {}

namespace {
void RegisterTextTestClasses(ClassRegistry& registry)
{
    Testing::RegisterGraphicTestClasses(registry);
    RegisterTextRenderingClasses(registry);
}
} // namespace

class TextTest : public Testing::GraphicTest
{
protected:
    TextTest() : Testing::GraphicTest(kTextTestAssembly, &RegisterTextTestClasses)
    {
        TextRenderingPrivate::Font::StaticInitialize();
        Place(m_Canvas, 0, 0, 400, 400);
    }
    static Font* TwinOf(TextRenderingPrivate::Font& font)
    {
        return static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&font)));
    }
    template <class T = UI::Text>
    sr::Ref<T> NewText(const char* content, Font* font, float width = 200, float height = 50)
    {
        const sr::Ref<T> text = NewGraphic<T>("text", m_Canvas);
        Place(text->get_gameObject().Get(), 10, 10, width, height);
        text->set_font(font);
        text->set_text(Text(content));
        return text;
    }
    // Counts the dirty notices of a graphic.
    struct DirtyCounts
    {
        int geometry = 0, layout = 0;
    };
    std::shared_ptr<DirtyCounts> Watch(Graphic& graphic)
    {
        auto counts = std::make_shared<DirtyCounts>();
        graphic.RegisterDirtyVerticesCallback(DirtyCallback::FromLambda([counts] { ++counts->geometry; }).Get());
        graphic.RegisterDirtyLayoutCallback(DirtyCallback::FromLambda([counts] { ++counts->layout; }).Get());
        return counts;
    }
    // Logs the name each time the text is marked for new geometry, then runs the reaction once.
    void LogMarks(Graphic& graphic, std::string name, std::function<void()> reaction = {})
    {
        graphic.RegisterDirtyVerticesCallback(DirtyCallback::FromLambda([this, name, reaction]() mutable {
                                                  m_Marks.push_back(name);
                                                  if (auto once = std::exchange(reaction, {}))
                                                      once();
                                              }).Get());
    }
    GameObject* m_Canvas = NewCanvas("canvas");
    std::vector<std::string> m_Marks;
    sr::Ref<VertexHelper> m_Helper = sr::New<VertexHelper>();
};

TEST_F(TextTest, ANullTextMarksOnlyWhatChanged)
{
    const sr::Ref<UI::Text> text = NewText("", TwinOf(texttest::MakeGridFont()));
    Frame();
    const auto counts = Watch(*text);
    text->set_text(nullptr);
    EXPECT_EQ(counts->geometry, 0);
    EXPECT_EQ(counts->layout, 0);

    text->set_text(Text("abc"));
    Frame();
    *counts = {};
    text->set_text(nullptr);
    EXPECT_EQ(text->get_text()->Length(), 0);
    EXPECT_EQ(counts->geometry, 1);
    EXPECT_EQ(counts->layout, 0);

    // A new non-empty text marks the layout too; the same one again nothing.
    *counts = {};
    text->set_text(Text("de"));
    text->set_text(Text("de"));
    EXPECT_EQ(counts->geometry, 1);
    EXPECT_EQ(counts->layout, 1);
}

TEST_F(TextTest, TheClosingQuadOfTheGeneratorIsNotDrawn)
{
    const sr::Ref<UI::Text> text = NewText("ab", TwinOf(texttest::MakeGridFont()));
    // At the grid font's own size one generated pixel is one canvas unit.
    text->set_fontSize(10);
    text->OnPopulateMesh(m_Helper.Get());
    EXPECT_EQ(text->get_generator()->get_verts()->Count(), 12);
    EXPECT_EQ(m_Helper->GetVertexCount(), 8);
    EXPECT_EQ(m_Helper->GetIndexCount(), 12);
    // The grid font's glyphs are 10 wide, one after the other.
    UIVertex first, second;
    m_Helper->ReadVertex(first, 0);
    m_Helper->ReadVertex(second, 4);
    EXPECT_FLOAT_EQ(second.position.x - first.position.x, 10.0f);
}

TEST_F(TextTest, ANewStringHandsItsQuadsToTheRendererAndARebuildOfTheSameOneNothing)
{
    const sr::Ref<UI::Text> text = NewText("ab", TwinOf(texttest::MakeGridFont()));
    Frame();
    ::CanvasRenderer& renderer = EngineOf<::CanvasRenderer>(text->GetCanvasRenderer().Get());
    const uint64_t version = renderer.GetGeometryVersion();
    EXPECT_EQ(renderer.GetVertexContribution(), 8);
    text->MarkGeometryDirty();
    Frame();
    EXPECT_EQ(renderer.GetGeometryVersion(), version) << "the same quads: nothing handed over";

    text->set_text(Text("abc"));
    Frame();
    EXPECT_NE(renderer.GetGeometryVersion(), version);
    EXPECT_EQ(renderer.GetVertexContribution(), 12);
}

TEST_F(TextTest, ADynamicFontIsLaidOutAtTheCanvasScaleAndScaledBackIntoCanvasUnits)
{
    Font* font = TwinOf(texttest::MakeDynamicFont("DejaVu Sans", 16));
    m_Canvas->GetComponent<Canvas>()->set_scaleFactor(2);
    const sr::Ref<UI::Text> text = NewText("Hall", font);
    ASSERT_FLOAT_EQ(text->get_pixelsPerUnit(), 2.0f);
    const TextGenerationSettings settings = text->MakeGenerationSettings(Vector2(200, 50));
    EXPECT_EQ(settings.fontSize, 14);
    EXPECT_FLOAT_EQ(settings.scaleFactor, 2.0f);

    text->OnPopulateMesh(m_Helper.Get());
    const sr::Ref<sr::List<UIVertex>> generated = text->get_generator()->get_verts();
    ASSERT_EQ(m_Helper->GetVertexCount(), generated->Count() - 4);
    float tallest = 0;
    for (int32_t i = 0; i < m_Helper->GetVertexCount(); i += 4)
    {
        UIVertex top, bottom;
        m_Helper->ReadVertex(top, i);
        m_Helper->ReadVertex(bottom, i + 2);
        // Half the generated size (the snap moves by at most half a pixel of the canvas).
        EXPECT_NEAR(top.position.x, (*generated)[i].position.x * 0.5f, 0.25f);
        tallest = std::max(tallest, std::abs(top.position.y - bottom.position.y));
    }
    // Glyphs of a 28-pixel layout are about 14 canvas units tall, never 28.
    EXPECT_GT(tallest, 7.0f);
    EXPECT_LT(tallest, 16.0f);
}

namespace {
// The engine layouts asked for by one generator.
TextGenerator* g_CountedGenerator = nullptr;
int g_CountedGenerations = 0;
constexpr const char* kPopulateCall = "KolviEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp";
bool CountedPopulate(TextGenerator* generator, sr::String* text, Font* font, Color* color, int32_t size, float scale,
                     float spacing, FontStyle style, bool rich, bool bestFit, int32_t minSize, int32_t maxSize,
                     int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor,
                     float width, float height, float pivotX, float pivotY, bool outOfBounds, bool byGeometry)
{
    g_CountedGenerations += generator == g_CountedGenerator;
    return ICALL_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        generator, text, font, color, size, scale, spacing, style, rich, bestFit, minSize, maxSize, verticalOverflow,
        horizontalOverflow, updateBounds, anchor, width, height, pivotX, pivotY, outOfBounds, byGeometry);
}
} // namespace

TEST_F(TextTest, AnUnchangedTextIsNotLaidOutAgainAndEverySettingChangeIs)
{
    sr::RegisterInternalCall(kPopulateCall, &CountedPopulate);
    struct Restore
    {
        ~Restore()
        {
            sr::RegisterInternalCall(kPopulateCall, &ICALL_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp);
            g_CountedGenerator = nullptr;
        }
    } restore;
    Font* font = TwinOf(texttest::MakeDynamicFont("DejaVu Sans", 16));
    Font* otherFont = TwinOf(texttest::MakeDynamicFont("DejaVu Sans", 16));
    const sr::Ref<UI::Text> text = NewText("Hall", font);
    g_CountedGenerator = text->get_generator().Get();
    Frame();
    const sr::Ref<RectTransform> rectangle = text->get_rectTransform();
    struct Step
    {
        const char* name;
        std::function<void()> change;
        // A colour alone re-tints the kept layout.
        int layouts = 1;
    };
    const std::vector<Step> steps = {
        {"text", [&] { text->set_text(Text("Lobby")); }},
        {"font", [&] { text->set_font(otherFont); }},
        {"size", [&] { text->set_fontSize(20); }},
        {"style", [&] { text->set_fontStyle(FontStyle::Bold); }},
        {"alignment", [&] { text->set_alignment(TextAnchor::MiddleCenter); }},
        {"rich text", [&] { text->set_richText(false); }},
        {"best fit", [&] { text->set_bestFit(true); }},
        {"best fit minimum", [&] { text->set_bestFitMinSize(12); }},
        {"best fit maximum", [&] { text->set_bestFitMaxSize(30); }},
        {"horizontal overflow", [&] { text->set_horizontalOverflow(HorizontalOverflowMode::Overflow); }},
        {"vertical overflow", [&] { text->set_verticalOverflow(VerticalOverflowMode::Overflow); }},
        {"line spacing", [&] { text->set_lineSpacing(1.5f); }},
        {"glyph bounds", [&] { text->set_alignToGlyphBounds(true); }},
        {"colour", [&] { text->set_color(Color(1, 0, 0, 1)); }, 0},
        {"rectangle", [&] { rectangle->set_sizeDelta(Vector2(240, 60)); }},
        {"pivot", [&] { rectangle->set_pivot(Vector2(0.5f, 0.5f)); }},
        {"canvas scale", [&] { m_Canvas->GetComponent<Canvas>()->set_scaleFactor(2); }},
    };
    for (const Step& step : steps)
    {
        g_CountedGenerations = 0;
        step.change();
        text->MarkGeometryDirty();
        Frame();
        EXPECT_EQ(g_CountedGenerations, step.layouts) << step.name;
        if (step.layouts == 0)
        {
            const KolviEngine::Color32 first = (*text->get_generator()->get_verts())[0].color;
            EXPECT_EQ((std::vector<int>{first.r, first.g, first.b, first.a}), (std::vector<int>{255, 0, 0, 255}))
                << "the kept layout takes the new colour";
        }
        // The same text and settings again: the last layout is the answer.
        g_CountedGenerations = 0;
        text->MarkGeometryDirty();
        Frame();
        text->MarkGeometryDirty();
        Frame();
        EXPECT_EQ(g_CountedGenerations, 0) << "after " << step.name;
    }
    // The drawn quads are still the last layout's: one fewer than the generator's.
    m_Helper->Clear();
    text->OnPopulateMesh(m_Helper.Get());
    EXPECT_EQ(m_Helper->GetVertexCount(), text->get_generator()->get_verts()->Count() - 4);
    EXPECT_GT(m_Helper->GetVertexCount(), 0);
    EXPECT_EQ(g_CountedGenerations, 0);
}

TEST_F(TextTest, AChineseTitleIsLaidOutFromTheFontsFacesAndCachedInItsTexture)
{
    TextRenderingPrivate::Font& engineFont = texttest::MakeDynamicFont("WenQuanYi Micro Hei", 16);
    const char16_t title[] = u"\u6b22\u8fce\u6765\u5230\u6e38\u620f\u5927\u5385"; // the hall's welcome
    const sr::Ref<UI::Text> text = NewGraphic<UI::Text>("title", m_Canvas);
    Place(text->get_gameObject().Get(), 0, 0, 300, 40);
    text->set_font(TwinOf(engineFont));
    text->set_fontSize(24);
    text->set_alignment(TextAnchor::MiddleCenter);
    text->set_text(sr::String::New(title).Get());
    text->OnPopulateMesh(m_Helper.Get());
    // One quad per hanzi, all inside the rectangle.
    ASSERT_EQ(m_Helper->GetVertexCount(), 8 * 4);
    for (int32_t i = 0; i < m_Helper->GetVertexCount(); ++i)
    {
        UIVertex vertex;
        m_Helper->ReadVertex(vertex, i);
        EXPECT_GE(vertex.position.x, 0.0f);
        EXPECT_LE(vertex.position.x, 300.0f);
        EXPECT_GE(vertex.position.y, 0.0f);
        EXPECT_LE(vertex.position.y, 40.0f);
    }
    for (const char16_t character : std::u16string_view(title))
    {
        EXPECT_TRUE(engineFont.HasCharacter(character));
        EXPECT_TRUE(engineFont.IsCharacterCached(character, 24, 0)) << int(character);
    }
    // Only what was laid out was rasterised.
    EXPECT_FALSE(engineFont.IsCharacterCached(u'\u5f00', 24, 0));
}

TEST_F(TextTest, AStaticFontScalesByItsOwnSizeOverTheTextsSize)
{
    TextRenderingPrivate::Font& engineFont = texttest::MakeGridFont();
    engineFont.m_FontSize = 32;
    const sr::Ref<UI::Text> text = NewText("a", TwinOf(engineFont));
    text->set_fontSize(16);
    EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2.0f);
    // A static font is laid out at its own size: the settings carry 0.
    const TextGenerationSettings settings = text->MakeGenerationSettings(Vector2(100, 100));
    EXPECT_EQ(settings.fontSize, 0);
    EXPECT_EQ(settings.resizeTextMaxSize, 0);
    text->set_fontSize(0);
    EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 1.0f);
}

TEST_F(TextTest, ThePreferredSizeIsTheTextsOwnInCanvasUnits)
{
    const sr::Ref<UI::Text> text = NewText("abc", TwinOf(texttest::MakeGridFont()), 15, 50);
    text->set_fontSize(10);
    // Unbounded: three glyphs of 10 in a row; at the rectangle's width of 15, one per line.
    EXPECT_FLOAT_EQ(text->get_preferredWidth(), 30.0f);
    EXPECT_GT(text->get_preferredHeight(), 25.0f);
    // Twice the text's size over the same static font: its layout scaled to twice the canvas units.
    text->set_fontSize(20);
    EXPECT_FLOAT_EQ(text->get_preferredWidth(), 60.0f);
    EXPECT_EQ(text->get_minWidth(), 0.0f);
    EXPECT_EQ(text->get_flexibleWidth(), -1.0f);
    EXPECT_EQ(text->get_flexibleHeight(), -1.0f);
}

TEST_F(TextTest, StoredSizesAreClampedInOrder)
{
    const struct
    {
        int32_t size, min, max;
        int32_t clampedSize, clampedMin, clampedMax;
    } cases[] = {
        {30, 50, 40, 30, 30, 40},
        {30, 10, 400, 30, 10, 300},
        {500, -3, 20, 300, 0, 300},
        {-4, 5, 5, 0, 0, 5},
    };
    for (const auto& c : cases)
    {
        const sr::Ref<FontSettings> settings = FontSettings::CreateDefaultFontSettings();
        settings->m_FontSize = c.size;
        settings->m_MinSize = c.min;
        settings->m_MaxSize = c.max;
        settings->OnAfterDeserialize();
        EXPECT_EQ(settings->m_FontSize, c.clampedSize);
        EXPECT_EQ(settings->m_MinSize, c.clampedMin);
        EXPECT_EQ(settings->m_MaxSize, c.clampedMax);
    }
}

TEST_F(TextTest, TheTrackerIsSubscribedExactlyWhileItTracksAText)
{
    Font* font = TwinOf(texttest::MakeGridFont());
    ASSERT_FALSE(Font::textureRebuilt);
    const sr::Ref<UI::Text> first = NewText("a", font);
    const sr::Ref<UI::Text> second = NewText("b", font);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 2);
    first->set_enabled(false);
    EXPECT_TRUE(Font::textureRebuilt);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 1);
    second->set_enabled(false);
    EXPECT_FALSE(Font::textureRebuilt);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 0);

    // A new font moves the tracking.
    first->set_enabled(true);
    Font* other = TwinOf(texttest::MakeGridFont());
    first->set_font(other);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 0);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(other), 1);
    first->set_enabled(false);
    EXPECT_FALSE(Font::textureRebuilt);
}

// The tracker indexes each text's place: the order of the notices, a text tracked twice, texts
// leaving and joining during a notice and the closing of holes must all leave the index right.
TEST_F(TextTest, ARebuildTellsTheTextsInTrackingOrderWhileTextsLeaveAndJoin)
{
    Font* font = TwinOf(texttest::MakeGridFont());
    // The scene holds the texts.
    std::vector<UI::Text*> texts;
    for (const char* content : {"0", "1", "2", "3", "4", "5"})
        texts.push_back(NewText(content, font).Get());
    const sr::Ref<UI::Text> joining = NewText("joining", font);
    joining->set_enabled(false);
    texts[1]->set_enabled(false);
    texts[3]->set_enabled(false);
    texts[1]->set_enabled(true); // tracked again, now last
    FontTextureTracker::TrackText(texts[0]); // kept once
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 5);
    Frame();

    for (size_t i = 0; i < texts.size(); ++i)
        LogMarks(*texts[i], std::to_string(i));
    // Text 2, when told, disables text 4 (not told after) and enables the joining text (told last).
    LogMarks(*texts[2], "2 reacts", [&] {
        texts[4]->set_enabled(false);
        joining->set_enabled(true);
    });
    LogMarks(*joining, "joining");
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(m_Marks,
              (std::vector<std::string>{"0", "2", "2 reacts", "joining", "5", "1", "joining"}));
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 5);

    // Untracking them leaves the font unsubscribed; the texts may come back.
    for (UI::Text* text : {texts[0], texts[1], texts[2], texts[5], joining.Get()})
        text->set_enabled(false);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 0);
    EXPECT_FALSE(Font::textureRebuilt);
    texts[5]->set_enabled(true);
    texts[0]->set_enabled(true);
    Frame();
    m_Marks.clear();
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(m_Marks, (std::vector<std::string>{"5", "0"}));
}

TEST_F(TextTest, UntrackingMostTextsKeepsTheOthersInOrderAndCountedOnce)
{
    Font* font = TwinOf(texttest::MakeGridFont());
    std::vector<UI::Text*> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back(NewText("t", font).Get());
    // Holes outnumber the texts several times over: the list is compacted on the way.
    for (int i = 0; i < 40; ++i)
        if (i % 8 != 0)
            texts[size_t(i)]->set_enabled(false);
    texts[3]->set_enabled(true);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 6);
    Frame();
    for (int i : {0, 8, 16, 24, 32, 3})
        LogMarks(*texts[size_t(i)], std::to_string(i));
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(m_Marks, (std::vector<std::string>{"0", "8", "16", "24", "32", "3"}));
    // Each text untracks once: the positions moved with the compaction.
    for (int i : {8, 3, 0})
        texts[size_t(i)]->set_enabled(false);
    EXPECT_EQ(FontTextureTracker::TrackedTextCount(font), 3);
    m_Marks.clear();
    Frame();
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(m_Marks, (std::vector<std::string>{"16", "24", "32"}));
}

TEST_F(TextTest, ARebuildOfTheFontTextureMarksItsTextsButNotOneThatCausedIt)
{
    Font* font = TwinOf(texttest::MakeGridFont());
    const sr::Ref<UI::Text> bystander = NewText("b", font);
    Frame();
    const auto bystanderCounts = Watch(*bystander);
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(bystanderCounts->geometry, 1);
    Frame();

    const sr::Ref<SelfRebuildingText> text = NewText<SelfRebuildingText>("a", font);
    const auto counts = Watch(*text);
    *bystanderCounts = {};
    Frame();
    // The rebuild it caused while populating is ignored: one read, no new mark.
    EXPECT_EQ(text->reads, 1);
    EXPECT_EQ(counts->geometry, 0);
    EXPECT_FALSE(text->IsGeometryDirty());
    // The other text of the font was rebuilt at once, inside the registry's stage: no new mark.
    EXPECT_EQ(bystanderCounts->geometry, 0);
    EXPECT_FALSE(bystander->IsGeometryDirty());
}

} // namespace KolviEngine::UI
