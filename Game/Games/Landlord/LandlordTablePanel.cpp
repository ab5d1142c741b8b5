/*
 * Turns the deal timer's notification into the post that starts the own hand's deal, and passes
 * the player's requests to the shared GameController.
 */
#include "Game/Games/Landlord/LandlordTablePanel.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
KV_REFLECT(LandlordTablePanel, "Kolvi.Game.Landlord", "LandlordTablePanel", GameCore::kGameAssembly) {}

void LandlordTablePanel::GetNotificationNames()
{
    NameList.emplace_back(Notice::DealTimer);
}

void LandlordTablePanel::OnNotification(std::string_view name, sr::Object*)
{
    // The deal's timer follows the dealt cards' store, so the hand is there to be drawn.
    if (name == Notice::DealTimer)
        NotifyCenter::Post(CardAreaPanel::kDealHand);
}

void LandlordTablePanel::SendReady(uint8_t value)
{
    GameController::Instance()->SendValue1(value);
}

void LandlordTablePanel::SendCall(int32_t value)
{
    const sr::Ref<GameController> controller = GameController::Instance();
    // The chair is narrowed to a byte and Kind is 0: chair 2 calling 2 sends {2, 0, 2}.
    controller->SendMsg61(LandlordMsg61{uint8_t(controller->OwnChair()), 0, value});
}

void LandlordTablePanel::SendShowHand(const HandShownInfo& info)
{
    // Unlike SendCall, this adds no chair; the caller must have filled it in.
    GameController::Instance()->SendShowHand(info);
}
} // namespace Landlord
