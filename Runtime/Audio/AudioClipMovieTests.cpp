// Movie-fed clips: the queue the movie's decoder fills and the kit's stream of it, heard through
// the WAV writer at the output's rate.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Video/WebCamTexture.h"

namespace {

// Checks the movie clip's byte queue from both ends: directly, by queueing bytes and taking them
// back, and through a recorded play in which the kit's own reads empty it. The fixture attaches a
// fresh clip to a texture that stands for the movie. Bytes must be queued before the play needs
// them, because a read that finds too few takes none.
class AudioClipMovieTest : public AudioTesting::AudioModuleTest
{
protected:
    ::AudioClip& MovieClip()
    {
        ::AudioClip& clip = *CreateObject<::AudioClip>(kMemBaseObject);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(clip.InitMovieStream(m_Movie));
        return clip;
    }
    // 16-bit little-endian samples as a decoder hands them.
    static std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

    // The clip stores only this texture's address, so the texture has to stay alive while a clip
    // made from it is in use.
    BaseVideoTexture& m_Movie = *CreateObject<WebCamTexture>(kMemTexture);
};

TEST_F(AudioClipMovieTest, TheQueueGivesWholeRequestsFromItsFrontOrNothing)
{
    ::AudioClip& clip = MovieClip();
    EXPECT_EQ(clip.GetMovie(), &m_Movie);
    EXPECT_EQ(clip.GetSampleCount(), 0u);
    EXPECT_EQ(clip.GetLengthSeconds(), 0.0f);
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    // The pattern repeats every 256 bytes, and 1000 is no multiple of 256, so a second take that
    // restarted at the front would not match.
    clip.QueueAudioData(bytes.data(), bytes.size());
    std::vector<uint8_t> taken(4096, 0xAB);
    // 4096 is more than the 4000 queued, so the request fails whole. The 0xAB fill differs from
    // the first queued byte, 0, which makes even a partial copy visible.
    EXPECT_FALSE(clip.GetQueuedAudioData(taken.data(), 4096));
    EXPECT_EQ(taken[0], 0xAB) << "nothing copied";
    ASSERT_TRUE(clip.GetQueuedAudioData(taken.data(), 1000)) << "the queue kept every byte";
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 1000, taken.begin()));
    ASSERT_TRUE(clip.GetQueuedAudioData(taken.data(), 3000));
    EXPECT_TRUE(std::equal(bytes.begin() + 1000, bytes.end(), taken.begin())) << "the rest, from the front";
    // 1000 and 3000 bytes have emptied the queue, so even one byte is refused.
    EXPECT_FALSE(clip.GetQueuedAudioData(taken.data(), 1));

    ::AudioClip& plain = *CreateObject<::AudioClip>(kMemBaseObject);
    m_Log.Clear();
    // This clip never had InitMovieStream called, so it has no legacy data and is turned away with
    // an error before the queue is looked at.
    EXPECT_FALSE(plain.GetQueuedAudioData(taken.data(), 1));
    EXPECT_EQ(Logged("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy "
                     "AudioClip!"),
              1u);
}

TEST_F(AudioClipMovieTest, QueuedBlocksSoundAsTheirSamplesInterpolatedToTheOutputRate)
{
    std::vector<int16_t> samples(2048);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((int32_t(i) * 37) % 20000 - 10000);
    const std::vector<uint8_t> bytes = Bytes(samples);
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        ::AudioClip& clip = MovieClip();
        // Each block is 2048 bytes, exactly one kit read, and the two together hold all 2048
        // samples.
        clip.QueueAudioData(bytes.data(), 2048);
        clip.QueueAudioData(bytes.data() + 2048, 2048);
        ::AudioSource& source =
            *CreateGameObject("Screen", {"Transform", "AudioSource"}).QueryComponent<::AudioSource>();
        source.SetAudioClip(&clip);
        source.Play(0);
        manager.Update(1024.0 / 44100);
        // The sound begins with this update. Its 6144 frames cover the 4096 that the samples fill
        // at two frames each, and leave 2048 to show the silence afterwards.
        manager.Update(6144.0 / 44100);
    });
    ASSERT_EQ(left.size(), 1024u + 6144u);
    // 22,050 samples a second at 44,100 frames: each sample, then halfway to the next.
    for (size_t k = 0; k + 1 < samples.size(); ++k)
    {
        // For k = 0 the samples are -10000 and -9963, so the two frames expected are about
        // -0.30518 and -0.30461.
        const float a = float(samples[k]) / 32768.0f;
        const float b = float(samples[k + 1]) / 32768.0f;
        ASSERT_NEAR(left[1024 + 2 * k], a, 1e-6f) << k;
        ASSERT_NEAR(left[1024 + 2 * k + 1], (a + b) / 2, 1e-6f) << k;
    }
    // Past the queued bytes the reads are not ready: silence, and the play goes on.
    for (size_t frame = 1024 + 4096 + 2; frame < left.size(); ++frame)
        ASSERT_EQ(left[frame], 0.0f) << frame;
}

} // namespace
