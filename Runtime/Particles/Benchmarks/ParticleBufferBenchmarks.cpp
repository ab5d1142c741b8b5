// Spawning 100,000 particles and killing every other one: the structure-of-arrays buffer beside
// a std::vector of the same records with swap-remove.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Fills 100,000 particles and then removes the half that is over age, once with an array per
// property and once with one record per particle. Both sides reserve their memory before the clock
// starts, write the same values and fill each gap with the last particle, so the memory layout and
// the buffer's own functions make the difference.
constexpr size_t kSpawned = 100000;

// What the buffer holds per particle of a plain 2D system.
struct ParticleRecord
{
    Vector3f position, velocity, animatedVelocity;
    float rotation, size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float agePercent, invStartLifetime;
};

// Every other particle has outlived its lifetime.
float AgeOf(size_t i)
{
    // The removal limit is 100 percent, so even indices survive and odd ones go, leaving 50,000.
    return i % 2 == 0 ? 50.0f : 150.0f;
}

void BM_ParticleBufferAddAndKill(benchmark::State& state)
{
    ParticleBuffer buffer;
    buffer.Reserve(kSpawned);
    for (auto _ : state)
    {
        buffer.Resize(0);
        const size_t first = AddParticles(buffer, int32_t(kSpawned), kSpawned);
        for (size_t i = first; i < buffer.GetParticleCount(); ++i)
        {
            buffer.position[i] = Vector3f(float(i), 0.0f, 0.0f);
            buffer.velocity[i] = Vector3f(0.0f, 1.0f, 0.0f);
            buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            buffer.rotation[2][i] = 0.0f;
            buffer.size[i] = 1.0f;
            buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
            buffer.randomSeed[i] = uint32_t(i);
            buffer.agePercent[i] = AgeOf(i);
            buffer.invStartLifetime[i] = 0.2f;
        }
        // The kill loop works on this local count, which KillParticle lowers; the buffer takes the
        // new length only at the Resize after the loop.
        size_t count = buffer.GetParticleCount();
        for (size_t i = 0; i < count;)
        {
            // After a kill the index stays, because the particle moved into the gap must be tested
            // too. At index 1 the dead particle 99,999 moves in and is killed in turn, then 99,998
            // moves in and survives.
            if (buffer.agePercent[i] > 100.0f)
                KillParticle(buffer, i, count);
            else
                ++i;
        }
        buffer.Resize(count);
        benchmark::DoNotOptimize(buffer.position.data());
    }
    // Counts the particles spawned, not the survivors, on both sides.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSpawned));
}
BENCHMARK(BM_ParticleBufferAddAndKill)->Unit(benchmark::kMicrosecond);

void BM_RecordVectorAddAndSwapRemove(benchmark::State& state)
{
    std::vector<ParticleRecord> particles;
    particles.reserve(kSpawned);
    for (auto _ : state)
    {
        // Clearing keeps the capacity, so the resize allocates nothing, but it does initialize
        // every record before the loop fills it.
        particles.clear();
        particles.resize(kSpawned);
        for (size_t i = 0; i < particles.size(); ++i)
        {
            ParticleRecord& p = particles[i];
            p.position = Vector3f(float(i), 0.0f, 0.0f);
            p.velocity = Vector3f(0.0f, 1.0f, 0.0f);
            p.animatedVelocity = Vector3f(0.0f, 0.0f, 0.0f);
            p.rotation = 0.0f;
            p.size = 1.0f;
            p.color = ColorRGBA32(255, 255, 255, 255);
            p.randomSeed = uint32_t(i);
            p.agePercent = AgeOf(i);
            p.invStartLifetime = 0.2f;
        }
        for (size_t i = 0; i < particles.size();)
        {
            if (particles[i].agePercent > 100.0f)
            {
                // One assignment moves all nine fields. When i is already the last record it is
                // copied onto itself and then dropped.
                particles[i] = particles.back();
                particles.pop_back();
            }
            else
            {
                ++i;
            }
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSpawned));
}
BENCHMARK(BM_RecordVectorAddAndSwapRemove)->Unit(benchmark::kMicrosecond);
} // namespace
