// The bounds of a system: measured from its particles, widened by their size margin, the
// stretched tail, mesh extents and the renderer's pivot, and carried into world space.
#include "Runtime/Particles/ParticleBounds.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Compares each axis of both corners within 1e-5. The case's name and the axis number go into the
// failure message, since one loop checks many boxes.
void ExpectBox(const MinMaxAABB& box, const Vector3f& min, const Vector3f& max, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(box.m_Min[axis], min[axis], 1e-5f) << what << " min " << axis;
        EXPECT_NEAR(box.m_Max[axis], max[axis], 1e-5f) << what << " max " << axis;
    }
}
} // namespace

TEST_F(ParticleSystemTest, BoundsAreTheParticlesWidenedByTheirMargins)
{
    struct Case
    {
        const char* what;
        ParticleRendererSettings renderer;
        float startSize;
        bool withParticles;
        Vector3f min, max;
    };
    // The margin takes the largest absolute component of the pivot, here 2 from -2, and adds it on
    // every side: 0.71 + 2 = 2.71.
    ParticleRendererSettings pivoted;
    pivoted.present = true;
    pivoted.pivot = Vector3f(0.0f, -2.0f, 0.5f);
    ParticleRendererSettings meshes;
    meshes.present = true;
    meshes.renderMode = kParticleRenderMeshParticles;
    // The mesh extent multiplies the size margin instead of adding to it: 0.71 x 3 = 2.13.
    meshes.maxMeshExtent = 3.0f;
    ParticleRendererSettings stretched;
    stretched.present = true;
    stretched.renderMode = kParticleRenderStretched;
    // The two particles lie at (0, 0, 1) and (3, 0, 1), so the plain box runs from -0.71 to 3.71
    // in x and from 0.29 to 1.71 in z. In the stretched case the first one's tail ends at z = 1 -
    // 2 = -1, or -1.71 with the margin; the second is at rest and has no tail.
    const Case cases[] = {
        {"empty: the size margin around the origin", {}, 1.0f, false, Vector3f(-0.71f, -0.71f, -0.71f),
         Vector3f(0.71f, 0.71f, 0.71f)},
        {"no size, no margin", {}, 0.0f, false, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"a pivot widens by its largest component", pivoted, 1.0f, false, Vector3f(-2.71f, -2.71f, -2.71f),
         Vector3f(2.71f, 2.71f, 2.71f)},
        {"mesh extent 3", meshes, 1.0f, false, Vector3f(-2.13f, -2.13f, -2.13f), Vector3f(2.13f, 2.13f, 2.13f)},
        {"particles", {}, 1.0f, true, Vector3f(-0.71f, -0.71f, 0.29f), Vector3f(3.71f, 0.71f, 1.71f)},
        // The tail reaches back by velocity x lengthScale x size / speed: 4 x 2 x 1 / 4 = 2.
        {"stretched tail", stretched, 1.0f, true, Vector3f(-0.71f, -0.71f, -1.71f), Vector3f(3.71f, 0.71f, 1.71f)},
    };
    for (const Case& c : cases)
    {
        // A new system for each case, so no particles or start size carry over from the one
        // before.
        ParticleSystem& system = NewSystem();
        system.SetStartSize(c.startSize);
        ParticleBuffer& buffer = system.GetParticles();
        if (c.withParticles)
        {
            PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 4.0f));
            PlaceParticle(buffer, Vector3f(3.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
        }
        UpdateBounds(system, buffer, system.GetState(), c.renderer);
        ExpectBox(system.GetState().bounds, c.min, c.max, c.what);
    }
}

// The buffer is empty, so the box is the margin alone: 0.71 x 2 = 1.42. The factor 5 belongs to a
// disabled module and must not count.
TEST_F(ParticleSystemTest, TheSizeModulesScaleTheMargin)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemModules& modules = system.GetModules();
    modules.size.enabled = true;
    modules.size.curve.scalar = 2.0f;
    // The scalar was written directly, so the curve's optimized form is rebuilt before its range
    // is read.
    modules.size.curve.RebuildOptimized();
    modules.sizeBySpeed.curve.scalar = 5.0f;
    UpdateBounds(system, system.GetParticles(), system.GetState(), ParticleRendererSettings());
    ExpectBox(system.GetState().bounds, Vector3f(-1.42f, -1.42f, -1.42f), Vector3f(1.42f, 1.42f, 1.42f),
              "size module on, size by speed off");
}

TEST_F(ParticleSystemTest, WorldBoundsMoveWithTheTransformOfALocalSystem)
{
    ParticleSystem& local = NewSystem("Local");
    ParticleSystem& world = NewSystem("World");
    world.GetMainSettings().moveWithTransform = false;
    for (ParticleSystem* system : {&local, &world})
    {
        TransformOf(*system).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        PlaceParticle(system->GetParticles(), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        // Called after the transform has moved, because GetWorldBounds reads the emitter matrix
        // from the playback state, not from the transform.
        BeginUpdate(*system);
        UpdateBounds(*system, system->GetParticles(), system->GetState(), ParticleRendererSettings());
    }
    const AABB moved = GetWorldBounds(local);
    EXPECT_NEAR(moved.m_Center.x, 10.0f, 1e-5f);
    EXPECT_NEAR(moved.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.m_Extent.x, 0.71f, 1e-5f);
    const AABB kept = GetWorldBounds(world);
    EXPECT_NEAR(kept.m_Center.x, 0.0f, 1e-5f) << "world particles are where they are";
    EXPECT_NEAR(kept.m_Center.y, 1.0f, 1e-5f);
}
