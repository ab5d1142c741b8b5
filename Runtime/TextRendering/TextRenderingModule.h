#pragma once
// The text rendering module: the engine's text rendering interface (the cached layouts, their
// caret queries and the measuring of characters against a width), and the module's start and
// end, which install it and hook the per-frame ageing of the cached layouts.
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    virtual TextRenderingPrivate::TextMeshGenerator* GetTextMeshGenerator(
        const TextRenderingPrivate::TextMeshRequest& request) = 0;
    virtual Vector2f GetCursorPosition(const TextRenderingPrivate::TextMeshGenerator& entry, const Rectf& rect,
                                       int32_t index) = 0;
    virtual int32_t GetCursorIndexAtPosition(const TextRenderingPrivate::TextMeshGenerator& entry, const Rectf& rect,
                                             const Vector2f& point) = 0;
    virtual void ClearTextMeshGenerators() = 0;
    virtual int32_t GetCharacterIndexAtWidth(TextRenderingPrivate::Font* font, const char16_t* characters,
                                             int32_t count, int32_t size, uint32_t style, float width) = 0;
};
} // namespace TextRendering

void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
