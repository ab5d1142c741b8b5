// A 300-curve muscle clip constant whose stored size is right: its plain read beside a memcpy of
// its bytes, and its checked read beside the plain read. Each read counts the blocks its chain
// took, which the right size keeps at one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/MuscleClipTestSupport.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"

namespace
{
using namespace pelvaro;
using animation::testing::MuscleClipOwner;

// Each of the three encodings gets this many curves, so the clip has 300 in all.
constexpr uint32_t kCurvesPerEncoding = 100;
constexpr int32_t kFrames = 30;

// The stored constant, with the size field set to what a read of it takes.
struct StoredClip
{
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);
    TypeTree tree;

    // Builds the clip, writes it once with an unbounded size, reads that back to measure what the
    // constant really takes, then patches the measured size into the bytes. The timed reads start
    // from this finished state.
    StoredClip()
    {
        animationwriter::ClipCurves curves;
        curves.streamedCurveCount = kCurvesPerEncoding;
        for (int32_t f = 0; f < kFrames; ++f)
        {
            // Keys sit at f / 30 seconds, so the last frame is at 29/30. The coefficients {0, 0,
            // 1, c} make curve c the line c + t from the key's time on.
            animationwriter::StreamedFrame frame{float(f) / kFrames, {}};
            for (uint32_t c = 0; c < kCurvesPerEncoding; ++c)
                frame.keys.push_back({c, {0, 0, 1, float(c)}});
            curves.streamedFrames.push_back(frame);
        }
        curves.denseCurveCount = kCurvesPerEncoding;
        curves.denseFrameCount = kFrames;
        curves.denseSampleRate = kFrames;
        // 30 frames of 100 curves give 3000 samples, stored frame after frame.
        curves.denseSamples.assign(size_t(kFrames) * kCurvesPerEncoding, 0.5f);
        curves.constants.assign(kCurvesPerEncoding, 1);
        // Bindings, deltas and reference values run over all 300 curves: 0 to 99 streamed, 100 to
        // 199 dense, 200 to 299 constant.
        for (uint32_t i = 0; i < 3 * kCurvesPerEncoding; ++i)
        {
            curves.binding.push_back({i, 7, kFloatType, i});
            curves.deltas.push_back({0, 1});
            curves.referencePose.push_back(0.25f);
        }
        MuscleClipOwner made;
        made.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, made.allocator);
        // With a size beyond the data, the probe's read reserves a single block large enough for
        // the whole constant, so the bytes used in the tail are the full need. A small size would
        // split the pieces over blocks and the tail would tell only part of it.
        made.m_MuscleClipSize = 0xFFFFFFFFu;
        BlobTransferContext context;
        std::vector<uint8_t> stored = blobtesting::WriteBlob(made, context);
        MuscleClipOwner probe;
        blobtesting::ReadBlob<ReadTransfer>(probe, stored, context);
        const uint32_t rightSize = uint32_t(probe.allocator.GetTailUsedBytes());
        // The size is the first field stored, so the patch goes to the start of the bytes.
        std::memcpy(stored.data(), &rightSize, sizeof(rightSize));
        bytes.assign(stored.begin(), stored.end());
        tree = blobtesting::BlobTypeTree(made);
    }
};

// The static is built on the first call. Both callers fetch it ahead of their timed loop, which
// keeps the building out of the measurement.
const StoredClip& GetStoredClip()
{
    static const StoredClip clip;
    return clip;
}

struct Lookups
{
    uint64_t all = 0;
    uint64_t planned = 0;
};

// The checked read's field lookups, and how many of them its plan answered.
template <class Kind>
Lookups ReadOnce(const StoredClip& clip, MuscleClipOwner& owner)
{
    blobtesting::BlobRoot<MuscleClipOwner> root{&owner};
    MemoryCacheReader provider(clip.bytes);
    Kind transfer(0, kMemTempAlloc);
    // The checked read matches fields against the stored type tree, so it needs the tree before
    // the transfer starts; the plain read takes the bytes in declared order.
    if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
        transfer.SetStoredType(clip.tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, clip.bytes.size());
    transfer.TransferRoot(root);
    transfer.GetCachedReader().End();
    if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
        return {transfer.GetChildLookupCount(), transfer.GetPlannedLookupCount()};
    else
        return {};
}

template <class Kind>
void BM_MuscleClipRead(benchmark::State& state)
{
    const StoredClip& clip = GetStoredClip();
    size_t blocks = 0;
    Lookups lookups;
    for (auto _ : state)
    {
        // A new owner for each pass starts with an empty chain, so allocating the blocks is part
        // of the measured time.
        MuscleClipOwner owner;
        // Overwritten on each pass: the counters below show the lookups of one read, not a sum.
        lookups = ReadOnce<Kind>(clip, owner);
        benchmark::DoNotOptimize(owner.m_MuscleClip);
        blocks += owner.allocator.GetBlockCount();
    }
    // The sum over all passes is divided by the iterations, so a right stored size shows as 1.
    state.counters["blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
    {
        state.counters["lookups"] = double(lookups.all);
        state.counters["planned"] = double(lookups.planned);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(clip.bytes.size()));
}
void BM_MuscleClipPlainRead(benchmark::State& state)
{
    BM_MuscleClipRead<ReadTransfer>(state);
}
void BM_MuscleClipCheckedRead(benchmark::State& state)
{
    BM_MuscleClipRead<CheckedReadTransfer>(state);
}
BENCHMARK(BM_MuscleClipPlainRead);
BENCHMARK(BM_MuscleClipCheckedRead);

// The peer: the same bytes copied into a block of their size.
void BM_MuscleClipMemcpy(benchmark::State& state)
{
    const StoredClip& clip = GetStoredClip();
    // Allocated once outside the loop, so the copy is timed without any allocation.
    std::vector<uint8_t> destination(clip.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), clip.bytes.data(), clip.bytes.size());
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy is not dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(clip.bytes.size()));
}
BENCHMARK(BM_MuscleClipMemcpy);
} // namespace
