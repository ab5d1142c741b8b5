#pragma once
// Script objects that are no engine objects but hold one engine block in their first field: the
// asynchronous operations (and the bundle requests below them) and the downloads. The checked
// accessors raise NullReferenceException for a null script object or an empty field.
#include <cstdint>

#include "Runtime/Files/Downloads/WebConnection.h"
#include "ScriptAPI/ScriptTypes.h"

class AsyncOperation;
class WWW;

// The message "GetRef".
::AsyncOperation& RequireAsyncOperation(KolviEngine::AsyncOperation* handle);
// The message "WWW class has already been disposed.".
::WWW& RequireDownload(KolviEngine::WWW* handle);

// A download's header fields from script code: names and values alternate; an odd last element
// names nothing. A name given twice keeps its last value.
WebHeaders HeadersOfPairs(sr::Array<sr::Ref<sr::String>>* pairs);

// A new script object of the handle class holding the operation, which takes over the reference
// the caller holds (autoreleased; null for a null operation).
template <class Handle = KolviEngine::AsyncOperation>
Handle* WrapAsyncOperation(::AsyncOperation* operation)
{
    if (!operation)
        return nullptr;
    sr::Ref<Handle> handle = sr::New<Handle>();
    handle->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(operation));
    return sr::Autorelease(std::move(handle));
}

template <class Block, class Handle>
Block* BlockOfHandle(Handle* handle)
{
    return handle ? reinterpret_cast<Block*>(intptr_t(handle->m_Ptr)) : nullptr;
}

// The engine class a script class stands for: its own identifier, else its nearest base's that
// has one (a script behaviour class gives the behaviour's). -1 for a null class or none.
int32_t EngineClassIDOfScriptClass(const sr::ClassInfo* scriptClass);
// The same for the class of a script type object.
int32_t EngineClassIDOfScriptType(sr::Type* type);
