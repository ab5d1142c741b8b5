#pragma once
// The graphic base of images and texts: stencil masks above it pick its material's stencil test,
// and the nearest rectangle mask above it clips and culls it. Main thread only.
#include "UI/Graphics/Graphic.h"
#include "UI/Graphics/RectMask2D.h"

namespace KolviEngine::UI {

using CullStateChangedEvent = EngineEvent<bool>;

// A graphic that stencil masks and rectangle masks above it clip.
class MaskedGraphic : public Graphic, public IRectClippable, public IStencilMaskable, public IRenderMaterialModifier
{
    KV_CLASS(MaskedGraphic, Graphic)
public:
    MaskedGraphic();

    bool get_maskable() const { return m_Maskable; }
    void set_maskable(bool maskable);
    const sr::Ref<CullStateChangedEvent>& get_onCullStateChanged() const { return m_OnCullChanged; }
    void set_onCullStateChanged(const sr::Ref<CullStateChangedEvent>& event) { m_OnCullChanged = event; }
    int32_t StencilDepth() const { return m_StencilDepth; }
    const sr::Ref<RectMask2D>& ParentClipper() const { return m_ParentClipper; }

    void RefreshStencil() override;
    // Under masks: the stencil-test variant of the base for the depth (a mask on the same object
    // makes its own material).
    sr::Ref<Material> ModifyRenderMaterial(Material* baseMaterial) override;

    void RefreshClipParent() override;
    sr::Ref<RectTransform> GetClipRectTransform() override { return get_rectTransform(); }
    // Only a renderer that moved is culled or unculled again.
    void CullByClipRect(const Rect& clipRect, bool valid) override;
    void ApplyClipRect(const Rect& clipRect, bool valid) override;
    void UpdateCull(bool cull);
    // The rectangle in the root canvas's space.
    Rect GetRootCanvasRect();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    void RefreshMasking();
    bool HasMask();

    bool m_StencilDirty = true;
    sr::Ref<Material> m_MaskMaterial;
    sr::Ref<RectMask2D> m_ParentClipper;
    bool m_Maskable = true;
    sr::Ref<CullStateChangedEvent> m_OnCullChanged;
    int32_t m_StencilDepth = 0;
    Vector3 m_Corners[4];
};

} // namespace KolviEngine::UI
