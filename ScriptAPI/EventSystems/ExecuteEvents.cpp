/*
 * Looks up which components receive a handler interface through a small direct-mapped cache, and
 * lends out the list a dispatch walks. The header's templates take an answer from KnownHandlersOf,
 * copy its handlers into a HandlerList and run them from there, because a handler's own lookup may
 * overwrite the cache entry. The cache, the shared list and its in-use flag are statics common to
 * the handler types.
 */
#include "ScriptAPI/EventSystems/ExecuteEvents.h"

namespace KolviEngine::EventSystems {

ExecuteEvents::KnownHandlers ExecuteEvents::s_KnownHandlers[kKnownHandlerSlots];
sr::StaticRef<ExecuteEvents::ComponentList> ExecuteEvents::s_SharedHandlers;
bool ExecuteEvents::s_SharedHandlersInUse = false;

const ExecuteEvents::KnownHandlers& ExecuteEvents::KnownHandlersOf(GameObject& target, const sr::ClassInfo& type,
                                                                   bool searchParents)
{
    // Read before the engine is asked: if the state moved during the search, the entry carries the
    // older version and the next lookup asks again.
    const int64_t version = GameObject::GetHierarchyStateVersion();
    // The two searches of one object and type differ in the key's lowest bit. Keys 0 and 1 give
    // slots 0 and 9, and such a pair is always 9 or 10 slots apart modulo 16, so they never evict
    // each other.
    const size_t key = (reinterpret_cast<uintptr_t>(&target) >> 4) ^ (reinterpret_cast<uintptr_t>(&type) >> 3) ^
                       size_t(searchParents);
    KnownHandlers& known = s_KnownHandlers[(key * 0x9E3779B97F4A7C15ull) >> 60];
    static_assert(kKnownHandlerSlots == 16, "the slot is the hash's top four bits");
    if (known.version == version && known.target.Get() == &target && known.type == &type &&
        known.searchParents == searchParents)
        return known;
    // Not kept while the engine answers: a raise leaves no half-written entry taken for whole.
    known.version = 0;
    if (!known.handlers)
        known.handlers = sr::New<ComponentList>();
    known.owner = target.FindEventHandlers(static_cast<sr::RuntimeType*>(sr::GetTypeObject(type)), searchParents,
                                          known.handlers.Get());
    known.target = sr::Ref<GameObject>(&target);
    known.type = &type;
    known.searchParents = searchParents;
    known.version = version;
    return known;
}

// m_Shared remembers which list this instance took, because the static flag may have changed by
// the time the destructor runs.
ExecuteEvents::HandlerList::HandlerList() : m_Shared(!s_SharedHandlersInUse)
{
    if (!m_Shared)
    {
        m_List = UI::ListPool<sr::Ref<Component>>::Get();
        return;
    }
    if (!s_SharedHandlers)
        s_SharedHandlers = sr::New<ComponentList>();
    m_List = s_SharedHandlers.Get();
    // Set last, so a raise while the list is created leaves the flag false; the destructor does
    // not run for a constructor that raised.
    s_SharedHandlersInUse = true;
}

ExecuteEvents::HandlerList::~HandlerList()
{
    if (!m_Shared)
    {
        UI::ListPool<sr::Ref<Component>>::Release(m_List);
        return;
    }
    // The next outermost dispatch appends without clearing, so leftovers would run again on its
    // behalf.
    m_List->Clear();
    s_SharedHandlersInUse = false;
}

void ExecuteEvents::GetEventChain(GameObject* root, TransformList& chain)
{
    chain.Clear();
    if (!Object::IsTruthy(root))
        return;
    for (sr::Ref<Transform> transform = root->get_transform(); Object::IsTruthy(transform.Get());
         transform = transform->get_parent())
        chain.Add(transform);
}

void ExecuteEvents::ThrowNullResults()
{
    sr::Throw<sr::ArgumentException>("The results list is null. (Parameter: results)");
}

void ExecuteEvents::ThrowInvalidEventData(const sr::Object& eventData, const sr::ClassInfo& expected)
{
    sr::Throw<sr::ArgumentException>("Event data of type " + sr::GetFullName(*eventData.GetClass()) +
                                     " was passed to an event that expects " + sr::GetFullName(expected) + ".");
}

// Logs instead of raising, so the dispatch goes on to its next handler. The cast failure becomes
// the inner exception, and the component goes along with the log call.
void ExecuteEvents::LogFailedCast(const Component& entry, const sr::ClassInfo& handlerType)
{
    const sr::Ref<sr::Exception> cast = sr::NewException(
        sr::InvalidCastException::Class(),
        "Unable to cast object of type '" + sr::GetFullName(*entry.GetClass()) + "' to type '" +
            sr::GetFullName(handlerType) + "'.");
    const sr::Ref<sr::Exception> wrapped =
        sr::NewException(sr::Exception::Class(), "Type " + sr::GetFullName(handlerType) +
                                                     " expected a handler, but the component is a " +
                                                     sr::GetFullName(*entry.GetClass()) + ".");
    wrapped->m_InnerException = cast;
    Debug::LogException(wrapped.Get(), const_cast<Component*>(&entry));
}

} // namespace KolviEngine::EventSystems
