#include "ScriptAPI/EventSystems/ExecuteEvents.h"

namespace KolviEngine::EventSystems {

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

ExecuteEvents::ComponentList& ExecuteEvents::ComponentsOf(GameObject& target, Transform* transform)
{
    sr::Ref<Transform> held;
    if (!transform)
    {
        held = target.get_transform();
        transform = held.Get();
    }
    if (!transform->m_EventComponents)
        transform->m_EventComponents = sr::New<ComponentList>();
    auto& components = static_cast<ComponentList&>(*transform->m_EventComponents);
    const int64_t version = transform->GetComponentSetVersion();
    bool current = version != 0 && version == transform->m_EventComponentsVersion;
    for (int32_t i = 0; current && i < components.Count(); ++i)
        current = Object::IsTruthy(components[i].Get());
    if (!current)
    {
        transform->GetComponents(sr::TypeOf<Component>(), &components);
        transform->m_EventComponentsVersion = version;
    }
    return components;
}

GameObject* ExecuteEvents::GameObjectOf(Transform& transform)
{
    if (!Object::IsTruthy(transform.m_EventGameObject.Get()))
        transform.m_EventGameObject = transform.get_gameObject();
    return transform.m_EventGameObject.Get();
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
