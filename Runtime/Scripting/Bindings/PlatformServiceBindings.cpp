// The engine side of the platform services that the bridge can answer itself: the processor
// count, layer names and the end of the process after an unhandled script exception.
#include <cstdlib>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

int32_t ICALL_SystemInfo_get_processorCount()
{
    return GetProcessorCount();
}

int32_t ICALL_LayerMask_NameToLayer(sr::String* name)
{
    const TagManager* tags = GetTagManager();
    return tags ? tags->StringToLayer(ToEngineString(name)) : -1;
}

// The script layer has reported the exception already. On the main thread the process ends at
// once, without clean-up; another thread only returns.
void ICALL_UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (CurrentThreadIsMainThread())
        std::_Exit(EXIT_FAILURE);
}
