// The canvas classes: the canvases' will-render event, which the engine raises once a frame before
// it updates its canvases, and the wrappers of the canvas, canvas group and canvas renderer calls.
//
// Canvas (a behaviour; the static will-render event, a chain of WillRenderCanvasesHandler delegates
// that the engine runs once a frame through SendWillRenderCanvases, oldest first, and
// ForceUpdateCanvases at once; another delegate type raises InvalidCastException), CanvasGroup (its
// raycast filter answers the blocks-raycasts flag whatever the point) and CanvasRenderer (a
// material with a texture is material 0, the count raised to 1 first; the split of the vertex
// streams is the append, then the indices; get_geometryVersion and ShowsInterfaceGeometry, the
// check the widget layer makes before it refills and hands over a mesh): wrappers of the canvas
// module's calls, which stay unregistered until that module exists. CharacterInfo (ScriptTypes.h)
// is the glyph record in the engine's 52-byte layout; its advance is the width cut toward zero and
// any non-zero flag reads as set.
#include <algorithm>

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Canvas, "KolviEngine", "Canvas", kEngineAssembly)
{
    b.Static("willRenderCanvases", &Canvas::willRenderCanvases).Private();
    KV_M(SendWillRenderCanvases);
}

KV_REFLECT(CanvasGroup, "KolviEngine", "CanvasGroup", kEngineAssembly) {}
KV_REFLECT(CanvasRenderer, "KolviEngine", "CanvasRenderer", kEngineAssembly) {}

sr::StaticRef<WillRenderCanvasesHandler> Canvas::willRenderCanvases;

void Canvas::add_willRenderCanvases(const sr::Ref<sr::Delegate>& handler)
{
    willRenderCanvases = CastTo<WillRenderCanvasesHandler>(sr::Delegate::Combine(willRenderCanvases, handler));
}

void Canvas::remove_willRenderCanvases(const sr::Ref<sr::Delegate>& handler)
{
    willRenderCanvases = CastTo<WillRenderCanvasesHandler>(sr::Delegate::Remove(willRenderCanvases, handler));
}

void Canvas::SendWillRenderCanvases()
{
    if (sr::Ref<WillRenderCanvasesHandler> handlers = willRenderCanvases)
        handlers->Invoke();
}

void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}

int32_t Canvas::get_renderMode()
{
    return InternalCalls::Canvas_get_renderMode(this);
}

bool Canvas::get_isRootCanvas()
{
    return InternalCalls::Canvas_get_isRootCanvas(this);
}

sr::Ref<Camera> Canvas::get_worldCamera()
{
    return InternalCalls::Canvas_get_worldCamera(this);
}

float Canvas::get_scaleFactor()
{
    return InternalCalls::Canvas_get_scaleFactor(this);
}

void Canvas::set_scaleFactor(float factor)
{
    InternalCalls::Canvas_set_scaleFactor(this, factor);
}

float Canvas::get_referencePixelsPerUnit()
{
    return InternalCalls::Canvas_get_referencePixelsPerUnit(this);
}

void Canvas::set_referencePixelsPerUnit(float pixels)
{
    InternalCalls::Canvas_set_referencePixelsPerUnit(this, pixels);
}

bool Canvas::get_pixelPerfect()
{
    return InternalCalls::Canvas_get_pixelPerfect(this);
}

int32_t Canvas::get_renderOrder()
{
    return InternalCalls::Canvas_get_renderOrder(this);
}

bool Canvas::get_overrideSorting()
{
    return InternalCalls::Canvas_get_overrideSorting(this);
}

void Canvas::set_overrideSorting(bool overrideSorting)
{
    InternalCalls::Canvas_set_overrideSorting(this, overrideSorting);
}

int32_t Canvas::get_sortingOrder()
{
    return InternalCalls::Canvas_get_sortingOrder(this);
}

void Canvas::set_sortingOrder(int32_t order)
{
    InternalCalls::Canvas_set_sortingOrder(this, order);
}

int32_t Canvas::get_sortingLayerID()
{
    return InternalCalls::Canvas_get_sortingLayerID(this);
}

void Canvas::set_sortingLayerID(int32_t layer)
{
    InternalCalls::Canvas_set_sortingLayerID(this, layer);
}

sr::Ref<Canvas> Canvas::get_rootCanvas()
{
    return InternalCalls::Canvas_get_rootCanvas(this);
}

sr::Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return InternalCalls::Canvas_GetDefaultCanvasMaterial();
}

float CanvasGroup::get_alpha()
{
    return InternalCalls::CanvasGroup_get_alpha(this);
}

void CanvasGroup::set_alpha(float alpha)
{
    InternalCalls::CanvasGroup_set_alpha(this, alpha);
}

bool CanvasGroup::get_interactable()
{
    return InternalCalls::CanvasGroup_get_interactable(this);
}

bool CanvasGroup::get_blocksRaycasts()
{
    return InternalCalls::CanvasGroup_get_blocksRaycasts(this);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return InternalCalls::CanvasGroup_get_ignoreParentGroups(this);
}

bool CanvasGroup::AcceptsRaycastAt(const Vector2&, Camera*)
{
    return get_blocksRaycasts();
}

void CanvasRenderer::SetColor(const Color& color)
{
    Color argument = color;
    InternalCalls::CanvasRenderer_INTERNAL_CALL_SetColor(this, &argument);
}

Color CanvasRenderer::GetColor()
{
    Color result;
    InternalCalls::CanvasRenderer_INTERNAL_CALL_GetColor(this, &result);
    return result;
}

void CanvasRenderer::EnableRectClipping(const Rect& rect)
{
    Rect argument = rect;
    InternalCalls::CanvasRenderer_INTERNAL_CALL_EnableRectClipping(this, &argument);
}

void CanvasRenderer::DisableRectClipping()
{
    InternalCalls::CanvasRenderer_DisableRectClipping(this);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    InternalCalls::CanvasRenderer_set_hasPopInstruction(this, value);
}

int32_t CanvasRenderer::get_materialCount()
{
    return InternalCalls::CanvasRenderer_get_materialCount(this);
}

void CanvasRenderer::set_materialCount(int32_t count)
{
    InternalCalls::CanvasRenderer_set_materialCount(this, count);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    InternalCalls::CanvasRenderer_SetMaterial(this, material, index);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    set_materialCount(std::max(1, get_materialCount()));
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    InternalCalls::CanvasRenderer_SetTexture(this, texture);
}

void CanvasRenderer::set_popMaterialCount(int32_t count)
{
    InternalCalls::CanvasRenderer_set_popMaterialCount(this, count);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    InternalCalls::CanvasRenderer_SetPopMaterial(this, material, index);
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    InternalCalls::CanvasRenderer_SetMesh(this, mesh);
}

void CanvasRenderer::Clear()
{
    InternalCalls::CanvasRenderer_Clear(this);
}

bool CanvasRenderer::get_cull()
{
    return InternalCalls::CanvasRenderer_get_cull(this);
}

void CanvasRenderer::set_cull(bool cull)
{
    InternalCalls::CanvasRenderer_set_cull(this, cull);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    return InternalCalls::CanvasRenderer_get_absoluteDepth(this);
}

bool CanvasRenderer::get_hasMoved()
{
    return InternalCalls::CanvasRenderer_get_hasMoved(this);
}

int64_t CanvasRenderer::get_geometryVersion()
{
    return InternalCalls::CanvasRenderer_get_geometryVersion(this);
}

bool CanvasRenderer::ShowsInterfaceGeometry(int64_t version, sr::Object* positions, sr::Object* colors,
                                            sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals,
                                            sr::Object* tangents, sr::Object* indices)
{
    return InternalCalls::CanvasRenderer_ShowsInterfaceGeometryInternal(this, version, positions, colors, uv0s, uv1s,
                                                                        normals, tangents, indices);
}

void CanvasRenderer::SplitVertexStreams(sr::Object* vertices, sr::Object* positions, sr::Object* colors,
                                        sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals, sr::Object* tangents,
                                        sr::Object* indices)
{
    AppendVertexStreams(vertices, positions, colors, uv0s, uv1s, normals, tangents);
    InternalCalls::CanvasRenderer_SplitIndiciesStreamsInternal(vertices, indices);
}

void CanvasRenderer::AppendVertexStreams(sr::Object* vertices, sr::Object* positions, sr::Object* colors,
                                         sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals, sr::Object* tangents)
{
    InternalCalls::CanvasRenderer_SplitUIVertexStreamsInternal(vertices, positions, colors, uv0s, uv1s, normals,
                                                               tangents);
}

void CanvasRenderer::BuildVertexStream(sr::Object* vertices, sr::Object* positions, sr::Object* colors,
                                       sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals, sr::Object* tangents,
                                       sr::Object* indices)
{
    InternalCalls::CanvasRenderer_CreateUIVertexStreamInternal(vertices, positions, colors, uv0s, uv1s, normals,
                                                               tangents, indices);
}

} // namespace KolviEngine
