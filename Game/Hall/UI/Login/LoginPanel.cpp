/*
 * Runs the login screen: it binds the widgets, takes the player's choice of sign-in and leads
 * through the hall's answers to the lobby scene. A choice passes through RunWhenConnected, which
 * sends it at once or leaves it with a connection keeper until the hall is reached. Guest, social
 * and registration sign-ins first ask for an account; OnRegisterResult gets the account and digest
 * and logs on with them, while an account login sends its logon directly. Both ways meet in
 * OnLoginResult, which saves the login, asks for the game list and enters the lobby once the list
 * is complete. The pending flags and the attempt number tie these steps together, since answers
 * come as bus events, and the bus listeners have to be in place before a request goes out.
 */
#include "Game/Hall/UI/Login/LoginPanel.h"

#include <charconv>

#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/HallConnectionKeeper.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/PhoneCode.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using GameCore::EventId;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;

namespace
{
constexpr const char* kLoginTag = "LoginPanel";
constexpr const char16_t* kAskBothText = u"请输入帐号和密码";
constexpr const char16_t* kLoggingInText = u"正在登录…";
constexpr const char16_t* kEnteringHallText = u"正在进入大厅…";
constexpr const char16_t* kGameListTimeoutText = u"获取游戏列表超时，请稍后再试";
constexpr const char16_t* kConnectionLostText = u"与服务器的连接已断开";
constexpr const char16_t* kAuthorizeFailedText = u"授权失败";
constexpr const char16_t* kSocialAnswerBadText = u"授权信息有误，请重试";
constexpr const char16_t* kVersionText = u"Kolvi 大厅";
// Joined directly to the service address in OnClickService; it has no leading slash, so the
// address has to end with one.
constexpr const char16_t* kServicePage = u"hall/service.html";
// The bridge's normalised gender texts.
constexpr const char16_t* kMaleText = u"\u7537";
constexpr const char16_t* kFemaleText = u"\u5973";

GamePlatform::SettingsStore& Settings()
{
    return GamePlatform::SettingsStore::GetInstance();
}

sr::Ref<sr::String> Text(const char16_t* text)
{
    return sr::String::New(text);
}

// A missing field reads as an empty text, so callers treat a widget the prefab lacks like one left
// blank.
std::u16string TextOf(InputField* field)
{
    const sr::Ref<sr::String> text = field ? field->get_text() : nullptr;
    return text ? std::u16string(text->View()) : std::u16string();
}

// A passing tip: no busy icon, hidden after the seconds, touches blocked.
void ShowPassingTip(const char16_t* text)
{
    GameHall::TipPanel::Show(Text(text).Get(), false, true, false, LoginPanel::kTipSeconds);
}

// A waiting tip: the busy icon, no end of its own, touches blocked.
void ShowWaitingTip(const char16_t* text)
{
    GameHall::TipPanel::Show(Text(text).Get(), true, false, false, LoginPanel::kTipSeconds);
}

void PlayClickSound()
{
    GameCore::GameSoundManager::PlayCommonEffect();
}

// True when the text's code page 936 bytes fit a request field of N bytes.
template<size_t N>
bool FitsField(const std::u16string& text)
{
    // A scratch array: the copied bytes are dropped and only the verdict is used, so a text can be
    // tested before any request is built.
    int8_t field[N];
    return CopyText(field, text);
}

// Strict decimal parsing: the whole text has to be a number within int32_t. "42" and "-1" give
// values; an empty text, "12a", " 7", "+7" and "2147483648" give nullopt.
std::optional<int32_t> ParseInt(const std::u16string& text)
{
    std::string ascii;
    for (const char16_t c : text)
    {
        // Checked before the narrowing below, which keeps only the low byte: U+0131 would turn
        // into 0x31 and pass for the digit 1.
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // from_chars stops quietly at the first character it cannot use, so "12a" reports no error and
    // the value 12; only comparing the end pointer with the text's end catches it.
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// The gender number: a decimal as it stands, or the bridge's male (1) and female (2) texts.
std::optional<int32_t> GenderOf(const std::u16string& text)
{
    if (text == kMaleText)
        return 1;
    if (text == kFemaleText)
        return 2;
    return ParseInt(text);
}

// Asked before Bus() when listeners are removed, so that teardown does not reach for a dispatcher
// that is not there.
bool BusExists()
{
    return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists();
}

sr::Ref<GameCore::EventDispatcher> Bus()
{
    return GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
}

// No hall client at all counts as not connected, so callers need no null test of their own.
bool HallConnected()
{
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    return hall && hall->IsConnected();
}
} // namespace

// The engine reaches members through this table by name. Invoke gets its methods as text, as in
// LockButton and OnConnectionState, so a method started that way has to stay registered here, and
// renaming it means changing the name constant as well.
KV_REFLECT(LoginPanel, kUiNamespace, "LoginPanel", GameCore::kGameAssembly)
{
    KV_F(backgroundVideo);
    KV_F(root);
    KV_F(centre);
    KV_F(top);
    KV_F(bottom);
    KV_F(loginView);
    KV_F(registerView);
    KV_F(loginEffect);
    KV_F(registerEffect);
    KV_F(buttonBar);
    KV_F(registerBar);
    KV_F(accountInput);
    KV_F(passwordInput);
    KV_F(registerAccountInput);
    KV_F(registerPasswordInput);
    KV_F(nicknameInput);
    KV_F(referralInput);
    KV_F(repeatInput);
    KV_F(phoneInput);
    KV_F(codeInput);
    KV_F(getCodeButton);
    KV_F(getCodeLabel);
    KV_F(registerButton);
    KV_F(rememberToggle);
    KV_F(loginButton);
    KV_F(guestButton);
    KV_F(toRegisterButton);
    KV_F(weChatButton);
    KV_F(qqButton);
    KV_F(backButton);
    KV_F(serviceButton);
    KV_F(clickEffect);
    KV_F(versionLabel);
    KV_F(pendingConnector);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(OnClickLogin);
    KV_M(OnClickGuest);
    KV_M(OnClickWeChat);
    KV_M(OnClickQQ);
    KV_M(OnClickToRegister);
    KV_M(OnClickBack);
    KV_M(OnClickService);
    KV_M(OnClickQuit);
    KV_M(PlayBackgroundVideo);
    KV_M(OnRememberChanged);
    KV_M(SetAccountText);
    KV_M(SetPasswordText);
    KV_M(EnableGuestButton);
    KV_M(EnableLoginButton);
    KV_M(ClearRegisterInputs);
    KV_M(SetRepeatText);
    KV_M(OnNicknameEdited);
    KV_M(OnClickGetCode);
    KV_M(OnClickRegister);
    KV_M(OnConnectionState);
    KV_M(OnLoginResult);
    KV_M(OnRegisterResult);
    KV_M(OnGameListReady);
    KV_M(EnterLobby);
}

LoginPanel::LoginPanel() = default;

void LoginPanel::Awake()
{
    BindWidgets();
    // The background prefetch of the preload games' bundles runs from the login screen on (its
    // worker only on a local-area network).
    GameCore::BundlePrefetcher::get_Instance()->StartThread();
}

// Looks the widgets up by path and attaches their handlers. A widget that is not found leaves its
// member null instead of stopping the binding, which is why the handlers below test each widget
// before they use it.
void LoginPanel::BindWidgets()
{
    // A second run would add every listener again, and one tap would then run its handler twice.
    if (initialised)
        return;
    initialised = true;
    Transform* own = get_transform().Get();
    const auto find = [&](const char* path) { return TransformUtil::FindRequired(own, path, kLoginTag); };
    const auto object = [&](const char* path) -> sr::Ref<GameObject> {
        const sr::Ref<Transform> found = find(path);
        return found ? found->get_gameObject() : nullptr;
    };
    const auto rect = [&](const char* path) -> sr::Ref<RectTransform> { return sr::Cast<RectTransform>(find(path)); };
    const auto input = [&](const char* path) -> sr::Ref<InputField> {
        const sr::Ref<Transform> found = find(path);
        return found ? found->GetComponent<InputField>() : nullptr;
    };
    // Finds the button and attaches its click handler in one step. The action is attached only to
    // a button that exists, and the caller gets null otherwise.
    const auto button = [&](const char* path, sr::Ref<EngineAction<>> action) -> sr::Ref<Button> {
        const sr::Ref<Transform> found = find(path);
        const sr::Ref<Button> control = found ? found->GetComponent<Button>() : nullptr;
        if (control)
            control->get_onClick()->AddListener(action);
        return control;
    };
    root = find(Names::kLoginRoot);
    centre = rect(Names::kLoginCentre);
    top = rect(Names::kLoginTop);
    bottom = rect(Names::kLoginBottom);
    loginView = object(Names::kLoginView);
    registerView = object(Names::kRegisterView);
    loginEffect = object(Names::kLoginViewEffect);
    registerEffect = object(Names::kRegisterViewEffect);
    buttonBar = object(Names::kLoginButtonBar);
    registerBar = object(Names::kLoginRegisterBar);
    accountInput = input(Names::kLoginAccountInput);
    passwordInput = input(Names::kLoginPasswordInput);
    registerAccountInput = input(Names::kRegisterAccountInput);
    registerPasswordInput = input(Names::kRegisterPasswordInput);
    nicknameInput = input(Names::kRegisterNicknameInput);
    referralInput = input(Names::kRegisterReferralInput);
    repeatInput = input(Names::kRegisterRepeatInput);
    phoneInput = input(Names::kRegisterPhoneInput);
    codeInput = input(Names::kRegisterCodeInput);
    if (repeatInput)
        repeatInput->get_onEndEdit()->AddListener(EngineAction<sr::Ref<sr::String>>::Bind<&LoginPanel::SetRepeatText>(this));
    if (nicknameInput)
        nicknameInput->get_onEndEdit()->AddListener(EngineAction<sr::Ref<sr::String>>::Bind<&LoginPanel::OnNicknameEdited>(this));
    getCodeButton = button(Names::kRegisterGetCodeButton, EngineAction<>::Bind<&LoginPanel::OnClickGetCode>(this));
    if (const sr::Ref<Transform> label = find(Names::kRegisterGetCodeLabel))
        getCodeLabel = label->GetComponent<KolviEngine::UI::Text>();
    if (getCodeLabel)
        getCodeLabel->set_text(Text(kGetCodeText).Get());
    registerButton = button(Names::kRegisterButton, EngineAction<>::Bind<&LoginPanel::OnClickRegister>(this));
    // The login view's and the register view's account fields feed the same member, and so do the
    // two password fields below. Whichever field was edited last decides what account and password
    // hold, for a login as well as for a registration.
    for (InputField* field : {accountInput.Get(), registerAccountInput.Get()})
        if (field)
            field->get_onEndEdit()->AddListener(EngineAction<sr::Ref<sr::String>>::Bind<&LoginPanel::SetAccountText>(this));
    for (InputField* field : {passwordInput.Get(), registerPasswordInput.Get()})
        if (field)
            field->get_onEndEdit()->AddListener(EngineAction<sr::Ref<sr::String>>::Bind<&LoginPanel::SetPasswordText>(this));
    if (const sr::Ref<Transform> toggle = find(Names::kLoginRememberToggle))
        rememberToggle = toggle->GetComponent<KolviEngine::UI::Toggle>();
    if (rememberToggle)
        rememberToggle->m_OnValueChanged->AddListener(EngineAction<bool>::Bind<&LoginPanel::OnRememberChanged>(this));
    serviceButton = button(Names::kLoginServiceButton, EngineAction<>::Bind<&LoginPanel::OnClickService>(this));
    loginButton = button(Names::kLoginButton, EngineAction<>::Bind<&LoginPanel::OnClickLogin>(this));
    toRegisterButton = button(Names::kLoginToRegisterButton, EngineAction<>::Bind<&LoginPanel::OnClickToRegister>(this));
    guestButton = button(Names::kLoginGuestButton, EngineAction<>::Bind<&LoginPanel::OnClickGuest>(this));
    weChatButton = button(Names::kLoginWeChatButton, EngineAction<>::Bind<&LoginPanel::OnClickWeChat>(this));
    qqButton = button(Names::kLoginQQButton, EngineAction<>::Bind<&LoginPanel::OnClickQQ>(this));
    backButton = button(Names::kLoginBackButton, EngineAction<>::Bind<&LoginPanel::OnClickBack>(this));
    clickEffect = find(Names::kLoginClickEffect);
    // This object is the template PlayClickEffect spawns copies from; it stays inactive itself,
    // and each copy is switched on once it is placed.
    if (clickEffect)
        clickEffect->get_gameObject()->SetActive(false);
    // No social sign-in on the Windows player.
    if (Application::get_platform() == SceneLoader::kDesktopWindowsPlatform)
        for (Button* social : {weChatButton.Get(), qqButton.Get()})
            if (social)
                social->get_gameObject()->SetActive(false);
    if (const sr::Ref<Transform> label = find(Names::kLoginVersionLabel))
        versionLabel = label->GetComponent<KolviEngine::UI::Text>();
    if (versionLabel)
        versionLabel->set_text(Text(kVersionText).Get());
}

// The bus listeners are added before the login view is shown, so they are in place by the time the
// player can choose a sign-in. The view itself comes in through the same animation that a return
// from the register view uses.
void LoginPanel::Start()
{
    AddListeners();
    AppRoot::SetState(AppState::Login);
    ShowLoginView();
}

// Listens for the events the screen needs all the time. The game list's event is left out on
// purpose: OnLoginSucceeded adds it, and listeningForGameList records that it did.
void LoginPanel::AddListeners()
{
    const sr::Ref<GameCore::EventDispatcher> bus = Bus();
    if (!bus)
        return;
    bus->AddListener(GameCore::EventKey(EventId::ConnectionClosed).Get(),
                     GameCore::EventCallback::Bind<&LoginPanel::OnConnectionState>(this).Get());
    bus->AddListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&LoginPanel::OnLoginResult>(this).Get());
    bus->AddListener(GameCore::EventKey(EventId::PlatformLoginResult).Get(),
                     GameCore::EventCallback::Bind<&LoginPanel::OnRegisterResult>(this).Get());
}

// Takes the listeners off with freshly bound callbacks, so removal depends on the bus matching a
// callback by its target and method, not by its identity. A listener added to AddListeners needs
// its counterpart here.
void LoginPanel::RemoveListeners()
{
    if (!BusExists())
        return;
    const sr::Ref<GameCore::EventDispatcher> bus = Bus();
    bus->RemoveListener(GameCore::EventKey(EventId::ConnectionClosed).Get(),
                        GameCore::EventCallback::Bind<&LoginPanel::OnConnectionState>(this).Get());
    bus->RemoveListener(GameCore::EventKey(EventId::LoginResult).Get(), GameCore::EventCallback::Bind<&LoginPanel::OnLoginResult>(this).Get());
    bus->RemoveListener(GameCore::EventKey(EventId::PlatformLoginResult).Get(),
                        GameCore::EventCallback::Bind<&LoginPanel::OnRegisterResult>(this).Get());
    // The game list's listener exists only between a successful logon and the list's arrival, so
    // the flag decides whether there is anything to remove.
    if (listeningForGameList)
        bus->RemoveListener(GameCore::EventKey(EventId::GameListReady).Get(),
                            GameCore::EventCallback::Bind<&LoginPanel::OnGameListReady>(this).Get());
    listeningForGameList = false;
}

void LoginPanel::OnDisable()
{
    RemoveListeners();
}

void LoginPanel::OnDestroy()
{
    // The keeper on this object may still hold a login waiting for the connection, and that login
    // captures the panel. Destroying the object keeps it from being sent after the screen has
    // gone; this has to happen before the reference is dropped.
    if (pendingConnector)
        Object::Destroy(pendingConnector.Get());
    pendingConnector = nullptr;
    // Tween and connection callbacks hold a counted reference to this panel and can run after it
    // is destroyed. They find null members then, which their own tests skip.
    root = nullptr;
    centre = top = bottom = nullptr;
    loginView = registerView = loginEffect = registerEffect = buttonBar = registerBar = nullptr;
    accountInput = passwordInput = registerAccountInput = registerPasswordInput = nicknameInput = referralInput = nullptr;
    rememberToggle = nullptr;
    loginButton = guestButton = toRegisterButton = weChatButton = qqButton = backButton = serviceButton = nullptr;
    clickEffect = nullptr;
    versionLabel = nullptr;
    account.clear();
    password.clear();
    logonAccount.clear();
    digest.clear();
}

// The views.

void LoginPanel::ShowLoginView()
{
    // The effect on the back button belongs to a return from the register view; when the login
    // view is already the current one, the animation runs without it.
    if (!loginViewShown && backButton)
        PlayClickEffect(backButton.Get());
    PlaySwitchTween(true);
}

void LoginPanel::ShowRegisterView()
{
    PlaySwitchTween(false);
}

// Builds one timeline: top and bottom bars slide out together, the centre shrinks, a pause
// follows, the inputs are swapped while the centre has no size, the bars slide back and the centre
// grows. Append puts a step after everything before it, Join runs it beside the step just added.
// It lasts two moves, two scalings and one pause. If a bar or the centre is missing, nothing runs
// and the views are not switched either.
void LoginPanel::PlaySwitchTween(bool toLoginView)
{
    if (!top || !bottom || !centre)
        return;
    // The callbacks run over later frames, so they capture a counted reference and not a bare
    // pointer to the panel.
    const sr::Ref<LoginPanel> self(this);
    const sr::Ref<Tweening::Sequence> sequence = Tweening::MakeSequence();
    sequence->Append(Tweening::DOLocalMoveY(top.Get(), kTopHiddenY, kMoveSeconds).Get());
    sequence->Join(Tweening::DOLocalMoveY(bottom.Get(), kBottomHiddenY, kMoveSeconds).Get());
    sr::Ref<Tweening::Tweener> shrink = Tweening::DOScale(centre.Get(), Vector3::get_zero(), kScaleSeconds);
    // The effect of the view being left goes off as the shrinking starts: when the login view is
    // the target, that is the register view's effect.
    shrink->OnStart(Tweening::TweenCallback::FromLambda([self, toLoginView] {
        const sr::Ref<GameObject>& leaving = toLoginView ? self->registerEffect : self->loginEffect;
        if (leaving)
            leaving->SetActive(false);
    }));
    sequence->Append(shrink.Get());
    sequence->AppendInterval(kPauseSeconds);
    // The kit's sequences have no callback step: a zero-length tween of the shrunk centre carries
    // the switch at its place on the timeline.
    sr::Ref<Tweening::Tweener> middle = Tweening::DOScale(centre.Get(), Vector3::get_zero(), 0);
    // The swap happens at the midpoint, not at the click. loginViewShown therefore keeps its old
    // value through the first half of the animation, and code that reads it sees the view still on
    // screen.
    middle->OnStart(Tweening::TweenCallback::FromLambda([self, toLoginView] {
        if (toLoginView)
            self->ShowLoginInputs();
        else
            self->ShowRegisterInputs();
    }));
    sequence->Append(middle.Get());
    sequence->Append(Tweening::DOLocalMoveY(top.Get(), toLoginView ? kTopLoginY : kTopRegisterY, kMoveSeconds).Get());
    sequence->Join(Tweening::DOLocalMoveY(bottom.Get(), kBottomShownY, kMoveSeconds).Get());
    sr::Ref<Tweening::Tweener> grow = Tweening::DOScale(centre.Get(), Vector3::get_one(), kScaleSeconds);
    // The new view's effect waits until its centre starts to grow, so it does not show over an
    // empty middle.
    grow->OnStart(Tweening::TweenCallback::FromLambda([self, toLoginView] {
        const sr::Ref<GameObject>& shown = toLoginView ? self->loginEffect : self->registerEffect;
        if (shown)
            shown->SetActive(true);
    }));
    sequence->Append(grow.Get());
    // The centre is stretched again only after the last scaling step, once its scale is back at
    // one; the test covers a panel destroyed in the meantime.
    sequence->OnComplete(Tweening::TweenCallback::FromLambda([self] {
        if (self->centre)
            UiUtil::Stretch(self->centre.Get());
    }));
}

void LoginPanel::ShowLoginInputs()
{
    if (registerView)
        registerView->SetActive(false);
    if (loginView)
        loginView->SetActive(true);
    loginViewShown = true;
    if (buttonBar)
        buttonBar->SetActive(true);
    if (registerBar)
        registerBar->SetActive(false);
    // Runs each time the login inputs appear, so a return from the register view puts a saved
    // account back over the one typed there.
    LoadSavedAccount();
}

void LoginPanel::ShowRegisterInputs()
{
    if (loginView)
        loginView->SetActive(false);
    if (registerView)
        registerView->SetActive(true);
    loginViewShown = false;
    if (buttonBar)
        buttonBar->SetActive(false);
    if (registerBar)
        registerBar->SetActive(true);
}

// Empties the registration fields and, if the register view is the current one, starts the way
// back to the login view.
void LoginPanel::ClearRegisterInputs()
{
    for (InputField* field : {repeatInput.Get(), registerAccountInput.Get(), registerPasswordInput.Get(), nicknameInput.Get(),
                              referralInput.Get()})
        if (field)
            field->set_text(sr::String::Empty().Get());
    if (!loginViewShown)
        ShowLoginView();
}

// Fills the login view from the settings. The account comes back whether or not the player chose
// to be remembered; the password is looked up only if they did. A missing value leaves the member
// and its field as they were.
void LoginPanel::LoadSavedAccount()
{
    const std::u16string saved = Settings().GetStringOrEmpty(kAccountKey);
    if (!saved.empty())
    {
        // A login reads the member and not the field, so both are set; with the field alone
        // filled, OnClickLogin would still find no account.
        account = saved;
        if (accountInput)
            accountInput->set_text(sr::String::New(saved).Get());
    }
    remember = Settings().GetBool(kRememberKey);
    if (rememberToggle)
    {
        // Loading raises no change.
        rememberToggle->m_OnValueChanged->RemoveAllListeners();
        // With its handler still attached, the toggle would answer this assignment as if the
        // player had tapped it, click effect included.
        rememberToggle->set_isOn(remember);
        rememberToggle->m_OnValueChanged->AddListener(EngineAction<bool>::Bind<&LoginPanel::OnRememberChanged>(this));
    }
    if (!remember)
        return;
    std::optional<std::u16string> secret = GamePlatform::NativeBridge::LoadSecret(kPasswordSecret);
    if (!secret)
    {
        // An older build kept it in the settings: it moves to the protected store.
        const std::u16string legacy = Settings().GetStringOrEmpty(kLegacyPasswordKey);
        if (!legacy.empty())
        {
            // Stored first and blanked in the settings second: if the program stops between the
            // two, the old entry is still there to be moved on the next start.
            GamePlatform::NativeBridge::StoreSecret(kPasswordSecret, legacy);
            Settings().SetString(kLegacyPasswordKey, u"");
            secret = legacy;
        }
    }
    if (!secret)
        return;
    password = *secret;
    if (passwordInput)
        passwordInput->set_text(sr::String::New(password).Get());
}

// Called after a successful logon only, so a refused account or password never replaces the saved
// one. It keeps what the input fields gave, not logonAccount and digest, which for a guest or
// social sign-in come from the hall.
void LoginPanel::SaveLogin()
{
    Settings().SetBool(kRememberKey, remember);
    if (!remember)
        return;
    Settings().SetString(kAccountKey, account);
    // An empty password, as after a guest login with nothing typed, leaves the stored one
    // untouched.
    if (!password.empty())
        GamePlatform::NativeBridge::StoreSecret(kPasswordSecret, password);
}

// The widgets' handlers.

void LoginPanel::SetAccountText(sr::Ref<sr::String> text)
{
    account = text ? std::u16string(text->View()) : std::u16string();
}

void LoginPanel::SetPasswordText(sr::Ref<sr::String> text)
{
    password = text ? std::u16string(text->View()) : std::u16string();
}

void LoginPanel::OnRememberChanged(bool value)
{
    remember = value;
    if (rememberToggle)
        PlayClickEffect(rememberToggle.Get());
}

// Puts a pooled copy of the effect on the tapped widget. The effect is decoration: with no
// template, widget, pool host, pool or copy, the method returns quietly and the handler that
// called it goes on.
void LoginPanel::PlayClickEffect(Component* widget)
{
    if (!clickEffect || !widget)
        return;
    const sr::Ref<GamePlatform::PoolHost> host = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance();
    const sr::Ref<GamePlatform::SpawnPool> pool = host ? host->get_Pool() : nullptr;
    const sr::Ref<Transform> effect = pool ? pool->Spawn(clickEffect.Get()) : nullptr;
    if (!effect)
        return;
    // Parented before it is placed, because the position, rotation and scale set below are
    // relative to the widget. A pooled copy may carry values from an earlier use, so all of them
    // are set each time.
    effect->SetParent(widget->get_transform().Get(), false);
    effect->set_localPosition(Vector3(0, 0, -200));
    effect->set_localRotation(Quaternion::Euler(270, 0, 0));
    effect->set_localScale(Vector3::get_zero());
    effect->get_gameObject()->SetActive(true);
}

// Blocks the button against repeated taps and lets Invoke call the named method to unlock it after
// kButtonLockSeconds. The unlocking follows the clock and not the hall's answer, so it does not
// mean that the login is finished.
void LoginPanel::LockButton(Button* button, const char* enableMethod)
{
    if (!button)
        return;
    button->set_interactable(false);
    Invoke(sr::String::FromUtf8(enableMethod).Get(), kButtonLockSeconds);
}

void LoginPanel::EnableGuestButton()
{
    if (guestButton)
        guestButton->set_interactable(true);
}

void LoginPanel::EnableLoginButton()
{
    if (loginButton)
        loginButton->set_interactable(true);
}

// Runs the login at once, within this call, when the hall is connected; otherwise leaves it with a
// keeper object that runs it once the connection stands. Since it may run later, a login has to
// read its inputs when it runs and hold its own reference to the panel.
void LoginPanel::RunWhenConnected(GamePlatform::ThreadAction login)
{
    if (HallConnected())
    {
        login();
        return;
    }
    // One keeper a panel: a later choice replaces the waiting one, so one login goes out.
    const sr::Ref<LoginPanel> self(this);
    connectorArmed = true;
    // The flag makes the action work once: a keeper that calls it again after another reconnect
    // finds connectorArmed false, and no second login goes out.
    GamePlatform::ThreadAction once = [self, login] {
        if (!self->connectorArmed)
            return;
        self->connectorArmed = false;
        login();
    };
    if (pendingConnector)
    {
        if (const sr::Ref<GameCore::HallConnectionKeeper> keeper = pendingConnector->GetComponent<GameCore::HallConnectionKeeper>())
        {
            // Setting the action overwrites the one still waiting. A player who taps guest and
            // then WeChat while offline sends only the WeChat sign-in when the connection comes.
            keeper->SetPendingAction(std::move(once));
            keeper->EnsureHallConnection();
            return;
        }
    }
    // Reached when no keeper object was made yet, or when the one at hand carries no keeper
    // component.
    pendingConnector = GameObject::Create(sr::String::FromUtf8(kConnectorName).Get());
    pendingConnector->AddComponent<GameCore::HallConnectionKeeper>()->SetPendingAction(std::move(once));
}

void LoginPanel::OnClickGuest()
{
    PlayClickSound();
    if (guestButton)
        PlayClickEffect(guestButton.Get());
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->DoGuestLogin(); });
    loginMethod = LoginMethod::Guest;
}

// Asks for a guest account with no fields filled in. The answer does not sign the player in yet:
// it arrives in OnRegisterResult, which logs on with the account it brings.
void LoginPanel::DoGuestLogin()
{
    LockButton(guestButton.Get(), kEnableGuestMethod);
    HallClient::LoginRequest(LoginKind::Device, LoginFields{});
    WaitForLoginAnswer();
}

void LoginPanel::OnClickLogin()
{
    // Set from an accepted tap until an answer, the timeout or a tap on the register button clears
    // it. It outlasts the button's timed lock, so a tap on the unlocked button still sends nothing
    // twice.
    if (accountLoginPending)
        return;
    GameCore::Log("account login of " + sr::Utf16ToUtf8(account), kLoginTag);
    PlayClickSound();
    if (loginButton)
        PlayClickEffect(loginButton.Get());
    if (account.empty() || password.empty())
    {
        MessageBox::ShowShared(Text(kAskBothText).Get(), nullptr, nullptr, false);
        return;
    }
    // Set only after the check for empty inputs; set earlier, a tap with an empty password would
    // leave it on and block the next attempt.
    accountLoginPending = true;
    LockButton(loginButton.Get(), kEnableLoginMethod);
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->DoAccountLogin(); });
    loginMethod = LoginMethod::Account;
}

// Runs once the hall is connected, which may be well after the tap, and takes account and password
// as they are at that moment. logonAccount and digest keep what was sent, because OnLoginResult
// hands them to the user record for a relogin.
void LoginPanel::DoAccountLogin()
{
    ShowWaitingTip(kLoggingInText);
    digest = sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(password));
    logonAccount = account;
    // With no client nothing is sent, and the wait started below ends in the timeout message.
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendLogon(account, digest);
    WaitForLoginAnswer();
}

void LoginPanel::OnClickWeChat()
{
    PlayClickSound();
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->Authorize(kWeChatPlatform); });
    loginMethod = LoginMethod::WeChat;
}

void LoginPanel::OnClickQQ()
{
    PlayClickSound();
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->Authorize(kQQPlatform); });
    loginMethod = LoginMethod::QQ;
}

// Opens the platform's own sign-in; its answer comes back later through the callback.
void LoginPanel::Authorize(int32_t platform)
{
    const sr::Ref<LoginPanel> self(this);
    GamePlatform::SocialShare::Login(platform, [self](int32_t answered, int32_t code, const GamePlatform::SocialShare::Profile& values) {
        // The reference keeps the script object alive but not the engine's side of it, so a panel
        // destroyed while the player was in the other app is recognised here and the answer
        // dropped.
        if (Object::IsTruthy(self.Get()))
            self->OnSocialLoginResult(answered, code, values);
    });
}

// Turns the platform's answer into an account request. Identifier, name, picture and a readable
// gender are all required and have to fit their fields; the nickname and the referral number come
// from the register view's inputs and may be empty.
void LoginPanel::OnSocialLoginResult(int32_t, int32_t code, const GamePlatform::SocialShare::Profile& values)
{
    if (code != kSocialAnswerOk)
    {
        ShowPassingTip(kAuthorizeFailedText);
        return;
    }
    const auto value = [&values](const char16_t* key) -> std::optional<std::u16string> {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::u16string>(found->second);
    };
    // The open id wins over the uid whenever its key is present, even with an empty text; that
    // empty identifier is then refused below and the uid is not tried.
    const std::optional<std::u16string> identifier = value(kOpenIdKey) ? value(kOpenIdKey) : value(kUidKey);
    const std::optional<std::u16string> name = value(kNameKey);
    const std::optional<std::u16string> picture = value(kPictureKey);
    const std::optional<std::u16string> genderText = value(kGenderKey);
    int32_t gender = 0;
    bool genderKnown = false;
    // An absent gender and one that cannot be read both leave genderKnown false. The flag is
    // needed because 0 is also a number the platform may send.
    if (genderText)
        if (const std::optional<int32_t> parsed = GenderOf(*genderText))
        {
            gender = *parsed;
            genderKnown = true;
        }
    LoginFields fields;
    fields.panelText = TextOf(nicknameInput.Get());
    // An answer the request cannot carry is refused here, before anything is sent.
    if (!identifier || identifier->empty() || !name || !picture || !genderKnown || !FitsField<50>(*name) || !FitsField<256>(*picture) ||
        !FitsField<64>(*identifier) || !FitsField<50>(fields.panelText))
    {
        GameCore::Log("the social answer lacks a value or does not fit the request", kLoginTag);
        ShowPassingTip(kSocialAnswerBadText);
        return;
    }
    GameCore::Log("social answer: " + sr::Utf16ToUtf8(*identifier) + ", " + sr::Utf16ToUtf8(*name) + ", " + std::to_string(gender) + ", " +
                      sr::Utf16ToUtf8(*picture),
                  kLoginTag);
    GameHall::TipPanel::Hide();
    // -1 stands for no referral; it also stays when the field holds something that is not a
    // number, so a mistyped referral does not stop the sign-in.
    fields.panelNumber = -1;
    if (const std::u16string referral = TextOf(referralInput.Get()); !referral.empty())
        if (const std::optional<int32_t> parsed = ParseInt(referral))
            fields.panelNumber = *parsed;
    fields.platformName = *name;
    fields.platformNumber = gender;
    fields.platformText = *picture;
    fields.platformId = *identifier;
    HallClient::LoginRequest(LoginKind::SocialPlatform, fields);
}

// The phone registration.

void LoginPanel::SetRepeatText(sr::Ref<sr::String> text)
{
    repeatText = text ? std::u16string(text->View()) : std::u16string();
}

// Checks the nickname when editing ends and empties the field if it is too long. The limit counts
// encoded bytes and not characters, so a name in Chinese reaches it with fewer characters than one
// in Latin letters; exactly kNicknameBytes still passes.
void LoginPanel::OnNicknameEdited(sr::Ref<sr::String> text)
{
    if (!text || text->Length() == 0)
        return;
    if (GamePlatform::MessageSerializer::StringToBytes(text->View()).size() <= kNicknameBytes)
        return;
    ShowPassingTip(kNicknameTooLongText);
    if (nicknameInput)
        nicknameInput->set_text(sr::String::Empty().Get());
}

// Shows the fitting tip itself, so a caller only has to return on false. An empty number and a
// malformed one get different tips.
bool LoginPanel::CheckPhone(const std::u16string& text)
{
    if (text.empty())
        ShowPassingTip(kPhoneMissingText);
    else if (!PhoneNumber::Matches(text))
        ShowPassingTip(kPhoneInvalidText);
    else
        return true;
    return false;
}

// The number is checked before a connection is sought, so a bad one costs no round trip.
void LoginPanel::OnClickGetCode()
{
    if (!CheckPhone(TextOf(phoneInput.Get())))
        return;
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->RequestCode(); });
}

void LoginPanel::RequestCode()
{
    // Busy icon and a time limit together: unlike a waiting tip, this one goes away by itself if
    // no answer comes.
    GameHall::TipPanel::Show(Text(kCodeSendingText).Get(), true, true, false, kTipSeconds);
    AccountService& requests = AccountService::get_Instance();
    const sr::Ref<LoginPanel> self(this);
    // The callback is set before the query is sent, so even an immediate answer finds it.
    requests.SetOnText([self](const std::u16string& text) { self->OnCodeDigest(text); });
    requests.SendTextQuery(TextOf(phoneInput.Get()), TextOf(registerAccountInput.Get()));
    PhoneCodeCountdown::Start(getCodeButton, getCodeLabel, kGetCodeText);
}

// Receives the digest of the code sent to the phone, not the code itself; OnClickRegister compares
// it with the digest of what the player types. The tip goes through the main thread because this
// callback does not count on being there.
void LoginPanel::OnCodeDigest(const std::u16string& text)
{
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([] { ShowPassingTip(kCodeSentText); });
    codeDigest = text;
    // The callback holds a reference to this panel, which is given up here once the answer has
    // been taken.
    AccountService::get_Instance().ClearOnText();
}

// Checks the inputs in a fixed order and stops at the first failure, so the player sees one tip at
// a time. Only when all of them pass is the registration marked as running and sent.
void LoginPanel::OnClickRegister()
{
    accountLoginPending = false;
    if (registering)
        return;
    GameCore::Log("registration of " + sr::Utf16ToUtf8(account), kLoginTag);
    PlayClickSound();
    if (registerButton)
        PlayClickEffect(registerButton.Get());
    if (account.empty())
        return ShowPassingTip(kAccountMissingText);
    if (password.empty())
        return ShowPassingTip(kPasswordMissingText);
    // The length counts UTF-16 units, and a password of exactly kMinimumPasswordLength passes. The
    // temporary string behind c_str() lives until ShowPassingTip has returned.
    if (password.size() < size_t(kMinimumPasswordLength))
        return ShowPassingTip(std::u16string(sr::Format(kPasswordTooShortFormat, kMinimumPasswordLength)->View()).c_str());
    // A repeat unlike the password would register a password the player did not mean.
    if (repeatText != password)
        return ShowPassingTip(kPasswordsDifferText);
    if (!CheckPhone(TextOf(phoneInput.Get())))
        return;
    const std::u16string code = TextOf(codeInput.Get());
    if (code.empty())
        return ShowPassingTip(kCodeMissingText);
    // With no code requested, codeDigest is empty and any input is refused as a wrong code.
    if (codeDigest.empty() || sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(code)) != codeDigest)
        return ShowPassingTip(kCodeWrongText);
    digest = sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(password));
    // Set after the last check, since an early return with the flag on would make the next tap do
    // nothing. A refusal in OnRegisterResult or OnLoginResult clears it for another try.
    registering = true;
    const sr::Ref<LoginPanel> self(this);
    RunWhenConnected([self] { self->DoRegister(); });
}

// Sends the registration once the hall is connected. The password's digest was taken at the tap,
// from the text that passed the checks; account, nickname, phone and referral are read now.
void LoginPanel::DoRegister()
{
    LoginFields fields;
    fields.panelNumber = -1;
    if (const std::u16string referral = TextOf(referralInput.Get()); !referral.empty())
        if (const std::optional<int32_t> parsed = ParseInt(referral))
            fields.panelNumber = *parsed;
    GameHall::TipPanel::Show(Text(kRegisteringText).Get(), true, true, false, kTipSeconds);
    fields.account = account;
    fields.passwordDigest = digest;
    fields.panelText = TextOf(nicknameInput.Get());
    fields.extraText = TextOf(phoneInput.Get());
    HallClient::LoginRequest(LoginKind::Account, fields);
}

void LoginPanel::OnClickToRegister()
{
    if (toRegisterButton)
        PlayClickEffect(toRegisterButton.Get());
    ShowRegisterView();
}

// Does nothing when the login view is already the current one, so the switch animation is not
// played for no change.
void LoginPanel::OnClickBack()
{
    if (!loginViewShown)
        ShowLoginView();
}

void LoginPanel::OnClickService()
{
    if (serviceButton)
        PlayClickEffect(serviceButton.Get());
    Application::OpenURL(sr::String::New(ServiceUrls::get_Instance().Text2 + kServicePage).Get());
}

void LoginPanel::OnClickQuit()
{
    Application::Quit();
}

void LoginPanel::PlayBackgroundVideo()
{
    if (!backgroundVideo)
        return;
    backgroundVideo->Speed = 0.5f;
    backgroundVideo->Open();
}

// The hall's answers.

void LoginPanel::OnRegisterResult(sr::Ref<GameCore::GameEvent> event)
{
    // The account request's answer (guest, social and registration sign-ins): the hall gives the
    // account and digest to log on with.
    const auto* result = sr::As<AccountResultEvent>(event.Get());
    // An event of another type gives null from the cast and is ignored, without touching the
    // pending flags.
    if (!result)
        return;
    accountLoginPending = false;
    loginAnswerPending = false;
    // The hall's message is shown for a success as well as for a refusal; an empty one shows
    // nothing.
    if (result->Message && result->Message->Length() > 0)
        ShowPassingTip(std::u16string(result->Message->View()).c_str());
    if (!result->Success)
    {
        registering = false;
        return;
    }
    // The hall's account and digest replace whatever was there. A guest never typed either, and
    // OnLoginResult later takes both from these members.
    logonAccount = std::u16string(result->Account->View());
    digest = std::u16string(result->PasswordDigest->View());
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->SendLogon(logonAccount, digest);
    // The logon is a second request with a time limit of its own, so the wait starts afresh.
    WaitForLoginAnswer();
}

// Ends the logon for every kind of sign-in. Success stores the credentials, saves the login and
// goes on to the game list; a refusal shows the hall's message and leaves the player on the
// screen, free to try again.
void LoginPanel::OnLoginResult(sr::Ref<GameCore::GameEvent> event)
{
    const auto* result = sr::As<LogonResultEvent>(event.Get());
    if (!result)
        return;
    GameHall::TipPanel::Hide();
    accountLoginPending = false;
    loginAnswerPending = false;
    if (result->Success)
    {
        // What the hall's relogin sends again.
        if (const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData())
        {
            user->set_AccountName(sr::String::New(logonAccount));
            user->set_Credential(sr::String::New(digest));
        }
        SaveLogin();
        OnLoginSucceeded();
        return;
    }
    registering = false;
    MessageBox::ShowShared(result->Message.Get(), nullptr, nullptr, false);
}

void LoginPanel::OnLoginSucceeded()
{
    ShowWaitingTip(kEnteringHallText);
    // The flag is reset and the listener added before the list is requested, so the answer cannot
    // come unnoticed. The test of listeningForGameList keeps a second logon result from adding the
    // listener twice, which would deliver the event twice.
    gameListReceived = false;
    if (const sr::Ref<GameCore::EventDispatcher> bus = Bus(); bus && !listeningForGameList)
    {
        bus->AddListener(GameCore::EventKey(EventId::GameListReady).Get(),
                         GameCore::EventCallback::Bind<&LoginPanel::OnGameListReady>(this).Get());
        listeningForGameList = true;
    }
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->RequestGameList();
    StartCoroutine(WaitGameListRoutine());
}

// Looks once a frame whether the list has come and, after kGameListSeconds of game time, offers to
// quit. The listener stays on after the timeout, so a list that comes late still leads into the
// lobby.
sr::Enumerator LoginPanel::WaitGameListRoutine()
{
    float elapsed = 0;
    while (!gameListReceived)
    {
        co_yield sr::New<WaitForEndOfFrame>();
        elapsed += Time::get_deltaTime();
        // The list may have come while the routine was suspended; without this second look, one
        // that arrived in the last frame could still raise the timeout message.
        if (gameListReceived)
            co_return;
        if (elapsed > kGameListSeconds)
        {
            GameHall::TipPanel::Hide();
            const sr::Ref<AppRoot> appRoot = AppRoot::get_Instance();
            MessageBox::ShowShared(Text(kGameListTimeoutText).Get(),
                                   [appRoot] {
                                       if (appRoot)
                                           appRoot->QuitGame();
                                   },
                                   nullptr, true);
            co_return;
        }
    }
}

void LoginPanel::WaitForLoginAnswer()
{
    loginAnswerPending = true;
    // Each wait gets a new number, and a routine with an older one ends itself. If a guest request
    // starts wait 5, its answer starts wait 6 for the logon: the pending flag is on again by the
    // next frame, but routine 5 sees 6 and stops, so its elapsed time cannot cut the logon short.
    StartCoroutine(WaitLoginAnswerRoutine(++loginAnswerAttempt));
}

sr::Enumerator LoginPanel::WaitLoginAnswerRoutine(int32_t attempt)
{
    float elapsed = 0;
    while (loginAnswerPending && attempt == loginAnswerAttempt)
    {
        co_yield sr::New<WaitForEndOfFrame>();
        elapsed += Time::get_deltaTime();
        if (!loginAnswerPending || attempt != loginAnswerAttempt)
            co_return;
        if (elapsed > kLoginAnswerSeconds)
        {
            // The hall never answered: the user hears so and may sign in again; a late answer is
            // still taken.
            loginAnswerPending = false;
            accountLoginPending = false;
            GameHall::TipPanel::Hide();
            MessageBox::ShowShared(Text(kLoginTimeoutText).Get(), nullptr, nullptr, false);
            co_return;
        }
    }
}

// Ends the wait for the list: it hides the tip, sets the flag that stops the coroutine and takes
// the listener off. A call after that has been done returns at once.
void LoginPanel::StopWaitingGameList()
{
    if (gameListReceived && !listeningForGameList)
        return;
    GameCore::Log("the game list is complete", kLoginTag);
    GameHall::TipPanel::Hide();
    gameListReceived = true;
    if (listeningForGameList && BusExists())
        Bus()->RemoveListener(GameCore::EventKey(EventId::GameListReady).Get(),
                              GameCore::EventCallback::Bind<&LoginPanel::OnGameListReady>(this).Get());
    listeningForGameList = false;
}

void LoginPanel::OnGameListReady(sr::Ref<GameCore::GameEvent>)
{
    // A further list event after the first finds the flag off, so the exit animation and the scene
    // load are started once.
    if (!listeningForGameList)
        return;
    StopWaitingGameList();
    PlayExitTween();
}

// Plays the way out: a pause, the bars slide away together, the centre shrinks, another pause,
// then the lobby. Without the animated parts the lobby is entered directly, so a missing widget
// cannot hold a signed-in player here.
void LoginPanel::PlayExitTween()
{
    if (!top || !bottom || !centre)
    {
        EnterLobby();
        return;
    }
    const sr::Ref<LoginPanel> self(this);
    const sr::Ref<Tweening::Sequence> sequence = Tweening::MakeSequence();
    sequence->AppendInterval(kPauseSeconds);
    sequence->Append(Tweening::DOLocalMoveY(top.Get(), kTopHiddenY, kMoveSeconds).Get());
    sequence->Join(Tweening::DOLocalMoveY(bottom.Get(), kBottomHiddenY, kMoveSeconds).Get());
    sr::Ref<Tweening::Tweener> shrink = Tweening::DOScale(centre.Get(), Vector3::get_zero(), kScaleSeconds);
    // Either view may be the current one, since a registration also ends here, so both effects are
    // switched off.
    shrink->OnStart(Tweening::TweenCallback::FromLambda([self] {
        for (const sr::Ref<GameObject>& effect : {self->loginEffect, self->registerEffect})
            if (effect)
                effect->SetActive(false);
    }));
    sequence->Append(shrink.Get());
    sequence->AppendInterval(kPauseSeconds);
    sequence->OnComplete(Tweening::TweenCallback::FromLambda([self] { self->EnterLobby(); }));
}

// The application state is changed before the scene is loaded, so that code run by the load
// already finds the lobby's state.
void LoginPanel::EnterLobby()
{
    AppRoot::SetState(AppState::LobbyHome);
    SceneManagement::SceneManager::LoadScene(sr::String::FromUtf8(SceneLoader::kLobbyScene).Get());
    GameCore::Log("entering the lobby", kLoginTag);
}

// Tells the player of a lost connection, but not while the application is on its way back from the
// lobby or has no root.
void LoginPanel::OnConnectionState(sr::Ref<GameCore::GameEvent> event)
{
    if (!AppRoot::get_Instance() || AppRoot::IsBackFromLobby())
        return;
    const auto* closed = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    if (!closed || closed->Success)
        return;
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    // A closing event can concern a link that has already been replaced; with the client connected
    // or connecting again, the message would be wrong.
    if (hall && (hall->IsConnected() || hall->IsConnecting()))
        return;
    ShowPassingTip(kConnectionLostText);
    // Delayed by the tip's own duration, so the player can read why before the screen changes.
    Invoke(sr::String::FromUtf8(kClearRegisterMethod).Get(), kTipSeconds);
}
} // namespace GameHall::UI
