// The global pose of a skeleton beside a plain loop of 4x4 matrix products over the same parent
// list (the same walk done with the engine's matrices), at two sizes to show the cost is linear.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
using namespace pelvaro;

// Times two ways of turning local joint transforms into global ones over a random skeleton. One
// BenchmarkSkeleton holds the same pose twice, as xforms for ComputeGlobalPose and as matrices for
// the product loop, and is built before the timed loop starts. Both loops overwrite the same
// global buffers on each pass and report joints per second.
struct BenchmarkSkeleton
{
    memory::ChainedAllocator allocator;
    skeleton::Skeleton* skeleton;
    skeleton::SkeletonPose* local;
    skeleton::SkeletonPose* global;
    std::vector<Matrix4x4f> localMatrices;
    std::vector<Matrix4x4f> globalMatrices;

    explicit BenchmarkSkeleton(uint32_t count)
    {
        // Seeding with the count gives both benchmarks the same tree and pose at a given size, so
        // their times compare.
        std::mt19937 random(count);
        std::uniform_real_distribution<float> unit(-1, 1);
        skeleton = skeleton::CreateSkeleton(count, 0, allocator);
        local = skeleton::CreateSkeletonPose(*skeleton, allocator);
        global = skeleton::CreateSkeletonPose(*skeleton, allocator);
        localMatrices.resize(count);
        globalMatrices.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The parent is drawn from the joints before i, so parents precede their children; the
            // single forward pass over the matrices depends on it. Joint 5 gets a parent from 0 to
            // 4.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : int32_t(random() % i);
            math::xform& x = local->m_X[i];
            x.t = {unit(random), unit(random), unit(random), 0};
            // With w at 1 the length is at least 1, so the divisions below cannot meet zero.
            const math::float4 q{unit(random), unit(random), unit(random), 1};
            const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            x.q = {q.x / n, q.y / n, q.z / n, q.w / n};
            localMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                                    Vector3f(1, 1, 1));
        }
    }
};

void BM_ComputeGlobalPose(benchmark::State& state)
{
    BenchmarkSkeleton data(uint32_t(state.range(0)));
    for (auto _ : state)
    {
        skeleton::ComputeGlobalPose(*data.skeleton, *data.local, *data.global);
        // Makes the result count as used, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(data.global->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeGlobalPose)->Arg(100)->Arg(1000);

void BM_MatrixProductsOverParents(benchmark::State& state)
{
    BenchmarkSkeleton data(uint32_t(state.range(0)));
    const skeleton::Node* nodes = data.skeleton->m_Node.Get();
    for (auto _ : state)
    {
        // The root's parent is -1, which is no index, so it is copied and the loop starts at 1.
        data.globalMatrices[0] = data.localMatrices[0];
        for (size_t i = 1; i < data.localMatrices.size(); ++i)
            MultiplyMatrices4x4(data.globalMatrices[size_t(nodes[i].m_ParentId)], data.localMatrices[i],
                                data.globalMatrices[i]);
        benchmark::DoNotOptimize(data.globalMatrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MatrixProductsOverParents)->Arg(100)->Arg(1000);
} // namespace
