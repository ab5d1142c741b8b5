#pragma once
// The services every immediate-mode control leans on: control identifiers, the hot and keyboard
// controls and one state object per control (GUIUtility); the clock the repeating controls time
// themselves by (EngineClock); the GUI class's shared state and its controls with explicit
// rectangles (GUI); and the slider's mouse handling (SliderHandler over a SliderState).
//
// GUIUtility (control identifiers, hot and keyboard controls, one state object per control,
// CheckOnGUI, GetDefaultSkin: the engine's built-in skin, or, when the engine has none, one skin of
// fresh styles made once), EngineClock (the local time, replaceable for tests), SliderHandler over
// SliderState (thumb placement, jumps, drags, paging 0.9 of the size after 250 ms then every 30 ms)
// and GUI (the skin, labels, boxes, buttons, the repeat button, sliders, scrollers and groups with
// explicit rectangles; a window's call-back CallWindowDelegate (the window's skin, its own layout
// tree, the skin before it restored); and the frame of every pass (each starting with the default
// skin), BeginGUI/EndGUI/EndGUIFromException, which the engine calls by name: the end lays the tree
// out in the layout event and always closes the engine side, also when the layout throws, and
// GUIExitException, alone or wrapped, ends a pass quietly).
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// Fixed texts of the GUI utility.
inline constexpr const char* kOutsideGUIPass = "GUI functions can only be called inside a GUI pass (OnGUI).";

class GUIUtility : public sr::Object
{
    KV_CLASS(GUIUtility, sr::Object)
public:
    // The frame the engine's GUI module calls by name around every OnGUI call.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // Lays the tree out in the layout event (layout type 1 within the tree's size, 2 full screen),
    // then always closes the engine side of the pass, also when the layout throws.
    static void EndGUI(int32_t layoutType);
    // True, and the pass closed, for the exit exception itself or wrapped as the inner one.
    static bool EndGUIFromException(sr::Exception* exception);
    static void Internal_ExitGUI();

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, const Rect& position);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t control);
    static int32_t get_keyboardControl();
    static void set_mouseUsed(bool used);
    static float get_pixelsPerPoint();
    static int32_t get_guiDepth();
    static sr::Ref<sr::String> get_systemCopyBuffer();
    // The engine's built-in skin for the stored skin mode; null when the engine has none.
    static sr::Ref<GUISkin> GetDefaultSkin();
    static void set_systemCopyBuffer(sr::String* text);
    // ArgumentException outside a GUI pass.
    static void CheckOnGUI();
    // The same check and then the current event's type, in one engine call: a control that reads
    // the type anyway asks this first.
    static int32_t CheckOnGUIAndGetEventType();
    // The control's state object, made anew when missing or of another class.
    template <class T>
    static sr::Ref<T> GetStateObject(int32_t controlId)
    {
        sr::Ref<sr::Object> state;
        if (StateCache()->TryGetValue(controlId, state) && state && state->GetClass() == &T::Class())
            return sr::Ref<T>(static_cast<T*>(state.Get()));
        sr::Ref<T> made = sr::New<T>();
        StateCache()->Set(controlId, sr::Ref<sr::Object>(made.Get()));
        return made;
    }

    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;

private:
    static sr::Dictionary<int32_t, sr::Ref<sr::Object>>* StateCache();
};

// The local date and time the repeating controls compare; tests install a clock of their own.
class EngineClock
{
public:
    using NowFunction = sr::DateTime (*)();
    static sr::DateTime now();
    // Null puts the system clock back.
    static void SetNowFunction(NowFunction function);
    static inline const sr::DateTime epoch = sr::DateTime::FromTicks(621355968000000000, sr::DateTimeKind::Utc);
};

class SliderState : public sr::Object
{
    KV_CLASS(SliderState, sr::Object)
public:
    float dragStartPos = 0;
    float dragStartValue = 0;
    bool isDragging = false;
};

// One slider for one event, on the caller's stack.
struct SliderHandler
{
    SliderHandler(const Rect& position, float currentValue, float size, float start, float end,
                  GUIStyle* slider, GUIStyle* thumb, bool horizontal, int32_t id);
    // The value after the current event.
    float Handle();

    Rect ThumbRect();
    Rect ThumbHitRect();

private:
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
    bool IsEmpty() const { return start == end; }
    float ClampValue(float value) const;
    float MousePosition() const;
    float MouseOffset() const;
    float ThumbSize();
    float PixelsPerValue();
    float ThumbFarEdge();
    int32_t TroughSide();
    float ValueUnderMouse();
    bool PagingEnabled() const;
    float PageStepValue();
    sr::Ref<SliderState> State() const;
    void StartDrag(float value);
    bool MouseInside(const Rect& rect) const;

    Rect position;
    float currentValue;
    float size;
    float start;
    float end;
    GUIStyle* slider;
    GUIStyle* thumb;
    bool horizontal;
    int32_t id;
    Event* event;
};

using GUIWindowFunction = sr::Func<void(int32_t)>;

class GUI
{
public:
    // Both refuse outside a GUI pass; a missing or destroyed skin sets the default one (none: the
    // skin in force stays).
    static sr::Ref<GUISkin> get_skin();
    static void set_skin(GUISkin* skin);
    // A window's call-back with the window's skin, laid out as the window's own tree (of the fixed
    // size when forced); the skin in force before is back afterwards, whatever the call-back set.
    static void CallWindowDelegate(GUIWindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                                   float height, GUIStyle* style);
    static void set_changed(bool changed);
    static bool get_usePageScrollbars();
    static void InternalRepaintEditorWindow();

    static void Label(const Rect& position, sr::String* text);
    static void Label(const Rect& position, GUIContent* content, GUIStyle* style);
    static void Box(const Rect& position, GUIContent* content, GUIStyle* style);
    static bool Button(const Rect& position, sr::String* text);
    static bool Button(const Rect& position, GUIContent* content, GUIStyle* style);
    // The engine's label and button without the check, for a control that has just made it.
    static void DoLabel(const Rect& position, GUIContent* content, GUIStyle* style);
    static bool DoButton(const Rect& position, GUIContent* content, GUIStyle* style);
    // True in each repaint while held with the pointer over it, and on a release over it.
    static bool DoRepeatButton(const Rect& position, GUIContent* content, GUIStyle* style, FocusType focus);
    // True on the first repaint of a press, 250 ms later, then every 30 ms.
    static bool ScrollerRepeatButton(int32_t scrollerId, const Rect& position, GUIStyle* style);
    static float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue,
                                  GUIStyle* slider, GUIStyle* thumb);
    static float Slider(const Rect& position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horizontal, int32_t id);
    static float VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style);
    static float Scroller(const Rect& position, float value, float size, float leftValue, float rightValue,
                          GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                          bool horizontal);
    static void BeginGroup(const Rect& position);
    static void BeginGroup(const Rect& position, GUIContent* content, GUIStyle* style);
    static void EndGroup();
    // The group and its end without the check, for a layout area that has just made it.
    static void DoBeginGroup(const Rect& position, GUIContent* content, GUIStyle* style);
    static void DoEndGroup();

    static inline float s_ScrollStepSize = 10;
    static inline int32_t s_ScrollControlId = 0;
    static inline int32_t s_HotTextField = -1;
    static inline int32_t scrollTroughSide = 0;
    static sr::DateTime nextScrollStepTime;
    static sr::StaticRef<GUISkin> s_Skin;
    static const int32_t s_BoxHash;
    static const int32_t s_RepeatButtonHash;
    static const int32_t s_SliderHash;
    static const int32_t s_BeginGroupHash;
};

// The text scratch of GUIContent::Temp, filled as Temp fills it and handed out as it is: the scratch
// lives as long as the program, so a control that uses it at once needs no counted handle.
GUIContent* TempTextContent(sr::String* text);

// The three styles a vertical scrollbar looks up by its own style's name and these suffixes.
inline constexpr const char* kScrollbarThumbSuffix = "Thumb";
inline constexpr const char* kScrollbarUpButtonSuffix = "UpButton";
inline constexpr const char* kScrollbarDownButtonSuffix = "DownButton";

} // namespace KolviEngine
