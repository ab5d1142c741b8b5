#pragma once
// The UI's event dispatch over a handler interface T (a script interface the handling components
// implement): which components of an object receive T, running a handler function on each of them,
// on the first object up a parent chain that handles T, and finding that object. Handler and
// component lists come from list pools and the parent chain goes into one reused list (a walk
// started inside another takes its chain from the pool), so a dispatch allocates nothing once the
// pools are warm. Main thread.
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
        if (!Object::IsTruthy(target) || !target->get_activeInHierarchy())
            return;
        const sr::Ref<ComponentList> components = UI::ListPool<sr::Ref<Component>>::Get();
        FillComponents(*target, *components);
        for (int32_t i = 0; i < components->Count(); ++i)
            if (ShouldSendToComponent<T>((*components)[i].Get()))
                results->Add((*components)[i]);
        UI::ListPool<sr::Ref<Component>>::Release(components);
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
        const sr::Ref<ComponentList> handlers = UI::ListPool<sr::Ref<Component>>::Get();
        GetEventList<T>(target, handlers.Get());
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
        const int32_t count = handlers->Count();
        UI::ListPool<sr::Ref<Component>>::Release(handlers);
        return count > 0;
    }

    // Execute on the root and then each parent; the first object that had a handler, or null.
    template <class T>
    static sr::Ref<GameObject> ExecuteHierarchy(GameObject* root, sr::Object* eventData, EventFunction<T> function)
    {
        const ChainLease chain;
        GetEventChain(root, chain.list);
        for (int32_t i = 0; i < chain.list.Count(); ++i)
        {
            sr::Ref<GameObject> handler = chain.list[i]->get_gameObject();
            if (Execute<T>(handler.Get(), eventData, function))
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
    // The shared chain for the outermost walk; a walk started by a handler of another takes a
    // list from the pool, so the outer walk's chain stays intact.
    struct ChainLease
    {
        ChainLease();
        ~ChainLease();
        ChainLease(const ChainLease&) = delete;
        ChainLease& operator=(const ChainLease&) = delete;
        sr::Ref<TransformList> pooled;
        TransformList& list;
    };

    static void LogFailedCast(const Component& entry, const sr::ClassInfo& handlerType);
    [[noreturn]] static void ThrowNullResults();
    [[noreturn]] static void ThrowInvalidEventData(const sr::Object& eventData, const sr::ClassInfo& expected);
    // Every component of the object, inactive ones included.
    static void FillComponents(GameObject& target, ComponentList& components);
    static TransformList& SharedChain();
    static inline int32_t s_WalkDepth = 0;
};

} // namespace KolviEngine::EventSystems
