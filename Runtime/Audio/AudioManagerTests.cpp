/*
 * Runs the audio manager against a sound kit and checks what comes out: log messages, clock
 * values, the group tree and decoded WAV samples. The cases that need a kit build a scoped
 * manager, whose settings are applied before the kit starts, and then move time by hand through
 * Update, which makes frame counts exact at 44100 frames a second. The settings cases use managers
 * that are not awakened, because reading and clamping need no kit. The static configuration event
 * and the effect state outlive a manager, so the fixture clears the first and the clock case
 * measures the second as a difference.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Bindings/AudioBindings.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "ScriptAPI/Audio/Audio.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using AudioTesting::ScopedAudioManager;

// Owns what a scoped manager borrows. The manager is a local of the test body, so it is destroyed
// before the fixture's folder and devices are.
class AudioManagerTest : public ScriptApiTesting::EngineTest
{
protected:
    // The base constructor receives the address of RegisterClasses before this class's members
    // exist, which works because the function is static and touches none of them.
    AudioManagerTest() : EngineTest(&RegisterClasses, {}) {}
    ~AudioManagerTest() override
    {
        // The event is static and a handler may capture locals of a test by reference, so one left
        // registered would be called with dangling references by a later case in the same process.
        KolviEngine::AudioSettings::OnAudioConfigurationChanged.Clear();
        // Removing a folder that was not created is no error, so cases that write no file need no
        // check here.
        std::filesystem::remove_all(m_Folder);
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAudioClasses(registry);
    }
    // The folder is made on request and not in the constructor. The failing output case relies on
    // that, as its path must lead through directories that do not exist.
    std::string OutputPath()
    {
        std::filesystem::create_directories(m_Folder);
        return (m_Folder / "mix.wav").string();
    }

    size_t Logged(const std::string& message) const { return m_Log.CountMessage(message); }

    // One folder a process: the test runner runs the cases of this fixture side by side, and each
    // removes its folder when it ends.
    const std::filesystem::path m_Folder =
        std::filesystem::temp_directory_path() / ("kolvi-audio-manager-tests-" + std::to_string(::getpid()));
    // The manager keeps a raw pointer to these devices, so they must outlive it.
    soundkit::CaptureDevices m_Devices;
};

TEST_F(AudioManagerTest, ASpeakerModeTheKitRefusesFallsBackToStereoWithTheWarning)
{
    // 7 is the highest mode the consistency check lets through (9 is clamped to 7), so the value
    // reaches the kit and the refusal comes from there.
    ScopedAudioManager manager(&m_Devices, [](AudioManager& m) { m.SetSpeakerMode(7); });
    EXPECT_EQ(Logged("Sound kit could not set speaker mode to the one specified in the project settings. Falling "
                     "back to stereo."),
              1u);
    int32_t rate = 0;
    int32_t channels = 0;
    // The format is read back from the kit, because the manager's own speaker mode setting would
    // not show what the kit really runs with.
    manager->GetKitSystem()->GetSoftwareFormat(rate, channels);
    EXPECT_EQ(channels, 2);
    EXPECT_FALSE(manager->IsAudioDisabled());
}

TEST_F(AudioManagerTest, AFailingOutputFallsBackToTheNullOutput)
{
    // The WAV writer cannot open a file in a missing directory, which makes the first start fail
    // without any special hook.
    ScopedAudioManager manager(&m_Devices, [](AudioManager&) {},
                               {soundkit::kOutputWavWriter, (m_Folder / "no such folder" / "mix.wav").string()});
    EXPECT_EQ(Logged("Sound kit failed to initialize the output device, attempting to initialize the null output."), 1u);
    ASSERT_NE(manager->GetKitSystem(), nullptr);
    EXPECT_EQ(manager->GetKitSystem()->GetOutput(), soundkit::kOutputNoSound);
    // The null output still has to drive the clock: 0.1 s * 44100 = 4410 frames. A fallback that
    // started but did not mix would leave it at 0.
    manager->Update(0.1);
    EXPECT_EQ(manager->GetDSPClock(), 4410u);
}

TEST_F(AudioManagerTest, DisabledAudioStartsNoKitAndEveryFrameDoesNothing)
{
    ScopedAudioManager manager(&m_Devices, [](AudioManager& m) { m.SetDisableAudio(true); });
    EXPECT_EQ(manager->GetKitSystem(), nullptr);
    EXPECT_EQ(manager->GetSoundManager(), nullptr);
    // These calls run with a null kit system, so each must return before using it. The pause start
    // stays 0 because the clock that would supply it reads 0.
    manager->Update(0.5);
    manager->SetPause(true);
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    EXPECT_EQ(manager->GetPauseStartDSPTime(), 0u);
    // 0 is the answer for no clip; a started recording would give the instance identifier of its
    // clip.
    EXPECT_EQ(manager->StartRecord(0, false, 1, 8000), 0);
    EXPECT_TRUE(manager->GetRecordDevices().empty());
}

TEST_F(AudioManagerTest, TheFourGroupsHangUnderTheMasterGroupWithTheMasterUnit)
{
    ScopedAudioManager manager(&m_Devices);
    soundkit::ChannelGroup* master = manager->GetChannelGroup_KitMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master, manager->GetKitSystem()->GetMasterChannelGroup());
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume()->GetName(), "FX_IgnoreVol");
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume()->GetName(), "FX_UseVol");
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume()->GetName(), "NoFX_IgnoreVol");
    EXPECT_EQ(manager->GetChannelGroup_NoFX_UseVolume()->GetName(), "NoFX_UseVol");
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume()->GetParentGroup(), master);
    // Each UseVolume group hangs under its IgnoreVolume group, not beside it. The volume may
    // therefore sit on the child alone: set on the parent, it would scale both.
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume()->GetParentGroup(), manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume()->GetParentGroup(), master);
    EXPECT_EQ(manager->GetChannelGroup_NoFX_UseVolume()->GetParentGroup(),
              manager->GetChannelGroup_NoFX_IgnoreVolume());
    ASSERT_NE(manager->GetMasterDSP(), nullptr);
    EXPECT_EQ(manager->GetMasterDSP()->GetName(), "MasterDSP");
    EXPECT_EQ(manager->GetMasterDSP()->GetGroup(), master);
}

// A constant mono sound of 0.8 played for a tenth of a second through a group of the tree.
void MixedThrough(ScopedAudioManager& manager, soundkit::ChannelGroup* group)
{
    soundkit::System& kit = *manager->GetKitSystem();
    // 8820 frames are 0.2 s, twice what the single update below mixes, so the sound cannot end
    // inside the measured span and leave silence there.
    constexpr uint32_t kFrames = 8820;
    const std::shared_ptr<soundkit::Sound> sound =
        kit.CreateSound(soundkit::SoundInfo{1, 44100, soundkit::kFormatFloat, kFrames * 4, false});
    std::span<uint8_t> first;
    std::span<uint8_t> second;
    // Sizes are in bytes, 4 for a mono float frame, so 35280 in all. The lock starts at 0 and
    // covers the whole sound, so nothing wraps round into the second span.
    EXPECT_TRUE(sound->Lock(0, kFrames * 4, first, second));
    const std::vector<float> constant(kFrames, 0.8f);
    std::memcpy(first.data(), constant.data(), first.size());
    sound->Unlock();
    std::shared_ptr<soundkit::Channel> channel;
    EXPECT_EQ(kit.PlaySound(sound, false, group, channel), soundkit::kOk);
    manager->Update(0.1);
    kit.FlushOutput();
}

// With the volume at 0.5, the constant 0.8 must come out as 0.8 * 0.5 = 0.4 through a UseVolume
// group and unchanged at 0.8 through an IgnoreVolume one. The UseVolume cases also pass through
// the parent group, so a volume applied twice would show as 0.2.
TEST_F(AudioManagerTest, TheVolumeActsOnTheUseVolumeGroupsOnly)
{
    struct Case
    {
        const char* group;
        std::function<soundkit::ChannelGroup*(AudioManager&)> pick;
        float expected;
    };
    const Case cases[] = {
        {"FX_UseVol", [](AudioManager& m) { return m.GetChannelGroup_FX_UseVolume(); }, 0.4f},
        {"FX_IgnoreVol", [](AudioManager& m) { return m.GetChannelGroup_FX_IgnoreVolume(); }, 0.8f},
        {"NoFX_UseVol", [](AudioManager& m) { return m.GetChannelGroup_NoFX_UseVolume(); }, 0.4f},
        {"NoFX_IgnoreVol", [](AudioManager& m) { return m.GetChannelGroup_NoFX_IgnoreVolume(); }, 0.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        const std::string path = OutputPath();
        {
            // The inner block ends the manager, and with it the kit that writes the file, before
            // the file is read. Reading inside the block could meet an unfinished file.
            ScopedAudioManager manager(&m_Devices, [](AudioManager& m) { m.SetVolume(0.5f); },
                                       {soundkit::kOutputWavWriter, path});
            MixedThrough(manager, c.pick(*manager));
        }
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        soundkit::WaveSound wave;
        ASSERT_EQ(soundkit::DecodeWave(bytes, wave), "");
        ASSERT_EQ(wave.format, soundkit::kFormatFloat);
        // One update of 0.1 s gives 4410 frames. This is an assertion that stops the test, since
        // the loop below indexes the samples on the strength of it.
        ASSERT_EQ(wave.Frames(), 4410u);
        const float* samples = reinterpret_cast<const float*>(wave.samples.data());
        // Samples are interleaved stereo, so frame n holds its left value at 2n and its right at
        // 2n + 1. A step of 441 looks at ten frames spread over the file, the last being 3969.
        for (uint32_t frame = 0; frame < wave.Frames(); frame += 441)
        {
            EXPECT_NEAR(samples[frame * 2], c.expected, 1e-6f) << frame;
            EXPECT_NEAR(samples[frame * 2 + 1], c.expected, 1e-6f) << frame;
        }
    }
}

TEST_F(AudioManagerTest, TheMasterUnitsClockCountsTheMixedFrames)
{
    ScopedAudioManager manager(&m_Devices);
    // The effect state belongs to the process and its clock may already have been advanced by an
    // earlier manager, so only the growth is compared. The kit's own clock starts at 0 with each
    // new kit.
    const uint64_t before = GetAudioEffectState().dspClock.load();
    manager->Update(0.25);
    manager->Update(0.5);
    // 0.25 s and 0.5 s are 11025 + 22050 = 33075 frames. Both clocks must agree, though one is the
    // kit's and the other is advanced by the master unit on the mixer thread.
    EXPECT_EQ(manager->GetDSPClock(), 33075u);
    EXPECT_EQ(GetAudioEffectState().dspClock.load() - before, 33075u);
    EXPECT_EQ(GetAudioEffectState().sampleRate, 44100);
    EXPECT_EQ(GetAudioEffectState().flags & 3u, 1u);
    manager->SetPause(true);
    // The flags are refreshed during an update, so the pause shows in bit 1 after this call and
    // not straight after SetPause. Bit 0 stays set, giving 3.
    manager->Update(0.01);
    EXPECT_EQ(GetAudioEffectState().flags & 3u, 3u);
}

// The player's and the listener's pause share one pause clock. It starts when the first of them
// begins and stops when the last ends, so overlapping pauses count as one span.
TEST_F(AudioManagerTest, APauseHeldTwiceKeepsItsStartAndResumingAddsTheSpanOnce)
{
    ScopedAudioManager manager(&m_Devices);
    manager->Update(0.1);
    manager->SetPause(true);
    const uint64_t start = manager->GetPauseStartDSPTime();
    EXPECT_EQ(start, 4410u);
    manager->Update(0.1);
    manager->SetListenerPause(true);
    // The clock stands at 8820 by now. Taking that as a new start would lose the 4410 frames
    // already spent paused.
    EXPECT_EQ(manager->GetPauseStartDSPTime(), start);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTime(), 0u) << "the listener's pause still holds";
    manager->Update(0.1);
    manager->SetListenerPause(false);
    // The pause ran from 4410 to 13230, as the kit clock keeps counting while paused, and 13230 -
    // 4410 = 8820.
    EXPECT_EQ(manager->GetPausedDSPTime(), 8820u);
    EXPECT_EQ(manager->GetPauseStartDSPTime(), 0u);
    // Resuming when nothing is paused must add nothing. With the start already back at 0, a second
    // subtraction would add the whole clock.
    manager->SetListenerPause(false);
    manager->Update(0.1);
    EXPECT_EQ(manager->GetPausedDSPTime(), 8820u);
}

TEST_F(AudioManagerTest, ScheduledTimesBecomeKitClocks)
{
    ScopedAudioManager manager(&m_Devices);
    manager->Update(0.1);
    manager->SetPause(true);
    // Exactly 1000 frames pass while paused, a number easy to find again in the sums below.
    manager->Update(1000.0 / 44100.0);
    manager->SetPause(false);
    ASSERT_EQ(manager->GetPausedDSPTime(), 1000u);
    // A positive time is absolute on the audio time line, which leaves out pauses: 2.0 * 44100 +
    // 1000 = 89200. The current clock of 5000 plays no part.
    EXPECT_EQ(manager->ScheduledStartClock(2.0, 5000, 44100), 89200u);
    // A negative time is a delay from now, so it is added to the clock passed in and the paused
    // time is left out: 5000 + 22050 = 27050.
    EXPECT_EQ(manager->ScheduledStartClock(-0.5, 5000, 44100), 5000u + 22050u);
}

TEST_F(AudioManagerTest, AThirdNestedConfigurationChangeLogsTheRecursionError)
{
    ScopedAudioManager manager(&m_Devices);
    int32_t heard = 0;
    using Handler = KolviEngine::AudioConfigurationChangeHandler;
    // The handler restarts the kit whenever it is told of a change, and the restart is itself a
    // change, so without a limit the two would call each other endlessly.
    KolviEngine::AudioSettings::OnAudioConfigurationChanged.Add(Handler::FromLambda([&](bool) {
        ++heard;
        GetAudioManagerPtr()->ReloadKitSounds();
    }));
    manager->MarkConfigurationChanged(true);
    manager->Update(0.01);
    // The first call and the one nested in it reach the handler; the third is replaced by the
    // error message.
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(Logged("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                     "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                     "AudioSettings.SetConfiguration in response to device changes."),
              1u);
    EXPECT_NE(manager->GetKitSystem(), nullptr) << "the restarted kit runs";
}

// The settings' stored layout, with a field no version of the manager has.
struct StoredAudioManager
{
    static constexpr const char* kClassName = "AudioManager";
    // Every value here differs from the manager's default, so a field that was skipped in reading
    // cannot pass by chance.
    float volume = 0.25f;
    float rolloff = 2;
    float doppler = 3;
    int32_t unknown = 77;
    int32_t speakerMode = 1;
    int32_t sampleRate = 22050;
    int32_t bufferSize = 512;
    int32_t virtualVoices = 100;
    int32_t realVoices = 16;
    std::string spatializer = "spatial";
    bool disable = true;
    bool virtualize = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(volume, "m_Volume", 0x800);
        transfer.Transfer(rolloff, "Rolloff Scale");
        transfer.Transfer(doppler, "Doppler Factor");
        // It sits between known fields and has the same width as the speaker mode after it. A read
        // that went by position instead of by name would put 77 into the speaker mode.
        transfer.Transfer(unknown, "m_NotAnAudioSetting");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(bufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        // The string has a variable length, so the stream is padded before the flags. The two
        // flags are single bytes and are padded again at the end.
        transfer.Align();
        transfer.Transfer(disable, "m_DisableAudio");
        transfer.Transfer(virtualize, "m_VirtualizeEffects");
        transfer.Align();
    }
};

class AudioManagerSettingsTest : public AudioManagerTest
{
protected:
    // A manager that is not started, to read settings into.
    AudioManager* Fresh()
    {
        // Reset comes before any read or setter, as it would otherwise overwrite what they stored.
        AudioManager* manager = CreateObject<AudioManager>(kMemAudio);
        manager->Reset();
        m_Made.push_back(manager);
        return manager;
    }
    ~AudioManagerSettingsTest() override
    {
        // A derived destructor runs before its base's, so the managers go while the engine fixture
        // they were created under still stands.
        for (AudioManager* manager : m_Made)
            Object::DestroySingle(manager);
    }
    std::vector<AudioManager*> m_Made;
};

void ExpectStoredSettings(const AudioManager& m)
{
    EXPECT_EQ(m.GetVolume(), 0.25f);
    EXPECT_EQ(m.GetRolloffScale(), 2.0f);
    EXPECT_EQ(m.GetDopplerFactor(), 3.0f);
    EXPECT_EQ(m.GetSpeakerMode(), 1);
    EXPECT_EQ(m.GetSampleRate(), 22050);
    EXPECT_EQ(m.GetDSPBufferSize(), 512);
    EXPECT_EQ(m.GetVirtualVoiceCount(), 100);
    EXPECT_EQ(m.GetRealVoiceCount(), 16);
    EXPECT_EQ(m.GetSpatializerPlugin(), "spatial");
    EXPECT_TRUE(m.IsAudioDisabled());
    EXPECT_FALSE(m.GetVirtualizeEffects());
}

TEST_F(AudioManagerSettingsTest, TheSettingsRoundTripThroughEveryRead)
{
    StoredAudioManager stored;
    AudioManager* checked = Fresh();
    ReadCheckedFromStoredLayout(*checked, stored);
    {
        SCOPED_TRACE("checked read, the unknown field skipped");
        ExpectStoredSettings(*checked);
    }
    // The bytes and the tree come from the manager just read, so the reads below test the current
    // layout, without the unknown field.
    const std::vector<uint8_t> bytes = WriteObjectBytes(*checked);
    const TypeTree tree = TreeOf(*checked);
    struct Kind
    {
        const char* name;
        std::function<void(AudioManager&)> read;
    };
    // The plain read takes the bytes as they lie, the checked one matches them against the tree,
    // and the swapped one gets them in the other byte order, for which the tree tells where each
    // value begins and how wide it is.
    const Kind kinds[] = {
        {"read", [&](AudioManager& m) { ReadObjectBytes<ReadTransfer>(m, bytes); }},
        {"checked", [&](AudioManager& m) { ReadObjectBytes<CheckedReadTransfer>(m, bytes, 0, nullptr, &tree); }},
        {"swapped", [&](AudioManager& m) { ReadObjectBytes<SwappedReadTransfer>(m, OtherByteOrder(tree, bytes)); }},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        AudioManager* read = Fresh();
        kind.read(*read);
        ExpectStoredSettings(*read);
    }
    EXPECT_STREQ(tree.Root().Type(), "AudioManager");
    // The flag given with the volume's transfer has to survive into the tree, not just the name
    // and type.
    EXPECT_EQ(tree.Root().FindChildByPath("m_Volume").GetNode().m_MetaFlag & 0x800u, 0x800u);
    EXPECT_STREQ(tree.Root().FindChildByPath("Default Speaker Mode").Type(), "int");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_SpatializerPlugin").Type(), "string");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_SpatializerPlugin.Array.data").Type(), "char");
}

// The setters for the voice counts and the speaker mode store what they are given, so the limits
// come from CheckConsistency. The cases go past a limit and expect the limit itself: 5000 virtual
// voices become 4095, and 0 become 1.
TEST_F(AudioManagerSettingsTest, TheConsistencyCheckClampsEverySetting)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioManager&)> set;
        std::function<bool(const AudioManager&)> expected;
    };
    const Case cases[] = {
        {"no virtual voices", [](AudioManager& m) { m.SetVirtualVoiceCount(0); },
         [](const AudioManager& m) { return m.GetVirtualVoiceCount() == 1; }},
        {"too many virtual voices", [](AudioManager& m) { m.SetVirtualVoiceCount(5000); },
         [](const AudioManager& m) { return m.GetVirtualVoiceCount() == 4095; }},
        {"too many real voices", [](AudioManager& m) { m.SetRealVoiceCount(300); },
         [](const AudioManager& m) { return m.GetRealVoiceCount() == 255; }},
        {"volume above one", [](AudioManager& m) { m.SetVolume(3); },
         [](const AudioManager& m) { return m.GetVolume() == 1.0f; }},
        {"speaker mode past the last", [](AudioManager& m) { m.SetSpeakerMode(9); },
         [](const AudioManager& m) { return m.GetSpeakerMode() == 7; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new manager for each case keeps one case's setting from reaching the next.
        AudioManager* manager = Fresh();
        c.set(*manager);
        manager->CheckConsistency();
        EXPECT_TRUE(c.expected(*manager));
    }
}

} // namespace
