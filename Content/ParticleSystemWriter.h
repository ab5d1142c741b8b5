#pragma once
// Particle systems of a player data description: a game object with its transform, particle
// system (stored as the record of version 2 with all seventeen module nodes) and renderer, and the
// bursts such an effect is made of.
#include <cstdint>
#include <functional>
#include <string>

#include "Content/PlayerDataFolder.h"

class EmissionModule;
class ParticleSystem;
class ParticleSystemRenderer;

// The game object at localIdentifier (its transform, system and renderer follow it); configure
// runs on the system and its renderer with the file's other configure steps.
PlayerDataGameObject ParticleSystemGameObject(
    int64_t localIdentifier, const std::string& name,
    std::function<void(Kolvi::GameObject&, ParticleSystem&, ParticleSystemRenderer&)> configure);

// Emission of bursts only: the rate 0 and the first free burst slot count particles at time
// seconds into the cycle; false when the four slots are taken.
bool AddEmissionBurst(EmissionModule& emission, float time, uint16_t count);
