/*
 * Packs glyph bitmaps into one alpha texture per font and records, by character, size and style,
 * where each lies and how far it advances. A request walks the text, looks each glyph up, and
 * renders and places what is missing. When no room is left, the texture is cleared or grown and
 * the request starts over, carrying the glyphs used this frame; text meshes are then laid out
 * again and a callback is told. Reading a font upgrades old stored forms, which AwakeFromLoad
 * finishes before it fills the lookup tables. Fonts that are not dynamic keep their stored glyphs.
 */
#include "Runtime/TextRendering/Font.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/GlyphBitmap.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace TextRenderingPrivate
{
namespace
{
// One byte a texel, which the zero buffer in ResetCachedTexture relies on for its size. The
// texture's storage and the uploads into it must name the same format.
constexpr int32_t kAlpha8Format = 1;
// Bits of GlyphFormatChange::kind, which share the word with the bold and italic flags.
constexpr uint32_t kCloseTag = 0x8000;
constexpr uint32_t kSizeTag = 8;

// One callback for all fonts; null means nobody is told.
Font::TextureRebuiltCallback g_TextureRebuilt = nullptr;
// How many requests are refreshing text meshes after a rebuild, across all fonts, so that a
// request made inside such a refresh can be told from the outermost one.
int32_t g_RebuildDepth = 0;

// Rounds up to a power of two: 192 gives 256 and 256 stays. Zero stays zero, and values above
// 0x80000000 stop there, since one more shift would give zero and loop for ever.
uint32_t NextPowerOfTwo(uint32_t value)
{
    if (value == 0)
        return 0;
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// On these renderers ResetCachedTexture makes the texture's storage anew at each reset, even when
// its size is unchanged.
bool UsesDirectStorage(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal ||
           renderer == kGfxRendererOpenGLCore;
}

// The signed 16-bit reading of a grid cell's column and row.
float GridCoordinate(int32_t value)
{
    // A one-row grid may have up to 65536 columns, so the cast matters: column 40000 reads as
    // -25536.
    return float(int16_t(value));
}
} // namespace

int32_t Font::CurrentFrame()
{
    return GetTimeClocks().GetFrameCount();
}

// The size, style and last used frame are not stored; they belong to glyphs made at run time. The
// order and names of the fields are the stored layout.
template <class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Data before version 2 had no advance of its own, so the width of the glyph's quad stands
        // in. It must come after vert has been read.
        if (!transfer.IsVersion(2))
            advance = vert.width;
    }
}

const char* KerningEntry::GetTypeString()
{
    return "pair";
}

namespace
{
// The two characters of a kerning pair as stored.
struct StoredCharacterPair
{
    // A reference, so that reading through this wrapper fills the kerning entry's own key.
    std::pair<uint16_t, uint16_t>& characters;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(characters.first, "first");
        transfer.Transfer(characters.second, "second");
    }
};

// One advance of an old grid font's per-character kerning.
struct GridKerning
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
} // namespace

template <class TransferFunction>
void KerningEntry::Transfer(TransferFunction& transfer)
{
    // The key is stored as a pair nested in the entry, which has the same field names first and
    // second at both levels.
    StoredCharacterPair pair{first};
    transfer.Transfer(pair, "first");
    transfer.Transfer(second, "second");
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_FontData.set_memory_label(label);
    // The candidate iterator must point into its set before the first PlaceRect.
    ResetPackingState();
}

Font::~Font() = default;

void Font::Reset()
{
    Super::Reset();
    // Tracking multiplies the advances handed out, so 1 leaves them as they are.
    m_Tracking = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// One body serves reading, writing and remapping, and the order of the calls is the stored layout.
// Upgrades of old versions sit in the branches for the checked reader, each at the place where its
// old fields lie in the data.
template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Tracking, "m_Tracking");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::kIsReading)
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        // Whatever glyphs a dynamic font was stored with are dropped, as their places would not
        // match the texture made at load.
        if (IsDynamic())
            m_CharacterRects.clear();
    }
    else if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // A dynamic font's glyphs are remade at run time.
        std::vector<CharacterInfo> empty;
        transfer.Transfer(IsDynamic() ? empty : m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(m_Texture, "m_Texture");
    SerializedSequence<KerningEntry, SerializedMapForm> kerning{m_KerningValues};
    transfer.Transfer(kerning, "m_KerningValues");
    if constexpr (TransferFunction::kIsReading)
    {
        m_KerningValues = std::move(kerning.elements);
        // FindKerning searches by halves, so the entries must be in the order of their pairs,
        // whatever order the data had.
        std::sort(m_KerningValues.begin(), m_KerningValues.end(),
                  [](const KerningEntry& a, const KerningEntry& b) { return a.first < b.first; });
        if constexpr (kChecked)
        {
            // Up to version 1 the line spacing was stored as the part beyond one line: a stored
            // 0.1 becomes 1.1.
            if (transfer.IsVersionAtMost(1))
                m_LineSpacing += 1.0f;
        }
    }
    transfer.Transfer(m_PixelScale, "m_PixelScale");
    if constexpr (kChecked)
    {
        if (transfer.IsVersionAtMost(3))
        {
            bool gridFont = false;
            transfer.Transfer(gridFont, "m_GridFont");
            if (gridFont)
            {
                int32_t columns = 0, rows = 0;
                std::vector<GridKerning> advances;
                transfer.Transfer(columns, "m_FontCountX");
                transfer.Transfer(rows, "m_FontCountY");
                transfer.Transfer(advances, "m_PerCharacterKerning");
                // The negative sign marks a grid font still to be converted: AwakeFromLoad sees it
                // and calls AfterGridFontRead, which needs the texture's width and so cannot run
                // here.
                m_PixelScale = -float(columns);
                // A grid is bounded by the glyph table it stands for.
                if (columns > 0 && rows > 0 && int64_t(columns) * rows <= 65536)
                {
                    const float cellWidth = 1.0f / float(columns), cellHeight = 1.0f / float(rows);
                    // Cells count along the rows from the top, while v grows upwards. In a grid of
                    // 16 by 8, cell 17 is column 1, row 1: its uv starts at x 1/16 and y 1 - 1/8 -
                    // 1/8 = 0.75, and measures 1/16 by 1/8.
                    for (int32_t i = 0; i < columns * rows; ++i)
                    {
                        CharacterInfo cell;
                        cell.index = uint32_t(i);
                        cell.uv = Rectf(GridCoordinate(i % columns) * cellWidth,
                                        1.0f - GridCoordinate(i / columns) * cellHeight - cellHeight, cellWidth,
                                        cellHeight);
                        // One unit square hanging down from the origin; AfterGridFontRead scales
                        // it to pixels.
                        cell.vert = Rectf(0, 0, 1, -1);
                        cell.advance = 1.0f;
                        for (const GridKerning& advance : advances)
                        {
                            // Kerning is keyed by character code and cells by position: with a
                            // start offset of 32, the advance of character 65 goes to cell 33. If
                            // a character is listed twice, the later advance stays.
                            if (advance.first - m_AsciiStartOffset == i)
                                cell.advance = advance.second;
                        }
                        m_CharacterRects.push_back(cell);
                    }
                }
            }
        }
    }
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData");
    transfer.Align();
    // The size is an integer in memory but a float in the data, so it goes through this copy both
    // ways.
    float storedFontSize = float(m_FontSize);
    transfer.Transfer(storedFontSize, "m_FontSize");
    if constexpr (TransferFunction::kIsReading)
    {
        // Casting a float outside the range of int32_t is undefined, so the size is bounded first;
        // NaN and the infinities become 0.
        const float bounded = std::isfinite(storedFontSize) ? std::clamp(storedFontSize, -2.0e9f, 2.0e9f) : 0.0f;
        m_FontSize = int32_t(bounded);
    }
    transfer.Transfer(m_Ascent, "m_Ascent");
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle");
    transfer.Transfer(m_FontNames, "m_FontNames");
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts");
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}
KV_IMPLEMENT_OBJECT_TRANSFER(Font)

Texture* Font::GetTexture() const
{
    return m_Texture.Dereference();
}

Material* Font::GetMaterial() const
{
    return m_DefaultMaterial.Dereference();
}

// Turns a grid font's unit cells into pixels. With 16 columns on a texture 256 wide the scale is
// 16/256 = 0.0625, so quads become 16 by -16 and an advance of 1 becomes 16. The line spacing is
// divided likewise.
void Font::AfterGridFontRead()
{
    Texture* texture = GetTexture();
    // A font without a texture of its own is measured by its material's main texture.
    if (!texture)
    {
        if (Material* material = GetMaterial())
            texture = dynamic_cast<Texture*>(material->GetTexture(PropertyNameToId("_MainTex")));
    }
    // Either way the scale ends above zero, which clears the mark left by Transfer, so a second
    // AwakeFromLoad does not scale the glyphs again. Without a usable texture it is 1 and the
    // sizes stay.
    const float scale = texture && texture->GetDataWidth() > 0 ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0f;
    m_PixelScale = scale;
    for (CharacterInfo& glyph : m_CharacterRects)
    {
        glyph.vert = Rectf(0, 0, 1.0f / scale, -1.0f / scale);
        glyph.advance /= scale;
    }
    m_LineSpacing /= scale;
}

// The grid conversion comes before RebuildCharacterCache because the cache holds copies of the
// glyphs. For a dynamic font ResetCachedTexture then empties both again, so its glyphs start from
// nothing.
void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0)
        AfterGridFontRead();
    RebuildCharacterCache();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            KV_LOG_ERROR("Font does not contain font names!");
            m_FontNames.emplace_back("Arial");
        }
        LoadFontFromMemory(*this);
        ResetCachedTexture();
        // Mode 0 does both the callback and the mesh refresh below. With bit 1 set only the
        // callback runs, and a mode with other bits alone refreshes the meshes without it.
        if (mode == 0 || (mode & 1))
            InvokeTextureRebuilt();
    }
    if (!(mode & 1))
        RefreshTextMeshes();
}

// Gives each glyph one key: the font's own size is written as 0, so in a font of size 16 a request
// for 16 and one for 0 find the same glyph, while 24 stays 24.
void Font::NormalizeSizeAndStyle(int32_t& size, uint32_t& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    // The own size has become 0 by now, so asking a font that is not dynamic for exactly its own
    // size logs nothing.
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        KV_LOG_ERROR("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// Plain glyphs with an index below 256 at the font's own size go to a flat table, the others to
// the keyed index. The edges are snapped on a copy, so m_CharacterRects keeps the glyph as it was
// given. A later glyph for the same table slot replaces the earlier one.
void Font::StoreGlyph(const CharacterInfo& glyph)
{
    CharacterInfo stored = glyph;
    stored.SnapEdges();
    if (glyph.index < 256 && glyph.size == 0 && glyph.style == 0)
    {
        m_GlyphTable[glyph.index] = stored;
        return;
    }
    m_GlyphIndex.Insert(stored);
}

// Stamps the glyph with the current frame, which is what saves it when RequestCharacters has to
// repack the texture. Returns null when the glyph is not cached.
CharacterInfo* Font::TouchCachedGlyph(uint32_t character, int32_t size, uint32_t style)
{
    const int32_t index = ConvertCharacter(character);
    NormalizeSizeAndStyle(size, style);
    CharacterInfo* glyph = FindGlyph(index, size, style);
    if (glyph)
        glyph->lastUsedFrame = CurrentFrame();
    return glyph;
}

bool Font::IsCharacterCached(uint32_t character, int32_t size, uint32_t style)
{
    return TouchCachedGlyph(character, size, style) != nullptr;
}

bool Font::HasCharacter(uint32_t character)
{
    // A dynamic font answers without asking its faces, so true does not promise that a face has a
    // shape for the character.
    if (IsDynamic())
        return character >= 32;
    return IsCharacterCached(character, 0, 0);
}

// Unlike TouchCachedGlyph this leaves the frame stamp alone, so looking a glyph up for drawing
// does not keep it through a repack.
const CharacterInfo* Font::LookUpDrawnGlyph(uint32_t character, int32_t size, uint32_t style)
{
    NormalizeSizeAndStyle(size, style);
    const int32_t index = ConvertCharacter(character);
    // The unsigned cast sends negative indices to FindGlyph too, away from the table. A table slot
    // that nothing has filled comes back as a default glyph, not as null.
    if (uint32_t(index) >= 256 || size != 0 || style != 0)
        return FindGlyph(index, size, style);
    return &m_GlyphTable[index];
}

// Returns the advance with tracking applied. Without a glyph the result is 0 and uv and vert keep
// what the caller had in them.
float Font::GetCharacterRenderInfo(uint32_t character, int32_t size, uint32_t style, Rectf& uv, Rectf& vert, bool& flipped)
{
    const CharacterInfo* glyph = LookUpDrawnGlyph(character, size, style);
    flipped = false;
    if (!glyph)
        return 0.0f;
    uv = glyph->uv;
    vert = glyph->vert;
    flipped = glyph->flipped;
    return glyph->advance * m_Tracking;
}

float Font::GetCharacterAdvance(uint32_t character, int32_t size, uint32_t style)
{
    const CharacterInfo* glyph = LookUpDrawnGlyph(character, size, style);
    return glyph ? glyph->advance * m_Tracking : 0.0f;
}

// Fills both lookup structures from m_CharacterRects, which is the list they are derived from;
// after changing that list directly, this must run.
void Font::RebuildCharacterCache()
{
    std::fill(std::begin(m_GlyphTable), std::end(m_GlyphTable), CharacterInfo());
    m_GlyphIndex.Clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& glyph = m_CharacterRects[i];
        // An index of all ones means none was stored, and the glyph's position in the list takes
        // its place.
        if (glyph.index == 0xFFFFFFFFu)
            glyph.index = uint32_t(i);
        StoreGlyph(glyph);
    }
}

// Starts an empty cell with one candidate point at its corner. The iterator is set last, as
// clearing the set invalidates it. The cell index also goes back to 0, which PlaceRect has to undo
// when it moves on.
void Font::ResetPackingState()
{
    m_CellIndex = 0;
    m_OccupiedRects.clear();
    m_Candidates.clear();
    m_Candidates.insert({0, 0});
    m_CurrentCandidate = m_Candidates.begin();
}

// Drops all glyphs of a dynamic font and clears its texture at the size now in m_TextureWidth and
// m_TextureHeight. False means the texture could not be made ready; the glyph lists are already
// empty by then.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterCache();
    const int32_t deviceLimit = GetGraphicsCaps().maxTextureSize;
    const uint32_t limit = uint32_t(std::max(1, std::min(deviceLimit, kMaxFontTextureSize)));
    // GrowTexture doubles without looking at the limit, so it is checked here. With a limit of
    // 2048, a width grown to 4096 is reported, set back to 2048 and refused.
    if (m_TextureWidth > limit || m_TextureHeight > limit)
    {
        KV_LOG_ERROR(FormatString("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto "
                                  "a single texture (max size %i). Try using less text or a smaller font size.",
                                  GetName(), int(limit)));
        m_TextureWidth = limit;
        m_TextureHeight = limit;
        return false;
    }
    auto* texture = dynamic_cast<Texture2D*>(GetTexture());
    if (!texture)
        return false;
    // Glyphs go straight to the device: the pixels live only there.
    texture->SetIsReadable(false);
    texture->MarkGPUOnly();
    const bool direct = IsGfxDevice() && UsesDirectStorage(GetGfxDevice().GetRenderer());
    const bool resized = uint32_t(texture->GetDataWidth()) != m_TextureWidth ||
                         uint32_t(texture->GetDataHeight()) != m_TextureHeight;
    // Other renderers keep their storage when the size is unchanged and pixel data exists, and
    // have it cleared below.
    if (direct || resized || !texture->GetTextureData())
    {
        // Without the allocation's fill pattern: the storage is cleared just below.
        if (!texture->InitTexture(int32_t(m_TextureWidth), int32_t(m_TextureHeight), kAlpha8Format,
                                  Texture2D::kNoInitializeData, 1, 1))
            return false;
    }
    // The cleared storage goes to the device as one upload of zeros.
    if (SharedTextureData* data = texture->GetUnsharedTextureData())
    {
        std::fill(data->GetData().begin(), data->GetData().end(), uint8_t(0));
        texture->UploadTexture(true);
    }
    else if (IsGfxDevice())
    {
        std::vector<uint8_t> zeros(size_t(m_TextureWidth) * m_TextureHeight, 0);
        GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), zeros.size(), 0, 0, 0,
                                              int32_t(m_TextureWidth), int32_t(m_TextureHeight), kAlpha8Format);
    }
    ResetPackingState();
    // A cell is to hold about eight glyphs of the font's size along each side: size 24 gives 192,
    // rounded up to 256. Cells do not shrink unless the texture is narrower than they are.
    const uint32_t wanted = NextPowerOfTwo(uint32_t(std::clamp(m_FontSize, 0, kMaxFontSize)) * 8);
    m_CellSize = std::min(m_TextureWidth, std::max(m_CellSize, wanted));
    return true;
}

// Changes the sizes but not the texture: ResetCachedTexture must follow. A square 256 by 256
// becomes 256 by 512, and the next call makes it 512 by 512.
void Font::GrowTexture(int32_t largestSize)
{
    if (m_TextureWidth < m_TextureHeight)
        m_TextureWidth *= 2;
    else
        m_TextureHeight *= 2;
    // The size given here is 0 for glyphs of the font's own size, which then ask for nothing; a
    // glyph of size 100 asks for 400, rounded up to 512.
    const uint32_t wanted = NextPowerOfTwo(uint32_t(std::clamp(largestSize, 0, kMaxFontSize)) * 4);
    m_CellSize = std::min(m_TextureWidth, std::max(m_CellSize, wanted));
}

// Coordinates are relative to the current cell. Rectangles that only touch do not overlap, and one
// ending exactly at the cell's edge still fits. The sums are taken in 64 bits so that a huge glyph
// cannot wrap round and seem to fit.
bool Font::IsRectFree(const PackedRect& rect) const
{
    if (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > int64_t(m_CellSize) ||
        int64_t(rect.y) + rect.height > int64_t(m_CellSize))
        return false;
    // The rectangles placed last lie nearest the candidate points: they are tried first.
    for (auto used = m_OccupiedRects.rbegin(); used != m_OccupiedRects.rend(); ++used)
    {
        if (rect.x < used->x + used->width && used->x < rect.x + rect.width && rect.y < used->y + used->height &&
            used->y < rect.y + rect.height)
            return false;
    }
    return true;
}

// Moves a free rectangle left, then up, as far as it stays free and off coordinate 0: one pixel
// at a time it would stop at the nearest edge of an occupied rectangle beside it, so it goes there.
void Font::SlideLeftAndUp(PackedRect& rect) const
{
    // The stop along one axis: the far edge of the nearest occupied rectangle before it among those
    // that share the other axis's span.
    auto stop = [&](int32_t PackedRect::*along, int32_t PackedRect::*alongSize, int32_t PackedRect::*across,
                    int32_t PackedRect::*acrossSize) {
        // With nothing in the way the rectangle stops at 1, though one already at 0 stays there,
        // because of the minimum below. Example: at x 50, beside a rectangle covering 0 to 20 in
        // the same rows, it moves to 20.
        int32_t edge = 1;
        for (const PackedRect& used : m_OccupiedRects)
        {
            const bool beside = rect.*across < used.*across + used.*acrossSize && used.*across < rect.*across + rect.*acrossSize;
            if (beside && used.*along + used.*alongSize <= rect.*along)
                edge = std::max(edge, used.*along + used.*alongSize);
        }
        rect.*along = std::min(rect.*along, edge);
    };
    // The order matters: the move up looks at the columns the rectangle covers after its move
    // left.
    stop(&PackedRect::x, &PackedRect::width, &PackedRect::y, &PackedRect::height);
    stop(&PackedRect::y, &PackedRect::height, &PackedRect::x, &PackedRect::width);
}

// Tries the candidate points of the current cell from where the last search ended, then once more
// from the first, and then opens the next cell. Cells left behind are not searched again until a
// reset. When it returns false, placed is untouched.
bool Font::PlaceRect(int32_t width, int32_t height, PackedRect& placed)
{
    for (;;)
    {
        const bool fromStart = m_CurrentCandidate == m_Candidates.begin();
        for (auto it = m_CurrentCandidate;; ++it)
        {
            if (it == m_Candidates.end())
            {
                // The search began partway, so the points before it are still untried; the outer
                // loop runs again from the first one.
                if (!fromStart)
                {
                    m_CurrentCandidate = m_Candidates.begin();
                    break;
                }
                // The cells form a grid over the texture: 512 by 512 with cells of 128 has 16, and
                // a search that fails in cell 15 has nowhere left to go.
                const uint64_t cells = uint64_t(m_TextureWidth / m_CellSize) * (m_TextureHeight / m_CellSize);
                if (uint64_t(m_CellIndex) + 1 >= cells)
                    return false;
                const uint32_t nextCell = m_CellIndex + 1;
                ResetPackingState();
                m_CellIndex = nextCell;
                break;
            }
            PackedRect rect{it->first, it->second, width, height};
            if (!IsRectFree(rect))
                continue;
            SlideLeftAndUp(rect);
            m_OccupiedRects.push_back(rect);
            // A used point is taken out, and the next search begins at the one after it. Inserting
            // into the set keeps that iterator valid.
            m_CurrentCandidate = m_Candidates.erase(it);
            // The new free corners are to the right of the rectangle and below it, measured after
            // it has slid.
            m_Candidates.insert({rect.x + rect.width, rect.y});
            m_Candidates.insert({rect.x, rect.y + rect.height});
            placed = rect;
            return true;
        }
    }
}

// Renders a glyph or returns one rendered earlier in the same request, so starting over after a
// rebuild does not rasterise the same glyphs twice. The result refers to the request's map, or to
// scratch when there is none, so scratch must outlive its use.
const Font::PreparedGlyph& Font::PrepareGlyph(uint32_t character, int32_t size, uint32_t style, float scale,
                                              PreparedGlyph& scratch)
{
    // Style takes the low 4 bits, size the next 12, the character the rest: character 65 at size
    // 24 and style 1 gives 4259840 + 384 + 1 = 4260225. The scale is left out because it is the
    // same throughout a request.
    const uint64_t key = uint64_t(character) << 16 | uint64_t(uint32_t(size) & 0xFFF) << 4 | (style & 0xF);
    if (m_PreparedGlyphs)
    {
        if (const auto found = m_PreparedGlyphs->find(key); found != m_PreparedGlyphs->end())
            return found->second;
    }
    RenderedGlyph rendered;
    // The font's default style goes into the drawing but not into the key, so lookups use the
    // style as requested.
    RenderGlyph(*this, character, size, style | m_DefaultStyle, scale, rendered);
    scratch.bitmap = MakeTightGlyphBitmap(rendered.pixels, rendered.width, rendered.rows, rendered.pitch);
    scratch.vert = rendered.vert;
    scratch.advance = rendered.advance;
    if (!m_PreparedGlyphs)
        return scratch;
    return m_PreparedGlyphs->emplace(key, std::move(scratch)).first->second;
}

// Places a glyph, uploads its pixels and records it. False means there was no room, and then
// nothing has been recorded.
bool Font::AddCharacterToTexture(uint32_t character, int32_t size, uint32_t style, float scale)
{
    PreparedGlyph scratch;
    const PreparedGlyph& prepared = PrepareGlyph(character, size, style, scale, scratch);
    const GlyphBitmap& bitmap = prepared.bitmap;
    const int32_t padding = std::clamp(m_CharacterPadding, 0, 64);
    const int32_t spacing = std::clamp(m_CharacterSpacing, 0, 64);
    Rectf vert = prepared.vert;
    // The quad's height is negative, running down from its top, so padding of 1 raises y by 1 and
    // turns a height of -12 into -14.
    vert.x -= float(padding);
    vert.y += float(padding);
    vert.width += float(2 * padding);
    vert.height -= float(2 * padding);
    // The spacing is reserved in the texture but left out of the uv below, so neighbouring glyphs
    // stay apart without the quad growing.
    const int32_t width = int32_t(bitmap.width) + spacing + 2 * padding;
    const int32_t height = int32_t(bitmap.height) + spacing + 2 * padding;
    PackedRect rect{};
    if (!PlaceRect(width, height, rect))
        return false;
    // Turns the cell number into a place in the texture. Cell 5 of size 128 in a texture 512 wide:
    // 640 % 512 = 128 across, and 640 / 512 = 1 row of cells, so 128 down.
    const uint64_t cell = uint64_t(m_CellIndex) * m_CellSize;
    const int64_t u = rect.x + int64_t(cell % m_TextureWidth);
    const int64_t v = rect.y + int64_t(m_CellSize) * int64_t(cell / m_TextureWidth);
    auto* texture = dynamic_cast<Texture2D*>(GetTexture());
    // A glyph without pixels uploads nothing but is still recorded below, so that it is found next
    // time.
    if (!bitmap.pixels.empty() && texture && IsGfxDevice())
    {
        // The font's size may run ahead of the storage after a failed reset.
        const int64_t x = u + padding, y = v + padding;
        if (x + bitmap.width <= texture->GetDataWidth() && y + bitmap.height <= texture->GetDataHeight())
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), bitmap.pixels.data(), bitmap.pixels.size(), 0,
                                                  int32_t(x), int32_t(y), int32_t(bitmap.width), int32_t(bitmap.height),
                                                  kAlpha8Format);
    }
    CharacterInfo glyph;
    // RequestCharacters adds the offset back when it gathers glyphs for a repack, so the two must
    // change together.
    glyph.index = character - uint32_t(m_AsciiStartOffset);
    // The v range starts at the far edge and has a negative height, matching a quad that is
    // measured downwards.
    glyph.uv = Rectf(float(u) / float(m_TextureWidth), float(v + bitmap.height + 2 * padding) / float(m_TextureHeight),
                     float(bitmap.width + 2 * padding) / float(m_TextureWidth),
                     -(float(bitmap.height + 2 * padding) / float(m_TextureHeight)));
    glyph.vert = vert;
    glyph.advance = prepared.advance;
    // The same normal form the lookups use, or the glyph would not be found again.
    glyph.size = size == m_FontSize ? 0 : size;
    glyph.style = int32_t(style);
    glyph.lastUsedFrame = CurrentFrame();
    glyph.flipped = bitmap.flipped;
    // The list is what the cache can be rebuilt from, and its length tells RequestCharacters how
    // many glyphs the texture holds.
    m_CharacterRects.push_back(glyph);
    StoreGlyph(glyph);
    return true;
}

// Makes sure that the characters are in the texture, with formatChanges giving tags in order of
// position. False means they do not fit at the largest size or the texture could not be reset. The
// flag added is set when a glyph was missing but not cleared otherwise, so the caller must set it
// to false first.
bool Font::RequestCharacters(const char16_t* characters, int32_t count, int32_t size, uint32_t style,
                             const std::vector<GlyphFormatChange>& formatChanges, float scale, bool* added)
{
    if (!IsDynamic())
        return true;
    if (!GetTexture())
    {
        if (added)
            *added = true;
        if (!ResetCachedTexture())
            return false;
    }
    struct Format
    {
        uint32_t style;
        int32_t size;
    };
    int32_t largest = 0;
    bool rebuilt = false;
    // After a rebuild: the request's characters with (-1, -1), then the glyphs used this frame.
    std::vector<char16_t> rebuiltCharacters;
    // Parallel to rebuiltCharacters; a size of -1 means the character takes its format from the
    // tags.
    std::vector<int32_t> rebuiltSizes;
    std::vector<int32_t> rebuiltStyles;
    const char16_t* text = characters;
    int32_t total = count;
    // A request runs within one frame.
    const int32_t frame = CurrentFrame();
    PreparedGlyphs prepared;
    m_PreparedGlyphs = &prepared;
    // The map lives on this stack frame, so the member pointing to it must be cleared on each way
    // out, early returns included.
    struct ClearPrepared
    {
        PreparedGlyphs*& slot;
        ~ClearPrepared() { slot = nullptr; }
    } clearPrepared{m_PreparedGlyphs};
    for (;;)
    {
        std::vector<Format> stack{{style, size}};
        size_t nextChange = 0;
        bool restart = false;
        for (int32_t e = 0; e < total;)
        {
            // Tag text is skipped, not drawn. For bold tags around "ab", the opening change at 0
            // with length 3 moves e to 3, two letters are bold, and the closing one at 5 with
            // length 4 moves e to 9. The test against count keeps tags away from glyphs appended
            // for a repack.
            while (nextChange < formatChanges.size() && formatChanges[nextChange].position <= e && e < count)
            {
                const GlyphFormatChange& change = formatChanges[nextChange++];
                if (change.kind & kCloseTag)
                {
                    // The request's own state stays at the bottom.
                    if (stack.size() > 1)
                        stack.pop_back();
                }
                else
                {
                    Format top = stack.back();
                    // Styles add up through nested tags, and a closing tag restores the format
                    // before its opening one.
                    top.style |= change.kind & (kStyleBold | kStyleItalic);
                    if (change.kind & kSizeTag)
                        top.size = change.size;
                    stack.push_back(top);
                }
                e += std::max(change.length, 0);
            }
            if (e >= total)
                break;
            int32_t glyphSize = stack.back().size;
            uint32_t glyphStyle = stack.back().style;
            if (rebuilt && rebuiltSizes[size_t(e)] != -1)
            {
                glyphSize = rebuiltSizes[size_t(e)];
                glyphStyle = uint32_t(rebuiltStyles[size_t(e)]);
            }
            if (glyphSize == m_FontSize)
                glyphSize = 0;
            glyphSize = std::min(glyphSize, kMaxFontSize);
            largest = std::max(largest, glyphSize);
            const char16_t character = text[e];
            // The size is normalised above, and a dynamic font keeps its styles.
            const CharacterInfo* cached = TouchRequestedGlyph(character, glyphSize, glyphStyle, frame);
            // Control characters are passed over without a glyph, whether cached or not.
            if (character < 32 || cached)
            {
                ++e;
                continue;
            }
            if (added)
                *added = true;
            if (!AddCharacterToTexture(character, glyphSize, glyphStyle, scale))
            {
                // The first failure may be cured by dropping glyphs not used this frame. A further
                // one shows that the needed glyphs do not fit, so the texture grows each time
                // until they do or ResetCachedTexture refuses the size.
                if (rebuilt)
                    GrowTexture(largest);
                else
                {
                    rebuiltCharacters.assign(characters, characters + count);
                    rebuiltSizes.assign(size_t(count), -1);
                    rebuiltStyles.assign(size_t(count), -1);
                    auto collect = [&](const CharacterInfo& glyph) {
                        // Zero advance also leaves out table slots that were not filled.
                        if (glyph.lastUsedFrame != frame || glyph.advance == 0)
                            return;
                        rebuiltCharacters.push_back(char16_t(glyph.index + uint32_t(m_AsciiStartOffset)));
                        rebuiltSizes.push_back(glyph.size);
                        rebuiltStyles.push_back(glyph.style);
                    };
                    // The glyphs must be gathered before ResetCachedTexture empties the table and
                    // the index.
                    std::for_each(std::begin(m_GlyphTable), std::end(m_GlyphTable), collect);
                    // In the order of their keys, so that a repack does not hang on the table's order.
                    for (const CharacterInfo* glyph : m_GlyphIndex.InKeyOrder())
                        collect(*glyph);
                    rebuilt = true;
                    // Taken after the last push_back, which could have moved the buffer.
                    text = rebuiltCharacters.data();
                    total = int32_t(rebuiltCharacters.size());
                    // With 100 glyphs cached, 90 characters to keep would leave little room, so
                    // the texture grows at once; with 50 it is cleared and refilled at the same
                    // size. Repeated characters of the request count each time.
                    if (float(total) > 0.8f * float(m_CharacterRects.size()))
                        GrowTexture(largest);
                }
                if (!ResetCachedTexture())
                    return false;
                // The reset dropped the glyphs placed so far, so the walk begins again at the
                // first character.
                restart = true;
                break;
            }
            ++e;
        }
        if (!restart)
            break;
    }
    // Places in the texture have changed, so meshes built from them are remade before the
    // callback. A refresh may itself request characters and rebuild; the depth then leaves the
    // callback to the outermost request.
    if (rebuilt)
    {
        ++g_RebuildDepth;
        RefreshTextMeshes();
        --g_RebuildDepth;
        if (g_RebuildDepth == 0)
            InvokeTextureRebuilt();
    }
    return true;
}

// Counts how many characters fit. With three advances of 10, a width of 25 gives 2, and 30 gives
// 3, as an exact fit still counts. An empty text gives 0, and a character without an advance ends
// the search with -1.
int32_t Font::GetCharacterIndexAtWidth(const char16_t* characters, int32_t count, int32_t size, uint32_t style,
                                       float width)
{
    RequestCharacters(characters, count, size, style, {}, 1.0f);
    float sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = GetCharacterAdvance(characters[i], size, style);
        if (advance == 0)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}

// Relies on the order Transfer sorted the entries into. When the pair is missing, value is left as
// it was.
bool Font::FindKerning(uint16_t first, uint16_t second, float& value) const
{
    const std::pair<uint16_t, uint16_t> key{first, second};
    const auto found = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key,
                                        [](const KerningEntry& entry, const auto& pair) { return entry.first < pair; });
    if (found == m_KerningValues.end() || found->first != key)
        return false;
    value = found->second;
    return true;
}

void Font::SetTextureRebuiltCallback(TextureRebuiltCallback callback)
{
    g_TextureRebuilt = callback;
}

void Font::InvokeTextureRebuilt()
{
    if (g_TextureRebuilt)
        g_TextureRebuilt(*this);
}

void Font::StaticInitialize()
{
    InitializeFontBackEnd();
    // Stored glyphs that call the field width are read into advance, so this has to be registered
    // before such fonts are read.
    GetRenameRegistry().RegisterFieldRename("CharacterInfo", "width", "advance");
}

void Font::StaticCleanup()
{
    CleanupFontBackEnd();
}

void RefreshTextMeshes()
{
    // Runs even when there are no text meshes, since the generators hold layouts too.
    ClearTextMeshGenerators();
    // The text meshes hold copies of layouts made with the old glyph places. Finding them walks
    // every live object, which a font opened where there are none need not pay.
    if (TextMesh::LiveCount() == 0)
        return;
    dynamic_array<Object*> textMeshes;
    FindObjectsOfClass(kClassID_TextMesh, textMeshes, false);
    for (Object* object : textMeshes)
        static_cast<TextMesh*>(object)->RebuildMesh();
}

// The refresh comes once at the end, after all fonts have dropped their glyphs, so each mesh is
// rebuilt a single time. Fonts that are not dynamic pass through unchanged.
void ResetAllFontTextures()
{
    dynamic_array<Object*> fonts;
    FindObjectsOfClass(kClassID_Font, fonts, false);
    for (Object* object : fonts)
        static_cast<Font*>(object)->ResetCachedTexture();
    RefreshTextMeshes();
}

// Null when there are no built-in resources or the entry is not a font, so callers must check.
Font* GetBuiltinFont()
{
    BuiltinResources* resources = GetBuiltinResources();
    return resources ? dynamic_cast<Font*>(resources->GetResource(kClassID_Font, "Arial.ttf")) : nullptr;
}
} // namespace TextRenderingPrivate

void RegisterTextRenderingClasses(ClassRegistry& registry)
{
    using TextRenderingPrivate::Font;
    // Ties the font back end's start and cleanup to the class registration.
    RegisterClassCallbacksOf<Font>(registry, &Font::StaticInitialize, nullptr, &Font::StaticCleanup);
    RegisterClassCallbacksOf<TextRenderingPrivate::GUIText>(registry);
    RegisterClassCallbacksOf<TextRenderingPrivate::TextMesh>(registry, &TextRenderingPrivate::TextMesh::InitializeClass);
}
