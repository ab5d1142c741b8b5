// Rich-text tags and layout on arbitrary UTF-8: the first byte picks the request's options (best
// fit, both overflows, glyph-bound alignment, the anchor), the second its width, the third its
// size; the rest is the text (bytes that are not UTF-8 stand for themselves as code units). The
// tags are parsed, and the text laid out in a dynamic font of the platform's (a static font would
// refuse the tags' sizes and styles), rich text on: what lays out must fit its vertex buffer.
#include <cstdlib>
#include <string>

#include "Runtime/Core/Utilities/UnicodeConversion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/TextRendering/TextLayout.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Testing/Fuzz/FuzzEnvironment.h"
#include "Testing/TimeManagerStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextRenderingPrivate;
    EnsureFuzzEnvironment();
    if (size < 3)
        return 0;
    static Font& font = texttest::MakeDynamicFont("DejaVu Sans", 16);
    // Each input is one frame of the player's: a repack of the font's texture keeps the glyphs of
    // the frame, as on a device, not every glyph the process has laid out (which makes a full
    // texture's repack take the whole run's glyphs, seconds an input).
    static TimeManagerStandIn frames;
    ++frames.frameCount;
    // The glyph texture may grow as far as on a device (the recording device's caps keep 256).
    GetGraphicsCaps().maxTextureSize = 4096;
    const char* text = reinterpret_cast<const char*>(data + 3);
    const size_t length = size - 3;
    std::u16string units(length, u'\0');
    size_t unitCount = 0;
    if (ConvertUTF8toUTF16(text, length, units.data(), unitCount))
        units.resize(unitCount);
    else
        for (size_t i = 0; i < length; ++i)
            units[i] = char16_t(uint8_t(text[i]));

    (void)ParseRichTextTags(units.data(), int32_t(units.size()));

    TextGenerationRequest request;
    request.richText = true;
    request.bestFit = (data[0] & 1) != 0;
    request.horizontalOverflow = (data[0] >> 1) & 1;
    request.verticalOverflow = (data[0] >> 2) & 1;
    request.alignToGlyphBounds = (data[0] & 8) != 0;
    request.anchor = (data[0] >> 4) % 9;
    request.extents = Vector2f(1.0f + float(data[1]) * 4.0f, 1000.0f);
    request.fontSize = data[2] % 64;
    request.bestFitMinSize = 1;
    request.bestFitMaxSize = 1 + data[2] % 40;
    NativeTextGenerator record;
    PopulateTextGenerator(record, units, &font, request);
    if (record.valid && size_t(record.vertexCount) > record.vertices.size())
        std::abort();
    return 0;
}
