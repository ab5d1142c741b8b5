/*
 * Masks UI elements through the stencil buffer and finds the masks and clippers that apply to an
 * element. When a material is asked for, ModifyRenderMaterial counts the live masks above its
 * object and takes two variants from StencilMaterialCache: one writes the mask's stencil bit, the
 * other is handed to the renderer as pop material and takes the bit back. Variants are shared and
 * counted, so each one obtained with Add has to be given back with Remove. Enabling or disabling a
 * mask notifies the maskable components below it.
 */
#include "UI/Graphics/Mask.h"

#include <string>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "UI/Graphics/RectMask2D.h"

namespace KolviEngine::UI {

// Registered as MatEntry and not under the C++ name, so a lookup by name has to use that one. The
// cache below likewise goes by StencilMaterial.
KV_REFLECT(StencilMaterialEntry, kUINamespace, "MatEntry", kUIAssembly)
{
    KV_F(baseMaterial);
    KV_F(customMaterial);
    KV_F(count);
    KV_F(stencilId);
    KV_F(operation);
    KV_F(compareFunction);
    KV_F(readMask);
    KV_F(writeMask);
    KV_F(useAlphaClip);
    KV_F(colorMask);
}

KV_REFLECT(StencilMaterialCache, kUINamespace, "StencilMaterial", kUIAssembly)
{
    b.Static("s_Entries", &StencilMaterialCache::s_Entries).Private();
}

KV_REFLECT(Mask, kUINamespace, "Mask", kUIAssembly)
{
    b.Implements<IRaycastLocationFilter>();
    b.Implements<IRenderMaterialModifier>();
    KV_F(m_RectTransform).Private();
    KV_F(m_ShowMaskGraphic).Private();
    KV_F(m_Graphic).Private();
    KV_F(m_MaskMaterial).Private();
    KV_F(m_UnmaskMaterial).Private();
    KV_M(get_showMaskGraphic);
    KV_M(set_showMaskGraphic);
    KV_M(AcceptsRaycastAt);
    KV_M(ModifyRenderMaterial);
    KV_M(OnEnable);
    KV_M(OnDisable);
}

// Null until Entries is called for the first time, so the code below reaches the list through
// Entries.
sr::StaticRef<StencilMaterialCache::EntryList> StencilMaterialCache::s_Entries;

namespace {

sr::Ref<sr::String> ScriptString(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

std::string NameOf(Material& material)
{
    const sr::Ref<sr::String> name = material.get_name();
    return name ? name->ToUtf8() : std::string();
}

// The six stencil properties, in the order a base material is checked for them.
constexpr const char* kStencilProperties[] = {
    UIShaderProperties::kStencilRef,       UIShaderProperties::kStencilOp,
    UIShaderProperties::kStencilComp,      UIShaderProperties::kStencilReadMask,
    UIShaderProperties::kStencilWriteMask, UIShaderProperties::kColorMask,
};

// The shader property identifiers, asked once.
struct StencilPropertyIds
{
    // ids[i] belongs to kStencilProperties[i] and to values[i] in Add. Reordering one of the three
    // alone would write a value to the wrong property, such as the read mask to the operation.
    int32_t ids[6];
    int32_t alphaClip;
};

StencilPropertyIds& PropertyIds()
{
    // A function-local static is set up on the first call, so the identifiers are asked for when a
    // variant is first needed and not during program start.
    static StencilPropertyIds ids = [] {
        StencilPropertyIds made{};
        for (int i = 0; i < 6; ++i)
            made.ids[i] = Shader::PropertyToID(ScriptString(kStencilProperties[i]).Get());
        made.alphaClip = Shader::PropertyToID(ScriptString(UIShaderProperties::kAlphaClip).Get());
        return made;
    }();
    return ids;
}

sr::String* AlphaClipKeyword()
{
    static sr::StaticRef<sr::String> keyword;
    if (!keyword)
        keyword = ScriptString(UIShaderProperties::kAlphaClipKeyword);
    return keyword.Get();
}

// IsTruthy comes first because it turns away null, which must not be asked for its state.
bool IsLiveBehaviour(Behaviour* behaviour)
{
    return KolviEngine::Object::IsTruthy(behaviour) && behaviour->get_isActiveAndEnabled();
}
} // namespace

StencilMaterialCache::EntryList& StencilMaterialCache::Entries()
{
    if (!s_Entries)
        s_Entries = sr::New<EntryList>();
    return *s_Entries;
}

// Returns the variant of baseMaterial with these stencil values, or baseMaterial itself when no
// variant is needed or possible. The caller may pass either result to Remove, which ignores
// materials the cache doesn't know.
sr::Ref<Material> StencilMaterialCache::Add(Material* baseMaterial, int32_t stencilId, int32_t operation,
                                            int32_t compare, int32_t colorMask, int32_t readMask, int32_t writeMask)
{
    const sr::Ref<Material> base(baseMaterial);
    // Without a stencil id and with all colours written a variant would change nothing. An id of 0
    // with a reduced colour mask still gets one.
    if ((stencilId <= 0 && colorMask == kColorMaskAll) || !KolviEngine::Object::IsTruthy(baseMaterial))
        return base;
    StencilPropertyIds& ids = PropertyIds();
    // One missing property is enough to give up, since a variant with only part of the stencil
    // state would mask wrongly. This runs before the search, so nothing is counted for such a
    // material.
    for (int i = 0; i < 6; ++i)
        if (!baseMaterial->HasProperty(ids.ids[i]))
        {
            Debug::LogWarning(ScriptString("The material \"" + NameOf(*baseMaterial) +
                                   "\" cannot be used for UI masking: its shader has no " + kStencilProperties[i] +
                                   " property.")
                                  .Get(),
                              baseMaterial);
            return base;
        }
    EntryList& entries = Entries();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        StencilMaterialEntry& entry = *entries[i];
        // The alpha clip flag isn't compared, because it follows from the operation and the write
        // mask, which are.
        if (KolviEngine::Object::ScriptEquals(entry.baseMaterial.Get(), baseMaterial) && entry.stencilId == stencilId &&
            entry.operation == operation && entry.compareFunction == compare && entry.readMask == readMask &&
            entry.writeMask == writeMask && entry.colorMask == colorMask)
        {
            ++entry.count;
            return entry.customMaterial;
        }
    }
    const sr::Ref<StencilMaterialEntry> entry = sr::New<StencilMaterialEntry>();
    entry->count = 1;
    entry->baseMaterial = base;
    // The stencil values go into a new material, so other users of the base material keep drawing
    // as before.
    entry->customMaterial = Material::Create(baseMaterial);
    Material& custom = *entry->customMaterial;
    custom.set_hideFlags(HideFlags(kHiddenInternalHideFlags));
    entry->stencilId = stencilId;
    entry->operation = operation;
    entry->compareFunction = compare;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorMask;
    // Clipped pixels don't write the stencil, so a mask takes on the shape of its graphic's alpha
    // instead of its whole quad. A variant that only tests the stencil has no use for this: with
    // Keep, or with write mask 0, it is off.
    entry->useAlphaClip = operation != kStencilOpKeep && writeMask > 0;
    custom.set_name(ScriptString("UI stencil variant (id " + std::to_string(stencilId) + ", op " + std::to_string(operation) +
                         ", compare " + std::to_string(compare) + ", write " + std::to_string(writeMask) +
                         ", read " + std::to_string(readMask) + ", colours " + std::to_string(colorMask) +
                         ", alpha clip " + (entry->useAlphaClip ? "on" : "off") + ") of " + NameOf(*baseMaterial))
                        .Get());
    const int32_t values[6] = {stencilId, operation, compare, readMask, writeMask, colorMask};
    for (int i = 0; i < 6; ++i)
        custom.SetFloat(ids.ids[i], float(values[i]));
    // Unlike the six stencil properties this one is optional, and a shader without it causes no
    // warning.
    if (custom.HasProperty(ids.alphaClip))
        custom.SetFloat(ids.alphaClip, entry->useAlphaClip ? 1.0f : 0.0f);
    // Both branches are needed: the new material starts from the base material, which may already
    // have the keyword on.
    if (entry->useAlphaClip)
        custom.EnableKeyword(AlphaClipKeyword());
    else
        custom.DisableKeyword(AlphaClipKeyword());
    entries.Add(entry);
    return entry->customMaterial;
}

// Gives back one use of a variant. Null and unknown materials are ignored, so callers can pass a
// field that was never filled or one that holds a plain base material.
void StencilMaterialCache::Remove(Material* customMaterial)
{
    if (!customMaterial)
        return;
    EntryList& entries = Entries();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        StencilMaterialEntry& entry = *entries[i];
        if (entry.customMaterial.Get() != customMaterial)
            continue;
        // Only the last user destroys the variant. With two users the count goes from 2 to 1 and
        // the material lives on.
        if (--entry.count == 0)
        {
            SafeDestroy::DestroyNow(entry.customMaterial.Get());
            entry.baseMaterial = nullptr;
            // Comes last because entry refers into this list and shouldn't be used once its place
            // is removed. The return below also keeps the loop from going on over the shifted
            // items.
            entries.RemoveAt(i);
        }
        return;
    }
}

// Destroys the variants whatever their counts, so anyone still holding one is left with a
// destroyed material. A later Remove for it finds no entry and does nothing.
void StencilMaterialCache::ClearAll()
{
    EntryList& entries = Entries();
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        SafeDestroy::DestroyNow(entries[i]->customMaterial.Get());
        entries[i]->baseMaterial = nullptr;
    }
    entries.Clear();
}

// Looks the variant up by identity without counting a use. Null comes back for a material the
// cache didn't make.
sr::Ref<StencilMaterialEntry> StencilMaterialCache::FindEntry(Material* customMaterial)
{
    EntryList& entries = Entries();
    for (int32_t i = 0; i < entries.Count(); ++i)
        if (customMaterial && entries[i]->customMaterial.Get() == customMaterial)
            return entries[i];
    return nullptr;
}

int32_t StencilMaterialCache::EntryCount()
{
    return Entries().Count();
}

// Null and already destroyed objects are skipped. Unlike Destroy below, this leaves a game object
// under its parent.
void SafeDestroy::DestroyNow(Object* object)
{
    if (KolviEngine::Object::IsTruthy(object))
        KolviEngine::Object::Destroy(object);
}

void SafeDestroy::Destroy(Object* object)
{
    if (!KolviEngine::Object::IsTruthy(object))
        return;
    // A game object is taken out of its parent first, so code walking the hierarchy no longer
    // meets it there.
    if (auto* gameObject = sr::As<GameObject>(object))
        gameObject->get_transform()->SetParent(nullptr);
    KolviEngine::Object::Destroy(object);
}

// Looked up on first use and kept. A lookup that finds nothing is repeated on the next call, so a
// component added later is still found.
sr::Ref<RectTransform> Mask::get_rectTransform()
{
    if (!m_RectTransform.Get())
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

sr::Ref<Graphic> Mask::get_graphic()
{
    if (!m_Graphic.Get())
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void Mask::set_showMaskGraphic(bool show)
{
    // Asking for a new material has a cost, so an unchanged value stops here.
    if (m_ShowMaskGraphic == show)
        return;
    m_ShowMaskGraphic = show;
    // The setting only changes the colour mask of the variant, and that is chosen in
    // ModifyRenderMaterial, so the graphic has to ask for its material again.
    if (const sr::Ref<Graphic> graphic = get_graphic())
        graphic->MarkMaterialDirty();
}

// True means that this mask doesn't block the hit, so a disabled one lets everything through. Only
// the rectangle counts here, not the alpha of the graphic.
bool Mask::AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform().Get(), screenPoint, eventCamera);
}

// Each nesting level owns one stencil bit, 1 << depth. A mask draws only where the bits of all
// levels below its own are set, adds its bit there, and the pop material later removes just that
// bit.
sr::Ref<Material> Mask::ModifyRenderMaterial(Material* baseMaterial)
{
    const sr::Ref<Graphic> graphic = get_graphic();
    if (!graphic || !get_isActiveAndEnabled())
        return sr::Ref<Material>(baseMaterial);
    const sr::Ref<Transform> own = get_transform();
    const sr::Ref<Transform> root = MaskSearch::FindStencilRootCanvas(own.Get());
    const int32_t depth = MaskSearch::CountStencilDepth(own.Get(), root.Get());
    // Deeper levels have no stencil bit left. The graphic is then drawn with its plain material.
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogError(ScriptString("The UI mask is nested deeper than " + std::to_string(kMaxStencilDepth - 1) +
                             " masks below the canvas; it does not mask.")
                            .Get(),
                        get_gameObject().Get());
        return sr::Ref<Material>(baseMaterial);
    }
    const int32_t bit = 1 << depth;
    // With no colours written the graphic stays invisible but still marks the stencil, so the
    // children are masked as before.
    const int32_t colour = m_ShowMaskGraphic ? kColorMaskAll : kColorMaskNone;
    const sr::Ref<CanvasRenderer> renderer = graphic->GetCanvasRenderer();
    sr::Ref<Material> mask, unmask;
    if (depth == 0)
    {
        // The new variant is taken before the old one is given back. If both are the same, the
        // count goes 1, 2, 1; the other way round it would reach 0 and destroy a material that is
        // about to be used again.
        mask = StencilMaterialCache::Add(baseMaterial, 1, kStencilOpReplace, kStencilCompareAlways, colour);
        StencilMaterialCache::Remove(m_MaskMaterial.Get());
        m_MaskMaterial = mask;
        unmask = StencilMaterialCache::Add(baseMaterial, 1, kStencilOpZero, kStencilCompareAlways, kColorMaskNone);
    }
    else
    {
        // At depth 2 bit is 4 and below is 3. The mask passes where the lower two bits equal 3 and
        // writes 7. The unmask passes on the same test and writes 3 through write mask 7, which
        // clears the 4 and leaves the outer masks intact.
        const int32_t below = bit - 1;
        mask = StencilMaterialCache::Add(baseMaterial, bit | below, kStencilOpReplace, kStencilCompareEqual, colour,
                                         below, bit | below);
        StencilMaterialCache::Remove(m_MaskMaterial.Get());
        m_MaskMaterial = mask;
        if (renderer)
            renderer->set_hasPopInstruction(true);
        unmask = StencilMaterialCache::Add(baseMaterial, below, kStencilOpReplace, kStencilCompareEqual,
                                           kColorMaskNone, below, bit | below);
    }
    StencilMaterialCache::Remove(m_UnmaskMaterial.Get());
    m_UnmaskMaterial = unmask;
    if (renderer)
    {
        // The count is set first so that slot 0 exists when it is filled.
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_UnmaskMaterial.Get(), 0);
    }
    return m_MaskMaterial;
}

void Mask::OnEnable()
{
    // A mask without a graphic has no shape to write, so only the components below are told.
    if (const sr::Ref<Graphic> graphic = get_graphic())
    {
        if (const sr::Ref<CanvasRenderer> renderer = graphic->GetCanvasRenderer())
            renderer->set_hasPopInstruction(true);
        graphic->MarkMaterialDirty();
    }
    MaskSearch::NotifyStencilChanged(this);
}

void Mask::OnDisable()
{
    // The renderer drops its pop material here, before the variants are released further down and
    // possibly destroyed.
    if (const sr::Ref<Graphic> graphic = get_graphic())
    {
        graphic->MarkMaterialDirty();
        if (const sr::Ref<CanvasRenderer> renderer = graphic->GetCanvasRenderer())
        {
            renderer->set_hasPopInstruction(false);
            renderer->set_popMaterialCount(0);
        }
    }
    StencilMaterialCache::Remove(m_MaskMaterial.Get());
    // Cleared so that a second call can't give back a use that belongs to another holder of the
    // same variant.
    m_MaskMaterial = nullptr;
    StencilMaterialCache::Remove(m_UnmaskMaterial.Get());
    m_UnmaskMaterial = nullptr;
    MaskSearch::NotifyStencilChanged(this);
}

namespace {
using ComponentList = sr::List<sr::Ref<Component>>;

// Each component below the object (and on it, for the caller to skip) that implements I.
template <class I, class Visit>
void ForEachBelow(Component& origin, Visit visit)
{
    // The list is borrowed from a pool and has to go back after the loop.
    const sr::Ref<ComponentList> components = ListPool<sr::Ref<Component>>::Get();
    // False leaves out inactive objects. The search also returns the components on the origin's
    // own object, which the loop skips.
    origin.GetComponentsInChildren<Component>(false, components.Get());
    const sr::Ref<GameObject> own = origin.get_gameObject();
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i].Get();
        // Checked for each component as it is reached, since an earlier visit may have destroyed
        // one that is still in the list.
        if (!KolviEngine::Object::IsTruthy(component) || component->get_gameObject().Get() == own.Get())
            continue;
        if (I* target = dynamic_cast<I*>(component))
            visit(*target);
    }
    ListPool<sr::Ref<Component>>::Release(components);
}
} // namespace

// The components below chose their stencil values by counting the masks above them, so they must
// count again when a mask comes or goes.
void MaskSearch::NotifyStencilChanged(Component* mask)
{
    if (KolviEngine::Object::IsTruthy(mask))
        ForEachBelow<IStencilMaskable>(*mask, [](IStencilMaskable& target) { target.RefreshStencil(); });
}

void MaskSearch::NotifyClipChanged(Component* clipper)
{
    if (KolviEngine::Object::IsTruthy(clipper))
        ForEachBelow<IRectClippable>(*clipper, [](IRectClippable& target) { target.RefreshClipParent(); });
}

// Returns the nearest canvas that overrides sorting, or else the outermost one, because root keeps
// the last canvas seen. With an inner plain canvas, an overriding one above it and a third on top,
// the middle one is returned. Without a canvas it is null.
sr::Ref<Transform> MaskSearch::FindStencilRootCanvas(Transform* transform)
{
    if (!KolviEngine::Object::IsTruthy(transform))
        return nullptr;
    const sr::Ref<sr::List<sr::Ref<Canvas>>> canvases = ListPool<sr::Ref<Canvas>>::Get();
    transform->GetComponentsInParent<Canvas>(false, canvases.Get());
    sr::Ref<Transform> root;
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        root = (*canvases)[i]->get_transform();
        if ((*canvases)[i]->get_overrideSorting())
            break;
    }
    ListPool<sr::Ref<Canvas>>::Release(canvases);
    return root;
}

// Counts the objects above transform that carry a working mask, up to and including stop. The walk
// starts at the parent, so a mask isn't counted for itself. A null stop lets the walk run to the
// top of the hierarchy.
int32_t MaskSearch::CountStencilDepth(Transform* transform, Transform* stop)
{
    if (!KolviEngine::Object::IsTruthy(transform) || transform == stop)
        return 0;
    int32_t depth = 0;
    const sr::Ref<sr::List<sr::Ref<Mask>>> masks = ListPool<sr::Ref<Mask>>::Get();
    for (sr::Ref<Transform> current = transform->get_parent(); KolviEngine::Object::IsTruthy(current.Get());
         current = current->get_parent())
    {
        current->GetComponents<Mask>(masks.Get());
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            Mask* mask = (*masks)[i].Get();
            if (!IsLiveBehaviour(mask))
                continue;
            const sr::Ref<Graphic> graphic = mask->get_graphic();
            // A mask whose graphic is off writes no stencil, so counting it would make those below
            // test a bit that was never set.
            if (IsLiveBehaviour(graphic.Get()))
            {
                ++depth;
                // One object counts once, however many masks it carries.
                break;
            }
        }
        // Checked after counting, so a mask on the stop object itself is included.
        if (current.Get() == stop)
            break;
    }
    ListPool<sr::Ref<Mask>>::Release(masks);
    return depth;
}

// Returns the nearest live RectMask2D at or above the clippable's rectangle, or null if there is
// none or the rectangle is gone.
sr::Ref<RectMask2D> MaskSearch::FindClipperFor(IRectClippable& clippable)
{
    const sr::Ref<RectTransform> rect = clippable.GetClipRectTransform();
    if (!KolviEngine::Object::IsTruthy(rect.Get()))
        return nullptr;
    const sr::Ref<sr::List<sr::Ref<RectMask2D>>> clippers = ListPool<sr::Ref<RectMask2D>>::Get();
    rect->GetComponentsInParent<RectMask2D>(false, clippers.Get());
    // A disabled mask clips nothing: finding it again would hand its targets straight back to it.
    sr::Ref<RectMask2D> found;
    for (int32_t i = 0; i < clippers->Count() && !found; ++i)
        if (IsLiveBehaviour((*clippers)[i].Get()))
            found = (*clippers)[i];
    ListPool<sr::Ref<RectMask2D>>::Release(clippers);
    return found;
}

// Fills the caller's list with the live clippers on this object and above. The list is emptied
// first, so a dead clipper leaves it empty and not stale. Removal runs from the back, so that the
// indices still to be visited don't shift.
void MaskSearch::CollectClippers(Component* clipper, sr::List<sr::Ref<RectMask2D>>& clippers)
{
    clippers.Clear();
    if (!KolviEngine::Object::IsTruthy(clipper))
        return;
    clipper->GetComponentsInParent<RectMask2D>(false, &clippers);
    // Disabled masks above clip nothing.
    for (int32_t i = clippers.Count() - 1; i >= 0; --i)
        if (!IsLiveBehaviour(clippers[i].Get()))
            clippers.RemoveAt(i);
}

} // namespace KolviEngine::UI
