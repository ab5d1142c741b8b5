/*
 * Lays out a text once and keeps the result until it falls out of use. A lookup turns the request
 * into a key, scans a shared list for an equal entry and stamps it with the current frame; on a
 * miss it runs the layout, builds a mesh from the vertices and appends a new entry. The offset and
 * caret functions only read a finished entry. An entry and its mesh are deleted together, by a
 * full clear or by a collection that finds it idle, so a pointer from a lookup must not be kept
 * past those calls.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/UnicodeConversion.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextLayout.h"

namespace TextRenderingPrivate
{
namespace
{
// An entry last used in frame 10 survives a collection in frame 15 (difference 5) and goes in
// frame 16.
constexpr int32_t kFramesKept = 5;
constexpr uint32_t kTextMeshHideFlags = 61;
// A request with this anchor skips the comparison of anchor and alignment; an entry created for it
// stores anchor 0.
constexpr int32_t kAnyAnchor = 9;

// Lookups hand out the address of an entry, so the vector holds pointers: growing or closing a gap
// moves the pointers, not the entries.
std::vector<std::unique_ptr<TextMeshGenerator>>& Entries()
{
    static std::vector<std::unique_ptr<TextMeshGenerator>> entries;
    return entries;
}

// Leaves a null slot in the list, which a lookup would dereference, so the caller must remove it
// straight away.
void DeleteEntry(std::unique_ptr<TextMeshGenerator>& entry)
{
    if (Mesh* mesh = entry->mesh.Dereference())
        Object::DestroySingle(mesh);
    entry.reset();
}

bool SameColor(const ColorRGBA32& a, const ColorRGBA32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void BuildTextMesh(TextMeshGenerator& entry, const TextLayoutState& state, const std::vector<UIVertex>& vertices,
                   int32_t length)
{
    Mesh* mesh = entry.mesh.Dereference();
    if (mesh)
        mesh->Clear(false);
    else
    {
        mesh = CreateObject<Mesh>(kMemFont);
        if (!mesh)
            return;
        mesh->SetHideFlags(kTextMeshHideFlags);
        entry.mesh = PPtr<Mesh>(mesh);
    }
    // Four vertices per text unit plus four: "ab" gives 12. The cap is a multiple of four, so no
    // quad is cut, and the highest index, 65531, still fits 16 bits.
    const uint32_t count = uint32_t(std::min<int64_t>(int64_t(length) * 4 + 4, 65532));
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<float> uvs(size_t(count) * 2);
    for (uint32_t i = 0; i < count && i < vertices.size(); ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = GetUIVertexColor(vertices[i]);
        uvs[size_t(i) * 2] = vertices[i].uv0.x;
        uvs[size_t(i) * 2 + 1] = vertices[i].uv0.y;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUVs(0, uvs.data(), 2, count);
    // Submesh numbers equal material numbers, so a material without indices keeps its place as an
    // empty submesh.
    mesh->SetSubMeshCount(uint32_t(state.GetMaterialCount()), false);
    for (int32_t material = 0; material < state.GetMaterialCount(); ++material)
    {
        const std::vector<uint16_t>& indices = state.GetIndices(material);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), uint32_t(material), kPrimitiveTriangles,
                             Mesh::kIndices16Bit | Mesh::kIndicesKeepBounds);
    }
    // The index upload is told to keep the bounds, so they are set here from the layout rectangle:
    // 20 by 10 at the origin gives centre (10, 5) and extent (10, 5).
    const Rectf& r = entry.rect;
    AABB bounds;
    bounds.m_Center = Vector3f{r.x + r.width / 2, r.y + r.height / 2, 0};
    bounds.m_Extent = Vector3f{r.width / 2, r.height / 2, 0};
    mesh->SetBounds(bounds);
}

// The anchor is not part of the layout settings; it takes effect later, in GetTextOffset.
void GenerateTextMesh(TextMeshGenerator& entry, Font& font)
{
    // Keeps length * 4 + 4 within int32_t: 536870907 * 4 + 4 = 2147483632.
    const int32_t length = int32_t(std::min<size_t>(entry.text.size(), size_t(INT32_MAX / 4 - 4)));
    std::vector<UIVertex> vertices(size_t(length) * 4 + 4, UIVertex{});
    TextLayoutSettings settings;
    settings.font = &font;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    settings.fontStyle = uint32_t(entry.fontStyle);
    settings.widthLimit = entry.widthLimit;
    settings.heightLimit = FLT_MAX;
    settings.richText = entry.richText;
    settings.lineSpacing = entry.lineSpacing;
    settings.pixelScale = entry.pixelScale;
    // Casting NaN, infinity or an out-of-range float to an integer is undefined, hence the test
    // and the clamp before the cast.
    settings.tabSize = std::isfinite(entry.tabSize) ? int32_t(std::clamp(entry.tabSize, -1.0e6f, 1.0e6f)) : 0;
    settings.alignment = entry.alignment;
    settings.pixelCorrect = entry.pixelCorrect;
    TextLayoutState state(settings, entry.text.data(), length, vertices);
    if (state.PrepareLayout())
        state.LayoutText();
    // Read even when PrepareLayout returns false: the entry is cached all the same, and an equal
    // request does not try the layout again while it lives.
    entry.rect = state.GetLayoutRect();
    entry.lineHeight = state.LineHeightForSize(entry.fontSize);
    BuildTextMesh(entry, state, vertices, length);
    entry.cursorPositions = state.GetCursorPositions();
}
} // namespace

std::u16string TextUnitsOfUTF8(std::string_view text)
{
    // No UTF-8 sequence gives more units than it has bytes.
    std::u16string units(text.size(), u'\0');
    size_t count = 0;
    // A failed conversion drops the whole text instead of keeping the part converted so far.
    if (!ConvertUTF8toUTF16(text.data(), text.size(), units.data(), count))
        count = 0;
    units.resize(count);
    return units;
}

TextMeshGenerator* GetTextMeshGenerator(const TextMeshRequest& request)
{
    Font* font = request.font ? request.font : GetBuiltinFont();
    if (!font)
        return nullptr;
    int32_t alignment = request.alignment;
    int32_t anchor = request.anchor;
    // Alignment 3 follows the anchor's column: anchor 5 gives 5 % 3 = 2, right. Resolved before
    // the search, so it shares an entry with an explicit 2.
    if (alignment == 3 && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;
    const bool dynamic = font->IsDynamic();
    // For a static font size and style are 0 in the key, so requests for 12 and 20 share one
    // entry.
    const int32_t keySize = dynamic ? std::min(request.fontSize, kMaxFontSize) : 0;
    const int32_t keyStyle = dynamic ? request.fontStyle : 0;
    // Null text or a negative length counts as empty. The view borrows the caller's characters; a
    // new entry copies them.
    const std::u16string_view text(request.text ? request.text : u"", request.text ? size_t(std::max(request.length, 0)) : 0);
    const int32_t frame = GetTimeClocks().GetFrameCount();
    for (const std::unique_ptr<TextMeshGenerator>& entry : Entries())
    {
        if (entry->fontInstanceID == font->GetInstanceID() &&
            (anchor == kAnyAnchor || (entry->anchor == anchor && entry->alignment == alignment)) &&
            entry->widthLimit == request.widthLimit && entry->lineSpacing == request.lineSpacing &&
            entry->tabSize == request.tabSize && std::u16string_view(entry->text) == text && entry->fontSize == keySize &&
            entry->pixelScale == request.pixelScale && entry->fontStyle == keyStyle &&
            entry->richText == request.richText && entry->pixelCorrect == request.pixelCorrect &&
            SameColor(entry->color, request.color))
        {
            entry->lastUsedFrame = frame;
            return entry.get();
        }
    }
    // Reached only on a miss, so looking up a cached text does not repeat the warning.
    if (!dynamic && (request.fontSize != 0 || request.fontStyle != 0))
        KV_LOG_WARNING("Font size and style overrides are only supported for dynamic fonts.");
    auto entry = std::make_unique<TextMeshGenerator>();
    entry->fontInstanceID = font->GetInstanceID();
    entry->anchor = anchor == kAnyAnchor ? 0 : anchor;
    entry->alignment = alignment;
    entry->pixelCorrect = request.pixelCorrect;
    entry->widthLimit = request.widthLimit;
    entry->lineSpacing = request.lineSpacing;
    entry->tabSize = request.tabSize;
    entry->richText = request.richText;
    entry->fontSize = keySize;
    entry->pixelScale = request.pixelScale;
    entry->fontStyle = keyStyle;
    entry->color = request.color;
    entry->text.assign(text);
    GenerateTextMesh(*entry, *font);
    entry->lastUsedFrame = frame;
    Entries().push_back(std::move(entry));
    return Entries().back().get();
}

// Anchors 0 to 8 run row by row, three to a row. The block's height is subtracted for the lower
// rows, its width plays no part: in a 200 by 100 rectangle at the origin, a block 20 high with
// anchor 7 (column 1, row 2) goes to (100, 80).
Vector2f GetTextOffset(const TextMeshGenerator& entry, const Rectf& rect)
{
    if (entry.anchor < 0 || entry.anchor > 8)
        return Vector2f{0, 0};
    const float blockHeight = entry.rect.height;
    const float columns[3] = {rect.x, rect.x + rect.width / 2, rect.x + rect.width};
    const float rows[3] = {rect.y, (rect.y + (rect.y + rect.height) - blockHeight) / 2, rect.y + rect.height - blockHeight};
    Vector2f offset{columns[entry.anchor % 3], rows[entry.anchor / 3]};
    if (entry.pixelCorrect)
    {
        offset.x = std::floor(offset.x + 0.5f);
        offset.y = std::floor(offset.y + 0.5f);
    }
    return offset;
}

// The negative width and doubled height make the anchor formula yield 0, -w/2 or -w across and 0,
// h/2 or h down. A block of 40 by 20 with anchor 4 gives (-20, 10); adding centred lines brings x
// back to 0.
Vector2f GetBlockOrigin(const TextMeshGenerator& entry, bool withLineAlignment)
{
    constexpr int32_t kCenterAlignment = 1;
    constexpr int32_t kRightAlignment = 2;
    const float w = entry.rect.width, h = entry.rect.height;
    Vector2f origin = GetTextOffset(entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
    if (!withLineAlignment)
        return origin;
    if (entry.alignment == kCenterAlignment)
        origin.x += entry.pixelCorrect ? std::floor(w / 2.0f + 0.5f) : w / 2.0f;
    else if (entry.alignment == kRightAlignment)
        origin.x += w;
    return origin;
}

Vector2f GetCursorPosition(const TextMeshGenerator& entry, const Rectf& rect, int32_t index)
{
    int32_t at = index < 0 ? 0 : std::min(index, int32_t(entry.text.size()));
    // Applies from index 16383 on (16383 * 4 + 4 = 65536); the clamp to the stored carets follows
    // below.
    if (int64_t(at) * 4 + 4 > 65535)
        at = kMaxLayoutCharacters;
    if (entry.cursorPositions.empty())
        return GetTextOffset(entry, rect);
    at = std::min(at, int32_t(entry.cursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(entry, rect);
    return Vector2f{entry.cursorPositions[size_t(at)].x + offset.x, entry.cursorPositions[size_t(at)].y + offset.y};
}

// A binary search that relies on the carets being ordered by line and, within a line, by x. The
// height picks the line first; only then do the midpoints to the neighbours decide.
int32_t GetCursorIndexAtPosition(const TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point)
{
    const Vector2f offset = GetTextOffset(entry, rect);
    const Vector2f local{point.x - offset.x, point.y - offset.y};
    const float lineHeight = entry.pixelCorrect ? std::floor(entry.lineHeight + 0.5f) : entry.lineHeight;
    const std::vector<Vector2f>& carets = entry.cursorPositions;
    const int32_t count = int32_t(carets.size());
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) / 2;
        const Vector2f caret = carets[size_t(mid)];
        if (caret.y <= local.y - lineHeight)
            lo = mid + 1;
        else if (caret.y > local.y)
            hi = mid - 1;
        else
        {
            const Vector2f& next = carets[size_t(std::min(mid + 1, count - 1))];
            const Vector2f& previous = carets[size_t(std::max(mid - 1, 0))];
            // Between carets at 10 and 20 the border is 15. At a line's end the neighbour lies on
            // another line and 10000 replaces its x, so a caret at 30 accepts points up to 5015.
            const float right = (caret.x + (next.y == caret.y ? next.x : 10000.0f)) / 2;
            const float left = (caret.x + (previous.y == caret.y ? previous.x : -10000.0f)) / 2;
            if (local.x > right)
                lo = mid + 1;
            else if (local.x < left)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // A point past the last caret ends here with the last index. One before the first caret, or an
    // empty list, leaves hi at -1 and gives 0.
    return std::max(hi, 0);
}

void ClearTextMeshGenerators()
{
    for (std::unique_ptr<TextMeshGenerator>& entry : Entries())
        DeleteEntry(entry);
    Entries().clear();
}

void CollectUnusedTextMeshGenerators()
{
    auto& entries = Entries();
    const int32_t frame = GetTimeClocks().GetFrameCount();
    // Runs backwards, so an erase shifts only slots that were already checked.
    for (size_t i = entries.size(); i-- > 0;)
    {
        if (frame - entries[i]->lastUsedFrame > kFramesKept)
        {
            DeleteEntry(entries[i]);
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    }
}

size_t CountTextMeshGeneratorsForTests()
{
    return Entries().size();
}
} // namespace TextRenderingPrivate
