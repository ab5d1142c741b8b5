#include "UI/Layout/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "ScriptAPI/Pools.h"

namespace KolviEngine::UI {

float LayoutUtility::GetMinSize(RectTransform* rect, int32_t axis)
{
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
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0));
}

float LayoutUtility::GetPreferredHeight(RectTransform* rect)
{
    return std::max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0),
                    GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0));
}

float LayoutUtility::GetLayoutProperty(RectTransform* rect, PropertyReader property, float defaultValue,
                                       sr::Ref<Component>* source)
{
    if (source)
        *source = nullptr;
    if (!Object::IsTruthy(rect))
        return 0;
    float value = defaultValue;
    int32_t best = std::numeric_limits<int32_t>::min();
    const sr::Ref<LayoutRebuilder::ComponentList> components = ListPool<sr::Ref<Component>>::Get();
    rect->GetComponents(sr::TypeOf<Component>(), components.Get());
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i].Get();
        ILayoutElement* element = dynamic_cast<ILayoutElement*>(component);
        if (!element)
            continue;
        if (Behaviour* behaviour = sr::As<Behaviour>(component); behaviour && !behaviour->get_isActiveAndEnabled())
            continue;
        const int32_t priority = element->get_layoutPriority();
        if (priority < best)
            continue;
        const float prop = (element->*property)();
        if (prop < 0)
            continue;
        if (priority > best)
        {
            value = prop;
            best = priority;
        }
        else if (prop > value)
            value = prop;
        else
            continue;
        if (source)
            *source = (*components)[i];
    }
    ListPool<sr::Ref<Component>>::Release(components);
    return value;
}

} // namespace KolviEngine::UI
