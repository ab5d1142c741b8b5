/*
 * Times turning a list of materials into one linked data, beside a hand-written sequence of the
 * kit calls. Both rows use one environment, built on first use, which also creates the procedural
 * material system whose engine context the peer borrows. The UID helpers tie everything together:
 * the package's graphs, the materials and the peer's direct calls all take their numbers from
 * them.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

// Linking ten procedural materials of one archive (ten graphs, one output and two inputs each)
// into one linked data, against the same kit calls made directly (the target: at most 1.2 times).
namespace
{
namespace kit = ProceduralMaterialKit;

constexpr uint32_t kLinkedMaterials = 10;

// Gives 100 to 109 for the ten graphs, apart from the input UIDs, which start at 1000.
uint32_t LinkedOutputUID(uint32_t graph)
{
    return 100 + graph;
}

// Two numbers for each graph, so none collide: graph 3 has 1006 and 1007, and the last is 1019.
uint32_t LinkedInputUID(uint32_t graph, uint32_t input)
{
    return 1000 + graph * 2 + input;
}

// The unique pointers own the materials and the list only borrows them, in graph order. Growing
// the vector moves the pointers but not the materials, so the list's entries stay valid.
struct LinkEnvironment
{
    ProceduralMaterialArchiveData* archive = nullptr;
    std::vector<std::unique_ptr<ProceduralMaterialData>> materials;
    std::vector<ProceduralMaterialData*> list;
};

LinkEnvironment& GetLinkEnvironment()
{
    static LinkEnvironment* environment = [] {
        LinkEnvironment* made = new LinkEnvironment();
        // Has to run before the peer asks for the system's engine context, which is why the peer
        // fetches this environment first.
        CreateProceduralMaterialSystem();
        kit::PackageBuilder builder;
        for (uint32_t g = 0; g < kLinkedMaterials; ++g)
        {
            // The reference is filled at once and not used after the next AddGraph call.
            kit::PackageGraph& graph = builder.AddGraph("Graph" + std::to_string(g));
            // Sizes are given as powers of two, so {4, 4} stands for 16 x 16.
            graph.inputs = {{LinkedInputUID(g, 0), "colour", kit::kInputFloat4, kit::FloatBits(0.5f, 0.5f, 0.5f, 1.0f)},
                            {LinkedInputUID(g, 1), "$outputsize", kit::kInputInteger2, {4, 4, 0, 0}}};
            graph.outputs = {{LinkedOutputUID(g), 1, kit::Generator::ConstantColour, {LinkedInputUID(g, 0), 0}}};
        }
        const std::vector<uint8_t> package = builder.Build();
        made->archive = KV_NEW(ProceduralMaterialArchiveData, kMemProceduralMaterialKit);
        made->archive->m_PackageData.assign(package.begin(), package.end());
        for (uint32_t g = 0; g < kLinkedMaterials; ++g)
        {
            made->materials.push_back(std::make_unique<ProceduralMaterialData>());
            ProceduralMaterialData& material = *made->materials.back();
            // Repeats the name given to the graph in the package, so each material belongs to a
            // graph of its own.
            material.m_PrototypeName = "Graph" + std::to_string(g);
            // All ten materials hold the same archive, which is what lets them be linked together.
            material.HoldPackageData(made->archive);
            for (uint32_t i = 0; i < 2; ++i)
            {
                ProceduralMaterialInput input;
                input.name = i == 0 ? "colour" : "$outputsize";
                input.internalIdentifier = LinkedInputUID(g, i);
                material.m_Inputs.push_back(input);
            }
            ProceduralOutputInfo output;
            // Instance IDs run from 1 to 10, leaving zero unused.
            output.textureInstanceID = int32_t(g + 1);
            output.textureFormat = kTexFormatRGBA32;
            output.m_Mipmaps = 1;
            // The output's UID sits in the upper 32 bits: graph 3 stores 103 shifted left by 32.
            // The peer passes the bare 32-bit number to the kit.
            output.m_ProceduralTextureUID = uint64_t(LinkedOutputUID(g)) << 32;
            material.outputs.push_back(output);
            made->list.push_back(&material);
        }
        return made;
    }();
    return *environment;
}

void BM_PackProceduralMaterials(benchmark::State& state)
{
    LinkEnvironment& environment = GetLinkEnvironment();
    for (auto _ : state)
    {
        PackProceduralMaterials(environment.list);
        benchmark::DoNotOptimize(environment.list[0]->linkedData);
    }
    // Checked after the loop, so a link that failed shows as an error and not as a fast time.
    if (!environment.list[0]->linkedData || (environment.list[0]->m_Flags & kProceduralBroken))
        state.SkipWithError("the materials did not link");
}
BENCHMARK(BM_PackProceduralMaterials)->Unit(benchmark::kMicrosecond);

// The peer: the kit calls of one pass in the same order, on fixed UIDs and without materials.
void BM_PackProceduralMaterialsKitCalls(benchmark::State& state)
{
    LinkEnvironment& environment = GetLinkEnvironment();
    const dynamic_array<uint8_t>& package = environment.archive->m_PackageData;
    kit::Context* engine = GetProceduralMaterialSystemPtr()->GetEngineContext();
    // The last iteration's handle and the memory it was made on are kept as a pair, so that
    // replacing them is timed as well.
    kit::Handle* previous = nullptr;
    uint8_t* previousCopy = nullptr;
    for (auto _ : state)
    {
        kit::LinkerContext* context = nullptr;
        kit::LinkerHandle* linker = nullptr;
        kit::LinkerContextInit(&context, kit::kLinkerApiVersion, kit::kLinkerContextNumber);
        kit::LinkerContextSetCallback(context, kit::kLinkerCallbackUIDCollision, reinterpret_cast<void*>(&OnLinkerUIDCollision));
        kit::LinkerHandleInit(&linker, context);
        kit::LinkerHandlePushAssemblyMemory(linker, reinterpret_cast<const char*>(package.data()), package.size());
        // Bit patterns of the floats 0.0 and 1.0, as the channels take them as integers.
        const uint32_t zero = 0, one = 0x3F800000;
        uint32_t shuffled[kLinkedMaterials];
        for (uint32_t g = 0; g < kLinkedMaterials; ++g)
        {
            const kit::ShuffleChannel channels[4] = {{LinkedOutputUID(g), 0, zero, one}, {LinkedOutputUID(g), 1, zero, one},
                                                     {LinkedOutputUID(g), 2, zero, one}, {LinkedOutputUID(g), 0, zero, one}};
            kit::LinkerHandleCreateOutputWithShuffle(linker, &shuffled[g], kit::kFormatRGBA8, 1, 2, channels, 0);
        }
        // Clears the selection first, so that just the ten shuffled outputs added below are
        // linked.
        kit::LinkerHandleSelectOutputs(linker, kit::kSelectNone, 0);
        // Counts from 9 down to 0. The test comes before the decrement, so the unsigned counter
        // ends the loop without wrapping into the body.
        for (uint32_t g = kLinkedMaterials; g-- > 0;)
            kit::LinkerHandleSelectOutputs(linker, kit::kSelectOutput, shuffled[g]);
        const uint8_t* linked = nullptr;
        size_t size = 0;
        kit::LinkerHandleLink(linker, &linked, &size);
        // The linked bytes are the linker's, so they are copied before the linker is released. The
        // engine handle is then made on the copy, which must outlive it.
        uint8_t* copy = static_cast<uint8_t*>(KV_MALLOC_NULL(kMemProceduralMaterialKit, size, 32));
        std::memcpy(copy, linked, size);
        kit::LinkerHandleRelease(linker);
        kit::LinkerContextRelease(context);
        kit::Handle* handle = nullptr;
        kit::HandleInit(&handle, engine, copy, size);
        kit::InputDescription description{};
        // Looks up each of the 20 inputs by scanning from index 0. The break leaves only the index
        // loop, and a UID that is not there ends the scan when the kit stops returning kOk. If the
        // inputs lie in this order, that is 1 + 2 + ... + 20 = 210 calls.
        for (uint32_t g = 0; g < kLinkedMaterials; ++g)
            for (uint32_t input = 0; input < 2; ++input)
                for (uint32_t index = 0; kit::HandleGetInputDescription(handle, index, &description) == kit::kOk; ++index)
                    if (description.identifier == LinkedInputUID(g, input))
                        break;
        benchmark::DoNotOptimize(handle);
        // As a pass replaces the linked data of the one before.
        if (previous)
            kit::HandleRelease(previous);
        // Freed only after the handle made on this memory has been released.
        KV_FREE(kMemProceduralMaterialKit, previousCopy);
        previous = handle;
        previousCopy = copy;
    }
    // The loop leaves its last pair alive, so it is released here in the same order, handle before
    // memory.
    if (previous)
        kit::HandleRelease(previous);
    KV_FREE(kMemProceduralMaterialKit, previousCopy);
}
BENCHMARK(BM_PackProceduralMaterialsKitCalls)->Unit(benchmark::kMicrosecond);
} // namespace
