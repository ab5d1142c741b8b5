// The script side of culling groups: disposal of the engine's group and the delivery of the
// state changes the engine reports.
//
// CullingGroup (the engine's group its first field; Dispose; a finaliser that finds the group still
// held asks the engine to log and release it, runs the base finaliser whatever that raises, and
// passes the exception on) and SendEvents, which the engine calls by name: each 8-byte
// CullingGroupEvent goes to the handler, read again before every event.
#include <cstring>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

static_assert(sizeof(CullingGroupEvent) == 8);

KV_STRUCT(CullingGroupEvent, "KolviEngine", "CullingGroupEvent", kEngineAssembly)
{
    KV_F(m_Index).Private();
    KV_F(m_PrevState).Private();
    KV_F(m_ThisState).Private();
}

KV_REFLECT(CullingGroup, "KolviEngine", "CullingGroup", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
    KV_F(m_OnStateChanged).Private();
    KV_M(SendEvents);
}

void CullingGroup::Dispose()
{
    InternalCalls::CullingGroup_Dispose(this);
}

void CullingGroup::Finalize()
{
    FinalizeAfter(
        [this] {
            if (m_Ptr != sr::IntPtr{})
                InternalCalls::CullingGroup_FinalizerFailure(this);
        },
        [this] { sr::Object::Finalize(); });
}

void CullingGroup::SendEvents(CullingGroup* group, sr::IntPtr eventsAddress, int32_t count)
{
    if (count <= 0 || !group || !group->m_OnStateChanged)
        return;
    const auto* events = reinterpret_cast<const uint8_t*>(intptr_t(eventsAddress));
    for (int32_t i = 0; i < count; ++i)
    {
        CullingGroupEvent event;
        std::memcpy(&event, events + 8 * size_t(i), sizeof(event));
        sr::Ref<StateChanged> handler = group->m_OnStateChanged;
        if (!handler)
            sr::ThrowNullReference();
        handler->Invoke(event);
    }
}

} // namespace KolviEngine
