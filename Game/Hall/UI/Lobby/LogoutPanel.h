#pragma once
// The lobby popup that leaves the account: the player's nickname and avatar, a button that closes
// the popup and one that goes back to the login screen through the application root. Main thread.
#include <functional>

#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
// The avatar the lobby's user badge shows, which the logout and rank panels show too; the badge
// sets the source when it wakes. Unset (or giving null): no avatar.
struct LobbyAvatar
{
    static inline std::function<sr::Ref<KolviEngine::Sprite>()> headSprite;
    static sr::Ref<KolviEngine::Sprite> Current() { return headSprite ? headSprite() : nullptr; }
};

class LogoutPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(LogoutPanel, KolviEngine::UserBehaviour)
public:
    void Awake();
    // The nickname and the avatar are taken here, once.
    void Start();
    void OnEnable();
    void OnDisable();
    void Close();
    void Confirm();

    sr::Ref<KolviEngine::UI::Text> nicknameText;
    sr::Ref<KolviEngine::UI::Image> avatarImage;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::UI::Button> confirmButton;
};
} // namespace GameHall::UI
