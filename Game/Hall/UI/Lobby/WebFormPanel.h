#pragma once
// The lobby's four-field web form: the first value typed twice, then two more. Submit checks the
// fields in a fixed order, sends the first, third and fourth values to the web service's form
// address, empties the fields and shows a busy tip that the reply's message replaces; the money
// is then queried again, since the form changes it. The reply is read on the request's thread and
// every tip and request it causes runs on the main thread.
#include <string>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"

namespace GameHall::UI
{
class WebFormPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(WebFormPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "WebFormPanel";
    static constexpr const char* kInputGroup = "Inputs";
    // First, confirmation, third and fourth, under the input group.
    static constexpr const char* kInputNames[4] = {"First", "Confirmation", "Third", "Fourth"};
    static constexpr const char* kSubmitButton = "SubmitButton";

    // The service's parameters: the action first, then the three values; the action is the
    // request's duplicate key too, so one submit at a time goes out.
    static constexpr const char* kActionParameter = "action";
    static constexpr const char* kActionValue = "form_submit";
    static constexpr const char* kValueParameters[3] = {"first", "third", "fourth"};
    static constexpr const char16_t* kMessageMember = u"message";

    static constexpr const char16_t* kFirstEmptyText = u"请填写第一项";
    static constexpr const char16_t* kMismatchText = u"两次填写的第一项不一致";
    static constexpr const char16_t* kThirdEmptyText = u"请填写第三项";
    static constexpr const char16_t* kFourthEmptyText = u"请填写第四项";
    static constexpr const char16_t* kSendingText = u"正在提交，请稍候";
    static constexpr const char16_t* kFailedText = u"提交失败，请稍后再试";
    static constexpr float kTipSeconds = 3;

    void Awake();
    void Submit();
    void Send(const std::u16string& first, const std::u16string& third, const std::u16string& fourth);
    void Clear();
    // The request's thread: the reply's message, or the failure text for a failed request or a
    // reply that is no object with a text message.
    static void OnReply(GamePlatform::HttpRequest& request);

private:
    template<class>
    friend class sr::ClassBuilder;
    std::u16string TextOf(int index) const;

    sr::Ref<KolviEngine::UI::InputField> m_First;
    sr::Ref<KolviEngine::UI::InputField> m_Confirmation;
    sr::Ref<KolviEngine::UI::InputField> m_Third;
    sr::Ref<KolviEngine::UI::InputField> m_Fourth;
    sr::Ref<KolviEngine::UI::Button> m_Submit;
};
} // namespace GameHall::UI
