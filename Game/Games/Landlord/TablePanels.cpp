#include "Game/Games/Landlord/TablePanels.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/TableCommands.h"
#include "ScriptAPI/Attributes.h"

namespace Landlord
{
KV_REFLECT(PanelBase, "Kolvi.Game.Landlord", "PanelBase", GameCore::kGameAssembly) {}

bool PanelBase::Listens(std::string_view name) const
{
    return std::find(NameList.begin(), NameList.end(), name) != NameList.end();
}

KV_REFLECT(LandlordTableController, "Kolvi.Game.Landlord", "LandlordTableController", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::RectTransform>());
    KV_M(Start);
    KV_M(OnDestroy);
}

void LandlordTableController::Start()
{
    CardLogic::get_Instance().Init();
    // The table's game attaches to the room here, so the room's messages reach the relay; the
    // start command reads the room's options from it.
    GameController::Instance()->Enter();
    sr::New<TableStartCommand>()->Execute(nullptr);
}

void LandlordTableController::OnDestroy()
{
    CardLogic::get_Instance().RemoveListeners();
}
} // namespace Landlord
