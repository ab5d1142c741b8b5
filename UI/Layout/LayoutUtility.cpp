/*
 * Answers size queries by walking the enabled layout element parts of a rectangle and keeping one
 * winner per property. The axis getters forward to a width or height getter, which passes the
 * property to read to GetLayoutProperty as a member pointer. GetSizes reads three properties in
 * one walk instead of several. Both routes leave the choice to PropertyPick, and they agree only
 * as long as they use the same starting value of 0 and both raise the preferred size to the
 * minimum. No result is kept here, so every query walks the elements again.
 */
#include "UI/Layout/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "UI/Layout/LayoutParts.h"

namespace KolviEngine::UI {

float LayoutUtility::GetMinSize(RectTransform* rect, int32_t axis)
{
    // 0 is horizontal; any other value is read as vertical, here and in GetSizes.
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

float LayoutUtility::GetMinWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0);
}

float LayoutUtility::GetMinHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0);
}

float LayoutUtility::GetFlexibleWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleWidth, 0);
}

float LayoutUtility::GetFlexibleHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &ILayoutElement::get_flexibleHeight, 0);
}

float LayoutUtility::GetPreferredWidth(RectTransform* rect)
{
    // Two separate walks, so the minimum and the preferred width may come from different elements.
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0));
}

float LayoutUtility::GetPreferredHeight(RectTransform* rect)
{
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0));
}

namespace {
// The winner among the elements' opinions on one property: the highest priority with a value of
// at least 0, then the largest value.
struct PropertyPick
{
    float value;
    int32_t best = std::numeric_limits<int32_t>::min();

    // True when the offer replaced the value.
    bool Offer(int32_t priority, float prop)
    {
        // best moves only when an offer is accepted, so an element without an opinion never blocks
        // lower priorities.
        if (priority < best || prop < 0)
            return false;
        if (priority > best)
        {
            // A higher priority replaces the value even with a smaller one: 80 at priority 0 gives
            // way to 50 at priority 1.
            value = prop;
            best = priority;
            return true;
        }
        if (prop > value)
        {
            value = prop;
            return true;
        }
        return false;
    }
};

// Calls `visit` with each enabled layout element part of the rectangle in component order.
template <class Visit>
void ForEachEnabledElement(RectTransform& rect, Visit visit)
{
    const LayoutPartSearch elements(rect, kLayoutElementRole);
    for (int32_t i = 0; i < elements.Count(); ++i)
        visit(elements[i]);
}
} // namespace

float LayoutUtility::GetLayoutProperty(RectTransform* rect, PropertyReader property, float defaultValue,
                                       sr::Ref<Component>* source)
{
    // Cleared before the early return, so the caller never keeps an element from a previous query.
    if (source)
        *source = nullptr;
    if (!Object::IsTruthy(rect))
        return 0;
    PropertyPick pick{defaultValue};
    ForEachEnabledElement(*rect, [&](const LayoutPart& part) {
        ILayoutElement& element = *part.element;
        const int32_t priority = element.get_layoutPriority();
        if (priority < pick.best)
            return;
        // Offer has to stand first in the condition: it updates the pick even when no source was
        // asked for.
        if (pick.Offer(priority, (element.*property)()) && source)
            *source = sr::Ref<Component>(part.component);
    });
    return pick.value;
}

LayoutUtility::Sizes LayoutUtility::GetSizes(RectTransform* rect, int32_t axis)
{
    if (!Object::IsTruthy(rect))
        return {};
    const bool horizontal = axis == 0;
    PropertyPick min{0}, preferred{0}, flexible{0};
    ForEachEnabledElement(*rect, [&](const LayoutPart& part) {
        ILayoutElement& element = *part.element;
        const int32_t priority = element.get_layoutPriority();
        // Each property has its own best, so an element is skipped only when it is outranked on
        // all three. With minimum and preferred settled at priority 1 but no flexible opinion yet,
        // priority 0 is still asked.
        if (priority < min.best && priority < preferred.best && priority < flexible.best)
            return;
        min.Offer(priority, horizontal ? element.get_minWidth() : element.get_minHeight());
        preferred.Offer(priority, horizontal ? element.get_preferredWidth() : element.get_preferredHeight());
        flexible.Offer(priority, horizontal ? element.get_flexibleWidth() : element.get_flexibleHeight());
    });
    return {min.value, std::max(min.value, preferred.value), flexible.value};
}

} // namespace KolviEngine::UI
