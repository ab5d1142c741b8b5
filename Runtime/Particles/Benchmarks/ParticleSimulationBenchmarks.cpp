// One frame of one particle system with the default modules and gravity, at 10,000 and 100,000
// particles, beside a plain structure-of-arrays loop of the same arithmetic (gravity, integrate,
// age, kill) over the same arrays, which replaces its dead the way the emission does.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Particles/Benchmarks/SteadyParticleSystem.h"

namespace
{
void BM_ParticleSystemFrame(benchmark::State& state)
{
    SteadyParticleSystem steady(int32_t(state.range(0)));
    ParticleSystem& system = steady.System();
    for (auto _ : state)
    {
        ParticleSystemFixture::Frame(system, kSteadyFrame);
        benchmark::DoNotOptimize(system.GetParticles().position.data());
    }
    state.counters["particles"] = double(system.GetParticleCount());
}
BENCHMARK(BM_ParticleSystemFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The arrays a plain 2D particle has, one vector each.
struct PlainParticles
{
    explicit PlainParticles(size_t n)
        : position(n), velocity(n), animatedVelocity(n), rotation(n), size(n, 1.0f), color(n), seed(n), age(n),
          invLifetime(n, 1.0f / kSteadyLifetime)
    {
        // Ages spread over the lifetime, as a steady system's are.
        for (size_t i = 0; i < n; ++i)
            age[i] = 100.0f * float(i) / float(n);
    }
    void Copy(size_t to, size_t from)
    {
        position[to] = position[from];
        velocity[to] = velocity[from];
        animatedVelocity[to] = animatedVelocity[from];
        rotation[to] = rotation[from];
        size[to] = size[from];
        color[to] = color[from];
        seed[to] = seed[from];
        age[to] = age[from];
        invLifetime[to] = invLifetime[from];
    }
    void Spawn(size_t i)
    {
        position[i] = Vector3f(0.0f, 0.0f, 0.0f);
        velocity[i] = Vector3f(0.0f, 0.0f, 1.0f);
        animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        rotation[i] = 1.0f;
        size[i] = 1.0f;
        color[i] = ColorRGBA32(255, 255, 255, 255);
        seed[i] = uint32_t(i);
        age[i] = 0.0f;
        invLifetime[i] = 1.0f / kSteadyLifetime;
    }
    std::vector<Vector3f> position, velocity, animatedVelocity;
    std::vector<float> rotation, size;
    std::vector<ColorRGBA32> color;
    std::vector<uint32_t> seed;
    std::vector<float> age, invLifetime;
};

void BM_PlainArraysFrame(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    PlainParticles particles(n);
    const Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f) * kSteadyFrame;
    for (auto _ : state)
    {
        size_t count = n;
        for (size_t i = 0; i < count;)
        {
            particles.velocity[i] += gravity;
            particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            particles.age[i] += kSteadyFrame * 100.0f * particles.invLifetime[i];
            if (particles.age[i] > 100.0f)
            {
                particles.Copy(i, --count);
                continue;
            }
            particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * kSteadyFrame;
            ++i;
        }
        for (size_t i = count; i < n; ++i)
            particles.Spawn(i);
        benchmark::DoNotOptimize(particles.position.data());
    }
    state.counters["particles"] = double(n);
}
BENCHMARK(BM_PlainArraysFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace
