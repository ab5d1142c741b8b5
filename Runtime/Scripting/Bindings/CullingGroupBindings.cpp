// The engine side of KolviEngine.CullingGroup: the script object's first field holds the engine's
// group, released by Dispose or, with a logged error, by the finaliser.
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"

namespace {

void ReleaseCullingGroup(KolviEngine::CullingGroup* self)
{
    CullingGroup* group = BlockOfHandle<CullingGroup>(self);
    if (!group)
        return;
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
