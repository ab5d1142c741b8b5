#pragma once
// The UI's event dispatch over a handler interface T (a script interface the handling components
// implement): which components of an object receive T, running a handler function on each of them,
// on the first object up a parent chain that handles T, and finding that object. The engine answers
// which components of an object, or of the first object up the chain that has any, receive T in one
// call (`GameObject::FindEventHandlers`, the same test as `ShouldSendToComponent`), so a walk up a
// chain costs one engine call whatever its length. The answer is kept with the engine's hierarchy
// state version (`GameObject::GetHierarchyStateVersion`) and asked again only when that moved, so a
// repeated dispatch over an unchanged hierarchy makes no walk at all. The outermost dispatch copies
// the handlers into one shared list, a dispatch a handler starts meanwhile into a list from the list
// pool, so a dispatch allocates nothing once the pool is warm. Main thread.
//
// The UI's event dispatch over a handler interface T: GetEventList (the components that are a T
// and, when behaviours, active and enabled; nothing for an inactive object), Execute (a handler
// that raises, or a component the registry calls a T that is none in code, is logged and the rest
// still run; true when a handler was found), ExecuteHierarchy and GetEventHandler (the root, then
// each parent), CanHandle, GetEventChain and ValidateEventData. A handler function
// (EventFunction<T>) is a plain function value. Which components of an object, or of the first
// object up the parents that has any, receive T is one engine call (GameObject::FindEventHandlers,
// the test of ShouldSendToComponent on the engine's side), so a walk up a chain costs one call
// whatever its length; a level without handlers runs no code, so the first object with one is found
// before any handler runs. The answer is kept (16 entries by object, handler type and search, each
// holding its object so no other takes its address) with the engine's hierarchy state version
// (GameObject::GetHierarchyStateVersion) and asked again only when that moved, so repeated
// dispatches over an unchanged hierarchy make no walk; a kept entry holds its handlers' script
// objects until it is replaced. The handlers go into one shared list, or into a list from ListPool
// for a dispatch started while the shared one is in use, so an outer walk stays intact. A handler's
// cast keeps the interface's place for the last dynamic type cast (a cross cast searches the type
// hierarchy). The widget layer adds the seventeen handler interfaces and their functions
// (UI/Events/EventInterfaces.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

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
        if (!Object::IsTruthy(target))
            return;
        for (const sr::Ref<Component>& handler : *KnownHandlersOf(*target, T::Class(), false).handlers)
            results->Add(handler);
    }

    template <class T>
    static bool CanHandle(GameObject* target)
    {
        return Object::IsTruthy(target) && KnownHandlersOf(*target, T::Class(), false).owner;
    }

    // Runs `function` on every handler of `target`; a handler that raises, or a component the
    // registry calls a T that is none in code, is logged and the others still run. True when the
    // object had at least one handler (found, whether or not its call succeeded).
    template <class T>
    static bool Execute(GameObject* target, sr::Object* eventData, EventFunction<T> function)
    {
        return Object::IsTruthy(target) && ExecuteOnHandlers<T>(target, false, eventData, function);
    }

    // Execute on the root and then each parent; the first object that had a handler, or null.
    // Objects without handlers run nobody's code, so the first object with one is found before any
    // handler runs, and a walk a handler starts shares nothing with this one.
    template <class T>
    static sr::Ref<GameObject> ExecuteHierarchy(GameObject* root, sr::Object* eventData, EventFunction<T> function)
    {
        if (!Object::IsTruthy(root))
            return nullptr;
        return ExecuteOnHandlers<T>(root, true, eventData, function);
    }

    // The root or the nearest parent that can handle T, or null.
    template <class T>
    static sr::Ref<GameObject> GetEventHandler(GameObject* root)
    {
        if (!Object::IsTruthy(root))
            return nullptr;
        return KnownHandlersOf(*root, T::Class(), true).owner;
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
    // The engine's answer for one object, handler type and search, and the hierarchy state version
    // it holds for. The entry keeps the object, so no other object takes its address while kept.
    struct KnownHandlers
    {
        sr::StaticRef<GameObject> target;
        const sr::ClassInfo* type = nullptr;
        bool searchParents = false;
        int64_t version = 0;
        sr::StaticRef<GameObject> owner;
        sr::StaticRef<ComponentList> handlers;
    };
    // The kept answer for the object (truthy), asked of the engine again when the hierarchy state
    // version moved or another object, type or search holds the entry. Valid until the next call.
    static const KnownHandlers& KnownHandlersOf(GameObject& target, const sr::ClassInfo& type, bool searchParents);

    // The handler list of one dispatch: the shared list for the outermost one, a pooled list for a
    // dispatch a handler starts while the shared one is in use. Given back (cleared) at the end.
    class HandlerList
    {
    public:
        HandlerList();
        ~HandlerList();
        HandlerList(const HandlerList&) = delete;
        HandlerList& operator=(const HandlerList&) = delete;
        ComponentList& operator*() const { return *m_List; }

    private:
        sr::Ref<ComponentList> m_List;
        bool m_Shared;
    };

    // Runs `function` on the handlers of `target`, or of the first of it and its parents that has
    // any; the object they are on, or null. The handlers are taken into a list before any runs, so
    // a handler that changes the object's components changes nothing here.
    template <class T>
    static sr::Ref<GameObject> ExecuteOnHandlers(GameObject* target, bool searchParents, sr::Object* eventData,
                                                 EventFunction<T> function)
    {
        const HandlerList list;
        ComponentList& handlers = *list;
        const KnownHandlers& known = KnownHandlersOf(*target, T::Class(), searchParents);
        sr::Ref<GameObject> owner = known.owner;
        for (const sr::Ref<Component>& handler : *known.handlers)
            handlers.Add(handler);
        for (int32_t i = 0; i < handlers.Count(); ++i)
        {
            Component* entry = handlers[i].Get();
            T* handler = AsHandler<T>(*entry);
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
        return owner;
    }

    // The component as a T, or null when it is none in code. Where T lies in an object depends
    // only on its dynamic type, so the place of the last type cast is kept: a cross cast searches
    // the type hierarchy.
    template <class T>
    static T* AsHandler(Component& entry)
    {
        static const std::type_info* s_Type = nullptr;
        static std::ptrdiff_t s_Offset = kNotAHandler;
        if (const std::type_info* type = &typeid(entry); type != s_Type)
        {
            T* handler = dynamic_cast<T*>(&entry);
            s_Offset = handler ? reinterpret_cast<char*>(handler) - reinterpret_cast<char*>(&entry) : kNotAHandler;
            s_Type = type;
        }
        return s_Offset == kNotAHandler ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(&entry) + s_Offset);
    }
    static constexpr std::ptrdiff_t kNotAHandler = PTRDIFF_MIN;

    static void LogFailedCast(const Component& entry, const sr::ClassInfo& handlerType);
    [[noreturn]] static void ThrowNullResults();
    [[noreturn]] static void ThrowInvalidEventData(const sr::Object& eventData, const sr::ClassInfo& expected);

    static constexpr size_t kKnownHandlerSlots = 16;
    static KnownHandlers s_KnownHandlers[kKnownHandlerSlots];
    static sr::StaticRef<ComponentList> s_SharedHandlers;
    static bool s_SharedHandlersInUse;
};

} // namespace KolviEngine::EventSystems
