// Fonts, text generators, screen texts and text meshes through their internal calls: glyph
// questions of a font, a generator's results copied into script lists, the texts the components
// take, and the null checks.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using TextRenderingPrivate::Font;

// Sets up the script classes, one grid font and one generator with an engine record for each test.
// The grid font's glyphs are 10 wide, which is where most expected positions come from.
class TextBindingsTest : public ::testing::Test
{
protected:
    TextBindingsTest()
    {
        // The order matters: bridges first, then the assembly that holds the script classes, then
        // the fonts, and last the generator, which is an instance of one of those classes.
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        Font::StaticInitialize();
        m_Font = &texttest::MakeGridFont();
        m_Generator = sr::New<KolviEngine::TextGenerator>();
        // Init frees any record the generator already has, so this holds whether or not
        // constructing it made one.
        Calls::TextGenerator_Init(m_Generator.Get());
    }
    // The generator's record is freed here because its engine memory is owned through a plain
    // pointer field. Engine objects go next, while the bridges are still installed, and the
    // bridges go last.
    ~TextBindingsTest() override
    {
        TextRenderingPrivate::ClearTextMeshGenerators();
        Calls::TextGenerator_Dispose_cpp(m_Generator.Get());
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static because the environment below takes its address while the fixture's members are being
    // initialised, before the constructor's body runs.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
        RegisterTextRenderingClasses(registry);
    }
    KolviEngine::Font* FontTwin() const { return static_cast<KolviEngine::Font*>(ToScriptObject(m_Font)); }
    // Lays out with rich text on, which the colour tag test relies on, and with extents of 1000 by
    // 1000, far more than the short texts here need. Font size is passed as 0; the grid font is
    // static and uses its own size.
    bool Populate(KolviEngine::TextGenerator* generator, const char16_t* text, KolviEngine::Font* font)
    {
        KolviEngine::Color white(1, 1, 1, 1);
        return Calls::TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
            generator, sr::String::New(text).Get(), font, &white, 0, 1.0f, 1.0f, KolviEngine::FontStyle{}, true,
            false, 0, 0, 0, 0, false, KolviEngine::TextAnchor{}, 1000.0f, 1000.0f, 0.0f, 1.0f, false, false);
    }

    // Members are destroyed in reverse order, so the generator reference and the pool go before
    // the assembly manager, and the environment outlives them all.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    Font* m_Font = nullptr;
    sr::Ref<KolviEngine::TextGenerator> m_Generator;
};

// The collector must see the font its last settings keep: a generator's first instantiation finds
// every reference it holds among its registered fields.
std::vector<std::string> g_CheckFailures;

TEST_F(TextBindingsTest, EveryReferenceAGeneratorHoldsIsTraced)
{
    g_CheckFailures.clear();
    // The lambda captures nothing and writes to a variable at namespace scope, which is why the
    // failures are not collected in a local.
    sr::SetCheckFailureHandler([](const char* check, const std::string& message) {
        g_CheckFailures.push_back(std::string(check) + ": " + message);
    });
    // The fixture has already created a generator, so the check for this class has been used up.
    // Clearing the flag makes the next instantiation run it again.
    KolviEngine::TextGenerator::Class().coverageChecked.store(false);
    const sr::Ref<KolviEngine::TextGenerator> generator = sr::New<KolviEngine::TextGenerator>();
    // The handler is taken out before the expectation, so later tests do not write into this list.
    sr::SetCheckFailureHandler(nullptr);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(g_CheckFailures.empty()) << g_CheckFailures.front();
}

TEST_F(TextBindingsTest, AGeneratorBeforeAnyPopulateReportsNothing)
{
    EXPECT_EQ(0, Calls::TextGenerator_get_vertexCount(m_Generator.Get()));
    EXPECT_EQ(0, Calls::TextGenerator_get_characterCount(m_Generator.Get()));
    EXPECT_EQ(0, Calls::TextGenerator_get_lineCount(m_Generator.Get()));
    // Starts with values other than zero, so the comparison shows that the call really wrote all
    // four.
    KolviEngine::Rect extents(1, 2, 3, 4);
    Calls::TextGenerator_INTERNAL_get_rectExtents(m_Generator.Get(), &extents);
    EXPECT_EQ(KolviEngine::Rect(0, 0, 0, 0), extents);
}

TEST_F(TextBindingsTest, APopulatedGeneratorFillsTheScriptLists)
{
    ASSERT_TRUE(Populate(m_Generator.Get(), u"ab", FontTwin()));
    // The layout holds one character entry more than the text has. "ab" gives 3 entries and, at
    // four vertices each, 12 vertices; "abc" gives 4 and 16.
    EXPECT_EQ(12, Calls::TextGenerator_get_vertexCount(m_Generator.Get()));
    EXPECT_EQ(3, Calls::TextGenerator_get_characterCount(m_Generator.Get()));
    EXPECT_EQ(1, Calls::TextGenerator_get_lineCount(m_Generator.Get()));

    auto vertices = sr::New<sr::List<KolviEngine::UIVertex>>();
    // Taken before the copy, because the version has to rise by exactly one however many vertices
    // are written.
    const int32_t version = vertices->_version;
    Calls::TextGenerator_GetVerticesInternal(m_Generator.Get(), vertices.Get());
    ASSERT_EQ(12, vertices->Count());
    EXPECT_EQ(version + 1, vertices->_version);
    // The first two vertices of a quad differ by the glyph's width in x.
    EXPECT_EQ(10.0f, (*vertices)[1].position.x - (*vertices)[0].position.x);
    // The grid texture gives each character code its own column of 1/128, and vertex 3 lies on the
    // quad's left edge. For 'a', code 97, that is 97/128.
    EXPECT_EQ(float(u'a') / 128.0f, (*vertices)[3].uv0.x);
    EXPECT_EQ(255, (*vertices)[0].color.a);

    auto characters = sr::New<sr::List<KolviEngine::UICharInfo>>();
    Calls::TextGenerator_GetCharactersInternal(m_Generator.Get(), characters.Get());
    ASSERT_EQ(3, characters->Count());
    // The cursor of the second character stands one advance of 10 after the first.
    EXPECT_EQ(10.0f, (*characters)[1].cursorPos.x - (*characters)[0].cursorPos.x);
    EXPECT_EQ(10.0f, (*characters)[0].charWidth);

    auto lines = sr::New<sr::List<KolviEngine::UILineInfo>>();
    Calls::TextGenerator_GetLinesInternal(m_Generator.Get(), lines.Get());
    ASSERT_EQ(1, lines->Count());
    EXPECT_EQ(10, (*lines)[0].height);
}

// A failed populate turns off the valid flag without emptying the record. The count therefore
// reads 0 while the list getter still hands out the 12 vertices of the successful layout before
// it.
TEST_F(TextBindingsTest, ANullFontLeavesTheResultsButTheCountsReadZero)
{
    ASSERT_TRUE(Populate(m_Generator.Get(), u"ab", FontTwin()));
    EXPECT_FALSE(Populate(m_Generator.Get(), u"ab", nullptr));
    EXPECT_EQ(0, Calls::TextGenerator_get_vertexCount(m_Generator.Get()));
    auto vertices = sr::New<sr::List<KolviEngine::UIVertex>>();
    Calls::TextGenerator_GetVerticesInternal(m_Generator.Get(), vertices.Get());
    EXPECT_EQ(12, vertices->Count());
}

// The script generator: the same text and settings reuse the last layout until invalidated, and
// a static font is laid out at its own size whatever size the settings ask for.
TEST_F(TextBindingsTest, TheScriptGeneratorReusesItsLastLayoutUntilInvalidated)
{
    KolviEngine::TextGenerationSettings settings;
    settings.font = sr::Ref<KolviEngine::Font>(FontTwin());
    settings.color = KolviEngine::Color(1, 1, 1, 1);
    settings.scaleFactor = 1;
    settings.lineSpacing = 1;
    settings.generationExtents = KolviEngine::Vector2(1000, 1000);
    // Twice the grid font's own size of 10. The quad width checked below is still 10, not 20,
    // because a static font ignores the requested size.
    settings.fontSize = 20;
    auto ab = sr::String::New(u"ab");
    ASSERT_TRUE(m_Generator->Populate(ab.Get(), settings));
    ASSERT_EQ(12, m_Generator->get_verts()->Count());
    EXPECT_EQ(10.0f, (*m_Generator->get_verts())[1].position.x - (*m_Generator->get_verts())[0].position.x);

    // Laid out behind the script side's back: a repeated populate does not lay out again.
    ASSERT_TRUE(Populate(m_Generator.Get(), u"abc", FontTwin()));
    // A new string object with equal characters, so reuse must depend on the text and not on the
    // reference. The count of 16 is that of "abc", laid out directly in between; a fresh layout of
    // "ab" would have given 12.
    EXPECT_TRUE(m_Generator->Populate(sr::String::New(u"ab").Get(), settings));
    EXPECT_EQ(16, m_Generator->get_vertexCount());
    // Invalidating makes the same text and settings lay out again, which brings the count back
    // from 16 to 12.
    m_Generator->Invalidate();
    EXPECT_TRUE(m_Generator->Populate(ab.Get(), settings));
    EXPECT_EQ(12, m_Generator->get_vertexCount());
    // Any different setting lays out again.
    ASSERT_TRUE(Populate(m_Generator.Get(), u"abc", FontTwin()));
    // One unit less in width still leaves ample room for the text, so only the changed setting,
    // not a changed result, can cause the new layout.
    settings.generationExtents = KolviEngine::Vector2(999, 1000);
    EXPECT_TRUE(m_Generator->Populate(ab.Get(), settings));
    EXPECT_EQ(12, m_Generator->get_vertexCount());
    // The preferred width is the text's own: two glyphs of 10.
    EXPECT_EQ(20.0f, m_Generator->GetPreferredWidth(ab.Get(), settings));
}

TEST_F(TextBindingsTest, ReTintingRecoloursTheLaidOutGlyphsUnlessAColourTagColouredThem)
{
    KolviEngine::Color blue(0, 0, 1, 1);
    EXPECT_FALSE(Calls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(m_Generator.Get(), &blue))
        << "nothing laid out yet";
    // Reads the vertices back through the script list and packs each colour as red, green, blue,
    // alpha from the highest byte down, so opaque blue becomes 0x0000ffff.
    const auto colours = [&] {
        // Capacity 0 makes the copy replace the list's array on each call.
        auto list = sr::New<sr::List<KolviEngine::UIVertex>>(0);
        Calls::TextGenerator_GetVerticesInternal(m_Generator.Get(), list.Get());
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            const KolviEngine::Color32 c = (*list)[i].color;
            out.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
        }
        return out;
    };
    ASSERT_TRUE(Populate(m_Generator.Get(), u"a b", FontTwin()));
    EXPECT_TRUE(Calls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(m_Generator.Get(), &blue));
    const uint32_t white = 0xffffffff, blueBytes = 0x0000ffff;
    // The space's quad takes no colour in a layout, so it stays as laid out.
    const std::vector<uint32_t> retinted = colours();
    // Three characters and the extra entry make four quads. Vertices 0 to 3 belong to 'a', 4 to 7
    // to the space and 8 to 11 to 'b'; the last quad is counted here but its colours are not
    // compared.
    ASSERT_EQ(retinted.size(), 16u);
    EXPECT_EQ(std::vector<uint32_t>(retinted.begin(), retinted.begin() + 12),
              (std::vector<uint32_t>{blueBytes, blueBytes, blueBytes, blueBytes, white, white, white, white, blueBytes,
                                     blueBytes, blueBytes, blueBytes}));

    ASSERT_TRUE(Populate(m_Generator.Get(), u"a<color=#ff0000>b</color>", FontTwin()));
    const std::vector<uint32_t> tagged = colours();
    // One tagged character is enough to refuse the whole retint: the untagged 'a' keeps its colour
    // as well, which the comparison with the earlier snapshot shows.
    EXPECT_FALSE(Calls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(m_Generator.Get(), &blue));
    EXPECT_EQ(colours(), tagged) << "left as laid out";

    std::string message;
    EXPECT_EQ("System.NullReferenceException",
              sr::RaisedClassName([&] { Calls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(nullptr, &blue); },
                                  &message));
    EXPECT_EQ("GetRef", message);
    // Only checks that a null colour raises something; the class of the exception is left open.
    EXPECT_NE("", sr::RaisedClassName(
                      [&] { Calls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(m_Generator.Get(), nullptr); }));
}

TEST_F(TextBindingsTest, NullListsAndGeneratorsRaise)
{
    std::string message;
    // Once the record classes are found and kept, a bad list still raises as before.
    ASSERT_TRUE(Populate(m_Generator.Get(), u"ab", FontTwin()));
    auto kept = sr::New<sr::List<KolviEngine::UIVertex>>(0);
    Calls::TextGenerator_GetVerticesInternal(m_Generator.Get(), kept.Get());
    ASSERT_EQ(12, kept->Count());
    // Runs with a good generator and with a null one. The same ArgumentNullException in both
    // rounds shows that the list is checked before the generator.
    for (KolviEngine::TextGenerator* generator : {m_Generator.Get(), static_cast<KolviEngine::TextGenerator*>(nullptr)})
    {
        EXPECT_EQ("System.ArgumentNullException",
                  sr::RaisedClassName([&] { Calls::TextGenerator_GetVerticesInternal(generator, nullptr); }, &message));
        EXPECT_EQ("The results list cannot be null", message);
        EXPECT_EQ("System.ArgumentNullException",
                  sr::RaisedClassName([&] { Calls::TextGenerator_GetLinesInternal(generator, nullptr); }, &message));
        EXPECT_EQ("System.ArgumentNullException",
                  sr::RaisedClassName([&] { Calls::TextGenerator_GetCharactersInternal(generator, nullptr); },
                                      &message));
    }
    // A disposed generator is a live script object with an empty pointer field, so it must fail
    // exactly as a null generator does, down to the message.
    auto disposed = sr::New<KolviEngine::TextGenerator>();
    Calls::TextGenerator_Dispose_cpp(disposed.Get());
    EXPECT_EQ("System.NullReferenceException",
              sr::RaisedClassName([&] { Calls::TextGenerator_get_lineCount(disposed.Get()); }, &message));
    EXPECT_EQ("GetRef", message);
    EXPECT_EQ("System.NullReferenceException",
              sr::RaisedClassName([&] { Calls::TextGenerator_get_vertexCount(nullptr); }, &message));
    EXPECT_EQ("GetRef", message);
    // An empty class name means nothing was raised: disposing null is allowed, unlike every other
    // generator call tested here with null.
    EXPECT_EQ("", sr::RaisedClassName([&] { Calls::TextGenerator_Dispose_cpp(nullptr); }));
}

TEST_F(TextBindingsTest, AFontAnswersItsGlyphs)
{
    KolviEngine::Font* twin = FontTwin();
    ASSERT_NE(nullptr, twin);
    EXPECT_FALSE(Calls::Font_get_dynamic(twin));
    EXPECT_EQ(10, Calls::Font_get_fontSize(twin));
    EXPECT_TRUE(Calls::Font_HasCharacter(twin, u'a'));
    EXPECT_FALSE(Calls::Font_HasCharacter(twin, u'\u4e00'));
    KolviEngine::CharacterInfo info;
    // The size of 0 finds the glyph because the font is static. The call must succeed before the
    // fields of info can be read.
    ASSERT_TRUE(Calls::Font_GetCharacterInfo(twin, u'a', &info, 0, KolviEngine::FontStyle{}));
    EXPECT_EQ(int32_t(u'a'), info.characterIndex);
    EXPECT_EQ(10.0f, info.width);
    // Column 97 of 128, one column wide and the full height of the texture.
    EXPECT_EQ(KolviEngine::Rect(float(u'a') / 128.0f, 0, 1.0f / 128.0f, 1), info.uv);
    // A character the font lacks is answered with false, not with an exception.
    EXPECT_FALSE(Calls::Font_GetCharacterInfo(twin, u'\u4e00', &info, 0, KolviEngine::FontStyle{}));
    EXPECT_EQ(nullptr, Calls::Font_get_material(twin));
    std::string message;
    EXPECT_EQ("System.NullReferenceException", sr::RaisedClassName([&] { Calls::Font_get_fontSize(nullptr); }, &message));
}
TEST_F(TextBindingsTest, AScreenTextAndATextMeshTakeTheirTextsThroughTheirCalls)
{
    auto& screenText = *CreateObject<TextRenderingPrivate::GUIText>(kMemBaseObject);
    auto* screenTwin = static_cast<KolviEngine::GUIText*>(ToScriptObject(&screenText));
    // The accented letter tells UTF-8 from a plain narrowing of the characters: one UTF-16 unit
    // has to come out as two bytes.
    Calls::GUIText_set_text(screenTwin, sr::String::New(u"Score \u00e9").Get());
    EXPECT_EQ(screenText.GetText(), "Score \xc3\xa9");
    // Runs after a text was set, so the empty result proves that null clears it.
    Calls::GUIText_set_text(screenTwin, nullptr);
    EXPECT_EQ(screenText.GetText(), "");

    auto& textMesh = *CreateObject<TextRenderingPrivate::TextMesh>(kMemBaseObject);
    textMesh.Reset();
    // The mesh needs a font before the text is set, as the test expects a built mesh right after
    // that call.
    textMesh.SetFont(m_Font);
    auto* meshTwin = static_cast<KolviEngine::TextMesh*>(ToScriptObject(&textMesh));
    Calls::TextMesh_set_text(meshTwin, sr::String::New(u"Hi").Get());
    EXPECT_EQ(std::u16string(Calls::TextMesh_get_text(meshTwin)->View()), u"Hi");
    ASSERT_NE(textMesh.GetMesh(), nullptr) << "the new text is built";
    Calls::TextMesh_set_characterSize(meshTwin, 3.0f);
    // Read from the component as well as through the getter, so that two matching errors in the
    // bindings could not hide each other.
    EXPECT_EQ(textMesh.GetCharacterSize(), 3.0f);
    EXPECT_EQ(Calls::TextMesh_get_characterSize(meshTwin), 3.0f);

    // The unary plus turns each lambda into a plain function pointer; without it every lambda has
    // its own type and the list could not be deduced. Null text is valid for the first call, so
    // its exception can only come from the null component.
    for (auto call : {+[] { Calls::GUIText_set_text(nullptr, nullptr); },
                      +[] { (void)Calls::GUIText_get_material(nullptr); },
                      +[] { (void)Calls::TextMesh_get_text(nullptr); },
                      +[] { Calls::TextMesh_set_characterSize(nullptr, 1.0f); },
                      +[] { (void)Calls::TextMesh_get_characterSize(nullptr); }})
        EXPECT_EQ(sr::RaisedClassName(call), "System.NullReferenceException");
}
} // namespace
