// The layout engine (entries, groups, scroll groups, word-wrapped entries, the per-id caches), the
// frame of a GUI pass around it and the GUILayout facade.
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace KolviEngine {

KV_REFLECT(GUILayoutConstraint, "KolviEngine", "GUILayoutConstraint", kEngineAssembly)
{
    KV_F(value).Private();
}
KV_REFLECT(GUILayoutItem, "KolviEngine", "GUILayoutItem", kEngineAssembly)
{
    KV_F(minWidth);
    KV_F(maxWidth);
    KV_F(minHeight);
    KV_F(maxHeight);
    KV_F(stretchWidth);
    KV_F(stretchHeight);
    KV_F(m_Style).Private();
    KV_F(m_MeasuredText).Private();
}
KV_REFLECT(GUILayoutContainer, "KolviEngine", "GUILayoutContainer", kEngineAssembly)
{
    KV_F(entries);
    KV_F(isVertical);
    KV_F(resetCoords);
    KV_F(spacing);
    KV_F(windowID);
    KV_F(m_GroupMargin).Private();
}
KV_REFLECT(GUILayoutScrollContainer, "KolviEngine", "GUILayoutScrollContainer", kEngineAssembly)
{
    KV_F(clientWidth);
    KV_F(clientHeight);
    KV_F(horizontalScrollbar);
    KV_F(verticalScrollbar);
}
KV_REFLECT(GUILayoutWrappedItem, "KolviEngine", "GUILayoutWrappedItem", kEngineAssembly)
{
    KV_F(m_Content).Private();
}
KV_REFLECT(GUILayoutCache, "KolviEngine", "GUILayoutCache", kEngineAssembly)
{
    KV_F(currentGroup);
    KV_F(groupStack);
    KV_F(windows);
}
KV_REFLECT(GUILayoutUtility, "KolviEngine", "GUILayoutUtility", kEngineAssembly) {}
KV_REFLECT(GUILayout, "KolviEngine", "GUILayout", kEngineAssembly) {}
KV_REFLECT(GUIExitException, "KolviEngine", "GUIExitException", kEngineAssembly) {}

namespace {

constexpr float kScrollGroupMinimum = 32;
constexpr int32_t kFlexibleSpaceWeight = 10000;
constexpr const char* kSliderSampleText = "Mj";

// Read through the current event itself: every control asks, and a copied reference would cost a
// count up and down each time. The engine call is made here (Event::get_type's own), inlined into
// every caller: each group of every other event asks twice.
[[gnu::always_inline]] inline int32_t CurrentEventType()
{
    return InternalCalls::Event_get_type(&*Event::s_Current);
}

// The plain entry and group classes, compared with every entry's in a layout event: looked up once
// rather than through the class's build check at each comparison, and inlined (every control and
// group of every pass asks).
[[gnu::always_inline]] inline const sr::ClassInfo* PlainEntryClass()
{
    static const sr::ClassInfo* const plain = &GUILayoutItem::Class();
    return plain;
}
[[gnu::always_inline]] inline const sr::ClassInfo* PlainGroupClass()
{
    static const sr::ClassInfo* const plain = &GUILayoutContainer::Class();
    return plain;
}

// Below the minimum gives the minimum, else above the maximum the maximum.
float Clamp(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}

float FloatOption(const GUILayoutConstraint& option) { return sr::Unbox<float>(option.value.Get()); }
int32_t IntOption(const GUILayoutConstraint& option) { return sr::Unbox<int32_t>(option.value.Get()); }

template <class Each>
void ForEachOption(GUILayoutConstraints* options, Each each)
{
    if (!options)
        return;
    for (const sr::Ref<GUILayoutConstraint>& option : *options)
    {
        if (!option)
            sr::ThrowNullReference();
        each(*option);
    }
}

// A style's own stretch: none where it fixes the size.
int32_t StretchesWidth(const GUIStyleLayoutSettings& style) { return style.fixedWidth == 0 && style.stretchWidth ? 1 : 0; }
int32_t StretchesHeight(const GUIStyleLayoutSettings& style)
{
    return style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
}

// A scrollbar style's extent across the view and its margin on the content's side; nothing for a
// scroll group whose opener set no style.
float ScrollbarWidth(GUIStyle* bar) { return bar ? bar->get_fixedWidth() + bar->get_margin()->get_left() : 0; }
float ScrollbarHeight(GUIStyle* bar) { return bar ? bar->get_fixedHeight() + bar->get_margin()->get_top() : 0; }

sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>* StoredCaches(bool windows)
{
    static sr::StaticRef<sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>> layouts;
    static sr::StaticRef<sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>> windowLayouts;
    sr::StaticRef<sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>>& stored = windows ? windowLayouts : layouts;
    if (!stored)
        stored = sr::New<sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>>();
    return stored.Get();
}

// The skin a facade control takes its style from before its first engine call: without one,
// outside a pass the pass error still comes first.
GUISkin& SkinOfControl()
{
    if (!GUI::s_Skin)
    {
        GUIUtility::CheckOnGUI();
        sr::ThrowNullReference();
    }
    return *GUI::s_Skin.Get();
}

// Options exist for the layout event only; every other event ignores them, so they are not made.
template <class... Made>
sr::Ref<GUILayoutConstraints> LayoutOptions(Made... made)
{
    if (CurrentEventType() != kEventLayout)
        return nullptr;
    sr::Ref<GUILayoutConstraints> options = GUILayoutConstraints::New(sizeof...(Made));
    uintptr_t index = 0;
    (((*options)[index++] = made()), ...);
    return options;
}

} // namespace

GUILayoutOffsets GUILayoutOffsets::Of(RectOffset& offset)
{
    return {offset.get_left(), offset.get_right(), offset.get_top(), offset.get_bottom()};
}

GUILayoutOffsets GUILayoutOffsets::Of(const int32_t (&sides)[4]) { return {sides[0], sides[1], sides[2], sides[3]}; }

// GUILayoutItem

GUILayoutItem::GUILayoutItem() { set_style(GUIStyle::none()); }

GUILayoutItem::GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                             GUILayoutConstraints* options)
{
    Reinitialize(minWidth, maxWidth, minHeight, maxHeight, style, options);
}

void GUILayoutItem::Reinitialize(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                 GUILayoutConstraints* options)
{
    this->minWidth = minWidth;
    this->maxWidth = maxWidth;
    this->minHeight = minHeight;
    this->maxHeight = maxHeight;
    rect = Rect();
    set_style(style);
    ApplyOptions(options);
}

void GUILayoutItem::set_style(GUIStyle* style)
{
    GUIStyle* taken = style ? style : GUIStyle::none();
    if (m_Style.Get() != taken) // a kept entry mostly keeps its style: no count up and down
        m_Style = taken;
    ApplyStyleSettings(taken);
}

sr::Ref<RectOffset> GUILayoutItem::get_margin() { return m_Style->get_margin(); }

void GUILayoutItem::ReadOffsets() { m_Margins = GUILayoutOffsets::Of(*get_margin()); }

void GUILayoutItem::SetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutItem::SetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

void GUILayoutItem::ApplyStyleSettings(GUIStyle* style) { TakeStyleSettings(style, style->GetLayoutSettings()); }

void GUILayoutItem::TakeStyleSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings)
{
    stretchWidth = StretchesWidth(settings);
    stretchHeight = StretchesHeight(settings);
    if (m_Style.Get() != style) // mostly the style it has already
        m_Style = style;
}

namespace {

// The options' sizes and stretch over those of the style.
void ApplyOptionsTo(GUILayoutSizes& sizes, GUILayoutConstraints* options)
{
    ForEachOption(options, [&sizes](const GUILayoutConstraint& option) {
        switch (option.type)
        {
        case GUILayoutConstraintKind::FixedWidth:
            sizes.minWidth = sizes.maxWidth = FloatOption(option);
            sizes.stretchWidth = 0;
            break;
        case GUILayoutConstraintKind::FixedHeight:
            sizes.minHeight = sizes.maxHeight = FloatOption(option);
            sizes.stretchHeight = 0;
            break;
        case GUILayoutConstraintKind::MinWidth:
            sizes.minWidth = FloatOption(option);
            sizes.maxWidth = std::max(sizes.maxWidth, sizes.minWidth);
            break;
        case GUILayoutConstraintKind::MaxWidth:
            sizes.maxWidth = FloatOption(option);
            sizes.minWidth = std::min(sizes.minWidth, sizes.maxWidth);
            sizes.stretchWidth = 0;
            break;
        case GUILayoutConstraintKind::MinHeight:
            sizes.minHeight = FloatOption(option);
            sizes.maxHeight = std::max(sizes.maxHeight, sizes.minHeight);
            break;
        case GUILayoutConstraintKind::MaxHeight:
            sizes.maxHeight = FloatOption(option);
            sizes.minHeight = std::min(sizes.minHeight, sizes.maxHeight);
            sizes.stretchHeight = 0;
            break;
        case GUILayoutConstraintKind::StretchWidth:
            sizes.stretchWidth = IntOption(option);
            break;
        case GUILayoutConstraintKind::StretchHeight:
            sizes.stretchHeight = IntOption(option);
            break;
        default:
            break;
        }
    });
    if (sizes.maxWidth != 0 && sizes.maxWidth < sizes.minWidth)
        sizes.maxWidth = sizes.minWidth;
    if (sizes.maxHeight != 0 && sizes.maxHeight < sizes.minHeight)
        sizes.maxHeight = sizes.minHeight;
}

} // namespace

GUILayoutSizes GUILayoutItem::Sizes() const
{
    return {minWidth, maxWidth, minHeight, maxHeight, stretchWidth, stretchHeight};
}

void GUILayoutItem::SetSizes(const GUILayoutSizes& sizes)
{
    minWidth = sizes.minWidth;
    maxWidth = sizes.maxWidth;
    minHeight = sizes.minHeight;
    maxHeight = sizes.maxHeight;
    stretchWidth = sizes.stretchWidth;
    stretchHeight = sizes.stretchHeight;
}

void GUILayoutItem::ApplyOptions(GUILayoutConstraints* options)
{
    if (!options)
        return;
    GUILayoutSizes sizes = Sizes();
    ApplyOptionsTo(sizes, options);
    SetSizes(sizes);
}

// Inline: every label and button of a text in a repeated layout event asks (only this file does).
[[gnu::always_inline]] inline bool GUILayoutItem::HasMeasuredText(GUIStyle* style, sr::String* text,
                                                                  const Vector2& constraint) const
{
    return m_Measured.taken && m_Style.Get() == style && m_Measured.constraint.x == constraint.x &&
           m_Measured.constraint.y == constraint.y &&
           (m_MeasuredText.Get() == text || sr::StringEquals(m_MeasuredText.Get(), text));
}

bool GUILayoutItem::HasMeasured(GUIStyle* style, GUIContent* content, const GUIStyleLayoutSettings& settings,
                                const Vector2& constraint) const
{
    return content && !content->m_Image && HasMeasuredText(style, content->m_Text.Get(), constraint) &&
           m_Measured.settings == settings;
}

// GUILayoutContainer

// The fields one axis of the passes reads and writes. "Along" is the group's own direction.
struct GUILayoutContainer::Axis
{
    float GUILayoutItem::*min;
    float GUILayoutItem::*max;
    int32_t GUILayoutItem::*stretch;
    float GUILayoutContainer::*childMin;
    float GUILayoutContainer::*childMax;
    int32_t GUILayoutContainer::*stretchCount;
    // The option flag of the other axis keeps this axis' paddings.
    bool GUILayoutContainer::*keepsPaddings;
    float Rect::*position;
    float Rect::*size;
    int32_t GUILayoutOffsets::*lead;
    int32_t GUILayoutOffsets::*trail;
    void (RectOffset::*setLead)(int32_t);
    void (RectOffset::*setTrail)(int32_t);
    float (GUIStyle::*fixedSize)();
    bool (GUIStyle::*stretchSetting)();
    void (GUILayoutItem::*calc)();
    void (GUILayoutItem::*place)(float, float);
    bool alongWhenVertical;
    // The width pass counts margins into the widest child across the group; the height pass does not.
    bool acrossCountsMargins;
    // The width pass is the first of a layout: it reads the offsets the later passes use.
    bool readsOffsets;
};

namespace {

const GUILayoutContainer::Axis& WidthAxis();
const GUILayoutContainer::Axis& HeightAxis();

} // namespace

GUILayoutContainer::GUILayoutContainer()
    : entries(sr::New<sr::List<sr::Ref<GUILayoutItem>>>()), m_GroupMargin(sr::New<RectOffset>())
{
    ResetToEmpty();
}

void GUILayoutContainer::ResetToEmpty()
{
    entries->Clear();
    rect = Rect();
    m_LastInputs = Inputs{};
    m_LaidOut = m_Unchanged = m_LaidOutWithinTree = false;
    m_LaidOutWidth = m_LaidOutHeight = 0;
    ResetSettings();
}

void GUILayoutContainer::ResetSettings()
{
    ResetAllButStyle();
    // The empty style's stretch settings; its margin is not copied, the group's is zeroed (a
    // script may have given the empty style a margin). Read with the group margin in one call,
    // which is mostly zero already: every layout event resets its top group and windows.
    GUIStyle* none = GUIStyle::none();
    const GUIStyleLayoutSettings settings = GroupSettings(*none, false);
    TakeStyleSettings(none, settings);
    if (GUILayoutOffsets::Of(settings.margin) == GUILayoutOffsets{})
        return;
    m_GroupMargin->set_left(0);
    m_GroupMargin->set_right(0);
    m_GroupMargin->set_top(0);
    m_GroupMargin->set_bottom(0);
}

void GUILayoutContainer::ResetSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings)
{
    ResetAllButStyle();
    TakeGroupSettings(style ? style : GUIStyle::none(), settings);
}

void GUILayoutContainer::ResetAllButStyle()
{
    minWidth = maxWidth = minHeight = maxHeight = 0;
    isVertical = true;
    resetCoords = false;
    spacing = 0;
    windowID = -1;
    m_Cursor = 0;
    m_StretchableCountX = m_StretchableCountY = 0;
    hasHeightOption = hasWidthOption = false;
    m_ChildMinWidth = m_ChildMaxWidth = m_ChildMinHeight = m_ChildMaxHeight = 0;
    m_Margins = GUILayoutOffsets{};
    m_Comparing = false;
    m_Compared = 0;
    m_OwnPosition = false;
}

GUILayoutContainer::Inputs GUILayoutContainer::ReadInputs() { return ReadInputs(GroupSettings(*m_Style.Get(), false)); }

GUILayoutContainer::Inputs GUILayoutContainer::ReadInputs(const GUIStyleLayoutSettings& settings)
{
    Inputs inputs;
    inputs.style = m_Style.Get();
    const GUILayoutOffsets margin = GUILayoutOffsets::Of(settings.margin);
    const GUILayoutOffsets padding = GUILayoutOffsets::Of(settings.padding);
    const auto word = [](float value) { return std::bit_cast<uint32_t>(value); };
    const auto whole = [](int32_t value) { return uint32_t(value); };
    inputs.words = {word(minWidth),          word(maxWidth),         word(minHeight),
                    word(maxHeight),         whole(stretchWidth),    whole(stretchHeight),
                    isVertical,              resetCoords,            hasWidthOption,
                    hasHeightOption,         word(spacing),          whole(windowID),
                    whole(margin.left),      whole(margin.right),    whole(margin.top),
                    whole(margin.bottom),    whole(padding.left),    whole(padding.right),
                    whole(padding.top),      whole(padding.bottom),  word(settings.fixedWidth),
                    word(settings.fixedHeight), settings.stretchWidth,   settings.stretchHeight,
                    word(m_OwnPosition ? rect.x : 0), word(m_OwnPosition ? rect.y : 0)};
    return inputs;
}

GUIStyleLayoutSettings GUILayoutContainer::GroupSettings(GUIStyle& style, bool resetMargin)
{
    GUIStyleLayoutSettings settings;
    InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_GetGroupLayoutSettings(nullptr, style.m_Native,
                                                                                m_GroupMargin.Get(), resetMargin,
                                                                                &settings);
    return settings;
}

void GUILayoutContainer::ApplyStyleSettings(GUIStyle* style)
{
    if (!m_GroupMargin)
    {
        // The base constructor's empty style: the margin is made zero right after.
        TakeStyleSettings(style, style->GetLayoutSettings());
        return;
    }
    TakeGroupSettings(style, GroupSettings(*style, true));
}

void GUILayoutContainer::TakeGroupSettings(GUIStyle* style, const GUIStyleLayoutSettings& settings)
{
    TakeStyleSettings(style, settings);
    m_Margins = GUILayoutOffsets::Of(settings.margin);
}

// A script may have changed the group margin since the style was set.
void GUILayoutContainer::ReadOffsets() { m_Margins = GUILayoutOffsets::Of(*m_GroupMargin); }

void GUILayoutContainer::SetGroupMargin(const Axis& axis, int32_t lead, int32_t trail)
{
    (m_GroupMargin.Get()->*axis.setLead)(lead);
    (m_GroupMargin.Get()->*axis.setTrail)(trail);
    m_Margins.*axis.lead = lead;
    m_Margins.*axis.trail = trail;
}

void GUILayoutContainer::ApplyOptions(GUILayoutConstraints* options)
{
    if (!options)
        return;
    GUILayoutItem::ApplyOptions(options);
    ForEachOption(options, [this](const GUILayoutConstraint& option) {
        switch (option.type)
        {
        case GUILayoutConstraintKind::FixedWidth:
        case GUILayoutConstraintKind::MinWidth:
        case GUILayoutConstraintKind::MaxWidth:
            hasWidthOption = true;
            break;
        case GUILayoutConstraintKind::FixedHeight:
        case GUILayoutConstraintKind::MinHeight:
        case GUILayoutConstraintKind::MaxHeight:
            hasHeightOption = true;
            break;
        case GUILayoutConstraintKind::Spacing:
            spacing = float(IntOption(option));
            break;
        default:
            break;
        }
    });
}

void GUILayoutContainer::ThrowPastLastEntry() const
{
    sr::ThrowFormatted(sr::ArgumentException::Class(), kGUILayoutTexts.pastLastEntry, m_Cursor, entries->Count(),
                       Event::current()->get_rawType());
}

namespace {

const GUILayoutContainer::Axis& WidthAxis()
{
    static const GUILayoutContainer::Axis axis{
        &GUILayoutItem::minWidth, &GUILayoutItem::maxWidth, &GUILayoutItem::stretchWidth,
        &GUILayoutContainer::m_ChildMinWidth, &GUILayoutContainer::m_ChildMaxWidth,
        &GUILayoutContainer::m_StretchableCountX, &GUILayoutContainer::hasHeightOption, &Rect::x, &Rect::width,
        &GUILayoutOffsets::left, &GUILayoutOffsets::right, &RectOffset::set_left, &RectOffset::set_right,
        &GUIStyle::get_fixedWidth, &GUIStyle::get_stretchWidth, &GUILayoutItem::CalcWidth,
        &GUILayoutItem::SetHorizontal, false, true, true};
    return axis;
}

const GUILayoutContainer::Axis& HeightAxis()
{
    static const GUILayoutContainer::Axis axis{
        &GUILayoutItem::minHeight, &GUILayoutItem::maxHeight, &GUILayoutItem::stretchHeight,
        &GUILayoutContainer::m_ChildMinHeight, &GUILayoutContainer::m_ChildMaxHeight,
        &GUILayoutContainer::m_StretchableCountY, &GUILayoutContainer::hasWidthOption, &Rect::y, &Rect::height,
        &GUILayoutOffsets::top, &GUILayoutOffsets::bottom, &RectOffset::set_top, &RectOffset::set_bottom,
        &GUIStyle::get_fixedHeight, &GUIStyle::get_stretchHeight, &GUILayoutItem::CalcHeight,
        &GUILayoutItem::SetVertical, true, false, false};
    return axis;
}

} // namespace

void GUILayoutContainer::CalcWidth() { CalcAxis(WidthAxis()); }
void GUILayoutContainer::CalcHeight() { CalcAxis(HeightAxis()); }
void GUILayoutContainer::SetHorizontal(float x, float width) { Place(WidthAxis(), x, width); }
void GUILayoutContainer::SetVertical(float y, float height) { Place(HeightAxis(), y, height); }

void GUILayoutContainer::CalcAxis(const Axis& axis)
{
    GUIStyle* style = m_Style.Get();
    if (axis.readsOffsets)
        m_Paddings = GUILayoutOffsets::Of(*style->get_padding());
    const GUILayoutOffsets& padding = m_Paddings;
    const auto lead = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.lead; };
    const auto trail = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.trail; };
    float& ownMin = this->*axis.min;
    float& ownMax = this->*axis.max;
    int32_t& ownStretch = this->*axis.stretch;
    if (entries->Count() == 0)
    {
        ownMin = ownMax = float(lead(padding) + trail(padding));
        return;
    }
    float& childMin = this->*axis.childMin;
    float& childMax = this->*axis.childMax;
    int32_t& stretchCount = this->*axis.stretchCount;
    childMin = childMax = 0;
    stretchCount = 0;
    int32_t leadMin = 0;
    int32_t trailMin = 0;
    bool first = true;
    if (isVertical == axis.alongWhenVertical)
    {
        int32_t lastMargin = 0;
        for (const sr::Ref<GUILayoutItem>& e : *entries)
        {
            if (axis.readsOffsets)
                e->ReadOffsets();
            (e.Get()->*axis.calc)();
            if (!GUILayoutUtility::IsSpace(e->m_Style.Get()))
            {
                const GUILayoutOffsets& margin = e->m_Margins;
                const int32_t gap = first ? 0 : std::max(lastMargin, lead(margin));
                first = false;
                childMin += e.Get()->*axis.min + spacing + float(gap);
                childMax += e.Get()->*axis.max + spacing + float(gap);
                lastMargin = trail(margin);
            }
            else
            {
                childMin += e.Get()->*axis.min;
                childMax += e.Get()->*axis.max;
            }
            stretchCount += e.Get()->*axis.stretch;
        }
        childMin -= spacing;
        childMax -= spacing;
        leadMin = lead((*entries)[0]->m_Margins);
        trailMin = lastMargin;
    }
    else
    {
        for (const sr::Ref<GUILayoutItem>& e : *entries)
        {
            if (axis.readsOffsets)
                e->ReadOffsets();
            (e.Get()->*axis.calc)();
            if (!GUILayoutUtility::IsSpace(e->m_Style.Get()))
            {
                const GUILayoutOffsets& margin = e->m_Margins;
                leadMin = first ? lead(margin) : std::min(lead(margin), leadMin);
                trailMin = first ? trail(margin) : std::min(trail(margin), trailMin);
                first = false;
                const float margins = axis.acrossCountsMargins ? float(lead(margin) + trail(margin)) : 0;
                childMin = std::max(e.Get()->*axis.min + margins, childMin);
                childMax = std::max(e.Get()->*axis.max + margins, childMax);
            }
            stretchCount += e.Get()->*axis.stretch;
        }
        if (axis.acrossCountsMargins)
        {
            childMin -= float(leadMin + trailMin);
            childMax -= float(leadMin + trailMin);
        }
    }

    float leadPad = 0;
    float trailPad = 0;
    if (style != GUIStyle::none() || this->*axis.keepsPaddings)
    {
        leadPad = float(std::max(lead(padding), leadMin));
        trailPad = float(std::max(trail(padding), trailMin));
    }
    else
    {
        // A group without a style of its own passes its children's margins outward.
        SetGroupMargin(axis, leadMin, trailMin);
    }
    ownMin = std::max(ownMin, childMin + leadPad + trailPad);
    if (ownMax == 0)
    {
        ownStretch += stretchCount + ((style->*axis.stretchSetting)() ? 1 : 0);
        ownMax = childMax + leadPad + trailPad;
    }
    else
    {
        ownStretch = 0;
    }
    ownMax = std::max(ownMax, ownMin);
    const float fixedSize = (style->*axis.fixedSize)();
    if (fixedSize != 0)
    {
        ownMin = ownMax = fixedSize;
        ownStretch = 0;
    }
}

void GUILayoutContainer::Place(const Axis& axis, float start, float size)
{
    rect.*axis.position = start;
    rect.*axis.size = size;
    if (entries->Count() == 0)
        return;
    const float origin = resetCoords ? 0 : start;
    if (isVertical == axis.alongWhenVertical)
        PlaceAlong(axis, origin, size);
    else
        PlaceAcross(axis, origin, size);
}

void GUILayoutContainer::PlaceAcross(const Axis& axis, float origin, float size)
{
    const auto lead = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.lead; };
    const auto trail = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.trail; };
    const bool plain = m_Style.Get() == GUIStyle::none();
    const GUILayoutOffsets& padding = m_Paddings;
    // Without a style the margins passed outward are taken back from the children's room.
    const float plainStart = origin - float(lead(m_Margins));
    const float plainSize = size + float(lead(m_Margins) + trail(m_Margins));
    for (const sr::Ref<GUILayoutItem>& e : *entries)
    {
        const GUILayoutOffsets& margin = e->m_Margins;
        float childStart;
        float childSize;
        if (plain)
        {
            childStart = plainStart + float(lead(margin));
            childSize = plainSize - float(lead(margin) + trail(margin));
        }
        else
        {
            const int32_t before = std::max(lead(margin), lead(padding));
            const int32_t after = std::max(trail(margin), trail(padding));
            childStart = origin + float(before);
            childSize = size - float(after + before);
        }
        if (e.Get()->*axis.stretch == 0)
            childSize = Clamp(childSize, e.Get()->*axis.min, e.Get()->*axis.max);
        (e.Get()->*axis.place)(childStart, childSize);
    }
}

void GUILayoutContainer::PlaceAlong(const Axis& axis, float origin, float size)
{
    const auto lead = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.lead; };
    const auto trail = [&axis](const GUILayoutOffsets& offsets) { return offsets.*axis.trail; };
    float position = origin;
    if (m_Style.Get() != GUIStyle::none())
    {
        const GUILayoutOffsets& padding = m_Paddings;
        const int32_t before = std::max(lead(padding), lead((*entries)[0]->m_Margins));
        const int32_t after = std::max(trail(padding), trail((*entries)[entries->Count() - 1]->m_Margins));
        position += float(before);
        size -= float(after + before);
    }
    size -= spacing * float(entries->Count() - 1);
    const float childMin = this->*axis.childMin;
    const float childMax = this->*axis.childMax;
    const int32_t stretchCount = this->*axis.stretchCount;
    float t = 0;
    if (childMin != childMax)
        t = Clamp((size - childMin) / (childMax - childMin), 0, 1);
    float extra = 0;
    if (size > childMax && stretchCount > 0)
        extra = (size - childMax) / float(stretchCount);
    int32_t lastMargin = 0;
    bool first = true;
    for (const sr::Ref<GUILayoutItem>& e : *entries)
    {
        const float childSize =
            Mathf::Lerp(e.Get()->*axis.min, e.Get()->*axis.max, t) + extra * float(e.Get()->*axis.stretch);
        if (!GUILayoutUtility::IsSpace(e->m_Style.Get()))
        {
            const GUILayoutOffsets& margin = e->m_Margins;
            position += float(std::max(lastMargin, first ? 0 : lead(margin)));
            lastMargin = trail(margin);
            first = false;
        }
        (e.Get()->*axis.place)(Mathf::Round(position), Mathf::Round(childSize));
        position += childSize + spacing; // the running position keeps the unrounded size
    }
}

// GUILayoutScrollContainer

void GUILayoutScrollContainer::CalcWidth()
{
    const float keptMin = minWidth;
    const float keptMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0;
    GUILayoutContainer::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    minWidth = std::min(minWidth, kScrollGroupMinimum);
    if (keptMin != 0)
        minWidth = keptMin;
    if (keptMax != 0)
    {
        maxWidth = keptMax;
        stretchWidth = 0;
    }
}

void GUILayoutScrollContainer::CalcHeight()
{
    const float keptMin = minHeight;
    const float keptMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0;
    GUILayoutContainer::CalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    if (needsHorizontalScrollbar)
    {
        const float bar = ScrollbarHeight(horizontalScrollbar.Get());
        minHeight += bar;
        maxHeight += bar;
    }
    if (!allowVerticalScroll)
        return;
    minHeight = std::min(minHeight, kScrollGroupMinimum);
    if (keptMin != 0)
        minHeight = keptMin;
    if (keptMax != 0)
    {
        maxHeight = keptMax;
        stretchHeight = 0;
    }
}

void GUILayoutScrollContainer::SetHorizontal(float x, float width)
{
    const float clientRoom = needsVerticalScrollbar ? width - ScrollbarWidth(verticalScrollbar.Get()) : width;
    if (allowHorizontalScroll && clientRoom < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutContainer::SetHorizontal(x, calcMinWidth);
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutContainer::SetHorizontal(x, clientRoom);
    rect.width = width;
    clientWidth = clientRoom;
}

void GUILayoutScrollContainer::SetVertical(float y, float height)
{
    const float clientRoom = needsHorizontalScrollbar ? height - ScrollbarHeight(horizontalScrollbar.Get()) : height;
    if (allowVerticalScroll && clientRoom < calcMinHeight)
    {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // Redo the width with room for a vertical scrollbar.
            clientWidth = std::max(rect.width - ScrollbarWidth(verticalScrollbar.Get()), calcMinWidth);
            const float outerWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            CalcHeight();
            rect.width = outerWidth;
        }
        const float keptMin = minHeight;
        const float keptMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutContainer::SetVertical(y, calcMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutContainer::SetVertical(y, clientRoom);
    rect.height = height;
    clientHeight = clientRoom;
}

// GUILayoutWrappedItem

GUILayoutWrappedItem::GUILayoutWrappedItem(GUIStyle* style, GUIContent* content, GUILayoutConstraints* options)
    : GUILayoutItem(0, 0, 0, 0, style, options), m_Content(sr::New<GUIContent>(content)),
      m_ForcedMinHeight(minHeight), m_ForcedMaxHeight(maxHeight)
{
}

void GUILayoutWrappedItem::CalcWidth()
{
    if (minWidth != 0 && maxWidth != 0)
        return;
    float measuredMin = 0;
    float measuredMax = 0;
    m_Style->CalcMinMaxWidth(m_Content.Get(), &measuredMin, &measuredMax);
    if (minWidth == 0)
        minWidth = measuredMin;
    if (maxWidth == 0)
        maxWidth = measuredMax;
}

void GUILayoutWrappedItem::CalcHeight()
{
    if (m_ForcedMinHeight != 0 && m_ForcedMaxHeight != 0)
        return;
    const float measured = m_Style->CalcHeight(m_Content.Get(), rect.width);
    minHeight = m_ForcedMinHeight != 0 ? m_ForcedMinHeight : measured;
    maxHeight = m_ForcedMaxHeight != 0 ? m_ForcedMaxHeight : measured;
}

// GUILayoutCache

GUILayoutCache::GUILayoutCache()
    : currentGroup(sr::New<GUILayoutContainer>()), groupStack(sr::New<sr::Stack<sr::Ref<GUILayoutContainer>>>()),
      windows(sr::New<GUILayoutContainer>())
{
    groupStack->Push(currentGroup);
}

// Every pass selects its cache at its start and end, mostly the one in use: a field that already
// matches is not assigned, which would count its reference up and down.
void GUILayoutCache::CopyFrom(const GUILayoutCache& other)
{
    if (currentGroup.Get() != other.currentGroup.Get())
        currentGroup = other.currentGroup;
    if (groupStack.Get() != other.groupStack.Get())
        groupStack = other.groupStack;
    if (windows.Get() != other.windows.Get())
        windows = other.windows;
}

// GUILayoutUtility

GUILayoutCache* GUILayoutUtility::MakeCurrent()
{
    static sr::StaticRef<GUILayoutCache> held;
    held = sr::New<GUILayoutCache>();
    s_Current = held.Get();
    return s_Current;
}

namespace {

sr::StaticRef<GUIStyle>& StoredSpaceStyle()
{
    static sr::StaticRef<GUIStyle> style;
    return style;
}

} // namespace

GUIStyle* GUILayoutUtility::spaceStyle()
{
    sr::StaticRef<GUIStyle>& style = StoredSpaceStyle();
    if (!style)
        style = sr::New<GUIStyle>();
    style->set_stretchWidth(false);
    return style.Get();
}

// Identity only: the layout passes ask this of every entry, and reading the style would reset its
// stretch width each time.
bool GUILayoutUtility::IsSpace(GUIStyle* style) { return style && style == StoredSpaceStyle().Get(); }

sr::Ref<GUILayoutCache> GUILayoutUtility::SelectLayoutCache(int32_t id, bool isWindow)
{
    return sr::Ref<GUILayoutCache>(&SelectCache(id, isWindow));
}

// Every pass selects its behaviour's cache at its start and again at its end, mostly the one it
// selected last: that one is not looked up again. The stored caches are never removed, so a cache
// found for a key stays the key's, held by its table.
GUILayoutCache& GUILayoutUtility::SelectCache(int32_t id, bool isWindow)
{
    static GUILayoutCache* lastSelected = nullptr;
    static int32_t lastID = 0;
    static bool lastIsWindow = false;
    if (!lastSelected || lastID != id || lastIsWindow != isWindow)
    {
        sr::Dictionary<int32_t, sr::Ref<GUILayoutCache>>* stored = StoredCaches(isWindow);
        sr::Ref<GUILayoutCache> cache;
        if (!stored->TryGetValue(id, cache))
        {
            cache = sr::New<GUILayoutCache>();
            stored->Set(id, cache);
        }
        lastSelected = cache.Get();
        lastID = id;
        lastIsWindow = isWindow;
    }
    current()->CopyFrom(*lastSelected);
    return *lastSelected;
}

namespace {

// Entries and plain groups of earlier layout events that nothing else held: every layout event
// rebuilds its tree, and reusing them spares making and destroying every entry each frame.
struct SpareEntries
{
    sr::StaticRef<sr::List<sr::Ref<GUILayoutItem>>> entries;
    sr::StaticRef<sr::List<sr::Ref<GUILayoutContainer>>> groups;
};

SpareEntries& Spares()
{
    static SpareEntries spares;
    if (!spares.entries)
    {
        spares.entries = sr::New<sr::List<sr::Ref<GUILayoutItem>>>();
        spares.groups = sr::New<sr::List<sr::Ref<GUILayoutContainer>>>();
    }
    return spares;
}

template <class T>
sr::Ref<T> TakeLast(sr::List<sr::Ref<T>>& list)
{
    const int32_t last = list.Count() - 1;
    sr::Ref<T> taken = std::move(list[last]);
    list.RemoveAt(last);
    return taken;
}

// Whether nothing but these holders references the entry, so no script can see it change. Inline:
// every kept entry and group of a layout event asks.
[[gnu::always_inline]] inline bool HeldOnlyBy(GUILayoutItem& entry, int32_t holders)
{
    return sr::GetReferenceCount(&entry) == holders && (sr::PrefixOf(&entry)->flags & sr::kObjectHasWeak) == 0;
}

// An entry of an old tree that only its one holder references and of a plain class goes to the
// spares, a group's children first. Its style is let go now.
void Recycle(GUILayoutItem* entry)
{
    if (!entry || !HeldOnlyBy(*entry, 1))
        return;
    SpareEntries& spares = Spares();
    if (entry->GetClass() == PlainEntryClass())
    {
        entry->m_Style = nullptr;
        spares.entries->Add(sr::Ref<GUILayoutItem>(entry));
    }
    else if (entry->GetClass() == PlainGroupClass())
    {
        auto* group = static_cast<GUILayoutContainer*>(entry);
        for (const sr::Ref<GUILayoutItem>& child : *group->entries)
            Recycle(child.Get());
        group->entries->Clear();
        group->m_Style = nullptr;
        spares.groups->Add(sr::Ref<GUILayoutContainer>(group));
    }
}

// Every layout event starts its group stack over: popped rather than cleared, so the stack keeps its
// room (a clear gives it back, and the pushes of every layout event would make it again).
void EmptyGroupStack(GUILayoutCache& in)
{
    while (in.groupStack->Count() > 0)
        in.groupStack->Drop();
}

// The layout event builds the tree anew: a new top group on an emptied stack, new windows. The old
// tree's entries become spares for the new one.
sr::Ref<GUILayoutContainer> RestartTree(GUILayoutCache& cache)
{
    GUILayoutCache& in = *GUILayoutUtility::current();
    sr::Ref<GUILayoutContainer> oldTop = std::move(cache.currentGroup);
    sr::Ref<GUILayoutContainer> oldWindows = std::move(cache.windows);
    in.currentGroup = nullptr;
    in.windows = nullptr;
    EmptyGroupStack(in);
    Recycle(oldTop.Get());
    Recycle(oldWindows.Get());
    const sr::Ref<GUILayoutContainer> top = GUILayoutUtility::NewGroup();
    cache.currentGroup = top;
    in.currentGroup = top;
    in.groupStack->Push(top);
    cache.windows = GUILayoutUtility::NewGroup();
    in.windows = cache.windows;
    return top;
}

// A layout event over a tree whose rectangles are a layout of it keeps the tree and compares what
// it asks with the entries there; false for a tree that must be built anew.
bool ResumeTree(GUILayoutCache& cache)
{
    GUILayoutContainer* top = cache.currentGroup.Get();
    GUILayoutContainer* windows = cache.windows.Get();
    if (!top || !top->m_LaidOut || !windows)
        return false;
    GUILayoutCache& in = *GUILayoutUtility::current();
    // A tree a script holds a part of is left to it, as a rebuilt tree would leave it: the caches
    // and the group stack are the only holders of its top and windows, its parents of the rest.
    int32_t topHolders = 1 + (in.currentGroup.Get() == top ? 1 : 0);
    for (const sr::Ref<GUILayoutContainer>& group : *in.groupStack)
        topHolders += group.Get() == top ? 1 : 0;
    if (!HeldOnlyBy(*top, topHolders) || !HeldOnlyBy(*windows, 1 + (in.windows.Get() == windows ? 1 : 0)))
        return false;
    in.currentGroup = cache.currentGroup;
    in.windows = cache.windows;
    EmptyGroupStack(in);
    in.groupStack->Push(cache.currentGroup);
    for (GUILayoutContainer* group : {top, windows})
    {
        group->ResetSettings();
        group->m_Comparing = true;
    }
    // Not laid out again until this event's layout: an event that ends early leaves a tree that
    // the next one builds anew.
    top->m_LaidOut = false;
    top->m_Unchanged = true;
    return true;
}

// The top group of the tree in use: the bottom of the group stack.
GUILayoutContainer* TreeTop()
{
    GUILayoutContainer* top = nullptr;
    for (const sr::Ref<GUILayoutContainer>& group : *GUILayoutUtility::current()->groupStack)
        top = group.Get();
    return top;
}

// The event asked for something the last one did not: the tree is laid out again.
void TreeChanged()
{
    if (GUILayoutContainer* top = TreeTop())
        top->m_Unchanged = false;
}

// The rest of the group is built anew: the last event's entries past the agreeing ones go.
void StopComparing(GUILayoutContainer& group)
{
    group.m_Comparing = false;
    sr::List<sr::Ref<GUILayoutItem>>& entries = *group.entries;
    while (entries.Count() > group.m_Compared)
        Recycle(TakeLast(entries).Get());
    TreeChanged();
}

// The end of a group in a layout event: the last event's entries it did not ask for go.
void FinishComparing(GUILayoutContainer& group)
{
    if (!group.m_Comparing)
        return;
    if (group.m_Compared < group.entries->Count())
        StopComparing(group);
    group.m_Comparing = false;
}

// The group's inputs as they stand, noted for the next layout event; a change relays the tree out.
// The group's settings when the caller has just read them, else null.
void NoteInputs(GUILayoutContainer& group, const GUIStyleLayoutSettings* known = nullptr)
{
    const GUILayoutContainer::Inputs inputs = known ? group.ReadInputs(*known) : group.ReadInputs();
    if (inputs == group.m_LastInputs)
        return;
    group.m_LastInputs = inputs;
    TreeChanged();
}

// Whether a plain entry made with these would lay out as this one did: the same style, sizes,
// stretch and margin (the passes change none of them in a plain entry). The settings are the
// style's (or the empty style's for null) as they stand.
[[gnu::always_inline]] inline bool HasInputs(const GUILayoutItem& entry, float minWidth, float maxWidth,
                                             float minHeight, float maxHeight, GUIStyle* style,
                                             const GUIStyleLayoutSettings& settings, GUILayoutConstraints* options)
{
    if (entry.m_Style.Get() != (style ? style : GUIStyle::none()))
        return false;
    // What Reinitialize would set: the style's stretch, then the options.
    GUILayoutSizes sizes{minWidth, maxWidth, minHeight, maxHeight, StretchesWidth(settings), StretchesHeight(settings)};
    if (options)
        ApplyOptionsTo(sizes, options);
    // Bit for bit (equal inputs must give the very same layout, signed zeros included), the four
    // sizes and the four margin sides one vector each.
    using Words = uint32_t __attribute__((vector_size(16)));
    const auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    const auto whole = [](int32_t value) { return uint32_t(value); };
    const Words differs =
        (Words{bits(sizes.minWidth), bits(sizes.maxWidth), bits(sizes.minHeight), bits(sizes.maxHeight)} ^
         Words{bits(entry.minWidth), bits(entry.maxWidth), bits(entry.minHeight), bits(entry.maxHeight)}) |
        (Words{whole(entry.m_Margins.left), whole(entry.m_Margins.right), whole(entry.m_Margins.top),
               whole(entry.m_Margins.bottom)} ^
         Words{whole(settings.margin[0]), whole(settings.margin[1]), whole(settings.margin[2]),
               whole(settings.margin[3])});
    return sizes.stretchWidth == entry.stretchWidth && sizes.stretchHeight == entry.stretchHeight &&
           (differs[0] | differs[1] | differs[2] | differs[3]) == 0;
}

// Keeps the last event's entry at this place, given the new values in place when only they differ.
// Inlined with the comparison: every kept control of a layout event comes here.
[[gnu::always_inline]] inline void KeepNext(GUILayoutContainer& group, GUILayoutItem& next, float minWidth, float maxWidth, float minHeight,
              float maxHeight, GUIStyle* style, const GUIStyleLayoutSettings& settings, GUILayoutConstraints* options)
{
    ++group.m_Compared;
    if (!HasInputs(next, minWidth, maxWidth, minHeight, maxHeight, style, settings, options))
    {
        next.Reinitialize(minWidth, maxWidth, minHeight, maxHeight, style, options);
        TreeChanged();
    }
}

// A plain entry of a layout event: the last event's entry at this place while the group agrees
// (kept as KeepNext keeps it), else a new one. The style's settings when the caller has just read
// them, else null.
GUILayoutItem& AddEntry(GUILayoutContainer& group, float minWidth, float maxWidth, float minHeight, float maxHeight,
                        GUIStyle* style, GUILayoutConstraints* options, const GUIStyleLayoutSettings* known)
{
    if (group.m_Comparing)
    {
        if (group.m_Compared < group.entries->Count())
        {
            GUILayoutItem& next = *(*group.entries)[group.m_Compared];
            if (next.GetClass() == PlainEntryClass() && HeldOnlyBy(next, 1))
            {
                std::optional<GUIStyleLayoutSettings> read; // left unfilled when the caller knows them
                const GUIStyleLayoutSettings& settings =
                    known ? *known : read.emplace((style ? style : GUIStyle::none())->GetLayoutSettings());
                KeepNext(group, next, minWidth, maxWidth, minHeight, maxHeight, style, settings, options);
                return next;
            }
        }
        StopComparing(group);
    }
    const sr::Ref<GUILayoutItem> entry = GUILayoutUtility::NewEntry(minWidth, maxWidth, minHeight, maxHeight, style,
                                                                    options);
    group.Add(entry.Get());
    return *entry;
}

// The size of a content in a style under a constraint: the one the last layout event's entry at
// this place measured, while nothing measuring reads has changed.
Vector2 KeptOrMeasuredSize(const GUILayoutContainer& group, GUIContent* content, GUIStyle* style,
                           const GUIStyleLayoutSettings& settings, const Vector2& constraint)
{
    if (group.m_Comparing && group.m_Compared < group.entries->Count())
    {
        const GUILayoutItem& next = *(*group.entries)[group.m_Compared];
        if (next.HasMeasured(style, content, settings, constraint))
            return next.m_Measured.size;
    }
    return style->CalcSizeWithConstraints(content, constraint);
}

// The last event's entry at this place while the group agrees, when it is a plain one nothing
// else holds; null otherwise.
[[gnu::always_inline]] inline GUILayoutItem* ComparedEntry(GUILayoutContainer& group)
{
    if (!group.m_Comparing || group.m_Compared >= group.entries->Count())
        return nullptr;
    GUILayoutItem& next = *(*group.entries)[group.m_Compared];
    return next.GetClass() == PlainEntryClass() && HeldOnlyBy(next, 1) ? &next : nullptr;
}

// Keeps the compared entry, which measured this text under these settings, as AddEntry would keep it.
[[gnu::always_inline]] inline void KeepMeasured(GUILayoutContainer& group, GUILayoutItem& next, GUIStyle* style, sr::String* text,
                  const GUIStyleLayoutSettings& settings, GUILayoutConstraints* options)
{
    const Vector2 size = next.m_Measured.size;
    KeepNext(group, next, size.x, size.x, size.y, size.y, style, settings, options);
    if (next.m_MeasuredText.Get() != text)
        next.m_MeasuredText = text;
}

// The common case of a repeated layout event: the compared entry measured this content under these
// settings and constraint. It is kept in one look at it; false leaves the group as it was, for the
// general path.
bool KeepMeasuredEntry(GUILayoutContainer& group, GUIContent* content, GUIStyle* style,
                       const GUIStyleLayoutSettings& settings, const Vector2& constraint, GUILayoutConstraints* options)
{
    GUILayoutItem* next = ComparedEntry(group);
    if (!next || !next->HasMeasured(style, content, settings, constraint))
        return false;
    KeepMeasured(group, *next, style, content->m_Text.Get(), settings, options); // a content: HasMeasured holds
    return true;
}

} // namespace

sr::Ref<GUILayoutItem> GUILayoutUtility::NewEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                                  GUIStyle* style, GUILayoutConstraints* options)
{
    sr::List<sr::Ref<GUILayoutItem>>& spares = *Spares().entries;
    if (spares.Count() == 0)
        return sr::New<GUILayoutItem>(minWidth, maxWidth, minHeight, maxHeight, style, options);
    sr::Ref<GUILayoutItem> entry = TakeLast(spares);
    entry->Reinitialize(minWidth, maxWidth, minHeight, maxHeight, style, options);
    return entry;
}

sr::Ref<GUILayoutContainer> GUILayoutUtility::NewGroup()
{
    sr::List<sr::Ref<GUILayoutContainer>>& spares = *Spares().groups;
    if (spares.Count() == 0)
        return sr::New<GUILayoutContainer>();
    sr::Ref<GUILayoutContainer> group = TakeLast(spares);
    group->ResetToEmpty();
    return group;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    GUILayoutCache& cache = SelectCache(instanceID, false);
    if (CurrentEventType() == kEventLayout && !ResumeTree(cache))
        RestartTree(cache);
}

void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutConstraints* options)
{
    const sr::Ref<GUILayoutCache> cache = SelectLayoutCache(windowID, true);
    if (CurrentEventType() != kEventLayout)
        return;
    const sr::Ref<GUILayoutContainer> top = RestartTree(*cache);
    if (style)
        top->set_style(style);
    top->windowID = windowID;
    top->ApplyOptions(options);
}

void GUILayoutUtility::Layout()
{
    GUILayoutCache& in = *current();
    if (in.currentGroup->windowID == -1)
    {
        LayoutTree(true);
        return;
    }
    LayoutOneContainer(in.currentGroup.Get());
    LayoutWindows(in.windows.Get());
}

void GUILayoutUtility::LayoutFullScreen() { LayoutTree(false); }

void GUILayoutUtility::LayoutTree(bool limitToTree)
{
    GUILayoutCache& in = *current();
    GUILayoutContainer& top = *in.currentGroup;
    const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
    const float screenWidth = float(Screen::get_width()) / pixelsPerPoint;
    const float screenHeight = float(Screen::get_height()) / pixelsPerPoint;
    FinishComparing(top);
    FinishComparing(*in.windows);
    NoteInputs(top);
    const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    const bool unchanged = top.m_Unchanged && in.groupStack->Count() == 1 && same(top.m_LaidOutWidth, screenWidth) &&
                           same(top.m_LaidOutHeight, screenHeight) && top.m_LaidOutWithinTree == limitToTree;
    top.m_Unchanged = false;
    top.m_LaidOut = true;
    top.m_LaidOutWidth = screenWidth;
    top.m_LaidOutHeight = screenHeight;
    top.m_LaidOutWithinTree = limitToTree;
    if (unchanged)
        return; // the same entries over the same screen: the rectangles of the last layout stand
    top.ReadOffsets();
    top.CalcWidth();
    top.SetHorizontal(0, limitToTree ? std::min(screenWidth, top.maxWidth) : screenWidth);
    top.CalcHeight();
    top.SetVertical(0, limitToTree ? std::min(screenHeight, top.maxHeight) : screenHeight);
    LayoutWindows(in.windows.Get());
}

void GUILayoutUtility::LayoutWindows(GUILayoutContainer* group)
{
    for (const sr::Ref<GUILayoutItem>& entry : *group->entries)
        LayoutOneContainer(sr::Cast<GUILayoutContainer>(entry).Get());
    group->ResetCursor();
}

void GUILayoutUtility::LayoutOneContainer(GUILayoutContainer* group)
{
    const float keptMinWidth = group->minWidth;
    const float keptMaxWidth = group->maxWidth;
    group->ReadOffsets();
    group->CalcWidth();
    group->SetHorizontal(group->rect.x, Clamp(group->maxWidth, keptMinWidth, keptMaxWidth));
    const float keptMinHeight = group->minHeight;
    const float keptMaxHeight = group->maxHeight;
    group->CalcHeight();
    group->SetVertical(group->rect.y, Clamp(group->maxHeight, keptMinHeight, keptMaxHeight));
}

namespace {

// The last layout event's group at this place, when the parent still compares, a plain group is
// asked for and the one there is plain and held by its parent alone: a layout event keeps it.
[[gnu::always_inline]] inline GUILayoutContainer* KeptGroup(GUILayoutContainer& parent, const sr::ClassInfo& groupType)
{
    if (!parent.m_Comparing || &groupType != PlainGroupClass() || parent.m_Compared >= parent.entries->Count())
        return nullptr;
    GUILayoutItem& next = *(*parent.entries)[parent.m_Compared];
    return next.GetClass() == PlainGroupClass() && HeldOnlyBy(next, 1) ? static_cast<GUILayoutContainer*>(&next)
                                                                         : nullptr;
}

// The current event's type and, in a layout event, the settings of this group in this style (a
// null style is the empty one) as GroupSettings answers them, in one engine call. Asked for a group
// that compares, or is about to: only a layout event compares, so the settings mostly come along.
[[gnu::always_inline]] inline int32_t GroupEventType(GUILayoutContainer& group, GUIStyle* style, bool resetMargin,
                                                    GUIStyleLayoutSettings& settings)
{
    Event* event = Event::s_Current.Get();
    if (!event)
        return CurrentEventType(); // raises as get_type does
    return InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_GetGroupLayoutSettings(
        event, (style ? style : GUIStyle::none())->m_Native, group.m_GroupMargin.Get(), resetMargin, &settings);
}

// The group opened becomes the current one. The group stack holds it, so it comes back as a plain
// reference: no count up and down for every group of a pass.
[[gnu::always_inline]] inline GUILayoutContainer& EnterGroup(GUILayoutCache& in, GUILayoutContainer& parent,
                                                             GUILayoutContainer& group)
{
    group.m_OwnPosition = &parent == in.windows.Get();
    in.groupStack->Push(sr::Ref<GUILayoutContainer>(&group));
    in.currentGroup = &group;
    return group;
}

// The layout event keeps KeptGroup's answer: it starts over as a new group would, with its entries
// (and its rectangle, which stands if nothing changes). The settings are its style's as
// GroupSettings(style, true) answers them.
[[gnu::always_inline]] inline GUILayoutContainer& KeepGroup(GUILayoutCache& in, GUILayoutContainer& parent,
                                                            GUILayoutContainer& group, GUIStyle* style,
                                                            GUILayoutConstraints* options,
                                                            const GUIStyleLayoutSettings& settings)
{
    ++parent.m_Compared;
    group.ResetSettings(style, settings);
    group.ApplyOptions(options);
    group.m_Comparing = true;
    return EnterGroup(in, parent, group);
}

// The type is the current event's, as the caller has just read it.
GUILayoutContainer& OpenGroupIn(int32_t type, GUILayoutCache& in, GUILayoutContainer& parent, GUIStyle* style,
                                GUILayoutConstraints* options, const sr::ClassInfo& groupType)
{
    if (type == kEventLayout && parent.m_Comparing)
    {
        if (GUILayoutContainer* kept = KeptGroup(parent, groupType))
            return KeepGroup(in, parent, *kept, style, options,
                             kept->GroupSettings(style ? *style : *GUIStyle::none(), true));
        StopComparing(parent);
    }
    if (type == kEventLayout || type == kEventUsed)
    {
        // A group a used event adds was never laid out: the next layout event builds the tree anew.
        if (type == kEventUsed)
            if (GUILayoutContainer* top = TreeTop())
                top->m_LaidOut = false;
        const sr::Ref<GUILayoutContainer> made = GUILayoutUtility::CreateLayoutContainerOfType(groupType);
        made->set_style(style);
        made->ApplyOptions(options);
        parent.Add(made.Get()); // the parent's entries hold it from here
        return EnterGroup(in, parent, *made);
    }
    GUILayoutItem& next = parent.GetNext();
    if (next.GetClass() != PlainGroupClass() && !sr::IsSubclassOf(next.GetClass(), PlainGroupClass()))
        sr::ThrowFormatted(sr::ArgumentException::Class(), kGUILayoutTexts.groupMismatch, type);
    auto& group = static_cast<GUILayoutContainer&>(next);
    group.ResetCursor();
    return EnterGroup(in, parent, group);
}

// A group opened in the current group, of the current event: a group a layout event would keep
// has its settings come with the event's type. Inlined: every group of every pass but an area
// opens here.
[[gnu::always_inline]] inline GUILayoutContainer& OpenInCurrentGroup(GUIStyle* style, GUILayoutConstraints* options,
                                                                     const sr::ClassInfo& groupType)
{
    GUILayoutCache& in = *GUILayoutUtility::current();
    GUILayoutContainer& parent = *in.currentGroup;
    if (GUILayoutContainer* kept = KeptGroup(parent, groupType))
    {
        GUIStyleLayoutSettings settings;
        const int32_t type = GroupEventType(*kept, style, true, settings);
        if (type == kEventLayout)
            return KeepGroup(in, parent, *kept, style, options, settings);
        return OpenGroupIn(type, in, parent, style, options, groupType);
    }
    return OpenGroupIn(CurrentEventType(), in, parent, style, options, groupType);
}

// The group's settings (GroupSettings(style, false)) when the caller has read them with the type,
// else null.
[[gnu::always_inline]] inline void CloseGroupIn(int32_t type, GUILayoutCache& in, const GUIStyleLayoutSettings* known)
{
    if (type == kEventLayout)
    {
        FinishComparing(*in.currentGroup);
        NoteInputs(*in.currentGroup, known);
    }
    in.groupStack->Drop();
    in.currentGroup = in.groupStack->Peek();
}

} // namespace

sr::Ref<GUILayoutContainer> GUILayoutUtility::OpenLayoutContainer(GUIStyle* style, GUILayoutConstraints* options,
                                                                  const sr::ClassInfo& groupType)
{
    return sr::Ref<GUILayoutContainer>(&OpenInCurrentGroup(style, options, groupType));
}

// A group that compares (kept by a layout event) has its settings come with the event's type.
void GUILayoutUtility::CloseLayoutContainer()
{
    GUILayoutCache& in = *current();
    GUILayoutContainer& group = *in.currentGroup;
    if (!group.m_Comparing)
    {
        CloseGroupIn(CurrentEventType(), in, nullptr);
        return;
    }
    GUIStyleLayoutSettings settings;
    CloseGroupIn(GroupEventType(group, group.m_Style.Get(), false, settings), in, &settings);
}

sr::Ref<GUILayoutContainer> GUILayoutUtility::CreateLayoutContainerOfType(const sr::ClassInfo& groupType)
{
    if (!sr::IsSubclassOf(&groupType, &GUILayoutContainer::Class()))
        sr::Throw<sr::ArgumentException>(kGUILayoutTexts.notAGroup);
    if (&groupType == PlainGroupClass())
        return NewGroup();
    return sr::Cast<GUILayoutContainer>(sr::NewObject(groupType));
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options)
{
    return ReserveRect(content, style, options);
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style, GUILayoutConstraints* options)
{
    return ReserveRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::ReserveRect(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options)
{
    const int32_t type = GUIUtility::CheckOnGUIAndGetEventType();
    return ReserveRectInPass(type, type == kEventLayout ? style->GetLayoutSettings() : GUIStyleLayoutSettings{},
                             content, style, options);
}

namespace {

// GUILayoutUtility::BeginControl's body, inlined into the label and the button: every control of
// every pass starts here. The settings answered hold only in a layout event whose entry is not
// kept; the label and the button read them in no other case, BeginControl clears them then.
[[gnu::always_inline]] inline GUILayoutUtility::ControlStart StartControl(GUIStyle* style, bool button,
                                                                         sr::String* text,
                                                                         GUILayoutConstraints* options)
{
    using ControlStart = GUILayoutUtility::ControlStart;
    Event* event = Event::s_Current.Get();
    if (!event || !style)
    {
        GUIUtility::CheckOnGUI();
        sr::ThrowNullReference();
    }
    ControlStart start;
    start.style = style->m_Native;
    start.button = button;
    // Only a layout event's engine answer can keep the entry found here. The content would be
    // the text scratch with this text: one that a script gave an image is not.
    GUILayoutContainer* group = GUILayoutUtility::current()->currentGroup.Get();
    GUILayoutItem* compared = nullptr;
    if (text && !options && group && group->m_Comparing)
    {
        compared = ComparedEntry(*group);
        if (compared && (GUIContent::textScratch()->m_Image || !compared->HasMeasuredText(style, text, Vector2(0, 0))))
            compared = nullptr;
    }
    start.compared = compared ? &compared->m_Measured.settings : nullptr;
    const auto answer =
        GUILayoutControlStart(InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_BeginLayoutControl(event, &start));
    if (answer == GUILayoutControlStart::OutsidePass)
        sr::Throw<sr::ArgumentException>(kOutsideGUIPass);
    if (answer == GUILayoutControlStart::KeptSettings && compared)
    {
        KeepMeasured(*group, *compared, style, text, compared->m_Measured.settings, nullptr);
        start.kept = true;
    }
    return start;
}

} // namespace

GUILayoutUtility::ControlStart GUILayoutUtility::BeginControl(GUIStyle* style, bool button, sr::String* text,
                                                             GUILayoutConstraints* options)
{
    ControlStart start = StartControl(style, button, text, options);
    if (start.type != kEventLayout || start.kept)
        start.settings = GUIStyleLayoutSettings{};
    return start;
}

void GUILayoutUtility::ReserveInLayoutEvent(const GUIStyleLayoutSettings& settings, GUIContent* content,
                                            GUIStyle* style, GUILayoutConstraints* options)
{
    GUILayoutContainer& group = *GUILayoutUtility::current()->currentGroup;
    const bool heightDependsOnWidth =
        settings.fixedHeight == 0 && settings.wordWrap && settings.imagePosition != ImagePosition::ImageOnly;
    if (heightDependsOnWidth)
    {
        // Its height depends on the width the layout gives it: never compared, always laid out.
        if (group.m_Comparing)
            StopComparing(group);
        group.Add(sr::New<GUILayoutWrappedItem>(style, content, options).Get());
        return;
    }
    Vector2 constraint(0, 0);
    ForEachOption(options, [&constraint](const GUILayoutConstraint& option) {
        if (option.type == GUILayoutConstraintKind::MaxWidth)
            constraint.x = FloatOption(option);
        else if (option.type == GUILayoutConstraintKind::MaxHeight)
            constraint.y = FloatOption(option);
    });
    if (KeepMeasuredEntry(group, content, style, settings, constraint, options))
        return;
    // Here a measure kept is always another entry's (KeepMeasuredEntry has turned down the one at
    // this place), so the entry added takes it as its own.
    const Vector2 size = KeptOrMeasuredSize(group, content, style, settings, constraint);
    GUILayoutItem& entry = AddEntry(group, size.x, size.x, size.y, size.y, style, options, &settings);
    entry.m_Measured = {constraint, settings, size, content && !content->m_Image};
    sr::String* text = content ? content->m_Text.Get() : nullptr;
    if (entry.m_MeasuredText.Get() != text)
        entry.m_MeasuredText = text;
}

Rect GUILayoutUtility::ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                   GUILayoutConstraints* options)
{
    const int32_t type = CurrentEventType();
    if (type == kEventLayout)
    {
        AddEntry(*current()->currentGroup, minWidth, maxWidth, minHeight, maxHeight, style, options, nullptr);
        return GUILayoutItem::kDummyRect;
    }
    if (type == kEventUsed)
        return GUILayoutItem::kDummyRect;
    return current()->currentGroup->GetNext().rect;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    Rect rect;
    InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(windowID, &rect);
    return rect;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, const Rect& rect)
{
    Rect copy = rect;
    InternalCalls::GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(windowID, &copy);
}

// Windows

void GUI::CallWindowDelegate(GUIWindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width,
                             float height, GUIStyle* style)
{
    if (!func)
        sr::ThrowNullReference();
    GUILayoutUtility::SelectLayoutCache(id, true);
    const sr::Ref<GUISkin> kept = get_skin();
    if (CurrentEventType() == kEventLayout)
    {
        sr::Ref<GUILayoutConstraints> options;
        if (forceRect != 0)
            options = LayoutOptions([width] { return GUILayout::Width(width); },
                                    [height] { return GUILayout::Height(height); });
        GUILayoutUtility::BeginWindow(id, style, options.Get());
    }
    set_skin(skin);
    func->Invoke(id);
    if (CurrentEventType() == kEventLayout)
        GUILayoutUtility::Layout();
    set_skin(kept.Get());
}

// The frame of a GUI pass

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
        GUILayoutUtility::Begin(instanceID);
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        if (layoutType != 0 && CurrentEventType() == kEventLayout)
        {
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else if (layoutType == 2)
                GUILayoutUtility::LayoutFullScreen();
        }
        GUILayoutUtility::SelectCache(s_OriginalID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(sr::Exception* exception)
{
    if (!exception)
        return false;
    const sr::ClassInfo* exitClass = &GUIExitException::Class();
    const sr::Exception* inner = exception->m_InnerException.Get();
    if (exception->GetClass() != exitClass && !(inner && inner->GetClass() == exitClass))
        return false;
    Internal_ExitGUI();
    return true;
}

void GUIUtility::Internal_ExitGUI() { InternalCalls::GUIUtility_Internal_ExitGUI(); }

// GUILayout

sr::Ref<GUILayoutConstraint> GUILayout::Width(float width)
{
    return sr::New<GUILayoutConstraint>(GUILayoutConstraintKind::FixedWidth, sr::BoxValue(width).Get());
}

sr::Ref<GUILayoutConstraint> GUILayout::Height(float height)
{
    return sr::New<GUILayoutConstraint>(GUILayoutConstraintKind::FixedHeight, sr::BoxValue(height).Get());
}

sr::Ref<GUILayoutConstraint> GUILayout::ExpandWidth(bool expand)
{
    return sr::New<GUILayoutConstraint>(GUILayoutConstraintKind::StretchWidth, sr::BoxValue(int32_t(expand)).Get());
}

sr::Ref<GUILayoutConstraint> GUILayout::ExpandHeight(bool expand)
{
    return sr::New<GUILayoutConstraint>(GUILayoutConstraintKind::StretchHeight,
                                        sr::BoxValue(int32_t(expand)).Get());
}

// Each control checks once for the skin, its rectangle and the control itself: nothing between
// them leaves the pass or changes the event. The engine's label draws in a repaint and does
// nothing else in any event, so it is called in repaints only; a button's layout event is done by
// its first call.
//
// The style is the skin's until the control holds it: no script code runs in the control's start
// or in a kept entry's layout event, so a kept control counts no reference. Measuring and drawing
// text may run the font's rebuilt callback, which may replace the skin's style: from there the
// control holds its own.
void GUILayout::Label(sr::String* text, GUILayoutConstraints* options)
{
    GUIStyle* const style = SkinOfControl().m_Label.Get();
    const GUILayoutUtility::ControlStart start = StartControl(style, false, text, options);
    // The text scratch holds this control's text whether or not its entry is kept.
    GUIContent* const content = TempTextContent(text);
    if (start.kept)
        return;
    if (start.type != kEventLayout && start.type != kEventRepaint)
    {
        // Nothing is measured or drawn: the entry's rectangle is taken and no script code runs.
        GUILayoutUtility::ReserveRectInPass(start.type, start.settings, content, style, options);
        return;
    }
    const sr::Ref<GUIStyle> held(style);
    const Rect position = GUILayoutUtility::ReserveRectInPass(start.type, start.settings, content, style, options);
    if (start.type == kEventRepaint)
        GUI::DoLabel(position, content, style);
}

bool GUILayout::Button(sr::String* text, GUILayoutConstraints* options)
{
    GUIStyle* const style = SkinOfControl().m_Button.Get();
    const GUILayoutUtility::ControlStart start = StartControl(style, true, text, options);
    // The text scratch holds this control's text whether or not its entry is kept.
    GUIContent* const content = TempTextContent(text);
    if (start.kept)
        return false;
    const sr::Ref<GUIStyle> held(style);
    const Rect position = GUILayoutUtility::ReserveRectInPass(start.type, start.settings, content, style, options);
    if (start.type == kEventLayout)
        return false;
    return GUI::DoButton(position, content, style);
}

float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutConstraints* options)
{
    GUISkin& skin = SkinOfControl();
    const sr::Ref<GUIStyle> slider = skin.get_horizontalSlider();
    const sr::Ref<GUIStyle> thumb = skin.get_horizontalSliderThumb();
    const GUILayoutUtility::ControlStart start = GUILayoutUtility::BeginControl(slider.Get(), false);
    static sr::StaticRef<sr::String> sample;
    if (!sample)
        sample = sr::String::FromUtf8(kSliderSampleText);
    const Rect position = GUILayoutUtility::ReserveRectInPass(
        start.type, start.settings, TempTextContent(sample.Get()), slider.Get(), options);
    return GUI::HorizontalSlider(position, value, leftValue, rightValue, slider.Get(), thumb.Get());
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    GUIStyle* space = GUILayoutUtility::spaceStyle();
    if (GUILayoutUtility::current()->currentGroup->isVertical)
        GUILayoutUtility::GetRect(0, pixels, space, LayoutOptions([pixels] { return Height(pixels); }).Get());
    else
        GUILayoutUtility::GetRect(pixels, 0, space, LayoutOptions([pixels] { return Width(pixels); }).Get());
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    const bool vertical = GUILayoutUtility::current()->currentGroup->isVertical;
    const sr::Ref<GUILayoutConstraints> options = LayoutOptions([vertical] {
        sr::Ref<GUILayoutConstraint> option = vertical ? ExpandHeight(true) : ExpandWidth(true);
        option->value = sr::BoxValue(kFlexibleSpaceWeight);
        return option;
    });
    GUILayoutUtility::GetRect(0, 0, GUILayoutUtility::spaceStyle(), options.Get());
}

namespace {

GUILayoutContainer& OpenHorizontal(GUIStyle* style, GUILayoutConstraints* options)
{
    GUILayoutContainer& group = OpenInCurrentGroup(style, options, *PlainGroupClass());
    group.isVertical = false;
    return group;
}

} // namespace

// Without a style or a content there is no box to draw: the common row opens its group alone.
void GUILayout::BeginHorizontal(GUILayoutConstraints* options) { OpenHorizontal(GUIStyle::none(), options); }

void GUILayout::BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutConstraints* options)
{
    GUILayoutContainer& group = OpenHorizontal(style, options);
    if (style != GUIStyle::none() || content != GUIContent::none())
        GUI::Box(group.rect, content, style);
}

void GUILayout::EndHorizontal() { GUILayoutUtility::CloseLayoutContainer(); }

void GUILayout::BeginArea(const Rect& screenRect) { BeginArea(screenRect, GUIContent::none(), GUIStyle::none()); }

// The pass check reads the event's type, which nothing until the engine's group changes; the
// engine's group is then opened without checking again (nothing between leaves the pass), and so
// is it closed.
void GUILayout::BeginArea(const Rect& screenRect, GUIContent* content, GUIStyle* style)
{
    const int32_t type = GUIUtility::CheckOnGUIAndGetEventType();
    GUILayoutCache& in = *GUILayoutUtility::current();
    GUILayoutContainer& area = OpenGroupIn(type, in, *in.windows, style, nullptr, *PlainGroupClass());
    if (type == kEventLayout)
    {
        area.resetCoords = true;
        area.minWidth = area.maxWidth = screenRect.width;
        area.minHeight = area.maxHeight = screenRect.height;
        area.rect = Rect::MinMaxRect(screenRect.x, screenRect.y, area.rect.get_xMax(), area.rect.get_yMax());
    }
    GUI::DoBeginGroup(area.rect, content, style);
}

void GUILayout::EndArea()
{
    const int32_t type = GUIUtility::CheckOnGUIAndGetEventType();
    if (type == kEventUsed)
        return;
    CloseGroupIn(type, *GUILayoutUtility::current(), nullptr);
    GUI::DoEndGroup();
}

} // namespace KolviEngine
