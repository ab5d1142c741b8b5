#pragma once
// Benchmarks only: one particle system with the default modules and gravity holding about a
// given number of particles, whose emission replaces the ones that die, warmed up past a whole
// lifetime so that every array has reached its size.
#include <cstdint>

#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/LogCapture.h"

constexpr float kSteadyFrame = 1.0f / 60.0f;
constexpr float kSteadyLifetime = 5.0f;

class SteadyParticleSystem : public ParticleSystemFixture
{
public:
    explicit SteadyParticleSystem(int32_t particles) : m_System(NewSystem())
    {
        ParticleSystemModules& modules = m_System.GetModules();
        modules.initial.maxNumParticles = particles;
        modules.initial.gravityModifier = 1.0f;
        modules.initial.startLifetime.scalar = kSteadyLifetime;
        modules.initial.startLifetime.RebuildOptimized();
        modules.emission.rate.scalar = float(particles) / kSteadyLifetime;
        modules.emission.rate.RebuildOptimized();
        m_System.Play();
        // The stripped-physics warning of the first frame stays out of the benchmark's output.
        LogCapture quiet;
        for (float t = 0.0f; t < kSteadyLifetime + 1.0f; t += kSteadyFrame)
            Frame(m_System, kSteadyFrame);
    }

    ParticleSystem& System() { return m_System; }

private:
    ParticleSystem& m_System;
};
