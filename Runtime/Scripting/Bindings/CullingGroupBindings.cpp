// The engine side of KolviEngine.CullingGroup: the script object's first field holds the engine's
// group, released by Dispose or, with a logged error, by the finaliser; the cull's events go to the
// script class's SendEvents.
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace {

// Links culling groups and script objects in both directions. Callbacks registered during static
// initialisation install and later remove one hook; while it is set, event batches pass through it
// into a managed call. In the other direction, Dispose and the finaliser share one release path,
// which empties the script handle before the group goes.
void SendCullingGroupEvents(ScriptingObjectPtr scriptObject, const CullingGroupEvent* events, int32_t count)
{
    // Checked before the callback registry is read: without an assembly manager the batch is
    // dropped silently.
    if (!FindAssemblyManager())
        return;
    const sr::MethodInfo* sendEvents = GetManagedCallbackRegistry().sendEvents;
    if (!sendEvents)
        return;
    ScriptingInvocation invocation(sendEvents);
    invocation.arguments.AddObject(reinterpret_cast<sr::Object*>(scriptObject));
    // The events go over as a bare address with their count in the next argument; no managed array
    // is built here.
    invocation.arguments.AddPointer(const_cast<CullingGroupEvent*>(events));
    invocation.arguments.AddInt(count);
    sr::PoolScope pool;
    invocation.InvokeIgnoreResult();
}

void InstallCullingGroupEventHook(void*)
{
    SetCullingGroupEventHook(&SendCullingGroupEvents);
}

void RemoveCullingGroupEventHook(void*)
{
    SetCullingGroupEventHook(nullptr);
}

[[maybe_unused]] const int g_CullingGroupEventHookRegistration =
    RegisterInitCleanupCallbacksStatic(0, &InstallCullingGroupEventHook, &RemoveCullingGroupEventHook, 0, nullptr);

void ReleaseCullingGroup(KolviEngine::CullingGroup* self)
{
    CullingGroup* group = BlockOfHandle<CullingGroup>(self);
    if (!group)
        return;
    // Cleared first, so a later Dispose or finaliser finds an empty handle and returns above
    // instead of releasing the group twice.
    self->m_Ptr = sr::IntPtr{};
    DisposeCullingGroup(group);
}

} // namespace

void ICALL_CullingGroup_Dispose(KolviEngine::CullingGroup* self)
{
    ReleaseCullingGroup(self);
}

void ICALL_CullingGroup_FinalizerFailure(KolviEngine::CullingGroup* self)
{
    KV_LOG_ERROR("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This "
                 "will likely result in a crash.");
    ReleaseCullingGroup(self);
}
