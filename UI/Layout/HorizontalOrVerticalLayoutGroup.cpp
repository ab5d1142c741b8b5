/*
 * Lays children out in a row or a column with one shared algorithm, where the two final classes
 * differ only in the isVertical flag they pass. For each axis CalcAlongAxis measures the children,
 * stores their sizes in m_Measured and reports the group's totals. SetChildrenAlongAxis later
 * combines those totals with the group's real size to place the children. The input pass of an
 * axis is therefore meant to run before its setting pass.
 */
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Math/Mathf.h"

namespace KolviEngine::UI {

KV_REFLECT(HorizontalOrVerticalLayoutGroup, kUINamespace, "HorizontalOrVerticalLayoutGroup", kUIAssembly)
{
    KV_F(m_Spacing).Private().Attr<SerializeField>();
    KV_F(m_ChildForceExpandWidth).Private().Attr<SerializeField>();
    KV_F(m_ChildForceExpandHeight).Private().Attr<SerializeField>();
    KV_M(get_spacing);
    KV_M(set_spacing);
    KV_M(get_childForceExpandWidth);
    KV_M(set_childForceExpandWidth);
    KV_M(get_childForceExpandHeight);
    KV_M(set_childForceExpandHeight);
}
KV_REFLECT(HorizontalLayoutGroup, kUINamespace, "HorizontalLayoutGroup", kUIAssembly)
{
    KV_M(CalculateLayoutInputVertical);
    KV_M(SetLayoutHorizontal);
    KV_M(SetLayoutVertical);
}
KV_REFLECT(VerticalLayoutGroup, kUINamespace, "VerticalLayoutGroup", kUIAssembly)
{
    KV_M(CalculateLayoutInputVertical);
    KV_M(SetLayoutHorizontal);
    KV_M(SetLayoutVertical);
}

LayoutUtility::Sizes HorizontalOrVerticalLayoutGroup::SizesOf(RectTransform* child, int32_t axis) const
{
    LayoutUtility::Sizes sizes = LayoutUtility::GetSizes(child, axis);
    // Force-expand only raises the flexible size: a child with 0 gets 1 and so a share of the
    // surplus, while one with 3 keeps its 3.
    if (axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

const std::vector<LayoutUtility::Sizes>& HorizontalOrVerticalLayoutGroup::MeasuredSizes(int32_t axis)
{
    std::vector<LayoutUtility::Sizes>& measured = m_Measured[axis];
    // A setting pass without its input pass (the children changed in between) measures anew.
    if (measured.size() != static_cast<size_t>(get_rectChildren().Count()))
    {
        measured.clear();
        for (int32_t i = 0; i < get_rectChildren().Count(); ++i)
            measured.push_back(SizesOf(get_rectChildren()[i].Get(), axis));
    }
    return measured;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float padding = static_cast<float>(PaddingOfAxis(axis));
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True when the axis is the direction in which the children follow each other: axis 0 for a
    // row, axis 1 for a column.
    const bool along = (axis == 1) == isVertical;
    sr::List<sr::Ref<RectTransform>>& children = get_rectChildren();
    std::vector<LayoutUtility::Sizes>& measured = m_Measured[axis];
    measured.clear();
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        const LayoutUtility::Sizes sizes = SizesOf(children[i].Get(), axis);
        measured.push_back(sizes);
        // Along the direction the sizes add up; across it the largest child decides. For minimums
        // 50 and 70, spacing 10 and padding 20, the total minimum is 140 along and 90 across.
        if (along)
        {
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
        else
        {
            totalMin = std::max(sizes.min + padding, totalMin);
            totalPreferred = std::max(sizes.preferred + padding, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        }
    }
    // The loop added a gap after the last child too. An empty group added none, and without the
    // count check it would report less than its padding.
    if (along && children.Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the range that the setting pass interpolates
    // over is not negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    // The group's own size and padding, read once: placing the children does not change them.
    const float size = rectTransform()->get_rect().get_size().get_Item(axis);
    const AxisPadding padding = ReadPadding(axis);
    const bool along = (axis == 1) == isVertical;
    sr::List<sr::Ref<RectTransform>>& children = get_rectChildren();
    if (!along)
    {
        const float inner = size - static_cast<float>(padding.total);
        for (int32_t i = 0; i < children.Count(); ++i)
        {
            const LayoutUtility::Sizes& sizes = MeasuredSizes(axis)[static_cast<size_t>(i)];
            // The child fills the inner space within its limits. With size 200, padding 20 and
            // preferred 100, an inflexible child gets 100 and a flexible one 180. The minimum wins
            // over the inner space, so a child can stick out of a group that is too small.
            const float childSize = Mathf::Clamp(inner, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
            SetChildAlongAxis(children[i].Get(), axis, StartOffsetWithPadding(size, axis, childSize, padding), childSize);
        }
        return;
    }
    float pos = static_cast<float>(padding.leading);
    // Alignment matters only when space is left over and no child can take it. The total includes
    // the padding, which is taken off here because the offset is worked out for the content alone.
    if (GetTotalFlexibleSize(axis) == 0 && GetTotalPreferredSize(axis) < size)
        pos = StartOffsetWithPadding(size, axis, GetTotalPreferredSize(axis) - static_cast<float>(padding.total),
                                     padding);
    float t = 0;
    // The common position between minimum and preferred: totals of 100 and 200 in a size of 150
    // give 0.5, so a child with 20 and 60 gets 40. Equal totals are skipped to avoid dividing by
    // zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        t = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    float extra = 0;
    // Surplus for one unit of flexible size: 100 spare over a total of 4 is 25, so a child with
    // flexible size 3 grows by 75.
    if (size > GetTotalPreferredSize(axis) && GetTotalFlexibleSize(axis) > 0)
        extra = (size - GetTotalPreferredSize(axis)) / GetTotalFlexibleSize(axis);
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        const LayoutUtility::Sizes& sizes = MeasuredSizes(axis)[static_cast<size_t>(i)];
        // The entry is used up before SetChildAlongAxis runs; from there on only childSize is
        // needed, which stays valid if the sizes are measured anew.
        const float childSize = Mathf::Lerp(sizes.min, sizes.preferred, t) + sizes.flexible * extra;
        SetChildAlongAxis(children[i].Get(), axis, pos, childSize);
        pos += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base pass comes before measuring. The vertical input pass has no such call and goes
    // straight to CalcAlongAxis, so it counts on this one having run.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

} // namespace KolviEngine::UI
