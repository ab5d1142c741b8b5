#include "Game/Hall/UI/Lobby/WebFormPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/Threads/ThreadManager.h"

namespace GameHall::UI
{
using KolviEngine::UI::InputField;

namespace
{
void ShowTip(const std::u16string& text)
{
    const sr::Ref<sr::String> shown = sr::String::New(text);
    TipPanel::ShowFor(shown.Get(), WebFormPanel::kTipSeconds);
}

// The message of a reply that is an object with a text message; none otherwise.
std::optional<std::u16string> MessageOf(const GamePlatform::HttpRequest& request)
{
    const GamePlatform::JsonValue reply = GamePlatform::JsonReader::Parse(std::u16string_view(sr::Utf8ToUtf16(request.get_Text())));
    const GamePlatform::JsonValue* message = reply.Find(WebFormPanel::kMessageMember);
    const std::optional<std::u16string_view> text = message ? message->AsText() : std::nullopt;
    return text ? std::optional(std::u16string(*text)) : std::nullopt;
}
} // namespace

KV_REFLECT(WebFormPanel, kUiNamespace, "WebFormPanel", GameCore::kGameAssembly)
{
    KV_F(m_First).Private();
    KV_F(m_Confirmation).Private();
    KV_F(m_Third).Private();
    KV_F(m_Fourth).Private();
    KV_F(m_Submit).Private();
    KV_M(Awake);
    KV_M(Submit);
    KV_M(Clear);
}

void WebFormPanel::Awake()
{
    const sr::Ref<KolviEngine::Transform> group = TransformUtil::FindRequired(get_transform().Get(), kInputGroup, kTag);
    sr::Ref<InputField>* fields[4] = {&m_First, &m_Confirmation, &m_Third, &m_Fourth};
    for (int i = 0; i < 4; ++i)
        if (const sr::Ref<KolviEngine::Transform> child = TransformUtil::FindRequired(group.Get(), kInputNames[i], kTag))
            *fields[i] = child->GetComponent<InputField>();
    if (const sr::Ref<KolviEngine::Transform> submit = TransformUtil::FindRequired(get_transform().Get(), kSubmitButton, kTag))
        m_Submit = submit->GetComponent<KolviEngine::UI::Button>();
    if (m_Submit)
        m_Submit->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&WebFormPanel::Submit>(this));
}

std::u16string WebFormPanel::TextOf(int index) const
{
    const sr::Ref<InputField>* fields[4] = {&m_First, &m_Confirmation, &m_Third, &m_Fourth};
    const sr::Ref<sr::String> text = *fields[index] ? (*fields[index])->get_text() : nullptr;
    return text ? std::u16string(text->View()) : std::u16string();
}

void WebFormPanel::Submit()
{
    const std::u16string first = TextOf(0), third = TextOf(2), fourth = TextOf(3);
    if (first.empty())
        return ShowTip(kFirstEmptyText);
    if (first != TextOf(1))
        return ShowTip(kMismatchText);
    if (third.empty())
        return ShowTip(kThirdEmptyText);
    if (fourth.empty())
        return ShowTip(kFourthEmptyText);
    Send(first, third, fourth);
    Clear();
    const sr::Ref<sr::String> sending = sr::String::New(kSendingText);
    TipPanel::Show(sending.Get(), true, false, false, kTipSeconds);
}

void WebFormPanel::Send(const std::u16string& first, const std::u16string& third, const std::u16string& fourth)
{
    const std::string url = sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetFormUrl());
    // The platform's request refuses a second one of an address only while the first has no key
    // yet, so a running form (keyed by its action) is looked for here.
    if (GamePlatform::HttpRequest::IsRunning(url, kActionValue))
    {
        GameCore::Log("a form is being sent already", kTag);
        return;
    }
    const std::shared_ptr<GamePlatform::HttpRequest> request = GamePlatform::HttpRequest::Get(url, &WebFormPanel::OnReply);
    if (!request)
        return;
    request->set_Key(kActionValue);
    request->AddParameter(kActionParameter, kActionValue);
    const std::u16string* values[3] = {&first, &third, &fourth};
    // Escaped, so a typed "&" or "=" cannot change the parameters sent.
    for (int i = 0; i < 3; ++i)
        request->AddParameter(kValueParameters[i], KolviEngine::WWW::EscapeURL(sr::String::New(*values[i]).Get())->ToUtf8());
    request->StartThread();
}

void WebFormPanel::Clear()
{
    for (const sr::Ref<InputField>* field : {&m_First, &m_Confirmation, &m_Third, &m_Fourth})
        if (*field)
            (*field)->set_text(sr::String::New(u"").Get());
}

void WebFormPanel::OnReply(GamePlatform::HttpRequest& request)
{
    const std::optional<std::u16string> message = request.IsError ? std::nullopt : MessageOf(request);
    if (!message)
    {
        // The start of the reply is enough to tell what came.
        GameCore::Log("the form reply was no message: " + request.get_Text().substr(0, 200), kTag);
        // The busy tip goes before the failure shows, so it never stays.
        return GamePlatform::ThreadUtil::RunOnMainThreadAndWait([] {
            TipPanel::Hide();
            ShowTip(kFailedText);
        });
    }
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([text = *message] {
        ShowTip(text);
        // The form changes the money.
        BankService::get_Instance().RequestInfo();
    });
}
} // namespace GameHall::UI
