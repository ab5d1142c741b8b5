// What masking costs a graphic: its render material under one mask with 100 variants in the
// cache (a linear scan) against a graphic without a mask, and a rectangle mask's clipping of 200
// graphics when nothing moved against when every renderer moved.
#include <benchmark/benchmark.h>

#include <string>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {
namespace {

void RegisterMaskBenchmarkClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterShaderClasses(registry);
    RegisterCameraClasses(registry);
    RegisterCanvasClasses(registry);
}

// The object model with the UI's assembly and a canvas, started for one benchmark.
class CanvasScene
{
public:
    CanvasScene()
    {
        RegisterAllInternalCalls();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kUIAssembly});
        // The cache's deferred destroys go through it.
        SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        canvas = NewRectObject(nullptr);
        canvas->AddComponent<Canvas>();
    }
    ~CanvasScene()
    {
        for (const sr::Ref<GameObject>& object : m_Objects)
            KolviEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        StencilMaterialCache::ClearAll();
        ::Object::DestroySingle(GetManagerAt(kDelayedCallManagerSlot));
        SetManagerAt(kDelayedCallManagerSlot, nullptr);
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }
    GameObject* NewRectObject(GameObject* parent, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        m_Objects.push_back(GameObject::Create(sr::Autorelease(sr::String::FromUtf8("object"))));
        GameObject* object = m_Objects.back().Get();
        object->AddComponent<RectTransform>();
        if (parent)
            object->get_transform()->SetParent(parent->get_transform().Get());
        RectTransform* rect = sr::As<RectTransform>(object->get_transform().Get());
        Vector2 zero(0, 0), position(x, y), size(w, h);
        InternalCalls::RectTransform_INTERNAL_set_anchorMin(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_anchorMax(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_pivot(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(rect, &position);
        InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
        return object;
    }
    sr::Ref<MaskedGraphic> NewGraphic(GameObject* parent, float x = 0, float y = 0)
    {
        GameObject* object = NewRectObject(parent, x, y);
        object->AddComponent<CanvasRenderer>();
        return object->AddComponent<MaskedGraphic>();
    }
    static sr::Ref<Material> NewStencilMaterial(int index)
    {
        using namespace UIShaderProperties;
        std::string properties;
        for (const char* name : {kStencilRef, kStencilOp, kStencilComp, kStencilReadMask, kStencilWriteMask,
                                 kColorMask, kAlphaClip})
            properties += std::string(" ") + name + " (\"p\", Float) = 0";
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText("Shader \"Bench/Stencil" + std::to_string(index) + "\" { Properties {" + properties +
                        " } SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { "
                        "SubProgram { \"\" } } } } }");
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        return sr::Ref<Material>(
            static_cast<Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }
    static void Frame()
    {
        CanvasUpdateRegistry::instance().PerformUpdate();
        if (::CanvasManager* manager = GetCanvasManager())
            manager->WillRenderCanvases();
    }

    GameObject* canvas = nullptr;

private:
    ObjectModelEnvironment m_Environment{&RegisterMaskBenchmarkClasses};
    sr::PoolScope m_Pool;
    sr::Vector<sr::Ref<GameObject>> m_Objects;
};

constexpr int kCachedVariants = 100;

void BM_GetRenderMaterialUnderMaskWith100Variants(benchmark::State& state)
{
    CanvasScene scene;
    // 99 other bases fill the cache before this one, so its variant is found at the end of the scan.
    sr::Vector<sr::Ref<Material>> held;
    for (int i = 0; i < kCachedVariants - 1; ++i)
        held.push_back(StencilMaterialCache::Add(CanvasScene::NewStencilMaterial(i).Get(), 1, kStencilOpKeep,
                                                 kStencilCompareEqual, kColorMaskAll, 1, 0));
    GameObject* maskObject = scene.NewRectObject(scene.canvas);
    maskObject->AddComponent<CanvasRenderer>();
    maskObject->AddComponent<MaskedGraphic>()->SetMaterial(CanvasScene::NewStencilMaterial(kCachedVariants + 1).Get());
    maskObject->AddComponent<Mask>();
    const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(maskObject);
    graphic->SetMaterial(CanvasScene::NewStencilMaterial(kCachedVariants).Get());
    CanvasScene::Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(graphic->GetRenderMaterial());
    state.counters["variants"] = double(StencilMaterialCache::EntryCount());
}
BENCHMARK(BM_GetRenderMaterialUnderMaskWith100Variants);

// The peer: the same graphic without a mask above it.
void BM_GetRenderMaterialWithoutMask(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<MaskedGraphic> graphic = scene.NewGraphic(scene.canvas);
    graphic->SetMaterial(CanvasScene::NewStencilMaterial(0).Get());
    CanvasScene::Frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(graphic->GetRenderMaterial());
}
BENCHMARK(BM_GetRenderMaterialWithoutMask);

constexpr int kClippedItems = 200;

// A scrolled list: 200 graphics under one rectangle mask; argument 1 moves every renderer each frame.
void BM_ApplyClippingOf200Items(benchmark::State& state)
{
    CanvasScene scene;
    GameObject* maskObject = scene.NewRectObject(scene.canvas, 0, 0, 100, 100);
    const sr::Ref<RectMask2D> mask = maskObject->AddComponent<RectMask2D>();
    GameObject* content = scene.NewRectObject(maskObject, 0, 0, 100, float(kClippedItems * 10));
    for (int i = 0; i < kClippedItems; ++i)
        scene.NewGraphic(content, 0, float(i * 10));
    CanvasScene::Frame();
    CanvasScene::Frame();
    const bool moveEveryFrame = state.range(0) != 0;
    float offset = 0;
    for (auto _ : state)
    {
        if (moveEveryFrame)
        {
            state.PauseTiming();
            offset = offset == 0 ? -5.0f : 0.0f;
            Vector2 position(0, offset);
            InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(
                sr::As<RectTransform>(content->get_transform().Get()), &position);
            state.ResumeTiming();
        }
        mask->ApplyClipping();
    }
    state.SetItemsProcessed(state.iterations() * kClippedItems);
}
BENCHMARK(BM_ApplyClippingOf200Items)->Arg(0)->Arg(1);

} // namespace
} // namespace KolviEngine::UI
