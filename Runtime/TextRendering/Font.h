#pragma once
// The font asset (class 128): a static font answers from the glyphs it was saved with, a dynamic
// font (m_ConvertCase -2) rasterises glyphs on request through FreeType into its own alpha-8
// texture, dropping unused glyphs, repacking and doubling the texture when it is full. Main
// thread only: FreeType, the packing state and the texture are unguarded.
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/TextRendering/GlyphBitmap.h"
#include "Runtime/TextRendering/GlyphIndex.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"

class ClassRegistry;
class Material;
class Texture;
class Texture2D;

namespace TextRendering
{
// The interface class of fonts: no fields, no operations and no class identifier of its own.
class Font : public NamedObject
{
public:
    Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~Font() override = default;
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
constexpr int32_t kDynamicFontConvertCase = -2;
// Sizes above this are rasterised at it.
constexpr int32_t kMaxFontSize = 500;
constexpr int32_t kMaxFontTextureSize = 4096;

// One kerning pair as stored: "first" (the two characters) and "second" (the value).
struct KerningEntry
{
    std::pair<uint16_t, uint16_t> first;
    float second = 0;

    static const char* GetTypeString();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One rich-text format change as the glyph requests see it (the layout's tag records).
struct GlyphFormatChange
{
    int32_t position = 0;
    int32_t length = 0;
    int32_t size = 0;
    // Bit 0 bold and bit 1 italic are added, bit 3 replaces the size, bit 15 closes.
    uint32_t kind = 0;
};

class Font : public TextRendering::Font
{
    KV_DECLARE_OBJECT_CLASS(Font, TextRendering::Font)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 4;

    Font(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }

    // Glyph lookups; sizes are pixels (0: m_FontSize), styles FontStyle bits.
    // Inline, as FindGlyph: a warm layout converts and looks up each of its glyphs.
    int32_t ConvertCharacter(uint32_t character) const
    {
        if (m_ConvertCase == 1 || m_ConvertCase == 2)
        {
            int32_t code = int8_t(uint8_t(character & 0xFF));
            if (m_ConvertCase == 2 && code >= 'A' && code <= 'Z')
                code += 32;
            else if (m_ConvertCase == 1 && code >= 'a' && code <= 'z')
                code -= 32;
            return code - m_AsciiStartOffset;
        }
        return int32_t(character) - m_AsciiStartOffset;
    }
    // The frame a request marks its glyphs used in.
    static int32_t CurrentFrame();
    // The cached glyph a request checks for a character (its size normalised as a request does:
    // 0 for m_FontSize, capped), marked used in the frame; null where a request would add one.
    CharacterInfo* TouchRequestedGlyph(char16_t character, int32_t size, uint32_t style, int32_t frame)
    {
        CharacterInfo* glyph = character >= 32 ? FindGlyph(ConvertCharacter(character), size, style) : nullptr;
        if (glyph)
            glyph->lastUsedFrame = frame;
        return glyph;
    }
    bool IsCharacterCached(uint32_t character, int32_t size, uint32_t style);
    bool HasCharacter(uint32_t character);
    // uv and vert stay as given when the glyph is missing; returns the advance
    // (GetCharacterAdvance's, from the same lookup).
    float GetCharacterRenderInfo(uint32_t character, int32_t size, uint32_t style, Rectf& uv, Rectf& vert,
                                 bool& flipped);
    float GetCharacterAdvance(uint32_t character, int32_t size, uint32_t style);
    // False when the texture cannot hold them. With added given, it is set when the request added
    // a glyph or rebuilt the texture (cached glyphs may have moved), and left as it was otherwise.
    bool RequestCharacters(const char16_t* characters, int32_t count, int32_t size, uint32_t style,
                           const std::vector<GlyphFormatChange>& formatChanges, float scale, bool* added = nullptr);
    bool AddCharacterToTexture(uint32_t character, int32_t size, uint32_t style, float scale);
    bool ResetCachedTexture();
    void GrowTexture(int32_t largestSize);
    void RebuildCharacterCache();
    // The number of characters that fit within the width; -1 when one has no advance.
    int32_t GetCharacterIndexAtWidth(const char16_t* characters, int32_t count, int32_t size, uint32_t style,
                                     float width);
    // Kerning of the pair, by binary search; false when absent.
    bool FindKerning(uint16_t first, uint16_t second, float& value) const;

    Texture* GetTexture() const;
    Material* GetMaterial() const;

    // Fields, public to the text modules and tests as the stored form names them.
    float m_LineSpacing = 0;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    // Sorted by the pair.
    std::vector<KerningEntry> m_KerningValues;
    float m_Tracking = 1;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_AsciiStartOffset = 0;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    dynamic_array<uint8_t> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0;
    int32_t m_FontRenderingMode = 0;

    FaceMap& GetFaces() { return m_Faces; }
    uint32_t GetTextureWidth() const { return m_TextureWidth; }
    uint32_t GetTextureHeight() const { return m_TextureHeight; }
    uint32_t GetCellSize() const { return m_CellSize; }

    // The script side is told of texture rebuilds through this (the scripting bridge installs it).
    using TextureRebuiltCallback = void (*)(Font& font);
    static void SetTextureRebuiltCallback(TextureRebuiltCallback callback);
    void InvokeTextureRebuilt();

    // The class's start and end: FreeType, the fallback name list and the field rename.
    static void StaticInitialize();
    static void StaticCleanup();

protected:
    ~Font() override;

private:
    struct PackedRect
    {
        int32_t x, y, width, height;
    };
    struct CandidateOrder
    {
        bool operator()(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) const
        {
            const int64_t sumA = int64_t(a.first) + a.second, sumB = int64_t(b.first) + b.second;
            return sumA != sumB ? sumA < sumB : a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    using CandidateSet = std::set<std::pair<int32_t, int32_t>, CandidateOrder>;
    // A glyph rendered once in a request: a repack after a texture rebuild places the same bitmap
    // again instead of asking FreeType for it anew.
    struct PreparedGlyph
    {
        GlyphBitmap bitmap;
        Rectf vert;
        float advance = 0;
    };
    using PreparedGlyphs = std::unordered_map<uint64_t, PreparedGlyph>;
    const PreparedGlyph& PrepareGlyph(uint32_t character, int32_t size, uint32_t style, float scale,
                                      PreparedGlyph& scratch);

    // Size 0 for the font's own, capped at 500; a static font logs and drops overrides.
    void NormalizeSizeAndStyle(int32_t& size, uint32_t& style) const;
    const CharacterInfo* FindGlyph(int32_t index, int32_t size, uint32_t style) const
    {
        if (uint32_t(index) < 256 && size == 0 && style == 0)
            return m_GlyphTable[index].advance != 0 ? &m_GlyphTable[index] : nullptr;
        return m_GlyphIndex.Find(uint32_t(index), size, int32_t(style));
    }
    // The cached glyph of a character, marked used this frame; null when not cached.
    CharacterInfo* TouchCachedGlyph(uint32_t character, int32_t size, uint32_t style);
    CharacterInfo* FindGlyph(int32_t index, int32_t size, uint32_t style)
    {
        return const_cast<CharacterInfo*>(std::as_const(*this).FindGlyph(index, size, style));
    }
    // The glyph drawn for a character: the quick table for the first 256 at the font's own size
    // and style, the cache otherwise; null when not cached.
    const CharacterInfo* LookUpDrawnGlyph(uint32_t character, int32_t size, uint32_t style);
    void StoreGlyph(const CharacterInfo& glyph);
    void ResetPackingState();
    bool IsRectFree(const PackedRect& rect) const;
    void SlideLeftAndUp(PackedRect& rect) const;
    bool PlaceRect(int32_t width, int32_t height, PackedRect& placed);
    void AfterGridFontRead();

    GlyphIndex m_GlyphIndex;
    CharacterInfo m_GlyphTable[256];
    std::vector<PackedRect> m_OccupiedRects;
    CandidateSet m_Candidates;
    CandidateSet::iterator m_CurrentCandidate;
    uint32_t m_TextureWidth = 256;
    uint32_t m_TextureHeight = 256;
    uint32_t m_CellSize = 1;
    uint32_t m_CellIndex = 0;
    FaceMap m_Faces;
    // Set while a request runs.
    PreparedGlyphs* m_PreparedGlyphs = nullptr;
};

// Drops the cached layouts and rebuilds every text mesh.
void RefreshTextMeshes();
// Resets every live font's texture, then refreshes.
void ResetAllFontTextures();

// The built-in "Arial.ttf"; null when it is not loaded.
Font* GetBuiltinFont();
} // namespace TextRenderingPrivate
