#pragma once
// The player's own side of the table, the scene's `Bet15PlayerPanel`: name and coins, the banker
// or player icon with its caption, the second pair of apply and leave banker buttons, and one row
// per area holding an own stake (the area's name, its number and the stake) with the count of
// those areas and their sum. Rows are copies of the "RowTemplate" child named by the area index,
// each with "Name", "Number" and "Stake" texts. Installs itself when it wakes. Main thread.
#include <cstdint>

#include "Game/Games/Bet15/Bet15Views.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Bet15::Scene
{
class Bet15PlayerPanel final : public KolviEngine::UserBehaviour, public Bet15::Bet15PlayerPanel
{
    KV_CLASS(Bet15PlayerPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRowTemplatePath = "RowTemplate";
    static constexpr const char* kRolePath = "Role";
    static constexpr const char* kRoleCaptionPath = "Caption";
    static constexpr const char* kRowNamePath = "Name";
    static constexpr const char* kRowNumberPath = "Number";
    static constexpr const char* kRowStakePath = "Stake";
    static constexpr const char* kBankerSprite = "bet15_role_banker";
    static constexpr const char* kPlayerSprite = "bet15_role_player";
    static constexpr const char16_t* kBankerCaption = u"庄家";
    static constexpr const char16_t* kPlayerCaption = u"闲家";
    // The count and the sum while no rows stand.
    static constexpr const char16_t* kNoRowsText = u"0";

    void Awake();
    void OnDestroy();
    void ShowBankerIcon() override;
    void ShowPlayerIcon();
    void ShowCancelState() override;
    void ShowApplyState() override;
    void SetLeaveInteractable(bool interactable) override;
    void RefreshPlayer() override;
    void RefreshCounts();
    void ClearRows() override;
    void RebuildRows() override;
    void AddRow(int32_t area);

    sr::Ref<KolviEngine::Component> applyButton;
    sr::Ref<KolviEngine::UI::Button> leaveButton;
    sr::Ref<KolviEngine::UI::Image> roleImage;
    sr::Ref<KolviEngine::UI::Text> scoreText;
    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> areaCountText;
    sr::Ref<KolviEngine::UI::Text> betSumText;
    sr::Ref<KolviEngine::GameObject> rowTemplate;
    sr::Ref<KolviEngine::Transform> rowParent;

private:
    void ShowRole(const char* sprite, const char16_t* caption);
};
} // namespace Bet15::Scene
