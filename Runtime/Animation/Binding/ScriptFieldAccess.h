#pragma once
// What binding curves to a script's own fields needs of the scripting module: the behaviour of a
// script, its script object and class, the fields of its class that hold engine objects, and
// reads and writes of such a field. The scripting module installs it at the script behaviour's
// class start-up; without it no script field binds. Main thread only.
#include <cstdint>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

namespace Kolvi
{
class Component;
class GameObject;
} // namespace Kolvi

// A script behaviour's script object and the class whose field table serves it.
struct ScriptFieldOwner
{
    ScriptingObjectPtr object = nullptr;
    const void* scriptClass = nullptr;
};

// A field of a script class that holds an engine object: its byte offset in the script object
// and the engine class of its type.
struct ScriptEngineObjectField
{
    int32_t offset = -1;
    int32_t classID = -1;
};

class IScriptFieldAccess
{
public:
    virtual ~IScriptFieldAccess() = default;
    // The first script behaviour of the game object whose script object is of the class of the
    // script asset the reference names, or of a class derived from it; null when the reference
    // names no script asset or no behaviour is of that class.
    virtual Kolvi::Component* FindBehaviourWithScript(Kolvi::GameObject& gameObject, PPtr<Object> script) = 0;
    // Nulls when the behaviour has no script object.
    virtual ScriptFieldOwner GetScriptFieldOwner(Kolvi::Component& behaviour) = 0;
    // The owner's field of that name when its type is a class of an engine object (not a script
    // behaviour) and it has an offset; false for any other field.
    virtual bool FindEngineObjectField(const ScriptFieldOwner& owner, const char* name,
                                       ScriptEngineObjectField& field) = 0;
    // The instance identifier of the engine object whose script object the field of the
    // behaviour's script object holds, 0 for null; a field no longer in the behaviour's script
    // object is not read (0).
    virtual int32_t ReadEngineObjectField(Kolvi::Component& behaviour, const void* field) = 0;
    // Stores the script object of the engine object of that identifier into the field of the
    // behaviour's script object; null when the identifier names no object of the field's type.
    // True when the stored reference changed; a field no longer in the behaviour's script object
    // is left alone (false).
    virtual bool WriteEngineObjectField(Kolvi::Component& behaviour, void* field, int32_t instanceID) = 0;
};

// Installing another access, or none, drops the script field tables the previous one built.
void SetScriptFieldAccess(IScriptFieldAccess* access);
IScriptFieldAccess* GetScriptFieldAccess();
