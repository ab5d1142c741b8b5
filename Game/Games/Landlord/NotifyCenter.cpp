#include "Game/Games/Landlord/NotifyCenter.h"

#include <algorithm>
#include <unordered_map>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace Landlord
{
namespace
{
constexpr const char* kHubTag = "Landlord notices";

struct NamedPanel
{
    std::string Name;
    sr::Ref<PanelBase> Panel;
};
struct NamedObject
{
    std::string Name;
    sr::Ref<sr::Object> Object;
};
} // namespace

// The hub's tables, kept by a static root. Posts walk a per-name list of the listening panels,
// built on the name's first post after the panels changed and copied for the walk, so a panel
// may register or post inside a notification.
class NotifyTables final : public sr::Object
{
    KV_CLASS(NotifyTables, sr::Object)
public:
    sr::Vector<sr::Ref<PanelBase>> Panels;
    std::vector<std::string> PanelNames;
    sr::Vector<sr::Ref<sr::Object>> Objects;
    std::vector<std::string> ObjectNames;
    std::unordered_map<std::string, const sr::ClassInfo*> Commands;
    // Per name, the positions in `Panels` of the panels listening to it.
    std::unordered_map<std::string, std::vector<uint32_t>> Listeners;

    static NotifyTables& Get()
    {
        static sr::StaticRef<NotifyTables> tables;
        if (!tables)
            tables = sr::New<NotifyTables>();
        return *tables;
    }
    void PanelsChanged() { Listeners.clear(); }
    // The listeners of the name, copied.
    sr::Vector<sr::Ref<PanelBase>> ListenersOf(const std::string& name)
    {
        auto found = Listeners.find(name);
        if (found == Listeners.end())
        {
            std::vector<uint32_t> at;
            for (size_t i = 0; i < Panels.size(); ++i)
                if (Panels[i]->Listens(name))
                    at.push_back(uint32_t(i));
            found = Listeners.emplace(name, std::move(at)).first;
        }
        sr::Vector<sr::Ref<PanelBase>> list;
        list.reserve(found->second.size());
        for (const uint32_t i : found->second)
            list.push_back(Panels[i]);
        return list;
    }
    void DropPanel(PanelBase* panel)
    {
        const auto at = std::find_if(Panels.begin(), Panels.end(), [panel](const sr::Ref<PanelBase>& p) { return p.Get() == panel; });
        if (at == Panels.end())
            return;
        PanelNames.erase(PanelNames.begin() + (at - Panels.begin()));
        Panels.erase(at);
        PanelsChanged();
    }
    void DropPanelNamed(const std::string& name)
    {
        const auto at = std::find(PanelNames.begin(), PanelNames.end(), name);
        if (at == PanelNames.end())
            return;
        Panels.erase(Panels.begin() + (at - PanelNames.begin()));
        PanelNames.erase(at);
        PanelsChanged();
    }
};

KV_REFLECT(NotifyTables, "Kolvi.Game.Landlord", "NotifyTables", GameCore::kGameAssembly)
{
    b.Trace(&NotifyTables::Panels);
    b.Trace(&NotifyTables::Objects);
}
KV_REFLECT(TableCommand, "Kolvi.Game.Landlord", "TableCommand", GameCore::kGameAssembly) {}
KV_REFLECT(RecordNotice, "Kolvi.Game.Landlord", "RecordNotice", GameCore::kGameAssembly) {}

void TableCommand::RegisterObject(sr::Object* object, const std::string& name)
{
    NotifyCenter::RegisterObject(object, name);
}

void TableCommand::RegisterPanel(PanelBase* panel)
{
    NotifyCenter::RegisterPanel(panel);
}

void NotifyCenter::Post(std::string_view name, sr::Object* argument)
{
    NotifyTables& tables = NotifyTables::Get();
    const std::string key(name);
    if (const auto command = tables.Commands.find(key); command != tables.Commands.end())
    {
        const sr::Ref<sr::Object> instance = sr::NewObject(*command->second);
        if (TableCommand* run = sr::As<TableCommand>(instance.Get()))
            run->Execute(argument);
        else
            GameCore::LogWithStack("The handler of " + key + " is not a table command", kHubTag);
    }
    // A copy: the panels may change the tables meanwhile.
    const sr::Vector<sr::Ref<PanelBase>> listeners = tables.ListenersOf(key);
    for (const sr::Ref<PanelBase>& panel : listeners)
    {
        if (!panel->IsAlive())
        {
            tables.DropPanel(panel.Get()); // its object was destroyed
            continue;
        }
        panel->OnNotification(name, argument);
    }
}

void NotifyCenter::RegisterPanel(PanelBase* panel)
{
    if (!panel || !panel->IsAlive())
    {
        GameCore::LogWithStack("No panel to register", kHubTag);
        return;
    }
    NotifyTables& tables = NotifyTables::Get();
    const sr::Ref<KolviEngine::GameObject> object = panel->get_gameObject();
    if (object)
        tables.DropPanelNamed(GameCore::Utf8(object->get_name().Get()));
    panel->GetNotificationNames();
    const std::string name = panel->GetPanelName();
    tables.DropPanelNamed(name);
    tables.DropPanel(panel);
    tables.Panels.push_back(sr::Ref<PanelBase>(panel));
    tables.PanelNames.push_back(name);
    tables.PanelsChanged();
}

void NotifyCenter::RegisterObject(sr::Object* object, const std::string& name)
{
    NotifyTables& tables = NotifyTables::Get();
    const auto at = std::find(tables.ObjectNames.begin(), tables.ObjectNames.end(), name);
    if (at != tables.ObjectNames.end())
    {
        tables.Objects[size_t(at - tables.ObjectNames.begin())] = sr::Ref<sr::Object>(object);
        return;
    }
    tables.ObjectNames.push_back(name);
    tables.Objects.push_back(sr::Ref<sr::Object>(object));
}

sr::Ref<sr::Object> NotifyCenter::FindObject(std::string_view name)
{
    NotifyTables& tables = NotifyTables::Get();
    const auto at = std::find(tables.ObjectNames.begin(), tables.ObjectNames.end(), name);
    return at == tables.ObjectNames.end() ? nullptr : tables.Objects[size_t(at - tables.ObjectNames.begin())];
}

void NotifyCenter::SetHandler(std::string_view name, const sr::ClassInfo& commandClass)
{
    NotifyTables::Get().Commands[std::string(name)] = &commandClass;
}

sr::Ref<PanelBase> NotifyCenter::FindPanel(std::string_view name)
{
    NotifyTables& tables = NotifyTables::Get();
    const auto at = std::find(tables.PanelNames.begin(), tables.PanelNames.end(), name);
    return at == tables.PanelNames.end() ? nullptr : tables.Panels[size_t(at - tables.PanelNames.begin())];
}

size_t NotifyCenter::PanelCount()
{
    return NotifyTables::Get().Panels.size();
}

void NotifyCenter::Clear()
{
    NotifyTables& tables = NotifyTables::Get();
    tables.Panels.clear();
    tables.PanelNames.clear();
    tables.Objects.clear();
    tables.ObjectNames.clear();
    tables.Commands.clear();
    tables.PanelsChanged();
}
} // namespace Landlord
