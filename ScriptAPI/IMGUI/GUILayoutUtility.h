#pragma once
// The automatic layout of OnGUI controls. In the layout event every control and group records an
// entry in a tree of groups; at the end of that event the tree is laid out (widths first, then
// heights); every later event of the frame walks the same tree in the same order and each control
// takes its entry's rectangle. Trees are kept per behaviour and per window in caches that live for
// the program. GUILayout is the facade scripts call.
//
// A panel runs every frame with the same shape, so the layout event is made cheap to repeat: the
// previous tree's unshared entries and groups become spares that new entries reuse; a layout event
// whose requests match the kept tree (each entry's style, sizes, stretch and margin, each group's
// inputs, the screen's size) keeps the last rectangles without laying out again; an entry keeps
// the size measuring gave it for the same text and settings; and a control's start asks the
// engine once (BeginControl) for the pass check, the event's type and, in the layout event, the
// style's layout settings. Only the layout event makes entries or options; other events walk the
// tree and allocate nothing.
//
// The layout engine: GUILayoutItem entries, GUILayoutContainer groups (one width-or-height
// algorithm over an Axis of member pointers: summed along the group, widest across it, facing
// margins give the larger gap, placement rounds half to even while the running position keeps the
// unrounded sizes), GUILayoutScrollContainer, GUILayoutWrappedItem (height from the assigned
// width), the per-behaviour and per-window GUILayoutCaches, GUILayoutUtility (rectangles, groups,
// areas, the passes) and the GUILayout facade (labels, buttons, the slider, spaces, flexible spaces
// of weight 10000, horizontal groups, areas). The header says how a repeated layout event reuses
// the last tree, its entries and their measures, and why a control's start is one engine call; a
// tree a script holds part of, an event that ends early or a used event's group is built anew at
// the next layout event. Nothing declares a window yet.
#include <array>
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/Containers.h"
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

enum class GUILayoutConstraintKind : int32_t
{
    FixedWidth = 0,
    FixedHeight = 1,
    MinWidth = 2,
    MaxWidth = 3,
    MinHeight = 4,
    MaxHeight = 5,
    StretchWidth = 6,
    StretchHeight = 7,
    Spacing = 13,
};

// What a layout control's start answers (GUILayoutUtility.INTERNAL_CALL_Internal_BeginLayoutControl):
// outside a pass; in one (in a layout event with the style's settings written); or in a layout
// event whose style's settings are the kept ones it was given, so nothing was written.
enum class GUILayoutControlStart : int32_t
{
    OutsidePass = 0,
    InPass = 1,
    KeptSettings = 2,
};

// One option a script passes: a boxed float for the sizes, a boxed int for stretch and spacing.
class GUILayoutConstraint : public sr::Object
{
    KV_CLASS(GUILayoutConstraint, sr::Object)
public:
    GUILayoutConstraint() = default;
    GUILayoutConstraint(GUILayoutConstraintKind type, sr::Object* value) : type(type), value(value) {}

    GUILayoutConstraintKind type = GUILayoutConstraintKind::FixedWidth;
    sr::Ref<sr::Object> value;
};
using GUILayoutConstraints = sr::Array<sr::Ref<GUILayoutConstraint>>;

// A margin or padding as the layout passes read it: copied from its RectOffset once a layout, since
// every pass asks for each entry's offsets several times.
struct GUILayoutOffsets
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static GUILayoutOffsets Of(RectOffset& offset);
    // Left, right, top, bottom.
    static GUILayoutOffsets Of(const int32_t (&sides)[4]);
    bool operator==(const GUILayoutOffsets&) const = default;
};

// An entry's sizes and stretch, as its style and options settle them.
struct GUILayoutSizes
{
    float minWidth = 0;
    float maxWidth = 0;
    float minHeight = 0;
    float maxHeight = 0;
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;
};

// One entry of the tree: a control, a space, or the base of a group.
class GUILayoutItem : public sr::Object
{
    KV_CLASS(GUILayoutItem, sr::Object)
public:
    GUILayoutItem();
    GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                  GUILayoutConstraints* options = nullptr);

    sr::Ref<GUIStyle> get_style() const { return m_Style; }
    void set_style(GUIStyle* style);

    virtual sr::Ref<RectOffset> get_margin();
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(GUIStyle* style);
    virtual void ApplyOptions(GUILayoutConstraints* options);
    // Copies the offsets the passes read. The width pass, the first of a layout, calls it on each
    // child before measuring it; the layout calls it on the top group.
    virtual void ReadOffsets();
    // Back to the state of a new entry with these sizes, style and options (a reused entry).
    void Reinitialize(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                      GUILayoutConstraints* options);
    GUILayoutSizes Sizes() const;
    void SetSizes(const GUILayoutSizes& sizes);

    float minWidth = 0;
    float maxWidth = 0;
    float minHeight = 0;
    float maxHeight = 0;
    Rect rect;
    int32_t stretchWidth = 0;
    int32_t stretchHeight = 0;

    static inline const Rect kDummyRect{0, 0, 1, 1};

    // Set through set_style, which applies its settings.
    sr::Ref<GUIStyle> m_Style;

protected:
    // The style and its stretch, from settings already read.
    void TakeStyleSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings);

public:
    // The margin as read by ReadOffsets (a group's: its group margin, kept in step with it).
    GUILayoutOffsets m_Margins;

    // The size measuring last gave this entry's style for a text under a constraint, with the
    // style's settings it read then: the next layout event's entry at this place takes it while
    // all of them stay, instead of measuring again.
    struct Measured
    {
        Vector2 constraint;
        GUIStyleLayoutSettings settings;
        Vector2 size;
        bool taken = false;
    };
    Measured m_Measured;
    // The text it was measured for (a reflected field of its own, as every reference is).
    sr::Ref<sr::String> m_MeasuredText;
    // Whether m_Measured answers for this style, content (a text only: an image's size is the
    // image's), settings and constraint.
    bool HasMeasured(GUIStyle* style, GUIContent* content, const GUIStyleLayoutSettings& settings,
                     const Vector2& constraint) const;
    // The same but for the settings, for a content of this text and no image.
    bool HasMeasuredText(GUIStyle* style, sr::String* text, const Vector2& constraint) const;
};

// A group: its children in call order, laid out along one axis.
class GUILayoutContainer : public GUILayoutItem
{
    KV_CLASS(GUILayoutContainer, GUILayoutItem)
public:
    GUILayoutContainer();

    sr::Ref<RectOffset> get_margin() override { return m_GroupMargin; }
    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    void ApplyStyleSettings(GUIStyle* style) override;
    void ApplyOptions(GUILayoutConstraints* options) override;
    // The group margin; the group's own width pass reads its style's padding.
    void ReadOffsets() override;

    // What the layout passes read of the group itself, taken before they run; equal inputs and
    // equal entries lay out alike.
    struct Inputs
    {
        GUIStyle* style = nullptr;
        std::array<uint32_t, 26> words{};
        bool operator==(const Inputs&) const = default;
    };
    Inputs ReadInputs();
    // The same from the settings GroupSettings(style, false) answers, read by the caller.
    Inputs ReadInputs(const GUIStyleLayoutSettings& settings);
    // The style's layout settings with the group margin for the style's margin, in one engine
    // call; resetMargin first gives the group margin the style's.
    GUIStyleLayoutSettings GroupSettings(GUIStyle& style, bool resetMargin);

    void Add(GUILayoutItem* entry) { entries->Add(sr::Ref<GUILayoutItem>(entry)); }
    // The next entry of a non-layout event; ArgumentException past the last one. Inline: every
    // control of every other event asks.
    GUILayoutItem& GetNext()
    {
        if (m_Cursor < entries->Count())
            return *(*entries)[m_Cursor++];
        ThrowPastLastEntry();
    }
    void ResetCursor() { m_Cursor = 0; }
    // Back to the state of a new group: no entries, no style, vertical (a reused group; the
    // constructor too, so both start alike).
    void ResetToEmpty();
    // The same but for the entries and the rectangle: a group of the last layout event, kept while
    // the new event asks for the same entries.
    void ResetSettings();
    // As ResetSettings followed by set_style(style), from the settings GroupSettings(style, true)
    // answers, read by the caller (a null style is the empty one).
    void ResetSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings);

    sr::Ref<sr::List<sr::Ref<GUILayoutItem>>> entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    int32_t windowID;
    int32_t m_Cursor;
    int32_t m_StretchableCountX;
    int32_t m_StretchableCountY;
    bool hasHeightOption;
    bool hasWidthOption;
    float m_ChildMinWidth;
    float m_ChildMaxWidth;
    float m_ChildMinHeight;
    float m_ChildMaxHeight;
    sr::Ref<RectOffset> m_GroupMargin;
    // The style's padding as the width pass read it.
    GUILayoutOffsets m_Paddings;
    // A layout event compares what it asks with the entries of the last one while they agree:
    // this many entries agreed so far. Once one does not, the rest of the group is built anew.
    bool m_Comparing;
    int32_t m_Compared;
    // An area's position is its opener's (the layout starts it there); any other group's is the
    // layout's.
    bool m_OwnPosition;
    // The group's inputs at the end of the last layout event.
    Inputs m_LastInputs;
    // A top group: its rectangles are a layout of the tree as it stands, over this screen; while
    // m_Unchanged the current layout event has asked for nothing else.
    bool m_LaidOut;
    bool m_Unchanged;
    float m_LaidOutWidth;
    float m_LaidOutHeight;
    bool m_LaidOutWithinTree;

    // One axis of the passes: the width and height passes differ only in the fields they read and
    // write, and in whether the group's own direction lies along the axis or across it.
    struct Axis;

private:
    [[noreturn]] void ThrowPastLastEntry() const;
    // The style and the group margin from settings GroupSettings(style, true) answered.
    void TakeGroupSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings);
    // Every setting but the style's and the group margin.
    void ResetAllButStyle();
    void CalcAxis(const Axis& axis);
    void SetGroupMargin(const Axis& axis, int32_t lead, int32_t trail);
    void Place(const Axis& axis, float start, float size);
    void PlaceAcross(const Axis& axis, float origin, float size);
    void PlaceAlong(const Axis& axis, float origin, float size);
};

// A group that scrolls when its content needs more room than it gets.
class GUILayoutScrollContainer : public GUILayoutContainer
{
    KV_CLASS(GUILayoutScrollContainer, GUILayoutContainer)
public:
    GUILayoutScrollContainer() = default;

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;

    float calcMinWidth = 0;
    float calcMaxWidth = 0;
    float calcMinHeight = 0;
    float calcMaxHeight = 0;
    float clientWidth = 0;
    float clientHeight = 0;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    sr::Ref<GUIStyle> horizontalScrollbar;
    sr::Ref<GUIStyle> verticalScrollbar;
};

// A word-wrapped control: its height follows the width the width pass gave it.
class GUILayoutWrappedItem : public GUILayoutItem
{
    KV_CLASS(GUILayoutWrappedItem, GUILayoutItem)
public:
    GUILayoutWrappedItem() = default;
    GUILayoutWrappedItem(GUIStyle* style, GUIContent* content, GUILayoutConstraints* options);

    void CalcWidth() override;
    void CalcHeight() override;

    sr::Ref<GUIContent> m_Content;
    float m_ForcedMinHeight = 0;
    float m_ForcedMaxHeight = 0;
};

class GUILayoutCache : public sr::Object
{
    KV_CLASS(GUILayoutCache, sr::Object)
public:
    GUILayoutCache();
    void CopyFrom(const GUILayoutCache& other);

    sr::Ref<GUILayoutContainer> currentGroup;
    sr::Ref<sr::Stack<sr::Ref<GUILayoutContainer>>> groupStack;
    sr::Ref<GUILayoutContainer> windows;
};

class GUILayoutUtility : public sr::Object
{
    KV_CLASS(GUILayoutUtility, sr::Object)
public:
    static sr::Ref<GUILayoutCache> SelectLayoutCache(int32_t id, bool isWindow);
    // The same for a caller that needs no reference of its own: the cache's table holds it.
    static GUILayoutCache& SelectCache(int32_t id, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutConstraints* options);
    static void Layout();
    static void LayoutFullScreen();
    static void LayoutWindows(GUILayoutContainer* group);
    static void LayoutOneContainer(GUILayoutContainer* group);

    static sr::Ref<GUILayoutContainer> OpenLayoutContainer(GUIStyle* style, GUILayoutConstraints* options,
                                                           const sr::ClassInfo& groupType);
    static void CloseLayoutContainer();
    static sr::Ref<GUILayoutContainer> CreateLayoutContainerOfType(const sr::ClassInfo& groupType);
    // An entry of the layout event: a spare one left by an earlier layout event when there is one.
    static sr::Ref<GUILayoutItem> NewEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                           GUIStyle* style, GUILayoutConstraints* options);
    static sr::Ref<GUILayoutContainer> NewGroup();

    static Rect GetRect(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options);
    static Rect GetRect(float width, float height, GUIStyle* style, GUILayoutConstraints* options);
    static Rect ReserveRect(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options);
    // The same for a caller that has checked it runs in a GUI pass and read the event's type then,
    // and in a layout event the style's settings (the facade's controls). Inline: every control of
    // every other event only takes its entry's rectangle.
    static Rect ReserveRectInPass(int32_t type, const GUIStyleLayoutSettings& settings, GUIContent* content,
                                  GUIStyle* style, GUILayoutConstraints* options)
    {
        if (type == kEventLayout)
        {
            ReserveInLayoutEvent(settings, content, style, options);
            return GUILayoutItem::kDummyRect;
        }
        if (type == kEventUsed)
            return GUILayoutItem::kDummyRect;
        return current()->currentGroup->GetNext().rect;
    }
    // What a facade control asks first, in one engine call: the pass check (ArgumentException
    // outside one) and the event's type; in a layout event also the style's settings, and for a
    // button its control id, which is all a button does in that event. For a control of a text
    // and no options, the last layout event's entry at this place that measured that text is
    // compared there too: while its settings stand it is kept, and the control's layout event is
    // done (kept).
    // The answers are the engine query's own fields (type, settings), which the call fills in place.
    struct ControlStart : GUILayoutControlQuery
    {
        bool kept = false;
    };
    static ControlStart BeginControl(GUIStyle* style, bool button, sr::String* text = nullptr,
                                     GUILayoutConstraints* options = nullptr);
    static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                            GUILayoutConstraints* options);

    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, const Rect& rect);

    // The cache in use; its fields are those of the selected cache. Made on first use and held for
    // the program; inline, since every control asks for it.
    static GUILayoutCache* current() { return s_Current ? s_Current : MakeCurrent(); }
    // A new style on first use; every read turns its stretch width off.
    static GUIStyle* spaceStyle();
    static bool IsSpace(GUIStyle* style);

private:
    static void ReserveInLayoutEvent(const GUIStyleLayoutSettings& settings, GUIContent* content, GUIStyle* style,
                                     GUILayoutConstraints* options);
    static GUILayoutCache* MakeCurrent();
    static inline GUILayoutCache* s_Current = nullptr;
    // A behaviour's tree over the screen, limited to the tree's own maximum when asked.
    static void LayoutTree(bool limitToTree);
};

// The fixed texts of the layout engine.
struct GUILayoutTexts
{
    const char* pastLastEntry = "GUILayout: the pass asks for entry %d of a group of %d entries during event type %d."
                                " The controls of this event do not match those of the layout event.\n"
                                "The GUI pass is aborted.";
    const char* groupMismatch = "GUILayout: the layout groups do not match those of the layout event (event type %d).";
    const char* notAGroup = "The layout type must be a layout group (GUILayoutContainer or derived from it).";
};
inline constexpr GUILayoutTexts kGUILayoutTexts{};

// The layout facade scripts call.
class GUILayout : public sr::Object
{
    KV_CLASS(GUILayout, sr::Object)
public:
    static sr::Ref<GUILayoutConstraint> Width(float width);
    static sr::Ref<GUILayoutConstraint> Height(float height);
    static sr::Ref<GUILayoutConstraint> ExpandWidth(bool expand);
    static sr::Ref<GUILayoutConstraint> ExpandHeight(bool expand);

    static void Label(sr::String* text, GUILayoutConstraints* options = nullptr);
    static bool Button(sr::String* text, GUILayoutConstraints* options = nullptr);
    static float HorizontalSlider(float value, float leftValue, float rightValue,
                                  GUILayoutConstraints* options = nullptr);
    static void Space(float pixels);
    static void FlexibleSpace();
    static void BeginHorizontal(GUILayoutConstraints* options = nullptr);
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options);
    static void EndHorizontal();
    static void BeginArea(const Rect& screenRect);
    static void BeginArea(const Rect& screenRect, GUIContent* content, GUIStyle* style);
    static void EndArea();
};

// Raised to leave a GUI pass early; the pass ends quietly.
class GUIExitException : public sr::Exception
{
    KV_CLASS(GUIExitException, sr::Exception)
public:
    GUIExitException() = default;
};

} // namespace KolviEngine
