#pragma once
// The start scene's login screen: guest, account and social sign-in, the remembered account, the
// wait for the hall's game list and the fly-out into the lobby scene. The panel's top, bottom and
// centre fly in when it starts and out once the game list is complete. A login chosen while the
// hall link is down waits for it through one hall connection keeper per panel, so repeated taps
// never send a second login. A remembered password lives in the device's protected store, never
// in the settings. Main thread only.
#include <cstdint>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/VideoTexturePlayer.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
// How the player chose to sign in.
enum class LoginMethod : int32_t
{
    None = 0,
    Guest = 1,
    Account = 2,
    QQ = 3,
    WeChat = 4,
};

class LoginPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(LoginPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kMoveSeconds = 0.5f;
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kPauseSeconds = 0.1f;
    static constexpr float kTopHiddenY = 700;
    static constexpr float kTopLoginY = 278;
    static constexpr float kTopRegisterY = 380;
    static constexpr float kBottomHiddenY = -600;
    static constexpr float kBottomShownY = -300;
    static constexpr float kButtonLockSeconds = 3;
    static constexpr float kTipSeconds = 3;
    static constexpr float kGameListSeconds = 5;
    // How long a sign-in waits for the hall's answer before it gives up with the time-out box.
    static constexpr float kLoginAnswerSeconds = 5;
    static constexpr const char16_t* kLoginTimeoutText = u"登录超时，请稍后再试";
    // The social platforms' indexes of the native bridge.
    static constexpr int32_t kWeChatPlatform = 1;
    static constexpr int32_t kQQPlatform = 3;
    static constexpr int32_t kSocialAnswerOk = 200;
    // The player settings and the protected store's key.
    static constexpr const char16_t* kAccountKey = u"Login.Account";
    static constexpr const char16_t* kRememberKey = u"Login.Remember";
    // Where builds before the protected store kept the password; read once, then moved.
    static constexpr const char16_t* kLegacyPasswordKey = u"Login.Password";
    static constexpr const char* kPasswordSecret = "LoginPassword";
    // The social answer's keys.
    static constexpr const char16_t* kOpenIdKey = u"openid";
    static constexpr const char16_t* kUidKey = u"uid";
    static constexpr const char16_t* kNameKey = u"screen_name";
    static constexpr const char16_t* kGenderKey = u"gender";
    static constexpr const char16_t* kPictureKey = u"profile_image_url";
    static constexpr const char* kConnectorName = "HallConnector";
    static constexpr const char* kEnableGuestMethod = "EnableGuestButton";
    static constexpr const char* kEnableLoginMethod = "EnableLoginButton";
    static constexpr const char* kClearRegisterMethod = "ClearRegisterInputs";
    // The registration's limits and texts.
    static constexpr int32_t kMinimumPasswordLength = 6;
    static constexpr size_t kNicknameBytes = 50;
    static constexpr const char16_t* kGetCodeText = u"获取验证码";
    static constexpr const char16_t* kPhoneMissingText = u"请输入手机号码";
    static constexpr const char16_t* kPhoneInvalidText = u"手机号码格式不正确";
    static constexpr const char16_t* kCodeSendingText = u"正在发送验证码…";
    static constexpr const char16_t* kCodeSentText = u"验证码已发送";
    static constexpr const char16_t* kNicknameTooLongText = u"昵称过长";
    static constexpr const char16_t* kAccountMissingText = u"请输入帐号";
    static constexpr const char16_t* kPasswordMissingText = u"请输入密码";
    // {0}: the minimum length.
    static constexpr const char16_t* kPasswordTooShortFormat = u"密码不能少于{0}位";
    static constexpr const char16_t* kPasswordsDifferText = u"两次输入的密码不一致";
    static constexpr const char16_t* kCodeMissingText = u"请输入验证码";
    static constexpr const char16_t* kCodeWrongText = u"验证码错误";
    static constexpr const char16_t* kRegisteringText = u"正在注册…";

    LoginPanel();

    void Awake();
    void Start();
    void OnDisable();
    void OnDestroy();

    void OnClickLogin();
    void OnClickGuest();
    void OnClickWeChat();
    void OnClickQQ();
    void OnClickToRegister();
    void OnClickBack();
    void OnClickService();
    void OnClickQuit();
    void PlayBackgroundVideo();
    void OnRememberChanged(bool value);
    void SetAccountText(sr::Ref<sr::String> text);
    void SetPasswordText(sr::Ref<sr::String> text);
    void EnableGuestButton();
    void EnableLoginButton();
    void ClearRegisterInputs();
    // The registration.
    void SetRepeatText(sr::Ref<sr::String> text);
    void OnNicknameEdited(sr::Ref<sr::String> text);
    void OnClickGetCode();
    void OnClickRegister();
    // The hall's answer to the code request: the code's digest.
    void OnCodeDigest(const std::u16string& text);
    bool CheckPhone(const std::u16string& text);

    // The game events.
    void OnConnectionState(sr::Ref<GameCore::GameEvent> event);
    void OnLoginResult(sr::Ref<GameCore::GameEvent> event);
    void OnRegisterResult(sr::Ref<GameCore::GameEvent> event);
    void OnGameListReady(sr::Ref<GameCore::GameEvent> event);
    // The native bridge's answer to a social authorisation.
    void OnSocialLoginResult(int32_t platform, int32_t code, const GamePlatform::SocialShare::Profile& values);

    void ShowLoginView();
    void ShowRegisterView();
    void ShowLoginInputs();
    void ShowRegisterInputs();
    void EnterLobby();

    bool IsLoginViewShown() const { return loginViewShown; }
    bool IsAccountLoginPending() const { return accountLoginPending; }
    bool IsGameListReceived() const { return gameListReceived; }
    LoginMethod GetLoginMethod() const { return loginMethod; }
    const std::u16string& AccountText() const { return account; }

    // Assigned in the scene; only `PlayBackgroundVideo` uses it.
    sr::Ref<GamePlatform::VideoTexturePlayer> backgroundVideo;
    sr::Ref<KolviEngine::Transform> root;
    sr::Ref<KolviEngine::RectTransform> centre;
    sr::Ref<KolviEngine::RectTransform> top;
    sr::Ref<KolviEngine::RectTransform> bottom;
    sr::Ref<KolviEngine::GameObject> loginView;
    sr::Ref<KolviEngine::GameObject> registerView;
    sr::Ref<KolviEngine::GameObject> loginEffect;
    sr::Ref<KolviEngine::GameObject> registerEffect;
    sr::Ref<KolviEngine::GameObject> buttonBar;
    sr::Ref<KolviEngine::GameObject> registerBar;
    sr::Ref<KolviEngine::UI::InputField> accountInput;
    sr::Ref<KolviEngine::UI::InputField> passwordInput;
    sr::Ref<KolviEngine::UI::InputField> registerAccountInput;
    sr::Ref<KolviEngine::UI::InputField> registerPasswordInput;
    sr::Ref<KolviEngine::UI::InputField> nicknameInput;
    sr::Ref<KolviEngine::UI::InputField> referralInput;
    sr::Ref<KolviEngine::UI::InputField> repeatInput;
    sr::Ref<KolviEngine::UI::InputField> phoneInput;
    sr::Ref<KolviEngine::UI::InputField> codeInput;
    sr::Ref<KolviEngine::UI::Button> getCodeButton;
    sr::Ref<KolviEngine::UI::Text> getCodeLabel;
    sr::Ref<KolviEngine::UI::Button> registerButton;
    sr::Ref<KolviEngine::UI::Toggle> rememberToggle;
    sr::Ref<KolviEngine::UI::Button> loginButton;
    sr::Ref<KolviEngine::UI::Button> guestButton;
    sr::Ref<KolviEngine::UI::Button> toRegisterButton;
    sr::Ref<KolviEngine::UI::Button> weChatButton;
    sr::Ref<KolviEngine::UI::Button> qqButton;
    sr::Ref<KolviEngine::UI::Button> backButton;
    sr::Ref<KolviEngine::UI::Button> serviceButton;
    sr::Ref<KolviEngine::Transform> clickEffect;
    sr::Ref<KolviEngine::UI::Text> versionLabel;
    // The one hall connection keeper a login chosen while the link is down waits on.
    sr::Ref<KolviEngine::GameObject> pendingConnector;

private:
    void BindWidgets();
    void AddListeners();
    void RemoveListeners();
    void LoadSavedAccount();
    void SaveLogin();
    void PlaySwitchTween(bool toLoginView);
    void PlayExitTween();
    void PlayClickEffect(KolviEngine::Component* widget);
    void DoGuestLogin();
    void DoAccountLogin();
    void RequestCode();
    void DoRegister();
    void Authorize(int32_t platform);
    // Runs the login at once when the hall link is up, else once it is (one keeper a panel).
    void RunWhenConnected(GamePlatform::ThreadAction login);
    void OnLoginSucceeded();
    void StopWaitingGameList();
    sr::Enumerator WaitGameListRoutine();
    // A sign-in's request went out: its answer is awaited anew (an earlier wait ends unheard).
    void WaitForLoginAnswer();
    sr::Enumerator WaitLoginAnswerRoutine(int32_t attempt);
    void LockButton(KolviEngine::UI::Button* button, const char* enableMethod);

    bool initialised = false;
    bool loginViewShown = true;
    bool remember = false;
    bool accountLoginPending = false;
    bool registering = false;
    bool gameListReceived = true;
    bool listeningForGameList = false;
    bool loginAnswerPending = false;
    int32_t loginAnswerAttempt = 0;
    bool connectorArmed = false;
    LoginMethod loginMethod = LoginMethod::None;
    std::u16string account;
    std::u16string password;
    std::u16string repeatText;
    // The digest the hall sent for the last code request; empty until one came.
    std::u16string codeDigest;
    // The account and digest of the logon sent last; the relogin sends them again.
    std::u16string logonAccount;
    std::u16string digest;
};
} // namespace GameHall::UI
