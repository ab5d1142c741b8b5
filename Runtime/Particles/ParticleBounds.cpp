#include "Runtime/Particles/ParticleBounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Four floats handled at once: a position's x, y and z, and a fourth lane nobody reads.
using Lanes = float __attribute__((vector_size(16)));

// The box of the positions, the origin alone when there are none. Each position is read as four
// floats (the next one's x in the fourth lane; the last position alone is read as three); two
// boxes of alternate positions are kept apart so that no comparison waits for the one before.
MinMaxAABB MeasurePositions(const Vector3f* position, size_t count)
{
    if (count == 0)
        return MinMaxAABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    auto load = [position](size_t i, size_t bytes) {
        Lanes lanes = {0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(&lanes, &position[i], bytes);
        return lanes;
    };
    const size_t last = count - 1;
    const Lanes start = load(last, sizeof(Vector3f));
    Lanes lowA = start, highA = start, lowB = start, highB = start;
    size_t i = 0;
    for (; i + 2 <= last; i += 2)
    {
        const Lanes a = load(i, sizeof(Lanes));
        const Lanes b = load(i + 1, sizeof(Lanes));
        lowA = a < lowA ? a : lowA;
        highA = a > highA ? a : highA;
        lowB = b < lowB ? b : lowB;
        highB = b > highB ? b : highB;
    }
    if (i < last)
    {
        const Lanes a = load(i, sizeof(Lanes));
        lowA = a < lowA ? a : lowA;
        highA = a > highA ? a : highA;
    }
    const Lanes lo = lowA < lowB ? lowA : lowB;
    const Lanes hi = highA > highB ? highA : highB;
    return MinMaxAABB{Vector3f(lo[0], lo[1], lo[2]), Vector3f(hi[0], hi[1], hi[2])};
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
    const size_t count = buffer.GetParticleCount();
    const Vector3f* position = buffer.position.data();
    MinMaxAABB box = MeasurePositions(position, count);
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
