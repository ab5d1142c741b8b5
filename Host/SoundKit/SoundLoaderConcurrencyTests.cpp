/*
 * Checks non-blocking opens through the public System calls, with and without the loading thread.
 * The first test polls the open state through a good and a bad sound; the second refuses the
 * thread and expects the sound to be ready at once. Both encode their own one-second mono Ogg
 * Vorbis input in memory.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace soundkit {
namespace {

TEST(SoundLoaderConcurrencyTest, ANonBlockingOpenLoadsOnItsThreadAndReportsItsState)
{
    System system;
    const std::vector<uint8_t> ogg = [] {
        std::vector<float> samples(22050, 0.25f);
        return EncodeOggVorbis(1, 22050, samples);
    }();
    CreateSoundInfo memory{uint32_t(ogg.size())};
    std::shared_ptr<Sound> sound;
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory | kModeNonBlocking, &memory,
                                 sound),
              kOk);
    std::shared_ptr<Channel> channel;
    // Taken before polling, because the answer depends on whether the loader has finished. Only if
    // the loop below still sees the loading state must it have been kErrNotReady.
    const Result early = system.PlaySound(sound, true, nullptr, channel);
    while (sound->GetOpenState() == kOpenStateLoading)
    {
        EXPECT_EQ(early, kErrNotReady);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sound->GetOpenState(), kOpenStateReady);
    EXPECT_EQ(sound->Frequency(), 22050);
    // A loose lower bound for the 22050 frames encoded.
    EXPECT_GT(sound->LengthFrames(), 20000u);
    EXPECT_EQ(system.PlaySound(sound, true, nullptr, channel), kOk);

    // Four bytes that are no sound file. CreateSound still answers kOk, since the failure only
    // shows once the load has run.
    const std::vector<uint8_t> text = {'n', 'o', 'p', 'e'};
    CreateSoundInfo bad{uint32_t(text.size())};
    ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(text.data()), kModeOpenMemory | kModeNonBlocking, &bad,
                                 sound),
              kOk);
    while (sound->GetOpenState() == kOpenStateLoading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Starts as kOk, so the expected kErrFormat has to come from GetOpenState.
    Result result = kOk;
    EXPECT_EQ(sound->GetOpenState(&result), kOpenStateError);
    EXPECT_EQ(result, kErrFormat);
    // Playing a sound whose open failed repeats the open's error.
    EXPECT_EQ(system.PlaySound(sound, true, nullptr, channel), kErrFormat);
}

TEST(SoundLoaderConcurrencyTest, WithoutItsThreadANonBlockingOpenLoadsBeforeItReturns)
{
    System system;
    const std::vector<uint8_t> ogg = EncodeOggVorbis(1, 22050, std::vector<float>(22050, 0.25f));
    CreateSoundInfo memory{uint32_t(ogg.size())};
    std::shared_ptr<Sound> sound;
    LogCapture log;
    {
        // The refusal covers only the CreateSound call, after the System was built, so the logged
        // message shows that the loading thread is started by that call.
        ThreadCreationRefused refused;
        ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory | kModeNonBlocking,
                                     &memory, sound),
                  kOk);
    }
    // No polling here: the load must have finished before CreateSound returned.
    EXPECT_EQ(sound->GetOpenState(), kOpenStateReady);
    EXPECT_EQ(sound->Frequency(), 22050);
    std::shared_ptr<Channel> channel;
    EXPECT_EQ(system.PlaySound(sound, true, nullptr, channel), kOk);
    EXPECT_EQ(log.CountMessage("Error creating thread 'KolviAudioLoad': " + std::to_string(EAGAIN)), 1u);
    // The refused thread is the only thing logged, so the fallback load and the play add no
    // messages.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

} // namespace
} // namespace soundkit
