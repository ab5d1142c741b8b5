/*
 * Checks that a font survives being written and read back, and that older stored forms are
 * converted on reading. The old forms are small structs with their own Transfer bodies, which pass
 * for a font through the class name "Font" and the version they set. ReadStored turns such a
 * struct into bytes and a type tree and reads both into a new Font. The grid case then calls
 * AwakeFromLoad before it looks at the glyphs.
 */
#include "Runtime/TextRendering/Font.h"

#include <gtest/gtest.h>

#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using namespace TextRenderingPrivate;

// Older stored forms of a font, written by their own bodies rather than the font's.
struct StoredGridFont
{
    static constexpr const char* kClassName = "Font";
    int32_t version = 3;
    float lineSpacing = 2;
    float pixelScale = 1;
    TestReference texture;
    std::vector<std::pair<int32_t, float>> kerning;

    // Takes the type name "pair" and the field names first and second, so that in the type tree it
    // looks like a stored pair.
    struct Advance
    {
        int32_t first = 0;
        float second = 0;
        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    std::vector<Advance> advances;
    bool grid = true;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(pixelScale, "m_PixelScale");
        // The grid fields are written only up to version 3; a later version would end after the
        // pixel scale.
        if (version <= 3)
        {
            transfer.Transfer(grid, "m_GridFont");
            // The bool takes a single byte, so padding is needed before the integers that follow.
            transfer.Align();
            int32_t columns = 16, rows = 8;
            transfer.Transfer(columns, "m_FontCountX");
            transfer.Transfer(rows, "m_FontCountY");
            transfer.Transfer(advances, "m_PerCharacterKerning");
        }
    }
};

struct StoredGlyphV1
{
    uint32_t index = 5;
    Rectf uv;
    Rectf vert{0, 0, 7, -7};
    // Differs from the 7 of vert's width, so the test can tell which of the two becomes the
    // advance: it is vert's.
    float width = 3;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
    }
};

struct StoredGlyphsAndSize
{
    static constexpr const char* kClassName = "Font";
    std::vector<StoredGlyphV1> glyphs{StoredGlyphV1()};
    // Truncating gives 12 where rounding would give 13, so the test can tell them apart.
    float fontSize = 12.9f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(glyphs, "m_CharacterRects");
        transfer.Transfer(fontSize, "m_FontSize");
    }
};

class FontTransferTest : public texttest::TextTest
{
protected:
    template <class Stored>
    Font& ReadStored(Stored& stored)
    {
        Font* font = CreateObject<Font>(kMemFont);
        // Gives the fields that the stored form does not carry their default values before the
        // read.
        font->Reset();
        // The tree describes the old struct and not today's Font, so the read has to go by the
        // stored layout.
        const TypeTree tree = StoredTypeTree(stored);
        ReadRootCheckedFromBytes(*font, tree, WriteRootToBytes(stored));
        return *font;
    }
};

TEST_F(FontTransferTest, TheCurrentFormRoundTrips)
{
    Font& written = MakeGridFont();
    written.SetName("grid");
    written.m_Tracking = 1.5f;
    written.m_CharacterPadding = 2;
    written.m_AsciiStartOffset = 3;
    written.m_KerningValues = {KerningEntry{{'A', 'V'}, -2.0f}};
    written.m_FontNames = {"One", "Two"};
    written.m_DefaultStyle = 1;
    written.m_FontRenderingMode = 2;
    const uint8_t data[] = {1, 2, 3};
    written.m_FontData.assign(data, data + 3);
    // The same bytes go through both readers: the plain one, which gets no type tree, and the
    // checked one, which is given the tree of the written font.
    for (const bool checked : {false, true})
    {
        Font& read = *CreateObject<Font>(kMemFont);
        if (checked)
            ReadRootCheckedFromBytes(read, StoredTypeTree(written), WriteRootToBytes(written));
        else
            ReadRootFromBytes<ReadTransfer>(read, WriteRootToBytes(written));
        EXPECT_STREQ("grid", read.GetName());
        EXPECT_EQ(1.5f, read.m_Tracking);
        EXPECT_EQ(2, read.m_CharacterPadding);
        EXPECT_EQ(3, read.m_AsciiStartOffset);
        EXPECT_EQ(10, read.m_FontSize);
        EXPECT_EQ(8.0f, read.m_Ascent);
        EXPECT_EQ(128u, read.m_CharacterRects.size());
        ASSERT_EQ(1u, read.m_KerningValues.size());
        EXPECT_EQ(-2.0f, read.m_KerningValues[0].second);
        EXPECT_EQ((std::vector<std::string>{"One", "Two"}), read.m_FontNames);
        EXPECT_EQ(1u, read.m_DefaultStyle);
        EXPECT_EQ(2, read.m_FontRenderingMode);
        EXPECT_EQ(3u, read.m_FontData.size());
    }
}

TEST_F(FontTransferTest, ADynamicFontStoresNoGlyphs)
{
    Font& font = MakeGridFont();
    const size_t withGlyphs = WriteRootToBytes(font).size();
    font.m_ConvertCase = kDynamicFontConvertCase;
    const std::vector<uint8_t> bytes = WriteRootToBytes(font);
    // The two sizes differ by exactly the glyph elements, 128 * 44 = 5632 bytes, so the rest of
    // the font is still written in full.
    EXPECT_EQ(withGlyphs - 128 * 44, bytes.size());
    Font& read = *CreateObject<Font>(kMemFont);
    // Writing as a dynamic font must leave the glyphs in memory alone: once the flag is taken
    // back, the same object stores all 128 again.
    font.m_ConvertCase = 0;
    ReadRootFromBytes<ReadTransfer>(read, WriteRootToBytes(font));
    EXPECT_EQ(128u, read.m_CharacterRects.size());
}

TEST_F(FontTransferTest, AStoredSizeIsTruncatedAndOldGlyphsTakeTheirWidthAsAdvance)
{
    StoredGlyphsAndSize stored;
    Font& font = ReadStored(stored);
    EXPECT_EQ(12, font.m_FontSize);
    ASSERT_EQ(1u, font.m_CharacterRects.size());
    EXPECT_EQ(7.0f, font.m_CharacterRects[0].advance);
}

TEST_F(FontTransferTest, AVersionThreeGridFontBecomesGlyphs)
{
    Texture2D* texture = CreateObject<Texture2D>(kMemFont);
    texture->Reset();
    // With 16 columns and 8 rows, a texture of 256 by 128 gives cells of 16 by 16 pixels.
    ASSERT_TRUE(texture->InitTexture(256, 128, 4, 0));
    StoredGridFont stored;
    stored.texture.instanceID = texture->GetInstanceID();
    // Stored advances are fractions of a cell: 0.5 * 16 = 8 for character 65. Character 0 has no
    // entry and gets the full 16.
    stored.advances = {{65, 0.5f}};
    Font& font = ReadStored(stored);
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(128u, font.m_CharacterRects.size());
    // The conversion goes from cells to pixels, so the stored scale of 1 becomes 1 / 16, and the
    // line spacing of 2 becomes 2 * 16 = 32.
    EXPECT_EQ(0.0625f, font.m_PixelScale);
    const CharacterInfo& a = font.m_CharacterRects[65];
    EXPECT_EQ(Rectf(0, 0, 16, -16), a.vert);
    EXPECT_EQ(8.0f, a.advance);
    EXPECT_EQ(16.0f, font.m_CharacterRects[0].advance);
    // Cell 17 is the second cell of the second row from the top.
    EXPECT_FLOAT_EQ(1.0f / 16, font.m_CharacterRects[17].uv.x);
    // Texture coordinates count upwards, so the second row from the top spans 0.75 to 0.875, and
    // uv.y is its lower edge.
    EXPECT_FLOAT_EQ(1.0f - 2.0f / 8, font.m_CharacterRects[17].uv.y);
    EXPECT_EQ(32.0f, font.m_LineSpacing);
}

TEST_F(FontTransferTest, AVersionOneFontGainsALineOfSpacing)
{
    StoredGridFont stored;
    stored.version = 1;
    stored.grid = false;
    Font& font = ReadStored(stored);
    // The stored 2 gains 1 during the read itself, without AwakeFromLoad. Version 3 gains nothing,
    // or the grid test above would end at 48 and not 32.
    EXPECT_EQ(3.0f, font.m_LineSpacing);
}
} // namespace
