#include "ScriptAPI/EventSystems/ExecuteEvents.h"

namespace KolviEngine::EventSystems {

void ExecuteEvents::BuildTransformChain(GameObject* root, TransformList& chain)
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

ExecuteEvents::TransformList& ExecuteEvents::ReusedChain()
{
    static sr::StaticRef<TransformList> chain;
    if (!chain)
        chain = sr::New<TransformList>();
    return *chain;
}

} // namespace KolviEngine::EventSystems
