#pragma once
// The raycasters, which append the hits under a pointer for one kind of content, and the
// class-wide list of the enabled ones, in the order they were enabled. The graphic raycaster
// tests a canvas's graphics, the physics raycasters cast the camera's ray into the 3D and 2D
// physics scenes. Main thread only.
#include <cstdint>
#include <limits>
#include <vector>

#include "UI/Events/EventData.h"
#include "UI/Graphics/Graphic.h"

namespace KolviEngine::UI {

class BaseRaycaster : public UIBehaviourBase
{
    KV_CLASS(BaseRaycaster, UIBehaviourBase)
public:
    using ResultList = sr::List<RaycastResult>;

    // Appends this raycaster's hits, each stamped with the list's count before it as its index.
    virtual void Raycast(PointerEventData* eventData, ResultList* results) = 0;
    virtual sr::Ref<Camera> get_eventCamera() = 0;
    virtual int32_t get_sortOrderPriority() { return std::numeric_limits<int32_t>::min(); }
    virtual int32_t get_renderOrderPriority() { return std::numeric_limits<int32_t>::min(); }
    // The object, the event camera and the two priorities.
    sr::String* ToString() override;

    void OnEnable() override;
    void OnDisable() override;
};

class RaycasterManager
{
public:
    using RaycasterList = sr::List<sr::Ref<BaseRaycaster>>;

    static void AddRaycaster(BaseRaycaster* raycaster);
    static void RemoveRaycasters(BaseRaycaster* raycaster);
    static RaycasterList& GetRaycasters();

private:
    static sr::StaticRef<RaycasterList> s_Raycasters;
};

// Which physics content may hide a canvas's graphics.
enum class BlockingObjects : int32_t
{
    None = 0,
    TwoD = 1,
    ThreeD = 2,
    All = 3,
};
KV_ENUM_DECL(BlockingObjects);

// Sits on a canvas; a graphic is hit when the canvas has drawn it, it receives raycasts, its
// rectangle holds the pointer and its filters accept the point. Hits come deepest first.
class GraphicRaycaster : public BaseRaycaster
{
    KV_CLASS(GraphicRaycaster, BaseRaycaster)
public:
    GraphicRaycaster();

    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
    int32_t get_blockingMask() const { return m_BlockingMask; }
    void set_blockingMask(int32_t mask) { m_BlockingMask = mask; }

    // The canvas on this object, cached once found.
    sr::Ref<Canvas> get_canvas();
    // An overlay canvas's sorting order and render order; the smallest int32 otherwise.
    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    // None for an overlay canvas and for a screen-space camera canvas without its camera; else
    // the canvas's camera, or the main camera.
    sr::Ref<Camera> get_eventCamera() override;
    void Raycast(PointerEventData* eventData, ResultList* results) override;

    // The graphics of the canvas under the point, deepest first, appended to `results`.
    void CollectGraphics(Canvas* canvas, Camera* eventCamera, const Vector2& pointerPosition,
                         sr::List<sr::Ref<Graphic>>* results);

private:
    template <class>
    friend class sr::ClassBuilder;
    // The distance of the nearest blocking physics hit, or the largest float.
    float BlockingDistance(Camera* eventCamera, const Ray& ray);
    // The screen-point boxes of the graphics of the set, in its order, taken again when the set,
    // its version or the engine's canvas rectangles version differs from theirs.
    void KeepScreenPointBoxes(CanvasGraphicRegistry::GraphicSet& graphics);

    bool m_IgnoreReversedGraphics = true;
    BlockingObjects m_BlockingObjects = BlockingObjects::None;
    int32_t m_BlockingMask = -1;
    sr::Ref<Canvas> m_Canvas;
    sr::Ref<sr::List<sr::Ref<Graphic>>> m_RaycastResults;
    // Without an event camera most graphics are far from the point: the box of each (the camera-less
    // rectangle test's first step, `RectTransformUtility::GetScreenPointBox`) rejects them without
    // an engine call. The boxes follow the set's order and hold while the set and the engine's canvas
    // rectangles version stay; a graphic whose box was not taken has one that rejects nothing.
    sr::Ref<CanvasGraphicRegistry::GraphicSet> m_BoxedGraphics;
    int32_t m_BoxedGraphicsVersion = 0;
    int64_t m_BoxedRectanglesVersion = 0;
    std::vector<Vector4> m_ScreenPointBoxes;
    // The indices whose box holds the point, kept for their room.
    std::vector<int32_t> m_BoxedCandidates;
    static sr::StaticRef<sr::List<sr::Ref<Graphic>>> s_SortedGraphics;
};

// Sits on a camera (else uses the main camera) and appends every 3D hit along its ray, nearest
// first.
class PhysicsRaycaster : public BaseRaycaster
{
    KV_CLASS(PhysicsRaycaster, BaseRaycaster)
public:
    sr::Ref<Camera> get_eventCamera() override;
    int32_t get_eventMask() const { return m_EventMask; }
    void set_eventMask(int32_t mask) { m_EventMask = mask; }
    // The camera's culling mask and the event mask; -1 without a camera.
    int32_t get_finalEventMask();
    // The camera's depth towards zero, or 16777215 without a camera.
    int32_t get_depth();
    void Raycast(PointerEventData* eventData, ResultList* results) override;

protected:
    // The camera's ray through the pointer and the length of its view; false without a camera.
    bool ComputeRay(PointerEventData* eventData, Ray& ray, float& distance);

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Camera> m_EventCamera;
    int32_t m_EventMask = -1;
};

// Appends every 2D collider the camera's ray meets, in the order the physics returns them.
class Physics2DRaycaster final : public PhysicsRaycaster
{
    KV_CLASS(Physics2DRaycaster, PhysicsRaycaster)
public:
    void Raycast(PointerEventData* eventData, ResultList* results) override;
};

} // namespace KolviEngine::UI
