/*
 * Times reading one serialized material back from memory, with a single template body for both
 * transfer kinds so that the rows differ only in the kind and its arguments. The material is built
 * and written to bytes before the loop, and each iteration reads those bytes into the same second
 * object.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

// The checked read of a procedural material with 64 inputs, against the plain read of the same
// bytes (the target: at most three times the plain read's time).
namespace
{
// Gives each input strings, nested arrays and enum values, so the read has many small
// variable-sized parts to handle, not one flat block.
ProceduralMaterial* MaterialWithInputs(int32_t count)
{
    ProceduralMaterial* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
    material->SetName("bench");
    for (int32_t i = 0; i < count; ++i)
    {
        ProceduralMaterialInput input;
        input.name = "input" + std::to_string(i);
        input.label = "Input " + std::to_string(i);
        input.group = "group";
        input.componentLabels = {"x", "y"};
        input.alteredTexturesUID = {uint32_t(i), uint32_t(i + 1)};
        input.enumValues = {{1, "one"}, {2, "two"}};
        material->m_Data.m_Inputs.push_back(input);
    }
    return material;
}

template <class Kind>
void ReadMaterial(benchmark::State& state)
{
    // Declared first and so destroyed last: the classes must be registered before any object is
    // created.
    ObjectModelEnvironment environment(&RegisterProceduralTestClasses);
    ProceduralMaterial* written = MaterialWithInputs(64);
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    const TypeTree tree = TreeOf(*written);
    ProceduralMaterial* read = CreateObject<ProceduralMaterial>(kMemBaseObject);
    for (auto _ : state)
    {
        // Chosen at compile time. The checked kind also gets the type tree, taken from the written
        // object itself, so the tree describes exactly these bytes.
        if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
            ReadObjectBytes<Kind>(*read, bytes, 0, nullptr, &tree);
        else
            ReadObjectBytes<Kind>(*read, bytes);
        benchmark::DoNotOptimize(read->m_Data.m_Inputs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    // Both objects are destroyed by hand while the environment still exists.
    Object::DestroySingle(read);
    Object::DestroySingle(written);
}

void BM_ProceduralMaterialCheckedRead(benchmark::State& state)
{
    ReadMaterial<CheckedReadTransfer>(state);
}
BENCHMARK(BM_ProceduralMaterialCheckedRead)->Unit(benchmark::kMicrosecond);

// The peer: the plain read kind of the same bytes.
void BM_ProceduralMaterialRead(benchmark::State& state)
{
    ReadMaterial<ReadTransfer>(state);
}
BENCHMARK(BM_ProceduralMaterialRead)->Unit(benchmark::kMicrosecond);
} // namespace
