#include "Runtime/Particles/ParticleBounds.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// A particle's quad reaches this far from its centre per unit of size (half the diagonal).
constexpr float kSizeMarginPerSize = 0.71f;

void Widen(MinMaxAABB& box, float margin)
{
    const Vector3f widening(margin, margin, margin);
    box.m_Min -= widening;
    box.m_Max += widening;
}

float SizeMargin(const ParticleSystemModules& modules, const ParticleRendererSettings& renderer)
{
    float margin = kSizeMarginPerSize * modules.initial.startSize.GetRange().maximum;
    if (modules.size.enabled)
        margin *= modules.size.curve.GetRange().maximum;
    if (modules.sizeBySpeed.enabled)
        margin *= modules.sizeBySpeed.curve.GetRange().maximum;
    margin = std::max(margin, 0.0f);
    if (renderer.present && renderer.renderMode == kParticleRenderMeshParticles && renderer.maxMeshExtent != 0.0f)
        margin *= renderer.maxMeshExtent;
    return margin;
}
} // namespace

void UpdateBounds(const ParticleSystem& system, const ParticleBuffer& buffer, ParticlePlaybackState& state,
                  const ParticleRendererSettings& renderer)
{
    MinMaxAABB box;
    const size_t count = buffer.GetParticleCount();
    if (count == 0)
        box.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f* position = buffer.position.data();
    for (size_t i = 0; i < count; ++i)
        box.Encapsulate(position[i]);
    if (renderer.present && renderer.renderMode == kParticleRenderStretched)
    {
        // The tail follows the total velocity, as the renderer stretches the particle.
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f velocity = buffer.velocity[i] + buffer.animatedVelocity[i];
            const float speedSquared = SqrMagnitude(velocity);
            if (speedSquared <= 1e-5f)
                continue;
            const float stretch =
                renderer.velocityScale + renderer.lengthScale * buffer.size[i] / std::sqrt(speedSquared);
            box.Encapsulate(position[i] - velocity * stretch);
        }
    }
    Widen(box, SizeMargin(system.GetModules(), renderer));
    if (renderer.present)
        Widen(box, std::max({std::fabs(renderer.pivot.x), std::fabs(renderer.pivot.y), std::fabs(renderer.pivot.z)}));
    state.bounds = box;
}

AABB GetWorldBounds(const ParticleSystem& system)
{
    const ParticlePlaybackState& state = system.GetState();
    const AABB local = state.bounds.ToAABB();
    if (!system.GetMainSettings().moveWithTransform)
        return local;
    AABB world;
    TransformAABB(local, state.localToWorld, world);
    return world;
}
