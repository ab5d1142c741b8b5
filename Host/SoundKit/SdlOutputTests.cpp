/*
 * Runs the whole sound system against SDL's disk driver and checks the samples that reach the
 * device. The fixture picks the driver through environment variables, so each test creates its
 * system after the fixture is set up. One test plays a constant signal and reads the file back
 * once the device has closed; the other names a driver that does not exist and checks how the
 * system falls back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Host/SoundKit/SoundSystem.h"

namespace soundkit {
namespace {

// SDL's disk driver opens a device that writes the raw float stream to a file, at the pace of a
// real device.
class SdlDiskOutputTest : public testing::Test
{
protected:
    SdlDiskOutputTest()
    {
        m_Path = (std::filesystem::temp_directory_path() / ("kolvi-sdl-" + std::to_string(::getpid()) + ".raw"))
                     .string();
        // SDL reads these while it starts audio and opens the device, so they must be set before
        // Init.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_Path.c_str(), 1);
    }
    ~SdlDiskOutputTest() override
    {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(m_Path);
    }
    std::string m_Path;
};

TEST_F(SdlDiskOutputTest, ADcSoundPlayedOnceReachesTheDeviceWholeThenSilence)
{
    std::vector<float> written;
    {
        // Destroyed at the end of this scope, which closes the device before the file is read.
        System system;
        ASSERT_EQ(system.SetOutput(kOutputAutoDetect), kOk);
        ASSERT_EQ(system.Init(), kOk);
        ASSERT_EQ(system.GetOutput(), kOutputSDL2) << "auto-detect takes the device that opens";
        EXPECT_GE(system.GetNumDrivers(), 0);
        // Mono at 4 bytes a frame: 4410 frames, a tenth of a second.
        auto sound = system.CreateSound(SoundInfo{1, 44100, kFormatFloat, 4410 * 4});
        std::span<uint8_t> first, second;
        ASSERT_TRUE(sound->Lock(0, 4410 * 4, first, second));
        const std::vector<float> dc(4410, 0.5f);
        EncodeSamples(kFormatFloat, dc, first.data());
        sound->Unlock();
        auto channel = system.PlaySound(sound, false);
        // Bounded at 200 sleeps of 10 ms, about two seconds, so a channel that never ends fails
        // the check below instead of hanging.
        for (int32_t i = 0; i < 200 && channel->IsPlaying(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            system.Update(0.01);
        }
        EXPECT_FALSE(channel->IsPlaying());
        // Some silence after it, then the device closes.
        const uint64_t ended = system.GetDSPClock();
        // Without Update here, the clock moves on only because the device's own thread keeps
        // mixing.
        while (system.GetDSPClock() < ended + 4096)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream file(m_Path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    written.resize(bytes.size() / 4);
    std::memcpy(written.data(), bytes.data(), written.size() * 4);
    // The file holds interleaved stereo, two floats a frame, although the sound is mono.
    ASSERT_EQ(written.size() % 2, 0u);
    // Silence before the play started, the sound's frames, then silence again.
    size_t first = 0;
    while (first < written.size() && written[first] == 0.0f)
        ++first;
    ASSERT_EQ(first % 2, 0u);
    size_t frames = 0;
    // Exact comparison works because 0.5 has an exact float form and must arrive unscaled in both
    // channels.
    while (first + 2 * frames + 1 < written.size() && written[first + 2 * frames] == 0.5f &&
           written[first + 2 * frames + 1] == 0.5f)
        ++frames;
    EXPECT_EQ(frames, 4410u);
    for (size_t i = first + 2 * frames; i < written.size(); ++i)
        ASSERT_EQ(written[i], 0.0f) << "sample " << i;
    EXPECT_GT(written.size(), first + 2 * frames) << "silence follows";
}

TEST_F(SdlDiskOutputTest, ADriverThatCannotOpenLeavesAutoDetectOnNoSound)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    System system;
    ASSERT_EQ(system.SetOutput(kOutputAutoDetect), kOk);
    EXPECT_EQ(system.Init(), kOk);
    EXPECT_EQ(system.GetOutput(), kOutputNoSound);
    system.Update(0.1);
    // 0.1 s at 44100 Hz is 4410 frames, already mixed when Update returns.
    EXPECT_EQ(system.GetDSPClock(), 4410u);

    ASSERT_EQ(system.SetOutput(kOutputSDL2), kOk);
    EXPECT_EQ(system.Init(), kErrOutputInit) << "asked for by name, the device's failure is reported";
    EXPECT_EQ(system.GetOutput(), kOutputNoSound);
}

} // namespace
} // namespace soundkit
