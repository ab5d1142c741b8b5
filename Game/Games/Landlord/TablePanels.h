#pragma once
// The landlord table's panel behaviours: `PanelBase`, the base of the table's panels, and the
// table's controller among them. A panel names itself, lists the notifications it wants and
// handles them in `OnNotification`; `NotifyCenter` connects the posters to the panels.
#include <string>
#include <string_view>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"

namespace Landlord
{
class PanelBase : public KolviEngine::UserBehaviour
{
    KV_CLASS(PanelBase, KolviEngine::UserBehaviour)
public:
    // The notification names the panel receives, filled by `GetNotificationNames` when the panel
    // is registered.
    std::vector<std::string> NameList;

    // The key the panel is registered under; the panel's object name when it comes from its prefab.
    virtual std::string GetPanelName() = 0;
    // Appends the panel's notification names to `NameList`.
    virtual void GetNotificationNames() = 0;
    // One notification of `NameList`; the argument is what the poster gave (a boxed record, an
    // event, a value or nothing).
    virtual void OnNotification(std::string_view name, sr::Object* argument) = 0;

    bool Listens(std::string_view name) const;
};

// The table's controller; it sits on the table's canvas object.
class LandlordTableController final : public PanelBase
{
    KV_CLASS(LandlordTableController, PanelBase)
public:
    std::string GetPanelName() override { return "LandlordTableController"; }
    // The table's relay runs from the controller's start to its end; the start enters the game.
    void Start();
    void OnDestroy();
    // The controller takes its messages from the other panels' handlers, not from the hub.
    void GetNotificationNames() override {}
    void OnNotification(std::string_view, sr::Object*) override {}
};
} // namespace Landlord
