// The private room's summary in the running engine: its rows from the room's summary records, the
// room number, and its buttons.
#include "Game/Games/Landlord/RoomSummaryPanel.h"

#include <gtest/gtest.h>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Landlord/LandlordEvents.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"

namespace Landlord
{
namespace
{
// Builds the panel's object tree by hand around three seated players, then drives the panel as the
// game does, through NotifyCenter and button clicks. The helpers turn the resulting rows into
// plain strings that a test can compare.
class RoomSummaryPanelTest : public Testing::LandlordSceneTest
{
protected:
    // The order matters: the table and its players come first, then the whole tree, and only then
    // the panel, whose Awake looks its children up by path. A child made later would not be bound.
    RoomSummaryPanelTest()
    {
        // The code given here is the text the room number label must show later.
        GameController::Instance()->SetPrivateTable(room.users[0]->get_UserId(), sr::String::FromUtf8("908172"), 8);
        for (int32_t chair = 0; chair < 3; ++chair)
            GameController::Instance()->OnUserSat(room.users[size_t(chair)]->get_UserId(), 2, chair, 0);
        object = NewObject(RoomSummaryPanel::kPanelName);
        KolviEngine::GameObject* content = Child(object, RoomSummaryPanel::kContent);
        // The buttons need their Button component before the panel binds its click handlers to
        // them.
        for (const char* button : {"Share", "Leave"})
            Child(content, button)->AddComponent<KolviEngine::UI::Button>();
        NewGraphic<KolviEngine::UI::Text>("RoomNumber", content);
        KolviEngine::GameObject* row = Child(Child(content, "Rows"), "Row");
        Child(row, RoomSummaryPanel::kFlag);
        NewGraphic<KolviEngine::UI::Image>(RoomSummaryPanel::kAvatar, row);
        for (const char* text : {RoomSummaryPanel::kName, RoomSummaryPanel::kValues[0], RoomSummaryPanel::kValues[1],
                                 RoomSummaryPanel::kValues[2], RoomSummaryPanel::kValues[3], RoomSummaryPanel::kTotal})
            NewGraphic<KolviEngine::UI::Text>(text, row);
        // Template and content start inactive, so a test that finds the content active knows that
        // the notice switched it on.
        row->SetActive(false);
        content->SetActive(false);
        panel = Add<RoomSummaryPanel>(object);
        // Registration is what lets notices posted by Finish reach the panel.
        NotifyCenter::RegisterPanel(panel.Get());
        bus->AddPersistentListener(GameCore::EventKey(GameCore::EventId::LeaveGame).Get(), count.Get());
    }
    // Takes the four values in storage order, not in the order the row shows them: a, b, c, d
    // appear as a, c, b, d.
    static LandlordRecord98 Record(uint8_t flag, int32_t a, int32_t b, int32_t c, int32_t d, int64_t total)
    {
        LandlordRecord98 record{};
        record.Flag = flag;
        record.Values[0] = a;
        record.Values[1] = b;
        record.Values[2] = c;
        record.Values[3] = d;
        record.Total = total;
        return record;
    }
    // Sends the summary by the same notice the panel subscribes to, rather than calling the panel
    // directly.
    static void Finish(std::vector<LandlordRecord98> records)
    {
        NotifyCenter::Post(Notice::RecordListRelay, sr::New<RoomSummaryEvent>(std::move(records)).Get());
    }
    // A missing child or text gives "(none)", so a broken row shows up as a readable difference in
    // the comparison instead of a null access.
    static std::string TextOf(KolviEngine::Transform* row, const char* child)
    {
        const sr::Ref<KolviEngine::Transform> found = row->Find(sr::String::FromUtf8(child).Get());
        const sr::Ref<KolviEngine::UI::Text> text = found ? found->GetComponent<KolviEngine::UI::Text>() : nullptr;
        return text ? GameCore::Utf8(text->get_text().Get()) : "(none)";
    }
    // Each shown row: flag, name, the four values and the total.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        // The list is reached through the template's parent, because that is where the panel puts
        // its copies.
        KolviEngine::Transform* list = panel->RowTemplate->get_transform()->get_parent().Get();
        for (int32_t i = 0; i < list->get_childCount(); ++i)
        {
            KolviEngine::Transform* row = list->GetChild(i).Get();
            // The template is a child of the same list and has to be left out of the count.
            if (row->get_gameObject().Get() == panel->RowTemplate.Get())
                continue;
            // Reads the flag object's own active switch, which the panel sets from the record's
            // Flag.
            const bool flag = row->Find(sr::String::FromUtf8(RoomSummaryPanel::kFlag).Get())->get_gameObject()->get_activeSelf();
            std::string line = std::string(flag ? "flag " : "- ") + TextOf(row, RoomSummaryPanel::kName);
            for (const char* value : RoomSummaryPanel::kValues)
                line += " " + TextOf(row, value);
            rows.push_back(line + " = " + TextOf(row, RoomSummaryPanel::kTotal));
        }
        return rows;
    }
    // Posted events wait in the bus's queue, so it is emptied before the counter is read;
    // otherwise a leave could still be pending.
    int32_t Leaves()
    {
        while (bus->QueuedCount() > 0)
            bus->Update();
        return leaves;
    }

    Testing::SeatedRoom room{600, 2, 0};
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<RoomSummaryPanel> panel;
    int32_t leaves = 0;
    // Initialised before the constructor's body runs, which is why the body can already hand it to
    // the bus.
    sr::Ref<GameCore::EventCallback> count = GameCore::EventCallback::FromLambda([this](sr::Ref<GameCore::GameEvent>) { ++leaves; });
};

// The first total, 5000000000, does not fit in 32 bits, so the test also proves that totals are
// carried and printed at full width. The second record covers negative numbers, and the last
// summary brings three rows to four.
TEST_F(RoomSummaryPanelTest, TheSummaryShowsARowPerChairWithItsValuesInTheirOrderAndTheRoomNumber)
{
    Finish({Record(1, 10, 20, 30, 40, 5'000'000'000), Record(0, -1, -2, -3, -4, -10), Record(0, 7, 8, 9, 6, 0)});
    EXPECT_TRUE(panel->Content->get_activeSelf());
    // Offsets 1, 9, 5 and 13: the first, third, second and fourth int.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"flag Player0 10 30 20 40 = 5000000000", "- Player1 -1 -3 -2 -4 = -10",
                                                "- Player2 7 9 8 6 = 0"}));
    EXPECT_EQ(GameCore::Utf8(panel->RoomNumberLabel->get_text().Get()), "908172");
    // Another summary appends its rows.
    Finish({Record(0, 1, 1, 1, 1, 1)});
    EXPECT_EQ(Rows().size(), 4u);
}

// The fourth record differs from the others and has no chair. Three rows must remain, and the cut
// must be logged once, not once per dropped player.
TEST_F(RoomSummaryPanelTest, ASummaryOfMorePlayersThanChairsShowsOnlyTheChairsWithOneLine)
{
    GamePlatform::LogRecorder log;
    Finish({Record(0, 1, 2, 3, 4, 5), Record(0, 1, 2, 3, 4, 5), Record(0, 1, 2, 3, 4, 5), Record(1, 9, 9, 9, 9, 9)});
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(log.CountContaining("only the chairs are shown"), 1u);
}

TEST_F(RoomSummaryPanelTest, LeaveReturnsToTheHallShareSharesNothingWithoutAShareService)
{
    Finish({Record(0, 1, 2, 3, 4, 5)});
    // Recording starts after the summary is posted, so only lines written by the clicks are
    // counted.
    GamePlatform::LogRecorder log;
    panel->ShareButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(log.CountContaining("not shared"), 1u);
    // Checked between the two clicks, which proves that the share button posts no leave event of
    // its own.
    EXPECT_EQ(Leaves(), 0);
    panel->LeaveButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(Leaves(), 1);
}
} // namespace
} // namespace Landlord
