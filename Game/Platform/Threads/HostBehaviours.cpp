/*
 * Connects the engine's script callbacks to MainThreadDispatcher and RunGate. Each EnsureHost
 * creates a scene object with a host behaviour and stores a pointer to itself in it; the
 * behaviour's callbacks then forward to that pointer. The dispatcher's host starts the rest: its
 * Start leads to OnHostStart, which also creates the gate's host, and its Update pumps the queues.
 */
#include "Game/Platform/Threads/HostBehaviours.h"

#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/Core/Services.h"

namespace GamePlatform
{
namespace
{
// Hidden in the hierarchy and the inspector: the dispatcher's host is none of the game's content.
constexpr auto kHiddenHostFlags = static_cast<KolviEngine::HideFlags>(3);

// A new scene object that survives scene loads, carrying one behaviour of the host class.
template<class Host>
sr::Ref<Host> CreateHostObject(const char* name, bool hidden)
{
    const sr::Ref<sr::String> objectName = sr::String::FromUtf8(name);
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(objectName.Get());
    // The result may be an empty reference, which is passed on to the caller; both EnsureHost
    // methods test it before storing their pointer.
    sr::Ref<Host> host = sr::Cast<Host>(object->AddComponent(sr::TypeOf<Host>()));
    if (hidden)
    {
        object->set_hideFlags(kHiddenHostFlags);
        if (host)
            host->set_hideFlags(kHiddenHostFlags);
    }
    KolviEngine::Object::DontDestroyOnLoad(object.Get());
    return host;
}
} // namespace

KV_REFLECT(DispatcherHost, "GamePlatform", "DispatcherHost", kPlatformAssembly)
{
    KV_M(Start);
    KV_M(Update);
    KV_M(NoteFrame);
}

void DispatcherHost::Start()
{
    // The pointer is set only after CreateHostObject has returned, so a callback that comes
    // earlier finds null and must do nothing.
    if (m_Dispatcher)
        m_Dispatcher->OnHostStart();
    // The invoke finds its target by this string, so it has to match the method's name in the
    // reflection list above.
    const sr::Ref<sr::String> method = sr::String::FromUtf8("NoteFrame");
    InvokeRepeating(method.Get(), kInvokeInterval, kInvokeInterval);
}

void DispatcherHost::Update()
{
    if (m_Dispatcher)
        m_Dispatcher->Pump();
}

void DispatcherHost::NoteFrame()
{
    m_LastNotedFrame = KolviEngine::Time::get_frameCount();
}

KV_REFLECT(RunGateHost, "GamePlatform", "RunGateHost", kPlatformAssembly)
{
    KV_M(OnApplicationQuit);
    KV_M(OnApplicationPause);
    KV_M(OnApplicationFocus);
}

void RunGateHost::OnApplicationQuit()
{
    if (m_Gate)
        m_Gate->OnApplicationQuit();
}

void RunGateHost::OnApplicationPause(bool paused)
{
    if (m_Gate)
        m_Gate->OnApplicationPause(paused);
}

void RunGateHost::OnApplicationFocus(bool focused)
{
    if (m_Gate)
        m_Gate->OnApplicationFocus(focused);
}

void MainThreadDispatcher::EnsureHost()
{
    // The exchange lets one caller through and turns later calls into no-ops. HasHost is therefore
    // true slightly before the object exists.
    if (m_HostCreated.exchange(true))
        return;
    // The host keeps a plain pointer and owns nothing, so the dispatcher must outlive it or the
    // host must be destroyed first.
    if (const sr::Ref<DispatcherHost> host = CreateHostObject<DispatcherHost>(DispatcherHost::kObjectName, true))
        host->m_Dispatcher = this;
}

void MainThreadDispatcher::OnHostStart()
{
    CaptureMainThread();
    m_Gate.EnsureHost();
    // From here on delayed actions are timed by engine time instead of the clock given to the
    // constructor.
    SetFrameClock([] { return KolviEngine::Time::get_time(); });
}

void RunGate::EnsureHost()
{
    if (m_HostCreated.exchange(true))
        return;
    if (const sr::Ref<RunGateHost> host = CreateHostObject<RunGateHost>(RunGateHost::kObjectName, false))
        host->m_Gate = this;
}
} // namespace GamePlatform
