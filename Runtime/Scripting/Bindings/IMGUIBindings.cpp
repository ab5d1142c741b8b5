// The engine side of KolviEngine.Event, GUIClip, GUISettings, GUIStyle, GUIStyleState and the
// GUI class's engine-run controls over the immediate-mode GUI's per-display states. An event's record is an InputEvent the script object's m_Native holds from
// Init to Cleanup; made current, it is the record every dispatch of its display writes into.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Application/ApplicationState.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace {

// The platform's caret flashes this many times a second.
constexpr float kCursorFlashSpeed = 2.0f;

InputEvent* RecordOf(KolviEngine::Event* event)
{
    return event ? reinterpret_cast<InputEvent*>(intptr_t(event->m_Native)) : nullptr;
}

InputEvent& RequireRecord(KolviEngine::Event* event)
{
    InputEvent* record = RecordOf(event);
    if (!record)
        RaiseNullReferenceException("%s", "GetRef");
    return *record;
}

void RequireDisplay(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        RaiseArgumentException("Display index %d is outside 0 to %d", display, kGUIDisplayCount - 1);
}

// The GUI state an event is filtered through; null without the GUI module (a null dispatcher).
const DisplayGUIState* StateOfRecord(const InputEvent& record, OnGUIDispatcher* dispatcher)
{
    if (!dispatcher || record.displayIndex < 0 || record.displayIndex >= kGUIDisplayCount)
        return nullptr;
    return &dispatcher->GetState(record.displayIndex);
}

DisplayGUIState& RequireCurrentState()
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!dispatcher)
        RaiseInvalidOperationException("%s", "The immediate-mode GUI is not running");
    return dispatcher->GetCurrentState();
}

// The current display's state while a pass runs on it (depth above 0), else null; the dispatcher
// is looked up by the caller and keeps the answer as passes begin and end, for every control of
// every pass asks.
DisplayGUIState* CurrentStateInPass(OnGUIDispatcher* dispatcher)
{
    return dispatcher ? dispatcher->GetCurrentStateInPass() : nullptr;
}

// The event's type as get_type reads it; inlined in every control's first question. A type no
// state filters (a layout, a repaint, a used event) needs no state, so the dispatcher comes from
// `findDispatcher` only for the others: the caller that has looked it up already hands it back,
// get_type (every layout group of every other event asks) looks it up only then.
[[gnu::always_inline]] inline int32_t EventTypeOf(KolviEngine::Event* event, auto findDispatcher)
{
    const InputEvent& record = RequireRecord(event);
    if (IsUnfilteredEventType(int32_t(record.type)))
        return int32_t(record.type);
    const DisplayGUIState* state = StateOfRecord(record, findDispatcher());
    return state ? GetEventType(*state, record) : int32_t(record.type);
}

[[gnu::always_inline]] inline int32_t EventTypeOf(KolviEngine::Event* event, OnGUIDispatcher* dispatcher)
{
    return EventTypeOf(event, [dispatcher] { return dispatcher; });
}

} // namespace

void ICALL_Event_Cleanup(KolviEngine::Event* self)
{
    InputEvent* record = RecordOf(self);
    if (!record)
        return;
    // A display still reading the record goes back to its own event.
    if (OnGUIDispatcher* dispatcher = FindOnGUIDispatcher())
        for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        {
            DisplayGUIState& state = dispatcher->GetState(display);
            if (state.currentEvent == record)
            {
                state.ownedEvent = *record;
                state.currentEvent = &state.ownedEvent;
            }
        }
    self->m_Native = sr::IntPtr{};
    delete record;
}

// A record made before is freed first, so a second Init loses nothing.
void ICALL_Event_Init(KolviEngine::Event* self, int32_t display)
{
    RequireNonNull(self);
    RequireDisplay(display);
    ICALL_Event_Cleanup(self);
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new InputEvent(display)));
}

int32_t ICALL_Event_get_rawType(KolviEngine::Event* self)
{
    return int32_t(RequireRecord(self).type);
}

int32_t ICALL_Event_get_type(KolviEngine::Event* self)
{
    return EventTypeOf(self, &FindOnGUIDispatcher);
}

int32_t ICALL_Event_GetTypeForControl(KolviEngine::Event* self, int32_t controlId)
{
    const InputEvent& record = RequireRecord(self);
    const DisplayGUIState* state = StateOfRecord(record, FindOnGUIDispatcher());
    return state ? GetEventTypeForControl(*state, record, controlId) : int32_t(record.type);
}

void ICALL_Event_Internal_GetMousePosition(KolviEngine::Event* self, KolviEngine::Vector2* position)
{
    const InputEvent& record = RequireRecord(self);
    *position = KolviEngine::Vector2(record.mousePosition[0], record.mousePosition[1]);
}

int32_t ICALL_Event_get_modifiers(KolviEngine::Event* self)
{
    return RequireRecord(self).modifiers;
}

int32_t ICALL_Event_get_keyCode(KolviEngine::Event* self)
{
    return RequireRecord(self).keyCode;
}

char16_t ICALL_Event_get_character(KolviEngine::Event* self)
{
    return char16_t(RequireRecord(self).character);
}

sr::String* ICALL_Event_get_commandName(KolviEngine::Event* self)
{
    const char* name = RequireRecord(self).commandName;
    return sr::Autorelease(name ? sr::String::FromUtf8(name) : sr::String::Empty());
}

void ICALL_Event_Use(KolviEngine::Event* self)
{
    RequireRecord(self).type = kGUIUsed;
}

void ICALL_Event_set_displayIndex(KolviEngine::Event* self, int32_t display)
{
    InputEvent& record = RequireRecord(self);
    RequireDisplay(display);
    record.displayIndex = display;
}

// The record takes over what its display's state holds now, so the running pass keeps its event.
void ICALL_Event_Internal_SetNativeEvent(sr::IntPtr address)
{
    InputEvent* record = reinterpret_cast<InputEvent*>(intptr_t(address));
    if (!record)
        RaiseNullReferenceException("%s", "GetRef");
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!dispatcher || record->displayIndex < 0 || record->displayIndex >= kGUIDisplayCount)
        return;
    DisplayGUIState& state = dispatcher->GetState(record->displayIndex);
    if (state.currentEvent == record)
        return;
    const int32_t display = record->displayIndex;
    *record = *state.currentEvent;
    record->displayIndex = display;
    state.currentEvent = record;
}

bool ICALL_Event_PopEvent(KolviEngine::Event* event)
{
    InputEvent& record = RequireRecord(event);
    return GetGUIEventManager().PopEvent(record);
}

void ICALL_GUIClip_INTERNAL_CALL_Push(KolviEngine::Rect* rect, KolviEngine::Vector2* scrollOffset,
                                      KolviEngine::Vector2* renderOffset, bool resetOffset)
{
    DisplayGUIState& state = RequireCurrentState();
    Vector2f scroll(scrollOffset->x, scrollOffset->y);
    state.clip.Push(*state.currentEvent, Rectf(rect->x, rect->y, rect->width, rect->height), scroll,
                    Vector2f(renderOffset->x, renderOffset->y), resetOffset);
}

void ICALL_GUIClip_Pop()
{
    DisplayGUIState& state = RequireCurrentState();
    state.clip.Pop(*state.currentEvent);
}

float ICALL_GUISettings_Internal_GetCursorFlashSpeed()
{
    return kCursorFlashSpeed;
}

// Styles. A style's record is the engine's GUIStyle that the script object's m_Native holds from
// Init to Cleanup; its state and offset views point into it. Static calls take the record's
// address, as the script side passes m_Native.
namespace {

using StyleStateField = decltype(&::GUIStyle::normal);
constexpr StyleStateField kStyleStates[] = {
    &::GUIStyle::normal,   &::GUIStyle::hover,   &::GUIStyle::active,   &::GUIStyle::focused,
    &::GUIStyle::onNormal, &::GUIStyle::onHover, &::GUIStyle::onActive, &::GUIStyle::onFocused,
};
using StyleOffsetField = decltype(&::GUIStyle::border);
constexpr StyleOffsetField kStyleOffsets[] = {&::GUIStyle::border, &::GUIStyle::margin, &::GUIStyle::padding,
                                              &::GUIStyle::overflow};

::GUIStyle* StyleRecordAt(sr::IntPtr address)
{
    return reinterpret_cast<::GUIStyle*>(intptr_t(address));
}

::GUIStyle& RequireStyleRecord(sr::IntPtr address)
{
    ::GUIStyle* style = StyleRecordAt(address);
    if (!style)
        RaiseNullReferenceException("%s", "GetRef");
    return *style;
}

::GUIStyle& RequireStyle(KolviEngine::GUIStyle* self)
{
    if (!self)
        RaiseNullReferenceException("%s", "GetRef");
    return RequireStyleRecord(self->m_Native);
}

::GUIStyleState& RequireState(KolviEngine::GUIStyleState* self)
{
    ::GUIStyleState* state = self ? reinterpret_cast<::GUIStyleState*>(intptr_t(self->m_Native)) : nullptr;
    if (!state)
        RaiseNullReferenceException("%s", "GetRef");
    return *state;
}

template <class Table>
auto& FieldAt(::GUIStyle& style, const Table& table, int32_t index, const char* what)
{
    if (index < 0 || index >= int32_t(std::size(table)))
        RaiseIndexOutOfRangeException("A style has no %s %d", what, index);
    return style.*table[index];
}

// The content as the engine reads it; the strings stay the script's for the call.
::GUIContent ContentOf(KolviEngine::GUIContent* content)
{
    ::GUIContent engineContent;
    if (!content)
        return engineContent;
    if (content->m_Text)
        engineContent.text = content->m_Text->View();
    if (content->m_Tooltip)
        engineContent.tooltip = content->m_Tooltip->View();
    if (KolviEngine::Object::IsTruthy(content->m_Image.Get()))
        engineContent.image = content->m_Image->GetInstanceID();
    return engineContent;
}

Rectf RectOf(const KolviEngine::Rect& rect)
{
    return Rectf(rect.x, rect.y, rect.width, rect.height);
}

ColorRGBAf ColorOf(const KolviEngine::Color& color)
{
    return ColorRGBAf(color.r, color.g, color.b, color.a);
}

} // namespace

void ICALL_GUIStyle_Cleanup(KolviEngine::GUIStyle* self)
{
    ::GUIStyle* style = self ? StyleRecordAt(self->m_Native) : nullptr;
    if (!style)
        return;
    self->m_Native = sr::IntPtr{};
    delete style;
}

// A record made before is freed first, so a second Init loses nothing.
void ICALL_GUIStyle_Init(KolviEngine::GUIStyle* self)
{
    ICALL_GUIStyle_Cleanup(RequireNonNull(self));
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new ::GUIStyle()));
}

void ICALL_GUIStyle_InitCopy(KolviEngine::GUIStyle* self, KolviEngine::GUIStyle* other)
{
    const ::GUIStyle& source = RequireStyle(other);
    ICALL_GUIStyle_Cleanup(RequireNonNull(self));
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new ::GUIStyle(source)));
}

sr::IntPtr ICALL_GUIStyle_GetStyleStatePtr(KolviEngine::GUIStyle* self, int32_t index)
{
    return sr::IntPtr(reinterpret_cast<intptr_t>(&FieldAt(RequireStyle(self), kStyleStates, index, "state")));
}

void ICALL_GUIStyle_AssignStyleState(KolviEngine::GUIStyle* self, int32_t index, sr::IntPtr state)
{
    ::GUIStyleState& target = FieldAt(RequireStyle(self), kStyleStates, index, "state");
    const ::GUIStyleState* source = reinterpret_cast<const ::GUIStyleState*>(intptr_t(state));
    if (!source)
        RaiseNullReferenceException("%s", "GetRef");
    target.background = source->background;
    target.textColor = source->textColor;
}

sr::IntPtr ICALL_GUIStyle_GetRectOffsetPtr(KolviEngine::GUIStyle* self, int32_t index)
{
    return sr::IntPtr(reinterpret_cast<intptr_t>(&FieldAt(RequireStyle(self), kStyleOffsets, index, "offset")));
}

void ICALL_GUIStyle_AssignRectOffset(KolviEngine::GUIStyle* self, int32_t index, sr::IntPtr offset)
{
    ::RectOffset& target = FieldAt(RequireStyle(self), kStyleOffsets, index, "offset");
    const ::RectOffset* source = reinterpret_cast<const ::RectOffset*>(intptr_t(offset));
    if (!source)
        RaiseNullReferenceException("%s", "GetRef");
    target = *source;
}

KolviEngine::Font* ICALL_GUIStyle_GetFontInternal(KolviEngine::GUIStyle* self)
{
    TextRenderingPrivate::Font* font = RequireStyle(self).font;
    return static_cast<KolviEngine::Font*>(ToScriptObject(font));
}

// Reads only the reference: no twin is made while loading.
KolviEngine::Font* ICALL_GUIStyle_GetFontInternalDuringLoadingThread(KolviEngine::GUIStyle* self)
{
    TextRenderingPrivate::Font* font = RequireStyle(self).font;
    return font ? static_cast<KolviEngine::Font*>(scripting::TwinOf(reinterpret_cast<sr::Object*>(font->GetScriptingObject()))) : nullptr;
}

void ICALL_GUIStyle_SetFontInternal(KolviEngine::GUIStyle* self, KolviEngine::Font* font)
{
    RequireStyle(self).font = PPtr<TextRenderingPrivate::Font>(EngineObjectOrNull<TextRenderingPrivate::Font>(font));
}

void ICALL_GUIStyle_SetDefaultFont(KolviEngine::Font* font)
{
    TextRenderingPrivate::Font* engineFont = EngineObjectOrNull<TextRenderingPrivate::Font>(font);
    SetDefaultGUIFont(engineFont ? engineFont->GetInstanceID() : 0);
}

sr::String* ICALL_GUIStyle_get_name(KolviEngine::GUIStyle* self)
{
    return ToScriptString(RequireStyle(self).name);
}

void ICALL_GUIStyle_set_name(KolviEngine::GUIStyle* self, sr::String* name)
{
    RequireStyle(self).name = name ? name->ToUtf8() : std::string();
}

// The plain properties: each reads or writes one field of the record.
#define KV_STYLE_PROPERTY(Name_, Field_, ScriptType_, EngineType_)                                                \
    ScriptType_ ICALL_GUIStyle_get_##Name_(KolviEngine::GUIStyle* self)                                           \
    {                                                                                                             \
        return ScriptType_(RequireStyle(self).Field_);                                                            \
    }                                                                                                             \
    void ICALL_GUIStyle_set_##Name_(KolviEngine::GUIStyle* self, ScriptType_ value)                               \
    {                                                                                                             \
        RequireStyle(self).Field_ = EngineType_(value);                                                           \
    }
KV_STYLE_PROPERTY(alignment, alignment, KolviEngine::TextAnchor, int32_t)
KV_STYLE_PROPERTY(wordWrap, wordWrap, bool, bool)
KV_STYLE_PROPERTY(richText, richText, bool, bool)
KV_STYLE_PROPERTY(clipping, clipping, KolviEngine::TextClipping, int32_t)
KV_STYLE_PROPERTY(imagePosition, imagePosition, KolviEngine::ImagePosition, int32_t)
KV_STYLE_PROPERTY(fixedWidth, fixedWidth, float, float)
KV_STYLE_PROPERTY(fixedHeight, fixedHeight, float, float)
KV_STYLE_PROPERTY(stretchWidth, stretchWidth, bool, bool)
KV_STYLE_PROPERTY(stretchHeight, stretchHeight, bool, bool)
KV_STYLE_PROPERTY(fontSize, fontSize, int32_t, int32_t)
KV_STYLE_PROPERTY(fontStyle, fontStyle, KolviEngine::FontStyle, int32_t)
#undef KV_STYLE_PROPERTY

namespace {

// The record's block of layout fields (fixedWidth to richText) is the head of the script's copy of
// a style's layout settings, field for field; the copy's last two fields come from outside the
// record. The scale is the current display's, which the caller has at hand (0 outside the GUI
// module).
using LayoutSettings = KolviEngine::GUIStyleLayoutSettings;
static_assert(std::is_standard_layout_v<::GUIStyle> && std::is_standard_layout_v<LayoutSettings>);
#define KV_SAME_PLACE(RecordField_, SettingsField_)                                                               \
    static_assert(offsetof(::GUIStyle, RecordField_) - offsetof(::GUIStyle, fixedWidth) ==                        \
                      offsetof(LayoutSettings, SettingsField_) &&                                                 \
                  sizeof(::GUIStyle::RecordField_) == sizeof(LayoutSettings::SettingsField_));
KV_SAME_PLACE(fixedWidth, fixedWidth)
KV_SAME_PLACE(fixedHeight, fixedHeight)
KV_SAME_PLACE(imagePosition, imagePosition)
KV_SAME_PLACE(margin, margin)
KV_SAME_PLACE(padding, padding)
KV_SAME_PLACE(fontSize, fontSize)
KV_SAME_PLACE(fontStyle, fontStyle)
KV_SAME_PLACE(alignment, alignment)
KV_SAME_PLACE(stretchWidth, stretchWidth)
KV_SAME_PLACE(stretchHeight, stretchHeight)
KV_SAME_PLACE(wordWrap, wordWrap)
KV_SAME_PLACE(richText, richText)
#undef KV_SAME_PLACE
static_assert(offsetof(::RectOffset, m_Left) == 0 && offsetof(::RectOffset, m_Right) == 4 &&
              offsetof(::RectOffset, m_Top) == 8 && offsetof(::RectOffset, m_Bottom) == 12);
constexpr size_t kLayoutBlockSize = offsetof(LayoutSettings, measuringFontID);
static_assert(kLayoutBlockSize == offsetof(::GUIStyle, richText) + sizeof(bool) - offsetof(::GUIStyle, fixedWidth) &&
              kLayoutBlockSize % 4 == 0 && kLayoutBlockSize >= 16);

// Reached through the record's own bytes, since the block spans many fields.
const uint8_t* LayoutBlockOf(const ::GUIStyle& style)
{
    return reinterpret_cast<const uint8_t*>(&style) + offsetof(::GUIStyle, fixedWidth);
}

// 0 stands for the built-in font, which is not loaded for this.
[[gnu::always_inline]] inline int32_t MeasuringFontID(const ::GUIStyle& style)
{
    const TextRenderingPrivate::Font* font = GetOwnOrDefaultFont(style);
    return font ? font->GetInstanceID() : 0;
}

// Inline: each control and group start of a layout event writes them.
[[gnu::always_inline]] inline void WriteLayoutSettings(const ::GUIStyle& style, float pixelsPerPoint,
                                                       LayoutSettings& settings)
{
    std::memcpy(static_cast<void*>(&settings), LayoutBlockOf(style), kLayoutBlockSize);
    settings.measuringFontID = MeasuringFontID(style);
    settings.pixelsPerPoint = pixelsPerPoint;
}

// Sixteen bytes as one vector value (the compilers' generic vectors: plain registers where a target
// has none).
using LayoutBlockSlice = uint64_t __attribute__((vector_size(16)));

LayoutBlockSlice SliceAt(const uint8_t* bytes, size_t offset)
{
    LayoutBlockSlice slice;
    std::memcpy(&slice, bytes + offset, sizeof slice);
    return slice;
}

// The differing bits of the block sixteen bytes at a time, the last slice ending at the block's end
// (it may overlap the one before).
template <size_t... Slice>
[[gnu::always_inline]] inline uint64_t BlockDifference(const uint8_t* a, const uint8_t* b,
                                                       std::index_sequence<Slice...>)
{
    constexpr size_t kLast = kLayoutBlockSize - sizeof(LayoutBlockSlice);
    const LayoutBlockSlice differs = ((SliceAt(a, Slice * sizeof(LayoutBlockSlice)) ^
                                       SliceAt(b, Slice * sizeof(LayoutBlockSlice))) |
                                      ... | (SliceAt(a, kLast) ^ SliceAt(b, kLast)));
    return differs[0] | differs[1];
}

// Bit for bit, as the copy's own equality compares; the block without a branch a field.
bool HasLayoutSettings(const ::GUIStyle& style, float pixelsPerPoint, const LayoutSettings& kept)
{
    const uint64_t differs = BlockDifference(LayoutBlockOf(style), reinterpret_cast<const uint8_t*>(&kept),
                                             std::make_index_sequence<kLayoutBlockSize / sizeof(LayoutBlockSlice)>());
    return differs == 0 && std::bit_cast<uint32_t>(kept.pixelsPerPoint) == std::bit_cast<uint32_t>(pixelsPerPoint) &&
           kept.measuringFontID == MeasuringFontID(style);
}

} // namespace

// The layout asks for these of every entry and group in each layout event: one call, not one each.
void ICALL_GUIStyle_INTERNAL_get_layoutSettings(KolviEngine::GUIStyle* self, KolviEngine::GUIStyleLayoutSettings* out)
{
    const ::GUIStyle& style = RequireStyle(self);
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    WriteLayoutSettings(style, dispatcher ? dispatcher->GetCurrentState().pixelsPerPoint : 0, *RequireNonNull(out));
}

void ICALL_GUIStyle_INTERNAL_get_contentOffset(KolviEngine::GUIStyle* self, KolviEngine::Vector2* offset)
{
    const Vector2f& value = RequireStyle(self).contentOffset;
    *RequireNonNull(offset) = KolviEngine::Vector2(value.x, value.y);
}

void ICALL_GUIStyle_INTERNAL_set_contentOffset(KolviEngine::GUIStyle* self, KolviEngine::Vector2* offset)
{
    RequireStyle(self).contentOffset = Vector2f(RequireNonNull(offset)->x, offset->y);
}

void ICALL_GUIStyle_INTERNAL_get_Internal_clipOffset(KolviEngine::GUIStyle* self, KolviEngine::Vector2* offset)
{
    const Vector2f& value = RequireStyle(self).clipOffset;
    *RequireNonNull(offset) = KolviEngine::Vector2(value.x, value.y);
}

void ICALL_GUIStyle_INTERNAL_set_Internal_clipOffset(KolviEngine::GUIStyle* self, KolviEngine::Vector2* offset)
{
    RequireStyle(self).clipOffset = Vector2f(RequireNonNull(offset)->x, offset->y);
}

float ICALL_GUIStyle_Internal_GetLineHeight(sr::IntPtr style)
{
    return GetLineHeight(RequireStyleRecord(style));
}

void ICALL_GUIStyle_Internal_Draw(KolviEngine::GUIStyle* self, KolviEngine::GUIContent* content,
                                  KolviEngine::Internal_DrawArguments* arguments)
{
    RequireNonNull(self);
    const KolviEngine::Internal_DrawArguments& a = *RequireNonNull(arguments);
    DrawStyle(RequireCurrentState(), RequireStyleRecord(a.target), RectOf(a.position), ContentOf(content),
              a.isHover != 0, a.isActive != 0, a.on != 0, a.hasKeyboardFocus != 0);
}

void ICALL_GUIStyle_INTERNAL_CALL_Internal_Draw2(sr::IntPtr style, KolviEngine::Rect* position,
                                                 KolviEngine::GUIContent* content, int32_t controlId, bool on)
{
    DrawStyleWithControlID(RequireCurrentState(), RequireStyleRecord(style), RectOf(*RequireNonNull(position)),
                           ContentOf(content), controlId, on);
}

// A prefix label draws as any control does: the engine reads the content in place, so it needs no
// second scratch content of its own.
void ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(sr::IntPtr style, KolviEngine::Rect* position,
                                                           KolviEngine::GUIContent* content, int32_t controlId, bool on)
{
    ICALL_GUIStyle_INTERNAL_CALL_Internal_Draw2(style, position, content, controlId, on);
}

void ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(sr::IntPtr style, KolviEngine::Rect* position,
                                                      KolviEngine::GUIContent* content, int32_t index,
                                                      KolviEngine::Color* color)
{
    DrawCursor(RequireCurrentState(), RequireStyleRecord(style), RectOf(*RequireNonNull(position)), ContentOf(content),
               index, ColorOf(*RequireNonNull(color)));
}

void ICALL_GUIStyle_Internal_DrawWithTextSelection(KolviEngine::GUIStyle* self, KolviEngine::GUIContent* content,
                                                   KolviEngine::Internal_DrawWithTextSelectionArguments* arguments)
{
    RequireNonNull(self);
    const KolviEngine::Internal_DrawWithTextSelectionArguments& a = *RequireNonNull(arguments);
    GUIStyleDrawFlags flags;
    flags.isHover = a.isHover != 0;
    flags.isActive = a.isActive != 0;
    flags.on = a.on != 0;
    flags.hasKeyboardFocus = a.hasKeyboardFocus != 0;
    DrawWithTextSelection(RequireCurrentState(), RequireStyleRecord(a.target), RectOf(a.position), ContentOf(content),
                          flags, a.firstPos, a.lastPos, ColorOf(a.cursorColor), ColorOf(a.selectionColor),
                          a.drawSelectionAsComposition != 0);
}

// The current display's last mouse or key press, in seconds of real time: the caret shows at once
// after each.
float ICALL_GUIStyle_Internal_GetCursorFlashOffset()
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    return dispatcher ? dispatcher->GetLastInputTime(dispatcher->GetCurrentDisplay()) : 0.0f;
}

void ICALL_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(sr::IntPtr style, KolviEngine::Rect* position,
                                                                  KolviEngine::GUIContent* content, int32_t index,
                                                                  KolviEngine::Vector2* result)
{
    const Vector2f caret = GetCursorPixelPosition(RequireCurrentState(), RequireStyleRecord(style),
                                                  RectOf(*RequireNonNull(position)), ContentOf(content), index);
    *RequireNonNull(result) = KolviEngine::Vector2(caret.x, caret.y);
}

int32_t ICALL_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(sr::IntPtr style, KolviEngine::Rect* position,
                                                                   KolviEngine::GUIContent* content,
                                                                   KolviEngine::Vector2* point)
{
    const KolviEngine::Vector2& at = *RequireNonNull(point);
    return GetCursorStringIndex(RequireCurrentState(), RequireStyleRecord(style), RectOf(*RequireNonNull(position)),
                                ContentOf(content), Vector2f(at.x, at.y));
}

int32_t ICALL_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(sr::IntPtr style, sr::String* text, float width)
{
    return GetNumCharactersThatFitWithinWidth(RequireStyleRecord(style), text ? text->View() : std::u16string_view(),
                                              width);
}

void ICALL_GUIStyle_Internal_CalcSize(sr::IntPtr style, KolviEngine::GUIContent* content, KolviEngine::Vector2* size)
{
    const Vector2f measured = CalcSize(RequireCurrentState(), RequireStyleRecord(style), ContentOf(content));
    *RequireNonNull(size) = KolviEngine::Vector2(measured.x, measured.y);
}

void ICALL_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(sr::IntPtr style, KolviEngine::GUIContent* content,
                                                                   KolviEngine::Vector2* maximum,
                                                                   KolviEngine::Vector2* size)
{
    const KolviEngine::Vector2& limit = *RequireNonNull(maximum);
    const Vector2f measured = CalcSizeWithConstraints(RequireCurrentState(), RequireStyleRecord(style),
                                                      ContentOf(content), Vector2f(limit.x, limit.y));
    *RequireNonNull(size) = KolviEngine::Vector2(measured.x, measured.y);
}

float ICALL_GUIStyle_Internal_CalcHeight(sr::IntPtr style, KolviEngine::GUIContent* content, float width)
{
    return CalcHeight(RequireCurrentState(), RequireStyleRecord(style), ContentOf(content), width);
}

void ICALL_GUIStyle_Internal_CalcMinMaxWidth(sr::IntPtr style, KolviEngine::GUIContent* content, float* minWidth,
                                             float* maxWidth)
{
    float low = 0, high = 0;
    CalcMinMaxWidth(RequireCurrentState(), RequireStyleRecord(style), ContentOf(content), low, high);
    *RequireNonNull(minWidth) = low;
    *RequireNonNull(maxWidth) = high;
}

void ICALL_GUIStyleState_Cleanup(KolviEngine::GUIStyleState* self)
{
    ::GUIStyleState* state = self ? reinterpret_cast<::GUIStyleState*>(intptr_t(self->m_Native)) : nullptr;
    if (!state)
        return;
    self->m_Native = sr::IntPtr{};
    delete state;
}

void ICALL_GUIStyleState_Init(KolviEngine::GUIStyleState* self)
{
    ICALL_GUIStyleState_Cleanup(RequireNonNull(self));
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new ::GUIStyleState()));
}

KolviEngine::Texture2D* ICALL_GUIStyleState_GetBackgroundInternal(KolviEngine::GUIStyleState* self)
{
    Texture2D* background = RequireState(self).background;
    return static_cast<KolviEngine::Texture2D*>(ToScriptObject(background));
}

KolviEngine::Texture2D* ICALL_GUIStyleState_GetBackgroundInternalFromDeserialization(KolviEngine::GUIStyleState* self)
{
    Texture2D* background = RequireState(self).background;
    return background ? static_cast<KolviEngine::Texture2D*>(
                            scripting::TwinOf(reinterpret_cast<sr::Object*>(background->GetScriptingObject())))
                      : nullptr;
}

void ICALL_GUIStyleState_INTERNAL_set_textColor(KolviEngine::GUIStyleState* self, KolviEngine::Color* color)
{
    RequireState(self).textColor = ColorOf(*RequireNonNull(color));
}

// The controls the engine runs whole.
void ICALL_GUI_INTERNAL_CALL_DoLabel(KolviEngine::Rect* position, KolviEngine::GUIContent* content, sr::IntPtr style)
{
    DoLabel(RequireCurrentState(), RectOf(*RequireNonNull(position)), ContentOf(content), RequireStyleRecord(style));
}

bool ICALL_GUI_INTERNAL_CALL_DoButton(KolviEngine::Rect* position, KolviEngine::GUIContent* content, sr::IntPtr style)
{
    return DoButton(RequireCurrentState(), RectOf(*RequireNonNull(position)), ContentOf(content),
                    RequireStyleRecord(style));
}

void ICALL_GUI_set_changed(bool changed)
{
    RequireCurrentState().changed = changed ? 1 : 0;
}

bool ICALL_GUI_get_usePageScrollbars()
{
    return true;
}

// There is no editor window to repaint.
void ICALL_GUI_InternalRepaintEditorWindow() {}

// The GUI utility: control identifiers, the hot and keyboard controls and the pass's scale, all
// of the current display's state.
int32_t ICALL_GUIUtility_GetControlID(int32_t hint, KolviEngine::FocusType focus)
{
    return GetControlID(RequireCurrentState(), hint, int32_t(focus));
}

int32_t ICALL_GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, KolviEngine::FocusType focus,
                                                                  KolviEngine::Rect* rect)
{
    const Rectf position = RectOf(*RequireNonNull(rect));
    return GetNextControlID(RequireCurrentState(), hint, int32_t(focus), &position);
}

int32_t ICALL_GUIUtility_Internal_GetHotControl()
{
    return RequireCurrentState().shared->hotControl;
}

void ICALL_GUIUtility_Internal_SetHotControl(int32_t control)
{
    RequireCurrentState().shared->hotControl = control;
}

int32_t ICALL_GUIUtility_get_keyboardControl()
{
    return RequireCurrentState().keyboardControl;
}

void ICALL_GUIUtility_set_mouseUsed(bool used)
{
    RequireCurrentState().mouseUsed = used ? 1 : 0;
}

float ICALL_GUIUtility_Internal_GetPixelsPerPoint()
{
    return RequireCurrentState().pixelsPerPoint;
}

// Outside every pass, and without the GUI module, the depth is 0.
int32_t ICALL_GUIUtility_Internal_GetGUIDepth()
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    return dispatcher ? dispatcher->GetCurrentState().onGUIDepth : 0;
}

// A control's first question: whether it runs in a pass (the depth above) and, when it does, the
// event's type as get_type reads it; one call instead of two for every control of a pass.
bool ICALL_GUIUtility_INTERNAL_CALL_Internal_GetEventTypeInPass(KolviEngine::Event* event, int32_t* type)
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (!CurrentStateInPass(dispatcher))
        return false;
    *RequireNonNull(type) = EventTypeOf(event, dispatcher);
    return true;
}

// A layout control's first question, as the pass check above; in a layout event it also answers
// the style's layout settings, and for a button takes its control id, which is all a button does
// in that event. Settings the caller kept from the last layout event (the entry at this place
// measured under them) are compared here instead: while they stand nothing is written and the
// caller keeps that entry. A layout event's controls make no other engine call. The dispatcher is
// looked up once for the depth, the scale and the id: every control of every pass asks, and the
// query comes as one block so that little is kept aside around that lookup.
int32_t ICALL_GUILayoutUtility_INTERNAL_CALL_Internal_BeginLayoutControl(KolviEngine::Event* event,
                                                                         KolviEngine::GUILayoutControlQuery* query)
{
    using Answer = KolviEngine::GUILayoutControlStart;
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    DisplayGUIState* state = CurrentStateInPass(dispatcher);
    if (!state)
        return int32_t(Answer::OutsidePass);
    KolviEngine::GUILayoutControlQuery& q = *RequireNonNull(query);
    q.type = EventTypeOf(event, dispatcher);
    if (q.type != kGUILayout)
        return int32_t(Answer::InPass);
    const ::GUIStyle& record = RequireStyleRecord(q.style);
    Answer answer = Answer::KeptSettings;
    if (!q.compared || !HasLayoutSettings(record, state->pixelsPerPoint, *q.compared))
    {
        WriteLayoutSettings(record, state->pixelsPerPoint, q.settings);
        answer = Answer::InPass;
    }
    if (q.button)
        GetButtonControlID(*state, nullptr);
    return int32_t(answer);
}

// A layout group's settings: its style's, but for the margin, which is the group's own (a group
// passes its children's margins outward in its place). Asked to reset, the group margin first takes
// the style's, as it does when the group takes a style. One call where the style's settings and the
// group margin's four sides would take five. Given an event, the answer is its type as get_type
// reads it and the settings are written in a layout event only: a group that a layout event keeps
// reads both in one call at its start and again at its end (a script may use the event or change
// the style in between). Without one they are written whatever the event, and the answer is the
// layout type.
int32_t ICALL_GUILayoutUtility_INTERNAL_CALL_Internal_GetGroupLayoutSettings(
    KolviEngine::Event* event, sr::IntPtr style, KolviEngine::RectOffset* margin, bool reset,
    KolviEngine::GUIStyleLayoutSettings* settings)
{
    OnGUIDispatcher* dispatcher = FindOnGUIDispatcher();
    if (event)
    {
        const int32_t type = EventTypeOf(event, dispatcher);
        if (type != kGUILayout)
            return type;
    }
    const ::GUIStyle& record = RequireStyleRecord(style);
    ::RectOffset* own = BlockOfHandle<::RectOffset>(margin);
    if (!own)
        RaiseNullReferenceException("%s", "GetRef");
    KolviEngine::GUIStyleLayoutSettings& out = *RequireNonNull(settings);
    WriteLayoutSettings(record, dispatcher ? dispatcher->GetCurrentState().pixelsPerPoint : 0, out);
    if (reset)
        *own = record.margin;
    out.margin[0] = own->m_Left;
    out.margin[1] = own->m_Right;
    out.margin[2] = own->m_Top;
    out.margin[3] = own->m_Bottom;
    return kGUILayout;
}

// Every skin mode gets the one built-in skin; null when it cannot be loaded or is no GUISkin, so
// the script side may take any skin it answers as a GUISkin.
KolviEngine::ScriptableObject* ICALL_GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    sr::Object* skin = GetDefaultGUISkin();
    return skin && sr::IsSubclassOf(skin->GetClass(), &KolviEngine::GUISkin::Class())
               ? static_cast<KolviEngine::GUISkin*>(skin)
               : nullptr;
}

// The module closes the engine side of a pass itself once the script side's end returns.
void ICALL_GUIUtility_Internal_ExitGUI() {}

// The player declares no windows: every window's rectangle is empty and moving one changes nothing.
void ICALL_GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t, KolviEngine::Rect* rect)
{
    *RequireNonNull(rect) = KolviEngine::Rect();
}

void ICALL_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t, KolviEngine::Rect* rect)
{
    RequireNonNull(rect);
}

// The process's own copy buffer (there is no pasteboard); the same text on every display.
sr::String* ICALL_GUIUtility_get_systemCopyBuffer()
{
    return sr::Autorelease(sr::String::FromUtf8(GetSystemCopyBuffer()));
}

void ICALL_GUIUtility_set_systemCopyBuffer(sr::String* text)
{
    SetSystemCopyBuffer(text ? text->ToUtf8() : std::string());
}
