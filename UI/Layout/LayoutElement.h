#pragma once
// The three small layout components. `LayoutElement` overrides the sizes the other elements of its
// rectangle report (its priority 1 wins over their 0), or takes the rectangle out of its parent
// group's layout. `ContentSizeFitter` sizes its own rectangle to the minimum or preferred size of
// its contents inside the layout rebuild. `AspectRatioFitter` keeps its rectangle at a width to
// height ratio at once, optionally fitting into or covering its parent. Main thread only.
#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

class LayoutElement final : public UIBehaviourBase, public ILayoutElement, public ILayoutIgnorer
{
    KV_CLASS(LayoutElement, UIBehaviourBase)
public:
    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value) { SetProperty(m_IgnoreLayout, value); }
    // Negative: no opinion.
    float get_minWidth() override { return m_MinWidth; }
    void set_minWidth(float value) { SetProperty(m_MinWidth, value); }
    float get_minHeight() override { return m_MinHeight; }
    void set_minHeight(float value) { SetProperty(m_MinHeight, value); }
    float get_preferredWidth() override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetProperty(m_PreferredWidth, value); }
    float get_preferredHeight() override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetProperty(m_PreferredHeight, value); }
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetProperty(m_FlexibleWidth, value); }
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetProperty(m_FlexibleHeight, value); }
    int32_t get_layoutPriority() override { return 1; }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void OnEnable() override;
    // Marked without the active test (a disabling element no longer counts as active), so the
    // parent group rearranges without it.
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    // The old layout root, then the new one.
    void OnBeforeTransformParentChanged() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }

private:
    template <class>
    friend class sr::ClassBuilder;
    template <class T>
    void SetProperty(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        SetDirty();
    }
    void SetDirty();

    bool m_IgnoreLayout = false;
    float m_MinWidth = -1;
    float m_MinHeight = -1;
    float m_PreferredWidth = -1;
    float m_PreferredHeight = -1;
    float m_FlexibleWidth = -1;
    float m_FlexibleHeight = -1;
};

// How the content size fitter sizes an axis (registered nested in the fitter's class).
enum class FitMode : int32_t
{
    Unconstrained = 0,
    MinSize = 1,
    PreferredSize = 2,
};
KV_ENUM_DECL(FitMode);

class ContentSizeFitter final : public UIBehaviourBase, public ILayoutSelfController
{
    KV_CLASS(ContentSizeFitter, UIBehaviourBase)
public:

    FitMode get_horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

private:
    template <class>
    friend class sr::ClassBuilder;
    void HandleSelfFittingAlongAxis(int32_t axis);
    void SetDirty();

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

// The aspect ratio fitter's rule (registered nested in the fitter's class).
enum class AspectMode : int32_t
{
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4,
};
KV_ENUM_DECL(AspectMode);

class AspectRatioFitter final : public UIBehaviourBase, public ILayoutSelfController
{
    KV_CLASS(AspectRatioFitter, UIBehaviourBase)
public:

    AspectMode get_aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    // Width over height. A ratio that is not above 0 (or not a number) leaves the size as it is.
    float get_aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);

    // The fitter applies its rule at once, not in the layout rebuild.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }

private:
    template <class>
    friend class sr::ClassBuilder;
    void UpdateRect();
    void SetDirty();

    AspectMode m_AspectMode = AspectMode::None;
    float m_AspectRatio = 1;
};

} // namespace KolviEngine::UI
