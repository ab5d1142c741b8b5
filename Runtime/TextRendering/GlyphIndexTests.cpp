/*
 * Checks the glyph index through its public calls: lookup by the whole key, the first glyph
 * winning under a key, growth with thousands of glyphs, and reuse after Clear. The glyphs come
 * from one helper whose advance serves as a tag, so a test can tell which insert a found glyph
 * came from. The last two tests insert enough to force several growths.
 */
#include "Runtime/TextRendering/GlyphIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{
using namespace TextRenderingPrivate;

CharacterInfo Glyph(uint32_t index, int32_t size, int32_t style, float advance)
{
    CharacterInfo glyph;
    glyph.index = index;
    glyph.size = size;
    glyph.style = style;
    glyph.advance = advance;
    return glyph;
}

TEST(GlyphIndexTest, FindsEachKeyOnlyUnderItsWholeKey)
{
    GlyphIndex index;
    // Nothing is inserted yet, so there are no slots at all to probe.
    EXPECT_EQ(index.Find(65, 0, 0), nullptr);
    index.Insert(Glyph(0x4E2D, 0, 0, 1.0f));
    index.Insert(Glyph(0x4E2D, 24, 0, 2.0f));
    index.Insert(Glyph(0x4E2D, 0, 1, 3.0f));
    // Keys that the hash could once fold together: a size beyond 24 bits, a style beyond 8.
    index.Insert(Glyph(0x4E2D, 1 << 24, 0, 4.0f));
    index.Insert(Glyph(0x4E2D, 0, 256, 5.0f));
    // 0xFFFFFFFF is also the index of a default CharacterInfo; it can be stored like any other,
    // because a slot's used flag, not its key, marks it as taken.
    index.Insert(Glyph(0xFFFFFFFFu, -1, -1, 6.0f));
    struct Case
    {
        uint32_t index;
        int32_t size, style;
        float advance; // 0: absent
    };
    // In the absent case of size 24 with style 1, both values are stored for this index but not
    // together, so a match on parts of the key would fail here.
    const Case cases[] = {
        {0x4E2D, 0, 0, 1.0f},   {0x4E2D, 24, 0, 2.0f},  {0x4E2D, 0, 1, 3.0f},   {0x4E2D, 1 << 24, 0, 4.0f},
        {0x4E2D, 0, 256, 5.0f}, {0xFFFFFFFFu, -1, -1, 6.0f}, {0x4E2D, 24, 1, 0.0f}, {0x4E2E, 0, 0, 0.0f},
        {0x4E2D, 0, 2, 0.0f},
    };
    for (const Case& c : cases)
    {
        const CharacterInfo* found = index.Find(c.index, c.size, c.style);
        SCOPED_TRACE(testing::Message() << c.index << " " << c.size << " " << c.style);
        if (c.advance == 0.0f)
            EXPECT_EQ(found, nullptr);
        else
        {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->advance, c.advance);
        }
    }
    EXPECT_EQ(index.Size(), 6u);
}

TEST(GlyphIndexTest, TheFirstGlyphUnderAKeyStays)
{
    GlyphIndex index;
    index.Insert(Glyph(300, 12, 0, 1.0f));
    // Same key with another advance: it is dropped and the count stays 1.
    index.Insert(Glyph(300, 12, 0, 9.0f));
    ASSERT_NE(index.Find(300, 12, 0), nullptr);
    EXPECT_EQ(index.Find(300, 12, 0)->advance, 1.0f);
    EXPECT_EQ(index.Size(), 1u);
}

// Thousands of glyphs in a few sizes, as a page of hanzi at several sizes: every one stays
// found through the growths, what was changed through a lookup stays changed, and the key order
// lists each once.
TEST(GlyphIndexTest, KeepsEveryGlyphThroughGrowthAndListsThemInKeyOrder)
{
    GlyphIndex index;
    const int32_t sizes[] = {0, 16, 32};
    // 3000 characters in three sizes give 9000 glyphs; at most half full, that takes 32768 slots,
    // so the table doubles nine times from 64.
    for (uint32_t character = 0x4E00; character < 0x4E00 + 3000; ++character)
        for (int32_t size : sizes)
            index.Insert(Glyph(character, size, int32_t(character % 2), float(character) + float(size)));
    ASSERT_EQ(index.Size(), 9000u);
    // 0x4E00 is even, so character 0x4E00 + 17 was stored with style 1.
    index.Find(0x4E00 + 17, 16, 1)->lastUsedFrame = 5;
    for (uint32_t character = 0x4E00; character < 0x4E00 + 3000; ++character)
        for (int32_t size : sizes)
        {
            const CharacterInfo* found = index.Find(character, size, int32_t(character % 2));
            ASSERT_NE(found, nullptr) << character << " " << size;
            EXPECT_EQ(found->advance, float(character) + float(size));
            EXPECT_EQ(index.Find(character, size, int32_t(character % 2) ^ 1), nullptr);
        }
    EXPECT_EQ(index.Find(0x4E00 + 17, 16, 1)->lastUsedFrame, 5);

    const std::vector<const CharacterInfo*> ordered = index.InKeyOrder();
    ASSERT_EQ(ordered.size(), 9000u);
    std::set<const CharacterInfo*> distinct(ordered.begin(), ordered.end());
    EXPECT_EQ(distinct.size(), 9000u);
    // The strict comparison fails on equal neighbours too, so it rules out a repeated key.
    for (size_t i = 1; i < ordered.size(); ++i)
        EXPECT_LT(std::tie(ordered[i - 1]->index, ordered[i - 1]->size, ordered[i - 1]->style),
                  std::tie(ordered[i]->index, ordered[i]->size, ordered[i]->style));
}

TEST(GlyphIndexTest, ClearDropsEveryGlyphAndTheIndexFillsAgain)
{
    GlyphIndex index;
    for (uint32_t character = 256; character < 1256; ++character)
        index.Insert(Glyph(character, 0, 0, 1.0f));
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(300, 0, 0), nullptr);
    EXPECT_TRUE(index.InKeyOrder().empty());
    // The advance differs from the first fill's 1.0, so an old glyph that outlived Clear would
    // show.
    index.Insert(Glyph(300, 0, 0, 2.0f));
    ASSERT_NE(index.Find(300, 0, 0), nullptr);
    EXPECT_EQ(index.Find(300, 0, 0)->advance, 2.0f);
}
} // namespace
