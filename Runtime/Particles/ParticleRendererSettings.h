#pragma once
// The settings of a particle system's renderer that its simulation and bounds read: the render
// mode, the stretching factors, the pivot and the largest mesh extent: those of the
// ParticleSystemRenderer on the system's game object, the renderer's defaults without one.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class ParticleSystem;

enum ParticleRenderMode : int32_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMeshParticles = 4,
};

struct ParticleRendererSettings
{
    // The system has a renderer; without one only the defaults below apply.
    bool present = false;
    int32_t renderMode = kParticleRenderBillboard;
    // Stretched mode: stretch per unit of velocity and per unit of particle size.
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    // Offset of the particle's quad or mesh, in units of its size.
    Vector3f pivot{0.0f, 0.0f, 0.0f};
    // The largest half size among the renderer's meshes; 0 when none.
    float maxMeshExtent = 0.0f;
};

ParticleRendererSettings GetParticleRendererSettings(const ParticleSystem& system);
