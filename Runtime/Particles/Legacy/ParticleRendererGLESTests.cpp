// Legacy particles drawn by a camera on the OpenGL ES device (Mesa's software rasteriser): one
// red particle inside its corners, and a frame of an ellipsoid emitter with its animator's
// colours after a second of fixed steps beside golden "LegacyParticles".
#include <gtest/gtest.h>

#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/ParticleDrawingGLESTestSupport.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
using glestest::ExpectPixelNear;
using particledrawtest::kBackground;

constexpr int32_t kLegacySceneSize = 128;

class LegacyParticleGLESTest : public particledrawtest::ParticleDrawingGLESTest
{
protected:
    void SetUp() override
    {
        ParticleDrawingGLESTest::SetUp();
        // The golden depends on the emitter's random draws, so the generators start alike for each
        // test whichever ran before.
        ReseedAllLegacyGenerators();
    }

    // An emitter with a renderer drawing with the vertex-colour shader.
    ParticleEmitter& NewDrawnEmitter(std::initializer_list<const char*> components)
    {
        Kolvi::GameObject& effect = CreateGameObject("Effect", components);
        ParticleRenderer& renderer = *effect.QueryComponent<ParticleRenderer>();
        renderer.SetMaterialPPtr(0, PPtr<Material>(&NewVertexColourMaterial()));
        // A limit of ten view widths keeps the size cap from shrinking the quads these tests draw.
        renderer.m_MaxParticleSize = 10.0f;
        return *effect.QueryComponent<ParticleEmitter>();
    }
    // The emitters' scene requests are carried out first.
    void DrawLegacy()
    {
        // An emitter's update only queues its renderer's scene change, so a draw without this
        // would still see the earlier membership.
        Renderer::ProcessPendingRegistrations(true);
        Draw();
    }
};

class LegacyParticleSceneGLESTest : public LegacyParticleGLESTest
{
protected:
    // ReadTarget's pixels are compared at this same size, so the scene's target and the golden
    // change together.
    int32_t TargetSize() const override { return kLegacySceneSize; }
};
} // namespace

TEST_F(LegacyParticleGLESTest, ARedParticleOfSizeOneFillsTheMiddleQuarterAndAnEmptyEmitterNothing)
{
    ParticleEmitter& emitter = NewDrawnEmitter({"Transform", "EllipsoidParticleEmitter", "ParticleRenderer"});
    // With emission off the update leaves the count at 0, so the background pixel shows that an
    // empty emitter draws nothing.
    emitter.SetEmitFlag(false);
    ParticleEmitter::UpdateAllEmitters(0.02f);
    DrawLegacy();
    ExpectPixelNear(At(32, 32), kBackground, 2);

    // Energy 1000 lets the particle outlast the 0.02 s update that follows.
    LegacyParticle red = MakeLegacyParticle(Vector3f::zero, Vector3f::zero, 1000.0f, 1.0f);
    red.color = ColorRGBA32(255, 0, 0, 255);
    emitter.GetParticles().push_back(red);
    // A particle pushed straight into the array does not widen the emitter's bounds, from which
    // the renderer takes its box.
    emitter.GetInfo().Encapsulate(Vector3f::zero);
    ParticleEmitter::UpdateAllEmitters(0.02f);
    DrawLegacy();
    ExpectRedSquareOfSizeOneInTheMiddle();
}

TEST_F(LegacyParticleSceneGLESTest, AnEllipsoidEmitterWithAnimatorColoursAfterOneSecondMatchesTheGolden)
{
    m_Camera->SetOrthographicSize(2.0f);
    ParticleEmitter& emitter =
        NewDrawnEmitter({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", "ParticleRenderer"});
    // The cast holds because the component list above names EllipsoidParticleEmitter.
    auto& ellipsoid = static_cast<EllipsoidParticleEmitter&>(emitter);
    ellipsoid.m_Ellipsoid = Vector3f(0.6f, 0.3f, 0.1f);
    // Equal limits fix the rate at 40 a second, and the shortest life is as long as the whole run
    // of 1 s, so about 40 particles should be alive at the end.
    ellipsoid.minEmission = ellipsoid.maxEmission = 40.0f;
    ellipsoid.minEnergy = 1.0f;
    ellipsoid.maxEnergy = 1.5f;
    ellipsoid.minSize = 0.15f;
    ellipsoid.maxSize = 0.35f;
    ellipsoid.localVelocity = Vector3f(0.0f, 1.0f, 0.0f);
    ellipsoid.rndVelocity = Vector3f(0.5f, 0.5f, 0.0f);
    emitter.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, -1.0f, 0.0f));
    ParticleAnimator& animator = *emitter.GetGameObject().QueryComponent<ParticleAnimator>();
    animator.colorAnimation[0] = ColorRGBA32(255, 255, 80, 60);
    animator.colorAnimation[1] = ColorRGBA32(255, 200, 40, 200);
    animator.colorAnimation[2] = ColorRGBA32(255, 120, 20, 255);
    animator.colorAnimation[3] = ColorRGBA32(200, 40, 40, 200);
    animator.colorAnimation[4] = ColorRGBA32(80, 20, 60, 40);
    animator.rndForce = Vector3f(1.0f, 0.0f, 0.0f);
    // 1 s of fixed steps of 0.02 s.
    for (int32_t step = 0; step < 50; ++step)
        ParticleEmitter::UpdateAllEmitters(0.02f);
    // Tells a failure to emit apart from a difference in drawing before the image is compared.
    EXPECT_GT(emitter.GetParticleCount(), 30);
    DrawLegacy();
    const std::vector<uint8_t> frame = ReadTarget();
    ExpectMatchesGolden("LegacyParticles", frame.data(), kLegacySceneSize, kLegacySceneSize);
}
