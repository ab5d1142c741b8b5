#pragma once
// Test support of the login screen and the hall link's supervision: the hall's interface on a
// real canvas with the application root and the shared message box, a private event bus, and the
// scripted hall server on loopback. Each frame pumps the live clients, delivers the bus's events
// and runs the engine's frame; the waits are bounded in frames and in wall time.
#include <chrono>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"

namespace GameHall::UI::LinkTesting
{
using GamePlatform::PeerProcess;
using namespace GameHall::Testing;

inline const std::string kDevice = "device-0001";
inline const std::string kGuestAccount = "guest7001";
// hashlib.md5("guest-secret".encode("gbk")).hexdigest(), the digest the hall hands a guest.
inline const std::string kGuestDigest = "c23d1d519a540ef2d6b16a12a66634e5";
inline constexpr int32_t kUserId = 4242;
inline constexpr int64_t kGold = 123456789;

// The account request of a sign-in kind with its platform fields (empty for the guest).
inline std::string AccountRequestHex(int kind, const std::string& name = "", int gender = 0, const std::string& picture = "",
                                     const std::string& identifier = "")
{
    char kindByte[3];
    std::snprintf(kindByte, sizeof kindByte, "%02x", kind);
    char genderByte[3];
    std::snprintf(genderByte, sizeof genderByte, "%02x", gender);
    return "01" + std::string(kindByte) + HexText(kDevice, 64) + HexText("", 64) + HexText("", 50) + HexText("", 64) + HexI32(0) +
           HexText(name, 50) + genderByte + HexText(picture, 256) + HexText(identifier, 64) + HexI32(-1) + HexText("", 50);
}

// The hall's answer to an account request: the account and digest to log on with.
inline std::string AccountAnswer(const std::string& account, const std::string& digest)
{
    return Send({Message(99, 0, 1,
                         {U8(1), U8(0), Zeros(64), Text(64, account), Zeros(50), Text(64, digest), Zeros(4), Zeros(50), U8(0),
                          Zeros(256), Zeros(64), I32(-1), Zeros(50)})});
}

inline std::string LogonHexOf(const std::string& account, const std::string& digest)
{
    return HexI32(4) + HexText(account, 64) + HexText(HallWire::kClientText, 128) + HexText(digest, 52) +
           HexText(HallWire::kLogonTexts[0], 64) + HexText(HallWire::kLogonTexts[1], 24) + HexText(HallWire::kLogonTexts[2], 24) +
           HexText(HallWire::kLogonTexts[3], 64) + HexText(HallWire::kLogonTexts[3], 8) + HexI32(5471) + HexI32(-1);
}

// The logon 100/1 checked and answered: signed in (code 1) or refused with the code.
inline std::string LogonSteps(const std::string& account, const std::string& digest, int code = 1)
{
    const std::vector<std::string> reply{I32(kUserId), Zeros(28), I32(0), U8(0), Text(61, account), Zeros(128), Text(50, digest),
                                         Text(32, "Nick"), I64(kGold), I64(7), Zeros(1435 - 324)};
    return Expect(100, 1, LogonHexOf(account, digest)) + "," + Send({Message(100, 5, code, code == 1 ? reply : std::vector<std::string>{})});
}

// The game list 101/1 asked for and sent in two parts, the kinds' part the last.
inline std::string GameListSteps()
{
    return Expect(101, 1, "") + "," +
           Send({Message(101, 1, 0, {Zeros(8), I32(3), Text(61, "Cards"), I32(0)}),
                 Message(101, 2, 10, {Zeros(8), I32(3), I32(2001), Text(61, "Baccarat"), Zeros(61), I32(9), I32(0x00010002)})});
}

// The entry exchange that hands out the hall's address (a listener's, or a port of its own).
inline std::string EntryConnection(const std::string& hallPort = "[\"port\",\"hall\"]")
{
    return Steps({Send({Handshake(SignInScript::kEntryTag)}), Expect(102, 0, ""),
                  Send({Message(102, 0, 0,
                                {I32(0), Zeros(20), Text(20, "127.0.0.1"), hallPort, Text(128, "http://web.test/"), Text(128, "text-one"),
                                 Zeros(256), Text(128, "http://download.test/"), Zeros(128), Text(200, "text-three"), Zeros(24)})})});
}

inline std::string PeerScript(const std::string& entry, const std::vector<std::string>& hallConnections)
{
    std::string hall;
    for (const std::string& connection : hallConnections)
        hall += (hall.empty() ? "" : ",") + std::string("[") + connection + "]";
    return "{\"time_limit\":60,\"listeners\":{\"entry\":{\"connections\":[" + entry + "]},\"hall\":{\"connections\":[" + hall + "]}}}";
}

// Every message the hall server took from the client on its hall listener but the keep-alive,
// in order, as "main/sub"; the peer has ended after it.
inline std::vector<std::string> HallMessages(PeerProcess& peer)
{
    std::vector<std::string> sent;
    for (const PeerProcess::Header& header : peer.Finish())
        if (header.listener == "hall" && header.fields[1] != 1)
            sent.push_back(std::to_string(header.fields[1]) + "/" + std::to_string(header.fields[2]));
    return sent;
}

class HallLinkTest : public HallUiTest
{
protected:
    HallLinkTest()
    {
        // A hall client an earlier test made (a panel's claim, a profile query) holds that test's
        // entry address; this test's client reads its own.
        HallClient::DestroyInstance();
        EngineRequests::Install();
        // Again for each test: an engine made by an earlier test registers its own scene loads.
        sr::RegisterInternalCall("KolviEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal", &EngineRequests::LoadScene);
        sr::RegisterInternalCall("KolviEngine.Application::Quit", &EngineRequests::Quit);
        // The login panel starts the background prefetch as it wakes, which asks the engine for
        // the network; without an answer its waking fails and the panel stays disabled. A
        // carrier's network (1): the prefetch's worker does not start.
        sr::RegisterInternalCall("KolviEngine.Application::get_internetReachability", &CarrierNetwork);
        AppRoot::ResetForTests();
        GamePlatform::NativeGlueDouble::Clear();
        HallClient::SetDeviceIdSource([] { return sr::Utf8ToUtf16(kDevice); });
        bus = NewRectObject("EventDispatcher", canvas)->AddComponent<GameCore::EventDispatcher>();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        previousSink = GamePlatform::SetLogSink(
            [this](GamePlatform::LogLevel, std::string_view tag, std::string_view text) {
                // Network and worker threads log while the test runs.
                std::lock_guard lock(linesLock);
                lines.push_back(std::string(tag) + ": " + std::string(text));
                if (text.find(": connect to ") != std::string_view::npos)
                    connectTimes.push_back(gameTime);
            },
            GamePlatform::LogLevel::Info);
        BuildExitDialog(dialog);
        TransformOf(dialog)->set_localScale(KolviEngine::Vector3::get_zero());
        BuildMessageLayer(box);
        root = dialog->AddComponent<AppRoot>();
        RunFrames(1);
        EXPECT_TRUE(root->hallLinkHandler) << "the root listens for the hall link";
        ResetStores();
    }
    ~HallLinkTest() override
    {
        if (loginObject)
            KolviEngine::Object::DestroyImmediate(loginObject);
        if (HasFailure())
        {
            const std::vector<std::string> all = Lines();
            for (size_t i = all.size() > 80 ? all.size() - 80 : 0; i < all.size(); ++i)
                std::printf("  %s\n", all[i].c_str());
        }
        RoomClient::DisposeInstance();
        HallClient::DestroyInstance();
        ResetStores();
        ServerConfig::get_Instance() = ServerConfig{};
        GamePlatform::SetLogSink(previousSink);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        GamePlatform::NativeGlueDouble::Clear();
        AppRoot::ResetForTests();
    }
    static int32_t CarrierNetwork() { return 1; }
    static void ResetStores()
    {
        GameCore::UserList::get_Instance()->Clear();
        GameCore::RoomList::get_Instance()->Clear();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GameCore::CurrentUser::get_Instance()->set_LoggedIn(false);
        GameSession::get_Instance()->ClearConnection();
    }
    // One frame of the given length: the clients pumped, the bus's events delivered, the frame.
    void Step(float seconds = kFrameSeconds)
    {
        PumpHallClients();
        while (bus->QueuedCount() > 0)
            bus->Update();
        ScriptApiTesting::g_FrameSeconds = seconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = seconds;
        realTime += seconds;
        localTime += std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
        gameTime += seconds;
        frames.RunFrame(seconds);
    }
    // Frames until the condition holds: at most `maxFrames` and 30 s of wall time, with a short
    // pause between frames (none where the wall time itself is measured).
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 4000, float seconds = kFrameSeconds,
                   std::chrono::microseconds pause = std::chrono::microseconds(300))
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < end; ++i)
        {
            if (done())
                return true;
            Step(seconds);
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
        return done();
    }
    // The entry exchange, so the hall client holds the hall's address.
    sr::Ref<HallClient> HallWithAddress(PeerProcess& peer)
    {
        ServerConfig::get_Instance().Port = peer.Port("entry");
        const sr::Ref<HallClient> hall = HallClient::get_Instance();
        // The account service answers on the client it was registered with: an earlier test may
        // have released it or destroyed that client.
        AccountService::get_Instance().Register();
        hall->ConnectEntry();
        EXPECT_TRUE(StepUntil([&] { return hall->get_HasServer(); }));
        return hall;
    }
    std::string BoxText()
    {
        const sr::Ref<MessageBox> shared = MessageBox::get_instance();
        std::string text = shared && shared->message ? shared->message->get_text()->ToUtf8() : std::string();
        // The box ends its formatted text with a line break.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    bool BoxShown()
    {
        const sr::Ref<MessageBox> shared = MessageBox::get_instance();
        return shared && shared->IsShown();
    }
    // The login panel's children as its prefab has them, then the panel itself (woken, and
    // started by one frame).
    sr::Ref<LoginPanel> MakeLoginPanel()
    {
        loginObject = NewRectObject("LoginPanel", canvas);
        for (const char* path : {Names::kLoginCentre, Names::kLoginTop, Names::kLoginBottom, Names::kLoginViewEffect,
                                 Names::kRegisterViewEffect, Names::kLoginClickEffect})
            LoginNode(path);
        for (const char* path : {Names::kLoginAccountInput, Names::kLoginPasswordInput, Names::kRegisterAccountInput,
                                 Names::kRegisterPasswordInput, Names::kRegisterNicknameInput, Names::kRegisterReferralInput,
                                 Names::kRegisterRepeatInput, Names::kRegisterPhoneInput, Names::kRegisterCodeInput})
            LoginControl<KolviEngine::UI::InputField>(path);
        LoginControl<KolviEngine::UI::Toggle>(Names::kLoginRememberToggle);
        for (const char* path : {Names::kLoginServiceButton, Names::kLoginButton, Names::kLoginGuestButton, Names::kLoginToRegisterButton,
                                 Names::kLoginWeChatButton, Names::kLoginQQButton, Names::kLoginBackButton,
                                 Names::kRegisterGetCodeButton, Names::kRegisterButton})
            LoginControl<KolviEngine::UI::Button>(path);
        LoginControl<KolviEngine::UI::Text>(Names::kRegisterGetCodeLabel)->set_font(HallFont());
        TextPart(Names::kLoginVersionLabel, loginObject);
        // Out of sight, as the prefab writes them.
        TransformOf(LoginNode(Names::kLoginTop))->set_localPosition(KolviEngine::Vector3(0, 900, 0));
        TransformOf(LoginNode(Names::kLoginBottom))->set_localPosition(KolviEngine::Vector3(0, -900, 0));
        const sr::Ref<LoginPanel> made = loginObject->AddComponent<LoginPanel>();
        Step();
        return made;
    }
    void DestroyLoginPanel()
    {
        KolviEngine::Object::DestroyImmediate(loginObject);
        loginObject = nullptr;
        Step();
    }
    bool LobbyLoaded() const { return std::ranges::count(EngineRequests::scenes, std::string(SceneLoader::kLobbyScene)) > 0; }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(linesLock);
        return lines;
    }
    std::vector<float> ConnectTimes() const
    {
        std::lock_guard lock(linesLock);
        return connectTimes;
    }
    void ClearConnectTimes()
    {
        std::lock_guard lock(linesLock);
        connectTimes.clear();
    }
    void ClearLines()
    {
        std::lock_guard lock(linesLock);
        lines.clear();
    }
    size_t LinesWith(const std::string& part) const
    {
        size_t count = 0;
        for (const std::string& line : Lines())
            count += line.find(part) != std::string::npos;
        return count;
    }

    // The object at the path under the login panel, made with its parents when missing.
    KolviEngine::GameObject* LoginNode(const std::string& path)
    {
        KolviEngine::GameObject* parent = loginObject;
        size_t start = 0;
        for (;;)
        {
            const size_t slash = path.find('/', start);
            const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            const sr::Ref<KolviEngine::Transform> found = parent->get_transform()->FindChild(sr::String::FromUtf8(name.c_str()).Get());
            parent = found ? found->get_gameObject().Get() : NewRectObject(name.c_str(), parent);
            if (slash == std::string::npos)
                return parent;
            start = slash + 1;
        }
    }
    template<class T>
    sr::Ref<T> LoginControl(const char* path)
    {
        KolviEngine::GameObject* object = LoginNode(path);
        object->AddComponent<KolviEngine::CanvasRenderer>();
        return object->AddComponent<T>();
    }

    GamePlatform::PreferencesDouble preferences;
    KolviEngine::GameObject* loginObject = nullptr;
    // A component, so the engine's null test sees a live bus.
    sr::Ref<GameCore::EventDispatcher> bus;
    KolviEngine::GameObject* dialog = NewRectObject("ExitLayer", canvas);
    KolviEngine::GameObject* box = NewRectObject("MessageLayer", canvas);
    sr::Ref<AppRoot> root;
    mutable std::mutex linesLock;
    std::vector<std::string> lines;
    std::vector<float> connectTimes;
    float gameTime = 0;
    GamePlatform::LogSink previousSink;
};
} // namespace GameHall::UI::LinkTesting
