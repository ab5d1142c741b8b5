#pragma once
// Each seat's auto-play mark, the own cancel button, and the low-card warning by a seat whose
// player holds one or two cards; and the dialog that asks before the table is left.
#include <array>
#include <cstdint>

#include "Game/Games/Landlord/TablePanels.h"

namespace Landlord
{
class AutoPlayPanel final : public PanelBase
{
    KV_CLASS(AutoPlayPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "AutoPlayPanel";
    // By view seat 2 (own), 0 and 1.
    static constexpr std::array<const char*, 3> kAutoMarks = {"OwnAuto", "Seat0Auto", "Seat1Auto"};
    static constexpr std::array<const char*, 3> kWarnMarks = {"OwnWarn", "Seat0Warn", "Seat1Warn"};
    static constexpr const char* kCancel = "CancelAuto";
    // Rooms with either rule bit keep the marks over a game's end.
    static constexpr int32_t kKeepMarkRules = 0x800000 | 0x100000;

    sr::Ref<KolviEngine::Transform> OwnAutoMark, Seat0AutoMark, Seat1AutoMark;
    sr::Ref<KolviEngine::GameObject> CancelAutoButton;
    sr::Ref<KolviEngine::Transform> OwnWarnMark, Seat0WarnMark, Seat1WarnMark;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void ApplyAutoPlay(int32_t chair, int32_t state);
    // The cancel button: asks the server to switch the own auto-play off; the marks follow its answer.
    void CancelAutoPlay();
    void HideAll();

private:
    // The marks as the table state holds them, every chair.
    void ShowAutoMarks();
};

class LeaveConfirmPanel final : public PanelBase
{
    KV_CLASS(LeaveConfirmPanel, PanelBase)
public:
    static constexpr const char* kPanelName = "LeaveConfirmPanel";
    static constexpr const char* kShowConfirm = "ShowConfirm";
    static constexpr const char* kLeave = "LeaveButton";
    static constexpr const char* kClose = "CloseButton";

    sr::Ref<KolviEngine::GameObject> ConfirmLeaveButton, DialogCloseButton;

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override { NameList.emplace_back(kShowConfirm); }
    void OnNotification(std::string_view name, sr::Object* argument) override;

    void Awake() { BindChildren(); }
    void BindChildren();
    void Leave();
    void Close();
};
} // namespace Landlord
