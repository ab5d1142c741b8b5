#include "Game/Hall/UI/Lobby/ContactPanel.h"

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameHall::UI
{
using GameCore::ObjectCallback;
using GameCore::PointerEventRelay;

namespace
{
void LogLine(const char* text)
{
    KolviEngine::Debug::Log(sr::String::FromUtf8(text).Get());
}
} // namespace

KV_REFLECT(ContactPanel, kUiNamespace, "ContactPanel", GameCore::kGameAssembly)
{
    KV_F(m_FirstEntry).Private();
    KV_F(m_SecondEntry).Private();
    KV_F(m_ThirdEntry).Private();
    KV_F(m_Content).Private();
    KV_F(m_Anchor).Private();
    KV_F(m_PopupOffset).Private();
    KV_M(Awake);
    KV_M(Init);
    KV_M(Show);
    KV_M(Hide);
    KV_M(ClearPopupFlag);
    KV_M(OnClickMail);
    KV_M(OnClickPhone);
    KV_M(OnClickMessage);
    KV_M(OnClickBackground);
}

void ContactPanel::Awake()
{
    m_PopupOffset = KolviEngine::Vector3(300, 252, 0);
    Init();
}

void ContactPanel::Init()
{
    const sr::Ref<KolviEngine::Transform> content = TransformUtil::FindRequired(get_transform().Get(), kContent, kTag);
    if (!content)
        return;
    m_Content = sr::As<KolviEngine::RectTransform>(content.Get());
    if (!m_Content)
    {
        GameCore::LogWithStack(std::string("the contact panel's \"") + kContent + "\" is no rectangle", kTag);
        return;
    }
    sr::Ref<KolviEngine::Transform>* entries[3] = {&m_FirstEntry, &m_SecondEntry, &m_ThirdEntry};
    const sr::Ref<ObjectCallback> clicks[3] = {ObjectCallback::Bind<&ContactPanel::OnClickMail>(this),
                                               ObjectCallback::Bind<&ContactPanel::OnClickPhone>(this),
                                               ObjectCallback::Bind<&ContactPanel::OnClickMessage>(this)};
    for (int i = 0; i < 3; ++i)
    {
        *entries[i] = TransformUtil::FindRequired(m_Content.Get(), kEntryNames[i], kTag);
        if (*entries[i])
            GameCore::ComponentUtil::GetOrAddComponent((*entries[i])->get_gameObject().Get())->Callback(PointerEventRelay::Click) =
                clicks[i];
    }
    GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get())->Callback(PointerEventRelay::Click) =
        ObjectCallback::Bind<&ContactPanel::OnClickBackground>(this);
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> grandparent = parent ? parent->get_parent() : nullptr;
    m_Anchor = TransformUtil::FindRequired(grandparent.Get(), kAnchor, kTag);
}

void ContactPanel::Show()
{
    if (m_Content)
        m_Content->get_gameObject()->SetActive(true);
    // A clear still pending from a quick hide before would drop the flag while the panel shows.
    CancelInvoke(sr::String::FromUtf8(kClearFlagMethod).Get());
    GameHall::HallView::PopupOpen = true;
}

void ContactPanel::Hide()
{
    if (m_Content)
        m_Content->get_gameObject()->SetActive(false);
    Invoke(sr::String::FromUtf8(kClearFlagMethod).Get(), kFlagSeconds);
}

void ContactPanel::ClearPopupFlag()
{
    GameHall::HallView::PopupOpen = false;
}

void ContactPanel::Contact(int32_t kind)
{
    const RemoteSettings& settings = RemoteSettings::get_Instance();
    std::u16string first, second;
    if (kind == kPhone)
        first = settings.get_TextA();
    else if (kind == kMessage)
        first = settings.get_TextB();
    else if (kind == kMail)
        second = settings.get_TextC();
    GamePlatform::NativeBridge::get_Instance()->Contact(kind, first, second, u"");
}

void ContactPanel::OnClickMail(sr::Ref<KolviEngine::GameObject>)
{
    Contact(kMail);
    LogLine("contact: mail");
}

void ContactPanel::OnClickPhone(sr::Ref<KolviEngine::GameObject>)
{
    Contact(kPhone);
    LogLine("contact: phone");
}

void ContactPanel::OnClickMessage(sr::Ref<KolviEngine::GameObject>)
{
    Contact(kMessage);
    LogLine("contact: message");
}

void ContactPanel::OnClickBackground(sr::Ref<KolviEngine::GameObject>)
{
    get_gameObject()->SetActive(false);
    LogLine("contact: background");
}
} // namespace GameHall::UI
