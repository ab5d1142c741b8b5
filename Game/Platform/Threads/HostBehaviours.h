#pragma once
// The script behaviours through which the engine drives the dispatcher and the run gate: each
// sits on a scene object of its own that survives scene loads. The dispatcher's host pumps it
// every frame from its Update; the gate's host forwards the application's quit, pause and focus.
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
class MainThreadDispatcher;
class RunGate;

inline constexpr const char* kPlatformAssembly = "GamePlatform.dll";

class DispatcherHost : public KolviEngine::UserBehaviour
{
    KV_CLASS(DispatcherHost, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "GamePlatform.MainThreadDispatcher";
    // How often the repeating invoke started by Start runs, in seconds.
    static constexpr float kInvokeInterval = 0.005f;

    void Start();
    void Update();
    // Run by the repeating invoke: notes the frame it ran in.
    void NoteFrame();

    int32_t LastNotedFrame() const { return m_LastNotedFrame; }

private:
    friend class MainThreadDispatcher;
    MainThreadDispatcher* m_Dispatcher = nullptr;
    int32_t m_LastNotedFrame = -1;
};

class RunGateHost : public KolviEngine::UserBehaviour
{
    KV_CLASS(RunGateHost, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectName = "GamePlatform.RunGate";

    void OnApplicationQuit();
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

private:
    friend class RunGate;
    RunGate* m_Gate = nullptr;
};
} // namespace GamePlatform

