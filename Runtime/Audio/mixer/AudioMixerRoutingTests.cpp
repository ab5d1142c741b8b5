/*
 * Builds mixer assets and runtimes against the sound kit and checks where groups are routed, what
 * is heard, and how values, transitions and suspension behave. A description becomes a constant,
 * the mixer adopts it and makes a runtime, and updates carry snapshot values and overrides to
 * faders and units. The fixture keeps created objects in one list and destroys them in reverse, so
 * a test that destroys one itself must take it off the list. Sound tests compare recorded samples
 * with products of DecibelToGain and, where a level ramps, skip the first blocks.
 */
#include <gtest/gtest.h>

#include "Content/AudioMixerWriter.h"
#include "Host/SoundKit/CallSeam.h"
#include "Host/SoundKit/ChannelGroup.h"
#include "Runtime/Audio/AudioMixerAssets.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Modules/StaticPlugins.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"

namespace
{
const GUID kMasterID{{1, 1, 1, 1}};
const GUID kMusicID{{2, 2, 2, 2}};
const GUID kVoiceID{{3, 3, 3, 3}};

// Master (value 0 dB, pitch 1), Music under it (values 2, 3) and Voice under it (values 4, 5).
MixerDescription ThreeGroups(float musicDecibels)
{
    MixerDescription mixer;
    mixer.groups = {{"Master", -1, 0, 1, false, false, false, kMasterID},
                    {"Music", 0, 2, 3, false, false, false, kMusicID},
                    {"Voice", 0, 4, 5, false, false, false, kVoiceID}};
    // Six values, placed by the groups' indices. Quiet puts Music at -20 dB and Voice at -80 dB,
    // so a move to it shows in two groups while Master stays put.
    mixer.snapshots = {{"Snapshot", {0, 1, musicDecibels, 1, 0, 1}}, {"Quiet", {0, 1, -20, 1, -80, 1}}};
    mixer.exposed = {{"MusicVolume", 2}};
    return mixer;
}

// Adds ready-made mixers and groups to the audio module fixture. What its helpers create goes into
// m_Objects and lives until the test ends, unless the test removes it.
class AudioMixerRoutingTest : public AudioTesting::AudioModuleTest
{
protected:
    ::AudioMixer* NewMixer(const MixerDescription& description, const char* name = "Mixer")
    {
        ::AudioMixer* mixer = CreateObject<::AudioMixer>(kMemAudio);
        mixer->SetName(name);
        // An enabled mixer suspends while nothing plays, which would disturb tests about other
        // things; the suspension test makes its own mixers.
        mixer->SetEnableSuspend(false);
        // The constant is built with the mixer's own allocator, since the mixer takes it over and
        // the test does not free it.
        EXPECT_TRUE(mixer->AdoptConstant(BuildAudioMixerConstant(description, mixer->GetAllocator())));
        mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Objects.push_back(mixer);
        // As the manager's first update would.
        EXPECT_TRUE(mixer->EnsureRuntime());
        return mixer;
    }
    ::AudioMixerGroup* NewGroup(::AudioMixer* mixer, const GUID& id)
    {
        ::AudioMixerGroup* group = CreateObject<::AudioMixerGroup>(kMemAudio);
        // The mixer may be null for tests that need a bare group. The kit group is found by the
        // GUID, so an id that the mixer lacks is allowed too.
        group->SetAudioMixer(mixer);
        group->SetGroupID(id);
        m_Objects.push_back(group);
        return group;
    }
    ~AudioMixerRoutingTest() override
    {
        // Newest first, so a group made for a mixer goes before the mixer it points at.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroySingle(*it);
    }
    // The left channel the kit wrote while a mixer's group played a DC level of 0.5.
    std::vector<float> PlayThroughGroup(const MixerDescription& description, const GUID& group, int32_t updates = 2)
    {
        // RecordLeft supplies the manager, so the mixer is both made and destroyed inside the
        // callback, while that manager's kit is at hand.
        return RecordLeft([&](AudioManager& manager) {
            ::AudioMixer* mixer = NewMixer(description);
            soundkit::ChannelGroup* target = mixer->GetGroupChannelGroup(group);
            ASSERT_NE(target, nullptr);
            PlayFloats(*manager.GetKitSystem(), std::vector<float>(44100, 0.5f), target);
            for (int32_t i = 0; i < updates; ++i)
                manager.Update(0.1);
            // The mixer was the last object added, so one pop_back keeps the destructor from
            // destroying it again.
            Object::DestroySingle(mixer);
            m_Objects.pop_back();
        });
    }
    std::vector<Object*> m_Objects;
};

TEST_F(AudioMixerRoutingTest, AGroupAtZeroDecibelsPassesTheSoundUnchangedAndAtMinus80IsSilent)
{
    const std::vector<float> unchanged = PlayThroughGroup(ThreeGroups(0), kMusicID);
    ASSERT_GT(unchanged.size(), 4096u);
    // Exact equality holds because DecibelToGain(0) is exactly 1 and a fader that close to 1
    // copies its input.
    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ(unchanged[i], 0.5f) << i;

    const std::vector<float> silent = PlayThroughGroup(ThreeGroups(-80), kMusicID);
    ASSERT_GT(silent.size(), 4096u);
    // The first block ramps from the fader's start; every later one is silent.
    for (size_t i = 1024; i < 4096; ++i)
        ASSERT_EQ(silent[i], 0.0f) << i;
}

TEST_F(AudioMixerRoutingTest, AGroupAtMinus20DecibelsPlaysAtTheFastGain)
{
    const std::vector<float> quiet = PlayThroughGroup(ThreeGroups(-20), kMusicID);
    ASSERT_GT(quiet.size(), 4096u);
    for (size_t i = 1024; i < 4096; ++i)
        // The fader reaches its target by steps: equal to float error.
        ASSERT_NEAR(quiet[i], 0.5f * DecibelToGain(-20), 1e-6f) << i;
}

TEST_F(AudioMixerRoutingTest, AfterCreateTheMasterHangsUnderTheMutedGroupWithOneFaderAndNoSideChain)
{
    soundkit::System& kit = *m_Manager->GetKitSystem();
    pelvaro::memory::PelvaroAllocator allocator(kMemAudio);
    MixerDescription description;
    description.groups = {{"Master", -1, 0, 1, false, false, false, kMasterID}};
    description.snapshots = {{"Snapshot", {0, 1}}};
    AudioMixerConstant* constant = BuildAudioMixerConstant(description, allocator);
    // Made without a mixer asset, so nothing routes the master: it stays under the muted group and
    // cannot be heard until it is moved.
    AudioMixerRuntime* runtime = AudioMixerRuntime::Create(*constant, kit, allocator, 0, true);
    soundkit::ChannelGroup* master = runtime->groupChannelGroups[0];
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetName(), "Master");
    EXPECT_EQ(master->GetParentGroup(), runtime->muteGroup);
    EXPECT_EQ(runtime->muteGroup->GetName(), "MuteGroup");
    EXPECT_TRUE(runtime->muteGroup->GetMute());
    ASSERT_NE(runtime->faderUnits[0], nullptr);
    EXPECT_EQ(runtime->faderUnits[0]->GetName(), "VUFader");
    EXPECT_EQ(runtime->sideChainBuffers, nullptr);
    EXPECT_EQ(runtime->faderStates[0].flags, kFaderApplyGain | kFaderMaster | kFaderMeasureSuspend);
    // The runtime goes first, because its destruction is still given the constant.
    AudioMixerRuntime::Destroy(runtime, *constant, kit, allocator);
    DestroyAudioMixerConstant(constant, allocator);
}

TEST_F(AudioMixerRoutingTest, OnlyChangedValuesReachTheKit)
{
    MixerDescription description = ThreeGroups(0);
    // Value 4 is read in two places here: as Voice's volume and as the parameter of this effect on
    // Music.
    description.effects = {{3, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, false, {4}}};
    description.snapshots[0].values[4] = 2000;
    ::AudioMixer* mixer = NewMixer(description);
    // Lets the start values settle before the recorder goes in, so that the second update has no
    // change to pass on.
    mixer->Update(0.02f);
    soundkit::CallRecorder recorder;
    soundkit::InstallCallRecorder(&recorder);
    mixer->Update(0.02f);
    EXPECT_EQ(recorder.Calls(), std::vector<std::string>{});
    EXPECT_TRUE(mixer->SetExposedParameter("MusicVolume", -6));
    mixer->Update(0.02f);
    // The recorder is a local variable, so it must be taken out before it goes out of scope.
    soundkit::InstallCallRecorder(nullptr);
    // A volume change moves the fader's target only; no kit setter runs.
    EXPECT_EQ(recorder.Calls(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(mixer->GetRuntime()->faderStates[1].targetGain.load(), DecibelToGain(-6));
}

TEST_F(AudioMixerRoutingTest, TheManagerAdvancesGameTimeMixersByTheGameStepAndTheOthersByTheUnscaledStep)
{
    ::AudioMixer* gameTime = NewMixer(ThreeGroups(0), "GameTime");
    ::AudioMixer* unscaled = NewMixer(ThreeGroups(0), "Unscaled");
    unscaled->SetUpdateMode(1);
    // Both head for snapshot 1 over one second, so progress equals the seconds that each mixer was
    // given.
    for (::AudioMixer* mixer : {gameTime, unscaled})
        AudioMixerRuntime::BeginTransition(*mixer->GetRuntime(), 1, 1.0f);
    struct Step
    {
        double unscaled;
        float game;
        float gameTimeProgress;
        float unscaledProgress;
    };
    // Paused game time, then game time at twice the clock's speed.
    for (const Step& step : {Step{0.25, 0.0f, 0.0f, 0.25f}, Step{0.25, 0.5f, 0.5f, 0.5f}})
    {
        // The first step adds 0.25 unscaled and 0 game seconds, the second 0.25 and 0.5. Both
        // mixers end at 0.5 by different sums, so swapped clocks would already fail in the first
        // step.
        m_Manager->Update(step.unscaled, step.game);
        EXPECT_FLOAT_EQ(gameTime->GetRuntime()->transitionProgress, step.gameTimeProgress);
        EXPECT_FLOAT_EQ(unscaled->GetRuntime()->transitionProgress, step.unscaledProgress);
    }
}

TEST_F(AudioMixerRoutingTest, AnExposedOverrideHoldsThroughATransitionUntilCleared)
{
    MixerDescription description = ThreeGroups(0);
    ::AudioMixer* mixer = NewMixer(description);
    mixer->Update(0);
    ::AudioMixerSnapshot* quiet = CreateObject<::AudioMixerSnapshot>(kMemAudio);
    // Snapshots are found by name, so a bare asset called Quiet is enough to reach the constant's
    // second snapshot.
    quiet->SetName("Quiet");
    m_Objects.push_back(quiet);
    EXPECT_TRUE(mixer->SetExposedParameter("MusicVolume", -3));
    mixer->TransitionToSnapshot(quiet);
    mixer->Update(0.01f);
    AudioMixerRuntime& runtime = *mixer->GetRuntime();
    // Quiet would set Music to -20; the override wins for this value, while Voice follows the
    // snapshot to -80.
    EXPECT_EQ(runtime.currentValues[2], -3.0f);
    EXPECT_EQ(runtime.currentValues[4], -80.0f);
    EXPECT_TRUE(mixer->ClearExposedParameter("MusicVolume"));
    mixer->Update(0.01f);
    // After the clear, the value falls back to the snapshot reached while the override held, not
    // to the 0 dB from before the transition.
    EXPECT_EQ(runtime.currentValues[2], -20.0f);
    EXPECT_FALSE(mixer->SetExposedParameter("Nothing", 1));
    EXPECT_EQ(Logged("Exposed name does not exist: Nothing"), 1u);
}

TEST(AudioMixerTransitions, TypesFollowTheirCurvesAndJumps)
{
    // The arguments are type, start, target and progress. Type 0 is linear: a quarter of the way
    // from 0 to 10 is 2.5.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(0, 0, 10, 0.25f), 2.5f);
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(1, 0, 10, 0.5f), 5.0f);
    // Matches a square: 10 x 0.5 x 0.5 is 2.5.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(2, 0, 10, 0.5f), 2.5f);
    // Matches a square root: the root of 0.25 is 0.5, and half of 16 is 8.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(3, 0, 16, 0.25f), 8.0f);
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(4, 0, 10, 0.0f), 0.0f);
    // Type 4 jumps as soon as progress leaves 0; type 5 holds the start until progress is 1.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(4, 0, 10, 1e-6f), 10.0f);
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(5, 0, 10, 0.999f), 0.0f);
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(5, 0, 10, 1.0f), 10.0f);
    // Type 9 has no curve and stays at the start value.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(9, 0, 10, 0.5f), 0.0f);
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(9, 7, 7, 0.5f), 7.0f);
    // A finished transition reaches its target from a NaN start too.
    EXPECT_EQ(AudioMixerRuntime::EvaluateTransition(0, std::nanf(""), 3, 1.0f), 3.0f);
    // Before the end, the NaN start takes part in the interpolation and spreads to the result.
    EXPECT_TRUE(std::isnan(AudioMixerRuntime::EvaluateTransition(0, std::nanf(""), 3, 0.5f)));
}

TEST_F(AudioMixerRoutingTest, SoloSilencesTheOtherGroupsAndMuteIsIgnoredMeanwhile)
{
    MixerDescription description = ThreeGroups(0);
    description.groups[1].solo = true;
    description.groups[2].mute = true;
    ::AudioMixer* mixer = NewMixer(description);
    soundkit::ChannelGroup* music = mixer->GetGroupChannelGroup(kMusicID);
    const AudioMixerRuntime& runtime = *mixer->GetRuntime();
    // The soloed group keeps its own kit group; for the other two the lookup answers the muted
    // group, so sounds sent to them play unheard.
    EXPECT_EQ(music, runtime.groupChannelGroups[1]);
    EXPECT_EQ(mixer->GetGroupChannelGroup(kVoiceID), runtime.muteGroup);
    // A sound sent straight to Master is silenced too, yet Master's own kit group stays in the
    // output path, because Music plays through it.
    EXPECT_EQ(mixer->GetGroupChannelGroup(kMasterID), runtime.muteGroup);
    // Routed: the master plays into the manager's output.
    EXPECT_EQ(runtime.groupChannelGroups[0]->GetParentGroup(), m_Manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(AudioMixerRoutingTest, AMixerOutputIntoAnotherSoundsThroughItAndLosesItsConstantWithIt)
{
    ::AudioMixer* b = NewMixer(ThreeGroups(0), "B");
    ::AudioMixerGroup* bMusic = NewGroup(b, kMusicID);
    ::AudioMixer* a = NewMixer(ThreeGroups(0), "A");
    a->SetOutputGroup(bMusic);
    a->ApplyOutputRouting();
    EXPECT_EQ(a->GetRuntime()->groupChannelGroups[0]->GetParentGroup(), b->GetRuntime()->groupChannelGroups[1]);
    // A's master hangs under one of B's kit groups, which go away with B's runtime, so A is torn
    // down as well. A remains a valid object and reports its state at the next update.
    b->DestroyRuntimeAndConstant();
    EXPECT_EQ(a->GetConstant(), nullptr);
    a->Update(0.01f);
    EXPECT_EQ(Logged("Mixer is not initialized"), 1u);
}

TEST_F(AudioMixerRoutingTest, OutputRoutingInACycleIsRefused)
{
    ::AudioMixer* a = NewMixer(ThreeGroups(0), "A");
    ::AudioMixer* b = NewMixer(ThreeGroups(0), "B");
    // A plays into B and B into A. Following the outputs from A leads back to A, and kit groups
    // form a tree, so the two routes cannot both be made.
    a->SetOutputGroup(NewGroup(b, kMusicID));
    b->SetOutputGroup(NewGroup(a, kMusicID));
    const char* refused = "Invalid AudioMixerGroup output for mixer: A, routing directly to device output.";
    // Counted first, so that messages logged before this call do not matter.
    const size_t before = Logged(refused);
    a->ApplyOutputRouting();
    EXPECT_EQ(Logged(refused), before + 1);
    EXPECT_EQ(a->GetRuntime()->groupChannelGroups[0]->GetParentGroup(), m_Manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(AudioMixerRoutingTest, ACloneOfAGroupGetsANewIdentifier)
{
    ::AudioMixerGroup* group = NewGroup(nullptr, kMusicID);
    // Loading keeps the stored id, since lookups depend on it. The second awake treats the group
    // as a copy, which must not share the id of its source.
    group->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(group->GetGroupID(), kMusicID);
    group->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(group->GetGroupID(), kMusicID);
}

TEST_F(AudioMixerRoutingTest, ResetKeepsTheUpdateModeAndReferences)
{
    ::AudioMixer* mixer = NewMixer(ThreeGroups(0));
    ::AudioMixerGroup* output = NewGroup(nullptr, kMusicID);
    mixer->SetOutputGroup(output);
    mixer->SetUpdateMode(1);
    // These two settings differ from what Reset restores, -80 dB and enabled, so a field left
    // untouched would show.
    mixer->SetSuspendThreshold(-10);
    mixer->SetEnableSuspend(false);
    mixer->Reset();
    EXPECT_EQ(mixer->GetUpdateMode(), 1);
    EXPECT_EQ(mixer->GetOutputGroup(), output);
    EXPECT_EQ(mixer->GetSuspendThreshold(), -80.0f);
    EXPECT_TRUE(mixer->GetEnableSuspend());
}

TEST_F(AudioMixerRoutingTest, AMixerWithoutConstantLogsAtEveryUpdate)
{
    ::AudioMixer* mixer = CreateObject<::AudioMixer>(kMemAudio);
    m_Objects.push_back(mixer);
    mixer->Update(0.01f);
    mixer->Update(0.01f);
    EXPECT_EQ(Logged("Mixer is not initialized"), 2u);
}
TEST_F(AudioMixerRoutingTest, ASourceRoutedToAGroupSoundsThroughTheTreeAtTheSnapshotsLevels)
{
    // Music at -6 dB under a master at -20 dB in the start snapshot.
    MixerDescription description = ThreeGroups(-6);
    description.snapshots[0].values[0] = -20;
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        ::AudioMixer* mixer = NewMixer(description);
        ::AudioMixerGroup* music = NewGroup(mixer, kMusicID);
        Kolvi::GameObject& object = CreateGameObject("Speaker", {"Transform", "AudioSource"});
        ::AudioSource& source = *object.QueryComponent<::AudioSource>();
        auto* script = Clip("dc", 44100, 44100);
        auto& clip = *reinterpret_cast<::AudioClip*>(intptr_t(script->m_CachedPtr));
        const std::vector<float> ones(44100, 1.0f);
        ASSERT_TRUE(clip.SetData(ones.data(), 44100, 0));
        source.SetAudioClip(&clip);
        source.SetOutputAudioMixerGroup(music);
        source.Play(0);
        for (int i = 0; i < 5; ++i)
            manager.Update(0.1);
        // The source stops and its object is destroyed inside the callback, while the manager it
        // plays through is at hand.
        source.Stop(true);
        Object::DestroySingle(&object);
    });
    ASSERT_GT(left.size(), 8192u);
    // Gains multiply down the tree: about 0.50106 x 0.10047 = 0.05034, and the clip's level of 1
    // leaves the product as it is.
    const float expected = DecibelToGain(-6) * DecibelToGain(-20);
    for (size_t i = 6144; i < 8192; ++i)
        ASSERT_NEAR(left[i], expected, 1e-6f) << i;
}

TEST_F(AudioMixerRoutingTest, AClonedGroupFindsNoKitGroupSoItsSourcePlaysIntoTheManagersOutput)
{
    ::AudioMixer* mixer = NewMixer(ThreeGroups(0));
    ::AudioMixerGroup* clone = NewGroup(mixer, kMusicID);
    // Awaking as a copy gives the group a fresh id that no group in the mixer's constant has, so
    // the lookup finds null.
    clone->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(mixer->GetGroupChannelGroup(clone->GetGroupID()), nullptr);
    Kolvi::GameObject& object = CreateGameObject("Speaker", {"Transform", "AudioSource"});
    ::AudioSource& source = *object.QueryComponent<::AudioSource>();
    source.SetOutputAudioMixerGroup(clone);
    auto* script = Clip("dc", 4410, 44100);
    source.SetAudioClip(reinterpret_cast<::AudioClip*>(intptr_t(script->m_CachedPtr)));
    source.Play(0);
    // An id without a kit group must not stop the source from playing.
    EXPECT_TRUE(source.IsPlaying());
    source.Stop(true);
}

TEST_F(AudioMixerRoutingTest, AnEnabledMixerSuspendsAfterASecondOfQuietAndResumesWhenSomethingPlays)
{
    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "suspension enabled" : "suspension disabled");
        ::AudioMixer* mixer = CreateObject<::AudioMixer>(kMemAudio);
        m_Objects.push_back(mixer);
        mixer->SetEnableSuspend(enabled);
        ASSERT_TRUE(mixer->AdoptConstant(BuildAudioMixerConstant(ThreeGroups(0), mixer->GetAllocator())));
        mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Asking for a group also builds the runtime if there is none yet, which is why the next
        // line can use GetRuntime without a call to EnsureRuntime.
        soundkit::ChannelGroup* music = mixer->GetGroupChannelGroup(kMusicID);
        soundkit::Unit* head = mixer->GetRuntime()->groupChannelGroups[0]->GetDSPHead();
        // Nothing plays at the build: an enabled mixer suspends at once.
        EXPECT_EQ(head->GetActive(), !enabled);
        PlayFloats(*m_Manager->GetKitSystem(), std::vector<float>(11025, 0.5f), music);
        mixer->Update(0);
        EXPECT_TRUE(head->GetActive()) << "resumed in the frame the sound plays";
        // The sound lasts 11025 frames, 0.25 s at 44100 Hz, so quiet begins when this counter
        // passes 0. The loop's 40 steps of 0.1 s reach 3.75 s of quiet, well past the 2.5 s limit
        // below.
        double quietFor = -0.25;
        double suspendedAfter = -1;
        for (int i = 0; i < 40 && suspendedAfter < 0; ++i)
        {
            Advance(0.1);
            quietFor += 0.1;
            if (!head->GetActive())
                suspendedAfter = quietFor;
        }
        if (enabled)
        {
            EXPECT_GE(suspendedAfter, 1.0);
            EXPECT_LE(suspendedAfter, 2.5);
        }
        else
            EXPECT_LT(suspendedAfter, 0) << "never suspends";
    }
}

TEST_F(AudioMixerRoutingTest, WithAudioDisabledTheCallsReturnQuietly)
{
    AudioTesting::ScopedAudioManager disabled(&m_Devices, [](AudioManager& m) { m.SetDisableAudio(true); });
    ::AudioMixer* mixer = CreateObject<::AudioMixer>(kMemAudio);
    m_Objects.push_back(mixer);
    ASSERT_TRUE(mixer->AdoptConstant(BuildAudioMixerConstant(ThreeGroups(0), mixer->GetAllocator())));
    // The constant was adopted, but no runtime is made while audio is disabled. The calls below
    // must cope with that without a log entry, unlike a mixer that has no constant.
    EXPECT_FALSE(mixer->EnsureRuntime());
    EXPECT_EQ(mixer->GetGroupChannelGroup(kMusicID), nullptr);
    mixer->Update(0.1f);
    EXPECT_FALSE(mixer->SetExposedParameter("MusicVolume", 1));
    EXPECT_EQ(Logged("Mixer is not initialized"), 0u);
    // Makes the fixture's manager the current one again before the disabled one goes out of scope.
    SetAudioManager(&*m_Manager);
}

TEST_F(AudioMixerRoutingTest, AnUnknownSnapshotLogsAndUsesTheFirst)
{
    ::AudioMixer* mixer = NewMixer(ThreeGroups(0));
    ::AudioMixerSnapshot* unknown = CreateObject<::AudioMixerSnapshot>(kMemAudio);
    unknown->SetName("Nowhere");
    m_Objects.push_back(unknown);
    // 0 is a usable index and not an error code, so the caller goes on with the first snapshot;
    // the log entry is what tells a failed lookup from a match.
    EXPECT_EQ(mixer->GetSnapshotIndex(unknown), 0);
    EXPECT_EQ(Logged("Snapshot name does not exist: Nowhere"), 1u);
}

TEST_F(AudioMixerRoutingTest, WritingAMixerWithoutConstantLogsAndWritesAnEmptyOne)
{
    ::AudioMixer* mixer = CreateObject<::AudioMixer>(kMemAudio);
    mixer->SetName("Bare");
    m_Objects.push_back(mixer);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter provider(bytes);
    WriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(provider);
    mixer->TransferWriteVirtual(transfer);
    // Finishes the cached writer before the bytes are looked at, as it may hold data back until
    // then.
    transfer.GetCachedWriter().CompleteWriting();
    EXPECT_EQ(Logged("Unable to generate valid runtime data for serialization of AudioMixer: Bare."), 1u);
    // The empty constant's counts close the stream: 12 arrays of count 0 and the side-chain count.
    ASSERT_GE(bytes.size(), 13u * 4u);
    for (size_t i = bytes.size() - 13 * 4; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(AudioMixerRoutingTest, TheGraphMakesItsUnitsAsTheEffectsAsk)
{
    MixerDescription description = ThreeGroups(0);
    // 0 a send without target, 1 a plugin nobody registered, 2 an embedded fader on Music,
    // 3 and 4 two side-chain targets, 5 a send into 4, 6 a built-in low-pass on Voice, 7 a kit
    // type this kit does not make.
    description.effects = {{kMixerEffectSend, 1},
                           {1000, 1},
                           {kMixerEffectEmbeddedFader, 1},
                           {kMixerEffectReceive, 2},
                           {kMixerEffectDuckVolume, 2},
                           {kMixerEffectSend, 1, 4, 4},
                           {3, 2},
                           {2, 2}};
    description.pluginNames = {"Nobody"};
    ::AudioMixer* mixer = NewMixer(description);
    EXPECT_EQ(Logged("Audio effect Nobody could not be found. Check that the project contains the correct native audio "
                     "plugin libraries and that the importer settings are set up correctly."),
              1u);
    const AudioMixerRuntime& runtime = *mixer->GetRuntime();
    EXPECT_EQ(runtime.effects[0].unit, nullptr);
    // Without a target there is nowhere to add the signal, so the send gets no unit and its level
    // stays at 0.
    EXPECT_EQ(runtime.effects[0].wetLevel.load(), 0.0f);
    EXPECT_EQ(runtime.effects[1].unit, nullptr);
    ASSERT_NE(runtime.effects[2].unit, nullptr);
    EXPECT_EQ(runtime.effects[2].unit->GetName(), "EmbeddedFader");
    // With both faders in place the gain would be applied twice.
    EXPECT_EQ(runtime.faderUnits[1], nullptr) << "the embedded fader applies Music's gain";
    EXPECT_NE(runtime.faderUnits[0], nullptr);
    EXPECT_NE(runtime.faderUnits[2], nullptr);
    int32_t rate = 0;
    int32_t channels = 0;
    m_Manager->GetKitSystem()->GetSoftwareFormat(rate, channels);
    // A slice holds one DSP block of interleaved samples; 1024 frames of 2 channels, for example,
    // would make 2048 floats.
    const size_t slice = size_t(m_Manager->GetKitSystem()->GetDSPBufferSize()) * size_t(channels);
    EXPECT_EQ(runtime.effects[3].sideChainBuffer, runtime.sideChainBuffers);
    // Receiving effects get their slices in effect order, so the second starts one slice in. The
    // send at 5 borrows the slice of its target, which is how a signal on Music reaches an effect
    // on Voice.
    EXPECT_EQ(runtime.effects[4].sideChainBuffer, runtime.sideChainBuffers + slice);
    EXPECT_EQ(runtime.effects[5].sideChainBuffer, runtime.effects[4].sideChainBuffer);
    ASSERT_NE(runtime.effects[6].unit, nullptr);
    EXPECT_EQ(Logged("AudioMixer: Instantiation of DSP effect of type 1 failed. The target platform does not seem to "
                     "support it.\n"),
              0u);
    // Type 2 is no unit of this kit: both errors, and no unit.
    EXPECT_EQ(runtime.effects[7].unit, nullptr);
    EXPECT_EQ(Logged("Could not initialise internal audio effect"), 1u);
    EXPECT_EQ(Logged("AudioMixer: Instantiation of DSP effect of type 2 failed. The target platform does not seem to "
                     "support it.\n"),
              1u);
    // The mixer still plays.
    EXPECT_NE(mixer->GetGroupChannelGroup(kMusicID), nullptr);
}

TEST_F(AudioMixerRoutingTest, AnEffectsWetLevelMixesItWithADryPathAroundIt)
{
    struct Case
    {
        float wetDecibels;
        float expected;
    };
    // A 5 kHz high-pass takes the group's DC level of 0.5 away: what is left is the dry path,
    // (1 - w) of the input; at -80 dB the unit is bypassed and the dry path carries it all.
    const float w = DecibelToGain(-6);
    // The middle case has w of about 0.50106, so 0.5 x 0.49894, about 0.2495, is left.
    for (const Case& c : {Case{0, 0.0f}, Case{-6, 0.5f * (1 - w)}, Case{-80, 0.5f}})
    {
        // Both snapshots are extended below, because a constant whose snapshots hold different
        // numbers of values is refused.
        MixerDescription description = ThreeGroups(0);
        // Values 6 and 7: the high-pass's wet level and cutoff.
        for (auto& snapshot : description.snapshots)
            snapshot.values.insert(snapshot.values.end(), {c.wetDecibels, 5000});
        description.effects = {{5, 1, kMixerNoIndex, 6, kMixerNoIndex, false, {7}}};
        const std::vector<float> left = PlayThroughGroup(description, kMusicID);
        ASSERT_GT(left.size(), 4000u);
        // By frame 2000 the filter has settled on the constant input, so four spaced samples are
        // enough.
        for (size_t i = 2000; i < 4000; i += 500)
            EXPECT_NEAR(left[i], c.expected, 1e-3f) << c.wetDecibels << " dB, frame " << i;
    }
}

TEST_F(AudioMixerRoutingTest, ALevelAtMinus80BypassesBuiltInUnitsAndSendsAndANaNValueIsRefusedQuietly)
{
    MixerDescription description = ThreeGroups(0);
    // Values 6 and 7: the low-pass's wet level and cutoff; 8 the send's level.
    description.snapshots[0].values.insert(description.snapshots[0].values.end(), {-80, std::nanf(""), -80});
    // Quiet carries usable numbers in the same three slots, so the move to it lifts both bypasses
    // and supplies a real cutoff.
    description.snapshots[1].values.insert(description.snapshots[1].values.end(), {0, 1000, 0});
    description.effects = {{3, 1, kMixerNoIndex, 6, kMixerNoIndex, false, {7}},
                           {kMixerEffectReceive, 2},
                           {kMixerEffectSend, 1, 1, 8}};
    ::AudioMixer* mixer = NewMixer(description);
    const AudioMixerRuntime& runtime = *mixer->GetRuntime();
    // -80 dB is a gain of exactly 0, so the low-pass and the send have nothing to add.
    EXPECT_TRUE(runtime.effects[0].unit->GetBypass());
    EXPECT_TRUE(runtime.effects[2].unit->GetBypass());
    EXPECT_FALSE(runtime.effects[1].unit->GetBypass()) << "a receive is never bypassed by its level";
    // The NaN cutoff counts as changed every update and the kit refuses it without a message.
    mixer->Update(0.01f);
    // NaN differs from itself, so a comparison with the last value finds a change at each update
    // although the snapshot is the same.
    EXPECT_EQ(runtime.changed[7], 1);
    mixer->Update(0.01f);
    EXPECT_EQ(runtime.changed[7], 1);
    ::AudioMixerSnapshot* open = CreateObject<::AudioMixerSnapshot>(kMemAudio);
    open->SetName("Quiet");
    m_Objects.push_back(open);
    mixer->TransitionToSnapshot(open);
    mixer->Update(0.01f);
    EXPECT_FALSE(runtime.effects[0].unit->GetBypass());
    EXPECT_FALSE(runtime.effects[2].unit->GetBypass());
    float cutoff = 0;
    ASSERT_EQ(runtime.effects[0].unit->GetParameter(0, cutoff), soundkit::kOk);
    EXPECT_EQ(cutoff, 1000.0f);
}
TEST_F(AudioMixerRoutingTest, AMixerIsSilentUntilRoutedAndThenSoundsThroughTheMixerItOutputsInto)
{
    // B's Music at -20 dB receives A, whose master is at 0 dB.
    MixerDescription quietMusic = ThreeGroups(-20);
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        pelvaro::memory::PelvaroAllocator allocator(kMemAudio);
        AudioMixerConstant* constant = BuildAudioMixerConstant(ThreeGroups(0), allocator);
        // Built but not routed: the master hangs under the muted group.
        AudioMixerRuntime* unrouted = AudioMixerRuntime::Create(*constant, *manager.GetKitSystem(), allocator, 0, false);
        // Master's own fader is at 0 dB here, so the silence comes from the muted parent.
        PlayFloats(*manager.GetKitSystem(), std::vector<float>(4410, 0.5f), unrouted->groupChannelGroups[0]);
        manager.Update(0.1);
        AudioMixerRuntime::Destroy(unrouted, *constant, *manager.GetKitSystem(), allocator);
        DestroyAudioMixerConstant(constant, allocator);

        ::AudioMixer* b = NewMixer(quietMusic, "B");
        ::AudioMixer* a = NewMixer(ThreeGroups(0), "A");
        a->SetOutputGroup(NewGroup(b, kMusicID));
        a->ApplyOutputRouting();
        PlayFloats(*manager.GetKitSystem(), std::vector<float>(44100, 0.5f), a->GetGroupChannelGroup(kMasterID));
        manager.Update(0.2);
        // The last three entries are B, A and the output group. A and B are destroyed just below,
        // so they must not stay on the list.
        for (int i = 0; i < 3; ++i)
            m_Objects.pop_back();
        // A goes first because its master hangs inside B's Music.
        Object::DestroySingle(a);
        Object::DestroySingle(b);
    });
    ASSERT_GT(left.size(), 4410u + 4096u);
    // The first 0.1 s, 4410 frames at 44100 Hz, belongs to the unrouted runtime. The second loop
    // starts 2048 frames later, past the ramp, and expects about 0.0502.
    for (size_t i = 0; i < 4410; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    for (size_t i = 4410 + 2048; i < 4410 + 4096; ++i)
        ASSERT_NEAR(left[i], 0.5f * DecibelToGain(-20), 1e-6f) << i;
}

TEST_F(AudioMixerRoutingTest, AnOutputGroupWithoutKitGroupLogsAndPlaysToTheDevice)
{
    ::AudioMixer* b = NewMixer(ThreeGroups(0), "B");
    ::AudioMixer* a = NewMixer(ThreeGroups(0), "A");
    // B's constant has no group with this id, so B has no kit group to offer.
    a->SetOutputGroup(NewGroup(b, GUID{{9, 9, 9, 9}}));
    a->ApplyOutputRouting();
    EXPECT_GE(Logged("Invalid AudioMixerGroup output for mixer: A, routing directly to device output."), 1u);
    EXPECT_EQ(a->GetRuntime()->groupChannelGroups[0]->GetParentGroup(), m_Manager->GetChannelGroup_FX_UseVolume());
}
// Written in the process callback, which may run on an audio thread, and read by the test, hence
// atomic.
std::atomic<uint32_t> g_ProbeFlags{0};
int32_t ProbeProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t)
{
    // 0x100 marks that the callback ran; without it, flags of 0 would look the same as no call.
    g_ProbeFlags.store(state->flags | 0x100);
    std::copy_n(in, size_t(frames) * size_t(channels), out);
    return 0;
}
// Filled once during static initialisation. The name must equal the entry in pluginNames, because
// a plugin effect is found by it.
NativeEffectDefinition g_Probe = [] {
    NativeEffectDefinition definition{};
    definition.recordSize = sizeof(NativeEffectDefinition);
    definition.parameterRecordSize = sizeof(NativeEffectParameterDefinition);
    std::strcpy(definition.name, "Probe");
    definition.process = &ProbeProcess;
    return definition;
}();
NativeEffectDefinition* g_ProbePlugin[] = {&g_Probe};
// Hands back an array of definition pointers and returns how many it holds; the array is static,
// so it outlives the call.
int32_t ProbePlugin(NativeEffectDefinition*** definitions)
{
    *definitions = g_ProbePlugin;
    return 1;
}

TEST_F(AudioMixerRoutingTest, APluginInASilencedGroupSeesItsMutedFlagFromTheNextBlock)
{
    // Registered before the mixer is built, since building the graph looks up plugin effects by
    // name.
    RegisterStaticPlugin(&ProbePlugin);
    MixerDescription description = ThreeGroups(0);
    description.groups[2].solo = true;
    description.effects = {{1000, 1}};
    description.pluginNames = {"Probe"};
    ::AudioMixer* mixer = NewMixer(description);
    ASSERT_NE(mixer->GetRuntime()->effects[0].unit, nullptr);
    g_ProbeFlags = 0;
    Advance(0.05);
    // Both bits matter: the mark proves that the callback still runs in a silenced group, the flag
    // that it was told about the silence.
    EXPECT_EQ(g_ProbeFlags.load() & (0x100 | kNativeEffectStateMuted), 0x100u | kNativeEffectStateMuted)
        << "Music is silenced while Voice is soloed";
    AudioMixerRuntime::SetGroupSilenced(*mixer->GetConstant(), *mixer->GetRuntime(), 1, false);
    Advance(0.05);
    EXPECT_EQ(g_ProbeFlags.load() & kNativeEffectStateMuted, 0u);
    // The mixer's unit calls ProbeProcess, so it must go before the plugin is unregistered.
    Object::DestroySingle(mixer);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), mixer));
    UnregisterStaticPlugin(&ProbePlugin);
    int32_t count = 0;
    // Refreshes the effect list after the probe is gone, so that it does not carry over into later
    // tests.
    RefreshEffectDefinitions(count);
}
} // namespace
