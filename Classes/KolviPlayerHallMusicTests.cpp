// The desktop player on the hall's bundle really sounds: with SDL's disk driver the program's audio
// output lands in a file, whose frames from the music's start are the hall music as the kit mixes
// it. Without an audio device the same run plays on the no-sound output and says nothing of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Classes/PlayerProcessTestSupport.h"
#include "Content/Hall/HallSounds.h"
#include "Host/SoundKit/Sound.h"
#include "Host/SoundKit/SoundEncoder.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"

namespace
{
constexpr int32_t kOutputRate = 44100;

// The music's samples as the kit holds them: the bundle's 16-bit WAV of the generated tune.
std::vector<float> HallMusicAsTheKitReadsIt()
{
    const UiContent::GeneratedSound music = HallContent::HallMusicSound();
    const std::vector<uint8_t> file = soundkit::EncodeWaveFile(1, music.frequency, 16, music.samples);
    soundkit::WaveSound wave;
    EXPECT_EQ(soundkit::DecodeWave(file, wave), "");
    EXPECT_EQ(wave.format, soundkit::kFormatPCM16);
    std::vector<float> samples(wave.samples.size() / 2);
    soundkit::DecodeSamples(wave.format, wave.samples.data(), samples);
    return samples;
}

std::vector<float> ReadFloats(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}
} // namespace

TEST(KolviPlayerHallMusic, TheDiskDriversFileHoldsTheHallMusicAsTheKitMixesIt)
{
    TemporaryFolder folder("player-hall-music");
    const std::string output = folder.Path() + "/output.raw";
    PlayerProcess player({"-headless", "-bundle", KOLVI_HALL_BUNDLE_PATH, "-frames", "120"},
                         {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output}});
    ASSERT_EQ(player.Finish(), 0) << player.Output();

    // Stereo 32-bit floats at the kit's rate; the mono music plays on both sides alike.
    const std::vector<float> mixed = ReadFloats(output);
    const size_t frames = mixed.size() / 2;
    size_t start = 0;
    while (start < frames && mixed[2 * start] == 0.0f)
        ++start;
    // The loading screen starts the music within the run's first second.
    ASSERT_LT(start, size_t(kOutputRate)) << frames << " frames written";

    // From its start the music (looping, at its source's volume 1) steps half a frame per output
    // frame, each output frame interpolated linearly between its two neighbours.
    const std::vector<float> music = HallMusicAsTheKitReadsIt();
    const size_t length = music.size();
    const size_t compared = std::min(frames - start, 2 * length + size_t(kOutputRate) / 10);
    ASSERT_GT(compared, 2 * length) << "the run outlasts one pass of the music";
    size_t mismatches = 0;
    for (size_t k = 0; k < compared && mismatches < 5; ++k)
    {
        const size_t frame = k / 2;
        const float here = music[frame % length];
        const float next = music[(frame + 1) % length];
        const float expected = here + (next - here) * (k % 2 ? 0.5f : 0.0f);
        const float left = mixed[2 * (start + k)];
        const float right = mixed[2 * (start + k) + 1];
        if (std::fabs(left - expected) > 1.0f / 32768 || left != right)
        {
            ++mismatches;
            ADD_FAILURE() << "frame " << k << " after the start: " << left << ", " << right << " for " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(KolviPlayerHallMusic, WithoutAnAudioDeviceTheRunPlaysOnNoSoundWithoutAnError)
{
    PlayerProcess player({"-headless", "-bundle", KOLVI_HALL_BUNDLE_PATH, "-frames", "30"},
                         {{"SDL_AUDIODRIVER", "none-such"}, {"SDL_DISKAUDIOFILE", std::nullopt}});
    ASSERT_EQ(player.Finish(), 0) << player.Output();
    // Without the source paths of the log's locations, which name the checkout's folders.
    const std::string messages = std::regex_replace(player.Output(), std::regex("Filename: \\S+"), "Filename:");
    for (const char* message : {"Sound kit", "soundkit::Sound", "audio"})
        EXPECT_EQ(messages.find(message), std::string::npos) << message << " in\n" << player.Output();
}
