// KolviEngine.GUIContent with its scratch contents, the clip stack, the skin's text-editing
// settings.
#include <cmath>

#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

KV_REFLECT(GUIContent, "KolviEngine", "GUIContent", kEngineAssembly)
{
    KV_F(m_Text).Private();
    KV_F(m_Image).Private();
    KV_F(m_Tooltip).Private();
}
KV_REFLECT(GUISettings, "KolviEngine", "GUISettings", kEngineAssembly) {}

namespace {

// One shared object for each kind of content, so drawing a control from a plain text or image
// makes no new content. What Temp returns holds only until the next Temp of the same kind.
struct ScratchContents
{
    sr::StaticRef<GUIContent> text;
    sr::StaticRef<GUIContent> image;
    sr::StaticRef<GUIContent> textImage;
    sr::StaticRef<GUIContent> none;
};

ScratchContents* g_Scratch = nullptr;

[[gnu::noinline]] ScratchContents& MakeScratch()
{
    // Script objects it holds outlive static destruction.
    ScratchContents& made = *new ScratchContents;
    made.text = sr::New<GUIContent>();
    made.image = sr::New<GUIContent>();
    made.textImage = sr::New<GUIContent>();
    made.none = sr::New<GUIContent>(sr::String::Empty().Get());
    // The pointer is set last, once all four objects exist, so an exception on the way leaves it
    // null and the next use starts over.
    g_Scratch = &made;
    return made;
}

// Made on first use; a read of a pointer after that, inlined since every control asks.
ScratchContents& Scratch() { return g_Scratch ? *g_Scratch : MakeScratch(); }

} // namespace

GUIContent::GUIContent() : m_Text(sr::String::Empty()), m_Tooltip(sr::String::Empty())
{
}

// The text is stored as given, null included; only the tooltip is sure to start as the empty
// string.
GUIContent::GUIContent(sr::String* text) : m_Text(text), m_Tooltip(sr::String::Empty())
{
}

// The text is read through a Ref, whose arrow raises the script's null reference exception for a
// null source, where the bare pointer would not check.
GUIContent::GUIContent(GUIContent* source)
    : m_Text(sr::Ref<GUIContent>(source)->m_Text), m_Image(source->m_Image), m_Tooltip(source->m_Tooltip)
{
}

GUIContent::~GUIContent() = default;

namespace {

// A scratch content hands out no tooltip: one a script gave it goes. An empty one stays, which
// spares replacing it on every control.
void ClearTooltip(GUIContent& scratch)
{
    // The null check comes first, since Length is asked of the tooltip itself.
    if (!scratch.m_Tooltip || scratch.m_Tooltip->Length() != 0)
        scratch.m_Tooltip = sr::String::Empty();
}

} // namespace

// The caller gets a borrowed pointer, kept alive by the scratch set, while Temp wraps the same
// object in a reference.
GUIContent* TempTextContent(sr::String* text)
{
    GUIContent* scratch = Scratch().text.Get();
    scratch->m_Text = text;
    ClearTooltip(*scratch);
    return scratch;
}

sr::Ref<GUIContent> GUIContent::Temp(sr::String* text)
{
    return sr::Ref<GUIContent>(TempTextContent(text));
}

sr::Ref<GUIContent> GUIContent::Temp(Texture* image)
{
    GUIContent* scratch = Scratch().image.Get();
    scratch->m_Image = image;
    ClearTooltip(*scratch);
    return sr::Ref<GUIContent>(scratch);
}

void GUIContent::ClearStaticCache()
{
    // If nothing has used the scratch contents yet, this makes them first. The shared empty
    // content is left out of the clearing.
    ScratchContents& scratch = Scratch();
    scratch.text->m_Text = nullptr;
    scratch.text->m_Tooltip = sr::String::Empty();
    scratch.image->m_Image = nullptr;
    scratch.image->m_Tooltip = sr::String::Empty();
    scratch.textImage->m_Text = nullptr;
    scratch.textImage->m_Image = nullptr;
}

GUIContent* GUIContent::none()
{
    return Scratch().none.Get();
}

GUIContent* GUIContent::textScratch()
{
    return Scratch().text.Get();
}

GUIContent* GUIContent::imageScratch()
{
    return Scratch().image.Get();
}

GUIContent* GUIContent::textImageScratch()
{
    return Scratch().textImage.Get();
}

void GUIClip::Push(const Rect& rect, const Vector2& scrollOffset, const Vector2& renderOffset, bool resetOffset)
{
    // The engine call takes pointers to non-const values, so it gets local copies and the caller's
    // arguments stay as they are.
    Rect rectCopy = rect;
    Vector2 scrollCopy = scrollOffset;
    Vector2 renderCopy = renderOffset;
    InternalCalls::GUIClip_INTERNAL_CALL_Push(&rectCopy, &scrollCopy, &renderCopy, resetOffset);
}

void GUIClip::Pop()
{
    InternalCalls::GUIClip_Pop();
}

float GUISettings::get_cursorFlashSpeed()
{
    // A comparison with a not-a-number value is false, so testing for >= 0 sends it to the engine
    // along with the negatives. Testing for < 0 instead would return it to the caller.
    if (m_CursorFlashSpeed >= 0)
        return m_CursorFlashSpeed;
    return InternalCalls::GUISettings_Internal_GetCursorFlashSpeed();
}

} // namespace KolviEngine
