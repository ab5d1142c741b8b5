/*
 * Turns a change to one rectangle into a rebuild of the topmost layout group in the unbroken chain
 * above it, and runs that rebuild as walks over the tree. Marking binds a pooled rebuilder to that
 * root and offers it to the canvas registry; an accepted one stays out of the pool until its
 * layout pass is done. A rebuild measures and sets the horizontal axis first, then the vertical.
 * Forcing a rebuild runs the same walks at once, without the registry.
 */
#include "UI/Layout/LayoutRebuilder.h"

#include <string>

#include "ScriptAPI/Pools.h"
#include "UI/Layout/LayoutParts.h"

namespace KolviEngine::UI {

KV_INTERFACE(ILayoutElement, kUINamespace, "ILayoutElement", kUIAssembly) {}
KV_INTERFACE(ILayoutController, kUINamespace, "ILayoutController", kUIAssembly) {}
KV_INTERFACE(ILayoutGroup, kUINamespace, "ILayoutGroup", kUIAssembly)
{
    b.Implements<ILayoutController>();
}
KV_INTERFACE(ILayoutSelfController, kUINamespace, "ILayoutSelfController", kUIAssembly)
{
    b.Implements<ILayoutController>();
}
KV_INTERFACE(ILayoutIgnorer, kUINamespace, "ILayoutIgnorer", kUIAssembly) {}

KV_REFLECT(LayoutRebuilder, kUINamespace, "LayoutRebuilder", kUIAssembly)
{
    KV_F(m_ToRebuild).Private();
    KV_F(m_CachedHashCode).Private();
    b.Implements<IRebuildableElement>();
}

namespace {
using RebuilderPool = ObjectPool<LayoutRebuilder>;

// Both are null until `Rebuilders()` first runs. A set pool also tells that the handler is
// attached, so it is added once.
sr::StaticRef<RebuilderPool> s_Rebuilders;
sr::StaticRef<ReapplyDrivenProperties> s_ReapplyHandler;

void MarkDrivenRectangle(sr::Ref<RectTransform> driven)
{
    LayoutRebuilder::MarkLayoutForRebuild(driven.Get());
}

RebuilderPool& Rebuilders()
{
    if (!s_Rebuilders)
    {
        // The first use of the rebuilder also follows the engine's requests to reapply the
        // rectangles' driven properties.
        s_ReapplyHandler = ReapplyDrivenProperties::FromStatic<&MarkDrivenRectangle>();
        RectTransform::add_reapplyDrivenProperties(s_ReapplyHandler);
        s_Rebuilders = sr::New<RebuilderPool>(
            nullptr, RebuilderPool::Action::FromStatic<&LayoutRebuilder::ClearRebuilder>());
    }
    return *s_Rebuilders;
}

// Null for a null, destroyed or non-rectangle transform, which ends the climb in
// `MarkLayoutForRebuild`.
sr::Ref<RectTransform> AsRect(const sr::Ref<Transform>& transform)
{
    return KolviEngine::Object::IsTruthy(transform.Get()) ? sr::Ref<RectTransform>(AsRectTransform(transform.Get()))
                                                          : nullptr;
}

// Children before parents; a rectangle without layout elements ends the descent. `stateVersion`
// as for LayoutPartSearch. True when it ran layout code.
bool CalculationPass(RectTransform* rect, void (ILayoutElement::*call)(), int64_t stateVersion)
{
    if (!KolviEngine::Object::IsTruthy(rect))
        return false;
    const LayoutPartSearch elements(*rect, kLayoutElementRole, stateVersion);
    if (elements.Count() == 0)
        return false;
    // Held while its subtree and its elements run.
    const sr::Ref<RectTransform> held(rect);
    // The search's version still holds here, as no layout code ran in between.
    LayoutChildren children(*rect, elements);
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children.LiveRoles(i) & kLayoutElementRole)
            children.Visited(CalculationPass(AsRectTransform(children.At(i)), call, children.StateVersion()));
    // After the children, so that an element can work out its size from theirs.
    for (int32_t i = 0; i < elements.Count(); ++i)
        (elements[i].element->*call)();
    return true;
}

// Parents before children, self controllers before the others on one object.
bool ControlPass(RectTransform* rect, void (ILayoutController::*call)(), int64_t stateVersion)
{
    if (!KolviEngine::Object::IsTruthy(rect))
        return false;
    const LayoutPartSearch controllers(*rect, kLayoutControllerRole, stateVersion);
    if (controllers.Count() == 0)
        return false;
    const sr::Ref<RectTransform> held(rect);
    // Two loops, so a rectangle that sizes itself has its new size before a group on it arranges
    // the children. With a group at index 0 and a self controller at 1, the calls go 1, then 0.
    for (int32_t i = 0; i < controllers.Count(); ++i)
        if (controllers[i].roles & kLayoutSelfControllerRole)
            (controllers[i].controller->*call)();
    for (int32_t i = 0; i < controllers.Count(); ++i)
        if (!(controllers[i].roles & kLayoutSelfControllerRole))
            (controllers[i].controller->*call)();
    // 0 makes the walk read the version afresh: the controllers just called may have changed the
    // hierarchy.
    LayoutChildren children(*rect, 0);
    // A child with only an element has roles 1, and 1 & 2 is 0, so it is passed over with its
    // whole subtree.
    for (int32_t i = 0; i < children.Count(); ++i)
        if (children.LiveRoles(i) & kLayoutControllerRole)
            children.Visited(ControlPass(AsRectTransform(children.At(i)), call, children.StateVersion()));
    return true;
}
} // namespace

void LayoutRebuilder::StripDisabledBehavioursFromList(ComponentList& components)
{
    // From the end, since a removal then shifts only entries already checked.
    for (int32_t i = components.Count() - 1; i >= 0; --i)
    {
        Component* component = components[i].Get();
        if (Behaviour* behaviour = sr::As<Behaviour>(component); behaviour && !behaviour->get_isActiveAndEnabled())
            components.RemoveAt(i);
    }
}

void LayoutRebuilder::ClearRebuilder(sr::Ref<LayoutRebuilder> rebuilder)
{
    // Drops the reference, so an idle rebuilder does not hold on to a rectangle.
    rebuilder->m_ToRebuild = nullptr;
    rebuilder->m_CachedHashCode = 0;
}

// `root` must not be null: its hash code is read here and kept.
void LayoutRebuilder::Initialize(RectTransform* root)
{
    m_ToRebuild = sr::Ref<RectTransform>(root);
    m_CachedHashCode = root->GetHashCode();
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect)
{
    if (!KolviEngine::Object::IsTruthy(rect))
        return;
    sr::Ref<RectTransform> root(rect);
    // With enabled groups on A and B in A > B > C, marking C climbs to B, then A. One parent
    // without an enabled group stops the climb, even if a group sits higher.
    for (;;)
    {
        const sr::Ref<RectTransform> parent = AsRect(root->get_parent());
        if (!LayoutPartSearch::Any(parent.Get(), kLayoutGroupRole))
            break;
        root = parent;
    }
    // No climb means no group above, so without an enabled controller of its own there is nothing
    // to lay out. After a climb the root has a group, which is a controller.
    if (root.Get() == rect && !LayoutPartSearch::Any(rect, kLayoutControllerRole))
        return;
    MarkLayoutRootForRebuild(root.Get());
}

void LayoutRebuilder::MarkLayoutRootForRebuild(RectTransform* controller)
{
    if (!KolviEngine::Object::IsTruthy(controller))
        return;
    RebuilderPool& pool = Rebuilders();
    const sr::Ref<LayoutRebuilder> rebuilder = pool.Get();
    rebuilder->Initialize(controller);
    // A refused rebuilder was not queued, so it goes back to the pool here.
    if (!CanvasUpdateRegistry::TryRegisterForLayoutRebuild(rebuilder.Get()))
        pool.Release(rebuilder);
}

// Starts at `rect` itself without climbing, so groups above it are not run.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect)
{
    if (!KolviEngine::Object::IsTruthy(rect))
        return;
    RebuilderPool& pool = Rebuilders();
    const sr::Ref<LayoutRebuilder> rebuilder = pool.Get();
    rebuilder->Initialize(rect);
    rebuilder->Rebuild(RebuildStage::Layout);
    pool.Release(rebuilder);
}

void LayoutRebuilder::Rebuild(RebuildStage stage)
{
    if (stage != RebuildStage::Layout)
        return;
    // The order matters: heights may depend on the widths just set, as with wrapped text. Each
    // walk checks the root again and reads a fresh version, because the walk before it may have
    // run layout code.
    CalculationPass(m_ToRebuild.Get(), &ILayoutElement::CalculateLayoutInputHorizontal, 0);
    ControlPass(m_ToRebuild.Get(), &ILayoutController::SetLayoutHorizontal, 0);
    CalculationPass(m_ToRebuild.Get(), &ILayoutElement::CalculateLayoutInputVertical, 0);
    ControlPass(m_ToRebuild.Get(), &ILayoutController::SetLayoutVertical, 0);
}

sr::Ref<Transform> LayoutRebuilder::GetTransform()
{
    return m_ToRebuild;
}

bool LayoutRebuilder::IsDestroyed()
{
    return !KolviEngine::Object::IsTruthy(m_ToRebuild.Get());
}

void LayoutRebuilder::LayoutPassDone()
{
    Rebuilders().Release(sr::Ref<LayoutRebuilder>(this));
}

// Compares the rectangles, not the rebuilders: two rebuilders bound to one root are equal, and
// null or another type is not.
bool LayoutRebuilder::Equals(sr::Object* other)
{
    const LayoutRebuilder* rebuilder = sr::As<LayoutRebuilder>(other);
    return rebuilder && rebuilder->m_ToRebuild.Get() == m_ToRebuild.Get();
}

sr::String* LayoutRebuilder::ToString()
{
    const std::string name = KolviEngine::Object::IsTruthy(m_ToRebuild.Get()) ? m_ToRebuild->get_name()->ToUtf8() : "none";
    return sr::Autorelease(sr::String::FromUtf8("Layout rebuild of " + name));
}

} // namespace KolviEngine::UI
