#include "UI/Graphics/CanvasUpdateRegistry.h"

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Metadata.h"

namespace KolviEngine::UI {

KV_ENUM(RebuildStage, kUINamespace, "RebuildStage", kUIAssembly)
{
    e.Member("BeforeLayout", RebuildStage::BeforeLayout);
    e.Member("Layout", RebuildStage::Layout);
    e.Member("AfterLayout", RebuildStage::AfterLayout);
    e.Member("BeforeRender", RebuildStage::BeforeRender);
    e.Member("LateBeforeRender", RebuildStage::LateBeforeRender);
}

KV_INTERFACE(IRebuildableElement, kUINamespace, "IRebuildableElement", kUIAssembly) {}
KV_INTERFACE(IRectClipper, kUINamespace, "IRectClipper", kUIAssembly) {}

KV_REFLECT(CanvasUpdateRegistry, kUINamespace, "CanvasUpdateRegistry", kUIAssembly)
{
    KV_F(m_RunningLayout).Private();
    KV_F(m_RunningGraphics).Private();
    KV_F(m_LayoutQueue).Private();
    KV_F(m_GraphicQueue).Private();
    b.Static("s_Instance", &CanvasUpdateRegistry::s_Instance).Private();
    KV_M(PerformUpdate);
}

KV_REFLECT(RectClipperRegistry, kUINamespace, "RectClipperRegistry", kUIAssembly)
{
    KV_F(m_Clippers).Private();
    b.Static("s_Instance", &RectClipperRegistry::s_Instance).Private();
}

sr::StaticRef<CanvasUpdateRegistry> CanvasUpdateRegistry::s_Instance;
sr::StaticRef<RectClipperRegistry> RectClipperRegistry::s_Instance;

namespace {
// A script object starts with the runtime's header, so the start of the whole object is its
// script object.
sr::Object* ObjectOf(IRebuildableElement& element)
{
    return static_cast<sr::Object*>(dynamic_cast<void*>(&element));
}

// What the registry needs of an element's class: the place of the interface the class registered
// (none for a C++ implementation that did not) and whether its objects are engine objects. Found
// once for the class and kept for the last class asked: a queue holds runs of one widget class.
struct ElementClass
{
    const sr::ClassInfo* cls = nullptr;
    bool registered = false;
    ptrdiff_t offset = 0;
    bool engineObject = false;
};

ElementClass ElementClassOf(const sr::ClassInfo* cls)
{
    static ElementClass last;
    if (last.cls != cls)
    {
        const sr::InterfaceImpl* impl = sr::FindInterface(cls, &IRebuildableElement::Class());
        last = {cls, impl != nullptr, impl ? ptrdiff_t(impl->offset) : 0, sr::IsSubclassOf(cls, &Object::Class())};
    }
    return last;
}

// Through the interface's place that the class registered (where a cross cast searches the type
// hierarchy by name); a C++ implementation that was not registered is found by the cast.
IRebuildableElement* ElementOf(sr::Object* object, const ElementClass& found)
{
    if (found.registered)
        return reinterpret_cast<IRebuildableElement*>(reinterpret_cast<char*>(object) + found.offset);
    return dynamic_cast<IRebuildableElement*>(object);
}

IRebuildableElement* ElementOf(sr::Object* object)
{
    return object ? ElementOf(object, ElementClassOf(object->GetClass())) : nullptr;
}

// A fixed text, then the element's own text form.
void LogRefused(const char* what, sr::Object& element)
{
    Debug::LogError(sr::String::FromUtf8(std::string(what) + element.ToString()->ToUtf8()).Get());
}

int32_t CountAncestors(Transform* transform)
{
    int32_t count = 0;
    if (!Object::IsTruthy(transform))
        return 0;
    for (sr::Ref<Transform> parent = transform->get_parent(); Object::IsTruthy(parent.Get()); parent = parent->get_parent())
        ++count;
    return count;
}

int32_t AncestorsOf(sr::Object* object)
{
    IRebuildableElement* element = ElementOf(object);
    return element ? CountAncestors(element->GetTransform().Get()) : 0;
}

using QueueComparison = CanvasUpdateRegistry::Queue::Comparison;
sr::StaticRef<QueueComparison> s_SortLayoutList;
} // namespace

CanvasUpdateRegistry::CanvasUpdateRegistry()
    : m_LayoutQueue(sr::New<Queue>()), m_GraphicQueue(sr::New<Queue>())
{
    Canvas::add_willRenderCanvases(WillRenderCanvasesHandler::FromStatic<&CanvasUpdateRegistry::PerformUpdateOfInstance>());
}

CanvasUpdateRegistry& CanvasUpdateRegistry::instance()
{
    if (!s_Instance)
    {
        s_SortLayoutList = QueueComparison::FromStatic<&CanvasUpdateRegistry::CompareByDepthInHierarchy>();
        s_Instance = sr::New<CanvasUpdateRegistry>();
    }
    return *s_Instance;
}

void CanvasUpdateRegistry::PerformUpdateOfInstance()
{
    instance().PerformUpdate();
}

int32_t CanvasUpdateRegistry::CompareByDepthInHierarchy(sr::Ref<sr::Object> lhs, sr::Ref<sr::Object> rhs)
{
    return AncestorsOf(lhs.Get()) - AncestorsOf(rhs.Get());
}

void CanvasUpdateRegistry::RegisterForLayoutRebuild(IRebuildableElement* element)
{
    TryRegisterForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterForLayoutRebuild(IRebuildableElement* element)
{
    if (!element)
        return false;
    return instance().m_LayoutQueue->AddIfAbsent(sr::Ref<sr::Object>(ObjectOf(*element)));
}

void CanvasUpdateRegistry::RegisterForGraphicRebuild(IRebuildableElement* element)
{
    TryRegisterForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterForGraphicRebuild(IRebuildableElement* element)
{
    return element && instance().InternalRegisterForGraphicRebuild(*element);
}

bool CanvasUpdateRegistry::InternalRegisterForGraphicRebuild(IRebuildableElement& element)
{
    if (m_RunningGraphics)
    {
        LogRefused("Trying to add an element for graphic rebuild while the graphics are being rebuilt: ",
                   *ObjectOf(element));
        return false;
    }
    return m_GraphicQueue->AddIfAbsent(sr::Ref<sr::Object>(ObjectOf(element)));
}

void CanvasUpdateRegistry::UnregisterForRebuild(IRebuildableElement* element)
{
    if (element)
        instance().InternalUnregisterForRebuild(*element);
}

void CanvasUpdateRegistry::InternalUnregisterForRebuild(IRebuildableElement& element)
{
    sr::Object& object = *ObjectOf(element);
    const sr::Ref<sr::Object> held(&object);
    // Removed before it is told: a pass-done may change what the element hashes to (a layout
    // rebuilder goes back to its pool and forgets its root), which would leave it queued.
    if (m_RunningLayout)
        LogRefused("Trying to remove an element from layout rebuild while the layout is being rebuilt: ", object);
    else
    {
        m_LayoutQueue->Remove(held);
        element.LayoutPassDone();
    }
    if (m_RunningGraphics)
        LogRefused("Trying to remove an element from graphic rebuild while the graphics are being rebuilt: ", object);
    else
    {
        m_GraphicQueue->Remove(held);
        element.GraphicPassDone();
    }
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return instance().m_RunningLayout;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return instance().m_RunningGraphics;
}

void CanvasUpdateRegistry::CleanInvalidItems()
{
    for (const auto& [queue, passDone] : {std::pair{m_LayoutQueue.Get(), &IRebuildableElement::LayoutPassDone},
                                          std::pair{m_GraphicQueue.Get(), &IRebuildableElement::GraphicPassDone}})
    {
        // Downwards: the element moved into a freed index has been visited already.
        for (int32_t i = queue->Count() - 1; i >= 0; --i)
        {
            const sr::Ref<sr::Object> object = queue->get_Item(i);
            IRebuildableElement* element = ElementOf(object.Get());
            if (element && !element->IsDestroyed())
                continue;
            queue->RemoveAt(i);
            if (element)
                (element->*passDone)();
        }
    }
}

namespace {
// A queued object as a half walks it: its element and whether it is an engine object (whose
// validity is read at every stage), found once for the half.
struct QueuedElement
{
    sr::Object* object;
    IRebuildableElement* element;
    bool engineObject;
};

// The queued objects of the halves running, innermost last (a rebuild may force another update):
// kept for reuse, so a frame allocates nothing; a list stays where it is while more are added.
std::deque<std::vector<QueuedElement>>& QueuedElementLists()
{
    static auto* lists = new std::deque<std::vector<QueuedElement>>();
    return *lists;
}
size_t s_HalvesRunning = 0;
// Halves begun so far: a half begun from inside a rebuild (a forced update) may sort, clean and
// clear the queue the outer one walks, whose resolved objects are then found again.
uint64_t s_HalvesBegun = 0;

// The queue's objects from the first not yet resolved on. While a half runs its queue only grows
// (removals are refused), so an index keeps its object, which the queue holds.
[[gnu::noinline]] void ResolveQueuedFrom(CanvasUpdateRegistry::Queue& queue, std::vector<QueuedElement>& resolved)
{
    for (int32_t i = int32_t(resolved.size()); i < queue.Count(); ++i)
    {
        sr::Object* object = queue.get_Item(i).Get();
        if (!object)
        {
            resolved.push_back({nullptr, nullptr, false});
            continue;
        }
        const ElementClass found = ElementClassOf(object->GetClass());
        resolved.push_back({object, ElementOf(object, found), found.engineObject});
    }
}

// Asked before every element: mostly there is nothing new.
inline void ResolveNewlyQueued(CanvasUpdateRegistry::Queue& queue, std::vector<QueuedElement>& resolved)
{
    if (resolved.size() < size_t(queue.Count()))
        ResolveQueuedFrom(queue, resolved);
}

// An engine object counts while it exists; any other element always counts.
bool IsValidForUpdate(const QueuedElement& queued)
{
    return queued.element && (!queued.engineObject || Object::IsTruthy(static_cast<Object*>(queued.object)));
}
} // namespace

void CanvasUpdateRegistry::RunHalf(Queue& queue, RebuildStage first, RebuildStage last,
                                   void (IRebuildableElement::*passDone)())
{
    std::deque<std::vector<QueuedElement>>& lists = QueuedElementLists();
    if (lists.size() == s_HalvesRunning)
        lists.emplace_back();
    std::vector<QueuedElement>& resolved = lists[s_HalvesRunning];
    struct Running
    {
        std::vector<QueuedElement>& resolved;
        ~Running()
        {
            resolved.clear();
            --s_HalvesRunning;
        }
    } running{resolved};
    ++s_HalvesRunning;
    uint64_t begun = ++s_HalvesBegun;
    const auto forgetIfAnotherHalfRan = [&] {
        if (s_HalvesBegun == begun)
            return;
        resolved.clear();
        begun = s_HalvesBegun;
    };

    for (int32_t stage = int32_t(first); stage <= int32_t(last); ++stage)
    {
        // The count is read anew: an element queued by an earlier one is visited in this pass.
        for (size_t i = 0; i < size_t(queue.Count()); ++i)
        {
            ResolveNewlyQueued(queue, resolved);
            const QueuedElement queued = resolved[i];
            if (!IsValidForUpdate(queued))
                continue;
            try
            {
                queued.element->Rebuild(RebuildStage(stage));
            }
            catch (const sr::ManagedException& failure)
            {
                const sr::Ref<Transform> context = queued.element->GetTransform();
                Debug::LogException(failure.Object().Get(), context.Get());
            }
            forgetIfAnotherHalfRan();
        }
    }
    for (size_t i = 0; i < size_t(queue.Count()); ++i)
    {
        ResolveNewlyQueued(queue, resolved);
        if (IRebuildableElement* element = resolved[i].element)
            (element->*passDone)();
        forgetIfAnotherHalfRan();
    }
    queue.Clear();
}

void CanvasUpdateRegistry::PerformUpdate()
{
    CleanInvalidItems();

    m_RunningLayout = true;
    m_LayoutQueue->Sort(s_SortLayoutList.Get());
    RunHalf(*m_LayoutQueue, RebuildStage::BeforeLayout, RebuildStage::AfterLayout, &IRebuildableElement::LayoutPassDone);
    m_RunningLayout = false;

    RectClipperRegistry::CullAll();

    m_RunningGraphics = true;
    RunHalf(*m_GraphicQueue, RebuildStage::BeforeRender, RebuildStage::LateBeforeRender,
            &IRebuildableElement::GraphicPassDone);
    m_RunningGraphics = false;
}

RectClipperRegistry::RectClipperRegistry() : m_Clippers(sr::New<IndexedSet<sr::Object>>()) {}

RectClipperRegistry& RectClipperRegistry::instance()
{
    if (!s_Instance)
        s_Instance = sr::New<RectClipperRegistry>();
    return *s_Instance;
}

void RectClipperRegistry::Register(IRectClipper* clipper)
{
    if (clipper)
        instance().m_Clippers->AddIfAbsent(sr::Ref<sr::Object>(dynamic_cast<sr::Object*>(clipper)));
}

void RectClipperRegistry::Unregister(IRectClipper* clipper)
{
    if (clipper)
        instance().m_Clippers->Remove(sr::Ref<sr::Object>(dynamic_cast<sr::Object*>(clipper)));
}

void RectClipperRegistry::CullAll()
{
    IndexedSet<sr::Object>& clippers = *instance().m_Clippers;
    for (int32_t i = 0; i < clippers.Count(); ++i)
        if (IRectClipper* clipper = dynamic_cast<IRectClipper*>(clippers.get_Item(i).Get()))
            clipper->ApplyClipping();
}

} // namespace KolviEngine::UI
