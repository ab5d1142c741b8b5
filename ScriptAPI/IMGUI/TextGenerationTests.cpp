// The script text generator over the engine's real one and a static grid font (every glyph 10
// wide): its reserved lists, the cache that spares the engine a second layout, the settings a
// static font cannot take, the visible character count and the font's rebuilt notices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::TextGenerationSettings;
using KolviEngine::TextGenerator;
using PopulateCall = ScriptApiTesting::RecordedCall<&ICALL_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp>;

// Each test starts from the same settings over the grid font: white, scale and line spacing 1, and
// extents of 1000 by 1000 that are far wider than the short texts. A test then changes just the
// setting it is about, so a difference in the outcome can be put down to that one change.
class TextGenerationTest : public ScriptApiTesting::EngineTest
{
protected:
    TextGenerationTest() : EngineTest(&RegisterClasses, {})
    {
        TextRenderingPrivate::Font::StaticInitialize();
        m_Font = static_cast<KolviEngine::Font*>(ToScriptObject(&texttest::MakeGridFont()));
        m_Generator = sr::New<TextGenerator>();
        m_Settings.font = sr::Ref<KolviEngine::Font>(m_Font);
        m_Settings.color = KolviEngine::Color(1, 1, 1, 1);
        m_Settings.scaleFactor = 1;
        m_Settings.lineSpacing = 1;
        m_Settings.generationExtents = KolviEngine::Vector2(1000, 1000);
        // Cleared as the last step of the setup, so that Warnings() counts only what the test body
        // itself causes.
        m_Log.Clear();
    }
    ~TextGenerationTest() override
    {
        // The event is static and outlives a test, while the handler added in the rebuild test
        // captures locals of its body by reference. Without this reset a later rebuild would call
        // into variables that are gone.
        KolviEngine::Font::textureRebuilt = nullptr;
        m_Generator->Dispose();
        TextRenderingPrivate::ClearTextMeshGenerators();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterTextureClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    // Counts the warnings since the log was last cleared; each comparison adds 0 or 1, and
    // messages of other types add nothing.
    size_t Warnings() const
    {
        size_t count = 0;
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            count += message.type == kLogTypeWarning;
        return count;
    }

    KolviEngine::Font* m_Font = nullptr;
    sr::Ref<TextGenerator> m_Generator;
    TextGenerationSettings m_Settings;
};

TEST_F(TextGenerationTest, ANewGeneratorReservesFourVerticesACharacterAndTwentyLines)
{
    // 204 is 4 * 51 and 51 is 50 + 1: room for one character more than the text, which the end
    // quad takes. The explicit size below follows the same sum, as 3 characters give 3 + 1 = 4
    // entries and 4 * 4 = 16 vertices.
    EXPECT_EQ(m_Generator->get_verts()->Capacity(), 204);
    EXPECT_EQ(m_Generator->get_characters()->Capacity(), 51);
    EXPECT_EQ(m_Generator->get_lines()->Capacity(), 20);
    auto small = sr::New<TextGenerator>(3);
    EXPECT_EQ(small->get_verts()->Capacity(), 16);
    EXPECT_EQ(small->get_characters()->Capacity(), 4);
    small->Dispose();
}

TEST_F(TextGenerationTest, SettingsThatDifferOnlyInKeptOverflowOrByNearColoursReuseTheLastLayout)
{
    sr::String* ab = Text("ab");
    ASSERT_TRUE(m_Generator->Populate(ab, m_Settings));
    // Later counts are compared with this baseline, so the test does not depend on how many engine
    // calls were recorded before it.
    const int callsAfterFirst = PopulateCall::calls;

    TextGenerationSettings overflowKept = m_Settings;
    overflowKept.generateOutOfBounds = true;
    // The text comes from a second Text call instead of `ab`, so the hit has to hold for equal
    // text and not just for the same argument.
    EXPECT_TRUE(m_Generator->Populate(Text("ab"), overflowKept));
    TextGenerationSettings nearColour = m_Settings;
    // Both values are really different floats, so an exact comparison would miss the cache: 1 -
    // 1e-7 rounds to two steps below 1, and 1000.00006 is the next float above 1000.
    nearColour.color.r = 1.0f - 1e-7f;
    nearColour.generationExtents.x = 1000.00006f;
    EXPECT_TRUE(m_Generator->Populate(ab, nearColour));
    EXPECT_EQ(PopulateCall::calls, callsAfterFirst) << "no engine call for equal settings";

    TextGenerationSettings otherColour = m_Settings;
    otherColour.color.r = 0.5f;
    EXPECT_TRUE(m_Generator->Populate(ab, otherColour));
    EXPECT_EQ(PopulateCall::calls, callsAfterFirst) << "another colour re-tints the kept layout";
    // The text and settings stay those of the call before, which needed no engine call. Dropping
    // the kept layout is therefore the sole reason for the one call expected next.
    m_Generator->Invalidate();
    EXPECT_TRUE(m_Generator->Populate(ab, otherColour));
    EXPECT_EQ(PopulateCall::calls, callsAfterFirst + 1);
    // The layout just made matches this request exactly, yet PopulateAlways goes to the engine
    // again.
    EXPECT_TRUE(m_Generator->PopulateAlways(ab, otherColour));
    EXPECT_EQ(PopulateCall::calls, callsAfterFirst + 2);
}

// A kept layout given another colour must be what laying the text out in that colour gives, byte for
// byte; where a colour tag or another setting makes that uncertain the text is laid out again.
TEST_F(TextGenerationTest, AnotherColourReTintsTheKeptLayoutExactlyAsAFreshLayoutWouldOrLaysOutAgain)
{
    // `otherStyle` also changes the line spacing in the second request, and `laidOutAgain` is the
    // expected outcome: one more engine call, or none.
    struct Case
    {
        const char* text;
        bool richText;
        bool otherStyle;
        bool laidOutAgain;
    };
    const Case cases[] = {
        {"ab c\n\tde", false, false, false},
        {"<color=#00ff00>a</color> b", false, false, false},  // markup shown as it stands
        {"<b>ab</b> <i>c</i>\n<size=20>d</size>", true, false, false},
        {"a<color=#00ff00>b</color> c", true, false, true},
        {"ab c", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TextGenerationSettings first = m_Settings;
        first.richText = c.richText;
        first.color = KolviEngine::Color(1, 0, 0, 1);
        // A generator of its own for each row, so that no layout kept from an earlier row can take
        // part.
        sr::Ref<TextGenerator> kept = sr::New<TextGenerator>();
        ASSERT_TRUE(kept->Populate(Text(c.text), first));
        // Keeps the byte comparison below from indexing an empty list. It also reads the vertices
        // while they are still red, so the second request has to replace a list that was already
        // handed out.
        ASSERT_GT(kept->get_verts()->Count(), 0);
        TextGenerationSettings second = first;
        second.color = KolviEngine::Color(0.2f, 0.5f, 1, 0.25f);
        if (c.otherStyle)
            second.lineSpacing = 2;
        const int calls = PopulateCall::calls;
        ASSERT_TRUE(kept->Populate(Text(c.text), second));
        EXPECT_EQ(PopulateCall::calls, calls + (c.laidOutAgain ? 1 : 0));

        // With nothing kept, this generator has to lay the text out in the second colour, which
        // makes its lists the reference.
        sr::Ref<TextGenerator> fresh = sr::New<TextGenerator>();
        ASSERT_TRUE(fresh->Populate(Text(c.text), second));
        // The counts must agree first, because memcmp reads as many bytes from the fresh list as
        // the kept one holds. Comparing bytes instead of values also catches differences that a
        // tolerant float comparison would let through.
        const auto expectSameBytes = [](auto* keptList, auto* freshList) {
            ASSERT_EQ(keptList->Count(), freshList->Count());
            EXPECT_EQ(std::memcmp(&(*keptList)[0], &(*freshList)[0], sizeof((*keptList)[0]) * size_t(keptList->Count())),
                      0);
        };
        expectSameBytes(kept->get_verts().Get(), fresh->get_verts().Get());
        expectSameBytes(kept->get_characters().Get(), fresh->get_characters().Get());
        expectSameBytes(kept->get_lines().Get(), fresh->get_lines().Get());
        // Equal lists alone would also pass if both had missed the new colour. As bytes it is 0.2
        // * 255 = 51, 0.5 * 255 = 127.5 rounded to 128, 255, and 0.25 * 255 = 63.75 rounded to 64.
        // One matching vertex is enough, since a colour tag gives its characters another colour.
        bool tinted = false;
        for (int32_t i = 0; i < kept->get_verts()->Count(); ++i)
        {
            const KolviEngine::Color32 colour = (*kept->get_verts())[i].color;
            tinted |= colour.r == 51 && colour.g == 128 && colour.b == 255 && colour.a == 64;
        }
        EXPECT_TRUE(tinted) << "the new colour is in the vertices";
        kept->Dispose();
        fresh->Dispose();
    }
}

TEST_F(TextGenerationTest, AStaticFontDropsSizeAndBestFitWithTwoWarningsOnceAndTheCacheKeepsTheAskedSettings)
{
    m_Settings.fontSize = 14;
    m_Settings.resizeTextForBestFit = true;
    ASSERT_TRUE(m_Generator->Populate(Text("abc"), m_Settings));
    EXPECT_EQ(Warnings(), 2u);
    // The index is the argument's position in the engine call, here 4 for the size and 9 for best
    // fit, so a change to that call's parameter list moves both.
    EXPECT_EQ(std::get<4>(PopulateCall::last), 0) << "size passed to the engine";
    EXPECT_FALSE(std::get<9>(PopulateCall::last)) << "best fit passed to the engine";
    EXPECT_EQ(m_Generator->get_vertexCount(), 16) << "a quad a character and the end quad";

    const int calls = PopulateCall::calls;
    // The settings still ask for size 14 and best fit. Had the cache kept the corrected values,
    // this request would look different, warn again and cost a second layout.
    m_Log.Clear();
    EXPECT_TRUE(m_Generator->Populate(Text("abc"), m_Settings));
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_EQ(PopulateCall::calls, calls);

    // Without a font the same path warns and the engine refuses.
    m_Settings.font = nullptr;
    // The log was last cleared before the cached request, which added nothing, so both warnings
    // come from this call. The failure also leaves no vertices of the earlier layout behind.
    EXPECT_FALSE(m_Generator->Populate(Text("abc"), m_Settings));
    EXPECT_EQ(Warnings(), 2u);
    EXPECT_EQ(m_Generator->get_vertexCount(), 0);
}

TEST_F(TextGenerationTest, TheVisibleCharacterCountFollowsTheVerticesAndNeverPassesTheText)
{
    EXPECT_EQ(m_Generator->get_characterCountVisible(), 0) << "nothing generated";
    ASSERT_TRUE(m_Generator->Populate(Text("abc"), m_Settings));
    EXPECT_EQ(m_Generator->get_characterCountVisible(), 3) << "16 vertices of the real layout";
    struct Case
    {
        const char* text;
        int vertices;
        int visible;
    };
    // The expected values fit (vertices - 4) / 4, held between 0 and the text length: 15 gives 11
    // / 4 = 2, 3 and 0 give 0 and not a negative count, 100 gives 24 but "ab" has only 2, and 8
    // gives 1 but the empty text has none.
    for (const Case& c : {Case{"", 8, 0}, Case{"abc", 3, 0}, Case{"abc", 0, 0}, Case{"abc", 8, 1},
                          Case{"abc", 15, 2}, Case{"ab", 100, 2}})
    {
        ASSERT_TRUE(m_Generator->Populate(Text(c.text), m_Settings));
        // Set after the real layout, so only the reported count is replaced, and put back to -1
        // before the next row. The check in between is an EXPECT, so a failure still reaches the
        // reset.
        ScriptApiTesting::g_ReportedVertexCount = c.vertices;
        EXPECT_EQ(m_Generator->get_characterCountVisible(), c.visible) << '"' << c.text << "\" " << c.vertices;
        ScriptApiTesting::g_ReportedVertexCount = -1;
    }
}

TEST_F(TextGenerationTest, TheResultListsAreReadOncePerGenerationAndANullListRaisesArgumentNull)
{
    ASSERT_TRUE(m_Generator->Populate(Text("abc"), m_Settings));
    sr::Ref<sr::List<KolviEngine::UIVertex>> vertices = m_Generator->get_verts();
    EXPECT_EQ(vertices->Count(), 16);
    // Three characters and the entry for the end of the text, matching the 16 = 4 * 4 vertices
    // above.
    EXPECT_EQ(m_Generator->get_characters()->Count(), 4);
    ASSERT_EQ(m_Generator->get_lines()->Count(), 1);
    EXPECT_EQ((*m_Generator->get_lines())[0].height, 10);
    EXPECT_EQ(vertices.Get(), m_Generator->get_verts().Get()) << "the kept list is reused";

    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { m_Generator->GetVertices(nullptr); }, &message),
              "System.ArgumentNullException");
    EXPECT_EQ(message, "The results list cannot be null");
    EXPECT_EQ(sr::RaisedClassName([&] { m_Generator->GetLines(nullptr); }, &message), "System.ArgumentNullException");

    auto disposed = sr::New<TextGenerator>();
    disposed->Dispose();
    EXPECT_EQ(sr::RaisedClassName([&] { disposed->get_lineCount(); }), "System.NullReferenceException");
}

TEST_F(TextGenerationTest, APreferredHeightKeepsTheCallersWidthLimit)
{
    sr::String* words = Text("aaaa aaaa aaaa");
    m_Settings.generationExtents = KolviEngine::Vector2(50, 10);
    // 14 characters of 10 make 140, although the extents allow only 50: the preferred width is
    // measured without the width limit.
    EXPECT_EQ(m_Generator->GetPreferredWidth(words, m_Settings), 140.0f);
    // A word is 40 wide and two with their space are 90, so a limit of 50 puts one word on each
    // line. Three lines of 10 give 30, past the height limit of 10, which therefore does not hold
    // the result down.
    EXPECT_EQ(m_Generator->GetPreferredHeight(words, m_Settings), 30.0f) << "three wrapped lines";
    m_Settings.horizontalOverflow = KolviEngine::HorizontalOverflowMode::Overflow;
    EXPECT_EQ(m_Generator->GetPreferredHeight(words, m_Settings), 10.0f);
}

TEST_F(TextGenerationTest, ARebuiltTextureRunsTheStaticEventThenTheFontsOwnHandler)
{
    std::vector<std::string> order;
    KolviEngine::Font* seenFont = nullptr;
    m_Font->m_TextureRebuiltHandler =
        KolviEngine::FontTextureRebuiltHandler::FromLambda([&order] { order.push_back("own"); });
    KolviEngine::Font::add_textureRebuilt(
        KolviEngine::FontTextureRebuiltEventHandler::FromLambda([&](KolviEngine::Font* font) {
            seenFont = font;
            order.push_back("event");
        }));
    KolviEngine::Font::InvokeTextureRebuilt_Internal(m_Font);
    EXPECT_EQ(order, (std::vector<std::string>{"event", "own"}));
    EXPECT_EQ(seenFont, m_Font);

    // A missing font raises after the event has run.
    order.clear();
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::Font::InvokeTextureRebuilt_Internal(nullptr); }),
              "System.NullReferenceException");
    EXPECT_EQ(order, (std::vector<std::string>{"event"}));
    // The handler captures the local `order`, so it is taken off the font before the test body
    // ends; the fixture clears only the static event.
    m_Font->m_TextureRebuiltHandler = nullptr;
}

// Chip labels read and write their text and size through the script class.
TEST_F(TextGenerationTest, AScriptTextMeshReadsAndWritesItsTextAndCharacterSize)
{
    auto& engineMesh = *CreateObject<TextRenderingPrivate::TextMesh>(kMemBaseObject);
    engineMesh.Reset();
    auto* label = static_cast<KolviEngine::TextMesh*>(ToScriptObject(&engineMesh));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_characterSize(), 1.0f);
    EXPECT_EQ(std::u16string(label->get_text()->View()), u"");

    label->set_text(Text("1,000"));
    label->set_characterSize(0.04f);
    // Each value is read back from the engine object as well as through the script class, so a
    // value held only on the script side would fail.
    EXPECT_EQ(engineMesh.GetText(), "1,000");
    EXPECT_EQ(std::u16string(label->get_text()->View()), u"1,000");
    EXPECT_EQ(engineMesh.GetCharacterSize(), 0.04f);
    EXPECT_EQ(label->get_characterSize(), 0.04f);

    // A null text is accepted and arrives in the engine as an empty one.
    label->set_text(nullptr);
    EXPECT_EQ(engineMesh.GetText(), "");
}

} // namespace
