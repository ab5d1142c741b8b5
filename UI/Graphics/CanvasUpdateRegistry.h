#pragma once
// The one scheduler of UI rebuild work. Elements queue for the layout stages or the graphic
// stages; once a frame, when the canvases are about to render, the registry runs the layout
// stages over its layout queue (parents first), lets every rectangle clipper clip, then runs the
// graphic stages, so geometry that layout changed is rebuilt in the same frame. Main thread only.
#include <cstdint>

#include "ScriptAPI/Pools.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

enum class RebuildStage : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
KV_ENUM_DECL(RebuildStage);

// What the registry rebuilds: a script object (a plain one or a component) implementing it.
class IRebuildableElement
{
    KV_INTERFACE_CLASS(IRebuildableElement)
    virtual void Rebuild(RebuildStage stage) = 0;
    // The context of a logged failure.
    virtual sr::Ref<Transform> GetTransform() = 0;
    virtual void LayoutPassDone() = 0;
    virtual void GraphicPassDone() = 0;
    virtual bool IsDestroyed() = 0;
};

class IRectClipper
{
    KV_INTERFACE_CLASS(IRectClipper)
    virtual void ApplyClipping() = 0;
};

class CanvasUpdateRegistry final : public sr::Object
{
    KV_CLASS(CanvasUpdateRegistry, sr::Object)
public:
    using Queue = IndexedSet<sr::Object>;

    // The process's registry; made, and subscribed to the canvases' will-render event, on first use.
    static CanvasUpdateRegistry& instance();

    static void RegisterForLayoutRebuild(IRebuildableElement* element);
    // False when the element is already queued.
    static bool TryRegisterForLayoutRebuild(IRebuildableElement* element);
    static void RegisterForGraphicRebuild(IRebuildableElement* element);
    // Refused with an error while the graphic stages run; false when already queued.
    static bool TryRegisterForGraphicRebuild(IRebuildableElement* element);
    // Each half (layout, graphic) sends its pass-done and leaves its queue, unless its stages
    // run (an error then). Nothing for null.
    static void UnregisterForRebuild(IRebuildableElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // The will-render handler: the layout stages, the clippers, the graphic stages.
    void PerformUpdate();

    CanvasUpdateRegistry();

private:
    template <class>
    friend class sr::ClassBuilder;
    static void PerformUpdateOfInstance();
    static int32_t CompareByDepthInHierarchy(sr::Ref<sr::Object> lhs, sr::Ref<sr::Object> rhs);
    void CleanInvalidItems();
    // The stages over the queue, then every element's pass-done, then the queue is cleared.
    void RunHalf(Queue& queue, RebuildStage first, RebuildStage last, void (IRebuildableElement::*passDone)());
    bool InternalRegisterForGraphicRebuild(IRebuildableElement& element);
    void InternalUnregisterForRebuild(IRebuildableElement& element);

    bool m_RunningLayout = false;
    bool m_RunningGraphics = false;
    sr::Ref<Queue> m_LayoutQueue;
    sr::Ref<Queue> m_GraphicQueue;

    static sr::StaticRef<CanvasUpdateRegistry> s_Instance;
};

// The rectangle clippers that the registry lets clip between its layout and graphic stages.
class RectClipperRegistry final : public sr::Object
{
    KV_CLASS(RectClipperRegistry, sr::Object)
public:
    static RectClipperRegistry& instance();
    // Null is ignored; a clipper is kept once.
    static void Register(IRectClipper* clipper);
    static void Unregister(IRectClipper* clipper);
    // ApplyClipping on every clipper, in the set's order.
    static void CullAll();

    RectClipperRegistry();

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<IndexedSet<sr::Object>> m_Clippers;
    static sr::StaticRef<RectClipperRegistry> s_Instance;
};

} // namespace KolviEngine::UI
