#include "Game/Games/Fishing/TableManagementPanel.h"

#include <cstring>
#include <optional>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Platform/Network/NetMessage.h"
#include "UI/Controls/Button.h"

namespace Fishing
{
namespace
{
bool IsFieldEmpty(KolviEngine::UI::InputField* field) { return !field || !field->get_text() || field->get_text()->View().empty(); }
} // namespace

template<class Variant>
TableManagementPanelOf<Variant>::TableManagementPanelOf()
    : m_OnPlayerRow(ListenerOf<PlayerRowEvent, &TableManagementPanelOf::OnPlayerRow>(this)),
      m_OnNotice(ListenerOf<PanelNoticeEvent, &TableManagementPanelOf::OnNotice>(this)),
      m_OnRights(ListenerOf<PanelRightsEvent, &TableManagementPanelOf::OnRights>(this)),
      m_OnPanelBlock(ListenerOf<PanelBlockEvent, &TableManagementPanelOf::OnPanelBlock>(this)),
      m_OnGroupRow(ListenerOf<GroupRowEvent, &TableManagementPanelOf::OnGroupRow>(this)),
      m_OnGroupsDone(ListenerOf<GroupsDoneEvent, &TableManagementPanelOf::OnGroupsDone>(this)),
      m_OnResultRow(ListenerOf<ResultRowEvent, &TableManagementPanelOf::OnResultRow>(this))
{
}

template<class Variant>
template<class Visit>
void TableManagementPanelOf<Variant>::ForEachListener(Visit visit, bool all)
{
    visit(FishEventId::PlayerRow, m_OnPlayerRow);
    if (all)
    {
        visit(FishEventId::PanelBlock, m_OnPanelBlock);
        visit(FishEventId::ResultRow, m_OnResultRow);
        visit(FishEventId::GroupRow, m_OnGroupRow);
    }
    visit(FishEventId::PanelRights, m_OnRights);
    visit(FishEventId::PanelNotice, m_OnNotice);
    visit(FishEventId::GroupsDone, m_OnGroupsDone);
}

template<class Variant>
void TableManagementPanelOf<Variant>::RemoveListeners(bool all)
{
    GameCore::RemoveSceneListeners([this, all](auto visit) { ForEachListener(visit, all); });
}

template<class Variant>
void TableManagementPanelOf<Variant>::Awake()
{
    using Self = TableManagementPanelOf;
    KolviEngine::Transform* root = get_transform().Get();
    const auto bindNamed = [&]<auto Action>(const char* path) {
        if (const sr::Ref<KolviEngine::GameObject> object = GameCore::FindChildObjectLogged(root, path, Variant::kName))
            GameCore::BindClick<Action>(object.Get(), this, Variant::kName);
    };
    bindNamed.template operator()<&Self::CloseAndHide>(kCloseButton);
    bindNamed.template operator()<&Self::ShowPage1>(kPageButtons[0]);
    bindNamed.template operator()<&Self::ShowPage2>(kPageButtons[1]);
    bindNamed.template operator()<&Self::ShowPage3>(kPageButtons[2]);
    bindNamed.template operator()<&Self::SendMode0>(kModeButtons[0]);
    bindNamed.template operator()<&Self::SendMode1>(kModeButtons[1]);
    bindNamed.template operator()<&Self::SendMode2>(kModeButtons[2]);
    // The groups' first two controls are their submits.
    const auto bindSubmit = [&]<auto Action>(KolviEngine::UI::Selectable* control) {
        if (KolviEngine::UI::Button* button = control ? sr::As<KolviEngine::UI::Button>(control) : nullptr)
            GameCore::BindButton<Action>(button, this);
        else
            GameCore::LogWithStack("The management panel lacks a submit button", Variant::kName);
    };
    bindSubmit.template operator()<&Self::SubmitPlayerSetting>(GroupAControl1.Get());
    bindSubmit.template operator()<&Self::SubmitResultChoice>(GroupAControl2.Get());
    bindSubmit.template operator()<&Self::SubmitGroup>(GroupBControl1.Get());
    bindSubmit.template operator()<&Self::SubmitEntryChoice>(GroupBControl2.Get());
    using ToggleAction = KolviEngine::EngineAction<bool>;
    for (const auto& [toggle, action] : {std::pair{ToggleA.Get(), ToggleAction::Bind<&Self::OnToggleAChanged>(this)},
                                         std::pair{ToggleB.Get(), ToggleAction::Bind<&Self::OnToggleBChanged>(this)}})
        if (toggle)
            toggle->m_OnValueChanged->AddListener(action);
        else
            GameCore::LogWithStack("The management panel lacks its toggle", Variant::kName);
}

template<class Variant>
void TableManagementPanelOf<Variant>::CloseAndHide()
{
    Close();
    Hide();
}

template<class Variant>
void TableManagementPanelOf<Variant>::Start()
{
    for (size_t i = 0; i < KindTable.size(); ++i)
        KindTable[i] = 18 + int32_t(i);
}

template<class Variant>
void TableManagementPanelOf<Variant>::Open()
{
    // The bus keeps one copy of a listener a key: the ones a close left stay single.
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit, true); });
    if constexpr (kSecond)
        ClearLists();
    ControllerOf<Variant>::Instance()->RequestPanelData();
}

template<class Variant>
void TableManagementPanelOf<Variant>::Close()
{
    RemoveListeners(false);
    ClearList(PlayerRowTemplate.Get(), m_PlayersFull);
    ClearList(ResultRowTemplate.Get(), m_ResultsFull);
    ListedPlayerIds->Clear();
}

template<class Variant>
void TableManagementPanelOf<Variant>::CloseWithLog()
{
    GameCore::LogWithStack(kCloseLogLine, Variant::kName);
    Close();
}

template<class Variant>
void TableManagementPanelOf<Variant>::Hide()
{
    get_gameObject()->SetActive(false);
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowPage(KolviEngine::GameObject* page)
{
    for (KolviEngine::GameObject* each : {Page1.Get(), Page2.Get(), Page3.Get()})
        GameCore::SetActiveIfDifferent(each, each == page);
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowPage1()
{
    ShowPage(Page1.Get());
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowPage2()
{
    ShowPage(Page2.Get());
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowPage3()
{
    ShowPage(Page3.Get());
    if (NoticeLabel)
        GameCore::SetActiveIfDifferent(NoticeLabel->get_gameObject().Get(), false);
}

template<class Variant>
void TableManagementPanelOf<Variant>::ClearLists()
{
    ClearList(GroupRowTemplate.Get(), m_GroupsFull);
    ClearList(ResultRowTemplate.Get(), m_ResultsFull);
    ClearList(EntryRowTemplate.Get(), m_EntriesFull);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnDestroy()
{
    RemoveListeners(true);
}

template<class Variant>
void TableManagementPanelOf<Variant>::ClearList(KolviEngine::Transform* rowTemplate, bool& overflowLogged)
{
    overflowLogged = false;
    if (rowTemplate)
        GameCore::ClearRows(rowTemplate->get_parent().Get(), rowTemplate->get_gameObject().Get());
}

template<class Variant>
sr::Ref<KolviEngine::Transform> TableManagementPanelOf<Variant>::AddRow(KolviEngine::Transform* rowTemplate, bool& overflowLogged,
                                                                        std::span<const char* const> columns,
                                                                        std::span<const std::string> texts)
{
    if (!rowTemplate)
    {
        GameCore::LogWithStack("The management panel lacks a row template", Variant::kName);
        return nullptr;
    }
    const sr::Ref<KolviEngine::Transform> parent = rowTemplate->get_parent();
    if (parent && parent->get_childCount() - 1 >= kMaxRows)
    {
        if (!overflowLogged)
            GameCore::LogWithStack("A management list holds " + std::to_string(kMaxRows) + " rows: further rows dropped", Variant::kName);
        overflowLogged = true;
        return nullptr;
    }
    return GameCore::AddTextRow(rowTemplate->get_gameObject().Get(), parent.Get(), columns, texts, Variant::kName);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnPlayerRow(const PlayerRowEvent& event)
{
    const PlayerRowRecord record = event.Value;
    const int32_t id = record.PlayerId;
    if (ListedPlayerIds->Contains(id))
        return;
    const int8_t* name = record.Name;
    const std::string texts[] = {std::to_string(id),
                                 GameCore::Utf8(sr::Autorelease(sr::String::New(GamePlatform::MessageSerializer::BytesToString({name, sizeof(record.Name)})))),
                                 std::to_string(int32_t(record.Flag)), std::to_string(int64_t(record.Amount))};
    if (AddRow(PlayerRowTemplate.Get(), m_PlayersFull, kPlayerColumns, texts))
        ListedPlayerIds->Add(id);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnNotice(const PanelNoticeEvent& event)
{
    if (!NoticeLabel)
        return;
    GameCore::ShowText(NoticeLabel.Get(), kNoticePrefix + std::to_string(int64_t(event.Value.Value)));
    GameCore::SetActiveIfDifferent(NoticeLabel->get_gameObject().Get(), true);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SetGroupInteractable(bool groupA, bool on)
{
    const std::array<KolviEngine::UI::Selectable*, 6> controls =
        groupA ? std::array<KolviEngine::UI::Selectable*, 6>{GroupAControl1.Get(), GroupAControl2.Get(), FormAInput1.Get(),
                                                             FormAInput2.Get(), FormAInput3.Get(), FormADropdown.Get()}
               : std::array<KolviEngine::UI::Selectable*, 6>{GroupBControl1.Get(), GroupBControl2.Get(), FormBInput1.Get(),
                                                             FormBInput2.Get(), FormBInput3.Get(), FormBDropdown.Get()};
    for (KolviEngine::UI::Selectable* control : controls)
        if (control)
            control->set_interactable(on);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnRights(const PanelRightsEvent& event)
{
    SetGroupInteractable(true, event.Value.RightA != 0);
    SetGroupInteractable(false, event.Value.RightB != 0);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnPanelBlock(const PanelBlockEvent& event)
{
    // Nothing on the panel shows the block: its arrival is noted.
    GameCore::Log("Management panel block of " + std::to_string(event.Block.size()) + " bytes", Variant::kName);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnGroupRow(const GroupRowEvent& event)
{
    const GroupRecord record = event.Value;
    const int32_t key = record.Key;
    if (!Groups.contains(key))
    {
        if (Groups.size() >= size_t(kMaxRows))
        {
            if (!m_GroupsFull)
                GameCore::LogWithStack("The management panel holds " + std::to_string(kMaxRows) + " groups: further groups dropped",
                                       Variant::kName);
            m_GroupsFull = true;
            return;
        }
        std::array<GroupEntryRecord, 4> entries;
        std::memcpy(entries.data(), record.Entries, sizeof(record.Entries));
        Groups.emplace(key, entries);
    }
    if (key == 0)
        return;
    if (key == SelectedGroup)
        SelectedGroupPending = false;
    const std::string texts[] = {std::to_string(key)};
    AddRow(GroupRowTemplate.Get(), m_GroupsFull, kGroupColumns, texts);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnGroupsDone(const GroupsDoneEvent&)
{
    if (SelectedGroupPending)
        SelectedGroup = -1;
    else
        ShowEntriesOf(SelectedGroup);
    SelectedEntry = -1;
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowEntriesOf(int32_t key)
{
    const auto group = Groups.find(key);
    if (group == Groups.end())
    {
        // A refreshed list without the selected group: the selection goes with it.
        SelectedGroup = -1;
        SelectedGroupRow = nullptr;
        return;
    }
    for (const GroupEntryRecord& entry : group->second)
    {
        const std::string texts[] = {std::to_string(int32_t(entry.Second)), std::to_string(int32_t(entry.Flag)),
                                     std::to_string(int32_t(entry.First))};
        AddRow(EntryRowTemplate.Get(), m_EntriesFull, kEntryColumns, texts);
    }
}

template<class Variant>
void TableManagementPanelOf<Variant>::ShowGroupEntries(sr::String* keyText)
{
    if (const std::optional<int32_t> key = keyText ? GameCore::ParseWhole<int32_t>(keyText->View()) : std::nullopt)
        ShowEntriesOf(*key);
    else
        GameCore::LogWithStack("A group key that is no number: no entries shown", Variant::kName);
}

template<class Variant>
std::optional<int32_t> TableManagementPanelOf<Variant>::RowNumber(KolviEngine::Transform* element, const char* column)
{
    const sr::Ref<KolviEngine::Transform> row = element ? element->get_parent() : nullptr;
    const sr::Ref<KolviEngine::UI::Text> text =
        row ? GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(row.Get(), column, Variant::kName) : nullptr;
    const std::optional<int32_t> number = text && text->get_text() ? GameCore::ParseWhole<int32_t>(text->get_text()->View()) : std::nullopt;
    if (!number)
        GameCore::LogWithStack(std::string("A row whose ") + column + " is no number: nothing selected", Variant::kName);
    return number;
}

template<class Variant>
void TableManagementPanelOf<Variant>::SelectGroupRow(KolviEngine::Transform* element)
{
    const std::optional<int32_t> key = RowNumber(element, kGroupColumns[0]);
    if (!key)
        return;
    ClearList(EntryRowTemplate.Get(), m_EntriesFull);
    SelectedGroupRow = element;
    SelectedGroup = *key;
    ShowEntriesOf(*key);
}

template<class Variant>
void TableManagementPanelOf<Variant>::Highlight(sr::Ref<KolviEngine::Transform>& kept, KolviEngine::Transform* highlight)
{
    if (kept && KolviEngine::Object::IsTruthy(kept.Get()))
        kept->get_gameObject()->SetActive(false);
    highlight->get_gameObject()->SetActive(true);
    kept = highlight;
}

template<class Variant>
void TableManagementPanelOf<Variant>::SelectEntryRow(KolviEngine::Transform* highlight)
{
    const std::optional<int32_t> kind = RowNumber(highlight, kEntryColumns[1]);
    if (!kind)
        return;
    Highlight(SelectedEntryHighlight, highlight);
    SelectedEntry = *kind;
}

template<class Variant>
void TableManagementPanelOf<Variant>::SelectResultRow(KolviEngine::Transform* highlight)
{
    const std::optional<int32_t> first = RowNumber(highlight, kResultColumns[0]);
    if (!first)
        return;
    Highlight(SelectedResultHighlight, highlight);
    SelectedResult = *first;
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnResultRow(const ResultRowEvent& event)
{
    const TableSettingRecord record = event.Value;
    if (record.First == 0)
        return;
    const std::string texts[] = {std::to_string(int32_t(record.First)), std::to_string(int64_t(record.Amount)),
                                 std::to_string(int32_t(record.Second)), record.Flag != 0 ? kResultOnText : kResultOffText};
    AddRow(ResultRowTemplate.Get(), m_ResultsFull, kResultColumns, texts);
}

template<class Variant>
std::optional<int32_t> TableManagementPanelOf<Variant>::Typed(KolviEngine::UI::InputField* field)
{
    const std::optional<int32_t> number = GameCore::ParseWhole<int32_t>(field->get_text()->View());
    if (!number)
        GameCore::LogWithStack("A management field that is no whole number: nothing sent", Variant::kName);
    return number;
}

template<class Variant>
std::optional<int32_t> TableManagementPanelOf<Variant>::Chosen(KolviEngine::UI::Dropdown* dropdown, int32_t options)
{
    if (dropdown && dropdown->get_value() >= 0 && dropdown->get_value() < options)
        return dropdown->get_value();
    GameCore::LogWithStack("A management drop-down without a choice: nothing sent", Variant::kName);
    return std::nullopt;
}

template<class Variant>
void TableManagementPanelOf<Variant>::SendMode(uint8_t mode)
{
    ControllerOf<Variant>::Instance()->SendMode(mode);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SendMode0()
{
    SendMode(0);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SendMode1()
{
    SendMode(1);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SendMode2()
{
    SendMode(2);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SubmitPlayerSetting()
{
    if (IsFieldEmpty(FormAInput3.Get()) || IsFieldEmpty(FormAInput2.Get()) || IsFieldEmpty(FormAInput1.Get()))
        return;
    const std::optional<int32_t> first = Typed(FormAInput1.Get());
    const std::optional<int32_t> amount = first ? Typed(FormAInput2.Get()) : std::nullopt;
    const std::optional<int32_t> second = amount ? Typed(FormAInput3.Get()) : std::nullopt;
    // The kind goes out as one byte.
    const std::optional<int32_t> kind = second ? Chosen(FormADropdown.Get(), 256) : std::nullopt;
    if (!kind)
        return;
    ClearList(ResultRowTemplate.Get(), m_ResultsFull);
    ControllerOf<Variant>::Instance()->SendPlayerSetting(TableSettingRecord{uint8_t(*kind), *first, *second, int64_t(*amount)});
}

template<class Variant>
void TableManagementPanelOf<Variant>::SubmitResultChoice()
{
    if (SelectedResult == 0)
        return;
    ClearList(ResultRowTemplate.Get(), m_ResultsFull);
    ControllerOf<Variant>::Instance()->SendResultChoice(SelectedResult);
}

template<class Variant>
void TableManagementPanelOf<Variant>::SubmitGroup()
{
    if (IsFieldEmpty(FormBInput1.Get()) || IsFieldEmpty(FormBInput2.Get()) || IsFieldEmpty(FormBInput3.Get()))
        return;
    const std::optional<int32_t> first = Typed(FormBInput1.Get());
    const std::optional<int32_t> second = first ? Typed(FormBInput2.Get()) : std::nullopt;
    const std::optional<int32_t> third = second ? Typed(FormBInput3.Get()) : std::nullopt;
    const std::optional<int32_t> index = third ? Chosen(FormBDropdown.Get(), int32_t(KindTable.size())) : std::nullopt;
    if (!index)
        return;
    ClearList(GroupRowTemplate.Get(), m_GroupsFull);
    ClearList(EntryRowTemplate.Get(), m_EntriesFull);
    Groups.clear();
    ControllerOf<Variant>::Instance()->SendGroup(GroupRequest{uint8_t(KindTable[size_t(*index)]), *first, *second, *third});
}

template<class Variant>
void TableManagementPanelOf<Variant>::SubmitEntryChoice()
{
    if (SelectedEntry == -1 || SelectedGroup == -1)
        return;
    ClearList(GroupRowTemplate.Get(), m_GroupsFull);
    ClearList(EntryRowTemplate.Get(), m_EntriesFull);
    Groups.clear();
    ControllerOf<Variant>::Instance()->SendEntryChoice(EntryChoiceRequest{SelectedGroup, SelectedEntry});
    SelectedGroupPending = true;
}

template<class Variant>
void TableManagementPanelOf<Variant>::ToggleRequest(KolviEngine::UI::Toggle* toggle, bool toggleA)
{
    if (!toggle)
    {
        GameCore::LogWithStack("The management panel lacks its toggle", Variant::kName);
        return;
    }
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    if (toggleA)
        game->SendToggleA(toggle->get_isOn());
    else
        game->SendToggleB(toggle->get_isOn());
    if constexpr (kSecond)
        ClearLists();
    game->RequestPanelData();
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnToggleA()
{
    ToggleRequest(ToggleA.Get(), true);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnToggleB()
{
    ToggleRequest(ToggleB.Get(), false);
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnToggleAChanged(bool)
{
    OnToggleA();
}

template<class Variant>
void TableManagementPanelOf<Variant>::OnToggleBChanged(bool)
{
    OnToggleB();
}

template<class Variant>
void ManagementRowPickOf<Variant>::Awake()
{
    GameCore::BindClick<&ManagementRowPickOf::OnClick>(get_gameObject().Get(), this, Variant::kName);
}

template<class Variant>
void ManagementRowPickOf<Variant>::OnClick()
{
    using Panel = ManagementPanelClassOf<Variant>;
    const sr::Ref<Panel> panel = get_transform()->template GetComponentInParent<Panel>();
    if (!panel)
    {
        GameCore::LogWithStack("A management row outside its panel", Variant::kName);
        return;
    }
    if (list == int32_t(ManagementList::Groups))
        return panel->SelectGroupRow(get_transform().Get());
    const sr::Ref<KolviEngine::Transform> row = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> highlight =
        row ? GameCore::FindChildLogged(row.Get(), Panel::kRowHighlightName, Variant::kName) : nullptr;
    if (!highlight)
        return;
    if (list == int32_t(ManagementList::Entries))
        panel->SelectEntryRow(highlight.Get());
    else if (list == int32_t(ManagementList::Results))
        panel->SelectResultRow(highlight.Get());
    else
        GameCore::LogWithStack("A management row of list " + std::to_string(list) + ": nothing picked", Variant::kName);
}

template class ManagementRowPickOf<FirstVariant>;
template class ManagementRowPickOf<SecondVariant>;

template class TableManagementPanelOf<FirstVariant>;
template class TableManagementPanelOf<SecondVariant>;

#define KV_MANAGEMENT_PANEL_MEMBERS                                                                                    \
    KV_F(PlayerRowTemplate);                                                                                           \
    KV_F(ResultRowTemplate);                                                                                           \
    KV_F(Page2);                                                                                                       \
    KV_F(Page1);                                                                                                       \
    KV_F(Page3);                                                                                                       \
    KV_F(ListedPlayerIds);                                                                                             \
    KV_F(SelectedGroup);                                                                                               \
    KV_F(SelectedEntry);                                                                                               \
    KV_F(NoticeLabel);                                                                                                 \
    KV_F(GroupRowTemplate);                                                                                            \
    KV_F(SelectedGroupPending);                                                                                        \
    KV_F(SelectedGroupRow);                                                                                            \
    KV_F(EntryRowTemplate);                                                                                            \
    KV_F(SelectedEntryHighlight);                                                                                      \
    KV_F(FormAInput1);                                                                                                 \
    KV_F(FormAInput2);                                                                                                 \
    KV_F(FormAInput3);                                                                                                 \
    KV_F(FormADropdown);                                                                                               \
    KV_F(SelectedResult);                                                                                              \
    KV_F(SelectedResultHighlight);                                                                                     \
    KV_F(ToggleA);                                                                                                     \
    KV_F(GroupBControl1);                                                                                              \
    KV_F(GroupBControl2);                                                                                              \
    KV_F(FormBInput1);                                                                                                 \
    KV_F(FormBInput2);                                                                                                 \
    KV_F(FormBInput3);                                                                                                 \
    KV_F(FormBDropdown);                                                                                               \
    KV_F(ToggleB);                                                                                                     \
    KV_F(GroupAControl1);                                                                                              \
    KV_F(GroupAControl2);                                                                                              \
    KV_M(Awake);                                                                                                       \
    KV_M(Start);                                                                                                       \
    KV_M(Open);                                                                                                        \
    KV_M(Close);                                                                                                       \
    KV_M(CloseWithLog);                                                                                                \
    KV_M(Hide);                                                                                                        \
    KV_M(ShowPage1);                                                                                                   \
    KV_M(ShowPage2);                                                                                                   \
    KV_M(ShowPage3);                                                                                                   \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(ShowGroupEntries);                                                                                            \
    KV_M(SelectGroupRow);                                                                                              \
    KV_M(SelectEntryRow);                                                                                              \
    KV_M(SelectResultRow);                                                                                             \
    KV_M(SendMode0);                                                                                                   \
    KV_M(SendMode1);                                                                                                   \
    KV_M(SendMode2);                                                                                                   \
    KV_M(SubmitPlayerSetting);                                                                                         \
    KV_M(SubmitResultChoice);                                                                                          \
    KV_M(SubmitGroup);                                                                                                 \
    KV_M(SubmitEntryChoice);                                                                                           \
    KV_M(OnToggleA);                                                                                                   \
    KV_M(OnToggleB);                                                                                                   \
    KV_M(OnToggleAChanged);                                                                                            \
    KV_M(OnToggleBChanged);                                                                                            \
    KV_M(CloseAndHide);                                                                                                \
    /* The listeners are no fields, but the collector must see them. */                                                \
    b.Trace(&Self::m_OnPlayerRow);                                                                                     \
    b.Trace(&Self::m_OnNotice);                                                                                        \
    b.Trace(&Self::m_OnRights);                                                                                        \
    b.Trace(&Self::m_OnPanelBlock);                                                                                    \
    b.Trace(&Self::m_OnGroupRow);                                                                                      \
    b.Trace(&Self::m_OnGroupsDone);                                                                                    \
    b.Trace(&Self::m_OnResultRow)

KV_REFLECT(TableManagementPanel, "Kolvi.Game.Fishing", "TableManagementPanel", GameCore::kGameAssembly)
{
    using Self = TableManagementPanel;
    KV_MANAGEMENT_PANEL_MEMBERS;
}

KV_REFLECT(SecondTableManagementPanel, "Kolvi.Game.Fishing2", "TableManagementPanel", GameCore::kGameAssembly)
{
    using Self = SecondTableManagementPanel;
    KV_MANAGEMENT_PANEL_MEMBERS;
    KV_M(ClearLists);
}
#undef KV_MANAGEMENT_PANEL_MEMBERS

KV_REFLECT(ManagementRowPick, "Kolvi.Game.Fishing", "ManagementRowPick", GameCore::kGameAssembly)
{
    KV_F(list);
    KV_M(Awake);
    KV_M(OnClick);
}

KV_REFLECT(SecondManagementRowPick, "Kolvi.Game.Fishing2", "ManagementRowPick", GameCore::kGameAssembly)
{
    KV_F(list);
    KV_M(Awake);
    KV_M(OnClick);
}
} // namespace Fishing
