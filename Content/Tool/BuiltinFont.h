#pragma once
// The built-in default font "Arial.ttf" of the built-in resources: a dynamic font over the device's
// "Arial" family (no font data of its own, size 16), its material over the built-in text shader
// and its alpha-8 glyph texture, all three at the built-in resource list's identifiers of one
// file. Writing it needs the text, shader and texture classes.
#include <string>

struct PlayerDataDescription;
class Texture2D;
namespace TextRenderingPrivate
{
class Font;
}

void AddBuiltinDefaultFont(PlayerDataDescription& description);
// What a widget bundle's built-in resources draw with: the built-in shader set, the spot cookie
// and the default font, written inside the object model environment the caller set up; "" on
// success, else why the shaders could not be written.
std::string AddBuiltinWidgetResources(PlayerDataDescription& description);

// What the default font's objects are made as: the dynamic font over "Arial" and its glyph texture.
void ConfigureDefaultFont(TextRenderingPrivate::Font& font);
void ConfigureDefaultFontTexture(Texture2D& glyphs);
