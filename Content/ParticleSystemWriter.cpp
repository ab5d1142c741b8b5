/*
 * Describes a game object that carries a particle system, and turns the system's emission into
 * bursts. The description only holds a configure step, which finds the two components once the
 * object exists and hands them to the caller's function.
 */
#include "Content/ParticleSystemWriter.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

PlayerDataGameObject ParticleSystemGameObject(
    int64_t localIdentifier, const std::string& name,
    std::function<void(Kolvi::GameObject&, ParticleSystem&, ParticleSystemRenderer&)> configure)
{
    PlayerDataGameObject object;
    object.localIdentifier = localIdentifier;
    object.name = name;
    object.componentClassNames = {"Transform", "ParticleSystem", "ParticleSystemRenderer"};
    object.configure = [configure = std::move(configure)](Kolvi::GameObject& gameObject) {
        // An empty function is accepted and leaves both components as they were created.
        if (configure)
            configure(gameObject, *gameObject.QueryComponent<ParticleSystem>(),
                      *gameObject.QueryComponent<ParticleSystemRenderer>());
    };
    return object;
}

bool AddEmissionBurst(EmissionModule& emission, float time, uint16_t count)
{
    if (emission.m_BurstCount >= kMaxEmissionBursts)
        return false;
    // Reached only with a free slot, so a refused burst leaves the rate unchanged.
    emission.rate.SetScalar(0.0f);
    const int32_t slot = emission.m_BurstCount++;
    emission.burstTimes[slot] = time;
    // Equal minimum and maximum make the burst's count exact.
    emission.burstMinCounts[slot] = count;
    emission.burstMaxCounts[slot] = count;
    return true;
}
