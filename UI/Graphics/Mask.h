#pragma once
// Stencil masking: a Mask draws its graphic writing one stencil bit per nesting level, the
// graphics below test every bit above them, and the pop pass after the mask's children clears its
// bit again. The stencil variants of a base material are made once and shared, counted, through
// StencilMaterialCache. Main thread only.
#include "UI/Graphics/MaskedGraphic.h"

namespace KolviEngine::UI {

// The stencil codes the UI shader reads.
enum StencilCode : int32_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilCompareEqual = 3,
    kStencilCompareAlways = 8,
    kColorMaskAll = 15,
    kColorMaskNone = 0,
};

// One stencil level per bit; a deeper mask keeps its base material.
inline constexpr int32_t kMaxStencilDepth = 8;

class StencilMaterialEntry final : public sr::Object
{
    KV_CLASS(StencilMaterialEntry, sr::Object)
public:
    sr::Ref<Material> baseMaterial;
    sr::Ref<Material> customMaterial;
    int32_t count = 0;
    int32_t stencilId = 0;
    int32_t operation = kStencilOpKeep;
    int32_t compareFunction = kStencilCompareAlways;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    bool useAlphaClip = false;
    int32_t colorMask = 0;
};

class StencilMaterialCache final : public sr::Object
{
    KV_CLASS(StencilMaterialCache, sr::Object)
public:
    using EntryList = sr::List<sr::Ref<StencilMaterialEntry>>;

    // The shared variant of the base with these stencil settings, one count more. The base itself
    // for a missing base, for id 0 with every colour channel written, and (with a warning) for a
    // base whose shader lacks a stencil property.
    static sr::Ref<Material> Add(Material* baseMaterial, int32_t stencilId, int32_t operation, int32_t compare,
                                 int32_t colorMask, int32_t readMask = 255, int32_t writeMask = 255);
    // One count less; the variant is destroyed with its last holder. A material the cache does not
    // hold is passed over.
    static void Remove(Material* customMaterial);
    static void ClearAll();
    // The entry of a variant, or null (for tests and diagnostics).
    static sr::Ref<StencilMaterialEntry> FindEntry(Material* customMaterial);
    static int32_t EntryCount();

private:
    template <class>
    friend class sr::ClassBuilder;
    static EntryList& Entries();
    static sr::StaticRef<EntryList> s_Entries;
};

// The player's destroy: deferred to the end of the frame.
struct SafeDestroy
{
    static void DestroyNow(Object* object);
    // A game object leaves its parent first, so the hierarchy no longer shows it this frame.
    static void Destroy(Object* object);
};

class Mask : public UIBehaviourBase, public IRaycastLocationFilter, public IRenderMaterialModifier
{
    KV_CLASS(Mask, UIBehaviourBase)
public:
    sr::Ref<RectTransform> get_rectTransform();
    sr::Ref<Graphic> get_graphic();
    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool show);
    const sr::Ref<Material>& MaskMaterial() const { return m_MaskMaterial; }
    const sr::Ref<Material>& UnmaskMaterial() const { return m_UnmaskMaterial; }

    bool AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera) override;
    // The stencil-write variant for the mask's depth, with the pop variant on its graphic's renderer.
    sr::Ref<Material> ModifyRenderMaterial(Material* baseMaterial) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<RectTransform> m_RectTransform;
    bool m_ShowMaskGraphic = true;
    sr::Ref<Graphic> m_Graphic;
    sr::Ref<Material> m_MaskMaterial;
    sr::Ref<Material> m_UnmaskMaterial;
};

class RectMask2D;

struct MaskSearch
{
    // RefreshStencil on the maskables below the mask's own object.
    static void NotifyStencilChanged(Component* mask);
    // The nearest canvas with its own sorting, else the outermost canvas; null without one.
    static sr::Ref<Transform> FindStencilRootCanvas(Transform* transform);
    // The active masks with an active graphic strictly above the transform, up to and with stop.
    static int32_t CountStencilDepth(Transform* transform, Transform* stop);

    // RefreshClipParent on the clippables below the clipper's own object.
    static void NotifyClipChanged(Component* clipper);
    // The nearest rectangle mask on the clippable's object or above it.
    static sr::Ref<RectMask2D> FindClipperFor(IRectClippable& clippable);
    // The clipper and every rectangle mask above it, nearest first.
    static void CollectClippers(Component* clipper, sr::List<sr::Ref<RectMask2D>>& clippers);
};

} // namespace KolviEngine::UI
