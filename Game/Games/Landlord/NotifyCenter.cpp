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

// Lookups by a view of the name, without making a string.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
} // namespace

// A name's command class and the positions in the hub's panels of the panels listening to it
// (worked out again on the name's first post after the panels changed).
struct NoticeEntry
{
    std::string_view Name; // the key of the entry's node
    const sr::ClassInfo* Command = nullptr;
    std::vector<uint32_t> Listeners;
    bool ListenersKnown = false;
};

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
    // Per name, its entry: made on the name's first use and kept for the process, in a node that
    // never moves, so a poster holding its slot looks nothing up.
    std::unordered_map<std::string, NoticeEntry, NameHash, std::equal_to<>> Names;
    // While a post runs, panels dropped from the table are kept here, so the post's list of
    // plain pointers stays good; the outermost post lets them go.
    int32_t PostDepth = 0;
    sr::Vector<sr::Ref<PanelBase>> Dropped;

    static NotifyTables& Get()
    {
        static sr::StaticRef<NotifyTables> tables;
        if (!tables)
            tables = sr::New<NotifyTables>();
        return *tables;
    }
    void PanelsChanged()
    {
        for (auto& [name, entry] : Names)
            entry.ListenersKnown = false;
    }
    NoticeEntry& EntryOf(std::string_view name)
    {
        auto found = Names.find(name);
        if (found == Names.end())
        {
            found = Names.emplace(std::string(name), NoticeEntry{}).first;
            found->second.Name = found->first;
        }
        return found->second;
    }
    // The positions of the entry's listeners.
    const std::vector<uint32_t>& ListenersOf(NoticeEntry& entry)
    {
        if (!entry.ListenersKnown)
        {
            entry.Listeners.clear();
            for (size_t i = 0; i < Panels.size(); ++i)
                if (Panels[i]->Listens(entry.Name))
                    entry.Listeners.push_back(uint32_t(i));
            entry.ListenersKnown = true;
        }
        return entry.Listeners;
    }
    void Keep(sr::Ref<PanelBase> panel)
    {
        if (PostDepth > 0)
            Dropped.push_back(std::move(panel));
    }
    void DropPanel(PanelBase* panel)
    {
        const auto at = std::find_if(Panels.begin(), Panels.end(), [panel](const sr::Ref<PanelBase>& p) { return p.Get() == panel; });
        if (at == Panels.end())
            return;
        PanelNames.erase(PanelNames.begin() + (at - Panels.begin()));
        Keep(*at);
        Panels.erase(at);
        PanelsChanged();
    }
    void DropPanelNamed(const std::string& name)
    {
        const auto at = std::find(PanelNames.begin(), PanelNames.end(), name);
        if (at == PanelNames.end())
            return;
        Keep(Panels[size_t(at - PanelNames.begin())]);
        Panels.erase(Panels.begin() + (at - PanelNames.begin()));
        PanelNames.erase(at);
        PanelsChanged();
    }
};

KV_REFLECT(NotifyTables, "Kolvi.Game.Landlord", "NotifyTables", GameCore::kGameAssembly)
{
    b.Trace(&NotifyTables::Panels);
    b.Trace(&NotifyTables::Objects);
    b.Trace(&NotifyTables::Dropped);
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
    Post(Resolve(name), argument);
}

NoticeSlot NotifyCenter::Resolve(std::string_view name)
{
    return NoticeSlot(&NotifyTables::Get().EntryOf(name));
}

void NotifyCenter::Post(NoticeSlot slot, sr::Object* argument)
{
    NotifyTables& tables = NotifyTables::Get();
    // Entries never move or go, so the entry stays good through the command and the panels.
    NoticeEntry& entry = *slot.m_Entry;
    const std::string_view name = entry.Name;
    if (const sr::ClassInfo* command = entry.Command)
    {
        const sr::Ref<sr::Object> instance = sr::NewObject(*command);
        if (TableCommand* run = sr::As<TableCommand>(instance.Get()))
            run->Execute(argument);
        else
            GameCore::LogWithStack("The handler of " + std::string(name) + " is not a table command", kHubTag);
    }
    // A copy of the listeners as they are now: the panels may change the tables meanwhile, and
    // what they drop is kept until the outermost post ends.
    const std::vector<uint32_t>& at = tables.ListenersOf(entry);
    constexpr size_t kInline = 32;
    PanelBase* inlineList[kInline];
    std::vector<PanelBase*> longList;
    PanelBase** listeners = inlineList;
    if (at.size() > kInline)
    {
        longList.resize(at.size());
        listeners = longList.data();
    }
    const size_t count = at.size();
    for (size_t i = 0; i < count; ++i)
        listeners[i] = tables.Panels[at[i]].Get();
    ++tables.PostDepth;
    for (size_t i = 0; i < count; ++i)
    {
        PanelBase* panel = listeners[i];
        if (!panel->IsAlive())
        {
            tables.DropPanel(panel); // its object was destroyed
            continue;
        }
        panel->OnNotification(name, argument);
    }
    if (--tables.PostDepth == 0)
        tables.Dropped.clear();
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
    NotifyTables::Get().EntryOf(name).Command = &commandClass;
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
    for (sr::Ref<PanelBase>& panel : tables.Panels)
        tables.Keep(std::move(panel));
    tables.Panels.clear();
    tables.PanelNames.clear();
    tables.Objects.clear();
    tables.ObjectNames.clear();
    // The names keep their slots; what they run and who hears them is forgotten.
    for (auto& [name, entry] : tables.Names)
    {
        entry.Command = nullptr;
        entry.Listeners.clear();
        entry.ListenersKnown = false;
    }
}
} // namespace Landlord
