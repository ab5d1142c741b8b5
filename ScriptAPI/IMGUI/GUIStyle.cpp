// KolviEngine.GUIStyle, GUIStyleState and RectOffset: handles over the engine's style record. A
// state or offset taken from a style points into the style's record and holds the style, so the
// record outlives every view of it; the public constructors make records of their own.
//
// GUIStyle (ScriptTypes.h; owns the engine's style record from Init/InitCopy to its finaliser; the
// eight state views and four offset views are made on first use, point into the record and hold the
// style, so the record outlives them; assigning a state or offset copies into the style's own view;
// lineHeight rounds half to even; CalcScreenSize adds the padding and rounds up unless a size is
// fixed; the caret draws in repaints only and the selection in every event, both in the skin's
// cursor colour while the flash (the skin's speed, timed from the display's last press) shows it;
// caret positions, indices and characters that fit measure through the engine), GUIStyleState and
// RectOffset (owned records from their constructors, views freed with their style).
#include <cmath>
#include <iterator>
#include <string>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Forwards style, state and offset operations to engine internal calls, which work on a native
// record reached through a stored pointer. A style gets its record in its constructor, and state
// or offset views are then handed out from a per-style cache. Setters for states and offsets copy
// into the style's own record, so views already handed out stay current. Drawing and measuring
// take the record pointer together with copied arguments, and the text-editing draws also read the
// current event and the current skin's settings. A record is released in the finaliser of the
// object that made it, while borrowed views leave it alone.
KV_REFLECT(GUIStyle, "KolviEngine", "GUIStyle", kEngineAssembly)
{
    KV_F(m_Native).Private();
    KV_F(m_Normal).Private();
    KV_F(m_Hover).Private();
    KV_F(m_Active).Private();
    KV_F(m_Focused).Private();
    KV_F(m_OnNormal).Private();
    KV_F(m_OnHover).Private();
    KV_F(m_OnActive).Private();
    KV_F(m_OnFocused).Private();
    KV_F(m_Border).Private();
    KV_F(m_Padding).Private();
    KV_F(m_Margin).Private();
    KV_F(m_Overflow).Private();
    KV_F(m_Font).Private();
    KV_M(InternalOnAfterDeserialize);
}

KV_REFLECT(GUIStyleState, "KolviEngine", "GUIStyleState", kEngineAssembly)
{
    KV_F(m_Native).Private();
    KV_F(m_SourceStyle).Private();
    KV_F(m_Background).Private();
}

KV_REFLECT(RectOffset, "KolviEngine", "RectOffset", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
    KV_F(m_SourceStyle).Private();
}

KV_ENUM(ImagePosition, "KolviEngine", "ImagePosition", kEngineAssembly)
{
    e.Member("ImageLeft", ImagePosition::ImageLeft);
    e.Member("ImageAbove", ImagePosition::ImageAbove);
    e.Member("ImageOnly", ImagePosition::ImageOnly);
    e.Member("TextOnly", ImagePosition::TextOnly);
}

KV_ENUM(TextClipping, "KolviEngine", "TextClipping", kEngineAssembly)
{
    e.Member("Overflow", TextClipping::Overflow);
    e.Member("Clip", TextClipping::Clip);
}

namespace {

// The state and offset caches by the engine's index.
constexpr sr::Ref<GUIStyleState> GUIStyle::*kStateFields[] = {
    &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
    &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused,
};
// The position in this table is the index passed to the engine: border 0, margin 1, padding 2,
// overflow 3. The reflection list above names padding before margin, so don't copy its order here;
// the accessors and the engine calls would then disagree about which offset is meant.
constexpr sr::Ref<RectOffset> GUIStyle::*kOffsetFields[] = {
    &GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow};

} // namespace

// GUIStyleState

GUIStyleState::GUIStyleState()
{
    // The internal call gets the object itself rather than returning a pointer. The object has no
    // source style, and that is what later marks the record as its own to clean up.
    InternalCalls::GUIStyleState_Init(this);
}

// The tag argument picks this constructor, which makes no record: it stores a pointer into the
// style's record. The non-null source style keeps that style alive and tells the finaliser not to
// free the pointer.
GUIStyleState::GUIStyleState(OverStyle, GUIStyle* style, sr::IntPtr state) : m_Native(state), m_SourceStyle(style) {}

GUIStyleState::~GUIStyleState() = default;

void GUIStyleState::Finalize()
{
    FinalizeAfter(
        [this] {
            // A view with a source style points into memory the style's own cleanup releases, so
            // cleaning up here as well would free part of another object's record.
            if (!m_SourceStyle)
                InternalCalls::GUIStyleState_Cleanup(this);
        },
        [this] { sr::Object::Finalize(); });
}

sr::Ref<GUIStyleState> GUIStyleState::FromStyle(GUIStyle* style, sr::IntPtr state)
{
    sr::Ref<GUIStyleState> view = sr::New<GUIStyleState>(OverStyle{}, style, state);
    // The view must exist before this call, because the engine finds the state through the view's
    // pointer. The texture is then held by the view as a script reference.
    view->m_Background = sr::Ref<Texture2D>(InternalCalls::GUIStyleState_GetBackgroundInternal(view.Get()));
    return view;
}

// Same steps as FromStyle, but the background is fetched with the call meant for deserialization.
// InternalOnAfterDeserialize uses this one, GetState the other.
sr::Ref<GUIStyleState> GUIStyleState::FromStyleWhileLoading(GUIStyle* style, sr::IntPtr state)
{
    sr::Ref<GUIStyleState> view = sr::New<GUIStyleState>(OverStyle{}, style, state);
    view->m_Background =
        sr::Ref<Texture2D>(InternalCalls::GUIStyleState_GetBackgroundInternalFromDeserialization(view.Get()));
    return view;
}

void GUIStyleState::set_textColor(const Color& color)
{
    // The internal call takes a non-const pointer, so it gets a local copy and the caller's
    // constant is never exposed to a write.
    Color copy = color;
    InternalCalls::GUIStyleState_INTERNAL_set_textColor(this, &copy);
}

// RectOffset

RectOffset::RectOffset()
{
    InternalCalls::RectOffset_Init(this);
}

// Delegates to the default constructor first, because the four setters write into the record that
// constructor makes.
RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

// Used by GetOffset for a view into a style's record. As with states, the source style both holds
// the owner and marks the pointer as borrowed.
RectOffset::RectOffset(GUIStyle* style, sr::IntPtr offset) : m_Ptr(offset), m_SourceStyle(style) {}

RectOffset::~RectOffset() = default;

void RectOffset::Finalize()
{
    FinalizeAfter(
        [this] {
            // An offset made by a public constructor has no source style and cleans up its record;
            // one taken from a style must not.
            if (!m_SourceStyle)
                InternalCalls::RectOffset_Cleanup(this);
        },
        [this] { sr::Object::Finalize(); });
}

int32_t RectOffset::get_left() { return InternalCalls::RectOffset_get_left(this); }
void RectOffset::set_left(int32_t value) { InternalCalls::RectOffset_set_left(this, value); }
int32_t RectOffset::get_right() { return InternalCalls::RectOffset_get_right(this); }
void RectOffset::set_right(int32_t value) { InternalCalls::RectOffset_set_right(this, value); }
int32_t RectOffset::get_top() { return InternalCalls::RectOffset_get_top(this); }
void RectOffset::set_top(int32_t value) { InternalCalls::RectOffset_set_top(this, value); }
int32_t RectOffset::get_bottom() { return InternalCalls::RectOffset_get_bottom(this); }
void RectOffset::set_bottom(int32_t value) { InternalCalls::RectOffset_set_bottom(this, value); }
// Horizontal and vertical are sums worked out by the engine: left 1 and right 2 give 3, top 3 and
// bottom 4 give 7.
int32_t RectOffset::get_horizontal() { return InternalCalls::RectOffset_get_horizontal(this); }
int32_t RectOffset::get_vertical() { return InternalCalls::RectOffset_get_vertical(this); }

sr::String* RectOffset::ToString()
{
    // For offsets 1, 2, 3 and 4 this gives "RectOffset (l:1 r:2 t:3 b:4)". Note the order left,
    // right, top, bottom, the same as the constructor's.
    const std::string text = "RectOffset (l:" + std::to_string(get_left()) + " r:" + std::to_string(get_right()) +
                             " t:" + std::to_string(get_top()) + " b:" + std::to_string(get_bottom()) + ")";
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// GUIStyle

sr::StaticRef<GUIStyle> GUIStyle::s_None;

GUIStyle::GUIStyle()
{
    InternalCalls::GUIStyle_Init(this);
}

// The engine copies the other style's record into a new one. The cached views are not copied: they
// start empty here and are made again over the new record, so changing a copy's padding leaves the
// original's alone.
GUIStyle::GUIStyle(GUIStyle* other)
{
    InternalCalls::GUIStyle_InitCopy(this, other);
}

GUIStyle::~GUIStyle() = default;

void GUIStyle::Finalize()
{
    // A style owns its record without condition, unlike states and offsets. Views hold their style
    // by reference, so the style can't become garbage while a reachable view still points into
    // this record.
    FinalizeAfter([this] { InternalCalls::GUIStyle_Cleanup(this); }, [this] { sr::Object::Finalize(); });
}

// Made on the first call and then shared by all callers, so a change to the returned style is seen
// everywhere it is used.
GUIStyle* GUIStyle::none()
{
    if (!s_None)
        s_None = sr::New<GUIStyle>();
    return s_None.Get();
}

// Maps 0 to 7 to normal, hover, active, focused and then the four "on" versions in the same order;
// 5 is therefore onHover. Returns the field itself, so callers can fill the cache through it.
sr::Ref<GUIStyleState>& GUIStyle::StateField(int32_t index)
{
    // An index of -1 or 8 throws before the table is read. Other methods rely on this as their
    // range check.
    if (index < 0 || index >= int32_t(std::size(kStateFields)))
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    return this->*kStateFields[index];
}

// The offset counterpart of StateField, valid for 0 to 3; 4 throws.
sr::Ref<RectOffset>& GUIStyle::OffsetField(int32_t index)
{
    if (index < 0 || index >= int32_t(std::size(kOffsetFields)))
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    return this->*kOffsetFields[index];
}

sr::Ref<GUIStyleState> GUIStyle::GetState(int32_t index)
{
    // A reference to the field, not a copy: the assignment below must land in the style, or each
    // call would make a new view and identity between calls would be lost.
    sr::Ref<GUIStyleState>& cached = StateField(index);
    if (!cached)
        cached = GUIStyleState::FromStyle(this, InternalCalls::GUIStyle_GetStyleStatePtr(this, index));
    return cached;
}

// Copies the given state into the style's record. The argument isn't stored, so changing it
// afterwards does not affect the style, and the cached view stays the same object.
void GUIStyle::SetState(int32_t index, GUIStyleState* state)
{
    // Checked first because its pointer is read below; on null the style is left unchanged.
    if (!state)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object.");
    // Called for its range check alone. It throws on a bad index before the engine is asked to
    // write, and the returned field is not touched.
    StateField(index);
    InternalCalls::GUIStyle_AssignStyleState(this, index, state->m_Native);
}

sr::Ref<RectOffset> GUIStyle::GetOffset(int32_t index)
{
    sr::Ref<RectOffset>& cached = OffsetField(index);
    // Made on first use, then kept. The view and the style refer to each other, a cycle that is
    // left to the garbage collector to reclaim.
    if (!cached)
        cached = sr::New<RectOffset>(this, InternalCalls::GUIStyle_GetRectOffsetPtr(this, index));
    return cached;
}

sr::Ref<RectOffset> GUIStyle::get_border() { return GetOffset(0); }
sr::Ref<RectOffset> GUIStyle::get_margin() { return GetOffset(1); }
sr::Ref<RectOffset> GUIStyle::get_padding() { return GetOffset(2); }
sr::Ref<RectOffset> GUIStyle::get_overflow() { return GetOffset(3); }

// Follows SetState: null throws, then a bad index, and then the values are copied into this
// style's record through both pointers.
void GUIStyle::SetOffset(int32_t index, RectOffset* offset)
{
    if (!offset)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object.");
    OffsetField(index);
    InternalCalls::GUIStyle_AssignRectOffset(this, index, offset->m_Ptr);
}

// Reads the font from the engine's record rather than from m_Font, so the record decides what is
// returned.
sr::Ref<Font> GUIStyle::get_font() { return sr::Ref<Font>(InternalCalls::GUIStyle_GetFontInternal(this)); }

void GUIStyle::set_font(Font* font)
{
    InternalCalls::GUIStyle_SetFontInternal(this, font);
    // Keeps a script reference next to the engine's own setting. The two must change together;
    // InternalOnAfterDeserialize refills this one after loading.
    m_Font = sr::Ref<Font>(font);
}

// These accessors go straight to the engine's record and keep no copy on the script side, so a
// value changed in the record is seen by the next read.
sr::Ref<sr::String> GUIStyle::get_name() { return sr::Ref<sr::String>(InternalCalls::GUIStyle_get_name(this)); }
void GUIStyle::set_name(sr::String* name) { InternalCalls::GUIStyle_set_name(this, name); }
TextAnchor GUIStyle::get_alignment() { return InternalCalls::GUIStyle_get_alignment(this); }
void GUIStyle::set_alignment(TextAnchor alignment) { InternalCalls::GUIStyle_set_alignment(this, alignment); }
bool GUIStyle::get_wordWrap() { return InternalCalls::GUIStyle_get_wordWrap(this); }
void GUIStyle::set_wordWrap(bool wrap) { InternalCalls::GUIStyle_set_wordWrap(this, wrap); }
bool GUIStyle::get_richText() { return InternalCalls::GUIStyle_get_richText(this); }
void GUIStyle::set_richText(bool rich) { InternalCalls::GUIStyle_set_richText(this, rich); }
TextClipping GUIStyle::get_clipping() { return InternalCalls::GUIStyle_get_clipping(this); }
void GUIStyle::set_clipping(TextClipping clipping) { InternalCalls::GUIStyle_set_clipping(this, clipping); }
ImagePosition GUIStyle::get_imagePosition() { return InternalCalls::GUIStyle_get_imagePosition(this); }
void GUIStyle::set_imagePosition(ImagePosition position) { InternalCalls::GUIStyle_set_imagePosition(this, position); }
float GUIStyle::get_fixedWidth() { return InternalCalls::GUIStyle_get_fixedWidth(this); }
void GUIStyle::set_fixedWidth(float width) { InternalCalls::GUIStyle_set_fixedWidth(this, width); }
float GUIStyle::get_fixedHeight() { return InternalCalls::GUIStyle_get_fixedHeight(this); }
void GUIStyle::set_fixedHeight(float height) { InternalCalls::GUIStyle_set_fixedHeight(this, height); }
bool GUIStyle::get_stretchWidth() { return InternalCalls::GUIStyle_get_stretchWidth(this); }
void GUIStyle::set_stretchWidth(bool stretch) { InternalCalls::GUIStyle_set_stretchWidth(this, stretch); }
bool GUIStyle::get_stretchHeight() { return InternalCalls::GUIStyle_get_stretchHeight(this); }
void GUIStyle::set_stretchHeight(bool stretch) { InternalCalls::GUIStyle_set_stretchHeight(this, stretch); }
int32_t GUIStyle::get_fontSize() { return InternalCalls::GUIStyle_get_fontSize(this); }
void GUIStyle::set_fontSize(int32_t size) { InternalCalls::GUIStyle_set_fontSize(this, size); }
FontStyle GUIStyle::get_fontStyle() { return InternalCalls::GUIStyle_get_fontStyle(this); }
void GUIStyle::set_fontStyle(FontStyle style) { InternalCalls::GUIStyle_set_fontStyle(this, style); }

Vector2 GUIStyle::get_contentOffset()
{
    // The engine writes its answer through the pointer, hence the local that is passed by address
    // and then returned.
    Vector2 offset(0, 0);
    InternalCalls::GUIStyle_INTERNAL_get_contentOffset(this, &offset);
    return offset;
}

void GUIStyle::set_contentOffset(const Vector2& offset)
{
    Vector2 copy = offset;
    InternalCalls::GUIStyle_INTERNAL_set_contentOffset(this, &copy);
}

Vector2 GUIStyle::get_clipOffset()
{
    Vector2 offset(0, 0);
    InternalCalls::GUIStyle_INTERNAL_get_Internal_clipOffset(this, &offset);
    return offset;
}

void GUIStyle::set_clipOffset(const Vector2& offset)
{
    Vector2 copy = offset;
    InternalCalls::GUIStyle_INTERNAL_set_Internal_clipOffset(this, &copy);
}

// Ties go to the even neighbour: a spacing of 12.5 gives 12 and 13.5 gives 14, while 12.6 gives
// 13. Nothing is cached, so a change to the font's spacing shows at once.
float GUIStyle::get_lineHeight() { return Mathf::Round(InternalCalls::GUIStyle_Internal_GetLineHeight(m_Native)); }

// Zero means that no height is fixed. Only then can wrapping text grow taller as the width
// shrinks; a style showing just the image has no text to wrap.
bool GUIStyle::IsHeightDependantOnWidth()
{
    return get_fixedHeight() == 0 && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

// Fills the layout values with one engine call instead of one per getter. The result is a snapshot
// and does not follow later changes to the style.
GUIStyleLayoutSettings GUIStyle::GetLayoutSettings()
{
    GUIStyleLayoutSettings settings;
    InternalCalls::GUIStyle_INTERNAL_get_layoutSettings(this, &settings);
    return settings;
}

void GUIStyle::Draw(const Rect& position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // The overloads taking a text, an image or nothing wrap their input in a GUIContent and end in
    // the overload with a content and four flags.
    Draw(position, GUIContent::none(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, sr::String* text, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Draw(position, TempTextContent(text), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Draw(position, GUIContent::Temp(image).Get(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, GUIContent* content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    // The engine reads this as a plain record, so the flags go in as integers, strictly 1 or 0.
    Internal_DrawArguments arguments;
    arguments.target = m_Native;
    arguments.position = position;
    arguments.isHover = isHover ? 1 : 0;
    arguments.isActive = isActive ? 1 : 0;
    arguments.on = on ? 1 : 0;
    arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
    InternalCalls::GUIStyle_Internal_Draw(this, content, &arguments);
}

// For controls known by an id: no hover, active or focus flags are passed, just the id and the on
// flag.
void GUIStyle::Draw(const Rect& position, GUIContent* content, int32_t controlId, bool on)
{
    // Null content logs an error and returns instead of throwing, so the rest of the GUI pass
    // still runs.
    if (!content)
    {
        Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kGUITexts.nullContentDraw)));
        return;
    }
    Rect copy = position;
    InternalCalls::GUIStyle_INTERNAL_CALL_Internal_Draw2(m_Native, &copy, content, controlId, on);
}

// Draws with the record pointer it is given and does not use m_Native.
void GUIStyle::DrawPrefixLabel(sr::IntPtr style, const Rect& position, GUIContent* content, int32_t controlId, bool on)
{
    Rect copy = position;
    InternalCalls::GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(style, &copy, content, controlId, on);
}

namespace {

// The skin's cursor colour while the caret flashes on, else clear; the flash restarts with every
// press the engine records.
Color CursorFlashColor()
{
    const sr::Ref<GUISettings> settings = GUI::get_skin()->get_settings();
    const float speed = settings->get_cursorFlashSpeed();
    // Seconds since the flash was last restarted, so the caret shows at once after a press instead
    // of somewhere in mid-cycle.
    const float since = Time::get_realtimeSinceStartup() - InternalCalls::GUIStyle_Internal_GetCursorFlashOffset();
    // The speed is the length of a full flash in seconds, shown for its first half. With speed 1,
    // 2.25 seconds leaves 0.25 and shows; 2.75 leaves 0.75 and hides. Speed 0 is tested first:
    // fmod by zero gives NaN, whose comparison is false, so the caret would stay hidden.
    const bool visible = speed == 0 || std::fmod(since, speed) / speed < 0.5f;
    return visible ? settings->get_cursorColor() : Color(0, 0, 0, 0);
}

Event& RequireCurrentEvent()
{
    // Outside event handling there may be no current event; the caller then gets the script
    // exception rather than a native null dereference.
    Event* event = Event::current().Get();
    if (!event)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object.");
    return *event;
}

} // namespace

// The unnamed parameter is the control id; it is accepted but plays no part in drawing the caret.
void GUIStyle::DrawCursor(const Rect& position, GUIContent* content, int32_t, int32_t characterIndex)
{
    if (RequireCurrentEvent().get_type() != kEventRepaint)
        return;
    Rect copy = position;
    // Read after the event check, so the skin isn't consulted in other events. While the flash
    // hides the caret, the engine call is still made, with a fully transparent colour.
    Color color = CursorFlashColor();
    InternalCalls::GUIStyle_INTERNAL_CALL_Internal_DrawCursor(m_Native, &copy, content, characterIndex, &color);
}

void GUIStyle::DrawWithTextSelection(const Rect& position, GUIContent* content, int32_t controlId,
                                     int32_t firstSelected, int32_t lastSelected, bool drawSelectionAsComposition)
{
    // There is no test of the event's type here: the event is needed for the pointer position, and
    // a missing one throws before the arguments are built.
    Event& event = RequireCurrentEvent();
    Internal_DrawWithTextSelectionArguments arguments;
    arguments.target = m_Native;
    arguments.position = position;
    arguments.firstPos = firstSelected;
    arguments.lastPos = lastSelected;
    arguments.cursorColor = CursorFlashColor();
    arguments.selectionColor = GUI::get_skin()->get_settings()->get_selectionColor();
    // Hover, active and focus are worked out here from the pointer and the control ids, unlike the
    // plain Draw overloads, where the caller passes them.
    arguments.isHover = position.Contains(event.get_mousePosition()) ? 1 : 0;
    arguments.isActive = controlId == GUIUtility::get_hotControl() ? 1 : 0;
    arguments.on = 0;
    // The conditional applies to the whole condition: the result is 1 if this control has the
    // keyboard and focus is being shown, else 0.
    arguments.hasKeyboardFocus = controlId == GUIUtility::get_keyboardControl() && showKeyboardFocus ? 1 : 0;
    arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
    InternalCalls::GUIStyle_Internal_DrawWithTextSelection(this, content, &arguments);
}

Vector2 GUIStyle::GetCursorPixelPosition(const Rect& position, GUIContent* content, int32_t cursorStringIndex)
{
    Rect copy = position;
    Vector2 result(0, 0);
    InternalCalls::GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Native, &copy, content, cursorStringIndex,
                                                                          &result);
    return result;
}

int32_t GUIStyle::GetCursorStringIndex(const Rect& position, GUIContent* content, const Vector2& cursorPixelPosition)
{
    Rect copy = position;
    Vector2 point = cursorPixelPosition;
    return InternalCalls::GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(m_Native, &copy, content, &point);
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(sr::String* text, float width)
{
    return InternalCalls::GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(m_Native, text, width);
}

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 size(0, 0);
    InternalCalls::GUIStyle_Internal_CalcSize(m_Native, content, &size);
    return size;
}

Vector2 GUIStyle::CalcSizeWithConstraints(GUIContent* content, const Vector2& maximum)
{
    // Both vectors pass by address: the limit is a copy of the constant argument and the size
    // receives the answer.
    Vector2 limit = maximum;
    Vector2 size(0, 0);
    InternalCalls::GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(m_Native, content, &limit, &size);
    return size;
}

float GUIStyle::CalcHeight(GUIContent* content, float width)
{
    return InternalCalls::GUIStyle_Internal_CalcHeight(m_Native, content, width);
}

void GUIStyle::CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth)
{
    InternalCalls::GUIStyle_Internal_CalcMinMaxWidth(m_Native, content, minWidth, maxWidth);
}

// Turns a content size into an outer size. With left 1, right 2, top 3 and bottom 4, a content of
// 10.2 by 5 gives 13.2 rounded up to 14, and 12.
Vector2 GUIStyle::CalcScreenSize(const Vector2& contentSize)
{
    const sr::Ref<RectOffset> padding = get_padding();
    const float fixedWidth = get_fixedWidth();
    const float fixedHeight = get_fixedHeight();
    // Anything but zero counts as fixed and is returned as it stands, without padding or rounding,
    // so a fixed height of 7.5 stays 7.5. Each axis is decided by itself.
    const float width = fixedWidth != 0
                            ? fixedWidth
                            : std::ceil(contentSize.x + float(padding->get_left()) + float(padding->get_right()));
    const float height = fixedHeight != 0
                             ? fixedHeight
                             : std::ceil(contentSize.y + float(padding->get_top()) + float(padding->get_bottom()));
    return Vector2(width, height);
}

sr::String* GUIStyle::ToString()
{
    const sr::Ref<sr::String> name = get_name();
    // A null name is written as empty text, so the quotes are kept in either case.
    return sr::Autorelease(sr::String::FromUtf8("GUIStyle '" + (name ? name->ToUtf8() : std::string()) + "'"));
}

// Brings the script side in line with a freshly loaded record, using the calls meant for loading.
// State views are all replaced at once, while offset views are left to be made on first use.
void GUIStyle::InternalOnAfterDeserialize()
{
    m_Font = sr::Ref<Font>(InternalCalls::GUIStyle_GetFontInternalDuringLoadingThread(this));
    // The bound must match the number of entries in kStateFields; beyond it StateField throws.
    for (int32_t i = 0; i < 8; ++i)
        StateField(i) = GUIStyleState::FromStyleWhileLoading(this, InternalCalls::GUIStyle_GetStyleStatePtr(this, i));
}

sr::Ref<GUIStyle> GUIStyle::FromName(sr::String* name)
{
    // Tests for a live object and not just a non-null one, since a destroyed skin can still be
    // referenced. GetStyle then deals with an unknown name itself.
    if (KolviEngine::Object::IsTruthy(GUISkin::current.Get()))
        return GUISkin::current->GetStyle(name);
    Debug::LogError(sr::Autorelease(sr::String::FromUtf8(kGUITexts.noCurrentSkin)));
    // A caller gets a usable style even without a skin, so it can go on drawing.
    return sr::Ref<GUIStyle>(GUISkin::get_errorStyle());
}

} // namespace KolviEngine
