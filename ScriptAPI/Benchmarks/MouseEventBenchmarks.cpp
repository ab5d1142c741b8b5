// One frame of the mouse-event dispatch over four cameras whose rays hit one listener, against
// the same four cameras' rays and ray casts alone.
//
// One mouse-event dispatch over four cameras whose rays hit a listener against the same four
// cameras' rays and casts alone (about 1.2 to 1.25 times on a loaded machine, 1.27 in instructions,
// was 1.5 to 1.7 and then 1.35 to 1.45; target 1.3: the OnMouseOver message through SendMessage,
// each camera's pixel rectangle worked out apart from its ray, and the GUI layer checks are most of
// the rest).
#include <benchmark/benchmark.h>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace MouseEventBenchmarkTypes {

constexpr const char* kListenerAssembly = "MouseEventBenchmarks.dll";
constexpr int kCameras = 4;
constexpr uint32_t kClearDepthOnly = 3;

// A behaviour with every mouse message, so each hit finds its methods.
class Listener : public KolviEngine::UserBehaviour
{
    KV_CLASS(Listener, KolviEngine::UserBehaviour)
public:
    void OnMouseEnter() {}
    void OnMouseOver() {}
    void OnMouseExit() {}
    void OnMousePress() {}
    void OnMouseDrag() {}
    void OnMouseClick() {}
    void OnMouseRelease() {}
};
KV_REFLECT(Listener, "Benchmarks", "Listener", kListenerAssembly)
{
    KV_M(OnMouseEnter);
    KV_M(OnMouseOver);
    KV_M(OnMouseExit);
    KV_M(OnMousePress);
    KV_M(OnMouseDrag);
    KV_M(OnMouseClick);
    KV_M(OnMouseRelease);
}

namespace {

// Every cast hits the listener.
class HitWorld final : public IRaycast
{
public:
    bool Raycast(const Ray&, uint32_t, int32_t, RaycastHit&, float) override { return true; }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return target; }
    Kolvi::GameObject* target = nullptr;
};

void MousePosition(KolviEngine::Vector3* position) { *position = KolviEngine::Vector3(100, 50, 0); }
bool NoButton(int32_t) { return false; }

class MouseScene
{
public:
    MouseScene()
    {
        RegisterAllInternalCalls();
        sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_get_mousePosition", &MousePosition);
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButton", &NoButton);
        sr::RegisterInternalCall("KolviEngine.Input::GetMouseButtonDown", &NoButton);
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kListenerAssembly});
        m_Tags = CreateObject<TagManager>(kMemBaseObject);
        m_Tags->Reset();
        SetManagerAt(kTagManagerSlot, m_Tags);
        GetCameraManager().SetDisplaySize(Vector2f(200.0f, 100.0f));
        SetIRaycast(&m_World);
        KolviEngine::SendMouseEvents::ResetState();
        for (int i = 0; i < kCameras; ++i)
            CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>()->SetClearFlags(kClearDepthOnly);
        Kolvi::GameObject& listener = CreateGameObject("Listener", {"Transform"});
        sr::Autorelease(static_cast<KolviEngine::GameObject*>(ToScriptObject(&listener))->AddComponent<Listener>());
        m_World.target = &listener;
        m_Cameras = sr::Array<sr::Ref<KolviEngine::Camera>>::New(uintptr_t(KolviEngine::Camera::get_allCamerasCount()));
        KolviEngine::Camera::GetAllCameras(m_Cameras.Get());
    }
    ~MouseScene()
    {
        m_Cameras = nullptr;
        KolviEngine::SendMouseEvents::ResetState();
        SetIRaycast(nullptr);
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    // What the dispatch casts per camera: the ray through the pointer, then the 3D and 2D casts
    // over the near-to-far distance with the camera's masks.
    int32_t RaycastsAlone()
    {
        int32_t hits = 0;
        const KolviEngine::Vector3 pointer(100, 50, 0);
        for (uintptr_t i = 0; i < m_Cameras->Length(); ++i)
        {
            KolviEngine::Camera* camera = (*m_Cameras)[i].Get();
            const KolviEngine::Ray ray = camera->ScreenPointToRay(pointer);
            const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
            const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
            hits += KolviEngine::Object::IsTruthy(camera->RaycastTry(ray, distance, mask).Get());
            hits += KolviEngine::Object::IsTruthy(camera->RaycastTry2D(ray, distance, mask).Get());
        }
        return hits;
    }

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterCameraClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    sr::PoolScope m_Pool;
    TagManager* m_Tags = nullptr;
    HitWorld m_World;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Camera>>> m_Cameras;
};

void BM_MouseDispatchFourCameras(benchmark::State& state)
{
    MouseScene scene;
    for (auto _ : state)
        KolviEngine::SendMouseEvents::DoSendMouseEvents(1);
}
BENCHMARK(BM_MouseDispatchFourCameras);

void BM_FourCamerasRaycastsAlone(benchmark::State& state)
{
    MouseScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.RaycastsAlone());
}
BENCHMARK(BM_FourCamerasRaycastsAlone);

} // namespace
} // namespace MouseEventBenchmarkTypes
