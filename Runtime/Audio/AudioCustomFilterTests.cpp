// Script audio filters: a behaviour with "OnAudioFilterRead" on the listener's effect chain, heard
// through the WAV writer, and the script arrays the blocks reuse.
#include "Runtime/Audio/AudioCustomFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/SoundKit/ChannelGroup.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/InternalCalls.h"

namespace AudioFilterTestScripts {

constexpr const char* kAudioFilterTestAssembly = "AudioFilterTestAssembly.dll";

// What the scripts saw, written on the mixer thread and read after the mix.
struct SeenBlocks
{
    // Guards the fields that Note changes, since the mixer thread fills them while the test thread
    // owns the fixture.
    std::mutex lock;
    int32_t calls = 0;
    // How many of the calls came on the thread that built the fixture; the tests expect 0.
    int32_t onTestThread = 0;
    std::vector<uintptr_t> lengths;
    std::vector<int32_t> channels;
    // Addresses kept only to compare them with each other; they are not followed.
    std::vector<const void*> arrays;
    std::thread::id testThread;

    void Note(sr::Array<float>* data, int32_t channelCount)
    {
        std::scoped_lock hold(lock);
        ++calls;
        // The comparison adds 1 when the call came on the test's thread and 0 otherwise.
        onTestThread += std::this_thread::get_id() == testThread;
        lengths.push_back(data->Length());
        channels.push_back(channelCount);
        arrays.push_back(data);
    }
};
// One record shared by all the scripts here and by all the tests, so it must be reset before its
// counts mean anything.
SeenBlocks g_Seen;

class Doubler : public KolviEngine::UserBehaviour
{
    KV_CLASS(Doubler, KolviEngine::UserBehaviour)
public:
    void OnAudioFilterRead(sr::Array<float>* data, int32_t channels)
    {
        g_Seen.Note(data, channels);
        for (float& sample : *data)
            sample *= 2;
    }
};
KV_REFLECT(Doubler, "Tests", "Doubler", kAudioFilterTestAssembly)
{
    KV_M(OnAudioFilterRead);
}

// Raises in each block after noting the call, so the block is recorded although its result is
// never copied out.
class Thrower : public KolviEngine::UserBehaviour
{
    KV_CLASS(Thrower, KolviEngine::UserBehaviour)
public:
    void OnAudioFilterRead(sr::Array<float>* data, int32_t channels)
    {
        g_Seen.Note(data, channels);
        sr::Throw<sr::InvalidOperationException>("filter raised");
    }
};
KV_REFLECT(Thrower, "Tests", "Thrower", kAudioFilterTestAssembly)
{
    KV_M(OnAudioFilterRead);
}

// A script that makes a sound of its own: a constant level.
class Generator : public KolviEngine::UserBehaviour
{
    KV_CLASS(Generator, KolviEngine::UserBehaviour)
public:
    void OnAudioFilterRead(sr::Array<float>* data, int32_t channels)
    {
        g_Seen.Note(data, channels);
        // Adds to what is there, so the level is a constant 0.25 only when the block comes in
        // silent.
        for (float& sample : *data)
            sample += 0.25f;
    }
};
KV_REFLECT(Generator, "Tests", "Generator", kAudioFilterTestAssembly)
{
    KV_M(OnAudioFilterRead);
}

// A script without the method.
class Quiet : public KolviEngine::UserBehaviour
{
    KV_CLASS(Quiet, KolviEngine::UserBehaviour)
public:
    void Update() {}
};
KV_REFLECT(Quiet, "Tests", "Quiet", kAudioFilterTestAssembly)
{
    KV_M(Update);
}

} // namespace AudioFilterTestScripts

namespace {

using namespace AudioFilterTestScripts;
// Two kit blocks of 1,024 frames. The tests divide by 1,024 to get the calls they expect, so this
// must stay a whole number of blocks.
constexpr uint32_t kFrames = 2048;

class AudioCustomFilterTest : public AudioTesting::AudioModuleTest
{
protected:
    AudioCustomFilterTest() : AudioModuleTest({kAudioFilterTestAssembly})
    {
        // The record outlives each test, so it is emptied here. The fixture is built on the thread
        // that runs the test body, which makes this the right thread id to compare with.
        std::scoped_lock hold(g_Seen.lock);
        g_Seen.calls = g_Seen.onTestThread = 0;
        g_Seen.lengths.clear();
        g_Seen.channels.clear();
        g_Seen.arrays.clear();
        g_Seen.testThread = std::this_thread::get_id();
    }
    void SetUp() override { InitializeAudioModule(); }
    // The game objects only: the audio manager belongs to the fixture, which destroys it last.
    void TearDown() override
    {
        // The game objects go while the audio module is still set up, since their components and
        // filters use it.
        DestroyRootHierarchies();
        CleanupAudioModule();
    }
    ~AudioCustomFilterTest() override { std::filesystem::remove_all(m_Folder); }

    // A ramp well inside full scale, so doubling it is exact.
    static std::vector<float> Ramp()
    {
        std::vector<float> samples(kFrames);
        // The values run from -100/1024 to 99/1024, about -0.098 to 0.097, and then start again
        // every 200 frames. Dividing by a power of two keeps them exact, so the tests can compare
        // floats with plain equality.
        for (uint32_t i = 0; i < kFrames; ++i)
            samples[i] = float(int32_t(i % 200) - 100) / 1024.0f;
        return samples;
    }
    // The left channel the WAV writer got for the ramp on the effect group, after `change` ran on
    // the listener's game object.
    std::vector<float> MixRamp(const std::function<void(Kolvi::GameObject&)>& change)
    {
        std::filesystem::create_directories(m_Folder);
        const std::string path = (m_Folder / "mix.wav").string();
        {
            // The inner scope ends before the file is read, so by then this manager and its WAV
            // writer are gone.
            AudioTesting::ScopedAudioManager manager(&m_Devices, [](AudioManager&) {},
                                                     {soundkit::kOutputWavWriter, path});
            Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener"});
            // The change runs before the sound is played and mixed, so both blocks are heard with
            // it in place.
            change(ears);
            PlayFloats(*manager->GetKitSystem(), Ramp(), manager->GetChannelGroup_FX_UseVolume());
            // 2,048 frames at 44,100 a second, so the update covers exactly the length of the
            // ramp.
            manager->Update(double(kFrames) / 44100);
            manager->GetKitSystem()->FlushOutput();
            // Destroyed while the manager that its filter registered with still exists.
            DestroyGameObjectHierarchy(ears);
        }
        // The scoped manager took the global place, so the fixture's own manager is put back for
        // the rest of the test.
        SetAudioManager(&*m_Manager);
        const std::vector<float> interleaved = ReadWrittenFloats(path);
        std::vector<float> left;
        // Stereo samples alternate left and right, so every second one is taken. Anything the
        // writer put after the ramp's 2,048 frames is ignored.
        for (size_t i = 0; i + 1 < interleaved.size() && left.size() < kFrames; i += 2)
            left.push_back(interleaved[i]);
        // A fatal assertion cannot be used in a function that returns a value, so a short file is
        // reported here and the callers still get what was read.
        EXPECT_EQ(left.size(), kFrames);
        return left;
    }

    // The process id keeps test processes that run side by side out of each other's files.
    std::filesystem::path m_Folder = std::filesystem::temp_directory_path() / ("kolvi-script-filter-" + std::to_string(::getpid()));
};

TEST_F(AudioCustomFilterTest, ADoublingScriptOnTheListenerDoublesEveryBlockOffTheMainThreadInOneReusedArray)
{
    const std::vector<float> heard = MixRamp([&](Kolvi::GameObject& ears) {
        AddScriptBehaviour(ears, Doubler::Class());
        // The script is added first, so that its filter exists when the listener builds its chain.
        ears.QueryComponent<AudioListener>()->ApplyFilters();
    });
    const std::vector<float> ramp = Ramp();
    for (uint32_t frame = 0; frame < heard.size(); ++frame)
        ASSERT_EQ(heard[frame], 2 * ramp[frame]) << "frame " << frame;
    std::scoped_lock hold(g_Seen.lock);
    // Two blocks are expected. A wrong count ends the test here, before the loop uses it to index
    // the vectors.
    ASSERT_EQ(g_Seen.calls, int32_t(kFrames / 1024));
    EXPECT_EQ(g_Seen.onTestThread, 0) << "the mixer thread calls the script";
    for (int32_t block = 0; block < g_Seen.calls; ++block)
    {
        EXPECT_EQ(g_Seen.lengths[size_t(block)], 2048u) << "1,024 stereo frames";
        EXPECT_EQ(g_Seen.channels[size_t(block)], 2);
        EXPECT_EQ(g_Seen.arrays[size_t(block)], g_Seen.arrays[0]) << "the kept array, block " << block;
    }
}

// Each way of taking the script's filter away leaves the ramp as it was and calls no script.
TEST_F(AudioCustomFilterTest, DisablingRemovingOrRebindingWithoutTheMethodStopsTheCalls)
{
    struct Case
    {
        const char* name;
        std::function<void(UserBehaviour&)> change;
    };
    // Each change is made after the listener has taken the filter, so the cases test taking away a
    // filter in use and not one that was never connected.
    const Case cases[] = {
        {"disabled", [](UserBehaviour& behaviour) { behaviour.SetEnabled(false); }},
        {"removed", [](UserBehaviour& behaviour) {
             KolviEngine::InternalCalls::Object_DestroyImmediate(static_cast<KolviEngine::Object*>(behaviour.GetInstance()), false);
         }},
        {"rebound to a class without the method",
         [](UserBehaviour& behaviour) { behaviour.SetClass(&Quiet::Class()); }},
    };
    for (const Case& c : cases)
    {
        // The fixture is built once for all three cases, so the count has to start again for each
        // of them.
        g_Seen.calls = 0;
        const std::vector<float> heard = MixRamp([&](Kolvi::GameObject& ears) {
            UserBehaviour& behaviour = AddScriptBehaviour(ears, Doubler::Class());
            ears.QueryComponent<AudioListener>()->ApplyFilters();
            // A failure here leaves only the lambda: the change is skipped, but MixRamp goes on
            // and the checks after it still run.
            ASSERT_NE(behaviour.GetCustomFilterDSP(), nullptr) << c.name;
            c.change(behaviour);
        });
        // Equal to the ramp, neither doubled nor silent: without the script the sound passes
        // through unchanged.
        EXPECT_EQ(heard, Ramp()) << c.name;
        std::scoped_lock hold(g_Seen.lock);
        EXPECT_EQ(g_Seen.calls, 0) << c.name;
    }
}

TEST_F(AudioCustomFilterTest, AThrowingScriptIsLoggedOnceABlockAndItsBlocksAreSilent)
{
    const std::vector<float> heard = MixRamp([&](Kolvi::GameObject& ears) {
        AddScriptBehaviour(ears, Thrower::Class());
        ears.QueryComponent<AudioListener>()->ApplyFilters();
    });
    // The ramp goes in but zeros come out, so a failed block does not let its input through
    // either.
    EXPECT_EQ(heard, std::vector<float>(kFrames, 0.0f));
    size_t logged = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        logged += message.message.find("filter raised") != std::string::npos;
    // 2,048 / 1,024 = 2 messages: the first exception does not stop the script from being called
    // for the second block.
    EXPECT_EQ(logged, kFrames / 1024);
}

TEST_F(AudioCustomFilterTest, ANewUnitStartsBypassedAndTheBypassStateSurvivesAKitRestart)
{
    Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener"});
    UserBehaviour& behaviour = AddScriptBehaviour(ears, Doubler::Class());
    ASSERT_NE(behaviour.GetCustomFilterDSP(), nullptr);
    EXPECT_FALSE(behaviour.GetCustomFilterDSP()->GetBypass()) << "enabled and registered";
    behaviour.SetEnabled(false);
    // Disabling keeps the unit and only bypasses it, so there is a state to carry over the
    // restart.
    EXPECT_TRUE(behaviour.GetCustomFilterDSP()->GetBypass());

    // The restart replaces the units, so the pointer is asked for again after it and never kept
    // from before.
    m_Manager->ReloadKitSounds();
    ASSERT_NE(behaviour.GetCustomFilterDSP(), nullptr) << "the restarted kit's unit";
    EXPECT_TRUE(behaviour.GetCustomFilterDSP()->GetBypass());
    EXPECT_EQ(behaviour.GetCustomFilterDSP()->GetGroup(), m_Manager->GetChannelGroup_FX_IgnoreVolume());
    // A new unit starts bypassed, so the disabled half alone would pass even if nothing were
    // restored. The enabled half shows that the state is really carried over.
    behaviour.SetEnabled(true);
    m_Manager->ReloadKitSounds();
    EXPECT_FALSE(behaviour.GetCustomFilterDSP()->GetBypass());
}

// The kept array serves only the block length it was sized for: 1,024 frames of the kit's two
// channels.
TEST_F(AudioCustomFilterTest, TheFilterArrayIsKeptForStereoBlocksAndMonoBlocksGetNewOnes)
{
    ScriptAudioBuffers& buffers = m_Manager->GetScriptAudioBuffers();
    ASSERT_EQ(m_Manager->GetKitSystem()->GetDSPBufferSize(), 1024u);
    // 1,024 frames of 2 channels are 2,048 floats, the length of the kept array. The reference is
    // held to the end, so a later array cannot get the same address and pass for this one.
    const sr::Ref<sr::Array<float>> stereo = buffers.GetFilterArray(2048);
    EXPECT_EQ(buffers.GetFilterArray(2048).Get(), stereo.Get());
    const sr::Ref<sr::Array<float>> mono = buffers.GetFilterArray(1024);
    EXPECT_EQ(mono->Length(), 1024u);
    // `mono` is still held, so a different address means a second allocation and not the kept
    // array.
    EXPECT_NE(buffers.GetFilterArray(1024).Get(), mono.Get());
    // 4,096 is kPCMArrayLength, the one length for which the PCM array is kept.
    EXPECT_EQ(buffers.GetPCMArray(4096).Get(), buffers.GetPCMArray(4096).Get());
    buffers.Rebuild();
    EXPECT_NE(buffers.GetFilterArray(2048).Get(), stereo.Get()) << "a rebuild makes new arrays";
}

// A kit restart tells the configuration change, and the arrays are made again for the new kit
// before the scripts hear of it.
TEST_F(AudioCustomFilterTest, AKitRestartRebuildsTheArraysThroughTheConfigurationHook)
{
    // The same buffers object serves before and after the restart; only the arrays inside it
    // change.
    ScriptAudioBuffers& buffers = m_Manager->GetScriptAudioBuffers();
    // Both old arrays stay referenced, so the new ones cannot be given their addresses and the
    // comparisons below hold.
    const sr::Ref<sr::Array<float>> before = buffers.GetFilterArray(2048);
    const sr::Ref<sr::Array<float>> pcm = buffers.GetPCMArray(4096);
    m_Manager->ReloadKitSounds();
    const sr::Ref<sr::Array<float>> after = buffers.GetFilterArray(2048);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(buffers.GetFilterArray(2048).Get(), after.Get()) << "kept for the restarted kit's blocks";
    EXPECT_NE(buffers.GetPCMArray(4096).Get(), pcm.Get());
}

// A source without a clip plays its game object's script filter as its sound; one the listener
// already has stays the listener's.
TEST_F(AudioCustomFilterTest, ASourceWithoutAClipPlaysItsScriptFilterUnlessTheListenerHasIt)
{
    ::AudioSource* source = nullptr;
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        Kolvi::GameObject& speaker = CreateGameObject("Speaker", {"Transform", "AudioSource"});
        AddScriptBehaviour(speaker, Generator::Class());
        source = speaker.QueryComponent<::AudioSource>();
        source->Play(0);
        EXPECT_TRUE(source->IsPlaying());
        // Three updates of 1,024, 4,096 and 1,024 frames: before the sound is heard, while it
        // plays, and after the stop.
        manager.Update(1024.0 / 44100);
        manager.Update(4096.0 / 44100);
        source->Stop(true);
        EXPECT_FALSE(source->IsPlaying());
        manager.Update(1024.0 / 44100);
    });
    ASSERT_EQ(left.size(), 1024u + 4096u + 1024u);
    for (size_t frame = 0; frame < 1024; ++frame)
        ASSERT_EQ(left[frame], 0.0f) << "it starts at the first update's pass: " << frame;
    // The filter is the source's whole sound: it gets silence, adds 0.25, and the level arrives
    // unscaled.
    for (size_t frame = 1024; frame < 1024 + 4096; ++frame)
        ASSERT_EQ(left[frame], 0.25f) << frame;
    {
        std::scoped_lock hold(g_Seen.lock);
        EXPECT_GT(g_Seen.calls, 0);
        EXPECT_EQ(g_Seen.onTestThread, 0) << "the script ran on the kit's thread";
    }

    Kolvi::GameObject& both = CreateGameObject("Both", {"Transform", "AudioListener", "AudioSource"});
    UserBehaviour& filter = AddScriptBehaviour(both, Generator::Class());
    // The order decides who gets the filter: the listener claims it here, before the source asks
    // for it in Play.
    both.QueryComponent<AudioListener>()->ApplyFilters();
    ASSERT_NE(filter.GetCustomFilterDSP(), nullptr);
    // Cleared so that the count below covers only what Play logs.
    m_Log.Clear();
    both.QueryComponent<::AudioSource>()->Play(0);
    EXPECT_EQ(m_Log.CountMessage(
                  "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
                  "lowpass are instantiated separately, the custom script DSP filter components may only be used by "
                  "either the AudioSource or AudioListener at a time. In this case it was attached to the "
                  "AudioListener first, so it remains connected to this."),
              1u);
    // The refused Play must leave the unit where the listener's chain has it, and the source must
    // not count as playing.
    EXPECT_EQ(filter.GetCustomFilterDSP()->GetGroup(), m_Manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_FALSE(both.QueryComponent<::AudioSource>()->IsPlaying());
}

} // namespace
