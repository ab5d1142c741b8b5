#pragma once
// A behaviour of the hall scene that keeps the hall connection up while the scene is shown: it
// reconnects at start, asks the hall web service again when the hall connection closes with its
// flag set, and runs a pending action each time the hall connection comes back.
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class HallConnectionKeeper final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallConnectionKeeper, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kReconnectTip = "正在重新连接大厅…";
    static constexpr const char* kEntryTip = "正在连接服务器…";
    static constexpr float kTipSeconds = 3.0f;

    void Start();
    void OnDestroy();
    // When the hall client is not connected: a tip, then a reconnect (through the entry server
    // when the client holds no address yet).
    void EnsureHallConnection();
    void SetPendingAction(GamePlatform::ThreadAction action) { m_PendingAction = std::move(action); }
    void RunPendingAction(bool run);
    void RunPendingAction();

    void OnConnectionClosed(sr::Ref<GameEvent> event);
    void OnConnectionResult(sr::Ref<GameEvent> event);

private:
    sr::Ref<EventCallback> ClosedCallback() { return EventCallback::Bind<&HallConnectionKeeper::OnConnectionClosed>(this); }
    sr::Ref<EventCallback> ResultCallback() { return EventCallback::Bind<&HallConnectionKeeper::OnConnectionResult>(this); }
    GamePlatform::ThreadAction m_PendingAction;
};
} // namespace GameCore
