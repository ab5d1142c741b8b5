/*
 * Tests the face functions, the glyph rasteriser and the Font methods that pack glyphs into a
 * texture. Most cases have the fixture make a font, ask it for characters, then read its glyph
 * table and texture size. The expected faces come from the machine's own font files, so WenQuanYi
 * Micro Hei (a collection of at least two faces) and DejaVu Sans have to be installed. The
 * platform's fallback names and the texture-rebuilt callback are shared by the whole process, and
 * passing null takes them away again.
 */
#include "Runtime/TextRendering/Font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/GlyphBitmap.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
using namespace TextRenderingPrivate;

class FontTest : public texttest::TextTest
{
};

TEST_F(FontTest, ACollectionFileRegistersEachFaceUnderItsOwnFamily)
{
    FaceMap faces;
    // Opening this one face fills the platform table. The Mono family is never asked for here, yet
    // it has an entry below, because its face sits in the same file.
    ASSERT_NE(nullptr, LoadOSFace(faces, FontKey{"WenQuanYi Micro Hei", 0}));
    const OSFontFile* regular = FindOSFontFileForTests(FontKey{"WenQuanYi Micro Hei", 0});
    const OSFontFile* mono = FindOSFontFileForTests(FontKey{"WenQuanYi Micro Hei Mono", 0});
    ASSERT_TRUE(regular && mono);
    EXPECT_EQ(0, regular->faceIndex);
    EXPECT_EQ(1, mono->faceIndex);
    EXPECT_EQ(regular->path, mono->path);
}

TEST_F(FontTest, ACollectionGivenAsEmbeddedDataReachesEveryFace)
{
    // This separate map serves only to learn the collection's path, so nothing opened through it
    // can end up among the font's own faces.
    FaceMap system;
    ASSERT_NE(nullptr, LoadOSFace(system, FontKey{"WenQuanYi Micro Hei", 0}));
    const OSFontFile* file = FindOSFontFileForTests(FontKey{"WenQuanYi Micro Hei Mono", 0});
    ASSERT_TRUE(file);
    std::ifstream in(file->path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());

    Font& font = MakeDynamicFont("WenQuanYi Micro Hei Mono", 16);
    font.m_FontData.assign(reinterpret_cast<const uint8_t*>(bytes.data()),
                           reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
    // Drops the faces opened while the font was made; otherwise Find could return one that came
    // from the platform's file and not from the bytes just assigned.
    font.GetFaces().Clear();
    // Zero marks the ascent as unset, so loading computes it again from the embedded faces.
    font.m_Ascent = 0;
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    for (const auto& [family, index] : {std::pair<const char*, FT_Long>{"WenQuanYi Micro Hei", 0},
                                        std::pair<const char*, FT_Long>{"WenQuanYi Micro Hei Mono", 1}})
    {
        FT_Face face = nullptr;
        ASSERT_TRUE(font.GetFaces().Find(FontKey{family, 0}, face)) << family;
        ASSERT_NE(nullptr, face) << family;
        EXPECT_EQ(index, face->face_index) << family << ": the embedded data's face, not the system's";
    }
    // The font was made under the Mono name, so this also shows that loading puts the embedded
    // family ahead of it.
    EXPECT_EQ(font.m_FontNames.front(), "WenQuanYi Micro Hei") << "the first face's family leads";
}

TEST_F(FontTest, AChineseCharacterOfTheDeviceFamiliesComesFromTheStandInFamily)
{
    Font& font = MakeDynamicFont("Heiti SC", 16);
    FT_Face face = FindFaceForCharacter(font.GetFaces(), font.m_FontNames, font.m_FallbackFonts, 0, U'欢');
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("WenQuanYi Micro Hei", face->family_name);
    // U+10FFFD is a private-use code point that no installed face is expected to draw. The search
    // must then end in null and not in a face that lacks the character.
    EXPECT_EQ(nullptr, FindFaceForCharacter(font.GetFaces(), font.m_FontNames, font.m_FallbackFonts, 0, 0x10FFFD));
}

TEST_F(FontTest, AHanziOfTheDefaultFontComesFromThePlatformFallbackFamilies)
{
    // The closing null marks the end of the list, as no count is passed with it.
    static constexpr const char* kShellFamilies[] = {"Hiragino Kaku Gothic ProN", "Heiti SC", nullptr};
    SetPlatformFallbackFontNames(kShellFamilies);
    Font& font = MakeDynamicFont("Arial", 16);
    uint32_t drawn = 0;
    FT_Face face = FindFaceForCharacter(font.GetFaces(), font.m_FontNames, font.m_FallbackFonts, 0, U'欢', &drawn);
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("WenQuanYi Micro Hei", face->family_name);
    // Latin text still comes from the face standing in for Arial: the platform families supply
    // what the font's own name lacks and do not replace it.
    FT_Face latin = FindFaceForCharacter(font.GetFaces(), font.m_FontNames, font.m_FallbackFonts, 0, U'A');
    ASSERT_NE(nullptr, latin);
    EXPECT_STREQ("DejaVu Sans", latin->family_name);
    // The list belongs to the process, so it is cleared to keep later tests from finding
    // characters through these families.
    SetPlatformFallbackFontNames(nullptr);
}

TEST_F(FontTest, ABoldNameFallsBackToTheFamilyInBoldAndWidensARegularFace)
{
    Font& bold = MakeDynamicFont("Heiti SC Bold", 16);
    Font& regular = MakeDynamicFont("Heiti SC", 16);
    RenderedGlyph widened, plain;
    // Both calls ask for style 0, so the only source of boldness is the " Bold" in the first
    // font's name.
    ASSERT_TRUE(RenderGlyph(bold, U'W', 16, 0, 1.0f, widened));
    ASSERT_TRUE(RenderGlyph(regular, U'W', 16, 0, 1.0f, plain));
    // A plain width of 16 would have to become 20, give or take 1.5 pixels for rounding to whole
    // pixels. The rows must match exactly, since only the width is stretched.
    EXPECT_NEAR(double(plain.width) * 1.25, double(widened.width), 1.5);
    EXPECT_EQ(plain.rows, widened.rows);
}

TEST_F(FontTest, ASpaceHasAnAdvanceAndNoPixels)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    RenderedGlyph space;
    ASSERT_TRUE(RenderGlyph(font, U' ', 16, 0, 1.0f, space));
    EXPECT_EQ(nullptr, space.pixels);
    EXPECT_GT(space.advance, 0.0f);
}

TEST_F(FontTest, TheFirstResetMakesCellsOfEightTimesTheSize)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    // 16 * 8 = 128, so the first texture of 256 by 256 has room for two cells each way.
    EXPECT_EQ(128u, font.GetCellSize());
    EXPECT_EQ(256u, font.GetTextureWidth());
    EXPECT_EQ(256u, font.GetTextureHeight());
}

TEST_F(FontTest, CharactersRequestedTwiceInAFrameArePackedOnce)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const std::u16string text = u"AB\n";
    // Size 0 and style 0 stand for the font's own, which is why the glyph is found under size 16
    // below.
    ASSERT_TRUE(font.RequestCharacters(text.data(), int32_t(text.size()), 0, 0, {}, 1.0f));
    ASSERT_TRUE(font.RequestCharacters(text.data(), int32_t(text.size()), 0, 0, {}, 1.0f));
    // Three characters asked for twice leave two entries: the newline gets none, and the second
    // request finds A and B already packed.
    EXPECT_EQ(2u, font.m_CharacterRects.size());
    EXPECT_TRUE(font.IsCharacterCached(U'A', 16, 0));
    EXPECT_FALSE(font.IsCharacterCached(U'\n', 0, 0));
}

TEST_F(FontTest, SizesAbove500AreRasterisedAt500)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    const char16_t a = u'a';
    ASSERT_TRUE(font.RequestCharacters(&a, 1, 600, 0, {}, 1.0f));
    // The lookup applies the same limit as the request, so 500 and 600 both lead to the one glyph.
    // Size 0 means the font's own 16, which was never requested.
    EXPECT_TRUE(font.IsCharacterCached(U'a', 500, 0));
    EXPECT_TRUE(font.IsCharacterCached(U'a', 600, 0));
    EXPECT_FALSE(font.IsCharacterCached(U'a', 0, 0));
}

TEST_F(FontTest, AWideBitmapIsStoredTurned)
{
    std::vector<uint8_t> wide(20 * 10);
    // Each pixel holds its own index. The 200 values fit a byte without repeating, so a pixel
    // copied from the wrong place is noticed.
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            wide[y * 20 + x] = uint8_t(y * 20 + x);
    const GlyphBitmap turned = MakeTightGlyphBitmap(wide.data(), 20, 10, 20);
    EXPECT_TRUE(turned.flipped);
    ASSERT_EQ(10u, turned.width);
    ASSERT_EQ(20u, turned.height);
    // The turned bitmap starts with the last source pixel: at x 0, y 0 it reads 9 * 20 + 19 = 199.
    // The next one along its row is 179, one source row higher.
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            EXPECT_EQ(wide[(9 - x) * 20 + (19 - y)], turned.pixels[y * 10 + x]);
    // The same buffer is read as 5 pixels wide with rows 20 bytes apart. It is taller than wide,
    // so it stays upright, and the 15 spare bytes of each row are left out.
    const GlyphBitmap padded = MakeTightGlyphBitmap(wide.data(), 5, 10, 20);
    EXPECT_FALSE(padded.flipped);
    EXPECT_EQ(wide[20 + 4], padded.pixels[5 + 4]);
}

TEST_F(FontTest, AFullTextureGrowsInHeightFirstAndFailsPastTheLimit)
{
    Font& font = MakeDynamicFont("WenQuanYi Micro Hei", 16);
    font.GrowTexture(16);
    EXPECT_EQ(256u, font.GetTextureWidth());
    EXPECT_EQ(512u, font.GetTextureHeight());
    font.GrowTexture(16);
    EXPECT_EQ(512u, font.GetTextureWidth());
    EXPECT_EQ(512u, font.GetTextureHeight());
    // GrowTexture itself does not stop at the limit. Height doubles before width, so the loop ends
    // at 4096 by 8192, and it is ResetCachedTexture that refuses the size and goes back to 4096 by
    // 4096.
    while (font.GetTextureHeight() <= 4096)
        font.GrowTexture(16);
    EXPECT_EQ(8192u, font.GetTextureHeight());
    EXPECT_FALSE(font.ResetCachedTexture());
    EXPECT_EQ(1u, m_Log.CountMessage("Failed to update dynamic font (WenQuanYi Micro Hei) texture; all the needed "
                                     "characters do not fit onto a single texture (max size 4096). Try using less text "
                                     "or a smaller font size."));
    EXPECT_EQ(4096u, font.GetTextureWidth());
    EXPECT_EQ(4096u, font.GetTextureHeight());
    // Its glyphs are gone: lookups find nothing until glyphs are packed again.
    EXPECT_TRUE(font.m_CharacterRects.empty());
}

TEST_F(FontTest, ManyHanziRepackThenGrowTheTexture)
{
    Font& font = MakeDynamicFont("WenQuanYi Micro Hei", 40);
    std::u16string text;
    for (char16_t c = u'一'; c < u'一' + 300; ++c)
        text.push_back(c);
    // Static, so that the lambda can reach it without a capture. It keeps its value when the test
    // is repeated in one process, hence the separate reset.
    static int s_Rebuilt;
    s_Rebuilt = 0;
    Font::SetTextureRebuiltCallback([](Font&) { ++s_Rebuilt; });
    ASSERT_TRUE(font.RequestCharacters(text.data(), int32_t(text.size()), 0, 0, {}, 1.0f));
    Font::SetTextureRebuiltCallback(nullptr);
    // However often the texture was rebuilt inside one request, scripts hear of it once.
    EXPECT_EQ(1, s_Rebuilt);
    // 300 glyphs of roughly 40 by 40 pixels need about 480,000 pixels, far more than the 65,536 of
    // the first texture.
    EXPECT_GT(font.GetTextureWidth() * font.GetTextureHeight(), 256u * 256u);
    for (char16_t c : text)
        EXPECT_TRUE(font.IsCharacterCached(c, 0, 0));
    // Every packed glyph lies inside the texture.
    for (const CharacterInfo& glyph : font.m_CharacterRects)
    {
        EXPECT_GE(glyph.uv.x, 0.0f);
        EXPECT_LE(glyph.uv.x + glyph.uv.width, 1.0f);
        // The height of a uv rectangle is negative here: uv.y is the upper edge, and adding the
        // height gives the lower one.
        EXPECT_LE(glyph.uv.y, 1.0f);
        EXPECT_GE(glyph.uv.y + glyph.uv.height, 0.0f);
    }
}

TEST_F(FontTest, ARepackPlacesGlyphsAsAFreshPackOfTheSameSizeDoes)
{
    Font& grown = MakeDynamicFont("WenQuanYi Micro Hei", 24);
    std::u16string text;
    for (char16_t c = u'一'; c < u'一' + 400; ++c)
        text.push_back(c);
    ASSERT_TRUE(grown.RequestCharacters(text.data(), int32_t(text.size()), 0, 0, {}, 1.0f));
    ASSERT_GT(grown.GetTextureHeight(), 256u);

    Font& fresh = MakeDynamicFont("WenQuanYi Micro Hei", 24);
    // Growing the empty font goes through the same sequence of sizes, so it arrives at the size
    // the other font reached while packing.
    while (fresh.GetTextureWidth() < grown.GetTextureWidth() || fresh.GetTextureHeight() < grown.GetTextureHeight())
        fresh.GrowTexture(24);
    ASSERT_TRUE(fresh.ResetCachedTexture());
    ASSERT_EQ(grown.GetCellSize(), fresh.GetCellSize());
    ASSERT_TRUE(fresh.RequestCharacters(text.data(), int32_t(text.size()), 0, 0, {}, 1.0f));
    ASSERT_EQ(grown.m_CharacterRects.size(), fresh.m_CharacterRects.size());
    // Entries are compared by position, so a repack has to keep the order of the table as well as
    // the places in the texture.
    for (size_t i = 0; i < grown.m_CharacterRects.size(); ++i)
    {
        EXPECT_EQ(grown.m_CharacterRects[i].index, fresh.m_CharacterRects[i].index);
        EXPECT_EQ(grown.m_CharacterRects[i].uv, fresh.m_CharacterRects[i].uv) << i;
        EXPECT_EQ(grown.m_CharacterRects[i].vert, fresh.m_CharacterRects[i].vert) << i;
    }
}

TEST_F(FontTest, CharactersThatFitAWidth)
{
    Font& font = MakeGridFont();
    const std::u16string text = u"abc";
    // The answer is the number of characters that fit, not a zero-based index: when the whole text
    // fits, it is 3.
    EXPECT_EQ(2, font.GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 25));
    EXPECT_EQ(3, font.GetCharacterIndexAtWidth(text.data(), 3, 0, 0, 30));
    const std::u16string missing = u"a\u0200";
    // One character without a glyph makes the whole answer -1, even though the "a" before it would
    // fit.
    EXPECT_EQ(-1, font.GetCharacterIndexAtWidth(missing.data(), 2, 0, 0, 100));
}

TEST_F(FontTest, StaticFontsRefuseSizeOverrides)
{
    Font& font = MakeGridFont();
    // The override is reported but otherwise ignored: the glyph is still found, as if no size had
    // been given.
    EXPECT_TRUE(font.IsCharacterCached(U'a', 12, 0));
    EXPECT_EQ(1u, m_Log.CountMessage("Font size and style overrides are only supported for dynamic fonts."));
}

TEST_F(FontTest, ADynamicFontWithoutNamesGetsArial)
{
    Font& font = MakeDynamicFont("DejaVu Sans", 16);
    font.m_FontNames.clear();
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, m_Log.CountMessage("Font does not contain font names!"));
    ASSERT_FALSE(font.m_FontNames.empty());
    EXPECT_EQ("Arial", font.m_FontNames.back());
}
} // namespace
