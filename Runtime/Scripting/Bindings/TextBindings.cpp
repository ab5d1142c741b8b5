// The engine side of KolviEngine.Font, KolviEngine.TextGenerator, KolviEngine.GUIText and
// KolviEngine.TextMesh. A generator's engine record
// lives from Init to Dispose_cpp in the script object's first field; its results are copied into
// script lists of the module's record classes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextLayout.h"

namespace {

using TextRenderingPrivate::Font;
using TextRenderingPrivate::NativeTextGenerator;

// Each KolviEngine.Font call below reaches its engine font through here, so a null script font
// raises a NullReferenceException before any argument is looked at.
Font& RequireFont(KolviEngine::Font* self)
{
    return RequireEngineObject<Font>(self);
}

// A null generator and a disposed one end the same way: neither yields a record, and the call
// raises with the message "GetRef". The returned reference holds only until Init or Dispose_cpp
// deletes the record, so it must not be kept across anything that may run scripts.
NativeTextGenerator& RequireGenerator(KolviEngine::TextGenerator* self)
{
    NativeTextGenerator* record = BlockOfHandle<NativeTextGenerator>(self);
    if (!record)
        RaiseNullReferenceException("%s", "GetRef");
    return *record;
}

// The script classes the text module hands records and calls to, found by name on first use.
const sr::ClassInfo* FindTextModuleClass(const char* name)
{
    return scripting::FindScriptingClass(KolviEngine::kEngineAssembly, "KolviEngine", name);
}

// The record classes of the result lists, kept once found; forgotten whenever the script classes
// are built again, so a reload looks them up afresh.
struct ResultRecordClass
{
    const char* name;
    // Null means not found yet. A lookup that fails leaves it null, so the next copy tries again.
    const sr::ClassInfo* found = nullptr;
};
ResultRecordClass g_VertexClass{"UIVertex"};
ResultRecordClass g_CharacterClass{"UICharInfo"};
ResultRecordClass g_LineClass{"UILineInfo"};

// Registered for both scripting cache callbacks. It has to clear each kept class, because a
// pointer kept over a rebuild would describe a class of the earlier build.
void ForgetResultRecordClasses()
{
    g_VertexClass.found = g_CharacterClass.found = g_LineClass.found = nullptr;
}

// Gives null when the script class does not exist; CopyIntoList then leaves the list alone.
const sr::ClassInfo* RecordClassOf(ResultRecordClass& recordClass)
{
    // The static's initialiser runs once, on the first call, and the comma expression only gives
    // it a value. It stands before the lookup so that no class is ever kept without the callback
    // that forgets it.
    static const bool forgottenOnRebuild =
        (RegisterScriptingCacheCallbacks(&ForgetResultRecordClasses, &ForgetResultRecordClasses), true);
    (void)forgottenOnRebuild;
    if (!recordClass.found)
        recordClass.found = FindTextModuleClass(recordClass.name);
    return recordClass.found;
}

// The list's item array is replaced only when it is too short; the count is set and the
// version goes up by one.
template <class Record, class Source, class Convert>
void CopyIntoList(sr::Object* list, ResultRecordClass& recordClassEntry, const std::vector<Source>& results,
                  Convert convert)
{
    // Looked up before the list is touched: without the class the items, count and version all
    // stay as they were.
    const sr::ClassInfo* recordClass = RecordClassOf(recordClassEntry);
    if (!recordClass)
        return;
    const uintptr_t count = results.size();
    // With 12 results, a list whose array holds 4 gets a new array of 12, while one whose array
    // holds 16 keeps it and only its first 12 entries are written. A list without an array gets
    // one even for zero results.
    sr::ArrayBase* items = ScriptListItems(list);
    if (!items || items->Length() < count)
    {
        // The old items are not carried over, since each entry below the count is overwritten
        // further down. The array is made from the script class but written as Record, so the
        // template argument and the class named in the entry must describe the same layout.
        items = sr::Autorelease(sr::NewArray(*recordClass, count));
        constexpr size_t kItemsOffset = 16;
        // The items field is written by its byte offset, and through StoreRef because it is a
        // reference held by a script object. The three offsets in this function, 16, 24 and 28,
        // must follow the script list's field layout: an eight-byte reference, then two four-byte
        // integers.
        sr::StoreRef(reinterpret_cast<sr::ArrayBase**>(reinterpret_cast<char*>(list) + kItemsOffset), items);
    }
    auto* records = static_cast<Record*>(items->Data());
    for (uintptr_t i = 0; i < count; ++i)
        records[i] = convert(results[i]);
    constexpr size_t kSizeOffset = 24;
    constexpr size_t kVersionOffset = 28;
    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + kSizeOffset) = int32_t(count);
    // Also goes up when there were no results, since the count has been written all the same.
    ++*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + kVersionOffset);
}

// The three result getters call this before RequireGenerator, so a null list is reported as such
// even when the generator is null or disposed too.
sr::Object* RequireResultList(sr::Object* list)
{
    if (!list)
        RaiseManagedException("System", "ArgumentNullException", "%s", "The results list cannot be null");
    return list;
}

KolviEngine::Vector2 ToScriptVector2(const Vector2f& v)
{
    return KolviEngine::Vector2{v.x, v.y};
}

ColorRGBA32 ToVertexColor(const KolviEngine::Color& color)
{
    return ToColor32(ColorRGBAf(color.r, color.g, color.b, color.a)); // a NaN channel reads as 0
}

// Scripts hear of a rebuilt font texture through the font class's static callback.
void InvokeFontTextureRebuilt(Font& font)
{
    // Looked up on each rebuild instead of being kept, so this path has nothing to forget when the
    // script classes are built again.
    const sr::ClassInfo* fontClass = FindTextModuleClass("Font");
    const sr::MethodInfo* method =
        fontClass ? scripting::FindMethod(fontClass, "InvokeTextureRebuilt_Internal", 1, 0) : nullptr;
    KolviEngine::Object* twin = ToScriptObject(&font);
    // A missing class, a missing method or a font without a script object ends the call quietly:
    // there is nobody to tell.
    if (!method || !twin)
        return;
    // One entry for the one parameter the method was looked up with. The instance passed below is
    // null because the method is static.
    void* arguments[] = {twin};
    sr::Object* exception = nullptr;
    scripting::InvokeScriptMethod(method, nullptr, arguments, &exception);
    // A script's exception is logged against the font and goes no further, so it does not unwind
    // into the engine code that rebuilt the texture.
    if (exception)
        LogScriptingException(exception, font.GetInstanceID(), nullptr);
}

// The initialiser is what matters: it installs the callback during static initialisation, with no
// call from elsewhere. The bool itself carries no information.
const bool g_TextureRebuiltInstalled = (Font::SetTextureRebuiltCallback(&InvokeFontTextureRebuilt), true);

} // namespace

// KolviEngine.Font

KolviEngine::Object* ICALL_Font_get_material(KolviEngine::Font* self)
{
    return ToScriptObject(RequireFont(self).GetMaterial());
}

bool ICALL_Font_HasCharacter(KolviEngine::Font* self, char16_t character)
{
    return RequireFont(self).HasCharacter(character);
}

bool ICALL_Font_RequestCharactersInTexture(KolviEngine::Font* self, sr::String* characters, int32_t size,
                                           KolviEngine::FontStyle style)
{
    Font& font = RequireFont(self);
    // A null string becomes an empty request of length 0 instead of raising. The copy belongs to
    // this call, so its data pointer does not depend on the script string.
    const std::u16string text = characters ? std::u16string(characters->View()) : std::u16string();
    return font.RequestCharacters(text.data(), int32_t(text.size()), size, uint32_t(style), {}, 1.0f);
}

// Answers only for a glyph already cached at this size and style. For any other it returns false
// and leaves the caller's info untouched, which is why the check comes before the first write.
bool ICALL_Font_GetCharacterInfo(KolviEngine::Font* self, char16_t character, KolviEngine::CharacterInfo* info,
                                 int32_t size, KolviEngine::FontStyle style)
{
    Font& font = RequireFont(self);
    RequireNonNull(info);
    if (!font.IsCharacterCached(character, size, uint32_t(style)))
        return false;
    Rectf uv, vert;
    bool flipped = false;
    font.GetCharacterRenderInfo(character, size, uint32_t(style), uv, vert, flipped);
    info->characterIndex = int32_t(character);
    info->uv = ToScriptRect(uv);
    info->vert = ToScriptRect(vert);
    // The width is the distance the pen moves on, not the width of the vert rectangle.
    info->width = font.GetCharacterAdvance(character, size, uint32_t(style));
    info->fontSize = size;
    info->fontStyle = style;
    info->flipped = flipped ? 1 : 0;
    return true;
}

bool ICALL_Font_get_dynamic(KolviEngine::Font* self)
{
    return RequireFont(self).IsDynamic();
}

int32_t ICALL_Font_get_fontSize(KolviEngine::Font* self)
{
    return RequireFont(self).m_FontSize;
}

// KolviEngine.TextGenerator

void ICALL_TextGenerator_Dispose_cpp(KolviEngine::TextGenerator* self)
{
    // A null generator or one already disposed has no record, so disposing twice, or disposing
    // null, does nothing.
    NativeTextGenerator* record = BlockOfHandle<NativeTextGenerator>(self);
    if (!record)
        return;
    // The field is cleared before the record is deleted, so the script object never holds a
    // pointer to freed memory.
    self->m_Ptr = sr::IntPtr{};
    delete record;
}

// A record made before is freed first, so a second Init loses nothing.
void ICALL_TextGenerator_Init(KolviEngine::TextGenerator* self)
{
    // Needs its own check, because Dispose_cpp accepts null and the assignment below would then
    // write through it.
    if (!self)
        RaiseNullReferenceException("%s", "GetRef");
    ICALL_TextGenerator_Dispose_cpp(self);
    // The script object's field is the sole owner of this record; the matching delete is in
    // Dispose_cpp.
    self->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(new NativeTextGenerator()));
}

bool ICALL_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    KolviEngine::TextGenerator* self, sr::String* text, KolviEngine::Font* font, KolviEngine::Color* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, KolviEngine::FontStyle style, bool richText, bool bestFit,
    int32_t minSize, int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow, bool useTextBounds,
    KolviEngine::TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool keepOverflowLines,
    bool alignToGlyphBounds)
{
    NativeTextGenerator& record = RequireGenerator(self);
    // Null text is laid out as empty text.
    const std::u16string characters = text ? std::u16string(text->View()) : std::u16string();
    TextRenderingPrivate::TextGenerationRequest request;
    // Without a colour the request keeps its default one.
    if (color)
        request.color = ToVertexColor(*color);
    request.fontSize = fontSize;
    request.scaleFactor = scaleFactor;
    request.lineSpacing = lineSpacing;
    request.fontStyle = uint32_t(style);
    request.richText = richText;
    request.bestFit = bestFit;
    request.bestFitMinSize = minSize;
    request.bestFitMaxSize = maxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.useTextBounds = useTextBounds;
    request.anchor = int32_t(anchor);
    request.extents = Vector2f{extentsX, extentsY};
    request.pivot = Vector2f{pivotX, pivotY};
    request.keepOverflowLines = keepOverflowLines;
    request.alignToGlyphBounds = alignToGlyphBounds;
    // Unlike the Font calls, a null font does not raise here. It is passed on as null, the layout
    // reports failure, and the earlier results stay in the record while the counts read zero.
    TextRenderingPrivate::PopulateTextGenerator(record, characters, EngineObjectOrNull<Font>(font), request);
    // Fetched again instead of read through the earlier reference: a script run in the meantime,
    // as InvokeFontTextureRebuilt can do, may have called Init or Dispose_cpp, and that reference
    // would then point to a deleted record.
    return RequireGenerator(self).valid;
}

// Changes the colours of the last layout without laying out again. False means the vertices were
// left alone, as before any layout or when a colour tag coloured part of the text; the caller then
// has to populate.
bool ICALL_TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(KolviEngine::TextGenerator* self, KolviEngine::Color* color)
{
    NativeTextGenerator& record = RequireGenerator(self);
    RequireNonNull(color);
    return TextRenderingPrivate::RetintTextGenerator(record, ToVertexColor(*color));
}

// The rectangle starts at 0,0 and takes its size straight from the record. It is not tied to the
// valid flag, so a generator never populated gives 0,0,0,0.
void ICALL_TextGenerator_INTERNAL_get_rectExtents(KolviEngine::TextGenerator* self, KolviEngine::Rect* extents)
{
    const NativeTextGenerator& record = RequireGenerator(self);
    RequireNonNull(extents);
    *extents = ToScriptRect(Rectf(0, 0, record.extentsWidth, record.extentsHeight));
}

// The counts depend on the valid flag but the list getters do not. After "ab" is laid out and a
// populate with a null font fails, this gives 0 while GetVerticesInternal still copies the 12 old
// vertices.
int32_t ICALL_TextGenerator_get_vertexCount(KolviEngine::TextGenerator* self)
{
    const NativeTextGenerator& record = RequireGenerator(self);
    return record.valid ? record.vertexCount : 0;
}

int32_t ICALL_TextGenerator_get_characterCount(KolviEngine::TextGenerator* self)
{
    const NativeTextGenerator& record = RequireGenerator(self);
    return record.valid ? int32_t(record.characters.size()) : 0;
}

int32_t ICALL_TextGenerator_get_lineCount(KolviEngine::TextGenerator* self)
{
    const NativeTextGenerator& record = RequireGenerator(self);
    return record.valid ? int32_t(record.lines.size()) : 0;
}

void ICALL_TextGenerator_GetVerticesInternal(KolviEngine::TextGenerator* self, sr::Object* vertices)
{
    RequireResultList(vertices);
    // The generator is checked while the arguments are evaluated, so a missing record raises
    // before the list is changed.
    CopyIntoList<KolviEngine::UIVertex>(vertices, g_VertexClass, RequireGenerator(self).vertices,
                                        [](const ::UIVertex& v) {
                                            KolviEngine::UIVertex out;
                                            out.position = ToScriptVector3(v.position);
                                            out.normal = ToScriptVector3(v.normal);
                                            out.color = KolviEngine::Color32(v.color[0], v.color[1], v.color[2], v.color[3]);
                                            out.uv0 = ToScriptVector2(v.uv0);
                                            out.uv1 = ToScriptVector2(v.uv1);
                                            out.tangent = ToScriptVector4(Vector4f(v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]));
                                            return out;
                                        });
}

void ICALL_TextGenerator_GetCharactersInternal(KolviEngine::TextGenerator* self, sr::Object* characters)
{
    RequireResultList(characters);
    CopyIntoList<KolviEngine::UICharInfo>(characters, g_CharacterClass, RequireGenerator(self).characters,
                                          [](const TextRenderingPrivate::UICharInfo& c) {
                                              KolviEngine::UICharInfo out;
                                              out.cursorPos = ToScriptVector2(c.cursorPos);
                                              out.charWidth = c.charWidth;
                                              return out;
                                          });
}

void ICALL_TextGenerator_GetLinesInternal(KolviEngine::TextGenerator* self, sr::Object* lines)
{
    RequireResultList(lines);
    CopyIntoList<KolviEngine::UILineInfo>(lines, g_LineClass, RequireGenerator(self).lines,
                                          [](const TextRenderingPrivate::UILineInfo& l) {
                                              KolviEngine::UILineInfo out;
                                              out.startCharIdx = l.startCharIdx;
                                              out.height = l.height;
                                              out.topY = l.topY;
                                              return out;
                                          });
}

// Null text clears the component's text. The UTF-16 script string is converted to UTF-8 first, so
// U+00E9 arrives as the two bytes C3 A9.
void ICALL_GUIText_set_text(KolviEngine::GUIText* self, sr::String* text)
{
    RequireEngineObject<TextRenderingPrivate::GUIText>(self).SetText(text ? text->ToUtf8() : std::string());
}

KolviEngine::Object* ICALL_GUIText_get_material(KolviEngine::GUIText* self)
{
    return ToScriptObject(RequireEngineObject<TextRenderingPrivate::GUIText>(self).GetInstantiatedMaterial());
}

sr::String* ICALL_TextMesh_get_text(KolviEngine::TextMesh* self)
{
    return ToScriptString(RequireEngineObject<TextRenderingPrivate::TextMesh>(self).GetText());
}

// Takes null as empty text, like the GUIText setter. The getter converts the component's text back
// into a script string.
void ICALL_TextMesh_set_text(KolviEngine::TextMesh* self, sr::String* text)
{
    RequireEngineObject<TextRenderingPrivate::TextMesh>(self).SetText(text ? text->ToUtf8() : std::string());
}

float ICALL_TextMesh_get_characterSize(KolviEngine::TextMesh* self)
{
    return RequireEngineObject<TextRenderingPrivate::TextMesh>(self).GetCharacterSize();
}

void ICALL_TextMesh_set_characterSize(KolviEngine::TextMesh* self, float size)
{
    RequireEngineObject<TextRenderingPrivate::TextMesh>(self).SetCharacterSize(size);
}
