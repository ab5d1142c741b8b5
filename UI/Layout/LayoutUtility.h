#pragma once
// Size queries of a rectangle: every enabled layout element on it is asked, the highest priority
// among those with an opinion wins, and among equal priorities the largest value. Main thread only.
#include <cstdint>

#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

class LayoutUtility
{
public:
    using PropertyReader = float (ILayoutElement::*)();

    // axis 0 horizontal, 1 vertical.
    static float GetMinSize(RectTransform* rect, int32_t axis);
    static float GetPreferredSize(RectTransform* rect, int32_t axis);
    static float GetFlexibleSize(RectTransform* rect, int32_t axis);
    static float GetMinWidth(RectTransform* rect);
    static float GetMinHeight(RectTransform* rect);
    static float GetFlexibleWidth(RectTransform* rect);
    static float GetFlexibleHeight(RectTransform* rect);
    // The larger of the minimum and the preferred size.
    static float GetPreferredWidth(RectTransform* rect);
    static float GetPreferredHeight(RectTransform* rect);

    struct Sizes
    {
        float min = 0, preferred = 0, flexible = 0;
    };
    // The three sizes of the axis at once (one look at the components), as the three queries
    // give them.
    static Sizes GetSizes(RectTransform* rect, int32_t axis);

    // 0 for none; the default when no enabled element has an opinion. `source`, when given,
    // receives the element that supplied the value (none for the default).
    static float GetLayoutProperty(RectTransform* rect, PropertyReader property, float defaultValue,
                                   sr::Ref<Component>* source = nullptr);
};

} // namespace KolviEngine::UI
