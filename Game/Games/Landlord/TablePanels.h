#pragma once
// The landlord table's panel behaviours: `PanelBase`, the base of the table's panels, and the
// table's controller among them. What the panels receive and handle comes with the panels.
#include "ScriptAPI/ScriptTypes.h"

namespace Landlord
{
class PanelBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(PanelBase, KolviEngine::UserBehaviour)
};

// The table's controller; it sits on the table's canvas object.
class LandlordTableController final : public PanelBase
{
    KV_CLASS(LandlordTableController, PanelBase)
};
} // namespace Landlord
