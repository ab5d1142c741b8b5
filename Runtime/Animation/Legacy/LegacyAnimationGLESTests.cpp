// A cube moved and turned by a legacy Animation, drawn through the forward path on Mesa at five
// times of its clip and compared, side by side, with the golden image; each frame's cube sits at
// the column its curve puts it.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Testing/TimeManagerStandIn.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using forwardtest::kTarget;
using namespace legacyanimation::testing;

// Frames are 0.25 s apart, so five of them sample 0, 0.25, 0.5, 0.75 and 1, both ends of the clip
// included.
constexpr int32_t kFrames = 5;

void RegisterLegacyDrawClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterAnimatorClasses(registry);
    RegisterLegacyAnimationClasses(registry);
}

class LegacyAnimationGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    LegacyAnimationGLESTest() : ForwardRenderLoopGLESTest(&RegisterLegacyDrawClasses) {}

    // Reads the whole target as four bytes per pixel and flips the rows. Columns keep their place,
    // so CubeColumn does not depend on the flip.
    std::vector<uint8_t> ReadFrame()
    {
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kTarget) * kTarget * 4);
        // An ASSERT can't be used in a function that returns a value; after a failed capture the
        // test goes on with the zeroed buffer.
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kTarget, kTarget, rgba.data()));
        return FlipRows(rgba.data(), kTarget, kTarget);
    }

    TimeManagerStandIn m_Clocks;
};

// The middle between the leftmost and rightmost non-background columns; -1 without any.
float CubeColumn(const std::vector<uint8_t>& rgba)
{
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < kTarget; ++y)
        for (int32_t x = 0; x < kTarget; ++x)
        {
            // Alpha is ignored, and each colour channel may be off by 2 and still count as
            // background.
            const uint8_t* p = &rgba[(size_t(y) * kTarget + size_t(x)) * 4];
            // The background is (64, 128, 191).
            if (std::abs(p[0] - 64) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 191) <= 2)
                continue;
            first = first < 0 ? x : std::min(first, x);
            last = std::max(last, x);
        }
    // The + 1 takes the right edge of the last pixel, since pixel x covers x to x + 1. Columns 10
    // to 19 give 15, in the same continuous units as a projected point.
    return first < 0 ? -1.0f : 0.5f * float(first + last + 1);
}

// The same middle from the cube's eight corners as the camera projects them.
float ProjectedColumn(const Camera& camera, Transform& cube)
{
    const Matrix4x4f world = cube.GetLocalToWorldMatrix();
    float low = 1e9f, high = -1e9f;
    // Each bit of the number picks the side on one axis: corner 5, binary 101, is (0.5, -0.5,
    // 0.5).
    for (int32_t corner = 0; corner < 8; ++corner)
    {
        const Vector3f local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
        // Under perspective the middle of the outline is not where the cube's centre projects, so
        // every corner is projected and the extremes are averaged.
        const float x = camera.WorldToScreenPoint(world.MultiplyPoint3(local)).x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return 0.5f * (low + high);
}
} // namespace

TEST_F(LegacyAnimationGLESTest, AnAnimatedCubeMovesAndTurnsAsTheGoldenSequenceShows)
{
    AnimationClip& clip = NewLegacyClip("Slide", [](AnimationClip& c) {
        // The last frame falls on the clip's end at t = 1, where the test expects x = 1 and not a
        // return to the start.
        c.m_WrapMode = kWrapOnce;
        // The empty path addresses the object carrying the Animation, so both curves drive the
        // cube itself.
        c.m_PositionCurves.push_back(LinearVectorCurve("", 0, Vector3f(-1, 0, 0), 1, Vector3f(1, 0, 0)));
        // A quarter turn over the second, so the cube is 22.5 degrees further round in each frame.
        c.m_EulerCurves.push_back(LinearVectorCurve("", 0, Vector3f(0, 0, 0), 1, Vector3f(0, 90, 0)));
    });
    Kolvi::GameObject& cube = NewRenderer(NewCube(), NewMaterial(CompileShader(LambertShaderText()),
                                                                 ColorRGBAf(0.9f, 0.6f, 0.2f, 1.0f)),
                                          Vector3f::zero);
    cube.QueryTransform()->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    m_Camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0.6f, -4.0f));
    m_Camera->GetGameObject().QueryTransform()->SetRotation(NormalizeSafe(Quaternionf(0.09f, 0, 0, 1)));
    Light& light = NewLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f::zero);
    light.GetGameObject().QueryTransform()->SetRotation(NormalizeSafe(Quaternionf(0.2f, 0.3f, 0.0f, 0.93f)));
    AddComponentsByName(cube, {"Animation"});
    Animation& animation = *cube.QueryComponent<Animation>();
    animation.SetClips({PPtr<AnimationClip>(clip.GetInstanceID())});
    // Finds the state by the clip's name, so the clips have to be set first.
    animation.Play("Slide", Animation::kStopSameLayer);

    std::vector<uint8_t> sequence(size_t(kFrames) * kTarget * kTarget * 4);
    for (int32_t frame = 0; frame < kFrames; ++frame)
    {
        const double t = 0.25 * frame;
        m_Clocks.frameTime = t;
        GetAnimationManager()->Update(false, t);
        // The position curve runs from -1 to 1 in one second: t = 0.25 expects x = -0.5.
        const float x = -1.0f + 2.0f * float(t);
        EXPECT_NEAR(cube.QueryTransform()->GetPosition().x, x, 1e-5f) << t;
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        const std::vector<uint8_t> image = ReadFrame();
        // Where the curve puts the cube, seen from the camera.
        EXPECT_NEAR(CubeColumn(image), ProjectedColumn(*m_Camera, *cube.QueryTransform()), 1.0f) << t;
        // Places the frames side by side, so a row of the sequence is kFrames * kTarget pixels
        // long. Row 1 of frame 2 starts at pixel 5 * kTarget + 2 * kTarget.
        for (int32_t row = 0; row < kTarget; ++row)
            std::copy_n(&image[size_t(row) * kTarget * 4], size_t(kTarget) * 4,
                        &sequence[(size_t(row) * kTarget * kFrames + size_t(frame) * kTarget) * 4]);
    }
    ExpectMatchesGolden("LegacyAnimationSequence", sequence.data(), kTarget * kFrames, kTarget);
}
