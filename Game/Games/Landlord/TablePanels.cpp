#include "Game/Games/Landlord/TablePanels.h"

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Attributes.h"

namespace Landlord
{
KV_REFLECT(PanelBase, "Kolvi.Game.Landlord", "PanelBase", GameCore::kGameAssembly) {}

KV_REFLECT(LandlordTableController, "Kolvi.Game.Landlord", "LandlordTableController", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::RectTransform>());
}
} // namespace Landlord
