#pragma once
// The private room's summary when the room is over: a row per player in chair order with the
// player's four totals and the overall total, the room number, a share button and a leave button.
// Rows are added at each summary; earlier ones stay.
#include <array>
#include <string>

#include "Game/Games/Landlord/TablePanels.h"
#include "UI/Graphics/Text.h"

namespace Landlord
{
class RoomSummaryPanel final : public PanelBase
{
    KV_CLASS(RoomSummaryPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "RoomSummaryPanel";
    static constexpr const char* kContent = "Content";
    static constexpr const char* kShareButton = "Content/Share";
    static constexpr const char* kLeaveButton = "Content/Leave";
    static constexpr const char* kRoomNumberLabel = "Content/RoomNumber";
    static constexpr const char* kRowTemplate = "Content/Rows/Row";
    // The row's children.
    static constexpr const char* kFlag = "Flag";
    static constexpr const char* kAvatar = "Avatar";
    static constexpr const char* kName = "Name";
    static constexpr std::array<const char*, 4> kValues = {"Value0", "Value1", "Value2", "Value3"};
    static constexpr const char* kTotal = "Total";
    static constexpr const char* kAvatarSuffix = "_face_left";

    sr::Ref<KolviEngine::GameObject> Content, ShareButton, LeaveButton, RowTemplate;
    sr::Ref<KolviEngine::UI::Text> RoomNumberLabel;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindControls(); }
    void BindControls();
    void Share();
    void Leave();
};
} // namespace Landlord
