#include "Game/Hall/UI/Lobby/LobbyWidgets.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/NoticeListPanel.h"
#include "Game/Hall/UI/UiUtil.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
KV_REFLECT(FeatureTag, kUiNamespace, "FeatureTag", GameCore::kGameAssembly)
{
    KV_M(Start);
}

void FeatureTag::AddFeature(int32_t id)
{
    if (std::find(features.begin(), features.end(), id) == features.end())
        features.push_back(id);
}

bool FeatureTag::AnyOn() const
{
    const RemoteSettings& settings = RemoteSettings::get_Instance();
    return std::any_of(features.begin(), features.end(), [&settings](int32_t id) { return settings.IsEnabled(id); });
}

void FeatureTag::Start()
{
    get_gameObject()->SetActive(AnyOn());
}

KV_REFLECT(NoticeListItem, kUiNamespace, "NoticeListItem", GameCore::kGameAssembly)
{
    KV_F(titleText);
    KV_F(secondText);
    KV_F(noticeId);
    KV_F(owner);
    KV_F(initialised);
    KV_M(Start);
    KV_M(OnClick);
}

void NoticeListItem::Start()
{
    Initialise();
}

void NoticeListItem::Initialise()
{
    if (initialised)
        return;
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    const sr::Ref<KolviEngine::Transform> title = TransformUtil::FindRequired(transform.Get(), Names::kNoticeRowTitle, "NoticeListItem");
    const sr::Ref<KolviEngine::Transform> second =
        TransformUtil::FindRequired(transform.Get(), Names::kNoticeRowSubtitle, "NoticeListItem");
    if (!title || !second)
        return;
    titleText = title->GetComponent<KolviEngine::UI::Text>();
    secondText = second->GetComponent<KolviEngine::UI::Text>();
    const sr::Ref<KolviEngine::UI::Button> button = get_gameObject()->AddComponent<KolviEngine::UI::Button>();
    button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&NoticeListItem::OnClick>(this));
    initialised = true;
}

void NoticeListItem::Bind(const NoticeEntry& entry)
{
    Initialise();
    noticeId = entry.id;
    if (!initialised)
        return;
    titleText->set_text(sr::String::New(entry.title).Get());
    secondText->set_text(sr::String::New(entry.subtitle).Get());
}

void NoticeListItem::OnClick()
{
    if (owner)
        owner->ShowNotice(noticeId);
}
} // namespace GameHall::UI
