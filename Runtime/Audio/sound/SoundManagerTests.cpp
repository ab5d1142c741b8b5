// The sound manager, its handles and plays over the kit's no-sound output: opening, sharing and
// disposing sounds, plays that wait for their sound, the kit's answers a play gets (through the
// kit's call recorder), the samples a handle reads and writes, and the kit calls a waiting play's
// settings become.
#include "Runtime/Audio/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "Host/SoundKit/CallSeam.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitMemory.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"

namespace {

// With kBlocking, GetHandle gives a sound that is loaded on return, and a test needs no updates
// before playing it. With kNonBlocking the sound starts in the loading list and needs updates to
// leave it.
constexpr uint32_t kBlocking = soundkit::kModeCreateSample;
constexpr uint32_t kNonBlocking = soundkit::kModeCreateSample | soundkit::kModeNonBlocking;

// The kit's file callbacks with an open that waits until the test lets it go, so a load stays
// under way as long as a test needs.
std::atomic<bool> g_OpenReleased{true};

// Polls the gate on the thread that opens the file. A blocking open with the gate closed would
// hold the main thread, which is the one that opens it again, so tests close the gate with
// kNonBlocking sounds only.
soundkit::Result GatedOpen(const char* name, void* openData, uint32_t& size, void*& handle)
{
    while (!g_OpenReleased.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return soundkit::DefaultFileCallbacks().open(name, openData, size, handle);
}

// Runs each test with the kit's calls recorded and its file opens passed through the gate. A test
// closes the gate to hold a load, sets the recorder's answers to make the kit fail, and reads the
// recorded names to see what reached the kit.
class SoundManagerTest : public AudioTesting::AudioModuleTest
{
protected:
    SoundManagerTest()
    {
        soundkit::InstallCallRecorder(&m_Calls);
        // A copy of the kit's own callbacks with the open alone replaced; reads, seeks and closes
        // stay as they were.
        soundkit::FileCallbacks files = soundkit::DefaultFileCallbacks();
        files.open = GatedOpen;
        m_Manager->GetKitSystem()->SetFileSystem(files);
    }
    // The body runs before the members and the base class are destroyed. The recorder is therefore
    // taken out while m_Calls still lives, and the gate is opened before the fixture beneath goes,
    // because a sound manager's destructor waits for loads under way. The gate is a global, so
    // this also resets it for the next test.
    ~SoundManagerTest() override
    {
        soundkit::InstallCallRecorder(nullptr);
        g_OpenReleased = true;
        std::filesystem::remove_all(m_Folder);
    }

    SoundManager& Sounds() { return *m_Manager->GetSoundManager(); }

    // A 16-bit mono WAV file of the samples at 44,100 Hz; its whole range as a resource.
    StreamedResource WaveFile(const std::vector<float>& samples, const std::string& name = "sound.wav")
    {
        std::filesystem::create_directories(m_Folder);
        const std::string path = m_Folder + "/" + name;
        const std::vector<uint8_t> bytes = soundkit::EncodeWave16(1, 44100, samples);
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before the resource is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return {path, 0, bytes.size()};
    }
    // 441 frames at 44,100 Hz last 10 ms, so advancing by 0.1 s is well past the end. Each call
    // writes the same path again, so two calls give equal resources.
    StreamedResource ShortSound() { return WaveFile(std::vector<float>(441, 0.25f)); }

    // Audio updates until the handle's load has ended (2 s at most).
    void UpdateUntilLoaded(const SoundHandle& handle)
    {
        // Gives up without failing the test; the caller's own expectation on the load state does
        // that. An empty handle answers kLoadStateNone, which ends neither condition, so it would
        // use up all 2,000 rounds.
        for (int i = 0; i < 2000 && handle->GetLoadState() != SoundHandle::kLoadStateLoaded &&
                        handle->GetLoadState() != SoundHandle::kLoadStateFailed;
             ++i)
        {
            Advance(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The calls recorded from the first of the name on.
    std::vector<std::string> CallsFrom(const std::string& first) const
    {
        // Empty when the name was not called at all, which tests use to show that a call did not
        // happen.
        const std::vector<std::string> calls = m_Calls.Calls();
        const auto at = std::find(calls.begin(), calls.end(), first);
        return {at, calls.end()};
    }

    soundkit::CallRecorder m_Calls;
    std::string m_Folder =
        (std::filesystem::temp_directory_path() / ("kolvi-sounds-" + std::to_string(::getpid()))).string();
};

// Covers the two cases in which a handle has nothing to tell: it names no sound, or its sound is
// not ready. Both answer with zeros, so callers may ask without testing first.
TEST_F(SoundManagerTest, AnEmptyHandleHasNoLoadStateAndASoundStillLoadingAnswersNothing)
{
    const SoundHandle empty;
    EXPECT_EQ(empty->GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_EQ(empty->GetLengthPCM(), 0u);

    const SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kNonBlocking, 0, nullptr, false);
    ASSERT_FALSE(handle.IsNull());
    // The gate is open and the load may have ended on its own thread, but no update has run to
    // move the state on.
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoading);
    EXPECT_EQ(handle->GetLengthPCM(), 0u);
    EXPECT_EQ(handle->GetLengthMS(), 0.0f);
    EXPECT_EQ(handle->GetNumChannels(), 0);
    EXPECT_EQ(handle->GetFrequency(), 0.0f);

    UpdateUntilLoaded(handle);
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(handle->GetLengthPCM(), 441u);
    // 441 / 44,100 s = 10 ms.
    EXPECT_FLOAT_EQ(handle->GetLengthMS(), 10.0f);
    EXPECT_EQ(handle->GetNumChannels(), 1);
    EXPECT_EQ(handle->GetFrequency(), 44100.0f);
}

// The second request matches the first in resource, sub-sound, mode and flag, so it gets the same
// instance. The forced one skips the search and opens its own, which makes two loaded sounds for
// three handles.
TEST_F(SoundManagerTest, ALoadedSoundIsSharedOnlyWhenItsFlagAllowsIt)
{
    const StreamedResource resource = ShortSound();
    const SoundHandle shared = Sounds().GetHandle(resource, -1, kBlocking, SoundHandle::kFlagShared, nullptr, false);
    const SoundHandle again = Sounds().GetHandle(resource, -1, kBlocking, SoundHandle::kFlagShared, nullptr, false);
    EXPECT_EQ(shared.GetInstance(), again.GetInstance());
    const SoundHandle forced = Sounds().GetHandle(resource, -1, kBlocking, SoundHandle::kFlagShared, nullptr, true);
    EXPECT_NE(forced.GetInstance(), shared.GetInstance());
    EXPECT_EQ(Sounds().CountLoaded(), 2u);
}

// Freeing takes two steps: the last handle's release moves the sound to the disposal list, and the
// next update deletes it. One update is enough because a blocking open has no load left to wait
// for.
TEST_F(SoundManagerTest, ASoundNoHandleNamesIsFreedAtTheNextUpdate)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundHandle copy = handle;
    handle.Release();
    // The copy still names the sound, so the first release disposes nothing.
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    copy.Release();
    EXPECT_EQ(Sounds().CountDisposed(), 1u);
    Advance(0);
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    EXPECT_EQ(Sounds().CountLoaded(), 0u);
}

// The first play takes the sound the handle already names. The second finds that sound busy, so
// another is opened for the same resource and the handle is moved to it. Both plays are paused,
// which keeps the first one from ending in between.
TEST_F(SoundManagerTest, EachPlayOfASoundPerChannelOpensItsOwnKitSound)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, SoundHandle::kFlagSoundPerChannel, nullptr,
                                            false);
    SoundHandle::Instance* first = handle.GetInstance();
    const SoundChannel one = handle.CreateChannel(true);
    ASSERT_FALSE(one.IsNull());
    EXPECT_EQ(handle.GetInstance(), first);
    const SoundChannel two = handle.CreateChannel(true);
    ASSERT_FALSE(two.IsNull());
    SoundHandle::Instance* second = handle.GetInstance();
    ASSERT_NE(second, first);
    // The instances differ and so do their kit sounds, while the resource they were opened from is
    // the same.
    EXPECT_NE(second->m_Sound, first->m_Sound);
    EXPECT_EQ(second->resource, first->resource);
    EXPECT_EQ(two->GetSoundHandle().GetInstance(), second);
    EXPECT_EQ(Sounds().CountLoaded(), 2u);
}

TEST_F(SoundManagerTest, APlayOfASoundPerChannelReusesAnIdleSoundOpenedForAnEarlierPlay)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, SoundHandle::kFlagSoundPerChannel, nullptr,
                                            false);
    // Drops the open made by GetHandle, so that the count below holds just the opens made for
    // plays.
    m_Calls.ClearCalls();
    for (int32_t round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const SoundChannel one = handle.CreateChannel(false);
        const SoundChannel two = handle.CreateChannel(false);
        ASSERT_FALSE(one.IsNull());
        ASSERT_FALSE(two.IsNull());
        EXPECT_NE(one->GetSoundHandle().GetInstance(), two->GetSoundHandle().GetInstance()) << "each its own sound";
        // Ends both 10 ms plays, which leaves both sounds idle for the next round.
        Advance(0.1);
        EXPECT_TRUE(one.IsNull()) << "both plays ended";
        EXPECT_TRUE(two.IsNull());
    }
    const std::vector<std::string> calls = m_Calls.Calls();
    // Six plays need two sounds: the one GetHandle opened and one more, opened for the second play
    // of round 0. Rounds 1 and 2 find both idle.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "System::CreateSound"), 1) << "opened again once, then reused";
    EXPECT_EQ(Sounds().CountLoaded(), 2u);
    // The handle names one sound of the ring, yet both are disposed, because sounds opened again
    // for a resource go together once none of them is named.
    handle.Release();
    EXPECT_EQ(Sounds().CountDisposed(), 2u) << "the last handle takes both";
    Advance(0);
    EXPECT_EQ(Sounds().CountLoaded(), 0u);
}

// The play is made and stopped while the gate holds the load, so it waits in the sound's pending
// ring. When the load ends, StartPendingChannels destroys it unplayed and, as no other play waits,
// disposes the sound although a handle still names it.
TEST_F(SoundManagerTest, APlayStoppedWhileItsSoundLoadsNeverStartsAndTheSoundIsDisposed)
{
    g_OpenReleased = false;
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kNonBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    channel->Stop();
    g_OpenReleased = true;
    m_Calls.ClearCalls();
    // Waits for the handle to empty and not for a loaded state, since the sound is gone by the end
    // of the update that finds it loaded. The bound keeps a failure from hanging the test.
    for (int i = 0; i < 2000 && !handle.IsNull(); ++i)
    {
        Advance(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(CallsFrom("System::PlaySound").empty());
    EXPECT_EQ(Sounds().CountChannels(), 0u);
    // Update walks the disposal list after the loading list, so the sound was deleted in the same
    // update that disposed it.
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
}

// Disposing empties the handles at once but cannot free the instance, because the load thread,
// held at the gate, still has its address.
TEST_F(SoundManagerTest, ASoundDisposedWhileItLoadsStaysListedUntilItsLoadEnds)
{
    g_OpenReleased = false;
    const SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kNonBlocking, 0, nullptr, false);
    SoundHandle::Instance* instance = handle.GetInstance();
    instance->Dispose();
    EXPECT_TRUE(handle.IsNull());
    // Several updates show that the instance is kept for as long as its load lasts, not just for
    // one round.
    for (int i = 0; i < 5; ++i)
        Advance(0);
    EXPECT_EQ(Sounds().CountDisposed(), 1u);
    // The gate must open before the flush, which loops on this thread until the load has ended.
    g_OpenReleased = true;
    Sounds().FlushDisposedSounds();
    EXPECT_EQ(Sounds().CountDisposed(), 0u);
    EXPECT_EQ(Sounds().CountLoading(), 0u);
}

// The sound is loaded, so CreateChannel asks the kit to play at once and meets the failure itself.
// The play that was begun is destroyed, which the empty channel list shows, and the caller gets an
// empty channel.
TEST_F(SoundManagerTest, AKitOutOfChannelsWarnsAndGivesNoPlay)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    m_Calls.Answer("System::PlaySound", soundkit::kErrChannelAlloc);
    EXPECT_TRUE(handle.CreateChannel(true).IsNull());
    EXPECT_EQ(Logged("Ran out of virtual channels. Sound will not be played."), 1u);
    EXPECT_EQ(Sounds().CountChannels(), 0u);
}

// Not ready is put off, not taken as a failure: the caller gets a channel that does not play yet,
// with one warning logged.
TEST_F(SoundManagerTest, AKitNotReadyToPlayDefersThePlayToTheNextUpdate)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    m_Calls.Answer("System::PlaySound", soundkit::kErrNotReady);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    EXPECT_EQ(Logged("Streaming system overload -- deferring playback. Sound kit Error: " +
                     std::string(soundkit::ResultText(soundkit::kErrNotReady))),
              1u);
    bool playing = true;
    channel->isPlaying(playing);
    EXPECT_FALSE(playing);
    // The loaded sound went back to the loading list with its play waiting, because that is the
    // list whose plays an update starts.
    EXPECT_EQ(Sounds().CountLoading(), 1u);

    // The answer must change before the update, or the play would be put off again.
    m_Calls.Answer("System::PlaySound", soundkit::kOk);
    Advance(0);
    channel->isPlaying(playing);
    EXPECT_TRUE(playing);
    EXPECT_EQ(Sounds().CountLoaded(), 1u);
}

// The sound lasts 10 ms and the update covers 100 ms, so the kit reaches its end within this one
// step and the handle to the play empties without a call to Stop.
TEST_F(SoundManagerTest, AnEndedPlayIsDestroyedInsideTheKitUpdateOnTheMainThread)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    Advance(0.1);
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(Sounds().CountChannels(), 0u);
}

// A file without samples opens as a valid sound of length 0, not as an error. Its play still gets
// a channel and has to end by itself, or it would stay in the channel list.
TEST_F(SoundManagerTest, AZeroSampleSoundEndsAtOnceThroughItsEndCallback)
{
    SoundHandle handle = Sounds().GetHandle(WaveFile({}), -1, kBlocking, 0, nullptr, false);
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(handle->GetLengthPCM(), 0u);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // One block of 1,024 frames, about 23 ms, is enough: there is no frame to play before the end.
    Advance(1024.0 / 44100.0);
    EXPECT_TRUE(channel.IsNull());
}

// The clip's stored facts, not the file's length, set the loop: the file has 48,000 frames but the
// clip says 1 s at 44,100 Hz. The loop covers the clip's frames after the 2,112 priming frames.
TEST_F(SoundManagerTest, AClipOfPrimedCompressionLoopsOverItsOwnFrames)
{
    // Longer than the loop's end frame 46,212, so that frame lies within the sound.
    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i % 1000) / 2000.0f;
    const StreamedResource resource = WaveFile(ramp);
    auto* clip = CreateObject<::AudioClip>(kMemBaseObject);
    StoredClipFacts facts;
    facts.frequency = 44100;
    facts.channels = 1;
    facts.bitsPerSample = 16;
    facts.lengthSeconds = 1.0f;
    facts.resource = resource;
    facts.compressionFormat = kAudioCompressionPrimed;
    clip->SetStoredFacts(facts);

    SoundHandle handle = Sounds().GetHandle(resource, -1, kBlocking, 0, clip, false);
    ASSERT_FALSE(handle.IsNull());
    uint32_t start = 0, end = 0;
    handle.GetInstance()->m_Sound->GetLoopPoints(start, end);
    EXPECT_EQ(start, 2112u);
    // 2,112 + 1.0 x 44,100.
    EXPECT_EQ(end, 46212u);

    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    channel->SetLoop(true);
    // 46 blocks: 47,104 frames, 891 of them after the loop's end frame.
    for (int block = 0; block < 46; ++block)
        Advance(1024.0 / 44100.0);
    uint32_t position = 0;
    channel->GetPositionPCM(position);
    // The end frame is played too, so the first pass takes frames 0 to 46,212, which is 46,213
    // frames. The remaining 47,104 - 46,213 = 891 count on from the loop's start: 2,112 + 891 =
    // 3,003.
    EXPECT_EQ(position, 2112u + 47104u - 46213u);
}

// The offset fits in 32 bits, so the manager's own range test lets it through and the refusal
// comes from the kit. An end-of-file error is not retried as another kind, hence one logged line.
TEST_F(SoundManagerTest, AResourceOffsetBeyondItsFileGivesAnErrorAndAnEmptyHandle)
{
    StreamedResource resource = ShortSound();
    resource.m_Offset = resource.m_Size + 100;
    const SoundHandle handle = Sounds().GetHandle(resource, -1, kBlocking, 0, nullptr, false);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(Logged("Error: Cannot create soundkit::Sound instance for resource " + resource.m_Source + ", (" +
                     soundkit::ResultText(soundkit::kErrFileEOF) + ")"),
              1u);
    // The instance made for the open was deleted without entering a list.
    EXPECT_EQ(Sounds().CountLoaded() + Sounds().CountLoading(), 0u);
}

TEST_F(SoundManagerTest, UnloadingAClipFreesTheSoundsOfItsResourceAndStopsTheirPlays)
{
    const StreamedResource resource = ShortSound();
    auto* clip = CreateObject<::AudioClip>(kMemBaseObject);
    StoredClipFacts facts;
    // UnloadClip finds sounds by the clip's resource, so the clip needs the same facts the sound
    // was opened with.
    facts.resource = resource;
    clip->SetStoredFacts(facts);
    SoundHandle handle = Sounds().GetHandle(resource, -1, kBlocking, 0, clip, false);
    SoundChannel channel = handle.CreateChannel(false);
    // Another file name gives another path, and with it a resource that does not match.
    const SoundHandle other = Sounds().GetHandle(WaveFile({0.5f}, "other.wav"), -1, kBlocking, 0, nullptr, false);
    ASSERT_FALSE(channel.IsNull());

    // Flushes before it returns, so the counts below hold without an update in between.
    Sounds().UnloadClip(*clip);
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(channel.IsNull());
    EXPECT_FALSE(other.IsNull()) << "another resource's sound stays";
    EXPECT_EQ(Sounds().CountLoaded(), 1u);
    EXPECT_EQ(Sounds().CountChannels(), 0u);
}

// Calls the manager's DisposeSound and not the instance's Dispose, which would empty the handle
// first. The instance pointer stays valid because no update runs before it is used.
TEST_F(SoundManagerTest, PlayingADisposedSoundLogsAndGivesNoPlay)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundHandle::Instance* instance = handle.GetInstance();
    Sounds().DisposeSound(instance);
    EXPECT_TRUE(instance->CreateChannel(handle, true).IsNull());
    EXPECT_EQ(Logged("Error: Trying to play disposed sound!\n"), 1u);
}

// The flush sleeps 10 ms a round while something is left, so returning in less shows that its loop
// was not entered.
TEST_F(SoundManagerTest, FlushingWithNothingDisposedReturnsAtOnce)
{
    const auto before = std::chrono::steady_clock::now();
    Sounds().FlushDisposedSounds();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(10));
}

// Sample data a handle writes: the stored integers and what reads back.
struct SampleCase
{
    soundkit::SampleFormat format;
    float written;
    std::vector<uint8_t> stored; // the first sample's bytes, low first
    float readBack;
};

// Runs one test body over the formats listed below. Each case gives the value written, the bytes
// it must become and the value read back, which need not be the one written.
class SoundHandleSampleTest : public SoundManagerTest, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P(SoundHandleSampleTest, SetDataStoresTheFormatsIntegersAndGetDataReadsThemBack)
{
    const SampleCase& sample = GetParam();
    soundkit::SoundInfo info;
    info.channels = 1;
    info.frequency = 8000;
    info.format = sample.format;
    // Room for four frames of one channel: 8 bytes at 16 bits, 12 at 24 bits.
    info.lengthBytes = 4 * uint32_t(soundkit::BytesPerSample(sample.format));
    SoundHandle handle;
    ASSERT_EQ(Sounds().CreateSoundInternal("samples", info, handle, 0, nullptr), soundkit::kOk);
    const float written[4] = {sample.written, sample.written, sample.written, sample.written};
    ASSERT_TRUE(handle->SetData(written, 4, 0));
    // Looks into the kit sound's memory itself: a scale that is wrong the same way in both
    // directions would pass a test of writing and reading back alone.
    const uint8_t* bytes = handle.GetInstance()->m_Sound->Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sample.stored.size()), sample.stored);
    float read[4] = {};
    ASSERT_TRUE(handle->GetData(read, 4, 0));
    // The last of the four, to show that the whole run was converted and not just the first
    // sample.
    EXPECT_EQ(read[3], sample.readBack);
}

// At 16 bits 0.5 x 32,768 = 16,384 = 0x4000, stored low byte first. At 24 bits 1.0 becomes
// 8,388,608 = 0x800000, one past the largest positive value, so it reads back as -1.0.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoundHandleSampleTest,
    ::testing::Values(SampleCase{soundkit::kFormatPCM16, 0.5f, {0x00, 0x40}, 0.5f},           // 16,384
                      SampleCase{soundkit::kFormatPCM8, 0.5f, {0x40}, 0.5f},                  // x 128
                      SampleCase{soundkit::kFormatPCM24, 0.5f, {0x00, 0x00, 0x40}, 0.5f},     // x 8,388,608
                      SampleCase{soundkit::kFormatPCM24, 1.0f, {0x00, 0x00, 0x80}, -1.0f},    // unclamped
                      SampleCase{soundkit::kFormatFloat, 0.25f, {0x00, 0x00, 0x80, 0x3e}, 0.25f}));

// The three parts use one small sound of four frames. Too much data is cut with a warning and
// still succeeds, data that starts near the end goes on at frame 0, and a sound with the shared
// flag takes no data.
TEST_F(SoundManagerTest, SetDataCutsWhatDoesNotFitRefusesASharedSoundAndWrapsPastTheEnd)
{
    soundkit::SoundInfo info;
    info.channels = 1;
    info.frequency = 8000;
    info.format = soundkit::kFormatPCM16;
    // Four frames of 16-bit mono.
    info.lengthBytes = 8;
    SampleClip* clip = CreateObject<::AudioClip>(kMemBaseObject);
    clip->SetName("beep");
    SoundHandle handle;
    ASSERT_EQ(Sounds().CreateSoundInternal("beep", info, handle, 0, clip), soundkit::kOk);

    const float six[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Six samples for four frames: two are dropped, and the call still answers true.
    EXPECT_TRUE(handle->SetData(six, 6, 0));
    EXPECT_EQ(Logged("Data too long to fit the audioclip: beep. 2 sample(s) discarded"), 1u);

    // Frames 3, then 0 and 1: two regions.
    const float wrapped[3] = {0.25f, -0.25f, -0.5f};
    EXPECT_TRUE(handle->SetData(wrapped, 3, 3));
    float read[4] = {};
    ASSERT_TRUE(handle->GetData(read, 4, 0));
    EXPECT_EQ(read[0], -0.25f);
    EXPECT_EQ(read[1], -0.5f);
    // Frame 2 lies outside both regions and keeps the 0.5 of the first write.
    EXPECT_EQ(read[2], 0.5f);
    EXPECT_EQ(read[3], 0.25f);

    SoundHandle shared;
    ASSERT_EQ(Sounds().CreateSoundInternal("beep", info, shared, SoundHandle::kFlagShared, clip), soundkit::kOk);
    // A single sample would fit, so the refusal comes from the flag alone.
    EXPECT_FALSE(shared->SetData(six, 1, 0));
    EXPECT_EQ(Logged("Cannot set data on shared sample"), 1u);
}

// Until the sound has loaded there is no kit channel, so the play keeps its settings and answers
// questions from them. When it starts they are sent in a fixed order that does not depend on the
// order they were made in.
TEST_F(SoundManagerTest, SettingsMadeWhileTheSoundLoadsReachTheKitChannelInTheirOrder)
{
    g_OpenReleased = false;
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kNonBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    // In another order than the kit gets them.
    const soundkit::Vector3 position{1, 2, 3};
    channel->set3DSpread(90);
    channel->set3DPanLevel(0.5f);
    channel->set3DMinMaxDistance(2, 20);
    channel->set3DDopplerLevel(0.5f);
    channel->set3DAttributes(&position, nullptr);
    channel->setPan(-0.5f);
    channel->setDelay(soundkit::kDelayDSPClockPause, 0, 9000);
    channel->setDelay(soundkit::kDelayDSPClockEnd, 0, 8000);
    channel->setDelay(soundkit::kDelayDSPClockStart, 0, 4096);
    const soundkit::ReverbChannelProperties reverb{-100, -200, 0, 0};
    channel->setReverbProperties(&reverb);
    channel->setPriority(10);
    channel->setChannelGroup(m_Manager->GetKitSystem()->GetMasterChannelGroup());
    channel->SetPositionPCM(100);
    channel->SetLoop(true);
    channel->setMute(true);

    bool isVirtual = false, playing = true;
    channel->isVirtual(isVirtual);
    channel->isPlaying(playing);
    // A waiting play reports itself as virtual and not playing.
    EXPECT_TRUE(isVirtual);
    EXPECT_FALSE(playing);
    // Starts at values that differ from the expected ones, so the checks cannot pass on untouched
    // variables.
    uint32_t position32 = 0, high = 1, low = 0;
    channel->GetPositionPCM(position32);
    EXPECT_EQ(position32, 100u);
    channel->getDelay(soundkit::kDelayDSPClockStart, high, low);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 4096u);
    EXPECT_TRUE(CallsFrom("System::PlaySound").empty());

    g_OpenReleased = true;
    UpdateUntilLoaded(handle);
    // The list is exact. The three delays go in three calls, the volume and the frequency are sent
    // although the test did not set them, and the pause state comes last, after the other
    // settings.
    EXPECT_EQ(CallsFrom("System::PlaySound"),
              (std::vector<std::string>{"System::PlaySound", "Channel::SetUserData", "Channel::SetCallback",
                                        "Channel::SetMute", "Channel::SetMode", "Channel::SetPositionPCM",
                                        "Channel::SetChannelGroup", "Channel::SetPriority",
                                        "Channel::SetReverbProperties", "Channel::SetDelay", "Channel::SetDelay",
                                        "Channel::SetDelay", "Channel::SetPan", "Channel::Set3DAttributes",
                                        "Channel::Set3DDopplerLevel", "Channel::Set3DMinMaxDistance",
                                        "Channel::Set3DPanLevel", "Channel::Set3DSpread", "Channel::SetVolume",
                                        "Channel::SetFrequency", "Channel::SetPaused"}));
    soundkit::Channel* kit = channel->GetKitChannel();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->GetMute());
    EXPECT_TRUE(kit->GetLoop());
    EXPECT_EQ(kit->GetPriority(), 10);
    EXPECT_EQ(kit->GetPan(), -0.5f);
    EXPECT_EQ(kit->GetStartClock(), 4096u);
    // The room is the second value of the reverb properties, after the direct level of -100.
    EXPECT_EQ(kit->GetReverbProperties().room, -200);

    // Once it plays a setting goes straight to the kit.
    m_Calls.ClearCalls();
    channel->setPan(0.25f);
    EXPECT_EQ(m_Calls.Calls(), std::vector<std::string>{"Channel::SetPan"});
    EXPECT_EQ(kit->GetPan(), 0.25f);
}

// Each of the four levels is compared with what the kit channel last got, and a level that has not
// changed makes no call. The reverb set first gives the direct level a value that the later change
// of the room must leave alone.
TEST_F(SoundManagerTest, TheThreeDLevelsGoInOneCallAndOnlyChangedOnesReachTheKit)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    const soundkit::ReverbChannelProperties reverb{-100, -200, 0, 0};
    channel->setReverbProperties(&reverb);
    soundkit::Channel* kit = channel->GetKitChannel();
    ASSERT_NE(kit, nullptr);

    m_Calls.ClearCalls();
    SoundChannelInstance::Levels3DResults results = channel->Set3DLevels(0.5f, 90.0f, -0.5f, -602);
    // All four values are new to the channel, so there is one kit call for each.
    EXPECT_EQ(m_Calls.Calls(), (std::vector<std::string>{"Channel::Set3DPanLevel", "Channel::Set3DSpread",
                                                         "Channel::SetPan", "Channel::SetReverbProperties"}));
    EXPECT_EQ(kit->GetPan(), -0.5f);
    EXPECT_EQ(kit->GetReverbProperties().room, -602);
    EXPECT_EQ(kit->GetReverbProperties().direct, -100) << "only the room is replaced";
    soundkit::ReverbChannelProperties read;
    channel->getReverbProperties(read);
    EXPECT_EQ(read.room, -602);

    // The same levels again cost the kit nothing; a failure is answered for its own call.
    m_Calls.ClearCalls();
    channel->Set3DLevels(0.5f, 90.0f, -0.5f, -602);
    EXPECT_TRUE(m_Calls.Calls().empty());
    m_Calls.Answer("Channel::SetPan", soundkit::kErrInvalidParam);
    // Only the pan differs from the last call, so only the pan is sent and can fail. Levels that
    // were not sent answer kOk.
    results = channel->Set3DLevels(0.5f, 90.0f, 0.25f, -602);
    EXPECT_EQ(m_Calls.Calls(), std::vector<std::string>{"Channel::SetPan"});
    EXPECT_EQ(results.pan, soundkit::kErrInvalidParam);
    EXPECT_EQ(results.panLevel, soundkit::kOk);
    EXPECT_EQ(results.reverb, soundkit::kOk);
    m_Calls.Answer("Channel::SetPan", soundkit::kOk);
}

// The place is sent when the position or the velocity differs from the last one sent, both in one
// kit call. The test also covers the joint call, which compares the place and each level
// separately.
TEST_F(SoundManagerTest, AThreeDPlaceAndLevelsReachTheKitOnlyWhenTheyMove)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    soundkit::Channel* kit = channel->GetKitChannel();
    ASSERT_NE(kit, nullptr);
    struct Case
    {
        const char* name;
        soundkit::Vector3 position, velocity;
        bool sent;
    };
    // The cases build on one another: whether a place is sent depends on the case before it, so
    // their order matters.
    const Case cases[] = {
        {"the first place", {1, 2, 3}, {4, 5, 6}, true},
        {"the same again", {1, 2, 3}, {4, 5, 6}, false},
        {"a moved position", {1, 2, 7}, {4, 5, 6}, true},
        {"a changed velocity", {1, 2, 7}, {4, 0, 6}, true},
        {"still again", {1, 2, 7}, {4, 0, 6}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Calls.ClearCalls();
        EXPECT_EQ(channel->Set3DPlace(c.position, c.velocity), soundkit::kOk);
        EXPECT_EQ(m_Calls.Calls().size(), c.sent ? 1u : 0u);
        // The z of the position and the y of the velocity are the parts the cases change, so a
        // place wrongly held back would show here.
        EXPECT_EQ(kit->Get3DPosition().z, c.position.z);
        EXPECT_EQ(kit->Get3DVelocity().y, c.velocity.y);
    }
    // The kit's failure is answered.
    m_Calls.Answer("Channel::Set3DAttributes", soundkit::kErrInvalidParam);
    EXPECT_EQ(channel->Set3DPlace({9, 9, 9}, {0, 0, 0}), soundkit::kErrInvalidParam);
    m_Calls.Answer("Channel::Set3DAttributes", soundkit::kOk);

    // Place and levels together: the place first, then only what changed of the levels.
    channel->Set3DLevels(1.0f, 0.0f, 0.0f, 0);
    m_Calls.ClearCalls();
    // The levels were just set to 1, 0, 0 and 0, so of the four given here only the pan of 0.5 is
    // new. The place differs from the one that failed above and is sent as well.
    const SoundChannelInstance::Update3DResults both =
        channel->Set3DPlaceAndLevels({1, 1, 1}, {0, 0, 0}, 1.0f, 0.0f, 0.5f, 0);
    EXPECT_EQ(m_Calls.Calls(), (std::vector<std::string>{"Channel::Set3DAttributes", "Channel::SetPan"}));
    EXPECT_EQ(both.place, soundkit::kOk);
    EXPECT_EQ(both.levels.pan, soundkit::kOk);
    EXPECT_EQ(kit->GetPan(), 0.5f);
    m_Calls.ClearCalls();
    // Place and levels are unchanged now, so the kit gets no call.
    channel->Set3DPlaceAndLevels({1, 1, 1}, {0, 0, 0}, 1.0f, 0.0f, 0.5f, 0);
    EXPECT_TRUE(m_Calls.Calls().empty());
}

// A position the kit cannot take yet is kept by the play and tried again in UpdateChannels until
// the kit accepts it. The caller is told kOk at once, because the position is still going to be
// set.
TEST_F(SoundManagerTest, APositionTheKitIsNotReadyForIsRetriedAtEachUpdate)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_FALSE(channel.IsNull());
    m_Calls.Answer("Channel::SetPositionPCM", soundkit::kErrNotReady);
    m_Calls.ClearCalls();
    EXPECT_EQ(channel->SetPositionPCM(300), soundkit::kOk);
    Advance(0);
    Advance(0);
    const auto tries = [&] {
        const std::vector<std::string> calls = m_Calls.Calls();
        return std::count(calls.begin(), calls.end(), "Channel::SetPositionPCM");
    };
    // One try in the call itself and one in each of the two updates.
    EXPECT_EQ(tries(), 3);
    m_Calls.Answer("Channel::SetPositionPCM", soundkit::kOk);
    Advance(0);
    Advance(0);
    // The first update after the kit became ready succeeds, and the second has nothing left to
    // send: 3 + 1 = 4.
    EXPECT_EQ(tries(), 4);
    EXPECT_EQ(channel->GetKitChannel()->GetPositionPCM(), 300u);
}

// The kit hands its callback an untyped pointer, and the tag in the user data tells what the owner
// is. With another type's tag the callback must leave the owner alone, so the play stays listed
// although the sound has ended.
TEST_F(SoundManagerTest, AKitChannelCarryingAForeignTagIsIgnoredByTheCallback)
{
    SoundHandle handle = Sounds().GetHandle(ShortSound(), -1, kBlocking, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    soundkit::Channel* kit = channel->GetKitChannel();
    SoundUserDataGeneric foreign;
    foreign.SetOwner(handle.GetInstance());
    // The channel's own record with the tag of another type.
    SoundUserDataGeneric forged = foreign;
    // The owner is the right channel instance and the tag says sound instance, so the tag is the
    // one thing that can make the callback turn away.
    forged.owner = channel.Get();
    kit->SetUserData(&forged);
    Advance(0.1);
    EXPECT_FALSE(channel.IsNull());
    EXPECT_EQ(Sounds().CountChannels(), 1u);
    // The record is a local of this test, and the kit channel must not keep its address after the
    // test returns.
    kit->SetUserData(nullptr);
}

// Recomputes the tag from the type's text, so a tag that stopped following its text would fail.
// The second check makes sure the two owner types can be told apart.
TEST_F(SoundManagerTest, TheUserDataTagIsTheCrcOfTheTypeText)
{
    EXPECT_EQ(SoundUserDataGeneric::TagOf<SoundChannelInstance>(),
              ComputeCRC32(SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>(),
                           std::strlen(SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>())));
    EXPECT_NE(SoundUserDataGeneric::TagOf<SoundChannelInstance>(), SoundUserDataGeneric::TagOf<SoundHandleInstance>());
}

// Checks the whole path: the kit uses the engine's callbacks, each kind of kit memory has its own
// label, and each kind can be allocated and released.
TEST_F(SoundManagerTest, TheKitAllocatesThroughTheEngineUnderALabelForEachKind)
{
    // Compares addresses: the kit must hold this very table and not an equal copy.
    EXPECT_EQ(&soundkit::CurrentMemoryCallbacks(), &GetKitMemoryCallbacks());
    const std::pair<soundkit::MemoryType, MemoryLabel> kinds[] = {{soundkit::kMemoryNormal, kMemAudioDriver},
                                                                  {soundkit::kMemoryStream, kMemAudioDriverStream},
                                                                  {soundkit::kMemorySample, kMemAudioDriverSample},
                                                                  {soundkit::kMemoryDSP, kMemAudioDriverDSP}};
    for (const auto& [type, label] : kinds)
    {
        EXPECT_EQ(KitMemoryLabel(type), label);
        void* block = GetKitMemoryCallbacks().allocate(64, type);
        ASSERT_NE(block, nullptr);
        GetKitMemoryCallbacks().release(block, type);
    }
    // A sound made under them is freed through them (a mismatched free would not pass the sanitizers).
    SoundHandle handle;
    ASSERT_EQ(Sounds().CreateSoundInternal("samples", {1, 8000, soundkit::kFormatPCM16, 800, false}, handle, 0,
                                           nullptr),
              soundkit::kOk);
    // 800 bytes of 16-bit mono are 400 frames.
    EXPECT_EQ(handle.GetInstance()->m_Sound->LengthFrames(), 400u);
}

using SoundManagerDeathTest = SoundManagerTest;

// In the dying child the logged error goes to the standard error the death test reads.
void LogToStandardError(const std::string& message, const std::string&, LogType, bool)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// GetSoundManager stands for the functions that begin with the main thread check, which ends the
// process with a message naming the function it was called in.
TEST_F(SoundManagerDeathTest, AnOperationOffTheMainThreadAbortsNamingItself)
{
    // This style runs the test program again for the child and does not go on from a plain fork,
    // which matters when the process already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The listener is registered inside the statement, so it exists in the child alone and the
    // parent's logging is unchanged.
    EXPECT_DEATH(
        {
            GlobalCallbacks::Get().logListeners.Register(&LogToStandardError);
            std::thread([] { GetSoundManager(); }).join();
        },
        // The signature as the compiler spells it.
        "Function SoundManager ?\\* ?GetSoundManager\\(\\) may only be called from main thread!");
}

} // namespace
