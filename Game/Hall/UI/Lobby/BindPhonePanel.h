#pragma once
// The lobby popup that binds a phone number to the account: the hall sends a code by SMS
// (117/1) and answers with the code's digest, against which the typed code is checked before the
// binding goes out (112/1). The send button stays locked for 60 s after each request, also while
// the popup is closed. The lobby opens the popup by force, without its close button, for an
// account without a confirmed phone; while it is open the popup host holds back a lucky-wheel
// offer, which the close then shows. Main thread, but for the two replies (see the handlers).
#include <mutex>
#include <string>

#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class BindPhonePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BindPhonePanel, KolviEngine::UserBehaviour)
public:
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr const char16_t* kSendText = u"获取验证码";
    static constexpr const char16_t* kEnterNumberTip = u"请输入手机号码";
    static constexpr const char16_t* kBadNumberTip = u"手机号码格式不正确";
    static constexpr const char16_t* kEnterCodeTip = u"请输入验证码";
    static constexpr const char16_t* kWrongCodeTip = u"验证码错误";
    static constexpr const char16_t* kSendingTip = u"正在发送验证码…";
    static constexpr const char16_t* kBoundTip = u"手机绑定成功";
    static constexpr const char16_t* kBindFailedTip = u"手机绑定失败";

    // True from the popup's enabling until its close; the popup host reads it by name.
    static inline bool IsOpen = false;

    void Awake();
    void Start();
    void OnEnable();
    void OnDestroy();
    void SetCloseButtonShown(bool shown);
    void Close();
    void OnNumberEntered(sr::Ref<sr::String> text);
    void OnCodeEntered(sr::Ref<sr::String> text);
    void OnClickSend();
    void OnClickBind();
    // The checks; each refusal shows its tip.
    bool CheckNumber();
    bool CheckCode();
    // The code's digest from the hall; may come on the thread that reads the reply.
    void OnCodeReply(const std::u16string& digest);
    // The binding's result; may come on the thread that reads the reply.
    void OnBindReply(bool ok);

    sr::Ref<KolviEngine::RectTransform> window;
    sr::Ref<KolviEngine::UI::InputField> numberInput;
    sr::Ref<KolviEngine::UI::InputField> codeInput;
    sr::Ref<KolviEngine::UI::Button> sendButton;
    sr::Ref<KolviEngine::UI::Text> sendLabel;
    sr::Ref<KolviEngine::UI::Button> bindButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    std::u16string number, code;

    std::u16string CodeDigest() const;

private:
    // The digest is written by the reply's thread and read by the checks.
    mutable std::mutex m_DigestLock;
    std::u16string m_CodeDigest;
    // A reply listener was given to the account service.
    bool m_AskedHall = false;
};
} // namespace GameHall::UI
