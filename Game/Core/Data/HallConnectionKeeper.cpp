/*
 * Brings the hall connection up when the behaviour starts, then reacts to two kinds of event from
 * the shared bus. Start subscribes one handler for each kind, and OnDestroy removes the same two.
 * Both handlers pass on only events of the hall client whose Success is set: a closed event
 * becomes web service request B, a result event runs the stored action. The action stays stored
 * after a run, so it runs again at the next successful result until it is replaced or OnDestroy
 * clears it.
 */
#include "Game/Core/Data/HallConnectionKeeper.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameCore
{
KV_REFLECT(HallConnectionKeeper, kCoreNamespace, "HallConnectionKeeper", kGameAssembly)
{
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnConnectionClosed);
    KV_M(OnConnectionResult);
}

void HallConnectionKeeper::Start()
{
    EnsureHallConnection();
    const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
    bus->AddListener(EventKey(EventId::ConnectionClosed).Get(), ClosedCallback().Get());
    bus->AddListener(EventKey(EventId::ConnectionResult).Get(), ResultCallback().Get());
}

void HallConnectionKeeper::OnDestroy()
{
    m_PendingAction = nullptr;
    GameHall::HallWebService::RequestA(this);
    // Without a bus there is nothing to remove the listeners from; the action is already dropped
    // and request A already made by then.
    if (!GamePlatform::BehaviourSingleton<EventDispatcher>::Exists())
        return;
    const sr::Ref<EventDispatcher> bus = GamePlatform::BehaviourSingleton<EventDispatcher>::get_Instance();
    // Built from the same method and target as in Start: removal depends on the bus matching it
    // with the callback added there.
    bus->RemoveListener(EventKey(EventId::ConnectionClosed).Get(), ClosedCallback().Get());
    bus->RemoveListener(EventKey(EventId::ConnectionResult).Get(), ResultCallback().Get());
}

void HallConnectionKeeper::EnsureHallConnection()
{
    const sr::Ref<GameHall::HallConnection> client = GameHall::HallConnection::get_Instance();
    if (!client || client->get_IsConnected())
        return;
    if (client->get_HasServer())
    {
        GameHall::TipPanel::Show(sr::String::FromUtf8(kReconnectTip).Get(), true, true, false, kTipSeconds);
        client->Connect();
    }
    else
    {
        GameHall::TipPanel::Show(sr::String::FromUtf8(kEntryTip).Get(), true, true, false, kTipSeconds);
        client->ConnectEntry();
    }
}

void HallConnectionKeeper::OnConnectionClosed(sr::Ref<GameEvent> event)
{
    const ConnectionClosedEvent& closed = ExpectEvent<ConnectionClosedEvent>(event);
    if (closed.Kind == GameHall::ClientKind::Hall && closed.Success)
        GameHall::HallWebService::RequestB(this);
}

void HallConnectionKeeper::OnConnectionResult(sr::Ref<GameEvent> event)
{
    const ConnectionResultEvent& result = ExpectEvent<ConnectionResultEvent>(event);
    if (result.Kind == GameHall::ClientKind::Hall && result.Success)
        RunPendingAction();
}

void HallConnectionKeeper::RunPendingAction(bool run)
{
    if (run)
        RunPendingAction();
}

void HallConnectionKeeper::RunPendingAction()
{
    // Empty until SetPendingAction is called, and again after OnDestroy.
    if (m_PendingAction)
        m_PendingAction();
}
} // namespace GameCore
