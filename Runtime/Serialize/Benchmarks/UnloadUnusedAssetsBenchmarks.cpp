// The unused-asset pass over 100,000 live objects: 10,000 rendered game objects (game object,
// transform, renderer) whose materials and textures stay, and 25,000 unused materials, each with
// its texture, made again before every pass and deleted by it. The pass prints its phase times.
#include <benchmark/benchmark.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"
#include "Testing/AssetStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kRenderedObjects = 10000;
constexpr int32_t kUnusedMaterials = 25000;

using StandIn::Material;

Material& MakeMaterialWithTexture()
{
    Material& material = *CreateObject<Material>(kMemBaseObject);
    material.m_Textures = {PPtr<StandIn::Texture>(CreateObject<StandIn::Texture2D>(kMemBaseObject))};
    return material;
}

void RegisterAssets(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterAssetStandIns(registry);
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterAssets);
    for (int32_t index = 0; index < kRenderedObjects; ++index)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Rendered", {"Transform", "MeshRenderer"});
        static_cast<StandIn::Assets::MeshRenderer*>(gameObject.QueryComponentExact(kClassID_MeshRenderer))->m_Materials = {
            PPtr<Material>(&MakeMaterialWithTexture())};
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int32_t index = 0; index < kUnusedMaterials; ++index)
            MakeMaterialWithTexture();
        if (GetInstanceIDMap()->Size() != 100000u)
            state.SkipWithError("the world does not hold 100,000 objects");
        state.ResumeTiming();
        const UnloadUnusedAssetsReport report = UnloadUnusedAssets(1);
        if (report.deletedCount != 2 * kUnusedMaterials)
            state.SkipWithError("the pass did not delete exactly the unused assets");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    DestroyAllLiveObjects();
}
BENCHMARK(BM_UnloadUnusedAssets)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
