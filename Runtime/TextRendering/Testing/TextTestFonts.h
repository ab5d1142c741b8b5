#pragma once
// Fonts the text tests and benchmarks make in an object model that has the texture and font
// classes: a dynamic one over an installed family, and a static grid font whose every glyph is
// 10 wide.
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace texttest
{
inline TextRenderingPrivate::Font& MakeDynamicFont(const char* family, int32_t size)
{
    auto* font = CreateObject<TextRenderingPrivate::Font>(kMemFont);
    font->Reset();
    font->SetName(family);
    font->m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    font->m_FontSize = size;
    font->m_FontNames = {family};
    Texture2D* texture = CreateObject<Texture2D>(kMemFont);
    texture->Reset();
    font->m_Texture = PPtr<Texture>(texture);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *font;
}

// Codes 0-127, each 10 wide, its quad (0, 0, 10, -10) and its uv (code / 128, 0, 1 / 128, 1);
// size 10, line spacing 10, ascent 8.
inline TextRenderingPrivate::Font& MakeGridFont()
{
    auto* font = CreateObject<TextRenderingPrivate::Font>(kMemFont);
    font->Reset();
    font->m_FontSize = 10;
    font->m_LineSpacing = 10;
    font->m_Ascent = 8;
    for (uint32_t code = 0; code < 128; ++code)
    {
        TextRenderingPrivate::CharacterInfo glyph;
        glyph.index = code;
        glyph.uv = Rectf(float(code) / 128.0f, 0, 1.0f / 128.0f, 1);
        glyph.vert = Rectf(0, 0, 10, -10);
        glyph.advance = 10;
        font->m_CharacterRects.push_back(glyph);
    }
    font->RebuildCharacterCache();
    return *font;
}
} // namespace texttest
