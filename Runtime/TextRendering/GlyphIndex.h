#pragma once
// A font's glyph record, and the index of its glyphs beyond the quick table by (index, size,
// style). Every such glyph of a warm layout is looked up here as it is placed, so the index is one array: open addressing with linear
// probing in a power-of-two slot count kept at most half full, each slot holding its glyph, so a
// lookup mostly reads one slot and follows no pointer. Glyphs are only added, or all dropped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Rect.h"

namespace TextRenderingPrivate
{
// std::floor without the library call every glyph's edges would make: below 2^23 through an
// integer, above it every float is whole already (and NaN stays NaN).
[[gnu::always_inline]] inline float FloorInline(float value)
{
    if (!(std::fabs(value) < 8388608.0f))
        return value;
    const float truncated = float(int32_t(value));
    // A mask, not a branch: the sign of edges varies glyph to glyph.
    return truncated - (truncated > value ? 1.0f : 0.0f);
}

// A layout's snap to whole pixels at a pixel scale of 1.
[[gnu::always_inline]] inline float SnapToWholePixel(float value)
{
    return FloorInline(value + 0.5f);
}

struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv;
    Rectf vert;
    float advance = 0;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;
    // The quad's edges (y down) and the advance snapped to whole pixels, as the UI layout places
    // them: set as the font caches the glyph, so a warm layout does not snap them again. Not stored.
    float snappedLeft = 0, snappedRight = 0, snappedTop = 0, snappedBottom = 0, snappedAdvance = 0;

    void SnapEdges()
    {
        snappedAdvance = SnapToWholePixel(advance);
        snappedLeft = SnapToWholePixel(vert.x);
        snappedRight = SnapToWholePixel(vert.x + vert.width);
        snappedTop = SnapToWholePixel(-vert.y);
        snappedBottom = SnapToWholePixel(-(vert.y + vert.height));
    }

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GlyphIndex
{
public:
    // Inline: a layout's request looks up each of its glyphs.
    const CharacterInfo* Find(uint32_t index, int32_t size, int32_t style) const
    {
        if (m_Count == 0)
            return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t at = Home(index, size, style);; at = (at + 1) & mask)
        {
            const Slot& slot = m_Slots[at];
            if (!slot.used)
                return nullptr;
            if (HasKey(slot.glyph, index, size, style))
                return &slot.glyph;
        }
    }
    CharacterInfo* Find(uint32_t index, int32_t size, int32_t style)
    {
        return const_cast<CharacterInfo*>(static_cast<const GlyphIndex&>(*this).Find(index, size, style));
    }
    // Under the glyph's own index, size and style; a glyph already stored under that key stays.
    void Insert(const CharacterInfo& glyph);
    void Clear();
    size_t Size() const { return m_Count; }
    // The stored glyphs ordered by index, then size, then style.
    std::vector<const CharacterInfo*> InKeyOrder() const;

private:
    struct Slot
    {
        bool used = false;
        CharacterInfo glyph;
    };
    static bool HasKey(const CharacterInfo& glyph, uint32_t index, int32_t size, int32_t style)
    {
        return glyph.index == index && glyph.size == size && glyph.style == style;
    }
    // Multiplicative hashing: the product's top bits mix every bit of the key.
    size_t Home(uint32_t index, int32_t size, int32_t style) const
    {
        const uint64_t key = (uint64_t(index) << 32 | uint32_t(size)) ^ uint64_t(uint32_t(style)) * 0xC2B2AE3D27D4EB4Full;
        return size_t((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }
    void Grow();

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    // Of the hash's 64 bits, the top ones pick the home slot.
    uint32_t m_Shift = 64;
};
} // namespace TextRenderingPrivate
