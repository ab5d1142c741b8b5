#pragma once
// The table's main panel in its least form: it starts the own hand's deal once the dealt cards
// are in `CardLogic`, and sends the ready, call and show-hand requests through the controller.
// The table's second share grows it with the calls, show-hand and warnings it hears.
#include <cstdint>

#include "Game/Games/Landlord/LandlordRecords.h"
#include "Game/Games/Landlord/TablePanels.h"

namespace Landlord
{
class LandlordTablePanel final : public PanelBase
{
    KV_CLASS(LandlordTablePanel, PanelBase)
public:
    static constexpr const char* kPanelName = "LandlordTablePanel";

    std::string GetPanelName() override { return kPanelName; }
    void GetNotificationNames() override;
    void OnNotification(std::string_view name, sr::Object* argument) override;

    // SubId 1: the ready value, no payload for 0.
    void SendReady(uint8_t value);
    // SubId 61: the own chair's call of the value.
    void SendCall(int32_t value);
    // SubId 72: the own show-hand answer.
    void SendShowHand(const HandShownInfo& info);
};
} // namespace Landlord
