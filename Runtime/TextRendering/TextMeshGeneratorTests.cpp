/*
 * Checks the layout cache through its public functions: which requests share an entry, how long an
 * entry survives, how material tags become submeshes and how points map to carets. Time is moved
 * by hand through the fixture's frame counter, and the entry count shows whether a lookup hit or
 * missed.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
using namespace TextRenderingPrivate;

class TextMeshGeneratorTest : public texttest::TextTest
{
protected:
    // The request points into the caller's string, which may be a temporary: the entry keeps its
    // own copy. Rich text is on for the material tag test.
    TextMeshGenerator* Lookup(Font& font, const std::u16string& text, ColorRGBA32 color = {255, 255, 255, 255},
                              int32_t size = 0)
    {
        TextMeshRequest request;
        request.text = text.data();
        request.length = int32_t(text.size());
        request.font = &font;
        request.color = color;
        request.fontSize = size;
        request.richText = true;
        request.pixelCorrect = true;
        return GetTextMeshGenerator(request);
    }
};

TEST_F(TextMeshGeneratorTest, AnEntryLivesWhileItIsLookedUp)
{
    Font& font = MakeGridFont();
    TextMeshGenerator* entry = Lookup(font, u"ab");
    ASSERT_NE(nullptr, entry);
    // Taken now because the entry is gone by the time its mesh is checked.
    const int32_t meshID = entry->mesh.GetInstanceID();
    ASSERT_NE(nullptr, entry->mesh.Dereference());
    EXPECT_EQ(12u, entry->mesh.Dereference()->GetVertexCount());
    m_Frames.frame += 1;
    EXPECT_EQ(entry, Lookup(font, u"ab"));
    // Five frames after the last lookup the entry is just within the limit; the sixth frame below
    // removes it.
    m_Frames.frame += 5;
    CollectUnusedTextMeshGenerators();
    EXPECT_EQ(1u, CountTextMeshGeneratorsForTests());
    m_Frames.frame += 1;
    CollectUnusedTextMeshGenerators();
    EXPECT_EQ(0u, CountTextMeshGeneratorsForTests());
    EXPECT_EQ(nullptr, PPtr<Mesh>(meshID).Dereference());
}

TEST_F(TextMeshGeneratorTest, AnotherColourIsAnotherEntry)
{
    Font& font = MakeGridFont();
    TextMeshGenerator* white = Lookup(font, u"ab");
    TextMeshGenerator* red = Lookup(font, u"ab", ColorRGBA32(255, 0, 0, 255));
    EXPECT_NE(white, red);
    EXPECT_EQ(2u, CountTextMeshGeneratorsForTests());
}

TEST_F(TextMeshGeneratorTest, AStaticFontSharesOneEntryForEverySize)
{
    Font& font = MakeGridFont();
    m_Log.Clear();
    TextMeshGenerator* small = Lookup(font, u"ab", ColorRGBA32(255, 255, 255, 255), 12);
    const size_t warnings = m_Log.CountMessage("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator* large = Lookup(font, u"ab", ColorRGBA32(255, 255, 255, 255), 20);
    EXPECT_EQ(small, large);
    EXPECT_EQ(warnings, m_Log.CountMessage("Font size and style overrides are only supported for dynamic fonts."));
    // Without this the equality above would also hold if no warning had been logged at all.
    EXPECT_GE(warnings, 1u);
}

// Material 3 is the highest number, so there are submeshes 0 to 3; the single glyph puts its two
// triangles, 6 indices, into the last.
TEST_F(TextMeshGeneratorTest, AMaterialTagMakesItsSubMeshes)
{
    TextMeshGenerator* entry = Lookup(MakeGridFont(), u"<material=3>x</material>");
    Mesh* mesh = entry->mesh.Dereference();
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(4u, mesh->GetSubMeshCount());
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 1);
    EXPECT_TRUE(indices.empty());
    mesh->GetIndices(indices, 3);
    EXPECT_EQ(6u, indices.size());
}

// Carets 0 to 3 stand at x 0, 10, 20 and 30 on the first line, 4 to 7 likewise 10 lower. x = 12
// lies between the midpoints 5 and 15, hence caret 1; index 99 is cut to the text length, 7.
TEST_F(TextMeshGeneratorTest, CaretIndicesAtTheEdgesOfALine)
{
    TextMeshGenerator* entry = Lookup(MakeGridFont(), u"abc\ndef");
    const Rectf area(0, 0, 200, 100);
    EXPECT_EQ(0, GetCursorIndexAtPosition(*entry, area, Vector2f{-50, 5}));
    EXPECT_EQ(3, GetCursorIndexAtPosition(*entry, area, Vector2f{150, 5}));
    EXPECT_EQ(4, GetCursorIndexAtPosition(*entry, area, Vector2f{-50, 15}));
    EXPECT_EQ(7, GetCursorIndexAtPosition(*entry, area, Vector2f{150, 15}));
    EXPECT_EQ(1, GetCursorIndexAtPosition(*entry, area, Vector2f{12, 5}));
    const Vector2f caret = GetCursorPosition(*entry, area, 5);
    EXPECT_EQ(10.0f, caret.x);
    EXPECT_EQ(10.0f, caret.y);
    EXPECT_EQ(GetCursorPosition(*entry, area, 7).x, GetCursorPosition(*entry, area, 99).x);
}

TEST_F(TextMeshGeneratorTest, WithoutAFontOrTheBuiltInOneThereIsNoEntry)
{
    TextMeshRequest request;
    request.text = u"ab";
    request.length = 2;
    EXPECT_EQ(nullptr, GetTextMeshGenerator(request));
}
} // namespace
