#include "ScriptAPI/EventSystems/ExecuteEvents.h"

namespace KolviEngine::EventSystems {

sr::StaticRef<ExecuteEvents::ComponentList> ExecuteEvents::s_SharedHandlers;
bool ExecuteEvents::s_SharedHandlersInUse = false;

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
    s_SharedHandlersInUse = true;
}

ExecuteEvents::HandlerList::~HandlerList()
{
    if (!m_Shared)
    {
        UI::ListPool<sr::Ref<Component>>::Release(m_List);
        return;
    }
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
