// Sources through their script class over the engine side: play, pause, stop and one-shots with
// the play position moving as audio updates report time, delays, the settings' ranges and checks.
#include "Runtime/Audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioTestFixture.h"

namespace {

using KolviEngine::AudioClip;
using KolviEngine::AudioSource;

// Works through the script class as game code does, and reaches for the engine object only where a
// test needs a setting or a value from that side.
class AudioSourceTest : public AudioTesting::AudioModuleTest
{
protected:
    // Every test starts with a source that has no clip yet and with a clip of 1 s. The log is
    // cleared last, so counts of messages start from zero.
    AudioSourceTest()
    {
        m_Source = Source();
        m_Clip = Clip("chime", 1000, 1000); // 1 s
        m_Log.Clear();
    }
    // The script object keeps the address of its engine object as an integer in m_CachedPtr.
    static ::AudioSource& EngineSource(AudioSource* source)
    {
        return *reinterpret_cast<::AudioSource*>(intptr_t(source->m_CachedPtr));
    }
    AudioSource* m_Source = nullptr;
    AudioClip* m_Clip = nullptr;
};

TEST_F(AudioSourceTest, APlayRunsFromTheNextUpdateToTheClipsEnd)
{
    m_Source->set_clip(m_Clip);
    EXPECT_EQ(m_Source->get_clip().Get(), m_Clip);
    EXPECT_FALSE(m_Source->get_isPlaying());
    m_Source->Play();
    EXPECT_TRUE(m_Source->get_isPlaying()) << "scheduled, not yet sounding";
    Advance(0.5);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.0f) << "it starts at this update";
    Advance(0.25);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.25f);
    // The position is now 0.25 + 0.5 = 0.75 of 1 s. The next half second passes the end, after
    // which the time reads 0 and not the clip's length.
    Advance(0.5);
    EXPECT_TRUE(m_Source->get_isPlaying());
    Advance(0.5);
    EXPECT_FALSE(m_Source->get_isPlaying()) << "the clip ended";
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.0f);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(AudioSourceTest, ALoopingSourceWrapsAndAPitchScalesTheTime)
{
    m_Source->set_clip(m_Clip);
    m_Source->set_loop(true);
    m_Source->set_pitch(2.0f);
    m_Source->Play();
    // A play begins at the end of its first update, so this time does not count towards the
    // position.
    Advance(0.1);
    // At pitch 2 this moves 1.5 s through a clip of 1 s, and the loop takes off one whole length.
    Advance(0.75);
    EXPECT_TRUE(m_Source->get_isPlaying());
    EXPECT_NEAR(m_Source->get_time(), 0.5f, 1e-3f) << "1.5 s of clip in 0.75 s, wrapped";
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayResumesFromIt)
{
    m_Source->set_clip(m_Clip);
    m_Source->Play();
    Advance(0.1);
    Advance(0.3);
    m_Source->Pause();
    EXPECT_FALSE(m_Source->get_isPlaying());
    // Time that passes while paused must leave the position at 0.3.
    Advance(0.4);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.3f);
    // Play on a paused source resumes at once and needs no starting update: the next 0.2 s count
    // in full, 0.3 + 0.2 = 0.5.
    m_Source->Play();
    EXPECT_TRUE(m_Source->get_isPlaying());
    Advance(0.2);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.5f);

    m_Source->Play(); // while playing: from the start again
    // The restart waits for an update like a first play, so only the second 0.1 s moves the
    // position.
    Advance(0.1);
    Advance(0.1);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.1f);
    m_Source->Stop();
    EXPECT_FALSE(m_Source->get_isPlaying());
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.0f);
}

TEST_F(AudioSourceTest, ADelayInSamplesStartsThatLongAfterTheNextUpdateAndWarns)
{
    m_Source->set_clip(m_Clip);
    // The positive argument counts samples at kDelaySampleRate, so this value is one second
    // whatever the rate of the clip, which is 1000 here.
    m_Source->Play(AudioSource::kDelaySampleRate); // one second
    EXPECT_EQ(Logged("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"), 1u);
    // The delay runs from this update, so the start falls at 0.1 + 1.0 = 1.1 s. At 1.0 s the
    // source still waits, and at 1.5 s it is 0.4 into the clip.
    Advance(0.1);
    Advance(0.9);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.0f) << "still waiting";
    EXPECT_TRUE(m_Source->get_isPlaying());
    Advance(0.5);
    EXPECT_NEAR(m_Source->get_time(), 0.4f, 1e-3f);
}

TEST_F(AudioSourceTest, ThePlayersPauseHoldsEverySource)
{
    m_Source->set_clip(m_Clip);
    m_Source->Play();
    Advance(0.1);
    // This pause belongs to the manager. The half second that follows moves no position, yet the
    // source goes on reporting that it plays.
    m_Manager->SetPause(true);
    Advance(0.5);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.0f);
    EXPECT_TRUE(m_Source->get_isPlaying()) << "the source itself is not paused";
    m_Manager->SetPause(false);
    Advance(0.5);
    EXPECT_FLOAT_EQ(m_Source->get_time(), 0.5f);
}

TEST_F(AudioSourceTest, OneShotsSoundBesideTheMainChannelUntilTheyEndOrStop)
{
    AudioClip* blip = Clip("blip", 200, 1000); // 0.2 s
    m_Source->PlayOneShot(blip, 0.5f);
    EXPECT_TRUE(m_Source->get_isPlaying());
    Advance(0.1);
    EXPECT_TRUE(m_Source->get_isPlaying());
    // A one-shot sounds from the call and not from the next update: 0.1 + 0.15 = 0.25 s is past
    // its 0.2 s.
    Advance(0.15);
    EXPECT_FALSE(m_Source->get_isPlaying()) << "the one-shot ended";

    m_Source->PlayOneShot(blip, 1.0f);
    m_Source->PlayOneShot(blip, 1.0f);
    // Stop without an argument ends the one-shots as well, here two at once.
    m_Source->Stop();
    EXPECT_FALSE(m_Source->get_isPlaying());
    // A null clip is ignored and leaves no message, as the empty log below confirms.
    m_Source->PlayOneShot(nullptr, 1.0f);
    EXPECT_FALSE(m_Source->get_isPlaying());
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(AudioSourceTest, AnotherClipStopsThePlay)
{
    m_Source->set_clip(m_Clip);
    m_Source->Play();
    Advance(0.1);
    m_Source->set_clip(m_Clip);
    EXPECT_TRUE(m_Source->get_isPlaying()) << "the same clip changes nothing";
    // A different clip ends the play and does not carry on with the new one.
    m_Source->set_clip(Clip("other", 100, 1000));
    EXPECT_FALSE(m_Source->get_isPlaying());
    m_Source->set_clip(nullptr);
    EXPECT_EQ(m_Source->get_clip().Get(), nullptr);
}

TEST_F(AudioSourceTest, SettingsKeepTheirRanges)
{
    struct Case
    {
        float value, volume, blend;
    };
    // Each row gives a value and what volume and blend keep of it. Both are held within 0..1, so 2
    // becomes 1 and -1 becomes 0.
    const Case cases[] = {{0.5f, 0.5f, 0.5f}, {2.0f, 1.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}};
    ::AudioSource& source = EngineSource(m_Source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        m_Source->set_volume(c.value);
        m_Source->set_spatialBlend(c.value);
        EXPECT_EQ(m_Source->get_volume(), c.volume);
        EXPECT_EQ(source.GetSpatialBlend(), c.blend);
    }
    source.SetPriority(300);
    EXPECT_EQ(source.GetPriority(), 256);
    source.SetDopplerLevel(-2.0f);
    EXPECT_EQ(source.GetDopplerLevel(), 0.0f);
    source.SetMinDistance(4.0f);
    // A maximum below the minimum is raised to it, so 2 becomes 4.
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 4.0f);

    m_Source->set_mute(true);
    m_Source->set_playOnAwake(false);
    EXPECT_TRUE(source.GetMute());
    EXPECT_FALSE(source.GetPlayOnAwake());
    // The last row left the blend at 0, and mute and play on awake must not disturb it.
    EXPECT_EQ(source.GetSpatialBlend(), 0.0f);
}

TEST_F(AudioSourceTest, AnInfiniteOrNaNPitchFromScriptIsIgnoredWithItsOwnWarning)
{
    m_Source->set_pitch(1.5f);
    // Neither of the two values may replace the 1.5 set before, and each leaves one warning of its
    // own.
    m_Source->set_pitch(std::numeric_limits<float>::infinity());
    m_Source->set_pitch(std::nanf(""));
    EXPECT_EQ(m_Source->get_pitch(), 1.5f);
    EXPECT_EQ(Logged("Attempt to set pitch to infinite value from script ignored!"), 1u);
    EXPECT_EQ(Logged("Attempt to set pitch to NaN value from script ignored!"), 1u);
    EXPECT_EQ(m_Log.GetMessages().size(), 2u);
    m_Source->set_pitch(-1.0f);
    EXPECT_EQ(m_Source->get_pitch(), -1.0f) << "a script clip is not compressed";
}

TEST_F(AudioSourceTest, PlayWithoutAClipWarnsButPlayOnAwakeWithoutOneIsSilentAndADisabledSourceDoesNotPlay)
{
    // The text ends with the name of the source's game object, so it must match the name the
    // fixture uses.
    const std::string warning =
        "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (Speaker).";
    AudioSource* added = Source();
    EXPECT_EQ(m_Log.GetMessages().size(), 0u) << "a source added with no clip has nothing to play on awake";
    EXPECT_FALSE(added->get_isPlaying());
    added->Play();
    EXPECT_EQ(Logged(warning), 1u) << "asked to play, a source without a clip warns";
    EXPECT_FALSE(added->get_isPlaying());
    m_Source->set_clip(m_Clip);
    // The clip is set first, so the refusal can only come from the source being disabled.
    m_Source->set_enabled(false);
    m_Source->Play();
    EXPECT_EQ(Logged("Can not play a disabled audio source"), 1u);
    EXPECT_FALSE(m_Source->get_isPlaying());
}

TEST_F(AudioSourceTest, AnEnabledSourceWithAClipPlaysOnAwake)
{
    ::AudioSource& source = EngineSource(m_Source);
    m_Source->set_clip(m_Clip);
    // Enabling again is what triggers play on awake. The source was first enabled without a clip,
    // so it had nothing to play then.
    m_Source->set_enabled(false);
    m_Source->set_enabled(true);
    EXPECT_TRUE(m_Source->get_isPlaying());
    source.SetPlayOnAwake(false);
    // Disabling also ends the running play, so the final check sees only what enabling does with
    // the setting off.
    m_Source->set_enabled(false);
    m_Source->set_enabled(true);
    EXPECT_FALSE(m_Source->get_isPlaying());
}

TEST_F(AudioSourceTest, TheLowPassCutoffIsKeptWithinItsRange)
{
    KolviEngine::GameObject* speaker = NewGameObject("Filtered");
    speaker->AddComponent<AudioSource>();
    auto* filter = sr::Autorelease(speaker->AddComponent<KolviEngine::AudioLowPassFilter>());
    ASSERT_NE(filter, nullptr);
    auto& engineFilter = *reinterpret_cast<::AudioLowPassFilter*>(intptr_t(filter->m_CachedPtr));
    // The range is 10 to 22000: a value inside is kept, 5 is raised to 10 and 30000 is lowered to
    // 22000.
    const std::pair<float, float> cases[] = {{11005.0f, 11005.0f}, {5.0f, 10.0f}, {30000.0f, 22000.0f}};
    for (const auto& [asked, kept] : cases)
    {
        filter->set_cutoffFrequency(asked);
        EXPECT_FLOAT_EQ(engineFilter.GetCutoffFrequency(), kept);
    }
}

} // namespace
