// What UI event dispatch and the frame's rebuild cost: a click sent up a 10-deep chain against the
// 10 virtual calls it stands for, and the registry's update over 100, 1,000 and 10,000 queued
// graphics (the time should grow with the count, not faster).
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"
#include "Testing/ObjectModelEnvironment.h"

namespace KolviEngine::UI {

constexpr const char* kBenchmarkAssembly = "UIBenchmarks.dll";

class ClickSink final : public UserBehaviour, public IPointerClickHandler
{
    KV_CLASS(ClickSink, UserBehaviour)
public:
    void OnPointerClick(PointerEventData*) override { ++clicks; }
    int64_t clicks = 0;
};
KV_REFLECT(ClickSink, "Benchmarks", "ClickSink", kBenchmarkAssembly)
{
    b.Implements<IPointerClickHandler>();
}

// A graphic's stand-in: rebuilt per stage, nothing else.
class QueuedGraphic final : public sr::Object, public IRebuildableElement
{
    KV_CLASS(QueuedGraphic, sr::Object)
public:
    void Rebuild(RebuildStage) override { ++rebuilds; }
    sr::Ref<Transform> GetTransform() override { return nullptr; }
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return false; }
    int64_t rebuilds = 0;
};
KV_REFLECT(QueuedGraphic, "Benchmarks", "QueuedGraphic", kBenchmarkAssembly)
{
    b.Implements<IRebuildableElement>();
}

namespace {

void RegisterClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
}

// The object model with the UI's assembly, started for one benchmark.
class UIScene
{
public:
    UIScene()
    {
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kUIAssembly, kBenchmarkAssembly});
    }
    ~UIScene()
    {
        m_Objects.clear();
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }
    GameObject* NewObject(GameObject* parent)
    {
        m_Objects.push_back(GameObject::Create(sr::Autorelease(sr::String::FromUtf8("link"))));
        GameObject* object = m_Objects.back().Get();
        if (parent)
            object->get_transform()->SetParent(parent->get_transform().Get());
        return object;
    }

private:
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    sr::PoolScope m_Pool;
    sr::Vector<sr::Ref<GameObject>> m_Objects;
};

constexpr int kChainDepth = 10;

void BM_ExecuteHierarchyTenDeep(benchmark::State& state)
{
    UIScene scene;
    GameObject* top = scene.NewObject(nullptr);
    GameObject* leaf = top;
    for (int i = 1; i < kChainDepth; ++i)
        leaf = scene.NewObject(leaf);
    const sr::Ref<ClickSink> sink = top->AddComponent<ClickSink>();
    const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(
            leaf, data.Get(), ExecuteEvents::pointerClickHandler()));
    state.counters["clicks"] = double(sink->clicks);
}
BENCHMARK(BM_ExecuteHierarchyTenDeep);

// The peer: the ten calls through the handler interface that the walk makes one of per level.
void BM_TenDirectVirtualCalls(benchmark::State& state)
{
    UIScene scene;
    const sr::Ref<ClickSink> sink = scene.NewObject(nullptr)->AddComponent<ClickSink>();
    IPointerClickHandler* handler = sink.Get();
    const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(nullptr);
    for (auto _ : state)
        for (int i = 0; i < kChainDepth; ++i)
        {
            benchmark::DoNotOptimize(handler);
            handler->OnPointerClick(data.Get());
        }
    benchmark::DoNotOptimize(sink->clicks);
}
BENCHMARK(BM_TenDirectVirtualCalls);

// Each frame queues the graphics again, as dirty graphics do, and runs the update.
void BM_PerformUpdate(benchmark::State& state)
{
    UIScene scene;
    sr::Vector<sr::Ref<QueuedGraphic>> graphics;
    for (int64_t i = 0; i < state.range(0); ++i)
        graphics.push_back(sr::New<QueuedGraphic>());
    CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    for (auto _ : state)
    {
        for (const sr::Ref<QueuedGraphic>& graphic : graphics)
            CanvasUpdateRegistry::RegisterForGraphicRebuild(graphic.Get());
        registry.PerformUpdate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PerformUpdate)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
} // namespace KolviEngine::UI
