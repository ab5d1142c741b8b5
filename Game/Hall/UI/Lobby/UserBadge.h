#pragma once
// The lobby's badge of the signed-in user: his portrait, which other popups show too
// (`HeadSprite`), and his gold, refreshed on every money event while the badge is enabled. A tap
// opens the personal popup. Main thread.
#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class UserBadge final : public KolviEngine::UserBehaviour
{
    KV_CLASS(UserBadge, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kPersonalSlot = 14;

    // The badge woken last; never cleared.
    static sr::Ref<UserBadge> get_Instance();

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void FindWidgets();
    void RequestHead();
    void OnHeadLoaded(sr::Ref<GameCore::PortraitEntry> entry);
    void OnMoneyRefreshed(sr::Ref<GameCore::GameEvent> event);
    void RefreshGold();
    void OpenPersonalPanel();
    // A new portrait (the personal popup's upload), shown without asking the loader.
    void SetHead(sr::Ref<KolviEngine::Sprite> sprite);
    // Puts `HeadSprite` back into the portrait image.
    void RestoreHead();

    sr::Ref<KolviEngine::UI::Text> goldText;
    sr::Ref<KolviEngine::UI::Image> headImage;
    sr::Ref<KolviEngine::Sprite> HeadSprite;

private:
    void OnClicked(sr::Ref<KolviEngine::GameObject>) { OpenPersonalPanel(); }
};
} // namespace GameHall::UI
