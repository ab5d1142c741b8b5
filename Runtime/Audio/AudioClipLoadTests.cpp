// A clip's load settings: the kit mode and handle flags they give, and when a clip of the player's
// data gets its sound (as it is read, in the background, on demand) and lets it go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/sound/SoundHandleAPI.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"

namespace {

// Gives the tests clips whose facts point to a real side file. Clip() only stores the facts; each
// test makes the awake calls itself, because when the sound is opened is the thing under test.
class AudioClipLoadTest : public AudioTesting::AudioModuleTest
{
protected:
    // The side files are opened through the engine's file system.
    AudioClipLoadTest() { CreateFileSystem(); }
    ~AudioClipLoadTest() override
    {
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    // A side file of a mono 16-bit WAV of 0.25 s at 8,000 Hz.
    StreamedResource SideFile()
    {
        std::filesystem::create_directories(m_Folder);
        // 2,000 samples at 8,000 Hz last 0.25 s, the length that Facts() states. The constant 0.25
        // lets a read at any offset be checked against one value.
        const std::vector<uint8_t> wave = soundkit::EncodeWave16(1, 8000, std::vector<float>(2000, 0.25f));
        const std::string path = m_Folder + "/clip.resource";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
        return StreamedResource{path, 0, wave.size()};
    }
    ::AudioClip& Clip(StoredClipFacts facts)
    {
        ::AudioClip* clip = CreateObject<::AudioClip>(kMemAudio);
        clip->SetStoredFacts(facts);
        return *clip;
    }
    // Writes the side file anew on each call, always at the same path, so clips made in one test
    // share it.
    StoredClipFacts Facts(int32_t loadType, bool preload)
    {
        StoredClipFacts facts;
        facts.frequency = 8000;
        facts.channels = 1;
        facts.bitsPerSample = 16;
        facts.lengthSeconds = 0.25f;
        facts.loadType = loadType;
        facts.preload = preload;
        facts.resource = SideFile();
        return facts;
    }

    // A preloaded clip read and woken with its load started in the background.
    ::AudioClip& LoadingInBackground()
    {
        StoredClipFacts facts = Facts(kDecompressOnLoad, true);
        facts.loadInBackground = true;
        ::AudioClip& clip = Clip(facts);
        // The two calls keep the order of a real load: the first belongs to reading the clip, the
        // second takes it in on the main thread. The clip comes back still loading, which the
        // tests using it check first.
        clip.AwakeAfterRead();
        clip.AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
        return clip;
    }

    std::string m_Folder = (std::filesystem::temp_directory_path() / ("kolvi-clip-load-" + std::to_string(::getpid()))).string();
};

constexpr const char* kBackgroundTrackerError =
    "At present background loading of tracked music files is not supported and will therefore block the system. "
    "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.";

// Only the answers computed from the facts are compared. The clips are never woken, so it does not
// matter that the side file stays a mono WAV while a row speaks of six channels or a tracker.
TEST_F(AudioClipLoadTest, TheLoadSettingsGiveTheKitModeAndTheHandleFlags)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        int32_t loadType;
        float length;
        int32_t format;
        bool tracker;
        bool background;
        // Written out as a number, so that a changed kit constant shows here just as a changed
        // choice of mode does.
        uint32_t mode;
        uint32_t flags;
        // Errors for one question. Only the row that is both a tracker and loaded in the
        // background has any.
        size_t trackerErrors;
    };
    const Case cases[] = {
        {"short mono stream", 1, kStreaming, 0.3f, 0, false, false, 0x252, 0, 0},
        {"six channels in memory, compressed", 6, kCompressedInMemory, 2.0f, 1, false, false, 0xD2, 2, 0},
        {"tracker in the background", 2, kDecompressOnLoad, 2.0f, 0, true, true, 0x4152, 0, 1},
        {"stereo decompressed, hardware format", 2, kDecompressOnLoad, 2.0f, 4, false, false, 0x132, 0, 0},
        {"background stream", 2, kStreaming, 2.0f, 2, false, true, 0x100D2, 2, 0},
        {"tracker kept compressed", 2, kCompressedInMemory, 2.0f, 0, true, false, 0x4252, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the errors of the tracker row would be counted again in the rows after it.
        m_Log.Clear();
        StoredClipFacts facts = Facts(c.loadType, true);
        facts.channels = c.channels;
        facts.lengthSeconds = c.length;
        facts.compressionFormat = c.format;
        facts.trackerFormat = c.tracker;
        facts.loadInBackground = c.background;
        const ::AudioClip& clip = Clip(facts);
        EXPECT_EQ(clip.CalculateKitMode(), c.mode);
        EXPECT_EQ(clip.GetSoundHandleFlags(), c.flags);
        // CalculateKitMode() and GetSoundHandleFlags() were each asked once, so one error per
        // question makes two in the log.
        EXPECT_EQ(Logged(kBackgroundTrackerError), c.trackerErrors * 2) << "each question logs it";
    }
}

TEST_F(AudioClipLoadTest, AClipWithoutPreloadWaitsForLoadAudioDataWhichAnswersOnce)
{
    ::AudioClip& clip = Clip(Facts(kDecompressOnLoad, false));
    clip.AwakeAfterRead();
    clip.AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
    // Gives a load started by mistake the chance to show before the state is checked.
    Advance(0.05);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(clip.LoadAudioData());
    // Loaded with no update in between: a clip that does not load in the background has its sound
    // by the time LoadAudioData() returns.
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // False means that no new load was asked for. The sound is there all the same, as the read
    // below shows.
    EXPECT_FALSE(clip.LoadAudioData()) << "asked for already";
    std::vector<float> samples(4);
    EXPECT_TRUE(clip.GetData(samples.data(), 4, 0));
    EXPECT_EQ(samples, std::vector<float>(4, 0.25f));

    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_FALSE(clip.UnloadAudioData()) << "nothing asked for";
    // Unloading also takes back the earlier request; otherwise this would answer false, as the
    // second call did.
    EXPECT_TRUE(clip.LoadAudioData()) << "asked for again";
}

TEST_F(AudioClipLoadTest, APreloadedClipRefusesToUnloadAndToLoadAgain)
{
    ::AudioClip& clip = Clip(Facts(kDecompressOnLoad, true));
    // AwakeAfterRead() is left out on purpose of the setup: waking alone must also give a
    // preloaded clip its sound.
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_FALSE(clip.LoadAudioData());
    // The refusal has to leave the sound in place, which the state check at the end confirms, and
    // it logs one message; the refused load before it adds none of that kind.
    EXPECT_FALSE(clip.UnloadAudioData());
    EXPECT_EQ(Logged("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."), 1u);
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
}

TEST_F(AudioClipLoadTest, ABackgroundClipLoadsOverUpdatesAndAPlayMeanwhileStartsAfterTheLoad)
{
    ::AudioClip& clip = LoadingInBackground();
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoading);
    // Taken while the sound is still loading. The channel has to stay valid through the load and
    // start by itself, since nothing plays the clip again.
    SoundChannel channel = clip.CreateChannel(false);
    for (int32_t update = 0; update < 200 && clip.GetLoadState() != SoundHandle::kLoadStateLoaded; ++update)
    {
        // The loop goes on for any state but loaded, so this catches a load that falls back to
        // none or fails on the way.
        EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoading);
        EXPECT_EQ(m_Manager->GetSoundManager()->CountLoading(), 1u);
        Advance(0.001);
        // The load needs real time. Advance() moves the engine on by 1 ms, and the sleep gives the
        // background work about as much.
        usleep(1000);
    }
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    ASSERT_FALSE(channel.IsNull());
    // 0.1 s is well inside the 0.25 s of sound, so the channel is still playing when its position
    // is read.
    Advance(0.1);
    uint32_t position = 0;
    channel->GetPositionPCM(position);
    // Only more than zero is asked for, as the exact position depends on the update in which the
    // load ended.
    EXPECT_GT(position, 0u) << "the waiting play started once the sound loaded";
}

TEST_F(AudioClipLoadTest, ASourcesPlaysOfAClipStillLoadingWaitForItAndThenSound)
{
    ::AudioClip& clip = LoadingInBackground();
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoading);
    ::AudioSource& source =
        *CreateGameObject("Speaker", {"Transform", "AudioSource"}).QueryComponent<::AudioSource>();
    source.SetAudioClip(&clip);
    source.Play(0);
    source.PlayOneShot(clip, 1.0f);
    ASSERT_NE(source.GetMainChannel(), nullptr) << "kept while its sound loads";
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    // The source holds its channel already, but there is no kit channel behind it until the sound
    // is loaded.
    EXPECT_EQ(source.GetMainChannel()->GetKitChannel(), nullptr);
    for (int32_t update = 0; update < 200 && clip.GetLoadState() != SoundHandle::kLoadStateLoaded; ++update)
    {
        // A play that waits for its sound counts as playing, so a caller polling the source does
        // not take it for finished.
        EXPECT_TRUE(source.IsPlaying());
        Advance(0.001);
        usleep(1000);
    }
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Long enough for both plays to start and move on, and short enough that neither reaches the
    // end at 0.25 s.
    Advance(0.05);
    ASSERT_NE(source.GetMainChannel(), nullptr);
    ASSERT_NE(source.GetMainChannel()->GetKitChannel(), nullptr);
    uint32_t position = 0;
    source.GetMainChannel()->GetPositionPCM(position);
    EXPECT_GT(position, 0u) << "the main play started once the sound loaded";
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    source.GetOneShotChannel(0)->GetPositionPCM(position);
    EXPECT_GT(position, 0u) << "and the one-shot";
    // With the 0.05 s before, 0.35 s have passed since the load, more than the sound's 0.25 s.
    Advance(0.3);
    EXPECT_EQ(source.GetOneShotCount(), 0u) << "both end with the quarter second";
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioClipLoadTest, ZeroChannelsAndFrequencyAnswerZeroAndPlaySilently)
{
    StoredClipFacts facts = Facts(kDecompressOnLoad, true);
    facts.channels = 0;
    facts.frequency = 0;
    // The empty resource takes the place of the side file, so no sound can supply the channels and
    // rate that the facts leave at zero.
    facts.resource = StreamedResource{};
    ::AudioClip& clip = Clip(facts);
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip.GetChannelCount(), 0);
    EXPECT_EQ(clip.GetFrequency(), 0u);
    EXPECT_EQ(clip.GetSampleCount(), 0u);
    // A clip without a sound answers a play with a null channel, which callers have to check
    // before using it.
    EXPECT_TRUE(clip.CreateChannel(false).IsNull());
}

} // namespace
