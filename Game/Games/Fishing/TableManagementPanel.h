#pragma once
// The table's management panel: three pages, the four lists the server fills (players, results,
// groups and the selected group's entries), a notice line and two groups of inputs the server's
// rights enable, and the seven requests its buttons, toggles and rows send through the table's
// controller. The listeners of results, groups and key 13 outlive `Close`, so hidden lists keep
// filling; the panel's end removes all seven. A list keeps at most `kMaxRows` rows (the server
// may send rows without end). It is a prefab of the table's bundle that the table's "Manage" button
// opens; its own buttons and toggles are bound by their names when it wakes, and each row's pick
// button hands its row to it. Both variants. Main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
class TableManagementPanel;
class SecondTableManagementPanel;
template<class Variant>
using ManagementPanelClassOf =
    std::conditional_t<std::is_same_v<Variant, FirstVariant>, TableManagementPanel, SecondTableManagementPanel>;

template<class Variant>
class TableManagementPanelOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr int32_t kMaxRows = 500;
    // The rows' column children.
    static constexpr std::array<const char*, 4> kPlayerColumns{"Id", "Name", "Flag", "Amount"};
    static constexpr std::array<const char*, 4> kResultColumns{"First", "Amount", "Second", "State"};
    static constexpr std::array<const char*, 1> kGroupColumns{"Key"};
    static constexpr std::array<const char*, 3> kEntryColumns{"Second", "Kind", "First"};
    static constexpr const char* kNoticePrefix = "公告：";
    static constexpr const char* kResultOnText = "是";
    static constexpr const char* kResultOffText = "否";
    static constexpr const char* kCloseLogLine = "The table management panel closed";
    static constexpr const char* kPrefabName = "management";
    // The panel's named controls, under its root.
    static constexpr const char* kCloseButton = "Close";
    static constexpr std::array<const char*, 3> kPageButtons{"Tabs/Page1", "Tabs/Page2", "Tabs/Page3"};
    static constexpr std::array<const char*, 3> kModeButtons{"Page1/Mode0", "Page1/Mode1", "Page1/Mode2"};
    // A row's child that takes its click, and the child it shows while the row is the selected one.
    static constexpr const char* kRowPickName = "Pick";
    static constexpr const char* kRowHighlightName = "Highlight";

    TableManagementPanelOf();

    // Binds the close, page and mode buttons by their names, the group controls' submits and the
    // two toggles; one without its control is one line.
    void Awake();
    void Start();
    // Listens and asks for the panel's data (the second variant clears its other lists first).
    void Open();
    // Stops the player, rights, notice and groups-done listeners and clears the player and result
    // lists; groups, entries and the selections stay.
    void Close();
    void CloseWithLog();
    void Hide();
    void ShowPage1();
    void ShowPage2();
    void ShowPage3();
    // The group, result and entry lists emptied.
    void ClearLists();
    void OnDestroy();

    void OnPlayerRow(const PlayerRowEvent& event);
    void OnNotice(const PanelNoticeEvent& event);
    void OnRights(const PanelRightsEvent& event);
    void OnPanelBlock(const PanelBlockEvent& event);
    void OnGroupRow(const GroupRowEvent& event);
    void OnGroupsDone(const GroupsDoneEvent& event);
    void OnResultRow(const ResultRowEvent& event);

    // The entries of the group the text names as entry rows; an unknown group drops the selection.
    void ShowGroupEntries(sr::String* keyText);
    // `element` is a child of the clicked row.
    void SelectGroupRow(KolviEngine::Transform* element);
    // `highlight` is a child of the clicked row, shown while it is the selected one.
    void SelectEntryRow(KolviEngine::Transform* highlight);
    void SelectResultRow(KolviEngine::Transform* highlight);
    // The close button: `Close`, then `Hide`.
    void CloseAndHide();

    void SendMode0();
    void SendMode1();
    void SendMode2();
    void SubmitPlayerSetting();
    void SubmitResultChoice();
    void SubmitGroup();
    void SubmitEntryChoice();
    void OnToggleA();
    void OnToggleB();
    void OnToggleAChanged(bool);
    void OnToggleBChanged(bool);

    sr::Ref<KolviEngine::Transform> PlayerRowTemplate;
    sr::Ref<KolviEngine::Transform> ResultRowTemplate;
    sr::Ref<KolviEngine::GameObject> Page2;
    sr::Ref<KolviEngine::GameObject> Page1;
    sr::Ref<KolviEngine::GameObject> Page3;
    sr::Ref<sr::List<int32_t>> ListedPlayerIds = sr::New<sr::List<int32_t>>();
    std::array<int32_t, 4> KindTable{};
    int32_t SelectedGroup = -1;
    int32_t SelectedEntry = -1;
    sr::Ref<KolviEngine::UI::Text> NoticeLabel;
    sr::Ref<KolviEngine::Transform> GroupRowTemplate;
    std::map<int32_t, std::array<GroupEntryRecord, 4>> Groups;
    bool SelectedGroupPending = true;
    sr::Ref<KolviEngine::Transform> SelectedGroupRow;
    sr::Ref<KolviEngine::Transform> EntryRowTemplate;
    sr::Ref<KolviEngine::Transform> SelectedEntryHighlight;
    sr::Ref<KolviEngine::UI::InputField> FormAInput1;
    sr::Ref<KolviEngine::UI::InputField> FormAInput2;
    sr::Ref<KolviEngine::UI::InputField> FormAInput3;
    sr::Ref<KolviEngine::UI::Dropdown> FormADropdown;
    int32_t SelectedResult = 0;
    sr::Ref<KolviEngine::Transform> SelectedResultHighlight;
    sr::Ref<KolviEngine::UI::Toggle> ToggleA;
    sr::Ref<KolviEngine::UI::Selectable> GroupBControl1;
    sr::Ref<KolviEngine::UI::Selectable> GroupBControl2;
    sr::Ref<KolviEngine::UI::InputField> FormBInput1;
    sr::Ref<KolviEngine::UI::InputField> FormBInput2;
    sr::Ref<KolviEngine::UI::InputField> FormBInput3;
    sr::Ref<KolviEngine::UI::Dropdown> FormBDropdown;
    sr::Ref<KolviEngine::UI::Toggle> ToggleB;
    sr::Ref<KolviEngine::UI::Selectable> GroupAControl1;
    sr::Ref<KolviEngine::UI::Selectable> GroupAControl2;

protected:
    sr::Ref<GameCore::EventCallback> m_OnPlayerRow, m_OnNotice, m_OnRights, m_OnPanelBlock, m_OnGroupRow, m_OnGroupsDone,
        m_OnResultRow;

private:
    static constexpr bool kSecond = std::is_same_v<Variant, SecondVariant>;
    // The listeners of keys 10, 13, 17, 14, 12, 11 and 15 in that order; `Close` drops those of
    // 10, 12, 11 and 15.
    template<class Visit>
    void ForEachListener(Visit visit, bool all);
    void RemoveListeners(bool all);
    // A row of the texts under the template's parent; past `kMaxRows` rows none (one line a fill).
    sr::Ref<KolviEngine::Transform> AddRow(KolviEngine::Transform* rowTemplate, bool& overflowLogged,
                                           std::span<const char* const> columns, std::span<const std::string> texts);
    static void ClearList(KolviEngine::Transform* rowTemplate, bool& overflowLogged);
    // The entry rows of the group; a group not held drops the selection.
    void ShowEntriesOf(int32_t key);
    // The number in the column of the row the element is a child of; none is one line.
    static std::optional<int32_t> RowNumber(KolviEngine::Transform* element, const char* column);
    // Hides the kept highlight and shows and keeps this one.
    static void Highlight(sr::Ref<KolviEngine::Transform>& kept, KolviEngine::Transform* highlight);
    // The field's whole number; none is one line.
    static std::optional<int32_t> Typed(KolviEngine::UI::InputField* field);
    // The drop-down's choice below `options`; none is one line.
    static std::optional<int32_t> Chosen(KolviEngine::UI::Dropdown* dropdown, int32_t options);
    void ShowPage(KolviEngine::GameObject* page);
    void SetGroupInteractable(bool groupA, bool on);
    void ToggleRequest(KolviEngine::UI::Toggle* toggle, bool toggleA);
    void SendMode(uint8_t mode);

    bool m_PlayersFull = false, m_ResultsFull = false, m_GroupsFull = false, m_EntriesFull = false;
};

class TableManagementPanel final : public TableManagementPanelOf<FirstVariant>
{
    KV_CLASS(TableManagementPanel, KolviEngine::UserBehaviour)
};

class SecondTableManagementPanel final : public TableManagementPanelOf<SecondVariant>
{
    KV_CLASS(SecondTableManagementPanel, KolviEngine::UserBehaviour)
};

// A list row's pick button: its click hands the row to the panel above it, a group row's pick
// itself, an entry's or a result's the row's highlight.
enum class ManagementList : int32_t
{
    Groups = 0,
    Entries = 1,
    Results = 2,
};

template<class Variant>
class ManagementRowPickOf : public KolviEngine::UserBehaviour
{
public:
    void Awake();
    void OnClick();

    // A `ManagementList`.
    int32_t list = 0;
};

class ManagementRowPick final : public ManagementRowPickOf<FirstVariant>
{
    KV_CLASS(ManagementRowPick, KolviEngine::UserBehaviour)
};

class SecondManagementRowPick final : public ManagementRowPickOf<SecondVariant>
{
    KV_CLASS(SecondManagementRowPick, KolviEngine::UserBehaviour)
};
template<class Variant>
using RowPickClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, ManagementRowPick, SecondManagementRowPick>;
} // namespace Fishing
