#pragma once
// The UI's event dispatch over a handler interface T (a script interface the handling components
// implement): which components of an object receive T, running a handler function on each of them,
// on the first object up a parent chain that handles T, and finding that object. Each transform
// keeps a copy of its object's components, taken again when the object's component set version
// changes (or one of them is no longer live), so a warm dispatch asks the engine only for the
// version, the active flags and the parents. Handler lists come from the list pool, so a dispatch
// allocates nothing once the pools and copies are warm. Main thread.
#include <string>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Pools.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine::EventSystems {

class ExecuteEvents
{
public:
    using ComponentList = sr::List<sr::Ref<Component>>;
    using TransformList = sr::List<sr::Ref<Transform>>;
    // A plain function, so one handler function is one value callers can compare and pass on.
    template <class T>
    using EventFunction = void (*)(T& handler, sr::Object* eventData);

    // Clears `chain`, then the root's transform and each parent up to the top; nothing for none.
    static void GetEventChain(GameObject* root, TransformList& chain);

    template <class T>
    static bool ShouldSendToComponent(Component* component)
    {
        if (!component || !sr::IsSubclassOf(component->GetClass(), &T::Class()))
            return false;
        if (sr::IsSubclassOf(component->GetClass(), &Behaviour::Class()))
            return static_cast<Behaviour*>(component)->get_isActiveAndEnabled();
        return true;
    }

    // Appends the components of `target` that should receive T; nothing for a null or inactive
    // object. A null list raises ArgumentException.
    template <class T>
    static void GetEventList(GameObject* target, ComponentList* results)
    {
        if (!results)
            ThrowNullResults();
        ComponentList* components = nullptr;
        if (const int32_t first = FindFirstHandler<T>(target, nullptr, components); first >= 0)
            AddHandlersFrom<T>(*components, first, *results);
    }

    template <class T>
    static bool CanHandle(GameObject* target)
    {
        const sr::Ref<ComponentList> handlers = UI::ListPool<sr::Ref<Component>>::Get();
        GetEventList<T>(target, handlers.Get());
        const bool found = handlers->Count() > 0;
        UI::ListPool<sr::Ref<Component>>::Release(handlers);
        return found;
    }

    // Runs `function` on every handler of `target`; a handler that raises, or a component the
    // registry calls a T that is none in code, is logged and the others still run. True when the
    // object had at least one handler (found, whether or not its call succeeded).
    template <class T>
    static bool Execute(GameObject* target, sr::Object* eventData, EventFunction<T> function)
    {
        return ExecuteOn<T>(target, nullptr, eventData, function);
    }

    // Execute on the root and then each parent; the first object that had a handler, or null.
    // The walk goes up one parent at a time: an object without handlers runs nobody's code, so
    // each parent is the one a chain taken first would hold, and a walk a handler starts shares
    // nothing with this one.
    template <class T>
    static sr::Ref<GameObject> ExecuteHierarchy(GameObject* root, sr::Object* eventData, EventFunction<T> function)
    {
        if (!Object::IsTruthy(root))
            return nullptr;
        for (sr::Ref<Transform> transform = root->get_transform(); Object::IsTruthy(transform.Get());
             transform = transform->get_parent())
        {
            sr::Ref<GameObject> handler(GameObjectOf(*transform));
            if (ExecuteOn<T>(handler.Get(), transform.Get(), eventData, function))
                return handler;
        }
        return nullptr;
    }

    // The root or the nearest parent that can handle T, or null.
    template <class T>
    static sr::Ref<GameObject> GetEventHandler(GameObject* root)
    {
        if (!root)
            return nullptr;
        for (sr::Ref<Transform> transform = root->get_transform(); Object::IsTruthy(transform.Get());
             transform = transform->get_parent())
        {
            sr::Ref<GameObject> candidate = transform->get_gameObject();
            if (CanHandle<T>(candidate.Get()))
                return candidate;
        }
        return nullptr;
    }

    // The event data as a T; data of another type raises ArgumentException naming both types,
    // null data NullReferenceException.
    template <class T>
    static sr::Ref<T> ValidateEventData(sr::Object* eventData)
    {
        if (!eventData)
            sr::ThrowNullReference();
        if (!sr::IsSubclassOf(eventData->GetClass(), &T::Class()))
            ThrowInvalidEventData(*eventData, T::Class());
        return sr::Ref<T>(static_cast<T*>(eventData));
    }

private:
    // The copy of `target`'s components and the index of the first that should receive T; -1 for
    // none, or for a null or inactive object. `transform` is the target's when the caller has it.
    template <class T>
    static int32_t FindFirstHandler(GameObject* target, Transform* transform, ComponentList*& components)
    {
        if (!Object::IsTruthy(target) || !target->get_activeInHierarchy())
            return -1;
        components = &ComponentsOf(*target, transform);
        for (int32_t i = 0; i < components->Count(); ++i)
            if (ShouldSendToComponent<T>((*components)[i].Get()))
                return i;
        return -1;
    }

    // Appends the handler at `first` and every later component that should receive T.
    template <class T>
    static void AddHandlersFrom(ComponentList& components, int32_t first, ComponentList& results)
    {
        results.Add(components[first]);
        for (int32_t i = first + 1; i < components.Count(); ++i)
            if (ShouldSendToComponent<T>(components[i].Get()))
                results.Add(components[i]);
    }

    // Execute with the target's transform when the caller has it (the walk up does), else null.
    // The handlers are taken into a pooled list first (only once there is one: most objects a walk
    // passes have none), so a handler that changes the object's components changes nothing here.
    template <class T>
    static bool ExecuteOn(GameObject* target, Transform* transform, sr::Object* eventData, EventFunction<T> function)
    {
        ComponentList* components = nullptr;
        const int32_t first = FindFirstHandler<T>(target, transform, components);
        if (first < 0)
            return false;
        const sr::Ref<ComponentList> handlers = UI::ListPool<sr::Ref<Component>>::Get();
        AddHandlersFrom<T>(*components, first, *handlers);
        for (int32_t i = 0; i < handlers->Count(); ++i)
        {
            Component* entry = (*handlers)[i].Get();
            T* handler = dynamic_cast<T*>(entry);
            if (!handler)
            {
                LogFailedCast(*entry, T::Class());
                continue;
            }
            try
            {
                function(*handler, eventData);
            }
            catch (const sr::ManagedException& failure)
            {
                Debug::LogException(failure.Object().Get());
            }
        }
        UI::ListPool<sr::Ref<Component>>::Release(handlers);
        return true;
    }

    static void LogFailedCast(const Component& entry, const sr::ClassInfo& handlerType);
    [[noreturn]] static void ThrowNullResults();
    [[noreturn]] static void ThrowInvalidEventData(const sr::Object& eventData, const sr::ClassInfo& expected);
    // Every component of the object, inactive ones included, as the transform's copy: taken again
    // when the component set version differs from the copy's (or is unknown) or a copied
    // component is no longer live (its script object was replaced). Read before any handler runs.
    static ComponentList& ComponentsOf(GameObject& target, Transform* transform);
    // The transform's object, kept on the transform (it never changes; a script object that is
    // no longer live is asked for again).
    static GameObject* GameObjectOf(Transform& transform);
};

} // namespace KolviEngine::EventSystems
