#pragma once
// The engine object behind a script twin, as the bindings take it: a null twin or one whose
// engine object is gone raises NullReferenceException with an empty message.
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptAPI/ScriptTypes.h"

class Object;

template <class T>
T& RequireEngineObject(KolviEngine::Object* twin)
{
    void* engineObject = twin ? reinterpret_cast<void*>(intptr_t(twin->m_CachedPtr)) : nullptr;
    if (!engineObject)
        RaiseNullReferenceException("%s", "");
    return *static_cast<T*>(static_cast<Object*>(engineObject));
}

// Empty for null.
inline std::string ToEngineString(sr::String* text)
{
    return text ? text->ToUtf8() : std::string();
}
