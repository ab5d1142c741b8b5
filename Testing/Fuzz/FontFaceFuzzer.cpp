// A font face from bytes: the input is a font's embedded data (a face or a collection of them),
// made into a dynamic font as a stored font with its data is, and one line of mixed hanzi and
// Latin is laid out in it, rasterising what the faces hold (characters they lack come from the
// platform's families); the font and its texture are destroyed again.
#include <string>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/TextRendering/TextLayout.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextRenderingPrivate;
    EnsureFuzzEnvironment();
    // The glyph texture may grow as far as on a device (the recording device's caps keep 256).
    GetGraphicsCaps().maxTextureSize = 4096;
    auto* font = CreateObject<Font>(kMemFont);
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontSize = 16;
    // A stored font names its families; the data's first face's family goes before them.
    font->m_FontNames = {"Arial"};
    font->m_FontData.assign(data, data + size);
    Texture2D* texture = CreateObject<Texture2D>(kMemFont);
    texture->Reset();
    font->m_Texture = PPtr<Texture>(texture);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);

    TextGenerationRequest request;
    request.fontSize = 16;
    request.extents = Vector2f(400.0f, 100.0f);
    NativeTextGenerator record;
    PopulateTextGenerator(record, u"Kolvi 欢迎光临 Hall 0123 ÄÖ", font, request);

    Object::DestroySingle(font);
    Object::DestroySingle(texture);
    return 0;
}
