// The administration panel: the record rows up to the first empty record, player entries gathered
// since the last `reset`, the typed inputs with their format failure, and the record sent with the
// untouched flag 255, byte-exact at the scripted server.
#include <cstring>

#include "Game/Games/SlotMachine/AdminPanel.h"
#include "Game/Games/SlotMachine/Testing/SlotTableSceneTest.h"
#include "UI/Graphics/Text.h"

namespace SlotMachine
{
namespace
{
using namespace GameTables::Testing;

// Used both for the scripted table and for taking the seat, so the two agree.
constexpr int32_t kAdminChair = 2;

// Builds the panel's object tree by hand, naming the rows and texts from the panel's own constants
// so that its lookups by name find them.
class AdminPanelTest : public Testing::SlotTableSceneTest
{
protected:
    AdminPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Admin");
        // Stays inactive until the end of the constructor, so the panel is switched on only once
        // its parents and templates are wired.
        object->SetActive(false);
        KolviEngine::GameObject* records = Child(object, "Records");
        KolviEngine::GameObject* recordRow = Child(records, AdminPanel::kRecordRowName);
        for (const char* name : AdminPanel::kRecordTexts)
            NewGraphic<KolviEngine::UI::Text>(name, recordRow);
        // The template is hidden, and Rows skips inactive children, so it is not counted as a
        // shown row.
        recordRow->SetActive(false);
        KolviEngine::GameObject* players = Child(object, "Players");
        KolviEngine::GameObject* playerRow = Child(players, AdminPanel::kPlayerRowName);
        for (const char* name : AdminPanel::kPlayerTexts)
            NewGraphic<KolviEngine::UI::Text>(name, playerRow);
        playerRow->SetActive(false);
        body = Child(object, AdminPanel::kBodyName);
        panel = Add<AdminPanel>(object);
        panel->RecordRows = records->get_transform();
        panel->PlayerRows = players->get_transform();
        // Awake comes after the two parents are set because it looks for the templates beneath
        // them.
        panel->Awake();
        object->SetActive(true);
    }
    // Empties the static instance, which would otherwise still point at this test's panel.
    ~AdminPanelTest() override { panel->OnDestroy(); }
    // On the bus the hall's stores left installed, where the panel listens.
    static void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        // Posting and then dispatching once lets a test read the rows as soon as this returns.
        TableSession::Bus()->Post(event);
        TableSession::Bus()->DispatchOne();
    }
    // The texts of each shown row under the parent.
    static std::vector<std::vector<std::string>> Rows(KolviEngine::Transform* parent, const char* const* names, size_t count)
    {
        std::vector<std::vector<std::string>> rows;
        for (int32_t child = 0; child < parent->get_childCount(); ++child)
        {
            KolviEngine::Transform* row = parent->GetChild(child).Get();
            if (!row->get_gameObject()->get_activeSelf())
                continue;
            std::vector<std::string> texts;
            // Texts are found by child name, so a row's columns follow the order of `names` and
            // not the order of the children.
            for (size_t name = 0; name < count; ++name)
                texts.push_back(TextOf(row->Find(sr::Autorelease(sr::String::FromUtf8(names[name])))->GetComponent<KolviEngine::UI::Text>().Get()));
            rows.push_back(texts);
        }
        return rows;
    }
    static sr::Ref<GameCore::GameEvent> Entry(uint8_t reset, int32_t id, const char* name, int64_t amount)
    {
        // The record starts zeroed and the name is copied without its terminator, so the bytes
        // after it stay 0. The name must fit the record's field.
        PlayerEntryUpdateRecord update{};
        update.reset = reset;
        update.entry.id = id;
        update.entry.amount = amount;
        std::memcpy(update.entry.name, name, std::strlen(name));
        return sr::New<PlayerEntryUpdateEvent>(update);
    }

    KolviEngine::GameObject* body = nullptr;
    sr::Ref<AdminPanel> panel;
};

TEST_F(AdminPanelTest, TheRecordRowsStopAtTheFirstEmptyRecord)
{
    AdminRecordListRecord list{};
    // The fields are flag, number, value, id, so this record is expected as the row 11, On, 900,
    // 7.
    list.records[0] = {1, 7, 900, 11};
    list.records[1] = {0, 8, -5, 12};
    // Index 2 stays zeroed, so its id 0 ends the list and this record, id 14, must not appear.
    list.records[3] = {1, 9, 40, 14};
    Deliver(sr::New<AdminRecordsEvent>(list));
    const std::vector<std::vector<std::string>> expected{{"11", "On", "900", "7"}, {"12", "Off", "-5", "8"}};
    EXPECT_EQ(Rows(panel->RecordRows.Get(), AdminPanel::kRecordTexts, 4), expected) << "the third is empty";
    // The same list again must give the same two rows; without the clearing there would be four.
    Deliver(sr::New<AdminRecordsEvent>(list));
    EXPECT_EQ(Rows(panel->RecordRows.Get(), AdminPanel::kRecordTexts, 4), expected) << "rebuilt, not added";
    EXPECT_TRUE(panel->RecordRowTemplate) << "the template stays";
}

TEST_F(AdminPanelTest, PlayerEntriesGatherFromTheLastReset)
{
    // Put straight into the list with amount 5 and id 1, to stand for what an earlier list left
    // behind.
    panel->Players.push_back(PlayerEntryRecord{0, {'o', 'l', 'd'}, 5, 1});
    Deliver(Entry(0, 2, "two", 20));
    Deliver(sr::New<PlayerListReadyEvent>());
    const std::vector<std::vector<std::string>> appended{{"1", "old", "5"}, {"2", "two", "20"}};
    EXPECT_EQ(Rows(panel->PlayerRows.Get(), AdminPanel::kPlayerTexts, 3), appended) << "appended to the old list";
    // Reset 1 drops the two entries gathered so far, and the next entry with reset 0 joins this
    // one, leaving ids 3 and 4.
    Deliver(Entry(1, 3, "three", 30));
    Deliver(Entry(0, 4, "four", 40));
    Deliver(sr::New<PlayerListReadyEvent>());
    const std::vector<std::vector<std::string>> fresh{{"3", "three", "30"}, {"4", "four", "40"}};
    EXPECT_EQ(Rows(panel->PlayerRows.Get(), AdminPanel::kPlayerTexts, 3), fresh);
}

TEST_F(AdminPanelTest, TypedTextThatIsNoNumberFailsAndLeavesTheInput)
{
    panel->OnIdEdited(Text("42"));
    // Beyond the range of int32, so it passes only if the value is parsed as 64 bits.
    panel->OnValueEdited(Text("-9000000000"));
    EXPECT_EQ(panel->IdInput, 42);
    EXPECT_EQ(panel->RecordValueInput, -9000000000);
    // Three ways to fail: text left over after the digit, no digits at all, and a number too large
    // for int32.
    for (const char* bad : {"4x", "", "99999999999"})
    {
        EXPECT_THROW(panel->OnIdEdited(Text(bad)), sr::ManagedException) << bad;
        EXPECT_EQ(panel->IdInput, 42);
    }
    // A toggle reporting off must leave the untouched 255.
    panel->FlagOn(false);
    EXPECT_EQ(panel->FlagInput, 255);
    panel->FlagOff(true);
    EXPECT_EQ(panel->FlagInput, 0);
    // Hiding comes first so that ShowBody has a change to make.
    panel->HideBody();
    EXPECT_FALSE(body->get_activeSelf());
    panel->ShowBody();
    EXPECT_TRUE(body->get_activeSelf());
}

TEST_F(AdminPanelTest, ARecordBeforeAnyToggleSendsFlag255)
{
    // The script waits for sub 89 with no payload. That is the player list request, the last of
    // the four sends below, so the earlier ones come before the script's end.
    const std::string steps = Steps({"{\"expect_message\":{\"main\":180,\"sub\":89,\"hex\":\"\"}}"});
    PeerProcess peer(TableSession::TableScript(steps.substr(1, steps.size() - 2), kAdminChair, KOLVI_SLOT_RECORDS));
    const sr::Ref<GameController> game = GameController::get_Instance();
    ASSERT_TRUE(session.SeatAndEnter(peer, *game, 8, kAdminChair));
    panel->OnIdEdited(Text("6"));
    panel->OnNumberEdited(Text("-2"));
    panel->OnValueEdited(Text("300"));
    // Sent before any toggle call; the same inputs go out again after FlagOn, so the two payloads
    // may differ in their first byte only.
    panel->SendAdminRecord();
    panel->FlagOn(true);
    panel->SendAdminRecord();
    panel->SendAdminNumber();
    panel->RequestPlayerList();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // A record is 17 bytes, little-endian and without padding: the flag in 1, the number in 4 (-2
    // is feffffff), the value in 8 (300 is 0x12c, so 2c01 and six zero bytes), the id in 4. The
    // "-" stands for the request that carries no payload.
    const std::vector<std::pair<int32_t, std::string>> sent{{87, "ff" "feffffff" "2c01000000000000" "06000000"},
                                                            {87, "01" "feffffff" "2c01000000000000" "06000000"},
                                                            {88, "06000000"},
                                                            {89, "-"}};
    EXPECT_EQ(GameRequests(headers), sent);
}
} // namespace
} // namespace SlotMachine
