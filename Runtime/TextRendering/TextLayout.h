#pragma once
// The text layout generator: a UTF-16 string, a font and settings become four vertices per
// character position, index lists per material, a caret position and an advance per position,
// line records and the block's rectangle. Rich-text tags, wrapping, alignment and pixel
// snapping; for the UI, the search for the largest size that fits. Inside the generator y grows
// downwards from the first line's top; the front ends flip it. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/UIVertex.h"
#include "Runtime/TextRendering/GlyphIndex.h"

namespace TextRenderingPrivate
{
class Font;

constexpr int32_t kMaxTextMaterials = 8;
// 16-bit indices: four vertices a position and the end quad stay below 65536.
constexpr int32_t kMaxLayoutCharacters = 16382;


enum RichTextTagKind : int32_t
{
    kTagBold = 1,
    kTagItalic = 2,
    kTagColor = 4,
    kTagSize = 8,
    kTagMaterial = 16,
    kTagQuad = 32,
    kTagClosing = 0x8000,
};

struct RichTextTag
{
    int32_t start = 0;
    int32_t length = 0;
    int32_t reserved = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t material = 0;
    float x = 0, y = 0, width = 1, height = 1;
    int32_t kind = 0;
};

// The tags of the text in order; empty when they do not nest.
std::vector<RichTextTag> ParseRichTextTags(const char16_t* text, int32_t length);

struct TextLayoutSettings
{
    Font* font = nullptr;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    uint32_t fontStyle = 0;
    float widthLimit = 0;
    float heightLimit = 0;
    bool richText = false;
    float tagSizeScale = 1;
    float lineSpacing = 1;
    float pixelScale = 1;
    float sizeRatio = 1;
    int32_t tabSize = 4;
    int32_t alignment = 0;
    bool pixelCorrect = false;
    bool keepOverflowLines = false;
    bool alignToGlyphBounds = false;
    // The UI's record takes no index lists (the canvas makes its own).
    bool buildIndices = true;
    // When set, each finished line's vertices are placed as the UI's record keeps them (x moved by
    // placement.x, y moved by placement.y and flipped) once nothing moves them any more.
    bool placeFinishedLines = false;
    Vector2f placement{0, 0};
};

struct TextLineRecord
{
    int32_t startCharIndex = 0;
    int32_t height = 0;
    float topY = 0;
};

// One layout run over a text and a vertex buffer the caller sized (4 a character plus 4); each
// position's quad is written whole, so the buffer need not be cleared first.
class TextLayoutState
{
public:
    TextLayoutState(const TextLayoutSettings& settings, const char16_t* text, int32_t length,
                    std::vector<UIVertex>& vertices);

    // True when one line of the base size fits the height limit.
    bool PrepareLayout();
    // True when everything fits.
    bool LayoutText();
    Rectf GetLayoutRect() const;
    // The line height of a size in this font.
    float LineHeightForSize(int32_t size) const;

    int32_t GetVertexCount() const { return m_VertexCount; }
    // The positions from the first whose quads took the placement.
    int32_t GetPlacedPositions() const { return m_PlacedPositions; }
    const std::vector<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_Cursors; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<TextLineRecord>& GetLines() const { return m_Lines; }
    float GetCurrentLineHeight() const { return m_CurrentLineHeight; }
    const std::vector<RichTextTag>& GetTags() const { return m_Tags; }
    // The characters whose quads took the colour of the format in force, at most one entry a
    // position a run (the room kept is one a position).
    std::span<const int32_t> GetTintedQuads() const { return {m_TintedQuads.get(), size_t(m_TintedQuadCount)}; }

private:
    struct Format
    {
        uint32_t style;
        ColorRGBA32 color;
        int32_t size;
        int32_t material;
    };

    float Snap(float value) const;
    void ApplyTag(const RichTextTag& tag);
    bool ProcessTagsAt(int32_t& index);
    // The state every layout run starts from.
    void StartRun();
    bool PlaceText();
    // PlaceText for texts with tags (kTagFree false) or without: the tag-free run places each
    // glyph inline, with no tag step and no heights.
    template <bool kTagFree>
    bool PlacePositions();
    // PlaceText, writing each vertex already placed where that gives the same bytes.
    bool PlaceTextWritingPlacedWherever();
    // The font's request for the text's glyphs in their formats.
    void RequestText(bool* added);
    // The glyph a request would check for the character in the format, marked used; null where
    // the font has none cached (while checking, a character the request would add stops the run).
    const CharacterInfo* LookUpGlyph(char16_t character, const Format& format);
    template <bool kTagFree>
    bool PlaceGlyph(int32_t index, char16_t character);
    bool PlaceSpace(int32_t index);
    bool PlaceTab(int32_t index);
    bool EndLine(int32_t index);
    bool WrapLine(int32_t index);
    void AlignLine(int32_t first, int32_t last, int32_t rangeEnd);
    // An untinted quad (white, no texture coordinates).
    void SetQuad(int32_t index, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d);
    // False when the buffer has no room for the position.
    bool WriteQuad(int32_t index, const Vector3f (&corners)[4], ColorRGBA32 color, const Vector2f (&uvs)[4]);
    void AdvancePen(float dx);
    void SetCursor(int32_t index, float x, float y);
    void SetAdvance(int32_t index, float advance);
    void SetHeight(int32_t index, float height);
    void AddTriangles(int32_t index, int32_t material);
    void AddTintedQuad(int32_t index);
    void CutBack(int32_t position);
    void ShiftRange(int32_t first, int32_t last, float dx, float dy);
    void AddToVertexY(int32_t first, int32_t last, float dy);
    void PlaceFinished(int32_t last);
    // A finished line's vertices moved down by its baseline, then placed when finished lines are.
    void FinishLineVertices(int32_t first, int32_t last, float baseline);

    TextLayoutSettings m_Settings;
    const char16_t* m_Text;
    int32_t m_Length;
    std::vector<UIVertex>& m_Vertices;
    std::vector<RichTextTag> m_Tags;
    std::vector<uint16_t> m_Indices[kMaxTextMaterials];
    std::vector<Format> m_Formats;
    std::vector<Vector2f> m_Cursors;
    std::vector<float> m_Advances;
    std::vector<float> m_Heights;
    std::vector<TextLineRecord> m_Lines;
    // Room for one a position, as each position takes at most one quad a run: a warm layout appends
    // without a library call.
    std::unique_ptr<int32_t[]> m_TintedQuads;
    int32_t m_TintedQuadCount = 0;
    int32_t m_TintedQuadCapacity = 0;
    // The frame the run marks its glyphs used in.
    int32_t m_Frame = 0;
    // A dynamic font's glyphs are looked up in its cache as they are placed.
    bool m_Dynamic = false;
    // Snapping to whole pixels at scale 1: a cached glyph's edges come snapped.
    bool m_WholePixels = false;
    // So are its advances, at a tracking of 1.
    bool m_WholeAdvances = false;
    // No tags: every position's height is the base line's, so m_Heights stays empty.
    bool m_UniformHeights = false;
    // Each vertex is written placed (on m_PlacedBaseline, then by the placement): whole numbers
    // that sum exactly, so moving it afterwards gives what moving it before placing would.
    bool m_WritePlaced = false;
    // A written value or a move too large for exact sums: the run is done again without.
    bool m_PlacedWriteTooLarge = false;
    float m_PlacedBaseline = 0;
    // Set for a run that checks the cache in place of the font's request; a miss stops it.
    bool m_CheckCache = false;
    bool m_Missed = false;
    // The run got past the last position (tags or the end line), so it looked every glyph up.
    bool m_ReachedEnd = false;
    int32_t m_BaseSize = 0;
    float m_TabWidth = 0;
    float m_ExtraGap = 0;
    size_t m_NextTag = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LastWordEnd = 0;
    int32_t m_CharacterCount = 0;
    int32_t m_MaterialCount = 1;
    int32_t m_PendingWhitespace = 0;
    float m_CurrentLineHeight = 0;
    // The line height of the last format size asked for (INT32_MIN: none yet).
    int32_t m_HeightSize = INT32_MIN;
    float m_HeightForSize = 0;
    float m_BaseLineHeight = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_PenXAtWordStart = 0;
    float m_MaxLineWidth = 0;
    Vector3f m_Pen{0, 0, 0};
    bool m_Fits = true;
    int32_t m_VertexCount = 0;
    int32_t m_PlacedPositions = 0;
};

// The engine record behind a script text generator.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0;
};
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0;
};
struct NativeTextGenerator
{
    std::vector<UIVertex> vertices;
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    bool valid = false;
    float extentsWidth = 0;
    float extentsHeight = 0;
    int32_t vertexCount = 0;
    int32_t sizeUsed = 0;
    // No colour tag was laid out, so the tinted quads carry the request's colour and nothing else does.
    bool tintable = false;
    std::vector<int32_t> tintedQuads;
};

struct TextGenerationRequest
{
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    uint32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    float scaleFactor = 1;
    float lineSpacing = 1;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    // 0 truncate or wrap, 1 overflow.
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool useTextBounds = false;
    int32_t anchor = 0;
    Vector2f extents{0, 0};
    Vector2f pivot{0, 0};
    bool keepOverflowLines = false;
    bool alignToGlyphBounds = false;
};

// The UI layout with the best-fit search; a null font leaves the record not valid.
void PopulateTextGenerator(NativeTextGenerator& record, const std::u16string& text, Font* font,
                           const TextGenerationRequest& request);
// Gives the last layout another request colour, as laying it out again would; false (nothing
// changed) when the layout is not valid or a colour tag coloured some of it.
bool RetintTextGenerator(NativeTextGenerator& record, ColorRGBA32 color);
} // namespace TextRenderingPrivate
