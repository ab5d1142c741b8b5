#include "Runtime/TextRendering/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr const char* kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
constexpr int32_t kTagKinds[] = {kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad, 0, 0, 0, 0};
enum TagName
{
    kNameColor = 2,
    kNameSize = 3,
    kNameMaterial = 4,
    kNameQuad = 5,
    kNameX = 6,
    kNameY = 7,
    kNameWidth = 8,
    kNameHeight = 9,
};

char16_t LowerAscii(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

// The length of the name at `at` when the text holds it there (ASCII without case), else 0.
int32_t MatchName(const char16_t* text, int32_t length, int32_t at, const char* name)
{
    int32_t i = 0;
    for (; name[i]; ++i)
    {
        if (at + i >= length || LowerAscii(text[at + i]) != char16_t(name[i]))
            return 0;
    }
    return i;
}

// The value after '=' up to '>' (or a space inside a quad) or the end, one 8-bit character a unit.
std::string ReadValue(const char16_t* text, int32_t length, int32_t& at, bool stopAtSpace)
{
    std::string value;
    while (at < length && text[at] != '>' && !(stopAtSpace && text[at] == ' '))
        value.push_back(char(uint8_t(text[at++])));
    if (value.size() >= 3 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

uint32_t ParseColorValue(const std::string& value)
{
    ColorRGBA32 color;
    if (!ParseHtmlColor(value.c_str(), color))
        return 0xFFFFFFFFu;
    return uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
}

ColorRGBA32 ColorFromValue(uint32_t value)
{
    return ColorRGBA32(uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
}

int32_t ParseIntegerValue(const std::string& value)
{
    return int32_t(std::clamp<long>(StringToInt(value.c_str()), INT32_MIN, INT32_MAX));
}

// "%f" without the locale: digits, one point, an optional sign and exponent.
float ParseFloatValue(const std::string& value)
{
    float result = 0;
    std::from_chars(value.data(), value.data() + value.size(), result);
    return result;
}

void ReadQuadAttributes(const char16_t* text, int32_t length, int32_t& at, RichTextTag& tag)
{
    while (at < length && text[at] != '>')
    {
        int32_t matched = -1;
        int32_t nameLength = 0;
        for (int32_t name = 0; name < 10 && matched < 0; ++name)
        {
            nameLength = MatchName(text, length, at, kTagNames[name]);
            if (nameLength > 0 && at + nameLength < length && text[at + nameLength] == '=')
                matched = name;
        }
        if (matched < 0)
        {
            ++at;
            continue;
        }
        at += nameLength + 1;
        const std::string value = ReadValue(text, length, at, true);
        switch (matched)
        {
        case kNameColor:
            tag.color = ParseColorValue(value);
            tag.kind |= kTagColor;
            break;
        case kNameSize:
            tag.size = ParseIntegerValue(value);
            tag.kind |= kTagSize;
            break;
        case kNameMaterial:
            tag.material = ParseIntegerValue(value);
            tag.kind |= kTagMaterial;
            break;
        case kNameX:
            tag.x = ParseFloatValue(value);
            break;
        case kNameY:
            tag.y = ParseFloatValue(value);
            break;
        case kNameWidth:
            tag.width = ParseFloatValue(value);
            break;
        case kNameHeight:
            tag.height = ParseFloatValue(value);
            break;
        default:
            break;
        }
    }
}

// Sizes from tags and fonts are outside input: a value no int holds (or not a number) saturates.
int32_t SaturatedInt(float value)
{
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(value, -1.0e9f, 1.0e9f));
}

bool TagsNest(const std::vector<RichTextTag>& tags)
{
    std::vector<int32_t> open;
    for (const RichTextTag& tag : tags)
    {
        if (!(tag.kind & kTagClosing))
            open.push_back(tag.kind);
        else if (open.empty() || open.back() != (tag.kind & ~kTagClosing))
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}
} // namespace

std::vector<RichTextTag> ParseRichTextTags(const char16_t* text, int32_t length)
{
    std::vector<RichTextTag> tags;
    for (int32_t at = 0; at < length; ++at)
    {
        if (text[at] != '<' || at + 1 >= length)
            continue;
        int32_t cursor = at + 1;
        const bool closing = text[cursor] == '/';
        if (closing)
            ++cursor;
        int32_t matched = -1;
        int32_t nameLength = 0;
        for (int32_t name = 0; name < 10 && matched < 0; ++name)
        {
            nameLength = MatchName(text, length, cursor, kTagNames[name]);
            if (nameLength == 0 || cursor + nameLength >= length)
                continue;
            const char16_t next = text[cursor + nameLength];
            if (next == '>' || (next == '=' && !closing) || (name == kNameQuad && next == ' '))
                matched = name;
        }
        if (matched < 0)
            continue;
        cursor += nameLength;
        RichTextTag tag;
        tag.start = at;
        tag.kind = kTagKinds[matched];
        if (matched == kNameQuad)
            ReadQuadAttributes(text, length, cursor, tag);
        else if (!closing && cursor < length && text[cursor] == '=')
        {
            ++cursor;
            const std::string value = ReadValue(text, length, cursor, false);
            if (matched == kNameColor)
                tag.color = ParseColorValue(value);
            else if (matched == kNameSize)
                tag.size = ParseIntegerValue(value);
            else if (matched == kNameMaterial)
                tag.material = ParseIntegerValue(value);
        }
        while (cursor < length && text[cursor] != '>')
            ++cursor;
        // A tag without '>' ends at the text's last character.
        const int32_t stop = std::min(cursor, length - 1);
        tag.length = stop - at + 1;
        if (closing || matched >= kNameX)
            tag.kind |= kTagClosing;
        tags.push_back(tag);
        if (matched == kNameQuad)
        {
            RichTextTag close = tag;
            close.kind |= kTagClosing;
            close.length = 0;
            tags.push_back(close);
        }
        at = stop;
    }
    if (!TagsNest(tags))
        tags.clear();
    return tags;
}

TextLayoutState::TextLayoutState(const TextLayoutSettings& settings, const char16_t* text, int32_t length,
                                 std::vector<UIVertex>& vertices)
    : m_Settings(settings), m_Text(text), m_Length(std::max(length, 0)), m_Vertices(vertices)
{
}

namespace
{
// The UI record's placement of a laid-out vertex: moved, and y flipped to grow upwards.
[[gnu::always_inline]] inline void PlaceUIPosition(Vector3f& position, const Vector2f& placement)
{
    position.x += placement.x;
    position.y = -(position.y + placement.y);
}

// Whole numbers this far from 0 (and a placement twice as far), moved at most twice, sum exactly
// in a float in any order.
constexpr float kExactLimit = 2097152.0f;

bool IsWholeWithin(float value, float limit)
{
    return std::fabs(value) <= limit && value == FloorInline(value);
}
} // namespace

// Inline: every glyph snaps its four edges and its advance; only this file snaps.
[[gnu::always_inline]] inline float TextLayoutState::Snap(float value) const
{
    if (!m_Settings.pixelCorrect || m_Settings.pixelScale == 0)
        return value;
    // At the UI's scale of 1 the scaling is exact either way, and the division costs every edge.
    if (m_Settings.pixelScale == 1.0f)
        return SnapToWholePixel(value);
    return FloorInline(value * m_Settings.pixelScale + 0.5f) / m_Settings.pixelScale;
}

float TextLayoutState::LineHeightForSize(int32_t size) const
{
    const Font& font = *m_Settings.font;
    if (size != 0 && font.m_FontSize != 0)
        return float(std::min(size, kMaxFontSize)) * font.m_LineSpacing / float(font.m_FontSize);
    return font.m_LineSpacing;
}

bool TextLayoutState::PrepareLayout()
{
    Font& font = *m_Settings.font;
    if (m_Settings.richText)
        m_Tags = ParseRichTextTags(m_Text, m_Length);
    const int32_t requested = m_Settings.fontSize != 0 ? m_Settings.fontSize : font.m_FontSize;
    m_BaseSize = SaturatedInt(std::floor(float(requested) * m_Settings.sizeRatio + 0.5f));
    m_MaterialCount = 1;
    for (RichTextTag& tag : m_Tags)
    {
        if ((tag.kind & kTagSize) && !(tag.kind & kTagClosing))
            tag.size = tag.size != 0 ? SaturatedInt(float(tag.size) * m_Settings.tagSizeScale * m_Settings.sizeRatio)
                                     : SaturatedInt(float(m_BaseSize) * m_Settings.tagSizeScale);
        if ((tag.kind & (kTagMaterial | kTagQuad)) && !(tag.kind & kTagClosing))
        {
            if (tag.material >= kMaxTextMaterials || tag.material < 0)
            {
                KV_LOG_WARNING(FormatString("Only %d materials are allowed per TextMesh.", kMaxTextMaterials));
                tag.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, tag.material + 1);
        }
    }
    const char16_t space = u' ';
    font.RequestCharacters(&space, 1, m_BaseSize, m_Settings.fontStyle, {}, 1.0f);
    float spaceAdvance = font.GetCharacterAdvance(' ', m_BaseSize, m_Settings.fontStyle);
    if (spaceAdvance == 0)
        spaceAdvance = 4;
    m_TabWidth = float(SaturatedInt(float(m_Settings.tabSize) * spaceAdvance));
    m_BaseLineHeight = LineHeightForSize(m_BaseSize);
    m_ExtraGap = m_BaseLineHeight * (m_Settings.lineSpacing - 1.0f);
    const int32_t capacity = int32_t(std::min<size_t>(m_Vertices.size(), size_t(INT32_MAX)));
    m_CharacterCount = std::max(0, std::min(m_Length, (capacity - 4) / 4));
    if (int64_t(m_CharacterCount) * 4 + 4 > 65535)
    {
        KV_LOG_ERROR("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharacterCount = kMaxLayoutCharacters;
    }
    StartRun();
    // The text's glyphs are asked for as they are placed; a layout that does not run asks here.
    if (!m_Fits)
        RequestText(nullptr);
    return m_Fits;
}

void TextLayoutState::StartRun()
{
    m_Cursors.assign(size_t(m_CharacterCount) + 1, Vector2f{0, 0});
    m_Advances.assign(size_t(m_CharacterCount) + 1, 0.0f);
    // Every position takes a height and most a quad of the base material: no growing on the way.
    // Without tags every height is the base line's, and none is kept.
    m_UniformHeights = m_Tags.empty();
    m_Heights.clear();
    if (!m_UniformHeights)
        m_Heights.reserve(size_t(m_CharacterCount) + 1);
    m_TintedQuadCount = 0;
    if (m_TintedQuadCapacity < m_CharacterCount + 1)
    {
        m_TintedQuads = std::make_unique_for_overwrite<int32_t[]>(size_t(m_CharacterCount) + 1);
        m_TintedQuadCapacity = m_CharacterCount + 1;
    }
    for (std::vector<uint16_t>& list : m_Indices)
        list.clear();
    if (m_Settings.buildIndices)
        m_Indices[0].reserve(size_t(m_CharacterCount) * 6);
    m_Lines.clear();
    m_Pen = Vector3f{0, 0, 0};
    m_VertexCount = 0;
    m_PlacedPositions = 0;
    m_Formats.assign(1, Format{m_Settings.fontStyle, m_Settings.color, m_BaseSize, 0});
    m_NextTag = 0;
    m_PreviousCharacter = -1;
    m_WordStart = m_LineStart = m_LastWordEnd = 0;
    m_PendingWhitespace = 0;
    m_CurrentLineHeight = m_BaseLineHeight;
    m_HeightSize = INT32_MIN;
    m_LineWidth = m_WordWidth = m_PenXAtWordStart = m_MaxLineWidth = 0;
    m_Missed = m_ReachedEnd = false;
    m_WritePlaced = m_PlacedWriteTooLarge = false;
    m_Fits = Snap(m_BaseLineHeight) <= m_Settings.heightLimit;
}

void TextLayoutState::RequestText(bool* added)
{
    std::vector<GlyphFormatChange> changes;
    changes.reserve(m_Tags.size());
    for (const RichTextTag& tag : m_Tags)
        changes.push_back(GlyphFormatChange{tag.start, tag.length, tag.size, uint32_t(tag.kind)});
    m_Settings.font->RequestCharacters(m_Text, m_Length, m_BaseSize, m_Settings.fontStyle, changes, 1.0f, added);
}

// Inline: a space's corners come from the pen in registers, not through the stack.
[[gnu::always_inline]] inline void TextLayoutState::SetQuad(int32_t index, const Vector3f& a, const Vector3f& b,
                                                            const Vector3f& c, const Vector3f& d)
{
    const Vector3f corners[4] = {a, b, c, d};
    static constexpr UIVertex kBlank{};
    const Vector2f uvs[4] = {kBlank.uv0, kBlank.uv0, kBlank.uv0, kBlank.uv0};
    WriteQuad(index, corners, ColorRGBA32(kBlank.color[0], kBlank.color[1], kBlank.color[2], kBlank.color[3]), uvs);
}

namespace
{
// Field by field into the buffer: a vertex built on the stack is stored narrow and copied wide.
[[gnu::always_inline]] inline void WriteUIVertex(UIVertex& vertex, const Vector3f& position, ColorRGBA32 color,
                                                 const Vector2f& uv)
{
    static constexpr UIVertex kDefaults{};
    vertex.position = position;
    vertex.normal = kDefaults.normal;
    SetUIVertexColor(vertex, color);
    vertex.uv0 = uv;
    vertex.uv1 = kDefaults.uv1;
    std::copy(std::begin(kDefaults.tangent), std::end(kDefaults.tangent), vertex.tangent);
}
} // namespace

// Every position's quad is written here once a run, whole: the buffer is not cleared before a run.
// Inline, corner by corner: the corners then stay in registers (through the stack, each one's
// narrow stores read back wide would wait for the stores). The placed corners are worked out
// before the first write: a colour's byte stores may alias any field, so settings read between
// the writes would be read again for every vertex.
[[gnu::always_inline]] inline bool TextLayoutState::WriteQuad(int32_t index, const Vector3f (&corners)[4], ColorRGBA32 color,
                                                              const Vector2f (&uvs)[4])
{
    const size_t first = size_t(index) * 4;
    if (first + 4 > m_Vertices.size())
        return false;
    UIVertex* quad = m_Vertices.data() + first;
    // The corners one by one, not as an array a loop walks: such an array lives on the stack.
    Vector3f p0 = corners[0], p1 = corners[1], p2 = corners[2], p3 = corners[3];
    if (m_WritePlaced)
    {
        // Every quad laid out is a rectangle with its first and third corners opposite: they hold
        // every coordinate of the four.
        m_PlacedWriteTooLarge |= !(std::fabs(p0.x) <= kExactLimit && std::fabs(p0.y) <= kExactLimit &&
                                   std::fabs(p2.x) <= kExactLimit && std::fabs(p2.y) <= kExactLimit);
        // What finishing the line and placing the block would do to each, in their order.
        const float baseline = m_PlacedBaseline;
        const Vector2f placement = m_Settings.placement;
        p0.y += baseline;
        p1.y += baseline;
        p2.y += baseline;
        p3.y += baseline;
        PlaceUIPosition(p0, placement);
        PlaceUIPosition(p1, placement);
        PlaceUIPosition(p2, placement);
        PlaceUIPosition(p3, placement);
    }
    const int32_t vertexCount = std::max(m_VertexCount, index * 4 + 4);
    WriteUIVertex(quad[0], p0, color, uvs[0]);
    WriteUIVertex(quad[1], p1, color, uvs[1]);
    WriteUIVertex(quad[2], p2, color, uvs[2]);
    WriteUIVertex(quad[3], p3, color, uvs[3]);
    m_VertexCount = vertexCount;
    return true;
}

// x and y stored together: the next position's cursor reads them as one 8-byte load, which a
// store of x alone could not forward (the load would wait for the store to leave the core).
[[gnu::always_inline]] inline void TextLayoutState::AdvancePen(float dx)
{
    static_assert(std::is_trivially_copyable_v<Vector3f> && offsetof(Vector3f, y) == sizeof(float));
    const float xy[2] = {m_Pen.x + dx, m_Pen.y};
    std::memcpy(static_cast<void*>(&m_Pen), xy, sizeof(xy));
}

// The per-position writers below are inlined: a call each costs a warm layout more than its work.
[[gnu::always_inline]] inline void TextLayoutState::SetCursor(int32_t index, float x, float y)
{
    if (size_t(index) >= m_Cursors.size())
        m_Cursors.resize(size_t(index) + 1, Vector2f{0, 0});
    Vector2f& cursor = m_Cursors[size_t(index)];
    cursor.x = x;
    cursor.y = y;
}

[[gnu::always_inline]] inline void TextLayoutState::SetAdvance(int32_t index, float advance)
{
    if (size_t(index) >= m_Advances.size())
        m_Advances.resize(size_t(index) + 1, 0.0f);
    m_Advances[size_t(index)] = advance;
}

[[gnu::always_inline]] inline void TextLayoutState::SetHeight(int32_t index, float height)
{
    // Positions mostly come in order, each one past the last.
    if (size_t(index) == m_Heights.size())
    {
        m_Heights.push_back(height);
        return;
    }
    if (size_t(index) > m_Heights.size())
        m_Heights.resize(size_t(index) + 1, 0.0f);
    m_Heights[size_t(index)] = height;
}

[[gnu::always_inline]] inline void TextLayoutState::AddTriangles(int32_t index, int32_t material)
{
    if (!m_Settings.buildIndices)
        return;
    const uint16_t base = uint16_t(index * 4);
    std::vector<uint16_t>& list = m_Indices[std::clamp(material, 0, kMaxTextMaterials - 1)];
    // One by one into the reserved room: an insert or a resize of six calls the library per glyph.
    list.push_back(uint16_t(base + 1));
    list.push_back(uint16_t(base + 2));
    list.push_back(base);
    list.push_back(uint16_t(base + 2));
    list.push_back(uint16_t(base + 3));
    list.push_back(base);
}

[[gnu::always_inline]] inline void TextLayoutState::AddTintedQuad(int32_t index)
{
    // A position writes its quad once a run, so the room of one a position is never short.
    if (m_TintedQuadCount < m_TintedQuadCapacity)
        m_TintedQuads[size_t(m_TintedQuadCount++)] = index;
}

void TextLayoutState::ApplyTag(const RichTextTag& tag)
{
    if (tag.kind & kTagClosing)
    {
        // The request's own format is never popped.
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    Format top = m_Formats.back();
    top.style |= uint32_t(tag.kind) & (kStyleBold | kStyleItalic);
    if (tag.kind & kTagColor)
        top.color = ColorFromValue(tag.color);
    if (tag.kind & kTagSize)
        top.size = tag.size;
    if (tag.kind & kTagMaterial)
        top.material = tag.material;
    m_Formats.push_back(top);
}

bool TextLayoutState::ProcessTagsAt(int32_t& index)
{
    while (m_NextTag < m_Tags.size() && m_Tags[m_NextTag].start <= index)
    {
        const RichTextTag& tag = m_Tags[m_NextTag];
        ApplyTag(tag);
        if ((tag.kind & kTagQuad) && !(tag.kind & kTagClosing) && index < m_CharacterCount)
        {
            const Format& top = m_Formats.back();
            const Font& font = *m_Settings.font;
            float quadSize = Snap(float(top.size));
            if (quadSize == 0)
                quadSize = Snap(font.m_FontSize != 0 ? float(font.m_FontSize) : font.m_Ascent);
            const float offset = Snap(float(font.m_FontSize) - font.m_Ascent) + m_Pen.y;
            const float quadWidth = tag.height != 0 ? Snap(quadSize * (tag.width / tag.height)) : 0.0f;
            const Vector3f corners[4] = {Vector3f{m_Pen.x, offset - quadSize, m_Pen.z},
                                         Vector3f{m_Pen.x + quadWidth, offset - quadSize, m_Pen.z},
                                         Vector3f{m_Pen.x + quadWidth, offset, m_Pen.z},
                                         Vector3f{m_Pen.x, offset, m_Pen.z}};
            const Vector2f uvs[4] = {{tag.x, tag.y + tag.height},
                                     {tag.x + tag.width, tag.y + tag.height},
                                     {tag.x + tag.width, tag.y},
                                     {tag.x, tag.y}};
            WriteQuad(index, corners, top.color, uvs);
            AddTintedQuad(index);
            AddTriangles(index, top.material);
            const float quadLineHeight = LineHeightForSize(SaturatedInt(quadSize));
            m_CurrentLineHeight = std::max(m_CurrentLineHeight, quadLineHeight);
            SetHeight(index, quadLineHeight);
            SetAdvance(index, quadWidth);
            SetCursor(index, m_Pen.x, m_Pen.y);
            if (m_PendingWhitespace > 0)
            {
                m_PendingWhitespace = 0;
                m_WordStart = index;
                m_PenXAtWordStart = m_Pen.x;
            }
            if (m_Settings.widthLimit > 0 && m_Pen.x + quadWidth > m_Settings.widthLimit && !WrapLine(index))
                return false;
            m_WordWidth += quadWidth;
            m_Pen.x += quadWidth;
            m_LineWidth += quadWidth;
            m_PreviousCharacter = 0;
            ++index;
        }
        const int32_t end = std::min(tag.start + tag.length, m_CharacterCount);
        for (; index < end; ++index)
        {
            SetQuad(index, m_Pen, m_Pen, m_Pen, m_Pen);
            SetHeight(index, 0);
            SetCursor(index, m_Pen.x, m_Pen.y);
            SetAdvance(index, 0);
        }
        ++m_NextTag;
    }
    // Every position takes its format's line height; the format mostly stays from one to the next.
    const int32_t size = m_Formats.back().size;
    if (size != m_HeightSize)
    {
        m_HeightSize = size;
        m_HeightForSize = LineHeightForSize(size);
    }
    if (!m_UniformHeights)
        SetHeight(index, m_HeightForSize);
    return true;
}

[[gnu::always_inline]] inline const CharacterInfo* TextLayoutState::LookUpGlyph(char16_t character, const Format& format)
{
    if (!m_Dynamic)
        return nullptr;
    Font& font = *m_Settings.font;
    const int32_t size = format.size == font.m_FontSize ? 0 : std::min(format.size, kMaxFontSize);
    const CharacterInfo* glyph = font.TouchRequestedGlyph(character, size, format.style, m_Frame);
    if (!glyph && m_CheckCache && character >= 32)
        m_Missed = true;
    return glyph;
}

template <bool kTagFree>
[[gnu::always_inline]] inline bool TextLayoutState::PlaceGlyph(int32_t index, char16_t character)
{
    Font& font = *m_Settings.font;
    const Format& top = m_Formats.back();
    Rectf uv, vert;
    bool flipped = false;
    const CharacterInfo* found = LookUpGlyph(character, top);
    if (m_Missed)
        return false;
    float advance;
    if (found)
    {
        uv = found->uv;
        vert = found->vert;
        flipped = found->flipped;
        advance = m_WholeAdvances ? found->snappedAdvance : Snap(found->advance * font.m_Tracking);
    }
    else
        advance = Snap(font.GetCharacterRenderInfo(character, top.size, top.style, uv, vert, flipped));
    SetAdvance(index, advance);
    float left, right, topEdge, bottom;
    if (found && m_WholePixels && vert.width != 0)
    {
        left = found->snappedLeft;
        right = found->snappedRight;
        topEdge = found->snappedTop;
        bottom = found->snappedBottom;
    }
    else
    {
        if (vert.width == 0)
        {
            vert.width = advance;
            vert.height = 0;
        }
        left = Snap(vert.x);
        right = Snap(vert.x + vert.width);
        topEdge = Snap(-vert.y);
        bottom = Snap(-(vert.y + vert.height));
    }
    float kerning = 0;
    if (!font.m_KerningValues.empty() && m_PreviousCharacter != -1 &&
        font.FindKerning(uint16_t(m_PreviousCharacter), character, kerning))
    {
        if (m_BaseSize != 0)
            kerning *= font.m_FontSize != 0 ? float(top.size) / float(font.m_FontSize) : 0.0f;
        kerning = Snap(kerning);
        m_Pen.x += kerning;
        m_LineWidth += kerning;
        m_WordWidth += kerning;
    }
    const float x = m_Pen.x, y = m_Pen.y, z = m_Pen.z;
    const Vector3f corners[4] = {Vector3f{left + x, topEdge + y, z}, Vector3f{right + x, topEdge + y, z},
                                 Vector3f{right + x, bottom + y, z}, Vector3f{left + x, bottom + y, z}};
    // Chosen corner by corner, not as one of two arrays: an array picked by address lives on the
    // stack, and the quad's writes wait on reading it back.
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    const Vector2f uvs[4] = {flipped ? Vector2f{u1, v0} : Vector2f{u0, v1}, flipped ? Vector2f{u1, v1} : Vector2f{u1, v1},
                             flipped ? Vector2f{u0, v1} : Vector2f{u1, v0}, Vector2f{u0, v0}};
    if (WriteQuad(index, corners, top.color, uvs))
        AddTintedQuad(index);
    AddTriangles(index, top.material);
    if (!kTagFree && size_t(index) < m_Heights.size())
        m_CurrentLineHeight = std::max(m_CurrentLineHeight, m_Heights[size_t(index)]);
    if (m_PendingWhitespace > 0)
    {
        m_PendingWhitespace = 0;
        m_WordStart = index;
        m_PenXAtWordStart = m_Pen.x;
    }
    if (m_Settings.widthLimit > 0 && m_Pen.x + advance > m_Settings.widthLimit && !WrapLine(index))
        return false;
    m_WordWidth += advance;
    AdvancePen(advance);
    m_LineWidth += advance;
    m_PreviousCharacter = character;
    return true;
}

bool TextLayoutState::PlaceSpace(int32_t index)
{
    const Format& top = m_Formats.back();
    Font& font = *m_Settings.font;
    const CharacterInfo* found = LookUpGlyph(u' ', top);
    if (m_Missed)
        return false;
    const float advance = found && m_WholeAdvances
                              ? found->snappedAdvance
                              : Snap(found ? found->advance * font.m_Tracking : font.GetCharacterAdvance(' ', top.size, top.style));
    const Vector3f start = m_Pen;
    const Vector3f end{m_Pen.x + advance, m_Pen.y, m_Pen.z};
    SetQuad(index, start, end, end, start);
    SetAdvance(index, advance);
    if (m_PendingWhitespace == 0)
        m_LastWordEnd = index - 1;
    ++m_PendingWhitespace;
    m_LineWidth += advance;
    m_WordWidth = 0;
    AdvancePen(advance);
    return true;
}

bool TextLayoutState::PlaceTab(int32_t index)
{
    if (m_PendingWhitespace == 0)
        m_LastWordEnd = index;
    ++m_PendingWhitespace;
    const float before = m_Pen.x;
    // A tab width of 0 or less leaves the pen where it is.
    const float stop = m_TabWidth > 0 ? (std::floor(m_Pen.x / m_TabWidth) + 1.0f) * m_TabWidth : m_Pen.x;
    m_Pen.x = m_LineWidth = Snap(stop);
    SetQuad(index, m_Pen, m_Pen, m_Pen, m_Pen);
    SetAdvance(index, m_Pen.x - before);
    m_WordWidth = 0;
    if (m_Settings.widthLimit > 0 && stop > m_Settings.widthLimit)
        return WrapLine(index);
    return true;
}

void TextLayoutState::AddToVertexY(int32_t first, int32_t last, float dy)
{
    for (int32_t index = std::max(first, 0); index <= last; ++index)
    {
        const size_t base = size_t(index) * 4;
        if (base + 4 > m_Vertices.size())
            break;
        for (size_t corner = 0; corner < 4; ++corner)
            m_Vertices[base + corner].position.y += dy;
    }
}

void TextLayoutState::PlaceFinished(int32_t last)
{
    if (!m_Settings.placeFinishedLines)
        return;
    const size_t end = std::min(size_t(std::max(last + 1, 0)) * 4, m_Vertices.size() / 4 * 4);
    for (size_t vertex = size_t(m_PlacedPositions) * 4; vertex < end; ++vertex)
        PlaceUIPosition(m_Vertices[vertex].position, m_Settings.placement);
    m_PlacedPositions = std::max(m_PlacedPositions, int32_t(end / 4));
}

void TextLayoutState::FinishLineVertices(int32_t first, int32_t last, float baseline)
{
    // Written placed, on the base line's baseline that every line of a text without tags keeps.
    if (m_WritePlaced)
    {
        const size_t end = std::min(size_t(std::max(last + 1, 0)), m_Vertices.size() / 4);
        m_PlacedPositions = std::max(m_PlacedPositions, int32_t(end));
        return;
    }
    if (!m_Settings.placeFinishedLines || m_PlacedPositions != std::max(first, 0))
    {
        AddToVertexY(first, last, baseline);
        PlaceFinished(last);
        return;
    }
    // The line is what is not placed yet: down to its baseline and placed in one walk.
    const size_t end = std::min(size_t(std::max(last + 1, 0)) * 4, m_Vertices.size() / 4 * 4);
    for (size_t vertex = size_t(m_PlacedPositions) * 4; vertex < end; ++vertex)
    {
        m_Vertices[vertex].position.y += baseline;
        PlaceUIPosition(m_Vertices[vertex].position, m_Settings.placement);
    }
    m_PlacedPositions = std::max(m_PlacedPositions, int32_t(end / 4));
}

void TextLayoutState::ShiftRange(int32_t first, int32_t last, float dx, float dy)
{
    // A left-aligned line mostly starts at 0: nothing moves.
    if (dx == 0 && dy == 0)
        return;
    if (m_WritePlaced)
        m_PlacedWriteTooLarge |= !(std::fabs(dx) <= kExactLimit && std::fabs(dy) <= kExactLimit);
    for (int32_t index = std::max(first, 0); index <= last; ++index)
    {
        const size_t base = size_t(index) * 4;
        if (m_WritePlaced && base + 4 <= m_Vertices.size())
        {
            // Placed y grows upwards; the sums are exact, so the order of the moves does not matter.
            for (size_t corner = 0; corner < 4; ++corner)
            {
                Vector3f& position = m_Vertices[base + corner].position;
                position.x += dx;
                if (dy != 0)
                    position.y = -(-position.y + dy);
            }
        }
        else if (base + 4 <= m_Vertices.size())
        {
            for (size_t corner = 0; corner < 4; ++corner)
            {
                m_Vertices[base + corner].position.x += dx;
                m_Vertices[base + corner].position.y += dy;
            }
        }
        if (size_t(index) < m_Cursors.size())
        {
            m_Cursors[size_t(index)].x += dx;
            m_Cursors[size_t(index)].y += dy;
        }
    }
}

void TextLayoutState::AlignLine(int32_t first, int32_t last, int32_t rangeEnd)
{
    if (first > last || first < 0 || size_t(last) >= std::min(m_Cursors.size(), m_Advances.size()))
        return;
    float right = m_Cursors[size_t(last)].x + m_Advances[size_t(last)];
    float left = m_Cursors[size_t(first)].x;
    if (m_Settings.alignToGlyphBounds)
    {
        right = m_Vertices[size_t(last) * 4 + 1].position.x;
        left = m_Vertices[size_t(first) * 4].position.x;
    }
    float shift = 0;
    switch (m_Settings.alignment)
    {
    case 0:
        shift = -Snap(left);
        break;
    case 1:
        shift = -Snap((left + right) * 0.5f);
        break;
    case 2:
        shift = -Snap(right);
        break;
    default:
        return;
    }
    ShiftRange(first, rangeEnd, shift, 0);
}

void TextLayoutState::CutBack(int32_t position)
{
    m_VertexCount = 4 * (position + 1);
    m_Cursors.resize(size_t(position));
    m_Advances.resize(size_t(position));
    m_Heights.resize(std::min(m_Heights.size(), size_t(position)));
}

bool TextLayoutState::EndLine(int32_t index)
{
    SetQuad(index, m_Pen, m_Pen, m_Pen, m_Pen);
    SetAdvance(index, 0);
    AlignLine(m_LineStart, index - 1, index);
    const Font& font = *m_Settings.font;
    const float baseline = font.m_LineSpacing != 0 ? Snap(m_CurrentLineHeight / font.m_LineSpacing * font.m_Ascent) : 0.0f;
    FinishLineVertices(m_LineStart, index, baseline);
    m_Lines.push_back(TextLineRecord{m_LineStart, SaturatedInt(m_CurrentLineHeight), m_Pen.y});
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    if (m_Pen.y + Snap(m_CurrentLineHeight) <= m_Settings.heightLimit || m_Settings.keepOverflowLines)
    {
        m_Pen.y += Snap(m_CurrentLineHeight) + Snap(m_ExtraGap);
        m_Pen.x = 0;
        m_LineWidth = 0;
        m_PendingWhitespace = 0;
        m_CurrentLineHeight = m_BaseLineHeight;
        m_LineStart = m_WordStart = m_LastWordEnd = index + 1;
        return true;
    }
    CutBack(m_LineStart);
    return false;
}

bool TextLayoutState::WrapLine(int32_t index)
{
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = index;
        m_WordWidth = 0;
        m_PenXAtWordStart = m_Pen.x;
        m_LastWordEnd = index - 1;
        m_Fits = false;
    }
    // The tallest position of the finished line (0 when it has none) and of the word moving on.
    float finished = 0;
    float next = m_BaseLineHeight;
    if (m_UniformHeights)
        finished = m_LineStart < m_WordStart ? m_BaseLineHeight : 0.0f;
    else
    {
        for (int32_t k = m_LineStart; k < m_WordStart && size_t(k) < m_Heights.size(); ++k)
            finished = std::max(finished, m_Heights[size_t(k)]);
        for (int32_t k = m_WordStart; k <= index && size_t(k) < m_Heights.size(); ++k)
            next = std::max(next, m_Heights[size_t(k)]);
    }
    const Font& font = *m_Settings.font;
    const float baseline = font.m_LineSpacing != 0 ? Snap(finished / font.m_LineSpacing * font.m_Ascent) : 0.0f;
    m_Lines.push_back(TextLineRecord{m_LineStart, SaturatedInt(finished), m_Pen.y});
    // The alignment moves x only: the baseline's y may follow it.
    AlignLine(m_LineStart, m_LastWordEnd, m_WordStart - 1);
    FinishLineVertices(m_LineStart, m_WordStart - 1, baseline);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_PenXAtWordStart);
    const float step = Snap(finished) + Snap(m_ExtraGap);
    m_Pen.y += step;
    bool keep = m_Pen.y + Snap(next) <= m_Settings.heightLimit;
    if (!keep)
    {
        m_Fits = false;
        keep = m_Settings.keepOverflowLines;
    }
    if (keep)
    {
        ShiftRange(m_WordStart, index, -m_PenXAtWordStart, step);
        m_Pen.x -= m_PenXAtWordStart;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_WordStart;
        m_LastWordEnd = m_WordStart;
        m_PenXAtWordStart = 0;
        m_CurrentLineHeight = next;
        return true;
    }
    // The kept quad of the word that did not fit was never finished: back to how it was written.
    if (m_WritePlaced && size_t(m_WordStart) * 4 + 4 <= m_Vertices.size())
    {
        for (size_t corner = 0; corner < 4; ++corner)
        {
            Vector3f& position = m_Vertices[size_t(m_WordStart) * 4 + corner].position;
            position.x -= m_Settings.placement.x;
            position.y = -position.y - m_Settings.placement.y - m_PlacedBaseline;
        }
    }
    CutBack(m_WordStart);
    return false;
}

bool TextLayoutState::LayoutText()
{
    Font& font = *m_Settings.font;
    m_Dynamic = font.IsDynamic();
    m_WholePixels = m_Settings.pixelCorrect && m_Settings.pixelScale == 1.0f;
    // Without tracking an advance is the glyph's own.
    m_WholeAdvances = m_WholePixels && font.m_Tracking == 1.0f;
    m_Frame = Font::CurrentFrame();
    // A dynamic font with its texture needs no request when its cache holds every glyph: the run
    // checks them as it places them, in one walk.
    m_CheckCache = m_Dynamic && font.GetTexture();
    if (!m_CheckCache)
        RequestText(nullptr);
    const bool fits = PlaceTextWritingPlacedWherever();
    if (!m_CheckCache)
        return fits;
    bool added = m_Missed;
    // A run that stopped short (or a text cut) left glyphs unchecked: the request checks the rest.
    if (m_Missed || !m_ReachedEnd || m_CharacterCount < m_Length)
        RequestText(&added);
    if (!added)
        return fits;
    // The request added glyphs (or rebuilt the texture, which moves them): run again on what it cached.
    m_CheckCache = false;
    StartRun();
    return PlaceTextWritingPlacedWherever();
}

bool TextLayoutState::PlaceTextWritingPlacedWherever()
{
    const Font& font = *m_Settings.font;
    m_PlacedBaseline = font.m_LineSpacing != 0 ? Snap(m_BaseLineHeight / font.m_LineSpacing * font.m_Ascent) : 0.0f;
    // Every line of a text without tags keeps the base line's baseline, so on whole pixels at the
    // area's top each vertex can be written where finishing its line and placing the block put it.
    m_WritePlaced = m_Settings.placeFinishedLines && m_UniformHeights && m_WholePixels &&
                    !m_Settings.alignToGlyphBounds && IsWholeWithin(m_Settings.placement.x, 2 * kExactLimit) &&
                    IsWholeWithin(m_Settings.placement.y, 2 * kExactLimit) &&
                    IsWholeWithin(m_PlacedBaseline, kExactLimit);
    const bool fits = PlaceText();
    if (!m_PlacedWriteTooLarge)
        return fits;
    // A value too far out to sum exactly: the run again, each line placed as it finishes.
    StartRun();
    return PlaceText();
}

bool TextLayoutState::PlaceText()
{
    return m_UniformHeights ? PlacePositions<true>() : PlacePositions<false>();
}

template <bool kTagFree>
bool TextLayoutState::PlacePositions()
{
    for (int32_t i = 0; i <= m_CharacterCount; ++i)
    {
        // Without tags a position has nothing to process: its height is the base line's.
        if (!kTagFree && !ProcessTagsAt(i))
            return false;
        if (i > m_CharacterCount)
        {
            m_ReachedEnd = true;
            break;
        }
        SetCursor(i, m_Pen.x, m_Pen.y);
        if (i == m_CharacterCount)
        {
            m_ReachedEnd = true;
            if (!EndLine(i))
                m_Fits = false;
            break;
        }
        const char16_t character = m_Text[i];
        bool placed = true;
        if (character == '\t')
            placed = PlaceTab(i);
        else if (character == ' ')
            placed = PlaceSpace(i);
        else if (character == '\n')
        {
            if (!EndLine(i))
            {
                m_Fits = false;
                if (!m_Settings.keepOverflowLines)
                    return false;
            }
        }
        else
            placed = PlaceGlyph<kTagFree>(i, character);
        if (!placed)
            return false;
    }
    return m_Fits;
}

Rectf TextLayoutState::GetLayoutRect() const
{
    Rectf rect;
    const int32_t alignment = m_Settings.alignment;
    if (alignment == 1)
        rect.x = -Snap(m_MaxLineWidth / 2);
    else if (alignment == 2)
        rect.x = -Snap(m_MaxLineWidth);
    rect.width = alignment >= 0 && alignment <= 2 ? Snap(m_MaxLineWidth) : 0.0f;
    rect.height = m_Pen.y - Snap(m_ExtraGap);
    return rect;
}

namespace
{
int32_t ScaledSize(int32_t size, float scale)
{
    const float scaled = std::floor(float(size) * scale);
    return std::isfinite(scaled) ? int32_t(std::clamp(scaled, -float(kMaxFontSize), float(kMaxFontSize))) : 0;
}

float SnapToPixel(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace

void PopulateTextGenerator(NativeTextGenerator& record, const std::u16string& text, Font* font,
                           const TextGenerationRequest& request)
{
    record.valid = false;
    if (!font)
        return;
    const float scale = request.scaleFactor;
    const float areaWidth = request.extents.x * scale + 0.0001f;
    const float areaHeight = request.extents.y * scale + 0.0001f;
    const float heightLimit = request.verticalOverflow == 1 ? FLT_MAX : areaHeight;
    const float widthLimit = request.horizontalOverflow == 1 ? FLT_MAX : areaWidth;
    const int32_t column = request.anchor >= 0 && request.anchor <= 8 ? request.anchor % 3 : 0;
    int32_t anchor = request.anchor;
    const bool bestFit = request.bestFit && !(request.verticalOverflow == 1 && request.horizontalOverflow == 1);
    int32_t lower = ScaledSize(request.bestFitMinSize, scale);
    int32_t upper = ScaledSize(std::max(request.bestFitMinSize, request.bestFitMaxSize), scale);
    int32_t startSize = ScaledSize(request.fontSize, scale);
    if (bestFit)
        startSize = std::clamp(startSize, lower, std::max(lower, upper));
    const int32_t length = int32_t(std::min<size_t>(text.size(), size_t(INT32_MAX / 4 - 4)));
    int32_t current = startSize;
    std::vector<UIVertex>& vertices = record.vertices;
    bool prepared = false;
    // Where the record's block lies: the anchor's column and row within the area (or the text's
    // bounds) less the pivot.
    const auto placementFor = [&](int32_t placedAnchor, float width, float height, float textHeight) {
        const int32_t row = placedAnchor >= 0 && placedAnchor <= 8 ? placedAnchor / 3 : 0;
        const int32_t anchorColumn = placedAnchor >= 0 && placedAnchor <= 8 ? placedAnchor % 3 : 0;
        const float freeHeight = height - textHeight;
        const float columnOffset[3] = {0, SnapToPixel(width / 2), SnapToPixel(width)};
        const float rowOffset[3] = {0, SnapToPixel(freeHeight / 2), SnapToPixel(freeHeight)};
        return Vector2f{columnOffset[anchorColumn] - request.pivot.x * width,
                        rowOffset[row] - (1.0f - request.pivot.y) * height};
    };
    const bool useBoundsX = request.horizontalOverflow == 1 && request.useTextBounds;
    const bool useBoundsY = request.verticalOverflow == 1 && request.useTextBounds;
    // On the top row of the area the placement is known before the layout: each line takes it as it
    // is finished. Other rows and the text's bounds wait for the block's size.
    const bool placeEarly = !(anchor >= 3 && anchor <= 8) && !useBoundsX && !useBoundsY;
    auto runPass = [&](std::unique_ptr<TextLayoutState>& state) {
        // Kept from the last layout: each position's quad is written whole as it is placed.
        vertices.resize(size_t(length) * 4 + 4);
        TextLayoutSettings settings;
        settings.font = font;
        settings.color = request.color;
        settings.fontSize = startSize;
        settings.fontStyle = request.fontStyle;
        settings.widthLimit = widthLimit;
        settings.heightLimit = heightLimit;
        settings.richText = request.richText;
        settings.tagSizeScale = scale;
        settings.lineSpacing = request.lineSpacing;
        settings.pixelScale = 1;
        settings.sizeRatio = startSize != 0 ? float(current) / float(startSize) : 1.0f;
        settings.tabSize = 4;
        settings.alignment = column;
        settings.pixelCorrect = true;
        settings.keepOverflowLines = request.keepOverflowLines;
        settings.alignToGlyphBounds = request.alignToGlyphBounds;
        settings.buildIndices = false;
        settings.placeFinishedLines = placeEarly;
        if (placeEarly)
            settings.placement = placementFor(anchor, areaWidth, areaHeight, 0);
        state = std::make_unique<TextLayoutState>(settings, text.data(), length, vertices);
        prepared = state->PrepareLayout();
        return prepared && state->LayoutText();
    };
    std::unique_ptr<TextLayoutState> state;
    bool fits = runPass(state);
    while (bestFit && lower < upper)
    {
        if (fits)
            lower = current;
        else
            upper = current - 1;
        current = lower + (upper - lower + 1) / 2;
        fits = runPass(state);
    }
    record.sizeUsed = current;
    if (state->GetCurrentLineHeight() > heightLimit && anchor >= 3 && anchor <= 8)
        anchor = column;
    const Rectf rect = state->GetLayoutRect();
    const float width = useBoundsX ? rect.width : areaWidth;
    const float height = useBoundsY ? rect.height : areaHeight;
    record.extentsWidth = width;
    record.extentsHeight = height;
    const Vector2f placement = placementFor(anchor, width, height, rect.height);
    const float offsetX = placement.x, offsetY = placement.y;
    const int32_t count = std::min<int32_t>(state->GetVertexCount(), int32_t(vertices.size()));
    vertices.resize(size_t(std::max(count, 0)));
    // What no finished line placed (all of it when the placement waited for the block's size).
    for (size_t vertex = size_t(state->GetPlacedPositions()) * 4; vertex < vertices.size(); ++vertex)
        PlaceUIPosition(vertices[vertex].position, placement);
    const std::vector<Vector2f>& cursors = state->GetCursorPositions();
    const std::vector<float>& advances = state->GetAdvances();
    record.characters.resize(cursors.size());
    // When no line fits nothing was laid out: every record stays at the origin.
    if (!prepared)
        std::fill(record.characters.begin(), record.characters.end(), UICharInfo{});
    else
    {
        // One walk without a test a position: the positions with an advance, then any past them.
        UICharInfo* characters = record.characters.data();
        const size_t withAdvance = std::min(cursors.size(), advances.size());
        for (size_t i = 0; i < withAdvance; ++i)
            characters[i] = UICharInfo{Vector2f{cursors[i].x + offsetX, -(cursors[i].y + offsetY)}, advances[i]};
        for (size_t i = withAdvance; i < cursors.size(); ++i)
            characters[i] = UICharInfo{Vector2f{cursors[i].x + offsetX, -(cursors[i].y + offsetY)}, 0.0f};
    }
    record.lines.clear();
    if (!prepared)
        vertices.clear();
    for (const TextLineRecord& line : state->GetLines())
        record.lines.push_back(UILineInfo{line.startCharIndex, line.height, -(line.topY + offsetY)});
    record.vertexCount = int32_t(vertices.size());
    const std::span<const int32_t> tinted = state->GetTintedQuads();
    record.tintedQuads.assign(tinted.begin(), tinted.end());
    const std::vector<RichTextTag>& tags = state->GetTags();
    record.tintable = std::none_of(tags.begin(), tags.end(), [](const RichTextTag& tag) { return tag.kind & kTagColor; });
    record.valid = true;
}

bool RetintTextGenerator(NativeTextGenerator& record, ColorRGBA32 color)
{
    if (!record.valid || !record.tintable)
        return false;
    for (const int32_t quad : record.tintedQuads)
        for (size_t vertex = size_t(quad) * 4; vertex < size_t(quad) * 4 + 4 && vertex < record.vertices.size(); ++vertex)
            SetUIVertexColor(record.vertices[vertex], color);
    return true;
}
} // namespace TextRenderingPrivate
