/*
 * Looks up the popup's controls, keeps what the user typed and runs two requests through the
 * account service, one for a code and one for the binding. Both buttons repeat the checks made
 * when an edit ends, so a request goes out only on a stored number that passes. A binding also
 * needs the digest from an earlier code reply, which makes the order send, reply, type, bind. The
 * replies arrive through callbacks that capture this; they take themselves off the service and
 * hand their interface work to the main thread.
 */
#include "Game/Hall/UI/Lobby/BindPhonePanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/PhoneCode.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kBindPhoneTag = "BindPhonePanel";
using Edit = KolviEngine::EngineAction<sr::Ref<sr::String>>;
using Action = KolviEngine::EngineAction<>;

// A tip without the busy icon that blocks touches while it shows.
void ShowBindTip(std::u16string_view text)
{
    GameHall::TipPanel::Show(sr::String::New(text).Get(), false, true, true, BindPhonePanel::kTipSeconds);
}

// A null string counts as empty, so the checks need to handle only one kind of missing text.
std::u16string TextOf(const sr::Ref<sr::String>& text)
{
    return text ? std::u16string(text->View()) : std::u16string();
}

sr::Ref<GameCore::AccountDetails> Profile()
{
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    return current ? current->get_AccountDetails() : nullptr;
}
} // namespace

// These names are looked up as text at run time, IsOpen by the popup host among them, so renaming
// a member here means changing its readers too.
KV_REFLECT(BindPhonePanel, kUiNamespace, "BindPhonePanel", GameCore::kGameAssembly)
{
    b.Static("IsOpen", &BindPhonePanel::IsOpen);
    KV_F(window);
    KV_F(numberInput);
    KV_F(codeInput);
    KV_F(sendButton);
    KV_F(sendLabel);
    KV_F(bindButton);
    KV_F(closeButton);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDestroy);
    KV_M(SetCloseButtonShown);
    KV_M(Close);
    KV_M(OnClickSend);
    KV_M(OnClickBind);
}

// Without the window the method returns early and the other controls stay null. Start, OnEnable,
// SetCloseButtonShown and Close test for that, so they still run on such a panel.
void BindPhonePanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> body = TransformUtil::FindRequired(own, Names::kBindPhoneWindow, kBindPhoneTag);
    window = body ? sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(body.Get())) : nullptr;
    if (!window)
        return;
    numberInput = TransformUtil::FindRequiredComponent<KolviEngine::UI::InputField>(own, Names::kBindPhoneNumberInput, kBindPhoneTag);
    codeInput = TransformUtil::FindRequiredComponent<KolviEngine::UI::InputField>(own, Names::kBindPhoneCodeInput, kBindPhoneTag);
    sendButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kBindPhoneSendButton, kBindPhoneTag);
    sendLabel = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kBindPhoneSendLabel, kBindPhoneTag);
    bindButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kBindPhoneBindButton, kBindPhoneTag);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kBindPhoneCloseButton, kBindPhoneTag);
    if (sendLabel)
        sendLabel->set_text(sr::String::New(kSendText).Get());
}

// The listeners are attached here and not in OnEnable, which runs at each opening and would add
// another set each time.
void BindPhonePanel::Start()
{
    if (numberInput)
        numberInput->get_onEndEdit()->AddListener(Edit::Bind<&BindPhonePanel::OnNumberEntered>(this));
    if (codeInput)
        codeInput->get_onEndEdit()->AddListener(Edit::Bind<&BindPhonePanel::OnCodeEntered>(this));
    if (sendButton)
        sendButton->get_onClick()->AddListener(Action::Bind<&BindPhonePanel::OnClickSend>(this));
    if (bindButton)
        bindButton->get_onClick()->AddListener(Action::Bind<&BindPhonePanel::OnClickBind>(this));
    if (closeButton)
        closeButton->get_onClick()->AddListener(Action::Bind<&BindPhonePanel::Close>(this));
}

void BindPhonePanel::OnEnable()
{
    IsOpen = true;
    // The tween starts from the current scale. A finished close leaves it at 0, so a reopened
    // popup grows again.
    if (window)
        Tweening::DOScale(window.Get(), 1, kScaleSeconds);
}

void BindPhonePanel::OnDestroy()
{
    IsOpen = false;
    // The replies must not reach a panel that is gone; a panel that asked nothing leaves the
    // service unmade.
    if (!m_AskedHall)
        return;
    AccountService& account = AccountService::get_Instance();
    account.ClearOnText();
    account.ClearOnDone();
}

void BindPhonePanel::SetCloseButtonShown(bool shown)
{
    if (closeButton)
        closeButton->get_gameObject()->SetActive(shown);
}

void BindPhonePanel::Close()
{
    // The flag falls before the wheel is offered, because the popup host holds the offer back
    // while this popup counts as open.
    IsOpen = false;
    if (const sr::Ref<HallPopupHost> host = HallPopupHost::get_Instance(); host && host->pendingWheelAmount > 0)
    {
        const int32_t amount = host->pendingWheelAmount;
        // The amount is taken and zeroed before the call, so one pending offer is shown once, even
        // if the call leads back here.
        host->pendingWheelAmount = 0;
        host->ShowLuckyWheel(amount);
    }
    const sr::Ref<KolviEngine::GameObject> panel = get_gameObject();
    if (!window)
    {
        panel->SetActive(false);
        return;
    }
    // The callback holds the panel's object and not this. The object may be destroyed during the
    // half second of the tween, so it is tested before it is switched off.
    Tweening::DOScale(window.Get(), 0, kScaleSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([panel] {
        if (KolviEngine::Object::IsTruthy(panel.Get()))
            panel->SetActive(false);
    }));
}

void BindPhonePanel::OnNumberEntered(sr::Ref<sr::String> text)
{
    number = TextOf(text);
    CheckNumber();
}

// Leaving the input empty keeps the code entered before and shows no tip, unlike the number's
// handler, which stores the empty text and complains.
void BindPhonePanel::OnCodeEntered(sr::Ref<sr::String> text)
{
    if (TextOf(text).empty())
        return;
    code = TextOf(text);
    CheckCode();
}

bool BindPhonePanel::CheckNumber()
{
    if (number.empty())
        ShowBindTip(kEnterNumberTip);
    else if (!PhoneNumber::Matches(number))
        ShowBindTip(kBadNumberTip);
    else
        return true;
    return false;
}

bool BindPhonePanel::CheckCode()
{
    if (code.empty())
    {
        ShowBindTip(kEnterCodeTip);
        return false;
    }
    // One copy serves both tests below, so a reply arriving in between cannot change the digest
    // halfway through the check.
    const std::u16string digest = CodeDigest();
    // No code asked for yet: nothing matches.
    if (!digest.empty() && sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(code)) == digest)
        return true;
    ShowBindTip(kWrongCodeTip);
    return false;
}

std::u16string BindPhonePanel::CodeDigest() const
{
    std::lock_guard lock(m_DigestLock);
    return m_CodeDigest;
}

void BindPhonePanel::OnClickSend()
{
    if (!CheckNumber())
        return;
    GameHall::TipPanel::Show(sr::String::New(kSendingTip).Get(), true, true, true, kTipSeconds);
    AccountService& account = AccountService::get_Instance();
    m_AskedHall = true;
    // The listener is set before the query goes out, so that even an immediate reply finds it.
    account.SetOnText([this](const std::u16string& digest) { OnCodeReply(digest); });
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    account.SendTextQuery(number, me ? TextOf(me->get_NickName()) : std::u16string());
    // The countdown starts with the request and does not wait for the reply.
    PhoneCodeCountdown::Start(sendButton, sendLabel, kSendText);
}

void BindPhonePanel::OnCodeReply(const std::u16string& digest)
{
    {
        std::lock_guard lock(m_DigestLock);
        m_CodeDigest = digest;
    }
    AccountService::get_Instance().ClearOnText();
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([] { GameHall::TipPanel::Hide(); });
}

void BindPhonePanel::OnClickBind()
{
    // The checks stop at the first refusal, so a bad number and a wrong code give one tip and not
    // two.
    if (!CheckNumber() || !CheckCode())
        return;
    AccountService& account = AccountService::get_Instance();
    m_AskedHall = true;
    account.SetOnDone([this](bool ok) { OnBindReply(ok); });
    account.Submit(1, number);
}

void BindPhonePanel::OnBindReply(bool ok)
{
    const std::u16string tip = ok ? kBoundTip : kBindFailedTip;
    const sr::Ref<GameCore::AccountDetails> profile = Profile();
    // A failure writes 0 and so clears the flag, while the number is stored only on success.
    if (profile)
        profile->SetFlag(HallView::kPhoneConfirmedFlag, ok ? 1 : 0);
    AccountService::get_Instance().ClearOnDone();
    if (ok && profile)
        profile->SetText(HallView::kPhoneTextIndex, sr::String::New(number));
    // The tip is shown first, then a success closes the popup, which also releases a held wheel
    // offer. After a failure it stays open for another try.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this, tip, ok] {
        ShowBindTip(tip);
        if (ok)
            Close();
    });
}
} // namespace GameHall::UI
