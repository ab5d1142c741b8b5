#include "Game/Hall/UI/Lobby/UserBadge.h"

#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventId.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kTag = "UserBadge";

sr::StaticRef<UserBadge>& LiveBadge()
{
    static sr::StaticRef<UserBadge> badge;
    return badge;
}

GameCore::IUserInfo* SignedInUser()
{
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    return current ? current->get_UserData().Get() : nullptr;
}
} // namespace

KV_REFLECT(UserBadge, kUiNamespace, "UserBadge", GameCore::kGameAssembly)
{
    KV_F(goldText);
    KV_F(headImage);
    KV_F(HeadSprite);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnHeadLoaded);
    KV_M(OnMoneyRefreshed);
    KV_M(OpenPersonalPanel);
    KV_M(SetHead);
    KV_M(RestoreHead);
    KV_M(OnClicked);
}

sr::Ref<UserBadge> UserBadge::get_Instance()
{
    UserBadge* badge = LiveBadge().Get();
    return KolviEngine::Object::IsTruthy(badge) ? sr::Ref<UserBadge>(badge) : nullptr;
}

void UserBadge::Awake()
{
    LiveBadge() = this;
    FindWidgets();
}

void UserBadge::FindWidgets()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    if (const sr::Ref<KolviEngine::Transform> gold = TransformUtil::FindRequired(transform.Get(), Names::kBadgeGold, kTag))
        goldText = gold->GetComponent<KolviEngine::UI::Text>();
    if (const sr::Ref<KolviEngine::Transform> head = TransformUtil::FindRequired(transform.Get(), Names::kBadgeHead, kTag))
        headImage = head->GetComponent<KolviEngine::UI::Image>();
}

void UserBadge::Start()
{
    // The request first: a loader answering from its memory cache calls back inside it, so the
    // sprite taken next is the loaded one.
    RequestHead();
    if (headImage)
        HeadSprite = headImage->get_sprite();
    const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    relay->Callback(GameCore::PointerEventRelay::Click) = GameCore::ObjectCallback::Bind<&UserBadge::OnClicked>(this);
}

void UserBadge::RequestHead()
{
    GameCore::IUserInfo* user = SignedInUser();
    GameCore::UserList* users = GameCore::UserList::get_Instance();
    if (!user || !users)
        return;
    auto* extra = dynamic_cast<GameCore::IUserExtra*>(user);
    const sr::Ref<sr::String> address = extra ? extra->get_PortraitUrl() : nullptr;
    users->LoadPortrait(user->get_UserId(), user->get_FaceId(), user->get_PortraitFlag(),
                        GameCore::PortraitCallback::Bind<&UserBadge::OnHeadLoaded>(this),
                        address ? address->ToUtf8() : std::string());
}

void UserBadge::OnHeadLoaded(sr::Ref<GameCore::PortraitEntry> entry)
{
    if (!entry || !entry->Sprite)
        return;
    SetHead(entry->Sprite);
}

void UserBadge::SetHead(sr::Ref<KolviEngine::Sprite> sprite)
{
    HeadSprite = sprite;
    if (headImage)
        headImage->set_sprite(sprite.Get());
}

void UserBadge::RestoreHead()
{
    if (headImage)
        headImage->set_sprite(HeadSprite.Get());
}

void UserBadge::OnEnable()
{
    RefreshGold();
    GameCore::AddSceneListeners([this](auto visit) {
        visit(GameCore::EventId::FeatureResultA, GameCore::EventCallback::Bind<&UserBadge::OnMoneyRefreshed>(this));
    });
}

void UserBadge::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(GameCore::EventId::FeatureResultA, GameCore::EventCallback::Bind<&UserBadge::OnMoneyRefreshed>(this));
    });
}

void UserBadge::OnMoneyRefreshed(sr::Ref<GameCore::GameEvent>)
{
    RefreshGold();
}

void UserBadge::RefreshGold()
{
    GameCore::IUserInfo* user = SignedInUser();
    if (!goldText || !user)
        return;
    const sr::Ref<sr::String> text = sr::String::FromUtf8(std::to_string(user->get_Balance()));
    goldText->set_text(text.Get());
}

void UserBadge::OpenPersonalPanel()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<HallPopupHost> host = view ? view->get_PopupHost() : nullptr;
    if (host)
        host->ShowPopup(kPersonalSlot);
}
} // namespace GameHall::UI
