/*
 * Supplies what the concrete layout groups share: the gathering of the children that take part,
 * the stored totals of each axis, and the arithmetic that turns alignment and padding into
 * positions. The horizontal input pass refills the child list, so it has to run before a derived
 * group measures or places anything. Totals go in through SetLayoutInputForAxis and are read back
 * through the size getters. Enabling, disabling and size changes end in marking the group's
 * rectangle for rebuild, from which the passes start again.
 */
#include "UI/Layout/LayoutGroup.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Pools.h"
#include "UI/Layout/LayoutParts.h"

namespace KolviEngine::UI {

KV_REFLECT(LayoutGroup, kUINamespace, "LayoutGroup", kUIAssembly)
{
    KV_F(m_Padding).Private().Attr<SerializeField>();
    // Data saved under the name m_Alignment still loads into this field, so dropping the second
    // attribute would lose the alignment of such data.
    KV_F(m_ChildAlignment).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("m_Alignment"));
    KV_F(m_Rect).Private();
    KV_F(m_RectChildren).Private();
    KV_M(get_padding);
    KV_M(set_padding);
    KV_M(get_childAlignment);
    KV_M(set_childAlignment);
    KV_M(CalculateLayoutInputHorizontal);
    KV_M(OnTransformChildrenChanged);
    b.Implements<ILayoutElement>();
    b.Implements<ILayoutGroup>();
}

namespace {
// True when the child has an ignorer and every one of them takes it out (`stateVersion` as for
// LayoutPartSearch). An ignorer asked is layout code run.
bool IgnoredByAll(RectTransform& child, int64_t stateVersion, bool& ranLayoutCode)
{
    const LayoutPartSearch ignorers(child, kLayoutIgnorerRole, stateVersion);
    // Set before the loop, so the early return below also reports that ignorer code ran.
    ranLayoutCode = ignorers.Count() > 0;
    for (int32_t i = 0; i < ignorers.Count(); ++i)
        if (!ignorers[i].ignorer->get_ignoreLayout())
            return false;
    return ignorers.Count() > 0;
}
} // namespace

LayoutGroup::LayoutGroup() : m_RectChildren(sr::New<sr::List<sr::Ref<RectTransform>>>())
{
    if (!m_Padding)
        m_Padding = sr::New<RectOffset>();
}

RectTransform* LayoutGroup::rectTransform()
{
    // On a plain transform the cast gives null, m_Rect stays empty, and the cast is tried again at
    // the next call.
    if (!m_Rect)
        m_Rect = sr::Ref<RectTransform>(sr::As<RectTransform>(get_transform().Get()));
    return m_Rect.Get();
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    // The same list object is refilled on every pass, so a reference from get_rectChildren keeps
    // naming the current children.
    m_RectChildren->Clear();
    LayoutChildren children(*rectTransform(), 0);
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        RectTransform* childRect = AsRectTransform(children.At(i));
        if (!Object::IsTruthy(childRect) || !children.ActiveInHierarchy(i, *childRect))
            continue;
        // Held while its ignorers are asked; one without any is in, with nothing asked.
        sr::Ref<RectTransform> held(childRect);
        bool ranLayoutCode = false;
        if (!(children.LiveRoles(i) & kLayoutIgnorerRole) ||
            !IgnoredByAll(*childRect, children.StateVersion(), ranLayoutCode))
            m_RectChildren->Add(std::move(held));
        // Ignorer code may have changed the hierarchy, so the walk is told whether any ran for
        // this child.
        children.Visited(ranLayoutCode);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    // Axis 0 is stored in x and axis 1 in y, the components that the width and height getters
    // return.
    m_TotalMinSize.set_Item(axis, totalMin);
    m_TotalPreferredSize.set_Item(axis, totalPreferred);
    m_TotalFlexibleSize.set_Item(axis, totalFlexible);
}

int32_t LayoutGroup::PaddingOfAxis(int32_t axis) const
{
    return axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical();
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    return GetStartOffsetWithin(rectTransform()->get_rect().get_size().get_Item(axis), axis,
                                requiredSpaceWithoutPadding);
}

float LayoutGroup::GetStartOffsetWithin(float size, int32_t axis, float requiredSpaceWithoutPadding)
{
    return StartOffsetWithPadding(size, axis, requiredSpaceWithoutPadding, ReadPadding(axis));
}

LayoutGroup::AxisPadding LayoutGroup::ReadPadding(int32_t axis) const
{
    return {PaddingOfAxis(axis), axis == 0 ? m_Padding->get_left() : m_Padding->get_top()};
}

float LayoutGroup::StartOffsetWithPadding(float size, int32_t axis, float requiredSpaceWithoutPadding,
                                          const AxisPadding& padding) const
{
    const float required = requiredSpaceWithoutPadding + static_cast<float>(padding.total);
    const float surplus = size - required;
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // Anchors count row by row, three to a row, so the remainder picks the column and the quotient
    // the row: 5 gives 5 % 3 = 2, factor 1 across, and 5 / 3 = 1, factor 0.5 down. With size 300,
    // padding 10 + 10 and a run of 105, the surplus is 175 and the run starts at 10 + 175 = 185.
    const float factor = 0.5f * static_cast<float>(axis == 0 ? alignment % 3 : alignment / 3);
    return static_cast<float>(padding.leading) + surplus * factor;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int32_t axis, float position, float size)
{
    if (!Object::IsTruthy(child))
        return;
    // Edge 0 is the left and edge 2 the top.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? 0 : 2, position, size);
}

bool LayoutGroup::IsRootLayoutGroup()
{
    const sr::Ref<Transform> parent = get_transform()->get_parent();
    if (!Object::IsTruthy(parent.Get()))
        return true;
    // Any group counts, enabled or not.
    const sr::Ref<LayoutRebuilder::ComponentList> groups = ListPool<sr::Ref<Component>>::Get();
    parent->GetComponents(sr::TypeOf<ILayoutGroup>(), groups.Get());
    // The count is read before the release, because the pool may hand the list to another user
    // afterwards.
    const bool hasGroup = groups->Count() > 0;
    ListPool<sr::Ref<Component>>::Release(groups);
    return !hasGroup;
}

void LayoutGroup::OnEnable()
{
    UIBehaviourBase::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    // No longer active, so marked without the active test: the parent lays out without it.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    UIBehaviourBase::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviourBase::OnRectTransformDimensionsChange();
    if (IsRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

} // namespace KolviEngine::UI
