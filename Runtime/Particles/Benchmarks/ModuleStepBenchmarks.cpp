// The clamp, force, rotation, colour and size modules over 100,000 particles with constant and
// optimized curves (an optimized curve never reaches its keys), beside a plain loop of the same
// arithmetic over the same arrays: the clamp's cut to a constant limit, a constant force, a
// constant spin, the colour of a baked two-key gradient at the age and the size times a ramp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Runs five particle modules one after another, each over the whole buffer, and then does the same
// work in a single pass that finishes one particle before the next. Both sides start from the
// particles FillParticles makes and never refill them, so velocity and spin carry over between
// iterations. Colours and sizes go to separate arrays and are worked out afresh from the buffer
// each time.
constexpr size_t kModuleParticles = 100000;
constexpr float kModuleStep = 1.0f / 60.0f;
const ColorRGBA32 kFrom(255, 128, 0, 255);
const ColorRGBA32 kTo(0, 64, 255, 0);

void FillParticles(ParticleBuffer& buffer)
{
    // Has to come before the loop, which writes to the angular velocity array.
    buffer.AddAngularVelocity();
    for (size_t i = 0; i < kModuleParticles; ++i)
    {
        // Gives a spread of speeds on both sides of the 2.5 limit: an f of 0 makes a speed of
        // about 2.24, an f of 0.9 about 3.08. The clamp therefore meets both cases at the start.
        const float f = float(i % 997) / 997.0f;
        PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f * f, 1.0f, 2.0f - f), 5.0f,
                      100.0f * float((i * 7919) % kModuleParticles) / float(kModuleParticles));
        buffer.angularVelocity[2][i] = 0.0f;
    }
}

void BM_ModuleSteps(benchmark::State& state)
{
    ParticleBuffer buffer;
    FillParticles(buffer);
    ClampVelocityModule clamp;
    clamp.magnitude.SetScalar(2.5f);
    ForceModule force;
    force.x.SetScalar(0.0f);
    force.y.SetScalar(-1.0f);
    force.z.SetScalar(0.0f);
    RotationModule rotation;
    rotation.curve.SetScalar(2.0f);
    ColorModule color;
    color.gradient.minMaxState = kMinMaxGradient;
    color.gradient.maxGradient = curvetest::TwoKeyGradient(kFrom, kTo);
    SizeModule size;
    curvetest::SetRamp(size.curve, 0.5f, 1.5f);
    // A ramp evaluated from its keys would time a different path, so the run is reported as an
    // error instead.
    if (!size.curve.IsOptimized())
        state.SkipWithError("the size ramp is not optimized");
    std::vector<ColorRGBA32> colors(kModuleParticles);
    std::vector<float> sizes(kModuleParticles);
    const ParticleMainSettings settings;
    const ParticlePlaybackState playback;
    for (auto _ : state)
    {
        // The force comes before the clamp, so the limit also applies to the speed just gained.
        // The plain loop keeps this order.
        force.Update(settings, playback, buffer, 0, kModuleParticles, kModuleStep);
        clamp.Update(settings, playback, buffer, 0, kModuleParticles, kModuleStep);
        rotation.Update(buffer, 0, kModuleParticles, 0.0f);
        // The module changes the colours it is handed in place, so they are reset from the buffer
        // first; otherwise each iteration would tint the last one's result. The sizes below are
        // reset for the same reason.
        std::copy(buffer.color.begin(), buffer.color.end(), colors.begin());
        color.UpdateRenderData(buffer, colors.data(), 0, kModuleParticles);
        std::copy(buffer.size.begin(), buffer.size.end(), sizes.begin());
        size.UpdateRenderData(buffer, sizes.data(), 0, kModuleParticles);
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::DoNotOptimize(buffer.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_ModuleSteps)->Unit(benchmark::kMicrosecond);

void BM_PlainModuleLoop(benchmark::State& state)
{
    ParticleBuffer buffer;
    FillParticles(buffer);
    BakedGradient gradient;
    curvetest::TwoKeyGradient(kFrom, kTo).Bake(gradient);
    MinMaxCurve ramp;
    curvetest::SetRamp(ramp, 0.5f, 1.5f);
    const TwoSegmentPolynomial polynomial = ramp.maxPolynomial;
    std::vector<ColorRGBA32> colors(kModuleParticles);
    std::vector<float> sizes(kModuleParticles);
    // The constant force of -1 on y times the step, worked out once for all particles.
    const Vector3f push(0.0f, -kModuleStep, 0.0f);
    for (auto _ : state)
    {
        Vector3f* velocity = buffer.velocity.data();
        const Vector3f* animated = buffer.animatedVelocity.data();
        const float* age = buffer.agePercent.data();
        float* spin = buffer.angularVelocity[2].data();
        for (size_t i = 0; i < kModuleParticles; ++i)
        {
            velocity[i] += push;
            // The limit holds for the sum of both velocities, but only the particle's own is
            // stored, so the animated part is taken off again after scaling. A sum of (3, 0, 4)
            // has speed 5 and is halved to (1.5, 0, 2).
            const Vector3f u = velocity[i] + animated[i];
            const float speed = Magnitude(u);
            if (speed > 2.5f)
                velocity[i] = u * (2.5f / speed) - animated[i];
            spin[i] += 2.0f;
            // Ages are stored in percent, while the gradient and the polynomial take 0 to 1.
            const float t = age[i] * 0.01f;
            colors[i] = ModulateColor(buffer.color[i], EvaluateBakedGradient(gradient, t));
            const float factor = polynomial.Evaluate(t);
            // A negative factor would turn the size negative, so it is cut to zero.
            sizes[i] = buffer.size[i] * (factor > 0.0f ? factor : 0.0f);
        }
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::DoNotOptimize(buffer.velocity.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kModuleParticles));
}
BENCHMARK(BM_PlainModuleLoop)->Unit(benchmark::kMicrosecond);
} // namespace
