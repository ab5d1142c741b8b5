#pragma once
// For the script API's tests: the real engine sides of the internal calls, with a count of the
// calls that reach the engine. The counting forms are registered once, before any slot resolves,
// so every slot resolves to them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace ScriptApiTesting {

inline std::atomic<int> g_EngineCalls{0};
inline std::atomic<float> g_LastRotateRadians{0};
inline std::atomic<bool> g_FailCoroutineRelease{false};
inline std::atomic<int> g_CoroutineReleases{0};
inline std::atomic<int> g_DestroyCalls{0};
inline std::atomic<float> g_LastDestroyDelay{-1};
inline std::atomic<int> g_CloneCalls{0};
// The frame times that Time reads: a fake clock the test sets before each frame.
inline std::atomic<float> g_FrameSeconds{0};
inline std::atomic<float> g_UnscaledFrameSeconds{0};
inline std::atomic<float> g_RealtimeSeconds{0};

template <auto Function>
struct CountedCall;
template <class R, class... A, R (*Function)(A...)>
struct CountedCall<Function>
{
    static R Call(A... arguments)
    {
        ++g_EngineCalls;
        return Function(arguments...);
    }
};

template <auto Function>
void RegisterCounted(const char* name)
{
    sr::RegisterInternalCall(name, &CountedCall<Function>::Call);
}

// A value behind a pointer argument is copied, since it is the caller's local; script objects are
// kept by address, for identity only.
template <class T>
struct RecordedArgument
{
    using Type = T;
    static T Copy(T value) { return value; }
};
template <class T>
    requires(std::is_pointer_v<T> && !std::is_base_of_v<sr::Object, std::remove_pointer_t<T>>)
struct RecordedArgument<T>
{
    using Type = std::remove_cv_t<std::remove_pointer_t<T>>;
    static Type Copy(T value) { return value ? *value : Type{}; }
};

// An engine side that keeps the arguments of its last call, then runs the real one.
template <auto Function>
struct RecordedCall;
template <class R, class... A, R (*Function)(A...)>
struct RecordedCall<Function>
{
    static R Call(A... arguments)
    {
        last = {RecordedArgument<A>::Copy(arguments)...};
        ++calls;
        return Function(arguments...);
    }
    static inline std::tuple<typename RecordedArgument<A>::Type...> last{};
    static inline int calls = 0;
};

template <auto Function>
void RegisterRecorded(const char* name)
{
    sr::RegisterInternalCall(name, &RecordedCall<Function>::Call);
}

inline void RecordRotateAround(KolviEngine::Transform* transform, KolviEngine::Vector3* axis, float radians)
{
    g_LastRotateRadians = radians;
    CountedCall<&ICALL_Transform_INTERNAL_CALL_RotateAroundInternal>::Call(transform, axis, radians);
}

inline void ReleaseCoroutineUnlessTold(KolviEngine::Coroutine* coroutine)
{
    ++g_CoroutineReleases;
    if (g_FailCoroutineRelease)
        sr::Throw<KolviEngine::KolviException>("the coroutine record could not be released");
    ICALL_Coroutine_ReleaseCoroutine(coroutine);
}

// Stand-ins for engine sides that other parts of the engine provide: they count and answer null.
inline void CountDestroy(KolviEngine::Object*, float delaySeconds)
{
    ++g_DestroyCalls;
    g_LastDestroyDelay = delaySeconds;
}
inline KolviEngine::Object* CountClone(KolviEngine::Object*)
{
    ++g_CloneCalls;
    return nullptr;
}
// The pointer and its primary button, as a test sets them before each frame.
inline std::atomic<float> g_MouseX{0};
inline std::atomic<float> g_MouseY{0};
inline std::atomic<bool> g_MouseHeld{false};
inline std::atomic<bool> g_MousePressed{false};
// The screen the GUI layout lays a behaviour's tree out over (its engine side is the player's).
inline int32_t FakeScreenWidth() { return 800; }
inline int32_t FakeScreenHeight() { return 600; }
inline void FakeMousePosition(KolviEngine::Vector3* position)
{
    *position = KolviEngine::Vector3(g_MouseX, g_MouseY, 0);
}
inline bool FakeMouseButton(int32_t button)
{
    return button == 0 && g_MouseHeld;
}
inline bool FakeMouseButtonDown(int32_t button)
{
    return button == 0 && g_MousePressed;
}
inline float FakeFrameSeconds()
{
    return g_FrameSeconds;
}
inline float FakeRealtimeSeconds()
{
    return g_RealtimeSeconds;
}
inline float FakeUnscaledFrameSeconds()
{
    return g_UnscaledFrameSeconds;
}

// The vertex count a text generator reports: the engine's, unless a test sets one (-1: none).
inline std::atomic<int> g_ReportedVertexCount{-1};
inline int32_t ReportedVertexCount(KolviEngine::TextGenerator* generator)
{
    const int32_t real = ICALL_TextGenerator_get_vertexCount(generator);
    return g_ReportedVertexCount >= 0 ? g_ReportedVertexCount.load() : real;
}

// The default skin the engine answers: its own (from the built-in resources, which the script
// tests have none of), unless a test stands one in.
inline KolviEngine::ScriptableObject* g_StandInDefaultSkin = nullptr;
inline KolviEngine::ScriptableObject* DefaultSkinOrStandIn(int32_t skinMode)
{
    return g_StandInDefaultSkin ? g_StandInDefaultSkin : ICALL_GUIUtility_Internal_GetDefaultSkin(skinMode);
}

// The engine's sides once, then the stand-ins every time: a test in between may have registered
// the engine's sides again, and slots follow the latest registration.
// The engine's own calls, registered once in a process.
inline void RegisterEngineCallsOnce()
{
    static const bool installed = (RegisterAllInternalCalls(), true);
    (void)installed;
}

inline void InstallEngineCalls()
{
    RegisterEngineCallsOnce();
    {
        RegisterCounted<&ICALL_Transform_INTERNAL_get_position>("KolviEngine.Transform::INTERNAL_get_position");
        RegisterCounted<&ICALL_Transform_INTERNAL_set_position>("KolviEngine.Transform::INTERNAL_set_position");
        RegisterCounted<&ICALL_Transform_INTERNAL_get_rotation>("KolviEngine.Transform::INTERNAL_get_rotation");
        RegisterCounted<&ICALL_Transform_INTERNAL_set_rotation>("KolviEngine.Transform::INTERNAL_set_rotation");
        RegisterCounted<&ICALL_Transform_INTERNAL_CALL_TransformDirection>(
            "KolviEngine.Transform::INTERNAL_CALL_TransformDirection");
        RegisterCounted<&ICALL_Component_get_transform>("KolviEngine.Component::get_transform");
        RegisterCounted<&ICALL_Component_get_gameObject>("KolviEngine.Component::get_gameObject");
        sr::RegisterInternalCall("KolviEngine.Transform::INTERNAL_CALL_RotateAroundInternal", &RecordRotateAround);
        sr::RegisterInternalCall("KolviEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutineUnlessTold);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &CountDestroy);
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &CountClone);
        sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &FakeFrameSeconds);
        sr::RegisterInternalCall("KolviEngine.Time::get_unscaledDeltaTime", &FakeUnscaledFrameSeconds);
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &FakeRealtimeSeconds);
        sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_get_mousePosition", &FakeMousePosition);
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &FakeScreenWidth);
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", &FakeScreenHeight);
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButton", &FakeMouseButton);
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButtonDown", &FakeMouseButtonDown);
        RegisterRecorded<&ICALL_Texture2D_Internal_Create>("KolviEngine.Texture2D::Internal_Create");
        RegisterRecorded<&ICALL_Texture2D_SetPixels>("KolviEngine.Texture2D::SetPixels");
        RegisterRecorded<&ICALL_Texture2D_EncodeToJPG>("KolviEngine.Texture2D::EncodeToJPG");
        RegisterRecorded<&ICALL_Sprite_INTERNAL_CALL_Create>("KolviEngine.Sprite::INTERNAL_CALL_Create");
        RegisterRecorded<&ICALL_Mesh_Clear>("KolviEngine.Mesh::Clear");
        RegisterRecorded<&ICALL_Mesh_SetUVsInternal>("KolviEngine.Mesh::SetUVsInternal");
        RegisterRecorded<&ICALL_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp>(
            "KolviEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp");
        sr::RegisterInternalCall("KolviEngine.TextGenerator::get_vertexCount", &ReportedVertexCount);
        sr::RegisterInternalCall("KolviEngine.GUIUtility::Internal_GetDefaultSkin", &DefaultSkinOrStandIn);
        RegisterRecorded<&ICALL_GUIStyle_INTERNAL_CALL_Internal_Draw2>("KolviEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2");
        RegisterRecorded<&ICALL_GUIUtility_Internal_ExitGUI>("KolviEngine.GUIUtility::Internal_ExitGUI");
        RegisterRecorded<&ICALL_GUIStyle_INTERNAL_CALL_Internal_DrawCursor>(
            "KolviEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor");
        RegisterRecorded<&ICALL_GUIStyle_Internal_DrawWithTextSelection>(
            "KolviEngine.GUIStyle::Internal_DrawWithTextSelection");
    }
}

// An assembly manager in its slot for one test.
struct ScopedAssemblyManager
{
    ScopedAssemblyManager()
    {
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    }
    ~ScopedAssemblyManager()
    {
        if (::Object* manager = GetManagerAt(kAssemblyManagerSlot))
            ::Object::DestroySingle(manager);
    }
    ScopedAssemblyManager(const ScopedAssemblyManager&) = delete;
    ScopedAssemblyManager& operator=(const ScopedAssemblyManager&) = delete;
};

// The object model, the twin bridge and the engine's script assembly, for one test.
class EngineTest : public ::testing::Test
{
protected:
    EngineTest() : EngineTest(&RegisterScriptingClasses, {}) {}
    // With other classes of the object model (user behaviours) and further script assemblies.
    EngineTest(ObjectModelEnvironment::ExtraRegistration registerClasses, std::vector<std::string> assemblies)
        : m_Environment{registerClasses}
    {
        InstallEngineCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        assemblies.insert(assemblies.begin(), kEngineScriptAssembly);
        GetAssemblyManager().LoadAssemblies(std::move(assemblies));
        m_Tags = CreateObject<TagManager>(kMemBaseObject);
        m_Tags->Reset();
        SetManagerAt(kTagManagerSlot, m_Tags);
        m_Log.Clear(); // what loading the assembly reported about classes not written yet
    }
    ~EngineTest() override
    {
        // The scene goes as the engine unloads one, each behaviour told by its OnDestroy (where the
        // game's managers let go of the instance they keep); what no hierarchy holds goes after.
        DestroyRootHierarchies();
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    // A game object made as script code makes one, kept by the test's pool.
    static KolviEngine::GameObject* NewGameObject(const char* name)
    {
        return sr::Autorelease(KolviEngine::GameObject::Create(Text(name)));
    }
    static KolviEngine::Transform* TransformOf(KolviEngine::GameObject* gameObject)
    {
        return sr::Autorelease(gameObject->get_transform());
    }

    struct EngineCallsRegistered
    {
        EngineCallsRegistered() { RegisterEngineCallsOnce(); }
    };
    // First made and last gone: the table as the engine registers it, to which every test's
    // stand-ins give way when it ends.
    EngineCallsRegistered m_EngineCalls;
    sr::InternalCallTableScope m_InternalCalls;
    ObjectModelEnvironment m_Environment;
    ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    TagManager* m_Tags = nullptr;
};

} // namespace ScriptApiTesting
