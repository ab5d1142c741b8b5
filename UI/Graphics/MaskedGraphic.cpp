/*
 * Keeps two independent kinds of masking up to date for one graphic. For stencil masks, changes
 * only mark the depth dirty and the material with it; the depth is counted when
 * ModifyRenderMaterial next runs, and the graphic then holds one count on a cached variant until
 * it swaps or is disabled. For rectangle masks, RefreshClipParent registers the graphic with its
 * nearest clipper, which can then drive it through CullByClipRect and ApplyClipRect. Enabling,
 * disabling, reparenting and canvas changes refresh both.
 */
#include "UI/Graphics/MaskedGraphic.h"

#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {

// The registered name, MaskableGraphic, differs from the C++ class name.
KV_REFLECT(MaskedGraphic, kUINamespace, "MaskableGraphic", kUIAssembly)
{
    b.Implements<IRectClippable>();
    b.Implements<IStencilMaskable>();
    b.Implements<IRenderMaterialModifier>();
    KV_F(m_StencilDirty).Private();
    KV_F(m_MaskMaterial).Private();
    KV_F(m_ParentClipper).Private();
    KV_F(m_Maskable).Private();
    KV_F(m_OnCullChanged).Private();
    KV_F(m_StencilDepth).Private();
    KV_M(get_maskable);
    KV_M(set_maskable);
    KV_M(RefreshStencil);
    KV_M(ModifyRenderMaterial);
    KV_M(RefreshClipParent);
}

MaskedGraphic::MaskedGraphic() : m_OnCullChanged(sr::New<CullStateChangedEvent>()) {}

void MaskedGraphic::set_maskable(bool maskable)
{
    if (m_Maskable == maskable)
        return;
    m_Maskable = maskable;
    // ModifyRenderMaterial reads m_Maskable only while the stencil is dirty; without this mark the
    // old depth would stay in use.
    m_StencilDirty = true;
    MarkMaterialDirty();
}

void MaskedGraphic::RefreshStencil()
{
    m_StencilDirty = true;
    MarkMaterialDirty();
}

bool MaskedGraphic::HasMask()
{
    return static_cast<bool>(GetComponent<Mask>());
}

sr::Ref<Material> MaskedGraphic::ModifyRenderMaterial(Material* baseMaterial)
{
    if (m_StencilDirty)
    {
        const sr::Ref<Transform> own = get_transform();
        const sr::Ref<Transform> root = MaskSearch::FindStencilRootCanvas(own.Get());
        m_StencilDepth = m_Maskable ? MaskSearch::CountStencilDepth(own.Get(), root.Get()) : 0;
        m_StencilDirty = false;
    }
    if (m_StencilDepth > 0 && !HasMask())
    {
        // One bit for each mask above: depth 2 gives (1 << 2) - 1 = 3, so the graphic draws only
        // where both bits are set, and write mask 0 leaves them as they are.
        const int32_t id = (1 << m_StencilDepth) - 1;
        const sr::Ref<Material> variant = StencilMaterialCache::Add(baseMaterial, id, kStencilOpKeep,
                                                                    kStencilCompareEqual, kColorMaskAll, id, 0);
        // Released only after the new variant is added. When both are the same material and this
        // graphic is its last holder, the count goes 1, 2, 1; the other order would drop it to 0
        // and destroy a variant still wanted.
        StencilMaterialCache::Remove(m_MaskMaterial.Get());
        m_MaskMaterial = variant;
        return variant;
    }
    return sr::Ref<Material>(baseMaterial);
}

void MaskedGraphic::RefreshClipParent()
{
    // A graphic that is inactive or not maskable searches for nothing, so the code below takes it
    // off its old clipper.
    const sr::Ref<RectMask2D> found = m_Maskable && IsActive() ? MaskSearch::FindClipperFor(*this) : nullptr;
    if (found.Get() != m_ParentClipper.Get() && KolviEngine::Object::IsTruthy(m_ParentClipper.Get()))
    {
        m_ParentClipper->RemoveClippable(this);
        // The old clipper may have left the graphic culled and will not update it any more, so it
        // is shown again here.
        UpdateCull(false);
    }
    if (found)
        found->AddClippable(this);
    m_ParentClipper = found;
}

void MaskedGraphic::CullByClipRect(const Rect& clipRect, bool valid)
{
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    if (!renderer || !renderer->get_hasMoved())
        return;
    // Both rectangles have to be in the root canvas's space. An invalid clip rectangle culls the
    // graphic without looking at the overlap, whereas ApplyClipRect answers it by switching
    // clipping off.
    UpdateCull(!valid || !ClipRectMath::Overlaps(clipRect, GetRootCanvasRect()));
}

void MaskedGraphic::ApplyClipRect(const Rect& clipRect, bool valid)
{
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    if (!renderer)
        return;
    if (valid)
        renderer->EnableRectClipping(clipRect);
    else
        renderer->DisableRectClipping();
}

void MaskedGraphic::UpdateCull(bool cull)
{
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    if (!renderer)
        return;
    // Read before set_cull overwrites it; listeners and the geometry rebuild follow only a real
    // change.
    const bool changed = renderer->get_cull() != cull;
    renderer->set_cull(cull);
    if (!changed)
        return;
    m_OnCullChanged->Invoke(cull);
    MarkGeometryDirty();
}

Rect MaskedGraphic::GetRootCanvasRect()
{
    const sr::Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return Rect();
    // m_Corners is scratch space, refilled on each call. Without a canvas the corners stay in
    // world space.
    CanvasRectProjector::GetWorldCorners(*rect, m_Corners);
    if (const sr::Ref<Canvas> canvas = GetCanvas())
    {
        const sr::Ref<Transform> root = canvas->get_rootCanvas()->get_transform();
        for (Vector3& corner : m_Corners)
            corner = root->InverseTransformPoint(corner);
    }
    // Corners 0 and 2 are opposite: (10, 20) and (110, 70) give a rectangle at (10, 20), 100 wide
    // and 50 high.
    return Rect(m_Corners[0].x, m_Corners[0].y, m_Corners[2].x - m_Corners[0].x, m_Corners[2].y - m_Corners[0].y);
}

void MaskedGraphic::RefreshMasking()
{
    m_StencilDirty = true;
    RefreshClipParent();
    MarkMaterialDirty();
}

void MaskedGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDirty = true;
    RefreshClipParent();
    MarkMaterialDirty();
    // Only masks with an active graphic count towards the depth, so enabling this one changes the
    // depth of the graphics below.
    if (HasMask())
        MaskSearch::NotifyStencilChanged(this);
}

void MaskedGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    MarkMaterialDirty();
    RefreshClipParent();
    StencilMaterialCache::Remove(m_MaskMaterial.Get());
    // Cleared so that the count is given back once; a later Remove of the same pointer would take
    // a count that another graphic holds.
    m_MaskMaterial = nullptr;
    if (HasMask())
        MaskSearch::NotifyStencilChanged(this);
}

void MaskedGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // A disabled graphic can skip this, because OnEnable refreshes the same state.
    if (get_isActiveAndEnabled())
        RefreshMasking();
}

void MaskedGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (get_isActiveAndEnabled())
        RefreshMasking();
}

} // namespace KolviEngine::UI
