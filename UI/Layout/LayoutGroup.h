#pragma once
// The base of the layout groups, which arrange their children's rectangles. A group is a layout
// element too (it reports what its children need, so groups nest) and a controller (it sets each
// child's anchors, position and size). The children are collected at the start of every
// horizontal input pass; the totals of a pass are read by the parent's passes and by the group's
// own control pass in the same rebuild. Every property setter stores a value only when it differs
// and then marks the group dirty, so the layout is rebuilt only on a real change. Main thread only.
#include <utility>

#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

template <class T>
inline constexpr bool IsObjectRef = false;
template <class T>
inline constexpr bool IsObjectRef<sr::Ref<T>> = true;

class LayoutGroup : public UIBehaviourBase, public ILayoutElement, public ILayoutGroup
{
    KV_CLASS(LayoutGroup, UIBehaviourBase)
public:
    LayoutGroup();

    sr::Ref<RectOffset> get_padding() const { return m_Padding; }
    void set_padding(sr::Ref<RectOffset> value) { SetProperty(m_Padding, std::move(value)); }
    TextAnchor get_childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

    // Collects the children that take part: rectangles active in the hierarchy that no ignorer
    // takes out (one ignorer reporting false keeps a child in).
    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() override { return m_TotalMinSize.x; }
    float get_preferredWidth() override { return m_TotalPreferredSize.x; }
    float get_flexibleWidth() override { return m_TotalFlexibleSize.x; }
    float get_minHeight() override { return m_TotalMinSize.y; }
    float get_preferredHeight() override { return m_TotalPreferredSize.y; }
    float get_flexibleHeight() override { return m_TotalFlexibleSize.y; }
    int32_t get_layoutPriority() override { return 0; }
    sr::List<sr::Ref<RectTransform>>& get_rectChildren() { return *m_RectChildren; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    // Only a root group follows its own size: a nested one is sized by its parent's rebuild.
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

protected:
    // None when the group sits on a plain transform (no layout pass reaches it there).
    RectTransform* rectTransform();
    float GetTotalMinSize(int32_t axis) const { return m_TotalMinSize.get_Item(axis); }
    float GetTotalPreferredSize(int32_t axis) const { return m_TotalPreferredSize.get_Item(axis); }
    float GetTotalFlexibleSize(int32_t axis) const { return m_TotalFlexibleSize.get_Item(axis); }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    // Where a run of `requiredSpaceWithoutPadding` starts on the axis under the alignment;
    // negative surplus overflows past the far side (or both sides when centred).
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // The same within a size of the group's rectangle along the axis already read.
    float GetStartOffsetWithin(float size, int32_t axis, float requiredSpaceWithoutPadding);
    // The padding along an axis as one placing pass reads it once for all its children.
    struct AxisPadding
    {
        int32_t total;   // PaddingOfAxis
        int32_t leading; // left (axis 0) or top (axis 1)
    };
    AxisPadding ReadPadding(int32_t axis) const;
    // GetStartOffsetWithin with the padding already read.
    float StartOffsetWithPadding(float size, int32_t axis, float requiredSpaceWithoutPadding,
                                 const AxisPadding& padding) const;
    // Docks the child at `position` from the left (axis 0) or top (axis 1) edge with the size.
    static void SetChildAlongAxis(RectTransform* child, int32_t axis, float position, float size);
    // Left plus right (axis 0) or top plus bottom (axis 1).
    int32_t PaddingOfAxis(int32_t axis) const;

    // Marks the group's rectangle for a layout rebuild, only while the group is active.
    void SetDirty();

    // Value fields (numbers, flags, enumerations, vectors), compared by the value's own equality.
    template <class T>
        requires(!IsObjectRef<T>)
    void SetProperty(T& field, const T& value)
    {
        if (SameValue(field, value))
            return;
        field = value;
        SetDirty();
    }
    // Object fields: two nulls, or an old value that equals the new one (its own Equals), are
    // no change.
    template <class T>
    void SetProperty(sr::Ref<T>& field, sr::Ref<T> value)
    {
        if (field.Get() ? field->Equals(value.Get()) : !value.Get())
            return;
        field = std::move(value);
        SetDirty();
    }

private:
    template <class>
    friend class sr::ClassBuilder;
    // A vector's Equals is exact, where its == allows a small distance.
    template <class T>
    static bool SameValue(const T& a, const T& b)
    {
        if constexpr (requires { a.Equals(b); })
            return a.Equals(b);
        else
            return a == b;
    }
    bool IsRootLayoutGroup();

    sr::Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    sr::Ref<RectTransform> m_Rect;
    Vector2 m_TotalMinSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    sr::Ref<sr::List<sr::Ref<RectTransform>>> m_RectChildren;
};

} // namespace KolviEngine::UI
