// A clip read on the loading thread starts its sound's open there (the kit's open takes the
// kit's lock) while the main thread keeps the kit updating; the main thread then takes it in.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Host/SoundKit/SoundEncoder.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/sound/SoundHandleAPI.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Persistent/AwakeFromLoadQueue.h"

namespace {

// Both fixture steps serve one file: the engine's file system has to exist before a clip reads its
// resource, and the encoded file lives only as long as the test.
class AudioClipConcurrencyTest : public AudioTesting::AudioModuleTest
{
protected:
    AudioClipConcurrencyTest() { CreateFileSystem(); }
    ~AudioClipConcurrencyTest() override
    {
        DestroyFileSystem();
        std::filesystem::remove(m_Path);
    }
    // The process id keeps test runs going on at the same time from writing each other's file.
    std::string m_Path = (std::filesystem::temp_directory_path() / ("kolvi-clip-thread-" + std::to_string(::getpid()))).string();
};

TEST_F(AudioClipConcurrencyTest, AClipReadOnTheLoadingThreadOpensItsSoundThereWhileTheMainThreadUpdates)
{
    const std::vector<float> samples(11025, 0.25f);
    const std::vector<uint8_t> ogg = soundkit::EncodeOggVorbis(1, 22050, samples);
    std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    for (const bool background : {false, true})
    {
        SCOPED_TRACE(background ? "without blocking" : "blocking the loading thread");
        StoredClipFacts facts;
        facts.frequency = 22050;
        facts.channels = 1;
        // 11,025 samples at 22,050 Hz last 0.5 s, so the stored facts agree with the encoded file.
        facts.lengthSeconds = 0.5f;
        facts.compressionFormat = 1;
        facts.loadInBackground = background;
        facts.resource = {m_Path, 0, ogg.size()};
        ::AudioClip* clip = CreateObject<::AudioClip>(kMemAudio);
        clip->SetStoredFacts(facts);
        std::atomic<bool> read{false};
        std::thread loading([&] {
            clip->AwakeAfterRead();
            read = true;
        });
        // Updating until the flag is set, rather than joining at once, is what makes the two
        // threads overlap. The main thread does not call the clip itself before the join.
        while (!read)
            Advance(0.001);
        loading.join();
        clip->AwakeFromLoad(kDidLoadFromDiskAwakeFromLoad);
        // The bound turns a load that never ends into a failed assertion below instead of a hang.
        // The sleep gives the load real time, which the updates alone do not.
        for (int32_t update = 0; update < 2000 && clip->GetLoadState() == SoundHandle::kLoadStateLoading; ++update)
        {
            Advance(0.001);
            usleep(500);
        }
        ASSERT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        std::vector<float> decoded(100);
        // Vorbis is lossy, hence the tolerance below. The window of 100 samples from 5,000 lies
        // well inside the 11,025.
        ASSERT_TRUE(clip->GetData(decoded.data(), 100, 5000));
        for (const float sample : decoded)
            EXPECT_NEAR(sample, 0.25f, 0.01f);
        Object::DestroySingle(clip);
    }
}

} // namespace
