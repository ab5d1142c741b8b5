/*
 * Sets and bounds the main settings, rebuilding the delay curve whenever its scalar is written.
 */
#include "Runtime/Particles/ParticleMainSettings.h"

#include "Runtime/Particles/ConsistencyClamps.h"

ParticleMainSettings::ParticleMainSettings()
{
    startDelay.scalar = 0.0f;
    startDelay.RebuildOptimized();
}

void ParticleMainSettings::CheckConsistency()
{
    lengthInSec = ClampSetting(lengthInSec, 0.1f, 100000.0f);
    startDelay.scalar = AtLeastSetting(startDelay.scalar, 0.0f);
    // The optimized form is derived from the scalar, so it is rebuilt after the bound.
    startDelay.RebuildOptimized();
    speed = AtLeastSetting(speed, 0.0f);
}
