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

void ExecuteEvents::FillComponents(GameObject& target, ComponentList& components)
{
    target.get_transform()->GetComponents(sr::TypeOf<Component>(), &components);
}

ExecuteEvents::TransformList& ExecuteEvents::SharedChain()
{
    static sr::StaticRef<TransformList> chain;
    if (!chain)
    {
        chain = sr::New<TransformList>();
        UI::ReserveCapacity(*chain, 30);
    }
    return *chain;
}

ExecuteEvents::ChainLease::ChainLease()
    : pooled(s_WalkDepth > 0 ? UI::ListPool<sr::Ref<Transform>>::Get() : nullptr),
      list(pooled ? *pooled : SharedChain())
{
    ++s_WalkDepth;
}

ExecuteEvents::ChainLease::~ChainLease()
{
    --s_WalkDepth;
    if (pooled)
        UI::ListPool<sr::Ref<Transform>>::Release(pooled);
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
