#include "Runtime/TextRendering/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
using namespace TextRenderingPrivate;

class TextLayoutTest : public texttest::TextTest
{
protected:
    struct Run
    {
        std::vector<UIVertex> vertices;
        std::unique_ptr<TextLayoutState> state;
        bool fits = false;
    };

    static TextLayoutSettings SettingsFor(Font& font, float widthLimit, int32_t alignment)
    {
        TextLayoutSettings settings;
        settings.font = &font;
        settings.richText = true;
        settings.heightLimit = FLT_MAX;
        settings.widthLimit = widthLimit;
        settings.alignment = alignment;
        settings.pixelCorrect = true;
        return settings;
    }

    Run Layout(Font& font, const std::u16string& text, float widthLimit = 0, int32_t alignment = 0)
    {
        Run run;
        run.vertices.assign(text.size() * 4 + 4, UIVertex{});
        const TextLayoutSettings settings = SettingsFor(font, widthLimit, alignment);
        run.state = std::make_unique<TextLayoutState>(settings, text.data(), int32_t(text.size()), run.vertices);
        run.fits = run.state->PrepareLayout() && run.state->LayoutText();
        return run;
    }

    NativeTextGenerator Populate(Font* font, const std::u16string& text, TextGenerationRequest request = {})
    {
        if (request.extents.x == 0)
            request.extents = Vector2f{1000, 1000};
        NativeTextGenerator record;
        PopulateTextGenerator(record, text, font, request);
        return record;
    }
};

TEST_F(TextLayoutTest, AnEmptyTextHasOnlyTheEndQuad)
{
    const NativeTextGenerator record = Populate(&MakeGridFont(), u"");
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(4, record.vertexCount);
    EXPECT_EQ(1u, record.characters.size());
    EXPECT_EQ(1u, record.lines.size());
    for (const UIVertex& vertex : record.vertices)
        EXPECT_EQ(0.0f, vertex.position.x);
}

TEST_F(TextLayoutTest, ANullFontLeavesTheRecordNotValid)
{
    EXPECT_FALSE(Populate(nullptr, u"ab").valid);
}

TEST_F(TextLayoutTest, TagCharactersGetDegenerateQuadsAndTheTaggedGlyphIsBold)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const Run run = Layout(font, u"a<b>b</b>");
    EXPECT_TRUE(run.fits);
    EXPECT_EQ(40, run.state->GetVertexCount());
    EXPECT_EQ(12u, run.state->GetIndices(0).size());
    EXPECT_TRUE(font.IsCharacterCached(U'b', 0, kStyleBold));
    for (int32_t index = 1; index <= 3; ++index)
    {
        const Vector3f& first = run.vertices[size_t(index) * 4].position;
        for (int32_t corner = 1; corner < 4; ++corner)
            EXPECT_EQ(first.x, run.vertices[size_t(index) * 4 + size_t(corner)].position.x);
    }
}

// A record keeps its vertex buffer from one layout to the next: what a second layout leaves in
// it is what a fresh record gets, whatever the first one wrote there (spaces, tabs, line ends,
// tag characters keep the vertex defaults beside their positions).
TEST_F(TextLayoutTest, ALayoutIntoAUsedRecordMatchesOneIntoAFreshRecord)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    TextGenerationRequest request;
    request.richText = true;
    request.color = ColorRGBA32{10, 20, 30, 40};
    const std::u16string longer = u"<color=#ff0000>wide</color> words\tand <quad material=0 x=0.5> tabs\nover lines";
    const struct
    {
        std::u16string text;
        float width;
    } cases[] = {
        {u"a b\tc\nd", 1000}, {u"<b>x</b> <size=30>y</size>", 1000}, {u"wrapped words here", 40}, {u"", 1000}};
    for (const auto& c : cases)
    {
        request.extents = Vector2f{c.width, 1000};
        NativeTextGenerator used;
        PopulateTextGenerator(used, longer, &font, request);
        PopulateTextGenerator(used, c.text, &font, request);
        NativeTextGenerator fresh;
        PopulateTextGenerator(fresh, c.text, &font, request);
        ASSERT_EQ(fresh.vertexCount, used.vertexCount);
        ASSERT_EQ(fresh.vertices.size(), used.vertices.size());
        EXPECT_EQ(0, std::memcmp(fresh.vertices.data(), used.vertices.data(), fresh.vertices.size() * sizeof(UIVertex)))
            << std::string(c.text.begin(), c.text.end());
    }
}

// A warm layout places the glyphs its request found cached; a cold one looks up again those its
// request added (a character seen again takes the cached one): both place the same.
TEST_F(TextLayoutTest, AWarmLayoutPlacesWhatTheColdOneThatCachedItsGlyphsPlaced)
{
    TextGenerationRequest request;
    request.richText = true;
    request.extents = Vector2f{120, 1000};
    const std::u16string cases[] = {u"plain words wrapped over lines",
                                    u"<b>bold</b> and <i>it</i> <size=30>big</size> <size=16>own</size> <size=900>capped</size>",
                                    u"<size=12>a<b>b<size=20>c</size>d</b>e</size>\tf\ng", u"x"};
    for (const std::u16string& text : cases)
    {
        Font& font = MakeDynamicFont("DejaVu Sans", 16);
        NativeTextGenerator cold;
        PopulateTextGenerator(cold, text, &font, request);
        NativeTextGenerator warm;
        PopulateTextGenerator(warm, text, &font, request);
        const std::string name(text.begin(), text.end());
        ASSERT_TRUE(cold.valid && warm.valid) << name;
        ASSERT_EQ(cold.vertices.size(), warm.vertices.size()) << name;
        EXPECT_EQ(0, std::memcmp(cold.vertices.data(), warm.vertices.data(), cold.vertices.size() * sizeof(UIVertex))) << name;
        ASSERT_EQ(cold.characters.size(), warm.characters.size()) << name;
        for (size_t i = 0; i < cold.characters.size(); ++i)
        {
            EXPECT_EQ(cold.characters[i].cursorPos.x, warm.characters[i].cursorPos.x) << name << " " << i;
            EXPECT_EQ(cold.characters[i].cursorPos.y, warm.characters[i].cursorPos.y) << name << " " << i;
            EXPECT_EQ(cold.characters[i].charWidth, warm.characters[i].charWidth) << name << " " << i;
        }
        ASSERT_EQ(cold.lines.size(), warm.lines.size()) << name;
        for (size_t i = 0; i < cold.lines.size(); ++i)
        {
            EXPECT_EQ(cold.lines[i].startCharIdx, warm.lines[i].startCharIdx) << name;
            EXPECT_EQ(cold.lines[i].topY, warm.lines[i].topY) << name;
        }
    }
}

// The layout places each glyph where the cache holds it: when adding a glyph grows the font's
// index (which moves its glyphs), the layout starts again on where they lie now.
TEST_F(TextLayoutTest, ALayoutWhoseRequestGrewTheGlyphIndexPlacesWhatAWarmOnePlaces)
{
    TextGenerationRequest request;
    request.richText = true;
    request.extents = Vector2f{1000, 1000};
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    // Bold glyphs live in the index, which starts at 64 slots kept at most half full.
    const std::u16string first = u"<b>abc</b>";
    std::u16string grown = u"<b>abc";
    for (char16_t c = u'd'; c <= u'z'; ++c)
        grown += c;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        grown += c;
    grown += u"</b>";
    NativeTextGenerator record;
    PopulateTextGenerator(record, first, &font, request);
    NativeTextGenerator grew;
    PopulateTextGenerator(grew, grown, &font, request);
    NativeTextGenerator warm;
    PopulateTextGenerator(warm, grown, &font, request);
    ASSERT_TRUE(grew.valid && warm.valid);
    ASSERT_EQ(grew.vertices.size(), warm.vertices.size());
    ASSERT_EQ(grown.size() * 4 + 4, warm.vertices.size());
    EXPECT_EQ(0, std::memcmp(grew.vertices.data(), warm.vertices.data(), grew.vertices.size() * sizeof(UIVertex)));
    // The first glyphs kept their shapes: 'a' has width.
    const size_t a = 3 * 4;
    EXPECT_LT(warm.vertices[a].position.x, warm.vertices[a + 1].position.x);

    // The request itself: one that adds glyphs (growing the index, which moves them) says so, a
    // warm one does not, and then each letter is cached.
    Font& other = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string letters = grown.substr(3, grown.size() - 7);
    bool added = false;
    ASSERT_TRUE(other.RequestCharacters(letters.data(), 3, 0, kStyleBold, {}, 1.0f, &added));
    EXPECT_TRUE(added);
    added = false;
    ASSERT_TRUE(other.RequestCharacters(letters.data(), int32_t(letters.size()), 0, kStyleBold, {}, 1.0f, &added));
    EXPECT_TRUE(added) << "the index grew while adding";
    added = false;
    ASSERT_TRUE(other.RequestCharacters(letters.data(), int32_t(letters.size()), 0, kStyleBold, {}, 1.0f, &added));
    EXPECT_FALSE(added) << "a warm request adds nothing";
    EXPECT_EQ(std::count_if(letters.begin(), letters.end(), [&](char16_t c) { return !other.IsCharacterCached(c, 0, kStyleBold); }), 0);
}

// On the area's top row each line is placed as it is finished; with the text's own bounds the
// block is placed after the layout. With the pivot on the top edge both put every vertex and
// caret in the same place.
TEST_F(TextLayoutTest, LinesPlacedAsTheyFinishLieWhereTheBlockPlacedAfterwardsPutsThem)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string text = u"<b>bold</b> words wrapped\tover <size=30>big</size> lines\nand a break averyveryverylongword";
    for (const int32_t anchor : {0, 1, 2})
        for (const float pivotX : {0.0f, 0.5f})
        {
            TextGenerationRequest request;
            request.richText = true;
            request.extents = Vector2f{90, 40};
            request.verticalOverflow = 1;
            request.anchor = anchor;
            request.pivot = Vector2f{pivotX, 1};
            NativeTextGenerator early;
            PopulateTextGenerator(early, text, &font, request);
            request.useTextBounds = true;
            NativeTextGenerator late;
            PopulateTextGenerator(late, text, &font, request);
            ASSERT_TRUE(early.valid && late.valid);
            ASSERT_GT(early.lines.size(), 3u);
            ASSERT_EQ(early.vertices.size(), late.vertices.size());
            EXPECT_EQ(0, std::memcmp(early.vertices.data(), late.vertices.data(), early.vertices.size() * sizeof(UIVertex)))
                << anchor << " " << pivotX;
            ASSERT_EQ(early.characters.size(), late.characters.size());
            for (size_t i = 0; i < early.characters.size(); ++i)
            {
                EXPECT_EQ(early.characters[i].cursorPos.x, late.characters[i].cursorPos.x) << i;
                EXPECT_EQ(early.characters[i].cursorPos.y, late.characters[i].cursorPos.y) << i;
            }
        }
}

// A text without tags keeps no line heights per position (each is the base line's); the same text
// ended by an empty tag keeps them: both place the text's own positions alike.
TEST_F(TextLayoutTest, ATextWithoutTagsPlacesWhatTheSameTextEndedByAnEmptyTagPlaces)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string text = u"words wrapped\tover several lines\nand a break averyveryverylongword at the end";
    for (const int32_t anchor : {0, 1, 2, 4})
        for (const float width : {37.5f, 90.0f, 400.0f})
        {
            TextGenerationRequest request;
            request.richText = true;
            request.extents = Vector2f{width, 1000};
            request.anchor = anchor;
            request.pivot = Vector2f{0.5f, 1};
            NativeTextGenerator plain;
            PopulateTextGenerator(plain, text, &font, request);
            NativeTextGenerator tagged;
            PopulateTextGenerator(tagged, text + u"<b></b>", &font, request);
            ASSERT_TRUE(plain.valid && tagged.valid);
            ASSERT_GE(tagged.vertices.size(), text.size() * 4);
            ASSERT_GE(plain.vertices.size(), text.size() * 4);
            EXPECT_EQ(0, std::memcmp(plain.vertices.data(), tagged.vertices.data(), text.size() * 4 * sizeof(UIVertex)))
                << anchor << " " << width;
            ASSERT_EQ(plain.lines.size(), tagged.lines.size());
            for (size_t i = 0; i < plain.lines.size(); ++i)
            {
                EXPECT_EQ(plain.lines[i].startCharIdx, tagged.lines[i].startCharIdx) << i;
                EXPECT_EQ(plain.lines[i].height, tagged.lines[i].height) << i;
                EXPECT_EQ(plain.lines[i].topY, tagged.lines[i].topY) << i;
            }
            if (width < 100)
            {
                EXPECT_GT(plain.lines.size(), 4u);
            }
        }
}

// A text without tags on whole pixels has each vertex written placed; lines placed as they finish
// and a block placed afterwards put every vertex at the same bytes, also where the height cuts the
// text at a wrapped word or at a line's end, and where the placement or the line gaps are too far
// out for exact sums.
TEST_F(TextLayoutTest, VerticesWrittenPlacedLieWhereTheBlockPlacedAfterwardsPutsThem)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string texts[] = {u"words wrapped\tover several lines\nand a break averyveryverylongword at the end",
                                    u"short\n\nlines  and   spaces  wrapped  at  the  width"};
    const Vector2f placements[] = {{0, -1000}, {45, 0}, {3, -17}, {0, -1.0e7f}};
    int32_t cutCases = 0;
    // The run's vertices, those it did not place then placed as the UI's record takes them.
    const auto layOutAndPlace = [](const TextLayoutSettings& settings, const std::u16string& text,
                                   const Vector2f& placement, std::vector<UIVertex>& vertices) {
        vertices.assign(text.size() * 4 + 4, UIVertex{});
        TextLayoutState state(settings, text.data(), int32_t(text.size()), vertices);
        const bool fits = state.PrepareLayout() && state.LayoutText();
        vertices.resize(size_t(state.GetVertexCount()));
        for (size_t vertex = size_t(state.GetPlacedPositions()) * 4; vertex < vertices.size(); ++vertex)
        {
            vertices[vertex].position.x += placement.x;
            vertices[vertex].position.y = -(vertices[vertex].position.y + placement.y);
        }
        return fits;
    };
    for (const std::u16string& text : texts)
        for (const float width : {37.5f, 90.0f})
            for (const float height : {FLT_MAX, 40.0f, 60.0f})
                for (const int32_t alignment : {0, 1, 2})
                    for (const Vector2f& placement : placements)
                        for (const float lineSpacing : {1.0f, 2.0e6f})
                        {
                            TextLayoutSettings settings = SettingsFor(font, width, alignment);
                            settings.lineSpacing = lineSpacing;
                            settings.heightLimit = height;
                            settings.buildIndices = false;
                            std::vector<UIVertex> afterwards, written;
                            const bool lateFits = layOutAndPlace(settings, text, placement, afterwards);
                            settings.placeFinishedLines = true;
                            settings.placement = placement;
                            const bool earlyFits = layOutAndPlace(settings, text, placement, written);
                            ASSERT_EQ(lateFits, earlyFits);
                            cutCases += lateFits ? 0 : 1;
                            ASSERT_EQ(afterwards.size(), written.size());
                            EXPECT_EQ(0, std::memcmp(afterwards.data(), written.data(), written.size() * sizeof(UIVertex)))
                                << std::string(text.begin(), text.end()) << " " << width << " " << height << " " << alignment
                                << " " << placement.x << "," << placement.y;
                        }
    EXPECT_GT(cutCases, 0);
}

// The record keeps every quad the layout coloured: a retint gives the bytes a new layout at the
// other colour gives (glyphs, quad tags, wrapped and cut words; spaces, tags and the end quad stay
// white), and a layout a colour tag coloured is left as it is.
TEST_F(TextLayoutTest, ARetintedLayoutMatchesALayoutAtTheNewColour)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const struct
    {
        std::u16string text;
        Vector2f extents;
        bool tintable;
    } cases[] = {
        {u"words wrapped\tover several lines\nand averyveryverylongword", {60, 1000}, true},
        {u"<b>bold</b> and <size=30>big</size> with a <quad material=0 size=20 x=0.5> quad", {1000, 1000}, true},
        {u"cut by the height after the first line of words", {80, 20}, true},
        {u"   \t ", {1000, 1000}, true},
        {u"some <color=#00ff00ff>green</color> words", {1000, 1000}, false},
    };
    const ColorRGBA32 first{10, 20, 30, 40}, second{200, 150, 100, 50};
    for (const auto& c : cases)
    {
        const std::string name(c.text.begin(), c.text.end());
        TextGenerationRequest request;
        request.richText = true;
        request.extents = c.extents;
        request.color = first;
        NativeTextGenerator retinted;
        PopulateTextGenerator(retinted, c.text, &font, request);
        const std::vector<UIVertex> before = retinted.vertices;
        EXPECT_EQ(c.tintable, RetintTextGenerator(retinted, second)) << name;
        request.color = second;
        NativeTextGenerator fresh;
        PopulateTextGenerator(fresh, c.text, &font, request);
        const std::vector<UIVertex>& expected = c.tintable ? fresh.vertices : before;
        ASSERT_EQ(expected.size(), retinted.vertices.size()) << name;
        EXPECT_EQ(0, std::memcmp(expected.data(), retinted.vertices.data(), expected.size() * sizeof(UIVertex))) << name;
        // Not a white layout by accident: some vertex took the first colour.
        EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                                [&](const UIVertex& vertex) { return GetUIVertexColor(vertex) == first; }) ||
                    c.text.find_first_not_of(u" \t") == std::u16string::npos)
            << name;
    }
}

TEST_F(TextLayoutTest, TagsThatDoNotNestAreShownAsText)
{
    for (const std::u16string text : {u"<b>x</i>", u"<width=3>x", u"</quad>abc"})
    {
        EXPECT_TRUE(ParseRichTextTags(text.data(), int32_t(text.size())).empty());
        const Run run = Layout(MakeGridFont(), text);
        EXPECT_EQ(text.size() * 6, run.state->GetIndices(0).size());
    }
}

TEST_F(TextLayoutTest, ColourTagsInTheirForms)
{
    for (const std::u16string text : {u"<color=#f00>x</color>", u"<color='red'>x</color>", u"<COLOR=Red>x</COLOR>"})
    {
        const size_t index = text.find(u'x');
        const Run run = Layout(MakeGridFont(), text);
        const ColorRGBA32 color = GetUIVertexColor(run.vertices[index * 4]);
        EXPECT_EQ(255, color.r);
        EXPECT_EQ(0, color.g);
        EXPECT_EQ(0, color.b);
        EXPECT_EQ(255, color.a);
    }
    const std::vector<RichTextTag> bad = ParseRichTextTags(u"<color=nonsense>x</color>", 25);
    ASSERT_EQ(2u, bad.size());
    EXPECT_EQ(0xFFFFFFFFu, bad[0].color);
}

TEST_F(TextLayoutTest, AQuadWithTooHighAMaterialWarnsAndUsesMaterialZero)
{
    const std::u16string text = u"<quad material=9 size=20 width=2 height=1>";
    const Run run = Layout(MakeGridFont(), text);
    EXPECT_EQ(1u, m_Log.CountMessage("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(1, run.state->GetMaterialCount());
    EXPECT_EQ(6u, run.state->GetIndices(0).size());
    EXPECT_EQ(40.0f, run.vertices[1].position.x - run.vertices[0].position.x);
    EXPECT_EQ(2u, run.state->GetTags().size());
}

TEST_F(TextLayoutTest, AMaterialTagMakesItsListsUpToIt)
{
    const Run run = Layout(MakeGridFont(), u"<material=3>x</material>");
    EXPECT_EQ(4, run.state->GetMaterialCount());
    EXPECT_TRUE(run.state->GetIndices(1).empty());
    EXPECT_TRUE(run.state->GetIndices(2).empty());
    EXPECT_EQ(6u, run.state->GetIndices(3).size());
}

TEST_F(TextLayoutTest, TheWordThatOverflowsMovesToTheNextLine)
{
    const Run run = Layout(MakeGridFont(), u"abcdefg hijk", 100, 2);
    EXPECT_TRUE(run.fits);
    const std::vector<TextLineRecord>& lines = run.state->GetLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(8, lines[1].startCharIndex);
    // Right alignment: the first line's right edge is its last letter, not the space after it.
    EXPECT_EQ(-70.0f, run.vertices[0].position.x);
    EXPECT_EQ(-40.0f, run.vertices[8 * 4].position.x);
    EXPECT_GT(run.vertices[8 * 4].position.y, run.vertices[0].position.y);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineBreaksWhereItOverflows)
{
    const Run run = Layout(MakeGridFont(), u"abcdefghijkl", 100);
    EXPECT_FALSE(run.fits);
    ASSERT_EQ(2u, run.state->GetLines().size());
    EXPECT_EQ(10, run.state->GetLines()[1].startCharIndex);
}

TEST_F(TextLayoutTest, TabsStopAtMultiplesOfTheTabWidth)
{
    Font& font = MakeGridFont();
    font.m_CharacterRects[' '].advance = 4;
    font.RebuildCharacterCache();
    const Run run = Layout(font, u"a\t\t");
    const std::vector<Vector2f>& carets = run.state->GetCursorPositions();
    EXPECT_EQ(10.0f, carets[1].x);
    EXPECT_EQ(16.0f, carets[2].x);
    EXPECT_EQ(32.0f, carets[3].x);
    EXPECT_EQ(6.0f, run.state->GetAdvances()[1]);
}

TEST_F(TextLayoutTest, ANewlineAloneMakesTwoLines)
{
    const NativeTextGenerator record = Populate(&MakeGridFont(), u"\n");
    ASSERT_EQ(2u, record.lines.size());
    EXPECT_EQ(1, record.lines[1].startCharIdx);
}

TEST_F(TextLayoutTest, ALongTextIsCutToTheIndexLimit)
{
    const std::u16string text(20000, u'a');
    const NativeTextGenerator record = Populate(&MakeGridFont(), text, TextGenerationRequest{.horizontalOverflow = 1});
    EXPECT_EQ(1u, m_Log.CountMessage("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(size_t(kMaxLayoutCharacters) + 1, record.characters.size());
    EXPECT_EQ(4 * (kMaxLayoutCharacters + 1), record.vertexCount);
}

TEST_F(TextLayoutTest, OutOfRangeTagValuesSaturate)
{
    for (const std::u16string text : {u"<size=99999999999>x</size>", u"<quad size=2147483647 width=1e30 height=1e-30>",
                                      u"<material=-5>x</material>", u"<quad x=nan width=inf>"})
    {
        const Run run = Layout(MakeGridFont(), text);
        EXPECT_EQ(int32_t(text.size()) * 4 + 4, run.state->GetVertexCount()) << std::string(text.begin(), text.end());
    }
}

TEST_F(TextLayoutTest, AnUnterminatedQuadStillMakesItsQuad)
{
    const std::u16string text = u"x<quad size=10";
    const Run run = Layout(MakeGridFont(), text);
    EXPECT_EQ(text.size() + 1, run.state->GetCursorPositions().size());
    const std::vector<uint16_t>& indices = run.state->GetIndices(0);
    ASSERT_EQ(12u, indices.size());
    EXPECT_EQ(4, indices[8]);
    EXPECT_EQ(10.0f, run.vertices[5].position.x - run.vertices[4].position.x);
}

TEST_F(TextLayoutTest, BestFitFindsTheLargestSizeThatFits)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const auto lineHeight = [&](int32_t size) { return float(size) * font.m_LineSpacing / float(font.m_FontSize); };
    ASSERT_LT(std::floor(lineHeight(21) + 0.5f), std::floor(lineHeight(22) + 0.5f));
    TextGenerationRequest request;
    request.bestFit = true;
    request.bestFitMinSize = 10;
    request.bestFitMaxSize = 40;
    request.fontSize = 40;
    request.horizontalOverflow = 1;
    request.extents = Vector2f{1000, std::floor(lineHeight(21) + 0.5f)};
    const NativeTextGenerator record = Populate(&font, u"fit", request);
    EXPECT_EQ(21, record.sizeUsed);
}

TEST_F(TextLayoutTest, WhenNoLineFitsNothingIsLaidOut)
{
    TextGenerationRequest request;
    request.extents = Vector2f{100, 1};
    const NativeTextGenerator record = Populate(&MakeGridFont(), u"ab", request);
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(0, record.vertexCount);
    EXPECT_TRUE(record.lines.empty());
    ASSERT_EQ(3u, record.characters.size());
    for (const UICharInfo& character : record.characters)
    {
        EXPECT_EQ(0.0f, character.cursorPos.x);
        EXPECT_EQ(0.0f, character.cursorPos.y);
        EXPECT_EQ(0.0f, character.charWidth);
    }
}

TEST_F(TextLayoutTest, TheUIOutputFlipsYAndPlacesTheBlockByAnchorAndPivot)
{
    TextGenerationRequest request;
    request.extents = Vector2f{100, 50};
    request.pivot = Vector2f{0.5f, 0.5f};
    request.anchor = 4;
    const NativeTextGenerator record = Populate(&MakeGridFont(), u"ab", request);
    ASSERT_EQ(12, record.vertexCount);
    EXPECT_EQ(3u, record.characters.size());
    // Centered: the 20-wide line spans -10 to 10 around the pivot.
    EXPECT_NEAR(-10.0f, record.characters[0].cursorPos.x, 0.01f);
    EXPECT_NEAR(10.0f, record.characters[2].cursorPos.x, 0.01f);
    EXPECT_NEAR(5.0f, record.lines[0].topY, 0.01f);
}

// The layout checks the cache as it places; a glyph it lacks sends it to the font's request and
// it starts again. Wherever that happens (after finished lines were placed, inside a wrapped word,
// at a space of a size not cached yet), it places what a layout of the warmed text places, and
// what a first layout by a font that cached nothing places (its glyphs packed in the same order).
TEST_F(TextLayoutTest, ALayoutThatMeetsAGlyphNotCachedPlacesWhatAWarmOnePlaces)
{
    const std::u16string warmed = u"words wrapped over lines and more words ";
    const std::u16string tails[] = {u"\n<b>new</b> \u0416\u0417", u"wrapped\u0416ordsandwords", u"over<size=23> </size>lines",
                                    u"<size=9>tiny</size> <i>it</i>"};
    for (const std::u16string& tail : tails)
    {
        Font& font = MakeDynamicFont("DejaVu Sans", 16);
        TextGenerationRequest request;
        request.richText = true;
        request.extents = Vector2f{90, 1000};
        NativeTextGenerator first;
        PopulateTextGenerator(first, warmed, &font, request);
        const std::u16string text = warmed + tail;
        NativeTextGenerator missed;
        PopulateTextGenerator(missed, text, &font, request);
        NativeTextGenerator warm;
        PopulateTextGenerator(warm, text, &font, request);
        NativeTextGenerator fresh;
        PopulateTextGenerator(fresh, text, &MakeDynamicFont("DejaVu Sans", 16), request);
        const std::string name(tail.begin(), tail.end());
        ASSERT_TRUE(missed.valid && warm.valid && fresh.valid) << name;
        ASSERT_EQ(fresh.vertices.size(), warm.vertices.size()) << name;
        EXPECT_EQ(0, std::memcmp(fresh.vertices.data(), warm.vertices.data(), warm.vertices.size() * sizeof(UIVertex))) << name;
        ASSERT_GT(warm.lines.size(), 2u) << name;
        ASSERT_EQ(missed.vertices.size(), warm.vertices.size()) << name;
        EXPECT_EQ(0, std::memcmp(missed.vertices.data(), warm.vertices.data(), warm.vertices.size() * sizeof(UIVertex))) << name;
        ASSERT_EQ(missed.characters.size(), warm.characters.size()) << name;
        for (size_t i = 0; i < warm.characters.size(); ++i)
        {
            EXPECT_EQ(missed.characters[i].cursorPos.x, warm.characters[i].cursorPos.x) << name << " " << i;
            EXPECT_EQ(missed.characters[i].cursorPos.y, warm.characters[i].cursorPos.y) << name << " " << i;
            EXPECT_EQ(missed.characters[i].charWidth, warm.characters[i].charWidth) << name << " " << i;
        }
        ASSERT_EQ(missed.lines.size(), warm.lines.size()) << name;
        for (size_t i = 0; i < warm.lines.size(); ++i)
            EXPECT_EQ(missed.lines[i].topY, warm.lines[i].topY) << name;
    }
}

// A layout cut short by the height stops before the text's end: it still asks for the glyphs of
// the whole text, as the lines it did not reach are laid out once the area grows.
TEST_F(TextLayoutTest, ALayoutCutShortStillCachesTheGlyphsOfTheWholeText)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    TextGenerationRequest request;
    request.extents = Vector2f{1000, 20};
    const std::u16string visible = u"first line\nfirst line";
    NativeTextGenerator warmed;
    PopulateTextGenerator(warmed, visible, &font, request);
    const std::u16string text = visible + u"\n\u0416\u0417 beyond";
    EXPECT_FALSE(font.IsCharacterCached(u'\u0416', 0, 0));
    NativeTextGenerator cut;
    PopulateTextGenerator(cut, text, &font, request);
    ASSERT_TRUE(cut.valid);
    EXPECT_EQ(warmed.lines.size(), cut.lines.size());
    EXPECT_TRUE(font.IsCharacterCached(u'\u0416', 0, 0));
    EXPECT_TRUE(font.IsCharacterCached(u'y', 0, 0));
    // Both stop at the second line: the same quads.
    ASSERT_EQ(cut.vertices.size(), warmed.vertices.size());
    EXPECT_EQ(0, std::memcmp(cut.vertices.data(), warmed.vertices.data(), warmed.vertices.size() * sizeof(UIVertex)));
}

// A glyph's quad spans its edges snapped to whole pixels from the pen, and its advance is snapped
// to whole pixels with the font's tracking, at every size and style (italic glyphs reach left of
// the pen, descenders below the baseline).
TEST_F(TextLayoutTest, EachGlyphsQuadAndAdvanceAreSnappedToWholePixels)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string text = u"Ajy,_fW|g \u0416q";
    const auto snapped = [](float value) { return std::floor(value + 0.5f); };
    for (const float tracking : {1.0f, 1.37f})
        for (const int32_t size : {16, 11, 23})
            for (const uint32_t style : {0u, uint32_t(kStyleBold), uint32_t(kStyleItalic)})
            {
                font.m_Tracking = tracking;
                std::vector<UIVertex> vertices(text.size() * 4 + 4);
                TextLayoutSettings settings;
                settings.font = &font;
                settings.fontSize = size;
                settings.fontStyle = style;
                settings.heightLimit = FLT_MAX;
                settings.pixelCorrect = true;
                TextLayoutState state(settings, text.data(), int32_t(text.size()), vertices);
                ASSERT_TRUE(state.PrepareLayout() && state.LayoutText());
                for (size_t i = 0; i < text.size(); ++i)
                {
                    Rectf uv, vert;
                    bool flipped = false;
                    const float advance = font.GetCharacterRenderInfo(text[i], size, style, uv, vert, flipped);
                    const std::string name = std::to_string(tracking) + " " + std::to_string(size) + " " +
                                             std::to_string(style) + " " + std::to_string(i);
                    ASSERT_NE(0.0f, advance) << name;
                    EXPECT_EQ(snapped(advance), state.GetAdvances()[i]) << name;
                    if (text[i] == u' ')
                        continue;
                    const UIVertex* quad = vertices.data() + i * 4;
                    const float penX = state.GetCursorPositions()[i].x;
                    EXPECT_EQ(snapped(vert.x), quad[0].position.x - penX) << name;
                    EXPECT_EQ(snapped(vert.x + vert.width), quad[1].position.x - penX) << name;
                    EXPECT_EQ(snapped(-(vert.y + vert.height)) - snapped(-vert.y), quad[2].position.y - quad[1].position.y)
                        << name;
                }
            }
    font.m_Tracking = 1;
}
} // namespace
