// The third table's room panel in the running engine against the scripted game server: its start
// asking for the data, the lists the answers fill (a member once, the table pick kept or forgotten),
// the rights and choices, the requests byte-exact at the peer, the member list's bound and a
// destroyed panel no longer listening.
#include "Game/Games/Testing/ListRowTexts.h"
#include "Game/Games/FishingThird/Testing/ThirdFishSceneFixture.h"

#include "Game/Games/FishingThird/FishEvents.h"
#include "Game/Games/FishingThird/FishRoomPanel.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Games/Testing/RecordCatalogue.h"
#include "UI/Controls/Button.h"

namespace FishingThird
{
namespace
{
using namespace GameTables::Testing;
using Row = GameTables::ListRow;
using KolviEngine::UI::Dropdown;
using KolviEngine::UI::InputField;
using KolviEngine::UI::Selectable;
using KolviEngine::UI::Toggle;

constexpr int32_t kChair = 2;
constexpr const char* kHighlightName = FishRoomPanel::kHighlightName;

class ThirdFishRoomPanelTest : public Testing::ThirdFishSceneTest, public TableSession
{
protected:
    ThirdFishRoomPanelTest()
    {
        GameHall::Testing::ResetHallStores();
        RecordGameEvents<FishEventKind>(kFishEventKindCount);
        // Inactive until the test seats the player: its start is the first request.
        KolviEngine::GameObject* object = NewObject("room panel");
        object->SetActive(false);
        room = object->AddComponent<FishRoomPanel>();
        room->memberTemplate = RowTemplate("members", FishRoomPanel::kMemberColumns);
        room->recordTemplate = RowTemplate("records", FishRoomPanel::kRecordColumns);
        room->tableTemplate = RowTemplate("tables", FishRoomPanel::kTableColumns);
        room->entryTemplate = RowTemplate("entries", FishRoomPanel::kEntryColumns);
        room->pageA = NewObject("PageA", object);
        room->pageB = NewObject("PageB", object);
        room->pageC = NewObject("PageC", object);
        for (const char* path : FishRoomPanel::kButtonPaths)
        {
            const std::string_view name(path);
            const size_t slash = name.find('/');
            KolviEngine::GameObject* parent = slash == std::string_view::npos ? object
                                              : name.substr(0, slash) == "PageA" ? room->pageA.Get()
                                                                                 : room->pageB.Get();
            NewObject(std::string(name.substr(slash == std::string_view::npos ? 0 : slash + 1)).c_str(), parent)
                ->AddComponent<KolviEngine::UI::Button>();
        }
        room->amountText = NewObject("amount", object)->AddComponent<KolviEngine::UI::Text>();
        room->amountText->get_gameObject()->SetActive(false);
        const auto input = [&](const char* name) { return NewObject(name, object)->AddComponent<InputField>(); };
        const auto dropdown = [&](const char* name) {
            const sr::Ref<Dropdown> made = NewObject(name, object)->AddComponent<Dropdown>();
            const auto options = sr::New<sr::List<sr::Ref<sr::String>>>();
            for (const char* option : {"a", "b", "c", "d"})
                options->Add(sr::String::FromUtf8(option));
            made->AddOptions(options);
            return made;
        };
        room->formAInputA = input("formA a");
        room->formAInputB = input("formA b");
        room->formAInputC = input("formA c");
        room->formADropdown = dropdown("formA kind");
        room->formBInputA = input("formB a");
        room->formBInputB = input("formB b");
        room->formBInputC = input("formB c");
        room->formBDropdown = dropdown("formB kind");
        for (const auto& control : {room->formAInputA, room->formAInputB, room->formAInputC})
            room->groupA->Add(control);
        room->groupA->Add(room->formADropdown);
        for (const auto& control : {room->formBInputA, room->formBInputB, room->formBInputC})
            room->groupB->Add(control);
        room->groupB->Add(room->formBDropdown);
        for (const char* name : {"groupA send", "groupA choose"})
            room->groupA->Add(NewObject(name, object)->AddComponent<KolviEngine::UI::Button>());
        for (const char* name : {"groupB send", "groupB pick"})
            room->groupB->Add(NewObject(name, object)->AddComponent<KolviEngine::UI::Button>());
        room->rightsToggleA = NewObject("rightsA", object)->AddComponent<Toggle>();
        room->rightsToggleB = NewObject("rightsB", object)->AddComponent<Toggle>();
        room->switchA = NewObject("switchA", object)->AddComponent<Toggle>();
        room->switchB = NewObject("switchB", object)->AddComponent<Toggle>();
    }
    ~ThirdFishRoomPanelTest() override
    {
        FishRoomPanel::Instance = nullptr;
        if (KolviEngine::Object::IsTruthy(room.Get()))
            room->OnDestroy();
        GameController::get_Instance()->Exit();
        LeaveRoom();
    }

    // An inactive template row under a list object of its own: a text a column and a hidden
    // highlight child.
    template<size_t N>
    sr::Ref<KolviEngine::Transform> RowTemplate(const char* list, const std::array<const char*, N>& columns)
    {
        KolviEngine::GameObject* row = NewObject("row", NewObject(list));
        for (const char* column : columns)
            NewObject(column, row)->AddComponent<KolviEngine::UI::Text>();
        NewObject(kHighlightName, row)->SetActive(false);
        row->AddComponent<KolviEngine::UI::Button>();
        row->SetActive(false);
        return row->get_transform();
    }
    // The texts of each row the list shows.
    template<size_t N>
    static std::vector<Row> Rows(const sr::Ref<KolviEngine::Transform>& rowTemplate, const std::array<const char*, N>& columns)
    {
        return GameTables::ListedRowTexts(rowTemplate.Get(), columns);
    }
    // The highlight of the list's row `index` (the template left out).
    static KolviEngine::Transform* HighlightOf(const sr::Ref<KolviEngine::Transform>& rowTemplate, int32_t index)
    {
        return rowTemplate->get_parent()->GetChild(index + 1)->Find(ThirdFishName(kHighlightName)).Get();
    }
    // A click on the row `index` of the list (the template left out).
    static void ClickRow(const sr::Ref<KolviEngine::Transform>& rowTemplate, int32_t index)
    {
        rowTemplate->get_parent()->GetChild(index + 1)->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    }
    // A click on the panel's button at the path.
    void Press(const char* path) { room->get_transform()->Find(ThirdFishName(path))->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke(); }
    static void Type(const sr::Ref<InputField>& field, const char* text) { field->set_text(ThirdFishName(text)); }
    bool PlayUntil(const std::function<bool()>& done)
    {
        return RunFramesUntil([&] {
            RunFrames(1);
            return done();
        });
    }
    size_t Delivered(FishEventKind key) const
    {
        size_t count = 0;
        for (const TableSession::Delivered& event : delivered)
            count += event.key == int32_t(key) ? 1 : 0;
        return count;
    }
    bool Seat(PeerProcess& peer) { return SeatAndEnter(peer, *GameController::get_Instance(), 6, kChair); }
    static std::string Member(int32_t id, const std::string& nameBytes, int32_t level, int32_t value)
    {
        return JsonObject({{"Member", JsonObject({{"Level", std::to_string(level)}, {"Name", nameBytes}, {"Value", std::to_string(value)},
                                                  {"MemberId", std::to_string(id)}})}});
    }
    // A table list of the ids; table `id` has the entries (id + i, 10 i, 20 i) for i = 0..3.
    static std::string Tables(const std::vector<int32_t>& ids)
    {
        std::vector<std::string> rows;
        for (const int32_t id : ids)
        {
            std::vector<std::string> seats;
            for (int32_t i = 0; i < 4; ++i)
                seats.push_back(JsonObject({{"Flag", std::to_string(id + i)}, {"First", std::to_string(10 * i)}, {"Second", std::to_string(20 * i)}}));
            rows.push_back(JsonObject({{"Seats", JsonList(seats)}, {"TableId", std::to_string(id)}}));
        }
        return SendRecord(122, "FishRecord40List20", JsonObject({{"Rows", JsonList(rows)}}));
    }
    static std::vector<Row> EntriesOf(int32_t id)
    {
        std::vector<Row> rows;
        for (int32_t i = 0; i < 4; ++i)
            rows.push_back({std::to_string(20 * i), std::to_string(id + i), std::to_string(10 * i)});
        return rows;
    }

    sr::Ref<FishRoomPanel> room;
};

// Start asks for the data; a member id twice is one row (also under another name), record id 0 no
// row; rights 00 01 turn form A on and B off; base 7 offers 7 to 10; the amount shows and page C
// hides it; once destroyed the panel takes no further row.
TEST_F(ThirdFishRoomPanelTest, StartAsksForTheDataAndTheAnswersFillThePanel)
{
    const std::string steps = Steps({
        "{\"status\":0}", ExpectRecord(11, "Empty"), SendRecord(123, "FishRecord71", Member(7, "[97,98]", 3, 900)),
        SendRecord(123, "FishRecord71", Member(7, "[122]", 4, 1)), SendRecord(123, "FishRecord71", Member(8, "[]", 0, -1)),
        SendRecord(121, "FishRecord17List40",
                   JsonObject({{"Rows", JsonList({JsonObject({{"Flag", "1"}, {"Id", "5"}, {"Value", "2"}, {"Amount", "-3"}}), JsonObject({{"Value", "9"}}),
                                                  JsonObject({{"Id", "6"}, {"Amount", "9000000000"}})})}})),
        Tables({4, 9}), SendRecord(124, "FishRecord2", JsonObject({{"RightB", "0"}, {"RightA", "1"}})),
        SendRecord(125, "FishRecord1041", JsonObject({{"Base", "7"}})), SendRecord(112, "FishByteLongRecord", JsonObject({{"Amount", "1234"}})),
        ExpectRecord(11, "Empty"), SendRecord(123, "FishRecord71", Member(99, "[]", 0, 0))});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kChair, KOLVI_FISHING_THIRD_RECORDS));
    ASSERT_TRUE(Seat(peer));
    room->get_gameObject()->SetActive(true);
    ASSERT_TRUE(PlayUntil([&] { return Delivered(FishEventKind::Amount) == 1; }));

    const std::vector<Row> members{{"7", "ab", "3", "900"}, {"8", "", "0", "-1"}};
    EXPECT_EQ(Rows(room->memberTemplate, FishRoomPanel::kMemberColumns), members);
    const std::vector<Row> records{{"5", "-3", "2", FishRoomPanel::kRecordOnText}, {"6", "9000000000", "0", FishRoomPanel::kRecordOffText}};
    EXPECT_EQ(Rows(room->recordTemplate, FishRoomPanel::kRecordColumns), records);
    EXPECT_EQ(Rows(room->tableTemplate, FishRoomPanel::kTableColumns), (std::vector<Row>{{"4"}, {"9"}}));
    EXPECT_TRUE(Rows(room->entryTemplate, FishRoomPanel::kEntryColumns).empty()) << "nothing picked";
    for (const sr::Ref<Selectable>& control : *room->groupA)
        EXPECT_TRUE(control->get_interactable());
    for (const sr::Ref<Selectable>& control : *room->groupB)
        EXPECT_FALSE(control->get_interactable());
    EXPECT_TRUE(room->rightsToggleA->get_isOn());
    EXPECT_FALSE(room->rightsToggleB->get_isOn());
    EXPECT_EQ(room->choices, (std::array<int32_t, 4>{7, 8, 9, 10}));
    EXPECT_TRUE(room->amountText->get_gameObject()->get_activeSelf());
    EXPECT_EQ(GameCore::Utf8(room->amountText->get_text().Get()), std::string(FishRoomPanel::kAmountPrefix) + "1234");

    Press("TabB");
    EXPECT_TRUE(room->pageB->get_activeSelf());
    EXPECT_FALSE(room->pageA->get_activeSelf());
    EXPECT_TRUE(room->amountText->get_gameObject()->get_activeSelf()) << "only page C hides the amount";
    Press("TabC");
    EXPECT_TRUE(room->pageC->get_activeSelf());
    EXPECT_FALSE(room->pageB->get_activeSelf());
    EXPECT_FALSE(room->amountText->get_gameObject()->get_activeSelf());

    // Destroyed without its close button: the next member row reaches the bus, not the panel.
    const sr::Ref<KolviEngine::Transform> memberTemplate = room->memberTemplate;
    KolviEngine::Object::DestroyImmediate(room->get_gameObject().Get());
    GameController::get_Instance()->RequestPanelData();
    ASSERT_TRUE(PlayUntil([&] { return Delivered(FishEventKind::MemberRow) == 4; }));
    EXPECT_EQ(Rows(memberTemplate, FishRoomPanel::kMemberColumns), members);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // The controller writes each table message as an error line of its own.
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        if (line.text.rfind("Table message ", 0) != 0)
            EXPECT_NE(line.level, GamePlatform::LogLevel::Error) << line.text;
}

// The picked table: forgotten by a list without it while the pick is stale, kept (its entries
// shown again) by one that holds it, and kept by one without it once a list confirmed it.
TEST_F(ThirdFishRoomPanelTest, ATableListForgetsAStalePickAndKeepsAConfirmedOne)
{
    const std::string steps = Steps({"{\"status\":0}", ExpectRecord(11, "Empty"), Tables({4, 9}), ExpectRecord(11, "Empty"), Tables({9}),
                                     ExpectRecord(11, "Empty"), Tables({9, 4}), ExpectRecord(11, "Empty"), Tables({4}),
                                     ExpectRecord(15, "FishIntPairRecord", JsonObject({{"TableId", "4"}, {"SeatId", "6"}})),
                                     ExpectRecord(11, "Empty"), Tables({9})});
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kChair, KOLVI_FISHING_THIRD_RECORDS));
    ASSERT_TRUE(Seat(peer));
    const sr::Ref<GameController> game = GameController::get_Instance();
    size_t lists = 0;
    const auto nextList = [&] {
        ++lists;
        return PlayUntil([&] { return Delivered(FishEventKind::TableList) == lists; });
    };
    room->get_gameObject()->SetActive(true);
    ASSERT_TRUE(nextList());
    ClickRow(room->tableTemplate, 0);
    EXPECT_EQ(room->selectedTable, 4);
    EXPECT_EQ(Rows(room->entryTemplate, FishRoomPanel::kEntryColumns), EntriesOf(4));

    game->RequestPanelData();
    ASSERT_TRUE(nextList());
    EXPECT_EQ(room->selectedTable, -1) << "stale: no list held table 4 yet";
    EXPECT_TRUE(Rows(room->entryTemplate, FishRoomPanel::kEntryColumns).empty());

    room->PickTable(HighlightOf(room->tableTemplate, 0));
    room->PickEntry(HighlightOf(room->entryTemplate, 1));
    EXPECT_EQ(room->selectedEntry, 10);
    game->RequestPanelData();
    ASSERT_TRUE(nextList());
    EXPECT_EQ(room->selectedTable, 9);
    EXPECT_FALSE(room->selectionStale);
    EXPECT_EQ(Rows(room->entryTemplate, FishRoomPanel::kEntryColumns), EntriesOf(9)) << "shown again";
    EXPECT_EQ(room->selectedEntry, -1);
    room->SendPick();

    game->RequestPanelData();
    ASSERT_TRUE(nextList());
    EXPECT_EQ(room->selectedTable, 9) << "confirmed: kept though this list lacks it";
    EXPECT_TRUE(Rows(room->entryTemplate, FishRoomPanel::kEntryColumns).empty());

    room->PickTable(HighlightOf(room->tableTemplate, 0));
    room->PickEntry(HighlightOf(room->entryTemplate, 1));
    room->PickEntry(HighlightOf(room->entryTemplate, 2));
    EXPECT_FALSE(HighlightOf(room->entryTemplate, 1)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(HighlightOf(room->entryTemplate, 2)->get_gameObject()->get_activeSelf());
    room->SendPick();
    EXPECT_TRUE(room->selectionStale);
    game->RequestPanelData();
    ASSERT_TRUE(nextList());
    EXPECT_EQ(room->selectedTable, -1) << "stale again after the pick request";
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

// Each request byte for byte, after its guard held back what may not go: an empty field, a field
// that is no decimal int32, no picked member, no picked entry.
TEST_F(ThirdFishRoomPanelTest, TheRequestsGoOutByteExactAndTheirGuardsSendNothing)
{
    std::vector<std::string> expects{"{\"status\":0}"};
    for (const auto& [sub, record] : std::vector<std::pair<int, const char*>>{{11, "Empty"},
                                                                            {6, "FishIntRecord"},
                                                                            {6, "FishIntRecord"},
                                                                            {6, "FishIntRecord"},
                                                                            {12, "FishRecord17"},
                                                                            {13, "FishIntRecord"},
                                                                            {14, "FishRecord13"},
                                                                            {15, "FishIntPairRecord"},
                                                                            {16, "FishBoolRecord"},
                                                                            {11, "Empty"},
                                                                            {17, "FishBoolRecord"},
                                                                            {11, "Empty"}})
    {
        expects.push_back(ExpectRecord(sub, record));
        if (expects.size() == 2)
            expects.insert(expects.end(), {SendRecord(123, "FishRecord71", Member(7, "[]", 0, 0)), Tables({4}),
                                           SendRecord(125, "FishRecord1041", JsonObject({{"Base", "7"}}))});
    }
    const std::string steps = Steps(expects);
    PeerProcess peer(TableScript(steps.substr(1, steps.size() - 2), kChair, KOLVI_FISHING_THIRD_RECORDS));
    ASSERT_TRUE(Seat(peer));
    room->get_gameObject()->SetActive(true);
    ASSERT_TRUE(PlayUntil([&] { return Delivered(FishEventKind::ChoiceBase) == 1; }));
    for (const char* choice : {"PageA/Choose0", "PageA/Choose1", "PageA/Choose2"})
        Press(choice);

    Type(room->formAInputA, "11");
    Type(room->formAInputB, "-22");
    room->SendFormA();
    Type(room->formAInputC, "2147483648");
    room->SendFormA();
    EXPECT_EQ(log.CountContaining("is no decimal int32: nothing sent"), 1u);
    Type(room->formAInputC, "33");
    room->formADropdown->set_value(2);
    Press("PageA/SendFormA");

    room->SendMember();
    ClickRow(room->memberTemplate, 0);
    EXPECT_TRUE(HighlightOf(room->memberTemplate, 0)->get_gameObject()->get_activeSelf());
    Press("PageA/SendMember");

    Type(room->formBInputA, "1");
    Type(room->formBInputB, "x");
    Type(room->formBInputC, "3");
    room->SendFormB();
    Type(room->formBInputB, "2");
    room->formBDropdown->set_value(3);
    Press("PageB/SendFormB");

    room->SendPick();
    room->PickTable(HighlightOf(room->tableTemplate, 0));
    room->SendPick();
    ClickRow(room->entryTemplate, 3);
    Press("PageB/SendPick");

    // The switches send through their own value events.
    room->switchB->Set(true, false);
    room->switchA->set_isOn(true);
    room->switchB->set_isOn(false);
    int32_t frames = 0;
    PlayUntil([&] { return ++frames >= 30; });

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> sent{{11, "-"},
                                                            {6, HexOfRecord(FishIntRecord{0})},
                                                            {6, HexOfRecord(FishIntRecord{1})},
                                                            {6, HexOfRecord(FishIntRecord{2})},
                                                            {12, HexOfRecord(FishRecord17{2, 33, 11, -22})},
                                                            {13, HexOfRecord(FishIntRecord{7})},
                                                            {14, HexOfRecord(FishRecord13{10, 1, 2, 3})},
                                                            {15, HexOfRecord(FishIntPairRecord{4, 7})},
                                                            {16, "01"},
                                                            {11, "-"},
                                                            {17, "00"},
                                                            {11, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
    EXPECT_EQ(HexOfRecord(FishRecord17{2, 33, 11, -22}), "0221000000" "0b000000" "eaffffffffffffff") << "dropdown, c, a, b widened";
}

// The table panel's room button opens the panel from the game's bundle under the table panel, and
// while it exists a second press gives the same one.
TEST_F(ThirdFishRoomPanelTest, TheTablePanelsRoomButtonOpensOnePanelUnderIt)
{
    KolviEngine::GameObject* prefab = NewObject(FishRoomPanel::kPrefabName);
    prefab->SetActive(false);
    prefab->AddComponent<FishRoomPanel>();
    bundle.AddPrefab(prefab);
    panel->roomButton = NewObject("room button")->AddComponent<KolviEngine::UI::Button>();
    panel->Awake();
    panel->roomButton->get_onClick()->Invoke();
    FishRoomPanel* opened = FishRoomPanel::Instance.Get();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->get_transform()->get_parent().Get(), panel->get_transform().Get());
    EXPECT_TRUE(opened->get_gameObject()->get_activeSelf());
    panel->roomButton->get_onClick()->Invoke();
    EXPECT_EQ(FishRoomPanel::Instance.Get(), opened);
    EXPECT_EQ(panel->get_transform()->get_childCount(), 1);

    KolviEngine::Object::DestroyImmediate(opened->get_gameObject().Get());
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(FishRoomPanel::Instance.Get()));
    EXPECT_NE(FishRoomPanel::Show(), nullptr) << "a new one once the first is gone";
}

// The member list only grows, so it stops at its bound with one line a further row.
TEST_F(ThirdFishRoomPanelTest, TheMemberListKeepsFiveHundredRows)
{
    for (int32_t id = 1; id <= FishRoomPanel::kMaxMemberRows + 2; ++id)
    {
        FishRecord71 record{};
        record.Member.MemberId = id;
        room->OnMemberRow(record);
    }
    EXPECT_EQ(room->memberTemplate->get_parent()->get_childCount(), FishRoomPanel::kMaxMemberRows + 1);
    EXPECT_EQ(room->memberIds->Count(), FishRoomPanel::kMaxMemberRows);
    EXPECT_EQ(log.CountContaining("member list holds 500 rows"), 2u);
    room->Close();
    EXPECT_EQ(room->memberTemplate->get_parent()->get_childCount(), 1);
    EXPECT_EQ(room->memberIds->Count(), 0);
    EXPECT_EQ(log.CountContaining(FishRoomPanel::kCloseLine), 1u);
}
} // namespace
} // namespace FishingThird
