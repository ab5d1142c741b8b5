/*
 * Finds a game object's components by script type and hands them back as script objects. A request
 * passes through a matcher, which settles once how the type is compared, and a collector, which
 * walks the object, its parents or its children and keeps the matches in order; only then are the
 * matches turned into twins and returned as one object, a filled list or a new array. The event
 * handler search walks separately, remembering the last class it tested. The look-up of a single
 * component on one object tries the engine's class IDs first and falls back to the general search.
 */
#include "Runtime/Scripting/Bindings/ComponentSearch.h"

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

// How a component is tested against the searched class, decided once per request.
class ComponentMatcher
{
public:
    // The class must not be null, as its flags are read at once; both searches raise for a null
    // type before they build a matcher.
    explicit ComponentMatcher(const sr::ClassInfo* searched) : m_Searched(searched)
    {
        m_IsInterface = searched->typeFlags & sr::kTypeInterface;
        // No engine class is an interface: those searches skip the look-up.
        const int32_t classID = m_IsInterface ? -1 : GetAssemblyManager().ClassToClassID(searched);
        // An ID left at -1 means a script class or an interface, which Matches tells apart by
        // m_IsInterface.
        if (IsRegisteredClassID(classID))
            m_EngineClassID = classID;
    }

    // An engine class is settled by class IDs alone. A script class needs the class of the
    // behaviour itself, and an interface is asked of the script class that stands for the
    // component.
    bool Matches(Kolvi::Component& component) const
    {
        const int32_t classID = component.GetClassID();
        if (m_EngineClassID >= 0)
            return IsDerivedFrom(classID, m_EngineClassID);
        const bool isBehaviour = IsDerivedFrom(classID, kClassID_UserBehaviour);
        // The class ID is compared before the cast, so only a component that really is a
        // UserBehaviour is read as one.
        if (!m_IsInterface)
            return classID == kClassID_UserBehaviour &&
                   sr::ClassHasParent(static_cast<UserBehaviour&>(component).GetScriptClass(), m_Searched);
        // Engine components can satisfy an interface too, through the script class mapped to their
        // class ID; where there is none, the component does not match.
        const sr::ClassInfo* scriptClass = isBehaviour ? static_cast<UserBehaviour&>(component).GetScriptClass()
                                                       : GetAssemblyManager().GetClassForClassID(classID);
        return scriptClass && sr::IsSubclassOf(scriptClass, m_Searched);
    }

private:
    const sr::ClassInfo* m_Searched;
    int32_t m_EngineClassID = -1;
    bool m_IsInterface = false;
};

// Whether a game object's component receives the events of a handler type: a match of the type
// that, as a behaviour, is active and enabled. The class's part of the answer is kept for the
// last engine class met, read from the object's component list, so most components up a chain
// (transforms, of one class) are passed over without being looked at; the class of a script
// behaviour is its own, so such a component is asked each time.
class EventHandlerTest
{
public:
    explicit EventHandlerTest(const sr::ClassInfo* searched) : m_Matcher(searched) {}

    // The component at the index when it receives the events, else null.
    Kolvi::Component* Accepted(const Kolvi::GameObject& gameObject, int32_t index)
    {
        const int32_t classID = gameObject.GetComponentClassIDAtIndex(index);
        // On a chain of five objects that hold just a transform, the first one fills these fields
        // and the other four reuse them. Classes that alternate are tested again at each change.
        if (classID != m_ClassID)
        {
            m_ClassID = classID;
            m_ClassPerObject = IsDerivedFrom(classID, kClassID_UserBehaviour);
            m_IsBehaviour = IsDerivedFrom(classID, kClassID_Behaviour);
            // For a script behaviour this stays false without a test, because two components with
            // the same class ID can have different script classes.
            m_ClassMatches = !m_ClassPerObject && m_Matcher.Matches(gameObject.GetComponentAtIndex(index));
        }
        if (!m_ClassPerObject && !m_ClassMatches)
            return nullptr;
        Kolvi::Component& component = gameObject.GetComponentAtIndex(index);
        if (m_ClassPerObject && !m_Matcher.Matches(component))
            return nullptr;
        // The flag guards the cast. A component that is not a behaviour has no such state to ask
        // for and is accepted on its type alone.
        if (m_IsBehaviour && !static_cast<Behaviour&>(component).IsAddedToManager())
            return nullptr;
        return &component;
    }

private:
    ComponentMatcher m_Matcher;
    int32_t m_ClassID = -1;
    bool m_ClassPerObject = false;
    bool m_IsBehaviour = false;
    bool m_ClassMatches = false;
};

// Null at a root, or where a transform is missing, which is what ends the upward loops.
Kolvi::GameObject* ParentObject(Kolvi::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    return parent ? parent->GetGameObjectPtr() : nullptr;
}

constexpr size_t kFewComponents = 16;

// Gathers matches in the order they are met. It holds the matcher by reference, so the matcher
// must outlive it, and m_Found starts on a buffer inside the collector itself.
class ComponentCollector
{
public:
    ComponentCollector(const ComponentMatcher& matcher, bool single) : m_Matcher(matcher), m_Single(single)
    {
        // Starts empty with room for 16; a seventeenth match moves the array to temporary memory.
        m_Found.assign_external(m_FewFound, 0, kFewComponents);
    }

    // False once a single search has its match.
    bool Search(Kolvi::GameObject& gameObject, bool activeOnly)
    {
        // A skipped object still answers true, so an upward search goes on past it to the parents.
        if (activeOnly && !gameObject.IsActive())
            return true;
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Kolvi::Component& component = gameObject.GetComponentAtIndex(i);
            if (!m_Matcher.Matches(component))
                continue;
            m_Found.push_back(&component);
            if (m_Single)
                return false;
        }
        return true;
    }

    // Each game object before its children; a child whose own flag is clear only with inactive ones.
    bool SearchDown(Kolvi::GameObject& gameObject, bool includeInactive)
    {
        // The starting object is searched even when inactive; only children are filtered, and by
        // their own flag. Under an inactive start, a child whose own flag is set is therefore
        // still found.
        if (!Search(gameObject, false))
            return false;
        Transform* transform = gameObject.QueryTransform();
        if (!transform)
            return true;
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        {
            Kolvi::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            // Passing over a child passes over its whole subtree. A false from below is a single
            // search that has its match, and it is handed up through every level.
            if (child && (child->IsSelfActive() || includeInactive) && !SearchDown(*child, includeInactive))
                return false;
        }
        return true;
    }

    // Unlike SearchDown, this tests activity in the hierarchy, and it tests the starting object as
    // well.
    void SearchUp(Kolvi::GameObject& gameObject, bool includeInactive)
    {
        for (Kolvi::GameObject* current = &gameObject; current; current = ParentObject(*current))
            if (!Search(*current, !includeInactive))
                return;
    }

    const dynamic_array<Kolvi::Component*>& Found() const { return m_Found; }

private:
    const ComponentMatcher& m_Matcher;
    bool m_Single;
    // An object rarely has more components than this: a search of one allocates nothing.
    Kolvi::Component* m_FewFound[kFewComponents];
    dynamic_array<Kolvi::Component*> m_Found{kMemTempAlloc};
};

// The list must not be null. A list class without generic arguments is filled as a list of plain
// objects.
const sr::ClassInfo& ListElementClass(sr::Object* list)
{
    const sr::ClassInfo* listClass = list->GetClass();
    return listClass->genericArgs.empty() ? sr::Object::Class() : *listClass->genericArgs.front();
}

} // namespace

sr::Object* GetComponentsByType(const ComponentSearchRequest& request)
{
    const sr::ClassInfo* searched = sr::ClassFromTypeObject(request.systemType);
    if (!searched)
        RaiseArgumentException("%s", "Type cannot be null.");
    const ComponentMatcher matcher(searched);
    ComponentCollector collector(matcher, request.singleResult);
    Kolvi::GameObject& start = *request.gameObject;
    // Without recursion the object is searched whether active or not, and includeInactive plays no
    // part.
    if (!request.recursive)
        collector.Search(start, false);
    else if (request.searchUpwards)
        collector.SearchUp(start, request.includeInactive);
    else
        collector.SearchDown(start, request.includeInactive);

    // A single search is answered before the list is considered, so a list given along with it is
    // left untouched.
    if (request.singleResult)
        return collector.Found().empty() ? nullptr : ToScriptObject(collector.Found().front());
    sr::Object* fewTwins[kFewComponents];
    dynamic_array<sr::Object*> twins(kMemTempAlloc);
    twins.assign_external(fewTwins, 0, kFewComponents);
    for (Kolvi::Component* component : collector.Found())
        twins.push_back(ToScriptObject(component));
    // The list is filled even when nothing matched, so results of an earlier search do not stay in
    // it.
    if (request.resultList)
    {
        FillScriptList(request.resultList, twins, ListElementClass(request.resultList), ScriptListTail::kCleared);
        return nullptr;
    }
    // No match gives an empty array here, not null.
    const sr::ClassInfo& elementClass =
        request.useSearchTypeAsArrayType ? *searched : KolviEngine::Component::Class();
    return sr::Autorelease(CreateScriptingArrayFromObjects(twins, elementClass));
}

sr::Object* FindEventHandlers(Kolvi::GameObject& start, sr::Object* systemType, bool searchParents,
                              sr::Object* resultList)
{
    const sr::ClassInfo* searched = sr::ClassFromTypeObject(systemType);
    if (!searched)
        RaiseArgumentException("%s", "Type cannot be null.");
    EventHandlerTest test(searched);
    sr::Object* fewTwins[kFewComponents];
    dynamic_array<sr::Object*> twins(kMemTempAlloc);
    twins.assign_external(fewTwins, 0, kFewComponents);
    Kolvi::GameObject* owner = nullptr;
    // The walk stops after the first object with a handler, but that object is read to its end.
    // With none on the start, two on its parent and one above that, the list gets the parent's
    // two.
    for (Kolvi::GameObject* current = &start; current && !owner;
         current = searchParents ? ParentObject(*current) : nullptr)
    {
        if (current->IsActive())
            for (int32_t i = 0; i < current->GetComponentCount(); ++i)
                if (Kolvi::Component* handler = test.Accepted(*current, i))
                {
                    twins.push_back(ToScriptObject(handler));
                    owner = current;
                }
    }
    if (resultList)
        FillScriptList(resultList, twins, ListElementClass(resultList), ScriptListTail::kCleared);
    return owner ? ToScriptObject(owner) : nullptr;
}

// Engine classes take the quick path through the object's own query. Script classes, interfaces
// and a null type go on to GetComponentsByType, which raises for the null.
sr::Object* GetComponentByType(Kolvi::GameObject& gameObject, sr::Object* systemType)
{
    const sr::ClassInfo* searched = sr::ClassFromTypeObject(systemType);
    const int32_t classID = searched ? GetAssemblyManager().ClassToClassID(searched) : -1;
    if (IsRegisteredClassID(classID))
    {
        Kolvi::Component* component = gameObject.QueryComponentDerivedFrom(classID);
        return component ? ToScriptObject(component) : nullptr;
    }
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.systemType = systemType;
    request.singleResult = true;
    request.includeInactive = true;
    request.useSearchTypeAsArrayType = true;
    return GetComponentsByType(request);
}
