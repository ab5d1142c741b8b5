// The built-in filters over their kit units: stored forms, clamps, what the kit receives, the
// bypass while disabled, and the low-pass cutoff curve.
#include "Runtime/Audio/AudioEffectFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Host/SoundKit/DspUnit.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace {

// NaN compares unequal to everything, itself included, so a clamp that let it through would fail
// the exact EXPECT_EQ against the bound.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AudioEffectFilterTest : public AudioTesting::AudioModuleTest
{
public:
    // Each call builds a new game object, so two calls with the same T give two separate filters,
    // which the read-back tests use as writer and reader. The AudioSource is there for the
    // low-pass filter too, whose old data is rescaled by the source's maximum distance.
    template <class T>
    T& Filter()
    {
        Kolvi::GameObject& object = CreateGameObject("Filtered", {"Transform", "AudioSource", T::kClassName});
        return *object.QueryComponent<T>();
    }
};

// Each case builds its own filter, puts one raw value in a field, runs CheckConsistency and reads
// the field back, so no case sees another's state.
TEST_F(AudioEffectFilterTest, CheckConsistencyKeepsEveryFieldInItsRangeAndNaNAtTheLowerBound)
{
    // The run function takes the fixture as an argument and returns a float, which lets fields of
    // different filters, and the echo's integer delay, share one table.
    struct Case
    {
        const char* name;
        std::function<float(AudioEffectFilterTest&)> run;
        float expected;
    };
    // The echo delay is a uint32_t, so it can't go through the float member pointer that the
    // lambda below takes.
    auto echoDelay = [](uint32_t stored) {
        return [stored](AudioEffectFilterTest& test) {
            auto& echo = test.Filter<AudioEchoFilter>();
            echo.m_Delay = stored;
            echo.CheckConsistency();
            return float(echo.m_Delay);
        };
    };
    // The class C is deduced from the member pointer, which also picks the filter to create.
    // Pointer and value are captured by copy because the returned closure runs after this call has
    // ended.
    auto field = []<class C>(float C::*member, float stored) {
        return [member, stored](AudioEffectFilterTest& test) {
            C& filter = test.Filter<C>();
            filter.*member = stored;
            filter.CheckConsistency();
            return filter.*member;
        };
    };
    // The cases cover values below and above a range, NaN, and one value already inside: 250 lies
    // within 10 to 5000 and must come back unchanged.
    const Case cases[] = {
        {"echo delay 3", echoDelay(3), 10},
        {"echo delay 7000", echoDelay(7000), 5000},
        {"echo delay 250", echoDelay(250), 250},
        {"echo decay NaN", field(&AudioEchoFilter::m_DecayRatio, kNaN), 0},
        {"echo wet 2", field(&AudioEchoFilter::m_WetMix, 2), 1},
        {"chorus delay 0", field(&AudioChorusFilter::m_Delay, 0), 0.1f},
        {"chorus delay NaN", field(&AudioChorusFilter::m_Delay, kNaN), 0.1f},
        {"chorus rate 30", field(&AudioChorusFilter::m_Rate, 30), 20},
        {"chorus depth -1", field(&AudioChorusFilter::m_Depth, -1), 0},
        {"distortion 1.5", field(&AudioDistortionFilter::m_DistortionLevel, 1.5f), 1},
        {"high-pass cutoff 5", field(&AudioHighPassFilter::m_CutoffFrequency, 5), 10},
        {"high-pass cutoff NaN", field(&AudioHighPassFilter::m_CutoffFrequency, kNaN), 10},
        {"high-pass resonance 11", field(&AudioHighPassFilter::m_HighpassResonanceQ, 11), 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(*this), c.expected) << c.name;

    // The low-pass resonance is driven through its setter and getter, so the check holds whichever
    // of the two calls turns NaN into 1.
    auto& lowPass = Filter<AudioLowPassFilter>();
    lowPass.SetLowpassResonanceQ(kNaN);
    lowPass.CheckConsistency();
    EXPECT_EQ(lowPass.GetLowpassResonanceQ(), 1.0f);
}

TEST_F(AudioEffectFilterTest, TheEchoStoresWetBeforeDryAndItsDelayAsAnUnsignedInteger)
{
    auto& echo = Filter<AudioEchoFilter>();
    // Four different values, so two fields stored in swapped places can't pass unnoticed.
    echo.m_Delay = 123;
    echo.m_DecayRatio = 0.25f;
    echo.m_WetMix = 0.75f;
    echo.m_DryMix = 0.5f;
    const std::vector<uint8_t> written = WriteRootToBytes(echo);
    // The comparison below steps back 16 bytes from the end, which is valid only if at least that
    // many were written.
    ASSERT_GE(written.size(), 16u);
    uint8_t expected[16];
    const uint32_t delay = 123;
    const float decay = 0.25f, wet = 0.75f, dry = 0.5f;
    std::memcpy(expected, &delay, 4);
    std::memcpy(expected + 4, &decay, 4);
    std::memcpy(expected + 8, &wet, 4);
    std::memcpy(expected + 12, &dry, 4);
    // Only the tail is compared: the base class's fields come first, and the echo's four fields of
    // 4 bytes each end the data.
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), written.end() - 16));

    auto& read = Filter<AudioEchoFilter>();
    // The returned count must equal the whole size, which shows that reading consumes exactly what
    // writing produced.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, written), written.size());
    EXPECT_EQ(read.m_Delay, 123u);
    EXPECT_EQ(read.m_WetMix, 0.75f);
    EXPECT_EQ(read.m_DryMix, 0.5f);
}

TEST_F(AudioEffectFilterTest, AnEnabledFilterSendsItsFieldsToItsUnitInTheKitsOrder)
{
    auto& echo = Filter<AudioEchoFilter>();
    // A delay of 3 is raised to 10 by CheckConsistency, so parameter 0 must read 10, the clamped
    // value and not the one assigned.
    echo.m_Delay = 3;
    echo.m_WetMix = 0.25f;
    echo.m_DryMix = 0.75f;
    echo.CheckConsistency();
    // AwakeFromLoad ends in Update, which is what sends the fields; assigning them sends nothing.
    echo.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(KitParameter(echo, 0), 10.0f) << "the delay as a float";
    // The decay was left alone, so its default of 0.5 is expected. Index 2 isn't checked because
    // the echo never sends it.
    EXPECT_EQ(KitParameter(echo, 1), 0.5f);
    EXPECT_EQ(KitParameter(echo, 3), 0.75f) << "dry";
    EXPECT_EQ(KitParameter(echo, 4), 0.25f) << "wet";

    auto& chorus = Filter<AudioChorusFilter>();
    chorus.m_Rate = 3;
    chorus.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The rate is the sixth value the chorus sends, after the dry mix, three wet mixes and the
    // delay, hence index 5.
    EXPECT_EQ(KitParameter(chorus, 5), 3.0f);
    auto& distortion = Filter<AudioDistortionFilter>();
    distortion.m_DistortionLevel = 0.25f;
    distortion.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(KitParameter(distortion, 0), 0.25f);
    auto& highPass = Filter<AudioHighPassFilter>();
    highPass.m_CutoffFrequency = 800;
    highPass.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(KitParameter(highPass, 0), 800.0f);
}

TEST_F(AudioEffectFilterTest, ADisabledFilterBypassesItsUnitAndEnablingPushesEveryParameterAgain)
{
    auto& echo = Filter<AudioEchoFilter>();
    // The pointer is kept to show later that disabling and enabling reuse this unit and don't make
    // another.
    soundkit::Unit* unit = echo.GetOrCreateDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->GetBypass());
    echo.SetEnabled(false);
    EXPECT_TRUE(unit->GetBypass());
    // The field changes while the filter is disabled; the kit must still hold the default 0.5
    // until the next Update.
    echo.m_DecayRatio = 0.125f;
    EXPECT_EQ(KitParameter(echo, 1), 0.5f) << "nothing is sent per change";
    // Enabling runs AddToManager: Init finds the unit and returns, Update sends all parameters
    // again, and the bypass is lifted last.
    echo.SetEnabled(true);
    EXPECT_EQ(echo.GetDSP(), unit) << "the unit stays";
    EXPECT_FALSE(unit->GetBypass());
    EXPECT_EQ(KitParameter(echo, 1), 0.125f);
}

TEST_F(AudioEffectFilterTest, TheLowPassCutoffIsOneKeyOfItsCurve)
{
    auto& lowPass = Filter<AudioLowPassFilter>();
    // The curve stores the cutoff as a share of the span from 10 to 22000 Hz: 5000 Hz gives (5000
    // - 10) / 21990 = 0.2269213. Inputs of 5 and 30000 Hz land on the ends, 0 and 1.
    const struct
    {
        float hertz;
        float value;
        float cutoff;
    } cases[] = {{5, 0, 10}, {30000, 1, 22000}, {5000, 0.2269213f, 5000}};
    for (const auto& c : cases)
    {
        lowPass.SetCutoffFrequency(c.hertz);
        // The same filter is set three times, so a count of 1 shows that the setter replaces the
        // key and doesn't append one.
        ASSERT_EQ(lowPass.GetCutoffCurve().GetKeyCount(), 1);
        EXPECT_FLOAT_EQ(lowPass.GetCutoffCurve().GetKey(0).value, c.value) << c.hertz;
        EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), c.cutoff) << c.hertz;
    }
    lowPass.Reset();
    ASSERT_EQ(lowPass.GetCutoffCurve().GetKeyCount(), 1);
    EXPECT_EQ(lowPass.GetCutoffCurve().GetKey(0).time, 0.0f);
    // The default key isn't quite 5000 Hz on this scale: 10 + 21990 * 0.22727273 is about 5007.7
    // Hz, the value expected from the kit below.
    EXPECT_EQ(lowPass.GetCutoffCurve().GetKey(0).value, 0.22727273f);
    EXPECT_FALSE(lowPass.NeedsUpgrade());

    lowPass.AwakeFromLoad(kDefaultAwakeFromLoad);
    lowPass.ApplyCutoff(lowPass.GetCutoffFrequency());
    EXPECT_FLOAT_EQ(KitParameter(lowPass, 0), 10.0f + 21990.0f * 0.22727273f) << "the default key's cutoff";
}

TEST_F(AudioEffectFilterTest, LowPassDataOfVersionTwoIsRescaledOverTheSourcesMaximumDistance)
{
    auto& written = Filter<AudioLowPassFilter>();
    // One key at distance 50 with both slopes at 0.01. Over a maximum distance of 500 its time
    // becomes 50 / 500 = 0.1 and its slope 0.01 * 500 = 5, which keeps the curve's shape.
    Keyframe far(50.0f, 0.5f);
    far.inSlope = far.outSlope = 0.01f;
    written.GetCutoffCurve().Assign(&far, &far + 1);
    TypeTree tree = StoredTypeTree(written);
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);

    // As stored by version 3 the curve is kept as it is.
    auto& current = Filter<AudioLowPassFilter>();
    ReadRootCheckedFromBytes(current, tree, bytes);
    current.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(current.NeedsUpgrade());
    EXPECT_EQ(current.GetCutoffCurve().GetKey(0).time, 50.0f);

    // Only the version in the type tree changes while the bytes stay the same, so a different
    // result can come only from the version check.
    tree.GetNode(tree.Root()).m_Version = 2;
    auto& old = Filter<AudioLowPassFilter>();
    ReadRootCheckedFromBytes(old, tree, bytes);
    // Reading marks the data as due for an upgrade; the rescaled key is checked after
    // AwakeFromLoad.
    EXPECT_TRUE(old.NeedsUpgrade());
    old.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(old.GetCutoffCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(old.GetCutoffCurve().GetKey(0).time, 0.1f) << "50 over the source's 500";
    EXPECT_FLOAT_EQ(old.GetCutoffCurve().GetKey(0).outSlope, 5.0f) << "slopes divided by the same factor";
}

TEST_F(AudioEffectFilterTest, WithAudioDisabledNoFilterMakesAUnit)
{
    // Audio goes off before the filter exists, so no unit can be left over from its creation.
    m_Manager->SetDisableAudio(true);
    auto& echo = Filter<AudioEchoFilter>();
    EXPECT_EQ(echo.GetOrCreateDSP(), nullptr);
    // A disable and enable cycle passes through AddToManager, the other path that could make a
    // unit. GetDSP then only looks, whereas GetOrCreateDSP would try again.
    echo.SetEnabled(false);
    echo.SetEnabled(true);
    EXPECT_EQ(echo.GetDSP(), nullptr);
}

TEST_F(AudioEffectFilterTest, ClosingTheKitReleasesEveryFilterUnitAndTheNextCollectionMakesANewOne)
{
    auto& echo = Filter<AudioEchoFilter>();
    ASSERT_NE(echo.GetOrCreateDSP(), nullptr);
    m_Manager->ReloadKitSounds();
    // GetDSP shows that the filter dropped its pointer along with the old kit; the next
    // GetOrCreateDSP has to make a unit in the reopened one.
    EXPECT_EQ(echo.GetDSP(), nullptr);
    EXPECT_NE(echo.GetOrCreateDSP(), nullptr);
}

} // namespace
