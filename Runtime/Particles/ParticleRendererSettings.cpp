#include "Runtime/Particles/ParticleRendererSettings.h"

ParticleRendererSettings GetParticleRendererSettings(const ParticleSystem&)
{
    // No renderer component yet: the system is drawn by none.
    return ParticleRendererSettings();
}
