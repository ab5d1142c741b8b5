// Voice messages along the product's path: two seconds of the sound kit's tone are recorded from
// the default microphone, stopped, uploaded to the scripted voice web service, announced to the
// scripted room server, which passes the notice on to a second client at the table; that client
// (another device, with a voice service of its own) downloads the message and plays it.
#include "Game/Hall/Protocol/HallVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/Sound/VoicePlayer.h"
#include "Game/Platform/Sound/VoiceRecorder.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/SoundKit/CaptureDevice.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kSenderId = 1234;
constexpr double kToneHz = 440.0;

sr::Ref<GameCore::RoomInfo> VoiceRoom(int port)
{
    MSG_GP_S_ROOM_INFO record{};
    record.gameId = 61;
    record.roomId = 610;
    record.chairCount = 4;
    record.number11 = port;
    CopyText(record.text1, u"127.0.0.1");
    return GameCore::RoomInfo::FromRecord(record);
}

class HallVoiceTest : public GamePlatform::SoundEngineTest
{
protected:
    HallVoiceTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly}, Audio::Engine)
    {
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        // The player's clock and permission request, which this executable does not link: the
        // frames' clock, and a permission always given.
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup",
                                 +[] { return float(AudioTesting::g_Seconds); });
        sr::RegisterInternalCall("KolviEngine.Application::RequestUserAuthorization",
                                 +[](KolviEngine::UserAuthorization) -> KolviEngine::AsyncOperation* { return nullptr; });
        AudioTesting::InstallRecordingMicrophone();
        soundkit::CaptureDevices::Shared().Clear();
        soundkit::CaptureDevices::Shared().Add(
            std::make_shared<soundkit::ToneSource>("tone", kToneHz, GamePlatform::VoiceConfig::SampleRate));
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(m_Web.Url("/"));
        const sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_UserId(kSenderId);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
    }
    ~HallVoiceTest() override
    {
        // A failure shows the last lines.
        if (HasFailure())
        {
            const std::vector<GamePlatform::LogRecorder::Line> lines = m_Lines.Lines();
            for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
                std::printf("  [%s] %s\n", lines[i].tag.c_str(), lines[i].text.c_str());
        }
        GamePlatform::VoiceService::Install(nullptr);
        RoomClient::DisposeInstance();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        ServiceUrls::get_Instance() = ServiceUrls{};
        soundkit::CaptureDevices::Shared().Clear();
    }
    // One frame step of the hall: the clients' pumps, the main thread's queue and the bus.
    bool StepUntil(const std::function<bool()>& done, const sr::Ref<RoomClient>& other = nullptr)
    {
        return PumpUntil(m_Events, [&] {
            if (other)
                other->Pump();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            return done();
        });
    }
    GamePlatform::JsonValue WebLog()
    {
        std::string text;
        auto request = GamePlatform::HttpRequest::Get(m_Web.Url("/log"),
                                                       [&](GamePlatform::HttpRequest& answer) { text = answer.get_Text(); });
        request->StartThread();
        EXPECT_TRUE(request->RequestThread()->JoinFor(std::chrono::seconds(30)));
        return GamePlatform::JsonReader::Parse(sr::Utf8ToUtf16(text));
    }

    GamePlatform::LogRecorder m_Lines;
    EventLog m_Events;
    HttpTestPeer m_Web{KOLVI_PYTHON, KOLVI_VOICE_PEER};
};

TEST_F(HallVoiceTest, ARecordedToneReachesASecondClientThatDownloadsAndPlaysIt)
{
    ASSERT_GT(m_Web.Port(), 0);
    // The room passes the sender's notice on to the other client at the table.
    PeerProcess room("{\"listeners\":{\"room\":{\"connections\":[" +
                     Steps({Expect(100, 5, HexAny(66)), "{\"relay\":{\"main\":180,\"sub\":200}}"}) + "," +
                     Steps({Expect(100, 5, HexAny(66))}) + "]}}}");
    const sr::Ref<RoomClient> sender = RoomClient::get_Instance();
    sender->SetRoomAndConnect(VoiceRoom(room.Port("room")));
    ASSERT_TRUE(StepUntil([&] { return sender->IsConnected(); }));
    const sr::Ref<RoomClient> receiver = sr::New<RoomClient>();
    receiver->SetRoomAndConnect(VoiceRoom(room.Port("room")));
    ASSERT_TRUE(StepUntil([&] { return receiver->IsConnected(); }, receiver));

    // Two seconds from the default microphone, through the recorder's own defaults.
    using Recorder = GamePlatform::BehaviourSingleton<GamePlatform::VoiceRecorder>;
    const sr::Ref<GamePlatform::VoiceRecorder> recorder = Recorder::get_Instance();
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->HasMicrophone());
    ASSERT_TRUE(recorder->StartRecording(nullptr));
    RunFrames(40);
    ASSERT_TRUE(recorder->StopRecording()) << "uploaded";
    const std::string sent = sr::Utf16ToUtf8(GamePlatform::VoiceService::kUploadedTip);
    ASSERT_TRUE(StepUntil([&] { return TipPanel::Current().text == sent; }));
    const int32_t recorded = recorder->get_TrimmedClip()->get_samples();
    EXPECT_NEAR(recorded, 2 * GamePlatform::VoiceConfig::SampleRate, GamePlatform::VoiceConfig::SampleRate / 10);

    // The other device: its own voice service, connected by the hall like the first.
    GamePlatform::VoiceService otherDevice({}, GamePlatform::MainThreadDispatcher::Shared());
    GamePlatform::VoiceService::Install(&otherDevice);
    HallVoice::Install();
    using Player = GamePlatform::BehaviourSingleton<GamePlatform::VoicePlayer>;
    ASSERT_TRUE(StepUntil([&] { return Player::Exists() && Player::get_Instance()->get_PlayingNumber() == 77; }, receiver));
    ASSERT_TRUE(StepUntil([&] { return otherDevice.Cache().Find(77) != nullptr; }, receiver));

    const sr::Ref<GamePlatform::VoicePlayer> player = Player::get_Instance();
    KolviEngine::AudioSource* source = sr::Autorelease(player->get_gameObject()->GetComponent<KolviEngine::AudioSource>());
    ASSERT_TRUE(source->get_isPlaying());
    const sr::Ref<KolviEngine::AudioClip> clip = source->get_clip();
    EXPECT_EQ(clip->get_name()->ToUtf8(), "voice_77");
    ASSERT_EQ(clip->get_samples(), recorded);
    const sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(4410);
    ASSERT_TRUE(clip->GetData(samples.Get(), 0));
    for (size_t i : {size_t(100), size_t(2000), size_t(4000)})
        EXPECT_NEAR((*samples)[i], std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / 44100.0), 2.0 / 32767.0) << i;

    const GamePlatform::JsonValue log = WebLog();
    EXPECT_EQ(*log.Find(u"actions"),
              GamePlatform::JsonValue(GamePlatform::JsonArray{std::u16string(u"upload"), std::u16string(u"download")}));
    EXPECT_EQ(log.Find(u"uploads")->As<GamePlatform::JsonArray>()->front().StringAt(u"userId"), u"1234");
    const std::vector<PeerProcess::Header>& headers = room.Finish();
    EXPECT_TRUE(room.Mismatches().empty()) << room.Mismatches().front();
    const auto notices = std::ranges::count_if(headers, [](const PeerProcess::Header& header) {
        return header.fields[1] == 180 && header.fields[2] == 200;
    });
    EXPECT_EQ(notices, 1) << "one notice, from the sender";
    receiver->Dispose();
}

} // namespace
} // namespace GameHall::Testing
