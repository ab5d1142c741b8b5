/*
 * Fills the argument list of an invocation record and carries out the parts of a call that the
 * header does not do inline. Numbers, booleans and raw pointers are stored in the list and passed
 * by address, while strings, objects, arrays and structs are passed as the pointer itself. A
 * raised exception passes through HandleException, which keeps it in the record, logs it if wanted
 * and turns the result into null.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

void* ScriptingArgumentList::AddValue(Type type)
{
    types[count] = type;
    // Clears all eight bytes, since the caller writes only its own width: a bool fills one byte
    // and the other seven stay zero.
    values[count] = 0;
    // The pointer leads into this same list, so a copied list would still point at the values of
    // the one it was copied from.
    arguments[count] = &values[count];
    return &values[count++];
}

void ScriptingArgumentList::AddReference(Type type, void* reference)
{
    types[count] = type;
    arguments[count++] = reference;
}

void ScriptingArgumentList::AddBoolean(bool value) { *static_cast<bool*>(AddValue(kBoolean)) = value; }
void ScriptingArgumentList::AddInt(int32_t value) { *static_cast<int32_t*>(AddValue(kInt)) = value; }
void ScriptingArgumentList::AddFloat(float value) { *static_cast<float*>(AddValue(kFloat)) = value; }
void ScriptingArgumentList::AddEnum(int32_t value) { *static_cast<int32_t*>(AddValue(kEnum)) = value; }
void ScriptingArgumentList::AddInt64(int64_t value) { *static_cast<int64_t*>(AddValue(kInt64)) = value; }
void ScriptingArgumentList::AddPointer(void* pointer) { *static_cast<void**>(AddValue(kPointer)) = pointer; }
void ScriptingArgumentList::AddString(const char* text)
{
    AddReference(kString, sr::Autorelease(sr::String::FromUtf8(text)));
}
void ScriptingArgumentList::AddString(const std::string& text) { AddString(text.c_str()); }
void ScriptingArgumentList::AddObject(sr::Object* object) { AddReference(kObject, object); }
// The struct is not copied, so the caller's data must stay in place until the call has returned.
void ScriptingArgumentList::AddStruct(void* data) { AddReference(kStruct, data); }
void ScriptingArgumentList::AddArray(sr::Object* array) { AddReference(kArray, array); }

sr::Object* ScriptingInvocationNoArgs::InvokeBoxedValue(void* value, size_t size)
{
    sr::Object* raised = nullptr;
    sr::Object* result = Invoke(&raised);
    if (raised || !result)
        return nullptr;
    std::memcpy(value, sr::UnboxValue(result), size);
    return result;
}

sr::Object* ScriptingInvocationNoArgs::ValueTypeTarget(sr::Object* boxed)
{
    return static_cast<sr::Object*>(sr::UnboxValue(boxed));
}

// A later call that succeeds does not reset `exception`; it keeps the last one raised through this
// record.
sr::Object* ScriptingInvocationNoArgs::HandleException(sr::Object* raised)
{
    exception = raised;
    if (logException)
        LogException(exception, contextInstanceID);
    return nullptr;
}

void ScriptingInvocationNoArgs::LogException(sr::Object* raised, int32_t contextInstanceID)
{
    LogScriptingException(raised, contextInstanceID, nullptr);
}

sr::Object* ScriptingInvocationNoArgs::InvokeChecked()
{
    sr::Object* local = nullptr;
    return Check() ? Invoke(&local) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyFile, const char* ns, const char* className,
                                         const char* methodName)
    : ScriptingInvocation(FindScriptingClass(assemblyFile, ns, className), methodName)
{
}

sr::Object* ScriptingInvocation::Invoke(sr::Object** exceptionOut)
{
    return InvokeWith(arguments.arguments, exceptionOut);
}

bool ScriptingInvocation::Check()
{
    return arguments.count == method->ParameterCount();
}

// Only ever lowers the count: two arguments for one parameter become one, but one argument for two
// parameters stays and Check still fails.
void ScriptingInvocation::AdjustArgumentCount()
{
    if (method->ParameterCount() < arguments.count)
        arguments.count = method->ParameterCount();
}
