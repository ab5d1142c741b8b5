/*
 * Reseeds a module's generator; a nonzero system seed makes the draws repeat after each reset.
 */
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include "Runtime/Particles/Modules/AutoRandomSeed.h"

void ParticleSystemModule::ResetSeedOf(XorShiftRandom& random, const ParticleMainSettings& settings)
{
    random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextAutoRandomSeed());
}
