// A 4-layer, 40-state controller constant whose stored size is right: its plain read beside a
// memcpy of its bytes, with the blocks each read took. The merge of 50 clips' bindings through
// the dense hash map at 300 and 600 bindings a clip (the growth with the bindings), and beside
// the same merge through std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/BindingMerge.h"
#include "Runtime/Animation/Controller/ControllerConstantTestSupport.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using animation::testing::ControllerConstantOwner;

constexpr uint32_t kLayers = 4;
constexpr uint32_t kStatesPerLayer = 10;

// The stored bytes both read benchmarks work on. They are written once, read back to learn the
// size the constant needs, and then patched with that size.
struct StoredController
{
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);

    StoredController()
    {
        animationwriter::ControllerDescription description;
        description.layers.resize(kLayers);
        description.stateMachines.resize(kLayers);
        for (uint32_t layer = 0; layer < kLayers; ++layer)
        {
            description.layers[layer].stateMachine = layer;
            description.layers[layer].skeletonMask = {{layer, 1.0f}, {layer + 100, 0.5f}};
            for (uint32_t s = 0; s < kStatesPerLayer; ++s)
            {
                animationwriter::StateDescription state;
                // Unique over all layers, since a layer has fewer than 100 states: state 3 of
                // layer 2 gets 203.
                state.nameID = layer * 100 + s;
                state.clips = {s, s + 1};
                state.blendParameterID = 1;
                for (uint32_t t = 1; t <= 2; ++t)
                {
                    animationwriter::TransitionDescription transition;
                    // Each state leads to the next two, wrapping at the end: state 9 goes to
                    // states 0 and 1.
                    transition.destinationState = (s + t) % kStatesPerLayer;
                    transition.conditions = {{kConditionGreater, 1, float(t)}};
                    state.transitions.push_back(transition);
                }
                description.stateMachines[layer].push_back(state);
            }
        }
        description.parameters = {{1, kFloatType, 0}, {2, kBoolType, 1}, {3, kIntType, 2}};
        ControllerConstantOwner made;
        made.m_Controller = animationwriter::CreateControllerConstant(description, made.allocator);
        // The real size is known only after a read, so this value stands in the stream until the
        // copy below replaces it.
        made.m_ControllerSize = 0xFFFFFFFFu;
        BlobTransferContext context;
        std::vector<uint8_t> stored = blobtesting::WriteBlob(made, context);
        // A trial read into an owner of its own, whose allocator then tells how many bytes the
        // constant took.
        ControllerConstantOwner probe;
        blobtesting::ReadBlob<ReadTransfer>(probe, stored, context);
        const uint32_t rightSize = uint32_t(probe.allocator.GetTailUsedBytes());
        // Overwrites the first four bytes of the stream, so the size must stay the first stored
        // field, in the byte order of this machine.
        std::memcpy(stored.data(), &rightSize, sizeof(rightSize));
        bytes.assign(stored.begin(), stored.end());
    }
};

// Built on the first call and shared after. The benchmarks call it before their loops, so building
// is not timed, and both work on the same bytes.
const StoredController& GetStoredController()
{
    static const StoredController controller;
    return controller;
}

void BM_ControllerConstantPlainRead(benchmark::State& state)
{
    const StoredController& controller = GetStoredController();
    size_t blocks = 0;
    for (auto _ : state)
    {
        // A new owner for each pass, so each read starts with an empty allocator. Its destruction
        // at the end of the pass is part of the measured time.
        ControllerConstantOwner owner;
        blobtesting::BlobRoot<ControllerConstantOwner> root{&owner};
        MemoryCacheReader provider(controller.bytes);
        ReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(provider, 0, controller.bytes.size());
        transfer.TransferRoot(root);
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(owner.m_Controller);
        // Has to be taken before the owner goes out of scope with its blocks.
        blocks += owner.allocator.GetBlockCount();
    }
    // The sum is divided by the iterations, which gives the blocks of one read: 1000 passes of one
    // block each show as 1.
    state.counters["blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(controller.bytes.size()));
}
BENCHMARK(BM_ControllerConstantPlainRead);

// The peer: the same bytes copied into a block of their size.
void BM_ControllerConstantMemcpy(benchmark::State& state)
{
    const StoredController& controller = GetStoredController();
    // Allocated once outside the loop, so unlike the read above this measures copying alone.
    std::vector<uint8_t> destination(controller.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), controller.bytes.data(), controller.bytes.size());
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as seen; otherwise it could drop copies that
        // the next pass overwrites.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(controller.bytes.size()));
}
BENCHMARK(BM_ControllerConstantMemcpy);

constexpr size_t kMergedClips = 50;

// 50 clips of the given bindings each over a pool of twice as many properties (half of them
// transforms), so every property appears in about half of the clips. Bindings only: every curve
// counts as animated.
struct MergeClips
{
    // The sources point into this vector and the muscle clips into the curves, so none of them may
    // grow once the constructor is done.
    std::vector<dynamic_array<GenericBinding>> bindings;
    std::vector<Clip> curves = std::vector<Clip>(kMergedClips);
    std::vector<ClipMuscleConstant> muscleClips = std::vector<ClipMuscleConstant>(kMergedClips);
    std::vector<BindingMergeSource> sources;

    explicit MergeClips(uint32_t bindingsPerClip)
    {
        // A fixed seed, so every run and both maps merge the same lists.
        uint32_t random = 12345;
        for (size_t c = 0; c < kMergedClips; ++c)
        {
            dynamic_array<GenericBinding>& list = bindings.emplace_back(kMemAnimation);
            for (uint32_t b = 0; b < bindingsPerClip; ++b)
            {
                random = random * 1664525u + 1013904223u;
                // The low bits of such a generator repeat after short periods, so they are shifted
                // out first. For 300 bindings the result lies in 0 to 599; a clip can draw the
                // same property twice.
                const uint32_t property = (random >> 8) % (2 * bindingsPerClip);
                // Paths and attribute names are CRC-32 values: spread over all 32 bits.
                GenericBinding binding;
                // Two neighbouring properties share a path: 10 and 11 both use 6 times the factor.
                // The factor is odd, so different paths stay different after the 32-bit wrap.
                binding.path = (property / 2 + 1) * 2654435761u;
                if (property % 2)
                {
                    binding.classID = kClassID_Transform;
                    // One of 1, 2 or 3: property 11 gives 1 + 2 = 3.
                    binding.attribute = 1 + property % 3;
                }
                else
                {
                    binding.classID = kClassID_Animator;
                    binding.attribute = (property + 7) * 2246822519u;
                }
                list.push_back(binding);
            }
            muscleClips[c].m_Clip.Set(&curves[c]);
        }
        // A second loop, because the first one may still move the lists while the vector grows,
        // which would leave earlier pointers dangling.
        for (size_t c = 0; c < kMergedClips; ++c)
            sources.push_back({&muscleClips[c], &bindings[c]});
    }
};

// The caller makes and prepares the map, so that setup stays out of the timing. The entries are
// new in each pass, so their growth is measured.
template <class Map>
void BM_Merge(benchmark::State& state, Map& lookup)
{
    const MergeClips clips(uint32_t(state.range(0)));
    size_t entryCount = 0;
    for (auto _ : state)
    {
        std::vector<BindingMergeEntry> entries;
        // Without this, every pass after the first would find the properties of the pass before.
        lookup.clear();
        MergeClipBindings(clips.sources.data(), kMergedClips, entries, lookup);
        entryCount = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["properties"] = double(entryCount);
    // Counts bindings, 50 × 300 = 15000 a pass for the smaller size, so the rates of both sizes
    // compare directly.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMergedClips) * state.range(0));
}

void BM_MergeDenseHashMap(benchmark::State& state)
{
    BindingMergeMap lookup;
    PrepareMergeMap(lookup);
    BM_Merge(state, lookup);
}
BENCHMARK(BM_MergeDenseHashMap)->Arg(300)->Arg(600);

// The peer: the same merge through the standard library's hash map.
void BM_MergeUnorderedMap(benchmark::State& state)
{
    // The keys are pointers, so the given hash and comparison decide which bindings count as one
    // property; the defaults would compare addresses and merge nothing across clips.
    std::unordered_map<const GenericBinding*, uint32_t, BindingHash, SameProperty> lookup;
    BM_Merge(state, lookup);
}
BENCHMARK(BM_MergeUnorderedMap)->Arg(300);
} // namespace
