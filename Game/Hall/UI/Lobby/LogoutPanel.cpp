/*
 * Fills the logout popup and wires its two buttons. Awake finds the parts under the panel's
 * transform, and Start then reads the user and the avatar and adds the click listeners, so it
 * depends on the fields Awake set. The shared PopupOpen flag follows the panel's enabled state,
 * not its buttons. Confirm hands over to AppRoot and leaves the panel as it is.
 */
#include "Game/Hall/UI/Lobby/LogoutPanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kLogoutTag = "LogoutPanel";

} // namespace

KV_REFLECT(LogoutPanel, kUiNamespace, "LogoutPanel", GameCore::kGameAssembly)
{
    KV_F(nicknameText);
    KV_F(avatarImage);
    KV_F(closeButton);
    KV_F(confirmButton);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Close);
    KV_M(Confirm);
}

void LogoutPanel::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    nicknameText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kLogoutNickname, kLogoutTag);
    avatarImage = TransformUtil::FindRequiredComponent<KolviEngine::UI::Image>(own, Names::kLogoutAvatar, kLogoutTag);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kLogoutCloseButton, kLogoutTag);
    confirmButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kLogoutConfirmButton, kLogoutTag);
}

void LogoutPanel::Start()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    // With no user data the text stays as it was. A missing avatar source is different: Current()
    // then gives null, and that null is set as the sprite.
    if (nicknameText && me)
        nicknameText->set_text(me->get_NickName().Get());
    if (avatarImage)
        avatarImage->set_sprite(LobbyAvatar::Current().Get());
    // Listeners are added in Start and not in OnEnable, because OnEnable runs again at every show
    // and would stack a second listener on the same button.
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LogoutPanel::Close>(this));
    if (confirmButton)
        confirmButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&LogoutPanel::Confirm>(this));
}

void LogoutPanel::OnEnable()
{
    GameHall::HallView::PopupOpen = true;
}

void LogoutPanel::OnDisable()
{
    // Close does not touch the flag itself. It is cleared here, once the closer has deactivated
    // the panel at the end of its animation.
    GameHall::HallView::PopupOpen = false;
}

void LogoutPanel::Close()
{
    // The prefab carries the closer; a panel made without one gets the default.
    get_gameObject()->GetOrAddComponent<ScaleOutCloser>()->Close();
}

void LogoutPanel::Confirm()
{
    if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
        root->BackToLogin();
    else
        GameCore::LogWithStack("no application root to go back to the login screen", kLogoutTag);
}
} // namespace GameHall::UI
