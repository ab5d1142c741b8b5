// An animated material property written 100,000 times through the renderer's binding (the
// renderer's sheet, the component and the content hash) beside ShaderPropertySheet::SetVector on
// a sheet of the same content: the binding should cost at most twice as much.
#include <benchmark/benchmark.h>

#include <memory>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Both benchmarks make this many writes per timed iteration, so their reported rates compare
// directly.
constexpr int32_t kWrites = 100000;

void RegisterBindingBenchmarkClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

struct AnimatedRenderer
{
    // Declared first, so it is built before the constructor body creates any object and torn down
    // only after the destructor body has destroyed them all.
    ObjectModelEnvironment environment{&RegisterBindingBenchmarkClasses};
    MeshRenderer* renderer = nullptr;
    BoundCurve bound;
    RendererMaterialAnimationBinding binding;

    AnimatedRenderer()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        Kolvi::GameObject& object = CreateGameObject("Lamp", {"Transform", "MeshFilter", "MeshRenderer"});
        renderer = object.QueryComponent<MeshRenderer>();
        GenericBinding generic;
        // GenerateBinding fills generic from the property path, and BindValue then resolves it
        // against this renderer into bound. The order matters because each step reads what the one
        // before it wrote.
        binding.GenerateBinding("material._TintColor.g", false, generic);
        bound.targetObject = renderer;
        binding.BindValue(*renderer, generic, bound);
    }
    ~AnimatedRenderer()
    {
        // The objects go first, while the shader language and the property names they were created
        // under are still up; the two cleanups then undo the constructor's initialisation in
        // reverse order.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
};

void BM_SetFloatValueThroughTheBinding(benchmark::State& state)
{
    AnimatedRenderer animated;
    // The value cycles through 256 steps from 0 to 1, so consecutive writes differ: i = 300 gives
    // 44 / 255, about 0.173.
    for (auto _ : state)
        for (int32_t i = 0; i < kWrites; ++i)
            animated.binding.SetFloatValue(animated.bound, float(i & 255) / 255.0f);
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_SetFloatValueThroughTheBinding)->Unit(benchmark::kMillisecond);

void BM_ShaderPropertySheetSetVector(benchmark::State& state)
{
    AnimatedRenderer animated;
    // The sheet and the name id are fetched once outside the timed loop, so only SetVector itself
    // is measured.
    ShaderPropertySheet& sheet = animated.renderer->GetWritableCustomProperties();
    const int32_t name = PropertyNameToId("_TintColor");
    for (auto _ : state)
        for (int32_t i = 0; i < kWrites; ++i)
            sheet.SetVector(name, {0.0f, float(i & 255) / 255.0f, 0.0f, 0.0f});
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_ShaderPropertySheetSetVector)->Unit(benchmark::kMillisecond);
} // namespace
