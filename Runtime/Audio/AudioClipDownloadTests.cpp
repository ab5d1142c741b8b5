// Clips over downloads: what the URL's type allows, the kit's file callbacks over the received
// bytes, a WAV download whose sound comes once the download is complete, and a streamed one that
// plays while its bytes come from the scripted HTTP peer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"

#include "Host/SoundKit/SoundFile.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioTypeFromExtension.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace {

// A download whose received bytes and progress the test sets.
class TestDownload final : public WWW
{
public:
    explicit TestDownload(std::string url) : WWW(0, Hash128(), 0), m_Url(std::move(url)) {}

    // Replaces what was received, so a test can also make the download shrink. Bytes and progress
    // change under one lock, because the kit's open works out the size from both.
    void Receive(std::vector<uint8_t> bytes, float progress)
    {
        std::scoped_lock hold(m_Lock);
        m_Bytes = std::move(bytes);
        m_Progress = progress;
    }
    // More bytes of a transfer of the total size (unknown for 0).
    void Append(const uint8_t* bytes, size_t length, int64_t total)
    {
        std::scoped_lock hold(m_Lock);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        // With a known total the share follows the bytes: 4,410 of 88,200 give 0.05. With an
        // unknown one it stays at 0.5, so the download does not count as complete until Finish()
        // sets 1.
        m_Progress = total > 0 ? std::min(1.0f, float(double(m_Bytes.size()) / double(total))) : 0.5f;
    }
    // Completion is an exact comparison with 1.0 in the clip's code, so a transfer of unknown
    // length becomes complete only through this call.
    void Finish()
    {
        std::scoped_lock hold(m_Lock);
        m_Progress = 1.0f;
    }
    const uint8_t* GetData() override { return m_Bytes.data(); }
    // The pointer holds only while the partial-data lock is held, since Append() may move the
    // vector's storage. The kit's read therefore copies the bytes out before it unlocks.
    const uint8_t* GetPartialData() override { return m_Bytes.data(); }
    size_t GetSize() override { return m_Bytes.size(); }
    size_t GetPartialSize() override { return m_Bytes.size(); }
    double GetETA() override { return 0; }
    void LockPartialData() override { m_Lock.lock(); }
    void UnlockPartialData() override { m_Lock.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return m_Progress; }
    float GetUploadProgress() override { return 0; }
    std::string GetError() override { return {}; }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool HasDownloadedData() override { return !m_Bytes.empty(); }
    void BlockUntilDone() override {}
    int32_t GetType() override { return kWWWTypePlatform; }
    bool IsDownloadingDone() override { return m_Progress == 1.0f; }

private:
    // Being private, it keeps a TestDownload off the stack and out of reach of a plain delete.
    // Holders give up their reference with Release() instead.
    ~TestDownload() override = default;

    std::string m_Url;
    std::recursive_mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
    float m_Progress = 0;
};

// The test's reference, released at the end of the scope.
struct HeldDownload
{
    explicit HeldDownload(const std::string& url) : download(new TestDownload(url)) {}
    // This need not end the download: InitWWWStream() retains it for the clip, and
    // CreateDownloadSound() once more for the kit sound.
    ~HeldDownload() { download->Release(); }
    TestDownload* operator->() const { return download; }
    TestDownload& operator*() const { return *download; }
    TestDownload* download;
};

// Hands an HTTP transfer's bytes to the download as they come.
class DownloadFeeder final : public http::URLConnectionDelegate
{
public:
    explicit DownloadFeeder(TestDownload& download) : m_Download(download) {}
    void DidReceiveResponse(http::URLConnection&, const http::URLResponse& response) override
    {
        m_Total = response.expectedContentLength;
    }
    void DidReceiveData(http::URLConnection&, const uint8_t* bytes, size_t length) override
    {
        m_Download.Append(bytes, length, m_Total);
    }
    void DidFinishLoading(http::URLConnection&) override { m_Download.Finish(); }

private:
    TestDownload& m_Download;
    // Stays at -1 until a response tells the length; Append() takes any total that is not positive
    // as unknown.
    int64_t m_Total = -1;
};

class AudioClipDownloadTest : public AudioTesting::AudioModuleTest
{
protected:
    AudioClipDownloadTest() { InitializeAudioModule(); }
    ~AudioClipDownloadTest() override { CleanupAudioModule(); }
    ::AudioClip& NewClip() { return *CreateObject<::AudioClip>(kMemBaseObject); }
};

// The rows walk through the checks of InitWWWStream(): a type must be known, a tracker must not be
// streamed, and Ogg Vorbis is refused even unstreamed. The dot in "dir.x2" belongs to a folder and
// must not pass for an extension.
TEST_F(AudioClipDownloadTest, TheURLsTypeDecidesWhatMayBeRead)
{
    const struct
    {
        const char* url;
        bool stream;
        // 0 leaves the type to the URL's extension. Any other value is taken as given, which is
        // why the URL without an extension is accepted with 20.
        int32_t type;
        bool accepted;
        std::string message;
    } cases[] = {
        {"http://host/song.MP3", true, 0, true, ""},
        {"http://host/sound.wav", false, 0, true, ""},
        {"http://host/dir.x2/file", false, 0, false,
         "Unable to determine the audio type from the URL (http://host/dir.x2/file) . Please specify the type."},
        {"http://host/dir.x2/file", false, 20, true, ""},
        {"http://host/clip.ogg", false, 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/tune.xm", true, 0, false,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
        {"http://host/tune.xm", false, 0, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Nothing is received and the progress is 0, so even the accepted rows open no sound. The
        // case tests the decision alone, and the log holds nothing from the kit.
        HeldDownload download(c.url);
        // Each row counts only its own messages.
        m_Log.Clear();
        EXPECT_EQ(NewClip().InitWWWStream(*download, c.stream, false, c.type), c.accepted);
        if (c.message.empty())
            EXPECT_TRUE(m_Log.GetMessages().empty());
        else
            EXPECT_EQ(Logged(c.message), 1u);
    }
    HeldDownload song("http://host/song.MP3");
    // The capitals in "MP3" do not keep the extension from being recognised.
    EXPECT_EQ(AudioTypeFromExtension(song->GetUrl()), 13);
}

TEST_F(AudioClipDownloadTest, TheFileCallbacksReadTheReceivedBytesOnly)
{
    HeldDownload download("http://host/a.wav");
    const soundkit::FileCallbacks& files = ::AudioClip::GetWWWFileCallbacks();
    uint32_t size = 0;
    void* handle = nullptr;
    // This open fails before it makes a handle, so there is nothing to close.
    EXPECT_EQ(files.open("a.wav", download.download, size, handle), soundkit::kErrNotReady) << "nothing received";
    EXPECT_EQ(files.open(nullptr, download.download, size, handle), soundkit::kErrInvalidParam);

    // Each byte holds its index modulo 256, so a value tells where it was read from: index 900
    // holds 132 and index 999 holds 231.
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    // The open divides the received size by the progress: 1,000 / 0.25 gives the 4,000 expected
    // below.
    download->Receive(bytes, 0.25f);
    ASSERT_EQ(files.open("a.wav", download.download, size, handle), soundkit::kOk);
    EXPECT_EQ(size, 4000u) << "1,000 bytes are a quarter";

    uint8_t buffer[512] = {};
    uint32_t read = 0;
    EXPECT_EQ(files.seek(handle, 900), soundkit::kOk);
    // Only 1,000 - 900 = 100 bytes are there. A short read hands over what it has and still
    // answers end of file, so a caller has to look at the count as well as the result.
    EXPECT_EQ(files.read(handle, buffer, 512, read), soundkit::kErrFileEOF);
    EXPECT_EQ(read, 100u);
    EXPECT_EQ(buffer[0], uint8_t(900));
    EXPECT_EQ(buffer[99], uint8_t(999));
    // 1,001 lies within the estimated 4,000, so it is the received size that refuses it. A refused
    // seek leaves the position as it was.
    EXPECT_EQ(files.seek(handle, 1001), soundkit::kErrFileCouldNotSeek) << "beyond the received bytes";

    ASSERT_EQ(files.seek(handle, 600), soundkit::kOk);
    // Shrinking to 500 bytes puts the position of 600 beyond the data. Without the callback's
    // check, 500 - 600 would wrap round in unsigned arithmetic and ask for a huge copy.
    download->Receive(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 500), 0.25f);
    EXPECT_EQ(files.read(handle, buffer, 10, read), soundkit::kErrNotReady) << "the position has not arrived";
    // Closing deletes the handle, so the calls after it pass null instead.
    EXPECT_EQ(files.close(handle), soundkit::kOk);
    EXPECT_EQ(files.read(nullptr, buffer, 10, read), soundkit::kErrInvalidParam);
    EXPECT_EQ(files.close(nullptr), soundkit::kErrInvalidParam);
}

TEST_F(AudioClipDownloadTest, AWavDownloadGetsItsSoundOnceCompleteAndATrackerOneStaysSilent)
{
    // 441 samples at 44,100 Hz last 10 ms. The values are multiples of 1/256, from -200/256 to
    // 240/256, which 16 bits hold exactly, so the comparison further down can ask for equality.
    std::vector<float> samples(441);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int32_t(i) - 200) / 256.0f;
    const std::vector<uint8_t> wave = soundkit::EncodeWave16(1, 44100, samples);
    HeldDownload download("http://host/beep.wav");
    // Half the file at a progress of 0.5: an unstreamed WAV waits for a progress of exactly 1,
    // however many bytes are there.
    download->Receive(std::vector<uint8_t>(wave.begin(), wave.begin() + wave.size() / 2), 0.5f);

    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    ::AudioClip* clip = audio->CreateAudioClipFromStream(*download, false, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetSoundHandle().GetInstance(), nullptr) << "not before the download is complete";
    // A play tries the open again, but the download is still incomplete, so it gets no channel.
    EXPECT_TRUE(clip->CreateChannel(true).IsNull());

    // Nothing tells the clip that the bytes are complete. The next CreateChannel() finds out by
    // trying again.
    download->Receive(wave, 1.0f);
    EXPECT_FALSE(clip->CreateChannel(true).IsNull()) << "a play opens it now";
    EXPECT_EQ(clip->GetSampleCount(), 441u);
    std::vector<float> back(441);
    ASSERT_TRUE(clip->GetData(back.data(), 441, 0));
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(back[i], samples[i]) << i;

    // A tracker module passes the checks unstreamed; the kit does not open one.
    std::vector<uint8_t> module(2048, 0);
    // A ProTracker module carries its "M.K." signature at byte 1,080; the rest of the data stays
    // zero.
    std::memcpy(module.data() + 1080, "M.K.", 4);
    HeldDownload tune("http://host/tune.mod");
    tune->Receive(module, 1.0f);
    m_Log.Clear();
    ::AudioClip* silent = audio->CreateAudioClipFromStream(*tune, false, false, 0);
    // The clip exists without a sound, because InitWWWStream() answers for its checks and not for
    // whether the kit could open the data.
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->GetSoundHandle().GetInstance(), nullptr);
    ASSERT_EQ(m_Log.GetMessages().size(), 1u) << "the open's error";
    EXPECT_NE(m_Log.GetMessages()[0].message.find("http://host/tune.mod"), std::string::npos);

    HeldDownload ogg("http://host/a.ogg");
    EXPECT_EQ(audio->CreateAudioClipFromStream(*ogg, false, false, 0), nullptr) << "refused, and no clip kept";
}

// Three things run side by side here: the peer sends the file in pieces, a thread appends them to
// the download, and this thread mixes. The clip has to open on the first pieces, and the mix must
// still match the file sample by sample.
TEST_F(AudioClipDownloadTest, AStreamedWavDownloadPlaysItsSamplesWhileTheyArrive)
{
    HttpTestPeer peer(KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH);
    ASSERT_NE(peer.Port(), 0);
    // One second of a ramp, exact in 16 bits, served in 20 pieces 30 ms apart.
    constexpr uint32_t kRate = 44100;
    // The ramp climbs from -1 to 255/256 and starts again every 512 samples. A lost, repeated or
    // shifted piece would therefore show in the comparison, which a constant signal would hide.
    std::vector<float> samples(kRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int32_t(i % 512) - 256) / 256.0f;
    const std::vector<uint8_t> wave = soundkit::EncodeWave16(1, kRate, samples);
    const std::filesystem::path served =
        std::filesystem::temp_directory_path() / ("kolvi-streamed-" + std::to_string(::getpid()) + ".wav");
    std::ofstream(served, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    const std::string url = peer.Url("/file?chunk=4410&pause=0.03&path=" + served.string());

    HeldDownload download(url);
    http::URLConnection transfer(http::URLRequest(url), std::make_shared<DownloadFeeder>(*download));
    // Run() occupies its thread for the transfer, so it gets one of its own. The download is
    // declared before both and outlives them.
    std::thread transferring([&] { transfer.Run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the first 4,410 bytes, enough for the WAV header that the open needs. The deadline
    // keeps a peer that sends nothing from hanging the test.
    while (download->GetPartialSize() < 4410 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Starts at 1 so that the check for less than 0.5 fails if the lambda stops before it reads
    // the progress.
    float progressAtPlay = 1.0f;
    const std::vector<float> left = RecordLeft([&](AudioManager& manager) {
        ::AudioClip* clip = GetIAudio()->CreateAudioClipFromStream(*download, true, false, 0);
        // A failed assertion leaves only the lambda. The cancel and the join below still run,
        // without which destroying the running thread would end the process.
        ASSERT_NE(clip, nullptr);
        progressAtPlay = download->GetProgress();
        ASSERT_NE(clip->GetSoundHandle().GetInstance(), nullptr) << "opened before the download is complete";
        ::AudioSource& source =
            *CreateGameObject("Radio", {"Transform", "AudioSource"}).QueryComponent<::AudioSource>();
        source.SetAudioClip(clip);
        source.Play(0);
        // 2 * 44,100 frames in steps of 4,096 take 22 updates, or 90,112 frames: room for the
        // second of sound, the update before it and a silent tail.
        for (uint32_t mixed = 0; mixed < 2 * kRate; mixed += 4096)
            manager.Update(4096.0 / kRate);
    });
    // Cancelling first keeps the join from waiting for a transfer that is still going on.
    transfer.Cancel();
    transferring.join();
    std::filesystem::remove(served);

    EXPECT_GT(progressAtPlay, 0.0f);
    // The bound is strict for a second reason: 0.5 is also what Append() reports for an unknown
    // length, so a response without one fails here.
    EXPECT_LT(progressAtPlay, 0.5f) << "the play began with the first pieces only";
    // Guards the indexing below, which reaches up to 4,096 + 44,100 = 48,196.
    ASSERT_GE(left.size(), 4096u + kRate);
    // The play starts at the update after the first: then every sample as the file holds it.
    for (uint32_t n = 0; n < kRate; ++n)
        ASSERT_FLOAT_EQ(left[4096 + n], samples[n]) << n;
    // Silence after the last sample shows that the stream neither loops nor plays on into the size
    // that was only estimated when it opened.
    for (size_t n = 4096 + kRate; n < left.size(); ++n)
        ASSERT_EQ(left[n], 0.0f) << "the play ends with the data, at " << n;
}

} // namespace
