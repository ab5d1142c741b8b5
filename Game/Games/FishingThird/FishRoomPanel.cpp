#include "Game/Games/FishingThird/FishRoomPanel.h"

#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Platform/Network/NetMessage.h"
#include "UI/Controls/Button.h"

namespace FishingThird
{
namespace
{
template<class Event>
const decltype(Event::Value)& RoomEventPayload(const sr::Ref<GameCore::GameEvent>& event)
{
    return GameCore::ExpectEvent<Event>(event).Value;
}

void SendThroughRoomTable(auto send)
{
    if (const sr::Ref<GameController> game = GameController::get_Instance())
        send(*game);
}
} // namespace

FishRoomPanel* FishRoomPanel::Show()
{
    if (KolviEngine::Object::IsTruthy(Instance.Get()))
        return Instance.Get();
    FishTablePanel* table = FishTablePanel::Instance;
    const sr::Ref<KolviEngine::GameObject> object =
        GameCore::SpawnGamePrefab(kPrefabName, table ? table->get_transform().Get() : nullptr, "The table has no room panel prefab: ");
    const sr::Ref<FishRoomPanel> made = object ? object->GetComponent<FishRoomPanel>() : nullptr;
    if (!made)
    {
        if (object)
        {
            GameCore::LogWithStack(std::string("The prefab ") + kPrefabName + " carries no room panel", kThirdFishTag);
            KolviEngine::Object::Destroy(object.Get());
        }
        return nullptr;
    }
    object->SetActive(true);
    Instance = made;
    return made.Get();
}

void FishRoomPanel::Awake()
{
    using Action = void (FishRoomPanel::*)();
    static constexpr Action kActions[] = {&FishRoomPanel::Close,     &FishRoomPanel::ShowPageA, &FishRoomPanel::ShowPageB,
                                          &FishRoomPanel::ShowPageC, &FishRoomPanel::Choose0,   &FishRoomPanel::Choose1,
                                          &FishRoomPanel::Choose2,   &FishRoomPanel::SendFormA, &FishRoomPanel::SendMember,
                                          &FishRoomPanel::SendFormB, &FishRoomPanel::SendPick};
    static_assert(std::size(kActions) == kButtonPaths.size());
    for (size_t i = 0; i < kButtonPaths.size(); ++i)
    {
        const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(ThirdFishName(kButtonPaths[i]));
        const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr;
        if (button)
            button->get_onClick()->AddListener(KolviEngine::EngineAction<>::FromLambda([this, action = kActions[i]] { (this->*action)(); }));
    }
    if (switchA)
        switchA->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::FromLambda([this](bool) { ToggleSwitchA(); }));
    if (switchB)
        switchB->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::FromLambda([this](bool) { ToggleSwitchB(); }));
}

void FishRoomPanel::Start()
{
    AddListeners();
    SendThroughRoomTable([](GameController& game) { game.RequestPanelData(); });
}

void FishRoomPanel::OnDestroy()
{
    // A destroyed panel must not be called by the next answer.
    RemoveListeners();
    if (Instance.Get() == this)
        Instance = nullptr;
}

template<class Visit>
void FishRoomPanel::ForEachListener(Visit visit)
{
    visit(FishEventKind::MemberRow, m_OnMemberRow);
    visit(FishEventKind::ChoiceBase, m_OnChoiceBase);
    visit(FishEventKind::RecordList, m_OnRecordList);
    visit(FishEventKind::TableList, m_OnTableList);
    visit(FishEventKind::PanelRights, m_OnRights);
    visit(FishEventKind::Amount, m_OnAmount);
}

void FishRoomPanel::AddListeners()
{
    using GameCore::EventCallback;
    if (!m_OnMemberRow)
    {
        m_OnMemberRow = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnMemberRow(RoomEventPayload<FishMemberRowEvent>(e)); });
        m_OnChoiceBase = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnChoiceBase(RoomEventPayload<FishChoiceBaseEvent>(e)); });
        m_OnRecordList = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnRecordList(RoomEventPayload<FishRecordListEvent>(e)); });
        m_OnTableList = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnTableList(RoomEventPayload<FishTableListEvent>(e)); });
        m_OnRights = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnRights(RoomEventPayload<FishPanelRightsEvent>(e)); });
        m_OnAmount = EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent> e) { OnAmount(RoomEventPayload<FishAmountEvent>(e)); });
    }
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void FishRoomPanel::RemoveListeners()
{
    if (m_OnMemberRow)
        GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void FishRoomPanel::Close()
{
    GameCore::Log(kCloseLine, kThirdFishTag);
    Teardown();
}

void FishRoomPanel::Teardown()
{
    RemoveListeners();
    ClearList(memberTemplate.Get());
    ClearList(recordTemplate.Get());
    memberIds->Clear();
}

void FishRoomPanel::Hide()
{
    get_gameObject()->SetActive(false);
}

void FishRoomPanel::ShowPage(KolviEngine::GameObject* page)
{
    for (const sr::Ref<KolviEngine::GameObject>& each : {pageA, pageB, pageC})
        if (each)
            each->SetActive(each.Get() == page);
}

void FishRoomPanel::ShowPageA()
{
    ShowPage(pageA.Get());
}

void FishRoomPanel::ShowPageB()
{
    ShowPage(pageB.Get());
}

void FishRoomPanel::ShowPageC()
{
    ShowPage(pageC.Get());
    if (amountText && amountText->get_gameObject()->get_activeSelf())
        amountText->get_gameObject()->SetActive(false);
}

void FishRoomPanel::Choose0()
{
    SendThroughRoomTable([](GameController& game) { game.SendPanelChoice(0); });
}

void FishRoomPanel::Choose1()
{
    SendThroughRoomTable([](GameController& game) { game.SendPanelChoice(1); });
}

void FishRoomPanel::Choose2()
{
    SendThroughRoomTable([](GameController& game) { game.SendPanelChoice(2); });
}

std::optional<std::array<int32_t, 3>> FishRoomPanel::FormNumbers(KolviEngine::UI::InputField* a, KolviEngine::UI::InputField* b,
                                                                 KolviEngine::UI::InputField* c)
{
    std::array<int32_t, 3> numbers{};
    const KolviEngine::UI::InputField* fields[] = {a, b, c};
    for (const KolviEngine::UI::InputField* field : fields)
        if (!field || !field->get_text() || field->get_text()->View().empty())
            return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
    {
        const std::optional<int32_t> number = GameCore::ParseWhole<int32_t>(fields[i]->get_text()->View());
        if (!number)
        {
            GameCore::LogWithStack("A room panel field \"" + GameCore::Utf8(fields[i]->get_text().Get()) +
                                       "\" is no decimal int32: nothing sent",
                                   kThirdFishTag);
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return numbers;
}

void FishRoomPanel::SendFormA()
{
    const std::optional<std::array<int32_t, 3>> numbers = FormNumbers(formAInputA.Get(), formAInputB.Get(), formAInputC.Get());
    if (!numbers || !formADropdown)
        return;
    const auto [a, b, c] = *numbers;
    const FishRecord17 record{uint8_t(formADropdown->get_value()), c, a, int64_t(b)};
    SendThroughRoomTable([&record](GameController& game) { game.SendPanelForm(record); });
}

void FishRoomPanel::SendFormB()
{
    const std::optional<std::array<int32_t, 3>> numbers = FormNumbers(formBInputA.Get(), formBInputB.Get(), formBInputC.Get());
    if (!numbers || !formBDropdown)
        return;
    const int32_t index = formBDropdown->get_value();
    if (index < 0 || index >= kChoiceCount)
    {
        GameCore::LogWithStack("The room panel's second form has choice " + std::to_string(index) + " of 4: nothing sent", kThirdFishTag);
        return;
    }
    const auto [a, b, c] = *numbers;
    const FishRecord13 record{uint8_t(choices[size_t(index)]), a, b, c};
    SendThroughRoomTable([&record](GameController& game) { game.SendPanelSettings(record); });
}

void FishRoomPanel::PickMember(KolviEngine::Transform* highlight)
{
    const std::optional<int32_t> id = GameCore::RowNumber(highlight, kMemberColumns[0], kThirdFishTag);
    if (!id)
        return;
    GameCore::MoveHighlight(pickedMemberMark, highlight);
    selectedMember = *id;
}

void FishRoomPanel::SendMember()
{
    if (selectedMember != 0)
        SendThroughRoomTable([this](GameController& game) { game.SendPanelSelection(selectedMember); });
}

void FishRoomPanel::PickTable(KolviEngine::Transform* highlight)
{
    const std::optional<int32_t> id = GameCore::RowNumber(highlight, kTableColumns[0], kThirdFishTag);
    if (!id)
        return;
    ClearList(entryTemplate.Get());
    pickedTableRow = highlight;
    selectedTable = *id;
    ShowEntriesOf(*id);
}

void FishRoomPanel::PickEntry(KolviEngine::Transform* highlight)
{
    const std::optional<int32_t> number = GameCore::RowNumber(highlight, kEntryColumns[1], kThirdFishTag);
    if (!number)
        return;
    GameCore::MoveHighlight(pickedEntryMark, highlight);
    selectedEntry = *number;
}

void FishRoomPanel::SendPick()
{
    if (selectedTable == -1 || selectedEntry == -1)
        return;
    SendThroughRoomTable([this](GameController& game) { game.SendPanelPick(selectedTable, selectedEntry); });
    selectionStale = true;
}

void FishRoomPanel::ToggleSwitchA()
{
    SendSwitch(switchA.Get(), &GameController::SendPanelSwitchA);
}

void FishRoomPanel::ToggleSwitchB()
{
    SendSwitch(switchB.Get(), &GameController::SendPanelSwitchB);
}

void FishRoomPanel::SendSwitch(KolviEngine::UI::Toggle* toggle, void (GameController::*send)(bool))
{
    const bool on = toggle && toggle->get_isOn();
    SendThroughRoomTable([on, send](GameController& game) {
        (game.*send)(on);
        game.RequestPanelData();
    });
}

void FishRoomPanel::SetGroup(sr::List<sr::Ref<KolviEngine::UI::Selectable>>* group, bool on)
{
    if (!group)
        return;
    for (const sr::Ref<KolviEngine::UI::Selectable>& control : *group)
        if (control)
            control->set_interactable(on);
}

void FishRoomPanel::SetGroupA(bool on)
{
    SetGroup(groupA.Get(), on);
}

void FishRoomPanel::SetGroupB(bool on)
{
    SetGroup(groupB.Get(), on);
}

void FishRoomPanel::ClearList(KolviEngine::Transform* rowTemplate)
{
    if (rowTemplate)
        GameCore::ClearRows(rowTemplate->get_parent().Get(), rowTemplate->get_gameObject().Get());
}

sr::Ref<KolviEngine::Transform> FishRoomPanel::AddRow(KolviEngine::Transform* rowTemplate, std::span<const char* const> columns,
                                                      std::span<const std::string> texts, RowPick pick)
{
    if (!rowTemplate)
    {
        GameCore::LogWithStack("The room panel lacks a row template", kThirdFishTag);
        return nullptr;
    }
    const sr::Ref<KolviEngine::Transform> row =
        GameCore::AddTextRow(rowTemplate->get_gameObject().Get(), rowTemplate->get_parent().Get(), columns, texts, kThirdFishTag);
    const sr::Ref<KolviEngine::UI::Button> button = row && pick ? row->GetComponent<KolviEngine::UI::Button>() : nullptr;
    const sr::Ref<KolviEngine::Transform> highlight = button ? row->Find(ThirdFishName(kHighlightName)) : nullptr;
    // The highlight is the row's child, so it lives as long as the button that names it.
    if (highlight)
        button->get_onClick()->AddListener(
            KolviEngine::EngineAction<>::FromLambda([this, pick, mark = highlight.Get()] { (this->*pick)(mark); }));
    return row;
}

void FishRoomPanel::OnMemberRow(const FishRecord71& record)
{
    // Copied out of the packed record before use.
    const FishRecord70 member = record.Member;
    const int32_t id = member.MemberId;
    if (memberIds->Contains(id))
        return;
    if (memberIds->Count() >= kMaxMemberRows)
    {
        GameCore::LogWithStack("The room panel's member list holds " + std::to_string(kMaxMemberRows) + " rows: member " +
                                   std::to_string(id) + " not shown",
                               kThirdFishTag);
        return;
    }
    int8_t name[sizeof(member.Name)];
    std::memcpy(name, member.Name, sizeof(name));
    const std::u16string nameText = GamePlatform::MessageSerializer::BytesToString(name);
    const std::string texts[] = {std::to_string(id), sr::Utf16ToUtf8(nameText),
                                 std::to_string(member.Level), std::to_string(member.Value)};
    AddRow(memberTemplate.Get(), kMemberColumns, texts, &FishRoomPanel::PickMember);
    memberIds->Add(id);
}

void FishRoomPanel::OnRecordList(const FishRecord17List40& list)
{
    ClearList(recordTemplate.Get());
    for (const FishRecord17 row : list.Rows)
    {
        if (row.Id == 0)
            continue;
        const std::string texts[] = {std::to_string(row.Id), std::to_string(row.Amount), std::to_string(row.Value),
                                     row.Flag != 0 ? kRecordOnText : kRecordOffText};
        AddRow(recordTemplate.Get(), kRecordColumns, texts);
    }
}

void FishRoomPanel::OnTableList(const FishRecord40List20& list)
{
    ClearList(tableTemplate.Get());
    tableRows = list;
    for (const FishRecord40& row : tableRows->Rows)
    {
        const int32_t id = row.TableId;
        if (id == 0)
            continue;
        if (id == selectedTable)
            selectionStale = false;
        const std::string texts[] = {std::to_string(id)};
        AddRow(tableTemplate.Get(), kTableColumns, texts, &FishRoomPanel::PickTable);
    }
    ClearList(entryTemplate.Get());
    if (selectionStale)
        selectedTable = -1;
    else
        ShowEntriesOf(selectedTable);
    selectedEntry = -1;
}

void FishRoomPanel::ShowEntriesOf(int32_t tableId)
{
    if (!tableRows)
        return;
    for (const FishRecord40& row : tableRows->Rows)
    {
        if (row.TableId != tableId)
            continue;
        for (const FishRecord9 entry : row.Seats)
        {
            const std::string texts[] = {std::to_string(entry.Second), std::to_string(entry.Flag), std::to_string(entry.First)};
            AddRow(entryTemplate.Get(), kEntryColumns, texts, &FishRoomPanel::PickEntry);
        }
        return;
    }
}

void FishRoomPanel::OnRights(const FishRecord2& record)
{
    const bool rightA = record.RightA != 0;
    const bool rightB = record.RightB != 0;
    SetGroupA(rightA);
    SetGroupB(rightB);
    if (rightsToggleA)
        rightsToggleA->set_isOn(rightA);
    if (rightsToggleB)
        rightsToggleB->set_isOn(rightB);
}

void FishRoomPanel::OnChoiceBase(const FishRecord1041& record)
{
    for (int32_t i = 0; i < kChoiceCount; ++i)
        choices[size_t(i)] = int32_t(record.Base) + i;
}

void FishRoomPanel::OnAmount(const FishByteLongRecord& record)
{
    if (!amountText)
        return;
    GameCore::ShowText(amountText.Get(), kAmountPrefix + std::to_string(int64_t(record.Amount)));
    if (!amountText->get_gameObject()->get_activeSelf())
        amountText->get_gameObject()->SetActive(true);
}

KV_REFLECT(FishRoomPanel, "Kolvi.Game.Fishing3", "FishRoomPanel", GameCore::kGameAssembly)
{
    KV_F(pageA);
    KV_F(pageB);
    KV_F(pageC);
    KV_F(rightsToggleA);
    KV_F(rightsToggleB);
    KV_F(memberTemplate);
    KV_F(recordTemplate);
    KV_F(tableTemplate);
    KV_F(entryTemplate);
    KV_F(memberIds);
    KV_F(selectedTable);
    KV_F(selectedEntry);
    KV_F(selectionStale);
    KV_F(pickedTableRow);
    KV_F(pickedEntryMark);
    KV_F(pickedMemberMark);
    KV_F(selectedMember);
    KV_F(amountText);
    KV_F(formAInputA);
    KV_F(formAInputB);
    KV_F(formAInputC);
    KV_F(formADropdown);
    KV_F(formBInputA);
    KV_F(formBInputB);
    KV_F(formBInputC);
    KV_F(formBDropdown);
    KV_F(groupA);
    KV_F(groupB);
    KV_F(switchA);
    KV_F(switchB);
    b.Trace(&FishRoomPanel::m_OnMemberRow);
    b.Trace(&FishRoomPanel::m_OnChoiceBase);
    b.Trace(&FishRoomPanel::m_OnRecordList);
    b.Trace(&FishRoomPanel::m_OnTableList);
    b.Trace(&FishRoomPanel::m_OnRights);
    b.Trace(&FishRoomPanel::m_OnAmount);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Close);
    KV_M(Hide);
    KV_M(ShowPageA);
    KV_M(ShowPageB);
    KV_M(ShowPageC);
    KV_M(Choose0);
    KV_M(Choose1);
    KV_M(Choose2);
    KV_M(SendFormA);
    KV_M(SendFormB);
    KV_M(PickMember);
    KV_M(SendMember);
    KV_M(PickTable);
    KV_M(PickEntry);
    KV_M(SendPick);
    KV_M(ToggleSwitchA);
    KV_M(ToggleSwitchB);
}
} // namespace FishingThird
