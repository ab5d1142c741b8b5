// The engine side of KolviEngine.AsyncOperation: the script object holds one reference of the
// engine's operation until it is finalised.
#include <utility>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

// The field is emptied first, so a later call raises instead of reaching a freed operation.
void ICALL_AsyncOperation_InternalDestroy(KolviEngine::AsyncOperation* self)
{
    ::AsyncOperation& operation = RequireAsyncOperation(self);
    self->m_Ptr = sr::IntPtr{};
    operation.Release();
}

bool ICALL_AsyncOperation_get_isDone(KolviEngine::AsyncOperation* self)
{
    return RequireAsyncOperation(self).IsDone();
}

float ICALL_AsyncOperation_get_progress(KolviEngine::AsyncOperation* self)
{
    return RequireAsyncOperation(self).GetProgress();
}

int32_t ICALL_AsyncOperation_get_priority(KolviEngine::AsyncOperation* self)
{
    return RequireAsyncOperation(self).GetPriority();
}

void ICALL_AsyncOperation_set_priority(KolviEngine::AsyncOperation* self, int32_t priority)
{
    if (priority < 0)
    {
        KV_LOG_ERROR("Priority can't be set to negative value");
        priority = 0;
    }
    RequireAsyncOperation(self).SetPriority(priority);
}

bool ICALL_AsyncOperation_get_allowSceneActivation(KolviEngine::AsyncOperation* self)
{
    return RequireAsyncOperation(self).GetAllowSceneActivation();
}

void ICALL_AsyncOperation_set_allowSceneActivation(KolviEngine::AsyncOperation* self, bool allow)
{
    RequireAsyncOperation(self).SetAllowSceneActivation(allow);
}
