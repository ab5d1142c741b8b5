// Legacy particles: a frame of 100 ellipsoid emitters of 1,000 particles each with animators
// (emission, ageing, colour keys, random forces), beside a plain loop of the same arithmetic over
// plain arrays; and the world collider's pass over 5,000 moving particles, beside a plain loop of
// the same 5,000 casts on the same physics double.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Particles/Legacy/LegacyParticleQuads.h"
#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"

namespace
{
// Times three pairs of benchmarks, each an engine path and a bare loop or standard sort to judge
// it against. Both sides of the emitter pair run 120 frames before the clock starts, so births and
// deaths balance by the time a frame is measured. The collider pair needs a LegacyBareFloor alive
// throughout, because casts reach it through the registered IRaycast. The sort pair refills its
// input on each iteration with the timer paused.
constexpr int kLegacyEmitters = 100;
constexpr int kLegacyParticlesEach = 1000;
constexpr float kLegacyFrame = 1.0f / 60.0f;

// A floor at y = 0 and nothing else; no bookkeeping, so the cast costs only its arithmetic.
class LegacyBareFloor final : public IRaycast
{
public:
    // Construction alone puts the floor in place for code that asks GetIRaycast. The destructor
    // clears the registration instead of restoring an earlier one, so the lifetimes of two floors
    // must not overlap.
    LegacyBareFloor() { SetIRaycast(this); }
    ~LegacyBareFloor() override { SetIRaycast(nullptr); }
    bool Raycast(const Ray& ray, uint32_t, int32_t, RaycastHit& hit, float maxDistance) override
    {
        // Written as a negated comparison so that level and rising rays, and a NaN direction, all
        // miss. This also keeps the division below away from zero. An origin under the floor
        // misses too.
        if (!(ray.m_Direction.y < 0.0f) || ray.m_Origin.y < 0.0f)
            return false;
        // The result is a distance in units only for a direction of unit length: from a height of
        // 3 with a y direction of -0.5 it is 6. A miss leaves hit untouched.
        const float distance = ray.m_Origin.y / -ray.m_Direction.y;
        if (distance > maxDistance)
            return false;
        hit.m_Point = ray.m_Origin + ray.m_Direction * distance;
        hit.m_Normal = Vector3f(0.0f, 1.0f, 0.0f);
        return true;
    }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
};

void BM_LegacyEmittersFrame(benchmark::State& state)
{
    ParticleSystemFixture fixture;
    ReseedAllLegacyGenerators();
    std::vector<EllipsoidParticleEmitter*> emitters;
    for (int i = 0; i < kLegacyEmitters; ++i)
    {
        auto& emitter = *CreateGameObject("Sparks", {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"})
                             .QueryComponent<EllipsoidParticleEmitter>();
        // Equal limits take the spread out of the emission, and the same is done for the energy.
        // With 1,000 births a second and one second of life, each emitter holds about 1,000
        // particles.
        emitter.minEmission = emitter.maxEmission = float(kLegacyParticlesEach);
        emitter.minEnergy = emitter.maxEnergy = 1.0f;
        emitter.rndVelocity = Vector3f(1, 1, 1);
        emitter.GetGameObject().QueryComponent<ParticleAnimator>()->rndForce = Vector3f(1, 1, 1);
        emitters.push_back(&emitter);
    }
    // 120 frames are two seconds, twice a particle's life, so the timed frames see a full
    // population that no longer grows.
    for (int frame = 0; frame < 120; ++frame)
        ParticleEmitter::UpdateAllEmitters(kLegacyFrame);
    for (auto _ : state)
        ParticleEmitter::UpdateAllEmitters(kLegacyFrame);
    // The first emitter's count stands for the rest, since all 100 share the same settings.
    state.counters["particles"] = double(emitters[0]->GetParticleCount()) * kLegacyEmitters;
}
BENCHMARK(BM_LegacyEmittersFrame)->Unit(benchmark::kMicrosecond);

// The same frame written as one plain loop over plain arrays: the emission count, the ellipsoid
// launch's draws and functions, then ageing, removal, colour keys, forces and bounds.
struct PlainLegacyEmitter
{
    std::vector<LegacyParticle> particles;
    // The fraction of a particle left over from the last frame's emission, from 0 up to but not
    // including 1.
    float accumulator = 0;
    Vector3f low, high;
};

// Makes one particle at the cost of a real launch. Several draws have equal limits or a result
// that is dropped; they still advance the generator, so removing one would shift the numbers of
// every later draw.
void PlainLegacyLaunch(Rand& rand, LegacyParticle& p)
{
    p.initialEnergy = LegacyRandomBetween(rand, 1.0f, 1.0f);
    // The frame that launches a particle also ages it, so one frame of energy is added in advance.
    // The particle ends its first frame at 1.001, is at 0.001 after 60 more and goes on the next,
    // which makes 61 frames alive and about 1,017 particles per emitter.
    p.energy = p.initialEnergy + kLegacyFrame + 0.001f;
    LegacyRandomBetween(rand, 0.0f, kLegacyFrame);
    LegacyRandomFloat(rand);
    Vector3f ball[2];
    for (Vector3f& b : ball)
    {
        // An even spread over the unit ball: c is the height on the sphere, a the angle around it
        // and ring the circle's radius at that height, 0.8 for a c of 0.6. The cube root keeps the
        // centre from crowding: a draw of 0.125 gives a radius of 0.5, and that inner ball holds
        // an eighth of the volume.
        const float c = LegacyRandomBetween(rand, -1.0f, 1.0f);
        const float a = LegacyRandomBetween(rand, 0.0f, 6.2831855f);
        const float r = std::cbrt(LegacyRandomBetween(rand, 0.0f, 1.0f));
        const float ring = std::sqrt(1.0f - c * c);
        b = Vector3f(ring * std::cos(a), ring * std::sin(a), c) * r;
    }
    p.position = ball[0];
    p.velocity = ball[1];
    p.rotation = 0.0f;
    // Turns degrees into radians, so 90 would become about 1.571; here the draw is 0.
    p.angularVelocity = LegacyRandomBetween(rand, 0.0f, 0.0f) / 360.0f * 2.0f * 3.1415927f;
    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = LegacyRandomBetween(rand, 0.1f, 0.1f);
}

void BM_PlainLegacyFrameLoop(benchmark::State& state)
{
    // All emitters share these three generators, so the order of emitters and particles decides
    // which numbers each one gets.
    Rand emission(5), placement(3), animation(2);
    std::vector<PlainLegacyEmitter> emitters(kLegacyEmitters);
    const uint32_t keys[5] = {0x0AFFFFFFu, 0xB4FFFFFFu, 0xFFFFFFFFu, 0xB4FFFFFFu, 0x0AFFFFFFu};
    const float damping = std::pow(1.0f, kLegacyFrame);
    const Vector3f R = Vector3f(1, 1, 1) * kLegacyFrame;
    auto frame = [&] {
        for (PlainLegacyEmitter& e : emitters)
        {
            // At 1,000 a second a frame is owed 16.67 particles: the first launches 16 and carries
            // 0.67, the second has 17.33 and launches 17. Without the carry the rate would drop to
            // 960 a second.
            const float amount = LegacyRandomBetween(emission, 1000.0f, 1000.0f) * kLegacyFrame + e.accumulator;
            const uint32_t count = uint32_t(amount);
            e.accumulator = amount - float(count);
            for (uint32_t k = 0; k < count; ++k)
            {
                e.particles.emplace_back();
                PlainLegacyLaunch(placement, e.particles.back());
            }
            // The box starts inside out so that the first surviving particle sets both corners. An
            // emitter with no survivors keeps it that way.
            e.low = Vector3f(INFINITY, INFINITY, INFINITY);
            e.high = -e.low;
            for (size_t i = 0; i < e.particles.size();)
            {
                LegacyParticle& p = e.particles[i];
                p.energy -= kLegacyFrame;
                if (p.energy <= 0.0f)
                {
                    // The last particle fills the gap and i stays put, because the moved particle
                    // has not been aged yet this frame. Order is not preserved.
                    p = e.particles.back();
                    e.particles.pop_back();
                    continue;
                }
                // Energy runs down, so a particle starts at the last key and ends at the first. A
                // newborn with 1.001 of energy would give 4.004; the cut just below 4 keeps key at
                // 3 and key + 1 inside the five entries.
                const float t = std::min(p.energy * 4.0f / p.initialEnergy, 4.0f - 0.00001f);
                const uint32_t key = uint32_t(t);
                // The weight between the two keys as a rounded value from 0 to 255: a t of 2.5
                // gives key 2 and weight 128.
                const uint32_t s = uint32_t((t - float(key)) * 255.0f + 0.5f);
                const uint32_t c = LerpColor32(keys[key], keys[key + 1], s);
                p.color = ColorRGBA32(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24));
                Vector3f v = p.velocity;
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float r = LegacyRandomFloat(animation);
                    // The force term equals R * (1 - 2r), a push between -R and +R on each axis: a
                    // draw of 0.25 adds half of R, or 1/120.
                    v[axis] = damping * v[axis] + (R[axis] * (1.0f - r) - R[axis] * r);
                }
                // The cross product with a zero vector changes nothing, like the damping of 1 and
                // the size factor of 1; they stand for work the animator's arithmetic includes.
                v = v + Cross(Vector3f::zero, v);
                p.velocity = v;
                p.position += v * kLegacyFrame;
                p.size *= 1.0f;
                e.low = Vector3f(std::min(e.low.x, p.position.x), std::min(e.low.y, p.position.y),
                                 std::min(e.low.z, p.position.z));
                e.high = Vector3f(std::max(e.high.x, p.position.x), std::max(e.high.y, p.position.y),
                                  std::max(e.high.z, p.position.z));
                p.rotation += p.angularVelocity * kLegacyFrame;
                ++i;
            }
        }
    };
    for (PlainLegacyEmitter& e : emitters)
        e.particles.reserve(kLegacyParticlesEach);
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize(emitters[0].particles.data());
    }
    state.counters["particles"] = double(emitters[0].particles.size()) * kLegacyEmitters;
}
BENCHMARK(BM_PlainLegacyFrameLoop)->Unit(benchmark::kMicrosecond);

constexpr int kLegacyColliding = 5000;

// Particles falling at 1 unit per second from 1 unit up: nothing reaches the floor, every one
// is cast.
void FillLegacyFalling(LegacyParticleArray& particles)
{
    particles.resize(0);
    // Lays the particles out as a grid of 100 by 50, so the last one is at (99, 1, 49).
    for (int i = 0; i < kLegacyColliding; ++i)
        particles.push_back(MakeLegacyParticle(Vector3f(float(i % 100), 1.0f, float(i / 100)), Vector3f(0, -1, 0),
                                               1.0f, 0.1f));
}

void BM_WorldColliderPass(benchmark::State& state)
{
    ParticleSystemFixture fixture;
    LegacyBareFloor floor;
    auto& collider = *CreateGameObject("Sparks", {"Transform", "EllipsoidParticleEmitter", "WorldParticleCollider"})
                          .QueryComponent<WorldParticleCollider>();
    LegacyParticleArray particles(kMemParticles);
    FillLegacyFalling(particles);
    ParticleEmitterInfo info;
    info.worldSpace = true;
    for (auto _ : state)
    {
        collider.CollideParticles(particles, info, kLegacyFrame);
        benchmark::DoNotOptimize(particles.data());
    }
    state.counters["particles"] = double(particles.size());
}
BENCHMARK(BM_WorldColliderPass)->Unit(benchmark::kMicrosecond);

void BM_PlainCastLoop(benchmark::State& state)
{
    LegacyBareFloor floor;
    // Must come after the floor is built, since its constructor is what registers it. The cast
    // then goes through the same virtual interface.
    IRaycast* raycast = GetIRaycast();
    LegacyParticleArray particles(kMemParticles);
    FillLegacyFalling(particles);
    for (auto _ : state)
    {
        int hits = 0;
        for (const LegacyParticle& p : particles)
        {
            const Vector3f step = p.velocity * kLegacyFrame;
            // The division below relies on every particle moving; at 1 unit per second the length
            // is 1/60.
            const float length = Magnitude(step);
            RaycastHit hit;
            // The ray starts one step behind the particle and reaches half its size beyond it, so
            // a surface crossed during the step would be found.
            hits += raycast->Raycast(Ray{p.position - step, step / length}, ~0u, 0, hit, p.size * 0.5f + length);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainCastLoop)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// SortedFacing's sort of a reversed array of 16,250 particles (nearest first), beside std::sort of
// the same depths alone.
LegacyParticleArray ReversedForSort()
{
    LegacyParticleArray particles(kMemParticles);
    for (uint32_t i = 0; i < kMaxLegacyParticles; ++i)
        particles.push_back(MakeLegacyParticle(Vector3f(0, 0, -float(i)), Vector3f::zero));
    return particles;
}

void BM_SortedFacingReversed(benchmark::State& state)
{
    const LegacyParticleArray reversed = ReversedForSort();
    LegacyParticleArray particles(kMemParticles);
    for (auto _ : state)
    {
        // Sorting leaves the array in order, so the reversed input has to be put back each time;
        // the pause keeps that copy out of the result.
        state.PauseTiming();
        particles = reversed;
        state.ResumeTiming();
        SortLegacyParticlesFarthestFirst(particles, Matrix4x4f::identity);
        benchmark::DoNotOptimize(particles.data());
    }
}
BENCHMARK(BM_SortedFacingReversed)->Unit(benchmark::kMillisecond);

void BM_StdSortOfTheDepths(benchmark::State& state)
{
    std::vector<float> reversed;
    for (uint32_t i = 0; i < kMaxLegacyParticles; ++i)
        reversed.push_back(float(i));
    std::vector<float> depths;
    for (auto _ : state)
    {
        // Only the sort is timed, not the copy that refills the vector.
        state.PauseTiming();
        depths = reversed;
        state.ResumeTiming();
        std::sort(depths.begin(), depths.end());
        benchmark::DoNotOptimize(depths.data());
    }
}
BENCHMARK(BM_StdSortOfTheDepths)->Unit(benchmark::kMillisecond);
} // namespace
