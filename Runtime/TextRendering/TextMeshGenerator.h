#pragma once
// The cache of laid-out texts outside the canvas UI: one entry per distinct text, font and
// settings, holding the layout as a hidden mesh, its rectangle and its caret positions. An entry
// lives while it is looked up at least every 5 frames. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

class Mesh;

namespace TextRenderingPrivate
{
class Font;

struct TextMeshGenerator
{
    PPtr<Mesh> mesh;
    int32_t fontInstanceID = 0;
    Rectf rect;
    int32_t anchor = 0;
    bool pixelCorrect = false;
    float widthLimit = 0;
    int32_t alignment = 0;
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    int32_t fontSize = 0;
    float pixelScale = 1;
    int32_t fontStyle = 0;
    ColorRGBA32 color;
    std::u16string text;
    std::vector<Vector2f> cursorPositions;
    int32_t lastUsedFrame = 0;
    // The base line height the entry was laid out with, for the caret queries.
    float lineHeight = 0;
};

struct TextMeshRequest
{
    const char16_t* text = nullptr;
    int32_t length = 0;
    Font* font = nullptr;
    int32_t anchor = 0;
    int32_t alignment = 0;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color;
    int32_t fontSize = 0;
    float widthLimit = 0;
    float tabSize = 4;
    float lineSpacing = 1;
    float pixelScale = 1;
    int32_t fontStyle = 0;
};

// The UTF-16 units of a stored UTF-8 text; empty for ill-formed input.
std::u16string TextUnitsOfUTF8(std::string_view text);
// Null when no font is given and the built-in font is missing.
TextMeshGenerator* GetTextMeshGenerator(const TextMeshRequest& request);
Vector2f GetTextOffset(const TextMeshGenerator& entry, const Rectf& rect);
// Where a screen text or text mesh puts the block's origin relative to its own position: the
// anchor's offset in (0, 0, -width, 2 x height), moved by half the width for centred lines and by
// the width for right-aligned ones when asked (half rounded when the entry is pixel correct).
Vector2f GetBlockOrigin(const TextMeshGenerator& entry, bool withLineAlignment);
Vector2f GetCursorPosition(const TextMeshGenerator& entry, const Rectf& rect, int32_t index);
int32_t GetCursorIndexAtPosition(const TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point);
void ClearTextMeshGenerators();
// Deletes the entries unused for more than 5 frames.
void CollectUnusedTextMeshGenerators();
size_t CountTextMeshGeneratorsForTests();
} // namespace TextRenderingPrivate
