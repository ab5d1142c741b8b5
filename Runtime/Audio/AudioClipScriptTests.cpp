// Script-made clips over the kit's user sounds: a sample read once from its script as it is made,
// a stream read off the main thread as it plays (heard through the WAV writer), a stream's play
// telling the script's position setter, a throwing reader logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/SoundKit/Sound.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"

namespace {

namespace Script = KolviEngine;

// Follows script reader and setter delegates from the creation of a clip to what is stored or
// heard. Sample clips are checked through GetData, and streams either by recording a play or by
// calling the kit's read callback directly on the test's thread. The readers record what they were
// asked for, so the tests can tell when, how often and on which thread they ran. State that a
// stream's thread touches is kept behind a lock.
constexpr int32_t kClipRate = 44100;

// Sample n of the ramp a reader writes, whatever the block it falls in.
float ScriptRamp(uint32_t n)
{
    // The period of 1000 is not a power of two, so a block of 1024 that was repeated or dropped
    // would shift the ramp by 24 and be noticed.
    return float(n % 1000) / 1000.0f;
}

class AudioClipScriptTest : public AudioTesting::AudioModuleTest
{
protected:
    static ::AudioClip& EngineClip(Script::AudioClip* clip)
    {
        // The script object holds the engine clip's address as an integer. It is not checked here,
        // so callers first make sure that the script clip was created.
        return *reinterpret_cast<::AudioClip*>(intptr_t(clip->m_CachedPtr));
    }
    ::AudioSource& PlayingSource(::AudioClip& clip)
    {
        ::AudioSource& source =
            *CreateGameObject("Speaker", {"Transform", "AudioSource"}).QueryComponent<::AudioSource>();
        source.SetAudioClip(&clip);
        source.Play(0);
        return source;
    }
};

TEST_F(AudioClipScriptTest, ASampleClipIsReadOnceAsItIsMadeAndKeepsWhatSetDataWrites)
{
    // Holds the length of each read and whether it came on the main thread. No lock is needed,
    // because a sample clip's reader runs inside Create on this thread.
    std::vector<std::pair<uintptr_t, bool>> reads;
    const std::thread::id mainThread = std::this_thread::get_id();
    sr::Ref<Script::PCMReaderCallback> reader =
        Script::PCMReaderCallback::FromLambda([&](sr::Ref<sr::Array<float>> data) {
            reads.emplace_back(data->Length(), std::this_thread::get_id() == mainThread);
            for (uintptr_t i = 0; i < data->Length(); ++i)
                (*data)[i] = 0.25f;
        });
    sr::Ref<Script::AudioClip> clip = Script::AudioClip::Create(Text("pad"), kClipRate, 2, kClipRate, false, reader.Get(), nullptr);
    ASSERT_TRUE(clip);
    const ::AudioClip& engine = EngineClip(clip.Get());
    const SoundHandle::Instance* instance = engine.GetSoundHandle().GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_Sound->LengthBytes(), 352800u) << "44,100 frames of two float channels";
    // 44,100 frames of two channels make 88,200 floats, all asked for in a single block.
    EXPECT_EQ(reads, (std::vector<std::pair<uintptr_t, bool>>{{88200u, true}})) << "one read of every sample, here";

    sr::Ref<sr::Array<float>> frames = sr::Array<float>::New(4);
    EXPECT_TRUE(clip->GetData(frames.Get(), 100));
    EXPECT_EQ((*frames)[3], 0.25f) << "what the reader wrote";
    // These values are exact in float, so they can be compared for equality, and the two at full
    // scale would reveal any clamping.
    const float written[] = {0.125f, -0.5f, 1.0f, -1.0f};
    for (int i = 0; i < 4; ++i)
        (*frames)[i] = written[i];
    EXPECT_TRUE(clip->SetData(frames.Get(), 7));
    sr::Ref<sr::Array<float>> back = sr::Array<float>::New(4);
    EXPECT_TRUE(clip->GetData(back.Get(), 7));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((*back)[i], written[i]) << i;
    // Neither SetData nor GetData goes back to the reader: the samples live in the kit's sound.
    EXPECT_EQ(reads.size(), 1u) << "never read again";
}

TEST_F(AudioClipScriptTest, AStreamClipIsReadOffTheMainThreadAsItPlaysAndItsPlayTellsThePositionZero)
{
    struct Seen
    {
        std::mutex lock;
        uint32_t written = 0;
        int32_t onMainThread = 0;
        int32_t reads = 0;
        std::vector<int32_t> positions;
    };
    // Each lambda keeps a share, so the counters live for as long as either delegate can still be
    // called.
    auto seen = std::make_shared<Seen>();
    const std::thread::id mainThread = std::this_thread::get_id();
    sr::Ref<Script::PCMReaderCallback> reader =
        Script::PCMReaderCallback::FromLambda([seen, mainThread](sr::Ref<sr::Array<float>> data) {
            std::scoped_lock hold(seen->lock);
            ++seen->reads;
            seen->onMainThread += std::this_thread::get_id() == mainThread;
            // The count runs on from block to block, so the ramp is continuous however the kit
            // divides its reads.
            for (float& sample : *data)
                sample = ScriptRamp(seen->written++);
        });
    sr::Ref<Script::PCMSetPositionCallback> setter =
        Script::PCMSetPositionCallback::FromLambda([seen](int32_t position) {
            std::scoped_lock hold(seen->lock);
            seen->positions.push_back(position);
        });
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        sr::Ref<Script::AudioClip> clip =
            Script::AudioClip::Create(Text("ramp"), 10 * kClipRate, 1, kClipRate, true, reader.Get(), setter.Get());
        ASSERT_TRUE(clip);
        EXPECT_EQ(seen->reads, 0) << "a stream is not read as it is made";
        PlayingSource(EngineClip(clip.Get()));
        manager.Update(1024.0 / kClipRate);
        manager.Update(8192.0 / kClipRate);
    });
    // The reader and setter write these fields under the same lock from another thread.
    std::scoped_lock hold(seen->lock);
    EXPECT_EQ(seen->positions, std::vector<int32_t>{0});
    // Only some reading is required, because how far the kit reads ahead is not what is tested.
    EXPECT_GT(seen->reads, 0);
    EXPECT_EQ(seen->onMainThread, 0);
    ASSERT_EQ(left.size(), 1024u + 8192u);
    // The play starts at the update after the first: from then on the ramp, sample for sample.
    for (uint32_t n = 0; n < 8192; ++n)
        ASSERT_FLOAT_EQ(left[1024 + n], ScriptRamp(n)) << n;
}

TEST_F(AudioClipScriptTest, AThrowingReaderIsLoggedAndLeavesSilence)
{
    sr::Ref<Script::PCMReaderCallback> reader = Script::PCMReaderCallback::FromLambda([](sr::Ref<sr::Array<float>> data) {
        // Filled with ones before the throw, so a block copied in spite of the exception would
        // show up as 1.0 below.
        for (float& sample : *data)
            sample = 1.0f;
        sr::Throw<sr::InvalidOperationException>("reader raised");
    });
    sr::Ref<Script::AudioClip> clip = Script::AudioClip::Create(Text("broken"), 64, 1, kClipRate, false, reader.Get(), nullptr);
    // The throw does not fail the creation, since the read callback still answers kOk.
    ASSERT_TRUE(clip);
    size_t logged = 0;
    // Each comparison adds 0 or 1, so this counts the messages that contain the text.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        logged += message.message.find("reader raised") != std::string::npos;
    EXPECT_EQ(logged, 1u) << "the exception, once";
    sr::Ref<sr::Array<float>> frames = sr::Array<float>::New(64);
    EXPECT_TRUE(clip->GetData(frames.Get(), 0));
    for (float sample : *frames)
        ASSERT_EQ(sample, 0.0f) << "the kit's zeros, not the script's half-written block";
}

// The reader's array is kept from block to block and from clip to clip: what a reader leaves
// unwritten, and the whole block of a clip without a reader, is silence, never an older block.
TEST_F(AudioClipScriptTest, WhatAReaderLeavesUnwrittenIsSilenceNotTheBlockBefore)
{
    // A plain counter is enough: these streams are never played, and only the direct calls below
    // reach the reader, on this thread.
    int32_t calls = 0;
    sr::Ref<Script::PCMReaderCallback> reader =
        Script::PCMReaderCallback::FromLambda([&calls](sr::Ref<sr::Array<float>> data) {
            // The first call fills the whole block and the later ones only half, so the second
            // half of any later block tests the clearing.
            const uintptr_t written = calls++ == 0 ? data->Length() : data->Length() / 2;
            for (uintptr_t i = 0; i < written; ++i)
                (*data)[i] = 0.5f;
        });
    sr::Ref<Script::AudioClip> halving =
        Script::AudioClip::Create(Text("halving"), kClipRate, 1, kClipRate, true, reader.Get(), nullptr);
    sr::Ref<Script::AudioClip> unread =
        Script::AudioClip::Create(Text("unread"), kClipRate, 1, kClipRate, true, nullptr, nullptr);
    ASSERT_TRUE(halving && unread);
    const auto read = [&](Script::AudioClip* clip) {
        const SoundHandle::Instance* instance = EngineClip(clip).GetSoundHandle().GetInstance();
        // Starts at -1, a value that neither the reader nor the clearing produces, so samples the
        // callback never wrote cannot pass for silence.
        std::vector<float> block(ScriptAudioBuffers::kPCMArrayLength, -1.0f);
        if (!instance || !instance->m_Sound)
            return std::vector<float>();
        soundkit::Sound& sound = *instance->m_Sound;
        // Calls the callback in the way the kit's stream thread does, with a size in bytes.
        EXPECT_EQ(sound.GetUserCallbacks().read(sound, block.data(), uint32_t(block.size() * sizeof(float))),
                  soundkit::kOk);
        return block;
    };
    // The two reads run in the order written: the full block first, then the half one.
    const std::vector<float> full = read(halving.Get()), half = read(halving.Get());
    ASSERT_EQ(half.size(), size_t(ScriptAudioBuffers::kPCMArrayLength));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(std::count(full.begin(), full.end(), 0.5f), std::ptrdiff_t(full.size()));
    EXPECT_EQ(std::count(half.begin(), half.begin() + half.size() / 2, 0.5f), std::ptrdiff_t(half.size() / 2));
    EXPECT_EQ(std::count(half.begin() + half.size() / 2, half.end(), 0.0f), std::ptrdiff_t(half.size() / 2))
        << "the unwritten half is silent";
    // Puts 0.5 back into the first half of the shared array just before the other clip reads, so
    // any leftover would be found there.
    read(halving.Get());
    const std::vector<float> none = read(unread.Get());
    ASSERT_EQ(none.size(), size_t(ScriptAudioBuffers::kPCMArrayLength));
    EXPECT_EQ(std::count(none.begin(), none.end(), 0.0f), std::ptrdiff_t(none.size()))
        << "a clip without a reader hears nothing of the other clip's block";
}

TEST_F(AudioClipScriptTest, AClipOfNoFramesEndsItsPlayAtOnceAndAnOversizedOneIsRefused)
{
    ::AudioClip& empty = *CreateObject<::AudioClip>(kMemBaseObject);
    // Zero frames are zero bytes, which is under the limit, so the clip is created.
    ASSERT_TRUE(empty.CreateUserSound("empty", 0, 1, kClipRate, false));
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    ::AudioSource& source = PlayingSource(empty);
    // Two updates are made because a play begins with the one after the first.
    Advance(0.01);
    Advance(0.01);
    EXPECT_FALSE(source.IsPlaying());

    ::AudioClip& huge = *CreateObject<::AudioClip>(kMemBaseObject);
    m_Log.Clear();
    // 2^30 frames of 8 float channels are 2^35 bytes against a limit of 2^28. The refusal logs one
    // error and comes before any sound is made.
    EXPECT_FALSE(huge.CreateUserSound("huge", 1 << 30, 8, kClipRate, false));
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_EQ(huge.GetSoundHandle().GetInstance(), nullptr);
}

} // namespace
