#include "Game/Hall/UI/Lobby/LoginPasswordPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"
#include "Host/Tween/Tween.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kLoginPasswordTag = "LoginPasswordPanel";
using KolviEngine::UI::InputField;
using Edit = KolviEngine::EngineAction<sr::Ref<sr::String>>;

void ShowPasswordTip(std::u16string_view text)
{
    GameHall::TipPanel::ShowFor(sr::String::New(text).Get(), LoginPasswordPanel::kTipSeconds);
}

std::u16string TextOf(const sr::Ref<sr::String>& text)
{
    return text ? std::u16string(text->View()) : std::u16string();
}

void EmptyInput(InputField* input)
{
    if (input)
        input->set_text(sr::String::Empty().Get());
}

// The signed-in player's record (none before the login).
sr::Ref<GameCore::IUserInfo> Me()
{
    return GameCore::CurrentUser::get_Instance()->get_UserData();
}

// Adds or removes the result listener on the bus of the moment.
template<class Change>
void WithResultListener(LoginPasswordPanel* panel, Change change)
{
    change([panel](auto visit) {
        visit(GameCore::EventId::HallStatusResult, GameCore::EventCallback::Bind<&LoginPasswordPanel::OnResult>(panel));
    });
}
} // namespace

KV_REFLECT(LoginPasswordPanel, kUiNamespace, "LoginPasswordPanel", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_F(oldPasswordInput);
    KV_F(newPasswordInput);
    KV_F(confirmPasswordInput);
    KV_F(closeButton);
    KV_F(okButton);
    KV_F(waiting);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Close);
    KV_M(Submit);
}

void LoginPasswordPanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    const sr::Ref<KolviEngine::Transform> body = TransformUtil::FindRequired(own, Names::kLoginPasswordRoot, kLoginPasswordTag);
    root = body ? sr::Ref<KolviEngine::RectTransform>(sr::As<KolviEngine::RectTransform>(body.Get())) : nullptr;
    if (!root)
        return;
    const auto input = [&](const char* path) {
        return TransformUtil::FindRequiredComponent<InputField>(own, path, kLoginPasswordTag);
    };
    oldPasswordInput = input(Names::kLoginPasswordOldInput);
    newPasswordInput = input(Names::kLoginPasswordNewInput);
    confirmPasswordInput = input(Names::kLoginPasswordConfirmInput);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kLoginPasswordCloseButton,
                                                                                kLoginPasswordTag);
    okButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kLoginPasswordOkButton,
                                                                             kLoginPasswordTag);
}

void LoginPasswordPanel::Start()
{
    requests = &AccountService::get_Instance();
    if (oldPasswordInput)
    {
        oldPasswordInput->get_onValueChanged()->AddListener(Edit::Bind<&LoginPasswordPanel::OnOldChanged>(this));
        oldPasswordInput->get_onEndEdit()->AddListener(Edit::Bind<&LoginPasswordPanel::CheckOldPassword>(this));
    }
    if (newPasswordInput)
        newPasswordInput->get_onValueChanged()->AddListener(Edit::Bind<&LoginPasswordPanel::OnNewChanged>(this));
    if (confirmPasswordInput)
    {
        confirmPasswordInput->get_onValueChanged()->AddListener(Edit::Bind<&LoginPasswordPanel::OnConfirmChanged>(this));
        confirmPasswordInput->get_onEndEdit()->AddListener(Edit::Bind<&LoginPasswordPanel::OnConfirmEdited>(this));
    }
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LoginPasswordPanel::Close>(this));
    if (okButton)
        okButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LoginPasswordPanel::Submit>(this));
    WithResultListener(this, [](auto each) { GameCore::AddSceneListeners(each); });
}

void LoginPasswordPanel::OnEnable()
{
    GameHall::HallView::PopupOpen = true;
    if (root)
        Tweening::DOScale(root.Get(), 1, kScaleSeconds);
}

void LoginPasswordPanel::Close()
{
    const sr::Ref<KolviEngine::GameObject> dialog = get_gameObject();
    if (!root)
    {
        dialog->SetActive(false);
        return;
    }
    Tweening::DOScale(root.Get(), 0, kScaleSeconds)->OnComplete(Tweening::TweenCallback::FromLambda([dialog] {
        if (KolviEngine::Object::IsTruthy(dialog.Get()))
            dialog->SetActive(false);
    }));
}

void LoginPasswordPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
}

void LoginPasswordPanel::OnDestroy()
{
    // The listener would otherwise outlive the panel on the bus.
    WithResultListener(this, [](auto each) { GameCore::RemoveSceneListeners(each); });
}

void LoginPasswordPanel::OnOldChanged(sr::Ref<sr::String> text)
{
    if (!TextOf(text).empty())
        oldPassword = TextOf(text);
}

void LoginPasswordPanel::OnNewChanged(sr::Ref<sr::String> text)
{
    if (!TextOf(text).empty())
        newPassword = TextOf(text);
}

void LoginPasswordPanel::OnConfirmChanged(sr::Ref<sr::String> text)
{
    confirmPassword = TextOf(text);
}

void LoginPasswordPanel::CheckOldPassword(sr::Ref<sr::String> text)
{
    const std::u16string typed = TextOf(text);
    if (typed.empty())
        return;
    oldPassword = typed;
    const sr::Ref<GameCore::IUserInfo> me = Me();
    const std::u16string stored = me ? TextOf(me->get_Credential()) : std::u16string();
    if (sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(oldPassword)) == stored)
        return;
    oldPassword.clear();
    EmptyInput(oldPasswordInput.Get());
    ShowPasswordTip(kWrongOldPasswordTip);
}

void LoginPasswordPanel::OnConfirmEdited(sr::Ref<sr::String> text)
{
    const std::u16string typed = TextOf(text);
    if (typed.empty())
        return;
    confirmPassword = typed;
    if (!newPassword.empty() && newPassword != confirmPassword)
        ShowPasswordTip(kDifferTip);
}

bool LoginPasswordPanel::Validate()
{
    if (oldPassword.empty())
        ShowPasswordTip(kOldMissingTip);
    else if (newPassword.empty())
        ShowPasswordTip(kNewMissingTip);
    else if (confirmPassword.empty())
        ShowPasswordTip(kConfirmMissingTip);
    else if (newPassword.size() < size_t(kMinimumLength))
        ShowPasswordTip(sr::Format(kTooShortFormat, kMinimumLength)->View());
    else if (newPassword == confirmPassword)
        return true;
    else
        ShowPasswordTip(kDifferTip);
    return false;
}

void LoginPasswordPanel::Submit()
{
    if (!Validate())
        return;
    GameHall::TipPanel::Show(sr::String::New(kWaitingTip).Get(), true, true, false, kTipSeconds);
    if (!requests)
        return;
    requests->ChangePassword(oldPassword, newPassword);
    waiting = true;
}

void LoginPasswordPanel::OnResult(sr::Ref<GameCore::GameEvent> event)
{
    if (!waiting)
        return;
    waiting = false;
    const auto* result = sr::As<GameCore::ResultEventBase>(event.Get());
    const bool changed = result && result->Success;
    if (changed)
        if (const sr::Ref<GameCore::IUserInfo> me = Me())
            me->set_Credential(sr::String::FromUtf8(GamePlatform::Md5HexGbk(newPassword)));
    GameHall::TipPanel::Hide();
    ShowPasswordTip(changed ? kChangedTip : kFailedTip);
    EmptyInput(oldPasswordInput.Get());
    EmptyInput(newPasswordInput.Get());
    EmptyInput(confirmPasswordInput.Get());
}
} // namespace GameHall::UI
