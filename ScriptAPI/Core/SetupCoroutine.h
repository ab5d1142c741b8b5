#pragma once
// SetupCoroutine: what the engine calls by name to step a coroutine's enumerator and to call a
// behaviour's method by name with an argument the engine could not convert itself.
//
// What the engine calls by name to step an enumerator (InvokeMoveNext, the bool result written to
// the address given; address 0 raises ArgumentException) and to call a behaviour's method by name
// with an argument it could not convert (InvokeMember: any visibility, the class and its bases; the
// value passes as its class or a base, an interface, or a wider number as reflection's binder
// widens; nothing fitting raises MissingMethodException, a null behaviour NullReferenceException).
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace KolviEngine {

class SetupCoroutine : public sr::Object
{
    KV_CLASS(SetupCoroutine, sr::Object)
public:
    // Advances the enumerator once and writes its bool result to the address (ArgumentException
    // for address 0).
    static void InvokeMoveNext(sr::Object* enumerator, sr::IntPtr returnValueAddress);
    // Calls the behaviour's method of that name (any visibility, its class or a base) with no
    // argument for a null value, else with the value, converted as reflection's binder does: the
    // value's own class or a base, an interface it implements, or a wider number.
    // MissingMethodException when no method takes it; the method's exception passes on.
    static sr::Object* InvokeMember(sr::Object* behaviour, sr::String* name, sr::Object* value);
};

} // namespace KolviEngine
