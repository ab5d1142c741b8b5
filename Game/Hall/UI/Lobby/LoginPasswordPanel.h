#pragma once
// The lobby popup that changes the hall account's password. The old password is checked here
// against the digest the user record keeps (the one the login sent); the change goes out as
// 115/3 and, once the hall confirms it, the record takes the new digest so that the next check
// matches the server again. Only the result of its own request is heard. Main thread.
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"

namespace GameHall
{
class AccountService;
}

namespace GameHall::UI
{
class LoginPasswordPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(LoginPasswordPanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr int32_t kMinimumLength = 6;
    static constexpr const char16_t* kWrongOldPasswordTip = u"原密码错误";
    static constexpr const char16_t* kOldMissingTip = u"请输入原密码";
    static constexpr const char16_t* kNewMissingTip = u"请输入新密码";
    static constexpr const char16_t* kConfirmMissingTip = u"请再次输入新密码";
    // {0}: the minimum length.
    static constexpr const char16_t* kTooShortFormat = u"新密码不能少于{0}位";
    static constexpr const char16_t* kDifferTip = u"两次输入的密码不一致";
    static constexpr const char16_t* kWaitingTip = u"正在修改密码…";
    static constexpr const char16_t* kChangedTip = u"密码修改成功";
    static constexpr const char16_t* kFailedTip = u"密码修改失败";

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Close();
    void Submit();
    // True when the request may go out; each refusal shows its tip.
    bool Validate();
    // The end of editing the old input: a password whose digest is not the stored one is emptied.
    void CheckOldPassword(sr::Ref<sr::String> text);
    void OnConfirmEdited(sr::Ref<sr::String> text);
    void OnOldChanged(sr::Ref<sr::String> text);
    void OnNewChanged(sr::Ref<sr::String> text);
    void OnConfirmChanged(sr::Ref<sr::String> text);
    // 0x80000014, the password change's result.
    void OnResult(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::RectTransform> root;
    sr::Ref<KolviEngine::UI::InputField> oldPasswordInput;
    sr::Ref<KolviEngine::UI::InputField> newPasswordInput;
    sr::Ref<KolviEngine::UI::InputField> confirmPasswordInput;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::Button> okButton;
    std::u16string oldPassword, newPassword, confirmPassword;
    // Set in `Start`; the request goes out only while it is.
    AccountService* requests = nullptr;
    bool waiting = false;
};
} // namespace GameHall::UI
