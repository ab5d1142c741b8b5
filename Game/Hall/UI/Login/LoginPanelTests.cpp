// The login panel on a real canvas against the scripted hall server: the fly-in, the guest and
// account sign-ins through to the game list and the lobby load, the remembered account and its
// password in the protected store, the refusals and the game list's watchdog, and the social
// sign-in's answers.
#include "Game/Hall/UI/Login/LoginPanel.h"

#include <map>

#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/UI/Login/HallLinkTestSupport.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;
using KolviEngine::UI::Toggle;

constexpr const char16_t* kPassword = u"密码1";
// hashlib.md5("密码1".encode("gbk")).hexdigest(): the scripted server's own digest of the text.
const std::string kPasswordDigest = "4377af4706557b8b10ba9f5ebdfbdcaf";
const std::string kAccount = "player01";

class LoginPanelTest : public HallLinkTest
{
protected:
    LoginPanelTest()
    {
        // The panel starts the background prefetch as it wakes, which asks the engine for the
        // network: off the local-area network unless a test says otherwise.
        reachability = 1;
        sr::RegisterInternalCall("KolviEngine.Application::get_internetReachability", &Reachability);
        GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
        settings.SetString(LoginPanel::kAccountKey, u"");
        settings.SetBool(LoginPanel::kRememberKey, false);
        settings.SetString(LoginPanel::kLegacyPasswordKey, u"");
    }
    static void Type(InputField* field, const std::u16string& text)
    {
        field->set_text(sr::String::New(text).Get());
        field->get_onEndEdit()->Invoke(sr::String::New(text));
    }
    static float LocalY(KolviEngine::Transform* transform) { return transform->get_localPosition().y; }
    // The login screen starts the background prefetch of the preload games' bundles as it wakes;
    // its worker runs only on a local-area network (2), not over a carrier's network (1).
    void ExpectPrefetchStartedOn(int32_t network, bool running)
    {
        reachability = network;
        const std::shared_ptr<GameCore::BundlePrefetcher> prefetcher = GameCore::BundlePrefetcher::Create();
        GameCore::BundlePrefetcher::Install(prefetcher);
        MakeLoginPanel();
        EXPECT_EQ(prefetcher->IsThreadRunning(), running);
        GameCore::BundlePrefetcher::Install(nullptr);
    }
    static inline int32_t reachability = 1;
    static int32_t Reachability() { return reachability; }
};

TEST_F(LoginPanelTest, WakingStartsTheBackgroundPrefetchOnALocalAreaNetwork)
{
    ExpectPrefetchStartedOn(2, true);
}

TEST_F(LoginPanelTest, OverACarriersNetworkTheBackgroundPrefetchDoesNotStart)
{
    ExpectPrefetchStartedOn(1, false);
}

TEST_F(LoginPanelTest, FliesInThenAGuestTapSignsInThroughTheGameListAndLoadsTheLobby)
{
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," + Expect(99, 0, AccountRequestHex(0)) +
                                                        "," + AccountAnswer(kGuestAccount, kGuestDigest) + "," +
                                                        LogonSteps(kGuestAccount, kGuestDigest) + "," + GameListSteps()}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    EXPECT_EQ(AppRoot::GetState(), AppState::Login);
    KolviEngine::Transform* top = panel->top.Get();
    KolviEngine::Transform* bottom = panel->bottom.Get();
    // Out to 700 and -600 in 0.5 s, the centre shrinks 0.5 s, a pause of 0.1 s, then in to 278
    // and -300 in 0.5 s and the centre grows 0.5 s.
    for (int i = 0; i < 15; ++i)
        Step();
    EXPECT_FLOAT_EQ(LocalY(top), LoginPanel::kTopHiddenY);
    EXPECT_FLOAT_EQ(LocalY(bottom), LoginPanel::kBottomHiddenY);
    for (int i = 0; i < 25; ++i)
        Step();
    EXPECT_FLOAT_EQ(LocalY(top), LoginPanel::kTopLoginY);
    EXPECT_FLOAT_EQ(LocalY(bottom), LoginPanel::kBottomShownY);
    EXPECT_TRUE(panel->loginView->get_activeSelf());
    EXPECT_FALSE(panel->registerView->get_activeSelf());
    EXPECT_LT(panel->centre->get_localScale().x, 1);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_FLOAT_EQ(panel->centre->get_localScale().x, 1);
    EXPECT_EQ(panel->centre->get_anchorMax(), KolviEngine::Vector2(1, 1)) << "stretched over its parent at the end";

    // The link is down: the tap waits for it through one keeper, and two taps send one request.
    Click(panel->guestButton.Get());
    Click(panel->guestButton.Get());
    EXPECT_EQ(panel->GetLoginMethod(), LoginMethod::Guest);
    ASSERT_TRUE(StepUntil([&] { return !panel->guestButton->IsInteractable(); }));
    const float lockedAt = gameTime;
    // The lock is timed from the tap, whenever the lobby's load ends (later than the lock on a
    // loaded machine).
    ASSERT_TRUE(StepUntil([&] { return panel->guestButton->IsInteractable(); }));
    EXPECT_NEAR(gameTime - lockedAt, LoginPanel::kButtonLockSeconds, 2 * kFrameSeconds);
    ASSERT_TRUE(StepUntil([&] { return LobbyLoaded(); }));
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_TRUE(panel->IsGameListReceived());
    EXPECT_TRUE(GameCore::CurrentUser::get_Instance()->get_LoggedIn());
    EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_Balance(), kGold);
    // The exit tween ran: the top is up again and the centre gone.
    EXPECT_FLOAT_EQ(LocalY(top), LoginPanel::kTopHiddenY);
    EXPECT_FLOAT_EQ(panel->centre->get_localScale().x, 0);
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"99/0", "100/1", "101/1"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // A late second list completion does not play the exit again.
    const size_t loads = EngineRequests::scenes.size();
    bus->Post(sr::New<GameCore::GameListReadyEvent>());
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(EngineRequests::scenes.size(), loads);
}

struct RememberCase
{
    const char* what;
    bool remember;
};

class RememberTest : public LoginPanelTest, public ::testing::WithParamInterface<RememberCase>
{
};

TEST_P(RememberTest, AnAccountLoginSendsTheDigestAndTheNextStartFillsWhatWasRemembered)
{
    const bool remember = GetParam().remember;
    // An account saved earlier stays when remember is off.
    GamePlatform::SettingsStore::GetInstance().SetString(LoginPanel::kAccountKey, u"earlier");
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," +
                                                        LogonSteps(kAccount, kPasswordDigest) + "," + GameListSteps()}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    sr::Ref<LoginPanel> panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    EXPECT_EQ(panel->AccountText(), u"earlier");
    Type(panel->accountInput.Get(), sr::Utf8ToUtf16(kAccount));
    Type(panel->passwordInput.Get(), kPassword);
    panel->rememberToggle->set_isOn(remember);
    Click(panel->loginButton.Get());
    const float clickedAt = gameTime;
    EXPECT_TRUE(panel->IsAccountLoginPending());
    EXPECT_FALSE(panel->loginButton->IsInteractable());
    Click(panel->loginButton.Get());
    // The lock is timed from the tap, whenever the lobby's load ends (later than the lock on a
    // loaded machine).
    ASSERT_TRUE(StepUntil([&] { return panel->loginButton->IsInteractable(); }));
    EXPECT_NEAR(gameTime - clickedAt, LoginPanel::kButtonLockSeconds, 2 * kFrameSeconds);
    ASSERT_TRUE(StepUntil([&] { return LobbyLoaded(); }));
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"100/1", "101/1"})) << "one logon for two taps";
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_Credential()->ToUtf8(), kPasswordDigest);

    GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
    EXPECT_EQ(settings.GetBool(LoginPanel::kRememberKey), remember);
    EXPECT_EQ(settings.GetStringOrEmpty(LoginPanel::kLegacyPasswordKey), u"") << "never in the settings";
    EXPECT_EQ(GamePlatform::NativeGlueDouble::FindSecret(LoginPanel::kPasswordSecret).has_value(), remember);
    for (const std::string& line : Lines())
    {
        EXPECT_EQ(line.find("密码1"), std::string::npos) << line;
        EXPECT_EQ(line.find(kPasswordDigest), std::string::npos) << line;
    }

    // The next start.
    DestroyLoginPanel();
    panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    EXPECT_EQ(panel->accountInput->get_text()->ToUtf8(), remember ? kAccount : "earlier");
    EXPECT_EQ(panel->passwordInput->get_text()->ToUtf8(), remember ? "密码1" : "");
    EXPECT_EQ(panel->rememberToggle->get_isOn(), remember);
}

INSTANTIATE_TEST_SUITE_P(Remember, RememberTest,
                         ::testing::Values(RememberCase{"on", true}, RememberCase{"off", false}),
                         [](const ::testing::TestParamInfo<RememberCase>& info) { return std::string(info.param.what); });

TEST_F(LoginPanelTest, ALegacyPasswordMovesIntoTheProtectedStore)
{
    GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
    settings.SetString(LoginPanel::kAccountKey, u"player01");
    settings.SetBool(LoginPanel::kRememberKey, true);
    settings.SetString(LoginPanel::kLegacyPasswordKey, u"old-password");
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    EXPECT_EQ(panel->passwordInput->get_text()->ToUtf8(), "old-password");
    EXPECT_EQ(settings.GetStringOrEmpty(LoginPanel::kLegacyPasswordKey), u"");
    EXPECT_EQ(GamePlatform::NativeGlueDouble::FindSecret(LoginPanel::kPasswordSecret), "old-password");
}

TEST_F(LoginPanelTest, ARefusedLogonShowsTheHallsTextAndTouchesNoSetting)
{
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," + LogonSteps(kAccount, kPasswordDigest, 3)}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    Type(panel->accountInput.Get(), sr::Utf8ToUtf16(kAccount));
    Type(panel->passwordInput.Get(), kPassword);
    panel->rememberToggle->set_isOn(true);
    Click(panel->loginButton.Get());
    ASSERT_TRUE(StepUntil([&] { return BoxShown(); }));
    EXPECT_EQ(BoxText(), sr::Utf16ToUtf8(HallClient::LogonResultText(3)));
    EXPECT_FALSE(panel->IsAccountLoginPending());
    EXPECT_FALSE(GamePlatform::SettingsStore::GetInstance().GetBool(LoginPanel::kRememberKey));
    EXPECT_FALSE(GamePlatform::NativeGlueDouble::FindSecret(LoginPanel::kPasswordSecret).has_value());
    EXPECT_FALSE(LobbyLoaded());
}

int32_t WindowsPlayer()
{
    return SceneLoader::kDesktopWindowsPlatform;
}
// The platform this build reports.
int32_t IPhonePlayer()
{
    return 8;
}

TEST_F(LoginPanelTest, TheWindowsPlayerHidesBothSocialButtons)
{
    sr::RegisterInternalCall("KolviEngine.Application::get_platform", &WindowsPlayer);
    const sr::Ref<LoginPanel> windows = MakeLoginPanel();
    sr::RegisterInternalCall("KolviEngine.Application::get_platform", &IPhonePlayer);
    EXPECT_FALSE(windows->weChatButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(windows->qqButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(windows->guestButton->get_gameObject()->get_activeSelf());
    DestroyLoginPanel();
    const sr::Ref<LoginPanel> phone = MakeLoginPanel();
    EXPECT_TRUE(phone->weChatButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(phone->qqButton->get_gameObject()->get_activeSelf());
}

TEST_F(LoginPanelTest, AnEmptyAccountOrPasswordAsksForBothAndSendsNothing)
{
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    Type(panel->accountInput.Get(), u"player01");
    Click(panel->loginButton.Get());
    EXPECT_TRUE(BoxShown());
    EXPECT_FALSE(panel->IsAccountLoginPending());
    EXPECT_TRUE(panel->loginButton->IsInteractable());
    EXPECT_EQ(panel->pendingConnector, nullptr);
}

TEST_F(LoginPanelTest, AGameListThatDoesNotCompleteInFiveSecondsEndsInABoxWhoseOkQuits)
{
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," + LogonSteps(kAccount, kPasswordDigest) +
                                                        "," + Expect(101, 1, "")}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    Type(panel->accountInput.Get(), sr::Utf8ToUtf16(kAccount));
    Type(panel->passwordInput.Get(), kPassword);
    Click(panel->loginButton.Get());
    ASSERT_TRUE(StepUntil([&] { return GameCore::CurrentUser::get_Instance()->get_LoggedIn(); }));
    const float signedInAt = gameTime;
    ASSERT_TRUE(StepUntil([&] { return BoxShown(); }, 200));
    EXPECT_NEAR(gameTime - signedInAt, LoginPanel::kGameListSeconds, 3 * kFrameSeconds);
    EXPECT_FALSE(LobbyLoaded());
    EXPECT_FALSE(MessageBox::get_instance()->cancelButton->get_gameObject()->get_activeSelf());
    // A completion after the watchdog still leads into the lobby while the box is up.
    bus->Post(sr::New<GameCore::GameListReadyEvent>());
    ASSERT_TRUE(StepUntil([&] { return LobbyLoaded(); }, 100));
    EXPECT_TRUE(BoxShown());
    Click(MessageBox::get_instance()->okButton.Get());
    EXPECT_EQ(EngineRequests::quits, 1);
    EXPECT_TRUE(AppRoot::IsClosed());
}

struct SilentHallCase
{
    const char* what;
    bool guest;
};

class SilentHallTest : public LoginPanelTest, public ::testing::WithParamInterface<SilentHallCase>
{
};

// The hall takes the sign-in's request (the guest's account request, the account's logon) and
// never answers: after 5 s the wait gives up with the time-out box rather than leaving the user
// before a silent screen, and a sign-in may be tried again.
TEST_P(SilentHallTest, ASignInTheHallLeavesUnansweredForFiveSecondsEndsInTheTimeOutBox)
{
    const bool guest = GetParam().guest;
    const std::string request = guest ? Expect(99, 0, AccountRequestHex(0)) : Expect(100, 1, LogonHexOf(kAccount, kPasswordDigest));
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," + request}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    if (!guest)
    {
        Type(panel->accountInput.Get(), sr::Utf8ToUtf16(kAccount));
        Type(panel->passwordInput.Get(), kPassword);
    }
    Click(guest ? panel->guestButton.Get() : panel->loginButton.Get());
    const float sentAt = gameTime;
    ASSERT_TRUE(StepUntil([&] { return BoxShown(); }, 200));
    EXPECT_NEAR(gameTime - sentAt, LoginPanel::kLoginAnswerSeconds, 3 * kFrameSeconds);
    EXPECT_EQ(BoxText(), sr::Utf16ToUtf8(LoginPanel::kLoginTimeoutText));
    EXPECT_FALSE(panel->IsAccountLoginPending()) << "the login may be tapped again";
    EXPECT_FALSE(LobbyLoaded());
    EXPECT_FALSE(GameCore::CurrentUser::get_Instance()->get_LoggedIn());
    // The box's OK only closes it.
    Click(MessageBox::get_instance()->okButton.Get());
    StepUntil([] { return false; }, 30);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(EngineRequests::quits, 0);
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{guest ? "99/0" : "100/1"}));
}

INSTANTIATE_TEST_SUITE_P(SilentHall, SilentHallTest,
                         ::testing::Values(SilentHallCase{"guest", true}, SilentHallCase{"account", false}),
                         [](const ::testing::TestParamInfo<SilentHallCase>& info) { return std::string(info.param.what); });

TEST_F(LoginPanelTest, ASocialAnswerOfCode200SignsInWithTheProfile)
{
    const std::string picture = "http://pic.test/a.png";
    PeerProcess peer(PeerScript(EntryConnection(), {Send({Handshake(SignInScript::kHallTag)}) + "," +
                                                        Expect(99, 0, AccountRequestHex(2, "Alice", 1, picture, "openid-7"))}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    Click(panel->weChatButton.Get());
    EXPECT_EQ(panel->GetLoginMethod(), LoginMethod::WeChat);
    const auto calls = GamePlatform::NativeGlueDouble::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "_socialLogin");
    EXPECT_EQ(calls.back().numbers, (std::vector<int64_t>{LoginPanel::kWeChatPlatform}));
    // The double answers as the native side does: the profile as JSON, the gender as the kit's.
    const std::string answer = "{\"openid\":\"openid-7\",\"screen_name\":\"Alice\",\"gender\":\"m\",\"profile_image_url\":\"" + picture +
                               "\",\"access_token\":\"t\"}";
    GamePlatform::NativeGlueDouble::LastLoginCallback()(LoginPanel::kWeChatPlatform, 200, answer.c_str(), nullptr);
    StepUntil([] { return false; }, 20);
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"99/0"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

// The social answers the panel refuses: a tip, and no request is sent (the hall is not even
// connected, so any request would be logged as lost).
TEST_F(LoginPanelTest, SocialAnswersThatCannotBeSentShowATipOnly)
{
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    using Profile = GamePlatform::SocialShare::Profile;
    const Profile whole{{u"openid", u"id-1"}, {u"screen_name", u"Bob"}, {u"gender", u"\u7537"}, {u"profile_image_url", u"http://p"}};
    const auto without = [&](const char16_t* key) {
        Profile less = whole;
        less.erase(key);
        return less;
    };
    const auto with = [&](const char16_t* key, std::u16string value) {
        Profile changed = whole;
        changed[key] = std::move(value);
        return changed;
    };
    const struct
    {
        const char* what;
        int32_t code;
        Profile values;
        const char16_t* tip;
    } cases[] = {
        {"another code", 500, whole, u"授权失败"},
        {"no identifier", 200, without(u"openid"), u"授权信息有误，请重试"},
        {"no name", 200, without(u"screen_name"), u"授权信息有误，请重试"},
        {"no picture", 200, without(u"profile_image_url"), u"授权信息有误，请重试"},
        {"a gender that is no number", 200, with(u"gender", u"x"), u"授权信息有误，请重试"},
        {"a name too long", 200, with(u"screen_name", std::u16string(26, u'名')), u"授权信息有误，请重试"},
        {"an identifier too long", 200, with(u"openid", std::u16string(65, u'a')), u"授权信息有误，请重试"},
        {"a picture address too long", 200, with(u"profile_image_url", std::u16string(257, u'p')), u"授权信息有误，请重试"},
    };
    for (const auto& answer : cases)
    {
        SCOPED_TRACE(answer.what);
        ClearLines();
        panel->OnSocialLoginResult(LoginPanel::kWeChatPlatform, answer.code, answer.values);
        EXPECT_EQ(GameHall::TipPanel::Current().text, sr::Utf16ToUtf8(answer.tip));
        EXPECT_EQ(LinesWith("account request"), 0u);
        EXPECT_EQ(LinesWith("device identifier"), 0u);
    }
    // The uid stands in for a missing openid.
    ClearLines();
    Profile byUid = without(u"openid");
    byUid[u"uid"] = u"uid-1";
    panel->OnSocialLoginResult(LoginPanel::kQQPlatform, 200, byUid);
    EXPECT_EQ(LinesWith("device identifier"), 1u) << "the request is built";
}

TEST_F(LoginPanelTest, AHallDropOnTheLoginScreenTipsAndReturnsToTheLoginView)
{
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    panel->ShowRegisterView();
    StepUntil([] { return false; }, 45);
    EXPECT_FALSE(panel->IsLoginViewShown());
    panel->nicknameInput->set_text(sr::String::New(u"nick").Get());
    const sr::Ref<GameCore::ConnectionClosedEvent> lost = sr::New<GameCore::ConnectionClosedEvent>();
    lost->Kind = ClientKind::Hall;
    bus->Post(lost);
    Step();
    EXPECT_EQ(GameHall::TipPanel::Current().text, "与服务器的连接已断开");
    StepUntil([] { return false; }, 60 + 45);
    EXPECT_TRUE(panel->IsLoginViewShown());
    EXPECT_EQ(panel->nicknameInput->get_text()->ToUtf8(), "");
}

// The phone registration.
const std::string kPhone = "13912345678";
const std::string kNewAccount = "newbie01";
const std::string kNickname = "Newbie";

std::string RegisterHex(const std::string& account, const std::string& digest, const std::string& nickname, const std::string& phone)
{
    return "0101" + HexText(kDevice, 64) + HexText(account, 64) + HexText(phone, 50) + HexText(digest, 64) + HexI32(0) +
           HexText("", 50) + "00" + HexText("", 256) + HexText("", 64) + HexI32(-1) + HexText(nickname, 50);
}

class RegistrationTest : public LoginPanelTest
{
protected:
    // The register view filled but for the code.
    void Fill(const sr::Ref<LoginPanel>& panel, const std::u16string& password)
    {
        Type(panel->registerAccountInput.Get(), sr::Utf8ToUtf16(kNewAccount));
        Type(panel->registerPasswordInput.Get(), password);
        Type(panel->repeatInput.Get(), password);
        Type(panel->nicknameInput.Get(), sr::Utf8ToUtf16(kNickname));
        Type(panel->phoneInput.Get(), sr::Utf8ToUtf16(kPhone));
    }
    static const std::string& LastTip() { return TipPanel::Current().text; }
    static std::string Utf8(const char16_t* text) { return sr::Utf16ToUtf8(text); }
    static std::string Label(const sr::Ref<LoginPanel>& panel) { return panel->getCodeLabel->get_text()->ToUtf8(); }
};

TEST_F(RegistrationTest, ACodeFromTheHallRegistersTheNewAccountAndLogsItIn)
{
    const std::string codeDigest = GamePlatform::Md5HexGbk(u"123456");
    const std::string digest = GamePlatform::Md5HexGbk(u"secret7");
    PeerProcess peer(PeerScript(
        EntryConnection(),
        {Send({Handshake(SignInScript::kHallTag)}) + "," +
         Expect(117, 1, HexText(kNewAccount, 61) + HexText(kPhone, 50) + HexText("", 36) + HexI32(4)) + "," +
         Send({Message(117, 1, 0, {GameHall::Testing::Text(61, kNewAccount), GameHall::Testing::Text(50, kPhone), GameHall::Testing::Text(36, codeDigest), I32(4)})}) + "," +
         Expect(99, 0, RegisterHex(kNewAccount, digest, kNickname, kPhone)) + "," + AccountAnswer(kNewAccount, digest) + "," +
         LogonSteps(kNewAccount, digest) + "," + GameListSteps()}));
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    hall->Connect();
    ASSERT_TRUE(StepUntil([&] { return hall->IsReady(); }));
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    EXPECT_EQ(Label(panel), Utf8(LoginPanel::kGetCodeText));
    Click(panel->toRegisterButton.Get());
    StepUntil([] { return false; }, 45);
    Fill(panel, u"secret7");
    Type(panel->codeInput.Get(), u"123456");

    // Before any code every code is wrong.
    Click(panel->registerButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kCodeWrongText));

    Click(panel->getCodeButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kCodeSendingText));
    Step();
    EXPECT_EQ(Label(panel), "60秒");
    EXPECT_FALSE(panel->getCodeButton->IsInteractable());
    ASSERT_TRUE(StepUntil([&] { return LastTip() == Utf8(LoginPanel::kCodeSentText); }));
    ASSERT_TRUE(StepUntil([&] { return Label(panel) == "59秒"; }));
    // The count goes on across the views' switches.
    Click(panel->backButton.Get());
    StepUntil([] { return false; }, 30);
    Click(panel->toRegisterButton.Get());
    StepUntil([] { return false; }, 30);
    EXPECT_FALSE(panel->getCodeButton->IsInteractable());
    // Both inputs were emptied by the switch: the view's texts are typed again.
    Fill(panel, u"secret7");
    ASSERT_TRUE(StepUntil([&] { return Label(panel) == "1秒"; }, 4000));
    EXPECT_FALSE(panel->getCodeButton->IsInteractable());
    ASSERT_TRUE(StepUntil([&] { return Label(panel) == Utf8(LoginPanel::kGetCodeText); }, 40));
    EXPECT_TRUE(panel->getCodeButton->IsInteractable());

    Type(panel->codeInput.Get(), u"123456");
    Click(panel->registerButton.Get());
    Click(panel->registerButton.Get());
    ASSERT_TRUE(StepUntil([&] { return LobbyLoaded(); }));
    EXPECT_EQ(HallMessages(peer), (std::vector<std::string>{"117/1", "99/0", "100/1", "101/1"})) << "one request for two taps";
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_Credential()->ToUtf8(), digest);
}

TEST_F(RegistrationTest, TheChecksStopTheRegistrationWithTheirTips)
{
    const sr::Ref<LoginPanel> panel = MakeLoginPanel();
    StepUntil([] { return false; }, 45);
    Click(panel->toRegisterButton.Get());
    StepUntil([] { return false; }, 45);

    // 25 two-byte characters are 50 bytes: kept; one more is emptied.
    const std::u16string fifty(25, u'新');
    Type(panel->nicknameInput.Get(), fifty);
    EXPECT_EQ(panel->nicknameInput->get_text()->View(), fifty);
    Type(panel->nicknameInput.Get(), fifty + u"a");
    EXPECT_EQ(panel->nicknameInput->get_text()->Length(), 0);
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kNicknameTooLongText));

    Fill(panel, u"abcde");
    Click(panel->registerButton.Get());
    EXPECT_EQ(LastTip(), sr::Utf16ToUtf8(sr::Format(LoginPanel::kPasswordTooShortFormat, 6)->View()));
    EXPECT_NE(LastTip().find('6'), std::string::npos);

    Fill(panel, u"abcdef");
    Type(panel->repeatInput.Get(), u"abcdeg");
    Click(panel->registerButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kPasswordsDifferText));

    Fill(panel, u"abcdef");
    Type(panel->phoneInput.Get(), u"12345");
    Click(panel->registerButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kPhoneInvalidText));
    Click(panel->getCodeButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kPhoneInvalidText));
    EXPECT_TRUE(panel->getCodeButton->IsInteractable()) << "no request, no countdown";

    Fill(panel, u"abcdef");
    Click(panel->registerButton.Get());
    EXPECT_EQ(LastTip(), Utf8(LoginPanel::kCodeMissingText));
}
} // namespace
} // namespace GameHall::UI::LinkTesting
