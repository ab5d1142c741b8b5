/*
 * Finds what lies under a pointer and appends it to a caller's result list, for canvas graphics,
 * 3D colliders and 2D colliders. Enabling a raycaster puts it in one shared list and disabling
 * takes it out. A graphic raycast first checks that the pointer is within the view, then measures
 * how far physics content lets it see, gathers the candidate graphics and keeps those facing the
 * camera and in front of the blocker. The physics raycasts share one step that turns the pointer
 * into a camera ray, and do nothing when there is no camera.
 */
#include "UI/Events/Raycasters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "UI/Graphics/Graphic.h"

namespace KolviEngine::UI {

KV_REFLECT(BaseRaycaster, kUINamespace, "BaseRaycaster", kUIAssembly)
{
    KV_M(get_sortOrderPriority);
    KV_M(get_renderOrderPriority);
}

KV_ENUM(BlockingObjects, kUINamespace, "GraphicRaycaster/BlockingObjects", kUIAssembly)
{
    e.Member("None", BlockingObjects::None);
    e.Member("TwoD", BlockingObjects::TwoD);
    e.Member("ThreeD", BlockingObjects::ThreeD);
    e.Member("All", BlockingObjects::All);
}

KV_REFLECT(GraphicRaycaster, kUINamespace, "GraphicRaycaster", kUIAssembly)
{
    // Data stored under the older name still loads into this field, so the string must stay as it
    // is even if the field is renamed.
    KV_F(m_IgnoreReversedGraphics)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("ignoreReversedGraphics")));
    KV_F(m_BlockingObjects)
        .Private()
        .Attr<FormerlySerializedAsAttribute>(sr::Autorelease(sr::String::FromUtf8("blockingObjects")));
    KV_F(m_BlockingMask).Private();
    KV_F(m_Canvas).Private();
    KV_F(m_RaycastResults).Private();
    KV_F(m_BoxedGraphics).Private();
    KV_M(get_ignoreReversedGraphics);
    KV_M(set_ignoreReversedGraphics);
    KV_M(get_canvas);
}

KV_REFLECT(PhysicsRaycaster, kUINamespace, "PhysicsRaycaster", kUIAssembly)
{
    KV_F(m_EventCamera).Private();
    KV_F(m_EventMask).Private();
    KV_M(get_eventMask);
    KV_M(set_eventMask);
    KV_M(get_finalEventMask);
    KV_M(get_depth);
}

KV_REFLECT(Physics2DRaycaster, kUINamespace, "Physics2DRaycaster", kUIAssembly) {}

sr::StaticRef<RaycasterManager::RaycasterList> RaycasterManager::s_Raycasters;
// One scratch list shared by all graphic raycasters; CollectGraphics must leave it empty, or the
// next canvas would report these graphics too.
sr::StaticRef<sr::List<sr::Ref<Graphic>>> GraphicRaycaster::s_SortedGraphics;

namespace {

// Compared with the number the canvas returns as its render mode, so these must agree with the
// engine's numbering.
constexpr int32_t kOverlayRenderMode = 0;
constexpr int32_t kCameraRenderMode = 1;
constexpr int32_t kNoCameraDepth = 0xFFFFFF;
const Vector3 kForward(0, 0, 1);

} // namespace

// The base hook runs before the registration, and OnDisable undoes the two in reverse order.
void BaseRaycaster::OnEnable()
{
    UIBehaviourBase::OnEnable();
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
    UIBehaviourBase::OnDisable();
}

// The priorities come from virtual getters, so an overlay canvas shows its own orders here. A
// missing or destroyed camera prints as "none" and its name is not read.
sr::String* BaseRaycaster::ToString()
{
    const sr::Ref<Camera> camera = get_eventCamera();
    std::string text = "Name: " + get_gameObject()->get_name()->ToUtf8() + "\neventCamera: " +
                       (Object::IsTruthy(camera.Get()) ? camera->get_name()->ToUtf8() : "none") +
                       "\nsortOrderPriority: " + std::to_string(get_sortOrderPriority()) +
                       "\nrenderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// Creates the list on first use, so registering, removing and reading all work in whatever order
// they come.
RaycasterManager::RaycasterList& RaycasterManager::GetRaycasters()
{
    if (!s_Raycasters)
        s_Raycasters = sr::New<RaycasterList>();
    return *s_Raycasters;
}

// A raycaster that is already listed keeps its place and is not added twice, which is why removal
// can stop at the first match.
void RaycasterManager::AddRaycaster(BaseRaycaster* raycaster)
{
    RaycasterList& raycasters = GetRaycasters();
    for (int32_t i = 0; i < raycasters.Count(); ++i)
        if (raycasters[i].Get() == raycaster)
            return;
    raycasters.Add(sr::Ref<BaseRaycaster>(raycaster));
}

// Returns straight after the removal, since the indices behind it have shifted. A raycaster that
// is not listed changes nothing.
void RaycasterManager::RemoveRaycasters(BaseRaycaster* raycaster)
{
    RaycasterList& raycasters = GetRaycasters();
    for (int32_t i = 0; i < raycasters.Count(); ++i)
        if (raycasters[i].Get() == raycaster)
            return raycasters.RemoveAt(i);
}

GraphicRaycaster::GraphicRaycaster() : m_RaycastResults(sr::New<sr::List<sr::Ref<Graphic>>>()) {}

sr::Ref<Canvas> GraphicRaycaster::get_canvas()
{
    // Looks again when nothing is cached or the cached canvas has been destroyed. Without a canvas
    // on the object, the lookup is repeated on each call.
    if (!Object::IsTruthy(m_Canvas.Get()))
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    const sr::Ref<Canvas> canvas = get_canvas();
    // Only an overlay canvas reports its own order: with sorting order 5 the answer is 5, while a
    // canvas in another mode gets -2147483648 from the base.
    if (Object::IsTruthy(canvas.Get()) && canvas->get_renderMode() == kOverlayRenderMode)
        return canvas->get_sortingOrder();
    return BaseRaycaster::get_sortOrderPriority();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    const sr::Ref<Canvas> canvas = get_canvas();
    if (Object::IsTruthy(canvas.Get()) && canvas->get_renderMode() == kOverlayRenderMode)
        return canvas->get_renderOrder();
    return BaseRaycaster::get_renderOrderPriority();
}

sr::Ref<Camera> GraphicRaycaster::get_eventCamera()
{
    const sr::Ref<Canvas> canvas = get_canvas();
    if (!Object::IsTruthy(canvas.Get()))
        return nullptr;
    const int32_t mode = canvas->get_renderMode();
    // Decided before the canvas's camera is read, so a camera still assigned to an overlay canvas
    // has no effect.
    if (mode == kOverlayRenderMode)
        return nullptr;
    sr::Ref<Camera> camera = canvas->get_worldCamera();
    if (Object::IsTruthy(camera.Get()))
        return camera;
    // A screen-space camera canvas does not fall back to the main camera; it is then handled
    // without a camera, in screen coordinates.
    return mode == kCameraRenderMode ? nullptr : Camera::get_main();
}

// Casts into the physics scenes chosen by m_BlockingObjects, limited to the layers in
// m_BlockingMask. With no hit the result stays the largest float, which hides nothing at an
// ordinary distance. The ray is as long as the camera's view is deep: clip planes at 1 and 501
// give 500.
float GraphicRaycaster::BlockingDistance(Camera* eventCamera, const Ray& ray)
{
    float hitDistance = std::numeric_limits<float>::max();
    const float distance = eventCamera ? eventCamera->get_farClipPlane() - eventCamera->get_nearClipPlane() : 100.0f;
    if (m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All)
    {
        RaycastHit hit;
        if (Physics::Raycast(ray, hit, distance, m_BlockingMask))
            hitDistance = hit.get_distance();
    }
    if (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)
    {
        const Vector3 origin = ray.get_origin(), direction = ray.get_direction();
        const float infinity = std::numeric_limits<float>::infinity();
        const RaycastHit2D hit = Physics2D::Raycast(Vector2(origin.x, origin.y), Vector2(direction.x, direction.y),
                                                    distance, m_BlockingMask, -infinity, infinity);
        // The fraction is a share of the cast length, so it is scaled back to a distance: 0.25 of
        // a 100 unit ray is 25.
        if (Object::IsTruthy(hit.get_collider().Get()))
            hitDistance = hit.get_fraction() * distance;
    }
    return hitDistance;
}

void GraphicRaycaster::Raycast(PointerEventData* eventData, ResultList* results)
{
    const sr::Ref<Canvas> canvas = get_canvas();
    if (!Object::IsTruthy(canvas.Get()))
        return;
    const sr::Ref<Camera> eventCamera = get_eventCamera();
    Camera* camera = Object::IsTruthy(eventCamera.Get()) ? eventCamera.Get() : nullptr;
    const Vector2 pointer = eventData->position;

    // The pointer as a share of the view, 0 to 1 on both axes with the edges included. On a screen
    // 1920 wide, x = 960 gives 0.5 and passes, while x = 2000 gives about 1.04 and ends the
    // raycast before any physics or graphic is asked.
    Vector2 viewport;
    if (!camera)
        viewport = Vector2(pointer.x / float(Screen::get_width()), pointer.y / float(Screen::get_height()));
    else
        viewport = Vector2::FromVector3(camera->ScreenToViewportPoint(pointer.ToVector3()));
    if (viewport.x < 0 || viewport.x > 1 || viewport.y < 0 || viewport.y > 1)
        return;

    const int32_t renderMode = canvas->get_renderMode();
    const Ray ray = camera ? camera->ScreenPointToRay(pointer.ToVector3()) : Ray();
    // Stays at the largest float for an overlay canvas or when nothing may block, so the distance
    // test in the loop then lets graphics through.
    float hitDistance = std::numeric_limits<float>::max();
    if (renderMode != kOverlayRenderMode && m_BlockingObjects != BlockingObjects::None)
        hitDistance = BlockingDistance(camera, ray);

    // CollectGraphics appends, so hits left from the previous raycast have to go first.
    m_RaycastResults->Clear();
    CollectGraphics(canvas.Get(), camera, pointer, m_RaycastResults.Get());

    const Vector3 cameraForward = camera ? camera->get_transform()->get_rotation() * kForward : kForward;
    for (const sr::Ref<Graphic>& graphic : *m_RaycastResults)
    {
        const sr::Ref<GameObject> go = graphic->get_gameObject();
        const sr::Ref<Transform> transform = graphic->get_transform();
        const Vector3 facing = transform->get_rotation() * kForward;
        // Drops graphics seen from behind or exactly edge-on. One turned half round its y axis has
        // forward (0, 0, -1), which against a camera looking along (0, 0, 1) gives -1. Without a
        // camera the view direction is taken as +z.
        if (m_IgnoreReversedGraphics && Vector3::Dot(cameraForward, facing) <= 0)
            continue;
        float distance = 0;
        if (camera && renderMode != kOverlayRenderMode)
        {
            const Vector3 forward = transform->get_forward();
            // How far along the ray the graphic's plane lies. With forward (0, 0, 1), the graphic
            // at z = 10 and a ray from z = 0 along +z, this is 10 / 1 = 10. A negative value means
            // the plane is behind the ray's origin. Without a camera the distance stays 0.
            distance = Vector3::Dot(forward, transform->get_position() - ray.get_origin()) /
                       Vector3::Dot(forward, ray.get_direction());
            if (distance < 0)
                continue;
        }
        // A graphic at exactly the blocker's distance counts as hidden.
        if (distance >= hitDistance)
            continue;
        RaycastResult hit;
        hit.m_GameObject = go;
        hit.module = sr::Ref<BaseRaycaster>(this);
        hit.distance = distance;
        hit.screenPosition = pointer;
        // Read before the Add, and from the caller's list, so numbering continues after hits that
        // other raycasters have already appended.
        hit.index = float(results->Count());
        hit.depth = graphic->GetDepth();
        hit.sortingLayer = canvas->get_sortingLayerID();
        hit.sortingOrder = canvas->get_sortingOrder();
        results->Add(std::move(hit));
    }
}

// Refills the boxes only when the set, its version or the rectangles version has changed, so
// repeated raycasts over a still canvas cost three comparisons. Box i belongs to graphic i of the
// set; a change of order without a new version would break that pairing.
void GraphicRaycaster::KeepScreenPointBoxes(CanvasGraphicRegistry::GraphicSet& graphics)
{
    const int64_t rectangles = RectTransformUtility::GetCanvasRectanglesVersion();
    if (m_BoxedGraphics.Get() == &graphics && m_BoxedGraphicsVersion == graphics.Version() &&
        m_BoxedRectanglesVersion == rectangles)
        return;
    const float infinity = std::numeric_limits<float>::infinity();
    // Each box is a centre (x, y) and half sizes (z, w). The infinite half sizes are the starting
    // value, so a box that is not filled in lets its graphic through to the full test.
    m_ScreenPointBoxes.assign(size_t(graphics.Count()), Vector4(0, 0, infinity, infinity));
    for (int32_t i = 0; i < graphics.Count(); ++i)
        RectTransformUtility::GetScreenPointBox(graphics.get_Item(i)->get_rectTransform().Get(),
                                                m_ScreenPointBoxes[size_t(i)]);
    // The keys are stored after the boxes are filled, so they describe the finished contents.
    m_BoxedGraphics = sr::Ref<CanvasGraphicRegistry::GraphicSet>(&graphics);
    m_BoxedGraphicsVersion = graphics.Version();
    m_BoxedRectanglesVersion = rectangles;
}

// Takes one of two routes to the same per-graphic test: with a camera it asks every graphic in the
// set, without one it asks only those whose cached box holds the point. The survivors are sorted
// in the shared scratch list and then appended, so what `results` already held stays in front.
void GraphicRaycaster::CollectGraphics(Canvas* canvas, Camera* eventCamera, const Vector2& pointerPosition,
                                       sr::List<sr::Ref<Graphic>>* results)
{
    if (!s_SortedGraphics)
        s_SortedGraphics = sr::New<sr::List<sr::Ref<Graphic>>>();
    sr::List<sr::Ref<Graphic>>& sorted = *s_SortedGraphics;
    const sr::Ref<CanvasGraphicRegistry::GraphicSet> graphics = CanvasGraphicRegistry::GetGraphicsForCanvas(canvas);
    // The cheapest first: the flag is a field, the rectangle one engine call, the depth another;
    // none of them has effects, so their order changes no answer. A filter may change the set: an
    // index past its end is passed over.
    const auto consider = [&](int32_t index) {
        if (index >= graphics->Count())
            return;
        const sr::Ref<Graphic> graphic = graphics->get_Item(index);
        // A depth of -1 marks a graphic the canvas has not drawn. The graphic's own Raycast comes
        // last because it can run filters, which should see only graphics that passed the other
        // tests.
        if (!graphic->get_raycastTarget() ||
            !RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform().Get(), pointerPosition,
                                                                eventCamera) ||
            graphic->GetDepth() == -1 || !graphic->Raycast(pointerPosition, eventCamera))
            return;
        sorted.Add(graphic);
    };
    if (eventCamera)
    {
        for (int32_t i = 0; i < graphics->Count(); ++i)
            consider(i);
    }
    else
    {
        // The boxes first: the rectangle test's own first step, without its engine call; only the
        // graphics whose box holds the point are asked.
        KeepScreenPointBoxes(*graphics);
        m_BoxedCandidates.clear();
        const float x = pointerPosition.x, y = pointerPosition.y;
        const Vector4* boxes = m_ScreenPointBoxes.data();
        const int32_t count = int32_t(m_ScreenPointBoxes.size());
        for (int32_t i = 0; i < count; ++i)
            if (!(std::fabs(x - boxes[i].x) > boxes[i].z || std::fabs(y - boxes[i].y) > boxes[i].w))
                m_BoxedCandidates.push_back(i);
        for (const int32_t index : m_BoxedCandidates)
            consider(index);
    }
    // The greater depth comes first. The sort is not stable, so graphics of equal depth may come
    // in either order.
    std::sort(sorted.begin(), sorted.end(),
              [](const sr::Ref<Graphic>& a, const sr::Ref<Graphic>& b) { return a->GetDepth() > b->GetDepth(); });
    for (const sr::Ref<Graphic>& graphic : sorted)
        results->Add(graphic);
    sorted.Clear();
}

// Only the camera on this object is cached. The main camera is asked for on each call, so a change
// of main camera takes effect at once.
sr::Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    if (!Object::IsTruthy(m_EventCamera.Get()))
        m_EventCamera = GetComponent<Camera>();
    if (Object::IsTruthy(m_EventCamera.Get()))
        return m_EventCamera;
    return Camera::get_main();
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    const sr::Ref<Camera> camera = get_eventCamera();
    // A layer must be in both masks: 0110 and 0011 leave 0010. The default event mask of -1 has
    // all bits set and leaves the culling mask unchanged.
    return Object::IsTruthy(camera.Get()) ? camera->get_cullingMask() & m_EventMask : -1;
}

int32_t PhysicsRaycaster::get_depth()
{
    const sr::Ref<Camera> camera = get_eventCamera();
    return Object::IsTruthy(camera.Get()) ? int32_t(camera->get_depth()) : kNoCameraDepth;
}

// When it returns false, `ray` and `distance` are left as the caller set them, so callers must
// return without casting.
bool PhysicsRaycaster::ComputeRay(PointerEventData* eventData, Ray& ray, float& distance)
{
    const sr::Ref<Camera> camera = get_eventCamera();
    if (!Object::IsTruthy(camera.Get()))
        return false;
    ray = camera->ScreenPointToRay(eventData->position.ToVector3());
    distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    return true;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, ResultList* results)
{
    Ray ray;
    float distance = 0;
    if (!ComputeRay(eventData, ray, distance))
        return;
    const sr::Ref<sr::Array<RaycastHit>> hits = Physics::RaycastAll(ray, distance, get_finalEventMask());
    // Sorted before the results are built, so that the indices rise with the distance.
    std::sort(hits->begin(), hits->end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.get_distance() < b.get_distance(); });
    for (const RaycastHit& hit : *hits)
    {
        // A hit whose collider is gone names no object.
        if (!Object::IsTruthy(hit.get_collider().Get()))
            continue;
        RaycastResult result;
        result.m_GameObject = hit.get_collider()->get_gameObject();
        result.module = sr::Ref<BaseRaycaster>(this);
        result.distance = hit.get_distance();
        // Skipped hits take no number, because the index is the count of results actually
        // appended.
        result.index = float(results->Count());
        result.worldPosition = hit.get_point();
        result.worldNormal = hit.get_normal();
        result.screenPosition = eventData->position;
        results->Add(std::move(result));
    }
}

void Physics2DRaycaster::Raycast(PointerEventData* eventData, ResultList* results)
{
    Ray ray;
    float distance = 0;
    if (!ComputeRay(eventData, ray, distance))
        return;
    // ComputeRay has just succeeded with this same getter, so the camera is used below without
    // another test.
    const sr::Ref<Camera> camera = get_eventCamera();
    const sr::Ref<sr::Array<RaycastHit2D>> hits = Physics2D::GetRayIntersectionAll(ray, distance, get_finalEventMask());
    for (const RaycastHit2D& hit : *hits)
    {
        const sr::Ref<Transform> hitTransform = hit.get_transform();
        if (!Object::IsTruthy(hit.get_collider().Get()) || !hitTransform)
            continue;
        const sr::Ref<GameObject> go = hit.get_collider()->get_gameObject();
        RaycastResult result;
        result.m_GameObject = go;
        result.module = sr::Ref<BaseRaycaster>(this);
        // Measured from the camera to the object's position, not to the point that was hit: a
        // camera at (0, 0, -10) and an object at the origin give 10 wherever on the collider the
        // ray lands.
        result.distance = Vector3::Distance(camera->get_transform()->get_position(), hitTransform->get_position());
        result.worldPosition = hit.get_point().ToVector3();
        result.worldNormal = hit.get_normal().ToVector3();
        result.screenPosition = eventData->position;
        result.index = float(results->Count());
        // The sprite renderer that draws the 2D object decides its order among the hits.
        if (const sr::Ref<SpriteRenderer> renderer = go->GetComponent<SpriteRenderer>(); Object::IsTruthy(renderer.Get()))
        {
            result.sortingLayer = renderer->get_sortingLayerID();
            result.sortingOrder = renderer->get_sortingOrder();
        }
        results->Add(std::move(result));
    }
}

} // namespace KolviEngine::UI
