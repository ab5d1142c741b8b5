/*
 * Takes a snapshot of the scene's wind zones and applies it to the particles' velocities.
 * PrepareUpdate must run before Update, which works only from the samples and moves their axes and
 * centres into the space the particles are simulated in. Directional zones give all particles of
 * the range the same change, spherical ones a pull that depends on distance.
 */
#include "Runtime/Particles/Modules/ExternalForcesModule.h"

#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticlePlaybackState.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
constexpr float kWindPi = 3.14159265f;
} // namespace

WindZoneSample ExternalForcesModule::SampleWindZone(WindZone& zone, float time)
{
    WindZoneSample sample;
    const Kolvi::GameObject* gameObject = zone.GetGameObjectPtr();
    Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    // A zone without a game object or transform is sampled at the origin, facing along Z.
    const Matrix4x4f matrix = transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    sample.position = matrix.GetPosition();
    sample.axis = matrix.GetAxisZ();
    sample.mode = zone.GetMode();
    sample.radius = zone.GetRadius();
    sample.strength = zone.GetWindMain() * zone.ComputePulse(time * kWindPi * zone.GetWindPulseFrequency());
    return sample;
}

void ExternalForcesModule::PrepareUpdate()
{
    // Cleared before the early return, so a missing zone list leaves no samples of an earlier
    // update behind.
    m_Samples.clear();
    WindZoneList* zones = GetWindZoneList();
    if (!zones)
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // The list is circular and its head holds no zone, so the walk starts behind the head and ends
    // on meeting it again.
    for (WindZoneList* node = zones->GetNext(); node != zones; node = node->GetNext())
        m_Samples.push_back(SampleWindZone(*node->GetOwner(), time));
}

void ExternalForcesModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                  ParticleBuffer& buffer, size_t first, size_t end, float dt) const
{
    const Matrix4x4f& toSimulation = settings.moveWithTransform ? state.worldToLocal : Matrix4x4f::identity;
    const AABB bounds = state.bounds.ToAABB();
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* position = buffer.position.data();
    for (const WindZoneSample& sample : m_Samples)
    {
        const float push = sample.strength * multiplier * dt;
        if (sample.mode == kWindZoneDirectional)
        {
            // Transformed as a vector, without translation; the axis keeps its length, so scale in
            // the matrix changes the push.
            const Vector3f change = toSimulation.MultiplyVector3(sample.axis) * push;
            for (size_t i = first; i < end; ++i)
                velocity[i] += change;
            continue;
        }
        if (sample.mode != kWindZoneSpherical)
            continue;
        const Vector3f centre = toSimulation.MultiplyPoint3(sample.position);
        // A radius of 0 always fails this strict test, which keeps the division below from
        // dividing by zero. The negated form also skips the zone when the comparison involves a
        // NaN.
        if (!(CalculateSqrDistance(centre, bounds) < sample.radius * sample.radius))
            continue;
        const float inverseRadius = 1.0f / sample.radius;
        for (size_t i = first; i < end; ++i)
        {
            const Vector3f r = centre - position[i];
            const float distance = Magnitude(r);
            const float h = std::fmin(std::fmax(distance * inverseRadius, 0.0f), 1.0f);
            // Dividing by distance makes r a unit direction. With radius 10 and distance 5, h is
            // 0.5 and the particle gets 0.75 of the push; from the radius outward h is 1 and
            // nothing is added. A particle practically at the centre has no direction and is left
            // alone.
            if (distance > 1e-5f)
                velocity[i] += r * (push * (1.0f - h * h) / distance);
        }
    }
}
