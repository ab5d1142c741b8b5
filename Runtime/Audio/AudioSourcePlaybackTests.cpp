// Sources heard through the WAV writer: when a play starts to the frame, how distance, rolloff
// and blend shape a DC clip, the groups a source plays through, and the distance model's
// functions and stored form on their own.
#include "Runtime/Audio/AudioSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/DspUnit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/PhysicsModuleDouble.h"

namespace {

// DCClip cuts its clips at this rate and Frames converts with it, so a frame count means the same
// length in a clip, in an update's time and in the recorded samples.
constexpr int32_t kSourceRate = 44100;

// Adds helpers to the module fixture for sources placed in space and for clips whose samples are
// all 1.0. With such a clip a recorded sample is the gain itself, so a test can compare levels
// without knowing the play position.
class AudioSourcePlaybackTest : public AudioTesting::AudioModuleTest
{
protected:
    // A source on a game object of the components (a transform first) at the position.
    ::AudioSource& MakeSource(const Vector3f& position,
                              std::initializer_list<const char*> components = {"Transform", "AudioSource"})
    {
        Kolvi::GameObject& object = CreateGameObject("Speaker", components);
        object.QueryComponent<Transform>()->SetPosition(position);
        return *object.QueryComponent<::AudioSource>();
    }
    // A mono clip of DC 1.0.
    static ::AudioClip& DCClip(int32_t frames)
    {
        // The fixture hands out the script object. The engine clip behind it is reached through
        // the pointer that m_CachedPtr holds as an integer.
        auto* script = Clip("dc", frames, kSourceRate);
        auto& clip = *reinterpret_cast<::AudioClip*>(intptr_t(script->m_CachedPtr));
        const std::vector<float> ones(size_t(frames), 1.0f);
        // EXPECT and not ASSERT: a fatal gtest assertion returns void, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(clip.SetData(ones.data(), uint32_t(frames), 0));
        return clip;
    }
    // Index of the first sample that sounds. A silent recording gives the size and not an error,
    // so a comparison with the expected start fails plainly.
    static size_t FirstNonZero(const std::vector<float>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0.0f)
                return i;
        return samples.size();
    }
    // Turns a frame count into the seconds that updates take, so that 4410 frames become 0.1 s.
    static double Frames(uint64_t frames) { return double(frames) / kSourceRate; }
};

// Counts the delay from the first update, not from the call to Play, and expects time spent in the
// manager's pause to push the start back by the same number of frames.
TEST_F(AudioSourcePlaybackTest, ADelayedPlayStartsToTheFrameAfterTheSchedulingPassAndAPauseMovesIt)
{
    struct Case
    {
        const char* name;
        double pauseSeconds;
        size_t expectedStart;
    };
    constexpr uint64_t kPass = 4410; // the clock at the scheduling pass of the first update
    // The delay of 0.5 s is 22050 frames, so the first start is 4410 + 22050 = 26460. The 2 s
    // pause adds 88200 frames, which makes 114660.
    const Case cases[] = {{"no pause", 0.0, kPass + 22050}, {"paused 2 s before the start", 2.0, kPass + 22050 + 88200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
            ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
            source.SetAudioClip(&DCClip(kSourceRate));
            // A negative argument is a delay in seconds.
            source.Play(-0.5);
            EXPECT_TRUE(source.IsPlaying()) << "scheduled";
            manager.Update(Frames(kPass));
            if (c.pauseSeconds > 0)
            {
                manager.SetPause(true);
                // The paused time is still written to the recording, as silence, so it counts in
                // the index of the first sounding sample.
                manager.Update(c.pauseSeconds);
                manager.SetPause(false);
            }
            // One second is longer than the remaining delay of 0.5 s, so the recording reaches
            // well past the start in both cases.
            manager.Update(1.0);
        });
        EXPECT_EQ(FirstNonZero(left), c.expectedStart);
        // Must be fatal: the next check indexes the recording at this place and would read past
        // its end.
        ASSERT_GT(left.size(), c.expectedStart + 100);
        EXPECT_EQ(left[c.expectedStart + 100], 1.0f) << "a 2D source plays its DC as it is";
    }
}

TEST_F(AudioSourcePlaybackTest, DistanceRolloffShapesAFully3DSourceAtTheListener)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        float minDistance, maxDistance, distance, gain;
    };
    // Logarithmic gain is minimum / distance, here 1 / 4. Linear gain is (11 - 6) / (11 - 1) =
    // 0.5. Nearer than the minimum the gain stays at 1 and does not grow to 2 / 1, and a mode
    // outside the known ones does not attenuate.
    const Case cases[] = {
        {"logarithmic, 4 away", kRolloffLogarithmic, 1, 500, 4, 0.25f},
        {"linear, half way", kRolloffLinear, 1, 11, 6, 0.5f},
        {"logarithmic, inside the minimum", kRolloffLogarithmic, 2, 500, 1, 1.0f},
        {"an unknown mode", 7, 1, 500, 10, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
            CreateGameObject("Ears", {"Transform", "AudioListener"});
            // Straight ahead of the listener: the 3D pan is centred.
            ::AudioSource& source = MakeSource(Vector3f(0, 0, c.distance));
            // Fully 3D, so the rolloff applies in full and the recorded level equals its gain.
            source.SetSpatialBlend(1.0f);
            source.SetRolloffMode(c.mode);
            source.SetMinDistance(c.minDistance);
            source.SetMaxDistance(c.maxDistance);
            source.SetAudioClip(&DCClip(kSourceRate));
            source.SetLoop(true);
            source.Play(0);
            // The play starts at the end of this first update, so its 1024 frames come before the
            // sound. The second update records the 2048 frames that carry the gain.
            manager.Update(Frames(1024));
            manager.Update(Frames(2048));
        });
        ASSERT_EQ(left.size(), 3072u);
        // Skips the frames before the start. The fatal check stops at the first wrong frame and so
        // avoids thousands of equal failures.
        for (size_t frame = 1024; frame < left.size(); ++frame)
            ASSERT_NEAR(left[frame], c.gain, 1e-6f) << "frame " << frame;
    }
}

// Asks GetRolloff directly, with no clip and no play, so the distances at and beyond both limits
// can be checked without recording.
TEST_F(AudioSourcePlaybackTest, TheRolloffFunctionsFollowTheirModesAndClamp)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetMinDistance(1);
    source.SetMaxDistance(11);
    // With limits 1 and 11, logarithmic at 0 must give 1 and not a division by zero, and linear at
    // 20 stops at 0 and does not go negative. Custom reads the source's default curve, which falls
    // from 1 to 0, at distance / maximum: 5.5 / 11 gives 0.5, and 30 lies past the last key.
    const struct
    {
        int32_t mode;
        float distance, gain;
    } cases[] = {{kRolloffLogarithmic, 4, 0.25f}, {kRolloffLogarithmic, 0.5f, 1},  {kRolloffLogarithmic, 0, 1},
                 {kRolloffLinear, 6, 0.5f},       {kRolloffLinear, 0.5f, 1},       {kRolloffLinear, 20, 0},
                 {kRolloffCustom, 5.5f, 0.5f},    {kRolloffCustom, 30, 0},         {7, 3, 1}};
    for (const auto& c : cases)
    {
        source.SetRolloffMode(c.mode);
        EXPECT_NEAR(source.GetRolloff(c.distance), c.gain, 1e-6f) << c.mode << " at " << c.distance;
    }
}

// Checks the level mapping on its own first, then the same values as they arrive in the kit's
// channel and filter after an update.
TEST_F(AudioSourcePlaybackTest, TheReverbSendAndTheDistanceLowPassMapTheirCurveValues)
{
    // Up to 1 the room is 2000 * log10(level): 0.5 gives -602 and 1 gives 0. Level 0 has no
    // logarithm and takes the floor of -10000. Above 1 another scale applies, since 1.1 gives 1000
    // where the logarithm would give about 83.
    const std::pair<float, int32_t> rooms[] = {{1.1f, 1000}, {0.5f, -602}, {0.0f, -10000}, {1.0f, 0}};
    for (const auto& [level, room] : rooms)
        EXPECT_EQ(::AudioSource::ReverbRoomOfLevel(level), room) << level;

    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0), {"Transform", "AudioSource", "AudioLowPassFilter"});
    auto& lowPass = *source.GetGameObject().QueryComponent<AudioLowPassFilter>();
    // A curve with a single key has the same value at every distance, so the results below do not
    // depend on where the source stands.
    const Keyframe half(0.0f, 0.5f);
    lowPass.GetCutoffCurve().Assign(&half, &half + 1);
    source.GetReverbZoneMixCurve().Assign(&half, &half + 1);
    source.SetAudioClip(&DCClip(kSourceRate));
    source.Play(0);
    Advance(0.01);
    // The curve value runs linearly over the cutoff range of 10 to 22000: 10 + 0.5 * 21990 =
    // 11005.
    EXPECT_FLOAT_EQ(KitParameter(lowPass, 0), 11005.0f);
    ASSERT_NE(source.GetMainChannel(), nullptr);
    ASSERT_NE(source.GetMainChannel()->GetKitChannel(), nullptr);
    EXPECT_EQ(source.GetMainChannel()->GetKitChannel()->GetReverbProperties().room, -602);
    // Bypassing sends the floor value whatever the curve says. It is checked after another update,
    // which carries the setting to the kit channel.
    source.SetBypassReverbZones(true);
    Advance(0.01);
    EXPECT_EQ(source.GetMainChannel()->GetKitChannel()->GetReverbProperties().room, -10000);
}

// Two sources at different distances share one listener, so a distance kept from an earlier frame,
// or measured for only one of them, would show in the rooms.
TEST_F(AudioSourcePlaybackTest, EachFramesPassMeasuresEverySourceFromWhereTheListenerStandsThatFrame)
{
    Transform& ears = *CreateGameObject("Ears", {"Transform", "AudioListener"}).QueryComponent<Transform>();
    // The send falls from 1 at the source to 0 at MaxDistance 10: rooms 0, -602 and -10,000 at 0, 5 and 10 away.
    const Keyframe fall[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    ::AudioSource* sources[2] = {&MakeSource(Vector3f(0, 0, 5)), &MakeSource(Vector3f(0, 0, 10))};
    for (::AudioSource* source : sources)
    {
        // The send curve is read at distance / maximum, so a source 5 away reads it at 0.5, where
        // the value 0.5 gives room -602.
        source->SetMaxDistance(10.0f);
        source->GetReverbZoneMixCurve().Assign(std::begin(fall), std::end(fall));
        source->SetAudioClip(&DCClip(kSourceRate));
        source->SetLoop(true);
        source->Play(0);
    }
    // Reads the kit's present values at each call, in the order of the sources. It follows the
    // main channels unchecked, so the null checks below have to come before its first call.
    const auto rooms = [&] {
        std::vector<int32_t> found;
        for (::AudioSource* source : sources)
            found.push_back(source->GetMainChannel()->GetKitChannel()->GetReverbProperties().room);
        return found;
    };
    Advance(0.01);
    ASSERT_NE(sources[0]->GetMainChannel(), nullptr);
    ASSERT_NE(sources[1]->GetMainChannel(), nullptr);
    EXPECT_EQ(rooms(), (std::vector<int32_t>{-602, -10000}));
    // The listener now stands at the first source and 5 short of the second, so their distances go
    // from 5 and 10 to 0 and 5.
    ears.SetPosition(Vector3f(0, 0, 5));
    Advance(0.01);
    EXPECT_EQ(rooms(), (std::vector<int32_t>{0, -602})) << "the listener's move, seen by every source";
    // Without a listener every source is at distance 0.
    DestroyObjectChecked(&ears.GetGameObject());
    // The transform went with its game object, so ears must not be used from here on.
    Advance(0.01);
    EXPECT_EQ(rooms(), (std::vector<int32_t>{0, 0}));
}

// The source starts with no filter at all, so the cutoff can only reach one that an update finds
// on the object later. Two rounds show that a second filter is found after the first has been
// destroyed.
TEST_F(AudioSourcePlaybackTest, ALowPassFilterAddedOrRemovedAfterPlayIsFollowedByTheDistanceCutoff)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    Kolvi::GameObject& object = source.GetGameObject();
    source.SetAudioClip(&DCClip(kSourceRate));
    source.Play(0);
    Advance(0.01);
    ASSERT_NE(source.GetMainChannel(), nullptr);
    // Each filter added while the source plays gets the cutoff of its own curve's value.
    const std::pair<float, float> cutoffs[] = {{0.5f, 11005.0f}, {0.25f, 5507.5f}};
    for (const auto& [value, cutoff] : cutoffs)
    {
        std::string error;
        auto* lowPass = static_cast<AudioLowPassFilter*>(
            ProduceAndAttachComponent(object, AudioLowPassFilter::kClassID, error));
        ASSERT_NE(lowPass, nullptr) << error;
        // The two rounds use different values, so the second cutoff, 10 + 0.25 * 21990 = 5507.5,
        // cannot be left over from the first.
        const Keyframe key(0.0f, value);
        lowPass->GetCutoffCurve().Assign(&key, &key + 1);
        Advance(0.01);
        EXPECT_FLOAT_EQ(KitParameter(*lowPass, 0), cutoff) << value;
        // Gone again: the next updates must not reach it.
        DestroyObjectChecked(lowPass);
        // The pointer is dead after the destruction, so the object is asked again and the old
        // pointer is not touched.
        ASSERT_EQ(object.QueryComponent<AudioLowPassFilter>(), nullptr);
        Advance(0.01);
        EXPECT_NE(source.GetMainChannel(), nullptr) << "still playing without the filter";
    }
}

TEST_F(AudioSourcePlaybackTest, ARigidbodySourceTakesItsVelocityFromPhysicsInFixedSteps)
{
    // Stands in for the physics module and reports (3, 0, 0) as the body's velocity, the value
    // that the last checks expect on the kit channel.
    PhysicsModuleDouble physics(Vector3f(0, -9.81f, 0), Vector3f(3, 0, 0));
    ::AudioSource& source = MakeSource(Vector3f(1, 2, 3), {"Transform", "AudioSource", "Rigidbody"});
    source.SetAudioClip(&DCClip(kSourceRate));
    source.Play(0);
    // This update starts the play and gives the kit channel its first position, x = 1, against
    // which the later move is compared.
    Advance(0.01);
    ASSERT_NE(source.GetMainChannel(), nullptr);
    // Held by reference, so each read below sees the channel's current state. It is valid only
    // while this play lasts, which the one-second clip ensures here.
    const soundkit::Channel& kit = *source.GetMainChannel()->GetKitChannel();
    // A frame's update leaves a fixed-step source where it was; the fixed step moves it.
    source.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 2, 3));
    Advance(0.01);
    EXPECT_EQ(kit.Get3DPosition().x, 1.0f);
    EXPECT_EQ(source.GetVelocityUpdateMode(), ::AudioSource::kVelocityUpdateFixed) << "under a rigidbody";
    // Only this call brings the new position to the channel. The transform moved by 4 while the
    // velocity must read 3, so the two sources of a velocity cannot be confused.
    m_Manager->FixedUpdate();
    EXPECT_EQ(kit.Get3DPosition().x, 5.0f);
    EXPECT_EQ(kit.Get3DVelocity().x, 3.0f) << "the body's velocity, not the move";
    EXPECT_EQ(kit.Get3DVelocity().y, 0.0f);
}

// Fixes the state of a source that was built by adding the component and not by reading stored
// data, then the ranges its setters keep.
TEST_F(AudioSourcePlaybackTest, ASourceAddedAtRunTimeIs2DWithTheDefaultCurves)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    ASSERT_EQ(source.GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetRolloffCurve().GetKey(0).time, 0.0f);
    EXPECT_EQ(source.GetRolloffCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetRolloffCurve().GetKey(1).time, 1.0f);
    EXPECT_EQ(source.GetRolloffCurve().GetKey(1).value, 0.0f);
    // One key means a constant: blend 0 is fully 2D, spread is 0, and the reverb mix of 1 sends
    // the full level.
    const std::pair<AnimationCurve*, float> singles[] = {{&source.GetSpatialBlendCurve(), 0.0f},
                                                          {&source.GetSpreadCurve(), 0.0f},
                                                          {&source.GetReverbZoneMixCurve(), 1.0f}};
    for (const auto& [curve, value] : singles)
    {
        ASSERT_EQ(curve->GetKeyCount(), 1);
        EXPECT_EQ(curve->GetKey(0).value, value);
    }

    // The blend is clamped to 0..1, and setting it leaves a curve of a single key, so 2 is kept as
    // 1 and -1 as 0.
    const std::pair<float, float> blends[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& [asked, kept] : blends)
    {
        source.SetSpatialBlend(asked);
        ASSERT_EQ(source.GetSpatialBlendCurve().GetKeyCount(), 1);
        EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, kept) << asked;
    }

    // The minimum is set first because SetMaxDistance checks against it: a maximum of 2 under a
    // minimum of 5 is raised to 5.
    source.SetMinDistance(5);
    source.SetMaxDistance(2);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);
    source.CheckConsistency();
    // The setter allows both distances to be equal, but the consistency check moves the maximum
    // just above the minimum so the span between them is not zero. The exact comparison holds
    // because the expected value is the same float addition.
    EXPECT_EQ(source.GetMaxDistance(), 5.0f + 0.000001f);
}

// Replaces the first stored occurrence of one 4-byte value by another.
template <class From, class To>
void Patch(std::vector<uint8_t>& bytes, From from, To to)
{
    // The patch is done in place, so both values need the stored width. Another size would shift
    // everything stored after it.
    static_assert(sizeof(From) == 4 && sizeof(To) == 4);
    uint8_t pattern[4], replacement[4];
    std::memcpy(pattern, &from, 4);
    std::memcpy(replacement, &to, 4);
    // Compares raw bytes and takes the first match, so callers must store a value whose byte
    // pattern does not occur earlier in the data.
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    // Stops the copy from writing at the end of the buffer. A fatal failure leaves only this
    // function, and the calling test goes on.
    ASSERT_NE(at, bytes.end());
    std::copy(std::begin(replacement), std::end(replacement), at);
}

TEST_F(AudioSourcePlaybackTest, BadStoredValuesAreClampedAndAZeroMaximumGivesEachCurvesFirstKey)
{
    ::AudioSource& written = MakeSource(Vector3f(0, 0, 0));
    // These three values are unusual, so their bytes can be found in the data, and the fractions
    // are exact in binary, so the stored pattern matches the literal.
    written.SetVolume(0.125f);
    written.SetPitch(1.375f);
    written.SetPriority(201);
    std::vector<uint8_t> bytes = WriteRootToBytes(written);
    const TypeTree tree = StoredTypeTree(written);
    // The setters would clamp such values, so they are put straight into the stored bytes. NaN is
    // the special case, as every ordered comparison with it is false.
    Patch(bytes, 0.125f, std::numeric_limits<float>::quiet_NaN());
    Patch(bytes, 1.375f, -7.0f);
    Patch(bytes, int32_t(201), int32_t(999));
    ::AudioSource& read = MakeSource(Vector3f(0, 0, 0));
    ReadRootCheckedFromBytes(read, tree, bytes);
    read.CheckConsistency();
    // NaN becomes 0, pitch -7 stops at -3 and priority 999 stops at 256.
    EXPECT_EQ(read.GetVolume(), 0.0f);
    EXPECT_EQ(read.GetPitch(), -3.0f);
    EXPECT_EQ(read.GetPriority(), 256);
    EXPECT_FALSE(read.NeedsUpgrade());

    // The distance curves at a zero maximum answer their first key whatever the distance.
    const Keyframe keys[] = {Keyframe(0.0f, 0.75f), Keyframe(1.0f, 0.25f)};
    AnimationCurve curve;
    curve.Assign(std::begin(keys), std::end(keys));
    // With a maximum of 0 the ratio 30 / 0 has no usable value, so the first key's 0.75 is the
    // answer. With a maximum of 10, distance 5 is read at 0.5, halfway between 0.75 and 0.25.
    EXPECT_EQ(::AudioSource::EvaluateDistanceCurve(curve, 30.0f, 0.0f), 0.75f);
    EXPECT_NEAR(::AudioSource::EvaluateDistanceCurve(curve, 5.0f, 10.0f), 0.5f, 1e-6f);
}

// Writes one source and reads the same bytes under older version numbers, so any difference in the
// result comes from the upgrade and not from the data.
TEST_F(AudioSourcePlaybackTest, StoredDataOfVersionTwoIsRescaledAndVersionOneGetsTheLegacyRolloff)
{
    ::AudioSource& written = MakeSource(Vector3f(0, 0, 0));
    written.SetMaxDistance(50);
    // The key times are plain distances up to the maximum of 50, as version 2 is expected to hold
    // them. The upgrade divides by the maximum, so 25 becomes 0.5 and 50 becomes 1.
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(25.0f, 0.5f), Keyframe(50.0f, 0.0f)};
    written.GetRolloffCurve().Assign(std::begin(keys), std::end(keys));
    TypeTree tree = StoredTypeTree(written);
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);

    // Only the version in the type tree changes. The layout it describes still fits the bytes.
    tree.GetNode(tree.Root()).m_Version = 2;
    ::AudioSource& old = MakeSource(Vector3f(0, 0, 0));
    ReadRootCheckedFromBytes(old, tree, bytes);
    EXPECT_TRUE(old.NeedsUpgrade());
    ASSERT_EQ(old.GetRolloffCurve().GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(old.GetRolloffCurve().GetKey(1).time, 0.5f);
    EXPECT_FLOAT_EQ(old.GetRolloffCurve().GetKey(2).time, 1.0f);

    // Version 1 has no volume range or rolloff factor here: 0..1 and 1, so the gain is 1 / d.
    tree.GetNode(tree.Root()).m_Version = 1;
    ::AudioSource& oldest = MakeSource(Vector3f(0, 0, 0));
    ReadRootCheckedFromBytes(oldest, tree, bytes);
    EXPECT_EQ(oldest.GetRolloffMode(), kRolloffCustom);
    const AnimationCurve& legacy = oldest.GetRolloffCurve();
    // At least the keys at 0, at 0.1 and at the maximum are needed for the checks that follow.
    ASSERT_GE(legacy.GetKeyCount(), 3);
    EXPECT_EQ(legacy.GetKey(0).time, 0.0f);
    EXPECT_EQ(legacy.GetKey(0).value, 1.0f) << "no positive denominator at 0: the volume";
    EXPECT_FLOAT_EQ(legacy.GetKey(1).time, 0.1f);
    const Keyframe& last = legacy.GetKey(legacy.GetKeyCount() - 1);
    // The times of this curve are distances and are not scaled to 0..1, so the last key sits at
    // the maximum itself. A maximum of 50 gives the value 1 / 50 = 0.02.
    EXPECT_EQ(last.time, oldest.GetMaxDistance());
    EXPECT_FLOAT_EQ(last.value, 1.0f / oldest.GetMaxDistance());
    // The keys between the first and the last follow 1 / d with a ceiling of 1: at 0.1 the
    // quotient 10 is cut to 1, and at 2 it would be 0.5.
    for (int32_t i = 1; i + 1 < legacy.GetKeyCount(); ++i)
    {
        const float d = legacy.GetKey(i).time;
        EXPECT_FLOAT_EQ(legacy.GetKey(i).value, std::min(1.0f, 1.0f / d)) << d;
        // Turns the comparison into 1 or 0 to require strictly rising times. Looking at i + 1
        // includes the last key in the order.
        EXPECT_FLOAT_EQ(legacy.GetKey(i + 1).time > d ? 1.0f : 0.0f, 1.0f);
    }
}

// Follows the chain of groups from the source to the manager. The checks come straight after each
// call, with no update between, so the rewiring has to be immediate.
TEST_F(AudioSourcePlaybackTest, TheDryGroupFeedsTheWetGroupUnlessEffectsAreBypassed)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0), {"Transform", "AudioSource", "AudioEchoFilter"});
    source.SetAudioClip(&DCClip(kSourceRate));
    source.Play(0);
    ASSERT_NE(source.GetDryGroup(), nullptr);
    ASSERT_NE(source.GetWetGroup(), nullptr);
    EXPECT_EQ(source.GetDryGroup()->GetName(), "ASrcDryGroup");
    EXPECT_EQ(source.GetWetGroup()->GetName(), "ASrcWetGroup");
    EXPECT_EQ(source.GetDryGroup()->GetParentGroup(), source.GetWetGroup());
    EXPECT_EQ(source.GetWetGroup()->GetParentGroup(), m_Manager->GetChannelGroup_FX_UseVolume());
    auto& echo = *source.GetGameObject().QueryComponent<AudioEchoFilter>();
    ASSERT_NE(echo.GetDSP(), nullptr);
    EXPECT_EQ(echo.GetDSP()->GetGroup(), source.GetWetGroup()) << "the filters ride on the wet group";
    EXPECT_TRUE(echo.GetDSP()->GetActive());

    // The dry group now skips the wet group, and with it the filters, and joins the same manager
    // group directly. The echo is switched off as well.
    source.SetBypassEffects(true);
    EXPECT_EQ(source.GetDryGroup()->GetParentGroup(), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_FALSE(echo.GetDSP()->GetActive());
    source.SetBypassEffects(false);
    EXPECT_EQ(source.GetDryGroup()->GetParentGroup(), source.GetWetGroup());
    EXPECT_TRUE(echo.GetDSP()->GetActive());

    // This bypass moves the wet group and not the dry one, so the source's own filters stay in the
    // path.
    source.SetBypassListenerEffects(true);
    EXPECT_EQ(source.GetWetGroup()->GetParentGroup(), m_Manager->GetChannelGroup_NoFX_UseVolume());
}

TEST_F(AudioSourcePlaybackTest, SetLoopLoopsTheMainChannelAndNeverAOneShot)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    ::AudioClip& clip = DCClip(1000);
    source.SetAudioClip(&clip);
    source.Play(0);
    source.PlayOneShot(clip, 1.0f);
    source.SetLoop(true);
    // 0.01 s is 441 frames, less than the clip's 1000, so both channels still exist when they are
    // examined.
    Advance(0.01);
    ASSERT_NE(source.GetMainChannel(), nullptr);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_TRUE(source.GetMainChannel()->GetKitChannel()->GetLoop());
    EXPECT_FALSE(source.GetOneShotChannel(0)->GetKitChannel()->GetLoop());
    // Both channels play into the dry group, so the source's filters and its bypass settings act
    // on one-shots as well.
    EXPECT_EQ(source.GetOneShotChannel(0)->GetKitChannel()->GetChannelGroup(), source.GetDryGroup());
    EXPECT_EQ(source.GetMainChannel()->GetKitChannel()->GetChannelGroup(), source.GetDryGroup());
}

TEST_F(AudioSourcePlaybackTest, ARestartKeepsTheOneShotsAndAFullStopEndsEveryChannel)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    ::AudioClip& clip = DCClip(kSourceRate);
    source.SetAudioClip(&clip);
    source.Play(0);
    Advance(0.01);
    for (int i = 0; i < 3; ++i)
        source.PlayOneShot(clip, 0.5f);
    // Kept only to compare addresses. It must not be followed after the next Play, which replaces
    // the channel.
    const SoundChannelInstance* first = source.GetMainChannel();
    source.Play(0);
    EXPECT_NE(source.GetMainChannel(), first) << "a play while playing starts again";
    EXPECT_EQ(source.GetOneShotCount(), 3u) << "and keeps the one-shots sounding";
    Advance(0.01);
    EXPECT_TRUE(source.IsPlaying());
    // With true the stop takes the one-shots too, and the counts drop at once, before another
    // update.
    source.Stop(true);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_EQ(source.GetMainChannel(), nullptr);
    EXPECT_FALSE(source.IsPlaying());
    // A further update must not bring the stopped play back.
    Advance(0.01);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourcePlaybackTest, AOneShotSoundsAtTheSourcesVolumeTimesItsScaleOnce)
{
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        CreateGameObject("Ears", {"Transform", "AudioListener"});
        // Inside the minimum distance, centred: the rolloff and the pan leave the level alone.
        ::AudioSource& source = MakeSource(Vector3f(0, 0, 1));
        source.SetSpatialBlend(1.0f);
        source.SetMinDistance(2.0f);
        source.SetVolume(0.8f);
        // Plays with no clip set on the source. The level is 0.8 * 0.5 = 0.4, while applying the
        // volume twice would give 0.32.
        source.PlayOneShot(DCClip(kSourceRate), 0.5f);
        manager.Update(Frames(1024));
        manager.Update(Frames(2048));
    });
    ASSERT_EQ(left.size(), 3072u);
    for (size_t frame = 1024; frame < left.size(); ++frame)
        ASSERT_NEAR(left[frame], 0.4f, 1e-6f) << "frame " << frame;
}

// The three lengths, 500, 2000 and 44100 frames, make the plays end at different updates, so each
// step shows which channel the source dropped.
TEST_F(AudioSourcePlaybackTest, EachPlayThatEndsTellsItsSourceWhichForgetsOnlyThatChannel)
{
    ::AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    ::AudioClip& main = DCClip(2000);
    ::AudioClip& blip = DCClip(500);
    ::AudioClip& tone = DCClip(kSourceRate);
    source.SetAudioClip(&main);
    source.Play(0);
    source.PlayOneShot(blip, 1.0f);
    source.PlayOneShot(tone, 1.0f);
    source.PlayOneShot(blip, 1.0f);
    // One-shots sound from the call and the main play from this update, so after 400 frames the
    // blips have 100 left and the main play has all 2000.
    Advance(Frames(400));
    ASSERT_EQ(source.GetOneShotCount(), 3u);
    ASSERT_NE(source.GetMainChannel(), nullptr);

    Advance(Frames(400));
    ASSERT_EQ(source.GetOneShotCount(), 1u) << "both blips ended";
    // The tone was started between the two blips. Its length identifies it, which shows that the
    // entries around it were removed and not the tone.
    EXPECT_EQ(source.GetOneShotChannel(0)->GetKitChannel()->GetSound().LengthFrames(), uint32_t(kSourceRate));
    EXPECT_NE(source.GetMainChannel(), nullptr);

    // The main play has now run 400 + 2000 frames, past its 2000, while the tone is still far from
    // its end.
    Advance(Frames(2000));
    EXPECT_EQ(source.GetMainChannel(), nullptr) << "the main play ended";
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_TRUE(source.IsPlaying()) << "its one-shot still sounds";
    EXPECT_FALSE(m_Manager->IsScheduled(source));

    Advance(1.0);
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(source.IsPlaying());

    // A play ended from the kit before its scheduled start leaves the source unscheduled.
    ::AudioSource& late = MakeSource(Vector3f(0, 0, 0));
    late.SetAudioClip(&main);
    late.Play(-1.0);
    ASSERT_TRUE(m_Manager->IsScheduled(late));
    ASSERT_TRUE(late.IsPlaying());
    // Stops the kit channel behind the source's back, so the source learns of it only through the
    // end notice, by the next update.
    late.GetMainChannel()->GetKitChannel()->Stop();
    Advance(Frames(100));
    EXPECT_EQ(late.GetMainChannel(), nullptr);
    EXPECT_FALSE(m_Manager->IsScheduled(late));
    EXPECT_FALSE(late.IsPlaying());
}

} // namespace
