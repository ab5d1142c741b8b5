// The engine side of KolviEngine.Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility.
// Instance calls raise the null-reference exception for a script object without its engine
// object; object arguments without one pass on as none. The stream conversions read script lists
// in place and replace a list's item array only when it is too short.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransformUtility.h"
#include "Runtime/Canvas/UIVertexStreams.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/CanvasBindings.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Passes the four channels on as they are, in the order r, g, b, a; a range, if one is kept, is
// the receiver's business.
ColorRGBAf ToColor(const KolviEngine::Color& color)
{
    return ColorRGBAf(color.r, color.g, color.b, color.a);
}

// A value list's elements as the type (none for a null list or one without items).
template <class T>
struct ListView
{
    // Points into the script array's own storage, so a view may be used only until something gives
    // the list another item array.
    T* items = nullptr;
    int32_t count = 0;
};

// The data pointer is cast to T without a look at the array's element class, so the caller has to
// name a type with the same size and field order as the list's elements.
template <class T>
ListView<T> ViewList(sr::Object* list)
{
    sr::ArrayBase* items = ScriptListItems(list);
    const int32_t count = ScriptListCount(list);
    // A negative count ends here too, so a view's count is never below zero and callers can loop
    // over it or use it as a new size without a test of their own. A list that claims 5 elements
    // over an array of 3 gives a view of 3.
    if (!items || count <= 0)
        return {};
    // A count past the item array is never trusted.
    return {static_cast<T*>(items->Data()), std::min(count, items->Count())};
}

// The list's items, at least count of them (a new array of the same element class when too
// short); its size becomes count and its version moves on. Null without a list or items.
template <class T>
T* ResizeList(sr::Object* list, int32_t count)
{
    // Sizes the list only; filling the first count elements is left to the caller. What an array
    // that is long enough holds past count is not touched here.
    sr::ArrayBase* items = ScriptListItems(list);
    if (!list || !items)
        return nullptr;
    // With room for 8, a request for 6 keeps the array and one for 12 replaces it. The new array
    // goes back into items because the pointer returned below must be into the array the list
    // holds now, not the one it gave up.
    if (items->Count() < count)
        items = ReplaceScriptListItems(list, items->ElementClass(), uintptr_t(count));
    // Set only once the array is long enough, so the list's size never runs past its items, not
    // even for a moment.
    SetScriptListCount(list, count);
    return static_cast<T*>(items->Data());
}

// T is named at each call because it can't be deduced from a lambda. The lambda converts to the
// plain function pointer only if it captures nothing and returns exactly T.
template <class T>
void CopyChannel(sr::Object* list, int32_t count, const UIVertex* vertices, T (*read)(const UIVertex&))
{
    // A channel list that is null or has no item array is skipped, and the other channels are
    // still written. With a count of 0 the list is emptied and vertices, which is null then, is
    // never read.
    if (T* out = ResizeList<T>(list, count))
        for (int32_t i = 0; i < count; ++i)
            out[i] = read(vertices[i]);
}

// The channel lists of the widget layer, read in place.
UIVertexChannels ChannelsOf(sr::Object* positions, sr::Object* colors, sr::Object* uv0s, sr::Object* uv1s,
                            sr::Object* normals, sr::Object* tangents)
{
    // The result owns nothing: it holds six pointers into the script lists, so it has to be used
    // up before one of those lists is resized.
    UIVertexChannels channels;
    // Works out the element type from the channel's own pointer, so a field of type const X* reads
    // its list as X. The script's elements are taken as the engine's type with no conversion,
    // which holds only while both have the same layout.
    auto view = [](auto& channel, sr::Object* list) {
        using Element = std::remove_const_t<std::remove_pointer_t<decltype(channel.items)>>;
        const ListView<const Element> items = ViewList<const Element>(list);
        channel.items = items.items;
        channel.count = items.count;
    };
    view(channels.positions, positions);
    view(channels.colors, colors);
    view(channels.uv0s, uv0s);
    view(channels.uv1s, uv1s);
    view(channels.normals, normals);
    view(channels.tangents, tangents);
    return channels;
}

// The script side's "SendWillRenderCanvases", looked up on first use and again after the script
// classes are rebuilt; absent (older assemblies, test images) means nothing runs.
const sr::MethodInfo* g_SendWillRenderCanvases = nullptr;
// Tells "not looked up yet" from "looked up and not found". Without it a missing method would be
// searched for again at each call, since the pointer is null in both cases.
bool g_SendWillRenderCanvasesLookedUp = false;

// Both values must be reset together. If only the pointer were cleared, the flag would still
// report a finished lookup and the script method would not be called again.
void ForgetSendWillRenderCanvases()
{
    g_SendWillRenderCanvases = nullptr;
    g_SendWillRenderCanvasesLookedUp = false;
}

// The function handed to the canvas module by InstallCanvasScriptCallbacks. It puts neither an
// instance nor an argument into the invocation, which fits a static script method without
// parameters.
void InvokeSendWillRenderCanvases()
{
    if (!g_SendWillRenderCanvasesLookedUp)
    {
        g_SendWillRenderCanvases =
            FindScriptingMethod(kEngineScriptAssembly, "KolviEngine", "Canvas", "SendWillRenderCanvases");
        g_SendWillRenderCanvasesLookedUp = true;
    }
    if (!g_SendWillRenderCanvases)
        return;
    ScriptingInvocation invocation(g_SendWillRenderCanvases);
    sr::PoolScope pool;
    invocation.InvokeIgnoreResult();
}
}  // namespace

void InstallCanvasScriptCallbacks()
{
    // Outlives an uninstall on purpose of the pairing below: UninstallCanvasScriptCallbacks
    // doesn't take the cache callbacks back, so a second install must not register them again.
    static bool cacheCallbacksRegistered = false;
    if (!cacheCallbacksRegistered)
    {
        // Forgetting twice in a row changes nothing, so one function can serve as both callbacks.
        RegisterScriptingCacheCallbacks(&ForgetSendWillRenderCanvases, &ForgetSendWillRenderCanvases);
        cacheCallbacksRegistered = true;
    }
    // A method found during an earlier install may belong to classes that are gone by now.
    // Clearing it before the callback is set makes the first call look it up afresh.
    ForgetSendWillRenderCanvases();
    SetWillRenderCanvasesCallback(&InvokeSendWillRenderCanvases);
}

// Only the per-frame call is taken away. The cached method stays as it is until the next install
// clears it, and nothing here calls it in between.
void UninstallCanvasScriptCallbacks()
{
    SetWillRenderCanvasesCallback(nullptr);
}

// Canvas.
int32_t ICALL_Canvas_get_renderMode(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetRenderMode();
}

bool ICALL_Canvas_get_isRootCanvas(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).IsRootCanvas();
}

KolviEngine::Camera* ICALL_Canvas_get_worldCamera(KolviEngine::Canvas* self)
{
    // Asks the root canvas, so a nested canvas answers with its root's camera and a camera set on
    // the nested one is not looked at.
    Camera* camera = RequireEngineObject<Canvas>(self).GetRootCanvas().GetCamera();
    return static_cast<KolviEngine::Camera*>(ToScriptObject(camera));
}

float ICALL_Canvas_get_scaleFactor(KolviEngine::Canvas* self)
{
    // Unlike the camera, this is read from the canvas itself and not from its root.
    return RequireEngineObject<Canvas>(self).GetScaleFactor();
}

void ICALL_Canvas_set_scaleFactor(KolviEngine::Canvas* self, float factor)
{
    RequireEngineObject<Canvas>(self).SetScaleFactor(factor);
}

float ICALL_Canvas_get_referencePixelsPerUnit(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetReferencePixelsPerUnit();
}

void ICALL_Canvas_set_referencePixelsPerUnit(KolviEngine::Canvas* self, float value)
{
    RequireEngineObject<Canvas>(self).SetReferencePixelsPerUnit(value);
}

bool ICALL_Canvas_get_pixelPerfect(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).IsPixelPerfect();
}

int32_t ICALL_Canvas_get_renderOrder(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetRenderOrder();
}

bool ICALL_Canvas_get_overrideSorting(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetOverrideSorting();
}

void ICALL_Canvas_set_overrideSorting(KolviEngine::Canvas* self, bool value)
{
    RequireEngineObject<Canvas>(self).SetOverrideSorting(value);
}

int32_t ICALL_Canvas_get_sortingOrder(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetSortingOrder();
}

void ICALL_Canvas_set_sortingOrder(KolviEngine::Canvas* self, int32_t order)
{
    RequireEngineObject<Canvas>(self).SetSortingOrder(order);
}

int32_t ICALL_Canvas_get_sortingLayerID(KolviEngine::Canvas* self)
{
    return RequireEngineObject<Canvas>(self).GetSortingLayerID();
}

void ICALL_Canvas_set_sortingLayerID(KolviEngine::Canvas* self, int32_t id)
{
    RequireEngineObject<Canvas>(self).SetSortingLayerID(id);
}

KolviEngine::Canvas* ICALL_Canvas_get_rootCanvas(KolviEngine::Canvas* self)
{
    // GetRootCanvas returns a reference, so there is no "no root" case to handle here.
    return static_cast<KolviEngine::Canvas*>(ToScriptObject(&RequireEngineObject<Canvas>(self).GetRootCanvas()));
}

KolviEngine::Material* ICALL_Canvas_GetDefaultCanvasMaterial()
{
    // A static call: there is no self, so there is nothing to raise the null-reference exception
    // for.
    return static_cast<KolviEngine::Material*>(ToScriptObject(Canvas::GetDefaultCanvasMaterial()));
}

// CanvasGroup.
float ICALL_CanvasGroup_get_alpha(KolviEngine::CanvasGroup* self)
{
    return RequireEngineObject<CanvasGroup>(self).GetAlpha();
}

void ICALL_CanvasGroup_set_alpha(KolviEngine::CanvasGroup* self, float alpha)
{
    // The value goes on as given and the limits are kept by the group: 1.5 handed in here reads
    // back as 1.
    RequireEngineObject<CanvasGroup>(self).SetAlpha(alpha);
}

bool ICALL_CanvasGroup_get_interactable(KolviEngine::CanvasGroup* self)
{
    return RequireEngineObject<CanvasGroup>(self).GetInteractable();
}

bool ICALL_CanvasGroup_get_blocksRaycasts(KolviEngine::CanvasGroup* self)
{
    return RequireEngineObject<CanvasGroup>(self).GetBlocksRaycasts();
}

bool ICALL_CanvasGroup_get_ignoreParentGroups(KolviEngine::CanvasGroup* self)
{
    return RequireEngineObject<CanvasGroup>(self).GetIgnoreParentGroups();
}

// CanvasRenderer.
void ICALL_CanvasRenderer_INTERNAL_CALL_SetColor(KolviEngine::CanvasRenderer* self, KolviEngine::Color* color)
{
    // The colour arrives by pointer and is dereferenced at once, so RequireNonNull has to come
    // before the conversion.
    RequireEngineObject<CanvasRenderer>(self).SetColor(ToColor(*RequireNonNull(color)));
}

void ICALL_CanvasRenderer_INTERNAL_CALL_GetColor(KolviEngine::CanvasRenderer* self, KolviEngine::Color* out)
{
    // The renderer is resolved before out is tested, so a call that lacks both raises for its
    // self.
    const ColorRGBAf& color = RequireEngineObject<CanvasRenderer>(self).GetColor();
    *RequireNonNull(out) = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_CanvasRenderer_INTERNAL_CALL_EnableRectClipping(KolviEngine::CanvasRenderer* self, KolviEngine::Rect* rect)
{
    CanvasRenderer& renderer = RequireEngineObject<CanvasRenderer>(self);
    const KolviEngine::Rect& r = *RequireNonNull(rect);
    // Position first, then size, not two corners: a rect at (10, 20) of 100 by 50 is passed as 10,
    // 20, 100, 50 and not as 10, 20, 110, 70.
    const float values[4] = {r.x, r.y, r.width, r.height};
    renderer.EnableRectClipping(values);
}

void ICALL_CanvasRenderer_DisableRectClipping(KolviEngine::CanvasRenderer* self)
{
    RequireEngineObject<CanvasRenderer>(self).DisableRectClipping();
}

void ICALL_CanvasRenderer_set_hasPopInstruction(KolviEngine::CanvasRenderer* self, bool value)
{
    RequireEngineObject<CanvasRenderer>(self).SetHasPopInstruction(value);
}

int32_t ICALL_CanvasRenderer_get_materialCount(KolviEngine::CanvasRenderer* self)
{
    return RequireEngineObject<CanvasRenderer>(self).GetMaterialCount();
}

void ICALL_CanvasRenderer_set_materialCount(KolviEngine::CanvasRenderer* self, int32_t count)
{
    RequireEngineObject<CanvasRenderer>(self).SetMaterialCount(count);
}

void ICALL_CanvasRenderer_SetMaterial(KolviEngine::CanvasRenderer* self, KolviEngine::Material* material, int32_t index)
{
    // Passing no material is a valid request, in contrast to a missing self. The index goes on as
    // given, so which slots exist is for the renderer to decide, after set_materialCount.
    RequireEngineObject<CanvasRenderer>(self).SetMaterial(EngineObjectOrNull<Material>(material), index);
}

void ICALL_CanvasRenderer_SetTexture(KolviEngine::CanvasRenderer* self, KolviEngine::Texture* texture)
{
    RequireEngineObject<CanvasRenderer>(self).SetTexture(EngineObjectOrNull<Texture>(texture));
}

void ICALL_CanvasRenderer_set_popMaterialCount(KolviEngine::CanvasRenderer* self, int32_t count)
{
    RequireEngineObject<CanvasRenderer>(self).SetPopMaterialCount(count);
}

void ICALL_CanvasRenderer_SetPopMaterial(KolviEngine::CanvasRenderer* self, KolviEngine::Material* material, int32_t index)
{
    RequireEngineObject<CanvasRenderer>(self).SetPopMaterial(EngineObjectOrNull<Material>(material), index);
}

void ICALL_CanvasRenderer_SetMesh(KolviEngine::CanvasRenderer* self, KolviEngine::Mesh* mesh)
{
    // Handing over no mesh counts as a change as well: the geometry version moves on, just as it
    // does for a new mesh or for Clear.
    RequireEngineObject<CanvasRenderer>(self).SetMesh(EngineObjectOrNull<Mesh>(mesh));
}

void ICALL_CanvasRenderer_Clear(KolviEngine::CanvasRenderer* self)
{
    RequireEngineObject<CanvasRenderer>(self).Clear();
}

void ICALL_CanvasRenderer_SplitUIVertexStreamsInternal(sr::Object* vertices, sr::Object* positions, sr::Object* colors,
                                                       sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals,
                                                       sr::Object* tangents)
{
    // The view stays in use while the six lists below are resized, so the vertex list must not be
    // passed as one of them too. A null or empty vertex list gives n = 0, which empties the
    // channel lists instead of leaving old values in them.
    const ListView<const UIVertex> source = ViewList<const UIVertex>(vertices);
    const UIVertex* v = source.items;
    const int32_t n = source.count;
    namespace script = KolviEngine;
    // Each script value is built field by field, so on this way out the engine's and the script's
    // vector types needn't share a layout.
    CopyChannel<script::Vector3>(positions, n, v,
                                 [](const UIVertex& x) { return script::Vector3(x.position.x, x.position.y, x.position.z); });
    // The colour bytes are taken by index, 0 to 3 for r, g, b and a, with no scaling: bytes 10,
    // 20, 30, 40 give a g of 20.
    CopyChannel<script::Color32>(colors, n, v,
                                 [](const UIVertex& x) { return script::Color32(x.color[0], x.color[1], x.color[2], x.color[3]); });
    CopyChannel<script::Vector2>(uv0s, n, v,
                                 [](const UIVertex& x) { return script::Vector2(x.uv0.x, x.uv0.y); });
    CopyChannel<script::Vector2>(uv1s, n, v,
                                 [](const UIVertex& x) { return script::Vector2(x.uv1.x, x.uv1.y); });
    CopyChannel<script::Vector3>(normals, n, v,
                                 [](const UIVertex& x) { return script::Vector3(x.normal.x, x.normal.y, x.normal.z); });
    CopyChannel<script::Vector4>(tangents, n, v,
                                 [](const UIVertex& x) { return script::Vector4(x.tangent[0], x.tangent[1], x.tangent[2], x.tangent[3]); });
}

void ICALL_CanvasRenderer_SplitIndiciesStreamsInternal(sr::Object* vertices, sr::Object* indices)
{
    // Only the number of vertices matters here, and the elements are never read. The split lists
    // hold one entry per vertex, so the matching index list simply counts up: 2 vertices give 0,
    // 1.
    const int32_t count = ViewList<const UIVertex>(vertices).count;
    if (int32_t* out = ResizeList<int32_t>(indices, count))
        for (int32_t i = 0; i < count; ++i)
            out[i] = i;
}

void ICALL_CanvasRenderer_CreateUIVertexStreamInternal(sr::Object* vertices, sr::Object* positions, sr::Object* colors,
                                                       sr::Object* uv0s, sr::Object* uv1s, sr::Object* normals,
                                                       sr::Object* tangents, sr::Object* indices)
{
    // The output is sized by the indices and not by the positions: a quad of 4 positions and 6
    // indices gives 6 vertices.
    const ListView<const int32_t> order = ViewList<const int32_t>(indices);
    // These views and order point into the input lists until the stream is built, so the output
    // list has to be a different one from all of them.
    const UIVertexChannels channels = ChannelsOf(positions, colors, uv0s, uv1s, normals, tangents);
    // Every index is checked before the output list is touched.
    if (FindIndexOutsideChannels(channels, order.items, order.count) >= 0)
        RaiseIndexOutOfRangeException("Index was outside the bounds of the array.");
    // Reached only when the search found no bad index, since the raise leaves the function. With
    // indices 0, 1 and a colour list of one entry, index 1 has no colour, so the output keeps its
    // old size and content.
    if (UIVertex* out = ResizeList<UIVertex>(vertices, order.count))
        BuildUIVertexStream(channels, order.items, order.count, out);
}

bool ICALL_CanvasRenderer_get_cull(KolviEngine::CanvasRenderer* self)
{
    return RequireEngineObject<CanvasRenderer>(self).GetCull();
}

void ICALL_CanvasRenderer_set_cull(KolviEngine::CanvasRenderer* self, bool cull)
{
    RequireEngineObject<CanvasRenderer>(self).SetCull(cull);
}

int32_t ICALL_CanvasRenderer_get_absoluteDepth(KolviEngine::CanvasRenderer* self)
{
    return RequireEngineObject<CanvasRenderer>(self).GetAbsoluteDepth();
}

bool ICALL_CanvasRenderer_get_hasMoved(KolviEngine::CanvasRenderer* self)
{
    return RequireEngineObject<CanvasRenderer>(self).HasMoved();
}

int64_t ICALL_CanvasRenderer_get_geometryVersion(KolviEngine::CanvasRenderer* self)
{
    // Script holds the version as a signed number. ShowsInterfaceGeometryInternal casts it back,
    // and the two casts together keep all 64 bits.
    return int64_t(RequireEngineObject<CanvasRenderer>(self).GetGeometryVersion());
}

bool ICALL_CanvasRenderer_ShowsInterfaceGeometryInternal(KolviEngine::CanvasRenderer* self, int64_t version,
                                                         sr::Object* positions, sr::Object* colors, sr::Object* uv0s,
                                                         sr::Object* uv1s, sr::Object* normals, sr::Object* tangents,
                                                         sr::Object* indices)
{
    // Only reads: the lists are viewed in place and none is resized. A null list is no error but
    // an empty channel, which then differs from a filled one the renderer was handed.
    const CanvasRenderer& renderer = RequireEngineObject<CanvasRenderer>(self);
    const ListView<const int32_t> order = ViewList<const int32_t>(indices);
    return renderer.ShowsInterfaceGeometry(uint64_t(version), ChannelsOf(positions, colors, uv0s, uv1s, normals, tangents),
                                           order.items, order.count);
}

// RectTransformUtility.
void ICALL_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(KolviEngine::Vector2* point, KolviEngine::Transform* element,
                                                               KolviEngine::Canvas* canvas, KolviEngine::Vector2* out)
{
    const KolviEngine::Vector2& p = *RequireNonNull(point);
    // The result is complete in a local before out is written, so point and out may be the same
    // variable.
    const Vector2f adjusted =
        PixelAdjustPoint(Vector2f(p.x, p.y), EngineObjectOrNull<Transform>(element), EngineObjectOrNull<Canvas>(canvas));
    *RequireNonNull(out) = KolviEngine::Vector2(adjusted.x, adjusted.y);
}

void ICALL_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(KolviEngine::RectTransform* rect, KolviEngine::Canvas* canvas,
                                                              KolviEngine::Rect* out)
{
    // A missing rect is not an error: the answer is then a rectangle of zeros, and out is still
    // written.
    const Rectf adjusted = PixelAdjustRect(EngineObjectOrNull<UI::RectTransform>(rect), EngineObjectOrNull<Canvas>(canvas));
    *RequireNonNull(out) = KolviEngine::Rect(adjusted.x, adjusted.y, adjusted.width, adjusted.height);
}

bool ICALL_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(KolviEngine::RectTransform* rect,
                                                                           KolviEngine::Vector2* point,
                                                                           KolviEngine::Camera* camera)
{
    const KolviEngine::Vector2& p = *RequireNonNull(point);
    // The camera may be missing, and the test still gets an answer for the point; only the point
    // itself is required.
    return RectangleContainsScreenPoint(EngineObjectOrNull<UI::RectTransform>(rect), Vector2f(p.x, p.y),
                                        EngineObjectOrNull<Camera>(camera));
}

bool ICALL_RectTransformUtility_INTERNAL_CALL_GetScreenPointBox(KolviEngine::RectTransform* rect, KolviEngine::Vector4* box)
{
    // Required before the search, so a null box raises even where the answer would be false.
    KolviEngine::Vector4& out = *RequireNonNull(box);
    ScreenPointBox found;
    // On false the box keeps what it held before, so the script side has to look at the answer
    // before it reads the box.
    if (!GetScreenPointBox(EngineObjectOrNull<UI::RectTransform>(rect), found))
        return false;
    // x and y carry the centre, z and w the half sizes: (50, 25, 10, 5) stands for x from 40 to 60
    // and y from 20 to 30.
    out = KolviEngine::Vector4(found.centre.x, found.centre.y, found.half.x, found.half.y);
    return true;
}

int64_t ICALL_RectTransformUtility_GetCanvasRectanglesVersion()
{
    // One number without a self, so a change in it can't tell which canvas or rectangle it came
    // from.
    return int64_t(GetCanvasRectanglesVersion());
}
