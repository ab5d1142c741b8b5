#pragma once
// The base of every visible widget (image, text). A change marks what it affects dirty, queues the
// graphic with the canvas update registry and tells the dirty listeners; once a frame the
// registry's BeforeRender stage rebuilds the quad and the render material and hands them to the
// graphic's canvas renderer. Masks replace the material, mesh effects rewrite the geometry, raycast
// filters up the hierarchy decide hits. Main thread only.
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "ScriptAPI/UI/Tweens.h"
#include "UI/Events/UIBehaviourBase.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"

namespace KolviEngine::UI {

using DirtyCallback = sr::Func<void()>;
// The objects the widgets make for themselves: hidden, not saved, not unloaded.
inline constexpr int32_t kHiddenInternalHideFlags = 61;
class VertexHelper;

// A component that replaces the material a graphic of its object renders with.
class IRenderMaterialModifier
{
    KV_INTERFACE_CLASS(IRenderMaterialModifier)
    virtual sr::Ref<Material> ModifyRenderMaterial(Material* baseMaterial) = 0;
};

// A component that decides whether a ray at a screen point may hit the graphics below it.
class IRaycastLocationFilter
{
    KV_INTERFACE_CLASS(IRaycastLocationFilter)
    virtual bool AcceptsRaycastAt(const Vector2& screenPoint, Camera* eventCamera) = 0;
};

// A graphic whose stencil depth masks above it change.
class IStencilMaskable
{
    KV_INTERFACE_CLASS(IStencilMaskable)
    virtual void RefreshStencil() = 0;
};

// A graphic a rectangle mask clips and culls.
class IRectClippable
{
    KV_INTERFACE_CLASS(IRectClippable)
    virtual void RefreshClipParent() = 0;
    virtual sr::Ref<RectTransform> GetClipRectTransform() = 0;
    virtual void CullByClipRect(const Rect& clipRect, bool valid) = 0;
    virtual void ApplyClipRect(const Rect& clipRect, bool valid) = 0;
};

class Graphic : public UIBehaviourBase, public IRebuildableElement
{
    KV_CLASS(Graphic, UIBehaviourBase)
public:
    Graphic();

    Color get_color() const { return m_Color; }
    // An exactly equal colour changes nothing.
    void set_color(const Color& color);
    bool get_raycastTarget() const { return m_ReceivesRaycasts; }
    void set_raycastTarget(bool receives) { m_ReceivesRaycasts = receives; }
    bool get_useLegacyMeshPath() const { return m_UseLegacyMeshPath; }
    void set_useLegacyMeshPath(bool legacy) { m_UseLegacyMeshPath = legacy; }
    bool IsGeometryDirty() const { return m_GeometryDirty; }
    bool IsMaterialDirty() const { return m_MaterialDirty; }

    sr::Ref<RectTransform> get_rectTransform();
    sr::Ref<CanvasRenderer> GetCanvasRenderer();
    sr::Ref<Canvas> GetCanvas();
    int32_t GetDepth();

    // Each does nothing while the graphic is not active.
    virtual void MarkAllDirty();
    virtual void MarkLayoutDirty();
    virtual void MarkGeometryDirty();
    virtual void MarkMaterialDirty();

    virtual sr::Ref<Material> GetDefaultMaterial();
    // The own material, else the default one.
    virtual sr::Ref<Material> GetMaterial();
    virtual void SetMaterial(Material* material);
    // The material after every material modifier of the object, in component order.
    virtual sr::Ref<Material> GetRenderMaterial();
    virtual sr::Ref<Texture> GetMainTexture();

    // Work only at BeforeRender, and none while the renderer is culled (the flags stay set).
    void Rebuild(RebuildStage stage) override;
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    virtual void RebuildMaterial();
    virtual void RebuildGeometry();
    // The older geometry path, over the shared work mesh.
    virtual void OnPopulateMesh(Mesh* mesh);
    // One quad over the pixel-adjusted rectangle.
    virtual void OnPopulateMesh(VertexHelper* vertices);
    // Sizes the rectangle to the content's own pixel size; a plain graphic has none.
    virtual void SetNativeSize() {}
    // Whether the filters of the object and its parents let a ray at the point through.
    virtual bool Raycast(const Vector2& screenPoint, Camera* eventCamera);

    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(const Vector2& point);

    // Tweens the canvas renderer's colour (not the graphic's); nothing without a renderer, with
    // neither channel set wanted, or when the renderer already has the target colour.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    const sr::Ref<TweenRunner<ColorTween>>& ColorTweenRunner() const { return m_ColorTweenRunner; }

    // The one mesh every graphic's geometry passes through; the canvas renderer copies it.
    static sr::Ref<Mesh> GetSharedWorkMesh();
    static VertexHelper& SharedVertexHelper();

    void RegisterDirtyLayoutCallback(DirtyCallback* callback) { Add(m_OnLayoutDirty, callback); }
    void UnregisterDirtyLayoutCallback(DirtyCallback* callback) { Remove(m_OnLayoutDirty, callback); }
    void RegisterDirtyVerticesCallback(DirtyCallback* callback) { Add(m_OnGeometryDirty, callback); }
    void UnregisterDirtyVerticesCallback(DirtyCallback* callback) { Remove(m_OnGeometryDirty, callback); }
    void RegisterDirtyMaterialCallback(DirtyCallback* callback) { Add(m_OnMaterialDirty, callback); }
    void UnregisterDirtyMaterialCallback(DirtyCallback* callback) { Remove(m_OnMaterialDirty, callback); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override;

protected:
    // Engine equality: the same object, or both none (a destroyed object counts as none).
    static bool SameObject(const KolviEngine::Object* a, const KolviEngine::Object* b)
    {
        return a == b || (!KolviEngine::Object::IsTruthy(a) && !KolviEngine::Object::IsTruthy(b));
    }
    // The material's main texture; null when there is none.
    sr::Ref<Texture> GetMaterialMainTexture();
    // That texture, else the shared white texture.
    sr::Ref<Texture> GetMaterialOrWhiteTexture();

    sr::Ref<Material> m_Material;
    Color m_Color{1, 1, 1, 1};

private:
    template <class>
    friend class sr::ClassBuilder;
    static void Add(sr::Ref<DirtyCallback>& list, DirtyCallback* callback);
    static void Remove(sr::Ref<DirtyCallback>& list, DirtyCallback* callback);
    static void Raise(const sr::Ref<DirtyCallback>& list);
    void FindCanvas();
    void MarkOwnLayoutForRebuild();
    bool HasDrawableRect();
    sr::List<sr::Ref<Component>>& MeshModifiers();

    bool m_ReceivesRaycasts = true;
    sr::Ref<RectTransform> m_RectTransform;
    sr::Ref<CanvasRenderer> m_CanvasRenderer;
    sr::Ref<Canvas> m_Canvas;
    bool m_GeometryDirty = false;
    bool m_MaterialDirty = false;
    sr::Ref<DirtyCallback> m_OnLayoutDirty;
    sr::Ref<DirtyCallback> m_OnGeometryDirty;
    sr::Ref<DirtyCallback> m_OnMaterialDirty;
    sr::Ref<TweenRunner<ColorTween>> m_ColorTweenRunner;
    bool m_UseLegacyMeshPath = true;
    // The renderer's geometry version just after this graphic's last hand-over (0: none to rely on).
    int64_t m_HandedGeometryVersion = 0;
    // The object's mesh modifiers as its component list stood at the version: searched again only
    // when the list changed.
    sr::Ref<sr::List<sr::Ref<Component>>> m_MeshModifiers;
    int64_t m_MeshModifiersVersion = 0;

    static sr::StaticRef<Material> s_DefaultUIMaterial;
    static sr::StaticRef<Texture2D> s_WhiteTexture;
    static sr::StaticRef<Mesh> s_WorkMesh;
    static sr::StaticRef<VertexHelper> s_VertexHelper;
};

// The enabled graphics of each canvas, which the graphic raycaster walks.
class CanvasGraphicRegistry final : public sr::Object
{
    KV_CLASS(CanvasGraphicRegistry, sr::Object)
public:
    using GraphicSet = IndexedSet<Graphic>;

    static CanvasGraphicRegistry& instance();
    // A null canvas is ignored; a graphic is kept once.
    static void RegisterGraphicForCanvas(Canvas* canvas, Graphic* graphic);
    // The canvas keeps its (perhaps empty) set.
    static void UnregisterGraphicForCanvas(Canvas* canvas, Graphic* graphic);
    // The shared empty set for a canvas without graphics.
    static sr::Ref<GraphicSet> GetGraphicsForCanvas(Canvas* canvas);

    CanvasGraphicRegistry();

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<sr::Dictionary<sr::Ref<Canvas>, sr::Ref<GraphicSet>>> m_Graphics;
    sr::Ref<GraphicSet> m_Empty;
    static sr::StaticRef<CanvasGraphicRegistry> s_Instance;
};

} // namespace KolviEngine::UI
