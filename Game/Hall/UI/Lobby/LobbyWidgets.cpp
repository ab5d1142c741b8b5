#include "Game/Hall/UI/Lobby/LobbyWidgets.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/NoticeListPanel.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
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

KV_REFLECT(GameLogoImage, kUiNamespace, "GameLogoImage", GameCore::kGameAssembly)
{
    KV_F(image);
    KV_F(rect);
    KV_M(Start);
}

namespace
{
// The game id a game scene is named by; none for another name.
std::optional<int32_t> GameIdOfScene(const std::string& name)
{
    int32_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || name.empty())
        return std::nullopt;
    return id;
}
} // namespace

void GameLogoImage::Start()
{
    rect = sr::As<KolviEngine::RectTransform>(get_transform().Get());
    image = GetComponent<KolviEngine::UI::Image>();
    if (rect)
        UiUtil::Stretch(rect.Get());
    if (!image)
        return;
    if (const std::optional<int32_t> game = SceneLoader::EnterGame() ? GameIdOfScene(SceneLoader::TargetScene()) : std::nullopt)
        if (const sr::Ref<KolviEngine::Sprite> logo = GameCore::ResourceLoader::get_Instance().LoadSpriteFromBundle(
                kLogoSprite, GameCore::BundlePaths::GetBundlePathC(*game)))
        {
            image->set_sprite(logo.Get());
            return;
        }
    const sr::Ref<KolviEngine::Sprite> builtin =
        KolviEngine::Resources::Load<KolviEngine::Sprite>(sr::String::FromUtf8(kBuiltinSprite).Get());
    image->set_sprite(builtin.Get());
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
