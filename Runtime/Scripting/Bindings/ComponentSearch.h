#pragma once
// Components of a game object by script type: one or all, on the object alone, up its parents or
// down its children, as a new script array or written into a script list. The type may be an
// engine component class, a script behaviour class or an interface. Main thread only.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Object.h"

namespace Kolvi
{
class GameObject;
}

struct ComponentSearchRequest
{
    Kolvi::GameObject* gameObject = nullptr;
    // Must not be null.
    sr::Object* systemType = nullptr;
    // A script generic list: the results are written into it and nothing is returned.
    sr::Object* resultList = nullptr;
    // Also the parents (searchUpwards) or the children.
    bool recursive = false;
    bool singleResult = false;
    // In a recursive search, inactive objects too.
    bool includeInactive = false;
    bool searchUpwards = false;
    // The element class of a returned array: the searched class, else KolviEngine.Component.
    bool useSearchTypeAsArrayType = false;
};

// The first match's twin, a new array of every match (autoreleased), or null (with a list, or
// no match of a single search). A null type raises ArgumentException "Type cannot be null.".
sr::Object* GetComponentsByType(const ComponentSearchRequest& request);
// The first component of the type on the game object alone, inactive or not, or null.
sr::Object* GetComponentByType(Kolvi::GameObject& gameObject, sr::Object* systemType);

// The event handlers of the type (usually an interface) on the game object, or, searching the
// parents, on the first of it and its parents that has any: the components of the type, a
// behaviour only while active and enabled, of an object active in the hierarchy, in component
// order. They are written into the script list, when one is given (cleared first; empty when none
// was found). The twin of the object they are on, or null. A null type raises ArgumentException.
sr::Object* FindEventHandlers(Kolvi::GameObject& start, sr::Object* systemType, bool searchParents,
                              sr::Object* resultList);
