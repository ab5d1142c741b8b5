/*
 * Sets up the engine's managers and script bridges around a root canvas, lets a benchmark hang
 * rectangles and graphics on it, and measures what its loop allocates. A benchmark constructs one
 * scene, adds content, drives frames, and takes a heap reading before the loop to compare with one
 * after it. The scene holds references to the objects it makes and hands out raw pointers, which
 * are valid while it lives. Managers and bridges are process-wide, so scenes must follow one
 * another and not overlap.
 */
#pragma once
// What the widget layer's benchmarks share: the running object model with the UI's assembly, a
// canvas, rectangle objects and graphics on it, stencil materials, and one frame of the canvas
// hooks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "Host/ScriptRuntime/Core/Heap.h"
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
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Graphics/Mask.h"

namespace KolviEngine::UI {

inline void RegisterCanvasSceneClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterShaderClasses(registry);
    RegisterCameraClasses(registry);
    RegisterCanvasClasses(registry);
    // Texts lay out over fonts.
    RegisterTextRenderingClasses(registry);
}

// The object model with the UI's assembly and a canvas, started for one benchmark; objects made
// through it are destroyed with it.
class CanvasScene
{
public:
    // The members are constructed before this body runs, so the environment and the autorelease
    // pool already exist when the managers are created. The assembly manager must be in its slot
    // before the assemblies are loaded through it.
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
    // Order matters: objects go while the managers and bridges still work, then the stencil cache,
    // whose deferred destroys need the delayed call manager, and only then that manager. Its slot
    // is cleared so that nothing finds the dead pointer. The sweep after it takes what m_Objects
    // does not list, such as stencil materials, and the bridges come off in reverse order of
    // installation.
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
    // With anchors and pivot at zero, the position is the offset of the lower left corner from the
    // parent's, and sizeDelta is the size itself: 110, 30, 100, 24 covers x 110 to 210 and y 30 to
    // 54. A null parent leaves the object a root.
    GameObject* NewRectObject(GameObject* parent, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        m_Objects.push_back(GameObject::Create(sr::Autorelease(sr::String::FromUtf8("object"))));
        GameObject* object = m_Objects.back().Get();
        // Adding the RectTransform replaces the object's transform, so get_transform is called
        // only after it.
        object->AddComponent<RectTransform>();
        if (parent)
            object->get_transform()->SetParent(parent->get_transform().Get());
        // The rectangle is written after parenting, so the values are relative to the parent and
        // overwrite whatever SetParent adjusted.
        RectTransform* rect = sr::As<RectTransform>(object->get_transform().Get());
        Vector2 zero(0, 0), position(x, y), size(w, h);
        InternalCalls::RectTransform_INTERNAL_set_anchorMin(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_anchorMax(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_pivot(rect, &zero);
        InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(rect, &position);
        InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
        return object;
    }
    template <class G = MaskedGraphic>
    sr::Ref<G> NewGraphic(GameObject* parent, float x = 0, float y = 0, float w = 10, float h = 10)
    {
        GameObject* object = NewRectObject(parent, x, y, w, h);
        object->AddComponent<CanvasRenderer>();
        return object->AddComponent<G>();
    }
    // The index goes into the shader's name, so each call makes a distinct shader: 3 gives
    // Bench/Stencil3. All seven properties are declared as floats of 0, so the material has each
    // of them.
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
        // Unqualified Material is the script class and ::Material the engine's; the cast goes
        // through sr::Object to reach the script twin of the engine object.
        return sr::Ref<Material>(
            static_cast<Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }
    // Pending rebuilds run first, so the canvas manager's hook sees this frame's geometry. Without
    // a canvas manager only the rebuilds run.
    static void Frame()
    {
        CanvasUpdateRegistry::instance().PerformUpdate();
        if (::CanvasManager* manager = GetCanvasManager())
            manager->WillRenderCanvases();
    }

    GameObject* canvas = nullptr;

private:
    // Declared first and so destroyed last: the object references and the pool are released while
    // the environment still stands.
    ObjectModelEnvironment m_Environment{&RegisterCanvasSceneClasses};
    sr::PoolScope m_Pool;
    sr::Vector<sr::Ref<GameObject>> m_Objects;
};

// The script objects alive and the tracked bytes allocated so far; a benchmark reports what its
// iterations added per iteration.
struct HeapUse
{
    // A count of live objects, so one made and released inside the loop does not show here.
    size_t objects;
    size_t bytes;
    static HeapUse Now() { return {sr::LiveObjectCount(), sr::TrackedBytesSinceCollection()}; }
};

// Call it after the timed loop, when the iteration count is final. 120 objects before and 320
// after 100 iterations report (320 - 120) / 100 = 2; the minimum of 1 avoids a division by zero
// when nothing ran.
inline void ReportAllocations(benchmark::State& state, const HeapUse& before)
{
    const HeapUse after = HeapUse::Now();
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["objects/iter"] = double(after.objects - before.objects) / iterations;
    state.counters["bytes/iter"] = double(after.bytes - before.bytes) / iterations;
}

} // namespace KolviEngine::UI
