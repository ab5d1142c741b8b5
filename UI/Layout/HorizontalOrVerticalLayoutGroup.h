#pragma once
// Rows and columns: children placed one after another along the group's direction, each shrunk
// from its preferred towards its minimum size together when space is short and sharing surplus
// space by their flexible sizes; across the direction each child is sized and aligned on its own.
#include <vector>

#include "UI/Layout/LayoutGroup.h"
#include "UI/Layout/LayoutUtility.h"

namespace KolviEngine::UI {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
    KV_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    float get_spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    // A child's flexible size on that axis counts as at least 1.
    bool get_childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

protected:
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

private:
    template <class>
    friend class sr::ClassBuilder;
    // The child's sizes on the axis with the force-expand rule applied.
    LayoutUtility::Sizes SizesOf(RectTransform* child, int32_t axis) const;
    // The children's sizes along the axis as its input pass measured them, one a child, for the
    // setting pass of the same rebuild that follows it (asked per child: a child's script may have
    // the children collected anew meanwhile).
    const std::vector<LayoutUtility::Sizes>& MeasuredSizes(int32_t axis);

    float m_Spacing = 0;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    std::vector<LayoutUtility::Sizes> m_Measured[2];
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
    KV_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup
{
    KV_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

} // namespace KolviEngine::UI
