// Throughput of the operations transforms and renderers run every frame: matrix products and
// inverses, and conversions between quaternions and matrices. Part of the module's one benchmark
// executable, whose main is defined once for the whole module.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"

namespace
{
// The squares of the four numbers sum to 0.9, so Normalize is needed to get a unit quaternion.
const Quaternionf kRotation = Normalize(Quaternionf(0.1f, -0.4f, 0.3f, 0.8f));

// The scale differs per axis and has the product 3, so the matrix is invertible but its upper 3x3
// part is no pure rotation.
Matrix4x4f SomeTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), kRotation, Vector3f(2.0f, 0.5f, 3.0f));
    return m;
}

// Carries no scale, so it is valid input for the conversion back to a quaternion.
Matrix3x3f SomeRotationMatrix()
{
    Matrix3x3f m;
    QuaternionToMatrix(kRotation, m);
    return m;
}

// Runs operation(input, output) with the input hidden from the optimiser on every iteration.
template <class Input, class Output, class Operation>
void RunConversion(benchmark::State& state, Input input, Operation operation)
{
    // Constructed once outside the loop, so its construction is not timed; iterations overwrite
    // it.
    Output output;
    for (auto _ : state)
    {
        // The compiler must assume the input changed here, so it cannot compute the result once
        // and move the operation out of the loop.
        benchmark::DoNotOptimize(input);
        operation(input, output);
        benchmark::DoNotOptimize(output);
    }
}

void MultiplyMatrices4x4Benchmark(benchmark::State& state)
{
    // Captured by reference, which holds because RunConversion finishes its loop before this
    // function returns.
    const Matrix4x4f b = SomeTRS();
    RunConversion<Matrix4x4f, Matrix4x4f>(state, SomeTRS(),
                                          [&b](const Matrix4x4f& a, Matrix4x4f& out) { MultiplyMatrices4x4(a, b, out); });
}
BENCHMARK(MultiplyMatrices4x4Benchmark);

// Uses the same operands as the 4x4 product, so the two timings compare directly.
void MultiplyMatrices3x4Benchmark(benchmark::State& state)
{
    const Matrix4x4f b = SomeTRS();
    RunConversion<Matrix4x4f, Matrix4x4f>(state, SomeTRS(),
                                          [&b](const Matrix4x4f& a, Matrix4x4f& out) { MultiplyMatrices3x4(a, b, out); });
}
BENCHMARK(MultiplyMatrices3x4Benchmark);

void InvertMatrix4x4Benchmark(benchmark::State& state)
{
    RunConversion<Matrix4x4f, Matrix4x4f>(state, SomeTRS(), [](const Matrix4x4f& m, Matrix4x4f& out) {
        // The return value is consumed too, so the work that produces it counts as used even if
        // the call is inlined.
        benchmark::DoNotOptimize(InvertMatrix4x4(m, out));
    });
}
BENCHMARK(InvertMatrix4x4Benchmark);

// A matrix from SetTRS is affine, so this inverse and the general one can share their input.
void InvertAffineMatrixBenchmark(benchmark::State& state)
{
    RunConversion<Matrix4x4f, Matrix4x4f>(state, SomeTRS(), [](const Matrix4x4f& m, Matrix4x4f& out) {
        benchmark::DoNotOptimize(InvertAffineMatrix(m, out));
    });
}
BENCHMARK(InvertAffineMatrixBenchmark);

void SetTRSBenchmark(benchmark::State& state)
{
    // Only the rotation is hidden from the optimiser; position and scale are constants.
    RunConversion<Quaternionf, Matrix4x4f>(state, kRotation, [](const Quaternionf& q, Matrix4x4f& out) {
        out.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), q, Vector3f(2.0f, 2.0f, 2.0f));
    });
}
BENCHMARK(SetTRSBenchmark);

void QuaternionToMatrixBenchmark(benchmark::State& state)
{
    RunConversion<Quaternionf, Matrix3x3f>(state, kRotation,
                                           [](const Quaternionf& q, Matrix3x3f& out) { QuaternionToMatrix(q, out); });
}
BENCHMARK(QuaternionToMatrixBenchmark);

void MatrixToQuaternionBenchmark(benchmark::State& state)
{
    RunConversion<Matrix3x3f, Quaternionf>(state, SomeRotationMatrix(),
                                           [](const Matrix3x3f& m, Quaternionf& out) { MatrixToQuaternion(m, out); });
}
BENCHMARK(MatrixToQuaternionBenchmark);
} // namespace
