/*
 * Implements three components that influence the layout of their own object. The layout element
 * and the content size fitter answer a change by marking their rect for rebuild. The aspect ratio
 * fitter instead resizes its rect at once, and marks a rebuild only when it is disabled. All three
 * react when enabled, after the base class has done its part, and mark the rect on disabling
 * before the base class runs.
 */
#include "UI/Layout/LayoutElement.h"

#include <cmath>

#include "ScriptAPI/Attributes.h"
#include "UI/Layout/LayoutUtility.h"

namespace KolviEngine::UI {

// The enum is declared outside the fitter but registered under it, as the slash in the name shows.
KV_ENUM(FitMode, kUINamespace, "ContentSizeFitter/FitMode", kUIAssembly)
{
    e.Member("Unconstrained", FitMode::Unconstrained);
    e.Member("MinSize", FitMode::MinSize);
    e.Member("PreferredSize", FitMode::PreferredSize);
}
KV_ENUM(AspectMode, kUINamespace, "AspectRatioFitter/AspectMode", kUIAssembly)
{
    e.Member("None", AspectMode::None);
    e.Member("WidthControlsHeight", AspectMode::WidthControlsHeight);
    e.Member("HeightControlsWidth", AspectMode::HeightControlsWidth);
    e.Member("FitInParent", AspectMode::FitInParent);
    e.Member("EnvelopeParent", AspectMode::EnvelopeParent);
}

KV_REFLECT(LayoutElement, kUINamespace, "LayoutElement", kUIAssembly)
{
    KV_F(m_IgnoreLayout).Private().Attr<SerializeField>();
    KV_F(m_MinWidth).Private().Attr<SerializeField>();
    KV_F(m_MinHeight).Private().Attr<SerializeField>();
    KV_F(m_PreferredWidth).Private().Attr<SerializeField>();
    KV_F(m_PreferredHeight).Private().Attr<SerializeField>();
    KV_F(m_FlexibleWidth).Private().Attr<SerializeField>();
    KV_F(m_FlexibleHeight).Private().Attr<SerializeField>();
    KV_M(get_ignoreLayout);
    KV_M(set_ignoreLayout);
    KV_M(get_preferredWidth);
    KV_M(set_preferredWidth);
    KV_M(get_preferredHeight);
    KV_M(set_preferredHeight);
    b.Implements<ILayoutElement>();
    b.Implements<ILayoutIgnorer>();
}
KV_REFLECT(ContentSizeFitter, kUINamespace, "ContentSizeFitter", kUIAssembly)
{
    KV_F(m_HorizontalFit).Private().Attr<SerializeField>();
    KV_F(m_VerticalFit).Private().Attr<SerializeField>();
    KV_M(get_horizontalFit);
    KV_M(set_horizontalFit);
    KV_M(get_verticalFit);
    KV_M(set_verticalFit);
    KV_M(SetLayoutHorizontal);
    KV_M(SetLayoutVertical);
    b.Implements<ILayoutSelfController>();
}
KV_REFLECT(AspectRatioFitter, kUINamespace, "AspectRatioFitter", kUIAssembly)
{
    KV_F(m_AspectMode).Private().Attr<SerializeField>();
    KV_F(m_AspectRatio).Private().Attr<SerializeField>();
    KV_M(get_aspectMode);
    KV_M(set_aspectMode);
    KV_M(get_aspectRatio);
    KV_M(set_aspectRatio);
    b.Implements<ILayoutSelfController>();
}

namespace {
RectTransform* RectOf(Component& component)
{
    // The transform need not be a RectTransform, which is why the methods that resize the rect
    // test the result with IsTruthy first.
    return sr::As<RectTransform>(component.get_transform().Get());
}
} // namespace

// Layout element.

void LayoutElement::SetDirty()
{
    // An inactive element asks for nothing; OnEnable makes up for changes made meanwhile.
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
}

void LayoutElement::OnEnable()
{
    UIBehaviourBase::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    // Marks directly instead of through SetDirty, so the request does not depend on what IsActive
    // answers during disabling. The layout has to be redone without this element's sizes.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
    UIBehaviourBase::OnDisable();
}

// Content size fitter.

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    // Setting the same value again must not cost a rebuild.
    if (m_HorizontalFit == value)
        return;
    m_HorizontalFit = value;
    SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (m_VerticalFit == value)
        return;
    m_VerticalFit = value;
    SetDirty();
}

void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviourBase::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // As in LayoutElement, the IsActive test in SetDirty is bypassed here.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
    UIBehaviourBase::OnDisable();
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    RectTransform* rect = RectOf(*this);
    // An unconstrained axis keeps the size it has; the two axes are handled independently, so one
    // can be fitted while the other is left alone.
    if (fit == FitMode::Unconstrained || !Object::IsTruthy(rect))
        return;
    // The size is asked of the fitter's own rect, so it comes from what the layout components on
    // this object report, and those must be up to date for the axis by now.
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                               : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

// Aspect ratio fitter.

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (m_AspectMode == value)
        return;
    m_AspectMode = value;
    SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    // NaN never equals itself, so setting it always gets past this test. It is stored like any
    // other value, and UpdateRect then leaves the rect alone.
    if (m_AspectRatio == value)
        return;
    m_AspectRatio = value;
    SetDirty();
}

void AspectRatioFitter::SetDirty()
{
    // Takes effect immediately, so the new rect can be read right after a setter returns.
    if (IsActive())
        UpdateRect();
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviourBase::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(*this));
    UIBehaviourBase::OnDisable();
}

void AspectRatioFitter::UpdateRect()
{
    RectTransform* rect = RectOf(*this);
    // A ratio of 0, below 0 or not a number would give an infinite or undefined size.
    if (!IsActive() || !Object::IsTruthy(rect) || !(m_AspectRatio > 0) || std::isinf(m_AspectRatio))
        return;
    switch (m_AspectMode)
    {
    case AspectMode::None:
        break;
    case AspectMode::WidthControlsHeight:
        // The ratio is width over height: a width of 320 at 1.6 gives a height of 200, and the
        // other mode turns 200 back into 320.
        rect->SetSizeWithCurrentAnchors(1, rect->get_rect().width / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        rect->SetSizeWithCurrentAnchors(0, rect->get_rect().height * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        // The anchors are stretched over the whole parent before the size delta is written,
        // because the delta is measured against them. An axis with delta 0 then matches the parent
        // exactly.
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_one());
        rect->set_anchoredPosition(Vector2::get_zero());
        Vector2 parentSize;
        if (RectTransform* parent = sr::As<RectTransform>(rect->get_parent().Get()); Object::IsTruthy(parent))
            parentSize = parent->get_rect().get_size();
        // Full anchors: the size delta producing a size is that size less the parent's.
        const bool widerParent = parentSize.y * m_AspectRatio < parentSize.x;
        // Picks the axis that follows the parent. For a 400 by 200 parent and ratio 1, widerParent
        // is true. Fitting keeps the height and sets the width delta to 200 - 400 = -200, giving
        // 200 by 200. Enveloping keeps the width and sets the height delta to 400 - 200 = 200,
        // giving 400 by 400. When the proportions match, both branches give a delta of 0.
        if (widerParent != (m_AspectMode == AspectMode::FitInParent))
            rect->set_sizeDelta(Vector2(0, parentSize.x / m_AspectRatio - parentSize.y));
        else
            rect->set_sizeDelta(Vector2(parentSize.y * m_AspectRatio - parentSize.x, 0));
        break;
    }
    }
}

} // namespace KolviEngine::UI
