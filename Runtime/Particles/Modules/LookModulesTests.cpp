// The modules of how particles look and turn: colour over lifetime and by speed, size over
// lifetime and by speed, the texture sheet's positions, and the two rotation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/Rendering/ParticleRenderModules.h"

namespace
{
constexpr ColorRGBA32 kOpaqueRed{255, 0, 0, 255};
constexpr ColorRGBA32 kOpaqueBlue{0, 0, 255, 255};
constexpr ColorRGBA32 kOpaqueWhiteColor{255, 255, 255, 255};

// The output colours of the particles after the module.
template <class Module>
std::vector<ColorRGBA32> Colors(const Module& module, const ParticleBuffer& buffer)
{
    // The output starts as a copy of the particles' own colours, because the module multiplies
    // into what it is given. The buffer itself stays as it was.
    std::vector<ColorRGBA32> colors(buffer.color.begin(), buffer.color.end());
    module.UpdateRenderData(buffer, colors.data(), 0, colors.size());
    return colors;
}
} // namespace

TEST(ColorModule, MultipliesTheOutputByTheColourOfTheAge)
{
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, 0.0f);
    PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, 50.0f);
    // Age 120 percent is past the end of life, so the gradient has to hold its last colour there.
    PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, 120.0f);

    ColorModule module;
    EXPECT_EQ(Colors(module, buffer)[1], kOpaqueWhiteColor) << "opaque white changes nothing";
    module.gradient.maxColor = ColorRGBA32(255, 255, 255, 0);
    // Multiplying by an alpha of 0 gives 0 whatever the particle's own alpha is.
    for (const ColorRGBA32& color : Colors(module, buffer))
        EXPECT_EQ(color.a, 0);

    module.gradient.minMaxState = kMinMaxGradient;
    module.gradient.maxGradient = curvetest::TwoKeyGradient(kOpaqueRed, kOpaqueBlue);
    const std::vector<ColorRGBA32> colors = Colors(module, buffer);
    EXPECT_EQ(colors[0], kOpaqueRed);
    // At 50 percent red and blue are each half of 255, stored as the byte 127.
    EXPECT_EQ(colors[1], ColorRGBA32(127, 0, 127, 255)) << "half its life";
    EXPECT_EQ(colors[2], kOpaqueBlue) << "past its life: the end colour";
}

TEST(ColorModule, ARandomColourStaysWithItsParticle)
{
    ParticleBuffer buffer;
    for (int i = 0; i < 6; ++i)
        PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, 10.0f);
    ColorModule module;
    module.gradient.minMaxState = kMinMaxTwoColors;
    module.gradient.minColor = kOpaqueRed;
    module.gradient.maxColor = kOpaqueBlue;
    const std::vector<ColorRGBA32> young = Colors(module, buffer);
    for (int i = 0; i < 6; ++i)
        buffer.agePercent[i] = 90.0f;
    // Only the age has changed, so equal colours show that the random choice does not depend on
    // it.
    EXPECT_EQ(Colors(module, buffer), young);
    // Without this check the test would also pass if all particles got the same colour.
    EXPECT_NE(young[0], young[1]);
}

TEST(ColorModule, GradientKeysOutOfOrderStayWithinTheirKeys)
{
    ParticleBuffer buffer;
    for (float age : {0.0f, 30.0f, 60.0f, 100.0f})
        PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, age);
    ColorModule module;
    module.gradient.minMaxState = kMinMaxGradient;
    Gradient& gradient = module.gradient.maxGradient;
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 8;
    for (int k = 0; k < 8; ++k)
    {
        gradient.m_Keys[k] = ColorRGBA32(uint8_t(30 * k), 0, 0, 255);
        // Colour times fall from 65535 to 9535 while alpha times rise from 0 to 28000, so only the
        // colour keys are out of order.
        gradient.m_ColorTime[k] = uint16_t(65535 - 8000 * k);
        gradient.m_AlphaTime[k] = uint16_t(4000 * k);
    }
    // Each alpha key is 255, so any blend between keys gives 255. Another value would mean a
    // weight outside 0..1.
    for (const ColorRGBA32& color : Colors(module, buffer))
        EXPECT_EQ(color.a, 255);
}

TEST(ColorBySpeedModule, MapsTheSpeedRangeOntoTheGradient)
{
    ColorBySpeedModule module;
    // A range of no width would make the speed's place in it a division by zero. The check moves
    // the lower end down by 0.001.
    module.range = Vector2f(2.0f, 2.0f);
    module.CheckConsistency();
    EXPECT_EQ(module.range, Vector2f(1.999f, 2.0f));

    module.gradient.minMaxState = kMinMaxGradient;
    module.gradient.maxGradient = curvetest::TwoKeyGradient(kOpaqueRed, kOpaqueBlue);
    ParticleBuffer buffer;
    // Speed 3 lies above the range and speed 0 below it, so they take the gradient's last and
    // first colours.
    PlaceParticle(buffer, Vector3f(), Vector3f(0.0f, 3.0f, 0.0f));
    PlaceParticle(buffer, Vector3f(), Vector3f(0.0f, 0.0f, 0.0f));
    const std::vector<ColorRGBA32> colors = Colors(module, buffer);
    EXPECT_EQ(colors[0], kOpaqueBlue);
    EXPECT_EQ(colors[1], kOpaqueRed);
}

TEST(RenderModules, ColourThenColourBySpeedMultiplyInTurn)
{
    ParticleSystemModules all;
    all.color.enabled = true;
    // Each module dims a different channel, so the expected (127, 127, 255) appears only if both
    // have been applied.
    all.color.gradient.maxColor = ColorRGBA32(255, 127, 255, 255);
    all.colorBySpeed.enabled = true;
    all.colorBySpeed.gradient.maxColor = ColorRGBA32(127, 255, 255, 255);
    all.sizeBySpeed.enabled = true;
    all.sizeBySpeed.curve.SetScalar(0.5f);
    ParticleRenderModules modules(all);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(), Vector3f());
    buffer.size[0] = 3.0f;
    ColorRGBA32 color;
    float size = 0.0f;
    // Starts at a value other than the expected 0, so the frame has to be written even without a
    // sheet.
    float frame = 7.0f;
    EvaluateRenderData(modules, buffer, &color, &size, &frame, 0, 1);
    EXPECT_EQ(color, ColorRGBA32(127, 127, 255, 255));
    EXPECT_EQ(size, 1.5f) << "size by speed 0.5 halves it";
    EXPECT_EQ(frame, 0.0f) << "no sheet: the first frame";
    EXPECT_EQ(buffer.color[0], kOpaqueWhiteColor) << "the particles keep their own colour";
}

TEST(SizeModule, ANegativeCurveDrawsNothing)
{
    SizeModule module;
    // 2 * -1 would be a size of -2, which is held at 0.
    module.curve.SetScalar(-1.0f);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(), Vector3f());
    float size = 2.0f;
    module.UpdateRenderData(buffer, &size, 0, 1);
    EXPECT_EQ(size, 0.0f);
}

// The two modules widen an empty range in opposite directions: rotation raises the upper end, size
// lowers the lower one.
TEST(SpeedRanges, ConsistencyKeepsThemAThousandthWideFromTheirOwnEnd)
{
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(3.0f, 3.0f);
    rotation.CheckConsistency();
    EXPECT_EQ(rotation.range, Vector2f(3.0f, 3.001f));
    SizeBySpeedModule size;
    size.range = Vector2f(3.0f, 3.0f);
    size.CheckConsistency();
    EXPECT_EQ(size.range, Vector2f(2.999f, 3.0f));
}

TEST(RotationModule, TurnsTwoRadiansASecondAndTheChosenWay)
{
    struct Case
    {
        float randomizeDirection;
        float expectedSign;
    };
    // Fractions 0 and 1 settle the direction without regard to the seed, so all four particles can
    // share one expected sign.
    for (const Case c : {Case{0.0f, 1.0f}, Case{1.0f, -1.0f}})
    {
        RotationModule module;
        module.curve.SetScalar(2.0f);
        ParticleBuffer buffer;
        buffer.AddAngularVelocity();
        for (int i = 0; i < 4; ++i)
            PlaceParticle(buffer, Vector3f(), Vector3f());
        // The module is run alone here, so the test does the clearing that the Initial module's
        // step does in a running system.
        for (int i = 0; i < 4; ++i)
            buffer.angularVelocity[2][i] = 0.0f;
        module.Update(buffer, 0, 4, c.randomizeDirection);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buffer.angularVelocity[2][i], 2.0f * c.expectedSign) << c.randomizeDirection;
    }
}

TEST_F(ParticleSystemTest, ARotationModuleTurnsAParticleTwoRadiansInASecond)
{
    ParticleSystem& system = NewSystem();
    system.GetModules().rotation.enabled = true;
    system.GetModules().rotation.curve.SetScalar(2.0f);
    // Longer than the simulated second, so the particle is still alive when its rotation is read.
    system.SetStartLifetime(5.0f);
    // With emission off, the particle emitted by hand stays the only one and index 0 remains
    // valid.
    system.GetModules().emission.enabled = false;
    system.Play();
    Frame(system, 0.0f);
    EmitParticles(system, system.GetParticles(), 0, 1, 0.0f, 0.0f, 0.0f);
    // A new particle has a start rotation already, so the turn is measured as a difference.
    const float start = system.GetParticles().rotation[2][0];
    for (int frame = 0; frame < 50; ++frame)
        Frame(system, 0.02f);
    ASSERT_EQ(system.GetParticleCount(), 1);
    // 50 frames * 0.02 s * 2 radians a second = 2 radians, with a tolerance for rounding that adds
    // up over the frames.
    EXPECT_NEAR(system.GetParticles().rotation[2][0] - start, 2.0f, 1e-4f);
}

TEST(RotationBySpeedModule, ReadsTheCurveAtTheSpeedsPlaceInItsRange)
{
    RotationBySpeedModule module;
    module.range = Vector2f(0.0f, 10.0f);
    // On a ramp from 0 to 4 over speeds 0 to 10, speed 5 reads 2. Speed 20 is held at the end and
    // reads 4.
    curvetest::SetRamp(module.curve, 0.0f, 4.0f);
    ParticleBuffer buffer;
    buffer.AddAngularVelocity();
    // The two velocities point along different axes, since the length alone should count.
    PlaceParticle(buffer, Vector3f(), Vector3f(5.0f, 0.0f, 0.0f));
    PlaceParticle(buffer, Vector3f(), Vector3f(0.0f, 20.0f, 0.0f));
    buffer.angularVelocity[2][0] = buffer.angularVelocity[2][1] = 0.0f;
    module.Update(buffer, 0, 2, 0.0f);
    EXPECT_NEAR(buffer.angularVelocity[2][0], 2.0f, 1e-5f) << "speed 5: the curve at 0.5";
    EXPECT_NEAR(buffer.angularVelocity[2][1], 4.0f, 1e-5f) << "speed 20: the curve at 1";
}

TEST(UVModule, SheetPositionsFollowTheCurveAndItsCycles)
{
    ParticleBuffer buffer;
    // 49 and 51 lie on either side of the point where the second of two cycles begins.
    for (float age : {0.0f, 25.0f, 49.0f, 51.0f, 99.0f})
        PlaceParticle(buffer, Vector3f(), Vector3f(), 1.0f, age);
    float frames[5];

    UVModule module;
    module.frameOverTime.SetScalar(0.5f);
    module.UpdateRenderData(buffer, frames, 0, 5);
    for (float frame : frames)
        EXPECT_EQ(frame, 0.5f) << "the middle of the sheet all its life";

    curvetest::SetRamp(module.frameOverTime, 0.0f, 1.0f);
    module.cycles = 2.0f;
    module.UpdateRenderData(buffer, frames, 0, 5);
    // 0.49 * 2 cycles = 0.98, just before the wrap; 0.51 * 2 = 1.02 becomes 0.02 after it.
    EXPECT_NEAR(frames[2], 0.98f, 1e-4f);
    EXPECT_NEAR(frames[3], 0.02f, 1e-4f) << "wrapped at half its life";

    module.animationType = kSheetSingleRow;
    module.tilesY = 4;
    // Row 2 of 4 covers 2/4 to 3/4 of the sheet, the bounds checked below.
    module.rowIndex = 2;
    // The row has to be the given one; a random row could fall outside those bounds.
    module.randomRow = false;
    module.cycles = 1.0f;
    module.UpdateRenderData(buffer, frames, 0, 5);
    for (float frame : frames)
    {
        EXPECT_GE(frame, 0.5f);
        EXPECT_LE(frame, 0.75f);
    }
}

TEST(UVModule, ConsistencyBoundsEveryStoredValue)
{
    struct Case
    {
        int32_t tilesX;
        float frameScalar;
        float cycles;
        int32_t rowIndex;
        float expectedCycles;
        int32_t expectedRow;
    };
    // Cycles are cut to a whole number of at least 1, so 2.7 gives 2, and 0.5 and NaN give 1. The
    // row is held within the four tiles: 9 gives 3 and -1 gives 0.
    const Case cases[] = {
        {0, 7.0f, 2.7f, 9, 2.0f, 3},
        {1, 0.5f, 0.5f, -1, 1.0f, 0},
        {3, -1.0f, std::nanf(""), 2, 1.0f, 2},
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.tilesX = c.tilesX;
        module.tilesY = 4;
        // Not a valid type; the check is expected to bring it down to the single row.
        module.animationType = 5;
        module.frameOverTime.scalar = c.frameScalar;
        module.cycles = c.cycles;
        module.rowIndex = c.rowIndex;
        module.CheckConsistency();
        EXPECT_EQ(module.tilesX, std::max(c.tilesX, 1));
        EXPECT_EQ(module.cycles, c.expectedCycles);
        EXPECT_EQ(module.rowIndex, c.expectedRow);
        EXPECT_EQ(module.animationType, int32_t(kSheetSingleRow));
        EXPECT_EQ(module.frameOverTime.scalar, std::clamp(c.frameScalar, 0.0f, 1.0f));
    }
}

TEST(RotationModule, TheProceduralPathTurnsByTheIntegralAboutZOnlyWithoutSeparateAxes)
{
    RotationModule module;
    module.curve.SetScalar(2.0f);
    ParticleBuffer buffer;
    buffer.Add3DRotation();
    // Lifetime 2 s at 50 percent is an age of 1 s, so a constant 2 radians a second adds up to 2.
    PlaceParticle(buffer, Vector3f(), Vector3f(), 2.0f, 50.0f);
    // x and y are set to 0 so that the first call can be seen to leave x alone.
    buffer.rotation[0][0] = buffer.rotation[1][0] = 0.0f;
    module.UpdateProcedural(buffer, 0.0f);
    EXPECT_NEAR(buffer.rotation[2][0], 2.0f, 1e-5f) << "one second at 2 radians a second";
    EXPECT_EQ(buffer.rotation[0][0], 0.0f);

    module.separateAxes = true;
    module.x.SetScalar(1.0f);
    // Adds to the result of the first call, now the negative way: z goes from 2 to 2 - 2 = 0 and x
    // from 0 to -1.
    module.UpdateProcedural(buffer, 1.0f);
    EXPECT_NEAR(buffer.rotation[0][0], -1.0f, 1e-5f) << "all the negative way";
    EXPECT_NEAR(buffer.rotation[2][0], 0.0f, 1e-5f);
}
