// Voice messages end to end: a second of generated tone is uploaded to the scripted voice
// service (which undoes the form escaping, Base64 and ZLIB itself and reports the samples it
// found), the installed room connection hears of it, and messages play from the cache or by
// download.
#include "Game/Platform/Bridge/VoiceMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/SoundKit/CaptureDevice.h"

namespace GamePlatform {
namespace {

// The expected upload record repeats this number as the text "1234", and the expected notices
// repeat it as a number, so all of them have to change together.
constexpr int32_t kUserId = 1234;

class VoiceMessagesTest : public ::testing::Test
{
protected:
    // The calling thread is recorded as the main thread here, so each test has to pump the
    // dispatcher from the thread that built the fixture. The notice handler writes into m_Notices
    // and reports success by returning true.
    VoiceMessagesTest()
    {
        RegisterEngineCallsOnce();
        m_Dispatcher.CaptureMainThread();
        // The room connection that hears of sent messages.
        VoiceNoticeSender::Install([this](int32_t userNumber, int32_t voiceNumber) {
            m_Notices.emplace_back(userNumber, voiceNumber);
            return true;
        });
    }
    // The installed handler holds this fixture's address, so it is taken out before the members
    // go. A handler left behind would write into a dead m_Notices.
    ~VoiceMessagesTest() override { VoiceNoticeSender::Install(nullptr); }

    // Every hook except userId captures the fixture, so a service built from these hooks must not
    // outlive it. The tests keep their services as locals, which end before the fixture does. Tips
    // and played clips are only recorded, and nothing is shown or heard.
    VoiceService::Hooks Hooks()
    {
        VoiceService::Hooks hooks;
        hooks.voiceAddress = [this] { return m_Web.Url("/voice"); };
        hooks.userId = [] { return kUserId; };
        hooks.showTip = [this](const std::u16string& text, bool, bool, bool, float) { m_Tips.push_back(text); };
        hooks.play = [this](int32_t number, const VoiceClip& clip) { m_Played.emplace_back(number, clip); };
        return hooks;
    }
    // Pumps the main thread's dispatcher, as frames do, until `done` holds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the deadline, so one that already holds returns true
        // without pumping at all. The limit turns a lost answer into a failed assertion instead of
        // a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Work handed to the main thread runs only inside this call. The short sleep after it
            // leaves time to the threads doing the requests.
            m_Dispatcher.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The whole text has to match. Tips are never cleared during a test, so a repeated tip has to
    // be counted rather than looked for.
    bool TipShown(const char16_t* text) const { return std::ranges::count(m_Tips, std::u16string(text)) > 0; }
    // The service's record of what it received.
    JsonValue WebLog()
    {
        std::string text;
        std::atomic<bool> done{false};
        auto request = HttpRequest::Get(m_Web.Url("/log"), [&](HttpRequest& answer) {
            text = answer.get_Text();
            done = true;
        });
        // The answer handler fills a local by reference, so the thread is joined before the text
        // is parsed. No pumping is involved, which lets a test read the log without moving a
        // service's pending work along.
        request->StartThread();
        EXPECT_TRUE(request->RequestThread()->JoinFor(std::chrono::seconds(10)));
        return JsonReader::Parse(sr::Utf8ToUtf16(text));
    }

    // A port above 0 is what the tests demand before they use the peer.
    HttpTestPeer m_Web{KOLVI_PYTHON, KOLVI_VOICE_PEER};
    // Declared before the dispatcher, which is constructed with it.
    RunGate m_Gate;
    MainThreadDispatcher m_Dispatcher{m_Gate, [] { return 0.0f; }};
    std::vector<std::pair<int32_t, int32_t>> m_Notices;
    LogRecorder m_Lines;
    std::vector<std::u16string> m_Tips;
    std::vector<std::pair<int32_t, VoiceClip>> m_Played;
};

TEST_F(VoiceMessagesTest, AToneIsUploadedAnnouncedAndPlayedBack)
{
    ASSERT_GT(m_Web.Port(), 0);
    soundkit::ToneSource tone("tone", 440.0, VoiceConfig::SampleRate);
    // As many samples as the rate has per second, hence one second of tone.
    std::vector<float> samples(VoiceConfig::SampleRate);
    tone.Read(samples);
    // The extremes are kept to predict the peak and trough that the service should report after
    // its own decoding.
    float highest = 0, lowest = 0;
    for (float sample : samples)
        highest = std::max(highest, sample), lowest = std::min(lowest, sample);

    VoiceService sender(Hooks(), m_Dispatcher);
    ASSERT_TRUE(sender.Upload(samples));
    // The upload ends on the dispatcher's side, so the test has to pump until the tip arrives. The
    // uploading tip must have been recorded by then as well.
    ASSERT_TRUE(PumpUntil([&] { return TipShown(VoiceService::kUploadedTip); }));
    EXPECT_TRUE(TipShown(VoiceService::kUploadingTip));

    // What the service found after undoing the escaping, Base64 and ZLIB.
    const JsonValue log = WebLog();
    EXPECT_EQ(*log.Find(u"actions"), JsonValue(JsonArray{std::u16string(u"upload")}));
    const JsonArray* uploads = log.Find(u"uploads")->As<JsonArray>();
    // The pointer is tested first because a value of another kind gives no array to ask for its
    // size.
    ASSERT_TRUE(uploads && uploads->size() == 1);
    const JsonValue& found = uploads->front();
    EXPECT_EQ(found.StringAt(u"userId"), u"1234");
    EXPECT_EQ(*found.Find(u"samples"), JsonValue(int64_t(VoiceConfig::SampleRate))) << "one second, mono, 16 bits";
    EXPECT_EQ(*found.Find(u"odd"), JsonValue(int64_t(0)));
    // The prediction uses the encoder's own rule, scaling by 32767 and dropping the fraction: a
    // highest sample of 0.5 would give 16383.5 and so 16383.
    EXPECT_EQ(*found.Find(u"peak"), JsonValue(int64_t(std::trunc(highest * 32767.0f))));
    EXPECT_EQ(*found.Find(u"trough"), JsonValue(int64_t(std::trunc(lowest * 32767.0f))));

    // 77 is the number the scripted service gave the upload. The size is checked without any
    // pumping, so the play hook must have run inside this call, and the unchanged action log shows
    // that no request was made.
    sender.PlayVoiceById(77);
    ASSERT_EQ(m_Played.size(), 1u) << "played from the cache at once";
    EXPECT_EQ(m_Played[0].first, 77);
    EXPECT_EQ(m_Played[0].second->size(), samples.size());
    EXPECT_EQ(*WebLog().Find(u"actions"), JsonValue(JsonArray{std::u16string(u"upload")}))
        << "no download for a cached message";

    // A second service starts with a cache of its own, so the same number now has to travel
    // through download, decoding and the dispatcher before it is played.
    VoiceService receiver(Hooks(), m_Dispatcher);
    receiver.PlayVoiceById(77);
    ASSERT_TRUE(PumpUntil([&] { return m_Played.size() == 2; }));
    ASSERT_EQ(m_Played[1].second->size(), samples.size());
    // Truncation loses less than one step of the 16-bit scale, which is why a difference of
    // 1/32767 is allowed and exact equality is not asked for.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR((*m_Played[1].second)[i], samples[i], 1.0f / 32767.0f) << i;
    EXPECT_NE(receiver.Cache().Find(77), nullptr);

    // The service has no message 78. The failure must show its tip and leave the play count at the
    // two earlier plays.
    receiver.PlayVoiceById(78);
    ASSERT_TRUE(PumpUntil([&] { return TipShown(VoiceService::kDownloadFailedTip); }));
    EXPECT_EQ(m_Played.size(), 2u);

    // Full scale: the service reads 1.0 as 32767 and -1.0 as -32767.
    const std::vector<float> extremes{1.0f, -1.0f, 0.5f};
    ASSERT_TRUE(sender.Upload(extremes));
    // The first upload already left one uploaded tip, so waiting for its mere presence would
    // return at once, before this upload is done. The count has to reach 2.
    ASSERT_TRUE(PumpUntil([&] { return std::ranges::count(m_Tips, std::u16string(VoiceService::kUploadedTip)) == 2; }));
    const JsonValue second = WebLog().Find(u"uploads")->As<JsonArray>()->back();
    EXPECT_EQ(*second.Find(u"samples"), JsonValue(int64_t(3)));
    EXPECT_EQ(*second.Find(u"peak"), JsonValue(int64_t(32767)));
    EXPECT_EQ(*second.Find(u"trough"), JsonValue(int64_t(-32767)));

    // The two downloads by the receiver add no notice. Both uploads carry 77 because the scripted
    // service answers with the same number again.
    EXPECT_EQ(m_Notices, (std::vector<std::pair<int32_t, int32_t>>{{kUserId, 77}, {kUserId, 77}}))
        << "the answer's user and message numbers, once per upload";

    // Without a room connection the upload still ends well; the notice is only logged.
    VoiceNoticeSender::Install(nullptr);
    ASSERT_TRUE(sender.Upload(extremes));
    ASSERT_TRUE(PumpUntil([&] { return std::ranges::count(m_Tips, std::u16string(VoiceService::kUploadedTip)) == 3; }));
    EXPECT_EQ(m_Notices.size(), 2u);
    EXPECT_EQ(m_Lines.CountContaining("no room connection hears of the voice message"), 1u);
}

TEST_F(VoiceMessagesTest, AMessageLongerThanTheLongestRecordingIsRefusedAndNotCached)
{
    ASSERT_GT(m_Web.Port(), 0);
    // Silence compresses to almost nothing, so a small answer would inflate far beyond a message.
    const std::vector<float> tooLong(size_t(VoiceConfig::MaxRecordSeconds + 1) * VoiceConfig::SampleRate);
    VoiceService sender(Hooks(), m_Dispatcher);
    // The sender accepts the overlong message; the limit under test is the one applied when the
    // receiver inflates the download.
    ASSERT_TRUE(sender.Upload(tooLong));
    ASSERT_TRUE(PumpUntil([&] { return TipShown(VoiceService::kUploadedTip); }));

    VoiceService receiver(Hooks(), m_Dispatcher);
    receiver.PlayVoiceById(77);
    // The log line is the signal that the refusal has happened. Checking the cache and the plays
    // earlier would pass merely because the answer had not come yet.
    ASSERT_TRUE(PumpUntil([&] { return m_Lines.CountContaining("inflates to more than") == 1; }));
    EXPECT_EQ(receiver.Cache().Find(77), nullptr) << "nothing cached";
    EXPECT_TRUE(m_Played.empty()) << "nothing played";
}

TEST(VoicePayloadTest, SamplesScaleToSixteenBitsAndBack)
{
    // Each value covers one case: both ends of the scale, a half that needs truncating, zero, a
    // tiny negative and a value above the range. -0.00002 scales to about -0.66, which becomes 0
    // when truncated but would be -1 if rounded down.
    const std::vector<float> samples{1.0f, -1.0f, 0.5f, 0.0f, -0.00002f, 2.0f};
    const std::vector<uint8_t> bytes = VoicePayload::Encode(samples);
    ASSERT_EQ(bytes.size(), 12u);
    // The low byte comes first: 32767 is 0x7FFF, stored as FF 7F, and -32767 is 0x8001, stored as
    // 01 80.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x7F) << "1.0 is 32767";
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x80) << "-1.0 is -32767";
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 16383) << "truncated toward zero";
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 0);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 32767) << "clamped";
    const std::vector<float> back = VoicePayload::Decode(bytes);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], -1.0f);
    // Two bytes make a sample, so the odd third byte is dropped.
    EXPECT_EQ(VoicePayload::Decode(std::vector<uint8_t>{1, 2, 3}).size(), 1u);
}

TEST(VoiceZipTest, CompressedPayloadsComeBackAndBrokenStreamsAreRefused)
{
    std::vector<uint8_t> payload(10000);
    // The conversion to a byte wraps, so the pattern repeats every 256 bytes and gives the
    // compressor something to find.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    const std::vector<uint8_t> compressed = VoiceZip::Compress(payload);
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(compressed[0], 0x78) << "a ZLIB stream";
    EXPECT_EQ(compressed[1], 0xDA) << "at level 9";
    EXPECT_EQ(VoiceZip::Decompress(compressed), payload);
    // Half a stream never reaches its end, so it must give no result rather than the part inflated
    // so far.
    EXPECT_FALSE(VoiceZip::Decompress(std::span(compressed).first(compressed.size() / 2)));
    EXPECT_FALSE(VoiceZip::Decompress(std::vector<uint8_t>{1, 2, 3, 4}));

    // The longest message passes; one sample more is refused.
    const std::vector<uint8_t> longest(VoiceConfig::MaxPayloadBytes);
    EXPECT_EQ(VoiceConfig::MaxPayloadBytes, 1764000u);
    EXPECT_EQ(VoiceZip::Decompress(VoiceZip::Compress(longest)), longest);
    LogRecorder lines;
    // Two bytes more are one 16-bit sample more. The limit of 1,764,000 bytes itself still passes,
    // which is 882,000 samples.
    const std::vector<uint8_t> longer(VoiceConfig::MaxPayloadBytes + 2);
    EXPECT_FALSE(VoiceZip::Decompress(VoiceZip::Compress(longer)));
    EXPECT_EQ(lines.CountContaining("inflates to more than 1764000 bytes"), 1u);
    // In form data a bare plus sign reads as a space, and Base64 text can contain plus signs.
    EXPECT_EQ(VoiceText::EscapeForForm("a+b++"), "a%2Bb%2B%2B");
}

TEST(VoiceAnswerTest, AnswersGiveTheNumberOrAReason)
{
    std::string reason;
    // The message number comes quoted and the user number bare, and both must be read as numbers.
    // The payload is handed on still in Base64.
    const auto answer = VoiceAnswer::Parse(R"({"data":[{"voiceId":"77","userId":12,"voice":"eJw="}]})", reason);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->voiceId, 77);
    EXPECT_EQ(answer->userId, 12);
    EXPECT_EQ(answer->payload, u"eJw=");
    // These cover plain text, a reply without entries and a number that is not numeric; each must
    // fail without a result.
    for (const char* bad : {"upload failed: error", R"({"data":[]})", R"({"data":[{"voiceId":"x"}]})", "garbage", ""})
        EXPECT_FALSE(VoiceAnswer::Parse(bad, reason)) << bad;
}

TEST(VoiceClipCacheTest, TheTwentyFirstMessageEvictsTheOldest)
{
    VoiceClipCache<int> cache;
    for (int32_t number = 1; number <= 20; ++number)
        cache.CacheClip(number, number * 10);
    // Caching a number again neither replaces its clip nor takes a second place, so the count
    // stays at 20.
    cache.CacheClip(5, -1);
    EXPECT_EQ(*cache.Find(5), 50) << "a cached number keeps its clip";
    EXPECT_EQ(cache.Count(), 20u);
    // The cache is full, so adding 21 pushes out number 1, the first one cached, and leaves number
    // 2 in place.
    cache.CacheClip(21, 210);
    EXPECT_EQ(cache.Count(), 20u);
    EXPECT_EQ(cache.Find(1), nullptr);
    EXPECT_NE(cache.Find(2), nullptr);
    EXPECT_NE(cache.Find(21), nullptr);
}

} // namespace
} // namespace GamePlatform
