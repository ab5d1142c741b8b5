/*
 * Stores glyphs in a hash table that Insert fills and Grow rebuilds by inserting every used slot
 * again. The slots left free are what ends a probe for an absent key. Glyphs lie in the slots
 * themselves, so pointers from Find or InKeyOrder hold only until the next growth or Clear.
 */
#include "Runtime/TextRendering/GlyphIndex.h"

#include <algorithm>
#include <tuple>

namespace TextRenderingPrivate
{
namespace
{
constexpr size_t kFirstSlotCount = 64;
} // namespace

void GlyphIndex::Insert(const CharacterInfo& glyph)
{
    // From empty, 2 > 0 makes the first 64 slots; the 33rd glyph gives 66 > 64 and doubles them.
    if ((m_Count + 1) * 2 > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    for (size_t at = Home(glyph.index, glyph.size, glyph.style);; at = (at + 1) & mask)
    {
        Slot& slot = m_Slots[at];
        if (slot.used && HasKey(slot.glyph, glyph.index, glyph.size, glyph.style))
            return;
        if (!slot.used)
        {
            slot.used = true;
            slot.glyph = glyph;
            ++m_Count;
            return;
        }
    }
}

void GlyphIndex::Grow()
{
    std::vector<Slot> old = std::move(m_Slots);
    const size_t slotCount = old.empty() ? kFirstSlotCount : old.size() * 2;
    m_Slots.assign(slotCount, Slot());
    // For 64 slots the shift is 64 - 6 = 58, leaving a home slot of 0 to 63.
    m_Shift = 64 - uint32_t(__builtin_ctzll(slotCount));
    m_Count = 0;
    for (const Slot& slot : old)
        if (slot.used)
            Insert(slot.glyph);
}

void GlyphIndex::Clear()
{
    m_Slots.clear();
    m_Slots.shrink_to_fit();
    m_Count = 0;
    // Shifting a 64-bit value by 64 is undefined, but Home is not reached in this state: Find
    // returns at a zero count and Insert grows first.
    m_Shift = 64;
}

std::vector<const CharacterInfo*> GlyphIndex::InKeyOrder() const
{
    std::vector<const CharacterInfo*> glyphs;
    glyphs.reserve(m_Count);
    for (const Slot& slot : m_Slots)
        if (slot.used)
            glyphs.push_back(&slot.glyph);
    std::sort(glyphs.begin(), glyphs.end(), [](const CharacterInfo* a, const CharacterInfo* b) {
        return std::tie(a->index, a->size, a->style) < std::tie(b->index, b->size, b->style);
    });
    return glyphs;
}
} // namespace TextRenderingPrivate
