// The GUI utility, the engine clock, the slider handler and the GUI controls with explicit
// rectangles.
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <algorithm>
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"

namespace KolviEngine {

KV_REFLECT(SliderState, "KolviEngine", "SliderState", kEngineAssembly)
{
    KV_F(dragStartPos).Private();
    KV_F(dragStartValue).Private();
    KV_F(isDragging).Private();
}

KV_REFLECT(GUIUtility, "KolviEngine", "GUIUtility", kEngineAssembly)
{
    KV_M(BeginGUI);
    KV_M(EndGUI);
    KV_M(EndGUIFromException);
}

KV_ENUM(FocusType, "KolviEngine", "FocusType", kEngineAssembly)
{
    e.Member("Passive", FocusType::Passive);
    e.Member("Keyboard", FocusType::Keyboard);
    e.Member("Native", FocusType::Native);
}

namespace {

constexpr int32_t kEventMouseDrag = 3;
// Both hold-to-repeat paths use these two waits: the trough of a slider and the end buttons of a
// scroller. A hold steps at once, again after 250 ms, then at least 30 ms apart.
constexpr double kFirstRepeatMilliseconds = 250;
constexpr double kNextRepeatMilliseconds = 30;

int32_t HintOf(const char* name) { return sr::String::FromUtf8(name)->GetHashCode(); }

// While this is null, EngineClock::now falls back to the runtime's own clock, so passing null to
// SetNowFunction restores that clock.
EngineClock::NowFunction g_Now = nullptr;

sr::DateTime Later(double milliseconds) { return EngineClock::now().AddMilliseconds(milliseconds); }

// Dereferences without a null test, so an event must be current by the time a control gets here.
Event& CurrentEvent() { return *Event::current(); }

// Turns a null style into a managed exception before a caller reads m_Native or draws through it.
GUIStyle* NonNull(GUIStyle* style)
{
    if (!style)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object.");
    return style;
}

} // namespace

// GUIUtility

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus) { return InternalCalls::GUIUtility_GetControlID(hint, focus); }

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, const Rect& position)
{
    // The internal call takes a non-const pointer, so it gets a local copy and the caller's
    // rectangle can't be altered.
    Rect copy = position;
    return InternalCalls::GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, &copy);
}

int32_t GUIUtility::get_hotControl() { return InternalCalls::GUIUtility_Internal_GetHotControl(); }
void GUIUtility::set_hotControl(int32_t control) { InternalCalls::GUIUtility_Internal_SetHotControl(control); }
int32_t GUIUtility::get_keyboardControl() { return InternalCalls::GUIUtility_get_keyboardControl(); }
void GUIUtility::set_mouseUsed(bool used) { InternalCalls::GUIUtility_set_mouseUsed(used); }
float GUIUtility::get_pixelsPerPoint() { return InternalCalls::GUIUtility_Internal_GetPixelsPerPoint(); }
int32_t GUIUtility::get_guiDepth() { return InternalCalls::GUIUtility_Internal_GetGUIDepth(); }
sr::Ref<sr::String> GUIUtility::get_systemCopyBuffer() { return InternalCalls::GUIUtility_get_systemCopyBuffer(); }
void GUIUtility::set_systemCopyBuffer(sr::String* text) { InternalCalls::GUIUtility_set_systemCopyBuffer(text); }

void GUIUtility::CheckOnGUI()
{
    if (get_guiDepth() <= 0)
        sr::Throw<sr::ArgumentException>(kOutsideGUIPass);
}

// Tells two failures apart. Outside a GUI pass the caller gets an ArgumentException, while a
// missing event inside a pass gives a null reference error.
int32_t GUIUtility::CheckOnGUIAndGetEventType()
{
    Event* event = Event::s_Current.Get();
    if (!event)
    {
        // Must come before the null reference throw, because it raises the more telling error when
        // the depth is zero or less.
        CheckOnGUI();
        sr::ThrowNullReference();
    }
    int32_t type = 0;
    if (!InternalCalls::GUIUtility_INTERNAL_CALL_Internal_GetEventTypeInPass(event, &type))
        sr::Throw<sr::ArgumentException>(kOutsideGUIPass);
    return type;
}

// Created on first use and then kept for the life of the process, so nothing allocates a managed
// object for it during static initialization.
sr::Dictionary<int32_t, sr::Ref<sr::Object>>* GUIUtility::StateCache()
{
    static sr::StaticRef<sr::Dictionary<int32_t, sr::Ref<sr::Object>>> cache;
    if (!cache)
        cache = sr::New<sr::Dictionary<int32_t, sr::Ref<sr::Object>>>();
    return cache.Get();
}

// EngineClock

sr::DateTime EngineClock::now() { return g_Now ? g_Now() : sr::DateTime::get_Now(); }

void EngineClock::SetNowFunction(NowFunction function) { g_Now = function; }

// SliderHandler

SliderHandler::SliderHandler(const Rect& position, float currentValue, float size, float start, float end,
                             GUIStyle* slider, GUIStyle* thumb, bool horizontal, int32_t id)
    : position(position), currentValue(currentValue), size(size), start(start), end(end), slider(slider),
      thumb(thumb), horizontal(horizontal), id(id), event(nullptr)
{
}

// Handles one event and returns the value the caller should keep, which is the input value unless
// a handler moved it. A null slider or thumb style makes the control inert: nothing is drawn and
// no event is used.
float SliderHandler::Handle()
{
    if (!slider || !thumb)
        return currentValue;
    // Set before the dispatch because the mouse helpers all read this field, which is null after
    // construction. They can't be called on a handler that hasn't been through here.
    event = Event::current().Get();
    switch (CurrentEvent().GetTypeForControl(id))
    {
    case kEventMouseDown:
        return OnMouseDown();
    case kEventMouseDrag:
        return OnMouseDrag();
    case kEventMouseUp:
        return OnMouseUp();
    case kEventRepaint:
        return OnRepaint();
    default:
        return currentValue;
    }
}

// A press has three outcomes. On the thumb it starts a drag and leaves the value alone; on the
// trough with paging it moves one page; on the trough without paging it jumps to the mouse and
// drags from there.
float SliderHandler::OnMouseDown()
{
    if (!MouseInside(position) || IsEmpty())
        return currentValue;
    // Zero means that no trough hold is under way. OnRepaint relies on it to keep the hot control
    // while the mouse rests on a thumb that is being dragged.
    GUI::scrollTroughSide = 0;
    GUIUtility::set_hotControl(id);
    event->Use();
    if (MouseInside(ThumbHitRect()))
    {
        // Clamped because ThumbRect draws the thumb at the clamped value, so the drag starts from
        // what the user sees.
        StartDrag(ClampValue(currentValue));
        return currentValue;
    }
    GUI::set_changed(true);
    if (PagingEnabled())
    {
        // The state outlives the handler and OnMouseUp doesn't reset the flag, so a true left by
        // an earlier drag would let mouse moves shift the value during a trough hold.
        State()->isDragging = false;
        GUI::nextScrollStepTime = Later(kFirstRepeatMilliseconds);
        GUI::scrollTroughSide = TroughSide();
        return PageStepValue();
    }
    // The drag keeps the unclamped value and only the result is clamped. After a press past the
    // end of the range, the value stays at the limit until the mouse comes back into range.
    const float value = ValueUnderMouse();
    StartDrag(value);
    return ClampValue(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    const sr::Ref<SliderState> state = State();
    if (!state->isDragging)
        return currentValue;
    GUI::set_changed(true);
    event->Use();
    // Measured from the start of the drag, not from the last event, so clamping and rounding don't
    // build up. With a start value of 20, a press at offset 50, the mouse at 80 and 3 pixels per
    // value, the result is 20 + 30 / 3 = 30.
    return ClampValue(state->dragStartValue + (MouseOffset() - state->dragStartPos) / PixelsPerValue());
}

float SliderHandler::OnMouseUp()
{
    // Only the control that took the press may release it, so a release that belongs to another
    // control passes through unused.
    if (GUIUtility::get_hotControl() == id)
    {
        event->Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

// Draws first, then uses the repaint as a timer for a held trough, so a repaint can return a new
// value too.
float SliderHandler::OnRepaint()
{
    slider->Draw(position, GUIContent::none(), id);
    if (!IsEmpty())
        thumb->Draw(ThumbRect(), GUIContent::none(), id);
    if (GUIUtility::get_hotControl() != id || !MouseInside(position) || IsEmpty())
        return currentValue;
    if (MouseInside(ThumbRect()))
    {
        // The thumb has reached the mouse during a trough hold, so the hold ends here. In a drag
        // the side is 0 and the control stays hot.
        if (GUI::scrollTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    // Requested before the time test, since without a further repaint a mouse held still would
    // never reach the next step.
    GUI::InternalRepaintEditorWindow();
    if (EngineClock::now() < GUI::nextScrollStepTime)
        return currentValue;
    // Stops the thumb from paging back once it has passed the mouse. TroughSide gives 1 or -1, so
    // the 0 left by a thumb press never matches and a drag can't page.
    if (TroughSide() != GUI::scrollTroughSide)
        return currentValue;
    GUI::nextScrollStepTime = Later(kNextRepeatMilliseconds);
    if (PagingEnabled())
    {
        State()->isDragging = false;
        GUI::set_changed(true);
        return PageStepValue();
    }
    return ClampValue(currentValue);
}

// The value marks the low edge of a span of the given size, so the upper limit is reduced by that
// size. A range of 0 to 100 with size 10 allows 0 to 90, in either direction.
float SliderHandler::ClampValue(float value) const
{
    return Mathf::Clamp(value, std::min(start, end), std::max(start, end) - size);
}

float SliderHandler::MousePosition() const
{
    const Vector2 mouse = event->get_mousePosition();
    return horizontal ? mouse.x : mouse.y;
}

float SliderHandler::MouseOffset() const { return MousePosition() - (horizontal ? position.x : position.y); }

// A fixed size of 0 counts as not set, and the padding of the thumb style then gives the length.
float SliderHandler::ThumbSize()
{
    const float fixed = horizontal ? thumb->get_fixedWidth() : thumb->get_fixedHeight();
    if (fixed != 0)
        return fixed;
    const sr::Ref<RectOffset> padding = thumb->get_padding();
    return float(horizontal ? padding->get_horizontal() : padding->get_vertical());
}

// Negative when end is below start, which the callers' formulas count on. A length of 220 with 10
// of padding, a thumb of 10 and a range of 0 to 100 gives (220 - 10 - 10) / 100 = 2.
float SliderHandler::PixelsPerValue()
{
    const sr::Ref<RectOffset> padding = slider->get_padding();
    const float length = horizontal ? position.width : position.height;
    const float inner = float(horizontal ? padding->get_horizontal() : padding->get_vertical());
    return (length - inner - ThumbSize()) / (end - start);
}

Rect SliderHandler::ThumbRect()
{
    const float p = PixelsPerValue();
    const float c = ClampValue(currentValue);
    const sr::Ref<RectOffset> padding = slider->get_padding();
    // In a reversed range the near edge belongs to the higher value, c + size. With size 10, value
    // 30 and a thumb size of 10, a range of 0 to 100 at 2 pixels per value gives offset 60 and
    // extent 30. A range of 100 to 0 at -2 gives offset 120 and the same extent.
    const float along = start < end ? p * (c - start) : p * (c + size - start);
    const float extent = start < end ? p * size + ThumbSize() : ThumbSize() - p * size;
    if (horizontal)
        return Rect(position.x + along + float(padding->get_left()), position.y + float(padding->get_top()), extent,
                    position.height - float(padding->get_vertical()));
    return Rect(position.x + float(padding->get_left()), position.y + along + float(padding->get_top()),
                position.width - float(padding->get_horizontal()), extent);
}

// Widens a thin thumb to 12 in either axis about its centre, so a width of 6 moves x back by 3.
// Only presses use it; drawing and the repaint test keep the true rectangle.
Rect SliderHandler::ThumbHitRect()
{
    Rect rect = ThumbRect();
    constexpr float kMinimumHit = 12;
    if (rect.width < kMinimumHit)
    {
        rect.x += (kMinimumHit - rect.width) * -0.5f;
        rect.width = kMinimumHit;
    }
    if (rect.height < kMinimumHit)
    {
        rect.y += (kMinimumHit - rect.height) * -0.5f;
        rect.height = kMinimumHit;
    }
    return rect;
}

// Relative to the slider's own origin, the same frame as MouseOffset, so PageStepValue can compare
// the two directly.
float SliderHandler::ThumbFarEdge()
{
    const Rect rect = ThumbRect();
    return horizontal ? rect.x + rect.width - position.x : rect.y + rect.height - position.y;
}

// Compares with the near edge only, so a mouse on the thumb also yields 1. Callers rule out the
// thumb first.
int32_t SliderHandler::TroughSide()
{
    const Rect rect = ThumbRect();
    return MousePosition() > (horizontal ? rect.x : rect.y) ? 1 : -1;
}

// For size 0 this puts the middle of the thumb under the mouse, padding aside. With start 0,
// extent 10, offset 110 and 2 pixels per value it gives (110 - 5) / 2 = 52.5. The result is not
// clamped.
float SliderHandler::ValueUnderMouse()
{
    const Rect rect = ThumbRect();
    const float extent = horizontal ? rect.width : rect.height;
    return start + (MouseOffset() - extent * 0.5f) / PixelsPerValue() - size * 0.5f;
}

bool SliderHandler::PagingEnabled() const { return size != 0 && GUI::get_usePageScrollbars(); }

// Moves by nine tenths of the size, so a little of the previous page stays in view. With size 10,
// value 30 goes to 21 or 39. In a reversed range the step is negative, so a press before the thumb
// raises the value.
float SliderHandler::PageStepValue()
{
    const float step = size * (start > end ? -1.0f : 1.0f) * 0.9f;
    return MouseOffset() <= ThumbFarEdge() ? ClampValue(currentValue - step) : ClampValue(currentValue + step);
}

// A handler lives for a single event, so whatever a drag must remember is kept in this object,
// found by control id.
sr::Ref<SliderState> SliderHandler::State() const { return GUIUtility::GetStateObject<SliderState>(id); }

void SliderHandler::StartDrag(float value)
{
    const sr::Ref<SliderState> state = State();
    state->dragStartPos = MouseOffset();
    state->dragStartValue = value;
    state->isDragging = true;
}

bool SliderHandler::MouseInside(const Rect& rect) const { return rect.Contains(event->get_mousePosition()); }

// GUI

sr::DateTime GUI::nextScrollStepTime = sr::DateTime::get_Now();
sr::StaticRef<GUISkin> GUI::s_Skin;
// These hints are computed during static initialization, so creating and hashing a runtime string
// must already work at that point.
const int32_t GUI::s_BoxHash = HintOf("Kolvi.GUI.Box");
const int32_t GUI::s_RepeatButtonHash = HintOf("Kolvi.GUI.RepeatButton");
const int32_t GUI::s_SliderHash = HintOf("Kolvi.GUI.Slider");
const int32_t GUI::s_BeginGroupHash = HintOf("Kolvi.GUI.BeginGroup");

sr::Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    // The engine answers a GUISkin or null.
    return sr::Ref<GUISkin>(static_cast<GUISkin*>(InternalCalls::GUIUtility_Internal_GetDefaultSkin(s_SkinMode).Get()));
}

sr::Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(GUISkin* skin)
{
    GUIUtility::CheckOnGUI();
    // A skin that fails the truth test, null included, selects the default one.
    const sr::Ref<GUISkin> chosen = Object::IsTruthy(skin) ? sr::Ref<GUISkin>(skin) : GUIUtility::GetDefaultSkin();
    // Without a default skin the skin in force stays, so a pass never loses the one it has.
    if (!chosen)
        return;
    s_Skin = chosen;
    chosen->MakeCurrent();
}

void GUI::set_changed(bool changed) { InternalCalls::GUI_set_changed(changed); }
bool GUI::get_usePageScrollbars() { return InternalCalls::GUI_get_usePageScrollbars(); }
void GUI::InternalRepaintEditorWindow() { InternalCalls::GUI_InternalRepaintEditorWindow(); }

void GUI::Label(const Rect& position, sr::String* text)
{
    // The local reference holds the skin until the call returns, even if s_Skin is replaced
    // meanwhile.
    const sr::Ref<GUISkin> skin = s_Skin;
    Label(position, TempTextContent(text), skin->get_label().Get());
}

void GUI::Label(const Rect& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    DoLabel(position, content, style);
}

void GUI::DoLabel(const Rect& position, GUIContent* content, GUIStyle* style)
{
    Rect copy = position;
    InternalCalls::GUI_INTERNAL_CALL_DoLabel(&copy, content, NonNull(style)->m_Native);
}

void GUI::Box(const Rect& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    // Taken on every event, not just on repaint, so that the ids of later controls stay the same
    // from one event to the next.
    const int32_t id = GUIUtility::GetControlID(s_BoxHash, FocusType::Native, position);
    if (CurrentEvent().get_type() == kEventRepaint)
        NonNull(style)->Draw(position, content, id);
}

bool GUI::Button(const Rect& position, sr::String* text)
{
    GUIUtility::CheckOnGUI();
    return Button(position, TempTextContent(text), s_Skin->get_button().Get());
}

bool GUI::Button(const Rect& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return DoButton(position, content, style);
}

bool GUI::DoButton(const Rect& position, GUIContent* content, GUIStyle* style)
{
    Rect copy = position;
    return InternalCalls::GUI_INTERNAL_CALL_DoButton(&copy, content, NonNull(style)->m_Native);
}

// Returns true on each repaint while the button is held with the mouse inside, and once more on a
// release inside. The press itself returns false.
bool GUI::DoRepeatButton(const Rect& position, GUIContent* content, GUIStyle* style, FocusType focus)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_RepeatButtonHash, focus, position);
    Event& event = CurrentEvent();
    switch (event.GetTypeForControl(id))
    {
    case kEventMouseDown:
        if (position.Contains(event.get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            event.Use();
        }
        return false;
    case kEventMouseUp:
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        event.Use();
        return position.Contains(event.get_mousePosition());
    case kEventRepaint:
        NonNull(style)->Draw(position, content, id);
        return id == GUIUtility::get_hotControl() && position.Contains(event.get_mousePosition());
    default:
        return false;
    }
}

// Slows the stream of true results from DoRepeatButton to timed steps. If the first one comes at 0
// ms, the next is due from 250 ms and the one after it at least 30 ms later.
bool GUI::ScrollerRepeatButton(int32_t scrollerId, const Rect& position, GUIStyle* style)
{
    if (!DoRepeatButton(position, GUIContent::none(), style, FocusType::Native))
        return false;
    // A different id means a new hold, which steps at once without looking at the time. Scroller
    // sets the id back to 0 on release so that the next press counts as new.
    const bool changed = s_ScrollControlId != scrollerId;
    s_ScrollControlId = scrollerId;
    bool result = false;
    if (changed)
    {
        result = true;
        nextScrollStepTime = Later(kFirstRepeatMilliseconds);
    }
    else if (!(EngineClock::now() < nextScrollStepTime))
    {
        result = true;
        nextScrollStepTime = Later(kNextRepeatMilliseconds);
    }
    // Keeps repaints coming while the button is held, as they drive the repeat.
    if (CurrentEvent().get_type() == kEventRepaint)
        InternalRepaintEditorWindow();
    return result;
}

float GUI::HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue, GUIStyle* slider,
                            GUIStyle* thumb)
{
    const int32_t id = GUIUtility::GetControlID(s_SliderHash, FocusType::Passive, position);
    // Size 0 turns paging off and lets the value reach both ends of the range.
    return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
}

float GUI::Slider(const Rect& position, float value, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int32_t id)
{
    GUIUtility::CheckOnGUI();
    return SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
}

float GUI::VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue,
                             GUIStyle* style)
{
    const std::string name = NonNull(style)->get_name()->ToUtf8();
    // The part styles are found in the skin by the name of the scrollbar style plus a suffix, so a
    // custom style needs matching entries there.
    auto styleNamed = [&](const char* suffix) {
        return s_Skin->GetStyle(sr::Autorelease(sr::String::FromUtf8(name + suffix)));
    };
    const sr::Ref<GUIStyle> thumb = styleNamed(kScrollbarThumbSuffix);
    const sr::Ref<GUIStyle> up = styleNamed(kScrollbarUpButtonSuffix);
    const sr::Ref<GUIStyle> down = styleNamed(kScrollbarDownButtonSuffix);
    return Scroller(position, value, size, topValue, bottomValue, style, thumb.Get(), up.Get(), down.Get(), false);
}

float GUI::Scroller(const Rect& position, float value, float size, float leftValue, float rightValue,
                    GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horizontal)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(s_SliderHash, FocusType::Native, position);
    // The buttons take their fixed size from the two ends and the trough gets the rest. A height
    // of 100 with two buttons of 15 gives a trough of 70 starting at 15, and the lower button
    // starts at 85.
    Rect trough, minus, plus;
    if (horizontal)
    {
        const float left = leftButton->get_fixedWidth();
        const float right = rightButton->get_fixedWidth();
        trough = Rect(position.x + left, position.y, position.width - left - right, position.height);
        minus = Rect(position.x, position.y, left, position.height);
        plus = Rect(position.get_xMax() - right, position.y, right, position.height);
    }
    else
    {
        const float up = leftButton->get_fixedHeight();
        const float down = rightButton->get_fixedHeight();
        trough = Rect(position.x, position.y + up, position.width, position.height - up - down);
        minus = Rect(position.x, position.y, position.width, up);
        plus = Rect(position.x, position.get_yMax() - down, position.width, down);
    }
    value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    // Read before the buttons run, because the one that takes the release marks the event as used.
    // The later test needs both the old and the new type.
    const bool wasMouseUp = CurrentEvent().get_type() == kEventMouseUp;
    // Makes the first button move towards leftValue and the second towards rightValue, whichever
    // of them is larger.
    const float direction = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerRepeatButton(id, minus, leftButton))
        value -= s_ScrollStepSize * direction;
    if (ScrollerRepeatButton(id, plus, rightButton))
        value += s_ScrollStepSize * direction;
    if (wasMouseUp && CurrentEvent().get_type() == kEventUsed)
        s_ScrollControlId = 0;
    // The button steps come after the clamping in Slider, so the limits are applied again. From 0
    // to 100 with size 10, a step up from 88 stops at 90.
    if (leftValue < rightValue)
        value = value < leftValue ? leftValue : std::min(value, rightValue - size);
    else
        value = value < rightValue ? rightValue : std::min(value, leftValue - size);
    return value;
}

void GUI::BeginGroup(const Rect& position) { BeginGroup(position, GUIContent::none(), GUIStyle::none()); }

void GUI::BeginGroup(const Rect& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    DoBeginGroup(position, content, style);
}

void GUI::DoBeginGroup(const Rect& position, GUIContent* content, GUIStyle* style)
{
    const int32_t id = GUIUtility::GetControlID(s_BeginGroupHash, FocusType::Native, position);
    // Compares identity, not content: only the shared empty objects make a plain group, which
    // neither draws nor claims the mouse.
    if (content != GUIContent::none() || style != GUIStyle::none())
    {
        Event& event = CurrentEvent();
        if (event.get_type() == kEventRepaint)
            NonNull(style)->Draw(position, content, id);
        else if (position.Contains(event.get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed on every event, whatever its type, so each BeginGroup needs one EndGroup to pop it or
    // later controls stay in this group's clip.
    GUIClip::Push(position, Vector2(0, 0), Vector2(0, 0), false);
}

void GUI::EndGroup()
{
    GUIUtility::CheckOnGUI();
    DoEndGroup();
}

void GUI::DoEndGroup() { GUIClip::Pop(); }

} // namespace KolviEngine
