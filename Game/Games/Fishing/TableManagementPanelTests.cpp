// The table management panel in the running scene against the scripted game server: its lists
// filled once a row, the rights switching its two control groups, the notice and pages, the
// listeners a close keeps, the group selection's round trip, the seven requests byte-exact at the
// peer, and the lists' bound.
#include "Game/Games/Testing/ListRowTexts.h"
#include "Game/Games/Fishing/Testing/FishSceneFixture.h"

#include <cstring>

#include "Game/Games/Fishing/TableManagementPanel.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Platform/TestSupport/DemoPace.h"
#include "UI/Controls/Button.h"

namespace Fishing
{
namespace
{
using namespace GameTables::Testing;
using Row = GameTables::ListRow;

// The scripted table and the seat call in `Seat` both take this chair, so a test's server and its
// client agree on where the player sits.
constexpr int32_t kChair = 3;
// Spelled out here but equal to the panel's `kRowHighlightName`. The two must stay the same text,
// because a row's pick button has to come upon the highlight child that `RowTemplate` makes under
// this name.
constexpr const char* kHighlightName = "Highlight";

// The fixture builds one panel by hand, with each control set from code and its four lists
// standing as objects of their own. Tests either hand events straight to the panel's handlers or
// seat a client at a `PeerProcess` that plays a script, and then read the rows, the log and the
// requests received.
template<class Variant>
class TableManagementPanelTest : public Testing::FishSceneTest<Variant>, public TableSession
{
protected:
    using Panel = ManagementPanelClassOf<Variant>;
    using Base = Testing::FishSceneTest<Variant>;
    // The panel's own `kSecond` is private, so the tests derive the flag again from the variant to
    // choose ids, records and expected rows.
    static constexpr bool kSecond = std::is_same_v<Variant, SecondVariant>;

    TableManagementPanelTest()
    {
        GameHall::Testing::ResetHallStores();
        KolviEngine::GameObject* object = this->NewObject("management");
        // Adding the component wakes the panel at once, while its fields are still empty, so this
        // first `Awake` binds none of the controls made below. A test that clicks buttons calls
        // `Awake` again; the others call the panel's methods directly.
        panel = object->AddComponent<Panel>();
        // Player rows cannot be selected, so their template gets no highlight child, unlike the
        // other three lists.
        panel->PlayerRowTemplate = RowTemplate("players", Panel::kPlayerColumns, false);
        panel->ResultRowTemplate = RowTemplate("results", Panel::kResultColumns, true);
        panel->GroupRowTemplate = RowTemplate("groups", Panel::kGroupColumns, true);
        panel->EntryRowTemplate = RowTemplate("entries", Panel::kEntryColumns, true);
        panel->Page1 = this->NewObject("page1", object);
        panel->Page2 = this->NewObject("page2", object);
        panel->Page3 = this->NewObject("page3", object);
        panel->NoticeLabel = this->NewObject("notice", object)->template AddComponent<KolviEngine::UI::Text>();
        // Hidden at first, so that finding the label active later proves that the notice handler
        // showed it.
        panel->NoticeLabel->get_gameObject()->SetActive(false);
        const auto input = [&](const char* name) { return this->NewObject(name, object)->template AddComponent<KolviEngine::UI::InputField>(); };
        const auto dropdown = [&](const char* name) {
            const sr::Ref<KolviEngine::UI::Dropdown> made = this->NewObject(name, object)->template AddComponent<KolviEngine::UI::Dropdown>();
            // Four options, so the choices 2, 1 and 0 that the tests set each name a real one.
            // `KindTable`, through which form B's choice goes, has four places as well.
            const auto options = sr::New<sr::List<sr::Ref<sr::String>>>();
            for (const char* option : {"a", "b", "c", "d"})
                options->Add(sr::String::FromUtf8(option));
            made->AddOptions(options);
            return made;
        };
        // The panel holds the group controls as plain selectables, but they are made as buttons
        // here because their clicks submit the forms. The click test casts one back to a button
        // for that reason.
        const auto button = [&](const char* name) { return this->NewObject(name, object)->template AddComponent<KolviEngine::UI::Button>(); };
        panel->FormAInput1 = input("a1");
        panel->FormAInput2 = input("a2");
        panel->FormAInput3 = input("a3");
        panel->FormADropdown = dropdown("aKind");
        panel->GroupAControl1 = button("aControl1");
        panel->GroupAControl2 = button("aControl2");
        panel->FormBInput1 = input("b1");
        panel->FormBInput2 = input("b2");
        panel->FormBInput3 = input("b3");
        panel->FormBDropdown = dropdown("bKind");
        panel->GroupBControl1 = button("bControl1");
        panel->GroupBControl2 = button("bControl2");
        panel->ToggleA = this->NewObject("toggleA", object)->template AddComponent<KolviEngine::UI::Toggle>();
        panel->ToggleB = this->NewObject("toggleB", object)->template AddComponent<KolviEngine::UI::Toggle>();
        // Called by hand after the last field is set, so a test can use the panel without running
        // a frame first.
        panel->Start();
    }
    ~TableManagementPanelTest() override
    {
        // The last test destroys the panel itself, and the reference then still points to an
        // object that no longer counts as alive. In the other tests `OnDestroy` takes the panel's
        // listeners off the bus, which would otherwise go on calling this panel during the next
        // test.
        if (KolviEngine::Object::IsTruthy(panel.Get()))
            panel->OnDestroy();
        // The controller is a shared instance, so it has to be exited here or the next test would
        // start with this one's table still entered.
        ControllerOf<Variant>::Instance()->Exit();
        LeaveRoom();
    }

    // An inactive template row under a list object of its own, a text a column (and a hidden
    // highlight child on the selectable lists).
    template<size_t N>
    sr::Ref<KolviEngine::Transform> RowTemplate(const char* list, const std::array<const char*, N>& columns, bool highlight)
    {
        // The list object has no parent given, so it stands outside the panel, and the template
        // becomes its first child. `RowChild` counts on that place, and the destroy test counts on
        // the list outliving the panel.
        KolviEngine::GameObject* row = this->NewObject("row", this->NewObject(list));
        for (const char* column : columns)
            this->NewObject(column, row)->template AddComponent<KolviEngine::UI::Text>();
        // The highlight starts hidden, as in a row that nobody has chosen, so a shown one means a
        // selection made by the panel.
        if (highlight)
            this->NewObject(kHighlightName, row)->SetActive(false);
        row->SetActive(false);
        return row->get_transform();
    }
    // The texts of each row the list shows.
    template<size_t N>
    static std::vector<Row> Rows(const sr::Ref<KolviEngine::Transform>& rowTemplate, const std::array<const char*, N>& columns)
    {
        return GameTables::ListedRowTexts(rowTemplate.Get(), columns);
    }
    // The child of the list's row `index` (the template left out) of that name.
    static sr::Ref<KolviEngine::Transform> RowChild(const sr::Ref<KolviEngine::Transform>& rowTemplate, int32_t index, const char* name)
    {
        // The template stays child 0 of its list, so row 0 is child 1 and row 2 is child 3. The
        // row must exist, as neither the index nor the found parent is checked here.
        return rowTemplate->get_parent()->GetChild(index + 1)->Find(sr::Autorelease(sr::String::FromUtf8(name)));
    }
    static void Type(const sr::Ref<KolviEngine::UI::InputField>& field, const char* text)
    {
        field->set_text(sr::Autorelease(sr::String::FromUtf8(text)));
    }
    // The room client's frames, each with an engine frame, until `done` holds.
    bool PlayUntil(const std::function<bool()>& done)
    {
        // Each poll runs an engine frame before it asks, so `done` sees what that frame changed
        // and is not asked before the first frame. The result tells whether the condition came
        // true, which callers assert before reading any list.
        return RunFramesUntil([&] {
            this->RunFrames(1);
            return done();
        });
    }
    // A few frames for the last requests to reach the peer.
    void Settle()
    {
        // Nothing on the client's side shows that a request has reached the peer, so this waits a
        // fixed count. The counter rises once a poll and the thirtieth ends the wait; the result
        // carries no news and is dropped.
        int frames = 0;
        PlayUntil([&] { return ++frames >= 30; });
    }
    bool Seat(PeerProcess& peer) { return this->SeatAndEnter(peer, *ControllerOf<Variant>::Instance(), 6, kChair); }
    // The entries count up from the arguments: `Group(4, 9)` has the kinds 9, 10, 11 and 12, the
    // first numbers 100 to 103 and the second numbers 200 to 203. The kind is cut to one byte, so
    // `firstKind + 3` must stay below 256.
    static GroupRecord Group(int32_t key, int32_t firstKind)
    {
        GroupRecord group{};
        for (int32_t i = 0; i < 4; ++i)
            group.Entries[i] = GroupEntryRecord{uint8_t(firstKind + i), 100 + i, 200 + i};
        group.Key = key;
        return group;
    }
    // The same group as `Group` makes, written as the script's JSON for tests that let the server
    // send it. The kind goes under `Flag` here. Change both together, or the expected entry rows
    // hold for one way only.
    static std::string GroupValues(int32_t key, int32_t firstKind)
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < 4; ++i)
            entries.push_back(JsonObject({{"Flag", std::to_string(firstKind + i)}, {"First", std::to_string(100 + i)}, {"Second", std::to_string(200 + i)}}));
        return JsonObject({{"Entries", JsonList(entries)}, {"Key", std::to_string(key)}});
    }
    bool Interactable(const sr::Ref<KolviEngine::UI::Selectable>& control) const { return control->get_interactable(); }

    // A counted reference and not a plain pointer, so the destructor can still ask whether the
    // panel is alive after a test has destroyed it.
    sr::Ref<Panel> panel;
};

using Variants = ::testing::Types<FirstVariant, SecondVariant>;
// Each test below runs once for each variant, so an expectation that differs between the two has
// to branch on `kSecond` or read `TypeParam`.
TYPED_TEST_SUITE(TableManagementPanelTest, Variants);

// Open asks for the data; a player id twice is one row, a result numbered 0 and group key 0 none
// (the key kept), a name of 61 bytes without a zero is read whole; the rights switch the groups.
TYPED_TEST(TableManagementPanelTest, OpenAsksForTheDataAndFillsItsListsOnceARow)
{
    const std::string xs(61, 'x');
    // The script writes a name as a list of numbers, `[97,98]` being "ab", so the long name is
    // needed twice: as numbers to send and as text to compare.
    std::vector<int32_t> longName(61, 'x');
    // The closing block has its own record for each variant, and its size is checked further down
    // against the variant's `kPanelBlockBytes`.
    const std::string block = TestFixture::kSecond ? "PanelBlockRecord2" : "PanelBlockRecord";
    // Fields left out of a record arrive as zero or empty, which makes the special rows: the first
    // result has no `First` and so is number 0, and the second record of player 7 would show an
    // amount of 0 if it replaced the first. Rights and notice follow the lists, and the block
    // comes last. Each of the two expected flag records is met by one `SendMode0` below.
    const std::string steps = Steps({
        "{\"status\":0}", ExpectRecord(11, "Empty"),
        SendList(125, "PlayerRowRecord",
                 {JsonObject({{"Flag", "1"}, {"Name", "[97,98]"}, {"PlayerId", "7"}, {"Amount", "900"}}), JsonObject({{"PlayerId", "7"}}),
                  JsonObject({{"Name", JsonNumbers(longName)}, {"PlayerId", "8"}, {"Amount", "-1"}})}),
        SendList(121, "TableSettingRecord",
                 {JsonObject({{"Flag", "1"}, {"Second", "3"}}), JsonObject({{"Flag", "1"}, {"First", "5"}, {"Second", "2"}, {"Amount", "-3"}}),
                  JsonObject({{"First", "6"}})}),
        SendList(123, "GroupRecord", {TestFixture::GroupValues(0, 1), TestFixture::GroupValues(4, 9)}),
        SendRecord(127, "PanelRightsRecord", JsonObject({{"RightB", "0"}, {"RightA", "1"}})),
        SendRecord(112, "PanelNoticeRecord", JsonObject({{"Value", "77"}})), SendRecord(128, block),
        ExpectRecord(6, "FlagRecord"), SendRecord(127, "PanelRightsRecord", JsonObject({{"RightB", "1"}, {"RightA", "0"}})),
        ExpectRecord(6, "FlagRecord")});
    // `Steps` returns a whole list, and cutting its first and last characters leaves the bare
    // steps, which `TableScript` can then set among its own.
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kChair));
    ASSERT_TRUE(this->Seat(peer));
    this->panel->Open();
    // The block is the last thing the peer sends before it waits for a request, so once its line
    // is logged the lists, rights and notice before it have been handled too.
    ASSERT_TRUE(this->PlayUntil([&] { return this->log.CountContaining("Management panel block of") > 0; }));
    using Panel = typename TestFixture::Panel;
    // Player 7 keeps the 900 of its first record. Player 8 shows all 61 letters, so the reader
    // stops at the field's end and does not need a closing zero.
    const std::vector<Row> players{{"7", "ab", "1", "900"}, {"8", xs, "0", "-1"}};
    EXPECT_EQ(this->Rows(this->panel->PlayerRowTemplate, Panel::kPlayerColumns), players);
    // The columns run first number, amount, second number, state, which is not the order of the
    // record's fields: `First` 5, `Second` 2 and `Amount` -3 read 5, -3, 2. The flag picks the
    // last text.
    const std::vector<Row> results{{"5", "-3", "2", Panel::kResultOnText}, {"6", "0", "0", Panel::kResultOffText}};
    EXPECT_EQ(this->Rows(this->panel->ResultRowTemplate, Panel::kResultColumns), results);
    EXPECT_EQ(this->Rows(this->panel->GroupRowTemplate, Panel::kGroupColumns), std::vector<Row>{{"4"}});
    EXPECT_EQ(this->panel->Groups.size(), 2u) << "key 0 stored without a row";
    EXPECT_EQ(this->panel->SelectedGroup, -1) << "nothing was chosen";
    EXPECT_EQ(this->log.CountContaining(std::string("Management panel block of ") + std::to_string(TypeParam::kPanelBlockBytes) + " bytes"), 1u);
    // Rights 00 01: group A on, B off.
    for (const auto& control : {this->panel->GroupAControl1, this->panel->GroupAControl2})
        EXPECT_TRUE(this->Interactable(control));
    // The rights cover a form's inputs and drop-down as well as its two buttons, so one of each
    // kind is looked at.
    EXPECT_TRUE(this->panel->FormAInput2->get_interactable());
    EXPECT_TRUE(this->panel->FormADropdown->get_interactable());
    for (const auto& control : {this->panel->GroupBControl1, this->panel->GroupBControl2})
        EXPECT_FALSE(this->Interactable(control));
    EXPECT_FALSE(this->panel->FormBInput3->get_interactable());
    EXPECT_FALSE(this->panel->FormBDropdown->get_interactable());
    // The notice, which page 3 hides and pages 1 and 2 leave.
    EXPECT_TRUE(this->panel->NoticeLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(GameCore::Utf8(this->panel->NoticeLabel->get_text().Get()), std::string(Panel::kNoticePrefix) + "77");
    // Pages 1 and 2 are both shown before the check, so the notice has lived through each of them.
    // Showing page 2 must also have hidden page 1.
    this->panel->ShowPage1();
    this->panel->ShowPage2();
    EXPECT_TRUE(this->panel->NoticeLabel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(this->panel->Page2->get_activeSelf());
    EXPECT_FALSE(this->panel->Page1->get_activeSelf());
    this->panel->ShowPage3();
    EXPECT_FALSE(this->panel->NoticeLabel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(this->panel->Page3->get_activeSelf());
    EXPECT_FALSE(this->panel->Page2->get_activeSelf());

    // Rights 01 00: the reverse.
    this->panel->SendMode0();
    // The new rights come back over the connection, so one control is polled. The same event sets
    // both groups, which lets the remaining checks follow without another wait.
    ASSERT_TRUE(this->PlayUntil([&] { return this->Interactable(this->panel->GroupBControl1); }));
    EXPECT_FALSE(this->Interactable(this->panel->GroupAControl1));
    EXPECT_FALSE(this->panel->FormAInput1->get_interactable());
    EXPECT_TRUE(this->panel->FormBInput1->get_interactable());
    // Meets the script's last step, which expects a second flag record; `Settle` gives it time to
    // arrive before the peer is ended.
    this->panel->SendMode0();
    this->Settle();
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

// Open, close, open: one listener a key, so every row arrives once; after the close result and
// group rows still fill the hidden lists, player rows do not.
TYPED_TEST(TableManagementPanelTest, AfterACloseResultsAndGroupsStillArrivePlayersDoNotAndReopeningAddsNoSecondListener)
{
    // One full answer with a single row a list, closed by an empty record that reaches the client
    // as the panel's end event. As that record comes last, counting end events tells when all of
    // an answer's rows are in.
    const auto answer = [](int32_t player, int32_t result, int32_t group) {
        return Steps({SendList(125, "PlayerRowRecord", {JsonObject({{"PlayerId", std::to_string(player)}})}),
                      SendList(121, "TableSettingRecord", {JsonObject({{"First", std::to_string(result)}})}),
                      SendList(123, "GroupRecord", {TestFixture::GroupValues(group, 1)}), SendRecord(126, "Empty")});
    };
    // Takes the enclosing pair of characters off a step list, so that an answer can be placed
    // among the steps of a longer one.
    const auto inner = [](const std::string& steps) { return steps.substr(1, steps.size() - 2); };
    // Three requests draw three answers: the first open, a mode sent while the panel is closed,
    // and the second open. The last digit of each id names its answer, so 12 can only be the
    // result that came during the close.
    const std::string steps = Steps({"{\"status\":0}", ExpectRecord(11, "Empty"), inner(answer(1, 11, 21)), ExpectRecord(6, "FlagRecord"),
                                     inner(answer(2, 12, 22)), ExpectRecord(11, "Empty"), inner(answer(3, 13, 23))});
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kChair));
    ASSERT_TRUE(this->Seat(peer));
    size_t done = 0;
    // The end event is counted by the fixture and not through the panel, because the panel's own
    // groups listener is gone after `Close` while the test must still know when the second answer
    // is through.
    this->onEvent = [&](GameCore::GameEvent& event) { done += sr::As<PanelDoneEvent>(&event) ? 1 : 0; };
    this->template RecordGameEvents<FishEventId>(19);
    this->panel->Open();
    ASSERT_TRUE(this->PlayUntil([&] { return done == 1; }));
    this->panel->Close();
    using Panel = typename TestFixture::Panel;
    EXPECT_TRUE(this->Rows(this->panel->PlayerRowTemplate, Panel::kPlayerColumns).empty());
    EXPECT_TRUE(this->Rows(this->panel->ResultRowTemplate, Panel::kResultColumns).empty());
    // The ids go with the rows. If they stayed, a player listed before the close would be taken
    // for a repeat after reopening and get no row.
    EXPECT_EQ(this->panel->ListedPlayerIds->Count(), 0);
    EXPECT_EQ(this->Rows(this->panel->GroupRowTemplate, Panel::kGroupColumns), std::vector<Row>{{"21"}}) << "groups survive a close";

    // Sending does not need the panel to be open; the request is used here to draw the second
    // answer while it is closed.
    this->panel->SendMode1();
    ASSERT_TRUE(this->PlayUntil([&] { return done == 2; }));
    EXPECT_TRUE(this->Rows(this->panel->PlayerRowTemplate, Panel::kPlayerColumns).empty()) << "no player rows while closed";
    EXPECT_EQ(this->Rows(this->panel->ResultRowTemplate, Panel::kResultColumns), (std::vector<Row>{{"12", "0", "0", Panel::kResultOffText}}));
    EXPECT_EQ(this->Rows(this->panel->GroupRowTemplate, Panel::kGroupColumns), (std::vector<Row>{{"21"}, {"22"}}));

    // The listeners for results and groups are still in place from the first open. Adding them
    // again would show 13 and 23 twice in the lists checked below.
    this->panel->Open();
    ASSERT_TRUE(this->PlayUntil([&] { return done == 3; }));
    EXPECT_EQ(this->Rows(this->panel->PlayerRowTemplate, Panel::kPlayerColumns), (std::vector<Row>{{"3", "", "0", "0"}}));
    // The second variant's open clears the group, result and entry lists first.
    const std::vector<Row> results = TestFixture::kSecond ? std::vector<Row>{{"13", "0", "0", Panel::kResultOffText}}
                                                          : std::vector<Row>{{"12", "0", "0", Panel::kResultOffText}, {"13", "0", "0", Panel::kResultOffText}};
    EXPECT_EQ(this->Rows(this->panel->ResultRowTemplate, Panel::kResultColumns), results);
    const std::vector<Row> groups = TestFixture::kSecond ? std::vector<Row>{{"23"}} : std::vector<Row>{{"21"}, {"22"}, {"23"}};
    EXPECT_EQ(this->Rows(this->panel->GroupRowTemplate, Panel::kGroupColumns), groups);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

// The seven requests at the peer byte for byte, each after its guards held back what may not go:
// an empty or non-numeric field, no chosen result, no chosen group or entry.
TYPED_TEST(TableManagementPanelTest, TheSevenRequestsGoOutByteExactAndTheirGuardsSendNothing)
{
    // Eleven sends for seven kinds of request: the mode goes three times, and each toggle's flag
    // record is followed by the same empty request that `Open` sends to ask for the data.
    std::vector<std::string> expects;
    for (const auto& [sub, record] : std::vector<std::pair<int, const char*>>{{6, "FlagRecord"},
                                                                            {6, "FlagRecord"},
                                                                            {6, "FlagRecord"},
                                                                            {12, "TableSettingRecord"},
                                                                            {13, "ResultChoiceRequest"},
                                                                            {14, "GroupRequest"},
                                                                            {15, "EntryChoiceRequest"},
                                                                            {17, "FlagRecord"},
                                                                            {11, "Empty"},
                                                                            {16, "FlagRecord"},
                                                                            {11, "Empty"}})
        expects.push_back(ExpectRecord(sub, record));
    // The status step has to come before every expected request, as at the head of the other
    // scripts.
    expects.insert(expects.begin(), "{\"status\":0}");
    const std::string steps = Steps(expects);
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kChair));
    ASSERT_TRUE(this->Seat(peer));
    auto& panel = *this->panel;
    using Panel = typename TestFixture::Panel;
    panel.SendMode0();
    panel.SendMode1();
    panel.SendMode2();

    // Form A: one empty field sends nothing and keeps the result list; a field that is no number
    // is one line.
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{0, 5, 2, 40}));
    // The second field is left empty on purpose; the other two hold good numbers, so it alone
    // holds the request back.
    this->Type(panel.FormAInput1, "11");
    this->Type(panel.FormAInput3, "-4");
    panel.SubmitPlayerSetting();
    EXPECT_EQ(this->Rows(panel.ResultRowTemplate, Panel::kResultColumns).size(), 1u) << "kept";
    // The digit at the front does not count: the whole text has to be a number.
    this->Type(panel.FormAInput2, "7x");
    panel.SubmitPlayerSetting();
    // Exactly one line after two refused submits, so the empty field was passed over in silence
    // and only "7x" was reported.
    EXPECT_EQ(this->log.CountContaining("no whole number: nothing sent"), 1u);
    EXPECT_EQ(this->Rows(panel.ResultRowTemplate, Panel::kResultColumns).size(), 1u);
    // 70000 does not fit in 16 bits, so a narrower field anywhere on the way would show at the
    // peer. This second input ends up last in the record, with the third input's -4 before it.
    this->Type(panel.FormAInput2, "70000");
    panel.FormADropdown->set_value(2);
    panel.SubmitPlayerSetting();
    // A submit that goes out empties the result list to make room for the answer, whereas the
    // refused ones above left the row alone.
    EXPECT_TRUE(this->Rows(panel.ResultRowTemplate, Panel::kResultColumns).empty());

    // The result choice: none while nothing is chosen; the chosen row's highlight alone shown.
    panel.SubmitResultChoice();
    // Result numbers start above 0 as far as the list is concerned, since 0 gets no row; that lets
    // `SelectedResult` use 0 for nothing chosen.
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{0, 5, 2, 40}));
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{1, 8, 2, 40}));
    panel.SelectResultRow(this->RowChild(panel.ResultRowTemplate, 0, kHighlightName).Get());
    // The second choice has to hide the highlight of the first, which the panel keeps for this
    // purpose.
    panel.SelectResultRow(this->RowChild(panel.ResultRowTemplate, 1, kHighlightName).Get());
    EXPECT_FALSE(this->RowChild(panel.ResultRowTemplate, 0, kHighlightName)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(this->RowChild(panel.ResultRowTemplate, 1, kHighlightName)->get_gameObject()->get_activeSelf());
    // The number is read from the chosen row's first column, 8, and is not the row's index.
    EXPECT_EQ(panel.SelectedResult, 8);
    panel.SubmitResultChoice();

    // Form B: KindTable[1] = 19.
    this->Type(panel.FormBInput1, "1");
    this->Type(panel.FormBInput2, "-2");
    panel.SubmitGroup();
    this->Type(panel.FormBInput3, "300");
    // The drop-down's index 1 is looked up in `KindTable` and travels as 19. Form A differs: its
    // index 2 is sent as it is.
    panel.FormBDropdown->set_value(1);
    panel.SubmitGroup();

    // The entry choice: none without a group and an entry.
    panel.SubmitEntryChoice();
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(4, 9)));
    // Any child of the row will do, because the panel goes from the child up to its row and reads
    // the key column there. The column itself is passed here, while the pick test passes the pick
    // button.
    panel.SelectGroupRow(this->RowChild(panel.GroupRowTemplate, 0, Panel::kGroupColumns[0]).Get());
    EXPECT_EQ(panel.SelectedGroup, 4);
    const std::vector<Row> entries{{"200", "9", "100"}, {"201", "10", "101"}, {"202", "11", "102"}, {"203", "12", "103"}};
    EXPECT_EQ(this->Rows(panel.EntryRowTemplate, Panel::kEntryColumns), entries);
    // A group is chosen but `SelectedEntry` is still -1, so this second call sends nothing either.
    panel.SubmitEntryChoice();
    // Row 2 holds the kind 9 + 2 = 11, and that kind, not the row's place, becomes `SelectedEntry`
    // and goes out with the group's key.
    panel.SelectEntryRow(this->RowChild(panel.EntryRowTemplate, 2, kHighlightName).Get());
    EXPECT_EQ(panel.SelectedEntry, 11);
    panel.SubmitEntryChoice();
    // Sending the choice empties groups and entries and marks the chosen group as pending, to be
    // looked for again when the fresh list has ended.
    EXPECT_TRUE(panel.SelectedGroupPending);
    EXPECT_TRUE(this->Rows(panel.GroupRowTemplate, Panel::kGroupColumns).empty());
    EXPECT_TRUE(this->Rows(panel.EntryRowTemplate, Panel::kEntryColumns).empty());
    EXPECT_TRUE(panel.Groups.empty());

    // The toggles were not there when this panel woke, so changing the value calls no handler and
    // `OnToggleA` has to be called as well. With bound toggles the change alone sends, as the
    // click test shows.
    panel.ToggleA->set_isOn(true);
    panel.OnToggleA();
    panel.ToggleB->set_isOn(false);
    panel.OnToggleB();
    this->Settle();
    // The peer is ended before its mismatches are read. The headers come back as a reference, so
    // `peer` has to outlive their use.
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // A dash stands for an empty body. Calls that a guard held back have no entry, and because the
    // whole list is compared in order, a request that slipped through would break it.
    const std::vector<std::pair<int32_t, std::string>> sent{{6, "00"},
                                                            {6, "01"},
                                                            {6, "02"},
                                                            {12, HexOfRecord(TableSettingRecord{2, 11, -4, 70000})},
                                                            {13, HexOfRecord(ResultChoiceRequest{8})},
                                                            {14, HexOfRecord(GroupRequest{19, 1, -2, 300})},
                                                            {15, HexOfRecord(EntryChoiceRequest{4, 11})},
                                                            {17, "01"},
                                                            {11, "-"},
                                                            {16, "00"},
                                                            {11, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
}

// The group round trip: a chosen group back in the fresh list shows its entries again, one
// missing drops the choice; after `SubmitGroup` (the choice not pending) as well.
TYPED_TEST(TableManagementPanelTest, AChosenGroupComesBackWithItsEntriesOrIsDroppedWhenTheFreshListLacksIt)
{
    // No peer is seated here: the events are handed over directly and the checks concern the
    // panel's state alone, which the submits change all the same.
    auto& panel = *this->panel;
    using Panel = typename TestFixture::Panel;
    const sr::Ref<GroupsDoneEvent> done = sr::New<GroupsDoneEvent>();
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(4, 9)));
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(5, 1)));
    // This list ends while nothing is chosen yet; the choice made below therefore belongs to a
    // list that is already complete.
    panel.OnGroupsDone(*done);
    // Row 1 is group 5, whose kinds start at 1, so its entry row 0 gives `SelectedEntry` the value
    // 1.
    panel.SelectGroupRow(this->RowChild(panel.GroupRowTemplate, 1, Panel::kGroupColumns[0]).Get());
    panel.SelectEntryRow(this->RowChild(panel.EntryRowTemplate, 0, kHighlightName).Get());
    ASSERT_EQ(panel.SelectedEntry, 1);
    panel.SubmitEntryChoice();

    // The old rows went with the submit, so group 5 returns as a new row. The panel has to find
    // its choice again by key, not by the row it kept.
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(5, 1)));
    panel.OnGroupsDone(*done);
    EXPECT_FALSE(panel.SelectedGroupPending);
    EXPECT_EQ(panel.SelectedGroup, 5);
    // The group's choice survives the refresh but the entry's does not, so the user has to pick an
    // entry again before another one can be sent.
    EXPECT_EQ(panel.SelectedEntry, -1);
    EXPECT_EQ(this->Rows(panel.EntryRowTemplate, Panel::kEntryColumns).size(), 4u);

    // Form B's refresh without group 5: the choice goes.
    this->Type(panel.FormBInput1, "1");
    this->Type(panel.FormBInput2, "2");
    this->Type(panel.FormBInput3, "3");
    panel.FormBDropdown->set_value(0);
    panel.SubmitGroup();
    // Only group 4 comes back, and the list's end is what decides that 5 is gone; before it, the
    // key could still have arrived.
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(4, 9)));
    panel.OnGroupsDone(*done);
    EXPECT_EQ(panel.SelectedGroup, -1);
    // The kept row must be let go along with the key, since it belonged to the list that was
    // emptied.
    EXPECT_FALSE(panel.SelectedGroupRow);
    EXPECT_TRUE(this->Rows(panel.EntryRowTemplate, Panel::kEntryColumns).empty());
}

// The demo's room server answers the open with three rows of each list, both rights and the
// panel's end.
TYPED_TEST(TableManagementPanelTest, TheDemoAnswersTheOpenWithThreeRowsOfEachListAndBothRights)
{
    PeerProcess peer(GamePlatform::PacedDemoScript());
    // The two variants are two games to the demo's room server, so the id must match the
    // controller entered below.
    const int32_t gameId = TestFixture::kSecond ? 110 : 109;
    ASSERT_TRUE(this->SeatInRoom(peer.Port("room"), gameId, 10001, 6, kChair));
    const sr::Ref<ControllerOf<TypeParam>> game = ControllerOf<TypeParam>::Instance();
    game->Enter();
    size_t done = 0;
    this->onEvent = [&](GameCore::GameEvent& event) { done += sr::As<PanelDoneEvent>(&event) ? 1 : 0; };
    this->template RecordGameEvents<FishEventId>(19);
    // One control of each group is switched off first, so finding both on at the end shows that
    // the server's rights did it and not the controls' starting state.
    this->panel->GroupAControl1->set_interactable(false);
    this->panel->FormBInput1->set_interactable(false);
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    // One count for both waits: the second carries on from the number the first reached, so the
    // demo sees it rise throughout.
    int64_t frame = 0;
    // The demo answers once its round plays: from its first batch on.
    ASSERT_TRUE(this->PlayUntil([&] {
        GamePlatform::SendDemoPace(*room, ++frame);
        return !this->delivered.empty();
    }));
    this->panel->Open();
    ASSERT_TRUE(this->PlayUntil([&] {
        GamePlatform::SendDemoPace(*room, ++frame);
        return done == 1;
    }));
    using Panel = typename TestFixture::Panel;
    const std::vector<Row> players{{"10001", "guest1", "0", "123456789"}, {"10002", "guest2", "1", "123455789"}, {"10003", "guest3", "0", "123454789"}};
    EXPECT_EQ(this->Rows(this->panel->PlayerRowTemplate, Panel::kPlayerColumns), players);
    EXPECT_EQ(this->Rows(this->panel->ResultRowTemplate, Panel::kResultColumns).size(), 3u);
    EXPECT_EQ(this->Rows(this->panel->GroupRowTemplate, Panel::kGroupColumns), (std::vector<Row>{{"1"}, {"2"}, {"3"}}));
    EXPECT_TRUE(this->panel->GroupAControl1->get_interactable());
    EXPECT_TRUE(this->panel->FormBInput1->get_interactable());
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

// The panel as its prefab holds it: woken with its named buttons, its submits and toggles, each
// click runs its operation; a row's pick button hands its row (a group row the pick itself, an
// entry or a result its highlight) to the panel above it.
TYPED_TEST(TableManagementPanelTest, ItsNamedButtonsRunTheirOperationsAndARowsPickHandsTheRowToThePanel)
{
    using Panel = typename TestFixture::Panel;
    auto& panel = *this->panel;
    KolviEngine::GameObject* root = panel.get_gameObject().Get();
    // Makes a button at a path of one or two names under the panel. For "Tabs/Page1" the parent
    // "Tabs" is made at the first call and found again for "Tabs/Page2", so the three page buttons
    // share it. Only the first slash splits the path.
    const auto button = [&](const char* path) {
        KolviEngine::GameObject* parent = root;
        std::string name = path;
        if (const size_t slash = name.find('/'); slash != std::string::npos)
        {
            const sr::Ref<KolviEngine::Transform> found = root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(name.substr(0, slash))));
            parent = found ? found->get_gameObject().Get() : this->NewObject(name.substr(0, slash).c_str(), root);
            name = name.substr(slash + 1);
        }
        return this->NewObject(name.c_str(), parent)->template AddComponent<KolviEngine::UI::Button>();
    };
    const sr::Ref<KolviEngine::UI::Button> close = button(Panel::kCloseButton);
    std::array<sr::Ref<KolviEngine::UI::Button>, 3> pages;
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = button(Panel::kPageButtons[i]);
    // A pickable row: the pick last, over the columns.
    for (const auto& [rowTemplate, list] : {std::pair{panel.GroupRowTemplate, ManagementList::Groups},
                                            std::pair{panel.EntryRowTemplate, ManagementList::Entries},
                                            std::pair{panel.ResultRowTemplate, ManagementList::Results}})
    {
        // The pick goes into the template, so that each row made from it carries one. It finds its
        // panel by going up through its parents, which is why the list is moved under the panel's
        // root below.
        KolviEngine::GameObject* pick = this->NewObject(Panel::kRowPickName, rowTemplate->get_gameObject().Get());
        pick->template AddComponent<KolviEngine::UI::Button>();
        // The button is added before this component, so it is there whenever the pick wakes. The
        // list number tells the pick what to hand over, and it is set on the template before any
        // row exists.
        pick->template AddComponent<RowPickClassOf<TypeParam>>()->list = int32_t(list);
        // The lists live under the panel, as in the prefab.
        rowTemplate->get_parent()->SetParent(root->get_transform().Get());
    }
    // The fixture's panel woke before its controls were set.
    const size_t linesBefore = this->log.CountContaining("lacks");
    // The buttons now exist under their names, so this second wake can bind them.
    panel.Awake();
    const auto click = [](const sr::Ref<KolviEngine::UI::Button>& clicked) { clicked->get_onClick()->Invoke(); };

    // Index 2 is page 3. The order 3, 2, 1 makes each click show a page that the one before it had
    // left hidden.
    click(pages[2]);
    EXPECT_TRUE(panel.Page3->get_activeSelf());
    EXPECT_FALSE(panel.Page1->get_activeSelf());
    click(pages[1]);
    EXPECT_TRUE(panel.Page2->get_activeSelf());
    EXPECT_FALSE(panel.Page3->get_activeSelf());
    click(pages[0]);
    EXPECT_TRUE(panel.Page1->get_activeSelf());

    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(4, 9)));
    panel.OnGroupRow(*sr::New<GroupRowEvent>(TestFixture::Group(7, 1)));
    // Looks the row up at each call, because the entry rows are made anew whenever a group is
    // chosen.
    const auto pickOf = [&](const sr::Ref<KolviEngine::Transform>& rowTemplate, int32_t index) {
        return this->RowChild(rowTemplate, index, Panel::kRowPickName)->template GetComponent<KolviEngine::UI::Button>();
    };
    click(pickOf(panel.GroupRowTemplate, 1));
    EXPECT_EQ(panel.SelectedGroup, 7);
    // For a group the panel keeps the child it was given, here the pick button, rather than the
    // row or a highlight.
    EXPECT_EQ(panel.SelectedGroupRow.Get(), this->RowChild(panel.GroupRowTemplate, 1, Panel::kRowPickName).Get());
    EXPECT_EQ(this->Rows(panel.EntryRowTemplate, Panel::kEntryColumns).size(), 4u);
    // Group 7's kinds start at 1, so row 2 gives 1 + 2 = 3.
    click(pickOf(panel.EntryRowTemplate, 2));
    EXPECT_EQ(panel.SelectedEntry, 3);
    EXPECT_TRUE(this->RowChild(panel.EntryRowTemplate, 2, kHighlightName)->get_gameObject()->get_activeSelf());
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{0, 5, 2, 40}));
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{1, 8, 2, 40}));
    click(pickOf(panel.ResultRowTemplate, 0));
    click(pickOf(panel.ResultRowTemplate, 1));
    EXPECT_EQ(panel.SelectedResult, 8);
    EXPECT_FALSE(this->RowChild(panel.ResultRowTemplate, 0, kHighlightName)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(this->RowChild(panel.ResultRowTemplate, 1, kHighlightName)->get_gameObject()->get_activeSelf());

    // The close button closes and hides: the player rows go, the panel's object with them.
    panel.OnPlayerRow(*sr::New<PlayerRowEvent>(PlayerRowRecord{0, {'a', 0}, 3, 9}));
    // The row is asserted to be there first; otherwise an empty list after the click would prove
    // nothing about closing.
    ASSERT_EQ(this->Rows(panel.PlayerRowTemplate, Panel::kPlayerColumns).size(), 1u);
    click(close);
    EXPECT_TRUE(this->Rows(panel.PlayerRowTemplate, Panel::kPlayerColumns).empty());
    EXPECT_FALSE(root->get_activeSelf());
    EXPECT_EQ(this->log.CountContaining("lacks"), linesBefore) << "every control found";
}

// The modes, the submits and the switches by their clicks, at the peer.
TYPED_TEST(TableManagementPanelTest, ItsModeSubmitAndSwitchClicksSendTheirRequests)
{
    using Panel = typename TestFixture::Panel;
    // The expected steps follow the clicks below: two modes, the result choice, then the toggle's
    // flag record with the request for fresh data.
    std::vector<std::string> expects{"{\"status\":0}"};
    for (const auto& [sub, record] : std::vector<std::pair<int, const char*>>{
             {6, "FlagRecord"}, {6, "FlagRecord"}, {13, "ResultChoiceRequest"}, {17, "FlagRecord"}, {11, "Empty"}})
        expects.push_back(ExpectRecord(sub, record));
    const std::string steps = Steps(expects);
    PeerProcess peer(this->TableScript(steps.substr(1, steps.size() - 2), kChair));
    ASSERT_TRUE(this->Seat(peer));
    auto& panel = *this->panel;
    KolviEngine::GameObject* root = panel.get_gameObject().Get();
    // A new object, apart from the fixture's "page1": the panel looks for its mode buttons by
    // path, and the names' case has to match.
    KolviEngine::GameObject* page1 = this->NewObject("Page1", root);
    // Cuts the path at its slash, "Page1/Mode0" giving the name "Mode0", and hangs the button
    // under the object made above.
    for (const char* path : Panel::kModeButtons)
        this->NewObject(std::string(path).substr(std::string(path).find('/') + 1).c_str(), page1)
            ->template AddComponent<KolviEngine::UI::Button>();
    // The fixture's group controls and toggles are set by now, so this wake binds them together
    // with the mode buttons.
    panel.Awake();
    const auto click = [&](const char* path) {
        root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path)))->template GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    };
    // Mode 2 before mode 0, so that the bytes 02 and 00 at the peer show each button bound to its
    // own mode and not merely to its place in the click order.
    click(Panel::kModeButtons[2]);
    click(Panel::kModeButtons[0]);
    panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{0, 6, 2, 40}));
    panel.SelectResultRow(this->RowChild(panel.ResultRowTemplate, 0, kHighlightName).Get());
    // The second control of group A submits the result choice. The field's type has no click of
    // its own, hence the cast back to the button that the fixture made.
    sr::As<KolviEngine::UI::Button>(panel.GroupAControl2.Get())->get_onClick()->Invoke();
    // Changing the value is enough here, as the toggle is bound: its handler sends the flag and
    // then asks for the data.
    panel.ToggleA->set_isOn(true);
    this->Settle();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::pair<int32_t, std::string>> sent{
        {6, "02"}, {6, "00"}, {13, HexOfRecord(ResultChoiceRequest{6})}, {17, "01"}, {11, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
}

// The server may send rows without end: a list keeps 500 with one line; a destroyed panel hears
// nothing more.
TYPED_TEST(TableManagementPanelTest, AListKeepsFiveHundredRowsWithOneLineAndADestroyedPanelHearsNothing)
{
    auto& panel = *this->panel;
    using Panel = typename TestFixture::Panel;
    // Numbered from 1, since a result 0 would get no row and shift the count. Rows 501 to 600 come
    // after the bound is reached.
    for (int32_t row = 1; row <= 600; ++row)
        panel.OnResultRow(*sr::New<ResultRowEvent>(TableSettingRecord{0, row, 0, 0}));
    const std::vector<Row> rows = this->Rows(panel.ResultRowTemplate, Panel::kResultColumns);
    ASSERT_EQ(rows.size(), 500u);
    // The last row is 500, so the list keeps the first rows and turns the later ones away instead
    // of pushing old ones out.
    EXPECT_EQ(rows.back()[0], "500");
    EXPECT_EQ(this->log.CountContaining("rows: further rows dropped"), 1u);

    // Registered on the bus, then gone: the rows' list, which is not the panel's child, gains none.
    panel.ClearLists();
    // Puts the listeners on the bus. A result is posted below because its listener outlives
    // `Close`, so it is the panel's end that has to remove it.
    panel.Open();
    // A reference of its own to the template, so the list can still be looked at once the panel is
    // gone.
    const sr::Ref<KolviEngine::Transform> results = panel.ResultRowTemplate;
    // Destroyed within this call and not at the end of a frame, so the listeners have to be off
    // before the next line posts.
    KolviEngine::Object::DestroyImmediate(panel.get_gameObject().Get());
    TableSession::Bus()->Post(sr::New<ResultRowEvent>(TableSettingRecord{0, 9, 0, 0}));
    // Posting only queues the event; this delivers it, and a listener left behind would add row 9
    // now.
    TableSession::Bus()->DispatchOne();
    EXPECT_EQ(results->get_parent()->get_childCount(), 1) << "the template alone";
}
} // namespace
} // namespace Fishing
