/*
 * Turns a widget's state into what its canvas renderer draws, and tracks which canvas it belongs
 * to. Setters and lifecycle hooks mark layout, geometry or material dirty; Rebuild later turns the
 * last two into a mesh, a material and a texture, passing through one work mesh and one vertex
 * helper shared by all graphics. The renderer, canvas and rect transform are looked up on demand
 * and cached. OnEnable puts the graphic into its canvas's set in CanvasGraphicRegistry, and
 * OnDisable and the parent and canvas hooks keep that set in step. Raycast is separate from the
 * rebuild and only asks the components up the hierarchy.
 */
#include "UI/Graphics/Graphic.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Graphics/MeshEffects.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

// Script code knows these interfaces by the quoted names, which differ from the C++ ones. The
// component searches below go by these types, so a binding must exist for a script's
// implementation to be found.
KV_INTERFACE(IRenderMaterialModifier, kUINamespace, "IMaterialModifier", kUIAssembly) {}
KV_INTERFACE(IRaycastLocationFilter, kUINamespace, "ICanvasRaycastFilter", kUIAssembly) {}
KV_INTERFACE(IStencilMaskable, kUINamespace, "IMaskable", kUIAssembly) {}
KV_INTERFACE(IRectClippable, kUINamespace, "IClippable", kUIAssembly) {}

KV_REFLECT(Graphic, kUINamespace, "Graphic", kUIAssembly)
{
    b.Implements<IRebuildableElement>();
    // Only the material, the colour and the raycast flag carry SerializeField; the dirty flags,
    // caches and listener lists are registered without it.
    KV_F(m_Material).Private().Attr<SerializeField>();
    KV_F(m_Color).Private().Attr<SerializeField>();
    KV_F(m_ReceivesRaycasts).Private().Attr<SerializeField>();
    KV_F(m_RectTransform).Private();
    KV_F(m_CanvasRenderer).Private();
    KV_F(m_Canvas).Private();
    KV_F(m_GeometryDirty).Private();
    KV_F(m_MaterialDirty).Private();
    KV_F(m_OnLayoutDirty).Private();
    KV_F(m_OnGeometryDirty).Private();
    KV_F(m_OnMaterialDirty).Private();
    KV_F(m_ColorTweenRunner).Private();
    KV_F(m_UseLegacyMeshPath).Private();
    KV_F(m_HandedGeometryVersion).Private();
    KV_F(m_MeshModifiers).Private();
    KV_F(m_MeshModifiersVersion).Private();
    b.Static("s_DefaultUIMaterial", &Graphic::s_DefaultUIMaterial).Private();
    b.Static("s_WhiteTexture", &Graphic::s_WhiteTexture).Private();
    b.Static("s_WorkMesh", &Graphic::s_WorkMesh).Private();
    b.Static("s_VertexHelper", &Graphic::s_VertexHelper).Private();
    KV_M(get_color);
    KV_M(set_color);
    KV_M(get_raycastTarget);
    KV_M(set_raycastTarget);
    KV_M(MarkAllDirty);
    KV_M(MarkLayoutDirty);
    KV_M(MarkGeometryDirty);
    KV_M(MarkMaterialDirty);
    KV_M(GetDefaultMaterial);
    KV_M(GetMaterial);
    KV_M(SetMaterial);
    KV_M(GetRenderMaterial);
    KV_M(GetMainTexture);
    KV_M(RebuildMaterial);
    KV_M(RebuildGeometry);
    KV_M(SetNativeSize);
    KV_M(Raycast);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnRectTransformDimensionsChange);
    KV_M(OnBeforeTransformParentChanged);
    KV_M(OnTransformParentChanged);
    KV_M(OnDidApplyAnimationProperties);
    KV_M(OnCanvasHierarchyChanged);
}

KV_REFLECT(CanvasGraphicRegistry, kUINamespace, "GraphicRegistry", kUIAssembly)
{
    KV_F(m_Graphics).Private();
    KV_F(m_Empty).Private();
    b.Static("s_Instance", &CanvasGraphicRegistry::s_Instance).Private();
}

// One instance of each serves all graphics. They are filled on first need, so code reads them
// through the getters, which also replace an engine object that has been destroyed; the white
// texture is the exception and is filled by OnEnable.
sr::StaticRef<Material> Graphic::s_DefaultUIMaterial;
sr::StaticRef<Texture2D> Graphic::s_WhiteTexture;
sr::StaticRef<Mesh> Graphic::s_WorkMesh;
sr::StaticRef<VertexHelper> Graphic::s_VertexHelper;
sr::StaticRef<CanvasGraphicRegistry> CanvasGraphicRegistry::s_Instance;

namespace {
using ComponentList = sr::List<sr::Ref<Component>>;

// An exact comparison without tolerance: 0.5 against 0.5001 counts as a change. A NaN channel
// equals nothing, itself included, so such a colour always counts as changed.
bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The object's components, in component order, into a pooled list the caller releases; with an
// interface, only the components that list it (the engine filters, so no other component gets a
// script object or a cast).
template <class Searched = Component>
sr::Ref<ComponentList> PooledComponentsOf(Component& component)
{
    sr::Ref<ComponentList> components = ListPool<sr::Ref<Component>>::Get();
    component.GetComponents(sr::TypeOf<Searched>(), components.Get());
    return components;
}
} // namespace

Graphic::Graphic() : m_ColorTweenRunner(sr::New<TweenRunner<ColorTween>>()) {}

void Graphic::set_color(const Color& color)
{
    if (SameColor(m_Color, color))
        return;
    m_Color = color;
    // The colour is written into the vertices by OnPopulateMesh, so the geometry has to be rebuilt
    // and the material does not. On an inactive graphic the colour is stored and the mark does
    // nothing; OnEnable marks everything later.
    MarkGeometryDirty();
}

sr::Ref<RectTransform> Graphic::get_rectTransform()
{
    if (!m_RectTransform.Get())
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

sr::Ref<CanvasRenderer> Graphic::GetCanvasRenderer()
{
    // IsTruthy is false for a destroyed object as well as for null, so a renderer that was removed
    // is searched for again. The result may still be null, and callers must check it.
    if (!KolviEngine::Object::IsTruthy(m_CanvasRenderer.Get()))
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

sr::Ref<Canvas> Graphic::GetCanvas()
{
    if (!KolviEngine::Object::IsTruthy(m_Canvas.Get()))
        FindCanvas();
    return m_Canvas;
}

// A graphic without a renderer has depth -1.
int32_t Graphic::GetDepth()
{
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    return renderer ? renderer->get_absoluteDepth() : -1;
}

// Takes the first canvas in the list that is active and enabled. An empty list clears m_Canvas,
// but a list with no usable canvas leaves it as it was, so the hierarchy hooks set it to null
// before calling this.
void Graphic::FindCanvas()
{
    sr::Ref<sr::List<sr::Ref<Canvas>>> canvases = ListPool<sr::Ref<Canvas>>::Get();
    GetComponentsInParent<Canvas>(false, canvases.Get());
    if (canvases->Count() == 0)
        m_Canvas = nullptr;
    for (int32_t i = 0; i < canvases->Count(); ++i)
        if ((*canvases)[i]->get_isActiveAndEnabled())
        {
            m_Canvas = (*canvases)[i];
            break;
        }
    ListPool<sr::Ref<Canvas>>::Release(canvases);
}

void Graphic::MarkAllDirty()
{
    MarkLayoutDirty();
    MarkGeometryDirty();
    MarkMaterialDirty();
}

// Has no IsActive check, unlike MarkLayoutDirty: OnDisable and OnBeforeTransformParentChanged need
// the layout redone for a graphic that is just leaving it.
void Graphic::MarkOwnLayoutForRebuild()
{
    if (const sr::Ref<RectTransform> rect = get_rectTransform())
        LayoutRebuilder::MarkLayoutForRebuild(rect.Get());
}

void Graphic::MarkLayoutDirty()
{
    if (!IsActive())
        return;
    MarkOwnLayoutForRebuild();
    Raise(m_OnLayoutDirty);
}

// The flag is set before the listeners run, so a listener already sees IsGeometryDirty as true.
// The listeners are told on every call, even when the flag was set before.
void Graphic::MarkGeometryDirty()
{
    if (!IsActive())
        return;
    m_GeometryDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
    Raise(m_OnGeometryDirty);
}

void Graphic::MarkMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
    Raise(m_OnMaterialDirty);
}

sr::Ref<Material> Graphic::GetDefaultMaterial()
{
    if (!KolviEngine::Object::IsTruthy(s_DefaultUIMaterial.Get()))
        s_DefaultUIMaterial = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUIMaterial.Get();
}

sr::Ref<Material> Graphic::GetMaterial()
{
    return KolviEngine::Object::IsTruthy(m_Material.Get()) ? m_Material : GetDefaultMaterial();
}

void Graphic::SetMaterial(Material* material)
{
    // Compares with the own material, not with the one in use: passing null when none is set
    // changes nothing, while passing the default material explicitly does count as a change.
    if (m_Material.Get() == material)
        return;
    m_Material = sr::Ref<Material>(material);
    MarkMaterialDirty();
}

// Each modifier receives the result of the one before it, starting from GetMaterial: with
// modifiers A and B the renderer gets B(A(material)). Reordering the components can therefore
// change the result.
sr::Ref<Material> Graphic::GetRenderMaterial()
{
    sr::Ref<Material> current = GetMaterial();
    const sr::Ref<ComponentList> components = PooledComponentsOf<IRenderMaterialModifier>(*this);
    for (int32_t i = 0; i < components->Count(); ++i)
        if (auto* modifier = dynamic_cast<IRenderMaterialModifier*>((*components)[i].Get()))
            current = modifier->ModifyRenderMaterial(current.Get());
    ListPool<sr::Ref<Component>>::Release(components);
    return current;
}

// The base has no image of its own, so the vertex colour is drawn over plain white. The texture is
// empty until the first graphic has been enabled.
sr::Ref<Texture> Graphic::GetMainTexture()
{
    return s_WhiteTexture.Get();
}

sr::Ref<Texture> Graphic::GetMaterialMainTexture()
{
    const sr::Ref<Material> material = GetMaterial();
    if (!KolviEngine::Object::IsTruthy(material.Get()))
        return nullptr;
    sr::Ref<Texture> texture = material->get_mainTexture();
    return KolviEngine::Object::IsTruthy(texture.Get()) ? texture : nullptr;
}

sr::Ref<Texture> Graphic::GetMaterialOrWhiteTexture()
{
    if (sr::Ref<Texture> texture = GetMaterialMainTexture())
        return texture;
    // The qualified name bypasses overrides, so a derived GetMainTexture can call this helper
    // without recursing into itself.
    return Graphic::GetMainTexture();
}

void Graphic::Rebuild(RebuildStage stage)
{
    // The stage first: the other stage of the graphics' half asks nothing of the renderer.
    if (stage != RebuildStage::BeforeRender)
        return;
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    // Nothing here queues the graphic again, so leaving early relies on a later registration to
    // bring it back once it is no longer culled.
    if (!renderer || renderer->get_cull())
        return;
    if (m_GeometryDirty)
    {
        RebuildGeometry();
        // Cleared only after the rebuild has returned: if filling the mesh throws, the graphic
        // stays marked. A geometry mark made while the rebuild runs is cleared here too.
        m_GeometryDirty = false;
    }
    if (m_MaterialDirty)
    {
        RebuildMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::RebuildMaterial()
{
    if (!IsActive())
        return;
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    if (!renderer)
        return;
    // The slot count comes first, so that slot 0 exists when the material is put into it. The
    // material and the texture come from virtual methods, which is how derived widgets supply
    // their own.
    renderer->set_materialCount(1);
    renderer->SetMaterial(GetRenderMaterial().Get(), 0);
    renderer->SetTexture(GetMainTexture().Get());
}

bool Graphic::HasDrawableRect()
{
    const sr::Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return false;
    Rect r;
    InternalCalls::RectTransform_INTERNAL_get_rect(rect.Get(), &r);
    // Zero sizes pass: 0 by 50 is populated and yields a quad without area, while -1 by 50 makes
    // RebuildGeometry clear the geometry instead.
    return r.width >= 0 && r.height >= 0;
}

sr::List<sr::Ref<Component>>& Graphic::MeshModifiers()
{
    const int64_t version = GetComponentSetVersion();
    // Version 0 means no version to rely on and always leads to a search. With a list cached at
    // version 7, a current version of 7 reuses it and 8 searches again; storing 0 below forces a
    // search on the next call.
    if (!m_MeshModifiers || version == 0 || version != m_MeshModifiersVersion)
    {
        // A new list: a rebuild still walking the old one keeps it.
        m_MeshModifiers = sr::New<ComponentList>();
        GetComponents(sr::TypeOf<IMeshModifier>(), m_MeshModifiers.Get());
        // A modifier still waiting for its script object (a scene being woken) is listed as null
        // and would stay missed: such a list is searched again next time.
        bool whole = true;
        for (int32_t i = 0; i < m_MeshModifiers->Count(); ++i)
            whole = whole && (*m_MeshModifiers)[i].Get();
        m_MeshModifiersVersion = whole ? version : 0;
    }
    return *m_MeshModifiers;
}

// Both paths populate, let the modifiers change the result in component order, then hand the
// shared work mesh to the renderer. On the older path the modifiers get the filled mesh; on the
// other they get the vertices, and the mesh is filled last. Nothing in the shared mesh or helper
// outlives the call, since the next graphic overwrites both.
void Graphic::RebuildGeometry()
{
    const sr::Ref<Mesh> mesh = GetSharedWorkMesh();
    VertexHelper& vertices = SharedVertexHelper();
    // Held: a modifier adding or removing components makes the object's list anew meanwhile.
    const sr::Ref<ComponentList> components(&MeshModifiers());
    if (m_UseLegacyMeshPath)
    {
        if (HasDrawableRect())
            OnPopulateMesh(mesh.Get());
        else
            mesh->Clear();
        for (int32_t i = 0; i < components->Count(); ++i)
            if (auto* modifier = dynamic_cast<IMeshModifier*>((*components)[i].Get()))
                modifier->ModifyMesh(mesh.Get());
        // This path does not record which vertices the renderer got. With 0 stored, the first
        // rebuild after a switch to the other path cannot skip its hand-over.
        m_HandedGeometryVersion = 0;
        if (const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer())
            renderer->SetMesh(mesh.Get());
        return;
    }
    if (HasDrawableRect())
        OnPopulateMesh(&vertices);
    else
        vertices.Clear();
    for (int32_t i = 0; i < components->Count(); ++i)
        if (auto* modifier = dynamic_cast<IMeshModifier*>((*components)[i].Get()))
            modifier->ModifyMesh(&vertices);
    // Looked up after the modifiers, which may change the object's components.
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    // A renderer still showing this graphic's last hand-over, which these vertices would make
    // again, keeps it: nothing is filled or handed over.
    if (renderer && m_HandedGeometryVersion != 0 && vertices.IsShownBy(renderer.Get(), m_HandedGeometryVersion))
        return;
    // A mesh over the vertex limit fails here, before the renderer is handed it: it keeps what it
    // drew.
    vertices.FillMesh(mesh.Get());
    if (renderer)
    {
        renderer->SetMesh(mesh.Get());
        // Must be read after SetMesh, so that the number belongs to the geometry just handed over;
        // the next rebuild compares against it to decide whether it can skip.
        m_HandedGeometryVersion = renderer->get_geometryVersion();
    }
}

// Goes through the virtual vertex overload, so a widget that overrides only that one works on both
// paths. It overwrites the shared helper, so a caller must not have vertices of its own waiting
// there.
void Graphic::OnPopulateMesh(Mesh* mesh)
{
    VertexHelper& vertices = SharedVertexHelper();
    OnPopulateMesh(&vertices);
    vertices.FillMesh(mesh);
}

void Graphic::OnPopulateMesh(VertexHelper* vertices)
{
    const Rect r = GetPixelAdjustedRect();
    // The rectangle is in local space with its origin at the minimum corner: x -50, y -20, width
    // 100 and height 40 give corners (-50, -20) and (50, 20), with the texture stretched once
    // across them.
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color32 color = Color32::FromColor(m_Color);
    vertices->Clear();
    vertices->AddQuad(Vector2(x0, y0), Vector2(x1, y1), color, Vector2(0, 0), Vector2(1, 1));
}

// Without a rect transform the default rectangle is returned. The snapping to pixels applies only
// under a pixel-perfect canvas; HasDrawableRect tests the unadjusted rectangle.
Rect Graphic::GetPixelAdjustedRect()
{
    Rect r;
    const sr::Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return r;
    const sr::Ref<Canvas> canvas = GetCanvas();
    if (canvas && canvas->get_pixelPerfect())
        r = RectTransformUtility::PixelAdjustRect(rect.Get(), canvas.Get());
    else
        InternalCalls::RectTransform_INTERNAL_get_rect(rect.Get(), &r);
    return r;
}

Vector2 Graphic::PixelAdjustPoint(const Vector2& point)
{
    const sr::Ref<Canvas> canvas = GetCanvas();
    if (!canvas || !canvas->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform().Get(), canvas.Get());
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer();
    if (!renderer || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    // Compares all four channels, whichever are to be tweened. An alpha fade to 1 on an opaque
    // white renderer still starts, because its target (0, 0, 0, 1) differs from (1, 1, 1, 1).
    if (SameColor(current, target))
        return;
    // The case with neither channel has already returned, so the last branch means alpha alone.
    const ColorTweenMode mode = useRGB && useAlpha ? ColorTweenMode::All
                                : useRGB           ? ColorTweenMode::RGB
                                                   : ColorTweenMode::Alpha;
    ColorTween tween;
    tween.set_duration(duration);
    tween.set_startColor(current);
    tween.set_targetColor(target);
    // The callback holds the renderer found at the start and writes to that one for the whole
    // tween. The graphic's own colour stays untouched, so no geometry is rebuilt while fading.
    tween.AddOnChangedCallback(EngineAction<Color>::FromLambda([renderer](Color colour) { renderer->SetColor(colour); }));
    tween.set_ignoreTimeScale(ignoreTimeScale);
    tween.set_tweenMode(mode);
    m_ColorTweenRunner->Init(this);
    m_ColorTweenRunner->StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The zero red, green and blue only fill the argument: useRGB is false, which selects the
    // alpha mode.
    CrossFadeColor(Color(0, 0, 0, alpha), duration, ignoreTimeScale, true, false);
}

// Climbs from the graphic's own object towards the root, and a single refusal anywhere ends it
// with false. With no filters on the way the answer is true. The point is not tested against the
// rectangle, and the raycastTarget flag is not consulted; both are up to the caller.
bool Graphic::Raycast(const Vector2& screenPoint, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    sr::Ref<Transform> current = get_transform();
    bool ignoreParentGroups = false;
    while (KolviEngine::Object::IsTruthy(current.Get()))
    {
        const sr::Ref<ComponentList> components = PooledComponentsOf(*current);
        bool continueUpwards = true;
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components)[i].Get();
            // A canvas with its own sorting ends the climb, but only after the remaining
            // components of its object have been asked.
            if (auto* canvas = sr::As<Canvas>(component); canvas && canvas->get_overrideSorting())
                continueUpwards = false;
            if (auto* group = sr::As<CanvasGroup>(component))
            {
                // Once a group that ignores its parents has accepted, later groups are skipped,
                // but other filters still count: a parent group that refuses no longer matters,
                // while a parent's location filter can still reject the ray.
                if (ignoreParentGroups)
                    continue;
                if (!group->AcceptsRaycastAt(screenPoint, eventCamera))
                {
                    // Each early return must give the pooled list back first, as the normal end of
                    // the loop body does.
                    ListPool<sr::Ref<Component>>::Release(components);
                    return false;
                }
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
                // A group has been dealt with here and must not go on to the filter test below.
                continue;
            }
            auto* filter = dynamic_cast<IRaycastLocationFilter*>(component);
            if (filter && !filter->AcceptsRaycastAt(screenPoint, eventCamera))
            {
                ListPool<sr::Ref<Component>>::Release(components);
                return false;
            }
        }
        ListPool<sr::Ref<Component>>::Release(components);
        current = continueUpwards ? current->get_parent() : nullptr;
    }
    return true;
}

sr::Ref<Mesh> Graphic::GetSharedWorkMesh()
{
    if (!KolviEngine::Object::IsTruthy(s_WorkMesh.Get()))
    {
        s_WorkMesh = Mesh::Create();
        s_WorkMesh->set_name(sr::String::FromUtf8("UI geometry work mesh").Get());
        s_WorkMesh->set_hideFlags(HideFlags(kHiddenInternalHideFlags));
    }
    return s_WorkMesh.Get();
}

VertexHelper& Graphic::SharedVertexHelper()
{
    if (!s_VertexHelper)
        s_VertexHelper = sr::New<VertexHelper>();
    return *s_VertexHelper;
}

void Graphic::OnEnable()
{
    // The canvas must be found before registering, because registration takes m_Canvas as it
    // stands and ignores null.
    FindCanvas();
    CanvasGraphicRegistry::RegisterGraphicForCanvas(m_Canvas.Get(), this);
    if (!KolviEngine::Object::IsTruthy(s_WhiteTexture.Get()))
        s_WhiteTexture = sr::Ref<Texture2D>(InternalCalls::Texture2D_get_whiteTexture());
    MarkAllDirty();
}

void Graphic::OnDisable()
{
    // Uses the cached m_Canvas and not GetCanvas, which could search and come up with a canvas
    // other than the one registered with.
    CanvasGraphicRegistry::UnregisterGraphicForCanvas(m_Canvas.Get(), this);
    CanvasUpdateRegistry::UnregisterForRebuild(this);
    if (const sr::Ref<CanvasRenderer> renderer = GetCanvasRenderer())
        renderer->Clear();
    MarkOwnLayoutForRebuild();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    MarkGeometryDirty();
    // A layout pass resizes rectangles itself, and marking the layout from inside it would ask for
    // another pass over its own result. The geometry is marked in either case, since the quad
    // depends on the size.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        MarkLayoutDirty();
}

// Runs while the old parent and canvas are still in place, so the graphic leaves the old canvas's
// set and the old parent's layout is marked. OnTransformParentChanged does the counterpart for the
// new parent.
void Graphic::OnBeforeTransformParentChanged()
{
    CanvasGraphicRegistry::UnregisterGraphicForCanvas(m_Canvas.Get(), this);
    MarkOwnLayoutForRebuild();
}

void Graphic::OnTransformParentChanged()
{
    // Cleared even for an inactive graphic, so that it does not keep the canvas of its former
    // parent; OnEnable or GetCanvas searches again.
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    FindCanvas();
    CanvasGraphicRegistry::RegisterGraphicForCanvas(m_Canvas.Get(), this);
    MarkAllDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    // Animation writes the fields directly, past the setters and their marks, and does not tell
    // which ones changed, so everything is marked.
    MarkAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    const sr::Ref<Canvas> previous = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    FindCanvas();
    // With the same canvas found again the existing registration still holds. Otherwise the
    // graphic moves from the old canvas's set to the new one, and a null on either side is ignored
    // by the registry.
    if (previous.Get() == m_Canvas.Get())
        return;
    CanvasGraphicRegistry::UnregisterGraphicForCanvas(previous.Get(), this);
    if (IsActive())
        CanvasGraphicRegistry::RegisterGraphicForCanvas(m_Canvas.Get(), this);
}

void Graphic::Add(sr::Ref<DirtyCallback>& list, DirtyCallback* callback)
{
    // Combine returns the joined list, so the result must be stored back into the member; Remove
    // works the same way.
    list = DirtyCallback::Combine(list, sr::Ref<DirtyCallback>(callback));
}

void Graphic::Remove(sr::Ref<DirtyCallback>& list, DirtyCallback* callback)
{
    list = DirtyCallback::Remove(list, sr::Ref<DirtyCallback>(callback));
}

void Graphic::Raise(const sr::Ref<DirtyCallback>& list)
{
    // The local reference keeps the list alive during the call: a listener that registers or
    // unregisters replaces the member, not the list being invoked. With no listeners the list is
    // null and nothing is called.
    if (const sr::Ref<DirtyCallback> callbacks = list)
        callbacks->Invoke();
}

CanvasGraphicRegistry::CanvasGraphicRegistry()
    : m_Graphics(sr::New<sr::Dictionary<sr::Ref<Canvas>, sr::Ref<GraphicSet>>>()), m_Empty(sr::New<GraphicSet>())
{
}

CanvasGraphicRegistry& CanvasGraphicRegistry::instance()
{
    if (!s_Instance)
        s_Instance = sr::New<CanvasGraphicRegistry>();
    return *s_Instance;
}

void CanvasGraphicRegistry::RegisterGraphicForCanvas(Canvas* canvas, Graphic* graphic)
{
    if (!KolviEngine::Object::IsTruthy(canvas))
        return;
    CanvasGraphicRegistry& registry = instance();
    sr::Ref<GraphicSet> graphics;
    if (registry.m_Graphics->TryGetValue(sr::Ref<Canvas>(canvas), graphics))
    {
        // A graphic can be registered more than once for the same canvas, so an existing set is
        // checked for it; the new set below is empty and needs no check.
        graphics->AddIfAbsent(sr::Ref<Graphic>(graphic));
        return;
    }
    graphics = sr::New<GraphicSet>();
    graphics->Add(sr::Ref<Graphic>(graphic));
    registry.m_Graphics->Add(sr::Ref<Canvas>(canvas), graphics);
}

void CanvasGraphicRegistry::UnregisterGraphicForCanvas(Canvas* canvas, Graphic* graphic)
{
    if (!KolviEngine::Object::IsTruthy(canvas))
        return;
    sr::Ref<GraphicSet> graphics;
    if (instance().m_Graphics->TryGetValue(sr::Ref<Canvas>(canvas), graphics))
        graphics->Remove(sr::Ref<Graphic>(graphic));
}

// Never returns null. The result is the registry's own set, not a copy, so it changes as graphics
// come and go. The empty set is shared between all canvases without an entry, so callers must not
// add to it.
sr::Ref<CanvasGraphicRegistry::GraphicSet> CanvasGraphicRegistry::GetGraphicsForCanvas(Canvas* canvas)
{
    CanvasGraphicRegistry& registry = instance();
    sr::Ref<GraphicSet> graphics;
    if (canvas && registry.m_Graphics->TryGetValue(sr::Ref<Canvas>(canvas), graphics))
        return graphics;
    return registry.m_Empty;
}

} // namespace KolviEngine::UI
