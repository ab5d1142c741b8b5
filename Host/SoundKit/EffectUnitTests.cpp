/*
 * Measures the built-in effects from outside, by playing known samples through the mixer and
 * comparing what comes out with each effect's formula. A test puts one unit on the master channel
 * group, sets its parameters, then plays an impulse, a sine or a ramp and reads the interleaved
 * stereo the system wrote. Parameters go in before the sound starts, so that the whole output
 * comes from one setting. The range tests play nothing and read parameters back, and the last test
 * follows a 3D reverb as the listener moves away from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Host/SoundKit/MixerTestFixture.h"

namespace soundkit {
namespace {

class EffectUnitTest : public MixerTest
{
public:
    // The unit goes on the master group, so it hears all that the mixer sums. The checks here are
    // EXPECT because gtest's ASSERT macros return without a value and so compile only in void
    // functions.
    Unit* MasterUnit(int32_t type)
    {
        Unit* unit = nullptr;
        EXPECT_EQ(m_System.CreateUnitByType(type, &unit), kOk);
        EXPECT_EQ(m_System.GetMasterChannelGroup()->AddDSP(unit), kOk);
        return unit;
    }

    // The left side of what the master chain wrote while the mono samples played.
    std::vector<float> Heard(const std::vector<float>& input)
    {
        Play(MakeFloatSound(input));
        // The time step is the input's length in seconds, so one update mixes as many frames as
        // were played; the size check at the end holds the mixer to that.
        m_System.Update(double(input.size()) / kRate);
        const std::vector<float> written = Written();
        std::vector<float> left;
        for (size_t i = 0; i < written.size(); i += 2)
        {
            // The output is interleaved, left at even indices and right at odd ones. An effect
            // whose sides differ cannot be read through this helper.
            EXPECT_EQ(written[i], written[i + 1]) << "both sides carry the mono sound alike";
            left.push_back(written[i]);
        }
        EXPECT_EQ(left.size(), input.size());
        return left;
    }
};

// One full-scale sample, then silence, so the output is the effect's impulse response itself.
// Needs at least one frame, since the first is written unconditionally.
std::vector<float> Impulse(size_t frames)
{
    std::vector<float> samples(frames, 0.0f);
    samples[0] = 1.0f;
    return samples;
}

TEST_F(EffectUnitTest, TheEchoRepeatsItsInputEveryDelayDecayingByItsRatio)
{
    Unit* echo = MasterUnit(kUnitTypeEcho);
    // The first pair fixes the list's element type for the braces after it. Index 2, the channel
    // count, is left out because the echo does not use it.
    for (auto [index, value] : {std::pair{0, 10.0f}, {1, 0.5f}, {3, 1.0f}, {4, 1.0f}})
        ASSERT_EQ(echo->SetParameter(index, value), kOk);
    const std::vector<float> heard = Heard(Impulse(2048));
    // 10 ms at 44,100 Hz is 441 frames: the impulse, its echo, the echo of the echo at half.
    for (size_t n = 0; n < heard.size(); ++n)
    {
        // Exact comparison works because dry, wet and decay are 1 or 0.5: each pass through the
        // line multiplies by a power of two, which a float holds without rounding. At frame 441
        // the line gives back 1 and stores 0.5, which is heard at 882.
        const float expected = n == 0 ? 1.0f : n == 441 ? 1.0f : n == 882 ? 0.5f : n == 1323 ? 0.25f : n == 1764 ? 0.125f : 0.0f;
        ASSERT_EQ(heard[n], expected) << "frame " << n;
    }
}

TEST_F(EffectUnitTest, ParametersAreClampedToTheirRangesAndBadOnesRefused)
{
    Unit* echo = MasterUnit(kUnitTypeEcho);
    EXPECT_EQ(echo->GetNumParameters(), 5);
    struct Case
    {
        int32_t index;
        float set;
        float reads;
    };
    // Below, above and inside a range are each covered. The order matters later on: the decay case
    // leaves index 1 at 0, which is the value expected after the NaN is refused.
    for (const Case& c : {Case{0, 3, 10}, {0, 7000, 5000}, {0, 250, 250}, {1, -1, 0}, {4, 2, 1}})
    {
        ASSERT_EQ(echo->SetParameter(c.index, c.set), kOk);
        float value = 0;
        ASSERT_EQ(echo->GetParameter(c.index, value), kOk);
        EXPECT_EQ(value, c.reads) << "parameter " << c.index << " set to " << c.set;
    }
    float value = 0;
    // A value that is not a finite number has its own refusal.
    EXPECT_EQ(echo->SetParameter(1, std::numeric_limits<float>::quiet_NaN()), kErrInvalidFloat);
    EXPECT_EQ(echo->GetParameter(1, value), kOk);
    EXPECT_EQ(value, 0.0f) << "a refused value leaves the parameter";
    EXPECT_EQ(echo->SetParameter(5, 1), kErrInvalidParam);
    EXPECT_EQ(echo->SetParameter(-1, 1), kErrInvalidParam);
    EXPECT_EQ(echo->GetParameter(5, value), kErrInvalidParam);

    Unit* unknown = nullptr;
    // Type 4 lies between the low-pass (3) and the high-pass (5) but has no effect behind it, so
    // creation is refused and the pointer stays null.
    EXPECT_EQ(m_System.CreateUnitByType(4, &unknown), kErrUnsupported);
    EXPECT_EQ(unknown, nullptr);
    Unit* custom = nullptr;
    ASSERT_EQ(m_System.CreateUnit({"custom"}, &custom), kOk);
    EXPECT_EQ(custom->SetParameter(0, 1), kErrUnsupported);
    EXPECT_EQ(custom->GetNumParameters(), 0);
}

// The bounds are inclusive decibels relative to the input sine, so 0 means unchanged.
struct BiquadCase
{
    const char* name;
    int32_t type;
    double frequency;
    double minimumDb;
    double maximumDb;
};

// Takes the parameter interface alone rather than TestWithParam, which would bring in a second
// testing::Test base beside the fixture's.
class BiquadTest : public EffectUnitTest, public testing::WithParamInterface<BiquadCase>
{
};

// A sine through the filter at 1 kHz (resonance 1), its level against the sine's own once settled.
TEST_P(BiquadTest, PassesItsBandAndCutsTheOther)
{
    const BiquadCase& c = GetParam();
    Unit* filter = MasterUnit(c.type);
    ASSERT_EQ(filter->SetParameter(0, 1000), kOk);
    ASSERT_EQ(filter->SetParameter(1, 1), kOk);
    std::vector<float> sine(8192);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = 0.5f * float(std::sin(2 * std::numbers::pi * c.frequency * double(n) / kRate));
    const std::vector<float> heard = Heard(sine);
    double in = 0, out = 0;
    // The first 4096 frames are skipped, so the filter's start-up transient does not count. Both
    // sums cover the same frames.
    for (size_t n = 4096; n < sine.size(); ++n)
    {
        in += double(sine[n]) * sine[n];
        out += double(heard[n]) * heard[n];
    }
    // The sums are of squares, hence 10 and not 20 times the logarithm: an amplitude cut to 0.01
    // gives a ratio of 0.0001, or -40 dB.
    const double db = 10 * std::log10(out / in);
    EXPECT_GE(db, c.minimumDb);
    EXPECT_LE(db, c.maximumDb);
}

// With the cutoff at 1 kHz, 100 Hz and 10 kHz each lie a decade away, where a two-pole filter cuts
// by about 40 dB, well past the -20 asked. In the pass band, resonance 1 still lifts the level by
// about 0.04 dB, so the tolerance cannot be much tighter. The floor of -200 makes a filter that
// outputs pure silence fail, as its level is minus infinity.
INSTANTIATE_TEST_SUITE_P(EffectUnits, BiquadTest,
                         testing::Values(BiquadCase{"LowPassPassesLow", kUnitTypeLowPass, 100, -0.1, 0.1},
                                         BiquadCase{"LowPassCutsHigh", kUnitTypeLowPass, 10000, -200, -20},
                                         BiquadCase{"HighPassPassesHigh", kUnitTypeHighPass, 10000, -0.1, 0.1},
                                         BiquadCase{"HighPassCutsLow", kUnitTypeHighPass, 100, -200, -20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectUnitTest, DistortionBendsEachSampleAlongItsCurve)
{
    Unit* distortion = MasterUnit(kUnitTypeDistortion);
    ASSERT_EQ(distortion->SetParameter(0, 0.5f), kOk);
    std::vector<float> ramp(1024);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = -1.0f + 2.0f * float(n) / float(ramp.size());
    const std::vector<float> heard = Heard(ramp);
    // Level 0.5: k = 2, y = 3x / (1 + 2|x|); full scale stays full scale.
    for (size_t n = 0; n < ramp.size(); ++n)
        ASSERT_NEAR(heard[n], 3 * ramp[n] / (1 + 2 * std::abs(ramp[n])), 1e-6) << "frame " << n;
    // The ramp starts at -1, where the curve gives -3 / 3.
    EXPECT_NEAR(heard[0], -1.0f, 1e-6);
}

TEST_F(EffectUnitTest, AChorusWithoutDepthAddsItsTapsAtTheDelay)
{
    Unit* chorus = MasterUnit(kUnitTypeChorus);
    for (auto [index, value] : {std::pair{0, 0.5f}, {1, 0.5f}, {2, 0.25f}, {3, 0.0f}, {4, 10.0f}, {6, 0.0f}})
        ASSERT_EQ(chorus->SetParameter(index, value), kOk);
    const std::vector<float> heard = Heard(Impulse(1024));
    for (size_t n = 0; n < heard.size(); ++n)
    {
        // With no depth the three taps all read 441 frames back, a whole number, so nothing is
        // interpolated and their levels simply add: 0.5 + 0.25 + 0 = 0.75.
        const float expected = n == 0 ? 0.5f : n == 441 ? 0.75f : 0.0f;
        ASSERT_EQ(heard[n], expected) << "frame " << n;
    }
}

TEST_F(EffectUnitTest, AChorusWithDepthSweepsItsTapsAroundTheDelay)
{
    Unit* chorus = MasterUnit(kUnitTypeChorus);
    // Dry off, one tap: an impulse comes back spread within the swept delay, never before it.
    for (auto [index, value] : {std::pair{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {4, 10.0f}, {5, 20.0f}, {6, 0.5f}})
        ASSERT_EQ(chorus->SetParameter(index, value), kOk);
    const std::vector<float> heard = Heard(Impulse(2048));
    double energy = 0;
    for (size_t n = 0; n < heard.size(); ++n)
    {
        // Depth 0.5 sweeps the 441-frame delay between 220.5 and 661.5 frames. Interpolation
        // reaches less than a frame to either side, so the impulse can sound only in frames 220 to
        // 662.
        if (n < 220 || n > 662)
        {
            ASSERT_EQ(heard[n], 0.0f) << "frame " << n << " lies outside 5..15 ms";
        }
        // A plain sum, not squares. It cannot cancel out, since the impulse, the wet level and the
        // interpolation weights are never negative.
        energy += heard[n];
    }
    EXPECT_GT(energy, 0.0);
}

// Dry off, the late reverb alone: an impulse's tail falls about 60 dB over the decay time.
TEST_F(EffectUnitTest, TheSfxReverbsTailFallsSixtyDecibelsOverItsDecayTime)
{
    Unit* reverb = MasterUnit(kUnitTypeSfxReverb);
    EXPECT_EQ(reverb->GetNumParameters(), kReverbParameterCount);
    // An HF ratio of 1 turns off the damping in the combs, so high and low frequencies fall at the
    // same rate and one figure describes the whole tail.
    for (auto [index, value] : {std::pair{kReverbDryLevel, -10000.0f}, {kReverbRoom, 0.0f}, {kReverbRoomHF, 0.0f},
                                {kReverbDecayTime, 0.5f}, {kReverbDecayHFRatio, 1.0f}, {kReverbReverbLevel, 0.0f},
                                {kReverbReflectionsLevel, -10000.0f}, {kReverbReflectionsDelay, 0.0f},
                                {kReverbReverbDelay, 0.0f}})
        ASSERT_EQ(reverb->SetParameter(index, value), kOk);
    // The two sides' combs differ, so only the left side is read.
    const std::vector<float> impulse = Impulse(size_t(kRate));
    Play(MakeFloatSound(impulse));
    m_System.Update(double(impulse.size()) / kRate);
    const std::vector<float> written = Written();
    ASSERT_GE(written.size(), 2 * impulse.size());
    std::vector<float> heard;
    for (size_t i = 0; i < written.size(); i += 2)
        heard.push_back(written[i]);
    EXPECT_NEAR(heard[0], 0.0f, 1e-4f) << "dry at -10,000 mB";
    const auto energy = [&](double from, double to) {
        double sum = 0;
        for (size_t n = size_t(from * kRate); n < size_t(to * kRate); ++n)
            sum += double(heard[n]) * heard[n];
        return sum;
    };
    // The windows are equally long and start half a second apart, which is the decay time set, so
    // their energies should differ by about 60 dB. The first begins at 50 ms because the shortest
    // left comb, 1422 frames, gives nothing back before about 32 ms. The 10 dB allowed either way
    // absorbs the uneven density of the echoes.
    const double early = energy(0.05, 0.15), late = energy(0.55, 0.65);
    ASSERT_GT(early, 0.0);
    const double fall = 10 * std::log10(early / late);
    EXPECT_GT(fall, 50.0);
    EXPECT_LT(fall, 70.0);
}

TEST_F(EffectUnitTest, TheSfxReverbsParametersKeepToTheirRanges)
{
    Unit* reverb = MasterUnit(kUnitTypeSfxReverb);
    struct Case
    {
        int32_t index;
        float set;
        float reads;
    };
    for (const Case& c : {Case{kReverbDecayTime, 50, 20}, {kReverbDecayTime, 0, 0.1f}, {kReverbRoom, 10, 0},
                          {kReverbReverbLevel, 3000, 2000}, {kReverbHFReference, 5, 20}, {kReverbReflectionsDelay, 1, 0.3f}})
    {
        ASSERT_EQ(reverb->SetParameter(c.index, c.set), kOk);
        float value = 0;
        ASSERT_EQ(reverb->GetParameter(c.index, value), kOk);
        EXPECT_EQ(value, c.reads) << "parameter " << c.index << " set to " << c.set;
    }
    // The count enumerator is one past the last valid index.
    EXPECT_EQ(reverb->SetParameter(kReverbParameterCount, 1), kErrInvalidParam);
    EXPECT_EQ(reverb->SetParameter(kReverbRoom, std::numeric_limits<float>::quiet_NaN()), kErrInvalidFloat);
}

// A 3D reverb weighs 1 within its minimum distance, 0 beyond its maximum and linearly between;
// the system's reverb unit is bypassed while none weighs anything.
TEST_F(EffectUnitTest, AThreeDReverbDrivesTheSystemsReverbUnitByTheListenersDistance)
{
    EXPECT_EQ(m_System.GetReverbUnit(), nullptr);
    Reverb3D* reverb = nullptr;
    ASSERT_EQ(m_System.CreateReverb(&reverb), kOk);
    Unit* unit = m_System.GetReverbUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), "SFX Reverb");
    EXPECT_EQ(unit->GetGroup(), nullptr) << "in no chain until the caller puts it in one";
    const Vector3 origin{0, 0, 0};
    ASSERT_EQ(reverb->Set3DAttributes(&origin, 2, 6), kOk);
    ReverbProperties properties;
    properties.room = -1000;
    ASSERT_EQ(reverb->SetProperties(properties), kOk);
    // Both edges are included: at 2 the weight is still full, at 6 it is already 0. Between them,
    // at 4, it is (6 - 4) / (6 - 2) = 0.5.
    const struct
    {
        float x;
        float weight;
    } cases[] = {{1, 1}, {2, 1}, {4, 0.5f}, {6, 0}, {9, 0}};
    for (const auto& c : cases)
    {
        const Vector3 listener{c.x, 0, 0};
        EXPECT_FLOAT_EQ(reverb->WeightAt(listener), c.weight) << c.x;
        ASSERT_EQ(m_System.Set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr), kOk);
        // No time passes, yet the update is what carries the listener's new position through to
        // the unit's bypass and room level.
        m_System.Update(0);
        EXPECT_EQ(unit->GetBypass(), c.weight == 0) << c.x;
        float room = 0;
        ASSERT_EQ(unit->GetParameter(kReverbRoom, room), kOk);
        if (c.weight == 1)
            EXPECT_FLOAT_EQ(room, -1000) << c.x;
        // Levels are in millibels, 2000 per factor of ten in amplitude, so half weight takes about
        // 602 off: -1000 becomes about -1602.
        if (c.weight == 0.5f)
            EXPECT_NEAR(room, -1000 + 2000 * std::log10(0.5), 0.01) << "the weight lowers the room level";
    }
    reverb->SetActive(false);
    const Vector3 inside{0, 0, 0};
    EXPECT_EQ(reverb->WeightAt(inside), 0.0f) << "an inactive reverb weighs nothing";
    EXPECT_EQ(reverb->Set3DAttributes(nullptr, -1, 5), kErrInvalidParam);
    EXPECT_EQ(m_System.ReleaseReverb(reverb), kOk);
    // The first release ends the handle, so a second one is refused rather than repeated.
    EXPECT_EQ(m_System.ReleaseReverb(reverb), kErrInvalidHandle);
}

} // namespace
} // namespace soundkit
