#pragma once
// The third fishing table's room panel: three pages (members, tables with their seat entries,
// records), two forms of four numbers, two switches, three choice buttons and an amount line. It
// asks for its data when it starts and fills itself from the server's answers; everything it
// sends goes through the table's controller. Its six listeners go on the close button and also
// when the panel is destroyed. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace FishingThird
{
class GameController;

class FishRoomPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishRoomPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabName = "roompanel";
    // A destroyed panel compares equal to null here.
    static inline sr::Ref<FishRoomPanel> Instance;
    // The open panel, made under the table panel the first time; none without its prefab.
    static FishRoomPanel* Show();

    // The member list only grows, so it is held to this many rows.
    static constexpr int32_t kMaxMemberRows = 500;
    static constexpr int32_t kGroupSize = 6;
    static constexpr int32_t kChoiceCount = 4;
    // The rows' text children, in the order their values are written.
    static constexpr std::array<const char*, 4> kMemberColumns{"Id", "Name", "Level", "Value"};
    static constexpr std::array<const char*, 4> kRecordColumns{"Id", "Amount", "Value", "Label"};
    static constexpr std::array<const char*, 1> kTableColumns{"Id"};
    static constexpr std::array<const char*, 3> kEntryColumns{"ValueB", "Number", "ValueA"};
    static constexpr const char* kRecordOnText = "Yes";
    static constexpr const char* kRecordOffText = "No";
    static constexpr const char* kAmountPrefix = "Amount: ";
    static constexpr const char* kCloseLine = "The room panel closed";
    // A row's click picks it through this child, shown while it is the pick.
    static constexpr const char* kHighlightName = "Highlight";
    // The buttons the panel binds at its wake, by path under it (a missing one is left out).
    static constexpr std::array<const char*, 11> kButtonPaths{"Close",           "TabA",           "TabB",
                                                              "TabC",            "PageA/Choose0",  "PageA/Choose1",
                                                              "PageA/Choose2",   "PageA/SendFormA", "PageA/SendMember",
                                                              "PageB/SendFormB", "PageB/SendPick"};

    // Binds the buttons and the two switches.
    void Awake();
    void Start();
    void OnDestroy();
    void AddListeners();
    void RemoveListeners();
    void Close();
    void Teardown();
    void Hide();
    void ShowPageA();
    void ShowPageB();
    void ShowPageC();
    void Choose0();
    void Choose1();
    void Choose2();
    void SendFormA();
    void SendFormB();
    // Row clicks: the argument is the row's highlight object, a child of the row.
    void PickMember(KolviEngine::Transform* highlight);
    void SendMember();
    void PickTable(KolviEngine::Transform* highlight);
    void PickEntry(KolviEngine::Transform* highlight);
    void SendPick();
    void ToggleSwitchA();
    void ToggleSwitchB();
    void SetGroupA(bool on);
    void SetGroupB(bool on);

    void OnMemberRow(const FishRecord71& record);
    void OnAmount(const FishByteLongRecord& record);
    void OnRights(const FishRecord2& record);
    void OnChoiceBase(const FishRecord1041& record);
    void OnTableList(const FishRecord40List20& list);
    void OnRecordList(const FishRecord17List40& list);

    sr::Ref<KolviEngine::GameObject> pageA;
    sr::Ref<KolviEngine::GameObject> pageB;
    sr::Ref<KolviEngine::GameObject> pageC;
    sr::Ref<KolviEngine::UI::Toggle> rightsToggleA;
    sr::Ref<KolviEngine::UI::Toggle> rightsToggleB;
    sr::Ref<KolviEngine::Transform> memberTemplate;
    sr::Ref<KolviEngine::Transform> recordTemplate;
    sr::Ref<KolviEngine::Transform> tableTemplate;
    sr::Ref<KolviEngine::Transform> entryTemplate;
    sr::Ref<sr::List<int32_t>> memberIds = sr::New<sr::List<int32_t>>();
    std::array<int32_t, kChoiceCount> choices{};
    int32_t selectedTable = -1;
    int32_t selectedEntry = -1;
    bool selectionStale = true;
    std::optional<FishRecord40List20> tableRows;
    sr::Ref<KolviEngine::Transform> pickedTableRow;
    sr::Ref<KolviEngine::Transform> pickedEntryMark;
    sr::Ref<KolviEngine::Transform> pickedMemberMark;
    int32_t selectedMember = 0;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::UI::InputField> formAInputA;
    sr::Ref<KolviEngine::UI::InputField> formAInputB;
    sr::Ref<KolviEngine::UI::InputField> formAInputC;
    sr::Ref<KolviEngine::UI::Dropdown> formADropdown;
    sr::Ref<KolviEngine::UI::InputField> formBInputA;
    sr::Ref<KolviEngine::UI::InputField> formBInputB;
    sr::Ref<KolviEngine::UI::InputField> formBInputC;
    sr::Ref<KolviEngine::UI::Dropdown> formBDropdown;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Selectable>>> groupA = sr::New<sr::List<sr::Ref<KolviEngine::UI::Selectable>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Selectable>>> groupB = sr::New<sr::List<sr::Ref<KolviEngine::UI::Selectable>>>();
    sr::Ref<KolviEngine::UI::Toggle> switchA;
    sr::Ref<KolviEngine::UI::Toggle> switchB;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    static void ClearList(KolviEngine::Transform* rowTemplate);
    using RowPick = void (FishRoomPanel::*)(KolviEngine::Transform*);
    // A row of the texts; with a pick, the row's button picks it through its highlight child.
    sr::Ref<KolviEngine::Transform> AddRow(KolviEngine::Transform* rowTemplate, std::span<const char* const> columns,
                                           std::span<const std::string> texts, RowPick pick = nullptr);
    // The entry rows of the table whose id the text shows; an id not in the last list shows none.
    void ShowEntriesOf(int32_t tableId);
    void ShowPage(KolviEngine::GameObject* page);
    // The switch's state through the send, then a data request.
    static void SendSwitch(KolviEngine::UI::Toggle* toggle, void (GameController::*send)(bool));
    static void SetGroup(sr::List<sr::Ref<KolviEngine::UI::Selectable>>* group, bool on);
    // The three inputs as decimal int32 (a, b, c); an empty one none, one that is no number none
    // with one line.
    static std::optional<std::array<int32_t, 3>> FormNumbers(KolviEngine::UI::InputField* a, KolviEngine::UI::InputField* b,
                                                             KolviEngine::UI::InputField* c);

    sr::Ref<GameCore::EventCallback> m_OnMemberRow, m_OnChoiceBase, m_OnRecordList, m_OnTableList, m_OnRights, m_OnAmount;
};
} // namespace FishingThird
